// Feeds a vector map's layer-style file ("*.qlay") to the map's loading of styles, twice: the second
// loading replaces the layers the first one gave. Whatever the bytes, a loading either gives the map a
// layer set whose ids all fit the cells' layer field, or fails with its reason and leaves the map's
// layers as they were.
#include <string>

#include "fuzz_support.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteFile("map.qlay", std::string_view(reinterpret_cast<const char*>(data), size));
    TMapaVectorialFast mapa;
    for (int pasada = 0; pasada < 2; ++pasada) {
        const TCapasPolilineasMain* antes = mapa.capas;
        DString error;
        if (mapa.Carga_Estilos(TStringNomFitx(path.c_str()), error)) {
            FUZZ_CHECK(mapa.capas != nullptr, "loaded styles without a layer set");
            FUZZ_CHECK(mapa.capas->Ids_En_Rango(0, 16383), "a layer id past the cells' field");
        } else {
            FUZZ_CHECK(!error.IsEmpty(), "a refused style file without a reason");
            FUZZ_CHECK(mapa.capas == antes, "a refused style file changed the layers");
        }
    }
    return 0;
}
