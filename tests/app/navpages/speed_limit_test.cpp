// The speed limit control in the map page: the sign's number, when it shows, the restyling of alert types 2
// and 3, the alert page of type 4, the small sign without background; the alert page's image and the
// where-am-I page's texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "app/navpages/map_pages.h"
#include "app/navpages/speed_limit.h"
#include "tests/app/navpages/map_controls_fixture.h"

namespace {

using mapctl::MapControls;

// Tests feed the sign through servicios, with the limit in field 99 and the speed in field 21, and
// then call Update or OnTimer by hand, so no real timer or waiting is involved.
class SpeedLimit : public MapControls {
protected:
    // Gives null when the control is not found, so callers check before use. The 60 x 60 bounds at
    // the origin put the point (5, 5) of the hit test inside the sign.
    TUserControlMaxVelocity* Sign() {
        auto* s = Control<TUserControlMaxVelocity>("usercontrolMaxVelocity");
        if (s) s->SetBounds(0, 0, 60, 60);
        return s;
    }
    static const char* Text(const TUserControlMaxVelocity* s) { return s->lblMaxVelocityValue->label.c_str(); }
};

// The limit is rounded for display, so 49.6 reads 50. Values below 1, NaN and negative ones hide
// the sign, empty both labels and make HitTest return null.
TEST_F(SpeedLimit, ShowsTheRoundedLimitFromOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double limit;
        bool shown;
        const char* text;
    } casos[] = {{49.6, true, "50"}, {50.0, true, "50"}, {0.4, false, ""},  {1.0, true, "1"},
                 {0.0, false, ""},   {nan, false, ""},   {-20.0, false, ""}};
    Config().SpeedAlertType = 1;
    TUserControlMaxVelocity* s = Sign();
    ASSERT_NE(s, nullptr);
    // One sign goes through the cases in order, so 0.4 coming after 50 also shows that the old
    // number is cleared and not left in the labels.
    for (const auto& c : casos) {
        servicios.Numero(99, c.limit);
        s->Update();
        EXPECT_EQ(s->shown, c.shown) << c.limit;
        EXPECT_STREQ(Text(s), c.text) << c.limit;
        EXPECT_STREQ(s->lblMaxVelocityBigValue->label.c_str(), c.text) << c.limit;
        EXPECT_EQ(s->HitTest(5, 5) != nullptr, c.shown) << c.limit;
    }
}

// A limit of 50 with a speed of 90 would count as too fast under types 2 to 4; type 0 has to
// suppress the sign, the exceeded flag and the alert page together.
TEST_F(SpeedLimit, AlertTypeZeroNeverShows) {
    Config().SpeedAlertType = 0;
    TUserControlMaxVelocity* s = Sign();
    ASSERT_NE(s, nullptr);
    servicios.Numero(99, 50.0);
    servicios.Numero(21, 90.0);
    s->Update();
    EXPECT_FALSE(s->shown);
    EXPECT_FALSE(s->exceeded);
    EXPECT_EQ(s->alertPage, nullptr);
}

TEST_F(SpeedLimit, RestylingTypesDisableTheLabelsWhileTooFast) {
    for (int tipo : {2, 3}) {
        Config().SpeedAlertType = tipo;
        TUserControlMaxVelocity* s = Sign();
        ASSERT_NE(s, nullptr);
        servicios.Numero(99, 50.0);
        servicios.Numero(21, 51.0);
        // 51 against 50 is too fast, and both labels are disabled, the small and the big one, so
        // the two forms of the number change together.
        s->Update();
        EXPECT_TRUE(s->exceeded) << tipo;
        EXPECT_FALSE(s->lblMaxVelocityValue->enabled) << tipo;
        EXPECT_FALSE(s->lblMaxVelocityBigValue->enabled) << tipo;
        // A speed equal to the limit is not too fast: the comparison is strict, and the labels
        // must be enabled again or the sign would keep its alert look.
        servicios.Numero(21, 50.0);
        s->Update();
        EXPECT_FALSE(s->exceeded) << tipo;
        EXPECT_TRUE(s->lblMaxVelocityValue->enabled) << tipo;
        EXPECT_TRUE(s->lblMaxVelocityBigValue->enabled) << tipo;
    }
}

// Comparisons with NaN are false, so a speed check turned round, such as "not at or below the
// limit", would raise an alert here. Type 4 is used because a wrong result would also create a
// page.
TEST_F(SpeedLimit, NanSpeedNeverExceeds) {
    Config().SpeedAlertType = 4;
    TUserControlMaxVelocity* s = Sign();
    ASSERT_NE(s, nullptr);
    servicios.Numero(99, 50.0);
    servicios.Numero(21, std::numeric_limits<double>::quiet_NaN());
    s->Update();
    EXPECT_TRUE(s->shown);
    EXPECT_FALSE(s->exceeded);
    EXPECT_EQ(s->alertPage, nullptr);
}

