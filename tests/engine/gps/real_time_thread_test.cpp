// The real-time reader thread of a port slot: what it posts to the user-interface queue for fixes, state
// changes, failing polls and ended sources; its stop (bounded, with warning 43001, keeping the link when
// asked) and that a thread outliving its stop touches neither fleet nor queue; and real receivers' logs
// over a pseudo-terminal reaching the fleet's current mobile.
#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <memory>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/program_language.h"
#include "base/program_log.h"
#include "gps/live/fleet.h"
#include "gps/protocols/protocol_list.h"
#include "gps/real_time_thread.h"
#include "live_fixtures.h"
#include "model/dataset/gps_events.h"
#include "model/elements/element_block.h"
#include "model/elements/element_root.h"
#include "platform/ui_message_queue.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/data_set_double.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"

namespace {

using namespace live_test;
using std::chrono::milliseconds;

constexpr const char* kNombreFalso = "FalsoTiempoReal";

// Waits up to the bound for the condition; its last answer.
bool EsperaA(const std::function<bool()>& cond, milliseconds limite = milliseconds(10000)) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > fin) return cond();
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

// A protocol whose answers the test scripts. Each poll runs the script with the poll's number (from 0).
class ProtocoloFalso : public TProtocolo {
public:
    ProtocoloFalso() : TProtocolo(kNombreFalso, kNombreFalso) {}
    bool ConectaP(TProgresoComm*, TPuertoCom*, TDatosReceptor*, int, bool, TErrorPr& error) override {
        if (!conecta) error = TErrorPr(0, "no connection", "detail");
        return conecta;
    }
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom*, int, TErrorPr& error,
                              TProgresoComm* monitor) override {
        return guion(lista, error, monitor, llamadas++);
    }
    bool Stream_Continuo() override { return true; }
    bool Consulta_Velocidades() override { return false; }
    void Desconecta(TPuertoCom*) override { ++desconexiones; }

    bool conecta = true;
    std::atomic<int> llamadas{0};
    std::atomic<int> desconexiones{0};
    std::function<int(VectorP<TDatosGPSActual>&, TErrorPr&, TProgresoComm*, int)> guion;
};

// Blocks like a read of a silent link until the monitor is cancelled.
int EsperaCancelacion(TErrorPr& error, TProgresoComm* monitor) {
    while (!TProgresoComm::Cancelado(monitor))
        std::this_thread::sleep_for(milliseconds(2));
    error = TErrorPr(1, "stopped", "");
    return 0;
}

std::atomic<int> pitidos{0};
std::vector<int> avisos;
std::mutex mutex_avisos;

// One message taken from the queue: its word and, for a status, its texts.
struct Tomado {
    uint64_t tipo;
    intptr_t parametro;
    std::string texto, detalle;
};

class RealTimeThread : public ::testing::Test {
protected:
    void SetUp() override {
        Prepara();
        static const bool idioma = [] {
            DString error;
            return IdiomaGPS().Init2(0, error);
        }();
        ASSERT_TRUE(idioma);
        CreaListaProtocolos(ListaProtocolos());
        // One fake for the whole run: the list owns it and finds it by name.
        static ProtocoloFalso* unico = [] {
            auto* p = new ProtocoloFalso;
            ListaProtocolos().Inserta(p);
            return p;
        }();
        falso = unico;
        falso->conecta = true;
        falso->llamadas = 0;
        falso->desconexiones = 0;
        Slot(0, TRscombase::kPuertoVirtual, kNombreFalso);
        pitidos = 0;
        TThreadTiempoReal::SetPitidoSistema([] { ++pitidos; });
        {
            std::lock_guard<std::mutex> g(mutex_avisos);
            avisos.clear();
        }
        Warning_Orvandal_SetReceiver(
            [](void*, int codigo, const char*, int) {
                std::lock_guard<std::mutex> g(mutex_avisos);
                avisos.push_back(codigo);
            },
            nullptr);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        TThreadTiempoReal::SetPitidoSistema(nullptr);
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        cola.Cierra();
    }
    static void Slot(int n, int puerto, const char* nombre) {
        auto* r = new TConfigPuerto(&Config());
        r->puerto = puerto;
        r->indice_protocolo = -1;
        r->nombre_protocolo = nombre;
        r->velocidad = 4800;
        Config().SetComPort(r, n);
    }
    // Every message taken so far, in order.
    std::vector<Tomado> Toma() {
        orvan_platform::MensajeUI m;
        while (cola.Toma(m)) {
            Tomado t{m.wparam, m.lparam, "", ""};
            if (m.wparam == kTiempoRealEstado) {
                auto* e = reinterpret_cast<TMensajeEstadoGPS*>(m.lparam);
                t.texto = e->texto.c_str();
                t.detalle = e->texto2.c_str();
                t.parametro = e->puerto;
            }
            orvan_platform::ColaMensajesUI::Libera(m);
            tomados.push_back(t);
        }
        return tomados;
    }
    int Cuenta(uint64_t tipo) {
        int n = 0;
        for (const Tomado& t : Toma())
            n += t.tipo == tipo;
        return n;
    }
    size_t NumAvisos(int codigo) {
        std::lock_guard<std::mutex> g(mutex_avisos);
        return size_t(std::count(avisos.begin(), avisos.end(), codigo));
    }

    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TControlFlota* flota = nullptr;
    ProtocoloFalso* falso = nullptr;
    orvan_platform::ColaMensajesUI cola;
    TEventoGPShWin sink{&cola};
    std::vector<Tomado> tomados;
};

