// How a benchmark file declares its comparisons with peers. Each benchmark program links
// bench_main.cpp, which runs every selected comparison's check before any timing, then the
// benchmarks, and prints one row per comparison (bench_results.h): our median, the peer's, their
// ratio and whether both produced the same result.
//
//   static const bool kPair = orvan_bench::Pair("SHA-1 of a 200 MB file", "BM_Sha1File_Ours",
//                                               "BM_Sha1File_Sha1sum", "sha1sum", [] { ... return verdict; });
//
// The benchmark names are those Google Benchmark reports without its decorations: the function
// name, then "/" and the arguments when there are any ("BM_MapFrame/antialias:1").
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bench_results.h"

namespace orvan_bench {

using Check = std::function<Verdict()>;

// A timed comparison; answers true so that it can initialise a static.
bool Pair(const char* work, const char* ours_benchmark, const char* peer_benchmark, const char* peer_label,
          Check check);

// A comparison of peak resident memory: each side runs once in a child process of its own, before
// the timed benchmarks. check decides "same result" as for a timed pair.
bool PeakMemory(const char* work, std::function<void()> ours, std::function<void()> peer, const char* peer_label,
                Check check);

// Whether a comparison runs under the program's benchmark filter: a check can skip costly set-up of
// comparisons that are not run.
bool Selected(const char* benchmark);

// A path in the temporary folder ($TMPDIR, else /tmp) private to this process; the file is removed
// when the program ends normally. Make benchmark data in the main process (a check runs there
// first), never only in a child of PeakMemory, whose exit removes nothing.
std::string TempFile(const char* name);

// The standard output of a shell command (the command of a peer tool); false when it fails.
bool CommandOutput(const std::string& command, std::string& output);

// Work that a benchmark times as a whole process of its own, as a peer tool is timed: registered under a
// name (answers true so that it can initialise a static), run by RunFresh, which executes this program
// anew with the name and one argument (a file or folder made by the parent). The fresh process pays what
// a tool started by a user pays (loading, the engine's start, reading the datum table) and shares nothing
// with the parent. The work answers a count (>= 0) or -1 on failure.
bool FreshWork(const char* name, std::function<int64_t(const std::string& argument)> work);
// The count of the named work run in a fresh process, -1 when it failed or the process did not end well.
int64_t RunFresh(const char* name, const std::string& argument);

} // namespace orvan_bench
