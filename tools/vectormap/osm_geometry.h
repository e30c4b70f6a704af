// Plane geometry of the map writer (osm_vector_map.cpp) on projected points: clipping lines and rings to a
// cell's rectangle, simplifying them to a level's resolution, ring areas and orientation, inside tests, a
// point inside an area for its label, and holes joined to their outer ring. Header only.
//
// Method and limits: clipping is Liang-Barsky for lines and Sutherland-Hodgman for rings (a concave ring
// cut in several pieces stays one ring joined along the rectangle's border, which fills the same pixels);
// simplification is Douglas-Peucker with an explicit stack (no recursion depth limit), keeping the ends
// and, for a ring, its two farthest-apart points. A ring with holes becomes one ring: each hole, turned
// against the outer ring, is reached by a cut from the outer ring's first point and back; the even-odd
// fill of the cell drawing leaves the hole empty and the cut's two edges cancel (the layers of areas have
// no outline of another colour, so the cut does not show).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace orvan_osm {

using P = std::pair<double, double>;
using Anillo = std::vector<P>; // a ring without its closing point

struct Caja {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void Incluye(const P& p) {
        x0 = std::min(x0, p.first), y0 = std::min(y0, p.second);
        x1 = std::max(x1, p.first), y1 = std::max(y1, p.second);
    }
    bool Vacia() const { return x0 > x1 || y0 > y1; }
    double Ancho() const { return Vacia() ? 0.0 : x1 - x0; }
    double Alto() const { return Vacia() ? 0.0 : y1 - y0; }
};

// A box in degrees and the places along its edge, where the writer closes what the extract's box cut (the
// coast's chains, the boundaries of areas). k weighs longitude against latitude when the nearest side is
// chosen (the metres of a degree of longitude over those of a degree of latitude; 1 compares degrees).
struct BordeCaja {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double k = 1;

    // The nearest point of the edge (a point outside is brought onto the box first).
    P Proyecta(const P& p) const {
        const double x = std::clamp(p.first, x0, x1), y = std::clamp(p.second, y0, y1);
        const double d[4] = {y - y0, (x1 - x) * k, y1 - y, (x - x0) * k}; // bottom, right, top, left
        switch (int(std::min_element(d, d + 4) - d)) {
        case 0:
            return {x, y0};
        case 1:
            return {x1, y};
        case 2:
            return {x, y1};
        default:
            return {x0, y};
        }
    }
    // The place of an edge point, counter-clockwise from the lower left corner: 0-1 the bottom, 1-2 the
    // right side, 2-3 the top, 3-4 the left side.
    double Lugar(const P& p) const {
        const double w = std::max(x1 - x0, 1e-12), h = std::max(y1 - y0, 1e-12);
        const double d[4] = {std::fabs(p.second - y0), std::fabs(x1 - p.first) * k, std::fabs(y1 - p.second),
                             std::fabs(p.first - x0) * k};
        switch (int(std::min_element(d, d + 4) - d)) {
        case 0:
            return std::clamp((p.first - x0) / w, 0.0, 1.0);
        case 1:
            return 1 + std::clamp((p.second - y0) / h, 0.0, 1.0);
        case 2:
            return 2 + std::clamp((x1 - p.first) / w, 0.0, 1.0);
        default:
            return std::fmod(3 + std::clamp((y1 - p.second) / h, 0.0, 1.0), 4.0);
        }
    }
    // The corners counter-clockwise from the lower left one (any c, taken modulo 4).
    P Esquina(int c) const {
        switch (((c % 4) + 4) % 4) {
        case 0:
            return {x0, y0};
        case 1:
            return {x1, y0};
        case 2:
            return {x1, y1};
        default:
            return {x0, y1};
        }
    }
};

inline Caja CajaDe(const std::vector<P>& puntos) {
    Caja c;
    for (const P& p : puntos)
        c.Incluye(p);
    return c;
}

