// The cell-based raster sources' shared base: cell steps and shifts, the colour-transparency filter, the 3D
// cell selection of a level and the cache's search for a coarser substitute cell.
#include "maps/raster_source.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/rasterizer16.h"
#include "maps/raster_cache.h"
#include "settings/config.h"

// ---------------------------------------------------------------------------------------------------
// Levels

int TCapaDeCeldas_BASE::Celdas_Visibles_3D(int32_t c0, int32_t c1, int32_t f0, int32_t f1,
                                           std::vector<TCeldaPorPintar>& out, const vector2D huella[5], int signo,
                                           int limite) const {
    out.clear();
    // The footprint huella holds the eye at index 0 and two side edges, 4 to 1 and 3 to 2, in cell
    // units. The sign turns both half-plane tests round together, so a footprint wound the other
    // way still selects the cells between its edges.
    const float s = float(signo);
    const float d1x = float(huella[1].x - huella[4].x), d1y = float(huella[1].y - huella[4].y);
    const float d2x = float(huella[2].x - huella[3].x), d2y = float(huella[2].y - huella[3].y);
    const float p3x = float(huella[3].x), p3y = float(huella[3].y);
    const float p4x = float(huella[4].x), p4y = float(huella[4].y);
    const float ojo_x = float(huella[0].x), ojo_y = float(huella[0].y);
    const float fraccion_x = ojo_x - std::floor(ojo_x), fraccion_y = ojo_y - std::floor(ojo_y);
    static constexpr float kEsquinasRasterSource[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int32_t f = f0; f <= f1; ++f)
        for (int32_t c = c0; c <= c1; ++c) {
            bool primera = false, segunda = false;
            // A cell stays when some corner lies strictly inside the first edge and some corner,
            // perhaps another, strictly inside the second. With signo 1 and an edge from (0,0) to
            // (4,0), row -1 has corners at y -1 and 0 and drops out, while row 0 has corners at y
            // 1 and passes.
            for (const auto& e : kEsquinasRasterSource) {
                const float qx = float(c) + e[0], qy = float(f) + e[1];
                if (!primera && s * (d1x * (qy - p4y) - d1y * (qx - p4x)) > 0.0f) primera = true;
                if (!segunda && -s * (d2x * (qy - p3y) - d2y * (qx - p3x)) > 0.0f) segunda = true;
            }
            if (!primera || !segunda) continue;
            // The distance is taken to the point of the cell that sits where the eye sits in its
            // own, so the differences are whole cells: an eye at (5.3, 2.7) is 0 from cell (5,2)
            // and 2 from cell (7,2).
            const float dx = ojo_x - (float(c) + fraccion_x), dy = ojo_y - (float(f) + fraccion_y);
            out.push_back({c, f, std::sqrt(dx * dx + dy * dy)});
        }
    // Nearest first; cells at equal distance keep their row by row order, so the list does not
    // depend on the sort.
    std::stable_sort(out.begin(), out.end(),
                     [](const TCeldaPorPintar& a, const TCeldaPorPintar& b) { return a.distancia < b.distancia; });
    // The limit caps only the returned count, with a negative one taken as 0; out still holds
    // every selected cell.
    return std::min(int(out.size()), std::max(0, limite));
}

// ---------------------------------------------------------------------------------------------------
// Colour filter

