// The power-key and volume pages in the program's own skin: brightness and volume stepped within 0 to 100,
// the night brightness setting, the mute state, a failing field setting, and the device-volume page closing
// one second after the last key.
#include "app/application/device_pages.h"

#include <gtest/gtest.h>

#include "app/elements/bottom_bar.h"
#include "app/elements/track_bar.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "tests/app/application/app_pages_fixture.h"
#include "tests/app/elements/device_fixture.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

// A settings group whose volume field is set, or refuses with an error, and names a command or none.
class GrupoAudio : public apppagestest::CampoPrueba {
public:
    // The 40 is the field's starting value, which a page opened on this group shows at first.
    GrupoAudio() : CampoPrueba(40, "audio") {}
};

class DevicePages : public apppagestest::AppPages, protected devicetest::DeviceState {
protected:
    void SetUp() override {
        AppPages::SetUp();
        // The hooks go on the engine itself, so the base set-up has to run before this line.
        InstallDeviceHooks(*engine);
        TConfig& c = Config();
        // At 0 the shutdown page takes its value from the device's brightness; at 1 it keeps the
        // value from its page file.
        c.UIBrightness = 0;
        c.Vision_Nocturna = 0;
        // Day and night start at different values, so a step written to the wrong one of the two
        // shows up in the night test.
        c.Brightness = 100;
        c.BrightnessNight = 15;
    }
};

TEST_F(DevicePages, BrightnessStepsStopAtTheEnds) {
    // A step is 10, cut off at the ends: 95 + 10 gives 100 and 5 - 10 gives 0, while 50 + 10 gives
    // a plain 60. Reaching an end disables the button that leads further that way and leaves the
    // other enabled.
    const struct {
        int start;
        const char* button;
        int result;
        bool upEnabled, downEnabled;
    } cases[] = {
        {95, "btnBrightnessUp", 100, false, true},
        {5, "btnBrightnessDown", 0, true, false},
        {50, "btnBrightnessUp", 60, true, true},
    };
    for (const auto& c : cases) {
        // Set before the page is made, because the page shows the brightness it finds on opening.
        Brightness() = c.start;
        auto* page = Show(new TPageShutdown(executor_test::App()));
        ASSERT_NE(page->tkbTrackBar, nullptr);
        EXPECT_EQ(page->Value(), c.start);
        // Both buttons send the same command, so the sender alone tells the page which way to
        // step.
        TPDAUIEngineElement* sender =
            std::string(c.button) == "btnBrightnessUp" ? page->btnBrightnessUp : page->btnBrightnessDown;
        Send(page, "brightnessChanged", sender);
        EXPECT_EQ(page->Value(), c.result) << c.start;
        EXPECT_EQ(Brightness(), c.result) << c.start;
        EXPECT_EQ(Config().Brightness.GetValor(), c.result) << c.start;
        EXPECT_EQ(page->btnBrightnessUp->enabled != 0, c.upEnabled) << c.start;
        EXPECT_EQ(page->btnBrightnessDown->enabled != 0, c.downEnabled) << c.start;
        EXPECT_STREQ(page->lblBrightness->label.c_str(), (std::to_string(c.result) + " %").c_str());
    }
}

TEST_F(DevicePages, NightBrightnessGoesToItsOwnSetting) {
    Config().Vision_Nocturna = 1;
    // One step down from 30 gives 20, which must land in the night setting while the day setting
    // stays at 100.
    Brightness() = 30;
    auto* page = Show(new TPageShutdown(executor_test::App()));
    Send(page, "brightnessChanged", page->btnBrightnessDown);
    EXPECT_EQ(Config().BrightnessNight.GetValor(), 20);
    EXPECT_EQ(Config().Brightness.GetValor(), 100);
    Config().Vision_Nocturna = 0;
}

TEST_F(DevicePages, WithProgramBrightnessOffTheSliderKeepsThePageValue) {
    Config().UIBrightness = 1;
    // 10 differs from the page file's 60, so a page that still read the device would be caught.
    Brightness() = 10;
    auto* page = Show(new TPageShutdown(executor_test::App()));
    EXPECT_EQ(page->Value(), 60); // the page file's value
    Config().UIBrightness = 0;
}

TEST_F(DevicePages, ShutdownPageCommands) {
    auto* page = Show(new TPageShutdown(executor_test::App()));
    Send(page, "shutdown");
    // The test application records the command it is given, so the request to leave can be checked
    // while the page stays usable for the cancel below.
    EXPECT_EQ(executor_test::App().lastCommand, COMANDA_SALIR);
    Send(page, "cancel");
    EXPECT_TRUE(page->closing);
}

TEST_F(DevicePages, VolumeKeysStepWithinRange) {
    // Volume moves by 5, half the brightness step: 98 + 5 is cut to 100 and 3 - 5 to 0.
    const struct {
        int start;
        const char* key;
        int result;
    } cases[] = {{98, "volumeUp", 100}, {3, "volumeDown", 0}, {50, "volumeUp", 55}, {50, "volumeDown", 45}};
    for (const auto& c : cases) {
        Volume() = c.start;
        // With true the page works on the device's volume, so it gets no field number and no
        // group.
        auto* page = Show(new TPageVolume(executor_test::App(), true, 0, nullptr));
        Send(page, c.key);
        EXPECT_EQ(Volume(), c.result) << c.start << c.key;
        EXPECT_EQ(page->Value(), c.result);
        EXPECT_STREQ(page->btnVolumeIcon->label.c_str(), (std::to_string(c.result) + " %").c_str());
    }
}

