// The chart image hook (chart_image.h).
#include "model/interfaces/chart_image.h"

#include <atomic>

namespace {
// Atomic, so one thread can register the creator while another reads it; null until something is
// registered.
std::atomic<TCreadorGraficoElemento> g_creador{nullptr};
} // namespace

void RegistraCreadorGraficoElemento(TCreadorGraficoElemento creador) {
    g_creador.store(creador);
}

TCreadorGraficoElemento CreadorGraficoElemento() {
    return g_creador.load();
}
