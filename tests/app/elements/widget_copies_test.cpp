// Tests shared by the five widgets: a clone made through the factory copies every attribute of its class,
// and bad attribute values (image scales that are not numbers or negative, a negative line limit, huge
// sizes, a 100,000-character text, a font of size 0) are measured and drawn within the element.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/auto_fit_label.h"
#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/elements/label.h"
#include "app/uiengine/core/element_factory.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

using Attributes = std::vector<std::pair<std::string, std::string>>;

struct CopyCase {
    const char* tag;
    Attributes attributes; // set on the original; each must read back the same from the clone
};

// An entry belongs here only when the class gives the attribute back as text, because the test
// also fails on an empty answer. The values need not read back as written, since clone and
// original are compared with each other.
const CopyCase kCopyCases[] = {
    {"label",
     {{"label", "caption"},
      {"wordBreak", "true"},
      {"wordEllipsis", "true"},
      {"wordReverse", "true"},
      {"onlyCaps", "true"},
      {"for", "12"},
      {"maxLines", "3"},
      {"showImage", "false"},
      {"imageReverse", "true"},
      {"resizeFontToEnsureAllTextFits", "true"}}},
    {"anchor", {{"label", "link"}, {"href", "page:settings"}, {"wordBreak", "true"}, {"maxLines", "2"}}},
    {"button",
     {{"label", "OK"},
      {"imagePressed", "nine64"},
      {"imageFocus", "strip60"},
      {"imageDisabled", "nine20"},
      {"onMultipleCommandEnd", "stop"},
      {"autoPress", "true"},
      {"raiseMultipleCommandsWhenPressed", "true"},
      {"imageScale", "1.5"},
      {"wordEllipsis", "true"},
      {"mix", "true"},
      {"imageAlign", "End"},
      {"imageOffsetX", "3"},
      {"imageOffsetY", "-2"},
      {"description", "true"},
      {"descriptionLabel", "second"},
      {"wordBreak", "true"},
      {"for", "7"}}},
    {"checkbox",
     {{"label", "option"},
      {"checked", "true"},
      {"imageCheck", "nine20"},
      {"imageFocus", "nine64"},
      {"imageHover", "strip60"},
      {"wordBreak", "false"},
      {"wordEllipsis", "true"},
      {"onlyUncheckOnImageClick", "true"},
      {"imageScale", "0.5"},
      {"maxLines", "2"}}},
    {"autofitlabel",
     {{"label", "88"},
      {"minimumFontSize", "12"},
      {"maximumFontSize", "60"},
      {"maxLines", "1"},
      {"autoCalculateMaxLines", "true"}}},
    {"progressbar",
     {{"value", "40"},
      {"minimumValue", "10"},
      {"maximumValue", "90"},
      {"direction", "ImageCards"},
      {"increment", "7"},
      {"imageCardsCount", "4"},
      {"imageScale", "1.5"}}},
    {"radiobutton", {{"checked", "true"}, {"imageScale", "1.5"}, {"wordBreak", "true"}, {"maxLines", "2"}}},
    {"trackbar",
     {{"value", "30"},
      {"minimumValue", "5"},
      {"maximumValue", "60"},
      {"smallStep", "3"},
      {"showValueAsText", "true"},
      {"showBackgroundPressedAsProgress", "true"},
      {"imagePressedName", "nine20"}}},
    {"sliderlabel", {{"label", "moving"}, {"sliderVelocity", "3500"}, {"maxLines", "1"}}},
};

TEST_F(WidgetTest, ACloneCopiesEveryAttributeOfItsClass) {
    for (const CopyCase& c : kCopyCases) {
        std::unique_ptr<TPDAUIEngineElement> made(CreateElement(&engine, c.tag));
        ASSERT_NE(made, nullptr) << c.tag;
        TPDAUIEngineElement* original = made.release();
        page.AddChild(original);
        for (const auto& a : c.attributes)
            original->SetAttribute(a.first.c_str(), a.second.c_str());
        // The clone is made after the attributes are set, and it stays off the page, so the test
        // keeps it in a smart pointer of its own.
        std::unique_ptr<TPDAUIEngineElement> copy(original->Clone());
        ASSERT_NE(copy, nullptr) << c.tag;
        // The clone must carry the type name of its tag, so an anchor that came back as a plain
        // label would show up here.
        EXPECT_EQ(copy->typeName, c.tag);
        for (const auto& a : c.attributes) {
            // Both sides go through GetAttribute, so a value that the element changes, as maxLines
            // -9 becomes -1, still compares equal when it is copied.
            EXPECT_EQ(std::string(copy->GetAttribute(a.first.c_str()).c_str()),
                      std::string(original->GetAttribute(a.first.c_str()).c_str()))
                << c.tag << " " << a.first;
            // Two empty strings would pass the comparison above, so an attribute that neither
            // element knows is caught here.
            EXPECT_FALSE(copy->GetAttribute(a.first.c_str()).IsEmpty()) << c.tag << " " << a.first;
        }
    }
}

