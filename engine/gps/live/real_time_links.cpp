// The registries of real_time_links.h: each holds what its subsystem registered at start (nothing before).
#include "gps/live/real_time_links.h"

#include <atomic>

namespace {

// Atomic slots let one thread register while another reads without a lock; each getter returns a
// snapshot.
std::atomic<TCreadorLectorTiempoReal> creador_lector{nullptr};
std::atomic<TEmisorPosicionPropia*> emisor{nullptr};
std::atomic<TCreadorMovilAmigo> creador_amigo{nullptr};
std::atomic<TCreadorMovilReplay> creador_replay{nullptr};

} // namespace

void RegistraCreadorLectorTiempoReal(TCreadorLectorTiempoReal creador) {
    creador_lector = creador;
}
TCreadorLectorTiempoReal CreadorLectorTiempoReal() {
    return creador_lector;
}
// Replacing the pointer does not wait for callers already holding the old one, so that sender must
// outlive their use.
void RegistraEmisorPosicionPropia(TEmisorPosicionPropia* e) {
    emisor = e;
}
TEmisorPosicionPropia* EmisorPosicionPropia() {
    return emisor;
}
// Two separate stores: a concurrent reader may briefly see the new amigo beside the old replay.
void RegistraCreadoresMoviles(TCreadorMovilAmigo amigo, TCreadorMovilReplay replay) {
    creador_amigo = amigo;
    creador_replay = replay;
}
TCreadorMovilAmigo CreadorMovilAmigo() {
    return creador_amigo;
}
TCreadorMovilReplay CreadorMovilReplay() {
    return creador_replay;
}
