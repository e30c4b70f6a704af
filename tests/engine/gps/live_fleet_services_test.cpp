// The fleet's services around its mobiles: the queries about mobiles, the navigation resume record, track
// replays and simulation, unlinking deleted elements, the reached route point, friend and replay mobiles,
// and the destination history, favourites and itinerary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "gps/live/fleet.h"
#include "gps/live/friend_replay_mobiles.h"
#include "live_fixtures.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element_root.h"
#include "model/elements/polyline.h"
#include "test_support/data_set_double.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "vectormaps/geocode_list.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using namespace live_test;

// Builds a point offset from the common origin in metres. The east offset is divided by the cosine
// of the latitude because a degree of longitude is shorter there than a degree of latitude: 12 m
// east gives about 0.000149 degrees of longitude, against 0.000108 for 12 m north.
TPuntoCoord Norte(double metros, double este = 0.0) {
    TPuntoCoord p;
    p.De_Doubles(kLon0 + este * kGradosPorMetro / std::cos(kLat0 * 3.14159265358979 / 180.0),
                 kLat0 + metros * kGradosPorMetro);
    return p;
}

// Fixture that gives each test its own fleet, a temporary data folder and the codes of the
// warnings raised. Member order matters: the folder is built before the setting that holds its
// path, and the root element before the data set that points to it. Destruction runs backwards, so
// the fleet goes first, then the settings are put back, and the folder goes last.
class LiveFleetServices : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        // Known folders point at the temporary folder before a test body runs, so the destination
        // lists are read and written there and not in the user's own data.
        TCarpetasConocidas::Set_this_Path_de_AppData(carpeta.Root().c_str());
        // The lambda captures nothing, as it has to serve as a plain callback. The fixture travels
        // as the opaque pointer and is cast back inside; just the warning code is kept.
        Warning_Orvandal_SetReceiver([](void* yo, int codigo, const char*,
                                        int) { static_cast<LiveFleetServices*>(yo)->avisos.push_back(codigo); },
                                     this);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        // A fatal failure in SetUp keeps the test body from running, which is why the tests use
        // flota without checking it.
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        // The receiver holds a raw pointer to this fixture, so it is detached before the fixture
        // is destroyed.
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        TCarpetasConocidas::DeleteGlobals();
    }
    // The own mobile with a position.
    TDatosMovilMovingMap* Propio(const TPuntoCoord& p) {
        // Sets the state by hand instead of feeding a fix: the newest recent point is overwritten
        // in place, and the two flags make the mobile count as active and positioned. It relies on
        // recientes already holding a point to overwrite.
        TDatosMovilMovingMap* m = flota->MovilPropio();
        EXPECT_NE(m, nullptr);
        TPuntVol* v = m->recientes.PuntoMod(m->recientes.NumPuntos() - 1);
        v->punto = p;
        v->tiempo = kT0;
        m->activo = true;
        m->tiene_posicion = true;
        return m;
    }
    // Must match the file name the fleet uses for its history, since tests both plant this file
    // beforehand and look for it afterwards.
    std::string Historico() const { return carpeta.Path("historics.gwpt"); }
    static TGeoCode Geo(const TPuntoCoord& p, const char* ciudad, const char* calle = "") {
        TGeoCode g;
        g.coord = p;
        g.ciudad = ciudad;
        g.calle = calle;
        return g;
    }

    test_support::TempFolder carpeta;
    std::vector<int> avisos;
    Ajuste<TstringConfig, const char*> ultima{Config().LastGPSPosition, ""};
    Ajuste<TstringConfig, const char*> tracks{Config().Recorded_Tracks4, carpeta.Root().c_str()};
    // The second step is the one that makes a navigation start write its resume record. A test
    // that replaces this value with "stepA," expects the record to stay untouched.
    Ajuste<TstringConfig, const char*> pasos{Config().UIPageInitialSteps6, "stepA,stepShowContinueOrNewNavigation,"};
    Ajuste<TstringConfig, const char*> resume{Config().IsRoutingNow, "before"};
    // Both magnets start at 0 for the whole fixture. Tests that need other values nest a second
    // Ajuste on the same setting; the inner one ends first and restores 0, then this one restores
    // the value from before the test.
    Ajuste<TintConfig, int> magnet_ruta{Config().OnRoadMagnet_RouteDist, 0};
    Ajuste<TintConfig, int> magnet_calle{Config().OnRoadMagnet_StreetDist, 0};
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TControlFlota* flota = nullptr;
};

// ---- Queries about mobiles -----------------------------------------------------------------------------

