// The posted-jobs worker: one engine thread that runs queued jobs one after the other, each job's completion
// then running on the UI thread through the deferred-call queue. Used by data managers and online clients.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/deferred_calls.h"
#include "base/threads.h"
#include "base/vectors.h"

// One job: work fired on the worker thread, then done fired on the UI thread. Made by the poster, who fills
// work, done, owner and autoDelete and calls TThreadColaPost::Post. Owned by the poster, or by itself with
// autoDelete (it then deletes itself after done). Its own thread base is never started: the worker runs it.
class TThreadPost : public TThreadZVK, public TBasePostExecute {
public:
    enum EJobState : int32_t { kWaiting = 0, kWorking = 1, kWorkFinished = 2 };

    TThreadPost();
    // Waits while the work runs, then drops every job of the same owner still waiting (this one included).
    ~TThreadPost() override;

    // On the worker: fires work, then posts the completion to the UI thread.
    void Run() override;

    int32_t GetJobState() const { return jobState.load(); }

    TFuncEvent work;
    TFuncEvent done;
    void* owner = nullptr; // identifies the poster; the value both events are fired with
    bool autoDelete = false;

private:
    friend class TThreadColaPost;
    void Completion(void*);
    // Sets the state and wakes a delete waiting for the work.
    void SetJobState(int32_t state);

    std::atomic<int32_t> jobState{kWaiting};
    // Guard and signal of the state's changes, for a delete that waits while the work runs.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
};

// The single posted-jobs worker, made by the first Post and deleted by DeleteGlobals. Runs the jobs strictly
// one at a time in posting order at below-normal priority; its pending list is touched only under its lock,
// which is never held while a job runs.
class TThreadColaPost : public TThreadZVK {
public:
    // Queues the job (starting the worker when needed).
    static void Post(TThreadPost* job);
    // Deletes, unrun, every waiting job of the owner.
    void RemoveJobs(void* owner);
    // The worker, null before the first Post.
    static TThreadColaPost* GetWorker();
    // Stops the worker (dropping the jobs not yet run) and deletes it.
    static void DeleteGlobals();

    void Run() override;

private:
    friend class TThreadPost;

    TThreadColaPost();
    ~TThreadColaPost() override;
    // Drops the waiting jobs, asks the loop to end and waits for the thread.
    void Stop();
    // Takes job out of the pending list without deleting it; false when it is not waiting there.
    bool Unlink(TThreadPost* job);

    VectorP<TThreadPost> pending{0, 10, true};
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false};
    TCriticalSectionZVK lock;
    TEventZVK wake;
};
