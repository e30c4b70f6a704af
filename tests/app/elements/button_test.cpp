// Tests of the button: image-only buttons and the image scale, the states of a press dragged out,
// autoPress toggles, press-and-hold commands, a "for" check box, the grey copy of a disabled image, the
// text of an empty button with a missing image, Enter and Space, and a long press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "graphics/dib.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

void Tap(TPDAUIEngineElement& e, int x = 5, int y = 5) {
    bool handled = false;
    e.OnMouseDown(x, y, 0, 0, 0);
    e.OnMouseUp(x, y, 0, handled);
}

TEST_F(WidgetTest, AnImageOnlyButtonShowsNoTextAndDrawsItsImageScaledWithinTheContent) {
    struct Case {
        float skinScale;
        const char* imageScale;
        int w, h;
        int preferred; // height and width
        int drawnRed;  // side of the image's red quadrant (half the image)
    } cases[] = {
        {1.0f, "0", 100, 60, 20, 10},  {1.0f, "0.05", 100, 60, 20, 10}, {1.5f, "0.05", 100, 60, 30, 15},
        {1.0f, "2", 100, 60, 40, 20},  {1.0f, "2", 100, 30, 40, 11},    {1.0f, "nan", 100, 60, 20, 10},
        {1.0f, "-1", 100, 60, 20, 10},
    };
    for (const Case& c : cases) {
        engine.skin.scale = c.skinScale;
        auto* b = Make<TPDAUIEngineElementButton>(
            {{"image", "nine20"}, {"label", "hidden"}, {"imageScale", c.imageScale}}, 0, 0, c.w, c.h);
        ASSERT_NE(b->imageBitmap, nullptr);
        EXPECT_EQ(b->GetPreferredHeight(c.w), c.preferred) << c.imageScale;
        EXPECT_EQ(b->GetPreferredWidth(c.h), c.preferred) << c.imageScale;
        engine.draws.clear();
        Canvas canvas(c.w, c.h);
        b->Paint(canvas.device.dc, 0, 0);
        EXPECT_TRUE(engine.draws.empty()) << c.imageScale;
        const TRectIG red = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, c.w, c.h));
        EXPECT_EQ(red.Width(), c.drawnRed) << c.imageScale << " " << c.h;
        // Centred: the red quadrant ends at the middle.
        EXPECT_EQ(red.right, c.w / 2) << c.imageScale;
    }
}

// A properties row: a colour swatch beside the field's name and, below it, its value in a larger font.
// The row must be as tall as both lines; a picture alone sizes only a button without text beside it.
TEST_F(WidgetTest, AButtonWithTextBesideItsImageIsAsTallAsItsTextAndDescription) {
    auto* b = Make<TPDAUIEngineElementButton>({{"image", "nine20"},
                                               {"mix", "true"},
                                               {"label", "Track colour"},
                                               {"description", "true"},
                                               {"descriptionLabel", "rgb=255,0,0"},
                                               {"fontSize", "14"},
                                               {"fontDescriptionSize", "18"},
                                               {"paddingTop", "3"},
                                               {"paddingBottom", "3"}},
                                              0, 0, 300, 20);
    ASSERT_NE(b->imageBitmap, nullptr);
    b->RecomputeMarginsPaddings();
    const int text = engine.MeasureText(b->font, b->label, 300, 0).cy +
                     engine.MeasureText(b->descriptionFont, b->descriptionLabel, 300, 0).cy + 6;
    ASSERT_GT(text, 20); // the case only shows something when the text is taller than the picture
    EXPECT_EQ(b->GetPreferredHeight(300), text);

    // Without mix the label is not drawn, and the picture alone sizes the button.
    auto* imageOnly = Make<TPDAUIEngineElementButton>(
        {{"image", "nine20"}, {"label", "Track colour"}, {"fontSize", "14"}}, 0, 0, 300, 20);
    EXPECT_EQ(imageOnly->GetPreferredHeight(300), 20);
}

