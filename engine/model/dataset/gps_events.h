// The sink through which live position readers post their events to the user-interface thread: the
// real-time message WM_POSTIEMPOREAL with word 4 (a new fix, lParam the port), 5 (the source's
// connection state changed, lParam the port) or 1 (a status text, lParam a TMensajeEstadoGPS the sink
// takes over). Readers post fixes and state changes only when the same message and word is not already
// waiting, so a busy user-interface thread is not flooded and no kind of event hides another.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

namespace orvan_platform {
class ColaMensajesUI;
}

constexpr uint64_t kTiempoRealEstado = 1;
constexpr uint64_t kTiempoRealFix = 4;
constexpr uint64_t kTiempoRealCambioEstado = 5;

// A status text of a live position reader, posted with word 1.
struct TMensajeEstadoGPS {
    int32_t puerto = 0;
    int32_t valor = 1;
    DString texto;
    DString texto2;
};

class TEventoGPSb {
public:
    virtual ~TEventoGPSb() = default;
    // Post and PostIfNotPending answer false when the message could not be posted; a status record
    // (word 1) is then freed by the sink. A suppressed post answers true.
    virtual bool Post(uint32_t mensaje, uint64_t wparam, intptr_t lparam) = 0;
    virtual bool PostIfNotPending(uint32_t mensaje, uint64_t wparam, intptr_t lparam) = 0;
    virtual bool Consulta() { return false; }
};

// The sink of the program's main window: posts to its message queue.
class TEventoGPShWin : public TEventoGPSb {
public:
    explicit TEventoGPShWin(orvan_platform::ColaMensajesUI* ventana) : ventana_(ventana) {}
    bool Post(uint32_t mensaje, uint64_t wparam, intptr_t lparam) override;
    bool PostIfNotPending(uint32_t mensaje, uint64_t wparam, intptr_t lparam) override;

    // Frees the record of a taken real-time message (the consumer's part).
    static void LiberaRegistro(uint32_t mensaje, uint64_t wparam, intptr_t lparam);

private:
    orvan_platform::ColaMensajesUI* ventana_; // not owned
};
