// The program's command line: switches are whole tokens (a file named BACKUP.gpx is no "UP"), quotes keep
// blanks inside a file name, and a line beyond the limit is refused whole.
#include "app/application/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a command line is cut into tokens and how those tokens are sorted into switches and
// file names. Each row holds one line with the expected switch answers and the exact file list in
// order, and the parameterised test puts every row through the same queries. The tests after the
// table cover a line near the length limit, a line joined from an argument array and then split
// again, and the conversion of UTF-8 bytes to UTF-16.
struct CasoLinea {
    const char* nombre;
    const char* linea;
    bool up;
    bool compile;
    std::vector<std::string> ficheros;
};

class CommandLine : public ::testing::TestWithParam<CasoLinea> {};

TEST_P(CommandLine, SwitchesAreWholeTokensAndTheRestAreFiles) {
    const CasoLinea& c = GetParam();
    const TLineaComandos l(c.linea);
    // Either spelling satisfies a row, so the table does not tell which of the two queries
    // answered.
    EXPECT_EQ(l.TieneSwitch("UP") || l.TieneSwitch("/UP"), c.up);
    EXPECT_EQ(l.TieneSwitch("/compileskins"), c.compile);
    EXPECT_EQ(l.Ficheros(), c.ficheros);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    ::testing::Values(CasoLinea{"empty", "", false, false, {}}, CasoLinea{"up", "UP", true, false, {}},
                      CasoLinea{"slash_up", "/UP", true, false, {}},
                      CasoLinea{
                          "backup_file_is_no_up", "/media/card/BACKUP.gpx", false, false, {"/media/card/BACKUP.gpx"}},
                      CasoLinea{"lower_up_is_a_file", "up", false, false, {"up"}},
                      CasoLinea{"switch_inside_a_name", "/compileskinsX", false, false, {"/compileskinsX"}},
                      CasoLinea{"quoted_blank", "\"/a b/UP.gpx\" /compileskins", false, true, {"/a b/UP.gpx"}},
                      CasoLinea{"quoted_up_is_still_up", "\"UP\"", true, false, {}},
                      CasoLinea{"tabs_and_runs_of_blanks", "\t a.gpx   UP\tb.kml ", true, false, {"a.gpx", "b.kml"}},
                      CasoLinea{"unclosed_quote", "\"a b", false, false, {"a b"}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(CommandLineLimits, ALineBeyondTheLimitIsRefusedWhole) {
    // The switch stands in front on purpose: a parser that kept the first part of a long line
    // would still find UP.
    const std::string larga = "UP " + std::string(100000, 'a');
    const TLineaComandos l(larga);
    EXPECT_TRUE(l.demasiado_larga);
    EXPECT_TRUE(l.tokens.empty());
    EXPECT_FALSE(l.TieneSwitch("UP"));
    // A line of exactly kMaxLineaComandos characters is accepted, so the limit itself is
    // inclusive.
    EXPECT_FALSE(TLineaComandos(std::string(kMaxLineaComandos, 'a')).demasiado_larga);
}

TEST(CommandLineArguments, JoiningThenSplittingGivesTheArgumentsBack) {
    // The count 5 includes the program name, which the joined line leaves out. The inner quote of
    // the last argument is dropped, so that one comes back as cd.kml.
    const char* argv[] = {"OrvanDuvari", "a b.gpx", "", "UP", "c\"d.kml"};
    const std::string linea = UneArgumentos(5, argv);
    EXPECT_EQ(linea, "\"a b.gpx\" \"\" UP cd.kml");
    const TLineaComandos l(linea);
    EXPECT_EQ(l.tokens, (std::vector<std::string>{"a b.gpx", "", "UP", "cd.kml"}));
    // The empty argument survives as a token but is not listed as a file.
    EXPECT_EQ(l.Ficheros(), (std::vector<std::string>{"a b.gpx", "cd.kml"}));
}

TEST(CommandLineArguments, Utf8BecomesUtf16AndBadBytesBecomeReplacements) {
    // The four characters take 1, 2, 3 and 4 bytes; the last needs a surrogate pair, so five
    // UTF-16 units come out.
    EXPECT_EQ(Utf8AUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x97\xBA"), std::u16string(u"a\u00E9\u20AC\U0001F5FA"));
    // A lone continuation byte, an overlong form, a surrogate, a sequence cut at the end.
    EXPECT_EQ(Utf8AUtf16("\x80"), std::u16string(u"\uFFFD"));
    // Each bad byte gives its own replacement, so two bytes give two and the three-byte surrogate
    // below gives three.
    EXPECT_EQ(Utf8AUtf16("\xC0\xAF"), std::u16string(u"\uFFFD\uFFFD"));
    EXPECT_EQ(Utf8AUtf16("\xED\xA0\x80"), std::u16string(u"\uFFFD\uFFFD\uFFFD"));
    EXPECT_EQ(Utf8AUtf16("x\xE2\x82"), std::u16string(u"x\uFFFD\uFFFD"));
}

} // namespace
