// Date-time and number texts at their limits: impossible dates and times are refused (month lengths,
// leap years, hours, minutes, seconds and the leap second), and integer parts too long for 64 bits
// keep their value as a double while the integer readers keep saturating.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/dstring.h"
#include "base/string_format.h"
#include "base/time_values.h"

TEST(DateTimeTexts, ImpossibleDatesAndTimesAreRefused) {
    struct Caso {
        const char* texto;
        bool iso;        // Lee_ISO8601
        bool cualquiera; // Lee_Fecha_Cualquiera
    } casos[] = {
        {"2007-02-30T25:61:99Z", false, false}, {"2007-02-30T10:11:12Z", false, false},
        {"2007-02-29T10:11:12Z", false, false},                                         // not a leap year
        {"2008-02-29T10:11:12Z", true, true},   {"1900-02-29T10:11:12Z", false, false}, // a century, not a leap year
        {"2000-02-29T10:11:12Z", true, true},   {"2007-04-31T10:11:12Z", false, false},
        {"2007-12-31T23:59:59Z", true, true},   {"2007-12-31T23:59:60Z", true, true}, // a leap second
        {"2007-12-31T24:00:00Z", false, true},                                        // the date alone still reads
        {"2007-12-31T23:60:00Z", false, true},  {"2007-12-31T23:59:61Z", false, true},
        {"2007-00-10T10:11:12Z", false, false}, {"2007-13-10T10:11:12Z", false, false},
        {"2007-12-00T10:11:12Z", false, false}, {"2007-12-32T10:11:12Z", false, false},
        {"2007-06-30 25:00:00", false, true},   {"2007-06-31 10:00:00", false, false},
        {"2007-06-30 23:59:59", false, true}, // ISO 8601 wants the "T"
        {"31/04/2010", false, false},           {"30/04/2010", false, true},
        {"02/30/2010", false, false}, // month first, past the month's length
    };
    for (const auto& c : casos) {
        TTempsUTC t;
        EXPECT_EQ(t.Lee_ISO8601(c.texto), c.iso) << c.texto;
        TTempsUTC u;
        EXPECT_EQ(u.Lee_Fecha_Cualquiera(c.texto), c.cualquiera) << c.texto;
    }
}

TEST(DateTimeTexts, DateReadersKnowMonthLengths) {
    struct Caso {
        const char* texto;
        bool ok;
    } casos[] = {
        {"29-02-2008", true}, {"29-02-2009", false}, {"31-06-2009", false}, {"30-06-2009", true}, {"31-12-09", true},
    };
    for (const auto& c : casos) {
        TTemps t;
        EXPECT_EQ(t.Lee_Fecha_dd_mm_aaaa(c.texto), c.ok) << c.texto;
    }
    TTemps t;
    EXPECT_FALSE(t.Lee_Fecha_aaaa_mm_dd("2009-02-29"));
    EXPECT_TRUE(t.Lee_Fecha_aaaa_mm_dd("2012-02-29"));
}

TEST(NumberTexts, LongIntegerPartsKeepTheirValue) {
    struct Caso {
        const char* texto;
        double valor;
    } casos[] = {
        {"99999999999999999999", 1e20},
        {"-99999999999999999999", -1e20},
        {"  123456789012345678901234.5", 123456789012345678901234.5},
        {"9223372036854775807", 9223372036854775807.0},
        {"9223372036854775808", 9223372036854775808.0},
        {"-9223372036854775808", -9223372036854775808.0},
        {"18446744073709551616.25", 18446744073709551616.0},
        {"1e30", 1.0}, // no exponent
        {"12345", 12345.0},
        {"-0.5", -0.5},
    };
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(Datof(c.texto), c.valor) << c.texto;
    // Beyond the range of a double: the largest finite one, never infinity.
    std::string enorme(400, '9');
    EXPECT_EQ(Datof(enorme.c_str()), std::numeric_limits<double>::max());
    EXPECT_EQ(Datof(("-" + enorme).c_str()), -std::numeric_limits<double>::max());
}

TEST(NumberTexts, IntegerReadersStillSaturate) {
    struct Caso {
        const char* texto;
        int32_t entero;
        int64_t entero64;
    } casos[] = {
        {"99999999999999999999", std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min()},
        {"-9223372036854775808", std::numeric_limits<int32_t>::min(), std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<int32_t>::max(), std::numeric_limits<int64_t>::max()},
        {"3000000000", std::numeric_limits<int32_t>::max(), 3000000000LL},
        {"-2147483649", std::numeric_limits<int32_t>::min(), -2147483649LL},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DString(c.texto).atoi(), c.entero) << c.texto;
        EXPECT_EQ(DString(c.texto).atoi64(), c.entero64) << c.texto;
    }
}
