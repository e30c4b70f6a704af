// Typed settings: lazy reading, parsing and writing of their texts.
#include "settings/typed_settings.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "settings/settings_file.h"

namespace {

// Decimal integer, or hexadecimal after "0x"; leading blanks skipped; empty or unparsable text 0.
int Texto_a_Entero(const char* t) {
    // A null text counts as 0, so SetValorStr of the integer and bool settings can be given one.
    if (!t) return 0;
    while (*t == ' ' || *t == '\t')
        ++t;
    // Read as unsigned so that all 32 bits fit: "0xFFFFFFFF" gives -1, which is how
    // TcolorConfig::TextoFichero writes that value.
    if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return static_cast<int>(std::strtoul(t + 2, nullptr, 16));
    // The base is fixed at 10, so a leading zero does not mean octal: "010" is 10.
    return static_cast<int>(std::strtol(t, nullptr, 10));
}

// A number of a text as a float: NaN gives 0 (it would compare unequal forever and be written at every
// assignment) and what a float cannot hold its largest value.
float AFloat(double d) {
    if (std::isnan(d)) return 0.0f;
    // Infinities end up here and in the next line, so what is stored is finite.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// Below this a float is taken as zero by the cached inverse.
constexpr float kCasiCero = 1e-7f;

} // namespace

// A setting that isn't linked drops its owner, section and key, and the rest of the code needs
// only to test propietario_ to know that it lives in memory.
TvarConfig::TvarConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                       bool por_perfil)
    : propietario_(vincula ? propietario : nullptr), seccion_(vincula ? seccion : nullptr),
      clave_(vincula ? clave : nullptr), por_perfil_(vincula && por_perfil) {
    // At this point the object is still only a TvarConfig. Vincula must not count on the overrides
    // of the derived type, whose part is built afterwards.
    if (propietario_) propietario_->Vincula(this);
}

TvarConfig::~TvarConfig() {
    // The owner is called here, so it must still exist when a linked setting is destroyed.
    if (propietario_) propietario_->Desvincula(this);
}

// Does nothing in the base; LeeDelFichero hands the file's text to the derived type through this
// method.
void TvarConfig::SetValorStr(const char*, bool) {}
void TvarConfig::GetValorStr(DString&) {}

// Brings the file's text into the value once. A setting without an owner is just marked as read.
// Otherwise the owner's lock is held for the whole read, and a second thread that waited for it
// finds the work done and leaves.
void TvarConfig::LeeDelFichero() {
    if (!propietario_) {
        leido_.store(true, std::memory_order_release);
        return;
    }
    std::lock_guard<std::recursive_mutex> g(propietario_->Cerrojo());
    // Read already, or being read by this thread (the conversions below read the value again, and only
    // the thread that holds the owner's lock can be here while leyendo_ is set).
    if (leido_.load(std::memory_order_acquire) || leyendo_) return;
    // The read mark goes up only once the value is there: another thread that sees it takes no lock and
    // would otherwise get the default while the file's text is still being stored (a start-up step list
    // read on two threads at once showed the default steps).
    leyendo_ = true;
    DString texto;
    // The text is stored with escribe false, as it has just come from the file and needs no
    // writing back.
    try {
        if (propietario_->LeeAjuste(*this, texto))
            SetValorStr(texto.c_str(), false);
        else if (por_perfil_)
            ResetValor(); // a profile without the key gives the default, not the previous profile's value
    } catch (...) {
        // leido_ stays false after a failure, so the next access tries again. With leyendo_ left
        // set, each later read would return early and the file's value would never arrive.
        leyendo_ = false;
        throw;
    }
    leyendo_ = false;
    leido_.store(true, std::memory_order_release);
}

void TvarConfig::Escribe(const char* texto) {
    if (propietario_ && seccion_ && clave_) propietario_->EscribeAjuste(*this, texto);
}

// The common path of assignment for the atomic types. The text is made from the value only when a
// linked setting really changes, so repeating an assignment costs no write.
template <class T, class Texto> void TvarConfig::Asigna(std::atomic<T>& valor, T v, Texto texto) {
    // The file's value must be in before comparing. With a default of 5 and 7 in the file,
    // assigning 5 would otherwise look like no change, and the later first read would bring back
    // the 7.
    ReadVal();
    if (!propietario_) {
        valor.store(v, std::memory_order_release);
        return;
    }
    // Held over the comparison, the store and the write, so the file receives the values in the
    // same order as memory.
    std::lock_guard<std::recursive_mutex> g(propietario_->Cerrojo());
    if (valor.load(std::memory_order_acquire) == v) return;
    valor.store(v, std::memory_order_release);
    Escribe(texto(v).c_str());
}

// ---- TintConfig and its variants ----------------------------------------------------------------

TintConfig::TintConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario, int defecto,
                       bool por_perfil)
    : TvarConfig(vincula, seccion, clave, propietario, por_perfil), valor_(defecto), defecto_(defecto) {}