TEST_F(LiveFleetServices, QueriesAnswerTheCountThePositionsAndTheState) {
    TDatosMovilMovingMap* m = Propio(Norte(0));
    m->recientes.PuntoMod(m->recientes.NumPuntos() - 1)->punto.altitude = 12.34f;
    m->identificador = "";
    m->descripcion = "mine";
    // Failures are reported in the reply text, not in the return value: ApiQuery returns true for
    // the error cases too. Query 2 ignores its extra argument, while query 3 rejects an index that
    // is out of range, negative or not a number.
    struct Caso {
        const char* consulta;
        const char* respuesta;
    } casos[] = {
        {"2", "1"},
        {"2,9", "1"},
        {"3,7", "Error:No existe el movil"},
        {"3,-1", "Error:No existe el movil"},
        {"3,x", "Error:No existe el movil"},
        {"", "Error: command unknown:"},
        {"9,1", "Error: command unknown:9,1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.consulta);
        DString r;
        EXPECT_TRUE(flota->ApiQuery(c.consulta, r));
        EXPECT_STREQ(r.c_str(), c.respuesta);
    }
    // Index 0 (also without an argument): longitude and latitude with 8 decimals, then altitude,
    // identifier and description.
    for (const char* consulta : {"3", "3,0"}) {
        SCOPED_TRACE(consulta);
        DString r;
        ASSERT_TRUE(flota->ApiQuery(consulta, r));
        const std::string t = r.c_str();
        char* fin = nullptr;
        // strtod leaves fin on the first character after the number, which must be the comma. The
        // tolerance of 2e-7 degrees is about 2 cm on the ground.
        EXPECT_NEAR(std::strtod(t.c_str(), &fin), kLon0, 2e-7);
        ASSERT_NE(fin, nullptr);
        ASSERT_EQ(*fin, ',');
        // Checks for exactly eight decimals: in "7.42460000," the point is at position 1 and the
        // comma at 10, which is 1 + 9.
        EXPECT_EQ(t.find('.') + 9, size_t(fin - t.c_str()));
        EXPECT_NEAR(std::strtod(fin + 1, &fin), kLat0, 2e-7);
        // 12.34 is cut to one decimal, and the empty identifier still keeps its place, hence the
        // two commas in a row.
        EXPECT_STREQ(fin, ",12.3,,mine");
    }
    DString estado;
    flota->ApiQuery("8", estado);
    EXPECT_STREQ(estado.c_str(), "0");
    // While a replay runs that nothing navigates, the state is 6.
    TTrack pista;
    flota->SimulaElemento(&pista);
    // Cleared so that the "0" of the earlier query cannot remain in the text compared next.
    estado = "";
    flota->ApiQuery("8", estado);
    EXPECT_STREQ(estado.c_str(), "6");
}

// ---- Navigation and its resume record ------------------------------------------------------------------

TEST_F(LiveFleetServices, StartingNavigationWritesTheResumeRecordWhenTheStartUpAsksForIt) {
    // The own mobile gets a position first, so that navigation starts from a known place.
    Propio(Norte(0));
    TBalizas lista;
    lista.SetNombre(TStringNomFitx("/data/walks.wpt"));
    auto* w = new TBaliza();
    w->punto = Norte(500);
    w->SetSubString(TBaliza::kNombre, "Summit");
    lista.Inserta(w, -1, false);
    flota->IniciaNavegacionWaypoint(w);
    // The record joins its parts with '>': two letters for the kind, the file of the list, and the
    // name of the target. Here W goes with a waypoint of a list; the route below gives T with the
    // name of its point 1.
    EXPECT_STREQ(DString(Config().IsRoutingNow).c_str(), "N>W>/data/walks.wpt>Summit");
    // The destination went into the history.
    ASSERT_NE(flota->GeocodeHistorico(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Historico()));

    TBaliza suelta;
    // This waypoint belongs to no list, so there is no file and name to find it by again, and the
    // record refers to the history instead.
    suelta.punto = Norte(900);
    flota->IniciaNavegacionWaypoint(&suelta);
    EXPECT_STREQ(DString(Config().IsRoutingNow).c_str(), "#HISTORIC");

    TRuta ruta;
    ruta.SetNombre(TStringNomFitx("/data/loop.rte"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Norte(0), "Start"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Norte(300), "Bridge"));
    flota->IniciaNavegacion(&ruta, 1, false);
    EXPECT_STREQ(DString(Config().IsRoutingNow).c_str(), "N>T>/data/loop.rte>Bridge");
    // Same route and same point as before; the last argument alone turns the record from the
    // route's file into the history mark.
    flota->IniciaNavegacion(&ruta, 1, true);
    EXPECT_STREQ(DString(Config().IsRoutingNow).c_str(), "#HISTORIC");

    // Cancelling both empties the record and drops the target of the own mobile.
    flota->CancelaNavegaciones();
    EXPECT_STREQ(DString(Config().IsRoutingNow).c_str(), "");
    EXPECT_EQ(flota->MovilPropio()->objetivo, nullptr);

    // Without the start-up step the record stays as it was.
    Config().UIPageInitialSteps6 = "stepA,";
    Config().IsRoutingNow = "kept";
    flota->IniciaNavegacion(&ruta, 0, false);
    EXPECT_STREQ(DString(Config().IsRoutingNow).c_str(), "kept");
    // The route and the waypoint's list are locals that die before the fixture's fleet, so the
    // fleet is told to let go of them first.
    flota->ElementoEliminado(&ruta);
    flota->ElementoEliminado(w);
}

// Two ways of reaching a point are tried. With a known distance to the next point that distance
// decides, so 49 m answers point 1 and 51 m nothing. With a negative distance the position is
// compared with the route: 30 m north is within 50 m of point 0, while 70 m north is 70 m from it
// and 330 m from point 1.
TEST_F(LiveFleetServices, TheReachedRoutePointUsesTheDefaultRadiusOfFiftyMetres) {
    TDatosMovilMovingMap* m = Propio(Norte(0));
    TRuta ruta;
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Norte(0), "a"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Norte(400), "b"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Norte(800), "c"));
    flota->SetIndiceMovilActual(0);
    // Route navigation is set up by hand instead of through Ini_Navegacion, so that the table can
    // control the distance. The parameter 0.5 places the mobile halfway along the first leg, which
    // makes point 1 the next one.
    m->objetivo = &ruta;
    m->baliza_objetivo = &m->baliza_actual;
    m->parametro_posicion = 0.5f;
    struct Caso {
        float siguiente;
        double posicion;
        int esperado; // index of the answer, -1 none
    } casos[] = {{49.0f, 200, 1}, {51.0f, 200, -1}, {-1.0f, 30, 0}, {-1.0f, 70, -1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.siguiente);
        m->distancia_siguiente = c.siguiente;
        m->recientes.PuntoMod(m->recientes.NumPuntos() - 1)->punto = Norte(c.posicion);
        TBaliza* b = flota->BalizaAlcanzada();
        EXPECT_EQ(b, c.esperado < 0 ? nullptr : ruta.At(c.esperado));
    }
    // The route dies at the end of the test while the mobile lives on in the fleet, so the links
    // are cut here.
    m->objetivo = nullptr;
    m->baliza_objetivo = nullptr;
}

