// Queries of one decoded cell: the object nearest to a point (optionally roads only and matching a travel
// heading), the next point object near a point, and the next point object of a layer with a given name.
//
// Distances are in grid units of the cell. A heading adds the difference in whole degrees between the
// heading and the segment's compass direction to the distance, so a road running the other way (or a
// one-way road against its direction) loses to a slightly farther road that matches.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "vectormaps/vector_cell.h"
#include "layers/polyline_layer.h"

namespace {

constexpr double kLongitudMinima2 = 1e-6;  // squared map units below which a segment has angle 0
constexpr double kRumboMinimo = 0.001;     // radians: smaller headings disable the heading rule
constexpr double kLimitePuntoCerca = 33.0; // grid units of the point search
constexpr int kFactorRadioPuntos = 10;     // point objects are looked for this many radii around

// Truncates towards zero, so a squared distance of 24 gives 4; zero and negative values give 0.
int64_t RaizEntera(double v) {
    return v <= 0 ? 0 : int64_t(std::sqrt(v));
}

// Difference of two angles in whole degrees, 0-180.
int DiferenciaAngulos(int a, int b) {
    // The modulo lets callers pass sums past 360, as DiferenciaRumbo does. For 350 and 10 the
    // difference is 340, which folds to 20.
    int d = std::abs(a - b) % 360;
    return d > 180 ? 360 - d : d;
}

// Projects the point on the segment and clamps the parameter t to 0..1, so beyond an end the
// nearest point is that end. A segment of no length uses t = 0, its first point. The nearest point
// is left in cx, cy.
double DistanciaSegmento(double px, double py, double ax, double ay, double bx, double by, double& cx, double& cy) {
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    cx = ax + t * dx;
    cy = ay + t * dy;
    return std::hypot(px - cx, py - cy);
}

// Takes the text before the first "|" and folds case and accents; a null pointer gives an empty
// text. BuscaPOICerca folds only the cell's names with it, so its caller has to pass a name folded
// in the same way.
DString NombreNormalizado(const char* s) {
    DString t;
    for (; s && *s && *s != '|'; ++s)
        t << *s;
    t.A_Mayusculas();
    t.SimplificaAcentosEnyesEtc();
    t.A_Mayusculas();
    return t;
}

} // namespace

void TDibVect::PreparaDirecciones() {
    // The table is built once, on first need; later calls return here.
    if (!direcciones.empty() || num_puntos <= 0) return;
    // One byte per point, at the index of the segment's first point. An object's last point starts
    // no segment and keeps 0.
    direcciones.assign(size_t(num_puntos), 0);
    for (const TObjetoCelda& o : objetos) {
        for (int32_t j = 1; j < o.NumPuntos(); ++j) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            GetPuntoMapa(o.primer_punto + j - 1, x0, y0);
            GetPuntoMapa(o.primer_punto + j, x1, y1);
            const double dx = x1 - x0, dy = y1 - y0;
            const double angulo = dx * dx + dy * dy <= kLongitudMinima2 ? 0.0 : std::atan2(dy, dx) * 180.0 / M_PI;
            // Turns the mathematical angle (from the x axis, counterclockwise) into a compass one;
            // the 720 keeps the value positive for fmod. A segment along growing x has angle 0 and
            // gives 810, so 90; one along falling x has angle 180 and gives 630, so 270.
            int d = int(std::fmod(90.0 - angulo + 720.0, 360.0));
            if (o.sentido_contrario) d = d + 180 > 360 ? d - 180 : d + 180;
            // Halving makes 0-360 fit in a byte at a resolution of two degrees; DireccionEn
            // doubles it again.
            direcciones[size_t(o.primer_punto + j - 1)] = uint8_t(d / 2);
        }
    }
}

// Gives -1 when there is no table, the index is out of range or the object has a single point. A
// position on the last vertex falls back to the last segment: with 5 points, 4.0 reads segment 3.
double TDibVect::DireccionEn(int32_t i, float indice) const {
    if (direcciones.empty() || i < 0 || i >= NumObjetos()) return -1.0;
    const TObjetoCelda& o = objetos[size_t(i)];
    if (o.NumPuntos() < 2) return -1.0;
    int32_t k = indice < 0 ? 0 : int32_t(indice);
    if (k >= o.NumPuntos() - 1) k = o.NumPuntos() - 2;
    return 2.0 * direcciones[size_t(o.primer_punto + k)];
}

// A road open both ways is compared in both directions and the smaller difference counts: for
// heading 10 and direction 180 that is 10, where a one-way road would give 170. An unknown
// direction costs nothing.
int TDibVect::DiferenciaRumbo(int rumbo, int32_t i, float indice) const {
    const double dir = DireccionEn(i, indice);
    if (dir < 0) return 0;
    const int d = DiferenciaAngulos(rumbo, int(dir));
    const TObjetoCelda& o = objetos[size_t(i)];
    if (o.SentidoUnico() || o.sentido_contrario) return d;
    return std::min(d, DiferenciaAngulos(rumbo, int(dir) + 180));
}

