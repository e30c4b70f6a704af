// Menus, menu items and separators in a 480 x 272 page: check marks and image scales, where submenus open
// and how large they end, popups closed by Escape with the page's hide command, focus of menus without
// selectable entries, commands repeated while an item is held, menus kept on the screen or handed to the
// menu window, items deleted by their own command, and separators that always draw the skin's image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/menu.h"
#include "app/elements/separator.h"
#include "app/elements/toolbar.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/ui_xml.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

constexpr int kScreenW = 480;
constexpr int kScreenH = 272;
constexpr int kEscape = 27;
constexpr int kReturn = 13;

// Skin and page get the same size with the page at (0, 0), so positions in the page and on the
// screen agree, and every test can compare the two without an offset.
class MenuTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base set-up runs first, so the sizes written below are the last ones set before a
        // test starts.
        WidgetTest::SetUp();
        engine.skin.width = kScreenW;
        engine.skin.height = kScreenH;
        page.SetBounds(0, 0, kScreenW, kScreenH);
    }
    // An element of type T loaded into the page from a description.
    template <class T> T* FromXml(const char* xml, int x, int y, int w, int h) {
        // Parse gets a writable pointer, which a string literal cannot give, so the description is
        // copied into a local string first.
        std::string text(xml);
        nodes.emplace_back(std::make_unique<TPDAUIEngineXml>());
        EXPECT_TRUE(nodes.back()->Parse(text.data()));
        auto* e = new T;
        page.AddChild(e, nodes.back().get());
        e->SetBounds(x, y, w, h);
        return e;
    }
    // The static_cast is unchecked, so box must be a box element such as a menu or a tool bar. The
    // result is null when the id is not found or belongs to something other than a menu item; most
    // callers use it without a test, so a mistyped id ends in a crash rather than in a failed
    // expectation.
    static TPDAUIEngineElementMenuItem* Item(TPDAUIEngineElement* box, const char* id) {
        return dynamic_cast<TPDAUIEngineElementMenuItem*>(
            static_cast<TPDAUIEngineElementBox*>(box)->FindElementById(id, false));
    }
    // Owns the parsed descriptions until the test is over, because AddChild is given only a raw
    // pointer to them. As a member of the derived class it is destroyed before the inherited page.
    std::vector<std::unique_ptr<TPDAUIEngineXml>> nodes;
};

// ---- Menu items

TEST_F(MenuTest, ANewItemIsCheckedAndOnlyFalseGivesThePlainLook) {
    // Gives the skin a check image, so that a drawn mark changes pixels and can be told from the
    // plain look.
    engine.skin.commonCheck = "nine20";
    struct Case {
        const char* checkedAttribute; // null: not given
        bool markDrawn;
    } cases[] = {{nullptr, true}, {"true", true}, {"false", false}, {"no", false}};
    // The same item without any check mark: what the plain look paints.
    auto* plain = Make<TPDAUIEngineElementMenuItem>({{"label", "Plain"}, {"showcheck", "false"}}, 0, 0, 200, 30);
    Canvas reference(200, 30);
    plain->Paint(reference.device.dc, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checkedAttribute ? c.checkedAttribute : "(none)");
        auto* item = Make<TPDAUIEngineElementMenuItem>({{"label", "Plain"}}, 0, 0, 200, 30);
        // The pressed look is made equal to the normal one, so a pixel that differs from the
        // reference comes from the mark and not from the colours of a state.
        item->background[kStatePressed] = item->background[kStateNormal];
        item->foreground[kStatePressed] = item->foreground[kStateNormal];
        if (c.checkedAttribute) item->SetAttribute("checked", c.checkedAttribute);
        // The attribute reads back as the state and not as the text given: without any setting it
        // is "true", and after "no" it is not "true".
        EXPECT_EQ(item->GetAttribute("checked") == "true", c.markDrawn);
        Canvas canvas(200, 30);
        item->Paint(canvas.device.dc, 0, 0);
        // Only the 30 x 30 square at the left is compared, as wide as the item is high. For
        // "false" and "no" all 900 pixels must match the reference; for the other two cases one
        // differing pixel is enough.
        int differing = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                differing += canvas.at(x, y) != reference.at(x, y);
        EXPECT_EQ(differing > 0, c.markDrawn) << "the check mark is drawn in the square at the left";
    }
}

