// Tests of the date-time values: construction and two-digit years, seconds since 1970, day rollover and
// normalisation, the text forms and parsers, durations, the stopwatch and the reference time (both on a
// stepped tick).
#include "base/time_values.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

namespace {

// Time in the fixture tests moves only when a test writes this value, so elapsed times can be
// compared exactly and no test has to sleep.
std::atomic<uint32_t> g_tick{1000};
uint32_t FakeTick() {
    return g_tick.load();
}

// Installs the stepped tick for one test.
class SteppedTick : public ::testing::Test {
protected:
    // The value is reset before the source is installed, so each test of the fixture begins at
    // tick 1000 whatever the one before it left.
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(FakeTick);
    }
    // The tick source and the reference time are both global, so both are taken back here;
    // otherwise they would carry over into later tests.
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Borra_Referencia();
    }
};

// Prints the fields as they stand, without normalising them. The format %06.3f gives the seconds
// two digits and three decimals, so 3.25 becomes "03.250", and rounding to the millisecond hides
// the noise of the float.
std::string Fields(const TTemps& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%06.3f", t.anyo, t.mes, t.dia, t.hora, t.minuto,
                  static_cast<double>(t.segundos));
    return buf;
}

} // namespace

TEST(TimeValues, ConstructorWidensTwoDigitYearsAroundFifty) {
    struct Case {
        int in, out;
    } cases[] = {{5, 2005}, {0, 2000}, {49, 2049}, {50, 1950}, {99, 1999}, {100, 100}, {2024, 2024}};
    // 0 to 49 gain 2000 and 50 to 99 gain 1900, so 49 gives 2049 and 50 gives 1950. From 100 on
    // the year is taken as it is.
    for (const Case& c : cases) {
        TTemps t(c.in, 3, 1, 0, 0, 0);
        EXPECT_EQ(t.anyo, c.out) << c.in;
        EXPECT_EQ(t.mes, 3);
        EXPECT_EQ(t.dia, 1);
    }
}

TEST(TimeValues, ParsersWidenTwoDigitYearsAroundFiftyOne) {
    // The parsers' pivot differs from the constructor's: "50" is 2050 here.
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"01.03.50", true, 2050, 3, 1},   {"01.03.51", true, 1951, 3, 1}, {"1/3/2005", true, 2005, 3, 1},
        {"31-12-99", true, 1999, 12, 31}, {"32.01.2000", false, 0, 0, 0}, {"01.13.2000", false, 0, 0, 0},
        {"01.03", false, 0, 0, 0},        {"", false, 0, 0, 0},
    };
    // The rows accept dots, slashes and dashes as separators. An impossible day or month, a
    // missing year and an empty text make the parser return false, and the fields are not looked
    // at then.
    for (const Case& c : cases) {
        TTemps t;
        ASSERT_EQ(t.Lee_Fecha_dd_mm_aaaa(c.text), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(t.anyo, c.y) << c.text;
        EXPECT_EQ(t.mes, c.m) << c.text;
        EXPECT_EQ(t.dia, c.d) << c.text;
    }
    TTemps t;
    // Year first, with the same widening of two digits and with single digits allowed for month
    // and day.
    ASSERT_TRUE(t.Lee_Fecha_aaaa_mm_dd("07/4/9"));
    EXPECT_EQ(Fields(t).substr(0, 10), "2007-04-09");
}

