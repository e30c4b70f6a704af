// Tests of TIniManager: lookups, the defaults layer, in-place edits, grouped and failed writes,
// recovery of a replacement copy and refused injections.
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "base/program_log.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

const std::string kFixtures = std::string(ORVAN_TEST_DATA) + "/ini/";
const char kBom[] = "\xEF\xBB\xBF";
constexpr int kBoundMs = 10000;

class IniFile : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        std::filesystem::copy_file(kFixtures + "gps.ini", P("gps.ini"));
        std::filesystem::copy_file(kFixtures + "gps.default", P("gps.default"));
    }
    // The file as written: byte-order mark, then the text.
    std::string Written(const std::string& name) {
        std::string s = Slurp(P(name));
        return s.rfind(kBom, 0) == 0 ? s.substr(3) : s;
    }
};

std::string Get(TIniManager& ini, const char* section, const char* key) {
    DString v("<none>");
    ini.GetValue(v, section, key);
    return v.c_str();
}

TEST_F(IniFile, LookupsFollowTheSyntax) {
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    EXPECT_TRUE(ini.Opened());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"General", "num_idioma", "3"},                                    // the user layer wins over the defaults
        {"General", "Key", "value  "},                                     // trailing blanks belong to the value
        {"General", "Key2", "value  "},     {"General", "Lead", "<none>"}, // a leading blank hides the line
        {"General", "key", "<none>"},                                      // keys are case-sensitive
        {"General", "stray", "<none>"},                                    // lines before any section
        {"General", "after", "broken"},                                    // a '[' line without ']' is no header
        {"Sec", "k", "first section"},                                     // first line, first section of the name
        {"sec", "k", "lower case section"}, {"Sec", "only", "<none>"},     // the second "Sec" is never consulted
        {"General", "from_default", "yes"},                                // defaults layer
        {"Defaults only", "d", "1"},        {"Nowhere", "k", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(ini, c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFile, FinalLineBreakAndBlankRuns) {
    Spit(P("a.ini"), "[S]\r\nk=v");
    {
        TIniManager ini;
        ini.Open(P("a.ini").c_str(), nullptr);
        EXPECT_EQ(std::string(ini.Text().c_str()), "[S]\r\nk=v\r\n");
        EXPECT_FALSE(ini.Modified());
    }
    std::string tail;
    for (int i = 0; i < 10; ++i)
        tail += "\r\n";
    Spit(P("b.ini"), "[S]\r\n\r\n\r\n\r\n\r\nk=v" + tail);
    TIniManager ini;
    ini.Open(P("b.ini").c_str(), nullptr);
    EXPECT_EQ(std::string(ini.Text().c_str()), "[S]\r\n\r\nk=v\r\n\r\n");
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(Get(ini, "S", "k"), "v");
    EXPECT_TRUE(ini.Flush());
    EXPECT_EQ(Written("b.ini"), "[S]\r\n\r\nk=v\r\n\r\n");
}

TEST_F(IniFile, WritesEditInPlace) {
    Spit(P("c.ini"), "; top\r\n[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n; end of B\r\n");
    TIniManager ini;
    ini.Open(P("c.ini").c_str(), nullptr);
    EXPECT_TRUE(ini.SetValue("A", "new", "x"));    // before the next header, after the blank line
    EXPECT_TRUE(ini.SetValue("A", "a", "longer")); // in place, later offsets move
    EXPECT_TRUE(ini.SetValue("B", "b", ""));
    EXPECT_TRUE(ini.SetValue("B", "c", "3")); // last section: at the end
    EXPECT_TRUE(ini.SetValue("C", "d", "4")); // new section
    EXPECT_EQ(std::string(ini.Text().c_str()),
              "; top\r\n[A]\r\na=longer\r\n\r\nnew=x\r\n[B]\r\nb=\r\n; end of B\r\nc=3\r\n[C]\r\nd=4\r\n");
    EXPECT_EQ(Get(ini, "A", "new"), "x");
    EXPECT_EQ(Get(ini, "B", "c"), "3");
    EXPECT_EQ(Get(ini, "C", "d"), "4");
    EXPECT_TRUE(ini.SetValue("A", "new", "yy"));
    EXPECT_EQ(Get(ini, "B", "b"), "");
    EXPECT_EQ(Get(ini, "C", "d"), "4");
}

TEST_F(IniFile, NewKeysOfADuplicatedSectionGoToTheFirst) {
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    ini.SetValue("Sec", "n", "1");
    std::string t = ini.Text().c_str();
    EXPECT_LT(t.find("n=1"), t.find("[sec]"));
    // Setting a key of the defaults layer puts it into the user file.
    ini.SetValue("General", "from_default", "no");
    EXPECT_EQ(Get(ini, "General", "from_default"), "no");
    EXPECT_EQ(Slurp(P("gps.default")), Slurp(kFixtures + "gps.default"));
}

TEST_F(IniFile, EqualValueWritesNothing) {
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    ini.SetValue("General", "num_idioma", "3");
    EXPECT_FALSE(ini.Modified());
}

double g_now = 1000.0;
double Clock() {
    return g_now;
}

TEST_F(IniFile, WritesAreGroupedInTenSecondWindows) {
    std::string original = Slurp(P("gps.ini"));
    {
        TIniManager ini;
        g_now = 1000.0;
        ini.SetReloj(Clock);
        ini.Open(P("gps.ini").c_str(), nullptr);
        ini.SetValue("General", "a", "1");
        g_now = 1005.0;
        ini.SetValue("General", "b", "2");
        EXPECT_EQ(Slurp(P("gps.ini")), original);
        g_now = 1012.0;
        ini.SetValue("General", "c", "3"); // more than 10 s since the last write
        EXPECT_NE(Written("gps.ini").find("c=3"), std::string::npos);
        EXPECT_FALSE(ini.Modified());
        g_now = 1015.0;
        ini.SetValue("General", "d", "4");
        EXPECT_EQ(Written("gps.ini").find("d=4"), std::string::npos);
    }
    // The destructor wrote the rest.
    EXPECT_NE(Written("gps.ini").find("d=4"), std::string::npos);
    TIniManager again;
    again.Open(P("gps.ini").c_str(), nullptr);
    EXPECT_EQ(Get(again, "General", "d"), "4");
    EXPECT_EQ(Get(again, "Sec", "k"), "first section");
}

TEST_F(IniFile, ReplacementCopyTakesThePlace) {
    Spit(P("gps.ini2"), "[General]\r\nnum_idioma=7\r\n");
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    EXPECT_EQ(Get(ini, "General", "num_idioma"), "7");
    EXPECT_FALSE(Exists(P("gps.ini2")));
    EXPECT_EQ(Slurp(P("gps.ini")), "[General]\r\nnum_idioma=7\r\n");
}

// A replacement copy cut off before its first line holds no setting: it is dropped with a log line and the
// settings stay.
TEST_F(IniFile, EmptyReplacementCopyIsIgnoredAndSaysSo) {
    for (const char* copy : {"", " \r\n\r\n", "\xEF\xBB\xBF"}) {
        test_support::CapturedProgramLog log(P("log.txt"));
        Spit(P("gps.ini"), "[General]\r\nnum_idioma=1\r\n");
        Spit(P("gps.ini2"), copy);
        TIniManager ini;
        ini.Open(P("gps.ini").c_str(), nullptr);
        EXPECT_EQ(Get(ini, "General", "num_idioma"), "1") << copy;
        EXPECT_FALSE(Exists(P("gps.ini2"))) << copy;
        EXPECT_EQ(Slurp(P("gps.ini")), "[General]\r\nnum_idioma=1\r\n") << copy;
        EXPECT_NE(log.Text().find("Empty replacement copy " + P("gps.ini2") + " ignored; " + P("gps.ini") + " kept"),
                  std::string::npos)
            << log.Text();
    }
}

TEST_F(IniFile, MissingFileTakesTheFallbackOrStartsEmpty) {
    Spit(P("template.ini"), "[T]\r\nt=1\r\n");
    {
        TIniManager ini;
        ini.Open(P("new.ini").c_str(), P("template.ini").c_str());
        EXPECT_FALSE(ini.Opened());
        EXPECT_TRUE(ini.Modified());
        EXPECT_EQ(Get(ini, "T", "t"), "1");
    }
    EXPECT_EQ(Written("new.ini"), "[T]\r\nt=1\r\n");
    TIniManager empty;
    empty.Open(P("empty.ini").c_str(), nullptr);
    EXPECT_TRUE(Exists(P("empty.ini")));
    EXPECT_EQ(Get(empty, "T", "t"), "<none>");
    // Recreate throws the file away and starts again from the template.
    empty.SetValue("X", "x", "1");
    empty.Recreate(P("empty.ini").c_str(), P("template.ini").c_str());
    EXPECT_EQ(Get(empty, "X", "x"), "<none>");
    EXPECT_EQ(Get(empty, "T", "t"), "1");
}

struct Warnings {
    std::vector<int> codes;
};
void Receive(void* user, int code, const char*, int) {
    static_cast<Warnings*>(user)->codes.push_back(code);
}
double g_warning_now = 0;
double WarningClock() {
    return g_warning_now += 100.0; // never within the repeat filter's 10 s
}

class IniWarnings : public IniFile {
protected:
    void SetUp() override {
        IniFile::SetUp();
        old = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(Receive, &w);
        Warning_Orvandal_SetClock(WarningClock);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        IniFile::TearDown();
    }
    Warnings w;
    TFuncWarningOrvandal old = nullptr;
};

TEST_F(IniWarnings, UnwritableFolderWarns46001AndStaysModified) {
    TIniManager ini;
    std::string p = dir + "/gone/gps.ini";
    ini.Open(p.c_str(), nullptr);
    ini.SetValue("S", "k", "v");
    EXPECT_FALSE(ini.Flush());
    ASSERT_FALSE(w.codes.empty());
    EXPECT_EQ(w.codes.back(), 46001);
    EXPECT_TRUE(ini.Modified());
    // Once the folder exists the change is written.
    std::filesystem::create_directories(dir + "/gone");
    EXPECT_TRUE(ini.Flush());
    EXPECT_NE(Slurp(p).find("k=v"), std::string::npos);
}

TEST_F(IniWarnings, FailedReplaceWarns46002KeepsOldFileAndStaysModified) {
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    // A folder now stands where the file was: the temporary copy cannot be renamed over it.
    std::filesystem::remove(P("gps.ini"));
    std::filesystem::create_directories(P("gps.ini") + "/inside");
    ini.SetValue("S", "k", "v");
    EXPECT_FALSE(ini.Flush());
    ASSERT_FALSE(w.codes.empty());
    EXPECT_EQ(w.codes.back(), 46002);
    EXPECT_TRUE(ini.Modified());
    EXPECT_TRUE(std::filesystem::is_directory(P("gps.ini") + "/inside"));
    std::filesystem::remove_all(P("gps.ini"));
    EXPECT_TRUE(ini.Flush());
    EXPECT_FALSE(ini.Modified());
}

TEST_F(IniFile, LineInjectionIsRefused) {
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    EXPECT_TRUE(ini.SetValue("General", "name", "a\r\n[Evil]\r\nx=1"));
    EXPECT_EQ(Get(ini, "General", "name"), "a[Evil]x=1");
    EXPECT_EQ(Get(ini, "Evil", "x"), "<none>");
    const char* bad_keys[] = {"a=b", "[Evil", "k\r\nx", ";c", " k", ""};
    for (const char* k : bad_keys)
        EXPECT_FALSE(ini.SetValue("General", k, "v")) << k;
    EXPECT_FALSE(ini.SetValue("Evil]\r\n[X", "k", "v"));
    std::string t = ini.Text().c_str();
    EXPECT_EQ(t.find("[Evil]\r\n"), std::string::npos);
}

TEST_F(IniFile, ConcurrentReadsAndWrites) {
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&ini, t] {
            for (int i = 0; i < 200; ++i) {
                std::string key = "k" + std::to_string(t) + "_" + std::to_string(i % 20);
                ini.SetValue("Threads", key.c_str(), std::to_string(i).c_str());
                DString v;
                ini.GetValue(v, "Sec", "k");
                EXPECT_STREQ(v.c_str(), "first section");
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(Get(ini, "Threads", "k3_19"), "199");
    EXPECT_EQ(Get(ini, "General", "num_idioma"), "3");
}

// A process killed while it saves leaves the old file or the new one, never a mixture.
TEST_F(IniFile, KilledWhileSavingLeavesAWholeFile) {
    std::string before = Slurp(P("gps.ini"));
    int saving[2];
    ASSERT_EQ(pipe(saving), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(saving[0]);
        TIniManager ini;
        ini.Open(P("gps.ini").c_str(), nullptr);
        std::string big(20000, 'x');
        for (int i = 0;; ++i) {
            ini.SetValue("Big", "v", (big + std::to_string(i % 2)).c_str());
            ini.Flush();
            // After a few whole saves the parent is told that saving goes on.
            if (i == 3 && write(saving[1], "s", 1) != 1) _exit(1);
        }
    }
    close(saving[1]);
    // Killed as soon as it is saving over and over, not after some guessed time.
    pollfd wait_for{saving[0], POLLIN, 0};
    EXPECT_EQ(poll(&wait_for, 1, kBoundMs), 1);
    kill(child, SIGKILL);
    close(saving[0]);
    int status = 0;
    waitpid(child, &status, 0);
    std::string after = Slurp(P("gps.ini"));
    if (after != before) {
        std::string t = after.rfind(kBom, 0) == 0 ? after.substr(3) : after;
        size_t at = t.find("v=");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(t.size(), before.size() + std::string("[Big]\r\nv=").size() + 20001 + 2);
    }
    TIniManager ini;
    ini.Open(P("gps.ini").c_str(), nullptr);
    EXPECT_EQ(Get(ini, "Sec", "k"), "first section");
}

} // namespace
