// The viewer's track replay (viewer.h): the replay commands, the start, pause, fast modes and stop of a
// replay, the step to a neighbouring point, the synchronisation with the own mobile's navigation, and the
// replay steps of the timed view step. The data set keeps the replay clock and advances it
// (track_replay.cpp); the fleet keeps the replay mobiles. User-interface thread.
//
// Replay flags of the data set: paused, fast mode 1 (forward, 20 times), fast mode 2 (backward, 20 times).
#include <cmath>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "model/dataset/data_set.h"
#include "model/dataset/simulated_port.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/exchange_points.h"
#include "model/interfaces/system_numbers.h"
#include "model/interfaces/track_position.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/map_view_context.h"
#include "viewer/replay_mobiles.h"
#include "viewer/viewer.h"

namespace {

TEnlaceMovilesReplay g_enlace_replay_rc;

// Replay state codes (Estado_GPS): paused, no replay or not animating.
constexpr int kReplayPausadoRC = 2;
constexpr int kSinReplayRC = 3;
// The source kind of a replay mobile.
constexpr int kFuenteReplayRC = 3;
// Text {R233}: the track has no times; caption {E1}; OK with the information icon, in front.
constexpr const char* kSeccionMovingMapRC = "MovingMap";
constexpr int kTextoSinTiemposRC = 233;
constexpr const char* kSeccionTituloRC = "DezorOZI";
// A replayed track of at least this many points is navigated along as well.
constexpr int kPuntosNavegacionRC = 3;
// Close-page callback: every page.
constexpr int kTodasPaginasRC = -1;

const char* TextoRC(const char* seccion, int numero) {
    const char* t = Texto_Idioma_Seccion(seccion, numero);
    return t != nullptr ? t : "";
}

// The time of the timed point at or before which the moment lies (its index in indice); false when the
// element has no timed point at or before it.
bool TiempoPuntoRC(const TPuntosIntercambio& puntos, int indice, double& tiempo) {
    TPuntoIntercambio p;
    if (!puntos.PuntoIntercambio(indice, p) || !(p.tiempo > 0.0) || !std::isfinite(p.tiempo) || !p.punto.Rellenado())
        return false;
    tiempo = p.tiempo;
    return true;
}

// The time of the point that lies paso timed points away from the one at or before the moment; false when
// there is none that way.
bool TiempoVecinoRC(const TPuntosIntercambio& puntos, double momento, int paso, double& tiempo) {
    TPosicionTrack posicion;
    const int n = puntos.NumPuntosIntercambio();
    int actual = -1;
    if (PosicionEnTiempo(puntos, momento, posicion)) {
        actual = posicion.indice;
    } else {
        // Before the first timed point, or after the last one.
        double inicio = 0.0, fin = 0.0;
        if (!TiemposExtremos(puntos, inicio, fin)) return false;
        if (momento < inicio) {
            if (paso < 0) return false;
            for (int i = 0; i < n; ++i)
                if (TiempoPuntoRC(puntos, i, tiempo)) return true;
            return false;
        }
        actual = n;
    }
    for (int i = actual + (paso > 0 ? 1 : -1); i >= 0 && i<n; i += paso> 0 ? 1 : -1)
        if (TiempoPuntoRC(puntos, i, tiempo)) return true;
    return false;
}

// Whether the element has two timed points (a track that can be replayed).
bool TieneTiemposRC(const TElementoGPS* elemento) {
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(elemento);
    double inicio = 0.0, fin = 0.0;
    return puntos != nullptr && TiemposExtremos(*puntos, inicio, fin) && fin > inicio;
}

} // namespace

void SetEnlaceMovilesReplay(const TEnlaceMovilesReplay& enlace) {
    g_enlace_replay_rc = enlace;
}

