// Feeds the KMZ path of the exchange reader an archive: its "kml" members found and read as KML, the
// failure contract checked, and what it reads written as GPX and read back with the same counts; then
// the archive's content probes (the search of its "kml" members for an element's tag).
#include "exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ruta = fuzz::LeeYReescribe(data, size, "in.kmz");
    Fichero_XML_Contiene_Tipo(TStringNomFitx(ruta.c_str()), 0);
    Fichero_XML_Contiene_Tipo(TStringNomFitx(ruta.c_str()), 3);
    VectorS<int> tipos;
    Tipos_Fichero_GPX(TStringNomFitx(ruta.c_str()), tipos);
    return 0;
}
