// The viewer gadget on the map page: the run's first paint draws nothing, a tap with the tool bars hidden
// shows them and still ends the viewer's click, the viewer gets the button + 1 and screen coordinates, a
// wheel below the element zooms about its middle, the own position follows the skin's position texts (two
// numbers serve both orientations), drops and double clicks.
#include <gtest/gtest.h>

#include "map_fixture.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using maptest::App;
using maptest::MapPages;

// Reaches the map page's viewer gadget and calls its event methods directly; what the gadget
// passes on is then read back from the records in App(), such as paints, pointer, wheels, focused
// and dropped.
class ViewerGadget : public MapPages {
protected:
    // Starts the application on first use, when there is no root yet. Without a map page it gives
    // null, so each test asserts the pointer before using it.
    TGadgetVisor2D* Gadget() {
        if (!root) Start();
        return Map() ? Map()->visor : nullptr;
    }
    // dx and dy are the release's distance from the press. No move event is sent in between, and
    // handled carries back what OnMouseUp decided.
    static void Tap(TGadgetVisor2D* g, int x, int y, int dx, int dy, bool& handled) {
        g->OnMouseDown(x, y, 0, 0, 0);
        g->OnMouseUp(x + dx, y + dy, 0, handled);
    }
};

TEST_F(ViewerGadget, TheRunsFirstPaintDrawsNothingAndTheNextDrawsTheMap) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    // The first-paint state belongs to the class, not to one gadget, so it is reset here;
    // otherwise a paint made earlier in the same process could already have used it up.
    TGadgetVisor2D::ReiniciaPinturas();
    App().paints.clear();
    rastertest::DispositivoDe<> device(64, 64, TColorIG(0, 0, 0));
    g->Paint(device.dc, 0, 0);
    EXPECT_TRUE(App().paints.empty());
    // Set after the swallowed first paint, so that the second one finds the flag, counts as a
    // quick paint and clears it.
    App().quickMapPaint = true;
    g->Paint(device.dc, 0, 0);
    ASSERT_EQ(App().paints.size(), 1u);
    EXPECT_EQ(App().quickPaints, 1);
    EXPECT_FALSE(App().quickMapPaint) << "the quick paint is cleared once used";
}

TEST_F(ViewerGadget, ATapWithTheBarsHiddenShowsThemAndStillEndsTheClick) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(App().toolBarsShown);
    // Starts as true so that the false expected below must have been written by OnMouseUp.
    bool handled = true;
    // Tolerance 10: a tap moves less than 20 pixels.
    Tap(g, 100, 100, 19, -19, handled);
    EXPECT_TRUE(App().toolBarsShown);
    EXPECT_FALSE(handled);
    ASSERT_FALSE(App().pointer.empty());
    EXPECT_EQ(App().pointer.back().kind, 'u');
    // Button 0 reaches the viewer as 1.
    EXPECT_EQ(App().pointer.back().flags, 1);
    EXPECT_GE(App().pointerEnds, 1);
    // With the bars shown the same tap is only a click.
    App().pointer.clear();
    Tap(g, 100, 100, 3, 3, handled);
    EXPECT_TRUE(App().toolBarsShown);
    // One press and one release, with the bars left as they were.
    ASSERT_EQ(App().pointer.size(), 2u);
    EXPECT_EQ(App().pointer[1].kind, 'u');
    // A release 20 pixels away is no tap.
    App().toolBarsShown = false;
    // Exactly 20 is already too far, while 19 in both directions above still counted as a tap.
    Tap(g, 100, 100, 20, 0, handled);
    EXPECT_FALSE(App().toolBarsShown);
}