TEST(TimeValues, SecondsSince1970MatchTheCalendar) {
    // Values from `date -u -d '2009-07-04 08:05:03' +%s` and friends.
    struct Case {
        int y, m, d, h, mi, s;
        double segs;
    } cases[] = {{1970, 1, 1, 0, 0, 0, 0.0},
                 {2009, 7, 4, 8, 5, 3, 1246694703.0},
                 {2000, 2, 29, 12, 0, 0, 951825600.0},
                 {1960, 6, 1, 0, 0, 0, -302486400.0},
                 {2100, 3, 1, 0, 0, 0, 4107542400.0}};
    // Each row is checked both ways, from date to seconds and back. The rows take in a leap day, a
    // date before 1970, which counts as negative seconds, and one past February 2100, which has no
    // 29th.
    for (const Case& c : cases) {
        TTempsUTC t(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_DOUBLE_EQ(t.Segs1970(), c.segs) << Fields(t);
        TTempsUTC back;
        back.SetSegs1970(c.segs);
        EXPECT_EQ(Fields(back), Fields(t));
    }
    TTempsUTC f;
    // A quarter of a second is exact in a float, so the fraction comes through the seconds field
    // unharmed.
    f.SetSegs1970(1246694703.25);
    EXPECT_EQ(Fields(f), "2009-07-04 08:05:03.250");
    EXPECT_NEAR(f.Segs1970(), 1246694703.25, 1e-6);
}

// Zero stands for "no valid date", but it is also the true value of 1970-01-01 00:00:00, so a
// caller cannot tell the two apart by the result alone.
TEST(TimeValues, UnsetAndRejectedFieldsGiveZeroSeconds) {
    EXPECT_EQ(TTemps().Segs1970(), 0.0);
    EXPECT_EQ(TTemps(2023, 2, 29, 0, 0, 0).Segs1970(), 0.0); // not a leap year
    EXPECT_EQ(TTemps(2023, 13, 1, 0, 0, 0).Segs1970(), 0.0);
    EXPECT_EQ(TTemps(2023, 1, 1, 24, 0, 0).Segs1970(), 0.0);
    TTemps neg(2023, 1, 1, 0, 0, 0);
    // Written straight into the field, past the constructor and its widening of years, so that the
    // range check in Segs1970 itself is tested.
    neg.anyo = -5;
    EXPECT_EQ(neg.Segs1970(), 0.0);
    // 67537 - 65536 = 2001, so a year cut to 16 bits before the check would pass as a valid date.
    neg.anyo = 67537; // would wrap to 2001 in a 16-bit field
    EXPECT_EQ(neg.Segs1970(), 0.0);
}

// In the first row 23:59:30 plus 45 s passes midnight by 15 s, and 2024 being a leap year the next
// day is February 29; the same step in 2023 lands on March 1. Negative amounts borrow in the same
// way.
TEST(TimeValues, AdditionRollsOverDaysMonthsAndYears) {
    struct Case {
        TTempsUTC from;
        double add;
        const char* to;
    } cases[] = {
        {TTempsUTC(2024, 2, 28, 23, 59, 30), 45, "2024-02-29 00:00:15.000"},
        {TTempsUTC(2023, 2, 28, 23, 59, 30), 45, "2023-03-01 00:00:15.000"},
        {TTempsUTC(2023, 12, 31, 23, 59, 59), 1, "2024-01-01 00:00:00.000"},
        {TTempsUTC(2024, 3, 1, 0, 0, 0), -1, "2024-02-29 23:59:59.000"},
        {TTempsUTC(2024, 1, 1, 0, 0, 0), -86400 * 365.0, "2023-01-01 00:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fields(c.from + TDifTemps(c.add)), c.to);
        // Repeats the sum with the operators that change the value in place. Taking the same
        // amount off again must give back the starting date, so carry and borrow are checked
        // against each other.
        TTemps t = c.from;
        t += TDifTemps(c.add);
        EXPECT_EQ(Fields(t), c.to);
        t -= TDifTemps(c.add);
        EXPECT_EQ(Fields(t), Fields(c.from));
    }
}

// The constructor keeps fields that are out of range as given, and Normaliza folds them into the
// next larger unit. Seconds of 75 become 15 and a carried minute, which here runs on through hour,
// day, month and year.
TEST(TimeValues, NormalizaCarriesAndBorrows) {
    TTemps t(2024, 3, 1, -1, 0, 0);
    t.Normaliza();
    EXPECT_EQ(Fields(t), "2024-02-29 23:00:00.000");
    // The border case of the borrow: -24 hours is one whole day and must stop at March 1, hour 0.
    // Borrowing one day too many would give February 29.
    TTemps whole(2024, 3, 2, -24, 0, 0); // exactly one day back, at hour 0
    whole.Normaliza();
    EXPECT_EQ(Fields(whole), "2024-03-01 00:00:00.000");
    TTemps up(2023, 12, 31, 23, 59, 75);
    up.Normaliza();
    EXPECT_EQ(Fields(up), "2024-01-01 00:00:15.000");
    TTemps m13(2023, 13, 5, 0, 0, 0);
    m13.Normaliza();
    EXPECT_EQ(Fields(m13), "2024-01-05 00:00:00.000");
    TTemps jan32(2023, 1, 32, 0, 0, 0);
    jan32.Normaliza();
    EXPECT_EQ(Fields(jan32), "2023-02-01 00:00:00.000");
}

// Century years are leap years only when 400 divides them: 2000 has 29 days in February, 1900 and
// 2100 have 28. A month outside 1 to 12 gives -1, which callers must not take for a length.
TEST(TimeValues, DaysOfTheMonthFollowTheGregorianCalendar) {
    struct Case {
        int m, y, days;
    } cases[] = {{2, 2024, 29}, {2, 2023, 28},  {2, 2000, 29}, {2, 1900, 28}, {2, 2100, 28},
                 {4, 2023, 30}, {12, 2023, 31}, {0, 2023, -1}, {13, 2023, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TTemps::Dias_Mes(c.m, c.y), c.days) << c.m << "/" << c.y;
}

// An unset date counts as earlier than any set one. The difference is then a fixed limit with the
// matching sign and not a real span, while two unset dates differ by 0.
TEST(TimeValues, DifferenceWithUnsetSidesHitsTheLimits) {
    TTempsUTC set(2020, 1, 1, 0, 0, 0), unset;
    EXPECT_EQ((unset - unset).segs, 0.0);
    EXPECT_EQ((unset - set).segs, -268435455.0);
    EXPECT_EQ((set - unset).segs, 268435455.0);
    EXPECT_EQ((TTempsUTC(2020, 1, 1, 0, 1, 0) - set).segs, 60.0);
}

// Emptiness has a tolerance: 0.0005 s still counts as empty, 0.002 s does not. Validity is a
// separate and stricter test, in which the year must lie from 1971 to 9998 and the other fields
// must be in range.
TEST(TimeValues, ValidityAndEmptiness) {
    EXPECT_TRUE(TTemps().Es_Vacio());
    TTemps almost;
    almost.segundos = 0.0005f;
    EXPECT_TRUE(almost.Es_Vacio());
    almost.segundos = 0.002f;
    EXPECT_FALSE(almost.Es_Vacio());
    EXPECT_TRUE(TTemps(1971, 1, 1, 0, 0, 0).Es_Valido());
    EXPECT_FALSE(TTemps(1970, 12, 31, 0, 0, 0).Es_Valido());
    EXPECT_TRUE(TTemps(9998, 12, 31, 23, 59, 59).Es_Valido());
    EXPECT_FALSE(TTemps(9999, 1, 1, 0, 0, 0).Es_Valido());
    EXPECT_FALSE(TTemps(2020, 1, 1, 0, 60, 0).Es_Valido());
}

TEST(TimeValues, ComparisonIsChronological) {
    // b has the larger day, hour, minute and second but the earlier month, so a comparison that
    // gave a smaller unit more weight than the month would get it wrong.
    TTemps a(2020, 5, 1, 10, 0, 0), b(2020, 4, 30, 23, 59, 59);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(a >= a);
    EXPECT_TRUE(a == TTemps(2020, 5, 1, 10, 0, 0));
    TTemps c = a;
    c.segundos = 0.5f;
    EXPECT_TRUE(a < c);
}

TEST(TimeValues, TextFormsOfADate) {
    TTempsUTC t(2009, 7, 4, 8, 5, 3);
    // Forms without milliseconds must cut this to 03 and not round it up to 04; those with
    // milliseconds show .700.
    t.segundos = 3.7f;
    DString s;
    struct Case {
        void (*fn)(const TTempsUTC&, DString&);
        const char* want;
    } cases[] = {
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mm_aa(o, '/'); }, "04/07/09"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mm_aa(o, 0); }, "040709"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mm_aaaa(o); }, "04-07-2009"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mmm_aa(o); }, "04-JUL-09"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mmm_aaaa(o); }, "04-JUL-2009"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_Hora(o, true, true, true, true); }, "08:05:03.700"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_Hora(o, true, true, false, false); }, "08:05"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_Hora(o, true, false, true, false); }, "08:03"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_Hora(o, false, false, true, false); }, "03"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_Hora(o, true, false, false, false); }, "08"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mmm_aa_Hora(o); }, "04-JUL-09 08:05:03"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mmm_aa__hora_mseg(o); }, "04-JUL-09 08:05:03.700"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mmm_aaaa_Hora(o); }, "04-JUL-2009 08:05:03"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_dd_mm_aaaa_Hora(o); }, "04-07-2009   08:05:03"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_aaaa_mm_dd(o); }, "2009-07-04"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_aaaa_mm_dd_Hora(o, false); }, "2009-07-04 08:05"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_aaaa_mm_dd_Hora(o, true); }, "2009-07-04 08:05:03"},
        {[](const TTempsUTC& x, DString& o) { x.A_str_ISO8601(o); }, "2009-07-04T08:05:03Z"},
    };
    for (const Case& c : cases) {
        s = "junk"; // every form empties its target first
        c.fn(t, s);
        EXPECT_STREQ(s.c_str(), c.want);
    }
    TTemps unset;
    // Month 0 has no name and is written as NUL, so an unset date gives a fixed text and no read
    // outside the table of names.
    unset.A_str_dd_mmm_aa(s);
    EXPECT_STREQ(s.c_str(), "00-NUL-00");
}

