// The show-in-map page over the map pages' application with the element map services answered by the test:
// the viewer's state while shown and after every way out, the centring at load and first paint, the
// auto-centre and zoom buttons, the context menu setting, the key cursor, the properties flow's results and
// the page closing when its element leaves the engine's data.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/application/page_makers.h"
#include "app/pages/places/page_show_in_map.h"
#include "app/pages/pages_registration.h"
#include "tests/app/navpages/element_map_fixture.h"

namespace {

// A fixture that opens the page on one element and drives it by commands and single paints. The
// test's map services, in mapa, record what the page asks of the viewer, and most checks read
// those records rather than the screen.
class ShowInMap : public elemmap::ElementMap {
protected:
    void SetUp() override {
        ElementMap::SetUp();
        RegisterDialogPages();
        // The waypoint counts as part of the engine's data from the start; a test that wants it
        // gone empties vivos.
        mapa.vivos.insert(&waypoint);
    }
    TPageShowInMap* Open(TElementoGPS* e) {
        // The element travels as an untyped pointer. Open takes a TElementoGPS*, so a derived
        // object is converted to that base first and the address passed on is the base's.
        auto* p = dynamic_cast<TPageShowInMap*>(CreaPagina(App(), "TPageShowInMap", {static_cast<const void*>(e)}));
        EXPECT_NE(p, nullptr);
        if (p) engine->ShowPage(p, nullptr, false);
        return p;
    }
    // Painting straight to the canvas, outside the engine's loop, makes each call exactly one
    // paint, which the centring counts rely on.
    void PaintPage(TPageShowInMap* p) { p->Paint(canvas.device.dc, 0, 0); }
    static int Send(TPageShowInMap* p, const char* name, int result = 0) {
        TPDAUIEngineCommand c(nullptr, name);
        c.result = uint8_t(result);
        p->OnCommand(c);
        return c.handled;
    }
    bool OnStack(TPDAUIEngineElementPage* p) const { return engine->pages.Busca(p) >= 0; }

    mapctl::ObjetoPrueba waypoint{"Port Hercule", false};
};

TEST_F(ShowInMap, StateTwentyWhileShownAndZeroAfterEveryExit) {
    for (const char* salida : {"ok", "cancel", "gotoMap"}) {
        TPageShowInMap* p = Open(&waypoint);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(mapa.estado, 20) << salida;
        Send(p, salida);
        EXPECT_EQ(mapa.estado, 0) << salida;
        EXPECT_TRUE(p->closing) << salida;
        EXPECT_EQ(p->result, std::string(salida) == "cancel" ? 0 : 1) << salida;
        // The exits only mark the page; this call takes it off the stack. The page's fields are
        // therefore read before it, and afterwards just the pointer is looked up.
        engine->CloseMarkedPages(false);
        EXPECT_FALSE(OnStack(p)) << salida;
    }
}

TEST_F(ShowInMap, ClosedFromAboveItPutsTheViewerBack) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(mapa.estado, 20);
    // No command reaches the page on this way out, so the viewer's state has to be restored by the
    // closing itself and not by a command handler.
    engine->ClosePagesAbove(0, nullptr);
    engine->CloseMarkedPages(false);
    EXPECT_FALSE(OnStack(p));
    EXPECT_EQ(mapa.estado, 0);
}

TEST_F(ShowInMap, CentresAtLoadAndFirstPaintThenAnimatedAfterChangeAutoCenter) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    // One centring is already recorded before any paint.
    ASSERT_EQ(mapa.De(123).size(), 1u);
    EXPECT_EQ(mapa.De(123)[0].elemento, &waypoint);
    PaintPage(p);
    ASSERT_EQ(mapa.De(123).size(), 2u);
    EXPECT_EQ(mapa.De(123)[1].argumento, "");
    PaintPage(p);
    // A further paint adds no centring; otherwise the map would jump back each time the user moved
    // it.
    EXPECT_EQ(mapa.De(123).size(), 2u);
    Send(p, "changeAutoCenter");
    PaintPage(p);
    ASSERT_EQ(mapa.De(123).size(), 3u);
    // The centring the user asks for is animated, unlike the one of the first paint, whose
    // argument is empty.
    EXPECT_EQ(mapa.De(123)[2].argumento, "forceAnimation");
    EXPECT_EQ(mapa.De(123)[2].elemento, &waypoint);
}