bool TFiltroDibColorTransp::Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const*, double, TPaintParams*,
                                   int, const TMatrizTransformacion* transformacion) {
    if (!origen.Es_Ok(15)) return false;
    // Tells whether destino already holds the picture. The border stage copies origen only when
    // the colour stage has not, otherwise it would wipe out the transparent colour.
    bool hecho = false;
    if (color != -1) {
        if (!destino.Asigna(origen)) return false;
        TDibIG::TParansTransparentColor p;
        p.color = TColorIG(uint32_t(color) & 0xFFFFFFu);
        p.tolerancia = uint8_t(std::clamp(tolerancia, 0, 255));
        destino.SetTransparentColor(p);
        hecho = true;
    }
    // Two points or fewer enclose no area, so such a border leaves the colour stage's result as it
    // is.
    if (!borde || !transformacion || borde->size() <= 2) return hecho;

    const int w = origen.Width(), h = origen.AHeight();
    std::vector<TPointIG> puntos;
    puntos.reserve(borde->size());
    for (const vector2D& v : *borde)
        puntos.emplace_back(transformacion->Transform(v));
    // The border's mask over the cell, rows from the top: white inside.
    const int32_t paso = (w + 1) & ~1;
    // Rows are paso entries apart, not w: a width of 5 gives 6 entries. The mask starts at zero,
    // which means outside, and the polygon fills in the inside.
    std::vector<uint16_t> mascara(size_t(paso) * size_t(h), 0);
    {
        TRasterizerZVK16s r;
        r.Init16(w, h, kFormato565, mascara.data());
        r.Polygon(puntos.data(), int32_t(puntos.size()), 0xFFFF, false);
    }
    bool todo_igual = true;
    for (int y = 0; y < h && todo_igual; ++y)
        for (int x = 0; x < w; ++x)
            if (mascara[size_t(y) * size_t(paso) + size_t(x)] != mascara[0]) {
                todo_igual = false;
                break;
            }
    // A mask that is all inside needs no alpha, which spares the copy and the 32-bit conversion.
    // One that is all outside goes on, and the whole cell gets alfa_fuera.
    if (todo_igual && mascara[0] != 0) return hecho;

    if (!hecho) {
        if (!destino.Asigna(origen)) return false;
        hecho = true;
    }
    if (destino.Bits_Per_Pixel() != 32) destino.ConvertDIB_Bits(32, -1);
    // The loop below writes at offsets worked out from w, h and four bytes per pixel, so a bitmap
    // of another shape must not reach it.
    if (destino.Bits_Per_Pixel() != 32 || !destino.GetBits() || destino.Width() != w || destino.AHeight() != h)
        return false;
    const uint8_t alfa = uint8_t(std::clamp(alfa_fuera, 0, 255));
    for (int y = 0; y < h; ++y) {
        // Mask rows run from the top; a bitmap of positive height stores its bottom row first.
        const int fila = destino.Height() > 0 ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            if (mascara[size_t(y) * size_t(paso) + size_t(x)] != 0) continue;
            // Only the fourth byte of the pixel, its alpha, changes; the colour bytes stay.
            destino.GetBits()[size_t(fila) * size_t(destino.LineSizeBytes()) + size_t(x) * 4 + 3] = alfa;
        }
    }
    return hecho;
}

// ---------------------------------------------------------------------------------------------------
// Sources

namespace {

std::mutex g_cerrojo_dib_error;
std::unique_ptr<TDibIG> g_dib_error;

// Light grey (red, green and blue 219) of the error picture when the program has none.
constexpr uint32_t kGrisDibErrorRaster = 0xDBDBDB;
constexpr int kLadoDibErrorRaster = 64;

// Builds the picture on first use and keeps it in g_dib_error, which owns it. The returned pointer
// outlives the lock and holds only until BorraDibErrorRaster runs.
const TDibIG* HazDibErrorRaster() {
    std::lock_guard<std::mutex> guard(g_cerrojo_dib_error);
    if (g_dib_error) return g_dib_error.get();
    auto dib = std::make_unique<TDibIGformat>();
    TStringNomFitx nombre;
    nombre.Set_Path_ExeD("symbols");
    nombre.cd("internal", false);
    nombre.Set_nom_fitx_ext("dib_error.png");
    DString error;
    if (!dib->Lee(nombre, error) || !dib->Es_Ok(1)) {
        // A fresh object replaces the one whose read failed, so nothing half read remains. The
        // negative height makes the rows run from the top.
        dib = std::make_unique<TDibIGformat>();
        if (dib->Crea(kLadoDibErrorRaster, -kLadoDibErrorRaster, 16)) dib->SetAllPixels(TColorIG(kGrisDibErrorRaster));
    }
    g_dib_error = std::move(dib);
    return g_dib_error.get();
}

} // namespace

