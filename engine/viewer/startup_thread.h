// TThreadStart: the start-up thread. The device viewer's second start-up stage (Carga_AutoOpen2) makes and
// starts it; it loads what the user sees first (the map index, all maps once when asked, the start data)
// without blocking the user interface, through TVisor_OrvandalDuvari::Trabajo_Arranque.
#pragma once

#include <atomic>

#include "base/progress_monitor.h"
#include "base/threads.h"

class TVisor_OrvandalDuvari;

// Owned by the device viewer (deleted by its Libera_Thread_Arranque). Deleting it while it runs cancels its
// monitor and waits for its end at most kEsperas x kMsEspera ms; a thread that has not ended by then keeps the
// object (the monitor among it) until it ends, when the thread base frees it, so nothing it still uses is freed.
class TThreadStart : public TThreadZVK {
public:
    static constexpr const char* kNombre = "ThreadStartSarvik";
    static constexpr int kEsperas = 40;
    static constexpr int kMsEspera = 100;

    explicit TThreadStart(TVisor_OrvandalDuvari& visor);
    ~TThreadStart() override;

    void Run() override;
    // Cancels the monitor and waits (bounded) for Run to end.
    void RequestStop() override;

    // Readable by the viewer from the user-interface thread for the progress.
    const TMonitorProc& Monitor() const { return monitor_; }
    bool Terminado() const { return terminado_.load(); }

private:
    TVisor_OrvandalDuvari& visor_;
    TMonitorProc monitor_;
    std::atomic<bool> terminado_{false};
};