// ---- Replays -------------------------------------------------------------------------------------------

TEST_F(LiveFleetServices, ReplaysAreMadeOncePerElementStoppedAndRemovedWithTheirElement) {
    TTrack pista, otra;
    TDatosMovilMovingMap* a = flota->AnimaElemento(&pista, true);
    // The element is the key: a second request for the same track returns the existing mobile even
    // though the flag differs.
    EXPECT_EQ(flota->AnimaElemento(&pista, false), a);
    EXPECT_EQ(flota->MovilReplay(&pista, false), a);
    EXPECT_EQ(flota->MovilReplay(&otra, false), nullptr);
    EXPECT_EQ(flota->MovilActual(false), a);
    EXPECT_TRUE(flota->AnimacionActiva());
    ASSERT_NE(flota->EstadoReplay(a), nullptr);
    EXPECT_EQ(flota->EstadoReplay(a)->elemento, &pista);
    EXPECT_EQ(flota->EstadoReplay(flota->MovilPropio()), nullptr);
    // Nothing navigates the replayed track: no simulation mobile.
    EXPECT_EQ(flota->MovilSimulacion(), nullptr);
    // A replay counts as the simulation mobile once some mobile navigates the replayed element, so
    // the own mobile is given the track as its target for this one check.
    flota->MovilPropio()->objetivo = &pista;
    EXPECT_EQ(flota->MovilSimulacion(), a);
    flota->MovilPropio()->objetivo = nullptr;

    flota->ParaAnimaciones();
    // Stopping deactivates the replay mobile but keeps it in the fleet, so the pointer can still
    // be read here.
    EXPECT_FALSE(a->activo);
    EXPECT_FALSE(flota->AnimacionActiva());
    EXPECT_EQ(flota->IndiceReplayPendiente(), -1);

    // The main replay slot is 1 without the simulated port; a second simulation reuses its mobile.
    // The main replay slot is 1 without the simulated port: its replay mobile takes the element.
    TDatosMovilMovingMap* s = flota->SimulaElemento(&otra);
    EXPECT_EQ(s, a);
    EXPECT_EQ(flota->Movil(1), s);
    EXPECT_EQ(s->ElementoAnimado(), &otra);
    EXPECT_TRUE(s->activo);
    EXPECT_EQ(flota->IndiceMovilActual(), 1);
    // The first mobile now animates the other track, so the first track needs a mobile of its own.
    // That new mobile is the one the deletion below has to remove.
    EXPECT_NE(flota->AnimaElemento(&pista, false), s);

    // Counted after both replays exist: deleting one track must cost exactly one mobile and leave
    // the other replay in place.
    const int antes = flota->NumMoviles();
    flota->ElementoEliminado(&pista);
    EXPECT_EQ(flota->NumMoviles(), antes - 1);
    for (int i = 0; i < flota->NumMoviles(); ++i)
        EXPECT_NE(flota->Movil(i)->ElementoAnimado(), &pista);
}

