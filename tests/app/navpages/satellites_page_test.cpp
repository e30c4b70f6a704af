// The satellites page: one bar and label per satellite from the live satellite sentences, colours by use
// and system, the signal-to-noise form, the GPS state's texts and images, the precision text, and bad input
// kept in range.
#include "app/navpages/satellites_page.h"

#include <cmath>
#include <limits>

#include "app/elements/image_box.h"
#include "app/navpages/status_common.h"
#include "gps/sky_view.h"
#include "tests/app/navpages/status_fixture.h"

namespace {

using statustest::Frases;
using statustest::Label;
using statustest::Satelite;

// A test sets live fields first, then opens a page or calls Refresh on an open one, which is when
// the page takes the values over. Field 330 is the GPS state and field 49 carries the satellite
// sentences.
class SatellitesPage : public statustest::StatusPages {
protected:
    void SetUp() override {
        StatusPages::SetUp();
        // The position source is a registered function that would outlive the test, so it goes in
        // before a page is shown and TearDown takes it out again.
        SetTextosPosicion(&Posicion);
    }
    void TearDown() override {
        SetTextosPosicion(nullptr);
        // One test changes the skin's title; clearing it here keeps the 24-bar layout out of
        // whatever runs next.
        engine->skin.title = "";
        StatusPages::TearDown();
    }
    // Static, because SetTextosPosicion takes a plain function. The names come without a colon;
    // the page adds it, so "Lat" is shown as "Lat:".
    static bool Posicion(TSarvikApp&, DString& n1, DString& v1, DString& n2, DString& v2) {
        n1 = "Lat";
        v1 = "43.73";
        n2 = "Lon";
        v2 = "7.42";
        return true;
    }
    // Both fields are written before the page is built, so its first reading already finds them.
    // The default state 5 is one in which the precision text shows.
    TPageSatellites* Open(const std::vector<Satelite>& sats, int state = 5, double hdop = 1.0) {
        Field(330, state);
        Field(49, 0, Frases(sats, hdop).c_str());
        return Show(new TPageSatellites(maptest::App()));
    }
    // The index has to stay below page->levels, the number of bars and labels built for the skin.
    static int Bar(TPageSatellites* p, int i) { return status_pages::ValorBarra(*p->bars[i]); }
    static const char* Tag(TPageSatellites* p, int i) { return Label(*p->labels[i]); }
};

TEST_F(SatellitesPage, TwentyBarsAndTwentyFourWithTheZundaSkin) {
    TPageSatellites* page = Open({});
    EXPECT_EQ(page->levels, 20);
    EXPECT_EQ(page->bars.Count(), 20);
    // The title changes between the two pages: the first was built with 20 bars, the next one
    // built gets 24 and as many labels.
    engine->skin.title = "Zunda";
    TPageSatellites* zunda = Open({});
    EXPECT_EQ(zunda->levels, 24);
    EXPECT_EQ(zunda->bars.Count(), 24);
    EXPECT_EQ(zunda->labels.Count(), 24);
}

TEST_F(SatellitesPage, BarsShowTheSignalAndTheRestStayEmpty) {
    // A bar is twice the SNR: 30 gives 60, 45 gives 90, 20 gives 40. Satellite 12 is not in use
    // and still gets its full height, since use shows in the colour.
    TPageSatellites* page = Open({{5, 40, 90, 30, true}, {12, 10, 200, 45, false}, {70, 60, 10, 20, true}});
    EXPECT_EQ(Bar(page, 0), 60);
    EXPECT_STREQ(Tag(page, 0), "5");
    EXPECT_EQ(Bar(page, 1), 90);
    EXPECT_STREQ(Tag(page, 1), "12");
    EXPECT_EQ(Bar(page, 2), 40);
    EXPECT_STREQ(Tag(page, 2), "70");
    for (int i = 3; i < 20; ++i) {
        EXPECT_EQ(Bar(page, i), 0) << i;
        EXPECT_STREQ(Tag(page, i), "") << i;
    }
    ASSERT_EQ(page->plotted.size(), 3u);
    EXPECT_EQ(page->plotted[2].numero, 70);
    EXPECT_TRUE(page->plotted[2].usado);
}

// Bar and label both show the halved value in this form, so the label no longer holds the
// satellite's number: satellite 7 reads 32.
TEST_F(SatellitesPage, SignalToNoiseFormHalvesTheStoredSignal) {
    Config().UIPageSatellitesUseSN = true;
    // Stored signals: 2 x 50 capped at 100, and 2 x 32 = 64.
    TPageSatellites* page = Open({{3, 40, 90, 50, true}, {7, 40, 90, 32, true}});
    EXPECT_EQ(Bar(page, 0), 50);
    EXPECT_STREQ(Tag(page, 0), "50");
    EXPECT_EQ(Bar(page, 1), 32);
    EXPECT_STREQ(Tag(page, 1), "32");
    // Config() is shared with later tests, so the flag goes back. The checks above are EXPECTs,
    // which do not leave the test on failure, so this line is still reached.
    Config().UIPageSatellitesUseSN = false;
}

// Kind 3 keeps its colour used or not, while unused kinds 0 and 1 turn white. Kind 9 lies past the
// listed kinds 0 to 4 and checks the fallback colour of a used satellite.
TEST_F(SatellitesPage, BarColoursFollowUseAndSystem) {
    const struct {
        bool used;
        int kind;
        uint32_t colour;
    } table[] = {
        {true, 0, 0x787878}, {true, 1, 0x0EBD96},  {true, 2, 0x54C72A},  {true, 3, 0x2B66C7},  {true, 4, 0x6D2BC7},
        {true, 9, 0xB3574B}, {false, 3, 0x2B66C7}, {false, 1, 0xFFFFFF}, {false, 0, 0xFFFFFF},
    };
    for (const auto& c : table)
        EXPECT_EQ(TPageSatellites::ColorBarra(c.used, c.kind), c.colour) << c.used << " " << c.kind;
    // On the page: a used GPS satellite, an unused SBAS one, an unused GLONASS one.
    TPageSatellites* page = Open({{5, 40, 90, 30, true}, {40, 30, 100, 30, false}, {70, 20, 50, 30, false}});
    EXPECT_EQ((*page->bars[0])->foreground[kStateNormal], TColorIG(0x0EBD96u));
    EXPECT_EQ((*page->bars[1])->foreground[kStateNormal], TColorIG(0x2B66C7u));
    EXPECT_EQ((*page->bars[2])->foreground[kStateNormal], TColorIG(0xFFFFFFu));
}

TEST_F(SatellitesPage, StateOutsideRangeLeavesTextAndButtonWhileListsFollow) {
    TPageSatellites* page = Open({}, 5);
    EXPECT_STREQ(Label(page->lblStatusConnected), "{Q3}");
    EXPECT_TRUE(page->btnConnectGPS->pressed);
    auto* list1 = dynamic_cast<TPDAUIEngineElementImageList*>(page->imlSatelliteStatus1);
    auto* list2 = dynamic_cast<TPDAUIEngineElementImageList*>(page->imlSatelliteStatus2);
    ASSERT_NE(list1, nullptr);
    ASSERT_NE(list2, nullptr);
    EXPECT_EQ(list1->SelectedIndex(), 5);
    EXPECT_EQ(list2->SelectedIndex(), 5);
    Field(330, 1);
    page->Refresh();
    EXPECT_STREQ(Label(page->lblStatusConnected), "{E225}");
    EXPECT_FALSE(page->btnConnectGPS->pressed);
    Field(330, 3);
    page->Refresh();
    EXPECT_STREQ(Label(page->lblStatusConnected), "{E219}");
    EXPECT_TRUE(page->btnConnectGPS->pressed);
    // State 7 has no text of its own, so text and button stay as state 3 left them while the image
    // lists move on to index 7. Coming from 3 makes the kept text differ from the one the page
    // opened with.
    Field(330, 7);
    page->Refresh();
    EXPECT_STREQ(Label(page->lblStatusConnected), "{E219}");
    EXPECT_TRUE(page->btnConnectGPS->pressed);
    EXPECT_EQ(list1->SelectedIndex(), 7);
    EXPECT_EQ(list2->SelectedIndex(), 7);
}

TEST_F(SatellitesPage, PrecisionOnlyWithAFix) {
    TPageSatellites* page = Open({{5, 40, 90, 30, true}}, 5, 2.4);
    // Three metres per unit of HDOP, cut to whole metres, fits the figures here: 2.4 gives 7.2,
    // shown as 7, and 0.9 gives 2.7, shown as 2. The space after \xB1 also ends the hex escape; a
    // digit straight after it would be read as part of it.
    EXPECT_STREQ(Label(page->lblStatusPrecisionValue), "\xC2\xB1 7m");
    // Field 49 still holds the HDOP of 2.4, so the blank text comes from the state alone.
    Field(330, 4);
    page->Refresh();
    EXPECT_STREQ(Label(page->lblStatusPrecisionValue), "");
    const struct {
        double hdop;
        const char* text;
    } cases[] = {{2.4, "\xC2\xB1 7m"},
                 {0.9, "\xC2\xB1 2m"},
                 {std::nan(""), ""},
                 {-1, ""},
                 {std::numeric_limits<double>::infinity(), ""},
                 {1e9, "\xC2\xB1 99999m"}};
    for (const auto& c : cases)
        EXPECT_STREQ(TPageSatellites::TextoPrecision(c.hdop).c_str(), c.text) << c.hdop;
}

TEST_F(SatellitesPage, ConnectWhileConnectedOnlyRefreshes) {
    TPageSatellites* page = Open({}, 5);
    Command(page, "connectGPS");
    EXPECT_TRUE(maptest::App().Ran().empty());
    // With state 0 the same command does run 201. Ran() keeps adding up, so the last check expects
    // 201 followed by 1013.
    Field(330, 0);
    page->Refresh();
    Command(page, "connectGPS");
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{201}));
    Command(page, "settingsGPS");
    EXPECT_EQ(maptest::App().Ran(), (std::vector<int>{201, 1013}));
}

