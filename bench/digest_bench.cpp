// MD5 and SHA-1 of a 200 MB file: the system's own file digests (TFitxUtils::FileMd5, Sha1_Fichero,
// both reading the file in blocks through the buffered file) against the whole process of coreutils
// md5sum and sha1sum on the same file. Like with like: each side opens the file, reads it and digests
// it; the tools' process start (about a millisecond) is in their time. The page cache is warm for both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/digest.h"
#include "base/dstring.h"
#include "base/file_utils.h"
#include "bench_pairs.h"

namespace {

constexpr size_t kDataSize = 200u * 1024 * 1024;

// The file of pseudo-random bytes, written on first use and removed at exit.
const std::string& DataFile() {
    static const std::string path = [] {
        std::string p = orvan_bench::TempFile("digest.bin");
        FILE* f = std::fopen(p.c_str(), "wb");
        std::vector<uint8_t> block(1 << 20);
        uint32_t x = 2463534242u;
        for (size_t done = 0; f && done < kDataSize; done += block.size()) {
            for (auto& b : block) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                b = uint8_t(x);
            }
            std::fwrite(block.data(), 1, block.size(), f);
        }
        if (f) std::fclose(f);
        return p;
    }();
    return path;
}

std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

std::string OurMd5() {
    DString digest;
    if (!TFitxUtils::FileMd5(DataFile().c_str(), digest, nullptr, TFitxUtils::kGenera)) return "(failed)";
    return Hex(reinterpret_cast<const uint8_t*>(digest.c_str()), TFitxUtils::kBytesMd5);
}

std::string OurSha1() {
    uint8_t out[20];
    if (!Sha1_Fichero(DataFile().c_str(), out)) return "(failed)";
    return Hex(out, sizeof out);
}

// The tool's digest of the file: the hexadecimal word its output starts with.
std::string ToolDigest(const char* tool) {
    std::string out;
    if (!orvan_bench::CommandOutput(std::string(tool) + " '" + DataFile() + "'", out))
        return "(" + std::string(tool) + " failed)";
    return out.substr(0, out.find(' '));
}

void BM_Md5File_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(OurMd5());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_Sha1File_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(OurSha1());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

// The tool's whole process on the file, its output thrown away.
void Tool(benchmark::State& state, const char* tool) {
    const std::string command = std::string(tool) + " '" + DataFile() + "' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError((std::string(tool) + " failed").c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}

void BM_Md5File_Md5sum(benchmark::State& state) {
    Tool(state, "md5sum");
}

void BM_Sha1File_Sha1sum(benchmark::State& state) {
    Tool(state, "sha1sum");
}

BENCHMARK(BM_Md5File_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5File_Md5sum)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1File_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sha1File_Sha1sum)->UseManualTime()->Unit(benchmark::kMillisecond);

const bool kPairs =
    orvan_bench::Pair("MD5 of a 200 MB file", "BM_Md5File_Ours", "BM_Md5File_Md5sum", "md5sum",
                      [] { return orvan_bench::SameBytes("digest", OurMd5(), ToolDigest("md5sum")); }) &&
    orvan_bench::Pair("SHA-1 of a 200 MB file", "BM_Sha1File_Ours", "BM_Sha1File_Sha1sum", "sha1sum",
                      [] { return orvan_bench::SameBytes("digest", OurSha1(), ToolDigest("sha1sum")); });

} // namespace
