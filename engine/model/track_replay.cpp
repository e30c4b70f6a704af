// The data set's replay clock: how fast a recorded track or route is replayed as a moving position, and
// which element is being replayed. The viewer's timer drives it on the user-interface thread.
#include "model/data_set.h"
#include "settings/config.h"

namespace {
// Rewinding and fast-forwarding replay this many times faster.
constexpr float kFactorAvance = 20.0f;
} // namespace

float TDatos_Orvandal::VelocidadAnimacion() const {
    if (replay.pausado) return 0.0f;
    float velocidad = float(Config().Velocidad) / replay.divisor;
    if (replay.rebobina) return -velocidad * kFactorAvance;
    if (replay.avanza) velocidad *= kFactorAvance;
    return velocidad;
}

TElementoGPS* TDatos_Orvandal::GetAnimationTrack() {
    if (replay.elemento != nullptr && TrackOfElement(replay.elemento) == nullptr &&
        RouteOfElement(replay.elemento) == nullptr)
        replay.elemento = nullptr;
    return replay.elemento;
}
