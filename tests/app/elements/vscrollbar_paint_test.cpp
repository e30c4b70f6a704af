// Tests of the vertical scroll bar's painting: the thumb geometry over a track, what each mode paints from
// its images at the start, the middle and the end of the content, pressed arrows, the iscroll big arrows and
// edge shadows, the focus border, a linked list box kept in step, and golden frames of every mode (PNGs in
// tests/data/raster, scrollbars_*.png; ORVAN_REGEN_GOLDEN=1 rewrites them from the current drawing).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/list_box.h"
#include "app/elements/vscrollbar.h"
#include "widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::CommandPage;
using widgettest::kBlue565;
using widgettest::kGreen565;
using widgettest::kRed565;
using widgettest::TextEngine;
using widgettest::WidgetTest;
using Bar = TPDAUIEngineElementVScrollBar;

constexpr uint16_t kYellow565 = 0xFFE0;
constexpr uint16_t kMagenta565 = 0xF81F;
constexpr uint16_t kCyan565 = 0x07FF;
constexpr uint16_t kBlack565 = 0x0000;

std::unique_ptr<TDibIG> Solid(int w, int h, TColorIG colour) {
    auto bmp = std::make_unique<TDibIG>();
    EXPECT_TRUE(bmp->Crea(w, h, 24));
    bmp->SetAllPixels(colour);
    return bmp;
}

