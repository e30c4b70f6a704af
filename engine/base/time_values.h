// Date-time values of the whole engine: TTemps with its UTC and local kinds, durations (TDifTemps), compact
// stored times (TTemps64_UTC, TTemps64_Local), the stopwatch TCronometro and the millisecond tick. Track
// points, waypoints, GPS fixes, files and charts all keep their times in these. The process-wide UTC-to-local
// difference is computed by the time-zone code (time_zones.h).
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TDifTemps;
class TTempsUTC;

// Milliseconds of the system tick (wraps at 2^32). GetTickCountAdvD is the same tick.
uint32_t GetTickCountAdv();
uint32_t GetTickCountAdvD();
// Replaces the tick source (null: the system tick). Lets tests step a stopwatch without sleeping.
void GetTickCountAdv_SetSource(uint32_t (*source)());

// A signed duration in seconds. Plain value; not synchronised.
class TDifTemps {
public:
    TDifTemps() = default;
    TDifTemps(double seconds) : segs(seconds) {}

    double Segundos() const { return segs; }
    operator double() const { return segs; }
    TDifTemps& operator+=(double s) {
        segs += s;
        return *this;
    }
    TDifTemps& operator-=(double s) {
        segs -= s;
        return *this;
    }

    // Whole hours, rounded half away from zero then truncated: (s ± 0.5) / 3600.
    int A_Horas() const;
    // hh:mm:ss.mmm with the chosen parts ("-" first when negative; hours not limited to 24).
    void A_str_Hora(DString& out, bool h = true, bool m = true, bool s = true, bool ms = false) const;
    // Compact form: "59s", "60min", "1h", "2h 30min", "1d", "1d 1hor" (the second unit from detail 2 on).
    void A_str_Corto(DString& out, int detail = 1) const;
    // "[-]h:m[:s]"; false (value unchanged) without ':'.
    bool Lee_Hora(const char* text);

    double segs = 0.0;
};

// Seconds since 1970 of a UTC time, one double; below 1.0 means unset.
class TTemps64_UTC {
public:
    TTemps64_UTC() = default;
    explicit TTemps64_UTC(double seconds) : segs(seconds) {}
    bool Rellenado() const { return segs > 1.0; }
    void Set_Ahora();
    operator double() const { return segs; }
    double segs = 0.0;
};

// Seconds since 1970 counted on the local clock; below 1.0 means unset.
class TTemps64_Local {
public:
    TTemps64_Local() = default;
    explicit TTemps64_Local(double seconds) : segs(seconds) {}
    bool Rellenado() const { return segs > 1.0; }
    operator double() const { return segs; }
    double segs = 0.0;
};

// A date and time in broken-down fields, seconds with their fraction. All-zero fields mean unset. Arithmetic
// goes through seconds since 1970 and the system's file-time conversion (so it is exact for the Gregorian
// calendar from 1601 on). Plain value with virtual Set_Ahora; not synchronised.
class TTemps {
public:
    // Month abbreviations by month number 0-13.
    static const char* const kMeses[14];
    // Difference returned when exactly one side of a subtraction is unset.
    static constexpr double kDifVacio = 268435455.0;

    TTemps() = default;
    // A year of 50-99 becomes 19xx, 0-49 becomes 20xx; larger years are kept.
    TTemps(int year, int month, int day, int hour, int minute, int second);
    TTemps(const TTemps&) = default;
    TTemps& operator=(const TTemps&) = default;
    virtual ~TTemps() = default;

    // The current time: local for TTemps and TTempsLocal, UTC for TTempsUTC.
    virtual void Set_Ahora();
    // The reference time (fed from GPS fixes) plus the whole seconds since it was stored; Set_Ahora without one.
    void Set_Ahora_Referencia();

    double Segs1970() const;
    void SetSegs1970(double s);

    bool Es_Vacio() const;
    bool Es_Valido() const;
    void Vacia() { *this = TTemps(); }
    // Days of the month (Gregorian); -1 for a month outside 1-12.
    static int Dias_Mes(int month, int year);
    void Copia_Fecha(const TTemps& t);
    void Copia_Hora(const TTemps& t);

    bool operator<(const TTemps& t) const;
    bool operator>(const TTemps& t) const { return t < *this; }
    bool operator==(const TTemps& t) const;
    bool operator!=(const TTemps& t) const { return !(*this == t); }
    bool operator>=(const TTemps& t) const { return !(*this < t); }
    bool operator<=(const TTemps& t) const { return !(t < *this); }

    TTemps& operator+=(const TDifTemps& d);
    TTemps& operator-=(const TDifTemps& d);
    // this - t in seconds; both unset 0, only this unset -268435455, only t unset +268435455.
    TDifTemps operator-(const TTemps& t) const;
    // Carries out-of-range fields into the next larger ones.
    void Normaliza();

    // Text output; out is emptied first.
    void A_str_dd_mm_aa(DString& out, char sep = 0) const;
    void A_str_dd_mm_aaaa(DString& out) const;
    void A_str_dd_mmm_aa(DString& out) const;
    void A_str_dd_mmm_aaaa(DString& out) const;
    void A_str_Hora(DString& out, bool h = true, bool m = true, bool s = true, bool ms = false) const;
    void A_str_dd_mmm_aa_Hora(DString& out) const;
    void A_str_dd_mmm_aa__hora_mseg(DString& out) const;
    void A_str_dd_mmm_aaaa_Hora(DString& out) const;
    void A_str_dd_mm_aaaa_Hora(DString& out) const;
    void A_str_aaaa_mm_dd(DString& out) const;
    void A_str_aaaa_mm_dd_Hora(DString& out, bool seconds = true) const;

