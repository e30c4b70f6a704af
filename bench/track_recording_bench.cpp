// Track recording: the full recalculation of a generated 1,000,000-point track (aim: under 0.5 s),
// its reduction to 10,000 points (and that of 100,000 points), a reduction of 20,000 points written as GPX
// to 2,000, read and reduced by a fresh process of ours against gpsbabel simplifying them (whole processes
// both, gpsbabel -i gpx -f F -x simplify,count=2000 -o gpx; the algorithms differ, so the kept counts are
// compared and both times reported; gpsbabel's simplify grows with the square of the points: 100,000
// take it over two minutes a run, 20,000 about five seconds, so the comparison uses the small track and
// one run of gpsbabel a repetition), and 100,000 fixes appended one by one as the live
// position records them (the time per append of the first and of the last 1000 are reported as
// counters "first_us" and "last_us"; they should be alike).
//
// Needs gpsbabel (Debian gpsbabel) for the comparison.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench_pairs.h"
#include "track_walk.h"
#include "geodesy/datums.h"
#include "tracks/track_reduction.h"
#include "tracks/tracks.h"

namespace {

using bench_walk::Datums;
using bench_walk::kMetrosGrado;

constexpr int kPuntos = 1000000;
constexpr int kPuntosReducidos = 100000;
constexpr int kObjetivo = 10000;
constexpr int kPuntosComparados = 20000;
constexpr int kObjetivoComparado = 2000;
constexpr int kFixes = 100000;
constexpr double kT0 = 1.6e9;

// Fix i of a winding walk at about 5 m/s, one a second.
TPuntVol Fix(int i) {
    TPuntVol p;
    const double s = 5.0 * i;
    const double x = s + 300.0 * std::sin(s / 2000.0), y = 400.0 * std::sin(s / 3100.0) + 50.0 * std::sin(s / 170.0);
    p.punto.De_Doubles(2.0 + x / kMetrosGrado, 41.0 + y / kMetrosGrado);
    p.punto.altitude = float(500.0 + 200.0 * std::sin(s / 5000.0));
    p.tiempo = kT0 + i;
    return p;
}

void Llena(TTrack& t, int n) {
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(Fix(i), -1, false);
}

// The track as GPX, written on first use.
const std::string& Gpx() {
    static const std::string fichero = [] {
        Datums();
        std::string f = orvan_bench::TempFile("track.gpx");
        FILE* out = std::fopen(f.c_str(), "wb");
        if (!out) return f;
        std::fprintf(out, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                          "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><trkseg>\n");
        for (int i = 0; i < kPuntosComparados; ++i) {
            const TPuntVol p = Fix(i);
            std::fprintf(out, "<trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.1f</ele></trkpt>\n", p.punto.Latitud(),
                         p.punto.Longitud(), p.punto.altitude);
        }
        std::fprintf(out, "</trkseg></trk>\n</gpx>\n");
        std::fclose(out);
        return f;
    }();
    return fichero;
}

int64_t Gpsbabel(bool cuenta) {
    std::string out;
    const std::string cmd = "gpsbabel -t -i gpx -f " + Gpx() +
                            " -x simplify,count=" + std::to_string(kObjetivoComparado) + " -o gpx -F " +
                            (cuenta ? "-" : "/dev/null");
    if (!orvan_bench::CommandOutput(cmd, out)) return -1;
    int64_t n = 0;
    for (size_t p = out.find("<trkpt"); p != std::string::npos; p = out.find("<trkpt", p + 1))
        ++n;
    return n;
}

// The reduction as gpsbabel does it, from the file: a fresh process of this program reads the GPX and
// reduces its track to kObjetivoComparado points; it answers the points kept.
const bool kReduccionFichero = orvan_bench::FreshWork("reduce_gpx", [](const std::string& fichero) -> int64_t {
    Datums();
    TTrack t;
    DString error;
    if (!t.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) return -1;
    TReduccionTrack r(&t);
    r.Reduce_Puntos(kObjetivoComparado);
    return t.NumPuntos();
});

const bool kPair = orvan_bench::Pair(
    "Reduce a 20,000-point GPX track to 2,000 (whole processes; gpsbabel simplify)", "BM_ReduceGpxFile",
    "BM_Gpsbabel_Simplify", "gpsbabel", [] {
        if (!orvan_bench::Selected("BM_Gpsbabel_Simplify")) return orvan_bench::Verdict{};
        return orvan_bench::SameCounts({{"kept points", orvan_bench::RunFresh("reduce_gpx", Gpx()), Gpsbabel(true)}});
    });

void BM_Recalculate(benchmark::State& state) {
    Datums();
    TTrack t;
    Llena(t, kPuntos);
    for (auto _ : state) {
        t.recalcular = 1;
        t.Recalculate(true, false, true, nullptr);
        benchmark::DoNotOptimize(t.distancia_2d);
    }
    state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_ReducePuntos(benchmark::State& state) {
    Datums();
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<TTrack>();
        Llena(*t, int(state.range(0)));
        TReduccionTrack r(t.get());
        state.ResumeTiming();
        r.Reduce_Puntos(kObjetivo);
        benchmark::DoNotOptimize(t->NumPuntos());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReduceGpxFile(benchmark::State& state) {
    const std::string& f = Gpx();
    for (auto _ : state)
        if (orvan_bench::RunFresh("reduce_gpx", f) < 0) {
            state.SkipWithError("the GPX track was not read and reduced");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kPuntosComparados);
}

void BM_Gpsbabel_Simplify(benchmark::State& state) {
    Gpx();
    for (auto _ : state)
        benchmark::DoNotOptimize(Gpsbabel(false));
    state.SetItemsProcessed(state.iterations() * kPuntosComparados);
}

void BM_AppendFixes(benchmark::State& state) {
    Datums();
    using Reloj = std::chrono::steady_clock;
    double primeros = 0.0, ultimos = 0.0;
    for (auto _ : state) {
        TTrack t;
        t.MarcaTrackLog();
        Reloj::time_point inicio = Reloj::now();
        for (int i = 0; i < kFixes; ++i) {
            if (i == 1000) primeros += std::chrono::duration<double, std::micro>(Reloj::now() - inicio).count();
            if (i == kFixes - 1000) inicio = Reloj::now();
            t.Anyade_Punto_Temps(Fix(i), 900.0);
        }
        ultimos += std::chrono::duration<double, std::micro>(Reloj::now() - inicio).count();
    }
    state.counters["first_us"] = primeros / double(state.iterations()) / 1000.0;
    state.counters["last_us"] = ultimos / double(state.iterations()) / 1000.0;
    state.SetItemsProcessed(state.iterations() * kFixes);
}

BENCHMARK(BM_Recalculate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducePuntos)->Arg(kPuntosReducidos)->Arg(kPuntos)->Unit(benchmark::kMillisecond);
// Whole processes of seconds on both sides: three repetitions give the median.
BENCHMARK(BM_ReduceGpxFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Gpsbabel_Simplify)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AppendFixes)->Unit(benchmark::kMillisecond);

} // namespace
