// Tests of the small user controls over the program's own skin: the sensor and sound icons, the battery
// gauges (and a battery that cannot be read), the camera distance bar, the page dots and the profile
// controls, with field values from a host that answers set values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/elements/progress_bar.h"
#include "app/uiengine/core/engine_command.h"
#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

// Drives the small skin controls from field value to pixels: a test gives the host numbered field
// values, places a control by its type name, paints it on a canvas and checks the child elements
// or the ink left behind. Painting picks up the current field values, so a test can change a field
// and repaint the same control to see its next state. Skin style, battery type, profile activity
// and the mute hook are set before Place, and several results are checked before any Paint. Host,
// engine, page and configuration come from the fixture and keep their values between steps, so the
// order of lines within a test matters.
class UserControls : public ControlTest {};

TEST_F(UserControls, AntIconFollowsTheThreeSensorFields) {
    auto* ant = Place<TUserControlANT>("usercontrolANT");
    ASSERT_NE(ant, nullptr);
    ASSERT_NE(ant->imgANT, nullptr);
    widgettest::Canvas canvas(120, 60);
    struct Case {
        double a, b, c;
        int visibleBefore, visibleAfter;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0}, // all off hides
        {0, 1, 0, 0, 1}, // any on shows
        {2, 2, 2, 1, 1}, // other values leave it shown
        {2, 2, 2, 0, 0}, // ... or hidden
    };
    for (const Case& k : cases) {
        // The first two rows start opposite to the expected result, so a Paint that did nothing
        // would fail. The rows of 2 start both ways, so a Paint that forced either state would
        // fail too.
        ant->imgANT->visible = uint8_t(k.visibleBefore);
        host.Set(554, k.a);
        host.Set(555, k.b);
        host.Set(556, k.c);
        ant->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(ant->imgANT->visible, k.visibleAfter) << k.a << "," << k.b << "," << k.c;
    }
    EXPECT_STREQ(ant->imgANT->image.c_str(), "Other_Status/pagemainANTStatus1");
    // The name alone would pass even if the skin had no such picture; the bitmap shows that it was
    // found.
    EXPECT_NE(ant->imgANT->imageBitmap, nullptr) << "the skin draws the ANT icon";
}

TEST_F(UserControls, BluetoothIconShowsOnOneAndHidesOnZero) {
    auto* bt = Place<TUserControlBluetooth>("usercontrolBluetooth");
    ASSERT_NE(bt, nullptr);
    widgettest::Canvas canvas(120, 60);
    host.Set(560, 1);
    bt->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(bt->imgBluetooth->visible, 1);
    // 7 arrives while the icon is shown, so this step proves that a value other than 0 and 1 does
    // not hide it.
    host.Set(560, 7);
    bt->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(bt->imgBluetooth->visible, 1);
    host.Set(560, 0);
    bt->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(bt->imgBluetooth->visible, 0);
}

TEST_F(UserControls, BatteryLevelIconsOfANewStyleSkin) {
    // Must come before Place: the icon has to replace the level bar at once, which the next checks
    // confirm before any Paint.
    engine.skin.svgImages = 1;
    auto* battery = Place<TUserControlBattery>("usercontrolBattery");
    ASSERT_NE(battery, nullptr);
    EXPECT_EQ(battery->imgBatteryAC->visible, 1);
    EXPECT_EQ(battery->pgbLevelBattery->visible, 0);
    widgettest::Canvas canvas(120, 60);
    // The rows pin the edges of the bands. 10 is still empty but 10.5 is already 25 percent, so
    // the level must be compared with its fraction: cut to 10 it would pick the empty icon. 95 and
    // 96 separate full from charged, and a negative level means charging.
    const struct {
        double value;
        const char* icon;
    } cases[] = {{-5, "pageMainBatteryLevelCharging"},    {10, "pageMainBatteryLevelEmpty"},
                 {10.5, "pageMainBatteryLevel25percent"}, {20, "pageMainBatteryLevel25percent"},
                 {40, "pageMainBatteryLevel50percent"},   {70, "pageMainBatteryLevel75percent"},
                 {95, "pageMainBatteryLevel100percent"},  {96, "pageMainBatteryLevelCharged"}};
    for (const auto& k : cases) {
        host.Set(98, k.value);
        battery->Paint(canvas.device.dc, 0, 0);
        EXPECT_STREQ(battery->imgBatteryAC->image.c_str(), k.icon) << k.value;
        EXPECT_NE(battery->imgBatteryAC->imageBitmap, nullptr) << k.icon;
    }
}

