// The data set's replay of a recorded track or route as a moving position: the replay clock and its
// speed, the replay mobiles of the fleet, and the position of the replayed element at each tick of the
// viewer's timer, handed on as a fix or, with the simulated GPS port, as an NMEA sentence. The viewer's
// timer drives it on the user-interface thread.
//
// Positions between two timed points are interpolated linearly in degrees, altitude and time; the speed
// and course are those of the leg (great-circle distance over the time between its points).
#include <cmath>

#include "base/time_values.h"
#include "geodesy/distances.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "model/interfaces/exchange_points.h"
#include "model/interfaces/track_position.h"
#include "settings/com_ports.h"
#include "settings/config.h"

namespace {
// Rewinding and fast-forwarding replay this many times faster.
constexpr float kFactorAvance = 20.0f;
// The port kind of the simulated serial input that the GPS reader polls.
constexpr int kPuertoSimulado = -104;
// A replayed track of more than this many points restarts the own mobile's navigation when it loops.
constexpr int kPuntosNavegacion = 2;
// A speed change of this much (m/s) is reported to the viewer.
constexpr float kCambioVelocidad = 0.1f;

// The index of the first timed point after i (exclusive), -1 when none.
int SiguienteConTiempo(const TPuntosIntercambio& e, int i, TPuntoIntercambio& p) {
    for (++i; i < e.NumPuntosIntercambio(); ++i)
        if (e.PuntoIntercambio(i, p) && p.tiempo > 0.0 && std::isfinite(p.tiempo) && p.punto.Rellenado()) return i;
    return -1;
}

} // namespace

bool TiemposExtremos(const TPuntosIntercambio& elemento, double& inicio, double& fin) {
    inicio = fin = 0.0;
    TPuntoIntercambio p;
    for (int i = SiguienteConTiempo(elemento, -1, p); i >= 0; i = SiguienteConTiempo(elemento, i, p)) {
        if (inicio == 0.0) inicio = p.tiempo;
        fin = p.tiempo;
    }
    return inicio != 0.0;
}

bool PosicionEnTiempo(const TPuntosIntercambio& elemento, double tiempo, TPosicionTrack& posicion) {
    if (!std::isfinite(tiempo)) return false;
    TPuntoIntercambio a, siguiente;
    int ia = SiguienteConTiempo(elemento, -1, a);
    if (ia < 0 || tiempo < a.tiempo) return false;
    // a: the last timed point at or before the moment; siguiente: the timed point after it.
    int ib = -1;
    while ((ib = SiguienteConTiempo(elemento, ia, siguiente)) >= 0 && siguiente.tiempo <= tiempo) {
        a = siguiente;
        ia = ib;
    }
    if (ib < 0) {
        if (tiempo != a.tiempo) return false;
        siguiente = a;
    }
    const double dt = siguiente.tiempo - a.tiempo;
    const double f = dt > 0.0 ? (tiempo - a.tiempo) / dt : 0.0;
    const TPuntoReal ra = a.punto.A_PuntoReal(), rb = siguiente.punto.A_PuntoReal();
    TPuntoReal r;
    r.x = ra.x + (rb.x - ra.x) * f;
    r.y = ra.y + (rb.y - ra.y) * f;
    float altitud = TPuntoIntercambio::kSinAltitud;
    if (a.altitud > TPuntoIntercambio::kSinAltitud && siguiente.altitud > TPuntoIntercambio::kSinAltitud)
        altitud = float(a.altitud + (siguiente.altitud - a.altitud) * f);
    else if (a.altitud > TPuntoIntercambio::kSinAltitud)
        altitud = a.altitud;
    r.altitude = altitud;
    posicion.punto.De_PuntoReal(r);
    posicion.altitud = altitud;
    posicion.tiempo = tiempo;
    posicion.indice = ia;
    if (dt > 0.0) {
        const double metros = a.punto.Distancia(siguiente.punto, kDistanciaCirculoMaximo);
        posicion.velocidad = metros >= 0.0 ? float(metros / dt) : -1.0f;
        posicion.rumbo = a.punto.Rumbo(siguiente.punto, false);
    }
    return true;
}

