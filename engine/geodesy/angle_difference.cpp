// Angle differences (see angle_difference.h).
#include "geodesy/angle_difference.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {
// Beyond this many turns the loops below would run long; fmod brings the value near first.
constexpr double kReduccionDirecta = 64.0 * 2.0 * std::numbers::pi;
} // namespace

double AngleDifferenceD(double a, double b) {
    constexpr double pi = std::numbers::pi;
    double d = a - b;
    if (!std::isfinite(d)) return d;
    if (std::fabs(d) > kReduccionDirecta) d = std::fmod(d, 2.0 * pi);
    while (d > pi)
        d -= 2.0 * pi;
    while (d < -pi)
        d += 2.0 * pi;
    return d;
}

int AngleDifferenceDeg(int a, int b) {
    // In 64 bits: the difference of two ints does not overflow there.
    const int64_t d = int64_t(a) - int64_t(b);
    int r = int(d);
    if (d >= 181)
        r = int((d - 181) % 360) - 179;
    else if (d < -180)
        r = 179 - int((-d - 181) % 360);
    // Half a turn either way is the same angle: it is given as 180, so the range is -179..180.
    return r == -180 ? 180 : r;
}
