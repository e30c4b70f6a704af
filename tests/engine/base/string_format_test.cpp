// Tests of number text, the two printf-style formatters and the hex, URL and field encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/dstring.h"
#include "base/string_format.h"
#include "base/vectors.h"

namespace {

// Dsnprintf is a formatter of its own and not the C library's: %a writes letters, and %f is an
// unknown conversion that stays in the text as it is. The table fixes these differences next to
// the flags it shares with printf.
TEST(Dsnprintf, ConversionTable) {
    struct Case {
        const char* want;
        DString got;
    };
    // Each row formats into its own DString, returned by value, so no row can see text left by
    // another.
    auto f = [](auto... args) {
        DString s;
        s.Dsnprintf(args...);
        return s;
    };
    // %a counts in letters with two places of base 26: 0 is AA, 27 = 1*26 + 1 is BB and 28 = 1*26
    // + 2 is BC. A negative width taken through * means left alignment, and a negative precision
    // counts as none. %hd keeps the low 16 bits, so 65535 prints as -1. The # prefix is left out
    // for zero, and the ' flag is accepted but adds no separators.
    const Case cases[] = {
        {"-0042", f("%05d", -42)},
        {"42   |", f("%-5d|", 42)},
        {"007", f("%.3d", 7)},
        {"0xff", f("%#x", 255)},
        {"0XFF", f("%#X", 255)},
        {"0", f("%#x", 0)},
        {"", f("%.0d", 0)},
        {"BC", f("%a", 28)},
        {"AA", f("%a", 0)},
        {"BB", f("%a", 27)},
        {"f 7", f("%f %d", 7)}, // no argument taken by an unknown conversion
        {"+5 -5", f("%+d %+d", 5, -5)},
        {" 5", f("% d", 5)},
        {"+5", f("%+ d", 5)},
        {"017", f("%#o", 15)},
        {"0", f("%#o", 0)},
        {"   ab", f("%5s", "ab")},
        {"ab   ", f("%-5s", "ab")},
        {"   ab", f("%05s", "ab")}, // the 0 flag does not apply to texts
        {"abc", f("%.3s", "abcdef")},
        {"[]", f("[%s]", static_cast<const char*>(nullptr))},
        {"100%", f("%d%%", 100)},
        {"x", f("%c", 'x')},
        {"   42", f("%*d", 5, 42)},
        {"42   ", f("%*d", -5, 42)},
        {"042", f("%.*d", 3, 42)},
        {"42", f("%.*d", -1, 42)},
        {"-00042", f("%06.3d", -42)}, // zeros up to the width even with a precision
        {"4294967295", f("%u", 4294967295u)},
        {"-9000000000", f("%ld", -9000000000L)},
        {"18446744073709551615", f("%lu", 18446744073709551615UL)},
        {"-1", f("%hd", 65535)},
        {"1234", f("%i", 1234)},
        {"17", f("%D", 17L)},
        {"ab'cd", f("ab'%s", "cd")},
        {"1000", f("%'d", 1000)},
        {"", f(static_cast<const char*>(nullptr))},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.got.c_str(), c.want);
}

// The length returned covers the whole result: 5000 letters plus '<', '>' and '9' make 5003. The
// string starts with other text to show that formatting replaces it and does not append.
TEST(Dsnprintf, GrowsToAnyLengthAndReturnsIt) {
    std::string big(5000, 'x');
    DString s("old text");
    int n = s.Dsnprintf("<%s>%d", big.c_str(), 9);
    EXPECT_EQ(n, 5003);
    EXPECT_EQ(std::string(s.c_str()), "<" + big + ">9");
}

// Both arguments point into the buffer that the call is about to replace. The result has to be
// complete before the old text is overwritten or released, or the second %s would read changed
// memory.
TEST(Dsnprintf, MayFormatItsOwnText) {
    DString s("abc");
    s.Dsnprintf("%s-%s", s.c_str(), s.c_str());
    EXPECT_STREQ(s.c_str(), "abc-abc");
}

// Dsprintf, unlike Dsnprintf, does format %f. The expected length is 3000 letters, 5 for "|1.50"
// and 12 for "|12345678901", which gives 3017.
TEST(Dsprintf, FormatsBeyondAThousandBytes) {
    std::string big(3000, 'y');
    DString s;
    int n = s.Dsprintf("%s|%.2f|%lld", big.c_str(), 1.5, 12345678901LL);
    std::string want = big + "|1.50|12345678901";
    EXPECT_EQ(n, static_cast<int>(want.size()));
    EXPECT_EQ(std::string(s.c_str()), want);
    s.Dsprintf("%s", "");
    EXPECT_STREQ(s.c_str(), "");
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. The carry can lengthen the
// integer part, as 99.99 becomes 100.0, and a negative value that rounds to zero keeps its sign:
// -0.04 gives -0.0.
TEST(DoubleAppend, RoundsHalfAUnitOfTheLastDigit) {
    struct Case {
        double x;
        int decimals;
        const char* want;
    };
    const Case cases[] = {
        {2.5, 0, "3"},
        {-0.04, 1, "-0.0"},
        {1.0, 1, "1.0"},
        {0.004, 2, "0.00"},
        {1.23456, 3, "1.235"},
        {-2.5, 0, "-3"},
        {0.0, 1, "0.0"},
        {99.99, 1, "100.0"},
        {-1234.5678, 2, "-1234.57"},
        {5e9, 1, "5000000000.0"}, // beyond 32 bits
        {-9.0e15, 0, "-9000000000000000"},
    };
    for (const auto& c : cases) {
        DString s;
        // The number of decimals is a setting kept in the string, so it has to be set before the
        // value is appended.
        s.SetPrecision_Floats(c.decimals) << c.x;
        EXPECT_STREQ(s.c_str(), c.want) << c.x << " with " << c.decimals;
    }
    // With no precision set, floating values get one decimal: 2.26 prints as 2.3.
    DString def;
    def << 1.0 << ' ' << 2.26f;
    EXPECT_STREQ(def.c_str(), "1.0 2.3");
    // 1e20 does not fit in a 64-bit integer, so its digits can't come from a conversion to one. A
    // double holds this value exactly, which is why all its digits can be compared.
    DString huge;
    huge.SetPrecision_Floats(0) << 1e20;
    EXPECT_STREQ(huge.c_str(), "100000000000000000000");
}

// One string serves all the calls, and each result holds the new number alone, so these helpers
// replace the text where << appends to it.
TEST(DoubleAppend, FloatHelpers) {
    DString s;
    EXPECT_STREQ(s.Print_Float_NoZeros(1.5).c_str(), "1.5");
    EXPECT_STREQ(s.Print_Float_NoZeros(2.0).c_str(), "2");
    EXPECT_STREQ(s.Print_Float_NoZeros(-0.25).c_str(), "-0.25");
    // The second argument limits the characters spent on the number, leaving out the decimal point
    // but counting the minus sign. 12.345 with 5 keeps three decimals, while "-12" already uses
    // three places and leaves two, so -12.375 rounds to -12.38. An integer part longer than the
    // limit is never cut: 123456.7 with 3 gives 123457.
    EXPECT_STREQ(s.Print_Float_Cifras(12.345, 5).c_str(), "12.345");
    EXPECT_STREQ(s.Print_Float_Cifras(-12.375, 5).c_str(), "-12.38");
    EXPECT_STREQ(s.Print_Float_Cifras(123456.7, 3).c_str(), "123457");
    EXPECT_STREQ(s.itoa(-77).c_str(), "-77");
}

// The conversions found in the format must be bare letters and must match the list one by one. "%s
// %d %d %d" yields "sddd" and is refused for "ddds", since the order decides which argument each
// conversion would read. A width, a missing or extra conversion and a lone % at the end are
// refused too, while %% counts as plain text.
TEST(FormatoConversiones, TakesOnlyTheExactConversionsInOrder) {
    struct Case {
        const char* format;
        const char* conversions;
        bool ok;
    };
    const Case cases[] = {
        {"Error: %s File not found", "s", true},
        {"100%% of %s", "s", true},
        {"no conversion", "s", false},
        {"%s and %s", "s", false},
        {"%d", "s", false},
        {"%5s", "s", false},
        {"%s%", "s", false},
        {"%n%s", "s", false},
        {"%d Kb / %d Kb  %d files  %s", "ddds", true},
        {"%s %d %d %d", "ddds", false},
        {"%d %d %d", "ddds", false},
        {"", "", true},
        {"%%", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatoConversiones(c.format, c.conversions), c.ok) << c.format;
    EXPECT_FALSE(FormatoConversiones(nullptr, "s"));
}

// With the flag set, the comma becomes a decimal mark beside the point, and the first mark met
// ends the integer part: "1.5,7" and "1,5.7" both give 1.5. Exponents are not read, so "1e3" stops
// at 1. Spaces are skipped before the sign and also between the sign and the digits.
TEST(Datof, ReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        bool comma;
        double want;
    };
    const Case cases[] = {
        {"  -3.25", false, -3.25},
        {"2,5", false, 2.0},
        {"2,5", true, 2.5},
        {"1.5,7", true, 1.5},
        {"1,5.7", true, 1.5},
        {"1e3", false, 1.0},
        {"abc", false, 0.0},
        {"", false, 0.0},
        {".5", false, 0.5},
        {"-.75", false, -0.75},
        {"12.000001", false, 12.000001},
        {"6000000000.5", false, 6000000000.5}, // integer part beyond 32 bits
        {"-4294967296", false, -4294967296.0},
        // A mark further on belongs to another number.
        {"41 23 45.6", false, 41.0},
        {"41 23 45,6", true, 41.0},
        {"12abc.5", false, 12.0},
        {"- 7.25", false, -7.25},
        {"3.", false, 3.0},
        // Integer parts too long for 64 bits are read as doubles, not stopped at the largest integer.
        {"99999999999999999999", false, 1e20},
        {"-123456789012345678901.5", false, -123456789012345678901.5},
        {"9223372036854775807", false, 9223372036854775807.0},
    };
    // The comparison allows a few units in the last place, since a value put together from an
    // integer part and a fraction need not match the compiler's constant bit for bit.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Datof(c.text, c.comma), c.want) << c.text;
    EXPECT_EQ(Datof(nullptr), 0.0);
    // The same text gives 2.5 or 2 depending on the reader: atof_formula ends the number at the
    // comma.
    EXPECT_DOUBLE_EQ(DString("2,5").atof(true), 2.5);
    EXPECT_DOUBLE_EQ(DString("2,5").atof_formula(), 2.0);
    EXPECT_DOUBLE_EQ(DString().atof(), 0.0);
}

TEST(NumberParsing, IntegerReaders) {
    EXPECT_EQ(DString("0x1A").atoi(), 26);
    EXPECT_EQ(DString("0xZZ").atoi(), 0);
    EXPECT_EQ(DString("12abc").atoi(), 12);
    EXPECT_EQ(DString("  -7").atoi(), -7);
    EXPECT_EQ(DString("").atoi(), 0);
    // Hexadecimal fills the 32 bits as a pattern, so eight f digits read as -1, whereas a decimal
    // number out of range stops at the largest int.
    EXPECT_EQ(DString("0xffffffff").atoi(), -1);
    EXPECT_EQ(DString("99999999999").atoi(), 2147483647);
    EXPECT_EQ(DString("123456789012").atoi64(), 123456789012LL);
    EXPECT_EQ(DString("-123456789012").atoi64(), -123456789012LL);
    EXPECT_EQ(DString("0x123456789A").atoi64(), 0x123456789ALL);
    EXPECT_EQ(DString("x1").atoi64(), 0);
    // The ahextoi readers take the digits as hexadecimal with or without the 0x prefix; atoi needs
    // the prefix.
    EXPECT_EQ(DString("0x1F").ahextoi(), 31);
    EXPECT_EQ(DString("ff").ahextoi(), 255);
    EXPECT_EQ(DString("123456789abc").ahextoi64(), 0x123456789abcLL);
    int values[4] = {0, 0, 0, 0};
    // A field that is not a number still counts and keeps its place: "x" reads as 0 and the 4
    // lands in values[3]. Spaces around a number are ignored.
    EXPECT_EQ(DString(" 1, 2 ,x,4").LeeArrayInts(",", values, 4), 4);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(values[3], 4);
    // A negative capacity reads no field, so the array is left alone.
    EXPECT_EQ(DString("1,2,3").LeeArrayInts(",", values, -1), 0);
}

// Each >> reads the first word and removes it from the string, so the order of the targets has to
// follow the text. Six words are consumed here and "5" is what remains.
TEST(NumberParsing, ShiftOperatorsTakeTheFirstWord) {
    DString s("12 -3 7 2.5 1.25 0 5");
    int a = 0;
    short b = 0;
    uint32_t c = 0;
    double d = 0;
    float e = 0;
    bool f = true;
    s >> a >> b >> c >> d >> e >> f;
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -3);
    EXPECT_EQ(c, 7u);
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_FLOAT_EQ(e, 1.25f);
    EXPECT_FALSE(f);
    EXPECT_STREQ(s.c_str(), "5");
}

// Groups are counted from the end of the text, and no separator goes in front when the length is
// an exact multiple: "123456" gives "123,456". Letters are grouped like digits.
TEST(Formatting, DigitGrouping) {
    struct Case {
        const char* in;
        int group;
        const char* want;
    };
    const Case cases[] = {
        {"1234567", 3, "1,234,567"}, {"123456", 3, "123,456"}, {"123", 3, "123"}, {"12", 3, "12"}, {"", 3, ""},
        {"abcd", 2, "ab,cd"},
    };
    for (const auto& c : cases) {
        DString s(c.in);
        s.Format(",", c.group);
        EXPECT_STREQ(s.c_str(), c.want) << c.in;
    }
}

TEST(Encodings, HexRoundTripWithRawBytes) {
    DString s;
    // The first byte is zero, so the length can't be found by looking for a terminator. The byte
    // count is therefore passed to each call and comes back from SacaHex.
    const unsigned char raw[] = {0x00, 0xAB, 0x10, 0xFF};
    s.pcharF(5);
    s.memcpy(raw, 4);
    // PasaHexL returns the hexadecimal text and leaves the string unchanged, which lets PasaHex
    // convert the same four bytes in place on the next line.
    EXPECT_STREQ(s.PasaHexL(4).c_str(), "00AB10FF");
    s.PasaHex(4);
    EXPECT_STREQ(s.c_str(), "00AB10FF");
    int count = 0;
    EXPECT_TRUE(s.SacaHex(count));
    EXPECT_EQ(count, 4);
    // memcmp is needed because a string comparison would stop at the leading zero byte.
    EXPECT_EQ(std::memcmp(s.c_str(), raw, 4), 0);
    DString odd("ABC");
    // Two digits make a byte, so an odd number of them is refused and the text stays as it was.
    EXPECT_FALSE(odd.SacaHex(count));
    EXPECT_STREQ(odd.c_str(), "ABC");
    DString text("Hi");
    EXPECT_STREQ(text.PasaHex().c_str(), "4869");
}

// The size returned counts the terminator and is rounded up to the block: 5 + 1 goes up to 8, with
// fill after the zero byte, and 7 + 1 is already 8 and needs none. A block of 0 means no rounding,
// which leaves 1 + 1 = 2.
TEST(Encodings, PaddingToTheBlock) {
    DString five("abcde");
    EXPECT_EQ(five.Padding('#', 8), 8);
    EXPECT_EQ(five.c_str()[5], 0);
    EXPECT_EQ(five.c_str()[6], '#');
    EXPECT_EQ(five.c_str()[7], '#');
    EXPECT_EQ(five.c_str()[8], 0);
    DString seven("abcdefg");
    EXPECT_EQ(seven.Padding('#', 8), 8);
    EXPECT_EQ(seven.c_str()[8], 0);
    DString empty;
    EXPECT_EQ(empty.Padding('x', 16), 16);
    EXPECT_EQ(DString("a").Padding('x', 0), 2);
}

// The percent sign is encoded along with commas and line breaks; otherwise a % typed in the field
// would be taken for an escape when decoding.
TEST(Encodings, CommaFieldRoundTrip) {
    DString s("a,b\r\n50%");
    s.CodificaComasRet();
    EXPECT_STREQ(s.c_str(), "a%2Cb%0D%0A50%25");
    s.DescodificaComasRet();
    EXPECT_STREQ(s.c_str(), "a,b\r\n50%");
    // An escape cut short at the end is dropped here, while URLDecode keeps it as text.
    DString tail("ab%4");
    tail.DescodificaComasRet();
    EXPECT_STREQ(tail.c_str(), "ab");
}

// With both flags set, '?', '=' and '&' are escaped as well; '/' stays in either case, so the path
// keeps its shape.
TEST(Encodings, UrlEncodingFlags) {
    DString s("a/b?c=d&e f");
    s.Codifica_String_url(false, false);
    EXPECT_STREQ(s.c_str(), "a/b?c=d&e%20f");
    DString t("a/b?c=d&e");
    t.Codifica_String_url(true, true);
    EXPECT_STREQ(t.c_str(), "a/b%3Fc%3Dd%26e");
    // The same two bytes pass through unchanged under the UTF-8 code page and are escaped under
    // 1252, so the code page must be set before encoding.
    DString hi("\xC3\xA9");
    hi.SetCodepage(CP_UTF8_ORVAN);
    hi.Codifica_String_url(true, true);
    EXPECT_STREQ(hi.c_str(), "\xC3\xA9");
    hi.SetCodepage(1252);
    hi.Codifica_String_url(true, true);
    EXPECT_STREQ(hi.c_str(), "%C3%A9");
    DString enc("a b\xE9/");
    enc.URLEncode();
    EXPECT_STREQ(enc.c_str(), "a%20b%E9/");
    // '+' becomes a space, %41 becomes 'A' and %00 is left out, so that it can't end the text
    // early.
    DString dec("a+b%41%00c%4");
    dec.URLDecode();
    EXPECT_STREQ(dec.c_str(), "a bAc%4");
}

// The name is passed with its '=' sign, and the value runs to the next '&' or to the end of the
// text.
TEST(Encodings, UrlParametersAndBody) {
    DString url("http://x/?id=42&name=z");
    EXPECT_STREQ(url.GetUrlParam("id=").c_str(), "42");
    EXPECT_STREQ(url.GetUrlParam("name=").c_str(), "z");
    EXPECT_STREQ(url.GetUrlParam("q=").c_str(), "");
    // The line breaks next to the tags are removed with them. When no body is selected the call
    // returns false and keeps the whole text.
    DString page("<HTML><BODY>\r\nhello\r\n</BODY></HTML>");
    EXPECT_TRUE(page.Select_Body_url());
    EXPECT_STREQ(page.c_str(), "hello");
    DString no("<body>x</body>");
    EXPECT_FALSE(no.Select_Body_url());
    EXPECT_STREQ(no.c_str(), "<body>x</body>");
}

TEST(FreeFunctions, CaseInsensitiveAndMemory) {
    EXPECT_EQ(Dstrcmpi(nullptr, ""), 0);
    // Against a null pointer the result is 1 on whichever side the null stands, so it says
    // "different" and can't be used for ordering.
    EXPECT_EQ(Dstrcmpi("a", nullptr), 1);
    EXPECT_EQ(Dstrcmpi(nullptr, "a"), 1);
    EXPECT_EQ(Dstrcmpi("ABC", "abc"), 0);
    EXPECT_LT(Dstrcmpi("abc", "ABD"), 0);
    EXPECT_EQ(Dstrncmpi("abcX", "ABCy", 3), 0);
    EXPECT_EQ(Dstrncmpi("ab", "ABCD", -1), 0);
    EXPECT_TRUE(Disdigit('7'));
    EXPECT_FALSE(Disdigit('a'));
    char buf[4] = {1, 1, 1, 1};
    // The count comes before the value, the reverse of memset. A negative count, tried at the end,
    // writes nothing.
    Dsetmem(buf, 2, 'z');
    EXPECT_EQ(buf[1], 'z');
    EXPECT_EQ(buf[2], 1);
    DZeroMemory(buf, 4);
    EXPECT_EQ(buf[3], 0);
    Dsetmem(buf, -1, 'q');
    EXPECT_EQ(buf[0], 0);
}

// The accented letter is C3 A9 in UTF-8 and the single byte E9 in code page 28591. The receiving
// string needs its code page set before the read, because that decides the conversion.
TEST(FreeFunctions, ClipboardRoundTripThroughUtf16) {
    DString s("caf\xC3\xA9");
    s.SetCodepage(CP_UTF8_ORVAN);
    Clipboard_SetTextBuf(s);
    DString got("old");
    got.SetCodepage(28591);
    Clipboard_GetTextBuf(got);
    EXPECT_STREQ(got.c_str(), "caf\xE9"); // converted into got's code page
}

// Separators go between items and not after the last one. The second call replaces the first
// result.
TEST(Formatting, VectorToStringJoinsItems) {
    VectorS<DString> list;
    DString a("a"), b("b");
    list.Inserta(&a);
    list.Inserta(&b);
    DString s;
    s.VectorToString(list, "");
    EXPECT_STREQ(s.c_str(), "a,b");
    s.VectorToString(list, " | ");
    EXPECT_STREQ(s.c_str(), "a | b");
}

} // namespace
