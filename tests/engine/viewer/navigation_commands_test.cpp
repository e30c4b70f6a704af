// The viewer's route option commands, the programming-interface codes that reach it, the switch between
// the plan, perspective and 3D views, and the waypoint proximity alerts.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/time_values.h"
#include "engine/maps/terrain_fixture.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/projection.h"
#include "geodesy/units.h"
#include "gps/live/fleet.h"
#include "gps/live/fleet_navigation_hooks.h"
#include "gps/live/mobile.h"
#include "maps/map_set.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/elements/attachments.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer/navigation_targets.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "viewer_test_view.h"

namespace {

using terrain_test::Grados;

// The device viewer with its data set; the media the alerts play are recorded.
class Visor : public TVisor_OrvandalDuvari {
public:
    Visor() : datos(this) { SetDatos(&datos); }
    void Reproduce_Adjuntos(TElementoGPS* c, int modo, int secuencia, const char* texto, bool) override {
        medios.push_back({c, modo, secuencia, texto});
    }
    void Para_Medios() override { ++paradas; }
    // Recorded only: switching it on would open the profile's GPS port.
    void Set_MovingMap(int modo, bool) override { moving_map.push_back(modo); }
    std::vector<int> moving_map; // the moving map's switches asked for
    struct Medio {
        TElementoGPS* contenedor;
        int modo, secuencia;
        std::string texto;
    };
    std::vector<Medio> medios;
    int paradas = 0;
    TDatos_Orvandal_Duvari datos;
};

int g_respuesta = 7;
int g_preguntas = 0;
std::vector<std::string> g_textos; // the texts of the other boxes
int Pregunta(void*, const char* texto, const char*, uint32_t flags, int, TCallbackOrvan*) {
    if (flags == 36)
        ++g_preguntas;
    else
        g_textos.emplace_back(texto ? texto : "");
    return g_respuesta;
}

int g_pieles = 0;
void Piel(void*) {
    ++g_pieles;
}

// Puts back every setting the tests here write.
struct Ajustes {
    ~Ajustes() {
        const char* claves[][2] = {
            {"Rutas", "Params_Shortest_Route"},
            {"Rutas", "Algorithm_Shortest_Route"},
            {"TiempoReal", "Vehicle_Type"},
            {"TiempoReal", "OffRoadOnRoadMode2"},
            {"TiempoReal", "AutoRouting"},
            {"3D", "Mode3Dbutton3"},
            {"Vistas", "Preferred_3Dmode"},
            {"TiempoReal", "SaveNearWaypoints"},
            {"TiempoReal", "Waypoint_Alarm"},
            {"TiempoReal", "Nombre_Fitx_Alarma2"},
            {"TiempoReal", "Nombre_Fitx_Alarma_Radar"},
            {"TiempoReal", "SpeedAlertRadar"},
            {"TiempoReal", "AskForPlayAttached"},
            {"TiempoReal", "PlayRADAR_alert"},
            {"TiempoReal", "InfoCurrentMultiple"},
            {"Directorios", "Data"},
        };
        for (auto& c : claves)
            Config().SetValorDefault(c[0], c[1]);
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
};

class Navegacion : public ::testing::Test {
protected:
    void SetUp() override {
        Carga_Tabla_Datums();
        g_respuesta = 7;
        g_preguntas = 0;
        g_pieles = 0;
        visor.datos.SetCallbackMessageBox(&Pregunta, nullptr);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
    }
    // A view on a transverse Mercator through Monaco at 1 pixel per metre.
    void Vista() {
        TProyeccion tm;
        tm.Crea_TM(7.42);
        visor.Contexto().SetProyeccion(tm);
        visor.Actu_Rect_Datos(true, nullptr, 0);
        visor.Contexto().SetProyeccion(tm);
        visor.Contexto().CenterOn(Grados(7.42, 43.74), 1.0f);
    }
    bool Ejecuta(int comanda, const char* argumento) {
        TCommandOrvandaladv r(comanda, argumento);
        return visor.TVisor_Orvandal_Comun::Ejecuta_Comanda(r);
    }

