// The program's own track files on a generated 1,000,000-point track: TRK and BTRK written through the
// save dispatch (TTrack::GravateComo) and read through the open dispatch (TTrack::LeeEx, with its
// recalculation), in MB/s of the file and points/s, in this process and as a whole process of its own;
// the whole-process reads against gpsbabel reading the same points as an IGC flight log (whole process, gpsbabel -t -i
// igc -f F -o unicsv -F /dev/null; without -t its unicsv writer leaves the track points out). And the appending save of
// a recording track (TTrack::GravateAppendReduciendo): 600 new points onto a signed TRK file of 100,000 and of
// 1,000,000 points, whose time does not grow with the file, and onto a signed IGC log.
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
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

using bench_walk::Datums;
using bench_walk::kMetrosGrado;

constexpr int kPuntos = 1000000;
constexpr int kAnyadidos = 600;
// The appending save keeps this many newest points out of the thinning: all of them here.
constexpr int kMantenerTodos = 10 * kPuntos;
constexpr double kT0 = 1.6e9;

// Fix i of a winding walk at about 5 m/s, one a second; positions on a 1/1000 minute grid, as IGC
// carries them, so that both files hold the same points.
TPuntVol Fix(int i) {
    double lon, lat, alt;
    bench_walk::Lugar(5.0 * i, lon, lat, alt);
    auto rejilla = [](double grados) { return std::round(grados * 60000.0) / 60000.0; };
    TPuntVol p;
    p.punto.De_Doubles(rejilla(lon), rejilla(lat));
    p.punto.altitude = float(std::round(alt));
    p.tiempo = kT0 + i;
    return p;
}

void Llena(TTrack& t, int n, int desde = 0) {
    for (int i = desde; i < desde + n; ++i)
        t.Anyade_Punto(Fix(i), -1, false);
}

double MegaBytes(const std::string& fichero) {
    return double(orvan_platform::FileSizeOf(fichero.c_str())) / 1e6;
}

// The same points as an IGC flight log: a B record a second (UTC day changes are left to the reader), GNSS
// altitudes only (with pressure altitudes too, gpsbabel makes a second track of them).
void EscribeIgc(const std::string& fichero) {
    FILE* out = std::fopen(fichero.c_str(), "wb");
    if (!out) return;
    const std::time_t t0 = std::time_t(kT0);
    std::tm tm{};
    gmtime_r(&t0, &tm);
    std::fprintf(out, "AXXXBENCH\r\nHFDTE%02d%02d%02d\r\nHFPLTPILOTINCHARGE:bench\r\n", tm.tm_mday, tm.tm_mon + 1,
                 tm.tm_year % 100);
    for (int i = 0; i < kPuntos; ++i) {
        const TPuntVol p = Fix(i);
        const std::time_t t = t0 + i;
        gmtime_r(&t, &tm);
        const long lat = std::lround(p.punto.Latitud() * 60000.0), lon = std::lround(p.punto.Longitud() * 60000.0);
        std::fprintf(out, "B%02d%02d%02d%02ld%05ldN%03ld%05ldEA00000%05d\r\n", tm.tm_hour, tm.tm_min, tm.tm_sec,
                     lat / 60000, lat % 60000, lon / 60000, lon % 60000, int(p.punto.altitude));
    }
    std::fclose(out);
}

// The track (made, then saved as TRK and opened again so that it stands as a saved file would) and its
// TRK, BTRK and IGC files; made on first use.
struct Datos {
    TTrack track;
    std::string trk = orvan_bench::TempFile("track.trk");
    std::string btrk = orvan_bench::TempFile("track.btrk");
    std::string igc = orvan_bench::TempFile("track.igc");
    Datos() {
        Datums();
        DString error;
        {
            TTrack hecho;
            Llena(hecho, kPuntos);
            hecho.RecalculateTodo();
            if (!hecho.GravateComo(TStringNomFitx(trk.c_str()), error, nullptr, "")) Falla("TRK", error);
        }
        if (!track.LeeEx(TStringNomFitx(trk.c_str()), error, nullptr, false, "")) Falla("TRK", error);
        if (!track.GravateComo(TStringNomFitx(btrk.c_str()), error, nullptr, "")) Falla("BTRK", error);
        EscribeIgc(igc);
    }
    [[noreturn]] static void Falla(const char* que, const DString& error) {
        std::fprintf(stderr, "%s: %s\n", que, error.c_str());
        std::exit(1);
    }
};

Datos& D() {
    static Datos d;
    return d;
}

int64_t Abre(const std::string& fichero) {
    TTrack t;
    DString error;
    if (!t.LeeEx(TStringNomFitx(fichero.c_str()), error, nullptr, false, "")) return -1;
    return t.NumPuntos();
}

// gpsbabel reading the IGC log; with cuenta the unicsv lines are counted (less the header line).
int64_t Gpsbabel(bool cuenta) {
    std::string out;
    const std::string cmd =
        "gpsbabel -t -i igc -f " + D().igc + " -o unicsv -F " + (cuenta ? "- | wc -l" : "/dev/null");
    if (!orvan_bench::CommandOutput(cmd, out)) return -1;
    return cuenta ? std::atoll(out.c_str()) - 1 : 0;
}

int64_t PuntosGpsbabel() {
    static const int64_t n = Gpsbabel(true);
    return n;
}

