// Golden frames of a list (check boxes, images, a two-line item, indentation, a disabled item, a more-items
// arrow, the selected item, its scroll bar), a grid list, a combo box with its arrow and the on-screen keyboard, drawn
// in DejaVu Sans on a 240 x 320 and a 480 x 272 screen at skin scale 1 and 1.5. The PNGs are in tests/data/raster
// (lists_*.png); ORVAN_REGEN_GOLDEN=1 rewrites them from the current drawing. Also the share of the content height that
// vector check boxes and vector item images take.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/elements/combo_box.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "graphics/dib.h"
#include "graphics/image_format.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;
using Item = TPDAUIEngineElementListBox::TListBoxItem;

// Fixture whose Render builds a list, a grid, a combo box and a keyboard on the shared page, lays
// them out by fractions of the screen size, paints them one after another onto a white device and
// hands the result to the golden comparison. The four frame tests differ only in the size and
// scale they pass. The last test skips Render and measures rectangles instead of pixels.
class ListFrames : public WidgetTest {
protected:
    // Puts the skin back to 240 x 320, which Render overwrites, before the base class tears down.
    void TearDown() override {
        engine.skin.width = 240;
        engine.skin.height = 320;
        WidgetTest::TearDown();
    }
    // Passes the current count to the item's constructor, so the first item gets 0, the second 1
    // and so on, matching its place in the list. The returned pointer lets the caller set further
    // fields; the test never deletes it.
    Item* AddItem(TPDAUIEngineElementListBox& list, const char* label) {
        auto* item = new Item(list.items.Count());
        item->label = label;
        list.items.Inserta(item);
        return item;
    }
    // Pixel positions here are not multiplied by the scale, apart from the combo box height. The
    // ASSERTs only return from Render, so a caller must not rely on anything after the call; each
    // frame test has Render as its last statement.
    void Render(const char* golden, int w, int h, float scale) {
        engine.skin.scale = scale;
        engine.skin.width = w;
        engine.skin.height = h;
        page.width = w;
        page.height = h;
        // One bitmap serves as item image, check box, arrows and grid picture, so the test stops
        // at once if it is missing.
        TDibIG* square = page.resources.GetBitmap("nine20");
        TDibIG* strip = page.resources.GetBitmap("strip60");
        ASSERT_NE(square, nullptr);

        // Integer arithmetic: 320 gives 144 and 272 gives 122 (122.4 cut down).
        const int listHeight = h * 45 / 100;
        auto* list = new TPDAUIEngineElementListBox;
        // The initializer_list type is spelled out because nested braces alone give the loop
        // nothing to deduce a type from.
        for (const auto& [n, v] :
             std::initializer_list<std::pair<const char*, const char*>>{{"fontSize", "11"},
                                                                        {"fontItemDescriptionSize", "9"},
                                                                        {"showCheckBox", "true"},
                                                                        {"paddingItem", "2"},
                                                                        {"marginItemBottom", "1"},
                                                                        {"background", "#ffffff"},
                                                                        {"backgroundItem", "#e8e8e8"},
                                                                        {"backgroundItemFocus", "#3060c0"},
                                                                        {"backgroundItemDisabled", "#f4f4f4"},
                                                                        {"foregroundItem", "#000000"},
                                                                        {"foregroundItemDisabled", "#a0a0a0"},
                                                                        {"borderItemFocus", "Solid 1 #203060"},
                                                                        {"minimumItemHeight", "24"}})
            list->SetAttribute(n, v);
        Item* first = AddItem(*list, "Checked with image");
        first->checked = true;
        first->image = square;
        Item* second = AddItem(*list, "Two lines");
        second->description = "The description";
        second->showDescription = true;
        second->image = square;
        Item* third = AddItem(*list, "Indented");
        third->level = 1;
        Item* fourth = AddItem(*list, "Disabled");
        fourth->enabled = false;
        Item* fifth = AddItem(*list, "More items");
        fifth->showMoreItems = true;
        AddItem(*list, "Below the fold");
        AddItem(*list, "Last");
        page.AddChild(list);
        list->checkBoxBitmap = square;
        list->checkBitmap = strip;
        list->moreItemsBitmap = list->moreItemsInverseBitmap = square;
        // The list's own bar (simpleupdown with a mouse) with arrows and a thumb column.
        barColumn = std::make_unique<TDibIG>();
        ASSERT_TRUE(barColumn->Crea(5, 8, 24));
        barColumn->SetAllPixels(TColorIG(32, 96, 192));
        // The scroll bar keeps bare pointers to both bitmaps, so they must outlive its painting.
        list->scrollBar.upLarge = list->scrollBar.downLarge = square;
        list->scrollBar.trackSimple = barColumn.get();
        // Index 1 is the item with a description, so the selected row in the frame is also the
        // two-line one.
        list->selectedIndex = 1;
        list->SetBounds(0, 0, w * 6 / 10, listHeight);

        auto* grid = new TPDAUIEngineElementListBox;
        grid->SetAttribute("fontSize", "10");
        grid->SetAttribute("minimumItemWidth", "40");
        grid->SetAttribute("paddingInner", "2");
        grid->SetAttribute("showImage", "true");
        grid->SetAttribute("showLabel", "false");
        grid->SetAttribute("background", "#ffffff");
        grid->SetAttribute("backgroundItemH", "#d0e0d0");
        grid->SetAttribute("backgroundItemFocusH", "#206020");
        for (int i = 0; i < 9; ++i)
            AddItem(*grid, "")->image = square;
        page.AddChild(grid);
        grid->selectedIndex = 4;
        // The grid takes what the list leaves, by subtraction and not as 4/10, so rounding cannot
        // open a gap: 144 + 96 = 240 and 288 + 192 = 480.
        grid->SetBounds(w * 6 / 10, 0, w - w * 6 / 10, listHeight);

        auto* combo = new TPDAUIEngineElementComboBox;
        combo->SetAttribute("fontSize", "11");
        combo->SetAttribute("background", "#f0f0ff");
        combo->SetAttribute("value", "Chosen value");
        page.AddChild(combo);
        combo->arrowBitmap = square;
        const int comboTop = listHeight + 4;
        // 24 pixels at scale 1 and 36 at 1.5. The keyboard's top depends on it, so a larger scale
        // leaves the keyboard less height.
        const int comboHeight = int(24 * scale);
        combo->SetBounds(4, comboTop, w - 8, comboHeight);

        auto* keyboard = new TPDAUIEngineElementKeyboardBox;
        keyboard->SetAttribute("fontSize", "11");
        keyboard->SetAttribute("background", "#d8d8d8");
        keyboard->SetAttribute("border", "Solid 1 #606060");
        keyboard->SetAttribute("backgroundPressed", "#606060");
        page.AddChild(keyboard);
        const int keyboardTop = comboTop + comboHeight + 4;
        // The keyboard fills the rest down to the bottom edge. At 240 x 320 and scale 1 it starts
        // at 144 + 4 + 24 + 4 = 176 and is 144 high.
        keyboard->SetBounds(0, keyboardTop, w, h - keyboardTop);

        rastertest::DispositivoDe<> device(w, h, TColorIG(255, 255, 255));
        // Has to come before the Paint calls, which draw through this device context.
        device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
        // The casts give the braced list a single element type. The elements are painted directly
        // and not through the page, so nothing the page itself would draw gets into the golden
        // image.
        for (TPDAUIEngineElement* e :
             {static_cast<TPDAUIEngineElement*>(list), static_cast<TPDAUIEngineElement*>(grid),
              static_cast<TPDAUIEngineElement*>(combo), static_cast<TPDAUIEngineElement*>(keyboard)})
            e->Paint(device.dc, 0, 0);
        goldenimage::CompruebaDorada(golden, device);
    }
    // A member and not a local of Render, because the list stays in the page after Render returns
    // and still points to this bitmap.
    std::unique_ptr<TDibIG> barColumn;
};

