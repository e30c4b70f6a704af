// Slow processes: in place without the program's callbacks or off the user-interface thread; on a worker
// with the progress window otherwise, with the first wait, cancel, abandon and failure reports; and
// TProcesosLentosCB's completion on the user-interface thread.
#include "facade/slow_processes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/threads.h"

namespace {

// Waits (bounded) until the flag is set.
bool Espera(const std::atomic<bool>& flag) {
    // The steady clock cannot be set back or forward, so the 20 second limit holds. It turns a
    // hang into a failed expectation instead of a test run that never ends.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

// The threads of this process.
size_t Hilos() {
    // Linux keeps one entry per thread in this folder, so the count includes the calling thread.
    size_t n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// Waits (bounded) until the process has no more threads than it had.
bool EsperaHilos(size_t como_mucho) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Hilos() > como_mucho && std::chrono::steady_clock::now() < fin)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Counted afresh, because the loop also ends when the time runs out.
    return Hilos() <= como_mucho;
}

// The record that Progreso and Caja get back as their app pointer. The flag terminado is atomic
// because Progreso may be blocked waiting for it on one thread while the end notice sets it from
// another.
struct Programa {
    std::vector<int> modos;
    std::vector<bool> titulos_largos;
    std::atomic<bool> terminado{false};
    // What the window does in mode 0: wait for the end, cancel and wait, or abandon at once.
    enum { kEspera, kCancela, kAbandona, kSinVentana } accion = kEspera;
    int cajas = 0;
    std::string caja_texto, caja_titulo;
    int caja_tipo = 0;
};

// Plays the progress window. The end notice only sets the flag and is not recorded, so modos holds
// just the other calls. For the modal call, accion decides: false says there is no window,
// abandona gives the work up without waiting, and the remaining actions block until the end
// notice.
bool Progreso(void* app, TMonitorProc* monitor, const char*, const char*, bool& abandona, int modo, bool largo) {
    auto* p = static_cast<Programa*>(app);
    if (modo == kProcesoTerminado) {
        p->terminado = true;
        return true;
    }
    p->modos.push_back(modo);
    p->titulos_largos.push_back(largo);
    if (modo != kProcesoModal) return true;
    switch (p->accion) {
    case Programa::kSinVentana:
        return false;
    case Programa::kAbandona:
        abandona = true;
        return true;
    case Programa::kCancela:
        // Cancelling only raises the stop that Trabaja polls, so the fall through still waits for
        // the work to end.
        monitor->Cancelar();
        [[fallthrough]];
    case Programa::kEspera:
        Espera(p->terminado);
        return true;
    }
    return true;
}

int Caja(void* app, const char* texto, const char* titulo, int tipo, int, TCallbackOrvan*) {
    auto* p = static_cast<Programa*>(app);
    ++p->cajas;
    // Copied into strings, so the test can compare them after the caller's pointers are gone.
    p->caja_texto = texto;
    p->caja_titulo = titulo;
    p->caja_tipo = tipo;
    return 1;
}

// Steers one run of Trabaja and records what it did. With the defaults the work returns at once
// with success. Setting suelta to false holds it until the test releases it or the monitor is
// stopped.
struct Trabajo {
    std::atomic<bool> suelta{true}; // the work returns once this is set
    std::atomic<bool> hecho{false};
    std::thread::id hilo;
    bool resultado = true;
    const char* mensaje = "";
};

// The work under test: it notes its thread, polls each millisecond for release or stop, then hands
// over its message. A stopped run returns false even when resultado is true.
bool Trabaja(void* v, DString& mensaje, TMonitorProc* monitor) {
    auto* t = static_cast<Trabajo*>(v);
    t->hilo = std::this_thread::get_id();
    while (!t->suelta && !monitor->HayStop())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    mensaje = t->mensaje;
    // Held in a local, so that nothing is read from the record once hecho is set.
    const bool resultado = t->resultado && !monitor->HayStop();
    t->hecho = true; // the test may go, and its record with it, from here on
    return resultado;
}

class SlowProcesses : public ::testing::Test {
protected:
    void SetUp() override { SetCallbackProcesosLentos(&Progreso, &Caja, &programa); }
    // The registered pointer leads into this fixture, so it must be cleared before the fixture
    // dies. The tests without the fixture also count on finding no callbacks.
    void TearDown() override { SetCallbackProcesosLentos(nullptr, nullptr, nullptr); }
    Programa programa;
};

TEST(SlowProcessesAlone, WithoutCallbacksTheWorkRunsInPlace) {
    Trabajo t;
    t.mensaje = "done";
    DString mensaje;
    EXPECT_TRUE(Ejecuta_Proceso_Lento(&Trabaja, &t, mensaje, "title", "sub", true));
    EXPECT_EQ(t.hilo, std::this_thread::get_id());
    EXPECT_STREQ(mensaje.c_str(), "done");
}

TEST_F(SlowProcesses, FromAWorkerTheWorkRunsOnThatWorker) {
    Trabajo t;
    std::thread::id worker;
    bool r = false;
    std::thread h([&] {
        // Noted inside the thread; the test reads it and the result only after the join.
        worker = std::this_thread::get_id();
        DString m;
        r = Ejecuta_Proceso_Lento(&Trabaja, &t, m, "t", "s", true);
    });
    h.join();
    EXPECT_TRUE(r);
    EXPECT_EQ(t.hilo, worker);
    EXPECT_TRUE(programa.modos.empty());
}

TEST_F(SlowProcesses, QuickWorkShowsNoWindowButTellsItsEnd) {
    Trabajo t;
    DString m;
    EXPECT_TRUE(Ejecuta_Proceso_Lento(&Trabaja, &t, m, "t", "s", true));
    EXPECT_NE(t.hilo, std::this_thread::get_id());
    EXPECT_TRUE(programa.modos.empty()) << "ended within the first wait";
    // Polled, since the notice may arrive after the call has returned.
    EXPECT_TRUE(Espera(programa.terminado));
    EXPECT_FALSE(HayProcesoLentoEnCurso());
}

TEST_F(SlowProcesses, LongWorkShowsTheWindowWithTheLongTitleFlag) {
    // Neighbouring lengths pin the strict comparison: with a limit of 150, a title of 150 gives
    // false and one of 151 gives true.
    for (size_t largo : {size_t(150), size_t(151)}) {
        programa.modos.clear();
        programa.titulos_largos.clear();
        // A flag left true by the first pass would let the second window return without waiting.
        programa.terminado = false;
        Trabajo t;
        t.suelta = false;
        std::thread soltador([&] {
            // Longer than the first wait, so the window has to appear.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            t.suelta = true;
        });
        const std::string titulo(largo, 't');
        DString m;
        EXPECT_TRUE(Ejecuta_Proceso_Lento(&Trabaja, &t, m, titulo.c_str(), "s", true));
        // The thread refers to t, so it must end before t leaves scope.
        soltador.join();
        ASSERT_EQ(programa.modos.size(), 1u);
        EXPECT_EQ(programa.modos[0], kProcesoModal);
        EXPECT_EQ(programa.titulos_largos[0], largo > TProcesosLentos::kMaxTitulo) << largo;
    }
}

TEST_F(SlowProcesses, CancelledWorkWithoutMessageGetsTheCancelText) {
    programa.accion = Programa::kCancela;
    Trabajo t;
    t.suelta = false;
    TProcesosLentos p(&Trabaja, &t);
    // The window comes up without a first wait, so no timed release is needed. Only the cancel
    // ends this work.
    p.sin_primera_espera = true;
    EXPECT_FALSE(p.Ejecuta());
    EXPECT_STREQ(p.mensaje.c_str(), IdiomaGPS().gps[TProcesosLentos::kTextoCancelado].c_str());
}

TEST_F(SlowProcesses, AbandonedWorkLeavesItsWorkerAliveAndSafe) {
    programa.accion = Programa::kAbandona;
    auto t = std::make_unique<Trabajo>();
    t->suelta = false;
    t->mensaje = "written after the abandon";
    {
        // The block destroys p before suelta is set, so the released worker finishes without the
        // object that started it.
        TProcesosLentos p(&Trabaja, t.get());
        p.sin_primera_espera = true;
        EXPECT_FALSE(p.Ejecuta());
        EXPECT_STREQ(p.mensaje.c_str(), TProcesosLentos::kNoResponde);
    }
    EXPECT_FALSE(HayProcesoLentoEnCurso());
    // The worker goes on: it writes its message and ends its monitor, which must still be there (ASan).
    t->suelta = true;
    // Also keeps t and programa alive until the worker has reported its end.
    EXPECT_TRUE(Espera(programa.terminado));
}

TEST_F(SlowProcesses, NoWindowMeansWaitingInPlace) {
    programa.accion = Programa::kSinVentana;
    Trabajo t;
    t.suelta = false;
    std::thread soltador([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        t.suelta = true;
    });
    DString m;
    // Progreso refuses the window, yet the call must still return the work's own result, after the
    // 400 ms hold.
    EXPECT_TRUE(Ejecuta_Proceso_Lento(&Trabaja, &t, m, "t", "s", true));
    soltador.join();
    EXPECT_TRUE(t.hecho);
}

TEST_F(SlowProcesses, FailuresAreReportedOnlyWithAMessage) {
    struct Caso {
        const char* mensaje;
        int cajas;
    };
    // Both runs fail. The empty message shows no box; "disk full" shows one, with the message as
    // its text and the subtitle as its title.
    for (const Caso& c : {Caso{"", 0}, Caso{"disk full", 1}}) {
        programa.cajas = 0;
        Trabajo t;
        t.resultado = false;
        t.mensaje = c.mensaje;
        TProcesosLentos p(&Trabaja, &t);
        p.subtitulo = "Import";
        p.informa_fallo = true;
        EXPECT_FALSE(p.Ejecuta());
        EXPECT_EQ(programa.cajas, c.cajas) << c.mensaje;
        if (c.cajas) {
            EXPECT_EQ(programa.caja_texto, c.mensaje);
            EXPECT_EQ(programa.caja_titulo, "Import");
            EXPECT_EQ(programa.caja_tipo, 16);
        }
    }
}

struct Fin {
    int veces = 0;
    bool ok = false;
    std::thread::id hilo;
};

// Counts its calls, so a completion that ran twice would show as 2.
void AlFin(void* contexto, void*, bool ok) {
    auto* f = static_cast<Fin*>(contexto);
    ++f->veces;
    f->ok = ok;
    f->hilo = std::this_thread::get_id();
}

TEST(SlowProcessesCB, CompletionRunsOnTheUIThread) {
    Trabajo t;
    Fin fin;
    auto* cb = new TProcesosLentosCB(&Trabaja, &t);
    cb->SetFin(&AlFin, &fin, nullptr);
    ASSERT_TRUE(cb->Start());
    cb->WaitEnd(10000);
    // The work is over, but its completion waits for BeatTimer, which runs it on the calling
    // thread.
    EXPECT_EQ(fin.veces, 0);
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(fin.veces, 1);
    EXPECT_TRUE(fin.ok);
    EXPECT_EQ(fin.hilo, std::this_thread::get_id());
    delete cb;
}

TEST(SlowProcessesCB, DeletingWhileRunningCancelsTheWork) {
    Trabajo t;
    // Never released, so hecho can become true only through the stop raised by the delete.
    t.suelta = false;
    // Taken before Start, so the worker is not part of the count to return to.
    const size_t hilos = Hilos();
    auto* cb = new TProcesosLentosCB(&Trabaja, &t);
    ASSERT_TRUE(cb->Start());
    delete cb; // cancels the monitor; the work sees it and returns
    EXPECT_TRUE(Espera(t.hecho));
    // Its thread ends too: a later test that forks must not catch it half gone (the child would hold its
    // state without the thread that frees it).
    EXPECT_TRUE(EsperaHilos(hilos));
}

} // namespace
