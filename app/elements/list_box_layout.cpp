// The list box's geometry and painting (see list_box.h): item height, grid columns, item cells, the
// embedded scroll bar's lengths, EnsureItemVisible, and the list, item frame and item paints.
//
// Rows are one item height plus the inner padding apart; a row height below 1 counts as 1, so that a
// zero or negative list scale or minimum item height never divides by zero. A grid has as many columns as
// cells of minimumItemWidth x listScale fit, at least one. Once an item with its own height is met, the
// following items stack by the sum of the heights before them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/elements/list_box.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

using namespace widgets;

namespace {

// The text measured for the item height.
constexpr char kHeightSample[] = "A";
constexpr int kSampleWidth = 100;
// Share of the item height one indentation level takes; "zunda" skins indent less.
constexpr float kIndentShare = 0.5f;
constexpr float kZundaIndentShare = 0.1f;
// Share of the content height a vector check box and a vector image beside a label take.
constexpr float kVectorCheckBoxShare = 0.6f;
constexpr int kVectorImageTenths = 7;
// Text flags of the item texts.
constexpr int kOneLineFlags = kTextEllipsis | kTextVCentre | kTextSingleLine;
constexpr int kWrappedFlags = kTextEllipsis | kTextVCentre | kTextWordBreak;

// Saturates where a plain cast would be undefined: 3e9 becomes INT32_MAX and NaN, the one value
// unequal to itself, becomes 0. The NaN test comes first because both range tests are false for
// NaN, which would then reach the cast.
int32_t Clamp32(double v) {
    if (!(v == v)) return 0;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Two spellings of the title are matched, and without current skin settings the answer is false.
bool ZundaTitle() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s && (s->title == "Zunda" || s->title == "zunda");
}

bool Positive(const TRectIG& r) {
    return r.Width() > 0 && r.Height() > 0;
}

} // namespace

// ---- Geometry

bool TPDAUIEngineElementListBox::IsGrid() const {
    // Tests the scaled width, so a zero or negative listScale also turns the grid off, whatever
    // minimumItemWidth is.
    return float(minimumItemWidth) * listScale > 0.0f;
}

// PaintItemFrame asks this so that a selected item can drop its focus look while such a bar is
// held.
bool TPDAUIEngineElementListBox::KineticBar() const {
    return scrollBar.visible &&
           (scrollBar.effectiveMode == kScrollModeIScroll || scrollBar.effectiveMode == kScrollModeIScroll3);
}

// The sum is made in 64 bits so that a height saturated at INT32_MAX cannot wrap to a negative
// when the padding is added. An item height of 40 with padding 4 gives 44.
int TPDAUIEngineElementListBox::RowHeight() const {
    const int64_t h = int64_t(itemHeight) + padding.innerPixels;
    return h < 1 ? 1 : h > INT32_MAX ? INT32_MAX : int(h);
}

// Each cell is counted with one gap and a visible bar's width is taken off first: content 320, bar
// 10, cells of 100 and a gap of 4 give floor(310 / 104) = 2 columns.
int TPDAUIEngineElementListBox::Columns(int contentWidth) const {
    const float f = float(minimumItemWidth) * listScale;
    if (!(f > 0.0f)) return 1;
    const int bar = scrollBar.visible ? scrollBar.width : 0;
    const float cell = float(padding.innerPixels) + f;
    if (!(cell > 0.0f)) return 1;
    const double columns = std::floor(double(contentWidth - bar) / double(cell));
    // More columns than pixels cannot be shown.
    const double most = std::max(1, contentWidth);
    // The lower bound covers a content narrower than the bar, and max(1, contentWidth) keeps the
    // upper bound from falling below it, which std::clamp requires. Callers divide by the result,
    // so it must stay at least 1.
    return int(std::clamp(columns, 1.0, most));
}

// Relative to the element's own corner; Paint shifts it to the place painted. The normal border is
// used in whatever state the list is, so the items don't move when focus or enabling changes the
// border.
TRectIG TPDAUIEngineElementListBox::ContentRect() const {
    const TPDAUIEngineBorder& b = border[kStateNormal];
    return TRectIG(b.LeftWidth() + padding.leftPixels, b.TopWidth() + padding.topPixels,
                   width - b.RightWidth() - padding.rightPixels, height - b.BottomWidth() - padding.bottomPixels);
}

