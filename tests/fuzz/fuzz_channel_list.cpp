// Feeds broadcast channel list replies to the channel list reader: whatever the bytes, it ends, and an
// accepted list starts with its version line and gives channels whose ids hold no line end.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "viewer/online_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    std::vector<TCanalBroadcast> canales;
    std::string error;
    const bool ok = Lee_Lista_Canales(texto, 1700000000, canales, error);
    if (ok) {
        FUZZ_CHECK(texto.rfind(kCabeceraCanales, 0) == 0, "accepted without its version line");
        for (const TCanalBroadcast& c : canales)
            FUZZ_CHECK(c.id.find("\r\n") == std::string::npos, c.id);
        const std::string pendiente = Texto_Peticion_Canales(canales, -1);
        FUZZ_CHECK(!pendiente.empty(), "empty request text");
    } else {
        FUZZ_CHECK(!error.empty() && canales.empty(), "refused without a text");
    }
    return 0;
}
