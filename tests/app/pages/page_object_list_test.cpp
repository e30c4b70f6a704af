// The object list page: rows from the children's list fields, the context menu of a tapped row or of the
// owner, commands that rebuild or close, choosing a child, cancel, data notices, and an owner that a
// command deleted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/menu.h"
#include "data_tree_fixture.h"

namespace {

using namespace treetest;

// Fixture for the list page. The tree hangs from raiz, and its children start with no list fields
// of their own, so a test that wants rows calls Arma first.
class ObjectList : public Trees {
protected:
    // The owner with three children, each with three list fields.
    void Arma(int n = 3) {
        // The children are named k0, k1 and so on. The order of the three fields matters: 2701
        // comes first and becomes the row's text, the other two its description.
        for (int i = 0; i < n; ++i) {
            Nodo* h = raiz->Hijo("k" + std::to_string(i));
            h->camposLista = {2701, 713, 741};
        }
    }
    // Opens the list for raiz unless another owner is given. The page reads the three arguments by
    // position: owner, menu kind, list mode.
    TPageListas* Lista(int menuKind, int listMode, TElementoGPS* owner = nullptr) {
        return Abre<TPageListas>("TPageListas", {static_cast<const void*>(owner ? owner : raiz.get()),
                                                 int64_t(menuKind), int64_t(listMode)});
    }
    static TPDAUIEngineElementListBox* L(TPageListas* p) {
        return dynamic_cast<TPDAUIEngineElementListBox*>(p->lstItems);
    }
    // Plays a tap on a row. The selection has to be set before the command is sent, as the page
    // takes the row from the list box and just the position, 30 and 40, from the command. A row of
    // -1 is a tap on the empty area.
    static void Toca(TPageListas* p, int fila) {
        L(p)->selectedIndex = fila;
        TPDAUIEngineCommand c(L(p), "listBoxElementSelected", 30, 40);
        p->OnCommand(c);
    }
    // -1 means there is no menu box, so it cannot be mistaken for a menu without entries.
    static int ItemsMenu(TPageListas* p) {
        auto* m = dynamic_cast<TPDAUIEngineElementBox*>(p->ctmContextMenu);
        return m ? m->GetChildCount() : -1;
    }
};

TEST_F(ObjectList, RowsShowTheFirstFieldAsTextAndTheOthersJoined) {
    Arma();
    TPageListas* p = Lista(2, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblTitle->label, "root");
    ASSERT_EQ(L(p)->items.Count(), 3);
    // The label is made of the child's name, the field number and the value, which is 0 until a
    // test changes it.
    EXPECT_EQ(L(p)->items[1]->label, "k1#2701=0");
    EXPECT_EQ(L(p)->items[1]->description, "k1#713=0, k1#741=0");
    EXPECT_EQ(L(p)->selectedIndex, 0);
}

TEST_F(ObjectList, ATapWhileBrowsingOpensTheRowsMenuAtTheTap) {
    Arma();
    A().menu.Anyade_Comanda(7001, false, "One");
    A().menu.Anyade_Comanda(7002, false, "Two");
    TPageListas* p = Lista(2, 0);
    Toca(p, 2);
    // Rows count from 0, so row 2 is the third child. It becomes the selection the menu's commands
    // act on.
    EXPECT_EQ(A().selecciones.back(), raiz->hijos[2]);
    EXPECT_EQ(ItemsMenu(p), 2);
    EXPECT_GE(p->popups.Busca(p->ctmContextMenu), 0) << "shown as a popup";
}

TEST_F(ObjectList, AnEmptyOwnersAreaOpensTheOwnersMenu) {
    A().menu.Anyade_Comanda(7001, false, "One");
    TPageListas* p = Lista(2, 0);
    EXPECT_EQ(L(p)->items.Count(), 0);
    Toca(p, -1);
    EXPECT_EQ(A().selecciones.back(), raiz.get());
    EXPECT_EQ(ItemsMenu(p), 1);
}

TEST_F(ObjectList, ACommandThatKeepsMenusRebuildsTheRowsWithFreshValues) {
    Arma();
    TPageListas* p = Lista(2, 0);
    // Changes the value without telling the page, so the new label further down can come only from
    // rebuilt rows.
    raiz->hijos[0]->valor = 5;
    // In this command x carries the number of the menu command that ran, not a position.
    TPDAUIEngineCommand end(p, "menuItemClickedEnd");
    end.x = 129; // a command after which menus stay open
    end.result = 1;
    p->OnCommand(end);
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(L(p)->items[0]->label, "k0#2701=5");
    EXPECT_TRUE(A().respuestas.empty());
    end.x = 7001; // one that closes them
    p->OnCommand(end);
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
    ASSERT_EQ(A().respuestas.size(), 1u);
    // The page closes with 1, but the list request is answered with 0, because browsing chooses no
    // child.
    EXPECT_EQ(A().respuestas[0].resultado, 0);
}

TEST_F(ObjectList, ChoosingTheThirdRowEndsTheRequestWithTheThirdChild) {
    Arma();
    // Menu kind 0 with list mode 2 makes a tap choose the child instead of opening its menu.
    TPageListas* p = Lista(0, 2);
    Toca(p, 2);
    ASSERT_EQ(A().respuestas.size(), 1u);
    EXPECT_EQ(A().respuestas[0].resultado, 1);
    EXPECT_EQ(A().respuestas[0].elegido, raiz->hijos[2]);
    EXPECT_EQ(A().respuestas[0].raiz, raiz.get());
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
}

TEST_F(ObjectList, CancelAnswersNothingChosen) {
    Arma();
    TPageListas* p = Lista(0, 1);
    Envia(p, "cancel");
    ASSERT_EQ(A().respuestas.size(), 1u);
    EXPECT_EQ(A().respuestas[0].resultado, 0);
    EXPECT_EQ(A().respuestas[0].elegido, nullptr);
    EXPECT_EQ(p->result, 0);
}

TEST_F(ObjectList, ADataNoticeKeepsTheScrollPosition) {
    // 200 rows make a list long enough to be scrolled to 300. The notice rebuilds the rows, and
    // the position must survive that.
    Arma(200);
    TPageListas* p = Lista(2, 0);
    L(p)->scrollBar.position = 300.0f;
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(L(p)->items.Count(), 200);
    EXPECT_EQ(L(p)->scrollBar.position, 300.0f);
}

TEST_F(ObjectList, AnOwnerDeletedByItsCommandClosesThePageWithoutTouchingIt) {
    auto owner = std::make_unique<Nodo>("list");
    owner->Hijo("x")->camposLista = {2701};
    TPageListas* p = Lista(2, 0, owner.get());
    // The owner is freed while the page still holds its address. The page has to find this out
    // without reading through the pointer, then answers with no owner and closes with 0, not with
    // the 1 of a living one.
    owner.reset();
    TPDAUIEngineCommand end(p, "menuItemClickedEnd");
    end.x = 7001;
    end.result = 1;
    p->OnCommand(end);
    ASSERT_EQ(A().respuestas.size(), 1u);
    EXPECT_EQ(A().respuestas[0].resultado, 0);
    EXPECT_EQ(A().respuestas[0].raiz, nullptr) << "the dead owner is not handed on";
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
}

TEST_F(ObjectList, Command870OpensTheListOfTheSelectedObjectInBrowseMode) {
    Arma();
    App().selected = raiz.get();
    App().ExecuteCommandById(870);
    auto* p = dynamic_cast<TPageListas*>(engine->TopPage());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner, raiz.get());
    EXPECT_EQ(p->menuKind, 2);
    EXPECT_EQ(p->listMode, 0);
    // raiz belongs to the fixture, so the application must not be left pointing at it.
    App().selected = nullptr;
}

} // namespace
