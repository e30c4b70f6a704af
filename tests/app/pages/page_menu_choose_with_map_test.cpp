// The map point chooser over the map pages' application: the viewer's point-picking state while it is shown
// and after every way out (closed from above too), the tapped point's street on the label and the "ok"
// button, each mode's "ok", the bearing mode's truncated field 47, the key cursor and the zoom buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/application/page_makers.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "tests/app/pages/place_pick_fixture.h"

namespace {

using placetest::R;

// Fixture for the point chooser. What the map would answer is prepared first, then the page is
// sent the command that makes it ask.
class ChooseWithMap : public placetest::PlacePick {
protected:
    // This Open hides the base's template of the same name, so the call inside has to name
    // PlacePick.
    TPageMenuChooseWithMap* Open(int mode, const char* title = "Pick") {
        return PlacePick::Open<TPageMenuChooseWithMap>("TPageMenuChooseWithMap", {std::string(title), int64_t(mode)});
    }
    // The map gives a point with that street and number at Monaco's port.
    static void Tap(const char* street, int number) {
        // Nothing reaches the page here: it takes the point when "coordSelected" or the Enter key
        // makes it ask, so a test sets the tap before sending either.
        R().hayPunto = true;
        // Starts from an empty geocode, so no field of an earlier case remains.
        R().punto = TGeoCode();
        R().punto.calle = street;
        R().punto.numero = number;
        // Longitude first, then latitude.
        R().punto.coord.De_Doubles(7.4246, 43.7347);
    }
};

TEST_F(ChooseWithMap, ViewerInPickingStateWhileShownAndPlainMapAfterEveryExit) {
    // The picking state is 19 for modes 0 to 2 and 24 for the bearing mode, 3; 0 is the plain map.
    const struct {
        int mode;
        const char* exit; // "above": closed by the pages above the root closing
        int state;
    } casos[] = {{0, "ok", 19}, {0, "cancel", 19}, {1, "ok", 19},    {2, "cancel", 19},
                 {3, "ok", 24}, {3, "cancel", 24}, {0, "above", 19}, {3, "above", 24}};
    for (const auto& c : casos) {
        Tap("Boulevard des Moulins", 12);
        TPageMenuChooseWithMap* p = Open(c.mode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(mapa.estado, c.state) << c.mode << " " << c.exit;
        if (std::string(c.exit) == "above") {
            // No command reaches the page on this way out, so the plain map has to come back from
            // the closing itself.
            engine->ClosePagesAbove(0, nullptr);
        } else {
            // Without a picked point "ok" is disabled in modes 0 and 1 and the page would not
            // close.
            Send(p, "coordSelected");
            Send(p, c.exit);
            EXPECT_TRUE(p->closing) << c.mode << " " << c.exit;
            // The state is already back while the page is only marked for closing, before
            // CloseMarkedPages takes it off the stack.
            EXPECT_EQ(mapa.estado, 0) << c.mode << " " << c.exit;
        }
        engine->CloseMarkedPages(false);
        EXPECT_FALSE(OnStack(p));
        EXPECT_EQ(mapa.estado, 0) << c.mode << " " << c.exit;
    }
}

TEST_F(ChooseWithMap, TitleGoesToTheCaptionAndOkStartsDisabled) {
    TPageMenuChooseWithMap* p = Open(0, "Go to a point");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->lblTitle, nullptr);
    EXPECT_EQ(std::string(p->lblTitle->label.c_str()), "Go to a point");
    ASSERT_NE(p->btnOk, nullptr);
    EXPECT_FALSE(p->btnOk->enabled);
    ASSERT_NE(p->map, nullptr);
    // The map control sends this command when it is tapped; the tests send the same one by hand.
    EXPECT_EQ(std::string(p->map->onCommand.c_str()), "coordSelected");
    // Disabled "ok" does nothing.
    Send(p, "ok");
    EXPECT_FALSE(p->closing);
    EXPECT_TRUE(R().acciones.empty());
}

TEST_F(ChooseWithMap, TappedPointShowsItsStreetAndEnablesOk) {
    const struct {
        const char* street;
        int number;
        bool shown;
        const char* label;
    } casos[] = {{"Boulevard des Moulins", 12, true, "Boulevard des Moulins, 12"},
                 {"Avenue des Papalins", -1, true, "Avenue des Papalins"},
                 {"", -1, false, ""},
                 {"...", -1, false, "..."},
                 {"Quai Antoine 1er", 0, true, "Quai Antoine 1er, 0"}};
    // A number of -1 means none and leaves the street alone on the label, while 0 is a number and
    // is written. An empty street or "..." hides the label, yet the point can still be accepted.
    for (const auto& c : casos) {
        TPageMenuChooseWithMap* p = Open(2);
        ASSERT_NE(p, nullptr);
        Tap(c.street, c.number);
        Send(p, "coordSelected");
        EXPECT_EQ(bool(p->lblPosition->visible), c.shown) << c.street;
        if (c.shown) {
            EXPECT_EQ(std::string(p->lblPosition->label.c_str()), c.label);
        }
        EXPECT_TRUE(p->btnOk->enabled) << c.street;
        Send(p, "ok");
        EXPECT_TRUE(p->closing);
        EXPECT_EQ(p->result, 1);
        // The opener reads the point: the tapped coordinate as a point of the map.
        EXPECT_EQ(p->point.coord, R().punto.coord);
        // Type 2 marks a point taken from the map, even when a street and number came with it.
        EXPECT_EQ(p->point.tipo_geocode, 2);
        engine->CloseMarkedPages(false);
    }
    // Mode 2 calls no service in any of the cases: the result and the point are all it gives.
    EXPECT_TRUE(R().acciones.empty());
}

TEST_F(ChooseWithMap, NoPickedPointDisablesOkAgain) {
    TPageMenuChooseWithMap* p = Open(0);
    ASSERT_NE(p, nullptr);
    Tap("Boulevard des Moulins", 12);
    Send(p, "coordSelected");
    ASSERT_TRUE(p->btnOk->enabled);
    // The next tap finds no point, so the earlier one must not stay acceptable.
    R().hayPunto = false;
    Send(p, "coordSelected");
    EXPECT_FALSE(p->btnOk->enabled);
    Send(p, "ok");
    EXPECT_FALSE(p->closing);
}

TEST_F(ChooseWithMap, OkNavigatesOrMakesHomeByMode) {
    const struct {
        int mode;
        const char* action;
    } casos[] = {{0, "navigate"}, {1, "home"}};
    for (const auto& c : casos) {
        R().acciones.clear();
        R().entregados.clear();
        TPageMenuChooseWithMap* p = Open(c.mode);
        ASSERT_NE(p, nullptr);
        // A place with no street at all: the coordinate is enough to navigate or to become home.
        Tap("", -1);
        Send(p, "coordSelected");
        Send(p, "ok");
        ASSERT_EQ(R().acciones.size(), 1u) << c.mode;
        EXPECT_EQ(R().acciones[0], c.action);
        EXPECT_EQ(R().entregados[0].coord, R().punto.coord);
        EXPECT_EQ(R().entregados[0].tipo_geocode, 2);
        engine->CloseMarkedPages(false);
    }
}

TEST_F(ChooseWithMap, BearingModeEnablesOkAtOnceAndReturnsTheTruncatedField) {
    // The fraction is cut, not rounded, so 359.99 gives 359 and never 360. A value that is not a
    // number, one too large for an int and a missing field all give 0.
    const struct {
        double value;
        bool present;
        int bearing;
    } casos[] = {{123.9, true, 123},  {0.0, true, 0},
                 {359.99, true, 359}, {std::numeric_limits<double>::quiet_NaN(), true, 0},
                 {1e99, true, 0},     {45.0, false, 0}};
    for (const auto& c : casos) {
        // Field 47 of the round before would otherwise still be there for the case where it is
        // missing.
        mapa.campos.clear();
        if (c.present) mapa.Numero(47, c.value);
        TPageMenuChooseWithMap* p = Open(3);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->btnOk->enabled);
        // A tap in the bearing mode asks for no address.
        R().hayPunto = false;
        Send(p, "coordSelected");
        EXPECT_TRUE(p->btnOk->enabled);
        Send(p, "ok");
        EXPECT_TRUE(p->closing);
        EXPECT_EQ(p->bearing, c.bearing) << c.value;
        engine->CloseMarkedPages(false);
    }
    EXPECT_TRUE(R().acciones.empty());
}

