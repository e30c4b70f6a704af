// Typed settings: lazy reading, parsing and writing of their texts.
#include "settings/typed_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "settings/settings_file.h"

namespace {
// Decimal integer, or hexadecimal after "0x"; leading blanks skipped; empty or unparsable text 0.
int Texto_a_Entero(const char* t) {
    if (!t) return 0;
    while (*t == ' ' || *t == '\t')
        ++t;
    if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return static_cast<int>(std::strtoul(t + 2, nullptr, 16));
    return static_cast<int>(std::strtol(t, nullptr, 10));
}
} // namespace

TvarConfig::TvarConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                       bool por_perfil)
    : propietario_(propietario), seccion_(seccion), clave_(clave), por_perfil_(por_perfil) {
    if (vincula && propietario_) propietario_->Vincula(this);
}

TvarConfig::~TvarConfig() {
    if (propietario_) propietario_->Desvincula(this);
}

void TvarConfig::SetValorStr(const char*, bool) {}
void TvarConfig::GetValorStr(DString&) {}

void TvarConfig::LeeDelFichero() {
    if (!propietario_) {
        leido_.store(true, std::memory_order_release);
        return;
    }
    std::lock_guard<std::recursive_mutex> g(propietario_->Cerrojo());
    if (leido_.load(std::memory_order_acquire)) return;
    // Set first: the conversions below read the value again.
    leido_.store(true, std::memory_order_release);
    DString texto;
    if (propietario_->GetPrivateProfileString2(texto, seccion_, clave_))
        SetValorStr(texto.c_str(), false);
    else if (por_perfil_)
        ResetValor();
}

void TvarConfig::Escribe(const char* texto) {
    if (propietario_ && seccion_ && clave_) propietario_->WritePrivateProfileString2(seccion_, clave_, texto);
}

template <class T, class Texto> void TvarConfig::Asigna(std::atomic<T>& valor, T v, Texto texto) {
    ReadVal();
    if (!propietario_) {
        valor.store(v, std::memory_order_release);
        return;
    }
    std::lock_guard<std::recursive_mutex> g(propietario_->Cerrojo());
    if (valor.load(std::memory_order_acquire) == v) return;
    valor.store(v, std::memory_order_release);
    Escribe(texto(v).c_str());
}

// ---- TintConfig ---------------------------------------------------------------------------------

TintConfig::TintConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, int defecto,
                       bool por_perfil)
    : TvarConfig(vincula, seccion, clave, propietario, por_perfil), valor_(defecto), defecto_(defecto) {}

TintConfig::TintConfig(int valor)
    : TvarConfig(false, nullptr, nullptr, nullptr, false), valor_(valor), defecto_(valor) {}

TintConfig& TintConfig::operator=(int v) {
    Asigna(valor_, v, [](int x) { return std::to_string(x); });
    return *this;
}

void TintConfig::SetValorStr(const char* texto, bool escribe) {
    int v = Texto_a_Entero(texto);
    if (escribe)
        *this = v;
    else
        valor_.store(v, std::memory_order_release);
}

void TintConfig::GetValorStr(DString& texto) {
    texto = GetValor();
}

void TintConfig::ResetValor() {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%d", defecto_);
    SetValorStr(texto, true);
}

// ---- TfloatConfig -------------------------------------------------------------------------------

TfloatConfig::TfloatConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                           float defecto, bool por_perfil)
    : TvarConfig(vincula, seccion, clave, propietario, por_perfil), valor_(defecto), defecto_(defecto) {}

TfloatConfig::TfloatConfig(float valor)
    : TvarConfig(false, nullptr, nullptr, nullptr, false), valor_(valor), defecto_(valor) {}

TfloatConfig& TfloatConfig::operator=(float v) {
    Asigna(valor_, v, [](float x) {
        char texto[64];
        std::snprintf(texto, sizeof texto, "%.010f", static_cast<double>(x));
        return std::string(texto);
    });
    return *this;
}

