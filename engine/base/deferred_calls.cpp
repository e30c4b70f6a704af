// The deferred-call queue and TFuncEvent.
#include "base/deferred_calls.h"

#include <atomic>
#include <cstring>

#include "base/threads.h"
#include "base/vectors.h"
#include "platform/thread_platform.h"

namespace {

// One queued call: the object, the member function (with the thunk that calls it through its class), the value.
struct TItemPostExec {
    TBasePostExecute* object;
    TBasePostExecute::TThunk thunk;
    // Raw bytes of the member pointer, copied in by PostThunk and out again by CallMember, so that
    // one item type serves different classes. PostExecuteF checks at compile time that the pointer
    // fits.
    alignas(void*) unsigned char func[TBasePostExecute::kMaxMemberSize];
    void* value;
    uint32_t due; // tick before which the call must not run; 0: as soon as possible
};

struct DeferredQueue {
    TCriticalSectionZVK lock;
    VectorP<TItemPostExec> items{10, 10, true};
};

// Null before the first post and after DeleteGlobals; the readers take null as an empty queue, and
// a later post makes a new one.
std::atomic<DeferredQueue*> g_queue{nullptr};

// The beat callback is a pair written together: guarded by its own lock.
TCriticalSectionZVK& BeatLock() {
    static TCriticalSectionZVK lock;
    return lock;
}
TBasePostExecute::TFuncBeat g_beatFunc = nullptr;
void* g_beatUserData = nullptr;

// Made by the first post, safely when two threads post first at once.
DeferredQueue* Queue() {
    DeferredQueue* queue = g_queue.load(std::memory_order_acquire);
    if (queue) return queue;
    auto* made = new DeferredQueue;
    if (g_queue.compare_exchange_strong(queue, made, std::memory_order_acq_rel)) return made;
    delete made;
    return queue;
}

// Takes the first call in queue order whose due tick is below now; null when none is due.
TItemPostExec* TakeDue(DeferredQueue* queue) {
    uint32_t now = orvan_platform::TickCount();
    TCriticalSectionZVKEntra guard(&queue->lock);
    for (int i = 0; i < queue->items.Count(); ++i) {
        TItemPostExec* item = queue->items[i];
        // The test is strict: a call posted at tick 5000 with a delay of 200 has due 5200 and is
        // taken from tick 5201 on.
        if (item->due < now) {
            // Takes the item out without deleting it; BeatTimer runs and deletes it after the lock
            // is released.
            queue->items.Extrae(i);
            return item;
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TBasePostExecute::~TBasePostExecute() {
    DeferredQueue* queue = g_queue.load(std::memory_order_acquire);
    if (!queue) return;
    TCriticalSectionZVKEntra guard(&queue->lock);
    // Runs backwards so that a removal does not shift the items still to be checked.
    for (int i = queue->items.Count() - 1; i >= 0; --i)
        if (queue->items[i]->object == this) queue->items.Elimina(i);
}

void TBasePostExecute::PostThunk(TThunk thunk, const void* func, size_t funcSize, void* value, int delayMs) {
    DeferredQueue* queue = Queue();
    auto* item = new TItemPostExec{this, thunk, {}, value, 0};
    std::memcpy(item->func, func, funcSize);
    if (delayMs != 0) item->due = orvan_platform::TickCount() + static_cast<uint32_t>(delayMs);
    {
        TCriticalSectionZVKEntra guard(&queue->lock);
        queue->items.Inserta(item);
    }
    TFuncBeat beat;
    void* userData;
    {
        TCriticalSectionZVKEntra guard(&BeatLock());
        beat = g_beatFunc;
        userData = g_beatUserData;
    }
    // Called on a copy taken under BeatLock and after both locks are released, so the callback may
    // itself post or register another callback.
    if (beat) beat(userData, delayMs);
}

void TBasePostExecute::CancelPostExecuteF(TFuncPost, void*) {}

void TBasePostExecute::BeatTimer() {
    DeferredQueue* queue = g_queue.load(std::memory_order_acquire);
    if (!queue) return;
    // The queue is searched afresh after each call, because the call may post, withdraw items or
    // destroy its object. The item is already out of the queue and stays valid until the delete
    // below.
    while (TItemPostExec* item = TakeDue(queue)) {
        item->thunk(item->object, item->func, item->value);
        delete item;
    }
}

void TBasePostExecute::SetCallbackPostBeatTimer(TFuncBeat func, void* userData) {
    TCriticalSectionZVKEntra guard(&BeatLock());
    g_beatFunc = func;
    g_beatUserData = userData;
}

void TBasePostExecute::DeleteGlobals() {
    // The pointer becomes null before the queue is deleted, so objects destroyed later find no
    // queue and skip the withdrawal.
    delete g_queue.exchange(nullptr, std::memory_order_acq_rel);
}

int TBasePostExecute::PendingCount() {
    DeferredQueue* queue = g_queue.load(std::memory_order_acquire);
    if (!queue) return 0;
    TCriticalSectionZVKEntra guard(&queue->lock);
    return queue->items.Count();
}

// ---------------------------------------------------------------------------------------------------------------

TFuncEvent::TFuncEvent(TCallback callbackFunc, void* userValue, intptr_t userValue2, intptr_t userValue3)
    : callback(callbackFunc), value(userValue), value2(userValue2), value3(userValue3) {}

TFuncEvent::TFuncEvent(const TFuncEvent& other) : TBasePostExecute() {
    Copia(&other);
}

TFuncEvent& TFuncEvent::operator=(const TFuncEvent& other) {
    if (this != &other) Copia(&other);
    return *this;
}

TFuncEvent::~TFuncEvent() {
    delete chained;
}

void TFuncEvent::Copia(const TFuncEvent* other) {
    if (other == this) return;
    if (!other) {
        flag = 1;
        mode = kRunWhereFired;
        delete chained;
        chained = nullptr;
        callback = nullptr;
        dispatcher = nullptr;
        value2 = 0;
        value3 = 0;
        autoDelete = false;
        otherFlag = false;
        running = false;
        return;
    }
    callback = other->callback;
    dispatcher = other->dispatcher;
    value = other->value;
    value2 = other->value2;
    value3 = other->value3;
    text1 = other->text1;
    text2 = other->text2;
    mode = other->mode;
    flag = other->flag;
    if (other->chained) {
        if (!chained) chained = new TFuncEvent;
        chained->Copia(other->chained);
    } else {
        delete chained;
        chained = nullptr;
    }
}

void TFuncEvent::SetChained(const TFuncEvent* other) {
    if (!chained) chained = new TFuncEvent;
    chained->Copia(other);
}

void TFuncEvent::Ejecuta(int code, DString* text) {
    // With kRunOnUiThread the event runs here on the main thread and is posted from another one.
    // Posting returns without running the callbacks, and text is not carried along.
    if (mode != kRunWhereFired && (mode == kAlwaysPosted || !TThreadZVK::InMainThreadNow())) {
        PostExecute(code, false);
        return;
    }
    DString empty;
    TFuncEventArgs args{value, code, text ? text : &empty, this};
    // The callbacks must leave the event alive, since its members are used after they return.
    running = true;
    if (dispatcher) dispatcher(value, &args, 1);
    if (callback) callback(&args);
    running = false;
    // Has to stay last, as no member may be touched afterwards.
    if (autoDelete) delete this;
}

void TFuncEvent::Dispara(int code) {
    DString empty;
    Ejecuta(code, &empty);
}

// Without copy the event itself is queued and must live until the beat, since destroying it
// withdraws the call. With copy a heap event is queued that deletes itself after firing.
void TFuncEvent::PostExecute(int code, bool copy) {
    TFuncEvent* posted = this;
    if (copy) {
        posted = new TFuncEvent;
        posted->Copia(this);
        posted->autoDelete = true;
    }
    // Makes Ejecuta run the event when the beat fires it; with kAlwaysPosted left in place it
    // would be posted again instead of running.
    posted->mode = kRunWhereFired;
    posted->PostExecuteF(&TFuncEvent::RunPosted, reinterpret_cast<void*>(static_cast<intptr_t>(code)), 0);
}

void TFuncEvent::RunPosted(void* code) {
    Dispara(static_cast<int>(reinterpret_cast<intptr_t>(code)));
}
