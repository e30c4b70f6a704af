// The text each kind of setting stores in the settings file, checked in the file's bytes and read back
// by an independent ini reader (Python's configparser), and the values read from such texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "base/time_values.h"
#include "settings/drawing_settings.h"
#include "settings/time_settings.h"
#include "settings/typed_settings.h"
#include "settings_home.h"

namespace {

using settings_test::IniValue;
using settings_test::Raw;
using test_support::Slurp;
using test_support::Spit;

class StoredForms : public settings_test::SettingsHome {};

// Python's configparser, keys with their case kept, reads every key of a section of the file (as Latin-1,
// so that every byte comes back as itself); false when python3 cannot be run.
bool ReadByConfigparser(const std::string& file, const char* section, std::map<std::string, std::string>& values) {
    // The script drops a UTF-8 byte order mark, turns interpolation off so that a percent sign
    // stays plain text, and lets repeated keys pass. It prints one key, a tab and the value per
    // line.
    const std::string script = "import configparser,sys\n"
                               "t=open(sys.argv[1],'rb').read()\n"
                               "t=t[3:] if t.startswith(b'\\xef\\xbb\\xbf') else t\n"
                               "p=configparser.ConfigParser(interpolation=None,strict=False)\n"
                               "p.optionxform=str\n"
                               "p.read_string(t.decode('latin-1'))\n"
                               "for k,v in p[sys.argv[2]].items():\n"
                               "    sys.stdout.buffer.write((k+'\\t'+v+'\\n').encode('latin-1'))\n";
    test_support::Spit(file + ".py", script);
    // The single quotes keep a path with spaces in one argument. Error output is dropped, so a
    // failure shows through the exit status that pclose returns, for example when python3 is not
    // found or the section is missing.
    const std::string command = "python3 '" + file + ".py' '" + file + "' '" + section + "' 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return false;
    std::string out;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    if (::pclose(p) != 0) return false;
    size_t at = 0;
    while (at < out.size()) {
        // For a line made of Int, a tab and -42, the tab is at 3 and the line end at 7, so the key
        // is the first three characters and the value the 7 - 3 - 1 = 3 after the tab; the next
        // line starts at 8.
        const size_t tab = out.find('\t', at), end = out.find('\n', at);
        if (tab == std::string::npos || end == std::string::npos || tab > end) break;
        values[out.substr(at, tab - at)] = out.substr(tab + 1, end - tab - 1);
        at = end + 1;
    }
    return true;
}

TEST_F(StoredForms, EachKindWritesItsOwnTextForm) {
    TConfiguracion c("gps.ini", 0);
    TcolorConfig color(true, "S", "Color", &c, TColorIG(0xFFFFFFu));
    TfloatConfig real(true, "S", "Float", &c, 1.0f);
    TstringConfig texto(true, "S", "Text", &c, "");
    TboolConfig booleano(true, "S", "Bool", &c, false);
    TintConfig negativo(true, "S", "Int", &c, 0);
    TTempsConfig fecha(true, "S", "Date", &c, TTemps(2000, 1, 1, 0, 0, 0));
    TDifTempsConfig lapso(true, "S", "Span", &c, TDifTemps(0));
    c.Init();
    color = 255;
    real = 0.2f;
    texto = "a\r\nb";
    booleano = true;
    negativo = -42;
    fecha = TTemps(2010, 1, 5, 13, 45, 0);
    lapso = TDifTemps(-5400);
    // The bytes are read from disk below, so the values have to leave memory first.
    ASSERT_TRUE(c.Flush());

    // 0.2f is about 0.20000000298, hence the ten decimals 0.2000000030. The line break of the text
    // becomes the bytes FE FF, and its literal is split because a following b would be read as
    // another hex digit. The span of -5400 seconds is one hour and a half with the sign in front.
    struct Case {
        const char* key;
        std::string stored;
    } cases[] = {{"Color", "0x000000FF"},
                 {"Float", "0.2000000030"},
                 {"Text", "a\xFE\xFF"
                          "b"},
                 {"Bool", "1"},
                 {"Int", "-42"},
                 {"Date", "05-JAN-2010 13:45:00"},
                 {"Span", "-01:30:00"}};
    const std::string file = Slurp(Home("gps.ini"));
    std::map<std::string, std::string> peer;
    // python3 builds the language file, so it is there wherever the tests are built.
    ASSERT_TRUE(ReadByConfigparser(Home("gps.ini"), "S", peer)) << "python3 with configparser cannot be run";
    for (const Case& k : cases) {
        EXPECT_EQ(IniValue(file, "S", k.key), k.stored) << k.key;
        EXPECT_EQ(peer[k.key], k.stored) << k.key;
    }
    // The value in memory keeps its line breaks; the option pages get their own forms.
    EXPECT_STREQ(texto.c_str(), "a\r\nb");
    DString t;
    color.GetValorStr(t);
    EXPECT_STREQ(t.c_str(), "255");
    real.GetValorStr(t);
    EXPECT_STREQ(t.c_str(), "0.20000000");
    // Read back from the file.
    c.ReInitElems(false);
    EXPECT_EQ(color.AsInt(), 255u);
    // Reading "0.2000000030" back gives 0.2f again within the tolerance of this comparison; the
    // cleared read marks make these values come from the stored text.
    EXPECT_FLOAT_EQ(static_cast<float>(real), 0.2f);
    EXPECT_EQ(static_cast<TDifTemps>(lapso).Segundos(), -5400.0);
    TTemps leida = fecha.As_TTemps();
    EXPECT_EQ(leida.anyo, 2010);
    EXPECT_EQ(leida.hora, 13);
}

TEST_F(StoredForms, AssigningTheCurrentValueWritesNothing) {
    TConfiguracion c("gps.ini", 0);
    TintConfig entero(true, "S", "I", &c, 7);
    TfloatConfig real(true, "S", "F", &c, 0.5f);
    TboolConfig booleano(true, "S", "B", &c, true);
    TstringConfig texto(true, "S", "T", &c, "x");
    TcolorConfig color(true, "S", "C", &c, TColorIG(0x0000FFu));
    c.Init();
    entero = 7;
    real = 0.5f;
    booleano = true;
    texto = "x";
    color = TColorIG(0x0000FFu);
    for (const char* k : {"I", "F", "B", "T", "C"})
        EXPECT_EQ(Raw(c, "S", k), "<missing>") << k;
    entero = 8;
    EXPECT_EQ(Raw(c, "S", "I"), "8");
    // Changes the stored text behind the setting's back: a second write of 8 would replace the
    // mark.
    c.WritePrivateProfileString2("S", "I", "marked");
    entero = 8; // equal to the value read: written once only
    EXPECT_EQ(Raw(c, "S", "I"), "marked");
}

TEST_F(StoredForms, IncrementOfAnUnreadSettingStartsFromTheFile) {
    Spit(Home("gps.ini"), "[S]\r\nI=41\r\n");
    TConfiguracion c("gps.ini", 0);
    TintConfig entero(true, "S", "I", &c, 0);
    c.Init();
    // The first increment has to read 41 before adding; starting from the default 0 it would give
    // 1.
    EXPECT_EQ(++entero, 42);
    EXPECT_EQ(--entero, 41);
    EXPECT_EQ(Raw(c, "S", "I"), "41");
}

TEST_F(StoredForms, RangeClampsAssignmentsButNotTheFile) {
    Spit(Home("gps.ini"), "[S]\r\nR=5000\r\n");
    TConfiguracion c("gps.ini", 0);
    TintConfigRange rango(true, "S", "R", &c, 6);
    rango.SetLimites(0, 1000);
    TintConfigRange libre(true, "S", "L", &c, 6);
    c.Init();
    EXPECT_EQ(rango.GetValor(), 5000); // as the file holds it
    // The setting already holds 5000 from the file, yet assigning the same number brings it down
    // to the upper limit, and -4 below is raised to 0.
    rango = 5000;
    EXPECT_EQ(rango.GetValor(), 1000);
    rango = -4;
    EXPECT_EQ(rango.GetValor(), 0);
    ++rango;
    EXPECT_EQ(rango.GetValor(), 1);
    libre = 5000; // no limits while both are 0
    EXPECT_EQ(libre.GetValor(), 5000);
}

TEST_F(StoredForms, PenTexts) {
    // A pen is five words split by commas: colour, width, style, a word whose text makes no
    // difference here, and fill colour. The pen colour is read as hexadecimal with or without 0x,
    // while a fill of "255" is decimal and equals 0x0000FF. With fewer words the result is the
    // plain pen of width 1.
    struct Case {
        const char* text;
        uint32_t color;
        int width, style;
        bool extended;
        uint32_t fill;
    } cases[] = {
        {"0x00FFFF,4,6,doble,0x000000", 0x00FFFF, 4, 6, true, 0},
        {"0x00FFFF,4,6,doble,0x0000FF", 0x00FFFF, 4, 6, true, 0xFF},
        {"00FF00,2,3,x,255", 0x00FF00, 2, 3, true, 255},
        {"0x00FFFF,4,6,doble", 0, 1, 1, false, TPenIG::kSinRelleno}, // fewer than five words
        {"@", 0, 1, 1, false, TPenIG::kSinRelleno},
        {"", 0, 1, 1, false, TPenIG::kSinRelleno},
        {"0x123456789,1,1,a,1", 0x12345678, 1, 1, true, 1}, // at most eight digits
    };
    for (const Case& k : cases) {
        // No settings file is attached, so the text given as default is what gets parsed.
        TPenConfig pen(true, "S", "P", nullptr, k.text);
        TPenIG p = pen.Copia();
        EXPECT_EQ(p.color.col, k.color) << k.text;
        EXPECT_EQ(p.width, k.width) << k.text;
        EXPECT_EQ(p.style, k.style) << k.text;
        EXPECT_EQ(p.extended_style, k.extended) << k.text;
        EXPECT_EQ(p.fill_color.col, k.fill) << k.text;
    }
}

TEST_F(StoredForms, PenFollowsItsText) {
    TConfiguracion c("gps.ini", 0);
    TPenConfig pen(true, "Colores", "P", &c, "0x00FFFF,4,6,doble,0x000000");
    c.Init();
    // Asks for the pen before the text changes, so that a pen kept from this call would show up as
    // width 4 below.
    EXPECT_EQ(pen.Pen()->width, 4);
    pen = "0x0000FF,9,2,x,0";
    EXPECT_EQ(pen.Pen()->width, 9);
    EXPECT_EQ(pen.Pen()->color.col, 0x0000FFu);
}

std::u16string Face(const LOGFONTW& lf) {
    return std::u16string(lf.lfFaceName);
}

TEST_F(StoredForms, FontTexts) {
    LOGFONTW lf = {};
    TFontConfig::Lee("@", lf);
    EXPECT_EQ(Face(lf), u"Arial");
    EXPECT_EQ(lf.lfHeight, 20);
    EXPECT_EQ(lf.lfWeight, 0);
    EXPECT_EQ(lf.lfCharSet, 0);

    // After the quoted face come height, weight, italic, underline, strike-out, pitch and family,
    // and character set, in that order.
    TFontConfig::Lee("\"Tahoma\" 12 700 1 0 1 34 2", lf);
    EXPECT_EQ(Face(lf), u"Tahoma");
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfPitchAndFamily, 34);
    EXPECT_EQ(lf.lfCharSet, 2);
    EXPECT_EQ(std::string(TFontConfig::Texto(lf).c_str()), "\"Tahoma\" 12 700 1 0 1 34 2");

