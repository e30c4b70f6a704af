// Feeds the elevation model the metadata text of an elevation file (grid header, "|", projection text)
// over a small grid held in memory, and asks it a few altitudes when it opens. A model opens or fails
// with a message; a failed one keeps no reader and every query stays inside the grid.
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "graphics/image_format.h"
#include "maps/elevation_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string texto(reinterpret_cast<const char*>(data), size);
    if (texto.find('\0') != std::string::npos) return 0;
    auto lector = std::make_unique<TDibIGformat>();
    if (!lector->Crea(4, -3, 16)) return 0;
    std::memset(lector->GetBits(), 0x11, size_t(lector->LineSizeBytes()) * 3);
    Tdem m;
    DString error;
    const bool ok = m.Abre_Con_Lector(std::move(lector), DString(texto.c_str()), error);
    FUZZ_CHECK(ok || !error.IsEmpty(), "a refused text gives no message");
    FUZZ_CHECK(ok == m.BitsLoaded(), "the reader is kept exactly when the text is read");
    if (!ok) return 0;
    FUZZ_CHECK(m.filas > 0 && m.columnas > 0, "an opened grid has rows and columns");
    for (int i = 0; i < 4; ++i) {
        TPuntoCoord p;
        p.De_Doubles(-180.0 + 90.0 * i, -60.0 + 30.0 * i);
        (void)m.Altitud(p, i, -9999.0f);
        (void)m.Tiene_Datos(p, i % 2 == 0, true);
    }
    float mn, mx;
    (void)m.MinMax_Zona(mn, mx, TRectCoord(TPuntoCoord(), TPuntoCoord()));
    return 0;
}
