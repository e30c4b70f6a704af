// The compiled records of the widgets: each class, saved after the element record at skin scale 1.0 and 1.5
// and loaded back at the same scale, reads every attribute it was given the same; a record cut at any byte
// fails its load and reads nothing past its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/tab_box.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/page.h"
#include "base/memory_file.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

using AttributesRecords = std::vector<std::pair<std::string, std::string>>;

// The saves in these tests all open their in-memory file with these flags, so records compared or
// loaded here were written in one format.
constexpr uint32_t kWriteBinary = TFicheroZVK::kEscribe | TFicheroZVK::kBinario;

// One element class to take through a save and a load. The tag is what CreateElement is asked for,
// and the page test also expects it to equal the typeName of the loaded child, so an alias of a
// class name would not do here.
struct RecordCase {
    const char* tag;
    AttributesRecords attributes;    // set on the original; each must read back the same after the round trip
    // Needed where loading puts its own value over the recorded one. An entry counts only if the
    // same attribute is also in one of the two lists being compared; the empty default lets the
    // other cases leave it out.
    AttributesRecords loadSets = {}; // what every load gives, whatever the record holds
};

// Element attributes every case also sets, so that a class record read out of step shows in them.
const AttributesRecords kElementAttributes = {{"id", "w7"},         {"width", "30"},         {"paddingLeft", "3"},
                                              {"label", "caption"}, {"onCommand", "go"},     {"foreground", "#102030"},
                                              {"fontSize", "13"},   {"timerInterval", "250"}};