// A long press on the map gives the viewer's focus to what lies under the press (in the viewer's own
// coordinates) before the map's context menu opens; with context menus off neither happens.
TEST_F(ViewerGadget, ALongPressFocusesWhatLiesUnderItBeforeTheContextMenu) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    const bool antes = bool(Config().UIPageMapCanShowContextMenu);
    // Both passes start from emptied records, so the pass with menus on cannot be satisfied by
    // leftovers.
    for (bool menus : {false, true}) {
        Config().UIPageMapCanShowContextMenu = menus;
        App().focused.clear();
        RegistroPaginasProvisionales().clear();
        bool handled = false;
        g->OnContextMenu(40, 30, handled);
        // The long press is reported as handled even when no menu opens.
        EXPECT_TRUE(handled);
        if (!menus) {
            EXPECT_TRUE(App().focused.empty());
            EXPECT_TRUE(RegistroPaginasProvisionales().empty());
            continue;
        }
        ASSERT_EQ(App().focused.size(), 1u);
        // The press at (40, 30) is relative to the gadget; the focus call gets it moved by the
        // corner of screenRect.
        EXPECT_EQ(App().focused[0].first, 40 + g->screenRect.left);
        EXPECT_EQ(App().focused[0].second, 30 + g->screenRect.top);
        ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
        EXPECT_EQ(RegistroPaginasProvisionales()[0].clase, "TPageContextMenu");
    }
    Config().UIPageMapCanShowContextMenu = antes;
    CloseAbove();
}

TEST_F(ViewerGadget, TheViewerGetsScreenCoordinatesAndTheButtonPlusOne) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    // With the bars already shown, the short release below is not taken as the tap that shows
    // them.
    App().toolBarsShown = true;
    bool handled = false;
    g->OnMouseDown(10, 20, 1, 0, 0);
    g->OnMouseMove(15, 25, 1, 0, 0);
    g->OnMouseUp(15, 25, 1, handled);
    // Press, move and release arrive as one record each, and all three carry 2 for button 1.
    ASSERT_EQ(App().pointer.size(), 3u);
    for (const maptest::Puntero& p : App().pointer)
        EXPECT_EQ(p.flags, 2) << p.kind;
    EXPECT_EQ(App().pointer[0].x, 10 + g->screenRect.left);
    EXPECT_EQ(App().pointer[0].y, 20 + g->screenRect.top);
    EXPECT_FALSE(handled) << "only the first button reports a moved release";
    // The same gesture with the first button: a move to x = 40 before the release makes handled
    // true.
    g->OnMouseDown(10, 20, 0, 0, 0);
    g->OnMouseMove(40, 20, 0, 0, 0);
    g->OnMouseUp(40, 20, 0, handled);
    EXPECT_TRUE(handled);
    g->OnMouseDown(10, 20, 0, 0, 0);
    // This release is 190 pixels from its press, but unlike the drag above no OnMouseMove came
    // between, and handled goes back to false.
    g->OnMouseUp(200, 20, 0, handled);
    EXPECT_FALSE(handled);
}

TEST_F(ViewerGadget, AWheelBelowTheElementZoomsAboutItsVerticalMiddle) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    // This y lies 50 pixels past the gadget's height and top margin. The wheel step also changes
    // sign on its way to the viewer: 2 arrives as -2, and -1 as 1.
    g->OnMouseWheel(30, g->height + g->margin.topPixels + 50, 2);
    g->OnMouseWheel(30, 10, -1);
    ASSERT_EQ(App().wheels.size(), 2u);
    EXPECT_EQ(App().wheels[0].flags, -2);
    // The replaced y is half the height as it stands, without screenRect.top, whereas x and the y
    // of the second wheel are moved to screen coordinates.
    EXPECT_EQ(App().wheels[0].y, g->height / 2);
    EXPECT_EQ(App().wheels[0].x, 30 + g->screenRect.left);
    EXPECT_EQ(App().wheels[1].flags, 1);
    EXPECT_EQ(App().wheels[1].y, 10 + g->screenRect.top);
}

// A position text and an orientation, with the point expected from them.
struct CasoPosicion {
    const char* texto;
    bool landscape;
    int x, y; // in a rectangle (100, 50)-(300, 450)
};

// Needs no map page, because PosicionAlternativa is static and works from its arguments alone.
class CarPosition : public ::testing::TestWithParam<CasoPosicion> {};

TEST_P(CarPosition, PlacesTheOwnPosition) {
    const CasoPosicion& c = GetParam();
    // The numbers are percentages of the rectangle, here 200 wide and 400 high. For "10;20;30;40"
    // portrait takes the first pair, 100 + 20 = 120 and 50 + 80 = 130; landscape takes the second,
    // 100 + 60 = 160 and 50 + 160 = 210.
    const TPointIG p = TGadgetVisor2D::PosicionAlternativa(c.texto, TRectIG(100, 50, 300, 450), c.landscape);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
}

