// The field values of a track summary, the summary line the track files carry and the figures the
// appending save keeps for it, and the track's data by time (the file writers and the animation call them).
#include "tracks/track_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/dstring.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "geodesy/distances.h"
#include "model/elements/element_block.h"
#include "model/fields/field_values.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

constexpr int kAvisoLineaLarga = 4002;

// A number with six decimals, the same whatever the locale.
void Anyade_Numero(DString& texto, double v) {
    char buf[64];
    // A non-finite value is written as 0, because "inf" or "nan" would break the columns of
    // numbers that the reader expects.
    if (!std::isfinite(v)) v = 0.0;
    // One byte of the buffer is held back for the terminator. A value whose digits do not fit the
    // other 63 makes to_chars fail and is written as zero, so the count of values in the line
    // stays the same.
    auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        texto << "0.000000,";
        return;
    }
    *r.ptr = 0;
    texto << buf << ",";
}

// A whole number, truncated.
void Anyade_Entero(DString& texto, double v) {
    char buf[32];
    // The clamp keeps the cast to long long defined, and whole numbers of that size are still
    // exact in a double. Truncation goes towards zero: 12.9 gives "12," and -3.7 gives "-3,".
    const double t = std::isfinite(v) ? std::trunc(std::clamp(v, -9.0e15, 9.0e15)) : 0.0;
    std::snprintf(buf, sizeof buf, "%lld,", static_cast<long long>(t));
    texto << buf;
}

// The value of one part of the line: leading and trailing blanks skipped, 0 when it does not read.
double Valor_Parte(const char* a, const char* b) {
    while (a < b && (*a == ' ' || *a == '\t'))
        ++a;
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first.
    if (a < b && *a == '+') ++a;
    double v = 0.0;
    auto r = std::from_chars(a, b, v);
    // from_chars reads "inf" and "nan" as valid numbers, hence the second test. Text after the
    // number is ignored: "12 m" gives 12.
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

// "YYYY-MM-DD hh:mm:ss" of seconds since 1970 UTC.
void TextoFecha(double segundos, DString& texto) {
    TTempsUTC t;
    t.SetSegs1970(segundos);
    t.A_str_aaaa_mm_dd_Hora(texto, true);
}

} // namespace

bool Val_Campo_Resumen(const TResumenTrack& r, TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo&) {
    switch (static_cast<int32_t>(campo)) {
    case int32_t(CAMPO_INICIO_TRACK):
    case int32_t(CAMPO_FIN_TRACK):
    case int32_t(CAMPO_FECHA_ULTIMO_PUNTO): {
        // The end of the track and the date of the last point share one figure, fin.
        const double t = campo == CAMPO_INICIO_TRACK ? r.inicio : r.fin;
        valor.SetDouble(t);
        if (t <= 0.0) {
            valor.SetString("--");
            return true;
        }
        DString texto;
        TextoFecha(t, texto);
        valor.SetString(texto.c_str());
        // The number is set again after the text, so that the value ends up holding the seconds
        // whatever SetString does to it.
        valor.valor = t;
        return true;
    }
    case int32_t(CAMPO_DURACION_TRACK): {
        const double d = r.Duracion();
        // Duracion answers -1 for an unset time. The number then becomes 0 while the text shows
        // "--".
        valor.SetDouble(d < 0.0 ? 0.0 : d);
        if (d < 0.0) {
            valor.SetString("--");
            return true;
        }
        // Rounding comes before the split into parts, so 3599.6 s shows as "1:00:00" and not with
        // 60 seconds. Hours do not wrap into days: 90061 s gives "25:01:01". The number keeps the
        // unrounded duration.
        const long long s = static_cast<long long>(std::llround(d));
        char buf[48];
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
        valor.SetString(buf);
        valor.valor = d;
        return true;
    }
    case int32_t(CAMPO_LONGITUD_TRACK):
        valor.SetDouble(r.distancia);
        return true;
    case int32_t(CAMPO_PUNTOS_TRACK):
        valor.SetInteger(r.puntos);
        return true;
    default:
        return false;
    }
}