TEST_F(ChooseWithMap, CancelWithTheKeyCursorOnOnlySwitchesItOff) {
    TPageMenuChooseWithMap* p = Open(0);
    ASSERT_NE(p, nullptr);
    // While the key cursor is on, the first cancel is spent on it and the picking state stays at
    // 19; only the second closes the page.
    mapa.cursor = true;
    Send(p, "cancel");
    EXPECT_FALSE(mapa.cursor);
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(mapa.estado, 19);
    Send(p, "cancel");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
    EXPECT_EQ(mapa.estado, 0);
}

TEST_F(ChooseWithMap, EnterPicksWithTheKeyCursorOnAndSwitchesItOnOtherwise) {
    TPageMenuChooseWithMap* p = Open(0);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(mapa.cursor);
    bool handled = false, suppressed = false;
    // 13 is the Enter key. With the cursor off it only turns it on and picks nothing, so "ok"
    // stays disabled.
    p->OnKeyDown(13, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(mapa.cursor);
    EXPECT_FALSE(p->btnOk->enabled);
    Tap("Boulevard des Moulins", 12);
    // Reset so that the second press has to report itself handled.
    handled = false;
    p->OnKeyDown(13, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(mapa.cursor);
    EXPECT_TRUE(p->btnOk->enabled);
}

TEST_F(ChooseWithMap, ZoomAndAutoCentreButtonsFollowTheSettingAndTheViewer) {
    TPageMenuChooseWithMap* p = Open(0);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->btnAutoCenter, nullptr);
    EXPECT_TRUE(p->btnZoomIn->visible);
    // The viewer reports command 101, zooming in, as disabled. The button takes that over when the
    // page is painted, so it is checked after PaintPage.
    mapa.deshabilitadas = {101};
    PaintPage(p);
    EXPECT_FALSE(p->btnZoomIn->enabled);
    EXPECT_TRUE(p->btnZoomOut->enabled);
    EXPECT_TRUE(p->btnAutoCenter->visible);
    Send(p, "changeAutoCenter");
    // The button runs the application's command 2512 and leaves the centring to it.
    EXPECT_EQ(App().Ran().back(), 2512);
    Send(p, "cancel");
    engine->CloseMarkedPages(false);
    // The setting is changed between two pages: the first is closed and a new one opened and
    // painted to show it.
    Config().UIPageMapShowZoomButtons = false;
    TPageMenuChooseWithMap* q = Open(0);
    ASSERT_NE(q, nullptr);
    PaintPage(q);
    EXPECT_FALSE(q->btnZoomIn->visible);
    EXPECT_FALSE(q->btnZoomOut->visible);
    EXPECT_FALSE(q->btnAutoCenter->visible);
}

} // namespace

