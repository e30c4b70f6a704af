// The slider label's marquee (rest, slide, rest, slide back, on the engine's clock; no timer for text that
// fits, none for a hidden label) and the splitter's drag (which sibling it resizes, the limits, no effect at
// the ends of its box).
#include <gtest/gtest.h>

#include <string>

#include "app/elements/slider_label.h"
#include "app/elements/splitter.h"
#include "app/uiengine/element_base/box.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

TEST_F(WidgetTest, SliderLabelRestsSlidesRestsAndSlidesBackOnTheEngineClock) {
    const char* text = "A rather long line of text for the marquee";
    const int textWidth = engine.MeasureText(TPDAUIEngineFontDescriptor(), DString(text), 1024, 0).cx;
    auto* label = Make<TPDAUIEngineElementSliderLabel>({{"label", text}, {"sliderVelocity", "2000"}}, 0, 0, 10, 20);
    // The label is made 60 pixels narrower than its text in its own font, so the marquee has
    // exactly 60 pixels to travel.
    const int w = engine.MeasureText(label->font, DString(text), 1024, 0).cx - 60;
    ASSERT_GT(textWidth, 80);
    label->SetBounds(0, 0, w, 20);
    Canvas canvas(600, 30);
    // The phases change as the label is painted, so the times must rise. The first paint at 1000
    // starts a rest that still holds at 2000, when just 1000 ms have passed, and the paint at 2001
    // starts the slide. At 60 pixels in 2000 ms the shift is 30 at 3001 and 60 at 4001. The rest
    // begun at 4002 ends at 5003, and the way back is at 30 at 6003.
    const struct {
        int64_t at;
        int shift;
    } steps[] = {{1000, 0},  {2000, 0},  {2001, 0},  {3001, 30}, {4001, 60}, {4002, 60},
                 {5002, 60}, {5003, 60}, {6003, 30}, {7004, 0},  {8004, 0}};
    for (const auto& step : steps) {
        engine.now = step.at;
        engine.draws.clear();
        label->Paint(canvas.device.dc, 0, 0);
        ASSERT_EQ(engine.draws.size(), 1u);
        // The text is drawn from a negative left edge, so the sign is turned to get the shift.
        EXPECT_EQ(-engine.draws[0].rect.left, step.shift) << step.at;
        EXPECT_TRUE(label->timerRunning);
    }
    // Text that fits stops the timer; a hidden label stops it at its next tick.
    label->SetBounds(0, 0, w + 100, 20);
    label->Paint(canvas.device.dc, 0, 0);
    EXPECT_FALSE(label->timerRunning);
    label->SetBounds(0, 0, w, 20);
    label->Paint(canvas.device.dc, 0, 0);
    ASSERT_TRUE(label->timerRunning);
    label->visible = 0;
    label->OnTimer(50, 0);
    EXPECT_FALSE(label->timerRunning);
}

// Nothing is expected of the drawing here: the test passes if the paints return with a velocity of
// zero and then a negative one.
TEST_F(WidgetTest, SliderLabelWithoutAVelocityDoesNotDivideByZero) {
    auto* label = Make<TPDAUIEngineElementSliderLabel>(
        {{"label", "A rather long line of text for the marquee"}, {"sliderVelocity", "0"}}, 0, 0, 40, 20);
    Canvas canvas(60, 30);
    for (int64_t t = 1000; t < 1010; ++t) {
        engine.now = t;
        label->Paint(canvas.device.dc, 0, 0);
    }
    label->SetAttribute("sliderVelocity", "-400");
    label->Paint(canvas.device.dc, 0, 0);
}

class SplitterTest : public WidgetTest {
protected:
    // A vertical box of 100 x 200: a 50-px pane, the splitter, a pane that fills the rest.
    void SetUp() override {
        WidgetTest::SetUp();
        box = new TPDAUIEngineElementBox;
        box->SetAttribute("layout", "Vertical");
        box->SetAttribute("pack", "Stretch");
        page.AddChild(box);
        top = new elementtest::PlainElement;
        top->SetAttribute("minimumHeight", "50");
        splitter = new TPDAUIEngineElementSplitter;
        bottom = new boxtest::SizedElement(100, 50);
        bottom->flex = 1;
        box->AddChild(top);
        box->AddChild(splitter);
        box->AddChild(bottom);
        box->SetBounds(0, 0, 100, 200);
    }
    // A whole drag with a single move. What counts is the distance between the two positions:
    // Drag(2, 22) pulls the splitter 20 pixels down.
    void Drag(int fromY, int toY) {
        splitter->OnMouseDown(10, fromY, 0, 0, 0);
        splitter->OnMouseMove(10, toY, 0, 0, 0);
        bool handled = false;
        splitter->OnMouseUp(10, toY, 0, handled);
    }
    TPDAUIEngineElementBox* box = nullptr;
    elementtest::PlainElement* top = nullptr; // measures by its limits, which the drag fixes
    TPDAUIEngineElementSplitter* splitter = nullptr;
    boxtest::SizedElement* bottom = nullptr;
};

// The drag writes the new size into both limits of the pane before the splitter, 50 + 20 = 70, so
// the layout can give it no other height. Once the pane after the splitter has a minimum height,
// that pane is resized instead and loses the 20 pixels.
TEST_F(SplitterTest, DraggingDownGrowsThePrecedingPaneOrShrinksAFollowingOneWithAMinimum) {
    ASSERT_EQ(top->height, 50);
    ASSERT_EQ(splitter->height, 5);
    ASSERT_GT(splitter->width, splitter->height);
    Drag(2, 22);
    EXPECT_EQ(top->height, 70);
    EXPECT_EQ(top->minimumHeight, 70);
    EXPECT_EQ(top->maximumHeight, 70);
    bottom->minimumHeight = 30;
    const int before = bottom->height;
    Drag(2, 22);
    EXPECT_EQ(bottom->minimumHeight, before - 20);
}

// The upper limit is the box less the splitter, 200 - 5 = 195. In a box of height 0 that limit
// would be negative, and the lower limit of 1 wins.
TEST_F(SplitterTest, SizesStayBetweenOnePixelAndTheBoxLessTheSplitter) {
    Drag(2, 5000);
    EXPECT_EQ(top->minimumHeight, 195);
    Drag(2, -5000);
    EXPECT_EQ(top->minimumHeight, 1);
    box->SetBounds(0, 0, 100, 0);
    Drag(2, 40);
    EXPECT_EQ(top->minimumHeight, 1);
}

// The splitter is the first child, so it has a sibling on one side only; the 29-pixel move must
// leave that sibling's minimum as it was.
TEST_F(SplitterTest, ASplitterAtAnEndOfItsBoxDoesNothing) {
    auto* alone = new TPDAUIEngineElementBox;
    page.AddChild(alone);
    auto* first = new TPDAUIEngineElementSplitter;
    alone->AddChild(first);
    alone->AddChild(new boxtest::SizedElement(100, 50));
    alone->SetBounds(0, 0, 100, 100);
    const int before = alone->children[1]->minimumHeight;
    first->OnMouseDown(1, 1, 0, 0, 0);
    first->OnMouseMove(1, 30, 0, 0, 0);
    EXPECT_EQ(alone->children[1]->minimumHeight, before);
}

} // namespace
