// The viewer's commands that navigate the own mobile to places (a waypoint, another mobile, a friend, home)
// and along elements (a route or track, its next or previous point), stop or recalculate the navigation, set
// home, switch the track log and run a navigation's start (the navigation part, viewer_navigation.h; the
// modal overview stays the viewer's). User-interface thread. What the fleet's mobiles answer comes through the
// navigation hook the GPS input registers (navigation_targets.h).
#include "viewer/navigation_targets.h"

#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element_block.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/exchange_points.h"
#include "model/interfaces/system_numbers.h"
#include "model/interfaces/track_position.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "tracks/tracks.h"
#include "viewer/navsim_routing.h"
#include "viewer/viewer.h"
#include "viewer/viewer_navigation.h"
#include "waypoints/waypoint.h"

namespace {

TNavegacionMoviles* g_navegacion_moviles = nullptr;

// Language sections: the program's captions, the menus, the moving map.
constexpr const char* kSeccionTituloDestinos = "DezorOZI";
constexpr const char* kSeccionMenuDestinos = "Menu";
constexpr const char* kSeccionMovingMapDestinos = "MovingMap";
constexpr int kTextoTituloDestinos = 1;
// "Menu": change to another waypoint?; the track log goes on.
constexpr int kTextoCambiaPunto = 571;
constexpr int kTextoContinuaTrackLog = 1208;
// "MovingMap": home set to; no home place yet.
constexpr int kTextoCasaFijadaDestinos = 106;
constexpr int kTextoSinCasa = 120;
// Track-log modes as the switch reads them; the continuing mode keeps appending to the last track log.
constexpr const char* kModoGrabandoDestinos = "1";
constexpr const char* kModoParadoDestinos = "0";
constexpr const char* kModoPausadoDestinos = "-1";
constexpr const char* kModoContinuandoDestinos = "-2";
constexpr int kModoTrackPausado = -1;
// Place kind of a track or route file.
constexpr int kGeoCodeFichero = 12;
// The moving map switched on.
constexpr int kEnciendeMovingMapDestinos = 1;
// "Play"/"Virtual_Partner_Mode": off, and on for the next navigation along a track only.
constexpr int kSinCompanyeroVirtual = 0;
constexpr int kCompanyeroVirtualUnaVez = 2;
// The usage event of the way home.
constexpr const char* kEventoCasa = "GoBackHome";
// The kind of the end of a road route that leads to a point of a route, of a track.
constexpr int32_t kAvisoFinRuta = 802;
constexpr int32_t kAvisoFinTrack = 1700;
// "Rutas"/"Show_Route_Overview": none, on the map (the program's modal zoom), as the file's text; the
// off-road value of "OffRoadOnRoadMode2".
constexpr int kSinVistaGeneral = 0;
constexpr int kVistaGeneralMapa = 1;
constexpr int kVistaGeneralTexto = 2;
constexpr int kModoFueraCarretera = 0;
// A navigation's start: the close-page callback's "every page"; "Menu" text: begin a new track log?; the
// naming of tracks by navigation ("Tracks"/"Default_Naming_Track"); "TripLog_NewNavigationAction": yes,
// ask; the track log stopped, started by the navigation (-3), and the mode that records; the pending route
// navigation view; "UIPagePolivalentDataIndex" with no page chosen.
constexpr int kTodasLasPaginas = -1;
constexpr int kTextoNuevoTrackLog = 658;
constexpr int kNombreTrackPorNavegacion = 5;
constexpr int kNuevoTrackSi = 1;
constexpr int kNuevoTrackPregunta = 2;
constexpr int kModoTrackParado = 0;
constexpr int kModoTrackNavegacion = -3;
constexpr const char* kModoGrabandoNavegacion = "2";
constexpr int kPeticionVistaRutaNavegacion = 72;
constexpr int kSinPaginaDatos = -1;

const char* TextoDestinos(const char* seccion, int numero) {
    const char* t = Texto_Idioma_Seccion(seccion, numero);
    return t != nullptr ? t : "";
}

// The file name of an element without its folder.
std::string NombreSinCarpeta(const TElementoGPS& e) {
    const char* n = e.Nombre().c_str();
    const char* barra = std::strrchr(n, '/');
    const char* contra = std::strrchr(n, '\\');
    if (contra != nullptr && (barra == nullptr || contra > barra)) barra = contra;
    return barra != nullptr ? barra + 1 : n;
}

// The registered navigation of the mobiles; null after telling the user there is none.
TNavegacionMoviles* NavegacionOAviso(TDatos_Orvandal& datos) {
    TNavegacionMoviles* nav = NavegacionMoviles();
    if (nav == nullptr) datos.MessageBox(kSinNavegacionMoviles, "", MENSAJE_ERROR);
    return nav;
}

} // namespace