// Opening takes two steps: Update creates the page and starts a timer of interval 1, and the first
// OnTimer shows it and slows the timer to kIntervaloAlerta. Between them alertPage is set but the
// engine does not hold the page yet, hence the -1 from Busca.
TEST_F(SpeedLimit, AlertPageOpensAtTheNextTickAndClosesBackAtTheLimit) {
    Config().SpeedAlertType = 4;
    TUserControlMaxVelocity* s = Sign();
    ASSERT_NE(s, nullptr);
    servicios.Numero(99, 50.0);
    servicios.Numero(21, 70.0);
    s->Update();
    ASSERT_NE(s->alertPage, nullptr);
    EXPECT_TRUE(s->timerRunning);
    EXPECT_EQ(s->timerInterval, 1u);
    const int before = engine->pages.Count();
    EXPECT_EQ(engine->pages.Busca(s->alertPage), -1);
    s->OnTimer(1, 0);
    EXPECT_EQ(s->timerInterval, TUserControlMaxVelocity::kIntervaloAlerta);
    EXPECT_EQ(engine->pages.Count(), before + 1);
    // Kept apart because the control sets alertPage to null on closing, while the closing flag
    // still has to be read from the page itself.
    TPDAUIEngineElementPage* alerta = s->alertPage;
    ASSERT_NE(engine->pages.Busca(alerta), -1);
    // Still too fast: the page stays and no second page opens.
    s->Update();
    s->OnTimer(250, 0);
    EXPECT_EQ(s->alertPage, alerta);
    EXPECT_EQ(engine->pages.Count(), before + 1);
    servicios.Numero(21, 50.0);
    // The timer reads the speed again on its own, without an Update in between. Back at 50 it
    // marks the page as closing, forgets it and stops.
    s->OnTimer(250, 0);
    EXPECT_EQ(s->alertPage, nullptr);
    EXPECT_TRUE(alerta->closing);
    EXPECT_FALSE(s->timerRunning);
}

// The engine owns a shown page and may delete it while alertPage still points there, so the
// control must find the pointer in engine->pages before using it.
TEST_F(SpeedLimit, AlertPageClosedByTheUserIsForgottenNotTouched) {
    Config().SpeedAlertType = 4;
    TUserControlMaxVelocity* s = Sign();
    ASSERT_NE(s, nullptr);
    servicios.Numero(99, 50.0);
    servicios.Numero(21, 70.0);
    s->Update();
    s->OnTimer(1, 0);
    TPDAUIEngineElementPage* alerta = s->alertPage;
    ASSERT_NE(alerta, nullptr);
    TPDAUIEngineCommand cancel(nullptr, "cancel");
    alerta->OnCommand(cancel);
    // The cancel command only marks the page; this call takes it out of the list and deletes it.
    // From here alerta serves as an address to look up and must not be dereferenced.
    engine->CloseMarkedPages(false); // the engine deletes the closed page
    ASSERT_EQ(engine->pages.Busca(alerta), -1);
    s->OnTimer(250, 0); // still too fast: a new alert, never the deleted one
    // Checked against null and not against alerta, since a new page may be given the freed page's
    // address.
    EXPECT_NE(s->alertPage, nullptr);
    // The tick before created the new alert; this one shows it, the same two steps as the first
    // time.
    s->OnTimer(250, 0);
    EXPECT_NE(engine->pages.Busca(s->alertPage), -1);
    servicios.Numero(21, 40.0);
    s->OnTimer(250, 0);
    EXPECT_EQ(s->alertPage, nullptr);
}

