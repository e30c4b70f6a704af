// The outlines of the map index's entries under a screen point (map_index_outlines.h).
#include "maps/map_index_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geodesy/idc_coord.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"
#include "maps/map_index.h"
#include "settings/config.h"

namespace {

// Pixels around an outline polygon that still hit it.
constexpr double kPixelesMarco = 9.0;

// The file lies in the folder (or in one of its subfolders); every file when the folder is empty.
bool EnCarpeta(const TStringNomFitx& fichero, const std::string& carpeta) {
    if (carpeta.empty()) return true;
    std::string c = carpeta;
    // Trailing slashes are cut so that the test below can look for the separator right after the
    // prefix; a lone "/" stays as it is.
    while (c.size() > 1 && c.back() == '/')
        c.pop_back();
    const char* f = fichero.c_str();
    // The prefix must end at a folder boundary: with "/maps/a" the file "/maps/a/x.imp" is taken
    // and "/maps/ab/x.imp" is not, since 'b' follows the prefix. An equal prefix also proves that
    // the name is long enough to read f[c.size()], so strncmp has to come first.
    return std::strncmp(f, c.c_str(), c.size()) == 0 && (f[c.size()] == '/' || c == "/");
}

// The distance from the point to the closed polygon's edges, their ends included.
double DistanciaPoligono(const std::vector<vector2D>& v, const vector2D& p) {
    // Negative means that no edge has been measured; an empty polygon returns it, which is why the
    // caller tests d >= 0.
    double mejor = -1.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const vector2D& a = v[i];
        const vector2D& b = v[(i + 1) % v.size()];
        const vector2D ab = b - a;
        const double l2 = ab.x * ab.x + ab.y * ab.y;
        // t is where the perpendicular from p meets the edge, held to 0..1 so that beyond an end
        // the distance is to that vertex. With a = (0,0), b = (10,0) and p = (13,4), 1.3 becomes 1
        // and the distance is 5. A repeated vertex has length 0 and would divide by zero.
        const double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / l2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(a.x + t * ab.x - p.x, a.y + t * ab.y - p.y);
        if (mejor < 0.0 || d < mejor) mejor = d;
    }
    return mejor;
}

} // namespace

void BuscaMarcoIndice(TElementoGPS& elemento, const TPointIG& pantalla, float& mejor, int& entrada, IDCcoord& dc) {
    auto* indice = dynamic_cast<TIndiceMapas*>(&elemento);
    if (indice == nullptr) return;
    const std::string carpeta = Config().Dir_Mapas_Marcos.d_str().c_str();
    const vector2D p(pantalla.x, pantalla.y);
    for (int i = 0; i < indice->NumMapas(); ++i) {
        // The shared pointer keeps the entry alive while it is measured, even if a scan swaps the
        // index's lists meanwhile.
        const std::shared_ptr<TChartIndex> e = indice->EntradaMapa(i);
        if (!e || !EnCarpeta(e->Nombre(), carpeta)) continue;
        try {
            if (e->borde_coords.puntos.size() > 2) {
                std::vector<vector2D> v;
                for (const TPuntoCoord& c : e->borde_coords.puntos) {
                    double x = 0, y = 0;
                    if (!dc.GeoToScreenReal(c, x, y)) break;
                    v.emplace_back(x, y);
                }
                // A vertex that could not be projected ended the loop early; a partial outline
                // would give false edges, so the entry is left out.
                if (v.size() != e->borde_coords.puntos.size()) continue;
                const double d = DistanciaPoligono(v, p);
                if (d >= 0.0 && d <= kPixelesMarco) {
                    // The first polygon within reach wins at once, even over a rectangle measured
                    // earlier in the loop.
                    mejor = 0.0f;
                    entrada = i;
                    return;
                }
                continue;
            }
            TPuntoCoordE esquinas[4];
            if (!e->Esquinas(esquinas)) continue;
            std::vector<vector2D> v;
            for (const TPuntoCoordE& c : esquinas) {
                double x = 0, y = 0;
                if (!dc.GeoToScreenE(c, x, y)) break;
                v.emplace_back(x, y);
            }
            if (v.size() != 4) continue;
            for (const vector2D& c : v) {
                const float d = float(std::fabs(c.x - p.x) + std::fabs(c.y - p.y));
                // A negative best, here and for the edges, means that nothing has been found yet.
                if (mejor < 0.0f || d < mejor) {
                    mejor = d + 1.0f;
                    entrada = i;
                }
            }
            for (size_t k = 0; k < 4; ++k) {
                const double d = TLine2D(v[k], v[(k + 1) % 4]).Distance(p, nullptr);
                if (d >= 0.0 && (mejor < 0.0f || d < mejor)) {
                    mejor = float(d);
                    entrada = i;
                }
            }
        } catch (...) {
            // A damaged entry is skipped.
        }
    }
}

void PintaMarcosIndice(TElementoGPS& elemento, IDCcoord& dc) {
    auto* indice = dynamic_cast<TIndiceMapas*>(&elemento);
    if (indice == nullptr || indice->ocupado) return;
    const std::string carpeta = Config().Dir_Mapas_Marcos.d_str().c_str();
    for (int i = 0; i < indice->NumMapas(); ++i) {
        const std::shared_ptr<TChartIndex> e = indice->EntradaMapa(i);
        if (!e || !EnCarpeta(e->Nombre(), carpeta)) continue;
        try {
            // The try block is inside the loop, so an entry that throws does not keep the later
            // ones from being painted.
            e->Pinta_Elemento(dc, nullptr, nullptr);
        } catch (...) {
            // A damaged entry is skipped.
        }
    }
}
