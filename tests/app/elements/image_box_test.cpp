// Tests of the image box (placement in fit and natural modes, sizes, scales, taps), the image list (frame
// choice, repaints, indexes past the strip) and the animated image (interval, frame cycle, timer start).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/image_box.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/skin/ui_xml.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

// An engine that counts the repaints elements ask for.
class CountingEngine : public boxtest::ClockEngine {
public:
    // Only counts the request and does not pass it on to the base class.
    void RepaintElement(TPDAUIEngineElement*) override { ++repaints; }
    int repaints = 0;
};

// The caller has to keep the result alive while an element's imageBitmap points at it. EXPECT is
// used because ASSERT works only in functions that return void.
std::unique_ptr<TDibIG> SolidBitmap(int w, int h, TColorIG colour) {
    auto bmp = std::make_unique<TDibIG>();
    EXPECT_TRUE(bmp->Crea(w, h, 24));
    bmp->SetAllPixels(colour);
    return bmp;
}

// A strip of square cells of side h, cell i coloured colours[i].
std::unique_ptr<TDibIG> Strip(int h, const std::vector<TColorIG>& colours) {
    auto bmp = std::make_unique<TDibIG>();
    EXPECT_TRUE(bmp->Crea(h * int(colours.size()), h, 24));
    // Cell i takes the columns from i * h to (i + 1) * h - 1; three colours at h = 10 give a 30 x
    // 10 strip.
    for (int i = 0; i < int(colours.size()); ++i)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < h; ++x)
                bmp->SetPixel(i * h + x, y, colours[size_t(i)], 0);
    return bmp;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override { page.Load(&engine, nullptr, nullptr); }
    // The scale test sets this to 2; the other expected sizes are worked out for a scale of 1.
    void TearDown() override { engine.skin.scale = 1.0f; }
    // An element of that tag loaded into the page with the attributes, at (0, 0) in w x h.
    template <class T>
    T* Make(const char* tag, std::initializer_list<std::pair<const char*, const char*>> attributes, int w, int h) {
        // The cast is not checked, so T has to be the class the factory makes for the tag. A null
        // result is only reported by the EXPECT, and the next lines would still use it.
        auto* e = static_cast<T*>(CreateElement(&engine, tag));
        EXPECT_NE(e, nullptr);
        for (const auto& a : attributes)
            e->SetAttribute(a.first, a.second);
        // The attributes are set before the element joins the page, so it is loaded with them
        // already in place; the bounds come last.
        page.AddChild(e);
        e->SetBounds(0, 0, w, h);
        return e;
    }

    // Declared before the page so that it is destroyed after it: the page is loaded into this
    // engine.
    CountingEngine engine;
    boxtest::RecordingPage page;
};

// One row of the placement table. The attributes are kept as the text a page would hold, and a
// scale of "0" means the skin's scale, which is 1 here.
struct PlacementCase {
    const char* name;
    const char* mode; // "fit" or "natural"
    const char* align;
    const char* pack;
    bool aspect;
    const char* scale;
    TRectIG expected;
};

// A 40 x 20 image in a 100 x 80 box without border or padding, at skin scale 1.
const PlacementCase kPlacements[] = {
    {"natural start", "natural", "Start", "Start", false, "0", {0, 0, 40, 20}},
    {"natural centre", "natural", "Center", "Center", false, "0", {30, 30, 70, 50}},
    {"natural end", "natural", "End", "End", false, "0", {60, 60, 100, 80}},
    {"natural stretch", "natural", "Stretch", "Stretch", false, "0", {0, 0, 40, 20}},
    {"natural stretch keeps aspect centred", "natural", "Stretch", "Stretch", true, "0", {30, 0, 70, 20}},
    {"natural too wide shrinks with aspect", "natural", "Start", "Stretch", true, "3", {0, 0, 100, 50}},
    {"natural too wide cut without aspect", "natural", "Start", "Stretch", false, "3", {0, 0, 100, 60}},
    {"natural scale 2", "natural", "Start", "Start", false, "2", {0, 0, 80, 40}},
    {"fit start", "fit", "Start", "Start", false, "0", {0, 0, 100, 50}},
    {"fit centre", "fit", "Center", "Center", false, "0", {0, 15, 100, 65}},
    {"fit end", "fit", "End", "End", false, "0", {0, 30, 100, 80}},
};

