// Slow processes and TProcesosLentosCB (slow_processes.h).
#include "facade/slow_processes.h"

#include <cstring>
#include <mutex>

#include "base/busy_indicator.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "platform/thread_platform.h"

namespace {

// A child monitor's part of its parent's progress.
constexpr int64_t kPorcionHijo = 1000;
// The wait for a deleted TProcesosLentosCB's thread to end once its work has returned, in ms.
constexpr int kEsperaFinMs = 2000;
// Error icon of the message callback.
constexpr int kTipoError = 16;
// Sleep between checks while no window could be shown.
constexpr uint32_t kPasoEsperaMs = 100;
// The worker's bounded wait: up to this many sleeps of 0, 1, 2 ... ms.
constexpr int kEsperasTarea = 100;

std::mutex g_mutex_procesos_lentos;
TCallbackProgresoLento g_progreso = nullptr;
TCallbackMensajeLento g_mensaje = nullptr;
void* g_app = nullptr;
std::atomic<bool> g_en_curso{false};

void Callbacks(TCallbackProgresoLento& progreso, TCallbackMensajeLento& mensaje, void*& app) {
    std::lock_guard<std::mutex> g(g_mutex_procesos_lentos);
    progreso = g_progreso;
    mensaje = g_mensaje;
    app = g_app;
}

} // namespace

// What a threaded run and its worker share; each holds it, so whichever ends last frees it.
struct TEstadoProcesoLento {
    std::unique_ptr<TMonitorProc> monitor;
    TEventZVK fin;
    std::atomic<bool> hecho{false};
    bool resultado = false;
    DString mensaje;
    std::shared_ptr<void> objeto;
};

namespace {

// The worker thread of one run; it frees itself when its work ends if its run let it go.
class TTareaProcesosLentos : public TThreadZVK {
public:
    TTareaProcesosLentos(TFuncProcesoLento funcion, void* valor, std::shared_ptr<TEstadoProcesoLento> estado)
        : TThreadZVK("TTareaProcesosLentos"), funcion_(funcion), valor_(valor), estado_(std::move(estado)) {}

    void Run() override {
        TEstadoProcesoLento& e = *estado_;
        e.resultado = funcion_(valor_, e.mensaje, e.monitor.get());
        e.monitor->finished = 1;
        e.objeto.reset();
        e.hecho = true;
        e.fin.SetEvent();
        TCallbackProgresoLento progreso;
        TCallbackMensajeLento mensaje;
        void* app;
        Callbacks(progreso, mensaje, app);
        if (progreso) {
            TMonitorProc scratch;
            bool abandona = false;
            progreso(app, &scratch, nullptr, nullptr, abandona, kProcesoTerminado, false);
        }
    }

private:
    TFuncProcesoLento funcion_;
    void* valor_;
    std::shared_ptr<TEstadoProcesoLento> estado_;
};

} // namespace

void SetCallbackProcesosLentos(TCallbackProgresoLento progreso, TCallbackMensajeLento mensaje, void* app) {
    std::lock_guard<std::mutex> g(g_mutex_procesos_lentos);
    g_progreso = progreso;
    g_mensaje = mensaje;
    g_app = app;
}

bool HayProcesoLentoEnCurso() {
    return g_en_curso;
}

bool TProcesosLentos::Ejecuta() {
    TCallbackProgresoLento progreso;
    TCallbackMensajeLento cb_mensaje;
    void* app;
    Callbacks(progreso, cb_mensaje, app);
    if (informa_fallo && ventana) {
        mensaje = "";
        informa_fallo = false;
        const bool r = Ejecuta();
        if (!r && !mensaje.IsEmpty() && cb_mensaje)
            cb_mensaje(app, mensaje.c_str(), subtitulo ? subtitulo : "", kTipoError, 0, nullptr);
        return r;
    }
    if (!progreso) {
        TMonitorProc monitor;
        const bool r = funcion_(valor_, mensaje, &monitor);
        objeto.reset();
        return r;
    }
    if (usa_hilo && !TThreadZVK::InMainThreadNow()) usa_hilo = false;
    if (!usa_hilo) {
        std::unique_ptr<TMonitorProc> monitor = monitor_padre
                                                    ? std::make_unique<TMonitorProcHijo>(monitor_padre, kPorcionHijo)
                                                    : std::make_unique<TMonitorProc>();
        const bool r = funcion_(valor_, mensaje, monitor.get());
        objeto.reset();
        return r;
    }
    return Ejecuta_En_Hilo();
}