bool Linea_Resumen(const TResumenTrack& r, DString& texto) {
    // The line is built apart from texto, which may already hold other text, so that its own
    // length can be measured and padded.
    DString linea;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    // An unset rectangle is written as four zeros. The later min and max put west before east and
    // south before north whichever way the corners come.
    if (r.extension.Rellenado()) r.extension.Obten_Grados(x1, y1, x2, y2);
    Anyade_Numero(linea, std::min(x1, x2));
    Anyade_Numero(linea, std::min(y1, y2));
    Anyade_Numero(linea, std::max(x1, x2));
    Anyade_Numero(linea, std::max(y1, y2));
    // The times keep their full precision (a single-precision time loses up to a minute).
    Anyade_Numero(linea, r.inicio);
    Anyade_Numero(linea, r.fin);
    Anyade_Numero(linea, r.distancia_2d);
    Anyade_Numero(linea, r.distancia_3d);
    Anyade_Entero(linea, r.subida);
    Anyade_Entero(linea, r.bajada);
    Anyade_Numero(linea, r.velocidad_movimiento);
    Anyade_Numero(linea, r.velocidad_media);
    Anyade_Entero(linea, r.tiempo_parado);
    const size_t n = size_t(linea.strlen());
    texto << linea.c_str();
    if (n > kLongitudLineaResumen) {
        Warning_Orvandal(kAvisoLineaLarga, "TTrack::GeneraResumen_TRK, SECOND_LINE_LENGTH se ha quedado corto", 1);
        return false;
    }
    // A line of 180 characters gets 76 blanks. The fixed width is what lets Reescribe_Resumen
    // write a new line over the old one in place.
    std::string blancos(kLongitudLineaResumen - n, ' ');
    texto << blancos.c_str();
    return true;
}

int Lee_Linea_Resumen(const char* texto, TResumenTrack& r) {
    double v[13] = {};
    int n = 0;
    if (texto != nullptr) {
        const char* p = texto;
        const char* fin = p + std::strlen(p);
        // Trailing blanks (the padding) and line ends are no value.
        while (fin > p && (fin[-1] == ' ' || fin[-1] == '\t' || fin[-1] == '\r' || fin[-1] == '\n'))
            --fin;
        // The writer ends the last value with a comma too, so one closing comma is dropped and
        // "1,2," counts as two values. Only one goes: "5,," becomes "5," and gives the values 5
        // and 0.
        if (fin > p && fin[-1] == ',') --fin;
        while (fin > p) {
            const char* coma = std::find(p, fin, ',');
            // Values past the thirteenth are counted but not stored, so the answer can be greater
            // than 13.
            if (n < 13) v[n] = Valor_Parte(p, coma);
            ++n;
            if (coma == fin) break;
            p = coma + 1;
            // The loop condition would end here without counting the empty value after the last
            // comma.
            if (p == fin) { // an empty last value
                if (n < 13) v[n] = 0.0;
                ++n;
                break;
            }
        }
    }
    // A null or blank text ends here too, with n = 0. The rectangle, the times and the stopped
    // time are left as the caller had them.
    if (n < 4) {
        r.distancia_2d = r.distancia_3d = r.velocidad_maxima = TResumenTrack::kSinValor;
        r.subida = r.bajada = r.velocidad_movimiento = r.velocidad_media = TResumenTrack::kSinValor;
        return n;
    }
    r.extension.Asigna_Grados(v[0], v[1], v[2], v[3]);
    // A line with 4 to 11 values gives the rectangle only; its further values are counted and
    // dropped.
    if (n >= 12) {
        r.inicio = v[4];
        r.fin = v[5];
        r.distancia_2d = float(v[6]);
        r.distancia_3d = float(v[7]);
        r.subida = float(v[8]);
        r.bajada = float(v[9]);
        r.velocidad_movimiento = float(v[10]);
        r.velocidad_media = float(v[11]);
    }
    if (n >= 13) r.tiempo_parado = v[12];
    return n;
}

// ---- Climb and descent point by point, and the appending save's summary ----

namespace {
// The steps of TTrack::Acumulado_Altura (track_geometry.cpp): a point counts once this many seconds or
// metres lie between it and the last point that counted (the last point of the track always counts).
constexpr double kIntervaloAcumulado = 10.0;
constexpr double kDistanciaAcumulado = 50.0;
} // namespace