TEST_F(MenuTest, AnXmlTrueChecksAndOtherTextsClear) {
    auto* menu = FromXml<TPDAUIEngineElementMenu>(
        R"(<menu><menuitem id="a" checked="True"/><menuitem id="b" checked="yes"/><menuitem id="c"/></menu>)", 0, 0,
        200, 100);
    // "True" counts whatever its case, "yes" clears the mark like any other text, and an entry
    // without the attribute keeps the 1 of a new item.
    EXPECT_EQ(Item(menu, "a")->checked, 1);
    EXPECT_EQ(Item(menu, "b")->checked, 0);
    EXPECT_EQ(Item(menu, "c")->checked, 1);
}

// The limit itself still falls back: 0.1 gives the skin's 1.5, while 0.5 is taken as it stands
// although it is smaller than the skin's scale.
TEST_F(MenuTest, AnImageScaleNotAboveOneTenthIsTheSkinScale) {
    engine.skin.scale = 1.5f;
    struct Case {
        const char* imageScale;
        float inUse;
    } cases[] = {{"0", 1.5f}, {"0.05", 1.5f}, {"0.1", 1.5f}, {"0.5", 0.5f}, {"2", 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageScale);
        auto* item = Make<TPDAUIEngineElementMenuItem>({{"image", "nine20"}, {"imageScale", c.imageScale}});
        EXPECT_FLOAT_EQ(item->ImageScaleInUse(), c.inUse);
        ASSERT_NE(item->imageBitmap, nullptr);
        // The pixel paddings are recomputed before they are read, so that frame and the preferred
        // width rest on the same values.
        item->RecomputeMarginsPaddings();
        const int frame = item->padding.leftPixels + item->padding.rightPixels;
        // The image is 20 pixels wide before scaling. "0.5" therefore gives 10 plus the frame, and
        // "0", which falls back to 1.5, gives 30 plus the frame.
        EXPECT_EQ(item->GetPreferredWidth(40), int(20 * c.inUse) + frame);
    }
}

// A tool bar at (0, top) with one item holding a two-entry submenu.
constexpr char kBarWithSubmenu[] = R"(<toolbar pack="Center">
  <menuitem id="tool" label="Tools" minimumWidth="60" minimumHeight="40" maximumHeight="40">
    <menu><menuitem id="one" label="First entry"/><menuitem id="two" label="Second"/></menu>
  </menuitem>
</toolbar>)";

TEST_F(MenuTest, AToolBarItemOpensItsSubmenuAboveWhenTappedLowAndBelowWhenTappedHigh) {
    auto* bar = FromXml<TPDAUIEngineElementToolBar>(kBarWithSubmenu, 0, 150, kScreenW, 40);
    TPDAUIEngineElementMenuItem* tool = Item(bar, "tool");
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->inToolBar);
    // Taken before anything opens, as the fixed reference for both directions.
    const TRectIG I = tool->GetScreenRect();

    tool->OpenSubMenu(0, 60);
    TPDAUIEngineElementMenu* sub = tool->SubMenu();
    ASSERT_TRUE(tool->IsSubMenuOpen());
    EXPECT_LT(sub->top, I.top) << "above the item";

    // Called while the submenu is still open from the call before. The same submenu moves to the
    // other side and is not stacked a second time, which is why one popup is counted at the end.
    tool->OpenSubMenu(0, 10);
    ASSERT_TRUE(tool->IsSubMenuOpen());
    // The item's lower edge is at I.top plus its height; the submenu may overlap it by up to 3
    // pixels.
    EXPECT_GE(sub->top, I.top + tool->height - 3) << "below the item";
    EXPECT_EQ(page.popups.Count(), 1) << "the chain stops at the tool bar's item";
}

