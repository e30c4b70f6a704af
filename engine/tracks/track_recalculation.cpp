// The recalculation of a track: every per-point derived value (cumulative distance, start and end
// markers, validity and visibility bits) and every statistic (distances, altitude and vertical-speed
// extremes, times moving and stopped, energy, averages) is rebuilt from the points, missing times are
// interpolated and the segment table is made again. Readers and writers of tracks call it after they
// change points.
//
// Method: a link counts when its first point is linked and its segment is visible; its 2D length is the
// great-circle distance (geodesy method 1, links of 1000 km or more count 0) and its 3D length adds the
// altitude step when both altitudes are known. Links into a stop (a slow timed point) count for the
// totals of all links but not for the moving totals that become the track's distances when it is
// timed. The full statistics pass (speeds through the aberration cache, stopped and ascending time,
// energy, slopes) runs for tracks under 1000 points or when asked, since it costs several times the
// main pass.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <vector>

#include "base/dstring.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "model/elements/element_block.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Stages named in the failure warning.
constexpr int kEtapaInicio = 0;
constexpr int kEtapaEnlaces = 1;
constexpr int kEtapaPasada = 2;
constexpr int kEtapaPunto = 1000; // plus the point index
constexpr int kEtapaTrasPasadas = 10001;
constexpr int kEtapaMedias = 10003;
constexpr int kEtapaFinal = 10004;

constexpr int kWarningRecalculo = 4001;
constexpr int kPuntosEstadisticaCompleta = 1000;
constexpr double kInicio1990 = 631152000.0;
constexpr double kDistanciaImposible = 1000000.0; // m: links this long count 0
constexpr float kAltitudMinimaExtremos = -990.0f;
constexpr float kAltitudMinimaInicial = 10000.0f;
constexpr float kAltitudMaximaInicial = -1000.0f;
constexpr double kVelocidadSubida = 0.01;    // m/s
constexpr double kDuracionMismoTiempo = 0.1; // s

// The run-time point field that a track with cadence offers: speed per cadence.
constexpr const char* kClaveVelocidadCadencia = "TrkPnt:velcad";
constexpr int kMagnitudVelocidadCadencia = 21;

// Track segment modes that cut laps (Config TrackLegMode2).
constexpr int kModoVueltasDistancia = 2;
constexpr int kModoVueltasTiempo = 3;

void Registra_Velocidad_Cadencia() {
    DString titulo;
    Nombre_Campo(TEnumCampo(CAMPO_CADENCIA), titulo);
    RegistraCampo(kClaveVelocidadCadencia, titulo.c_str(), TEnumTipoMagnitudes(kMagnitudVelocidadCadencia), -1, -1, 1);
}

} // namespace

// The sums of the pass over the points that the averages are made of.
struct TTrack::TSumasRecalculo {
    double suma3d = 0.0, suma3d_mov = 0.0, suma2d = 0.0, suma2d_mov = 0.0, suma_tiempo = 0.0;
    int enlaces = 0, sin_tiempo = 0, con_tiempo = 0;
};

void TTrack::Recalculate(bool rehace_tramos, bool todas_estadisticas, bool por_punto, TMonitorProc* monitor) {
    if (!recalcular) return;
    // Points, marks and the segment table change here while the drawing thread may read them.
    TThreadBlockElem bloqueo(this, true, "TTrack::Recalculate");
    asentados_.puntos = -1;
    int etapa = kEtapaInicio;
    try {
        const bool vivo = EsTrackLog();
        if (vivo) por_punto = false;
        const int n = NumPuntos();
        const bool completa = n < kPuntosEstadisticaCompleta || todas_estadisticas;
        const bool con_cadencia = Reinicia_Recalculo(por_punto, completa);

        etapa = kEtapaEnlaces;
        Prepara_Enlaces();

        etapa = kEtapaPasada;
        TSumasRecalculo sumas;
        if (!Pasada_Puntos(por_punto, vivo, monitor, etapa, sumas)) return;

        etapa = kEtapaTrasPasadas;
        if (completa && !Pasada_Energia(monitor)) return;

        etapa = kEtapaMedias;
        Medias_Recalculo(por_punto, sumas);

        etapa = kEtapaFinal;
        Final_Recalculo(rehace_tramos, vivo, con_cadencia);
        if (vivo && rehace_tramos) Asienta_Tras_Recalculo();
    } catch (const std::exception&) {
        DString texto;
        texto.Dsprintf("Exception in TTrack::Recalculate() tr=%d", etapa);
        Warning_Orvandal(kWarningRecalculo, texto.c_str(), 1);
    } catch (...) {
        DString texto;
        texto.Dsprintf("Exception in TTrack::Recalculate() tr=%d", etapa);
        Warning_Orvandal(kWarningRecalculo, texto.c_str(), 1);
    }
}

