// The main of every benchmark program: checks each selected comparison (bench_pairs.h) before any
// timing, measures the peak-memory comparisons in child processes, runs the benchmarks through a
// console reporter that also keeps the repetitions of the compared benchmarks, and ends with the
// comparison rows. "--orvan_table=FILE" appends the rows to FILE as tab-separated lines (what
// tools/bench.sh gathers into one table).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/tree_arena.h"
#include "bench_pairs.h"

namespace orvan_bench {

namespace {

// The engine's data root for the run: a private temporary folder, unless ORVAN_HOME names one, so that the
// settings, maps and sound files the engine seeds on first use stay out of the user's own data folder.
// Set before any benchmark or check runs, removed with what the run wrote there when the program ends (by
// the process that made it: a forked child leaves it to its parent, a fresh process inherits the name).
struct PrivateHome {
    std::string folder;
    pid_t owner = ::getpid();
    PrivateHome() {
        const char* given = std::getenv("ORVAN_HOME");
        if (given && *given) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvan_bench_home_XXXXXX";
        if (!::mkdtemp(pattern.data())) return;
        folder = pattern;
        ::setenv("ORVAN_HOME", folder.c_str(), 1);
    }
    ~PrivateHome() {
        if (folder.empty() || ::getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;
};
const PrivateHome kPrivateHome;

struct TimedPair {
    std::string work;
    std::string ours;
    std::string peer;
    std::string peer_label;
    Check check;
};

struct MemoryPair {
    std::string work;
    std::function<void()> ours;
    std::function<void()> peer;
    std::string peer_label;
    Check check;
};

std::vector<TimedPair>& TimedPairs() {
    static std::vector<TimedPair> pairs;
    return pairs;
}

// The temporary files to remove at exit; never destroyed, so that the exit handler can read it.
std::vector<std::string>& TempFiles() {
    static auto* files = new std::vector<std::string>;
    return *files;
}

std::vector<MemoryPair>& MemoryPairs() {
    static std::vector<MemoryPair> pairs;
    return pairs;
}

using Work = std::function<int64_t(const std::string&)>;
std::map<std::string, Work>& FreshWorks() {
    static std::map<std::string, Work> works;
    return works;
}

// What the parent hands a fresh process: the work's name, its argument and the pipe for its count.
constexpr char kChildWork[] = "--orvan_fresh=";
constexpr char kChildArgument[] = "--orvan_fresh_argument=";
constexpr char kChildPipe[] = "--orvan_fresh_pipe=";

// Runs the work of a fresh process (the arguments of RunFresh) and writes its count to the pipe; the
// process's exit status.
int RunChild(const std::string& name, const std::string& argument, int pipe_fd) {
    const auto it = FreshWorks().find(name);
    if (it == FreshWorks().end()) {
        std::fprintf(stderr, "no work named %s in this benchmark program\n", name.c_str());
        return 2;
    }
    int64_t count = -1;
    try {
        count = it->second(argument);
    } catch (...) {
        count = -1;
    }
    const bool sent = write(pipe_fd, &count, sizeof count) == ssize_t(sizeof count);
    return sent && count >= 0 ? 0 : 1;
}

// The benchmark filter as Google Benchmark reads it: a regular expression, negated by a leading "-".
std::string g_filter = ".";

bool MatchesFilter(const std::string& name) {
    std::string f = g_filter;
    const bool negated = !f.empty() && f[0] == '-';
    if (negated) f.erase(0, 1);
    if (f.empty() || f == "all") f = ".";
    const bool hit = std::regex_search(name, std::regex(f, std::regex::extended));
    return hit != negated;
}

// Peak resident size in bytes of a child process that runs work once.
double PeakBytes(const std::function<void()>& work) {
    // The child starts with the parent's resident pages: give back what earlier work freed, to the
    // heap's and the engine's tree arena.
    malloc_trim(0);
    TreeArena::Trim();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// The name of a run without Google Benchmark's decorations (iterations, minimum time, manual time).
std::string PlainName(const benchmark::BenchmarkReporter::Run& run) {
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    return name;
}

// The console output as usual; the compared benchmarks' repetitions (or their median when only
// aggregates are reported) are kept for the table.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            Sample& s = samples[PlainName(run)];
            if (run.error_occurred) {
                s.error = run.error_message;
                continue;
            }
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Iteration)
                s.repetitions.push_back(seconds);
            else if (run.aggregate_name == "median")
                s.median.push_back(seconds);
        }
    }

    // Hands the samples of both sides of each pair to the table.
    void Fill(PairTable& table, const TimedPair& pair) const {
        for (bool ours : {true, false}) {
            const auto it = samples.find(ours ? pair.ours : pair.peer);
            if (it == samples.end()) continue;
            const Sample& s = it->second;
            if (!s.error.empty()) {
                table.SetFailure(pair.work, ours, s.error);
                continue;
            }
            for (double v : s.repetitions.empty() ? s.median : s.repetitions)
                table.AddValue(pair.work, ours, v);
        }
    }

private:
    struct Sample {
        std::vector<double> repetitions;
        std::vector<double> median;
        std::string error;
    };
    std::map<std::string, Sample> samples;
};

Verdict RunCheck(const Check& check) {
    try {
        return check();
    } catch (const std::exception& e) {
        return {false, std::string("the check failed: ") + e.what()};
    } catch (const char* e) {
        // The engine's containers throw their error texts.
        return {false, std::string("the check failed: ") + (e ? e : "")};
    }
}

// The rows, aligned for a reader, and appended to the table file when one is given.
void Print(const std::vector<Row>& rows, const std::string& table_file) {
    if (rows.empty()) return;
    std::printf("\nComparisons (ratio: the peer's median over ours; above 1 we are faster or leaner):\n");
    for (const Row& r : rows)
        std::printf("  %-44s %-12s %-26s %-6s %s\n", r.work.c_str(), r.ours.c_str(), r.peer.c_str(), r.ratio.c_str(),
                    r.same.c_str());
    if (table_file.empty()) return;
    FILE* f = std::fopen(table_file.c_str(), "a");
    if (!f) {
        std::fprintf(stderr, "cannot append to %s\n", table_file.c_str());
        return;
    }
    for (const Row& r : rows)
        std::fprintf(f, "%s\n", TableLine(r).c_str());
    std::fclose(f);
}

} // namespace

