// Reading a generated 100 MB GPX track (about a million points) with the engine's XML reader, as a
// tree and streaming through the callbacks, against libexpat on the same file. The streaming
// consumers of both do the same work: the latitude, longitude and elevation of every point as
// numbers. Each benchmark also runs once in a child process whose peak resident size is reported
// (peak_MB), next to that of a child that parses nothing (the harness itself, base_MB).
//
// The libexpat peer is built when ORVAN_BENCH_EXPAT is defined (and the program linked with expat).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "base/xml.h"

#ifdef ORVAN_BENCH_EXPAT
#include <expat.h>
#endif

namespace {

constexpr int64_t kFileBytes = 100LL * 1024 * 1024;

// The GPX file, written on first use and removed when the program ends.
struct BenchGpx {
    BenchGpx() {
        path = (std::filesystem::temp_directory_path() / ("orvan_bench_" + std::to_string(getpid()) + ".gpx")).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
               "  <trk>\n    <name>Bench &amp; track</name>\n    <trkseg>\n";
        int64_t written = 0;
        char line[256];
        for (points = 0; written < kFileBytes; ++points) {
            const double lat = 47.0 + (points % 100000) * 1e-6;
            const double lon = 8.0 + (points % 77777) * 1e-6;
            const int s = static_cast<int>(points % 86400);
            const int n = std::snprintf(line, sizeof line,
                                        "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
                                        "        <time>2020-06-01T%02d:%02d:%02dZ</time>\n      </trkpt>\n",
                                        lat, lon, 400.0 + (points % 1000) * 0.1, s / 3600, s / 60 % 60, s % 60);
            out.write(line, n);
            written += n;
        }
        out << "    </trkseg>\n  </trk>\n</gpx>\n";
        out.close();
        bytes = static_cast<int64_t>(std::filesystem::file_size(path));
    }
    ~BenchGpx() { std::filesystem::remove(path); }
    std::string path;
    int64_t points = 0;
    int64_t bytes = 0;
};

const BenchGpx& Gpx() {
    static const BenchGpx file;
    return file;
}

// Peak resident size in MB of a child process that runs work once.
double PeakMB(const std::function<void()>& work) {
    // The child starts with the parent's resident pages: give back what earlier runs freed.
    malloc_trim(0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1.0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Peak sizes, measured before the timed runs so that the parent's heap is still small.
struct Peaks {
    explicit Peaks(const std::function<void()>& work) : base(PeakMB([] {})), peak(PeakMB(work)) {}
    double base;
    double peak;
};

void Report(benchmark::State& state, const Peaks& peaks, int64_t points) {
    state.SetBytesProcessed(state.iterations() * Gpx().bytes);
    state.counters["points"] = static_cast<double>(points);
    state.counters["base_MB"] = peaks.base;
    state.counters["peak_MB"] = peaks.peak;
}

// ---- The engine's reader ----

struct Consumer {
    int64_t points = 0;
    double sum = 0.0;
};

int32_t StartElement(void*, int32_t, TItemXML* node) {
    return node->nom == "trkpt" ? 1 : 0;
}

void ElementComplete(void* ctx, int32_t, TItemXML* node, bool*, int32_t, int32_t) {
    auto& c = *static_cast<Consumer*>(ctx);
    const char* name = node->nom.c_str();
    if (std::strcmp(name, "lat") == 0) {
        ++c.points;
        c.sum += std::atof(node->valor.c_str());
    } else if (std::strcmp(name, "lon") == 0 || std::strcmp(name, "ele") == 0) {
        c.sum += std::atof(node->valor.c_str());
    }
}

int64_t ReadStreaming() {
    Consumer c;
    TParserXML p;
    p.contexto = &c;
    p.inicio_elemento = StartElement;
    p.elemento_completo = ElementComplete;
    TItemXML root;
    DString error;
    if (!p.Lee_Fichero(Gpx().path.c_str(), root, &error)) return -1;
    benchmark::DoNotOptimize(c.sum);
    return c.points;
}

int64_t ReadTree(TItemXML& root) {
    TParserXML p;
    DString error;
    if (!p.Lee_Fichero(Gpx().path.c_str(), root, &error)) return -1;
    const TItemXML* seg = root.Busca_Item("trkseg");
    return seg ? seg->Cuenta_Items("trkpt") : -1;
}

void BM_Orvan_Streaming(benchmark::State& state) {
    const Peaks peaks([] { ReadStreaming(); });
    int64_t points = 0;
    for (auto _ : state)
        points = ReadStreaming();
    if (points != Gpx().points) state.SkipWithError("wrong number of points");
    Report(state, peaks, points);
}

void BM_Orvan_Tree(benchmark::State& state) {
    const Peaks peaks([] {
        TItemXML root;
        ReadTree(root);
    });
    int64_t points = 0;
    for (auto _ : state) {
        auto root = std::make_unique<TItemXML>();
        points = ReadTree(*root);
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    if (points != Gpx().points) state.SkipWithError("wrong number of points");
    Report(state, peaks, points);
}

BENCHMARK(BM_Orvan_Streaming)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Orvan_Tree)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- libexpat ----

#ifdef ORVAN_BENCH_EXPAT

struct ExpatConsumer {
    int64_t points = 0;
    double sum = 0.0;
    bool in_ele = false;
    std::string text;
};

void XMLCALL ExpatStart(void* ctx, const XML_Char* name, const XML_Char** attrs) {
    auto& c = *static_cast<ExpatConsumer*>(ctx);
    if (std::strcmp(name, "trkpt") == 0) {
        ++c.points;
        for (int i = 0; attrs[i]; i += 2)
            if (std::strcmp(attrs[i], "lat") == 0 || std::strcmp(attrs[i], "lon") == 0)
                c.sum += std::atof(attrs[i + 1]);
    } else if (std::strcmp(name, "ele") == 0) {
        c.in_ele = true;
        c.text.clear();
    }
}

void XMLCALL ExpatEnd(void* ctx, const XML_Char* name) {
    auto& c = *static_cast<ExpatConsumer*>(ctx);
    if (c.in_ele && std::strcmp(name, "ele") == 0) {
        c.sum += std::atof(c.text.c_str());
        c.in_ele = false;
    }
}

void XMLCALL ExpatText(void* ctx, const XML_Char* s, int len) {
    auto& c = *static_cast<ExpatConsumer*>(ctx);
    if (c.in_ele) c.text.append(s, static_cast<size_t>(len));
}

int64_t ReadExpat() {
    ExpatConsumer c;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &c);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    FILE* f = std::fopen(Gpx().path.c_str(), "rb");
    bool ok = f != nullptr;
    constexpr int kChunk = 64 * 1024;
    while (ok) {
        void* buf = XML_GetBuffer(parser, kChunk);
        const size_t n = std::fread(buf, 1, kChunk, f);
        ok = XML_ParseBuffer(parser, static_cast<int>(n), n == 0) == XML_STATUS_OK;
        if (n == 0) break;
    }
    if (f) std::fclose(f);
    XML_ParserFree(parser);
    benchmark::DoNotOptimize(c.sum);
    return ok ? c.points : -1;
}

void BM_Expat_Streaming(benchmark::State& state) {
    const Peaks peaks([] { ReadExpat(); });
    int64_t points = 0;
    for (auto _ : state)
        points = ReadExpat();
    if (points != Gpx().points) state.SkipWithError("wrong number of points");
    Report(state, peaks, points);
}

BENCHMARK(BM_Expat_Streaming)->Unit(benchmark::kMillisecond)->Iterations(3);

#endif

} // namespace
