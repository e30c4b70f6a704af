// Sizes with units (see size_units.h).
#include "app/uiengine/element_base/size_units.h"

#include <cstdlib>
#include <cstring>

#include "app/uiengine/skin/skin_settings.h"

namespace {

// Suffixes in search order: the longer forms come before the shorter ones they contain.
struct UnitSuffix {
    const char* suffix;
    int32_t unit;
};
// The first entry found in the text decides the unit, so the order matters: "3hmpa" also contains
// "mpa", and "50%w" also contains "%". A new suffix must stand before every shorter one it
// contains.
constexpr UnitSuffix kSearchOrder[] = {
    {"ompa", kSizeEighthMpa}, {"hmpa", kSizeHalfMpa},   {"mpa", kSizeMpa},         {"#w", kSizeOwnWidth},
    {"#h", kSizeOwnHeight},   {"#", kSizeOwn},          {"%w", kSizeScreenWidth},  {"%h", kSizeScreenHeight},
    {"%", kSizeScreen},       {"@w", kSizeParentWidth}, {"@h", kSizeParentHeight}, {"@", kSizeParent},
};
// Indexed by the SizeUnit value, so the entries must keep the order of that enum, from kSizePixels
// (0, no suffix) to kSizeParentHeight (12, "@h").
constexpr const char* kSuffixOfUnit[] = {"", "mpa", "hmpa", "ompa", "#", "#w", "#h", "%", "%w", "%h", "@", "@w", "@h"};

// The leading decimal integer, clamped to 32 bits (an overlong number must not wrap).
int32_t LeadingInteger(const char* text) {
    // Reading stops at the first character that is not a digit, so "7.5mpa" gives 7 and "mpa"
    // gives 0.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t Scaled(int32_t v, float scale) {
    return LayoutPixels(static_cast<double>(v) * scale);
}

int32_t Percent(int32_t v, double reference) {
    // Both factors are rounded to float before the product is truncated; changing the precision
    // can move a result by a pixel. 50 percent of 480 gives 240.
    const float p = static_cast<float>(v * 0.01);
    return LayoutPixels(static_cast<double>(p * static_cast<float>(reference)));
}

} // namespace

int32_t LayoutPixels(double p) {
    // Only a NaN differs from itself. It has to go before the cast, since converting it to an
    // integer is undefined; the two bounds below do the same for infinities and huge values.
    if (!(p == p)) return 0;
    if (p >= kMaxLayoutPixels) return kMaxLayoutPixels;
    if (p <= -kMaxLayoutPixels) return -kMaxLayoutPixels;
    return static_cast<int32_t>(p);
}

// "20" at scale 1.5 gives written 20 and pixels 30. "50%w" gives 50 for both and kSizeScreenWidth:
// with a unit, pixels is still the bare number and needs ConvertSizeValue once the reference sizes
// are known.
void ParseSizeText(const char* text, float scale, int32_t& pixels, int32_t& written, int32_t& unit) {
    if (!text) text = "";
    written = LeadingInteger(text);
    pixels = written;
    unit = kSizePixels;
    for (const UnitSuffix& s : kSearchOrder) {
        // The suffix is looked for anywhere in the text, not just after the number, and case
        // counts.
        if (std::strstr(text, s.suffix)) {
            unit = s.unit;
            return;
        }
    }
    pixels = Scaled(written, scale);
}

int32_t ConvertMillimetreSize(int32_t v, int32_t unit, float ppi) {
    // Pixels per millimetre; the factors 2.0 and 0.5 cancel out. At 160 ppi this is about 6.3, so
    // one "mpa" is 44 pixels. Truncation comes after multiplying by v: ten "ompa" are 55 pixels,
    // not ten times 5.
    const double d = ppi * (1.0 / 25.4) * 2.0 * 0.5;
    switch (unit) {
    case kSizeMpa:
        return LayoutPixels(7.0 * d * v);
    case kSizeHalfMpa:
        return LayoutPixels((7.0 * d * 0.5) * v);
    case kSizeEighthMpa:
        return LayoutPixels((7.0 * d * 0.125) * v);
    default:
        return -1;
    }
}

int32_t ConvertSizeValue(int32_t v, int32_t unit, const TPDAUIEngineSkinSettings& settings, const TSizeReference& r) {
    switch (unit) {
    case kSizePixels:
        return LayoutPixels(static_cast<double>(v) * settings.scale);
    case kSizeMpa:
    case kSizeHalfMpa:
    case kSizeEighthMpa:
        return ConvertMillimetreSize(v, unit, settings.ppi);
    case kSizeOwn:
        return Percent(v, 0.5 * (double(r.ownWidth) + r.ownHeight));
    case kSizeOwnWidth:
        return Percent(v, r.ownWidth);
    case kSizeOwnHeight:
        return Percent(v, r.ownHeight);
    case kSizeScreen:
        // Without a side letter the reference is the mean of both sides: 50 percent of a 1080 by
        // 1920 screen is 50 percent of 1500, or 750 pixels. The sum is taken in double so that it
        // cannot overflow.
        return Percent(v, 0.5 * (double(settings.width) + settings.height));
    case kSizeScreenWidth:
        return Percent(v, settings.width);
    case kSizeScreenHeight:
        return Percent(v, settings.height);
    case kSizeParent:
        return Percent(v, 0.5 * (double(r.parentWidth) + r.parentHeight));
    case kSizeParentWidth:
        return Percent(v, r.parentWidth);
    case kSizeParentHeight:
        return Percent(v, r.parentHeight);
    default:
        return -1;
    }
}

DString FormatSizeText(int32_t v, int32_t unit, float scale) {
    DString text;
    if (unit == kSizePixels) {
        // Undoes the scaling of ParseSizeText: 30 pixels at scale 1.5 become "20". A fraction does
        // not survive reading back, as only the leading integer is parsed: 25 pixels give 16.67,
        // which is read as 16 and scaled to 24.
        text << static_cast<float>(v / scale);
    } else if (unit > 0 && unit <= kSizeParentHeight) {
        text << static_cast<int>(v);
        text << kSuffixOfUnit[unit];
    }
    return text;
}
