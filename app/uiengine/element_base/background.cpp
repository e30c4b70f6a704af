// Backgrounds: text form and painting of every kind (see background.h). Every bitmap copy goes through
// Blit, which clips the source rectangle to the bitmap (skin texts give the numbers) and shrinks the
// destination in proportion, so a lying skin cannot make the drawing read outside the bitmap.
#include "app/uiengine/element_base/background.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/skin_settings.h"
#include "base/buffered_file.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

namespace {

// Falls back to 1.0 when no skin settings are current, so painting still works before a skin is in
// force.
float SkinScale() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->scale : 1.0f;
}

// The key colour the nine-slice leaves unpainted; magenta stands in when no skin settings are
// current.
TColorIG TransparentColour() {
    const TPDAUIEngineSkinSettings* settings = TPDAUIEngineSkinSettings::Current();
    return settings ? settings->transparentColor : TColoresIG::F_Magenta();
}

// Numbers of a background text are pixel counts of a bitmap: kept within this range so that the slice
// arithmetic cannot overflow.
constexpr int32_t kNumberLimit = 1 << 16;
// Corner size of a nine-slice without numbers, and of one on a bitmap too small for it.
constexpr int32_t kNineSliceCorner = 16;
constexpr int32_t kSmallNineSliceCorner = 10;
// Bitmaps narrower than this or not higher than the next take the small corners.
constexpr int kNineSliceMinWidth = 33;
constexpr int kNineSliceMaxSmallHeight = 32;
// Cap of a three-slice without numbers, and with four numbers only.
constexpr int32_t kThreeSliceCap = 16;
constexpr int32_t kThreeSliceCapWithSource = 8;
// At most this many numbers are read in parentheses.
constexpr size_t kMaxNumbers = 5;

// Reads the leading decimal digits, so "12px" gives 12 and a word without a number gives 0.
// Anything beyond 65536 in either direction is held at that limit.
int32_t Number(const std::string& word) {
    const long long v = std::strtoll(word.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, -kNumberLimit, kNumberLimit));
}

// The blank-separated words between the first "(" and the next ")" (or the end), at most kMaxNumbers.
std::vector<std::string> NumbersInParentheses(const char* text) {
    std::vector<std::string> words;
    const char* p = std::strchr(text, '(');
    if (!p) return words;
    ++p;
    while (*p && *p != ')' && words.size() < kMaxNumbers) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != ')')
            ++p;
        // Blanks before the ")" leave start equal to p, so "(1 2 )" yields two words and no empty
        // third one.
        if (p > start) words.emplace_back(start, p);
    }
    return words;
}

