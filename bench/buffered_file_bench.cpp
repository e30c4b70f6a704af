// Reading a 100 MB text file line by line through TFicheroZVK (system back end with the read window,
// get_linea_CR) against std::getline on an std::ifstream. The file is UTF-8 with its mark, as the
// program writes its own text files, so no code page conversion takes place.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/buffered_file.h"

namespace {

constexpr int64_t kFileBytes = 100LL * 1024 * 1024;

// The 100 MB file, written on first use and removed when the program ends.
struct BenchTextFile {
    BenchTextFile() {
        path = (std::filesystem::temp_directory_path() / "orvan_bench_lines.txt").string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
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
    }
    ~BenchTextFile() { std::filesystem::remove(path); }
    std::string path;
};

const std::string& BenchFile() {
    static const BenchTextFile file;
    return file.path;
}

void BM_TFicheroZVK_get_linea_CR(benchmark::State& state) {
    const std::string& p = BenchFile();
    for (auto _ : state) {
        TFicheroZVK f;
        if (!f.Abre(p.c_str(), 0x1009)) {
            state.SkipWithError("cannot open");
            return;
        }
        DString line;
        int64_t chars = 0;
        while (f.get_linea_CR(line))
            chars += line.strlen();
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(p)));
}

// The reader of the program's own text formats: comments, blank lines and line counting.
void BM_TFicheroZVK_get_linea(benchmark::State& state) {
    const std::string& p = BenchFile();
    for (auto _ : state) {
        TFicheroZVK f;
        if (!f.Abre(p.c_str(), 0x1009)) {
            state.SkipWithError("cannot open");
            return;
        }
        DString line;
        int64_t chars = 0;
        while (!f.eof()) {
            f.get_linea(line);
            chars += line.strlen();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(p)));
}

void BM_ifstream_getline(benchmark::State& state) {
    const std::string& p = BenchFile();
    for (auto _ : state) {
        std::ifstream in(p, std::ios::binary);
        std::string line;
        int64_t chars = 0;
        while (std::getline(in, line))
            chars += static_cast<int64_t>(line.size());
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(p)));
}

} // namespace

BENCHMARK(BM_TFicheroZVK_get_linea_CR)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TFicheroZVK_get_linea)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ifstream_getline)->Unit(benchmark::kMillisecond)->MinTime(2.0);
