// Tests of the element record of compiled pages: a record written and read restores the element's state,
// sizes without unit follow the skin scale, and the stored bytes hold what other readers expect.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/uiengine/element_base/element_fixture.h"
#include "app/uiengine/element_base/record_fixture.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/size_units.h"
#include "base/byte_order.h"
#include "base/memory_file.h"

namespace {

using recordtest::kWriteBinary;
using recordtest::Saved;

using elementtest::ElementTest;
using elementtest::PlainElement;
using Attributes = std::vector<std::pair<const char*, const char*>>;

// The bytes Save writes for the element.
class ElementRecordTest : public ElementTest {
protected:
    void TearDown() override { engine.skin.scale = 1.0f; }
    // Reads bytes as its container does (marker and typeName) into e; false when the record failed.
    bool Read(const std::string& bytes, TPDAUIEngineElement& e, int* left = nullptr) {
        // Load expects the reader to stand after the marker and typeName, so both are taken off
        // here. The count of bytes left is given back even when the record fails.
        TPDAUIEngineRecordReader reader(bytes.data(), int32_t(bytes.size()));
        unsigned char marker = 0;
        DString tag;
        reader >> marker >> tag;
        const bool ok = e.Load(&engine, &page, &page, nullptr, &reader);
        if (left) *left = reader.Remaining();
        return ok;
    }
    // The sizes of the record: after the marker, typeName and id, the eight unit bytes and the eight sizes.
    static ByteCursor Sizes(const std::string& bytes) {
        // Passes the marker and then two strings, typeName and id. A string is a 16-bit length,
        // the text and a zero byte, so the skip is the length plus 1: "plain" takes 2 + 5 + 1 = 8
        // bytes.
        ByteCursor c(bytes.data(), bytes.size());
        c.U8();
        for (int i = 0; i < 2; ++i)
            c.Skip(c.U16() + 1u);
        return c;
    }
};

// Every attribute the element reports survives a record at scale 1.0, except what a record does not keep.
TEST_F(ElementRecordTest, RecordRestoresEveryAttributeAtScaleOne) {
    // The values differ from one another and mix plain pixels with units such as %w, mpa, @h and
    // #, so that two sizes swapped in the record, or a lost unit, show up as a difference.
    const Attributes attributes = {
        {"id", "target"},
        {"left", "3"},
        {"top", "4"},
        {"width", "50%w"},
        {"height", "7mpa"},
        {"minimumHeight", "5"},
        {"minimumWidth", "6"},
        {"maximumHeight", "70@h"},
        {"maximumWidth", "300"},
        {"paddingTop", "1"},
        {"paddingLeft", "2#"},
        {"paddingRight", "3"},
        {"paddingBottom", "4"},
        {"paddingInner", "5"},
        {"marginTop", "6"},
        {"marginLeft", "7"},
        {"marginRight", "8%h"},
        {"marginBottom", "9"},
        {"foreground", "#102030"},
        {"foregroundPressed", "#405060"},
        {"foregroundHover", "#708090"},
        {"visible", "false"},
        {"enabled", "false"},
        {"isFocusable", "true"},
        {"isClickable", "false"},
        {"flex", "3"},
        {"colspan", "2"},
        {"rowspan", "4"},
        {"align", "End"},
        {"pack", "Center"},
        {"label", "Hello"},
        {"onCommand", "go"},
        {"onCommandSound", "soundClick"},
        {"onContextMenuCommand", "menu"},
        {"timerInterval", "250"},
        {"fontBold", "true"},
        {"fontItalic", "true"},
        {"fontUnderline", "true"},
        {"fontUppercase", "true"},
        {"fontShadowed", "true"},
        {"fontRichText", "true"},
        {"fontPaddingEllipsis", "3"},
        {"fontOrientation", "900"},
        {"fontSize", "14"},
        {"image", "arrow.png"},
        {"class", "big"},
        {"allowMouseDownAfterPopupClose", "false"},
        {"avoidPaddingRescale", "true"},
        {"avoidMarginRescale", "true"},
        {"catchMouseEventsAlways", "true"},
        {"elementScale", "1.5"},
        {"propagateState", "true"},
        {"hoverHasPreferenceOverFocused", "true"},
        {"ensureVisibleOnFocus", "true"},
        {"border", "Round 2 #ff0000 #00ff00"},
        {"borderFocus", "Dotted 3 #0000ff"},
        {"background", "#abcdef"},
        {"backgroundPressed", "nine20(1,2,3,4)"},
        {"backgroundHover", "*#112233*#445566"},
        {"shortcut", "ctrl+VK_F4"},
    };
    PlainElement original;
    LoadInPage(original);
    for (const auto& [name, value] : attributes)
        original.SetAttribute(name, value);
    PlainElement copy;
    ASSERT_TRUE(Read(Saved(original), copy));
    // The copy is compared with what the original reports and not with the text above, so the
    // check holds even where GetAttribute words a value differently.
    for (const auto& [name, value] : attributes) {
        // Borders, backgrounds and the shortcut are compared field by field further down. The
        // prefixes also take in the state variants, such as borderFocus and backgroundHover.
        if (!std::strncmp(name, "border", 6) || !std::strncmp(name, "background", 10) || !std::strcmp(name, "shortcut"))
            continue;
        EXPECT_STREQ(copy.GetAttribute(name).c_str(), original.GetAttribute(name).c_str()) << name;
    }
    // These three are not in the list above, yet they have to agree between original and copy as
    // well.
    for (const char* name : {"fontName", "imageName", "className"})
        EXPECT_STREQ(copy.GetAttribute(name).c_str(), original.GetAttribute(name).c_str()) << name;
    // Goes through all the states, including those the attributes did not set, so a value stored
    // under the wrong state is found.
    for (int s = 0; s < kStateCount; ++s) {
        SCOPED_TRACE(s);
        const TPDAUIEngineBorder &a = original.border[s], &b = copy.border[s];
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.style, a.style);
        EXPECT_EQ(b.colour.col, a.colour.col);
        EXPECT_EQ(b.colour2.col, a.colour2.col);
        EXPECT_EQ(b.radius, a.radius);
        const TPDAUIEngineBackground &p = original.background[s], &q = copy.background[s];
        EXPECT_EQ(q.kind, p.kind);
        EXPECT_EQ(q.colour.col, p.colour.col);
        EXPECT_STREQ(q.image.c_str(), p.image.c_str());
        EXPECT_EQ(q.sourceLeft, p.sourceLeft);
        EXPECT_EQ(q.sourceHeight, p.sourceHeight);
        EXPECT_EQ(q.colour2.col, p.colour2.col);
        EXPECT_EQ(q.colour3.col, p.colour3.col);
        // Just the presence of a bitmap is compared, not the pointer.
        EXPECT_EQ(q.bitmap != nullptr, p.bitmap != nullptr) << "bitmaps are looked up again";
    }
    EXPECT_STREQ(copy.shortcut.text.c_str(), "ctrl+VK_F4");
    EXPECT_EQ(copy.shortcut.ctrl, 1);
    // 115 is 0x73, the virtual key code VK_F4.
    EXPECT_EQ(copy.shortcut.key, 115);
    EXPECT_NE(copy.uniqueNumber, original.uniqueNumber) << "a read element takes a number of its own";
}