void SetNavegacionMoviles(TNavegacionMoviles* navegacion) {
    g_navegacion_moviles = navegacion;
}

TNavegacionMoviles* NavegacionMoviles() {
    return g_navegacion_moviles;
}

bool TNavegacionVisor::MovilActualNavega() {
    TNavegacionMoviles* nav = NavegacionMoviles();
    TElementoGPS* movil = visor_.Datos() != nullptr ? visor_.Datos()->Flota().MovilActual() : nullptr;
    return nav != nullptr && movil != nullptr && nav->Navegando(movil);
}

bool TNavegacionVisor::Ejecuta_Comanda_Destinos(TCommandOrvandaladv& comanda) {
    const char* arg = comanda.argumento.c_str();
    TElementoGPS* e = comanda.elemento;
    TNavegacionMoviles* nav = NavegacionMoviles();
    TElementoGPS* movil = visor_.Datos() != nullptr ? visor_.Datos()->Flota().MovilActual() : nullptr;
    switch (comanda.comanda) {
    case COMANDA_REGISTRO_TRACK:
    case COMANDA_TRACKLOG_GRABAR:
    case COMANDA_TRACKLOG_PARAR:
    case COMANDA_TRACKLOG_PAUSAR:
    case COMANDA_TRACKLOG_CONTINUAR:
        Comanda_Track_Log(comanda.comanda, arg);
        return true;
    case COMANDA_PARAR_NAVEGACION:
        visor_.Para_Navegacion(false, false);
        Cierra_Rutas_Navegacion();
        visor_.Repinta_Visor();
        visor_.Actu_Checks();
        return true;
    case COMANDA_PUNTO_SIGUIENTE:
        Navega_Siguiente(1);
        return true;
    case COMANDA_PUNTO_ANTERIOR:
        Navega_Siguiente(-1);
        return true;
    case COMANDA_NAVEGAR_A_BALIZA:
        Navega_A_Waypoint(e);
        return true;
    case COMANDA_NAVEGAR_RUTA:
        Navega_A_Elemento(e);
        return true;
    case COMANDA_INVERTIR_RUTA:
        InvierteRutaElemento(e);
        return true;
    case COMANDA_MENSAJE_MOVIL:
        Navega_A_Movil(e);
        return true;
    case COMANDA_NAVEGAR_A_AMIGO:
        Navega_A_Amigo(e);
        return true;
    case COMANDA_IR_A_CASA:
        Navega_A_Casa();
        return true;
    case COMANDA_DONDE_ESTOY:
    case COMANDA_DONDE_ESTOY_2:
        Casa_En_Posicion_Actual();
        return true;
    case COMANDA_GEOCODIFICA_DESTINO:
        Casa_En_Destino();
        return true;
    case COMANDA_RECALCULAR_RUTA:
        if (nav != nullptr && movil != nullptr) nav->FuerzaRecalculo(movil);
        return true;
    case COMANDA_RECALCULAR_SI_OPCIONES:
        if (visor_.OpcionesRoutingCambiadas()) Recalcula_Ruta();
        return true;
    case COMANDA_REPETIR_AVISO:
        if (nav != nullptr && movil != nullptr) nav->RepiteAviso(movil);
        return true;
    default:
        return false;
    }
}

// ---- The track log ----

void TNavegacionVisor::Comanda_Track_Log(int comanda, const char* argumento) {
    switch (comanda) {
    case COMANDA_TRACKLOG_GRABAR:
        visor_.Set_GravaTrack(kModoGrabandoDestinos, true);
        break;
    case COMANDA_TRACKLOG_PARAR:
        visor_.Set_GravaTrack(kModoParadoDestinos, true);
        break;
    case COMANDA_TRACKLOG_PAUSAR:
        // The menus offer this command as "resume" while the log is paused.
        visor_.Set_GravaTrack(int(Config().GravarTrack_MovingMap) == kModoTrackPausado ? kModoGrabandoDestinos
                                                                                       : kModoPausadoDestinos,
                              true);
        break;
    case COMANDA_TRACKLOG_CONTINUAR:
        visor_.Set_GravaTrack(kModoContinuandoDestinos, true);
        if (visor_.Datos() != nullptr)
            visor_.Datos()->MessageBox(TextoDestinos(kSeccionMenuDestinos, kTextoContinuaTrackLog),
                                       TextoDestinos(kSeccionTituloDestinos, kTextoTituloDestinos),
                                       MENSAJE_AVISO_SISTEMA);
        visor_.Set_GravaTrack(kModoGrabandoDestinos, false);
        break;
    default:
        visor_.Set_GravaTrack(argumento, true);
        break;
    }
}

