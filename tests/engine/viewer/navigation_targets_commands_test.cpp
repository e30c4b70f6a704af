// The viewer's navigation commands: to a waypoint, along a track and its points, stopping, home, the
// recalculations and announcements of the current mobile, and the track-log switch.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/option_services.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/friends_access.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/engine_hooks.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/track_collections.h"
#include "tracks/tracks.h"
#include "vectormaps/geocode_list.h"
#include "viewer/device_viewer.h"
#include "viewer/navigation_targets.h"
#include "viewer/navsim_routing.h"
#include "viewer/replay_mobiles.h"
#include "viewer/viewer_services.h"
#include "viewer_test_mobile.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// The device viewer with its data set; the boxes it shows are recorded and answered.
class VisorDestinos : public TVisor_OrvandalDuvari {
public:
    // datos is declared last, so cajas and respuesta already exist when the box callback is
    // registered here. The callback gets the viewer back through its void pointer, stores text and
    // flags (a null text as an empty string) and returns respuesta at once, so no test waits for a
    // person.
    VisorDestinos() : datos(this) {
        SetDatos(&datos);
        datos.SetCallbackMessageBox(
            [](void* c, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
                auto& v = *static_cast<VisorDestinos*>(c);
                v.cajas.push_back({texto != nullptr ? texto : "", flags});
                return v.respuesta;
            },
            this);
    }
    struct Caja {
        std::string texto;
        uint32_t flags;
    };
    std::vector<Caja> cajas;
    // The tests of the step question show the effect of the value: with 6 the viewer goes on, with
    // 7 it refuses the step. A test that changes it affects just its own viewer, since the fixture
    // builds a new one for each test.
    int respuesta = 6;
    TDatos_Orvandal_Duvari datos;
};

// Turns a missing text into an empty string, because building a std::string from a null pointer is
// undefined.
std::string TextoMenuDestinos(const char* seccion, int numero) {
    const char* t = Texto_Idioma_Seccion(seccion, numero);
    return t != nullptr ? t : "";
}

