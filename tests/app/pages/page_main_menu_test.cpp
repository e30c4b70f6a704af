// The main menu pages: the cut of a level into pages of the skin's table (every visible entry reachable), the
// title, the walk into submenus and back, what a command's result does, the leave-submenu command, list
// mode, the header's road buttons, the icons of the 3D switch and of inverse entries, the third layout, a
// re-read of the command files while the menu is open, and lists that are too long, too deep or empty.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/separator.h"
#include "app/elements/slider_box.h"
#include "app/pages/menus/page_bottom_menu.h"
#include "menu_fixture.h"

namespace {

using namespace menutest;

// Shared base for the paged-menu tests. `main` owns the root list while `M().principal` is a plain
// pointer to it, so a test that replaces `main` has to set `M().principal` again before it opens a
// menu; otherwise the pointer is left on a destroyed list.
class MainMenu : public Menus {
protected:
    // The kind travels as the page's one integer argument. The default -1 starts on the main list;
    // the id of a popup entry, such as 3007 in the title test, starts on that popup's submenu.
    TPageMenu* Abre(int kind = -1) { return Menu<TPageMenu>("TPageMenu", {int64_t(kind)}); }
};

// One row of the page-cut table: how many entries are visible and how many pages they must give.
struct CasoPaginas {
    int visibles;
    int paginas;
};

TEST_F(MainMenu, EveryVisibleEntryIsOnExactlyOnePageAndTheNextIconLeadsRoundToTheFirst) {
    // The skin's table holds I = 8 items a page (four columns of two rows): with more than I entries each page
    // shows I - 1 of them and the next-page icon.
    constexpr int I = 8;
    // The rows sit on both sides of each page boundary. Up to 8 entries fit on one page; beyond
    // that the count is the entries divided by 7, rounded up: 14 give 2 pages, 15 give 3, 21 still
    // 3 and 22 give 4.
    const CasoPaginas casos[] = {{1, 1},         {I, 1},         {I + 1, 2},     {2 * I - 2, 2},
                                 {2 * I - 1, 3}, {3 * I - 3, 3}, {3 * I - 2, 4}, {4 * I - 4, 4},
                                 {4 * I - 3, 5}, {5 * I - 5, 5}, {5 * I - 4, 6}};
    for (const CasoPaginas& c : casos) {
        // Replacing the list destroys the old one. That is possible here because the menu of the
        // previous pass was closed and ticked at the end of the loop body.
        main = Lista(c.visibles);
        M().principal = main.get();
        TPageMenu* m = Abre();
        ASSERT_EQ(m->itemsPerPage, I);
        EXPECT_EQ(m->pageCount, c.paginas) << c.visibles;
        // A multiset keeps repeats, so an entry drawn on two pages counts twice; a plain set would
        // hide the duplicate.
        std::multiset<const TItemComanda*> vistas;
        // The loop sends showNextPage once per page, including from the last one. After the final
        // pass the menu must therefore have wrapped to page 0, which is checked below the loop.
        for (int p = 0; p < m->pageCount; ++p) {
            EXPECT_EQ(m->currentPage, p);
            const int hijos = Hijos(m->boxMenuItems);
            if (c.paginas == 1) {
                EXPECT_EQ(hijos, c.visibles);
            } else {
                // Every page fills the table up to the next-page icon in the last cell.
                ASSERT_EQ(hijos, I) << c.visibles << " page " << p;
                // A tap on this cell sends the same command that the loop sends by hand.
                EXPECT_EQ(Hijo(m->boxMenuItems, I - 1)->onCommand, "showNextPage");
                const std::string titulo = m->Title().c_str();
                // The blanks on both sides are part of the pattern: " 1/2 " cannot be found inside
                // a longer number such as 11/2 or 1/20.
                const std::string pagina = " " + std::to_string(p + 1) + "/" + std::to_string(c.paginas) + " ";
                EXPECT_NE(titulo.find(pagina), std::string::npos) << titulo;
            }
            // Children that stand for no entry, such as the next-page icon, come back as null and
            // are left out of the tally.
            for (const TItemComanda* e : Entradas(m, m->boxMenuItems))
                if (e) vistas.insert(e);
            Envia(m, "showNextPage");
        }
        EXPECT_EQ(m->currentPage, 0) << "the next icon of the last page shows the first";
        // The total and the per-entry counts work together: every entry seen exactly once, and a
        // total equal to the number of entries, leaves no room for a missing, repeated or foreign
        // one.
        EXPECT_EQ(int(vistas.size()), c.visibles) << c.visibles;
        // Entries are compared by address, so the boxes must refer to the very items of the open
        // list and not to equal copies.
        for (int i = 0; i < main->Count(); ++i)
            EXPECT_EQ(vistas.count(&(*main)[i]), 1u) << c.visibles << " entry " << i;
        Envia(m, "returnToMap");
        Tick();
    }
}

// The cut is plain arithmetic in static functions, so this test needs neither the fixture nor an
// open menu.
TEST(MainMenuCut, ATableOfOneCellCutsAsOneOfTwo) {
    // A page of one cell would cut in steps of zero: the cut takes at least two items per page.
    for (int visibles : {0, 1, 2, 3, 7})
        EXPECT_EQ(TPageMenu::PageCount(visibles, 1), TPageMenu::PageCount(visibles, 2)) << visibles;
    // With two cells, one goes to the next-page icon, so each page advances by a single entry and
    // seven entries need seven pages.
    EXPECT_EQ(TPageMenu::PageCount(7, 2), 7);
    // Twenty entries in pages of at most nine need three pages, for example 9 + 9 + 2.
    EXPECT_EQ(TPageMenuTalvex::PageCountAll(20, 9), 3);
}

TEST_F(MainMenu, AHiddenEntryCountsForTheCutButIsNotDrawnAndAnInvisibleOneDoesNotCount) {
    // Ten entries exceed the eight cells, so the first page covers entries 0 to 6 and keeps its
    // last cell for the next-page icon.
    main = Lista(10);
    M().principal = main.get();
    (*main)[3].view = "hidden";
    TPageMenu* m = Abre();
    EXPECT_EQ(m->pageCount, 2);
    // Page 1 of the skin's eight cells: seven entries in the cut, one hidden: six icons, a filler box and the
    // next-page icon.
    std::vector<const TItemComanda*> e = Entradas(m, m->boxMenuItems);
    ASSERT_EQ(e.size(), 8u);
    // Entry 3 is skipped when drawing, so cells 0 to 5 hold entries 0, 1, 2, 4, 5 and 6. The empty
    // box in cell 6 proves that the hidden entry used up a place in the cut; otherwise entry 7
    // would stand there.
    EXPECT_EQ(e[5], &(*main)[6]);
    EXPECT_EQ(e[6], nullptr);
    EXPECT_EQ(Hijo(m->boxMenuItems, 7)->onCommand, "showNextPage");
    Envia(m, "returnToMap");
    Tick();

    // Reported invisible: not counted, so nine entries with one invisible fit on one page.
    main = Lista(9);
    M().principal = main.get();
    // The false in third place is what makes 7004 invisible; the states of visible commands in
    // these tests have true there. Nine entries less this one are eight, exactly a full table
    // without a next-page icon.
    App().states[7004] = {1, 0, false, true};
    m = Abre();
    EXPECT_EQ(m->pageCount, 1);
}

// Also pins that a menu opened on a submenu treats that submenu as its root: cancel there closes
// it instead of climbing to the main list.
TEST_F(MainMenu, TitleJoinsTheLevelsAndTheKindChoosesTheStart) {
    auto sub = Lista(3, 7100);
    auto subsub = Lista(2, 7200);
    // The tree is built from the inside out. The popup entry takes over the released list, and
    // `sub` is null once it is released itself, so the deeper level has to be attached first.
    sub->Anyade_Popup("Deeper", subsub.release(), 7150);
    main->Anyade_Comanda(7001, false, "A");
    main->Anyade_Popup("Tools", sub.release(), 3007);
    TPageMenu* m = Abre();
    EXPECT_EQ(m->Title(), "") << "the main menu's own title is not shown";
    EXPECT_TRUE(m->btnMap->visible);
    // Raising a popup entry's box goes one level down, and the level's name is appended to the
    // title after " > ".
    Raise(Caja(m, m->boxMenuItems, 3007));
    EXPECT_EQ(m->Title(), "Tools");
    Raise(Caja(m, m->boxMenuItems, 7150));
    EXPECT_EQ(m->Title(), "Tools > Deeper");
    Envia(m, "returnToMap");
    Tick();

    m = Abre(3007);
    // The popup is entry 1 because command 7001 was added before it. The comparison is by address:
    // the menu works on the submenu owned by the main list.
    EXPECT_EQ(m->lists.back(), (*main)[1].submenu.get());
    EXPECT_EQ(m->Title(), "Tools") << "another kind shows the start level's name";
    EXPECT_FALSE(m->btnMap->visible);
    Envia(m, "cancel");
    EXPECT_TRUE(m->closing) << "cancel at the start level closes";
    Tick();

    // No popup in the list carries this id, so the lookup finds nothing and the start level falls
    // back to the main list.
    m = Abre(4321);
    EXPECT_EQ(m->lists.back(), main.get()) << "an unknown kind stays on the main list";
    EXPECT_EQ(m->titles.front(), "{H163}");
}

// `lists` holds one pointer per open level and `entries` the entry that led to each level below
// the start, so at rest `entries` is one shorter. Cancel takes one off both and starts the upper
// level at page 0, even though it was left from page 1.
TEST_F(MainMenu, CancelShowsTheFirstPageOfTheLevelAboveWithTheEnteredEntryKept) {
    for (int i = 0; i < 12; ++i)
        main->Anyade_Comanda(7000 + i, false, "X");
    // This is the thirteenth entry. Page 0 shows the first seven, so the popup is reachable only
    // after showNextPage.
    main->Anyade_Popup("Sub", Lista(3, 7100).release(), 7050);
    TPageMenu* m = Abre();
    Envia(m, "showNextPage");
    ASSERT_EQ(m->currentPage, 1);
    Raise(Caja(m, m->boxMenuItems, 7050));
    EXPECT_EQ(m->lists.size(), 2u);
    EXPECT_EQ(m->entries.size(), 1u);
    Envia(m, "cancel");
    EXPECT_EQ(m->lists.size(), 1u);
    EXPECT_TRUE(m->entries.empty());
    EXPECT_EQ(m->currentPage, 0);
    EXPECT_FALSE(m->closing);
}

// Runs the three outcomes of a command on one open menu, in this order because the last one closes
// it: 202 succeeds and keeps the menu, 7001 fails, 7001 succeeds.
TEST_F(MainMenu, ACommandThatKeepsTheMenuRefreshesInPlaceOneThatClosesClosesAndAFailureChangesNothing) {
    main->Anyade_Comanda(202, false, "Stays");
    main->Anyade_Comanda(7001, false, "Closes");
    TPageMenu* m = Abre();
    App().states[202] = {1, 0, true, true};
    Raise(Caja(m, m->boxMenuItems, 202));
    // An assertion and not an expectation: `back()` on an empty vector is undefined, so the test
    // has to stop here if nothing was called.
    ASSERT_FALSE(App().viewerCalls.empty());
    EXPECT_EQ(App().viewerCalls.back().command, 202);
    EXPECT_FALSE(m->closing);
    EXPECT_TRUE(m->ranInPlace);
    // The clicked entry is on `entries` only while its command runs. If it stayed there after the
    // reply, the next cancel would be out of step with `lists`.
    EXPECT_TRUE(m->entries.empty());

    // The check mark follows the engine's new state in place.
    App().states[202] = {1, 1, true, true};
    Raise(Caja(m, m->boxMenuItems, 202));
    // The box is looked up again after the command, since the refresh in place rebuilds the boxes
    // and a pointer taken earlier could be stale.
    TPDAUIEngineElement* caja = Caja(m, m->boxMenuItems, 202);
    auto* check = dynamic_cast<TPDAUIEngineElementBox*>(caja)->FindElementById("imgImage", false);
    EXPECT_EQ(std::string(check->image.c_str()), "pageMenuIcon202Checked");

    // From here the viewer reports failure, so 7001, which otherwise closes the menu, must leave
    // it open and drop its entry again.
    App().viewerAnswer = false;
    Raise(Caja(m, m->boxMenuItems, 7001));
    EXPECT_FALSE(m->closing) << "a failed command leaves the menu";
    EXPECT_TRUE(m->entries.empty());

    App().viewerAnswer = true;
    Raise(Caja(m, m->boxMenuItems, 7001));
    EXPECT_TRUE(m->closing);
    EXPECT_EQ(m->result, 1);
}

TEST_F(MainMenu, LeavingTheSubmenuOf3006AfterACommandRanInItRunsTheLeaveCommandOnce) {
    // The two ways out differ: cancel climbs to the main list and leaves the menu open,
    // returnToMap closes it at once. Both have to run 2462 exactly once.
    for (const char* salida : {"cancel", "returnToMap"}) {
        main = std::make_unique<TVectorComandas>();
        M().principal = main.get();
        main->Anyade_Popup("Guide", Lista(2, 202).release(), 3006);
        TPageMenu* m = Abre();
        Raise(Caja(m, m->boxMenuItems, 3006));
        // Cleared after entering the submenu, so that the count below covers only the command run
        // inside it and the way out.
        App().ran.clear();
        Raise(Caja(m, m->boxMenuItems, 202));
        ASSERT_TRUE(m->ranInPlace);
        Envia(m, salida);
        EXPECT_EQ(std::count(App().ran.begin(), App().ran.end(), 2462), 1) << salida;
        // Reached only for cancel. The second cancel leaves the start level and closes the menu,
        // and must not run 2462 again.
        if (!m->closing) {
            App().ran.clear();
            Envia(m, "cancel");
            EXPECT_EQ(std::count(App().ran.begin(), App().ran.end(), 2462), 0) << "only once";
        }
        Tick();
    }
    // Without a command run inside, leaving runs nothing.
    main = std::make_unique<TVectorComandas>();
    M().principal = main.get();
    main->Anyade_Popup("Guide", Lista(2, 202).release(), 3006);
    // Same walk as above but without raising 202, so no command has run inside the submenu when it
    // is left.
    TPageMenu* m = Abre();
    Raise(Caja(m, m->boxMenuItems, 3006));
    App().ran.clear();
    Envia(m, "cancel");
    EXPECT_EQ(std::count(App().ran.begin(), App().ran.end(), 2462), 0);
}

TEST_F(MainMenu, ListModeShowsDeeperLevelsAsAListWithoutPageNumbers) {
    // Set before the menu opens. The setting changes only the levels below the start, which is why
    // the thirteen entries of the first level are still cut into two pages.
    Config().WindowsMenus = 1;
    for (int i = 0; i < 12; ++i)
        main->Anyade_Comanda(7000 + i, false, "X");
    main->Anyade_Popup("Sub", Lista(20, 7100).release(), 7050);
    TPageMenu* m = Abre();
    EXPECT_EQ(m->pageCount, 2) << "the start level stays paged";
    Envia(m, "showNextPage");
    Raise(Caja(m, m->boxMenuItems, 7050));
    EXPECT_TRUE(m->boxSubMenuItems->visible);
    EXPECT_FALSE(m->boxMenuItems->visible);
    // All twenty rows are in the one list, without a next-page icon, and the title accordingly
    // carries no page number.
    EXPECT_EQ(Hijos(m->boxSubMenuItems), 20);
    EXPECT_EQ(m->Title(), "Sub");
}

TEST_F(MainMenu, SeparatorsDivideListRowsAndAreNoTilesInTheTable) {
    // Separators first, doubled and last: the table shows only the commands; a list shows one divider
    // between the two groups.
    auto sub = std::make_unique<TVectorComandas>();
    sub->Anyade_Comanda(COMANDA_SEPARADOR);
    sub->Anyade_Comanda(7101, false, "A");
    sub->Anyade_Comanda(7102, false, "B");
    sub->Anyade_Comanda(COMANDA_SEPARADOR);
    sub->Anyade_Comanda(COMANDA_SEPARADOR);
    sub->Anyade_Comanda(7103, false, "C");
    sub->Anyade_Comanda(COMANDA_SEPARADOR);
    main->Anyade_Popup("Sub", sub.release(), 7050);
    // The same submenu is shown first as a table and then as a list, so the two results differ
    // only by the display mode.
    for (int lista : {0, 1}) {
        Config().WindowsMenus = lista;
        TPageMenu* m = Abre();
        Raise(Caja(m, m->boxMenuItems, 7050));
        // The mode decides which container is filled, so the children have to be read from the
        // matching one.
        TPDAUIEngineElement* cont = lista ? m->boxSubMenuItems : m->boxMenuItems;
        std::vector<std::string> vistos;
        for (int i = 0; i < Hijos(cont); ++i) {
            TPDAUIEngineElement* h = Hijo(cont, i);
            const TItemComanda* e = m->EntryOf(h);
            // Each child is written as "|" for a divider, the command id for an entry, or "?" for
            // anything else, so an unexpected box shows up in the comparison instead of being
            // skipped.
            vistos.push_back(dynamic_cast<TPDAUIEngineElementSeparator*>(h) ? "|"
                             : e                                            ? std::to_string(e->command)
                                                                            : "?");
        }
        // In the list the leading and trailing separators vanish and the doubled one shrinks to a
        // single divider; the table drops all five.
        const std::vector<std::string> esperado = lista ? std::vector<std::string>{"7101", "7102", "|", "7103"}
                                                        : std::vector<std::string>{"7101", "7102", "7103"};
        EXPECT_EQ(vistos, esperado) << (lista ? "list" : "table");
        Envia(m, "returnToMap");
        Tick();
    }
}

// Held state and enabled state are independent: `held` follows the mode alone, `enabled` of the
// on-road button the routing maps alone. With mode 1 and no routable map the button is therefore
// held and disabled at once.
TEST_F(MainMenu, RoadButtonsFollowTheModeAndTheRoutingMaps) {
    main = Lista(3);
    M().principal = main.get();
    for (int modo : {0, 1}) {
        for (bool rutables : {false, true}) {
            Config().OffRoadOnRoadMode2 = modo;
            M().rutables = rutables;
            TPageMenu* m = Abre();
            auto* on = dynamic_cast<TPDAUIEngineElementButton*>(m->btnOnRoad);
            auto* off = dynamic_cast<TPDAUIEngineElementButton*>(m->btnOffRoad);
            ASSERT_TRUE(on && off);
            EXPECT_EQ(off->held != 0, modo == 0);
            EXPECT_EQ(on->held != 0, modo == 1);
            EXPECT_EQ(on->enabled != 0, rutables);
            EXPECT_TRUE(off->enabled);
            EXPECT_TRUE(m->boxHeader->visible);
            EXPECT_FALSE(m->btnCancel->visible);
            Envia(m, "returnToMap");
            Tick();
        }
    }
}

TEST_F(MainMenu, The3DSwitchIconFollowsTheModeAndAnInverseEntryInvertsItsMark) {
    main->Anyade_Comanda(269, false, "3D");
    main->Anyade_Comanda(202, false, "Inverse").inverse = true;
    // The engine reports 202 as not checked. The entry is inverse, so its icon must be the checked
    // one, in every 3D mode.
    App().states[202] = {1, 0, true, true};
    // Indexed by the 3D mode: 269 has three icons, one more than the usual plain and checked pair.
    const char* esperado[] = {"pageMenuIcon269", "pageMenuIcon269Checked", "pageMenuIcon269Checked2"};
    for (int modo : {0, 1, 2}) {
        App().mode3D = modo;
        TPageMenu* m = Abre();
        auto imagen = [&](int cmd) {
            auto* b = dynamic_cast<TPDAUIEngineElementBox*>(Caja(m, m->boxMenuItems, cmd));
            return std::string(b->FindElementById("imgImage", false)->image.c_str());
        };
        EXPECT_EQ(imagen(269), esperado[modo]);
        EXPECT_EQ(imagen(202), "pageMenuIcon202Checked");
        Envia(m, "returnToMap");
        Tick();
    }
}

TEST_F(MainMenu, TheQuitButtonHidesByTheSetting) {
    main = Lista(2);
    M().principal = main.get();
    TPageMenu* m = Abre();
    EXPECT_TRUE(m->btnQuit->visible);
    // Changed while the menu is open: the page must read the setting again on pageSizeChanged, not
    // only when it is created.
    Config().UIPageMenuHideExitButton = true;
    Envia(m, "pageSizeChanged");
    EXPECT_FALSE(m->btnQuit->visible);
}

TEST_F(MainMenu, OnlyAMorleccaSkinOnExactly240By240DropsTheTemplatesIconAndBackgrounds) {
    struct Caso {
        const char* skin;
        int ancho, alto;
        bool regla;
    };
    // Each row that fails does so for one reason. The skin is matched by the start of its name, so
    // "morleccaNight" counts too, and both sides must be 240: 240 by 320 is refused.
    const Caso casos[] = {{"morlecca", 240, 240, true},
                          {"morleccaNight", 240, 240, true},
                          {"morlecca", 240, 320, false},
                          {"morlecca", 800, 480, false},
                          {"default", 240, 240, false}};
    main = Lista(3);
    M().principal = main.get();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.skin) + " " + std::to_string(c.ancho) + "x" + std::to_string(c.alto));
        engine->skin.name = c.skin;
        // Skin name and size have to be in place before the menu opens, because the rule is
        // applied to the template that the page loads.
        engine->OnResize(0, 0, c.ancho, c.alto);
        TPageMenu* m = Abre();
        auto* plantilla = dynamic_cast<TPDAUIEngineElementBox*>(m->boxMenuItemTemplate);
        ASSERT_NE(plantilla, nullptr);
        TPDAUIEngineElement* icono = plantilla->FindElementById("imgImage", false);
        ASSERT_NE(icono, nullptr);
        EXPECT_EQ(!icono->visible, c.regla);
        if (c.regla) {
            for (const TPDAUIEngineBackground& b : plantilla->background)
                EXPECT_EQ(b.kind, kBackgroundNone);
        }
        // Checks both directions: where the rule does not apply, the first background must still
        // be there.
        EXPECT_EQ(plantilla->background[0].kind == kBackgroundNone, c.regla);
        Envia(m, "returnToMap");
        Tick();
    }
    engine->skin.name = "default";
    engine->OnResize(0, 0, 800, 480);
}