// ---- Stopping and stepping ----

void TNavegacionVisor::Cierra_Rutas_Navegacion() {
    if (visor_.Datos() == nullptr) return;
    TListaFicheros& rutas = visor_.Datos()->Rutas();
    for (int i = rutas.Count() - 1; i >= 0; --i) {
        TElementoGPS* r = rutas[i];
        if (r == nullptr || r->Tipo_Obj() != OBJ_RUTA) continue;
        if (NombreSinCarpeta(*r) == NombreRutaNavegacion()) visor_.Elimina_Objeto(r, nullptr, false);
    }
}

bool TNavegacionVisor::Navega_Siguiente(int paso) {
    if (visor_.Datos() == nullptr) return false;
    TNavegacionMoviles* nav = NavegacionOAviso(*visor_.Datos());
    if (nav == nullptr) return false;
    TElementoGPS* movil = visor_.Datos()->Flota().MovilActual();
    if (movil == nullptr || !nav->PuedeSaltar(movil, paso)) return false;
    if (bool(Config().AskForChangeWaypoint) &&
        visor_.Datos()->MessageBox(TextoDestinos(kSeccionMenuDestinos, kTextoCambiaPunto),
                                   TextoDestinos(kSeccionTituloDestinos, kTextoTituloDestinos),
                                   MENSAJE_PREGUNTA_SI_NO) != RESPUESTA_SI)
        return false;
    int indice = -1;
    if (TElementoGPS* sigue = nav->Salta(movil, paso, indice)) {
        visor_.Para_Navegacion(false, false);
        Moving_Map_Goto_Ruta(sigue, indice, true);
    }
    visor_.Repinta_Visor();
    visor_.Actu_Checks();
    return true;
}

// ---- Along an element ----

