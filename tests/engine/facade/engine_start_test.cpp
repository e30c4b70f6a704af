// The engine's start and end: the handshake, the three start-up stages with their log lines, settings
// and failure texts, and the end that leaves no leak, no thread and no log. The end deletes engine
// singletons that are never made again, so every case runs in a child process of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <filesystem>
#include <set>
#include <string>

#include "base/deferred_calls.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "child_process.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "facade/backlight_keeper.h"
#include "facade/engine_interface.h"
#include "facade/program_log_gps.h"
#include "model/dataset/gps_events.h"
#include "online/file_download.h"
#include "online/track_upload.h"
#include "platform/system_services.h"
#include "platform/ui_message_queue.h"
#include "test_support/loopback_http_server.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Slurp;
using test_support::Spit;

using facade_test::EnHijo;

std::string tema_;

// A program folder that links the build's data files (but the ones left out) and an empty data root.
class Instalacion {
public:
    explicit Instalacion(std::set<std::string> sin = {}) {
        programa = carpeta.MakeFolder("program");
        datos = carpeta.MakeFolder("home");
        for (const auto& e : fs::directory_iterator(ORVAN_DATA_DIR)) {
            const std::string nombre = e.path().filename().string();
            if (!sin.count(nombre)) fs::create_symlink(e.path(), fs::path(programa) / nombre);
        }
    }
    // Settings written before the start.
    void Ajustes(const std::string& ini) const { Spit(datos + "/gps.ini", ini); }
    // Replaces a program file with these bytes.
    void Fichero(const std::string& nombre, const std::string& bytes) const {
        fs::remove(fs::path(programa) / nombre);
        Spit(programa + "/" + nombre, bytes);
    }
    // In the child: the engine finds its files here.
    void Usa() const {
        ::setenv("ORVAN_DATA_DIR", programa.c_str(), 1);
        ::setenv("ORVAN_HOME", datos.c_str(), 1);
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/OrvanDuvari").c_str());
        TCarpetasConocidas::Set_this_Path_de_AppData(datos.c_str());
    }
    std::string Log() const { return Slurp(datos + "/" + TRegistraGPS::kFichero); }

    test_support::TempFolder carpeta;
    std::string programa, datos;
};

// The lines of the log in order, each looked for after the one before.
void EnOrden(const std::string& log, std::initializer_list<const char*> lineas) {
    size_t desde = 0;
    for (const char* l : lineas) {
        const size_t i = log.find(l, desde);
        ASSERT_NE(i, std::string::npos) << "\"" << l << "\" missing after offset " << desde << " in:\n" << log;
        desde = i + 1;
    }
}

int Hilos() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The threads of the process once those told to end have left (bounded): a thread that was handed its
// own object at the end may still be returning when the end returns.
int HilosTrasElFin(int esperados) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Hilos() > esperados && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Hilos();
}

void MemoriaDe(uint64_t mb, uint64_t& v, uint64_t& f) {
    v = f = mb << 20;
}
void Memoria21(uint64_t& v, uint64_t& f) {
    MemoriaDe(21, v, f);
}
void Memoria20(uint64_t& v, uint64_t& f) {
    MemoriaDe(20, v, f);
}

// The whole start as the program runs it; false at the first stage that fails.
bool Arranca(TOrvandalEngineInterface& motor, DString& error) {
    motor.Inicializa0();
    motor.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, nullptr);
    return motor.Inicializa(error) && motor.Inicializa2(error);
}

TEST(EngineStart, HandshakeRefusesOtherSizesMaskVersionAndBuild) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        const TTamanyosInterfaz propios = motor->TamanyosMotor();
        const int32_t mascara = TOrvandalEngineInterface::kMaskDefineC;
        const char* version = TOrvandalEngineInterface::kVersionApp;
        const char* build = TOrvandalEngineInterface::kBuildNumber;

        TTamanyosInterfaz otro = propios;
        otro.visor += 4;
        DString error;
        EXPECT_FALSE(motor->Comprueba_Inicializa(otro, mascara, version, build, error));
        EXPECT_STREQ(error.c_str(), "sizeof error dll");
        std::string linea =
            "Error sizeof dll visor: " + std::to_string(propios.visor) + ":" + std::to_string(propios.visor + 4);
        EXPECT_NE(inst.Log().find(linea), std::string::npos) << inst.Log();

        // Two sizes and the mask: one line, the items run together, the mask last.
        otro = propios;
        otro.datos += 8;
        otro.config -= 8;
        EXPECT_FALSE(motor->Comprueba_Inicializa(otro, 283, version, build, error));
        linea = "Error sizeof dll datos: " + std::to_string(propios.datos) + ":" + std::to_string(propios.datos + 8) +
                "config: " + std::to_string(propios.config) + ":" + std::to_string(propios.config - 8) +
                "mask 1:283 2: 282";
        EXPECT_NE(inst.Log().find(linea), std::string::npos) << inst.Log();

        EXPECT_FALSE(motor->Comprueba_Inicializa(propios, mascara, "_Version__2.9", build, error));
        EXPECT_STREQ(error.c_str(), "Incorrect dll-exe versions. Version");
        EXPECT_FALSE(motor->Comprueba_Inicializa(propios, mascara, version, "5441K0", error));
        EXPECT_STREQ(error.c_str(), "Incorrect dll-exe versions. Build ");
        EXPECT_EQ(motor->Visor(), nullptr) << "nothing started";
        delete motor;
    });
}

