// The viewer's navigation to a place: to a waypoint (with a road route from the live position when automatic
// routing is on), to a place of the address search or the history, to a point and to the last pressed point
// of the map (the navigation part, viewer_navigation.h). User-interface thread; the road search itself runs on
// the live routing's thread, which the GPS input registers (TPasosPosicionViva::Calcula_Ruta_Movil).
#include <cstring>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "maps/map_set.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element_block.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer.h"
#include "viewer/viewer_navigation.h"
#include "waypoints/waypoint.h"

namespace {

// Texts of "MovingMap": the destination has no position; of "DezorOZI": the program's name (captions).
constexpr int kTextoSinPosicion = 173;
constexpr const char* kSeccionMovingMapPlaceNavigation = "MovingMap";
constexpr const char* kSeccionTituloPlaceNavigation = "DezorOZI";
constexpr int kTextoTituloPlaceNavigation = 1;
// Place kinds: one whose details the history does not take, a coordinate with a name.
constexpr int kGeoCodeSinFicha = 2;
constexpr int kGeoCodeCoordenada = 10;
// The moving map switched on.
constexpr int kEnciendeMovingMap = 1;
// The 16-bit attribute of a route point that the road search takes as its end's kind.
constexpr uint32_t kAtributoDestino = 0xFFFFu;
// The navigated route leads to its second point (the first is the start at the position).
constexpr int kIndiceDestino = 1;
constexpr const char* kLogExcepcion = "Undef. Exception: TVisor_Orvandal_Comun::Moving_Map_Goto_Waypoint\n";
// What the user is told when the navigation could not be started.
constexpr const char* kTextoNavegacionFallida = "The navigation could not be started.";

// The first route of the collection with that file name; none.
TRuta* RutaDeNombre(TListaFicheros& rutas, const char* nombre) {
    for (int i = 0; i < rutas.Count(); ++i) {
        TElementoGPS* e = rutas[i];
        if (e != nullptr && e->Tipo_Obj() == OBJ_RUTA && std::strcmp(e->Nombre().c_str(), nombre) == 0)
            return static_cast<TRuta*>(e);
    }
    return nullptr;
}

// A map in use whose vector map has a usable road network.
bool HayMapaRouting(TDatos_Orvandal& datos) {
    auto* mapas = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
    return mapas != nullptr && mapas->MapaParaServicio(TCjtoCharts::kServicioRed) != nullptr;
}

} // namespace

const char* TNavegacionVisor::NombreRutaNavegacion() {
    return TVecRutas::kRutaNavegacion;
}

void TNavegacionVisor::Navega_A_Baliza(TBaliza* baliza, const TGeoCode* lugar) {
    if (visor_.Datos() == nullptr || baliza == nullptr) return;
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    if (!flota.EsActivo()) visor_.Set_MovingMap(kEnciendeMovingMap, false);
    TBaliza* destino = baliza;
    if (!visor_.Datos()->ContainsElement(baliza)) {
        // A waypoint of no file (a search result, a pressed point) lives on as the history's newest entry,
        // with the place's details unless the place is of kind 2 or a bare coordinate.
        TGeoCode g;
        if (lugar != nullptr && int(lugar->tipo_geocode) != kGeoCodeSinFicha &&
            int(lugar->tipo_geocode) != kGeoCodeCoordenada)
            g = *lugar;
        g.coord = baliza->punto;
        if (g.nombre.IsEmpty()) g.nombre = baliza->GetSubString(TBaliza::kNombre);
        flota.AnyadeHistorico(g);
        destino = flota.UltimoHistorico();
    }
    if (destino != nullptr) flota.IniciaNavegacionWaypoint(destino);
    TCommandOrvandaladv acumuladores(COMANDA_CAMPO_MENU_2467);
    visor_.Ejecuta_Comanda(acumuladores);
    Inicio_Navegacion(true, false);
    visor_.Repinta_Visor();
    visor_.Actu_Checks();
}

