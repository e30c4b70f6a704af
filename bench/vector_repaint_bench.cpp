// The repaint of a dense view of Monaco's vector map (tests/data/vectormaps/monaco.mpvf with its styles
// monaco.qlay): 800 x 480 pixels at 0.8 m a pixel over the Rocher and the port (the detailed level, its
// streets, buildings, areas, icons and names), painted by TMapaVectorialFast::Pinta_Mapa into the
// off-screen RGB565 image of a software drawing context, through the image's rasterizer as the program's
// double-buffered frames are; warm (the cells in the cell cache) and cold (the
// cache emptied first, so the visible cells are read and decoded). Aim: a warm frame under 16 ms on two
// cores (taskset -c 0,1).
//
// The peer: cairo's image back end (RGB565) drawing the same objects of the same cells in the same view:
// areas filled in their layer's fill colour, then lines stroked in their layer's line colour and pixel
// width (aliased, round joins), from the points of the decoded cells. cairo writes no names, icons,
// casings or tunnels, so its frame is less work than ours.
//
// Before timing, the road ink is compared: the road layers drawn one pixel wide in black on white by both
// (our painter with a style file of those layers only), and the road pixels of each frame with one of the
// other's within one pixel (95 % asked, both ways).
//
// Needs cairo (Debian libcairo2-dev); the datum table and the symbols come from the build's data folder.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "settings/config.h"
#include "vectormaps/vector_cell.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace {

constexpr int kAncho = 800, kAlto = 480;
constexpr double kCentroLon = 7.4230, kCentroLat = 43.7355;
constexpr double kMetrosPixel = 0.8;
// The road layers (the highway classes of tools/vectormap/osm_layers.txt).
constexpr int32_t kPrimeraCalle = 0x0101, kUltimaCalle = 0x0123;
constexpr double kAcuerdo = 0.95;

std::string Fuente(const std::string& ruta) {
    return std::string(ORVAN_SOURCE_DIR) + "/" + ruta;
}

[[noreturn]] void Falla(const char* que, const std::string& detalle = "") {
    std::fprintf(stderr, "vector repaint bench: %s %s\n", que, detalle.c_str());
    std::exit(1);
}

// One map with its styles painted into an off-screen frame.
struct Vista {
    TMapaVectorialFast mapa;
    TImagenIG img;
    IDCcoord dc;
    double cx = 0, cy = 0, s = 1.0 / kMetrosPixel;
    TColorIG fondo;

    Vista(const std::string& estilos, TColorIG fondo_) : fondo(fondo_) {
        DString error;
        TPolilineaCoords borde;
        if (!mapa.Lee_Cabecera(TStringNomFitx(Fuente("tests/data/vectormaps/monaco.mpvf").c_str()), error, nullptr,
                               borde, false))
            Falla("monaco.mpvf:", error.c_str());
        if (!mapa.Carga_Estilos(TStringNomFitx(estilos.c_str()), error)) Falla("styles:", error.c_str());
        TPuntoCoord centro;
        centro.De_Doubles(kCentroLon, kCentroLat);
        vector3D v;
        if (!mapa.proyeccion.Proyecta(centro, v, mapa.datum)) Falla("the view's centre does not project");
        cx = v.x, cy = v.y;
        if (!img.CreaCompatible(kAncho, -kAlto, 16)) Falla("no off-screen image");
        // As the program's frames are drawn (the window's double buffer): through the image's rasterizer.
        dc.BeginPaint(img, nullptr);
        dc.width = float(kAncho);
        dc.height = float(kAlto);
        dc.SetProyeccion(mapa.proyeccion);
        TMatriz3 m;
        m.m[0][0] = float(s), m.m[0][2] = float(kAncho / 2.0 - s * cx);
        m.m[1][1] = float(-s), m.m[1][2] = float(kAlto / 2.0 + s * cy);
        dc.SetScale(float(s));
        if (!dc.PushTransform(m, false, false, 1.0f)) Falla("the context refuses the view");
    }

    bool Frame() {
        img.GetRasterizer()->Clear(fondo);
        int nivel = -1;
        return mapa.Pinta_Mapa(dc, 0, nivel) && nivel == ~0;
    }
    uint16_t At(int x, int y) const { return img.GetRasterizer()->GetPixel(TPointIG(x, y)).Col16bits_565(); }
};

