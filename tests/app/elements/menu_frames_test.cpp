// Golden frames at 480 x 272 of a popup menu with its submenu open (checked, disabled and separated entries)
// and of a tool bar at the top with its overflow menu open below it, drawn in DejaVu Sans with the test skin's bitmaps
// (nine20 as the item images and the check mark). The PNGs are tests/data/raster/menus_*.png; ORVAN_REGEN_GOLDEN=1
// rewrites them from the current drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/elements/menu.h"
#include "app/elements/toolbar.h"
#include "app/uiengine/skin/ui_xml.h"
#include "test_support/golden_image.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

constexpr int kW = 480;
constexpr int kH = 272;

constexpr char kMenu[] = R"(<menu background="#f4f4f4" border="Solid 1 #606060" fontSize="12">
  <menuitem label="Follow position" fontSize="12" paddingLeft="22" backgroundPressed="#c8dcff"/>
  <menuitem label="Record track" checked="false" image="nine20" fontSize="12" paddingLeft="22" backgroundHover="#e0e0e0"/>
  <menuitem label="Unavailable" checked="false" enabled="false" image="nine20" fontSize="12" paddingLeft="22"/>
  <separator border="Solid 1 #a0a0a0"/>
  <menuitem id="more" label="More tools" checked="false" fontSize="12" paddingLeft="22" backgroundPressed="#c8dcff">
    <menu background="#ffffff" border="Solid 1 #606060">
      <menuitem label="Measure distance" checked="false" fontSize="12" paddingLeft="22"/>
      <menuitem label="Night colours" fontSize="12" paddingLeft="22" backgroundPressed="#ffe0a0"/>
      <menuitem label="Off" checked="false" enabled="false" fontSize="12" paddingLeft="22"/>
    </menu>
  </menuitem>
</menu>)";

class MenuFrames : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        engine.skin.width = kW;
        engine.skin.height = kH;
        engine.skin.commonCheck = "nine20";
        page.SetBounds(0, 0, kW, kH);
    }
    // The page's elements, then its popups above them, as the engine paints a page.
    void Check(const char* golden) {
        rastertest::DispositivoDe<> device(kW, kH, TColorIG(255, 255, 255));
        device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
        for (int i = 0; i < page.GetChildCount(); ++i)
            if (page.ChildAt(i)->visible) page.ChildAt(i)->Paint(device.dc, 0, 0);
        for (int i = 0; i < page.popups.Count(); ++i)
            page.popups[i]->Paint(device.dc, 0, 0);
        goldenimage::CompruebaDorada(golden, device);
    }
};

TEST_F(MenuFrames, APopupMenuWithItsSubmenuOpen) {
    std::string text(kMenu);
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(text.data()));
    auto* menu = new TPDAUIEngineElementMenu;
    page.AddChild(menu, &node);
    menu->visible = 0; // shown only as a popup
    menu->ShowAt(40, 30, "");
    auto* more = dynamic_cast<TPDAUIEngineElementMenuItem*>(menu->FindElementById("more", false));
    ASSERT_NE(more, nullptr);
    more->OpenSubMenu(4, 4);
    ASSERT_TRUE(more->IsSubMenuOpen());
    ASSERT_EQ(page.popups.Count(), 2);
    Check("menus_submenu_480x272");
}

TEST_F(MenuFrames, AToolBarWithItsOverflowMenuOpen) {
    auto* bar = new TPDAUIEngineElementToolBar;
    bar->SetAttribute("pack", "End");
    bar->SetAttribute("background", "#303840");
    bar->SetAttribute("backgroundSubMenu", "#f0f0f0");
    bar->SetAttribute("paddingSubMenu", "2");
    bar->SetAttribute("foreground", "#202020");
    page.AddChild(bar);
    for (int i = 0; i < 14; ++i) {
        auto* item = new TPDAUIEngineElementMenuItem;
        item->SetAttribute("label", ("Command " + std::to_string(i + 1)).c_str());
        item->SetAttribute("image", "nine20");
        item->SetAttribute("checked", i == 12 ? "true" : "false");
        item->SetAttribute("showcheck", "false");
        item->SetAttribute("enabled", i == 11 ? "false" : "true");
        item->SetAttribute("minimumWidth", "36");
        item->SetAttribute("maximumWidth", "36");
        item->SetAttribute("minimumHeight", "36");
        item->SetAttribute("fontSize", "12");
        item->SetAttribute("paddingLeft", "4");
        item->SetAttribute("background", "#485868");
        item->SetAttribute("backgroundPressed", "#90a8c0");
        bar->AddChild(item);
    }
    bar->SetBounds(0, 0, kW, 40);
    ASSERT_TRUE(bar->MoreButton()->visible);
    bar->MoreButton()->OpenSubMenu(0, 0);
    ASSERT_TRUE(bar->IsOverflowOpen());
    Check("menus_toolbar_480x272");
}

} // namespace