TEST_F(WidgetTest, APressDraggedOutShowsHoverOrNormalAndRaisesNothing) {
    for (const bool hoverFirst : {false, true}) {
        auto* b = Make<TPDAUIEngineElementButton>({{"background", "#0000ff"},
                                                   {"backgroundPressed", "#ff0000"},
                                                   {"backgroundHover", "#00ff00"},
                                                   {"hoverHasPreferenceOverFocused", hoverFirst ? "true" : "false"},
                                                   {"onCommand", "go"}},
                                                  0, 0, 60, 30);
        b->OnMouseDown(5, 5, 0, 0, 0);
        Canvas pressed(60, 30);
        b->Paint(pressed.device.dc, 0, 0);
        EXPECT_EQ(pressed.at(30, 15), widgettest::kRed565);
        b->OnMouseMove(200, 5, 0, 0, 0);
        EXPECT_TRUE(b->pressedOutside);
        Canvas outside(60, 30);
        b->Paint(outside.device.dc, 0, 0);
        EXPECT_EQ(outside.at(30, 15), hoverFirst ? widgettest::kGreen565 : widgettest::kBlue565);
        bool handled = false;
        b->OnMouseUp(200, 5, 0, handled);
        EXPECT_FALSE(b->pressed);
    }
    EXPECT_TRUE(page.commands.empty());
}

TEST_F(WidgetTest, AnAutoPressButtonRaisesOnEachTapAndTwoTapsLeaveItUnpressed) {
    auto* b = Make<TPDAUIEngineElementButton>({{"autoPress", "true"}, {"onCommand", "toggle"}});
    Tap(*b);
    EXPECT_TRUE(b->pressed);
    Tap(*b);
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(Names(), (std::vector<std::string>{"toggle", "toggle"}));
}

TEST_F(WidgetTest, APressAndHoldButtonRaisesOnPressWithSoundAndOnReleaseWithout) {
    auto* b = Make<TPDAUIEngineElementButton>(
        {{"raiseMultipleCommandsWhenPressed", "true"}, {"onCommand", "hold"}, {"onCommandSound", "soundButton"}});
    b->OnMouseDown(5, 5, 0, 0, 0);
    ASSERT_EQ(page.commands.size(), 1u);
    EXPECT_EQ(page.commands[0].fromPress, 1);
    EXPECT_EQ(engine.sounds.size(), 1u);
    bool handled = false;
    b->OnMouseUp(5, 5, 0, handled);
    ASSERT_EQ(page.commands.size(), 2u);
    EXPECT_EQ(page.commands[1].fromPress, 2);
    EXPECT_EQ(engine.sounds.size(), 1u);
    EXPECT_FALSE(b->pressed);
}

TEST_F(WidgetTest, AButtonForACheckBoxTogglesItAndRaisesNothingItself) {
    // The check box is aligned to the end, where a tap at (0, 0) would miss its box.
    auto* box =
        Make<TPDAUIEngineElementCheckBox>({{"id", "7"}, {"onCommand", "checked"}, {"align", "End"}}, 0, 50, 100, 30);
    auto* b = Make<TPDAUIEngineElementButton>({{"for", "7"}, {"onCommand", "button"}});
    Tap(*b);
    EXPECT_TRUE(box->checked);
    bool handled = false, suppressed = false;
    b->OnKeyDown(13, handled, suppressed);
    b->OnKeyUp(13, handled, suppressed);
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"checked", "checked"}));
    for (const auto& c : page.commands)
        EXPECT_EQ(c.sender, box);
}

