// Date-time and time-span settings: their file forms and parsing.
#include "settings/time_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <cctype>

#include "settings/settings_file.h"

namespace {

constexpr const char* kSinValor = "@"; // the value given in the program
constexpr const char* kMeses[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Positions in "dd-MMM-yyyy": the month at 3, the year (up to five digits) at 7.
constexpr size_t kPosMes = 3;
constexpr size_t kPosAnyo = 7;
constexpr size_t kDigitosAnyo = 5;

// Reads up to the first character that is not part of a number, so "5-" gives 5, and a text
// without a leading number gives 0.
int Entero(const std::string& s) {
    return static_cast<int>(std::strtol(s.c_str(), nullptr, 10));
}

// Only the file's text is put in capitals, so "jan" and "Jan" both match. The second text must
// already be in capitals and have three letters, as in kMeses.
bool MesIgual(const std::string& a, const char* b) {
    if (a.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

} // namespace

// ---- TTempsConfig -------------------------------------------------------------------------------

TTempsConfig::TTempsConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                           const TTemps& defecto)
    : TstringConfig(vincula, seccion, clave, propietario, kSinValor, false), temps_(defecto) {}

DString TTempsConfig::Texto(const TTemps& t) {
    // The month indexes kMeses, so one outside 1 to 12 is written as JAN instead of reading past
    // the table.
    const int mes = t.mes >= 1 && t.mes <= 12 ? t.mes : 1;
    // The fraction is cut, not rounded: 59.9 is written as 59. The limit keeps the conversion to
    // int defined, and NaN fails the comparison too and gives 0.
    const int segundos = std::fabs(t.segundos) < 1e6f ? static_cast<int>(t.segundos) : 0;
    char texto[64];
    std::snprintf(texto, sizeof texto, "%02d-%s-%d %02d:%02d:%02d", t.dia, kMeses[mes - 1], t.anyo, t.hora, t.minuto,
                  segundos);
    return DString(texto);
}

// Fills t in place, so the caller passes the date-time whose parts should remain where the text is
// too short to have them. "15-MAR" sets day and month and leaves the year and the time alone.
bool TTempsConfig::Lee(const char* texto, TTemps& t) {
    if (!texto || *texto == '@') return false;
    const std::string s(texto);
    if (s.size() < 2) return false;
    t.dia = Entero(s.substr(0, 2));
    // The month needs its three letters, so at least six characters in all. A name not in kMeses
    // leaves t.mes as it came in.
    if (s.size() >= kPosMes + 3) {
        const std::string mes = s.substr(kPosMes, 3);
        for (int i = 0; i < 12; ++i)
            if (MesIgual(mes, kMeses[i])) t.mes = i + 1;
    }
    if (s.size() > kPosAnyo) {
        // Five characters are taken for the year. With "2000 10:00" that is "2000 ", and the
        // number ends at the blank.
        int anyo = Entero(s.substr(kPosAnyo, kDigitosAnyo));
        const bool fecha_valida = t.dia >= 1 && t.dia <= 31 && t.mes >= 1 && t.mes <= 12;
        // So 24 becomes 2024, 50 becomes 2050 and 51 becomes 1951. Without a valid day and month
        // the year is taken literally: "00-JAN-05" gives year 5.
        if (anyo >= 0 && anyo < 100 && fecha_valida) anyo += anyo < 51 ? 2000 : 1900;
        t.anyo = anyo;
    }
    const size_t blanco = s.find(' ');
    if (blanco != std::string::npos) {
        // Hours, minutes and seconds (with a fraction) after the blank, each after a ":".
        const char* p = s.c_str() + blanco + 1;
        // strtol leaves fin at p when it finds no number. Reading stops there, and that part and
        // those after it keep their values: "10:30" sets hour and minute only.
        char* fin = nullptr;
        const long h = std::strtol(p, &fin, 10);
        if (fin != p) {
            t.hora = static_cast<int>(h);
            if (*fin == ':') {
                p = fin + 1;
                const long m = std::strtol(p, &fin, 10);
                if (fin != p) {
                    t.minuto = static_cast<int>(m);
                    if (*fin == ':') {
                        p = fin + 1;
                        const double seg = std::strtod(p, &fin);
                        // The limit also turns away infinity and NaN, which strtod accepts as
                        // text.
                        if (fin != p && std::fabs(seg) < 1e6) t.segundos = static_cast<float>(seg);
                    }
                }
            }
        }
    }
    return true;
}

TTemps TTempsConfig::As_TTemps() {
    // The file is read before the value's lock is taken. LeeDelFichero takes the owner's lock and
    // then, through SetValorStr, the value's; the opposite order here could deadlock two threads.
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return temps_;
}

TTempsConfig& TTempsConfig::operator=(const TTemps& t) {
    ReadVal();
    // The owner's lock comes first and is held until the text is written, so two assignments at
    // once can't leave one's date-time beside the other's text. It is recursive, so the base's
    // SetValorStr can take it again.
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
        temps_.dia = t.dia;
        temps_.mes = t.mes;
        temps_.anyo = t.anyo;
        temps_.hora = t.hora;
        temps_.minuto = t.minuto;
        temps_.segundos = t.segundos;
    }
    // The base's version is named on purpose: the override would parse the text back into temps_
    // and lose the fraction of the seconds, 12.7 becoming 12.
    TstringConfig::SetValorStr(Texto(t).c_str(), true);
    return *this;
}

void TTempsConfig::SetValorStr(const char* texto, bool escribe) {
    TstringConfig::SetValorStr(texto, escribe);
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    // Parsing works on a copy that starts from the current date-time, so parts absent from the
    // text keep their values. With "@" the text is stored but temps_ stays.
    TTemps t = temps_;
    if (Lee(texto, t)) temps_ = t;
}

// ---- TDifTempsConfig ----------------------------------------------------------------------------

TDifTempsConfig::TDifTempsConfig(bool vincula, const char* seccion, const char* clave, TConfiguracion* propietario,
                                 const TDifTemps& defecto)
    : TstringConfig(vincula, seccion, clave, propietario, kSinValor, false), dif_(defecto) {
    // The current text starts as the default span's, such as "01:30:00", and not as "@". The
    // default given to the base is still "@", which is what a reset writes.
    valor_ = Texto(defecto);
    defecto_actual_ = nullptr;
}

TDifTempsConfig::TDifTempsConfig(const TDifTemps& valor) : TstringConfig(kSinValor), dif_(valor) {}

DString TDifTempsConfig::Texto(const TDifTemps& d) {
    const double s = d.Segundos();
    double a = std::fabs(s);
    // The negated test also catches NaN, which compares false with everything.
    if (!(a < 1e15)) a = 0; // no span of a program runs that long; a damaged value starts again
    // Rounding is done on the whole span before it is split, so 59.6 seconds gives 00:01:00 and
    // never a field of 60.
    const long long total = std::llround(a);
    char texto[64];
    // The sign goes in only when something is left after rounding: -0.3 gives "00:00:00", -5400
    // gives "-01:30:00".
    std::snprintf(texto, sizeof texto, "%s%02lld:%02lld:%02lld", s < 0 && total > 0 ? "-" : "", total / 3600,
                  (total / 60) % 60, total % 60);
    return DString(texto);
}

TDifTempsConfig::operator TDifTemps() {
    ReadVal();
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    return dif_;
}

TDifTempsConfig& TDifTempsConfig::operator=(const TDifTemps& d) {
    ReadVal();
    std::unique_lock<std::recursive_mutex> gf;
    if (propietario_) gf = std::unique_lock<std::recursive_mutex>(propietario_->Cerrojo());
    {
        std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
        // Memory keeps the span with its fraction; only the text is rounded to whole seconds.
        dif_ = d;
    }
    TstringConfig::SetValorStr(Texto(d).c_str(), true);
    return *this;
}

void TDifTempsConfig::SetValorStr(const char* texto, bool escribe) {
    TstringConfig::SetValorStr(texto, escribe);
    if (!texto || !std::strchr(texto, ':')) return;
    // Hours, minutes and optional seconds; read as doubles so that no text can overflow them.
    const bool negativo = *texto == '-';
    const char* p = negativo ? texto + 1 : texto;
    const char* c1 = std::strchr(p, ':');
    // c1 can't be null, as a ":" was found above and a leading "-" is not one. c2 is null for a
    // text of hours and minutes only.
    const char* c2 = std::strchr(c1 + 1, ':');
    double segs = std::strtod(p, nullptr) * 3600 + std::strtod(c1 + 1, nullptr) * 60;
    if (c2) segs += std::strtod(c2 + 1, nullptr);
    // Texts such as "inf" or "nan" are numbers to strtod; they leave the span as it was.
    if (!std::isfinite(segs)) return;
    std::lock_guard<std::recursive_mutex> g(cerrojo_valor_);
    dif_ = TDifTemps(negativo ? -segs : segs);
}
