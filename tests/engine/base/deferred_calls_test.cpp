// Tests of the deferred-call queue and TFuncEvent: due calls run at the beat on the main thread, delays, calls
// posted during a beat, the beat callback, withdrawal on destruction, and the continuation's modes and copies.
#include "base/deferred_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "base/threads.h"
#include "platform/thread_platform.h"

namespace {

constexpr uint32_t kBoundMs = 5000;

// Deriving from TBasePostExecute is what lets a test post these member functions with
// PostExecuteF. The object lists the values in the order their calls ran.
class Receiver : public TBasePostExecute {
public:
    // The pointer is only a carrier for a small integer made by V and is never dereferenced.
    // Because onMain is ANDed with its old value, one call on a wrong thread leaves it false for
    // good.
    void Record(void* value) {
        calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(value)));
        onMain = onMain && TThreadZVK::InMainThreadNow();
    }
    // The size is tested after Record has appended, so only the first call on a fresh receiver
    // posts the follow-up 99. Later calls just record, which keeps a beat from feeding itself
    // without end.
    void RecordAndPostMore(void* value) {
        Record(value);
        if (calls.size() == 1) PostExecuteF(&Receiver::Record, reinterpret_cast<void*>(intptr_t{99}), 0);
    }
    std::vector<int> calls;
    bool onMain = true;
};

// Packs the integer into the pointer value itself, so nothing is allocated or freed; Record undoes
// it through the same intptr_t step.
void* V(int v) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(v));
}

// Every test starts and ends with no queue.
class DeferredCalls : public ::testing::Test {
protected:
    void SetUp() override { TBasePostExecute::DeleteGlobals(); }
    void TearDown() override {
        // The callback test registers the address of one of its locals, which is gone by now.
        // Unregistering keeps a post in a later test from handing that address to the callback.
        TBasePostExecute::SetCallbackPostBeatTimer(nullptr, nullptr);
        TBasePostExecute::DeleteGlobals();
    }
};

// Posts from its own thread.
class Poster : public TThreadZVK {
public:
    Poster(Receiver& r, int value, int delay) : TThreadZVK("Poster"), r(r), value(value), delay(delay) {}
    void Run() override { r.PostExecuteF(&Receiver::Record, V(value), delay); }
    // Held by reference, so the receiver must outlive the thread; the test waits for the thread to
    // end before its receiver goes out of scope.
    Receiver& r;
    int value;
    int delay;
};

TEST_F(DeferredCalls, BeatBeforeAnyPostDoesNothing) {
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(TBasePostExecute::PendingCount(), 0);
}

TEST_F(DeferredCalls, CallPostedFromAWorkerRunsAtTheNextBeatOnTheMainThread) {
    Receiver r;
    Poster poster(r, 7, 0);
    ASSERT_TRUE(poster.Start());
    poster.WaitEnd(-1);
    // The worker has ended, so the vector can be read without a race. It being empty shows that
    // posting alone runs nothing, even with a delay of 0.
    EXPECT_TRUE(r.calls.empty());
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(r.calls, std::vector<int>{7});
    EXPECT_TRUE(r.onMain);
}

TEST_F(DeferredCalls, DelayedCallWaitsWhileLaterImmediateCallsRun) {
    Receiver r;
    // The delayed call goes in first, so a queue that looked only at its front entry would hold
    // back the second one and fail here.
    r.PostExecuteF(&Receiver::Record, V(1), 300);
    r.PostExecuteF(&Receiver::Record, V(2), 0);
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(r.calls, std::vector<int>{2});
    EXPECT_EQ(TBasePostExecute::PendingCount(), 1);
    orvan_platform::SleepMs(310); // waiting for the clock, not for a thread
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(r.calls, (std::vector<int>{2, 1}));
}

TEST_F(DeferredCalls, CallPostedDuringABeatRunsInThatBeat) {
    Receiver r;
    r.PostExecuteF(&Receiver::RecordAndPostMore, V(1), 0);
    TBasePostExecute::BeatTimer();
    // Recording 1 makes the size 1, which posts 99 with delay 0 while the beat is still working; a
    // single BeatTimer must deliver both.
    EXPECT_EQ(r.calls, (std::vector<int>{1, 99}));
}