TEST_F(ListFrames, PortraitAtScaleOne) {
    Render("lists_240x320_scale1", 240, 320, 1.0f);
}

TEST_F(ListFrames, LandscapeAtScaleOne) {
    Render("lists_480x272_scale1", 480, 272, 1.0f);
}

TEST_F(ListFrames, PortraitAtScaleOneAndAHalf) {
    Render("lists_240x320_scale15", 240, 320, 1.5f);
}

// The tightest layout: the keyboard starts at 122 + 4 + 36 + 4 = 166 and has 106 pixels left.
TEST_F(ListFrames, LandscapeAtScaleOneAndAHalf) {
    Render("lists_480x272_scale15", 480, 272, 1.5f);
}

TEST_F(ListFrames, VectorCheckBoxesTakeSixTenthsAndVectorImagesSevenTenthsOfTheHeight) {
    TDibIGformat svg;
    DString error;
    const std::string path = std::string(ORVAN_TEST_DATA) + "/uiengine/skins/test/star.svg";
    // Skips when the file cannot be read or does not come out as a vector image, since the shares
    // tested below are those of vector images.
    if (!svg.Lee(TStringNomFitx(path.c_str()), error) || !svg.es_Vect()) GTEST_SKIP() << "no SVG reader";
    auto* list = new TPDAUIEngineElementListBox;
    list->SetAttribute("minimumItemHeight", "50");
    list->SetAttribute("showCheckBox", "true");
    AddItem(*list, "Box")->image = nullptr;
    AddItem(*list, "Image")->image = &svg;
    page.AddChild(list);
    list->checkBoxBitmap = &svg;
    // The list-wide switch goes off and the first item's own goes on, so row 0 has a box without
    // an image and row 1 an image, and each share is measured separately.
    list->showCheckBox = 0;
    list->items[0]->showCheckBox = true;
    list->SetBounds(0, 0, 200, 120);
    // Drops whatever was recorded during the set-up, so the count below covers this Paint alone.
    engine.draws.clear();
    widgettest::Canvas canvas(200, 120);
    list->Paint(canvas.device.dc, 0, 0);
    // The expected shares are worked out from a height of 50, so a different row height ends the
    // test here.
    ASSERT_EQ(list->itemHeight, 50);
    ASSERT_EQ(engine.draws.size(), 2u);
    EXPECT_EQ(engine.draws[0].rect.left, 50 * 6 / 10); // the box, then an inner padding of 0
    // 50 * 7 / 10 = 35 for both width and height: the image area is square.
    EXPECT_EQ(list->items[1]->imageRect.Width(), 50 * 7 / 10);
    EXPECT_EQ(list->items[1]->imageRect.Height(), 50 * 7 / 10);
}

} // namespace