// Natural size is 40 x 20, so centring gives (100 - 40) / 2 = 30 and (80 - 20) / 2 = 30, and the
// end gives 60 and 60. Scale 3 asks for 120 x 60: with aspect the width of 100 brings the height
// down to 50, without it only the width is cut. Fit gives 100 x 50, as a height of 80 would need a
// width of 160; the 30 rows left over put it at 0, 15 or 30.
TEST_F(ImageTest, ImageBoxPlacesItsImageByModeAlignAndPack) {
    auto bmp = SolidBitmap(40, 20, TColorIG(255, 0, 0));
    for (const PlacementCase& c : kPlacements) {
        auto* box =
            Make<TPDAUIEngineElementImageBox>("imagebox",
                                              {{"maximizeImageSize", std::string(c.mode) == "fit" ? "true" : "false"},
                                               {"align", c.align},
                                               {"pack", c.pack},
                                               {"maintainAspect", c.aspect ? "true" : "false"},
                                               {"imageScale", c.scale}},
                                              100, 80);
        box->imageBitmap = bmp.get();
        // Asks for the rectangle alone, without painting, so a wrong placement shows up as numbers
        // and not as pixels.
        const TRectIG r = box->ImageBox(box->ContentRect(0, 0));
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.name;
        // Each case gets a box of its own, taken out again so that the page holds one at a time.
        page.RemoveChild(box);
    }
}

TEST_F(ImageTest, ImageBoxPaintsItsImageInsideBorderAndPadding) {
    auto bmp = SolidBitmap(40, 20, TColorIG(255, 0, 0));
    auto* box = Make<TPDAUIEngineElementImageBox>(
        "imagebox", {{"border", "Solid 2 #000000"}, {"padding", "3"}, {"align", "Start"}, {"pack", "Start"}}, 100, 80);
    box->imageBitmap = bmp.get();
    // Moves the box away from the origin, so the paint has to add its position to border and
    // padding. The device is larger than the box, whose far corner is at (110, 90).
    box->SetBounds(10, 10, 100, 80);
    rastertest::DispositivoDe<> device(130, 100, TColorIG(255, 255, 255));
    box->Paint(device.dc, 0, 0);
    const uint16_t red = TColorIG(255, 0, 0).Col16bits_565();
    EXPECT_EQ(device.at(15, 15), red); // 10 + 2 + 3
    EXPECT_NE(device.at(14, 14), red);
    EXPECT_EQ(device.at(54, 34), red); // last pixel of 40 x 20
    EXPECT_NE(device.at(55, 34), red);
    EXPECT_EQ(device.at(10, 10), TColorIG(0, 0, 0).Col16bits_565()); // the border
}

// With the skin at 2, the 40 x 20 image prefers 80 x 40 for these scales, 0.1 itself included. A
// scale of 0.5 stands alone and is not multiplied by the skin's: 20 * 0.5 = 10, where both
// together would give 20.
TEST_F(ImageTest, ScaleOfOneTenthOrLessIsTheSkinScale) {
    auto bmp = SolidBitmap(40, 20, TColorIG(255, 0, 0));
    engine.skin.scale = 2.0f;
    for (const char* scale : {"0", "0.1", "0.05", "-3"}) {
        auto* box = Make<TPDAUIEngineElementImageBox>("imagebox", {{"imageScale", scale}}, 200, 200);
        box->imageBitmap = bmp.get();
        EXPECT_EQ(box->GetPreferredHeight(200), 40) << scale;
        EXPECT_EQ(box->GetPreferredWidth(200), 80) << scale;
        page.RemoveChild(box);
    }
    auto* box = Make<TPDAUIEngineElementImageBox>("imagebox", {{"imageScale", "0.5"}}, 200, 200);
    box->imageBitmap = bmp.get();
    EXPECT_EQ(box->GetPreferredHeight(200), 10);
}

// The padding of 1 takes 2 from the width before the image is fitted and adds 2 to the height
// afterwards. A width of 200 does not enlarge the image: its own 20 rows are kept.
TEST_F(ImageTest, FitWithAspectShrinksThePreferredHeightToTheWidth) {
    auto bmp = SolidBitmap(40, 20, TColorIG(255, 0, 0));
    auto* box = Make<TPDAUIEngineElementImageBox>(
        "imagebox", {{"maintainAspect", "true"}, {"maximizeImageSize", "true"}, {"padding", "1"}}, 100, 100);
    box->imageBitmap = bmp.get();
    EXPECT_EQ(box->GetPreferredHeight(22), 2 + 10); // 20 available of 40: half the height
    EXPECT_EQ(box->GetPreferredHeight(200), 2 + 20);
    // With this flag the preferred height is the minimumHeight as given, with neither image nor
    // padding added.
    box->avoidAutoCalculateMinimumSize = 1;
    box->SetAttribute("minimumHeight", "7");
    EXPECT_EQ(box->GetPreferredHeight(22), 7);
}

