// Tests of compiled pages: the box and page records, where LoadPage looks for a compiled page, and what a
// damaged compiled page does (the description loads instead, nothing crashes).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_fixture.h"
#include "app/uiengine/element_base/record_stream.h"
#include "base/byte_order.h"
#include "base/memory_file.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

namespace {

using recordtest::ChildIds;
using recordtest::kWriteBinary;
using recordtest::Saved;

using test_support::Spit;
using test_support::TempFolder;

// An engine that keeps the error boxes it was asked to show.
class MessageEngine : public boxtest::ClockEngine {
public:
    // Joins caption and text with ": " so that a test can compare a whole error box as one string.
    // It answers true and opens nothing, so a load that reports an error runs on without a window.
    bool ShowErrorMessage(const char* text, const char* caption) override {
        messages.push_back(std::string(caption) + ": " + text);
        return true;
    }
    std::vector<std::string> messages;
};

// Fixture over a temporary skins folder. Compile turns a description into compiled bytes; a test
// then changes those bytes or the skin scale, and ReadPage or LoadPage reads them into another
// page.
class CompiledPageTest : public ::testing::Test {
protected:
    void SetUp() override { UseSkins(engine); }
    void TearDown() override { engine.skin.scale = 1.0f; }
    // Points the engine at the temporary folder: skin/ is the skin in use and fallback/ the
    // default skin, so a test picks the layer by the path it writes to.
    void UseSkins(TPDAUIEngine& e) {
        e.skinsPath = folder.Root().c_str();
        e.skin.name = "skin";
        e.skin.defaultSkinName = "fallback";
    }
    void Write(const std::string& name, const std::string& bytes) { Spit(folder.Path(name), bytes); }
    // A page built from the description text in the skin, saved as its compiled bytes.
    std::string Compile(const char* description) {
        Write("skin/pageSource.xml", description);
        // With compilingSkins set, LoadPage reads the description and passes over compiled pages.
        // The flag goes back to 0 before the return, or later LoadPage calls in the same test
        // would ignore the .qpage files they are meant to find.
        engine.compilingSkins = 1;
        TPDAUIEngineElementPage page("pageSource");
        // An EXPECT and not an ASSERT, because a failed ASSERT returns without a value and does
        // not compile in a function that returns a string.
        EXPECT_TRUE(page.LoadPage(&engine, nullptr, "pageSource"));
        engine.compilingSkins = 0;
        std::remove(folder.Path("skin/pageSource.xml").c_str());
        return Saved(page);
    }
    // Reads bytes as LoadPage reads a compiled page.
    bool ReadPage(const std::string& bytes, TPDAUIEngineElementPage& page, DString& reason) {
        TPDAUIEngineRecordReader file(bytes.data(), int32_t(bytes.size()));
        // LoadCompiledPage is called directly here, so the engine has to be set by hand first. The
        // read depends on it for the skin scale and for the error box.
        page.engine = &engine;
        return page.LoadCompiledPage(file, nullptr, reason);
    }

