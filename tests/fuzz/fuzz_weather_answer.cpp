// Feeds weather answers to their reader: whatever the bytes (cut, garbage, wrongly typed members), it
// ends, and an answer read as an observation is a JSON object that has one. Member names are matched
// without regard to ASCII letter case (as the JSON reader does), so "current_observAtion" is one too.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/weather_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TObservacionTiempo o;
    if (Lee_Observacion_Tiempo(texto, o)) {
        std::string minusculas = texto;
        std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                       [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
        FUZZ_CHECK(minusculas.find("current_observation") != std::string::npos || texto.find('\\') != std::string::npos,
                   texto);
    }
    return 0;
}
