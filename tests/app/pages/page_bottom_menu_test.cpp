// The bottom-button menu of the "talvex" skins and the plain list menu of the "android" skins: the bottom
// button chosen at load, the page cut that counts hidden entries, off-road icons, the rebuilds after 600 and
// after a rotation; the list menu's levels as pages of their own and rows the engine reports invisible.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/button.h"
#include "app/elements/list_box.h"
#include "menu_fixture.h"

namespace {

using namespace menutest;

// Drives the two menu pages through the shared menu fixture. A test first shapes the menu tree
// under main, then opens the page, sends it commands and reads the page's own fields, so changes
// to the tree, the skin or the engine's replies have to come before Abre. TalvexMenu checks a page
// that shows one submenu as a grid under bottom buttons and redraws itself in place. RawMenu
// checks lists where each submenu level is a further page on the engine's stack.
class TalvexMenu : public Menus {
protected:
    // The base goes first because it supplies engine and main. Three root entries give the three
    // bottom buttons: submenus of 3 and 20 entries and the plain command 600. release() gives each
    // list up to its menu entry, which holds it as submenu.
    void SetUp() override {
        Menus::SetUp();
        engine->skin.name = "talvex-test";
        main->Anyade_Popup("First", Lista(3, 7000).release(), 3001);
        main->Anyade_Popup("Second", Lista(20, 7100).release(), 3002);
        main->Anyade_Comanda(600, false, "Reload");
    }
    TPageMenuTalvex* Abre() { return Menu<TPageMenuTalvex>("TPageMenuTalvex", {int64_t(-1)}); }
    // The cast yields null for a null element or one that is no button, and both then count as not
    // pressed.
    static bool Pulsado(TPDAUIEngineElement* e) {
        auto* b = dynamic_cast<TPDAUIEngineElementButton*>(e);
        return b && b->held;
    }
};

TEST_F(TalvexMenu, TheSecondBottomButtonIsChosenAtLoadAndTwentyEntriesMakeThreePages) {
    TPageMenuTalvex* m = Abre();
    ASSERT_EQ(Hijos(m->boxButtons), 3);
    EXPECT_FALSE(Pulsado(Hijo(m->boxButtons, 0)));
    EXPECT_TRUE(Pulsado(Hijo(m->boxButtons, 1)));
    EXPECT_EQ(m->lists.back(), (*main)[1].submenu.get());
    EXPECT_EQ(m->pageCount, 3);
    // Eight entries fit on a page because the ninth cell holds the next-page command: 20 entries
    // fall into 8, 8 and 4.
    const int entradas[] = {8, 8, 4};
    for (int p = 0; p < 3; ++p) {
        int n = 0;
        // A cell without an entry comes back as null, so only the others count.
        for (const TItemComanda* e : Entradas(m, m->boxMenuItems))
            n += e ? 1 : 0;
        EXPECT_EQ(n, entradas[p]) << p;
        ASSERT_EQ(Hijos(m->boxMenuItems), 9);
        EXPECT_EQ(Hijo(m->boxMenuItems, 8)->onCommand, "showNextPage");
        Envia(m, "showNextPage");
    }
    // The third "showNextPage" wraps round: pages 0, 1, 2 and then 0 again.
    EXPECT_EQ(m->currentPage, 0);
    EXPECT_TRUE(m->boxButtons->visible);
    EXPECT_FALSE(m->boxBack->visible);
}

TEST_F(TalvexMenu, HiddenEntriesCountForTheCutAndLeaveTheirCellEmpty) {
    (*(*main)[1].submenu)[2].view = "hidden";
    TPageMenuTalvex* m = Abre();
    EXPECT_EQ(m->pageCount, 3);
    // The page count alone proves little, since 19 entries would need three pages as well. The
    // cells decide it: cell 2 is empty and entry 3 still sits in cell 3 instead of moving up.
    std::vector<const TItemComanda*> e = Entradas(m, m->boxMenuItems);
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[2], nullptr);
    EXPECT_EQ(e[3], &(*(*main)[1].submenu)[3]);
}

TEST_F(TalvexMenu, OffRoadIconsAreUsedWhereTheSkinHasThem) {
    (*(*main)[1].submenu)[0].command = 202;
    for (int modo : {0, 1}) {
        Config().OffRoadOnRoadMode2 = modo;
        TPageMenuTalvex* m = Abre();
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(Caja(m, m->boxMenuItems, 202));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(b->FindElementById("imgImage", false)->image.c_str()),
                  modo == 0 ? "pageMenuIcon202OffRoad" : "pageMenuIcon202");
        // A command without an off-road icon keeps its own.
        auto* otra = dynamic_cast<TPDAUIEngineElementBox*>(Caja(m, m->boxMenuItems, 7101));
        EXPECT_EQ(std::string(otra->FindElementById("imgImage", false)->image.c_str()), "pageMenuIcon7101");
        // The page must be off the stack before the next mode opens its own.
        Envia(m, "returnToMap");
        Tick();
    }
}

