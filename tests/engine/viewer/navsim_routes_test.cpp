// The viewer's route between two places and its simulated drive, the simulator places kept in the settings,
// the activity's routing bits, and the navigation entries to the current position and along the itinerary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "gps/live/fleet_navigation_hooks.h"
#include "gps/live/mobile.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/geocode_results.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "vectormaps/geocode_list.h"
#include "viewer/device_viewer.h"
#include "viewer/navsim_routing.h"
#include "viewer_test_view.h"
#include "waypoints/waypoint.h"

namespace {

// The device viewer with its data set; the boxes it shows are recorded.
class VisorNavsim : public TVisor_OrvandalDuvari {
public:
    // datos comes last among the members, so the lists and the answer exist before the callback
    // can use them. Each box is stored twice, as bare text in cajas and with a prefix in orden,
    // where it can be compared in sequence with the program's commands.
    VisorNavsim() : datos(this) {
        SetDatos(&datos);
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
                auto& v = *static_cast<VisorNavsim*>(c);
                v.cajas.emplace_back(texto != nullptr ? texto : "");
                v.orden.push_back("box " + v.cajas.back());
                return v.respuesta;
            },
            this);
    }
    // Commands meant for the surrounding program stop here: they are recorded and reported as
    // done, so no page opens. orden gets just the number, and the argument is kept in programa.
    bool Comanda_A_Programa(TCommandOrvandaladv& comanda) override {
        programa.push_back({comanda.comanda, comanda.argumento.c_str()});
        orden.push_back("command " + std::to_string(comanda.comanda));
        return true;
    }
    std::vector<std::string> cajas;
    // The boxes and the program's commands in the order they came.
    std::vector<std::string> orden;
    std::vector<std::pair<int, std::string>> programa;
    int respuesta = 1; // what every box answers
    TDatos_Orvandal_Duvari datos;
};

