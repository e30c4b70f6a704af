// Menus built from command lists by the application: separators tidied, submenus that show nothing dropped,
// the recent-files submenu, icons by name, by the icon strip and their fallbacks (the test skin
// tests/data/uiengine/skins/menus), images that follow the 3D mode and the track setting, the "Debug"
// submenu's greys, the states the viewer answers with the changed flag and inverted checks, and lists far
// larger, deeper and stranger than the command files give.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/elements_registration.h"
#include "app/elements/menu.h"
#include "app/elements/separator.h"
#include "model/commands/commands.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "tests/app/application/executor_fixture.h"

namespace {

using executor_test::App;
using executor_test::AppPrueba;

// Builds menus from command lists in a real element tree and checks the resulting items, icons and
// visibility. SetUp hangs an empty menu under the root and points the engine at the test skin;
// each test then fills a list, passes it through Fill and inspects the menu's children. The
// states, the 3D mode and the query counter live in the application object, so a test changes them
// there and calls RefreshCommandMenu to see existing items updated. Configuration values are
// shared too, and tests that alter them put them back or clear them.
class CommandMenus : public executor_test::Executor {
protected:
    void SetUp() override {
        Executor::SetUp();
        RegisterElementMakers(); // as the program does at start
        AppPrueba& a = App();
        a.states.clear();
        // The changed-flag test compares this counter with an exact total, so it has to start from
        // zero.
        a.stateQueries = 0;
        a.mode3D = 0;
        // The skin has to be chosen before a menu is filled, because filling already looks up the
        // icons. The default skin has the same name, so a fallback cannot bring in images from
        // elsewhere.
        engine->skinsPath = (std::string(ORVAN_TEST_DATA) + "/uiengine/skins").c_str();
        engine->skin.name = "menus";
        engine->skin.defaultSkinName = "menus";
        engine->skin.bitmapExtension = "bmp";
        menu = new TPDAUIEngineElementMenu;
        root->AddChild(menu);
    }
    // The numbers 1, 2 and 3 are distinct so that a test can see each one arrive in its own value
    // field of the item. The result is the application's entry count, which can differ from the
    // number of children.
    int Fill(const TVectorComandas& list, bool insert = false, bool noIcons = false) {
        return App().FillCommandMenu(menu, nullptr, list, 0, "menuItemClicked", 1, 2, 3, insert, noIcons);
    }
    // Gives null when the child is a separator or another element, so a test that is unsure of the
    // kind must check before using it.
    TPDAUIEngineElementMenuItem* ItemAt(int i) { return dynamic_cast<TPDAUIEngineElementMenuItem*>(menu->ChildAt(i)); }
    int Visible() { return menu->CountVisibleChildren(); }

    TPDAUIEngineElementMenu* menu = nullptr;
};

TEST_F(CommandMenus, DoubledAndTrailingSeparatorsAreHidden) {
    TVectorComandas list;
    // 10 is the separator. Children 0, 1, 2 and 4 stay visible: the leading separator is kept, the
    // second of the pair is hidden, and so is the last one. The count of 5 is these four plus the
    // trailing separator; all six elements stay in the menu.
    list << 10 << 123 << 10 << 10 << 102 << 10;
    EXPECT_EQ(Fill(list), 5) << "the count includes the trailing separator";
    ASSERT_EQ(menu->GetChildCount(), 6);
    const bool shown[] = {true, true, true, false, true, false};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(menu->ChildAt(i)->visible != 0, shown[i]) << i;
    EXPECT_NE(dynamic_cast<TPDAUIEngineElementSeparator*>(menu->ChildAt(0)), nullptr);
    EXPECT_EQ(Visible(), 4);
}

TEST_F(CommandMenus, ItemsCarryTheCommandTextNumbersAndCommandItem) {
    TVectorComandas list;
    list.Anyade_Comanda(123, false, "&open file", "arg");
    list << 101;
    Fill(list);
    TPDAUIEngineElementMenuItem* item = ItemAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->label, "Open file") << "\"&\" removed and the first letter in upper case";
    EXPECT_EQ(item->onCommand, "menuItemClicked");
    EXPECT_EQ(item->value1, 1);
    EXPECT_EQ(item->value2, 2);
    EXPECT_EQ(item->value3, 3);
    ASSERT_NE(item->GetCommandItem(), nullptr);
    EXPECT_EQ(item->GetCommandItem()->command, 123);
    EXPECT_EQ(item->GetCommandItem()->param, "arg");
    EXPECT_FALSE(item->raiseMultipleCommandsWhenPressed);
    EXPECT_TRUE(ItemAt(1)->raiseMultipleCommandsWhenPressed) << "a zoom step repeats while held";
    EXPECT_EQ(item->checked, 0) << "a command without a check mark";

