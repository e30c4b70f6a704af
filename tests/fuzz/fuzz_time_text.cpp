// Feeds the readers of time and number texts: ISO 8601, the free date forms and their combination
// (Lee_Fecha_Cualquiera), the other date and time forms, durations, Datof and the string's integer and
// number readers. Checks that a date read as valid is a real calendar date and time, that an ISO 8601
// time written back reads as the same time, and that Datof agrees with strtod on the numbers of its
// grammar.
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/dstring.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "fuzz_support.h"

namespace {

std::string Fecha(const TTemps& t) {
    return std::to_string(t.anyo) + "-" + std::to_string(t.mes) + "-" + std::to_string(t.dia) + " " +
           std::to_string(t.hora) + ":" + std::to_string(t.minuto) + ":" + std::to_string(t.segundos);
}

// A real date: month 1-12 and a day the month has.
bool FechaReal(const TTemps& t) {
    return t.mes >= 1 && t.mes <= 12 && t.dia >= 1 && t.dia <= TTemps::Dias_Mes(t.mes, t.anyo);
}

// A real time of day; a leap second 60 may pass.
bool HoraReal(const TTemps& t) {
    return t.hora >= 0 && t.hora <= 23 && t.minuto >= 0 && t.minuto <= 59 && t.segundos >= 0.0f && t.segundos < 61.0f;
}

// The leading number as Datof's grammar reads it (blanks, an optional "-", integer digits, a fraction
// after "." or with comma ","), as a text strtod reads; empty when the text starts otherwise.
std::string NumeroInicial(const char* s, bool comma) {
    while (*s == ' ' || *s == '\t')
        ++s;
    std::string n;
    if (*s == '-') n += *s++;
    while (*s >= '0' && *s <= '9')
        n += *s++;
    if (*s == '.' || (comma && *s == ',')) {
        n += '.';
        ++s;
        while (*s >= '0' && *s <= '9')
            n += *s++;
    }
    const bool digitos = n.find_first_of("0123456789") != std::string::npos;
    // A sign or digit right after the number would start another reading of it.
    return digitos && *s != '-' && *s != '+' ? n : std::string();
}

void CompruebaDatof(const std::string& texto, bool comma) {
    const std::string n = NumeroInicial(texto.c_str(), comma);
    if (n.empty()) return;
    const double esperado = std::strtod(n.c_str(), nullptr);
    const double v = Datof(texto.c_str(), comma);
    // Datof keeps the first 30 digits of a fraction: a fraction of many zeros loses below 1e-30.
    FUZZ_CHECK(std::fabs(v - esperado) <= 1e-12 * std::fabs(esperado) + 1e-29,
               texto + " read as " + std::to_string(v) + " for " + n);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const char* s = texto.c_str();

    TTempsUTC iso;
    if (iso.Lee_ISO8601(s)) {
        FUZZ_CHECK(FechaReal(iso) && HoraReal(iso), texto + " read as " + Fecha(iso));
        DString escrito;
        iso.A_str_ISO8601(escrito);
        TTempsUTC otra;
        FUZZ_CHECK(otra.Lee_ISO8601(escrito.c_str()), escrito.c_str());
        FUZZ_CHECK(otra.anyo == iso.anyo && otra.mes == iso.mes && otra.dia == iso.dia && otra.hora == iso.hora &&
                       otra.minuto == iso.minuto && otra.segundos == std::floor(iso.segundos),
                   std::string(escrito.c_str()) + " read back as " + Fecha(otra));
    }
    TTemps cualquiera;
    if (cualquiera.Lee_Fecha_Cualquiera(s)) FUZZ_CHECK(FechaReal(cualquiera), texto + " read as " + Fecha(cualquiera));

    TTemps t;
    t.Lee_Hora(s);
    t.Lee_Fecha_dd_mmm_aaaa(s);
    t.Lee_Fecha_dd_mmm_aaaa_Hora(s);
    t.Lee_Fecha_aaaa_mm_dd(s);
    t.Lee_Fecha_dd_mm_aaaa(s);
    t.Lee_Fecha_Libre(s);
    t.Lee_Fecha_Hora(s);
    TDifTemps d;
    d.Lee_Hora(s);

    CompruebaDatof(texto, false);
    CompruebaDatof(texto, true);
    DString numero(s);
    numero.atoi();
    numero.atoi64();
    numero.atof();
    numero.atof(true);
    numero.atof_formula();
    return 0;
}
