// Tests of the bitmap-font renderer on the fonts tools/qfont renders from DejaVu Sans at heights 12, 16
// and 20 (DejaVuSans.qfont with regular and bold blocks, DejaVuSansRegular.qfont regular only): height
// choice, advances read back against FreeType's, lazy block inflation, line breaking, the right-to-left
// ellipsis, and files damaged at every field, lying counts, boxes outside their image and blocks that
// inflate short or long, none of which may register.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"
#include "app/uiengine/text/font_renderer_qfont.h"
#include "graphics/idc.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"

namespace {

// Runs the bitmap-font renderer on intact fixture files and on damaged copies of one. Before each
// test the fixture installs its own settings as the current ones and reads the good font into
// memory. Behaviour tests open a fixture by path, then measure, lay out or draw with it. Damage
// tests copy the bytes, overwrite one field at an offset worked out below, and ask a renderer
// built from memory whether it still loads. Those offsets follow the fixture's layout, so the two
// must change together.
std::string FixturePath(const char* name) {
    return std::string(ORVAN_DATA_DIR) + "/../tests/data/qfont/" + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Offsets of the writer's layout: the first block of the first height.
constexpr size_t kHeightCountAt = 6;
// Skips the four-byte height count at 6, then the first height's line height at 10 and block count
// at 14, so the first block starts at 18.
constexpr size_t kFirstBlockAt = kHeightCountAt + 4 + 8;
// Five bytes of the block precede its glyph table: 18 + 5 = 23.
constexpr size_t kGlyphsAt = kFirstBlockAt + 5;
// The table holds 256 records of 8 bytes, so the packed size lies at 23 + 2048 = 2071 and the
// image size four bytes after it.
constexpr size_t kPackedSizeAt = kGlyphsAt + 256 * 8;

// Overwrites four bytes in place, lowest byte first, leaving the length unchanged. The shift works
// on the unsigned value, so -12 is stored as F4 FF FF FF.
void Put32(std::string& s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
}
// Reverses Put32. Each char passes through uint8_t first, or a byte above 0x7F would be
// sign-extended over the higher bytes.
int32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    return int32_t(v);
}

class BitmapFonts : public ::testing::Test {
protected:
    // ReadAll returns an empty string for a file it cannot open, so the size check catches a
    // missing fixture here. A fatal failure in SetUp also keeps the test body from running.
    void SetUp() override {
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
        data = ReadAll(FixturePath("DejaVuSans.qfont"));
        ASSERT_GT(data.size(), 1000u) << "missing " << FixturePath("DejaVuSans.qfont");
    }
    // The settings are a member of the fixture, so the global pointer to them must be cleared
    // before they are destroyed.
    void TearDown() override { TPDAUIEngineSkinSettings::SetCurrent(nullptr); }
    TPDAUIEngineFontDescriptor Font(int size, bool bold = false) {
        TPDAUIEngineFontDescriptor f;
        f.faceName = "DejaVuSans";
        f.size = size;
        f.bold = bold;
        return f;
    }
    // Builds a renderer over the caller's bytes and reports whether it accepted them. The string
    // outlives the renderer, which is local to this call.
    bool Loads(const std::string& bytes) {
        TPDAUIEngineFontRendererQFONT r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (r.loaded) {
            // An accepted file must also measure every block safely.
            r.MeasureText(Font(16), "Hello", 0, 0);
        }
        return r.loaded;
    }

    TPDAUIEngineSkinSettings settings;
    std::string data;
};

// Adjusting and measuring choose differently between two heights: size 17 adjusts down to 16 but
// is measured at 20. Outside the range both take the nearest end, so 30 gives 20 and 10 gives 12.
TEST_F(BitmapFonts, HeightsAreChosenForAdjustingAndDrawing) {
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.faceName, DString("DejaVuSans"));
    EXPECT_EQ(r.HeightCount(), 3);
    struct Case {
        int size, adjusted, measuredHeight;
    } cases[] = {{17, 16, 20}, {16, 16, 16}, {12, 12, 12}, {30, 20, 20}, {10, 12, 12}};
    for (const Case& c : cases) {
        // AdjustFont writes the chosen size into its argument, so it gets its own descriptor and
        // the measurement below starts from the size asked for.
        TPDAUIEngineFontDescriptor f = Font(c.size);
        r.AdjustFont(f);
        EXPECT_EQ(f.size, c.adjusted) << c.size;
        EXPECT_EQ(r.MeasureText(Font(c.size), "Hg", 0, 0).cy, c.measuredHeight) << c.size;
    }
}

// With the increment at 3 the limit falls between 5 and 6: size 5 measures zero wide and is not
// drawn, while size 6 has a width.
TEST_F(BitmapFonts, SmallFontRuleFollowsTheIncrement) {
    settings.fontSizeIncrement = 3;
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    EXPECT_EQ(r.MeasureText(Font(5), "Hello", 0, 0).cx, 0);
    EXPECT_GT(r.MeasureText(Font(6), "Hello", 0, 0).cx, 0);
    IDC dc;
    TRectIG rect(0, 0, 100, 30);
    EXPECT_FALSE(r.DrawText(dc, Font(5), TColorIG(0, 0, 0), nullptr, "Hello", rect, 0, -1));
}

