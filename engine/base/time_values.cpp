// Date-time values, durations, the reference time and the stopwatch (see time_values.h).
//
// Seconds since 1970 go through the system's file time (100 ns since 1601): file time = (s + 11644473600) x 1e7
// as a 64-bit integer, which keeps the millisecond for every date the file times cover. The float seconds
// field holds the fraction to about 4 us for the whole minute.
#include "base/time_values.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "base/string_format.h"
#include "base/vectors.h"
#include "platform/system_clock.h"
#include "platform/thread_platform.h"

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr double kSegs1601a1970 = 11644473600.0;
constexpr double kUnidadesPorSegundo = 10000000.0; // file time units per second
// A stored reference that the clock of the reference predicts off by more than this is replaced.
constexpr double kToleranciaReferencia = 20.0;
// Below this a time difference is taken as none.
constexpr double kDifNula = 0.00001;
constexpr int kMaxCifrasSegundos = 15; // characters of the seconds that Lee_Hora reads
// Durations are written and carried up to this many seconds (about 31 million years); beyond, and for NaN,
// the value is clamped so that corrupt input cannot overflow an integer conversion.
constexpr double kMaxSegsTexto = 1.0e15;

// Null means that the platform's own tick count is used. The function is called on whichever
// thread asks for the tick, so it must be callable from any of them.
std::atomic<uint32_t (*)()> g_tickSource{nullptr};
// Seconds to add to a UTC time to get the local one, so it is positive where local clocks run
// ahead of UTC.
std::atomic<double> g_diferencia{0.0};

// A known time together with the tick count read when it was stored; the current time is worked
// out from the two. The mutex covers both, since a time paired with the tick of another one would
// give a wrong result.
struct Referencia {
    std::mutex mutex;
    TTemps tiempo;
    uint32_t tick = 0;
};

Referencia& Ref() {
    // Built on the first call, so it also works for a caller that runs during the initialisation
    // of other globals.
    static Referencia r;
    return r;
}

// Widens a two-digit year: 50 becomes 2050 and 51 becomes 1951. Negative years and years from 100
// on come back unchanged.
int Dos_Cifras_Anyo(int y) {
    if (y >= 0 && y < 51) return 2000 + y;
    if (y >= 51 && y < 100) return 1900 + y;
    return y;
}

// A calendar date: a month 1-12 and a day within that month's length.
bool Fecha_Valida(int anyo, int mes, int dia) {
    // The month is tested first; Dias_Mes would answer -1 for a month outside 1-12. 29 February
    // passes for 2024 and fails for 2023.
    return mes >= 1 && mes <= 12 && dia >= 1 && dia <= TTemps::Dias_Mes(mes, anyo);
}

// A time of day: hours 0-23, minutes 0-59, seconds 0-59 or a leap second 60.
bool Hora_Valida(int hora, int minuto, double segundos) {
    return hora >= 0 && hora <= 23 && minuto >= 0 && minuto <= 59 && segundos >= 0 && segundos < 61;
}

// The whole seconds and the thousandths of a seconds field, rounded to the millisecond.
void Partes_Segundos(double s, int& whole, int& ms) {
    // Written as a negated test so that NaN, which fails every comparison, also ends as 0.
    if (!(s >= 0)) s = 0;
    // Keeps the conversion to int below within its range.
    if (s > 1.0e9) s = 1.0e9;
    whole = static_cast<int>(s);
    // Rounded, not cut, because a float seldom holds a decimal fraction exactly: 0.29 is stored as
    // about 0.28999999 and would be cut to 289.
    ms = static_cast<int>(std::lround((s - whole) * 1000.0));
    // A fraction such as 12.9996 rounds to 1000. It is held at 999 instead of carried, since a
    // carry could reach the minutes and hours, which the callers write on their own.
    if (ms > 999) ms = 999;
}

void Fields_From_System(TTemps& t, const orvan_platform::SystemTime& st) {
    t.anyo = st.year;
    t.mes = st.month;
    t.dia = st.day;
    t.hora = st.hour;
    t.minuto = st.minute;
    // The thousandths go into the fraction of the seconds: 7 s and 250 ms become 7.25.
    t.segundos = static_cast<float>(st.second + st.milliseconds * 0.001);
}

