// Critical sections, events, the thread base and the main-thread identity, over engine/platform.
#include "base/threads.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "base/program_log.h"
#include "base/progress_monitor.h"

namespace orvan_threads_detail {

// The part of a thread object that its thread and its owner share: the state and who frees the object. Both
// hold it, so it outlives whichever of them ends last.
struct ThreadShared {
    std::mutex mutex;
    std::condition_variable cond;
    std::atomic<int32_t> state{TThreadZVK::kCreated};
    bool orphaned = false; // deleted by its owner while running: the thread frees the object when Run returns
};

} // namespace orvan_threads_detail

namespace {

// The handheld's stack size for engine threads; the platform raises it to what the host needs.
constexpr size_t kThreadStackSize = 5000;
// The handheld's system priority for each level of SetPriority (0 idle ... 5 highest).
constexpr int kSystemPriorityForLevel[6] = {7, 5, 4, 3, 2, 1};
// Tries of a monitored Entra after which the monitor shows that the caller is blocked.
constexpr int kTriesBeforeBlockedText = 100;
constexpr int kMonitoredRetryMs = 100;
constexpr int kWaitEndStepMs = 50;
constexpr int kWaitEndStartingMs = 100;

std::atomic<uint32_t> g_mainThreadId{0};

// The loading thread of the engine library is the main thread.
[[maybe_unused]] const bool g_mainThreadRecorded = (TThreadZVK__SetThisAsMainThread(), true);

} // namespace

void TThreadZVK__SetThisAsMainThread() {
    g_mainThreadId.store(orvan_platform::CurrentThreadId(), std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------------------------------------------
// Critical sections and events

void TCriticalSectionZVK::DebugInfo(DString& out) const {
    out << "cs.OwningThread=" << (section.HasOwner() ? 1 : 0);
}

TCriticalSectionZVKEntra::TCriticalSectionZVKEntra(TCriticalSectionZVK* section, bool enterNow, TMonitorProc* monitor)
    : section(section) {
    if (enterNow) Entra(monitor);
}

bool TCriticalSectionZVKEntra::Entra(TMonitorProc* monitor) {
    if (entered) return true;
    if (!section) return false;
    if (!monitor) {
        section->Entra();
        entered = true;
        return true;
    }
    int failed = 0;
    for (;;) {
        if (section->TryEntra()) {
            entered = true;
            break;
        }
        if (failed == kTriesBeforeBlockedText + 1) monitor->texto = "Blocked at CriticalSection.";
        monitor->Sleep(kMonitoredRetryMs);
        ++failed;
        if (monitor->HayStop()) break;
    }
    return entered;
}

bool TCriticalSectionZVKEntra::TryEntra() {
    if (!section) return true;
    if (entered) return true;
    entered = section->TryEntra();
    return entered;
}

void TCriticalSectionZVKEntra::Sale() {
    if (!entered) return;
    entered = false;
    section->Sale();
}

TCriticalSectionZVKSale::TCriticalSectionZVKSale(TCriticalSectionZVK* section) : section(section) {
    if (section) section->Sale();
}

TCriticalSectionZVKSale::~TCriticalSectionZVKSale() {
    if (section) section->Entra();
}

TEventZVK::TEventZVK() : handle(std::make_unique<orvan_platform::AutoResetEvent>()) {}

TEventZVK::~TEventZVK() {
    handle.reset();
}

void TEventZVK::SetEvent() {
    handle->Set();
}

void TEventZVK::ResetEvent() {
    handle->Reset();
}

uint32_t TEventZVK::WaitForSingleObject(uint32_t ms) {
    return handle->Wait(ms);
}

// ---------------------------------------------------------------------------------------------------------------
// Threads

TThreadZVK::TThreadZVK(const char* name) : name(name), shared(std::make_shared<orvan_threads_detail::ThreadShared>()) {}

TThreadZVK::~TThreadZVK() {
    // Only a thread object that is not on the heap can get here with its thread still running (delete hands a
    // running one over to its thread): keep its memory until the thread is done with it.
    if (handle && orvan_platform::CurrentThreadId() != threadId) {
        std::unique_lock<std::mutex> guard(shared->mutex);
        int32_t s = shared->state.load();
        if (s == kStarting || s == kRunning) {
            std::string text = "*** TThreadZVK waits for running thread ";
            text += std::to_string(threadId);
            guard.unlock();
            RegistraComun(text.c_str(), false);
            guard.lock();
            shared->cond.wait(guard, [this] { return shared->state.load() == kFinished; });
        }
    }
    orvan_platform::ReleaseThread(handle);
    handle = nullptr;
}

void TThreadZVK::Destroy(TThreadZVK* p) {
    void* memory = dynamic_cast<void*>(p);
    p->~TThreadZVK();
    ::operator delete(memory);
}

void TThreadZVK::operator delete(TThreadZVK* p, std::destroying_delete_t) {
    std::shared_ptr<orvan_threads_detail::ThreadShared> shared = p->shared;
    std::string text;
    bool running;
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        int32_t s = shared->state.load();
        running = p->handle && (s == kStarting || s == kRunning);
    }
    // Not yet orphaned, so the thread does not free the object meanwhile; outside the lock, so that the subclass
    // may even wait for its thread here.
    if (running) p->RequestStop();
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        int32_t s = shared->state.load();
        if (p->handle && (s == kStarting || s == kRunning)) {
            shared->orphaned = true;
            text = "*** TThreadZVK::delete ";
            text += std::to_string(p->threadId);
            text += " ";
            text += p->name.c_str();
            text += " still running: freed when it ends";
        }
    }
    // From here an orphaned object belongs to its thread and is not touched.
    if (!text.empty()) {
        RegistraComun(text.c_str(), false);
        return;
    }
    Destroy(p);
}

