// DString appending and BMString search against std::string and memmem on a 10 MB text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>

#include "base/dstring.h"

namespace {

constexpr size_t kTextSize = 10 * 1024 * 1024;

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
        const char* needle = "zzqxneedlepattern";
        std::memcpy(&t[kTextSize - 1000], needle, std::strlen(needle));
        return t;
    }();
    return text;
}

constexpr const char* kNeedle = "zzqxneedlepattern";

// A DString keeps no length (its header is capacity, code page and decimals), so every append
// measures the text first: building one 10 MB string in small pieces is quadratic. The append
// benchmarks therefore build records of realistic size (lines, tokens) across the 10 MB text, and
// one builds the whole text from 64 KB blocks.
template <class S, size_t kPiece, size_t kRecord> void AppendRecords(benchmark::State& state) {
    const std::string& text = Text();
    char piece[kPiece + 1] = {};
    for (auto _ : state) {
        S s;
        for (size_t i = 0; i + kPiece <= kTextSize; i += kPiece) {
            if (i % kRecord == 0) s = "";
            if constexpr (kPiece == 1) {
                s += text[i];
            } else {
                std::memcpy(piece, text.data() + i, kPiece);
                s += piece;
            }
        }
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextSize));
}

void BM_DStringChars_Records256(benchmark::State& state) {
    AppendRecords<DString, 1, 256>(state);
}
void BM_StdStringChars_Records256(benchmark::State& state) {
    AppendRecords<std::string, 1, 256>(state);
}
void BM_DString16_Records4K(benchmark::State& state) {
    AppendRecords<DString, 16, 4096>(state);
}
void BM_StdString16_Records4K(benchmark::State& state) {
    AppendRecords<std::string, 16, 4096>(state);
}
void BM_DString64K_Whole10MB(benchmark::State& state) {
    AppendRecords<DString, 65536, kTextSize * 2>(state);
}
void BM_StdString64K_Whole10MB(benchmark::State& state) {
    AppendRecords<std::string, 65536, kTextSize * 2>(state);
}

void BM_BMStringSearch(benchmark::State& state) {
    DString text(Text().c_str());
    BMString bm(kNeedle);
    int pos = 0;
    for (auto _ : state) {
        pos = text.search(bm);
        benchmark::DoNotOptimize(pos);
    }
    if (pos != static_cast<int>(kTextSize - 1000)) state.SkipWithError("wrong position");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextSize));
}

void BM_Memmem(benchmark::State& state) {
    const std::string& text = Text();
    const void* hit = nullptr;
    for (auto _ : state) {
        hit = memmem(text.data(), text.size(), kNeedle, std::strlen(kNeedle));
        benchmark::DoNotOptimize(hit);
    }
    if (hit != text.data() + kTextSize - 1000) state.SkipWithError("wrong position");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextSize));
}

void BM_DStringStrstr(benchmark::State& state) {
    DString text(Text().c_str());
    int pos = 0;
    for (auto _ : state) {
        pos = text.strstr(kNeedle);
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTextSize));
}

BENCHMARK(BM_DStringChars_Records256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdStringChars_Records256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DString16_Records4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdString16_Records4K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DString64K_Whole10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdString64K_Whole10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BMStringSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memmem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DStringStrstr)->Unit(benchmark::kMillisecond);

} // namespace