struct Escena {
    std::unique_ptr<Vista> vista;  // the program's styles
    std::unique_ptr<Vista> calles; // the road layers one pixel wide in black
    std::string estilos_calles;

    Escena() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error, ORVAN_DATA_DIR))
            Falla("datum table:", error.c_str());
        TCarpetasConocidas::Set_this_Path_Exe((std::string(ORVAN_DATA_DIR) + "/program").c_str());
        Config().Vision_Nocturna = 0;
        TColorIG fondo;
        Config().MapBackgroundColor(fondo);
        vista = std::make_unique<Vista>(Fuente("tests/data/vectormaps/monaco.qlay"), fondo);
        estilos_calles = orvan_bench::TempFile("roads.qlay");
        {
            std::ofstream f(estilos_calles);
            for (int32_t id = kPrimeraCalle; id <= kUltimaCalle; ++id)
                f << "L" << id << "=" << id << ",Road " << id << ",0,0,1,0,1,-1,1,0\n";
        }
        calles = std::make_unique<Vista>(estilos_calles, TColorIG(255, 255, 255));
    }
};

Escena& E() {
    static Escena e;
    return e;
}

// cairo's side: the objects of the cells the view meets, in screen points.
struct Cairo {
    struct Objeto {
        bool area;
        uint32_t color; // RGB
        double ancho;
        std::vector<double> xy;
    };
    std::vector<Objeto> objetos;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB16_565, kAncho);
    std::vector<unsigned char> pix = std::vector<unsigned char>(size_t(stride) * kAlto);
    cairo_surface_t* sup =
        cairo_image_surface_create_for_data(pix.data(), CAIRO_FORMAT_RGB16_565, kAncho, kAlto, stride);
    cairo_t* cr = cairo_create(sup);
    TColorIG fondo;

    // solo_calles: the road layers only, in black one pixel wide.
    Cairo(const Vista& v, bool solo_calles) : fondo(v.fondo) {
        const TLevelVectorialFast& nivel = *v.mapa.niveles[0];
        const double vx0 = v.cx - kAncho / 2.0 / v.s, vx1 = v.cx + kAncho / 2.0 / v.s;
        const double vy0 = v.cy - kAlto / 2.0 / v.s, vy1 = v.cy + kAlto / 2.0 / v.s;
        std::vector<Objeto> lineas;
        for (int32_t f = 0; f < nivel.filas; ++f)
            for (int32_t c = 0; c < nivel.columnas; ++c) {
                double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                nivel.Rect_Celda(c, f, x0, y0, x1, y1);
                if (std::max(x0, x1) < vx0 || std::min(x0, x1) > vx1 || std::max(y0, y1) < vy0 ||
                    std::min(y0, y1) > vy1)
                    continue;
                TDibVect d;
                if (!const_cast<TMapaVectorialFast&>(v.mapa).Lee_Celda_Bloqueando(d, nivel, f, c)) continue;
                for (int32_t i = 0; i < d.NumObjetos(); ++i) {
                    const TObjetoCelda& o = d.Objeto(i);
                    const bool area = TDibVect::EsArea(o);
                    if (!o.capa || (!area && !TDibVect::EsLinea(o))) continue;
                    const bool calle = o.Tipo() >= kPrimeraCalle && o.Tipo() <= kUltimaCalle;
                    if (solo_calles && (!calle || area)) continue;
                    const TEstiloPolilinea e = o.capa->Estilo_Actual();
                    Objeto ob;
                    ob.area = area;
                    if (solo_calles) {
                        ob.color = 0, ob.ancho = 1.0;
                    } else if (area) {
                        if (!TEstiloPolilinea::ColorPuesto(e.color_relleno) || e.estilo_relleno == 1) continue;
                        ob.color = e.color_relleno.col, ob.ancho = 0;
                    } else {
                        if (!TEstiloPolilinea::ColorPuesto(e.color_linea)) continue;
                        ob.color = e.color_linea.col, ob.ancho = std::max(1, int(e.ancho_pixels));
                    }
                    for (int32_t k = 0; k < o.NumPuntos(); ++k) {
                        double x = 0, y = 0;
                        d.GetPuntoMapa(o.primer_punto + k, x, y);
                        ob.xy.push_back(kAncho / 2.0 + v.s * (x - v.cx));
                        ob.xy.push_back(kAlto / 2.0 - v.s * (y - v.cy));
                    }
                    (area ? objetos : lineas).push_back(std::move(ob));
                }
            }
        objetos.insert(objetos.end(), std::make_move_iterator(lineas.begin()), std::make_move_iterator(lineas.end()));
    }
    ~Cairo() {
        cairo_destroy(cr);
        cairo_surface_destroy(sup);
    }

    static void Color(cairo_t* cr, uint32_t c) {
        const TColorIG t(c);
        cairo_set_source_rgb(cr, t.Red() / 255.0, t.Green() / 255.0, t.Blue() / 255.0);
    }

    void Frame() {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        Color(cr, fondo.col);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (const Objeto& o : objetos) {
            cairo_move_to(cr, o.xy[0] + 0.5, o.xy[1] + 0.5);
            for (size_t k = 2; k + 1 < o.xy.size(); k += 2)
                cairo_line_to(cr, o.xy[k] + 0.5, o.xy[k + 1] + 0.5);
            Color(cr, o.color);
            if (o.area) {
                cairo_close_path(cr);
                cairo_fill(cr);
            } else {
                cairo_set_line_width(cr, o.ancho);
                cairo_stroke(cr);
            }
        }
        cairo_surface_flush(sup);
    }
    uint16_t At(int x, int y) const {
        return reinterpret_cast<const uint16_t*>(pix.data() + size_t(y) * size_t(stride))[x];
    }
};

