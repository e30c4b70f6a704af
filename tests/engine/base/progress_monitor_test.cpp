// Tests of progress monitors: percentage with and without a running child, stop requests up and down the
// chain, cancel functions, the interruptible sleep and the joined status text.
#include "base/progress_monitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "base/threads.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cast drops the fraction of a millisecond, which is why the lower bounds in these tests are
// one below the sleep they check: 29 for 30, 19 for 20.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(ProgressMonitor, FreshMonitorShowsZeroPercent) {
    TMonitorProc m;
    // Before Start the counter stands at -1, yet the percentage is 0 and not -10.
    EXPECT_EQ(m.done.load(), -1);
    EXPECT_EQ(m.total.load(), 10);
    EXPECT_FLOAT_EQ(m.Porcentaje(), 0.0f);
    EXPECT_TRUE(m.VersionFuncCancel());
}

TEST(ProgressMonitor, PercentageCountsTheRunningChildsShare) {
    TMonitorProc parent;
    parent.Start(200);
    EXPECT_TRUE(parent.Incre(50));
    EXPECT_FLOAT_EQ(parent.Porcentaje(), 25.0f);
    {
        // The child stands for 100 of the parent's 200 steps, however many steps it counts for
        // itself.
        TMonitorProcHijo child(&parent, 100);
        child.Start(10);
        child.Incre(5);
        EXPECT_FLOAT_EQ(child.Porcentaje(), 50.0f);
        EXPECT_FLOAT_EQ(parent.Porcentaje(), 50.0f); // (50 + 50% of 100) / 200
    }
    // The finished child hands its whole share to the parent.
    EXPECT_FLOAT_EQ(parent.Porcentaje(), 75.0f);
    // The full 100 steps are added, 50 + 100, although the child stopped at 5 of its 10.
    EXPECT_EQ(parent.done.load(), 150);
}

TEST(ProgressMonitor, NonPositiveTotalGivesZero) {
    TMonitorProc m;
    // A total of 0 must not lead to a division by zero.
    m.Start(0);
    m.Incre(5);
    EXPECT_FLOAT_EQ(m.Porcentaje(), 0.0f);
}

TEST(ProgressMonitor, CancelReachesTheChildAndRunsTheCancelFunctionOncePerCall) {
    TMonitorProc parent;
    int calls = 0;
    parent.SetFuncCancel([](void* data) { ++*static_cast<int*>(data); }, &calls);
    parent.Start(100);
    TMonitorProcHijo child(&parent, 50);
    child.Start(10);
    EXPECT_TRUE(child.Incre(1));
    // Cancelar sets the stop of the linked child too, so the child's next Incre answers false and
    // its loop can end.
    parent.Cancelar();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(child.stop.load());
    EXPECT_FALSE(child.Incre(1));
    EXPECT_TRUE(child.HayStop());
    // The monitor is already stopped, but the cancel function runs again: there is no once-only
    // guard.
    parent.Cancelar();
    EXPECT_EQ(calls, 2);
}

TEST(ProgressMonitor, ChildSeesAStopOfAnyParentAndHandsItsOwnStopBack) {
    TMonitorProc top;
    TMonitorProcHijo middle(&top, 10);
    {
        // The inner scope ends the leaf before its parents, because a child hands its stop back
        // when it is destroyed. Until then middle stays unstopped.
        TMonitorProcHijo leaf(&middle, 5);
        top.stop = true; // set directly: not passed down, but seen up the chain
        EXPECT_FALSE(leaf.stop.load());
        EXPECT_TRUE(leaf.HayStop());
        EXPECT_FALSE(leaf.Incre(1));
        // Cleared so that the stop found in middle later can only come from the leaf.
        top.stop = false;
        leaf.Cancelar();
        EXPECT_FALSE(middle.stop.load());
    }
    EXPECT_TRUE(middle.stop.load());
}

TEST(ProgressMonitor, ChildTakesTheParentsStopWhenMade) {
    TMonitorProc parent;
    parent.Cancelar();
    // The stop came before this child existed, so Cancelar could not reach it; the constructor has
    // to take it over.
    TMonitorProcHijo child(&parent, 10);
    EXPECT_TRUE(child.stop.load());
}

TEST(ProgressMonitor, NullMonitorFormsAreSafe) {
    TMonitorProc::Start(nullptr, 10);
    // Without a monitor Incre answers false, as it does after a stop. HayStop also answers false,
    // which there means that no stop was asked for.
    EXPECT_FALSE(TMonitorProc::Incre(nullptr, 1));
    EXPECT_FALSE(TMonitorProc::HayStop(nullptr));
    auto start = Clock::now();
    // There is nothing to watch without a monitor, but the full time is still slept.
    TMonitorProc::Sleep(nullptr, 20);
    EXPECT_GE(ElapsedMs(start), 19);
    TMonitorProcHijo orphan(nullptr, 10);
    EXPECT_FALSE(orphan.HayStop());
}

TEST(ProgressMonitor, TextJoinsStepDetailAndRunningChild) {
    TMonitorProc parent;
    parent.texto = "Loading";
    EXPECT_STREQ(parent.Texto_Proceso(true).c_str(), "Loading");
    TMonitorProcHijo child(&parent, 10);
    child.texto = "Reading";
    EXPECT_STREQ(parent.Texto_Proceso(true).c_str(), "Loading Reading");
    EXPECT_STREQ(parent.Texto_Proceso(false).c_str(), "Loading");
    parent.detalle = "map.rmap";
    // The detail follows its step after two blanks, the child's text after one.
    EXPECT_STREQ(parent.Texto_Proceso(true).c_str(), "Loading  map.rmap Reading");
    child.texto = "";
    // An empty child text adds nothing, not even its separating blank.
    EXPECT_STREQ(parent.Texto_Proceso(true).c_str(), "Loading  map.rmap");
    parent.DeleteStr();
    EXPECT_TRUE(parent.texto.IsEmpty());
    EXPECT_TRUE(parent.detalle.IsEmpty());
}