// Lines clipped to a rectangle (Liang-Barsky per segment): the pieces inside.
inline std::vector<std::vector<P>> RecortaLinea(const std::vector<P>& l, double x0, double y0, double x1, double y1) {
    std::vector<std::vector<P>> out;
    std::vector<P> actual;
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        const double ax = l[i].first, ay = l[i].second, bx = l[i + 1].first, by = l[i + 1].second;
        double t0 = 0, t1 = 1;
        const double dx = bx - ax, dy = by - ay;
        auto prueba = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        const bool dentro = prueba(-dx, ax - x0) && prueba(dx, x1 - ax) && prueba(-dy, ay - y0) && prueba(dy, y1 - ay);
        if (!dentro) {
            if (actual.size() >= 2) out.push_back(actual);
            actual.clear();
            continue;
        }
        const P a{ax + t0 * dx, ay + t0 * dy}, b{ax + t1 * dx, ay + t1 * dy};
        if (actual.empty() || t0 > 0) {
            if (actual.size() >= 2) out.push_back(actual);
            actual = {a};
        }
        actual.push_back(b);
        if (t1 < 1) {
            out.push_back(actual);
            actual.clear();
        }
    }
    if (actual.size() >= 2) out.push_back(actual);
    return out;
}

// A ring clipped to a rectangle (Sutherland-Hodgman); empty when nothing of it lies inside.
inline Anillo RecortaAnillo(Anillo pol, double x0, double y0, double x1, double y1) {
    auto lado = [&](auto dentro, auto cruce) {
        Anillo out;
        out.reserve(pol.size() + 4);
        for (size_t i = 0; i < pol.size(); ++i) {
            const P& a = pol[i];
            const P& b = pol[(i + 1) % pol.size()];
            const bool ia = dentro(a), ib = dentro(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cruce(a, b));
        }
        pol.swap(out);
    };
    auto cx = [](const P& a, const P& b, double x) {
        return P{x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first)};
    };
    auto cy = [](const P& a, const P& b, double y) {
        return P{a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y};
    };
    lado([&](const P& p) { return p.first >= x0; }, [&](const P& a, const P& b) { return cx(a, b, x0); });
    if (pol.empty()) return pol;
    lado([&](const P& p) { return p.first <= x1; }, [&](const P& a, const P& b) { return cx(a, b, x1); });
    if (pol.empty()) return pol;
    lado([&](const P& p) { return p.second >= y0; }, [&](const P& a, const P& b) { return cy(a, b, y0); });
    if (pol.empty()) return pol;
    lado([&](const P& p) { return p.second <= y1; }, [&](const P& a, const P& b) { return cy(a, b, y1); });
    return pol;
}

// Twice the signed area (shoelace): positive for a ring that turns counter-clockwise (x east, y north).
inline double DobleArea(const Anillo& r) {
    double s = 0;
    for (size_t i = 0, n = r.size(); i < n; ++i) {
        const P& a = r[i];
        const P& b = r[(i + 1) % n];
        s += a.first * b.second - b.first * a.second;
    }
    return s;
}

inline double Area(const Anillo& r) {
    return std::fabs(DobleArea(r)) / 2;
}

// Even-odd inside test.
inline bool DentroAnillo(const Anillo& r, const P& p) {
    bool dentro = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const P& a = r[i];
        const P& b = r[j];
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            dentro = !dentro;
    }
    return dentro;
}

namespace detalle_geo {

inline double DistanciaSegmento2(const P& p, const P& a, const P& b) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.first + t * dx - p.first, ey = a.second + t * dy - p.second;
    return ex * ex + ey * ey;
}

// Marks the points of v[desde..hasta] that Douglas-Peucker keeps at the tolerance.
inline void Marca(const std::vector<P>& v, size_t desde, size_t hasta, double tol2, std::vector<char>& guarda) {
    std::vector<std::pair<size_t, size_t>> pila{{desde, hasta}};
    while (!pila.empty()) {
        const auto [a, b] = pila.back();
        pila.pop_back();
        if (b <= a + 1) continue;
        double peor = -1;
        size_t k = a;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = DistanciaSegmento2(v[i], v[a], v[b]);
            if (d > peor) peor = d, k = i;
        }
        if (peor <= tol2) continue;
        guarda[k] = 1;
        pila.push_back({a, k});
        pila.push_back({k, b});
    }
}

} // namespace detalle_geo

