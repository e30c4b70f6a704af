// The slider box: cards switch at once without page transitions, selecting the current card replays the
// slide only when forced, stepping forward from the last of two cards slides backwards, the pointer goes to
// the entering card during a slide, "Fade" moves as "VerticalInverted", and golden frames of a 500 ms slide
// of kinds 1, 5 and 6 at 0, 250 and 500 ms (tests/data/raster/slider_box_slides.png: one row per kind, one
// column per time; ORVAN_REGEN_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/slider_box.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/skin/ui_xml.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

constexpr int kW = 60, kH = 40;
constexpr uint16_t kRojo = 0xF800, kVerde = 0x07E0, kAzul = 0x001F;

class SliderBox : public boxtest::BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        engine.skin.screenPageTransitionsEnabled = 1;
    }
    // A slider box of the kind with the cards red, green and blue (the first count of them), laid out.
    TPDAUIEngineElementSliderBox* Make(const char* kind, int cards = 3, const char* extra = "") {
        std::string xml = std::string("<sliderbox sliderKind=\"") + kind + "\" sliderVelocity=\"500\" " + extra + ">";
        const char* colours[] = {"#ff0000", "#00ff00", "#0000ff"};
        for (int i = 0; i < cards; ++i)
            xml += std::string("<box flex=\"1\" background=\"") + colours[i] + "\"/>";
        xml += "</sliderbox>";
        TPDAUIEngineXml node;
        EXPECT_TRUE(node.Parse(xml.data()));
        auto* s = new TPDAUIEngineElementSliderBox;
        s->Load(&engine, &page, &page, &node);
        s->SetBounds(0, 0, kW, kH);
        owned.emplace_back(s);
        return s;
    }
    static uint16_t Pixel(TPDAUIEngineElementSliderBox* s, int x, int y) {
        rastertest::DispositivoDe<> device(kW, kH, TColorIG(255, 255, 255));
        device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
        s->Paint(device.dc, 0, 0);
        return device.at(x, y);
    }
};

TEST_F(SliderBox, WithoutPageTransitionsEverySelectionSwitchesAtOnce) {
    engine.skin.screenPageTransitionsEnabled = 0;
    TPDAUIEngineElementSliderBox* s = Make("Horizontal");
    EXPECT_EQ(s->sliderVelocity, 0);
    s->SetSelectedIndex(1);
    EXPECT_FALSE(s->timerRunning);
    EXPECT_EQ(Pixel(s, kW / 2, kH / 2), kVerde);
    EXPECT_FALSE(s->IsSliding());
}

TEST_F(SliderBox, TheCurrentIndexAgainSlidesOnlyWhenForced) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "not forced");
        TPDAUIEngineElementSliderBox* s = Make("Horizontal", 3, forced ? "forceSlideSamePage=\"true\"" : "");
        s->SetSelectedIndex(1);
        engine.now += 600;
        Pixel(s, 0, 0); // the slide ends at its paint
        ASSERT_FALSE(s->timerRunning);
        s->SetSelectedIndex(1);
        EXPECT_EQ(bool(s->timerRunning), forced);
        EXPECT_EQ(s->GetSelectedIndex(), 1);
    }
}

TEST_F(SliderBox, ShowNextFromTheLastOfTwoSlidesBackwardsToTheFirst) {
    TPDAUIEngineElementSliderBox* two = Make("Horizontal", 2);
    two->SetSelectedIndex(1);
    two->ShowNext();
    EXPECT_EQ(two->GetSelectedIndex(), 0);
    EXPECT_TRUE(two->slideBackwards);
    TPDAUIEngineElementSliderBox* three = Make("Horizontal", 3);
    three->SetSelectedIndex(2);
    three->ShowNext();
    EXPECT_EQ(three->GetSelectedIndex(), 0);
    EXPECT_FALSE(three->slideBackwards);
    // Hidden cards are passed over; a box with one visible card keeps it.
    TPDAUIEngineElementSliderBox* hidden = Make("Horizontal", 3);
    hidden->ChildAt(1)->visible = 0;
    hidden->ChildAt(2)->visible = 0;
    hidden->ShowNext();
    EXPECT_EQ(hidden->GetSelectedIndex(), 0);
    EXPECT_FALSE(hidden->timerRunning);
}