// Splits what is left after the gaps between columns, the item margins (once per row, not per
// cell) and a bar that doesn't float. Content 320, 3 columns, gap 4, margins 2 + 2 and no bar give
// (320 - 8 - 4) / 3 = 102, the fraction dropped. columns must be at least 1, as Columns returns
// it.
int TPDAUIEngineElementListBox::CellWidth(int contentWidth, int columns) const {
    int s = 0;
    if (scrollBar.visible && !scrollBar.showFloating) s = scrollBar.width + padding.rightPixels;
    const int64_t w = int64_t(contentWidth) - int64_t(columns - 1) * padding.innerPixels - s - itemMargin.rightPixels -
                      itemMargin.leftPixels;
    return Clamp32(double(w) / columns);
}

// The order matters: the item height comes first, since the bar's content height and line step
// derive from it through RowHeight, and the bar's visibility comes last, from the two heights
// compared.
void TPDAUIEngineElementListBox::SetBounds(int x, int y, int w, int h) {
    TPDAUIEngineElement::SetBounds(x, y, w, h);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    if (IsHorizontal()) {
        // A horizontal list takes its item height from its own height and uses no bar, so the
        // measuring below is skipped.
        scrollBar.visible = 0;
        const int ih = height - b.TopWidth() - b.BottomWidth() - padding.topPixels - padding.bottomPixels;
        itemHeight = Clamp32(std::max(double(ih) * listScale, double(minimumHeight)));
        return;
    }
    // Without an engine nothing can be measured, and the font size stands in for the line height.
    const int textHeight = engine ? engine->MeasureText(font, DString(kHeightSample), kSampleWidth, 0).cy : font.size;
    // With text 16, a description, margins 2 + 2 and paddings 4 + 4 this is 2 + 32 + 2 + 4 + 4 + 2
    // = 46. Adding in 64 bits avoids overflow before the clamp.
    const int64_t ih = int64_t(itemMargin.bottomPixels) + (showDescription ? 2 : 1) * int64_t(textHeight) +
                       itemMargin.topPixels + itemPadding.bottomPixels + itemPadding.topPixels + 2;
    // Converted afresh from the written value on each layout, so results don't build on an earlier
    // conversion; a negative result counts as no minimum.
    const int converted = ConvertSize(minimumItemHeightWritten, minimumItemHeightUnit);
    minimumItemHeight = converted < 0 ? 0 : converted;
    // Both candidates are scaled before they are compared: at scale 1.5 a minimum of 50 gives 75
    // and beats a measured 46, which gives 69.
    itemHeight = Clamp32(std::max(double(minimumItemHeight) * listScale, double(ih) * listScale));

    TPDAUIEngineElementVScrollBar& bar = scrollBar;
    const int barWidth = bar.minimumWidth;
    // In the list's own coordinates, against the inner edge of the right border; Paint adds the
    // list's position when it draws the bar.
    bar.SetBounds(width - barWidth - b.RightWidth() - bar.margin.rightPixels,
                  bar.margin.topPixels + padding.topPixels + b.TopWidth(), barWidth,
                  height - bar.margin.topPixels - padding.topPixels - b.BottomWidth() - b.TopWidth() -
                      bar.margin.bottomPixels - padding.bottomPixels);
    const int visibleItems = CountVisibleItems();
    const int columns = Columns(ContentRect().Width());
    // Rounds up so that a part-filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3
    // rows.
    const int64_t rows = (int64_t(visibleItems) + columns - 1) / columns;
    bar.contentHeight = Clamp32(double(rows) * RowHeight());
    bar.viewHeight = height - b.BottomWidth() - b.TopWidth() - padding.bottomPixels - padding.topPixels;
    // A smooth-scrolling bar keeps its own step; otherwise one line step moves by one row.
    if (!bar.smoothScroll) bar.lineStep = RowHeight();
    // The test against 0 keeps the bar hidden for an empty list whose view height is negative,
    // where 0 > viewHeight would hold.
    bar.visible = bar.contentHeight > 0 && bar.contentHeight > bar.viewHeight ? 1 : 0;
}

