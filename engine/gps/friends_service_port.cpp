// The registered maker of the friends service client (friends_service_port.h).
#include "gps/friends_service_port.h"

#include <atomic>

namespace {

std::atomic<TCreadorClienteAmigos> g_creador{nullptr};

} // namespace

void RegistraCreadorClienteAmigos(TCreadorClienteAmigos creador) {
    g_creador = creador;
}

std::unique_ptr<TClienteAmigos> CreaClienteAmigos() {
    const TCreadorClienteAmigos creador = g_creador.load();
    return creador ? creador() : nullptr;
}
