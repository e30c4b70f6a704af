// TProgresoComm, the progress context every GPS protocol operation receives (transfers and the real-time
// readers), and the Comm_* reports through which a protocol tells the transfer window how it goes. Made
// by whoever runs the operation (the transfer job, the real-time reader); the protocols only borrow it.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TEventoGPSb;
class TMonitorProc;

// A transfer posts the window messages WM_COMM_* (system_numbers.h) to its event sink.

// The answer of a question nobody could ask: the operation was stopped first.
constexpr int kRespuestaParada = -33;

// One transfer's progress context. The worker running the protocol writes it; the UI thread reads the
// monitor and may set the stop byte or the monitor's stop flag.
class TProgresoComm {
public:
    // The question hook: (owner data, value) -> the user's answer (a track index, -1 none, -2 all).
    using TFuncPregunta = int (*)(void* datos, int valor);

    // The four counters of a packet transfer: packet number, packets in all, item number, items in all.
    struct TProgreso {
        int32_t contador[4] = {0, 0, 0, 0};
    };

    TProgresoComm() = default;
    TProgresoComm(TEventoGPSb* destino, TMonitorProc* monitor) : destino(destino), monitor(monitor) {}

    // A stop was asked here or on the monitor.
    bool Cancelado() const;
    static bool Cancelado(const TProgresoComm* p) { return p != nullptr && p->Cancelado(); }

    TEventoGPSb* destino = nullptr;  // the window that shows the transfer; not owned, may be null
    TMonitorProc* monitor = nullptr; // not owned, may be null
    DString ultimoTexto;             // the last result or error text
    std::atomic<uint8_t> parada{0};  // the stop byte (set on another thread)
    TFuncPregunta pregunta = nullptr;
    void* datosPregunta = nullptr;
    TProgreso progreso;
};

// Each report posts its message to the context's sink (when there is one) and mirrors it into the
// monitor or the context. All take a null context and do nothing then.
void Comm_Mensaje(TProgresoComm* p, const char* texto);
void Comm_Error(TProgresoComm* p, const char* texto);
void Comm_Resultado(TProgresoComm* p, bool exito, const char* texto);
void Comm_ProgresoInicio(TProgresoComm* p, int total);
// A negative position adds one step; otherwise the progress becomes the position. False when a stop
// was asked.
bool Comm_ProgresoPaso(TProgresoComm* p, int tipo, int posicion);
void Comm_TextoEstado(TProgresoComm* p, const char* texto);
