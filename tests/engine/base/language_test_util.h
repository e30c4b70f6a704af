// Helpers of the language tests: UTF-16 language files written from UTF-8 text, a private application-data
// folder (where the cache goes) per test, and the program log captured into a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/known_folders.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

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
    std::string bytes = bom ? "\xFF\xFE" : "";
    for (char16_t u : Utf16(crlf)) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    test_support::Spit(path, bytes);
}

using test_support::Slurp;

// A fresh folder per test that is also the application-data folder (the cache's place), and a program
// log of its own; both restored afterwards.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        saved_appdata = TCarpetasConocidas::Ret_Path_AppData().c_str();
        TCarpetasConocidas::Set_this_Path_de_AppData(dir.c_str());
        log = std::make_unique<test_support::CapturedProgramLog>((dir / "log.txt").string(), true);
    }
    void TearDown() override {
        log.reset();
        TCarpetasConocidas::Set_this_Path_de_AppData(saved_appdata.c_str());
    }
    std::string Log() const { return log->Text(); }
    fs::path Cache() const { return dir / "idioma.fst"; }

    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    std::string saved_appdata;
    std::unique_ptr<test_support::CapturedProgramLog> log;
};

} // namespace language_test