void TfloatConfig::SetValorStr(const char* texto, bool escribe) {
    float v = texto ? static_cast<float>(std::strtod(texto, nullptr)) : 0.0f;
    if (escribe)
        *this = v;
    else
        valor_.store(v, std::memory_order_release);
}

void TfloatConfig::GetValorStr(DString& texto) {
    char t[64];
    std::snprintf(t, sizeof t, "%.8f", static_cast<double>(static_cast<float>(*this)));
    texto = t;
}

void TfloatConfig::ResetValor() {
    char texto[64];
    std::snprintf(texto, sizeof texto, "%.8f", static_cast<double>(defecto_));
    SetValorStr(texto, true);
}

// ---- TboolConfig --------------------------------------------------------------------------------

TboolConfig::TboolConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                         bool defecto, bool por_perfil)
    : TvarConfig(vincula, seccion, clave, propietario, por_perfil), valor_(defecto), defecto_(defecto) {}

TboolConfig::TboolConfig(bool valor)
    : TvarConfig(false, nullptr, nullptr, nullptr, false), valor_(valor), defecto_(valor) {}

TboolConfig& TboolConfig::operator=(bool v) {
    Asigna(valor_, v, [](bool x) { return std::string(x ? "1" : "0"); });
    return *this;
}

void TboolConfig::SetValorStr(const char* texto, bool escribe) {
    bool v = texto && std::atoi(texto) != 0;
    if (escribe)
        *this = v;
    else
        valor_.store(v, std::memory_order_release);
}

void TboolConfig::GetValorStr(DString& texto) {
    texto = static_cast<bool>(*this) ? "1" : "0";
}

void TboolConfig::ResetValor() {
    SetValorStr(defecto_ ? "1" : "0", true);
}

// ---- TstringConfig ------------------------------------------------------------------------------

TstringConfig::TstringConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                             const char* defecto, bool por_perfil)
    : TvarConfig(vincula, seccion, clave, propietario, por_perfil), defecto_actual_(defecto ? defecto : ""),
      defecto_(defecto ? defecto : "") {}

TstringConfig::TstringConfig(const char* valor)
    : TvarConfig(false, nullptr, nullptr, nullptr, false), defecto_actual_(valor ? valor : ""),
      defecto_(valor ? valor : "") {}

const char* TstringConfig::cc_str() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return defecto_actual_ ? defecto_actual_ : valor_.c_str();
}

DString TstringConfig::d_str() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return DString(defecto_actual_ ? defecto_actual_ : valor_.c_str());
}

int TstringConfig::Strcmp_Valor(const char* t) {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return std::strcmp(defecto_actual_ ? defecto_actual_ : valor_.c_str(), t ? t : "");
}

TstringConfig& TstringConfig::operator=(const char* t) {
    SetValorStr(t, true);
    return *this;
}

TstringConfig& TstringConfig::operator=(const DString& t) {
    DString copia(t);
    if (copia.GetCodepage() != GetProgramDefaultCodepage()) copia.ChangeCodepage(GetProgramDefaultCodepage());
    SetValorStr(copia.c_str(), true);
    return *this;
}

void TstringConfig::SetValorStr(const char* texto, bool escribe) {
    if (!texto) texto = "";
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
        if (std::strcmp(defecto_actual_ ? defecto_actual_ : valor_.c_str(), texto) == 0) return;
        valor_ = texto;
        defecto_actual_ = nullptr;
    }
    if (!escribe || !GetSeccion() || !*GetSeccion()) return;
    // One line in the file: CR and LF travel as 0xFE and 0xFF.
    std::string linea(texto);
    for (char& c : linea) {
        if (c == '\r')
            c = static_cast<char>(0xFE);
        else if (c == '\n')
            c = static_cast<char>(0xFF);
    }
    Escribe(linea.c_str());
}

void TstringConfig::GetValorStr(DString& texto) {
    texto = d_str();
}

void TstringConfig::ResetValor() {
    SetValorStr(defecto_, true);
}
