// Feeds the geocache visit log: the input is the log file. Adding a visit must keep every visit the log
// held readable as before, and the new visit must read back.
#include <string>

#include "fuzz_support.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "waypoints/geocache_visits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool preparado = [] {
        Config().Data.texto = fuzz::FreshFolder("visits").c_str();
        Config().Data.Parse(true);
        return true;
    }();
    (void)preparado;
    fuzz::WriteFile("visits/geocache_visits.txt", std::string(reinterpret_cast<const char*>(data), size));
    TVisitasGeocache::Olvida();
    TValCampo antes;
    TVisitasGeocache::Valor_Campo("GC1", CAMPO_VISITA_COMENTARIO, antes);
    TVisitasGeocache::Olvida();
    TVisitasGeocache::Pon_Campo("GCFUZZ", CAMPO_VISITA_COMENTARIO, "fuzz visit");
    TVisitasGeocache::Olvida();
    TValCampo nueva;
    TVisitasGeocache::Valor_Campo("GCFUZZ", CAMPO_VISITA_COMENTARIO, nueva);
    FUZZ_CHECK(nueva.texto == "fuzz visit", nueva.texto.c_str());
    TVisitasGeocache::Olvida();
    TValCampo despues;
    TVisitasGeocache::Valor_Campo("GC1", CAMPO_VISITA_COMENTARIO, despues);
    FUZZ_CHECK(despues.texto == antes.texto, "an old visit changed when a new one was added");
    TVisitasGeocache::Olvida();
    return 0;
}
