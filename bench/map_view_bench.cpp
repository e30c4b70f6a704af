// The map view: a full software repaint of an 800 x 480 device viewer showing five tracks of 100,000 points
// and 2,000 waypoints (aim: under 16 ms a frame; run under "taskset -c 0,1" for the two-core figure), the
// tracks laid out as recorded (scribble:0) or as a random scribble that defeats the thinning (scribble:1);
// the pan latency while dragging, pointer event to finished frame, as p50/p95 counters (aim: p95 under 16 ms),
// and geographic-to-screen conversions of 100,000 Monaco points in the plan view on UTM zone 32 against
// PROJ's cct on the same points (same places within 0.01 px first; aim: at least as fast; cct runs as a
// process over a file of the points, as a user runs it); and the start to the first frame: the engine
// interface's constructor to the end of the viewer's first RepintateI, in a fresh process each time (aim:
// under 1 s; no peer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "facade/engine_interface.h"
#include "viewer_scene.h"
#include "geodesy/datums.h"
#include "geodesy/projection.h"
#include "geodesy/transverse_mercator.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "model/dataset/device_data_set.h"
#include "platform/ui_message_queue.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using bench_viewer::Carga_Tabla_Datums;
using bench_viewer::Grados;
using bench_viewer::kMonaco;
constexpr int kAncho = 800, kAlto = 480;

// ---- The scene: the device viewer over Monaco ---------------------------------------------------------------

constexpr int kTracks = 5;
constexpr int kPuntosTrack = 100000;
constexpr int kBalizas = 2000;

// How the tracks' points are laid out (the benchmarks' argument).
enum TrazadoEscena : int {
    // As a recorded track looks: a drive logged every second at 5 to 20 m/s, shown at 0.05 px per metre
    // (the view 16 x 9.6 km), so 0.25 to 1 px a point, its heading turning smoothly; it turns back at the
    // view's border so that every point stays in view. The points carry their times (the arrows along a
    // track are drawn where it moves).
    kTrazadoGrabado = 0,
    // The worst case for thinning: an independent jump of up to 4 px in each axis at every point (about
    // 3 px a point, the heading random), at 1 px per metre. No receiver records this.
    kTrazadoAleatorio = 1,
};

// The recorded tracks' first time, seconds since 1970 (2026-01-01), one point a second after it.
constexpr double kInicioGrabacion = 1767225600.0;

struct Escena {
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
    bench_viewer::Destino destino{kAncho, kAlto};
    float escala = 1.0f;
    explicit Escena(int trazado) {
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = kAncho;
        dc.height = kAlto;
        escala = trazado == kTrazadoGrabado ? 0.05f : 1.0f;
        Centra();
        std::mt19937 azar(105);
        std::uniform_real_distribution<double> paso(-4.0, 4.0);
        std::uniform_real_distribution<double> velocidad(5.0, 20.0); // metres a second
        std::normal_distribution<double> giro(0.0, 0.01);            // change of the turn rate, rad/s per s
        for (int t = 0; t < kTracks; ++t) {
            auto* track = new TTrack;
            double x = 40.0, y = 60.0 + 90.0 * t;
            double rumbo = 0.3 * t, tasa = 0.0;
            for (int i = 0; i < kPuntosTrack; ++i) {
                if (trazado == kTrazadoGrabado) {
                    tasa = std::clamp(tasa + giro(azar), -0.1, 0.1);
                    rumbo += tasa;
                    const double d = velocidad(azar) * escala;
                    x += d * std::cos(rumbo);
                    y += d * std::sin(rumbo);
                    // Back into the view as a road turning at its border.
                    if (x < 0.0 || x > kAncho) rumbo = std::numbers::pi - rumbo, x = std::clamp(x, 0.0, double(kAncho));
                    if (y < 0.0 || y > kAlto) rumbo = -rumbo, y = std::clamp(y, 0.0, double(kAlto));
                } else {
                    x = std::clamp(x + paso(azar) + 0.007, 0.0, double(kAncho));
                    y = std::clamp(y + paso(azar), 0.0, double(kAlto));
                }
                TPuntVol v;
                dc.ScreenToGeoD(x, y, v.punto);
                if (trazado == kTrazadoGrabado) v.tiempo = kInicioGrabacion + i;
                track->Anyade_Punto(v, -1);
            }
            DString error;
            datos.Anyade_Objeto(track, error);
        }
        auto* lista = new TBalizas;
        std::uniform_real_distribution<double> px(0.0, kAncho), py(0.0, kAlto);
        for (int i = 0; i < kBalizas; ++i) {
            auto* b = new TBaliza;
            dc.ScreenToGeoD(px(azar), py(azar), b->punto);
            lista->Inserta(b, -1, false);
        }
        DString error;
        datos.Anyade_Objeto(lista, error);
        visor.Actu_Rect_Datos(true, nullptr, 0);
        Centra();
    }
    void Centra() {
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        visor.Contexto().SetProyeccion(tm);
        visor.Contexto().CenterOn(kMonaco, escala);
    }
};