// The text from 'from' up to the first "(" or the end, without trailing blanks.
std::string NameUpToParenthesis(const char* from) {
    const char* end = std::strchr(from, '(');
    std::string name = end ? std::string(from, end) : std::string(from);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// The parts of text after its first 'separator', split at that separator; none unless the text holds the
// separator at or after its second character.
std::vector<std::string> PartsAfter(const char* text, char separator) {
    std::vector<std::string> parts;
    // The test of text[0] comes first because text + 1 would lie past the terminator of an empty
    // text.
    if (!text[0] || !std::strchr(text + 1, separator)) return parts;
    // Whatever stands before the first separator is dropped: "x*a*b" and "*a*b" both give "a" and
    // "b". A separator at the end adds an empty last part, which counts when the caller checks the
    // number of parts.
    const char* p = std::strchr(text, separator) + 1;
    for (;;) {
        const char* end = std::strchr(p, separator);
        parts.emplace_back(p, end ? end : p + std::strlen(p));
        if (!end) break;
        p = end + 1;
    }
    return parts;
}

// A colour with the alpha read with it in the top byte (255 when the text gives none).
TColorIG ColourWithAlpha(const std::string& text) {
    TColorIG c;
    int a = 255;
    c.DecodeFromString(text.c_str(), &a);
    c.SetAlpha(a & 0xFF);
    return c;
}

// Clears the top byte for brush, pen and gradient colours. Opacity travels apart from the colour,
// as an argument of RectangleA; the gradient gets none, so the alpha of its two colours has no
// effect.
TColorIG Opaque(TColorIG c) {
    c.SetAlpha(0);
    return c;
}

// A DIB can carry a negative height to mark rows stored top down; the slice arithmetic needs the
// plain count of rows.
int BitmapHeight(const TDibIG& bmp) {
    return std::abs(bmp.Height());
}

// Copies src of the bitmap onto dst after clipping src to the bitmap; dst shrinks with it in proportion.
// Nothing is drawn for an empty source or destination.
void Blit(IDC& dc, TRectIG dst, TRectIG src, TDibIG& bmp, const TAdvStetchDIBitsData* adv = nullptr) {
    const int w = bmp.Width(), h = BitmapHeight(bmp);
    // Must come before the scale factors below, which divide by the source's width and height.
    if (src.Width() <= 0 || src.Height() <= 0 || dst.Width() <= 0 || dst.Height() <= 0) return;
    const TRectIG clipped(std::max(src.left, 0), std::max(src.top, 0), std::min(src.right, w), std::min(src.bottom, h));
    if (clipped.Width() <= 0 || clipped.Height() <= 0) return;
    if (clipped.left != src.left || clipped.top != src.top || clipped.right != src.right ||
        clipped.bottom != src.bottom) {
        // Keeps the scale of the unclipped copy. For example, source columns -10 to 40 going to 0
        // to 100 have a factor of 2; clipping to 0 moves the left edge of the destination to 20,
        // and the visible columns land where they would have landed anyway.
        const double fx = double(dst.Width()) / src.Width(), fy = double(dst.Height()) / src.Height();
        dst =
            TRectIG(dst.left + int32_t((clipped.left - src.left) * fx), dst.top + int32_t((clipped.top - src.top) * fy),
                    dst.right - int32_t((src.right - clipped.right) * fx),
                    dst.bottom - int32_t((src.bottom - clipped.bottom) * fy));
        if (dst.Width() <= 0 || dst.Height() <= 0) return;
    }
    // Only the nine-slice passes adv, for its key colour and alpha; the other kinds make a plain
    // copy.
    if (adv) {
        dc.StretchDIBits_Adv(dst, clipped, bmp, adv);
    } else {
        dc.StretchDIBits(dst, clipped, bmp, IDC::kRopCopia);
    }
}

void PaintTiled(IDC& dc, const TRectIG& r, TDibIG& bmp) {
    const int w = bmp.Width(), h = BitmapHeight(bmp);
    if (w <= 0 || h <= 0) return;
    // The bitmap covers the whole rectangle, so one copy of its top left part at natural size
    // does, without a clip.
    if (w >= r.Width() && h > r.Height()) {
        Blit(dc, r, TRectIG(0, 0, r.Width(), r.Height()), bmp);
        return;
    }
    // The last column and row of tiles may run over the edge: tiles 30 wide in a width of 100
    // start at 0, 30, 60 and 90, and the last would reach 120. The clip cuts them, and has to be
    // popped on the way out.
    dc.PushClipRect(r);
    if (w < r.Width()) {
        for (int y = r.top; y < r.bottom; y += h)
            for (int x = r.left; x < r.right; x += w)
                Blit(dc, TRectIG(x, y, x + w, y + h), TRectIG(0, 0, w, h), bmp);
    } else {
        // The bitmap is at least as wide as the rectangle, so one column of tiles is enough, each
        // using only the first r.Width() columns of the bitmap.
        for (int y = r.top; y < r.bottom; y += h)
            Blit(dc, TRectIG(r.left, y, r.right, y + h), TRectIG(0, 0, r.Width(), h), bmp);
    }
    dc.PopClipRect();
}

// Draws the bitmap at the top left and carries its border outwards. With a 20 by 20 bitmap in a
// 100 by 50 rectangle at the origin, column 19 is stretched over x 20 to 100, row 19 over y 20 to
// 50, and the pixel at 19,19 fills the remaining corner.
void PaintExtendedEdges(IDC& dc, const TRectIG& r, TDibIG& bmp) {
    const int w = bmp.Width(), h = BitmapHeight(bmp);
    const int right = std::min(r.left + w, r.right), bottom = std::min(r.top + h, r.bottom);
    Blit(dc, TRectIG(r.left, r.top, right, bottom), TRectIG(0, 0, w, h), bmp);
    if (right < r.right) Blit(dc, TRectIG(r.left + w, r.top, r.right, bottom), TRectIG(w - 1, 0, w, h), bmp);
    if (bottom < r.bottom) Blit(dc, TRectIG(r.left, r.top + h, r.left + w, r.bottom), TRectIG(0, h - 1, w, h), bmp);
    if (right < r.right && bottom < r.bottom)
        Blit(dc, TRectIG(r.left + w, r.top + h, r.right, r.bottom), TRectIG(w - 1, h - 1, w, h), bmp);
}

} // namespace

