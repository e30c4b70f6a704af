// The context and tools menus: copy and paste of a text box by selection and clipboard length, the map's and
// a data field's menus, the opener's number for 2464, the submenu card, the quit reply, an empty list, and
// the tools menu's page file, posted command and unhandled page-size notice.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/elements/text_box.h"
#include "app/pages/data/page_data_choosers.h"
#include "menu_fixture.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using namespace menutest;

// Extends the Menus fixture with one way to open the map menu and three list helpers. The tests
// read rows and raise commands on the page objects directly, so no row has to be drawn or hit by a
// tap.
class ContextMenu : public Menus {
protected:
    // The three numbers travel as int64_t in the order flags, field, number. With field left at -1
    // the tests fill M().mapa for the rows; with a field number such as 52 or 12 they fill
    // M().campo instead.
    TPageContextMenu* Mapa(uint32_t flags = 1, int field = -1, int number = 0) {
        return Menu<TPageContextMenu>("TPageContextMenu", {int64_t(flags), int64_t(field), int64_t(number)},
                                      "showToolsMenuEnd");
    }
    // Gives nullptr for a null element as well as for one of another type; Elige and Filas both
    // rely on that to tell a missing list from an empty one.
    static TPDAUIEngineElementListBox* L(TPDAUIEngineElement* e) {
        return dynamic_cast<TPDAUIEngineElementListBox*>(e);
    }
    // Selects the row with the label and raises the list's command.
    void Elige(TPageMenuFilas* p, TPDAUIEngineElement* lista, const char* label) {
        TPDAUIEngineElementListBox* l = L(lista);
        ASSERT_NE(l, nullptr);
        // Clearing the old selection first makes an unknown label fail the assertion below instead
        // of raising the command on a row chosen earlier. If two rows share the label, the last
        // one wins. A failed assertion leaves only this helper, and the calling test goes on.
        l->selectedIndex = -1;
        for (int i = 0; i < l->items.Count(); ++i)
            if (l->items[i]->label == label) l->selectedIndex = i;
        ASSERT_GE(l->selectedIndex, 0) << label;
        TPDAUIEngineCommand c(l, "menuItemClicked");
        p->OnCommand(c);
    }
    // The cast is repeated in the loop condition, so an element that is no list box gives an empty
    // vector rather than a null access.
    static std::vector<std::string> Filas(TPDAUIEngineElement* lista) {
        std::vector<std::string> r;
        for (int i = 0; L(lista) && i < L(lista)->items.Count(); ++i)
            r.push_back(L(lista)->items[i]->label.c_str());
        return r;
    }
};

// One opening of the text box menu: copy and paste are the enabled states expected of rows 0 and
// 1.
struct CasoPortapapeles {
    const char* text;
    int selStart, selEnd;
    const char* clipboard;
    bool copy, paste;
};

TEST_F(ContextMenu, CopyAndPasteOfATextBoxNeedTwoCharacters) {
    // Selecting 0 to 1 of "hello" is one character and leaves copy off; 0 to 2 turns it on. The
    // clipboard "é" must count as one character and leave paste off, however many bytes it takes.
    const CasoPortapapeles casos[] = {
        {"hello", 0, 1, "x", false, false},
        {"hello", 0, 2, "xy", true, true},
        {"héllo", 0, 2, "é", true, false},
        {"", 0, 0, "", false, false},
    };
    for (const CasoPortapapeles& c : casos) {
        auto* box = new TPDAUIEngineElementTextBox();
        root->AddChild(box);
        box->value = c.text;
        box->anchor = c.selStart;
        box->caret = c.selEnd;
        engine->clipboard = c.clipboard;
        // The page receives the box as an untyped pointer, so the box has to outlive it. That is
        // why each round cancels and ticks the page away before the box is removed and deleted.
        auto* p = Menu<TPageContextMenu>("TPageContextMenu", {static_cast<const void*>(box)}, nullptr);
        ASSERT_EQ(L(p->lstItems)->items.Count(), 2) << "both rows show, enabled or not";
        EXPECT_EQ(L(p->lstItems)->items[0]->enabled, c.copy) << c.text << " " << c.selEnd;
        EXPECT_EQ(L(p->lstItems)->items[1]->enabled, c.paste) << c.clipboard;
        Envia(p, "cancel");
        Tick();
        root->RemoveChild(box); // deletes it
    }
}