TEST_F(ShowInMap, AutoCentreButtonFollowsTheElementAndTheZoomSetting) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->btnAutoCenter, nullptr);
    mapa.descentrado = false;
    PaintPage(p);
    EXPECT_FALSE(p->btnAutoCenter->visible);
    mapa.descentrado = true;
    PaintPage(p);
    EXPECT_TRUE(p->btnAutoCenter->visible);
    // The element is still off centre, so the setting alone hides the button here.
    Config().UIPageMapShowZoomButtons = false;
    PaintPage(p);
    EXPECT_FALSE(p->btnAutoCenter->visible);
    Send(p, "ok");
    engine->CloseMarkedPages(false);
    TPageShowInMap* q = Open(&waypoint);
    ASSERT_NE(q, nullptr);
    // The new page has not been painted yet: the zoom buttons take the setting when the page
    // opens.
    EXPECT_FALSE(q->btnZoomIn->visible);
    EXPECT_FALSE(q->btnZoomOut->visible);
}

TEST_F(ShowInMap, ZoomButtonsEnabledAsTheViewerSays) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    // The viewer lists the commands it refuses: 101 goes with zooming in and 102 with zooming out.
    // The second list replaces the first, so the zoom-in button must come back as well.
    mapa.deshabilitadas = {101};
    PaintPage(p);
    EXPECT_FALSE(p->btnZoomIn->enabled);
    EXPECT_TRUE(p->btnZoomOut->enabled);
    mapa.deshabilitadas = {102};
    PaintPage(p);
    EXPECT_TRUE(p->btnZoomIn->enabled);
    EXPECT_FALSE(p->btnZoomOut->enabled);
}

TEST_F(ShowInMap, LongPressOpensNothingWhenContextMenusAreOff) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    Config().UIPageMapCanShowContextMenu = false;
    const int paginas = engine->pages.Count();
    Send(p, "showContextMenu");
    EXPECT_EQ(engine->pages.Count(), paginas);
    // With the setting off, the viewer is neither paused nor given the focus, so nothing has to be
    // undone later.
    EXPECT_TRUE(mapa.pausas.empty());
    EXPECT_EQ(mapa.focos, 0);
    Config().UIPageMapCanShowContextMenu = true;
    Send(p, "showContextMenu");
    EXPECT_EQ(engine->pages.Count(), paginas + 1);
    ASSERT_EQ(mapa.pausas.size(), 1u);
    EXPECT_TRUE(mapa.pausas[0]);
    EXPECT_EQ(mapa.focos, 1);
    // The menu's end is what resumes the viewer: the pauses recorded are true, then false.
    Send(p, "showContextMenuEnd");
    ASSERT_EQ(mapa.pausas.size(), 2u);
    EXPECT_FALSE(mapa.pausas[1]);
}

TEST_F(ShowInMap, CancelWithTheKeyCursorOnOnlySwitchesItOff) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    mapa.cursor = true;
    // The first "cancel" is spent on the cursor and leaves the page and the viewer's state alone;
    // the second one closes.
    Send(p, "cancel");
    EXPECT_FALSE(mapa.cursor);
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(mapa.estado, 20);
    Send(p, "cancel");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(mapa.estado, 0);
}

