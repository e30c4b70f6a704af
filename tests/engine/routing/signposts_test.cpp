// Signposts: how a signpost text splits into lines and plates, the layout sizes, the drawing (golden
// images), hostile texts, and the lane icons of lane code letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/program_log.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "routing/guidance/signposts.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using P = std::vector<std::pair<char, std::string>>;

// Turns the parts NewSignPost left in s into pairs of separator and text, so that a test can
// compare a whole split, order included, with one EXPECT_EQ.
P Partes(const TSignPostPaint& s) {
    P r;
    for (const auto& p : s.Partes())
        r.emplace_back(p.separador, p.texto);
    return r;
}

// A small canvas on grey (200, 200, 200). BeginPaint runs in the constructor, so dc already paints
// into img when a test hands it to the layout or the drawing.
struct Lamina : rastertest::DispositivoDe<> {
    Lamina(int w_, int h_) : DispositivoDe(w_, h_, TColorIG(200, 200, 200)) { dc.BeginPaint(img, nullptr); }
};

// The first part has separator 0, '~' goes on in the same line and '@' opens a new one. '#' comes
// back as '@', so "1x#2y" gives "1x" and "2y" on two lines. The type character stays at the front
// of the text ("1Exit 3"), and runs of separators leave no empty parts.
TEST(Signposts, TextsSplitIntoLinesAndTypedParts) {
    const struct {
        const char* texto;
        P partes;
    } casos[] = {
        {"B12~Main St", {{0, "B12"}, {'~', "Main St"}}},
        {"GA-7@1Exit 3", {{0, "GA-7"}, {'@', "1Exit 3"}}},
        {"GA-7@Exit 3", {{0, "GA-7"}, {'@', "Exit 3"}}},
        {"1x#2y", {{0, "1x"}, {'@', "2y"}}},
        {"~~@@~", {}},
        {"", {}},
    };
    for (const auto& c : casos) {
        Lamina l(10, 10);
        TSignPostPaint s;
        s.NewSignPost(l.dc, c.texto, nullptr, 12, false, TColorIG(0, 0, 0), 999, 2);
        EXPECT_EQ(Partes(s), c.partes) << c.texto;
    }
}

// A street's name as the next-street bar draws it: one that starts like a part's type ("Bretelle" would be a
// dark green plate "retelle") gets the plain type in front, and is laid out as the same name in a part that
// is plain by its type; any other name stays as it is.
TEST(Signposts, AStreetsNameIsAPlainPartWhateverItStartsWith) {
    const struct {
        const char* nombre;
        const char* parte;
    } casos[] = {
        {"Bretelle", "1Bretelle"},
        {"Calle Mayor", "1Calle Mayor"},
        {"Impasse du Castelleretto", "1Impasse du Castelleretto"},
        {"12 Rue Grimaldi", "112 Rue Grimaldi"},
        {"Avenue de la Costa", "Avenue de la Costa"},
        {"Rue Grimaldi", "Rue Grimaldi"},
        {"Kennedy", "Kennedy"},
        {"", ""},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(TSignPostPaint::ParteLlana(c.nombre), c.parte) << c.nombre;
        // An empty name has nothing to lay out, so only its text is checked.
        if (!*c.nombre) continue;
        Lamina l(400, 40);
        TSignPostPaint dado, llano;
        // The sizes tell something for the names ParteLlana leaves alone: were 'K' a type
        // character, "Kennedy" would lose it and come out narrower than "1Kennedy", whose '1' is
        // taken as the type and not drawn. For "Bretelle" both texts are already equal.
        dado.NewSignPost(l.dc, TSignPostPaint::ParteLlana(c.nombre).c_str(), nullptr, 12, false, TColorIG(0, 0, 0), 1,
                         2);
        llano.NewSignPost(l.dc, (std::string("1") + c.nombre).c_str(), nullptr, 12, false, TColorIG(0, 0, 0), 1, 2);
        EXPECT_EQ(dado.Tamanyo().cx, llano.Tamanyo().cx) << c.nombre;
        EXPECT_EQ(dado.Tamanyo().cy, llano.Tamanyo().cy) << c.nombre;
    }
}

