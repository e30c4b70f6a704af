// Where the per-user key of the enciphered settings is kept and how it is made (see user_key.h).
#include "settings/user_key.h"

#include <map>
#include <mutex>

#include "base/program_log.h"
#include "platform/random_platform.h"
#include "platform/secret_store.h"

namespace {

constexpr const char* kCarpetaPrivada = "private";
constexpr const char* kFicheroLlave = "settings.key";
constexpr const char* kEtiquetaLlave = "OrvanDuvari settings key";
// The cipher takes at most 32 bytes of key text: 32 letters of a 64-letter alphabet, 192 random bits.
constexpr int kLetrasLlave = 32;
constexpr size_t kMaxFicheroLlave = 256;
constexpr char kAlfabetoLlave[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";

std::string LlaveNueva() {
    unsigned char bytes[kLetrasLlave];
    if (!orvan_platform::SystemRandomBytes(bytes, sizeof bytes)) return std::string();
    std::string llave;
    for (unsigned char b : bytes)
        llave += kAlfabetoLlave[b % 64];
    return llave;
}

void RegistraLlave(const char* texto) {
    if (TRegistra* log = TRegistra::GetProgramLog()) *log << texto;
}

LlavesUsuario BuscaLlaves(const std::string& folder) {
    LlavesUsuario r;
    const std::string fichero = FicheroLlaveUsuario(folder);
    const std::string nombre = "settings:" + folder;
    std::string del_almacen, del_fichero;
    const bool almacen = orvan_platform::SecretStoreAvailable();
    const bool en_almacen = almacen && orvan_platform::SecretStoreLookup(nombre, del_almacen) && !del_almacen.empty();
    // A key file already there is read whether or not the store runs: values may have been stored with it.
    const bool en_fichero = orvan_platform::ReadOrMakeKeyFile(
        fichero, kMaxFicheroLlave, [] { return std::string(); }, del_fichero);
    if (en_almacen) {
        r.principal = del_almacen;
        if (en_fichero && del_fichero != del_almacen) r.otras.push_back(del_fichero);
        return r;
    }
    if (en_fichero) {
        r.principal = del_fichero;
        return r;
    }
    const std::string nueva = LlaveNueva();
    if (nueva.empty()) {
        RegistraLlave("Settings key: no random bytes; secrets stay under the program's key");
        return r;
    }
    if (almacen && orvan_platform::SecretStoreSave(nombre, kEtiquetaLlave, nueva)) {
        r.principal = nueva;
        return r;
    }
    if (orvan_platform::ReadOrMakeKeyFile(
            fichero, kMaxFicheroLlave, [&] { return nueva; }, del_fichero)) {
        r.principal = del_fichero;
        return r;
    }
    RegistraLlave("Settings key: neither the secret store nor the key file could keep one; secrets stay under the "
                  "program's key");
    return r;
}

} // namespace

std::string FicheroLlaveUsuario(const std::string& folder) {
    return folder + "/" + kCarpetaPrivada + "/" + kFicheroLlave;
}

namespace {
std::mutex g_cerrojo_llaves;
std::map<std::string, LlavesUsuario> g_llaves_conocidas;
} // namespace

void OlvidaLlavesUsuario() {
    std::lock_guard<std::mutex> g(g_cerrojo_llaves);
    g_llaves_conocidas.clear();
}

LlavesUsuario LlavesDeUsuario(const std::string& folder) {
    std::lock_guard<std::mutex> g(g_cerrojo_llaves);
    auto& conocidas = g_llaves_conocidas;
    auto it = conocidas.find(folder);
    if (it != conocidas.end()) return it->second;
    // Asked once, found or not: a failed search would cost every read of a secret the store's wait.
    return conocidas.emplace(folder, BuscaLlaves(folder)).first->second;
}