TEST_F(MenuTest, ASubmenuThatWouldStartAboveThirtyStartsAtThirty) {
    auto* bar = FromXml<TPDAUIEngineElementToolBar>(kBarWithSubmenu, 0, 10, kScreenW, 40);
    TPDAUIEngineElementMenuItem* tool = Item(bar, "tool");
    // The bar starts at y 10, so a submenu placed above it would begin off the screen. It is held
    // at 30 instead, even though it then covers part of the bar.
    tool->OpenSubMenu(0, 60); // above an item near the top
    ASSERT_TRUE(tool->IsSubMenuOpen());
    EXPECT_EQ(tool->SubMenu()->top, 30);
}

TEST_F(MenuTest, AnOpenedSubmenuIsAsWideAsItsFirstEntryAndAsHighAsItsVisibleEntries) {
    auto* menu = FromXml<TPDAUIEngineElementMenu>(R"(<menu>
  <menuitem id="parent" label="More">
    <menu><menuitem id="one" label="A rather long first entry"/><menuitem id="hidden" label="Gone" visible="false"/>
      <menuitem id="three" label="Third"/></menu>
  </menuitem>
</menu>)",
                                                  10, 40, 150, 60);
    TPDAUIEngineElementMenuItem* parent = Item(menu, "parent");
    parent->OpenSubMenu(5, 5);
    TPDAUIEngineElementMenu* sub = parent->SubMenu();
    ASSERT_TRUE(parent->IsSubMenuOpen());
    // The first entry alone sets the width; the later ones do not widen the submenu.
    EXPECT_EQ(sub->width, Item(sub, "one")->width);
    // The entry with visible="false" adds nothing to the height, so the sum has two terms for
    // three entries.
    EXPECT_EQ(sub->height, Item(sub, "one")->height + Item(sub, "three")->height);
    // The submenu may overlap its parent item by up to 3 pixels.
    EXPECT_GE(sub->left, parent->GetScreenRect().right - 2 - 1) << "beside the item, to its right";
}

TEST_F(MenuTest, EscapeClosesAPopupMenuAndThePageHearsItsHideCommand) {
    auto* menu = FromXml<TPDAUIEngineElementMenu>(R"(<menu><menuitem id="a" label="Alpha"/></menu>)", 0, 0, 10, 10);
    menu->ShowAt(20, 20, "menuHidden");
    ASSERT_TRUE(menu->IsShownAsPopup());
    ASSERT_EQ(page.focused, Item(menu, "a")) << "the first entry takes the focus";
    bool handled = false, suppressed = false;
    // The keys go to the entry, because it holds the focus, yet it is the menu that closes and is
    // named as the sender of the command. A press and a release are both sent, and the popup is
    // checked after the pair.
    Item(menu, "a")->OnKeyDown(kEscape, handled, suppressed);
    EXPECT_TRUE(handled);
    // Cleared in between, so that the release has to report for itself that it was handled.
    handled = false;
    Item(menu, "a")->OnKeyUp(kEscape, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(menu->IsShownAsPopup());
    // This must stop the test on failure, since back() on an empty vector is undefined.
    ASSERT_FALSE(page.commands.empty());
    EXPECT_EQ(page.commands.back().name, "menuHidden");
    EXPECT_EQ(page.commands.back().sender, menu);
}

TEST_F(MenuTest, AMenuOfOnlyDisabledEntriesAndSeparatorsTakesTheFocusItself) {
    auto* menu = FromXml<TPDAUIEngineElementMenu>(R"(<menu>
  <menuitem id="off" label="Nothing here">
    <menu><menuitem label="Greyed" enabled="false"/><separator/><menuitem label="Also" enabled="false"/></menu>
  </menuitem>
  <menuitem id="on" label="Something">
    <menu><separator/><menuitem id="pick" label="Pick me"/></menu>
  </menuitem>
</menu>)",
                                                  0, 40, 150, 60);
    Item(menu, "off")->OpenSubMenu(1, 1);
    TPDAUIEngineElementMenu* empty = Item(menu, "off")->SubMenu();
    // No entry here can take the focus, so the menu becomes focusable itself and the focus still
    // lands inside the open popup. The second submenu shows the opposite: with one usable entry
    // the menu stays out of the focus order.
    EXPECT_TRUE(empty->isFocusable);
    EXPECT_EQ(page.focused, empty);

    Item(menu, "on")->OpenSubMenu(1, 1);
    TPDAUIEngineElementMenu* full = Item(menu, "on")->SubMenu();
    EXPECT_FALSE(full->isFocusable);
    // The separator before the entry is passed over.
    EXPECT_EQ(page.focused, Item(full, "pick")) << "the focus goes to the first entry that can take it";
}

