// The box layouts that are not simple rows or columns: Flow, Absolute, Stack and StackInverted,
// VerticalScroll, Table, the two card layouts and Auto (see box.h; the common frame and the terms are in
// box_layout.cpp). Grid divisions take at least one column and one row, so no layout value divides by 0;
// counts from the page multiply sizes in 64 bits or doubles, and results come back within the layout bound.
#include <algorithm>
#include <cmath>

#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/element_base/size_units.h"

namespace {

// The speed factor a box gives its scroll bar.
constexpr int kBoxScrollSpeedFactor = 51;

// Columns and rows of the Auto layout by child count: 1, 2, 3 or 4, 5 or 6, other.
void AutoGrid(int count, int& columns, int& rows) {
    if (count == 1) {
        columns = rows = 1;
    } else if (count == 2) {
        columns = 1, rows = 2;
    } else if (count == 3 || count == 4) {
        columns = rows = 2;
    } else if (count == 5 || count == 6) {
        columns = 2, rows = 3;
    } else {
        // A count of 0 also lands here, so both results are at least 1 and LayoutAuto can divide
        // by them.
        columns = rows = 3;
    }
}

} // namespace

// ---- Flow: rows left to right that wrap

void TPDAUIEngineElementBox::LayoutFlow(int W, int H) {
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    const int count = children.Count();
    // x and y are the cursor for the next child and rowStart is the first child of the open row.
    // Children are placed at the left and top of their row first; finishRow moves them once the
    // row's full width and height are known.
    int x = pL;
    int y = pT;
    int rowHeight = 0;
    int rowStart = 0;
    auto finishRow = [&](int end) {
        // x still holds the closed row's end, including the inner spacing added after its last
        // child. With W 200, pR 10 and x 150, free is 40: end packing shifts the row by 40, center
        // by 20. A row wider than the box gives a negative free and is not shifted.
        const int free = W - pR - x;
        const int shift = free > 0 ? (pack == kAlignEnd ? free : pack == kAlignCenter ? free / 2 : 0) : 0;
        for (int i = rowStart; i < end; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->left = LayoutSum(c->left, shift);
            if (align == kAlignEnd) c->top = LayoutSum(c->top, int64_t(rowHeight) - c->height);
            if (align == kAlignCenter) c->top = LayoutSum(c->top, (int64_t(rowHeight) - c->height) / 2);
        }
    };
    for (int i = 0; i < count; ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        c->RecomputeMarginsPaddings();
        const int mL = c->margin.leftPixels, mT = c->margin.topPixels, mR = c->margin.rightPixels;
        const int mB = c->margin.bottomPixels;
        // The preferred width is asked for with the height the box could offer, and the height
        // below with the width it could offer, so neither depends on where the row cursor stands.
        const int w = c->GetPreferredWidth(H - 2 * b - mB - mT - pB - pT);
        const int h = c->GetPreferredHeight(W - 2 * b - mR - mL - pR - pL);
        // rowHeight is 0 until a child with height stands in the row, so a child wider than the
        // box is still placed at the start of the first row instead of wrapping away from an empty
        // one.
        if (x + mL + mR + w > W - pR && rowHeight != 0) {
            // The row must be closed before x, rowStart and rowHeight are reset, because finishRow
            // reads all three.
            finishRow(i);
            y = LayoutSum(y, int64_t(rowHeight) + pI);
            x = pL;
            c->SetBounds(pL + mL, y + mT, w, h);
            rowStart = i;
            rowHeight = 0;
        } else {
            c->SetBounds(x + mL, y + mT, w, h);
        }
        // The size is read back from the child after SetBounds, not taken from w and h, so the row
        // follows the size the child really has.
        rowHeight = std::max(rowHeight, mT + c->GetHeight() + mB);
        x = LayoutSum(x, int64_t(mL) + c->GetWidth() + mR + pI);
    }
    // The loop closes a row only when a later child wraps, so the last row is still open here.
    finishRow(count);
}

// ---- Absolute and Stack

void TPDAUIEngineElementBox::LayoutAbsolute() {
    for (int i = 0; i < children.Count(); ++i) {
        // Each visible child is handed its own current bounds: nothing moves, and margins, padding
        // and the box's size play no part.
        TPDAUIEngineElement* c = children[i];
        if (c->visible) c->SetBounds(c->left, c->top, c->GetWidth(), c->GetHeight());
    }
}