TEST_F(RealTimeThread, AFixPostsAFixThenAStateChangeAndReachesTheFleet) {
    falso->guion = [](VectorP<TDatosGPSActual>& lista, TErrorPr& error, TProgresoComm* monitor, int n) {
        if (n > 0) return EsperaCancelacion(error, monitor);
        *lista.Ultimo() = Fix(kLon0, kLat0, kT0);
        return 1;
    };
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return Cuenta(kTiempoRealCambioEstado) >= 1; }));
    hilo.Parate(false);
    EXPECT_TRUE(hilo.Terminado());

    // The connecting record first, then the fix and its state change; each for port 0. A fix message
    // that is still waiting when the next one comes is not posted twice, so when the test was slow to
    // take the connecting record the two fixes arrive as one.
    const std::vector<Tomado> t = Toma();
    ASSERT_GE(t.size(), 2u);
    ASSERT_LE(t.size(), 3u);
    for (size_t i = 0; i + 1 < t.size(); ++i)
        EXPECT_EQ(t[i].tipo, kTiempoRealFix);
    EXPECT_EQ(t.back().tipo, kTiempoRealCambioEstado);
    for (const Tomado& m : t)
        EXPECT_EQ(m.parametro, 0);
    TPuntoCoord p;
    flota->PosicionMovilActual(p);
    double lon = 0, lat = 0;
    p.A_Doubles(lon, lat);
    EXPECT_NEAR(lon, kLon0, 1e-6);
    EXPECT_NEAR(lat, kLat0, 1e-6);
    EXPECT_EQ(falso->desconexiones, 1);
    EXPECT_EQ(NumAvisos(TThreadTiempoReal::kWarningNoResponde), 0u);
}

TEST_F(RealTimeThread, AtMostOneMessageOfEachKindWaits) {
    // Fixes keep coming while nobody takes the queue.
    falso->guion = [](VectorP<TDatosGPSActual>& lista, TErrorPr& error, TProgresoComm* monitor, int n) {
        if (n >= 50) return EsperaCancelacion(error, monitor);
        *lista.Ultimo() = Fix(kLon0, kLat0 + n * 1e-4, kT0 + n);
        return 1;
    };
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return falso->llamadas > 50; }));
    EXPECT_LE(cola.Count(), 2u);
    EXPECT_TRUE(cola.Pendiente(WM_POSTIEMPOREAL, kTiempoRealFix));
    hilo.Parate(false);
}

TEST_F(RealTimeThread, WithoutASinkTheFleetIsFedAndNothingIsPosted) {
    falso->guion = [](VectorP<TDatosGPSActual>& lista, TErrorPr& error, TProgresoComm* monitor, int n) {
        if (n > 0) return EsperaCancelacion(error, monitor);
        *lista.Ultimo() = Fix(kLon0 + 0.001, kLat0, kT0);
        return 1;
    };
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(nullptr));
    ASSERT_TRUE(EsperaA([&] { return falso->llamadas > 1; }));
    hilo.Parate(false);
    EXPECT_EQ(cola.Count(), 0u);
    TPuntoCoord p;
    flota->PosicionMovilActual(p);
    double lon = 0, lat = 0;
    p.A_Doubles(lon, lat);
    EXPECT_NEAR(lon, kLon0 + 0.001, 1e-6);
}

