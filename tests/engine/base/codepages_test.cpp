// Tests of the code page service: UTF-8 codec, conversions, case maps, folding, Arabic shaping,
// table files and the generated tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/codepages.h"
#include "base/codepages_unicode.h"
#include "base/dstring.h"
#include "platform/iconv_codepage.h"
#include "test_support/temp_folder.h"

namespace {

std::u16string A16(TGestorCodepages& g, int32_t cp, const std::string& s) {
    std::vector<char16_t> out(s.size() * 2 + 2, u'#');
    int r = g.A_UTF16(cp, s.data(), static_cast<int32_t>(s.size()), out.data(), static_cast<int32_t>(out.size()));
    if (r <= 0) return u"<fail>";
    return std::u16string(out.data(), static_cast<size_t>(r - 1));
}

std::string De16(TGestorCodepages& g, int32_t cp, const std::u16string& w) {
    int room = g.De_UTF16(cp, w.data(), static_cast<int32_t>(w.size()), nullptr, 0);
    std::vector<char> out(static_cast<size_t>(room), '#');
    int r = g.De_UTF16(cp, w.data(), static_cast<int32_t>(w.size()), out.data(), room);
    if (r <= 0) return "<fail>";
    return std::string(out.data(), static_cast<size_t>(r - 1));
}

// Writes a table file in the service's format; the fields can be spoiled one by one.
struct TTablaPrueba {
    std::string cabecera = "Orvandal-codepage table file";
    uint32_t version = 2;
    int32_t codepage = 1252;
    uint32_t primero = 128;
    uint32_t por_bloque = 128;
    uint32_t bloques = 1;
    std::vector<char16_t> unidades = std::vector<char16_t>(129, 0);
    uint8_t mapas[4][256] = {};
    size_t cortar = 0; // bytes dropped from the end

    TTablaPrueba() {
        for (int i = 0; i < 128; i++)
            unidades[i] = static_cast<char16_t>(0x80 + i);
        for (auto& m : mapas)
            for (int c = 0; c < 256; c++)
                m[c] = static_cast<uint8_t>(c);
    }

    void Escribe(const std::filesystem::path& path) const {
        std::string d;
        auto u16 = [&d](uint32_t v) {
            d += static_cast<char>(v & 0xFF);
            d += static_cast<char>((v >> 8) & 0xFF);
        };
        auto u32 = [&](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        u16(static_cast<uint32_t>(cabecera.size()));
        d += cabecera;
        d += '\0';
        u32(version);
        u32(static_cast<uint32_t>(codepage));
        u32(primero);
        u32(por_bloque);
        if (version != 1) u32(bloques);
        for (char16_t u : unidades)
            version == 1 ? u32(u) : u16(u);
        if (version != 1)
            for (const auto& m : mapas)
                d.append(reinterpret_cast<const char*>(m), 256);
        d.resize(d.size() - cortar);
        test_support::Spit(path, d);
    }
};

class CodepageFiles : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    const std::filesystem::path dir_ = folder.Root();
};

} // namespace

TEST(Utf8Codec, DecodesValidAndInvalidSequences) {
    struct Caso {
        std::string bytes;
        std::u16string unidades;
    } casos[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xC3\x41", u"\uFFFDA"},                          // missing continuation byte
        {"\x80", u"\uFFFD"},                               // lone continuation byte
        {"\xF0\x9F\x98\x80", u"\U0001F600"},               // surrogate pair
        {"\xE2\x82", u"\uFFFD\uFFFD"},                     // cut short at the end
        {"\xF8\x41", u"\uFFFDA"},                          // 0xF8-0xFF are never lead bytes
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xC0\xAF", u"/"},                                // overlong forms are accepted
        {"ab\xE2\x82\xAC", u"ab\u20AC"},
    };
    TGestorCodepages g;
    for (const Caso& c : casos)
        EXPECT_EQ(A16(g, kCodepageUTF8, c.bytes), c.unidades) << c.bytes;
}