// One step of the sum. Rises and small drops add up in ganancia_, and perdida_ holds the run of
// small drops since the last rise. A drop beyond the threshold, a run of drops beyond it or the
// last point closes the climb, which counts only if it exceeds the threshold. With threshold 10
// and counted altitudes 100, 108, 116, 112, 120, 100, the gain runs 8, 16, 12, 20, and the final
// drop of 20 adds 20 to resultado_.
void TAcumuladoAltura::Paso(double tiempo, float distancia, float altitud, bool con_altitud, bool ultimo,
                            double umbral) {
    // A skipped point leaves the reference alone, so the next counted point is measured from the
    // last counted one and slow changes are not lost.
    if (!(tiempo - t_ultimo_ > kIntervaloAcumulado || double(distancia) - d_ultimo_ > kDistanciaAcumulado || ultimo))
        return;
    // A point without an altitude takes the reference's and makes a flat step; it still moves the
    // time and distance marks.
    const double a = con_altitud ? double(altitud) : referencia_;
    double h = a - referencia_;
    // For the descent the sign is turned, so the rest of the step serves both directions.
    if (!subida_) h = -h;
    if (h > -umbral) {
        ganancia_ += h;
        perdida_ = h < 0 ? perdida_ - h : 0.0;
    }
    if (h < -umbral || perdida_ > umbral || ultimo) {
        if (ganancia_ > umbral) resultado_ += ganancia_;
        ganancia_ = 0.0;
    }
    // These marks move only on a counted step, and after h has been taken from the old reference.
    t_ultimo_ = tiempo;
    referencia_ = a;
    d_ultimo_ = distancia;
}

void TAcumuladoAltura::Anyade(double tiempo, float distancia, float altitud, bool con_altitud, double umbral) {
    if (empezado_) {
        Paso(tiempo, distancia, altitud, con_altitud, false, umbral);
    } else if (con_altitud) {
        // The sum starts at the first point with an altitude.
        empezado_ = true;
        // The starting point only sets the reference; it is not itself a step. Earlier points
        // without an altitude leave no trace.
        referencia_ = altitud;
        t_ultimo_ = tiempo;
        d_ultimo_ = distancia;
    }
}

float TAcumuladoAltura::Total(double tiempo, float distancia, float altitud, bool con_altitud, double umbral) const {
    // Without an altitude before the last point, the whole track sums nothing.
    if (!empezado_) return 0.0f;
    // The closing step banks the gain and sets it to zero. Run on the sum itself it would cut a
    // climb in two when more points are appended later, so it runs on a copy.
    TAcumuladoAltura copia = *this;
    copia.Paso(tiempo, distancia, altitud, con_altitud, true, umbral);
    return float(copia.resultado_);
}

void TResumenAppend::Inicia(double umbral) {
    *this = TResumenAppend();
    // A new object is not valid until this call, and Invalida undoes it; Valido tells the caller
    // whether the figures may be used.
    valido_ = true;
    umbral_ = umbral;
}

// The climb sums run one point behind. With points A, B and C, the call for B feeds A and the call
// for C feeds B, while C stays held for Rellena to give as the last point.
void TResumenAppend::Anyade(const TPuntVol& p) {
    if (p.punto.Rellenado()) extension_.Incrementa(p.punto);
    if (p.tiempo > 0.0) {
        // The start is fixed by the first point with a positive time; the end follows the latest
        // timed point given, so the points must come in the track's order.
        if (inicio_ <= 0.0) inicio_ = p.tiempo;
        fin_ = p.tiempo;
    }
    if (con_ultimo_) {
        subida_.Anyade(ultimo_tiempo_, ultimo_distancia_, ultimo_altitud_, ultimo_con_altitud_, umbral_);
        bajada_.Anyade(ultimo_tiempo_, ultimo_distancia_, ultimo_altitud_, ultimo_con_altitud_, umbral_);
    }
    con_ultimo_ = true;
    ultimo_tiempo_ = p.tiempo;
    ultimo_distancia_ = p.distancia;
    ultimo_altitud_ = p.punto.altitude;
    ultimo_con_altitud_ = p.Con_Altitud();
}