    MessageEngine engine;
    TempFolder folder;
};

TEST_F(CompiledPageTest, PageWithoutChildrenEndsWithItsEndByte) {
    const std::string bytes = Compile("<page transition=\"fadein\" avoidChangeFocus=\"true\"/>");
    // The checks below take substr(size - 12). With fewer than 12 bytes the unsigned subtraction
    // would wrap around and substr would throw.
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], '*');
    // The typeName is stored as a 16-bit length with its low byte first, then the text and a zero
    // byte: 2 + 4 + 1 = 7 bytes after the marker.
    EXPECT_EQ(bytes.substr(1, 7), std::string("\x04\x00page\x00", 7));
    EXPECT_EQ(bytes.back(), '_');
    // The child count 0, then the page's three flags, the transition 2 and the end byte.
    EXPECT_EQ(bytes.substr(bytes.size() - 12), std::string("\0\0\0\0\1\0\0\2\0\0\0_", 12));
    TPDAUIEngineElementPage page("pageCopy");
    DString reason;
    ASSERT_TRUE(ReadPage(bytes, page, reason)) << reason.c_str();
    EXPECT_EQ(page.transition, kTransitionFade);
    EXPECT_EQ(page.avoidChangeFocus, 1);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(CompiledPageTest, VerticalInvertedIsStoredReversedAndReadAsVertical) {
    TPDAUIEngineElementPage page("pageInverted");
    page.Load(&engine, nullptr, nullptr);
    auto* box = new TPDAUIEngineElementBox;
    page.AddChild(box);
    // The layout is set before the children come, because AddChild goes by it: under the inverted
    // layout a new child goes in front, so adding A, B, C gives C, B, A.
    box->layout = kLayoutVerticalInverted;
    for (const char* id : {"A", "B", "C"}) {
        auto* child = new TPDAUIEngineElementBox;
        box->AddChild(child);
        child->id = id;
    }
    ASSERT_EQ(ChildIds(*box), (std::vector<std::string>{"C", "B", "A"}));
    box->id = "inverted";
    const std::string bytes = Saved(page);
    TPDAUIEngineElementPage copy("pageCopy");
    DString reason;
    ASSERT_TRUE(ReadPage(bytes, copy, reason)) << reason.c_str();
    auto* read = dynamic_cast<TPDAUIEngineElementBox*>(copy.FindElementById("inverted", false));
    ASSERT_NE(read, nullptr);
    // The children are stored in the order they stand in, which is already reversed. Reading the
    // layout as plain vertical keeps C, B, A; reversing once more would give A, B, C.
    EXPECT_EQ(read->layout, kLayoutVertical);
    EXPECT_EQ(ChildIds(*read), (std::vector<std::string>{"C", "B", "A"}));
    // The stored layout is 1: the box record follows the box's element record.
    TFicheroZVKdatos out(kWriteBinary, 0);
    // Saves the box alone, so that the bytes start with its own marker and typeName and no page
    // record has to be skipped.
    box->Save(out);
    int32_t boxLength = 0;
    const uint8_t* boxBytes = out.Vacia_Retornando_Ptr(boxLength);
    const std::string stored(reinterpret_cast<const char*>(boxBytes), size_t(boxLength));
    TPDAUIEngineElementBox probe;
    TPDAUIEngineRecordReader reader(stored.data(), int32_t(stored.size()));
    unsigned char marker = 0;
    DString tag;
    // ReadElementRecord starts after the marker and typeName, so these are taken off first. After
    // it the reader stands at the first field of the box record, the layout.
    reader >> marker >> tag;
    ASSERT_TRUE(probe.ReadElementRecord(reader));
    int layout = -1;
    reader >> layout;
    EXPECT_EQ(layout, kLayoutVerticalInverted);
}

TEST_F(CompiledPageTest, PageSavedAtOneAndAHalfLoadsAtOneWithTwoThirdsOfItsPixels) {
    // The scale has to be in force before LoadPage, which turns the description's sizes into
    // pixels: width 40 becomes 60 and the border width 2 becomes 3.
    engine.skin.scale = 1.5f;
    Write("skin/pageScaled.xml", "<page><box id=\"a\" width=\"40\" height=\"20\" paddingTop=\"10\" "
                                 "border=\"Solid 2 #000000\"/></page>");
    TPDAUIEngineElementPage page("pageScaled");
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageScaled"));
    TPDAUIEngineElement* a = page.FindElementById("a", false);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->width, 60);
    const std::string bytes = Saved(page);
    // Sizes are saved as they would be at scale 1, so 60 is stored as 60 / 1.5 = 40 and stays 40
    // when read at 1.0. Read at 1.5 instead, the copy would have the original's 60 again.
    engine.skin.scale = 1.0f;
    TPDAUIEngineElementPage copy("pageCopy");
    DString reason;
    ASSERT_TRUE(ReadPage(bytes, copy, reason)) << reason.c_str();
    TPDAUIEngineElement* b = copy.FindElementById("a", false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 40);
    EXPECT_EQ(b->height, 20);
    EXPECT_EQ(b->padding.topPixels, 10);
    EXPECT_EQ(b->border[kStateNormal].width, 2);
}