TEST_F(RealTimeThread, ASourceThatEndsOnTheFirstPollPostsOneStatusAndEnds) {
    falso->guion = [](VectorP<TDatosGPSActual>&, TErrorPr& error, TProgresoComm*, int) {
        error = TErrorPr(0, "end of log", "file");
        return 0;
    };
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return hilo.Terminado(); }));
    EXPECT_EQ(falso->llamadas, 1);
    EXPECT_EQ(Cuenta(kTiempoRealEstado), 1);
    for (const Tomado& t : Toma())
        if (t.tipo == kTiempoRealEstado) {
            EXPECT_EQ(t.texto, "end of log");
            EXPECT_EQ(t.detalle, "file");
        }
    EXPECT_EQ(pitidos, 0);
}

TEST_F(RealTimeThread, TwentyFailingPollsBeepFromTheThirdThenPostTheLastError) {
    falso->guion = [this](VectorP<TDatosGPSActual>&, TErrorPr& error, TProgresoComm*, int n) {
        // The user interface takes every message at once, so each post can be seen.
        Toma();
        error = TErrorPr(1, ("no data " + std::to_string(n)).c_str(), "");
        return 0;
    };
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return hilo.Terminado(); }));
    EXPECT_EQ(falso->llamadas, TThreadTiempoReal::kLecturasPorLote);
    EXPECT_EQ(pitidos, 18);
    // The connecting record, then one lost-fix message for each of the third to the twentieth failure.
    EXPECT_EQ(Cuenta(kTiempoRealFix), 1 + 18);
    const std::vector<Tomado> t = Toma();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().tipo, kTiempoRealEstado);
    EXPECT_EQ(t.back().texto, "no data 19");
    EXPECT_EQ(hilo.DatosActuales().estadoEnlace, TDatosGPSActual::kEnlaceSinDatos);
}

TEST_F(RealTimeThread, AFailedConnectionPostsItsErrorAndEnds) {
    falso->conecta = false;
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return hilo.Terminado(); }));
    EXPECT_EQ(falso->llamadas, 0);
    EXPECT_EQ(Cuenta(kTiempoRealEstado), 1);
    EXPECT_EQ(Toma().back().texto, "no connection");
}

TEST_F(RealTimeThread, ExceptionsOfTheProtocolBecomeStatusTexts) {
    struct Caso {
        std::function<void()> lanza;
        std::string texto;
    };
    const std::vector<Caso> casos = {
        {[] { throw TXErrorRScom(TXErrorRScom::kErrorRecepcion, "pty gone"); }, ""},
        {[] { throw 7; }, std::string(TThreadTiempoReal::kErrorIndefinido1) + " tr=1"},
    };
    for (const Caso& c : casos) {
        tomados.clear();
        falso->llamadas = 0;
        falso->guion = [&c](VectorP<TDatosGPSActual>&, TErrorPr&, TProgresoComm*, int) -> int {
            c.lanza();
            return 0;
        };
        TThreadTiempoReal hilo(0, flota);
        ASSERT_TRUE(hilo.Inicia(&sink));
        ASSERT_TRUE(EsperaA([&] { return hilo.Terminado(); }));
        const std::vector<Tomado> t = Toma();
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back().tipo, kTiempoRealEstado);
        if (!c.texto.empty())
            EXPECT_EQ(t.back().texto, c.texto);
        else
            EXPECT_NE(t.back().texto.find("pty gone"), std::string::npos) << t.back().texto;
    }
}

TEST_F(RealTimeThread, StopOnAnEndedThreadNeitherWaitsNorWarns) {
    falso->guion = [](VectorP<TDatosGPSActual>&, TErrorPr& error, TProgresoComm*, int) {
        error = TErrorPr(0, "end", "");
        return 0;
    };
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return hilo.Terminado(); }));
    hilo.Parate(false);
    EXPECT_EQ(NumAvisos(TThreadTiempoReal::kWarningNoResponde), 0u);
    TThreadTiempoReal nunca(0, flota);
    nunca.Parate(false);
    EXPECT_EQ(NumAvisos(TThreadTiempoReal::kWarningNoResponde), 0u);
}

