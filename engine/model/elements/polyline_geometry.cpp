// Geometry of the polyline element (see polyline.h): the planar cache, lengths and cumulative distances,
// positions and headings along the line, stretches, end bearings, signed area and winding, rings,
// the point-in-polygon test, and reversing, joining and densifying.
//
// Distances are metres (great circle, TPuntoCoord::Distancia method 1 or 2), bearings radians clockwise
// from north, positions along the line single precision. The point-in-polygon test runs on the
// fixed-point words in integer arithmetic (even-odd rule, edges crossed west of the point).
#include <algorithm>
#include <cmath>

#include "geodesy/projection.h"
#include "model/elements/polyline.h"
#include "model/interfaces/waypoint_access.h"

namespace {

// Headings are folded and compared in single precision, like the bearings and positions they work
// on.
constexpr float kDosPi = 6.2831855f;
constexpr float kPiF = 3.14159265f;
// A leg shorter than this (metres) has no direction of its own for positions.
constexpr float kTramoMinimo = 0.1f;
// Neighbouring legs shorter than this do not bend the smoothed heading.
constexpr double kTramoVecinoMinimo = 5.0;
// Default distance of Rumbo_Extremo and the distance from the end below which it has no bearing.
constexpr float kDistanciaExtremo = 20.0f;
constexpr float kDistanciaExtremoMinima = 0.5f;
// Margin of Extrae_Tramo around the distances asked for.
constexpr float kMargenTramo = 0.01f;
// Fractions below this give the first point.
constexpr double kFraccionMinima = 1e-05;
// Smallest ring recorded by Calcula_Partes.
constexpr int kAnilloMinimo = 4;

// Blends two points linearly in their coordinates. The weights are expected to add up to 1; one
// outside 0 to 1 extrapolates beyond the pair. Altitude is not blended, so callers set it
// themselves.
TPuntoCoord Mezcla(const TPuntoCoord& a, double wa, const TPuntoCoord& b, double wb) {
    TPuntoCoord r;
    double ax, ay, bx, by;
    a.A_Doubles(ax, ay);
    b.A_Doubles(bx, by);
    r.De_Doubles(wa * ax + wb * bx, wa * ay + wb * by);
    return r;
}

} // namespace

// ---- Planar cache -------------------------------------------------------------------------------------

bool TPolilineaCoords::Proyecta(uint16_t codigo, bool forzar) {
    // The mutex is recursive because Calcula_Distancias already holds it when it calls this
    // method.
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    const int n = int(puntos.size());
    if (n == 0 || codigo == 0) return false;
    // A failure is remembered for its code, so the same code is not tried again, even with forzar,
    // until proyeccion_plana changes. Setting proyeccion_plana to 0 is how other methods reopen
    // the work, since code 0 is refused above.
    if (codigo == proyeccion_plana && proyeccion_fallida) return false;
    const TProyeccionStock proyeccion(codigo);
    // The cache counts as current when code and point count both match. A point moved without
    // changing the count is not noticed here; the caller has to pass forzar or clear
    // proyeccion_plana.
    if (codigo == proyeccion_plana && int(planos.size()) == n && !forzar) return true;

    planos.assign(size_t(n), vector2Df(-1.0f, -1.0f));
    if (distancias) {
        distancias->clear();
        distancias->reserve(size_t(n));
    }
    longitud = 0.0f;
    // A point outside the plausible range is replaced by its neighbour in the cache only: the
    // element's own points (which the user's file keeps) are never changed here.
    std::vector<TPuntoCoord> trabajo;
    // Until the first bad point turns up nothing is copied and the lambda reads the element's own
    // points; from then on it reads the working copy.
    auto usado = [&](int i) -> const TPuntoCoord& { return trabajo.empty() ? puntos[size_t(i)] : trabajo[size_t(i)]; };
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        // With forzar the range test is skipped altogether, so a point then fails only if the
        // projection itself refuses it.
        bool util = forzar || puntos[size_t(i)].En_Rango();
        if (!util) {
            if (trabajo.empty()) trabajo = puntos;
            // Copying from trabajo rather than puntos lets the last good point carry on through a
            // run of bad ones. The first point has no predecessor and borrows the second; if that
            // is out of range too, the whole projection fails.
            if (i > 0)
                trabajo[size_t(i)] = trabajo[size_t(i - 1)];
            else if (n > 1)
                trabajo[0] = puntos[1];
            util = trabajo[size_t(i)].En_Rango();
        }
        double xy[2] = {-1.0, -1.0};
        if (util && !proyeccion.Proyecta_Punto(usado(i), xy)) util = false;
        planos[size_t(i)] = vector2Df(float(xy[0]), float(xy[1]));
        if (distancias) distancias->push_back(0.0f);
        // One failing point spoils the result, but the loop goes on so that planos and distancias
        // still get one entry per point.
        ok = ok && util;
    }
    proyeccion_plana = codigo;

    TPuntoCoord centro;
    bool hay_centro = rect.Centro(centro);
    // A usable bounding box is part of success: if none was filled in yet it is computed now, and
    // a box that still has no centre makes the call fail.
    if (!hay_centro && ok) {
        Calcula_Rect();
        hay_centro = rect.Centro(centro);
        if (!hay_centro) ok = false;
    }
    if (hay_centro && ok) {
        longitud = 0.0f;
        if (distancias && !distancias->empty()) (*distancias)[0] = 0.0f;
        for (int i = 0; i + 1 < n; ++i) {
            // Legs are measured between the substituted points, so a bad point adds a leg of no
            // length instead of a jump to a wild position.
            const double d = usado(i).Distancia(usado(i + 1), 2);
            longitud = float(double(longitud) + d);
            if (distancias && size_t(i + 1) < distancias->size()) (*distancias)[size_t(i + 1)] = longitud;
        }
    }
    if (!ok) Borra_Planos();
    proyeccion_fallida = ok ? 0 : 1;
    return ok;
}

