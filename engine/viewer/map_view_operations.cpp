// Small operations of the map view that other parts of the viewer call (viewer.h, "Map-view operations"):
// the follow-ahead test, emptying a map's tile list, the option question and the refresh after map tiles
// changed; and the view's follow of an element (viewer.h, "The camera follow"): the own mobile, another
// mobile or friend, a replay, or a running camera flight: keeping the followed element valid, the follow
// step that centres, turns and scales the view on it, and the commands that start following (154, 280,
// 2512). User-interface thread.
#include <cmath>
#include <string>

#include "base/program_log.h"
#include "base/system_helpers.h"
#include "base/time_values.h"
#include "graphics/vector_math.h"
#include "maps/map.h"
#include "model/dataset/data_set.h"
#include "model/dataset/folder_managers.h"
#include "model/dataset/tile_lists.h"
#include "model/elements/attachments.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/camera_flight.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

// "CenterMode_MovingMap": the view keeps the position ahead of the mark.
constexpr int kCentradoAdelantado = 2;
// The follow mode that never follows ahead.
constexpr int kModoSinAdelanto = 2;
// "Select_Pintar_Track_MovingMap": of the mobiles' tracks only the current mobile's is drawn.
constexpr int kSoloTrackMovilActual = 1;
// The destination chooser's usage-event activity.
constexpr const char* kEventoIrARuta = "GoToPlaceRoute";
// The fleet's GPS states (TControlFlotaBase::EstadoGPS) of a source that runs without a live fix: connecting,
// not connected, no fix.
constexpr int kEstadoGPSConectando = 2;
constexpr int kEstadoGPSSinFix = 4;

// The follow mode remembered across calls (program-wide).
int modo_seguimiento = 0;

// The picture view's kind of a photo element.
constexpr int kModoFotoElemento = 1;

// A photo element is shown through a container of its own that holds the photo's file; other elements
// show nothing. What fails is told.
bool Muestra_Foto_Elemento(TVisor_Orvandal_Comun& visor, TElementoGPS* elemento) {
    if (elemento == nullptr || elemento->Tipo_Obj() != OBJ_FOTO) return false;
    TContenedor contenedor(elemento);
    contenedor.Anyade_Fichero(elemento->Nombre().c_str(), nullptr, 0);
    TStringNomFitx fichero = elemento->Nombre();
    DString error;
    if (visor.Muestra_Foto(&contenedor, fichero, error, "", kModoFotoElemento)) return true;
    if (!error.IsEmpty()) visor.ShowError(error.c_str());
    return false;
}

} // namespace

bool TVisor_Orvandal_Comun::Sigue_Adelantado(int modo) {
    const bool especial = Ventana_Mapa_Especial(modo);
    if (int(Config().CenterMode_MovingMap) != kCentradoAdelantado || ElementoFoco() == nullptr) return false;
    if (modo != 0)
        modo_seguimiento = modo;
    else
        modo = modo_seguimiento;
    return int(Config().TrackUp_MovingMap) != 0 && !especial && modo != kModoSinAdelanto;
}

bool TVisor_Orvandal_Comun::Vacia_Tiles_Mapa(TElementoGPS* elemento) {
    TElementoGPS* e = elemento;
    while (e != nullptr && e->Tipo_Obj() != OBJ_MAPA)
        e = e->GetPadre();
    auto* mapa = dynamic_cast<TMapa*>(e);
    if (mapa == nullptr || mapa->TileList() == nullptr) return false;
    mapa->TileList()->Vacia();
    Datos_Modificados(mapa, 0);
    Repinta_Visor();
    return true;
}

