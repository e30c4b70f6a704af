// MD5 and SHA-1 throughput over a 200 MB buffer, and whole-process comparisons with coreutils
// md5sum and sha1sum on the same data in a temporary file. The "ratio" counter is the tool's time
// divided by ours: above 1 we are faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/digest.h"

namespace {

constexpr size_t kDataSize = 200u * 1024 * 1024;
// Reads of the file comparison: the block size the coreutils tools use, so that both sides make
// the same system calls and the digests are what is compared.
constexpr size_t kReadSize = 32768;

const std::vector<uint8_t>& Data() {
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> v(kDataSize);
        uint32_t x = 2463534242u;
        for (auto& b : v) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = uint8_t(x);
        }
        return v;
    }();
    return data;
}

// The data in a temporary file, written once and removed at exit. The name lives in a plain array
// so that the exit handler never sees a destroyed string.
char g_data_file[512];

const char* DataFile() {
    if (g_data_file[0] == 0) {
        const char* tmp = std::getenv("TMPDIR");
        std::snprintf(g_data_file, sizeof g_data_file, "%s/orvan_digest_bench.bin",
                      tmp != nullptr && *tmp ? tmp : "/tmp");
        std::ofstream out(g_data_file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(Data().data()), std::streamsize(Data().size()));
        std::atexit([] { std::remove(g_data_file); });
    }
    return g_data_file;
}

void Md5Buffer(const uint8_t* p, size_t n, uint8_t out[16]) {
    TMd5 md5;
    md5.Inicia();
    md5.Actualiza(p, uint32_t(n));
    md5.Finaliza(out);
}

// Packs and digests; *digest_seconds receives the time of the digest alone.
void Sha1Buffer(const uint8_t* p, size_t n, uint8_t out[20], double* digest_seconds = nullptr) {
    int32_t words = 0;
    uint32_t* w = Sha1_Palabras(p, int32_t(n), 0, &words);
    auto start = std::chrono::steady_clock::now();
    Sha1_Calcula(w, words, uint32_t(n * 8), out);
    if (digest_seconds != nullptr)
        *digest_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    delete[] w;
}

// Our whole job on the file: MD5 streams it in blocks; SHA-1 takes the message as one word array
// (its interface), so the file is read whole and packed. *digest_seconds: the SHA-1 digest alone.
double OurFileSeconds(bool sha1, double* digest_seconds) {
    auto start = std::chrono::steady_clock::now();
    uint8_t out[20];
    FILE* f = std::fopen(DataFile(), "rb");
    if (f == nullptr) return -1;
    if (!sha1) {
        TMd5 md5;
        md5.Inicia();
        static uint8_t buf[kReadSize];
        size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
            md5.Actualiza(buf, uint32_t(got));
        md5.Finaliza(out);
    } else {
        std::vector<uint8_t> all(kDataSize);
        size_t got = std::fread(all.data(), 1, all.size(), f);
        Sha1Buffer(all.data(), got, out, digest_seconds);
    }
    std::fclose(f);
    benchmark::DoNotOptimize(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double ToolSeconds(const char* tool) {
    std::string command = std::string(tool) + " '" + DataFile() + "' > /dev/null";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Md5Buffer(benchmark::State& state) {
    const auto& data = Data();
    uint8_t out[16];
    for (auto _ : state) {
        Md5Buffer(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Md5Buffer)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sha1Buffer(benchmark::State& state) {
    const auto& data = Data();
    uint8_t out[20];
    for (auto _ : state) {
        Sha1Buffer(data.data(), data.size(), out);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Sha1Buffer)->Unit(benchmark::kMillisecond)->Iterations(5);

// SHA-1 alone, over words packed beforehand.
void BM_Sha1Words(benchmark::State& state) {
    const auto& data = Data();
    int32_t n = 0;
    uint32_t* words = Sha1_Palabras(data.data(), int32_t(data.size()), 0, &n);
    uint8_t out[20];
    for (auto _ : state) {
        Sha1_Calcula(words, n, uint32_t(data.size() * 8), out);
        benchmark::DoNotOptimize(out);
    }
    delete[] words;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Sha1Words)->Unit(benchmark::kMillisecond)->Iterations(5);

// One iteration: the tool's process on the file, then ours; the ratio is the tool's total over ours.
void CompareWithTool(benchmark::State& state, const char* tool, bool sha1) {
    DataFile();
    ToolSeconds(tool); // warm the page cache for both
    double ours = 0, theirs = 0, digest = 0;
    for (auto _ : state) {
        double t = ToolSeconds(tool);
        double d = 0;
        double o = OurFileSeconds(sha1, &d);
        digest += d;
        if (t < 0 || o < 0) {
            state.SkipWithError("tool or file not available");
            return;
        }
        theirs += t;
        ours += o;
        state.SetIterationTime(o);
    }
    state.counters["ours_s"] = ours / double(state.iterations());
    state.counters["tool_s"] = theirs / double(state.iterations());
    state.counters["ratio"] = theirs / ours;
    // For SHA-1: the tool's whole process against our digest of the packed words alone.
    if (sha1) state.counters["ratio_digest"] = theirs / digest;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_Md5VsMd5sum(benchmark::State& state) {
    CompareWithTool(state, "md5sum", false);
}
BENCHMARK(BM_Md5VsMd5sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sha1VsSha1sum(benchmark::State& state) {
    CompareWithTool(state, "sha1sum", true);
}
BENCHMARK(BM_Sha1VsSha1sum)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
