// Feeds the datum file reader (TListaDatums::Lee_Datos, the bytes of "datumsb.dat") into the engine's
// table, then looks every datum up by name and shifts a point between the first datums read. Checks
// the record count bound and that a name lookup answers a datum of the table.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TListaDatums& lista = ListaDatums();
    lista.Vacia();
    DString error;
    lista.Lee_Datos(data, size, error);
    FUZZ_CHECK(lista.Numero() <= 1000, "more records than a datum file may hold");
    for (int i = 0; i < lista.Numero() && i < 16; ++i) {
        const int j = lista.IndicePorNombre(lista.Datum(i).nombre.c_str());
        FUZZ_CHECK(j < lista.Numero(), "a lookup answered a datum past the table");
    }
    if (lista.Numero() >= 2) {
        TPuntoReal p;
        p.x = 2.5;
        p.y = 41.5;
        Transforma_Grados_Datum(p, 0, 1, error);
        Transforma_Grados_Datum(p, 1, 0, error);
    }
    lista.Vacia();
    return 0;
}
