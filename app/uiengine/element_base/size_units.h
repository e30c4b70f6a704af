// Sizes with units, as page attributes write them: a decimal number followed by an optional unit suffix.
// Without suffix the number is in pixels at skin scale 1; "mpa", "hmpa" and "ompa" are 7, 3.5 and 0.875
// millimetres of screen; "#", "%" and "@" are percents of the element's own, the screen area's and the
// parent's size (a trailing "w" or "h" picks one side, none the mean of both).
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TPDAUIEngineSkinSettings;

enum SizeUnit : int32_t {
    kSizePixels = 0,
    kSizeMpa = 1,
    kSizeHalfMpa = 2,
    kSizeEighthMpa = 3,
    kSizeOwn = 4,
    kSizeOwnWidth = 5,
    kSizeOwnHeight = 6,
    kSizeScreen = 7,
    kSizeScreenWidth = 8,
    kSizeScreenHeight = 9,
    kSizeParent = 10,
    kSizeParentWidth = 11,
    kSizeParentHeight = 12,
};

// Every pixel value layout works with (positions, sizes, margins, paddings, borders) is kept within
// +-kMaxLayoutPixels where it enters: read from a page, converted from a unit or scaled. Far past any
// screen or scrolled content, the bound keeps a sum of a few dozen such values, and a running sum brought
// back into the bound at each step, within an int.
constexpr int32_t kMaxLayoutPixels = 1 << 24;

// A pixel value kept within +-kMaxLayoutPixels, truncated toward zero; 0 for a value that is not a number.
int32_t LayoutPixels(double p);

// The sum of two layout values brought back within +-kMaxLayoutPixels.
inline int32_t LayoutSum(int64_t a, int64_t b) {
    const int64_t s = a + b;
    return static_cast<int32_t>(s > kMaxLayoutPixels    ? kMaxLayoutPixels
                                : s < -kMaxLayoutPixels ? -kMaxLayoutPixels
                                                        : s);
}

// The sizes a percent unit refers to.
struct TSizeReference {
    int32_t ownWidth = 0, ownHeight = 0;
    int32_t parentWidth = 0, parentHeight = 0;
};

// Reads a size text: written is the leading decimal integer (0 when there is none), unit the first suffix
// found, pixels the written value times the skin scale without unit and the written value with one.
void ParseSizeText(const char* text, float scale, int32_t& pixels, int32_t& written, int32_t& unit);

// Pixels of value v in unit: settings give the skin scale, the screen area and its pixel density; -1 for an
// unknown unit.
int32_t ConvertSizeValue(int32_t v, int32_t unit, const TPDAUIEngineSkinSettings& settings,
                         const TSizeReference& reference);

// Pixels of v in one of the three millimetre units at that screen density; -1 for another unit.
int32_t ConvertMillimetreSize(int32_t v, int32_t unit, float ppi);

// The text of a size: without unit the value divided by the skin scale, else the value and its suffix;
// empty for an unknown unit.
DString FormatSizeText(int32_t v, int32_t unit, float scale);
