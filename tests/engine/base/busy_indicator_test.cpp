// Tests of the busy indicator: one showing however often it is asked, the application's callback, the main
// thread only, and the pause after hiding without a callback (stepped with an injected tick).
#include "base/busy_indicator.h"
#include "platform/cursor_platform.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/threads.h"
#include "base/time_values.h"

namespace {

// One tick serves all the tests of the process and is not reset between them: SetUp only adds to
// it, so a test that leaves it small, like the wrap test, does no harm to the next.
uint32_t g_tick = 0;
uint32_t Tick() {
    return g_tick;
}

struct Calls {
    std::vector<bool> shown;
};

void Record(void* user, bool on) {
    static_cast<Calls*>(user)->shown.push_back(on);
}

// Every test starts with the indicator off, no callback and a tick far from any earlier hiding.
class BusyIndicator : public ::testing::Test {
protected:
    void SetUp() override {
        // The callback goes first, so that hiding a leftover indicator cannot call Record with a
        // Calls that died with an earlier test. The second jump of the tick puts any hiding done
        // here far outside the 200 ms pause.
        TRelojTierra::SetCallbackRelojTierra(nullptr, nullptr);
        g_tick += 100000;
        GetTickCountAdv_SetSource(Tick);
        TRelojTierra(false).Desactiva();
        g_tick += 100000;
        // The arrow is the mark of an untouched cursor: hiding without a callback leaves kNinguno,
        // so a test that still reads kFlecha knows the system cursor was not used.
        SetCursorSistema(TCursorSistema::kFlecha);
    }
    void TearDown() override {
        TRelojTierra(false).Desactiva();
        TRelojTierra::SetCallbackRelojTierra(nullptr, nullptr);
        TRelojTierra::SetCallback_DebugTimeEx(nullptr, nullptr);
        GetTickCountAdv_SetSource(nullptr);
    }
};

TEST_F(BusyIndicator, CallbackShowsOnceForNestedGuardsAndHidesOnDestruction) {
    Calls calls;
    TRelojTierra::SetCallbackRelojTierra(Record, &calls);
    {
        TRelojTierra outer;
        EXPECT_TRUE(TRelojTierra::isOn());
        outer.Activa(); // already on
        TRelojTierra inner(true);
        EXPECT_EQ(calls.shown, std::vector<bool>{true});
        EXPECT_EQ(GetCursorSistema(), TCursorSistema::kFlecha); // the callback draws it, not the system cursor
    }
    EXPECT_FALSE(TRelojTierra::isOn());
    // Three requests and two destructors gave one true and one false, since only a change of state
    // reaches the callback.
    EXPECT_EQ(calls.shown, (std::vector<bool>{true, false}));
}

TEST_F(BusyIndicator, GuardBuiltWithoutShowWaitsForActiva) {
    Calls calls;
    TRelojTierra::SetCallbackRelojTierra(Record, &calls);
    // Declared after calls and so destroyed before it: the false sent by the guard's destructor
    // still finds a living vector. The other tests with a callback keep the same order.
    TRelojTierra guard(false);
    EXPECT_FALSE(TRelojTierra::isOn());
    EXPECT_TRUE(calls.shown.empty());
    guard.Desactiva(); // off: nothing
    EXPECT_TRUE(calls.shown.empty());
    guard.Activa();
    EXPECT_EQ(calls.shown, std::vector<bool>{true});
}

class Worker : public TThreadZVK {
public:
    Worker() : TThreadZVK("BusyWorker") {}
    void Run() override {
        TRelojTierra guard;
        shownOnWorker = TRelojTierra::isOn();
        guard.Activa(true);
        shownOnWorker = shownOnWorker || TRelojTierra::isOn();
    }
    // Starts as true so that a thread whose Run never ran fails the test. Run overwrites it, then
    // tries the second way of showing, Activa(true).
    bool shownOnWorker = true;
};

TEST_F(BusyIndicator, WorkerThreadsNeitherShowNorHideIt) {
    Calls calls;
    TRelojTierra::SetCallbackRelojTierra(Record, &calls);
    {
        Worker w;
        ASSERT_TRUE(w.Start());
        // The flag is a plain bool without a lock, so it may be read only once the thread has
        // ended.
        w.WaitEnd(-1);
        EXPECT_FALSE(w.shownOnWorker);
    }
    EXPECT_TRUE(calls.shown.empty());
    EXPECT_EQ(GetCursorSistema(), TCursorSistema::kFlecha);

    TRelojTierra mainGuard;
    {
        Worker w; // its guard's destructor must not hide the main thread's indicator
        ASSERT_TRUE(w.Start());
        w.WaitEnd(-1);
    }
    EXPECT_TRUE(TRelojTierra::isOn());
    EXPECT_EQ(calls.shown, std::vector<bool>{true});
}

TEST_F(BusyIndicator, WithoutCallbackTheSystemCursorShowsWaitOrStarting) {
    struct Case {
        bool starting;
        TCursorSistema shape;
    };
    for (Case c : {Case{false, TCursorSistema::kEspera}, Case{true, TCursorSistema::kArranque}}) {
        // Steps over the pause left by the previous round's hiding; at an unchanged tick the
        // second case would not be shown.
        g_tick += 1000;
        TRelojTierra guard(false);
        guard.Activa(c.starting);
        EXPECT_TRUE(TRelojTierra::isOn());
        EXPECT_EQ(GetCursorSistema(), c.shape);
        guard.Desactiva();
        EXPECT_FALSE(TRelojTierra::isOn());
        EXPECT_EQ(GetCursorSistema(), TCursorSistema::kNinguno);
    }
}

TEST_F(BusyIndicator, WithoutCallbackNotShownAgainWithin200msOfHiding) {
    {
        TRelojTierra guard;
        ASSERT_TRUE(TRelojTierra::isOn());
    }
    // 199 ms after the hiding, the last tick at which a new guard is still refused.
    g_tick += TRelojTierra::kPausaTrasOcultarMs - 1;
    {
        TRelojTierra guard;
        EXPECT_FALSE(TRelojTierra::isOn());
        EXPECT_EQ(GetCursorSistema(), TCursorSistema::kNinguno);
    }
    g_tick += 1; // 200 ms after the hiding
    // The refused guard above was also destroyed, at 199 ms. This one shows only if that
    // destructor did not start a new pause.
    TRelojTierra guard;
    EXPECT_TRUE(TRelojTierra::isOn());
    EXPECT_EQ(GetCursorSistema(), TCursorSistema::kEspera);
}

TEST_F(BusyIndicator, PauseAfterHidingHoldsAcrossTheTickWrap) {
    // 16 ms before the 32-bit tick wraps. Unsigned subtraction still gives the true distance, 0x20
    // - 0xFFFFFFF0 = 48, while comparing the ticks directly would put the new one far before the
    // hiding.
    g_tick = 0xFFFFFFF0u;
    { TRelojTierra guard; }
    g_tick = 0x20; // 48 ms later, past the wrap
    {
        TRelojTierra guard;
        EXPECT_FALSE(TRelojTierra::isOn());
    }
    g_tick = 0x20 + TRelojTierra::kPausaTrasOcultarMs;
    TRelojTierra guard;
    EXPECT_TRUE(TRelojTierra::isOn());
}

TEST_F(BusyIndicator, DebugCallbackKeepsItsOwnUserData) {
    Calls calls;
    int other = 0;
    TRelojTierra::SetCallbackRelojTierra(Record, &calls);
    auto debug = [](void*, const char*, uint32_t) {};
    // Each callback has its own user pointer. If this call replaced the one given with Record, the
    // guard below would make Record treat an int as a Calls.
    TRelojTierra::SetCallback_DebugTimeEx(debug, &other);
    EXPECT_EQ(TRelojTierra::GetCallback_DebugTimeEx(), static_cast<TRelojTierra::TFuncDebugTime>(debug));
    { TRelojTierra guard; } // Record would crash on &other
    EXPECT_EQ(calls.shown, (std::vector<bool>{true, false}));
    EXPECT_TRUE(TRelojTierra::vaOk());
}

} // namespace