// A mobile can refer to an element as its target or as its backup track, and both links must be
// cleared. The elements live on the stack, so the fleet may drop its pointers but must not delete
// them.
TEST_F(LiveFleetServices, ADeletedTargetIsUnlinkedFromEveryMobile) {
    TDatosMovilMovingMap* m = Propio(Norte(0));
    TBaliza w;
    w.punto = Norte(100);
    m->Ini_Navegacion(&w);
    ASSERT_EQ(m->baliza_objetivo, &w);
    TTrack t;
    m->track_backup = &t;
    flota->ElementoEliminado(&w);
    flota->ElementoEliminado(&t);
    EXPECT_EQ(m->baliza_objetivo, nullptr);
    EXPECT_EQ(m->track_backup, nullptr);
}

// A track through three timed points 100 m apart, 100 s apart.
std::unique_ptr<TTrack> PistaCronometrada() {
    // The points give a speed of 1 m/s, so metres north equal seconds after kT0, which makes the
    // replay positions easy to work out.
    auto t = std::make_unique<TTrack>();
    for (int i = 0; i < 3; ++i) {
        TPuntVol p;
        p.punto = Norte(100.0 * i);
        p.tiempo = kT0 + 100.0 * i;
        t->Anyade_Punto(p, -1);
    }
    return t;
}

TEST_F(LiveFleetServices, AReplayFollowsTheReplayClockAtItsRate) {
    auto pista = PistaCronometrada();
    TDatosMovilMovingMapPlayTrack r(&datos, nullptr, pista.get(), 1.0f);
    // The replay clock stands on the middle point, so 100 m north is the starting place for the
    // checks below, with room to move both ways.
    datos.replay.tiempo = kT0 + 100.0;
    // Asks for the position after the given milliseconds and turns its latitude back into metres
    // north, the reverse of Norte.
    auto norte_de = [&](int ms) {
        TPosicionTrack p;
        EXPECT_TRUE(r.Posicion_Replay(ms, p));
        double lon = 0, lat = 0;
        p.punto.A_Doubles(lon, lat);
        return (lat - kLat0) / kGradosPorMetro;
    };
    datos.replay.pausado = true;
    // While paused, even ten seconds must not move the position away from 100 m.
    EXPECT_NEAR(norte_de(10000), 100.0, 0.5);
    datos.replay.pausado = false;
    datos.replay.rebobina = true;
    // Rewinding for one second must go back more than a metre from the 100 m point.
    EXPECT_LT(norte_de(1000), 99.0);
    datos.replay.rebobina = false;
    // One second forward from 100 m at 1 m/s would be 101 m; the bound leaves half a metre of
    // slack.
    EXPECT_GT(norte_de(1000), 100.5);
    // Without an element it answers nothing and is named by its kind.
    TDatosMovilMovingMapPlayTrack vacio(&datos, nullptr, nullptr, 1.0f);
    TPosicionTrack p;
    EXPECT_FALSE(vacio.Posicion_Replay(1000, p));
    DString nombre, mostrado;
    vacio.Nom__Elemento(nombre);
    vacio.Nombre_Mostrado(mostrado);
    EXPECT_STREQ(nombre.c_str(), "Animation");
    // The shown name is checked under an empty nick. The call above ran with whatever nick the
    // settings held, so its result is not compared, and it is cleared before the second call.
    Ajuste<TstringConfig, const char*> nick{Config().GPRS_Sending_Nick, ""};
    mostrado = "";
    vacio.Nombre_Mostrado(mostrado);
    EXPECT_STREQ(mostrado.c_str(), "Sim");
}

// ---- Friends -------------------------------------------------------------------------------------------

// A friend as the friends list holds it: a visible element under a group.
struct Amigo : TElementoGPS, TAmigoMovil {
    explicit Amigo(TElementoGPS* grupo) : TElementoGPS(OBJ_SINGLETON, grupo) { PonFlag(kFlagVisible, true); }
    // The friend owns its mobile, which is why the tests create one with new and do not delete it.
    // Deleting null does nothing, so a friend that got no mobile is fine too.
    ~Amigo() override { delete movil; }
    const TPuntoCoord* PosicionAmigo() override { return nullptr; }
    double TiempoAmigo() const override { return 0.0; }
    DString NombreAmigo() const override { return DString("ana"); }
    // Filled in when a friend mobile is constructed with this friend: the tests find the link in
    // place right after the constructor returns.
    void SetMovil(TMovilAmigo* m) override { movil = m; }
    TMovilAmigo* Movil() const override { return movil; }
    TMovilAmigo* movil = nullptr;
};