TEST_F(ImageTest, VectorImageAlwaysFitsAndPrefersASquare) {
    TDibIGformat svg;
    DString error;
    const std::string path = std::string(ORVAN_TEST_DATA) + "/uiengine/skins/test/star.svg";
    // Skipped where the file cannot be read as a vector image, since the rest depends on es_Vect
    // being true.
    if (!svg.Lee(TStringNomFitx(path.c_str()), error) || !svg.es_Vect()) GTEST_SKIP() << "no SVG reader";
    auto* box = Make<TPDAUIEngineElementImageBox>("imagebox", {{"align", "Start"}, {"pack", "Start"}}, 60, 30);
    box->imageBitmap = &svg;
    // A vector image has no pixel size to prefer, so the length given for one side comes back as
    // the other.
    EXPECT_EQ(box->GetPreferredHeight(50), 50);
    EXPECT_EQ(box->GetPreferredWidth(33), 33);
    const TRectIG r = box->ImageBox(box->ContentRect(0, 0));
    EXPECT_EQ(r.bottom - r.top, 30); // fitted to the height although natural mode was asked
    rastertest::DispositivoDe<> device(60, 30, TColorIG(255, 255, 255));
    box->Paint(device.dc, 0, 0);
    EXPECT_GT(device.Distintos(TColorIG(255, 255, 255).Col16bits_565()), 0);
}

// What reaches the log: the parent's release and the page's commands, in order.
class LoggingBox : public TPDAUIEngineElementBox {
public:
    // Leaves handled as it came, so the image under test goes on to raise its own command.
    void OnMouseUp(int, int, int, bool&) override { log->push_back("parent up"); }
    void OnCommand(TPDAUIEngineCommand& command) override {
        log->push_back(std::string("command ") + command.name.c_str() + " " + std::to_string(command.x) + "," +
                       std::to_string(command.y));
    }
    // Has to be set before an event arrives, as both handlers use it without a null check.
    std::vector<std::string>* log = nullptr;
};

// With propagateState the parent sees the release first and the command follows; without it only
// the command arrives. The handlers are called directly, so no hit test comes between the press at
// (5, 5) and the release at (-40, 90), outside the 20 x 20 image. The command carries 0,0 and not
// the point of release.
TEST_F(ImageTest, TapRaisesTheCommandAtReleaseEvenOutsideAfterTheParentsRelease) {
    std::vector<std::string> log;
    for (bool propagate : {false, true}) {
        log.clear();
        auto* parent = new LoggingBox;
        parent->log = &log;
        parent->propagateState = propagate;
        page.AddChild(parent);
        auto* image = static_cast<TPDAUIEngineElementImageBox*>(CreateElement(&engine, "imagebox"));
        image->SetAttribute("onCommand", "tapped");
        parent->AddChild(image);
        image->SetBounds(0, 0, 20, 20);
        image->OnMouseDown(5, 5, 0, 0, 0);
        EXPECT_TRUE(image->pressed);
        bool handled = false;
        image->OnMouseUp(-40, 90, 0, handled);
        EXPECT_FALSE(image->pressed);
        const std::vector<std::string> expected = propagate
                                                      ? std::vector<std::string>{"parent up", "command tapped 0,0"}
                                                      : std::vector<std::string>{"command tapped 0,0"};
        EXPECT_EQ(log, expected) << "propagate " << propagate;
        // Disabled: the element's own release, no command.
        log.clear();
        image->enabled = 0;
        image->OnMouseDown(5, 5, 0, 0, 0);
        image->OnMouseUp(5, 5, 0, handled);
        // The parent's release may still be in the log, depending on propagate, so only commands
        // are ruled out.
        for (const std::string& line : log)
            EXPECT_EQ(line.find("command"), std::string::npos);
        page.RemoveChild(parent);
    }
}

// The strip has three 10 pixel cells, and the pixel in the middle of the list tells which one was
// painted.
TEST_F(ImageTest, ImageListShowsTheSelectedFrameAndRepaintsOnlyOnChange) {
    auto strip = Strip(10, {TColorIG(255, 0, 0), TColorIG(0, 255, 0), TColorIG(0, 0, 255)});
    auto* list = Make<TPDAUIEngineElementImageList>("imagelist", {{"selectedIndex", "2"}}, 20, 20);
    list->imageBitmap = strip.get();
    rastertest::DispositivoDe<> device(20, 20, TColorIG(255, 255, 255));
    list->Paint(device.dc, 0, 0);
    // Reads the colour back from the strip, in the middle of the cell, so that it goes through the
    // same 565 conversion as the device; cell 2 is read at (25, 5).
    const auto cell = [&](int i) { return strip->GetPixel(i * 10 + 5, 5).Col16bits_565(); };
    EXPECT_EQ(device.at(10, 10), cell(2));
    // Making and painting the list may already have asked for repaints; the count starts from
    // here.
    engine.repaints = 0;
    // A negative index becomes 0. That changes the selection from 2 and costs one repaint, while
    // setting 0 again costs none.
    list->SetSelectedIndex(-3);
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(engine.repaints, 1);
    list->SetSelectedIndex(0);
    EXPECT_EQ(engine.repaints, 1);
    list->Paint(device.dc, 0, 0);
    EXPECT_EQ(device.at(10, 10), cell(0));
}