TEST_F(MainMenu, AReadOfTheCommandFilesWhileOpenStartsAfreshOnTheNewList) {
    main->Anyade_Popup("Sub", Lista(3, 7100).release(), 7050);
    TPageMenu* m = Abre();
    Raise(Caja(m, m->boxMenuItems, 7050));
    ASSERT_EQ(m->lists.size(), 2u);
    // The engine keeps the old list until the notice has gone round.
    std::unique_ptr<TVectorComandas> viejo = std::move(main);
    main = Lista(4, 7300);
    M().principal = main.get();
    Envia(m, "orvanEngine_datosModificados");
    // The position is not carried over to the new list: the menu falls back from the submenu to
    // one level.
    ASSERT_EQ(m->lists.size(), 1u);
    EXPECT_EQ(m->lists.back(), main.get());
    // With the old tree gone, the boxes checked next can only be valid if they refer to the new
    // list.
    viejo.reset();
    EXPECT_EQ(Entradas(m, m->boxMenuItems).front(), &(*main)[0]);
    // A second notice with an unchanged list must replace the boxes, not add to them: still four,
    // not eight.
    Envia(m, "orvanEngine_datosModificados");
    EXPECT_EQ(Hijos(m->boxMenuItems), 4);
}

TEST_F(MainMenu, ARebuildOnScreenKeepsThePosition) {
    main->Anyade_Popup("Sub", Lista(3, 7100).release(), 7050);
    TPageMenu* m = Abre();
    Raise(Caja(m, m->boxMenuItems, 7050));
    // Unlike a re-read of the command files, a reload keeps the levels: the lists are the same
    // ones, so the submenu is rebuilt where it was.
    m->Reload();
    EXPECT_EQ(m->lists.size(), 2u);
    EXPECT_EQ(m->Title(), "Sub");
    EXPECT_NE(Caja(m, m->boxMenuItems, 7100), nullptr);
}