bool TProcesosLentos::Ejecuta_En_Hilo() {
    TCallbackProgresoLento progreso;
    TCallbackMensajeLento cb_mensaje;
    void* app;
    Callbacks(progreso, cb_mensaje, app);
    ventana = true;
    g_en_curso = true;
    auto estado = std::make_shared<TEstadoProcesoLento>();
    estado->monitor = monitor_padre ? std::make_unique<TMonitorProcHijo>(monitor_padre, kPorcionHijo)
                                    : std::make_unique<TMonitorProc>();
    estado->objeto = std::move(objeto);
    TMonitorProc* monitor = estado->monitor.get();
    auto* tarea = new TTareaProcesosLentos(funcion_, valor_, estado);
    if (!tarea->Start()) {
        delete tarea;
        g_en_curso = false;
        mensaje = "Error starting the thread";
        return false;
    }
    if (!sin_primera_espera) {
        TRelojTierra reloj;
        estado->fin.WaitForSingleObject(
            static_cast<uint32_t>(primera_espera_ms > 0 ? primera_espera_ms : kPrimeraEsperaMs));
    }
    bool abandona = false;
    if (!estado->hecho) {
        const bool largo = titulo && std::strlen(titulo) > kMaxTitulo;
        const bool mostrada = progreso(app, monitor, titulo, subtitulo, abandona, kProcesoModal, largo);
        if (!mostrada && !abandona) {
            TRelojTierra reloj;
            while (!estado->hecho)
                orvan_platform::SleepMs(kPasoEsperaMs);
        }
    }
    if (abandona && !estado->hecho) {
        // The worker keeps its own hold on the state and frees itself when its work ends.
        mensaje = kNoResponde;
        RegistraComun(kNoResponde, true);
        monitor->Cancelar();
        delete tarea;
        g_en_curso = false;
        return false;
    }
    const bool resultado = estado->resultado;
    mensaje = estado->mensaje;
    if (!resultado && mensaje.IsEmpty() && monitor->HayStop()) mensaje = IdiomaGPS().gps[kTextoCancelado];
    // Its work is done: the thread is only returning. Waited for briefly; if it is slow, deleting hands the
    // object to its thread, which frees it.
    for (int i = 0; i < kEsperasTarea && tarea->GetState() != TThreadZVK::kFinished; ++i)
        orvan_platform::SleepMs(static_cast<uint32_t>(i));
    delete tarea;
    g_en_curso = false;
    return resultado;
}

void TProcesosLentos::StartWindow(TMonitorProc* monitor) {
    TCallbackProgresoLento progreso;
    TCallbackMensajeLento m;
    void* app;
    Callbacks(progreso, m, app);
    bool abandona = false;
    if (progreso) progreso(app, monitor, titulo, subtitulo, abandona, kProcesoAbreVentana, false);
}

void TProcesosLentos::EndWindow(TMonitorProc* monitor) {
    TCallbackProgresoLento progreso;
    TCallbackMensajeLento m;
    void* app;
    Callbacks(progreso, m, app);
    bool abandona = false;
    if (progreso) progreso(app, monitor, titulo, subtitulo, abandona, kProcesoCierraVentana, false);
}

bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* valor, DString& mensaje, const char* titulo,
                           const char* subtitulo, bool usa_hilo) {
    TProcesosLentos p(funcion, valor);
    p.titulo = titulo;
    p.subtitulo = subtitulo;
    p.usa_hilo = usa_hilo;
    const bool r = p.Ejecuta();
    mensaje = p.mensaje;
    return r;
}

// ---- TProcesosLentosCB --------------------------------------------------------------------------

TProcesosLentosCB::TProcesosLentosCB(TFuncProcesoLento funcion, void* valor)
    : TThreadZVK("TProcesosLentosCB"), funcion_(funcion), valor_(valor), monitor_(std::make_unique<TMonitorProc>()) {}

void TProcesosLentosCB::Run() {
    hecho_ = false;
    DString mensaje;
    funcion_(valor_, mensaje, monitor_externo_ ? monitor_externo_ : monitor_.get());
    if (fin_) PostExecuteF(&TProcesosLentosCB::Fin, nullptr, 0);
    hecho_ = true;
}

void TProcesosLentosCB::Fin(void*) {
    if (fin_) fin_(contexto_fin_, valor_fin_, true);
}

// Deleting while the work runs: cancel it and wait, bounded. When it still runs, the object stays with its
// thread (see TThreadZVK), which frees it when the work returns. Once the work has returned, the thread's
// last steps are waited for too, so that the object is freed here and not by its thread a moment later,
// while the engine may already be taking down the deferred calls its destructor still uses.
void TProcesosLentosCB::RequestStop() {
    if (monitor_externo_) monitor_externo_->Cancelar();
    monitor_->Cancelar();
    TRelojTierra reloj;
    for (int i = 1; i <= kMaxEsperas && !hecho_; ++i)
        orvan_platform::SleepMs(static_cast<uint32_t>(i));
    if (!hecho_)
        Warning_Orvandal(0, "~TProcesosLentosCB does not stop!", 1);
    else if (orvan_platform::CurrentThreadId() != GetThreadId())
        WaitEnd(kEsperaFinMs);
}

TProcesosLentosCB::~TProcesosLentosCB() = default;
