// The registration of the road routing's planner (route_planning.h).
#include "facade/route_planning.h"

#include <atomic>

namespace {
std::atomic<TCreadorPlanificadorRutas> g_creador{nullptr};
} // namespace

void RegistraCreadorPlanificadorRutas(TCreadorPlanificadorRutas creador) {
    g_creador = creador;
}

TCreadorPlanificadorRutas CreadorPlanificadorRutas() {
    return g_creador;
}
