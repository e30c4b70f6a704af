// One 800 x 480 map frame of a 100,000-point track (a spiral of 20 turns filling the view) coloured by
// altitude, 2 pixels wide with direction arrows, painted by TTrack::Pinta into the off-screen RGB565 image
// of a software drawing context (aim: under 16 ms a frame), against cairo's image back end drawing the
// same screen points on an RGB565 surface: one stroke per run of equal colour (aliased, round joins) and a
// filled arrow every 200 pixels along the line. cairo is the line peer of the rasterizer benchmark. Before
// timing, one frame of each is drawn and their painted pixels compared (within 25 %: the two thin points
// differently, and the painter leaves out the arrows of slow stretches, so that cairo draws about three
// times as many arrows on this track: a few hundredths of its frame). Also colouring the 100,000 points by altitude
// (TTrack::Colorea_Puntos), which the viewer does when the colouring changes, not every frame; and a day parked
// in one place (80,000 fixes) coloured by slope against the same track coloured by altitude, and its profile's
// reads of every point's slope against those of every point's altitude (no peer: the aim is within twice the
// altitude's time); the same colourings of the 812,849 fixes of a receiver left standing, as one row.
//
// Needs cairo (Debian libcairo2-dev); the datum table comes from ORVAN_DATA_DIR.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "bench_pairs.h"
#include "charts/profile_graph.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/color_ramp.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "model/fields/field_ids.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

constexpr int kAncho = 800;
constexpr int kAlto = 480;
constexpr int kPuntos = 100000;
constexpr int kVueltas = 20;
constexpr double kT0 = 1.6e9;
constexpr double kMetrosGrado = 111319.5;
constexpr double kLon0 = 2.0, kLat0 = 41.0;
// The field the track is coloured by: altitude.
constexpr int kCampoAltitud = 6;
const TColorIG kFondo(255, 255, 255);
// The peer's arrows: spacing along the line, length and half width, pixels (those the track painter uses
// for a line 2 pixels wide).
constexpr double kEspacioFlechas = 200.0;
constexpr double kLargoFlecha = 15.0;
constexpr double kMedioAnchoFlecha = 4.5;

// The track, its view and the off-screen image it is painted into; made on first use.
struct Escena {
    TTrack track;
    TColorVariableParams escala;
    TImagenIG img;
    IDCcoord dc;
    // The screen points and 565 colours of the track as our first frame placed them (the peer's input).
    std::vector<double> x, y;
    std::vector<uint16_t> colores;

    Escena() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        // An outward spiral from 1 km to 20 km, about 25 m between points at its edge, climbing and
        // falling with the turns.
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        for (int i = 0; i < kPuntos; ++i) {
            const double ang = 2.0 * M_PI * kVueltas * i / kPuntos;
            const double r = 1000.0 + 19000.0 * i / kPuntos;
            TPuntVol p;
            p.punto.De_Doubles(kLon0 + r * std::cos(ang) / kMetrosGrado / std::cos(kLat0 * M_PI / 180.0),
                               kLat0 + r * std::sin(ang) / kMetrosGrado);
            p.punto.altitude = float(600.0 + 400.0 * std::sin(ang * 0.5) + r / 100.0);
            p.tiempo = kT0 + 5.0 * i;
            track.Anyade_Punto(p, -1, false);
        }
        track.RecalculateTodo();
        track.color = TColorIG(200, 0, 200);
        track.ancho = 2;
        track.PonFlag(TElementoGPS::kFlagVisible, true);

        TConfig& c = Config();
        c.DrawTrackArrows = true;
        c.Colorear = kCampoAltitud;
        c.Modo_Pintar_Puntos_Track = 0;
        escala.SetRango(200.0, 1200.0);
        track.rampa_color = &escala;
        track.Colorea_Puntos(0);