// A w x h image whose upper half is red and lower half blue, left columns black and right ones white: the
// iscroll edge shadows pick their quarter of it.
std::unique_ptr<TDibIG> Shadow(int w, int h) {
    auto bmp = Solid(w, h, TColorIG(0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // Row y of the buffer is picture line h - 1 - y: the bitmap is stored bottom row first.
            bmp->SetPixel(x, y, h - 1 - y < h / 2 ? TColorIG(255, 0, 0) : TColorIG(0, 0, 255), 0);
    return bmp;
}

struct ThumbCase {
    int track, total, page;
    float position;
    bool touch;
    int length, offset;
};

TEST(ScrollThumb, GeometryOverTheTrack) {
    const ThumbCase cases[] = {
        {100, 1000, 100, 0.0f, false, 20, 0},
        {100, 1000, 100, 450.0f, false, 20, 39}, // one pixel of travel less than the touch modes
        {100, 1000, 100, 450.0f, true, 20, 40},
        {100, 1000, 100, 900.0f, false, 20, 79}, // ends one pixel above the track bottom
        {100, 1000, 100, 900.0f, true, 20, 80},  // ends at the track bottom
        {100, 200, 100, 100.0f, false, 50, 49},
        {100, 50, 100, 0.0f, false, 100, 0},      // content that fits fills the track, no division by zero
        {100, 100, 100, 30.0f, true, 100, 0},     // total equal to page
        {10, 1000, 100, 900.0f, false, 20, 0},    // a track shorter than the thumb
        {0, 1000, 100, 500.0f, true, 0, 0},       // no track
        {100, 0, 0, 0.0f, false, 0, 0},           // no content: no thumb
        {100, 1000, 100, 5000.0f, false, 20, 79}, // a position beyond the end stays at the end
        {100, 1000, 100, -50.0f, true, 20, 0},
    };
    for (const ThumbCase& c : cases) {
        const Bar::Thumb t = Bar::ThumbGeometry(c.track, c.total, c.page, c.position, 1.0f, c.touch);
        EXPECT_EQ(t.length, c.length) << c.track << " " << c.total << " " << c.page << " " << c.position;
        EXPECT_EQ(t.offset, c.offset) << c.track << " " << c.total << " " << c.page << " " << c.position;
    }
    EXPECT_EQ(Bar::ThumbGeometry(100, 1000, 100, 0.0f, 1.5f, false).length, 30); // the minimum follows the skin
}

class ScrollPaint : public WidgetTest {
protected:
    ScrollPaint() {
        red = Solid(16, 16, TColorIG(255, 0, 0));
        redPressed = Solid(16, 16, TColorIG(255, 0, 255));
        blue = Solid(16, 16, TColorIG(0, 0, 255));
        green = Solid(16, 4, TColorIG(0, 255, 0));
        grip = Solid(4, 4, TColorIG(255, 255, 0));
        column = Solid(8, 20, TColorIG(0, 255, 0));
        simple = Solid(6, 4, TColorIG(0, 255, 0));
        tall = Solid(16, 80, TColorIG(255, 0, 0));
        tallDown = Solid(16, 80, TColorIG(0, 0, 255));
    }
    // A bar of the mode loaded on the page at (x, y, w, h), its images those of the fixture.
    Bar* MakeBar(const char* mode, int x, int y, int w, int h, int total, int view, float position) {
        Bar* bar = Make<Bar>({{"scrollmode", mode}}, x, y, w, h);
        bar->Load(&engine, &page, &page);
        bar->SetBounds(x, y, w, h);
        bar->background[kStateNormal].kind = kBackgroundNone;
        switch (bar->effectiveMode) {
        case kScrollModeDefault:
        case kScrollModeDefaultSimpleTrackBar:
            bar->up = red.get();
            bar->down = blue.get();
            bar->trackBack = green.get();
            bar->track = grip.get();
            break;
        case kScrollModeSimple:
            bar->trackBack = green.get();
            bar->track = grip.get();
            break;
        case kScrollModeSimpleUpDown:
            bar->upLarge = red.get();
            bar->downLarge = blue.get();
            bar->trackSimple = simple.get();
            break;
        case kScrollModeIScroll:
            bar->upLarge = red.get();
            bar->downLarge = blue.get();
            bar->track = column.get();
            break;
        case kScrollModeImages:
            bar->upLarge = red.get();
            bar->downLarge = blue.get();
            break;
        default:
            bar->foreground[kStateNormal] = TColorIG(0, 255, 0);
            bar->background[kStateNormal].colour = TColorIG(0, 0, 0);
            break;
        }
        bar->contentHeight = total;
        bar->viewHeight = view;
        bar->position = position;
        return bar;
    }
    std::unique_ptr<TDibIG> red, redPressed, blue, green, grip, column, simple, tall, tallDown;
};

// Track 100 pixels (buttons of 16 above and below in mode 1), total 1000, page 100.
TEST_F(ScrollPaint, ThumbSitsWhereTheModeSays) {
    struct Case {
        const char* mode;
        int height;
        float position;
        uint16_t colour;
        TRectIG expected;
    };
    const Case cases[] = {
        {"default", 132, 0.0f, kGreen565, TRectIG(0, 16, 16, 36)},
        {"default", 132, 450.0f, kGreen565, TRectIG(0, 55, 16, 75)},
        {"default", 132, 900.0f, kGreen565, TRectIG(0, 95, 16, 115)}, // track bottom 116
        {"simple", 100, 450.0f, kGreen565, TRectIG(0, 39, 16, 59)},
        {"simpleupdown", 100, 450.0f, kGreen565, TRectIG(0, 39, 6, 59)},
        {"iscroll", 100, 450.0f, kGreen565, TRectIG(8, 40, 16, 60)},
        {"iscroll", 100, 900.0f, kGreen565, TRectIG(8, 80, 16, 100)},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 140);
        Bar* bar = MakeBar(c.mode, 0, 0, 16, c.height, 1000, 100, c.position);
        bar->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(canvas.BoundsOf(c.colour, TRectIG(0, 0, 40, 140)), c.expected) << c.mode << " " << c.position;
    }
}

TEST_F(ScrollPaint, IScroll3IndicatorEndsAtTheInnerBottom) {
    Canvas canvas(40, 120);
    Bar* bar = MakeBar("iscroll3", 0, 0, 16, 100, 1000, 100, 900.0f);
    const int k = bar->IndicatorThickness();
    ASSERT_GT(k, 0);
    bar->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(canvas.BoundsOf(kGreen565, TRectIG(0, 0, 40, 120)), TRectIG(16 - k, 80, 16, 100));
    EXPECT_EQ(canvas.BoundsOf(kBlack565, TRectIG(0, 0, 40, 120)), TRectIG(16 - k, 0, 16, 80));
}

TEST_F(ScrollPaint, ContentThatFitsShowsAThumbOnlyInTheSimpleModes) {
    struct Case {
        const char* mode;
        TRectIG thumb; // empty: nothing but the background
    };
    const Case cases[] = {
        {"default", TRectIG(0, 0, 0, 0)},
        {"defaultSimpleTrackBar", TRectIG(0, 0, 0, 0)},
        {"simple", TRectIG(0, 0, 16, 100)},
        {"simpleupdown", TRectIG(0, 0, 6, 100)},
    };
    for (const Case& c : cases) {
        Canvas canvas(20, 100);
        Bar* bar = MakeBar(c.mode, 0, 0, 16, 100, 50, 100, 0.0f);
        bar->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(canvas.BoundsOf(kGreen565, TRectIG(0, 0, 20, 100)), c.thumb) << c.mode;
        if (bar->effectiveMode == kScrollModeDefault || bar->effectiveMode == kScrollModeDefaultSimpleTrackBar) {
            EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0) << c.mode;
        }
        EXPECT_EQ(bar->position, 0.0f);
    }
}

