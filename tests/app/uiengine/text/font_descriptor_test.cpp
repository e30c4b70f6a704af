// Tests of the font descriptor: defaults before any registration, attributes, the compiled record, and
// the answers of an empty font registry.
#include <gtest/gtest.h>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"
#include "base/memory_file.h"

namespace {

TEST(FontDescriptor, DefaultsAndAttributes) {
    // The default face is static state shared by all tests in the program. Clearing it brings back
    // the state before any registration, in which "arial" is used.
    TPDAUIEngineFontManager::SetDefaultFaceName("");
    TPDAUIEngineFontDescriptor font;
    EXPECT_STREQ(font.faceName.c_str(), "arial");
    EXPECT_STREQ(TPDAUIEngineFontManager::DefaultFace().c_str(), "arial");
    EXPECT_EQ(font.size, 5);
    EXPECT_EQ(font.sizeUnit, 3);
    EXPECT_NE(font.stockFont, nullptr);

    font.SetAttribute("Bold", "True");
    // The match is exact here: "True" leaves the flag off, whereas the XML tree's GetAttributeBool
    // accepts it.
    EXPECT_FALSE(font.bold);
    font.SetAttribute("Bold", "true");
    EXPECT_TRUE(font.bold);
    font.SetAttribute("Name", "courier");
    EXPECT_STREQ(font.faceName.c_str(), "arial");
    // A bare number selects unit 0, and a suffix selects another unit: "3hmpa" gives unit 2.
    font.SetAttribute("Size", "12");
    EXPECT_EQ(font.sizeUnit, 0);
    EXPECT_EQ(font.sizeNumber, 12);
    font.SetAttribute("Size", "3hmpa");
    EXPECT_EQ(font.sizeUnit, 2);
    font.SetAttribute("Orientation", "-90");
    EXPECT_EQ(font.orientation, -90);
    // Nothing is checked afterwards; an unknown name just has to be accepted without a crash.
    font.SetAttribute("Unknown", "true");
}

TEST(FontDescriptor, CompiledRecordRoundTrips) {
    TPDAUIEngineFontDescriptor font;
    font.sizeUnit = 8;
    // The size and the size number differ on purpose, so that the check after loading shows which
    // one was stored.
    font.size = 30;
    font.sizeNumber = 14;
    font.italic = font.lowerCase = font.shadowed = true;
    font.orientation = 90;
    font.paddingEllipsis = -3;
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    font.Save(out);
    int32_t length = 0;
    uint8_t* bytes = out.Vacia_Retornando_Ptr(length);
    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, length);
    TPDAUIEngineFontDescriptor back;
    EXPECT_TRUE(back.Load(in));
    EXPECT_EQ(back.sizeUnit, 8);
    EXPECT_EQ(back.sizeNumber, 14);
    EXPECT_EQ(back.size, 14); // the stored number; the loading element scales it
    // The scaled size of 30 did not survive the trip, so it is set to the loaded 14 before the two
    // are compared.
    font.size = 14;
    EXPECT_TRUE(back == font);
    back.bordered = true;
    EXPECT_FALSE(back == font);
}

TEST(FontManager, EmptyRegistryAnswers) {
    TPDAUIEngineFontManager manager(nullptr);
    TPDAUIEngineFontDescriptor font;
    const TSizeIG size = manager.MeasureText(font, DString("text"), 0, 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    EXPECT_LT(manager.AdjustFont(font), 0);
    // With no renderer to measure with, the font's own size comes back unchanged.
    EXPECT_EQ(manager.FitFontSize(font, DString("x"), TRectIG(0, 0, 10, 10), 0, -1), font.size);
}

} // namespace