class NavigationTargets : public ::testing::Test {
protected:
    // The viewer is a member and so exists before this runs; the settings are global to the
    // program and are put into a known state here. AskForChangeWaypoint is off so that steps go
    // through without a question, and AutoRouting is off so that a waypoint or route is followed
    // as given. A failed assertion here keeps the test body from running with a null flota.
    void SetUp() override {
        Carga_Tabla_Datums();
        // Points the application data at the temporary folder, so the destinations file that the
        // home test reads back is not the user's own.
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        Config().AutoRouting = false;
        Config().AskForChangeWaypoint = false;
        Config().NavigateWhenTriplogStart2 = false;
        Config().TriplogStartWhenNavigate2 = false;
        Config().NavigateStopWhenTriplogStop = true;
        Config().GravarTrack_MovingMap = 0;
        flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        // These settings outlive the fixture, so they go back to their defaults by name. The list
        // is longer than what SetUp assigns: Use_TMC_for_Routing is switched by command 2538 and
        // ReengancharConElAnterior is set by the track-log test.
        for (const char* clave : {"AutoRouting", "AskForChangeWaypoint", "NavigateWhenTriplogStart2",
                                  "TriplogStartWhenNavigate2", "NavigateStopWhenTriplogStop", "GravarTrack_MovingMap",
                                  "IsRoutingNow", "ReengancharConElAnterior", "Use_TMC_for_Routing"})
            Config().SetValorDefault("TiempoReal", clave);
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // The own mobile with two fixes a few seconds apart near the start of the test track.
    TDatosMovilMovingMap* Movil() { return viewer_test::MovilConDosFixes(*flota); }
    // The result tells whether the viewer accepted the command, not whether it had an effect:
    // going home without a home returns true and just shows a box. Tests therefore check the
    // mobile, the fleet or the boxes as well.
    bool Ejecuta(int comanda, TElementoGPS* elemento = nullptr, const char* argumento = "") {
        TCommandOrvandaladv r(comanda, argumento, elemento);
        return visor.Ejecuta_Comanda_Elemento(r);
    }
    // A track eastwards along a parallel of Monaco, a point every 8 m and a mark (what its navigation heads
    // for) every 80 m, n marks in all.
    TTrack* Track(int marcas) {
        auto* track = new TTrack();
        track->SetNombre(TStringNomFitx("ahead.trk"));
        // Ten point steps lie between two marks, plus the closing point: 6 marks give 51 points
        // and 3 marks give 21. A step of 0.0001 degrees of longitude is about 8 m at this
        // latitude, so 3 marks span about 160 m.
        const int puntos = (marcas - 1) * 10 + 1;
        for (int i = 0; i < puntos; ++i) {
            TPuntVol v;
            v.punto.De_Doubles(7.42 + i * 0.0001, 43.73);
            v.tiempo = 1.0e5 + i * 6.0;
            track->Anyade_Punto(v, -1, false);
        }
        // puntos - 1 is a multiple of 10, so the last mark falls on the last point and the track
        // ends at a mark. With 6 marks they sit at points 0, 10, 20, 30, 40 and 50.
        for (int i = 0; i < puntos; i += 10) {
            auto* b = new TBaliza(nullptr);
            b->punto.De_Doubles(7.42 + i * 0.0001, 43.73);
            DString mensaje;
            EXPECT_NE(track->Inserta_Hijo(b, TParamsInsertaHijo(), mensaje), nullptr) << i;
        }
        // Runs after both points and marks are in, so that the summaries and the marks' places
        // along the track describe the finished track before the data set receives it.
        track->Recalculate(true, true, true, nullptr);
        DString error;
        // EXPECT is used in these helpers because the ASSERT macros return without a value and do
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(visor.datos.Anyade_Objeto(track, error)) << error.c_str();
        return track;
    }
    // Lays the named points 0.01 degrees of longitude apart on the parallel 43.74, away from the
    // track's 43.73: three names give longitudes 7.42, 7.43 and 7.44. The name decides how a stop
    // treats the route, so callers choose it with care.
    TRuta* Ruta(const char* nombre, std::initializer_list<const char*> puntos) {
        auto* ruta = new TRuta();
        ruta->SetNombre(TStringNomFitx(nombre));
        double lon = 7.42;
        for (const char* p : puntos) {
            TPuntoCoord c;
            c.De_Doubles(lon, 43.74);
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(c, p));
            lon += 0.01;
        }
        DString error;
        EXPECT_TRUE(visor.datos.Anyade_Objeto(ruta, error)) << error.c_str();
        return ruta;
    }
    // The waypoint is put in a list and the list in the data set. That membership makes it a
    // listed waypoint, which navigation targets directly; compare the loose one that gets copied.
    TBaliza* Baliza(const char* nombre, double lon, double lat) {
        auto* lista = new TBalizas(nullptr);
        lista->SetNombre(TStringNomFitx("places.wpt"));
        auto* b = new TBaliza(lista);
        b->punto.De_Doubles(lon, lat);
        b->SetSubString(TBaliza::kNombre, nombre);
        lista->Inserta(b, -1, false);
        DString error;
        EXPECT_TRUE(visor.datos.Anyade_Objeto(lista, error)) << error.c_str();
        return b;
    }
    // Matches a part of the text, so a box that adds further words still counts. It looks at the
    // boxes since the last clear, or since the start of the test when none was made.
    bool Mostrado(const std::string& texto) const {
        for (const auto& c : visor.cajas)
            if (c.texto.find(texto) != std::string::npos) return true;
        return false;
    }

    // tmp is declared before visor and so destroyed after it: the folder still exists while the
    // viewer and its data set shut down.
    test_support::TempFolder tmp;
    VisorDestinos visor;
    TControlFlota* flota = nullptr;
};

// ---- Navigation ----