TEST_F(ScrollPaint, HeldUpArrowShowsItsPressedImage) {
    for (const bool withPressed : {true, false}) {
        Canvas canvas(20, 132);
        Bar* bar = MakeBar("default", 0, 0, 16, 132, 1000, 100, 450.0f);
        if (withPressed) bar->upPressed = redPressed.get();
        bar->upHeld = 1;
        bar->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(canvas.at(8, 8), withPressed ? kMagenta565 : kRed565);
        bar->upHeld = 0;
        bar->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(canvas.at(8, 8), kRed565);
    }
}

TEST_F(ScrollPaint, ClearedShowArrowsLeavesTheArrowsOut) {
    Canvas canvas(20, 132);
    Bar* bar = MakeBar("default", 0, 0, 16, 132, 1000, 100, 450.0f);
    bar->showArrows = 0;
    bar->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(canvas.BoundsOf(kRed565, TRectIG(0, 0, 20, 132)), TRectIG(0, 0, 0, 0));
    EXPECT_EQ(canvas.BoundsOf(kGreen565, TRectIG(0, 0, 20, 132)), TRectIG(0, 55, 16, 75));
}

TEST_F(ScrollPaint, IScrollBigArrowsVanishAtTheEndsAndMeetInTheMiddle) {
    struct Case {
        float position;
        bool upShown, downShown;
    };
    for (const Case& c : {Case{0.0f, false, true}, Case{450.0f, true, true}, Case{900.0f, true, false}}) {
        Canvas canvas(40, 100);
        Bar* bar = MakeBar("iscroll", 0, 0, 16, 100, 1000, 100, c.position);
        bar->track = nullptr;
        bar->upLarge = tall.get();
        bar->downLarge = tallDown.get();
        bar->Paint(canvas.device.dc, 0, 0);
        const TRectIG upAt = canvas.BoundsOf(kRed565, TRectIG(0, 0, 40, 100));
        const TRectIG downAt = canvas.BoundsOf(kBlue565, TRectIG(0, 0, 40, 100));
        EXPECT_EQ(upAt, c.upShown ? TRectIG(0, 0, 16, 50) : TRectIG(0, 0, 0, 0)) << c.position;
        EXPECT_EQ(downAt, c.downShown ? TRectIG(0, 50, 16, 100) : TRectIG(0, 0, 0, 0)) << c.position;
    }
}

TEST_F(ScrollPaint, IScrollShadowsFollowThePosition) {
    auto shadow = Shadow(8, 20); // h / 2 = 10
    page.SetBounds(0, 0, 60, 140);
    struct Case {
        float position;
        bool top, bottom;
    };
    for (const Case& c : {Case{10.0f, false, true}, Case{11.0f, true, true}, Case{900.0f, true, false}}) {
        Canvas canvas(60, 140);
        Bar* bar = MakeBar("iscroll", 20, 20, 16, 100, 1000, 100, c.position);
        bar->track = nullptr;
        bar->upLarge = bar->downLarge = nullptr;
        bar->transparentBorder = shadow.get();
        bar->shadowMode = 1;
        bar->Paint(canvas.device.dc, 0, 0);
        // The strips lie over the content's edges across the whole parent: the upper (red) rows at the top,
        // the lower (blue) rows at the bottom.
        EXPECT_EQ(canvas.BoundsOf(kRed565, TRectIG(0, 0, 60, 140)),
                  c.top ? TRectIG(0, 20, 60, 30) : TRectIG(0, 0, 0, 0))
            << c.position;
        EXPECT_EQ(canvas.BoundsOf(kBlue565, TRectIG(0, 0, 60, 140)),
                  c.bottom ? TRectIG(0, 110, 60, 120) : TRectIG(0, 0, 0, 0))
            << c.position;
    }
}