bool TNavegacionVisor::Moving_Map_Goto_Ruta(TElementoGPS* elemento, int indice, bool confirma) {
    auto* linea = dynamic_cast<TTrackRutaBase*>(elemento);
    if (visor_.Datos() == nullptr || linea == nullptr) return false;
    const int n = linea->NumPuntosIntercambio();
    if (n <= 0) return false;
    if (indice < 0 || indice >= n) indice = 0;
    TPuntoIntercambio punto;
    if (!linea->PuntoIntercambio(indice, punto)) return false;
    TGeoCode destino;
    destino.tipo_geocode = TGeoCodeKind(kGeoCodeFichero);
    destino.coord = punto.punto;
    destino.nombre = elemento->Nombre().c_str();
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    if (!flota.EsActivo()) visor_.Set_MovingMap(kEnciendeMovingMapDestinos, false);
    TElementoGPS* movil = flota.MovilActual();
    const bool auto_routing = bool(Config().AutoRouting);
    bool por_carretera = false;
    if (auto_routing && confirma && !linea->Tiene_Tramos_OnRoad() && movil != nullptr && destino.coord.Rellenado()) {
        // A mobile away from the element is first led to the point by the roads; the element, remembered as
        // the one that road route replaced, is followed from there.
        TNavegacionMoviles* nav = NavegacionMoviles();
        TPuntoCoord posicion;
        float rumbo = 0.0f;
        int fuente = 0;
        if (flota.FixMovil(movil, posicion, rumbo, fuente) && posicion.Rellenado() &&
            (nav == nullptr || nav->TieneFix(movil))) {
            flota.AnyadeHistorico(destino);
            if (TBaliza* hacia = flota.UltimoHistorico()) {
                const int32_t aviso = linea->Es_Ruta() ? kAvisoFinRuta : kAvisoFinTrack;
                // Without a road search after all (no map with roads), the element itself is followed. The
                // road route keeps to this navigation: its start's steps run once, below.
                TElementoGPS* seguido = nullptr;
                if (Moving_Map_Goto_Waypoint(hacia, &destino, false, aviso, true) != 0 && nav != nullptr)
                    seguido = nav->ElementoNavegado(movil);
                por_carretera = seguido != nullptr && NombreSinCarpeta(*seguido) == NombreRutaNavegacion();
                if (por_carretera) {
                    visor_.SetReemplazado(elemento, movil, indice);
                }
            }
        }
    }
    if (!por_carretera) {
        visor_.SetReemplazado(nullptr, nullptr, -1);
        flota.IniciaNavegacion(elemento, indice);
        if (destino.coord.Rellenado()) flota.AnyadeHistorico(destino);
    }
    // The overview of what is navigated, off the roads.
    const int vista = int(Config().Show_Route_Overview);
    if (vista != kSinVistaGeneral && int(Config().OffRoadOnRoadMode2) == kModoFueraCarretera) {
        visor_.SetObjetoSeleccionado(elemento, -1);
        if (vista == kVistaGeneralMapa) {
            if (!visor_.Vista_General_Modal(elemento)) return false;
        } else if (vista == kVistaGeneralTexto) {
            TStringNomFitx fichero(elemento->Nombre().c_str());
            DString error;
            if (!visor_.Muestra_Texto(elemento, fichero, error,
                                      TextoDestinos(kSeccionTituloDestinos, kTextoTituloDestinos),
                                      TVisor_Orvandal_Comun::kModoTextoNormal))
                RegistraComun((std::string("Moving_Map_Goto_Ruta: ") + error.c_str() + "\n").c_str(), true);
        }
    }
    // The race against a recorded track: with the virtual partner on and no automatic routing, a track with
    // times is replayed from its start beside the own mobile. The value "once" is used up here.
    const int companyero = int(Config().Virtual_Partner_Mode);
    if (companyero != kSinCompanyeroVirtual && !auto_routing) {
        TElementoGPS* pista = visor_.Datos()->TrackOfElement(elemento);
        const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(pista);
        double inicio = 0.0, fin = 0.0;
        if (puntos != nullptr && TiemposExtremos(*puntos, inicio, fin) && fin > inicio) {
            visor_.Datos()->replay.elemento = pista;
            visor_.Datos()->replay.tiempo = inicio;
            visor_.Inicia_Seguimiento_Reproduccion();
        }
        if (companyero == kCompanyeroVirtualUnaVez) Config().Virtual_Partner_Mode = kSinCompanyeroVirtual;
    }
    Inicio_Navegacion(true, false);
    visor_.Repinta_Visor();
    visor_.Actu_Checks();
    return true;
}

bool TVisor_Orvandal_Comun::Vista_General_Modal(TElementoGPS* elemento) {
    SetObjetoSeleccionado(elemento, -1);
    auto& zoom = Callbacks().zoom_modal;
    if (!zoom) return true;
    SetPeticionPendiente(kPeticionVistaGeneral, elemento);
    vista_cancelada_ = false;
    bool modal = true;
    zoom.funcion(zoom.app, modal);
    // A page shown modally has answered by now; one that is not answers later by itself.
    const bool cancelada = vista_cancelada_;
    vista_cancelada_ = false;
    return !cancelada;
}

bool TNavegacionVisor::Inicio_Navegacion(bool iniciada, bool saliendo) {
    if (en_inicio_navegacion_ || visor_.Datos() == nullptr) return false;
    en_inicio_navegacion_ = true;
    struct Fin {
        bool& en;
        ~Fin() { en = false; }
    } fin{en_inicio_navegacion_};
    TConfig& config = Config();
    // The request pending before the pages close (a route navigation view, 72, asks for the data page).
    const int pendiente = visor_.PeticionPendiente();
    bool algo = false;
    bool previa = false;
    if (iniciada && bool(config.UIShowPagePreview)) {
        if (!visor_.MuestraPrevisualizacion()) {
            visor_.Set_GravaTrack(kModoParadoDestinos, false);
            return false;
        }
        previa = true;
    }
    if (iniciada) {
        // The navigated line needs no projecting here: it keeps geographic points and each paint projects
        // them into the view's projection.
        auto& cierra = visor_.Callbacks().close_page;
        if (cierra) cierra.funcion(cierra.app, kTodasLasPaginas, nullptr, nullptr);
        visor_.SetPeticionPendiente(0, nullptr);
        algo = true;
    }
    bool nuevo_log = false;
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    TElementoGPS* movil = flota.MovilActual();
    if (!saliendo && movil != nullptr && flota.TrackDeMovil(movil) != nullptr &&
        int(config.GravarTrack_MovingMap) != kModoTrackParado) {
        const int accion = int(config.TripLog_NewNavigationAction);
        bool nuevo = accion == kNuevoTrackSi;
        if (int(config.Default_Naming_Track) == kNombreTrackPorNavegacion && accion == kNuevoTrackPregunta)
            nuevo = visor_.Datos()->MessageBox(TextoDestinos(kSeccionMenuDestinos, kTextoNuevoTrackLog),
                                               TextoDestinos(kSeccionTituloDestinos, kTextoTituloDestinos),
                                               MENSAJE_PREGUNTA_SI_NO) == RESPUESTA_SI;
        if (nuevo) {
            visor_.Nuevo_Track_Log(false);
            nuevo_log = true;
            algo = true;
        }
    }
    if (bool(config.TriplogStartWhenNavigate2) || int(config.GravarTrack_MovingMap) == kModoTrackNavegacion) {
        if (saliendo) config.GravarTrack_MovingMap = kModoTrackParado;
        visor_.Set_GravaTrack(kModoGrabandoNavegacion, true);
        algo = true;
    }
    if (previa && (MovilActualNavega() || pendiente == kPeticionVistaRutaNavegacion)) {
        config.UIPagePolivalentDataIndex = kSinPaginaDatos;
        TCommandOrvandaladv pagina(COMANDA_PAGINA_DATOS);
        visor_.Comanda_A_Programa(pagina);
    }
    auto& grafico = visor_.Callbacks().update_graph;
    if (grafico) grafico.funcion(grafico.app);
    return algo && !nuevo_log;
}

