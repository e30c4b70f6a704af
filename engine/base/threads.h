// Threads, locks and events of the engine: the critical section with its scoped lock and unlock, the auto-reset
// event, the named thread base every engine thread derives from, and the main (user interface) thread identity.
// The posted-jobs worker is in threads_jobs.h.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "base/dstring.h"
#include "platform/thread_platform.h"

class TMonitorProc;

// A lock over the system's critical section, re-entrant for the thread that owns it. Any thread may use it.
class TCriticalSectionZVK {
public:
    TCriticalSectionZVK() = default;
    TCriticalSectionZVK(const TCriticalSectionZVK&) = delete;
    TCriticalSectionZVK& operator=(const TCriticalSectionZVK&) = delete;

    void Entra() { section.Enter(); }
    bool TryEntra() { return section.TryEnter(); }
    void Sale() { section.Leave(); }
    // Appends "cs.OwningThread=" and 1 when some thread owns the section, else 0.
    void DebugInfo(DString& out) const;

private:
    orvan_platform::RecursiveLock section;
};

// Scoped lock: holds the section from Entra (or construction with enterNow) to Sale or the end of the scope.
// A null section makes every operation a no-op. Used on the thread that made it.
class TCriticalSectionZVKEntra {
public:
    explicit TCriticalSectionZVKEntra(TCriticalSectionZVK* section, bool enterNow = true,
                                      TMonitorProc* monitor = nullptr);
    TCriticalSectionZVKEntra(const TCriticalSectionZVKEntra&) = delete;
    TCriticalSectionZVKEntra& operator=(const TCriticalSectionZVKEntra&) = delete;
    ~TCriticalSectionZVKEntra() { Sale(); }

    // Enters the section. Without a monitor it blocks. With one it tries every 100 ms through the monitor's
    // sleep, shows "Blocked at CriticalSection." as the monitor's step after more than 100 failed tries, and
    // gives up when the monitor is stopped. The result tells whether this object now holds the section.
    bool Entra(TMonitorProc* monitor = nullptr);
    // One try without waiting; true without a section.
    bool TryEntra();
    void Sale();
    bool IsEntered() const { return entered; }

private:
    bool entered = false;
    TCriticalSectionZVK* section;
};

// Scoped unlock: leaves a held section for the length of a scope (around a call that must not run under it)
// and enters it again at the end.
class TCriticalSectionZVKSale {
public:
    explicit TCriticalSectionZVKSale(TCriticalSectionZVK* section);
    TCriticalSectionZVKSale(const TCriticalSectionZVKSale&) = delete;
    TCriticalSectionZVKSale& operator=(const TCriticalSectionZVKSale&) = delete;
    ~TCriticalSectionZVKSale();

private:
    TCriticalSectionZVK* section;
};

// An unnamed auto-reset event, created not signalled. Any thread may signal or wait.
class TEventZVK {
public:
    // Answers of WaitForSingleObject.
    static constexpr uint32_t kSignalled = orvan_platform::kWaitObject0;
    static constexpr uint32_t kTimeout = orvan_platform::kWaitTimeout; // 258: the time passed first

    TEventZVK();
    TEventZVK(const TEventZVK&) = delete;
    TEventZVK& operator=(const TEventZVK&) = delete;
    ~TEventZVK();

    void SetEvent();
    // Clears a pending signal.
    void ResetEvent();
    // kSignalled or kTimeout; ms = -1 (all bits set) waits without limit.
    uint32_t WaitForSingleObject(uint32_t ms);
    orvan_platform::AutoResetEvent* GetHandle() const { return handle.get(); }

private:
    std::unique_ptr<orvan_platform::AutoResetEvent> handle;
};

namespace orvan_threads_detail {
struct ThreadShared;
}

