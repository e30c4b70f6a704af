// Reading and drawing of the fixed model elements (see model3d_elements.h). Readers check the field
// count first and then read the points, so a bad point in a right count says "Error reading coord".
#include "graphics/model3d_elements.h"

#include <cmath>

#include "base/vectors.h"
#include "graphics/matrix.h"

namespace {

constexpr GLenum kModelViewElementos = 0x1700; // GL_MODELVIEW
constexpr int kModoNormal = 2;                 // polygon mode of plain faces (not looked at by the context)
// A cone or cylinder that is not drawn solid gets its radii multiplied by this, so a radius of 2
// is drawn as 2.1.
constexpr double kAmpliacionContorno = 1.05;
constexpr double kGradosARadianes = 0.017453292519943295;
constexpr double kEscalaMinima = 1e-5; // push scales below this become 1

// Throws msg unless the value splits into exactly n fields.
std::vector<DString> CamposExactos(const DString& valor, char sep, int n, const char* msg) {
    // Campos stops at n fields and leaves surplus text in the last one, so a count that differs
    // here means too few fields. The throw ends the whole reading in Lee_3DI_Fichero, unlike a
    // message added to error, which drops one element.
    std::vector<DString> c = model3d::Campos(valor, sep, n);
    if (int(c.size()) != n) throw TXErrorObjeto3D(msg);
    return c;
}

// One shaded fan of the element's colour.
void FanSombreado(IDCOpenGL& dc, TColorIG color, const vector3D& normal, bool dosCaras, const vector3D* p, int n) {
    // Sombrea changes the colour it is given. As color is a copy here, the caller's colour stays
    // unshaded for the next face or the next drawing.
    LuzModelos3D().Sombrea(color, normal, dosCaras);
    dc.SetColor(color);
    dc.DrawTriangleFan(p, n, nullptr, kModoNormal, 0);
}

// Unit normal by the right-hand rule from the edges p0-p1 and p1-p2. The points (0,0,0), (1,0,0),
// (1,1,0) give (1,0,0) x (0,1,0) = (0,0,1); reversing the point order reverses the normal.
vector3D Normal(const vector3D& p0, const vector3D& p1, const vector3D& p2) {
    vector3D n = vector3D::Cross(p1 - p0, p2 - p1);
    n.Normalize();
    return n;
}

// Texture coordinates are kept as doubles, while the context's drawing calls take float arrays.
std::vector<float> AFloats(const std::vector<double>& v) {
    return std::vector<float>(v.begin(), v.end());
}

} // namespace

namespace model3d {

std::vector<DString> Campos(const DString& texto, char separador, int max) {
    const char seps[2] = {separador, 0};
    VectorS<DString> lista;
    texto.Separa_En_Palabras(seps, lista, max, true);
    std::vector<DString> out;
    out.reserve(size_t(lista.Count()));
    // The list's first index is Base(), so it is added to a count from zero. The strings are
    // copied out because lista ends with this call.
    for (int i = 0; i < lista.Count(); ++i)
        out.push_back(*lista[i + lista.Base()]);
    return out;
}

// Works on a copy because removing the brackets changes the string. "[1,2,3]" becomes "1,2,3" and
// then three numbers; missing brackets or fewer than three fields throw.
vector3D LeeCoord(const DString& texto) {
    DString t = texto;
    if (!t.Saca_Corchetes()) throw TXErrorObjeto3D("Error reading coord");
    std::vector<DString> c = Campos(t, ',', 3);
    if (c.size() != 3) throw TXErrorObjeto3D("Error reading coord");
    return vector3D(c[0].atof_formula(), c[1].atof_formula(), c[2].atof_formula());
}

TColorIG LeeColor(const DString& texto) {
    DString t = texto;
    if (!t.Saca_Parententesis()) throw TXErrorObjeto3D("Error reading color");
    std::vector<DString> c = Campos(t, ',', 3);
    if (c.size() != 3) throw TXErrorObjeto3D("Error reading color");
    // The mask keeps the low eight bits instead of clamping: 256 becomes 0, 300 becomes 44 and -1
    // becomes 255.
    return TColorIG(c[0].atoi() & 0xFF, c[1].atoi() & 0xFF, c[2].atoi() & 0xFF);
}

} // namespace model3d

using model3d::LeeCoord;

// ---- Triangle and quad ----------------------------------------------------------------------------