TEST(EngineStart, FullStartLogsItsStagesAndTheEndLeavesNothing) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nnum_idioma=-1\r\nMode_Verbosity_Logs=6\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        const int hilos_antes = Hilos();
        auto* motor = new TOrvandalEngineInterface;
        DString error;
        // A warning before the viewer exists is only logged.
        Warning_Orvandal(99001, "early warning", 0);
        ASSERT_TRUE(Arranca(*motor, error)) << error.c_str();
        EXPECT_EQ(int(Config().num_idioma), 0);
        EXPECT_EQ(ProgramLogGPS()->maxSize, TOrvandalEngineInterface::kMaxLogVerboso);
        ASSERT_NE(motor->Visor(), nullptr);
        ASSERT_NE(motor->Datos(), nullptr);
        EXPECT_EQ(motor->Datos()->Visor(), motor->Visor());
        EXPECT_FALSE(std::string(Config().Path_EXE.d_str().c_str()).empty());
        EnOrden(inst.Log(), {"_Version__3.0", "Inicializa0-fin", "Inicializa2_hWnd-1", "Inicializa1-1",
                             "Inicializa1-11", "Codepages ", "Inicializa1-2", "Inicializa1-3", "Inicializa1-3b",
                             "Inicializa1-3c", "Inicializa1-3d", "Inicializa1-4", "Inicializa1-5", "Inicializa1-6",
                             "Inicializa1-6a", "Inicializa1-2", "Inicializa2-1", "dir temp: ", "Memory: "});
        // A warning from a worker reaches the viewer as a deferred error.
        Warning_Orvandal(99002, "late warning", 0);
        EXPECT_EQ(motor->Visor()->ErroresDiferidosPendientes(), 1);
        motor->Close();
        delete motor;
        EXPECT_EQ(ProgramLogGPS(), nullptr);
        EXPECT_EQ(TRegistra::GetProgramLog(), nullptr);
        EXPECT_EQ(TVisor_Orvandal_Comun::Viewer_Actual(), nullptr);
        EXPECT_EQ(HilosTrasElFin(hilos_antes), hilos_antes) << "a thread of the engine outlived its end";
        // After the end a warning has nowhere to go: no crash.
        Warning_Orvandal(99003, "after the end", 0);
        EXPECT_EQ(inst.Log().find("after the end"), std::string::npos) << "nothing is logged after the log is gone";
    });
}

struct CasoFallo {
    const char* nombre;
    const char* quitado; // program file left out, or null
    const char* danyado; // program file replaced with garbage, or null
    bool inicializa1;    // the failure comes from the handshake's Inicializa1
    const char* error;   // start of the error text
};

class StartFailure : public ::testing::TestWithParam<CasoFallo> {};

