// Opening a generated 1,000,000-point GPX track of about 100 MB through the track dispatch (TTrack::LeeEx:
// the streaming read, the datum conversion and the full recalculation) in a fresh process of its own,
// against gpsbabel only reading the same file (whole process, gpsbabel -i gpx -f F -x nuketypes,tracks
// -o gpx -F /dev/null: the tracks are dropped after the reading, so nothing is written); the same for the
// 812,849-point file of xml_bench (about 100 MB, fixes 0.13 m apart, the times wrapping daily: a
// receiver left standing); the peak resident memory of both, each once in a child process of its own
// (the table's memory row); and the
// same track saved as BTRK (TTrack::GravateComo) and opened again (LeeEx), in MB/s of the BTRK file; and
// saved as a GPX track and as a TCX course (the XML document writers), in MB/s of the file written.
//
// Needs gpsbabel (Debian gpsbabel) for the comparisons; the datum table comes from ORVAN_DATA_DIR.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "bench_pairs.h"
#include "track_walk.h"
#include "gpsbabel_peer.h"
#include "geodesy/datums.h"
#include "platform/file_system.h"
#include "tracks/gpx_documents.h"
#include "tracks/tcx_documents.h"
#include "tracks/tracks.h"

namespace {

using bench_walk::Datums;
using bench_walk::kMetrosGrado;

constexpr int kPuntos = 1000000;
constexpr double kT0 = 1.6e9;

// Point i of the walk at about 5 m/s, one a second.
void Lugar(int i, double& lon, double& lat, double& alt) {
    bench_walk::Lugar(5.0 * i, lon, lat, alt);
}

// The GPX file, written on first use (about 100 bytes a point).
const std::string& Gpx() {
    static const std::string fichero = [] {
        std::string f = orvan_bench::TempFile("big.gpx");
        FILE* out = std::fopen(f.c_str(), "wb");
        if (!out) return f;
        std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                          "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>big</name><trkseg>\n");
        for (int i = 0; i < kPuntos; ++i) {
            double lon, lat, alt;
            Lugar(i, lon, lat, alt);
            const std::time_t t = std::time_t(kT0) + i;
            std::tm tm{};
            gmtime_r(&t, &tm);
            std::fprintf(out,
                         "<trkpt lat=\"%.8f\" lon=\"%.8f\"><ele>%.2f</ele>"
                         "<time>%04d-%02d-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                         lat, lon, alt, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        }
        std::fprintf(out, "</trkseg></trk>\n</gpx>\n");
        std::fclose(out);
        return f;
    }();
    return fichero;
}

double MegaBytes(const std::string& fichero) {
    return double(orvan_platform::FileSizeOf(fichero.c_str())) / 1e6;
}

// Opens a file through the dispatch: the points read, -1 on failure.
int64_t Abre(const std::string& fichero) {
    TTrack t;
    DString error;
    if (!t.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) {
        std::fprintf(stderr, "%s: %s\n", fichero.c_str(), error.c_str());
        return -1;
    }
    return t.NumPuntos();
}

// The file of xml_bench: a receiver standing still, its fixes 0.13 m apart and its times wrapping daily,
// about 100 MB; written on first use.
const std::string& GpxParado() {
    static const std::string fichero = [] {
        constexpr int64_t kBytes = 100LL * 1024 * 1024;
        std::string f = orvan_bench::TempFile("standing.gpx");
        FILE* out = std::fopen(f.c_str(), "wb");
        if (!out) return f;
        int64_t bytes =
            std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                              "  <trk>\n    <name>Bench &amp; track</name>\n    <trkseg>\n");
        for (int64_t i = 0; bytes < kBytes; ++i) {
            const double lat = 47.0 + double(i % 100000) * 1e-6;
            const double lon = 8.0 + double(i % 77777) * 1e-6;
            const int s = int(i % 86400);
            bytes += std::fprintf(out,
                                  "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
                                  "        <time>2020-06-01T%02d:%02d:%02dZ</time>\n      </trkpt>\n",
                                  lat, lon, 400.0 + double(i % 1000) * 0.1, s / 3600, s / 60 % 60, s % 60);
        }
        std::fprintf(out, "    </trkseg>\n  </trk>\n</gpx>\n");
        std::fclose(out);
        return f;
    }();
    return fichero;
}

// gpsbabel's reading of the file: the tracks dropped once read, nothing written. With cuenta the track
// is written out and its points counted instead.
int64_t Gpsbabel(const std::string& fichero, bool cuenta) {
    std::string out;
    const std::string cmd = "gpsbabel -i gpx -f " + fichero +
                            (cuenta ? " -o gpx -F - | grep -c '<trkpt'" : " -x nuketypes,tracks -o gpx -F /dev/null");
    if (!orvan_bench::CommandOutput(cmd, out)) return -1;
    return cuenta ? std::atoll(out.c_str()) : 0;
}
int64_t Gpsbabel(bool cuenta) {
    return Gpsbabel(Gpx(), cuenta);
}

// Our opening as a whole process: a fresh process of this program opens the file and ends, as a user's
// tool would; it answers the points read. The wall time of each run, start to end.
const bool kApertura = orvan_bench::FreshWork("open_track", [](const std::string& fichero) {
    Datums();
    return Abre(fichero);
});

void TimeOursInChild(benchmark::State& state, const std::string& fichero, int64_t puntos) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (orvan_bench::RunFresh("open_track", fichero) != puntos) {
            state.SkipWithError("the GPX track did not open whole");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * puntos);
    state.counters["MB/s"] =
        benchmark::Counter(MegaBytes(fichero) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Checked once for the timed row and the memory row.
orvan_bench::Verdict MismosPuntos() {
    static const orvan_bench::Verdict v = [] {
        Datums();
        return orvan_bench::SameCounts({{"track points", Abre(Gpx()), Gpsbabel(true)}});
    }();
    return v;
}

// The points of the standing file as gpsbabel counts them, which ours must open too.
int64_t PuntosParado() {
    static const int64_t n = Gpsbabel(GpxParado(), true);
    return n;
}

const bool kPairs =
    orvan_bench::Pair("Open a 1,000,000-point 100 MB GPX track (whole processes; gpsbabel reading only)",
                      "BM_OpenGpx_Ours", "BM_OpenGpx_Gpsbabel", "gpsbabel", MismosPuntos) &&
    orvan_bench::Pair("Open the 812,849-point GPX of a standing receiver (whole processes; gpsbabel reading only)",
                      "BM_OpenStandingGpx_Ours", "BM_OpenStandingGpx_Gpsbabel", "gpsbabel",
                      [] {
                          Datums();
                          return orvan_bench::SameCounts({{"track points", Abre(GpxParado()), PuntosParado()}});
                      }) &&
    orvan_bench::PeakMemory(
        "peak memory, open a 1,000,000-point GPX track", [] { Abre(Gpx()); }, [] { Gpsbabel(false); }, "gpsbabel",
        MismosPuntos);

void BM_OpenGpx_Ours(benchmark::State& state) {
    TimeOursInChild(state, Gpx(), kPuntos);
}

void BM_OpenGpx_Gpsbabel(benchmark::State& state) {
    const std::string& f = Gpx();
    orvan_bench::TimeGpsbabel(state, [] { return Gpsbabel(false); });
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["MB/s"] = benchmark::Counter(MegaBytes(f) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OpenStandingGpx_Ours(benchmark::State& state) {
    TimeOursInChild(state, GpxParado(), PuntosParado());
}

void BM_OpenStandingGpx_Gpsbabel(benchmark::State& state) {
    const std::string& f = GpxParado();
    orvan_bench::TimeGpsbabel(state, [] { return Gpsbabel(GpxParado(), false); });
    state.SetItemsProcessed(state.iterations() * PuntosParado());
    state.counters["MB/s"] = benchmark::Counter(MegaBytes(f) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The track as the GPX open leaves it, and its BTRK file; made on first use (after the memory rows, so
// that their children do not start with it resident).
struct Btrk {
    TTrack track;
    std::string fichero = orvan_bench::TempFile("big.btrk");
    Btrk() {
        Datums();
        DString error;
        if (!track.LeeEx(TStringNomFitx(Gpx().c_str()), error, nullptr, false, "") ||
            !track.GravateComo(TStringNomFitx(fichero.c_str()), error, nullptr, "")) {
            std::fprintf(stderr, "BTRK: %s\n", error.c_str());
            std::exit(1);
        }
    }
};

Btrk& B() {
    static Btrk b;
    return b;
}

void BM_SaveBtrk(benchmark::State& state) {
    Btrk& b = B();
    DString error;
    for (auto _ : state)
        if (!b.track.GravateComo(TStringNomFitx(b.fichero.c_str()), error, nullptr, "")) {
            state.SkipWithError(error.c_str());
            return;
        }
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["MB/s"] =
        benchmark::Counter(MegaBytes(b.fichero) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = MegaBytes(b.fichero);
}

void BM_OpenBtrk(benchmark::State& state) {
    Btrk& b = B();
    for (auto _ : state)
        if (Abre(b.fichero) != kPuntos) {
            state.SkipWithError("the BTRK track did not open whole");
            return;
        }
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["MB/s"] =
        benchmark::Counter(MegaBytes(b.fichero) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The track written through one of the XML document writers.
void GuardaXML(benchmark::State& state, const char* nombre,
               bool (*guarda)(TTrack&, const TStringNomFitx&, DString&, TMonitorProc*)) {
    Btrk& b = B();
    const std::string fichero = orvan_bench::TempFile(nombre);
    DString error;
    for (auto _ : state)
        if (!guarda(b.track, TStringNomFitx(fichero.c_str()), error, nullptr)) {
            state.SkipWithError(error.c_str());
            return;
        }
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["MB/s"] =
        benchmark::Counter(MegaBytes(fichero) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveGpx(benchmark::State& state) {
    GuardaXML(state, "saved.gpx", Guarda_GPX_Track);
}

void BM_SaveTcx(benchmark::State& state) {
    GuardaXML(state, "saved.tcx", Guarda_TCX);
}

BENCHMARK(BM_OpenGpx_Ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OpenGpx_Gpsbabel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OpenStandingGpx_Ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_OpenStandingGpx_Gpsbabel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_SaveBtrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OpenBtrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveGpx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveTcx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
