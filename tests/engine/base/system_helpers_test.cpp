// Tests of the system helpers: number text, the checksum suffix, the 32-symbol text, the cached battery status
// (readers and tick stepped by the test), the power-supply folder and storage cards over folders and mount
// tables made in a temporary folder, the wave-out wrapper, the message box and library loading.
#include "base/system_helpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "base/time_values.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace fs = std::filesystem;
using test_support::Spit;

// Reading stops at the first character that is not a digit, so "123abc" gives 123 and "x12" gives
// 0. The rows of 11 digits and more would not fit in 32 bits.
TEST(SystemHelpers, Atoi64ReadsLongDecimalRuns) {
    struct Case {
        const char* text;
        int64_t want;
    } cases[] = {{"-12345678901", -12345678901LL},
                 {"123abc", 123},
                 {"", 0},
                 {"12345678", 12345678},
                 {"123456789012345678", 123456789012345678LL},
                 {"-0", 0},
                 {"x12", 0},
                 {"9223372036854775807", INT64_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(atoi64(c.text), c.want) << c.text;
    // A null pointer reads as 0, the same as a text without a number.
    EXPECT_EQ(atoi64(nullptr), 0);
}

// The 32-bit reader treats eight F digits as a bit pattern and gives -1. The 64-bit reader has to
// join its two halves without extending the sign of the low one, or "FFFFFFFF" would come out as
// -1 there too.
TEST(SystemHelpers, HexadecimalText) {
    // 7 * 16 + 15 = 127; the 'z' ends the number.
    EXPECT_EQ(Hexa_A_Int("7fz"), 127);
    EXPECT_EQ(Hexa_A_Int("FFFFFFFF"), -1);
    EXPECT_EQ(Hexa_A_Int(nullptr), 0);
    struct Case {
        const char* text;
        int64_t want;
    } cases[] = {{"1FFFFFFFF", 8589934591LL},
                 {"FFFFFFFF", 4294967295LL}, // a full low word is not negative
                 {"123456789abcdef0", 0x123456789ABCDEF0LL},
                 {"1FFFFFFFFxyz", 8589934591LL},
                 {"g1", 0},
                 {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Hexa_A_Int64(c.text), c.want) << c.text;
    EXPECT_EQ(Hexa_A_Int64(nullptr), 0);
}

// The sentence is turned into capitals in place before the sum is taken, so the text changes as
// well as growing. For "GPGGA,1" the XOR of the seven characters is 4B, which gives "GPGGA,1*4B".
TEST(SystemHelpers, ChecksumSuffixIsTheXorOfTheCapitalisedSentence) {
    DString s("gpgga,1");
    Anyade_Checksum_XOR(s);
    unsigned x = 0;
    for (const char* p = "GPGGA,1"; *p; ++p)
        x ^= static_cast<unsigned char>(*p);
    char want[32];
    // Two digits are always written, so a sum below 16 gets a leading zero and the suffix keeps
    // its length.
    std::snprintf(want, sizeof want, "GPGGA,1*%02X", x);
    EXPECT_STREQ(s.c_str(), want);
}

TEST(SystemHelpers, Text32GroupsFiveHexDigitsIntoFourSymbols) {
    // The set drops repeated characters, so a size of 32 proves that all the symbols differ. That
    // is what makes the text reversible.
    std::set<char> symbols(kSimbolosTexto32, kSimbolosTexto32 + 32);
    EXPECT_EQ(symbols.size(), 32u);
    for (char bad : {'0', '1', 'L', 'O'})
        EXPECT_EQ(symbols.count(bad), 0u) << bad;

    // Five bytes are ten hexadecimal digits, that is two groups of 20 bits. Each group is cut into
    // four values of 5 bits that index the symbol table, which gives eight symbols.
    const unsigned char five[] = {0x01, 0x23, 0x45, 0x67, 0x89};
    DString out("junk");
    EXPECT_TRUE(Codifica_Texto32(five, out, 5));
    // 01234 -> 00000 00100 10001 10100 and 56789 -> 01010 11001 11100 01001.
    EXPECT_STREQ(out.c_str(), "W4HKAPS9");

    // Eighty one-bits make sixteen values of 31, so the last symbol of the table is repeated
    // sixteen times.
    const unsigned char ten[10] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Codifica_Texto32(ten, out, 10);
    EXPECT_STREQ(out.c_str(), "VVVVVVVVVVVVVVVV");

    const unsigned char one[] = {0xAB};
    Codifica_Texto32(one, out, 1);
    EXPECT_EQ(out.strlen(), 8);            // "AB" padded to "AB00000000": two groups
    EXPECT_STREQ(out.c_str(), "YCWWWWWW"); // 10101 01100 00000 00000, then zeros

    // Without a length the bytes are counted up to the terminator: three bytes are six digits,
    // padded to ten, and so give two groups.
    Codifica_Texto32(reinterpret_cast<const unsigned char*>("abc"), out); // up to the zero
    EXPECT_EQ(out.strlen(), 8);
    Codifica_Texto32(nullptr, out, 0);
    EXPECT_STREQ(out.c_str(), "");
}

// The message is appended to the text already in the string, and it is written even though the
// function returns false.
TEST(SystemHelpers, OperatingSystemVersionIsNotAvailable) {
    DString s("OS: ");
    EXPECT_FALSE(Texto_Version_SO(s));
    EXPECT_STREQ(s.c_str(), "OS: Version not supported");
}

// ---- Battery --------------------------------------------------------------------------------------------------

namespace {

// The clock and the two readers below are free functions without a parameter for test data, so the
// tests steer them through these globals.
std::atomic<uint32_t> g_tick{5000};
// Time stands still until a test adds to g_tick, which lets the cache limit be checked to the
// millisecond.
uint32_t Tick() {
    return g_tick.load();
}
std::atomic<int> g_basicReads{0};
std::atomic<bool> g_basicOk{true};
std::atomic<bool> g_extOk{true};
std::atomic<int> g_flags{0};

// Counts the real readings, which tells a cached answer from a new one. The values are filled in
// even when the reader reports failure, so a test can see that a failed reading's 42 is not passed
// on.
bool Basic(orvan_platform::PowerStatus& s) {
    ++g_basicReads;
    s.acLineStatus = 0;
    s.batteryLifePercent = 42;
    return g_basicOk.load();
}

// Supplies the flag bits alone; the line status and the percentage come from Basic.
bool Extended(orvan_platform::PowerStatus& s) {
    s.batteryFlag = static_cast<uint8_t>(g_flags.load());
    return g_extOk.load();
}

// The globals outlive each test, so SetUp puts them all back to known values before installing the
// fake clock and readers.
class Battery : public ::testing::Test {
protected:
    void SetUp() override {
        g_tick = 5000;
        g_basicReads = 0;
        g_basicOk = true;
        g_extOk = true;
        g_flags = 0;
        GetTickCountAdv_SetSource(Tick);
        orvan_platform::SetPowerStatusReaders(Basic, Extended);
    }
    // The clock and the readers are set for the whole process. Left in place, they would give
    // later tests a clock that does not move.
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        orvan_platform::SetPowerStatusReaders(nullptr, nullptr);
    }
};

} // namespace

// The reading is taken at tick 5000 and serves up to 6999; at 7000 a second one is made.
TEST_F(Battery, ReadingsWithinTwoSecondsComeFromTheCache) {
    TCacheBateria cache;
    bool ac = true;
    int pct = 0, state = 0;
    g_flags = orvan_platform::kBatteryLow;
    EXPECT_TRUE(Estado_Bateria(cache, ac, pct, state));
    EXPECT_FALSE(ac);
    EXPECT_EQ(pct, 42);
    EXPECT_EQ(state, kBateriaBaja);
    g_tick += 1999;
    EXPECT_TRUE(Estado_Bateria(cache, ac, pct, state));
    EXPECT_EQ(g_basicReads.load(), 1);
    EXPECT_EQ(pct, 42);
    // A cached answer repeats the percentage but not the state, which comes back as unknown
    // although g_flags still says low. Callers should not take this for a change in the battery.
    EXPECT_EQ(state, kBateriaDesconocida);
    g_tick += 1;
    Estado_Bateria(cache, ac, pct, state);
    EXPECT_EQ(g_basicReads.load(), 2);
}

// Several bits can be set at once and a single state is returned: critical wins over low, and
// charging wins over high. With no battery present the machine must be on mains, so ac becomes
// true although Basic reports the line as off.
TEST_F(Battery, FlagBitsGiveTheStateLaterBitsWinning) {
    struct Case {
        int flags;
        int state;
        bool ac;
    } cases[] = {{0, kBateriaDesconocida, false},
                 {orvan_platform::kBatteryHigh, kBateriaAlta, false},
                 {orvan_platform::kBatteryLow | orvan_platform::kBatteryCritical, kBateriaCritica, false},
                 {orvan_platform::kBatteryHigh | orvan_platform::kBatteryCharging, kBateriaCargando, false},
                 {orvan_platform::kBatteryNone, kBateriaNinguna, true}};
    for (const Case& c : cases) {
        // The tick does not move between cases, so a shared cache would answer every case with the
        // first reading.
        TCacheBateria cache;
        g_flags = c.flags;
        bool ac = false;
        // The state starts at -1 so that a call that leaves it unset is noticed.
        int pct = 0, state = -1;
        EXPECT_TRUE(Estado_Bateria(cache, ac, pct, state));
        EXPECT_EQ(state, c.state) << c.flags;
        EXPECT_EQ(ac, c.ac) << c.flags;
    }
}

// When the basic reading fails the outputs are cleared, not left alone: ac goes from true to false
// and pct from 7 to 0. The failure is cached like a good reading, so the second call does not try
// again.
TEST_F(Battery, FailedReadings) {
    TCacheBateria cache;
    bool ac = true;
    int pct = 7, state = 0;
    g_basicOk = false;
    EXPECT_FALSE(Estado_Bateria(cache, ac, pct, state));
    EXPECT_FALSE(ac);
    EXPECT_EQ(pct, 0);
    EXPECT_FALSE(Estado_Bateria(cache, ac, pct, state)); // cached failure
    EXPECT_EQ(g_basicReads.load(), 1);

    // A new cache is needed because the first one still holds the failure at this tick. Losing
    // just the extended reading is no failure: the percentage is kept and only the state is
    // unknown.
    TCacheBateria second;
    g_basicOk = true;
    g_extOk = false;
    EXPECT_TRUE(Estado_Bateria(second, ac, pct, state));
    EXPECT_EQ(state, kBateriaDesconocida);
    EXPECT_EQ(pct, 42);
}

// Each supply has its own subfolder, and the text in its type file decides whether it is read as a
// battery or as mains. The values end in a line break, which must not upset the reading.
TEST(PowerSupplyFolder, BatteryAndMainsAreRead) {
    test_support::TempFolder folder;
    const fs::path root = folder.Root();
    Spit(root / "BAT0/type", "Battery\n");
    Spit(root / "BAT0/capacity", "50\n");
    Spit(root / "BAT0/status", "Charging\n");
    Spit(root / "AC/type", "Mains\n");
    Spit(root / "AC/online", "1\n");
    orvan_platform::PowerStatus s;
    ASSERT_TRUE(orvan_platform::ReadPowerSupplyFolder(root.string(), s));
    EXPECT_EQ(s.acLineStatus, 1);
    EXPECT_EQ(s.batteryLifePercent, 50);
    // At 50 percent neither the high nor the low bit is set, so charging stands alone.
    EXPECT_EQ(s.batteryFlag, orvan_platform::kBatteryCharging);

    Spit(root / "BAT0/capacity", "3\n");
    Spit(root / "BAT0/status", "Discharging\n");
    Spit(root / "AC/online", "0\n");
    // The same structure is filled again, and the exact comparison below shows that the earlier
    // charging bit is gone. At 3 percent both low and critical are set.
    ASSERT_TRUE(orvan_platform::ReadPowerSupplyFolder(root.string(), s));
    EXPECT_EQ(s.acLineStatus, 0);
    EXPECT_EQ(s.batteryFlag, orvan_platform::kBatteryLow | orvan_platform::kBatteryCritical);

    // With mains alone the call still succeeds and reports that there is no battery.
    fs::remove_all(root / "BAT0");
    ASSERT_TRUE(orvan_platform::ReadPowerSupplyFolder(root.string(), s));
    EXPECT_EQ(s.batteryFlag, orvan_platform::kBatteryNone);

    fs::remove_all(root / "AC");
    EXPECT_FALSE(orvan_platform::ReadPowerSupplyFolder(root.string(), s)); // nothing to report
    EXPECT_FALSE(orvan_platform::ReadPowerSupplyFolder((root / "missing").string(), s));
}

// ---- Storage cards --------------------------------------------------------------------------------------------

TEST(StorageCards, RemovableMountsBelowTheRootsAreCards) {
    test_support::TempFolder folder;
    const fs::path root = folder.Root();
    // The GONE folder named in the mount table is deliberately not created, since a mount whose
    // folder is missing must not be listed.
    fs::create_directories(root / "media/user/SD CARD");
    fs::create_directories(root / "media/user/USB");
    fs::create_directories(root / "home");
    const std::string media = (root / "media").string();
    const std::string table = (root / "mounts").string();
    // Mount tables write a space as the octal escape \040, so the first card's path has to be
    // decoded before it is used. Only two of the six rows are cards: the others are the system
    // root, a mount under home, the missing GONE folder, and a path that begins with the same
    // letters as the media root without lying below it.
    Spit(table, "/dev/sda1 / ext4 rw 0 0\n"
                "/dev/mmcblk0p1 " +
                    media + "/user/SD\\040CARD vfat rw 0 0\n" + "/dev/sdb1 " + (root / "home").string() +
                    " ext4 rw 0 0\n" + "/dev/sdc1 " + media + "/user/GONE vfat rw 0 0\n" + "/dev/sdd1 " + media +
                    "/user/USB vfat rw 0 0\n" + "/dev/sde1 " + media + "x/other vfat rw 0 0\n");

    orvan_platform::SetStorageCardSource(table, {media});
    TFindDataFlashCard fd;
    // The search object holds the position in the list, and the same pointer is passed to each
    // following call. The first card is already in fd when it returns.
    auto search = ShellFindFirstFlashCard(fd);
    ASSERT_NE(search, nullptr);
    EXPECT_STREQ(fd.cFileName.c_str(), "SD CARD");
    EXPECT_STREQ(fd.ruta.c_str(), (media + "/user/SD CARD").c_str());
    ASSERT_TRUE(ShellFindNextFlashCard(search.get(), fd));
    EXPECT_STREQ(fd.cFileName.c_str(), "USB");
    // At the end of the list, and for a null search, the call returns false, so a loop can stop on
    // the result alone.
    EXPECT_FALSE(ShellFindNextFlashCard(search.get(), fd));
    EXPECT_FALSE(ShellFindNextFlashCard(nullptr, fd));

    // No mount below the roots: no card.
    orvan_platform::SetStorageCardSource(table, {(root / "elsewhere").string()});
    // A null search is how "no card" is reported, so callers have to test it before reading fd.
    EXPECT_EQ(ShellFindFirstFlashCard(fd), nullptr);
    orvan_platform::SetStorageCardSource("", {});
}

// ---- Wave output, message box, libraries, busy flag -----------------------------------------------------------

namespace {

// The counters run through the whole Wave test, which is why the second closing brings g_closes to
// 2.
std::atomic<int> g_resets{0}, g_unprepares{0}, g_closes{0};
std::atomic<bool> g_closeOk{true};

} // namespace

TEST(Wave, StopAndCloseGoThroughTheSoundLayer) {
    // The three calls stand in for the sound device, so the order of stopping and closing can be
    // followed without one.
    orvan_platform::WaveOutCalls calls;
    calls.reset = [](void*) {
        ++g_resets;
        return true;
    };
    calls.unprepareHeader = [](void*, orvan_platform::WaveHeader*) {
        ++g_unprepares;
        return true;
    };
    calls.close = [](void*) {
        ++g_closes;
        return g_closeOk.load();
    };
    orvan_platform::SetWaveOutCalls(calls);
    // The address of this variable serves as a device handle; the fake calls never look at what it
    // points to.
    int device = 0;
    {
        // The inner scope makes the destructor run before the last count of closes is checked.
        TWave w;
        EXPECT_TRUE(w.parado);
        EXPECT_TRUE(w.Para()); // already stopped: nothing called
        EXPECT_EQ(g_resets.load(), 0);
        w.dispositivo = &device;
        w.parado = false;
        w.buffer1 = static_cast<uint8_t*>(std::malloc(64));
        w.buffer2 = static_cast<uint8_t*>(std::malloc(64));
        // Closing a wave that is still playing stops it first: one reset and one unprepare, then
        // one close. The buffers are given up as well, so the test does not free them itself.
        EXPECT_TRUE(w.Cierra());
        EXPECT_EQ(g_resets.load(), 1);
        EXPECT_EQ(g_unprepares.load(), 1);
        EXPECT_EQ(g_closes.load(), 1);
        EXPECT_EQ(w.buffer1, nullptr);
        EXPECT_EQ(w.dispositivo, nullptr);

        g_closeOk = false;
        // The handle has to be set again because the first closing cleared it.
        w.dispositivo = &device;
        EXPECT_FALSE(w.Cierra()); // a failing close still clears the handle
        EXPECT_EQ(w.dispositivo, nullptr);
        g_closeOk = true;
    }
    EXPECT_EQ(g_closes.load(), 2); // the destructor had nothing left to close
    // Empty calls take the sound layer away, so stopping a wave that is not yet stopped must fail.
    orvan_platform::SetWaveOutCalls(orvan_platform::WaveOutCalls());
    TWave w;
    w.dispositivo = &device;
    w.parado = false;
    EXPECT_FALSE(w.Para()); // no sound layer
    // Cleared by hand so that the destructor finds no device to close.
    w.dispositivo = nullptr;
}

TEST(SystemHelpers, MessageBoxGoesToTheApplicationsHandlerInUtf16) {
    EXPECT_EQ(MessageBoxStr(nullptr, "text", "caption", 0), 0); // no handler yet
    // Static variables can be used by the handler without a capture, so the lambda below stays a
    // plain function.
    static std::u16string seenText, seenCaption;
    orvan_platform::SetMessageBoxHandler(
        [](void*, const std::u16string& text, const std::u16string& caption, uint32_t flags) {
            seenText = text;
            seenCaption = caption;
            return static_cast<int>(flags) + 1;
        });
    // The literals are split because a hexadecimal escape takes in every hexadecimal digit after
    // it: the 'a' of "ana" would become part of \xB1. The handler returns flags + 1, so the 6
    // shows that the flags went in and the answer came back.
    EXPECT_EQ(MessageBoxStr(nullptr,
                            "Ma\xC3\xB1"
                            "ana",
                            "T\xC3\xAD"
                            "tulo",
                            5),
              6);
    EXPECT_EQ(seenText, u"Mañana");
    EXPECT_EQ(seenCaption, u"Título");
    // The handler is shared by the whole process and is removed so that later tests start without
    // one.
    orvan_platform::SetMessageBoxHandler(nullptr);
}

// An error box the program cannot show (no handler registered yet) must not vanish: its caption and text
// reach the program log, and a box that is shown logs nothing.
TEST(SystemHelpers, MessageBoxWithoutAHandlerGoesToTheProgramLog) {
    // The folder is declared before the log and is therefore destroyed after it, which keeps the
    // log file's folder in place while the capture is in use.
    test_support::TempFolder folder;
    test_support::CapturedProgramLog log(folder.Path("program.log"), true);
    orvan_platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(MessageBoxStr(nullptr, "The track could not be saved", "Orvan", 16), 0);
    // The logged text is the fixed marker, then the caption, a colon and the message.
    EXPECT_NE(log.Text().find(std::string(kMensajeNoMostrado) + "Orvan: The track could not be saved"),
              std::string::npos)
        << log.Text();

    orvan_platform::SetMessageBoxHandler(
        [](void*, const std::u16string&, const std::u16string&, uint32_t) { return 1; });
    EXPECT_EQ(MessageBoxStr(nullptr, "Shown in a box", "Orvan", 0), 1);
    orvan_platform::SetMessageBoxHandler(nullptr);
    EXPECT_EQ(log.Text().find("Shown in a box"), std::string::npos);
}

// The symbol is looked up before the library is released, since its address is no longer valid
// afterwards. A failed load gives a null pointer and leaves an error text to read.
TEST(SystemHelpers, LibrariesLoadByName) {
    void* m = LoadLibraryStr("libm.so.6");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(orvan_platform::LibrarySymbol(m, "cos"), nullptr);
    EXPECT_TRUE(orvan_platform::FreeLibraryModule(m));
    EXPECT_EQ(LoadLibraryStr("\\nowhere\\libmissing.so"), nullptr);
    EXPECT_FALSE(orvan_platform::LibraryError().empty());
    EXPECT_EQ(LoadLibraryStr(nullptr), nullptr);
}

// The guard keeps a pointer to the flag and clears it in its destructor, so the flag is released
// on every way out of the scope. The flag must outlive the guard.
TEST(SystemHelpers, BusyFlagIsClearedAtTheEndOfTheScope) {
    bool busy = true;
    {
        TBusyFlagGuard guard(&busy);
        EXPECT_TRUE(busy);
    }
    EXPECT_FALSE(busy);
    EXPECT_FALSE(ReturnFalse());
    EXPECT_TRUE(ReturnTrue());
    int x = 0;
    EXPECT_EQ(ReturnThis(&x), &x);
}
