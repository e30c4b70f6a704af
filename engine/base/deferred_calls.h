// Deferred calls: one process-wide queue of member-function calls that any thread posts and the user interface
// thread runs from its timer (BeatTimer), and TFuncEvent, the continuation passed with asynchronous requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/dstring.h"

// Base of every object that receives deferred calls. Any thread may post; the calls run on the UI thread,
// one after the other, from TBasePostExecute::BeatTimer (which the UI engine's timer calls).
//
// Destroying an object withdraws the calls still queued for it. An object must not be destroyed on another
// thread while the UI thread may be running one of its calls.
class TBasePostExecute {
public:
    // A member function that takes the posted value.
    using TFuncPost = void (TBasePostExecute::*)(void* value);
    // Told about every new deferred call: (user data, delay in ms).
    using TFuncBeat = void (*)(void* userData, int delayMs);

    TBasePostExecute() = default;
    // Copies carry nothing: queued calls stay with the object they were posted for.
    TBasePostExecute(const TBasePostExecute&) {}
    TBasePostExecute& operator=(const TBasePostExecute&) { return *this; }
    virtual ~TBasePostExecute();

    virtual void ParaSerPolimorfica() {}

    // Queues a call of func on this object with value, not run before delayMs have passed (0: at the next
    // beat). Callable from any thread. func is a member function of this object's class (T derives from
    // TBasePostExecute, as first base or not).
    template <class T> void PostExecuteF(void (T::*func)(void*), void* value, int delayMs) {
        static_assert(std::is_base_of_v<TBasePostExecute, T>, "deferred calls go to TBasePostExecute objects");
        static_assert(sizeof func <= kMaxMemberSize, "member function pointer larger than expected");
        PostThunk(&CallMember<T>, &func, sizeof func, value, delayMs);
    }
    void PostExecuteF(TFuncPost func, void* value, int delayMs) {
        PostExecuteF<TBasePostExecute>(func, value, delayMs);
    }
    // Withdraws nothing: a posted call always runs.
    void CancelPostExecuteF(TFuncPost func, void* value);

    // Runs every due call, including calls that become queued and due while it runs. UI thread only.
    static void BeatTimer();
    // Registers the host's beat callback (replacing any earlier one).
    static void SetCallbackPostBeatTimer(TFuncBeat func, void* userData);
    // Deletes the queue with the calls still in it, unrun (engine shutdown).
    static void DeleteGlobals();
    // Calls waiting in the queue.
    static int PendingCount();

    // Room for one member function pointer in a queued call.
    static constexpr size_t kMaxMemberSize = 2 * sizeof(void*);
    // Calls the stored member function of class T on the object.
    using TThunk = void (*)(TBasePostExecute* object, const void* func, void* value);

private:
    // The member function is called through its own class, so that the object pointer is adjusted by a
    // downcast and not by a conversion of the member pointer.
    template <class T> static void CallMember(TBasePostExecute* object, const void* func, void* value) {
        void (T::*member)(void*);
        std::memcpy(&member, func, sizeof member);
        (static_cast<T*>(object)->*member)(value);
    }
    void PostThunk(TThunk thunk, const void* func, size_t funcSize, void* value, int delayMs);
};

class TFuncEvent;

// What a TFuncEvent's callbacks receive.
struct TFuncEventArgs {
    void* value;       // the event's user value
    int code;          // the code it was fired with
    DString* text;     // the text it was fired with (never null)
    TFuncEvent* event; // the event itself
};

// The continuation of an asynchronous request: a callback with its values that knows on which thread it must
// run. Owned by whoever holds it (or by itself with autoDelete); its chained event is owned by it.
class TFuncEvent : public TBasePostExecute {
public:
    using TCallback = void (*)(TFuncEventArgs* args);
    using TDispatcher = void (*)(void* value, TFuncEventArgs* args, int one);

    // Where the event runs when fired.
    enum EMode : int32_t {
        kRunWhereFired = 0,
        kRunOnUiThread = 1, // posted to the UI thread when fired on another thread
        kAlwaysPosted = 2,  // always posted through the deferred-call queue
    };

    explicit TFuncEvent(TCallback callback = nullptr, void* value = nullptr, intptr_t value2 = 0, intptr_t value3 = 0);
    TFuncEvent(const TFuncEvent& other);
    TFuncEvent& operator=(const TFuncEvent& other);
    ~TFuncEvent() override;

    // Copies callback, dispatcher, values, texts, mode and flag and a deep copy of the chained event; a null
    // source resets the event. autoDelete and running are not copied.
    void Copia(const TFuncEvent* other);
    // Makes the chained event a copy of other.
    void SetChained(const TFuncEvent* other);
    // Fires the event: runs the dispatcher and the callback here, or posts the event when its mode asks for
    // the UI thread. Deletes the event afterwards when autoDelete is set.
    void Ejecuta(int code, DString* text);
    // Ejecuta with an empty text.
    void Dispara(int code);
    // Posts the event (or, with copy, a self-deleting copy of it) to run at the next beat with an empty text.
    void PostExecute(int code, bool copy);

    TCallback callback = nullptr;
    TDispatcher dispatcher = nullptr; // called before the callback
    void* value = nullptr;            // usually the object that asked for the event
    intptr_t value2 = 0;
    intptr_t value3 = 0;
    DString text1;
    DString text2;
    int32_t flag = 1;
    TFuncEvent* chained = nullptr; // a follow-up event carried for the callback; owned
    int32_t mode = kRunWhereFired;
    bool autoDelete = false;
    bool otherFlag = false;
    bool running = false;

private:
    // The deferred entry: fires the posted event on the UI thread.
    void RunPosted(void* code);
};