void TElementoTriang3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 3, "More parameter needed in Triangle");
    for (int i = 0; i < 3; ++i)
        puntos[size_t(i)] = LeeCoord(c[size_t(i)]);
    // The extra fourth point closes the outline on the first corner; Pinta passes just the three
    // corners to the fan.
    puntos[3] = puntos[0];
    normal = Normal(puntos[0], puntos[1], puntos[2]);
}

// Shaded as a two-sided face, so the order in which the file lists the corners does not decide
// which side is lit.
void TElementoTriang3D::Pinta(IDCOpenGL& dc) {
    FanSombreado(dc, color, normal, true, puntos.data(), 3);
}

void TElementoQuad3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 4, "Error reading Quad");
    for (int i = 0; i < 4; ++i)
        puntos[size_t(i)] = LeeCoord(c[size_t(i)]);
    puntos[4] = puntos[0];
    // The first three corners alone fix the normal; the fourth is taken to lie in their plane.
    normal = Normal(puntos[0], puntos[1], puntos[2]);
}

void TElementoQuad3D::Pinta(IDCOpenGL& dc) {
    // Shading goes to a copy, because shading the member itself would add up from one drawing to
    // the next.
    TColorIG c = color;
    LuzModelos3D().Sombrea(c, normal, true);
    dc.SetColor(c);
    if (!textura) {
        dc.DrawTriangleFan(puntos.data(), 4, nullptr, kModoNormal, 0);
        return;
    }
    color = TColorIG(255, 255, 255);
    textura->Carga_En_Contexto(dc);
    const float w = float(textura->Ancho());
    // Coordinates run from 0 to the texture's width in both directions, not from 0 to 1 as in the
    // meshes. With a width of 64 the corners get (0,0), (64,0), (64,64) and (0,64), in the order
    // of puntos.
    const float tc[8] = {0, 0, w, 0, w, w, 0, w};
    dc.DrawTexturedPolygon(puntos.data(), 4, tc, nullptr);
}

// ---- VRML polygon ---------------------------------------------------------------------------------

void TElementoPolygon3D::Pinta(IDCOpenGL& dc) {
    TColorIG c = color;
    LuzModelos3D().Sombrea(c, normal, true);
    dc.SetColor(c);
    // A texture without coordinates falls through to the plain fan. When there are coordinates,
    // texCoords must hold one pair for each entry of puntos, since both arrays go to the context
    // with the point count alone.
    if (textura && !texCoords.empty()) {
        color = TColorIG(255, 255, 255);
        textura->Carga_En_Contexto(dc);
        std::vector<float> tc = AFloats(texCoords);
        dc.DrawTexturedPolygon(puntos.data(), int(puntos.size()), tc.data(), nullptr);
        return;
    }
    dc.DrawTriangleFan(puntos.data(), int(puntos.size()), nullptr, kModoNormal, 0);
}

// ---- Cone and cylinder ----------------------------------------------------------------------------

void TElementoCono3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 4, "Error reading Cone");
    puntos[0] = LeeCoord(c[0]);
    puntos[1] = LeeCoord(c[1]);
    radio0 = c[2].atof();
    radio1 = c[3].atof();
}

void TElementoCylinder3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 3, "Error reading Cylinder");
    puntos[0] = LeeCoord(c[0]);
    puntos[1] = LeeCoord(c[1]);
    // A cylinder is a cone with equal radii, so the inherited Pinta draws it without a case of its
    // own.
    radio0 = radio1 = c[2].atof();
}

void TElementoCono3D::Pinta(IDCOpenGL& dc) {
    dc.SetColor(color);
    if (textura) textura->Carga_En_Contexto(dc);
    // The owner's solido flag, set by the RENDER command, chooses for the whole model between the
    // solid form at true size and the enlarged outline. The outline is passed no texture handle.
    if (owner->solido) {
        dc.DrawCone(puntos[0], puntos[1], radio0, radio1, color, textura ? &textura->handle : nullptr);
        return;
    }
    // The enlarged outline (the highlighted polygon mode, which the context does not look at).
    dc.SetLineWidth(float(lineWidth));
    dc.DrawCone(puntos[0], puntos[1], radio0 * kAmpliacionContorno, radio1 * kAmpliacionContorno, color, nullptr);
}

// ---- Ellipsoid and sphere -------------------------------------------------------------------------

void TElementoElipsoide3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 6, "Error reading Elipsoid");
    puntos[0] = LeeCoord(c[0]);
    eje1 = LeeCoord(c[1]);
    eje2 = LeeCoord(c[2]);
    // The three radii follow the centre and the two axes, in fields 3 to 5.
    for (int i = 0; i < 3; ++i)
        radios[i] = c[size_t(3 + i)].atof();
}