// Changes nothing here, so it can be called after each append and more points can still follow.
// Without points both sums are 0.
void TResumenAppend::Rellena(TResumenTrack& r) const {
    r.extension = extension_;
    r.inicio = inicio_;
    r.fin = fin_;
    r.subida = con_ultimo_
                   ? subida_.Total(ultimo_tiempo_, ultimo_distancia_, ultimo_altitud_, ultimo_con_altitud_, umbral_)
                   : 0.0f;
    r.bajada = con_ultimo_
                   ? bajada_.Total(ultimo_tiempo_, ultimo_distancia_, ultimo_altitud_, ultimo_con_altitud_, umbral_)
                   : 0.0f;
}

// ---- The track's summary line and its data by time ----

namespace {

constexpr double kRadioTierraTrackSummary = 6371000.0;
constexpr double kGravedadTrackSummary = 9.8;

// Metres east and north from a to b on the local plane of their middle latitude.
void Diferencia_Plana(const TPuntoCoord& a, const TPuntoCoord& b, double& dx, double& dy) {
    const double rad = kPi / 180.0;
    // One degree of latitude comes to about 111195 m; at latitude 60 one degree of longitude comes
    // to half of that. The flat approximation suits the short links between neighbouring points.
    const double lat = (a.Latitud() + b.Latitud()) * 0.5 * rad;
    dx = (b.Longitud() - a.Longitud()) * rad * std::cos(lat) * kRadioTierraTrackSummary;
    dy = (b.Latitud() - a.Latitud()) * rad * kRadioTierraTrackSummary;
}

} // namespace

void TTrack::GeneraResumen_TRK(DString& texto) const {
    if (NumPuntos() == 0) return;
    TResumenTrack r;
    Resumen(r);
    Linea_Resumen(r, texto);
}

// The summary is first loaded with the track's own figures, so that what a short line does not
// reach is copied back unchanged. The number of values found goes out in cuenta; the return value
// is 0 in every case.
int TTrack::Lee_Resumen(const char* texto, int& cuenta) {
    TResumenTrack r;
    r.distancia_2d = distancia_2d;
    r.distancia_3d = distancia_3d;
    r.velocidad_maxima = velocidad_maxima;
    r.subida = subida_total;
    r.bajada = bajada_total;
    r.velocidad_movimiento = velocidad_movimiento;
    r.velocidad_media = velocidad_media;
    r.tiempo_parado = tiempo_parado;
    cuenta = Lee_Linea_Resumen(texto, r);
    distancia_2d = r.distancia_2d;
    distancia_3d = r.distancia_3d;
    velocidad_maxima = r.velocidad_maxima;
    subida_total = r.subida;
    bajada_total = r.bajada;
    velocidad_movimiento = r.velocidad_movimiento;
    velocidad_media = r.velocidad_media;
    tiempo_parado = r.tiempo_parado;
    // The rectangle was not loaded beforehand, so it may only be copied back when the line gave
    // one.
    if (cuenta >= 4) extension = r.extension;
    if (cuenta >= 12) {
        inicio_guardado.Vacia();
        fin_guardado.Vacia();
        // The writer puts 0 for an unset time, so a time of 1 s or less leaves the stored one
        // empty.
        if (r.inicio > 1.0) inicio_guardado.SetSegs1970(r.inicio);
        if (r.fin > 1.0) fin_guardado.SetSegs1970(r.fin);
        con_posicion_valida = 0;
    }
    return 0;
}

bool TTrack::Reescribe_Resumen() {
    if (vuelo.pos_resumen < 1 || NumPuntos() == 0) return false;
    DString linea;
    // The kept figures serve only while the climb threshold is the one they were summed with;
    // otherwise the line is worked out from the points.
    if (resumen_append.Valido(UmbralAcumulado())) {
        // The file's whole figures without going through its points again.
        TResumenTrack r;
        Resumen_Append(resumen_append, r);
        Linea_Resumen(r, linea);
    } else {
        GeneraResumen_TRK(linea);
    }
    // A line that outgrew its width would run over the line after it.
    const size_t n = size_t(linea.strlen());
    // A shorter line is refused as well, since it would leave the tail of the old one behind it.
    if (n != kLongitudLineaResumen) return false;
    // Mode "r+b" keeps the file's content, and binary mode keeps the offset and length exact.
    FILE* f = orvan_platform::OpenStream(Nombre().c_str(), "r+b");
    if (f == nullptr) return false;
    bool ok = orvan_platform::SeekStream(f, vuelo.pos_resumen, SEEK_SET);
    ok = ok && std::fwrite(linea.c_str(), 1, n, f) == n;
    // The close comes first in the expression, so the stream is closed even after a failed write,
    // and a failure on closing also gives false.
    return orvan_platform::CloseStream(f) && ok;
}

