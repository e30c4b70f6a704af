// Tests of sizes with units: suffix search, scaling, the percent and millimetre conversions and the
// text form.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"

namespace {

// The tests follow a size through its three steps: ParseSizeText splits a text into pixels, the
// number as written and a unit code; ConvertSizeValue turns a number and unit into pixels against
// the screen, parent or own size; FormatSizeText writes the text again. Scaling and the bound of
// kMaxLayoutPixels are checked along the way.
TEST(SizeUnits, ParsesNumberAndUnit) {
    struct Case {
        const char* text;
        float scale;
        int pixels, written, unit;
    } cases[] = {
        {"3hmpa", 1, 3, 3, 2},
        {"3ompa", 1, 3, 3, 3},
        {"3mpa", 1, 3, 3, 1},
        {"12.5", 1, 12, 12, 0},
        {"10", 1.5f, 15, 10, 0},
        {"50%w", 2, 50, 50, 8},
        {"50@w", 1, 50, 50, 11},
        {"50#w", 1, 50, 50, 5},
        {"20%h", 1, 20, 20, 9},
        {"5#", 1, 5, 5, 4},
        {"5%", 1, 5, 5, 7},
        {"5@h", 1, 5, 5, 12},
        {"", 1, 0, 0, 0},
        {"abc", 1, 0, 0, 0},
        {"99999999999", 1, kMaxLayoutPixels, INT32_MAX, 0},
        {"-7", 2, -14, -7, 0},
        // Past any screen the pixels are held within the layout bound; the number stays as written.
        {"-99999999999", 1, -kMaxLayoutPixels, INT32_MIN, 0},
        {"10000000", 2.0f, kMaxLayoutPixels, 10000000, 0},
    };
    for (const Case& c : cases) {
        // The outputs start at -1, so one left unset by the parser shows up, even for empty or
        // non-numeric text, which must give zeros. Only plain numbers are scaled here: "10" at 1.5
        // gives 15, "50%w" at 2 stays 50.
        int32_t pixels = -1, written = -1, unit = -1;
        ParseSizeText(c.text, c.scale, pixels, written, unit);
        EXPECT_EQ(pixels, c.pixels) << c.text;
        EXPECT_EQ(written, c.written) << c.text;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST(SizeUnits, ConvertsAgainstScreenParentAndOwnSizes) {
    TPDAUIEngineSkinSettings settings;
    settings.width = 240;
    settings.height = 320;
    settings.scale = 1.5f;
    settings.ppi = 254.0f; // 10 pixels a millimetre
    TSizeReference r;
    r.ownWidth = 40;
    r.ownHeight = 20;
    r.parentWidth = 100;
    r.parentHeight = 60;
    // Units naming no side use the mean of both: 50% of (240 + 320) / 2 is 140. One mpa is 70
    // pixels here, so two eighths are 17.5, cut to 17. Unknown units give -1.
    struct Case {
        int v, unit, pixels;
    } cases[] = {
        {10, kSizePixels, 15},
        {50, kSizeScreenWidth, 120},
        {50, kSizeParentWidth, 50},
        {50, kSizeOwnWidth, 20},
        {20, kSizeScreenHeight, 64},
        {50, kSizeScreen, 140},
        {50, kSizeParent, 40},
        {50, kSizeOwn, 15},
        {50, kSizeOwnHeight, 10},
        {50, kSizeParentHeight, 30},
        {1, kSizeMpa, 70},
        {1, kSizeHalfMpa, 35},
        {2, kSizeEighthMpa, 17},
        {5, 13, -1},
        {5, -1, -1},
        // Past any screen: held within the layout bound, not wrapped or overflowed when scaled.
        {INT32_MAX, kSizePixels, kMaxLayoutPixels},
        {INT32_MIN, kSizePixels, -kMaxLayoutPixels},
        {INT32_MAX, kSizeMpa, kMaxLayoutPixels},
        {INT32_MIN, kSizeEighthMpa, -kMaxLayoutPixels},
        {INT32_MAX, kSizeScreenWidth, kMaxLayoutPixels},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertSizeValue(c.v, c.unit, settings, r), c.pixels) << c.v << " unit " << c.unit;
}

TEST(SizeUnits, FormatRoundTrips) {
    for (float scale : {1.0f, 2.0f}) {
        for (int unit = 0; unit <= kSizeParentHeight; ++unit) {
            // A plain size is held in scaled pixels, so at scale 2 the value 20 must be written as
            // 10; the other units are written unscaled.
            const int32_t value = unit == 0 ? static_cast<int32_t>(10 * scale) : 10;
            const DString text = FormatSizeText(value, unit, scale);
            int32_t pixels = 0, written = 0, back = -1;
            ParseSizeText(text.c_str(), scale, pixels, written, back);
            EXPECT_EQ(back, unit) << text.c_str();
            EXPECT_EQ(written, 10) << text.c_str();
        }
    }
    EXPECT_STREQ(FormatSizeText(10, kSizeScreenWidth, 1).c_str(), "10%w");
    // An unknown unit has no text form and yields an empty string.
    EXPECT_TRUE(FormatSizeText(10, 13, 1).IsEmpty());
}

} // namespace