TEST_F(TalvexMenu, AReplyFor600RebuildsEvenOnFailure) {
    TPageMenuTalvex* m = Abre();
    const uint32_t antes = m->loadTime;
    // The clock moves on so that a rebuild stamps a different loadTime; at the same instant a
    // rebuilt page would look untouched.
    engine->now += 5000;
    // The reply of a failed 600 (which opens the status page) for the entry that ran.
    m->entries.push_back(&(*main)[2]);
    TPDAUIEngineCommand reply(m, "menuItemClickedEnd");
    reply.result = 0;
    m->OnCommand(reply);
    EXPECT_NE(m->loadTime, antes) << "rebuilt";
    EXPECT_FALSE(m->closing);
}

TEST_F(TalvexMenu, ARotationPressesTheWalksBottomButtonAgain) {
    TPageMenuTalvex* m = Abre();
    // The page learns which bottom button was tapped from the command's sender, so the command is
    // built with button 0 as its sender.
    TPDAUIEngineCommand first(Hijo(m->boxButtons, 0), "menuItemBottomClicked");
    m->OnCommand(first);
    ASSERT_EQ(m->titles.front(), "First");
    // A fresh load presses the second button, so finding the first one held shows that the walk
    // was kept.
    m->Reload();
    EXPECT_TRUE(Pulsado(Hijo(m->boxButtons, 0)));
    EXPECT_FALSE(Pulsado(Hijo(m->boxButtons, 1)));
    EXPECT_EQ(m->lists.back(), (*main)[0].submenu.get());
    Envia(m, "cancel");
    EXPECT_TRUE(m->closing) << "cancel at the first submenu level closes";
}

// ---- The plain list menu

class RawMenu : public Menus {
protected:
    TPageMenuRaw* Abre() { return Menu<TPageMenuRaw>("TPageMenuRaw", {int64_t(0)}); }
    static TPDAUIEngineElementListBox* L(TPageMenuRaw* p) {
        return dynamic_cast<TPDAUIEngineElementListBox*>(p->lstItems);
    }
};

TEST_F(RawMenu, ASubmenuRowOpensALevelOfItsOwnAndCancelReturns) {
    main->Anyade_Popup("Group", Lista(4, 7100).release(), 3001);
    main->Anyade_Comanda(7001, false, "Run");
    TPageMenuRaw* m = Abre();
    ASSERT_EQ(L(m)->items.Count(), 2);
    EXPECT_TRUE(L(m)->items[0]->description.IsEmpty()) << "rows carry no filler description";
    // "ok" acts on the selected row, so the index is set before each one: row 0 is the group, row
    // 1 the command.
    L(m)->selectedIndex = 0;
    Envia(m, "ok");
    auto* segunda = dynamic_cast<TPageMenuRaw*>(engine->TopPage());
    ASSERT_NE(segunda, nullptr);
    ASSERT_NE(segunda, m);
    EXPECT_EQ(std::string(segunda->lblTitle->label.c_str()), "Group");
    EXPECT_EQ(L(segunda)->items.Count(), 4);
    Envia(segunda, "cancel");
    Tick();
    EXPECT_EQ(engine->TopPage(), m);
    EXPECT_EQ(L(m)->items.Count(), 2);
    // A command row runs and the page stays.
    L(m)->selectedIndex = 1;
    Envia(m, "ok");
    EXPECT_EQ(App().viewerCalls.back().command, 7001);
    EXPECT_FALSE(m->closing);
    // Every level closes on the way back to the map.
    L(m)->selectedIndex = 0;
    Envia(m, "ok");
    // The command goes to the submenu's page on top, yet the page below it has to close too.
    Envia(engine->TopPage(), "returnToMap");
    Tick();
    EXPECT_EQ(engine->TopPage(), root);
}

TEST_F(RawMenu, RowsReportedInvisibleStayInTheListHidden) {
    main->Anyade_Comanda(7001, false, "Shown");
    main->Anyade_Comanda(7002, false, "Gone");
    // The state is keyed by command number and set before the page opens, as the rows take their
    // visibility from it.
    App().states[7002] = {0, 0, false, true};
    TPageMenuRaw* m = Abre();
    ASSERT_EQ(L(m)->items.Count(), 2);
    EXPECT_TRUE(L(m)->items[0]->visible);
    EXPECT_FALSE(L(m)->items[1]->visible);
    EXPECT_EQ(L(m)->CountVisibleItems(), 1);
}

} // namespace
