// gpsbabel as the peer of the benchmarks that read GPX: its command line over a list of files, what it
// wrote counted, and the timing loop of its side. Linked into every benchmark program (bench_support);
// only the benchmarks built where gpsbabel is installed call it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvan_bench {

// Files per gpsbabel command line, to stay within the system's command-line limit.
constexpr size_t kGpsbabelBatch = 250;

// gpsbabel reading the GPX files and writing GPX, batch files per command. With count, what it wrote goes
// to its standard output and the occurrences of tag there ("<wpt", "<trkpt") are answered; without, it
// writes to /dev/null and 0 is answered. -1 when a command failed.
int64_t GpsbabelGpx(const std::vector<std::string>& files, bool count, const char* tag, size_t batch = kGpsbabelBatch);

// The timing loop of a gpsbabel side (with UseManualTime): the wall time of each run; a run that answers
// below 0 ends the benchmark with an error.
void TimeGpsbabel(benchmark::State& state, const std::function<int64_t()>& run);

} // namespace orvan_bench