TPuntoCoord PuntoNavsim(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// Fills in name and coordinates alone; the start's heading, which the search also receives, is set
// by the test that needs it.
TGeoCode LugarNavsim(const char* nombre, double lon, double lat) {
    TGeoCode g;
    g.nombre = nombre;
    g.coord.De_Doubles(lon, lat);
    return g;
}

// A road search that lays a three-point line through the midpoint; the one that finds no road.
int g_busquedas_navsim = 0;
// What the last search was asked, and whether it answers that only a looser pass found the route.
TPeticionCarretera g_pedido_navsim;
bool g_pasada_suelta_navsim = false;
// A search function gets no pointer to the test, so it leaves its count and the request in globals
// that SetUp resets.
bool BuscaRectaNavsim(const TPuntoCoord& a, const TPuntoCoord& b, TRuta& ruta, TPeticionCarretera& pedido,
                      TMonitorProc*, DString&) {
    ++g_busquedas_navsim;
    // Copied before the answer is written into the same object, so the tests see the request as
    // the viewer sent it.
    g_pedido_navsim = pedido;
    pedido.pregunta_conservar = g_pasada_suelta_navsim;
    // The route is built aside and then swapped into the caller's object, which stays the same
    // object. Its midpoint is what lets a test tell a searched route, with three points, from a
    // straight line with two.
    TRuta salida;
    const TPuntoCoord m = PuntoNavsim((a.Longitud() + b.Longitud()) / 2, (a.Latitud() + b.Latitud()) / 2);
    for (const TPuntoCoord& p : {a, m, b})
        salida.Anyade_Punto_Ruta(salida.Nuevo_Punto(p, ""));
    ruta.Intercambia_Contenido(salida);
    return true;
}
bool SinCarreteraNavsim(const TPuntoCoord&, const TPuntoCoord&, TRuta&, TPeticionCarretera&, TMonitorProc*,
                        DString& mensaje) {
    mensaje = "no road near the start";
    return false;
}

// Compares whole names, so a test can tell that a simulation has replaced its predecessor instead
// of adding a second route.
int RutasDeNombre(TDatos_Orvandal& datos, const char* nombre) {
    int n = 0;
    for (int i = 0; i < datos.Rutas().Count(); ++i)
        if (std::string(datos.Rutas()[i]->Nombre().c_str()) == nombre) ++n;
    return n;
}

class NavsimRoutes : public ::testing::Test {
protected:
    // Automatic routing and the route overview are off so that a simulation runs through without a
    // page; the overview test switches its own setting on. The search's globals are reset because
    // they keep their values from one test to the next.
    void SetUp() override {
        Carga_Tabla_Datums();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        Config().AutoRouting = false;
        Config().Show_Route_Overview = 0;
        flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
        ASSERT_NE(flota, nullptr);
        g_busquedas_navsim = 0;
        g_pedido_navsim = TPeticionCarretera();
        g_pasada_suelta_navsim = false;
        SetBuscaRutaCarretera(&BuscaRectaNavsim);
    }
    void TearDown() override {
        // The search hook and the settings are global to the program, so they must not carry over
        // into the next test. The replay is stopped while the viewer and its routes still exist.
        SetBuscaRutaCarretera(nullptr);
        visor.Para_Reproduccion();
        Config().SetValorDefault("TiempoReal", "AutoRouting");
        Config().SetValorDefault("TiempoReal", "ProfileActivity");
        Config().SetValorDefault("Rutas", "Params_Shortest_Route");
        Config().SetValorDefault("Rutas", "Show_Route_Overview");
        Config().SetValorDefault("Rutas", "Simulator_Starts");
        Config().SetValorDefault("Rutas", "Simulator_Ends");
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    test_support::TempFolder tmp;
    VisorNavsim visor;
    TControlFlota* flota = nullptr;
};

} // namespace

TEST_F(NavsimRoutes, ASimulationReplaysItsTimedRouteAndKeepsItsPlaces) {
    TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
    TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
    // The third argument is false, so the route is not shown and keeps the simulator's name; a
    // shown one gets another name and is not replayed.
    TRuta* ruta = visor.Simula_Ruta(desde, hasta, false, true, true);
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(g_busquedas_navsim, 1);
    EXPECT_STREQ(ruta->Nombre().c_str(), TVisor_Orvandal_Comun::kRutaSimulador);
    EXPECT_TRUE(visor.datos.ContainsElement(ruta));
    EXPECT_FALSE(ruta->Modificado()) << "the simulator route asks for no save";
    ASSERT_EQ(ruta->Count(), 3) << "the road search's route, not a straight line";
    // Driven from now on: the points' times rise from the replay's start.
    EXPECT_EQ(visor.datos.replay.elemento, static_cast<TElementoGPS*>(ruta));
    // One second of slack covers the time between the start of the replay and the first point; the
    // checks after it ask for strictly rising times.
    EXPECT_GE(ruta->At(0)->tiempo, visor.datos.replay.tiempo - 1.0);
    EXPECT_GT(ruta->At(1)->tiempo, ruta->At(0)->tiempo);
    EXPECT_GT(ruta->At(2)->tiempo, ruta->At(1)->tiempo);
    // The pair read back from the settings, and the end in the history.
    TGeoCode a, b;
    // The places come back from text settings, so the coordinates are compared by distance, within
    // 1.0, instead of for equality.
    ASSERT_TRUE(visor.GeocodesSimulador(a, b));
    EXPECT_STREQ(a.nombre.c_str(), "Port");
    EXPECT_STREQ(b.nombre.c_str(), "Casino");
    EXPECT_LT(b.coord.Distancia(hasta.coord, 2), 1.0);
    ASSERT_NE(flota->UltimoHistorico(), nullptr);
    EXPECT_LT(flota->UltimoHistorico()->punto.Distancia(hasta.coord, 2), 1.0);

    // Simulating again leaves one simulator route, the new one.
    TRuta* otra = visor.Simula_Ruta(hasta, desde, false, true, true);
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(RutasDeNombre(visor.datos, TVisor_Orvandal_Comun::kRutaSimulador), 1);
    EXPECT_EQ(visor.datos.replay.elemento, static_cast<TElementoGPS*>(otra));
}

TEST_F(NavsimRoutes, AFailedCalculationIsToldLoggedAndLeavesNoRoute) {
    struct Caso {
        TBuscaRutaCarretera busca;
        const char* mensaje;
    };
    // Two ways to fail: a search that finds no road and gives its own message, and no search
    // registered at all, for which the viewer supplies the text. Both must end the same way.
    const Caso casos[] = {{&SinCarreteraNavsim, "no road near the start"}, {nullptr, kSinBusquedaCarretera}};
    for (const Caso& c : casos) {
        SetBuscaRutaCarretera(c.busca);
        visor.cajas.clear();
        // A new capture for each row, so the text looked for below was logged in this round.
        test_support::CapturedProgramLog log(tmp.Path("log.txt"));
        TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
        TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
        EXPECT_EQ(visor.Simula_Ruta(desde, hasta, false, true, true), nullptr) << c.mensaje;
        // The failed route must not stay behind in the data set. With nothing replayed and exactly
        // one box, the user gets the reason once and the viewer is as it was before.
        EXPECT_EQ(RutasDeNombre(visor.datos, TVisor_Orvandal_Comun::kRutaSimulador), 0) << c.mensaje;
        EXPECT_EQ(visor.datos.replay.elemento, nullptr) << "nothing is replayed";
        ASSERT_EQ(visor.cajas.size(), 1u) << c.mensaje;
        EXPECT_EQ(visor.cajas[0], c.mensaje);
        EXPECT_NE(log.Text().find(std::string("Error Routing: ") + c.mensaje), std::string::npos) << log.Text();
    }
}

TEST_F(NavsimRoutes, TheCalculationHandsItsValueKindOptionsAndTheStartsHeadingToTheSearch) {
    struct Caso {
        int32_t valor, tipo, opciones;
        double rumbo;
    };
    // The values differ from row to row so that a swapped argument shows: valor, tipo and opciones
    // are all integers and would compile in any order. The headings -1.0 and 359.5 must arrive
    // unchanged, neither wrapped nor rounded.
    const Caso casos[] = {{20, 0, -1, -1.0}, {3, 1700, 0, 90.0}, {20, 802, -1, 359.5}};
    for (const Caso& c : casos) {
        TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
        desde.rumbo = c.rumbo;
        TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
        // A route outside the data set is enough here, since the calculation fills the object it
        // is given.
        TRuta ruta;
        ASSERT_TRUE(visor.Calcula_Ruta_Geocodes(desde, hasta, &ruta, c.valor, c.tipo, c.opciones, false)) << c.tipo;
        EXPECT_EQ(g_pedido_navsim.valor, c.valor);
        EXPECT_EQ(g_pedido_navsim.tipo, c.tipo);
        EXPECT_EQ(g_pedido_navsim.opciones, c.opciones);
        EXPECT_DOUBLE_EQ(g_pedido_navsim.rumbo, c.rumbo);
    }
    // The simulation asks with its value 20 and kind 0, every option with its options flag and none without.
    TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
    TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
    // The fourth argument decides the options: true asks with -1, which has all bits set, and
    // false with 0.
    for (bool opciones : {true, false}) {
        ASSERT_NE(visor.Simula_Ruta(desde, hasta, false, opciones, false), nullptr);
        EXPECT_EQ(g_pedido_navsim.valor, 20);
        EXPECT_EQ(g_pedido_navsim.tipo, 0);
        EXPECT_EQ(g_pedido_navsim.opciones, opciones ? -1 : 0);
    }
}

// A route that only a looser pass of the search found is the user's choice: yes keeps it, anything else
// fails the calculation (the simulation then leaves no route); a route of the first pass asks nothing.
TEST_F(NavsimRoutes, ARouteOfALooserPassIsKeptOnlyWhenTheUserSaysYes) {
    const char* r164 = Texto_Idioma_Seccion("MovingMap", 164);
    // Uses the same order as a viewer that may run without a language file: the translated text if
    // there is one, else the English words.
    const std::string pregunta = r164 != nullptr && *r164 != '\0' ? r164 : "Keep this route?";
    struct Caso {
        bool suelta;
        int respuesta;
        bool queda;
        size_t cajas;
    };
    // The first row answers no and still keeps its route, because no question is asked and the
    // answer is never used. In the other two the question appears once and the answer decides.
    const Caso casos[] = {
        {false, RESPUESTA_NO, true, 0}, {true, RESPUESTA_SI, true, 1}, {true, RESPUESTA_NO, false, 1}};
    for (const Caso& c : casos) {
        g_pasada_suelta_navsim = c.suelta;
        visor.respuesta = c.respuesta;
        visor.cajas.clear();
        TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
        TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
        TRuta* ruta = visor.Simula_Ruta(desde, hasta, false, true, false);
        EXPECT_EQ(ruta != nullptr, c.queda) << c.suelta << " " << c.respuesta;
        // The second row leaves one simulator route and the third must end with none, so a refused
        // simulation may not leave the former route either.
        EXPECT_EQ(RutasDeNombre(visor.datos, TVisor_Orvandal_Comun::kRutaSimulador), c.queda ? 1 : 0);
        ASSERT_EQ(visor.cajas.size(), c.cajas);
        if (c.cajas > 0) {
            EXPECT_EQ(visor.cajas[0], pregunta);
        }
        visor.Para_Reproduccion();
    }
}

// After a switch between on-road and off-road: off the roads, a navigation along a calculated road route
// leaves it and heads straight for the newest history destination; a navigation along a route of the user's
// is left as it is. On the roads without automatic routing the navigated route is followed again from its
// destination's index.
TEST_F(NavsimRoutes, ResumingOffRoadLeavesACalculatedRouteForTheNewestDestination) {
    // The hook in place is remembered, since the local navegacion is registered instead and must
    // be taken out again before it goes out of scope.
    TNavegacionMoviles* antes = NavegacionMoviles();
    TNavegacionMovilesFlota navegacion;
    SetNavegacionMoviles(&navegacion);
    struct Caso {
        const char* nombre;
        int modo; // "OffRoadOnRoadMode2"
        bool hacia_historico;
    };
    // The first two rows differ in the route's name alone, which decides between leaving the route
    // and keeping it off the roads. The last row repeats the user's route with mode 1, on the
    // roads.
    const Caso casos[] = {{TVecRutas::kRutaNavegacion, 0, true}, {"Mine.rte", 0, false}, {"Mine.rte", 1, false}};
    for (const Caso& c : casos) {
        Config().OffRoadOnRoadMode2 = c.modo;
        flota->AnyadeHistorico(LugarNavsim("Casino", 7.4276, 43.7396));
        TBaliza* destino = flota->UltimoHistorico();
        ASSERT_NE(destino, nullptr);
        auto* ruta = new TRuta(&visor.datos.Rutas());
        ruta->SetNombre(TStringNomFitx(c.nombre));
        // The newest history destination is also the route's last point, number 2. Heading for it
        // directly and following the route thus lead to the same place, and the test has to look
        // at the kind of target.
        for (const TPuntoCoord& p : {PuntoNavsim(7.4246, 43.7350), PuntoNavsim(7.4260, 43.7370), destino->punto})
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(p, ""));
        DString error;
        ASSERT_TRUE(visor.datos.Anyade_Objeto(ruta, error)) << error.c_str();
        // Starts at index 2, the last point, so that a resumed navigation which began again at the
        // first point would be noticed below.
        flota->IniciaNavegacion(ruta, 2);
        ASSERT_TRUE(navegacion.Navegando(flota->Movil(0))) << c.nombre;
        visor.Reanuda_Navegacion();
        TDatosMovilMovingMap* movil = flota->Movil(0);
        if (c.hacia_historico) {
            // A direct navigation has a waypoint target and no followed element, so both are
            // checked. The history is asked afresh, because resuming may have changed its newest
            // entry.
            EXPECT_EQ(movil->objetivo, nullptr) << "no element is followed any more";
            EXPECT_EQ(movil->baliza_objetivo, flota->UltimoHistorico()) << "straight for the newest destination";
        } else {
            ASSERT_TRUE(visor.datos.ContainsElement(ruta)) << c.nombre << " " << c.modo;
            EXPECT_EQ(static_cast<TElementoGPS*>(movil->objetivo), static_cast<TElementoGPS*>(ruta)) << c.modo;
            EXPECT_EQ(navegacion.IndiceDestino(movil), 2) << c.modo;
        }
        visor.Para_Navegacion(false, false);
        // Brings the next row back to a viewer without navigation or route. The look-up comes
        // first because a calculated route can already have been closed by the stop.
        if (visor.datos.ContainsElement(ruta)) visor.Elimina_Objeto(ruta, nullptr, false);
    }
    SetNavegacionMoviles(antes);
    Config().SetValorDefault("TiempoReal", "OffRoadOnRoadMode2");
}

