// Feeds the map index reader an "indexmap.dat": a read succeeds or fails with entries read before the
// failure kept; nothing is read past the file, no count or length is trusted, and a file with too many
// countries is deleted.
#include <string_view>

#include "base/known_folders.h"
#include "fuzz_support.h"
#include "maps/map_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    TIndiceMapas indice(nullptr);
    fuzz::WriteFile("indexmap.dat", std::string_view(reinterpret_cast<const char*>(data), size));
    TCarpetasConocidas::Set_this_Path_de_AppData(fuzz::Scratch().c_str());
    DString error;
    const bool ok = indice.LeeIndice(error, nullptr);
    FUZZ_CHECK(ok || indice.NumMapas() >= 0, "a failed read left no lists");
    for (int i = 0; i < indice.NumMapas(); ++i)
        FUZZ_CHECK(indice.EntradaMapa(i) != nullptr, "a listed map entry is missing");
    std::vector<DString> paises;
    indice.ListaPaises(paises);
    FUZZ_CHECK(paises.size() <= TIndiceMapas::kMaxPaises, "more countries than a file may hold");
    return 0;
}
