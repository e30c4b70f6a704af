// Borders: text form, side widths and drawing (see border.h).
#include "app/uiengine/element_base/border.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"
#include "graphics/idc.h"

namespace {

// Turns a border's skin text or compiled record into width, style, colours and radius, then uses
// them to take side widths off a content rectangle and to draw the border on a dc. The style
// number links the parts: kStyleWords finds it from the text, kLados tells the sides it takes up,
// and the switch in Paint tells the lines it draws, so a new style has to be considered in all
// three. Width is stored in scaled pixels, so the skin scale in force during Parse or Load fixes
// it, while the triangles are scaled at each Paint.
float SkinScaleBorder() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

struct StyleWord {
    const char* word;
    int32_t style;
};
// Matching is exact and case-sensitive: "dotted" finds no entry, and Parse then keeps its default,
// Solid.
constexpr StyleWord kStyleWords[] = {
    {"None", kBorderNone},
    {"Solid", kBorderSolid},
    {"Dotted", kBorderDotted},
    {"Round", kBorderRound},
    {"Outset", kBorderOutset},
    {"Groove", kBorderGroove},
    {"Top", kBorderTop},
    {"Bottom", kBorderBottom},
    {"BottomOutset", kBorderBottomOutset},
    {"BottomBarMainMenu", kBorderBottomBarMainMenu},
    {"Left", kBorderLeft},
    {"Right", kBorderRight},
    {"LeftRightBottom", kBorderLeftRightBottom},
    {"LeftRightTop", kBorderLeftRightTop},
    {"RightBottom", kBorderRightBottom},
    {"LeftBottom", kBorderLeftBottom},
    {"LeftTop", kBorderLeftTop},
    {"TopBottom", kBorderTopBottom},
    {"TriangleBR", kBorderTriangleBR},
    {"TriangleBRbor", kBorderTriangleBRbor},
};

// Hatch style of the dotted border's brush.
constexpr int kDottedHatch = 2;
// Triangle sides of the menu-bar and corner styles, in pixels at skin scale 1.
constexpr float kMenuBarTriangle = 8.0f;
constexpr float kCornerTriangle = 10.0f;

// Widths and radii of skins are kept within this many pixels, so that the side arithmetic cannot overflow.
constexpr long kNumberLimitBorder = 1 << 15;

// A decimal number (atoi) within the limit, times the skin scale.
int32_t ScaledNumber(const std::string& word, float scale) {
    // A word without leading digits gives 0. A number too long for strtol comes back as the
    // largest or smallest long, which the clamp brings to 32768 or -32768.
    const long v = std::clamp(std::strtol(word.c_str(), nullptr, 10), -kNumberLimitBorder, kNumberLimitBorder);
    // The cast cuts the fraction: 3 at scale 1.5 is 4.5 and becomes 4, and 1 at scale 0.75 becomes
    // 0, which leaves a Solid border undrawn.
    return static_cast<int32_t>(static_cast<float>(v) * scale);
}

// Splits at spaces only; a tab stays inside its word. Runs of spaces count as one separator.
std::vector<std::string> Words(const char* text) {
    std::vector<std::string> words;
    const char* p = text;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        // After trailing spaces p stands on the terminator with start equal to it. Without this
        // test an empty word would be added and would change the word count by which Parse tells
        // the text forms apart.
        if (p > start) words.emplace_back(start, p);
    }
    return words;
}

// The width each side of a style gives up, in border widths (the sides of border.h's style list).
struct TLados {
    int32_t style;
    uint8_t top, bottom, left, right;
};
// Searched by style, so the order of the rows is free. The numbers are factors, not pixels:
// BottomOutset with width 3 takes 6 pixels from the bottom and nothing elsewhere.
constexpr TLados kLados[] = {
    {kBorderSolid, 1, 1, 1, 1},
    {kBorderRound, 1, 1, 1, 1},
    {kBorderOutset, 1, 1, 1, 1},
    {kBorderDotted, 1, 1, 1, 1},
    {kBorderGroove, 1, 1, 1, 1},
    {kBorderTop, 1, 0, 0, 0},
    {kBorderLeft, 0, 0, 1, 0},
    {kBorderRight, 0, 0, 0, 1},
    {kBorderBottom, 0, 1, 0, 0},
    {kBorderBottomOutset, 0, 2, 0, 0},
    {kBorderLeftRightBottom, 0, 1, 1, 1},
    {kBorderLeftRightTop, 1, 0, 1, 1},
    {kBorderRightBottom, 0, 1, 0, 1},
    {kBorderLeftBottom, 0, 1, 1, 0},
    {kBorderLeftTop, 1, 0, 1, 0},
    {kBorderTopBottom, 1, 0, 1, 0},
    {kBorderBottomBarMainMenu, 0, 1, 0, 0},
};