const TDibIG* DibErrorRaster() {
    return HazDibErrorRaster();
}

void BorraDibErrorRaster() {
    std::lock_guard<std::mutex> guard(g_cerrojo_dib_error);
    g_dib_error.reset();
}

TVisorOrvandalFormat_BASE::TVisorOrvandalFormat_BASE() {
    HazDibErrorRaster();
}

TVisorOrvandalFormat_BASE::~TVisorOrvandalFormat_BASE() {
    // The filter in use may be the one this object owns, so the pointer is cleared before that
    // filter is destroyed with the members. A filter set from elsewhere is left alone.
    if (filtro == filtro_color.get()) filtro = nullptr;
}

void TVisorOrvandalFormat_BASE::Refresca_Celdas() {
    if (TCacheCeldas_BASE* cache = CacheCeldas(); cache && !ModoDirecto()) cache->Refresca_Fuente(this);
}

void TVisorOrvandalFormat_BASE::SetColorTransparente(const TParamsColorTransparente& params) {
    // An empty border counts as none. Colour -1 with a real border still needs the filter, which
    // then skips its colour stage.
    const bool con_borde = params.borde && !params.borde->empty();
    if (params.color != -1 || con_borde) {
        Refresca_Celdas();
        if (!filtro_color) filtro_color = std::make_unique<TFiltroDibColorTransp>();
        filtro_color->color = params.color;
        filtro_color->tolerancia = params.tolerancia;
        filtro_color->borde = con_borde ? params.borde : nullptr;
        filtro_color->alfa_fuera = params.alfa_fuera;
        SetFiltro(filtro_color.get());
    } else if (filtro_color) {
        Refresca_Celdas();
        // The filter is detached before it is destroyed, or filtro would dangle; another filter
        // put in its place stays.
        if (filtro == filtro_color.get()) SetFiltro(nullptr);
        filtro_color.reset();
    }
}

TPointIG TVisorOrvandalFormat_BASE::GetCellSize(bool fichero) {
    return fichero ? TPointIG(0, 0) : TPointIG(ancho_celda, alto_celda);
}

TPointIG TVisorOrvandalFormat_BASE::GetCellGrid(bool) {
    return TPointIG(0, 0);
}

// Steps are set through here so that the shifts follow them; writing paso_x or paso_y directly
// would leave the old shifts in force.
void TVisorOrvandalFormat_BASE::SetPasos(int32_t x, int32_t y) {
    paso_x = x;
    paso_y = y;
    Calcula_Shifts();
}

void TVisorOrvandalFormat_BASE::Calcula_Shifts() {
    auto log2_entero = [](int32_t paso) {
        if (paso == 0) return -1;
        if (paso < 0) return 0;
        int n = 0;
        while (paso > 1) {
            paso >>= 1;
            ++n;
        }
        return n;
    };
    const int sx = log2_entero(paso_x), sy = log2_entero(paso_y);
    const bool potencias = paso_x > 0 && paso_y > 0 && (paso_x & (paso_x - 1)) == 0 && (paso_y & (paso_y - 1)) == 0;
    // Both shifts are set or neither. Steps 256 and 128 give 8 and 7; 256 and 200 give 0 and 0,
    // and so does a step of 1, since a shift of 0 stands for no shift.
    if (!potencias || sx <= 0 || sy <= 0) {
        shift_x = shift_y = 0;
        return;
    }
    shift_x = sx;
    shift_y = sy;
}

void TVisorOrvandalFormat_BASE::Reintenta_Celdas() {
    if (TCacheCeldas_BASE* cache = CacheCeldas()) cache->Reencola_Fallidas();
}

