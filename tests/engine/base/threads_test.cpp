// Tests of the thread base, critical sections, events, the main-thread identity and the posted-jobs worker.
// Threads are waited for through events with a bound, never by sleeping.
#include "base/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "base/deferred_calls.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/threads_jobs.h"
#include "test_support/program_log_capture.h"
#include "test_support/wait_until.h"

namespace {

// One value serves two sides: tests give up on an event after it, and most helper threads leave
// their own waits after it, so a failed test does not leave a thread blocked for good.
constexpr uint32_t kBoundMs = 5000; // generous bound for anything a test waits for

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot bend a measured wait. The
// cast truncates: 1999.9 ms comes back as 1999.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A thread that signals when it runs and then waits to be released.
class GateThread : public TThreadZVK {
public:
    explicit GateThread(const char* name = "GateThread") : TThreadZVK(name) {}
    // The identity is stored before entered is set, so a test that has waited for entered may read
    // ranOnMainThread. The wait for release is bounded, so Run also ends if a failed ASSERT leaves
    // the test before it sets the event.
    void Run() override {
        ranOnMainThread = TThreadZVK::InMainThreadNow();
        entered.SetEvent();
        release.WaitForSingleObject(kBoundMs);
        // An int, which nothing in Run catches, so it leaves Run and reaches the code of the
        // thread base that called it.
        if (throwAtEnd) throw 42;
    }
    TEventZVK entered;
    TEventZVK release;
    // Starts as true, so the EXPECT_FALSE in the main-thread test passes only if Run has really
    // written the answer.
    std::atomic<bool> ranOnMainThread{true};
    // A plain bool that the thread reads without a lock: set it before Start.
    bool throwAtEnd = false;
};

TEST(Threads, StatesGoFromCreatedThroughRunningToFinished) {
    GateThread t;
    EXPECT_EQ(t.GetState(), TThreadZVK::kCreated);
    t.WaitEnd(1000); // a thread never started: returns at once
    ASSERT_TRUE(t.Start());
    // Once entered is signalled the thread sits inside Run at its wait for release, so kRunning is
    // a steady state here and not a matter of timing.
    ASSERT_EQ(t.entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    EXPECT_EQ(t.GetState(), TThreadZVK::kRunning);
    EXPECT_NE(t.GetThreadId(), 0u);
    t.release.SetEvent();
    t.WaitEnd(static_cast<int>(kBoundMs));
    EXPECT_EQ(t.GetState(), TThreadZVK::kFinished);
}

TEST(Threads, ExceptionLeavingRunEndsTheThreadAsFinished) {
    GateThread t;
    t.throwAtEnd = true;
    ASSERT_TRUE(t.Start());
    // Set without waiting for entered: the event keeps its signal until a wait takes it, so Run
    // passes straight on to the throw whichever side comes first.
    t.release.SetEvent();
    t.WaitEnd(-1);
    EXPECT_EQ(t.GetState(), TThreadZVK::kFinished);
}

// The test body itself must run on the main thread, so the test program has to run its tests on
// the thread that loaded it. The started thread asks the same question from inside Run and must
// get the opposite answer.
TEST(Threads, MainThreadIsTheLoadingThreadAndNoStartedThread) {
    EXPECT_TRUE(TThreadZVK::InMainThreadNow());
    EXPECT_TRUE(TThreadZVK::VerifyInMainThreadNow());
    GateThread t;
    ASSERT_TRUE(t.Start());
    ASSERT_EQ(t.entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    EXPECT_FALSE(t.ranOnMainThread.load());
    t.release.SetEvent();
    t.WaitEnd(-1);
}

TEST(Threads, WaitEndGivesUpAfterItsBoundWhileTheThreadGoesOn) {
    GateThread t;
    ASSERT_TRUE(t.Start());
    ASSERT_EQ(t.entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    auto start = Clock::now();
    // The thread would hold on for up to 5000 ms, ten times this bound, so kRunning afterwards
    // shows that the wait gave up and not that the thread was slow to end. The limits of 450 and
    // 1500 ms leave room for coarse timers and a busy machine.
    t.WaitEnd(500);
    long waited = ElapsedMs(start);
    EXPECT_GE(waited, 450);
    EXPECT_LT(waited, 1500);
    EXPECT_EQ(t.GetState(), TThreadZVK::kRunning);
    t.release.SetEvent();
    t.WaitEnd(-1);
    EXPECT_EQ(t.GetState(), TThreadZVK::kFinished);
}

TEST(Threads, WaitEndReturnsAsSoonAsTheThreadEnds) {
    GateThread t;
    ASSERT_TRUE(t.Start());
    t.release.SetEvent();
    auto start = Clock::now();
    // Release is already signalled, so Run ends almost at once. A wait that slept out its whole
    // bound would take 60 s and miss the 5 s limit by far.
    t.WaitEnd(60000);
    EXPECT_LT(ElapsedMs(start), 5000);
    EXPECT_EQ(t.GetState(), TThreadZVK::kFinished);
}

TEST(Threads, SecondStartWhileRunningIsRefused) {
    GateThread t;
    ASSERT_TRUE(t.Start());
    // Run cannot have ended yet, since release is set further down, so this call meets a live
    // thread however the two are scheduled.
    EXPECT_FALSE(t.Start());
    t.release.SetEvent();
    t.WaitEnd(-1);
}

// The order of the calls matters. 9 and -1 lie outside the known levels and must leave the 4 set
// just before them, which shows that they are ignored and not clamped to the nearest level. The
// later change to 7 shows that the thread still takes valid levels.
TEST(Threads, PriorityLevelsMapToSystemPrioritiesAndOthersAreIgnored) {
    GateThread t;
    t.SetPriority(TThreadZVK::kLowest); // not started: left alone
    // 3 is what a thread reports when no level has been applied; the kLowest asked for before
    // Start has left no trace.
    EXPECT_EQ(t.GetSystemPriority(), 3);
    ASSERT_TRUE(t.Start());
    ASSERT_EQ(t.entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    t.SetPriority(TThreadZVK::kBelowNormal);
    EXPECT_EQ(t.GetSystemPriority(), 4);
    t.SetPriority(9);
    EXPECT_EQ(t.GetSystemPriority(), 4);
    t.SetPriority(-1);
    EXPECT_EQ(t.GetSystemPriority(), 4);
    t.SetPriority(TThreadZVK::kIdle);
    EXPECT_EQ(t.GetSystemPriority(), 7);
    t.release.SetEvent();
    t.WaitEnd(-1);
}

// ---------------------------------------------------------------------------------------------------------------
// Deleting a thread object whose thread still runs.

std::atomic<int> g_orphanDestroyed{0};
// Null makes the destructors below count only. When set, it must point to an event that is still
// alive when the destructor signals it, because the tests keep that event on their own stack.
TEventZVK* g_orphanDestroyedEvent = nullptr;

// Uses its own members after the owner has given up waiting for it.
class SlowToStopThread : public TThreadZVK {
public:
    // The buffer lives on the heap apart from the object, so Run's late writes to it would be
    // caught as a use of freed memory if the destructor had come too early.
    SlowToStopThread() : TThreadZVK("SlowToStop"), buffer(new char[4096]) {}
    // The count goes up before the event is set, so a test woken by the event reads the new count.
    ~SlowToStopThread() override {
        delete[] buffer;
        ++g_orphanDestroyed;
        if (g_orphanDestroyedEvent) g_orphanDestroyedEvent->SetEvent();
    }
    // Runs in stages that the test steps through: it reports entry, waits for the stop, waits
    // again as if it had ignored the stop, and then uses its state.
    void Run() override {
        entered.SetEvent();
        // The flag is tested again after each wake-up, so the owner must set stopRequested before
        // release. In the other order the thread could take the signal, still see false, and wait
        // up to another 5000 ms.
        while (!stopRequested.load())
            release.WaitForSingleObject(kBoundMs);
        // Ignored the stop for a while: goes on using its state.
        releaseAfterStop.WaitForSingleObject(kBoundMs);
        // From here Run touches memory owned by the derived class (buffer), the name kept by the
        // base class and a plain member (result), so freeing any part of the object too early
        // shows up.
        for (int i = 0; i < 4096; ++i)
            buffer[i] = static_cast<char>(i);
        // The text becomes "SlowToStop done", so result ends as 10 + 5 = 15.
        DString copy(GetName());
        copy << " done";
        result = copy.strlen();
    }
    char* buffer;
    std::atomic<bool> stopRequested{false};
    TEventZVK entered;
    TEventZVK release;
    TEventZVK releaseAfterStop;
    int result = 0;
};

// The 100 ms wait runs out while the thread is parked at releaseAfterStop, so delete meets a
// running thread. It must return without running the destructor, and the destructor must follow
// once Run has returned.
TEST(Threads, DeletingAThreadThatOutlivedItsBoundedWaitFreesItOnlyWhenItEnds) {
    TEventZVK destroyed;
    g_orphanDestroyedEvent = &destroyed;
    g_orphanDestroyed = 0;

    auto* t = new SlowToStopThread;
    ASSERT_TRUE(t->Start());
    ASSERT_EQ(t->entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    // The owner's stop: flag, event, bounded wait, delete.
    t->stopRequested = true;
    t->release.SetEvent();
    t->WaitEnd(100);
    ASSERT_EQ(t->GetState(), TThreadZVK::kRunning);
    // Taken while t is still valid to go through. The event lies inside the object, so setting it
    // after the delete relies on the object living on until its thread has ended.
    TEventZVK& releaseAfterStop = t->releaseAfterStop;
    delete t;
    EXPECT_EQ(g_orphanDestroyed.load(), 0); // still running: not destroyed under its thread

    // The thread goes on with its members (AddressSanitizer reports any use of freed memory) and frees itself.
    releaseAfterStop.SetEvent();
    // Waits for the destructor itself, not for the end of Run: the event is set in there after the
    // count, so the check for 1 below cannot come too early.
    ASSERT_EQ(destroyed.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    EXPECT_EQ(g_orphanDestroyed.load(), 1);
    g_orphanDestroyedEvent = nullptr;
}

// All three signals are given up front, and the events keep them, so Run goes through without a
// stop. After WaitEnd no thread is left to take the object over, so the destructor must have run
// by the time delete returns.
TEST(Threads, DeletingAFinishedThreadFreesItAtOnce) {
    g_orphanDestroyed = 0;
    auto* t = new SlowToStopThread;
    ASSERT_TRUE(t->Start());
    t->stopRequested = true;
    t->release.SetEvent();
    t->releaseAfterStop.SetEvent();
    t->WaitEnd(-1);
    ASSERT_EQ(t->GetState(), TThreadZVK::kFinished);
    delete t;
    EXPECT_EQ(g_orphanDestroyed.load(), 1);
}

// No thread will ever come by to free this object, so a delete that handed it over would leak it
// and leave the count at 0.
TEST(Threads, DeletingANeverStartedThreadFreesItAtOnce) {
    g_orphanDestroyed = 0;
    delete new SlowToStopThread;
    EXPECT_EQ(g_orphanDestroyed.load(), 1);
}

// A thread class with another polymorphic base first: the thread base sits at an offset inside the object.
class MixedThread : public TBasePostExecute, public TThreadZVK {
public:
    // 1000 characters do not fit inside the string object, so the text is on the heap and the
    // append in Run would hit freed memory after a premature destruction.
    MixedThread() : TThreadZVK("MixedThread"), payload(1000, 'p') {}
    ~MixedThread() override {
        ++g_orphanDestroyed;
        if (g_orphanDestroyedEvent) g_orphanDestroyedEvent->SetEvent();
    }
    void Run() override {
        entered.SetEvent();
        release.WaitForSingleObject(kBoundMs);
        // Comes after the test has deleted the object, and is the access that the handover has to
        // keep valid.
        payload += " touched after the delete";
    }
    std::string payload;
    TEventZVK entered;
    TEventZVK release;
};

// Covers both ways of freeing: at once for an object never started (count 1), and by its own
// thread for a running one (count still 1 after the delete, 2 once Run has ended).
TEST(Threads, DeletingAThreadBehindAnotherBaseFreesTheWholeObject) {
    g_orphanDestroyed = 0;
    delete new MixedThread; // never started
    EXPECT_EQ(g_orphanDestroyed.load(), 1);

    TEventZVK ended;
    g_orphanDestroyedEvent = &ended;
    auto* t = new MixedThread;
    ASSERT_TRUE(t->Start());
    ASSERT_EQ(t->entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    TEventZVK& release = t->release;
    // The conversion moves the pointer to the thread part inside the object, so it is not the
    // address that new returned. The delete through it must still run the derived destructor and
    // give back the whole block.
    TThreadZVK* asThread = t;
    delete asThread; // running: handed over to its thread
    EXPECT_EQ(g_orphanDestroyed.load(), 1);
    release.SetEvent();
    ASSERT_EQ(ended.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    EXPECT_EQ(g_orphanDestroyed.load(), 2);
    g_orphanDestroyedEvent = nullptr;
}

// Stops in its destructor, so it also asks for the stop in RequestStop.
class SelfStoppingThread : public TThreadZVK {
public:
    SelfStoppingThread() : TThreadZVK("SelfStopping") {}
    // Asking for the stop here is enough when the destructor runs while the thread is still going.
    // When delete leaves a running object to its thread, this code runs after Run has ended, too
    // late to stop anything, and RequestStop has to do the asking.
    ~SelfStoppingThread() override {
        quit = true;
        wake.SetEvent();
        WaitEnd(2000);
        ++g_orphanDestroyed;
        if (g_orphanDestroyedEvent) g_orphanDestroyedEvent->SetEvent();
    }
    // The same two steps as in the destructor, in the same order: quit is already true when wake
    // releases the loop, so Run sees it on its next test. Both may run for one object, since
    // repeating them changes nothing.
    void RequestStop() override {
        quit = true;
        wake.SetEvent();
    }
    void Run() override {
        entered.SetEvent();
        while (!quit.load())
            wake.WaitForSingleObject(kBoundMs);
    }
    std::atomic<bool> quit{false};
    TEventZVK wake;
    TEventZVK entered;
};

// The test gives no stop signal of its own. If delete did not call RequestStop, Run would keep
// looping, the destructor would not follow, and the wait for destroyed would time out.
TEST(Threads, DeleteAsksARunningThreadToStopThroughRequestStop) {
    g_orphanDestroyed = 0;
    TEventZVK destroyed;
    g_orphanDestroyedEvent = &destroyed;
    auto* t = new SelfStoppingThread;
    ASSERT_TRUE(t->Start());
    ASSERT_EQ(t->entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    delete t;
    ASSERT_EQ(destroyed.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    EXPECT_EQ(g_orphanDestroyed.load(), 1);
    g_orphanDestroyedEvent = nullptr;
}

// A global and not a member, because the test reads it after the thread object is gone.
std::atomic<bool> g_stackThreadFinished{false};

// Run touches no member after entered. Members of a derived class are destroyed before the base
// destructor runs, so a member used later could be gone while the base still waits for the thread.
class StackThread : public TThreadZVK {
public:
    StackThread() : TThreadZVK("StackThread") {}
    void Run() override {
        entered.SetEvent();
        // Nobody sets this event, so the wait is a plain pause of 100 ms, during which the test
        // leaves the block and destroys the thread object.
        TEventZVK never;
        never.WaitForSingleObject(100);
        g_stackThreadFinished = true;
    }
    TEventZVK entered;
};

TEST(Threads, AThreadObjectOffTheHeapWaitsForItsThreadWhenDestroyed) {
    g_stackThreadFinished = false;
    {
        // Goes out of scope while Run is still in its pause. The flag can be true right after the
        // block only if the destructor held the test back until Run was done.
        StackThread t;
        ASSERT_TRUE(t.Start());
        ASSERT_EQ(t.entered.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    }
    EXPECT_TRUE(g_stackThreadFinished.load());
}

// Thread-local data whose clean-up, at the thread's exit after Run has returned, takes a while: what the
// HTTP and TLS libraries keep per thread.
std::atomic<bool> g_threadDataFreed{false};
struct SlowThreadData {
    bool used = false;
    // The 150 ms pause widens the gap between the return of Run and the real end of the thread,
    // which is what tells Join from WaitEnd. Threads that left used at false skip it, and the flag
    // is written last, when the clean-up is complete.
    ~SlowThreadData() {
        if (!used) return;
        TEventZVK never;
        never.WaitForSingleObject(150);
        g_threadDataFreed = true;
    }
};
// A separate instance per thread, destroyed when that thread exits; the one Run marks is not the
// test thread's.
thread_local SlowThreadData t_slowData;

class JoinableThread : public TThreadZVK {
public:
    explicit JoinableThread(bool joinable) : TThreadZVK("JoinableThread") {
        // Called in the constructor, and so before Start.
        if (joinable) MakeJoinable();
    }
    // The write marks this thread's own instance, so that its destructor does the slow clean-up
    // when the thread exits.
    void Run() override { t_slowData.used = true; }
};

// The flag turns true about 150 ms after Run has returned, so a Join that waited only for Run
// would find it still false.
TEST(Threads, JoinWaitsForTheThreadsLastCleanUp) {
    g_threadDataFreed = false;
    JoinableThread t(true);
    ASSERT_TRUE(t.Start());
    t.Join();
    EXPECT_TRUE(g_threadDataFreed.load()) << "Join returned before the thread's own data was freed";
    t.Join(); // a second Join finds the thread gone and returns at once
}

// Without MakeJoinable only the end of Run is promised, so the state is checked right after Join
// while the clean-up flag is polled for up to 5 s.
TEST(Threads, JoinOfADetachedThreadWaitsForRunAsWaitEndDoes) {
    g_threadDataFreed = false;
    JoinableThread t(false);
    ASSERT_TRUE(t.Start());
    t.Join();
    EXPECT_EQ(t.GetState(), TThreadZVK::kFinished);
    // Its clean-up goes on after Join: it ends within its bound all the same.
    EXPECT_TRUE(test_support::WaitUntil([] { return g_threadDataFreed.load(); }, std::chrono::seconds(5)));
}

// ---------------------------------------------------------------------------------------------------------------
// Events and critical sections

TEST(Events, AutoResetEventReleasesOneWaitAndTimesOutWith258) {
    // The waits of 0 ms are polls. They return 0 when a signal was pending, and take it, or 258
    // when the time ran out.
    TEventZVK e;
    EXPECT_EQ(e.WaitForSingleObject(0), 258u);
    e.SetEvent();
    EXPECT_EQ(e.WaitForSingleObject(0), 0u);
    EXPECT_EQ(e.WaitForSingleObject(10), 258u); // the signal was consumed
    e.SetEvent();
    // No wait lies between the two calls, so this drops a signal that is still pending.
    e.ResetEvent();
    EXPECT_EQ(e.WaitForSingleObject(0), 258u);
    EXPECT_NE(e.GetHandle(), nullptr);
}

// Tries the section from another thread.
bool TryFromOtherThread(TCriticalSectionZVK& cs) {
    // A second thread is needed because the section is reentrant: a try on the owner's own thread
    // would succeed and say nothing about others.
    class Trier : public TThreadZVK {
    public:
        explicit Trier(TCriticalSectionZVK& cs) : TThreadZVK("Trier"), cs(cs) {}
        void Run() override {
            got = cs.TryEntra();
            // Leaves at once what it entered, so a probe does not change the section and callers
            // can repeat it.
            if (got) cs.Sale();
            done.SetEvent();
        }
        TCriticalSectionZVK& cs;
        bool got = false;
        TEventZVK done;
    } trier(cs);
    EXPECT_TRUE(trier.Start());
    EXPECT_EQ(trier.done.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    // Keeps trier, a local object, in place until its thread has ended; got was written before
    // done was set.
    trier.WaitEnd(-1);
    return trier.got;
}

// Entering is counted. Two Entra and one TryEntra make three entries, so after two Sale one is
// left and others are still shut out; the third Sale opens the section.
TEST(CriticalSection, ReentrantForItsOwnerAndExclusiveForOthers) {
    TCriticalSectionZVK cs;
    DString info;
    cs.DebugInfo(info);
    EXPECT_STREQ(info.c_str(), "cs.OwningThread=0");
    cs.Entra();
    cs.Entra();
    EXPECT_TRUE(cs.TryEntra());
    info = "";
    cs.DebugInfo(info);
    // The section is held three deep here, so the 1 is not the number of entries.
    EXPECT_STREQ(info.c_str(), "cs.OwningThread=1");
    EXPECT_FALSE(TryFromOtherThread(cs));
    cs.Sale();
    cs.Sale();
    EXPECT_FALSE(TryFromOtherThread(cs)); // still entered once
    cs.Sale();
    EXPECT_TRUE(TryFromOtherThread(cs));
}

TEST(CriticalSection, ScopedLockReleasesAtScopeEndAndScopedUnlockReleasesInside) {
    TCriticalSectionZVK cs;
    {
        TCriticalSectionZVKEntra lock(&cs);
        EXPECT_TRUE(lock.IsEntered());
        EXPECT_FALSE(TryFromOtherThread(cs));
        {
            // Lets go of the section in its constructor and takes it again in its destructor, so
            // the probe succeeds inside this block and fails right after it.
            TCriticalSectionZVKSale unlock(&cs);
            EXPECT_TRUE(TryFromOtherThread(cs));
        }
        EXPECT_FALSE(TryFromOtherThread(cs));
        // An early release. The lock object remembers it through IsEntered, and its destructor
        // then runs with nothing entered.
        lock.Sale();
        EXPECT_FALSE(lock.IsEntered());
        EXPECT_TRUE(TryFromOtherThread(cs));
    }
    // With false the lock is bound to the section but not entered. It is declared after cs and so
    // destroyed first, which lets it leave the section while cs still exists.
    TCriticalSectionZVKEntra later(&cs, false);
    EXPECT_FALSE(later.IsEntered());
    EXPECT_TRUE(later.TryEntra());
    EXPECT_FALSE(TryFromOtherThread(cs));
}

// With a null section both Entra forms return false but TryEntra returns true, so true from
// TryEntra is no proof that anything is locked. Sale and the scoped unlock must accept null as
// well.
TEST(CriticalSection, ScopedLockWithoutSectionDoesNothing) {
    TCriticalSectionZVKEntra lock(nullptr, true);
    EXPECT_FALSE(lock.IsEntered());
    EXPECT_FALSE(lock.Entra());
    TMonitorProc monitor;
    EXPECT_FALSE(lock.Entra(&monitor));
    EXPECT_TRUE(lock.TryEntra());
    lock.Sale();
    TCriticalSectionZVKSale unlock(nullptr);
}

// Holds a section on its own thread until released.
class HolderThread : public TThreadZVK {
public:
    // Both cs and watch are borrowed and must outlive the thread. A null watch selects the plain
    // mode, in which the holder waits for release.
    HolderThread(TCriticalSectionZVK& cs, TMonitorProc* watch) : TThreadZVK("Holder"), cs(cs), watch(watch) {}
    void Run() override {
        cs.Entra();
        // Set after the section is entered, so a test that has seen it is sure to meet a taken
        // section.
        holding.SetEvent();
        if (watch) {
            // Lets go once the waiting side shows that it is blocked (bounded at 20 s).
            for (int i = 0; i < 400 && DString(watch->texto.Get()) != "Blocked at CriticalSection."; ++i)
                release.WaitForSingleObject(50);
        } else {
            release.WaitForSingleObject(kBoundMs);
        }
        cs.Sale();
    }
    TCriticalSectionZVK& cs;
    TMonitorProc* watch;
    TEventZVK holding;
    TEventZVK release;
};

// The monitor is cancelled before the attempt and the holder keeps the section for up to 5000 ms.
// A return without entry in under 2000 ms can therefore come only from the stopped monitor.
TEST(CriticalSection, MonitoredEntraEndsWithFalseWhenTheMonitorIsStopped) {
    TCriticalSectionZVK cs;
    HolderThread holder(cs, nullptr);
    ASSERT_TRUE(holder.Start());
    ASSERT_EQ(holder.holding.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    TMonitorProc monitor;
    monitor.Cancelar();
    auto start = Clock::now();
    TCriticalSectionZVKEntra lock(&cs, true, &monitor);
    EXPECT_FALSE(lock.IsEntered());
    EXPECT_LT(ElapsedMs(start), 2000);
    holder.release.SetEvent();
    holder.WaitEnd(-1);
}

TEST(CriticalSection, MonitoredEntraShowsBlockedAfterMoreThan100TriesThenEnters) {
    TCriticalSectionZVK cs;
    TMonitorProc monitor;
    // Differs from the text the holder looks for, so the holder cannot let go before the waiting
    // side has changed it.
    monitor.texto = "Loading";
    HolderThread holder(cs, &monitor);
    ASSERT_TRUE(holder.Start());
    ASSERT_EQ(holder.holding.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    auto start = Clock::now();
    // Built without entering, so that the monitored Entra below is the one attempt that is timed.
    TCriticalSectionZVKEntra lock(&cs, false);
    ASSERT_TRUE(lock.Entra(&monitor));
    long waited = ElapsedMs(start);
    // The holder released the section because of this text, and it is still there after the entry:
    // a successful Entra does not bring "Loading" back.
    EXPECT_STREQ(monitor.texto.Get().c_str(), "Blocked at CriticalSection.");
    EXPECT_GE(waited, 100 * 100); // more than 100 failed tries of 100 ms
    lock.Sale();
    holder.WaitEnd(-1);
}

// ---------------------------------------------------------------------------------------------------------------
// The start log line

TEST(Threads, StartLogsTheThreadIdAndNameWithoutTimeStamp) {
    test_support::TempFolder folder;
    // Must be in place before Start, which writes the line.
    test_support::CapturedProgramLog log(folder.Path("threads_log.txt"));
    GateThread t("NamedWorker");
    ASSERT_TRUE(t.Start());
    t.release.SetEvent();
    t.WaitEnd(-1);
    // The whole log is compared, so a time stamp or any further line would fail the test. The id
    // is read after the thread has ended, so it has to outlast the run.
    std::string expected = "\r\n*** TThreadZVK::Start " + std::to_string(t.GetThreadId()) + " NamedWorker";
    EXPECT_EQ(log.Text(), expected);
}

// ---------------------------------------------------------------------------------------------------------------
// The posted-jobs worker

struct JobLog {
    // Guards ran and completed, which are filled on different threads: the worker, the main thread
    // and, in one test, a JobDeleter.
    TCriticalSectionZVK lock;
    std::vector<std::string> ran;
    std::vector<std::string> completed;
    // This flag and the next start as false and are set only by a callback on the wrong thread, so
    // one violation among several jobs is enough to show.
    std::atomic<bool> workOnMainThread{false};
    std::atomic<bool> doneOffMainThread{false};
    TEventZVK blockerStarted;
    TEventZVK releaseBlocker;
    TEventZVK lastWorkDone;
};
// The callbacks are plain functions and reach the test's local log through this pointer. Set it
// before the first Post and keep it until the worker is deleted, since a running job still uses
// it.
JobLog* g_jobs = nullptr;

// The name selects what the job does: "throws" leaves before it is recorded, "blocker" holds the
// worker until the test lets go, and "last" reports once it has been recorded. Other names are
// just recorded.
void RecordWork(TFuncEventArgs* args) {
    // Carries the address of a string literal, which lives as long as the program, so a job may
    // outlast the function that made it.
    auto* name = reinterpret_cast<const char*>(args->event->value2);
    if (TThreadZVK::InMainThreadNow()) g_jobs->workOnMainThread = true;
    // The engine's containers report their faults by throwing the text.
    if (std::string(name) == "throws") throw "Error in a job";
    if (std::string(name) == "blocker") {
        g_jobs->blockerStarted.SetEvent();
        g_jobs->releaseBlocker.WaitForSingleObject(kBoundMs);
    }
    {
        TCriticalSectionZVKEntra lock(&g_jobs->lock);
        g_jobs->ran.push_back(name);
    }
    // Set after the entry is in ran and the lock is released, so a test woken by it finds the list
    // complete up to this job.
    if (std::string(name) == "last") g_jobs->lastWorkDone.SetEvent();
}

void RecordDone(TFuncEventArgs* args) {
    if (!TThreadZVK::InMainThreadNow()) g_jobs->doneOffMainThread = true;
    TCriticalSectionZVKEntra lock(&g_jobs->lock);
    g_jobs->completed.push_back(reinterpret_cast<const char*>(args->event->value2));
}

// With autoDelete true the queue frees the job; with false the caller keeps it and must delete it.
// The owner serves as an address to match jobs by, so the tests pass the addresses of local ints.
TThreadPost* MakeJob(const char* name, void* owner, bool autoDelete) {
    auto* job = new TThreadPost;
    job->work = TFuncEvent(RecordWork, nullptr, reinterpret_cast<intptr_t>(name));
    job->done = TFuncEvent(RecordDone, nullptr, reinterpret_cast<intptr_t>(name));
    job->owner = owner;
    job->autoDelete = autoDelete;
    return job;
}

// Runs beats on this (the main) thread until count completions arrived (bounded).
void BeatUntilCompleted(size_t count) {
    // The last work can be finished before its completion has been posted, so a single beat is not
    // enough and the loop beats again until the count is reached. It also returns when the bound
    // is over, without an error; the callers' comparison of completed then fails.
    auto start = Clock::now();
    for (;;) {
        TBasePostExecute::BeatTimer();
        {
            TCriticalSectionZVKEntra lock(&g_jobs->lock);
            if (g_jobs->completed.size() >= count) return;
        }
        if (ElapsedMs(start) > static_cast<long>(kBoundMs)) return;
        // Serves as a pause of 10 ms between beats. It would take a pending signal of "last", so
        // wait for that event before calling this function.
        g_jobs->lastWorkDone.WaitForSingleObject(10);
    }
}

TEST(PostedJobs, RunOneAtATimeInPostingOrderWithCompletionsOnTheMainThread) {
    JobLog log;
    g_jobs = &log;
    int ownerA = 0, ownerB = 0;
    TThreadColaPost::Post(MakeJob("blocker", &ownerA, true));
    // From here the worker is stuck in the blocker, so the next two jobs are sure to queue up
    // behind it and the order checked is the queue's own.
    ASSERT_EQ(log.blockerStarted.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    TThreadColaPost::Post(MakeJob("second", &ownerB, true));
    TThreadColaPost::Post(MakeJob("last", &ownerA, true));
    ASSERT_NE(TThreadColaPost::GetWorker(), nullptr);
    EXPECT_EQ(TThreadColaPost::GetWorker()->GetSystemPriority(), 4); // below normal
    log.releaseBlocker.SetEvent();
    ASSERT_EQ(log.lastWorkDone.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    BeatUntilCompleted(3);
    EXPECT_EQ(log.ran, (std::vector<std::string>{"blocker", "second", "last"}));
    EXPECT_EQ(log.completed, (std::vector<std::string>{"blocker", "second", "last"}));
    EXPECT_FALSE(log.workOnMainThread.load());
    EXPECT_FALSE(log.doneOffMainThread.load());
    // Done while log still exists, because the worker's jobs write to it through g_jobs.
    TThreadColaPost::DeleteGlobals();
    EXPECT_EQ(TThreadColaPost::GetWorker(), nullptr);
    g_jobs = nullptr;
}

TEST(PostedJobs, RemoveJobsAndDestroyingAWaitingJobDropItUnrun) {
    JobLog log;
    g_jobs = &log;
    int ownerA = 0, ownerB = 0, ownerC = 0;
    TThreadColaPost::Post(MakeJob("blocker", &ownerA, true));
    ASSERT_EQ(log.blockerStarted.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    TThreadColaPost::Post(MakeJob("b1", &ownerB, true));
    // Made with autoDelete false because the test deletes it by hand further down.
    TThreadPost* c1 = MakeJob("c1", &ownerC, false);
    TThreadColaPost::Post(c1);
    TThreadColaPost::Post(MakeJob("b2", &ownerB, true));
    TThreadColaPost::Post(MakeJob("last", &ownerA, true));

    // Waiting at this point are b1, c1, b2 and last. This call takes out b1 and b2, which are not
    // neighbours, and the delete below takes out c1, so last must still run behind the gaps.
    TThreadColaPost::GetWorker()->RemoveJobs(&ownerB);
    delete c1; // its owner is destroyed while it waits

    log.releaseBlocker.SetEvent();
    ASSERT_EQ(log.lastWorkDone.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    BeatUntilCompleted(2);
    EXPECT_EQ(log.ran, (std::vector<std::string>{"blocker", "last"}));
    EXPECT_EQ(log.completed, (std::vector<std::string>{"blocker", "last"}));
    TThreadColaPost::DeleteGlobals();
    g_jobs = nullptr;
}

// Deletes the posted-jobs worker on its own thread, so that the test can go on while the shutdown waits for the
// running job.
class ShutdownThread : public TThreadZVK {
public:
    ShutdownThread() : TThreadZVK("Shutdown") {}
    void Run() override { TThreadColaPost::DeleteGlobals(); }
};

// A job that tells when it is destroyed.
class SignallingJob : public TThreadPost {
public:
    explicit SignallingJob(TEventZVK& destroyed) : destroyed(destroyed) {}
    // Tells the test that the job was dropped at the moment it happens, while the worker itself is
    // still busy.
    ~SignallingJob() override { destroyed.SetEvent(); }
    TEventZVK& destroyed;
};

TEST(PostedJobs, ShutdownDropsWaitingJobsUnrun) {
    JobLog log;
    g_jobs = &log;
    int owner = 0;
    TThreadColaPost::Post(MakeJob("blocker", &owner, true));
    ASSERT_EQ(log.blockerStarted.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    TEventZVK neverDropped;
    auto* never = new SignallingJob(neverDropped);
    never->work = TFuncEvent(RecordWork, nullptr, reinterpret_cast<intptr_t>("never"));
    never->done = TFuncEvent(RecordDone, nullptr, reinterpret_cast<intptr_t>("never"));
    never->owner = &owner;
    // Needed for the signal: dropping the job must also destroy it, and the destructor is what
    // sets neverDropped.
    never->autoDelete = true;
    TThreadColaPost::Post(never);
    // The shutdown drops the waiting job while the blocker still runs; only then does the blocker end.
    ShutdownThread shutdown;
    ASSERT_TRUE(shutdown.Start());
    ASSERT_EQ(neverDropped.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    log.releaseBlocker.SetEvent();
    shutdown.WaitEnd(static_cast<int>(kBoundMs));
    ASSERT_EQ(shutdown.GetState(), TThreadZVK::kFinished);
    EXPECT_EQ(TThreadColaPost::GetWorker(), nullptr);
    // The blocker's completion was posted to the UI thread; the dropped job never ran.
    BeatUntilCompleted(1);
    EXPECT_EQ(log.ran, (std::vector<std::string>{"blocker"}));
    EXPECT_EQ(log.completed, (std::vector<std::string>{"blocker"}));
    g_jobs = nullptr;
}

// Deletes a job on its own thread.
class JobDeleter : public TThreadZVK {
public:
    explicit JobDeleter(TThreadPost* job) : TThreadZVK("JobDeleter"), job(job) {}
    void Run() override {
        // Set just before the delete, so the test lets the blocker go only when the deletion is
        // about to begin.
        deleting.SetEvent();
        delete job;
        TCriticalSectionZVKEntra lock(&g_jobs->lock);
        // Recorded after delete has returned. Its place behind "blocker" in ran is the proof that
        // the delete waited for the work.
        g_jobs->ran.push_back("deleted");
    }
    TThreadPost* job;
    TEventZVK deleting;
};

// The owner of a running job deletes it: the delete waits for the work (AddressSanitizer reports the worker's
// last touch of a job freed under it), and the job's completion is withdrawn with it.
TEST(PostedJobs, DeletingAJobWhoseWorkRunsWaitsForTheWork) {
    JobLog log;
    g_jobs = &log;
    int owner = 0;
    TThreadPost* job = MakeJob("blocker", &owner, false);
    TThreadColaPost::Post(job);
    ASSERT_EQ(log.blockerStarted.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    JobDeleter deleter(job);
    ASSERT_TRUE(deleter.Start());
    ASSERT_EQ(deleter.deleting.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    log.releaseBlocker.SetEvent();
    deleter.WaitEnd(static_cast<int>(kBoundMs));
    ASSERT_EQ(deleter.GetState(), TThreadZVK::kFinished);
    EXPECT_EQ(log.ran, (std::vector<std::string>{"blocker", "deleted"}));
    // A beat would run the completion if it were still posted, so the empty list after it shows
    // that it was withdrawn.
    TBasePostExecute::BeatTimer();
    EXPECT_TRUE(log.completed.empty());
    TThreadColaPost::DeleteGlobals();
    g_jobs = nullptr;
}

// A job whose work throws still completes, and the worker lives on for the next jobs.
TEST(PostedJobs, AJobThatThrowsCompletesAndTheWorkerGoesOn) {
    JobLog log;
    g_jobs = &log;
    int ownerA = 0, ownerB = 0;
    TThreadColaPost::Post(MakeJob("throws", &ownerA, true));
    TThreadColaPost::Post(MakeJob("last", &ownerB, true));
    ASSERT_EQ(log.lastWorkDone.WaitForSingleObject(kBoundMs), TEventZVK::kSignalled);
    BeatUntilCompleted(2);
    // "throws" is missing because RecordWork throws before it records the name, yet its completion
    // is in the list below, ahead of that of "last".
    EXPECT_EQ(log.ran, (std::vector<std::string>{"last"}));
    EXPECT_EQ(log.completed, (std::vector<std::string>{"throws", "last"}));
    TThreadColaPost::DeleteGlobals();
    g_jobs = nullptr;
}

} // namespace