// Makes sure distancias holds one running total per point. A table of the right size is kept as it
// is, so only a change in the number of points, or a missing table, leads to a rebuild. With code
// 0 the totals come straight from the points; otherwise Proyecta fills them along with the planar
// cache.
void TPolilineaCoords::Calcula_Distancias(uint16_t codigo) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    const int n = int(puntos.size());
    if (distancias && int(distancias->size()) != n) distancias.reset();
    if (distancias) return;
    distancias = std::make_unique<std::vector<float>>(size_t(n), 0.0f);
    if (codigo != 0) {
        // Without this, Proyecta could return early on a cache that is still current and leave the
        // new table full of zeros.
        proyeccion_plana = 0;
        Proyecta(codigo, false);
        return;
    }
    if (n < 1) return;
    (*distancias)[0] = 0.0f;
    // The sum is kept in double and rounded only when stored, so rounding errors do not build up
    // from leg to leg.
    double s = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        s += puntos[size_t(i)].Distancia(puntos[size_t(i + 1)], 1);
        (*distancias)[size_t(i + 1)] = float(s);
    }
}

// Sets longitud from the points without touching distancias. With altitud, a leg whose two ends
// both have an altitude above -1000 is measured along its slope: 300 m across and 400 m up count
// as 500 m. Other legs count flat.
float TPolilineaCoords::Calcula_Longitud(bool altitud) {
    longitud = 0.0f;
    const size_t n = puntos.size();
    if (n < 2) return longitud;
    for (size_t i = 0; i + 1 < n; ++i) {
        const TPuntoCoord& a = puntos[i];
        const TPuntoCoord& b = puntos[i + 1];
        const float d = float(a.Distancia(b, 1));
        if (altitud && a.altitude > -1000.0f && b.altitude > -1000.0f) {
            const float dz = b.altitude - a.altitude;
            const float s = dz * dz + d * d;
            longitud = float(double(longitud) + std::sqrt(double(s)));
        } else {
            longitud += d;
        }
    }
    return longitud;
}

// The result is signed: negative when b comes before a. Missing totals or an index out of range
// give 0, so callers run Calcula_Distancias first.
double TPolilineaCoords::Distancia_Entre(int a, int b) const {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    if (!distancias) return 0.0;
    const int n = int(distancias->size());
    if (a < 0 || b < 0 || a >= n || b >= n) return 0.0;
    return double((*distancias)[size_t(b)] - (*distancias)[size_t(a)]);
}