TEST_F(UserControls, BatteryOfAClassicSkinShowsTheBarOrThePlug) {
    auto* battery = Place<TUserControlBattery>("usercontrolBattery");
    ASSERT_NE(battery, nullptr);
    widgettest::Canvas canvas(120, 60);
    // 63.8 must give 63: the fraction is dropped, not rounded.
    host.Set(98, 63.8);
    battery->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(battery->imgBatteryAC->visible, 0);
    EXPECT_EQ(battery->pgbLevelBattery->visible, 1);
    EXPECT_EQ(battery->pgbLevelBattery->value, 63);
    // The sign selects the plug, yet the hidden bar still receives the size of the level, cut
    // towards zero: -42.5 gives 42, where rounding down would lead to 43.
    host.Set(98, -42.5);
    battery->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(battery->imgBatteryAC->visible, 1);
    EXPECT_EQ(battery->pgbLevelBattery->visible, 0);
    EXPECT_EQ(battery->pgbLevelBattery->value, 42);
}

TEST_F(UserControls, BatteryTypeOtherThanZeroPaintsNothingAtAll) {
    Config().BatteryType = 1;
    auto* battery = Place<TUserControlBattery>("usercontrolBattery", 0, 0, 100, 40);
    ASSERT_NE(battery, nullptr);
    // A solid background makes the check meaningful: if the control painted its box, red pixels
    // would appear even with no icon or bar.
    battery->background[kStateNormal].kind = kBackgroundColour;
    battery->background[kStateNormal].colour = TColorIG(255, 0, 0);
    host.Set(98, 50);
    widgettest::Canvas canvas(120, 60);
    battery->Paint(canvas.device.dc, 0, 0);
    // An empty rectangle excludes nothing, so ink anywhere on the canvas counts.
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0) << "not even the background";
}

// The engine gives "--" with number 0 when no battery can be read: that is no level, not an empty battery.
TEST_F(UserControls, UnreadableBatteryShowsNoLevel) {
    auto* battery = Place<TUserControlBattery>("usercontrolBattery");
    ASSERT_NE(battery, nullptr);
    widgettest::Canvas canvas(120, 60);
    // The number 0 alone would fall in the empty band, so the control has to look at the text to
    // tell the two apart.
    host.Set(98, 0, "--");
    battery->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(battery->pgbLevelBattery->visible, 0);
    EXPECT_EQ(battery->imgBatteryAC->visible, 0);
    // A field that is gone altogether must give the same result as one that reads "--".
    host.fields.erase(98);
    battery->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(battery->pgbLevelBattery->visible, 0);

    // The style is switched for a second control; the one placed above was loaded as a classic
    // battery.
    engine.skin.svgImages = 1;
    auto* icon = Place<TUserControlBattery>("usercontrolBattery");
    host.Set(98, 0, "--");
    icon->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(icon->imgBatteryAC->visible, 0) << "no empty-battery icon";
    auto* icon3 = Place<TUserControlBattery3>("usercontrolBattery3");
    icon3->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(icon3->imgBattery3->visible, 0);
    // A readable value must bring the icon back after it was hidden, so hiding is not permanent.
    host.Set(98, 80);
    icon3->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(icon3->imgBattery3->visible, 1);
    EXPECT_STREQ(icon3->imgBattery3->image.c_str(), "pageMainBatteryLevel100percent");
}