TEST(Signposts, LayoutCountsLinesUpToTheMaximum) {
    Lamina l(10, 10);
    // The last two arguments are the maximum of lines and the spacing between them. A maximum of 0
    // sets no limit: dos gets both its lines. The second line of limitada is much longer than its
    // first, so measuring it by mistake would show in the width.
    TSignPostPaint una, dos, limitada;
    una.NewSignPost(l.dc, "1abc", nullptr, 12, false, TColorIG(0, 0, 0), 0, 3);
    dos.NewSignPost(l.dc, "1abc@1abc", nullptr, 12, false, TColorIG(0, 0, 0), 0, 3);
    limitada.NewSignPost(l.dc, "1abc@1abcdefghijk", nullptr, 12, false, TColorIG(0, 0, 0), 1, 3);
    // Cut to a whole number as the layout does it. With a screen_scale of 1 the heights expected
    // below are 12 for one line, 12 + 3 + 12 = 27 for two, and 12 + 3 = 15 for the limited one.
    const int alto = int(12 * l.dc.screen_scale);
    EXPECT_EQ(una.Tamanyo().cy, alto);
    EXPECT_EQ(dos.Tamanyo().cy, 2 * alto + 3);
    EXPECT_EQ(dos.Tamanyo().cx, una.Tamanyo().cx);
    EXPECT_EQ(limitada.Tamanyo().cx, una.Tamanyo().cx) << "only the first line is measured";
    EXPECT_EQ(limitada.Tamanyo().cy, alto + 3) << "the first line and one line spacing";
    EXPECT_GT(una.Tamanyo().cx, 11);
}

TEST(Signposts, PlatesAndLinesAsDrawn) {
    const struct {
        const char* texto;
        const char* dorada;
    } casos[] = {
        {"B12~Main St", "signpost_plate_green"},
        {"GA-7@1Exit 3", "signpost_two_lines_white"},
        {"GA-7@Exit 3", "signpost_orange_second_line"},
    };
    for (const auto& c : casos) {
        Lamina l(110, 40);
        TSignPostPaint s;
        s.NewSignPost(l.dc, c.texto, nullptr, 12, false, TColorIG(0, 0, 0), 999, 2);
        // Pinta takes no text: it draws the parts that NewSignPost left in s, so the layout has to
        // come first, with the same font size, maximum of lines and spacing.
        s.Pinta(l.dc, TPointIG(2, 2), false, true, 12, false, TColorIG(0, 0, 90), 999, 2);
        rastertest::CompruebaDorada(c.dorada, l);
    }
}

TEST(Signposts, AMaximumOfOneLineDrawsOnlyTheFirst) {
    Lamina una(110, 40), dos(110, 40);
    TSignPostPaint s1, s2;
    s1.NewSignPost(una.dc, "1x#2y", nullptr, 12, false, TColorIG(0, 0, 0), 1, 2);
    s1.Pinta(una.dc, TPointIG(0, 0), false, false, 12, false, TColorIG(0, 0, 0), 1, 2);
    s2.NewSignPost(dos.dc, "1x", nullptr, 12, false, TColorIG(0, 0, 0), 1, 2);
    s2.Pinta(dos.dc, TPointIG(0, 0), false, false, 12, false, TColorIG(0, 0, 0), 1, 2);
    // Without this check two blank canvases would count as equal and the comparison below would
    // prove nothing.
    EXPECT_GT(una.Distintos(TColorIG(200, 200, 200).Col16bits_565()), 0);
    // ASSERT rather than EXPECT: the test ends at the first pixel that differs instead of
    // reporting up to 110 x 40 = 4400 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 110; ++x)
            ASSERT_EQ(una.at(x, y), dos.at(x, y)) << x << "," << y;
}

TEST(Signposts, HostileTextsLayOutWithoutHarm) {
    // A thousand pieces, every third opening a new line: 334 of 9 characters and 666 of 8, 8334
    // characters in all.
    std::string largo;
    for (int i = 0; i < 1000; ++i)
        largo += (i % 3 == 0) ? "@B1234567" : "~Zstreet";
    // Besides the long text: nothing but separators, control bytes and bytes above 0x7F (negative
    // where char is signed), and type characters with no text after them.
    const std::string textos[] = {
        largo, std::string(10240, '@'), std::string(10240, '#'), "\x01\x7f\xff~\xfe@", "6~6@6", "4~4"};
    for (const std::string& t : textos) {
        Lamina l(60, 30);
        TSignPostPaint s;
        s.NewSignPost(l.dc, t.c_str(), nullptr, 10, true, TColorIG(0, 0, 0), 999, 1);
        s.Pinta(l.dc, TPointIG(0, 0), true, true, 10, true, TColorIG(0, 0, 0), 999, 1);
        // No exact size is expected here. The test asks that the layout and the drawing both come
        // back and that the width is not negative.
        EXPECT_GE(s.Tamanyo().cx, 0);
    }
}