// Clears what the recalculation derives (the per-point values too with por_punto, the energy and times
// with completa) and tells whether the track has a cadence column.
bool TTrack::Reinicia_Recalculo(bool por_punto, bool completa) {
    recalcular = 0;
    // The climb and descent kept for the field queries follow the points again on request.
    subida_cache = bajada_cache = -2.0f;
    proyeccion_stock = 0;
    if (por_punto) {
        altitud_minima = kAltitudMinimaInicial;
        altitud_maxima = kAltitudMaximaInicial;
        con_altitud[0] = con_altitud[1] = 0;
        con_posicion_valida = 0;
        flags_copia[0] = flags_copia[1] = 0;
        for (TPuntVol& p : puntos_)
            p.distancia = -1.0f;
    }
    sin_tiempos = 0;
    mismo_tiempo = 0;
    tramo_con_nombre = 0;
    pendiente_minima = pendiente_maxima = 0.0f;
    velocidad_vertical_minima = velocidad_vertical_maxima = 0.0f;
    if (altitud_maxima_fija > 0) altitud_maxima = float(altitud_maxima_fija);
    if (completa) {
        energia_total = energia_subiendo = energia_metodo_total = energia_metodo_subiendo = 0.0;
        tiempo_parado = 0.0;
        tiempo_subiendo = 0.0;
    }
    // The field averages: nothing below fills them again.
    for (float& s : estadisticas_sensor)
        s = 0.0f;
    marcas.clear();
    bool con_cadencia = false;
    for (const TCampoPuntVol& e : vuelo.extensiones)
        if (e.campo == CAMPO_CADENCIA) con_cadencia = true;
    return con_cadencia;
}

// The links between points: without any, every point is linked to the next, unless the points carry segment
// data (a GPX of one-point segments breaks after every point, and those breaks are the file's); segment data
// on almost every point is dropped.
void TTrack::Prepara_Enlaces() {
    const int n = NumPuntos();
    int enlazados = 0, con_datos = 0;
    for (int i = 0; i < n; ++i) {
        if (i >= 1 && puntos_[size_t(i - 1)].Tiene_Flag(kPuntoEnlazado)) ++enlazados;
        if (puntos_[size_t(i)].tramo) ++con_datos;
    }
    if (enlazados == 0 && con_datos == 0)
        for (TPuntVol& p : puntos_)
            p.Pon_Flag(kPuntoEnlazado, true);
    if (double(con_datos) * 1.1 > double(n))
        for (TPuntVol& p : puntos_)
            p.Borra_Datos_Tramo();
}