// A cell is as wide as the strip is high, so 30 x 10 holds the indexes 0 to 2. Index 1000000000
// times 10 does not fit a 32-bit int, a strip 1 pixel wide has no whole cell, and in 25 x 10 the
// cell 2 would run from 20 to 30, past the end: a cell that is only partly there is not drawn.
TEST_F(ImageTest, FramesBeyondTheStripDrawNothing) {
    struct Case {
        int stripWidth, stripHeight, index;
        bool drawn;
    } cases[] = {
        {30, 10, 2, true}, {30, 10, 3, false}, {30, 10, 1000000000, false}, {1, 10, 0, false}, {25, 10, 2, false}};
    for (const Case& c : cases) {
        auto bmp = SolidBitmap(c.stripWidth, c.stripHeight, TColorIG(255, 0, 0));
        auto* list = Make<TPDAUIEngineElementImageList>("imagelist", {}, 20, 20);
        list->imageBitmap = bmp.get();
        // Written straight to the field, so the paint has to cope with the index without help from
        // SetSelectedIndex.
        list->selectedIndex = c.index;
        rastertest::DispositivoDe<> device(20, 20, TColorIG(255, 255, 255));
        list->Paint(device.dc, 0, 0);
        EXPECT_EQ(device.at(10, 10) == TColorIG(255, 0, 0).Col16bits_565(), c.drawn)
            << c.stripWidth << "x" << c.stripHeight << " index " << c.index;
        page.RemoveChild(list);
    }
}

// The interval of 200 in the markup is overridden by 1500, while frames and repeat are kept.
// OnTimer is called directly, so no clock is involved.
TEST_F(ImageTest, AnimatedImageRunsEveryFifteenHundredMillisecondsWhateverThePageSays) {
    char text[] = R"(<imageanimatedbox timerInterval="200" frames="3" repeat="true"/>)";
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(text));
    auto* animated = static_cast<TPDAUIEngineElementImageAnimatedBox*>(CreateElement(&engine, "imageanimatedbox"));
    page.AddChild(animated, &node);
    EXPECT_EQ(animated->timerInterval, 1500u);
    EXPECT_EQ(animated->frames, 3);
    EXPECT_EQ(std::string(animated->GetAttribute("repeat").c_str()), "true");
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        animated->OnTimer(1500, 0);
        seen.push_back(animated->currentFrame);
    }
    // Each tick moves one frame on and wraps at three: 0 goes to 1, 2, 0 and 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    animated->frames = 1;
    animated->currentFrame = 0;
    animated->OnTimer(1500, 0);
    EXPECT_EQ(animated->currentFrame, 0);
    // A count of zero or less must leave the frame at 0; a plain remainder by frames would divide
    // by zero.
    for (int bad : {0, -5}) {
        animated->frames = bad;
        animated->OnTimer(1500, 0);
        EXPECT_EQ(animated->currentFrame, 0);
    }
}

// A paint without a bitmap must leave the timer stopped; the same call starts it once there is an
// image to animate.
TEST_F(ImageTest, AnimatedImageStartsItsTimerAtTheFirstPaintWithAnImage) {
    auto strip = Strip(10, {TColorIG(255, 0, 0), TColorIG(0, 255, 0)});
    auto* animated = Make<TPDAUIEngineElementImageAnimatedBox>("imageanimatedbox", {}, 20, 20);
    rastertest::DispositivoDe<> device(20, 20, TColorIG(255, 255, 255));
    animated->Paint(device.dc, 0, 0);
    EXPECT_FALSE(animated->timerRunning);
    animated->imageBitmap = strip.get();
    animated->Paint(device.dc, 0, 0);
    EXPECT_TRUE(animated->timerRunning);
    // Every frame index, in the strip or past it, reads only inside it.
    for (int frame : {0, 1, 2, 50}) {
        animated->currentFrame = frame;
        const TRectIG src = animated->FrameSource();
        // The strip is 20 x 10, so frames 0 and 1 lie inside it. For a frame past the end an empty
        // rectangle is an accepted answer, and only a rectangle with some width is checked against
        // the strip.
        if (src.right > src.left) {
            EXPECT_GE(src.left, 0);
            EXPECT_LE(src.right, strip->Width());
            EXPECT_LE(src.bottom, 10);
        }
        animated->Paint(device.dc, 0, 0);
    }
}

} // namespace
