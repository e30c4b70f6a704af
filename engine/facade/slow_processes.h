// Slow processes: long engine work (opening maps, imports, transfers, searches) run on a short-lived
// worker while the program shows its progress window, and TProcesosLentosCB, which runs work on its own
// thread and posts its completion back to the user-interface thread. The program registers its two
// callbacks once at start-up (SetCallbackProcesosLentos); without them every slow process runs in place.
//
// The worker and the run share one state record (monitor, end event, message) held by both: a run the
// user abandons, or a bounded wait that runs out, drops its hold and the worker frees the record when it
// ends, so nothing a live worker uses is ever freed under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/threads.h"
#include "model/interfaces/shell_services.h"

class TMonitorProc;

// A record through which the program calls back when a box closes: the function and its user data.
class TCallbackOrvan {
public:
    void (*funcion)(void* usuario, int resultado) = nullptr;
    void* usuario = nullptr;
};

// Modes of the progress callback.
enum EModoProcesosLentos : int {
    kProcesoModal = 0, // show the progress window modally until the process ends; false: none shown
    kProcesoAbreVentana = 1,
    kProcesoActualiza = 2,
    kProcesoCierraVentana = 3,
    kProcesoTerminado = 4, // the process ended (called on the worker: wake the user interface)
};

// (program word, monitor, title, subtitle, abandon flag, mode, long title) -> bool.
using TCallbackProgresoLento = bool (*)(void* app, TMonitorProc* monitor, const char* titulo, const char* subtitulo,
                                        bool& abandona, int modo, bool titulo_largo);
// (program word, text, caption, type, value, callback record) -> answer.
using TCallbackMensajeLento = int (*)(void* app, const char* texto, const char* titulo, int tipo, int valor,
                                      TCallbackOrvan* callback);

// Registers the program's callbacks (null: none) and its word.
void SetCallbackProcesosLentos(TCallbackProgresoLento progreso, TCallbackMensajeLento mensaje, void* app);
// Whether a slow process runs on a worker now.
bool HayProcesoLentoEnCurso();

struct TEstadoProcesoLento;

// One slow-process request; made by the caller, also on the stack. User-interface thread for a threaded
// run; any other thread runs the work in place.
class TProcesosLentos {
public:
    // Titles longer than this set the long-title flag of the progress callback.
    static constexpr size_t kMaxTitulo = 150;
    static constexpr int kPrimeraEsperaMs = 300;
    // Language text {E81}: the message of a run the user cancelled.
    static constexpr int kTextoCancelado = 81;
    static constexpr const char* kNoResponde = "The thread does not respond";

    TProcesosLentos(TFuncProcesoLento funcion, void* valor) : funcion_(funcion), valor_(valor) {}

    // Runs the work: the work's result, false when abandoned.
    bool Ejecuta();
    void StartWindow(TMonitorProc* monitor);
    void EndWindow(TMonitorProc* monitor);

    DString mensaje;
    const char* titulo = nullptr;
    const char* subtitulo = nullptr;
    bool usa_hilo = true;
    bool ventana = true;
    bool sin_primera_espera = false;
    TMonitorProc* monitor_padre = nullptr;
    bool informa_fallo = false;
    int primera_espera_ms = -1;
    // Let go of by the worker once the work returns.
    std::shared_ptr<void> objeto;

private:
    bool Ejecuta_En_Hilo();

    TFuncProcesoLento funcion_;
    void* valor_;
};

// Builds a request with the defaults and the thread choice, runs it and hands back its message.
bool Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* valor, DString& mensaje, const char* titulo,
                           const char* subtitulo, bool usa_hilo = true);

// Runs work on its own thread and posts the completion (with true) to the user-interface thread. Made and
// deleted on the user-interface thread; deleting it cancels the monitors and waits (bounded) for the work.
class TProcesosLentosCB : public TBasePostExecute, public TThreadZVK {
public:
    using TFuncFin = void (*)(void* contexto, void* valor, bool ok);
    // Sleeps of the bounded wait of the destructor: 1, 2, 3 ... ms, at most this many.
    static constexpr int kMaxEsperas = 999;

    TProcesosLentosCB(TFuncProcesoLento funcion, void* valor);
    ~TProcesosLentosCB() override;

    void SetFin(TFuncFin fin, void* contexto, void* valor_fin) {
        fin_ = fin;
        contexto_fin_ = contexto;
        valor_fin_ = valor_fin;
    }
    void SetMonitorExterno(TMonitorProc* monitor) { monitor_externo_ = monitor; }
    bool Hecho() const { return hecho_; }
    void Run() override;
    void RequestStop() override;

private:
    void Fin(void*);

    TFuncProcesoLento funcion_;
    void* valor_;
    TFuncFin fin_ = nullptr;
    void* contexto_fin_ = nullptr;
    void* valor_fin_ = nullptr;
    TMonitorProc* monitor_externo_ = nullptr;
    std::unique_ptr<TMonitorProc> monitor_;
    std::atomic<bool> hecho_{true};
};