void BM_FullRepaint(benchmark::State& state) {
    Escena escena(int(state.range(0)));
    for (auto _ : state) {
        escena.visor.RepintateI(escena.destino.dc, nullptr, false);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = double(kTracks) * kPuntosTrack + kBalizas;
    // How much of the frame the data covers (pixels unlike the most common one, the background), to show
    // that it was drawn.
    TRasterizerZVK16s* r = escena.destino.imagen.GetRasterizer();
    std::map<uint16_t, int> colores;
    for (int y = 0; y < kAlto; y += 2)
        for (int x = 0; x < kAncho; x += 2)
            ++colores[r->GetPixel(TPointIG(x, y)).Col16bits_565()];
    int fondo = 0;
    for (const auto& [color, n] : colores)
        fondo = std::max(fondo, n);
    state.counters["drawn_pct"] = 100.0 * (1.0 - double(fondo) / ((kAncho / 2) * (kAlto / 2)));
}
BENCHMARK(BM_FullRepaint)
    ->ArgName("scribble")
    ->Arg(kTrazadoGrabado)
    ->Arg(kTrazadoAleatorio)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A drag across the view: every pointer move is followed by the paint it asks for; the time from the event
// to the finished frame, with its median and 95th percentile over the run.
void BM_PanLatency(benchmark::State& state) {
    Escena escena(int(state.range(0)));
    std::vector<double> ms;
    int x = 200, paso = 7;
    uint32_t t = 1000;
    escena.visor.MouseDown(x, 240, 1, t);
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        x += paso;
        if (x > 600 || x < 200) paso = -paso;
        t += 16;
        escena.visor.MouseMove(x, 240, 1, t);
        escena.visor.RepintateI(escena.destino.dc, nullptr, true);
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(d.count());
        ms.push_back(d.count() * 1000.0);
    }
    escena.visor.MouseUp(x, 240, 1);
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    }
}
BENCHMARK(BM_PanLatency)
    ->ArgName("scribble")
    ->Arg(kTrazadoGrabado)
    ->Arg(kTrazadoAleatorio)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// ---- Start to the first frame ----------------------------------------------------------------------------

// In the fresh process: the engine started on an empty home (the argument) and the build's data, then the
// viewer's first paint of an 800 x 480 view; answers the microseconds from the constructor to the painted
// frame, -1 when the engine did not start.
const bool kArranque = orvan_bench::FreshWork("start_to_first_frame", [](const std::string& home) -> int64_t {
    ::setenv("ORVAN_HOME", home.c_str(), 1);
    const auto inicio = std::chrono::steady_clock::now();
    auto* motor = new TOrvandalEngineInterface;
    motor->Inicializa0();
    motor->Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, nullptr);
    DString error;
    if (!motor->Inicializa(error) || !motor->Inicializa2(error) || !motor->Visor()) {
        std::fprintf(stderr, "engine start: %s\n", error.c_str());
        return -1;
    }
    motor->Visor()->Contexto().width = kAncho;
    motor->Visor()->Contexto().height = kAlto;
    bench_viewer::Destino destino(kAncho, kAlto);
    motor->Visor()->RepintateI(destino.dc, nullptr, false);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
    // The engine's end before the process's: its threads must not outlive what static destructors free.
    motor->Close();
    delete motor;
    return us.count();
});

void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string home = orvan_bench::TempFile("home");
    std::filesystem::create_directories(home);
    for (auto _ : state) {
        const int64_t us = orvan_bench::RunFresh("start_to_first_frame", home);
        if (us < 0) {
            state.SkipWithError("the engine did not start on the build's data");
            return;
        }
        state.SetIterationTime(double(us) / 1e6);
    }
    state.SetLabel("no peer: nothing else starts this engine");
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- Geographic to screen against cct --------------------------------------------------------------------

