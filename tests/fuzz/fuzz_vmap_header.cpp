// Feeds the fast vector map reader a whole file: the header, the body and the levels, then every cell
// of every level (at most 256). The map opens or fails with a text; its cells read or fail alone.
#include "fuzz_support.h"
#include "vectormaps/vector_map_fast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool datums = (fuzz::LoadDatums(), true);
    (void)datums;
    const std::string path = fuzz::WriteFile("map.mpvf", std::string_view(reinterpret_cast<const char*>(data), size));
    for (bool solo_cabecera : {true, false}) {
        TMapaVectorialFast mapa;
        DString error;
        TPolilineaCoords borde;
        if (!mapa.Lee_Cabecera(TStringNomFitx(path.c_str()), error, nullptr, borde, solo_cabecera)) {
            FUZZ_CHECK(!error.IsEmpty() || mapa.version != 0, "a failed read left no text");
            continue;
        }
        int celdas = 0;
        for (auto& nivel : mapa.niveles)
            for (int32_t f = 0; f < nivel->filas && celdas < 256; ++f)
                for (int32_t c = 0; c < nivel->columnas && celdas < 256; ++c, ++celdas) {
                    TDibVect celda;
                    mapa.Lee_Celda_Bloqueando(celda, *nivel, f, c);
                }
    }
    return 0;
}