// Reads up to n characters of text as an integer (stops at the first non-digit after an optional sign).
int Entero_N(const char* text, int n) {
    // Starts as all zeros and takes at most 15 characters, so the text is always terminated for
    // atoi. An empty text or one without leading digits gives 0.
    char buf[16] = {};
    int i = 0;
    for (; i < n && i < 15 && text[i]; ++i)
        buf[i] = text[i];
    return std::atoi(buf);
}

// Splits text into at most max parts at any of the separators; the number of parts.
int Partes(const char* text, const char* separators, int max, VectorS<DString>& parts) {
    DString s(text);
    s.Separa_En_Palabras(separators, parts, max, false);
    return parts.Count();
}

const char* Mes_Abrev(int m) {
    // Month 0 and any number outside the table give "NUL", so a damaged month never indexes past
    // the ends of kMeses.
    return m >= 0 && m <= 13 ? TTemps::kMeses[m] : TTemps::kMeses[0];
}

// The format must take exactly one int. The result is cut at 23 characters, more than a plain int
// needs.
void Append(DString& out, const char* fmt, int v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, fmt, v);
    out << buf;
}

// The time of day after the date already in out, with the separator between.
void AnyadeHora(const TTemps& t, DString& out, const char* separator, bool seconds, bool ms) {
    // A_str_Hora empties the string it writes to, so the time is made in a string of its own to
    // keep the date already in out.
    DString hora;
    t.A_str_Hora(hora, true, true, seconds, ms);
    out << separator << hora;
}

} // namespace

// ---- Tick ------------------------------------------------------------------------------------------------------

uint32_t GetTickCountAdv() {
    // Read once into a local: with a second read, another thread could set the source to null
    // between the test and the call.
    uint32_t (*src)() = g_tickSource.load(std::memory_order_acquire);
    return src ? src() : orvan_platform::TickCount();
}

uint32_t GetTickCountAdvD() {
    return GetTickCountAdv();
}

// Null goes back to the platform's tick count. Stopwatches and the stored reference subtract
// earlier ticks from new ones, so a change of source while they are in use mixes two clocks.
void GetTickCountAdv_SetSource(uint32_t (*source)()) {
    g_tickSource.store(source, std::memory_order_release);
}

// ---- TDifTemps -------------------------------------------------------------------------------------------------

int TDifTemps::A_Horas() const {
    // Half a second is added away from zero before the cut to whole hours, so a duration just
    // short of the hour counts in full: 3599.6 s gives 3600.1 / 3600 and thus 1, while 3599.4 s
    // gives 0.
    const double h = (segs < 0 ? segs - 0.5 : segs + 0.5) / 3600.0;
    // Out-of-range values stop at two thousand million either way. NaN fails both range tests and
    // both sign tests, and gives 0.
    if (!(h > -2.0e9 && h < 2.0e9)) return h < 0 ? -2000000000 : (h > 0 ? 2000000000 : 0);
    return static_cast<int>(h);
}

// Writes the sign first and then works on the magnitude. Hours are not wrapped into days: 90000 s
// is "25:00:00". A separator is written only when a later part follows it.
void TDifTemps::A_str_Hora(DString& out, bool h, bool m, bool s, bool ms) const {
    out.Vacia();
    double a = segs;
    if (a < 0) {
        out << "-";
        a = -a;
    }
    // NaN fails the comparison too, so it enters here and becomes 0, while infinity becomes the
    // upper limit.
    if (!(a < kMaxSegsTexto)) a = std::isnan(a) ? 0.0 : kMaxSegsTexto;
    int whole = 0, mil = 0;
    // Only the thousandths are used from this call; the seconds written below come from total. For
    // 3725.25 s the rest after 62 whole minutes is 5.25, giving 250 thousandths, and the full text
    // is "01:02:05.250".
    Partes_Segundos(a - std::floor(a / 60.0) * 60.0, whole, mil);
    const long long total = static_cast<long long>(a);
    const long long horas = total / 3600;
    const int minutos = static_cast<int>(total % 3600 / 60);
    if (h) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02lld", horas);
        out << buf;
        if (m || s) out << ":";
    }
    if (m) {
        Append(out, "%02d", minutos);
        if (s) out << ":";
    }
    if (s) {
        Append(out, "%02d", static_cast<int>(total % 60));
        if (ms) {
            out << ".";
            Append(out, "%03d", mil);
        }
    }
}