TEST_P(StartFailure, GivesItsTextAndTheEndStillCleansUp) {
    const CasoFallo& c = GetParam();
    Instalacion inst(c.quitado ? std::set<std::string>{c.quitado} : std::set<std::string>{});
    if (c.danyado) inst.Fichero(c.danyado, std::string("\x01\x02garbage\xff", 10));
    EnHijo([&] {
        inst.Usa();
        const int hilos_antes = Hilos();
        auto* motor = new TOrvandalEngineInterface;
        DString error;
        EXPECT_FALSE(Arranca(*motor, error));
        EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << error.c_str();
        if (c.inicializa1) {
            EXPECT_NE(inst.Log().find(c.error), std::string::npos);
        }
        delete motor;
        EXPECT_EQ(HilosTrasElFin(hilos_antes), hilos_antes);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    ::testing::Values(CasoFallo{"NoTimeZones", "timezones.dat", nullptr, true, "timezones.dat not found"},
                      CasoFallo{"DamagedDatums", nullptr, "datumsb.dat", true, "Error reading file DATUMSB.DAT "},
                      CasoFallo{"NoResources", "OrvanResources.so", nullptr, true, "Error loading OrvanResources.dll"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(EngineStart, NightVisionFollowsTheClockAndTheLastPosition) {
    struct Caso {
        TTempsUTC reloj;
        int antes, despues;
    };
    // Barcelona: midnight UTC is night, noon is day; a clock of 2008 was never set.
    const Caso casos[] = {{TTempsUTC(2008, 6, 1, 12, 0, 0), 1, 0},
                          {TTempsUTC(2020, 1, 15, 0, 0, 0), 0, 1},
                          {TTempsUTC(2020, 1, 15, 12, 0, 0), 1, 0}};
    for (const Caso& c : casos) {
        Instalacion inst;
        inst.Ajustes("[Windows]\r\nVision_Nocturna=" + std::to_string(c.antes) +
                     "\r\n[TiempoReal]\r\nLastGPSPosition=A,41.38N,2.17E\r\n");
        EnHijo([&] {
            inst.Usa();
            ASSERT_TRUE(c.reloj.Set_Hora_PC());
            auto* motor = new TOrvandalEngineInterface;
            motor->Inicializa0();
            EXPECT_EQ(int(Config().Vision_Nocturna), c.despues) << c.reloj.anyo;
            delete motor;
        });
    }
}

TEST(EngineStart, RasterCacheTakesTheMemoryAbove20Mb) {
    struct Caso {
        TOrvandalEngineInterface::TLectorMemoria lector;
        int cache;
    };
    for (const Caso& c : {Caso{&Memoria21, 3}, Caso{&Memoria20, 6}}) {
        Instalacion inst;
        inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
        EnHijo([&] {
            inst.Usa();
            TOrvandalEngineInterface::SetLectorMemoria(c.lector);
            auto* motor = new TOrvandalEngineInterface;
            DString error;
            ASSERT_TRUE(Arranca(*motor, error)) << error.c_str();
            EXPECT_EQ(int(Config().Maximum_MegaRAM_Cache_Maps_v25), c.cache);
            delete motor;
        });
    }
}

// Waits (bounded) until the download thread has served every request queued before this call.
bool DescargasServidas(const std::string& marca) {
    struct Estado {
        std::mutex m;
        std::condition_variable cv;
        bool hecho = false;
    } estado;
    TThreadFileDownload::GetInst()->DownLoadFile(
        TStringNomFitx(), marca.c_str(), "",
        [](void* u, TDownloadData&, const char*, bool) {
            auto* e = static_cast<Estado*>(u);
            std::lock_guard<std::mutex> l(e->m);
            e->hecho = true;
            e->cv.notify_all();
        },
        &estado);
    std::unique_lock<std::mutex> l(estado.m);
    return estado.cv.wait_for(l, std::chrono::seconds(20), [&] { return estado.hecho; });
}

TEST(EngineStart, InternetAtStartAsksForTheTrackProviders) {
    for (bool internet : {true, false}) {
        Instalacion inst;
        inst.Ajustes(std::string("[General]\r\nUse_Internet_At_Start=") + (internet ? "1" : "0") + "\r\n");
        EnHijo([&] {
            inst.Usa();
            test_support::LoopbackHttpServer servidor(
                std::map<std::string, std::string>{{"/sharetrack/providers.php", "[]"}, {"/mark", "x"}});
            SetBaseUrlOrvanWeb(servidor.Base().c_str());
            auto* motor = new TOrvandalEngineInterface;
            DString error;
            ASSERT_TRUE(Arranca(*motor, error)) << error.c_str();
            ASSERT_TRUE(DescargasServidas(servidor.Url("/mark")));
            bool pedido = false;
            for (const auto& p : servidor.Received())
                pedido |= p.path.rfind("/sharetrack/providers.php", 0) == 0;
            EXPECT_EQ(pedido, internet);
            delete motor;
        });
    }
}

TEST(EngineStart, ACardThatCameIsIndexedAfterItsDelayAndAnswersBeforeTheStartAreLogged) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        motor->Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, nullptr);
        // No viewer yet: the answers of pages are logged, nothing else happens.
        motor->EndMessageBox(RESPUESTA_SI);
        bool cerrar = true;
        motor->EndLists(nullptr, 1, nullptr, cerrar, nullptr);
        EXPECT_FALSE(cerrar);
        motor->SD_Changed(false);
        DString error;
        ASSERT_TRUE(motor->Inicializa(error) && motor->Inicializa2(error)) << error.c_str();
        EXPECT_NE(inst.Log().find("EndMessageBox: no viewer yet"), std::string::npos);

        motor->SD_Changed(true);
        EXPECT_NE(inst.Log().find("TOrvandalEngineInterface::SD_Changed 1"), std::string::npos);
        EXPECT_EQ(motor->Visor()->CargasIndiceMapas(), 0) << "a card that went is not indexed";

        motor->SD_Changed(false);
        EXPECT_NE(inst.Log().find("TOrvandalEngineInterface::SD_Changed 0"), std::string::npos);
        TBasePostExecute::BeatTimer();
        EXPECT_EQ(motor->Visor()->CargasIndiceMapas(), 0) << "the card is given its time to mount";
        EXPECT_GE(TBasePostExecute::PendingCount(), 1);
        // The end with the reindex still queued withdraws it.
        delete motor;
    });
}

// The engine's window messages: a live position reaches the viewer's real-time step once; a status record
// the window queue owns is copied for the viewer and left as it was; other messages are not the engine's.
TEST(EngineStart, ALivePositionMessageReachesTheViewerAndLeavesTheQueuesRecord) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        TMensajeEstadoGPS registro;
        registro.puerto = 1;
        registro.texto = "No signal";
        const intptr_t dato = reinterpret_cast<intptr_t>(&registro);
        bool cambiada = true;
        // Before the start there is no viewer: the message is still the engine's, and nothing changes.
        EXPECT_TRUE(motor->MensajeMotor(WM_POSTIEMPOREAL, kTiempoRealEstado, dato, cambiada));
        EXPECT_FALSE(cambiada);
        DString error;
        ASSERT_TRUE(Arranca(*motor, error)) << error.c_str();
        cambiada = true;
        EXPECT_FALSE(motor->MensajeMotor(WM_SD_CHANGED, 0, 0, cambiada));
        EXPECT_FALSE(cambiada);

        EXPECT_TRUE(motor->MensajeMotor(WM_POSTIEMPOREAL, kTiempoRealEstado, dato, cambiada));
        EXPECT_FALSE(cambiada) << "the viewer's real-time step asks the pages for no redraw";
        EXPECT_STREQ(registro.texto.c_str(), "No signal") << "the queue's record is left as it was";
        const std::string log = inst.Log();
        const std::string caja = "MessageBox GPS #2 No signal";
        const size_t linea = log.find(caja);
        EXPECT_NE(linea, std::string::npos) << log;
        EXPECT_EQ(log.find(caja, linea + 1), std::string::npos) << "the viewer took the status once";
        EXPECT_TRUE(motor->MensajeMotor(WM_POSTIEMPOREAL, kTiempoRealFix, 0, cambiada));
        delete motor;
    });
}