// The paddings are recomputed first because the frame is summed from them. itemHeight is taken as
// it stands; nothing is measured here.
int TPDAUIEngineElementListBox::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const int frame = b.TopWidth() + b.BottomWidth() + padding.topPixels + padding.bottomPixels;
    int64_t h = 0;
    if (IsHorizontal()) {
        h = int64_t(itemHeight) + frame;
    } else {
        int columns = 1;
        const float f = float(minimumItemWidth) * listScale;
        if (f > 0.0f && float(padding.innerPixels) + f > 0.0f) {
            // Same rule as Columns, but worked out from the width on offer instead of the
            // element's present width, and with no bar width taken off.
            const double c = std::floor(double(availableWidth - padding.leftPixels - padding.rightPixels) /
                                        double(float(padding.innerPixels) + f));
            columns = int(std::clamp(c, 1.0, double(std::max(1, availableWidth))));
        }
        const int64_t rows = (int64_t(CountVisibleItems()) + columns - 1) / columns;
        // 7 items in 3 columns with rows of 44 and a frame of 10 give 3 x 44 + 10 = 142.
        h = rows * RowHeight() + frame;
    }
    int result = Clamp32(double(h));
    // The minimum is applied last, so it wins when it is larger than the maximum.
    if (result > maximumHeight) result = maximumHeight;
    if (result < minimumHeight) result = minimumHeight;
    return result;
}

// v counts visible items, not list indexes, and columns must be at least 1. With 3 columns v = 7
// lies in row 2, column 1. The cell is relative to the element's corner, already scrolled, and
// laid out for rows of the common itemHeight, so it must stay in step with the placing in Paint.
TRectIG TPDAUIEngineElementListBox::HitCell(int v, int columns) const {
    const TRectIG C = ContentRect();
    const int cellWidth = CellWidth(C.Width(), columns);
    const int row = v / columns;
    const int col = v % columns;
    const int64_t l = int64_t(C.left) + itemMargin.leftPixels + int64_t(col) * (padding.innerPixels + cellWidth);
    const double offset = double(row) * (double(padding.innerPixels) + itemHeight);
    const int32_t t = Clamp32(double(C.top) + itemMargin.topPixels + offset - scrollBar.position);
    return TRectIG(Clamp32(double(l)), t, Clamp32(double(l) + cellWidth),
                   Clamp32(double(t) + itemHeight - itemMargin.bottomPixels - itemMargin.topPixels));
}

// Moves the scroll position only as far as needed to show the item, then treats the first and last
// items apart. It relies on the view and content heights that SetBounds left in the bar. A
// horizontal list, or an item without a visible index, goes back to the start.
void TPDAUIEngineElementListBox::EnsureItemVisible(int index) {
    const int v = VisibleIndexOf(index);
    if (v == -1 || IsHorizontal()) {
        scrollBar.position = 0.0f;
        return;
    }
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const int columns = Columns(ContentRect().Width());
    const int64_t rows = (int64_t(CountVisibleItems()) + columns - 1) / columns;
    const int rowHeight = RowHeight();
    const double rowTop = double(v / columns) * rowHeight + itemMargin.topPixels;
    // Whole rows that fit, a cut one not counted: height 210, border 1, paddings 4 + 4 and rows of
    // 44 give 200 / 44 = 4.
    const int64_t pageRows = (int64_t(height) - 2 * b.width - padding.bottomPixels - padding.topPixels) / rowHeight;
    const int64_t pageItems = pageRows * columns;
    // The position that makes the item's row the last whole one on the page. For v = 20, 3 columns
    // and 4 rows per page: ceil((20 - 12 + 1) / 3) = 3 rows, so 132; rows 3 to 6 then show, and v
    // = 20 is in row 6.
    const auto lastRowOfPage = [&] { return float(std::ceil(double(v - pageItems + 1) / columns) * rowHeight); };
    float position = scrollBar.position;
    if (rows <= pageRows) position = 0.0f;
    const double top = rowTop + b.TopWidth() + padding.topPixels;
    if (top < position) {
        // The item lies above the view, so its row becomes the first one shown.
        position = float(double(v / columns) * rowHeight);
    } else if (top > double(scrollBar.viewHeight) + position - itemHeight) {
        // The item's top is too low for a full item height to fit below it, so its row becomes the
        // last one shown.
        position = lastRowOfPage();
    }
    // Stops the page from running past the last row: at position 176, 4 rows of 44 reach 352,
    // beyond the 308 of 7 rows.
    if (pageRows <= rows && double(pageRows) * rowHeight + position > double(rows) * rowHeight)
        position = lastRowOfPage();
    // The last item scrolls to the very end of the content, its bottom margin included, and the
    // first to 0, whatever was worked out above. Both tests use the index in the whole list,
    // hidden items counted.
    if (index == items.Count() - 1 && pageRows < rows) {
        position = float(double(scrollBar.contentHeight) - (height - padding.bottomPixels - padding.topPixels) +
                         itemMargin.bottomPixels);
    } else if (index == 0) {
        position = 0.0f;
    }
    scrollBar.position = position;
}