    Ajustes ajustes;
    Visor visor;
};

// ---- Route options ----

TEST_F(Navegacion, RouteOptionCommandsWriteTheirSettings) {
    Config().Algorithm_Shortest_Route = 1;
    ASSERT_TRUE(Ejecuta(2536, ""));
    EXPECT_EQ(int(Config().Algorithm_Shortest_Route), 0);
    Ejecuta(2536, "");
    EXPECT_EQ(int(Config().Algorithm_Shortest_Route), 1);
    EXPECT_TRUE(visor.OpcionesRoutingCambiadas());

    struct Caso {
        const char* argumento;
        bool bit;
    } casos[] = {{"0", false}, {"", true}, {"", false}, {"1", true}, {"1", true}, {"2.5", true}, {"0", false}};
    Config().Params_Shortest_Route = 23;
    for (const Caso& c : casos) {
        Ejecuta(2503, c.argumento);
        EXPECT_EQ((int(Config().Params_Shortest_Route) & 1) != 0, c.bit) << c.argumento;
    }
}

TEST_F(Navegacion, VehicleTypeDecidesBits8And32) {
    Config().Params_Shortest_Route = 23 | 8 | 32;
    Ejecuta(2510, ""); // vehicle 1
    EXPECT_EQ(int(Config().Vehicle_Type), 1);
    EXPECT_EQ(int(Config().Params_Shortest_Route) & 40, 0);
    EXPECT_EQ(int(Config().Params_Shortest_Route) & 23, 23); // the other bits stay
    Ejecuta(2506, "");                                       // vehicle 0
    EXPECT_EQ(int(Config().Params_Shortest_Route) & 40, 40);
}

TEST_F(Navegacion, OnRoadSwitchCallsTheSkinOnlyWhenTheModeChanges) {
    visor.Callbacks().skin_changed.Set(&Piel, nullptr);
    Config().OffRoadOnRoadMode2 = 0;
    Ejecuta(2530, "");
    EXPECT_EQ(int(Config().OffRoadOnRoadMode2), 1);
    EXPECT_EQ(int(Config().Vehicle_Type), 1);
    EXPECT_EQ(g_pieles, 1);
    Ejecuta(2531, "");
    EXPECT_EQ(g_pieles, 1);
    Ejecuta(2535, "");
    EXPECT_EQ(int(Config().OffRoadOnRoadMode2), 0);
    EXPECT_EQ(g_pieles, 2);
    const bool antes = bool(Config().AutoRouting);
    Ejecuta(2542, "");
    EXPECT_NE(bool(Config().AutoRouting), antes);
    EXPECT_EQ(g_pieles, 3);
}

// ---- Programming-interface codes ----

TEST_F(Navegacion, ApiCode14CentresOnThePackedPoint) {
    Vista();
    EXPECT_EQ(visor.Ejecuta_Comanda_API(14, "2.5,41.5,1.0"), 1);
    TPuntoCoord centro;
    float escala = 0.0f;
    ASSERT_TRUE(visor.Contexto().GetCentreAndScale(centro, escala));
    const double por_grado = 1073741824.0 / 180.0;
    // The projection round trip loses a few packed units (a few centimetres).
    EXPECT_NEAR(double(centro.lon), 2.5 * por_grado, 50.0);
    EXPECT_NEAR(double(centro.lat), 41.5 * por_grado, 50.0);
    EXPECT_FLOAT_EQ(escala, 1.0f);
    EXPECT_NE(visor.Contexto().userChanges & 1, 0);
    // Short or broken arguments leave the view.
    for (const char* malo : {"", "3.0", "nan,1,1", "1,2"}) {
        EXPECT_EQ(visor.Ejecuta_Comanda_API(14, malo), 1);
        ASSERT_TRUE(visor.Contexto().GetCentreAndScale(centro, escala));
        EXPECT_NEAR(double(centro.lon), 2.5 * por_grado, 50.0) << malo;
    }
}

TEST_F(Navegacion, ApiCode26SetsOnlyTheRouteSettingsOfTiempoReal) {
    Config().Params_Shortest_Route = 23;
    Config().Vehicle_Type = 0;
    EXPECT_EQ(visor.Ejecuta_Comanda_API(26, "Rutas,UnpavedQ,0"), 1);
    EXPECT_EQ(int(Config().Params_Shortest_Route), 23);
    visor.Ejecuta_Comanda_API(26, "TiempoReal,UnpavedQ,0");
    EXPECT_EQ(int(Config().Params_Shortest_Route), 7);
    visor.Ejecuta_Comanda_API(26, "TiempoReal,UnpavedQ,1");
    EXPECT_EQ(int(Config().Params_Shortest_Route), 23);
    visor.Ejecuta_Comanda_API(26, "TiempoReal,Vehicle_TypeQ,2");
    EXPECT_EQ(int(Config().Vehicle_Type), 2);
    visor.Ejecuta_Comanda_API(26, "TiempoReal,Shortest_RouteQ,0");
    EXPECT_EQ(int(Config().Algorithm_Shortest_Route), 0);
    visor.Ejecuta_Comanda_API(26, "TiempoReal,Other,5");
    visor.Ejecuta_Comanda_API(26, "TiempoReal");
    EXPECT_EQ(int(Config().Vehicle_Type), 2);
}

// ---- The 3D switch ----

TEST_F(Navegacion, ThreeDButtonBehaviours) {
    Vista();
    struct Caso {
        int boton;
        const char* texto;
        int esperado;
    };
    // Without relief layers.
    const Caso casos[] = {
        {1, "", 1},  {1, "", 0},  // plain cycle without the terrain view
        {2, "", 2},  {2, "", 0},  // 0 and 2 alternate
        {4, "1", 2}, {4, "0", 0}, // any non-zero request gives 2
        {1, "2", 1},              // 2 without relief falls back to the perspective view
    };
    for (const Caso& c : casos) {
        Config().Mode3Dbutton3 = c.boton;
        visor.Cambia_Modo_3D(c.texto, false);
        EXPECT_EQ(visor.Contexto().mode, c.esperado) << c.boton << " '" << c.texto << "'";
        EXPECT_EQ(int(Config().Preferred_3Dmode), visor.Contexto().mode);
        // Without animation a tilted view starts at the maximum tilt, not at the steepest pitch allowed.
        EXPECT_FLOAT_EQ(visor.Contexto().pitch, c.esperado == 0 ? 0.0f : 0.95f) << c.boton << " '" << c.texto << "'";
    }
}

TEST_F(Navegacion, EnteringThreeDOverHigherTerrainLiftsCameraAndTarget) {
    terrain_test::TMonaco monaco;
    auto* relieve = new TRelieve;
    relieve->PonModelo(std::move(monaco.modelo));
    ASSERT_TRUE(visor.datos.Relieves().AnyadeRelieve(relieve, -1));
    Vista();
    IDC_RazudiRAZ& dc = visor.Contexto();
    const float terreno = visor.datos.Altura_DEM(dc.GetTargetGeo(), false, -9999.0f, 0.0f);
    ASSERT_GT(terreno, 1.0f);
    Config().Mode3Dbutton3 = 1;
    dc.target.z = 0.0;
    dc.camera.z = 500.0;
    visor.Cambia_Modo_3D("2", false);
    EXPECT_EQ(dc.mode, 2);
    EXPECT_NEAR(dc.target.z, terreno, 0.01);
    // The camera is placed again from the lifted target (UpdateCamera): it stays above it.
    EXPECT_GT(dc.camera.z, dc.target.z);
    // Terrain below the target leaves both.
    visor.Cambia_Modo_3D("0", false);
    ASSERT_EQ(dc.mode, 0);
    dc.target.z = 10000.0;
    dc.camera.z = 10500.0;
    visor.Cambia_Modo_3D("2", false);
    EXPECT_EQ(dc.mode, 2);
    EXPECT_DOUBLE_EQ(dc.target.z, 10000.0);
}

// ---- Proximity alerts ----

class Proximidad : public Navegacion {
protected:
    void SetUp() override {
        Navegacion::SetUp();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        Config().SaveNearWaypoints = false;
        Config().Waypoint_Alarm = false;
        Config().PlayRADAR_alert = false;
        Config().AskForPlayAttached = false;
    }
    TPuntoCoord En(double lon) {
        TPuntoCoord p;
        p.De_Doubles(lon, 0.0);
        return p;
    }
    // A waypoint list of (longitude, alarm radius) points on the equator, loaded.
    TBalizas* Lista(std::initializer_list<std::pair<double, int>> puntos) {
        auto* lista = new TBalizas;
        int n = 0;
        for (auto [lon, radio] : puntos) {
            auto* b = new TBaliza(lista);
            b->punto.De_Doubles(lon, 0.0);
            b->radio_alarma = uint16_t(radio);
            b->SetSubString(TBaliza::kNombre, ("w" + std::to_string(n++)).c_str());
            lista->Inserta(b, -1, false);
        }
        DString error;
        EXPECT_TRUE(visor.datos.Anyade_Objeto(lista, error)) << error.c_str();
        return lista;
    }
    std::string Espejo() const { return tmp.Root() + "/" + TVisor_Orvandal_Comun::kFicheroBalizasActuales; }
    test_support::TempFolder tmp;
};

TEST_F(Proximidad, SameAlarmWaypointOnConsecutiveFixesIsAnnouncedOnce) {
    TBalizas* l = Lista({{0.001, 200}});
    l->At(0)->CreateContenedor(l->At(0));
    l->At(0)->GetContenedor(0)->Anyade_Fichero("a.jpg", "", ADJ_IMAGEN_PEQUENYA);
    visor.Aviso_Waypoint_Moving_Map(En(0.0), nullptr);
    visor.Aviso_Waypoint_Moving_Map(En(0.0001), nullptr);
    EXPECT_EQ(visor.medios.size(), 1u);
    EXPECT_EQ(visor.ElementoProximidad(), l->At(0));
    // Leaving the range puts the media away; coming back announces it again.
    visor.Aviso_Waypoint_Moving_Map(En(0.1), nullptr);
    EXPECT_EQ(visor.ElementoProximidad(), nullptr);
    EXPECT_EQ(visor.paradas, 1);
    visor.Aviso_Waypoint_Moving_Map(En(0.0), nullptr);
    EXPECT_EQ(visor.medios.size(), 2u);
}

TEST_F(Proximidad, MirrorFileIsWrittenEvenForAWaypointWithoutContainer) {
    Config().SaveNearWaypoints = true;
    Lista({{0.001, 200}});
    visor.Aviso_Waypoint_Moving_Map(En(0.0), nullptr);
    ASSERT_TRUE(TFitxUtils::Existe_Fichero(TStringNomFitx(Espejo().c_str())));
    std::ifstream f(Espejo());
    const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(texto.find("w0"), std::string::npos);
    // No alert was given (no container), but the waypoint is the last one: the next fix does nothing.
    EXPECT_TRUE(visor.medios.empty());
    visor.Aviso_Waypoint_Moving_Map(En(0.1), nullptr);
    EXPECT_FALSE(TFitxUtils::Existe_Fichero(TStringNomFitx(Espejo().c_str())));
}

TEST_F(Proximidad, RadarAlertsItsLimitWithoutNameAndPlaysTheRadarSound) {
    test_support::CapturedProgramLog log(tmp.Root() + "/log.txt");
    const std::string radar_wav = tmp.Root() + "/radar.wav", normal_wav = tmp.Root() + "/normal.wav";
    for (const std::string& f : {radar_wav, normal_wav})
        std::ofstream(f) << "RIFF";
    Config().Waypoint_Alarm = true;
    Config().PlayRADAR_alert = true;
    Config().Nombre_Fitx_Alarma_Radar = radar_wav.c_str();
    Config().Nombre_Fitx_Alarma2 = normal_wav.c_str();
    auto* radares = new TBalizasPOIs(nullptr, true);
    auto* b = new TBaliza(radares);
    b->punto.De_Doubles(0.001, 0.0);
    b->radio_alarma = 300;
    b->SetVelocidad(5);
    b->SetSubString(TBaliza::kNombre, "Camera 12");
    radares->Inserta(b, -1, false);
    radares->CreateContenedor(radares);
    radares->GetContenedor(0)->Anyade_Fichero("radar.jpg", "", ADJ_IMAGEN_PEQUENYA);
    visor.datos.POIs().Anyade(radares, -1, true);
    visor.Aviso_Waypoint_Moving_Map(En(0.0), nullptr);
    ASSERT_EQ(visor.medios.size(), 1u);
    EXPECT_EQ(visor.medios[0].texto, "50");
    EXPECT_EQ(visor.medios[0].modo, 11);
    EXPECT_EQ(visor.medios[0].contenedor, radares->GetContenedor(0));
    EXPECT_NE(log.Text().find("*** Ejecuta_WAV radar.wav"), std::string::npos);
    EXPECT_EQ(log.Text().find("normal.wav"), std::string::npos);
}

TEST(AlertasProximidad, OverSpeedTestAndAlertText) {
    struct Caso {
        int codigo;
        float velocidad, margen;
        bool sobre;
    } casos[] = {
        {5, 12.5f, 5.0f, true},   // 45 + 5 <= 50
        {5, 13.0f, 5.0f, false},  // 46.8 + 5 > 50
        {5, 12.5f, -1.0f, false}, // the test is off
        {0, 1.0f, 5.0f, false},   // no limit
        {5, -1.0f, 5.0f, false},  // unknown speed
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TVisor_Orvandal_Comun::Sobrevelocidad(c.codigo, c.velocidad, c.margen), c.sobre)
            << c.codigo << " " << c.velocidad << " " << c.margen;
    EXPECT_STREQ(TVisor_Orvandal_Comun::Texto_Alerta(5, true, "Camera").c_str(), "50");
    EXPECT_STREQ(TVisor_Orvandal_Comun::Texto_Alerta(5, false, "Town").c_str(), "50 Town");
    EXPECT_STREQ(TVisor_Orvandal_Comun::Texto_Alerta(0, false, "Town").c_str(), "Town");
}

TEST_F(Proximidad, AlarmFileFoundOnlyInTheProgramSoundsFolderIsStoredWithItsPath) {
    const std::string programa = tmp.MakeFolder("program");
    tmp.MakeFolder("program/symbols/sounds");
    std::ofstream(programa + "/symbols/sounds/beep.wav") << "RIFF";
    TCarpetasConocidas::Set_this_Path_Exe((programa + "/x").c_str());
    Config().Nombre_Fitx_Alarma2 = "beep.wav";
    const TStringNomFitx f = TVisor_Orvandal_Comun::Fichero_Sonido_Alarma(false);
    TCarpetasConocidas::Set_this_Path_Exe("");
    EXPECT_EQ(std::string(f.c_str()), programa + "/symbols/sounds/beep.wav");
    EXPECT_EQ(std::string(Config().Nombre_Fitx_Alarma2.c_str()), programa + "/symbols/sounds/beep.wav");
    // A name found nowhere stays as configured.
    Config().Nombre_Fitx_Alarma2 = "none.wav";
    EXPECT_STREQ(TVisor_Orvandal_Comun::Fichero_Sonido_Alarma(false).c_str(), "none.wav");
}

TEST_F(Proximidad, DeclinedAutoplayIsNotOfferedAgain) {
    Config().AskForPlayAttached = true;
    TBalizas* l = Lista({{0.001, 200}});
    TBaliza* b = l->At(0);
    b->CreateContenedor(b);
    b->GetContenedor(0)->Anyade_Fichero("a.jpg", "", ADJ_IMAGEN_PEQUENYA);
    b->GetContenedor(0)->Anyade_Fichero("a.mp4", "", ADJ_VIDEO);
    g_respuesta = 7; // no
    visor.Aviso_Waypoint_Moving_Map(En(0.0), nullptr);
    EXPECT_EQ(g_preguntas, 1);
    EXPECT_TRUE(visor.medios.empty());
    EXPECT_TRUE(b->GetContenedor(0)->reproducido);
    visor.Aviso_Waypoint_Moving_Map(En(0.1), nullptr);
    visor.Aviso_Waypoint_Moving_Map(En(0.0), nullptr);
    EXPECT_EQ(g_preguntas, 1);
    EXPECT_TRUE(visor.medios.empty());
}

TEST_F(Proximidad, TwoRangesEnteredGiveTwoEntriesAndLeavingOneGivesOneExit) {
    test_support::CapturedProgramLog log(tmp.Root() + "/log.txt");
    Config().InfoCurrentMultiple = true;
    // w0 reaches 300 m around 0.002, w1 100 m around 0.0005 (about 55 m from 0).
    TBalizas* l = Lista({{0.002, 300}, {0.0005, 100}});
    visor.Actu_Proximidad_Moving_Map(En(0.0), nullptr);
    EXPECT_EQ(visor.ListaProximidad().size(), 2u);
    std::string texto = log.Text();
    EXPECT_NE(texto.find("Entra_Proximidad_Moving_Map w0"), std::string::npos);
    EXPECT_NE(texto.find("Entra_Proximidad_Moving_Map w1"), std::string::npos);
    // At 0.0022: w1 is 190 m away (out), w0 still in.
    visor.Actu_Proximidad_Moving_Map(En(0.0022), nullptr);
    ASSERT_EQ(visor.ListaProximidad().size(), 1u);
    EXPECT_EQ(visor.ListaProximidad()[0], l->At(0));
    texto = log.Text();
    EXPECT_NE(texto.find("Sale_Proximidad_Moving_Map w1"), std::string::npos);
    EXPECT_EQ(texto.find("Sale_Proximidad_Moving_Map w0"), std::string::npos);
    // A waypoint deleted while in range is forgotten without an exit event.
    ASSERT_TRUE(l->Elimina_SubObjeto(0));
    EXPECT_TRUE(visor.ListaProximidad().empty());
    visor.Actu_Proximidad_Moving_Map(En(0.5), nullptr);
    EXPECT_EQ(log.Text().find("Sale_Proximidad_Moving_Map w0"), std::string::npos);
}

TEST_F(Proximidad, EnteredRangePlaysItsMediaAndLeavingItStopsThemThroughTheDeviceViewer) {
    TBalizas* l = Lista({{0.001, 200}});
    l->At(0)->CreateContenedor(l->At(0));
    l->At(0)->GetContenedor(0)->Anyade_Fichero("a.jpg", "", ADJ_IMAGEN_PEQUENYA);
    visor.Actu_Proximidad_Moving_Map(En(0.0), nullptr);
    visor.Actu_Proximidad_Moving_Map(En(0.0001), nullptr);
    ASSERT_EQ(visor.medios.size(), 1u);
    EXPECT_EQ(visor.medios[0].contenedor, l->At(0)->GetContenedor(0));
    EXPECT_EQ(visor.medios[0].modo, 2);
    EXPECT_EQ(visor.medios[0].texto, "w0");
    EXPECT_EQ(visor.paradas, 0);
    visor.Actu_Proximidad_Moving_Map(En(0.1), nullptr);
    EXPECT_TRUE(visor.ListaProximidad().empty());
    EXPECT_EQ(visor.paradas, 1);
}

} // namespace

// ---- Track log and training ----

namespace {

struct Reportador : TReportadorUsoBase {
    std::vector<std::string>* eventos;
    explicit Reportador(std::vector<std::string>* e) : eventos(e) {}
    void Reporta(const char* evento, const char* datos) override {
        eventos->push_back(std::string(evento) + " " + datos);
    }
};

class TrackLog : public Navegacion {
protected:
    void SetUp() override {
        Navegacion::SetUp();
        flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
        ASSERT_NE(flota, nullptr);
        TPuntoCoord p;
        p.De_Doubles(7.42, 43.73);
        viewer_test::FixSimulado(*flota, p, 1700000000.0);
        ruta = new TRuta;
        for (int i = 0; i < 3; ++i)
            ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(Grados(7.421 + 0.001 * i, 43.73), ""));
        DString error;
        ASSERT_TRUE(visor.datos.Anyade_Objeto(ruta, error));
        visor.datos.SetReportadorUso(std::make_unique<Reportador>(&eventos));
    }
    void TearDown() override {
        Config().SetValorDefault("TiempoReal", "GravarTrack_MovingMap");
        Config().SetValorDefault("TiempoReal", "NavigateStopWhenTriplogStop");
        Config().SetValorDefault("TiempoReal", "AutoRouting");
    }
    bool Navega() { return flota->Movil(0) != nullptr && flota->Movil(0)->objetivo != nullptr; }
    TControlFlota* flota = nullptr;
    TRuta* ruta = nullptr;
    std::vector<std::string> eventos;
};

} // namespace