// A text that cannot be read as a whole gives the rectangle's top left corner: "50;abc" does not
// keep its valid 50, and a trailing separator spoils "50;70;". Values outside 0 to 100 are not
// clamped, so "-10;150" lands outside the rectangle at 100 - 20 = 80 and 50 + 600 = 650.
INSTANTIATE_TEST_SUITE_P(
    Texts, CarPosition,
    ::testing::Values(CasoPosicion{"10;20;30;40", false, 120, 130}, CasoPosicion{"10;20;30;40", true, 160, 210},
                      // Two numbers serve both orientations (the skins' own default form).
                      CasoPosicion{"50;70", false, 200, 330}, CasoPosicion{"50;70", true, 200, 330},
                      CasoPosicion{"x;y;z", false, 100, 50}, CasoPosicion{"1e9;-5;;", true, 100, 50},
                      CasoPosicion{"", false, 100, 50}, CasoPosicion{"50;70;", false, 100, 50},
                      CasoPosicion{"50;abc", false, 100, 50}, CasoPosicion{"-10;150", false, 80, 650}));

TEST_F(ViewerGadget, BoundsTellTheEngineWhereTheOwnPositionIs) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    App().anchorCalls = 0;
    engine->skin.carMapPosition = "50;70";
    // The bounds are the ones the gadget already has; setting them again must still report the
    // position once. The skin's text is changed before this call because it is read during it.
    g->SetBounds(g->left, g->top, g->width, g->height);
    ASSERT_EQ(App().anchorCalls, 1);
    const TRectIG r = g->screenRect;
    EXPECT_EQ(App().ahead.x, r.left + 50 * (r.right - r.left) / 100);
    EXPECT_EQ(App().ahead.y, r.top + 70 * (r.bottom - r.top) / 100);
    EXPECT_EQ(App().normal.x, App().ahead.x);
    // The normal position shares the x of the one ahead but sits at half the height, whatever the
    // skin's second number says.
    EXPECT_EQ(App().normal.y, r.top + (r.bottom - r.top) / 2);
}

TEST_F(ViewerGadget, AnEmptyDropIsRefusedAndAQueryOpensNothing) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->OnDrop(5, 5, "", nullptr, false));
    EXPECT_FALSE(g->OnDrop(5, 5, nullptr, nullptr, true));
    // With the last argument true the call only asks whether the drop would be accepted: the
    // answer is yes, yet nothing is recorded as dropped.
    EXPECT_TRUE(g->OnDrop(5, 5, "/data/a.gpx\n", nullptr, true));
    EXPECT_TRUE(App().dropped.empty());
    // The paths come in one text separated by line breaks, and each becomes an entry of its own,
    // in order.
    EXPECT_TRUE(g->OnDrop(5, 5, "/data/a.gpx\n/data/b.kml", nullptr, false));
    EXPECT_EQ(App().dropped, (std::vector<std::string>{"/data/a.gpx", "/data/b.kml"}));
}

TEST_F(ViewerGadget, DoubleClicksZoomOnlyWithTheSettingOn) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    Config().UIMouseDblClickZoom = false;
    g->OnDoubleClick(5, 5, 0);
    EXPECT_TRUE(App().pointer.empty());
    Config().UIMouseDblClickZoom = true;
    g->OnDoubleClick(5, 5, 0);
    ASSERT_EQ(App().pointer.size(), 1u);
    // A double click is passed on as a single record of its own kind, not as a press and a
    // release.
    EXPECT_EQ(App().pointer[0].kind, 'c');
}

TEST_F(ViewerGadget, AReleaseInMapState19RaisesTheCommandInsteadOfAClick) {
    TGadgetVisor2D* g = Gadget();
    ASSERT_NE(g, nullptr);
    // The bars start shown so that the switch made by the command can be seen as a change to
    // hidden.
    App().toolBarsShown = true;
    App().mapState = TGadgetVisor2D::kEstadoComandaAlSoltar;
    bool handled = false;
    g->OnMouseDown(10, 10, 0, 0, 0);
    // The release is 50 pixels from the press, too far for a tap, so the command can only come
    // from the map state.
    g->OnMouseUp(60, 10, 0, handled);
    EXPECT_FALSE(App().toolBarsShown) << "the tap's command switched the bars";
    for (const maptest::Puntero& p : App().pointer)
        EXPECT_NE(p.kind, 'u');
}

} // namespace
