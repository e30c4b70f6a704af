// The camera follow (viewer_follow.h): the view's follow of an element (the own mobile, another mobile or
// friend, a replay, or a running camera flight): keeping the followed element valid, the follow step that
// centres, turns and scales the view on it, the screen anchors and the follow-ahead test that picks one of
// them, and the commands that start following (154, 280, 2512). User-interface thread.
#include <cmath>
#include <string>

#include "base/program_log.h"
#include "base/system_helpers.h"
#include "base/time_values.h"
#include "graphics/vector_math.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/camera_flight.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_follow.h"

namespace {

// "CenterMode_MovingMap": the view keeps the position ahead of the mark.
constexpr int kCentradoAdelantado = 2;
// The follow mode that never follows ahead.
constexpr int kModoSinAdelanto = 2;
// The fleet's GPS states (TControlFlotaBase::EstadoGPS) of a source that runs without a live fix: connecting,
// not connected, no fix.
constexpr int kEstadoGPSConectando = 2;
constexpr int kEstadoGPSSinFix = 4;

// The follow mode remembered across calls (program-wide).
int modo_seguimiento = 0;

// Element type codes of a mobile and of a friend.
constexpr TTipoObjetoGPS kTipoMovilFollow = TTipoObjetoGPS(12);
constexpr TTipoObjetoGPS kTipoAmigoFollow = TTipoObjetoGPS(68);
// An element's bearing at or below this is none.
constexpr float kSinRumboFollow = -10.0f;
// Heading differences up to this (radians) are left alone.
constexpr float kToleranciaRumboFollow = 0.02f;
// Scales, rotation speeds and tilt speeds up to this count as none.
constexpr float kCeroFollow = 1e-4f;
// Below this camera distance the map turns ten times faster.
constexpr float kDistanciaCercaFollow = 10.0f;
constexpr float kFactorGiroCercaFollow = 10.0f;
// The data set's replay speed factor the turn is divided by (1 as the data set is made).
constexpr float kFactorVelocidadFollow = 1.0f;
// Fraction of the drawing rectangle left out on each side before centring (modes 3 and 1).
constexpr double kMargenModo3Follow = 0.4999;
constexpr double kMargenModo1Follow = 0.15;
// Centring modes of "CenterMode_MovingMap".
constexpr int kSinCentradoFollow = 0;
constexpr int kCentradoCajaFollow = 1;
constexpr int kCentradoSiempreAdelantadoFollow = 2;
constexpr int kCentradoSiempreFollow = 3;
// Map window states: the normal map and the flight mode.
constexpr int kEstadoMapaNormalFollow = 0;
constexpr int kEstadoModoVueloFollow = 25;
// A screen anchor whose x is at or below this is not set: the middle of the view is used.
constexpr int32_t kAnclaSinFijarFollow = -1000;
// Warning type of the lost followed element.
constexpr int kTipoWarningFollow = 1;
constexpr const char* kTextoObjetoPerdidoFollow =
    "TVisor_Orvandal_Comun::Verifica_Camara_Exclava !Verifica_Objeto(ObjetoCamaraEx)";
constexpr const char* kTextoSinObjetoFollow =
    "TVisor_Orvandal_Comun::Click_Command_MovingMap_CenterGPS_Recenter !ObjetoCamaraEx";

// Whether a mobile runs: the fleet's interface does not give its active flag, so a mobile counts as
// running while it has a position to show.
bool MovilActivoFollow(TElementoGPS* movil) {
    TRectCoord rect;
    return movil != nullptr && movil->Incre_Extremos(rect);
}

float NormalizaRumboFollow(float rumbo) {
    const float dos_pi = float(2.0 * kPi);
    while (rumbo > float(kPi))
        rumbo -= dos_pi;
    while (rumbo < -float(kPi))
        rumbo += dos_pi;
    return rumbo;
}

} // namespace

bool TSeguimientoVisor::Sigue_Adelantado(int modo) {
    const bool especial = visor_.Ventana_Mapa_Especial(modo);
    if (int(Config().CenterMode_MovingMap) != kCentradoAdelantado || visor_.ElementoFoco() == nullptr) return false;
    if (modo != 0)
        modo_seguimiento = modo;
    else
        modo = modo_seguimiento;
    return int(Config().TrackUp_MovingMap) != 0 && !especial && modo != kModoSinAdelanto;
}