TEST(Utf8Codec, EncodesPairsAndLoneSurrogates) {
    struct Caso {
        std::u16string unidades;
        std::string bytes;
    } casos[] = {
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)) + u"A", "?A"}, // lone high surrogate
        {std::u16string(1, char16_t(0xDE00)) + u"A", "?A"}, // lone low surrogate
        {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
        {u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
    };
    TGestorCodepages g;
    for (const Caso& c : casos) {
        EXPECT_EQ(De16(g, kCodepageUTF8, c.unidades), c.bytes);
        char buf[16];
        EXPECT_LE(static_cast<int>(c.bytes.size()) + 1,
                  g.De_UTF16(kCodepageUTF8, c.unidades.data(), static_cast<int32_t>(c.unidades.size()), nullptr, 0));
        (void)buf;
    }
    char out[8];
    EXPECT_EQ(5, UTF8_Codifica(0x1F600, out) + UTF8_Codifica('a', out));
    EXPECT_EQ(0, UTF8_Codifica(0x110000, out));
}

TEST(Conversions, EmptyInputAndShortRoom) {
    TGestorCodepages g;
    char16_t w[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(1, g.A_UTF16(1252, "abc", 0, w, 4));
    EXPECT_EQ(0, w[0]);
    char b[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(1, g.De_UTF16(kCodepageUTF8, u"abc", 0, b, 4));
    EXPECT_EQ(0, b[0]);
    // Too little room fails without writing past it.
    EXPECT_EQ(0, g.A_UTF16(kCodepageUTF8, "abcdef", 6, w, 4));
    EXPECT_EQ(0, g.De_UTF16(kCodepageUTF8, u"\u20AC\u20AC", 2, b, 4));
    // Counting without output.
    EXPECT_EQ(3, g.A_UTF16(kCodepageUTF8, "\xF0\x9F\x98\x80", 4, nullptr, 0));
    // n < 0 converts up to the terminator.
    EXPECT_EQ(4, g.De_UTF16(kCodepageUTF8, u"abc", -1, b, 4));
    EXPECT_STREQ("abc", b);
}

TEST(Conversions, SystemConversionForCodepagesWithoutTable) {
    TGestorCodepages g;
    EXPECT_EQ(A16(g, 1251, "\xCF\xF0\xE8"), u"\u041F\u0440\u0438");
    EXPECT_EQ(De16(g, 1251, u"\u041F\u0440\u0438"), "\xCF\xF0\xE8");
    EXPECT_EQ(A16(g, 932, "\x93\xFA\x96\x7B"), u"\u65E5\u672C");
    EXPECT_EQ(De16(g, 932, u"\u65E5\u672C"), "\x93\xFA\x96\x7B");
    // A unit the code page lacks becomes "?" and the rest converts.
    EXPECT_EQ(De16(g, 1252, u"\u20AC\u6F22x"), "\x80?x");
    // An unknown code page: bytes stand for their own units, units for their low bytes.
    EXPECT_EQ(A16(g, 4242, "a\xE9"), u"a\u00E9");
    EXPECT_EQ(De16(g, 4242, u"a\u0100\u00E9"), "a?\xE9");
}

// A byte the code page leaves without a character (0x90 in Windows-1252) stands for the unit of its value;
// the text's other bytes keep their characters (0x93 is a quotation mark, not U+0093) and the text comes
// back byte for byte. Only such bytes go back: U+0090 has no byte in Windows-1251, where 0x90 is a letter.
TEST(Conversions, AByteWithoutCharacterSpoilsNoOtherAndComesBack) {
    TGestorCodepages g;
    const std::string nombre = "\x90\x93\xFF\xFF\xFFME\x8C\x81";
    const std::u16string unidades = u"\u0090\u201C\u00FF\u00FF\u00FFME\u0152\u0081";
    EXPECT_EQ(A16(g, 1252, nombre), unidades);
    EXPECT_EQ(g.A_UTF16(1252, nombre.data(), int32_t(nombre.size()), nullptr, 0), int(unidades.size()) + 1);
    EXPECT_EQ(De16(g, 1252, unidades), nombre);
    EXPECT_EQ(De16(g, 1251, u"\u0090\u0452"), "?\x90");
    // In a code page of several bytes a character, the characters around a byte that starts none stay.
    EXPECT_EQ(A16(g, 932, "\x93\xFA\xA0\x96\x7B"), u"\u65E5\u00A0\u672C");
}

TEST(CaseMaps, Utf8Texts) {
    TGestorCodepages g;
    struct Caso {
        std::string texto;
        bool upper;
        bool flag;
        std::string esperado;
    } casos[] = {
        {"stra\xC3\x9F"
         "e",
         true, true,
         "STRA\xC3\x9F"
         "E"},                                                   // ß has no single upper case
        {"\xC3\xA9t\xC3\xA9", true, true, "\xC3\x89T\xC3\x89"},  // été
        {"\xC3\xA9t\xC3\xA9", true, false, "\xC3\xA9T\xC3\xA9"}, // ASCII only
        {"\xC3\xBF", true, true, "\xC5\xB8"},                    // ÿ -> Ÿ (grows? no: 2 bytes each)
        {"\xC4\xB1", true, true, "I"},                           // ı -> I shrinks
        {"\xC9\x90"
         "a\xF0\x9F\x98\x80",
         true, true,
         "\xE2\xB1\xAF"
         "A\xF0\x9F\x98\x80"}, // ɐ grows to 3 bytes
        {"\xC3\x89"
         "COLE",
         false, true,
         "\xC3\xA9"
         "cole"},
        {"\xC3\x89"
         "COLE",
         false, false,
         "\xC3\x89"
         "cole"},                                  // first character kept
        {"\xC4\xB0", false, true, "i"},            // İ -> i
        {"\xE1\xBA\x9E", false, true, "\xC3\x9F"}, // ẞ -> ß
        {"\xC6\x8F", false, true, "\xC9\x99"},     // Ə -> ə
        {"A\xC3", false, true, "a\xC3"},           // invalid byte kept
    };
    for (const Caso& c : casos) {
        std::string s = c.texto;
        if (c.upper)
            g.Mayusculas(s, kCodepageUTF8, c.flag);
        else
            g.Minusculas(s, kCodepageUTF8, c.flag);
        EXPECT_EQ(s, c.esperado) << c.texto;
    }
}

TEST(CaseMaps, SingleByteBuiltInMaps) {
    TGestorCodepages g;
    struct Caso {
        int32_t cp;
        uint8_t c;
        bool upper;
        bool ext;
        uint8_t esperado;
    } casos[] = {
        {1252, 0xE0, true, true, 0xC0},  {1252, 0xFF, true, true, 0x9F},  {1252, 0x9A, true, true, 0x8A},
        {1252, 0xF7, true, true, 0xF7},  {1252, 0xE0, true, false, 0xE0}, {1252, 0xDF, true, true, 0xDF},
        {1252, 0xD7, false, true, 0xD7}, {1252, 0xC9, false, true, 0xE9}, {1252, 0x9F, false, true, 0xFF},
        {1254, 0xFD, true, true, 0xDD},  {1254, 0xDD, false, true, 0xFD}, {1255, 0xE0, true, true, 0xE0},
        {1256, 'a', true, true, 'A'},    {0, 0xE9, true, true, 0xC9},
    };
    for (const Caso& c : casos) {
        uint8_t r = c.upper ? g.Mayuscula_Caracter(c.c, c.cp, c.ext) : g.Minuscula_Caracter(c.c, c.cp, c.ext);
        EXPECT_EQ(r, c.esperado) << c.cp << " " << int(c.c);
    }
}

TEST(Folding, WesternHebrewAndUtf8) {
    TGestorCodepages g;
    struct Caso {
        int32_t cp;
        std::string texto;
        bool estricto;
        std::string esperado;
    } casos[] = {
        {1252,
         "\xD1"
         "and\xFA",
         false, "Nandu"},
        {1252, "\x80", true, "?"}, // the Euro sign has no plain letter
        {1252, "\x80", false, "\x80"},
        {1252, "l'\xE9t\xE9-x_y", false, "l ete x y"},
        {1252, "l'\xE9t\xE9-x_y", true, "l'ete-x_y"},
        {1252, "\xC6\xDE\xDF\x8C", false, "AYsO"},
        {1254, "\xD0\xDD\xDE\xF0\xFD\xFE", false, "GISgis"},
        {1255, "\xE0\xC4\xEA", false, "\xE0  "}, // point and final letter to blanks
        {1255, "\xE0\xC4\xEA", true, "? ?"},
        {1256, "\xC7-", false, "\xC7 "},
        {kCodepageUTF8,
         "\xC3\x91"
         "and\xC3\xBA",
         false, "Nandu"},
        {kCodepageUTF8, "\xE2\x82\xAC", true, "?"},
        {kCodepageUTF8, "\xC4\x91\xC5\x82\xC3\x9F\xE1\xBA\x9E", false, "dlsS"},
        {kCodepageUTF8, "\xCE\xAC", false, "\xCE\xB1"}, // ά -> α
        {kCodepageUTF8, "\xCE\xAC", true, "?"},
        {kCodepageUTF8, "a-b", false, "a b"},
    };
    for (const Caso& c : casos) {
        std::string s = c.texto;
        bool cambio = g.SimplificaAcentos(s, c.cp, c.estricto);
        EXPECT_EQ(s, c.esperado) << c.cp << " " << c.texto;
        EXPECT_EQ(cambio, s != c.texto);
    }
}

TEST(Folding, ExpandAppendsVariants) {
    TGestorCodepages g;
    std::string s = "Nos";
    EXPECT_TRUE(g.Expande(s, 1252));
    EXPECT_EQ(s, "Nos\xD1\x9C\xF8\xDF"); // Ñ, then œ and ø, then ß
    s = "Sn";
    EXPECT_TRUE(g.Expande(s, kCodepageUTF8));
    EXPECT_EQ(s, "Sn\xE1\xBA\x9E\xC3\xB1");
    s = "Nos";
    g.Expande(s, 1254);
    EXPECT_EQ(s, "Nos");
    s.clear();
    EXPECT_FALSE(g.Expande(s, 1252));
}

TEST(ArabicShaping, Utf8TextTakesContextualForms) {
    TGestorCodepages g;
    // beh yeh teh: initial, medial, final.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xD8\xA8\xD9\x8A\xD8\xAA"), u"\uFE91\uFEF4\uFE96");
    // alef lam: alef joins only to the letter before it, so neither takes a joined form.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xD8\xA7\xD9\x84"), u"\uFE8D\uFEDD");
    // lam alef at the start of a word: the ligature, and a blank keeps the length.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xD9\x84\xD8\xA7"), u"\uFEFB ");
    // beh lam alef: after a joining letter the pair keeps medial lam and final alef.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xD8\xA8\xD9\x84\xD8\xA7"), u"\uFE91\uFEE0\uFE8E");
    // yeh with hamza is in neither joining list: the beh before it stands alone, it takes its medial
    // form after a dual-joining letter, and the beh after it stands alone too.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xD8\xA8\xD8\xA6\xD8\xA8"), u"\uFE8F\uFE8C\uFE8F");
    // Decoding shaped text again changes nothing.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xEF\xBB\xBB "), u"\uFEFB ");
    // Presentation forms are normalised first, then shaped again.
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xEF\xBA\x8F\xEF\xBA\x8F"), u"\uFE91\uFE90");
    g.SetArabicShaping(false);
    EXPECT_EQ(A16(g, kCodepageUTF8, "\xD8\xA8\xD9\x8A"), u"\u0628\u064A");
}

TEST(Charsets, NamesAndRightToLeft) {
    EXPECT_TRUE(TGestorCodepages::Nombre_Codepage(1252).is_null());
    EXPECT_STREQ("UTF-8", TGestorCodepages::Nombre_Codepage(kCodepageUTF8).c_str());
    EXPECT_EQ(65001, TGestorCodepages::Codepage_De_Nombre("utf-8"));
    EXPECT_EQ(28591, TGestorCodepages::Codepage_De_Nombre("iso-8859-1"));
    EXPECT_EQ(-1, TGestorCodepages::Codepage_De_Nombre("latin1"));
    EXPECT_EQ(-1, TGestorCodepages::Codepage_De_Nombre(nullptr));
    EXPECT_TRUE(TGestorCodepages::EsRightToLeft(1255));
    EXPECT_TRUE(TGestorCodepages::EsRightToLeft(1256));
    EXPECT_FALSE(TGestorCodepages::EsRightToLeft(1252));
}

TEST_F(CodepageFiles, AcceptsVersionsOneAndTwoIgnoresTheRest) {
    struct Caso {
        const char* nombre;
        void (*estropea)(TTablaPrueba&);
        bool aceptado;
    } casos[] = {
        {"codepage1.dat", [](TTablaPrueba&) {}, true},
        {"codepage2.dat",
         [](TTablaPrueba& t) {
             t.version = 1;
             t.codepage = 1250;
         },
         true},
        {"codepage3.dat", [](TTablaPrueba& t) { t.version = 3; }, false},
        {"codepage4.dat", [](TTablaPrueba& t) { t.primero = 127; }, false},
        {"codepage5.dat", [](TTablaPrueba& t) { t.por_bloque = 127; }, false},
        {"codepage6.dat", [](TTablaPrueba& t) { t.cabecera = "Orvandal-codepage table filX"; }, false},
        {"codepage7.dat", [](TTablaPrueba& t) { t.cortar = 1; }, false},
        {"codepage8.dat",
         [](TTablaPrueba& t) {
             t.bloques = 6;
             t.unidades.resize(6 * 128 + 1);
         },
         false},
        {"codepage9.dat", [](TTablaPrueba& t) { t.codepage = kCodepageUTF8; }, false},
        {"CodePage10.DAT", [](TTablaPrueba& t) { t.codepage = 1253; }, true},
    };
    for (const Caso& c : casos) {
        TTablaPrueba t;
        c.estropea(t);
        t.Escribe(dir_ / c.nombre);
        TGestorCodepages g;
        EXPECT_EQ(c.aceptado, g.Carga_Codepage((dir_ / c.nombre).c_str())) << c.nombre;
        EXPECT_EQ(c.aceptado ? 1 : 0, g.NumTablas()) << c.nombre;
    }
    test_support::Spit(dir_ / "other.dat", "x");
    TGestorCodepages g;
    EXPECT_EQ(10, g.Carga_Codepages(dir_.c_str()));
    EXPECT_EQ(3, g.NumTablas());
    for (int32_t cp : {1250, 1252, 1253}) {
        const TCodePageOrvan* t = g.Tabla(g.Busca_Codepage(cp));
        ASSERT_NE(nullptr, t) << cp;
        EXPECT_EQ(cp, t->codepage);
    }
    EXPECT_EQ(g.Busca_Codepage(1252), g.Busca_Codepage(0)); // 0 looks up as 1252
    EXPECT_EQ(-1, g.Busca_Codepage(1251));
}

TEST_F(CodepageFiles, TableDrivesConversionsAndMaps) {
    TTablaPrueba t;
    t.codepage = 1251;
    t.unidades[0x01] = 0x0411; // byte 0x81
    t.unidades[0x02] = 0x0411; // byte 0x82: the reverse search takes the last match
    t.mapas[2][0x83] = 0x84;   // upper map
    t.mapas[0][0x85] = 'e';    // fold map
    t.mapas[1][0x85] = '?';    // strict fold map
    t.Escribe(dir_ / "codepage1251.dat");
    TGestorCodepages g;
    ASSERT_TRUE(g.Carga_Codepage((dir_ / "codepage1251.dat").c_str()));
    EXPECT_EQ(A16(g, 1251, "a\x81\x82"), u"a\u0411\u0411");
    EXPECT_EQ(De16(g, 1251, u"a\u0411\u4E00"), "a\x82?");
    EXPECT_EQ(0x82, g.Tecla_Desde_UTF16(0x0411, 1251));
    EXPECT_EQ('?', g.Tecla_Desde_UTF16(0x4E00, 1251));
    EXPECT_EQ('a', g.Tecla_Desde_UTF16(u'a', 1251));
    EXPECT_EQ(0x84, g.Mayuscula_Caracter(0x83, 1251, true));
    EXPECT_EQ('e', g.Simplifica_Caracter(0x85, 1251, false));
    EXPECT_EQ('?', g.Simplifica_Caracter(0x85, 1251, true));
    // A table needs room for every byte.
    char16_t w[2];
    EXPECT_EQ(0, g.A_UTF16(1251, "abc", 3, w, 2));
}

TEST_F(CodepageFiles, VersionOneTakesBuiltInMapsOfItsCodepage) {
    TTablaPrueba t;
    t.version = 1;
    t.codepage = 1255;
    t.Escribe(dir_ / "codepage1255.dat");
    TGestorCodepages g;
    ASSERT_TRUE(g.Carga_Codepage((dir_ / "codepage1255.dat").c_str()));
    EXPECT_EQ(' ', g.Simplifica_Caracter(0xC4, 1255, false));
    EXPECT_EQ('?', g.Simplifica_Caracter(0xEA, 1255, true));
    EXPECT_EQ(0xE0, g.Mayuscula_Caracter(0xE0, 1255, true));
}

TEST_F(CodepageFiles, FiveBlockTableShapesArabicBytes) {
    TTablaPrueba t;
    t.codepage = 1256;
    t.bloques = 5;
    t.unidades.assign(5 * 128 + 1, 0);
    for (int i = 0; i < 128; i++)
        for (int b = 0; b < 5; b++)
            t.unidades[b * 128 + i] = static_cast<char16_t>(0x80 + i);
    // byte 0xC8 beh, 0xC7 alef: block 0 letter, 1 initial, 2 medial, 3 final, 4 isolated.
    const char16_t beh[] = {0x0628, 0xFE91, 0xFE92, 0xFE90, 0xFE8F};
    const char16_t alef[] = {0x0627, 0x0627, 0x0627, 0xFE8E, 0xFE8D};
    for (int b = 0; b < 5; b++) {
        t.unidades[b * 128 + 0x48] = beh[b];
        t.unidades[b * 128 + 0x47] = alef[b];
    }
    t.Escribe(dir_ / "codepage1256.dat");
    TGestorCodepages g;
    ASSERT_TRUE(g.Carga_Codepage((dir_ / "codepage1256.dat").c_str()));
    EXPECT_EQ(A16(g, 1256, "\xC8\xC8\xC8"), u"\uFE91\uFE92\uFE90");
    EXPECT_EQ(A16(g, 1256, "\xC7\xC8 \xC8\xC7"), u"\u0627\u0628 \uFE91\uFE8E");
    // Presentation forms find their byte through the reverse search.
    EXPECT_EQ(De16(g, 1256, u"\uFE91\uFE8D\u0628"), "\xC8\xC7\xC8");
}

TEST(GeneratedTables, AgreeWithIconvAndKeepTheBuiltInBehaviour) {
    std::filesystem::path dir = std::filesystem::path(ORVAN_DATA_DIR) / "symbols" / "codepages";
    TGestorCodepages g;
    int vistos = g.Carga_Codepages(dir.c_str());
    ASSERT_GE(vistos, 10);
    ASSERT_EQ(vistos, g.NumTablas());
    for (int i = 0; i < g.NumTablas(); i++) {
        const TCodePageOrvan* t = g.Tabla(i);
        for (int b = 0x80; b <= 0xFF; b++) {
            char c = static_cast<char>(b);
            char16_t w[4];
            if (orvan_platform::Iconv_A_UTF16(t->codepage, &c, 1, w, 4) != 1) continue; // a byte iconv leaves undefined
            EXPECT_EQ(w[0], t->unidades[b - 0x80]) << t->codepage << " byte " << b;
            std::u16string u(1, w[0]);
            EXPECT_EQ(De16(g, t->codepage, u), std::string(1, c)) << t->codepage << " byte " << b;
        }
    }
    std::string s = "\xD1"
                    "and\xFA";
    g.SimplificaAcentos(s, 1252, false);
    EXPECT_EQ(s, "Nandu");
    EXPECT_EQ('?', g.Simplifica_Caracter(0x80, 1252, true));
    EXPECT_EQ(0xC0, g.Mayuscula_Caracter(0xE0, 1252, true));
    EXPECT_EQ(0xC0, g.Mayuscula_Caracter(0xE0, 1251, true)); // Cyrillic а -> А
    EXPECT_EQ(' ', g.Simplifica_Caracter(0xC4, 1255, false));
}

TEST(LookupCache, ConsistentUnderConcurrentLookups) {
    std::filesystem::path dir = std::filesystem::path(ORVAN_DATA_DIR) / "symbols" / "codepages";
    TGestorCodepages g;
    g.Carga_Codepages(dir.c_str());
    ASSERT_GE(g.NumTablas(), 3);
    std::vector<int32_t> cps;
    std::vector<int> esperado;
    for (int i = 0; i < g.NumTablas(); i++) {
        cps.push_back(g.Tabla(i)->codepage);
        esperado.push_back(i);
    }
    cps.push_back(4242);
    esperado.push_back(-1);
    std::atomic<int> errores{0};
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; h++) {
        hilos.emplace_back([&, h] {
            for (int k = 0; k < 20000; k++) {
                size_t i = static_cast<size_t>(k + h) % cps.size();
                if (g.Busca_Codepage(cps[i]) != esperado[i]) errores++;
            }
        });
    }
    for (auto& t : hilos)
        t.join();
    EXPECT_EQ(0, errores.load());
}

TEST(Conversions, SystemConversionFromSeveralThreads) {
    TGestorCodepages g;
    std::atomic<int> errores{0};
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; h++) {
        hilos.emplace_back([&, h] {
            const int32_t cps[] = {1251, 932, 28595, 1253, 20866, 936, 950, 1257};
            for (int k = 0; k < 300; k++) {
                int32_t cp = cps[(k + h) % 8];
                std::u16string w = u"\u0416x";
                if (cp == 932 || cp == 936 || cp == 950)
                    w = u"\u65E5x";
                else if (cp == 1253)
                    w = u"\u03A9x";
                else if (cp == 1257)
                    w = u"\u0160x";
                if (A16(g, cp, De16(g, cp, w)) != w) errores++;
            }
        });
    }
    for (auto& t : hilos)
        t.join();
    EXPECT_EQ(0, errores.load());
}