TEST_F(MainMenu, TheReloadsAfterASettingCommandKeepThePosition) {
    auto sub = Lista(2, 7100);
    sub->Anyade_Comanda(566, false, "Routing menus", "Windows|WindowsMenus_Rtng");
    sub->Anyade_Comanda(595, false, "Reset");
    main->Anyade_Popup("Settings", sub.release(), 7050);
    TPageMenu* m = Abre();
    Raise(Caja(m, m->boxMenuItems, 7050));
    // Positions in the submenu: Lista fills 0 and 1, so 566 is entry 2 and 595 is entry 3.
    for (int i : {2, 3}) {
        const uint32_t antes = m->loadTime;
        // The clock is moved on so that a rebuild gives a `loadTime` different from the saved one;
        // without the step the two could be equal.
        engine->now += 1000;
        // The reply of the command for its entry, as the executor delivers it.
        m->entries.push_back(&(*m->lists.back())[i]);
        TPDAUIEngineCommand reply(m, "menuItemClickedEnd");
        reply.result = 1;
        m->OnCommand(reply);
        EXPECT_NE(m->loadTime, antes) << "rebuilt";
        EXPECT_EQ(m->lists.size(), 2u);
        EXPECT_EQ(m->Title(), "Settings");
        EXPECT_TRUE(m->ranInPlace);
        EXPECT_FALSE(m->closing);
    }
}