float TDatos_Orvandal::VelocidadAnimacion() const {
    if (replay.pausado) return 0.0f;
    float velocidad = float(Config().Velocidad) / replay.divisor;
    if (replay.rebobina) return -velocidad * kFactorAvance;
    if (replay.avanza) velocidad *= kFactorAvance;
    return velocidad;
}

TElementoGPS* TDatos_Orvandal::GetAnimationTrack() {
    if (replay.elemento != nullptr && TrackOfElement(replay.elemento) == nullptr &&
        RouteOfElement(replay.elemento) == nullptr)
        replay.elemento = nullptr;
    return replay.elemento;
}

TElementoGPS* TDatos_Orvandal::Prepara_Animacion(bool todos) {
    TControlFlotaBase& flota = Flota();
    if (!todos) return flota.MovilReplay(GetAnimationTrack(), true);
    TVectorElementosGPS tracks(10, 10, false);
    CollectTracks(tracks);
    for (int i = 0; i < tracks.Count(); ++i) {
        TElementoGPS* movil = flota.MovilReplay(tracks[i], true);
        if (tracks[i] == replay.elemento && movil != nullptr) flota.SetMovilActual(movil);
    }
    TElementoGPS* propio = flota.MovilReplay(GetAnimationTrack(), true);
    if (propio != nullptr) flota.SetMovilActual(propio);
    return propio;
}

bool TDatos_Orvandal::Ev_Timer_Animador(TElementoGPS* movil, int ms, bool& actualiza, TPosicionTrack& fix,
                                        bool& fix_listo) {
    fix_listo = false;
    if (replay.pausado) return false;
    replay.tiempo += double(float(ms) * VelocidadAnimacion() * 0.001f);

    TControlFlotaBase& flota = Flota();
    TEstadoMovilReplay* estado = flota.EstadoReplay(movil);
    TElementoGPS* elemento = estado != nullptr ? estado->elemento : nullptr;
    if (elemento == nullptr) {
        flota.ParaAnimaciones();
        return false;
    }
    TThreadBlockElem bloqueo(elemento, false, "TDatos_Orvandal::Ev_Timer_Animador");
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(elemento);

    TPosicionTrack posicion;
    posicion.mascara = TPosicionTrack::kMascaraReplay;
    if (puntos != nullptr && PosicionEnTiempo(*puntos, replay.tiempo, posicion)) {
        fix = posicion;
        fix.tiempo = replay.tiempo;
        flota.ActualizaReplay(movil, posicion);
        TConfigPuerto* puerto = Config().GetComPort(0);
        if (puerto != nullptr && puerto->puerto == kPuertoSimulado) {
            // The sentence carries the running millisecond so that a receiver sees distinct fixes.
            fix.tiempo += double(GetTickCountAdv() % 1000) * 0.001;
            flota.EnviaNMEASimulado(fix);
        } else {
            fix_listo = true;
            actualiza = true;
        }
        const bool otro = movil != flota.MovilSimulacion() && movil != flota.MovilActual();
        if (elemento->Tipo_Obj() == OBJ_TRACK && otro &&
            (posicion.indice != estado->ultimo_indice ||
             std::fabs(posicion.velocidad - estado->ultima_velocidad) >= kCambioVelocidad)) {
            if (funcion_replay_ != nullptr && posicion.indice != 0)
                funcion_replay_(contexto_replay_, posicion.indice, posicion, posicion.velocidad);
            estado->ultimo_indice = posicion.indice;
            estado->ultima_velocidad = posicion.velocidad;
        }
    }

    double inicio = 0.0, fin = 0.0;
    if (elemento == replay.elemento && !Mapas().CalculandoDetallado() && puntos != nullptr) {
        TiemposExtremos(*puntos, inicio, fin);
        if (fin < replay.tiempo) {
            if (elemento->Tipo_Obj() == OBJ_RUTA) {
                actualiza = true;
                return false;
            }
            replay.tiempo = inicio;
            if (puntos->NumPuntosIntercambio() > kPuntosNavegacion) {
                flota.IniciaNavegacion(nullptr, 0);
                flota.IniciaNavegacion(elemento, 0);
            }
        }
    }
    return true;
}
