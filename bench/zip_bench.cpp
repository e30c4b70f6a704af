// Reading every member of a 200 MB zip archive through TFicheroZVK (the zip back end and its
// directory cache) against two peers: Info-ZIP's "unzip -p archive > /dev/null" (a process with its
// own inflater) and minizip's unzip API in process (zlib's inflate, what a program linking zlib
// does). The archive is written once into the temporary folder: a third of its bytes stored members
// of noise (as pictures are), the rest deflated members of text-like bytes. All three must give the
// same bytes: their count and the CRC-32 of all members one after the other in the archive's
// directory order (the engine lists members by name; for the check it reads them in that order).
#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/buffered_file.h"
#include "base/zip_member.h"
#include "bench_pairs.h"

namespace {

constexpr int64_t kArchiveBytes = 200LL * 1024 * 1024;
constexpr size_t kMemberBytes = 1 << 20;
constexpr int32_t kReadPiece = 256 * 1024;

const std::string& BenchZip() {
    static const std::string path = [] {
        std::string p = orvan_bench::TempFile("members.zip");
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
            written += static_cast<int64_t>(stored ? data.size() : data.size() / 2);
        }
        zipClose(z, nullptr);
        return p;
    }();
    return path;
}

// The bytes read and their CRC-32, member after member.
struct Bytes {
    int64_t count = 0;
    uLong crc = crc32(0, Z_NULL, 0);
    void Add(const char* p, size_t n, bool checksum) {
        count += static_cast<int64_t>(n);
        if (checksum) crc = crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
    }
};

// Reads one member through the buffered file.
bool ReadMember(const std::string& zip, const char* name, std::vector<char>& buf, Bytes& r, bool checksum) {
    TFicheroZVK f;
    if (!f.Abre((zip + "!/" + name).c_str(), TFicheroZVK::kLee | TFicheroZVK::kBinario)) return false;
    const int64_t size = f.FileSize64();
    for (int64_t done = 0; done < size;) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(kReadPiece, size - done));
        if (!f.LeeBytes(buf.data(), n)) return false;
        r.Add(buf.data(), static_cast<size_t>(n), checksum);
        done += n;
    }
    return true;
}

// Every member in the order the engine lists them (by name).
Bytes ReadOurs() {
    const std::string& zip = BenchZip();
    std::vector<char> buf(kReadPiece);
    Bytes r;
    int32_t index = 0;
    DString name;
    bool folder = false;
    while (Siguiente_En_Zip(zip.c_str(), index, name, folder))
        if (!folder && !ReadMember(zip, name.c_str(), buf, r, false)) return {-1};
    return r;
}

// The member names in the archive's directory order, the order of both peers' output.
std::vector<std::string> DirectoryOrder() {
    std::vector<std::string> names;
    unzFile z = unzOpen64(BenchZip().c_str());
    if (!z) return names;
    char name[512];
    for (int at = unzGoToFirstFile(z); at == UNZ_OK; at = unzGoToNextFile(z))
        if (unzGetCurrentFileInfo64(z, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back(name);
    unzClose(z);
    return names;
}

// Every member through the engine in directory order, with the CRC-32 of all: for the checks.
Bytes ReadOursInDirectoryOrder() {
    const std::string& zip = BenchZip();
    std::vector<char> buf(kReadPiece);
    Bytes r;
    for (const std::string& name : DirectoryOrder())
        if (!ReadMember(zip, name.c_str(), buf, r, true)) return {-1};
    return r;
}

Bytes ReadMinizip(bool checksum) {
    std::vector<char> buf(kReadPiece);
    Bytes r;
    unzFile z = unzOpen64(BenchZip().c_str());
    if (!z) return {-1};
    for (int at = unzGoToFirstFile(z); at == UNZ_OK; at = unzGoToNextFile(z)) {
        if (unzOpenCurrentFile(z) != UNZ_OK) {
            r.count = -1;
            break;
        }
        int n;
        while ((n = unzReadCurrentFile(z, buf.data(), kReadPiece)) > 0)
            r.Add(buf.data(), static_cast<size_t>(n), checksum);
        if (n < 0 || unzCloseCurrentFile(z) != UNZ_OK) {
            r.count = -1;
            break;
        }
    }
    unzClose(z);
    return r;
}

// unzip's output read through a pipe, for the check.
Bytes ReadUnzipOutput() {
    Bytes r;
    FILE* p = popen(("unzip -p '" + BenchZip() + "'").c_str(), "r");
    if (!p) return {-1};
    std::vector<char> buf(kReadPiece);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.Add(buf.data(), n, true);
    if (pclose(p) != 0) r.count = -1;
    return r;
}

void BM_Zip_Ours(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = ReadOurs().count;
    if (bytes < 0) state.SkipWithError("a member could not be read");
    state.SetBytesProcessed(bytes * state.iterations());
}

void BM_Zip_Minizip(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state)
        bytes = ReadMinizip(false).count;
    if (bytes < 0) state.SkipWithError("a member could not be read");
    state.SetBytesProcessed(bytes * state.iterations());
}

void BM_Zip_Unzip(benchmark::State& state) {
    const std::string command = "unzip -p '" + BenchZip() + "' > /dev/null";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("unzip failed or is missing");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(BM_Zip_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zip_Minizip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zip_Unzip)->UseManualTime()->Unit(benchmark::kMillisecond);

orvan_bench::Verdict SameBytes(const Bytes& ours, const Bytes& peer) {
    return orvan_bench::SameCounts(
        {{"bytes", ours.count, peer.count},
         {"CRC-32 of the members", static_cast<int64_t>(ours.crc), static_cast<int64_t>(peer.crc)}});
}

const bool kPairs =
    orvan_bench::Pair("read every member of a 200 MB zip", "BM_Zip_Ours", "BM_Zip_Unzip", "unzip -p",
                      [] { return SameBytes(ReadOursInDirectoryOrder(), ReadUnzipOutput()); }) &&
    orvan_bench::Pair("read every member of a 200 MB zip (zlib)", "BM_Zip_Ours", "BM_Zip_Minizip", "minizip",
                      [] { return SameBytes(ReadOursInDirectoryOrder(), ReadMinizip(true)); });

} // namespace