// The pass over the points: with por_punto the distances, extent and altitude extremes, always the
// timed-point counts, named segments and the marks (flags at the ends, the user's marks listed). False
// when the monitor stopped it.
bool TTrack::Pasada_Puntos(bool por_punto, bool vivo, TMonitorProc* monitor, int& etapa, TSumasRecalculo& sumas) {
    const int n = NumPuntos();
    TMonitorProc::Start(monitor, n);
    uint8_t u = 1;
    if (por_punto) extension.Vacia();
    for (int j = 0; j < n; ++j) {
        etapa = kEtapaPunto + j;
        if (monitor != nullptr && !monitor->Incre(1)) return false;
        TPuntVol& p = puntos_[size_t(j)];
        p.Verifica_Rango();
        if (p.tramo) u = p.tramo->visible;
        if (por_punto) {
            bool cuenta = false, movimiento = false;
            double d3 = 0.0;
            if (j > 0 && puntos_[size_t(j - 1)].Tiene_Flag(kPuntoEnlazado) && u == 1) {
                const TPuntVol& q = puntos_[size_t(j - 1)];
                cuenta = true;
                const double dt = p.tiempo - q.tiempo;
                double d = q.punto.Distancia(p.punto, 1);
                if (!(d < kDistanciaImposible)) d = 0.0;
                const double dz = p.punto.altitude < kAltitudMinimaValida || q.punto.altitude < kAltitudMinimaValida
                                      ? 0.0
                                      : double(p.punto.altitude) - q.punto.altitude;
                d3 = std::sqrt(dz * dz + d * d);
                movimiento = !Es_Parada(j);
                sumas.suma3d += d3;
                sumas.suma2d += d;
                if (movimiento) {
                    sumas.suma3d_mov += d3;
                    sumas.suma2d_mov += d;
                }
                sumas.suma_tiempo += dt;
                ++sumas.enlaces;
                const float vz = float(Velocidad_Vertical_Punto(j));
                velocidad_vertical_minima = std::min(velocidad_vertical_minima, vz);
                velocidad_vertical_maxima = std::max(velocidad_vertical_maxima, vz);
            }
            if (p.Tiene_Flag(kPuntoValido)) con_posicion_valida = 1;
            if (!mantener_distancias) {
                p.distancia = float(sumas.suma3d_mov);
            } else if (p.distancia < 0.0f) {
                p.distancia =
                    j == 0 ? 0.0f : float(double(puntos_[size_t(j - 1)].distancia) + (cuenta && movimiento ? d3 : 0.0));
            }
            if (p.punto.altitude > 0.0f) con_altitud[1] = 1;
            if (p.punto.Rellenado()) extension.Incrementa(p.punto);
            if (p.punto.altitude >= kAltitudMinimaExtremos) {
                altitud_minima = std::min(altitud_minima, p.punto.altitude);
                altitud_maxima = std::max(altitud_maxima, p.punto.altitude);
            }
        }
        if (p.tiempo < kInicio1990 || !p.Tiene_Flag(kPuntoTiempoMedido))
            ++sumas.sin_tiempo;
        else
            ++sumas.con_tiempo;
        if (p.tramo && p.tramo->nombre.c_str()[0] != 0) tramo_con_nombre = 1;
        // The marks: automatic flags at the ends, the user's marks listed.
        const bool extremo = j == 0 || j == n - 1;
        if (p.baliza && !extremo && p.baliza->EsBanderaTrack()) {
            p.Elimina_Baliza();
        } else if (p.baliza) {
            p.baliza->SetPadre(this);
            marcas.push_back(TMarcaTrack{j, p.baliza.get()});
        } else if (extremo && !vivo) {
            p.baliza = std::make_unique<TRkBaliza>(this);
            p.baliza->punto = p.punto;
            p.baliza->tiempo = p.tiempo;
            p.baliza->PonBandera(j == 0);
            marcas.push_back(TMarcaTrack{j, p.baliza.get()});
        }
    }
    return true;
}

// The full statistics: stopped and climbing time, energy and slope extremes. False when the monitor
// stopped it.
bool TTrack::Pasada_Energia(TMonitorProc* monitor) {
    const int n = NumPuntos();
    estadisticas_pendientes = 0;
    const int modo = propietario_log != nullptr ? propietario_log->Modo_Registro() : 0;
    const float minima = float(Config().MinSpeed_Moving2);
    const int metodo = int(Config().Metodo_Energia_Estimada);
    // Methods 2 and 3 are method 4; the slopes come from one pass and are handed to it.
    const int metodo_pendiente = metodo == 2 || metodo == 3 ? 4 : metodo;
    std::vector<float> pendientes;
    Pendientes_Puntos(pendientes);
    bool atras = false;
    TMonitorProc::Start(monitor, n);
    for (int j = 0; j < n; ++j) {
        if (monitor != nullptr && !monitor->Incre(1)) return false;
        puntos_[size_t(j)].Verifica_Rango();
        if (j == 0) continue;
        const double dt = puntos_[size_t(j)].tiempo - puntos_[size_t(j - 1)].tiempo;
        if (!puntos_[size_t(j - 1)].Tiene_Flag(kPuntoEnlazado)) {
            tiempo_parado += dt;
            continue;
        }
        if (dt < 0.0) atras = true;
        float v = Velocidad_Punto(j);
        int tipo = TCacheAberracion::kNinguna;
        Cache_Aberracion_Calcula_Velocidad(v, j, tipo, modo);
        if (cache_aberracion.velocidad_maxima > 0.0f) velocidad_maxima = cache_aberracion.velocidad_maxima;
        if (v < minima) tiempo_parado += dt;
        const float s = pendientes[size_t(j)];
        double a = Potencia(j) * dt, b = Energia(j, metodo_pendiente, double(s)) * dt;
        if (a < 0.0) a = 0.0;
        if (b < 0.0) b = 0.0;
        energia_total += a;
        energia_metodo_total += b;
        if (Velocidad_Vertical_Punto(j) > kVelocidadSubida) {
            tiempo_subiendo += dt;
            energia_subiendo += a;
            energia_metodo_subiendo += b;
        }
        pendiente_minima = std::min(pendiente_minima, s);
        pendiente_maxima = std::max(pendiente_maxima, s);
    }
    if (atras) tiempo_parado = 0.0;
    return true;
}

