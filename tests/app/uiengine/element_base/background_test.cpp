// Tests of backgrounds, borders and the state an element paints: the text forms, the side widths, every
// background kind and border style drawn on a 16-bit canvas (one golden frame of them all), and bitmap
// numbers from skin texts that lie about the bitmap.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/element_base/element_fixture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "test_support/golden_image.h"

namespace {

using elementtest::ElementTest;
using elementtest::PlainElement;
using rastertest::Lienzo;

// Pixels have 5 bits of red, 6 of green and 5 of blue. This grey is about half of each, so it
// differs from the colours below and a pixel still grey was not painted.
constexpr uint16_t kGrey = 0x8410;
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kYellow = 0xFFE0;

// A canvas of the given size with a context drawing on it.
struct Canvas {
    // Declared before the context that draws on it, so it is built first and destroyed last.
    Lienzo l;
    IDC dc;
    Canvas(int w, int h) : l(w, h, kGrey) { dc.BeginPaintRasterizer(&l.r); }
    // Ends what the constructor began. The members are destroyed after this body, so the canvas
    // still exists when painting ends.
    ~Canvas() { dc.EndPaint(); }
    uint16_t at(int x, int y) const { return l.at(x, y); }
};

class Backgrounds : public ElementTest {
protected:
    // Bitmap names in the text are looked up through the engine's resources, so a name such as
    // "nine20" must exist in the skin that the base fixture sets up.
    TPDAUIEngineBackground Parsed(const char* text) {
        TPDAUIEngineBackground b;
        b.Parse(text, &engine.resources);
        return b;
    }
};

TEST_F(Backgrounds, TextChoosesTheKindNameAndNumbers) {
    struct Case {
        const char* text;
        int kind;
        const char* image;
        // Without numbers, some kinds fill these in themselves: "-strip60" takes the whole 60 by
        // 20 bitmap with a cap of 16, and "=nine64" takes 16 by 16. With four numbers the strip's
        // cap is 8, and a fifth sets it. For "=nine64", three numbers instead of four leave all of
        // them 0.
        int x, y, w, h, cap;
        bool hasBitmap;
    } cases[] = {
        {"None", kBackgroundNone, "", 0, 0, 0, 0, 0, false},
        {"#102030", kBackgroundColour, "", 0, 0, 0, 0, 0, false},
        {"#12", kBackgroundColour, "", 0, 0, 0, 0, 0, false}, // a short colour still reads as a colour
        {"!nine20", kBackgroundTiled, "nine20", 0, 0, 0, 0, 0, true},
        {"%%nine20", kBackgroundScaledTopLeft, "nine20", 0, 0, 0, 0, 0, true},
        {"%nine20", kBackgroundNaturalTopLeft, "nine20", 0, 0, 0, 0, 0, true},
        {"$nine20", kBackgroundScaledCentred, "nine20", 0, 0, 0, 0, 0, true},
        {"??nine20", kBackgroundScaledBottomLeft, "nine20", 0, 0, 0, 0, 0, true},
        {"?nine20", kBackgroundNaturalBottomLeft, "nine20", 0, 0, 0, 0, 0, true},
        {"\\nine20", kBackgroundExtendedEdges, "nine20", 0, 0, 0, 0, 0, true},
        {"-strip60", kBackgroundThreeSlice, "strip60", 0, 0, 60, 20, 16, true},
        {"-strip60(0 0 60 20 6)", kBackgroundThreeSlice, "strip60", 0, 0, 60, 20, 6, true},
        {"-strip60(1 2 50 18)", kBackgroundThreeSlice, "strip60", 1, 2, 50, 18, 8, true},
        {"=nine64", kBackgroundNineSlice, "nine64", 0, 0, 16, 16, 0, true},
        {"=nine64(1 2 3 4)", kBackgroundNineSlice, "nine64", 1, 2, 3, 4, 0, true},
        {"=nine64(1 2 3)", kBackgroundNineSlice, "nine64", 0, 0, 0, 0, 0, true},
        {"nine20(1 2 3 4)", kBackgroundSourcePart, "nine20", 1, 2, 3, 4, 0, true},
        {"_nine20", kBackgroundVerticalThreeSlice, "nine20", 0, 0, 0, 0, 0, true},
        {"nine20", kBackgroundStretched, "nine20", 0, 0, 20, 20, 0, true},
        {"missing", kBackgroundStretched, "missing", 0, 0, 0, 0, 0, false},
        {"=(", kBackgroundNineSlice, "", 0, 0, 0, 0, 0, false},
        {"../nine20", kBackgroundStretched, "../nine20", 0, 0, 0, 0, 0, false}, // outside the skin folder
        {"g*#ff0000*#0000ff", kBackgroundGradient, "", 0, 0, 0, 0, 0, false},
        {"s@#ff0000@#0000ff@30", kBackgroundSplit, "", 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TPDAUIEngineBackground b = Parsed(c.text);
        EXPECT_EQ(b.kind, c.kind);
        EXPECT_EQ(std::string(b.image.c_str()), c.image);
        EXPECT_EQ(b.sourceLeft, c.x);
        EXPECT_EQ(b.sourceTop, c.y);
        EXPECT_EQ(b.sourceWidth, c.w);
        EXPECT_EQ(b.sourceHeight, c.h);
        EXPECT_EQ(b.capSize, c.cap);
        // A bitmap that cannot be found does not change the kind or the name. The background then
        // has no bitmap, which painting has to allow for.
        EXPECT_EQ(b.bitmap != nullptr, c.hasBitmap);
    }
}

TEST_F(Backgrounds, ColoursOfTheColourGradientAndSplitKinds) {
    TPDAUIEngineBackground b = Parsed("#80102030");
    // Eight digits start with the alpha, so 0x80 gives 128 and the colour is made of the other
    // six.
    EXPECT_EQ(b.alpha, 128);
    EXPECT_EQ(b.colour.col, TColorIG(0x10, 0x20, 0x30).col);
    // The first colour has six digits and becomes opaque. The second has eight and no "#", and is
    // read all the same.
    b = Parsed("s@#ff0000@7f0000ff@30");
    EXPECT_EQ(b.colour2.Alpha(), 255);
    EXPECT_EQ(b.colour3.Alpha(), 0x7f);
    EXPECT_EQ(b.colour3.Blue(), 255);
    EXPECT_EQ(b.splitPercent, 30);
    // An empty text changes nothing.
    b.Parse("", &engine.resources);
    // The object still holds the split from the parse above, so any reset by the empty text would
    // show.
    EXPECT_EQ(b.kind, kBackgroundSplit);
}

TEST_F(Backgrounds, TranslucentColourIsBlendedAndOpaqueOneIsNot) {
    Canvas c(20, 10);
    // The right edge is exclusive: this rectangle fills columns 0 to 9 and the next one starts at
    // 10, so the two do not mix.
    Parsed("#ff0000").Paint(c.dc, TRectIG(0, 0, 10, 10), -1);
    Parsed("#80ff0000").Paint(c.dc, TRectIG(10, 0, 20, 10), -1);
    EXPECT_EQ(c.at(5, 5), kRed);
    const uint16_t blended = c.at(15, 5);
    EXPECT_NE(blended, kRed);
    EXPECT_NE(blended, kGrey);
    // Shifting by 11 leaves the 5 bits of red. The grey has 16 of 31 there, so a blend with full
    // red must come out higher.
    EXPECT_GT(blended >> 11, kGrey >> 11) << "more red than the grey below";
}

TEST_F(Backgrounds, TiledBitmapRepeatsAndIsClippedAtRightAndBottom) {
    Canvas c(60, 40);
    // Tiles of 20 pixels start at the rectangle's corner, not at the canvas's. Pixel (40, 10) is
    // 35 to the right and 5 down, which is (15, 5) in its tile, the green quarter.
    Parsed("!nine20").Paint(c.dc, TRectIG(5, 5, 50, 35), -1);
    EXPECT_EQ(c.at(5, 5), kRed);
    EXPECT_EQ(c.at(25, 5), kRed) << "second tile";
    EXPECT_EQ(c.at(45, 5), kRed) << "third tile, cut";
    EXPECT_EQ(c.at(40, 10), kGreen);
    EXPECT_EQ(c.at(10, 20), kBlue);
    EXPECT_EQ(c.at(49, 34), kRed) << "the third tile of the second row, cut on both sides";
    // Column 50 and row 35 are the first ones outside the rectangle, so a tile that was not cut
    // would colour them.
    EXPECT_EQ(c.at(50, 10), kGrey);
    EXPECT_EQ(c.at(10, 35), kGrey);
    EXPECT_TRUE(c.l.GuardasIntactas());
}

TEST_F(Backgrounds, ThreeSliceDrawsLeftPartRightCapAndStretchedGap) {
    Canvas c(100, 20);
    Parsed("-strip60(0 0 60 20 6)").Paint(c.dc, TRectIG(0, 0, 100, 20), -1);
    // The left 54 source columns (48 green, 6 blue), an unpainted column, the 6 columns before the cap
    // stretched over the gap, and the cap.
    const struct {
        // The columns come in pairs on both sides of each border, so a shift of one pixel fails.
        // The cap of 6 begins at 100 - 6 = 94, and the left part ends at 60 - 6 = 54.
        int x;
        uint16_t colour;
    } columns[] = {{0, kGreen}, {47, kGreen}, {48, kBlue}, {53, kBlue}, {54, kGrey},
                   {55, kBlue}, {92, kBlue},  {93, kGrey}, {94, kRed},  {99, kRed}};
    for (const auto& col : columns)
        EXPECT_EQ(c.at(col.x, 10), col.colour) << "column " << col.x;
}

TEST_F(Backgrounds, NineSliceCornersDependOnBitmapAndRectangleSize) {
    {
        Canvas c(40, 40);
        // The corners take up 2 x 10 of the 20 source pixels, so nothing remains for the edges and
        // the middle. The right corners start at 40 - 10 = 30.
        Parsed("=nine20").Paint(c.dc, TRectIG(0, 0, 40, 40), -1);
        EXPECT_EQ(c.at(9, 0), kRed) << "10-pixel corners on a 20-pixel bitmap";
        EXPECT_EQ(c.at(30, 0), kGreen);
        EXPECT_EQ(c.at(39, 39), kYellow);
        EXPECT_EQ(c.at(20, 20), kGrey) << "no edges or centre are left in the bitmap";
    }
    {
        Canvas c(100, 60);
        // Corners of 16 leave 32 source pixels between them for the edges and the centre. The
        // lower right corner begins at (100 - 16, 60 - 16) = (84, 44), the pixel checked below.
        Parsed("=nine64").Paint(c.dc, TRectIG(0, 0, 100, 60), -1);
        EXPECT_EQ(c.at(15, 15), kRed) << "16-pixel corners on a 64-pixel bitmap";
        EXPECT_EQ(c.at(16, 0), kBlue);
        EXPECT_EQ(c.at(84, 44), kRed);
        EXPECT_EQ(c.at(50, 30), kYellow);
    }
    {
        Canvas c(40, 12);
        // A rectangle too low for two corners of 10 makes them shorter, so that the upper and
        // lower ones do not overlap: 5 + 5 fits in 12.
        Parsed("=nine20").Paint(c.dc, TRectIG(0, 0, 40, 12), -1);
        EXPECT_EQ(c.at(0, 4), kRed) << "corners of height 5 in a 12-pixel rectangle";
        EXPECT_EQ(c.at(39, 11), kYellow);
    }
}

TEST_F(Backgrounds, NumbersBeyondTheBitmapReadOnlyItsPixels) {
    // Parts that reach past the bitmap, start before it or have no size, caps that are negative or
    // wider than the strip, and a number too large for an int. Skin texts can contain any of
    // these, so painting must limit what it reads.
    const char* lies[] = {"nine20(10 10 100 100)",    "nine20(-50 -50 60 60)",    "-strip60(0 0 9999 9999 -5)",
                          "-strip60(50 0 60 20 70)",  "=nine64(0 0 65536 65536)", "_nine20(0 0 0 0)",
                          "nine20(99999999999 0 1 1)"};
    for (const char* text : lies) {
        SCOPED_TRACE(text);
        Canvas c(100, 100);
        Parsed(text).Paint(c.dc, TRectIG(0, 0, 100, 100), -1);
        EXPECT_TRUE(c.l.GuardasIntactas());
    }
    // The part of the source inside the bitmap keeps its place in the destination.
    Canvas c(100, 100);
    // The part starts at (10, 10) and is 110 wide, but the bitmap has only 10 columns left there.
    // They keep their share of the destination, 100 x 10 / 110, about 9 pixels, instead of being
    // stretched over all 100. So (5, 5) is painted and (50, 50) is not.
    Parsed("nine20(10 10 110 110)").Paint(c.dc, TRectIG(0, 0, 100, 100), -1);
    EXPECT_EQ(c.at(5, 5), kYellow);
    EXPECT_EQ(c.at(50, 50), kGrey);
}

TEST(Borders, TextSetsStyleWidthColoursAndRadius) {
    TPDAUIEngineSkinSettings settings;
    // Widths and radii are multiplied by the scale of the current settings, so "Solid 2" becomes 4
    // and a radius of 6 becomes 12. A scale other than 1 makes a forgotten multiplication visible.
    settings.scale = 2.0f;
    TPDAUIEngineSkinSettings::SetCurrent(&settings);
    // A style alone, without a width and colour, gives no border, while an unknown style with them
    // is drawn as solid. Without a second colour the opposite of the first is used: red gives (0,
    // 255, 255). The width is limited before scaling, so the huge one ends at 32768 x 2 = 65536.
    struct Case {
        const char* text;
        int style, width, radius;
        uint32_t colour2;
    } cases[] = {
        {"Solid 2 #ff0000", kBorderSolid, 4, 8, TColorIG(0, 255, 255).col},
        {"Round 1 #000000 6", kBorderRound, 2, 12, 6}, // the fourth word is also read as the second colour
        {"Solid", kBorderNone, 0, 8, 0},
        {"Wavy 1 #000000", kBorderSolid, 2, 8, TColorIG(255, 255, 255).col},
        {"Solid 99999999999 #000000", kBorderSolid, 65536, 8, TColorIG(255, 255, 255).col}, // 32768 at most
        {"BottomOutset 1 #000000 #00ff00", kBorderBottomOutset, 2, 8, TColorIG(0, 255, 0).col},
        {"None", kBorderNone, 0, 8, 0},
        {"", kBorderNone, 0, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TPDAUIEngineBorder b;
        b.Parse(c.text);
        EXPECT_EQ(b.style, c.style);
        EXPECT_EQ(b.width, c.width);
        EXPECT_EQ(b.radius, c.radius);
        EXPECT_EQ(b.colour2.col, c.colour2);
    }
    // "Radius" changes the radius alone.
    TPDAUIEngineBorder b;
    b.Parse("Solid 1 #ff0000");
    // Parsed into the same object, because the point is what stays: style and width must still be
    // those of the solid border.
    b.Parse("Radius 4");
    EXPECT_EQ(b.radius, 8) << "radius times the skin scale of 2";
    EXPECT_EQ(b.style, kBorderSolid);
    EXPECT_EQ(b.width, 2);
    // The settings are a local variable, so the global pointer to them has to be cleared before
    // they go out of scope. The next test also relies on it, as it expects widths without a scale.
    TPDAUIEngineSkinSettings::SetCurrent(nullptr);
}

// Only sides that are drawn move inwards. "Solid 2" turns 10 into 12 and 50 into 48 on all sides,
// "BottomOutset 2" takes twice its width from the bottom, 50 to 46, and the triangle takes nothing
// because it is drawn over the content.
TEST(Borders, DeflateTakesTheWidthsOfTheDrawnSides) {
    struct Case {
        const char* text;
        TRectIG expected;
    } cases[] = {
        {"Solid 2 #000000", TRectIG(12, 12, 48, 48)},
        {"Bottom 2 #000000", TRectIG(10, 10, 50, 48)},
        {"BottomOutset 2 #000000", TRectIG(10, 10, 50, 46)},
        {"Top 2 #000000", TRectIG(10, 12, 50, 50)},
        {"LeftTop 2 #000000", TRectIG(12, 12, 50, 50)},
        {"TriangleBR 2 #000000", TRectIG(10, 10, 50, 50)},
        {"None", TRectIG(10, 10, 50, 50)},
    };
    for (const Case& c : cases) {
        TPDAUIEngineBorder b;
        b.Parse(c.text);
        // DeflateRect changes the rectangle in place, so each case starts with a new one.
        TRectIG r(10, 10, 50, 50);
        TPDAUIEngineBorder::DeflateRect(r, b);
        EXPECT_EQ(r.left, c.expected.left) << c.text;
        EXPECT_EQ(r.top, c.expected.top) << c.text;
        EXPECT_EQ(r.right, c.expected.right) << c.text;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.text;
    }
}

// The cases give the order of precedence: disabled, then pressed, then focus before hover, unless
// the element prefers hover. When only focusable elements may react, one that is not focusable
// stays normal even with the pointer and the focus on it.
TEST_F(ElementTest, StateChoiceWhenPainting) {
    struct Case {
        bool enabled, pressed, hovered, focused, hoverFirst, focusable, focusableOnly;
        int state;
    } cases[] = {
        {false, true, true, true, false, true, false, kStateDisabled},
        {false, false, true, true, true, true, false, kStateDisabled},
        {true, true, true, true, false, true, false, kStatePressed},
        {true, false, true, true, false, true, false, kStateFocus},
        {true, false, true, true, true, true, false, kStateHover},
        {true, false, true, false, false, true, false, kStateHover},
        {true, false, true, true, false, false, true, kStateNormal}, // not focusable: no interactive state
        {true, false, false, false, false, true, false, kStateNormal},
    };
    for (const Case& c : cases) {
        PlainElement e;
        LoadInPage(e);
        e.enabled = c.enabled;
        e.pressed = c.pressed;
        e.hoverHasPreferenceOverFocused = c.hoverFirst;
        e.isFocusable = c.focusable;
        // Hover and focus are not flags of the element. The page holds a pointer to the element
        // concerned, and the state is chosen by comparing with it.
        page.hovered = c.hovered ? &e : nullptr;
        page.focused = c.focused ? &e : nullptr;
        // The case is a reference into the array, so the difference of the addresses is its index.
        EXPECT_EQ(e.ChooseState(c.focusableOnly), c.state) << "case " << (&c - cases);
        // The element ends with this turn of the loop while the page lives on, so its pointers
        // must not be left aimed at it.
        page.hovered = page.focused = nullptr;
    }
}

TEST_F(ElementTest, PaintBackgroundPaintsTheChosenStateInsideItsBorder) {
    PlainElement e;
    // Normal and disabled backgrounds have different colours, so the pixel in the middle tells
    // which was used. There is no border for the disabled state, and the plain one is expected in
    // its place.
    LoadInPage(e, {{"background", "#00ff00"},
                   {"backgroundDisabled", "#0000ff"},
                   {"border", "Solid 2 #ff0000"},
                   {"foregroundDisabled", "#010203"}});
    e.enabled = 0;
    Canvas c(20, 20);
    TColorIG text;
    e.PaintBackground(c.dc, TRectIG(0, 0, 20, 20), &text, false);
    EXPECT_EQ(c.at(0, 0), kRed);
    // The border is 2 wide, so column 1 is the last one that belongs to it.
    EXPECT_EQ(c.at(1, 10), kRed);
    EXPECT_EQ(c.at(10, 10), kBlue);
    // The text colour comes back through the pointer and follows the same state as the background.
    EXPECT_EQ(text.col, TColorIG(1, 2, 3).col);
}

TEST_F(ElementTest, EveryBackgroundKindAndBorderStyleMatchesTheGoldenFrame) {
    // Regenerate with ORVAN_REGEN_GOLDEN=1 ./test_app_uiengine --gtest_filter='*GoldenFrame'
    const char* backgrounds[] = {"None",
                                 "#ff0000",
                                 "nine20",
                                 "nine64(16 16 32 32)",
                                 "=nine64",
                                 "-strip60(0 0 60 20 6)",
                                 "!nine20",
                                 "%nine20",
                                 "%%nine20",
                                 "$nine20",
                                 "?nine20",
                                 "??nine20",
                                 "\\nine20",
                                 "_nine20",
                                 "g*#ff0000*#0000ff",
                                 "s@#ff0000@#0000ff@40"};
    // The place in the list decides the cell, so a name inserted in the middle moves all later
    // cells. With 16 backgrounds filling two rows, the borders start on the third.
    const char* borders[] = {
        "None",         "Solid",        "Round",      "Outset",  "Dotted",       "Groove",
        "Top",          "Left",         "Right",      "Bottom",  "BottomOutset", "LeftRightBottom",
        "LeftRightTop", "RightBottom",  "LeftBottom", "LeftTop", "TopBottom",    "BottomBarMainMenu",
        "TriangleBR",   "TriangleBRbor"};
    // Room for 8 columns of 20 and 5 rows of 24, that is 40 cells, of which 16 + 20 = 36 are used.
    // More than four new entries need a taller canvas and a new golden image.
    Canvas c(160, 120);
    int cell = 0;
    auto paintCell = [&](const char* name, const char* value) {
        PlainElement e;
        LoadInPage(e, {{name, value}});
        // The last cell, number 35, is in column 3 of row 4 and so starts at (60, 96).
        const int x = (cell % 8) * 20, y = (cell / 8) * 24;
        // One pixel is left free on each side, so neighbouring cells are two grey pixels apart and
        // paint that runs over its rectangle shows in the frame.
        e.PaintBackground(c.dc, TRectIG(x + 1, y + 1, x + 19, y + 23), nullptr, false);
        ++cell;
    };
    for (const char* b : backgrounds)
        paintCell("background", b);
    for (const char* style : borders) {
        // The second colour is given in the text so that styles drawn in two colours show both.
        const std::string text = std::string(style) + " 2 #000000 #ffffff";
        paintCell("border", text.c_str());
    }
    EXPECT_TRUE(c.l.GuardasIntactas());
    goldenimage::CompruebaDorada("ui_backgrounds", c.l);
}

} // namespace
