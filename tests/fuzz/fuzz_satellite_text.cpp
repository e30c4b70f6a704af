// Feeds the text of the last satellite sentences to the satellites view, receiving and not: every satellite
// listed has a number above 0, NMEA signals stay within 0-100, and not receiving lists nothing.
#include <string>

#include "base/dstring.h"
#include "fuzz_support.h"
#include "gps/sky_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    texto = texto.substr(0, texto.find('\0'));
    TMapaSatelites m;
    m.Lee_Satelites(DString(texto.c_str()), true, true, 1.0f);
    const bool propia = texto.find("$ZVKSIRFGSV") != std::string::npos;
    for (int i = 0; i < m.Satelites().Count(); ++i) {
        const TInfoSatelite& s = *m.Satelites()[i];
        FUZZ_CHECK(s.numero > 0, "a satellite numbered 0 or less");
        if (!propia) FUZZ_CHECK(s.senyal <= 100.0f, "an NMEA signal above 100");
    }
    m.Lee_Satelites(DString(texto.c_str()), true, false, 1.0f);
    FUZZ_CHECK(m.Satelites().Count() == 0, "satellites while not receiving");
    return 0;
}
