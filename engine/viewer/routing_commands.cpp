// The viewer's route option commands, the numbered commands of the external programming interface that
// reach the viewer, and the switch between the plan, perspective and 3D views (viewer.h). Called by the
// command executors and the engine interface on the user-interface thread.
//
// Route option commands (argument: empty toggles a bit, a number sets it when non-zero, clears it at 0):
//
//   2501 / 2502                 "Algorithm_Shortest_Route" := 0 / 1
//   2503 / 2504 / 2505          bit 1 / 2 / 16 of "Params_Shortest_Route"
//   2506 / 2510 / 2511 / 2507   "Vehicle_Type" := 0 / 1 / 2 / 3
//   2530 / 2531 / 2532          "Vehicle_Type" := 1 / 2 / 0, on-road
//   2533 / 2534 / 2535          "Vehicle_Type" := 1 / 2 / 0, off-road
//   2536                        "Algorithm_Shortest_Route" := 1 when it was 0, else 0
//
// Commands 288 and 289 navigate to the last pressed point of the map (place_navigation.cpp) and to the
// current position (navsim_routes.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/string_format.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/dataset/loaded_elements.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

// Bits of "Params_Shortest_Route" the commands write; 8 and 32 follow the vehicle type.
constexpr int kBitParam1 = 1;
constexpr int kBitParam2 = 2;
constexpr int kBitSinAsfaltar = 16; // unpaved roads allowed
constexpr int kBitsVehiculo = 8 | 32;
// The terrain answer when there is none.
constexpr float kSinTerreno = -9999.0f;
// Below this scale the 3D view does not try to load an elevation model.
constexpr float kEscalaMinimaRelieve = 0.01f;
// The log line of the entry into the 3D view over the terrain.
constexpr const char* kLogEntra3D = "---> Entramos en modo 3D+\n";
// "OffRoadOnRoadMode2" on the roads, and the automatic maps' mode that picks the maps that route.
constexpr int kModoEnCarreteraRoutingCommands = 1;
constexpr int kModoAutomapasRutas = 13;
// Code 28 navigates the file's track or route from its second point (the first is where it starts).
constexpr int kPuntoNavegacionFichero = 1;
// The address search that resolves a place: results kept, and its flags (a street with its number).
constexpr int kResultadosResuelve = 10;
constexpr int kFlagsResuelve = 1;

// A map in use whose vector map has a usable road network.
bool HayMapaRoutingRoutingCommands(TDatos_Orvandal& datos) {
    auto* mapas = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
    return mapas != nullptr && mapas->MapaParaServicio(TCjtoCharts::kServicioRed) != nullptr;
}

// The fields of a programming-interface argument, split at ",".
std::vector<std::string> Campos(const char* texto) {
    std::vector<std::string> campos;
    std::string actual;
    for (const char* p = texto ? texto : ""; *p; ++p) {
        if (*p == ',') {
            campos.push_back(actual);
            actual.clear();
        } else {
            actual += *p;
        }
    }
    campos.push_back(actual);
    return campos;
}

// A bit of "Params_Shortest_Route" from a command argument.
void CambiaBitParams(int bit, const char* argumento) {
    int params = int(Config().Params_Shortest_Route);
    bool pon;
    if (argumento == nullptr || *argumento == '\0')
        pon = (params & bit) == 0;
    else
        pon = std::atof(argumento) != 0.0;
    params = pon ? (params | bit) : (params & ~bit);
    Config().Params_Shortest_Route = params;
}

} // namespace

