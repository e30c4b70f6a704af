// DString appending against std::string, and BMString and DString::strstr search against memmem, on
// a 10 MB text of random words. Each append comparison builds the same records on both sides; each
// search must find the same position.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "base/dstring.h"
#include "bench_pairs.h"

namespace {

constexpr size_t kTextSize = 10 * 1024 * 1024;
constexpr const char* kNeedle = "zzqxneedlepattern";
constexpr size_t kNeedleAt = kTextSize - 1000;

// A 10 MB text of random lower-case words; the needle is planted once near the end.
const std::string& Text() {
    static const std::string text = [] {
        std::mt19937 rng(42);
        std::string t;
        t.reserve(kTextSize);
        while (t.size() < kTextSize) {
            int len = 2 + static_cast<int>(rng() % 9);
            for (int i = 0; i < len; ++i)
                t += static_cast<char>('a' + rng() % 26);
            t += ' ';
        }
        t.resize(kTextSize);
        std::memcpy(&t[kNeedleAt], kNeedle, std::strlen(kNeedle));
        return t;
    }();
    return text;
}

// A DString keeps no length (its header is capacity, code page and decimals), so every append
// measures the text first: building one 10 MB string in small pieces is quadratic. The append
// benchmarks therefore build records of realistic size (lines, tokens) across the 10 MB text, and
// one builds the whole text from 64 KB blocks. The result is a checksum of every finished record.
template <class S, size_t kPiece, size_t kRecord> uint64_t AppendRecords() {
    const std::string& text = Text();
    char piece[kPiece + 1] = {};
    uint64_t sum = 0;
    auto finish = [&sum](const S& s) {
        const char* p = s.c_str();
        for (size_t i = 0; p[i]; ++i)
            sum = (sum ^ static_cast<unsigned char>(p[i])) * 1099511628211u;
    };
    S s;
    for (size_t i = 0; i + kPiece <= kTextSize; i += kPiece) {
        if (i % kRecord == 0) {
            if (i > 0) finish(s);
            s = "";
        }
        if constexpr (kPiece == 1) {
            s += text[i];
        } else {
            std::memcpy(piece, text.data() + i, kPiece);
            s += piece;
        }
    }
    finish(s);
    return sum;
}

template <class S, size_t kPiece, size_t kRecord> void Append(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(AppendRecords<S, kPiece, kRecord>());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextSize));
}

void BM_DStringChars_Records256(benchmark::State& state) {
    Append<DString, 1, 256>(state);
}
void BM_StdStringChars_Records256(benchmark::State& state) {
    Append<std::string, 1, 256>(state);
}
void BM_DString16_Records4K(benchmark::State& state) {
    Append<DString, 16, 4096>(state);
}
void BM_StdString16_Records4K(benchmark::State& state) {
    Append<std::string, 16, 4096>(state);
}
void BM_DString64K_Whole10MB(benchmark::State& state) {
    Append<DString, 65536, kTextSize * 2>(state);
}
void BM_StdString64K_Whole10MB(benchmark::State& state) {
    Append<std::string, 65536, kTextSize * 2>(state);
}

int BMStringPosition() {
    static const DString text(Text().c_str());
    const BMString bm(kNeedle);
    return text.search(bm);
}

int StrstrPosition() {
    static const DString text(Text().c_str());
    return text.strstr(kNeedle);
}

int MemmemPosition() {
    const std::string& text = Text();
    const void* hit = memmem(text.data(), text.size(), kNeedle, std::strlen(kNeedle));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - text.data()) : -1;
}

template <int (*kSearch)()> void Search(benchmark::State& state) {
    kSearch(); // the text made outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(kSearch());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextSize));
}

void BM_BMStringSearch(benchmark::State& state) {
    Search<BMStringPosition>(state);
}
void BM_DStringStrstr(benchmark::State& state) {
    Search<StrstrPosition>(state);
}
void BM_Memmem(benchmark::State& state) {
    Search<MemmemPosition>(state);
}

BENCHMARK(BM_DStringChars_Records256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStringChars_Records256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DString16_Records4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdString16_Records4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DString64K_Whole10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdString64K_Whole10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BMStringSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DStringStrstr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memmem)->Unit(benchmark::kMillisecond);

orvan_bench::Verdict SameChecksum(uint64_t ours, uint64_t peer) {
    return orvan_bench::SameCounts({{"record checksum", static_cast<int64_t>(ours), static_cast<int64_t>(peer)}});
}

orvan_bench::Verdict SamePosition(int ours) {
    return orvan_bench::SameCounts({{"match position", ours, MemmemPosition()}});
}

const bool kPairs =
    orvan_bench::Pair(
        "append chars into 256-byte records (10 MB)", "BM_DStringChars_Records256", "BM_StdStringChars_Records256",
        "std::string",
        [] { return SameChecksum(AppendRecords<DString, 1, 256>(), AppendRecords<std::string, 1, 256>()); }) &&
    orvan_bench::Pair(
        "append 16-byte pieces into 4 KB records", "BM_DString16_Records4K", "BM_StdString16_Records4K", "std::string",
        [] { return SameChecksum(AppendRecords<DString, 16, 4096>(), AppendRecords<std::string, 16, 4096>()); }) &&
    orvan_bench::Pair("append 64 KB pieces into one 10 MB text", "BM_DString64K_Whole10MB", "BM_StdString64K_Whole10MB",
                      "std::string",
                      [] {
                          return SameChecksum(AppendRecords<DString, 65536, kTextSize * 2>(),
                                              AppendRecords<std::string, 65536, kTextSize * 2>());
                      }) &&
    orvan_bench::Pair("BMString search in 10 MB", "BM_BMStringSearch", "BM_Memmem", "memmem",
                      [] { return SamePosition(BMStringPosition()); }) &&
    orvan_bench::Pair("DString::strstr search in 10 MB", "BM_DStringStrstr", "BM_Memmem", "memmem",
                      [] { return SamePosition(StrstrPosition()); });

} // namespace
