// Secret text settings: items of the desktop's secret store or enciphered texts, read on first use and
// stored on assignment; migration of the older forms, and re-enciphering when the key changes.
#include "settings/secret_settings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/ciphers.h"
#include "base/program_log.h"
#include "base/twofish.h"
#include "platform/secret_store.h"
#include "settings/settings_file.h"

namespace {

constexpr const char* kAlgoritmo = "TwoFish";
constexpr size_t kBytesBloque = 16;                       // the vector and each enciphered block
constexpr const char* kEtiquetaAlmacen = "OrvanDuvari: "; // before the key, what a keyring manager shows

// Names the setting only: its text never reaches the log.
void RegistraSecreto(const char* que, const char* clave) {
    if (TRegistra* log = TRegistra::GetProgramLog()) *log << (DString("Settings: ") + clave + ": " + que).c_str();
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// True for a text a person could have typed: well-formed UTF-8 without control characters other than
// tab, CR and LF. What a wrong key or damaged digits decipher to almost never is.
bool EsTextoLegible(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        unsigned c = *p;
        if (c < 0x20) {
            if (c != '\t' && c != '\r' && c != '\n') return false;
            ++p;
            continue;
        }
        if (c < 0x80) {
            ++p;
            continue;
        }
        int seguidos = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
        if (seguidos < 0 || (c >= 0xF5)) return false;
        ++p;
        for (int i = 0; i < seguidos; ++i, ++p)
            if ((*p & 0xC0) != 0x80) return false;
    }
    return true;
}

// Whether a stored text has the enciphered form: hexadecimal digits of a vector and whole blocks.
bool FormaCifrada(const char* h) {
    const size_t digitos = std::strlen(h);
    if (digitos % 2 != 0 || digitos / 2 < 2 * kBytesBloque || (digitos / 2) % kBytesBloque != 0) return false;
    for (size_t i = 0; i < digitos; ++i)
        if (ValorHex(h[i]) < 0) return false;
    return true;
}

bool Cifra(const DString& plano, const DString& clave, DString& cifrado) {
    if (plano.IsEmpty()) {
        cifrado = "";
        return true;
    }
    TCryptZVK c(kAlgoritmo);
    c.Carga_Llave(clave.c_str());
    return c.Encripta(plano, cifrado);
}

// Deciphers a stored text. It must be whole: the vector and whole blocks in hexadecimal digits, and the
// deciphered blocks the text, its terminator and nothing but zeros after it; the text must read as text.
// A wrong key or damaged digits pass that only by a chance of far less than one in a million (the
// cipher facade alone would accept any digits of the right length).
bool Descifra(const DString& cifrado, const DString& clave, DString& plano) {
    const char* h = cifrado.c_str();
    const size_t digitos = std::strlen(h);
    if (digitos % 2 != 0 || digitos / 2 < 2 * kBytesBloque || (digitos / 2) % kBytesBloque != 0) return false;
    std::vector<uint8_t> bytes(digitos / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        int alto = ValorHex(h[2 * i]), bajo = ValorHex(h[2 * i + 1]);
        if (alto < 0 || bajo < 0) return false;
        bytes[i] = static_cast<uint8_t>(alto * 16 + bajo);
    }
    if (clave.IsEmpty()) return false;
    TTwofishLlave llave;
    llave.Prepara(clave.c_str(), clave.strlen(), bytes.data());
    uint8_t* bloques = bytes.data() + kBytesBloque;
    const size_t n = bytes.size() - kBytesBloque;
    if (!llave.DescifraCBC(bloques, static_cast<int32_t>(n))) return false;
    const size_t largo = std::find(bloques, bloques + n, uint8_t{0}) - bloques;
    if (largo == n || largo + kBytesBloque < n) return false; // the terminator must lie in the last block
    if (std::any_of(bloques + largo, bloques + n, [](uint8_t b) { return b != 0; })) return false;
    std::string texto(reinterpret_cast<const char*>(bloques), largo);
    if (!EsTextoLegible(texto.c_str())) return false;
    plano = texto.c_str();
    return true;
}

} // namespace

TCryptStringConfig::TCryptStringConfig(bool vincula, const char* seccion, const char* clave,
                                       TConfiguracion* propietario, const char* defecto, bool migra_texto_plano)
    : TstringConfig(vincula, seccion, clave, propietario, defecto, false), migra_(migra_texto_plano) {}

std::string TCryptStringConfig::Item() const {
    return propietario_ ? propietario_->NombreEnAlmacen(GetSeccion(), GetClau()) : std::string();
}

bool TCryptStringConfig::EnAlmacen() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return std::strcmp(Guardado(), kEnAlmacen) == 0;
}

bool TCryptStringConfig::GuardaEnAlmacen(const DString& plano) {
    const std::string item = Item();
    if (item.empty() || plano.IsEmpty() || !orvan_platform::SecretStoreAvailable()) return false;
    if (!orvan_platform::SecretStoreSave(item, std::string(kEtiquetaAlmacen) + GetClau(), plano.c_str())) {
        RegistraSecreto("the secret store refused it; it stays enciphered in the settings file", GetClau());
        return false;
    }
    valor_ = kEnAlmacen;
    defecto_actual_ = nullptr;
    EscribeTexto(kEnAlmacen);
    return true;
}

