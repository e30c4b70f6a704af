// The dialog pages' base: its bind table gives each member the element of its id as the member's type (null
// for an element of another type), its tool table adds the tools to the bar in order and into their members,
// and its scroll pair, given before the page loads, follows the members the load binds.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_page.h"
#include "app/uiengine/element_base/box.h"
#include "dialog_fixture.h"

namespace {

using namespace dialogtest;

// A page over the text viewer's page file, bound through the base's tables only.
class PaginaDeTablas : public TPaginaDialogo {
public:
    PaginaDeTablas() : TPaginaDialogo("pageTextViewer") { BotonesScroll(caja, arriba, abajo); }
    bool Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override {
        if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
        const bool loaded = LoadPage(newEngine, newParent, "pageTextViewer");
        Enlaza({
            {"boxContainer", caja},
            {"boxContainer", comoCaja},
            {"boxContainer", comoLista},
            {"lblText", texto},
            {"usercontrolBottomBar", barra},
        });
        AnyadeHerramientas(
            {
                {nullptr, "{B1}", "cancel", "commonGoBack"},
                {&arriba, "", "scrollUp", "commonScrollUp"},
                {&abajo, "", "scrollDown", "commonScrollDown"},
            },
            barra);
        AnyadeHerramientas({{&sinBarra, "", "other", ""}}, nullptr);
        return loaded;
    }

    TPDAUIEngineElementListBox ajena; // what comoLista holds before the load
    TPDAUIEngineElement *caja = nullptr, *texto = nullptr, *barra = nullptr, *arriba = nullptr, *abajo = nullptr;
    TPDAUIEngineElement* sinBarra = &ajena;
    TPDAUIEngineElementBox* comoCaja = nullptr;
    TPDAUIEngineElementListBox* comoLista = &ajena;
};

class DialogPageBase : public Dialogs {
protected:
    PaginaDeTablas* MuestraTablas() {
        auto* p = new PaginaDeTablas();
        engine->ShowPage(p, nullptr, false);
        return p;
    }
};

TEST_F(DialogPageBase, TheBindTableTypesEachMemberAsItIsDeclared) {
    PaginaDeTablas* p = MuestraTablas();
    ASSERT_NE(p->caja, nullptr);
    EXPECT_STREQ(p->caja->id.c_str(), "boxContainer");
    EXPECT_EQ(static_cast<TPDAUIEngineElement*>(p->comoCaja), p->caja);
    EXPECT_EQ(p->comoLista, nullptr) << "a box bound into a list box member";
    ASSERT_NE(p->texto, nullptr);
    EXPECT_STREQ(p->texto->id.c_str(), "lblText");
}

TEST_F(DialogPageBase, TheToolTableAddsTheToolsInOrderIntoTheirMembers) {
    PaginaDeTablas* p = MuestraTablas();
    auto* barra = dynamic_cast<TPDAUIEngineElementBox*>(p->barra);
    ASSERT_NE(barra, nullptr);
    const int antes = barra->GetChildCount() - 3;
    ASSERT_GE(antes, 0);
    const char* orden[] = {"cancel", "scrollUp", "scrollDown"};
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(barra->ChildAt(antes + i)->id.c_str(), orden[i]);
    EXPECT_EQ(p->arriba, barra->ChildAt(antes + 1));
    EXPECT_EQ(p->abajo, barra->ChildAt(antes + 2));
    EXPECT_STREQ(p->arriba->onCommand.c_str(), "scrollUp");
    EXPECT_EQ(p->sinBarra, nullptr) << "a tool without a bar";
}

TEST_F(DialogPageBase, TheScrollPairFollowsTheMembersTheLoadBound) {
    PaginaDeTablas* p = MuestraTablas();
    p->Relayout();
    EXPECT_FALSE(p->arriba->visible);
    EXPECT_FALSE(p->abajo->visible);
    std::string largo;
    for (int i = 0; i < 200; ++i)
        largo += "Line of a long text that needs scrolling.\n";
    p->texto->label = largo.c_str();
    p->texto->visible = 1;
    p->Relayout();
    EXPECT_TRUE(p->arriba->visible);
    EXPECT_TRUE(p->abajo->visible);
}

} // namespace