// The fraction .7 is dropped and "+02:00" is read without shifting the hour, so the fields are
// those of the text and not UTC. A date without a time is refused.
TEST(TimeValues, ISO8601ReadsDateAndWholeSeconds) {
    TTemps t;
    ASSERT_TRUE(t.Lee_ISO8601("2009-07-04T08:05:03.7Z"));
    EXPECT_EQ(Fields(t), "2009-07-04 08:05:03.000");
    ASSERT_TRUE(t.Lee_ISO8601("2010-01-02T03:04:05+02:00")); // the zone offset is not applied
    EXPECT_EQ(Fields(t), "2010-01-02 03:04:05.000");
    EXPECT_FALSE(t.Lee_ISO8601("2009-07-04"));
    EXPECT_FALSE(t.Lee_ISO8601("2009-13-04T08:05:03Z"));
    TTempsUTC round(2011, 12, 31, 23, 59, 58);
    DString s;
    // What the writer produces must read back as an equal value; that holds here because the time
    // has whole seconds.
    round.A_str_ISO8601(s);
    ASSERT_TRUE(t.Lee_ISO8601(s));
    EXPECT_TRUE(t == round);
}

// Only real dates and times of day read: the day must be one the month has, hours 0-23, minutes and
// seconds 0-59 (a leap second 60 passes). The forms Lee_Fecha_Cualquiera tries refuse the same days.
TEST(TimeValues, ImpossibleDatesAndTimesAreRefused) {
    struct Case {
        const char* text;
        bool iso;
        bool any;
    } cases[] = {
        {"2007-02-30T25:61:99Z", false, false},
        {"2007-02-28T23:59:59Z", true, true},
        {"2008-02-29T00:00:00Z", true, true},
        {"2007-02-29T00:00:00Z", false, false},
        {"2000-02-29T12:00:00Z", true, true},
        {"1900-02-29T12:00:00Z", false, false},
        {"2007-04-31T10:00:00Z", false, false},
        // The date forms read the date alone: "30T24" is day 30.
        {"2007-04-30T24:00:00Z", false, true},
        {"2007-04-30T23:60:00Z", false, true},
        {"2016-12-31T23:59:60Z", true, true},
        {"2016-12-31T23:59:61Z", false, true},
        {"2007/02/30", false, false},
        {"30.02.2007", false, false},
        {"31/04/2010", false, false},
        {"30/04/2010", false, true},
        {"2/29/2008", false, true},
    };
    // Both parsers get the same text and a fresh value. A row with a real date but an impossible
    // time therefore parts them: the ISO form refuses it and the date forms accept it.
    for (const Case& c : cases) {
        TTempsUTC t;
        EXPECT_EQ(t.Lee_ISO8601(c.text), c.iso) << c.text;
        TTemps any;
        EXPECT_EQ(any.Lee_Fecha_Cualquiera(c.text), c.any) << c.text;
    }
}