// In memory only; the starting value is also the default, so a reset returns to it.
TintConfig::TintConfig(int valor)
    : TvarConfig(false, nullptr, nullptr, nullptr, false), valor_(valor), defecto_(valor) {}

std::string TintConfig::TextoFichero(int v) const {
    return std::to_string(v);
}

TintConfig& TintConfig::operator=(int v) {
    Asigna(valor_, v, [this](int x) { return TextoFichero(x); });
    return *this;
}

// Goes through the assignment, so the new value is written to the file as well. At INT_MAX it
// stays there, since passing it would be undefined behaviour.
int TintConfig::operator++() {
    const int v = GetValor();
    *this = v < INT_MAX ? v + 1 : v;
    return GetValor();
}

// The same at the other end: INT_MIN stays as it is.
int TintConfig::operator--() {
    const int v = GetValor();
    *this = v > INT_MIN ? v - 1 : v;
    return GetValor();
}

// With escribe the value takes the full path of assignment. Without it there is only the store,
// which is what LeeDelFichero needs while it holds the owner's lock.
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
    // Reset is an ordinary write of the default, so it reaches the file when the value differs.
    SetValorStr(std::to_string(defecto_).c_str(), true);
}

DString TintConfig::Str_Inf() {
    DString t(GetClau());
    t << " = " << GetValor();
    return t;
}

// Sets the limits for later assignments; the value already held is not touched here.
void TintConfigRange::SetLimites(int minimo, int maximo) {
    minimo_.store(minimo, std::memory_order_relaxed);
    maximo_.store(maximo, std::memory_order_relaxed);
}

TintConfig& TintConfigRange::operator=(int v) {
    const int minimo = Minimo(), maximo = Maximo();
    // Both limits at 0 mean no limits. With 1 and 10, assigning 0 stores 1 and assigning 15 stores
    // 10; with 0 and 10 the limits hold, as one of them is not 0.
    if (minimo != 0 || maximo != 0) {
        if (v < minimo) v = minimo;
        if (v > maximo) v = maximo;
    }
    return TintConfig::operator=(v);
}

// Assigning the number also changes the loaded profile. The same number again returns early,
// without unloading and reading the profile's file for nothing.
TintConfig& TintConfigProfile::operator=(int v) {
    ReadVal();
    if (!propietario_) return TintConfig::operator=(v);
    std::lock_guard<std::recursive_mutex> g(propietario_->Cerrojo());
    if (valor_.load(std::memory_order_acquire) == v) return *this;
    // The profile is loaded before its number is stored, so if loading throws, the setting still
    // has the old number. LoadProfile takes the owner's lock again, which works because it is
    // recursive.
    propietario_->LoadProfile(v);
    return TintConfig::operator=(v);
}

TcolorConfig::TcolorConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                           TColorIG defecto, bool por_perfil)
    : TintConfig(vincula, seccion, clave, propietario, static_cast<int>(defecto.col), por_perfil) {}

TcolorConfig& TcolorConfig::operator=(TColorIG c) {
    TintConfig::operator=(static_cast<int>(c.col));
    return *this;
}

// Eight hexadecimal digits after "0x", so 255 is written as "0x000000FF". Texto_a_Entero knows the
// prefix and reads it back to the same int.
std::string TcolorConfig::TextoFichero(int v) const {
    char texto[16];
    std::snprintf(texto, sizeof texto, "0x%08X", static_cast<unsigned>(v));
    return texto;
}

// ---- TfloatConfig -------------------------------------------------------------------------------

TfloatConfig::TfloatConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                           float defecto, bool por_perfil)
    : TvarConfig(vincula, seccion, clave, propietario, por_perfil), valor_(defecto), defecto_(defecto) {}

TfloatConfig::TfloatConfig(float valor)
    : TvarConfig(false, nullptr, nullptr, nullptr, false), valor_(valor), defecto_(valor) {}

TfloatConfig& TfloatConfig::operator=(float v) {
    // Must come before the comparison in Asigna, as NaN differs even from itself.
    v = AFloat(v);
    Asigna(valor_, v, [this](float x) {
        inversa_.store(0.0f, std::memory_order_release);
        char texto[64];
        // The largest float has 39 digits before the point, so with sign and ten decimals it takes
        // 51 characters and fits.
        std::snprintf(texto, sizeof texto, "%.010f", static_cast<double>(x));
        return std::string(texto);
    });
    return *this;
}

// The inverse is worked out on demand and kept, with 0 standing for "not worked out yet". A value
// of 4 gives 0.25 and keeps it; one closer to zero than kCasiCero gives 0 instead of a huge number
// or infinity.
float TfloatConfig::Inverse() {
    ReadVal();
    float inversa = inversa_.load(std::memory_order_acquire);
    const float v = valor_.load(std::memory_order_acquire);
    // The inverse of a value above 1e7 is itself under kCasiCero, so it is worked out again at
    // each call; the result is the same.
    if (std::fabs(inversa) < kCasiCero && std::fabs(v) >= kCasiCero) {
        inversa = 1.0f / v;
        inversa_.store(inversa, std::memory_order_release);
    }
    return std::fabs(v) < kCasiCero ? 0.0f : inversa;
}

