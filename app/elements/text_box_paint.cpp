// The text box's measuring and painting (see text_box.h): the state look, the text from firstVisible on
// (masked for passwords), the selection band and the caret, mirrored inside the text area when the text is
// aligned to the end edge.
#include <algorithm>
#include <string>

#include "app/elements/text_box.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/background.h"
#include "app/uiengine/element_base/border.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// The text measured for the height of a line, and the width it is measured within.
constexpr char kHeightSampleTextBoxPaint[] = "A";
constexpr int kHeightSampleWidth = 1024;
// The overwriteSimple bar lies between these distances above the text area's bottom.
constexpr int kBarTop = 5;
constexpr int kBarBottom = 3;
constexpr int kCaretWidth = 2;

// Copies the bytes from up to, but not including, to. The positions are byte offsets, not
// character counts. An empty or reversed range, such as 5 to 5, gives an empty string that still
// carries the source's codepage.
DString Part(const DString& text, int from, int to) {
    DString out;
    if (to > from) out.strncpy(text.c_str() + from, to - from);
    out.SetCodepage(text.GetCodepage());
    return out;
}

} // namespace

// The height comes from one sample line, never from the value, so an empty box is as high as a
// filled one. With paddings of 4 and 4, a border of 1 and a line of 16 the sum is 4 + 2 + 4 + 16 =
// 26, which LimitHeight then adjusts.
int TPDAUIEngineElementTextBox::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedHeight(*this, availableWidth, cached)) return cached;
    // This return comes before RememberSize, so the -1 is not stored and a later call with an
    // engine measures properly.
    if (!engine) return -1;
    const int line = engine->MeasureText(font, DString(kHeightSampleTextBoxPaint), kHeightSampleWidth, 0).cy;
    const int result =
        LimitHeight(*this, padding.topPixels + 2 * border[kStateNormal].width + padding.bottomPixels + line);
    RememberSize(*this, availableWidth, -1, result);
    return result;
}

// The text takes no part in this width: only paddings and borders are summed, so typing does not
// change it.
int TPDAUIEngineElementTextBox::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    int cached = 0;
    if (CachedWidth(*this, availableHeight, cached)) return cached;
    if (!engine) return -1;
    const int result = LimitWidth(*this, padding.leftPixels + 2 * border[kStateNormal].width + padding.rightPixels);
    RememberSize(*this, -1, availableHeight, result);
    return result;
}

// Automatic alignment follows the reading direction of the skin: in a right-to-left skin
// kAlignAuto gives true and kAlignAutoInvert gives false. With other values only kAlignEnd counts.
bool TPDAUIEngineElementTextBox::EndAligned() const {
    if (align == kAlignAuto) return SkinRightToLeft();
    if (align == kAlignAutoInvert) return !SkinRightToLeft();
    return align == kAlignEnd;
}

DString TPDAUIEngineElementTextBox::ShownText() const {
    if (!showAsteriscs) return value;
    const int n = Length();
    std::string shown(static_cast<size_t>(n), '*');
    // An index that is negative or beyond the text leaves every character masked.
    if (lastTypedIndex >= 0 && lastTypedIndex < n) {
        // The last typed character shows whole, also when it takes several bytes.
        int start = lastTypedIndex;
        // UTF-8 continuation bytes have 10 as their top bits, so the walk goes back to the lead
        // byte. For a two-byte character C3 A9 at 2 and 3 and lastTypedIndex 3, byte 3 is skipped
        // and start becomes 2.
        if (Utf8())
            while (start > 0 && (static_cast<unsigned char>(value.c_str()[start]) & 0xC0) == 0x80)
                --start;
        // The masked bytes give way to equally many bytes of the value, so positions keep their
        // meaning in the shown text: four bytes with the last character at 2 to 4 show as two
        // asterisks and that character.
        const int end = NextCharacter(start);
        shown.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), value.c_str() + start,
                      static_cast<size_t>(end - start));
    }
    DString out(shown.c_str());
    out.SetCodepage(value.GetCodepage());
    return out;
}