int TVisor_Orvandal_Comun::Pregunta_Opcion(VectorS<DString>* opciones, int elegida, const char* titulo,
                                           const char* texto, bool& respondida, bool flag, TFuncEvent* continuacion) {
    const auto& cb = Callbacks().ask_radio;
    respondida = bool(cb);
    if (cb) cb.funcion(cb.app, titulo, texto, opciones, elegida, flag, continuacion);
    return 0;
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Operaciones(TCommandOrvandaladv& comanda) {
    if (comanda.comanda == COMANDA_IR_A_RUTA) {
        GoToPlaceRoute(false);
        return true;
    }
    if (comanda.comanda == COMANDA_VER_FOTO) {
        Muestra_Foto_Elemento(*this, comanda.elemento);
        return true;
    }
    if (comanda.comanda != COMANDA_VACIAR_TESELAS) return false;
    Vacia_Tiles_Mapa(comanda.elemento);
    return true;
}

bool TVisor_Orvandal_Comun::Pinta_Track_Visible(TElementoGPS* track) {
    if (track == nullptr) return false;
    if (Datos() != nullptr && int(Config().Select_Pintar_Track_MovingMap) == kSoloTrackMovilActual) {
        TControlFlotaBase& flota = Datos()->Flota();
        TElementoGPS* actual = flota.MovilActual();
        if (actual != nullptr && flota.MovilDeElemento(track) != nullptr) return flota.TrackDeMovil(actual) == track;
    }
    return track->IsVisible();
}

void TVisor_Orvandal_Comun::GoToPlaceRoute(bool con_balizas) {
    Reporta_Inicio_Navegacion(kEventoIrARuta);
    auto& cb = Callbacks().listas;
    if (!cb || Datos() == nullptr) return;
    TElementoGPS* rutas = &Datos()->Rutas();
    SetPeticionPendiente(kPeticionDestinoRuta, rutas);
    cb.funcion(cb.app, rutas, con_balizas ? kTipoListaDestinosConBalizas : kTipoListaDestinos, nullptr, MENU_FICHERO,
               nullptr, nullptr);
}

void TVisor_OrvandalDuvari::Refresca_Tiles() {
    indice_mapas_cargado_ = false;
    Actu_Rect_Datos(false, nullptr, 0);
    if (Datos() != nullptr) {
        TCjtoChartsBase& mapas = Datos()->Mapas();
        for (int i = 0; i < mapas.NumMapas(); ++i) {
            auto* mapa = dynamic_cast<TMapa*>(mapas.Mapa(i));
            TManagerTileList* lista = mapa != nullptr ? mapa->TileList() : nullptr;
            if (lista == nullptr) continue;
            // The tiles read before are dropped; the list takes the map's tiling again and reads anew.
            lista->Vacia();
            lista->cargado = false;
            mapa->GetTileList();
        }
    }
    IncrementaGeneracionListados();
}

// ---- The camera follow ----

namespace {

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

void TVisor_Orvandal_Comun::Verifica_Camara_Exclava() {
    if (!ElementoFoco()) return;
    if (!Es_Elemento_Vivo(ElementoFoco(), -1)) {
        Warning_Orvandal(kWarningObjetoCamaraPerdido, kTextoObjetoPerdidoFollow, kTipoWarningFollow);
        SetElementoFoco(nullptr);
        return;
    }
    if (ElementoFoco()->Tipo_Obj() != kTipoMovilFollow || !datos_) return;
    TControlFlotaBase& flota = datos_->Flota();
    TPuntoCoord punto;
    float rumbo = 0.0f;
    int fuente = 0;
    if (MovilActivoFollow(ElementoFoco())) return;
    if (flota.FixMovil(ElementoFoco(), punto, rumbo, fuente) && flota.FuenteActiva(fuente)) return;
    SetElementoFoco(nullptr);
}

bool TVisor_Orvandal_Comun::Recenter_CamaraExaclava() {
    int paso = 0;
    bool centrado = false;
    try {
        IDC_Orvandal* dc = ContextoMapa();
        // The recentre command may change the followed element: the step then starts once more.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            paso = 1;
            Verifica_Camara_Exclava();
            if (!ElementoFoco()) {
                if (datos_ && datos_->Flota().EsActivo() && EstadoWinMapa() == kEstadoMapaNormalFollow)
                    Camara_Sigue_Movil_Actual(true);
                return false;
            }
            if (!dc) return false;
            paso = 2;
            const bool es_transicion = Transicion() && ElementoFoco() == Transicion();
            if (Ventana_Mapa_Especial(0) && !es_transicion) return false;

            paso = 3;
            TPuntoCoord posicion;
            float rumbo = kSinRumboFollow, velocidad = -1.0f, escala = -1.0f;
            bool mantiene_rumbo = true;
            EPreferedPosView modo_seguimiento_elemento = EPreferedPosView(1);
            if (!ElementoFoco()->GetCoordsView(dc->mode == 2 ? 3 : 1, posicion, rumbo, mantiene_rumbo, velocidad,
                                               modo_seguimiento_elemento, 0, escala))
                return false;
            const int animacion = escala > kCeroFollow ? 1 : 3;

            paso = 4;
            bool sin_mover = movingMapPaused, sin_zoom = movingMapPaused, sin_giro = movingMapPaused;
            if (dc->userChanges != 0) {
                TTempsUTC ahora;
                ahora.Set_Ahora();
                if (ahora > dc->recentreTime) {
                    if (dc->userChanges & 1) {
                        TElementoGPS* antes = ElementoFoco();
                        Click_Command_MovingMap_CenterGPS_Recenter();
                        if (ElementoFoco() != antes) {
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
            if (std::fabs(paso_giro) > kCeroFollow) sin_zoom = sin_giro = true;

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
                                           std::fabs(velocidad_inclinacion) <= kCeroFollow;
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
            if (!sin_zoom && datos_) {
                // The mobile's flight-mode distances and its distance along a followed track are not
                // given through the fleet's interface: they count as none.
                float escala_mapa = -1.0f;
                if (!datos_->Mapas().SinMapas()) {
                    const double r = datos_->Mapas().ResolucionMapaActual();
                    if (std::isfinite(r) && r > 0.0) escala_mapa = float(r);
                }
                bool vuelo = false;
                escala_auto = dc->AutoZoomScale(velocidad, vuelo, -1.0f, -1.0f, -1.0f, escala_mapa);
                if (escala_auto > 0.0f) escala = escala_auto;
                if (vuelo) {
                    if (EstadoWinMapa() != kEstadoModoVueloFollow) SetEstado(kEstadoModoVueloFollow);
                } else if (EstadoWinMapa() == kEstadoModoVueloFollow) {
                    SetEstado(kEstadoMapaNormalFollow);
                }
            }

            paso = 7;
            if (sin_mover || modo_centrado == kSinCentradoFollow) return false;
            TPointIG ancla = Sigue_Adelantado(int(modo_seguimiento_elemento)) ? anclas_movil[1] : anclas_movil[0];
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
            ElementoFoco()->SetViewedPos(posicion);
            const uint8_t opciones[3] = {0, 0, 1};
            dc->CenterOnAnimated(posicion, ancla, escala > kCeroFollow ? escala : -1.0f, opciones, animacion);
            centrado = true;
            if (dc->IsAnimating() || girando) EnciendeCPU100();
            return true;
        }
    } catch (...) {
        const std::string linea =
            "catch(...) en TVisor_Orvandal_Comun::Recenter_CamaraExaclava " + std::to_string(paso);
        RegistraComun(linea.c_str(), true);
    }
    return centrado;
}

void TVisor_Orvandal_Comun::Camara_Sigue_Movil_Actual(bool animado) {
    if (!datos_) return;
    TControlFlotaBase& flota = datos_->Flota();
    TElementoGPS* movil = flota.MovilActual();
    if (!movil || !flota.EsActivo() || !MovilActivoFollow(movil)) return;
    if (Transicion() && ElementoFoco() == Transicion()) return;
    EnfocaElemento(movil, animado, -1);
}

void TVisor_Orvandal_Comun::Sigue_Flota() {
    if (datos_ && datos_->Flota().EsActivo())
        Camara_Sigue_Movil_Actual(true);
    else
        SetElementoFoco(nullptr);
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::Click_Command_MovingMap_CenterGPS_Recenter() {
    TConfig& config = Config();
    if (int(config.CenterMode_MovingMap) == kSinCentradoFollow) {
        config.CenterMode_MovingMap = kCentradoSiempreAdelantadoFollow;
        Actu_Checks();
    }
    if (IDC_Orvandal* dc = ContextoMapa()) {
        dc->flinging = false;
        dc->userChanges = 0;
    }
    // A receiver that runs without a live fix (lost, or not fixed yet) gives the follow nothing to bring the
    // view back to: the current mobile's last known position is shown instead of nothing.
    const int estado_gps = datos_ ? datos_->Flota().EstadoGPS() : 0;
    if (estado_gps >= kEstadoGPSConectando && estado_gps <= kEstadoGPSSinFix) {
        TPuntoCoord ultima;
        if (datos_->Flota().PosicionMovilActualCorregida(ultima) && ultima.Rellenado()) {
            CentraEnCoordenada(ultima);
            Repinta_Visor();
            Actu_Checks();
            return;
        }
    }
    if (bool(config.Smooth_Camera_Pannings)) {
        Verifica_Camara_Exclava();
        if (!ElementoFoco()) {
            Warning_Orvandal(kWarningSinObjetoCamara, kTextoSinObjetoFollow, kTipoWarningFollow);
            return;
        }
        TElementoGPS* transicion = Transicion();
        if (ElementoFoco() != transicion) {
            EnfocaElemento(ElementoFoco(), true, -1);
        } else {
            TElementoGPS* elegido = FocoAntesTransicion() ? FocoAntesTransicion() : DestinoTransicion();
            if (elegido == transicion) {
                SetElementoFoco(nullptr);
                Sigue_Flota();
            }
            EnfocaElemento(elegido, false, -1);
        }
    }
    Repinta_Visor();
    Actu_Checks();
}

void TVisor_Orvandal_Comun::Sigue_Movil(TElementoGPS* movil) {
    if (!movil || !datos_) return;
    TControlFlotaBase& flota = datos_->Flota();
    const bool era_actual = flota.MovilActual() == movil;
    flota.SetMovilActual(movil);
    SetObjetoSeleccionado(movil, -1, true);
    EnfocaElemento(movil, true, -1);
    if (!era_actual) {
        TPuntoCoord punto;
        float rumbo = 0.0f;
        int fuente = 0;
        if (flota.FixMovil(movil, punto, rumbo, fuente) && punto.Rellenado()) CentraEnCoordenada(punto);
    }
    Repinta_Visor();
}

void TVisor_Orvandal_Comun::Centra_Elemento(TElementoGPS* elemento) {
    if (elemento && elemento == ElementoFoco()) {
        Sigue_Flota();
        return;
    }
    const TTipoObjetoGPS tipo = elemento ? elemento->Tipo_Obj() : OBJ_NINGUNO;
    if (tipo == kTipoMovilFollow || tipo == kTipoAmigoFollow) {
        EnfocaElemento(elemento, true, -1);
        if (IDC_Orvandal* dc = ContextoMapa()) dc->userChanges = 0;
        Repinta_Visor();
        return;
    }
    // A waypoint: the anchor on its position; anything else: on the ground under the last pressed point.
    TPuntoCoord punto;
    if (tipo == OBJ_BALIZA) {
        const TPuntoCoord* p = elemento->CoordPtr(-1);
        if (!p) return;
        punto = *p;
    } else if (!GetAltitudeAtScreenPoint(punto_pulsado_, punto)) {
        return;
    }
    Pon_Ancla(punto, true);
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Seguimiento(TCommandOrvandaladv& comanda) {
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