TEST_F(TrackLog, SwitchWithoutTextTogglesRecordingAndPauseAndStartsFromStopped) {
    Config().GravarTrack_MovingMap = 1;
    const int esperados[] = {-1, 1, -1};
    for (int e : esperados) {
        visor.Set_GravaTrack(nullptr, false);
        EXPECT_EQ(int(Config().GravarTrack_MovingMap), e);
    }
    Config().GravarTrack_MovingMap = 0;
    visor.Set_GravaTrack("", false);
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 1);
    visor.Set_GravaTrack("2", false);
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 1);
    visor.Set_GravaTrack("0", false);
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 0);
}

TEST_F(TrackLog, StoppingTheLogStopsTheNavigationOnlyWhenSetTo) {
    for (bool para : {false, true}) {
        Config().NavigateStopWhenTriplogStop = para;
        Config().GravarTrack_MovingMap = 1;
        flota->IniciaNavegacion(ruta, 1);
        ASSERT_TRUE(Navega());
        visor.Set_GravaTrack("0", false);
        EXPECT_EQ(int(Config().GravarTrack_MovingMap), 0);
        EXPECT_EQ(Navega(), !para) << para;
    }
}

TEST_F(TrackLog, FreeTrainingReportsItsActivityAndStopsTheLogUnlessPlain) {
    // The navigation's start would record again (the steps after it, below).
    Config().TriplogStartWhenNavigate2 = false;
    Config().GravarTrack_MovingMap = 1;
    flota->IniciaNavegacion(ruta, 1);
    ASSERT_TRUE(Ejecuta(2488, "0"));
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 1);
    EXPECT_FALSE(Navega());
    Ejecuta(2488, "1");
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 0);
    ASSERT_EQ(eventos.size(), 2u);
    EXPECT_EQ(eventos[0], "StartNavigating {\"Activity\": \"Free\"}");
    EXPECT_EQ(eventos[1], "StartNavigating {\"Activity\": \"TrainingFree\"}");
    Config().SetValorDefault("TiempoReal", "TriplogStartWhenNavigate2");
}