// One size on its way through a record: the attribute becomes pixels at writeScale, is stored as
// it would be at scale 1, and becomes pixels again at readScale. A size with a unit keeps its
// number at all three stages.
struct ScaleCase {
    const char* name;
    const char* width; // the attribute, parsed at the writing scale
    float writeScale;
    float readScale;
    uint8_t storedUnit;
    int32_t storedWidth;
    int32_t readWidth; // pixels after reading
};

TEST_F(ElementRecordTest, SizesWithoutUnitFollowTheSkinScaleAndOthersStay) {
    // The second case loses a fraction twice: 7 at 1.5 is 10.5 and becomes 10 pixels, and 10 / 1.5
    // = 6.67 is stored as 6. A size can therefore come back smaller than the attribute said.
    const ScaleCase cases[] = {
        // 20 at 1.5 is 30 pixels, stored at scale 1 as 20 and read at 2.0 as 40.
        {"plain pixels", "20", 1.5f, 2.0f, kSizePixels, 20, 40},
        {"truncated down", "7", 1.5f, 1.0f, kSizePixels, 6, 6},
        {"percent of the screen width", "50%w", 1.5f, 2.0f, 8, 50, 50},
        {"millimetres", "3mpa", 1.0f, 1.5f, 1, 3, 3},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale has to be set before the attributes are, because they are turned into pixels
        // at the scale in force at that moment.
        engine.skin.scale = c.writeScale;
        PlainElement original;
        LoadInPage(original, {{"width", c.width}});
        const std::string bytes = Saved(original);
        ByteCursor cursor = Sizes(bytes);
        const auto units = cursor.Bytes(8);
        ASSERT_EQ(units.size(), 8u);
        // Width is the third of the eight sizes, so its unit is byte 2. The skip of 8 below passes
        // the two 4-byte sizes in front of it.
        EXPECT_EQ(units[2], c.storedUnit);
        cursor.Skip(8);
        EXPECT_EQ(cursor.I32(), c.storedWidth);
        engine.skin.scale = c.readScale;
        PlainElement copy;
        ASSERT_TRUE(Read(bytes, copy));
        EXPECT_EQ(copy.width, c.readWidth);
        EXPECT_EQ(copy.widthUnit, int32_t(c.storedUnit));
    }
}

