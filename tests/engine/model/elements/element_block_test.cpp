// The element read/write block: waits between threads, recursion on one thread, counts back to zero in
// any release order, no forcing (the wait is logged and goes on), and exclusion under load.
#include "model/elements/element_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "model/elements/element.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// Runs f on a thread of its own; the future tells when it ended.
std::future<void> EnHilo(std::function<void()> f) {
    // The async policy makes sure of a real second thread. The future has to be kept by the
    // caller, because its destructor waits for the thread; a dropped one would make the call run
    // as if on the caller's own thread.
    return std::async(std::launch::async, std::move(f));
}

// A null element is allowed: nothing is counted and no thread is left waiting.
TEST(ElementBlock, ABlockOnNoElementTakesNothing) {
    {
        TThreadBlockElem b(nullptr, true, "ninguno");
        TThreadBlockElem c(nullptr, false, "ninguno");
    }
    EXPECT_EQ(TThreadBlockElem::HilosEsperando(), 0);
}

TEST(ElementBlock, OneThreadTakesAReadThenAWriteAtOnce) {
    TElementoGPS e(OBJ_TRACK, nullptr);
    {
        // The only reader is the thread that asks for the write, so the write need not wait. The
        // inner scope releases all four blocks before the last check.
        TThreadBlockElem r(&e, false, "lee");
        TThreadBlockElem w(&e, true, "escribe");
        EXPECT_EQ(e.NumBloqueosLectura(), 1);
        EXPECT_EQ(e.NumBloqueosEscritura(), 1);
        // A write holder takes further blocks of both kinds at once.
        TThreadBlockElem r2(&e, false, "lee");
        TThreadBlockElem w2(&e, true, "escribe");
        EXPECT_EQ(e.NumBloqueosLectura(), 2);
        EXPECT_EQ(e.NumBloqueosEscritura(), 2);
        EXPECT_TRUE(e.Blockeado());
    }
    EXPECT_FALSE(e.Blockeado());
}

