// Feeds the confinement of the attachment names that friends send (online/friends_commands.h): whatever the
// peer wrote, the name kept is one plain file name (no separator, not "." or "..", no leading dot, no control
// byte) of bounded length.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "online/friends_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const DString nombre = NombreAdjuntoSeguro(texto.c_str());
    const char* n = nombre.c_str();
    FUZZ_CHECK(nombre.strlen() <= kMaxNombreAdjunto, n);
    FUZZ_CHECK(std::strchr(n, '/') == nullptr && std::strchr(n, '\\') == nullptr, n);
    FUZZ_CHECK(n[0] != '.', n);
    for (const char* s = n; *s; ++s)
        FUZZ_CHECK(static_cast<unsigned char>(*s) >= 0x20 && *s != 0x7F, n);
    return 0;
}