// Picks the largest fitting unit and cuts, without rounding: 119 s is "1min". With detail of 2 or
// more a second unit may follow.
void TDifTemps::A_str_Corto(DString& out, int detail) const {
    out.Vacia();
    double a = segs;
    if (a < 0) {
        out << "-";
        a = -a;
    }
    if (!(a < kMaxSegsTexto)) a = std::isnan(a) ? 0.0 : kMaxSegsTexto;
    const long long S = static_cast<long long>(a);
    char buf[64];
    // The limits include their upper value, so 60 s stays "60s" and 3659 s is still "60min". From
    // 3660 s on hours are used, up to 89999 s as "24h", and from 90000 s days.
    if (S <= 60) {
        std::snprintf(buf, sizeof buf, "%llds", S);
    } else if (S / 60 <= 60) {
        std::snprintf(buf, sizeof buf, "%lldmin", S / 60);
    } else if (S / 3600 <= 24) {
        const long long H = S / 3600, M = S / 60 - 60 * H;
        // Fewer than 4 minutes over the hour are left out: 7380 s is "2h", 7440 s is "2h 4min".
        if (detail >= 2 && M >= 4)
            std::snprintf(buf, sizeof buf, "%lldh %lldmin", H, M);
        else
            std::snprintf(buf, sizeof buf, "%lldh", H);
    } else {
        const long long D = S / 86400, H = S / 3600 - 24 * D;
        if (detail >= 2 && H > 0)
            std::snprintf(buf, sizeof buf, "%lldd %lldhor", D, H);
        else
            std::snprintf(buf, sizeof buf, "%lldd", D);
    }
    out << buf;
}

// Reads "h:m" or "h:m:s" and leaves segs untouched when it returns false. The parts are not
// limited to a clock's range: "0:90" is 5400 s.
bool TDifTemps::Lee_Hora(const char* text) {
    if (!text) return false;
    const char* p = text;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    const char* c1 = std::strchr(p, ':');
    if (!c1) return false;
    // Summed as doubles: hours of any length give a large duration, not an overflow.
    const double h = static_cast<double>(std::strtoll(p, nullptr, 10));
    const double m = static_cast<double>(std::strtoll(c1 + 1, nullptr, 10));
    const char* c2 = std::strchr(c1 + 1, ':');
    const double s = c2 ? static_cast<double>(std::strtoll(c2 + 1, nullptr, 10)) : 0.0;
    const double v = h * 3600 + m * 60 + s;
    // The sign was taken off before the parts were read, so it covers the whole sum: "-1:30:15" is
    // -5415 s, not -3600 + 1815.
    segs = neg ? -v : v;
    return true;
}

// ---- TTemps64_UTC ----------------------------------------------------------------------------------------------

void TTemps64_UTC::Set_Ahora() {
    TTempsUTC t;
    t.Set_Ahora();
    segs = t.Segs1970();
}

// ---- TTemps ----------------------------------------------------------------------------------------------------