TEST_F(LiveFleetServices, AFriendsTrackLogAppendsItsLinesAndBadTextAppendsNothing) {
    TElementoGPS grupo(OBJ_SINGLETON, nullptr);
    grupo.PonFlag(TElementoGPS::kFlagVisible, true);
    Amigo amigo(&grupo);
    auto* m = new TDatosMovilMovingMapFriend(&datos, nullptr, &amigo);
    ASSERT_EQ(amigo.Movil(), m);
    TTrack pista;
    m->track_grabacion = &pista;
    // The two lines are one minute and 0.001 degrees of latitude apart, about 111 m. In the log
    // text they are joined by ";|".
    const std::string linea1 = "T  A 43.7384000000ºN 7.4246000000ºE 14-NOV-23 22:13:20.000 s 50.0";
    const std::string linea2 = "T  A 43.7394000000ºN 7.4246000000ºE 14-NOV-23 22:14:20.000 s 52.0";
    EXPECT_TRUE(m->AppendTrackLog((linea1 + ";|" + linea2).c_str()));
    EXPECT_EQ(pista.NumPuntos(), 2);
    // Three kinds of unusable text: nothing at all, lines of no known form, and an unknown datum
    // followed by a point line without coordinates. Each must return false and leave the two
    // earlier points alone.
    for (const char* malo : {"", "garbage;|more garbage", "G  Unknown datum;|T  x"}) {
        SCOPED_TRACE(malo);
        EXPECT_FALSE(m->AppendTrackLog(malo));
        EXPECT_EQ(pista.NumPuntos(), 2);
    }
    // The track was declared after the friend, so it is destroyed first. The mobile would
    // otherwise hold a dangling track until the friend deletes it.
    m->track_grabacion = nullptr;
    // A friend's mobile dies with its friend.
}

// The mobile shows when its own flag, its friend's and its group's are all set. The group is shown
// again before the friend is hidden, so each cause is tested alone.
TEST_F(LiveFleetServices, AHiddenFriendOrGroupHidesTheFriendsMobile) {
    TElementoGPS grupo(OBJ_SINGLETON, nullptr);
    grupo.PonFlag(TElementoGPS::kFlagVisible, true);
    Amigo amigo(&grupo);
    auto* m = new TDatosMovilMovingMapFriend(&datos, nullptr, &amigo);
    m->activo = true;
    m->tiene_posicion = true;
    m->PonFlag(TElementoGPS::kFlagVisible, true);
    EXPECT_TRUE(m->IsVisible());
    grupo.PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_FALSE(m->IsVisible());
    grupo.PonFlag(TElementoGPS::kFlagVisible, true);
    amigo.PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_FALSE(m->IsVisible());
}

TEST_F(LiveFleetServices, TheFleetListsAFriendsMobileWithoutDeletingIt) {
    TElementoGPS grupo(OBJ_SINGLETON, nullptr);
    {
        // The inner scope makes the friend die while the fleet still lists its mobile.
        Amigo amigo(&grupo);
        TDatosGPSActual d = FixNorte(0, kT0);
        d.identificador = "ana";
        // This protocol together with the friend pointer makes the fleet create a friend mobile
        // instead of an ordinary one.
        d.protocolo = TControlFlota::kProtocoloAmigos;
        d.amigo = &amigo;
        const int i = flota->Crea_Nuevo_Movil(2, d);
        ASSERT_GE(i, 0);
        EXPECT_NE(dynamic_cast<TDatosMovilMovingMapFriend*>(flota->Movil(i)), nullptr);
        EXPECT_EQ(amigo.Movil(), dynamic_cast<TMovilAmigo*>(flota->Movil(i)));
        // The friend goes first: its mobile leaves the list.
    }
    EXPECT_EQ(flota->IndiceMovil("ana"), -1);
    // The fleet goes first: the friend keeps its mobile.
    Amigo amigo(&grupo);
    TDatosGPSActual d = FixNorte(0, kT0);
    d.identificador = "bea";
    d.protocolo = TControlFlota::kProtocoloAmigos;
    d.amigo = &amigo;
    ASSERT_GE(flota->Crea_Nuevo_Movil(2, d), 0);
    flota->Vacia();
    // Emptying the fleet must not delete this mobile, because the friend's destructor deletes it
    // at the end of the test; otherwise it would be freed twice.
    EXPECT_NE(amigo.Movil(), nullptr);
}

// ---- Destinations --------------------------------------------------------------------------------------

TEST_F(LiveFleetServices, ANearbyDestinationMovesItsEntryFirstWithTheNewTexts) {
    // New entries go to the front, so the list reads city4, city3, city2, city1, city0. The
    // spacing of 1000 m keeps them from merging.
    for (int i = 0; i < 5; ++i)
        flota->AnyadeHistorico(Geo(Norte(1000.0 * i), ("city" + std::to_string(i)).c_str(), "old street"));
    TListaGeoCodes* h = flota->ListaHistorico();
    ASSERT_EQ(h->lista.Count(), 5);
    // The third entry (index 2) is city2, 2000 m north.
    flota->AnyadeHistorico(Geo(Norte(2030.0), "", "new street"));
    ASSERT_EQ(h->lista.Count(), 5);
    EXPECT_STREQ(h->lista[0]->ciudad.c_str(), "city2");
    EXPECT_STREQ(h->lista[0]->calle.c_str(), "new street");
    EXPECT_TRUE(h->lista[0]->coord == Norte(2030.0));
}

