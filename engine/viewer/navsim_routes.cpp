// The viewer's route between two places and the simulation that replays it (viewer.h, "Route simulation and
// navigation entries"): the calculation as a slow process over the registered road search
// (navsim_routing.h), the simulator route and its places, the navigation along the itinerary, to the
// current position and its resumption after an on-road or off-road change. User-interface thread; the road
// search runs inside the slow process.
#include "viewer/navsim_routing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "geodesy/distances.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/shell_services.h"
#include "model/elements/element_block.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "vectormaps/geocode_list.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint.h"

namespace {

std::atomic<TBuscaRutaCarretera> g_busca_ruta_navsim{nullptr};
std::atomic<TActualizaRedesCarretera> g_actualiza_redes_navsim{nullptr};

// Language sections: the program's captions, the moving map, the routes.
constexpr const char* kSeccionTituloNavsim = "DezorOZI";
constexpr const char* kSeccionMovingMapNavsim = "MovingMap";
constexpr const char* kSeccionRutasNavsim = "Rutas";
constexpr int kTextoTituloNavsim = 1;
// "MovingMap": calculating the route (progress); a place could not be found; the route failed without a
// message; keep this route?
constexpr int kTextoCalculandoNavsim = 128;
constexpr int kTextoLugarNoHalladoNavsim = 172;
constexpr int kTextoRutaFallidaNavsim = 192;
constexpr int kTextoConservaRutaNavsim = 164;
// "Rutas": the file name a shown simulator route takes.
constexpr int kTextoNombreSimuladaNavsim = 38;
constexpr const char* kNombreSimuladaNavsim = "Route planner";
// A calculated route: its style value and its colour.
constexpr float kValorRutaCalculadaNavsim = 8.0f;
constexpr uint32_t kColorRoutingNavsim = 16711884u;
// The simulation's calculation: its value and kind.
constexpr int32_t kValorSimulacionNavsim = 20;
constexpr int32_t kTipoSimulacionNavsim = 0;
// The options word of a calculation: every option, or none.
constexpr int32_t kOpcionesTodasNavsim = -1;
// A route without road times is replayed at this speed (m/s, 50 km/h).
constexpr double kVelocidadSinTiemposNavsim = 50.0 / 3.6;
// The list of the itinerary among the fleet's favourites.
constexpr int kListaItinerarioNavsim = 1;
// "OffRoadOnRoadMode2" on the roads.
constexpr int kModoEnCarreteraNavsim = 1;
// Activities ("TiempoReal"/"ProfileActivity") whose routes keep bits 8 and 0x20 of "Params_Shortest_Route".
constexpr int32_t kActividadesBitsNavsim[] = {4, 5, 6, 7, 8, 9, 25};
constexpr int32_t kBitParam8Navsim = 8;
constexpr int32_t kBitParam20Navsim = 0x20;
// The program log's line of a failed calculation.
constexpr const char* kLogErrorRoutingNavsim = "Error Routing: ";

const char* TextoNavsim(const char* seccion, int numero, const char* otro) {
    const char* t = Texto_Idioma_Seccion(seccion, numero);
    return t != nullptr && *t != '\0' ? t : otro;
}

// The file name of an element without its folder.
std::string NombreSinCarpetaNavsim(const TElementoGPS& e) {
    const char* n = e.Nombre().c_str();
    const char* barra = std::strrchr(n, '/');
    return barra != nullptr ? barra + 1 : n;
}

// The work of one calculation, run inside the slow process.
struct TCalculoNavsim {
    TVisor_Orvandal_Comun* visor;
    TGeoCode* inicio;
    TGeoCode* fin;
    TRuta* ruta;
    bool resuelve[2];
    TPeticionCarretera peticion;
};

bool PasoCalculoNavsim(void* argumento, DString& error, TMonitorProc* monitor) {
    auto& c = *static_cast<TCalculoNavsim*>(argumento);
    TGeoCode* lugares[2] = {c.inicio, c.fin};
    for (int i = 0; i < 2; ++i) {
        // A place without a position cannot be routed to: it is looked up, as a place marked to be named is.
        if (!c.resuelve[i] && lugares[i]->coord.Rellenado()) continue;
        if (!c.visor->Resuelve_Geocode(*lugares[i]) || !lugares[i]->coord.Rellenado()) {
            error = TextoNavsim(kSeccionMovingMapNavsim, kTextoLugarNoHalladoNavsim, "The place was not found");
            return false;
        }
    }
    TBuscaRutaCarretera busca = BuscaRutaCarretera();
    if (busca == nullptr) {
        error = kSinBusquedaCarretera;
        return false;
    }
    // The start's heading goes with its position.
    c.peticion.rumbo = c.inicio->rumbo;
    TRuta salida;
    if (!busca(c.inicio->coord, c.fin->coord, salida, c.peticion, monitor, error)) return false;
    // The paint reads the route from other threads.
    TThreadBlockElem bloque(c.ruta, true, "Calcula_Ruta_Geocodes");
    c.ruta->Intercambia_Contenido(salida);
    c.ruta->RecalculateTodo();
    return true;
}

} // namespace