TEST(ProgramLog, CommunicationErrorsStopAfterNineteenLines) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        ProgramLogGPS()->ErrorComm("same", "x");
        ProgramLogGPS()->ErrorComm("same", "x");
        for (int i = 0; i < 18; ++i)
            ProgramLogGPS()->ErrorComm(("port " + std::to_string(i)).c_str(), "lost");
        const std::string log = inst.Log();
        int lineas = 0;
        for (size_t i = log.find("COMM Error: "); i != std::string::npos; i = log.find("COMM Error: ", i + 1))
            ++lineas;
        // 20 calls: the repeated one logs once, the twentieth not at all.
        EXPECT_EQ(lineas, 18);
        EXPECT_EQ(log.find("port 17"), std::string::npos);
        delete motor;
    });
}

TEST(EngineServices, BrightnessDisplayPowerAndTexts) {
    Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n[Windows]\r\nUIElementCanShowContextMenu=0\r\n");
    EnHijo([&] {
        inst.Usa();
        auto* motor = new TOrvandalEngineInterface;
        DString error;
        ASSERT_TRUE(Arranca(*motor, error)) << error.c_str();
        Config().Vision_Nocturna = 0;
        motor->SetBrightness(150);
        EXPECT_EQ(int(Config().Brightness), 100);
        motor->SetBrightness(-5);
        EXPECT_EQ(int(Config().Brightness), 0);
        Config().Vision_Nocturna = 1;
        motor->SetBrightness(40);
        EXPECT_EQ(int(Config().BrightnessNight), 40);
        EXPECT_EQ(int(Config().Brightness), 0);
        // No display power here: the display never went off, and with video power recorded nothing wakes.
        EXPECT_FALSE(motor->WakeUpClick());
        motor->SetVideoPower(false, true);
        EXPECT_FALSE(motor->WakeUpClick());
        EXPECT_FALSE(motor->CanShowContextMenu());
        EXPECT_STREQ(motor->Get_Idioma_GPS(1), IdiomaGPS().gps[1].c_str());
        EXPECT_STREQ(motor->Get_Idioma_Menu(999999), "");
        // Callbacks set after the start reach the viewer.
        motor->SetCallBackChangeUITheme([](void* app, const char* tema) { *static_cast<std::string*>(app) = tema; },
                                        &tema_);
        motor->Visor()->CambiaTemaUI("");
        EXPECT_EQ(tema_, "green");
        delete motor;
    });
}