void TThreadZVK::EntryRoutine(void* self) {
    auto* thread = static_cast<TThreadZVK*>(self);
    std::shared_ptr<orvan_threads_detail::ThreadShared> shared = thread->shared;
    {
        // Waits until Start has stored the handle.
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->state.store(kRunning);
        shared->cond.notify_all();
    }
    try {
        thread->Run();
    } catch (...) {
        // An exception never reaches the system: the thread simply ends.
    }
    bool orphaned;
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->state.store(kFinished);
        orphaned = shared->orphaned;
        shared->cond.notify_all();
    }
    // Unless orphaned, the owner may delete the object from now on.
    if (orphaned) Destroy(thread);
}

bool TThreadZVK::Start() {
    std::string text;
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        int32_t s = shared->state.load();
        // One system thread per object at a time.
        if (handle && (s == kStarting || s == kRunning)) return false;
        shared->state.store(kStarting);
        orvan_platform::ReleaseThread(handle);
        handle = nullptr;
        orvan_platform::NativeThread* created =
            orvan_platform::CreateThread(EntryRoutine, this, kThreadStackSize, joinable);
        if (!created) return false;
        handle = created;
        threadId = created->id;
        text = "*** TThreadZVK::Start ";
        text += std::to_string(threadId);
        text += " ";
        text += name.c_str();
    }
    RegistraComun(text.c_str(), false);
    return true;
}

void TThreadZVK::WaitEnd(int ms) {
    std::unique_lock<std::mutex> guard(shared->mutex);
    int32_t s = shared->state.load();
    if (s == kCreated || s == kFinished) return;
    if (s == kStarting) {
        shared->cond.wait_for(guard, std::chrono::milliseconds(kWaitEndStartingMs),
                              [this] { return shared->state.load() != kStarting; });
        if (shared->state.load() != kRunning) return;
    }
    auto finished = [this] { return shared->state.load() == kFinished; };
    if (ms < 0)
        shared->cond.wait(guard, finished);
    else
        shared->cond.wait_for(guard, std::chrono::milliseconds(ms / kWaitEndStepMs * kWaitEndStepMs), finished);
}

void TThreadZVK::Join() {
    WaitEnd(-1);
    orvan_platform::NativeThread* thread = nullptr;
    {
        std::lock_guard<std::mutex> guard(shared->mutex);
        thread = handle;
    }
    if (thread && orvan_platform::CurrentThreadId() != threadId) orvan_platform::JoinThread(thread);
}

int32_t TThreadZVK::GetState() const {
    return shared->state.load();
}

void TThreadZVK::SetPriority(int level) {
    if (level < 0 || level > kHighest || !handle) return;
    std::lock_guard<std::mutex> guard(shared->mutex);
    // A finished thread's id may already belong to another thread.
    if (shared->state.load() == kFinished) return;
    orvan_platform::SetThreadPriority(handle, kSystemPriorityForLevel[level]);
}

void TThreadZVK::SetCurrentThreadPriority(int level) {
    if (level < 0 || level > kHighest) return;
    orvan_platform::SetCurrentThreadPriority(kSystemPriorityForLevel[level]);
}

int TThreadZVK::GetSystemPriority() const {
    return orvan_platform::GetThreadPriority(handle);
}

bool TThreadZVK::InMainThreadNow() {
    return orvan_platform::CurrentThreadId() == g_mainThreadId.load(std::memory_order_relaxed);
}