TEST_F(ContextMenu, PasteFromTheMenuInsertsTheClipboardAndCloses) {
    auto* box = new TPDAUIEngineElementTextBox();
    root->AddChild(box);
    box->value = "ab";
    box->caret = 2;
    // An anchor of -1 stands for no selection here, so the paste replaces nothing: "cd" goes in at
    // caret 2, after "ab", and gives "abcd".
    box->anchor = -1;
    engine->clipboard = "cd";
    auto* p = Menu<TPageContextMenu>("TPageContextMenu", {static_cast<const void*>(box)}, nullptr);
    // Row 1 is the paste row, as in the test above. Its success is told by result 1, where a
    // cancelled menu closes with 0.
    L(p->lstItems)->selectedIndex = 1;
    Envia(p, "menuItemClicked");
    EXPECT_EQ(std::string(box->value.c_str()), "abcd");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
    Tick();
    root->RemoveChild(box); // deletes it
}

TEST_F(ContextMenu, TheMapMenuClearsTheSelectionFirstUnderFlag0x800) {
    M().mapa.Anyade_Comanda(7001, false, "One");
    // 0x801 is 0x800 together with the plain flag 1. The whole value must reach the map's list
    // request, and the later opening with 1 alone must leave the count of cleared selections at 1.
    auto* p = Mapa(0x801);
    EXPECT_EQ(M().seleccionesQuitadas, 1);
    EXPECT_EQ(M().flagsMapa, std::vector<uint32_t>{0x801});
    EXPECT_EQ(Filas(p->lstItems), std::vector<std::string>{"One"});
    Envia(p, "cancel");
    Tick();
    Mapa(1);
    EXPECT_EQ(M().seleccionesQuitadas, 1);
}

TEST_F(ContextMenu, ADataFieldMenuNeverShows230Or240) {
    M().campo.Anyade_Comanda(230, false, "Out1");
    M().campo.Anyade_Comanda(7001, false, "Keep");
    // The two 240 rows stand next to each other on purpose of the check: a removal loop that
    // stepped past the row following a deleted one would leave "Out3" in the list.
    M().campo.Anyade_Comanda(240, false, "Out2");
    M().campo.Anyade_Comanda(240, false, "Out3");
    auto* p = Mapa(1, 52);
    EXPECT_EQ(M().campos, std::vector<int>{52});
    EXPECT_EQ(Filas(p->lstItems), std::vector<std::string>{"Keep"});
}