TEST_F(WidgetTest, ACloneSharesTheResolvedBitmapsAndTheButtonsDescriptionFont) {
    auto* b = Make<TPDAUIEngineElementButton>({{"imagePressed", "nine64"}, {"fontDescriptionSize", "9"}});
    // Without this check two null pointers would compare equal below and prove nothing about the
    // copy.
    ASSERT_NE(b->pressedBitmap, nullptr);
    std::unique_ptr<TPDAUIEngineElement> copy(b->Clone());
    auto* c = dynamic_cast<TPDAUIEngineElementButton*>(copy.get());
    ASSERT_NE(c, nullptr);
    // The same pointer is expected: the clone shares the bitmap already found for the original and
    // does not hold a second one.
    EXPECT_EQ(c->pressedBitmap, b->pressedBitmap);
    EXPECT_EQ(c->descriptionFont.size, 9);
    auto* box = Make<TPDAUIEngineElementCheckBox>({{"imageCheck", "nine20"}});
    std::unique_ptr<TPDAUIEngineElement> boxCopy(box->Clone());
    EXPECT_EQ(dynamic_cast<TPDAUIEngineElementCheckBox*>(boxCopy.get())->checkBitmap, box->checkBitmap);
}

TEST_F(WidgetTest, BadValuesAreMeasuredAndDrawnWithinTheElement) {
    const std::string longText(100000, 'W');
    for (const char* tag : {"label", "anchor", "button", "checkbox", "autofitlabel"}) {
        // The whole text is laid out (the auto-fit label fits it whatever its font size): the full length for
        // the label, a shorter text for the others, since the renderer's cost, not theirs, grows with it.
        const std::string text = std::string(tag) == "label" ? longText : longText.substr(0, 5000);
        const Attributes bad = {{"imageScale", "nan"}, {"maxLines", "-9"},    {"fontSize", "0"},
                                {"image", "nine20"},   {"wordBreak", "true"}, {"label", text}};
        // Each variant is set over the bad values. The empty one leaves them all; the other
        // replaces three, giving scale -1, font size 14 and no wrapping, while maxLines stays at
        // -9 and the text stays long.
        for (const auto& variant :
             {Attributes{}, Attributes{{"imageScale", "-1"}, {"fontSize", "14"}, {"wordBreak", "false"}}}) {
            std::unique_ptr<TPDAUIEngineElement> made(CreateElement(&engine, tag));
            ASSERT_NE(made, nullptr);
            TPDAUIEngineElement* e = made.release();
            for (const auto& a : bad)
                e->SetAttribute(a.first.c_str(), a.second.c_str());
            for (const auto& a : variant)
                e->SetAttribute(a.first.c_str(), a.second.c_str());
            // The element joins the page with the bad values already set, the reverse of the clone
            // test, so they are in place when it loads.
            page.AddChild(e);
            e->SetAttribute("resizeFontToEnsureAllTextFits", "true");
            // A class that gives nothing for maxLines is left out of this check; for the others -9
            // must read back as -1.
            if (!e->GetAttribute("maxLines").IsEmpty()) {
                EXPECT_EQ(e->GetAttribute("maxLines"), "-1") << tag;
            }
            e->GetPreferredHeight(60);
            e->GetPreferredWidth(30);
            // From (20, 20) with size 60 by 30 the element ends at 80 and 50, so a canvas of 100
            // by 70 leaves 20 pixels of white on every side in which stray drawing would show.
            e->SetBounds(20, 20, 60, 30);
            Canvas canvas(100, 70);
            e->Paint(canvas.device.dc, 0, 0);
            EXPECT_EQ(canvas.InkOutside(TRectIG(20, 20, 80, 50)), 0) << tag;
            // Sizes of 10,000 pixels.
            e->SetBounds(0, 0, 10000, 10000);
            // The element now covers the whole canvas, so no pixel lies outside it to count; the
            // drawing only has to come to an end.
            e->Paint(canvas.device.dc, 0, 0);
        }
    }
}

} // namespace
