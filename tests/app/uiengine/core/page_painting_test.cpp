// Tests of the screen painting: which pages of the stack are painted, the one dimming under dialogs, the
// cached background behind menu pages, the long-press, touch and wait overlays, and the screenshot. Frames
// are compared with golden PNGs in tests/data/raster (ORVAN_REGEN_GOLDEN=1 remakes them); the long-press
// strip is tests/data/uiengine/commonContextMenuAnimation.bmp (make_fixtures.sh there).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "settings/typed_settings.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 80;

// An engine whose clock the test sets and that records its log lines; once live, it paints at once on
// Repaint(1 or 2), as the window engine does.
class PaintEngine : public boxtest::ClockEngine {
public:
    void DebugLog(const char* text, int) override { logs.push_back(text ? text : ""); }
    void Repaint(int mode) override {
        ++repaints;
        if (live && (mode == 1 || mode == 2) && !insidePaint) Paint();
    }
    bool Logged(const char* text) const {
        for (const auto& l : logs)
            if (l == text) return true;
        return false;
    }
    std::vector<std::string> logs;
    int repaints = 0;
    bool live = false;
};

// A page that paints its rectangle in one colour.
class ColourPage : public TPDAUIEngineElementPage {
public:
    explicit ColourPage(TColorIG c) : TPDAUIEngineElementPage("pageColour"), colour(c) {}
    void Paint(IDC& dc, int x, int y) override {
        ++paints;
        dc.SetBrush(colour);
        const TRectIG r(x + left, y + top, x + left + width, y + top + height);
        dc.Rectangle(r);
        screenRect = r;
    }
    void Place(int l, int t, int w, int h) {
        left = l;
        top = t;
        width = w;
        height = h;
    }
    TColorIG colour;
    int paints = 0;
};

uint16_t Rgb565(TColorIG c) {
    return c.Col16bits_565();
}

class PagePaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.skin.width = kWidth;
        engine.skin.height = kHeight;
        // The window engine gives the context the screen's size before it paints.
        engine.dc.width = kWidth;
        engine.dc.height = kHeight;
        engine.dc.BeginPaintRasterizer(&canvas.r);
    }
    void TearDown() override {
        engine.dc.EndPaint();
        engine.pages.Vacia(false);
    }
    // A shown page of that colour; full-screen ones cover the screen, dialogs lie at (20, 20) 80 x 40.
    ColourPage* Show(TColorIG colour, bool fullScreen) {
        pages.push_back(std::make_unique<ColourPage>(colour));
        ColourPage* p = pages.back().get();
        engine.ShowPage(p, nullptr, false);
        p->fullScreen = fullScreen;
        if (fullScreen) {
            p->Place(0, 0, kWidth, kHeight);
        } else {
            p->Place(20 + 10 * (int(pages.size()) - 2), 20, 80, 40);
        }
        return p;
    }

    rastertest::Lienzo canvas{kWidth, kHeight};
    PaintEngine engine;
    std::vector<std::unique_ptr<ColourPage>> pages;
};

const TColorIG kRootColour(0, 0, 248);
const TColorIG kDialogColour(248, 248, 0);
const TColorIG kSecondDialogColour(0, 248, 0);

// ---- Pages painted and the dimming

struct DimCase {
    const char* golden;
    int dialogs;
    bool firstAvoids;  // the first dialog keeps the root undimmed
    bool secondAvoids; // the second dialog keeps the first undimmed
    bool rootDimmed;   // the dimming covers the whole screen, so a pass above the root dims it too
    bool firstDialogDimmed;
};

class DimmingTest : public PagePaintingTest, public ::testing::WithParamInterface<DimCase> {};

