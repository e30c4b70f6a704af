// What the settings tests share: a private data root and program folder for each test, the raw text of
// a key, whole settings files, and the warnings raised while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/known_folders.h"
#include "base/program_log.h"
#include "settings/settings_file.h"
#include "test_support/temp_folder.h"

namespace settings_test {

// Each test gets its own data root ("home", made by the settings when first needed) and program folder
// ("program"), so that "gps.ini", its profiles and their defaults files are the test's own.
class SettingsHome : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        TCarpetasConocidas::DeleteGlobals();
        TCarpetasConocidas::Set_this_Path_Exe((program + "/program.bin").c_str());
    }
    void TearDown() override { TCarpetasConocidas::DeleteGlobals(); }

    // A file of the data root or of the program folder.
    std::string Home(const std::string& name) const { return root + "/" + name; }
    std::string Program(const std::string& name) const { return program + "/" + name; }

    const std::string root = folder.Path("home");
    const std::string program = folder.MakeFolder("program");
    test_support::ScopedEnv home{"ORVAN_HOME", root};
};

// The raw text of a key of the file, or "<missing>".
inline std::string Raw(const TConfiguracion& c, const char* seccion, const char* clave) {
    DString t;
    return c.GetPrivateProfileString2(t, seccion, clave) ? std::string(t.c_str()) : std::string("<missing>");
}

// The value of key in section of an ini text ("<missing>" when absent): a plain reading of the lines, so
// that the tests do not read the file back through the code they test.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key);

// Warnings raised while it lives, each passed on (the repeat filter's clock moves on by a minute per
// warning). Registers itself as the warning receiver and puts the previous one back.
class CapturedWarnings {
public:
    struct Warning {
        int code;
        std::string text;
        int type;
    };
    CapturedWarnings();
    ~CapturedWarnings();
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;

    std::vector<Warning> Of(int code) const;

private:
    static void Receive(void* self, int code, const char* text, int type);
    TFuncWarningOrvandal previous;
    std::vector<Warning> warnings;
};

} // namespace settings_test