// Resolves the automatic alignment from the skin's direction. The painting helpers read
// effectiveAlign, so this must run before items are painted.
void TPDAUIEngineElementListBox::ComputeEffectiveAlign() {
    effectiveAlign = align == kAlignAuto ? (SkinRightToLeft() ? kAlignEnd : kAlignStart) : align;
}

// A bar that isn't shown must not swallow the wheel, so the base class gets it then.
int TPDAUIEngineElementListBox::OnMouseWheel(int x, int y, int amount) {
    if (scrollBar.visible) return scrollBar.OnMouseWheel(x, y, amount);
    return TPDAUIEngineElement::OnMouseWheel(x, y, amount);
}

// ---- Painting

void TPDAUIEngineElementListBox::Paint(IDC& dc, int x, int y) {
    // With this set, PaintItemFrame gives a selected item that isn't pressed the focus look even
    // while the list itself has no focus.
    focusSelectedItemAlways = 1;
    const TRectIG R(x + left, y + top, x + left + width, y + top + height);
    const int state = !enabled ? kStateDisabled : IsFocused() ? kStateFocus : kStateNormal;
    // The background fills the area within the current state's border, and the border is then
    // drawn around the full rectangle.
    TRectIG inside = R;
    TPDAUIEngineBorder::DeflateRect(inside, border[state]);
    background[state].Paint(dc, inside, -1);
    border[state].Paint(dc, R);
    // The scroll step comes before the items are placed, so they use this frame's position.
    // Without a bar a leftover offset would push items out of view with no means of scrolling
    // back, hence the reset.
    if (scrollBar.visible) {
        scrollBar.StepScroll();
    } else {
        scrollBar.position = 0.0f;
    }
    ComputeEffectiveAlign();
    // Pixels per level, used by PaintItem: an item height of 40 gives 20, or 4 with the smaller
    // share.
    indentStep = int(float(itemHeight) * (ZundaTitle() ? kZundaIndentShare : kIndentShare));

    TRectIG C = ContentRect();
    C = TRectIG(C.left + R.left, C.top + R.top, C.right + R.left, C.bottom + R.top);
    // Items partly scrolled out are cut at the content's edge.
    dc.PushClipRect(C);
    if (IsHorizontal()) {
        for (int i = 0; i < items.Count(); ++i) {
            TListBoxItem& item = *items.Elemento(i);
            // The slot comes from the index, so a hidden item still occupies its place in the row.
            const int64_t l = int64_t(C.left) + itemMargin.leftPixels + int64_t(i) * (itemWidth + padding.innerPixels);
            item.itemRect = TRectIG(Clamp32(double(l)), C.top + itemMargin.topPixels,
                                    Clamp32(double(l) + itemWidth - itemMargin.rightPixels - itemMargin.leftPixels),
                                    C.bottom - itemMargin.bottomPixels);
            if (item.visible && item.itemRect.left < C.right && item.itemRect.right > C.left)
                PaintItem(dc, x, y, item, i, -1);
        }
    } else {
        const int columns = Columns(C.Width());
        const int cellWidth = CellWidth(C.Width(), columns);
        // Counts visible items, so in a vertical list or grid the hidden ones leave no hole.
        int64_t v = 0;
        int64_t stacked = 0; // heights of the visible items so far
        bool ownHeightMet = false;
        for (int i = 0; i < items.Count(); ++i) {
            TListBoxItem& item = *items.Elemento(i);
            if (!item.visible) continue;
            // A negative height means the item has none of its own; 0 counts as an own height.
            const int h = item.height >= 0 ? item.height : itemHeight;
            if (item.height >= 0) ownHeightMet = true;
            const int64_t row = v / columns;
            const int64_t col = v % columns;
            // From the first own height on, this item included, the running sum replaces the row
            // arithmetic. In one column an item of 60 followed by two of the common 40 sits at 0,
            // 60 and 100; the sum holds no inner padding.
            const double offset = ownHeightMet ? double(stacked) : double(row) * (double(padding.innerPixels) + h);
            const int64_t l =
                int64_t(C.left) + itemMargin.leftPixels + col * (int64_t(padding.innerPixels) + cellWidth);
            const int32_t t = Clamp32(double(C.top) + itemMargin.topPixels + offset - scrollBar.position);
            // Stored for items out of view too, so the rectangle of a visible item is current
            // after a paint.
            item.itemRect = TRectIG(Clamp32(double(l)), t, Clamp32(double(l) + cellWidth),
                                    Clamp32(double(t) + h - itemMargin.bottomPixels - itemMargin.topPixels));
            ++v;
            stacked += h;
            // Items wholly outside the content are skipped, which also spares them the Prepare
            // call in PaintItem.
            if (item.itemRect.bottom > C.top && item.itemRect.top < C.bottom) PaintItem(dc, x, y, item, i, -1);
        }
    }
    // Called after the items, so it draws over them; it gets the whole list's rectangle and index
    // -1, but the content clip still applies.
    if (overlayHook) overlayHook(hookContext, dc, R, 0, -1, false, false, false, false, nullptr);
    dc.PopClipRect();
    // Drawn once the clip is gone, since the bar lies against the border and may reach into the
    // right padding.
    if (scrollBar.visible) scrollBar.Paint(dc, x + left, y + top);
}