TEST_F(UserControls, CameraDistanceFillsTheBarAsTheCameraNears) {
    auto* radar = Place<TUserControlDistNextRadar>("usercontrolDistNextRadar", 0, 0, 100, 40);
    ASSERT_NE(radar, nullptr);
    ASSERT_NE(radar->pgbProgressbar, nullptr);
    widgettest::Canvas canvas(120, 60);
    // The bar holds 1000 minus the metres, floored at zero: 150 gives 850, 499 gives 501, and 1500
    // gives 0 rather than -500. The colour depends on the distance as well: 150 and 0 share one,
    // 499 and 1500 have their own.
    const struct {
        double metres;
        int value;
        uint32_t colour;
    } cases[] = {{150, 850, 0x1402FD}, {499, 501, 0x00E2FD}, {1500, 0, 0x06FD05}, {0, 1000, 0x1402FD}};
    for (const auto& k : cases) {
        host.Set(351, k.metres);
        radar->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(radar->pgbProgressbar->value, k.value) << k.metres;
        EXPECT_EQ(radar->pgbProgressbar->maximumValue, 1000);
        EXPECT_EQ(radar->pgbProgressbar->foreground[kStateNormal].col, k.colour) << k.metres;
    }
    EXPECT_TRUE(host.formatFlags[351].second) << "read with the second format flag";
}

TEST_F(UserControls, NoCameraAheadPaintsNothing) {
    auto* radar = Place<TUserControlDistNextRadar>("usercontrolDistNextRadar", 0, 0, 100, 40);
    ASSERT_NE(radar, nullptr);
    radar->background[kStateNormal].kind = kBackgroundColour;
    radar->background[kStateNormal].colour = TColorIG(0, 0, 255);
    widgettest::Canvas canvas(120, 60);
    // NaN compares false with everything, so a plain test for a negative distance would let it
    // through; it needs its own row.
    for (double v : {-1.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        host.Set(351, v);
        radar->Paint(canvas.device.dc, 0, 0);
    }
    // One check after the loop is enough, because ink from any of the three paints would still be
    // on the shared canvas.
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
}

TEST_F(UserControls, PageDotsAreCentredInEqualSlots) {
    auto* dots = Place<TUserControlPageIndicator>("usercontrolPageIndicator", 0, 0, 90, 20);
    ASSERT_NE(dots, nullptr);
    // The current page counts from zero: page 1 of 3 is the middle dot. The width of 90 gives
    // slots of 30, with centres at 15, 45 and 75.
    dots->SetPages(1, 3);
    widgettest::Canvas canvas(90, 20);
    dots->Paint(canvas.device.dc, 0, 0);
    // The canvas is searched by 16-bit pixel value, so the 24-bit colours are converted first.
    const uint16_t grey = TColorIG(0x72706Fu).Col16bits_565();
    const uint16_t orange = TColorIG(0xFF9800u).Col16bits_565();
    const TRectIG first = canvas.BoundsOf(grey, TRectIG(0, 0, 30, 20));
    const TRectIG second = canvas.BoundsOf(orange, TRectIG(30, 0, 60, 20));
    const TRectIG third = canvas.BoundsOf(grey, TRectIG(60, 0, 90, 20));
    // A colour that is not found gives an empty rectangle, whose centre would mean nothing; these
    // checks stop the test before the centres are compared.
    ASSERT_LT(first.left, first.right);
    ASSERT_LT(second.left, second.right) << "the current page's dot";
    ASSERT_LT(third.left, third.right);
    EXPECT_NEAR((first.left + first.right) / 2.0, 15, 1);
    EXPECT_NEAR((second.left + second.right) / 2.0, 45, 1);
    EXPECT_NEAR((third.left + third.right) / 2.0, 75, 1);
}

TEST_F(UserControls, PageIndicatorWithoutPagesDrawsItsBoxOnly) {
    auto* dots = Place<TUserControlPageIndicator>("usercontrolPageIndicator", 0, 0, 90, 20);
    ASSERT_NE(dots, nullptr);
    // With no pages there is no slot width to work out, as the width cannot be divided by zero.
    dots->SetPages(0, 0);
    widgettest::Canvas canvas(90, 20);
    dots->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
    // The opposite case: five pages share a width of zero, so each slot is empty.
    auto* empty = Place<TUserControlPageIndicator>("usercontrolPageIndicator", 0, 0, 0, 0);
    empty->SetPages(0, 5);
    empty->Paint(canvas.device.dc, 0, 0); // no slots, no crash
}

TEST_F(UserControls, ProfileShowsTheActivityOfTheProfile) {
    // Set before Place, since the picture is checked without a Paint: activity 3 is already part
    // of the image name once the control is loaded.
    Config().ProfileActivity = 3;
    auto* profile = Place<TUserControlProfile>("usercontrolProfile");
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->imgProfile->image.c_str(), "sports-activity/activity3");
    EXPECT_NE(profile->imgProfile->imageBitmap, nullptr);
}