// A style's sides; none for the styles the table lacks (none, the triangles, unknown numbers).
TLados Lados(int32_t style) {
    for (const TLados& l : kLados)
        if (l.style == style) return l;
    // Zero factors make all four width methods return 0 whatever width holds, so the content keeps
    // its full rectangle.
    return TLados{style, 0, 0, 0, 0};
}

} // namespace

// The number of words selects the form: two words can only be a radius, three or more are a whole
// border. Fields that a text does not mention keep their values, so "Radius 12" followed by a
// three-word "Round" text draws corners of 12 (at skin scale 1).
void TPDAUIEngineBorder::Parse(const char* text) {
    if (!text || !*text) return;
    if (std::strcmp(text, "None") == 0) {
        // Only the style is cleared. The old width may stay, since Paint stops at kBorderNone and
        // Lados has no row for it.
        style = kBorderNone;
        return;
    }
    const std::vector<std::string> words = Words(text);
    const float scale = SkinScaleBorder();
    if (words.size() >= 3) {
        // Set before the search, so that an unknown word gives Solid and not the style left by an
        // earlier text.
        style = kBorderSolid;
        for (const StyleWord& s : kStyleWords)
            if (words[0] == s.word) style = s.style;
        // At skin scale 1.5 a fourth word of 6 gives a radius of 9. Without that word the radius
        // keeps its value, 8 in a new border.
        if (style == kBorderRound && words.size() >= 4) radius = ScaledNumber(words[3], scale);
        width = ScaledNumber(words[1], scale);
        // Stays 255 unless the decoder writes an alpha of its own.
        int a = 255;
        colour.DecodeFromString(words[2].c_str(), &a);
        alpha = a;
        if (words.size() >= 4) {
            colour2.DecodeFromString(words[3].c_str());
        } else {
            // Copied first because Negative changes the object it is called on; the main colour
            // must stay as it was read.
            colour2 = colour;
            colour2.Negative();
        }
    } else if (words.size() == 2 && words[0] == "Radius") {
        radius = ScaledNumber(words[1], scale);
    }
}

// This and the next three methods look the style up at each call, so a change of style or width
// takes effect at once.
int TPDAUIEngineBorder::TopWidth() const {
    return Lados(style).top * width;
}

int TPDAUIEngineBorder::BottomWidth() const {
    return Lados(style).bottom * width;
}

int TPDAUIEngineBorder::LeftWidth() const {
    return Lados(style).left * width;
}

int TPDAUIEngineBorder::RightWidth() const {
    return Lados(style).right * width;
}

// Styles without a case of their own go to the default, where their zero factors leave the unused
// sides in place: RightBottom with width 2 turns (0,0,100,50) into (0,0,98,48). The sides may
// cross: a rectangle 3 wide inside a Solid border of 2 ends with right one less than left.
void TPDAUIEngineBorder::DeflateRect(TRectIG& r, const TPDAUIEngineBorder& b) {
    if (b.style == kBorderNone && b.width == 0) return;
    switch (b.style) {
    case kBorderTop:
        r.top += b.TopWidth();
        break;
    case kBorderLeft:
        r.left += b.LeftWidth();
        break;
    case kBorderRight:
        r.right -= b.RightWidth();
        break;
    case kBorderBottom:
        r.bottom -= b.BottomWidth();
        break;
    case kBorderLeftRightTop:
        r.top += b.TopWidth();
        r.left += b.LeftWidth();
        r.right -= b.RightWidth();
        break;
    case kBorderLeftBottom:
        r.left += b.LeftWidth();
        r.bottom -= b.BottomWidth();
        break;
    case kBorderLeftTop:
        r.left += b.LeftWidth();
        r.top += b.TopWidth();
        break;
    default:
        r.top += b.TopWidth();
        r.left += b.LeftWidth();
        r.right -= b.RightWidth();
        r.bottom -= b.BottomWidth();
        break;
    }
}