// Settles on one look for the item, then turns it into separate indexes for background, border and
// text colour. The colour is handed back for PaintItem to use on the check box, image and texts.
void TPDAUIEngineElementListBox::PaintItemFrame(IDC& dc, TListBoxItem& item, int index, TRectIG& rect, TColorIG& colour,
                                                int extra) {
    enum Shown { kNormal, kHover, kPressed, kFocus, kSelectedUnfocused, kDisabled };
    // True for layouts with items side by side, which use the second set of backgrounds.
    const bool h = IsHorizontal() || IsGrid();
    bool focusByRule = false;
    // The look of a selected item: pressed comes first, then the forced focus look, then the
    // list's real focus. It also records in focusByRule that the focus look was forced, which the
    // alpha below depends on.
    const auto selectedRules = [&]() -> Shown {
        if (pressed) return kPressed;
        if (focusSelectedItemAlways) {
            focusByRule = true;
            return kFocus;
        }
        if (!IsFocused() || (KineticBar() && scrollBar.pressed)) return kSelectedUnfocused;
        return kFocus;
    };
    Shown shown = kNormal;
    if (hoverHasPreferenceOverFocused) {
        // In this mode disabled beats the rest, and the hover look covers a selection until the
        // mouse is pressed.
        if (!item.enabled) {
            shown = kDisabled;
        } else if (hoveredIndex == index && !pressed) {
            shown = kHover;
        } else if (selectedIndex == index) {
            shown = selectedRules();
        }
    } else if (selectedIndex == index) {
        // In this mode selection beats hover and hover beats disabled, so a disabled item under
        // the pointer shows the hover look.
        shown = selectedRules();
    } else if (hoveredIndex == index) {
        shown = kHover;
    } else if (!item.enabled) {
        shown = kDisabled;
    }
    int style = kItemNormal;
    int borderStyle = kItemNormal;
    int colourStyle = kItemNormal;
    switch (shown) {
    case kNormal:
        break;
    case kHover:
        style = borderStyle = colourStyle = kItemHover;
        break;
    case kPressed:
        style = borderStyle = colourStyle = kItemPressed;
        break;
    case kFocus:
        style = borderStyle = colourStyle = kItemFocus;
        break;
    case kSelectedUnfocused:
        // Only the border marks the selection here; background and text stay normal.
        borderStyle = kItemFocus;
        break;
    case kDisabled:
        style = borderStyle = colourStyle = kItemDisabled;
        break;
    }
    // The caller's alpha reaches the background only for a forced focus look in a plain vertical
    // list; elsewhere -1 is passed.
    const int alpha = (shown == kFocus && focusByRule && !h) ? extra : -1;
    // The side-by-side backgrounds follow the first five, so the item style values index both runs
    // and must stay below 5.
    itemBackground[style + (h ? 5 : 0)].Paint(dc, rect, alpha);
    const TPDAUIEngineBorder& b = itemBorder[borderStyle];
    // The border is drawn outside the item's rectangle, so a wide one uses up margin or gap
    // instead of content.
    TRectIG framed(rect.left - b.width, rect.top - b.width, rect.right + b.width, rect.bottom + b.width);
    b.Paint(dc, framed);
    colour = itemForeground[colourStyle];
}

