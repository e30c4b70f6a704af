// The protocol base: the identification loop of ConectaP, the default operations, the protocol error and
// its log line, questions, the check of uploaded waypoints, and work handed to the UI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "engine/geodesy/datum_table.h"
#include "base/progress_monitor.h"
#include "facade/program_log_gps.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/protocol.h"
#include "model/interfaces/gps_transfers.h"
#include "test_support/receiver_link.h"
#include "test_support/wait_until.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// A protocol whose identification answers from a script and whose receiver holds a waypoint list.
class ProtocoloGuion : public TProtocolo {
public:
    ProtocoloGuion() : TProtocolo("Prueba", nullptr) {}
    // Plays the script by call number: the first fallos calls fail, later ones succeed. With
    // fallos 4 the fifth call is the first to answer.
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom*, bool, int,
                    TErrorPr& error) override {
        ++llamadas;
        if (llamadas <= fallos) {
            error.mensaje = "fallo";
            // The same error object comes back on each attempt and << appends, so without this the
            // fifth failure would read "12345" instead of "5". The number tells the tests which
            // failure was kept.
            error.detalle.Vacia();
            error.detalle << llamadas;
            error.reintento = reintento;
            return false;
        }
        // Raises the stop from inside the call, as if the user pressed it during an
        // identification, yet the call still reports success. ConectaP must therefore look at the
        // flag itself. Zero turns this off.
        if (parar_en > 0 && llamadas >= parar_en && monitor != nullptr) monitor->parada = 1;
        // An empty texto leaves the receiver unnamed, which stands for a receiver that answered
        // without identifying itself.
        if (!texto.empty()) receptor->textos[TDatosReceptor::kNombre] = texto.c_str();
        return true;
    }
    // Adds the scripted waypoints to the caller's list. Verifica_Balizas_Enviadas reads the
    // receiver back through this method, so en_receptor decides what it finds.
    void Lee_Balizas(TProgresoComm*, TBalizas& balizas, TPuertoCom*) override {
        ++lecturas;
        for (const auto& [nombre, lon, lat] : en_receptor) {
            TBaliza* b = balizas.Anyade_Nueva();
            b->SetSubString(TBaliza::kNombre, nombre.c_str());
            b->punto.De_Doubles(lon, lat);
        }
    }
    bool Consulta_Velocidades() override { return false; }

    int llamadas = 0;
    int fallos = 0;
    // 1 allows another attempt; 0 makes the failure final.
    uint8_t reintento = 1;
    int parar_en = 0;
    std::string texto;
    int lecturas = 0;
    std::vector<std::tuple<std::string, double, double>> en_receptor;
};

// The language file once for the process; the protocols' texts come from it.
void CargaIdioma() {
    ASSERT_TRUE(test_support::CargaIdiomaGPS());
}

std::string Comm(int n) {
    return test_support::TextoComm(n);
}

TEST(ProtocolBase, ConnectGivesUpAfterFiveFailuresInARowOrAtAFinalOne) {
    struct Caso {
        int fallos;
        uint8_t reintento;
        bool insistir;
        bool conecta;
        int llamadas;
        const char* detalle;
    } casos[] = {
        {5, 1, true, false, 5, "5"}, // the fifth failure in a row ends it with the last error
        {4, 1, true, true, 5, ""},   // four failures, then the receiver answers
        {3, 0, true, false, 1, "1"}, // retry 0 ends at the first failure
        {0, 1, false, true, 1, ""},  // without keep-trying: once, true even with no identification
    };
    for (const Caso& c : casos) {
        ProtocoloGuion p;
        p.fallos = c.fallos;
        p.reintento = c.reintento;
        // With keep-trying on, a success without a name does not end the loop, so those rows need
        // a text. The last row leaves it empty to show that a single attempt is enough when
        // keep-trying is off.
        p.texto = c.insistir ? "GPS 1.0" : "";
        TDatosReceptor receptor;
        TErrorPr error;
        TProgresoComm monitor;
        EXPECT_EQ(p.ConectaP(&monitor, nullptr, &receptor, TProtocolo::kOperacionTiempoReal, c.insistir, error),
                  c.conecta)
            << c.fallos;
        EXPECT_EQ(p.llamadas, c.llamadas) << c.fallos;
        // In the second row four failures wrote a detail before the fifth call answered; the empty
        // text expected shows that a successful connection leaves no stale error behind.
        EXPECT_STREQ(error.detalle.c_str(), c.detalle) << c.fallos;
        if (!c.insistir) {
            EXPECT_TRUE(receptor.textos[TDatosReceptor::kNombre].IsEmpty());
        }
    }
}

