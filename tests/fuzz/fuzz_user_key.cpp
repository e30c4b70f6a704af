// Feeds the per-user key file of the enciphered settings (settings/user_key.h): the input is the whole
// private/settings.key of a fresh settings folder where no secret store runs. A key taken from it is the
// file's text without its line ends, whole as the settings' cipher takes it (a text up to its zero byte),
// and the file is left readable by its owner alone; a file that holds no such key gives none.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/secret_store.h"
#include "settings/user_key.h"

namespace {

constexpr size_t kMaxFicheroLlave = 256; // the longest key file read

// The key the file holds as written: its text without the line ends that close it.
std::string LlaveEsperada(std::string texto) {
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r'))
        texto.pop_back();
    return texto;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const orvan_platform::SecretStoreOps sin_almacen{[] { return false; }, nullptr, nullptr, nullptr};
    orvan_platform::SetSecretStore(&sin_almacen);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string carpeta = fuzz::FreshFolder("user_key");
    const std::string fichero = fuzz::WriteFile("user_key/private/settings.key", bytes);
    FUZZ_CHECK(FicheroLlaveUsuario(carpeta) == fichero, "the key file is elsewhere");
    OlvidaLlavesUsuario();
    const LlavesUsuario llaves = LlavesDeUsuario(carpeta);
    OlvidaLlavesUsuario();
    orvan_platform::SetSecretStore(nullptr);

    FUZZ_CHECK(llaves.otras.empty(), "other keys without a secret store");
    if (llaves.principal.empty()) return 0;
    FUZZ_CHECK(std::strlen(llaves.principal.c_str()) == llaves.principal.size(),
               "a key the settings would cut at a zero byte");
    FUZZ_CHECK(size <= kMaxFicheroLlave && llaves.principal == LlaveEsperada(bytes),
               "a key that is not the file's text");
    struct stat st;
    FUZZ_CHECK(::stat(fichero.c_str(), &st) == 0 && (st.st_mode & 077) == 0, "a key file others may read");
    return 0;
}