TEST_F(DevicePages, MutedKeysOnlyKeepThePageOpen) {
    Mute() = true;
    Volume() = 40;
    // The engine's clock is set by hand and OnTimer called directly, so the test never waits.
    engine->now = 1000;
    auto* page = Show(new TPageVolume(executor_test::App(), true, 0, nullptr));
    EXPECT_STREQ(page->btnVolumeIcon->label.c_str(), TPageVolume::kTextoSilencio);
    EXPECT_FALSE(page->tkbTrackBarVolume->visible);
    engine->now = 1900;
    Send(page, "volumeUp");
    EXPECT_EQ(Volume(), 40);
    // This is 1800 ms after opening but only 900 ms after the key, so the page stays open only if
    // a muted key restarts the count. At 2901, 1001 ms after the key, it closes.
    engine->now = 2800;
    page->OnTimer(0, 0);
    EXPECT_FALSE(page->closing);
    engine->now = 2901;
    page->OnTimer(0, 0);
    EXPECT_TRUE(page->closing);
}

TEST_F(DevicePages, DeviceVolumePageClosesAboutASecondAfterTheLastKey) {
    engine->now = 5000;
    auto* page = Show(new TPageVolume(executor_test::App(), true, 0, nullptr));
    EXPECT_FALSE(page->bottomBar->visible);
    EXPECT_FALSE(page->btnVolumeUp->visible);
    engine->now = 5800;
    Send(page, "volumeDown");
    // 900 ms after the key at 5800, though 1700 ms after opening; 6801 is the first time tried
    // that lies over a second past the key.
    engine->now = 6700;
    page->OnTimer(0, 0);
    EXPECT_FALSE(page->closing);
    engine->now = 6801;
    page->OnTimer(0, 0);
    EXPECT_TRUE(page->closing);
}

TEST_F(DevicePages, FieldVolumeSetsTheSettingAndRunsItsCommand) {
    GrupoAudio grupo;
    grupo.comanda = 3210;
    auto* page = Show(new TPageVolume(executor_test::App(), false, 77, &grupo));
    EXPECT_EQ(page->Value(), 40);
    EXPECT_TRUE(page->btnVolumeUp->visible);
    // Setting the value and then sending the command stands in for a drag of the slider.
    page->tkbTrackBarVolume->value = 70;
    Send(page, "trackBarValueChanged");
    ASSERT_EQ(grupo.escritos.size(), 1u);
    // The pair is the field number given to the page, then the value written.
    EXPECT_EQ(grupo.escritos[0], (std::pair<int, int>{77, 70}));
    ASSERT_FALSE(executor_test::App().viewerCalls.empty());
    EXPECT_EQ(executor_test::App().viewerCalls.back().command, 3210);
    // Without a command nothing runs.
    grupo.comanda = -1;
    // Counted before both sends below, so neither the key nor the slider may run a command. The
    // page reads the group's command at each change, which is why the same page obeys the new -1.
    const size_t before = executor_test::App().viewerCalls.size();
    Send(page, "volumeUp");
    // The key steps on from the 70 set by the slider, again by 5.
    EXPECT_EQ(grupo.valor, 75);
    Send(page, "trackBarValueChanged");
    EXPECT_EQ(executor_test::App().viewerCalls.size(), before);
}

TEST_F(DevicePages, FailingFieldSettingShowsItsErrorAndKeepsTheSlider) {
    GrupoAudio grupo;
    grupo.fallo = "Volume cannot be set";
    auto* page = Show(new TPageVolume(executor_test::App(), false, 77, &grupo));
    page->tkbTrackBarVolume->value = 90;
    Send(page, "trackBarValueChanged");
    EXPECT_EQ(page->Value(), 90);
    TPDAUIEngineElementPage* top = engine->TopPage();
    // The error must open a page above this one; the slider page stays beneath it with the refused
    // 90.
    ASSERT_NE(top, page);
    EXPECT_TRUE(EsPaginaDeClase(top, "TPageMessageBox"));
}

// The device-volume page at 40 % over a white screen (tests/data/raster/device_volume.png; ORVAN_REGEN_GOLDEN=1
// rewrites it).
TEST_F(DevicePages, VolumePageFrame) {
    ASSERT_TRUE(engine->fontManager.RegisterFontFile(widgettest::kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial"));
    DString error;
    ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
    Volume() = 40;
    // False without a group still shows the device's volume, but in the form that does not hide
    // its buttons.
    auto* page = Show(new TPageVolume(executor_test::App(), false, 0, nullptr));
    widgettest::Canvas canvas(800, 480);
    page->Relayout();
    page->Paint(canvas.device.dc, 0, 0);
    goldenimage::CompruebaDorada("device_volume", canvas.device);
}

} // namespace