TEST_F(BitmapFonts, AdvancesMatchTheFaceTheyWereRenderedFrom) {
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    ASSERT_TRUE(r.loaded);
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    // The writer takes the largest pixel size whose line fits the height.
    int pixel = 16;
    // FreeType gives the line height in 26.6 fixed point, so the shift by 6 yields whole pixels.
    // The size steps down from 16 until that height is 16 or less.
    while (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixel)) == 0 && (face->size->metrics.height >> 6) > 16)
        --pixel;
    // Sums plain advances with no kerning, so the renderer may not adjust pairs either if the
    // widths are to agree.
    int expected = 0;
    for (char c : std::string("Hello, World"))
        if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) == 0) expected += int(face->glyph->advance.x >> 6);
    EXPECT_EQ(r.MeasureText(Font(16), "Hello, World", 0, 0).cx, expected);
    // The face goes first, because closing the library would release it too.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

// The second text uses other letters of the same block. Memory grows at the first measurement and
// stays level at the second, which shows that a whole block is unpacked at once and then kept.
TEST_F(BitmapFonts, BlocksAreInflatedOnFirstUse) {
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    const int64_t before = r.GetMemoryUsed();
    r.MeasureText(Font(16), "abc", 0, 0);
    const int64_t after = r.GetMemoryUsed();
    EXPECT_GT(after, before);
    r.MeasureText(Font(16), "xyz", 0, 0);
    EXPECT_EQ(r.GetMemoryUsed(), after);
}

TEST_F(BitmapFonts, BoldWithoutBoldBlocksMeasuresBoxes) {
    TPDAUIEngineFontRendererQFONT regular(FixturePath("DejaVuSansRegular.qfont").c_str(), "");
    TPDAUIEngineFontRendererQFONT both(FixturePath("DejaVuSans.qfont").c_str(), "");
    ASSERT_TRUE(regular.loaded);
    // Without bold blocks each letter counts as a box 8 wide, giving 32 for four letters, and the
    // regular glyphs are not used instead.
    EXPECT_EQ(regular.MeasureText(Font(16, true), "abcd", 0, 0).cx, 4 * 8);
    EXPECT_NE(both.MeasureText(Font(16, true), "abcd", 0, 0).cx, 4 * 8);
}

TEST_F(BitmapFonts, WordBreakStopsAtTheLineLimit) {
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    const TPDAUIEngineFontRendererQFONT::Height* h = r.FindHeight(16);
    ASSERT_NE(h, nullptr);
    std::u16string text = u"one two three four";
    std::vector<int> widths;
    // A blank that passes the width breaks at the opportunity before it, so the line holds its blank.
    const int w = r.MeasureText(Font(16), "one two ", 0, 0).cx;
    // Layout edits the text in place, turning the chosen blank into a line feed. The limit of two
    // lines leaves "three four" unbroken although more breaks were possible.
    r.Layout(*h, Font(16), text, kTextWordBreak, w + 2, &widths, 2);
    EXPECT_EQ(widths.size(), 2u);
    EXPECT_EQ(text, u"one two\nthree four");
}

TEST_F(BitmapFonts, ALineWithinThreePixelsOfTheBottomIsNotDrawn) {
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    ASSERT_TRUE(r.loaded);
    struct Case {
        int bottom;
        bool secondLine;
    } cases[] = {{14, false}, {15, true}};
    for (const Case& c : cases) {
        // A new canvas for each case keeps the ink of the previous one out of the check.
        rastertest::Lienzo canvas(100, 40, 0xFFFF);
        IDC dc;
        dc.BeginPaintRasterizer(&canvas.r);
        TRectIG rect(0, 0, 100, c.bottom);
        EXPECT_TRUE(r.DrawText(dc, Font(12), TColorIG(0, 0, 0), nullptr, "Hello\nWorld", rect, kTextWordBreak, -1));
        dc.EndPaint();
        auto inked = [&canvas](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < 100; ++x)
                    if (canvas.at(x, y) != 0xFFFF) return true;
            return false;
        };
        EXPECT_TRUE(inked(0, 12)) << c.bottom;
        // The rows searched run from below the first line to the foot of the canvas, so ink
        // spilling under the rectangle would be found as well.
        EXPECT_EQ(inked(13, 40), c.secondLine) << c.bottom;
    }
}