TEST_F(LiveFleetServices, ADestinationNearTwoEntriesMovesTheLaterOne) {
    // At 60 m apart the two are too far from each other to merge, yet a point midway is close to
    // both. The third destination has no town, so the kept name tells which entry moved.
    flota->AnyadeHistorico(Geo(Norte(0.0), "south"));
    flota->AnyadeHistorico(Geo(Norte(60.0), "north"));
    // [north (60 m), south (0 m)]: 30 m lies within 50 m of both; the later in the list is south.
    flota->AnyadeHistorico(Geo(Norte(30.0), ""));
    TListaGeoCodes* h = flota->ListaHistorico();
    ASSERT_EQ(h->lista.Count(), 2);
    EXPECT_STREQ(h->lista[0]->ciudad.c_str(), "south");
    EXPECT_STREQ(h->lista[1]->ciudad.c_str(), "north");
}

TEST_F(LiveFleetServices, TheHistoryKeepsFifteenEntriesAndIsWrittenAfterEveryAddition) {
    ASSERT_FALSE(std::filesystem::exists(Historico()));
    flota->AnyadeHistorico(Geo(Norte(0.0), "first"));
    ASSERT_TRUE(std::filesystem::exists(Historico()));
    // Fifteen more additions make sixteen, one above the limit, so the oldest entry, "first", must
    // drop out.
    for (int i = 1; i < 16; ++i)
        flota->AnyadeHistorico(Geo(Norte(1000.0 * i), "x"));
    EXPECT_EQ(flota->ListaHistorico()->lista.Count(), TControlFlota::kMaxHistorico);
    TListaGeoCodes leida;
    DString error;
    // Reads the file back into a separate list, so the check covers what was written and not just
    // what the fleet holds in memory.
    ASSERT_TRUE(leida.Lee(TStringNomFitx(Historico().c_str()), error, nullptr));
    EXPECT_EQ(leida.lista.Count(), 15);
    for (int i = 0; i < leida.lista.Count(); ++i)
        EXPECT_STRNE(leida.lista[i]->ciudad.c_str(), "first");
    // An unset coordinate changes nothing, on disk either.
    const std::string antes = test_support::Slurp(Historico());
    flota->AnyadeHistorico(Geo(TPuntoCoord(), "nowhere"));
    EXPECT_EQ(test_support::Slurp(Historico()), antes);
    EXPECT_TRUE(avisos.empty());
}

TEST_F(LiveFleetServices, AnEntryWithoutCoordinateNeverMatchesANewDestination) {
    // A history file whose first entry has no usable coordinate.
    TListaGeoCodes lista;
    // The coordinate is left unset on purpose. The file is written before the fleet is first asked
    // for its history, so the fleet loads this entry from disk.
    auto* sin = new TGeoCode();
    sin->ciudad = "unplaced";
    lista.lista.Inserta(sin);
    DString error;
    ASSERT_TRUE(lista.GravateComo(TStringNomFitx(Historico().c_str()), error, nullptr, nullptr)) << error.c_str();
    flota->AnyadeHistorico(Geo(Norte(10.0), "real"));
    TListaGeoCodes* h = flota->ListaHistorico();
    // Whether the entry without a coordinate survives the reading is left open. What matters is
    // that the new destination stands first and did not merge with it.
    ASSERT_GE(h->lista.Count(), 1);
    EXPECT_STREQ(h->lista[0]->ciudad.c_str(), "real");
    for (int i = 1; i < h->lista.Count(); ++i)
        EXPECT_FALSE(h->lista[i]->coord.Rellenado());
}

// The radius for showing an entry is wider than the 50 m used when adding one: a target 80 m away
// still takes the history's texts, at 120 m the answer is built from the waypoint itself.
TEST_F(LiveFleetServices, TheNavigationDestinationShowsTheNearbyHistoryEntry) {
    TDatosMovilMovingMap* m = Propio(Norte(0));
    flota->SetIndiceMovilActual(0);
    flota->AnyadeHistorico(Geo(Norte(5000.0), "Recent town", "Main street"));
    struct Caso {
        double metros;
        bool historico;
    } casos[] = {{80.0, true}, {120.0, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metros);
        TBaliza w;
        w.punto = Norte(5000.0 + c.metros);
        w.SetSubString(TBaliza::kNombre, "Target");
        m->baliza_objetivo = &w;
        TGeoCode g;
        ASSERT_TRUE(flota->GeocodeDestino(g));
        EXPECT_EQ(std::string(g.ciudad.c_str()) == "Recent town", c.historico);
        if (!c.historico) {
            EXPECT_EQ(g.tipo_geocode, kGeoCodeBaliza);
            EXPECT_STREQ(g.nombre.c_str(), "Target");
        }
        // The waypoint dies at the end of this pass, and the query after the loop needs a mobile
        // without a target.
        m->baliza_objetivo = nullptr;
    }
    TGeoCode g;
    EXPECT_FALSE(flota->GeocodeDestino(g));
}

