// Golden frames of a page-sized tree of nested boxes in most layouts, with colour and nine-slice
// backgrounds and borders, and a VerticalScroll box scrolled part way (its content clipped to it), drawn
// at skin scale 1, at 1.5 (on a screen 1.5 times larger) and right to left, from the description and from
// the compiled record of the same tree (written at scale 1 while compiling skins, as the skin compiler
// does). The PNGs are in tests/data/raster (box_tree_*.png); ORVAN_REGEN_GOLDEN=1 rewrites them from the
// current drawing.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/memory_file.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using boxtest::BoxTest;

constexpr char kTree[] = R"(<box layout="Vertical" background="#f0f0e0" padding="4" paddingInner="3">
  <box layout="HorizontalAutoLeftToRight" align="Start" background="#d0e0ff" border="Solid 1 #000080" padding="2" paddingInner="2">
    <box minimumWidth="30" minimumHeight="14" background="#ff0000"/>
    <box minimumWidth="20" minimumHeight="20" background="=nine20"/>
  </box>
  <box layout="Horizontal" pack="End" align="End" minimumHeight="26" background="#e0ffe0" paddingInner="2">
    <box minimumWidth="24" minimumHeight="12" background="#008000"/>
    <box minimumWidth="16" minimumHeight="20" background="#00c0c0" border="Solid 2 #004040"/>
  </box>
  <box layout="HorizontalSpaced" background="#fff0d0" padding="2">
    <box minimumWidth="20" minimumHeight="12" background="#c08000"/>
    <box minimumWidth="20" minimumHeight="12" background="#80c000"/>
    <box minimumWidth="20" minimumHeight="12" background="#0080c0"/>
  </box>
  <box layout="Flow" background="#f0d0f0" padding="2" paddingInner="2">
    <box minimumWidth="40" minimumHeight="10" background="#800000"/>
    <box minimumWidth="50" minimumHeight="12" background="#008080"/>
    <box minimumWidth="40" minimumHeight="10" background="#000080"/>
    <box minimumWidth="60" minimumHeight="14" background="=nine20"/>
    <box minimumWidth="40" minimumHeight="10" background="#808000"/>
    <box minimumWidth="30" minimumHeight="10" background="#800080"/>
  </box>
  <box layout="Table" layoutColumns="3" layoutRows="2" minimumHeight="40" paddingInner="2" background="#dddddd">
    <box background="#ff8080" colspan="2"/>
    <box background="#80ff80"/>
    <box background="#8080ff" border="Solid 1 #000000"/>
    <box background="#ffff80"/>
    <box background="=nine64"/>
  </box>
  <box layout="Auto" minimumHeight="40" paddingInner="1" background="#ccccff">
    <box background="#ff0000"/>
    <box background="#00ff00"/>
    <box background="#0000ff"/>
    <box background="#ffff00"/>
    <box background="#00ffff"/>
  </box>
  <box layout="CardHorizontal" layoutCardIndex="1" minimumHeight="24" background="#ffffff" border="Solid 1 #000000">
    <box minimumHeight="20" background="#ff0000" visible="false"/>
    <box minimumHeight="20" background="=nine64"/>
  </box>
  <box id="scroller" layout="VerticalScroll" flex="1" background="#202020" border="Solid 2 #ff8000" padding="2" paddingInner="2">
    <box minimumHeight="24" background="#e04040"/>
    <box minimumHeight="24" background="=nine20"/>
    <box minimumHeight="24" background="#40e040"/>
    <box minimumHeight="24" background="#4040e0"/>
    <box minimumHeight="24" background="=nine64"/>
    <box minimumHeight="24" background="#e0e040"/>
  </box>
</box>)";

class BoxFramesTest : public BoxTest {
protected:
    void TearDown() override {
        engine.skin.scale = 1.0f;
        engine.skin.rtl = 0;
    }
    // Loads the tree at the engine's current scale and direction, lays it out on a screen of w x h, scrolls
    // and draws.
    void Render(const char* golden, int w = 240, int h = 320, bool compiled = false) {
        std::string text(kTree);
        TPDAUIEngineXml node;
        ASSERT_TRUE(node.Parse(text.data()));
        TPDAUIEngineElementBox root;
        if (compiled) {
            const float scale = engine.skin.scale;
            engine.skin.scale = 1.0f;
            engine.compilingSkins = 1;
            TPDAUIEngineElementBox source;
            source.Load(&engine, &page, &page, &node);
            TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
            ASSERT_TRUE(source.Save(out));
            engine.compilingSkins = 0;
            engine.skin.scale = scale;
            int32_t length = 0;
            const uint8_t* bytes = out.Vacia_Retornando_Ptr(length);
            TPDAUIEngineRecordReader reader(bytes, length);
            unsigned char marker = 0;
            DString tag;
            reader >> marker >> tag;
            ASSERT_TRUE(root.Load(&engine, &page, &page, nullptr, &reader)) << reader.Reason().c_str();
            ASSERT_EQ(reader.Remaining(), 0);
        } else {
            root.Load(&engine, &page, &page, &node);
        }
        root.SetBounds(0, 0, w, h);
        auto* scroller = dynamic_cast<TPDAUIEngineElementBox*>(root.FindElementById("scroller", false));
        ASSERT_NE(scroller, nullptr);
        ASSERT_NE(scroller->scrollBar, nullptr);
        ASSERT_TRUE(scroller->scrollBar->visible);
        scroller->scrollBar->position = 37.0f;
        rastertest::DispositivoDe<> device(w, h, TColorIG(255, 255, 255));
        // Pages are painted into the engine's double buffer through its rasterizer, as here.
        device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
        root.Paint(device.dc, 0, 0);
        goldenimage::CompruebaDorada(golden, device);
    }
};

TEST_F(BoxFramesTest, NestedLayoutsAtScaleOne) {
    Render("box_tree_scale1");
}

TEST_F(BoxFramesTest, NestedLayoutsAtScaleOneAndAHalf) {
    // The screen a skin at that scale is drawn for.
    engine.skin.scale = 1.5f;
    Render("box_tree_scale15", 360, 480);
}

TEST_F(BoxFramesTest, CompiledTreePaintsTheSameFrames) {
    Render("box_tree_scale1", 240, 320, true);
    engine.skin.scale = 1.5f;
    Render("box_tree_scale15", 360, 480, true);
}

TEST_F(BoxFramesTest, NestedLayoutsRightToLeft) {
    engine.skin.rtl = 1;
    Render("box_tree_rtl");
}

} // namespace
