// The posted-jobs worker and its job records.
#include "base/threads_jobs.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "platform/thread_platform.h"

namespace {

std::atomic<TThreadColaPost*> g_worker{nullptr};

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TThreadPost::TThreadPost() : TThreadZVK("TThreadPost") {}

TThreadPost::~TThreadPost() {
    TThreadColaPost* worker = g_worker.load();
    // Still waiting: taken out (not deleted again by the removal below). Otherwise the worker may have taken it
    // (it marks the job working under the same lock) and its work must end before the job goes.
    if (worker) worker->Unlink(this);
    {
        std::unique_lock<std::mutex> guard(stateMutex);
        stateChanged.wait(guard, [this] { return jobState.load() != kWorking; });
    }
    if (worker)
        worker->RemoveJobs(owner);
    else
        WaitEnd(-1);
}

void TThreadPost::SetJobState(int32_t state) {
    // Set and signalled under the guard: a delete waiting for the change cannot free the job in between.
    std::lock_guard<std::mutex> guard(stateMutex);
    jobState = state;
    stateChanged.notify_all();
}

void TThreadPost::Run() {
    SetJobState(kWorking);
    work.value = owner;
    DString empty;
    // A job that fails with an exception ends as a job that did nothing: its completion still comes, and
    // the worker (which would end with the exception) goes on with the next one.
    const char* fallo = nullptr;
    std::string texto;
    try {
        work.Ejecuta(0, &empty);
    } catch (const char* e) {
        fallo = e ? e : "";
    } catch (const std::exception& e) {
        texto = e.what();
        fallo = texto.c_str();
    } catch (...) {
        fallo = "unknown exception";
    }
    if (fallo) {
        std::string linea = "TThreadPost: the job ended with an exception: ";
        linea += fallo;
        RegistraComun(linea.c_str(), true);
    }
    PostExecuteF(&TThreadPost::Completion, nullptr, 0);
    // The last touch of the job on the worker: a delete waiting for the work may go on from here.
    SetJobState(kWorkFinished);
}

void TThreadPost::Completion(void*) {
    done.value = owner;
    done.Dispara(0);
    if (autoDelete) {
        WaitEnd(-1);
        delete this;
    }
}

// ---------------------------------------------------------------------------------------------------------------

TThreadColaPost::TThreadColaPost() : TThreadZVK("TThreadColaPost") {}

TThreadColaPost::~TThreadColaPost() {
    Stop();
}

TThreadColaPost* TThreadColaPost::GetWorker() {
    return g_worker.load();
}

void TThreadColaPost::Post(TThreadPost* job) {
    if (!job) return;
    TThreadColaPost* worker = g_worker.load();
    if (!worker) {
        auto* made = new TThreadColaPost;
        if (g_worker.compare_exchange_strong(worker, made))
            worker = made;
        else
            delete made;
    }
    {
        TCriticalSectionZVKEntra guard(&worker->lock);
        worker->pending.Inserta(job);
        if (worker->started.exchange(true))
            worker->wake.SetEvent();
        else if (!worker->Start())
            worker->started = false; // the next post tries again
    }
    worker->SetPriority(kBelowNormal);
}

bool TThreadColaPost::Unlink(TThreadPost* job) {
    TCriticalSectionZVKEntra guard(&lock);
    int at = pending.Busca(job);
    if (at < 0) return false;
    pending.Extrae(at);
    return true;
}

void TThreadColaPost::RemoveJobs(void* owner) {
    // Taken out under the lock and deleted after it: a job's destructor comes back here.
    std::vector<std::unique_ptr<TThreadPost>> removed;
    {
        TCriticalSectionZVKEntra guard(&lock);
        for (int i = pending.Count() - 1; i >= 0; --i) {
            TThreadPost* job = pending[i];
            if (job->owner == owner) {
                pending.Extrae(i);
                removed.emplace_back(job);
            }
        }
    }
}

void TThreadColaPost::Run() {
    started = true;
    while (!stop.load()) {
        TThreadPost* job = nullptr;
        {
            TCriticalSectionZVKEntra guard(&lock);
            if (pending.Count() > 0) {
                job = pending[0];
                pending.Extrae(0);
                job->SetJobState(TThreadPost::kWorking);
            }
        }
        // Jobs follow one another without a pause: the worker's low priority is what yields to the UI.
        if (job) {
            job->Run();
        } else {
            wake.WaitForSingleObject(orvan_platform::kInfinite);
        }
    }
}

void TThreadColaPost::Stop() {
    std::vector<std::unique_ptr<TThreadPost>> dropped;
    {
        TCriticalSectionZVKEntra guard(&lock);
        while (pending.Count() > 0) {
            dropped.emplace_back(pending[pending.Count() - 1]);
            pending.Extrae(pending.Count() - 1);
        }
        if (!stop.exchange(true)) wake.SetEvent();
    }
    dropped.clear();
    WaitEnd(-1);
}

void TThreadColaPost::DeleteGlobals() {
    TThreadColaPost* worker = g_worker.load();
    if (!worker) return;
    // The worker is stopped before the delete, so that the delete frees it at once.
    worker->Stop();
    g_worker.store(nullptr);
    delete worker;
}
