// Feeds the settings text of a field alarm (one value of the settings file). A text that reads is
// written and read again: the second writing must give the same text whenever the limits are finite (a
// sound file name with commas or quotes is written between quotes).
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "model/elements/field_alarms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    if (texto.find('\0') != std::string::npos) return 0;
    TAlarmaCampo a("Alarms", nullptr);
    if (!a.Lee_Texto_Config(DString(texto.c_str()))) return 0;
    const DString escrito = a.Texto_Config();
    TAlarmaCampo b("Alarms", nullptr);
    FUZZ_CHECK(b.Lee_Texto_Config(escrito), escrito.c_str());
    // Limits beyond double's range read as infinities, which the text form writes as words.
    const bool finitos = std::isfinite(a.limite_superior) && std::isfinite(a.limite_inferior);
    if (finitos) FUZZ_CHECK(std::string(b.Texto_Config().c_str()) == escrito.c_str(), escrito.c_str());
    return 0;
}