namespace {

// A page that counts the replies it gets, by name.
class Opener : public TPDAUIEngineElementPage {
public:
    Opener() : TPDAUIEngineElementPage("pageOpener") {}
    // Other commands are ignored, so the count holds just the replies sent under the name the test
    // chose.
    void OnCommand(TPDAUIEngineCommand& c) override {
        if (c.name == "picked") {
            ++replies;
            lastResult = c.result;
            lastSender = c.sender;
        }
    }
    int replies = 0;
    // Neither 0 (cancelled) nor 1 (accepted), so a reply that never came cannot be taken for
    // either.
    int lastResult = -1;
    TPDAUIEngineElement* lastSender = nullptr;
};

// An opener that names itself in the reply (as the command executor's reply does) hears "ok" once, from the
// chooser, with the point to read.
TEST_F(ChooseWithMap, AnOpenerNamedInTheReplyHearsOkOnce) {
    auto* opener = new Opener();
    engine->ShowPage(opener, nullptr, false);
    // Made and shown by hand instead of through Open, because the reply has to be given to
    // MuestraPagina along with the page.
    auto* p = dynamic_cast<TPageMenuChooseWithMap*>(
        CreaPagina(App(), "TPageMenuChooseWithMap", {std::string("Pick"), int64_t(2)}));
    ASSERT_NE(p, nullptr);
    // Names who is to be told and under which name; the chooser adds the result and puts itself as
    // the sender.
    const TPDAUIEngineCommand reply(opener, "picked");
    App().MuestraPagina(p, &reply, nullptr, false, false);
    Tap("Boulevard des Moulins", 12);
    Send(p, "coordSelected");
    Send(p, "ok");
    // Counted after the page is really closed, so a second reply sent while closing would show as
    // 2.
    engine->CloseMarkedPages(false);
    EXPECT_EQ(opener->replies, 1);
    EXPECT_EQ(opener->lastResult, 1);
    EXPECT_EQ(opener->lastSender, p);
    // The opener goes with the fixture's pages.
}

} // namespace
