// Tests of the time zones: the generated table "timezones.dat" (build's data folder), the difference computed
// for several zones checked against the tz database through the C library at and around every transition of
// a few years, the summer-time switch, the simulated system clock and zone, and the missing-table error line.
#include "base/time_zones.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "platform/program_dir.h"
#include "platform/system_clock.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"

namespace {

// Runs f with the C library's zone set to zone, then puts the previous zone back.
template <class F> auto WithTz(const char* zone, F f) {
    // The inner lambda ends the life of the ScopedEnv before the tzset below runs, so that second
    // call reads the restored TZ. With both in one scope, the C library would keep the temporary
    // zone after the return.
    auto r = [&] {
        test_support::ScopedEnv tz("TZ", zone);
        tzset();
        return f();
    }();
    tzset();
    return r;
}

// Gives the seconds to add to UTC for local time at t, summer time included: Europe/Madrid yields
// 3600 in January and 7200 in July.
long TzOffset(const char* zone, time_t t) {
    return WithTz(zone, [&] {
        std::tm tm{};
        localtime_r(&t, &tm);
        return tm.tm_gmtoff;
    });
}

// The instants of the zone's offset changes in a year, from the tz database.
std::vector<time_t> TzChanges(const char* zone, int year) {
    std::tm start{};
    start.tm_year = year - 1900;
    start.tm_mday = 1;
    const time_t from = timegm(&start);
    std::vector<time_t> out;
    // Compares the offsets a day apart and looks closer only where they differ, so two changes
    // within one day that cancel out would go unseen. The 366 steps cover a leap year; in other
    // years they also take in the following 1 January.
    for (time_t t = from; t < from + 366 * 86400; t += 86400) {
        if (TzOffset(zone, t + 86400) == TzOffset(zone, t)) continue;
        time_t lo = t, hi = t + 86400;
        // Bisection that keeps the old offset at lo and the new one at hi. It ends with the two a
        // second apart, so hi is the first second of the new offset.
        while (hi - lo > 1) {
            time_t mid = lo + (hi - lo) / 2;
            (TzOffset(zone, mid) == TzOffset(zone, t) ? lo : hi) = mid;
        }
        out.push_back(hi);
    }
    return out;
}

std::string TablePath() {
    return orvan_platform::Program_Data_Dir() + "/timezones.dat";
}

// The record number of a tz identifier (the generator writes it at offset 516).
int RecordOf(const std::string& table, const char* zone) {
    for (size_t n = 0; (n + 1) * TRegistroZonaHoraria::kTamano <= table.size(); ++n) {
        std::string id;
        // The identifier is stored in two-byte units, low byte first, and ends at a zero unit or
        // after 255 units. Only the low byte is kept, which is enough for the plain ASCII names of
        // the tz database.
        for (size_t i = 0; i < 255; ++i) {
            const size_t at = n * TRegistroZonaHoraria::kTamano + 516 + 2 * i;
            const char c = table[at];
            if (c == 0 && table[at + 1] == 0) break;
            id.push_back(c);
        }
        if (id == zone) return static_cast<int>(n);
    }
    // Zero is a valid record number, so callers must test for a negative result.
    return -1;
}

// Returns void because ASSERT_TRUE can only be used in a void function.
void SetClockUtc(double secs) {
    TTempsUTC t;
    t.SetSegs1970(secs);
    ASSERT_TRUE(t.Set_Hora_PC());
}

// Loads the table for each test and skips the test when it is absent or empty. TearDown runs even
// after a skip and undoes what the tests change in process-wide state: the clock, the summer
// setting and the zone.
class TimeZones : public ::testing::Test {
protected:
    void SetUp() override {
        table = test_support::Slurp(TablePath());
        if (table.empty()) GTEST_SKIP() << "no " << TablePath() << " (build the orvan_timezones target)";
    }
    void TearDown() override {
        orvan_platform::ResetSimulatedClock();
        Config().TimeZoneAutoSummer = true;
        // Comes last because the difference is worked out from the clock and the summer setting,
        // which must already be back to normal.
        Set_Zona_Horaria(39);
    }
    std::string table;
};

} // namespace

TEST_F(TimeZones, TableHoldsWholeRecordsWithTheDefaultZoneAt39) {
    ASSERT_EQ(table.size() % TRegistroZonaHoraria::kTamano, 0u);
    VectorP<TItemZonaHoraria> list;
    ASSERT_TRUE(Lee_Zonas_Horarias(list));
    ASSERT_EQ(static_cast<size_t>(list.Count()), table.size() / TRegistroZonaHoraria::kTamano);
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i]->numero, i);
    const TRegistroZonaHoraria& madrid = list[39]->registro;
    EXPECT_EQ(madrid.nombre, u"(UTC+01:00) Madrid");
    EXPECT_EQ(madrid.minutos, 60);
    // The summer minutes are added to the standard ones: 60 + 60 gives the 7200 seconds expected
    // in July further down.
    EXPECT_EQ(madrid.minutos_verano, 60);
    // Last Sunday of March at 02:00, last Sunday of October at 03:00.
    EXPECT_EQ(madrid.verano.year, 0);
    // With year 0 the date is a yearly rule: day counts the occurrence of the weekday in the
    // month, 5 meaning the last, and dayOfWeek 0 is Sunday.
    EXPECT_EQ(madrid.verano.month, 3);
    EXPECT_EQ(madrid.verano.day, 5);
    EXPECT_EQ(madrid.verano.dayOfWeek, 0);
    EXPECT_EQ(madrid.verano.hour, 2);
    EXPECT_EQ(madrid.estandar.month, 10);
    EXPECT_EQ(madrid.estandar.day, 5);
    EXPECT_EQ(madrid.estandar.hour, 3);
    EXPECT_EQ(RecordOf(table, "Europe/Madrid"), 39);
    EXPECT_EQ(Config().TimeZoneID.GetValor(), 39);
}

