// The flat-shading light (see light3d.h).
#include "graphics/light3d.h"

#include <cmath>

namespace {

// Shades a face colour by the angle between its normal and a light direction made unit length on
// construction; a zero direction stays zero, leaving the ambient part alone.
vector3D Unitario(const vector3D& v) {
    double l = v.Length();
    return l > 0.0 ? v / l : v;
}

} // namespace

TLuz3D::TLuz3D() {
    const double az = -M_PI / 2, el = M_PI / 4;
    direccion = Unitario(vector3D(std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)));
}

TLuz3D::TLuz3D(double ambient, double diffuse, const vector3D& dir)
    : ambiente(ambient), difusa(diffuse), direccion(Unitario(dir)) {}

void TLuz3D::Sombrea(TColorIG& color, const vector3D& normal, bool twoSided) const {
    double k = difusa * vector3D::Dot(normal, direccion);
    if (k < 0 && twoSided) k = -k;
    // With the defaults, a unit normal facing the light gives 0.2 + 0.8 x 1.2 = 1.16.
    double f = ambiente + (1.0 - ambiente) * k;
    if (f < 0) f = 0;
    color.MultiplicaPor(float(f));
}