bool Pair(const char* work, const char* ours_benchmark, const char* peer_benchmark, const char* peer_label,
          Check check) {
    std::vector<std::string> taken;
    for (const TimedPair& p : TimedPairs())
        taken.push_back(p.work);
    TimedPairs().push_back(
        {DistinctWork(taken, work, peer_label), ours_benchmark, peer_benchmark, peer_label, std::move(check)});
    return true;
}

bool PeakMemory(const char* work, std::function<void()> ours, std::function<void()> peer, const char* peer_label,
                Check check) {
    MemoryPairs().push_back({work, std::move(ours), std::move(peer), peer_label, std::move(check)});
    return true;
}

bool Selected(const char* benchmark) {
    return MatchesFilter(benchmark);
}

std::string TempFile(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/orvan_bench_" + std::to_string(getpid()) + "_" + name;
    std::vector<std::string>& made = TempFiles();
    if (made.empty())
        std::atexit([] {
            for (const std::string& p : TempFiles()) {
                std::error_code ec;
                std::filesystem::remove_all(p, ec); // a folder made there goes with what it holds
            }
        });
    made.push_back(path);
    return path;
}

bool CommandOutput(const std::string& command, std::string& output) {
    output.clear();
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    return pclose(p) == 0;
}

bool FreshWork(const char* name, std::function<int64_t(const std::string& argument)> work) {
    FreshWorks()[name] = std::move(work);
    return true;
}

int64_t RunFresh(const char* name, const std::string& argument) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // The child's end stays open across its exec; the parent's read end does not reach the child.
    const int child_fd = dup(fds[1]);
    close(fds[1]);
    if (child_fd < 0) {
        close(fds[0]);
        return -1;
    }
    const std::string work_arg = std::string(kChildWork) + name;
    const std::string argument_arg = kChildArgument + argument;
    const std::string pipe_arg = kChildPipe + std::to_string(child_fd);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        char* const args[] = {const_cast<char*>("orvan_bench_fresh"), const_cast<char*>(work_arg.c_str()),
                              const_cast<char*>(argument_arg.c_str()), const_cast<char*>(pipe_arg.c_str()), nullptr};
        execv("/proc/self/exe", args);
        _exit(127);
    }
    close(child_fd);
    int64_t count = -1;
    if (pid < 0 || read(fds[0], &count, sizeof count) != ssize_t(sizeof count)) count = -1;
    close(fds[0]);
    int status = 0;
    if (pid > 0 && (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) count = -1;
    return count;
}

} // namespace orvan_bench

int main(int argc, char** argv) {
    using namespace orvan_bench;
    // A fresh process of RunFresh: only its work, no benchmarks.
    if (argc == 4 && std::strncmp(argv[1], kChildWork, sizeof kChildWork - 1) == 0 &&
        std::strncmp(argv[2], kChildArgument, sizeof kChildArgument - 1) == 0 &&
        std::strncmp(argv[3], kChildPipe, sizeof kChildPipe - 1) == 0)
        return RunChild(argv[1] + sizeof kChildWork - 1, argv[2] + sizeof kChildArgument - 1,
                        std::atoi(argv[3] + sizeof kChildPipe - 1));
    std::string table_file;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        static constexpr char kTable[] = "--orvan_table=";
        static constexpr char kFilter[] = "--benchmark_filter=";
        if (std::strncmp(argv[i], kTable, sizeof kTable - 1) == 0) {
            table_file = argv[i] + sizeof kTable - 1;
            continue;
        }
        if (std::strncmp(argv[i], kFilter, sizeof kFilter - 1) == 0) g_filter = argv[i] + sizeof kFilter - 1;
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    PairTable table;
    for (const TimedPair& p : TimedPairs()) {
        if (!MatchesFilter(p.ours) && !MatchesFilter(p.peer)) continue;
        table.AddPair(p.work, p.peer_label);
        table.SetVerdict(p.work, RunCheck(p.check));
    }
    for (const MemoryPair& p : MemoryPairs()) {
        if (!MatchesFilter(p.work)) continue;
        table.AddPair(p.work, p.peer_label, Measure::kBytes);
        table.SetVerdict(p.work, RunCheck(p.check));
        for (bool ours : {true, false}) {
            const double bytes = PeakBytes(ours ? p.ours : p.peer);
            if (bytes < 0)
                table.SetFailure(p.work, ours, "the child process failed");
            else
                table.AddValue(p.work, ours, bytes);
        }
    }

    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const TimedPair& p : TimedPairs())
        if (table.HasPair(p.work)) reporter.Fill(table, p);
    Print(table.Rows(), table_file);
    return 0;
}
