// Reading a 100 MB text file line by line through TFicheroZVK (system back end with the read window)
// with get_linea_CR and get_linea, against std::getline on an std::ifstream. The file is UTF-8 with
// its mark, as the program writes its own text files, so no code page conversion takes place; its
// lines end in CR LF and hold no comments, blank lines or "VOID", so that every reader must return
// the same lines: a checksum of the lines' texts is compared (getline's lines without their CR).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "base/buffered_file.h"
#include "bench_pairs.h"

namespace {

constexpr int64_t kFileBytes = 100LL * 1024 * 1024;
constexpr uint32_t kModo = TFicheroZVK::kLee | TFicheroZVK::kTexto | TFicheroZVK::kSistema;

struct Lines {
    int64_t count = 0;
    uint64_t checksum = 14695981039346656037u;
    void Add(const char* p, size_t n) {
        ++count;
        for (size_t i = 0; i < n; ++i)
            checksum = (checksum ^ static_cast<unsigned char>(p[i])) * 1099511628211u;
        checksum = (checksum ^ '\n') * 1099511628211u;
    }
};

// The 100 MB file, written on first use and removed when the program ends.
const std::string& BenchFile() {
    static const std::string path = [] {
        std::string p = orvan_bench::TempFile("lines.txt");
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << "\xEF\xBB\xBF";
        int64_t written = 3;
        uint32_t seed = 12345;
        std::string line;
        while (written < kFileBytes) {
            seed = seed * 1103515245u + 12345u;
            int len = 10 + static_cast<int>((seed >> 16) % 110);
            line.assign(static_cast<size_t>(len), 'a');
            for (int i = 0; i < len; ++i)
                line[static_cast<size_t>(i)] = static_cast<char>('a' + (seed >> (i % 24)) % 26);
            line += "\r\n";
            out << line;
            written += static_cast<int64_t>(line.size());
        }
        return p;
    }();
    return path;
}

// The lines through get_linea_CR (checksum true: their checksum too).
template <bool kChecksum> Lines ReadCR() {
    Lines r;
    TFicheroZVK f;
    if (!f.Abre(BenchFile().c_str(), kModo)) return r;
    DString line;
    while (f.get_linea_CR(line)) {
        if (kChecksum)
            r.Add(line.c_str(), static_cast<size_t>(line.strlen()));
        else
            r.count += line.strlen();
    }
    return r;
}

// The reader of the program's own text formats: comments, blank lines and line counting.
template <bool kChecksum> Lines ReadLinea() {
    Lines r;
    TFicheroZVK f;
    if (!f.Abre(BenchFile().c_str(), kModo)) return r;
    DString line;
    while (!f.eof()) {
        f.get_linea(line);
        // Blank lines are skipped by get_linea: an empty line is the end of the file.
        if (line.is_null()) continue;
        if (kChecksum)
            r.Add(line.c_str(), static_cast<size_t>(line.strlen()));
        else
            r.count += line.strlen();
    }
    return r;
}

template <bool kChecksum> Lines ReadGetline() {
    Lines r;
    std::ifstream in(BenchFile(), std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (kChecksum) {
            // The same text as ours: without the mark and the CR.
            size_t a = first ? 3 : 0;
            size_t n = line.size() - a - (!line.empty() && line.back() == '\r' ? 1 : 0);
            r.Add(line.data() + a, n);
            first = false;
        } else {
            r.count += static_cast<int64_t>(line.size());
        }
    }
    return r;
}

template <Lines (*kRead)()> void Read(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(kRead().count);
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_TFicheroZVK_get_linea_CR(benchmark::State& state) {
    Read<ReadCR<false>>(state);
}
void BM_TFicheroZVK_get_linea(benchmark::State& state) {
    Read<ReadLinea<false>>(state);
}
void BM_ifstream_getline(benchmark::State& state) {
    Read<ReadGetline<false>>(state);
}

BENCHMARK(BM_TFicheroZVK_get_linea_CR)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TFicheroZVK_get_linea)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ifstream_getline)->Unit(benchmark::kMillisecond)->MinTime(1.0);

orvan_bench::Verdict SameLines(const Lines& ours) {
    const Lines peer = ReadGetline<true>();
    return orvan_bench::SameCounts(
        {{"lines", ours.count, peer.count},
         {"line checksum", static_cast<int64_t>(ours.checksum), static_cast<int64_t>(peer.checksum)}});
}

const bool kPairs =
    orvan_bench::Pair("get_linea_CR over 100 MB of lines", "BM_TFicheroZVK_get_linea_CR", "BM_ifstream_getline",
                      "std::getline", [] { return SameLines(ReadCR<true>()); }) &&
    orvan_bench::Pair("get_linea over 100 MB of lines", "BM_TFicheroZVK_get_linea", "BM_ifstream_getline",
                      "std::getline", [] { return SameLines(ReadLinea<true>()); });

} // namespace