const TEnlaceMovilesReplay& EnlaceMovilesReplay() {
    return g_enlace_replay_rc;
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Reproduccion(TCommandOrvandaladv& comanda) {
    const bool inicia = comanda.comanda == COMANDA_REPRODUCIR || comanda.comanda == COMANDA_REPRODUCIR_TRACK ||
                        comanda.comanda == COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO;
    if (inicia && EnlaceMovilesReplay().anyade_fix == nullptr) {
        if (Datos() != nullptr) Datos()->MessageBox(kSinEnlaceMovilesReplay, "", MENSAJE_ERROR);
        return true;
    }
    switch (comanda.comanda) {
    case COMANDA_REPRODUCIR:
        Reanuda_Reproduccion();
        Actu_Checks();
        return true;
    case COMANDA_REPRODUCIR_PAUSA:
        PausaReproduccion(comanda);
        Actu_Checks();
        return true;
    case COMANDA_PARAR_REPRODUCCION:
        Para_Reproduccion();
        Actu_Checks();
        return true;
    case COMANDA_REPRODUCIR_A:
        Conmuta_Reproduccion_A();
        Actu_Checks();
        return true;
    case COMANDA_REPRODUCIR_B:
        Conmuta_Reproduccion_B();
        Actu_Checks();
        return true;
    case COMANDA_REPRODUCIR_AVANZA:
    case COMANDA_REPRODUCIR_RETROCEDE:
        Paso_Punto_Reproduccion(comanda.comanda == COMANDA_REPRODUCIR_AVANZA ? 1 : -1);
        return true;
    case COMANDA_REPRODUCIR_TRACK:
        if (comanda.elemento != nullptr) Reproduce_Track(comanda.elemento);
        return true;
    case COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO:
        if (comanda.elemento != nullptr) Reproduce_Desde_Punto(comanda.elemento);
        return true;
    case COMANDA_SIMULACION_A_MOVIL:
        SincronizaReproduccion();
        Repinta_Visor();
        return true;
    default:
        return false;
    }
}

int TVisor_Orvandal_Comun::Estado_GPS() {
    if (Datos() == nullptr || !Datos()->Flota().AnimacionActiva()) return kSinReplayRC;
    return Datos()->replay.pausado ? kReplayPausadoRC : kSinReplayRC;
}

// ---- Start, pause and stop ----------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Inicia_Seguimiento_Reproduccion() {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return false;
    datos->replay.pausado = datos->replay.avanza = datos->replay.rebobina = false;
    TControlFlotaBase& flota = datos->Flota();
    const TConfigPuerto* puerto = Config().GetComPort(0);
    const bool simulador = puerto != nullptr && puerto->puerto == TPuertoSimulado::kPuerto;
    if (!simulador || flota.EsActivo()) {
        bool repinta = false;
        Paso_Reproduccion(0, repinta);
    } else {
        datos->Conmuta_Movil(0, true, ContextoMapa(), true, 0);
    }
    // One replay at a time: another element's replay mobile stops, and is no longer followed.
    TElementoGPS* anterior = ElementoFoco();
    flota.ParaAnimaciones();
    TElementoGPS* movil = datos->Prepara_Animacion(false);
    if (anterior != nullptr && anterior != movil && flota.EstadoReplay(anterior) != nullptr) SetElementoFoco(nullptr);
    if (movil != nullptr) Datos_Modificados(movil, 0);
    TElementoGPS* propio = flota.MovilEnIndice(0);
    const auto& enlace = EnlaceMovilesReplay();
    const bool de_navegacion = propio != nullptr && enlace.elemento_navegado != nullptr &&
                               enlace.elemento_navegado(propio) == datos->GetAnimationTrack();
    if (int(Config().Virtual_Partner_Mode) != 0 && de_navegacion) {
        flota.SetMovilActual(propio);
        Camara_Sigue_Movil_Actual(false);
        reproduccion_sincronizada = false;
    } else if (movil != nullptr) {
        if (IDC_Orvandal* dc = ContextoMapa()) dc->userChanges = 0;
        EnfocaElemento(movil, true, -1);
    }
    return EnciendeCPU100();
}

bool TVisor_Orvandal_Comun::Reproduce_Elemento(TElementoGPS* elemento) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr || elemento == nullptr) return false;
    TTemps64_UTC ahora;
    ahora.Set_Ahora();
    datos->replay.tiempo = ahora.segs;
    datos->replay.elemento = elemento;
    Inicia_Seguimiento_Reproduccion();
    datos->Flota().IniciaNavegacion(elemento, 0);
    Config().IsRoutingNow = "";
    return true;
}

bool TVisor_Orvandal_Comun::Reanuda_Reproduccion() {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return false;
    TVectorElementosGPS tracks(10, 10, false);
    datos->CollectTracks(tracks);
    if (tracks.Count() == 0) return false;
    if (!datos->Flota().AnimacionActiva() || datos->GetAnimationTrack() == nullptr) {
        TElementoGPS* track = tracks[0];
        const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(track);
        double inicio = 0.0, fin = 0.0;
        if (puntos == nullptr || !TiemposExtremos(*puntos, inicio, fin)) return false;
        datos->replay.elemento = track;
        datos->replay.tiempo = inicio;
    }
    Inicia_Seguimiento_Reproduccion();
    return true;
}