// On entry mejor is the squared limit to beat, and on success the new squared distance, so a
// caller can run it over many objects with the same variable. Only a strictly smaller value
// counts; without one, posicion, cx and cy stay as they were.
bool TDibVect::DistanciaObjeto(int32_t i, double gx, double gy, double& mejor, float& posicion, int pruebas, int rumbo,
                               double* cx, double* cy) {
    if (i < 0 || i >= NumObjetos()) return false;
    const TObjetoCelda& o = objetos[size_t(i)];
    const int32_t n = o.NumPuntos();
    const bool con_rumbo = rumbo > 0 && n > 1 && !direcciones.empty();
    bool encontrado = false;
    double nx = 0, ny = 0;
    if (pruebas & kPruebaVertices) {
        for (int32_t j = 0; j < n; ++j) {
            int32_t vx = 0, vy = 0;
            GetPuntoRejilla(o.primer_punto + j, vx, vy);
            double v = (vx - gx) * (vx - gx) + (vy - gy) * (vy - gy);
            if (con_rumbo) {
                // The penalty is added to the distance and not to its square: 5 units away and 20
                // degrees off count as 25, so v becomes 625. The last vertex starts no segment and
                // takes the direction of the one before.
                const double d = double(RaizEntera(v)) + DiferenciaRumbo(rumbo, i, float(j < n - 1 ? j : j - 1));
                v = d * d;
            }
            if (v < mejor) {
                mejor = v;
                posicion = float(j);
                nx = vx, ny = vy;
                encontrado = true;
            }
        }
    }
    if ((pruebas & kPruebaSegmentos) && n > 1) {
        for (int32_t j = 0; j + 1 < n; ++j) {
            int32_t ax = 0, ay = 0, bx = 0, by = 0;
            GetPuntoRejilla(o.primer_punto + j, ax, ay);
            GetPuntoRejilla(o.primer_punto + j + 1, bx, by);
            // The segment's box grown by the best distance so far rules out segments that cannot
            // win. This holds with a heading too, since the penalty only adds to the distance.
            const double crece = std::sqrt(std::max(0.0, mejor));
            if (gx < std::min(ax, bx) - crece || gx > std::max(ax, bx) + crece || gy < std::min(ay, by) - crece ||
                gy > std::max(ay, by) + crece)
                continue;
            double px = 0, py = 0;
            double d = DistanciaSegmento(gx, gy, ax, ay, bx, by, px, py);
            if (con_rumbo) d += DiferenciaRumbo(rumbo, i, float(j));
            if (d * d < mejor) {
                mejor = d * d;
                // The position is the number of the segment's first vertex, without the part
                // covered along it.
                posicion = float(j);
                nx = px, ny = py;
                encontrado = true;
            }
        }
    }
    if (mejor < 0) mejor = 0;
    if (encontrado && cx && cy) {
        // Maps the range gmin..gmax linearly onto the cell's box, giving the nearest point in map
        // units.
        const double g = double(gmax - gmin);
        *cx = min_x + (nx - gmin) * (max_x - min_x) / g;
        *cy = min_y + (ny - gmin) * (max_y - min_y) / g;
    }
    return encontrado;
}