namespace {

using TListBox = TPDAUIEngineElementListBox;

// The check box (and its check) at the start of the content C, or at its right; C loses its width.
void PaintItemCheckBox(const TListBox& list, IDC& dc, const TListBox::TListBoxItem& item, TRectIG& C, TColorIG colour,
                       float skinScale) {
    TDibIG& checkBox = *list.checkBoxBitmap;
    const int inner = list.itemPadding.innerPixels;
    // The box is square. A vector one takes its side from the content (height 30 gives 18), a
    // bitmap from its own height times the skin scale (20 at 1.5 gives 30).
    const int s =
        checkBox.es_Vect() ? int(float(C.Height()) * kVectorCheckBoxShare) : int(float(checkBox.AHeight()) * skinScale);
    TRectIG box;
    const int boxTop = C.top + (C.Height() - s) / 2;
    if (list.showCheckBoxAtRight || list.effectiveAlign == kAlignEnd) {
        box = TRectIG(C.right - s, boxTop, C.right, boxTop + s);
        C.right -= s + inner;
    } else {
        box = TRectIG(C.left, boxTop, C.left + s, boxTop + s);
        C.left += s + inner;
    }
    // C has been narrowed by now, so the label keeps its place even when there is nothing to draw.
    if (!Positive(box)) return;
    checkBox.SetForegroundColor(colour);
    dc.StretchDIBits(box, TRectIG(0, 0, checkBox.Width(), checkBox.AHeight()), checkBox, IDC::kRopCopia);
    // The check is stretched over the same box, after it, so it lies on top.
    TDibIG* check = list.checkBitmap;
    if (item.checked && check && Drawable(*check))
        dc.StretchDIBits(box, TRectIG(0, 0, check->Width(), check->AHeight()), *check, IDC::kRopCopia);
}

// Where the image of iw x ih goes beside the label in the content C: at its start, or at its right on the
// image side asked; a vector image takes a square share of the height. right tells which side it took.
TRectIG ItemImageBesideLabel(const TListBox& list, const TDibIG& image, const TRectIG& C, int iw, int ih, bool& right) {
    const bool atEnd = list.effectiveAlign == kAlignEnd;
    // Side 2 is the right in any alignment. Side 4 follows the alignment: right for an end-aligned
    // list, left for a start-aligned one, and mirrorImageSide swaps the two.
    right = list.imageSide == 2 ||
            (list.imageSide == 4 &&
             ((atEnd && !list.mirrorImageSide) || (list.effectiveAlign == kAlignStart && list.mirrorImageSide)));
    TRectIG box;
    if (image.es_Vect()) {
        // A content height of 40 gives a side of 28, placed 6 below the top.
        const int side = C.Height() * kVectorImageTenths / 10;
        const int t = C.top + (C.Height() - side) / 2;
        box = TRectIG(C.left, t, C.left + side, t + side);
    } else {
        box = TRectIG(C.left, C.top + 1, C.left + iw, C.top + 1 + ih);
        if (box.bottom > C.bottom) {
            // Too tall an image is cut to the content and narrowed in proportion. A 60 x 40 image
            // in a height of 30 overflows by 11 with its 1 pixel offset, so it loses int(11 x 1.5)
            // = 16 of width and becomes 44 x 29.
            const int overflow = box.bottom - C.bottom;
            box.bottom = C.bottom;
            if (ih > 0) box.right -= int(double(overflow) * (double(iw) / double(ih)));
        } else if (!list.showDescription) {
            // Centres the image, less the 1 pixel it was already moved down: height 40 and image
            // 20 give 9, so it starts at 10. With a description it stays at the top.
            const int down = (C.Height() - ih) / 2 - 1;
            box.top += down;
            box.bottom += down;
        }
    }
    if (right) {
        const int w = box.Width();
        box.right = C.right;
        box.left = C.right - w;
    }
    return box;
}

// The item's image: centred in the content C without a label, else beside it (C loses its width); a parent
// item's expander over the image's lower left corner. The image's place is kept in the item, its top and
// bottom relative to the origin y.
void PaintItemImage(const TListBox& list, IDC& dc, TListBox::TListBoxItem& item, TRectIG& C, int y, TColorIG colour,
                    float skinScale) {
    TDibIG* image = item.image;
    const TRectIG rot = image->RectRot();
    const float f = list.listScale * skinScale;
    const int iw = Clamp32(double(rot.Width()) * f);
    const int ih = Clamp32(double(rot.Height()) * f);
    // The whole bitmap, in its stored width and height, while the size drawn comes from RectRot.
    const TRectIG source(0, 0, image->Width(), image->AHeight());
    TRectIG box;
    if (!list.showLabel) {
        box = TRectIG(C.left + (C.Width() - iw) / 2, C.top + (C.Height() - ih) / 2, 0, 0);
        box.right = box.left + iw;
        box.bottom = box.top + ih;
        // Trimming the target leaves the source whole, so an image larger than the content is
        // squeezed into it, not cropped.
        box.left = std::max(box.left, C.left);
        box.top = std::max(box.top, C.top);
        box.right = std::min(box.right, C.right);
        box.bottom = std::min(box.bottom, C.bottom);
        if (Positive(box)) dc.StretchDIBits(box, source, *image, IDC::kRopCopia);
    } else {
        bool right = false;
        box = ItemImageBesideLabel(list, *image, C, iw, ih, right);
        if (Positive(box)) {
            image->SetForegroundColor(colour);
            TAdvStetchDIBitsData data;
            data.flags = TAdvStetchDIBitsData::kOrientacion;
            data.alpha = 255;
            dc.StretchDIBits_Adv(box, source, *image, &data);
        }
        // The width is taken off even if the image was not drawn; on the left side 2 more pixels
        // separate it from the label.
        if (right) {
            C.right -= box.Width() + list.itemPadding.innerPixels;
        } else {
            C.left += box.Width() + list.itemPadding.innerPixels + 2;
        }
    }
    TDibIG* expander = list.expanderBitmap;
    if (item.hasChildren && expander && Drawable(*expander)) {
        // The bitmap holds two square frames side by side, collapsed then expanded, so its height
        // is also a frame's width.
        const int frame = expander->AHeight();
        const int side = int(float(frame) * skinScale);
        const TRectIG dst(box.left, box.bottom - side, box.left + side, box.bottom);
        const int sx = item.expanded ? frame : 0;
        if (Positive(dst) && frame > 0)
            dc.StretchDIBits(dst, TRectIG(sx, 0, sx + frame, frame), *expander, IDC::kRopCopia);
    }
    item.imageRect = TRectIG(box.left, box.top - y, box.right, box.bottom - y);
}

// The arrow of an item with more items, at the content's end (its start for a list aligned at the end);
// C loses its width.
void PaintItemMoreArrow(const TListBox& list, IDC& dc, TRectIG& C, float skinScale) {
    const bool atEnd = list.effectiveAlign == kAlignEnd;
    // Start and end alignment each have their own arrow; with another alignment none is drawn.
    TDibIG* arrow = list.effectiveAlign == kAlignStart ? list.moreItemsBitmap
                    : atEnd                            ? list.moreItemsInverseBitmap
                                                       : nullptr;
    // Leaves before C is narrowed, so a missing arrow takes no room.
    if (!arrow || !Drawable(*arrow)) return;
    const int aw = int(float(arrow->Width()) * skinScale);
    const int ah = int(float(arrow->AHeight()) * skinScale);
    const int t = C.top + (C.Height() - ah) / 2;
    TRectIG dst = atEnd ? TRectIG(C.left, t, C.left + aw, t + ah) : TRectIG(C.right - aw, t, C.right, t + ah);
    if (Positive(dst)) dc.StretchDIBits(dst, TRectIG(0, 0, arrow->Width(), arrow->AHeight()), *arrow, IDC::kRopCopia);
    if (atEnd) {
        C.left += aw;
    } else {
        C.right -= aw;
    }
}

// The label, alone (on one line or wrapped) or over the description; the owner's hooks may draw either.
void PaintItemTexts(TListBox& list, IDC& dc, const TListBox::TListBoxItem& item, const TRectIG& C, int index,
                    TColorIG colour) {
    const bool selected = index == list.selectedIndex;
    const bool hovered = index == list.hoveredIndex;
    // Asked before the label's visibility is tested, so the hook also runs for items whose label
    // is hidden and is told so by an argument. Returning true replaces the description as well as
    // the label.
    if (list.labelHook) {
        dc.SetBkMode(1);
        // The hook is handed the stock font, so GetFont is called first when there is none yet.
        if (!list.font.stockFont) list.GetFont();
        if (list.labelHook(list.hookContext, dc, C, 0, index, selected, hovered, !item.enabled, list.showLabel != 0,
                           list.font.stockFont))
            return;
    }
    if (!list.showLabel || !item.showContent || !list.engine) return;
    const int right = (list.effectiveAlign == kAlignEnd || item.alignment == 2) ? kTextRight : 0;
    TPDAUIEngine* engine = list.engine;
    // Either the list or the single item can ask for the description; the label has the full
    // height only if neither does.
    if (!list.showDescription && !item.showDescription) {
        const int flags = (list.showLabelMultilines > 0 ? kWrappedFlags : kOneLineFlags) | right;
        TRectIG r = C;
        engine->DrawText(dc, list.font, colour, nullptr, CasedText(item.label, list.font), r, flags,
                         list.showLabelMultilines);
        return;
    }
    // The two halves meet without a gap, and an odd pixel goes to the description: a height of 41
    // splits into 20 and 21.
    TRectIG upper(C.left, C.top, C.right, C.top + C.Height() / 2);
    engine->DrawText(dc, list.font, colour, nullptr, CasedText(item.label, list.font), upper, kOneLineFlags | right,
                     -1);
    TRectIG lower(C.left, C.top + C.Height() / 2, C.right, C.bottom);
    if (list.descriptionHook && list.descriptionHook(list.hookContext, dc, lower, 1, index, selected, hovered,
                                                     !item.enabled, list.showLabel != 0, nullptr))
        return;
    // Selection comes before disabled and hover here, whatever hoverHasPreferenceOverFocused says,
    // so the description's colour is chosen apart from the frame's look.
    int d = TListBox::kDescNormal;
    if (selected) {
        d = list.pressed ? TListBox::kDescPressed : TListBox::kDescFocus;
    } else if (!item.enabled) {
        d = TListBox::kDescDisabled;
    } else if (hovered) {
        d = TListBox::kDescHover;
    }
    engine->DrawText(dc, list.descriptionFont, list.descriptionForeground[d], nullptr, item.description, lower,
                     kOneLineFlags | right, -1);
}

} // namespace