TEST(StringsThroughTheService, CaseAndFoldingUseTheStringsCodepage) {
    DString utf8("stra\xC3\x9F"
                 "e \xC3\xA9t\xC3\xA9");
    utf8.SetCodepage(kCodepageUTF8);
    utf8.A_Mayusculas(true);
    EXPECT_STREQ("STRA\xC3\x9F"
                 "E \xC3\x89T\xC3\x89",
                 utf8.c_str());
    DString ansi("\xD1"
                 "and\xFA");
    ansi.SetCodepage(1252);
    EXPECT_TRUE(ansi.SimplificaAcentosEnyesEtc(false));
    EXPECT_STREQ("Nandu", ansi.c_str());
    EXPECT_EQ(1252, ansi.GetCodepage());
    DString cambio("\xE9");
    cambio.SetCodepage(1252);
    cambio.ChangeCodepage(kCodepageUTF8);
    EXPECT_STREQ("\xC3\xA9", cambio.c_str());
    EXPECT_EQ(kCodepageUTF8, cambio.GetCodepage());
}

TEST(GeneratedTables, LoadFromTheProgramDataFolder) {
    TGestorCodepages g;
    EXPECT_GE(g.Carga_Codepages(), 10);
    EXPECT_GE(g.Busca_Codepage(1256), 0);
    EXPECT_EQ(5, g.Tabla(g.Busca_Codepage(1256))->bloques);
    // The shipped Arabic table shapes bytes: beh beh gives initial and final forms.
    EXPECT_EQ(A16(g, 1256, "\xC8\xC8"), u"\uFE91\uFE90");
}
