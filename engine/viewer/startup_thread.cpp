// The start-up thread (startup_thread.h).
#include "viewer/startup_thread.h"

#include "viewer/device_viewer.h"

// Run does the viewer's start-up work at lowered priority and sets terminado_ last; RequestStop
// cancels the monitor and waits up to 4000 ms if needed.
TThreadStart::TThreadStart(TVisor_OrvandalDuvari& visor) : TThreadZVK(kNombre), visor_(visor) {}

TThreadStart::~TThreadStart() = default;

void TThreadStart::Run() {
    TThreadZVK::SetCurrentThreadPriority(kBelowNormal);
    visor_.Trabajo_Arranque(&monitor_);
    terminado_ = true;
}

void TThreadStart::RequestStop() {
    monitor_.Cancelar();
    if (!terminado_.load()) WaitEnd(kEsperas * kMsEspera);
}
