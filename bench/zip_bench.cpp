// Reading every member of a 200 MB zip archive through TFicheroZVK (the zip back end and its
// directory cache) against Info-ZIP's "unzip -p archive > /dev/null". The archive is written once
// into the temporary folder: a third of its bytes stored members of noise (as pictures are), the rest
// deflated members of text-like bytes. The counter "ratio" is the unzip time over ours (>= 1: we are
// at least as fast).
#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/zip_member.h"

namespace {

constexpr int64_t kArchiveBytes = 200LL * 1024 * 1024;
constexpr size_t kMemberBytes = 1 << 20;
constexpr int32_t kReadPiece = 256 * 1024;

const std::string& BenchZip() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "orvan_bench_members.zip").string();
        if (std::filesystem::exists(p) && static_cast<int64_t>(std::filesystem::file_size(p)) >= kArchiveBytes)
            return p;
        zipFile z = zipOpen64(p.c_str(), APPEND_STATUS_CREATE);
        if (!z) return std::string();
        uint32_t seed = 99;
        std::string data(kMemberBytes, 0);
        int64_t written = 0;
        for (int i = 0; written < kArchiveBytes; ++i) {
            bool stored = i % 3 == 0;
            for (size_t k = 0; k < data.size(); ++k) {
                seed = seed * 1103515245u + 12345u;
                data[k] = stored ? static_cast<char>(seed >> 24)
                                 : static_cast<char>("etaoin shrdlu\r\n,."[(seed >> 16) % 17]);
            }
            std::string name = "folder" + std::to_string(i % 10) + "/member" + std::to_string(i) + ".bin";
            zip_fileinfo zi{};
            zipOpenNewFileInZip64(z, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                  stored ? 0 : Z_DEFAULT_COMPRESSION, 0);
            zipWriteInFileInZip(z, data.data(), static_cast<unsigned>(data.size()));
            zipCloseFileInZip(z);
            written = static_cast<int64_t>(std::filesystem::file_size(p));
        }
        zipClose(z, nullptr);
        return p;
    }();
    return path;
}

// Reads every member; the bytes read.
int64_t ReadAllMembers(const std::string& zip) {
    std::vector<char> buf(kReadPiece);
    int64_t total = 0;
    int32_t index = 0;
    DString name;
    bool folder = false;
    while (Siguiente_En_Zip(zip.c_str(), index, name, folder)) {
        if (folder) continue;
        TFicheroZVK f;
        if (!f.Abre((zip + "!/" + name.c_str()).c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario)) return -1;
        int64_t size = f.FileSize64();
        for (int64_t done = 0; done < size;) {
            int32_t n = static_cast<int32_t>(std::min<int64_t>(kReadPiece, size - done));
            if (!f.LeeBytes(buf.data(), n)) return -1;
            done += n;
        }
        total += size;
    }
    return total;
}

void BM_ZipMembersVsUnzip(benchmark::State& state) {
    const std::string& zip = BenchZip();
    if (zip.empty() || std::system("unzip -v > /dev/null 2>&1") != 0) {
        state.SkipWithError("no archive or no unzip");
        return;
    }
    std::string command = "unzip -p '" + zip + "' > /dev/null";
    double ours = 0;
    double theirs = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        bytes = ReadAllMembers(zip);
        auto t1 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed");
            return;
        }
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        theirs += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (bytes < 0) state.SkipWithError("a member could not be read");
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["unzip_s"] = theirs / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(BM_ZipMembersVsUnzip)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