TEST_F(WidgetTest, ADisabledButtonWithoutItsOwnImageDrawsAGreyCopyAndLeavesTheImage) {
    auto* b = Make<TPDAUIEngineElementButton>({{"image", "nine20"}, {"enabled", "false"}}, 0, 0, 40, 40);
    ASSERT_NE(b->imageBitmap, nullptr);
    const uint32_t before = b->imageBitmap->GetPixel(2, 2).col;
    Canvas canvas(40, 40);
    b->Paint(canvas.device.dc, 0, 0);
    // Where red was drawn (the top-left quadrant of the centred image) the pixel is grey.
    const uint16_t p = canvas.at(14, 14);
    const int r = p >> 11, g = (p >> 5) & 63, bl = p & 31;
    EXPECT_NE(p, widgettest::kWhite565);
    EXPECT_EQ(r, bl);
    EXPECT_LE(std::abs(2 * r - g), 1);
    EXPECT_EQ(canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 40, 40)).Width(), 0);
    EXPECT_EQ(b->imageBitmap->GetPixel(2, 2).col, before);
    // A disabled image of its own is drawn as it is.
    auto* own = Make<TPDAUIEngineElementButton>(
        {{"image", "nine20"}, {"imageDisabled", "nine64"}, {"enabled", "false"}}, 0, 0, 40, 40);
    Canvas second(40, 40);
    own->Paint(second.device.dc, 0, 0);
    EXPECT_GT(second.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 40, 40)).Width(), 0);
}

TEST_F(WidgetTest, AnEmptyButtonWithAMissingImageShowsTheTailOfItsNameAndNeverReadsPastIt) {
    struct Case {
        const char* image;
        const char* shown;
    } cases[] = {
        {"skinfolder/missingImage", " - missingImage"},
        {"skinfolder/", " - "},
        {"short", " - "},
        {"", " - "},
    };
    for (const Case& c : cases) {
        auto* b = Make<TPDAUIEngineElementButton>({{"image", c.image}});
        EXPECT_EQ(b->imageBitmap, nullptr);
        engine.draws.clear();
        Canvas canvas(100, 30);
        b->Paint(canvas.device.dc, 0, 0);
        ASSERT_EQ(engine.draws.size(), 1u) << c.image;
        EXPECT_EQ(engine.draws[0].text, c.shown);
        EXPECT_TRUE(engine.draws[0].flags & kTextWordBreak);
    }
}

TEST_F(WidgetTest, EnterAndSpacePressAndReleaseTheButton) {
    auto* b = Make<TPDAUIEngineElementButton>({{"onCommand", "go"}});
    for (int key : {13, 32}) {
        bool handled = false, suppressed = false;
        b->OnKeyDown(key, handled, suppressed);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(b->pressed);
        handled = false;
        b->OnKeyChar(key, handled, suppressed);
        EXPECT_TRUE(handled);
        handled = false;
        b->OnKeyUp(key, handled, suppressed);
        EXPECT_TRUE(handled);
        EXPECT_FALSE(b->pressed);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"go", "go"}));
    // A disabled button acts on no key.
    b->enabled = 0;
    bool handled = false, suppressed = false;
    b->OnKeyDown(13, handled, suppressed);
    b->OnKeyUp(13, handled, suppressed);
    EXPECT_EQ(page.commands.size(), 2u);
}

TEST_F(WidgetTest, ALongPressOnAButtonRaisesNothingAndLeavesItUnpressed) {
    page.layout = kLayoutAbsolute;
    page.SetBounds(0, 0, 240, 320);
    engine.pages.Inserta(&page);
    engine.longPressTime = 600;
    auto* b = Make<TPDAUIEngineElementButton>({{"onCommand", "go"}}, 10, 10, 100, 40);
    engine.OnMouseDown(50, 30, 0, 0, 0);
    EXPECT_TRUE(b->pressed);
    engine.now += 700;
    engine.longPressShown = 1;
    engine.OnMouseUp(50, 30, 0);
    EXPECT_FALSE(b->pressed);
    EXPECT_TRUE(page.commands.empty());
    // An ordinary tap still raises.
    engine.now += 1000;
    engine.OnMouseDown(50, 30, 0, 0, 0);
    engine.now += 50;
    engine.OnMouseUp(50, 30, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"go"}));
    engine.pages.Vacia(false);
}

} // namespace
