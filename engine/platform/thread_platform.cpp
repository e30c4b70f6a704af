// Host implementation of the thread layer: pthreads for threads, the C++ library for locks and waits, the
// monotonic clock for the tick, setpriority for the niceness behind thread priorities.
#include "platform/thread_platform.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace orvan_platform {

namespace {

// Niceness for each priority of the handheld's scale (0 time-critical ... 7 idle).
constexpr int kNiceForPriority[8] = {-15, -10, -5, 0, 5, 10, 15, 19};
constexpr int kNormalPriority = 3;
constexpr size_t kMinStack = 256 * 1024; // below this the host's libraries (and sanitizers) overflow

// Bumped in the child of every fork: the thread there has a new kernel id, so the ids threads keep
// are asked of the system again.
std::atomic<uint32_t> g_forkGeneration{0};

void AfterForkInChild() {
    g_forkGeneration.fetch_add(1, std::memory_order_relaxed);
}

thread_local int t_priority = kNormalPriority;

void ApplyNice(uint32_t tid, int priority) {
    // Raising a thread above its niceness needs a privilege; a refusal leaves the host thread as it was.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNiceForPriority[priority]);
}

bool ValidPriority(int priority) {
    return priority >= 0 && priority <= 7;
}

struct StartBlock {
    void (*entry)(void*);
    void* arg;
    std::mutex mutex;
    std::condition_variable cond;
    uint32_t id = 0;
};

void* ThreadMain(void* p) {
    auto* start = static_cast<StartBlock*>(p);
    void (*entry)(void*) = start->entry;
    void* arg = start->arg;
    {
        std::lock_guard<std::mutex> guard(start->mutex);
        start->id = CurrentThreadId();
        start->cond.notify_one();
    }
    // From here the creator may free the start block.
    entry(arg);
    return nullptr;
}

} // namespace

uint32_t TickCount() {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

void SleepMs(uint32_t ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint32_t CurrentThreadId() {
    // Every lock taken asks for the owner's id: the system call is made once per thread (and again after a
    // fork), not per lock.
    struct TCachedId {
        uint32_t id = 0;
        uint32_t generation = 0;
        bool known = false;
    };
    static thread_local TCachedId cached;
    static const bool watchingForks = pthread_atfork(nullptr, nullptr, AfterForkInChild) == 0;
    (void)watchingForks;
    const uint32_t generation = g_forkGeneration.load(std::memory_order_relaxed);
    if (!cached.known || cached.generation != generation) {
        cached.id = static_cast<uint32_t>(gettid());
        cached.generation = generation;
        cached.known = true;
    }
    return cached.id;
}

void RecursiveLock::Enter() {
    mutex.lock();
    if (depth++ == 0) owner.store(CurrentThreadId(), std::memory_order_relaxed);
}

bool RecursiveLock::TryEnter() {
    if (!mutex.try_lock()) return false;
    if (depth++ == 0) owner.store(CurrentThreadId(), std::memory_order_relaxed);
    return true;
}

void RecursiveLock::Leave() {
    if (--depth == 0) owner.store(0, std::memory_order_relaxed);
    mutex.unlock();
}

bool RecursiveLock::HasOwner() const {
    return owner.load(std::memory_order_relaxed) != 0;
}

void AutoResetEvent::Set() {
    std::lock_guard<std::mutex> guard(mutex);
    signalled = true;
    cond.notify_one();
}

void AutoResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(mutex);
    signalled = false;
}

uint32_t AutoResetEvent::Wait(uint32_t ms) {
    std::unique_lock<std::mutex> guard(mutex);
    if (ms == kInfinite) {
        cond.wait(guard, [this] { return signalled; });
    } else if (!cond.wait_for(guard, std::chrono::milliseconds(ms), [this] { return signalled; })) {
        return kWaitTimeout;
    }
    signalled = false;
    return kWaitObject0;
}

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "a joinable thread's handle fits NativeThread::native");

NativeThread* CreateThread(void (*entry)(void*), void* arg, size_t stackSize, bool joinable) {
    StartBlock start;
    start.entry = entry;
    start.arg = arg;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return nullptr;
    size_t current = 0;
    pthread_attr_getstacksize(&attr, &current);
    if (stackSize < kMinStack) stackSize = kMinStack;
    if (stackSize > current) pthread_attr_setstacksize(&attr, stackSize);
    pthread_attr_setdetachstate(&attr, joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);

    auto* thread = new (std::nothrow) NativeThread;
    if (!thread) {
        pthread_attr_destroy(&attr);
        return nullptr;
    }
    pthread_t handle;
    int rc = pthread_create(&handle, &attr, ThreadMain, &start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete thread;
        return nullptr;
    }
    std::unique_lock<std::mutex> guard(start.mutex);
    start.cond.wait(guard, [&start] { return start.id != 0; });
    thread->id = start.id;
    thread->native = static_cast<unsigned long>(handle);
    thread->joinable = joinable;
    return thread;
}

bool JoinThread(NativeThread* thread) {
    if (!thread || !thread->joinable || thread->id == CurrentThreadId()) return false;
    thread->joinable = false;
    return pthread_join(static_cast<pthread_t>(thread->native), nullptr) == 0;
}

void ReleaseThread(NativeThread* thread) {
    if (thread && thread->joinable) pthread_detach(static_cast<pthread_t>(thread->native));
    delete thread;
}

void SetThreadPriority(NativeThread* thread, int priority) {
    if (!thread || !ValidPriority(priority)) return;
    thread->priority = priority;
    ApplyNice(thread->id, priority);
}

int GetThreadPriority(const NativeThread* thread) {
    return thread ? thread->priority : kNormalPriority;
}

void SetCurrentThreadPriority(int priority) {
    if (!ValidPriority(priority)) return;
    t_priority = priority;
    ApplyNice(CurrentThreadId(), priority);
}

int GetCurrentThreadPriority() {
    return t_priority;
}

} // namespace orvan_platform
