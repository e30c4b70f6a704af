// The compiled records of menus, menu items, tool bars and separators: each, saved as a compiled page holds
// it (its children with it) and loaded back, reads every field it was given the same, and a record cut at any
// byte fails its load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/elements/menu.h"
#include "app/elements/separator.h"
#include "app/elements/toolbar.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "base/memory_file.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

// Open mode of the in-memory file that Saved writes a record to.
constexpr uint32_t kWriteBinary = TFicheroZVK::kEscribe | TFicheroZVK::kBinario;

// Saved turns an element tree into bytes and Loaded builds a new tree from them, so a test can
// compare the two or damage the bytes in between. MakeMenu supplies the richest tree, and its
// attribute table also serves as the list of what to compare.
class MenuRecordTest : public WidgetTest {
protected:
    // Copies the bytes into a string before the file object goes out of scope. The length is
    // passed explicitly because a binary record may contain zero bytes.
    std::string Saved(TPDAUIEngineElement& e) {
        TFicheroZVKdatos out(kWriteBinary, 0);
        EXPECT_TRUE(e.Save(out));
        int32_t length = 0;
        const uint8_t* data = out.Vacia_Retornando_Ptr(length);
        return std::string(reinterpret_cast<const char*>(data), size_t(length));
    }
    // Reads the marker and the type name itself, creates the element by that name and lets Load
    // continue from the same reader. ok stays false when the header is cut short, the marker is
    // not '*' or no element comes back for the name. left is the number of unread bytes. The
    // element is returned even after a failed Load, so it is still freed.
    std::unique_ptr<TPDAUIEngineElement> Loaded(const std::string& bytes, bool& ok, int32_t& left) {
        TPDAUIEngineRecordReader reader(bytes.data(), int32_t(bytes.size()));
        unsigned char marker = 0;
        DString tag;
        reader >> marker >> tag;
        std::unique_ptr<TPDAUIEngineElement> e;
        ok = false;
        if (!reader.Failed() && marker == '*') e.reset(CreateElement(&engine, tag.c_str()));
        if (e) ok = e->Load(&engine, &page, &page, nullptr, &reader);
        left = reader.Remaining();
        return e;
    }
    // A menu with an item (every field off its default) holding a submenu, and a separator.
    std::unique_ptr<TPDAUIEngineElementMenu> MakeMenu() {
        // The page is passed to Load, but the menu is not added to it as a child, so the returned
        // unique_ptr remains the owner.
        auto menu = std::make_unique<TPDAUIEngineElementMenu>();
        menu->Load(&engine, &page, &page);
        menu->SetAttribute("onHideCommand", "hidden");
        menu->SetAttribute("showImages", "false");
        menu->SetAttribute("mode", "Window");
        auto* item = new TPDAUIEngineElementMenuItem;
        menu->AddChild(item);
        for (const auto& a : kItemAttributes)
            item->SetAttribute(a.first, a.second);
        auto* sub = new TPDAUIEngineElementMenu;
        item->AddChild(sub);
        auto* inner = new TPDAUIEngineElementMenuItem;
        inner->SetAttribute("label", "Inner");
        sub->AddChild(inner);
        // Makes the separator the second child; the round trip test looks for it at index 1.
        menu->AddChild(new TPDAUIEngineElementSeparator);
        return menu;
    }
    // Used both to fill the item and to compare its copy, so an attribute added here is tested
    // without further changes. MakeMenu can use it above its declaration because member function
    // bodies see the whole class. 1.25 has an exact binary form, so it loses nothing as a float.
    static constexpr std::pair<const char*, const char*> kItemAttributes[] = {
        {"label", "Entry"},          {"checked", "false"},
        {"showcheck", "false"},      {"showImage", "false"},
        {"showLabel", "false"},      {"imagePressed", "nine64"},
        {"imageDisabled", "nine20"}, {"raiseMultipleCommandsWhenPressed", "true"},
        {"imageScale", "1.25"},      {"onCommand", "run"}};
};

