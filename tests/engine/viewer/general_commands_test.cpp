// The map, list, view, track-drawing and anchor commands as the device viewer runs them: the fit to all
// data, the heading prompt, the current map's page and opacity, the map order, the raster caches, the
// property pages, the search results, the point delete, the relief close, the new list and file
// requests, the track colouring and leg mode, the settings reset, the demonstration data list, the anchor
// of command 154, and no number of theirs left to the "not available" fallback.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "engine/facade/child_process.h"
#include "engine/geodesy/datum_table.h"
#include "graphics/color_ramp.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/engine_hooks.h"
#include "test_support/loopback_http_server.h"
#include "test_support/program_log_capture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/camera_flight.h"
#include "viewer/device_viewer.h"
#include "viewer/web_addresses.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "viewer_test_clock.h"
#include "viewer_test_view.h"

namespace {

namespace fs = std::filesystem;

// A map calibrated over Monaco (0.04 by 0.03 degrees) that reads no image.
class MapaGeneralTest : public TMapa {
public:
    // Calibrates from two opposite corners. Both points are marked as degrees before use, because
    // the coordinates are given as longitude and latitude.
    explicit MapaGeneralTest(const char* nombre) {
        TPuntoCoordE a, b;
        a.kind = b.kind = kTipoGrados;
        a.x = 7.40, a.y = 43.72, b.x = 7.44, b.y = 43.75;
        Calibra_Rectangulo(a, b, 6440, 6680, nullptr);
        mapa_blanco = 0;
        SetNombre(TStringNomFitx(nombre));
        tipo = 2;
    }
    // Reports success without opening a file, so code that asks for the map's data carries on as
    // if it had been loaded.
    bool Carga_Datos(DString&, bool, TMonitorProc*, const char*) override { return true; }
};

// What the program was asked: property pages, text inputs and file choosers.
struct PeticionesGeneralTest {
    // The element and the mode number of each property page, in order of request.
    std::vector<std::pair<TElementoGPS*, int>> propiedades;
    struct Texto {
        std::string titulo, texto, inicial;
    };
    std::vector<Texto> textos;
    std::vector<std::string> ficheros; // the chooser's title
};
// The three callbacks are registered with a null context and reach their record through this
// pointer. They use it unchecked, so they may run just between SetUp, which sets it, and TearDown,
// which clears it.
PeticionesGeneralTest* g_peticiones_general = nullptr;

// Notes the page and returns 1; no window opens, so the test goes on at once.
int PropiedadesGeneralTest(void*, TElementoGPS* e, int modo, const char*, TFuncEvent*) {
    g_peticiones_general->propiedades.emplace_back(e, modo);
    return 1;
}
// Null texts are stored as empty, since building a std::string from a null pointer is undefined.
// The callback gives no answer itself; a test delivers one afterwards through Fin_Pide_Texto.
int TextoGeneralTest(void*, const char* titulo, const char* texto, const char* inicial, const char*, int, bool,
                     TFuncEvent*) {
    g_peticiones_general->textos.push_back({titulo ? titulo : "", texto ? texto : "", inicial ? inicial : ""});
    return 1;
}
int FicheroGeneralTest(void*, TOpenFileNameOrvan& p) {
    g_peticiones_general->ficheros.emplace_back(p.titulo.c_str());
    return 1;
}

// Section and name of settings that tests below change directly. TearDown returns each to its
// default, because Config() outlives the fixture. A test that changes another setting should add
// it here or restore it itself.
const char* const kAjustesGeneralTest[][2] = {
    {"Campos", "Colorear"},          {"Tracks", "TrackLegMode2"},         {"Colores", "Color_autoLeg_Mode"},
    {"Directorios", "CacheWebMaps"}, {"TiempoReal", "TrackUp_MovingMap"}, {"Vistas", "Smooth_Camera_Pannings"},
};

// A device viewer with an 800 x 480 view over Monaco and a data set; the program's callbacks record.
class GeneralCommands : public ::testing::Test {
protected:
    // Members are built in order of declaration, so the hooks are registered before the viewer and
    // the data set exist. The data set then takes the address of the finished viewer.
    GeneralCommands() : hooks_(), datos(&visor) {}
    void SetUp() override {
        // Time comes from g_tick instead of the system clock. Tests move it forward by hand, so a
        // camera flight can be run to its end without waiting.
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        // The view has no window to take its size from, so it is set by hand. Visible() tests
        // against the same 800 by 480.
        dc().width = 800;
        dc().height = 480;
        dc().BindWindow(nullptr, nullptr);
        g_peticiones_general = &peticiones;
        visor.CallbacksDevice().properties.Set(&PropiedadesGeneralTest, nullptr);
        visor.Callbacks().input_text.Set(&TextoGeneralTest, nullptr);
        visor.Callbacks().file_open.Set(&FicheroGeneralTest, nullptr);
    }
    // Takes the test clock away and clears the global pointer before the record it points to is
    // destroyed with the fixture. Both would otherwise reach into the next suite.
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        g_peticiones_general = nullptr;
        for (const auto& a : kAjustesGeneralTest)
            Config().SetValorDefault(a[0], a[1]);
    }
    IDC_RazudiRAZ& dc() { return visor.Contexto(); }
    // Shorthand for a command given by number; the element and the argument are optional, as many
    // commands need neither.
    bool Ejecuta(int comanda, TElementoGPS* e = nullptr, const char* arg = "") {
        return visor.Ejecuta_Comanda(comanda, e, arg);
    }
    // Loads a track from pairs of point and altitude, in the order given. The altitude is kept as
    // a float. No times are set, so tests that need them must build their own points.
    TTrack* Track(std::initializer_list<std::pair<TPuntoCoord, double>> puntos) {
        auto* t = new TTrack;
        for (const auto& [p, altura] : puntos) {
            TPuntVol v;
            v.punto = p;
            v.punto.altitude = float(altura);
            t->Anyade_Punto(v, -1);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(t, error)) << error.c_str();
        return t;
    }
    // Loads a list of unnamed waypoints. The kind is 0 unless a test asks for another; the
    // search-results test passes 3.
    TBalizas* Lista(std::initializer_list<TPuntoCoord> puntos, int tipo = 0) {
        auto* lista = new TBalizas(nullptr, tipo);
        for (const TPuntoCoord& p : puntos) {
            auto* b = new TBaliza;
            b->punto = p;
            lista->Inserta(b, -1, false);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
        return lista;
    }
    // The unique_ptr holds the map until the map set has accepted it. On refusal the map is
    // deleted here and null comes back; on success release() gives up ownership, since keeping it
    // would delete a map the set still uses. Callers check for null.
    TMapa* Mapa(const char* nombre) {
        auto mapa = std::make_unique<MapaGeneralTest>(nombre);
        DString error;
        if (!datos.Mapas().Anyade_Mapa(mapa.get(), error)) {
            ADD_FAILURE() << error.c_str();
            return nullptr;
        }
        return mapa.release();
    }
    // Whether the point lies on the screen.
    bool Visible(const TPuntoCoord& p) {
        double x, y;
        // False also when the point cannot be projected. Half a pixel of tolerance on each side
        // keeps a point fitted exactly to the border, such as x = 800.2, inside.
        return dc().GeoToScreenReal(p, x, y) && x > -0.5 && y > -0.5 && x < 800.5 && y < 480.5;
    }

    // Registration sits in the constructor of the first member because the fixture's constructor
    // body and SetUp would both run after the viewer had been built.
    struct THooks {
        THooks() { ::RegistraHooksMotor(); }
    } hooks_;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    PeticionesGeneralTest peticiones;
};

// ---- View and maps ------------------------------------------------------------------------------------

TEST_F(GeneralCommands, FitToAllDataShowsTracksAndWaypointsFarApart) {
    Track({{Punto(7.40, 43.72), 0.0}, {Punto(7.41, 43.73), 0.0}});
    Lista({Punto(7.60, 43.80)});
    viewer_test::VistaPlanaMonaco(dc(), kMonaco);
    // Starts well away from the data. The assertion below makes sure the waypoint is off the
    // screen, so that seeing it later is the work of the command.
    dc().CenterOn(Punto(7.0, 43.0), 1.0f);
    ASSERT_FALSE(Visible(Punto(7.60, 43.80)));
    EXPECT_TRUE(Ejecuta(COMANDA_VER_TODO));
    // The view flies there.
    for (int i = 0; i < 100 && visor.Paso_Transicion(); ++i)
        g_tick += 100;
    // The loop covers at most 100 steps of 100 ticks. One further jump of 10000 and a last step
    // finish a flight still under way, so the checks see the final view.
    g_tick += 10000;
    visor.Paso_Transicion();
    EXPECT_TRUE(Visible(Punto(7.40, 43.72)));
    EXPECT_TRUE(Visible(Punto(7.60, 43.80)));
}

TEST_F(GeneralCommands, FitAllAsTheProgramSendsItShowsEveryLoadedFileNotTheLastOne) {
    // Two track files some 40 km apart (Monaco, Cannes), the view on the last one; the command arrives the
    // way the program sends it, as an element command without an element, and as a plain command record.
    Track({{Punto(7.42, 43.73), 0.0}, {Punto(7.43, 43.74), 0.0}});
    Track({{Punto(7.00, 43.55), 0.0}, {Punto(7.02, 43.56), 0.0}});
    viewer_test::VistaPlanaMonaco(dc(), kMonaco);
    for (bool de_elemento : {true, false}) {
        SCOPED_TRACE(de_elemento);
        // Centred again in each round, because the first fit leaves all four points on the screen
        // and the second round would pass without doing anything.
        dc().CenterOn(Punto(7.01, 43.555), 1.0f);
        ASSERT_FALSE(Visible(Punto(7.42, 43.73)));
        TCommandOrvandaladv r(COMANDA_VER_TODO, "", nullptr);
        // The same record goes through the element entry in the first round and the plain entry in
        // the second; a record without an element must fit all data on both.
        EXPECT_TRUE(de_elemento ? visor.Ejecuta_Comanda_Elemento(r) : visor.Ejecuta_Comanda(r));
        for (int i = 0; i < 100 && visor.Paso_Transicion(); ++i)
            g_tick += 100;
        g_tick += 10000;
        visor.Paso_Transicion();
        for (const TPuntoCoord& p : {Punto(7.42, 43.73), Punto(7.43, 43.74), Punto(7.00, 43.55), Punto(7.02, 43.56)})
            EXPECT_TRUE(Visible(p)) << p.Longitud() << " " << p.Latitud();
    }
}

TEST_F(GeneralCommands, TheHeadingIsAskedInDegreesAndItsAnswerTurnsTheMap) {
    // The view keeps its heading in radians while the prompt speaks degrees: pi/2 is offered as
    // 90, and the answer 45 comes back as pi/4, about 0.785.
    dc().heading = float(M_PI / 2.0);
    EXPECT_TRUE(Ejecuta(COMANDA_GIRAR_MAPA));
    ASSERT_EQ(peticiones.textos.size(), 1u);
    // std::stod throws when the text does not start with a number, so an empty proposal fails the
    // test too.
    EXPECT_NEAR(std::stod(peticiones.textos[0].inicial), 90.0, 1e-3);
    EXPECT_EQ(peticiones.textos[0].texto, IdiomaGPS().mapas[39].c_str());
    EXPECT_EQ(visor.PeticionPendiente(), TVisor_Orvandal_Comun::kPeticionGiroGrados);
    // Delivers the user's answer by hand. The viewer knows what the text is for from its pending
    // request, which the answer has to clear. The target heading is read, not the heading on
    // display.
    visor.Fin_Pide_Texto(1, "45");
    EXPECT_NEAR(visor.RumboObjetivo(), float(M_PI / 4.0), 1e-3);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

TEST_F(GeneralCommands, TheCurrentMapIsSelectedAndShownAndItsOpacitySwitches) {
    TMapa* mapa = Mapa("uno");
    ASSERT_NE(mapa, nullptr);
    EXPECT_TRUE(Ejecuta(COMANDA_PROPIEDADES_MAPA_ACTIVO));
    EXPECT_EQ(visor.ObjetoSeleccionado(), mapa);
    ASSERT_EQ(peticiones.propiedades.size(), 1u);
    EXPECT_EQ(peticiones.propiedades[0], std::make_pair(static_cast<TElementoGPS*>(mapa), 1));

    // The switch has two positions, 255 and 128: full goes to 128, and 128 goes back to full. The
    // starting value is asserted because the steps below depend on it.
    ASSERT_EQ(mapa->opacidad, 255);
    Ejecuta(COMANDA_TRANSPARENCIA_MAPA);
    EXPECT_EQ(mapa->opacidad, 128);
    Ejecuta(COMANDA_TRANSPARENCIA_MAPA);
    EXPECT_EQ(mapa->opacidad, 255);
    mapa->opacidad = 40; // any other value goes to half
    Ejecuta(COMANDA_TRANSPARENCIA_MAPA);
    EXPECT_EQ(mapa->opacidad, 128);
}

TEST_F(GeneralCommands, TheFirstMapGoesToTheBack) {
    auto& mapas = dynamic_cast<TCjtoCharts&>(datos.Mapas());
    TMapa* uno = Mapa("uno");
    TMapa* dos = Mapa("dos");
    ASSERT_TRUE(uno && dos);
    ASSERT_EQ(mapas.EnUso().size(), 2u);
    // The order is read from the set instead of assumed from the order of loading. The test then
    // holds whichever map comes first: the two must change places.
    TElementoGPS* primero = mapas.EnUso()[0];
    TElementoGPS* segundo = mapas.EnUso()[1];
    EXPECT_TRUE(Ejecuta(COMANDA_MAPA_AL_FONDO_PRIMERO));
    EXPECT_EQ(mapas.EnUso()[0], segundo);
    EXPECT_EQ(mapas.EnUso()[1], primero);
}

TEST_F(GeneralCommands, TheDiskCacheCommandDeletesOnlyTheCacheFiles) {
    test_support::TempFolder carpeta;
    const std::string dir = carpeta.MakeFolder("cache");
    // The command deletes from the configured folder, so the setting has to point at the temporary
    // one before it runs; otherwise the files of a real cache would go.
    Config().SetValorStr("Directorios", "CacheWebMaps", dir.c_str());
    test_support::Spit(dir + "/a_1_2_3.exti", "x");
    test_support::Spit(dir + "/a_1_2_3.extt", "x");
    // A file of another type in the same folder, there to show that the folder is not simply
    // emptied.
    test_support::Spit(dir + "/notes.txt", "keep");
    EXPECT_TRUE(Ejecuta(COMANDA_CACHE_RASTER_DISCO));
    EXPECT_FALSE(fs::exists(dir + "/a_1_2_3.exti"));
    EXPECT_FALSE(fs::exists(dir + "/a_1_2_3.extt"));
    EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
}

// The message boxes the data set shows, answered with a fixed button.
struct CajasGeneralTest {
    // The answer is fixed in advance and each question is kept, so a test can count how often the
    // user would have been asked.
    int respuesta = RESPUESTA_NO;
    std::vector<std::string> textos;
};
int CajaGeneralTest(void* app, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    // Here the context pointer carries the record, unlike the callbacks above, because each round
    // of the test has its own answer and its own count.
    auto* c = static_cast<CajasGeneralTest*>(app);
    c->textos.emplace_back(texto ? texto : "");
    return c->respuesta;
}

TEST_F(GeneralCommands, CloseAllClosesEveryFileAskingOnlyAboutTheModifiedOnes) {
    // Runs the whole close twice, answering "no" and then "cancel". The first round must leave the
    // data set empty, as the second loads the same files and counts them again.
    for (const int respuesta : {RESPUESTA_NO, RESPUESTA_CANCELAR}) {
        CajasGeneralTest cajas;
        cajas.respuesta = respuesta;
        datos.SetCallbackMessageBox(&CajaGeneralTest, &cajas);
        ASSERT_NE(Mapa("uno"), nullptr);
        TBalizas* l = Lista({Punto(7.42, 43.73)});
        TTrack* t = Track({{Punto(7.40, 43.72), 0.0}, {Punto(7.41, 43.73), 0.0}});
        // Both files are first marked as saved and then the track alone as modified. That leaves
        // exactly one file to ask about, which the count of one question depends on.
        l->TeGuarde();
        t->TeGuarde();
        t->PonFlag(TElementoGPS::kFlagModificado, true);
        // Selects a waypoint of a list about to close, so that the selection would point to a
        // closed element unless the viewer clears it.
        visor.SetObjetoSeleccionado(l->At(0), -1);
        // The command answers true in both rounds; a cancelled question does not turn it into a
        // failure. The map and the unmodified list close even then.
        EXPECT_TRUE(Ejecuta(COMANDA_CERRAR_TODO)) << respuesta;
        EXPECT_EQ(cajas.textos.size(), 1u) << "one question, for the modified track";
        EXPECT_EQ(datos.Mapas().NumMapas(), 0) << respuesta;
        EXPECT_EQ(datos.Balizas().Count(), 0) << respuesta;
        EXPECT_EQ(visor.PasosDialogo(), 0) << respuesta;
        if (respuesta == RESPUESTA_NO) {
            EXPECT_EQ(datos.Tracks().Count(), 0) << "no: closed without saving";
            EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr) << "then the view is cleared";
        } else {
            ASSERT_EQ(datos.Tracks().Count(), 1) << "cancel: the modified track stays open";
            EXPECT_EQ(datos.Tracks()[0], t);
            // Saving clears the modified state, so the second run of the command can close the
            // track that the cancel kept open.
            t->TeGuarde();
            EXPECT_TRUE(Ejecuta(COMANDA_CERRAR_TODO));
            EXPECT_EQ(datos.Tracks().Count(), 0) << "saved since: closed at once";
        }
    }
}

// ---- Lists and elements -------------------------------------------------------------------------------

TEST_F(GeneralCommands, PropertiesOfTheElementOrOfTheSelectedOne) {
    TBalizas* l = Lista({Punto(7.42, 43.73), Punto(7.43, 43.74)});
    TBaliza* a = l->At(0);
    TBaliza* b = l->At(1);
    // Two command numbers lead to the same page. The record is emptied for each, so that the count
    // of one belongs to the number under test.
    for (int comanda : {COMANDA_PROPIEDADES_RELIEVE, COMANDA_PROPIEDADES_1251}) {
        peticiones.propiedades.clear();
        EXPECT_TRUE(Ejecuta(comanda, a)) << comanda;
        ASSERT_EQ(peticiones.propiedades.size(), 1u) << comanda;
        EXPECT_EQ(peticiones.propiedades[0], std::make_pair(static_cast<TElementoGPS*>(a), 1)) << comanda;
    }
    // Without an element: the selected one; nothing selected, nothing asked.
    peticiones.propiedades.clear();
    // Neither an element nor a selection: the call still answers true, and the empty record shows
    // that no page was asked for.
    EXPECT_TRUE(visor.Muestra_Propiedades(nullptr, true, -1));
    EXPECT_TRUE(peticiones.propiedades.empty());
    visor.SetObjetoSeleccionado(b, -1);
    // A leftover request is planted first to show that opening the page clears it.
    visor.SetPeticionPendiente(38, nullptr);
    EXPECT_TRUE(visor.Muestra_Propiedades(nullptr, true, -1));
    ASSERT_EQ(peticiones.propiedades.size(), 1u);
    EXPECT_EQ(peticiones.propiedades[0].first, b);
    EXPECT_EQ(visor.PeticionPendiente(), 0) << "a plain page ends the pending request";
    // Without the program's callback nothing is shown and the answer is still true.
    visor.CallbacksDevice().properties.Set(nullptr, nullptr);
    EXPECT_TRUE(visor.Muestra_Propiedades(a, true, -1));
    EXPECT_EQ(peticiones.propiedades.size(), 1u);
}

// The ordinary list is loaded ahead of the results, so taking the first list of the data set
// instead of the one of kind 3 would select the wrong waypoint.
TEST_F(GeneralCommands, SearchResultsSelectTheirFirstEntry) {
    Lista({Punto(7.42, 43.73)});
    TBalizas* resultados = Lista({Punto(7.43, 43.74), Punto(7.44, 43.75)}, 3);
    EXPECT_TRUE(Ejecuta(COMANDA_RESULTADOS_BUSQUEDA));
    EXPECT_EQ(visor.ObjetoSeleccionado(), resultados->At(0));
}

TEST_F(GeneralCommands, WithoutSearchResultsNothingIsSelected) {
    TBalizas* l = Lista({Punto(7.42, 43.73)});
    // A selection made beforehand shows that the command leaves it alone when no list of kind 3 is
    // loaded, instead of clearing it.
    visor.SetObjetoSeleccionado(l->At(0), -1);
    EXPECT_TRUE(Ejecuta(COMANDA_RESULTADOS_BUSQUEDA));
    EXPECT_EQ(visor.ObjetoSeleccionado(), l->At(0));
}

TEST_F(GeneralCommands, DeleteTheCurrentPointOfTheSelectedTrack) {
    TTrack* t = Track({{Punto(7.40, 43.72), 0.0}, {Punto(7.41, 43.73), 0.0}, {Punto(7.42, 43.74), 0.0}});
    // Point 1 of the three is made current. Deleting it leaves two points and moves the current
    // one back to 0.
    visor.SetObjetoSeleccionado(t, 1);
    visor.SetSubSeleccionado(1);
    EXPECT_TRUE(Ejecuta(COMANDA_BORRAR_PUNTO_ACTUAL));
    EXPECT_EQ(t->NumPuntos(), 2);
    EXPECT_EQ(visor.SubSeleccionado(), 0);
    // Nothing selected: nothing deleted, no crash.
    visor.SetObjetoSeleccionado(nullptr, -1);
    EXPECT_TRUE(Ejecuta(COMANDA_BORRAR_PUNTO_ACTUAL));
    EXPECT_EQ(t->NumPuntos(), 2);
}

TEST_F(GeneralCommands, TheReliefCloseLeavesOtherElementsOpen) {
    TBalizas* l = Lista({Punto(7.42, 43.73)});
    // True is the answer although nothing closes, so the data set itself is asked whether the list
    // is still there.
    EXPECT_TRUE(Ejecuta(COMANDA_CERRAR_RELIEVE, l));
    EXPECT_TRUE(datos.ContainsElement(l));
}

TEST_F(GeneralCommands, NewListNameAndKind59ChooserAreAskedOfTheProgram) {
    EXPECT_TRUE(Ejecuta(COMANDA_NUEVA_LISTA_BALIZAS));
    ASSERT_EQ(peticiones.textos.size(), 1u);
    EXPECT_EQ(peticiones.textos[0].texto, IdiomaGPS().gps[255].c_str());
    // The name prompt leaves request 38 waiting for its answer.
    EXPECT_EQ(visor.PeticionPendiente(), 38);
    // Cleared by hand, so that the zero checked after the chooser command is not the remainder of
    // the name prompt.
    visor.SetPeticionPendiente(0, nullptr);

    // The table of file types has no kind 59: the chooser is not opened and the log says why.
    test_support::TempFolder carpeta;
    // The capture has to begin before the command, because the refusal is told in the log and not
    // by the return value, which stays true.
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    EXPECT_TRUE(Ejecuta(COMANDA_ABRIR_FICHERO_59));
    EXPECT_TRUE(peticiones.ficheros.empty());
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    EXPECT_NE(log.Text().find("no file kind 59"), std::string::npos);
}

TEST_F(GeneralCommands, RecentFileEntriesOpenTheirFile) {
    test_support::TempFolder carpeta;
    const std::string gpx = carpeta.Path("reciente.gpx");
    test_support::Spit(gpx, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">"
                            "<wpt lat=\"43.73\" lon=\"7.42\"><name>R</name></wpt></gpx>\n");
    TConfigRecent& recientes = Config().RecentFiles.Recent;
    // The list of recent files belongs to the shared configuration. It is emptied here and again
    // at the end, so that positions are known and no temporary path is left in it.
    recientes.Clear();
    // The newest file goes to the front: added first, the missing file becomes entry 2, and the
    // real one added after it becomes entry 1.
    recientes.Nuevo_Archivo(DString(carpeta.Path("missing.gpx").c_str()));
    recientes.Nuevo_Archivo(DString(gpx.c_str()));
    // Later counts are compared with this one. It is also the index at which the newly opened list
    // is looked up.
    const int antes = datos.Balizas().Count();
    // Entry 1 (command 510) opens its waypoint file, with the argument as the options of the opening.
    EXPECT_TRUE(Ejecuta(COMANDA_FICHERO_RECIENTE, nullptr, "/nothread"));
    ASSERT_EQ(datos.Balizas().Count(), antes + 1);
    auto* abierta = dynamic_cast<TBalizas*>(datos.Balizas()[antes]);
    ASSERT_NE(abierta, nullptr);
    EXPECT_EQ(abierta->Count(), 1);
    // Entry 2 (command 511) names a file that is not there: nothing more opens.
    EXPECT_TRUE(Ejecuta(COMANDA_FICHERO_RECIENTE + 1, nullptr, "/nothread"));
    EXPECT_EQ(datos.Balizas().Count(), antes + 1);
    // An empty entry (the tenth): nothing.
    EXPECT_TRUE(Ejecuta(COMANDA_FICHERO_RECIENTE + 9, nullptr, "/nothread"));
    EXPECT_EQ(datos.Balizas().Count(), antes + 1);
    recientes.Clear();
}

// ---- Track colouring and legs -------------------------------------------------------------------------

TEST_F(GeneralCommands, ColouringByAFieldGivesEveryTrackTheFittedScale) {
    TTrack* a = Track({{Punto(7.40, 43.72), 100.0}, {Punto(7.41, 43.73), 300.0}});
    TTrack* b = Track({{Punto(7.42, 43.72), 200.0}, {Punto(7.43, 43.73), 900.0}});
    // Both settings are set to known values, since the colours depend on the field and on the leg
    // mode alike.
    Config().Colorear = -1;
    Config().TrackLegMode2 = 0;
    // Field 6: the altitude.
    EXPECT_TRUE(Ejecuta(COMANDA_COLOREAR_TRACK, nullptr, "6"));
    EXPECT_EQ(int(Config().Colorear), 6);
    TColorVariableParams& rampa = TVisor_Orvandal_Comun::RampaTracks();
    // The tracks share one scale instead of having one each. Altitudes of 100 to 300 and 200 to
    // 900 therefore give a common range of 100 to 900.
    EXPECT_EQ(a->rampa_color, &rampa);
    EXPECT_EQ(b->rampa_color, &rampa);
    // A ramp may run in either direction, so the lower and upper ends are found with min and max
    // instead of relying on Minimo() being the smaller.
    EXPECT_DOUBLE_EQ(std::min(rampa.Minimo(), rampa.Maximo()), 100.0);
    EXPECT_DOUBLE_EQ(std::max(rampa.Minimo(), rampa.Maximo()), 900.0);
    // The second number of the same command; -1 takes the scale away (legs below mode 2).
    EXPECT_TRUE(Ejecuta(COMANDA_COLOREAR_TRACK_2, nullptr, "-1"));
    EXPECT_EQ(int(Config().Colorear), -1);
    EXPECT_EQ(a->rampa_color, nullptr);
    EXPECT_EQ(b->rampa_color, nullptr);
    // An empty argument changes nothing.
    EXPECT_TRUE(Ejecuta(COMANDA_COLOREAR_TRACK, nullptr, ""));
    EXPECT_EQ(int(Config().Colorear), -1);
}

TEST_F(GeneralCommands, ATrackLoadedWhileColouringGetsTheScaleAtTheNextPaint) {
    TTrack* a = Track({{Punto(7.40, 43.72), 100.0}, {Punto(7.41, 43.73), 300.0}});
    EXPECT_TRUE(Ejecuta(COMANDA_COLOREAR_TRACK, nullptr, "6"));
    TTrack* b = Track({{Punto(7.42, 43.72), 50.0}, {Punto(7.43, 43.73), 400.0}});
    // Loading alone does not attach the scale; the paint below has to do it and fit the range
    // again. It grows from 100 to 300 to 50 to 400, and the first track follows because the scale
    // is shared.
    EXPECT_EQ(b->rampa_color, nullptr);
    rastertest::DispositivoDe<IDC> pantalla(800, 480, TColorIG(0, 0, 255));
    // The painting device carries its own size, apart from the viewer's context, and needs the
    // same 800 by 480.
    pantalla.dc.width = 800;
    pantalla.dc.height = 480;
    viewer_test::VistaPlanaMonaco(dc(), kMonaco);
    visor.RepintateI(pantalla.dc, nullptr, false);
    TColorVariableParams& rampa = TVisor_Orvandal_Comun::RampaTracks();
    EXPECT_EQ(a->rampa_color, &rampa);
    EXPECT_EQ(b->rampa_color, &rampa);
    EXPECT_DOUBLE_EQ(std::min(rampa.Minimo(), rampa.Maximo()), 50.0);
    EXPECT_DOUBLE_EQ(std::max(rampa.Minimo(), rampa.Maximo()), 400.0);
}

TEST_F(GeneralCommands, TheLegModeRecalculatesOnlyWhenItChanges) {
    TBalizas* l = Lista({Punto(7.42, 43.73)});
    Track({{Punto(7.40, 43.72), 0.0}, {Punto(7.41, 43.73), 0.0}});
    Config().TrackLegMode2 = 0;
    // The counter is compared with its value at this point, because loading the data may already
    // have moved it.
    const int antes = visor.RecalculosTracks();
    // The selection serves as a second sign: asking for the mode already set must keep it, and a
    // real change must drop it.
    visor.SetObjetoSeleccionado(l->At(0), -1);
    EXPECT_TRUE(Ejecuta(COMANDA_MODO_TRAMOS, nullptr, "0"));
    EXPECT_EQ(visor.RecalculosTracks(), antes) << "the same mode";
    EXPECT_EQ(visor.ObjetoSeleccionado(), l->At(0));
    EXPECT_TRUE(Ejecuta(COMANDA_MODO_TRAMOS, nullptr, "3"));
    EXPECT_EQ(int(Config().TrackLegMode2), 3);
    EXPECT_EQ(visor.RecalculosTracks(), antes + 1);
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr);
    // An empty argument must not be read as the number 0, which would be a valid mode and would
    // replace 3.
    EXPECT_TRUE(Ejecuta(COMANDA_MODO_TRAMOS, nullptr, ""));
    EXPECT_EQ(int(Config().TrackLegMode2), 3);
}

