// The time-zone table and the process-wide UTC-to-local difference (see time_zones.h).
//
// "timezones.dat": records of 1580 bytes, record n for zone n, little-endian:
//
// | offset | size | content                                                              |
// |--------|------|----------------------------------------------------------------------|
// | 0      | 512  | display name, UTF-16LE, zero-terminated (at most 255 characters)     |
// | 512    | 4    | int32: local time minus UTC, minutes                                 |
// | 516    | 512  | not read                                                             |
// | 1028   | 16   | start of standard time: 8 x uint16 (year, month, day of week, day,  |
// |        |      | hour, minute, second, milliseconds), in summer local time           |
// | 1044   | 516  | not read                                                             |
// | 1560   | 16   | start of summer time, same form, in standard local time              |
// | 1576   | 4    | int32: minutes added while summer time is in effect                  |
//
// A transition with year 0 recurs every year: its day field is the week of the month (1-4, 5 = last) of its
// day of the week. Month 0 means the zone has no summer time.
#include "base/time_zones.h"

#include <cmath>

#include "base/base_settings.h"
#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/program_log.h"
#include "base/time_values.h"

namespace {

constexpr int kOffNombre = 0;
constexpr int kMaxNombre = 256; // UTF-16 units of the name field
constexpr int kOffMinutos = 512;
constexpr int kOffEstandar = 1028;
constexpr int kOffVerano = 1560;
constexpr int kOffMinutosVerano = 1576;
constexpr int32_t kSesgoVeranoActivo = -60; // daylight bias of a system zone whose summer switch is on

const char* const kErrorAbrir = "ERROR: Problemas al abrir el archivo timezones.dat";

orvan_platform::SystemTime Transicion(ByteCursor& c) {
    orvan_platform::SystemTime st;
    st.year = c.U16();
    st.month = c.U16();
    st.dayOfWeek = c.U16();
    st.day = c.U16();
    st.hour = c.U16();
    st.minute = c.U16();
    st.second = c.U16();
    st.milliseconds = c.U16();
    return st;
}

bool Abre_Tabla(TFicheroZVK& f) {
    TStringNomFitx nombre(kFicheroZonasHorarias);
    nombre.Set_Path_Exe();
    return f.Abre(nombre, TFicheroZVK::kLee | TFicheroZVK::kBinario);
}

void Log_Error_Abrir() {
    RegistraComun(kErrorAbrir, true);
}

// Whether summer time is in effect at the UTC instant under the record's rule. Both transitions are taken in
// the year of the zone's standard local time and compared on that clock, each period including its start.
bool En_Verano(const TRegistroZonaHoraria& r, double utc) {
    if (r.verano.month == 0 || r.estandar.month == 0) return false;
    const double n = std::floor(utc) + r.minutos * 60.0;
    orvan_platform::SystemTime hoy;
    orvan_platform::FileTimeToSystemTime(static_cast<int64_t>(n) * 10000000 + orvan_platform::kFileTimeAt1970, hoy);
    int64_t d = 0, s = 0;
    if (!orvan_platform::TransitionLocalSeconds(r.verano, hoy.year, d) ||
        !orvan_platform::TransitionLocalSeconds(r.estandar, hoy.year, s))
        return false;
    // The standard start is written on the summer clock.
    const double sStd = static_cast<double>(s) - r.minutos_verano * 60.0;
    const double dStd = static_cast<double>(d);
    if (dStd < sStd) return dStd <= n && n < sStd;
    return !(sStd <= n && n < dStd);
}

} // namespace

void TRegistroZonaHoraria::Decodifica(const uint8_t* b) {
    ByteCursor c(b, kTamano);
    c.Seek(kOffNombre);
    nombre.clear();
    for (int i = 0; i < kMaxNombre - 1; ++i) {
        char16_t u = static_cast<char16_t>(c.U16());
        if (u == 0) break;
        nombre.push_back(u);
    }
    c.Seek(kOffMinutos);
    minutos = c.I32();
    c.Seek(kOffEstandar);
    estandar = Transicion(c);
    c.Seek(kOffVerano);
    verano = Transicion(c);
    c.Seek(kOffMinutosVerano);
    minutos_verano = c.I32();
}

bool Lee_Zona_Horaria(TRegistroZonaHoraria& registro) {
    const int numero = AjustesBase().TimeZoneID();
    TFicheroZVK f;
    uint8_t buf[TRegistroZonaHoraria::kTamano];
    const int64_t pos = static_cast<int64_t>(numero) * TRegistroZonaHoraria::kTamano;
    if (numero < 0 || !Abre_Tabla(f) || f.FileSize64() < pos + TRegistroZonaHoraria::kTamano || !f.Posicionate64(pos) ||
        !f.LeeBytes(buf, TRegistroZonaHoraria::kTamano)) {
        Log_Error_Abrir();
        return false;
    }
    registro.Decodifica(buf);
    return true;
}