// A line simplified to the tolerance (ground units); its ends stay.
inline std::vector<P> SimplificaLinea(const std::vector<P>& v, double tolerancia) {
    if (v.size() <= 2 || tolerancia <= 0) return v;
    std::vector<char> guarda(v.size(), 0);
    guarda.front() = guarda.back() = 1;
    detalle_geo::Marca(v, 0, v.size() - 1, tolerancia * tolerancia, guarda);
    std::vector<P> out;
    for (size_t i = 0; i < v.size(); ++i)
        if (guarda[i]) out.push_back(v[i]);
    return out;
}

// A ring simplified to the tolerance; fewer than 3 points when it shrinks to nothing.
inline Anillo SimplificaAnillo(const Anillo& r, double tolerancia) {
    if (r.size() <= 3 || tolerancia <= 0) return r;
    // Split at the first point and the point farthest from it, each half simplified as a line.
    size_t lejos = 0;
    double d = -1;
    for (size_t i = 1; i < r.size(); ++i) {
        const double dx = r[i].first - r[0].first, dy = r[i].second - r[0].second;
        if (dx * dx + dy * dy > d) d = dx * dx + dy * dy, lejos = i;
    }
    std::vector<P> v(r.begin(), r.end());
    v.push_back(r.front());
    std::vector<char> guarda(v.size(), 0);
    guarda[0] = guarda[lejos] = guarda.back() = 1;
    const double t2 = tolerancia * tolerancia;
    detalle_geo::Marca(v, 0, lejos, t2, guarda);
    detalle_geo::Marca(v, lejos, v.size() - 1, t2, guarda);
    Anillo out;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (guarda[i]) out.push_back(v[i]);
    return out;
}

// A point inside an area with holes, for its name and symbol: on the horizontal line through the middle
// of the outer ring's box, the middle of the widest stretch that lies inside (even-odd over every ring);
// the box's centre when the line finds none.
inline P PuntoInterior(const std::vector<Anillo>& anillos) {
    if (anillos.empty() || anillos[0].empty()) return {0, 0};
    const Caja c = CajaDe(anillos[0]);
    const double y = (c.y0 + c.y1) / 2 + (c.y1 - c.y0) * 1e-7; // off any vertex row
    std::vector<double> cortes;
    for (const Anillo& r : anillos)
        for (size_t i = 0, n = r.size(); i < n; ++i) {
            const P& a = r[i];
            const P& b = r[(i + 1) % n];
            if ((a.second > y) != (b.second > y))
                cortes.push_back(a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second));
        }
    std::sort(cortes.begin(), cortes.end());
    double mejor = -1, x = (c.x0 + c.x1) / 2;
    for (size_t i = 0; i + 1 < cortes.size(); i += 2)
        if (cortes[i + 1] - cortes[i] > mejor) mejor = cortes[i + 1] - cortes[i], x = (cortes[i] + cortes[i + 1]) / 2;
    return {x, mejor >= 0 ? y : (c.y0 + c.y1) / 2};
}

// An outer ring and its holes as one ring: the outer ring counter-clockwise from its own first point, each
// hole clockwise, reached from the outer ring's first point and left back to it (see the header comment).
inline Anillo UneHuecos(Anillo exterior, const std::vector<Anillo>& huecos) {
    if (DobleArea(exterior) < 0 && !exterior.empty()) std::reverse(exterior.begin() + 1, exterior.end());
    if (huecos.empty() || exterior.empty()) return exterior;
    const P inicio = exterior.front();
    Anillo out = exterior;
    for (Anillo h : huecos) {
        if (h.size() < 3) continue;
        if (DobleArea(h) > 0) std::reverse(h.begin(), h.end());
        out.push_back(inicio);
        out.insert(out.end(), h.begin(), h.end());
        out.push_back(h.front());
    }
    return out;
}

} // namespace orvan_osm
