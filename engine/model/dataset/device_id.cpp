// The device identifier and the system version record (device_id.h).
//
// The handheld took its identifier from an asset tool, else from the platform's device identifier or a
// licensing registry value; here the asset tool does not exist and the machine's identity file stands for
// the platform identifier: its 32 hexadecimal digits are the 16 identity bytes, written back in upper
// case with the start position 0.
#include "model/dataset/device_id.h"

#include <mutex>
#include <string>

#include "platform/file_system.h"
#include "platform/system_version.h"

namespace {

constexpr int kBytesIdentidad = 16;
constexpr int64_t kTamanoMaximo = 4096; // bytes read of the identity file
// The identifier: 2 hex characters from the start position, then 9 from 5 past it.
constexpr size_t kInicio = 0;
constexpr size_t kPrimeros = 2;
constexpr size_t kSalto = 5;
constexpr size_t kSegundos = 9;

struct TCacheId {
    std::mutex cerrojo;
    std::string id;
    std::string fichero = kFicheroIdentidadMaquina;
};
TCacheId& Cache() {
    static TCacheId cache;
    return cache;
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The identity bytes of the file: exactly 32 hexadecimal digits, optionally followed by white space.
bool LeeIdentidad(const std::string& fichero, uint8_t (&bytes)[kBytesIdentidad]) {
    std::string texto;
    if (!platform::ReadWholeFile(fichero.c_str(), texto, kTamanoMaximo)) return false;
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r' || texto.back() == ' '))
        texto.pop_back();
    if (texto.size() != size_t(2 * kBytesIdentidad)) return false;
    for (int i = 0; i < kBytesIdentidad; ++i) {
        const int a = ValorHex(texto[size_t(2 * i)]), b = ValorHex(texto[size_t(2 * i + 1)]);
        if (a < 0 || b < 0) return false;
        bytes[i] = uint8_t(a * 16 + b);
    }
    return true;
}

std::string CalculaId(const std::string& fichero) {
    uint8_t bytes[kBytesIdentidad];
    if (!LeeIdentidad(fichero, bytes)) return kDeviceIdFallback;
    static const char kDigitos[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : bytes) {
        hex += kDigitos[b >> 4];
        hex += kDigitos[b & 15];
    }
    return hex.substr(kInicio, kPrimeros) + hex.substr(kInicio + kSalto, kSegundos);
}

struct TVersionCache {
    std::mutex cerrojo;
    TVersionSistema version;
};
TVersionCache& Version() {
    static TVersionCache v;
    return v;
}

} // namespace

void GetDeviceId(DString& texto) {
    TCacheId& c = Cache();
    std::lock_guard<std::mutex> l(c.cerrojo);
    if (c.id.empty()) c.id = CalculaId(c.fichero);
    texto = c.id.c_str();
}

void VaciaDeviceId() {
    std::lock_guard<std::mutex> l(Cache().cerrojo);
    Cache().id.clear();
}

void SetFicheroIdentidadMaquina(const char* fichero) {
    std::lock_guard<std::mutex> l(Cache().cerrojo);
    Cache().fichero = fichero != nullptr && *fichero != '\0' ? fichero : kFicheroIdentidadMaquina;
    Cache().id.clear();
}

void GetVersionSistema() {
    std::lock_guard<std::mutex> l(Version().cerrojo);
    if (Version().version.tamano != 0) return;
    platform::KernelVersion k;
    if (!platform::ReadKernelVersion(k)) return;
    TVersionSistema& v = Version().version;
    v.tamano = TVersionSistema::kTamano;
    v.mayor = k.major;
    v.menor = k.minor;
    v.build = k.build;
    v.plataforma = k.name.c_str();
}

TVersionSistema VersionSistema() {
    std::lock_guard<std::mutex> l(Version().cerrojo);
    return Version().version;
}

bool EsWindowsCE51() {
    GetVersionSistema();
    return false;
}