// Day first is the rule, so "5-6-07" is June 5. The order is swapped when the second number cannot
// be a month, as in 11/25. "25/13" fits neither way, and a zero or a missing part is refused.
TEST(TimeValues, FreeDateAcceptsMonthFirstOnlyWhenItMustBe) {
    struct Case {
        const char* text;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"11/25/2010", true, 2010, 11, 25}, {"25.11.2010", true, 2010, 11, 25}, {"12/13/2010", true, 2010, 12, 13},
        {"5-6-07", true, 2007, 6, 5},       {"25/13/2010", false, 0, 0, 0},     {"0/5/2010", false, 0, 0, 0},
        {"5/2010", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TTemps t;
        ASSERT_EQ(t.Lee_Fecha_Libre(c.text), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(t.anyo, c.y) << c.text;
        EXPECT_EQ(t.mes, c.m) << c.text;
        EXPECT_EQ(t.dia, c.d) << c.text;
    }
}

TEST(TimeValues, AnyDateTriesTheFormsInTurn) {
    TTemps t;
    ASSERT_TRUE(t.Lee_Fecha_Cualquiera("2009-07-04 08:05:03"));
    EXPECT_EQ(Fields(t), "2009-07-04 08:05:03.000");
    // Needed because the next text holds the same date as the one before: without a fresh value, a
    // parser that wrote nothing would still pass.
    t = TTemps();
    ASSERT_TRUE(t.Lee_Fecha_Cualquiera("2009/07/04"));
    EXPECT_EQ(Fields(t).substr(0, 10), "2009-07-04");
    t = TTemps();
    ASSERT_TRUE(t.Lee_Fecha_Cualquiera("11/25/2010"));
    EXPECT_EQ(Fields(t).substr(0, 10), "2010-11-25");
    EXPECT_FALSE(t.Lee_Fecha_Cualquiera("yesterday"));
}

// All three parts are required. The sign belongs to the hour field alone, so "-5:30:10.5" keeps
// minute 30 positive, and leading blanks and tabs are skipped.
TEST(TimeValues, TimeOfDayParser) {
    TTemps t;
    ASSERT_TRUE(t.Lee_Hora("-5:30:10.5"));
    EXPECT_EQ(t.hora, -5);
    EXPECT_EQ(t.minuto, 30);
    EXPECT_FLOAT_EQ(t.segundos, 10.5f);
    EXPECT_FALSE(t.Lee_Hora("10:30"));
    EXPECT_FALSE(t.Lee_Hora("24:00:00"));
    EXPECT_FALSE(t.Lee_Hora("10:60:00"));
    EXPECT_FALSE(t.Lee_Hora("10:00:60"));
    ASSERT_TRUE(t.Lee_Hora(" \t7:08:09"));
    EXPECT_EQ(t.hora, 7);
    EXPECT_EQ(t.minuto, 8);
    EXPECT_FLOAT_EQ(t.segundos, 9.0f);
}

// Month names are read in either case and two-digit years are widened. An unknown name or a
// missing year is refused.
TEST(TimeValues, MonthNameDates) {
    TTemps t;
    ASSERT_TRUE(t.Lee_Fecha_dd_mmm_aaaa("04-jul-09"));
    EXPECT_EQ(Fields(t).substr(0, 10), "2009-07-04");
    ASSERT_TRUE(t.Lee_Fecha_dd_mmm_aaaa("04-DEC-1999"));
    EXPECT_EQ(Fields(t).substr(0, 10), "1999-12-04");
    EXPECT_FALSE(t.Lee_Fecha_dd_mmm_aaaa("04-XYZ-2009"));
    EXPECT_FALSE(t.Lee_Fecha_dd_mmm_aaaa("04-JUL"));
    ASSERT_TRUE(t.Lee_Fecha_dd_mmm_aaaa_Hora("04-JUL-2009 08:05:03.250"));
    EXPECT_EQ(Fields(t), "2009-07-04 08:05:03.250");
    // What the date-time text form writes, it reads back.
    TTemps w(2011, 2, 3, 4, 5, 6);
    DString s;
    w.A_str_dd_mmm_aaaa_Hora(s);
    TTemps r;
    ASSERT_TRUE(r.Lee_Fecha_dd_mmm_aaaa_Hora(s));
    EXPECT_TRUE(r == w);
}

// A unit is left only when its limit is passed: 60 s stays "60s" and 61 s becomes "1min", 3600 s
// stays "60min". The detail is the largest number of parts, so 90000 s = 86400 + 3600 gives "1d
// 1hor" with 2 and "1d" with 1. The sign is written once, in front.
TEST(TimeValues, ShortDurationForms) {
    struct Case {
        double s;
        int detail;
        const char* want;
    } cases[] = {
        {59, 1, "59s"},        {60, 1, "60s"},        {61, 1, "1min"},
        {3600, 1, "60min"},    {3661, 2, "1h"},       {3600 + 300, 2, "1h 5min"},
        {3600 + 300, 1, "1h"}, {90000, 2, "1d 1hor"}, {90000, 1, "1d"},
        {2 * 86400, 2, "2d"},  {-59, 1, "-59s"},      {-90000, 2, "-1d 1hor"},
    };
    for (const Case& c : cases) {
        DString s("junk");
        TDifTemps(c.s).A_str_Corto(s, c.detail);
        EXPECT_STREQ(s.c_str(), c.want) << c.s << " detail " << c.detail;
    }
}

// 3725.25 s is 1 h, 2 min and 5.25 s, with one sign for the whole. Hours are not wrapped at 24, so
// a span of 100 hours keeps its three digits.
TEST(TimeValues, DurationText) {
    DString s;
    TDifTemps(-3725.25).A_str_Hora(s, true, true, true, true);
    EXPECT_STREQ(s.c_str(), "-01:02:05.250");
    TDifTemps(100 * 3600 + 61).A_str_Hora(s, true, true, true, false);
    EXPECT_STREQ(s.c_str(), "100:01:01");
    TDifTemps(3725).A_str_Hora(s, true, true, false, false);
    EXPECT_STREQ(s.c_str(), "01:02");

    TDifTemps d;
    // Here the sign covers the whole value, -(3600 + 1800) = -5400, unlike the time of day, where
    // it stays with the hour. Two parts are read as hours and minutes.
    ASSERT_TRUE(d.Lee_Hora("-1:30"));
    EXPECT_EQ(d.segs, -5400.0);
    ASSERT_TRUE(d.Lee_Hora("2:00:30"));
    EXPECT_EQ(d.segs, 7230.0);
    EXPECT_FALSE(d.Lee_Hora("90"));
    // A refused text leaves the earlier value in place.
    EXPECT_EQ(d.segs, 7230.0);
    // Hours of any length give a large duration (no integer overflow on the way).
    ASSERT_TRUE(d.Lee_Hora("99999999999999989:99"));
    EXPECT_DOUBLE_EQ(d.segs, 99999999999999989.0 * 3600 + 99 * 60);
    ASSERT_TRUE(d.Lee_Hora("-9223372036854775807:00:00"));
    EXPECT_DOUBLE_EQ(d.segs, -9223372036854775807.0 * 3600);

    // Whole hours are cut towards zero, not rounded: -7199 s is just short of two hours and gives
    // -1.
    struct Hours {
        double s;
        int h;
    } hours[] = {{5399, 1}, {1799, 0}, {-5400, -1}, {-7199, -1}, {7200, 2}};
    for (const Hours& c : hours)
        EXPECT_EQ(TDifTemps(c.s).A_Horas(), c.h) << c.s;
}

// The local time is UTC plus the difference, carried over day and year: 23:30 plus one hour is
// 00:30 on January 1. An unset time stays unset and does not turn into one hour past zero.
TEST(TimeValues, LocalFromUtcWithADifference) {
    TTempsUTC utc(2020, 12, 31, 23, 30, 0);
    EXPECT_EQ(Fields(TTempsLocal(utc, TDifTemps(3600))), "2021-01-01 00:30:00.000");
    EXPECT_EQ(Fields(TTempsLocal(utc, TDifTemps(-3600 * 5.5))), "2020-12-31 18:00:00.000");
    EXPECT_EQ(Fields(TTempsLocal(utc, TDifTemps(0.000001))), Fields(utc));
    EXPECT_TRUE(TTempsLocal(TTempsUTC(), TDifTemps(3600)).Es_Vacio());

    TTempsLocal l(2020, 1, 1, 12, 0, 0), out;
    l.Suma_A(TDifTemps(-86400), out);
    EXPECT_EQ(Fields(out), "2019-12-31 12:00:00.000");

    // This difference is global and is used when a local time is built from UTC alone. It is put
    // back to 0 below so that later tests are not shifted.
    Set_Diferencia_Horaria(TDifTemps(7200));
    EXPECT_EQ(Fields(TTempsLocal(utc)), "2021-01-01 01:30:00.000");
    Set_Diferencia_Horaria(TDifTemps(0));
}

// The stored form is a count of seconds, and tiny values stand for "not set": 1.0 does not yet
// count as filled, 1.5 does.
TEST(TimeValues, CompactStoredTimes) {
    EXPECT_TRUE(TTempsUTC(TTemps64_UTC(0.005)).Es_Vacio());
    EXPECT_FALSE(TTemps64_UTC(1.0).Rellenado());
    EXPECT_TRUE(TTemps64_UTC(1.5).Rellenado());
    EXPECT_EQ(Fields(TTempsUTC(TTemps64_UTC(1246694703.5))), "2009-07-04 08:05:03.500");
    TTemps64_UTC now;
    now.Set_Ahora();
    EXPECT_TRUE(now.Rellenado());
    TTempsUTC t;
    t = TTemps64_UTC(86400.0);
    EXPECT_EQ(Fields(t), "1970-01-02 00:00:00.000");
}

// The clock starts in the constructor at tick 1000, so the stop at 2500 gives 1500 ms. The ticks
// up to 9000 are not counted, the second run adds 500, and AnyadeMs adds its 250 directly, for
// 2250 in the end.
TEST_F(SteppedTick, StopwatchKeepsTimeAcrossStops) {
    TCronometro c(true, true);
    EXPECT_TRUE(c.Usado());
    g_tick = 2500;
    c.Stop();
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 1500.0f);
    g_tick = 9000; // stopped: no time passes
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 1500.0f);
    c.Start();
    g_tick = 9500;
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 2000.0f);
    EXPECT_DOUBLE_EQ(c.TiempoPasado().segs, 2.0);
    c.AnyadeMs(250);
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 2250.0f);
    c.Reset();
    EXPECT_FALSE(c.Usado());
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 0.0f);
}