TEST_F(BitmapFonts, RightToLeftEllipsisIsThreeDots) {
    settings.rtl = 1;
    TPDAUIEngineFontRendererQFONT r(FixturePath("DejaVuSans.qfont").c_str(), "");
    const TPDAUIEngineFontRendererQFONT::Height* h = r.FindHeight(16);
    std::u16string text = u"abcdefghijklmnopqrstuvwxyz";
    // 26 letters cannot fit in 60 pixels, so Layout has to cut the text and write the dots into
    // it.
    r.Layout(*h, Font(16), text, kTextEllipsis, 60, nullptr, -1);
    EXPECT_NE(text.find(u"..."), std::u16string::npos);
}

TEST_F(BitmapFonts, RegistrationNeedsTheEndMarker) {
    test_support::TempFolder temp;
    // Replacing the last byte keeps the length, so the end marker is the only thing wrong with the
    // file.
    std::string cut = data.substr(0, data.size() - 1) + "X";
    const std::string path = temp.Root() + "/Cut.qfont";
    std::ofstream(path, std::ios::binary) << cut;
    TPDAUIEngineFontManager manager(nullptr);
    EXPECT_FALSE(manager.RegisterFontFile(path.c_str(), temp.Root().c_str(), ""));
    EXPECT_TRUE(manager.RegisterFontFile(FixturePath("DejaVuSans.qfont").c_str(), temp.Root().c_str(), ""));
    EXPECT_TRUE(manager.HasBitmapFont());
    manager.Reset();
}

TEST_F(BitmapFonts, DamagedFilesAreRefused) {
    // The untouched bytes must load, or the refusals below would prove nothing.
    ASSERT_TRUE(Loads(data));
    // Cut at every field of the header, the first height and the first block, and in its image.
    for (size_t cut :
         {size_t(0), size_t(5), size_t(6), size_t(9), size_t(10), size_t(14), kFirstBlockAt, kGlyphsAt, kGlyphsAt + 100,
          kPackedSizeAt, kPackedSizeAt + 4, kPackedSizeAt + 8, kPackedSizeAt + 20, data.size() - 8, data.size() - 1})
        EXPECT_FALSE(Loads(data.substr(0, cut))) << "cut at " << cut;

    struct Edit {
        const char* what;
        size_t at;
        int32_t value;
    } edits[] = {
        {"height count 2^31 - 1", kHeightCountAt, 0x7fffffff},
        {"height count -1", kHeightCountAt, -1},
        {"block count 2^31 - 1", kHeightCountAt + 8, 0x7fffffff},
        {"line height 0", kHeightCountAt + 4, 0},
        {"line height -12", kHeightCountAt + 4, -12},
        {"line height 1025", kHeightCountAt + 4, 1025},
        {"line height 704708616", kHeightCountAt + 4, 704708616},
        {"packed size past the end", kPackedSizeAt, 0x7fffffff},
        {"packed size -1", kPackedSizeAt, -1},
        {"image size -5", kPackedSizeAt + 4, -5},
        {"image size 2^31 - 1", kPackedSizeAt + 4, 0x7fffffff},
    };
    // Each edit starts from a new copy, so a refusal can come only from that one field.
    for (const Edit& e : edits) {
        std::string bad = data;
        Put32(bad, e.at, e.value);
        EXPECT_FALSE(Loads(bad)) << e.what;
    }
    // Glyph boxes outside the 256-column image or below its rows.
    const size_t glyphA = kGlyphsAt + size_t('A') * 8;
    std::string wide = data;
    // Puts the box at column 250 with width 10, so it would end at 260, past the 256 columns.
    wide[glyphA] = char(250), wide[glyphA + 1] = 0, wide[glyphA + 4] = 10;
    EXPECT_FALSE(Loads(wide));
    std::string low = data;
    // Low byte first, FF 7F is row 32767, far below the image.
    low[glyphA + 2] = char(0xFF), low[glyphA + 3] = 0x7F;
    EXPECT_FALSE(Loads(low));
}

TEST_F(BitmapFonts, BlocksInflatingShortOrLongDrawBoxes) {
    TPDAUIEngineFontRendererQFONT good(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const int expected = good.MeasureText(Font(12), "A", 0, 0).cx;
    // Only the declared image size changes, by 256 bytes either way. The packed data stays intact
    // and therefore no longer unpacks to the size announced.
    for (int delta : {-256, 256}) {
        std::string bad = data;
        const int32_t size = Get32(bad, kPackedSizeAt + 4);
        Put32(bad, kPackedSizeAt + 4, size + delta);
        TPDAUIEngineFontRendererQFONT r(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
        if (!r.loaded) continue; // the smaller image no longer holds every glyph box
        EXPECT_EQ(r.MeasureText(Font(12), "A", 0, 0).cx, expected) << delta;
        // The right side is a renderer that has measured nothing. Equal figures mean that the
        // failed block left no memory behind.
        EXPECT_EQ(
            r.GetMemoryUsed(),
            TPDAUIEngineFontRendererQFONT(reinterpret_cast<const uint8_t*>(bad.data()), bad.size()).GetMemoryUsed())
            << "a block that inflates to the wrong size is not kept";
    }
}

} // namespace