TEST(ElementBlock, AWriterWaitsForAnotherThreadsReader) {
    TElementoGPS e(OBJ_RUTA, nullptr);
    std::atomic<bool> escrito{false};
    // Held by pointer so that the block can be released in the middle of the test with reset,
    // while the other thread is waiting.
    auto lector = std::make_unique<TThreadBlockElem>(&e, false, "lector");
    auto escritor = EnHilo([&] {
        TThreadBlockElem w(&e, true, "escritor");
        escrito = true;
    });
    // Waits until the second thread is counted as waiting. Without this, the check that nothing
    // was written could pass merely because the thread had not started yet.
    ASSERT_TRUE(test_support::WaitUntil([] { return TThreadBlockElem::HilosEsperando() == 1; }));
    EXPECT_FALSE(escrito);
    // Another reader is not held back by the waiting writer.
    auto otro = EnHilo([&] { TThreadBlockElem r(&e, false, "otro"); });
    ASSERT_EQ(otro.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(escrito);
    lector.reset();
    ASSERT_EQ(escritor.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(escrito);
    EXPECT_FALSE(e.Blockeado());
}

TEST(ElementBlock, AReaderWaitsForAnotherThreadsWriterAndAnUpgradeForOtherReaders) {
    TElementoGPS e(OBJ_BALIZA, nullptr);
    std::atomic<bool> leido{false};
    auto escritor = std::make_unique<TThreadBlockElem>(&e, true, "escritor");
    auto lector = EnHilo([&] {
        TThreadBlockElem r(&e, false, "lector");
        leido = true;
    });
    ASSERT_TRUE(test_support::WaitUntil([] { return TThreadBlockElem::HilosEsperando() == 1; }));
    EXPECT_FALSE(leido);
    escritor.reset();
    ASSERT_EQ(lector.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(leido);

    // A thread holding a read block that asks for a write waits for the other thread's read block.
    std::atomic<bool> subido{false};
    auto mio = std::make_unique<TThreadBlockElem>(&e, false, "principal");
    // This thread's own read block does not stand in its way; only the one held by the main thread
    // does. While it waits it keeps its read, hence the count of 2 below, one from each thread.
    auto sube = EnHilo([&] {
        TThreadBlockElem r(&e, false, "sube");
        TThreadBlockElem w(&e, true, "sube");
        subido = true;
    });
    ASSERT_TRUE(test_support::WaitUntil([] { return TThreadBlockElem::HilosEsperando() == 1; }));
    EXPECT_FALSE(subido);
    EXPECT_EQ(e.NumBloqueosLectura(), 2);
    mio.reset();
    ASSERT_EQ(sube.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(subido);
    EXPECT_FALSE(e.Blockeado());
}

TEST(ElementBlock, CountsAreZeroOnceEveryBlockIsGoneInAnyOrder) {
    TElementoGPS e(OBJ_MAPA, nullptr);
    std::vector<int> orden = {0, 1, 2, 3, 4};
    int casos = 0;
    // The order starts out sorted, so next_permutation goes through every one of the 5! = 120
    // release orders before it returns false. The blocks are taken afresh in each round, always in
    // the same order.
    do {
        std::vector<std::unique_ptr<TThreadBlockElem>> b;
        b.push_back(std::make_unique<TThreadBlockElem>(&e, false, "r0"));
        b.push_back(std::make_unique<TThreadBlockElem>(&e, true, "w0"));
        b.push_back(std::make_unique<TThreadBlockElem>(&e, false, "r1"));
        b.push_back(std::make_unique<TThreadBlockElem>(&e, true, "w1"));
        b.push_back(std::make_unique<TThreadBlockElem>(&e, false, "r2"));
        EXPECT_EQ(e.NumBloqueosLectura(), 3);
        EXPECT_EQ(e.NumBloqueosEscritura(), 2);
        // In many of these orders a read taken first outlives the writes taken after it, or a
        // write goes before the reads nested in it. The counts must reach zero all the same.
        for (int i : orden)
            b[i].reset();
        EXPECT_EQ(e.NumBloqueosLectura(), 0);
        EXPECT_EQ(e.NumBloqueosEscritura(), 0);
        ++casos;
    } while (std::next_permutation(orden.begin(), orden.end()));
    EXPECT_EQ(casos, 120);

    // More blocks than the handheld's three-bit counters held, released out of order on several threads.
    std::vector<std::future<void>> hilos;
    // Three threads hold up to 60 read blocks between them. h is captured by value because the
    // loop variable changes while the threads run.
    for (int h = 0; h < 3; ++h)
        hilos.push_back(EnHilo([&e, h] {
            std::vector<std::unique_ptr<TThreadBlockElem>> b;
            for (int i = 0; i < 20; ++i)
                b.push_back(std::make_unique<TThreadBlockElem>(&e, false, "muchos"));
            // A fixed seed per thread gives the same shuffle on each run of a given library. Only
            // the pointers move; the blocks are released when b goes out of scope.
            std::mt19937 azar(static_cast<unsigned>(h));
            std::shuffle(b.begin(), b.end(), azar);
        }));
    for (auto& f : hilos)
        ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(e.Blockeado());
}

// One wait to provoke: whether the waiting thread asks for a write or a read, the element's type
// code, and the text the log must then contain.
struct CasoEspera {
    bool escritura;
    int tipo;
    const char* esperado;
};

class ElementBlockWait : public test_support::TempFolderTest, public ::testing::WithParamInterface<CasoEspera> {};

TEST_P(ElementBlockWait, AWaitIsLoggedWithItsFieldsAndGoesOnUnforced) {
    const CasoEspera k = GetParam();
    test_support::CapturedProgramLog log(P("log.txt"));
    // Expected lines include empty last_reader fields, so names left by earlier tests on the same
    // type must not be there.
    TElementoGPS::DeleteGlobals();
    // A short interval makes the repeated report come quickly. The setting is static and affects
    // blocks in other tests too, so it goes to 0 at the end.
    TThreadBlockElem::SetIntervaloAviso(20);
    TElementoGPS e(static_cast<TTipoObjetoGPS>(k.tipo), nullptr);
    std::atomic<bool> tomado{false};
    // The main thread holds a write, which makes both kinds of request from the other thread wait.
    auto dueno = std::make_unique<TThreadBlockElem>(&e, true, "dueno");
    auto espera = EnHilo([&] {
        TThreadBlockElem b(&e, k.escritura, "espera");
        tomado = true;
    });
    // Two lines: the wait is reported again while it goes on, and the holder keeps its block.
    ASSERT_TRUE(test_support::WaitUntil([&] {
        const std::string t = log.Text();
        // The second search starts one character after the first match, so it can only succeed on
        // another report.
        const size_t a = t.find(k.esperado);
        return a != std::string::npos && t.find(k.esperado, a + 1) != std::string::npos;
    })) << log.Text();
    EXPECT_FALSE(tomado);
    EXPECT_EQ(e.NumBloqueosEscritura(), 1);
    // Type codes from 85 on are not traced.
    EXPECT_EQ(log.Text().find("last_reader0") == std::string::npos, k.tipo >= TThreadBlockElem::kTiposTrazados);
    dueno.reset();
    ASSERT_EQ(espera.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(tomado);
    EXPECT_FALSE(e.Blockeado());
    TThreadBlockElem::SetIntervaloAviso(0);
}

// The trace names the thread that asks before it gets its block: in the write case last_writer is
// already "espera" although "dueno" still holds the element. In the read case the request goes to
// last_reader0, and last_writer stays "dueno".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ElementBlockWait,
    ::testing::Values(CasoEspera{true, 3,
                                 "Block error W in TThreadBlockElem nblw=1 nblr=0 typ=3 deb=espera last_reader0= "
                                 "last_reader1= last_writer=espera"},
                      CasoEspera{false, 3,
                                 "Block R error in TThreadBlockElem nblw=1 nblr=0\r\n typ=3 deb=espera "
                                 "last_reader0=espera last_reader1= last_writer=dueno"},
                      CasoEspera{true, 200, "Block error W in TThreadBlockElem nblw=1 nblr=0 typ=200 deb=espera"}),
    [](const ::testing::TestParamInfo<CasoEspera>& i) {
        // Gives names such as WriteType3 and ReadType3. They must differ from each other and use
        // only letters, digits and underscores, as GoogleTest requires.
        return std::string(i.param.escritura ? "Write" : "Read") + "Type" + std::to_string(i.param.tipo);
    });

TEST(ElementBlock, WritersExcludeEveryoneUnderLoad) {
    TElementoGPS elementos[2] = {TElementoGPS(OBJ_TRACK, nullptr), TElementoGPS(OBJ_TRACK, nullptr)};
    // Count the readers and writers inside each element, apart from the element's own counters, so
    // that the block is not checked against itself.
    std::atomic<int> dentro_l[2] = {0, 0};
    std::atomic<int> dentro_e[2] = {0, 0};
    std::atomic<int> fallos{0};
    std::vector<std::future<void>> hilos;
    for (int h = 0; h < 4; ++h)
        hilos.push_back(EnHilo([&, h] {
            std::mt19937 azar(static_cast<unsigned>(h) + 7u);
            for (int i = 0; i < 3000; ++i) {
                const int n = static_cast<int>(azar() % 2);
                TElementoGPS* e = &elementos[n];
                // About one turn in four writes; the rest read, so that readers overlap often and
                // writers still get in their way.
                if (azar() % 4 == 0) {
                    TThreadBlockElem w(e, true, "carga");
                    TThreadBlockElem anidado(e, false, "carga");
                    // fetch_add returns the value from before, so anything but 0 means that
                    // another writer is inside. The nested read of this same thread is not added
                    // to dentro_l and cannot raise a false alarm.
                    if (dentro_e[n].fetch_add(1) != 0 || dentro_l[n].load() != 0) ++fallos;
                    dentro_e[n].fetch_sub(1);
                } else {
                    TThreadBlockElem r(e, false, "carga");
                    TThreadBlockElem anidado(e, false, "carga");
                    // A reader announces itself before it looks for writers, and a writer does the
                    // same before it looks for readers. If the two ever overlapped, the one that
                    // came second would see the other, so no overlap between the marks goes
                    // unnoticed.
                    dentro_l[n].fetch_add(1);
                    if (dentro_e[n].load() != 0) ++fallos;
                    dentro_l[n].fetch_sub(1);
                }
            }
        }));
    // Each thread must finish its 3000 turns within the limit, so a lost wake-up or a deadlock
    // between nested blocks also fails the test.
    for (auto& f : hilos)
        ASSERT_EQ(f.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(fallos, 0);
    EXPECT_FALSE(elementos[0].Blockeado());
    EXPECT_FALSE(elementos[1].Blockeado());
}

} // namespace
