// The progress context of GPS protocol operations and its reports (comm_progress.h).
#include "gps/protocols/comm_progress.h"

#include "base/progress_monitor.h"
#include "model/dataset/gps_events.h"

namespace {

// Posts a message whose first or second parameter is a text copy the receiver frees; the copy is freed
// here when the post fails, so nothing leaks and nothing dangles.
void PostaTexto(TEventoGPSb* destino, uint32_t mensaje, uint64_t wparam, const char* texto, bool en_wparam) {
    // A null text travels as an empty string, so the receiver gets an object to free in either
    // case.
    auto* copia = new DString(texto != nullptr ? texto : "");
    const bool ok = en_wparam ? destino->Post(mensaje, reinterpret_cast<uintptr_t>(copia), 0)
                              : destino->Post(mensaje, wparam, reinterpret_cast<intptr_t>(copia));
    if (!ok) delete copia;
}

} // namespace

// Either source is enough: the stop byte of this context or the stop flag of the monitor.
bool TProgresoComm::Cancelado() const {
    return parada != 0 || TMonitorProc::HayStop(monitor);
}

// Mirrors the text into the monitor, whereas Comm_Error and Comm_Resultado keep theirs in
// ultimoTexto, where it stays readable after the operation.
void Comm_Mensaje(TProgresoComm* p, const char* texto) {
    if (p == nullptr) return;
    if (p->destino != nullptr) PostaTexto(p->destino, WM_COMM_CONECTADO, 0, texto, true);
    if (p->monitor != nullptr) p->monitor->texto = texto != nullptr ? texto : "";
}

void Comm_Error(TProgresoComm* p, const char* texto) {
    if (p == nullptr) return;
    if (p->destino != nullptr) PostaTexto(p->destino, WM_COMM_ERROR, 0, texto, true);
    p->ultimoTexto = texto != nullptr ? texto : "";
}

// The outcome takes the first parameter as 1 or 0, so the text copy has to go in the second.
void Comm_Resultado(TProgresoComm* p, bool exito, const char* texto) {
    if (p == nullptr) return;
    if (p->destino != nullptr) PostaTexto(p->destino, WM_COMM_RESULTADO, exito ? 1 : 0, texto, false);
    p->ultimoTexto = texto != nullptr ? texto : "";
}

void Comm_ProgresoInicio(TProgresoComm* p, int total) {
    if (p == nullptr) return;
    // The cast through 32 bits stops sign extension: a total of -1 is posted as 4294967295, not as
    // 64 set bits.
    if (p->destino != nullptr) p->destino->Post(WM_COMM_PROG_TOTAL, uint64_t(uint32_t(total)), 0);
    TMonitorProc::Start(p->monitor, total);
}

// Without a context nobody can ask for a stop, so the answer is true and the protocol carries on.
bool Comm_ProgresoPaso(TProgresoComm* p, int tipo, int posicion) {
    if (p == nullptr) return true;
    if (p->destino != nullptr) p->destino->Post(WM_COMM_PROG_PASO, uint64_t(uint32_t(tipo)), posicion);
    if (p->monitor != nullptr) {
        // With done at 5, a position of -1 moves it to 6, while a position of 40 sets it to 40.
        if (posicion < 0)
            p->monitor->Incre(1);
        else
            p->monitor->done = posicion;
    }
    // Read after the reports, so the last step still shows when the operation is being stopped.
    return !p->Cancelado();
}

void Comm_TextoEstado(TProgresoComm* p, const char* texto) {
    if (p == nullptr) return;
    if (p->destino != nullptr) PostaTexto(p->destino, WM_COMM_TEXTO, 0, texto, true);
    if (p->monitor != nullptr) p->monitor->texto = texto != nullptr ? texto : "";
}
