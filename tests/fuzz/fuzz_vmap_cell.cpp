// Feeds the vector map cell decoder one cell: the first byte chooses the coding (bits 0-1), the cell
// version (9 + bits 2-4, so 9 to 16) and the coordinate code (bits 5-6: 12, 10, 11, -12); the rest is
// the cell as it stands in the file. A cell decodes or fails; everything it decoded stays inside its
// tables.
#include <cstring>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "vectormaps/vector_cell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int coding = data[0] & 3;
    const int version = 9 + ((data[0] >> 2) & 7);
    static const int kCodigos[] = {12, 10, 11, -12};
    const int codigo = kCodigos[(data[0] >> 5) & 3];
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data + 1, int32_t(size - 1));
    TDibVect d;
    bool ok = false;
    try {
        ok = d.LeeCelda(f, coding, version, codigo, nullptr);
    } catch (const char*) {
        ok = false;
    }
    if (!ok) return 0;
    for (int32_t i = 0; i < d.NumObjetos(); ++i) {
        const TObjetoCelda& o = d.Objeto(i);
        FUZZ_CHECK(o.primer_punto + o.NumPuntos() <= d.NumPuntos(), "an object's points lie past the array");
        for (int32_t k = 0; k < o.NumPuntos(); ++k) {
            int32_t x = 0, y = 0;
            d.GetPuntoRejilla(o.primer_punto + k, x, y);
        }
        for (const char* n : {d.GetNombre(i), d.GetNombre2(i), d.GetNombre3(i), d.GetNombre4(i)})
            if (n) FUZZ_CHECK(std::strlen(n) < size_t(d.longitud_nombres) + 1, "a name runs past the names block");
        if (const TEntradaAtributo* e = d.Atributos(i)) (void)e[o.NumEntradas() - 1];
        if (const TDatos3DObjeto* t = d.Datos3D(i))
            if (t->alturas) FUZZ_CHECK(size_t(t->alturas - 1) < d.alturas.size(), "heights past their table");
        int32_t a = 0, b = 0;
        d.TramoMismoNombre(i, a, b);
        (void)d.CodigoExtremos(i);
    }
    (void)d.MemoriaUsada();
    return 0;
}
