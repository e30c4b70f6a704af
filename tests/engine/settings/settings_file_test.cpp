// The settings file over the ini manager: where Init opens it, what was set before, saving and
// reading back, memory-only files and use from many threads.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/known_folders.h"
#include "settings/typed_settings.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Slurp;

// Each test gets its own data root, made by the settings when first needed.
class SettingsFile : public ::testing::Test {
protected:
    // Fixture members are built before SetUp runs, so ORVAN_HOME already points at this test's
    // root when the folder globals are dropped. Dropping them again in TearDown keeps that root
    // from reaching the next test.
    void SetUp() override { TCarpetasConocidas::DeleteGlobals(); }
    void TearDown() override { TCarpetasConocidas::DeleteGlobals(); }

    // The order of these members matters: root is built from folder, and home from root.
    // Destruction runs in reverse, so the environment override ends before the folder object goes.
    test_support::TempFolder folder;
    const std::string root = folder.Path("home");
    test_support::ScopedEnv home{"ORVAN_HOME", root};
};

// Reads the key's text through the file object, not through a bound variable. The marker tells an
// absent key from one with an empty value.
std::string Get(const TConfiguracion& c, const char* s, const char* k) {
    DString v;
    return c.GetPrivateProfileString2(v, s, k) ? std::string(v.c_str()) : std::string("<missing>");
}

TEST_F(SettingsFile, InitOpensTheFileInTheDataRoot) {
    {
        // The inner scope ends the life of n and then c, so the file is complete before a second
        // object opens it.
        TConfiguracion c("gps.ini", 0);
        TintConfig n(true, "Directorios", "num_temp", &c, 1);
        n = 5; // before Init: kept and then written into the file
        c.Init();
        EXPECT_TRUE(c.Abierto());
        EXPECT_EQ(std::string(c.Nombre()), root + "/gps.ini");
        EXPECT_TRUE(std::filesystem::exists(root + "/gps.ini"));
        EXPECT_EQ(Get(c, "Directorios", "num_temp"), "5");
        n = 6;
        EXPECT_TRUE(c.Flush());
        // Checks the bytes on disk, including the CRLF line ends, without going through the
        // settings code.
        EXPECT_NE(Slurp(root + "/gps.ini").find("[Directorios]\r\nnum_temp=6\r\n"), std::string::npos);
        n = 7; // saved by the destructor
    }
    TConfiguracion again("gps.ini", 0);
    // The default is 1, so a reading of 7 can only have come from the file.
    TintConfig n(true, "Directorios", "num_temp", &again, 1);
    again.Init();
    EXPECT_EQ(n.GetValor(), 7);
}

TEST_F(SettingsFile, AbsoluteNameStaysAndDefaultsLayerAnswers) {
    // The defaults file shares the stem and folder of mine.ini. It answers for k until the file
    // gets a value of its own.
    test_support::Spit(root + "/elsewhere/mine.default", "[S]\r\nk=from default\r\n");
    std::string name = root + "/elsewhere/mine.ini";
    TConfiguracion c(name.c_str(), 0);
    c.Init();
    EXPECT_EQ(std::string(c.Nombre()), name);
    EXPECT_EQ(Get(c, "S", "k"), "from default");
    c.WritePrivateProfileString2("S", "k", "mine");
    EXPECT_EQ(Get(c, "S", "k"), "mine");
}

TEST_F(SettingsFile, MemoryOnlyNeverTouchesTheDisk) {
    TConfiguracion c("memory.ini", 1);
    TintConfig v(true, "S", "K", &c, 3);
    c.Init();
    v = 9;
    EXPECT_EQ(v.GetValor(), 9);
    EXPECT_FALSE(c.Abierto());
    // The value 9 lives only in the bound variable; the ini text never receives it, yet Flush
    // still reports success.
    EXPECT_EQ(Get(c, "S", "K"), "<missing>");
    EXPECT_TRUE(c.Flush());
    EXPECT_FALSE(std::filesystem::exists(root + "/memory.ini"));
}

TEST_F(SettingsFile, ManyThreadsReadAndWrite) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    std::vector<std::unique_ptr<TintConfig>> vars;
    for (int i = 0; i < 8; ++i) {
        static const char* keys[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"};
        vars.push_back(std::make_unique<TintConfig>(true, "T", keys[i], &c, 0));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&vars, t] {
            // Thread t writes key t and reads key t + 4, so thread 3 writes k3 and reads k7. No
            // variable is shared between threads; what they contend for is c.
            for (int i = 1; i <= 300; ++i) {
                *vars[static_cast<size_t>(t)] = i;
                (void)vars[static_cast<size_t>(t + 4)]->GetValor();
            }
        });
    // Joining first ensures that each writer's last value, 300, is set before Flush.
    for (std::thread& th : threads)
        th.join();
    EXPECT_TRUE(c.Flush());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(Get(c, "T", ("k" + std::to_string(t)).c_str()), "300");
}

TEST_F(SettingsFile, BoundSettingsBySectionAndKey) {
    TConfiguracion c("gps.ini", 0);
    c.Init();
    TintConfig first(true, "S", "K", &c, 1);
    // Both variables bind the same section and key with different defaults. Access by name reaches
    // the first: resetting gives its default 1, not 2.
    TintConfig second(true, "S", "K", &c, 2);
    EXPECT_TRUE(c.SetValorStr("S", "K", "5"));
    EXPECT_EQ(first.GetValor(), 5);
    EXPECT_EQ(Get(c, "S", "K"), "5");
    DString t;
    EXPECT_TRUE(c.GetValorStr("S", "K", t));
    EXPECT_STREQ(t.c_str(), "5");
    EXPECT_TRUE(c.SetValorDefault("S", "K"));
    EXPECT_EQ(first.GetValor(), 1);
    EXPECT_FALSE(c.SetValorStr("S", "k", "5")); // case-sensitive
    EXPECT_FALSE(c.GetValorStr("T", "K", t));
    EXPECT_FALSE(c.SetValorDefault("T", "K"));
}

} // namespace