// Gives every visible child the same rectangle, the box less border, padding and that child's
// margins, so they lie on top of each other. With W 100, border 1, padding 5 and margins 2, left
// is 8 and width is 84.
void TPDAUIEngineElementBox::LayoutStack(int W, int H) {
    const int b = BorderWidth();
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        c->RecomputeMarginsPaddings();
        const TPDAUIEngineMargin& m = c->margin;
        c->SetBounds(b + padding.leftPixels + m.leftPixels, b + padding.topPixels + m.topPixels,
                     W - 2 * b - m.leftPixels - m.rightPixels - padding.leftPixels - padding.rightPixels,
                     H - 2 * b - m.topPixels - m.bottomPixels - padding.topPixels - padding.bottomPixels);
    }
}

// ---- VerticalScroll: a column that may be taller than the box, with its scroll bar

void TPDAUIEngineElementBox::LayoutVerticalScroll(int W, int H) {
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    const int count = children.Count();
    // Lays the column out narrowed by barWidth, the designated child taking extra height; the cursor.
    auto column = [&](int barWidth, const TPDAUIEngineElement* designated, int extra) {
        // The lambda may run twice in one layout. It recomputes every position from the top, so a
        // later pass simply replaces the bounds of the earlier one. The returned cursor includes
        // the inner spacing after the last visible child.
        int y = b + pT;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            const TPDAUIEngineMargin& m = c->margin;
            const int availW = W - 2 * b - barWidth - m.rightPixels - m.leftPixels - pR - pL;
            const int h = c->GetPreferredHeight(availW) + (c == designated ? extra : 0);
            c->SetBounds(b + pL + m.leftPixels, y + m.topPixels, availW, h);
            y = LayoutSum(y, int64_t(m.topPixels) + c->GetHeight() + m.bottomPixels + pI);
        }
        return y;
    };
    // The first pass uses the full width and no extra height; its result decides whether the bar
    // is needed at all.
    int y = column(0, nullptr, 0);
    TPDAUIEngineScrollBarBase* bar = scrollBar;
    // The bar's minimum content height can bring the bar up even when the children alone would
    // fit.
    if (bar) y = std::max(y, bar->minimumContentHeight);
    if (y > H && bar) {
        const TPDAUIEngineBorder& bd = border[kStateNormal];
        bar->RecomputeMarginsPaddings();
        const TPDAUIEngineMargin& bm = bar->margin;
        bar->SetBounds(W - bar->minimumWidth - bd.RightWidth() - bm.rightPixels, bd.TopWidth() + bm.topPixels,
                       bar->minimumWidth, H - bm.topPixels - bm.bottomPixels - bd.TopWidth() - bd.BottomWidth());
        // The cursor started below the top padding and ends one inner spacing past the last child,
        // so both are taken off again.
        bar->contentHeight = y - pI - pT;
        bar->viewHeight = H - 2 * b - pB - pT;
        bar->speedFactor = kBoxScrollSpeedFactor;
        bar->visible = 1;
        bar->isFocusable = bar->effectiveMode == kScrollModeSimple && count <= 1;
        // A bar beside the content takes width from the children, and narrower children may want
        // another height. The column is therefore laid out again and the content height measured
        // anew; under an overlay bar the first pass stands.
        if (!scrollBarOverlay) {
            const int narrowed = column(bar->GetWidth(), nullptr, 0);
            bar->contentHeight = std::max(narrowed, bar->minimumContentHeight) - pI - pT;
            bar->viewHeight = H - 2 * b - pB - pT;
        }
        // An overflowing column has no height left to share out, so the flex step below is
        // skipped.
        return;
    }
    if (bar) bar->visible = 0;
    if (underflowY == kOverflowFlexFirstChild || underflowY == kOverflowFlexLastChild) {
        TPDAUIEngineElement* designated = nullptr;
        // For the first child the loop stops at the first visible one; for the last child it runs
        // on, and the final visible one remains. With none visible, designated stays null and no
        // second pass is made.
        for (int i = 0; i < count; ++i) {
            if (!children[i]->visible) continue;
            designated = children[i];
            if (underflowY == kOverflowFlexFirstChild) break;
        }
        // y - pI is the bottom of the content. With H 300, border 1, pB 5, pI 10 and y 204, the
        // content ends at 194 and the designated child grows by 100. Without a bar a column that
        // is too tall also gets here; the extra is then negative and shrinks that child.
        if (designated) column(0, designated, H - b - pB - (y - pI));
    }
}

// ---- Table