    // With the insert flag the entries go in front of each other.
    menu->RemoveAllChildren();
    // The list holds 123 and then 101; each new entry goes to the front, so the menu ends up in
    // reverse order.
    Fill(list, true);
    EXPECT_EQ(ItemAt(0)->GetCommandItem()->command, 101);
    EXPECT_EQ(ItemAt(1)->GetCommandItem()->command, 123);
}

TEST_F(CommandMenus, ATemplateItemIsCopiedForEveryEntry) {
    auto* model = new TPDAUIEngineElementMenuItem;
    // The colour and the height are set only on the template, so finding them on both entries
    // shows that its attributes were copied.
    model->SetAttribute("background", "#123456");
    model->SetAttribute("minimumHeight", "33");
    root->AddChild(model);
    TVectorComandas list;
    list << 123 << 102;
    App().FillCommandMenu(menu, model, list, 0, "go", 0, 0, 0, false, false);
    ASSERT_EQ(menu->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ItemAt(i)->background[kStateNormal].colour, model->background[kStateNormal].colour);
        EXPECT_EQ(ItemAt(i)->minimumHeightWritten, 33);
    }
}

TEST_F(CommandMenus, ASubmenuWhoseEntriesAreAllInvisibleRemovesItsItem) {
    AppPrueba& a = App();
    a.states[102].visible = false;
    a.states[101].visible = false;
    TVectorComandas list;
    list << 123;
    auto* hidden = new TVectorComandas;
    *hidden << 102 << 10 << 101;
    list.Anyade_Popup("Hidden", hidden);
    auto* shown = new TVectorComandas;
    *shown << 102 << 123;
    list.Anyade_Popup("Shown", shown);
    // The plain command and "Shown" make 2. "Hidden" holds two invisible commands and a separator,
    // and a separator alone does not keep a submenu alive.
    EXPECT_EQ(Fill(list), 2);
    ASSERT_EQ(menu->GetChildCount(), 2);
    EXPECT_EQ(ItemAt(1)->label, "Shown");
    TPDAUIEngineElementMenu* sub = ItemAt(1)->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->visible) << "a submenu shows only as a popup";
    // Command 102 is invisible here as well, which leaves only 123 on show.
    EXPECT_EQ(sub->CountVisibleChildren(), 1);
}

TEST_F(CommandMenus, ThreeRecentFilesGiveThreeNumberedEntries) {
    TConfigRecent& recent = Config().RecentFiles.Recent;
    // The recent list belongs to the shared configuration, so it is emptied before the test and
    // again at its end.
    recent.Clear();
    recent.Nuevo_Archivo(DString("/data/one.gpx"));
    recent.Nuevo_Archivo(DString("/data/two.trk"));
    recent.Nuevo_Archivo(DString("/data/three.wpt"));
    TVectorComandas list;
    list << 509;
    Fill(list);
    TPDAUIEngineElementMenu* sub = ItemAt(0)->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetChildCount(), 0) << "filled by the refresh";
    // Filling only creates the empty submenu; its entries appear with the refresh, newest file
    // first, so three.wpt, added last, becomes number 1.
    bool changed = false;
    App().RefreshCommandMenu(menu, changed);
    ASSERT_EQ(sub->GetChildCount(), 3);
    const char* labels[] = {"1 three.wpt", "2 two.trk", "3 one.gpx"};
    for (int i = 0; i < 3; ++i) {
        auto* entry = dynamic_cast<TPDAUIEngineElementMenuItem*>(sub->ChildAt(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->label, labels[i]);
        // The label counts from 1 but the handler name counts from 0: "1 three.wpt" calls
        // openRecentFile0. These entries have no command item, so the handler name alone tells
        // them apart.
        EXPECT_EQ(entry->onCommand, ("openRecentFile" + std::to_string(i)).c_str());
        EXPECT_EQ(entry->GetCommandItem(), nullptr);
        EXPECT_EQ(entry->checked, 0);
    }
    // A second refresh rebuilds the entries instead of adding to them.
    App().RefreshCommandMenu(menu, changed);
    EXPECT_EQ(sub->GetChildCount(), 3);
    recent.Clear();
}