TEST_F(SatellitesPage, PositionAltitudeAndTimeTexts) {
    Field(41, 120, "120");
    Field(366, 0, "12:00:00");
    Field(349, 0, "15/12/2026");
    TPageSatellites* page = Open({});
    EXPECT_STREQ(Label(page->lblPositionVariable1Name), "Lat:");
    EXPECT_STREQ(Label(page->lblPositionVariable2Value), "7.42");
    EXPECT_STREQ(Label(page->lblAltitudeValue), "120");
    EXPECT_STREQ(Label(page->lblDateHour), "12:00:00");
    EXPECT_STREQ(Label(page->lblDateDay), "15/12/2026");
}

TEST_F(SatellitesPage, BadInputStaysInRange) {
    // Forty satellites meet twenty bars, so the surplus must not index past the bars and labels.
    std::vector<Satelite> many;
    for (int i = 0; i < 40; ++i)
        many.push_back({i + 1, 10 + i, 9 * i, 20 + i, i % 2 == 0});
    std::vector<std::vector<Satelite>> sets = {
        many,
        {{0, 10, 10, 30, true}, {300, 10, 10, 30, true}, {8, 10, 10, 99, true}, {9, 10, 10, -1, false}},
    };
    // A battery figure far above 100 has to end as 100 in both the label and the progress bar.
    Field(98, 1e6);
    for (const auto& sats : sets) {
        TPageSatellites* page = Open(sats, 5, std::nan(""));
        for (int i = 0; i < page->levels; ++i) {
            EXPECT_GE(Bar(page, i), 0);
            EXPECT_LE(Bar(page, i), 100);
        }
        EXPECT_STREQ(Label(page->lblStatusPrecisionValue), "");
        EXPECT_STREQ(Label(page->lblBattery), "100%");
        EXPECT_EQ(status_pages::ValorBarra(page->pgbBatteryProgressBar), 100);
    }
    // An empty satellite text: no bars.
    Field(49, 0, "");
    // Show is called directly because Open would overwrite the empty field 49 with sentences.
    TPageSatellites* page = Show(new TPageSatellites(maptest::App()));
    EXPECT_EQ(Bar(page, 0), 0);
    EXPECT_STREQ(Tag(page, 0), "");
    EXPECT_TRUE(page->plotted.empty());
}

TEST_F(SatellitesPage, BatteryOnExternalPowerShowsThePlugOnly) {
    Field(98, -60);
    TPageSatellites* page = Open({});
    EXPECT_TRUE(page->imgBatteryAC->visible);
    EXPECT_FALSE(page->pgbBatteryProgressBar->visible);
    // The number is 0 here and in the next step; the text alone tells an unknown charge, "--",
    // which hides the label, from an empty battery, "0%", which shows it.
    Field(98, 0, "--");
    page->Refresh();
    EXPECT_FALSE(page->imgBatteryAC->visible);
    EXPECT_FALSE(page->lblBattery->visible);
    Field(98, 0, "0%");
    page->Refresh();
    EXPECT_FALSE(page->imgBatteryAC->visible);
    EXPECT_TRUE(page->lblBattery->visible);
    EXPECT_STREQ(Label(page->lblBattery), "0%");
}

} // namespace