TEST_F(SliderBox, TapsDuringASlideGoToTheEnteringCard) {
    TPDAUIEngineElementSliderBox* s = Make("Horizontal");
    s->SetSelectedIndex(2);
    engine.now += 100;
    ASSERT_TRUE(s->IsSliding());
    EXPECT_EQ(s->HitTest(kW / 2, kH / 2), s->ChildAt(2));
    EXPECT_EQ(s->HitTest(kW + 5, kH / 2), nullptr);
}

TEST_F(SliderBox, FadeMovesTheCardsAsVerticalInverted) {
    TPDAUIEngineElementSliderBox* fade = Make("Fade");
    TPDAUIEngineElementSliderBox* vertical = Make("VerticalInverted");
    EXPECT_EQ(fade->layout, kLayoutCardVertical);
    fade->SetSelectedIndex(1);
    vertical->SetSelectedIndex(1);
    engine.now += 250;
    for (int y = 0; y < kH; y += 3) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Pixel(fade, kW / 2, y), Pixel(vertical, kW / 2, y));
    }
    // Half-way the entering card (green) comes from above, the leaving one (red) goes down.
    EXPECT_EQ(Pixel(fade, kW / 2, 2), kVerde);
    EXPECT_EQ(Pixel(fade, kW / 2, kH - 2), kRojo);
}

TEST_F(SliderBox, AnUnknownKindTextLeavesTheKind) {
    TPDAUIEngineElementSliderBox* s = Make("Vertical");
    s->SetAttribute("sliderKind", "Diagonal");
    EXPECT_EQ(s->sliderKind, TPDAUIEngineElementSliderBox::kVertical);
    EXPECT_EQ(s->GetAttribute("sliderKind"), "Vertical");
    s->SetAttribute("forceSlideSamePage", "yes");
    EXPECT_EQ(s->GetAttribute("forceSlideSamePage"), "false");
}

// The frames of a slide from the red card to the green one: rows kinds 1, 5, 6; columns 0, 250, 500 ms.
struct Mosaico {
    int w = kW * 3, h = kH * 3;
    std::vector<uint16_t> px = std::vector<uint16_t>(size_t(kW * 3 * kH * 3), 0);
    uint16_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

TEST_F(SliderBox, SlideFramesMatchTheGoldenImage) {
    Mosaico m;
    const char* kinds[] = {"Horizontal", "VerticalShowHide", "VerticalShowHideInverted"};
    for (int row = 0; row < 3; ++row) {
        TPDAUIEngineElementSliderBox* s = Make(kinds[row], 2);
        const int64_t start = engine.now;
        s->SetSelectedIndex(1);
        for (int col = 0; col < 3; ++col) {
            engine.now = start + col * 250;
            rastertest::DispositivoDe<> device(kW, kH, TColorIG(255, 255, 255));
            device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
            s->Paint(device.dc, 0, 0);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    m.px[size_t(row * kH + y) * size_t(m.w) + size_t(col * kW + x)] = device.at(x, y);
        }
        EXPECT_FALSE(s->IsSliding()) << kinds[row] << " ends at 500 ms";
    }
    // At 0 ms every kind shows the leaving (red) card in place; at 500 ms the green one.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m.at(kW / 2, row * kH + kH / 2), kRojo) << row;
        EXPECT_EQ(m.at(2 * kW + kW / 2, row * kH + kH / 2), kVerde) << row;
    }
    (void)kAzul;
    goldenimage::CompruebaDorada("slider_box_slides", m);
}

} // namespace
