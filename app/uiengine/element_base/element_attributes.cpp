// Element attributes by name: SetAttribute, GetAttribute and SetAttributeInt (see element.h). Names are
// compared exactly; the per-state style attributes without a state suffix set all five states.
#include <cstdlib>
#include <cstring>

#include "app/uiengine/element_base/element.h"
#include "app/uiengine/skin/skin_settings.h"

namespace {

// Turns attribute names and text values into fields of an element and back. SetAttribute offers a
// name to the size, style and flag helpers in turn, each reporting whether it took it; the rest
// goes to SetValueAttribute, where a name that matches nothing changes nothing. GetAttribute is a
// separate chain of comparisons, so an attribute that is to be both set and read needs an entry on
// each side. A word's position in this table is the code kept in align and pack, which compiled
// pages store as a byte, so reordering the words changes the meaning of saved pages.
constexpr const char* kAlignmentWords[] = {"Start", "Center", "End", "Stretch", "Auto", "AutoInvert"};

// Neither argument may be null. SetAttribute and GetAttribute return early on a null name, and
// SetAttribute replaces a null value with an empty text before any helper compares it.
bool Is(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// "1", "True" and the empty text all count as false.
bool Flag(const char* value) {
    return Is(value, "true");
}

// A decimal integer kept within 32 bits (atoi with no overflow).
int32_t Int(const char* value) {
    // strtoll skips leading blanks and stops at the first character that is no digit, so "12px"
    // gives 12 and "abc" or an empty text gives 0. It saturates at the limits of long long, so
    // longer numbers still reach the clamps below.
    const long long v = std::strtoll(value, nullptr, 10);
    // For example "3000000000" gives 2147483647 instead of wrapping to a negative number.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// The alignment code of a word; -1 for another text.
int AlignmentOf(const char* word) {
    // The index is the code: "Stretch" matches at 3 and gives 3, while "stretch" matches nothing.
    for (int i = 0; i < int(sizeof kAlignmentWords / sizeof *kAlignmentWords); ++i)
        if (Is(word, kAlignmentWords[i])) return i;
    return -1;
}

// The reverse of AlignmentOf: 1 gives "Center". The bounds test is needed because a compiled page
// can put any value from 0 to 255 into align or pack; a code such as 6 gives an empty text instead
// of a read past the table.
DString AlignmentWord(int code) {
    return code >= 0 && code < int(sizeof kAlignmentWords / sizeof *kAlignmentWords) ? DString(kAlignmentWords[code])
                                                                                     : DString();
}

// The state index of a style attribute's suffix ("Pressed", "Disabled", "Focus", "Hover"); -1 else.
int StateOfSuffix(const char* suffix) {
    // The suffix is compared whole, so "HoverX" is refused. The normal state has no suffix of its
    // own and is reached through the bare attribute name only.
    if (Is(suffix, "Pressed")) return kStatePressed;
    if (Is(suffix, "Disabled")) return kStateDisabled;
    if (Is(suffix, "Focus")) return kStateFocus;
    if (Is(suffix, "Hover")) return kStateHover;
    return -1;
}

// Taking a long long keeps unsigned 32-bit values positive: 4294967295 is printed as such and not
// as -1.
DString Decimal(long long v) {
    DString text;
    text << v;
    return text;
}

// GetAttribute gives some flags as 1 or 0 and others as true or false. Callers see the text, so
// exchanging this helper for TrueOrFalse on an attribute changes its result.
DString OneOrZero(bool b) {
    return DString(b ? "1" : "0");
}

DString TrueOrFalse(bool b) {
    return DString(b ? "true" : "false");
}

} // namespace

// Goes through text so that an integer meets the same parsing and clamping as a written attribute.
// For a flag any integer means false, since no number reads as "true".
void TPDAUIEngineElement::SetAttributeInt(const char* attributeName, int value) {
    DString text;
    text << value;
    SetAttribute(attributeName, text.c_str());
}

namespace {

// A side of the padding or the margin: its pixels, the number as written and the unit.
struct TAttributeSide {
    const char* name;
    // These pointers refer to the fields of one element, so a table of sides is built anew on each
    // call and must not outlive it.
    int32_t* pixels;
    int32_t* written;
    int32_t* unit;
};

// The sides of a box: "all" sets every side to one size, a side's own name sets that side.
template <size_t N>
bool SetSides(TPDAUIEngineElement& e, const TAttributeSide (&sides)[N], const char* all, const char* n,
              const char* value) {
    if (Is(n, all)) {
        // The text is parsed once into locals and then copied, which leaves every side with the
        // same pixels, number and unit.
        int32_t p = 0, w = 0, u = 0;
        e.ParseSize(p, w, u, value);
        for (const TAttributeSide& s : sides)
            *s.pixels = p, *s.written = w, *s.unit = u;
        return true;
    }
    // N is deduced from the array, so a new side needs only a new row in the caller's table.
    for (const TAttributeSide& s : sides) {
        if (Is(n, s.name)) {
            e.ParseSize(*s.pixels, *s.written, *s.unit, value);
            return true;
        }
    }
    // False tells the caller to try the next kind of attribute.
    return false;
}

// Position, size, limits, padding and margin. True when the name is one of them.
bool SetSizeAttribute(TPDAUIEngineElement& e, const char* n, const char* value) {
    using E = TPDAUIEngineElement;
    // Pointers to members let one constant table serve every element. The padding and margin
    // tables below hold plain addresses instead, because their fields lie inside a member object,
    // which a pointer to member of the element cannot reach.
    struct SizeTriple {
        const char* name;
        int32_t E::*pixels;
        int32_t E::*written;
        int32_t E::*unit;
    };
    static constexpr SizeTriple kSizes[] = {
        {"left", &E::left, &E::leftWritten, &E::leftUnit},
        {"top", &E::top, &E::topWritten, &E::topUnit},
        {"width", &E::width, &E::widthWritten, &E::widthUnit},
        {"height", &E::height, &E::heightWritten, &E::heightUnit},
        {"minimumHeight", &E::minimumHeight, &E::minimumHeightWritten, &E::minimumHeightUnit},
        {"minimumWidth", &E::minimumWidth, &E::minimumWidthWritten, &E::minimumWidthUnit},
        {"maximumHeight", &E::maximumHeight, &E::maximumHeightWritten, &E::maximumHeightUnit},
        {"maximumWidth", &E::maximumWidth, &E::maximumWidthWritten, &E::maximumWidthUnit},
    };
    for (const SizeTriple& s : kSizes) {
        if (Is(n, s.name)) {
            e.ParseSize(e.*s.pixels, e.*s.written, e.*s.unit, value);
            return true;
        }
    }
    TPDAUIEnginePadding& padding = e.padding;
    const TAttributeSide paddingSides[] = {
        {"paddingTop", &padding.topPixels, &padding.topWritten, &padding.topUnit},
        {"paddingLeft", &padding.leftPixels, &padding.leftWritten, &padding.leftUnit},
        {"paddingRight", &padding.rightPixels, &padding.rightWritten, &padding.rightUnit},
        {"paddingBottom", &padding.bottomPixels, &padding.bottomWritten, &padding.bottomUnit},
        {"paddingInner", &padding.innerPixels, &padding.innerWritten, &padding.innerUnit},
    };
    // The inner padding is a row of this table too, so "padding" sets it together with the four
    // outer sides.
    if (SetSides(e, paddingSides, "padding", n, value)) return true;
    TPDAUIEngineMargin& margin = e.margin;
    const TAttributeSide marginSides[] = {
        {"marginTop", &margin.topPixels, &margin.topWritten, &margin.topUnit},
        {"marginLeft", &margin.leftPixels, &margin.leftWritten, &margin.leftUnit},
        {"marginRight", &margin.rightPixels, &margin.rightWritten, &margin.rightUnit},
        {"marginBottom", &margin.bottomPixels, &margin.bottomWritten, &margin.bottomUnit},
    };
    return SetSides(e, marginSides, "margin", n, value);
}

// A style of every state (the bare name) or of one (the name and a state's suffix), read by parse.
template <typename Style, typename Parse>
bool SetStateStyle(Style (&styles)[kStateCount], const char* prefix, const char* n, Parse parse) {
    if (Is(n, prefix)) {
        // The text is parsed once into the normal state and the result is copied to the others;
        // the loop from 1 expects the normal state to be the first index. The bare name overwrites
        // what single states were given before, so "border" has to be set ahead of "borderHover"
        // for the hover border to survive.
        parse(styles[kStateNormal]);
        for (int s = 1; s < kStateCount; ++s)
            styles[s] = styles[kStateNormal];
        return true;
    }
    const size_t length = std::strlen(prefix);
    // The prefix test comes first because only after it is n + length known to lie inside the
    // name. With "backgroundHover" and the prefix "background" the remainder is "Hover". An
    // unknown remainder is not taken, and the name goes on to the other kinds.
    if (std::strncmp(n, prefix, length) == 0 && StateOfSuffix(n + length) >= 0) {
        parse(styles[StateOfSuffix(n + length)]);
        return true;
    }
    return false;
}

// Border, text colour and background, of every state or of one. True when the name is one of them.
bool SetStyleAttribute(TPDAUIEngineElement& e, const char* n, const char* value) {
    // The first call that takes the name ends the chain, and a parser runs only on a match. None
    // of the three prefixes begins with another, so their order does not matter.
    return SetStateStyle(e.border, "border", n, [value](TPDAUIEngineBorder& b) { b.Parse(value); }) ||
           SetStateStyle(e.foreground, "foreground", n, [value](TColorIG& c) { c.DecodeFromString(value); }) ||
           SetStateStyle(e.background, "background", n,
                         [&e, value](TPDAUIEngineBackground& b) { b.Parse(value, e.ResourceContext()); });
}

// Flags, set by the exact text "true".
bool SetFlagAttribute(TPDAUIEngineElement& e, const char* n, const char* value) {
    using E = TPDAUIEngineElement;
    struct BoolField {
        const char* name;
        uint8_t E::*field;
    };
    static constexpr BoolField kFlags[] = {
        {"visible", &E::visible},
        {"enabled", &E::enabled},
        {"isFocusable", &E::isFocusable},
        {"isClickable", &E::isClickable},
        {"allowMouseDownAfterPopupClose", &E::allowMouseDownAfterPopupClose},
        {"avoidPaddingRescale", &E::avoidPaddingRescale},
        {"avoidMarginRescale", &E::avoidMarginRescale},
        {"catchMouseEventsAlways", &E::catchMouseEventsAlways},
        {"propagateState", &E::propagateState},
        {"hoverHasPreferenceOverFocused", &E::hoverHasPreferenceOverFocused},
        {"ensureVisibleOnFocus", &E::ensureVisibleOnFocus},
    };
    for (const BoolField& f : kFlags) {
        if (Is(n, f.name)) {
            // A listed flag is written whatever the value is: a text other than "true" clears it
            // and does not leave it as it was.
            e.*f.field = Flag(value) ? 1 : 0;
            return true;
        }
    }
    return false;
}

// Texts, numbers, alignments and the font's attributes (a name holding "font", less its first four letters).
void SetValueAttribute(TPDAUIEngineElement& e, const char* n, const char* value) {
    if (Is(n, "id")) {
        e.id = value;
    } else if (Is(n, "shortcut")) {
        e.shortcut.Parse(value);
    } else if (Is(n, "flex")) {
        // The field holds the full 32-bit number, but a compiled page keeps only the low byte of
        // flex, colspan and rowspan: 300 is read back as 44.
        e.flex = Int(value);
    } else if (Is(n, "colspan")) {
        e.colspan = Int(value);
    } else if (Is(n, "rowspan")) {
        e.rowspan = Int(value);
    } else if (Is(n, "align")) {
        // An unknown word leaves the present alignment in place, because -1 is no valid code. The
        // same holds for pack.
        if (AlignmentOf(value) >= 0) e.align = AlignmentOf(value);
    } else if (Is(n, "pack")) {
        if (AlignmentOf(value) >= 0) e.pack = AlignmentOf(value);
    } else if (Is(n, "label")) {
        e.label = value;
    } else if (Is(n, "onCommand")) {
        e.onCommand = value;
    } else if (Is(n, "onCommandSound")) {
        e.onCommandSound = value;
    } else if (Is(n, "onContextMenuCommand")) {
        e.onContextMenuCommand = value;
    } else if (Is(n, "timerInterval")) {
        // Int clamps before the cast, so "3000000000" is stored as 2147483647, while a negative
        // text wraps: "-1" becomes 4294967295.
        e.timerInterval = static_cast<uint32_t>(Int(value));
    } else if (std::strstr(n, "font")) {
        // A name that holds "font" has at least four characters, so n + 4 stays inside it.
        // "fontBold" reaches the font as "Bold".
        e.font.SetAttribute(n + 4, value);
    } else if (Is(n, "image")) {
        e.image = value;
    } else if (Is(n, "class")) {
        e.className = value;
    } else if (Is(n, "elementScale")) {
        // atof gives 0 for a text that is no number, and its decimal point follows the C locale.
        e.elementScale = static_cast<float>(std::atof(value));
    } else if (Is(n, "tag")) {
        // Keeps the low 32 bits where Int would clamp: "4294967295" becomes -1 here and not
        // 2147483647.
        e.tagValue = static_cast<int32_t>(static_cast<uint32_t>(std::strtoll(value, nullptr, 10)));
    }
}

} // namespace

// The names of each kind are exact, so the order of the kinds only matters for the font's: every name
// holding "font" that no kind before it takes goes to the font.
void TPDAUIEngineElement::SetAttribute(const char* n, const char* value) {
    if (!n) return;
    // The helpers compare and parse the value without a null test of their own, so a null is made
    // an empty text first.
    if (!value) value = "";
    if (SetSizeAttribute(*this, n, value) || SetStyleAttribute(*this, n, value) || SetFlagAttribute(*this, n, value))
        return;
    SetValueAttribute(*this, n, value);
}

DString TPDAUIEngineElement::GetAttribute(const char* n) {
    if (!n) return DString();
    if (Is(n, "id")) return id;
    // Position, size and limits are formatted from their pixel fields, the single sides of padding
    // and margin from the number as written.
    if (Is(n, "left")) return FormatSize(left, leftUnit);
    if (Is(n, "top")) return FormatSize(top, topUnit);
    if (Is(n, "width")) return FormatSize(width, widthUnit);
    if (Is(n, "height")) return FormatSize(height, heightUnit);
    if (Is(n, "padding")) {
        const TPDAUIEnginePadding& p = padding;
        // Number and unit must both agree, since equal numbers in different units are different
        // sizes. The inner padding counts as well.
        const bool same = p.topWritten == p.leftWritten && p.rightWritten == p.leftWritten &&
                          p.bottomWritten == p.leftWritten && p.innerWritten == p.leftWritten &&
                          p.topUnit == p.leftUnit && p.rightUnit == p.leftUnit && p.bottomUnit == p.leftUnit &&
                          p.innerUnit == p.leftUnit;
        // Sides that differ have no common text: a top of 4 with 8 elsewhere gives "0", the same
        // answer as a padding that really is zero.
        if (!same) return DString("0");
        // The left side can speak for all because the test above found them equal. Unit code 0
        // gives the pixel value, any other code the written number with its unit.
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
    // The bare name reads the normal state alone, even if other states have other colours,
    // although setting it writes all five.
    if (Is(n, "foreground")) return Decimal(foreground[kStateNormal].col);
    // 10 is the length of "foreground"; what follows must be a state's suffix.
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
    // An unknown name gives the same empty text as an attribute whose value is empty, so the
    // caller cannot tell them apart.
    return DString();
}