void TPDAUIEngineElementBox::LayoutTable(int W, int H) {
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    // Column and row counts come from page text; fewer than one would divide by zero.
    const int columns = std::max(1, layoutColumns);
    const int rows = std::max(1, layoutRows);
    const int innerW = LayoutSum(int64_t(W) - 2 * b - int64_t(columns - 1) * pI - pL, -int64_t(pR));
    const int innerH = LayoutSum(int64_t(H) - 2 * b - int64_t(rows - 1) * pI - pT, -int64_t(pB));
    // Column widths are whole pixels rounded down, while row heights stay fractional. With innerW
    // 302 and 3 columns, cellW is 100 and 2 pixels are left over.
    const int cellW = int(std::floor(double(innerW) / double(columns)));
    const float rowH = float(innerH) / float(rows);
    const float firstRowH = float(innerH) - rowH * float(rows) + rowH;
    int x = b + pL;
    int y = b + pT;
    int row = 0;
    int col = 0;
    float tallest = 0.0f;
    // The first child starts after the skipped cells, counted row by row: 7 skipped cells in 3
    // columns give row 2, column 1. Zero or a negative count starts at the first cell.
    if (layoutTableSkipCells > 0) {
        row = layoutTableSkipCells / columns;
        col = layoutTableSkipCells % columns;
        x = LayoutSum(x, (int64_t(cellW) + pI) * col);
        y = LayoutPixels(double(float(y) + (float(pI) + rowH) * float(row)));
    }
    const int count = children.Count();
    for (int i = 0; i < count; ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        c->RecomputeMarginsPaddings();
        const TPDAUIEngineMargin& m = c->margin;
        float cellH = rowH;
        // In a table of one row both tests hold, and the second one decides.
        if (row == 0) cellH = firstRowH;
        if (row == rows - 1) cellH = float(innerH - y);
        if (layoutTableOnCellOverflowYResizeCell) {
            const int p =
                c->GetPreferredHeight(LayoutSum(int64_t(cellW) * c->colspan - m.rightPixels, -int64_t(m.leftPixels)));
            // The cell grows to the child's preferred height but never drops below the row's
            // share, cut to whole pixels: a share of 33.3 becomes 50 for a child wanting 50, and
            // 33 for one wanting 20. tallest keeps the row's maximum, which later moves y.
            cellH = cellH > float(p) ? float(int(cellH)) : float(p);
            tallest = std::max(tallest, cellH);
        }
        const int cellWidth = LayoutSum(int64_t(cellW) * c->colspan - m.leftPixels, -int64_t(m.rightPixels));
        // A child spanning rows also covers the spacing between them: rowspan 2, cellH 40 and pI 5
        // give 85, less its top and bottom margins.
        c->SetBounds(x + m.leftPixels, y + m.topPixels, cellWidth,
                     LayoutPixels(double(float(int64_t(pI) * (int64_t(c->rowspan) - 1)) + float(c->rowspan) * cellH -
                                         float(m.topPixels) - float(m.bottomPixels))));
        x = LayoutSum(x, int64_t(cellW) * c->colspan + pI);
        // The column is capped at the column count, so a colspan reaching past the last column
        // just ends the row.
        col = int(std::min<int64_t>(int64_t(col) + c->colspan, columns));
        if (col >= columns) {
            if (innerW - x > 0) c->SetBounds(c->left, c->top, c->width + innerW - x, c->height);
            x = b + pL;
            const float rowHeight = layoutTableOnCellOverflowYResizeCell ? tallest : cellH;
            // The child that completes the row decides the step down: its rowspan multiplies both
            // the spacing and the row height, and advances row below by the same number.
            y = LayoutPixels(double(float(y) + float(int64_t(c->rowspan) * pI) + float(c->rowspan) * rowHeight));
            row = int(std::min<int64_t>(int64_t(row) + c->rowspan, rows));
            col = 0;
            tallest = 0.0f;
        }
    }
    // row still 0 with columns to spare means the first row was never filled, so the table is one
    // partial row that can be aligned as a whole. With 4 columns, 2 used and cellW 50, free is
    // 100: center shifts by 50, end by 100.
    if (row == 0 && col < columns) {
        const int64_t free = int64_t(columns - col) * cellW;
        const int shift = LayoutSum(align == kAlignCenter ? free / 2 : align == kAlignEnd ? free : 0, 0);
        if (shift != 0) {
            for (int i = 0; i < count; ++i)
                if (children[i]->visible) children[i]->left = LayoutSum(children[i]->left, shift);
        }
    }
}

// ---- Cards