TEST_F(NavigationTargets, WaypointThenTrackPointsThenStop) {
    TDatosMovilMovingMap* m = Movil();
    TBaliza* puerto = Baliza("Port", 7.4250, 43.7350);
    // The comparison of pointers that follows matters: a listed waypoint must not be replaced by a
    // copy.
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_BALIZA, puerto));
    EXPECT_EQ(m->baliza_objetivo, puerto) << "a listed waypoint is navigated to as it is";
    EXPECT_TRUE(m->Navegando());

    TTrack* track = Track(6);
    // No stop comes between the two navigations; following the track must take the mobile over
    // from the waypoint by itself. The history then names the track as the newest destination.
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_RUTA, track));
    EXPECT_EQ(m->objetivo, track);
    ASSERT_NE(flota->GeocodeHistorico(), nullptr);
    EXPECT_STREQ(flota->GeocodeHistorico()->nombre.c_str(), "ahead.trk");
    // The position along the track is counted in marks, so one step should add about 1. The checks
    // ask for 0.9 and 1.9 to leave room for where the mobile stands between two marks.
    const float inicio = m->parametro_posicion;
    EXPECT_LT(inicio, 1.0f) << "the mobile stands at the track's start";

    ASSERT_TRUE(Ejecuta(COMANDA_PUNTO_SIGUIENTE));
    EXPECT_EQ(m->objetivo, track) << "the track is followed anew from the next mark";
    EXPECT_GE(m->parametro_posicion, inicio + 0.9f);
    ASSERT_TRUE(Ejecuta(COMANDA_PUNTO_SIGUIENTE));
    // Remembered so that the step back is measured from here; it must lose at least 0.9 while the
    // same track stays the target.
    const float siguiente = m->parametro_posicion;
    EXPECT_GE(siguiente, inicio + 1.9f);
    ASSERT_TRUE(Ejecuta(COMANDA_PUNTO_ANTERIOR));
    EXPECT_LE(m->parametro_posicion, siguiente - 0.9f);
    EXPECT_EQ(m->objetivo, track);
    EXPECT_TRUE(Ejecuta(COMANDA_REPETIR_AVISO)) << "the next mark's announcement, with nothing to play here";

    // A calculated navigation route is closed by the stop; other routes stay.
    TRuta* calculada = Ruta(TVecRutas::kRutaNavegacion, {"from", "to"});
    // This route differs from the calculated one in its name and points, and neither is being
    // navigated, as the track still is. The stop must therefore pick the route to close by what it
    // is, not by what the mobile follows.
    TRuta* propia = Ruta("mine.rte", {"a", "b"});
    ASSERT_TRUE(Ejecuta(COMANDA_PARAR_NAVEGACION));
    EXPECT_FALSE(m->Navegando());
    EXPECT_EQ(m->objetivo, nullptr);
    // The pointer is looked up in the data set but not read, since the route may no longer exist
    // after the stop.
    EXPECT_FALSE(visor.datos.ContainsElement(calculada));
    EXPECT_TRUE(visor.datos.ContainsElement(propia));
}

TEST_F(NavigationTargets, FollowingATrackRecalculatesItBeforeTheNavigationStarts) {
    TDatosMovilMovingMap* m = Movil();
    TTrack* track = Track(3);
    track->distancia_2d = 0.0f; // a stale summary, as after an edit
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_RUTA, track));
    EXPECT_EQ(m->objetivo, track);
    // Track(3) has 20 steps of about 8 m, some 160 m in all. A value above 100 can come from
    // nothing but a fresh calculation, because the summary was set to zero just before.
    EXPECT_GT(track->distancia_2d, 100.0f);
}

TEST_F(NavigationTargets, StepsAskFirstWhenSetAndNoStopsThem) {
    TDatosMovilMovingMap* m = Movil();
    TTrack* track = Track(6);
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_RUTA, track));
    const float antes = m->parametro_posicion;
    // Switched on after the navigation has started, so the one box recorded below belongs to the
    // step and not to the start.
    Config().AskForChangeWaypoint = true;
    visor.respuesta = 7;
    EXPECT_FALSE(visor.Navega_Siguiente(1));
    // Exact equality is right for these floats: a refused step must leave the value untouched, not
    // merely close.
    EXPECT_EQ(m->parametro_posicion, antes);
    ASSERT_EQ(visor.cajas.size(), 1u);
    EXPECT_EQ(visor.cajas[0].texto, TextoMenuDestinos("Menu", 571));
    EXPECT_EQ(visor.cajas[0].flags, 36u);
    visor.respuesta = 6;
    EXPECT_TRUE(visor.Navega_Siguiente(1));
    EXPECT_GE(m->parametro_posicion, antes + 0.9f);
    // At the last mark there is nothing further: no question, no step.
    visor.cajas.clear();
    // Walks to the last mark. Each step is answered with 6, and the loop ends because
    // Navega_Siguiente returns false once no mark follows.
    while (visor.Navega_Siguiente(1)) {
    }
    const float ultimo = m->parametro_posicion;
    // The steps of the loop asked their questions too; without this second clear the check for no
    // boxes would see them.
    visor.cajas.clear();
    EXPECT_FALSE(visor.Navega_Siguiente(1));
    EXPECT_TRUE(visor.cajas.empty());
    EXPECT_EQ(m->parametro_posicion, ultimo);
}

TEST_F(NavigationTargets, UnlistedWaypointBecomesTheNewestHistoryDestination) {
    TDatosMovilMovingMap* m = Movil();
    // This waypoint lives on the stack and belongs to no list, so the navigation may not keep its
    // address. The copy it heads for is checked by position, and the history by name.
    TBaliza suelta;
    suelta.punto.De_Doubles(7.43, 43.74);
    suelta.SetSubString(TBaliza::kNombre, "Loose");
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_BALIZA, &suelta));
    ASSERT_NE(m->baliza_objetivo, nullptr);
    EXPECT_NE(m->baliza_objetivo, &suelta) << "the navigation keeps a copy that outlives the waypoint";
    EXPECT_NEAR(m->baliza_objetivo->punto.Latitud(), 43.74, 1e-5);
    ASSERT_NE(flota->GeocodeHistorico(), nullptr);
    EXPECT_STREQ(flota->GeocodeHistorico()->nombre.c_str(), "Loose");
}

