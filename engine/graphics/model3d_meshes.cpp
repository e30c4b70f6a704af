// Extrusion and revolution meshes (see model3d_meshes.h).
//
// Method: an extrusion places one copy of the profile, scaled by the route point's value, at every
// route point (the profile keeps its orientation; it is not turned to follow the route); a revolution
// turns the profile about its axis in steps of pi/8, the 17th ring closing on the first. Neighbouring
// rings are joined by quads; each quad's face normal (negated by the flip flag) is added to its four
// vertices and the sums are normalised, which smooths the shading across the mesh. Texture
// coordinates are the fractions of route and profile length. Meshes above kMaxVertices are refused.
#include "graphics/model3d_meshes.h"

#include <algorithm>
#include <cmath>

#include "graphics/matrix.h"
#include "graphics/model3d_elements.h"

namespace {

constexpr int kModoNormalMallas = 2;
// Face normals of this length or less are added to the vertices without being normalised, so a
// nearly collapsed quad hardly affects the smoothed shading.
constexpr double kLongitudNormalMinima = 0.001;

// "[x,y,z]:[x,y,z]:..." into points; a bad point throws.
std::vector<vector3D> LeePuntos(const DString& texto) {
    std::vector<vector3D> out;
    for (const DString& c : model3d::Campos(texto, ':', -1))
        out.push_back(model3d::LeeCoord(c));
    return out;
}

// The product is taken in 64 bits so that large counts cannot overflow before the comparison. The
// text added to error is also the signal by which Lee_3DI_Fichero drops the element and reads on.
bool MallaDemasiadoGrande(int64_t anillos, int64_t puntos, DString& error) {
    if (anillos * puntos <= TElementoQuads::kMaxVertices) return false;
    error << "Mesh too large\r\n";
    return true;
}

} // namespace

// ---- Polylines ------------------------------------------------------------------------------------

void TElementoPolilinea::Calcula_Longitudes() {
    const size_t n = puntos.size();
    // There is one entry per point, not per segment: longitudes[i] runs from point i to i + 1 and
    // the last entry stays 0. Loops over the points can therefore add it without a special case
    // for the end.
    longitudes.assign(n, 0.0);
    longitudTotal = 0.0;
    for (size_t i = 0; i + 1 < n; ++i) {
        longitudes[i] = vector3D::Distance(puntos[i], puntos[i + 1]);
        longitudTotal += longitudes[i];
    }
}

void TElementoPolilinea::Inserta_Puntos(int k, int n, std::vector<double>& valores) {
    if (n < 1 || k < 1 || k >= Cuenta() || valores.size() != puntos.size()) return;
    const vector3D a = puntos[size_t(k - 1)], b = puntos[size_t(k)];
    const double va = valores[size_t(k - 1)], vb = valores[size_t(k)];
    std::vector<vector3D> nuevos;
    std::vector<double> nuevosV;
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / (n + 1);
        nuevos.push_back(a + (b - a) * t);
        nuevosV.push_back(va + (vb - va) * t);
    }
    puntos.insert(puntos.begin() + k, nuevos.begin(), nuevos.end());
    valores.insert(valores.begin() + k, nuevosV.begin(), nuevosV.end());
    Calcula_Longitudes();
}

void Refina_Polilinea(TElementoPolilinea& p, std::vector<double>& v) {
    if (p.Cuenta() < 2 || v.size() != size_t(p.Cuenta())) return;
    p.Calcula_Longitudes();
    // The unit is a fifth of the mean segment length, fixed before any insertion so that added
    // points do not shrink it. The negated test below also stops on NaN.
    const double w = 0.2 * p.longitudTotal / (p.Cuenta() - 1);
    if (!(w >= 1e-5)) return;
    for (int f = 1; f < p.Cuenta(); ++f) {
        const double lo = std::min(v[size_t(f - 1)], v[size_t(f)]);
        const double hi = std::max(v[size_t(f - 1)], v[size_t(f)]);
        // Segments are split where the smaller end value is under 70 percent of the larger.
        // Requiring lo above 0.001 keeps the division valid and skips ends whose value is zero or
        // negative.
        if (!(lo > 0.001) || !(lo / hi < 0.7)) continue;
        const double r = lo / hi;
        // The number of new points is limited by the length of the segment and by how strongly the
        // value changes. One segment of length 10 with values 1 and 0.5 has w = 2, so u = 4; the
        // ratio 0.5 gives s = 2, and two points are inserted. A segment shorter than 2w gets none.
        const double u = p.longitudes[size_t(f - 1)] / w - 1;
        const int s = r < 0.2 ? 5 : r < 0.3 ? 4 : r < 0.4 ? 3 : r < 0.6 ? 2 : 1;
        const double d = std::min(u, double(s));
        if (!(d >= 1)) continue;
        const int D = int(d);
        p.Inserta_Puntos(f, D, v);
        // Skips the pieces just made, so they are not split again; the loop's own increment then
        // moves to the next original segment.
        f += D;
    }
}

// ---- The mesh -------------------------------------------------------------------------------------

