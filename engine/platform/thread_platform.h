// Our own small layer over the host's threads, locks, events, millisecond tick and sleep. Only the thread
// wrappers of engine/base (threads.h) and a few timing helpers call it; nothing above talks to pthreads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace orvan_platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the handheld's tick count.
uint32_t TickCount();
// Suspends the calling thread for ms milliseconds (0 yields).
void SleepMs(uint32_t ms);
// The 32-bit system id of the calling thread (the kernel thread id).
uint32_t CurrentThreadId();

// Result of EventWait, as the handheld's wait call answers.
constexpr uint32_t kWaitObject0 = 0;   // the event was signalled
constexpr uint32_t kWaitTimeout = 258; // the time passed first
constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// A critical section: a recursive lock that remembers whether some thread owns it.
class RecursiveLock {
public:
    void Enter();
    bool TryEnter();
    void Leave();
    bool HasOwner() const;

private:
    std::recursive_mutex mutex;
    std::atomic<uint32_t> owner{0}; // id of the owning thread, 0 when free
    int depth = 0;                  // touched only by the owner
};

// An auto-reset event, created not signalled: a wait consumes the signal and releases one waiter.
class AutoResetEvent {
public:
    void Set();
    void Reset();
    // kWaitObject0 when signalled within ms (kInfinite: without limit), else kWaitTimeout.
    uint32_t Wait(uint32_t ms);

private:
    std::mutex mutex;
    std::condition_variable cond;
    bool signalled = false;
};

// A system thread. The handle keeps the thread's id and the priority last given to it; the thread itself
// never touches the handle. A detached thread ends on its own; a joinable one is waited for by JoinThread
// (or detached by ReleaseThread when nobody joined it).
struct NativeThread {
    uint32_t id = 0;
    int priority = 3;         // the handheld's scale: 0 time-critical ... 3 normal ... 7 idle
    unsigned long native = 0; // the host's handle of a joinable thread
    bool joinable = false;    // not yet joined or detached
};

// Starts entry(arg) on a new thread with at least stackSize bytes of stack; the id is known when this returns.
// Null when the thread cannot be created.
NativeThread* CreateThread(void (*entry)(void*), void* arg, size_t stackSize, bool joinable = false);
// Waits until a joinable thread has wholly ended, the clean-up of its thread-local data by the host's
// libraries included. False for a detached thread, one joined already, or a call from the thread itself.
bool JoinThread(NativeThread* thread);
// Frees the handle; a joinable thread nobody joined is detached.
void ReleaseThread(NativeThread* thread);
// Priorities on the handheld's scale (0 highest ... 7 idle), applied to the host thread as well as the host
// allows (raising above normal needs a privilege the process usually lacks; it is then only recorded).
void SetThreadPriority(NativeThread* thread, int priority);
int GetThreadPriority(const NativeThread* thread);
void SetCurrentThreadPriority(int priority);
int GetCurrentThreadPriority();

} // namespace orvan_platform
