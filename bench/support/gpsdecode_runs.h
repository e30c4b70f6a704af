// gpsdecode (gpsd's decoder) as the peer of the receiver-log decoding benchmarks: the whole process run
// over a file, once for its JSON reports (the check before timing) or timed with its output dropped.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench_pairs.h"

namespace orvan_bench {

// Runs "gpsdecode -j" over the file; its JSON output into salida when given. False when it failed.
inline bool Gpsdecode(const std::string& fichero, std::string* salida) {
    std::string out;
    const std::string cmd = "gpsdecode -j < '" + fichero + "'" + (salida ? "" : " > /dev/null");
    if (!CommandOutput(cmd, out)) return false;
    if (salida) *salida = out;
    return true;
}

// The timed peer run: gpsdecode over the file at every iteration, the file's bytes counted as processed.
inline void CorreGpsdecode(benchmark::State& state, const std::string& fichero, size_t bytes) {
    for (auto _ : state)
        if (!Gpsdecode(fichero, nullptr)) {
            state.SkipWithError("gpsdecode failed");
            return;
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

} // namespace orvan_bench