bool TNavegacionVisor::Navega_A_Elemento(TElementoGPS* elemento) {
    if (visor_.Datos() == nullptr || elemento == nullptr) return false;
    TElementoGPS* linea = visor_.Datos()->RouteOfElement(elemento);
    if (linea == nullptr) linea = visor_.Datos()->TrackOfElement(elemento);
    return linea != nullptr && Moving_Map_Goto_Ruta(linea, 0, true);
}

bool TNavegacionVisor::InvierteRutaElemento(TElementoGPS* elemento) {
    if (visor_.Datos() == nullptr || elemento == nullptr) return false;
    auto* ruta = dynamic_cast<TRuta*>(visor_.Datos()->RouteOfElement(elemento));
    if (ruta == nullptr) return false;
    {
        // The paint and the navigation read the route from other threads.
        TThreadBlockElem bloque(ruta, true, "InvierteRutaElemento");
        ruta->Invierte();
    }
    visor_.Datos_Modificados(ruta, 0);
    visor_.Repinta_Visor();
    return true;
}

// ---- To places ----

int TNavegacionVisor::Navega_A_Waypoint(TElementoGPS* elemento) {
    auto* baliza = dynamic_cast<TBaliza*>(elemento);
    if (visor_.Datos() == nullptr || baliza == nullptr) return 0;
    TBaliza* destino = baliza;
    if (visor_.Datos()->WaypointListOfElement(baliza) == nullptr) {
        // An unlisted waypoint (a search result, a pressed point) lives on as the newest history entry.
        TControlFlotaBase& flota = visor_.Datos()->Flota();
        TGeoCode lugar;
        lugar.tipo_geocode = kGeoCodeBaliza;
        lugar.coord = baliza->punto;
        lugar.nombre = baliza->GetSubString(TBaliza::kNombre);
        flota.AnyadeHistorico(lugar);
        destino = flota.UltimoHistorico();
        if (destino == nullptr) return 0;
        destino->SetSubString(TBaliza::kNombre, lugar.nombre.c_str());
    }
    return Moving_Map_Goto_Waypoint(destino, nullptr, false, 0, false);
}

int TNavegacionVisor::Navega_A_Movil(TElementoGPS* elemento) {
    if (visor_.Datos() == nullptr || elemento == nullptr) return 0;
    TNavegacionMoviles* nav = NavegacionOAviso(*visor_.Datos());
    if (nav == nullptr) return 0;
    TElementoGPS* movil = visor_.Datos()->Flota().MovilDeElemento(elemento);
    if (movil == nullptr) return 0;
    // The mobile's target: its last position under its name. The navigation keeps a history copy of it.
    TBaliza objetivo;
    nav->UltimaPosicion(movil, objetivo.punto);
    DString nombre;
    movil->Nom__Elemento(nombre);
    objetivo.SetSubString(TBaliza::kNombre, nombre.c_str());
    return Moving_Map_Goto_Waypoint(&objetivo, nullptr, false, 0, false);
}