void TPDAUIEngineElementTextBox::Paint(IDC& dc, int x, int y) {
    const TRectIG outer(x + left, y + top, x + left + width, y + top + height);
    const int b = border[kStateNormal].width;
    // The text area uses the normal border's width in every state, so the text does not shift when
    // a focus or hover border is wider.
    const TRectIG area(outer.left + b + padding.leftPixels, outer.top + b + padding.topPixels,
                       outer.right - b - padding.rightPixels, outer.bottom - b - padding.bottomPixels);

    // Pages read where the box lies on the screen (to place the text-input page, say).
    const TRectIG target = dc.GetClientRect();
    if (target.right > 0) {
        // An edge beyond the target keeps its earlier value: with a target 800 wide and a box from
        // 700 to 900, screenLeft becomes 700 and screenRight stays.
        if (outer.left < target.right) screenLeft = outer.left;
        if (outer.right < target.right) screenRight = outer.right;
    }
    if (target.bottom > 0) {
        if (outer.top < target.bottom) screenTop = outer.top;
        if (outer.bottom < target.bottom) screenBottom = outer.bottom;
    }

    const bool focused = IsFocused();
    const bool hovered = IsHovered();
    int state = kStateNormal;
    TPDAUIEngineBackground errorBackground;
    const TPDAUIEngineBackground* look = &background[kStateNormal];
    TColorIG colour = foreground[kStateNormal];
    // The order sets the priority: disabled, focus, hover, then error. The error look therefore
    // shows only on an enabled box that is neither focused nor hovered.
    if (!enabled) {
        state = kStateDisabled;
    } else if (focused) {
        state = kStateFocus;
    } else if (hovered) {
        state = kStateHover;
    } else if (error) {
        // The state stays kStateNormal here, so the lookup below does not replace this look and
        // the normal border is drawn. errorBackground is declared outside the branch because look
        // points to it until the background is painted.
        errorBackground.Parse(kErrorBackground, ResourceContext());
        look = &errorBackground;
        colour = TColoresIG::F_White();
    }
    if (state != kStateNormal) {
        look = &background[state];
        colour = foreground[state];
    }
    TRectIG inner = outer;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    look->Paint(dc, inner, -1);
    border[state].Paint(dc, outer);

    // This runs before firstVisible is read, so a change it makes to the scroll position counts in
    // this same paint.
    EnsureCaretVisible();
    // Leaving here is fine for the clip stack, as nothing has been pushed yet; the background and
    // border are already drawn.
    if (!engine || area.right <= area.left || area.bottom <= area.top) return;
    const DString shown = ShownText();
    const int n = shown.strlen();
    const int first = std::clamp(firstVisible, 0, n);
    const bool endAligned = EndAligned();
    const int format = endAligned ? (kTextVCentre | kTextRight) : kTextVCentre;
    // Selection and caret swap the normal state's two colours, whatever state the box is in.
    const TColorIG selectionColour = foreground[kStateNormal];
    const TColorIG selectedTextColour = background[kStateNormal].colour;
    dc.SetPen(colour, 1);
    dc.PushClipRect(area);

    const DString visible = Part(shown, first, n);
    TRectIG textRect = area;
    engine->DrawText(dc, font, colour, nullptr, visible, textRect, format, -1);

    // Selection band: positions counted in the shown text.
    int lo = 0, hi = 0;
    if (enabled && SelectionRange(lo, hi)) {
        const int count = visible.strlen();
        // The range becomes relative to the first visible position and is cut to what is shown.
        // With first 3, a selection from 1 to 6 gives 0 to 3; one wholly before first gives 0 to 0
        // and draws nothing.
        const int a = std::clamp(lo - first, 0, count);
        const int z = std::clamp(hi - first, 0, count);
        if (a != z) {
            int x0 = area.left + TextWidth(visible, 0, a);
            int x1 = std::min(area.right, area.left + TextWidth(visible, 0, z));
            if (endAligned) {
                // Mirroring swaps the ends as well: in an area from 10 to 110, a band from 20 to
                // 50 becomes 70 to 100.
                const int m0 = area.left + area.right - x1;
                x1 = area.left + area.right - x0;
                x0 = m0;
            }
            TRectIG band(x0, area.top, x1, area.bottom);
            dc.SetBrush(selectionColour);
            dc.Rectangle(band);
            // A mirrored number box counts its positions from the end of the stored text.
            const DString selected = Mirrored() ? Part(shown, n - hi, n - lo) : Part(visible, a, z);
            // The band has covered the text drawn before, so the selected part is drawn again,
            // from the band's own left edge even when the box is end-aligned.
            engine->DrawText(dc, font, selectedTextColour, nullptr, selected, band, kTextVCentre, -1);
        }
    }

    // Caret: only on a focused box (or alwaysShowCursor) while the window has the keyboard focus.
    if (enabled && (focused || alwaysShowCursor) && engine->IsWindowFocused()) {
        const int c = std::clamp(caret, 0, n);
        // Both widths are taken from the shown text, so a masked box places its caret by the
        // asterisks.
        const int offset = TextWidth(shown, 0, c) - TextWidth(shown, 0, first);
        // The overwrite caret is drawn whatever caretVisible says; only the thin line below
        // depends on it.
        if (overwrite) {
            // At the end of the text a space stands in, which gives the block a width. Elsewhere
            // at least one byte is taken.
            const DString under = c < n ? Part(shown, c, std::max(c + 1, NextCharacter(c))) : DString(" ");
            const int w = TextWidth(under, 0, under.strlen());
            TRectIG box = endAligned ? TRectIG(area.right - offset - w, area.top, area.right - offset, area.bottom)
                                     : TRectIG(area.left + offset, area.top, area.left + offset + w, area.bottom);
            dc.SetBrush(selectionColour);
            dc.SetPen(selectionColour, 1);
            if (overwriteSimple) {
                // With area.bottom at 40 the bar runs from 35 to 37 and leaves the character above
                // it readable.
                dc.Rectangle(TRectIG(box.left + 1, area.bottom - kBarTop, box.right, area.bottom - kBarBottom));
            } else {
                dc.Rectangle(box);
                engine->DrawText(dc, font, selectedTextColour, nullptr, under, box, kTextVCentre, -1);
            }
        } else if (caretVisible) {
            // The extra pixel keeps the line's position inside the clipped area when the caret
            // stands at either edge.
            const int d = offset + 1;
            const int xLine = endAligned ? area.right - d : area.left + d;
            dc.SetPen(selectionColour, kCaretWidth);
            dc.MoveTo(xLine, area.top);
            dc.LineTo(xLine, area.bottom - 1);
        }
    }
    dc.PopClipRect();
}
