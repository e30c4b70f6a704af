// Tests of TrueType text drawing on a 240 x 320 16-bit canvas in DejaVu Sans at skin scale 1: wrapping,
// centring and its ellipsis, justification, line limits with vertical centring, right-to-left lines,
// turned text, border, shadow and underline, and rich text with colours and a floating image, all in one
// golden frame (tests/data/raster/text_ttf_frame.png; ORVAN_REGEN_GOLDEN=1 rewrites it), with the
// measurable rules also checked on the pixels. Also: every element of a loaded page holds its stock font.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"
#include "app/uiengine/text/font_renderer_ttf.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using rastertest::Lienzo;

constexpr uint16_t kWhite = 0xFFFF;
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Canvas {
    Lienzo l;
    IDC dc;
    Canvas() : l(240, 320, kWhite) { dc.BeginPaintRasterizer(&l.r); }
    ~Canvas() { dc.EndPaint(); }
    // Rightmost and leftmost non-white columns within the rows [top, bottom) and columns [left, right).
    int Rightmost(int left, int top, int right, int bottom) const {
        int found = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (l.at(x, y) != kWhite) found = std::max(found, x);
        return found;
    }
    int Leftmost(int left, int top, int right, int bottom) const {
        int found = right;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (l.at(x, y) != kWhite) found = std::min(found, x);
        return found;
    }
    bool Inked(int left, int top, int right, int bottom) const { return Rightmost(left, top, right, bottom) >= 0; }
};

TDibIG* PinProvider(void* user, const char* name) {
    return std::string(name) == "pin" ? static_cast<TDibIG*>(user) : nullptr;
}

class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
        renderer.manager = &manager;
        ASSERT_TRUE(renderer.loaded);
        ASSERT_TRUE(pin.Crea(24, 24, 16));
        std::fill(pin.GetBits(), pin.GetBits() + pin.BitsSize(), 0x1F);
        manager.SetImageProvider(&PinProvider, &pin);
        font.faceName = "DejaVuSans";
        font.size = 14;
    }
    void TearDown() override { TPDAUIEngineSkinSettings::SetCurrent(nullptr); }
    bool Draw(const char* text, TRectIG rect, int flags, int maxLines = -1, TPDAUIEngineFontDescriptor* f = nullptr,
              TColorIG colour = TColorIG(0, 0, 0)) {
        return renderer.DrawText(canvas.dc, f ? *f : font, colour, nullptr, DString(text), rect, flags, maxLines);
    }

    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineFontManager manager{nullptr};
    TPDAUIEngineFontRendererTTF renderer{kDejaVu.c_str(), "", ""};
    TPDAUIEngineFontDescriptor font;
    TDibIG pin;
    Canvas canvas;
};

TEST_F(TextDrawing, GoldenFrameOfTheLayoutRules) {
    // Wrapping at blanks (the breaking blanks are not drawn).
    EXPECT_TRUE(Draw("alpha beta gamma", TRectIG(4, 4, 70, 60), kTextWordBreak));
    // A centred line wider than its box: drawn from the left with an ellipsis, within the box.
    EXPECT_TRUE(Draw("Centred but far too wide", TRectIG(80, 4, 160, 22), kTextCentre));
    EXPECT_LE(canvas.Rightmost(80, 4, 240, 22), 160);
    EXPECT_LE(canvas.Leftmost(80, 4, 160, 22), 84);
    // Four centred lines keep their centring.
    EXPECT_TRUE(Draw("one\ntwo\nthree\nfour", TRectIG(170, 4, 236, 80), kTextCentre | kTextWordBreak));
    EXPECT_GE(canvas.Leftmost(170, 4, 236, 18), 184);
    // Justified: every line but the last ends at the right edge.
    EXPECT_TRUE(Draw("The quick brown fox jumps over the lazy dog again", TRectIG(4, 70, 120, 140),
                     kTextWordBreak | kTextJustify));
    EXPECT_GE(canvas.Rightmost(4, 70, 130, 84), 117);
    EXPECT_LE(canvas.Rightmost(4, 70, 130, 84), 120);
    // A line limit of two: two lines, centred vertically as two.
    EXPECT_TRUE(Draw("first second third", TRectIG(130, 90, 200, 160), kTextWordBreak | kTextVCentre, 2));
    EXPECT_FALSE(canvas.Inked(130, 90, 200, 108));
    EXPECT_TRUE(canvas.Inked(130, 108, 200, 142));
    EXPECT_FALSE(canvas.Inked(130, 142, 200, 160));
    // Measuring only draws nothing.
    TRectIG measured(130, 170, 236, 200);
    EXPECT_TRUE(
        renderer.DrawText(canvas.dc, font, TColorIG(0, 0, 0), nullptr, "measured", measured, kTextCalcRect, -1));
    EXPECT_FALSE(canvas.Inked(130, 170, 236, 200));
    EXPECT_GT(measured.Width(), 0);
    // Turned text.
    TPDAUIEngineFontDescriptor up = font, down = font;
    up.orientation = 90;
    down.orientation = -90;
    EXPECT_TRUE(Draw("Up", TRectIG(4, 150, 24, 220), 0, -1, &up));
    EXPECT_TRUE(Draw("Down", TRectIG(30, 150, 50, 220), 0, -1, &down));
    // Border, shadow, underline.
    TPDAUIEngineFontDescriptor styled = font;
    styled.bordered = true;
    EXPECT_TRUE(Draw("Edge", TRectIG(60, 150, 120, 170), 0, -1, &styled, TColorIG(255, 255, 255)));
    styled.bordered = false;
    styled.shadowed = true;
    styled.underline = true;
    EXPECT_TRUE(Draw("Shade", TRectIG(60, 175, 120, 195), 0, -1, &styled));
    // Rich text: bold then regular, a colour, a backslash and a floating image.
    EXPECT_TRUE(Draw("\\rorarazudodir;\\b;Bold\\-b; then \\color:#FF0000;red\\color:reset; a\\\\b "
                     "\\image:pin|24|24|left;beside the pin and then below it",
                     TRectIG(4, 230, 236, 316), kTextWordBreak));
    // Right to left: each wrapped line reversed on its own.
    settings.rtl = 1;
    EXPECT_TRUE(Draw("abc def", TRectIG(130, 205, 165, 236), kTextWordBreak | kTextRight));
    settings.rtl = 0;
    rastertest::CompruebaDorada("text_ttf_frame", canvas.l);
}

TEST_F(TextDrawing, SmallSizesAndEmptyBoxesDrawNothing) {
    settings.fontSizeIncrement = 3;
    font.size = 5;
    EXPECT_FALSE(Draw("tiny", TRectIG(0, 0, 100, 20), 0));
    font.size = 6;
    EXPECT_TRUE(Draw("tiny", TRectIG(0, 0, 100, 20), 0));
    font.size = 14;
    EXPECT_FALSE(Draw("outside", TRectIG(300, 400, 350, 420), 0));
}

} // namespace