void TSeguimientoVisor::Pon_Anclas_Movil(const TPointIG& normal, const TPointIG& adelantado) {
    anclas_movil_[0] = normal;
    anclas_movil_[1] = adelantado;
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!dc) return;
    // A view that a flight moves, or that the user or a fit holds away from the followed position, keeps
    // showing what it shows (a page's new layout after Fit all once carried the fitted view a fifth of its
    // height north); the follow takes the new anchor when it places the view again.
    const bool vuela = visor_.Volando();
    if (vuela || (dc->userChanges & 1) != 0) return;
    // The anchor the follow places the followed position at.
    dc->SetProjectionCentre(Sigue_Adelantado(0) ? adelantado : normal);
    dc->DistanceFromScale();
    dc->UpdateCamera();
}

void TSeguimientoVisor::Verifica_Camara_Exclava() {
    TDatos_Orvandal* datos = visor_.Datos();
    if (!visor_.ElementoFoco()) return;
    if (!visor_.Es_Elemento_Vivo(visor_.ElementoFoco(), -1)) {
        Warning_Orvandal(kWarningObjetoCamaraPerdido, kTextoObjetoPerdidoFollow, kTipoWarningFollow);
        visor_.SetElementoFoco(nullptr);
        return;
    }
    if (visor_.ElementoFoco()->Tipo_Obj() != kTipoMovilFollow || !datos) return;
    TControlFlotaBase& flota = datos->Flota();
    TPuntoCoord punto;
    float rumbo = 0.0f;
    int fuente = 0;
    if (MovilActivoFollow(visor_.ElementoFoco())) return;
    if (flota.FixMovil(visor_.ElementoFoco(), punto, rumbo, fuente) && flota.FuenteActiva(fuente)) return;
    visor_.SetElementoFoco(nullptr);
}