// ---- Positions along the line -------------------------------------------------------------------------

bool TPolilineaCoords::Punto_A_Fraccion(float f, TPuntoCoord& out) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    const int n = int(puntos.size());
    if (n == 0) return false;
    if (double(f) < kFraccionMinima || n == 1) {
        out = puntos[0];
        return true;
    }
    Calcula_Distancias(0);
    const double total = Distancia_Entre(0, n - 1);
    const float d = float(total * double(f));
    int i = 1;
    double e = 0.0;
    // The loop leaves i one past the vertex that reached d, and the next line steps back. With
    // totals 0, 10, 20 and d = 15 it stops with i = 3, corrected to 2, the leg from 10 to 20. When
    // d falls exactly on an inner vertex i is not corrected, and the blend gives the start of the
    // following leg, which is that same vertex.
    while (e < d && i < n) {
        e = Distancia_Entre(0, i);
        ++i;
    }
    if (e > d || i == n) --i;
    const double g = Distancia_Entre(i - 1, i);
    // Also prevents a division by zero when points are repeated.
    if (g < kTramoMinimo) {
        out = puntos[size_t(i)];
        return true;
    }
    const double r = (double(d) - Distancia_Entre(0, i - 1)) / g;
    const double t = 1.0 - r;
    out = Mezcla(puntos[size_t(i)], r, puntos[size_t(i - 1)], t);
    out.altitude = 0.0f;
    return true;
}

// Gives position, altitude and smoothed heading at distance a. The heading turns gradually from
// the middle of one leg to the middle of the next. antes and despues stand in for the missing
// neighbours of the first and last legs, so the turn can continue across adjoining lines; passing
// the end point itself switches that off. Returns false, with the outputs untouched, when a lies
// outside the line.
bool TPolilineaCoords::Punto_Rumbo_A_Distancia(float a, TPuntoCoord& out, float& rumbo, const TPuntoCoord& antes,
                                               const TPuntoCoord& despues) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    // This leaves distancias allocated even for a line without points, so it can be dereferenced
    // below.
    Calcula_Distancias(0);
    const int n = int(distancias->size());
    float b = 0.0f, c = 0.0f;
    int i = 1;
    bool elegido = false;
    for (; i < n; ++i) {
        c = (*distancias)[size_t(i)];
        // Both ends are included, so a distance exactly on a vertex picks the leg that ends there.
        if (b <= a && a <= c) {
            elegido = true;
            break;
        }
        b = c;
    }
    if (!elegido) return false;
    const TPuntoCoord& p0 = puntos[size_t(i - 1)];
    const TPuntoCoord& p1 = puntos[size_t(i)];
    c = c - b;
    if (c < kTramoMinimo) {
        out = p0;
        rumbo = p0.Rumbo(p1, false);
        return true;
    }
    const float g = (a - b) / c;
    const float h = 1.0f - g;
    out = Mezcla(p0, h, p1, g);
    out.altitude = h * p0.altitude + g * p1.altitude;
    float t = p0.Rumbo(p1, false);
    if (t >= kDosPi) t -= kDosPi;
    rumbo = t;
    float f;
    // In the first half the previous leg's share falls from one half at the start to nothing at
    // the middle. In the second half the next leg's share grows to one half at the end, so both
    // legs meeting at a vertex give the same average there.
    if (g < 0.5f) {
        const float w = g + 0.5f;
        const float A = 1.0f - w;
        float B = t;
        if (i < 2) {
            if (antes != p0 && antes.Distancia(p0, 1) > kTramoVecinoMinimo) B = antes.Rumbo(p0, false);
        } else {
            const TPuntoCoord& pm = puntos[size_t(i - 2)];
            if (pm != p0 && pm.Distancia(p0, 1) > kTramoVecinoMinimo) B = pm.Rumbo(p0, false);
        }
        // Brings the two headings within half a turn before averaging. Previous 6.2 and own 0.1
        // both point nearly north; 0.1 becomes 6.383, the even average is 6.29, and the fold at
        // the end brings it to about 0.008 instead of 3.15.
        if (t - B > kPiF)
            t -= kDosPi;
        else if (B - t > kPiF)
            t += kDosPi;
        f = B * A + w * t;
    } else {
        const float w = g - 0.5f;
        const float A = 1.0f - w;
        float C = t;
        if (i + 1 < int(puntos.size())) {
            const TPuntoCoord& pn = puntos[size_t(i + 1)];
            if (pn != p1 && p1.Distancia(pn, 1) > kTramoVecinoMinimo) C = p1.Rumbo(pn, false);
        } else if (despues != p1 && p1.Distancia(despues, 1) > kTramoVecinoMinimo) {
            C = p1.Rumbo(despues, false);
        }
        // Here the neighbour's heading is shifted instead of the leg's own, for the same reason.
        if (C - t > kPiF)
            C -= kDosPi;
        else if (t - C > kPiF)
            C += kDosPi;
        f = C * w + A * t;
    }
    if (f > kDosPi) f -= kDosPi;
    rumbo = f;
    return true;
}