// In the styles with a loop each pass adds one line or ring, so width is the number of passes and
// zero or less draws none. The two corner triangles do not use width at all.
void TPDAUIEngineBorder::Paint(IDC& dc, const TRectIG& rect) const {
    if (style == kBorderNone) return;
    const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int w = width;
    auto pen = [&dc](TColorIG c) { dc.SetPen(c, 1); };
    switch (style) {
    case kBorderSolid:
        pen(colour);
        // The extra - 1 turns the exclusive right and bottom into the last pixels inside. A
        // rectangle from 0 to 10 with width 2 gives the rings (0,0,9,9) and (1,1,8,8).
        for (int i = 0; i < w; ++i)
            dc.Rectangle_Vacio(TRectIG(l + i, t + i, r - i - 1, b - i - 1));
        break;
    case kBorderRound:
        // The radius shrinks with each inset so that the corner arcs keep a common centre: radius
        // 8 and width 3 use 8, 7 and 6.
        dc.SetPen(colour, 2);
        for (int i = 0; i < w; ++i)
            dc.Rectangle_Arrodonit_Vacio(TRectIG(l + i, t + i, r - i, b - i), radius - i);
        break;
    case kBorderDotted:
        // Width only switches this style on; one frame is drawn for 1 and for 3 alike.
        if (w <= 0) break;
        pen(colour);
        dc.SetBrush(colour);
        dc.SetHatchBrush(colour, kDottedHatch);
        dc.Rectangle_Vacio(rect);
        break;
    case kBorderOutset:
        // Each ring has its left and top in the first colour and its right and bottom in the
        // second, so the pen changes twice in every pass.
        for (int i = 0; i < w; ++i) {
            pen(colour);
            dc.Line(l + i, b - i - 1, l + i, t + i);
            dc.Line(l + i, t + i, r - i - 1, t + i);
            pen(colour2);
            dc.Line(r - i - 1, t + i, r - i - 1, b - i - 1);
            dc.Line(r - i - 1, b - i - 1, l + i, b - i - 1);
        }
        break;
    case kBorderGroove:
        for (int i = 0; i < w; ++i) {
            // The halving rounds down: width 3 gives one outer ring in the first colour and two
            // inner ones in the second, and width 1 uses the second colour alone.
            pen(i < w / 2 ? colour : colour2);
            dc.Rectangle_Vacio(TRectIG(l + i, t + i, r - i - 1, b - i - 1));
        }
        break;
    case kBorderTop:
        pen(colour);
        for (int i = 0; i < w; ++i)
            dc.Line(l, t + i, r, t + i);
        break;
    case kBorderLeft:
        pen(colour);
        for (int i = 0; i < w; ++i)
            dc.Line(l + i, t, l + i, b);
        break;
    case kBorderRight:
        pen(colour);
        for (int i = 0; i < w; ++i)
            dc.Line(r - i, t, r - i, b);
        break;
    case kBorderBottom:
        pen(colour);
        for (int i = 0; i < w; ++i)
            dc.Line(l, b - i - 1, r, b - i - 1);
        break;
    case kBorderBottomOutset:
        // With width 1 the lines lie at b - 1 and b - 2, the two pixels that BottomWidth reserves.
        for (int i = 0; i < w; ++i) {
            pen(colour);
            dc.Line(l, b - i - 1, r, b - i - 1);
            pen(colour2);
            dc.Line(l, b - i - 2, r, b - i - 2);
        }
        break;
    case kBorderLeftRightBottom:
        pen(colour);
        for (int i = 0; i < w; ++i) {
            dc.Line(l + i, t, l + i, b);
            dc.Line(r - i, t, r - i, b);
            dc.Line(l, b - i, r, b - i);
        }
        break;
    case kBorderLeftRightTop:
        pen(colour);
        for (int i = 0; i < w; ++i) {
            dc.Line(l + i, t, l + i, b);
            dc.Line(r - i, t, r - i, b);
            dc.Line(l, t, r, t);
        }
        break;
    case kBorderRightBottom:
        pen(colour);
        for (int i = 0; i < w; ++i) {
            dc.Line(r - i, t, r - i, b);
            dc.Line(l, b - i, r - 1, b - i);
        }
        break;
    case kBorderLeftBottom:
        pen(colour);
        for (int i = 0; i < w; ++i) {
            dc.Line(l, t, l, b);
            dc.Line(l, b - i, r - 1, b - i);
        }
        break;
    case kBorderLeftTop:
        pen(colour);
        for (int i = 0; i < w; ++i) {
            dc.Line(l, t, l, b);
            dc.Line(l, t + i, r - 1, t + i);
        }
        break;
    case kBorderTopBottom:
        pen(colour);
        for (int i = 0; i < w; ++i) {
            dc.Line(l, t + i, r, t + i);
            dc.Line(l, b - i, r, b - i);
        }
        break;
    case kBorderBottomBarMainMenu: {
        pen(colour);
        for (int i = 0; i < w; ++i)
            dc.Line(l, t + i, r, t + i);
        dc.SetBrush(colour);
        // c is both the height and half the base of a triangle that hangs from the top edge, tip
        // down. At scale 1 in a rectangle from 0 to 100, px is 51 and the corners are at x 59, 51
        // and 43.
        const int c = static_cast<int>(SkinScaleBorder() * kMenuBarTriangle);
        const int px = l + (r - l) / 2 + 1;
        const TPointIG points[3] = {TPointIG(px + c, t), TPointIG(px, t + c), TPointIG(px - c, t)};
        dc.Polygon(points, 3);
        break;
    }
    case kBorderTriangleBR:
    case kBorderTriangleBRbor: {
        TRectIG box(l, t, r - 1, b - 1);
        if (style == kBorderTriangleBRbor) {
            pen(colour2);
            dc.Rectangle_Vacio(box);
        }
        pen(colour);
        dc.SetBrush(colour);
        // Two pixels in, the triangle keeps clear of the outline. With right and bottom at 100 and
        // scale 1, box ends at 97 and the corners are (97,97), (97,87) and (87,97).
        box = TRectIG(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2);
        const int c = static_cast<int>(SkinScaleBorder() * kCornerTriangle);
        const TPointIG points[3] = {TPointIG(box.right, box.bottom), TPointIG(box.right, box.bottom - c),
                                    TPointIG(box.right - c, box.bottom)};
        dc.Polygon(points, 3);
        break;
    }
    default:
        break;
    }
}