bool TElementoQuads::Construye_Malla(const std::vector<std::vector<vector3D>>& anillos, TElementoPolilinea& perfil,
                                     TElementoPolilinea& ruta, DString& error) {
    const int R = int(anillos.size());
    if (R < 1) return true;
    // The first ring sets the row length for all of them. Vertex j of ring i is stored at i * n +
    // j, the numbering used by the normals, the texture coordinates and the quads.
    const int n = int(anillos[0].size());
    if (MallaDemasiadoGrande(R, n, error)) return false;
    puntos.assign(size_t(R) * size_t(n), vector3D(0, 0, 0));
    normales.assign(puntos.size(), vector3D(0, 0, 0));
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < n && j < int(anillos[size_t(i)].size()); ++j)
            puntos[size_t(i) * size_t(n) + size_t(j)] = anillos[size_t(i)][size_t(j)];
    // The first coordinate follows the route and the second the profile, each as the length
    // covered so far over the total. Route steps of 2 and 6 give 0, 0.25 and 1. A total of zero
    // gives 0 instead of a division by zero.
    if (textura) {
        ruta.Calcula_Longitudes();
        perfil.Calcula_Longitudes();
        texCoords.assign(puntos.size() * 2, 0.0);
        double sr = 0.0;
        for (int i = 0; i < R; ++i) {
            double sp = 0.0;
            for (int j = 0; j < n; ++j) {
                const size_t k = size_t(i) * size_t(n) + size_t(j);
                texCoords[k * 2] = ruta.longitudTotal > 0 ? sr / ruta.longitudTotal : 0.0;
                texCoords[k * 2 + 1] = perfil.longitudTotal > 0 ? sp / perfil.longitudTotal : 0.0;
                if (j < perfil.Cuenta()) sp += perfil.longitudes[size_t(j)];
            }
            if (i < ruta.Cuenta()) sr += ruta.longitudes[size_t(i)];
        }
    }
    quads.clear();
    if (R > 1 && n > 1) quads.reserve(size_t(R - 1) * size_t(n - 1));
    for (int i = 0; i + 1 < R; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            // Joins neighbouring points of two neighbouring rings, going round the quad. With n =
            // 3 the first quad is 0, 1, 4, 3. This order fixes the side to which the cross product
            // below points.
            TQuadExtr q{{i * n + j, i * n + j + 1, (i + 1) * n + j + 1, (i + 1) * n + j}};
            const vector3D& A = puntos[size_t(q.v[0])];
            const vector3D& B = puntos[size_t(q.v[1])];
            const vector3D& C = puntos[size_t(q.v[2])];
            vector3D f = vector3D::Cross(B - A, C - B);
            if (flipNormals) f = -f;
            if (f.Length() > kLongitudNormalMinima) f.Normalize();
            for (int v : q.v)
                normales[size_t(v)] = normales[size_t(v)] + f;
            quads.push_back(q);
        }
    // The sums are normalised once all quads have been added, since a vertex can belong to up to
    // four of them.
    for (auto& nv : normales)
        nv.Normalize();
    return true;
}

void TElementoQuads::Pinta(IDCOpenGL& dc) {
    if (textura) {
        textura->Carga_En_Contexto(dc);
        dc.BindTextureHandle(&textura->handle);
    }
    vector3D v[4];
    uint8_t rgba[16];
    float tc[8], colF[12];
    // Vertices are shaded one by one with their smoothed normals, so the colour blends across each
    // quad. Both colour forms are filled: the textured call takes the floats and the plain fan
    // takes the RGBA bytes.
    for (const TQuadExtr& q : quads) {
        for (int k = 0; k < 4; ++k) {
            const size_t idx = size_t(q.v[k]);
            v[k] = puntos[idx];
            TColorIG c = color;
            LuzModelos3D().Sombrea(c, normales[idx], false);
            rgba[k * 4] = uint8_t(c.Red());
            rgba[k * 4 + 1] = uint8_t(c.Green());
            rgba[k * 4 + 2] = uint8_t(c.Blue());
            rgba[k * 4 + 3] = c.Alpha() == 0 ? 255 : uint8_t(c.Alpha()); // a plain colour is opaque
            colF[k * 3] = c.Red() / 255.0f;
            colF[k * 3 + 1] = c.Green() / 255.0f;
            colF[k * 3 + 2] = c.Blue() / 255.0f;
            // Coordinates exist if a texture was set when the mesh was built, so textura has to be
            // assigned before Lee, not after it.
            if (!texCoords.empty()) {
                tc[k * 2] = float(texCoords[idx * 2]);
                tc[k * 2 + 1] = float(texCoords[idx * 2 + 1]);
            }
        }
        if (textura)
            dc.DrawTexturedPolygon(v, 4, tc, colF);
        else
            dc.DrawTriangleFan(v, 4, rgba, kModoNormalMallas, 0);
    }
    if (textura) dc.UnbindTexture(textura->handle);
}

// ---- Extrusion ------------------------------------------------------------------------------------

