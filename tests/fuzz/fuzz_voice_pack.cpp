// Feeds the voice pack installer with the input as the store's pack: it is unpacked into the current
// voice folder and its Ogg members decoded. Checks that only regular files land in that folder, flat,
// and nothing anywhere else of the data root.
#include <filesystem>
#include <string>

#include "base/dstring.h"
#include "base/known_folders.h"
#include "fuzz_support.h"
#include "routing/guidance/voice_packs.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string raiz = fuzz::FreshFolder("voice_pack");
    TCarpetasConocidas::Set_this_Path_de_AppData(raiz.c_str());
    const std::string pack =
        fuzz::WriteFile("voice_pack/symbols/sounds/store/en1.tar", {reinterpret_cast<const char*>(data), size});
    const std::string actual = raiz + "/symbols/sounds/current";
    DString mensaje;
    Instala_Paquete_Voz("en", 1, mensaje, nullptr);
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        const std::string p = e.path().string();
        if (p == pack) continue;
        if (e.is_directory() && !e.is_symlink()) {
            FUZZ_CHECK(p == raiz + "/symbols" || p == raiz + "/symbols/sounds" || p == raiz + "/symbols/sounds/store" ||
                           p == actual,
                       p);
            continue;
        }
        FUZZ_CHECK(e.path().parent_path() == fs::path(actual), p);
        FUZZ_CHECK(e.is_regular_file() && !e.is_symlink(), p);
    }
    return 0;
}