void TElementoEsfera3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 2, "Error reading Sphere");
    puntos[0] = LeeCoord(c[0]);
    // With equal radii the direction of the axes does not matter, so eje1 and eje2 keep their
    // default x and y directions.
    radios[0] = radios[1] = radios[2] = c[1].atof();
}

void TElementoElipsoide3D::Pinta(IDCOpenGL& dc) {
    dc.SetColor(color);
    if (textura) textura->Carga_En_Contexto(dc);
    // The first two radii go with eje1 and eje2; the third is passed without an axis.
    dc.DrawEllipsoid(puntos[0], eje1, radios[0], eje2, radios[1], radios[2], color, kModoNormal,
                     textura ? &textura->handle : nullptr, 1, 8, 0);
}

// ---- Box and cube ---------------------------------------------------------------------------------

const int TElementoPrisma3D::kCaras[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                             {1, 2, 6, 5}, {2, 3, 7, 6}, {0, 3, 7, 4}};

// Places the corners in the numbering that kCaras relies on: 0 to 3 go round the low z face and
// corner i + 4 has the same x and y as corner i. For centre (0,0,0) and sides 2, 4, 6, corner 0 is
// (-1,-2,-3) and corner 6 is (1,2,3). Changing this order means changing kCaras too.
void TElementoPrisma3D::Construye_Caja(const vector3D& c, double sx, double sy, double sz) {
    const double x0 = c.x - sx / 2, x1 = c.x + sx / 2, y0 = c.y - sy / 2, y1 = c.y + sy / 2;
    const double z0 = c.z - sz / 2, z1 = c.z + sz / 2;
    const double xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        puntos[size_t(i)] = vector3D(xs[i], ys[i], z0);
        puntos[size_t(i + 4)] = vector3D(xs[i], ys[i], z1);
    }
    // Each face its own outward normal, in the order of kCaras.
    const vector3D n[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    // The normals come from a table because the corner order of kCaras does not turn the same way
    // on all faces: corners 0, 1, 2 of the low face would give +z by the right-hand rule, but its
    // outward normal is -z.
    for (int i = 0; i < 6; ++i)
        normales[i] = n[i];
}

void TElementoPrisma3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 3, "Error reading Prism");
    vector3D centro = LeeCoord(c[0]);
    // The side lengths use the point syntax, so "[2,4,6]" is read by the same function as a
    // centre.
    vector3D lados = LeeCoord(c[1]);
    Construye_Caja(centro, lados.x, lados.y, lados.z);
}

void TElementoCubo3D::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 3, "Error reading CUBE");
    vector3D centro = LeeCoord(c[0]);
    double s = c[1].atof();
    Construye_Caja(centro, s, s, s);
}

void TElementoPrisma3D::Pinta(IDCOpenGL& dc) {
    for (int f = 0; f < 6; ++f) {
        // The fan needs its corners next to each other in memory, so they are gathered from the
        // shared eight. Passing color by value lets each face start from the unshaded colour.
        const vector3D q[4] = {puntos[size_t(kCaras[f][0])], puntos[size_t(kCaras[f][1])], puntos[size_t(kCaras[f][2])],
                               puntos[size_t(kCaras[f][3])]};
        FanSombreado(dc, color, normales[f], true, q, 4);
    }
}

// ---- Line -----------------------------------------------------------------------------------------

void TElementoLinea::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 2, "Error reading LINE");
    puntos[0] = LeeCoord(c[0]);
    puntos[1] = LeeCoord(c[1]);
}

void TElementoLinea::Pinta(IDCOpenGL& dc) {
    // A line has no face normal, so its colour is used without shading.
    dc.SetColor(color);
    dc.SetLineWidth(float(lineWidth));
    dc.DrawSegment(puntos[0], puntos[1]);
    dc.SetLineWidth(float(lineWidth));
}

// ---- Circle and disc ------------------------------------------------------------------------------