void SetBuscaRutaCarretera(TBuscaRutaCarretera busca) {
    g_busca_ruta_navsim = busca;
}

TBuscaRutaCarretera BuscaRutaCarretera() {
    return g_busca_ruta_navsim;
}

void SetActualizaRedesCarretera(TActualizaRedesCarretera actualiza) {
    g_actualiza_redes_navsim = actualiza;
}

TActualizaRedesCarretera ActualizaRedesCarretera() {
    return g_actualiza_redes_navsim;
}

void TVisor_Orvandal_Comun::Log_Error_Routing(const char* mensaje) {
    std::string linea(kLogErrorRoutingNavsim);
    linea += mensaje != nullptr ? mensaje : "";
    linea += "\n";
    RegistraComun(linea.c_str(), true);
}

void TVisor_Orvandal_Comun::ActualizaParamsRuta() {
    const int32_t actividad = Config().ProfileActivity.GetValor();
    const bool pone = std::find(std::begin(kActividadesBitsNavsim), std::end(kActividadesBitsNavsim), actividad) !=
                      std::end(kActividadesBitsNavsim);
    for (int32_t bit : {kBitParam8Navsim, kBitParam20Navsim}) {
        const int32_t params = Config().Params_Shortest_Route.GetValor();
        Config().Params_Shortest_Route = pone ? (params | bit) : (params & ~bit);
    }
}

bool TVisor_Orvandal_Comun::Calcula_Ruta_Geocodes(TGeoCode& inicio, TGeoCode& fin, TRuta* ruta, int32_t valor,
                                                  int32_t tipo, int32_t opciones, bool vista_general) {
    bool resuelve[2] = {nombra_lugares_[0], nombra_lugares_[1]};
    nombra_lugares_[0] = nombra_lugares_[1] = false;
    if (Datos() == nullptr || ruta == nullptr) return false;
    {
        TThreadBlockElem bloque(ruta, true, "Calcula_Ruta_Geocodes");
        ruta->VaciaPuntos();
        if (inicio.coord.Rellenado())
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(inicio.coord, inicio.A_StrCurt().c_str()));
        if (fin.coord.Rellenado()) ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(fin.coord, fin.A_StrCurt().c_str()));
        ruta->valor_estilo = kValorRutaCalculadaNavsim;
        ruta->color = TColorIG(kColorRoutingNavsim);
        ruta->RecalculateTodo();
    }
    // The places are worked on as copies: they are copied back only on success.
    TGeoCode a = inicio, b = fin;
    TCalculoNavsim calculo{this, &a, &b, ruta, {resuelve[0], resuelve[1]}, {}};
    calculo.peticion.valor = valor;
    calculo.peticion.tipo = tipo;
    calculo.peticion.opciones = opciones;
    Para_Navegacion(false, false);
    ActualizaParamsRuta();
    DString error;
    const char* titulo = TextoNavsim(kSeccionTituloNavsim, kTextoTituloNavsim, "");
    bool ok = ServiciosFachada().Ejecuta_Proceso_Lento(
        &PasoCalculoNavsim, &calculo, error,
        TextoNavsim(kSeccionMovingMapNavsim, kTextoCalculandoNavsim, "Calculating the route"), titulo);
    if (!ok) {
        const char* mensaje = error.IsEmpty()
                                  ? TextoNavsim(kSeccionMovingMapNavsim, kTextoRutaFallidaNavsim, "No route was found")
                                  : error.c_str();
        Datos()->MessageBox(mensaje, titulo, MENSAJE_AVISO_SISTEMA);
        Log_Error_Routing(mensaje);
        return false;
    }
    if (calculo.peticion.pregunta_conservar &&
        Datos()->MessageBox(TextoNavsim(kSeccionMovingMapNavsim, kTextoConservaRutaNavsim, "Keep this route?"), titulo,
                            MENSAJE_PREGUNTA_SI_NO) != RESPUESTA_SI)
        return false;
    inicio = a;
    fin = b;
    if (HasAltitudeData()) ruta->ApoyaSuelo(this, nullptr);
    if (vista_general && int(Config().Show_Route_Overview) != 0) {
        // The overview: the route selected and shown through the program's modal zoom; its cancel fails the
        // calculation.
        if (!Vista_General_Modal(ruta)) return false;
    }
    TCommandOrvandaladv actualiza(COMANDA_CAMPO_MENU_2467);
    Ejecuta_Comanda(actualiza);
    return true;
}

