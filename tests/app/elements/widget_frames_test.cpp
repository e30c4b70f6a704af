// Golden frames of the readable and pressable widgets laid out in a page-sized column: labels (alignments,
// image sides, wrap with a line limit, ellipsis), a hovered anchor, buttons in their states (normal, pressed,
// focused, disabled with a greyed image) and with a description, mix and image alignments, check boxes in
// their states (bitmaps and the fallback frame) and auto-fit labels, drawn in DejaVu Sans at skin scale 1, at
// 1.5 (on a screen 1.5 times larger) and right to left. The PNGs are in tests/data/raster (widgets_*.png);
// ORVAN_REGEN_GOLDEN=1 rewrites them from the current drawing.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/uiengine/skin/ui_xml.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

constexpr char kTree[] = R"(<box layout="Vertical" background="#ffffff" padding="2" paddingInner="2" fontSize="11">
  <label label="Start aligned" image="nine20" align="Start" fontSize="11" minimumHeight="16"/>
  <label label="Centred on blue" align="Center" background="#d0d8ff" fontSize="11"/>
  <label label="End aligned" image="nine20" align="End" fontSize="11" minimumHeight="16"/>
  <label label="Image reversed" image="nine20" imageReverse="true" align="Start" fontSize="11" minimumHeight="16"/>
  <label label="A long caption that wraps over more lines than the two it may show" wordBreak="true" maxLines="2" fontSize="11" border="Solid 1 #808080"/>
  <label label="An ellipsis cuts this caption that is far too long for one line" wordEllipsis="true" fontSize="11"/>
  <anchor id="link" label="An anchor under the pointer" fontSize="11"/>
  <box layout="Horizontal" paddingInner="2">
    <button label="OK" flex="1" fontSize="11" background="#d0d0d0" backgroundPressed="#606060" backgroundFocus="#ffd080" backgroundDisabled="#f0f0f0" border="Solid 1 #404040" foregroundPressed="#ffffff"/>
    <button id="pressed" label="Down" flex="1" fontSize="11" background="#d0d0d0" backgroundPressed="#606060" border="Solid 1 #404040" foregroundPressed="#ffffff"/>
    <button id="focused" label="Focus" flex="1" fontSize="11" background="#d0d0d0" backgroundFocus="#ffd080" border="Solid 1 #404040"/>
    <button label="Off" image="nine20" enabled="false" mix="true" flex="1" fontSize="11" backgroundDisabled="#f0f0f0" border="Solid 1 #a0a0a0"/>
  </box>
  <box layout="Horizontal" paddingInner="2">
    <button label="Route" image="nine20" mix="true" description="true" descriptionLabel="12 km" fontDescriptionSize="9" align="Start" pack="Start" flex="1" fontSize="11" border="Solid 1 #404040" minimumHeight="40"/>
    <button label="End" image="nine20" mix="true" imageAlign="End" flex="1" fontSize="11" border="Solid 1 #404040"/>
    <button image="nine20" imageAlign="Center" imageScale="0.75" flex="1" border="Solid 1 #404040"/>
  </box>
  <box layout="Horizontal" paddingInner="2">
    <checkbox label="Off" flex="1" fontSize="11"/>
    <checkbox label="On" checked="true" flex="1" fontSize="11"/>
    <checkbox id="pressedBox" label="Held" flex="1" fontSize="11"/>
    <checkbox label="Grey" checked="true" enabled="false" flex="1" fontSize="11"/>
  </box>
  <box layout="Horizontal" paddingInner="2">
    <checkbox label="Skin" image="nine64" imageCheck="nine20" imageScale="0.25" checked="true" flex="1" fontSize="11"/>
    <checkbox label="At the end" align="End" checked="true" flex="1" fontSize="11" border="Solid 1 #c0c0c0"/>
  </box>
  <box layout="Horizontal" paddingInner="2" flex="1">
    <autofitlabel label="88" flex="1" border="Solid 1 #000000" maximumFontSize="40"/>
    <autofitlabel id="twoLines" flex="1" border="Solid 1 #000000"/>
    <autofitlabel label="--" flex="1" border="Solid 1 #000000" background="#e0ffe0"/>
  </box>
</box>)";

class WidgetFrames : public WidgetTest {
protected:
    void Render(const char* golden, int w = 240, int h = 320) {
        std::string text(kTree);
        TPDAUIEngineXml node;
        ASSERT_TRUE(node.Parse(text.data()));
        auto* root = new TPDAUIEngineElementBox;
        page.AddChild(root, &node);
        root->SetBounds(0, 0, w, h);
        TPDAUIEngineElement* pressedButton = root->FindElementById("pressed", false);
        TPDAUIEngineElement* pressedBox = root->FindElementById("pressedBox", false);
        ASSERT_NE(pressedButton, nullptr);
        ASSERT_NE(pressedBox, nullptr);
        // The XML reader keeps character references as they are: the line break is set here.
        TPDAUIEngineElement* twoLines = root->FindElementById("twoLines", false);
        ASSERT_NE(twoLines, nullptr);
        twoLines->SetAttribute("label", "12\r\n34");
        pressedButton->pressed = 1;
        pressedBox->pressed = 1;
        page.focused = root->FindElementById("focused", false);
        page.hovered = root->FindElementById("link", false);
        ASSERT_NE(page.focused, nullptr);
        ASSERT_NE(page.hovered, nullptr);
        rastertest::DispositivoDe<> device(w, h, TColorIG(255, 255, 255));
        device.dc.BeginPaintRasterizer(device.img.GetRasterizer());
        root->Paint(device.dc, 0, 0);
        page.focused = page.hovered = nullptr;
        goldenimage::CompruebaDorada(golden, device);
    }
};

TEST_F(WidgetFrames, WidgetsAtScaleOne) {
    Render("widgets_scale1");
}

TEST_F(WidgetFrames, WidgetsAtScaleOneAndAHalf) {
    engine.skin.scale = 1.5f;
    Render("widgets_scale15", 360, 480);
}

TEST_F(WidgetFrames, WidgetsRightToLeft) {
    engine.skin.rtl = 1;
    Render("widgets_rtl");
}

} // namespace