TEST_F(RealTimeThread, AThreadThatDoesNotStopWarnsAndThenTouchesNothing) {
    // Shared with the protocol's script: the thread given up on still holds it after the test's end.
    struct Compuerta {
        std::mutex m;
        std::condition_variable cv;
        bool suelta = false;
        std::atomic<bool> dentro{false};
    };
    const auto compuerta = std::make_shared<Compuerta>();
    falso->guion = [compuerta](VectorP<TDatosGPSActual>& lista, TErrorPr&, TProgresoComm*, int n) {
        if (n == 0) {
            *lista.Ultimo() = Fix(kLon0, kLat0, kT0);
            return 1;
        }
        // Deaf to the monitor, until the test lets it go.
        compuerta->dentro = true;
        std::unique_lock<std::mutex> l(compuerta->m);
        compuerta->cv.wait(l, [&] { return compuerta->suelta; });
        *lista.Ultimo() = Fix(kLon0 + 1.0, kLat0, kT0 + 1);
        return 1;
    };
    std::mutex& m = compuerta->m;
    std::condition_variable& cv = compuerta->cv;
    bool& suelta = compuerta->suelta;
    std::atomic<bool>& dentro = compuerta->dentro;
    auto lector = CreaLectorTiempoReal(0, flota);
    ASSERT_NE(lector, nullptr);
    lector->Inicia(&sink);
    ASSERT_TRUE(EsperaA([&] { return dentro.load(); }));
    lector->Para();
    EXPECT_EQ(NumAvisos(TThreadTiempoReal::kWarningNoResponde), 1u);
    EXPECT_FALSE(lector->Espera(0));
    const size_t antes = Toma().size();
    // The owner gives up and deletes it while it still runs; then the protocol answers.
    lector.reset();
    {
        std::lock_guard<std::mutex> l(m);
        suelta = true;
    }
    cv.notify_all();
    ASSERT_TRUE(EsperaA([&] { return falso->llamadas >= 2; }));
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(Toma().size(), antes);
    TPuntoCoord p;
    flota->PosicionMovilActual(p);
    double lon = 0, lat = 0;
    p.A_Doubles(lon, lat);
    EXPECT_NEAR(lon, kLon0, 1e-6) << "the fix read after the stop reached the fleet";
}

TEST_F(RealTimeThread, ThePortSlotsOutsideZeroToTwoGetNoReader) {
    for (int p : {-1, 3, 12})
        EXPECT_EQ(CreaLectorTiempoReal(p, flota), nullptr) << p;
}

// ---- Over a pseudo-terminal with the NMEA protocol ----

class RealTimeThreadPty : public RealTimeThread {
protected:
    void SetUp() override {
        RealTimeThread::SetUp();
        pty = std::make_unique<test_support::PseudoTerminal>(carpeta.Root());
        ASSERT_TRUE(pty->Ok());
        Slot(0, 0, "NMEA");
    }
    void TearDown() override {
        pty.reset();
        RealTimeThread::TearDown();
    }
    test_support::TempFolder carpeta;
    std::unique_ptr<test_support::PseudoTerminal> pty;
};

constexpr const char* kGGA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";

TEST_F(RealTimeThreadPty, StopKeepingTheLinkLeavesItOpen) {
    for (bool mantiene : {true, false}) {
        pty->Envia(kGGA);
        TThreadTiempoReal hilo(0, flota);
        ASSERT_TRUE(hilo.Inicia(&sink));
        ASSERT_TRUE(EsperaA([&] { return hilo.DatosActuales().fixValido; }));
        hilo.Parate(mantiene);
        // On a loaded machine the read under way may outlast the stop's own wait (which then warns): the
        // thread still ends, as asked.
        ASSERT_TRUE(EsperaA([&] { return hilo.Terminado(); }));
        EXPECT_EQ(hilo.EnlaceAbierto(), mantiene);
    }
}

TEST_F(RealTimeThreadPty, ASilentReceiverStopsInTimeOrWarns) {
    pty->Envia(kGGA);
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return hilo.DatosActuales().fixValido; }));
    // Nothing more comes: the protocol waits in its read.
    hilo.Parate(false);
    EXPECT_TRUE(hilo.Terminado() || NumAvisos(TThreadTiempoReal::kWarningNoResponde) == 1u);
}