TEST_F(ScrollPaint, FocusedSimpleBarShowsItsFocusBorder) {
    Canvas canvas(20, 100);
    Bar* bar = MakeBar("simple", 0, 0, 16, 100, 1000, 100, 900.0f);
    bar->border[kStateFocus].colour = TColorIG(0, 255, 255);
    bar->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(canvas.BoundsOf(kCyan565, TRectIG(0, 0, 20, 100)), TRectIG(0, 0, 0, 0));
    page.focused = bar;
    bar->Paint(canvas.device.dc, 0, 0);
    EXPECT_NE(canvas.BoundsOf(kCyan565, TRectIG(0, 0, 20, 100)), TRectIG(0, 0, 0, 0));
    page.focused = nullptr;
}

TEST_F(ScrollPaint, LinkedListBoxIsKeptInStep) {
    auto* list = Make<TPDAUIEngineElementListBox>({{"id", "places"}}, 0, 0, 100, 100);
    list->Load(&engine, &page, &page);
    list->id = "places";
    list->scrollBar.visible = 1;
    list->scrollBar.contentHeight = 400;
    list->scrollBar.viewHeight = 100;
    list->scrollBar.position = 120.0f;
    Bar* bar = MakeBar("simple", 100, 0, 16, 100, 150, 50, 0.0f);
    bar->forId = "places";

    Canvas canvas(120, 100);
    bar->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(bar->contentHeight, 400);
    EXPECT_EQ(bar->viewHeight, 100);
    EXPECT_EQ(bar->position, 120.0f);

    bool handled = false, suppressed = false;
    bar->OnKeyDown(40, handled, suppressed); // Down
    EXPECT_EQ(list->scrollBar.position, 120.0f + float(bar->lineStep));

    // A list whose own bar is hidden is not read; one that names nothing is ignored.
    list->scrollBar.visible = 0;
    list->scrollBar.position = 0.0f;
    bar->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(bar->position, 120.0f + float(bar->lineStep));
    bar->forId = "nothing";
    bar->PushToList();
    bar->PullFromList();
    EXPECT_EQ(list->scrollBar.position, 0.0f);
}

// A list's own touch bar over rows of 40 pixels, 2000 of content and a view of 200, at position p.
Bar& ListTouchBar(TPDAUIEngineElementListBox& list, CommandPage& page, TextEngine& engine, float p) {
    list.Load(&engine, &page, &page);
    list.itemHeight = 40;
    list.padding.innerPixels = 0;
    Bar& bar = list.scrollBar;
    bar.effectiveMode = kScrollModeIScroll;
    bar.SetBounds(92, 0, 8, 200);
    bar.contentHeight = 2000;
    bar.viewHeight = 200;
    bar.position = p;
    return bar;
}

TEST_F(ScrollPaint, ListFlicksMoveByWholeRows) {
    struct Case {
        float start;
        int moveBy;    // finger travel, up positive
        int64_t takes; // ms from press to release
        int64_t rests; // ms between the last move and the release
        int kind;
        int target;
    };
    const Case cases[] = {
        {400.0f, 100, 100, 0, Bar::kFlingPage, 560},   // a quick flick turns 200 / 40 - 1 = 4 rows
        {410.0f, -100, 100, 0, Bar::kFlingPage, 240},  // from the row of the press, upwards
        {400.0f, 20, 400, 0, Bar::kFlingSnap, 440},    // slow: on to the next row boundary down
        {400.0f, -40, 100, 300, Bar::kFlingSnap, 360}, // rested before the release: snaps upwards
        {400.0f, 200, 100, 0, Bar::kFlingToEnd, 1800}, // long: to the end
    };
    for (const Case& c : cases) {
        TPDAUIEngineElementListBox list;
        Bar& bar = ListTouchBar(list, page, engine, c.start);
        const int y0 = 150;
        bar.OnMouseDown(-50, y0, 1, 0, 0);
        engine.now += c.takes - c.rests;
        bar.OnMouseMove(-50, y0 - c.moveBy / 2, 1, 0, 0);
        bar.OnMouseMove(-50, y0 - c.moveBy, 1, 0, 0);
        engine.now += c.rests;
        bool handled = false;
        bar.OnMouseUp(-50, y0 - c.moveBy, 0, handled);
        EXPECT_EQ(bar.flingKind, c.kind) << c.start << " " << c.moveBy;
        EXPECT_EQ(bar.flingTarget, c.target) << c.start << " " << c.moveBy;
    }
}