        // A transverse Mercator on the track's meridian, the track's extent fitted into the frame.
        TProyeccion tm;
        tm.Crea_TM(kLon0);
        for (int i = 0; i < kPuntos; ++i) {
            double xy[2];
            tm.Proyecta_Punto(track.Punto(i)->punto, xy);
            xmin = std::min(xmin, xy[0]), xmax = std::max(xmax, xy[0]);
            ymin = std::min(ymin, xy[1]), ymax = std::max(ymax, xy[1]);
        }
        const double s = std::min((kAncho - 20) / (xmax - xmin), (kAlto - 20) / (ymax - ymin));
        TMatriz3 m;
        m.m[0][0] = float(s), m.m[0][2] = float(kAncho / 2.0 - s * (xmin + xmax) / 2.0);
        m.m[1][1] = float(-s), m.m[1][2] = float(kAlto / 2.0 + s * (ymin + ymax) / 2.0);
        if (!img.CreaCompatible(kAncho, -kAlto, 16)) {
            std::fprintf(stderr, "no off-screen image\n");
            std::exit(1);
        }
        dc.Set_hDC(img.RetornaHDC());
        dc.width = float(kAncho);
        dc.height = float(kAlto);
        dc.SetProyeccion(tm.GetCodigo());
        dc.SetScale(float(s));
        dc.PushTransform(m, false, false, 1.0f);

        Frame();
        for (int i = 0; i < kPuntos; ++i) {
            const TPuntVol& p = *track.Punto(i);
            x.push_back(double(int32_t(p.palabras[0])));
            y.push_back(double(int32_t(p.palabras[1])));
            colores.push_back(TColorIG(p.color).Col16bits_565());
        }
    }

    // salta: the points certain to be thinned away are passed over before conversion (the painter's way);
    // without, every point is converted and checked (the transform marked projective: the same arithmetic,
    // divided by one, which the painter does not thin before conversion).
    void Frame(bool salta = true) {
        img.GetRasterizer()->Clear(kFondo);
        TTrack::TParamsPintaTrack params;
        TTrack::Inicia_Parametros_Pintado(params);
        dc.W.projective = salta ? 0 : 1;
        track.Pinta(dc, params);
        dc.W.projective = 0;
    }
    std::vector<uint16_t> Pixeles() const {
        std::vector<uint16_t> v;
        TRasterizerZVK16s* r = const_cast<TImagenIG&>(img).GetRasterizer();
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x)
                v.push_back(r->GetPixel(TPointIG(x, y)).Col16bits_565());
        return v;
    }

    int64_t Pintados() const {
        int64_t n = 0;
        const uint16_t fondo = kFondo.Col16bits_565();
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x)
                n += img.GetRasterizer()->GetPixel(TPointIG(x, y)).Col16bits_565() != fondo;
        return n;
    }
};

Escena& E() {
    static Escena e;
    return e;
}