TEST_F(NavsimRoutes, AShownSimulationIsRenamedAndNotReplayed) {
    TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
    TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
    // The third argument true shows the route. It is then the element of the open request and no
    // longer bears the simulator's name, so a later simulation does not take it for its own.
    TRuta* ruta = visor.Simula_Ruta(desde, hasta, true, false, false);
    ASSERT_NE(ruta, nullptr);
    const char* j38 = Texto_Idioma_Seccion("Rutas", 38);
    // The expected name falls back to the English words when the language has no text, or an empty
    // one, under this number.
    EXPECT_STREQ(ruta->Nombre().c_str(), j38 != nullptr && *j38 != '\0' ? j38 : "Route planner");
    EXPECT_EQ(visor.datos.replay.elemento, nullptr);
    EXPECT_EQ(visor.ElementoPeticion(), static_cast<TElementoGPS*>(ruta));
}

TEST_F(NavsimRoutes, SimulatorPlacesNeedBothSettings) {
    TGeoCode a, b;
    Config().Simulator_Starts = "";
    Config().Simulator_Ends = "";
    EXPECT_FALSE(visor.GeocodesSimulador(a, b));
    DString linea;
    // Writes a place in the one-line form the settings hold, so the test feeds the reader what the
    // program itself would have stored.
    LugarNavsim("Port", 7.4246, 43.7350).Guarda_Str_wptg(linea);
    Config().Simulator_Starts = linea.c_str();
    // The result covers the pair, but the outputs are filled one by one: a false return does not
    // mean that a is untouched.
    EXPECT_FALSE(visor.GeocodesSimulador(a, b)) << "the end is missing";
    EXPECT_STREQ(a.nombre.c_str(), "Port") << "the start is still read";
    // The same line serves for both ends; the reader needs two readable places, not two different
    // ones.
    Config().Simulator_Ends = linea.c_str();
    EXPECT_TRUE(visor.GeocodesSimulador(a, b));
}