    // A missing number leaves it and every one after it 0.
    TFontConfig::Lee("\"Ñandú\" 15 400", lf);
    EXPECT_EQ(Face(lf), u"Ñandú");
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfWeight, 400);
    // The record still held italic 1 and character set 2 from the text before, so these zeros show
    // that the missing fields are cleared.
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfCharSet, 0);

    // A face longer than the record is cut, never overrun.
    TFontConfig::Lee(("\"" + std::string(100, 'x') + "\" 1").c_str(), lf);
    // lfFaceName has room for 32 characters, the last of them the terminator.
    EXPECT_EQ(Face(lf).size(), 31u);
    // Without a closing quote no number follows the face, so 12 is not taken as the height.
    TFontConfig::Lee("\"unterminated 12", lf);
    EXPECT_EQ(lf.lfHeight, 0);
}

TEST_F(StoredForms, FontAssignmentsAreWrittenAndReadBack) {
    TConfiguracion c("gps.ini", 0);
    TFontConfig fuente(true, "Balizas", "Fuente", &c);
    c.Init();
    EXPECT_EQ(fuente.GetFontSize(), 20);
    fuente.SetFontSize(14);
    // Changing the size alone writes the whole font, with the parts not set yet at their defaults.
    EXPECT_EQ(Raw(c, "Balizas", "Fuente"), "\"Arial\" 14 0 0 0 0 0 0");
    LOGFONTW lf = fuente.f();
    lf.lfWeight = 700;
    fuente = lf;
    EXPECT_EQ(Raw(c, "Balizas", "Fuente"), "\"Arial\" 14 700 0 0 0 0 0");
    c.WritePrivateProfileString2("Balizas", "Fuente", "\"Courier\" 9 400 0 0 0 0 0");
    // The text was replaced without going through the setting, which keeps what it holds until its
    // read mark is cleared.
    c.ReInitElems(false);
    EXPECT_EQ(Face(fuente.f()), u"Courier");
    EXPECT_EQ(fuente.GetFontSize(), 9);
}