TEST_F(CompiledPageTest, BoxScaleReadsAsNoneAboveOneAndAHalf) {
    TPDAUIEngineElementPage page("pageBoxScale");
    page.Load(&engine, nullptr, nullptr);
    auto* box = new TPDAUIEngineElementBox;
    page.AddChild(box);
    box->id = "scaled";
    box->boxScale = 1.25f;
    const std::string bytes = Saved(page);
    // The same bytes are read at two skin scales. At 1.5, the bound itself, the box keeps 1.25; at
    // 1.75 it gets 0, which means no scale of its own. These values are exact in a float, so they
    // can be compared with EXPECT_EQ.
    for (const auto& [scale, expected] : {std::pair{1.5f, 1.25f}, std::pair{1.75f, 0.0f}}) {
        SCOPED_TRACE(scale);
        engine.skin.scale = scale;
        TPDAUIEngineElementPage copy("pageCopy");
        DString reason;
        ASSERT_TRUE(ReadPage(bytes, copy, reason)) << reason.c_str();
        auto* read = dynamic_cast<TPDAUIEngineElementBox*>(copy.FindElementById("scaled", false));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->boxScale, expected);
    }
}

TEST_F(CompiledPageTest, WrongEndByteIsShownAndThePageStays) {
    std::string bytes = Compile("<page><box id=\"a\"/></page>");
    bytes.back() = 'x';
    TPDAUIEngineElementPage page("pageCopy");
    DString reason;
    // A wrong end byte does not fail the load: the answer is true, the box stays in the page and
    // one error box reports it. Damage inside the records is treated differently, as
    // DamagedPageTest shows.
    ASSERT_TRUE(ReadPage(bytes, page, reason));
    EXPECT_NE(page.FindElementById("a", false), nullptr);
    ASSERT_EQ(engine.messages.size(), 1u);
    EXPECT_EQ(engine.messages[0], "Open page: Error opening page, last byte must be '_'.");
}

TEST_F(CompiledPageTest, BytesAfterTheEndByteAreNeverRead) {
    const std::string bytes = Compile("<page><box id=\"a\"/></page>") + "*\x03\x00zzz";
    TPDAUIEngineElementPage page("pageCopy");
    DString reason;
    // The true answer, the single child and the missing error box together show that the reader
    // stops at '_' and does not ask whether bytes are left.
    ASSERT_TRUE(ReadPage(bytes, page, reason)) << reason.c_str();
    EXPECT_EQ(ChildIds(page), std::vector<std::string>{"a"});
    EXPECT_TRUE(engine.messages.empty());
}

// ---- LoadPage's lookup

struct LookupCase {
    const char* name;
    std::vector<const char*> files; // compiled pages present, each holding a box whose id is its path
    bool landscape;
    // Set on the page, not on the skin. It wins over the skin's landscape while the page loads,
    // except during compiling.
    bool forcePortrait;
    bool compiling;
    const char* expected; // the id of the box that loads; "xml" for the description
};

// Both orientations exist as descriptions, and the page asks for portrait on a landscape skin.
// While compilingSkins is set that wish does not count, so the landscape description loads.
TEST_F(CompiledPageTest, ForcedOrientationIsNotHeldWhileCompiling) {
    Write("skin/pageMain.xml", "<page><box id=\"portrait\"/></page>");
    Write("skin/pageMainLandscape.xml", "<page><box id=\"landscape\"/></page>");
    engine.skin.landscape = 1;
    engine.compilingSkins = 1;
    TPDAUIEngineElementPage page("pageMain");
    page.forcePortrait = 1;
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageMain"));
    EXPECT_NE(page.FindElementById("landscape", false), nullptr);
    engine.compilingSkins = 0;
}

