// The status pages: battery, volume, brightness and reception in range whatever the engine gives, the track
// log's texts and buttons by recording state, the buttons by the page below, the items' commands, and the
// charging animation of the new-style page.
#include "app/navpages/status_pages.h"

#include <cmath>
#include <limits>

#include "app/navpages/status_common.h"
#include "tests/app/navpages/status_fixture.h"

namespace {

using statustest::Label;

class StatusPage : public statustest::StatusPages {
protected:
    TPageStatus* Open() { return Show(new TPageStatus(maptest::App())); }
};

TEST_F(StatusPage, BatteryShowsItsLevelInRange) {
    const struct {
        // A negative value means external power with the level as its magnitude: -40 is expected
        // as "40 %" and charging. 255 gives no level at all, so the label is empty and the bar is
        // 0.
        double value;
        const char* text; // of the field; null for none
        const char* label;
        // A negative number skips the bar check, used for the charging rows because there the bar
        // is animated by its timer.
        int bar;
        bool charging;
    } cases[] = {
        {40, nullptr, "40 %", 40, false},
        {255, nullptr, "", 0, false},
        {-40, nullptr, "40 %", -1, true},
        {-1, nullptr, "1 %", -1, true},
        {0, "0%", "0 %", 0, false}, // an empty battery is a level, not external power
        {0, "--", "", 0, false},    // unreadable
        {1e6, nullptr, "100 %", 100, false},
        {std::numeric_limits<double>::quiet_NaN(), nullptr, "", 0, false},
    };
    for (const auto& c : cases) {
        // Field stores a text only when one is given, so a text from an earlier row would survive.
        // Without this, the 1e6 row would still carry the "--" of the row before it.
        maptest::App().fieldTexts.clear();
        Field(98, c.value, c.text);
        TPageStatus* page = Open();
        EXPECT_STREQ(Label(page->lblBattery), c.label) << c.value;
        EXPECT_EQ(page->pgbBattery->timerRunning != 0, c.charging) << c.value;
        if (c.bar >= 0) {
            EXPECT_EQ(status_pages::ValorBarra(page->pgbBattery), c.bar) << c.value;
        }
        // Close marks the page and CloseMarkedPages takes it off, so the next row is read from a
        // newly loaded page with no running animation left from this one.
        page->Close(0);
        engine->CloseMarkedPages(false);
    }
}

TEST_F(StatusPage, BrightnessWithoutReadingShowsAnEmptyBar) {
    // A negative level stands for a device that gives no reading. It must not appear as "0 %": the
    // bar is 0 but the label stays empty.
    Brightness() = -1;
    TPageStatus* page = Open();
    EXPECT_EQ(status_pages::ValorBarra(page->pgbBrightness), 0);
    EXPECT_STREQ(Label(page->lblBrightness), "");
    Brightness() = 70;
    // The open page has to pick up the new device level by itself; it is not reopened here.
    Command(page, "refresh");
    EXPECT_EQ(status_pages::ValorBarra(page->pgbBrightness), 70);
    EXPECT_STREQ(Label(page->lblBrightness), "70 %");
}

TEST_F(StatusPage, ReceptionIsClampedToPercent) {
    const struct {
        double value;
        // The fraction is cut off, not rounded, so 55.9 shows 55. NaN shows 0 with a "0 %" label,
        // unlike the battery, whose label goes empty.
        int shown;
    } cases[] = {{150, 100}, {-5, 0}, {55.9, 55}, {std::nan(""), 0}};
    TPageStatus* page = Open();
    for (const auto& c : cases) {
        Field(363, c.value);
        Command(page, "refresh");
        EXPECT_EQ(status_pages::ValorBarra(page->pgbSatellite), c.shown) << c.value;
        EXPECT_EQ(std::string(Label(page->lblSatellite)), std::to_string(c.shown) + " %") << c.value;
    }
}

TEST_F(StatusPage, TrackTextsFollowTheRecordingState) {
    const struct {
        // 0 is stopped, -1 paused and 1 recording. The pause button is green only when stopped;
        // its text differs in all three.
        int state;
        const char* status;
        const char* pause;
        const char* background;
    } cases[] = {
        {0, "{H1110}", "{H1014}", "commonButtonGreen"},
        {-1, "{H1109}", "{H1218}", "commonButtonYellow"},
        {1, "{H1108}", "{H9}", "commonButtonYellow"},
    };
    TPageStatus* page = Open();
    for (const auto& c : cases) {
        Config().GravarTrack_MovingMap = c.state;
        Command(page, "refresh");
        EXPECT_STREQ(Label(page->lblTrackStatus), c.status);
        EXPECT_STREQ(Label(page->btnTrackPause), c.pause);
        EXPECT_STREQ(page->btnTrackPause->background[kStateNormal].image.c_str(), c.background);
        EXPECT_EQ(std::string(Label(page->lblTitle)), std::string("{E217} - ") + c.status);
    }
    // Any other state leaves the texts as they were.
    Config().GravarTrack_MovingMap = 7;
    Command(page, "refresh");
    // The last row of the table was state 1, so its texts are the ones that must remain.
    // Reordering the rows changes these two expectations.
    EXPECT_STREQ(Label(page->lblTrackStatus), "{H1108}");
    EXPECT_STREQ(Label(page->btnTrackPause), "{H9}");
}

TEST_F(StatusPage, RecordingIntervalModeThreeDisablesRecordAndPause) {
    // Mode 3 takes away record and pause but leaves stop, so a recording can still be ended.
    Config().Modo_Intervalo_Grabacion = 3;
    TPageStatus* page = Open();
    EXPECT_FALSE(page->btnTrackRecord->enabled);
    EXPECT_FALSE(page->btnTrackPause->enabled);
    EXPECT_TRUE(page->btnTrackStop->enabled);
    Config().Modo_Intervalo_Grabacion = 1;
    Command(page, "refresh");
    EXPECT_TRUE(page->btnTrackRecord->enabled);
    Config().UIPageStatusHideTrackLogButtons = true;
    Command(page, "refresh");
    EXPECT_FALSE(page->boxTrack->visible);
    Config().UIPageStatusHideTrackLogButtons = false;
}

TEST_F(StatusPage, AboveTheMainPageShowsTheMapButtonAndNoCancel) {
    TPageStatus* page = Open();
    EXPECT_TRUE(page->btnMap->visible);
    EXPECT_FALSE(page->btnCancel->visible);
    // Above any other page both show.
    Show(new executor_test::PaginaEco());
    // The first status page is still open further down; what counts is the page directly below,
    // now the echo page instead of the main page.
    TPageStatus* second = Open();
    EXPECT_TRUE(second->btnMap->visible);
    EXPECT_TRUE(second->btnCancel->visible);
}

TEST_F(StatusPage, EachItemOpensItsPageAndRecordIsNotSentTwice) {
    TPageStatus* page = Open();
    for (const char* c : {"showPageBattery", "showPageVolume", "showPageBrightness", "showPageSatellites"})
        EXPECT_EQ(Command(page, c), 1) << c;
    // The order follows the loop: battery 596, volume 562, brightness 187, satellites 232.
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{596, 562, 187, 232}));
    maptest::App().ran.clear();
    // Recording already on: record is not sent; stop is, and pause always.
    maptest::App().states[290] = {1, 1, true, true};
    Command(page, "trackRecord");
    Command(page, "trackStop");
    Command(page, "trackPause");
    // Record would be 290, but its state is already on, so only stop (291) and pause (292) are
    // run.
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{291, 292}));
    maptest::App().states[291] = {1, 1, true, true};
    maptest::App().ran.clear();
    Command(page, "trackStop");
    EXPECT_TRUE(maptest::App().Ran().empty());
    // No refresh is sent after trackStop, so handling the command must itself bring the button up
    // to date.
    EXPECT_FALSE(page->btnTrackStop->enabled);
    EXPECT_EQ(Command(page, "unknownCommand"), 0);
}