// The kind follows from the first test that matches, so the order of the branches is part of the
// text format: leading markers come first, then "=", "(", "_", "*" and "@" anywhere in the text. A
// field that a branch does not set keeps its earlier value, and an empty text changes nothing.
void TPDAUIEngineBackground::Parse(const char* text, TPDAUIEngineResourceCache* resources) {
    if (!text || !*text) return;
    if (std::strcmp(text, "None") == 0) {
        kind = kBackgroundNone;
        return;
    }
    // The name is kept even when no bitmap is found, since Save writes the name. Without a cache
    // the bitmap is null and the image kinds paint nothing.
    auto lookUp = [&](const std::string& name) {
        image = name.c_str();
        bitmap = resources ? resources->GetBitmap(name.c_str()) : nullptr;
    };
    auto strip = [text](size_t n) { return std::string(text + n); };
    const std::vector<std::string> numbers = NumbersInParentheses(text);
    // Kept apart from the count of numbers: "()" has a parenthesis but no numbers, and then
    // neither the defaults nor new values are taken.
    const bool hasParenthesis = std::strchr(text, '(') != nullptr;
    // Needs at least four words; callers check the count first.
    auto takeSource = [&]() {
        sourceLeft = Number(numbers[0]);
        sourceTop = Number(numbers[1]);
        sourceWidth = Number(numbers[2]);
        sourceHeight = Number(numbers[3]);
    };
    // Call it after lookUp, because it measures the bitmap just found; with no bitmap the size is
    // zero.
    auto wholeBitmap = [&]() {
        sourceLeft = sourceTop = 0;
        sourceWidth = bitmap ? bitmap->Width() : 0;
        sourceHeight = bitmap ? BitmapHeight(*bitmap) : 0;
    };

    if (text[0] == '#') {
        // Tested before "*" and "@", so a text that starts with "#" is one plain colour even if it
        // holds those characters.
        kind = kBackgroundColour;
        int a = 255;
        colour.DecodeFromString(text, &a);
        alpha = a & 0xFF;
    } else if (text[0] == '!') {
        kind = kBackgroundTiled;
        lookUp(strip(1));
    } else if (text[0] == '%' && text[1] == '%') {
        kind = kBackgroundScaledTopLeft;
        lookUp(strip(2));
    } else if (text[0] == '%') {
        kind = kBackgroundNaturalTopLeft;
        lookUp(strip(1));
    } else if (text[0] == '$') {
        kind = kBackgroundScaledCentred;
        lookUp(strip(1));
    } else if (text[0] == '?' && text[1] == '?') {
        kind = kBackgroundScaledBottomLeft;
        lookUp(strip(2));
    } else if (text[0] == '?') {
        kind = kBackgroundNaturalBottomLeft;
        lookUp(strip(1));
    } else if (text[0] == '\\') {
        kind = kBackgroundExtendedEdges;
        lookUp(strip(1));
    } else if (text[0] == '-') {
        // "-bar.bmp" takes the whole bitmap with a cap of 16, "-bar.bmp(0 0 40 20)" that part with
        // a cap of 8, and a fifth number gives the cap itself. One to three numbers are ignored.
        kind = kBackgroundThreeSlice;
        lookUp(NameUpToParenthesis(text + 1));
        if (!hasParenthesis) {
            wholeBitmap();
            capSize = kThreeSliceCap;
        } else if (numbers.size() > 3) {
            takeSource();
            capSize = numbers.size() == 5 ? Number(numbers[4]) : kThreeSliceCapWithSource;
        }
    } else if (std::strchr(text, '=')) {
        // For this kind sourceWidth and sourceHeight hold the size of a corner, not of a source
        // part: "=box.bmp(0 0 12 8)" asks for corners 12 wide and 8 high. Paint does not use the
        // first two numbers here.
        kind = kBackgroundNineSlice;
        lookUp(NameUpToParenthesis(text + 1));
        if (!hasParenthesis) {
            sourceLeft = sourceTop = 0;
            sourceWidth = sourceHeight = kNineSliceCorner;
        } else if (numbers.size() == 4) {
            takeSource();
        }
    } else if (hasParenthesis) {
        kind = kBackgroundSourcePart;
        lookUp(NameUpToParenthesis(text));
        // Any other count of numbers leaves the source part as it was.
        if (numbers.size() == 4) takeSource();
    } else if (std::strchr(text, '_')) {
        kind = kBackgroundVerticalThreeSlice;
        lookUp(NameUpToParenthesis(text + 1));
    } else if (std::strchr(text, '*')) {
        kind = kBackgroundGradient;
        const std::vector<std::string> parts = PartsAfter(text, '*');
        // The colours are taken only when there are exactly two; the kind is set in either case.
        if (parts.size() == 2) {
            colour2 = ColourWithAlpha(parts[0]);
            colour3 = ColourWithAlpha(parts[1]);
        }
    } else if (std::strchr(text, '@')) {
        kind = kBackgroundSplit;
        const std::vector<std::string> parts = PartsAfter(text, '@');
        // Upper colour, lower colour, then the percentage of the height that the lower one takes.
        if (parts.size() == 3) {
            colour2 = ColourWithAlpha(parts[0]);
            colour3 = ColourWithAlpha(parts[1]);
            splitPercent = Number(parts[2]);
        }
    } else {
        kind = kBackgroundStretched;
        lookUp(text);
        // Paint measures the bitmap again for this kind, but Save writes these numbers.
        wholeBitmap();
    }
}