// Copies the vertices between the two distances and adds an interpolated point at each cut.
// destino is not cleared, and the starting cut goes to its very front, so it should arrive empty.
// If no vertex falls in the window, nothing is added.
void TPolilineaCoords::Extrae_Tramo(TPolilineaCoords& destino, float desde, float hasta) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    Calcula_Distancias(0);
    const float a = desde - kMargenTramo;
    const float b = hasta + kMargenTramo;
    const int n = int(puntos.size());
    int c = -1, e = -1;
    float d = 0.0f, g = 0.0f;
    for (int i = 0; i < n && i < int(distancias->size()); ++i) {
        const float f = (*distancias)[size_t(i)];
        // The comparison is strict; the margin is what keeps a vertex lying exactly on one of the
        // limits.
        if (a < f && f < b) {
            destino.puntos.push_back(puntos[size_t(i)]);
            c = i;
            d = f;
            if (e < 0) {
                e = i;
                g = f;
            }
        }
    }
    if (e < 0) return;
    if (e >= 1 && g - a > 0.0f) {
        const float tramo = (*distancias)[size_t(e)] - (*distancias)[size_t(e - 1)];
        if (tramo > kMargenTramo) {
            TPuntoCoord p;
            p.altitude = 0.0f;
            // The share belongs to the earlier point. With vertices at 0, 100 and 200 and a
            // stretch from 50 to 150, g - a is 50.01, so the point at 0 weighs about 0.5.
            p.Interpola(puntos[size_t(e - 1)], (g - a) / tramo, puntos[size_t(e)]);
            destino.puntos.insert(destino.puntos.begin(), p);
        }
    }
    if (c >= 0 && c < n - 1 && b - d > 0.0f) {
        const float tramo = (*distancias)[size_t(c + 1)] - (*distancias)[size_t(c)];
        if (tramo > 0.0f) {
            TPuntoCoord p;
            p.altitude = 0.0f;
            p.Interpola(puntos[size_t(c)], 1.0f - (b - d) / tramo, puntos[size_t(c + 1)]);
            destino.puntos.push_back(p);
        }
    }
}

// Distances are measured in a straight line from the end point, not along the line. From the
// start, the result is the bearing of the single leg that reaches D; from the end, it is the
// bearing from the first point at least D away to the last point. Both follow the direction of the
// line. Zero means no bearing as well as north.
float TPolilineaCoords::Rumbo_Extremo(bool desde_final, float D) {
    if (D < 0.0f) D = kDistanciaExtremo;
    const int n = int(puntos.size());
    if (n < 2) return 0.0f;
    if (!desde_final) {
        int k = 0;
        float e = 0.0f;
        while (e < D && k < n - 1) {
            ++k;
            e = float(puntos[0].Distancia(puntos[size_t(k)], 1));
        }
        // Only a D of zero gets here without a step; the first leg is used then.
        if (k == 0) k = 1;
        return puntos[size_t(k - 1)].Rumbo(puntos[size_t(k)], false);
    }
    int j = n - 1;
    float e = 0.0f;
    while (e < D && j > 0) {
        --j;
        e = float(puntos[size_t(j)].Distancia(puntos[size_t(n - 1)], 1));
    }
    if (e < kDistanciaExtremoMinima) return 0.0f;
    return puntos[size_t(j)].Rumbo(puntos[size_t(n - 1)], false);
}

