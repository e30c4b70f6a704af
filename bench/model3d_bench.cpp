// 3D models: a generated 3DI model of 5,000 lines (macros, colours, cones, quads, lines, push/pop
// hierarchies and 20 extrusions along 50-point routes) read and built from its file, drawn 100 times
// through the recording OpenGL table of the graphics tests (every call logged by name, vertices
// copied), and drawn once by Mesa llvmpipe into an off-screen buffer (that row is skipped where no
// context can be made). No other library reads 3DI, so there is no peer: the rows give times only.
// Counters: "per_1000_lines", the reading time of 1,000 lines, "gl_calls" per drawing. Aim: the whole model read in
// under 50 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/buffered_file.h"
#include "bench_pairs.h"
#include "graphics/model3d.h"
#include "opengl_test_support.h"

namespace {

constexpr int kLineas = 5000;
constexpr int kExtrusiones = 20;
constexpr int kPuntosRuta = 50;

std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

std::string Coord(double x, double y, double z) {
    return "[" + Num(x) + "," + Num(y) + "," + Num(z) + "]";
}

// The model's text: a few macros first, then blocks of ten lines placed on a grid, with the
// extrusions spread evenly among them. Exactly kLineas lines, all valid.
std::string Modelo() {
    std::string t;
    int n = 0;
    auto linea = [&](const std::string& s) {
        t += s;
        t += '\n';
        ++n;
    };
    linea("; generated model for the reading benchmark");
    linea("VERSION=1");
    linea("SCALE=1");
    linea("CENTER=[0,0,0]");
    linea("#define R_BASE=0.25");
    linea("#define R_TOP=0.05");
    linea("#define UP=[0,0,1]");
    linea("#define SQUARE=[-0.1,-0.1,0]:[0.1,-0.1,0]:[0.1,0.1,0]:[-0.1,0.1,0]:[-0.1,-0.1,0]");
    linea("#define RED=(200,40,40)");
    linea("#define STEP=[0.5,0,0]");
    const int cabecera = n;
    const int cuerpo = kLineas - cabecera;
    const int cadaExtrusion = cuerpo / kExtrusiones;
    int extrusiones = 0, bloque = 0, enBloque = 0;
    while (n < kLineas) {
        const int i = n - cabecera;
        if (extrusiones < kExtrusiones && i + 1 >= (extrusiones + 1) * cadaExtrusion && enBloque == 0) {
            std::string s = "XTRUSION=" + Coord(extrusiones, 0, 0) + "|SQUARE|";
            for (int k = 0; k < kPuntosRuta; ++k) {
                if (k) s += ":";
                s += Coord(0.1 * std::sin(k * 0.3), 0.1 * std::cos(k * 0.2), 0.05 * k) + ":" + Num(1.0 - 0.01 * k);
            }
            linea(s + "|1");
            ++extrusiones;
            continue;
        }
        // A block of ten lines at its own place of the grid; a block cut short by the end has its pop.
        const double x = (bloque % 40) * 0.7, y = (bloque / 40) * 0.7;
        const int restantes = kLineas - n;
        if (enBloque == 0 && restantes < 10) {
            linea("LINE=" + Coord(x, y, 0) + ":" + Coord(x, y, 1));
            continue;
        }
        switch (enBloque) {
        case 0:
            linea(bloque % 3 ? "COLOR=(" + std::to_string(bloque % 256) + ",120,80)" : "COLOR=RED");
            break;
        case 1:
            linea("PUSHTRANS=" + Coord(x, y, 0));
            break;
        case 2:
            linea("CONE=[0,0,0]:UP:R_BASE:R_TOP");
            break;
        case 3:
            linea("CONE=STEP:[0.5,0,0.8]:R_BASE:0");
            break;
        case 4:
            linea("CYLINDER=[0,0.5,0]:[0,0.5,0.6]:" + Num(0.1 + 0.001 * (bloque % 50)));
            break;
        case 5:
            linea("QUAD=[0,0,0]:[0.3,0,0]:[0.3,0.3,0]:[0,0.3,0]");
            break;
        case 6:
            linea("QUAD=[0,0,0.3]:[0.3,0,0.3]:[0.3,0.3,0.3]:[0,0.3,0.3]");
            break;
        case 7:
            linea("QUAD=[0,0,0]:STEP:[0.5,0,0.5]:[0,0,0.5]");
            break;
        case 8:
            linea("LINE=[0,0,0]:" + Coord(0.2, 0.2, 0.9));
            break;
        case 9:
            linea("POP");
            break;
        }
        if (++enBloque == 10) {
            enBloque = 0;
            ++bloque;
        }
    }
    return t;
}

// The model's file, written once.
const std::string& Fichero() {
    static const std::string ruta = [] {
        std::string r = orvan_bench::TempFile("model3d_bench.3di");
        const std::string texto = Modelo();
        TFicheroZVK f;
        f.Abre(TStringNomFitx(r.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario);
        f.GuardaBytes(texto.data(), int32_t(texto.size()));
        f.Cierra();
        return r;
    }();
    return ruta;
}

// Whether the generated text is what the benchmark says: kLineas lines, kExtrusiones extrusions.
bool ModeloEsperado() {
    static const bool ok = [] {
        const std::string t = Modelo();
        size_t lineas = 0, extrusiones = 0;
        for (size_t i = 0; i < t.size(); ++i) {
            lineas += t[i] == '\n';
            extrusiones += t.compare(i, 9, "XTRUSION=") == 0;
        }
        return lineas == size_t(kLineas) && extrusiones == size_t(kExtrusiones);
    }();
    return ok;
}

// Reads the model; false (with the reason in the state) when the reading reports anything.
bool Lee(TObjeto3D& m, benchmark::State& state) {
    if (!ModeloEsperado()) {
        state.SkipWithError("the generated model does not have the lines and extrusions it should");
        return false;
    }
    DString error;
    if (!m.Lee(TStringNomFitx(Fichero().c_str()), error) || !error.IsEmpty()) {
        state.SkipWithError(("the generated model does not read: " + std::string(error.c_str())).c_str());
        return false;
    }
    return true;
}

void BM_Model3D_Read(benchmark::State& state) {
    int elementos = 0;
    for (auto _ : state) {
        TObjeto3D m;
        if (!Lee(m, state)) return;
        elementos = m.NumElementos();
        benchmark::DoNotOptimize(elementos);
    }
    state.counters["elements"] = elementos;
    // An inverted rate: the time of 1,000 lines (shown with its unit, "6.8ms").
    state.counters["per_1000_lines"] = benchmark::Counter(
        kLineas / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Model3D_Read)->Unit(benchmark::kMillisecond);

// One drawing per iteration, 100 of them; the log of each drawing is dropped after it.
void BM_Model3D_DrawRecording(benchmark::State& state) {
    TObjeto3D m;
    if (!Lee(m, state)) return;
    IDCOpenGL ctx{&gl_test::TablaGrabadora()};
    size_t llamadas = 0;
    for (auto _ : state) {
        m.Draw(vector3D(0, 0, 0), ctx, 0.3f, 1, 0.5f, 1, 0);
        llamadas = gl_test::G().llamadas.size();
        gl_test::G().Limpia();
    }
    IDCOpenGL::DropTextureDeletes();
    state.counters["gl_calls"] = double(llamadas);
}
BENCHMARK(BM_Model3D_DrawRecording)->Unit(benchmark::kMillisecond)->Iterations(100);

// One drawing by llvmpipe, finished before the clock stops.
void BM_Model3D_DrawLlvmpipe(benchmark::State& state) {
    TObjeto3D m;
    if (!Lee(m, state)) return;
    IDCOpenGL ctx;
    std::string why;
    if (!gl_test::ContextoReal(ctx, 640, 480, why)) {
        state.SkipWithError(("no OpenGL context here: " + why).c_str());
        return;
    }
    const TFuncionesOpenGL* gl = ctx.Tabla();
    const TColorIG blanco(255, 255, 255);
    for (auto _ : state) {
        ctx.Clear(&blanco);
        gl->glMatrixMode(GL_PROJECTION);
        gl->glLoadIdentity();
        gl->glOrthof(-2, 30, -2, 22, -50, 50);
        gl->glMatrixMode(GL_MODELVIEW);
        gl->glLoadIdentity();
        m.Draw(vector3D(0, 0, 0), ctx, 0.3f, 1, 0.5f, 1, 0);
        gl->glFinish();
    }
}
BENCHMARK(BM_Model3D_DrawLlvmpipe)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
