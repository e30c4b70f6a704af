// Feeds the raster map container reader a file: the header, the extra data and every cell of every
// layer (the first byte chooses an elevation file or a map). Damaged cells fail alone; nothing reads
// past the file or allocates more than a cell's bytes.
#include "fuzz_support.h"
#include "graphics/dib.h"
#include "maps/raster_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool qdem = data[0] & 1;
    const std::string ruta = fuzz::WriteFile(qdem ? "in.qdem" : "in.rmap",
                                             std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    TVisorOrvandalFormat r;
    DString error;
    if (!r.Abre(TStringNomFitx(ruta.c_str()), error, 1, nullptr, nullptr)) {
        FUZZ_CHECK(error.strlen() > 0, "a file that did not open gives no reason");
        return 0;
    }
    DString texto;
    r.LeeExtraData(texto, error);
    for (const auto& capa : r.capas) {
        for (int32_t fila = 0; fila < 4; ++fila) {
            for (int32_t col = 0; col < 4; ++col) {
                TDibIG dib;
                DString e;
                if (r.LeeCelda(*capa, col, fila, dib, e))
                    FUZZ_CHECK(dib.GetBits() != nullptr, "a cell read without pixels");
            }
        }
    }
    TDibIG dib;
    TParamsSubTDib params(&dib);
    r.Lee_Zona_Ex(TRectIG(0, 0, r.Width(), r.Width()), TRectIG(0, 0, 64, 64), params);
    return 0;
}