void TVisor_Orvandal_Comun::Comanda_Opciones_Routing(int comanda, const char* argumento) {
    const int modo_antes = int(Config().OffRoadOnRoadMode2);
    const DString tema_antes = Config().UITheme.d_str();
    auto vehiculo = [](int tipo) { Config().Vehicle_Type = tipo; };
    auto vehiculo_modo = [](int tipo, int modo) {
        Config().Vehicle_Type = tipo;
        Config().OffRoadOnRoadMode2 = modo;
    };
    switch (comanda) {
    case COMANDA_RUTA_MAS_RAPIDA:
        Config().Algorithm_Shortest_Route = 0;
        break;
    case COMANDA_RUTA_MAS_CORTA:
        Config().Algorithm_Shortest_Route = 1;
        break;
    case COMANDA_EVITAR_AUTOPISTAS:
        CambiaBitParams(kBitParam1, argumento);
        break;
    case COMANDA_EVITAR_PEAJES:
        CambiaBitParams(kBitParam2, argumento);
        break;
    case COMANDA_RUTA_CARRETERA:
        CambiaBitParams(kBitSinAsfaltar, argumento);
        break;
    case COMANDA_VEHICULO_0:
        vehiculo(0);
        break;
    case COMANDA_VEHICULO_1:
        vehiculo(1);
        break;
    case COMANDA_VEHICULO_2:
        vehiculo(2);
        break;
    case COMANDA_VEHICULO_3:
        vehiculo(3);
        break;
    case COMANDA_VEHICULO_1_MODO_1:
        vehiculo_modo(1, 1);
        break;
    case COMANDA_VEHICULO_2_MODO_1:
        vehiculo_modo(2, 1);
        break;
    case COMANDA_VEHICULO_0_MODO_1:
        vehiculo_modo(0, 1);
        break;
    case COMANDA_VEHICULO_1_MODO_0:
        vehiculo_modo(1, 0);
        break;
    case COMANDA_VEHICULO_2_MODO_0:
        vehiculo_modo(2, 0);
        break;
    case COMANDA_VEHICULO_0_MODO_0:
        vehiculo_modo(0, 0);
        break;
    case COMANDA_RUTA_RAPIDA_O_CORTA:
        Config().Algorithm_Shortest_Route = int(Config().Algorithm_Shortest_Route) == 0 ? 1 : 0;
        break;
    default:
        return;
    }
    if (int(Config().OffRoadOnRoadMode2) != modo_antes) Cambia_Modo_OnRoad();
    int params = int(Config().Params_Shortest_Route);
    params = int(Config().Vehicle_Type) != 0 ? (params & ~kBitsVehiculo) : (params | kBitsVehiculo);
    Config().Params_Shortest_Route = params;
    Actu_Checks();
    opciones_routing_cambiadas_ = true;
    if ((comanda == COMANDA_VEHICULO_0 || comanda == COMANDA_VEHICULO_3 || comanda == COMANDA_VEHICULO_1 ||
         comanda == COMANDA_VEHICULO_2) &&
        Config().UITheme.d_str().Strcmp(tema_antes.c_str()) != 0) {
        TCommandOrvandaladv tema(COMANDA_APLICAR_TEMA); // the theme reloaded after a vehicle change
        Comanda_A_Programa(tema);
    }
}

void TVisor_Orvandal_Comun::Conmuta_AutoRouting() {
    Config().AutoRouting = !bool(Config().AutoRouting);
    Cambia_Modo_OnRoad();
}

void TVisor_Orvandal_Comun::Conmuta_TMC() {
    Config().Use_TMC_for_Routing = !bool(Config().Use_TMC_for_Routing);
    opciones_routing_cambiadas_ = true;
    Recalcula_Ruta();
}

namespace {

// Takes out of the set the loaded maps that are (routing) or are not (!routing) road maps, a vector map
// with a usable road network; the blank map and a map with unsaved changes stay.
void QuitaMapasSegunRouting(TCjtoCharts& mapas, bool routing) {
    for (int i = mapas.NumMapas(); i-- > 0;) {
        auto* m = dynamic_cast<TMapa*>(mapas.Mapa(i));
        if (m == nullptr || m->mapa_blanco != 0 || m->Modificado()) continue;
        const bool de_carreteras = m->vectorial != nullptr && m->vectorial->TieneRedUtilizable();
        if (de_carreteras == routing) mapas.QuitaMapa(m);
    }
}

} // namespace