// paintAlpha acts on the nine-slice only, where a negative value means no blending. Plain colours
// and splits use the alpha read with their own text.
void TPDAUIEngineBackground::Paint(IDC& dc, const TRectIG& rect, int paintAlpha) const {
    const TRectIG& r = rect;
    if (kind == kBackgroundNone || r.Width() <= 0 || r.Height() <= 0) return;
    if (kind == kBackgroundColour) {
        const TColorIG c = Opaque(colour);
        dc.SetBrush(c);
        dc.SetPen(c, 1);
        if (alpha == 255) {
            dc.Rectangle(r);
        } else {
            dc.RectangleA(r, alpha);
        }
        return;
    }
    if (kind == kBackgroundGradient || kind == kBackgroundSplit) {
        if (bitmap) return;
        if (kind == kBackgroundGradient) {
            dc.RectangleGradient(r, false, Opaque(colour2), Opaque(colour3));
            return;
        }
        // The percentage counts from the bottom: with a height of 200 and 30 percent, the upper
        // colour takes 140 pixels and the lower one 60.
        const int split = r.top + static_cast<int>(r.Height() * (100 - splitPercent) * 0.01);
        dc.SetBrush(Opaque(colour2));
        dc.SetPen(Opaque(colour2), 1);
        dc.RectangleA(TRectIG(r.left, r.top, r.right, split), colour2.Alpha());
        dc.SetBrush(Opaque(colour3));
        dc.SetPen(Opaque(colour3), 1);
        dc.RectangleA(TRectIG(r.left, split, r.right, r.bottom), colour3.Alpha());
        return;
    }
    // The kinds from here on draw an image, so without a bitmap they leave the rectangle
    // untouched.
    if (!bitmap) return;
    TDibIG& bmp = *bitmap;
    const int w = bmp.Width(), h = BitmapHeight(bmp);
    if (w <= 0 || h <= 0) return;
    const float s = SkinScale();
    const int ws = static_cast<int>(w * s), hs = static_cast<int>(h * s);
    switch (kind) {
    case kBackgroundStretched:
        Blit(dc, r, TRectIG(0, 0, w, h), bmp);
        break;
    case kBackgroundSourcePart:
        Blit(dc, r, TRectIG(sourceLeft, sourceTop, sourceLeft + sourceWidth, sourceTop + sourceHeight), bmp);
        break;
    case kBackgroundTiled:
        PaintTiled(dc, r, bmp);
        break;
    case kBackgroundNaturalTopLeft:
        Blit(dc, TRectIG(r.left, r.top, r.left + w, r.top + h), TRectIG(0, 0, w, h), bmp);
        break;
    case kBackgroundScaledTopLeft:
        Blit(dc, TRectIG(r.left, r.top, r.left + ws, r.top + hs), TRectIG(0, 0, w, h), bmp);
        break;
    case kBackgroundScaledCentred: {
        // An image larger than the rectangle gives a negative offset and hangs over both sides
        // equally: 120 scaled pixels in a width of 100 start at -10.
        const int dx = static_cast<int>((r.Width() - w * s) / 2), dy = static_cast<int>((r.Height() - h * s) / 2);
        Blit(dc, TRectIG(r.left + dx, r.top + dy, r.left + dx + ws, r.top + dy + hs), TRectIG(0, 0, w, h), bmp);
        break;
    }
    case kBackgroundNaturalBottomLeft:
        // An image too tall loses its top rows, so its foot stays on the bottom edge. With 30 rows
        // in a height of 20, rows 10 to 30 are copied unscaled.
        if (r.bottom - h < r.top) {
            Blit(dc, TRectIG(r.left, r.top, r.left + w, r.bottom), TRectIG(0, r.top + h - r.bottom, w, h), bmp);
        } else {
            Blit(dc, TRectIG(r.left, r.bottom - h, r.left + w, r.bottom), TRectIG(0, 0, w, h), bmp);
        }
        break;
    case kBackgroundScaledBottomLeft:
        if (r.bottom - hs < r.top) {
            // The excess is in screen pixels and is divided by the scale to get bitmap rows. A
            // bitmap of 40 rows at scale 1.5 is 60 high; in a height of 30 the excess of 30 means
            // starting at row 20.
            const int row = static_cast<int>((r.top - (r.bottom - hs)) / s);
            Blit(dc, TRectIG(r.left, r.top, r.left + ws, r.bottom), TRectIG(0, row, w, h), bmp);
        } else {
            Blit(dc, TRectIG(r.left, r.bottom - hs, r.left + ws, r.bottom), TRectIG(0, 0, w, h), bmp);
        }
        break;
    case kBackgroundExtendedEdges:
        PaintExtendedEdges(dc, r, bmp);
        break;
    case kBackgroundThreeSlice: {
        // The left part and the height grow with the skin scale, while the right cap stays c
        // pixels wide on screen. For a source 40 wide at 0, a cap of 8 and scale 1, columns 0 to
        // 32 go left, 32 to 40 go to the right edge, and columns 24 to 32 are stretched over the
        // gap.
        const int x = sourceLeft, y = sourceTop, sw = sourceWidth, sh = sourceHeight, c = capSize;
        const int bottom = r.top + static_cast<int>(sh * s);
        const int l1 = r.left + static_cast<int>((sw - c) * s);
        Blit(dc, TRectIG(r.left, r.top, l1, bottom), TRectIG(x, y, x + sw - c, y + sh), bmp);
        Blit(dc, TRectIG(r.right - c, r.top, r.right, bottom), TRectIG(sw - c, y, sw, y + sh), bmp);
        const TRectIG gap(l1 + 1, r.top, r.right - c - 1, bottom);
        if (gap.Width() > 0 && gap.Height() > 0) Blit(dc, gap, TRectIG(sw - 2 * c, y, sw - c, y + sh), bmp);
        break;
    }
    case kBackgroundVerticalThreeSlice: {
        // Splits the bitmap just off its middle, leaving two rows to stretch for an even height
        // and three for an odd one. A height of 20 gives e = 9: rows 0 to 9 on top, 11 to 20 at
        // the bottom, 9 to 11 in between. The width stays natural.
        const int e = h / 2 - 1;
        Blit(dc, TRectIG(r.left, r.top, r.left + w, r.top + e), TRectIG(0, 0, w, e), bmp);
        Blit(dc, TRectIG(r.left, r.top + e, r.left + w, r.bottom - e), TRectIG(0, e, w, e + std::max(1, h - 2 * e)),
             bmp);
        Blit(dc, TRectIG(r.left, r.bottom - e, r.left + w, r.bottom), TRectIG(0, h - e, w, h), bmp);
        break;
    }
    case kBackgroundNineSlice: {
        int cw = sourceWidth, ch = sourceHeight;
        // Either side of 32 pixels or less brings the small corners and overrides the size in the
        // text. At 33, two default corners of 16 still leave one pixel to stretch.
        if (w < kNineSliceMinWidth || h <= kNineSliceMaxSmallHeight) cw = ch = kSmallNineSliceCorner;
        const int halfH = r.Height() / 2, halfW = r.Width() / 2;
        // Keeps opposite corners from meeting in a small rectangle: a height of 20 with corners of
        // 16 gives 10 - 1 = 9, leaving two rows for the middle. The source uses the same reduced
        // size, so corners are cut rather than squeezed.
        if (halfH < ch) ch = halfH - 1;
        if (halfW < cw) cw = halfW - 1;
        // The offset moves the whole figure without changing its size.
        const TRectIG m(r.left + offsetX, r.top + offsetY, r.right + offsetX, r.bottom + offsetY);
        TAdvStetchDIBitsData adv;
        adv.flags = TAdvStetchDIBitsData::kTransparente;
        adv.key_color = TransparentColour();
        if (paintAlpha >= 0) {
            adv.flags |= TAdvStetchDIBitsData::kAlpha;
            adv.alpha = std::min(paintAlpha, 255);
        }
        const int l = m.left, t = m.top, rr = m.right, b = m.bottom;
        // Edges first, then corners, then the centre. Edges stretch along one direction and the
        // centre along both.
        Blit(dc, TRectIG(l + cw, t, rr - cw, t + ch), TRectIG(cw, 0, w - cw, ch), bmp, &adv);
        Blit(dc, TRectIG(l + cw, b - ch, rr - cw, b), TRectIG(cw, h - ch, w - cw, h), bmp, &adv);
        // Ends one row above the right edge's end; the bottom left corner below starts that same
        // row earlier. Change the two together, or a gap or overlap appears.
        Blit(dc, TRectIG(l, t + ch, l + cw, b - ch - 1), TRectIG(0, ch, cw, h - ch), bmp, &adv);
        Blit(dc, TRectIG(rr - cw, t + ch, rr, b - ch), TRectIG(w - cw, ch, w, h - ch), bmp, &adv);
        Blit(dc, TRectIG(l, t, l + cw, t + ch), TRectIG(0, 0, cw, ch), bmp, &adv);
        Blit(dc, TRectIG(rr - cw, t, rr, t + ch), TRectIG(w - cw, 0, w, ch), bmp, &adv);
        Blit(dc, TRectIG(l, b - ch - 1, l + cw, b), TRectIG(0, h - ch, cw, h), bmp, &adv);
        Blit(dc, TRectIG(rr - cw, b - ch, rr, b), TRectIG(w - cw, h - ch, w, h), bmp, &adv);
        Blit(dc, TRectIG(l + cw, t + ch, rr - cw, b - ch), TRectIG(cw, ch, w - cw, h - ch), bmp, &adv);
        break;
    }
    default:
        break;
    }
}

