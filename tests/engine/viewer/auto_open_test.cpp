// The automatic opening at start (the two stages: start parameters, the last or the start workspace, the
// stored start command, the push marker) and the start-up thread (the index load, the one-time load of all
// maps, a stop before the loads, deleting the viewer while it runs).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/deferred_calls.h"
#include "base/known_folders.h"
#include "base/progress_monitor.h"
#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"
#include "viewer/startup_thread.h"
#include "waypoints/waypoints.h"

namespace fs = std::filesystem;

namespace {

// Tracks are measured on the datums of the program folder: each suite runs in a process of its own.
void CargaDatums() {
    EXPECT_TRUE(test_support::LoadDatumTable());
}

struct VisorConDatos {
    VisorConDatos() : datos(&visor) {
        CargaDatums();
        visor.SetDatos(&datos);
    }
    // As the engine interface does: the start-up thread goes before the data set it loads into.
    ~VisorConDatos() { visor.Libera_Thread_Arranque(); }
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

// An application-data folder of the test's own, holding the workspaces it names.
class AutoOpen : public ::testing::Test {
protected:
    void SetUp() override {
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        antes_cargar = Config().Cargar_Ultimos_Objetos;
        antes_comanda = Config().ExecCommand_at_Start;
        Config().Cargar_Ultimos_Objetos = true;
    }
    void TearDown() override {
        Config().Cargar_Ultimos_Objetos = antes_cargar;
        Config().ExecCommand_at_Start = antes_comanda;
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // A workspace holding one track file.
    void Workspace(const char* nombre, const char* track) {
        const std::string f = std::string(test_support::TestDataFolder()) + "/exchange/" + track;
        test_support::Spit(tmp.Path(nombre), "<?xml version=\"1.0\"?>\n<XCJT version=\"10\"><trks><file name=\"" + f +
                                                 "\"/></trks></XCJT>\n");
    }
    std::string Track(VisorConDatos& v) {
        return v.datos.Tracks().Count() == 1 ? v.datos.Tracks()[0]->Nombre().nom_fitx_ext() : "";
    }
    test_support::TempFolder tmp;
    bool antes_cargar = true;
    int antes_comanda = -1;
};

TEST_F(AutoOpen, StartParametersOfOptionsOpenTheLastWorkspace) {
    Workspace("default.cjt", "igc2.igc");
    VisorConDatos v;
    EXPECT_FALSE(v.visor.Carga_AutoOpen1("/x", 800, 480, ""));
    EXPECT_EQ(Track(v), "igc2.igc");
    EXPECT_EQ(v.visor.EtapaArranque(), 0);
    EXPECT_STREQ(v.visor.ParametrosArranque().c_str(), "/x");
}

TEST_F(AutoOpen, TheStartWorkspaceComesBeforeTheLastOne) {
    Workspace("default.cjt", "igc2.igc");
    Workspace("start.cjt", "27GLQKF3.igc");
    VisorConDatos v;
    v.visor.Carga_AutoOpen1("", 800, 480, "");
    EXPECT_EQ(Track(v), "27GLQKF3.igc");
}

// The named file stands for the workspace in the first stage but is read only after the second, which the
// root page's first frame runs: a large file no longer holds the map page back.
TEST_F(AutoOpen, AFileOnTheCommandLineOpensInsteadOfTheWorkspaceOnceTheMapPageShows) {
    Workspace("default.cjt", "igc2.igc");
    Config().ExecCommand_at_Start = 2425; // no start-up thread: this test looks at the named file alone
    VisorConDatos v;
    const std::string f = std::string(test_support::TestDataFolder()) + "/exchange/27GLQKF3.igc";
    v.visor.Carga_AutoOpen1(f.c_str(), 800, 480, "");
    EXPECT_EQ(v.datos.Tracks().Count(), 0) << "read before the map page showed";
    EXPECT_STREQ(v.visor.FicheroArranque().c_str(), f.c_str());
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(v.datos.Tracks().Count(), 0) << "read before the second stage";
    v.visor.Carga_AutoOpen2();
    EXPECT_EQ(v.datos.Tracks().Count(), 0) << "read inside the second stage, from the root page's paint";
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(Track(v), "27GLQKF3.igc");
    EXPECT_TRUE(v.visor.FicheroArranque().IsEmpty());
    // Once: a later second stage opens nothing again.
    v.visor.Carga_AutoOpen2();
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(v.datos.Tracks().Count(), 1);
}

// The stored start command: a value of -10 or less runs once (the setting goes to -1), other negative values
// run nothing, 2425 keeps the start-up thread from starting.
TEST_F(AutoOpen, TheStoredStartCommandRunsOnceOrKeepsTheThreadBack) {
    struct Caso {
        int guardada;
        int ejecutada; // -1: none
        int despues;
        bool hilo;
    };
    const Caso casos[] = {{-101, 101, -1, true}, {-5, -1, -5, true}, {2425, 2425, 2425, false}, {-1, -1, -1, true}};
    for (const Caso& c : casos) {
        VisorConDatos v;
        struct Registro {
            int comanda = -1;
        } registro;
        v.visor.CallbacksDevice().ejecuta_comanda.Set(
            [](void* app, TCommandOrvandaladv& r, bool) { static_cast<Registro*>(app)->comanda = r.comanda; },
            &registro);
        Config().ExecCommand_at_Start = c.guardada;
        v.visor.Carga_AutoOpen2();
        EXPECT_EQ(registro.comanda, c.ejecutada) << c.guardada;
        EXPECT_EQ(int(Config().ExecCommand_at_Start), c.despues) << c.guardada;
        EXPECT_EQ(v.visor.ThreadArranque() != nullptr, c.hilo) << c.guardada;
        EXPECT_EQ(v.visor.EtapaArranque(), 0);
    }
}

// A workspace holding a waypoint file opens at start without a message: the default waypoint file is made
// sure of quietly and becomes the file new waypoints go to; the loaded file stays shown.
TEST_F(AutoOpen, TheDefaultWaypointFileIsMadeSureOfWithoutAMessage) {
    const std::string f = std::string(test_support::BuildDataFolder()) + "/demo/monaco_pois.gpx";
    test_support::Spit(tmp.Path("default.cjt"), "<?xml version=\"1.0\"?>\n<XCJT version=\"10\"><wpts><file name=\"" +
                                                    f + "\"/></wpts></XCJT>\n");
    const bool antes = Config().Use_Active_WPT_File;
    Config().Use_Active_WPT_File = true;
    VisorConDatos v;
    static std::vector<std::string> mensajes;
    mensajes.clear();
    v.datos.SetCallbackMessageBox(
        [](void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
            mensajes.emplace_back(texto);
            return 1;
        },
        nullptr);
    EXPECT_FALSE(v.visor.Carga_AutoOpen1("", 800, 480, ""));
    Config().Use_Active_WPT_File = antes;
    EXPECT_TRUE(mensajes.empty()) << mensajes.front();
    auto* wpts = dynamic_cast<TVecBalizas*>(&v.datos.Balizas());
    ASSERT_NE(wpts, nullptr);
    ASSERT_EQ(wpts->Count(), 2);
    // The default file (not on disk yet: unnamed until it is saved) takes new waypoints; the GPX is shown.
    ASSERT_NE(wpts->Actual(), nullptr);
    EXPECT_STREQ(wpts->GetBalizasActual()->Nombre().nom_fitx_ext(), "monaco_pois.gpx");
    EXPECT_NE(wpts->Actual(), wpts->GetBalizasActual());
}

// A start workspace that names a file that is gone, and one that cannot be read at all: either way one
// message names what did not open, and the damaged workspace is left on disk as it was.
TEST_F(AutoOpen, AMissingEntryAndADamagedStartWorkspaceAreNamedInAMessage) {
    const std::string falta = tmp.Path("gone.gpx");
    const std::string entero =
        "<?xml version=\"1.0\"?>\n<XCJT version=\"10\"><trks><file name=\"" + falta + "\"/></trks></XCJT>\n";
    struct Caso {
        const char* nombre;
        std::string contenido;
        std::string nombrado;
    } casos[] = {
        {"missing entry", entero, falta},
        {"cut short", entero.substr(0, entero.size() / 2), tmp.Path("start.cjt")},
    };
    static std::vector<std::string> mensajes;
    for (const Caso& c : casos) {
        test_support::Spit(tmp.Path("start.cjt"), c.contenido);
        VisorConDatos v;
        mensajes.clear();
        v.datos.SetCallbackMessageBox(
            [](void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
                mensajes.emplace_back(texto);
                return 1;
            },
            nullptr);
        EXPECT_FALSE(v.visor.Carga_AutoOpen1("", 800, 480, ""));
        ASSERT_EQ(mensajes.size(), 1u) << c.nombre;
        EXPECT_NE(mensajes[0].find(c.nombrado), std::string::npos) << c.nombre << ": " << mensajes[0];
        EXPECT_EQ(test_support::Slurp(tmp.Path("start.cjt")), c.contenido) << c.nombre;
    }
}

TEST(AutoOpenPush, APushValueEndsAtTheFirstBlank) {
    EXPECT_STREQ(TVisor_OrvandalDuvari::ValorPush("/a /zPosNot=abc123 /b").c_str(), "abc123");
    EXPECT_STREQ(TVisor_OrvandalDuvari::ValorPush("/zPosNot=xyz").c_str(), "xyz");
    EXPECT_STREQ(TVisor_OrvandalDuvari::ValorPush("/zPosNot= rest").c_str(), "");
    EXPECT_STREQ(TVisor_OrvandalDuvari::ValorPush("/other").c_str(), "");
}

// ---- The start-up thread -------------------------------------------------------------------------------------

TEST(StartupThread, LoadAllMapsReadsOffAfterTheFirstStart) {
    TConfig& c = Config();
    const bool antes = c.LoadAllMaps;
    c.LoadAllMaps = true;
    VisorConDatos v;
    TMonitorProc monitor;
    v.visor.Trabajo_Arranque(&monitor);
    EXPECT_FALSE(bool(c.LoadAllMaps));
    EXPECT_GE(v.visor.CargasIndiceMapas(), 1);
    EXPECT_EQ(v.visor.CargasDatosArranque(), 1);
    EXPECT_TRUE(v.visor.nmea_aceptado.load());
    c.LoadAllMaps = antes;
}

TEST(StartupThread, AStopDuringTheIndexLoadEndsBeforeAnyOtherLoad) {
    TConfig& c = Config();
    const bool antes = c.LoadAllMaps;
    c.LoadAllMaps = true;
    VisorConDatos v;
    v.visor.SetEtapaArranque(2);
    TMonitorProc monitor;
    monitor.Cancelar();
    v.visor.Trabajo_Arranque(&monitor);
    EXPECT_EQ(v.visor.CargasIndiceMapas(), 1);
    EXPECT_EQ(v.visor.CargasDatosArranque(), 0);
    EXPECT_TRUE(bool(c.LoadAllMaps)) << "no map was loaded";
    EXPECT_EQ(v.visor.EtapaArranque(), 0);
    c.LoadAllMaps = antes;
}

// Deleting the viewer right after the start stops the thread and waits for it (bounded: 4 s).
TEST(StartupThread, DeletingTheViewerRightAfterTheStartStopsTheThread) {
    const int antes = Config().ExecCommand_at_Start;
    Config().ExecCommand_at_Start = -1;
    auto v = std::make_unique<VisorConDatos>();
    v->visor.Carga_AutoOpen2();
    ASSERT_NE(v->visor.ThreadArranque(), nullptr);
    const auto inicio = std::chrono::steady_clock::now();
    v.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio,
              std::chrono::seconds(TThreadStart::kEsperas * TThreadStart::kMsEspera / 1000 + 2));
    Config().ExecCommand_at_Start = antes;
}

} // namespace