TEST(ProgressMonitor, ShortSleepSleepsOnceForItsWholeTime) {
    TMonitorProc m;
    auto start = Clock::now();
    m.Sleep(30);
    long waited = ElapsedMs(start);
    EXPECT_GE(waited, 29);
    EXPECT_LT(waited, 1000);
}

TEST(ProgressMonitor, SleepReturnsEarlyWhenQuitOrStoppedAndShowsItselfWhenAsked) {
    TMonitorProc m;
    // The quit flag ends a sleep just as a stop does.
    m.quit = true;
    auto start = Clock::now();
    m.Sleep(5000);
    EXPECT_LT(ElapsedMs(start), 1000);

    TMonitorProc shown;
    // Sleeps 50 ms in slices of 10 ms; the third argument makes the monitor show the sleep as its
    // own progress.
    shown.Sleep(50, 10, true);
    EXPECT_STREQ(shown.texto.Get().c_str(), "TMonitorProc::Sleep");
    EXPECT_EQ(shown.total.load(), 50);
    EXPECT_EQ(shown.done.load(), 40); // four full slices counted, the last part slept without counting

    TMonitorProc zeroSlice; // a slice of 0 means the default slice, it does not spin forever
    start = Clock::now();
    zeroSlice.Sleep(30, 0);
    EXPECT_GE(ElapsedMs(start), 29);
}

// Cancels the monitor from a second thread once go is set. It holds the monitor by reference, so
// the test waits for the thread before the monitor goes out of scope.
class Canceller : public TThreadZVK {
public:
    explicit Canceller(TMonitorProc& m) : TThreadZVK("Canceller"), m(m) {}
    void Run() override {
        go.WaitForSingleObject(5000);
        m.Cancelar();
    }
    TMonitorProc& m;
    TEventZVK go;
};

TEST(ProgressMonitor, SleepWakesWithinASliceOfACancelFromAnotherThread) {
    TMonitorProc m;
    Canceller canceller(m);
    ASSERT_TRUE(canceller.Start());
    auto start = Clock::now();
    canceller.go.SetEvent();
    // Slept to the end this would take 3000 ms, so staying below 1000 proves that the cancel woke
    // it.
    m.Sleep(3000);
    EXPECT_LT(ElapsedMs(start), 1000);
    EXPECT_TRUE(m.HayStop());
    canceller.WaitEnd(-1);
}

TEST(ProgressMonitor, ResetUnlinksAChildSoThatNeitherSideKeepsADanglingLink) {
    // Made with new so that the test can delete parent and child in either order.
    auto* parent = new TMonitorProc;
    parent->Start(100);
    {
        TMonitorProcHijo child(parent, 40);
        // Cuts the link on both sides: the parent no longer counts the child's share or shows its
        // text, and the child's end leaves the parent's counter at 0.
        child.Reset();
        EXPECT_FLOAT_EQ(parent->Porcentaje(), 0.0f);
        EXPECT_STREQ(parent->Texto_Proceso(true).c_str(), "");
    }
    EXPECT_EQ(parent->done.load(), 0); // an unlinked child hands nothing back
    // A parent that goes first leaves its child without a parent.
    auto* child = new TMonitorProcHijo(parent, 40);
    delete parent;
    EXPECT_FALSE(child->HayStop());
    delete child; // AddressSanitizer reports any touch of the freed parent
}

TEST(ProgressMonitor, CopyTakesCountersTextsAndFlags) {
    TMonitorProc m;
    m.Start(80);
    m.Incre(20);
    m.texto = "Step";
    m.detalle = "detail";
    m.noAnimation = 1;
    TMonitorProc copy(m);
    EXPECT_EQ(copy.done.load(), 20);
    EXPECT_EQ(copy.total.load(), 80);
    EXPECT_STREQ(copy.Texto_Proceso(false).c_str(), "Step  detail");
    EXPECT_EQ(copy.noAnimation, 1);
    // Worked out from the copied counters: 20 of 80.
    EXPECT_FLOAT_EQ(copy.Porcentaje(), 25.0f);
}

class CountingMonitor : public TMonitorProc {
public:
    // Counts the refreshes instead of drawing, so the test can see which calls reach the parent.
    void Actu() override { ++refreshes; }
    int refreshes = 0;
};

TEST(ProgressMonitor, ChildPassesRefreshRequestsToItsParent) {
    CountingMonitor parent;
    TMonitorProcHijo child(&parent, 10);
    child.SetNpasos(3);
    // The child keeps its own count of 3, while the refresh it causes arrives at the parent.
    EXPECT_EQ(child.done.load(), 3);
    EXPECT_EQ(parent.refreshes, 1);
    parent.SetNpasos(1);
    EXPECT_EQ(parent.refreshes, 2);
}

TEST(ProgressMonitor, MonitorLockIsMadeAgainAfterDeleteGlobals) {
    TMonitorProc m;
    m.texto = "before";
    // Called while a monitor is still alive, so the next change of a text has to make the lock
    // anew.
    TMonitorProc::DeleteGlobals();
    m.texto = "after";
    EXPECT_STREQ(m.texto.Get().c_str(), "after");
}

} // namespace