TEST_F(UserControls, ProfileMainOpensTheProfilePageAndKeepsOtherCommands) {
    auto* profile = Place<TUserControlProfileMain>("usercontrolProfileMain");
    ASSERT_NE(profile, nullptr);
    EXPECT_STREQ(profile->className.c_str(), "usercontrolProfileMain");
    TPDAUIEngineElement* button = profile->FindElementById("btnProfile", false);
    ASSERT_NE(button, nullptr);
    button->RaiseCommand("goToProfilePage", 0, 0, false, 0);
    button->RaiseCommand("ok", 0, 0, false, 0);
    // Comparing the whole list proves two things: the first command reached the host once as 2452,
    // and "ok" added nothing.
    EXPECT_EQ(host.commands, std::vector<int>{2452});
    EXPECT_TRUE(page.commands.empty()) << "no command of the control reaches the page";
}

TEST_F(UserControls, AudioShowsTheMuteIcon) {
    struct MuteEngine {
        static bool Muted(TPDAUIEngineApplication*) { return true; }
    };
    // The hook is in place before the control loads, because the icon is expected to be visible
    // before any Paint.
    engine.getMuteHook = &MuteEngine::Muted;
    auto* audio = Place<TUserControlAudio>("usercontrolAudio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->imgAudio->visible, 1);
    EXPECT_STREQ(audio->imgAudio->image.c_str(), "Other_Status/pagemainAudioStatus1");
    // With no hook the sound counts as not muted, and the next Paint must hide the icon again.
    engine.getMuteHook = nullptr;
    widgettest::Canvas canvas(120, 60);
    audio->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(audio->imgAudio->visible, 0);
}

TEST_F(UserControls, EveryControlSetsItsTypeName) {
    const char* types[] = {"usercontrolANT",           "usercontrolAudio",           "usercontrolBattery",
                           "usercontrolBattery3",      "usercontrolBluetooth",       "usercontrolDistNextRadar",
                           "usercontrolPageIndicator", "usercontrolProfile",         "usercontrolProfileMain",
                           "usercontrolBottomBar",     "usercontrolCompass",         "usercontrolMapScale",
                           "usercontrolMapStatus",     "usercontrolMapScaleOrStatus"};
    for (const char* type : types) {
        // The type name keeps the "usercontrol/" prefix, unlike the class name, which the profile
        // test above expects without it.
        const std::string tag = std::string("usercontrol/") + type;
        TPDAUIEngineElement* e = controltest::MakeControl(nullptr, tag.c_str());
        ASSERT_NE(e, nullptr) << type;
        EXPECT_STREQ(e->typeName.c_str(), tag.c_str());
        // This element was made directly and not through Place, so the test deletes it itself.
        delete e;
    }
}

TEST_F(UserControls, ZeroSizedControlsPaintWithoutHarm) {
    widgettest::Canvas canvas(40, 40);
    // Converting infinity or NaN to an integer is undefined in C++, so the battery and the
    // distance bar must deal with these values before cutting them to whole numbers.
    host.Set(98, std::numeric_limits<double>::infinity());
    host.Set(351, std::numeric_limits<double>::quiet_NaN());
    for (const char* type : {"usercontrolBattery", "usercontrolDistNextRadar", "usercontrolANT", "usercontrolCompass",
                             "usercontrolMapScale", "usercontrolMapScaleOrStatus", "usercontrolBottomBar"}) {
        // The common base type is enough here, as the loop calls nothing but Paint. No result is
        // checked afterwards: getting through the zero-sized paints is the test.
        auto* c = Place<TPDAUIEngineElementUserControl>(type, 0, 0, 0, 0);
        ASSERT_NE(c, nullptr) << type;
        c->Paint(canvas.device.dc, 0, 0);
    }
}

} // namespace