// ---- Compiled form

DString CompiledImageName(const DString& name) {
    // Matches the skin compiler, which stores "a.bmp" as "a.qbmp". The search respects case, and
    // names without ".bmp" come back as they are.
    std::string s(name.c_str());
    // The step of 5 passes over the ".qbmp" just written.
    for (size_t at = s.find(".bmp"); at != std::string::npos; at = s.find(".bmp", at + 5))
        s.replace(at, 4, ".qbmp");
    return DString(s.c_str());
}

// The order and width of the fields are the file format and have to agree with Load. The image
// goes in by name only, and the paint offsets are not stored.
void TPDAUIEngineBackground::Save(TFicheroZVK& file) const {
    file << static_cast<unsigned char>(kind) << static_cast<unsigned int>(colour.col) << CompiledImageName(image)
         << static_cast<unsigned char>(alpha);
    for (int32_t v : {sourceLeft, sourceTop, sourceWidth, sourceHeight, capSize})
        file << static_cast<int>(v);
    file << static_cast<unsigned int>(colour2.col) << static_cast<unsigned int>(colour3.col)
         << static_cast<int>(splitPercent);
}

// Reads the whole record into locals and assigns only after the check, so a failed read leaves the
// object as it was.
bool TPDAUIEngineBackground::Load(TFicheroZVK& file) {
    unsigned char storedKind = 0, storedAlpha = 0;
    unsigned int first = 0, second = 0, third = 0;
    DString name;
    int values[5] = {};
    int split = 0;
    file >> storedKind >> first;
    if (!ReadRecordText(file, name)) return false;
    file >> storedAlpha;
    for (int& v : values)
        file >> v;
    file >> second >> third >> split;
    // One check here covers the reads above, which are not tested one by one.
    if (RecordReadFailed(file)) return false;
    // A kind this program does not know paints nothing.
    kind = storedKind <= kBackgroundSplit ? int32_t(storedKind) : int32_t(kBackgroundNone);
    colour.col = first;
    image = name;
    // Only the name is restored. Until a bitmap is looked up for it, the image kinds paint
    // nothing.
    bitmap = nullptr;
    alpha = storedAlpha;
    // Same order as the list in Save, with capSize last.
    sourceLeft = values[0], sourceTop = values[1], sourceWidth = values[2], sourceHeight = values[3];
    capSize = values[4];
    colour2.col = second;
    colour3.col = third;
    splitPercent = split;
    return true;
}