int TNavegacionVisor::Navega_A_Amigo(TElementoGPS* elemento) {
    if (visor_.Datos() == nullptr || elemento == nullptr) return 0;
    TNavegacionMoviles* nav = NavegacionOAviso(*visor_.Datos());
    if (nav == nullptr) return 0;
    return Navega_A_Movil(nav->MovilDeAmigo(visor_.Datos()->Flota(), elemento));
}

bool TNavegacionVisor::Navega_A_Casa() {
    if (visor_.Datos() == nullptr) return false;
    const TGeoCode* casa = visor_.Datos()->Flota().GetHome();
    if (casa == nullptr) {
        visor_.Datos()->MessageBox(TextoDestinos(kSeccionMovingMapDestinos, kTextoSinCasa),
                                   TextoDestinos(kSeccionTituloDestinos, kTextoTituloDestinos), MENSAJE_SIMPLE);
        return false;
    }
    if (visor_.Datos()->ReportadorUso() != nullptr) visor_.Datos()->ReportadorUso()->Reporta(kEventoCasa, "");
    // A copy: the navigation writes the history, which may hold the same place.
    const TGeoCode lugar = *casa;
    return Navega_A_Geocode(lugar);
}

bool TNavegacionVisor::Fija_Casa(const TGeoCode& lugar, bool avisa) {
    if (visor_.Datos() == nullptr) return false;
    TGeoCode casa = lugar;
    if (!visor_.Resuelve_Geocode(casa) || !casa.coord.Rellenado()) return false;
    casa.tipo_geocode = kGeoCodeCasa;
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    flota.SetHome(casa);
    DString error;
    if (!flota.GuardaMisDestinos(error) && !error.IsEmpty())
        RegistraComun((std::string("Fija_Casa: ") + error.c_str() + "\n").c_str(), true);
    if (avisa) {
        DString texto(TextoDestinos(kSeccionMovingMapDestinos, kTextoCasaFijadaDestinos));
        texto << "\r\n" << casa.A_StrCurt();
        visor_.Datos()->MessageBox(texto.c_str(), TextoDestinos(kSeccionTituloDestinos, kTextoTituloDestinos),
                                   MENSAJE_SIMPLE);
    }
    return true;
}

bool TNavegacionVisor::Casa_En_Posicion_Actual() {
    if (visor_.Datos() == nullptr) return false;
    TNavegacionMoviles* nav = NavegacionOAviso(*visor_.Datos());
    if (nav == nullptr) return false;
    TElementoGPS* movil = visor_.Datos()->Flota().MovilActual();
    if (movil == nullptr) return false;
    TGeoCode lugar;
    lugar.tipo_geocode = kGeoCodeMovil;
    if (!nav->UltimaPosicion(movil, lugar.coord)) return false;
    return Fija_Casa(lugar, true);
}

bool TNavegacionVisor::Casa_En_Destino() {
    if (visor_.Datos() == nullptr) return false;
    TGeoCode destino;
    if (!visor_.Datos()->Flota().GeocodeDestino(destino)) return false;
    return Fija_Casa(destino, true);
}

// ---- Recalculation ----

int TNavegacionVisor::Recalcula_Ruta() {
    visor_.SetOpcionesRoutingCambiadas(false);
    if (visor_.Datos() == nullptr) return 0;
    TNavegacionMoviles* nav = NavegacionOAviso(*visor_.Datos());
    if (nav == nullptr) return 0;
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    TElementoGPS* movil = flota.MovilActual();
    if (movil == nullptr || !nav->Navegando(movil) || !bool(Config().AutoRouting)) return 0;
    TBaliza* destino = flota.UltimoHistorico();
    if (destino == nullptr) return 0;
    if (!visor_.Simulando_Ruta()) {
        visor_.Para_Navegacion(false, false);
        if (TActualizaRedesCarretera actualiza = ActualizaRedesCarretera())
            actualiza();
        else
            RegistraComun((std::string("Recalcula_Ruta: ") + kSinActualizaRedesCarretera + "\n").c_str(), true);
        return Moving_Map_Goto_Waypoint(destino, nullptr, false, 0, false);
    }
    // A simulated drive: its route is made again from where the simulated mobile is now.
    TGeoCode inicio, fin;
    inicio.tipo_geocode = kGeoCodeMovil;
    if (!nav->UltimaPosicion(movil, inicio.coord)) return 0;
    fin.coord = destino->punto;
    fin.nombre = destino->GetSubString(TBaliza::kNombre);
    return visor_.Simula_Ruta(inicio, fin, false, true, false) != nullptr ? 1 : 0;
}
