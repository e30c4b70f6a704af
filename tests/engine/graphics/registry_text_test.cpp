// Tests of the registry text reader over its registry file: present, empty and missing values and
// keys, case and separators of key paths, and a missing file.
#include "graphics/registry_text.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The fixture writes an ini file into a temporary folder and points the registry reader at it, so
// LeeRegistroTexto runs against known contents. A section heading holds root name and key path
// together, while a caller passes a root constant and a path apart. The chosen file is state
// outside the fixture, so SetUp sets it and TearDown clears it. Both tests fill the result
// beforehand, which shows whether a lookup wrote to it.
class RegistroTexto : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::Spit(dir / "registry.ini", "; device identity\n"
                                                 "[HKEY_LOCAL_MACHINE\\Ident]\n"
                                                 "OrigName = Orvan Trail 7\n"
                                                 "Empty=\n"
                                                 "\n"
                                                 "[HKEY_CURRENT_USER\\Software/Orvan]\n"
                                                 "Lang=Catal\xC3\xA0\n");
        SetRegistroTextoFichero((dir / "registry.ini").c_str());
    }
    void TearDown() override { SetRegistroTextoFichero(nullptr); }
    test_support::TempFolder folder;
    // Members are initialised in declaration order, so folder must stay above dir, which reads its
    // root.
    const fs::path dir = folder.Root();
};

TEST_F(RegistroTexto, ReadsValuesWhateverTheCaseAndSeparators) {
    struct Case {
        TClaveRaizRegistro root;
        const char* key;
        const char* value;
        const char* text;
    } cases[] = {{kHKeyLocalMachine, "\\Ident", "OrigName", "Orvan Trail 7"},
                 {kHKeyLocalMachine, "ident", "ORIGNAME", "Orvan Trail 7"},
                 {kHKeyLocalMachine, "\\Ident\\", "Empty", ""},
                 {kHKeyCurrentUser, "Software\\Orvan", "Lang", "Catal\xC3\xA0"}};
    for (const Case& c : cases) {
        // The earlier text lets the Empty row tell an empty value that was read from a result left
        // alone. Codepage 65001 is UTF-8, the encoding of the last letter of Lang.
        DString result("previous");
        result.SetCodepage(65001);
        EXPECT_TRUE(LeeRegistroTexto(c.root, DString(c.key), DString(c.value), result)) << c.key << " " << c.value;
        EXPECT_STREQ(result.c_str(), c.text) << c.key << " " << c.value;
    }
}

TEST_F(RegistroTexto, MissingKeysAndValuesLeaveTheResult) {
    // The third row asks for a key that exists under the other root.
    struct Case {
        TClaveRaizRegistro root;
        const char* key;
        const char* value;
    } cases[] = {{kHKeyLocalMachine, "\\Nothing", "OrigName"},
                 {kHKeyLocalMachine, "\\Ident", "Absent"},
                 {kHKeyCurrentUser, "\\Ident", "OrigName"},
                 {0x12345678u, "\\Ident", "OrigName"}};
    for (const Case& c : cases) {
        DString result("untouched");
        EXPECT_FALSE(LeeRegistroTexto(c.root, DString(c.key), DString(c.value), result)) << c.key << " " << c.value;
        EXPECT_STREQ(result.c_str(), "untouched");
    }
    SetRegistroTextoFichero((dir / "missing.ini").c_str());
    DString result("untouched");
    EXPECT_FALSE(LeeRegistroTexto(kHKeyLocalMachine, DString("\\Ident"), DString("OrigName"), result));
    EXPECT_STREQ(result.c_str(), "untouched");
}

} // namespace
