// Tests of the program log (entry layout, banner, nesting, rotation, dated and numbered files, many threads at
// once) and of Warning_Orvandal (thread prefix, repeat filter, receiver). Logs are written into temporary
// folders and read back.
#include "base/program_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "platform/system_clock.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Longest wait, in milliseconds, of a Logger thread for its start event. It keeps a thread from
// waiting forever if the test ends before it sets the event.
constexpr uint32_t kBoundMs = 5000;

using test_support::Slurp;

// A fresh folder per test, and no program log around the test (restored afterwards).
class ProgramLog : public ::testing::Test {
protected:
    // The program log is one pointer for the whole process. It is cleared so that the first log a
    // test makes takes its place, whatever was set before.
    void SetUp() override {
        previous = TRegistra::GetProgramLog();
        TRegistra::SetProgramLog(nullptr);
    }
    // The receiver and the clock are global as well. Left set, they would still be called by
    // warnings raised in later tests.
    void TearDown() override {
        TRegistra::SetProgramLog(previous);
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
    std::string File(const char* name) const { return temp.Path(name); }

    TRegistra* previous = nullptr;
    // Must stay declared before folder, which is initialised from it: members are built in the
    // order of their declaration.
    test_support::TempFolder temp;
    const fs::path folder = temp.Root();
};

// Replaces every local date and time "YYYY-MM-DD hh:mm:ss" with "<stamp>".
std::string MaskStamps(const std::string& text) {
    // In this form 'd' matches one digit and every other character matches itself. Only the shape
    // is checked, so 9999-99-99 99:99:99 would pass too.
    static const char kForm[] = "dddd-dd-dd dd:dd:dd";
    // The sizeof counts the closing zero, so one is taken off: 19 characters.
    constexpr size_t kLen = sizeof kForm - 1;
    auto isStamp = [&](size_t at) {
        if (at + kLen > text.size()) return false;
        for (size_t i = 0; i < kLen; ++i) {
            char c = text[at + i];
            if (kForm[i] == 'd' ? (c < '0' || c > '9') : c != kForm[i]) return false;
        }
        return true;
    };
    std::string out;
    // A match skips all 19 characters at once; otherwise one character is copied and the search
    // goes on from the next.
    for (size_t i = 0; i < text.size();) {
        if (isStamp(i)) {
            out += "<stamp>";
            i += kLen;
        } else {
            out += text[i++];
        }
    }
    return out;
}

TEST_F(ProgramLog, NothingIsWrittenBeforeALogExistsOrIsStarted) {
    // With no program log and no receiver set, both calls have nowhere to write and must simply
    // return.
    RegistraComun("lost", true);
    Warning_Orvandal(1, "lost too", 1);
    std::string path = File("early.txt");
    // The second argument makes the log quiet: no banner and no closing entry, so the file holds
    // just the test's own entries.
    TRegistra log(path.c_str(), true);
    EXPECT_EQ(TRegistra::GetProgramLog(), &log); // the first log made becomes the program log
    RegistraComun("before Inicia", false);
    EXPECT_FALSE(fs::exists(path));
    log.Inicia();
    RegistraComun("after", false);
    // The entry made before Inicia is lost, not kept back and written later. The file is read
    // while the log is still open, so an entry must be on disk when the call returns.
    EXPECT_EQ(Slurp(path), "\r\nafter");
}

TEST_F(ProgramLog, StartBannerEntriesNestingAndClosingEntry) {
    std::string path = File("orvandal_log.txt");
    {
        TRegistra log(path.c_str());
        log.Inicia();
        log.Escribe("plain", false);
        // Each nesting level adds three blanks to the two that follow a stamp, so level 2 gives 2
        // + 2 * 3 = 8 blanks before "nested".
        log.nesting = 2;
        log << "nested\n"; // the final line feed is dropped
        log.nesting = 0;
        log.Escribe("crlf\r\n", true); // only the line feed goes: the CR stays
    }
    // Each entry starts with its line break instead of ending with it. The last one, "fin", is
    // written as the log goes out of scope, so the file is read only after that block.
    std::string expected = "\r\n<stamp>  " + std::string(64, '*') +
                           "\r\n<stamp> Start\r"
                           "\r\nplain"
                           "\r\n<stamp>        nested"
                           "\r\n<stamp>  crlf\r"
                           "\r\n<stamp>  fin\r";
    EXPECT_EQ(MaskStamps(Slurp(path)), expected);
}

// The instant that the stamp of a log's one entry (CR LF first) names, read as UTC; -1 without a stamp.
std::time_t StampedSeconds(const std::string& text) {
    std::tm parts{};
    // The + 2 steps over the CR LF, and the size test keeps that offset inside the string. All six
    // fields must be read, or there is no stamp.
    if (text.size() < 2 || std::sscanf(text.c_str() + 2, "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon,
                                       &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
        return -1;
    // A tm counts years from 1900 and months from 0, so 2014-03 becomes 114 and 2.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // Reads the fields as UTC, so the time zone of the machine running the test has no effect;
    // mktime would apply it.
    return timegm(&parts);
}

TEST_F(ProgramLog, StampIsTheUtcClockPlusTheZoneDifference) {
    std::string path = File("zone.txt");
    TDifTemps saved = Get_Diferencia_Horaria();
    // In seconds: 18000 + 1800 = 19800.
    constexpr double kDifference = 5 * 3600 + 30 * 60; // a zone of +5:30
    Set_Diferencia_Horaria(TDifTemps(kDifference));
    // Read the bounds from the clock the log reads: std::time may come from a coarser clock that lags
    // it by a few milliseconds across a second boundary.
    const auto now = [] {
        TTemps64_UTC t;
        t.Set_Ahora();
        // A stamp has no fraction of a second, so the bounds are cut to whole seconds too.
        // Otherwise a stamp made in the same second could lie below the lower bound.
        return static_cast<std::time_t>(std::floor(t.segs));
    };
    std::time_t before = now();
    {
        TRegistra log(path.c_str(), true);
        log.Inicia();
        log.Escribe("zoned", true);
    }
    std::time_t after = now();
    // Put back before the first assertion, because a failed ASSERT leaves the test at once and
    // would carry the changed difference into later tests.
    Set_Diferencia_Horaria(saved);
    std::string text = Slurp(path);
    ASSERT_EQ(MaskStamps(text), "\r\n<stamp>  zoned");
    std::time_t stamped = StampedSeconds(text);
    // The stamp shows local time but was read as UTC, so it lies 19800 s ahead of the clock. The
    // entry was written between the two clock readings, which gives both bounds.
    EXPECT_GE(stamped, before + static_cast<std::time_t>(kDifference));
    EXPECT_LE(stamped, after + static_cast<std::time_t>(kDifference));
}

TEST_F(ProgramLog, QuietLogWritesNoBannerAndNoClosingEntry) {
    std::string path = File("quiet.txt");
    {
        TRegistra log(path.c_str(), true);
        log.Inicia();
        log.Escribe("only", false);
    }
    EXPECT_EQ(Slurp(path), "\r\nonly");
}

TEST_F(ProgramLog, ProgramLogFileGoesIntoTheLogFolder) {
    TCarpetasConocidas::Set_this_Path_de_AppData(folder.c_str());
    {
        TRegistra log("orvandal_log.txt"); // the engine's own program log: all four options off
        log.Inicia();
        // The log was given a bare name, and GetFileName returns the full path it was placed at.
        EXPECT_EQ(log.GetFileName(), File("orvandal_log.txt"));
        RegistraComun("through the program log", true);
    }
    TCarpetasConocidas::Set_this_Path_de_AppData("");
    EXPECT_EQ(MaskStamps(Slurp(File("orvandal_log.txt"))),
              "\r\n<stamp>  " + std::string(64, '*') + "\r\n<stamp> Start\r" + "\r\n<stamp>  through the program log" +
                  "\r\n<stamp>  fin\r");
}

TEST_F(ProgramLog, WhichNamesArePlacedInTheLogFolder) {
    // The folder "other" is never made. The test compares names and writes no entry, so the file
    // need not be openable.
    std::string elsewhere = (folder / "other" / "abs.txt").string();
    struct Case {
        std::string name;
        bool onlyEmpty;
        std::string expected;
    };
    const Case cases[] = {
        {"rel.txt", false, File("rel.txt")},
        {"sub\\rel2.txt", false, File("rel2.txt")}, // only the file name goes into the folder
        {elsewhere, false, elsewhere},
        {elsewhere, true, elsewhere},
        {"rel.txt", true, "rel.txt"}, // with the option only an empty name is placed
    };
    TCarpetasConocidas::Set_this_Path_de_AppData(folder.c_str());
    for (const Case& c : cases) {
        // The third argument is the option that limits the placing to an empty name. The logs are
        // quiet, so starting them adds no banner.
        TRegistra log(c.name.c_str(), true, c.onlyEmpty);
        log.Inicia();
        EXPECT_EQ(log.GetFileName(), c.expected) << c.name << " " << c.onlyEmpty;
    }
    TCarpetasConocidas::Set_this_Path_de_AppData("");
}

TEST_F(ProgramLog, RotatesPast499997BytesIntoTheOldFileAndStartsWithOneBlank) {
    std::string path = File("rot.txt");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    // "\r\n" + 499995 bytes = 499997: not yet past the limit.
    std::string big(499995, 'x');
    log.Escribe(big.c_str(), false);
    EXPECT_EQ(fs::file_size(path), 499997u);
    EXPECT_FALSE(fs::exists(File("rot.OLD")));
    log.Escribe("A", false); // 500000 bytes: rotates after this entry
    // The entry that passes the limit still goes into the old file: 499997 + 2 for CR LF + 1 for
    // "A" = 500000 bytes. Rotation comes after a whole entry, so no entry is split between two
    // files.
    ASSERT_TRUE(fs::exists(File("rot.OLD")));
    EXPECT_EQ(fs::file_size(File("rot.OLD")), 500000u);
    // The blank belongs to the new file and stays there: the next entry is appended after it.
    EXPECT_EQ(Slurp(path), " ");
    log.Escribe("B", false);
    EXPECT_EQ(Slurp(path), " \r\nB");
}

TEST_F(ProgramLog, RotationCanBeTurnedOff) {
    std::string path = File("norot.txt");
    // The fourth argument turns rotation off.
    TRegistra log(path.c_str(), true, false, true);
    log.Inicia();
    std::string big(500000, 'y');
    log.Escribe(big.c_str(), false);
    log.Escribe("more", false);
    EXPECT_FALSE(fs::exists(File("norot.OLD")));
    // Each entry costs its text plus two bytes for CR LF: 500000 + 2, then 4 + 2.
    EXPECT_EQ(fs::file_size(path), 500002u + 6u);
}

TEST_F(ProgramLog, LogThatCannotBeMovedAsideKeepsItsContentAndRaisesNothing) {
    std::string path = File("stuck.txt");
    // A non-empty folder in the place of the old file: it can be neither deleted nor replaced.
    fs::create_directories(folder / "stuck.OLD" / "keep");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    // With CR LF this makes 500000 bytes, past the limit, so the first entry already calls for a
    // rotation. The file is still too long at the second entry.
    std::string big(499998, 'z');
    EXPECT_NO_THROW(log.Escribe(big.c_str(), false));
    EXPECT_NO_THROW(log.Escribe("after", false));
    // When the move fails, the log goes on appending to the same file; neither the long entry nor
    // the next one is lost.
    EXPECT_EQ(Slurp(path), "\r\n" + big + "\r\nafter");
    EXPECT_TRUE(fs::is_directory(folder / "stuck.OLD" / "keep"));
}

TEST_F(ProgramLog, DatedNameWritesToTodaysUtcFile) {
    // The log replaces __DATE__ in the name with the date, and the underscore before it stays. On
    // 5 March 2014 the file would be day_2014-03-05.txt.
    std::string path = File("day___DATE__.txt");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    log.Escribe("today", false);
    std::time_t now = std::time(nullptr);
    std::tm t = *std::gmtime(&now);
    char date[32];
    // The month and day are padded to two digits, the month after adding 1, as tm counts it from
    // 0.
    std::snprintf(date, sizeof date, "%d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    EXPECT_EQ(Slurp(File(("day_" + std::string(date) + ".txt").c_str())), "\r\ntoday");
}

TEST_F(ProgramLog, UnopenableFileFallsBackToNumberedFilesDroppingThatEntry) {
    // A folder cannot be opened as the log file.
    fs::create_directories(folder / "busy.txt");
    std::string path = File("busy.txt");
    // The fifth argument turns on the numbered files.
    TRegistra log(path.c_str(), true, false, false, true);
    log.Inicia();
    // This entry finds out that the file cannot be opened and is lost in doing so. The numbered
    // name serves from the next entry on.
    log.Escribe("dropped", false);
    log.Escribe("kept", false);
    EXPECT_EQ(Slurp(File("busy-01.txt")), "\r\nkept");

    TRegistra noFallback(path.c_str(), true);
    noFallback.Inicia();
    noFallback.Escribe("nowhere", false); // dropped, nothing raised
}

TEST_F(ProgramLog, NumberedFallbackWithEveryNumberTakenAppendsToTheLast) {
    fs::create_directories(folder / "full.txt");
    // Fills every number the fallback can use, 01 to 99, with a file that has content of its own.
    for (int n = 1; n <= 99; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "full-%02d.txt", n);
        test_support::Spit(folder / name, "old");
    }
    TRegistra log(File("full.txt").c_str(), true, false, false, true);
    log.Inicia();
    log.Escribe("dropped", false);
    log.Escribe("kept", false);
    // The last file is appended to, not emptied, so its old text stays in front of the new entry.
    // File 98 shows that no earlier number was touched.
    EXPECT_EQ(Slurp(File("full-99.txt")), "old\r\nkept");
    EXPECT_EQ(Slurp(File("full-98.txt")), "old");
}

// Waits for its event, then writes count entries of the form "T<id>-<i> " and 40 copies of a
// letter of its own, 'a' for id 0, 'b' for id 1 and so on. Text of another thread inside a line
// therefore shows as a wrong letter. The log is held by reference and must outlive the thread.
class Logger : public TThreadZVK {
public:
    Logger(TRegistra& log, int id, int count) : TThreadZVK("Logger"), log(log), id(id), count(count) {}
    void Run() override {
        go.WaitForSingleObject(kBoundMs);
        for (int i = 0; i < count; ++i) {
            std::string text = "T" + std::to_string(id) + "-" + std::to_string(i) + " " + std::string(40, 'a' + id);
            log.Escribe(text.c_str(), true);
        }
    }
    TRegistra& log;
    int id;
    int count;
    TEventZVK go;
};

TEST_F(ProgramLog, ManyThreadsLoggingAtOnceLoseNoEntryAndInterleaveNoLine) {
    std::string path = File("busy_log.txt");
    TRegistra log(path.c_str(), true);
    TRegistra::SetProgramLog(nullptr); // the thread start lines go elsewhere
    log.Inicia();
    constexpr int kThreads = 6;
    constexpr int kEntries = 150;
    std::vector<std::unique_ptr<Logger>> loggers;
    for (int i = 0; i < kThreads; ++i) {
        loggers.push_back(std::make_unique<Logger>(log, i, kEntries));
        ASSERT_TRUE(loggers.back()->Start());
    }
    // The threads are released only after all of them have started, so that their writing
    // overlaps. Setting each event right after Start could let the first finish before the last
    // begins.
    for (auto& l : loggers)
        l->go.SetEvent();
    // Every thread must be done before the file is read and before the loggers and the log are
    // destroyed.
    for (auto& l : loggers)
        l->WaitEnd(-1);

    std::string text = MaskStamps(Slurp(path));
    std::set<std::string> seen;
    size_t start = 0;
    ASSERT_EQ(text.compare(0, 2, "\r\n"), 0);
    // With the leading CR LF gone, CR LF only stands between two entries, and the loop can split
    // on it.
    text = text.substr(2);
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        std::string one = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "<stamp>  T<id>-<n> " and 40 letters of the thread.
        ASSERT_EQ(one.compare(0, 10, "<stamp>  T"), 0) << one;
        // The text "<stamp>  T" takes 10 characters, so the id starts at index 10. In "<stamp>
        // T3-27 ddd..." the blank is found at 14, and the 4 characters from 10 on give the key
        // "3-27".
        size_t blank = one.find(' ', 10);
        ASSERT_NE(blank, std::string::npos) << one;
        // Reads a single digit, so kThreads must not go above 10.
        int id = one[10] - '0';
        ASSERT_TRUE(id >= 0 && id < kThreads) << one;
        EXPECT_EQ(one.substr(blank + 1), std::string(40, static_cast<char>('a' + id))) << one;
        // The insert reports false for a key already seen, so an entry written twice fails here.
        EXPECT_TRUE(seen.insert(one.substr(10, blank - 10)).second) << one;
        // No CR LF follows the last entry, which is how the loop ends.
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // Together with the check for duplicates, 6 * 150 = 900 different keys mean that each entry
    // arrived exactly once.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEntries));
}

// ---------------------------------------------------------------------------------------------------------------
// Warnings

struct Received {
    int code;
    std::string text;
    int type;
};
// Shared by the warning tests, which clear it before use. Its address also serves as the user
// pointer that Receive checks.
std::vector<Received> g_received;
// Time in seconds returned by the test clock; a test moves it by assignment.
double g_now = 1000.0;

void Receive(void* user, int code, const char* text, int type) {
    EXPECT_EQ(user, &g_received);
    g_received.push_back({code, text, type});
}

TEST_F(ProgramLog, WarningsAreLoggedAndPassedOnWithTypes3And4Mapped) {
    std::string path = File("warn.txt");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    g_received.clear();
    Warning_Orvandal(7, "not passed on", 1); // no receiver yet: logged only
    Warning_Orvandal_SetReceiver(Receive, &g_received);
    EXPECT_EQ(Warning_Orvandal_GetReceiver(), &Receive);
    Warning_Orvandal(34001, "missing text", 1);
    Warning_Orvandal(8, "type three", 3);
    Warning_Orvandal(9, "type four", 4);
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].code, 34001);
    EXPECT_EQ(g_received[0].text, "missing text");
    EXPECT_EQ(g_received[0].type, 1);
    // Type 3 arrives as 0 and type 4 as 1, while type 1 above arrives unchanged.
    EXPECT_EQ(g_received[1].type, 0);
    EXPECT_EQ(g_received[2].type, 1);
    std::string text = Slurp(path);
    // Warnings are logged with or without a receiver. The two blanks in front are those that
    // follow a stamp.
    EXPECT_NE(text.find("  not passed on"), std::string::npos);
    EXPECT_NE(text.find("  missing text"), std::string::npos);
}

TEST_F(ProgramLog, RepeatedWarningOfType3Or4Within10sIsNotPassedOnAgain) {
    std::string path = File("repeat.txt");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    g_received.clear();
    Warning_Orvandal_SetReceiver(Receive, &g_received);
    // The lambda captures nothing and reads the global at each call, so every later change of
    // g_now takes effect at once.
    Warning_Orvandal_SetClock([] { return g_now; });
    g_now = 1000.0;
    Warning_Orvandal(5, "first", 3);
    g_now = 1005.0;
    Warning_Orvandal(5, "second", 3); // 5 s later: logged, not passed on
    // Only 6 s after "second" but 11 s after "first". That "third" passes shows that a warning
    // held back does not restart the 10 s.
    g_now = 1011.0;
    Warning_Orvandal(5, "third", 3); // 11 s after the first passed on
    // Has the code and the time of "third", which was just passed on, and still goes through
    // because of its type.
    Warning_Orvandal(5, "plain", 1); // types other than 3 and 4 always pass
    Warning_Orvandal(6, "other code", 4);
    ASSERT_EQ(g_received.size(), 4u);
    EXPECT_EQ(g_received[0].text, "first");
    // "second" is missing although its text differs from "first": the filter does not go by the
    // text.
    EXPECT_EQ(g_received[1].text, "third");
    EXPECT_EQ(g_received[2].text, "plain");
    EXPECT_EQ(g_received[3].text, "other code");
    EXPECT_NE(Slurp(path).find("  second"), std::string::npos);
}

class Warner : public TThreadZVK {
public:
    Warner() : TThreadZVK("Warner") {}
    void Run() override { Warning_Orvandal(12, "from a worker", 1); }
};

TEST_F(ProgramLog, WarningFromAWorkerThreadCarriesThePrefix) {
    std::string path = File("worker_warn.txt");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    g_received.clear();
    Warning_Orvandal_SetReceiver(Receive, &g_received);
    Warner w;
    ASSERT_TRUE(w.Start());
    // The worker's warning fills g_received, which has no lock, so the thread must have ended
    // before the list is read.
    w.WaitEnd(-1);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].text, "     th->from a worker");
    // Seven blanks in the file: two after the stamp and the five that belong to the prefix.
    EXPECT_NE(Slurp(path).find("       th->from a worker"), std::string::npos);
}