bool TSeguimientoVisor::Recenter_CamaraExaclava() {
    TDatos_Orvandal* datos = visor_.Datos();
    int paso = 0;
    bool centrado = false;
    try {
        IDC_Orvandal* dc = visor_.ContextoMapa();
        // The recentre command may change the followed element: the step then starts once more.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            paso = 1;
            Verifica_Camara_Exclava();
            if (!visor_.ElementoFoco()) {
                if (datos && datos->Flota().EsActivo() && visor_.EstadoWinMapa() == kEstadoMapaNormalFollow)
                    Camara_Sigue_Movil_Actual(true);
                return false;
            }
            if (!dc) return false;
            paso = 2;
            const bool es_transicion = visor_.Transicion() && visor_.ElementoFoco() == visor_.Transicion();
            if (visor_.Ventana_Mapa_Especial(0) && !es_transicion) return false;

            paso = 3;
            TPuntoCoord posicion;
            float rumbo = kSinRumboFollow, velocidad = -1.0f, escala = -1.0f;
            bool mantiene_rumbo = true;
            EPreferedPosView modo_seguimiento_elemento = EPreferedPosView(1);
            if (!visor_.ElementoFoco()->GetCoordsView(dc->mode == 2 ? 3 : 1, posicion, rumbo, mantiene_rumbo, velocidad,
                                                      modo_seguimiento_elemento, 0, escala))
                return false;
            const int animacion = escala > kCeroFollow ? 1 : 3;

            paso = 4;
            bool sin_mover = visor_.movingMapPaused, sin_zoom = visor_.movingMapPaused,
                 sin_giro = visor_.movingMapPaused;
            if (dc->userChanges != 0) {
                TTempsUTC ahora;
                ahora.Set_Ahora();
                if (ahora > dc->recentreTime) {
                    if (dc->userChanges & 1) {
                        TElementoGPS* antes = visor_.ElementoFoco();
                        Click_Command_MovingMap_CenterGPS_Recenter();
                        if (visor_.ElementoFoco() != antes) {
                            if (vuelta == 0) continue;
                            return false;
                        }
                    } else {
                        dc->userChanges = 0;
                        sin_mover = false;
                    }
                }
                if (dc->userChanges != 0) {
                    sin_mover = (dc->userChanges & 1) != 0;
                    sin_zoom = (dc->userChanges & 2) != 0;
                    sin_giro = (dc->userChanges & 4) != 0;
                }
            }
            if (std::fabs(visor_.PasoGiro()) > kCeroFollow) sin_zoom = sin_giro = true;

            paso = 5;
            TConfig& config = Config();
            const int modo_centrado = int(config.CenterMode_MovingMap);
            bool girando = false;
            if (!sin_mover && rumbo > kSinRumboFollow) {
                const float b = NormalizaRumboFollow(rumbo);
                const bool rumbo_arriba =
                    int(config.TrackUp_MovingMap) != 0 &&
                    (modo_centrado == kCentradoSiempreAdelantadoFollow || modo_centrado == kCentradoSiempreFollow);
                const float objetivo = rumbo_arriba ? -b : 0.0f;
                bool gira = !sin_giro;
                if (gira && int(config.ModeBearing) == 1 && mantiene_rumbo) gira = false;
                const uint32_t tick = GetTickCountAdv();
                if (gira) {
                    const float d = AngleDifference(dc->heading, objetivo);
                    if (std::fabs(d) > kToleranciaRumboFollow) {
                        float maximo = float(tick - tick_giro_seguimiento_) * float(config.MapRotatingSpeed) * 0.001f;
                        if (dc->cameraDistance < kDistanciaCercaFollow) maximo *= kFactorGiroCercaFollow;
                        maximo /= kFactorVelocidadFollow;
                        const bool salta = bool(config.AutoRotate_Acelerometro) && dc->mode != 0 &&
                                           std::fabs(visor_.velocidad_inclinacion) <= kCeroFollow;
                        if (std::fabs(d) <= maximo || salta) {
                            dc->SetHeading(objetivo);
                        } else {
                            dc->SetHeading(dc->heading - (d > 0.0f ? maximo : -maximo));
                            girando = true;
                        }
                    }
                }
                tick_giro_seguimiento_ = tick;
            }

            paso = 6;
            float escala_auto = -1.0f;
            if (!sin_zoom && datos) {
                // The mobile's flight-mode distances and its distance along a followed track are not
                // given through the fleet's interface: they count as none.
                float escala_mapa = -1.0f;
                if (!datos->Mapas().SinMapas()) {
                    const double r = datos->Mapas().ResolucionMapaActual();
                    if (std::isfinite(r) && r > 0.0) escala_mapa = float(r);
                }
                bool vuelo = false;
                escala_auto = dc->AutoZoomScale(velocidad, vuelo, -1.0f, -1.0f, -1.0f, escala_mapa);
                if (escala_auto > 0.0f) escala = escala_auto;
                if (vuelo) {
                    if (visor_.EstadoWinMapa() != kEstadoModoVueloFollow) visor_.SetEstado(kEstadoModoVueloFollow);
                } else if (visor_.EstadoWinMapa() == kEstadoModoVueloFollow) {
                    visor_.SetEstado(kEstadoMapaNormalFollow);
                }
            }

            paso = 7;
            if (sin_mover || modo_centrado == kSinCentradoFollow) return false;
            TPointIG ancla = Sigue_Adelantado(int(modo_seguimiento_elemento)) ? anclas_movil_[1] : anclas_movil_[0];
            const TRectIG r = dc->GetDrawRect();
            if (ancla.x <= kAnclaSinFijarFollow) ancla = TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            if (modo_centrado != kCentradoSiempreAdelantadoFollow && dc->mode == 0 && !(escala_auto > 0.0f)) {
                const double margen = modo_centrado == kCentradoSiempreFollow ? kMargenModo3Follow : kMargenModo1Follow;
                const double mx = double(r.right - r.left) * margen, my = double(r.bottom - r.top) * margen;
                TPointIG p;
                if (dc->GeoToScreen(posicion, p) && p.x >= r.left + mx && p.x <= r.right - mx && p.y >= r.top + my &&
                    p.y <= r.bottom - my)
                    return false;
            }

            paso = 8;
            visor_.ElementoFoco()->SetViewedPos(posicion);
            const uint8_t opciones[3] = {0, 0, 1};
            dc->CenterOnAnimated(posicion, ancla, escala > kCeroFollow ? escala : -1.0f, opciones, animacion);
            centrado = true;
            if (dc->IsAnimating() || girando) visor_.EnciendeCPU100();
            return true;
        }
    } catch (...) {
        const std::string linea =
            "catch(...) en TVisor_Orvandal_Comun::Recenter_CamaraExaclava " + std::to_string(paso);
        RegistraComun(linea.c_str(), true);
    }
    return centrado;
}

void TSeguimientoVisor::Camara_Sigue_Movil_Actual(bool animado) {
    TDatos_Orvandal* datos = visor_.Datos();
    if (!datos) return;
    TControlFlotaBase& flota = datos->Flota();
    TElementoGPS* movil = flota.MovilActual();
    if (!movil || !flota.EsActivo() || !MovilActivoFollow(movil)) return;
    if (visor_.Transicion() && visor_.ElementoFoco() == visor_.Transicion()) return;
    visor_.EnfocaElemento(movil, animado, -1);
}

void TSeguimientoVisor::Sigue_Flota() {
    TDatos_Orvandal* datos = visor_.Datos();
    if (datos && datos->Flota().EsActivo())
        Camara_Sigue_Movil_Actual(true);
    else
        visor_.SetElementoFoco(nullptr);
    visor_.Repinta_Visor();
}