// The description skin/pageMain.xml is present in each case, so LoadPage succeeds even where no
// compiled page fits, and the id of the loaded box tells which file won. Example: with
// pageMain.qpage in both skin/ and fallback/, the box found is "skin/pageMain.qpage", so the skin
// goes before the default skin.
TEST_F(CompiledPageTest, LoadPagePrefersTheCompiledPageInLayerAndOrientationOrder) {
    const LookupCase cases[] = {
        {"compiled before the description", {"skin/pageMain.qpage"}, false, false, false, "skin/pageMain.qpage"},
        {"landscape variant first",
         {"skin/pageMain.qpage", "skin/pageMainLandscape.qpage"},
         true,
         false,
         false,
         "skin/pageMainLandscape.qpage"},
        {"portrait ignores the landscape variant", {"skin/pageMainLandscape.qpage"}, false, false, false, "xml"},
        {"forced portrait",
         {"skin/pageMain.qpage", "skin/pageMainLandscape.qpage"},
         true,
         true,
         false,
         "skin/pageMain.qpage"},
        {"compiled pages are not consulted while compiling", {"skin/pageMain.qpage"}, false, false, true, "xml"},
        {"the skin before the default skin",
         {"skin/pageMain.qpage", "fallback/pageMain.qpage"},
         false,
         false,
         false,
         "skin/pageMain.qpage"},
        {"the default skin lends", {"fallback/pageMain.qpage"}, false, false, false, "fallback/pageMain.qpage"},
        {"never base", {"base/pageMain.qpage"}, false, false, false, "xml"},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder and engine. A compiled page left over from an earlier case
        // would win over the description and spoil a case that expects "xml".
        TempFolder skins;
        MessageEngine local;
        local.skinsPath = skins.Root().c_str();
        local.skin.name = "skin";
        local.skin.defaultSkinName = "fallback";
        Spit(skins.Path("skin/pageMain.xml"), "<page><box id=\"xml\"/></page>");
        for (const char* file : c.files) {
            TPDAUIEngineElementPage source("pageSource");
            // The compiled page is built in memory, without a description. Its one box carries the
            // file's path as id, which has to be set before Saved takes the bytes.
            source.Load(&local, nullptr, nullptr);
            auto* box = new TPDAUIEngineElementBox;
            source.AddChild(box);
            box->id = file;
            Spit(skins.Path(file), Saved(source));
        }
        local.skin.landscape = c.landscape;
        // Orientation and compiling are set after the compiled files are made, so that they bear
        // on the LoadPage call under test.
        local.compilingSkins = c.compiling;
        TPDAUIEngineElementPage page("pageMain");
        page.forcePortrait = c.forcePortrait;
        ASSERT_TRUE(page.LoadPage(&local, nullptr, "pageMain"));
        EXPECT_NE(page.FindElementById(c.expected, false), nullptr) << page.fileName.c_str();
        // One child means that the compiled page and the description were not both loaded into the
        // page.
        EXPECT_EQ(page.GetChildCount(), 1);
        // This matters most for the forced portrait case: the skin is landscape before the call
        // and has to be landscape after it, since the skin belongs to the engine and not to this
        // page.
        EXPECT_EQ(local.skin.landscape, c.landscape) << "the orientation comes back";
    }
}

// ---- Damaged compiled pages