void TElementoCircle::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, ':', 3, "Error reading CIRCLE");
    centro = LeeCoord(c[0]);
    normal = LeeCoord(c[1]);
    radio = c[2].atof();
    // Any vector at right angles to the normal can start the circle. Scaled to the radius, it is
    // then turned in equal steps: with 16 segments a step is 22.5 degrees, and point 4 lies a
    // quarter turn from point 0.
    vector3D u = vector3D::Perpendicular(normal);
    u.Normalize();
    u = u * radio;
    // The turn is about the unit normal: a normal of another length would not turn u on a circle.
    vector3D eje = normal;
    eje.Normalize();
    const double paso = 2 * kPi / segmentos;
    for (int j = 0; j < segmentos; ++j)
        puntos[size_t(j)] = centro + TMatriz4::Rotation(eje, j * paso) * u;
    // The closing point is copied, not computed, so the line strip meets its start exactly without
    // rounding error.
    puntos[size_t(segmentos)] = puntos[0];
    // The texture must be assigned before Lee runs, as Lee_3DI_Fichero does; otherwise no
    // coordinates are made for Pinta to use.
    if (textura) {
        // Maps the rim to a circle centred in the texture, with half its width as radius. With a
        // width of 64, m is 32, point 0 gets (64,32) and point 4 gets (32,64).
        const int m = textura->Ancho() / 2;
        texCoords.assign(size_t(segmentos + 1) * 2, 0.0);
        for (int j = 0; j < segmentos; ++j) {
            texCoords[size_t(j) * 2] = m * std::cos(j * paso) + m;
            texCoords[size_t(j) * 2 + 1] = m * std::sin(j * paso) + m;
        }
        texCoords[size_t(segmentos) * 2] = texCoords[0];
        texCoords[size_t(segmentos) * 2 + 1] = texCoords[1];
    }
}

void TElementoCircle::Pinta(IDCOpenGL& dc) {
    const int n = segmentos + 1;
    // The circle and the disc share the same points; relleno decides between a line strip and a
    // filled face. The count includes the repeated first point, which closes either form.
    if (!relleno) {
        dc.SetColor(color);
        dc.SetLineWidth(float(lineWidth));
        dc.DrawLineStrip(puntos.data(), n);
        return;
    }
    TColorIG c = color;
    LuzModelos3D().Sombrea(c, normal, false);
    dc.SetColor(c);
    if (textura) {
        textura->Carga_En_Contexto(dc);
        std::vector<float> tc = AFloats(texCoords);
        dc.DrawTexturedPolygon(puntos.data(), n, tc.data(), nullptr);
        return;
    }
    dc.DrawTriangleFan(puntos.data(), n, nullptr, kModoNormal, 0);
}

// ---- Transform steps ------------------------------------------------------------------------------

void TElementoPush::Pinta(IDCOpenGL& dc) {
    const TFuncionesOpenGL* gl = dc.Tabla();
    gl->glMatrixMode(kModelViewElementos);
    // The current matrix is saved before the multiplication so that a later TElementoPop can
    // restore it. Elements drawn in between are transformed, and nested pushes combine.
    gl->glPushMatrix();
    // The same counter serves reading and drawing. Reading must bring it back to zero, or
    // Lee_3DI_Fichero fails with "POPs needed!"; here it tells TElementoPop whether a matrix is
    // open.
    ++owner->pushDepth;
    gl->glMultMatrixf(matriz);
}

void TElementoPushScale::Lee(const DString& valor, DString&) {
    double s = valor.atof();
    // The negated test also catches NaN, so 0, -2 and NaN all become 1. A scale of zero would
    // flatten everything up to the matching pop.
    if (!(s >= kEscalaMinima)) s = 1.0;
    PonMatriz(TMatriz4(s));
    ++owner->pushDepth;
}

void TElementoPushTrans::Lee(const DString& valor, DString&) {
    // LeeCoord may throw, so the depth is raised after it and a bad point leaves the count as it
    // was.
    PonMatriz(TMatriz4::Translation(LeeCoord(valor)));
    ++owner->pushDepth;
}

void TElementoPushTurn::Lee(const DString& valor, DString&) {
    auto c = CamposExactos(valor, '|', 2, "Error PUSHTURN command");
    vector3D eje = LeeCoord(c[0]);
    double grados = c[1].atof();
    // The file gives degrees and Rotation takes radians: 90 becomes about 1.5708.
    PonMatriz(TMatriz4::Rotation(eje, grados * kGradosARadianes));
    ++owner->pushDepth;
}

void TElementoPop::Lee(const DString&, DString&) {
    // A POP with no open push throws, which ends the reading at that line.
    if (owner->pushDepth < 1) throw TXErrorObjeto3D("Error invalid POP command");
    --owner->pushDepth;
}

void TElementoPop::Pinta(IDCOpenGL& dc) {
    // Popping without an open push would underflow the matrix stack or undo a matrix pushed by the
    // caller, so nothing is done.
    if (owner->pushDepth < 1) return;
    dc.Tabla()->glPopMatrix();
    --owner->pushDepth;
}