// Pixel values past any screen in a record (a damaged or hostile page) are held within the layout bound at
// any skin scale, instead of overflowing an int when scaled.
TEST_F(ElementRecordTest, SizesAndMarginsPastAnyScreenAreHeldWithinTheLayoutBound) {
    PlainElement original;
    LoadInPage(original, {{"width", "20"}, {"marginLeft", "12345"}});
    const std::string bytes = Saved(original);
    ByteCursor sizes = Sizes(bytes);
    // Passes the eight unit bytes and two 4-byte sizes, so the position is that of the stored
    // width.
    sizes.Skip(8 + 2 * 4);
    const size_t widthAt = sizes.Position();
    const char marginBytes[] = {0x39, 0x30, 0, 0}; // 12345, first as the left margin's pixels
    // 12345 is 0x3039, low byte first, a value unlike the others in this record. The search starts
    // at the width, so nothing in front of the sizes can match.
    const size_t marginAt = bytes.find(std::string(marginBytes, 4), widthAt);
    ASSERT_NE(marginAt, std::string::npos);
    // The bound holds even at scale 1.0, where nothing is multiplied, and for negative values with
    // their sign. 1000000000 at 3.0 would not fit an int, while 300 at 2.0 gives 600, which shows
    // that ordinary sizes pass unchanged by the bound.
    struct Case {
        int32_t stored;
        float scale;
        int32_t pixels;
    } cases[] = {
        {INT32_MAX, 1.0f, kMaxLayoutPixels},
        {INT32_MAX, 2.0f, kMaxLayoutPixels},
        {INT32_MIN, 1.5f, -kMaxLayoutPixels},
        {1000000000, 3.0f, kMaxLayoutPixels},
        {kMaxLayoutPixels / 2, 2.0f, kMaxLayoutPixels},
        {300, 2.0f, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " at " + std::to_string(c.scale));
        std::string damaged = bytes;
        // Both fields get the same value, so one run covers a size and a margin. The write keeps
        // the length, and the rest of the record stays valid.
        StoreLE32(reinterpret_cast<uint8_t*>(damaged.data() + widthAt), uint32_t(c.stored));
        StoreLE32(reinterpret_cast<uint8_t*>(damaged.data() + marginAt), uint32_t(c.stored));
        engine.skin.scale = c.scale;
        PlainElement copy;
        ASSERT_TRUE(Read(damaged, copy));
        EXPECT_EQ(copy.width, c.pixels);
        EXPECT_EQ(copy.margin.leftPixels, c.pixels);
    }
}

