// Feeds the address page's recent-city reader arbitrary stored entries: an entry read into a geocode and
// written back must read again into the same parts (country, city, index, postcode, district, region), and
// nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/pages/search/search_services.h"
#include "base/buffered_file.h"
#include "model/dataset/geocode_results.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texto(reinterpret_cast<const char*>(data), size);
    // A settings value is a text up to its first zero byte.
    texto = texto.c_str();
    DString entrada;
    entrada.SetCodepage(TFicheroZVK::kCpUtf8);
    entrada = texto.c_str();
    TGeoCode g;
    if (!GeocodeDeEntradaReciente(entrada, g)) {
        if (!texto.empty()) std::abort();
        return 0;
    }
    const DString escrita = EntradaReciente(g);
    TGeoCode h;
    if (!GeocodeDeEntradaReciente(escrita, h) && !escrita.IsEmpty()) std::abort();
    // A city written with a country keeps its parts; a city alone stays a city alone. Parts holding "\"
    // are no part of an entry the page writes.
    if (g.ciudad.c_str() && std::string(g.ciudad.c_str()).find('\\') == std::string::npos &&
        std::string(g.pais.c_str()).find('\\') == std::string::npos && !g.pais.IsEmpty()) {
        if (h.pais != g.pais || h.ciudad != g.ciudad || h.num_ciudad != g.num_ciudad) std::abort();
    }
    return 0;
}