TEST_F(GeneralCommands, AutomaticLegColoursNeedLegModeTwoAndTheSetting) {
    TTrack* t = Track({{Punto(7.40, 43.72), 0.0}, {Punto(7.41, 43.73), 0.0}});
    // Colouring by a field is switched off, since a chosen field would give the track a scale by
    // itself and hide what is tested.
    Config().Colorear = -1;
    Config().TrackLegMode2 = 1;
    Config().Color_autoLeg_Mode = true;
    visor.Aplica_Colores_Tracks();
    EXPECT_EQ(t->rampa_color, nullptr);
    // Three combinations are tried: mode 1 with the setting on gives no scale, mode 2 with it on
    // gives the shared one, and mode 2 with it off takes it away again. The scale has to be
    // removed as well as attached.
    Config().TrackLegMode2 = 2;
    visor.Aplica_Colores_Tracks();
    EXPECT_EQ(t->rampa_color, &TVisor_Orvandal_Comun::RampaTracks());
    Config().Color_autoLeg_Mode = false;
    visor.Aplica_Colores_Tracks();
    EXPECT_EQ(t->rampa_color, nullptr);
}

TEST_F(GeneralCommands, TheSettingToggleRefreshesTheData) {
    Track({{Punto(7.40, 43.72), 0.0}, {Punto(7.41, 43.73), 0.0}});
    Config().TrackUp_MovingMap = 0;
    // The view starts far from the track, so that finding the track on the screen afterwards
    // proves that the refresh took place.
    dc().CenterOn(Punto(2.0, 41.0), 1.0f);
    // The argument names the setting as section and key, divided by '|'. Without a value the
    // setting is switched, here from 0 to 1.
    EXPECT_TRUE(Ejecuta(COMANDA_CONMUTA_AJUSTE, nullptr, "TiempoReal|TrackUp_MovingMap"));
    EXPECT_EQ(int(Config().TrackUp_MovingMap), 1);
    EXPECT_TRUE(Visible(Punto(7.40, 43.72))) << "without a map every refresh fits the data";
}

