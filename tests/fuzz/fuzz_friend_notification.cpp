// Feeds friend notification texts to their reader: whatever the bytes, it ends, and an accepted text
// has a main part of two characters or more whose first is the letter read.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "viewer/online_lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TNotificacionAmigo n;
    if (Lee_Notificacion_Amigo(texto, n)) {
        FUZZ_CHECK(texto.size() >= 2 && texto[0] == n.letra, texto);
        FUZZ_CHECK(n.opcion.empty() || texto.find('|') != std::string::npos, texto);
    }
    const std::string token = Limpia_Token_Push(texto);
    FUZZ_CHECK(token.find_first_of("<> ") == std::string::npos, token);
    return 0;
}