// A sentence with its checksum and line end.
std::string Frase(const std::string& cuerpo) {
    unsigned x = 0;
    for (char c : cuerpo)
        x ^= static_cast<unsigned char>(c);
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", x);
    return "$" + cuerpo + cola;
}

TEST_F(RealTimeThreadPty, NoiseOnTheLineGivesNoFixAndTheNextGoodSentenceDoes) {
    std::string ruido;
    ruido += "$GPGGA,123519,4307.038,N,00731.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n"; // wrong checksum
    ruido += "$GPGGA," + std::string(5000, '9') + "*00\r\n";                          // overlong
    for (int i = 0; i < 2000; ++i)
        ruido += char((i * 37 + 11) & 0xff);
    ruido += "\r\n" + Frase("GPGGA,123519,9907.038,N,00731.000,E,1,08,0.9,545.4,M,46.9,M,,"); // latitude 99
    ruido += Frase("GPGGA,123519,nan,N,nan,E,1,08,0.9,545.4,M,46.9,M,,");
    ruido += Frase("GPGGA,123520,4344.000,N,00725.000,E,1,08,0.9,45.4,M,46.9,M,,");
    pty->Envia(ruido);
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    ASSERT_TRUE(EsperaA([&] { return hilo.DatosActuales().fixValido; }));
    hilo.Parate(false);
    double lon = 0, lat = 0;
    hilo.DatosActuales().posicion.A_Doubles(lon, lat);
    EXPECT_NEAR(lat, 43.0 + 44.0 / 60.0, 1e-6);
    EXPECT_NEAR(lon, 7.0 + 25.0 / 60.0, 1e-6);
}

// ---- A receiver that goes away and comes back ----

// How the receiver goes away: unplugged (its terminal hangs up and its name goes, then a new terminal comes
// under the same name), or replaced while the old terminal stays open and silent (the name now leads to
// another device).
struct Vuelta {
    const char* nombre;
    bool cuelga;
};

class ReceiverComesBack : public RealTimeThreadPty, public ::testing::WithParamInterface<Vuelta> {};