bool TTrack::Datos_Por_Tiempo(double tiempo, TDatosTiempoTrack& d) {
    TThreadBlockElem bloque(this, false, "TTrack::Datos_Por_Tiempo");
    const int n = NumPuntos();
    if (n < 2 || !std::isfinite(tiempo)) return false;
    // Only these fields are reset here. The others keep the caller's values unless a request or a
    // step below fills them, which is why the caller zeroes the record.
    d.rumbo = 0.0f;
    d.inclinacion = 0.0f;
    d.reservado2 = 0.0f;
    d.valor_campo = 0.0f;
    d.adjuntos = nullptr;

    // The whole part of f is the point that opens the link and the fraction lies between it and
    // the next: 3.25 is between points 3 and 4.
    const double f = Indice_Fraccional_Por_Tiempo(tiempo, true);
    bool enlace = true;
    const double entero = std::round(f);
    // When the time falls on a point, the flag of the point before it decides whether the link
    // onwards is used. Being above 0.9, f rounds to at least 1, so j - 1 is a valid index.
    if (f > 0.9 && std::fabs(f - entero) < 1e-6) {
        const int j = std::min(int(entero), n - 1);
        enlace = puntos_[size_t(j - 1)].Tiene_Flag(kPuntoVisible);
    }
    // Written as a negation so that a NaN also lands on the first point. This answer ignores the
    // requests.
    if (!(f > 0.0)) {
        const TPuntVol& p = puntos_[0];
        d.interpolado = 0;
        d.posicion = p.punto;
        d.altitud = d.altitud2 = p.punto.altitude;
        d.velocidad_vertical = float(Velocidad_Vertical_Punto(0));
        d.rumbo = d.reservado1 = d.inclinacion = 0.0f;
        return true;
    }
    d.interpolado = 1;
    const int i = std::min(int(std::floor(f)), n - 1);
    // Without a link, k equals i and the values of that single point come out. The limit to n - 1
    // does the same at the end of the track.
    const int k = std::min(enlace ? int(std::floor(f + 1.0)) : i, n - 1);
    const TPuntVol& pi = puntos_[size_t(i)];
    const TPuntVol& pk = puntos_[size_t(k)];
    // A time up to 1 s past the closing point is left alone and u goes slightly over 1; a later
    // one is pulled back to that point's time.
    if (tiempo > pk.tiempo + 1.0) {
        d.tras_fin = 1;
        tiempo = pk.tiempo;
    }
    // Equal times would divide by zero; u = 0 then gives the opening point's values.
    const double u = pk.tiempo > pi.tiempo ? (tiempo - pi.tiempo) / (pk.tiempo - pi.tiempo) : 0.0;
    auto interpola = [u](double a, double b) { return a + u * (b - a); };
    d.satelites = pk.satelites;

    if (d.peticion & TDatosTiempoTrack::kInclinacion) {
        float radio = 0.0f, lateral = 0.0f, longitudinal = 0.0f;
        vector3D media{};
        Aceleraciones_Punto(i, radio, lateral, longitudinal, false, media);
        // The bank angle balances the lateral acceleration against gravity: 9.8 m/s2 gives 45
        // degrees. The second call overwrites the three variables, so bi has to be taken before
        // it.
        const double bi = std::atan(lateral / kGravedadTrackSummary);
        Aceleraciones_Punto(k, radio, lateral, longitudinal, false, media);
        const double bk = std::atan(lateral / kGravedadTrackSummary);
        d.inclinacion = float(interpola(bi, bk));
        d.aceleraciones[0] = radio;
        d.aceleraciones[1] = lateral;
        d.aceleraciones[2] = longitudinal;
    }
    if (d.peticion & TDatosTiempoTrack::kPosicion) {
        d.posicion.De_Doubles(interpola(pi.punto.Longitud(), pk.punto.Longitud()),
                              interpola(pi.punto.Latitud(), pk.punto.Latitud()));
        d.posicion.altitude = float(interpola(pi.punto.altitude, pk.punto.altitude));
        const double dif = double(pk.distancia) - double(pi.distancia);
        // When both points carry the same cumulative distance, the great-circle length of the link
        // stands in. With 1000 m and 1100 m and u = 0.25 the result is 1025 m.
        const double tramo = dif != 0.0 ? dif : pi.punto.Distancia(pk.punto, kDistanciaCirculoMaximo);
        d.distancia = float(double(pi.distancia) + u * tramo);
    }
    if (d.peticion & (TDatosTiempoTrack::kAltitud | TDatosTiempoTrack::kAltitud2))
        d.altitud = d.altitud2 = float(interpola(pi.punto.altitude, pk.punto.altitude));
    if (d.peticion & TDatosTiempoTrack::kVelocidad)
        d.velocidad = float(interpola(Velocidad_Punto(i), Velocidad_Punto(k)));
    // Both ends must give the field; otherwise valor_campo keeps the 0 set above.
    if (d.peticion & TDatosTiempoTrack::kCampo) {
        const TParamsRetValCampo params(true, false, 0, 0, 0);
        TValCampo vi, vk;
        if (Retorna_Val_Campo_Punto(TEnumCampo(d.campo), i, vi, params) &&
            Retorna_Val_Campo_Punto(TEnumCampo(d.campo), k, vk, params))
            d.valor_campo = float(interpola(vi.valor, vk.valor));
    }
    if (d.peticion & TDatosTiempoTrack::kAdjuntos) {
        // The opening point's own waypoint goes before the segment. Only the segment case sets
        // tiempo_en_tramo.
        if (pi.baliza != nullptr && pi.baliza->GetContenedor(0) != nullptr) {
            d.adjuntos = pi.baliza->GetContenedor(0);
        } else {
            const int s = Inicio_Tramo(i);
            const TPuntVol* ps = Punto(s);
            if (ps != nullptr && ps->tramo != nullptr && ps->tramo->contenedor != nullptr) {
                d.adjuntos = ps->tramo->contenedor.get();
                d.tiempo_en_tramo = tiempo - ps->tiempo;
            }
        }
    }

    double dx = 0.0, dy = 0.0;
    Diferencia_Plana(pi.punto, pk.punto, dx, dy);
    // A link of 10 cm or less in both directions gives no usable heading, so rumbo stays 0. The
    // return skips what follows, so only heading work may be placed below it.
    if (std::fabs(dx) <= 0.1 && std::fabs(dy) <= 0.1) return true;
    if (d.peticion & (TDatosTiempoTrack::kRumbo | TDatosTiempoTrack::kRumboTramo)) {
        // East is given first, so the angle runs clockwise from north: due east is pi/2.
        double rumbo = std::atan2(dx, dy);
        if (d.peticion & TDatosTiempoTrack::kRumbo) {
            // Blended with the neighbouring link, the more the further the time lies from the middle.
            const bool primera_mitad = u < 0.5;
            const int a = primera_mitad ? i - 2 : k;
            if (enlace && a >= 0 && a + 1 < n) {
                double vx = 0.0, vy = 0.0;
                Diferencia_Plana(puntos_[size_t(a)].punto, puntos_[size_t(a + 1)].punto, vx, vy);
                double dif = std::atan2(vx, vy) - rumbo;
                // Brings the difference within half a turn, so the blend turns the short way. From
                // 170 to -170 degrees the raw difference is -340 and becomes 20; at u = 1 half of
                // it is added, giving 180.
                if (dif > kPi) dif -= 2.0 * kPi;
                if (dif < -kPi) dif += 2.0 * kPi;
                rumbo += dif * std::fabs(u - 0.5);
                if (rumbo < 0.0) rumbo += 2.0 * kPi;
            }
        }
        d.rumbo = float(rumbo);
    }
    // Works on the d.rumbo left by the step above, so it must come after it. fmod keeps the sign
    // of its first operand, hence the correction: pi gives -pi/2 and then 3*pi/2.
    if (d.peticion & TDatosTiempoTrack::kRumboBrujula) {
        double r = std::fmod(kPi / 2.0 - double(d.rumbo), 2.0 * kPi);
        if (r < 0.0) r += 2.0 * kPi;
        d.rumbo = float(r);
    }
    return true;
}

