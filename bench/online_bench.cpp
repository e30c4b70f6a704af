// The viewer's online requests at their pace: a 50 MB demonstration-data file downloaded the way the viewer
// downloads it (its HTTP request step, through the HTTP client the online hooks register) from a loopback
// server, against the curl tool fetching the same file in the same run, both files' SHA-1 sums compared
// before anything is timed (aim: at least 0.9 of curl's rate); and reading a broadcast channel list of
// 10,000 lines (aim under 20 ms; no peer reads this list, its time is reported alone).
//
// Needs the curl tool (Debian curl).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "loopback_download.h"
#include "online/online_hooks.h"
#include "viewer/http_request_step.h"
#include "viewer/online_lists.h"

namespace {

constexpr size_t kBytes = 50u * 1024 * 1024;
constexpr const char* kPath = "/documents/Maps/demo.rmap";
constexpr int kChannels = 10000;

const std::string& Body() {
    static const std::string body = orvan_bench::GeneratedBytes(kBytes);
    return body;
}

std::string Url() {
    return orvan_bench::DocumentServer(kPath, Body()).Url(kPath);
}

bool Ours(const std::string& target) {
    static const bool hooks = [] {
        RegistraHooksOnline();
        return true;
    }();
    (void)hooks;
    DString answer, error;
    return PideHttpVisor(Url(), target.c_str(), answer, error, nullptr);
}

void Download(benchmark::State& state, bool curl) {
    const std::string target = orvan_bench::TempFile(curl ? "curl_demo.rmap" : "ours_demo.rmap");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(target);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (!(curl ? orvan_bench::CurlGet(Url(), target, false) : Ours(target))) {
            state.SkipWithError("download failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_DemoDownload_Ours(benchmark::State& state) {
    Download(state, false);
}
void BM_DemoDownload_Curl(benchmark::State& state) {
    Download(state, true);
}
BENCHMARK(BM_DemoDownload_Ours)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoDownload_Curl)->UseManualTime()->Unit(benchmark::kMillisecond);

orvan_bench::Verdict SameDownload() {
    const std::string ours = orvan_bench::TempFile("check_ours.rmap");
    const std::string curl = orvan_bench::TempFile("check_curl.rmap");
    std::filesystem::remove(ours);
    std::filesystem::remove(curl);
    const bool a = Ours(ours);
    const bool b = orvan_bench::CurlGet(Url(), curl, false);
    return orvan_bench::SameBytes("SHA-1", a ? orvan_bench::FileDigest("sha1sum", ours) : "(ours failed)",
                                  b ? orvan_bench::FileDigest("sha1sum", curl) : "(curl failed)");
}

const bool kPair = orvan_bench::Pair("Demonstration file of 50 MB over loopback", "BM_DemoDownload_Ours",
                                     "BM_DemoDownload_Curl", "curl -o", SameDownload);

// A channel list as the server sends it, dated now: the header, the date and kChannels channels.
std::string ChannelList(int64_t now) {
    std::string t = std::string(kCabeceraCanales) + "\r\nfecha=" + std::to_string(now) + "\r\n";
    for (int i = 0; i < kChannels; ++i)
        t += "ch" + std::to_string(i) + "|Channel number " + std::to_string(i) + " of the region\r\n";
    return t;
}

void BM_ChannelList_Read(benchmark::State& state) {
    const int64_t now = int64_t(std::time(nullptr));
    const std::string list = ChannelList(now);
    std::vector<TCanalBroadcast> channels;
    std::string error;
    for (auto _ : state) {
        if (!Lee_Lista_Canales(list, now, channels, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(channels.data());
    }
    if (channels.size() != size_t(kChannels)) state.SkipWithError("channels missing from the list");
    state.counters["channels"] = double(channels.size());
}
BENCHMARK(BM_ChannelList_Read)->Unit(benchmark::kMillisecond);

} // namespace