// ---- The settings reset and the demonstration data ----------------------------------------------------

TEST_F(GeneralCommands, TheResetCommandPutsTheSettingsBackToTheirDefaults) {
    // The reset reaches beyond the settings that TearDown restores, so it runs in a child process
    // and the configuration of the other tests keeps its values.
    facade_test::EnHijo([&] {
        Config().Colorear = 7;
        Config().SetValorStr("General", "Advanced_Level", "0");
        test_support::TempFolder carpeta;
        test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
        EXPECT_TRUE(Ejecuta(COMANDA_RESETEAR_MENUS));
        EXPECT_EQ(int(Config().Colorear), -1);
        EXPECT_EQ(log.Text().find("not available yet"), std::string::npos);
    });
}

TEST_F(GeneralCommands, TheDemonstrationDataListIsAskedOfTheWebServer) {
    test_support::LoopbackHttpServer servidor{{}};
    ASSERT_TRUE(servidor.Ok());
    // Points the web address at the local server, so that the request stays on this machine and
    // can be read back.
    SetBaseUrlOrvanWeb(servidor.Base().c_str());
    EXPECT_TRUE(Ejecuta(COMANDA_DATOS_DEMO));
    // Ended before the assertions, because a failed ASSERT leaves the test at once and would keep
    // later tests pointed at a server that is gone.
    SetBaseUrlOrvanWeb(nullptr);
    const auto r = servidor.Received();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(r[0].path.find("&tipo=LISTA"), std::string::npos) << r[0].path;
}