TEST_F(ContextMenu, Command2464ReceivesTheOpenersNumber) {
    M().campo.Anyade_Comanda(2464, false, "Number");
    auto* p = Mapa(1, 12, 77);
    // Both records are emptied after the menu has opened, so what they hold afterwards comes from
    // the chosen row alone.
    App().ran.clear();
    RegistroPaginasProvisionales().clear();
    Elige(p, p->lstItems, "Number");
    ASSERT_FALSE(App().ran.empty());
    EXPECT_EQ(App().ran.back(), 2464);
    // The command opens the field chooser with the number as its position code.
    auto* chooser =
        dynamic_cast<TPagePolivalentDataSelectorField*>(App().BuscaPaginaClase("TPagePolivalentDataSelectorField"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->positionCode, 77);
    EXPECT_TRUE(p->closing);
}

TEST_F(ContextMenu, ASubmenuRowMovesToTheSecondCardAndCancelComesBack) {
    auto sub = std::make_unique<TVectorComandas>();
    sub->Anyade_Comanda(7101, false, "Inner");
    auto subsub = std::make_unique<TVectorComandas>();
    subsub->Anyade_Comanda(7201, false, "Deep");
    // Nested has to be added while sub still owns its vector, because sub.release() in the next
    // step leaves sub null. The finished shape is Group with Inner and Nested, and Nested with
    // Deep.
    sub->Anyade_Popup("Nested", subsub.release(), 7150);
    M().mapa.Anyade_Popup("Group", sub.release(), 7050);
    M().mapa.Anyade_Comanda(7001, false, "Plain");
    auto* p = Mapa();
    EXPECT_TRUE(L(p->lstItems)->items[0]->hasChildren);
    Elige(p, p->lstItems, "Group");
    EXPECT_EQ(p->Card(), 1);
    EXPECT_EQ(std::string(p->lblSubItemsTitle->label.c_str()), "Group");
    EXPECT_EQ(Filas(p->lstSubItems), (std::vector<std::string>{"Inner", "Nested"}));
    App().ran.clear();
    // Nested is listed on the second card though it has children of its own; choosing it neither
    // runs a command nor closes the page. The first cancel then goes back to card 0, and only the
    // second closes the menu with 0.
    Elige(p, p->lstSubItems, "Nested");
    EXPECT_TRUE(App().ran.empty()) << "one submenu level only";
    EXPECT_FALSE(p->closing);
    Envia(p, "cancel");
    EXPECT_EQ(p->Card(), 0);
    EXPECT_FALSE(p->closing);
    Envia(p, "cancel");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
}

TEST_F(ContextMenu, ASuccessfulQuitReplyLogsAndQuits) {
    M().mapa.Anyade_Comanda(7001, false, "One");
    auto* p = Mapa();
    test_support::TempFolder folder;
    // The folder is declared before the log and so is destroyed after it, which keeps the log's
    // directory in place for as long as the capture exists.
    test_support::CapturedProgramLog log(folder.Path("log.txt"));
    auto item = std::make_unique<TPDAUIEngineElementMenuItem>();
    TItemComanda salir(506);
    item->SetCommandItem(&salir);
    // The reply is built by hand: the target carries the menu item with its command 506, and
    // result 1 says it succeeded. No real command has to run for the page to see the end of one.
    TPDAUIEngineCommand reply(p, "toolsMenuItemClickedEnd");
    reply.target = item.get();
    reply.result = 1;
    p->OnCommand(reply);
    EXPECT_EQ(App().stops, 1);
    EXPECT_TRUE(engine->shutingDown);
    EXPECT_NE(log.Text().find("----> SHUTDOWN TPageContextMenu::OnLoad"), std::string::npos);
    EXPECT_TRUE(p->closing);
}

TEST_F(ContextMenu, AFailedReplyLeavesThePageAndReachesThePageBeneath) {
    M().mapa.Anyade_Comanda(7001, false, "One");
    auto* p = Mapa();
    auto item = std::make_unique<TPDAUIEngineElementMenuItem>();
    TItemComanda otra(7001);
    item->SetCommandItem(&otra);
    TPDAUIEngineCommand reply(p, "toolsMenuItemClickedEnd");
    reply.target = item.get();
    reply.result = 0;
    // Emptied just before the reply, so the comparison also proves that the page beneath gets it
    // exactly once and gets nothing else.
    root->received.clear();
    p->OnCommand(reply);
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(root->received, std::vector<std::string>{"toolsMenuItemClickedEnd"});
}

TEST_F(ContextMenu, AnEmptyListClosesWithZeroDuringLoad) {
    // No command was added to M().mapa. The page has already closed when the helper returns, but
    // it can still be read until the Tick takes it off the stack.
    auto* p = Mapa();
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
    Tick();
    EXPECT_FALSE(EnPila(p));
}

// ---- Tools

TEST_F(ContextMenu, ToolsLoadTheContextMenuFileOnTheThirdLayout) {
    M().tools.Anyade_Comanda(7001, false, "Tool");
    for (bool nuevo : {false, true}) {
        // The skin style picks the page file when the page is created, so it must be set before
        // the menu opens: false expects pageToolsMenu, true pageContextMenu. The flag 512 must
        // reach the tools list in both cases.
        App().newStyleSkin = nuevo;
        auto* p = Menu<TPageToolsMenu>("TPageToolsMenu", {static_cast<const void*>(nullptr), int64_t(512)},
                                       "showToolsMenuEnd");
        EXPECT_NE(std::string(p->fileName.c_str()).find(nuevo ? "pageContextMenu" : "pageToolsMenu"), std::string::npos)
            << p->fileName.c_str();
        EXPECT_EQ(M().flagsTools.back(), 512u);
        Envia(p, "cancel");
        Tick();
    }
}

TEST_F(ContextMenu, AChosenToolClosesTheMenuBeforeItsCommandRuns) {
    M().tools.Anyade_Comanda(7001, false, "Tool", "arg");
    auto* p = Menu<TPageToolsMenu>("TPageToolsMenu", {int64_t(0)}, "showToolsMenuEnd");
    App().ran.clear();
    Elige(p, p->lstItems, "Tool");
    EXPECT_TRUE(p->closing);
    EXPECT_TRUE(App().ran.empty()) << "posted, not run";
    // Cleared so that front() is the first thing the page beneath hears. The first Tick removes
    // the menu and delivers its end command; the second runs 7001 with its text "arg". A command
    // run earlier would still find the menu on the stack.
    root->received.clear();
    Tick();
    EXPECT_FALSE(EnPila(p));
    EXPECT_EQ(root->received.front(), "showToolsMenuEnd");
    Tick();
    ASSERT_FALSE(App().ran.empty());
    EXPECT_EQ(App().ran.back(), 7001);
    ASSERT_FALSE(App().viewerCalls.empty());
    EXPECT_EQ(App().viewerCalls.back().text, "arg");
}

TEST_F(ContextMenu, ToolsLeavePageSizeChangedUnhandled) {
    M().tools.Anyade_Comanda(7001, false, "Tool");
    auto* p = Menu<TPageToolsMenu>("TPageToolsMenu", {int64_t(0)});
    // The command is kept in a local variable because the page's answer is read from its handled
    // field after the call; 0 means that the notice stays open for others.
    TPDAUIEngineCommand c(nullptr, "pageSizeChanged");
    p->OnCommand(c);
    EXPECT_EQ(c.handled, 0);
}

} // namespace
