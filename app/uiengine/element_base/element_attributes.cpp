// Element attributes by name: SetAttribute, GetAttribute and SetAttributeInt (see element.h). Names are
// compared exactly; the per-state style attributes without a state suffix set all five states.
#include <cstdlib>
#include <cstring>

#include "app/uiengine/element_base/element.h"
#include "app/uiengine/skin/skin_settings.h"

namespace {

constexpr const char* kAlignmentWords[] = {"Start", "Center", "End", "Stretch", "Auto", "AutoInvert"};

bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

bool Flag(const char* value) {
    return Is(value, "true");
}

// A decimal integer kept within 32 bits (atoi with no overflow).
int32_t Int(const char* value) {
    const long long v = std::strtoll(value, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The alignment code of a word; -1 for another text.
int AlignmentOf(const char* word) {
    for (int i = 0; i < int(sizeof kAlignmentWords / sizeof *kAlignmentWords); ++i)
        if (Is(word, kAlignmentWords[i])) return i;
    return -1;
}

DString AlignmentWord(int code) {
    return code >= 0 && code < int(sizeof kAlignmentWords / sizeof *kAlignmentWords) ? DString(kAlignmentWords[code])
                                                                                     : DString();
}

// The state index of a style attribute's suffix ("Pressed", "Disabled", "Focus", "Hover"); -1 else.
int StateOfSuffix(const char* suffix) {
    if (Is(suffix, "Pressed")) return kStatePressed;
    if (Is(suffix, "Disabled")) return kStateDisabled;
    if (Is(suffix, "Focus")) return kStateFocus;
    if (Is(suffix, "Hover")) return kStateHover;
    return -1;
}

DString Decimal(long long v) {
    DString text;
    text << v;
    return text;
}

DString OneOrZero(bool b) {
    return DString(b ? "1" : "0");
}

DString TrueOrFalse(bool b) {
    return DString(b ? "true" : "false");
}

} // namespace

void TPDAUIEngineElement::SetAttributeInt(const char* attributeName, int value) {
    DString text;
    text << value;
    SetAttribute(attributeName, text.c_str());
}

void TPDAUIEngineElement::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    if (!value) value = "";
    struct SizeTriple {
        const char* name;
        int32_t TPDAUIEngineElement::*pixels;
        int32_t TPDAUIEngineElement::*written;
        int32_t TPDAUIEngineElement::*unit;
    };
    using E = TPDAUIEngineElement;
    static constexpr SizeTriple kGeometry[] = {
        {"left", &E::left, &E::leftWritten, &E::leftUnit},
        {"top", &E::top, &E::topWritten, &E::topUnit},
        {"width", &E::width, &E::widthWritten, &E::widthUnit},
        {"height", &E::height, &E::heightWritten, &E::heightUnit},
    };
    static constexpr SizeTriple kLimits[] = {
        {"minimumHeight", &E::minimumHeight, &E::minimumHeightWritten, &E::minimumHeightUnit},
        {"minimumWidth", &E::minimumWidth, &E::minimumWidthWritten, &E::minimumWidthUnit},
        {"maximumHeight", &E::maximumHeight, &E::maximumHeightWritten, &E::maximumHeightUnit},
        {"maximumWidth", &E::maximumWidth, &E::maximumWidthWritten, &E::maximumWidthUnit},
    };
    struct Side {
        const char* name;
        int32_t* pixels;
        int32_t* written;
        int32_t* unit;
    };
    const Side paddingSides[] = {
        {"paddingTop", &padding.topPixels, &padding.topWritten, &padding.topUnit},
        {"paddingLeft", &padding.leftPixels, &padding.leftWritten, &padding.leftUnit},
        {"paddingRight", &padding.rightPixels, &padding.rightWritten, &padding.rightUnit},
        {"paddingBottom", &padding.bottomPixels, &padding.bottomWritten, &padding.bottomUnit},
        {"paddingInner", &padding.innerPixels, &padding.innerWritten, &padding.innerUnit},
    };
    const Side marginSides[] = {
        {"marginTop", &margin.topPixels, &margin.topWritten, &margin.topUnit},
        {"marginLeft", &margin.leftPixels, &margin.leftWritten, &margin.leftUnit},
        {"marginRight", &margin.rightPixels, &margin.rightWritten, &margin.rightUnit},
        {"marginBottom", &margin.bottomPixels, &margin.bottomWritten, &margin.bottomUnit},
    };
    struct BoolField {
        const char* name;
        uint8_t TPDAUIEngineElement::*field;
    };
    static constexpr BoolField kFlags[] = {
        {"visible", &E::visible},
        {"enabled", &E::enabled},
        {"isFocusable", &E::isFocusable},
        {"isClickable", &E::isClickable},
    };
    static constexpr BoolField kLaterFlags[] = {
        {"allowMouseDownAfterPopupClose", &E::allowMouseDownAfterPopupClose},
        {"avoidPaddingRescale", &E::avoidPaddingRescale},
        {"avoidMarginRescale", &E::avoidMarginRescale},
        {"catchMouseEventsAlways", &E::catchMouseEventsAlways},
    };

    if (Is(n, "id")) {
        id = value;
        return;
    }
    for (const SizeTriple& s : kGeometry) {
        if (Is(n, s.name)) {
            ParseSize(this->*s.pixels, this->*s.written, this->*s.unit, value);
            return;
        }
    }
    if (Is(n, "padding")) {
        int32_t p = 0, w = 0, u = 0;
        ParseSize(p, w, u, value);
        for (const Side& s : paddingSides)
            *s.pixels = p, *s.written = w, *s.unit = u;
        return;
    }
    for (const Side& s : paddingSides) {
        if (Is(n, s.name)) {
            ParseSize(*s.pixels, *s.written, *s.unit, value);
            return;
        }
    }
    if (Is(n, "margin")) {
        int32_t p = 0, w = 0, u = 0;
        ParseSize(p, w, u, value);
        for (const Side& s : marginSides)
            *s.pixels = p, *s.written = w, *s.unit = u;
        return;
    }
    for (const Side& s : marginSides) {
        if (Is(n, s.name)) {
            ParseSize(*s.pixels, *s.written, *s.unit, value);
            return;
        }
    }
    if (Is(n, "border")) {
        border[kStateNormal].Parse(value);
        for (int s = 1; s < kStateCount; ++s)
            border[s] = border[kStateNormal];
        return;
    }
    if (std::strncmp(n, "border", 6) == 0 && StateOfSuffix(n + 6) >= 0) {
        border[StateOfSuffix(n + 6)].Parse(value);
        return;
    }
    if (Is(n, "foreground")) {
        foreground[kStateNormal].DecodeFromString(value);
        for (int s = 1; s < kStateCount; ++s)
            foreground[s] = foreground[kStateNormal];
        return;
    }
    if (std::strncmp(n, "foreground", 10) == 0 && StateOfSuffix(n + 10) >= 0) {
        foreground[StateOfSuffix(n + 10)].DecodeFromString(value);
        return;
    }
    if (Is(n, "background")) {
        background[kStateNormal].Parse(value, ResourceContext());
        for (int s = 1; s < kStateCount; ++s)
            background[s] = background[kStateNormal];
        return;
    }
    if (std::strncmp(n, "background", 10) == 0 && StateOfSuffix(n + 10) >= 0) {
        background[StateOfSuffix(n + 10)].Parse(value, ResourceContext());
        return;
    }
    if (Is(n, "shortcut")) {
        shortcut.Parse(value);
        return;
    }
    for (const BoolField& f : kFlags) {
        if (Is(n, f.name)) {
            this->*f.field = Flag(value) ? 1 : 0;
            return;
        }
    }
    for (const SizeTriple& s : kLimits) {
        if (Is(n, s.name)) {
            ParseSize(this->*s.pixels, this->*s.written, this->*s.unit, value);
            return;
        }
    }
    if (Is(n, "flex")) {
        flex = Int(value);
    } else if (Is(n, "colspan")) {
        colspan = Int(value);
    } else if (Is(n, "rowspan")) {
        rowspan = Int(value);
    } else if (Is(n, "align")) {
        if (AlignmentOf(value) >= 0) align = AlignmentOf(value);
    } else if (Is(n, "pack")) {
        if (AlignmentOf(value) >= 0) pack = AlignmentOf(value);
    } else if (Is(n, "label")) {
        label = value;
    } else if (Is(n, "onCommand")) {
        onCommand = value;
    } else if (Is(n, "onCommandSound")) {
        onCommandSound = value;
    } else if (Is(n, "onContextMenuCommand")) {
        onContextMenuCommand = value;
    } else if (Is(n, "timerInterval")) {
        timerInterval = static_cast<uint32_t>(Int(value));
    } else if (std::strstr(n, "font")) {
        font.SetAttribute(n + 4, value);
    } else if (Is(n, "image")) {
        image = value;
    } else if (Is(n, "class")) {
        className = value;
    } else if (Is(n, "elementScale")) {
        elementScale = static_cast<float>(std::atof(value));
    } else if (Is(n, "propagateState")) {
        propagateState = Flag(value) ? 1 : 0;
    } else if (Is(n, "hoverHasPreferenceOverFocused")) {
        hoverHasPreferenceOverFocused = Flag(value) ? 1 : 0;
    } else if (Is(n, "tag")) {
        tagValue = static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(value, nullptr, 10)));
    } else if (Is(n, "ensureVisibleOnFocus")) {
        ensureVisibleOnFocus = Flag(value) ? 1 : 0;
    } else {
        for (const BoolField& f : kLaterFlags) {
            if (Is(n, f.name)) {
                this->*f.field = Flag(value) ? 1 : 0;
                return;
            }
        }
    }
}