TEST_F(StatusPage, VolumeAndMuteShowTheDevice) {
    Volume() = 35;
    Mute() = true;
    TPageStatus* page = Open();
    // Mute does not zero the level: bar and label keep 35 while the muted image shows.
    EXPECT_EQ(status_pages::ValorBarra(page->pgbVolume), 35);
    EXPECT_STREQ(Label(page->lblVolume), "35 %");
    EXPECT_TRUE(page->imgVolumeMuted->visible);
}

class StatusPage3 : public statustest::StatusPages {
protected:
    TPageStatus3* Open() { return Show(new TPageStatus3(maptest::App())); }
    // The row of a field, or null.
    static TPDAUIEngineElement* Row(TPageStatus3* page, int field) {
        // Rows have no field number of their own here; the child at index i belongs to
        // page->fields[i]. Both counts bound the loop, and a failed cast ends it at once.
        auto* rows = dynamic_cast<TPDAUIEngineElementBox*>(page->boxStatusItems);
        for (int i = 0; rows && i < rows->GetChildCount() && i < page->fields.Count(); ++i)
            if (*page->fields[i] == field) return rows->ChildAt(i);
        return nullptr;
    }
    static TPDAUIEngineElement* In(TPDAUIEngineElement* row, const char* id) {
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(row);
        return b ? b->FindElementById(id, false) : nullptr;
    }
};