// The reader notices, closes, opens the name again on the link's retry period and takes fixes from the new
// device without a restart; meanwhile the fleet's GPS state says the receiver is not connected.
TEST_P(ReceiverComesBack, FixesResumeFromTheNewDeviceAndTheStateShowsNoSignalMeanwhile) {
    const std::string antes = Frase("GPGGA,101500,4344.000,N,00725.000,E,1,08,0.9,45.4,M,46.9,M,,");
    const std::string despues = Frase("GPGGA,101900,4345.000,N,00726.000,E,1,08,0.9,45.4,M,46.9,M,,");
    const auto en = [&](double lat_min) {
        Toma();
        TDatosGPSActual d = flota->DatosGPS();
        double lon = 0, lat = 0;
        d.posicion.A_Doubles(lon, lat);
        return d.fixValido && std::abs(lat - (43.0 + lat_min / 60.0)) < 1e-6;
    };
    RegistraCreadorLectorTiempoReal(&CreaLectorTiempoReal);
    pty->Envia(antes);
    flota->IniciaFuente(0, &sink);
    ASSERT_TRUE(EsperaA([&] { return en(44.0) && flota->EstadoGPS() == TControlFlota::kConFix; }));

    // The second device, made by the test in the replacement case.
    int maestro = -1, esclavo = -1;
    const std::string nombre_enlace = carpeta.Path("ttyUSB0");
    if (GetParam().cuelga) {
        pty->Desenchufa();
    } else {
        char nombre[256] = {};
        ASSERT_EQ(openpty(&maestro, &esclavo, nombre, nullptr, nullptr), 0);
        std::filesystem::remove(nombre_enlace);
        std::filesystem::create_symlink(nombre, nombre_enlace);
    }
    EXPECT_TRUE(EsperaA([&] { return flota->EstadoGPS() == TControlFlota::kNoConectado; }, milliseconds(15000)));
    EXPECT_FALSE(en(45.0));
    // The status icon reads the own mobile's record: it says no signal too.
    if (TDatosMovilMovingMap* propio = flota->MovilPropio()) {
        TThreadBlockElem bloqueo(propio, true, "ReceiverComesBack");
        EXPECT_EQ(propio->gps.estadoEnlace, TDatosGPSActual::kEnlaceSinDatos);
    }

    if (GetParam().cuelga) {
        ASSERT_TRUE(pty->Enchufa());
    }
    // The receiver repeats its fix, as receivers do, until the program has it.
    const bool vuelve = EsperaA(
        [&] {
            if (GetParam().cuelga)
                pty->Envia(despues);
            else
                EXPECT_EQ(write(maestro, despues.data(), despues.size()), ssize_t(despues.size()));
            std::this_thread::sleep_for(milliseconds(200));
            return en(45.0) && flota->EstadoGPS() == TControlFlota::kConFix;
        },
        milliseconds(20000));
    flota->ParaTiempoReal(0, 0);
    if (maestro >= 0) {
        close(maestro);
        close(esclavo);
    }
    EXPECT_TRUE(vuelve);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReceiverComesBack,
                         ::testing::Values(Vuelta{"Unplugged", true}, Vuelta{"Replaced", false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// ---- Real receivers' logs ----

// A number of a JSON object line; false when the key is missing.
bool Valor(const std::string& linea, const char* clave, double& v) {
    const std::string k = std::string("\"") + clave + "\":";
    const size_t i = linea.find(k);
    if (i == std::string::npos) return false;
    v = std::strtod(linea.c_str() + i + k.size(), nullptr);
    return true;
}

std::vector<std::string> Logs() {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(std::string(ORVAN_TEST_DATA) + "/receivers"))
        if (e.path().extension() == ".log") r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

class RealTimeLogs : public RealTimeThreadPty, public ::testing::WithParamInterface<std::string> {};

// The log is written to the receiver's side at once; the thread reads it all. The last position the
// independent decoder reports must become the current mobile's position.
TEST_P(RealTimeLogs, TheLastPeerFixBecomesTheCurrentMobilesPosition) {
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/receivers/" + GetParam();
    std::ifstream log(ruta), chk(ruta + ".chk");
    ASSERT_TRUE(log.good() && chk.good());
    std::string linea, texto;
    while (std::getline(log, linea)) {
        if (linea.empty() || linea[0] != '$') continue;
        if (linea.back() == '\r') linea.pop_back();
        texto += linea + "\r\n";
    }
    double lat = 0, lon = 0;
    bool hay = false;
    bool sin_respuesta = false; // a position sentence the peer gave no fix for came last
    while (std::getline(chk, linea)) {
        if (linea.size() > 6 && linea[0] == '$') {
            const std::string tipo = linea.substr(3, 3);
            if (tipo == "GGA" || tipo == "RMC" || tipo == "GLL") sin_respuesta = true;
            continue;
        }
        double modo = 0, la = 0, lo = 0;
        if (linea.find("\"class\":\"TPV\"") == std::string::npos || !Valor(linea, "mode", modo) || modo < 2 ||
            !Valor(linea, "lat", la) || !Valor(linea, "lon", lo))
            continue;
        lat = la;
        lon = lo;
        hay = true;
        sin_respuesta = false;
    }
    if (!hay) GTEST_SKIP() << "the peer reports no fix for " << GetParam();
    if (sin_respuesta) GTEST_SKIP() << "the peer's output of " << GetParam() << " stops before its last fix";
    pty->Envia(texto);
    TThreadTiempoReal hilo(0, flota);
    ASSERT_TRUE(hilo.Inicia(&sink));
    const auto llego = [&] {
        Toma();
        if (!flota->HayMovilConPosicion()) return false;
        TPuntoCoord p;
        flota->PosicionMovilActual(p);
        double x = 0, y = 0;
        p.A_Doubles(x, y);
        return std::abs(x - lon) <= 1e-6 && std::abs(y - lat) <= 1e-6;
    };
    const bool ok = EsperaA(llego, milliseconds(15000));
    hilo.Parate(false);
    EXPECT_TRUE(ok) << GetParam() << " ends at " << lat << " " << lon;
}

INSTANTIATE_TEST_SUITE_P(Corpus, RealTimeLogs, ::testing::ValuesIn(Logs()), [](const auto& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

} // namespace