TEST_F(TimeZones, DifferenceAgreesWithTheTzDatabaseAroundEveryTransition) {
    const char* zones[] = {"Europe/Madrid",    "Europe/London", "America/New_York", "Australia/Sydney",
                           "Pacific/Auckland", "Asia/Tokyo",    "America/St_Johns"};
    for (const char* zone : zones) {
        const int n = RecordOf(table, zone);
        ASSERT_GE(n, 0) << zone;
        for (int year : {2025, 2026, 2031}) {
            std::vector<time_t> instants;
            std::tm mid{};
            mid.tm_year = year - 1900;
            mid.tm_mday = 15;
            // Mid-January and mid-July give every zone two instants, so one without transitions,
            // such as Asia/Tokyo, is still checked.
            for (int m : {0, 6}) {
                mid.tm_mon = m;
                instants.push_back(timegm(&mid));
            }
            for (time_t c : TzChanges(zone, year))
                for (time_t d : {-3600L, -1L, 0L, 1L, 3599L})
                    instants.push_back(c + d);
            for (time_t t : instants) {
                SetClockUtc(static_cast<double>(t));
                // The zone is set again after each clock change, since the difference belongs to
                // the instant at which it is computed.
                ASSERT_TRUE(Set_Zona_Horaria(n));
                EXPECT_EQ(Get_Diferencia_Horaria().segs, static_cast<double>(TzOffset(zone, t))) << zone << " at " << t;
                EXPECT_EQ(Config().TimeZoneMinutes.GetValor(), TzOffset(zone, t) / 60) << zone << " at " << t;
            }
        }
    }
}

TEST_F(TimeZones, SummerTimeSettingAndSystemSwitch) {
    const double july = 1751371200.0; // 2025-07-01 12:00 UTC
    SetClockUtc(july);
    ASSERT_TRUE(Set_Zona_Horaria(39));
    EXPECT_EQ(Get_Diferencia_Horaria().segs, 7200.0);

    Config().TimeZoneAutoSummer = false;
    // Changing the setting alone is followed by an explicit recalculation; the July difference
    // then drops from 7200 to the standard 3600.
    ASSERT_TRUE(Recalcula_Zona_Horaria());
    EXPECT_EQ(Get_Diferencia_Horaria().segs, 3600.0);
    EXPECT_EQ(Config().TimeZoneMinutes.GetValor(), 60);

    // The system zone's switch follows the setting; the clock stays where it was.
    Sincroniza_Horario_Verano();
    orvan_platform::TimeZoneInfo info;
    orvan_platform::GetTimeZoneInfo(info);
    EXPECT_EQ(info.daylightBias, 0);
    // The tolerance allows for the simulated clock running on while the test executes.
    EXPECT_NEAR(orvan_platform::SystemUtcSeconds(), july, 5.0);
    EXPECT_EQ(Get_Diferencia_Horaria().segs, 3600.0);

    Config().TimeZoneAutoSummer = true;
    Sincroniza_Horario_Verano();
    orvan_platform::GetTimeZoneInfo(info);
    EXPECT_EQ(info.daylightBias, -60);
    EXPECT_EQ(Get_Diferencia_Horaria().segs, 7200.0);
}

TEST_F(TimeZones, MissingTableIsLoggedAndFallsBackToTheSystemZone) {
    test_support::TempFolder folder;
    test_support::ScopedEnv data("ORVAN_DATA_DIR", folder.MakeFolder("data"));
    // Declared after the folder and so destroyed before it: the capture ends while the folder
    // holding its log still exists.
    test_support::CapturedProgramLog log(folder.Path("orvandal_log.txt"));
    TRegistroZonaHoraria r;
    EXPECT_FALSE(Lee_Zona_Horaria(r));
    VectorP<TItemZonaHoraria> list;
    EXPECT_FALSE(Lee_Zonas_Horarias(list));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(Recalcula_Zona_Horaria());
    const std::string text = log.Text();
    // Stamped entries: the date and time, two blanks, the text.
    const std::string line = "  ERROR: Problemas al abrir el archivo timezones.dat";
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    // One line for each of the three failing calls above: the single record, the list and the
    // recalculation.
    EXPECT_EQ(count, 3u) << text;
    EXPECT_EQ(Get_Diferencia_Horaria().segs, orvan_platform::LocalOffsetSeconds(orvan_platform::SystemUtcSeconds()));
}