TEST_F(TrackLog, APointOfALoadedRouteIsNavigatedAlongThatRoute) {
    TBaliza* punto = ruta->At(1);
    ASSERT_NE(punto, nullptr);
    EXPECT_EQ(visor.Moving_Map_Goto_Waypoint(punto, nullptr, false, 0, false), 1);
    EXPECT_EQ(static_cast<TElementoGPS*>(flota->Movil(0)->objetivo), ruta);
    EXPECT_EQ(visor.datos.Rutas().Count(), 1) << "no navigation route is made";

    // Silent, as a step along a navigated route asks, it goes to the point itself.
    visor.Para_Navegacion(false, false);
    visor.Moving_Map_Goto_Waypoint(punto, nullptr, true, 0, false);
    EXPECT_NE(static_cast<TElementoGPS*>(flota->Movil(0)->objetivo), ruta);
}

// Live steps whose road search fails midway with an exception.
class PasosQueFallan : public TVisor_Orvandal_Comun::TPasosPosicionViva {
public:
    void Automapas_Posicion(const TPuntoCoord&, bool) override {}
    void Proximidad(const TPuntoCoord&, TElementoGPS*, bool) override {}
    void Actu_Thread_Routing(TElementoGPS*) override {}
    bool Calcula_Ruta_Movil(TElementoGPS*, TElementoGPS*) override { throw std::runtime_error("no memory"); }
};

TEST_F(TrackLog, ANavigationStartFailingMidwayIsUndoneAndTold) {
    const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
    ASSERT_NE(visor.Abre_Archivo(mapa.c_str(), nullptr, "/nothread /norecent", 0, -1), nullptr);
    Config().AutoRouting = true;
    PasosQueFallan pasos;
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
    test_support::TempFolder tmp;
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    g_textos.clear();
    const bool navega = visor.Navega_A_Lugar(Grados(7.4163, 43.7295), "Fontvieille");
    TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
    EXPECT_FALSE(navega);
    EXPECT_NE(log.Text().find("Undef. Exception: TVisor_Orvandal_Comun::Moving_Map_Goto_Waypoint"), std::string::npos)
        << log.Text();
    EXPECT_FALSE(Navega()) << "the half-started navigation stops";
    for (int i = 0; i < visor.datos.Rutas().Count(); ++i)
        EXPECT_STRNE(visor.datos.Rutas()[i]->Nombre().c_str(), TVecRutas::kRutaNavegacion) << "its route is gone";
    ASSERT_EQ(g_textos.size(), 1u);
    EXPECT_EQ(g_textos[0], "The navigation could not be started.");
}

// Live steps that note the kind the road search would give the route's end (its destination's 16-bit
// attribute, which the live routing reads at every attempt).
class PasosQueAnotanElFin : public TVisor_Orvandal_Comun::TPasosPosicionViva {
public:
    void Automapas_Posicion(const TPuntoCoord&, bool) override {}
    void Proximidad(const TPuntoCoord&, TElementoGPS*, bool) override {}
    void Actu_Thread_Routing(TElementoGPS*) override {}
    bool Calcula_Ruta_Movil(TElementoGPS*, TElementoGPS* destino) override {
        auto* ruta = dynamic_cast<TRuta*>(destino);
        if (ruta == nullptr || ruta->Count() < 2) return false;
        tipos.push_back(int16_t(ruta->At(ruta->Count() - 1)->Atributos() & 0xFFFF));
        return true;
    }
    std::vector<int> tipos;
};

TEST_F(TrackLog, TheAnnouncementValueIsTheKindOfTheRoadRoutesEnd) {
    const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
    ASSERT_NE(visor.Abre_Archivo(mapa.c_str(), nullptr, "/nothread /norecent", 0, -1), nullptr);
    Config().AutoRouting = true;
    PasosQueAnotanElFin pasos;
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
    for (int aviso : {1700, 802, 0}) {
        TBaliza destino;
        destino.punto = Grados(7.4163, 43.7295);
        EXPECT_EQ(visor.Moving_Map_Goto_Waypoint(&destino, nullptr, false, aviso, false), 1);
    }
    TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
    ASSERT_EQ(pasos.tipos.size(), 3u);
    EXPECT_EQ(pasos.tipos[0], 1700);
    EXPECT_EQ(pasos.tipos[1], 802);
    EXPECT_LE(pasos.tipos[2], 0) << "no announcement value: the search's own end code (a point's display bits)";
}

// Stopping a navigation keeps its calculated route for the next one to reuse and drops the simulator's routes
// only when asked; a replay of the navigated element stops with it.
TEST_F(TrackLog, StoppingTheNavigationEndsTheReplayOfWhatItFollowedAndDropsSimulatorRoutesWhenAsked) {
    auto nueva = [&](const char* nombre) {
        auto* r = new TRuta;
        r->SetNombre(TStringNomFitx(nombre));
        for (int i = 0; i < 2; ++i)
            r->Anyade_Punto_Ruta(r->Nuevo_Punto(Grados(7.421 + 0.001 * i, 43.731), ""));
        DString error;
        EXPECT_TRUE(visor.datos.Anyade_Objeto(r, error)) << error.c_str();
        return r;
    };
    for (bool simuladas : {false, true}) {
        TRuta* calculada = nueva(TVecRutas::kRutaNavegacion);
        TRuta* simulada = nueva(TVisor_Orvandal_Comun::kRutaSimulador);
        flota->IniciaNavegacion(calculada, 1);
        ASSERT_TRUE(Navega());
        visor.Para_Navegacion(simuladas, false);
        EXPECT_FALSE(Navega());
        EXPECT_TRUE(visor.datos.ContainsElement(calculada)) << "kept for the next navigation";
        EXPECT_EQ(visor.datos.ContainsElement(simulada), !simuladas) << simuladas;
        EXPECT_TRUE(visor.datos.ContainsElement(ruta)) << "the user's route stays";
        if (visor.datos.ContainsElement(simulada)) visor.Elimina_Objeto(simulada, nullptr, false);
        visor.Elimina_Objeto(calculada, nullptr, false);
    }
    // A race against a recorded track: the own mobile navigates the track its virtual partner replays. Both
    // end.
    auto* track = new TTrack;
    for (int i = 0; i < 3; ++i) {
        TPuntVol v;
        v.punto = Grados(7.421 + 0.001 * i, 43.732);
        v.tiempo = 1700000000.0 + 60.0 * i;
        track->Anyade_Punto(v, -1, true);
    }
    track->RecalculateTodo();
    DString error;
    ASSERT_TRUE(visor.datos.Anyade_Objeto(track, error)) << error.c_str();
    Config().Virtual_Partner_Mode = 1;
    ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(track, 0, false));
    Config().SetValorDefault("Play", "Virtual_Partner_Mode");
    ASSERT_EQ(visor.datos.GetAnimationTrack(), static_cast<TElementoGPS*>(track));
    visor.Para_Navegacion(false, false);
    EXPECT_FALSE(Navega());
    EXPECT_EQ(visor.datos.GetAnimationTrack(), nullptr);
    EXPECT_FALSE(flota->AnimacionActiva());
    EXPECT_TRUE(visor.datos.ContainsElement(track)) << "a track of the user's stays";
}