TEST(ProtocolBase, StopWhileConnectingEndsWithTheStopText) {
    CargaIdioma();
    ProtocoloGuion p;
    // texto stays empty, so each call succeeds without a name and ConectaP calls again. The third
    // call raises the stop, which gives exactly three calls.
    p.parar_en = 3;
    TDatosReceptor receptor;
    TErrorPr error;
    TProgresoComm monitor;
    EXPECT_FALSE(p.ConectaP(&monitor, nullptr, &receptor, 4, true, error));
    EXPECT_EQ(p.llamadas, 3);
    EXPECT_EQ(error.reintento, 0);
    EXPECT_EQ(std::string(error.mensaje.c_str()), Comm(kTextoParada));
    // Guards the comparison above: if the language text were missing, two empty strings would
    // match and prove nothing.
    EXPECT_FALSE(Comm(kTextoParada).empty());
}

TEST(ProtocolBase, DefaultOperations) {
    ProtocoloGuion p;
    EXPECT_STREQ(p.GetNombreCorto().c_str(), "XXX");
    EXPECT_STREQ(p.GetNombreDatosGPS().c_str(), "XXX");
    TDatosReceptor receptor;
    TErrorPr error;
    // The qualified call goes round the scripted override to the base's own version, which accepts
    // any receiver and names it with a placeholder.
    EXPECT_TRUE(p.TProtocolo::Identifica(nullptr, &receptor, nullptr, true, 4, error));
    EXPECT_STREQ(receptor.textos[TDatosReceptor::kNombre].c_str(), "!!!!");
    VectorP<TTrack> tracks;
    try {
        p.Lee_Tracks(nullptr, tracks, nullptr, false);
        FAIL() << "reading tracks is not implemented by the base";
    } catch (const TErrorPr& e) {
        EXPECT_STREQ(e.mensaje.c_str(), "NOP");
        EXPECT_EQ(e.reintento, 0);
    }
    EXPECT_TRUE(p.Capacidad(1));
    EXPECT_TRUE(p.Capacidad(2));
    EXPECT_FALSE(p.Capacidad(4));
    EXPECT_FALSE(p.Capacidad(18));
    EXPECT_TRUE(p.Capacidad(19));
    EXPECT_EQ(p.Lecturas_Por_Ciclo(), -1);
}

TEST(ProtocolBase, ListsReadFromTheReceiverAreNumberedInTurn) {
    CargaIdioma();
    ProtocoloGuion p;
    VectorP<TBalizas> listas;
    p.Lee_Balizas_Nueva_Lista(nullptr, listas, nullptr);
    ASSERT_EQ(listas.Count(), 1);
    // Copied to a string because the next call empties the container, and the list with its name
    // goes with it.
    const std::string primero = listas[0]->Nombre().c_str();
    p.Lee_Balizas_Nueva_Lista(nullptr, listas, nullptr);
    ASSERT_EQ(listas.Count(), 1) << "the container is emptied first";
    const std::string segundo = listas[0]->Nombre().c_str();
    EXPECT_EQ(p.lecturas, 2);
    EXPECT_TRUE(listas[0]->TieneFlag(TElementoGPS::kFlagNuevo));
    const char* base = Texto_Idioma_Seccion("Balizas", kTextoListaBalizas);
    ASSERT_NE(base, nullptr);
    const std::string prefijo = std::string(base) + " ";
    ASSERT_EQ(primero.rfind(prefijo, 0), 0u) << primero;
    ASSERT_EQ(segundo.rfind(prefijo, 0), 0u) << segundo;
    // Only the difference is checked: the number goes on from one read to the next, so the
    // absolute value depends on what ran earlier in the process.
    EXPECT_EQ(std::stoi(segundo.substr(prefijo.size())), std::stoi(primero.substr(prefijo.size())) + 1);
}