TEST_F(NavigationTargets, ReversedRouteIsReportedAndNavigatedFromItsNewFirstPoint) {
    Movil();
    TRuta* ruta = Ruta("tour.rte", {"A", "B", "C"});
    // The command is accepted with a route's point as its element but must leave the order alone;
    // the route itself has to be given.
    ASSERT_TRUE(Ejecuta(COMANDA_INVERTIR_RUTA, ruta->At(1)));
    EXPECT_STREQ(ruta->Nombre_Punto(0).c_str(), "A") << "a point is no loaded route";
    ASSERT_TRUE(Ejecuta(COMANDA_INVERTIR_RUTA, ruta));
    // The count is checked first, so that a reversal which loses or doubles a point fails here. A,
    // B, C becomes C, B, A, and the two ends are enough to tell it from the old order.
    ASSERT_EQ(ruta->Count(), 3);
    EXPECT_STREQ(ruta->Nombre_Punto(0).c_str(), "C");
    EXPECT_STREQ(ruta->Nombre_Punto(2).c_str(), "A");
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_RUTA, ruta));
    EXPECT_EQ(flota->Movil(0)->objetivo, ruta);
}

TEST_F(NavigationTargets, NavigationToAMobileHeadsForItsLastPosition) {
    TDatosMovilMovingMap* m = Movil();
    // The position is read before the command and compared afterwards, so the test does not depend
    // on the coordinates of the simulated fixes.
    TPuntoCoord donde;
    m->Ultima_Posicion(donde, 0, false, false);
    ASSERT_TRUE(donde.Rellenado());
    ASSERT_TRUE(Ejecuta(COMANDA_MENSAJE_MOVIL, m));
    ASSERT_NE(m->baliza_objetivo, nullptr);
    EXPECT_NEAR(m->baliza_objetivo->punto.Longitud(), donde.Longitud(), 1e-6);
    // An element that is no friend's: nothing.
    m->Reinicia_Navegacion();
    TElementoGPS otro(TTipoObjetoGPS(0), nullptr);
    EXPECT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_AMIGO, &otro));
    EXPECT_EQ(m->baliza_objetivo, nullptr);
}

// A friend of the friends list as its mobile reads it.
struct AmigoDestinos : TElementoGPS, TAmigoMovil {
    // The friend has no position of its own: PosicionAmigo returns null. A navigation that reaches
    // the right place must therefore have taken it from the mobile that the fleet hands over
    // through SetMovil. The friend owns that mobile and deletes it in its destructor.
    AmigoDestinos() : TElementoGPS(OBJ_SINGLETON, nullptr) { PonFlag(kFlagVisible, true); }
    ~AmigoDestinos() override { delete movil; }
    const TPuntoCoord* PosicionAmigo() override { return nullptr; }
    double TiempoAmigo() const override { return 0.0; }
    DString NombreAmigo() const override { return DString("ana"); }
    void SetMovil(TMovilAmigo* m) override { movil = m; }
    TMovilAmigo* Movil() const override { return movil; }
    TMovilAmigo* movil = nullptr;
};

TEST_F(NavigationTargets, NavigationToAFriendHeadsForItsMobilesPosition) {
    Movil();
    AmigoDestinos amigo;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    // Two fixes 5 s apart, the first 5 s ago and the second now, both cut to whole seconds. The
    // latitude goes from 43.7400 to 43.7401, so the check further down tells the newest fix from
    // the older one.
    for (int i = 0; i < 2; ++i) {
        TDatosGPSActual d;
        d.posicion.De_Doubles(7.4300, 43.7400 + 0.0001 * i);
        d.hora.SetSegs1970(std::floor(ahora.Segs1970()) - 5.0 + 5.0 * i);
        d.identificador = "ana";
        d.protocolo = TControlFlota::kProtocoloAmigos;
        d.amigo = &amigo;
        bool cambiado = false;
        flota->RecibePosicion(2, d, cambiado);
    }
    // The mobile is made while the fleet receives the fixes and reaches the friend through
    // d.amigo; without it there would be no position to head for.
    ASSERT_NE(amigo.Movil(), nullptr);
    // The navigation commands work on the current mobile, so the own one is made current before
    // the command runs.
    flota->SetIndiceMovilActual(0);
    TDatosMovilMovingMap* propio = flota->Movil(0);
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_AMIGO, &amigo));
    ASSERT_NE(propio->baliza_objetivo, nullptr);
    EXPECT_NEAR(propio->baliza_objetivo->punto.Longitud(), 7.43, 1e-5);
    EXPECT_NEAR(propio->baliza_objetivo->punto.Latitud(), 43.7401, 1e-5);
    // amigo is a local and goes before the fixture does, so the navigation towards it is ended
    // while it still exists.
    propio->Reinicia_Navegacion();
}