bool Lee_Zonas_Horarias(VectorP<TItemZonaHoraria>& lista) {
    lista.Vacia();
    TFicheroZVK f;
    if (!Abre_Tabla(f)) {
        Log_Error_Abrir();
        return false;
    }
    const int64_t n = f.FileSize64() / TRegistroZonaHoraria::kTamano;
    uint8_t buf[TRegistroZonaHoraria::kTamano];
    for (int64_t i = 0; i < n; ++i) {
        if (!f.LeeBytes(buf, TRegistroZonaHoraria::kTamano)) break;
        auto* item = new TItemZonaHoraria;
        item->numero = static_cast<int32_t>(i);
        item->registro.Decodifica(buf);
        lista.Inserta(item);
    }
    return true;
}

bool Recalcula_Zona_Horaria() {
    TAjustesBase& ajustes = AjustesBase();
    TRegistroZonaHoraria r;
    const double ahora = orvan_platform::SystemUtcSeconds();
    if (!Lee_Zona_Horaria(r)) {
        // Without the table the system zone's own offset is the best guess of the local clock.
        Set_Diferencia_Horaria(TDifTemps(orvan_platform::LocalOffsetSeconds(ahora)));
        return false;
    }
    orvan_platform::TimeZoneInfo info;
    orvan_platform::ZoneMode modo = orvan_platform::GetTimeZoneInfo(info);
    info.standardDate = r.estandar;
    info.daylightDate = r.verano;
    bool verano = modo == orvan_platform::kZoneDaylight;
    if (info.daylightBias != 0) verano = En_Verano(r, ahora);

    double dif = r.minutos * 60.0;
    int minutos = r.minutos;
    if (ajustes.TimeZoneAutoSummer() && verano) {
        dif += r.minutos_verano * 60.0;
        minutos += r.minutos_verano;
    }
    ajustes.Pon_TimeZoneMinutes(minutos);
    Set_Diferencia_Horaria(TDifTemps(dif));
    return true;
}

bool Set_Zona_Horaria(int numero) {
    AjustesBase().Pon_TimeZoneID(numero);
    return Recalcula_Zona_Horaria();
}

void Sincroniza_Horario_Verano() {
    orvan_platform::SystemTime utc;
    orvan_platform::GetSystemTimeUtc(utc);
    orvan_platform::TimeZoneInfo info;
    orvan_platform::GetTimeZoneInfo(info);
    const bool activo = AjustesBase().TimeZoneAutoSummer();
    if ((info.daylightBias != 0) == activo) return;
    info.daylightBias = activo ? kSesgoVeranoActivo : 0;
    orvan_platform::SetTimeZoneInfo(info);
    orvan_platform::SetSystemTimeUtc(utc);
    RegistraComun(activo ? "System time zone: summer time switched on" : "System time zone: summer time switched off",
                  true);
    Recalcula_Zona_Horaria();
}

// ---- Setting the system clock (members of the time classes) ----------------------------------------------------

namespace {

bool Campos_Sistema(const TTemps& t, orvan_platform::SystemTime& st) {
    if (t.anyo < 0 || t.anyo > 0xFFFF || t.mes < 0 || t.mes > 12 || t.dia < 0 || t.dia > 31 || t.hora < 0 ||
        t.hora > 23 || t.minuto < 0 || t.minuto > 59 || !(t.segundos >= 0.0f && t.segundos < 60.0f))
        return false;
    st.year = static_cast<uint16_t>(t.anyo);
    st.month = static_cast<uint16_t>(t.mes);
    st.day = static_cast<uint16_t>(t.dia);
    st.hour = static_cast<uint16_t>(t.hora);
    st.minute = static_cast<uint16_t>(t.minuto);
    const int whole = static_cast<int>(t.segundos);
    st.second = static_cast<uint16_t>(whole);
    int ms = static_cast<int>((t.segundos - static_cast<float>(whole)) * 1000.0f);
    st.milliseconds = static_cast<uint16_t>(ms < 0 ? 0 : (ms > 999 ? 999 : ms));
    return true;
}

void Log_Hora(const char* que, const TTemps& t) {
    DString txt, fecha;
    t.A_str_aaaa_mm_dd_Hora(fecha, true);
    txt << que << fecha;
    RegistraComun(txt.c_str(), true);
}

} // namespace

bool TTempsUTC::Set_Hora_PC() const {
    orvan_platform::SystemTime st;
    if (!Campos_Sistema(*this, st) || !orvan_platform::SetSystemTimeUtc(st)) return false;
    Log_Hora("System clock set (UTC): ", *this);
    Recalcula_Zona_Horaria();
    return true;
}

bool TTempsLocal::Set_Hora_PC() const {
    orvan_platform::SystemTime st;
    if (!Campos_Sistema(*this, st) || !orvan_platform::SetSystemTimeLocal(st)) return false;
    Log_Hora("System clock set (local): ", *this);
    Recalcula_Zona_Horaria();
    return true;
}
