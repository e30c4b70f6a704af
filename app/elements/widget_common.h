// Small helpers the widgets of this folder share: their preferred-size cache (the element's sizeCache
// entries: (available width, -1, height) and (-1, available height, width)), the size limits, attribute
// texts and the skin scale. Header only; UI thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/uiengine/element_base/element.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/dstring.h"
#include "graphics/dib.h"

namespace widgets {

// Key codes the widgets act on.
constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;

inline float SkinScale() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s ? s->scale : 1.0f;
}

inline bool SkinRightToLeft() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s && s->rtl;
}

inline bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Flags are true only for the exact text "true".
inline uint8_t Flag(const char* value) {
    return value && Is(value, "true") ? 1 : 0;
}

inline DString TrueOrFalse(bool b) {
    return DString(b ? "true" : "false");
}

// The leading decimal integer of a text (0 without one), kept within 32 bits.
inline int32_t Int(const char* value) {
    const long long v = std::strtoll(value ? value : "", nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

inline DString Decimal(long long v) {
    DString text;
    text << v;
    return text;
}

// A line limit: -1 (none) or a count; a negative count other than -1 means none as well.
inline int32_t LineLimit(const char* value) {
    const int32_t n = Int(value);
    return n < -1 ? -1 : n;
}

// An image scale: a finite number; anything else (nan, inf) becomes 0, which means the skin scale.
inline float ImageScale(const char* value) {
    const double v = std::strtod(value ? value : "", nullptr);
    return std::isfinite(v) && std::fabs(v) < 1e6 ? static_cast<float>(v) : 0.0f;
}

// The scale an image draws at: its own, or the skin's when it is 0.1 or less.
inline float EffectiveImageScale(float imageScale) {
    return imageScale <= 0.1f ? SkinScale() : imageScale;
}

// A widget's attribute naming a skin image: the name as text and the bitmap it is looked up as.
template <class W> struct NamedImage {
    const char* name;
    DString W::*text;
    TDibIG* W::*bitmap;
};

// A widget's true/false attribute.
template <class W> struct FlagField {
    const char* name;
    uint8_t W::*field;
};

// Sets the attribute when one of the tables names it: an image takes the text and, when it is not empty,
// the bitmap lookUp finds for it (the one before stays otherwise); a flag takes Flag(value). False when
// neither table names it.
template <class W, std::size_t I, std::size_t F, class LookUpFn>
bool SetTableAttribute(W& widget, const char* n, const char* value, const NamedImage<W> (&images)[I],
                       const FlagField<W> (&flags)[F], LookUpFn lookUp) {
    for (const NamedImage<W>& i : images) {
        if (Is(n, i.name)) {
            widget.*i.text = value;
            if (*value) widget.*i.bitmap = lookUp(widget.*i.text);
            return true;
        }
    }
    for (const FlagField<W>& f : flags) {
        if (Is(n, f.name)) {
            widget.*f.field = Flag(value);
            return true;
        }
    }
    return false;
}

// The result of the first cache entry for that available width (height); false when there is none.
inline bool CachedHeight(const TPDAUIEngineElement& e, int availableWidth, int& result) {
    for (int i = 0; i < e.sizeCache.Count(); ++i) {
        const TPDAUIEngineElement::cacheData& c = *e.sizeCache[i];
        if (c.width == availableWidth && c.height == -1) {
            result = c.result;
            return true;
        }
    }
    return false;
}

inline bool CachedWidth(const TPDAUIEngineElement& e, int availableHeight, int& result) {
    for (int i = 0; i < e.sizeCache.Count(); ++i) {
        const TPDAUIEngineElement::cacheData& c = *e.sizeCache[i];
        if (c.height == availableHeight && c.width == -1) {
            result = c.result;
            return true;
        }
    }
    return false;
}

inline void RememberSize(TPDAUIEngineElement& e, int width, int height, int result) {
    TPDAUIEngineElement::cacheData c;
    c.width = width;
    c.height = height;
    c.result = result;
    e.sizeCache.Inserta(&c);
}

// Raised to the minimum, then lowered to the maximum.
inline int LimitHeight(const TPDAUIEngineElement& e, int h) {
    if (h < e.minimumHeight) h = e.minimumHeight;
    if (h > e.maximumHeight) h = e.maximumHeight;
    return h;
}

inline int LimitWidth(const TPDAUIEngineElement& e, int w) {
    if (w < e.minimumWidth) w = e.minimumWidth;
    if (w > e.maximumWidth) w = e.maximumWidth;
    return w;
}

// A bitmap with pixels, or a vector image (which renders its pixels when it is drawn).
inline bool Drawable(const TDibIG& bitmap) {
    return bitmap.es_Vect() || bitmap.Es_Ok();
}

// A copy of the text in the case the font asks for.
inline DString CasedText(const DString& text, const TPDAUIEngineFontDescriptor& font) {
    DString copy(text);
    if (font.upperCase) {
        copy.A_Mayusculas();
    } else if (font.lowerCase) {
        copy.A_Minusculas();
    }
    return copy;
}

} // namespace widgets