// ---- Home ----

TEST_F(NavigationTargets, HomeIsAskedForThenSetAtThePositionAndNavigated) {
    TDatosMovilMovingMap* m = Movil();
    // Accepted although there is no home yet: the command answers with a box and leaves the mobile
    // without navigation.
    ASSERT_TRUE(Ejecuta(COMANDA_IR_A_CASA));
    EXPECT_TRUE(Mostrado(TextoMenuDestinos("MovingMap", 120))) << "no home yet";
    EXPECT_FALSE(m->Navegando());

    ASSERT_TRUE(Ejecuta(COMANDA_DONDE_ESTOY));
    // The home lies at the mobile's last fix, longitude 7.42005, which is half a point step past
    // the start of the test track.
    const TGeoCode* casa = flota->GetHome();
    ASSERT_NE(casa, nullptr);
    EXPECT_NEAR(casa->coord.Longitud(), 7.42005, 1e-5);
    EXPECT_TRUE(Mostrado(TextoMenuDestinos("MovingMap", 106)));
    // Kept in the saved destinations' file.
    std::unique_ptr<TListaGeoCodes> guardada(TControlFlota::CargaListaGeoCodes("MyDestinations.gwpt"));
    ASSERT_NE(guardada, nullptr);
    ASSERT_NE(guardada->GetHome(), nullptr);

    // The same command as at the start of the test, now with a home to head for, so the difference
    // comes from the home alone.
    ASSERT_TRUE(Ejecuta(COMANDA_IR_A_CASA));
    ASSERT_TRUE(m->Navegando());
    ASSERT_NE(m->baliza_objetivo, nullptr);
    EXPECT_NEAR(m->baliza_objetivo->punto.Longitud(), 7.42005, 1e-5);
}

TEST_F(NavigationTargets, HomeAtTheDestination) {
    Movil();
    TBaliza* puerto = Baliza("Port", 7.4250, 43.7350);
    EXPECT_FALSE(visor.Casa_En_Destino()) << "no destination yet";
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_BALIZA, puerto));
    // The home has to be the destination at latitude 43.7350 and not the place where the mobile
    // stands. This is why a navigation must be running first: Casa_En_Destino returned false
    // without one.
    ASSERT_TRUE(Ejecuta(COMANDA_GEOCODIFICA_DESTINO));
    ASSERT_NE(flota->GetHome(), nullptr);
    EXPECT_NEAR(flota->GetHome()->coord.Latitud(), 43.7350, 1e-5);
}

// ---- Recalculation and announcements ----

TEST_F(NavigationTargets, ForcedRecalculationMarksTheMobileAndOptionChangesRecalculate) {
    TDatosMovilMovingMap* m = Movil();
    ASSERT_TRUE(Ejecuta(COMANDA_RECALCULAR_RUTA));
    EXPECT_EQ(m->fuera_ruta, -1) << "the next fix recalculates";
    EXPECT_TRUE(Ejecuta(COMANDA_REPETIR_AVISO)) << "nothing navigated: nothing to say";

    // Without a change of options nothing is recalculated.
    TBaliza* puerto = Baliza("Port", 7.4250, 43.7350);
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_BALIZA, puerto));
    // Switched on after the navigation began, so the start took the listed waypoint as it is. With
    // the changed flag still false the target must stay that same object.
    Config().AutoRouting = true;
    visor.SetOpcionesRoutingCambiadas(false);
    ASSERT_TRUE(Ejecuta(COMANDA_RECALCULAR_SI_OPCIONES));
    EXPECT_EQ(m->baliza_objetivo, puerto);
    visor.SetOpcionesRoutingCambiadas(true);
    ASSERT_TRUE(Ejecuta(COMANDA_RECALCULAR_SI_OPCIONES));
    // The command uses the flag up, so one change of options leads to one recalculation. The
    // target is then compared by latitude, because the renewed navigation may hold another object
    // than puerto.
    EXPECT_FALSE(visor.OpcionesRoutingCambiadas());
    ASSERT_TRUE(m->Navegando()) << "the navigation runs again to the same destination";
    ASSERT_NE(m->baliza_objetivo, nullptr);
    EXPECT_NEAR(m->baliza_objetivo->punto.Latitud(), 43.7350, 1e-5);

    // The traffic switch recalculates at once; without automatic routing nothing is redone.
    const bool trafico = bool(Config().Use_TMC_for_Routing);
    ASSERT_TRUE(Ejecuta(2538));
    EXPECT_NE(bool(Config().Use_TMC_for_Routing), trafico);
    EXPECT_FALSE(visor.OpcionesRoutingCambiadas());
    EXPECT_TRUE(m->Navegando());
    Config().AutoRouting = false;
    visor.SetOpcionesRoutingCambiadas(true);
    // Started directly on the mobile, so that the listed waypoint is the target again. With
    // automatic routing off the command must leave this pointer as it is, even though the options
    // are marked as changed.
    m->Ini_Navegacion(puerto);
    ASSERT_TRUE(Ejecuta(COMANDA_RECALCULAR_SI_OPCIONES));
    EXPECT_EQ(m->baliza_objetivo, puerto) << "the listed waypoint is still the target";
}