// The averages and totals from the sums of the pass.
void TTrack::Medias_Recalculo(bool por_punto, const TSumasRecalculo& sumas) {
    const int n = NumPuntos();
    if (altitud_maxima < -999.0f) altitud_maxima = 0.0f;
    if (sumas.sin_tiempo > n / 2 && !(sumas.con_tiempo > 0 && n > 0 && puntos_[0].Tiempo_Valido())) sin_tiempos = 1;
    if (!sin_tiempos && n > 2) {
        const double duracion = Duracion();
        if (duracion > -1.0 && duracion < kDuracionMismoTiempo) mismo_tiempo = 1;
    }
    if (por_punto) {
        const bool movimiento = !sin_tiempos && !mismo_tiempo;
        distancia_2d = float(movimiento ? sumas.suma2d_mov : sumas.suma2d);
        distancia_3d = float(movimiento ? sumas.suma3d_mov : sumas.suma3d);
    }
    tiempo_medio_puntos = sumas.enlaces > 0 ? float(sumas.suma_tiempo / sumas.enlaces) : -1.0f;
    distancia_media_puntos = sumas.enlaces > 0 ? distancia_2d / float(sumas.enlaces) : 0.0f;
    for (float& s : estadisticas_sensor)
        s = 0.0f;
}

// Times between timed points, the extent, the segment table and the cadence field.
void TTrack::Final_Recalculo(bool rehace_tramos, bool vivo, bool con_cadencia) {
    const int n = NumPuntos();
    int cronometrados = 0;
    for (int j = 0; j < n && cronometrados < 2; ++j)
        if (Punto_Con_Tiempo(j)) ++cronometrados;
    if (cronometrados >= 2) Interpola_Tiempos();
    Recalcula_Extension();
    if (rehace_tramos) Rehace_Tramos(vivo);
    if (!vivo) Marca_Tramos_Visibles();
    if (con_cadencia) Registra_Velocidad_Cadencia();
}

// ---- A live recording's appended points ----
//
// The recalculation of a track log (no per-point work, no end flags, no visible-segment bits) reads, of
// the points before the newest, only what the sums below keep: their rectangle, their timed counts,
// links, segment data and marks, and over the last segment the vertical speeds and the climb steps.
// Appending at the end leaves all of that as it was, so only the appended points are read. The whole
// recalculation stays for what it alone handles: missing times to interpolate, points without any link,
// segment data on almost every point, segment data on the new points, and tracks under the size of the
// full statistics pass.

void TTrack::Asienta_Tras_Recalculo() {
    asentados_ = TPuntosAsentados();
    asentados_.puntos = 0;
    asentados_.umbral = double(float(Config().Minumum_Altitude_Acumulation));
    const int n = NumPuntos();
    Asienta_Puntos(n - 1, false);
    // The marks of the settled points are the first ones the pass listed.
    size_t k = 0;
    while (k < marcas.size() && marcas[k].indice < asentados_.puntos)
        ++k;
    asentados_.marcas = k;
}

