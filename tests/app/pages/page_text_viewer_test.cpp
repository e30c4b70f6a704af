// The text viewer: its scroll buttons follow the overflow, the engine's request with display value 0 closes
// every viewer, and value 4 runs modally.
#include <gtest/gtest.h>

#include <string>

#include "app/application/user_control_factory.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "dialog_fixture.h"

namespace {

using namespace dialogtest;

// The page's signpost is a user control: the program's factory makes it.
class TextViewer : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        InstalaFactoriaUserControls(App(), *engine);
    }
};

TEST_F(TextViewer, ScrollButtonsShowOnlyWhenTheTextOverflows) {
    App().ShowTextView(DString("A short text"), DString("Title"), 1);
    auto* corto = dynamic_cast<TPageTextViewer*>(engine->TopPage());
    ASSERT_NE(corto, nullptr);
    corto->Relayout(); // as the engine does before the first paint
    EXPECT_FALSE(corto->btnScrollUp->visible);
    EXPECT_FALSE(corto->btnScrollDown->visible);
    EXPECT_STREQ(corto->lblTitle->label.c_str(), "Title");
    std::string largo;
    for (int i = 0; i < 200; ++i)
        largo += "Line of a long text that needs scrolling.\n";
    App().ShowTextView(DString(largo.c_str()), DString(""), 1);
    auto* lleno = dynamic_cast<TPageTextViewer*>(engine->TopPage());
    ASSERT_NE(lleno, nullptr);
    lleno->Relayout();
    EXPECT_TRUE(lleno->btnScrollUp->visible);
    EXPECT_TRUE(lleno->btnScrollDown->visible);
    // Scroll commands reach the container's bar.
    TPDAUIEngineScrollBarBase* bar = BarraDe(lleno->boxContainer);
    ASSERT_NE(bar, nullptr);
    TPDAUIEngineCommand abajo(nullptr, "scrollDown");
    abajo.fromPress = 1;
    lleno->OnCommand(abajo);
    EXPECT_TRUE(bar->scrolling);
}

TEST_F(TextViewer, DisplayValueZeroClosesEveryViewerAndOpensNone) {
    App().ShowTextView(DString("a"), DString("A"), 1);
    App().ShowTextView(DString("b"), DString("B"), 2);
    ASSERT_EQ(engine->pages.Count(), 3);
    App().ShowTextView(DString("c"), DString("C"), 0);
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(TextViewer, DisplayValueFourReturnsOnlyAfterTheUserGoesBack) {
    // The modal loop's first turn: the user goes back.
    engine->onLoop = [this] { Envia(engine->TopPage(), "cancel"); };
    App().ShowTextView(DString("text"), DString("T"), 4);
    engine->onLoop = nullptr;
    EXPECT_EQ(engine->pages.Count(), 1);
}

} // namespace