// The fast modes: the command's mode toggles, the other one and the pause are cleared.
static bool Conmuta_Modo_Rapido_RC(TVisor_Orvandal_Comun& visor, bool avanza) {
    TDatos_Orvandal* datos = visor.Datos();
    if (datos == nullptr) return false;
    if (!visor.Modo_CPU100() && !visor.Reanuda_Reproduccion()) return false;
    TDatos_Orvandal::TEstadoReplay& r = datos->replay;
    if (avanza) {
        r.avanza = !r.avanza;
        r.rebobina = false;
    } else {
        r.rebobina = !r.rebobina;
        r.avanza = false;
    }
    r.pausado = false;
    return datos->Flota().AnimacionActiva();
}

bool TVisor_Orvandal_Comun::Conmuta_Reproduccion_A() {
    return Conmuta_Modo_Rapido_RC(*this, true);
}

bool TVisor_Orvandal_Comun::Conmuta_Reproduccion_B() {
    return Conmuta_Modo_Rapido_RC(*this, false);
}

void TVisor_Orvandal_Comun::PausaReproduccion(TCommandOrvandaladv& /*comanda*/) {
    TDatos_Orvandal* datos = Datos();
    // State 0: a tilt animation runs, the replay is left as it is.
    if (datos == nullptr || Estado_GPS() == 0) return;
    TDatos_Orvandal::TEstadoReplay& r = datos->replay;
    r.pausado = !r.pausado;
    r.avanza = r.rebobina = false;
    if (!r.pausado) EnciendeCPU100();
}

void TVisor_Orvandal_Comun::Para_Reproduccion() {
    TDatos_Orvandal* datos = Datos();
    if (datos != nullptr) {
        datos->Flota().ParaAnimaciones();
        datos->replay.pausado = datos->replay.avanza = datos->replay.rebobina = false;
        datos->replay.elemento = nullptr;
        datos->replay.tiempo = 0.0;
    }
    Para_Navegacion(false, false);
    Verifica_Camara_Exclava();
}

// ---- Replays of an element ----------------------------------------------------------------------------

void TVisor_Orvandal_Comun::Reproduce_Desde_Punto(TElementoGPS* elemento) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return;
    TElementoGPS* track = datos->TrackOfElement(elemento);
    if (track == nullptr) return;
    const bool seleccionado = ObjetoSeleccionado() == elemento || ObjetoSeleccionado() == track;
    const int64_t indice = seleccionado ? SubSeleccionado() : -1;
    if (indice < 0) return;
    if (!TieneTiemposRC(track)) {
        datos->MessageBox(TextoRC(kSeccionMovingMapRC, kTextoSinTiemposRC), TextoRC(kSeccionTituloRC, 1),
                          MENSAJE_AVISO_SISTEMA);
        return;
    }
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(track);
    TPuntoIntercambio p;
    if (indice >= puntos->NumPuntosIntercambio() || !puntos->PuntoIntercambio(int(indice), p)) return;
    datos->replay.tiempo = p.tiempo;
    datos->replay.elemento = track;
    Inicia_Seguimiento_Reproduccion();
    if (puntos->NumPuntosIntercambio() >= kPuntosNavegacionRC) datos->Flota().IniciaNavegacion(track, 0);
}

void TVisor_Orvandal_Comun::Reproduce_Track(TElementoGPS* elemento) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return;
    TElementoGPS* track = datos->TrackOfElement(elemento);
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(track);
    if (puntos == nullptr || puntos->NumPuntosIntercambio() < 2) return;
    if (!TieneTiemposRC(track)) {
        datos->MessageBox(TextoRC(kSeccionMovingMapRC, kTextoSinTiemposRC), TextoRC(kSeccionTituloRC, 1),
                          MENSAJE_AVISO_SISTEMA);
        return;
    }
    double inicio = 0.0, fin = 0.0;
    TiemposExtremos(*puntos, inicio, fin);
    datos->replay.tiempo = inicio;
    datos->replay.elemento = track;
    Inicia_Seguimiento_Reproduccion();
    auto& cb = Callbacks().close_page;
    if (cb) cb.funcion(cb.app, kTodasPaginasRC, nullptr, nullptr);
    if (puntos->NumPuntosIntercambio() >= kPuntosNavegacionRC) {
        bool repinta = false;
        Paso_Reproduccion(0, repinta);
        datos->Flota().IniciaNavegacion(track, 0);
    }
}

// ---- Steps of the replay -------------------------------------------------------------------------------

bool TVisor_Orvandal_Comun::Paso_Punto_Reproduccion(int paso) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr || !datos->Flota().AnimacionActiva()) return false;
    TElementoGPS* track = datos->GetAnimationTrack();
    if (track == nullptr || track->Tipo_Obj() != OBJ_TRACK) return false;
    const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(track);
    double tiempo = 0.0;
    if (puntos == nullptr || !TiempoVecinoRC(*puntos, datos->replay.tiempo, paso, tiempo)) return false;
    datos->replay.tiempo = tiempo;
    TControlFlotaBase& flota = datos->Flota();
    TElementoGPS* movil = flota.MovilReplay(track, false);
    TPosicionTrack posicion;
    posicion.mascara = TPosicionTrack::kMascaraReplay;
    if (movil != nullptr && PosicionEnTiempo(*puntos, tiempo, posicion)) {
        flota.ActualizaReplay(movil, posicion);
        Nuevo_Punto_Moving_Map(movil, posicion, true, true);
    }
    Repinta_Visor();
    return true;
}