// Paints from the frame inwards: check box, image and arrow each take their width from C, and the
// texts get the rest, so changing the order moves the parts. item.itemRect must have been set
// beforehand, as Paint does.
void TPDAUIEngineElementListBox::PaintItem(IDC& dc, int /*x*/, int y, TListBoxItem& item, int index, int extra) {
    TColorIG colour;
    PaintItemFrame(dc, item, index, item.itemRect, colour, extra);
    TRectIG C(item.itemRect.left + itemPadding.leftPixels, item.itemRect.top + itemPadding.topPixels,
              item.itemRect.right - itemPadding.rightPixels, item.itemRect.bottom - itemPadding.bottomPixels);
    // The indent is taken from the side the item starts at, so level 2 with a step of 20 moves it
    // by 40; other alignments are not indented.
    if (item.level > 0) {
        const int indent = Clamp32(double(item.level) * indentStep);
        if (effectiveAlign == kAlignStart) C.left = Clamp32(double(C.left) + indent);
        if (effectiveAlign == kAlignEnd) C.right = Clamp32(double(C.right) - indent);
    }
    const float skinScale = SkinScale();
    if ((showCheckBox || item.showCheckBox) && item.showContent && checkBoxBitmap && Drawable(*checkBoxBitmap))
        PaintItemCheckBox(*this, dc, item, C, colour, skinScale);
    // Must come before item.image is read, since the pointer fetched next is the one tested and
    // painted.
    item.Prepare(false);
    TDibIG* image = item.image;
    // A parent item shows its image even with showImage off, because its expander is drawn with
    // the image; hideImages overrides both.
    if ((showImage || item.hasChildren) && !hideImages && image && item.showContent && Drawable(*image))
        PaintItemImage(*this, dc, item, C, y, colour, skinScale);
    if (item.showMoreItems) PaintItemMoreArrow(*this, dc, C, skinScale);
    PaintItemTexts(*this, dc, item, C, index, colour);
}