const char* const TTemps::kMeses[14] = {"NUL", "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "XX1"};

// Years 0-49 become 2000-2049 and 50-99 become 1950-1999. The other fields are stored as given,
// without a check or a carry.
TTemps::TTemps(int year, int month, int day, int hour, int minute, int second)
    : dia(day), mes(month),
      anyo(year >= 0 && year <= 49 ? 2000 + year : (year >= 50 && year <= 99 ? 1900 + year : year)), hora(hour),
      minuto(minute), segundos(static_cast<float>(second)) {}

void TTemps::Set_Ahora() {
    orvan_platform::SystemTime st;
    orvan_platform::GetSystemTimeLocal(st);
    Fields_From_System(*this, st);
}

void TTemps::Set_Ahora_Referencia() {
    Referencia& r = Ref();
    TTemps ref;
    uint32_t tick = 0;
    {
        // The pair is copied under the lock and the rest works on the copies, so the lock is not
        // held during the date arithmetic.
        std::lock_guard<std::mutex> guard(r.mutex);
        ref = r.tiempo;
        tick = r.tick;
    }
    // Without a usable reference the result is simply that of Set_Ahora.
    if (!ref.Es_Valido()) {
        Set_Ahora();
        return;
    }
    // The unsigned subtraction stays right when the tick count wraps past 2^32: from 4294967000 to
    // 704 is 1000 ms, so 1 s. This holds for up to about 49.7 days after the reference was stored.
    // Parts of a second are dropped.
    const uint32_t elapsed = (GetTickCountAdv() - tick) / 1000;
    *this = ref;
    *this += TDifTemps(static_cast<double>(elapsed));
}

// Returns 0 for an empty value and for fields that cannot be converted, so a caller cannot tell
// these from the first instant of 1970.
double TTemps::Segs1970() const {
    if (Es_Vacio()) return 0.0;
    // The fields are narrowed to 16 bits below, where a year of 67536 would silently turn into
    // 2000. The negated test on the seconds also catches NaN.
    if (anyo < 0 || anyo > 0xFFFF || mes < 0 || mes > 0xFFFF || dia < 0 || dia > 0xFFFF || hora < 0 || hora > 0xFFFF ||
        minuto < 0 || minuto > 0xFFFF || !(segundos >= 0.0f) || segundos >= 65535.0f)
        return 0.0;
    orvan_platform::SystemTime st;
    st.year = static_cast<uint16_t>(anyo);
    st.month = static_cast<uint16_t>(mes);
    st.day = static_cast<uint16_t>(dia);
    st.hour = static_cast<uint16_t>(hora);
    st.minute = static_cast<uint16_t>(minuto);
    // The system call gets whole seconds; the fraction is set aside here and added to the result,
    // so 1.5 s after the start of 1970 gives 1.5.
    const double whole = std::floor(static_cast<double>(segundos));
    st.second = static_cast<uint16_t>(whole);
    int64_t ft = 0;
    if (!orvan_platform::SystemTimeToFileTime(st, ft)) return 0.0;
    return static_cast<double>(ft) * 0.0000001 - kSegs1601a1970 + (static_cast<double>(segundos) - whole);
}

void TTemps::SetSegs1970(double s) {
    const double ft = (s + kSegs1601a1970) * kUnidadesPorSegundo;
    orvan_platform::SystemTime st;
    // The range is tested before the cast, because converting a double that does not fit in 64
    // bits, or NaN, is undefined. A time that cannot be expressed leaves the value empty.
    if (!(ft >= 0.0 && ft < 9.2e18) || !orvan_platform::FileTimeToSystemTime(static_cast<int64_t>(ft), st)) {
        Vacia();
        return;
    }
    Fields_From_System(*this, st);
}

bool TTemps::Es_Vacio() const {
    return dia == 0 && mes == 0 && anyo == 0 && hora == 0 && minuto == 0 && std::fabs(segundos) < 0.001f;
}

// Stricter than the readers on the seconds, where a leap second of 60 fails, but the day is only
// compared with 31, not with the length of its month.
bool TTemps::Es_Valido() const {
    return hora >= 0 && hora <= 23 && minuto >= 0 && minuto <= 59 && segundos >= 0.0f && segundos < 60.0f && dia >= 1 &&
           dia <= 31 && mes >= 1 && mes <= 12 && anyo >= 1971 && anyo <= 9998;
}

int TTemps::Dias_Mes(int month, int year) {
    static const int kDias[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Callers rely on the -1: Normaliza leaves the days alone when there is no month length.
    if (month < 1 || month > 12) return -1;
    // By the Gregorian rule 2024 and 2000 have 29 days in February, and 1900 has 28.
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDias[month - 1];
}

void TTemps::Copia_Fecha(const TTemps& t) {
    dia = t.dia;
    mes = t.mes;
    anyo = t.anyo;
}

void TTemps::Copia_Hora(const TTemps& t) {
    hora = t.hora;
    minuto = t.minuto;
    segundos = t.segundos;
}

// Compares the stored fields from the year down, without converting them, so both sides should be
// normalised: hour 25 of one day sorts before hour 0 of the next.
bool TTemps::operator<(const TTemps& t) const {
    if (anyo != t.anyo) return anyo < t.anyo;
    if (mes != t.mes) return mes < t.mes;
    if (dia != t.dia) return dia < t.dia;
    if (hora != t.hora) return hora < t.hora;
    if (minuto != t.minuto) return minuto < t.minuto;
    return segundos < t.segundos;
}

// The seconds must match exactly; two times that differ by a rounding in the fraction are not
// equal.
bool TTemps::operator==(const TTemps& t) const {
    return anyo == t.anyo && mes == t.mes && dia == t.dia && hora == t.hora && minuto == t.minuto &&
           segundos == t.segundos;
}

void TTemps::Suma(double d) {
    // An empty value counts as 0 seconds here, so adding 3600 to it gives 01:00:00 on 1 January
    // 1970. Callers that want empty to stay empty test for it first.
    SetSegs1970(Segs1970() + d);
    Normaliza();
}

TTemps& TTemps::operator+=(const TDifTemps& d) {
    Suma(d.segs);
    return *this;
}

TTemps& TTemps::operator-=(const TDifTemps& d) {
    Suma(-d.segs);
    return *this;
}

// An empty side has no place on the time line, so the result is then kDifVacio, negated when this
// value is the empty one. Two empty values do not differ.
TDifTemps TTemps::operator-(const TTemps& t) const {
    const bool a = Es_Vacio(), b = t.Es_Vacio();
    if (a && b) return TDifTemps(0.0);
    if (a) return TDifTemps(-kDifVacio);
    if (b) return TDifTemps(kDifVacio);
    return TDifTemps(Segs1970() - t.Segs1970());
}

// Works from the seconds up to the year, because each step may push the next field out of its
// range.
void TTemps::Normaliza() {
    // The upper bound keeps the conversion to int valid; NaN fails the test and is left as it is.
    if (segundos >= 60.0f && segundos < 1.0e9f) {
        const int carry = static_cast<int>(segundos / 60.0f);
        segundos -= 60.0f * static_cast<float>(carry);
        minuto += carry;
    }
    if (minuto > 59) {
        hora += minuto / 60;
        minuto %= 60;
    }
    if (hora > 23) {
        dia += hora / 24;
        hora %= 24;
    } else if (hora < 0) {
        // Floor division, so that -24 h is exactly one day back at hour 0.
        const int dias = (hora - 23) / 24;
        // An hour of -1 gives dias = -24 / 24 = -1 and so 23 h of the day before; -25 gives -2 and
        // 23 h two days before.
        hora -= dias * 24;
        dia += dias;
    }
    const int len = Dias_Mes(mes, anyo);
    if (len > 0 && dia > len) {
        // For 32 January, 31 / 31 moves one month on and 31 % 31 + 1 gives day 1, so 1 February.
        mes += (dia - 1) / len;
        dia = (dia - 1) % len + 1;
    }
    // Borrows whole months until the day is positive. Day 0 of March 2024 becomes 0 + 29, so 29
    // February; from January the loan comes from December of the previous year.
    while (dia < 1 && mes >= 1 && mes <= 12) {
        if (--mes < 1) {
            mes = 12;
            --anyo;
        }
        dia += Dias_Mes(mes, anyo);
    }
    // Comes last, since the day carry above may have moved the month past December. Taking 1 off
    // first keeps December in its year: month 24 is month 12 one year on, month 13 is January.
    if (mes > 12) {
        anyo += (mes - 1) / 12;
        mes = (mes - 1) % 12 + 1;
    }
}

// ---- Text output -----------------------------------------------------------------------------------------------

void TTemps::A_str_dd_mm_aa(DString& out, char sep) const {
    out.Vacia();
    Append(out, "%02d", dia);
    // A separator of 0 writes the digits with nothing between them.
    if (sep) out << sep;
    Append(out, "%02d", mes);
    if (sep) out << sep;
    Append(out, "%02d", anyo % 100);
}

void TTemps::A_str_dd_mm_aaaa(DString& out) const {
    out.Vacia();
    Append(out, "%02d", dia);
    out << "-";
    Append(out, "%02d", mes);
    out << "-";
    Append(out, "%d", anyo);
}

void TTemps::A_str_dd_mmm_aa(DString& out) const {
    out.Vacia();
    Append(out, "%02d", dia);
    out << "-" << Mes_Abrev(mes) << "-";
    Append(out, "%02d", anyo % 100);
}

void TTemps::A_str_dd_mmm_aaaa(DString& out) const {
    out.Vacia();
    Append(out, "%02d", dia);
    out << "-" << Mes_Abrev(mes) << "-";
    Append(out, "%d", anyo);
}

void TTemps::A_str_Hora(DString& out, bool h, bool m, bool s, bool ms) const {
    out.Vacia();
    if (h) {
        Append(out, "%02d", hora);
        if (s || m) out << ":";
    }
    if (m) {
        Append(out, "%02d", minuto);
        if (s) out << ":";
    }
    if (s) {
        int whole = 0, mil = 0;
        // The whole seconds are cut, never rounded up, so the text cannot show 60 for a value
        // below 60: 59.9996 is written as "59.999".
        Partes_Segundos(segundos, whole, mil);
        Append(out, "%02d", whole);
        if (ms) {
            out << ".";
            Append(out, "%03d", mil);
        }
    }
}

void TTemps::A_str_dd_mmm_aa_Hora(DString& out) const {
    // The date has to come first: it empties out, while AnyadeHora only appends.
    A_str_dd_mmm_aa(out);
    AnyadeHora(*this, out, " ", true, false);
}

void TTemps::A_str_dd_mmm_aa__hora_mseg(DString& out) const {
    A_str_dd_mmm_aa(out);
    AnyadeHora(*this, out, " ", true, true);
}

void TTemps::A_str_dd_mmm_aaaa_Hora(DString& out) const {
    A_str_dd_mmm_aaaa(out);
    AnyadeHora(*this, out, " ", true, false);
}

void TTemps::A_str_dd_mm_aaaa_Hora(DString& out) const {
    A_str_dd_mm_aaaa(out);
    AnyadeHora(*this, out, "   ", true, false);
}

void TTemps::A_str_aaaa_mm_dd(DString& out) const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d", anyo, mes, dia);
    out.Vacia();
    out << buf;
}

void TTemps::A_str_aaaa_mm_dd_Hora(DString& out, bool seconds) const {
    A_str_aaaa_mm_dd(out);
    AnyadeHora(*this, out, " ", seconds, false);
}

// ---- Text input ------------------------------------------------------------------------------------------------

bool TTemps::Lee_Hora(const char* text) {
    if (!text) return false;
    const char* p = text;
    bool neg = false;
    if (*p == '-') {
        neg = true;
        ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* c1 = std::strchr(p, ':');
    if (!c1) return false;
    const char* c2 = std::strchr(c1 + 1, ':');
    if (!c2) return false;
    hora = Entero_N(p, 2);
    // The minus applies to the hours alone. A negative hour passes the final test and is left for
    // Normaliza to turn into an earlier day.
    if (neg) hora = -hora;
    minuto = Entero_N(c1 + 1, 2);
    char buf[kMaxCifrasSegundos + 1] = {};
    // strncpy adds no terminator when the source fills the count; the extra zeroed byte of buf
    // provides it.
    std::strncpy(buf, c2 + 1, kMaxCifrasSegundos);
    segundos = static_cast<float>(Datof(buf));
    return hora < 24 && minuto < 60 && segundos < 60.0f;
}

bool TTemps::Lee_Fecha_dd_mmm_aaaa(const char* text) {
    // The parts are read at fixed positions: day at 0, month name at 3, year at 7. Eight
    // characters are the least that reach the year, as in "00-NUL-0".
    if (!text || std::strlen(text) < 8) return false;
    dia = Entero_N(text, 2);
    int m = -1;
    for (int i = 0; i <= 12; ++i)
        if (Dstrncmpi(text + 3, kMeses[i], 3) == 0) {
            m = i;
            break;
        }
    if (m < 0) return false;
    mes = m;
    anyo = Entero_N(text + 7, 5);
    // A date with day or month 0 keeps its year, so the text of an empty date reads back with year
    // 0 and not 2000.
    if (anyo < 100 && dia > 0 && mes > 0) anyo = Dos_Cifras_Anyo(anyo);
    return true;
}

bool TTemps::Lee_Fecha_dd_mmm_aaaa_Hora(const char* text) {
    if (!Lee_Fecha_dd_mmm_aaaa(text)) return false;
    // The time starts after the first blank, so the date part itself must not contain one. When
    // the time fails, the date fields have already been changed.
    const char* blank = std::strchr(text, ' ');
    if (!blank) return false;
    return Lee_Hora(blank + 1);
}

bool TTemps::Lee_Fecha_aaaa_mm_dd(const char* text) {
    VectorS<DString> p;
    if (!text || Partes(text, "-/.:", 3, p) < 3) return false;
    // The fields are written before they are checked, so after a false result they may hold an
    // impossible date. The time of day is not touched.
    anyo = Dos_Cifras_Anyo(p[0]->atoi());
    mes = p[1]->atoi();
    dia = p[2]->atoi();
    return Fecha_Valida(anyo, mes, dia);
}

bool TTemps::Lee_Fecha_dd_mm_aaaa(const char* text) {
    VectorS<DString> p;
    if (!text || Partes(text, "-/.:", 3, p) < 3) return false;
    dia = p[0]->atoi();
    mes = p[1]->atoi();
    anyo = Dos_Cifras_Anyo(p[2]->atoi());
    return Fecha_Valida(anyo, mes, dia);
}

// Reads the day first whenever that is possible, so 03/04/2010 is 3 April.
bool TTemps::Lee_Fecha_Libre(const char* text) {
    VectorS<DString> p;
    if (!text || Partes(text, "-/.", 3, p) < 3) return false;
    dia = p[0]->atoi();
    mes = p[1]->atoi();
    anyo = Dos_Cifras_Anyo(p[2]->atoi());
    // Zero or negative parts are refused before the swap below; no exchange could make them a
    // date.
    if (dia < 1 || mes < 1) return false;
    // Month first (11/25/2010): a month part above 12 with a day part that can be a month.
    if (mes > 12 && dia <= 12) std::swap(dia, mes);
    return Fecha_Valida(anyo, mes, dia);
}

bool TTemps::Lee_Fecha_Hora(const char* text, const char* separators) {
    VectorS<DString> p;
    // All six parts are required, so a date without a time is refused here before any field
    // changes.
    if (!text || Partes(text, separators ? separators : "-/.: ", 6, p) < 6) return false;
    anyo = Dos_Cifras_Anyo(p[0]->atoi());
    mes = p[1]->atoi();
    dia = p[2]->atoi();
    hora = p[3]->atoi();
    minuto = p[4]->atoi();
    segundos = static_cast<float>(p[5]->atoi());
    return Fecha_Valida(anyo, mes, dia) && Hora_Valida(hora, minuto, segundos);
}

bool TTemps::Lee_ISO8601(const char* text) {
    // For "2024-03-05T10:20:30Z" the separators leave the six numbers in the order Lee_Fecha_Hora
    // expects.
    return Lee_Fecha_Hora(text, "TZ:-");
}

bool TTemps::Lee_Fecha_Cualquiera(const char* text) {
    // The order decides ambiguous texts: year first wins, so "05-06-07" is 7 June 2005.
    // "25/11/2010" fails as year first, because 2010 is no day, and is then read as 25 November
    // 2010.
    return Lee_Fecha_Hora(text) || Lee_Fecha_aaaa_mm_dd(text) || Lee_Fecha_Libre(text);
}

// ---- TTempsUTC -------------------------------------------------------------------------------------------------

TTempsUTC::TTempsUTC(const TTemps64_UTC& t) {
    // A count of about 0 stands for no time, so the fields keep their defaults instead of becoming
    // 1 January 1970.
    if (t.segs > 0.01) SetSegs1970(t.segs);
}

TTempsUTC& TTempsUTC::operator=(const TTemps64_UTC& t) {
    SetSegs1970(t.segs);
    return *this;
}

void TTempsUTC::Set_Ahora() {
    orvan_platform::SystemTime st;
    orvan_platform::GetSystemTimeUtc(st);
    Fields_From_System(*this, st);
}

TTempsUTC TTempsUTC::operator+(const TDifTemps& d) const {
    TTempsUTC r(*this);
    r.Suma(d.segs);
    return r;
}

void TTempsUTC::A_str_ISO8601(DString& out) const {
    char buf[64];
    int whole = 0, ms = 0;
    Partes_Segundos(segundos, whole, ms);
    // The fraction is dropped, not rounded: 30.75 s is written as 30.
    std::snprintf(buf, sizeof buf, "%d-%02d-%02dT%02d:%02d:%02dZ", anyo, mes, dia, hora, minuto, whole);
    out.Vacia();
    out << buf;
}

// ---- TTempsLocal -----------------------------------------------------------------------------------------------

TTempsLocal::TTempsLocal(const TTemps64_Local& t) {
    SetSegs1970(t.segs);
}

TTempsLocal::TTempsLocal(const TTempsUTC& utc) : TTempsLocal(utc, Get_Diferencia_Horaria()) {}

TTempsLocal::TTempsLocal(const TTempsUTC& utc, const TDifTemps& dif) {
    // Adding the offset to an empty value would turn it into a date in 1970, so empty stays empty.
    if (utc.Es_Vacio()) return;
    TTemps::operator=(utc);
    // Without an offset the copied fields are kept as they are, sparing them the trip through
    // seconds and back.
    if (std::fabs(dif.segs) < kDifNula) return;
    Suma(dif.segs);
}

void TTempsLocal::Set_Ahora() {
    TTemps::Set_Ahora();
}

bool TTempsLocal::Es_Hoy() const {
    TTempsLocal hoy;
    hoy.Set_Ahora();
    return dia == hoy.dia && mes == hoy.mes && anyo == hoy.anyo;
}

TTempsLocal TTempsLocal::operator+(const TDifTemps& d) const {
    TTempsLocal r(*this);
    r.Suma(d.segs);
    return r;
}

void TTempsLocal::Suma_A(const TDifTemps& d, TTemps& out) const {
    TTempsLocal r = *this + d;
    // The result is complete in r before out is written, so out may be this same object. Only the
    // TTemps part is assigned.
    out.TTemps::operator=(r);
}

// ---- Process-wide values ---------------------------------------------------------------------------------------

TDifTemps Get_Diferencia_Horaria() {
    return TDifTemps(g_diferencia.load(std::memory_order_acquire));
}

void Set_Diferencia_Horaria(const TDifTemps& d) {
    g_diferencia.store(d.segs, std::memory_order_release);
}

void Fija_Referencia(const TTemps& t) {
    TTempsUTC prevista;
    // Takes the reference's mutex itself, so it must run before the guard below; std::mutex cannot
    // be locked twice by one thread.
    prevista.Set_Ahora_Referencia();
    // Small deviations keep the old reference, so the derived time does not jump: with 12:00:00
    // predicted, 12:00:15 is ignored and 12:00:25 is stored.
    if (std::fabs((prevista - t).segs) <= kToleranciaReferencia) return;
    Referencia& r = Ref();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.tiempo = t;
    r.tick = GetTickCountAdv();
}

void Borra_Referencia() {
    Referencia& r = Ref();
    std::lock_guard<std::mutex> guard(r.mutex);
    // Set_Ahora_Referencia checks this time with Es_Valido before using it together with the tick.
    r.tiempo = TTemps();
    r.tick = 0;
}

// ---- TCronometro -----------------------------------------------------------------------------------------------

TCronometro::TCronometro(bool start, bool restartable) : reiniciable(restartable) {
    if (start) Start();
}

// Also stops a running stopwatch, since inicio = 0 means not running; marca = 0 likewise means no
// mark.
void TCronometro::Reset() {
    inicio = 0.0;
    acumulado = 0.0;
    marca = 0.0;
    usado = false;
}

void TCronometro::Start() {
    // On a running stopwatch a further Start is ignored unless it is restartable. If it is, the
    // open interval begins anew and its time so far is not added to acumulado.
    if (inicio != 0.0 && !reiniciable) return;
    inicio = marca != 0.0 ? marca : static_cast<double>(GetTickCountAdv());
    // A tick of exactly 0 would read as "not running".
    if (inicio == 0.0) inicio = 1.0;
    usado = true;
}

void TCronometro::Stop() {
    if (inicio == 0.0) return;
    // With a mark set, the interval ends at the mark and not now: started at 1000, marked at 5000
    // and stopped later, it adds 4000 ms. The mark stays in force until the next Mark or Reset.
    acumulado += (marca != 0.0 ? marca : static_cast<double>(GetTickCountAdv())) - inicio;
    inicio = 0.0;
}

void TCronometro::Mark() {
    marca = static_cast<double>(GetTickCountAdv());
}

double TCronometro::Transcurrido(bool useMark) const {
    double ms = acumulado;
    // The open interval is added to a copy only, so reading does not disturb a running stopwatch:
    // 4000 ms accumulated, started at 9000 and read at 9500 gives 4500.
    if (inicio != 0.0) ms += ((useMark && marca != 0.0) ? marca : static_cast<double>(GetTickCountAdv())) - inicio;
    return ms;
}

TDifTemps TCronometro::TiempoPasado(bool useMark) const {
    return TDifTemps(Transcurrido(useMark) / 1000.0);
}

float TCronometro::TiempoPasadoMs(bool useMark) const {
    // A float holds whole milliseconds exactly up to 16777216, about 4.7 hours; longer times are
    // rounded.
    return static_cast<float>(Transcurrido(useMark));
}
