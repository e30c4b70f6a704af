// Helpers of the language tests: UTF-16 language files written from UTF-8 text, a private application-data
// folder (where the cache goes) per test, and the program log captured into a file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/known_folders.h"
#include "base/program_log.h"

namespace language_test {

namespace fs = std::filesystem;

// UTF-8 (BMP only) to UTF-16 units.
inline std::u16string Utf16(const std::string& s) {
    std::u16string w;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            w.push_back(c);
            i += 1;
        } else if ((c & 0xE0) == 0xC0) {
            w.push_back(static_cast<char16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
        } else {
            w.push_back(static_cast<char16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
            i += 3;
        }
    }
    return w;
}

// Writes text as a language file: byte-order mark FF FE, UTF-16LE, every '\n' as CR LF.
inline void WriteLanguageFile(const fs::path& path, const std::string& text, bool bom = true) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (bom) out.write("\xFF\xFE", 2);
    for (char16_t u : Utf16(crlf)) {
        char b[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        out.write(b, 2);
    }
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder per test that is also the application-data folder (the cache's place), and a program
// log of its own; both restored afterwards.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("orvan_language_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        saved_appdata = TCarpetasConocidas::Ret_Path_AppData().c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData(dir.c_str());
        previous_log = TRegistra::GetProgramLog();
        log = std::make_unique<TRegistra>((dir / "log.txt").c_str(), true, false, true);
        log->Inicia();
        TRegistra::SetProgramLog(log.get());
    }
    void TearDown() override {
        TRegistra::SetProgramLog(previous_log);
        log.reset();
        TCarpetasConocidas::Set_this_Path_de_AppData(saved_appdata.c_str());
        fs::remove_all(dir);
    }
    std::string Log() const { return ReadFile(dir / "log.txt"); }
    fs::path Cache() const { return dir / "idioma.fst"; }

    fs::path dir;
    std::string saved_appdata;
    TRegistra* previous_log = nullptr;
    std::unique_ptr<TRegistra> log;
};

} // namespace language_test