TEST_F(CommandMenus, IconsComeByNameThenFromTheStripThenFallBack) {
    struct Case {
        const char* what;
        bool newStyle;
        int command;
        const char* ownIcon;
        const char* image;    // "" when the bitmap is a strip cell or there is none
        const char* pressed;  // "" for none
        const char* disabled; // "" for none
        bool bitmap;
    } cases[] = {
        {"named", false, 123, nullptr, "commonCommand123", "commonCommand123Pressed", "commonCommand123Disabled", true},
        {"strip cell", false, 102, nullptr, "", "", "", true},
        {"debug without a cell", false, 3015, nullptr, "commonCheckBoxSmall", "", "", true},
        {"own name", false, 102, "commonCommand292", "commonCommand292", "commonCommand292Pressed",
         "commonCommand292Disabled", true},
        {"no icon at all", false, 115, nullptr, "", "", "", false},
        {"new style", true, 123, nullptr, "tools/commonCommand123", "tools/commonCommand123Pressed",
         "tools/commonCommand123", true},
        {"new style without bitmap", true, 102, nullptr, "tools/commonAttachments", "", "", true},
    };
    // One menu serves all rows, so it is emptied before each; otherwise ItemAt(0) would still be
    // the item of the first row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->RemoveAllChildren();
        App().newStyleSkin = c.newStyle;
        TVectorComandas list;
        list.Anyade_Comanda(c.command, false, nullptr, nullptr, c.ownIcon);
        Fill(list);
        TPDAUIEngineElementMenuItem* item = ItemAt(0);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->image.c_str(), c.image);
        EXPECT_STREQ(item->imagePressed.c_str(), c.pressed);
        EXPECT_STREQ(item->imageDisabled.c_str(), c.disabled);
        // The bitmap is checked apart from the name because an icon cut from the strip has a
        // bitmap but an empty image name, as in the "strip cell" row.
        EXPECT_EQ(item->imageBitmap != nullptr, c.bitmap);
    }
    App().newStyleSkin = false;

    // The overflow label and the no-icons flag give no icon.
    menu->RemoveAllChildren();
    TVectorComandas list;
    // The command is 123, which has a named icon in the table above, so the missing icon comes
    // from the label alone.
    list.Anyade_Comanda(123, false, "AAA");
    Fill(list);
    EXPECT_EQ(ItemAt(0)->imageBitmap, nullptr);
    EXPECT_EQ(ItemAt(0)->image, "");
    menu->RemoveAllChildren();
    TVectorComandas plain;
    plain << 123;
    Fill(plain, false, true);
    EXPECT_EQ(ItemAt(0)->imageBitmap, nullptr);
}

TEST_F(CommandMenus, TheThreeDButtonsPressedImageFollowsTheThreeDMode) {
    TVectorComandas list;
    list << 269;
    Fill(list);
    TPDAUIEngineElementMenuItem* item = ItemAt(0);
    // Taken after filling but before any refresh: the pressed image is still empty then, as the
    // last check confirms.
    const DString before = item->imagePressed;
    struct Case {
        int mode;
        const char* pressed;
    } cases[] = {{1, "commonCommand269Pressed"}, {2, "commonCommand269Pressed2"}, {0, "commonCommand269Pressed2"}};
    bool changed = false;
    // The order of the rows matters. Mode 0 comes after mode 2 and still expects the Pressed2
    // image, so the image stays as mode 2 left it.
    for (const Case& c : cases) {
        App().mode3D = c.mode;
        App().RefreshCommandMenu(menu, changed);
        EXPECT_EQ(item->imagePressed, c.pressed) << "mode " << c.mode;
        EXPECT_NE(item->pressedBitmap, nullptr);
    }
    EXPECT_EQ(before, "");
}

TEST_F(CommandMenus, TheRecordButtonsImageFollowsTheTrackSetting) {
    TVectorComandas list;
    list.Anyade_Comanda(292, false, nullptr, nullptr, "commonCommand292");
    Fill(list);
    bool changed = false;
    // The setting is shared configuration, so its value is kept here and restored on the last
    // line.
    const int saved = int(Config().GravarTrack_MovingMap);
    // With 0 the refresh switches the normal image to the Pressed2 one, and with 1 it returns to
    // the plain name. The same item is used for both, so the change has to work in each direction.
    Config().GravarTrack_MovingMap = 0;
    App().RefreshCommandMenu(menu, changed);
    EXPECT_EQ(ItemAt(0)->image, "commonCommand292Pressed2");
    EXPECT_NE(ItemAt(0)->imageBitmap, nullptr);
    Config().GravarTrack_MovingMap = 1;
    App().RefreshCommandMenu(menu, changed);
    EXPECT_EQ(ItemAt(0)->image, "commonCommand292");
    Config().GravarTrack_MovingMap = saved;
}

TEST_F(CommandMenus, ADebugSubmenuTakesItsGreyLevels) {
    TVectorComandas list;
    auto* debug = new TVectorComandas;
    *debug << 123;
    // The label "Debug" is what sets this submenu apart; its only entry is an ordinary command.
    list.Anyade_Popup("Debug", debug);
    Fill(list);
    TPDAUIEngineElementMenu* sub = ItemAt(0)->SubMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->background[kStateNormal].colour, TColorIG(125, 125, 125));
    EXPECT_EQ(sub->background[kStateHover].colour, TColorIG(255, 255, 255));
    EXPECT_EQ(sub->background[kStateFocus].colour, TColorIG(100, 100, 100));
    EXPECT_EQ(sub->background[kStatePressed].colour, TColorIG(50, 50, 50));
    EXPECT_EQ(sub->background[kStateDisabled].colour, TColorIG(150, 150, 150));
}