TEST_F(MenuRecordTest, AMenuWithItemsSubmenuAndSeparatorRoundTrips) {
    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        // Set before the menu is built, so building, saving and loading all happen at the same
        // scale.
        engine.skin.scale = scale;
        std::unique_ptr<TPDAUIEngineElementMenu> menu = MakeMenu();
        const std::string bytes = Saved(*menu);
        bool ok = false;
        int32_t left = -1;
        std::unique_ptr<TPDAUIEngineElement> copy = Loaded(bytes, ok, left);
        ASSERT_TRUE(ok);
        // Nothing may be left over: Load has to read exactly as many bytes as Save wrote, children
        // included.
        EXPECT_EQ(left, 0);
        auto* m = dynamic_cast<TPDAUIEngineElementMenu*>(copy.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->onHideCommand, "hidden");
        EXPECT_EQ(m->showImages, 0);
        EXPECT_EQ(m->mode, kMenuModeWindow);
        ASSERT_EQ(m->GetChildCount(), 2);
        auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(m->ChildAt(0));
        ASSERT_NE(item, nullptr);
        auto* original = static_cast<TPDAUIEngineElementMenuItem*>(menu->ChildAt(0));
        // Compares with what the original item reports and not with the table's text, so the way a
        // getter writes a value does not matter.
        for (const auto& a : kItemAttributes)
            EXPECT_EQ(item->GetAttribute(a.first), original->GetAttribute(a.first)) << a.first;
        EXPECT_EQ(item->imagePressed, "nine64");
        EXPECT_EQ(item->imageDisabled, "nine20");
        EXPECT_NE(item->pressedBitmap, nullptr) << "looked up again by name";
        EXPECT_NE(item->disabledBitmap, nullptr);
        ASSERT_NE(item->SubMenu(), nullptr);
        EXPECT_EQ(item->SubMenu()->GetChildCount(), 1);
        EXPECT_NE(dynamic_cast<TPDAUIEngineElementSeparator*>(m->ChildAt(1)), nullptr);
        // The test gives the separator no background, so this name is the separator's own default
        // and must be there after loading too.
        EXPECT_EQ(m->ChildAt(1)->background[kStateNormal].image, "commonSeparatorBackground");
    }
    engine.skin.scale = 1.0f;
}

TEST_F(MenuRecordTest, AToolBarRoundTripsItsSubMenuFieldsAndItsItemsKnowTheyAreInIt) {
    TPDAUIEngineElementToolBar bar;
    bar.Load(&engine, &page, &page);
    // The three numbers below are all different (3, 4 and 5), so fields saved and loaded in a
    // different order would show up.
    bar.SetAttribute("backgroundSubMenu", "#102030");
    bar.SetAttribute("paddingSubMenu", "3");
    bar.SetAttribute("marginTopSubMenu", "4");
    bar.SetAttribute("marginLeftSubMenu", "5");
    auto* item = new TPDAUIEngineElementMenuItem;
    item->SetAttribute("label", "Tool");
    bar.AddChild(item);
    // No attribute sets this flag; it comes from adding the item to the bar. The copy's item is
    // checked for it at the end, since loading has to bring it about as well.
    EXPECT_TRUE(item->inToolBar);
    const std::string bytes = Saved(bar);
    bool ok = false;
    int32_t left = -1;
    std::unique_ptr<TPDAUIEngineElement> copy = Loaded(bytes, ok, left);
    ASSERT_TRUE(ok);
    EXPECT_EQ(left, 0);
    auto* b = dynamic_cast<TPDAUIEngineElementToolBar*>(copy.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->backgroundSubMenu.kind, kBackgroundColour);
    EXPECT_EQ(b->backgroundSubMenu.colour, bar.backgroundSubMenu.colour);
    EXPECT_EQ(b->paddingSubMenu, 3);
    EXPECT_EQ(b->marginTopSubMenu, 4);
    EXPECT_EQ(b->marginLeftSubMenu, 5);
    ASSERT_EQ(b->GetChildCount(), 1);
    auto* copied = dynamic_cast<TPDAUIEngineElementMenuItem*>(b->ChildAt(0));
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->inToolBar);
}