TEST(ProtocolBase, ErrorDetailTakesTheExtraOnlyAfterADetail) {
    EXPECT_STREQ(TErrorPr(1, "m", "abc", "x").detalle.c_str(), "abc x");
    // An extra with no detail to follow is dropped, not moved into the detail's place.
    EXPECT_STREQ(TErrorPr(1, "m", "", "x").detalle.c_str(), "");
    EXPECT_STREQ(TErrorPr(1, "m", "abc").detalle.c_str(), "abc");
    const TErrorPr e(0, "m", "d");
    EXPECT_EQ(e.reintento, 0);
    EXPECT_EQ(e.sinRespuesta, 0);
    try {
        Relanza_ErrorPr(e);
    } catch (const TErrorPr& copia) {
        EXPECT_STREQ(copia.mensaje.c_str(), "m");
    }
}

TEST(ProtocolBaseLog, EveryErrorWithAMessageLeavesItsLineInTheLog) {
    TRegistraGPS* log = ProgramLogGPS();
    ASSERT_NE(log, nullptr);
    log->Inicia();
    // The constructor itself writes the log line, so a temporary that is discarded at once is
    // enough. The file is read right after, so the line must already have reached it.
    TErrorPr(1, "Sin respuesta", "PGRMI", "x");
    TErrorPr(1, "", "no message, no line");
    std::ifstream f(log->GetFileName());
    std::stringstream texto;
    texto << f.rdbuf();
    EXPECT_NE(texto.str().find("COMM Error: Sin respuesta PGRMI x"), std::string::npos) << texto.str();
    EXPECT_EQ(texto.str().find("no message, no line"), std::string::npos);
}

TEST(ProtocolBase, QuestionWithoutHookWaitsForTheStop) {
    TProgresoComm monitor;
    std::thread parada([&monitor] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        monitor.parada = 1;
    });
    const auto t0 = std::chrono::steady_clock::now();
    // With no hook to ask, the call blocks until parada is set, here by the other thread.
    EXPECT_EQ(Pregunta_Monitor(&monitor, 3), kRespuestaParada);
    // The worker may begin its 150 ms sleep before t0 is taken, so the bound allows 10 ms less.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(140));
    parada.join();

    TProgresoComm con_gancho;
    // The hook receives datosPregunta and the question's number, and its result is returned as it
    // is: 40 + 2 = 42. This monitor is never stopped, so a wait would not end.
    con_gancho.pregunta = [](void* datos, int valor) { return *static_cast<int*>(datos) + valor; };
    int base = 40;
    con_gancho.datosPregunta = &base;
    EXPECT_EQ(Pregunta_Monitor(&con_gancho, 2), 42);
}

