// The tool bar buttons page over the map page: the commands chosen and saved there reach the map page's tool
// bar through the data-modified notice, in the chosen order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/application/page_toolbar_buttons.h"
#include "app/elements/check_box.h"
#include "app/elements/menu.h"
#include "app/elements/toolbar.h"
#include "facade/command_lists.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "tests/app/navpages/map_fixture.h"

namespace {

using maptest::App;

class ToolbarChoice : public maptest::MapPages {
protected:
    void SetUp() override {
        MapPages::SetUp();
        Crea_Listas_Comandas();
        lista = ComandasToolBar();
        ASSERT_NE(lista, nullptr);
        copia = std::make_unique<TVectorComandas>(*lista);
        VectorS<int> v(10, 10);
        Set_Comandas_Disponibles_ToolBar_Sarvik_2(v);
        for (int i = 0; i < v.Count(); ++i)
            if (*v[i] > 0) ofrecidos.push_back(*v[i]);
        ASSERT_GE(ofrecidos.size(), 3u);
    }
    void TearDown() override {
        if (lista && copia) lista->Asigna(*copia);
        MapPages::TearDown();
    }
    // The commands of the bar's entries in child order, the overflow menu's with them. The map page fills
    // its bar inserting each entry at the front, so the list's last command comes first.
    static void Comandas(TPDAUIEngineElement* e, std::vector<int>& out) {
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(e))
            if (const TItemComanda* c = item->GetCommandItem()) out.push_back(c->command);
        if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e))
            for (int i = 0; i < box->GetChildCount(); ++i)
                Comandas(box->ChildAt(i), out);
    }
    // The row check box of a command on the buttons page.
    static TPDAUIEngineElement* Casilla(TPDAUIEngineElement* e, int command) {
        if (dynamic_cast<TPDAUIEngineElementCheckBox*>(e) && e->tagValue == command) return e;
        if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e))
            for (int i = 0; i < box->GetChildCount(); ++i)
                if (TPDAUIEngineElement* found = Casilla(box->ChildAt(i), command)) return found;
        return nullptr;
    }
    void Pulsa(TPDAUIEngineElementPage* page, const char* name, TPDAUIEngineElement* sender = nullptr) {
        TPDAUIEngineCommand c(sender, name);
        page->OnCommand(c);
        engine->DispatchCommands();
    }
    TVectorComandas* lista = nullptr;
    std::unique_ptr<TVectorComandas> copia;
    std::vector<int> ofrecidos;
};

TEST_F(ToolbarChoice, TheMapToolBarShowsTheSavedListAfterTheNotice) {
    const int a = ofrecidos[0], b = ofrecidos[1], c = ofrecidos[2];
    lista->Vacia();
    lista->Anyade_Comanda(a);
    lista->Anyade_Comanda(b);
    Start();
    ASSERT_NE(Map(), nullptr);
    ASSERT_NE(Map()->tlbMainToolBar, nullptr);
    std::vector<int> antes;
    Comandas(Map()->tlbMainToolBar, antes);
    ASSERT_EQ(antes, (std::vector<int>{b, a}));

    auto* page = new TPageToolbarButtonsSelector(App());
    engine->ShowPage(page, nullptr, false);
    Pulsa(page, "fieldUnchecked", Casilla(page->boxElements, a));
    TPDAUIEngineElement* casilla = Casilla(page->boxElements, c);
    ASSERT_NE(casilla, nullptr);
    Pulsa(page, "fieldChecked", casilla);
    ASSERT_EQ(page->chosen, (std::vector<int>{b, c}));
    Pulsa(page, "ok");
    ASSERT_TRUE(page->closing);

    std::vector<int> despues;
    Comandas(Map()->tlbMainToolBar, despues);
    EXPECT_EQ(despues, (std::vector<int>{c, b}));
}

} // namespace