// ---- Hooks nothing fills ----

// The friends service and friends list of the online services, filled by its start-up stage.
class AmigosVacios : public TServicioAmigosVisor, public TVisor_Orvandal_Comun::TAmigosNotificacion {
public:
    // These answers all mean nothing found or nothing done, which is enough to fill both hooks:
    // the commands get past the missing hook's message without any friend existing.
    TElementoGPS* EnviaMensaje(TElementoGPS*, const char*, int, const char*, TElementoGPS*, const char*,
                               DString&) override {
        return nullptr;
    }
    TElementoGPS* ListaGastos(TElementoGPS*, DString&) override { return nullptr; }
    TElementoGPS* BuscaAmigo(int32_t) override { return nullptr; }
    bool TienePosicion(TElementoGPS*) override { return false; }
    bool ChatAbierto(TElementoGPS*) override { return false; }
    void Despierta() override {}
    bool EsperaAmigo(int32_t, TMonitorProc*) override { return false; }
    void AbreChat(TElementoGPS*) override {}
};

// With the hook of the GPS input or of the online services emptied, the command that needs it tells the
// user why it does nothing; filled, it does not.
TEST_F(NavigationTargets, CommandsWhoseHookIsEmptyTellTheUser) {
    test_support::THooksMotorAlSalir restaura;
    Movil();
    AmigosVacios amigos;
    // The GPS input's hooks are filled by the wiring list; the friends hooks by the test.
    struct Caso {
        const char* hook;
        std::function<void()> llena;
        std::function<void()> vacia;
        std::function<void()> ejecuta;
        const char* texto;
    };
    const Caso casos[] = {
        {"SetNavegacionMoviles", [] {}, [] { SetNavegacionMoviles(nullptr); },
         [this] { Ejecuta(COMANDA_PUNTO_SIGUIENTE); }, kSinNavegacionMoviles},
        {"SetEnlaceMovilesReplay", [] {}, [] { SetEnlaceMovilesReplay({}); }, [this] { Ejecuta(COMANDA_REPRODUCIR); },
         kSinEnlaceMovilesReplay},
        {"SetServicioAmigosRegistrado", [&] { SetServicioAmigosRegistrado(&amigos); },
         [] { SetServicioAmigosRegistrado(nullptr); }, [this] { visor.Muestra_Arbol_Datos(nullptr, ""); },
         kSinServicioAmigos},
        {"SetAmigosNotificacion", [&] { TVisor_Orvandal_Comun::SetAmigosNotificacion(&amigos); },
         [] { TVisor_Orvandal_Comun::SetAmigosNotificacion(nullptr); }, [this] { visor.Notificacion_Amigo("C5"); },
         TVisor_Orvandal_Comun::kSinAmigosNotificacion},
    };
    for (const Caso& c : casos) {
        // Each round runs the same action twice, first with the hook filled and then with it
        // emptied. The boxes are cleared before both runs so that a message from one cannot count
        // for the other, and the registration undoes what the round before emptied.
        RegistraHooksMotor();
        c.llena();
        visor.cajas.clear();
        c.ejecuta();
        // Just the hook's own message must be missing here. Other boxes are allowed, since the
        // action has little to work on in this set-up.
        EXPECT_FALSE(Mostrado(c.texto)) << c.hook << ": told while filled";
        c.vacia();
        visor.cajas.clear();
        c.ejecuta();
        EXPECT_TRUE(Mostrado(c.texto)) << c.hook << ": the user is not told";
    }
    // amigos is a local, so neither hook may hold its address once the test returns.
    SetServicioAmigosRegistrado(nullptr);
    TVisor_Orvandal_Comun::SetAmigosNotificacion(nullptr);
}