void TCryptStringConfig::DecryptVal() {
    if (descifrado_) return;
    descifrado_ = true;
    DString guardado(Guardado());
    if (guardado.IsEmpty()) {
        plano_ = "";
        return;
    }
    if (std::strcmp(guardado.c_str(), kEnAlmacen) == 0) {
        const std::string item = Item();
        std::string valor;
        if (!item.empty() && orvan_platform::SecretStoreAvailable() && orvan_platform::SecretStoreLookup(item, valor)) {
            plano_ = valor.c_str();
            return;
        }
        // No store now (another session, a locked keyring, an item removed by hand): empty for this run, and
        // the marker stays for a run where the store answers.
        RegistraSecreto("kept in the desktop's secret store, which does not give it now", GetClau());
        plano_ = "";
        return;
    }
    std::vector<DString> claves;
    if (propietario_)
        claves = propietario_->ClavesDescifrado();
    else
        claves.emplace_back(TConfiguracion::kClaveAjustes);
    const DString& clave = claves.front();
    for (size_t i = 0; i < claves.size(); ++i) {
        if (!Descifra(guardado, claves[i], plano_)) continue;
        if (GuardaEnAlmacen(plano_)) return;
        // Stored with an older key (the program's own, before values got a key of the user's): from
        // now on it is stored with the current one.
        if (i > 0) {
            DString cifrado;
            if (Cifra(plano_, clave, cifrado)) {
                valor_ = cifrado;
                defecto_actual_ = nullptr;
                EscribeTexto(cifrado.c_str());
            }
        }
        return;
    }
    if (migra_ && !FormaCifrada(guardado.c_str())) {
        // A value kept in clear by an older program: it is the plain text; from now on it is stored
        // in the store or enciphered. Digits of the enciphered form are no such value: they were stored
        // under a key this run does not have (a copied file, a secret store not running), and are kept as
        // they are.
        plano_ = guardado;
        if (GuardaEnAlmacen(plano_)) return;
        DString cifrado;
        if (Cifra(plano_, clave, cifrado)) {
            valor_ = cifrado;
            defecto_actual_ = nullptr;
            EscribeTexto(cifrado.c_str());
        }
        return;
    }
    plano_ = "";
    valor_ = "";
    defecto_actual_ = nullptr;
}

const char* TCryptStringConfig::cc_str() {
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    DecryptVal();
    return plano_.c_str();
}

DString TCryptStringConfig::TextoActual() {
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    DecryptVal();
    return plano_;
}

DString TCryptStringConfig::Cifrado() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return DString(Guardado());
}

void TCryptStringConfig::SetValorStr(const char* texto, bool escribe) {
    if (!texto) texto = "";
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    if (!escribe) {
        // The enciphered form, read from the file.
        if (std::string(Guardado()) == texto) return;
        valor_ = texto;
        defecto_actual_ = nullptr;
        descifrado_ = false;
        plano_ = "";
        return;
    }
    if (*texto == 0 && *Guardado() == 0) return;
    if (std::strcmp(Guardado(), kEnAlmacen) == 0) {
        // The store already holds this text: asking it to keep it again would only cost a wait.
        DecryptVal();
        if (*texto && plano_ == texto) return;
    }
    Recifra(DString(texto));
}

void TCryptStringConfig::Recifra(const DString& plano) {
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    const bool en_almacen = std::strcmp(Guardado(), kEnAlmacen) == 0;
    if (GuardaEnAlmacen(plano)) {
        plano_ = plano;
        descifrado_ = true;
        return;
    }
    const DString clave = propietario_ ? propietario_->ClaveCifrado() : DString(TConfiguracion::kClaveAjustes);
    DString cifrado;
    if (!Cifra(plano, clave, cifrado)) return; // the stored text stays as it was
    // The file holds the value from now on: an item the store still keeps would only be a stale copy.
    if (en_almacen && propietario_ && !orvan_platform::SecretStoreRemove(Item()))
        RegistraSecreto("the secret store kept its older item", GetClau());
    valor_ = cifrado;
    defecto_actual_ = nullptr;
    plano_ = plano;
    descifrado_ = true;
    EscribeTexto(cifrado.c_str());
}

TClaveConfig::TClaveConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                           const char* defecto)
    : TstringConfig(vincula, seccion, clave, propietario, defecto, false) {
    if (propietario_) propietario_->SetAjusteClave(this);
}

TClaveConfig::~TClaveConfig() {
    if (propietario_) propietario_->SetAjusteClave(nullptr);
}

void TClaveConfig::SetValorStr(const char* texto, bool escribe) {
    if (!escribe || !propietario_) {
        TstringConfig::SetValorStr(texto, escribe);
        return;
    }
    std::lock_guard<std::recursive_mutex> g(propietario_->Cerrojo());
    if (d_str() == (texto ? texto : "")) return;
    // Every secret is read under the old key before the key changes, then written under the new one. Those
    // kept in the secret store do not depend on the key (and one the store does not give now reads empty).
    std::vector<std::pair<TCryptStringConfig*, DString>> secretos;
    for (TvarConfig* v : propietario_->Vinculados()) {
        auto* c = dynamic_cast<TCryptStringConfig*>(v);
        if (!c) continue;
        DString plano = c->d_str();
        if (!c->EnAlmacen()) secretos.emplace_back(c, plano);
    }
    TstringConfig::SetValorStr(texto, true);
    for (auto& [c, plano] : secretos)
        c->Recifra(plano);
}
