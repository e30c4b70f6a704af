// Waypoint files and photo folders on the map. Drawing: one 800 x 480 frame of a waypoint file of 5,000
// waypoints (icons and circles, no labels beyond ten on screen) and of 50,000 (more than 5,000 on screen:
// one pixel each) into an off-screen 16-bit buffer. Photo folders: scanning a folder of 500 geotagged
// JPEGs (position, time and thumbnail of each) against exiftool reading the GPS position of the same
// folder ("exiftool -fast -n -GPSPosition"), each as a whole process: ours in a fresh process of this
// program (orvan_bench::RunFresh), so that both sides pay their start-up. The datum table comes from the
// program's data folder (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/rasterizer16.h"
#include "waypoints/photos.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr double kMetrosGrado = 111319.49;
constexpr int kAncho = 800, kAlto = 480;
constexpr int kFotos = 500;

void CargaDatums() {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
        std::fprintf(stderr, "datum table: %s\n", error.c_str());
        std::exit(1);
    }
}

// A file of n waypoints spread over the frame at 1 pixel per metre around (2 E, 41 N).
std::unique_ptr<TBalizas> Fichero(int n) {
    auto f = std::make_unique<TBalizas>();
    f->PonFlag(TElementoGPS::kFlagVisible, true);
    uint32_t semilla = 31415;
    auto aleatorio = [&semilla] {
        semilla = semilla * 1103515245u + 12345u;
        return (semilla >> 8) / 16777216.0;
    };
    for (int i = 0; i < n; ++i) {
        auto* b = new TBaliza();
        b->punto.De_Doubles(2.0 + (aleatorio() - 0.5) * kAncho / kMetrosGrado,
                            41.0 + (aleatorio() - 0.5) * kAlto / kMetrosGrado);
        b->SetSubString(TBaliza::kNombre, "Waypoint");
        b->SetSubString(TBaliza::kSimbolo, "flag");
        b->SetAtributos(TBaliza::kAtrNombre | TBaliza::kAtrIcono | TBaliza::kAtrCirculo);
        b->SetRadio(20.0f);
        b->PonFlag(TElementoGPS::kFlagVisible, true);
        f->Inserta(b, -1, false);
    }
    return f;
}

void Frame(benchmark::State& state, int n) {
    CargaDatums();
    auto f = Fichero(n);
    std::vector<uint16_t> pix(size_t(kAncho) * kAlto);
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, kFormato565, pix.data());
    IDCcoord dc;
    TProyeccion tm;
    tm.Crea_TM(3.0);
    dc.SetProyeccion(tm.GetCodigo());
    dc.SetScale(1.0f);
    TPuntoCoord o;
    o.De_Doubles(2.0, 41.0);
    double xy[2];
    tm.Proyecta_Punto(o, xy);
    TMatriz3 m;
    m.m[0][0] = 1, m.m[0][2] = kAncho / 2 - xy[0];
    m.m[1][1] = -1, m.m[1][2] = kAlto / 2 + xy[1];
    dc.PushTransform(m, false, false, 1.0f);
    dc.BeginPaintRasterizer(&r);
    for (auto _ : state) {
        r.Clear(TColorIG(255, 255, 255));
        f->Pinta(dc, false, nullptr);
        benchmark::DoNotOptimize(pix.data());
    }
    dc.BeginPaintRasterizer(nullptr);
    state.counters["drawn"] = f->UltimasContadas();
}

void BM_WaypointFile5000Frame(benchmark::State& state) {
    Frame(state, 5000);
}
void BM_WaypointFile50000Frame(benchmark::State& state) {
    Frame(state, 50000);
}

// A folder of kFotos copies of a geotagged sample photo, made once.
const std::string& Carpeta() {
    static std::string carpeta;
    if (!carpeta.empty()) return carpeta;
    carpeta = orvan_bench::TempFile("photos");
    std::string salida;
    orvan_bench::CommandOutput("mkdir -p '" + carpeta + "'", salida);
    const char* fuente = std::getenv("ORVAN_BENCH_PHOTO");
    const std::string foto = fuente ? fuente : std::string(ORVAN_SOURCE_DIR) + "/tests/data/bitmaps/IMG_2065.JPG";
    for (int i = 0; i < kFotos; ++i)
        orvan_bench::CommandOutput("cp '" + foto + "' '" + carpeta + "/p" + std::to_string(i) + ".jpg'", salida);
    return carpeta;
}

// Our scan of a folder: the photos read with a position.
int64_t Escanea(const std::string& carpeta) {
    CargaDatums();
    TFotos f;
    DString error;
    f.vigilar = 0;
    f.Lee(TStringNomFitx(carpeta.c_str()), error, nullptr);
    int64_t con_posicion = 0;
    for (int i = 0; i < f.NumFotos(); ++i)
        con_posicion += f.Foto(i)->posicion.Rellenado();
    return con_posicion;
}
const bool kEscaneo = orvan_bench::FreshWork("photo_scan", Escanea);

// Our scan as a whole process of its own, as exiftool runs: -1 when it failed.
int EscanearEnHijo() {
    return int(orvan_bench::RunFresh("photo_scan", Carpeta()));
}

int Exiftool() {
    std::string salida;
    if (!orvan_bench::CommandOutput("exiftool -fast -n -q -p '$GPSPosition' '" + Carpeta() + "'", salida)) return -1;
    int lineas = 0;
    for (char c : salida)
        lineas += c == '\n';
    return lineas;
}

orvan_bench::Verdict SamePhotos() {
    CargaDatums();
    return orvan_bench::SameCounts({{"photos with a position", EscanearEnHijo(), Exiftool()}});
}

const bool kPair = orvan_bench::Pair("Scan a folder of 500 geotagged JPEGs (whole process)", "BM_PhotoFolderScan",
                                     "BM_ExiftoolGpsPosition", "exiftool", SamePhotos);

void Cronometra(benchmark::State& state, int (*trabajo)()) {
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        if (trabajo() < 0) {
            state.SkipWithError("the scan failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
    }
}

void BM_PhotoFolderScan(benchmark::State& state) {
    Cronometra(state, EscanearEnHijo);
}
void BM_ExiftoolGpsPosition(benchmark::State& state) {
    Cronometra(state, Exiftool);
}

} // namespace

BENCHMARK(BM_WaypointFile5000Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaypointFile50000Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoFolderScan)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExiftoolGpsPosition)->UseManualTime()->Unit(benchmark::kMillisecond);