void TElementoXtrusion::Lee(const DString& valor, DString& error) {
    // The limit of four leaves room for the optional flip field after offset, profile and route.
    auto c = model3d::Campos(valor, '|', 4);
    if (c.size() < 3) {
        error << "XTRUSION: Needs three fields separated by | \r\n";
        return;
    }
    offset = model3d::LeeCoord(c[0]);
    perfil.puntos = LeePuntos(c[1]);
    if (perfil.Cuenta() < 2) {
        error << "Error reading POLYLINE \r\n";
        return;
    }
    auto r = model3d::Campos(c[2], ':', -1);
    // Four fields are two points with their scales, the least that makes a route step; the
    // direction test below reads ruta.puntos[1] and relies on this.
    if (r.size() < 4) {
        error << "Error reading POLYLINE Number \r\n";
        return;
    }
    ruta.puntos.clear();
    valores.clear();
    // Fields are taken in pairs of point and scale, and an unpaired last field is ignored.
    for (size_t i = 0; i + 1 < r.size(); i += 2) {
        ruta.puntos.push_back(model3d::LeeCoord(r[i]));
        valores.push_back(r[i + 1].atof_formula());
    }
    // Route points are added where the scale changes strongly, so that the texture is spread over
    // shorter quads. This must come before the size check and the rings, which use the refined
    // route.
    if (textura) Refina_Polilinea(ruta, valores);
    if (c.size() >= 4) {
        // A positive flip field keeps the computed face normals; zero or a negative number
        // reverses them.
        flipNormals = c[3].atoi() > 0 ? 0 : 1;
    } else {
        // The profile's turning sense (sum of neighbouring cross products, not closed) against the first
        // route step.
        vector3D A(0, 0, 0);
        for (size_t i = 0; i + 1 < perfil.puntos.size(); ++i)
            A = A + vector3D::Cross(perfil.puntos[i], perfil.puntos[i + 1]);
        // A profile (0,0,0), (1,0,0), (1,1,0) sums to A = (0,0,1). With a first route step of
        // (0,0,5), d is 5 and the normals are kept: the quad on the first edge then faces -y, away
        // from the profile's inside.
        const double d = vector3D::Dot(ruta.puntos[1] - ruta.puntos[0], A);
        flipNormals = d > 0 ? 0 : 1;
    }
    // Checked before the rings are allocated, although Construye_Malla checks again.
    if (MallaDemasiadoGrande(ruta.Cuenta(), perfil.Cuenta(), error)) return;
    std::vector<std::vector<vector3D>> anillos(ruta.puntos.size());
    // The profile is scaled about its own origin and then moved: point (1,0,0) with scale 2, route
    // point (0,0,5) and no offset lands on (2,0,5).
    for (size_t i = 0; i < ruta.puntos.size(); ++i) {
        anillos[i].reserve(perfil.puntos.size());
        for (const vector3D& p : perfil.puntos)
            anillos[i].push_back(offset + p * valores[i] + ruta.puntos[i]);
    }
    Construye_Malla(anillos, perfil, ruta, error);
}

void TElementoXtrusion::Pinta(IDCOpenGL& dc) {
    // White keeps the element's colour from tinting the texture, so the shading alone darkens it.
    if (textura) color = TColorIG(255, 255, 255);
    TElementoQuads::Pinta(dc);
}

// ---- Revolution -----------------------------------------------------------------------------------

void TElementoRevolution::Lee(const DString& valor, DString& error) {
    auto c = model3d::Campos(valor, '|', 3);
    if (c.size() < 3) {
        error << "REVOLUTION: Needs three fields separated by | \r\n";
        return;
    }
    eje0 = model3d::LeeCoord(c[0]);
    eje1 = model3d::LeeCoord(c[1]);
    perfil.puntos = LeePuntos(c[2]);
    if (perfil.Cuenta() < 2) {
        error << "Error reading POLYLINE \r\n";
        return;
    }
    if (textura) {
        std::vector<double> v;
        // Each profile point's distance from the axis is the radius of the circle it sweeps. These
        // radii serve as the values for refining, so points are added where the radius changes
        // strongly.
        const Segmento3D eje(eje0, eje1 - eje0);
        for (const vector3D& p : perfil.puntos)
            v.push_back(DistancePointLine3D(p, eje));
        Refina_Polilinea(perfil, v);
    }
    if (MallaDemasiadoGrande(kAnillos, perfil.Cuenta(), error)) return;
    std::vector<std::vector<vector3D>> anillos(kAnillos);
    // This route does not shape the mesh; it gives Construye_Malla the lengths for the texture
    // coordinates. Its points are one unit apart, so the coordinate grows evenly with the angle
    // and ring 4, a quarter turn, gets 0.25.
    TElementoPolilinea ruta(owner);
    for (int d = 0; d < kAnillos; ++d) {
        // Ring 0 is the profile as read. Ring 16 is a full turn and lies on it again, but has its
        // own vertices, so the texture can end at 1 there while ring 0 starts at 0.
        const TMatriz4 giro = TMatriz4::RotationAroundLine(eje0, eje1, d * kPi / 8);
        for (const vector3D& p : perfil.puntos)
            anillos[size_t(d)].push_back(giro * p);
        ruta.puntos.push_back(vector3D(d, 0, 0));
    }
    Construye_Malla(anillos, perfil, ruta, error);
}