// Base of every engine thread: a name, a system thread started by Start that runs the virtual Run once, and a
// state the owner polls. Owned by whoever creates it; the owner asks its thread to stop (own flag, SetEvent)
// and waits for it (WaitEnd or a bounded poll) before deleting it.
//
// Deleting a thread object whose thread is still running (a bounded wait that ran out) does not free it under
// the thread: delete calls RequestStop and leaves the object to its thread, which destroys and frees it when Run
// returns. A subclass whose destructor is where it asks its thread to stop puts that request (flag, event) into
// RequestStop as well, since its destructor then only runs once the thread has ended. A thread object that is
// not on the heap waits for its thread in the base destructor.
class TThreadZVK {
public:
    enum EState : int32_t { kCreated = 0, kStarting = 1, kRunning = 2, kFinished = 3 };
    // Priority levels for SetPriority.
    enum EPriority : int { kIdle = 0, kLowest = 1, kBelowNormal = 2, kNormal = 3, kAboveNormal = 4, kHighest = 5 };

    explicit TThreadZVK(const char* name);
    TThreadZVK(const TThreadZVK&) = delete;
    TThreadZVK& operator=(const TThreadZVK&) = delete;
    virtual ~TThreadZVK();

    // What the thread does; runs once on the new thread. Exceptions leaving it are dropped.
    virtual void Run() = 0;
    // A hook for subclasses that keep their own end flag; the base never calls it.
    virtual void SignalEnd() {}
    // Asks Run to end soon (the subclass's stop flag and event). Called by delete on a thread still running,
    // on the deleting thread; empty by default.
    virtual void RequestStop() {}

    // Starts the thread and logs "*** TThreadZVK::Start <id> <name>". False when the system cannot create it
    // (the state then stays kStarting).
    bool Start();
    // Waits for the thread to finish: at most ms (rounded down to 50 ms steps; negative: without limit). A
    // thread still starting is given 100 ms to begin running.
    void WaitEnd(int ms);
    // Waits without limit for a thread made joinable to be wholly gone, the host libraries' clean-up of its
    // thread-local data included, so that nothing of it runs on once the caller goes on (to the process's
    // exit, say). Any other thread is waited for as by WaitEnd(-1). Not from the thread itself.
    void Join();

    // Levels 0 idle ... 5 highest; any other level, or a thread not started, is left alone.
    void SetPriority(int level);
    static void SetCurrentThreadPriority(int level);
    // The system priority of the thread (0 time-critical ... 7 idle; 3 normal).
    int GetSystemPriority() const;

    int32_t GetState() const;
    uint32_t GetThreadId() const { return threadId; }
    const DString& GetName() const { return name; }
    orvan_platform::NativeThread* GetHandle() const { return handle; }

    // Whether the caller runs on the main (user interface) thread: the thread that loaded the engine library,
    // or the last one that called TThreadZVK__SetThisAsMainThread.
    static bool InMainThreadNow();
    static bool VerifyInMainThreadNow() { return InMainThreadNow(); }

    // Deleting a running thread hands it over to its thread (see the class comment).
    static void operator delete(TThreadZVK* p, std::destroying_delete_t);

protected:
    // Makes the next Start create a thread that Join can wait for to its very end.
    void MakeJoinable() { joinable = true; }

private:
    static void EntryRoutine(void* self);
    static void Destroy(TThreadZVK* p);

    DString name;
    orvan_platform::NativeThread* handle = nullptr;
    uint32_t threadId = 0;
    bool joinable = false;
    std::shared_ptr<orvan_threads_detail::ThreadShared> shared;
};

// Records the calling thread as the main thread.
void TThreadZVK__SetThisAsMainThread();

// GCC warns about the deleting destructor of every class that has TThreadZVK as a base at a non-zero offset
// (multiple inheritance), taking the pointer adjustment before TThreadZVK's own operator delete for a free of
// a non-heap pointer. The operator finds the start of the object itself, so the warning is false for these
// classes; it is turned off in every file that includes this header. GCC also takes the destroying operator
// delete for a deallocation function that does not match the plain operator new of a subclass object (it
// does: the operator ends in ::operator delete), so that warning goes too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
