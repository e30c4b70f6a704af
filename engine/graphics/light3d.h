// TLuz3D, the light of flat shading: the OpenGL context keeps one with the defaults, the 3D models and
// the vector-map painter shade their faces on the CPU with it (OpenGL lighting is never enabled).
#pragma once

#include "graphics/color.h"
#include "graphics/vector_math.h"

struct TLuz3D {
    double ambiente = 0.2;
    double difusa = 1.2;
    // Unit vector; the default comes from azimuth -pi/2 and elevation pi/4: (0, -0.7071, 0.7071).
    vector3D direccion;

    TLuz3D();
    TLuz3D(double ambient, double diffuse, const vector3D& dir);
    // Shades colour by the face normal: k = diffuse (normal . direction), mirrored for a two-sided face,
    // f = ambient + (1 - ambient) k, at least 0; each channel times f, at most 255.
    void Sombrea(TColorIG& color, const vector3D& normal, bool twoSided) const;
};