bool TVisor_Orvandal_Comun::Nuevo_Punto_Moving_Map(TElementoGPS* movil, const TPosicionTrack& fix, bool acepta,
                                                   bool procesa) {
    int etapa = 2;
    bool anyadido = false;
    try {
        if (movil == nullptr) return false;
        const auto& enlace = EnlaceMovilesReplay();
        anyadido = enlace.anyade_fix != nullptr && enlace.anyade_fix(movil, fix, acepta) && acepta;
        etapa = 4;
        TPuntoCoord punto;
        float rumbo = 0.0f;
        int fuente = -1;
        if (procesa && Datos() != nullptr && Datos()->Flota().FixMovil(movil, punto, rumbo, fuente) &&
            fuente != kFuenteReplayRC)
            NuevoPuntoGPS(movil, true, false);
    } catch (...) {
        DString linea("catch(...) en TVisor_Orvandal_Comun::Nuevo_Punto_Moving_Map ");
        linea << etapa;
        RegistraComun(linea.c_str(), true);
        return etapa == 4 ? anyadido : false;
    }
    return anyadido;
}

void TVisor_Orvandal_Comun::SincronizaReproduccion() {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return;
    TControlFlotaBase& flota = datos->Flota();
    TElementoGPS* propio = flota.MovilEnIndice(0);
    TElementoGPS* simulacion = flota.MovilSimulacion();
    const auto& enlace = EnlaceMovilesReplay();
    if (propio == nullptr || simulacion == nullptr || enlace.distancia_navegada == nullptr ||
        enlace.elemento_navegado == nullptr)
        return;
    const float distancia = enlace.distancia_navegada(propio);
    if (enlace.fija_distancia_navegada != nullptr) enlace.fija_distancia_navegada(simulacion, distancia);
    auto* track = dynamic_cast<TTrack*>(enlace.elemento_navegado(propio));
    if (track == nullptr || track->NumPuntos() == 0) return;
    // The first point whose distance from the start is not below the distance; the last when none is.
    int indice = track->NumPuntos() - 1;
    for (int i = 0; i < track->NumPuntos(); ++i)
        if (track->Distancia_En_Perfil(i) >= distancia) {
            indice = i;
            break;
        }
    TPuntoIntercambio p;
    if (track->PuntoIntercambio(indice, p) && p.tiempo > 0.0) datos->replay.tiempo = p.tiempo;
}

bool TVisor_Orvandal_Comun::Paso_Reproduccion(uint32_t transcurrido, bool& repinta) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return false;
    TControlFlotaBase& flota = datos->Flota();
    const auto& enlace = EnlaceMovilesReplay();
    bool moviendo = false;
    if (!reproduccion_sincronizada && enlace.distancia_navegada != nullptr) {
        TElementoGPS* propio = flota.MovilEnIndice(0);
        if (propio != nullptr && enlace.distancia_navegada(propio) >= 0.0f) {
            SincronizaReproduccion();
            reproduccion_sincronizada = true;
        }
    }
    const bool replay = flota.AnimacionActiva();
    TElementoGPS* actual = flota.MovilActual();
    if (!replay && actual != nullptr && bool(Config().Animate_Extrapolating) && flota.EsActivo() &&
        enlace.paso_extrapolacion != nullptr && !datos->Mapas().CalculandoDetallado() &&
        enlace.paso_extrapolacion(actual)) {
        repinta = true;
        moviendo = true;
    }
    if (replay) {
        // The replay mobile of the replayed element (else the current one when it replays): the data set has
        // one replay clock, and each timer call advances it, so it is advanced once a step.
        TElementoGPS* movil = flota.MovilReplay(datos->GetAnimationTrack(), false);
        if (movil == nullptr && actual != nullptr && flota.EstadoReplay(actual) != nullptr) movil = actual;
        if (movil != nullptr) {
            bool actualiza = false, listo = false;
            TPosicionTrack fix;
            if (datos->Ev_Timer_Animador(movil, int(transcurrido), actualiza, fix, listo)) moviendo = true;
            if (listo) Nuevo_Punto_Moving_Map(movil, fix, true, true);
            if (actualiza) repinta = true;
        }
    }
    return moviendo;
}