TEST_F(MainMenu, LongDeepAndOddListsDoNotBreakIt) {
    main = Lista(1000);
    M().principal = main.get();
    TPageMenu* m = Abre();
    // 142 pages of seven hold 994 entries, and the remaining six need one more.
    EXPECT_EQ(m->pageCount, 143); // seven entries a page
    Envia(m, "returnToMap");
    Tick();
    // Fifty levels of submenus, unknown command ids and empty names.
    main = std::make_unique<TVectorComandas>();
    M().principal = main.get();
    TVectorComandas* nivel = main.get();
    // Each pass hangs a new list under the previous one and goes on from there. The plain pointer
    // is taken before `release()`, because the popup entry owns the list afterwards.
    for (int d = 0; d < 50; ++d) {
        auto sub = std::make_unique<TVectorComandas>();
        sub->Anyade_Comanda(987654 + d, false, "");
        TVectorComandas* siguiente = sub.get();
        nivel->Anyade_Popup("", sub.release(), 9000 + d);
        nivel = siguiente;
    }
    m = Abre();
    for (int d = 0; d < 50; ++d) {
        TPDAUIEngineElement* c = Caja(m, m->boxMenuItems, 9000 + d);
        ASSERT_NE(c, nullptr) << d;
        Raise(c);
    }
    // The main list plus fifty submenus.
    EXPECT_EQ(m->lists.size(), 51u);
    App().viewerAnswer = false;
    // This command exists only in the deepest list. It fails, so the menu stays open with its
    // fifty-one levels.
    Raise(Caja(m, m->boxMenuItems, 987654 + 49));
    // Fifty cancels climb back to the main list and the fifty-first closes the menu.
    for (int d = 0; d < 51; ++d)
        Envia(m, "cancel");
    EXPECT_TRUE(m->closing);
    Tick();
    // No main list at all.
    M().principal = nullptr;
    m = Abre();
    EXPECT_EQ(Hijos(m->boxMenuItems), 0);
}