bool TTrack::Pendientes_Restantes(int posicion, double al_marca, double al_final, double progreso, float& al_final_pend,
                                  float& a_marca_pend, float& adelante_pend) const {
    // The marks are the ones the recalculation lists, in point order.
    const int m = int(marcas.size());
    // A posicion of -1 is accepted and makes the first mark the next one. At the last mark there
    // is no next one, and the three slopes are left untouched.
    if (posicion + 1 < 0 || posicion + 1 >= m || NumPuntos() == 0) return false;
    const TRkBaliza* siguiente = marcas[size_t(posicion + 1)].baliza;
    const TRkBaliza* ultima = marcas[size_t(m - 1)].baliza;
    if (siguiente == nullptr || ultima == nullptr) return false;
    const float s = Config().DistanceForSlopeNextDist;
    const TPuntVol* pk = Punto(Indice_Perfil_Por_Distancia(progreso));
    const TPuntVol* pk2 = Punto(Indice_Perfil_Por_Distancia(progreso + double(s)));
    if (pk == nullptr || pk2 == nullptr) return false;
    const double h = pk->punto.altitude;
    // Slopes are height over distance, so 50 m up in 1000 m is 0.05. A zero distance gives 0 here
    // and ahead, but -10 for the end.
    a_marca_pend = al_marca != 0.0 ? float((siguiente->punto.altitude - h) / al_marca) : 0.0f;
    al_final_pend = al_final != 0.0 ? float((ultima->punto.altitude - h) / al_final) : -10.0f;
    adelante_pend = s != 0.0f ? float((pk2->punto.altitude - h) / double(s)) : 0.0f;
    return true;
}

