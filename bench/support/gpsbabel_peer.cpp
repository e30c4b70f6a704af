// gpsbabel as a benchmark peer (see gpsbabel_peer.h).
#include "gpsbabel_peer.h"

#include <algorithm>
#include <chrono>

#include "bench_pairs.h"

namespace orvan_bench {

namespace {

// A path as one single-quoted shell word.
std::string Quoted(const std::string& path) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so each one closes the word, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : path)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

int64_t GpsbabelGpx(const std::vector<std::string>& files, bool count, const char* tag, size_t batch) {
    const std::string needle(tag);
    int64_t found = 0;
    // A batch of 0 counts as 1, or the step would be 0 and the loop would not end. With 600 files
    // and a batch of 250 the commands take 250, 250 and 100 files.
    for (size_t at = 0; at < files.size(); at += std::max<size_t>(batch, 1)) {
        std::string command = "gpsbabel -i gpx";
        for (size_t i = at; i < std::min(files.size(), at + std::max<size_t>(batch, 1)); ++i)
            command += " -f " + Quoted(files[i]);
        command += count ? " -o gpx -F -" : " -o gpx -F /dev/null";
        std::string out;
        if (!CommandOutput(command, out)) return -1;
        // Without count the track data goes to /dev/null, so there is nothing here to match and
        // found stays 0.
        for (size_t p = out.find(needle); p != std::string::npos; p = out.find(needle, p + 1))
            ++found;
    }
    return found;
}

void TimeGpsbabel(benchmark::State& state, const std::function<int64_t()>& run) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (run() < 0) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError("gpsbabel failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

} // namespace orvan_bench
