// The properties page over the default skin's "pageProperties3": the grid's place survives a reload, an
// "ok" from outside the grid leaves the page open, the grid's own "ok" and "cancel" close it; and the
// icons of fields, types and items, own bitmap first, strip cell after.
#include <gtest/gtest.h>

#include "app/application/page_properties.h"
#include "app/elements/elements_registration.h"
#include "app/uiengine/core/engine.h"
#include "graphics/dib.h"
#include "executor_fixture.h"

namespace {

using namespace executor_test;

class Properties : public Executor {
protected:
    void SetUp() override {
        Executor::SetUp();
        RegisterElementMakers();
        DString skins(ORVAN_DATA_DIR);
        skins << "/symbols/skins";
        engine->skinsPath = skins;
        engine->skin.name = "default";
        engine->skin.defaultSkinName = "default";
    }
    TPageProperties3* Abre(TElementoGPS* object, int kind) {
        App().ShowProperties(object, kind, nullptr, "", nullptr);
        auto* page = dynamic_cast<TPageProperties3*>(engine->TopPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
};

TEST_F(Properties, ThePlaceOfTheGridSurvivesAReload) {
    TPageProperties3* page = Abre(nullptr, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->grid, nullptr);
    EXPECT_EQ(page->closing, 0) << "the page description did not load";
    ASSERT_NE(page->lblCurrentElement, nullptr);
    EXPECT_EQ(page->boxTabButtons->visible, 0);
    TLugarPropiedades lugar;
    lugar.currentObject = reinterpret_cast<const void*>(0xabc);
    lugar.record.campo = TEnumCampo(98);
    lugar.stack.resize(2);
    lugar.stack[1].campo = TEnumCampo(7);
    page->grid->SetLugar(lugar);
    page->Reload();
    ASSERT_NE(page->grid, nullptr);
    const TLugarPropiedades again = page->grid->GetLugar();
    EXPECT_EQ(again.currentObject, lugar.currentObject);
    EXPECT_EQ(int(again.record.campo), 98);
    ASSERT_EQ(again.stack.size(), 2u);
    EXPECT_EQ(int(again.stack[1].campo), 7);
    EXPECT_EQ(page->ChildAt(page->GetChildCount() - 1), page->grid) << "the grid is not the last child";
}

TEST_F(Properties, OkFromOutsideTheGridLeavesThePageOpenAndTheGridClosesIt) {
    TPageProperties3* page = Abre(nullptr, 0);
    ASSERT_NE(page, nullptr);
    TPDAUIEngineCommand ok(page->btnTitleOk, "ok");
    page->OnCommand(ok);
    EXPECT_EQ(page->closing, 0);
    TPDAUIEngineCommand cancel(nullptr, "cancel");
    page->OnCommand(cancel);
    EXPECT_EQ(page->closing, 1);
    EXPECT_EQ(page->result, 0);
    Tick();
    page = Abre(nullptr, 0);
    TPDAUIEngineCommand gridOk(page->grid, "ok");
    page->grid->OnCommand(gridOk);
    EXPECT_EQ(page->result, 1);
    EXPECT_EQ(page->closing, 1);
}

TEST_F(Properties, TheSelectedElementCommandsNeedOne) {
    EXPECT_FALSE(Run(151));
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(Properties, IconsPreferTheirOwnBitmapAndElseTheStripCell) {
    AppPrueba& app = App();
    // The default skin's strips' cells answer, of their cell sizes.
    TDibIG* field = app.GetFieldIcon(98);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Width(), 24);
    TDibIG* type = app.GetElementTypeIcon(2);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Width(), 32);
    // An object that sets neither an icon nor an index (the data tree's root, maps and reliefs) gets type -1,
    // which no strip cell holds: the skin's own bitmap of that type answers, a group's folder.
    TDibIG* ninguno = app.GetItemIcon(nullptr);
    ASSERT_NE(ninguno, nullptr);
    EXPECT_EQ(ninguno, app.GetElementTypeIcon(-1));
    EXPECT_EQ(ninguno->Width(), 32);
}

} // namespace