void TTrack::Valores_Resumen(TResumenTrack& r) const {
    r.extension.Vacia();
    for (const TPuntVol& p : puntos_)
        if (p.punto.Rellenado()) r.extension.Incrementa(p.punto);
    const int n = NumPuntos();
    r.subida = n > 0 ? Acumulado_Altura(0, n - 1, true) : 0.0f;
    r.bajada = n > 0 ? Acumulado_Altura(0, n - 1, false) : 0.0f;
    // The times are not filled here: Cifras_Resumen reads them from r for the average speeds, so
    // the caller must have set them before.
    Cifras_Resumen(r);
}

double TTrack::UmbralAcumulado() {
    // Valido compares thresholds with ==, so the one given to Inicia must have passed through
    // float as well: 0.1 as a double would not match.
    return double(float(Config().Minumum_Altitude_Acumulation));
}

void TTrack::Resumen_Append(const TResumenAppend& cifras, TResumenTrack& r) const {
    r = TResumenTrack();
    // This must come before Cifras_Resumen, which takes the average speeds from the times filled
    // here.
    cifras.Rellena(r);
    Cifras_Resumen(r);
}

void TTrack::Cifras_Resumen(TResumenTrack& r) const {
    // The stored times stand in only where the points gave none.
    if (r.inicio <= 0.0 && !inicio_guardado.Es_Vacio()) r.inicio = inicio_guardado.Segs1970();
    if (r.fin <= 0.0 && !fin_guardado.Es_Vacio()) r.fin = fin_guardado.Segs1970();
    r.distancia_2d = distancia_2d;
    r.distancia_3d = distancia_3d;
    r.velocidad_maxima = velocidad_maxima;
    r.tiempo_parado = tiempo_parado;
    // Average speeds over the duration, and over the duration less the stopped time.
    const double duracion = r.inicio > 0.0 && r.fin >= r.inicio ? r.fin - r.inicio : 0.0;
    // With 9000 m in 3600 s, of which 600 s stopped, the speeds are 2.5 m/s overall and 3 m/s
    // moving. A time of 1 s or less gives 0.
    const double movimiento = duracion - tiempo_parado;
    r.velocidad_media = duracion > 1.0 ? float(double(distancia_2d) / duracion) : 0.0f;
    r.velocidad_movimiento = movimiento > 1.0 ? float(double(distancia_2d) / movimiento) : 0.0f;
}

