// The simulated serial input (see simulated_input.h).
#include "gps/simulated_input.h"

TEntradaSimulada& TEntradaSimulada::Instancia() {
    static TEntradaSimulada entrada;
    return entrada;
}

void TEntradaSimulada::Escribe(const char* bytes, size_t n) {
    if (bytes == nullptr || n == 0) return;
    std::lock_guard<std::mutex> g(cerrojo_);
    pendiente_.append(bytes, n);
    if (pendiente_.size() > kMaxPendiente) pendiente_.erase(0, pendiente_.size() - kMaxPendiente);
    if (espejo_ != nullptr) espejo_(contexto_, bytes, n);
}

size_t TEntradaSimulada::Lee(std::string& destino) {
    std::lock_guard<std::mutex> g(cerrojo_);
    destino.swap(pendiente_);
    pendiente_.clear();
    return destino.size();
}

void TEntradaSimulada::SetEspejo(TEspejo espejo, void* contexto) {
    std::lock_guard<std::mutex> g(cerrojo_);
    espejo_ = espejo;
    contexto_ = contexto;
}