class DamagedPageTest : public CompiledPageTest {
protected:
    // The base class runs first, as it tells the engine where the skins are. The description
    // written here outlives Compile, which removes just pageSource.xml.
    void SetUp() override {
        CompiledPageTest::SetUp();
        Write("skin/pageMain.xml", "<page><box id=\"fromXml\"/></page>");
    }
    // LoadPage over the compiled bytes: it must load the description and log why.
    void ExpectDescriptionInstead(const std::string& bytes, const char* reasonPart) {
        // Overwrites the compiled page of an earlier call, so one test can go through many damaged
        // versions in the same folder.
        Write("skin/pageMain.qpage", bytes);
        // The capture has to begin before LoadPage, which logs the reason during the call.
        test_support::CapturedProgramLog log(folder.Path("log.txt"));
        TPDAUIEngineElementPage page("pageMain");
        // A failed ASSERT ends this helper but not the test that called it, so a loop over cases
        // goes on to the next one.
        ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageMain"));
        EXPECT_STREQ(page.fileName.c_str(), "pageMain.xml");
        // Just the description's child may be there: boxes read before the damage was met must not
        // stay in the page.
        EXPECT_EQ(ChildIds(page), std::vector<std::string>{"fromXml"});
        EXPECT_EQ(page.scrollBar, nullptr);
        const std::string text = log.Text();
        EXPECT_NE(text.find("Error opening page pageMain.qpage: "), std::string::npos) << text;
        if (reasonPart) {
            EXPECT_NE(text.find(reasonPart), std::string::npos) << text;
        }
    }
};

TEST_F(DamagedPageTest, PageCutAtEveryByteLoadsTheDescription) {
    // The page has an id, a width and a label, and the boxes are nested, so the cuts fall in the
    // page's own fields as well as in children at two depths.
    const std::string bytes =
        Compile("<page id=\"compiled\" width=\"50\" label=\"x\"><box id=\"a\" background=\"#ff0000\"><box id=\"b\"/>"
                "</box></page>");
    // Every cut fails and leaves the page as it was; the copy of each cut lives on the heap, so that a read
    // past it is caught.
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        // The longest cut leaves out two bytes: of 200 bytes it keeps 198. The page that lacks
        // just its end byte is not part of this loop.
        const std::string part = bytes.substr(0, cut);
        TPDAUIEngineElementPage page("pageMain");
        DString reason;
        EXPECT_FALSE(ReadPage(part, page, reason)) << cut;
        EXPECT_EQ(page.GetChildCount(), 0) << cut;
        // The id is still the constructor's and not "compiled", and the width is 0 and not 50:
        // values read before the cut must not reach the page.
        EXPECT_STREQ(page.id.c_str(), "pageMain") << cut;
        EXPECT_EQ(page.width, 0) << cut;
        EXPECT_FALSE(reason.IsEmpty()) << cut;
    }
    // Through LoadPage a few of them: the description loads and the reason is logged.
    for (size_t cut : {size_t(1), bytes.size() / 3, bytes.size() / 2, bytes.size() - 2}) {
        SCOPED_TRACE(cut);
        ExpectDescriptionInstead(bytes.substr(0, cut), "ends before its last field");
    }
}