constexpr int kPuntosProyeccion = 100000;
constexpr float kEscala = 2.0f; // pixels per metre

// The points, as the degrees their fixed-point words hold (what both sides convert).
const std::vector<TPuntoCoord>& Puntos() {
    static const std::vector<TPuntoCoord> puntos = [] {
        std::vector<TPuntoCoord> v;
        std::mt19937 azar(4326);
        std::uniform_real_distribution<double> lon(7.40, 7.45), lat(43.72, 43.76);
        v.push_back(kMonaco); // the view's centre comes first
        for (int i = 1; i < kPuntosProyeccion; ++i)
            v.push_back(Grados(lon(azar), lat(azar)));
        return v;
    }();
    return puntos;
}

std::string FicheroPuntos() {
    static const std::string fichero = [] {
        const std::string f = orvan_bench::TempFile("points.txt");
        std::FILE* out = std::fopen(f.c_str(), "w");
        for (const TPuntoCoord& p : Puntos())
            std::fprintf(out, "%.12f %.12f 0 0\n", p.Longitud(), p.Latitud());
        std::fclose(out);
        return f;
    }();
    return fichero;
}

// The plan view on UTM zone 32 at kEscala px per metre centred on the first point.
struct VistaUTM {
    IDC_RazudiRAZ dc;
    VistaUTM() {
        Carga_Tabla_Datums();
        dc.width = kAncho;
        dc.height = kAlto;
        TProyeccion pr;
        pr.Asigna(std::make_unique<TProyeccionUTM>(32, true));
        dc.SetProyeccion(pr);
        dc.CenterOn(Puntos()[0], kEscala);
    }
};

bool PantallaNuestra(std::vector<double>& xy) {
    VistaUTM vista;
    xy.clear();
    for (const TPuntoCoord& p : Puntos()) {
        double x, y;
        if (!vista.dc.GeoToScreenReal(p, x, y)) return false;
        xy.push_back(x);
        xy.push_back(y);
    }
    return true;
}

bool MetrosCct(std::vector<double>& en) {
    std::string salida;
    if (!orvan_bench::CommandOutput("cct -d 6 +proj=utm +zone=32 +ellps=WGS84 +approx < '" + FicheroPuntos() + "'",
                                    salida))
        return false;
    std::istringstream s(salida);
    en.clear();
    double e, n, z, t;
    while (s >> e >> n >> z >> t) {
        en.push_back(e);
        en.push_back(n);
    }
    return en.size() == 2 * Puntos().size();
}

void BM_GeoToScreen_Ours(benchmark::State& state) {
    VistaUTM vista;
    for (auto _ : state) {
        double suma = 0.0;
        for (const TPuntoCoord& p : Puntos()) {
            double x, y;
            vista.dc.GeoToScreenReal(p, x, y);
            suma += x + y;
        }
        benchmark::DoNotOptimize(suma);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPuntosProyeccion);
}
BENCHMARK(BM_GeoToScreen_Ours)->Unit(benchmark::kMillisecond);

void BM_GeoToScreen_Cct(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> en;
        if (!MetrosCct(en)) {
            state.SkipWithError("cct failed");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPuntosProyeccion);
}
BENCHMARK(BM_GeoToScreen_Cct)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kProyeccion = orvan_bench::Pair(
    "geographic to screen, 100,000 points, UTM 32", "BM_GeoToScreen_Ours", "BM_GeoToScreen_Cct", "cct", [] {
        std::vector<double> nuestro, metros;
        if (!PantallaNuestra(nuestro)) return orvan_bench::Verdict{false, "a point did not convert"};
        if (!MetrosCct(metros)) return orvan_bench::Verdict{false, "cct failed"};
        // cct's metres placed on the screen as the view places them: the centre at (400, 240), north up.
        std::vector<double> esperado;
        for (size_t i = 0; i < metros.size(); i += 2) {
            esperado.push_back(kAncho / 2.0 + kEscala * (metros[i] - metros[0]));
            esperado.push_back(kAlto / 2.0 - kEscala * (metros[i + 1] - metros[1]));
        }
        return orvan_bench::SameValues("screen position", nuestro.data(), esperado.data(), nuestro.size(), 0.01, "px");
    });

} // namespace