TEST_P(DimmingTest, ThePagesBelowTheTopDialogAreDimmedOnce) {
    const DimCase& c = GetParam();
    ColourPage* root = Show(kRootColour, true);
    ColourPage* first = Show(kDialogColour, false);
    first->avoidPreviousPageBackgroundEffect = c.firstAvoids;
    ColourPage* second = nullptr;
    if (c.dialogs == 2) {
        second = Show(kSecondDialogColour, false);
        second->avoidPreviousPageBackgroundEffect = c.secondAvoids;
    }
    engine.PaintPages();
    EXPECT_EQ(root->paints, 1);
    EXPECT_EQ(first->paints, 1);
    // A root pixel outside every dialog, and a pixel of the first dialog outside the second.
    EXPECT_EQ(canvas.at(5, 5) != Rgb565(kRootColour), c.rootDimmed);
    EXPECT_EQ(canvas.at(22, 50) != Rgb565(kDialogColour), c.firstDialogDimmed);
    if (second) {
        EXPECT_EQ(canvas.at(50, 30), Rgb565(kSecondDialogColour)) << "the top page is never dimmed";
    }
    // Dimming darkens towards (10, 10, 10): one pass, not two, on the root.
    if (c.rootDimmed) {
        const TColorIG dimmed = canvas.r.GetPixel(TPointIG(5, 5));
        EXPECT_GT(dimmed.Blue(), 100);
        EXPECT_LT(dimmed.Blue(), 160);
    }
    rastertest::CompruebaDorada(c.golden, canvas);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DimmingTest,
                         ::testing::Values(DimCase{"page_dialog_dimmed", 1, false, false, true, false},
                                           DimCase{"page_dialog_undimmed", 1, true, false, false, false},
                                           DimCase{"page_two_dialogs", 2, false, false, true, false},
                                           DimCase{"page_two_dialogs_dim_moved", 2, true, false, true, true}));

TEST_F(PagePaintingTest, PaintingStartsAtTheTopmostFullScreenPageAndStopsAtTheTopmostVisibleOne) {
    ColourPage* hidden = Show(TColorIG(248, 0, 0), true);
    ColourPage* root = Show(kRootColour, true);
    ColourPage* dialog = Show(kDialogColour, false);
    ColourPage* invisibleTop = Show(kSecondDialogColour, false);
    invisibleTop->visible = 0;
    engine.PaintPages();
    EXPECT_EQ(hidden->paints, 0) << "covered by a full-screen page";
    EXPECT_EQ(root->paints, 1);
    EXPECT_EQ(dialog->paints, 1);
    EXPECT_EQ(invisibleTop->paints, 0);
    EXPECT_TRUE(engine.Logged("Paint from 1 to 2"));
    EXPECT_EQ(canvas.at(50, 30), Rgb565(kDialogColour)) << "the visible dialog is the top and is not dimmed";
    EXPECT_EQ(engine.paintPagesCount, 1);
}

TEST_F(PagePaintingTest, AnEmptyStackStillCountsAPaint) {
    engine.PaintPages();
    EXPECT_EQ(engine.paintPagesCount, 1);
    EXPECT_EQ(canvas.Pintados(), 0);
}

TEST_F(PagePaintingTest, AnOutOfDatePageIsRebuiltBeforeItPaints) {
    ColourPage* root = Show(kRootColour, true);
    root->rebuildRequested = 1;
    engine.PaintPages();
    EXPECT_EQ(root->rebuildRequested, 0);
    EXPECT_EQ(root->paints, 1);
}

TEST_F(PagePaintingTest, TheTopPageTransitionSnapshotIsDrawnInsteadOfThePage) {
    engine.skin.screenPageTransitionsEnabled = 1;
    ColourPage* root = Show(kRootColour, true);
    ColourPage* top = Show(kDialogColour, true);
    // A 10 x 10 snapshot of a green page, drawn opaque at (100, 60).
    TDibIG shot;
    ASSERT_TRUE(shot.Crea(10, -10, 16, kFormato565, nullptr, false));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* p = shot.GetBits() + y * TDibIG::ScanBytes(10, 16) + x * 2;
            const uint16_t g = Rgb565(kSecondDialogColour);
            p[0] = uint8_t(g & 0xFF);
            p[1] = uint8_t(g >> 8);
        }
    TDibIG snapshot; // the engine owns the picture while the transition runs
    ASSERT_TRUE(snapshot.Crea_de_Bitmap(TBitmapIG{shot.GetBits(), 10, -10, 16}, false, false));
    top->transitionSnapshot = &snapshot;
    top->transitionSource = TRectIG(0, 0, 10, 10);
    top->transitionDestination = TRectIG(100, 60, 110, 70);
    top->transitionAlpha = 255;
    engine.PaintPages();
    EXPECT_EQ(root->paints, 1) << "the page the transition uncovers is painted below it";
    EXPECT_EQ(top->paints, 0);
    EXPECT_EQ(canvas.at(105, 65), Rgb565(kSecondDialogColour));
    EXPECT_NE(canvas.at(5, 5), Rgb565(kRootColour)) << "the uncovered page is dimmed below the snapshot";
    top->transitionSnapshot = nullptr;
}