int TNavegacionVisor::Moving_Map_Goto_Waypoint(TBaliza* baliza, const TGeoCode* lugar, bool silencioso, int32_t aviso,
                                               bool mantiene_ruta) {
    if (visor_.Datos() == nullptr || baliza == nullptr) return 0;
    // A road route to a point of a route or track says what it replaces after this call.
    visor_.SetReemplazado(nullptr, nullptr, -1);
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    TElementoGPS* movil = flota.MovilActual();
    const bool con_lugar = lugar != nullptr && lugar->coord.Rellenado();
    if (!baliza->punto.Rellenado() && !con_lugar) {
        const char* texto = Texto_Idioma_Seccion(kSeccionMovingMapPlaceNavigation, kTextoSinPosicion);
        const char* titulo = Texto_Idioma_Seccion(kSeccionTituloPlaceNavigation, kTextoTituloPlaceNavigation);
        return visor_.Datos()->MessageBox(texto ? texto : "The destination has no position", titulo ? titulo : "",
                                          MENSAJE_AVISO_SISTEMA);
    }
    // A point of a loaded route: the navigation follows that route from the point (not when silent, as the
    // steps along a navigated route ask).
    TElementoGPS* padre = silencioso ? nullptr : baliza->GetPadre();
    if (auto* propia = dynamic_cast<TRuta*>(padre ? visor_.Datos()->RouteOfElement(padre) : nullptr)) {
        for (int i = 0; i < propia->Count(); ++i)
            if (propia->At(i) == baliza) return Moving_Map_Goto_Ruta(propia, i, true) ? 1 : 0;
    }
    TRuta* hecha = nullptr; // the navigation route once it is in the data set
    try {
        // The place and its name are copied now: the history below may replace the entry the waypoint is.
        TGeoCode destino;
        if (con_lugar) destino = *lugar;
        destino.coord = con_lugar ? lugar->coord : baliza->punto;
        if (destino.nombre.IsEmpty()) destino.nombre = baliza->GetSubString(TBaliza::kNombre);

        TPuntoCoord posicion;
        float rumbo = 0.0f;
        int fuente = 0;
        // A mobile that has taken no fix yet (the moving map not started, or no receiver) has no position:
        // its last position is the blank record it was made with, and a road route from there fails.
        TNavegacionMoviles* navegacion = NavegacionMoviles();
        const bool con_posicion = flota.FixMovil(movil, posicion, rumbo, fuente) && posicion.Rellenado() &&
                                  (navegacion == nullptr || navegacion->TieneFix(movil));
        TServiciosVisor::TPasosPosicionViva* pasos = TServiciosVisor::PasosPosicionViva();
        const char* recto = movil == nullptr                   ? "no mobile"
                            : !bool(Config().AutoRouting)      ? "automatic routing off"
                            : pasos == nullptr                 ? "no live routing"
                            : !con_posicion                    ? "no position"
                            : !HayMapaRouting(*visor_.Datos()) ? "no map with roads in use"
                                                               : nullptr;
        if (recto != nullptr) {
            RegistraComun(
                (std::string("Moving_Map_Goto_Waypoint: straight to the destination, ") + recto + "\n").c_str(), true);
            Navega_A_Baliza(baliza, lugar);
            return 1;
        }

        visor_.Para_Navegacion(false, false);
        // The route that takes the calculation: the navigation route of an earlier calculation, else a new one.
        TListaFicheros& rutas = visor_.Datos()->Rutas();
        TRuta* ruta = RutaDeNombre(rutas, NombreRutaNavegacion());
        if (ruta == nullptr) {
            ruta = new TRuta(&rutas);
            ruta->SetNombre(TStringNomFitx(NombreRutaNavegacion()));
            DString error;
            if (!visor_.Datos()->Anyade_Objeto(ruta, error)) {
                delete ruta;
                RegistraComun((std::string("Moving_Map_Goto_Waypoint: ") + error.c_str() + "\n").c_str(), true);
                Navega_A_Baliza(baliza, lugar);
                return 1;
            }
        }
        hecha = ruta;
        {
            // The detail and paint of a reused route read it from other threads.
            TThreadBlockElem bloque(ruta, true, "Moving_Map_Goto_Waypoint");
            ruta->VaciaPuntos();
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(posicion, ""));
            TBaliza* fin = ruta->Nuevo_Punto(destino.coord, destino.nombre.c_str());
            // The announcement value is the kind of the route's end: the live search reads it from the 16-bit
            // attribute of the destination point (and again at every later attempt of the same route).
            if (aviso > 0)
                fin->SetAtributos((fin->Atributos() & ~kAtributoDestino) | (uint32_t(aviso) & kAtributoDestino));
            ruta->Anyade_Punto_Ruta(fin);
            ruta->RecalculateTodo();
        }

        if (!flota.EsActivo()) visor_.Set_MovingMap(kEnciendeMovingMap, false);
        flota.IniciaNavegacion(ruta, kIndiceDestino);
        flota.AnyadeHistorico(destino);
        if (!pasos->Calcula_Ruta_Movil(movil, ruta)) {
            // No road search after all: the straight line stays, and so does the navigation along it.
            RegistraComun("Moving_Map_Goto_Waypoint: no road routing, straight to the destination\n", true);
        }
        // The preview stands for the overview when no overview is shown.
        if (!mantiene_ruta) Inicio_Navegacion(int(Config().Show_Route_Overview) == 0, false);
        visor_.Actu_Rect_Datos(false, ruta, 0);
        visor_.Repinta_Visor();
        visor_.Actu_Checks();
        return 1;
    } catch (...) {
        RegistraComun(kLogExcepcion, true);
        // Nothing half-made stays: the navigation along the route stops and the route leaves the data set.
        try {
            if (hecha != nullptr && visor_.Datos()->ContainsElement(hecha)) {
                visor_.Para_Navegacion(false, false);
                visor_.Elimina_Objeto(hecha, nullptr, false);
            }
        } catch (...) {
            RegistraComun(kLogExcepcion, true);
        }
        visor_.ShowError(kTextoNavegacionFallida);
        return 0;
    }
}

bool TNavegacionVisor::Navega_A_Geocode(const TGeoCode& lugar) {
    if (visor_.Datos() == nullptr || !lugar.coord.Rellenado()) return false;
    TControlFlotaBase& flota = visor_.Datos()->Flota();
    visor_.Reporta_Inicio_Navegacion("GoToPlaceGeoCode");
    flota.AnyadeHistorico(lugar);
    TBaliza* destino = flota.UltimoHistorico();
    if (destino == nullptr) return false;
    destino->punto = lugar.coord;
    if (Moving_Map_Goto_Waypoint(destino, &lugar, false, 0, false) == 0) return false;
    Config().Journey_Identifier = int(Config().Journey_Identifier) + 1;
    return true;
}

bool TNavegacionVisor::Navega_A_Lugar(const TPuntoCoord& punto, const char* nombre) {
    TGeoCode g;
    g.coord = punto;
    g.tipo_geocode = TGeoCodeKind(kGeoCodeCoordenada);
    g.nombre = nombre != nullptr ? nombre : "";
    return Navega_A_Geocode(g);
}

bool TNavegacionVisor::Navega_A_Punto_Pulsado() {
    TPuntoCoord punto;
    if (!visor_.GetAltitudeAtScreenPoint(visor_.PuntoPulsado(), punto) || !punto.Rellenado()) return false;
    return Navega_A_Lugar(punto, "");
}