TEST_F(NavsimRoutes, ActivityDecidesRoutingBits8And32) {
    struct Caso {
        int actividad;
        bool puestos;
    };
    const Caso casos[] = {{3, false}, {4, true}, {7, true}, {9, true}, {10, false}, {24, false}, {25, true}};
    for (const Caso& c : casos) {
        // Each activity is tried with both bits clear (1) and both set (1 + 8 + 32 = 41), so the
        // update must clear as well as set. Activity 4 turns 1 into 41, activity 3 turns 41 into
        // 1, and bit 1 survives in both.
        for (int antes : {0x01, 0x01 | 8 | 0x20}) {
            Config().ProfileActivity = c.actividad;
            Config().Params_Shortest_Route = antes;
            visor.ActualizaParamsRuta();
            const int despues = int(Config().Params_Shortest_Route);
            EXPECT_EQ(despues & 0x01, 0x01) << "other bits stay";
            EXPECT_EQ(despues & (8 | 0x20), c.puestos ? (8 | 0x20) : 0) << c.actividad << " from " << antes;
        }
    }
}

TEST_F(NavsimRoutes, Command289NavigatesToTheCurrentPosition) {
    TCommandOrvandaladv r(289, "");
    const TPuntoCoord aqui = PuntoNavsim(7.4246, 43.7350);
    // The fix comes first, because the command takes the place to navigate to from the mobile's
    // current position.
    viewer_test::FixSimulado(*flota, aqui, 1700000000.0);
    // The class name before the method calls the base version directly, past any override in the
    // device viewer. The position is then expected both as the newest history entry and as the
    // mobile's target.
    EXPECT_TRUE(visor.TVisor_Orvandal_Comun::Ejecuta_Comanda_Navegacion(r));
    ASSERT_NE(flota->UltimoHistorico(), nullptr);
    EXPECT_LT(flota->UltimoHistorico()->punto.Distancia(aqui, 2), 1.0);
    EXPECT_EQ(flota->Movil(0)->baliza_objetivo, flota->UltimoHistorico()) << "the mobile heads for it";
}

