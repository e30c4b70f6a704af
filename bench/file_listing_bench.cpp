// The first listing of a data folder of 5000 GPX track files with its month groups, against find listing
// the same folder with its names, sizes and times (find -printf); then the track summaries of a folder of
// 1000 such files read on the job thread, against gpsbabel reading the same 1000 files (four command lines
// of 250). The files are dated copies of three sample tracks of tests/data/listing (1 KB, 34 KB and
// 152 KB), written once into the temporary folder. Both sides of a pair must agree: the listing on the
// number of files, the summaries on the number of track points. The summaries' folder is smaller than the
// listing's because each pass reads every byte on both sides (about 60 MB for 1000 files): 5000 files made
// one repetition of the pair last minutes on a loaded machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/deferred_calls.h"
#include "base/threads.h"
#include "base/threads_jobs.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "gpsbabel_peer.h"
#include "model/interfaces/element_types.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/dataset/folder_managers.h"
#include "tracks/track_summary.h"

namespace {

constexpr int kFiles = 5000;
constexpr int kSummaryFiles = 1000;
// The sample tracks of three sizes (1 KB, 34 KB, 152 KB), from the test fixtures.
const char* const kSamples[] = {"xml/dop-test.gpx", "exchange/expertgps.gpx", "exchange/24173415.gpx"};

// The summaries measure the tracks on the configured datum.
void CargaDatums() {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
        std::fprintf(stderr, "datum table: %s\n", error.c_str());
        std::exit(1);
    }
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of dated track files and their names.
struct Folder {
    std::string path;
    std::vector<std::string> files;
};

Folder MakeFolder(const char* folder_name, int count) {
    Folder f;
    f.path = orvan_bench::TempFile(folder_name);
    std::string samples[3];
    for (int i = 0; i < 3; ++i)
        samples[i] = Slurp(std::string(ORVAN_SOURCE_DIR) + "/tests/data/" + kSamples[i]);
    std::system(("mkdir -p '" + f.path + "'").c_str());
    for (int i = 0; i < count; ++i) {
        // Spread over four years, a few files a day.
        const int day = i / 4;
        char name[64];
        std::snprintf(name, sizeof name, "%04d-%02d-%02d-%04d.gpx", 2010 + day / 336, 1 + (day / 28) % 12, 1 + day % 28,
                      i);
        f.files.push_back(f.path + "/" + name);
        std::ofstream(f.files.back(), std::ios::binary) << samples[i % 3];
    }
    return f;
}

// The listing's 5000 files.
const Folder& BenchFolder() {
    static const Folder folder = MakeFolder("listing", kFiles);
    return folder;
}

// The summaries' 1000 files.
const Folder& SummaryFolder() {
    static const Folder folder = MakeFolder("summaries", kSummaryFiles);
    return folder;
}

// Our first listing: the files counted through the date groups.
int64_t ListOurs(int64_t* groups = nullptr) {
    TManagerFilesMain m(nullptr, OBJ_TRACK);
    m.tipo_nodo = TManagerFiles::kCarpeta;
    m.SetNombre(BenchFolder().path.c_str());
    TVectorElementosGPS tree;
    m.Obten_Hijos(tree, true, nullptr);
    if (groups) *groups = tree.Count();
    TVectorElementosGPS flat;
    return m.Obten_Hijos(flat, false, nullptr);
}

int64_t ListFind() {
    std::string out;
    if (!orvan_bench::CommandOutput("find '" + BenchFolder().path + "' -mindepth 1 -maxdepth 1 -printf '%f %s %T@\\n'",
                                    out))
        return -1;
    int64_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    return lines;
}

void BM_Listing_Ours(benchmark::State& state) {
    BenchFolder();
    int64_t files = 0;
    for (auto _ : state)
        files = ListOurs();
    state.counters["files"] = static_cast<double>(files);
}

void BM_Listing_Find(benchmark::State& state) {
    const std::string command =
        "find '" + BenchFolder().path + "' -mindepth 1 -maxdepth 1 -printf '%f %s %T@\\n' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("find failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// Every deferred call posted signals this event, so the wait for the summaries sleeps between them.
TEventZVK& Posted() {
    static TEventZVK* event = [] {
        auto* e = new TEventZVK;
        TBasePostExecute::SetCallbackPostBeatTimer([](void* user, int) { static_cast<TEventZVK*>(user)->SetEvent(); },
                                                   e);
        return e;
    }();
    return *event;
}

// Every file node's summary read on the job thread, its completion run by the deferred-call beat; the points
// of all summaries, -1 when they did not all come within the bound.
int64_t SummariesOurs(TManagerFilesMain& m) {
    constexpr auto kBound = std::chrono::minutes(5);
    constexpr uint32_t kWaitMs = 1000;
    TEventZVK& posted = Posted();
    TVectorElementosGPS files;
    m.Obten_Hijos(files, false, nullptr);
    for (int i = 0; i < files.Count(); ++i)
        static_cast<TManagerFiles*>(files[i])->Carga_Cabecera();
    const auto start = std::chrono::steady_clock::now();
    int64_t points = 0;
    for (int i = 0; i < files.Count(); ++i) {
        auto* n = static_cast<TManagerFiles*>(files[i]);
        for (;;) {
            TBasePostExecute::BeatTimer();
            if (n->estado_resumen == TManagerFiles::kSinResumen) break;
            if (std::chrono::steady_clock::now() - start > kBound) return -1;
            posted.WaitForSingleObject(kWaitMs);
        }
        TValCampo v;
        if (n->Retorna_Val_Campo_Global2(CAMPO_PUNTOS_TRACK, v, TParamsRetValCampo())) points += v.AsInteger();
    }
    return points;
}

// gpsbabel reading the summaries' files in batches; with count, the track points it wrote out.
int64_t Gpsbabel(bool count) {
    return orvan_bench::GpsbabelGpx(SummaryFolder().files, count, "<trkpt");
}

void BM_Summaries_Ours(benchmark::State& state) {
    SummaryFolder();
    CargaDatums();
    int64_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TManagerFilesMain m(nullptr, OBJ_TRACK);
        m.tipo_nodo = TManagerFiles::kCarpeta;
        m.SetNombre(SummaryFolder().path.c_str());
        TVectorElementosGPS tree;
        m.Obten_Hijos(tree, true, nullptr);
        state.ResumeTiming();
        points = SummariesOurs(m);
        if (points < 0) {
            state.SkipWithError("the summaries did not all come within five minutes");
            return;
        }
    }
    state.counters["points"] = static_cast<double>(points);
    // Summaries per second: 1000 over the reported time (wall time; the work runs on the job thread).
}

void BM_Summaries_Gpsbabel(benchmark::State& state) {
    SummaryFolder();
    orvan_bench::TimeGpsbabel(state, [] { return Gpsbabel(false); });
}

BENCHMARK(BM_Listing_Ours)->Unit(benchmark::kMillisecond);
// One pass over the 1,000 files a repetition on both sides; the repetitions give the median.
// Runs of seconds on both sides: three repetitions give the median.
BENCHMARK(BM_Summaries_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Summaries_Gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Listing_Find)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool kPairs =
    orvan_bench::Pair("first listing of 5000 GPX files with month groups", "BM_Listing_Ours", "BM_Listing_Find",
                      "find -printf",
                      [] {
                          int64_t groups = 0;
                          const int64_t ours = ListOurs(&groups);
                          return orvan_bench::SameCounts({{"files", ours, ListFind()}});
                      }) &&
    orvan_bench::Pair("summaries of 1000 GPX tracks", "BM_Summaries_Ours", "BM_Summaries_Gpsbabel", "gpsbabel", [] {
        CargaDatums();
        TManagerFilesMain m(nullptr, OBJ_TRACK);
        m.tipo_nodo = TManagerFiles::kCarpeta;
        m.SetNombre(SummaryFolder().path.c_str());
        return orvan_bench::SameCounts({{"track points", SummariesOurs(m), Gpsbabel(true)}});
    });

} // namespace