TEST(ObjetivosEntrenamiento, AnswersAreReadAsGoals) {
    struct Caso {
        int tipo;
        const char* texto;
        bool ok;
        double valor;
    } casos[] = {
        {69, "1:30", true, 5400.0}, {69, "-0:10", true, -600.0}, {69, "1:00:30", true, 3630.0}, {69, "90", false, 0.0},
        {71, "250", true, 250.0},   {71, "x", false, 0.0},       {70, "", false, 0.0},          {72, "1", false, 0.0},
    };
    for (const Caso& c : casos) {
        double v = 0.0;
        EXPECT_EQ(TVisor_Orvandal_Comun::Lee_Objetivo_Entrenamiento(c.tipo, c.texto, v), c.ok) << c.texto;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.valor) << c.texto;
        }
    }
}

TEST(ObjetivosEntrenamiento, DistanceInKilometresBecomesMetres) {
    const TEnumUnidades antes = Unidades().Unidad_Por_Defecto(MAG_DISTANCIA);
    Unidades().Cambia_Default_Unit(MAG_DISTANCIA, UNI_KM);
    double v = 0.0;
    EXPECT_TRUE(TVisor_Orvandal_Comun::Lee_Objetivo_Entrenamiento(70, "5", v));
    Unidades().Cambia_Default_Unit(MAG_DISTANCIA, antes);
    EXPECT_DOUBLE_EQ(v, 5000.0);
}

// ---- Programming-interface codes that find places, open files or reach the data set ----

namespace {

// Where Monaco's address index puts number 6 of Avenue des Papalins.
constexpr double kLonPapalins6 = 7.4171877;
constexpr double kLatPapalins6 = 43.7292829;
constexpr const char* kPapalins6 = "country=Monaco;city=Monaco;street=PAPALINS;streetnum=6";

class ApiLugares : public TrackLog {
protected:
    void AbreMonaco() {
        const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
        ASSERT_NE(visor.Abre_Archivo(mapa.c_str(), nullptr, "/nothread /norecent", 0, -1), nullptr);
    }
};

} // namespace

TEST_F(ApiLugares, PlaceCodesNeedAMapWithRoads) {
    Vista();
    TPuntoCoord antes;
    float escala = 0.0f;
    ASSERT_TRUE(visor.Contexto().GetCentreAndScale(antes, escala));
    EXPECT_EQ(visor.Ejecuta_Comanda_API(19, kPapalins6), 0);
    EXPECT_EQ(visor.Ejecuta_Comanda_API(20, kPapalins6), 0);
    EXPECT_FALSE(Navega());
    TPuntoCoord despues;
    ASSERT_TRUE(visor.Contexto().GetCentreAndScale(despues, escala));
    EXPECT_EQ(despues, antes);
}

TEST_F(ApiLugares, Code20CentresOnTheFoundAddressAndRefusesAnUnknownOne) {
    AbreMonaco();
    Vista();
    visor.Contexto().userChanges = 0;
    EXPECT_EQ(visor.Ejecuta_Comanda_API(20, "country=Monaco;city=Monaco;street=NO SUCH STREET XYZ"), 0);
    EXPECT_EQ(visor.Contexto().userChanges, 0);

    EXPECT_EQ(visor.Ejecuta_Comanda_API(20, kPapalins6), 1);
    TPuntoCoord centro;
    float escala = 0.0f;
    ASSERT_TRUE(visor.Contexto().GetCentreAndScale(centro, escala));
    EXPECT_LT(centro.Distancia(Grados(kLonPapalins6, kLatPapalins6), 2), 60.0);
    auto* mapas = dynamic_cast<TCjtoCharts*>(&visor.datos.Mapas());
    ASSERT_NE(mapas, nullptr);
    EXPECT_FLOAT_EQ(escala, mapas->MaxResolucion(0));
    EXPECT_NE(visor.Contexto().userChanges & 3, 0);
    EXPECT_FALSE(Navega()) << "centring starts no navigation";
}

TEST_F(ApiLugares, Code19NavigatesToTheFoundAddress) {
    AbreMonaco();
    Config().AutoRouting = false; // straight to the place: no road search thread here
    EXPECT_EQ(visor.Ejecuta_Comanda_API(19, kPapalins6), 1);
    EXPECT_NE(flota->Movil(0)->baliza_objetivo, nullptr);
    TBaliza* destino = flota->UltimoHistorico();
    ASSERT_NE(destino, nullptr);
    EXPECT_LT(destino->punto.Distancia(Grados(kLonPapalins6, kLatPapalins6), 2), 60.0);
    EXPECT_EQ(visor.Ejecuta_Comanda_API(19, "country=Monaco;city=Monaco;street=NO SUCH STREET XYZ"), 0);
}

TEST_F(ApiLugares, Code28NavigatesTheOpenedRouteFromItsSecondPoint) {
    const std::string fichero = std::string(test_support::TestDataFolder()) + "/exchange/magexplorist.rte.gpx";
    EXPECT_EQ(visor.Ejecuta_Comanda_API(28, fichero.c_str()), 1);
    ASSERT_TRUE(Navega());
    TTrackRutaBase* objetivo = flota->Movil(0)->objetivo;
    EXPECT_NE(objetivo, static_cast<TTrackRutaBase*>(ruta));
    EXPECT_EQ(objetivo->Tipo_Obj(), OBJ_RUTA);
    EXPECT_FLOAT_EQ(flota->Movil(0)->parametro_posicion, 0.0f) << "started at point 1 (the leg from point 0)";
    // A file that opens nothing stops the navigation (the executor is given no track or route).
    EXPECT_EQ(visor.Ejecuta_Comanda_API(28, "/no/such/file.gpx"), 1);
    EXPECT_FALSE(Navega());
}

TEST_F(ApiLugares, OtherCodesReachTheDataSetsCommands) {
    // 18: a message box from "ignored|text|caption|style|value".
    g_textos.clear();
    EXPECT_EQ(visor.Ejecuta_Comanda_API(18, "x|Hello from outside|Caption|0|0"), 1);
    ASSERT_EQ(g_textos.size(), 1u);
    EXPECT_EQ(g_textos[0], "Hello from outside");
    // A number nobody knows does nothing.
    EXPECT_EQ(visor.Ejecuta_Comanda_API(9999, "anything"), 1);
    EXPECT_EQ(g_textos.size(), 1u);
}