orvan_bench::Verdict MismaTintaDeCalles() {
    Escena& e = E();
    CacheCeldasMPVF::Vacia();
    if (!e.calles->Frame()) return {false, "the roads view painted no level 0"};
    Cairo c(*e.calles, true);
    c.Frame();
    auto nuestro = [&](int x, int y) { return e.calles->At(x, y) == 0; };
    auto suyo = [&](int x, int y) { return c.At(x, y) == 0; };
    auto cerca = [&](auto&& en, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < kAncho && y + dy < kAlto && en(x + dx, y + dy)) return true;
        return false;
    };
    int64_t suyos = 0, suyos_cerca = 0, nuestros = 0, nuestros_cerca = 0;
    for (int y = 0; y < kAlto; ++y)
        for (int x = 0; x < kAncho; ++x) {
            if (suyo(x, y)) ++suyos, suyos_cerca += cerca(nuestro, x, y);
            if (nuestro(x, y)) ++nuestros, nuestros_cerca += cerca(suyo, x, y);
        }
    const double a = suyos ? double(suyos_cerca) / double(suyos) : 0.0;
    const double b = nuestros ? double(nuestros_cerca) / double(nuestros) : 0.0;
    char t[200];
    std::snprintf(t, sizeof t, "road pixels within one pixel: %.1f %% of cairo's %lld, %.1f %% of ours %lld", 100 * a,
                  static_cast<long long>(suyos), 100 * b, static_cast<long long>(nuestros));
    std::fprintf(stderr, "road ink check: %s\n", t);
    return {suyos > 1000 && a >= kAcuerdo && b >= kAcuerdo, t};
}

const bool kParCaliente = orvan_bench::Pair("800 x 480 repaint of Monaco at 0.8 m a pixel, warm cells (cairo)",
                                            "BM_RepaintWarm_Ours", "BM_Repaint_Cairo", "cairo", MismaTintaDeCalles);
const bool kParFrio = orvan_bench::Pair("800 x 480 repaint of Monaco at 0.8 m a pixel, cells read and decoded (cairo)",
                                        "BM_RepaintCold_Ours", "BM_Repaint_Cairo", "cairo", MismaTintaDeCalles);

void BM_RepaintWarm_Ours(benchmark::State& state) {
    Vista& v = *E().vista;
    if (!v.Frame()) Falla("the view painted no level 0");
    for (auto _ : state)
        v.Frame();
    state.counters["cells"] = double(CacheCeldasMPVF::NumCeldas());
}

void BM_RepaintCold_Ours(benchmark::State& state) {
    Vista& v = *E().vista;
    for (auto _ : state) {
        CacheCeldasMPVF::Vacia();
        v.Frame();
    }
}

void BM_Repaint_Cairo(benchmark::State& state) {
    Cairo c(*E().vista, false);
    for (auto _ : state)
        c.Frame();
    state.counters["objects"] = double(c.objetos.size());
}

BENCHMARK(BM_RepaintWarm_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintCold_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Repaint_Cairo)->Unit(benchmark::kMillisecond);

} // namespace