// Keeps a separate best for lines, areas and points while it walks the objects from last to first,
// then picks by kind and not by distance alone: a line goes before an area, and a point before
// both unless only roads are wanted. Nothing in range leaves the result as constructed.
TDibVect::TResultadoBusqueda TDibVect::BuscaObjetoCerca(double x, double y, double radio, float escala_capas,
                                                        bool solo_carreteras, double rumbo, bool con_puntos) {
    TResultadoBusqueda r;
    int rumbo_g = 0;
    if (rumbo > kRumboMinimo) {
        // Has to come before the loop, because DistanciaObjeto ignores the heading while the
        // direction table is empty.
        PreparaDirecciones();
        rumbo_g = int(rumbo * 180.0 / M_PI);
    }
    const int64_t alto = std::max<int64_t>(1, int64_t(max_y - min_y));
    // The radius comes from the caller's screen and scale: one that is not a number counts as the least, and
    // one past 2^31 grid units is cut there, so the squares below stay in range (such a radius already takes
    // in every object of the cell).
    const double radio_max = 2147483648.0 * double(alto) / double(std::max(1, gmax));
    const int64_t radio_u = radio >= 2.0 ? int64_t(std::min(radio, radio_max)) : 2;
    // Map units to grid units by the cell's height: a radius of 50 in a cell 1000 units high with
    // gmax 4096 gives 204.
    const int64_t R0 = (radio_u * gmax) / alto;
    // The limits are squares, so the factor 4 lets a point object win from up to twice the radius.
    double mejor_lineas = double(R0 * R0), mejor_areas = double(R0 * R0), mejor_puntos = 4.0 * double(R0 * R0);
    int64_t R = R0;
    double gx = 0, gy = 0;
    MapaARejilla(x, y, gx, gy);
    int32_t linea = -1, area = -1, punto = -1;
    float pos_linea = 0;
    double lx = 0, ly = 0, ax = 0, ay = 0, px = 0, py = 0;
    for (int32_t i = NumObjetos() - 1; i >= 0; --i) {
        const TObjetoCelda& o = objetos[size_t(i)];
        if (!solo_carreteras && o.capa && !o.capa->Visible_Escala(escala_capas, 0)) continue;
        const bool es_punto = o.NumPuntos() == 1;
        if (es_punto && !con_puntos) continue;
        // R follows the latest line or area hit, so the box test usually tightens as the walk goes
        // on and spares the distance work on farther objects.
        const double crece = double(es_punto ? kFactorRadioPuntos * R : R);
        if (gx < o.caja[0] - crece || gx > o.caja[2] + crece || gy < o.caja[1] - crece || gy > o.caja[3] + crece)
            continue;
        float pos = 0;
        if (es_punto) {
            if (DistanciaObjeto(i, gx, gy, mejor_puntos, pos, kPruebaVertices | kPruebaSegmentos, 0, &px, &py))
                punto = i;
        } else if (EsArea(o)) {
            if (solo_carreteras) continue;
            if (DistanciaObjeto(i, gx, gy, mejor_areas, pos, kPruebaVertices | kPruebaSegmentos, rumbo_g, &ax, &ay)) {
                area = i;
                R = RaizEntera(mejor_areas);
            }
        } else if (o.NumPuntos() > 1) {
            // With roads only, a line without a link identifier is no candidate, so the object
            // returned in that mode has one.
            if (solo_carreteras && o.LinkId() == TObjetoCelda::kSinLink) continue;
            if (DistanciaObjeto(i, gx, gy, mejor_lineas, pos, kPruebaVertices | kPruebaSegmentos, rumbo_g, &lx, &ly)) {
                linea = i;
                pos_linea = pos;
                R = RaizEntera(mejor_lineas);
            }
        }
    }
    if (linea >= 0) {
        r.objeto = linea, r.posicion = pos_linea, r.x = lx, r.y = ly;
    } else if (area >= 0) {
        r.objeto = area, r.posicion = 0, r.x = ax, r.y = ay;
    }
    if (punto >= 0 && !solo_carreteras) r.objeto = punto, r.posicion = 0, r.x = px, r.y = py;
    return r;
}

// Returns the next point object in range in storage order, not the nearest. The search starts
// after indice, so -1 begins it and passing the last hit continues it; without a hit indice is
// unchanged.
bool TDibVect::BuscaPuntoCerca(double x, double y, int32_t& indice, float& posicion) {
    double gx = 0, gy = 0;
    MapaARejilla(x, y, gx, gy);
    for (int32_t i = std::max(0, indice + 1); i < NumObjetos(); ++i) {
        const TObjetoCelda& o = objetos[size_t(i)];
        if (o.NumPuntos() != 1 || !o.capa) continue;
        // The limit is set afresh for each object, so one candidate does not narrow the next.
        double mejor = kLimitePuntoCerca * kLimitePuntoCerca;
        float pos = 0;
        if (DistanciaObjeto(i, gx, gy, mejor, pos, kPruebaVertices | kPruebaSegmentos, 0)) {
            indice = i;
            posicion = pos;
            return true;
        }
    }
    return false;
}

// Resumes after indice like BuscaPuntoCerca, with filters for layer and name: a negative capa_id
// takes any layer, and a null or empty name any name.
bool TDibVect::BuscaPOICerca(double x, double y, int32_t& indice, float& posicion, double radio, const char* nombre,
                             int32_t capa_id, double* cx, double* cy) {
    double gx = 0, gy = 0;
    MapaARejilla(x, y, gx, gy);
    // A cell without height gives radius 0, and since the distance has to be strictly smaller,
    // nothing is found then.
    const double r = max_y > min_y ? radio * double(gmax - gmin) / (max_y - min_y) : 0.0;
    const bool con_nombre = nombre && *nombre;
    for (int32_t i = std::max(0, indice + 1); i < NumObjetos(); ++i) {
        const TObjetoCelda& o = objetos[size_t(i)];
        if (o.NumPuntos() != 1) continue;
        if (capa_id >= 0 && (!o.capa || o.capa->id != capa_id)) continue;
        double mejor = r * r;
        float pos = 0;
        if (!DistanciaObjeto(i, gx, gy, mejor, pos, kPruebaVertices, 0, cx, cy)) continue;
        // The name comes last because folding it builds a new text. By then cx and cy may hold a
        // candidate this test rejects, so they count only when the method returns true.
        if (con_nombre && std::strcmp(NombreNormalizado(GetNombre(i)).c_str(), nombre) != 0) continue;
        indice = i;
        posicion = 0;
        return true;
    }
    return false;
}