    // Text input; false on malformed text (fields may then be partly filled). Two-digit years: below 51 are
    // 20xx, 51-99 19xx. The forms that Lee_Fecha_Cualquiera tries (Lee_Fecha_Hora, which Lee_ISO8601 is,
    // Lee_Fecha_aaaa_mm_dd, Lee_Fecha_Libre) accept only a day the month has, hours 0-23, minutes 0-59
    // and seconds 0-60 (a leap second).
    bool Lee_Hora(const char* text);
    bool Lee_Fecha_dd_mmm_aaaa(const char* text);
    bool Lee_Fecha_dd_mmm_aaaa_Hora(const char* text);
    bool Lee_Fecha_aaaa_mm_dd(const char* text);
    bool Lee_Fecha_dd_mm_aaaa(const char* text);
    bool Lee_Fecha_Libre(const char* text);
    bool Lee_Fecha_Hora(const char* text, const char* separators = "-/.: ");
    bool Lee_ISO8601(const char* text);
    bool Lee_Fecha_Cualquiera(const char* text);

    int32_t dia = 0;
    int32_t mes = 0;
    int32_t anyo = 0;
    int32_t hora = 0;
    int32_t minuto = 0;
    float segundos = 0.0f;

protected:
    // SetSegs1970(Segs1970() + d), then Normaliza.
    void Suma(double d);
};

// A time in UTC.
class TTempsUTC : public TTemps {
public:
    TTempsUTC() = default;
    TTempsUTC(int year, int month, int day, int hour, int minute, int second)
        : TTemps(year, month, day, hour, minute, second) {}
    // Unset when the value is at most 0.01.
    explicit TTempsUTC(const TTemps64_UTC& t);
    TTempsUTC& operator=(const TTemps64_UTC& t);
    TTempsUTC(const TTempsUTC&) = default;
    TTempsUTC& operator=(const TTempsUTC&) = default;

    void Set_Ahora() override;
    TTempsUTC operator+(const TDifTemps& d) const;
    // "2009-07-04T08:05:03Z" (whole seconds).
    void A_str_ISO8601(DString& out) const;
    // Sets the (simulated) system clock to this UTC time and recomputes the zone difference; false when the
    // fields are not a valid time.
    bool Set_Hora_PC() const;
};

// A time on the local clock.
class TTempsLocal : public TTemps {
public:
    TTempsLocal() = default;
    TTempsLocal(int year, int month, int day, int hour, int minute, int second)
        : TTemps(year, month, day, hour, minute, second) {}
    explicit TTempsLocal(const TTemps64_Local& t);
    // UTC plus the process-wide difference; unset stays unset.
    explicit TTempsLocal(const TTempsUTC& utc);
    // UTC plus the given difference (below 0.00001 s: the fields unchanged).
    TTempsLocal(const TTempsUTC& utc, const TDifTemps& dif);
    TTempsLocal(const TTempsLocal&) = default;
    TTempsLocal& operator=(const TTempsLocal&) = default;

    void Set_Ahora() override;
    void Set(const TTemps& t) { TTemps::operator=(t); }
    bool Es_Hoy() const;
    TTempsLocal operator+(const TDifTemps& d) const;
    // out = this + d.
    void Suma_A(const TDifTemps& d, TTemps& out) const;
    // This becomes utc converted with dif; the static form stores into local.
    void Set_UTC(const TTempsUTC& utc, const TDifTemps& dif) { *this = TTempsLocal(utc, dif); }
    static void Set_UTC(const TTempsUTC& utc, TTempsLocal& local, const TDifTemps& dif) { local.Set_UTC(utc, dif); }
    // Sets the (simulated) system clock from this local time and recomputes the zone difference.
    bool Set_Hora_PC() const;
};

// The process-wide UTC-to-local difference (local = UTC + difference), 0 until the zone is computed.
TDifTemps Get_Diferencia_Horaria();
void Set_Diferencia_Horaria(const TDifTemps& d);

// Feeds the reference time with a UTC time (the GPS input does it with its fixes): when the time the
// reference predicts differs from t by more than 20 s, t becomes the reference, stored with the current tick.
void Fija_Referencia(const TTemps& t);
// Forgets the reference time (start-up state).
void Borra_Referencia();

// Stopwatch on the millisecond tick. Owned by its user; one thread at a time.
class TCronometro {
public:
    explicit TCronometro(bool start = true, bool restartable = true);

    void Reset();
    void Start();
    void Stop();
    void Mark();
    TDifTemps TiempoPasado(bool useMark = false) const;
    float TiempoPasadoMs(bool useMark = false) const;
    void AnyadeMs(double ms) { acumulado += ms; }
    bool Usado() const { return usado; }
    bool EnMarcha() const { return inicio != 0.0; }

private:
    double Transcurrido(bool useMark) const;

    double inicio = 0.0;    // start tick, ms; 0 = not running
    double acumulado = 0.0; // ms
    double marca = 0.0;     // mark tick; 0 = no mark
    bool reiniciable = true;
    bool usado = false;
};
