// Tests of the device's fonts and text: faces found by fontconfig (with fallbacks), widths that agree
// with FreeType used directly on the same face and size, DrawText's format flags, text at a point by
// alignment, and bad fonts and sizes. Needs fonts-dejavu-core.
#include "platform/device_text.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "platform/device_context.h"
#include "platform/font_faces.h"

namespace orvan_platform {
namespace {

// Named outright because the tests compare file names and widths with this very face; a substitute
// would change both.
const char kDejaVu[] = "DejaVu Sans";

// A 16-bit top-down section on its own memory device, white, with a font selected (owned).
struct Superficie {
    MemoryDC* dc = nullptr;
    DibSection* bmp = nullptr;
    uint8_t* bits = nullptr;
    Font* font = nullptr;
    int w, h;

    // Leaves the device ready to draw: a white section, black text and no background, so that
    // whatever is not white afterwards was drawn by the test.
    Superficie(int w_, int h_, int32_t height, int32_t weight = 0) : w(w_), h(h_) {
        BitmapInfo info;
        info.header.width = w;
        // A negative height puts the top row first in memory, which lets at() index rows from the
        // top without turning them over.
        info.header.height = -h;
        info.header.bitCount = 16;
        dc = CreateCompatibleDC(nullptr);
        bmp = CreateDIBSection(dc, info, &bits);
        SelectObject(dc, bmp);
        // Fills whole rows with their padding, hence the pitch and not the width. White is the
        // value Caja takes as untouched.
        std::fill(Pixels(), Pixels() + PitchPx() * h, uint16_t(0xFFFF));
        FontRequest r;
        r.face = kDejaVu;
        r.height = height;
        r.weight = weight;
        font = CreateFont(r);
        SelectFont(dc, font);
        SetTextColor(dc, 0);
        SetBkMode(dc, kBkTransparent);
    }
    // The font and the bitmap are taken out of the device before they are deleted, so that it
    // never holds a freed object, and the device goes last.
    ~Superficie() {
        SelectFont(dc, nullptr);
        DeleteFont(font);
        SelectObject(dc, nullptr);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // Rows are padded to whole groups of four bytes, so the pitch can exceed the width: 5 pixels
    // take 10 bytes, padded to 12, which makes 6 pixels.
    int PitchPx() const { return int(DibRowBytes(w, 16) / 2); }
    uint16_t* Pixels() const { return reinterpret_cast<uint16_t*>(bits); }
    uint16_t at(int x, int y) const { return Pixels()[y * PitchPx() + x]; }
    // Box of the pixels that are not white; false when none.
    bool Caja(TextRect& out) const {
        bool alguno = false;
        // Starts inside out, so the first pixel found sets all four edges. A lone pixel at (5, 5)
        // gives left 5 and right 6, as right and bottom lie one past the ink.
        out = TextRect{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != 0xFFFF) {
                    alguno = true;
                    out.left = std::min(out.left, x);
                    out.top = std::min(out.top, y);
                    out.right = std::max(out.right, x + 1);
                    out.bottom = std::max(out.bottom, y + 1);
                }
        return alguno;
    }
};

// The width and line height FreeType itself gives for the text: the face sized as the font description
// asks (cell height for positive heights, character height for negative ones), hinted advances rounded.
void MideConFreeType(const std::string& file, int32_t height, const std::u32string& text, int32_t& cx, int32_t& cy) {
    FT_Library lib = nullptr;
    // The ASSERT macros return from the function they stand in, which therefore has to be void and
    // give its results through references.
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
    FT_Size_RequestRec req{};
    req.type = height > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // FreeType takes sizes in 64ths of a pixel: 16 becomes 1024, and -20 becomes 1280 with the
    // nominal request type.
    req.height = FT_Long(height > 0 ? height : -height) * 64;
    ASSERT_EQ(FT_Request_Size(face, &req), 0);
    cx = 0;
    for (char32_t c : text) {
        ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT), 0);
        // Each advance is rounded to the nearest pixel before it is added: 8.5 pixels are 544, and
        // (544 + 32) >> 6 is 9. Rounding only the sum could give another width.
        cx += int32_t((face->glyph->advance.x + 32) >> 6);
    }
    // The parts above and below the baseline are rounded up separately, and the descender is
    // negated because FreeType gives it as negative. An ascender of 14.25 pixels is 912, and (912
    // + 63) >> 6 is 15.
    cy = int32_t((face->size->metrics.ascender + 63) >> 6) + int32_t((-face->size->metrics.descender + 63) >> 6);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(DeviceFonts, FacesFallBackToAnInstalledSansFace) {
    const std::string dejavu = MatchFontFile(kDejaVu, false, false);
    // Checked first, because the other tests of this file measure with this face and would mean
    // little if another one were found.
    ASSERT_NE(dejavu.find("DejaVuSans.ttf"), std::string::npos) << dejavu;
    EXPECT_NE(MatchFontFile(kDejaVu, true, false).find("DejaVuSans-Bold.ttf"), std::string::npos);
    // Another case, an empty name and a name that does not exist must all end in some usable font.
    for (const char* face : {"Arial", "arial", "MS Shell Dlg", "", "No Such Face 123"}) {
        FontRequest r;
        r.face = face;
        r.height = 14;
        Font* f = CreateFont(r);
        EXPECT_NE(f, nullptr) << face;
        // The bound is loose because the face that stands in depends on what is installed.
        EXPECT_GT(GetFontMetrics(f).height, 10) << face;
        DeleteFont(f);
    }
}

TEST(DeviceFonts, ExtentsAgreeWithFreeTypeOnTheSameFace) {
    const std::string file = MatchFontFile(kDejaVu, false, false);
    const std::u32string textos[] = {U"Hello, World", U"\u00C4\u00D6\u00FC \u00DF 123", U"iiii WWWW"};
    // The same texts in the same order as above, in the UTF-16 that the device takes. FreeType is
    // asked by code point, hence the UTF-32 copies.
    const std::u16string textos16[] = {u"Hello, World", u"\u00C4\u00D6\u00FC \u00DF 123", u"iiii WWWW"};
    // Positive values ask for the height of the cell and negative ones for that of the characters,
    // so both ways of sizing are compared.
    for (int32_t altura : {11, 16, 28, -20}) {
        Superficie s(4, 4, altura);
        ASSERT_NE(s.font, nullptr);
        for (int i = 0; i < 3; ++i) {
            int32_t cx = 0, cy = 0, fx = 0, fy = 0;
            // A length of -1 means that the text runs up to its terminating zero.
            ASSERT_TRUE(GetTextExtentPoint(s.dc, textos16[i].c_str(), -1, cx, cy));
            MideConFreeType(file, altura, textos[i], fx, fy);
            EXPECT_EQ(cx, fx) << altura << " " << i;
            EXPECT_EQ(cy, fy) << altura;
        }
    }
}

TEST(DeviceFonts, BadFilesAndSizesGiveNoFont) {
    FontRequest r;
    r.height = 14;
    EXPECT_EQ(CreateFontFromFile("/nonexistent/folder/font.ttf", r), nullptr);
    EXPECT_EQ(CreateFontFromFile("", r), nullptr);
    // This one exists and can be opened, unlike the two before, so the refusal has to come from
    // its contents.
    EXPECT_EQ(CreateFontFromFile("/proc/self/status", r), nullptr) << "not a font";
    r.face = kDejaVu;
    // Both signs are out of range, and INT32_MIN is the special case: it has no positive
    // counterpart in 32 bits, so simply negating it would overflow.
    for (int32_t h : {5000, -5000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(CreateFont(FontRequest{kDejaVu, h, 0, false, false}), nullptr) << h;
    int32_t cx = 1, cy = 1;
    EXPECT_FALSE(GetTextExtentPoint(nullptr, u"a", -1, cx, cy));
    TextRect rect{0, 0, 10, 10};
    EXPECT_EQ(DrawText(nullptr, u"a", -1, rect, 0), 0);
    EXPECT_FALSE(ExtTextOut(nullptr, 0, 0, u"a", -1));
    EXPECT_EQ(TextWidth(nullptr, u"a", -1), 0);
}

TEST(DeviceText, CalcRectMeasuresLinesPrefixesAndWordBreaks) {
    Superficie s(200, 100, 16);
    int32_t lineH = GetFontMetrics(s.font).height;
    auto ancho = [&](const char16_t* t) { return TextWidth(s.font, t, -1); };
    // The word break cases use a rectangle one pixel wider than this, so "aaa bbb" fits and the
    // third word has to move to a second line.
    const int32_t dos = ancho(u"aaa bbb");
    // With a single line the break is dropped and "a\nb" is as wide as "ab", and word breaking has
    // no effect. One & is a prefix without width, and && counts as one &. A word wider than the
    // rectangle is not split: the rectangle grows to it.
    const struct {
        const char16_t* texto;
        uint32_t flags;
        int32_t right;    // width of the rectangle asked
        int32_t anchoEsp; // width back
        int lineas;
    } casos[] = {
        {u"a\nb", 0, 200, ancho(u"a"), 2},
        {u"a\r\nbb", 0, 200, ancho(u"bb"), 2},
        {u"a\nb", kDtSingleLine, 200, ancho(u"ab"), 1},
        {u"a&b", 0, 200, ancho(u"ab"), 1},
        {u"a&&b", 0, 200, ancho(u"a&b"), 1},
        {u"a&b", kDtNoPrefix, 200, ancho(u"a&b"), 1},
        {u"aaa bbb ccc", kDtWordBreak, dos + 1, dos, 2},
        {u"aaa bbb ccc", 0, dos + 1, ancho(u"aaa bbb ccc"), 1},
        {u"aaa bbb ccc", kDtWordBreak | kDtSingleLine, dos + 1, ancho(u"aaa bbb ccc"), 1},
        {u"aaaaaaaaaaaa b", kDtWordBreak, 10, ancho(u"aaaaaaaaaaaa"), 2},
    };
    for (const auto& k : casos) {
        // Starts away from the origin to show that measuring keeps the left and top edges and
        // moves only the right and bottom ones.
        TextRect r{3, 4, 3 + k.right, 100};
        const int32_t alto = DrawText(s.dc, k.texto, -1, r, k.flags | kDtCalcRect);
        EXPECT_EQ(alto, lineH * k.lineas);
        EXPECT_EQ(r.left, 3);
        EXPECT_EQ(r.right, 3 + k.anchoEsp) << int(k.flags);
        EXPECT_EQ(r.bottom, 4 + lineH * k.lineas) << int(k.flags);
    }
    TextRect r{0, 0, 0, 0};
    // The surface is still fully white after all the cases, as they were measured with
    // kDtCalcRect.
    EXPECT_FALSE(s.Caja(r)) << "measuring draws nothing";
}

TEST(DeviceText, PlacementByFormatFlags) {
    const int W = 120, H = 60;
    const struct {
        uint32_t flags;
        char donde; // l left, c centre, r right (horizontal); t top, m middle, b bottom (vertical)
        char vertical;
    } casos[] = {
        {0, 'l', 't'},
        {kDtCenter, 'c', 't'},
        {kDtRight, 'r', 't'},
        {kDtSingleLine | kDtVCenter, 'l', 'm'},
        {kDtSingleLine | kDtBottom | kDtCenter, 'c', 'b'},
        {kDtVCenter, 'l', 't'}, // vertical placement needs a single line
    };
    for (const auto& k : casos) {
        // A new surface for each case, so that the box found holds the ink of this one alone.
        Superficie s(W, H, 16);
        const FontMetrics m = GetFontMetrics(s.font);
        const int32_t w = TextWidth(s.font, u"HH", -1);
        TextRect rect{0, 0, W, H};
        DrawText(s.dc, u"HH", -1, rect, k.flags);
        TextRect c;
        ASSERT_TRUE(s.Caja(c)) << int(k.flags);
        // The left edge expected for the text's cell. Centred, the free width is halved: a text 20
        // wide in 120 would start at 50.
        const int x0 = k.donde == 'l' ? 0 : k.donde == 'c' ? (W - w) / 2 : W - w;
        const int y0 = k.vertical == 't' ? 0 : k.vertical == 'm' ? (H - m.height) / 2 : H - m.height;
        // The ink lies inside the text's cell, with at most the side bearings of 'H' between them.
        EXPECT_GE(c.left, x0) << int(k.flags);
        EXPECT_LE(c.left, x0 + 3) << int(k.flags);
        EXPECT_LE(c.right, x0 + w) << int(k.flags);
        EXPECT_GE(c.top, y0) << int(k.flags);
        // H has no part below the baseline, so its ink must end at the ascent, give or take one
        // pixel for the rendering.
        EXPECT_LE(c.bottom, y0 + m.ascent + 1) << int(k.flags);
        EXPECT_GE(c.bottom, y0 + m.ascent - 1) << int(k.flags);
    }
}

TEST(DeviceText, ClipsToTheRectangleUnlessAskedNotTo) {
    for (uint32_t flags : {0u, kDtNoClip}) {
        Superficie s(100, 40, 28);
        // The rectangle is 20 by 10 and the font 28 high, so the text overflows it both to the
        // right and downwards.
        TextRect rect{10, 10, 30, 20};
        DrawText(s.dc, u"WWWW", -1, rect, flags);
        TextRect c;
        ASSERT_TRUE(s.Caja(c));
        if (flags == 0) {
            EXPECT_GE(c.left, 10);
            EXPECT_LE(c.right, 30);
            EXPECT_LE(c.bottom, 20);
        } else {
            // Ink past the right edge shows that the same text really would overflow, so the
            // limits checked in the other case come from clipping.
            EXPECT_GT(c.right, 30);
        }
    }
}

TEST(DeviceText, OpaqueBackgroundFillsTheLineBox) {
    Superficie s(60, 30, 16);
    SetBkMode(s.dc, kBkOpaque);
    // Unlike white, the background counts as drawn for Caja, so the box found is that of the whole
    // line and not just of the ink.
    SetBkColor(s.dc, 0x0000FF00); // green
    ASSERT_TRUE(ExtTextOut(s.dc, 5, 5, u"ab", -1));
    const int32_t w = TextWidth(s.font, u"ab", -1);
    const int32_t h = GetFontMetrics(s.font).height;
    TextRect c;
    ASSERT_TRUE(s.Caja(c));
    // The box must match the measured width and line height exactly, without a pixel of margin.
    EXPECT_EQ(c.left, 5);
    EXPECT_EQ(c.top, 5);
    EXPECT_EQ(c.right, 5 + w);
    EXPECT_EQ(c.bottom, 5 + h);
    // The corner of the box shows the background itself: full green turns into the six middle bits
    // of a 16-bit pixel, 0x07E0.
    EXPECT_EQ(s.at(5, 5), 0x07E0);
}

TEST(DeviceText, AlignmentPlacesTheTextAroundThePoint) {
    const struct {
        uint32_t align;
        int dx; // in widths: 0 left at the point, -1 right at it, centre -1/2 (as 2 * dx)
        int dy; // 0 top, 1 baseline, 2 bottom
    } casos[] = {{0, 0, 0}, {kTaRight, -2, 0}, {kTaCenter, -1, 0}, {kTaBaseline, 0, 1}, {kTaBottom | kTaCenter, -1, 2}};
    for (const auto& k : casos) {
        Superficie s(200, 100, 16);
        SetBkMode(s.dc, kBkOpaque);
        // The background is black like the text, so the line box becomes one solid block and Caja
        // gives the edges of the cell, free of side bearings.
        SetBkColor(s.dc, 0);
        SetTextAlign(s.dc, k.align);
        ASSERT_TRUE(ExtTextOut(s.dc, 100, 50, u"xyz", -1));
        const int32_t w = TextWidth(s.font, u"xyz", -1);
        const FontMetrics m = GetFontMetrics(s.font);
        TextRect c;
        ASSERT_TRUE(s.Caja(c));
        // dx counts half widths: -2 moves the text left by its whole width. For the centre the
        // division drops the fraction, so a width of 25 starts at 100 - 12 = 88.
        EXPECT_EQ(c.left, 100 + k.dx * w / 2) << k.align;
        // The top is worked back from the point: with the baseline there it lies one ascent
        // higher, and with the bottom there one full line height higher.
        const int top = k.dy == 0 ? 50 : k.dy == 1 ? 50 - m.ascent : 50 - m.height;
        EXPECT_EQ(c.top, top) << k.align;
    }
}

TEST(DeviceText, UnderlineAndBadUnitsDoNotCrash) {
    Superficie s(100, 40, 16);
    // In order: a high surrogate without its partner, a letter, a lone low surrogate, a
    // noncharacter, two control characters, a valid surrogate pair and the terminator.
    const char16_t raros[] = {0xD800, u'a', 0xDC00, 0xFFFF, 0x0001, 0x007F, 0xD83D, 0xDE00, 0};
    TextRect rect{0, 0, 100, 40};
    EXPECT_GT(DrawText(s.dc, raros, -1, rect, kDtWordBreak), 0);
    // A position far outside the surface still counts as success, and so does the empty text
    // below: there is simply nothing to draw.
    EXPECT_TRUE(ExtTextOut(s.dc, -50000, 1 << 30, raros, -1));
    EXPECT_TRUE(ExtTextOut(s.dc, 0, 0, u"", -1));
    std::vector<int32_t> adv(8);
    // One advance for each of the 8 units before the terminator. A pair has its whole width on its
    // first unit, index 6, and zero on the second, so the sum is still the width of the text.
    TextAdvances(s.font, raros, 8, adv.data());
    EXPECT_EQ(adv[4], 0) << "control characters have no width";
    EXPECT_EQ(adv[7], 0) << "the second unit of a pair";
    EXPECT_GT(adv[6], 0);

    FontRequest r{kDejaVu, 16, 0, false, true};
    Font* sub = CreateFont(r);
    ASSERT_NE(sub, nullptr);
    // Comes with its own font, which is swapped for the underlined one while drawing.
    Superficie u(100, 40, 16);
    SelectFont(u.dc, sub);
    ExtTextOut(u.dc, 2, 2, u"    ", -1); // spaces only: just the underline
    TextRect c;
    ASSERT_TRUE(u.Caja(c));
    // Wide but at most three rows high: this is a line under the spaces and not the shape of a
    // glyph.
    EXPECT_GT(c.right - c.left, 8);
    EXPECT_LE(c.bottom - c.top, 3);
    // The surface's own font goes back in before the underlined one is deleted, so that the device
    // does not keep a freed font until its destructor runs.
    SelectFont(u.dc, u.font);
    DeleteFont(sub);
}

} // namespace
} // namespace orvan_platform
