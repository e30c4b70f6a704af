// Tests of DUString: storage, conversions, editing and the right-to-left reordering.
#include <gtest/gtest.h>

#include <string>

#include "base/codepages.h"
#include "base/dstring.h"
#include "base/dustring.h"

namespace {

std::u16string Texto(const DUString& w) {
    return std::u16string(w.c_str());
}

// Hebrew letters alef, bet, gimel.
constexpr char16_t A = 0x05D0, B = 0x05D1, G = 0x05D2;

} // namespace

TEST(DUString, CountConstructorAndEmptyText) {
    DUString vacio(0);
    EXPECT_EQ(0, vacio.strlen());
    EXPECT_EQ(2, vacio.SizeBytes());
    EXPECT_THROW(vacio[0], const char*);
    DUString con_sitio(5);
    EXPECT_EQ(15, con_sitio.Capacity());
    EXPECT_EQ(0, con_sitio.strlen());
    EXPECT_EQ(0, con_sitio[14]);
    try {
        con_sitio[15] = u'x';
        FAIL();
    } catch (const char* e) {
        EXPECT_STREQ("Error DUString", e);
    }
}

TEST(DUString, ConvertsFromAndToCodepages) {
    DUString utf8("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80", -1, kCodepageUTF8);
    EXPECT_EQ(Texto(utf8), u"\u00E9t\u00E9 \U0001F600");
    EXPECT_EQ(6, utf8.strlen()); // the pair counts as two units
    EXPECT_EQ(14, utf8.SizeBytes());
    DUString ansi("\xE9t\xE9", 2, 1252); // only the first two bytes
    EXPECT_EQ(Texto(ansi), u"\u00E9t");
    // 1200: the bytes are UTF-16 already (little-endian), even at an odd address.
    const char bytes[] = "xa\0b\0\0\0";
    DUString utf16(bytes + 1, -1, kCodepageUTF16);
    EXPECT_EQ(Texto(utf16), u"ab");
    DUString nulo(nullptr, -1, kCodepageUTF8);
    EXPECT_EQ(0, nulo.strlen());

    int antes = GetProgramDefaultCodepage();
    SetProgramDefaultCodepage(kCodepageUTF8);
    DUString w;
    w = "\xC3\xB1";
    EXPECT_EQ(Texto(w), u"\u00F1");
    DString d = w;
    EXPECT_STREQ("\xC3\xB1", d.c_str());
    // Appending a DString converts from that string's own code page.
    DString latin1;
    latin1.SetCodepage(1252);
    latin1 << "\xF1";
    w << latin1;
    EXPECT_EQ(Texto(w), u"\u00F1\u00F1");
    SetProgramDefaultCodepage(antes);
}

TEST(DUString, SearchAndEditing) {
    DUString w(u"abcabc");
    EXPECT_EQ(1, w.strchr(0, u'b'));
    EXPECT_EQ(4, w.strchr(2, u'b'));
    EXPECT_EQ(-1, w.strchr(5, u'b'));
    EXPECT_EQ(-1, w.IndexOf(u'a', 6));
    EXPECT_EQ(3, w.IndexOf(u'a', 1));
    EXPECT_EQ(4, w.strchr_inv(100, u'b'));
    EXPECT_EQ(1, w.strchr_inv(3, u'b'));
    EXPECT_EQ(-1, DUString().strchr_inv(3, u'b'));

    EXPECT_EQ(Texto(w.SubString(1, 3)), u"bca");
    EXPECT_EQ(Texto(w.SubString(4, 99)), u"bc");
    EXPECT_EQ(0, w.SubString(4, 2).strlen());

    w.Inserta(u"XY", 6); // at the length: appends
    EXPECT_EQ(Texto(w), u"abcabcXY");
    w.Inserta(u"--", 9); // past the end: nothing
    EXPECT_EQ(Texto(w), u"abcabcXY");
    w.insertAt(0, u'0');
    EXPECT_EQ(Texto(w), u"0abcabcXY");
    w.Elimina(1, 3);
    EXPECT_EQ(Texto(w), u"0abcXY");
    w.Elimina(4, 10); // reaching the end cuts the text
    EXPECT_EQ(Texto(w), u"0abc");
    w.Elimina(1, 0);
    EXPECT_EQ(Texto(w), u"0abc");
    EXPECT_EQ(4, w.Reverse(1, -1));
    EXPECT_EQ(Texto(w), u"0cba");

    w << u"!" << 42 << w;
    EXPECT_EQ(Texto(w), u"0cba!420cba!42");
    DUString copia(w);
    copia.Inserta(copia.c_str() + 10, 0);
    EXPECT_EQ(Texto(copia), u"a!420cba!420cba!42");
}

TEST(ReverseFrase, RightToLeftTextWithEmbeddedNumbersAndParentheses) {
    struct Caso {
        std::u16string logico;
        std::u16string visual;
    } casos[] = {
        // Hebrew, a blank, 123: the digits first and in their own order, the blank, the word reversed.
        {{A, B, G, u' ', u'1', u'2', u'3'}, {u'1', u'2', u'3', u' ', G, B, A}},
        // A Latin word between Hebrew words keeps its reading order and its blanks.
        {{A, u' ', u'a', u'b', u'c', u' ', B}, {B, u' ', u'a', u'b', u'c', u' ', A}},
        // Parentheses next to Hebrew face the right way.
        {{u'(', A, u')'}, {u'(', A, u')'}},
        {{A, u'(', B, u')'}, {u'(', B, u')', A}},
        // Text without right-to-left units is unchanged.
        {u"abc 12", u"abc 12"},
    };
    for (const Caso& c : casos) {
        DUString w(c.logico.c_str());
        w.ReverseFrase();
        EXPECT_EQ(Texto(w), c.visual);
    }
    // The range form reorders one line and leaves the rest alone.
    std::u16string texto = {u'x', u'\n', A, B, u' ', u'7', u'\n', u'y'};
    DUString w(texto.c_str());
    w.ReverseFrase(2, 5);
    EXPECT_EQ(Texto(w), (std::u16string{u'x', u'\n', u'7', u' ', B, A, u'\n', u'y'}));
}

TEST(HebrewizeText, ReversesHebrewRunsOnly) {
    struct Caso {
        std::u16string texto;
        std::u16string esperado;
    } casos[] = {
        {u"plain latin (text)", u"plain latin (text)"},
        {{u'x', u' ', A, B, u' ', G, u' ', u'y'}, {u'x', u' ', G, u' ', B, A, u' ', u'y'}},
        {{u'x', A, B}, {u'x', B, A}},       // a run reaching the end
        {{u'x', u' ', A}, {u'x', u' ', A}}, // one Hebrew unit at the end stays
        {{A, B, u'1', G, A}, {B, A, u'1', A, G}},
        {{u'(', A, B, u')', u' ', u'z'}, {u'(', B, A, u')', u' ', u'z'}},
    };
    for (const Caso& c : casos) {
        DUString w(c.texto.c_str());
        w.HebrewizeTextWhenLeftToRight();
        EXPECT_EQ(Texto(w), c.esperado);
    }
}