// Without the road routing's collector a recalculation after the options changed still navigates, and the
// program log says what it could not do; without the option services an option's action is logged.
TEST_F(NavigationTargets, RecalculationAndOptionActionsLogTheirMissingHook) {
    test_support::THooksMotorAlSalir restaura;
    // The capture starts before the commands, and the log goes to the temporary folder.
    test_support::CapturedProgramLog log(tmp.Path("hooks.log"));
    TDatosMovilMovingMap* m = Movil();
    TBaliza* puerto = Baliza("Port", 7.4250, 43.7350);
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_A_BALIZA, puerto));
    // Automatic routing comes on after the first navigation, so the missing collector is met in
    // the recalculation and not in the start.
    Config().AutoRouting = true;
    SetActualizaRedesCarretera(nullptr);
    visor.SetOpcionesRoutingCambiadas(true);
    ASSERT_TRUE(Ejecuta(COMANDA_RECALCULAR_SI_OPCIONES));
    EXPECT_TRUE(m->Navegando());
    EXPECT_NE(log.Text().find(kSinActualizaRedesCarretera), std::string::npos) << log.Text();

    SetServiciosOpciones(nullptr);
    // The accessor still gives something to call after the services were set to null; the call
    // ends in a log line with the name of the action before the common text.
    ServiciosOpciones().Reinicia_GPS(nullptr);
    EXPECT_NE(log.Text().find(std::string("Reinicia_GPS: ") + kSinServiciosOpciones), std::string::npos) << log.Text();
}

// ---- The track log ----

TEST_F(NavigationTargets, TrackLogStartsPausesResumesStopsAndContinues) {
    Movil();
    // The rows form one sequence: each starts from the state its predecessor left, so they cannot
    // be reordered or dropped singly. In modo, 1 is recording, -1 paused and 0 stopped. A second
    // start finds the log already at 1 and shows no box, while a second pause goes from -1 back to
    // 1.
    struct Caso {
        int comanda;
        const char* argumento;
        int modo;
        int texto; // of "Menu", the one box shown; 0 none
    } casos[] = {
        {COMANDA_TRACKLOG_GRABAR, "", 1, 684},   {COMANDA_TRACKLOG_GRABAR, "", 1, 0},
        {COMANDA_TRACKLOG_PAUSAR, "", -1, 655},  {COMANDA_TRACKLOG_PAUSAR, "", 1, 656}, // offered as resume
        {COMANDA_TRACKLOG_PARAR, "0", 0, 1126},  {COMANDA_TRACKLOG_CONTINUAR, "", 1, 1208},
        {COMANDA_REGISTRO_TRACK, "-1", -1, 655}, {COMANDA_REGISTRO_TRACK, "", 1, 656}, // no argument toggles
        {COMANDA_REGISTRO_TRACK, "2", 1, 0},     {COMANDA_REGISTRO_TRACK, "0", 0, 1126},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comanda);
        // The setting is already on before the log continues, so the check after the loop shows
        // that continuing and the rows after it leave it on.
        if (c.comanda == COMANDA_TRACKLOG_CONTINUAR) Config().ReengancharConElAnterior = true;
        visor.cajas.clear();
        ASSERT_TRUE(Ejecuta(c.comanda, nullptr, c.argumento));
        EXPECT_EQ(int(Config().GravarTrack_MovingMap), c.modo);
        if (c.texto == 0) {
            EXPECT_TRUE(visor.cajas.empty());
        } else {
            // Exactly one box per change of state: a second notice would fail here even if the
            // first has the right text.
            ASSERT_EQ(visor.cajas.size(), 1u);
            EXPECT_EQ(visor.cajas[0].texto, TextoMenuDestinos("Menu", c.texto));
        }
    }
    EXPECT_TRUE(bool(Config().ReengancharConElAnterior)) << "continuing appends to the last track log";
}