namespace {

// Gives the route's points times from inicio on: along its road legs when it has them, else at a steady
// speed along the straight legs, so that a replay can drive it.
void Tiempos_Simulacion_Navsim(TRuta& ruta, double inicio) {
    TThreadBlockElem bloque(&ruta, true, "Simula_Ruta");
    if (ruta.Get_Tramos_OnRoad() != nullptr) {
        ruta.Asigna_Tiempos_OnRoad(inicio);
        return;
    }
    double t = inicio;
    for (int i = 0; i < ruta.Count(); ++i) {
        TBaliza* p = ruta.At(i);
        if (p == nullptr) continue;
        if (i > 0 && ruta.At(i - 1) != nullptr)
            t += std::max(1.0, ruta.At(i - 1)->punto.Distancia(p->punto, kDistanciaCirculoMaximo) /
                                   kVelocidadSinTiemposNavsim);
        p->tiempo = t;
    }
}

} // namespace

void TVisor_Orvandal_Comun::Quita_Rutas_Simulador() {
    if (Datos() == nullptr) return;
    TListaFicheros& rutas = Datos()->Rutas();
    for (int i = rutas.Count() - 1; i >= 0; --i) {
        TElementoGPS* r = rutas[i];
        if (r != nullptr && r->Tipo_Obj() == OBJ_RUTA && NombreSinCarpetaNavsim(*r) == kRutaSimulador)
            Elimina_Objeto(r, nullptr, false);
    }
}

TRuta* TVisor_Orvandal_Comun::Simula_Ruta(TGeoCode& inicio, TGeoCode& fin, bool muestra, bool opciones, bool nombres) {
    if (Datos() == nullptr) return nullptr;
    Para_Reproduccion();
    // Each simulation makes its route: the one an earlier simulation left would otherwise stay behind.
    Quita_Rutas_Simulador();
    TListaFicheros& rutas = Datos()->Rutas();
    auto* ruta = new TRuta(&rutas);
    ruta->SetNombre(TStringNomFitx(kRutaSimulador));
    DString error;
    if (!Datos()->Anyade_Objeto(ruta, error)) {
        delete ruta;
        Log_Error_Routing(error.c_str());
        return nullptr;
    }
    nombra_lugares_[0] = nombres && inicio.nombre.IsEmpty();
    nombra_lugares_[1] = nombres && fin.nombre.IsEmpty();
    const bool ok = Calcula_Ruta_Geocodes(inicio, fin, ruta, kValorSimulacionNavsim, kTipoSimulacionNavsim,
                                          opciones ? kOpcionesTodasNavsim : 0, muestra);
    // The places are kept for the next simulation (GeocodesSimulador), and the end joins the history.
    DString texto;
    inicio.Guarda_Str_wptg(texto);
    Config().Simulator_Starts = texto.c_str();
    texto.Vacia();
    fin.Guarda_Str_wptg(texto);
    Config().Simulator_Ends = texto.c_str();
    if (fin.coord.Rellenado()) Datos()->Flota().AnyadeHistorico(fin);
    if (!ok) {
        if (Datos()->ContainsElement(ruta)) Elimina_Objeto(ruta, nullptr, false);
        return nullptr;
    }
    ruta->PonFlag(TElementoGPS::kFlagModificado, false);
    if (muestra) {
        ruta->SetNombre(
            TStringNomFitx(TextoNavsim(kSeccionRutasNavsim, kTextoNombreSimuladaNavsim, kNombreSimuladaNavsim)));
        SetPeticionPendiente(kPeticionRutaMostrada, ruta);
        Muestra_Propiedades(ruta, false, 0);
    } else {
        TTemps64_UTC ahora;
        ahora.Set_Ahora();
        Tiempos_Simulacion_Navsim(*ruta, ahora.segs);
        Reproduce_Elemento(ruta);
    }
    return ruta;
}

bool TVisor_Orvandal_Comun::Simulando_Ruta() {
    if (Datos() == nullptr || Estado_GPS() != kEstadoReproduciendo) return false;
    TElementoGPS* activa = Datos()->GetAnimationTrack();
    return activa != nullptr && Datos()->RouteOfElement(activa) != nullptr && MovilActualNavega();
}

bool TVisor_Orvandal_Comun::GeocodesSimulador(TGeoCode& inicio, TGeoCode& fin) {
    const bool a = inicio.Lee_Str_wptg(DString(Config().Simulator_Starts.d_str().c_str()));
    const bool b = fin.Lee_Str_wptg(DString(Config().Simulator_Ends.d_str().c_str()));
    return a && b;
}

bool TVisor_Orvandal_Comun::GeocodeCasa(TGeoCode& casa) {
    const TGeoCode* home = Datos() != nullptr ? Datos()->Flota().GetHome() : nullptr;
    if (home == nullptr) return false;
    casa = *home;
    return true;
}

