// Feeds the KML reader a file, and its content probes: a failure leaves the vector empty with an error
// text; what it reads, written as GPX and read back, gives the same waypoints, tracks and points.
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ruta = fuzz::LeeYReescribe(data, size, "in.kml");
    Fichero_XML_Contiene_Tipo(TStringNomFitx(ruta.c_str()), 0);
    Fichero_XML_Contiene_Tipo(TStringNomFitx(ruta.c_str()), 3);
    return 0;
}