// Three tests walk this table: the round trip, the cut records and the page of widgets, so a case
// added here is covered by all of them. The page test pairs child i with kCases[i], which makes
// the order here the order of the children. A case with an empty list, such as canvas, still gets
// the shared element attributes.
const RecordCase kCases[] = {
    {"label",
     {{"wordBreak", "true"},
      {"wordEllipsis", "true"},
      {"wordReverse", "true"},
      {"onlyCaps", "true"},
      {"for", "12"},
      {"maxLines", "3"},
      {"showImage", "false"},
      {"imageReverse", "true"},
      {"resizeFontToEnsureAllTextFits", "true"}}},
    {"anchor", {{"href", "page:settings"}, {"wordBreak", "true"}, {"maxLines", "2"}, {"showImage", "false"}}},
    {"button",
     {{"imagePressed", "nine64"},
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
     {{"checked", "true"},
      {"imageCheck", "nine20"},
      {"imageFocus", "nine64"},
      {"imageHover", "strip60"},
      {"wordBreak", "false"},
      {"wordEllipsis", "true"},
      {"onlyUncheckOnImageClick", "true"},
      {"imageScale", "0.5"},
      {"maxLines", "2"}}},
    {"autofitlabel",
     {{"minimumFontSize", "12"}, {"maximumFontSize", "60"}, {"maxLines", "1"}, {"autoCalculateMaxLines", "true"}}},
    {"canvas", {}},
    {"autohidebox", {{"layout", "horizontal"}}},
    {"iframe", {{"innerPageName", "pageInner"}}},
    {"imagebox",
     {{"maintainAspect", "true"},
      {"imageScale", "0.75"},
      {"maximizeImageSize", "true"},
      {"avoidAutoCalculateMinimumSize", "true"}}},
    {"imagelist", {{"maintainAspect", "true"}, {"selectedIndex", "4"}, {"imageScale", "2.5"}}},
    {"imageanimatedbox",
     {{"maximizeImageSize", "true"}, {"repeat", "true"}, {"frames", "6"}, {"imageScale", "1.25"}},
     {{"timerInterval", "1500"}}},
    {"imagezoomeablebox", {{"image", "nine20"}}},
    {"listbox",
     {{"showDescription", "true"},
      {"minimumItemWidth", "40"},
      {"scrollmode", "iscroll"},
      {"onSelectedIndexChangedCommand", "changed"},
      {"backgroundItemFocus", "=nine20"}}},
    {"combobox",
     {{"value", "Second"},
      {"selectedindex", "1"},
      {"showImage", "false"},
      {"hideImageInSelectedItem", "false"},
      {"beforeShowListCommand", "fill"},
      {"minimumItemWidth", "25"},
      {"fontListBoxSize", "17"},
      {"mode", "Window"}}},
    {"keyboardbox", {{"showBackKey", "false"}, {"view", "#"}, {"showCapitalLettersAsDefault", "false"}}},
    {"textbox",
     {{"value", "N 41\xC2\xB0"},
      {"onCommandValueChanged", "changed"},
      {"showVirtualKeyboard", "false"},
      {"showVirtualKeyboardOnlyOnClick", "false"},
      {"onlyAllowAppend", "true"},
      {"onlyAcceptKeyCharNumbers", "true"},
      {"maxLength", "12"},
      {"overwrite", "true"},
      {"overwriteSimple", "true"},
      {"onCommandCursorChanged", "moved"},
      {"alwaysShowCursor", "true"},
      {"useUpDownKeysToUpdateNumericValue", "true"},
      {"showAsteriscs", "true"}},
     {{"timerInterval", "750"}}},
    {"progressbar",
     {{"value", "40"},
      {"minimumValue", "10"},
      {"maximumValue", "90"},
      {"direction", "BottomToTop"},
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

// Copies the whole record out by its length. The length is passed on because a record holds zero
// bytes, for example after each text, and a string built from the pointer alone would stop at the
// first one.
std::string Bytes(TFicheroZVKdatos& out) {
    int32_t length = 0;
    const uint8_t* data = out.Vacia_Retornando_Ptr(length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length));
}

// Saved and Loaded are the two halves of a round trip and share the fixture's engine and page.
// Neither adds its element to the page: the unique_ptr owns it, and the caller keeps the original
// alive to compare the copy with it.
class WidgetRecordTest : public WidgetTest {
protected:
    // The element of the case, loaded into the page and given its attributes, then saved.
    std::string Saved(const RecordCase& c, std::unique_ptr<TPDAUIEngineElement>& original) {
        // CreateElement hands over a raw pointer that the caller must own. The original goes out
        // through the parameter because the return value is the record.
        original.reset(CreateElement(&engine, c.tag));
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // recorded here and the next line leaves with an empty record.
        EXPECT_NE(original, nullptr) << c.tag;
        if (!original) return {};
        // Loading comes before the attributes are set, so whatever a load puts in place is
        // overwritten by the values below and the record holds the values of the case. No reader
        // is given, so nothing is read from a record here.
        original->Load(&engine, &page, &page);
        // The class's own list goes second and wins where both name the same attribute. For
        // sliderlabel, label is first "caption" and then "moving", and "moving" is what gets
        // saved.
        for (const AttributesRecords* list : {&kElementAttributes, &c.attributes})
            for (const auto& a : *list)
                original->SetAttribute(a.first.c_str(), a.second.c_str());
        TFicheroZVKdatos out(kWriteBinary, 0);
        // A failed save marks the test as failed but does not stop it: the bytes written so far
        // are still returned.
        EXPECT_TRUE(original->Save(out)) << c.tag;
        return Bytes(out);
    }
    // Loads an element from bytes as a compiled page's box does: the marker and typeName, then the rest.
    std::unique_ptr<TPDAUIEngineElement> Loaded(const std::string& bytes, bool& ok, DString& reason, int32_t& left) {
        // The reader is told the exact size, which is what lets it detect a record that ends too
        // early.
        TPDAUIEngineRecordReader reader(bytes.data(), int32_t(bytes.size()));
        unsigned char marker = 0;
        DString tag;
        // Both values are read before anything is checked; the reader remembers a failure, so one
        // call to Failed() covers the pair.
        reader >> marker >> tag;
        std::unique_ptr<TPDAUIEngineElement> e;
        // Set before any element exists, so a record that ends within its marker or tag comes back
        // as a null pointer with ok false, whatever the caller had in ok.
        ok = false;
        if (!reader.Failed() && marker == '*') e.reset(CreateElement(&engine, tag.c_str()));
        // The same reader goes on from just after the tag, so Load must not expect the marker or
        // the type name again.
        if (e) ok = e->Load(&engine, &page, &page, nullptr, &reader);
        // The reason and the count of unread bytes are taken on failure too, so that callers can
        // print or check them.
        reason = reader.Reason();
        left = reader.Remaining();
        // An element whose Load failed is returned as well. The caller then destroys it, so a
        // half-loaded element must be fit for destruction.
        return e;
    }
};

TEST_F(WidgetRecordTest, EveryClassReadsBackEveryAttributeAtScaleOneAndOneAndAHalf) {
    for (float scale : {1.0f, 1.5f}) {
        // Set before saving and loading, so both happen at one scale. At 1.0 a value scaled once
        // too often or not at all would look right; at 1.5 a width of 30 scaled on one side only
        // would differ, 45 against 30.
        engine.skin.scale = scale;
        for (const RecordCase& c : kCases) {
            SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(scale));
            std::unique_ptr<TPDAUIEngineElement> original;
            const std::string bytes = Saved(c, original);
            // An ASSERT here ends the whole test, not just this case, so the cases after the first
            // such failure are not run.
            ASSERT_FALSE(bytes.empty());
            bool ok = false;
            DString reason;
            // Starts at -1, a value that cannot pass for the 0 expected below.
            int32_t left = -1;
            std::unique_ptr<TPDAUIEngineElement> copy = Loaded(bytes, ok, reason, left);
            ASSERT_NE(copy, nullptr);
            ASSERT_TRUE(ok) << reason.c_str();
            // A load can succeed and still leave bytes behind. In a page the next element would
            // then start reading in the wrong place, so the count must be exactly 0.
            EXPECT_EQ(left, 0) << "the record is read to its last byte";
            EXPECT_EQ(copy->typeName, original->typeName);
            for (const AttributesRecords* list : {&kElementAttributes, &c.attributes})
                for (const auto& a : *list) {
                    // The expected text is asked of the original, not taken from the table,
                    // because the table may name an attribute twice: sliderlabel's shared
                    // "caption" was replaced by "moving", and both passes must expect "moving".
                    std::string expected = original->GetAttribute(a.first.c_str()).c_str();
                    // For the text box the original answers 250 for timerInterval, but its
                    // loadSets entry turns the expected value into 750, which the load itself sets
                    // on the copy.
                    for (const auto& set : c.loadSets)
                        if (set.first == a.first) expected = set.second;
                    EXPECT_EQ(copy->GetAttribute(a.first.c_str()).c_str(), expected) << a.first;
                }
        }
    }
}

// Looks at the button's fields directly, for state that comparing attribute texts does not show:
// the parts of the description font and the bitmap pointers.
TEST_F(WidgetRecordTest, ButtonKeepsItsDescriptionFontAndBitmaps) {
    engine.skin.scale = 1.5f;
    const RecordCase c{"button",
                       {{"fontDescriptionSize", "9"},
                        {"fontDescriptionBold", "true"},
                        {"imagePressed", "nine64"},
                        {"imageFocus", "strip60"}}};
    std::unique_ptr<TPDAUIEngineElement> original;
    const std::string bytes = Saved(c, original);
    bool ok = false;
    DString reason;
    int32_t left = -1;
    std::unique_ptr<TPDAUIEngineElement> copy = Loaded(bytes, ok, reason, left);
    // Loaded reports ok only for an element it created, so this also guarantees that copy is not
    // null.
    ASSERT_TRUE(ok) << reason.c_str();
    auto* a = dynamic_cast<TPDAUIEngineElementButton*>(original.get());
    auto* b = dynamic_cast<TPDAUIEngineElementButton*>(copy.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->descriptionFont.sizeNumber, a->descriptionFont.sizeNumber);
    EXPECT_EQ(b->descriptionFont.sizeUnit, a->descriptionFont.sizeUnit);
    EXPECT_EQ(b->descriptionFont.bold, a->descriptionFont.bold);
    // The font's number and unit are compared as loaded, but its size only after both buttons have
    // recomputed it at the same scale of 1.5.
    b->RecomputeMarginsPaddings();
    a->RecomputeMarginsPaddings();
    EXPECT_EQ(b->descriptionFont.size, a->descriptionFont.size);
    // Checked for null first, since two failed lookups would compare equal below. Equal pointers
    // then mean that both buttons use the same bitmap object, not two like copies.
    EXPECT_NE(b->pressedBitmap, nullptr) << "looked up by name after the record";
    EXPECT_EQ(b->pressedBitmap, a->pressedBitmap);
    EXPECT_EQ(b->focusBitmap, a->focusBitmap);
}

// The names pass through a save and a load before they are checked, so the test holds whichever of
// the two steps changes the extension.
TEST_F(WidgetRecordTest, BitmapNamesTakeTheCompiledSkinsExtension) {
    // A compiled skin holds its BMP bitmaps as QBMP; other formats stay as they are.
    const RecordCase cases[] = {
        {"button", {{"imagePressed", "a.bmp"}, {"imageFocus", "b.png"}, {"imageDisabled", "c.bmp"}}},
        {"checkbox", {{"imageCheck", "a.bmp"}, {"imageFocus", "b.png"}, {"imageHover", "c.bmp"}}},
    };
    for (const RecordCase& c : cases) {
        std::unique_ptr<TPDAUIEngineElement> original;
        const std::string bytes = Saved(c, original);
        bool ok = false;
        DString reason;
        int32_t left = -1;
        std::unique_ptr<TPDAUIEngineElement> copy = Loaded(bytes, ok, reason, left);
        ASSERT_TRUE(ok) << c.tag << " " << reason.c_str();
        // Fixed texts, not the original's answers: "a.bmp" must come back as "a.qbmp", while
        // "b.png" is unchanged. They are matched by position, so a case added above needs three
        // attributes in the order bmp, png, bmp.
        const char* expected[] = {"a.qbmp", "b.png", "c.qbmp"};
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(copy->GetAttribute(c.attributes[size_t(i)].first.c_str()).c_str(), expected[i])
                << c.tag << " " << c.attributes[size_t(i)].first;
    }
}

// Loads each record once for every possible cut, with lengths from 0 to one byte short of whole.
// The whole record is left out because it is the one length that must load.
TEST_F(WidgetRecordTest, ARecordCutAtAnyByteFailsItsLoad) {
    engine.skin.scale = 1.5f;
    for (const RecordCase& c : kCases) {
        SCOPED_TRACE(c.tag);
        std::unique_ptr<TPDAUIEngineElement> original;
        const std::string bytes = Saved(c, original);
        for (size_t n = 0; n < bytes.size(); ++n) {
            // A copy of exactly n bytes, so that the sanitizer sees any read past the cut.
            const std::string cut = bytes.substr(0, n);
            // Starts as true, so the check passes only if Loaded really reported the failure.
            bool ok = true;
            DString reason;
            int32_t left = -1;
            // Goes out of scope on each turn, so destroying a partly loaded element is exercised
            // at each cut that got as far as creating one.
            std::unique_ptr<TPDAUIEngineElement> e = Loaded(cut, ok, reason, left);
            EXPECT_FALSE(ok) << "cut at " << n;
            // Stops at the first failure, because a class that accepts one short record would
            // probably accept many and flood the output. A failure recorded by Saved also ends the
            // test here.
            if (HasFailure()) return;
        }
    }
}

TEST_F(WidgetRecordTest, ATextLengthPastTheEndFailsTheLoad) {
    // The anchor's href is the record's last field: a length that claims more bytes than are left.
    const RecordCase c{"anchor", {{"href", "abc"}}};
    std::unique_ptr<TPDAUIEngineElement> original;
    std::string bytes = Saved(c, original);
    // The field takes 2 + 3 + 1 = 6 bytes, so it starts 6 before the end.
    const size_t at = bytes.size() - 6; // u16 length, "abc", the zero byte
    // Confirms the layout before it is damaged; if a field were added after href, this would fail
    // instead of the wrong bytes being changed. The literal is in two pieces because a hex escape
    // takes in all hex digits that follow, and "\x00abc" would be a single escape. The explicit 6
    // keeps the zero bytes.
    ASSERT_EQ(bytes.substr(at), std::string("\x03\x00"
                                            "abc\x00",
                                            6));
    // With the low byte first, ff 7f is a length of 32767, while only 4 bytes follow it. The
    // record keeps its size, so nothing but the length is wrong.
    bytes[at] = '\xff';
    bytes[at + 1] = '\x7f';
    bool ok = true;
    DString reason;
    int32_t left = -1;
    std::unique_ptr<TPDAUIEngineElement> e = Loaded(bytes, ok, reason, left);
    EXPECT_FALSE(ok);
}

// Saves the widgets as children of one page, so that a class reading too few or too many bytes
// also upsets the siblings after it, which a record loaded alone cannot show.
TEST_F(WidgetRecordTest, APageOfEveryWidgetReadsBackInOrderThroughThePageReader) {
    TPDAUIEngineElementPage original("pageWidgets");
    original.Load(&engine, nullptr, nullptr);
    for (const RecordCase& c : kCases) {
        TPDAUIEngineElement* e = CreateElement(&engine, c.tag);
        ASSERT_NE(e, nullptr) << c.tag;
        // The raw pointer is handed to the page and is not deleted here. The element is then
        // loaded with this page, not the fixture's, as its page and parent.
        original.AddChild(e);
        e->Load(&engine, &original, &original);
        for (const AttributesRecords* list : {&kElementAttributes, &c.attributes})
            for (const auto& a : *list)
                e->SetAttribute(a.first.c_str(), a.second.c_str());
    }
    TFicheroZVKdatos out(kWriteBinary, 0);
    ASSERT_TRUE(original.Save(out));
    const std::string bytes = Bytes(out);
    // Unlike in Loaded, nothing is taken from the reader first: LoadCompiledPage gets it at the
    // first byte of the saved page.
    TPDAUIEngineRecordReader reader(bytes.data(), int32_t(bytes.size()));
    TPDAUIEngineElementPage copy("pageWidgets");
    // Set by hand because this page, unlike the original, is not given its engine through Load.
    copy.engine = &engine;
    DString reason;
    ASSERT_TRUE(copy.LoadCompiledPage(reader, nullptr, reason)) << reason.c_str();
    // The loop below uses one index for both pages and the table, so the counts must agree before
    // it runs.
    ASSERT_EQ(copy.GetChildCount(), original.GetChildCount());
    for (int i = 0; i < copy.GetChildCount(); ++i) {
        SCOPED_TRACE(kCases[i].tag);
        EXPECT_EQ(copy.ChildAt(i)->typeName, kCases[i].tag);
        // Only the class's own attributes are compared. The loadSets entries can be ignored for
        // that reason: they concern timerInterval, which is in the shared list.
        for (const auto& a : kCases[i].attributes)
            EXPECT_STREQ(copy.ChildAt(i)->GetAttribute(a.first.c_str()).c_str(),
                         original.ChildAt(i)->GetAttribute(a.first.c_str()).c_str())
                << a.first;
    }
    copy.Unload();
    original.Unload();
}

TEST_F(WidgetRecordTest, ListBoxKeepsItsLayoutStylesCommandsAndScrollSettings) {
    for (float scale : {1.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        engine.skin.scale = scale;
        // Most of these settings do not appear in the listbox case of the table, so this test must
        // be extended when a list box setting is added to the record.
        const RecordCase c{"listbox",
                           {{"listScale", "1.25"},
                            {"showCheckBox", "true"},
                            {"showLabel", "false"},
                            {"showLabelMultilines", "2"},
                            {"showHorizontal", "true"},
                            {"showCheckBoxAtRight", "true"},
                            {"itemWidth", "60"},
                            {"foregroundItemFocus", "#102030"},
                            {"foregroundItemHoverDescription", "#405060"},
                            {"backgroundItemPressedH", "#708090"},
                            {"borderItemDisabled", "Solid 2 #ff0000"},
                            {"onSelectedCheckedUncheckedCommand", "toggle"},
                            {"raiseCommandOnMouseDown", "false"},
                            {"paddingItemLeft", "3"},
                            {"marginItemTop", "4"},
                            {"minimumItemHeight", "30"},
                            {"focusSelectedItemAlways", "false"},
                            {"raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey", "true"},
                            {"scrollmode", "simple"},
                            {"fontItemDescriptionSize", "9"}}};
        std::unique_ptr<TPDAUIEngineElement> original;
        const std::string bytes = Saved(c, original);
        auto* a = dynamic_cast<TPDAUIEngineElementListBox*>(original.get());
        ASSERT_NE(a, nullptr);
        // The selection is put straight into the field after the attributes, so the list box has
        // to be saved a second time. The record loaded below is that second one, and the test adds
        // no items for index 2 to refer to.
        a->selectedIndex = 2;
        TFicheroZVKdatos out(kWriteBinary, 0);
        ASSERT_TRUE(a->Save(out));
        const std::string withSelection = Bytes(out);
        bool ok = false;
        DString reason;
        int32_t left = -1;
        std::unique_ptr<TPDAUIEngineElement> copy = Loaded(withSelection, ok, reason, left);
        ASSERT_TRUE(ok) << reason.c_str();
        EXPECT_EQ(left, 0);
        auto* b = dynamic_cast<TPDAUIEngineElementListBox*>(copy.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->selectedIndex, 2);
        EXPECT_FLOAT_EQ(b->listScale, a->listScale);
        // Flags are checked against fixed numbers: comparing with the original would also pass if
        // SetAttribute had ignored the name on the way in. "true" must arrive as 1 and "false" as
        // 0.
        EXPECT_EQ(b->showCheckBox, 1);
        EXPECT_EQ(b->showLabel, 0);
        EXPECT_EQ(b->showLabelMultilines, 2);
        EXPECT_EQ(b->showHorizontal, 1);
        EXPECT_EQ(b->showCheckBoxAtRight, 1);
        // Measured against the original, not against the 60 in the table, so the test does not
        // depend on how the field is held at scale 1.5.
        EXPECT_EQ(b->itemWidth, a->itemWidth);
        EXPECT_EQ(b->itemForeground[TPDAUIEngineElementListBox::kItemFocus].col,
                  a->itemForeground[TPDAUIEngineElementListBox::kItemFocus].col);
        EXPECT_EQ(b->descriptionForeground[TPDAUIEngineElementListBox::kDescHover].col,
                  a->descriptionForeground[TPDAUIEngineElementListBox::kDescHover].col);
        EXPECT_EQ(b->itemBackground[8].colour.col, a->itemBackground[8].colour.col);
        EXPECT_EQ(b->itemBorder[4].width, a->itemBorder[4].width);
        EXPECT_EQ(b->onSelectedCheckedUncheckedCommand, "toggle");
        EXPECT_EQ(b->raiseCommandOnMouseDown, 0);
        EXPECT_EQ(b->itemPadding.leftWritten, a->itemPadding.leftWritten);
        EXPECT_EQ(b->itemMargin.topWritten, a->itemMargin.topWritten);
        EXPECT_EQ(b->minimumItemHeight, a->minimumItemHeight);
        EXPECT_EQ(b->focusSelectedItemAlways, 0);
        EXPECT_EQ(b->raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey, 1);
        // The attribute's text "simple" must have become the matching scroll mode constant in the
        // scroll bar, not just a stored string.
        EXPECT_EQ(b->scrollBar.mode, kScrollModeSimple);
        EXPECT_EQ(b->descriptionFont.sizeNumber, a->descriptionFont.sizeNumber);
    }
}

TEST_F(WidgetRecordTest, AKeyboardRecordHoldsNoKeysAndBuildsThemWhenLoaded) {
    const RecordCase c{"keyboardbox", {}};
    std::unique_ptr<TPDAUIEngineElement> original;
    const std::string bytes = Saved(c, original);
    auto* a = dynamic_cast<TPDAUIEngineElementKeyboardBox*>(original.get());
    ASSERT_NE(a, nullptr);
    // Saved has already loaded the original, and that built these two children. If they were
    // written to the record as well as built on loading, the copy would end up with more than two.
    ASSERT_EQ(a->GetChildCount(), 2); // grid and bottom row, not written
    bool ok = false;
    DString reason;
    int32_t left = -1;
    std::unique_ptr<TPDAUIEngineElement> copy = Loaded(bytes, ok, reason, left);
    ASSERT_TRUE(ok) << reason.c_str();
    auto* b = dynamic_cast<TPDAUIEngineElementKeyboardBox*>(copy.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetChildCount(), 2);
    // The count alone would not show that the member pointing at the grid was set again in the
    // copy.
    EXPECT_NE(b->keyGrid, nullptr);
}

TEST_F(WidgetRecordTest, ACompiledTabBoxRestoresItsSelectedTab) {
    // Built by hand because Saved makes a single element without children, and a selected tab
    // needs pages to show.
    std::unique_ptr<TPDAUIEngineElement> made(CreateElement(&engine, "tabbox"));
    ASSERT_NE(made, nullptr);
    auto* tabs = static_cast<TPDAUIEngineElementTabBox*>(made.get());
    tabs->Load(&engine, &page, &page);
    auto* row = CreateElement(&engine, "tabboxbuttons");
    auto* stack = CreateElement(&engine, "tabboxpages");
    tabs->AddChild(row);
    tabs->AddChild(stack);
    // One button and one page are added per turn, so button i and page i belong to the same tab.
    for (int i = 0; i < 3; ++i) {
        static_cast<TPDAUIEngineElementBox*>(row)->AddChild(CreateElement(&engine, "tabboxbutton"));
        static_cast<TPDAUIEngineElementBox*>(stack)->AddChild(CreateElement(&engine, "tabboxpage"));
    }
    // Set once three tabs exist, so 2 names the last one, which a selection falling back to the
    // first tab cannot be mistaken for.
    tabs->SetAttribute("selectedIndex", "2");
    TFicheroZVKdatos out(kWriteBinary, 0);
    ASSERT_TRUE(tabs->Save(out));
    bool ok = false;
    DString reason;
    int32_t left = -1;
    // The temporary string lives until the end of this statement, and the reader inside Loaded is
    // gone before that.
    std::unique_ptr<TPDAUIEngineElement> copy = Loaded(Bytes(out), ok, reason, left);
    ASSERT_TRUE(ok) << reason.c_str();
    EXPECT_EQ(left, 0);
    EXPECT_STREQ(copy->GetAttribute("selectedIndex").c_str(), "2");
    auto* loadedPages = static_cast<TPDAUIEngineElementTabBox*>(copy.get())->pages;
    ASSERT_NE(loadedPages, nullptr);
    // Shows that the selection was applied to the pages and not merely kept as a number: page 0
    // must be hidden and page 2 shown.
    EXPECT_FALSE(loadedPages->children[0]->visible);
    EXPECT_TRUE(loadedPages->children[2]->visible);
}

} // namespace