float TVisorOrvandalFormat_BASE::Ajusta_Ratio(float ratio, const TParamsSubTDib& params) const {
    // In this mode the incoming ratio is ignored: the result is factor_zoom times the quality
    // setting, with a negative setting read as 2.
    if (params.modo3d == 2) {
        float calidad = float(Config().RasterQuality3D);
        if (calidad < 0.0f) calidad = 2.0f;
        return params.factor_zoom * calidad;
    }
    if (!params.transformacion_vista || !params.dc || params.dc->UsandoIDC3D()) return ratio;
    TMatriz3 inversa;
    if (!params.transformacion_vista->Inverse(inversa)) return ratio;
    const TRectIG cliente = params.dc->GetClientRect();
    const double cx = double((cliente.left + cliente.right) / 2), cy = double((cliente.top + cliente.bottom) / 2);
    // Homogeneous, whatever the matrix says of itself: screen to image is projective for a tilted view.
    auto a_imagen = [&inversa](double x, double y, vector2D& p) {
        const double w = inversa.m[2][0] * x + inversa.m[2][1] * y + inversa.m[2][2];
        // Written as a negation so that a NaN is refused along with zero.
        if (!(std::fabs(w) > 0.0)) return false;
        p.x = (inversa.m[0][0] * x + inversa.m[0][1] * y + inversa.m[0][2]) / w;
        p.y = (inversa.m[1][0] * x + inversa.m[1][1] * y + inversa.m[1][2]) / w;
        return true;
    };
    vector2D a, b;
    if (!a_imagen(cx, cy, a) || !a_imagen(cx + 10.0, cy, b)) return ratio;
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    if (!std::isfinite(d)) return ratio;
    // d is the image distance covered by 10 screen pixels at the centre of the window, so 0.2 * d
    // is twice the image pixels per screen pixel. With d = 30 the bound is 6: a ratio of 8 becomes
    // 6 and a ratio of 4 stays.
    return float(std::min(double(ratio), 0.2 * d));
}

// ---------------------------------------------------------------------------------------------------
// Caches

TCeldaRaster_GENERAL* TCacheCeldas_BASE::Busca_Sustituta(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna,
                                                         TParamsSubTDib* params, int& divisor, TBlockerCelda& bloqueo) {
    const bool elegir = divisor < 1;
    if (elegir) divisor = 2;
    // Cells with pixels only; a cell's pixel lock is taken before the cell-use lock, never under it.
    auto con_pixeles = [](TCeldaRaster_GENERAL* c) { return c && c->Cargada(); };
    // The divisor doubles with each coarser level, so the cell indices shrink with it: row 13,
    // column 6 becomes (6,3) at divisor 2 and (3,1) at 4. On success it tells the caller how much
    // coarser the cell is.
    for (TLevelRaster_BASE* n = nivel->mas_basta; n; n = n->mas_basta, divisor *= 2) {
        TBlockerCelda prueba;
        TCeldaRaster_GENERAL* c = Busca(n, fila / divisor, columna / divisor, prueba, false);
        if (con_pixeles(c)) {
            // The caller's blocker takes the cell before the local one lets go, so the cell is
            // held throughout.
            bloqueo.Block(c, false);
            prueba.Libera();
            return c;
        }
    }
    if (!elegir) return nullptr;
    divisor = 2;
    TLevelRaster_BASE* n = nivel->mas_basta;
    // Moves to the third coarser level, divisor 8, where one cell stands in for up to 64 of the
    // missing cell's level. With fewer coarser levels n ends null and nothing is loaded.
    for (int paso = 1; n && paso < 3; ++paso) {
        n = n->mas_basta;
        divisor *= 2;
    }
    if (!n || !params) return nullptr;
    TBlockerCelda prueba;
    // A failed read of the stand-in leaves the missing cell's own error text.
    const DString error = params->error;
    TCeldaRaster_GENERAL* c = Busca_o_Crea(n, fila / divisor, columna / divisor, *params, prueba);
    params->error = error;
    if (!con_pixeles(c)) return nullptr;
    bloqueo.Block(c, false);
    prueba.Libera();
    return c;
}