TEST_F(CommandMenus, TheChangedFlagIsSetOnlyWhenAVisibilityChanges) {
    AppPrueba& a = App();
    a.states[123] = {1, 0, true, true};
    TVectorComandas list;
    list << 123 << 102;
    Fill(list);
    bool changed = false;
    // The check mark and the enabled state change together here, and both reach the item, yet the
    // flag stays false because neither alters which items are shown.
    a.states[123].value = 1;
    a.states[123].enabled = false;
    App().RefreshCommandMenu(menu, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ItemAt(0)->checked, 1);
    EXPECT_FALSE(ItemAt(0)->enabled);
    a.states[123].visible = false;
    App().RefreshCommandMenu(menu, changed);
    EXPECT_TRUE(changed);
    EXPECT_FALSE(ItemAt(0)->visible);
    // Two items are each queried in three passes, the fill and two refreshes: 2 x 3 = 6.
    EXPECT_EQ(a.stateQueries, 6) << "one query per item and pass";
}

TEST_F(CommandMenus, AnInvertedCheckIsHonoured) {
    AppPrueba& a = App();
    TVectorComandas list;
    list.Anyade_Comanda(123).inverse = true;
    // Both values are tried from a fresh menu, since filling and refreshing each have to apply the
    // inversion: a value of 1 gives no check and 0 gives one.
    for (int value : {1, 0}) {
        a.states[123] = {1, value, true, true};
        menu->RemoveAllChildren();
        Fill(list);
        EXPECT_EQ(ItemAt(0)->checked, value ? 0 : 1) << "filled with " << value;
        bool changed = false;
        App().RefreshCommandMenu(menu, changed);
        EXPECT_EQ(ItemAt(0)->checked, value ? 0 : 1) << "refreshed with " << value;
    }
}

TEST_F(CommandMenus, HugeDeepAndStrangeListsAreBuiltWithoutACrash) {
    // 10,000 entries, among them unknown command numbers and separators.
    TVectorComandas big;
    // Multiples of 7 become separators first, so 35 is a separator although 5 divides it too.
    // Other multiples of 5 give unknown numbers, such as 987659 for 5, and the rest give 123.
    for (int i = 0; i < 10000; ++i)
        big << (i % 7 == 0 ? 10 : i % 5 == 0 ? 987654 + i : 123);
    // A loose lower bound: 6857 of the entries are command 123, enough to pass whatever the
    // unknown numbers add.
    EXPECT_GT(Fill(big), 5000);

    // Submenus 100 deep: every level is built.
    menu->RemoveAllChildren();
    TVectorComandas deep;
    TVectorComandas* level = &deep;
    // Each round adds one popup to the current list and steps into it, so the only plain command
    // ends up below 100 submenus.
    for (int i = 0; i < 100; ++i) {
        auto* next = new TVectorComandas;
        level->Anyade_Popup("Level", next);
        level = next;
    }
    *level << 123;
    // The count covers the top level only, hence 1 despite the depth.
    EXPECT_EQ(Fill(deep), 1);
    TPDAUIEngineElementMenuItem* item = ItemAt(0);
    int depth = 0;
    // The walk follows the first child of each submenu and stops at the item for 123, which has
    // none, after 100 steps.
    while (item && item->SubMenu()) {
        item = dynamic_cast<TPDAUIEngineElementMenuItem*>(item->SubMenu()->ChildAt(0));
        ++depth;
    }
    EXPECT_EQ(depth, 100);

    // A 10,000-character label, then a skin without the icon strip.
    menu->RemoveAllChildren();
    TVectorComandas longLabel;
    const std::string text(10000, 'x');
    longLabel.Anyade_Comanda(123, false, text.c_str());
    EXPECT_EQ(Fill(longLabel), 1);
    EXPECT_EQ(ItemAt(0)->label.strlen(), 10000);
    // Gives the menu a size while it holds the very long label, so that layout has to cope with it
    // as well.
    menu->SetBounds(0, 0, 480, 272);

    menu->RemoveAllChildren();
    engine->skin.name = "missing";
    // The default skin is changed too; otherwise the lookup could fall back to the test skin and
    // still find the strip. Both commands must give an entry even without it.
    engine->skin.defaultSkinName = "missing";
    TVectorComandas strip;
    strip << 102 << 3015;
    EXPECT_EQ(Fill(strip), 2);
}

} // namespace