TEST_F(DeferredCalls, CallsRunInPostingOrder) {
    Receiver r;
    for (int i = 0; i < 5; ++i)
        r.PostExecuteF(&Receiver::Record, V(i), 0);
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(r.calls, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DeferredCalls, DeleteGlobalsDropsQueuedCallsUnrun) {
    Receiver r;
    r.PostExecuteF(&Receiver::Record, V(1), 0);
    TBasePostExecute::DeleteGlobals();
    // The queue is gone at this point, so this beat also has to cope with having none.
    TBasePostExecute::BeatTimer();
    EXPECT_TRUE(r.calls.empty());
}

TEST_F(DeferredCalls, DestroyedReceiverLosesItsQueuedCalls) {
    Receiver kept;
    {
        // The calls of the receiver that dies lie on both sides of the surviving one. Its
        // destruction must therefore take out the first and the last entry and leave the middle
        // one, value 2, in place.
        Receiver gone;
        gone.PostExecuteF(&Receiver::Record, V(1), 0);
        kept.PostExecuteF(&Receiver::Record, V(2), 0);
        gone.PostExecuteF(&Receiver::Record, V(3), 0);
    }
    EXPECT_EQ(TBasePostExecute::PendingCount(), 1);
    TBasePostExecute::BeatTimer(); // AddressSanitizer reports a call on the destroyed receiver
    EXPECT_EQ(kept.calls, std::vector<int>{2});
}

// A global because the callback is a plain function pointer, and only a lambda without captures
// converts to one.
std::vector<int> g_beatDelays;

TEST_F(DeferredCalls, BeatCallbackHearsTheDelayOfEveryNewCall) {
    g_beatDelays.clear();
    int user = 0;
    TBasePostExecute::SetCallbackPostBeatTimer(
        [](void* data, int delay) {
            EXPECT_EQ(*static_cast<int*>(data), 0);
            g_beatDelays.push_back(delay);
        },
        &user);
    Receiver r;
    r.PostExecuteF(&Receiver::Record, V(1), 0);
    r.PostExecuteF(&Receiver::Record, V(2), 250);
    // No beat has run here, so both entries come from the posting itself: the callback gets each
    // delay unchanged, 0 and then 250.
    EXPECT_EQ(g_beatDelays, (std::vector<int>{0, 250}));
}

// ---------------------------------------------------------------------------------------------------------------
// TFuncEvent

struct Fired {
    int count = 0;
    // No test fires the code -1, so this value still being there means that the callback has not
    // run.
    int code = -1;
    std::string text;
    bool onMain = false;
    bool dispatcherFirst = false;
    int dispatcherCount = 0;
};

// The text is dereferenced without a null check, so an event fired without one must still supply
// an empty string. It is copied out so that a test can compare it after the firing has ended.
void OnFired(TFuncEventArgs* args) {
    auto* f = static_cast<Fired*>(args->value);
    ++f->count;
    f->code = args->code;
    f->text = args->text->c_str();
    f->onMain = TThreadZVK::InMainThreadNow();
    EXPECT_TRUE(args->event->running);
}

void OnDispatch(void* value, TFuncEventArgs* args, int one) {
    auto* f = static_cast<Fired*>(value);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(args->value, value);
    // Count is still 0 only if OnFired has not run yet. The flag is rewritten at each dispatch and
    // turns false at a second firing, so it has to be read after the first.
    f->dispatcherFirst = f->count == 0;
    ++f->dispatcherCount;
}

class Firer : public TThreadZVK {
public:
    explicit Firer(TFuncEvent& e) : TThreadZVK("Firer"), e(e) {}
    void Run() override {
        // This text dies when Run returns, before the beat that runs a posted event.
        DString text("from the worker");
        e.Ejecuta(5, &text);
    }
    TFuncEvent& e;
};

TEST_F(DeferredCalls, EventRunsWhereFiredInMode0WithDispatcherFirst) {
    Fired f;
    TFuncEvent e(OnFired, &f);
    e.dispatcher = OnDispatch;
    DString text("hello");
    e.Ejecuta(3, &text);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.code, 3);
    EXPECT_EQ(f.text, "hello");
    EXPECT_TRUE(f.dispatcherFirst);
    EXPECT_EQ(f.dispatcherCount, 1);
    EXPECT_FALSE(e.running);
    // Dispara passes a code but no text; the callback must see an empty string, not the "hello" of
    // the firing before.
    e.Dispara(4);
    EXPECT_EQ(f.code, 4);
    EXPECT_EQ(f.text, "");
}

TEST_F(DeferredCalls, Mode1EventRunsAtOnceOnTheMainThread) {
    Fired f;
    TFuncEvent e(OnFired, &f);
    e.mode = TFuncEvent::kRunOnUiThread;
    e.Dispara(2);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(TBasePostExecute::PendingCount(), 0);
    EXPECT_EQ(e.mode, TFuncEvent::kRunOnUiThread);
}