void TPDAUIEngineElementBox::LayoutCardVertical(int W, int H) {
    // An index past the end falls back to the last child; an empty box gets -1. The loop below
    // lays out every visible child whatever the index is.
    if (layoutCardIndex > children.Count() - 1) layoutCardIndex = children.Count() - 1;
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels;
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        c->RecomputeMarginsPaddings();
        const TPDAUIEngineMargin& m = c->margin;
        const int availH = H - 2 * b - m.bottomPixels - m.topPixels - pB - pT;
        const int full = W - 2 * b - m.rightPixels - m.leftPixels - pR - pL;
        // A child with flex 0 keeps its preferred width and is then placed by pack; others fill
        // the width, which leaves center packing nothing to shift.
        const int w = c->flex == 0 ? c->GetPreferredWidth(availH) : full;
        c->SetBounds(b + pL + m.leftPixels, b + pT + m.topPixels, w, availH);
        if (pack == kAlignEnd) c->left = W - b - pR - m.rightPixels - w;
        if (pack == kAlignCenter) c->left += (full - w) / 2;
    }
}

// Lays out only the child at layoutCardIndex, without looking at its visible flag. Its width
// always fills the box; align decides its height and vertical place.
void TPDAUIEngineElementBox::LayoutCardHorizontal(int W, int H) {
    if (layoutCardIndex > children.Count() - 1) layoutCardIndex = children.Count() - 1;
    // Catches the -1 an empty box gets above, as well as a negative index set beforehand, before
    // children is indexed.
    if (layoutCardIndex < 0) return;
    TPDAUIEngineElement* card = children[layoutCardIndex];
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels;
    card->RecomputeMarginsPaddings();
    const TPDAUIEngineMargin& m = card->margin;
    const int availW = W - 2 * b - m.rightPixels - m.leftPixels - pR - pL;
    const int fullH = H - 2 * b - m.bottomPixels - m.topPixels - pB - pT;
    // Only the start, center and end cases use h; stretch takes the full height even when flex is
    // 0.
    const int h = card->flex == 0 ? card->GetPreferredHeight(availW) : fullH;
    const int x = b + pL + m.leftPixels;
    switch (align) {
    case kAlignStretch:
        card->SetBounds(x, b + pT + m.topPixels, availW, fullH);
        break;
    case kAlignStart:
        card->SetBounds(x, b + pT + m.topPixels, availW, h);
        break;
    case kAlignCenter:
        // Half the card's height is taken from the middle of the inner area: with H 200, h 50 and
        // no border, padding or margins, the top is 75.
        card->SetBounds(x, (H - 2 * b - pB - pT) / 2 - h / 2 + m.topPixels + b + pT, availW, h);
        break;
    case kAlignEnd:
        card->SetBounds(x, H - m.topPixels - b - h - pB, availW, h);
        break;
    // With any other align value the card keeps the bounds it had.
    default:
        break;
    }
}

// ---- Auto: a grid sized from the number of children

void TPDAUIEngineElementBox::LayoutAuto(int W, int H) {
    const int count = children.Count();
    // This overwrites the box's own layoutColumns and layoutRows on each layout. Hidden children
    // count toward the grid size, though the loop below gives them no cell.
    AutoGrid(count, layoutColumns, layoutRows);
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    const double cellW = (double(W) - 2.0 * b - (layoutColumns - 1.0) * pI - pL - pR) / layoutColumns;
    const double cellH = (double(H) - 2.0 * b - (layoutRows - 1.0) * pI - pT - pB) / layoutRows;
    // The cursor keeps its fractions and is converted to pixels only for each SetBounds, so
    // rounding does not add up along a row: three columns over 100 pixels without spacing start at
    // 0, 33.33 and 66.67.
    double x = b + pL;
    double y = b + pT;
    int col = 0;
    for (int i = 0; i < count; ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        c->RecomputeMarginsPaddings();
        const TPDAUIEngineMargin& m = c->margin;
        int w = LayoutPixels(cellW - m.leftPixels - m.rightPixels);
        if (i == count - 1) w = LayoutPixels(double(W) - 2.0 * b - pR - pL - x + pR); // the last child runs to the edge
        c->SetBounds(LayoutPixels(x + m.leftPixels), LayoutPixels(y + m.topPixels), w,
                     LayoutPixels(cellH - m.topPixels - m.bottomPixels));
        x += cellW + pI;
        if (++col == layoutColumns) {
            x = b + pL;
            y += cellH + pI;
            col = 0;
        }
    }
}