TEST_F(ShowInMap, PropertiesFlowEndsByExitAndRouteOverview) {
    // Going to the map ends the flow with 2 whatever the overview setting. "cancel" ends it with 0
    // only when the overview is on (3 here), and "ok" does not end it even with the setting at 1.
    const struct {
        const char* exit;
        int overview;
        int ended; // -1: not ended
    } casos[] = {{"gotoMap", 0, 2}, {"gotoMap", 1, 2}, {"cancel", 0, -1}, {"cancel", 3, 0}, {"ok", 1, -1}};
    for (const auto& c : casos) {
        Config().Show_Route_Overview = c.overview;
        // Cleared on each pass, so that a size of 1 means this exit alone reported an end.
        mapa.fines.clear();
        TPageShowInMap* p = Open(&waypoint);
        ASSERT_NE(p, nullptr);
        Send(p, c.exit);
        if (c.ended < 0) {
            EXPECT_TRUE(mapa.fines.empty()) << c.exit << " " << c.overview;
        } else {
            ASSERT_EQ(mapa.fines.size(), 1u) << c.exit << " " << c.overview;
            EXPECT_EQ(mapa.fines[0].first, &waypoint);
            EXPECT_EQ(mapa.fines[0].second, c.ended);
        }
        engine->CloseMarkedPages(false);
    }
}

TEST_F(ShowInMap, GotoMapClosesEveryPageAboveTheRoot) {
    auto* encima = new executor_test::PaginaEco("pageBelow");
    engine->ShowPage(encima, nullptr, false);
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    Send(p, "gotoMap");
    engine->CloseMarkedPages(false);
    // Only the root is left: the page beneath the map page has gone too, although the command was
    // sent to the upper one.
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(ShowInMap, EnterSwitchesTheKeyCursorOnExceptOnZundaSkins) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    bool handled = false, suppressed = false;
    // The skin's full name is "zundaNight", so the exception goes by the family and not by one
    // exact name.
    engine->skin.name = "zundaNight";
    p->OnKeyDown(13, handled, suppressed);
    EXPECT_FALSE(mapa.cursor);
    engine->skin.name = "default";
    // Reset so that the true checked below can only come from the second key press.
    handled = false;
    p->OnKeyDown(13, handled, suppressed);
    EXPECT_TRUE(mapa.cursor);
    EXPECT_TRUE(handled);
}

TEST_F(ShowInMap, ClosesWithZeroWhenItsElementLeavesTheData) {
    TPageShowInMap* p = Open(&waypoint);
    ASSERT_NE(p, nullptr);
    PaintPage(p);
    const size_t centrados = mapa.De(123).size();
    mapa.vivos.clear();
    // The data changes first and the notice follows, because the page looks for its element when
    // the notice arrives.
    Send(p, "orvanEngine_datosModificados");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
    EXPECT_EQ(mapa.estado, 0);
    EXPECT_EQ(p->element, nullptr);
    // A page marked as closing can still be painted before it leaves the stack. With its element
    // set to null it must not ask the viewer to centre on it.
    PaintPage(p);
    EXPECT_EQ(mapa.De(123).size(), centrados);
}

TEST_F(ShowInMap, AnUntrackedElementIsNeverTakenForDead) {
    // This element was never in vivos, so not finding it there proves nothing; the waypoint was
    // there when its page opened and then went missing.
    mapctl::ObjetoPrueba resultado{"search result", false};
    TPageShowInMap* p = Open(&resultado);
    ASSERT_NE(p, nullptr);
    Send(p, "orvanEngine_datosModificados");
    EXPECT_FALSE(p->closing);
}

TEST_F(ShowInMap, ThirdLayoutSkinsGetTheFourBottomBarTools) {
    engine->skin.name = "zirudazuDay";
    TPageShowInMap* p = Open(&waypoint);
    // The layout is settled once the page is made, so the name is put back at once, before an
    // ASSERT could leave the test early.
    engine->skin.name = "default";
    ASSERT_NE(p, nullptr);
    auto* bar = dynamic_cast<TPDAUIEngineElementBox*>(p->usercontrolBottomBar);
    ASSERT_NE(bar, nullptr);
    bool cancel = false, gotoMap = false;
    // The lambda calls itself to go down into nested boxes, which needs a named std::function
    // captured by reference.
    std::function<void(TPDAUIEngineElement*)> walk = [&](TPDAUIEngineElement* e) {
        if (e->onCommand == "cancel") cancel = true;
        if (e->onCommand == "gotoMap") gotoMap = true;
        if (auto* b = dynamic_cast<TPDAUIEngineElementBox*>(e))
            for (int i = 0; i < b->children.Count(); ++i)
                walk(b->children[i]);
    };
    walk(bar);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(gotoMap);
}

} // namespace
