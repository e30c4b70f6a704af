// Helpers shared by the buffered-file tests: a scratch folder per test and whole-file reads/writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace files_test {

// Gives each test an empty folder of its own and moves whole files in and out of it as byte
// strings. Both helpers open in binary mode, so line ends and NUL bytes pass unchanged. The
// fixture builds the folder before the test body and deletes it afterwards, so paths made from it
// hold only during the test.
inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// A fresh folder for one test, removed afterwards.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Parameterized tests have slashes in their names, which would otherwise become nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = (std::filesystem::temp_directory_path() / ("orvan_files_" + std::to_string(::getpid()) + "_" + name))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // With an error code these calls report failure without throwing, and restoring owner
        // rights first lets a folder the test locked be deleted.
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::string P(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

} // namespace files_test