TEST_F(ScrollPaint, ListArrowsStepByRowsWithoutSmoothScrolling) {
    TPDAUIEngineElementListBox list;
    list.Load(&engine, &page, &page);
    list.itemHeight = 38;
    list.padding.innerPixels = 2;
    Bar& bar = list.scrollBar;
    bar.effectiveMode = kScrollModeSimpleUpDown;
    bar.smoothScroll = 0;
    bar.autoScroll = 0;
    bar.SetBounds(92, 0, 8, 200);
    bar.contentHeight = 2000;
    bar.viewHeight = 200;
    bar.position = 400.0f;
    bar.OnMouseDown(4, 190, 1, 0, 0); // a half press only holds
    EXPECT_EQ(bar.position, 400.0f);
    EXPECT_TRUE(bar.downHeld);
    bool handled = false;
    bar.OnMouseUp(4, 190, 0, handled);

    bar.effectiveMode = kScrollModeDefault;
    auto arrow = Solid(8, 8, TColorIG(255, 0, 0));
    bar.up = bar.down = arrow.get();
    bar.OnMouseDown(4, 196, 1, 0, 0); // the down button: one row of 38 + 2
    EXPECT_EQ(bar.position, 440.0f);
    bar.OnMouseUp(4, 196, 0, handled);
    bar.OnMouseDown(4, 100, 1, 0, 0); // a thumb drag lands on a row
    bar.OnMouseMove(4, 103, 1, 0, 0);
    EXPECT_EQ(int(bar.position) % 40, 0);
    bar.OnMouseUp(4, 103, 0, handled);
}

// Every mode at the start, the middle and the end of its content, side by side.
class ScrollFrames : public ScrollPaint {
protected:
    void Render(const char* golden, float scale) {
        engine.skin.scale = scale;
        const int w = int(24 * scale), h = int(120 * scale), gap = 4;
        const char* modes[] = {"default",  "simple", "simpleupdown",         "iscroll",
                               "iscroll3", "images", "defaultSimpleTrackBar"};
        const float positions[] = {0.0f, 450.0f, 900.0f};
        const int frameW = 7 * 3 * (w + gap);
        Canvas canvas(frameW, h + 2 * gap);
        int x = 0;
        for (const char* mode : modes) {
            for (const float p : positions) {
                Bar* bar = MakeBar(mode, x, gap, w, h, 1000, 100, p);
                bar->SetAttribute("border", "Solid 1 #808080");
                bar->background[kStateNormal].kind = kBackgroundColour;
                bar->background[kStateNormal].colour = TColorIG(224, 224, 224);
                if (bar->effectiveMode == kScrollModeDefaultSimpleTrackBar) bar->trackBack = column.get();
                bar->Paint(canvas.device.dc, 0, 0);
                x += w + gap;
            }
        }
        goldenimage::CompruebaDorada(golden, canvas.device);
    }
};

TEST_F(ScrollFrames, EveryModeAtScaleOne) {
    Render("scrollbars_scale1", 1.0f);
}

TEST_F(ScrollFrames, EveryModeAtScaleOneAndAHalf) {
    Render("scrollbars_scale1_5", 1.5f);
}

TEST_F(ScrollPaint, IScrollBigArrowsReachOverTheContent) {
    Bar* bar = MakeBar("iscroll", 84, 0, 8, 100, 1000, 100, 450.0f);
    // Arrows of 16 x 16: the zones run from 8 pixels left of the bar to its right edge.
    EXPECT_TRUE(bar->ContainsPoint(-8, 5));
    EXPECT_TRUE(bar->ContainsPoint(-8, 95));
    EXPECT_FALSE(bar->ContainsPoint(-9, 5));
    EXPECT_FALSE(bar->ContainsPoint(-8, 50));
    engine.skin.rtl = 1;
    EXPECT_FALSE(bar->ContainsPoint(-8, 5));
    EXPECT_TRUE(bar->ContainsPoint(4, 50));
    engine.skin.rtl = 0;

    bar->OnMouseDown(-4, 95, 1, 0, 0);
    EXPECT_TRUE(bar->downHeld);
    EXPECT_FALSE(bar->upHeld);
    EXPECT_TRUE(bar->scrolling);
    bool handled = false;
    bar->OnMouseUp(-4, 95, 0, handled);
    EXPECT_FALSE(bar->downHeld);
    EXPECT_FALSE(bar->scrolling);

    bar->downLarge = nullptr; // without its image the lower zone is content
    bar->OnMouseDown(-4, 95, 1, 0, 0);
    EXPECT_FALSE(bar->downHeld);
    EXPECT_TRUE(bar->pressed);
}

} // namespace