TEST_F(SpeedLimit, SmallSignOfContentHeight42HasNoBackground) {
    Config().SpeedAlertType = 1;
    servicios.Numero(99, 50.0);
    // RGB565 of the sign's red ring (#C0392B).
    const uint16_t rojo = uint16_t(((0xC0 >> 3) << 11) | ((0x39 >> 2) << 5) | (0x2B >> 3));
    for (int alto : {42, 43}) {
        TUserControlMaxVelocity* s = Sign();
        ASSERT_NE(s, nullptr);
        // Without vertical padding the content height equals the height of the bounds, so 42 and
        // 43 fall exactly on either side of the limit.
        s->padding.topPixels = s->padding.bottomPixels = 0;
        s->SetBounds(0, 0, 60, alto);
        // Painting without the background must not change the label for good, so its kind is
        // compared before and after the paint at both heights.
        const int kindBefore = s->lblMaxVelocityValue->background[kStateNormal].kind;
        widgettest::Canvas canvas(80, 60);
        s->Paint(canvas.device.dc, 0, 0);
        // An empty box, with right not beyond left, means that no pixel of the ring's colour was
        // painted: expected at 42, not at 43.
        const TRectIG ring = canvas.BoundsOf(rojo, TRectIG(0, 0, 80, 60));
        EXPECT_EQ(ring.right > ring.left, alto >= 43) << alto;
        EXPECT_EQ(s->lblMaxVelocityValue->background[kStateNormal].kind, kindBefore) << alto;
    }
}

// ---- The alert and where-am-I pages

class MapSmallPages : public MapControls {};

TEST_F(MapSmallPages, SpeedAlertShowsTheInternalImageOrKeepsTheLayouts) {
    auto* con = new TPageSpeedAlert(maptest::App());
    engine->ShowPage(con, nullptr, false);
    ASSERT_NE(con->imbImage, nullptr);
    EXPECT_NE(std::string(con->imbImage->image.c_str()).find("internal/pageSpeedAlertImage.png"), std::string::npos);
    EXPECT_NE(con->imbImage->imageBitmap, nullptr);

    const std::string vacia = test_support::ProcessTempFolder().MakeFolder("no_internal");
    // An empty data folder makes the internal image impossible to find, so the page keeps the
    // image name of its layout. The variable is removed before the next ASSERT, which could leave
    // the test and pass the setting on to later ones.
    setenv("ORVAN_DATA_DIR", vacia.c_str(), 1);
    auto* sin = new TPageSpeedAlert(maptest::App());
    engine->ShowPage(sin, nullptr, false);
    unsetenv("ORVAN_DATA_DIR");
    ASSERT_NE(sin->imbImage, nullptr);
    EXPECT_STREQ(sin->imbImage->image.c_str(), "pageMainMaxVelocityExceeded");
    TPDAUIEngineCommand cancel(nullptr, "cancel");
    sin->OnCommand(cancel);
    EXPECT_TRUE(sin->closing);
}

TEST_F(MapSmallPages, WhereIAmKeepsItsTextsWithoutGeocode) {
    auto* page = new TPageWhereIAm(maptest::App());
    engine->ShowPage(page, nullptr, false);
    ASSERT_NE(page->lblCurrentAddress, nullptr);
    // The labels get known texts first, so a load that finds no address can be seen to leave them
    // alone. The map state must still be entered, exactly once.
    page->lblCurrentAddress->label = "Address";
    page->lblCoordinates->label = "Coordinates";
    TPDAUIEngineCommand load(nullptr, "load");
    page->OnCommand(load);
    EXPECT_STREQ(page->lblCurrentAddress->label.c_str(), "Address");
    EXPECT_STREQ(page->lblCoordinates->label.c_str(), "Coordinates");
    ASSERT_EQ(servicios.estadosMapa.size(), 1u);
    EXPECT_EQ(servicios.estadosMapa[0], TPageWhereIAm::kEstadoMapa);
    EXPECT_NE(page->visor, nullptr);
}

// An empty part brings no separator with it: without a city, Monaco and the street are joined by a
// single ", ", and a street alone has none in front.
TEST_F(MapSmallPages, WhereIAmJoinsTheAddressPartsWithSeparators) {
    const struct {
        const char *pais, *ciudad, *calle, *texto;
    } casos[] = {
        {"Spain", "Madrid", "Gran Via", "Spain, Madrid, Gran Via"},
        {"Monaco", "", "Boulevard Albert 1er", "Monaco, Boulevard Albert 1er"},
        {"", "", "Quai Antoine 1er", "Quai Antoine 1er"},
        {"", "", "", ""},
    };
    for (const auto& c : casos) {
        servicios.hayGeocode = true;
        servicios.pais = c.pais;
        servicios.ciudad = c.ciudad;
        servicios.calle = c.calle;
        auto* page = new TPageWhereIAm(maptest::App());
        engine->ShowPage(page, nullptr, false);
        // Emptied before the load, so the layout's own text cannot be mistaken for a result, above
        // all in the last case, which expects an empty label.
        page->lblCurrentAddress->label = "";
        TPDAUIEngineCommand load(nullptr, "load");
        page->OnCommand(load);
        EXPECT_STREQ(page->lblCurrentAddress->label.c_str(), c.texto) << c.texto;
    }
}

} // namespace
