// IDCOpenGL: the 3D side (perspective, view matrices, fog, texture-matrix tiles, solids and standing
// icons), see idc_opengl.h. Angles of the GL calls are degrees; everything else takes radians.
#include <cmath>

#include "graphics/dib.h"
#include "graphics/idc_opengl.h"

namespace {

// Degrees in one radian, for the angles of glRotatef.
constexpr double kGrados = 57.29577951;
// Tile levels SetTextureTile accepts.
constexpr int kMaxNivelesTile = 20;
// Sides of a cone.
constexpr int kLadosCono = 16;

bool Finita(const TMatriz4& m) {
    for (const auto& fila : m.m)
        for (double v : fila)
            if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// Multiplies a frustum into the selected matrix, so the caller selects the projection first. A
// fovy of 60 degrees gives a half angle of 0.5236 and a tangent of 0.577; with zNear 0.01 and
// aspect 2, ymax is about 0.00577 and the right edge about 0.0115. GL requires zNear above 0 and
// zFar different from it.
void IDCOpenGL::Perspective(double fovy, double aspect, double zNear, double zFar) {
    // The degrees-to-half-angle factor pi/360, as single precision.
    const double factor = double(0.0087267f);
    double ymax = zNear * std::tan(fovy * factor);
    gl->glFrustumf(float(-ymax * aspect), float(ymax * aspect), float(-ymax), float(ymax), float(zNear), float(zFar));
}

void IDCOpenGL::SetViewMatrices(const TMatriz4& m, const TMatriz4& p, bool multiply, bool addFrustum) {
    // A matrix with a NaN or an infinity would leave nothing visible: the view stays as it was.
    if (!Finita(m) || !Finita(p)) return;
    modelView = m;
    float f[16];
    if (perspectiveOn) {
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        p.GetFloatsColumnMajor(f);
        gl->glLoadMatrixf(f);
        // The frustum is multiplied onto the p just loaded, so it acts on points before p does.
        // The height test avoids a division by zero.
        if (addFrustum && viewport.bottom > 0)
            Perspective(fieldOfView, double(viewport.right) / viewport.bottom, nearPlane, farPlane);
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glLoadIdentity();
        m.GetFloatsColumnMajor(f);
        gl->glLoadMatrixf(f);
        return;
    }
    gl->glMatrixMode(GL_MODELVIEW);
    if (!multiply) gl->glLoadIdentity();
    TMatriz4 pm;
    TMatriz4::Multiply(p, pm, m);
    // Without perspective the two matrices travel as one product in the model-view matrix, and
    // modelView records that product instead of m.
    modelView = pm;
    pm.GetFloatsColumnMajor(f);
    if (multiply)
        gl->glMultMatrixf(f);
    else
        gl->glLoadMatrixf(f);
    gl->glMatrixMode(GL_PROJECTION);
    // The product already carries p, so the projection is reset to the identity to keep p from
    // being applied twice.
    if (!multiply) gl->glLoadIdentity();
}

void IDCOpenGL::PushModelView() {
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
}

// The new matrix acts on points before the one already in place. Each call needs a matching
// PopModelView, or the GL stack fills up.
void IDCOpenGL::PushMultModelView(const TMatriz4& m) {
    PushModelView();
    float f[16];
    m.GetFloatsColumnMajor(f);
    gl->glMultMatrixf(f);
}

void IDCOpenGL::SetFog(bool enable, const TFogIG& fog) {
    if (!enable) {
        gl->glDisable(GL_FOG);
        return;
    }
    // Linear fog divides by end minus start, so the two must differ clearly: 1 and 5 pass (4.9995
    // > 1), equal positive values do not. The test covers the exponential modes too, and a refusal
    // leaves the fog state as it was.
    if (!(fog.end * 0.9999 > fog.start)) return;
    static const GLenum modos[3] = {GL_EXP, GL_EXP2, GL_LINEAR};
    int modo = fog.mode >= 0 && fog.mode <= 2 ? fog.mode : 2;
    const float color[4] = {fog.color.Red() / 256.0f, fog.color.Green() / 256.0f, fog.color.Blue() / 256.0f, 1.0f};
    // The fog colour also becomes the clear colour, so a background cleared by ClearBuffers
    // matches distant fogged objects. Clear replaces it with its own.
    gl->glClearColor(color[0], color[1], color[2], 0.0f);
    gl->glFogf(GL_FOG_MODE, float(modos[modo]) + 0.00001f);
    gl->glFogfv(GL_FOG_COLOR, color);
    gl->glFogf(GL_FOG_DENSITY, float(fog.density));
    gl->glFogf(GL_FOG_START, float(fog.start));
    gl->glFogf(GL_FOG_END, float(fog.end));
    gl->glEnable(GL_FOG);
}

// Selects one tile of a texture divided into 2^n by 2^n. Each step halves the range and moves by
// one bit, highest bit first, so u becomes (x + u) / 2^n: with n = 2 and xBits = 1, coordinates 0
// to 1 land on 0.25 to 0.5. A refused n leaves the matrix untouched.
bool IDCOpenGL::SetTextureTile(int n, int t, uint32_t yBits, uint32_t xBits) {
    if (n < 1 || n > kMaxNivelesTile) return false;
    gl->glMatrixMode(GL_TEXTURE);
    gl->glLoadIdentity();
    for (int k = n - 1; k >= 0; --k) {
        gl->glScalef(0.5f, 0.5f, 1.0f);
        gl->glTranslatef(float((xBits >> k) & 1u), float((yBits >> k) & 1u), 0.0f);
    }
    // A nonzero t lets coordinates be given in texels: with t = 256, 0 to 256 becomes 0 to 1
    // before the tile is chosen.
    if (t != 0) gl->glScalef(1.0f / float(t), 1.0f / float(t), 1.0f);
    gl->glMatrixMode(GL_MODELVIEW);
    return true;
}

// Coordinates are divided by the scales, so sx = 2 turns 1 into 0.5. Scales below 0.01 are refused
// and the old matrix stays. Model-view is selected again on the way out, which DrawIcon3D relies
// on for its next rotation.
void IDCOpenGL::SetTextureMatrixScale(double sx, double sy) {
    if (sx < 0.01 || sy < 0.01) return;
    gl->glMatrixMode(GL_TEXTURE);
    gl->glLoadIdentity();
    gl->glScalef(float(1.0 / sx), float(1.0 / sy), 1.0f);
    gl->glMatrixMode(GL_MODELVIEW);
}

// Divides by 255, so a full byte gives exactly 1.0, unlike the 1/256 used by SetColor.
void IDCOpenGL::ColorToFloats(TColorIG c, float& r, float& g, float& b) {
    r = c.Red() / 255.0f;
    g = c.Green() / 255.0f;
    b = c.Blue() / 255.0f;
}

// Latitude is measured from the xy plane and z points up: (0, 0) gives (r, 0, 0), and a latitude
// of pi/2 gives the pole (0, 0, r).
vector3D IDCOpenGL::SphericalPoint(double lat, double lon, double r) {
    return vector3D(r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat));
}

// d is the number of bands from equator to pole. With d = 1 the step is 90 degrees, giving 2 bands
// of 4 patches, 8 in all; the work grows with the square of d. At the poles one side of each patch
// shrinks to a point. The model-view matrix must already be selected.
void IDCOpenGL::DrawSphere(const vector3D& c, double radius, TColorIG color, int d) {
    if (d < 1) return;
    gl->glPushMatrix();
    gl->glTranslatef(float(c.x), float(c.y), float(c.z));
    const double step = (M_PI / 2) / d;
    const TColorIG colores[4] = {color, color, color, color};
    for (double lat = -M_PI / 2; lat < M_PI / 2; lat += step) {
        for (double lon = -M_PI; lon < M_PI; lon += step) {
            const vector3D q[4] = {SphericalPoint(lat, lon, radius), SphericalPoint(lat, lon + step, radius),
                                   SphericalPoint(lat + step, lon + step, radius),
                                   SphericalPoint(lat + step, lon, radius)};
            Polygon3D(q, 4, colores);
        }
    }
    gl->glPopMatrix();
}

void IDCOpenGL::DrawCone(const vector3D& base, const vector3D& apex, double r0, double r1, TColorIG color,
                         TTexturaIG* tex) {
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    gl->glTranslatef(float(base.x), float(base.y), float(base.z));
    vector3D eje = apex - base;
    double L = eje.Length();
    // When base and apex coincide there is no direction to normalize, so z stands in and the
    // division by zero is avoided.
    vector3D d = L > 0 ? eje / L : vector3D(0, 0, 1);
    const vector3D z(0, 0, 1);
    vector3D c = vector3D::Cross(z, d);
    double s = c.Length();
    // The cross product's length is the sine of the angle between z and the axis. Rounding can
    // push it past 1, outside asin's range, hence the separate case. Asin stops at 90 degrees, so
    // the dot product below tells a downward axis apart. An axis along +x gives a rotation of 90
    // degrees about y.
    double angulo = s >= 1.0 ? M_PI / 2 * s : std::asin(s);
    if (vector3D::Dot(z, d) < 0) angulo = M_PI - angulo;
    // Straight down the cross product vanishes: any horizontal axis turns z onto -z.
    if (s < 1e-12) c = vector3D(1, 0, 0);
    gl->glRotatef(float(angulo * kGrados), float(c.x), float(c.y), float(c.z));
    // The light follows into the cone's frame (the inverse rotation) while the sides are drawn.
    const vector3D luzGuardada = light.direccion;
    TMatriz4 inversa = TMatriz4::Rotation(c / c.Length(), -angulo);
    light.direccion = inversa * light.direccion;
    if (!tex) {
        const TColorIG colores[4] = {color, color, color, color};
        for (int i = 0; i < kLadosCono; ++i) {
            // Sixteen steps of pi/8 close the circle. Only the sides are drawn, and with r1 = 0
            // each one narrows to a triangle at the apex.
            double a0 = i * M_PI / 8, a1 = (i + 1) * M_PI / 8;
            const vector3D q[4] = {
                vector3D(r0 * std::cos(a0), r0 * std::sin(a0), 0), vector3D(r0 * std::cos(a1), r0 * std::sin(a1), 0),
                vector3D(r1 * std::cos(a1), r1 * std::sin(a1), L), vector3D(r1 * std::cos(a0), r1 * std::sin(a0), L)};
            Polygon3D(q, 4, colores);
        }
    } else {
        EndTexturaIG(*tex);
    }
    light.direccion = luzGuardada;
    gl->glPopMatrix();
}

void IDCOpenGL::DrawAxes(const vector3D& o, double L) {
    Line3D(o, o + vector3D(L, 0, 0));
    Line3D(o, o + vector3D(0, L, 0));
    Line3D(o, o + vector3D(0, 0, L));
    // The arrow heads take the last fifth of each axis: for L = 10 the cone runs from 8 to 10 with
    // a base radius of 1.
    DrawCone(o + vector3D(0.8 * L, 0, 0), o + vector3D(L, 0, 0), 0.1 * L, 0, TColorIG(255, 128, 128, 255), nullptr);
    DrawCone(o + vector3D(0, 0.8 * L, 0), o + vector3D(0, L, 0), 0.1 * L, 0, TColorIG(128, 255, 128, 255), nullptr);
    DrawCone(o + vector3D(0, 0, 0.8 * L), o + vector3D(0, 0, L), 0.1 * L, 0, TColorIG(128, 128, 255, 255), nullptr);
    // Drawing from a colour array leaves GL's current colour undefined, so a known one is set for
    // whatever follows.
    SetColor(TColorIG(0, 0, 0, 0));
}

void IDCOpenGL::DrawIcon3D(const vector3D& p, double s, double heading, double stretch, double tilt, TDibIG& bitmap,
                           int flags) {
    // Written as a negated comparison so that a NaN scale is refused along with values too small
    // to divide by.
    if (!(s >= 0.00001)) return;
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPushMatrix();
    gl->glTranslatef(float(p.x), float(p.y), float(p.z));
    gl->glScalef(float(1 / s), float(1 / s), float(stretch / s));
    gl->glRotatef(float(heading * 57.29578), 0, 0, 1);
    SetTextureMatrixScale(1, 1);
    int lift = 0;
    if (tilt < 0.8 || (flags & 1)) {
        // The quad is built upright in the xz plane: a tilt of 0 lays it flat with its top towards
        // +y, and pi/2 leaves it standing.
        gl->glRotatef(float(tilt * 57.29578 - 90), 1, 0, 0);
    } else {
        if (!(flags & 2)) {
            SetLineWidth(2);
            Line3D(vector3D(0, 0, 0), vector3D(0, 0, 10));
        }
        // With the default half height of 6 the icon spans z 10 to 22, so its lower edge meets the
        // top of the pole.
        lift = 16;
    }
    int hw = 6, hh = 6;
    if (flags & 4) {
        hw = bitmap.Width() / 2;
        hh = bitmap.AHeight() / 2;
    }
    SetColor(TColorIG(255, 255, 255, 255));
    if (BindTexture(bitmap, false, (flags & 2) != 0)) {
        const int16_t v[12] = {int16_t(-hw), 0, int16_t(lift + hh), int16_t(hw),  0, int16_t(lift + hh),
                               int16_t(hw),  0, int16_t(lift - hh), int16_t(-hw), 0, int16_t(lift - hh)};
        const int16_t w = int16_t(1), h = int16_t(1);
        const int16_t t[8] = {0, 0, w, 0, w, h, 0, h};
        SetArrays(v, GL_SHORT, nullptr, t, GL_SHORT);
        DrawArrays(GL_TRIANGLE_FAN, 4);
        gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl->glDisableClientState(GL_VERTEX_ARRAY);
    }
    // Runs even when no texture could be bound, so later drawing starts from plain white without
    // blending.
    DisableTextureAndBlend();
    gl->glPopMatrix();
}
