// Text on drawing devices (see device_text.h): the device's text state, DrawText's line layout and the
// blending of glyph coverage into the device's 16-bit view.
#include "platform/device_text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/device_context.h"
#include "platform/dib_section_internal.h"

namespace orvan_platform {

namespace {

constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;
constexpr uint32_t kTaHorizontal = 6; // the bits of left, right and centre
constexpr uint32_t kTaVertical = 24;  // the bits of top, bottom and baseline

// Drops the low bits of each channel and reverses the order, since red is lowest in the colour
// word but highest in 565. 0x0080FF (red 255, green 128) gives 31 << 11 | 32 << 5 = 0xFC00.
uint16_t To565(uint32_t c) {
    return uint16_t((((c & 0xFF) >> 3) << 11) | ((((c >> 8) & 0xFF) >> 2) << 5) | (((c >> 16) & 0xFF) >> 3));
}

// Null text counts as empty even when n is positive; otherwise a non-negative n is taken as given,
// without looking for a terminator.
int32_t Length(const char16_t* text, int32_t n) {
    if (!text) return 0;
    if (n >= 0) return n;
    int32_t k = 0;
    while (text[k])
        ++k;
    return k;
}

// A drawing region of a device: clipped to its pixels and, when asked, to a rectangle; remembers what
// changed so that a window shows only that.
class Target {
public:
    // A failed lock is remembered in ok_ and turns later drawing into no-ops, so callers need no
    // check of their own.
    explicit Target(MemoryDC* dc) : dc_(dc) { ok_ = LockDeviceSurface16(dc, view_); }
    // Writes back everything drawn in one update when the target goes out of scope. If nothing was
    // drawn the box is still empty, and the window is left alone.
    ~Target() {
        if (ok_ && changed_.right > changed_.left)
            UnlockDeviceSurface16(dc_, changed_.left, changed_.top, changed_.right, changed_.bottom);
    }
    // A copy would unlock and show the same area a second time.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // Intersects with the current clip, so repeated calls can only narrow it; an empty rectangle
    // suppresses all output.
    void ClipTo(const TextRect& r) {
        clip_.left = std::max(clip_.left, r.left);
        clip_.top = std::max(clip_.top, r.top);
        clip_.right = std::min(clip_.right, r.right);
        clip_.bottom = std::min(clip_.bottom, r.bottom);
    }
    // Takes 64-bit edges because text may be placed far outside the device; Cut brings them into
    // range before they are used as indexes.
    void Fill(int64_t l, int64_t t, int64_t r, int64_t b, uint16_t c) {
        if (!Cut(l, t, r, b)) return;
        for (int64_t y = t; y < b; ++y)
            std::fill(Row(y) + l, Row(y) + r, c);
    }
    void Blend(const GlyphCoverage& g, uint16_t c) {
        int64_t l = g.x, t = g.y, r = int64_t(g.x) + g.width, b = int64_t(g.y) + g.rows;
        if (!Cut(l, t, r, b)) return;
        for (int64_t y = t; y < b; ++y) {
            uint16_t* p = Row(y);
            // Shifted back by g.x so that cov can be indexed with the device column: for a glyph
            // at x = 10, column 12 reads the third coverage value of its row.
            const uint8_t* cov = g.coverage + (y - g.y) * g.pitch - g.x;
            for (int64_t x = l; x < r; ++x)
                p[x] = BlendCoverage565(p[x], c, cov[x]);
        }
    }

private:
    // The pitch is in bytes while pixels points to 16-bit units, hence the halving.
    uint16_t* Row(int64_t y) { return view_.pixels + y * (view_.pitch / 2); }
    // Clips the box; false when nothing of it is left. Records the box as changed.
    bool Cut(int64_t& l, int64_t& t, int64_t& r, int64_t& b) {
        if (!ok_) return false;
        l = std::max<int64_t>({l, clip_.left, 0});
        t = std::max<int64_t>({t, clip_.top, 0});
        r = std::min<int64_t>({r, clip_.right, view_.width});
        b = std::min<int64_t>({b, clip_.bottom, view_.height});
        if (r <= l || b <= t) return false;
        // The first box replaces the empty one; merging with its zeros would stretch the changed
        // area to the device's origin.
        if (changed_.right <= changed_.left) {
            changed_ = TextRect{int32_t(l), int32_t(t), int32_t(r), int32_t(b)};
        } else {
            // Later boxes extend a single bounding box, so untouched pixels between two glyphs are
            // written back too. On a window they hold what the lock copied from it.
            changed_.left = std::min(changed_.left, int32_t(l));
            changed_.top = std::min(changed_.top, int32_t(t));
            changed_.right = std::max(changed_.right, int32_t(r));
            changed_.bottom = std::max(changed_.bottom, int32_t(b));
        }
        return true;
    }