TEST_F(StatusPage3, ChargingBatteryFillsByTwoPerTickThenRestarts) {
    Field(98, -40);
    TPageStatus3* page = Open();
    TPDAUIEngineElement* bar = In(Row(page, 98), "pgbStatus");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(status_pages::ValorBarra(bar), 0);
    // Each tick shows the counter, then grows it by 2; at the level it starts again.
    std::vector<int> seen;
    for (int tick = 0; tick < 22; ++tick) {
        // The tick is called directly, so the sequence does not depend on real time.
        page->OnTimer(0, 0);
        seen.push_back(status_pages::ValorBarra(bar));
    }
    EXPECT_EQ(page->timerInterval, TPageStatus3::kIntervaloAnimacion);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(seen[size_t(i)], 2 * i) << i;
    // With level 40 the twenty ticks show 0, 2, ... 38. The counter then reaches 40 and restarts,
    // so 40 itself is not shown.
    EXPECT_EQ(seen[20], 0);
    EXPECT_EQ(seen[21], 2);
    // Off external power the page goes back to its second and shows the level.
    Field(98, 80);
    page->OnTimer(0, 0);
    EXPECT_EQ(page->timerInterval, TPageStatus3::kIntervalo);
    EXPECT_STREQ(Label(In(Row(page, 98), "lblStatusItemValue")), "80 %");
}

TEST_F(StatusPage3, ReceptionRowShowsTheStateAndThePercentWithAFix) {
    Field(330, 4);
    Field(363, 120);
    TPageStatus3* page = Open();
    TPDAUIEngineElement* row = Row(page, 363);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(Label(In(row, "lblStatusItemValue")), "{R61}");
    EXPECT_FALSE(In(row, "pgbStatus")->visible);
    // Field 330 decides what the row shows: at 4 a state text without a bar, at 5 the percentage.
    // The 120 set above is clamped to 100, and the same row element is updated in place.
    Field(330, 5);
    Command(page, "refresh");
    EXPECT_STREQ(Label(In(row, "lblStatusItemValue")), "100 %");
    EXPECT_TRUE(In(row, "pgbStatus")->visible);
    EXPECT_STREQ(row->onCommand.c_str(), "showPageSatellites");
}

TEST_F(StatusPage3, RowsCarryTheirCommandsAndOpenTheirPages) {
    TPageStatus3* page = Open();
    EXPECT_STREQ(Row(page, 553)->onCommand.c_str(), "showPageVolume");
    EXPECT_STREQ(Row(page, 550)->onCommand.c_str(), "showPageControl");
    for (const char* c : {"showPageVolume", "showPageBrightness", "showPageSatellites", "showPageBattery",
                          "showPageControl", "showPagePower"})
        Command(page, c);
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{562, 187, 232, 596, 615, 506}));
    Command(page, "returnToMap");
    EXPECT_STREQ(page->closeCommand.name.c_str(), "refresh");
}

} // namespace