TEST_F(SteppedTick, StopwatchMarkAndRestartRules) {
    TCronometro c(true, false); // not restartable
    g_tick = 1400;
    c.Mark();
    g_tick = 2000;
    // With true the time is taken up to the mark, 1400 - 1000 = 400; with false up to the present
    // tick, 2000 - 1000 = 1000.
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(true), 400.0f);
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(false), 1000.0f);
    c.Start(); // ignored while running
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 1000.0f);
    c.Stop(); // stops at the mark
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 400.0f);
    c.Start(); // begins at the mark
    g_tick = 2400;
    // The 400 ms kept at the stop plus 2400 - 1400 = 1000 since the mark. The stretch between mark
    // and stop is not lost, because the new run begins at the mark.
    EXPECT_FLOAT_EQ(c.TiempoPasadoMs(), 1400.0f);

    // With false as first argument the clock neither runs nor counts as used until it is started.
    TCronometro idle(false, true);
    EXPECT_FALSE(idle.Usado());
    EXPECT_FALSE(idle.EnMarcha());
}

TEST_F(SteppedTick, ReferenceTimeAdvancesWithTheTick) {
    TTempsUTC gps(2001, 9, 9, 1, 46, 40); // far from the system clock
    Fija_Referencia(gps);
    // 5999 ms after 01:46:40 is 01:46:45.999, and cutting to whole seconds gives :45 where
    // rounding would give :46.
    g_tick += 5999;
    TTempsUTC now;
    now.Set_Ahora_Referencia();
    EXPECT_EQ(Fields(now), "2001-09-09 01:46:45.000"); // whole seconds only
    // Within 20 s of the prediction the reference stays.
    Fija_Referencia(TTempsUTC(2001, 9, 9, 1, 47, 0));
    now.Set_Ahora_Referencia();
    EXPECT_EQ(Fields(now), "2001-09-09 01:46:45.000");
    // Further off it is replaced.
    Fija_Referencia(TTempsUTC(2001, 9, 9, 2, 0, 0));
    now.Set_Ahora_Referencia();
    EXPECT_EQ(Fields(now), "2001-09-09 02:00:00.000");
    Borra_Referencia();
    now.Set_Ahora_Referencia();
    EXPECT_GT(now.anyo, 2020); // back on the system clock
}

// Values far outside any real date must neither overflow an integer nor fail to return. NaN prints
// as a zero duration, the hours stop at -2000000000, and a date with impossible seconds counts as
// 0 seconds since 1970.
TEST(TimeValues, CorruptValuesAreClampedNotOverflowed) {
    DString s;
    TDifTemps(1e300).A_str_Corto(s, 2);
    EXPECT_FALSE(s.IsEmpty());
    TDifTemps(std::nan("")).A_str_Hora(s, true, true, true, true);
    EXPECT_STREQ(s.c_str(), "00:00:00.000");
    EXPECT_EQ(TDifTemps(-1e300).A_Horas(), -2000000000);
    TTempsUTC t(2020, 1, 1, 0, 0, 0);
    t.segundos = 1e30f;
    t.A_str_ISO8601(s);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(t.Segs1970(), 0.0);
    t.Normaliza(); // left alone rather than carried into an overflow
    t.SetSegs1970(std::nan(""));
    // NaN seconds give an unset date instead of leaving the 2020 date that t held before.
    EXPECT_TRUE(t.Es_Vacio());
}