    MemoryDC* dc_;
    DeviceSurface16 view_;
    bool ok_ = false;
    // Starts unbounded, so without ClipTo only the device's edges cut the output.
    TextRect clip_{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    TextRect changed_;
};

// Draws one line of text with its top-left corner at (x, top): the opaque box first, then the glyphs.
void DrawLine(Target& target, MemoryDC* dc, const char16_t* text, int32_t n, int64_t x, int64_t top, int32_t width) {
    const Font* f = dc->font;
    const FontMetrics m = GetFontMetrics(f);
    // The box must come before the glyphs or it would cover them. Its width is the line's advance
    // width and its height the full line height of the font.
    if (dc->bkMode == kBkOpaque) target.Fill(x, top, x + width, top + m.height, To565(dc->bkColor));
    // RenderText takes 32-bit positions. Staying within half the range, about 1.07 billion either
    // way, leaves room to add the ascent and glyph offsets without overflow.
    if (x < INT32_MIN / 2 || x > INT32_MAX / 2 || top < INT32_MIN / 2 || top > INT32_MAX / 2) return;
    const uint16_t colour = To565(dc->textColor);
    // RenderText is given the baseline, which lies one ascent below the line's top; each glyph it
    // delivers is clipped and blended separately.
    RenderText(f, text, n, int32_t(x), int32_t(top) + m.ascent,
               [&](const GlyphCoverage& g) { target.Blend(g, colour); });
}

// The text of DrawText without its prefix marks: "&&" is "&", a lone '&' disappears.
std::u16string WithoutPrefixes(const char16_t* text, int32_t n) {
    std::u16string out;
    out.reserve(size_t(n));
    // The unit after a mark is copied without being examined, so marks pair up from the left:
    // "&&&a" becomes "&a".
    for (int32_t i = 0; i < n; ++i) {
        if (text[i] == u'&') {
            // "&&" gives '&', "&x" gives 'x', a final '&' nothing.
            if (i + 1 < n) out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Indexes refer to the text after prefix removal, the same string DrawText later draws from.
struct LineSpan {
    int32_t start, end; // units [start, end)
    int32_t width;
};

// Splits the text into lines at CR, LF and CR LF and, with a width limit, between words (runs of spaces
// at a break belong to no line). A word wider than the limit keeps a line of its own.
std::vector<LineSpan> Layout(const std::u16string& t, const std::vector<int32_t>& adv, bool single, bool wrap,
                             int64_t limit) {
    // Running totals make the width of any range one subtraction: advances 5, 3, 4 give 0, 5, 8,
    // 12, and units [1, 3) measure 12 - 5 = 7.
    std::vector<int32_t> sum(t.size() + 1, 0);
    for (size_t i = 0; i < t.size(); ++i)
        sum[i + 1] = sum[i] + adv[i];
    auto width = [&](int32_t a, int32_t b) { return sum[size_t(b)] - sum[size_t(a)]; };
    std::vector<LineSpan> lines;
    const int32_t n = int32_t(t.size());
    int32_t start = 0;
    // Each pass handles one paragraph. Empty text still yields one empty line, so DrawText reports
    // one line height for it.
    while (true) {
        int32_t end = start;
        if (!single)
            while (end < n && t[size_t(end)] != u'\r' && t[size_t(end)] != u'\n')
                ++end;
        else
            end = n;
        // The paragraph [start, end), broken between words when it is too wide.
        int32_t a = start;
        while (true) {
            // The remainder fits or must not be broken, so it becomes the paragraph's last line.
            // An empty paragraph between two breaks gets its empty line here as well.
            if (!wrap || single || width(a, end) <= limit) {
                lines.push_back({a, end, width(a, end)});
                break;
            }
            // A candidate break follows a non-space and precedes a space or the paragraph's end.
            // For "ab cd ef" with advances of 10 and a limit of 55, the ends measure 20, 50 and
            // 80, so the line is [0, 5) and the next starts at 6.
            int32_t brk = -1; // end of the last word that still fits
            for (int32_t i = a + 1; i <= end; ++i)
                if ((i == end || t[size_t(i)] == u' ') && t[size_t(i - 1)] != u' ') {
                    if (width(a, i) > limit) break;
                    brk = i;
                }
            if (brk < 0) { // the first word alone is too wide
                // Takes the word whole, up to the next space. If the paragraph starts with spaces,
                // brk stays at a and an empty line results; the skip below then moves past those
                // spaces, so the loop still advances.
                brk = a;
                while (brk < end && t[size_t(brk)] != u' ')
                    ++brk;
            }
            lines.push_back({a, brk, width(a, brk)});
            a = brk;
            while (a < end && t[size_t(a)] == u' ')
                ++a;
            // Spaces at the paragraph's end do not open another line.
            if (a >= end) break;
        }
        if (end >= n) break;
        start = end + 1;
        // CR LF counts as one break; LF CR counts as two.
        if (t[size_t(end)] == u'\r' && start < n && t[size_t(start)] == u'\n') ++start;
        // A break at the very end adds no empty line: "a\n" has one line, while "a\n\nb" has
        // three.
        if (start >= n) break;
    }
    return lines;
}

} // namespace

uint16_t BlendCoverage565(uint16_t pixel, uint16_t colour, uint8_t coverage) {
    if (coverage == 0) return pixel;
    if (coverage == 255) return colour;
    // Channels are masked but left in place; even the red field times 255 fits in 32 bits.
    const uint32_t r = colour & kRed565, g = colour & kGreen565, b = colour & kBlue565;
    const uint32_t dr = pixel & kRed565, dg = pixel & kGreen565, db = pixel & kBlue565;
    // The masks remove the half bit that a sum's shift pushes into the field below; blue has no
    // field below it.
    if (coverage == 127 || coverage == 128)
        return uint16_t((((dr + r) >> 1) & kRed565) | (((dg + g) >> 1) & kGreen565) | ((db + b) >> 1));
    // The two weights add up to 255. Coverage 64 of white 0xFFFF over black gives red 7, green 15
    // and blue 7, which is 0x39E7.
    const uint32_t a = coverage, inv = 255u - a;
    return uint16_t((((dr * inv + r * a + 1) >> 8) & kRed565) | (((dg * inv + g * a + 1) >> 8) & kGreen565) |
                    ((db * inv + b * a + 1) >> 8));
}

Font* SelectFont(MemoryDC* dc, Font* font) {
    if (!dc) return nullptr;
    Font* old = dc->font;
    // Null is accepted and deselects the font; measuring and drawing then fail until another is
    // selected.
    dc->font = font;
    return old;
}

Font* SelectedFont(const MemoryDC* dc) {
    return dc ? dc->font : nullptr;
}

uint32_t SetTextColor(MemoryDC* dc, uint32_t colour) {
    if (!dc) return 0;
    return std::exchange(dc->textColor, colour);
}

uint32_t SetBkColor(MemoryDC* dc, uint32_t colour) {
    if (!dc) return 0;
    return std::exchange(dc->bkColor, colour);
}

int32_t SetBkMode(MemoryDC* dc, int32_t mode) {
    // An unknown mode leaves the current one unchanged, and the answer 0 cannot be mistaken for a
    // mode, since both are non-zero.
    if (!dc || (mode != kBkTransparent && mode != kBkOpaque)) return 0;
    return std::exchange(dc->bkMode, mode);
}

uint32_t SetTextAlign(MemoryDC* dc, uint32_t align) {
    if (!dc) return 0;
    return std::exchange(dc->textAlign, align);
}

uint32_t GetTextAlign(const MemoryDC* dc) {
    return dc ? dc->textAlign : 0;
}

bool GetTextExtentPoint(MemoryDC* dc, const char16_t* text, int32_t n, int32_t& cx, int32_t& cy) {
    if (!dc || !dc->font) return false;
    // The text is measured as passed, without DrawText's prefix removal or line splitting. On
    // failure cx and cy are left untouched.
    cx = TextWidth(dc->font, text, Length(text, n));
    cy = GetFontMetrics(dc->font).height;
    return true;
}

int32_t DrawText(MemoryDC* dc, const char16_t* text, int32_t n, TextRect& rect, uint32_t flags) {
    if (!dc || !dc->font) return 0;
    n = Length(text, n);
    // Null text has length 0 by now; the empty literal only supplies a valid pointer.
    const std::u16string t =
        (flags & kDtNoPrefix) ? std::u16string(text ? text : u"", size_t(n)) : WithoutPrefixes(text ? text : u"", n);
    std::vector<int32_t> adv(t.size(), 0);
    TextAdvances(dc->font, t.data(), int32_t(t.size()), adv.data());
    const bool single = (flags & kDtSingleLine) != 0;
    // The wrapping limit is the rectangle's width, so with kDtWordBreak it matters even when only
    // measuring.
    const std::vector<LineSpan> lines =
        Layout(t, adv, single, (flags & kDtWordBreak) != 0, int64_t(rect.right) - rect.left);
    const int32_t lineH = GetFontMetrics(dc->font).height;
    const int64_t total = int64_t(lineH) * int64_t(lines.size());
    int32_t widest = 0;
    for (const LineSpan& l : lines)
        widest = std::max(widest, l.width);
    // Returns before the device is locked, so measuring touches no pixels. Left and top stay fixed
    // whatever the alignment flags, and the right edge comes from the widest line.
    if (flags & kDtCalcRect) {
        rect.right = int32_t(std::min<int64_t>(int64_t(rect.left) + widest, INT32_MAX));
        rect.bottom = int32_t(std::min<int64_t>(int64_t(rect.top) + total, INT32_MAX));
        return int32_t(std::min<int64_t>(total, INT32_MAX));
    }
    int64_t top = rect.top;
    // Bottom wins when both flags are set. With a rectangle from 0 to 100 and a line height of 20,
    // bottom gives 80 and centre 40; a line taller than the rectangle starts above it.
    if (single && (flags & kDtBottom))
        top = int64_t(rect.bottom) - lineH;
    else if (single && (flags & kDtVCenter))
        top = int64_t(rect.top) + (int64_t(rect.bottom) - rect.top - lineH) / 2;
    // One target for all lines means one lock and, on a window, one update when it is destroyed.
    Target target(dc);
    if (!(flags & kDtNoClip)) target.ClipTo(rect);
    for (const LineSpan& l : lines) {
        int64_t x = rect.left;
        // Centre wins over right. Width 40 in a rectangle from 10 to 110 starts at 10 + 30 = 40; a
        // wider line starts left of the rectangle and is cut there unless clipping is off.
        if (flags & kDtCenter)
            x = rect.left + (int64_t(rect.right) - rect.left - l.width) / 2;
        else if (flags & kDtRight)
            x = int64_t(rect.right) - l.width;
        DrawLine(target, dc, t.data() + l.start, l.end - l.start, x, top, l.width);
        top += lineH;
    }
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

bool ExtTextOut(MemoryDC* dc, int32_t x, int32_t y, const char16_t* text, int32_t n) {
    if (!dc || !dc->font) return false;
    n = Length(text, n);
    const int32_t w = TextWidth(dc->font, text, n);
    const FontMetrics m = GetFontMetrics(dc->font);
    int64_t left = x, top = y;
    // The masked field is compared as a whole because kTaCenter (6) contains the bit of kTaRight
    // (2); the same holds for kTaBaseline (24) and kTaBottom (8) below.
    switch (dc->textAlign & kTaHorizontal) {
    case kTaCenter:
        left -= w / 2;
        break;
    case kTaRight:
        left -= w;
        break;
    default:
        break;
    }
    switch (dc->textAlign & kTaVertical) {
    case kTaBaseline:
        // DrawLine expects the top and adds the ascent back: with y = 50 and ascent 12 the top is
        // 38 and the baseline is 50 again.
        top -= m.ascent;
        break;
    case kTaBottom:
        top -= m.height;
        break;
    default:
        break;
    }
    Target target(dc);
    DrawLine(target, dc, text, n, left, top, w);
    // Reports success even if the device has no pixels to draw on.
    return true;
}

} // namespace orvan_platform