// Our opening as a whole process, as gpsbabel runs: a fresh process of this program opens the file and
// answers the points read.
const bool kApertura = orvan_bench::FreshWork("open_track", [](const std::string& fichero) {
    Datums();
    return Abre(fichero);
});

// gpsbabel reads no TRK or BTRK: its side reads the same points as IGC, so the rows compare times of
// unlike formats and the check compares the points only.
const bool kPairs =
    orvan_bench::Pair("Open a 1,000,000-point TRK track (whole processes; gpsbabel reads IGC: times only)",
                      "BM_OpenTrkFresh", "BM_Gpsbabel_Igc", "gpsbabel",
                      [] {
                          return orvan_bench::TimesOnly(orvan_bench::SameCounts(
                              {{"points", orvan_bench::RunFresh("open_track", D().trk), PuntosGpsbabel()}}));
                      }) &&
    orvan_bench::Pair("Open a 1,000,000-point BTRK track (whole processes; gpsbabel reads IGC: times only)",
                      "BM_OpenBtrkFresh", "BM_Gpsbabel_Igc", "gpsbabel", [] {
                          return orvan_bench::TimesOnly(orvan_bench::SameCounts(
                              {{"points", orvan_bench::RunFresh("open_track", D().btrk), PuntosGpsbabel()}}));
                      });

void Caudal(benchmark::State& state, const std::string& fichero) {
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["MB/s"] =
        benchmark::Counter(MegaBytes(fichero) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = MegaBytes(fichero);
}

void Abre(benchmark::State& state, const std::string& fichero) {
    for (auto _ : state)
        if (Abre(fichero) != kPuntos) {
            state.SkipWithError("the track did not open whole");
            return;
        }
    Caudal(state, fichero);
}

void AbreFresco(benchmark::State& state, const std::string& fichero) {
    for (auto _ : state)
        if (orvan_bench::RunFresh("open_track", fichero) != kPuntos) {
            state.SkipWithError("the track did not open whole");
            return;
        }
    Caudal(state, fichero);
}

void Guarda(benchmark::State& state, const std::string& fichero) {
    DString error;
    for (auto _ : state)
        if (!D().track.GravateComo(TStringNomFitx(fichero.c_str()), error, nullptr, "")) {
            state.SkipWithError(error.c_str());
            return;
        }
    Caudal(state, fichero);
}

void BM_OpenTrk(benchmark::State& state) {
    Abre(state, D().trk);
}
void BM_OpenBtrk(benchmark::State& state) {
    Abre(state, D().btrk);
}
void BM_OpenTrkFresh(benchmark::State& state) {
    AbreFresco(state, D().trk);
}
void BM_OpenBtrkFresh(benchmark::State& state) {
    AbreFresco(state, D().btrk);
}
void BM_SaveTrk(benchmark::State& state) {
    Guarda(state, D().trk);
}
void BM_SaveBtrk(benchmark::State& state) {
    Guarda(state, D().btrk);
}

void BM_Gpsbabel_Igc(benchmark::State& state) {
    D();
    orvan_bench::TimeGpsbabel(state, [] { return Gpsbabel(false); });
    state.SetItemsProcessed(state.iterations() * kPuntos);
    state.counters["MB/s"] =
        benchmark::Counter(MegaBytes(D().igc) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = MegaBytes(D().igc);
}

// 600 points appended to a recording track whose signed TRK (or IGC) file holds range(0) points. Every
// point is kept in memory (no thinning), so that the two sizes differ only in the file and the track.
// The TRK summary line is written again from figures kept as points are appended; a signed IGC log's
// signature covers its summary, so its append digests the file again and grows with it.
void AppendSave(benchmark::State& state, const char* extension) {
    Datums();
    const int n = int(state.range(0));
    const std::string fichero = orvan_bench::TempFile(("append_" + std::to_string(n) + extension).c_str());
    TTrack t;
    t.SetNombre(TStringNomFitx(fichero.c_str()));
    t.Inicia_Firma();
    Llena(t, n);
    t.RecalculateTodo();
    DString error;
    if (!t.GravateAppendReduciendo(error, kMantenerTodos)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double inicial = MegaBytes(fichero);
    int siguiente = n;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kAnyadidos; ++i)
            t.Anyade_Punto_Temps(Fix(siguiente++), 900.0);
        state.ResumeTiming();
        if (!t.GravateAppendReduciendo(error, kMantenerTodos)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kAnyadidos);
    state.counters["file_MB"] = inicial;
    // What each save added to the file: about 600 point lines and a signature line, not the file again.
    state.counters["added_KB"] = (MegaBytes(fichero) - inicial) * 1000.0 / double(state.iterations());
}

void BM_AppendSave(benchmark::State& state) {
    AppendSave(state, ".trk");
}
void BM_AppendSaveIgc(benchmark::State& state) {
    AppendSave(state, ".igc");
}

BENCHMARK(BM_OpenTrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OpenBtrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OpenTrkFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenBtrkFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// The peer's read of 1,000,000 IGC fixes takes half a minute: three repetitions give its median.
BENCHMARK(BM_Gpsbabel_Igc)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SaveTrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_SaveBtrk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_AppendSave)->Arg(100000)->Arg(kPuntos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_AppendSaveIgc)->Arg(100000)->Arg(kPuntos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
