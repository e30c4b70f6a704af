// Tests of the element base: attributes by name and their read-back, unique numbers and ids, copies and
// clones, sizes in units through the engine, and the preferred height.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/uiengine/skin/ui_xml.h"
#include "app/uiengine/element_base/element_fixture.h"

namespace {

using elementtest::ElementTest;
using elementtest::PlainElement;

// Checks the element base through a PlainElement that is attached to the fixture's engine and
// page, mostly by LoadInPage. The tests write attributes by name as text, then look at the parsed
// fields, at the text GetAttribute returns or at the sizes worked out from them. The sizes and
// scale of the engine's skin are shared by its elements, so a test that depends on them sets them
// before it loads its elements. The element factory is static and outlives a test, so the test
// that registers one also clears it.
TEST_F(ElementTest, StyleAttributesFillEveryStateAndStateNamesOnlyTheirOwn) {
    PlainElement e;
    // The names without a state come first, because such a name writes every state and would
    // overwrite a state value set before it.
    LoadInPage(e, {{"border", "Solid 2 #ff0000"},
                   {"background", "#00ff00"},
                   {"foreground", "#0000ff"},
                   {"borderHover", "Bottom 3 #123456"},
                   {"backgroundPressed", "#80102030"},
                   {"foregroundDisabled", "#010203"}});
    for (int s = 0; s < kStateCount; ++s) {
        SCOPED_TRACE(s);
        if (s == kStateHover) {
            EXPECT_EQ(e.border[s].style, kBorderBottom);
            EXPECT_EQ(e.border[s].width, 3);
        } else {
            EXPECT_EQ(e.border[s].style, kBorderSolid);
            EXPECT_EQ(e.border[s].width, 2);
            EXPECT_EQ(e.border[s].colour.col, TColorIG(255, 0, 0).col);
        }
        EXPECT_EQ(e.background[s].kind, kBackgroundColour);
        // "#80102030" has eight digits and its first two are the alpha, 0x80 = 128. The six-digit
        // "#00ff00" leaves the other states opaque at 255.
        EXPECT_EQ(e.background[s].alpha, s == kStatePressed ? 128 : 255);
        EXPECT_EQ(e.foreground[s].col, s == kStateDisabled ? TColorIG(1, 2, 3).col : TColorIG(0, 0, 255).col);
    }
}

TEST_F(ElementTest, AttributeValuesAndTheirReadBack) {
    // The value is read back under a separate name because some attributes use two: "image" is
    // read as "imageName" and "class" as "className".
    struct Case {
        const char* name;
        const char* value;
        const char* query; // read back under this name
        const char* expected;
    } cases[] = {
        {"align", "End", "align", "End"},
        {"align", "Middle", "align", "Start"}, // an unknown word keeps the old value
        {"pack", "Stretch", "pack", "Stretch"},
        {"visible", "True", "visible", "0"},
        {"visible", "true", "visible", "1"},
        {"enabled", "1", "enabled", "0"},
        {"fontBold", "true", "fontBold", "true"},
        {"fontBold", "True", "fontBold", "false"},
        {"fontName", "Courier", "fontName", "arial"}, // the face comes from the default face
        {"width", "50%w", "width", "50%w"},
        {"height", "12.5", "height", "12.0"}, // the float text of the number at skin scale 1
        {"padding", "4", "padding", "4"},
        {"paddingTop", "3hmpa", "paddingTop", "3hmpa"},
        {"margin", "10@h", "margin", "10@h"},
        {"flex", "99999999999", "flex", "2147483647"},
        {"fontOrientation", "99999999999", "fontOrientation", "32767"},
        {"timerInterval", "250", "timerInterval", "250"},
        {"label", "Go", "label", "Go"},
        {"image", "nine20", "imageName", "nine20"},
        {"class", "big", "className", "big"},
        {"propagateState", "true", "propagateState", "1"},
        {"catchMouseEventsAlways", "true", "catchMouseEventsAlways", "true"},
        {"border", "Solid 1 #000000", "border", ""},
        {"foreground", "#0000ff", "foreground", "16711680"},
        {"noSuchAttribute", "x", "noSuchAttribute", ""},
    };
    // Each row gets a new element, so no row sees the value of the one before: the "Middle" row
    // reads the default "Start", not the "End" set just above it.
    for (const Case& c : cases) {
        PlainElement e;
        LoadInPage(e);
        e.SetAttribute(c.name, c.value);
        // The text read back can differ from the text written. 99999999999 stops at 2147483647 for
        // flex and at 32767 for fontOrientation. "#0000ff" comes back as 16711680 = 255 * 65536,
        // so blue sits in the third byte of the number. An unknown name reads back as empty text.
        EXPECT_EQ(std::string(e.GetAttribute(c.query).c_str()), c.expected) << c.name << "=" << c.value;
    }
}

TEST_F(ElementTest, PaddingSetsFiveSidesAndMarginFour) {
    PlainElement e;
    // "paddingInner" follows "padding" because "padding" also writes the inner side: 4 goes to
    // five sides, then 2 replaces the inner one.
    LoadInPage(e, {{"padding", "4"}, {"margin", "4"}, {"paddingInner", "2"}});
    // Four outer sides of 4 pixels give 16. The inner side is left out of the sum and checked by
    // itself.
    EXPECT_EQ(e.padding.leftPixels + e.padding.topPixels + e.padding.rightPixels + e.padding.bottomPixels, 16);
    EXPECT_EQ(e.padding.innerPixels, 2);
    EXPECT_EQ(std::string(e.GetAttribute("padding").c_str()), "0"); // the sides differ now
    EXPECT_EQ(e.margin.leftPixels + e.margin.topPixels + e.margin.rightPixels + e.margin.bottomPixels, 16);
}

TEST_F(ElementTest, FontAttributesReachTheDescriptorWithoutTheirPrefix) {
    PlainElement e;
    LoadInPage(e, {{"fontBold", "true"}, {"fontSize", "14"}, {"fontOrientation", "90"}, {"fontItalic", "True"}});
    EXPECT_TRUE(e.font.bold);
    // Only the lower-case word "true" switches a flag on, so "True" leaves italic off.
    EXPECT_FALSE(e.font.italic);
    EXPECT_EQ(e.font.size, 14);
    // "14" carries no unit suffix, which leaves the unit code at 0.
    EXPECT_EQ(e.font.sizeUnit, 0);
    EXPECT_EQ(e.font.orientation, 90);
}

TEST_F(ElementTest, UniqueNumbersFollowTheEngineCounterAndEnsureIdUsesThem) {
    PlainElement a, b;
    // The number is taken from the engine in Load, not in the constructor, so the order of the
    // Load calls decides who gets 1002 and who gets 1003.
    a.Load(&engine, &page, &page);
    b.Load(&engine, &page, &page);
    // The page took the first number in SetUp.
    EXPECT_EQ(a.uniqueNumber, 1002);
    EXPECT_EQ(b.uniqueNumber, 1003);
    b.Load(&engine, &page, &page);
    EXPECT_EQ(b.uniqueNumber, 1004) << "a second load takes a new number";
    // Set by hand to a value the counter has not given out, which shows that EnsureId builds the
    // id from the element's own field at the time of the call.
    b.uniqueNumber = 1005;
    b.EnsureId();
    EXPECT_EQ(std::string(b.id.c_str()), "uniqueId1005");
    // An id that is not empty wins, so EnsureId can be called on an element that was named in the
    // skin.
    a.id = "kept";
    a.EnsureId();
    EXPECT_EQ(std::string(a.id.c_str()), "kept");
}

TEST_F(ElementTest, LoadAppliesTheNodeAttributesInDocumentOrder) {
    // The text is a local array, so Parse gets characters it may write to. "align" appears twice
    // on purpose, and the tag is 2^32 + 1, one more than 32 bits can hold.
    char text[] = "<button id=\"ok\" border=\"Solid 1 #000000\" borderHover=\"Top 2 #ffffff\" align=\"Center\" "
                  "align=\"Bogus\" tag=\"4294967297\"/>";
    TPDAUIEngineXml node;
    // Stops the test here on a parse failure, since the Load below reads its attributes from this
    // node.
    ASSERT_TRUE(node.Parse(text));
    PlainElement e("button");
    e.Load(&engine, &page, &page, &node);
    EXPECT_EQ(std::string(e.id.c_str()), "ok");
    EXPECT_EQ(e.border[kStateNormal].style, kBorderSolid);
    // "borderHover" stands after "border" in the node. Applied the other way round, "border" would
    // fill the hover state again and leave it Solid.
    EXPECT_EQ(e.border[kStateHover].style, kBorderTop);
    // "Bogus" is not a known word, so the second "align" leaves the Center of the first in place.
    EXPECT_EQ(e.align, kAlignCenter);
    EXPECT_EQ(e.tagValue, 1) << "the low 32 bits of the number";
}

TEST_F(ElementTest, CopyAndCloneTakeTheStyleButNotTheTagOrIdentityInTheTree) {
    PlainElement original("button");
    LoadInPage(original, {{"id", "b1"},
                          {"label", "Go"},
                          {"tag", "77"},
                          {"background", "#102030"},
                          {"shortcut", "ctrl+s"},
                          {"width", "20%w"},
                          {"onCommand", "go"}});
    // Name and pressed are given values that differ from the defaults, so that the checks below
    // can tell "not copied" from "copied".
    original.name = "named";
    original.pressed = 1;

    PlainElement copy;
    copy.CopyFrom(original);
    EXPECT_EQ(std::string(copy.id.c_str()), "b1");
    EXPECT_EQ(std::string(copy.label.c_str()), "Go");
    EXPECT_EQ(copy.tagValue, 0);
    // "background" was written without a state, so the copy must carry it in the focus state as
    // well.
    EXPECT_EQ(copy.background[kStateFocus].kind, kBackgroundColour);
    // The letter of a shortcut is kept as its upper-case code, so "ctrl+s" gives 'S'.
    EXPECT_EQ(copy.shortcut.key, 'S');
    EXPECT_EQ(copy.widthUnit, kSizeScreenWidth);
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_TRUE(copy.name.IsEmpty());
    EXPECT_EQ(copy.pressed, 0);
    // CopyFrom leaves the type name of the target alone. A clone, in contrast, is made by the
    // factory from the original's tag and so becomes a "button".
    EXPECT_EQ(std::string(copy.typeName.c_str()), "plain");

    EXPECT_EQ(original.Clone(), nullptr) << "no factory registered";
    // The factory returns a plain new element, and the caller of Clone owns the result, here
    // through the unique_ptr.
    TPDAUIEngineElement::SetElementFactory(
        [](TPDAUIEngine*, const char* tag) -> TPDAUIEngineElement* { return new PlainElement(tag); });
    std::unique_ptr<TPDAUIEngineElement> clone(original.Clone());
    // Cleared before the ASSERT, because a failed ASSERT leaves the test at once and would let the
    // factory leak into later tests.
    TPDAUIEngineElement::SetElementFactory(nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::string(clone->typeName.c_str()), "button");
    EXPECT_EQ(std::string(clone->onCommand.c_str()), "go");
    EXPECT_EQ(clone->tagValue, 0);
    // The clone has not been loaded, so it has not taken a number from the engine yet.
    EXPECT_EQ(clone->uniqueNumber, 0);
}

TEST_F(ElementTest, SizesInUnitsConvertAgainstScreenParentAndOwnSize) {
    engine.skin.width = 320;
    engine.skin.height = 320;
    PlainElement box;
    LoadInPage(box);
    box.width = 200;
    box.height = 100;
    PlainElement e;
    e.Load(&engine, &page, &box);
    // The own width is the base for the "#w" row, where 50% of 40 gives 20.
    e.width = 40;
    struct Case {
        const char* text;
        // "%" refers to the screen, 50% of 320 = 160, and "@w" to the parent's width, 50% of 200 =
        // 100. A bare "@" gives 75, half of 150, which is the mean of the parent's 200 and 100.
        int pixels;
    } cases[] = {{"50%w", 160}, {"50@w", 100}, {"50#w", 20}, {"50@", 75}, {"10", 10}};
    for (const Case& c : cases) {
        e.SetAttribute("height", c.text);
        EXPECT_EQ(e.GetHeight(), c.pixels) << c.text;
    }
    // An unknown unit code yields -1, which cannot be mistaken for a real size.
    EXPECT_EQ(engine.ConvertSize(7, 99, &e), -1);
    EXPECT_EQ(std::string(engine.FormatSize(7, kSizeParentHeight).c_str()), "7@h");
}

TEST_F(ElementTest, SizeWithoutUnitIsScaledAndWrittenAsGiven) {
    // The scale must be set before the load, because the pixels are worked out when the attribute
    // is read: 10 * 1.5 = 15.
    engine.skin.scale = 1.5f;
    PlainElement e;
    LoadInPage(e, {{"height", "10"}});
    EXPECT_EQ(e.height, 15);
    EXPECT_EQ(e.heightWritten, 10);
    // Reading back undoes the scale, so the text shows the skin's 10 and not the 15 pixels.
    EXPECT_EQ(std::string(e.GetAttribute("height").c_str()), "10.0");
}

TEST_F(ElementTest, PreferredHeightInScreenPercentIgnoresPaddings) {
    engine.skin.height = 320;
    PlainElement e;
    LoadInPage(e, {{"height", "20%h"}, {"padding", "30"}});
    // 20% of the screen height 320 is 64. The paddings of 30 above and below add nothing to it.
    EXPECT_EQ(e.GetPreferredHeight(100), 64);

    PlainElement plain;
    LoadInPage(plain, {{"paddingTop", "3"}, {"paddingBottom", "4"}, {"border", "Solid 2 #000000"}});
    // Without a height of its own the element needs its paddings and both border lines: 3 + 4 + 2
    // * 2 = 11.
    EXPECT_EQ(plain.GetPreferredHeight(100), 11);
    plain.SetAttribute("minimumHeight", "20");
    EXPECT_EQ(plain.GetPreferredHeight(100), 20);
    // The maximum is applied after the minimum, so 8 wins although the minimum asks for 20.
    plain.SetAttribute("maximumHeight", "8");
    EXPECT_EQ(plain.GetPreferredHeight(100), 8);
}

TEST_F(ElementTest, SetBoundsWithANegativeSizeClearsBothSides) {
    PlainElement e;
    LoadInPage(e);
    // The position is still taken, but the width of -1 also discards the valid height of 50.
    e.SetBounds(3, 4, -1, 50);
    EXPECT_EQ(e.left, 3);
    EXPECT_EQ(e.width, 0);
    EXPECT_EQ(e.height, 0);
}

TEST_F(ElementTest, InheritedNameAndModeComeFromTheNearestAncestor) {
    PlainElement outer, inner;
    LoadInPage(outer);
    inner.Load(&engine, &page, &outer);
    outer.name = "menu";
    outer.inputMode = 2;
    EXPECT_EQ(std::string(inner.GetInheritedName().c_str()), "menu");
    EXPECT_EQ(inner.GetInheritedMode(), 2);
    // A mode of -1 is not handed down as a value, and the inner element then gets 0.
    outer.inputMode = -1;
    EXPECT_EQ(inner.GetInheritedMode(), 0);
}

} // namespace