TEST_F(MenuTest, ARepeatingItemRaisesNothingOnReleaseAfterTheTimerAndOnceOnAShortTap) {
    auto* item = Make<TPDAUIEngineElementMenuItem>(
        {{"label", "Zoom"}, {"onCommand", "zoomIn"}, {"raiseMultipleCommandsWhenPressed", "true"}});
    bool handled = false;
    item->OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_TRUE(item->timerRunning) << "the element timer repeats the command while held";
    // Each of the two ticks raises the command once. The release that follows must add none, so
    // the count stays at 2.
    item->OnTimer(50, 1050);
    item->OnTimer(50, 1100);
    item->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(page.commands.size(), 2u) << "only the timer raised";
    EXPECT_FALSE(item->timerRunning);

    // This press sees no tick, so the release has to raise the command itself. It also shows that
    // the ticks of the earlier press are forgotten: were they still remembered, this tap would
    // raise nothing.
    item->OnMouseDown(5, 5, 0, 0, 0);
    item->OnMouseUp(5, 5, 0, handled);
    ASSERT_EQ(page.commands.size(), 3u) << "a short tap raises once";
    EXPECT_EQ(page.commands.back().name, "zoomIn");
}

TEST_F(MenuTest, ShowAtKeepsTheMenuOnTheScreen) {
    struct Case {
        // The first point lies so near the lower right corner that the menu would run over both
        // edges, the second lies outside at the upper left, and the third leaves room on all
        // sides.
        int x, y;
    } cases[] = {{470, 265}, {-10, -4}, {100, 50}};
    auto* menu = FromXml<TPDAUIEngineElementMenu>(R"(<menu><menuitem label="Alpha"/><menuitem label="Beta"/></menu>)",
                                                  0, 0, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        menu->ShowAt(c.x, c.y, "");
        EXPECT_GE(menu->left, 0);
        EXPECT_GE(menu->top, 0);
        EXPECT_LE(menu->left + menu->width, kScreenW);
        EXPECT_LE(menu->top + menu->height, kScreenH);
        // A menu of no width would meet the four limits above as well, so the size is checked too.
        EXPECT_GT(menu->width, 0);
        // Closed after each case, so that the next ShowAt starts from a closed menu.
        menu->CloseAllPopups();
    }
    menu->ShowAt(100, 50, "");
    // A position that fits is kept exactly; the limits move a menu only when it would leave the
    // screen.
    EXPECT_EQ(menu->left, 100);
    EXPECT_EQ(menu->top, 50);
}

struct WindowCall {
    TPDAUIEngineElement* menu = nullptr;
    int x = 0, y = 0, count = 0;
};
// The hook below is a lambda without captures, so what it records has to live outside the test
// body.
WindowCall windowCall;