// Sets the system clock as a receiver's fix does, to a date far from the machine's (a replayed recording), and
// puts it back at the end of the scope.
class SystemClockSetByAFix {
public:
    explicit SystemClockSetByAFix(const orvan_platform::SystemTime& fix) {
        EXPECT_TRUE(orvan_platform::SetSystemTimeUtc(fix));
    }
    ~SystemClockSetByAFix() { orvan_platform::ResetSimulatedClock(); }
    // A copy would put the clock back at its own end, while the first object's scope is still
    // running.
    SystemClockSetByAFix(const SystemClockSetByAFix&) = delete;
    SystemClockSetByAFix& operator=(const SystemClockSetByAFix&) = delete;
};

TEST_F(ProgramLog, StampsAndDatedNamesKeepTheMachineClockWhenAFixSetsTheSystemClock) {
    std::string path = File("fix.txt");
    std::string dated = File("fix___DATE__.txt");
    // In seconds, so that it can be taken off the stamp to get back to UTC.
    const double difference = Get_Diferencia_Horaria().Segundos();
    std::time_t before = std::time(nullptr);
    {
        // Declared first, so it is destroyed last: both logs start, write and close while the
        // system clock is set to 2014.
        SystemClockSetByAFix fix({2014, 3, 0, 5, 10, 20, 30, 0});
        TRegistra log(path.c_str(), true);
        log.Inicia();
        log.Escribe("after the fix", true);
        TRegistra datedLog(dated.c_str(), true);
        datedLog.Inicia();
        datedLog.Escribe("today", false);
    }
    std::time_t after = std::time(nullptr);

    std::string text = Slurp(path);
    ASSERT_EQ(MaskStamps(text), "\r\n<stamp>  after the fix");
    // StampedSeconds reads the local stamp as if it were UTC. Taking off the zone difference makes
    // it comparable with std::time.
    const double stamped = static_cast<double>(StampedSeconds(text)) - difference;
    // std::time may lag the clock the log reads by a little across a second boundary.
    EXPECT_GE(stamped, static_cast<double>(before) - 1.0) << text;
    EXPECT_LE(stamped, static_cast<double>(after) + 1.0) << text;

    std::tm today = *std::gmtime(&after);
    char date[32];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    EXPECT_EQ(Slurp(File(("fix_" + std::string(date) + ".txt").c_str())), "\r\ntoday");
}

// A fix that moves the system clock by years does not let a repeated warning through at once.
TEST_F(ProgramLog, RepeatedWarningIsHeldBackAcrossAFixThatMovesTheSystemClock) {
    std::string path = File("fix_warn.txt");
    TRegistra log(path.c_str(), true);
    log.Inicia();
    g_received.clear();
    Warning_Orvandal_SetReceiver(Receive, &g_received);
    // No test clock is set here, so the filter uses its own default clock, the one a fix must not
    // disturb.
    Warning_Orvandal(7, "before the fix", 3);
    orvan_platform::SystemTime later;
    orvan_platform::GetSystemTimeUtc(later);
    later.year = static_cast<uint16_t>(later.year + 4); // four years keep a 29 February valid
    {
        SystemClockSetByAFix fix(later);
        // By the system clock four years have passed, far more than 10 s, so a filter that
        // measured by it would let this warning through.
        Warning_Orvandal(7, "after the fix", 3);
    }
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].text, "before the fix");
}

} // namespace
