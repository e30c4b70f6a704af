// Corridor boxes along a guide route and their raster grid (see search_corridor.h).
//
// A box's half width follows its segment: 0.85 x the winding factor x length near the ends (or when
// widening), 0.05 x length for long straight segments (over 1 degree), else 0.4 x; road level steps
// along the guide widen it by 0.015 per level + 0.02 degrees. Winding factor: leg length on the road
// over the straight distance.
#include "routing/search/search_corridor.h"

#include <algorithm>
#include <cmath>

#include "geodesy/point.h"
#include "graphics/vector_math.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

namespace {

// Clamps first, because converting a double outside the int32_t range is undefined. A box edge at
// 180 degrees plus a 180 degree margin is 2^31 units, one more than fits.
int32_t Satura(double v) {
    return int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace

// Null points are skipped, but a null leg is kept as level 0 and length 0 so that the leg indices
// do not shift. Length 0 leaves the winding factor at 1.
void TCorredorBusqueda::Construye(const TRuta& guia, float ancho_base) {
    std::vector<TPuntoCoord> p;
    for (int i = 0; i < guia.Count(); ++i)
        if (const TBaliza* b = guia.At(i)) p.push_back(b->punto);
    std::vector<int8_t> nv;
    std::vector<float> lon;
    if (TTramosOnRoad* t = guia.Get_Tramos_OnRoad()) {
        for (int i = 0; i < t->Count(); ++i) {
            const TPuntRutaOnRoad* r = (*t)[i];
            nv.push_back(r ? r->clase : 0);
            lon.push_back(r ? r->distancia : 0.0f);
        }
    }
    Construye(p, nv, lon, ancho_base);
}

void TCorredorBusqueda::Construye(const std::vector<TPuntoCoord>& p, const std::vector<int8_t>& nv,
                                  const std::vector<float>& lon, float ancho_base) {
    puntos = p;
    niveles = nv;
    cajas.clear();
    // One point has no segment, so the corridor stays without boxes.
    if (puntos.size() < 2) return;
    ReconstruyeCajas(ancho_base, false, lon.empty() ? nullptr : &lon);
}

// Makes one box per segment, box i spanning points i and i + 1, so n points give n - 1 boxes. It
// reads the stored points and levels and may also change the levels, which a later rebuild then
// sees.
void TCorredorBusqueda::ReconstruyeCajas(float w, bool ensancha, const std::vector<float>* longitudes) {
    cajas.clear();
    const int32_t n = int32_t(puntos.size());
    for (int32_t i = 0; i + 1 < n; ++i) {
        const TPuntoCoord& a = puntos[size_t(i)];
        const TPuntoCoord& b = puntos[size_t(i + 1)];
        const double dx = b.Longitud() - a.Longitud(), dy = b.Latitud() - a.Latitud();
        const double l = std::sqrt(dx * dx + dy * dy);
        double m = 1.0;
        // Tiny segments keep factor 1, which avoids dividing by almost nothing. A leg of 1500 m
        // over a straight 1000 m gives 1.5; a road length below the straight distance is ignored.
        if (longitudes && l > 1e-4 && size_t(i) < longitudes->size()) {
            const double t = a.Distancia(b, 1), u = (*longitudes)[size_t(i)];
            if (u > t && t > 1.0) m = u / t;
        }
        const bool largo = l > 1.0;
        // True for the first 24 segments and the last five.
        const bool cerca_extremo = i + 1 <= 24 || i + 1 >= n - 5;
        double h;
        // A segment of 0.1 degrees with factor 1.2 gets 0.102 degrees near an end and 0.048 in the
        // middle. A fairly straight one of 2 degrees gets only 0.1, even near an end, unless
        // widening is asked for.
        if (ensancha || (!largo && cerca_extremo))
            h = 0.85 * m * l;
        else if (largo)
            h = (m <= 1.1 ? 0.05 : 0.4) * m * l;
        else
            h = 0.4 * m * l;
        if (!niveles.empty() && i >= 1 && size_t(i) < niveles.size()) {
            // Compares with the segment before, the test below with the two after, so a box widens
            // on either side of a level change. Steps are capped at 2: from 1 to 4 adds 0.05
            // degrees.
            const int32_t sube = std::min(niveles[size_t(i)] - niveles[size_t(i - 1)], 2);
            if (sube > 0) h += 0.015 * sube + 0.02;
            if (i + 1 < n - 1 && size_t(i + 2) < niveles.size()) {
                const int32_t baja = std::min(niveles[size_t(i + 1)] - niveles[size_t(i + 2)], 2);
                if (baja > 0) h += 0.015 * baja + 0.02;
            }
            // Marks the segment for NivelRaster. The first segment never gets here and keeps its
            // own level.
            if (largo) niveles[size_t(i)] = kNivelLargo;
        }
        const double margen_lat = h + w;
        const double coseno = std::cos(a.Latitud() * kPi / 180.0);
        // Degrees of longitude shrink with latitude: at 60 degrees the cosine is 0.5 and h
        // doubles. Next to a pole the division would blow up, so 180 degrees is taken instead.
        const double margen_lon = (coseno > 1e-6 ? h / coseno : 180.0) + w;
        TRectCaja c;
        const double x0 = std::min(a.Longitud(), b.Longitud()) * kUnidadesPorGrado;
        const double x1 = std::max(a.Longitud(), b.Longitud()) * kUnidadesPorGrado;
        const double y0 = std::min(a.Latitud(), b.Latitud()) * kUnidadesPorGrado;
        const double y1 = std::max(a.Latitud(), b.Latitud()) * kUnidadesPorGrado;
        c.oeste = Satura(x0 - margen_lon * kUnidadesPorGrado);
        c.este = Satura(x1 + margen_lon * kUnidadesPorGrado);
        c.sur = Satura(y0 - margen_lat * kUnidadesPorGrado);
        c.norte = Satura(y1 + margen_lat * kUnidadesPorGrado);
        c.ax = a.lon;
        c.ay = a.lat;
        c.bx = b.lon;
        c.by = b.lat;
        // Leaves out the base width w, which only enlarges the box edges.
        c.ancho = Satura(2.0 * h * kUnidadesPorGrado);
        cajas.push_back(c);
    }
}

int32_t TCorredorBusqueda::NivelRaster(int32_t i) const {
    // Points beyond the last leg keep the last leg's level.
    int32_t nivel = 0;
    if (!niveles.empty()) nivel = niveles[size_t(std::min<int32_t>(i, int32_t(niveles.size()) - 1))];
    const int32_t n = int32_t(cajas.size());
    // The first 15 boxes and the last four go to level 4, whatever their road level, unless marked
    // as long.
    if ((i < 15 || i > n - 5) && nivel != kNivelLargo) return 4;
    return nivel;
}

// Only the table of empty tile pointers is made here; Rellena creates a tile when a box first
// touches it.
TZonaBusqueda::TZonaBusqueda(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    : gx_inicio(GridX(x0)), gy_inicio(GridY(y0)), gx_fin(GridX(x1)), gy_fin(GridY(y1)),
      teselas(size_t(kColumnas) * kFilas) {}

void TZonaBusqueda::Rellena(const TRectCaja& caja, int32_t indice, uint8_t valor) {
    const int64_t limite_x = int64_t(kColumnas) * kLadoTesela - 1, limite_y = int64_t(kFilas) * kLadoTesela - 1;
    // A box reaching past the grid's edge is cut there, not wrapped to the other side.
    const int64_t gx0 = std::clamp<int64_t>(GridX(caja.oeste), 0, limite_x);
    const int64_t gx1 = std::clamp<int64_t>(GridX(caja.este), 0, limite_x);
    const int64_t gy0 = std::clamp<int64_t>(GridY(caja.sur), 0, limite_y);
    const int64_t gy1 = std::clamp<int64_t>(GridY(caja.norte), 0, limite_y);
    for (int64_t ty = gy0 >> 7; ty <= gy1 >> 7; ++ty)
        for (int64_t tx = gx0 >> 7; tx <= gx1 >> 7; ++tx) {
            std::unique_ptr<TTesela>& t = teselas[size_t(ty * kColumnas + tx)];
            if (!t) {
                t = std::make_unique<TTesela>();
                ++teselas_usadas;
            }
            if (t->caja_minima == -1 || t->caja_minima > indice) t->caja_minima = indice;
            // Cuts the box to this tile and turns it into cells 0 to 127. Columns 100 to 300 fill
            // cells 100-127 of tile 0, all of tile 1 and 0-44 of tile 2.
            const int64_t cx0 = std::max(gx0, tx << 7) & 127, cx1 = std::min(gx1, (tx << 7) + 127) & 127;
            const int64_t cy0 = std::max(gy0, ty << 7) & 127, cy1 = std::min(gy1, (ty << 7) + 127) & 127;
            for (int64_t cy = cy0; cy <= cy1; ++cy)
                std::fill(t->celdas.begin() + cy * kLadoTesela + cx0, t->celdas.begin() + cy * kLadoTesela + cx1 + 1,
                          valor);
        }
}

int64_t TZonaBusqueda::Rasteriza(const TCorredorBusqueda& corredor) {
    // Later levels overwrite earlier ones, so long segments (6) lie at the bottom and level 4,
    // used around both ends, on top. A box of a level not listed is not drawn.
    static constexpr int32_t kOrden[] = {6, 0, 1, 2, 3, 4};
    for (int32_t nivel : kOrden)
        for (int32_t i = 0; i < int32_t(corredor.cajas.size()); ++i)
            if (corredor.NivelRaster(i) == nivel) Rellena(corredor.cajas[size_t(i)], i, uint8_t(nivel + 1));
    return kBytesTabla + kBytesTesela * teselas_usadas;
}

bool TZonaBusqueda::Busca(int32_t x, int32_t y, int32_t& nivel, int32_t& distancia) const {
    const int64_t gx = GridX(x), gy = GridY(y);
    const int64_t tx = gx >> 7, ty = gy >> 7;
    nivel = 8;
    distancia = -1;
    // Also catches the eastern rim: exactly 180 degrees gives tile column 512, one past the last.
    if (tx < 0 || tx >= kColumnas || ty < 0 || ty >= kFilas) return false;
    const TTesela* t = teselas[size_t(ty * kColumnas + tx)].get();
    if (!t) return false;
    const uint8_t v = t->celdas[size_t((gy & 127) * kLadoTesela + (gx & 127))];
    nivel = int32_t(v) - 1;
    if (v == 0) return false;
    // Columns plus rows, not a straight line: 3 cells east and 4 north give 7.
    distancia = int32_t(std::llabs(gx - gx_inicio) + std::llabs(gy - gy_inicio));
    return true;
}

// The table keeps its size, so Busca still works and finds everything outside, and the zone can be
// rastered again.
void TZonaBusqueda::Libera() {
    for (auto& t : teselas)
        t.reset();
    teselas_usadas = 0;
}