TEST_F(ElementRecordTest, StoredValuesKeepTheirFormsLimits) {
    PlainElement original;
    LoadInPage(original, {{"flex", "300"},
                          {"onContextMenuCommand", "x"},
                          {"image", "a.bmp"},
                          {"background", "icons.bmp"},
                          {"label", ""},
                          {"onCommand", "go"}});
    const std::string bytes = Saved(original);
    // A .bmp name is stored as .qbmp, for the image as well as the background, so the old name
    // must not occur in the bytes at all. A .png name is kept, as the last part of the test shows.
    EXPECT_EQ(bytes.find("a.bmp"), std::string::npos);
    // The stored string is the length 6, the text and a zero byte, 9 bytes in all. The literal is
    // split because the hex escape would otherwise take the a of the name as another digit.
    EXPECT_NE(bytes.find(std::string("\x06\x00"
                                     "a.qbmp\x00",
                                     9)),
              std::string::npos);
    EXPECT_NE(bytes.find(std::string("\x0A\x00"
                                     "icons.qbmp\x00",
                                     13)),
              std::string::npos);
    // The image, then the empty label as its three bytes, then onCommand.
    EXPECT_NE(bytes.find(std::string("a.qbmp\x00"
                                     "\x00\x00\x00"
                                     "\x02\x00go\x00",
                                     15)),
              std::string::npos);
    PlainElement copy;
    ASSERT_TRUE(Read(bytes, copy));
    // Flex has one byte in the record: 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_EQ(copy.flex, 44) << "300 keeps its low byte";
    EXPECT_TRUE(copy.onContextMenuCommand.IsEmpty()) << "one character is not a command";
    EXPECT_STREQ(copy.image.c_str(), "a.qbmp");

    PlainElement png;
    LoadInPage(png, {{"image", "a.png"}});
    PlainElement pngCopy;
    ASSERT_TRUE(Read(Saved(png), pngCopy));
    EXPECT_STREQ(pngCopy.image.c_str(), "a.png");
}

// Widths are saved as at scale 1 and scaled again on reading: 3 at 2.0 is 6 pixels, stored as 3
// and read at 1.0 as 3. The Bottom border goes the same way, from 4 back to 2. A radius has the
// same number on both sides, although the scale changed in between.
TEST_F(ElementRecordTest, BorderWidthsFollowTheScaleWhateverTheStyleAndRadiiNever) {
    engine.skin.scale = 2.0f;
    PlainElement original;
    LoadInPage(original,
               {{"border", "Solid 3 #ff0000"}, {"borderPressed", "Bottom 2 #00ff00"}, {"borderFocus", "Radius 10"}});
    ASSERT_EQ(original.border[kStateNormal].width, 6);
    const std::string bytes = Saved(original);
    engine.skin.scale = 1.0f;
    PlainElement copy;
    ASSERT_TRUE(Read(bytes, copy));
    EXPECT_EQ(copy.border[kStateNormal].width, 3);
    EXPECT_EQ(copy.border[kStatePressed].width, 2);
    EXPECT_EQ(copy.border[kStateFocus].radius, original.border[kStateFocus].radius);
}

// A record cut anywhere fails, and the reader never reads past the bytes there.
TEST_F(ElementRecordTest, RecordCutAtAnyByteFails) {
    PlainElement original;
    LoadInPage(original, {{"label", "text"}, {"background", "#ff0000"}, {"shortcut", "alt+x"}});
    const std::string bytes = Saved(original);
    // Starts at 1 and stops one byte short of the whole record, so the last cut lacks a single
    // byte and still has to fail.
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        PlainElement copy;
        // The copy of the cut bytes lives on the heap, so that a read past it is caught.
        const std::string part = bytes.substr(0, cut);
        EXPECT_FALSE(Read(part, copy)) << cut;
    }
    PlainElement whole;
    // Starts at -1 so that a count that was not filled in cannot pass for 0. Zero bytes left means
    // that Load reads exactly what Save wrote, which a container needs, since its next field
    // follows directly.
    int left = -1;
    EXPECT_TRUE(Read(bytes, whole, &left));
    EXPECT_EQ(left, 0);
}

TEST_F(ElementRecordTest, StringLengthPastTheEndFails) {
    PlainElement original;
    LoadInPage(original, {{"id", "abc"}});
    std::string bytes = Saved(original);
    ByteCursor c(bytes.data(), bytes.size());
    c.U8();
    c.Skip(c.U16() + 1u);
    // The position after the marker and the typeName is where the id's 16-bit length lies.
    const size_t idLength = c.Position();
    // FF 7F is 0x7FFF = 32767, low byte first. The id would run far past the end of the record, so
    // the read has to fail instead of taking what is there.
    bytes[idLength] = '\xFF';
    bytes[idLength + 1] = '\x7F';
    PlainElement copy;
    EXPECT_FALSE(Read(bytes, copy));
}

} // namespace
