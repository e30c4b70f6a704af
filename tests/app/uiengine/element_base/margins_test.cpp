// Tests of shortcuts, margins and paddings: the shortcut syntax and the compiled forms at different
// skin scales.
#include <gtest/gtest.h>

#include "app/uiengine/element_base/margins.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/memory_file.h"

namespace {

// Checks the text syntax of shortcuts and the binary form of shortcuts, margins and paddings. A
// round trip saves an object into a TFicheroZVKdatos opened for writing, takes out its bytes and
// length, and loads a second object from a reader over those bytes. The margin and padding tests
// change the scale of the current skin settings between Save and Load, because sizes without a
// unit are stored for scale 1 and scaled again on loading. Those settings are global, so
// MarginsTest installs its own and puts the earlier ones back.
TEST(Shortcut, ParsesModifiersAndKeys) {
    struct Case {
        const char* text;
        bool ctrl, alt, shift;
        // A single character gives its upper-case character code, so "a" is 65 and "0" is 48,
        // while "123" is read as the number 123.
        int key;
    } cases[] = {
        {"ctrl+shift+s", true, false, true, 83},
        {"CTRL+Shift+S", true, false, true, 83},
        {"alt+vk_f4", false, true, false, 115},
        {"VK_NUMPAD7", false, false, false, 103},
        {"123", false, false, false, 123},
        {"0", false, false, false, 48},
        {"VK_F12", false, false, false, 86},
        {"a", false, false, false, 65},
        {"VK_CANCEL", false, false, false, 27},
        {"ctrl+", true, false, false, 0},
        {"+", false, false, false, 0},
        {"", false, false, false, 0},
        {"x+vk_return", false, false, false, 13},
    };
    for (const Case& c : cases) {
        TPDAUIEngineShortcut s;
        s.Parse(c.text);
        EXPECT_EQ(s.ctrl != 0, c.ctrl) << c.text;
        EXPECT_EQ(s.alt != 0, c.alt) << c.text;
        EXPECT_EQ(s.shift != 0, c.shift) << c.text;
        // The last part decides the key: "x+vk_return" gives 13 and drops the x, and "ctrl+" ends
        // in an empty part and gives 0.
        EXPECT_EQ(s.key, c.key) << c.text;
        // The text is kept exactly as written, upper and lower case included, even where no key
        // was found.
        EXPECT_STREQ(s.text.c_str(), c.text);
    }
}

TEST(Shortcut, RoundTripsThroughACompiledRecord) {
    TPDAUIEngineShortcut s;
    s.Parse("ctrl+VK_F2");
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    s.Save(out);
    int32_t length = 0;
    uint8_t* bytes = out.Vacia_Retornando_Ptr(length);
    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, length);
    TPDAUIEngineShortcut back;
    back.Load(in);
    EXPECT_STREQ(back.text.c_str(), "ctrl+VK_F2");
    EXPECT_TRUE(back.ctrl);
    // 113 is the Windows key code of F2. Key and modifier must come back along with the text.
    EXPECT_EQ(back.key, 113);
}

class MarginsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The earlier settings are remembered before they are replaced, since TearDown has no
        // other way to find them.
        saved = TPDAUIEngineSkinSettings::Current();
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
    }
    // The settings member dies with the fixture, so the global pointer must not go on pointing to
    // it.
    void TearDown() override { TPDAUIEngineSkinSettings::SetCurrent(saved); }

    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineSkinSettings* saved = nullptr;
};

TEST_F(MarginsTest, SidesWithoutUnitAreStoredAtScaleOne) {
    TPDAUIEngineMargin m;
    // "2" read at scale 2: the number as written and its pixels.
    m.leftPixels = 4;
    m.leftWritten = 2;
    m.topPixels = 7;
    m.topWritten = 10;
    m.topUnit = 8; // "%w" keeps its numbers
    // This is the scale at saving, which turns the 4 pixels of the left side back into 4 / 2 = 2.
    settings.scale = 2.0f;
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    m.Save(out);
    int32_t length = 0;
    uint8_t* bytes = out.Vacia_Retornando_Ptr(length);
    // 36 bytes: one byte for the unit of each of the four sides, and two four-byte numbers for
    // each side, pixels and written.
    EXPECT_EQ(length, 4 + 4 * 4 + 4 * 4);
    // Loading at scale 1 shows the stored number itself, with no scaling on top.
    settings.scale = 1.0f;
    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, length);
    TPDAUIEngineMargin back;
    back.Load(in);
    EXPECT_EQ(back.leftPixels, 2);
    EXPECT_EQ(back.leftWritten, 2);
    // The top side has a unit, so neither Save nor Load applies a scale to its 7.
    EXPECT_EQ(back.topPixels, 7);
    EXPECT_EQ(back.topWritten, 10);
    EXPECT_EQ(back.topUnit, 8);
}

TEST_F(MarginsTest, PaddingRoundTripsAndInflates) {
    TPDAUIEnginePadding p;
    p.innerWritten = p.innerPixels = 10;
    p.innerUnit = 8;
    p.bottomPixels = p.bottomWritten = 3;
    settings.scale = 1.0f;
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    p.Save(out);
    int32_t length = 0;
    uint8_t* bytes = out.Vacia_Retornando_Ptr(length);
    // 45 bytes, nine more than a margin, because the inner side adds a unit byte and two numbers.
    EXPECT_EQ(length, 5 + 5 * 4 + 5 * 4);
    // The scale is doubled only for loading, so the bottom side of 3 becomes 3 * 2 = 6 pixels,
    // while the inner side keeps its 10 because it has a unit.
    settings.scale = 2.0f;
    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, length);
    TPDAUIEnginePadding back;
    back.Load(in);
    EXPECT_EQ(back.innerWritten, 10);
    EXPECT_EQ(back.innerUnit, 8);
    EXPECT_EQ(back.bottomPixels, 6);
    EXPECT_EQ(back.bottomWritten, 3) << "the number as written stays at scale 1";

    // Inflate adds to the pixels of each side checked here, 10 + 3 and 0 + 3, and leaves the
    // written number alone.
    back.Inflate(3);
    EXPECT_EQ(back.innerPixels, 13);
    EXPECT_EQ(back.leftPixels, 3);
    EXPECT_EQ(back.innerWritten, 10);
}

} // namespace