TEST(ProtocolBase, UploadedWaypointsAreCheckedOnTheReceiver) {
    CargaIdioma();
    Carga_Tabla_Datums();
    TBalizas enviadas;
    TBaliza* a = enviadas.Anyade_Nueva();
    a->SetSubString(TBaliza::kNombre, "ALFA");
    a->punto.De_Doubles(2.0, 41.0);
    TBaliza* b = enviadas.Anyade_Nueva();
    b->SetSubString(TBaliza::kNombre, "BETA");
    b->punto.De_Doubles(2.01, 41.0);

    ProtocoloGuion bien;
    // BETA comes back 0.00001 degree north of where it was sent, about 1.1 m, and still passes:
    // the check allows for small differences in position.
    bien.en_receptor = {{"ALFA", 2.0, 41.0}, {"BETA", 2.01, 41.00001}};
    EXPECT_NO_THROW(Verifica_Balizas_Enviadas(&bien, nullptr, enviadas, nullptr));

    ProtocoloGuion falta;
    falta.en_receptor = {{"ALFA", 2.0, 41.0}};
    try {
        Verifica_Balizas_Enviadas(&falta, nullptr, enviadas, nullptr);
        FAIL() << "a missing waypoint must be reported";
    } catch (const TErrorPr& e) {
        EXPECT_EQ(e.reintento, 0);
        DString esperado;
        esperado.Dsprintf(Comm(kTextoBalizaNoEncontrada).c_str(), "BETA");
        EXPECT_STREQ(e.mensaje.c_str(), esperado.c_str());
    }

    // 10.5 m north of where it was sent (1e-5 degree of latitude is about 1.11 m).
    ProtocoloGuion lejos;
    // 10.5 m at 111034 m per degree is about 0.0000946 degree. Only ALFA is moved, so the message
    // must name it; together with the accepted 1.1 m this places the limit between the two
    // distances.
    lejos.en_receptor = {{"ALFA", 2.0, 41.0 + 10.5 / 111034.0}, {"BETA", 2.01, 41.0}};
    try {
        Verifica_Balizas_Enviadas(&lejos, nullptr, enviadas, nullptr);
        FAIL() << "a moved waypoint must be reported";
    } catch (const TErrorPr& e) {
        const std::string m = e.mensaje.c_str();
        EXPECT_EQ(m.rfind(Comm(kTextoBalizaDesplazada) + "\r\n(ALFA:err=", 0), 0u) << m;
        EXPECT_EQ(m.substr(m.size() - 2), "m)");
        // Skips the four characters of "err=" and lets stod stop at the "m", so "(ALFA:err=10.5m)"
        // gives 10.5.
        const double metros = std::stod(m.substr(m.find("err=") + 4));
        EXPECT_NEAR(metros, 10.5, 0.1);
    }
}

// Work handed to the UI thread from a worker. The test's thread is the UI thread (it loaded the engine).
std::atomic<int> g_corridas{0};
// Counts twice: in the caller's integer and in a process-wide counter. The second lets a test
// detect a run without reading an integer that may already be gone.
void Cuenta(void* datos) {
    ++*static_cast<int*>(datos);
    ++g_corridas;
}

TEST(ProtocolBaseUiThread, RunsOnTheUiThreadAndAnswersTrue) {
    std::atomic<bool> hecho{false};
    bool respuesta = false;
    int contador = 0;
    std::thread trabajador([&] {
        respuesta = Ejecuta_En_Hilo_Principal(nullptr, nullptr, &Cuenta, &contador);
        hecho = true;
    });
    // The worker waits inside its call until the queued function runs, and BeatTimer runs it on
    // this thread. Joining first would leave nobody to run it.
    ASSERT_TRUE(test_support::WaitUntil([&] {
        TBasePostExecute::BeatTimer();
        return hecho.load();
    }));
    // respuesta and contador are plain variables written during the exchange; the join makes them
    // settled before they are read.
    trabajador.join();
    EXPECT_TRUE(respuesta);
    EXPECT_EQ(contador, 1);
}

TEST(ProtocolBaseUiThread, GivesUpAfterFiveSecondsAndALateRunTouchesNothing) {
    // Earlier tests may already have raised the counter, so the check compares with its value at
    // the start.
    const int antes = g_corridas;
    bool respuesta = true;
    std::thread trabajador([&] {
        int en_la_pila = 0; // gone when the worker returns
        respuesta = Ejecuta_En_Hilo_Principal(nullptr, nullptr, &Cuenta, &en_la_pila);
    });
    const auto t0 = std::chrono::steady_clock::now();
    trabajador.join(); // the UI thread runs nothing meanwhile
    EXPECT_FALSE(respuesta);
    // The worker may start its wait shortly before t0 is taken, hence the 50 ms of slack.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kEsperaInicioHiloPrincipalMs - 50));
    // The queued call now comes: it must neither run the function nor touch the worker's stack.
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(g_corridas, antes);
}

} // namespace