void TfloatConfig::SetValorStr(const char* texto, bool escribe) {
    const float v = texto ? AFloat(std::strtod(texto, nullptr)) : 0.0f;
    if (escribe) {
        *this = v;
        return;
    }
    valor_.store(v, std::memory_order_release);
    // The plain store above goes round Asigna, so the kept inverse has to be dropped here, or
    // Inverse would go on answering for the previous value.
    inversa_.store(0.0f, std::memory_order_release);
}

void TfloatConfig::GetValorStr(DString& texto) {
    char t[64];
    std::snprintf(t, sizeof t, "%.8f", static_cast<double>(static_cast<float>(*this)));
    texto = t;
}

void TfloatConfig::ResetValor() {
    char texto[64];
    // The default travels as text with eight decimals, the same precision as GetValorStr.
    std::snprintf(texto, sizeof texto, "%.8f", static_cast<double>(defecto_));
    SetValorStr(texto, true);
}

DString TfloatConfig::Str_Inf() {
    DString valor;
    GetValorStr(valor);
    DString t(GetClau());
    t << " = " << valor.c_str();
    return t;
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
    // Any integer other than 0 is true, so "2" and "0x1" count as true. A word such as "true" has
    // no number, reads as 0 and gives false.
    bool v = Texto_a_Entero(texto) != 0;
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

// The lock ends on return, so the pointer is good only until the text next changes. TextoActual
// builds its DString while the lock is still held and suits a caller that keeps the text.
const char* TstringConfig::cc_str() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return Guardado();
}

DString TstringConfig::TextoActual() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return DString(Guardado());
}

TstringConfig& TstringConfig::operator=(const char* t) {
    SetValorStr(t, true);
    return *this;
}

TstringConfig& TstringConfig::operator=(const DString& t) {
    // The argument is const, so the change of codepage is made on a copy. Text assigned as a
    // DString is thus stored in the program's default codepage; the const char* form stores the
    // bytes as given.
    DString copia(t);
    if (copia.GetCodepage() != GetProgramDefaultCodepage()) copia.ChangeCodepage(GetProgramDefaultCodepage());
    SetValorStr(copia.c_str(), true);
    return *this;
}

TstringConfig& TstringConfig::operator=(TstringConfig& t) {
    // The other setting's text is taken out first and lives until SetValorStr returns. Assigning a
    // setting to itself does nothing.
    if (&t != this) SetValorStr(t.d_str().c_str(), true);
    return *this;
}

void TstringConfig::Trim() {
    DString t = d_str();
    std::string s(t.c_str());
    const size_t inicio = s.find_first_not_of(" \t");
    const size_t fin = s.find_last_not_of(" \t");
    // A text of nothing but blanks and tabs has no first character to keep and becomes empty.
    // Otherwise only the ends are cut: "  a b " gives "a b".
    s = inicio == std::string::npos ? std::string() : s.substr(inicio, fin - inicio + 1);
    SetValorStr(s.c_str(), true);
}

void TstringConfig::EscribeTexto(const char* texto) {
    // Without a section there is no place in the file, so the text stays in memory only.
    if (!GetSeccion() || !*GetSeccion()) return;
    // One line in the file: CR and LF travel as 0xFE and 0xFF.
    std::string linea(texto ? texto : "");
    // The replacement is made in a copy, so the text in memory keeps its line breaks.
    for (char& c : linea) {
        if (c == '\r')
            c = static_cast<char>(0xFE);
        else if (c == '\n')
            c = static_cast<char>(0xFF);
    }
    Escribe(linea.c_str());
}

void TstringConfig::SetValorStr(const char* texto, bool escribe) {
    if (!texto) texto = "";
    // As in Asigna, the file's text comes first, or a later first read would replace the one set
    // here. During that first read the call returns at once, because leyendo_ is set.
    ReadVal();
    // The owner's lock is taken before the value's, the order used throughout, and is held through
    // the write so that file and memory see changes in the same order.
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
        // An unchanged text ends here even with escribe true, so setting a text equal to the
        // current default writes nothing.
        if (std::strcmp(Guardado(), texto) == 0) return;
        valor_ = texto;
        // Marks that the current text is now valor_ and no longer the default.
        defecto_actual_ = nullptr;
    }
    // The value's lock is already free here, so threads that only read the text need not wait for
    // the write.
    if (escribe) EscribeTexto(texto);
}

void TstringConfig::GetValorStr(DString& texto) {
    texto = d_str();
}

void TstringConfig::ResetValor() {
    // Calls the derived type's SetValorStr when it has one. For a TTempsConfig the default is "@",
    // so the text is reset while its date-time stays.
    SetValorStr(defecto_, true);
}