void TSeguimientoVisor::Click_Command_MovingMap_CenterGPS_Recenter() {
    TDatos_Orvandal* datos = visor_.Datos();
    TConfig& config = Config();
    if (int(config.CenterMode_MovingMap) == kSinCentradoFollow) {
        config.CenterMode_MovingMap = kCentradoSiempreAdelantadoFollow;
        visor_.Actu_Checks();
    }
    if (IDC_Orvandal* dc = visor_.ContextoMapa()) {
        dc->flinging = false;
        dc->userChanges = 0;
    }
    // A receiver that runs without a live fix (lost, or not fixed yet) gives the follow nothing to bring the
    // view back to: the current mobile's last known position is shown instead of nothing.
    const int estado_gps = datos ? datos->Flota().EstadoGPS() : 0;
    if (estado_gps >= kEstadoGPSConectando && estado_gps <= kEstadoGPSSinFix) {
        TPuntoCoord ultima;
        if (datos->Flota().PosicionMovilActualCorregida(ultima) && ultima.Rellenado()) {
            visor_.CentraEnCoordenada(ultima);
            visor_.Repinta_Visor();
            visor_.Actu_Checks();
            return;
        }
    }
    if (bool(config.Smooth_Camera_Pannings)) {
        Verifica_Camara_Exclava();
        if (!visor_.ElementoFoco()) {
            Warning_Orvandal(kWarningSinObjetoCamara, kTextoSinObjetoFollow, kTipoWarningFollow);
            return;
        }
        TElementoGPS* transicion = visor_.Transicion();
        if (visor_.ElementoFoco() != transicion) {
            visor_.EnfocaElemento(visor_.ElementoFoco(), true, -1);
        } else {
            TElementoGPS* elegido =
                visor_.FocoAntesTransicion() ? visor_.FocoAntesTransicion() : visor_.DestinoTransicion();
            if (elegido == transicion) {
                visor_.SetElementoFoco(nullptr);
                Sigue_Flota();
            }
            visor_.EnfocaElemento(elegido, false, -1);
        }
    }
    visor_.Repinta_Visor();
    visor_.Actu_Checks();
}

void TSeguimientoVisor::Sigue_Movil(TElementoGPS* movil) {
    TDatos_Orvandal* datos = visor_.Datos();
    if (!movil || !datos) return;
    TControlFlotaBase& flota = datos->Flota();
    const bool era_actual = flota.MovilActual() == movil;
    flota.SetMovilActual(movil);
    visor_.SetObjetoSeleccionado(movil, -1, true);
    visor_.EnfocaElemento(movil, true, -1);
    if (!era_actual) {
        TPuntoCoord punto;
        float rumbo = 0.0f;
        int fuente = 0;
        if (flota.FixMovil(movil, punto, rumbo, fuente) && punto.Rellenado()) visor_.CentraEnCoordenada(punto);
    }
    visor_.Repinta_Visor();
}

void TSeguimientoVisor::Centra_Elemento(TElementoGPS* elemento) {
    if (elemento && elemento == visor_.ElementoFoco()) {
        Sigue_Flota();
        return;
    }
    const TTipoObjetoGPS tipo = elemento ? elemento->Tipo_Obj() : OBJ_NINGUNO;
    if (tipo == kTipoMovilFollow || tipo == kTipoAmigoFollow) {
        visor_.EnfocaElemento(elemento, true, -1);
        if (IDC_Orvandal* dc = visor_.ContextoMapa()) dc->userChanges = 0;
        visor_.Repinta_Visor();
        return;
    }
    // A waypoint: the anchor on its position; anything else: on the ground under the last pressed point.
    TPuntoCoord punto;
    if (tipo == OBJ_BALIZA) {
        const TPuntoCoord* p = elemento->CoordPtr(-1);
        if (!p) return;
        punto = *p;
    } else if (!visor_.GetAltitudeAtScreenPoint(visor_.PuntoPulsado(), punto)) {
        return;
    }
    visor_.Pon_Ancla(punto, true);
}

bool TSeguimientoVisor::Ejecuta_Comanda_Seguimiento(TCommandOrvandaladv& comanda) {
    switch (comanda.comanda) {
    case COMANDA_SEGUIR_ELEMENTO:
        Centra_Elemento(comanda.elemento);
        return true;
    case COMANDA_MOVIL_ACTUAL:
        if (comanda.elemento && comanda.elemento->Tipo_Obj() == kTipoMovilFollow) Sigue_Movil(comanda.elemento);
        return true;
    case COMANDA_RECENTRAR_GPS:
        Click_Command_MovingMap_CenterGPS_Recenter();
        return true;
    default:
        return false;
    }
}