void TTrack::Asienta_Puntos(int hasta, bool marcas_nuevas) {
    TPuntosAsentados& a = asentados_;
    for (int j = std::max(a.puntos, 0); j < hasta; ++j) {
        TPuntVol& p = puntos_[size_t(j)];
        if (marcas_nuevas) p.Verifica_Rango();
        if (p.tiempo < kInicio1990 || !p.Tiene_Flag(kPuntoTiempoMedido))
            ++a.sin_tiempo;
        else
            ++a.con_tiempo;
        if (Punto_Con_Tiempo(j))
            ++a.cronometrados;
        else
            ++a.sin_cronometro;
        if (j >= 1 && puntos_[size_t(j - 1)].Tiene_Flag(kPuntoEnlazado)) ++a.enlaces;
        if (p.tramo) {
            ++a.datos_tramo;
            if (p.tramo->nombre.c_str()[0] != 0) a.tramo_con_nombre = true;
            if (j >= 1) {
                a.inicio_tramo = j;
                a.vz_maxima = -1000.0;
                a.vz_minima = 1000.0;
                a.subida = TAcumuladoAltura(true);
                a.bajada = TAcumuladoAltura(false);
            }
        }
        if (marcas_nuevas && p.baliza) {
            // Not an end of the track: an automatic flag goes, a mark is listed.
            if (p.baliza->EsBanderaTrack()) {
                p.Elimina_Baliza();
            } else {
                p.baliza->SetPadre(this);
                marcas.push_back(TMarcaTrack{j, p.baliza.get()});
                ++a.marcas;
            }
        }
        if (p.punto.Rellenado()) a.extension.Incrementa(p.punto);
        if (j >= 1 && j - 1 >= a.inicio_tramo) {
            const double vz = Velocidad_Vertical_Punto(j - 1);
            a.vz_maxima = std::max(a.vz_maxima, vz);
            a.vz_minima = std::min(a.vz_minima, vz);
        }
        a.subida.Anyade(p.tiempo, p.distancia, p.punto.altitude, p.Con_Altitud(), a.umbral);
        a.bajada.Anyade(p.tiempo, p.distancia, p.punto.altitude, p.Con_Altitud(), a.umbral);
    }
    if (hasta > a.puntos) {
        a.puntos = hasta;
        a.tiempo_ultimo = hasta > 0 ? puntos_[size_t(hasta - 1)].tiempo : 0.0;
        a.punto_ultimo = hasta > 0 ? puntos_[size_t(hasta - 1)].punto : TPuntoCoord();
    }
}