// ---- Navigation entries ----

bool TVisor_Orvandal_Comun::Navega_A_Posicion_Actual() {
    if (Datos() == nullptr) return false;
    TControlFlotaBase& flota = Datos()->Flota();
    TPuntoCoord posicion;
    float rumbo = 0.0f;
    int fuente = 0;
    if (!flota.FixMovil(flota.MovilActual(), posicion, rumbo, fuente) || !posicion.Rellenado()) return false;
    return Navega_A_Lugar(posicion, "");
}

bool TVisor_Orvandal_Comun::Navega_Itinerario() {
    if (Datos() == nullptr) return false;
    TControlFlotaBase& flota = Datos()->Flota();
    TListaGeoCodes* lista = flota.GetListaFavoritos(kListaItinerarioNavsim);
    auto* coleccion = dynamic_cast<TVecRutas*>(&Datos()->Rutas());
    if (lista == nullptr || coleccion == nullptr) return false;
    // Each stop is resolved first; a stop that has no position after it cannot be driven to and is left out.
    std::vector<TGeoCode> paradas;
    for (int i = 0; i < lista->lista.Count(); ++i) {
        TGeoCode g = *lista->lista[i];
        if (Resuelve_Geocode(g) && g.coord.Rellenado()) paradas.push_back(g);
    }
    if (paradas.empty()) return false;
    // With automatic routing and a known position the route starts where the mobile is, and the live
    // routing lays the road to the first stop (as a navigation to a waypoint does).
    TElementoGPS* movil = flota.MovilActual();
    TPasosPosicionViva* pasos = PasosPosicionViva();
    TPuntoCoord posicion;
    float rumbo = 0.0f;
    int fuente = 0;
    const bool por_carretera = movil != nullptr && pasos != nullptr && bool(Config().AutoRouting) &&
                               flota.FixMovil(movil, posicion, rumbo, fuente) && posicion.Rellenado();
    TRuta* ruta = coleccion->Obten_Ruta_Itinerario();
    if (ruta == nullptr) return false;
    Para_Navegacion(false, false);
    {
        // The detail and paint of a reused route read it from other threads.
        TThreadBlockElem bloque(ruta, true, "Navega_Itinerario");
        ruta->VaciaPuntos();
        if (por_carretera) ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(posicion, ""));
        for (const TGeoCode& g : paradas)
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(g.coord, g.A_StrCurt().c_str()));
        ruta->RecalculateTodo();
    }
    Datos_Modificados(ruta, 0);
    // The itinerary lays its road legs itself: no road route to its first stop is asked for.
    if (!Moving_Map_Goto_Ruta(ruta, por_carretera ? 1 : 0, !por_carretera)) return false;
    if (por_carretera) pasos->Calcula_Ruta_Movil(movil, ruta);
    Actu_Rect_Datos(false, ruta, 0);
    return true;
}

void TVisor_Orvandal_Comun::Reanuda_Navegacion() {
    TNavegacionMoviles* nav = NavegacionMoviles();
    if (Datos() == nullptr || nav == nullptr) return;
    TControlFlotaBase& flota = Datos()->Flota();
    TElementoGPS* movil = flota.MovilActual();
    if (movil == nullptr || !nav->Navegando(movil)) return;
    const bool auto_routing = bool(Config().AutoRouting);
    TElementoGPS* navegado = nav->ElementoNavegado(movil);
    if (int(Config().OffRoadOnRoadMode2) == kModoEnCarreteraNavsim || auto_routing) {
        if (auto_routing) {
            Recalcula_Ruta();
            return;
        }
        TBaliza* destino = nav->BalizaDestino(movil);
        if (destino == nullptr) return;
        if (navegado == nullptr) {
            Moving_Map_Goto_Waypoint(destino, nullptr, false, 0, false);
            return;
        }
        const int indice = nav->IndiceDestino(movil);
        if (indice >= 0) Moving_Map_Goto_Ruta(navegado, indice, true);
        return;
    }
    // Off the roads: a calculated road route is left for the element it replaced, followed again from the
    // point it led to, while the data set holds that element; else for the destination, now straight ahead.
    if (navegado == nullptr || NombreSinCarpetaNavsim(*navegado) != NombreRutaNavegacion()) return;
    TElementoGPS* reemplazado = movil_reemplazado_ == movil ? reemplazado_ : nullptr;
    const int indice = indice_reemplazado_;
    Para_Navegacion(false, false);
    if (reemplazado != nullptr && Datos()->ContainsElement(reemplazado)) {
        Moving_Map_Goto_Ruta(reemplazado, indice, true);
        return;
    }
    if (TBaliza* destino = flota.UltimoHistorico()) Moving_Map_Goto_Waypoint(destino, nullptr, false, 0, false);
}