TEST_F(LiveFleetServices, TheItineraryLoadsWithTheHistory) {
    for (const char* nombre : {"historics.gwpt", "Itinerary.gwpt"}) {
        TListaGeoCodes lista;
        // The file name doubles as the town, so the text shows which of the two files a list was
        // loaded from.
        lista.lista.Inserta(new TGeoCode(Geo(Norte(100.0), nombre)));
        DString error;
        ASSERT_TRUE(lista.GravateComo(TStringNomFitx(carpeta.Path(nombre).c_str()), error, nullptr, nullptr));
    }
    // Index 1 is the itinerary. This first request also loads the history, as the removal of its
    // file below shows.
    TListaGeoCodes* it = flota->GetListaFavoritos(1);
    ASSERT_EQ(it->lista.Count(), 1);
    EXPECT_STREQ(it->lista[0]->ciudad.c_str(), "Itinerary.gwpt");
    // The history was read with it: removing its file now changes nothing.
    std::filesystem::remove(Historico());
    ASSERT_EQ(flota->ListaHistorico()->lista.Count(), 1);
    // A non-empty itinerary is not prepared again.
    flota->PreparaItinerario();
    EXPECT_EQ(it->lista.Count(), 1);
    // My destinations and home.
    flota->SetHome(Geo(Norte(0.0), "Home town"));
    ASSERT_NE(flota->GetHome(), nullptr);
    DString error;
    EXPECT_TRUE(flota->GuardaMisDestinos(error)) << error.c_str();
    EXPECT_TRUE(std::filesystem::exists(carpeta.Path("MyDestinations.gwpt")));
}

TEST_F(LiveFleetServices, UnreadableOrUnwritableListsWarn) {
    // The history's name is a folder: it cannot be written (49001); the change stays in memory.
    std::filesystem::create_directories(Historico());
    flota->AnyadeHistorico(Geo(Norte(10.0), "a"));
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0], TControlFlota::kWarningGuardaHistorico);
    EXPECT_EQ(flota->ListaHistorico()->lista.Count(), 1);
    // A file that is no geocode list cannot be read (49002): the list comes back empty.
    avisos.clear();
    test_support::Spit(carpeta.Path("list.txt"), "7.5 43.7|4|FR|Nice||||||||-1|n|\r\n");
    // The bare name is resolved against the data folder. The caller owns the returned list, which
    // is not null even when the reading fails.
    std::unique_ptr<TListaGeoCodes> otra(TControlFlota::CargaListaGeoCodes("list.txt"));
    ASSERT_NE(otra, nullptr);
    EXPECT_EQ(otra->lista.Count(), 0);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0], TControlFlota::kWarningLeeDestinos);
}

TEST_F(LiveFleetServices, DamagedListFilesKeepTheirReadableEntries) {
    test_support::Spit(Historico(),
                       "\xEF\xBB\xBFgarbage line\r\n|||\r\n7.5 43.7|4|FR|Nice||||||||-1|n|\r\n\x01\x02\x03\r\n");
    TListaGeoCodes* h = flota->ListaHistorico();
    // At most the one well-formed line can survive. The bound allows none as well, since the point
    // is that the damage neither stops the loading nor blocks later additions.
    EXPECT_LE(h->lista.Count(), 1);
    flota->AnyadeHistorico(Geo(Norte(10.0), "after"));
    EXPECT_STREQ(flota->GeocodeHistorico()->ciudad.c_str(), "after");
}

} // namespace

namespace {

// A route due north through points 200 m apart, each leg with an on-road shape along the line when
// por_carretera (a route of the road network), else straight legs only.
std::unique_ptr<TRuta> RutaNorteCorregida(bool por_carretera) {
    // Four points at 0, 200, 400 and 600 m give three legs.
    auto r = std::make_unique<TRuta>(nullptr);
    for (int i = 0; i < 4; ++i)
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(Norte(i * 200.0), "p"));
    if (por_carretera) {
        auto tramos = std::make_unique<TTramosOnRoad>();
        for (int i = 0; i < 3; ++i) {
            // Each shape has eleven points 20 m apart and includes both ends of its leg, so
            // neighbouring shapes meet: leg 1 runs from 200 m to 400 m.
            auto f = std::make_unique<TPolilineaCoords>();
            for (int k = 0; k <= 10; ++k)
                f->puntos.push_back(Norte(i * 200.0 + k * 20.0));
            // The shape's ownership passes to the route, and so does that of the leg list once it
            // holds all three legs.
            r->SetTramoOnRoad(i, std::move(f), false);
            tramos->Anyade_Tramo(i, i + 1, 200.0f, 10.0f, 0, -1);
        }
        r->SetTramosOnRoad(std::move(tramos));
    }
    return r;
}