// ---- The anchor ---------------------------------------------------------------------------------------

TEST_F(GeneralCommands, CentringOnAWaypointPutsTheFocusedAnchorThere) {
    Config().Smooth_Camera_Pannings = false;
    // With smooth panning off as well, the view is in place as soon as the command returns, and no
    // steps have to be run before the checks.
    visor.duracion_ultimo_pintado = 600; // a slow last paint: no camera flight
    TBalizas* l = Lista({Punto(7.43, 43.74)});
    dc().CenterOn(Punto(7.40, 43.72), 1.0f);
    // A count of earlier changes is planted so that the command can be seen to reset it.
    dc().userChanges = 3;
    EXPECT_TRUE(Ejecuta(COMANDA_SEGUIR_ELEMENTO, l->At(0)));
    auto* ancla = dynamic_cast<TBaliza*>(visor.Ancla());
    ASSERT_NE(ancla, nullptr);
    EXPECT_EQ(visor.ElementoFoco(), ancla);
    EXPECT_EQ(ancla->GetSubString(TBaliza::kSimbolo), DString("anchor"));
    EXPECT_LT(ancla->punto.Distancia(l->At(0)->punto, 1), 0.01);
    EXPECT_LT(dc().GetTargetGeo().Distancia(l->At(0)->punto, 1), 1.0) << "the view is on the anchor";
    EXPECT_EQ(dc().userChanges, 0);
    EXPECT_TRUE(visor.Es_Elemento_Vivo(ancla, -1)) << "the follow keeps it";
    // Run explicitly to show that the check of the followed element accepts the anchor and does
    // not let go of it.
    visor.Verifica_Camara_Exclava();
    EXPECT_EQ(visor.ElementoFoco(), ancla);
    // A second waypoint moves the same anchor.
    TBalizas* otra = Lista({Punto(7.41, 43.725)});
    EXPECT_TRUE(Ejecuta(COMANDA_SEGUIR_ELEMENTO, otra->At(0)));
    // The pointer is the same as before: one anchor is moved, and no second one is made.
    EXPECT_EQ(visor.Ancla(), ancla);
    EXPECT_LT(ancla->punto.Distancia(otra->At(0)->punto, 1), 0.01);
}