// ---- Compiled form

namespace {

// Records hold widths without the scale, so a skin compiled at one scale can be loaded at another.
float RecordScale() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

} // namespace

void TPDAUIEngineBorder::Save(TFicheroZVK& file) const {
    // The order and size of these fields must match the reads in Load. The quotient is cut to a
    // whole number: width 4 at scale 1.5 is stored as 2.
    file << static_cast<unsigned char>(static_cast<int32_t>(width / RecordScale())) << static_cast<unsigned char>(style)
         << static_cast<unsigned int>(colour.col) << static_cast<unsigned int>(colour2.col)
         << static_cast<unsigned char>(alpha) << static_cast<unsigned char>(radius);
}

bool TPDAUIEngineBorder::Load(TFicheroZVK& file) {
    unsigned char storedWidth = 0, storedStyle = 0, storedAlpha = 0, storedRadius = 0;
    unsigned int first = 0, second = 0;
    file >> storedWidth >> storedStyle >> first >> second >> storedAlpha >> storedRadius;
    // Everything is read into locals first, so a failed read leaves the border as it was.
    if (RecordReadFailed(file)) return false;
    width = LayoutPixels(static_cast<float>(storedWidth) * RecordScale());
    // A style this program does not know draws nothing.
    style = storedStyle <= kBorderTriangleBRbor ? int32_t(storedStyle) : int32_t(kBorderNone);
    colour.col = first;
    colour2.col = second;
    alpha = storedAlpha;
    radius = storedRadius;
    return true;
}