TEST_F(MenuTest, ModeWindowGoesToTheMenuWindowHook) {
    windowCall = {};
    engine.menuWindowHook = [](TPDAUIEngineApplication*, TPDAUIEngineElement* menu, int x, int y) {
        // The right side is built before the assignment, so count + 1 still uses the old count.
        windowCall = {menu, x, y, windowCall.count + 1};
        return 1;
    };
    auto* menu =
        FromXml<TPDAUIEngineElementMenu>(R"(<menu mode="Window"><menuitem label="Alpha"/></menu>)", 0, 0, 1, 1);
    EXPECT_EQ(menu->GetAttribute("mode"), "Window");
    menu->ShowAt(33, 44, "gone");
    // Taken out as soon as ShowAt has returned, so nothing later in the test can reach it.
    engine.menuWindowHook = nullptr;
    EXPECT_EQ(windowCall.count, 1);
    EXPECT_EQ(windowCall.menu, menu);
    EXPECT_EQ(windowCall.x, 33);
    EXPECT_EQ(windowCall.y, 44);
    // The hook's arguments carry the menu and the point but not the hide command, which is left on
    // the menu itself. No popup is registered either, since the hook has taken over the showing.
    EXPECT_EQ(menu->onHideCommand, "gone");
    EXPECT_EQ(page.popups.Count(), 0);
}

// A page whose handler deletes the item that raised the command, as a page that rebuilds its menu does.
class RebuildingPage : public TPDAUIEngineElementPage {
public:
    RebuildingPage() : TPDAUIEngineElementPage("pageRebuild") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        ++received;
        // The sender is removed while its own event method is still running further up the call
        // stack. The null test covers commands that arrive before the test has set the menu.
        if (command.name == "rebuild" && menu) menu->RemoveAllChildren();
    }
    // Not owned here: the test adds the menu to this page as a child, and this is a second pointer
    // to it.
    TPDAUIEngineElementMenu* menu = nullptr;
    int received = 0;
};

TEST_F(MenuTest, AnItemDeletedByItsOwnCommandIsNotTouchedAfterwards) {
    for (int viaKey = 0; viaKey < 2; ++viaKey) {
        SCOPED_TRACE(viaKey ? "Return" : "tap");
        // Each round needs its own page and menu, because the round before has lost its item.
        RebuildingPage own;
        own.Load(&engine, nullptr, nullptr);
        own.SetBounds(0, 0, kScreenW, kScreenH);
        auto* menu = new TPDAUIEngineElementMenu;
        own.AddChild(menu);
        own.menu = menu;
        auto* item = new TPDAUIEngineElementMenuItem;
        item->SetAttribute("label", "Rebuild");
        item->SetAttribute("onCommand", "rebuild");
        menu->AddChild(item);
        menu->SetBounds(0, 0, 200, 100);
        bool handled = false, suppressed = false;
        if (viaKey) {
            // With the key the command is raised on the press already; with a tap it is raised on
            // the release.
            item->OnKeyDown(kReturn, handled, suppressed);
        } else {
            item->OnMouseDown(3, 3, 0, 0, 0);
            item->OnMouseUp(3, 3, 0, handled);
        }
        // From here on item points to a deleted object, so only the page and the menu are read.
        // Should the item touch its members after raising the command, these expectations need not
        // notice; a crash or a memory checker would.
        EXPECT_EQ(own.received, 1);
        EXPECT_EQ(menu->GetChildCount(), 0);
    }
}

TEST_F(MenuTest, ASubmenuWithoutEntriesIsNotOpened) {
    auto* menu = FromXml<TPDAUIEngineElementMenu>(R"(<menu><menuitem id="p" label="Empty"><menu/></menuitem></menu>)",
                                                  0, 40, 150, 40);
    TPDAUIEngineElementMenuItem* p = Item(menu, "p");
    bool handled = false;
    p->OnMouseDown(2, 2, 0, 0, 0);
    // The item does have a menu as its child, but an empty one, and a full tap must neither open
    // it nor leave an entry in the popup list.
    p->OnMouseUp(2, 2, 0, handled);
    EXPECT_FALSE(p->IsSubMenuOpen());
    EXPECT_EQ(page.popups.Count(), 0);
}