TEST_F(DeferredCalls, Mode1EventFiredOnAWorkerRunsAtTheBeatWithAnEmptyTextAndThenHasMode0) {
    Fired f;
    TFuncEvent e(OnFired, &f);
    e.mode = TFuncEvent::kRunOnUiThread;
    Firer firer(e);
    ASSERT_TRUE(firer.Start());
    firer.WaitEnd(-1);
    EXPECT_EQ(f.count, 0);
    // Posting changes the mode of the event itself, and it stays changed: fired again on a worker,
    // it would run there unless the mode is set anew.
    EXPECT_EQ(e.mode, TFuncEvent::kRunWhereFired);
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.code, 5);
    EXPECT_EQ(f.text, "");
    EXPECT_TRUE(f.onMain);
}

TEST_F(DeferredCalls, Mode2EventIsAlwaysPosted) {
    Fired f;
    TFuncEvent e(OnFired, &f);
    e.mode = TFuncEvent::kAlwaysPosted;
    e.Dispara(1);
    EXPECT_EQ(f.count, 0);
    TBasePostExecute::BeatTimer();
    EXPECT_EQ(f.count, 1);
}

TEST_F(DeferredCalls, AutoDeleteEventIsDeletedAfterItsCallbacks) {
    Fired f;
    // An event that deletes itself must come from new, and the pointer must not be used after
    // Dispara. The result is read from f, which outlives the event.
    auto* e = new TFuncEvent(OnFired, &f);
    e->autoDelete = true;
    e->Dispara(1); // LeakSanitizer reports the event if it stays
    EXPECT_EQ(f.count, 1);
}

TEST_F(DeferredCalls, PostedCopyLeavesThePostingEventUntouched) {
    Fired f;
    TFuncEvent e(OnFired, &f);
    e.mode = TFuncEvent::kRunOnUiThread;
    // The event lives on the stack and must not delete itself, so the mode change and the
    // self-deletion have to fall on the posted copy alone.
    e.PostExecute(8, true);
    EXPECT_EQ(e.mode, TFuncEvent::kRunOnUiThread);
    EXPECT_FALSE(e.autoDelete);
    TBasePostExecute::BeatTimer(); // the copy runs and deletes itself
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(f.code, 8);
}

TEST_F(DeferredCalls, CopiaCopiesDeeplyAndANullSourceResets) {
    Fired f;
    TFuncEvent source(OnFired, &f, 11, 12);
    source.dispatcher = OnDispatch;
    source.text1 = "one";
    source.text2 = "two";
    source.mode = TFuncEvent::kRunOnUiThread;
    source.flag = 5;
    source.autoDelete = true;
    TFuncEvent follow(OnFired, &f, 21);
    source.SetChained(&follow);

    TFuncEvent copy;
    copy.Copia(&source);
    // Cleared because source is a local that must not be deleted by a firing. The copy was made
    // while the flag was true, so finding it false there shows that Copia does not carry it over.
    source.autoDelete = false;
    EXPECT_EQ(copy.callback, source.callback);
    EXPECT_EQ(copy.dispatcher, source.dispatcher);
    EXPECT_EQ(copy.value, &f);
    EXPECT_EQ(copy.value2, 11);
    EXPECT_EQ(copy.value3, 12);
    EXPECT_STREQ(copy.text1.c_str(), "one");
    EXPECT_STREQ(copy.text2.c_str(), "two");
    EXPECT_EQ(copy.mode, TFuncEvent::kRunOnUiThread);
    EXPECT_EQ(copy.flag, 5);
    EXPECT_FALSE(copy.autoDelete);
    ASSERT_NE(copy.chained, nullptr);
    EXPECT_NE(copy.chained, source.chained);
    EXPECT_EQ(copy.chained->value2, 21);

    TFuncEvent plain;
    copy.Copia(&plain); // a source without a chained event drops ours
    EXPECT_EQ(copy.chained, nullptr);

    // Filled again first, since the plain source has just emptied the copy and the reset by null
    // would otherwise have nothing to clear.
    copy.Copia(&source);
    copy.Copia(nullptr);
    EXPECT_EQ(copy.callback, nullptr);
    EXPECT_EQ(copy.dispatcher, nullptr);
    EXPECT_EQ(copy.chained, nullptr);
    EXPECT_EQ(copy.value2, 0);
    EXPECT_EQ(copy.mode, TFuncEvent::kRunWhereFired);
    EXPECT_EQ(copy.flag, 1);

    // This form calls the copy constructor, not the assignment operator.
    TFuncEvent assigned = source; // copying an event copies deeply too
    EXPECT_NE(assigned.chained, source.chained);
    EXPECT_EQ(assigned.chained->value2, 21);
}

} // namespace