TEST_F(NavsimRoutes, TheItineraryBecomesTheNavigatedItineraryRoute) {
    TListaGeoCodes* lista = flota->GetListaFavoritos(1);
    ASSERT_NE(lista, nullptr);
    // The list is emptied first so that the refusal without stops is tested whatever the fleet had
    // loaded.
    lista->lista.Vacia();
    EXPECT_FALSE(visor.Navega_Itinerario()) << "no stops";
    // The stops are allocated here and handed to the list; the test does not delete them.
    lista->lista.Inserta(new TGeoCode(LugarNavsim("Stop A", 7.4246, 43.7384)));
    lista->lista.Inserta(new TGeoCode(LugarNavsim("Stop B", 7.4200, 43.7310)));
    ASSERT_TRUE(visor.Navega_Itinerario());
    auto* coleccion = dynamic_cast<TVecRutas*>(&visor.datos.Rutas());
    ASSERT_NE(coleccion, nullptr);
    TRuta* ruta = coleccion->Busca_Ruta_Itinerario();
    ASSERT_NE(ruta, nullptr);
    ASSERT_EQ(ruta->Count(), 2) << "without automatic routing the route is the stops";
    // The second stop is checked by place, which shows that the route keeps the order of the list.
    EXPECT_LT(ruta->At(1)->punto.Distancia(PuntoNavsim(7.4200, 43.7310), 2), 1.0);
    EXPECT_EQ(static_cast<TElementoGPS*>(flota->Movil(0)->objetivo), static_cast<TElementoGPS*>(ruta));
    // Navigating it again reuses the route.
    ASSERT_TRUE(visor.Navega_Itinerario());
    EXPECT_EQ(RutasDeNombre(visor.datos, TVecRutas::kRutaItinerario), 1);
}