TEST_F(MenuTest, ATapOnAnItemWithoutSubmenuClosesThePopupsAndRaisesItsCommand) {
    auto* menu = FromXml<TPDAUIEngineElementMenu>(
        R"(<menu onHideCommand="hid"><menuitem id="go" label="Go" onCommand="went"/></menu>)", 0, 0, 10, 10);
    menu->ShowAt(10, 10, "hid");
    bool handled = false;
    TPDAUIEngineElementMenuItem* go = Item(menu, "go");
    go->OnMouseDown(2, 2, 0, 0, 0);
    EXPECT_TRUE(go->pressed);
    go->OnMouseUp(2, 2, 0, handled);
    EXPECT_FALSE(go->pressed);
    EXPECT_EQ(page.popups.Count(), 0);
    std::vector<std::string> names = Names();
    // The order matters: the popups are closed and their hide command is raised before the item's
    // own command reaches the page.
    EXPECT_EQ(names, (std::vector<std::string>{"hid", "went"}));
    // A release outside the item raises nothing.
    go->OnMouseDown(2, 2, 0, 0, 0);
    // The release is 5 pixels left of the item, so the press is given up and the list keeps its
    // two names.
    go->OnMouseUp(-5, 2, 0, handled);
    EXPECT_EQ(Names().size(), 2u);
}

// ---- Separators

TEST_F(MenuTest, ASeparatorIgnoresItsBackgroundAndWithoutTheSkinImageDrawsOnlyItsBorder) {
    auto* sep = FromXml<TPDAUIEngineElementSeparator>(R"(<separator background="#00ff00" border="Solid 1 #ff0000"/>)",
                                                      2, 2, 40, 8);
    // The colour from the description is not taken over; the normal state still names the skin's
    // image.
    EXPECT_EQ(sep->background[kStateNormal].kind, kBackgroundStretched);
    EXPECT_EQ(sep->background[kStateNormal].image, "commonSeparatorBackground");
    EXPECT_EQ(sep->background[kStateNormal].bitmap, nullptr) << "the test skin has no separator image";
    Canvas canvas(60, 20);
    sep->Paint(canvas.device.dc, 0, 0);
    const TRectIG green = canvas.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, 60, 20));
    EXPECT_EQ(green.Width(), 0) << "no background is drawn";
    const TRectIG red = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 60, 20));
    // The element is 40 x 8 at (2, 2), so the border reaches from 2 to 42 and from 2 to 10, right
    // and bottom exclusive.
    EXPECT_EQ(red.left, 2);
    EXPECT_EQ(red.top, 2);
    EXPECT_EQ(red.right, 42);
    EXPECT_EQ(red.bottom, 10);
    EXPECT_EQ(canvas.at(20, 6), widgettest::kWhite565) << "only the border";
}

TEST_F(MenuTest, ASeparatorLoadedInCodeTakesTheSkinImageAndItsDefaults) {
    // At scale 1 a size and its number of pixels are the same, so the defaults can be compared as
    // plain numbers.
    engine.skin.scale = 1.0f;
    auto* sep = new TPDAUIEngineElementSeparator;
    // Set before the element joins the page; joining must still leave the skin's image in place of
    // the colour.
    sep->SetAttribute("background", "#00ff00");
    page.AddChild(sep);
    EXPECT_EQ(sep->background[kStateNormal].image, "commonSeparatorBackground");
    EXPECT_NE(sep->background[kStateNormal].kind, kBackgroundColour);
    EXPECT_EQ(sep->minimumHeight, 2);
    EXPECT_EQ(sep->margin.rightPixels, 1);
}

} // namespace
