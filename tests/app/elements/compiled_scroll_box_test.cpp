// The compiled record of a VerticalScroll box: the scroll bar's settings lie between the child count and
// the first child, and come back with the box.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/memory_file.h"

namespace {

// The box fixture under a suite name of this folder's own (the UI engine's tests have a BoxTest suite).
class CompiledScrollBoxTest : public boxtest::BoxTest {};

constexpr uint32_t kWriteBinary = TFicheroZVK::kEscribe | TFicheroZVK::kBinario;

// Copies the stream's bytes with their explicit length, because a record contains zero bytes that
// would cut a C string short.
std::string Bytes(TFicheroZVKdatos& out) {
    int32_t length = 0;
    const uint8_t* data = out.Vacia_Retornando_Ptr(length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length));
}

// Saves the whole box and its scroll bar separately, then looks for the bar's bytes inside the
// box's record, and finally loads a copy from that record.
TEST_F(CompiledScrollBoxTest, VerticalScrollBoxCarriesItsScrollBarBeforeItsChildren) {
    std::string text = R"(<box id="scroller" layout="VerticalScroll" scrollmode="simple" scrollForeground="#123456"
        scrollTimeout="40"><box id="first"/><box id="second"/></box>)";
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(text.data()));
    TPDAUIEngineElementBox box;
    box.Load(&engine, &page, &page, &node);
    ASSERT_NE(box.scrollBar, nullptr);

    TFicheroZVKdatos whole(kWriteBinary, 0), bar(kWriteBinary, 0);
    ASSERT_TRUE(box.Save(whole));
    ASSERT_TRUE(box.scrollBar->SaveScrollSettings(bar));
    const std::string all = Bytes(whole), settings = Bytes(bar);
    // The start of the first child: a marker byte, then tag and id, each behind a two-byte length
    // with the low byte first, 1 + 2 + 3 + 2 + 5 = 13 bytes. The literal is split because the b of
    // box and the f of first are hex digits and would be read as part of the escape before them.
    const size_t first = all.find(std::string("*\x03\x00"
                                              "box\x00\x05\x00"
                                              "first",
                                              13));
    ASSERT_NE(first, std::string::npos);
    // Keeps the unsigned subtractions below from wrapping round.
    ASSERT_GE(first, settings.size() + 4);
    EXPECT_EQ(all.substr(first - settings.size(), settings.size()), settings) << "the bar's record ends at the child";
    EXPECT_EQ(all.substr(first - settings.size() - 4, 4), std::string("\x02\x00\x00\x00", 4)) << "after the count";

    // Marker and tag are read here because Load expects the reader to stand just after them. No
    // XML node is passed, as the record takes its place.
    TPDAUIEngineRecordReader reader(all.data(), int32_t(all.size()));
    unsigned char marker = 0;
    DString tag;
    reader >> marker >> tag;
    TPDAUIEngineElementBox copy;
    ASSERT_TRUE(copy.Load(&engine, &page, &page, nullptr, &reader)) << reader.Reason().c_str();
    // Nothing may be left over, so a field written but not read back shows up here.
    EXPECT_EQ(reader.Remaining(), 0);
    ASSERT_NE(copy.scrollBar, nullptr);
    EXPECT_EQ(copy.layout, kLayoutVerticalScroll);
    EXPECT_EQ(copy.scrollBar->mode, kScrollModeSimple);
    EXPECT_EQ(copy.scrollBar->timerInterval, 40u);
    EXPECT_EQ(copy.scrollBar->foreground[kStateNormal].col, box.scrollBar->foreground[kStateNormal].col);
    EXPECT_EQ(copy.GetChildCount(), 2);
}

} // namespace