// Tries every proper prefix of a record, from no bytes to all but the last. The full length is
// left out because it must load, as the tests above check.
TEST_F(MenuRecordTest, ARecordCutAtAnyByteFailsItsLoad) {
    std::unique_ptr<TPDAUIEngineElementMenu> menu = MakeMenu();
    TPDAUIEngineElementToolBar bar;
    bar.Load(&engine, &page, &page);
    bar.SetAttribute("backgroundSubMenu", "#102030");
    bar.AddChild(new TPDAUIEngineElementMenuItem);
    // The casts give the braced list one element type, so both trees go through the same loop.
    for (TPDAUIEngineElement* e :
         {static_cast<TPDAUIEngineElement*>(menu.get()), static_cast<TPDAUIEngineElement*>(&bar)}) {
        SCOPED_TRACE(e->typeName.c_str());
        const std::string bytes = Saved(*e);
        for (size_t n = 0; n < bytes.size(); ++n) {
            const std::string cut = bytes.substr(0, n);
            // Starts as true, so the check below passes only if Loaded reports the failure.
            bool ok = true;
            int32_t left = -1;
            // Goes out of scope on each pass, so destroying a partly loaded tree is exercised at
            // every cut as well.
            std::unique_ptr<TPDAUIEngineElement> loaded = Loaded(cut, ok, left);
            EXPECT_FALSE(ok) << "cut at " << n;
            // Stops at the first failure; otherwise one mistake could be reported once for nearly
            // every byte of the record.
            if (HasFailure()) return;
        }
    }
}

TEST_F(MenuRecordTest, APageOfMenusAndABarReadsBackThroughThePageReader) {
    // ORVAN_MENUS_SEED=path writes the page's bytes there (the compiled-page fuzz target's menus.qpage).
    TPDAUIEngineElementPage original("pageMenus");
    // The page is the root of its tree, so it has no page or parent to pass.
    original.Load(&engine, nullptr, nullptr);
    // release hands the menu over to the page, which holds it from here on.
    original.AddChild(MakeMenu().release());
    auto* bar = new TPDAUIEngineElementToolBar;
    original.AddChild(bar);
    bar->SetAttribute("backgroundSubMenu", "#102030");
    bar->SetAttribute("paddingSubMenu", "2");
    for (int i = 0; i < 3; ++i) {
        auto* item = new TPDAUIEngineElementMenuItem;
        item->SetAttribute("label", "Tool");
        item->SetAttribute("image", "nine20");
        bar->AddChild(item);
    }
    bar->AddChild(new TPDAUIEngineElementSeparator);
    // Saved works for the page too, since it is an element like the others.
    const std::string bytes = Saved(original);
    if (const char* seed = std::getenv("ORVAN_MENUS_SEED")) std::ofstream(seed, std::ios::binary) << bytes;
    // The reader starts at the very first byte: unlike in Loaded, the marker and the name are left
    // for the page's own reader.
    TPDAUIEngineRecordReader reader(bytes.data(), int32_t(bytes.size()));
    TPDAUIEngineElementPage copy("pageMenus");
    // Set by hand because this page does not go through Load, and LoadCompiledPage takes no
    // engine.
    copy.engine = &engine;
    DString reason;
    ASSERT_TRUE(copy.LoadCompiledPage(reader, nullptr, reason)) << reason.c_str();
    ASSERT_EQ(copy.GetChildCount(), 2);
    EXPECT_EQ(copy.ChildAt(0)->typeName, "menu");
    auto* copiedBar = dynamic_cast<TPDAUIEngineElementToolBar*>(copy.ChildAt(1));
    ASSERT_NE(copiedBar, nullptr);
    // Three items and the separator.
    EXPECT_EQ(copiedBar->GetChildCount(), 4);
    EXPECT_EQ(copiedBar->paddingSubMenu, 2);
    // Both pages are unloaded explicitly while the engine and the fixture still exist, before
    // their destructors run.
    copy.Unload();
    original.Unload();
}

} // namespace