// ---- Area, winding and rings --------------------------------------------------------------------------

double TPolilineaCoords::Calcula_Area() {
    const size_t n = puntos.size();
    if (n < 3) return 0.0;
    TProyeccion proyeccion;
    proyeccion.Crea_TM(puntos[0].Longitud());
    if (proyeccion_plana == 0) proyeccion.Crea_Por_Id(1);
    TPoligono2D poligono;
    for (const TPuntoCoord& p : puntos) {
        double xy[2] = {-1.0, -1.0};
        proyeccion.Proyecta_Punto(p, xy);
        poligono.puntos.emplace_back(xy[0], xy[1]);
    }
    double area = 0.0;
    for (size_t i = 0; i < n; ++i) {
        // The first point is paired with the last, which closes an open ring; a ring that is
        // already closed just adds a zero term.
        const vector2D& a = poligono.puntos[i == 0 ? n - 1 : i - 1];
        const vector2D& b = poligono.puntos[i];
        // Trapezoids under each edge, positive when x grows along the upper side, so a clockwise
        // ring has a positive area.
        area += (b.x - a.x) * (a.y + b.y) * 0.5;
    }
    return area;
}

// Zero means not yet known, and a value already set is kept. A line with parts stays undecided
// because its rings may wind differently. An area of exactly zero counts as clockwise.
void TPolilineaCoords::Calcula_Orientacion() {
    if (orientacion != 0 || partes) return;
    orientacion = Calcula_Area() < 0 ? kAntihorario : kHorario;
}

// Lines left undecided are not reversed. sentido changes sign with each reversal, which records
// whether the points run against their earlier order.
void TPolilineaCoords::Fija_Orientacion(uint8_t deseada) {
    Calcula_Orientacion();
    if (orientacion != 0 && orientacion != deseada) {
        std::reverse(puntos.begin(), puntos.end());
        sentido = int8_t(-sentido);
        proyeccion_plana = 0;
        orientacion = deseada;
    }
}

// Splits an area into rings where the outline returns exactly to the start of the current ring.
// Parts that were given are only completed, never derived again. A closed ring of 5 points
// followed by one of 4 gives sizes 5 and 4; a single ring leaves no parts at all.
void TPolilineaCoords::Calcula_Partes() {
    if (partes && partes->dadas == TPartesPolilinea::kDadas) {
        Ajusta_Partes();
        return;
    }
    if (tipo != kArea) return;
    const int n = int(puntos.size());
    std::vector<int32_t> tamanyos;
    int inicio = 0;
    double x0 = 0.0, y0 = 0.0;
    for (int i = 0; i < n; ++i) {
        double x, y;
        puntos[size_t(i)].A_Doubles(x, y);
        if (i == inicio) {
            x0 = x;
            y0 = y;
            continue;
        }
        if (x == x0 && y == y0) {
            const int t = i - inicio + 1;
            // A closure on the very last point is left to the remainder below. A return after
            // fewer than four points does not end the ring, since three corners plus the closing
            // point are the least that enclose an area.
            if (i < n - 1 && t >= kAnilloMinimo) {
                tamanyos.push_back(t);
                inicio = i + 1;
            }
        }
    }
    if (!tamanyos.empty()) {
        const int resto = n - inicio;
        // One or two stray points after a single ring do not make a second part. Once two rings
        // exist the remainder is recorded whatever its size, so that the sizes add up to the
        // number of points.
        if (resto > 2 || tamanyos.size() > 1) tamanyos.push_back(resto);
    }
    if (tamanyos.size() > 1) {
        Crea_Partes(TPartesPolilinea::kDerivadas);
        partes->Redimensiona(0);
        for (int32_t t : tamanyos)
            partes->Anyade(t);
    } else {
        partes.reset();
    }
}

void TPolilineaCoords::Ajusta_Partes() {
    if (!partes) Crea_Partes(TPartesPolilinea::kDadas);
    const int64_t suma = partes->Suma();
    // The points not covered become one more part: 12 points with parts of 5 and 4 gain a part of
    // 3.
    if (suma != int64_t(puntos.size())) partes->Anyade(int32_t(int64_t(puntos.size()) - suma));
}