bool TTrack::Recalcula_Anyadidos() {
    TPuntosAsentados& a = asentados_;
    const int n = NumPuntos();
    const int p0 = a.puntos;
    // Settled points, unchanged, and appended ones after them.
    if (!EsTrackLog() || p0 < 1 || n <= p0 || n < kPuntosEstadisticaCompleta) return false;
    const TPuntVol& ultimo_asentado = puntos_[size_t(p0 - 1)];
    if (ultimo_asentado.tiempo != a.tiempo_ultimo || !(ultimo_asentado.punto == a.punto_ultimo)) return false;
    if (double(float(Config().Minumum_Altitude_Acumulation)) != a.umbral) return false;
    int cronometrados = a.cronometrados, sin_cronometro = a.sin_cronometro, enlaces = a.enlaces;
    for (int j = p0; j < n; ++j) {
        if (puntos_[size_t(j)].tramo) return false;
        if (Punto_Con_Tiempo(j))
            ++cronometrados;
        else
            ++sin_cronometro;
        if (j < n - 1 && puntos_[size_t(j)].Tiene_Flag(kPuntoEnlazado)) ++enlaces;
    }
    if (puntos_[size_t(p0 - 1)].Tiene_Flag(kPuntoEnlazado)) ++enlaces;
    // Times to interpolate, a track without links or with segment data on almost every point.
    if ((cronometrados >= 2 && sin_cronometro > 0) || enlaces == 0 || double(a.datos_tramo) * 1.1 > double(n))
        return false;
    const int modo = int(Config().TrackLegMode2);
    const bool vueltas = modo == kModoVueltasDistancia || modo == kModoVueltasTiempo;
    TTramoTrack* ultimo_tramo = nullptr;
    if (!vueltas && a.datos_tramo >= 1) {
        if (tramos.empty() || !tramos.back() || tramos.back()->primero != a.inicio_tramo ||
            tramos.back()->tipo != TTramoTrack::kTramo)
            return false;
        ultimo_tramo = tramos.back().get();
    }
    if (marcas.size() < a.marcas) return false;

    const std::vector<TMarcaTrack> asentadas(marcas.begin(), marcas.begin() + std::ptrdiff_t(a.marcas));
    const bool con_cadencia = Reinicia_Recalculo(false, false);
    marcas = asentadas;
    Asienta_Puntos(n - 1, true);

    // The newest point, an end of the track.
    TPuntVol& p = puntos_[size_t(n - 1)];
    p.Verifica_Rango();
    TSumasRecalculo sumas;
    sumas.con_tiempo = a.con_tiempo;
    sumas.sin_tiempo = a.sin_tiempo;
    if (p.tiempo < kInicio1990 || !p.Tiene_Flag(kPuntoTiempoMedido))
        ++sumas.sin_tiempo;
    else
        ++sumas.con_tiempo;
    if (p.baliza) {
        p.baliza->SetPadre(this);
        marcas.push_back(TMarcaTrack{n - 1, p.baliza.get()});
    }
    tramo_con_nombre = a.tramo_con_nombre ? 1 : 0;
    Medias_Recalculo(false, sumas);

    if (con_posicion_valida) {
        extension = a.extension;
        if (p.punto.Rellenado()) extension.Incrementa(p.punto);
    }
    if (vueltas) {
        Rehace_Tramos(true);
    } else {
        varios_datos_tramo = a.datos_tramo > 1;
        if (ultimo_tramo == nullptr) {
            tramos.clear();
        } else {
            TTramoTrack::TSumasTramo s;
            s.vz_maxima = a.vz_maxima;
            s.vz_minima = a.vz_minima;
            for (int i = std::max(a.inicio_tramo, n - 2); i < n; ++i) {
                const double vz = Velocidad_Vertical_Punto(i);
                s.vz_maxima = std::max(s.vz_maxima, vz);
                s.vz_minima = std::min(s.vz_minima, vz);
            }
            if (n - 1 > a.inicio_tramo) {
                s.ascenso = a.subida.Total(p.tiempo, p.distancia, p.punto.altitude, p.Con_Altitud(), a.umbral);
                s.descenso = a.bajada.Total(p.tiempo, p.distancia, p.punto.altitude, p.Con_Altitud(), a.umbral);
            }
            ultimo_tramo->Calcula_Tramo(a.inicio_tramo, n - 1, ultimo_tramo->numero, s);
        }
    }
    if (con_cadencia) Registra_Velocidad_Cadencia();
    return true;
}

void TTrack::Recalcula_Tras_Cargar(TMonitorProc* monitor) {
    if (!estadisticas_pendientes) return;
    recalcular = 1;
    Recalculate(true, true, true, monitor);
}

void TTrack::RecalculateTodo() {
    recalcular = 1;
    Recalculate(true, true, true, nullptr);
}

void TTrack::Interpola_Tiempos() {
    const int n = NumPuntos();
    int s = 0;
    while (s < n && Punto_Con_Tiempo(s))
        ++s;
    while (s < n) {
        int i = s;
        while (i < n && !Punto_Con_Tiempo(i))
            ++i;
        if (i >= n || i == 0) return;
        if (s > 0) Interpola_Tiempos_Distancia(s - 1, i);
        s = i + 1;
        while (s < n && Punto_Con_Tiempo(s))
            ++s;
    }
}

int TTrack::Ultimo_Punto_Visible() const {
    int candidato = NumPuntos() - 1;
    while (candidato >= 0) {
        int s = candidato;
        while (s > 0 && !puntos_[size_t(s)].tramo)
            --s;
        const TDatosTramoTrack* datos = puntos_[size_t(s)].tramo.get();
        if (datos == nullptr || datos->visible != 0) break;
        candidato = s - 1;
    }
    return candidato;
}

void TTrack::Marca_Tramos_Visibles() {
    ultimo_visible = Ultimo_Punto_Visible();
    uint8_t visible = 1;
    for (TPuntVol& p : puntos_) {
        if (p.tramo) visible = p.tramo->visible;
        p.Pon_Flag(kPuntoVisible, visible != 0);
    }
}