namespace {

// What the program's side was asked while a navigation started or its overview showed.
struct ProgramaInicioNav {
    int previas = 0;          // navigation preview pages shown
    int respuesta_previa = 1; // what such a page answers
    std::vector<int> cierres; // the close-page callback's page numbers
    int graficos = 0;         // update-graph calls
    std::vector<int> comandas;
    std::function<void()> al_cerrar; // run inside the close-page callback
    std::function<void()> al_zoom;   // run inside the modal zoom, as a modal page's answer
    std::vector<std::string> textos; // the text view's titles
};
ProgramaInicioNav g_inicio_nav;
int PropiedadesInicioNav(void*, TElementoGPS* e, int, const char*, TFuncEvent*) {
    if (e != nullptr && e->Tipo_Obj() == OBJ_VISTA_PREVIA_NAV) ++g_inicio_nav.previas;
    return g_inicio_nav.respuesta_previa;
}
void CierraInicioNav(void*, int pagina, const char*, TElementoGPS*) {
    g_inicio_nav.cierres.push_back(pagina);
    if (g_inicio_nav.al_cerrar) g_inicio_nav.al_cerrar();
}
void GraficoInicioNav(void*) {
    ++g_inicio_nav.graficos;
}
void ComandaInicioNav(void*, TCommandOrvandaladv& c, bool) {
    g_inicio_nav.comandas.push_back(c.comanda);
}
void ZoomInicioNav(void*, bool&) {
    if (g_inicio_nav.al_zoom) g_inicio_nav.al_zoom();
}

// The own mobile with a fix, its navigation hook, a loaded route and the program's callbacks recorded.
class InicioNavegacion : public TrackLog {
protected:
    void SetUp() override {
        TrackLog::SetUp();
        g_inicio_nav = ProgramaInicioNav();
        g_textos.clear();
        visor.CallbacksDevice().properties.Set(&PropiedadesInicioNav, nullptr);
        visor.CallbacksDevice().ejecuta_comanda.Set(&ComandaInicioNav, nullptr);
        visor.Callbacks().close_page.Set(&CierraInicioNav, nullptr);
        visor.Callbacks().update_graph.Set(&GraficoInicioNav, nullptr);
        anterior = NavegacionMoviles();
        SetNavegacionMoviles(&navegacion);
    }
    void TearDown() override {
        SetNavegacionMoviles(anterior);
        const char* claves[][2] = {{"Windows", "UIShowPagePreview"},
                                   {"Windows", "UIPagePolivalentDataIndex"},
                                   {"TiempoReal", "TripLog_NewNavigationAction"},
                                   {"TiempoReal", "TriplogStartWhenNavigate2"},
                                   {"Tracks", "Default_Naming_Track"},
                                   {"Rutas", "Show_Route_Overview"},
                                   {"TiempoReal", "OffRoadOnRoadMode2"},
                                   {"TiempoReal", "AutoRouting"}};
        for (auto& c : claves)
            Config().SetValorDefault(c[0], c[1]);
        TrackLog::TearDown();
    }
    // A live track for the own mobile: a second fix while the log records.
    TElementoGPS* TrackVivo() {
        Config().GravarTrack_MovingMap = 1;
        viewer_test::FixSimulado(*flota, Grados(7.4205, 43.7305), 1700000010.0);
        return flota->TrackDeMovil(flota->Movil(0));
    }
    TNavegacionMovilesFlota navegacion;
    TNavegacionMoviles* anterior = nullptr;
};

} // namespace

// The steps after a navigation started: the preview (refused: the track log stops and nothing else runs),
// the pages closed, a new track log by the naming and the action setting (2 asks), the data page after a
// shown preview of a running navigation, the update-graph call; false when a new track log began.
TEST_F(InicioNavegacion, TheStartShowsThePreviewClosesThePagesAndDecidesANewTrackLog) {
    struct Caso {
        const char* nombre;
        bool previa;   // "UIShowPagePreview"
        int respuesta; // the preview page's answer
        int nombrado;  // "Default_Naming_Track"
        int accion;    // "TripLog_NewNavigationAction"
        int si_no;     // the question's answer
        bool resultado;
        int preguntas;
        bool nuevo_log;
        int modo_log; // "GravarTrack_MovingMap" after
    };
    const Caso casos[] = {
        {"preview refused", true, 0, 5, 2, RESPUESTA_SI, false, 0, false, 0},
        {"asked, yes", true, 1, 5, 2, RESPUESTA_SI, false, 1, true, 1},
        {"asked, no", true, 1, 5, 2, RESPUESTA_NO, true, 1, false, 1},
        {"never", false, 1, 5, 0, RESPUESTA_SI, true, 0, false, 1},
        {"always", false, 1, 5, 1, RESPUESTA_NO, false, 0, true, 1},
        {"other naming asks nothing", true, 1, 4, 2, RESPUESTA_SI, true, 0, false, 1},
        {"other naming, always", true, 1, 4, 1, RESPUESTA_NO, false, 0, true, 1},
    };
    for (const Caso& c : casos) {
        TElementoGPS* track = TrackVivo();
        ASSERT_NE(track, nullptr) << c.nombre;
        flota->IniciaNavegacion(ruta, 1);
        Config().UIShowPagePreview = c.previa;
        Config().Default_Naming_Track = c.nombrado;
        Config().TripLog_NewNavigationAction = c.accion;
        Config().UIPagePolivalentDataIndex = 3;
        g_inicio_nav = ProgramaInicioNav();
        g_inicio_nav.respuesta_previa = c.respuesta;
        g_respuesta = c.si_no;
        g_preguntas = 0;
        visor.SetPeticionPendiente(41, nullptr);

        EXPECT_EQ(visor.Inicio_Navegacion(true, false), c.resultado) << c.nombre;
        EXPECT_EQ(g_inicio_nav.previas, c.previa ? 1 : 0) << c.nombre;
        EXPECT_EQ(g_preguntas, c.preguntas) << c.nombre;
        EXPECT_EQ(!visor.datos.ContainsElement(track), c.nuevo_log) << c.nombre;
        EXPECT_EQ(int(Config().GravarTrack_MovingMap), c.modo_log) << c.nombre;
        const bool refusada = c.previa && c.respuesta == 0;
        EXPECT_EQ(g_inicio_nav.cierres, refusada ? std::vector<int>{} : std::vector<int>{-1}) << c.nombre;
        EXPECT_EQ(visor.PeticionPendiente(), refusada ? 41 : 0) << c.nombre;
        EXPECT_EQ(g_inicio_nav.graficos, refusada ? 0 : 1) << c.nombre;
        // The data page follows a shown preview of the running navigation.
        const bool pagina = c.previa && !refusada;
        EXPECT_EQ(g_inicio_nav.comandas, pagina ? std::vector<int>{COMANDA_PAGINA_DATOS} : std::vector<int>{})
            << c.nombre;
        EXPECT_EQ(int(Config().UIPagePolivalentDataIndex), pagina ? -1 : 3) << c.nombre;
        visor.Para_Navegacion(false, false);
    }
}

// Leaving a navigation for another (training goals) restarts the track log: stopped, then recording, with
// the start's notice; nothing closes and no new track log is asked for. A start inside a start does nothing.
TEST_F(InicioNavegacion, LeavingRestartsTheTrackLogAndAStartInsideAStartDoesNothing) {
    Config().GravarTrack_MovingMap = 1;
    Config().TriplogStartWhenNavigate2 = true;
    Config().Default_Naming_Track = 5;
    Config().TripLog_NewNavigationAction = 2;
    EXPECT_TRUE(visor.Inicio_Navegacion(false, true));
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 1);
    EXPECT_EQ(g_preguntas, 0);
    EXPECT_EQ(g_textos.size(), 1u) << "the track log's start is told";
    EXPECT_TRUE(g_inicio_nav.cierres.empty());
    EXPECT_EQ(g_inicio_nav.previas, 0);
    EXPECT_EQ(g_inicio_nav.graficos, 1);

    // Nothing to do: neither flag and the track log not started by navigations.
    Config().TriplogStartWhenNavigate2 = false;
    EXPECT_FALSE(visor.Inicio_Navegacion(false, false));

    Config().UIShowPagePreview = false;
    bool dentro = true;
    g_inicio_nav.al_cerrar = [&] { dentro = visor.Inicio_Navegacion(true, false); };
    visor.Inicio_Navegacion(true, false);
    EXPECT_FALSE(dentro);
    EXPECT_EQ(g_inicio_nav.cierres.size(), 1u) << "the inner start closed nothing";
}