// cairo's side: an RGB565 image surface of the same size.
struct Cairo {
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB16_565, kAncho);
    std::vector<unsigned char> pix = std::vector<unsigned char>(size_t(stride) * kAlto);
    cairo_surface_t* sup =
        cairo_image_surface_create_for_data(pix.data(), CAIRO_FORMAT_RGB16_565, kAncho, kAlto, stride);
    cairo_t* cr = cairo_create(sup);
    ~Cairo() {
        cairo_destroy(cr);
        cairo_surface_destroy(sup);
    }

    static void Color(cairo_t* cr, uint16_t c) {
        cairo_set_source_rgb(cr, ((c >> 11) & 0x1F) / 31.0, ((c >> 5) & 0x3F) / 63.0, (c & 0x1F) / 31.0);
    }

    void Frame() {
        const Escena& e = E();
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_line_width(cr, 2.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // One stroke per run of equal colour, each run starting at the previous run's last point.
        int inicio = 0;
        for (int i = 1; i <= kPuntos; ++i) {
            if (i < kPuntos && e.colores[size_t(i)] == e.colores[size_t(inicio)]) continue;
            cairo_move_to(cr, e.x[size_t(inicio)] + 0.5, e.y[size_t(inicio)] + 0.5);
            for (int j = inicio + 1; j < i + (i < kPuntos ? 1 : 0); ++j)
                cairo_line_to(cr, e.x[size_t(j)] + 0.5, e.y[size_t(j)] + 0.5);
            Color(cr, e.colores[size_t(inicio)]);
            cairo_stroke(cr);
            inicio = i;
        }
        // The arrows in the track's own colour.
        Color(cr, TColorIG(200, 0, 200).Col16bits_565());
        double recorrido = 0.0;
        for (int i = 1; i < kPuntos; ++i) {
            const double dx = e.x[size_t(i)] - e.x[size_t(i - 1)], dy = e.y[size_t(i)] - e.y[size_t(i - 1)];
            const double d = std::hypot(dx, dy);
            recorrido += d;
            if (recorrido < kEspacioFlechas || d <= 0.0) continue;
            recorrido = 0.0;
            const double ux = dx / d, uy = dy / d;
            const double px = e.x[size_t(i)] + 0.5, py = e.y[size_t(i)] + 0.5;
            cairo_move_to(cr, px + ux * kLargoFlecha / 2.0, py + uy * kLargoFlecha / 2.0);
            cairo_line_to(cr, px - ux * kLargoFlecha / 2.0 - uy * kMedioAnchoFlecha,
                          py - uy * kLargoFlecha / 2.0 + ux * kMedioAnchoFlecha);
            cairo_line_to(cr, px - ux * kLargoFlecha / 2.0 + uy * kMedioAnchoFlecha,
                          py - uy * kLargoFlecha / 2.0 - ux * kMedioAnchoFlecha);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_surface_flush(sup);
    }

    int64_t Pintados() const {
        int64_t n = 0;
        for (int y = 0; y < kAlto; ++y) {
            const auto* fila = reinterpret_cast<const uint16_t*>(pix.data() + size_t(y) * size_t(stride));
            for (int x = 0; x < kAncho; ++x)
                n += fila[x] != 0xFFFF;
        }
        return n;
    }
};

orvan_bench::Verdict MismosPixeles() {
    Escena& e = E();
    e.Frame();
    Cairo c;
    c.Frame();
    const double nuestros = double(e.Pintados()), cairo = double(c.Pintados());
    const double relativo[2] = {1.0, cairo > 0.0 ? nuestros / cairo : 0.0};
    return orvan_bench::SameValues("painted pixels, ours over cairo's", &relativo[0], &relativo[1], 1, 0.25, "");
}

const bool kPair =
    orvan_bench::Pair("800 x 480 frame of a 100,000-point track, coloured, arrows (cairo)", "BM_TrackFrame_Ours",
                      "BM_TrackFrame_Cairo", "cairo", [] { return orvan_bench::TimesOnly(MismosPixeles()); });

void BM_TrackFrame_Ours(benchmark::State& state) {
    Escena& e = E();
    for (auto _ : state)
        e.Frame();
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["painted_px"] = double(e.Pintados());
}

void BM_TrackFrame_Cairo(benchmark::State& state) {
    E();
    Cairo c;
    for (auto _ : state)
        c.Frame();
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["painted_px"] = double(c.Pintados());
}

// The same frame with every point converted and checked one by one: the cost the thinning before
// conversion saves; both frames must have the same pixels.
const bool kPairSalto = orvan_bench::Pair(
    "800 x 480 frame of a 100,000-point track, thinned before conversion against every point converted",
    "BM_TrackFrame_Ours", "BM_TrackFrame_EveryPoint", "every point converted", [] {
        Escena& e = E();
        e.Frame(false);
        const std::vector<uint16_t> todos = e.Pixeles();
        e.Frame(true);
        const std::vector<uint16_t> saltando = e.Pixeles();
        int64_t distintos = 0;
        for (size_t i = 0; i < todos.size(); ++i)
            distintos += todos[i] != saltando[i];
        return orvan_bench::SameCounts({{"pixels unlike the other frame's", distintos, 0}});
    });

void BM_TrackFrame_EveryPoint(benchmark::State& state) {
    Escena& e = E();
    for (auto _ : state)
        e.Frame(false);
    state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_ColourPoints(benchmark::State& state) {
    Escena& e = E();
    for (auto _ : state)
        e.track.Colorea_Puntos(0);
    state.SetItemsProcessed(state.iterations() * kPuntos);
}

// A day parked in one place: 80,000 fixes at 1 Hz that wander by a few centimetres, coloured by slope (every
// point's slope window spans the whole stop) and, for comparison, by altitude; and the 812,849 fixes of a
// receiver left standing for nine days, as the standing receiver's GPX of the XML benchmark holds them.
constexpr int kPuntosParado = 80000;
constexpr int kPuntosDePie = 812849;

struct Parado {
    TTrack track;
    TColorVariableParams escala;
    explicit Parado(int n) {
        for (int i = 0; i < n; ++i) {
            TPuntVol p;
            p.punto.De_Doubles(kLon0 + (i % 2 ? 0.13 : -0.13) / kMetrosGrado, kLat0);
            p.punto.altitude = float(600.0 + (i % 3) * 0.01);
            p.tiempo = kT0 + i;
            track.Anyade_Punto(p, -1, false);
        }
        track.RecalculateTodo();
        escala.SetRango(-0.3, 0.3);
        track.rampa_color = &escala;
    }
};

Parado& P(int n) {
    static std::map<int, std::unique_ptr<Parado>> parados;
    std::unique_ptr<Parado>& p = parados[n];
    if (!p) p = std::make_unique<Parado>(n);
    return *p;
}

void ColoreaParado(benchmark::State& state, int campo) {
    Escena& e = E(); // the datum table and the settings of the other rows
    (void)e;
    Parado& p = P(int(state.range(0)));
    Config().Colorear = campo;
    for (auto _ : state)
        p.track.Colorea_Puntos(0);
    Config().Colorear = kCampoAltitud;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ColourParkedBySlope(benchmark::State& state) {
    ColoreaParado(state, CAMPO_PENDIENTE_PUNTO);
}

void BM_ColourParkedByAltitude(benchmark::State& state) {
    ColoreaParado(state, kCampoAltitud);
}

// Colouring by slope within twice the time of colouring by altitude: ours against ours, the same track.
const bool kParPendiente =
    orvan_bench::Pair("Colour the 812,849 fixes of a standing receiver by slope (peer: the same colouring by altitude)",
                      "BM_ColourParkedBySlope/812849", "BM_ColourParkedByAltitude/812849", "by altitude", [] {
                          orvan_bench::Verdict v;
                          v.same = P(kPuntosDePie).track.NumPuntos() == kPuntosDePie;
                          v.detail = "the same track; aim: a ratio of at least 0.5";
                          return v;
                      });

// The profile's reads of that day, as its painter makes them for the curve: every point's slope (one pass over
// the points, then read) and, for comparison, every point's altitude.
void PerfilParado(benchmark::State& state, int campo) {
    Escena& e = E();
    (void)e;
    Parado& p = P(kPuntosParado);
    for (auto _ : state) {
        TPendientesPerfil pasada;
        pasada.Prepara(p.track, campo);
        double suma = 0.0;
        for (int i = 0; i < p.track.Num_Puntos_Perfil(); ++i) {
            double v = 0.0;
            if (ValorCampoPerfil(p.track, campo, i, v, &pasada)) suma += v;
        }
        benchmark::DoNotOptimize(suma);
    }
    state.SetItemsProcessed(state.iterations() * kPuntosParado);
}

void BM_ProfileParkedSlopes(benchmark::State& state) {
    PerfilParado(state, CAMPO_PENDIENTE_PUNTO);
}

void BM_ProfileParkedAltitudes(benchmark::State& state) {
    PerfilParado(state, kCampoAltitud);
}

BENCHMARK(BM_TrackFrame_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFrame_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackFrame_EveryPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourParkedBySlope)->Arg(kPuntosParado)->Arg(kPuntosDePie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourParkedByAltitude)->Arg(kPuntosParado)->Arg(kPuntosDePie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileParkedSlopes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileParkedAltitudes)->Unit(benchmark::kMillisecond);

} // namespace