TEST_F(DamagedPageTest, LyingCountsAndNamesLoadTheDescription) {
    const std::string good = Compile("<page><box id=\"a\"/></page>");
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The page's child count lies 12 bytes before the end (count, three flags, transition, end byte).
    std::string hugeCount = Compile("<page/>");
    const size_t pageCount = hugeCount.size() - 12;
    // As a signed 32-bit number this is -2147483648, which a check for too large a count alone
    // would let pass.
    StoreLE32(reinterpret_cast<uint8_t*>(hugeCount.data() + pageCount), 0x80000000u);
    std::string maxCount = hugeCount;
    // The largest signed count. Taken at its word it would ask for two billion children from the 8
    // bytes that follow it.
    StoreLE32(reinterpret_cast<uint8_t*>(maxCount.data() + pageCount), 0x7FFFFFFFu);
    std::string unknown = good;
    // The new tag is as long as the old one, so the fields after it keep their places. The literal
    // is split after \x00 because the hex escape would otherwise swallow the b of box.
    unknown.replace(unknown.find(std::string("\x03\x00"
                                             "box\x00",
                                             6)),
                    6,
                    std::string("\x03\x00"
                                "zzz\x00",
                                6));
    std::string longText = good;
    const size_t idAt = longText.find(std::string("\x01\x00"
                                                  "a\x00",
                                                  4));
    // The low byte comes first: F0 7F is the length 0x7FF0 = 32752, far more than the bytes that
    // are left.
    longText[idAt] = '\xF0';
    longText[idAt + 1] = '\x7F';
    const Case cases[] = {
        {"negative child count", hugeCount, "more children"},
        {"child count of 2^31 - 1", maxCount, "more children"},
        {"unknown typeName", unknown, "unknown element type \"zzz\""},
        {"string length past the end", longText, "runs past the end"},
        {"empty file", std::string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDescriptionInstead(c.bytes, c.reason);
    }
}

// A box's scale is the skin scale its children are read and laid out at: one that no screen has (not a
// number, infinite, negative, or far from 1) is damage; 0 (none) and the bounds 1/16 and 16 read.
TEST_F(DamagedPageTest, ABoxScaleNoScreenHasLoadsTheDescription) {
    TPDAUIEngineElementPage page("pageBoxScale");
    page.Load(&engine, nullptr, nullptr);
    auto* box = new TPDAUIEngineElementBox;
    page.AddChild(box);
    box->id = "scaled";
    // The search below needs four bytes that stand out from the rest of the record, which a scale
    // of 0 would not give. 1.25 is 0x3FA00000, stored with its low byte first.
    box->boxScale = 1.25f;
    const std::string bytes = Saved(page);
    const char stored[] = {0, 0, char(0xA0), 0x3F}; // 1.25f
    const size_t at = bytes.find(std::string(stored, 4));
    ASSERT_NE(at, std::string::npos);
    // Works on a copy, so each scale is tried in otherwise intact bytes. memcpy carries the raw
    // bits over, including those of infinity and not-a-number.
    const auto withScale = [&](float scale) {
        std::string b = bytes;
        std::memcpy(b.data() + at, &scale, 4);
        return b;
    };
    for (const float good : {0.0f, 1.0f / 16.0f, 16.0f}) {
        TPDAUIEngineElementPage copy("pageCopy");
        DString reason;
        EXPECT_TRUE(ReadPage(withScale(good), copy, reason)) << good << " " << reason.c_str();
    }
    // 0.05 lies under 1/16 = 0.0625 and 16.5 over 16. 1e-30 must not pass for 0, and not-a-number
    // compares false with both bounds, so a check written as below low or above high would let it
    // in.
    for (const float bad : {HUGE_VALF, -HUGE_VALF, std::nanf(""), -1.0f, 1e30f, 16.5f, 0.05f, 1e-30f}) {
        SCOPED_TRACE(bad);
        ExpectDescriptionInstead(withScale(bad), "a box's scale is not valid");
    }
}

TEST_F(DamagedPageTest, NestingDeeperThanTheReaderAllowsLoadsTheDescription) {
    // One box holding one box, 100,000 deep: each level is a box's records with a child count of 1.
    TPDAUIEngineElementBox box;
    box.Load(&engine, nullptr, nullptr);
    auto* inner = new TPDAUIEngineElementBox;
    box.AddChild(inner);
    const std::string outer = Saved(box), innerBytes = Saved(*inner);
    // The inner box's bytes are the tail of the outer's, so cutting off their length leaves the
    // outer box up to and including its child count of 1. Each repeat of this piece opens one more
    // level.
    const std::string level = outer.substr(0, outer.size() - innerBytes.size());
    const std::string page = Compile("<page/>");
    // The page's record up to its child count, which becomes 1.
    std::string bytes = page.substr(0, page.size() - 12);
    bytes += std::string("\x01\x00\x00\x00", 4);
    constexpr int kDepth = 100000;
    bytes.reserve(bytes.size() + kDepth * level.size() + 16);
    // Neither an innermost box nor an end byte follows. A reader without a depth limit would run
    // into the end of the bytes or exhaust its stack, so the reason "nested too deeply" shows that
    // the limit came first.
    for (int i = 0; i < kDepth; ++i)
        bytes += level;
    ExpectDescriptionInstead(bytes, "nested too deeply");
}

} // namespace