TEST_F(StoredForms, DateTimeTexts) {
    // Month names match in either case, a missing time is midnight and seconds may have a
    // fraction. Years of two digits turn over after 50: 50 is 2050 and 51 is 1951.
    struct Case {
        const char* text;
        int day, month, year, hour, minute;
        float second;
    } cases[] = {
        {"05-jan-10 13:45:00", 5, 1, 2010, 13, 45, 0},
        {"01-JAN-2000 00:00:00", 1, 1, 2000, 0, 0, 0},
        {"31-dec-99 23:59:59.5", 31, 12, 1999, 23, 59, 59.5f},
        {"15-Jun-50", 15, 6, 2050, 0, 0, 0},
        {"15-Jun-51", 15, 6, 1951, 0, 0, 0},
    };
    for (const Case& k : cases) {
        TTemps t;
        ASSERT_TRUE(TTempsConfig::Lee(k.text, t)) << k.text;
        EXPECT_EQ(t.dia, k.day) << k.text;
        EXPECT_EQ(t.mes, k.month) << k.text;
        EXPECT_EQ(t.anyo, k.year) << k.text;
        EXPECT_EQ(t.hora, k.hour) << k.text;
        EXPECT_EQ(t.minuto, k.minute) << k.text;
        EXPECT_FLOAT_EQ(t.segundos, k.second) << k.text;
    }
    // "@" stands for the program's value.
    TConfiguracion c("gps.ini", 0);
    TTempsConfig fecha(true, "S", "D", &c, TTemps(2000, 1, 1, 0, 0, 0));
    c.Init();
    c.WritePrivateProfileString2("S", "D", "@");
    EXPECT_EQ(fecha.As_TTemps().anyo, 2000);
    fecha = TTemps(2011, 2, 3, 4, 5, 6);
    fecha.ResetValor(); // writes "@", keeps the date-time in memory
    EXPECT_EQ(Raw(c, "S", "D"), "@");
    EXPECT_EQ(fecha.As_TTemps().anyo, 2011);
}

TEST_F(StoredForms, TimeSpanTexts) {
    // Hours may pass 24 and single digits are accepted: "2:5" is 2 * 3600 + 5 * 60 = 7500 seconds.
    // A leading minus covers the whole span, even with zero hours. "@" and a text without a colon
    // leave the setting's default of 77.
    struct Case {
        const char* text;
        double seconds;
    } cases[] = {{"01:30:00", 5400}, {"-00:00:30", -30}, {"2:5", 7500}, {"100:00:00", 360000}, {"@", 77}, {"12", 77}};
    for (const Case& k : cases) {
        TDifTempsConfig lapso(TDifTemps(77));
        lapso.SetValorStr(k.text, false);
        EXPECT_EQ(static_cast<TDifTemps>(lapso).Segundos(), k.seconds) << k.text;
    }
    TConfiguracion c("gps.ini", 0);
    TDifTempsConfig lapso(true, "S", "L", &c, TDifTemps(90));
    EXPECT_STREQ(lapso.c_str(), "00:01:30"); // the default already in its text form
}

} // namespace