// Along an element with automatic routing: a mobile with a position is led to the point by a road route
// first (the kind of its end says route or track); resuming off the roads then follows the element it
// replaced from that point while the data set holds it, else heads for the newest history destination.
TEST_F(InicioNavegacion, AutomaticRoutingLeadsToThePointFirstAndResumingFollowsTheReplacedElement) {
    const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
    ASSERT_NE(visor.Abre_Archivo(mapa.c_str(), nullptr, "/nothread /norecent", 0, -1), nullptr);
    Config().UIShowPagePreview = false;
    Config().AutoRouting = true;
    PasosQueAnotanElFin pasos;
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
    ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(ruta, 2, true));
    TElementoGPS* seguido = navegacion.ElementoNavegado(flota->Movil(0));
    ASSERT_NE(seguido, nullptr);
    EXPECT_STREQ(seguido->Nombre().c_str(), TVecRutas::kRutaNavegacion);
    ASSERT_EQ(pasos.tipos.size(), 1u);
    EXPECT_EQ(pasos.tipos[0], 802) << "the end of a road route to a route's point";
    TRuta* hecha = dynamic_cast<TRuta*>(seguido);
    ASSERT_NE(hecha, nullptr);
    ASSERT_GE(hecha->Count(), 2);
    EXPECT_LT(hecha->At(hecha->Count() - 1)->punto.Distancia(ruta->At(2)->punto, 2), 1.0);

    // Without confirmation the element itself is followed, and nothing is remembered.
    visor.Para_Navegacion(false, false);
    ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(ruta, 1, false));
    EXPECT_EQ(navegacion.ElementoNavegado(flota->Movil(0)), static_cast<TElementoGPS*>(ruta));
    EXPECT_EQ(pasos.tipos.size(), 1u);

    // Off the roads without automatic routing, resuming leaves the calculated route for the element.
    ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(ruta, 2, true));
    Config().AutoRouting = false;
    Config().OffRoadOnRoadMode2 = 0;
    visor.Reanuda_Navegacion();
    EXPECT_EQ(navegacion.ElementoNavegado(flota->Movil(0)), static_cast<TElementoGPS*>(ruta));
    EXPECT_EQ(navegacion.IndiceDestino(flota->Movil(0)), 2) << "from the point the road route led to";

    // An element closed meanwhile: the newest history destination, straight.
    Config().AutoRouting = true;
    ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(ruta, 2, true));
    Config().AutoRouting = false;
    visor.Elimina_Objeto(ruta, nullptr, false);
    ruta = nullptr;
    visor.Reanuda_Navegacion();
    TDatosMovilMovingMap* movil = flota->Movil(0);
    EXPECT_EQ(movil->objetivo, nullptr);
    EXPECT_EQ(movil->baliza_objetivo, flota->UltimoHistorico());
    TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
}

// The overview of what is navigated, off the roads: 1 on the map through the modal zoom, where a cancel
// answers false and ends the navigation; 2 as the file's text; none on the roads.
TEST_F(InicioNavegacion, TheOverviewShowsTheElementAndItsCancelEndsTheNavigation) {
    Config().UIShowPagePreview = false;
    // The text overview shows the route's file.
    const std::string fichero = std::string(test_support::TestDataFolder()) + "/exchange/magexplorist.rte.gpx";
    ruta->SetNombre(TStringNomFitx(fichero.c_str()));
    visor.Callbacks().zoom_modal.Set(&ZoomInicioNav, nullptr);
    visor.CallbacksDevice().text_views.Set(
        [](void*, const char*, const char* titulo, int) {
            g_inicio_nav.textos.emplace_back(titulo != nullptr ? titulo : "");
            return true;
        },
        nullptr);
    struct Caso {
        int vista, modo_carretera, respuesta; // -1: the page answers later
        bool resultado, navega;
        int zooms, textos;
    };
    const Caso casos[] = {{1, 0, 0, false, false, 1, 0}, {1, 0, 2, true, true, 1, 0},  {1, 0, -1, true, true, 1, 0},
                          {1, 1, 0, true, true, 0, 0},   {2, 0, -1, true, true, 0, 1}, {0, 0, 0, true, true, 0, 0}};
    for (const Caso& c : casos) {
        Config().Show_Route_Overview = c.vista;
        Config().OffRoadOnRoadMode2 = c.modo_carretera;
        g_inicio_nav = ProgramaInicioNav();
        int zooms = 0;
        g_inicio_nav.al_zoom = [&] {
            ++zooms;
            EXPECT_EQ(visor.PeticionPendiente(), 55);
            EXPECT_EQ(visor.ElementoPeticion(), static_cast<TElementoGPS*>(ruta));
            if (c.respuesta >= 0) visor.Respuesta_Propiedades_UI(ruta, c.respuesta, nullptr);
        };
        const int graficos = g_inicio_nav.graficos;
        EXPECT_EQ(visor.Moving_Map_Goto_Ruta(ruta, 0, true), c.resultado) << c.vista << " " << c.respuesta;
        EXPECT_EQ(Navega(), c.navega) << c.vista << " " << c.respuesta;
        EXPECT_EQ(zooms, c.zooms);
        EXPECT_EQ(int(g_inicio_nav.textos.size()), c.textos);
        EXPECT_EQ(g_inicio_nav.graficos - graficos, c.resultado ? 1 : 0) << "the start's steps run unless cancelled";
        if (c.vista != 0 && c.modo_carretera == 0) {
            EXPECT_EQ(visor.ObjetoSeleccionado(), static_cast<TElementoGPS*>(ruta));
        }
        EXPECT_TRUE(visor.datos.ContainsElement(ruta)) << "a route of the user's stays loaded";
        visor.Para_Navegacion(false, false);
    }
}

// A navigation straight to a place (no automatic routing): the place becomes the newest history
// destination and the start's steps follow once: the preview, then the pages closed and the data page. A
// refused preview stops the track log, and with it the navigation (the default "NavigateStopWhenTriplogStop");
// while the log is stopped already, the navigation goes on.
// The moving map is switched on only while no mobile is active.
TEST_F(InicioNavegacion, ANavigationStraightToAPlaceRunsTheStartsStepsOnce) {
    Config().AutoRouting = false;
    Config().UIShowPagePreview = true;
    struct Caso {
        int respuesta;
        bool activo; // a mobile active before the start
        int log;     // the track log's mode before
    };
    for (const Caso c : {Caso{1, true, 1}, Caso{0, true, 1}, Caso{0, true, 0}, Caso{1, false, 1}}) {
        Config().GravarTrack_MovingMap = c.log;
        flota->Movil(0)->activo = c.activo;
        ASSERT_EQ(flota->EsActivo(), c.activo);
        g_inicio_nav = ProgramaInicioNav();
        g_inicio_nav.respuesta_previa = c.respuesta;
        visor.moving_map.clear();
        const std::string caso =
            std::to_string(c.respuesta) + " " + std::to_string(c.activo) + " " + std::to_string(c.log);

        ASSERT_TRUE(visor.Navega_A_Lugar(Grados(7.4250, 43.7350), "Quai Antoine")) << caso;
        EXPECT_EQ(g_inicio_nav.previas, 1) << "one preview for one start " << caso;
        EXPECT_EQ(visor.moving_map, c.activo ? std::vector<int>{} : std::vector<int>{1}) << caso;
        const bool refusada = c.respuesta == 0;
        EXPECT_EQ(g_inicio_nav.comandas, refusada ? std::vector<int>{} : std::vector<int>{COMANDA_PAGINA_DATOS})
            << caso;
        EXPECT_EQ(g_inicio_nav.cierres, refusada ? std::vector<int>{} : std::vector<int>{-1}) << caso;
        EXPECT_EQ(int(Config().GravarTrack_MovingMap), refusada ? 0 : c.log) << caso;
        TDatosMovilMovingMap* movil = flota->Movil(0);
        // A stopped track log has nothing to stop: the navigation goes on.
        const bool sigue = !refusada || c.log == 0;
        EXPECT_EQ(movil->baliza_objetivo != nullptr, sigue) << caso;
        EXPECT_STREQ(flota->UltimoHistorico()->GetSubString(TBaliza::kNombre).c_str(), "Quai Antoine") << caso;
        if (sigue) {
            EXPECT_EQ(movil->baliza_objetivo, flota->UltimoHistorico()) << caso;
        }
        visor.Para_Navegacion(false, false);
    }
}

// The road route to a place: once it is navigated the start's steps run, with the preview unless the route
// overview stands for it; a road route that only leads to a route's point keeps to that navigation, whose
// steps run once.
TEST_F(InicioNavegacion, ARoadRouteToAPlaceRunsTheStartsStepsWithThePreviewUnlessTheOverviewIsOn) {
    const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
    ASSERT_NE(visor.Abre_Archivo(mapa.c_str(), nullptr, "/nothread /norecent", 0, -1), nullptr);
    Config().AutoRouting = true;
    Config().UIShowPagePreview = true;
    PasosQueAnotanElFin pasos;
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
    for (int vista : {0, 1}) {
        Config().Show_Route_Overview = vista;
        g_inicio_nav = ProgramaInicioNav();
        ASSERT_TRUE(visor.Navega_A_Lugar(Grados(7.4250, 43.7350), "Quai Antoine"));
        TElementoGPS* seguido = navegacion.ElementoNavegado(flota->Movil(0));
        ASSERT_NE(seguido, nullptr) << vista;
        EXPECT_STREQ(seguido->Nombre().c_str(), TVecRutas::kRutaNavegacion);
        EXPECT_EQ(g_inicio_nav.previas, vista == 0 ? 1 : 0) << vista;
        EXPECT_EQ(g_inicio_nav.cierres, vista == 0 ? std::vector<int>{-1} : std::vector<int>{}) << vista;
        EXPECT_EQ(g_inicio_nav.graficos, 1) << vista;
        visor.Para_Navegacion(false, false);
    }
    Config().Show_Route_Overview = 0;
    g_inicio_nav = ProgramaInicioNav();
    ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(ruta, 2, true));
    EXPECT_STREQ(navegacion.ElementoNavegado(flota->Movil(0))->Nombre().c_str(), TVecRutas::kRutaNavegacion);
    EXPECT_EQ(g_inicio_nav.previas, 1) << "the road route to the point shows no preview of its own";
    EXPECT_EQ(g_inicio_nav.graficos, 1);
    visor.Para_Navegacion(false, false);
    TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
}