TEST_F(TimeZones, RecordOutsideTheTableFails) {
    Config().TimeZoneID = 100000;
    TRegistroZonaHoraria r;
    EXPECT_FALSE(Lee_Zona_Horaria(r));
    Config().TimeZoneID = -1;
    EXPECT_FALSE(Lee_Zona_Horaria(r));
}

TEST(SimulatedZone, OwnZoneDrivesLocalTimeAndLocalClockSetting) {
    orvan_platform::TimeZoneInfo z;
    // Biases are minutes to add to local time to get UTC, so -60 is one hour ahead of UTC, and the
    // daylight bias adds to it in summer.
    z.bias = -60;
    z.daylightBias = -60;
    z.daylightDate.month = 3;
    z.daylightDate.day = 5;
    z.daylightDate.hour = 2;
    z.standardDate.month = 10;
    z.standardDate.day = 5;
    z.standardDate.hour = 3;
    ASSERT_TRUE(orvan_platform::SetTimeZoneInfo(z));

    TTempsUTC utc(2025, 7, 1, 12, 0, 0);
    ASSERT_TRUE(utc.Set_Hora_PC());
    TTempsLocal local;
    local.Set_Ahora();
    // 12:00 UTC in July plus 60 and 60 minutes is 14:00 local.
    EXPECT_EQ(local.hora, 14);
    orvan_platform::TimeZoneInfo read;
    EXPECT_EQ(orvan_platform::GetTimeZoneInfo(read), orvan_platform::kZoneDaylight);

    TTempsLocal winter(2025, 1, 15, 13, 0, 0);
    ASSERT_TRUE(winter.Set_Hora_PC());
    TTempsUTC now;
    now.Set_Ahora();
    // In January only the standard bias applies, so 13:00 local is 12:00 UTC.
    EXPECT_EQ(now.hora, 12);
    EXPECT_EQ(now.dia, 15);
    EXPECT_EQ(orvan_platform::GetTimeZoneInfo(read), orvan_platform::kZoneStandard);

    TTempsUTC bad(2025, 2, 30, 0, 0, 0);
    // 30 February does not exist, so the clock refuses it.
    EXPECT_FALSE(bad.Set_Hora_PC());
    orvan_platform::ResetSimulatedClock();
    Set_Zona_Horaria(39);
}

TEST(SimulatedZone, HostZoneIsDescribedWithItsRules) {
    // Drops any simulated zone first, so that the description comes from the host's zone.
    orvan_platform::ResetSimulatedClock();
    orvan_platform::TimeZoneInfo info;
    const orvan_platform::ZoneMode mode =
        WithTz("Europe/Madrid", [&] { return orvan_platform::GetTimeZoneInfo(info); });
    // Standard or daylight depends on the day the test runs, so only the unknown mode is ruled
    // out.
    EXPECT_NE(mode, orvan_platform::kZoneUnknown);
    EXPECT_EQ(info.bias, -60);
    EXPECT_EQ(info.daylightBias, -60);
    EXPECT_EQ(info.daylightDate.month, 3);
    EXPECT_EQ(info.daylightDate.day, 5);
    EXPECT_EQ(info.daylightDate.dayOfWeek, 0);
    EXPECT_EQ(info.daylightDate.hour, 2);
    EXPECT_EQ(info.standardDate.month, 10);
    EXPECT_EQ(info.standardDate.hour, 3);

    // A host zone without summer time still reports the device's summer switch as on.
    WithTz("Asia/Tokyo", [&] { return orvan_platform::GetTimeZoneInfo(info); });
    EXPECT_EQ(info.bias, -540);
    EXPECT_EQ(info.daylightBias, -60);
    // Month 0 means there is no switch date, so the -60 above is never applied.
    EXPECT_EQ(info.daylightDate.month, 0);
}

TEST(SimulatedZone, SettingTheClockIsLoggedAndLeavesTheHostAlone) {
    test_support::TempFolder folder;
    {
        test_support::CapturedProgramLog log(folder.Path("orvandal_log.txt"));
        const time_t before = std::time(nullptr);
        ASSERT_TRUE(TTempsUTC(2001, 2, 3, 4, 5, 6).Set_Hora_PC());
        // 981173106 is 2001-02-03 04:05:06 UTC in seconds since 1970.
        EXPECT_NEAR(orvan_platform::SystemUtcSeconds(), 981173106.0, 5.0);
        EXPECT_LE(std::abs(std::time(nullptr) - before), 5); // the host's clock did not move
        EXPECT_NE(log.Text().find("  System clock set (UTC): 2001-02-03 04:05:06"), std::string::npos);
    }
    orvan_platform::ResetSimulatedClock();
    EXPECT_NEAR(orvan_platform::SystemUtcSeconds(), static_cast<double>(std::time(nullptr)), 5.0);
    Set_Zona_Horaria(39);
}