TEST_F(NavsimRoutes, RaceResultFollowsTheRaceState) {
    struct Caso {
        int estado;
        int texto; // 0: the text stays as it was
        int estado_despues;
    };
    // State 0 leaves the text alone. State 2 gives its text and moves on to 3, and 3 gives the
    // same text again, so asking twice does not lose the result. States 1 and 4 stay as they are.
    const Caso casos[] = {{0, 0, 0}, {1, 1284, 1}, {2, 1282, 3}, {3, 1282, 3}, {4, 1283, 4}};
    for (const Caso& c : casos) {
        visor.estado_carrera = c.estado;
        DString texto("before");
        visor.TextoResultadoCarrera(texto);
        const std::string esperado =
            c.texto == 0
                ? "before"
                : std::string(Texto_Idioma_Seccion("Menu", c.texto) ? Texto_Idioma_Seccion("Menu", c.texto) : "");
        // Compares the beginning only, as the result may have more after the fixed text. For state
        // 0 the beginning is the word the string held before.
        EXPECT_EQ(std::string(texto.c_str()).substr(0, esperado.size()), esperado) << c.estado;
        EXPECT_EQ(visor.estado_carrera, c.estado_despues) << c.estado;
    }
}

// The stop's notice is shown over the trip review's page (it does not wait for its answer), below the race's
// result; without the review it is the only thing shown.
TEST_F(NavsimRoutes, StoppingTheLogInteractivelyShowsTheTripReviewAndTheRaceResult) {
    const char* parada = Texto_Idioma_Seccion("Menu", 1126);
    const std::string aviso = std::string("box ") + (parada != nullptr ? parada : "");
    Config().ShowTripReviewWhenTriplogStop = true;
    // The log must be recording for a stop to have something to end, so this is set again before
    // the second stop further down.
    Config().GravarTrack_MovingMap = 1;
    visor.estado_carrera = TVisor_Orvandal_Comun::kCarreraGanada;
    visor.Set_GravaTrack("0", true);
    ASSERT_EQ(visor.programa.size(), 2u);
    EXPECT_EQ(visor.programa[0].first, 2443);
    EXPECT_EQ(visor.programa[1].first, 680);
    DString esperado;
    // Asked after the stop, when the state has already moved on to shown. The comparison works
    // because that state still yields the same text.
    visor.TextoResultadoCarrera(esperado);
    EXPECT_EQ(visor.programa[1].second, esperado.c_str());
    EXPECT_EQ(visor.estado_carrera, TVisor_Orvandal_Comun::kCarreraMostrada);
    // The two lists alone could not prove the order between boxes and commands; orden holds both
    // in one sequence.
    EXPECT_EQ(visor.orden, (std::vector<std::string>{"command 2443", aviso, "command 680"}));

    Config().ShowTripReviewWhenTriplogStop = false;
    Config().GravarTrack_MovingMap = 1;
    // The race is still in the shown state from the first stop, so its result must not appear a
    // second time; just the notice is left.
    visor.orden.clear();
    visor.Set_GravaTrack("0", true);
    EXPECT_EQ(visor.orden, std::vector<std::string>{aviso});
    Config().SetValorDefault("TiempoReal", "ShowTripReviewWhenTriplogStop");
    Config().SetValorDefault("TiempoReal", "GravarTrack_MovingMap");
}