// A mobile that drove east and parked: the navigation start gives the track log a new track (the log
// stopped and begun by the start, or a new log at every start), which restarts the mobile at its next fix.
// The shown heading (the map turns to it) stays the course it parked on, through the start and the restart:
// a parked mobile takes no new course, and the restart's 0 showed it heading north until it moved.
TEST_F(InicioNavegacion, AParkedMobileShowsTheCourseItParkedOnThroughTheTrackLogANavigationStartBegins) {
    Config().AutoRouting = false;
    Config().UIShowPagePreview = false;
    Config().Default_Naming_Track = 5;
    const float curso = float(77.0 * 3.14159265358979323846 / 180.0);
    double t = 1700000100.0;
    auto recibe = [&](double lon, float velocidad) {
        TDatosGPSActual d;
        d.posicion = Grados(lon, 43.7305);
        d.hora.SetSegs1970(t);
        d.horaValida = d.fechaValida = d.fixValido = true;
        d.satelites = 8;
        d.hdop = 1.0f;
        d.velocidad = velocidad;
        d.rumbo = curso;
        d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
        d.simulado = true;
        d.protocolo = "NMEA";
        // Each epoch twice, as a receiver's two position sentences bring it.
        bool cambiado = false;
        flota->RecibePosicion(0, d, cambiado);
        flota->RecibePosicion(0, d, cambiado);
        t += 1.0;
    };
    auto mostrado = [&] {
        TPuntoCoord p;
        float rumbo = -5.0f;
        int fuente = -1;
        EXPECT_TRUE(flota->FixMovil(flota->Movil(0), p, rumbo, fuente));
        return rumbo;
    };
    struct Caso {
        const char* nombre;
        int log;         // "GravarTrack_MovingMap" before the start
        bool con_inicio; // "TriplogStartWhenNavigate2"
        int accion;      // "TripLog_NewNavigationAction"
    };
    for (const Caso& c :
         {Caso{"the log stopped, begun by the start", 0, true, 0}, Caso{"a new log at every start", 1, false, 1}}) {
        Config().GravarTrack_MovingMap = c.log;
        Config().TriplogStartWhenNavigate2 = c.con_inicio;
        Config().TripLog_NewNavigationAction = c.accion;
        TDatosMovilMovingMap* movil = flota->Movil(0);
        // A stopped log keeps no track of the mobile.
        if (c.log == 0) visor.Nuevo_Track_Log(false);
        for (int i = 0; i < 4; ++i)
            recibe(7.4205 + 0.0001 * i, 8.0f);
        t += 10.0;
        for (int i = 0; i < 3; ++i)
            recibe(7.4208, 0.0f);
        ASSERT_TRUE(movil->parado) << c.nombre;
        const TElementoGPS* antes = flota->TrackDeMovil(movil);
        ASSERT_EQ(antes == nullptr, c.log == 0) << c.nombre;
        // The course in the fixes' 2-degree steps.
        EXPECT_NEAR(mostrado(), curso, 0.04) << c.nombre;

        ASSERT_TRUE(visor.Navega_A_Lugar(Grados(7.4250, 43.7350), "Quai Antoine")) << c.nombre;
        EXPECT_NE(int(Config().GravarTrack_MovingMap), 0) << c.nombre;
        EXPECT_NEAR(mostrado(), curso, 0.04) << "right after the start: " << c.nombre;
        for (int i = 0; i < 3; ++i)
            recibe(7.4208, 0.0f);
        const TElementoGPS* despues = flota->TrackDeMovil(movil);
        ASSERT_NE(despues, nullptr) << c.nombre;
        EXPECT_NE(despues, antes) << "the log's new track came with a restart of the mobile: " << c.nombre;
        EXPECT_TRUE(movil->parado) << c.nombre;
        EXPECT_NEAR(mostrado(), curso, 0.04) << "after the restart for the log's track: " << c.nombre;
        visor.Para_Navegacion(false, false);
    }
}

// The answers to a navigation element shown: "go to the map" keeps the navigation; "accept" replays the
// route that is driven; a cancel ends the navigation, and takes out the calculated route it drove.
TEST_F(InicioNavegacion, AnswersToAShownNavigationElement) {
    auto calculada = [&] {
        auto* r = new TRuta;
        r->SetNombre(TStringNomFitx(TVecRutas::kRutaNavegacion));
        for (int i = 0; i < 2; ++i)
            r->Anyade_Punto_Ruta(r->Nuevo_Punto(Grados(7.421 + 0.001 * i, 43.731), ""));
        DString error;
        EXPECT_TRUE(visor.datos.Anyade_Objeto(r, error)) << error.c_str();
        return r;
    };
    struct Caso {
        int peticion, respuesta;
        bool propia; // a route of the user's, else the calculated one
        bool navega, queda, replay;
    };
    const Caso casos[] = {{55, 2, false, true, true, false},
                          {55, 0, false, false, false, false},
                          {55, 0, true, false, true, false},
                          {22, 3, false, false, false, false},
                          {22, 1, false, true, true, true}};
    for (const Caso& c : casos) {
        TRuta* r = c.propia ? ruta : calculada();
        flota->IniciaNavegacion(r, 1);
        ASSERT_TRUE(Navega());
        visor.SetPeticionPendiente(c.peticion, r);
        visor.Respuesta_Propiedades_UI(r, c.respuesta, nullptr);
        EXPECT_EQ(visor.datos.ContainsElement(r), c.queda) << c.peticion << " " << c.respuesta << " " << c.propia;
        EXPECT_EQ(visor.datos.replay.elemento == static_cast<TElementoGPS*>(r), c.replay) << c.peticion;
        if (!c.replay) {
            EXPECT_EQ(Navega(), c.navega) << c.peticion << " " << c.respuesta << " " << c.propia;
        }
        EXPECT_EQ(visor.PeticionPendiente(), 0);
        visor.Para_Reproduccion();
        visor.Para_Navegacion(false, false);
        if (!c.propia && visor.datos.ContainsElement(r)) visor.Elimina_Objeto(r, nullptr, false);
    }
}

// Free training and a training goal end the navigation and start again through the start's steps: the
// preview shows and, with "TriplogStartWhenNavigate2" on, the track log that was stopped records again.
TEST_F(InicioNavegacion, TrainingsStartAgainThroughTheStartsSteps) {
    struct Caso {
        int comanda;
        const char* argumento;
        int previas;
    };
    const Caso casos[] = {{2488, "1", 1}, {2488, "0", 1}};
    for (const Caso& c : casos) {
        Config().GravarTrack_MovingMap = 1;
        Config().TriplogStartWhenNavigate2 = true;
        g_inicio_nav = ProgramaInicioNav();
        ASSERT_TRUE(Ejecuta(c.comanda, c.argumento));
        EXPECT_EQ(g_inicio_nav.previas, c.previas) << c.argumento;
        EXPECT_EQ(int(Config().GravarTrack_MovingMap), 1) << c.argumento;
        EXPECT_EQ(g_inicio_nav.cierres, std::vector<int>{-1}) << c.argumento;
    }
    // A distance goal: recording again at the end, with the preview shown once.
    g_inicio_nav = ProgramaInicioNav();
    ASSERT_TRUE(visor.Respuesta_Objetivo_Entrenamiento(TVisor_Orvandal_Comun::kPeticionObjetivoDistancia, "5"));
    EXPECT_EQ(g_inicio_nav.previas, 1);
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 1);
    // A refused preview stops the track log.
    g_inicio_nav = ProgramaInicioNav();
    g_inicio_nav.respuesta_previa = 0;
    ASSERT_TRUE(Ejecuta(2488, "1"));
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 0);
}
