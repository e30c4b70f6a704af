// Opening a GPX file of 50000 geocache waypoints, each with a groundspeak-style extension element: with
// the elements left waiting in the file as byte ranges, and with every element loaded afterwards; against
// gpsbabel converting the same file (-i gpx -o gpx). Time and peak memory. The file is generated once into
// the temporary folder; both sides must agree on the number of waypoints.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "gpsbabel_peer.h"
#include "model/elements/attachments.h"
#include "model/elements/gpx_extensions.h"
#include "waypoints/waypoints.h"

namespace {

constexpr int kWaypoints = 50000;

const std::string& BenchFile() {
    static const std::string path = [] {
        // Waypoints are projected as they are read: the datum table comes first.
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        std::string p = orvan_bench::TempFile("caches.gpx");
        std::ofstream out(p, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
        for (int i = 0; i < kWaypoints; ++i) {
            char head[256];
            std::snprintf(head, sizeof head, "  <wpt lat=\"%.6f\" lon=\"%.6f\">\n    <name>GC%05X</name>\n",
                          40.0 + (i % 1000) * 0.001, 2.0 + (i / 1000) * 0.001, i);
            out << head << "    <sym>Geocache</sym>\n    <extensions>\n"
                << "      <groundspeak:cache id=\"" << i
                << "\" available=\"True\" archived=\"False\" "
                   "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0\">\n"
                << "        <groundspeak:name>Cache number " << i << "</groundspeak:name>\n"
                << "        <groundspeak:placed_by>Someone</groundspeak:placed_by>\n"
                << "        <groundspeak:type>Traditional Cache</groundspeak:type>\n"
                << "        <groundspeak:container>Small</groundspeak:container>\n"
                << "        <groundspeak:difficulty>" << 1 + i % 5 << "</groundspeak:difficulty>\n"
                << "        <groundspeak:terrain>" << 1 + i % 3 << "</groundspeak:terrain>\n"
                << "        <groundspeak:short_description html=\"False\">A short walk from the road, then up the "
                   "path beside the old wall.</groundspeak:short_description>\n"
                << "        <groundspeak:encoded_hints>Under the stone</groundspeak:encoded_hints>\n"
                << "        <groundspeak:logs>\n"
                << "          <groundspeak:log id=\"" << i * 2
                << "\"><groundspeak:type>Found it</groundspeak:type>"
                   "<groundspeak:text encoded=\"False\">Nice one, thanks.</groundspeak:text></groundspeak:log>\n"
                << "        </groundspeak:logs>\n"
                << "      </groundspeak:cache>\n    </extensions>\n  </wpt>\n";
        }
        out << "</gpx>\n";
        return p;
    }();
    return path;
}

// Opens the file; with cargar, every waiting element is loaded too. The number of waypoints read.
int64_t Open(bool cargar) {
    TBalizas lista;
    DString error;
    if (!lista.LeeEx(TStringNomFitx(BenchFile().c_str()), error, nullptr, false, "")) return -1;
    if (cargar)
        for (int i = 0; i < lista.Count(); ++i)
            if (TContenedor* c = lista.At(i)->GetContenedor(0))
                if (!c->Carga_Extensiones()) return -1;
    return lista.Count();
}

// gpsbabel converting the file; with count, the waypoints it wrote out.
int64_t Gpsbabel(bool count) {
    return orvan_bench::GpsbabelGpx({BenchFile()}, count, "<wpt");
}

void BM_OpenDelayed_Ours(benchmark::State& state) {
    BenchFile();
    int64_t n = 0;
    for (auto _ : state)
        n = Open(false);
    state.counters["waypoints"] = double(n);
}

void BM_OpenLoaded_Ours(benchmark::State& state) {
    BenchFile();
    int64_t n = 0;
    for (auto _ : state)
        n = Open(true);
    state.counters["waypoints"] = double(n);
}

void BM_Convert_Gpsbabel(benchmark::State& state) {
    BenchFile();
    orvan_bench::TimeGpsbabel(state, [] { return Gpsbabel(false); });
}

// One open a repetition on every side: each takes seconds, and three repetitions give the median
// (whole runs of seconds spread by a few per cent).
BENCHMARK(BM_OpenDelayed_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_OpenLoaded_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Convert_Gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

orvan_bench::Verdict SameCount(bool cargar) {
    return orvan_bench::SameCounts({{"waypoints", Open(cargar), Gpsbabel(true)}});
}

void GpsbabelOnce() {
    Gpsbabel(false);
}

const bool kPairs =
    orvan_bench::Pair("open 50k geocache GPX, extensions waiting", "BM_OpenDelayed_Ours", "BM_Convert_Gpsbabel",
                      "gpsbabel -i gpx -o gpx", [] { return orvan_bench::TimesOnly(SameCount(false)); }) &&
    orvan_bench::Pair("open 50k geocache GPX, extensions loaded", "BM_OpenLoaded_Ours", "BM_Convert_Gpsbabel",
                      "gpsbabel -i gpx -o gpx", [] { return orvan_bench::TimesOnly(SameCount(true)); }) &&
    orvan_bench::PeakMemory(
        "peak memory, extensions waiting", [] { Open(false); }, GpsbabelOnce, "gpsbabel -i gpx -o gpx",
        [] { return orvan_bench::TimesOnly(SameCount(false)); }) &&
    orvan_bench::PeakMemory(
        "peak memory, extensions loaded", [] { Open(true); }, GpsbabelOnce, "gpsbabel -i gpx -o gpx",
        [] { return orvan_bench::TimesOnly(SameCount(true)); });

} // namespace
