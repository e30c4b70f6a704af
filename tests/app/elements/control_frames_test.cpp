// Golden frames of the user controls over the program's own skin (drawn by the skin generator with librsvg,
// text in DejaVu Sans): the compass's rose, dial and tape at 0, 90 and 350 degrees; the scale bar of classic
// and new-style skins with the status line; the battery gauges and the bottom bar; the sky plot of a fixed
// satellite list. The PNGs are in tests/data/raster (controls_*.png); ORVAN_REGEN_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <vector>

#include "app/elements/sky_plot.h"
#include "test_support/golden_image.h"
#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

class ControlFrames : public ControlTest {
protected:
    // Paints a control of size w x h at (x, y) of the canvas.
    void At(TPDAUIEngineElement* e, widgettest::Canvas& canvas, int x, int y) { e->Paint(canvas.device.dc, x, y); }
};

TEST_F(ControlFrames, CompassFormsAtThreeHeadings) {
    widgettest::Canvas canvas(360, 300);
    const double headings[] = {0, 90, 350};
    host.Set(313, 45);
    for (int i = 0; i < 3; ++i) {
        host.Set(47, headings[i]);
        auto* rose = Place<TUserControlCompass>("usercontrolCompass", 0, 0, 110, 110);
        At(rose, canvas, i * 120, 0);
        auto* dial = Place<TUserControlCompass>("usercontrolCompass", 0, 0, 60, 60);
        At(dial, canvas, 25 + i * 120, 115);
        auto* tape = Place<TUserControlCompass>("usercontrolCompass", 0, 0, 360, 40);
        tape->dialFace = nullptr;
        At(tape, canvas, 0, 180 + i * 40);
    }
    goldenimage::CompruebaDorada("controls_compass", canvas.device);
}

TEST_F(ControlFrames, ScaleBarStatusBatteryAndBottomBar) {
    widgettest::Canvas canvas(240, 260);
    host.scaleSpan = 90;
    host.scaleText = "2 km";
    auto* classic = Place<TUserControlMapScale>("usercontrolMapScale", 0, 0, 240, 40);
    classic->background[kStateNormal].kind = kBackgroundColour;
    classic->background[kStateNormal].colour = TColorIG(0x60, 0x80, 0x60);
    At(classic, canvas, 0, 0);
    engine.skin.svgImages = 1;
    auto* modern = Place<TUserControlMapScale>("usercontrolMapScale", 0, 0, 240, 40);
    modern->background[kStateNormal].kind = kBackgroundColour;
    modern->background[kStateNormal].colour = TColorIG(0x60, 0x80, 0x60);
    At(modern, canvas, 0, 42);
    engine.skin.svgImages = 0;
    host.Set(2103, 37, "Loading maps 37 %");
    auto* status = Place<TUserControlMapStatus>("usercontrolMapStatus", 0, 0, 240, 34);
    status->Update();
    status->SetBounds(0, 0, 240, 34);
    At(status, canvas, 0, 86);
    host.Set(98, 64);
    auto* bar = Place<TUserControlBattery>("usercontrolBattery", 0, 0, 80, 24);
    At(bar, canvas, 0, 124);
    host.Set(98, -20);
    auto* plug = Place<TUserControlBattery>("usercontrolBattery", 0, 0, 80, 24);
    At(plug, canvas, 80, 124);
    engine.skin.svgImages = 1;
    host.Set(98, 45);
    auto* icon = Place<TUserControlBattery>("usercontrolBattery", 0, 0, 60, 24);
    At(icon, canvas, 170, 124);
    engine.skin.svgImages = 0;
    auto* bottom = Place<TUserControlBottomBar>("usercontrolBottomBar", 0, 0, 240, 48);
    bottom->AddTool("", "cancel", "commonGoBack");
    bottom->AddTool("{H1459}", "ok", "");
    bottom->AddTool("", "scrollUp", "commonScrollUpLarge");
    bottom->AddTool("", "scrollDown", "commonScrollDownLarge");
    bottom->SetBounds(0, 0, 240, 48);
    At(bottom, canvas, 0, 160);
    auto* dots = Place<TUserControlPageIndicator>("usercontrolPageIndicator", 0, 0, 240, 20);
    dots->SetPages(2, 5);
    At(dots, canvas, 0, 220);
    goldenimage::CompruebaDorada("controls_scale_battery_bar", canvas.device);
}

TEST_F(ControlFrames, SkyPlotOfAFixedSatelliteList) {
    const std::vector<TSateliteCielo> list = {
        {3, 72.0f, 40.0f, true},   {7, 35.0f, 110.0f, true},   {12, 10.0f, 200.0f, false},
        {19, 55.0f, 300.0f, true}, {40, 30.0f, 160.0f, false}, {68, 20.0f, 250.0f, true},
        {75, 5.0f, 20.0f, false},  {195, 45.0f, 330.0f, true}, {120, 15.0f, 80.0f, true},
    };
    auto* plot = new TGadgetMapaSatelites(host);
    plot->SetAttribute("image", "pageSatellitesSky");
    plot->SetAttribute("fontSize", "10");
    page.AddChild(plot);
    plot->SetBounds(0, 0, 220, 200);
    plot->satelites = &list;
    widgettest::Canvas canvas(220, 200);
    plot->Paint(canvas.device.dc, 0, 0);
    goldenimage::CompruebaDorada("controls_skyplot", canvas.device);
}

} // namespace