// The other tests raise the box's command directly; here the tap goes through pointer handling,
// where the box is still in use after its command has run.
TEST_F(MainMenu, ATapOnAnIconRunsItThroughThePointerPath) {
    main->Anyade_Comanda(202, false, "In place");
    main->Anyade_Comanda(7001, false, "Tap");
    TPageMenu* m = Abre();
    // The refresh in place rebuilds the icon boxes while the tapped one is still handling its tap.
    Toca(Caja(m, m->boxMenuItems, 202));
    ASSERT_FALSE(App().viewerCalls.empty());
    EXPECT_EQ(App().viewerCalls.back().command, 202);
    EXPECT_TRUE(m->ranInPlace);
    // Looked up anew, since the first tap has replaced the boxes.
    Toca(Caja(m, m->boxMenuItems, 7001));
    EXPECT_EQ(App().viewerCalls.back().command, 7001);
    EXPECT_TRUE(m->closing);
}

// ---- The third layout

class MainMenu3 : public Menus {
protected:
    // Same argument as for the first layout, but the page class is `TPageMenu3`.
    TPageMenu3* Abre(int kind = -1) { return Menu<TPageMenu3>("TPageMenu3", {int64_t(kind)}); }
};

// This layout spreads one level over two containers: "big" entries go to `boxMenuItems`, the rest
// to `boxMenuItemsSmall`. Nothing is cut into pages, so all 35 drawn items stand on one page.
TEST_F(MainMenu3, ViewsChooseTheTableAndTheTemplateOnOneScrollingPage) {
    App().newStyleSkin = true;
    main->Anyade_Comanda(7001, false, "Big").view = "big";
    main->Anyade_Comanda(7002, false, "Small").view = "small";
    main->Anyade_Comanda(7003, false, "Battery").view = "usercontrol/usercontrolBattery3";
    main->Anyade_Comanda(7004, false, "Plain");
    main->Anyade_Comanda(7005, false, "Hidden").view = "hidden";
    main->Anyade_Comanda(615, false, "Control");
    App().states[7006] = {1, 0, false, true};
    main->Anyade_Comanda(7006, false, "Invisible");
    for (int i = 0; i < 30; ++i)
        main->Anyade_Comanda(7100 + i, false, "More");
    TPageMenu3* m = Abre();
    EXPECT_EQ(m->pageCount, 1);
    EXPECT_EQ(Hijos(m->boxMenuItems), 1);
    EXPECT_EQ(std::string(Hijo(m->boxMenuItems, 0)->id.c_str()), "boxMenuItemTemplateBig7001");
    // Of the 38 entries the big one is in the other table, and the hidden and the invisible one
    // are left out altogether, with no filler box: 1 + 1 + 1 + 1 + 30 = 34.
    EXPECT_EQ(Hijos(m->boxMenuItemsSmall), 34) << "small, the control, plain, 615 and 30 more";
    EXPECT_EQ(Caja(m, m->boxMenuItemsSmall, 7003), nullptr) << "a user control has no entry";
    // Children keep the order of the list, so the user control, added right after the small entry,
    // is child 1. It has to be fetched by position because it cannot be found by command.
    auto* control = dynamic_cast<TPDAUIEngineElementBox*>(Hijo(m->boxMenuItemsSmall, 1));
    ASSERT_NE(control, nullptr);
    EXPECT_LE(control->GetChildCount(), 1) << "the template's children give way to the control";
    EXPECT_EQ(control->FindElementById("lblLabel", false), nullptr);
    auto* c615 = dynamic_cast<TPDAUIEngineElementBox*>(Caja(m, m->boxMenuItemsSmall, 615));
    ASSERT_NE(c615, nullptr);
    TPDAUIEngineElement* lbl = c615->FindElementById("lblLabel", false);
    EXPECT_EQ(lbl->foreground[kStateNormal], TColorIG(181, 208, 69));
    EXPECT_EQ(std::string(dynamic_cast<TPDAUIEngineElementBox*>(Caja(m, m->boxMenuItemsSmall, 7004))
                              ->FindElementById("imgImage", false)
                              ->image.c_str()),
              "MainMenu\\pageMenuIcon7004");
    EXPECT_TRUE(m->boxBottomBarMain->visible);
    EXPECT_FALSE(m->usercontrolBottomBar->visible);
}

TEST_F(MainMenu3, ReturnToMapClosesDownToTheRootWithRefresh) {
    App().newStyleSkin = true;
    main->Anyade_Popup("Sub", Lista(3, 7100).release(), 7050);
    TPageMenu3* m = Abre();
    Raise(Caja(m, m->boxMenuItemsSmall, 7050));
    // The two bottom bars take turns: the main one belongs to the start level, the user control to
    // the levels below it.
    EXPECT_FALSE(m->boxBottomBarMain->visible);
    EXPECT_TRUE(m->usercontrolBottomBar->visible);
    // Opens a second menu on top while `m` still points to the lower one, so returnToMap has two
    // pages to close.
    Menu<TPageMenu3>("TPageMenu3", {int64_t(-1)});
    Envia(m, "returnToMap");
    // Read before the tick, because the tick takes the page off the stack.
    EXPECT_EQ(m->closeCommand.name, "refresh");
    Tick();
    EXPECT_EQ(engine->pages.Count(), 1);
    EXPECT_EQ(engine->TopPage(), root);
}

} // namespace