TEST_F(GeneralCommands, WithoutFocusTheAnchorOnlyBecomesTheFollowedElement) {
    dc().CenterOn(Punto(7.40, 43.72), 1.0f);
    // Copied before the call; the comparison needs the old centre, not the one the viewer holds
    // afterwards.
    const TPuntoCoord antes = dc().GetTargetGeo();
    visor.Pon_Ancla(Punto(7.43, 43.74), false);
    EXPECT_EQ(visor.ElementoFoco(), visor.Ancla());
    EXPECT_LT(dc().GetTargetGeo().Distancia(antes, 1), 0.01) << "the view is not fitted";
}

TEST_F(GeneralCommands, TheAnchorIsPaintedOnlyWhileItIsFollowed) {
    visor.duracion_ultimo_pintado = 600;
    rastertest::DispositivoDe<IDC> pantalla(800, 480, TColorIG(0, 0, 255));
    pantalla.dc.width = 800;
    pantalla.dc.height = 480;
    viewer_test::VistaPlanaMonaco(dc(), kMonaco);
    // The pixels around the centre, as the paint leaves them.
    auto Centro = [&]() {
        visor.RepintateI(pantalla.dc, nullptr, false);
        std::vector<uint16_t> v;
        // A square of 60 by 60 pixels about the centre (400, 240), with x from 370 to 429 and y
        // from 210 to 269. The comparison covers the symbol without depending on its exact shape.
        for (int y = 210; y < 270; ++y)
            for (int x = 370; x < 430; ++x)
                v.push_back(pantalla.at(x, y));
        return v;
    };
    // The reference picture is taken before the anchor exists, with the same view, so that the
    // anchor is the one difference.
    const std::vector<uint16_t> sin_ancla = Centro();
    visor.Pon_Ancla(kMonaco, true);
    // If the anchor were not followed, the next comparison would say nothing about painting.
    ASSERT_EQ(visor.ElementoFoco(), visor.Ancla());
    EXPECT_NE(Centro(), sin_ancla) << "the followed anchor is painted at the centre";
    visor.SetElementoFoco(nullptr);
    // Equal pixels also show that a new paint wipes out the anchor drawn by the one before.
    EXPECT_EQ(Centro(), sin_ancla) << "not followed: not painted";
}