namespace {

// The answer the program's modal overview gives while it is shown (-1: none yet, a page that is not modal).
int g_respuesta_vista_navsim = -1;
VisorNavsim* g_visor_vista_navsim = nullptr;
// Plays the user of a modal page: it answers for the requested element from inside the call that
// shows the page, so the calculation finds the answer when the call returns. With -1 it returns
// without one.
void ZoomVistaNavsim(void*, bool&) {
    if (g_respuesta_vista_navsim >= 0 && g_visor_vista_navsim != nullptr)
        g_visor_vista_navsim->Respuesta_Propiedades_UI(g_visor_vista_navsim->ElementoPeticion(),
                                                       g_respuesta_vista_navsim, nullptr);
}

} // namespace

// The calculated route's overview: a cancel of a page shown modally fails the calculation (the simulation
// then leaves no route); "go to the map", or a page that answers later, keeps it.
TEST_F(NavsimRoutes, ACancelledOverviewFailsTheCalculation) {
    Config().Show_Route_Overview = 1;
    g_visor_vista_navsim = &visor;
    visor.Callbacks().zoom_modal.Set(&ZoomVistaNavsim, nullptr);
    // 0 is the cancel, 2 goes to the map and -1 leaves the page unanswered. The failure must come
    // from the cancel alone, so a missing answer may not be treated as one.
    for (int respuesta : {0, 2, -1}) {
        g_respuesta_vista_navsim = respuesta;
        TGeoCode desde = LugarNavsim("Port", 7.4246, 43.7350);
        TGeoCode hasta = LugarNavsim("Casino", 7.4276, 43.7396);
        // Counts all routes instead of searching by name, because a shown simulation is renamed.
        const int antes = visor.datos.Rutas().Count();
        TRuta* ruta = visor.Simula_Ruta(desde, hasta, true, true, false);
        EXPECT_EQ(ruta != nullptr, respuesta != 0) << respuesta;
        EXPECT_EQ(visor.datos.Rutas().Count() - antes, respuesta != 0 ? 1 : 0) << respuesta;
        // Removes the kept route so that each answer starts from the same data set.
        if (ruta != nullptr && visor.datos.ContainsElement(ruta)) visor.Elimina_Objeto(ruta, nullptr, false);
    }
    // Callback and pointer are both cleared, since the viewer they refer to ends with this test
    // while the global pointer does not.
    visor.Callbacks().zoom_modal.Set(nullptr, nullptr);
    g_visor_vista_navsim = nullptr;
}
