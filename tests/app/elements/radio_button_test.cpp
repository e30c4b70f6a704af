// The radio button: checking one unchecks its siblings only, keys on a checked one go on to the parent,
// and without skin images the mark is a drawn circle as high as the content, filled when checked.
#include <gtest/gtest.h>

#include "app/elements/radio_button.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/element_base/box.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

// A box that records the keys its children pass on.
class KeyBox : public TPDAUIEngineElementBox {
public:
    void OnKeyDown(int key, bool& handled, bool&) override {
        keys.push_back(key);
        handled = true;
    }
    std::vector<int> keys;
};

TEST_F(WidgetTest, CheckingARadioUnchecksItsSiblingsOnly) {
    auto* group = new KeyBox;
    auto* other = new KeyBox;
    page.AddChild(group);
    page.AddChild(other);
    TPDAUIEngineElementRadioButton* radios[3];
    for (auto*& r : radios) {
        r = new TPDAUIEngineElementRadioButton;
        r->SetAttribute("onCommand", "picked");
        group->AddChild(r);
    }
    auto* elsewhere = new TPDAUIEngineElementRadioButton;
    elsewhere->checked = 1;
    other->AddChild(elsewhere);
    radios[0]->checked = radios[2]->checked = 1;
    bool handled = false;
    radios[1]->OnMouseUp(5, 5, 0, handled);
    EXPECT_FALSE(radios[0]->checked);
    EXPECT_TRUE(radios[1]->checked);
    EXPECT_FALSE(radios[2]->checked);
    EXPECT_TRUE(elsewhere->checked);
    EXPECT_EQ(Names(), std::vector<std::string>{"picked"});

    // Return on the checked one is handed to the parent; Space on another checks it.
    bool h = false, s = false;
    radios[1]->OnKeyDown(widgets::kKeyEnter, h, s);
    EXPECT_EQ(group->keys, std::vector<int>{widgets::kKeyEnter});
    EXPECT_EQ(Names().size(), 1u);
    h = false;
    radios[2]->OnKeyDown(widgets::kKeySpace, h, s);
    EXPECT_TRUE(h);
    EXPECT_TRUE(radios[2]->checked);
    EXPECT_FALSE(radios[1]->checked);
}

TEST_F(WidgetTest, WithoutSkinImagesTheMarkIsACircleAsHighAsTheContentFilledWhenChecked) {
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        auto* radio = Make<TPDAUIEngineElementRadioButton>(
            {{"foreground", "#FF0000"}, {"paddingTop", "2"}, {"paddingBottom", "2"}, {"paddingLeft", "2"}}, 0, 0, 100,
            30);
        ASSERT_EQ(radio->radioImage, nullptr);
        radio->checked = checked;
        Canvas canvas(100, 30);
        radio->Paint(canvas.device.dc, 0, 0);
        const TRectIG mark = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 100, 30));
        EXPECT_NEAR(mark.bottom - mark.top, 26, 1);
        EXPECT_NEAR(mark.right - mark.left, 26, 1);
        const int cx = (mark.left + mark.right) / 2, cy = (mark.top + mark.bottom) / 2;
        EXPECT_EQ(canvas.at(cx, cy) == 0x0000, checked);
    }
}

} // namespace
