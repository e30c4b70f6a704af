// What every test executable shares for the files and environment a test runs in: a private temporary folder
// removed afterwards, whole-file reads and writes, and environment variables set for one scope.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A folder of its own (mode 0700) in the system's temporary folder, made when constructed and removed with
// all it holds when destroyed, also where a test took the permissions away from a folder or file inside it.
// Its name carries the running test's name and a random part, so that tests running at once never meet.
// Owned by the test that makes it; one thread at a time.
class TempFolder {
public:
    // tag: the start of the folder's name; empty: the running test's suite and name.
    explicit TempFolder(std::string_view tag = {});
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, without a final '/'.
    const std::string& Root() const { return root; }
    // name inside the folder ("sub/a.txt" names a file in a subfolder, which is not made).
    std::string Path(std::string_view name) const;
    // Makes the subfolder name (with its parents) and returns its path.
    std::string MakeFolder(std::string_view name) const;

private:
    std::string root;
};

// One TempFolder for the whole test process, made on first use and removed at exit: for names that a test
// only needs to be private (a missing file, a file written once).
TempFolder& ProcessTempFolder();

// A fixture with a fresh TempFolder for each test: dir is its path, P(name) a name inside it.
class TempFolderTest : public ::testing::Test {
protected:
    std::string P(std::string_view name) const { return folder.Path(name); }

    TempFolder folder;
    const std::string dir = folder.Root();
};

// The whole file as bytes; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);
std::vector<uint8_t> SlurpBytes(const std::filesystem::path& path);
// Writes bytes as the whole file, making its folders first; a failure fails the running test.
void Spit(const std::filesystem::path& path, std::string_view bytes);
void Spit(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
inline bool Exists(const std::filesystem::path& path) {
    return std::filesystem::exists(path);
}

// The names of the save copies beside target still on disk (target's name + ".$$$", with or without the
// writer's process number and random letters after it), sorted.
std::vector<std::string> TempCopiesBeside(const std::filesystem::path& target);

// Writes that would make any file of this process longer than max_bytes fail (EFBIG) until destroyed: a full
// disk that works for root too. SIGXFSZ is ignored meanwhile; both are put back afterwards.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(uint64_t max_bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    uint64_t saved_soft = 0;
    void (*saved_handler)(int) = nullptr;
};

// Sets (or, with no value, removes) one environment variable until destroyed, then puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::optional<std::string> saved;
};

} // namespace test_support