float TTrack::Velocidad_Media_Ultimos(const TTempsUTC* tiempo, double s) const {
    // A negative s asks for the moving average of the whole track, 0 for the speed at the time
    // itself, and a positive one for the average over the s seconds up to it.
    if (s < 0.0) {
        TResumenTrack r;
        Resumen(r);
        return r.velocidad_movimiento;
    }
    const int n = NumPuntos();
    if (n == 0) return -1.0f;
    double fin = 0.0;
    if (tiempo != nullptr && !tiempo->Es_Vacio())
        fin = tiempo->Segs1970();
    else
        fin = puntos_[size_t(n - 1)].tiempo;
    if (s == 0.0) {
        const int i = Indice_Por_Tiempo(fin, true);
        return i >= 0 ? Velocidad_Punto(std::min(i, n - 1)) : 0.0f;
    }
    // The distance covered between the two times: measured at both ends, so that a time inside the
    // track gives the speed there and not the distance still to come.
    double desde = fin - s;
    double hasta = fin;
    const float d0 = Distancia_Por_Tiempo(desde, true);
    const float d1 = Distancia_Por_Tiempo(hasta, true);
    const float segundos = float(s);
    // A negative distance at either end counts as no answer. The seconds are tested again because
    // a tiny s can become 0 as a float.
    if (d0 < 0.0f || d1 < 0.0f || !(segundos > 0.0f)) return 0.0f;
    return (d1 - d0) / segundos;
}

double TTrack::Tiempo_Entre_Distancias(double a, double b) const {
    // The time at a distance is the profile point's time plus the remaining metres at that point's
    // speed: a point at 1000 m and 500 s moving at 5 m/s puts 1020 m at 504 s. At zero speed it is
    // the point's own time. The final result is negative when b is reached before a.
    auto tiempo_en = [this](double x) {
        const int k = Indice_Perfil_Por_Distancia(x);
        const TPuntVol* p = Punto(k);
        if (p == nullptr) return 0.0;
        const float v = Velocidad_Punto(k);
        return p->tiempo + (v > 0.0f ? (x - double(p->distancia)) / double(v) : 0.0);
    };
    return tiempo_en(b) - tiempo_en(a);
}

void TTrack::Tiempo_Anterior(double& tiempo) const {
    // The segment table has its say first: within a segment after the first, the time goes back to the
    // start of the segment before.
    Tramo_Anterior_Tiempo(tiempo);
    const int n = NumPuntos();
    // Checked after the segment step, which may have moved the time. An empty track or a time
    // outside it gives 0, as does finding no marked point.
    if (n == 0 || tiempo < puntos_[0].tiempo || tiempo > puntos_[size_t(n - 1)].tiempo) {
        tiempo = 0.0;
        return;
    }
    // Going backwards finds the nearest earlier point whose waypoint has a container. The answer
    // lies 10 s before it, so a point at 1000 s gives 990 and a repeated call passes on to an
    // earlier one.
    for (int i = n - 1; i >= 0; --i) {
        const TPuntVol& p = puntos_[size_t(i)];
        if (p.tiempo < tiempo && p.Contenedor_Baliza() != nullptr) {
            tiempo = p.tiempo - 10.0;
            return;
        }
    }
    tiempo = 0.0;
}

void TTrack::Tiempo_Siguiente(double& tiempo) const {
    // Likewise the segment table first: the time goes on to the start of the next segment.
    Tramo_Siguiente_Tiempo(tiempo);
    const int n = NumPuntos();
    if (n == 0 || tiempo < puntos_[0].tiempo || tiempo > puntos_[size_t(n - 1)].tiempo) {
        tiempo = 0.0;
        return;
    }
    for (int i = 0; i < n; ++i) {
        const TPuntVol& p = puntos_[size_t(i)];
        // The comparison is strict, so calling again with the time just returned moves past that
        // point. Unlike the way back, the point's exact time is given.
        if (p.tiempo > tiempo && p.Contenedor_Baliza() != nullptr) {
            tiempo = p.tiempo;
            return;
        }
    }
    tiempo = 0.0;
}
