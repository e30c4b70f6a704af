// Feeds the time-zone table reader: the input is "timezones.dat" of a data folder of its own. Every
// record is listed, and the first and the last chosen as the configured zone, which computes the
// process-wide UTC difference with the record's summer-time rule. Checks that the list holds one zone
// per whole record and that the difference is a finite number of seconds.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/time_values.h"
#include "base/time_zones.h"
#include "base/vectors.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The table is looked for in the program's data folder: this target's folder, while it reads (the
    // seed program runs other targets after this one, in the same process, on the build's data).
    static const std::string carpeta = fuzz::FreshFolder("tz");
    fuzz::WriteFile("tz/timezones.dat", {reinterpret_cast<const char*>(data), size});

    const char* antes = std::getenv("ORVAN_DATA_DIR");
    const std::string datos = antes ? antes : "";
    setenv("ORVAN_DATA_DIR", carpeta.c_str(), 1);
    VectorP<TItemZonaHoraria> lista(10, 10);
    Lee_Zonas_Horarias(lista);
    if (antes)
        setenv("ORVAN_DATA_DIR", datos.c_str(), 1);
    else
        unsetenv("ORVAN_DATA_DIR");
    const int registros = static_cast<int>(size / TRegistroZonaHoraria::kTamano);
    FUZZ_CHECK(lista.Count() == registros, "not one zone per record");
    for (int zona : {0, registros - 1}) {
        if (zona < 0) continue;
        Set_Zona_Horaria(zona);
        FUZZ_CHECK(std::isfinite(Get_Diferencia_Horaria().Segundos()), "the UTC difference is not a number");
    }
    return 0;
}