void TVisor_Orvandal_Comun::Cambia_Modo_OnRoad() {
    auto& piel = Callbacks().skin_changed;
    if (piel) piel.funcion(piel.app);
    auto* mapas = Datos() ? dynamic_cast<TCjtoCharts*>(&Datos()->Mapas()) : nullptr;
    if (mapas != nullptr && bool(Config().AutomapasON)) {
        TControlFlotaBase& flota = Datos()->Flota();
        TPuntoCoord posicion;
        float rumbo = 0.0f;
        int fuente = 0;
        const bool con_posicion = flota.FixMovil(flota.MovilActual(), posicion, rumbo, fuente) && posicion.Rellenado();
        if (int(Config().OffRoadOnRoadMode2) == kModoEnCarreteraRoutingCommands) {
            // On the roads: the road map at the position now (the search at the position, not a map name),
            // then the relief follows the maps (outside the 3D view over terrain) and the other maps leave.
            bool con_red = mapas->MapaParaServicio(TCjtoCharts::kServicioRed) != nullptr;
            if (!con_red && con_posicion)
                con_red = Carga_Mapa_Automatico(posicion, true, nullptr, kModoAutomapasRutas, false) &&
                          mapas->MapaParaServicio(TCjtoCharts::kServicioRed) != nullptr;
            if (con_red) {
                if (ModoVista() != 2) mapas->Sincroniza_Relieves();
                QuitaMapasSegunRouting(*mapas, false);
            }
        } else {
            // Off the roads: the best picture map at the position, and the road maps leave (a road search
            // in progress ends first: the set takes the routing lock for each map it drops).
            if (con_posicion) Carga_Mapa_Automatico(posicion, true, nullptr, kModoAutomapasImagen, false);
            QuitaMapasSegunRouting(*mapas, true);
        }
    }
    Reanuda_Navegacion();
    Actu_Checks();
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Navegacion(TCommandOrvandaladv& r) {
    switch (r.comanda) {
    case COMANDA_RUTA_MAS_RAPIDA:
    case COMANDA_RUTA_MAS_CORTA:
    case COMANDA_EVITAR_AUTOPISTAS:
    case COMANDA_EVITAR_PEAJES:
    case COMANDA_RUTA_CARRETERA:
    case COMANDA_VEHICULO_0:
    case COMANDA_VEHICULO_3:
    case COMANDA_VEHICULO_1:
    case COMANDA_VEHICULO_2:
    case COMANDA_VEHICULO_1_MODO_1:
    case COMANDA_VEHICULO_2_MODO_1:
    case COMANDA_VEHICULO_0_MODO_1:
    case COMANDA_VEHICULO_1_MODO_0:
    case COMANDA_VEHICULO_2_MODO_0:
    case COMANDA_VEHICULO_0_MODO_0:
    case COMANDA_RUTA_RAPIDA_O_CORTA:
        Comanda_Opciones_Routing(r.comanda, r.argumento.c_str());
        return true;
    case COMANDA_ROUTING_AUTOMATICO:
        Conmuta_AutoRouting();
        return true;
    case COMANDA_TRAFICO_EN_RUTA:
        Conmuta_TMC();
        return true;
    case COMANDA_ENTRENAMIENTO_LIBRE:
        Entrenamiento_Libre(r.argumento.c_str());
        return true;
    case COMANDA_NAVEGAR_A_PUNTO_PULSADO:
        Navega_A_Punto_Pulsado();
        return true;
    case COMANDA_NAVEGAR_A_POSICION_ACTUAL:
        Navega_A_Posicion_Actual();
        return true;
    case COMANDA_VISTA_3D_2:
    case COMANDA_VISTA_3D:
        Cambia_Modo_3D(r.argumento.c_str(), r.comanda == COMANDA_VISTA_3D);
        return true;
    default:
        return false;
    }
}

// Codes (argument fields separated by ","):
//   6  file path: opened                                   14 longitude, latitude, scale: the view centred
//   8  number[,text]: that command to the program          25 quit, asking about unsaved files first
//   17 longitude, latitude[,,,name]: that place navigated to (the route from the position, Navega_A_Lugar)
//   26 section, key, value: the route settings "Vehicle_TypeQ", "Shortest_RouteQ", "UnpavedQ" of
//      "TiempoReal"; anything else is ignored
//   19 place parameters ("key=value;..."): that place navigated to (needs a map with roads in use; else 0);
//      the answer of the navigation
//   20 place parameters: the view centred on the place at the largest resolution of the maps (needs a map
//      with roads in use; else 0); whether the place was found
//   28 file path: opened, and its track or route navigated from its second point
//   30 file path: its loaded element removed
// Any other code goes to the data set's numbered external commands (Ejecuta_Comando_Externo) and
// answers 1.
int TVisor_Orvandal_Comun::Ejecuta_Comanda_API(int codigo, const char* argumento) {
    const std::vector<std::string> campos = Campos(argumento);
    auto numero = [&](size_t i) { return i < campos.size() ? std::atof(campos[i].c_str()) : 0.0; };
    switch (codigo) {
    case API_ABRIR_FICHERO:
        Abre_Archivo(argumento ? argumento : "", nullptr, "", 0, -1);
        return 1;
    case API_COMANDA: {
        const char* coma = argumento ? std::strchr(argumento, ',') : nullptr;
        TCommandOrvandaladv c(int32_t(numero(0)), coma ? coma + 1 : "");
        Comanda_A_Programa(c);
        return 1;
    }
    case API_CENTRAR_VISTA: {
        if (campos.size() < 3) return 1;
        const double lon = numero(0), lat = numero(1), escala = numero(2);
        if (!std::isfinite(lon) || !std::isfinite(lat) || !std::isfinite(escala)) return 1;
        IDC_Orvandal* dc = ContextoMapa();
        if (dc == nullptr) return 1;
        dc->MarkUserChange(1);
        TPuntoCoord p;
        p.De_Enteros(Grados_a_Unidades(lon), Grados_a_Unidades(lat)); // degrees x 2^30 / 180
        dc->CenterOn(p, float(escala));
        Repinta_Visor();
        return 1;
    }
    case API_NAVEGAR_A_LUGAR: {
        if (campos.size() < 2) return 1;
        const double lon = numero(0), lat = numero(1);
        if (!std::isfinite(lon) || !std::isfinite(lat) || std::fabs(lon) > 180.0 || std::fabs(lat) > 90.0) return 1;
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        Navega_A_Lugar(p, campos.size() >= 5 ? campos[4].c_str() : "");
        return 1;
    }
    case API_SALIR:
        // Quitting asks about unsaved files first, as the program's own exit does.
        Sale_Preguntando_Guardar();
        return 1;
    case API_AJUSTE_RUTA: {
        if (campos.size() < 3 || campos[0] != "TiempoReal") return 1;
        const std::string& clave = campos[1];
        const char* valor = campos[2].c_str();
        if (clave == "Vehicle_TypeQ")
            Config().Vehicle_Type.SetValorStr(valor, true);
        else if (clave == "Shortest_RouteQ")
            Config().Algorithm_Shortest_Route.SetValorStr(valor, true);
        else if (clave == "UnpavedQ")
            CambiaBitParams(kBitSinAsfaltar, std::atof(valor) != 0.0 ? "1" : "0");
        return 1;
    }
    case API_NAVEGAR_A_DIRECCION:
    case API_CENTRAR_EN_DIRECCION: {
        if (Datos() == nullptr || !HayMapaRoutingRoutingCommands(*Datos())) return 0;
        TGeoCode lugar;
        lugar.Lee_StrParams(argumento ? argumento : "");
        if (codigo == API_NAVEGAR_A_DIRECCION) {
            // Navega_A_Geocode needs a position: an address is looked up first.
            Resuelve_Geocode(lugar);
            return Navega_A_Geocode(lugar) ? 1 : 0;
        }
        if (!Resuelve_Geocode(lugar) || !lugar.coord.Rellenado()) return 0;
        IDC_Orvandal* dc = ContextoMapa();
        auto* mapas = dynamic_cast<TCjtoCharts*>(&Datos()->Mapas());
        if (dc == nullptr || mapas == nullptr) return 1;
        dc->CenterOn(lugar.coord, mapas->MaxResolucion(0));
        dc->MarkUserChange(3);
        Repinta_Visor();
        return 1;
    }
    case API_NAVEGAR_FICHERO: {
        if (Datos() == nullptr || argumento == nullptr || *argumento == '\0') return 1;
        TElementoGPS* abierto = Abre_Archivo(argumento, nullptr, "", 0, -1);
        TElementoGPS* objetivo = abierto != nullptr ? Datos()->TrackOrRouteOfElement(abierto) : nullptr;
        Datos()->Flota().IniciaNavegacion(objetivo, kPuntoNavegacionFichero);
        Repinta_Visor();
        Actu_Checks();
        return 1;
    }
    case API_QUITAR_FICHERO: {
        if (Datos() == nullptr || argumento == nullptr) return 1;
        TStringNomFitx fichero(argumento);
        if (TElementoGPS* e = Datos()->Busca_Por_Fichero(fichero)) Elimina_Objeto(e, nullptr, true);
        return 1;
    }
    default:
        // Waypoint additions, deletions and moves, messages and the rest are the data set's.
        if (Datos() != nullptr) Datos()->Ejecuta_Comando_Externo(codigo, argumento ? argumento : "");
        return 1;
    }
}

bool TVisor_Orvandal_Comun::Resuelve_Geocode(TGeoCode& lugar) {
    const bool sin_texto = lugar.ciudad.IsEmpty() && lugar.calle.IsEmpty() && lugar.calle_corta.IsEmpty() &&
                           lugar.lugar.IsEmpty() && lugar.nombre.IsEmpty() && lugar.codigo_postal.IsEmpty();
    const bool con_posicion = lugar.coord.Rellenado() && lugar.coord.En_Rango();
    if (con_posicion && !(bool(Config().AutoRouting) && sin_texto)) return true;
    auto* mapas = Datos() != nullptr ? dynamic_cast<TCjtoCharts*>(&Datos()->Mapas()) : nullptr;
    if (mapas == nullptr) return con_posicion;
    VectorP<TGeoCode> resultados(kResultadosResuelve, kResultadosResuelve, true);
    DString siguientes;
    TPuntoCoord referencia;
    float rumbo = 0.0f;
    int fuente = 0;
    TControlFlotaBase& flota = Datos()->Flota();
    flota.FixMovil(flota.MovilActual(), referencia, rumbo, fuente);
    const auto busca = [&]() {
        return mapas->Geocode_a_Coords(lugar, resultados, kFlagsResuelve, kResultadosResuelve, siguientes, referencia) >
                   0 &&
               resultados.Count() > 0;
    };
    bool hallado = busca();
    if (!hallado) {
        // No such house number: the street (or place) alone.
        lugar.numero = -1;
        hallado = busca();
    }
    if (hallado) lugar = *resultados[0];
    return con_posicion || hallado;
}

bool TVisor_Orvandal_Comun::Permite_Modo_3D_Relieve() {
    if (Datos() != nullptr && Datos()->Relieves().NumRelieves() > 0) return true;
    // Loading an elevation model for the centre on demand is the automatic maps'; without one, no 3D.
    return false;
}

void TVisor_Orvandal_Comun::Cambia_Modo_3D(const char* texto, bool anima) {
    Reset_Herramienta();
    IDC_Orvandal* dc = ContextoMapa();
    if (dc == nullptr) return;
    const int actual = dc->mode;
    int pedido = (actual + 1) % 3;
    const bool relieve = Permite_Modo_3D_Relieve();
    if (pedido == 2 && !relieve) pedido = 0;
    const bool con_texto = texto != nullptr && *texto != '\0';
    if (con_texto) {
        char* fin = nullptr;
        const long n = std::strtol(texto, &fin, 10);
        if (fin != texto && n >= 0 && n <= 2) pedido = int(n);
    }
    int boton = int(Config().Mode3Dbutton3);
    if (boton == 4 && pedido > 0) pedido = 2;
    // Behaviour 3 depends on a visible map drawn from an image, which the map set does not tell here: as 1.
    if (boton == 3) boton = 1;
    if (boton == 2 && pedido == 1) pedido = 2;
    if (pedido == actual) return;

    if (pedido == 2) {
        if ((relieve || boton == 4) && dc->GetProyeccion() != nullptr) {
            const TPuntoCoord objetivo = dc->GetTargetGeo();
            const float terreno = Datos() != nullptr && objetivo.Rellenado()
                                      ? Datos()->Altura_DEM(objetivo, false, kSinTerreno, 0.0f)
                                      : kSinTerreno;
            if (terreno > kSinTerreno && double(terreno) > dc->target.z) {
                const double diferencia = double(terreno) - dc->target.z;
                dc->target.z += diferencia;
                dc->camera.z += diferencia;
            }
            RegistraComun(kLogEntra3D, true);
            dc->mode = 2;
            Config().Preferred_3Dmode = 2;
            dc->UpdateCamera();
            Repinta_Visor();
            Actu_Checks();
            if (dc->pitch > 0.1f) return;
        } else if (boton == 1) {
            pedido = con_texto ? 1 : 0;
        }
    }

    int efectivo = actual;
    if (velocidad_inclinacion > kSinInclinacion)
        efectivo = 0;
    else if (velocidad_inclinacion < -kSinInclinacion)
        efectivo = 1;
    if (boton == 1) {
        if (efectivo == pedido) return;
        if (efectivo == 2 && pedido == 1) {
            dc->Exit3D(false);
            Actu_Checks();
            return;
        }
    } else {
        efectivo = pedido == 0 ? 1 : 0;
    }

    if (anima) {
        if (efectivo == 0) {
            dc->pitch = 0.0f;
            dc->mode = pedido;
            Config().Preferred_3Dmode = pedido;
            velocidad_inclinacion = 1.0f;
        } else {
            velocidad_inclinacion = -1.0f;
        }
        dc->SetPanning(true);
        if (!EnciendeCPU100()) {
            if (efectivo != 0) {
                dc->Exit3D(true);
                velocidad_inclinacion = 0.0f;
                Actu_Checks();
            }
            return;
        }
        Repinta_Visor();
        Actu_Checks();
        return;
    }
    dc->mode = pedido;
    dc->pitch = pedido == 0 ? 0.0f : Inclinacion_Maxima();
    Config().Preferred_3Dmode = pedido;
    Repinta_Visor();
    Actu_Checks();
}