bool TPolilineaCoords::Contiene_Punto(const TPuntoCoord& p) {
    if (!rect.Rellenado()) Calcula_Rect();
    if (!rect.Contiene(p, 0)) return false;
    const int n = int(puntos.size());
    if (n == 0) return false;
    const bool cerrada = puntos[0] == puntos[size_t(n - 1)];
    if (p.lat == rect.y1 || p.lat == rect.y2) return false;
    int cruces = 0;
    auto arista = [&](const TPuntoCoord& a, const TPuntoCoord& b) {
        if (a.lat == b.lat) return;
        const TPuntoCoord& lo = a.lat < b.lat ? a : b;
        const TPuntoCoord& hi = a.lat < b.lat ? b : a;
        // The upper end is excluded, so a vertex shared by two rising edges is counted once and
        // not twice.
        if (!(lo.lat <= p.lat && p.lat < hi.lat)) return;
        // Longitude per unit of latitude, scaled by 1024 to keep a fraction. From lat 0, lon 0 to
        // lat 4, lon 10 it is 2560; at lat 2 the edge lies at 5120, that is lon 5, so a point at
        // lon 6 counts a crossing.
        const int64_t pendiente = ((int64_t(hi.lon) - lo.lon) * 1024) / (int64_t(hi.lat) - lo.lat);
        const int64_t X = pendiente * (int64_t(p.lat) - lo.lat) + int64_t(lo.lon) * 1024;
        if (X < int64_t(p.lon) * 1024) ++cruces;
    };
    for (int k = 1; k < n; ++k)
        arista(puntos[size_t(k - 1)], puntos[size_t(k)]);
    if (!cerrada) arista(puntos[size_t(n - 1)], puntos[0]);
    return (cruces & 1) != 0;
}

// ---- Editing ------------------------------------------------------------------------------------------

void TPolilineaCoords::Invierte() {
    std::reverse(puntos.begin(), puntos.end());
    sentido = int8_t(-sentido);
    proyeccion_plana = 0;
}

void TPolilineaCoords::Anyade_Al_Principio(const TPolilineaCoords& otra) {
    // Inserting a vector's own range into itself is not allowed by the standard library.
    if (&otra == this) return;
    puntos.insert(puntos.begin(), otra.puntos.begin(), otra.puntos.end());
    Calcula_Rect();
}

float TPolilineaCoords::Anyade_Al_Final(const TPolilineaCoords& otra) {
    if (&otra != this && !otra.puntos.empty()) {
        auto desde = otra.puntos.begin();
        // A joint point shared by both lines is stored once, so no leg of zero length appears
        // there.
        if (!puntos.empty() && otra.puntos[0] == puntos.back()) ++desde;
        puntos.insert(puntos.end(), desde, otra.puntos.end());
    }
    Calcula_Rect();
    return Calcula_Longitud(false);
}

// Drops the last n points and appends otra, but only if the bounding boxes overlap. The check on n
// leaves at least two points of this line. The box of otra is worked out in a local copy because
// otra must not change.
bool TPolilineaCoords::Empalma(const TPolilineaCoords* otra, int n) {
    bool hecho = false;
    if (otra && otra != this && n >= 0 && n + 1 < int(puntos.size())) {
        TRectCoordI r = otra->rect;
        if (!r.Rellenado()) {
            r.Inicializa();
            for (const TPuntoCoord& p : otra->puntos)
                r.Incrementa(p);
        }
        if (!rect.Rellenado()) Calcula_Rect();
        if (r.Rellenado() && rect.Intersecta(r)) {
            puntos.resize(puntos.size() - size_t(n));
            Anyade_Al_Final(*otra);
            hecho = true;
        }
    }
    Calcula_Rect();
    return hecho;
}

