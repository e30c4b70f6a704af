// Feeds weather answers to their reader: whatever the bytes (cut, garbage, wrongly typed members), it
// ends, and an answer read as an observation is a JSON object that has one.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "online/weather_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TObservacionTiempo o;
    if (Lee_Observacion_Tiempo(texto, o))
        FUZZ_CHECK(texto.find("current_observation") != std::string::npos || texto.find('\\') != std::string::npos,
                   texto);
    return 0;
}
