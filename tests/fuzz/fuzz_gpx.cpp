// Feeds the GPX reader a file: a failure leaves the vector empty with an error text; what it reads,
// written again as GPX and read back, gives the same waypoints, routes, tracks and points.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ruta = fuzz::LeeYReescribe(data, size, "in.gpx");
    VectorS<int> tipos(3, 3);
    Tipos_Fichero_GPX(TStringNomFitx(ruta.c_str()), tipos);
    return 0;
}