// Joins the lines of the list into the first one, each round taking the line with an end closest
// to either end of the result. The others stay in the list with their points, though some end up
// reversed.
void Une_Polilineas(VectorP<TPolilineaCoords>& lista) {
    if (lista.Count() < 1 || !lista.Existe(0)) return;
    TPolilineaCoords* q = lista[0];
    std::vector<TPolilineaCoords*> trabajo;
    for (int i = 1; i < lista.Count(); ++i)
        if (lista.Existe(i) && lista[i] != q && !lista[i]->puntos.empty()) trabajo.push_back(lista[i]);
    while (!trabajo.empty()) {
        if (q->puntos.empty()) {
            q->Anyade_Al_Final(*trabajo.front());
            trabajo.erase(trabajo.begin());
            continue;
        }
        const TPuntoCoord s = q->puntos.front();
        const TPuntoCoord t = q->puntos.back();
        size_t ganador = 0;
        int caso = 0;
        double mejor = 0.0;
        for (size_t k = 0; k < trabajo.size(); ++k) {
            const TPolilineaCoords& c = *trabajo[k];
            // The order matches the cases of the switch. If the result runs from 0 to 10 and a
            // candidate from 30 to 12, the distances are 30, 12, 2 and 20; case 2 wins, and the
            // candidate is reversed to run from 12 to 30 before it is appended.
            const double d[4] = {s.Distancia(c.puntos.front(), 1), s.Distancia(c.puntos.back(), 1),
                                 t.Distancia(c.puntos.back(), 1), t.Distancia(c.puntos.front(), 1)};
            int m = 0;
            for (int j = 1; j < 4; ++j)
                if (d[j] < d[m]) m = j;
            if (k == 0 || d[m] < mejor) {
                mejor = d[m];
                ganador = k;
                caso = m;
            }
        }
        TPolilineaCoords* w = trabajo[ganador];
        switch (caso) {
        case 0:
            w->Invierte();
            q->Anyade_Al_Principio(*w);
            break;
        case 1:
            q->Anyade_Al_Principio(*w);
            break;
        case 2:
            w->Invierte();
            q->Anyade_Al_Final(*w);
            break;
        default:
            q->Anyade_Al_Final(*w);
            break;
        }
        trabajo.erase(trabajo.begin() + std::ptrdiff_t(ganador));
    }
}

void TPolilineaCoords::Densifica(double maximo) {
    if (maximo < 1.0) return;
    for (size_t i = 1; i < puntos.size(); ++i) {
        const double d = puntos[i - 1].Distancia(puntos[i], 5);
        // Written as a negation so that a distance that is not a number is skipped as well.
        if (!(d > maximo)) continue;
        const double cociente = d / maximo;
        // A leg of unknown or absurd length (an unset point) is left alone.
        if (!std::isfinite(cociente) || cociente > 1e6) continue;
        const int n = int(cociente);
        double ax, ay, bx, by;
        puntos[i - 1].A_Doubles(ax, ay);
        puntos[i].A_Doubles(bx, by);
        // n new points make n + 1 equal steps: 250 m with a maximum of 100 gives n = 2 and three
        // legs of about 83 m.
        const double sx = (bx - ax) / (n + 1), sy = (by - ay) / (n + 1);
        std::vector<TPuntoCoord> nuevos(static_cast<size_t>(n));
        for (int j = 1; j <= n; ++j) {
            nuevos[size_t(j - 1)].altitude = 0.0f;
            nuevos[size_t(j - 1)].De_Doubles(ax + sx * j, ay + sy * j);
        }
        puntos.insert(puntos.begin() + std::ptrdiff_t(i), nuevos.begin(), nuevos.end());
        // Moves to the old end of the leg, so the new, shorter legs are not examined again.
        i += size_t(n);
    }
}

void TPolilineaCoords::De_Balizas(const TAccesoBalizas& lista) {
    puntos.clear();
    TDatosBaliza b;
    for (int i = 0; i < lista.NumBalizas(); ++i) {
        // Unreadable waypoints are skipped, so point indexes can differ from waypoint indexes.
        if (!lista.LeeBaliza(i, b)) continue;
        TPuntoCoord p = b.punto;
        p.altitude = b.altitud;
        puntos.push_back(p);
    }
    Borra_Planos();
    Calcula_Rect();
}

bool TPolilineaCoords::A_Ruta(TRutaDesdeLinea& ruta) const {
    // A route needs at least one leg; with fewer points ruta is left untouched.
    if (puntos.size() < 2) return false;
    return ruta.Ruta_De_Linea(*this);
}