// ---- None of these numbers reaches the fallback -------------------------------------------------------

TEST_F(GeneralCommands, NoneOfTheseNumbersIsLeftUnavailable) {
    test_support::TempFolder carpeta;
    const std::string cache = carpeta.MakeFolder("cache");
    // One of the commands below deletes cache files, so the cache folder is a temporary one here
    // too.
    Config().SetValorStr("Directorios", "CacheWebMaps", cache.c_str());
    test_support::LoopbackHttpServer servidor{{}};
    ASSERT_TRUE(servidor.Ok());
    // The demonstration data command asks the web server; the local one receives the request.
    SetBaseUrlOrvanWeb(servidor.Base().c_str());
    Mapa("uno");
    TBalizas* l = Lista({Punto(7.42, 43.73)});
    TElementoGPS* e = l->At(0);
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    // A command number with the element and the argument it needs to get past its first checks. A
    // new command of this group should get a row.
    const struct {
        int comanda;
        TElementoGPS* elemento;
        const char* argumento;
    } casos[] = {
        {COMANDA_VER_TODO, nullptr, ""},
        {COMANDA_GIRAR_MAPA, nullptr, ""},
        {COMANDA_PROPIEDADES_MAPA_ACTIVO, nullptr, ""},
        {COMANDA_TRANSPARENCIA_MAPA, nullptr, ""},
        {COMANDA_MAPA_AL_FONDO_PRIMERO, nullptr, ""},
        {COMANDA_VACIAR_CACHE_RASTER, nullptr, ""},
        {COMANDA_CACHE_RASTER_DISCO, nullptr, ""},
        {COMANDA_CERRAR_TODO, nullptr, ""},
        {COMANDA_PROPIEDADES, e, ""},
        {COMANDA_PROPIEDADES_BALIZA, e, ""},
        {COMANDA_PROPIEDADES_RELIEVE, e, ""},
        {COMANDA_PROPIEDADES_1251, e, ""},
        {COMANDA_RESULTADOS_BUSQUEDA, nullptr, ""},
        {COMANDA_BORRAR_PUNTO_ACTUAL, nullptr, ""},
        {COMANDA_CERRAR_RELIEVE, e, ""},
        {COMANDA_NUEVA_LISTA_BALIZAS, nullptr, ""},
        {COMANDA_FICHERO_RECIENTE, nullptr, "/nothread"},
        {COMANDA_FICHERO_RECIENTE + 9, nullptr, "/nothread"},
        {COMANDA_ABRIR_FICHERO_59, nullptr, ""},
        {COMANDA_CONMUTA_AJUSTE, nullptr, "Mapa|AntiAliasing|1"},
        {COMANDA_COLOREAR_TRACK, nullptr, "6"},
        {COMANDA_COLOREAR_TRACK_2, nullptr, "-1"},
        {COMANDA_MODO_TRAMOS, nullptr, "1"},
        {COMANDA_DATOS_DEMO, nullptr, ""},
        {COMANDA_SEGUIR_ELEMENTO, e, ""},
    };
    for (const auto& c : casos) {
        // Some commands leave a request waiting, as the heading prompt does. It is cleared each
        // time so that no command starts with the request of the one before.
        visor.SetPeticionPendiente(0, nullptr);
        // The return value is ignored on purpose: several commands have nothing to do here. What
        // counts is that the fallback did not write its line to the log.
        visor.Ejecuta_Comanda(c.comanda, c.elemento, c.argumento);
    }
    SetBaseUrlOrvanWeb(nullptr);
    // Read once, after all the commands have run, so the search below covers the whole log.
    const std::string texto = log.Text();
    for (const auto& c : casos) {
        // This has to match the wording of the fallback exactly: if that text changes, the search
        // finds nothing and the test passes without checking. For command 510 it looks for
        // "command 510: not available yet"; the colon keeps a shorter number from matching a
        // longer one.
        const std::string marca = "command " + std::to_string(c.comanda) + ": not available yet";
        EXPECT_EQ(texto.find(marca), std::string::npos) << marca;
    }
}

} // namespace