TEST(Signposts, AnIconWidensTheSignpostByHalfItsScaledSize) {
    Lamina l(10, 10);
    TDibIG icono;
    // A negative height means a bitmap stored from the top row down. The layout has to use its
    // absolute value, 20, as the expected height shows.
    ASSERT_TRUE(icono.Crea(40, -20, 24));
    TSignPostPaint con, sin;
    const int alto = con.NewSignPost(l.dc, "1abc", &icono, 12, false, TColorIG(0, 0, 0), 0, 0);
    sin.NewSignPost(l.dc, "1abc", nullptr, 12, false, TColorIG(0, 0, 0), 0, 0);
    // NewSignPost returns the icon's halved height, not that of the text: with a screen_scale of 1
    // it is 10, though the line is 12 high. The width grows by 40 / 2 = 20.
    EXPECT_EQ(alto, int(20 * l.dc.screen_scale * 0.5f));
    EXPECT_EQ(con.Tamanyo().cx, sin.Tamanyo().cx + int(40 * l.dc.screen_scale * 0.5f));
}

// Keeps the code of each warning. Recibe is static because the log takes a plain function pointer;
// the list is therefore shared and has to be cleared before a test counts on it.
struct Avisos {
    static inline std::vector<int> codigos;
    static void Recibe(void*, int codigo, const char*, int) { codigos.push_back(codigo); }
};

TEST(Signposts, LaneIconNamesAndAMissingPackWarnedOnce) {
    // An upper-case letter becomes the lower-case one with an S behind it, so the names for 'a'
    // and 'A' differ even where file names ignore case.
    EXPECT_EQ(TSignPostPaint::NombreIconoCarril('a'), "li-a.png");
    EXPECT_EQ(TSignPostPaint::NombreIconoCarril('A'), "li-aS.png");
    EXPECT_EQ(TSignPostPaint::NombreIconoCarril('z'), "li-z.png");
    Avisos::codigos.clear();
    Warning_Orvandal_SetReceiver(&Avisos::Recibe, nullptr);
    // A miss remembered from an earlier look-up would silence the warning expected here.
    TSignPostPaint::OlvidaIconoCarrilPerdido();
    // '?' has no icon in any pack: the first look-up warns, the next ones answer at once.
    EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar('?'), nullptr);
    // A letter with a proper icon name gets null too and adds no warning: the miss is remembered
    // for the lane icons together, not for '?' alone.
    EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar('a'), nullptr);
    EXPECT_EQ(TSignPostPaint::GetDibLaneInfoChar('?'), nullptr);
    Warning_Orvandal_SetReceiver(nullptr, nullptr);
    // Forgotten again, so that later tests look their icons up afresh.
    TSignPostPaint::OlvidaIconoCarrilPerdido();
    EXPECT_EQ(Avisos::codigos, std::vector<int>{48001});
}

} // namespace

namespace {

// The shipped "signpostexit" symbol is 48 x 48: the layout takes it as 16 x 16 and the gap after it.
TEST(Signposts, ASymbolLargerThanSixteenPixelsIsLaidOutAtSixteen) {
    TDibIG* simbolo = CacheBMP::GetSymbol("signpostexit", false);
    ASSERT_NE(simbolo, nullptr);
    // The symbol must really be larger than 16 pixels, otherwise the sizes below would come out
    // right without any reduction.
    ASSERT_GT(simbolo->Width(), 16);
    ASSERT_GT(std::abs(simbolo->Height()), 16);
    Lamina l(10, 10);
    TSignPostPaint con, sin;
    con.NewSignPost(l.dc, "1ab~6exit", nullptr, 8, false, TColorIG(0, 0, 0), 0, 0);
    sin.NewSignPost(l.dc, "1ab", nullptr, 8, false, TColorIG(0, 0, 0), 0, 0);
    EXPECT_EQ(con.Tamanyo().cx, sin.Tamanyo().cx + 16 + 8);
    // The taller of text and symbol sets the line's height: with a screen_scale of 1 the text
    // takes 8, so the symbol's 16 wins.
    EXPECT_EQ(con.Tamanyo().cy, std::max(int(8 * l.dc.screen_scale), 16));
}

} // namespace
