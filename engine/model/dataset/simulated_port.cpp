// The simulated GPS port's guarded text (simulated_port.h).
#include "model/dataset/simulated_port.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct TEstado {
    std::mutex cerrojo;
    std::string texto;
    TPuertoSimulado::TFuncSalida salida = nullptr;
    void* contexto = nullptr;
};
TEstado& Estado() {
    static TEstado e;
    return e;
}

} // namespace

void TPuertoSimulado::Entrega(const char* texto) {
    if (texto == nullptr || *texto == '\0') return;
    TEstado& e = Estado();
    std::lock_guard<std::mutex> l(e.cerrojo);
    const size_t n = std::strlen(texto);
    if (e.salida != nullptr) {
        // Runs with cerrojo held, so salida must not call back into this class: the mutex is not
        // recursive.
        e.salida(e.contexto, texto, int(n));
        return;
    }
    e.texto.append(texto, n);
    // Trims from the front by bytes: 65,500 held plus 80 new makes 65,580, so the oldest 44 go.
    if (e.texto.size() > size_t(kTextoMaximo)) e.texto.erase(0, e.texto.size() - size_t(kTextoMaximo));
}

int TPuertoSimulado::Toma(DString& texto, int espera_ms) {
    TEstado& e = Estado();
    for (int esperado = 0;; esperado += kPasoEsperaMs) {
        {
            // The inner block frees the lock before the sleep; otherwise Entrega could not add
            // text while a reader waits.
            std::lock_guard<std::mutex> l(e.cerrojo);
            if (!e.texto.empty()) {
                texto = e.texto.c_str();
                const int n = int(e.texto.size());
                e.texto.clear();
                return n;
            }
        }
        // Tested after the look, so a wait of 0 still looks once; 250 looks at 0, 100, 200 and 300
        // ms.
        if (esperado >= espera_ms) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPasoEsperaMs));
    }
}

void TPuertoSimulado::Vacia() {
    std::lock_guard<std::mutex> l(Estado().cerrojo);
    Estado().texto.clear();
}

void TPuertoSimulado::EnlazaSalida(TFuncSalida salida, void* contexto) {
    // Waits for a running salida call, so the previous contexto is no longer in use once this
    // returns.
    std::lock_guard<std::mutex> l(Estado().cerrojo);
    Estado().salida = salida;
    Estado().contexto = contexto;
}