// ---- Background cache

TEST_F(PagePaintingTest, TheCachedBackgroundIsReusedUntilTheMenuMoves) {
    ColourPage* root = Show(kRootColour, true);
    pages.push_back(std::make_unique<ColourPage>(kDialogColour));
    ColourPage* menu = pages.back().get();
    menu->backgroundCache = 1;
    engine.ShowPage(menu, nullptr, false);
    menu->fullScreen = 0;
    menu->Place(20, 20, 80, 40);
    ASSERT_EQ(engine.backgroundCacheOn, 1);

    engine.PaintPages();
    ASSERT_TRUE(engine.backgroundSnapshot);
    EXPECT_EQ(root->paints, 1);
    const uint16_t dimmedRoot = canvas.at(5, 5);
    EXPECT_NE(dimmedRoot, Rgb565(kRootColour));

    // The next frames start from the snapshot: the root is not painted again, the picture is the same.
    canvas.set(5, 5, 0);
    engine.PaintPages();
    EXPECT_EQ(root->paints, 1);
    EXPECT_EQ(menu->paints, 2);
    EXPECT_EQ(canvas.at(5, 5), dimmedRoot);
    EXPECT_TRUE(engine.Logged("Paint from 1 to 1"));
    EXPECT_FALSE(engine.Logged("AAAAAAAAAAAAAAAAA"));

    // The menu moved: the snapshot is dropped, everything is painted again and a new one is taken.
    menu->Place(30, 20, 80, 40);
    engine.PaintPages();
    EXPECT_TRUE(engine.Logged("AAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(root->paints, 2);
    EXPECT_TRUE(engine.backgroundSnapshot);
    rastertest::CompruebaDorada("page_background_cache_moved", canvas);
}

// ---- Overlays

TEST_F(PagePaintingTest, LongPressShowsTheStripCellOfTheElapsedTime) {
    Show(kRootColour, true);
    engine.longPressTime = 600;
    engine.longPressShown = 1;
    engine.pointerX = 60;
    engine.pointerY = 40;
    engine.longPressStart = engine.now - 100;
    engine.PaintPages();
    // 2 x 100 ms of 600 ms: cell (int)(200 / 600 x 9) = 3, yellow, as a 64 x 64 square centred on the pointer.
    const uint16_t yellow = Rgb565(TColorIG(255, 255, 0));
    EXPECT_EQ(canvas.at(60, 40), yellow);
    EXPECT_EQ(canvas.at(28, 8), yellow);
    EXPECT_EQ(canvas.at(91, 71), yellow);
    EXPECT_EQ(canvas.at(27, 40), Rgb565(kRootColour));
    EXPECT_EQ(canvas.at(92, 40), Rgb565(kRootColour));
    rastertest::CompruebaDorada("page_long_press_frame3", canvas);

    // Past the long-press time the last cell (grey) stays.
    engine.longPressStart = engine.now - 400;
    engine.PaintPages();
    EXPECT_EQ(canvas.at(60, 40), Rgb565(TColorIG(128, 128, 128)));
}

TEST_F(PagePaintingTest, LongPressWithoutItsStripDrawsNothing) {
    Show(kRootColour, true);
    engine.skin.commonContextMenuAnimation = "noSuchStrip";
    engine.longPressShown = 1;
    engine.pointerX = 60;
    engine.pointerY = 40;
    engine.PaintPages();
    EXPECT_EQ(canvas.Pintados(Rgb565(kRootColour)), 0);
}

TEST_F(PagePaintingTest, TouchOverlayDrawsSmallLightCrossesAndALargeRedOneForTheLastTouch) {
    Show(kRootColour, true);
    TboolConfig overlay(true);
    engine.touchOverlaySetting = &overlay;
    for (auto [x, y] : {std::pair{20, 20}, std::pair{50, 30}, std::pair{80, 50}})
        engine.touchPoints.Inserta(new TPDAUIEngine::TTouchPoint{x, y});
    engine.PaintPages();
    const uint16_t light = Rgb565(TColorIG(255, 126, 126));
    const uint16_t red = Rgb565(TColorIG(255, 0, 0));
    EXPECT_EQ(canvas.at(20 - 10, 20), light);
    EXPECT_EQ(canvas.at(20, 20 + 9), light);
    EXPECT_EQ(canvas.at(20 - 11, 20), Rgb565(kRootColour));
    EXPECT_EQ(canvas.at(50 + 9, 30), light);
    EXPECT_EQ(canvas.at(80 - 20, 50), red);
    EXPECT_EQ(canvas.at(80, 50 - 20), red);
    rastertest::CompruebaDorada("page_touch_crosses", canvas);
    engine.touchPoints.Vacia();
    engine.touchOverlaySetting = nullptr;
}

TEST_F(PagePaintingTest, WaitSymbolWaitsForEightPaintsAndThenDrawsOnlyItself) {
    ColourPage* root = Show(kRootColour, true);
    engine.live = true;
    for (int i = 0; i < 7; ++i)
        engine.Paint();
    const int repaintsBefore = engine.repaints;
    engine.ShowWaitCursor(true, 0);
    EXPECT_EQ(engine.repaints, repaintsBefore) << "too early: the first frames are left alone";
    EXPECT_EQ(engine.waitCursorShown, 0);

    engine.Paint();
    ASSERT_EQ(engine.paintPagesCount, 8);
    engine.ShowWaitCursor(true, 0);
    EXPECT_EQ(engine.waitCursorShown, 1);
    EXPECT_EQ(engine.waitCursorRequested, 0);
    EXPECT_EQ(engine.paintPagesCount, 8) << "the symbol's paint is not a page paint";
    EXPECT_EQ(root->paints, 8);
    // Without "commonSandClock": a white 32-pixel square with a black frame in the middle of the screen.
    EXPECT_EQ(canvas.at(60, 40), Rgb565(TColorIG(255, 255, 255)));
    EXPECT_EQ(canvas.at(44, 24), Rgb565(TColorIG(0, 0, 0)));
    EXPECT_EQ(canvas.at(75, 55), Rgb565(TColorIG(0, 0, 0)));
    EXPECT_EQ(canvas.at(43, 40), Rgb565(kRootColour));
    EXPECT_EQ(canvas.at(76, 40), Rgb565(kRootColour));
    rastertest::CompruebaDorada("page_wait_symbol", canvas);

    // Shown once: asking again paints nothing; hiding repaints, and the next full paint clears the flag.
    const int repaints = engine.repaints;
    engine.ShowWaitCursor(true, 0);
    EXPECT_EQ(engine.repaints, repaints);
    engine.ShowWaitCursor(false, 0);
    EXPECT_EQ(engine.repaints, repaints + 1);
    engine.Paint();
    EXPECT_EQ(engine.waitCursorShown, 0);
    EXPECT_EQ(canvas.at(60, 40), Rgb565(kRootColour));
}

TEST_F(PagePaintingTest, RepaintSuspendedStopsPaintingAfterTheFirst) {
    ColourPage* root = Show(kRootColour, true);
    engine.repaintSuspended = 1;
    engine.Paint();
    engine.Paint();
    engine.Paint();
    EXPECT_EQ(root->paints, 2) << "the first two calls paint, later ones wait";
    engine.repaintSuspended = 0;
}

TEST_F(PagePaintingTest, AHeldPointerRunsAStaleTimerFromThePaint) {
    Show(kRootColour, true);
    engine.pointerDown = 1;
    engine.lastTimerTime = engine.now - 401;
    engine.Paint();
    EXPECT_EQ(engine.lastTimerTime, engine.now) << "the tick ran";
    engine.lastTimerTime = engine.now - 400;
    engine.lastTickTime = 0;
    engine.Paint();
    EXPECT_EQ(engine.lastTimerTime, engine.now - 400) << "400 ms is not stale yet";
    engine.pointerDown = 0;
}

// ---- OpenGL and the screenshot

class GlPage : public ColourPage {
public:
    explicit GlPage(int a) : ColourPage(kRootColour), answer(a) {}
    int RequiresOpenGL() override { return answer; }
    int answer;
};

TEST_F(PagePaintingTest, OpenGlIsDecidedByTheTopPagesDownToTheFirstFullScreenOne) {
    TboolConfig setting(true);
    GlPage root(1), dialog(0);
    engine.ShowPage(&root, nullptr, false);
    engine.ShowPage(&dialog, nullptr, false);
    dialog.fullScreen = 0;
    EXPECT_TRUE(engine.IsOpenGlRequired()) << "the dialog has no opinion; the root asks for it";
    root.answer = -1;
    engine.skin.openGlSetting = &setting;
    EXPECT_FALSE(engine.IsOpenGlRequired());
    root.answer = 0;
    EXPECT_TRUE(engine.IsOpenGlRequired()) << "nobody decided: the application's setting";
    dialog.fullScreen = 1;
    root.answer = 1;
    EXPECT_TRUE(engine.IsOpenGlRequired());
    setting = false;
    EXPECT_FALSE(engine.IsOpenGlRequired()) << "the full-screen dialog ends the walk";
    engine.skin.openGlSetting = nullptr;
}

// The buffer as a binary PPM with each 5- or 6-bit field shifted up, as 16-bit pixels become 24-bit ones.
bool WritePpm(const std::string& path, const rastertest::Lienzo& l) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", l.w, l.h);
    for (int y = 0; y < l.h; ++y)
        for (int x = 0; x < l.w; ++x) {
            const uint16_t p = l.at(x, y);
            const unsigned char rgb[3] = {uint8_t((p >> 11) << 3), uint8_t(((p >> 5) & 63) << 2),
                                          uint8_t((p & 31) << 3)};
            std::fwrite(rgb, 1, 3, f);
        }
    return std::fclose(f) == 0;
}

TEST_F(PagePaintingTest, ScreenshotHoldsExactlyThePaintedBuffer) {
    if (std::system("command -v compare > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    test_support::TempFolder folder;
    Show(kRootColour, true);
    Show(kDialogColour, false);
    engine.live = true;
    const std::string shot = folder.Path("shot.bmp");
    ASSERT_TRUE(engine.SaveScreenshot(shot.c_str(), 0));
    const std::string reference = folder.Path("buffer.ppm");
    ASSERT_TRUE(WritePpm(reference, canvas));
    const std::string command = "compare -metric AE '" + shot + "' '" + reference + "' null: 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char answer[64] = {};
    const size_t n = std::fread(answer, 1, sizeof answer - 1, p);
    ::pclose(p);
    EXPECT_EQ(std::string(answer, n), "0") << "pixels that differ";
}

TEST_F(PagePaintingTest, ScreenshotWithoutABufferWritesNothing) {
    test_support::TempFolder folder;
    engine.live = true;
    engine.dc.EndPaint();
    const std::string shot = folder.Path("shot.bmp");
    EXPECT_FALSE(engine.SaveScreenshot(shot.c_str(), 0));
    FILE* f = std::fopen(shot.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
    EXPECT_FALSE(engine.SaveScreenshot("", 0));
    engine.dc.BeginPaintRasterizer(&canvas.r);
}

} // namespace

TEST_F(PagePaintingTest, StereoWithoutOpenGLPaintsOnePass) {
    // Side-by-side stereo needs the OpenGL context; on the software buffer the switch changes nothing.
    IDC::stereo_on = true;
    engine.Paint();
    IDC::stereo_on = false;
    EXPECT_EQ(engine.paintPagesCount, 1);
}