DString TPDAUIEngineElement::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "id")) return id;
    if (Is(n, "left")) return FormatSize(left, leftUnit);
    if (Is(n, "top")) return FormatSize(top, topUnit);
    if (Is(n, "width")) return FormatSize(width, widthUnit);
    if (Is(n, "height")) return FormatSize(height, heightUnit);
    if (Is(n, "padding")) {
        const TPDAUIEnginePadding& p = padding;
        const bool same = p.topWritten == p.leftWritten && p.rightWritten == p.leftWritten &&
                          p.bottomWritten == p.leftWritten && p.innerWritten == p.leftWritten &&
                          p.topUnit == p.leftUnit && p.rightUnit == p.leftUnit && p.bottomUnit == p.leftUnit &&
                          p.innerUnit == p.leftUnit;
        if (!same) return DString("0");
        return p.leftUnit != 0 ? FormatSize(p.leftWritten, p.leftUnit) : Decimal(p.leftPixels);
    }
    if (Is(n, "paddingTop")) return FormatSize(padding.topWritten, padding.topUnit);
    if (Is(n, "paddingLeft")) return FormatSize(padding.leftWritten, padding.leftUnit);
    if (Is(n, "paddingRight")) return FormatSize(padding.rightWritten, padding.rightUnit);
    if (Is(n, "paddingBottom")) return FormatSize(padding.bottomWritten, padding.bottomUnit);
    if (Is(n, "paddingInner")) return FormatSize(padding.innerWritten, padding.innerUnit);
    if (Is(n, "margin")) {
        const TPDAUIEngineMargin& m = margin;
        const bool same = m.topWritten == m.leftWritten && m.rightWritten == m.leftWritten &&
                          m.bottomWritten == m.leftWritten && m.topUnit == m.leftUnit && m.rightUnit == m.leftUnit &&
                          m.bottomUnit == m.leftUnit;
        if (!same) return DString("0");
        return m.leftUnit != 0 ? FormatSize(m.leftWritten, m.leftUnit) : Decimal(m.leftPixels);
    }
    if (Is(n, "marginTop")) return FormatSize(margin.topWritten, margin.topUnit);
    if (Is(n, "marginLeft")) return FormatSize(margin.leftWritten, margin.leftUnit);
    if (Is(n, "marginRight")) return FormatSize(margin.rightWritten, margin.rightUnit);
    if (Is(n, "marginBottom")) return FormatSize(margin.bottomWritten, margin.bottomUnit);
    if (Is(n, "foreground")) return Decimal(foreground[kStateNormal].col);
    if (std::strncmp(n, "foreground", 10) == 0 && StateOfSuffix(n + 10) >= 0)
        return Decimal(foreground[StateOfSuffix(n + 10)].col);
    if (Is(n, "visible")) return OneOrZero(visible);
    if (Is(n, "enabled")) return OneOrZero(enabled);
    if (Is(n, "isFocusable")) return OneOrZero(isFocusable);
    if (Is(n, "isClickable")) return OneOrZero(isClickable);
    if (Is(n, "minimumHeight")) return FormatSize(minimumHeight, minimumHeightUnit);
    if (Is(n, "minimumWidth")) return FormatSize(minimumWidth, minimumWidthUnit);
    if (Is(n, "maximumHeight")) return FormatSize(maximumHeight, maximumHeightUnit);
    if (Is(n, "maximumWidth")) return FormatSize(maximumWidth, maximumWidthUnit);
    if (Is(n, "flex")) return Decimal(flex);
    if (Is(n, "colspan")) return Decimal(colspan);
    if (Is(n, "rowspan")) return Decimal(rowspan);
    if (Is(n, "align")) return AlignmentWord(align);
    if (Is(n, "pack")) return AlignmentWord(pack);
    if (Is(n, "label")) return label;
    if (Is(n, "onCommand")) return onCommand;
    if (Is(n, "onCommandSound")) return onCommandSound;
    if (Is(n, "onContextMenuCommand")) return onContextMenuCommand;
    if (Is(n, "timerInterval")) return Decimal(timerInterval);
    if (Is(n, "fontBold")) return TrueOrFalse(font.bold);
    if (Is(n, "font.italic")) return TrueOrFalse(font.italic);
    if (Is(n, "fontUnderline")) return TrueOrFalse(font.underline);
    if (Is(n, "fontUppercase")) return TrueOrFalse(font.upperCase);
    if (Is(n, "fontLowercase")) return TrueOrFalse(font.lowerCase);
    if (Is(n, "fontSimplifyCharacters")) return TrueOrFalse(font.simplifyCharacters);
    if (Is(n, "fontBordered")) return TrueOrFalse(font.bordered);
    if (Is(n, "fontShadowed")) return TrueOrFalse(font.shadowed);
    if (Is(n, "fontRichText")) return TrueOrFalse(font.richText);
    if (Is(n, "fontPaddingEllipsis")) return Decimal(font.paddingEllipsis);
    if (Is(n, "fontOrientation")) return Decimal(font.orientation);
    if (Is(n, "fontName")) return font.faceName;
    if (Is(n, "fontSize")) return FormatSize(font.size, font.sizeUnit);
    if (Is(n, "imageName")) return image;
    if (Is(n, "className")) return className;
    if (Is(n, "allowMouseDownAfterPopupClose")) return TrueOrFalse(allowMouseDownAfterPopupClose);
    if (Is(n, "avoidPaddingRescale")) return TrueOrFalse(avoidPaddingRescale);
    if (Is(n, "avoidMarginRescale")) return TrueOrFalse(avoidMarginRescale);
    if (Is(n, "catchMouseEventsAlways")) return TrueOrFalse(catchMouseEventsAlways);
    if (Is(n, "elementScale")) {
        DString text;
        text << elementScale;
        return text;
    }
    if (Is(n, "propagateState")) return OneOrZero(propagateState);
    if (Is(n, "hoverHasPreferenceOverFocused")) return OneOrZero(hoverHasPreferenceOverFocused);
    if (Is(n, "ensureVisibleOnFocus")) return OneOrZero(ensureVisibleOnFocus);
    return DString();
}
