// Waypoint files: loading a generated 100,000-waypoint WPT file, in this process and as a whole process
// of its own, the latter against gpsbabel reading the same points as LOC (the whole process, gpsbabel -i geo ... -o
// unicsv -F /dev/null); saving that file as WPT; and the proximity search of speed-camera alarms over 15,000 cameras
// (aim: under 1 ms a call).
//
// Needs gpsbabel (Debian gpsbabel) for the comparison.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr int kBalizas = 100000;
constexpr int kCamaras = 15000;

// The same points as WPT and as LOC, written on first use.
struct Ficheros {
    Ficheros() {
        // Reading places points through the datum table, as the program does after loading it.
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        wpt = orvan_bench::TempFile("points.wpt");
        loc = orvan_bench::TempFile("points.loc");
        FILE* w = std::fopen(wpt.c_str(), "wb");
        FILE* l = std::fopen(loc.c_str(), "wb");
        if (!w || !l) return;
        std::fprintf(w, "G  WGS 84\r\nU  1\r\n");
        std::fprintf(l, "<?xml version=\"1.0\"?>\n<loc version=\"1.0\">\n");
        for (int i = 0; i < kBalizas; ++i) {
            const double lat = 40.0 + (i % 1000) * 1e-3, lon = 2.0 + (i / 1000) * 1e-3;
            std::fprintf(w, "W  GC%05d A %.8fN %.8fE 01-JAN-2010 10:00:00 %.6f Cache number %d\r\n", i, lat, lon,
                         100.0 + i % 500, i);
            std::fprintf(l,
                         "<waypoint><name id=\"GC%05d\"><![CDATA[Cache number %d]]></name>"
                         "<coord lat=\"%.8f\" lon=\"%.8f\"/><type>Geocache</type></waypoint>\n",
                         i, i, lat, lon);
        }
        std::fprintf(l, "</loc>\n");
        std::fclose(w);
        std::fclose(l);
    }
    std::string wpt, loc;
};

const Ficheros& F() {
    static const Ficheros f;
    return f;
}

int CargaWpt(const std::string& fichero) {
    TBalizas lista;
    DString error;
    lista.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "");
    return lista.Count();
}
int CargaWpt() {
    return CargaWpt(F().wpt);
}

// Our loading as a whole process, as gpsbabel runs: a fresh process of this program loads the file and
// answers the waypoints read.
const bool kCarga = orvan_bench::FreshWork("load_wpt", [](const std::string& fichero) -> int64_t {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) return -1;
    return CargaWpt(fichero);
});

int Gpsbabel(const char* salida) {
    std::string out;
    const std::string cmd = "gpsbabel -i geo -f " + F().loc + " -o unicsv -F " + salida;
    if (!orvan_bench::CommandOutput(cmd, out)) return -1;
    int lineas = 0;
    for (char c : out)
        lineas += c == '\n';
    return lineas - 1; // the header line
}

orvan_bench::Verdict MismosPuntos() {
    return orvan_bench::SameCounts({{"waypoints", orvan_bench::RunFresh("load_wpt", F().wpt), Gpsbabel("-")}});
}

// gpsbabel reads no WPT: its side reads the same points as LOC, so the row compares times of unlike
// formats and the check compares the waypoints only.
const bool kPair = orvan_bench::Pair(
    "Load 100,000 waypoints (whole processes; WPT against gpsbabel reading LOC: times only)", "BM_LoadWptFresh",
    "BM_Gpsbabel_Loc", "gpsbabel", [] { return orvan_bench::TimesOnly(MismosPuntos()); });

void BM_LoadWpt(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CargaWpt());
    state.SetItemsProcessed(state.iterations() * kBalizas);
}

void BM_LoadWptFresh(benchmark::State& state) {
    for (auto _ : state)
        if (orvan_bench::RunFresh("load_wpt", F().wpt) != kBalizas) {
            state.SkipWithError("the WPT file did not load whole");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kBalizas);
}

void BM_Gpsbabel_Loc(benchmark::State& state) {
    F();
    for (auto _ : state)
        benchmark::DoNotOptimize(Gpsbabel("/dev/null"));
    state.SetItemsProcessed(state.iterations() * kBalizas);
}

void BM_SaveWpt(benchmark::State& state) {
    TBalizas lista;
    DString error;
    lista.LeeEx(TStringNomFitx(F().wpt.c_str()), error, nullptr, false, "");
    const std::string salida = orvan_bench::TempFile("saved.wpt");
    for (auto _ : state)
        benchmark::DoNotOptimize(lista.GravateComo(TStringNomFitx(salida.c_str()), error, nullptr, ""));
    state.SetItemsProcessed(state.iterations() * kBalizas);
}

void BM_BuscaProximidad(benchmark::State& state) {
    TBalizas lista;
    lista.SetRadar(true);
    for (int i = 0; i < kCamaras; ++i) {
        auto* b = new TBaliza(&lista);
        b->punto.De_Doubles(2.0 + (i % 150) * 0.01, 40.0 + (i / 150) * 0.01);
        lista.Inserta(b, -1, false);
    }
    lista.Ordena(TBalizasBase::CompararLatitud);
    lista.Recalcula_Extremos();
    TPuntoCoord aqui;
    int k = 0;
    for (auto _ : state) {
        aqui.De_Doubles(2.0 + (k % 149) * 0.01 + 0.001, 40.0 + (k % 99) * 0.01 + 0.001);
        ++k;
        float d = 0.0f;
        benchmark::DoNotOptimize(lista.BuscaProximidad(aqui, 0.5f, d));
    }
}

BENCHMARK(BM_LoadWpt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWptFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gpsbabel_Loc)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWpt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuscaProximidad)->Unit(benchmark::kMicrosecond);

} // namespace