uint32_t g_volumen_onda = 0;
int g_cambios_onda = 0;

TEST(EngineServices, VolumeAndMuteFollowTheSettingsAndTheWaveOutput) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        orvan_platform::WaveOutCalls llamadas;
        llamadas.getVolume = [](void*, uint32_t& v) {
            v = g_volumen_onda;
            return true;
        };
        llamadas.setVolume = [](void*, uint32_t v) {
            g_volumen_onda = v;
            ++g_cambios_onda;
            return true;
        };
        orvan_platform::SetWaveOutCalls(llamadas);
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        // Software volume: the setting only.
        Config().Volumen_Hardware = false;
        motor->SetSoundVolume(40);
        EXPECT_EQ(int(Config().Volumen), 40);
        EXPECT_EQ(motor->GetSoundVolume(), 40);
        EXPECT_EQ(g_cambios_onda, 0);
        // Hardware volume: both channels of the wave output, and every value read back as it was set.
        Config().Volumen_Hardware = true;
        for (int v : {0, 1, 33, 50, 99, 100}) {
            motor->SetSoundVolume(v);
            EXPECT_EQ(g_volumen_onda & 0xFFFFu, g_volumen_onda >> 16) << v;
            EXPECT_EQ(motor->GetSoundVolume(), v);
            EXPECT_EQ(int(Config().Volumen), v);
        }
        motor->SetSoundVolume(150);
        EXPECT_EQ(g_volumen_onda, 0xFFFFFFFFu) << "clamped to 100";
        // Mute on silences the output; off leaves it as it is.
        motor->SetSoundVolume(70);
        motor->SetSoundMute(true);
        EXPECT_TRUE(motor->GetSoundMute());
        EXPECT_EQ(g_volumen_onda, 0u);
        motor->SetSoundMute(false);
        EXPECT_FALSE(motor->GetSoundMute());
        EXPECT_EQ(g_volumen_onda, 0u);
        orvan_platform::SetWaveOutCalls(orvan_platform::WaveOutCalls());
        delete motor;
    });
}

TEST(EngineServices, KeepOnWithoutLogindIsLoggedOnce) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + inst.datos + "/no_bus").c_str(), 1);
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        TBacklightKeeper::Inst().KeepOn(true);
        TBacklightKeeper::Inst().KeepOn(true);
        EXPECT_TRUE(TBacklightKeeper::Inst().KeepOnHeld()) << "the request is noted all the same";
        const std::string log = inst.Log();
        const size_t primera = log.find(TBacklightKeeper::kTextoSinInhibidor);
        ASSERT_NE(primera, std::string::npos) << log;
        EXPECT_EQ(log.find(TBacklightKeeper::kTextoSinInhibidor, primera + 1), std::string::npos) << log;
        motor->Close();
        EXPECT_FALSE(TBacklightKeeper::Inst().KeepOnHeld());
        delete motor;
    });
}

TEST(VersionTexts, NumberAndDottedText) {
    EXPECT_STREQ(GetVersionAppDll(), "_Version__3.0");
    EXPECT_STREQ(GetVersionAppDll(true), "3.0");
    EXPECT_EQ(GetVersionNumberApp(), 300);
    EXPECT_STREQ(GetVersionDotted().c_str(), "3.0.0");
    struct Caso {
        const char* texto;
        int numero;
    };
    for (const Caso& c : {Caso{"3.0", 300}, Caso{"3.0.1.2", 309}, Caso{"3", 300}, Caso{"3.x", 300}, Caso{"4.1.2", 412}})
        EXPECT_EQ(VersionNumberDeTexto(c.texto), c.numero) << c.texto;
    EXPECT_STREQ(GetBuildNumberDll(), "5442K0");
    EXPECT_STREQ(GetDeviceOSVersionText().c_str(), "Version not supported");
}

} // namespace
