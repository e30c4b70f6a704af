// Tests of the window paint on OpenGL (Mesa llvmpipe, off-screen surface): a page that requires OpenGL is
// drawn by it, the side-by-side stereo mode paints the left eye and then the right eye (which starts with
// the light-red pen) into their halves, and the screenshot reads the OpenGL surface. Skipped where no
// OpenGL ES context can be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "test_support/temp_folder.h"
#include "tests/app/uiengine/core/engine_fixture.h"
#include "tests/engine/graphics/opengl_test_support.h"

namespace {

using uiengine_test::RecordingEngine;

const TColorIG kFirstPass(248, 0, 0);
const TColorIG kSecondPass(0, 0, 248);
const TColorIG kStereoPen(255, 128, 128);

// A page with an opinion on OpenGL. Odd paints fill the screen with the first colour; even paints first
// draw a line across the middle with the pen they find, then fill the upper part with the second colour.
class GlPage : public TPDAUIEngineElementPage {
public:
    GlPage() : TPDAUIEngineElementPage("pageGl") {}
    int RequiresOpenGL() override { return answer; }
    void Paint(IDC& dc, int, int) override {
        ++paints;
        drawnByOpenGl.push_back(dc.UsandoOpenGL());
        const int w = int(dc.width), h = int(dc.height);
        if (paints % 2 == 1) {
            dc.SetPen(kFirstPass, 1);
            dc.SetBrush(kFirstPass);
            dc.Rectangle(TRectIG(0, 0, w, h));
            return;
        }
        dc.MoveTo(0, h / 2);
        dc.LineTo(TPointIG(w, h / 2));
        dc.SetPen(kSecondPass, 1);
        dc.SetBrush(kSecondPass);
        dc.Rectangle(TRectIG(0, 0, w, h / 4));
    }
    int answer = 1;
    int paints = 0;
    std::vector<bool> drawnByOpenGl;
};

// Channels within a few levels (the surface may be 5-6-5).
bool Near(TColorIG a, TColorIG b) {
    constexpr int kTolerance = 10;
    return std::abs(a.Red() - b.Red()) <= kTolerance && std::abs(a.Green() - b.Green()) <= kTolerance &&
           std::abs(a.Blue() - b.Blue()) <= kTolerance;
}

class PagePaintingOpenGL : public ::testing::Test {
protected:
    void SetUp() override {
        gl_test::MantenDriver();
        uiengine_test::Settle(engine, true);
        // Drawn on an off-screen OpenGL surface, then copied into the buffer the window shows.
        engine.paintBufferOption = IDC::kPaintOpenGLDevice;
        engine.ShowPage(&page, nullptr, false);
        page.paints = 0;
        page.drawnByOpenGl.clear();
    }
    void TearDown() override {
        IDC::stereo_on = false;
        engine.pages.Vacia(false);
    }
    // Paints once; false when this machine gives no OpenGL context.
    bool PaintedByOpenGl() {
        engine.Repaint(1);
        return !page.drawnByOpenGl.empty() && page.drawnByOpenGl.back();
    }
    // The screenshot read back.
    bool Screenshot(TDibIGformat& image) {
        const std::string file = folder.Path("shot.bmp");
        if (!engine.SaveScreenshot(file.c_str(), 0)) return false;
        DString error;
        return image.Lee(TStringNomFitx(file.c_str()), error);
    }

    test_support::TempFolder folder;
    RecordingEngine engine;
    GlPage page;
};

TEST_F(PagePaintingOpenGL, APageThatRequiresOpenGlIsDrawnByItAndTheNextSoftwareFrameIsNot) {
    if (!PaintedByOpenGl()) GTEST_SKIP() << "no OpenGL ES context here";
    EXPECT_FALSE(engine.dc.UsandoOpenGL()) << "the flag is lowered when the paint ends";
    page.answer = -1;
    page.paints = 0; // an odd paint again: the whole screen in the first colour
    engine.Repaint(1);
    ASSERT_EQ(page.drawnByOpenGl.size(), 2u);
    EXPECT_FALSE(page.drawnByOpenGl[1]);
}

TEST_F(PagePaintingOpenGL, StereoPaintsEachEyeIntoItsHalfAndTheScreenshotReadsTheSurface) {
    if (!PaintedByOpenGl()) GTEST_SKIP() << "no OpenGL ES context here";
    IDC::stereo_on = true;
    page.paints = 0;
    page.drawnByOpenGl.clear();
    TDibIGformat shot;
    ASSERT_TRUE(Screenshot(shot));
    ASSERT_EQ(page.drawnByOpenGl, (std::vector<bool>{true, true})) << "one OpenGL pass per eye";
    const int w = engine.skin.width, h = engine.skin.height;
    ASSERT_EQ(shot.Width(), w);
    ASSERT_EQ(shot.AHeight(), h);
    // Left eye: the first pass only. Right eye: the second pass over a surface it does not clear.
    EXPECT_TRUE(Near(shot.GetPixel(w / 4, h / 8), kFirstPass));
    EXPECT_TRUE(Near(shot.GetPixel(w / 4, h * 3 / 4), kFirstPass));
    EXPECT_TRUE(Near(shot.GetPixel(w * 3 / 4, h / 8), kSecondPass));
    bool penLine = false;
    for (int y = h / 2 - 1; y <= h / 2 + 1; ++y)
        penLine = penLine || Near(shot.GetPixel(w * 3 / 4, y), kStereoPen);
    EXPECT_TRUE(penLine) << "the right eye begins with the 1-pixel light-red pen";
    for (int y = h / 2 - 1; y <= h / 2 + 1; ++y)
        EXPECT_FALSE(Near(shot.GetPixel(w / 4, y), kStereoPen)) << "the left eye draws no pen line";
}

TEST_F(PagePaintingOpenGL, ScreenshotOfAnOpenGlFrameHoldsWhatItDrew) {
    if (!PaintedByOpenGl()) GTEST_SKIP() << "no OpenGL ES context here";
    page.paints = 0; // the screenshot's own paint is odd: the first colour everywhere
    TDibIGformat shot;
    ASSERT_TRUE(Screenshot(shot));
    EXPECT_TRUE(Near(shot.GetPixel(1, 1), kFirstPass));
    EXPECT_TRUE(Near(shot.GetPixel(engine.skin.width - 2, engine.skin.height - 2), kFirstPass));
}

} // namespace