TEST_F(NavigationTargets, RecordingTrackFollowsPauseAndResume) {
    TDatosMovilMovingMap* m = Movil();
    Config().GravarTrack_MovingMap = 1;
    TTrack* vivo = Track(2);
    m->track_grabacion = vivo;
    // Track(2) has 11 points, so the last one is number 10 and a point added on resuming becomes
    // number 11. The flag is set by hand on the last point so that the pause has a link to break.
    const int antes = vivo->NumPuntos();
    vivo->PuntoMod(antes - 1)->Pon_Flag(kPuntoEnlazado, true);
    ASSERT_TRUE(Ejecuta(COMANDA_TRACKLOG_PAUSAR));
    EXPECT_EQ(vivo->NumPuntos(), antes);
    EXPECT_FALSE(vivo->Punto(antes - 1)->Tiene_Flag(kPuntoEnlazado)) << "the line breaks at the pause";
    ASSERT_TRUE(Ejecuta(COMANDA_TRACKLOG_PAUSAR));
    ASSERT_EQ(vivo->NumPuntos(), antes + 1) << "resuming starts again at the last position";
    // The new point carries the mobile's longitude 7.42005 and not that of the track's end,
    // 7.4210, so it was taken from the last fix.
    EXPECT_NEAR(vivo->Punto(antes)->punto.Longitud(), 7.42005, 1e-6);
    // The track also belongs to the data set it was added to, so the mobile lets go of it before
    // the fixture is torn down.
    m->track_grabacion = nullptr;
}

TEST_F(NavigationTargets, RepeatedStopEndsTheNavigation) {
    TDatosMovilMovingMap* m = Movil();
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_RUTA, Track(4)));
    ASSERT_TRUE(m->Navegando());
    // The log is already off before the command. What the stop ends is therefore the navigation
    // alone, not a recording.
    ASSERT_EQ(int(Config().GravarTrack_MovingMap), 0);
    ASSERT_TRUE(Ejecuta(COMANDA_TRACKLOG_PARAR));
    EXPECT_FALSE(m->Navegando());
}

// ---- Command state ----

TEST_F(NavigationTargets, StopAndStepStatesFollowTheNavigation) {
    struct Estado {
        // Starting values that a real answer would change: a command whose state is not filled in
        // shows up as -1 and invisible.
        int tipo = -1, valor = -1;
        bool visible = false, habilitado = false;
    };
    auto pide = [this](int c) {
        Estado s;
        TCommandOrvandaladv r(c, "0", nullptr);
        visor.GetCommandState(r, s.tipo, s.valor, s.visible, s.habilitado);
        return s;
    };
    TDatosMovilMovingMap* m = Movil();
    EXPECT_FALSE(pide(COMANDA_PUNTO_SIGUIENTE).visible) << "nothing navigated";
    // The value depends on both the log and the navigation: with the log off it is 1 while nothing
    // is navigated and 0 as soon as a navigation runs.
    EXPECT_EQ(pide(COMANDA_TRACKLOG_PARAR).valor, 1) << "stopped and not navigating";
    ASSERT_TRUE(Ejecuta(COMANDA_NAVEGAR_RUTA, Track(4)));
    ASSERT_TRUE(m->Navegando());
    EXPECT_EQ(pide(COMANDA_TRACKLOG_PARAR).valor, 0) << "a stop still ends the navigation";
    const Estado siguiente = pide(COMANDA_PUNTO_SIGUIENTE);
    EXPECT_TRUE(siguiente.visible);
    EXPECT_TRUE(siguiente.habilitado);
    // No question interrupts these steps, since SetUp leaves AskForChangeWaypoint off. At the last
    // mark the next-step command is disabled, while the previous one has marks to go back to.
    while (visor.Navega_Siguiente(1)) {
    }
    EXPECT_FALSE(pide(COMANDA_PUNTO_SIGUIENTE).habilitado) << "at the last mark";
    EXPECT_TRUE(pide(COMANDA_PUNTO_ANTERIOR).habilitado);
}

// ---- Without what they need ----

const int kNumerosDestinos[] = {202, 290, 291,  292, 293, 235, 224, 225,  453,  853,
                                854, 286, 3223, 271, 263, 267, 277, 2426, 2462, 2514};

// Movil() is not called here, so every number runs without the two fixes the other tests start
// from, first with no element and then with a bare one of type 0. The first result is ignored, the
// second must be true, and the log must hold no note of an unavailable command from either run.
TEST_F(NavigationTargets, NoNumberIsUnavailableAndNoneNeedsAMobileOrAnElement) {
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    TElementoGPS cualquiera(TTipoObjetoGPS(0), nullptr);
    for (int n : kNumerosDestinos) {
        Ejecuta(n); // the element table's numbers are refused without an element
        EXPECT_TRUE(Ejecuta(n, &cualquiera)) << n;
    }
    EXPECT_EQ(log.Text().find("not available yet"), std::string::npos) << log.Text();
}

} // namespace