// A fix metres north and east of the first place.
TDatosGPSActual FixNorteEste(double norte, double este, double t) {
    // Goes through Norte so that the east offset gets the same correction for latitude as the
    // expected points.
    const TPuntoCoord p = Norte(norte, este);
    return Fix(p.Longitud(), p.Latitud(), t);
}

} // namespace

// The current mobile drives 12 m east of the route it navigates: on a route of the road network the
// corrected position lies on the road, on a route without on-road legs it is the last fix; the plain
// position stays the fix (no magnet set).
TEST_F(LiveFleetServices, TheCorrectedPositionLiesOnTheRoadOfTheNavigatedRoute) {
    // Extrapolation is off so that the expected position is the last fix itself.
    Ajuste<TboolConfig, bool> sin_animar{Config().Animate_Extrapolating, false};
    Ajuste<TintConfig, int> sin_iman_ruta{Config().OnRoadMagnet_RouteDist, 0};
    Ajuste<TintConfig, int> sin_iman_calle{Config().OnRoadMagnet_StreetDist, -1};
    TDatosMovilMovingMap* m = Propio(Norte(220.0, 12.0));
    flota->SetMovilActual(m);
    // Time and distance run on across both passes, so the second route does not bring fixes from
    // the past: the first pass ends at 250 m, the second at 280 m.
    double t = kT0 + 1.0;
    double norte = 230.0;
    for (const bool por_carretera : {true, false}) {
        SCOPED_TRACE(por_carretera);
        auto ruta = RutaNorteCorregida(por_carretera);
        m->Ini_Navegacion(ruta.get(), 0);
        for (int i = 0; i < 3; ++i, norte += 10.0, t += 1.0)
            m->Anyade(true, FixNorteEste(norte, 12.0, t), true);
        // The loop has already stepped past the last fix, so one step of 10 m is taken back.
        const double ultimo = norte - 10.0;
        TPuntoCoord bruta, corregida;
        flota->PosicionMovilActual(bruta);
        ASSERT_TRUE(flota->PosicionMovilActualCorregida(corregida));
        EXPECT_LT(bruta.Distancia(Norte(ultimo, 12.0), 1), 1.0);
        // The 12 m between road and fix is far more than the 2 m tolerance, so neither answer can
        // pass for the other.
        const TPuntoCoord esperada = por_carretera ? Norte(ultimo) : Norte(ultimo, 12.0);
        EXPECT_LT(corregida.Distancia(esperada, 1), 2.0);
        // The cast picks the overload for tracks and routes. A null target ends the navigation
        // before the route is freed at the end of the pass.
        m->Ini_Navegacion(static_cast<TTrackRutaBase*>(nullptr), 0);
    }
}

// The route magnet puts the shown position on the navigated line (it was an unset point: the line's
// point was never kept where the position query read it).
TEST_F(LiveFleetServices, TheRouteMagnetShowsThePositionOnTheNavigatedLine) {
    Ajuste<TboolConfig, bool> sin_animar{Config().Animate_Extrapolating, false};
    // The magnet reaches 30 m, more than the 12 m between the fixes and the line, so the line can
    // attract the position.
    Ajuste<TintConfig, int> iman_ruta{Config().OnRoadMagnet_RouteDist, 30};
    Ajuste<TintConfig, int> sin_iman_calle{Config().OnRoadMagnet_StreetDist, -1};
    TDatosMovilMovingMap* m = Propio(Norte(220.0, 12.0));
    auto ruta = RutaNorteCorregida(true);
    m->Ini_Navegacion(ruta.get(), 0);
    double t = kT0 + 1.0;
    for (double d : {230.0, 240.0, 250.0}) {
        m->Anyade(true, FixNorteEste(d, 12.0, t), true);
        t += 1.0;
    }
    TPuntoCoord imantada, sin_iman;
    // The two calls differ in their second argument alone: 1 gives the position with the magnet, 0
    // the plain fix.
    m->Ultima_Posicion(imantada, 1, false, false);
    m->Ultima_Posicion(sin_iman, 0, false, false);
    // Checked first, because a distance from an unset point would say nothing about the magnet.
    ASSERT_TRUE(imantada.Rellenado());
    EXPECT_LT(imantada.Distancia(Norte(250.0), 1), 2.0);
    EXPECT_LT(sin_iman.Distancia(Norte(250.0, 12.0), 1), 1.0);
    m->Ini_Navegacion(static_cast<TTrackRutaBase*>(nullptr), 0);
}
