// The box layout's common frame, the vertical and horizontal families and the measuring of every layout
// kind (see box.h; the other kinds are in box_layout_grid.cpp).
//
// One placement pass measures each visible child once and places it; correction passes then hand spare
// or missing room to flexible or designated children, pack, spread and mirror, moving later children in
// place (left or top changed directly) instead of laying them out again. Invisible children are neither
// measured nor moved. Integer arithmetic truncating toward zero, except the spreading of the spaced
// layouts, which is done in float. Every value comes within the layout bound (size_units.h), and running
// sums over the children are brought back within it at each step (LayoutSum), so no sum leaves an int.
#include <algorithm>
#include <cstdint>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"

namespace {

// Measures a box from its children and places the children inside it. SetBounds stores the bounds
// and calls Layout, which picks the routine for the layout code; that routine asks each visible
// child for its preferred size and calls the child's SetBounds, so a nested box lays out its own
// children on the way. GetPreferredHeight and GetPreferredWidth answer the parent's question in
// the other direction, from MeasureHeight and MeasureWidth plus paddings, borders and limits.
// Margins are recomputed before a child's margin pixels are read in these loops. Flex, overflow,
// underflow and pack act only when placing, so measuring does not see them.
bool RightToLeft() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s && s->rtl;
}

// Auto as End with a right-to-left language, else Start.
int ResolveAuto(int alignment) {
    // AutoInvert passes through unchanged, and the switch in LayoutVertical has no case for it.
    if (alignment != kAlignAuto) return alignment;
    return RightToLeft() ? kAlignEnd : kAlignStart;
}

bool IsVerticalFamily(int layout) {
    // VerticalScroll is left out: MeasureHeight adds it by hand, and MeasureWidth gives it no
    // content width.
    return layout == kLayoutVertical || layout == kLayoutVerticalInverted || layout == kLayoutVerticalSpaced;
}

bool IsHorizontalFamily(int layout) {
    return layout == kLayoutHorizontal || layout == kLayoutHorizontalInverted ||
           layout == kLayoutHorizontalAutoLeftToRight || layout == kLayoutHorizontalSpaced ||
           layout == kLayoutHorizontalInvertedSpaced;
}

// The visible child an overflow or underflow value names; none for None or when it does not exist.
TPDAUIEngineElement* Designated(const VectorP<TPDAUIEngineElement>& children, int value) {
    // One pass finds all three. With a single visible child, first and last are the same element
    // and second stays null.
    TPDAUIEngineElement* first = nullptr;
    TPDAUIEngineElement* second = nullptr;
    TPDAUIEngineElement* last = nullptr;
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        if (!first) {
            first = c;
        } else if (!second) {
            second = c;
        }
        last = c;
    }
    switch (value) {
    case kOverflowFlexFirstChild:
        return first;
    case kOverflowFlexSecondChild:
        return second;
    case kOverflowFlexLastChild:
        return last;
    default:
        return nullptr;
    }
}

} // namespace

int TPDAUIEngineElementBox::BorderWidth() const {
    return border[kStateNormal].width;
}

void TPDAUIEngineElementBox::SetBounds(int x, int y, int w, int h) {
    TPDAUIEngineElement::SetBounds(x, y, w, h);
    // One negative side empties both: -5 x 40 is laid out as 0 x 0, although the base class was
    // given the values as they came.
    if (w < 0 || h < 0) w = h = 0;
    Layout(w, h);
}

void TPDAUIEngineElementBox::Layout(int W, int H) {
    // Children are measured and placed under the same scale that GetPreferredHeight and
    // GetPreferredWidth use, so the sizes asked for and the sizes given agree.
    TBoxScaleScope scale(*this);
    switch (layout) {
    case kLayoutVertical:
    case kLayoutVerticalInverted:
    case kLayoutVerticalSpaced:
        LayoutVertical(W, H);
        break;
    case kLayoutHorizontal:
    case kLayoutHorizontalInverted:
    case kLayoutHorizontalAutoLeftToRight:
    case kLayoutHorizontalSpaced:
    case kLayoutHorizontalInvertedSpaced:
        LayoutHorizontal(W, H);
        break;
    case kLayoutFlow:
        LayoutFlow(W, H);
        break;
    case kLayoutAbsolute:
        LayoutAbsolute();
        break;
    case kLayoutStack:
    case kLayoutStackInverted:
        LayoutStack(W, H);
        break;
    case kLayoutVerticalScroll:
        LayoutVerticalScroll(W, H);
        break;
    case kLayoutTable:
        LayoutTable(W, H);
        break;
    case kLayoutCardVertical:
        LayoutCardVertical(W, H);
        break;
    case kLayoutCardHorizontal:
        LayoutCardHorizontal(W, H);
        break;
    case kLayoutAuto:
        LayoutAuto(W, H);
        break;
    default:
        break; // an unknown layout places nothing
    }
}

// ---- Vertical family

void TPDAUIEngineElementBox::LayoutVertical(int W, int H) {
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    const int count = children.Count();
    // t is the y where the next child may start. It begins below the border and top padding and
    // ends below the last child's bottom margin.
    int t = b + pT;
    int n = 0;
    int flexSum = 0;
    const int alignment = ResolveAuto(align);
    for (int i = 0; i < count; ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        // The inner padding goes only between visible children, so none is left over after the
        // last one.
        if (n > 0) t = LayoutSum(t, pI);
        ++n;
        c->RecomputeMarginsPaddings();
        const int mL = c->margin.leftPixels, mT = c->margin.topPixels, mR = c->margin.rightPixels;
        // What borders, paddings and the child's own margins leave: W 200 with border 1, paddings
        // of 10 and margins of 5 gives 168.
        const int availW = W - 2 * b - pR - pL - mR - mL;
        // The height is fixed first, at the full available width; the alignments other than
        // Stretch then ask for the width that suits that height.
        const int h = c->GetPreferredHeight(availW);
        switch (alignment) {
        case kAlignStretch:
            c->SetBounds(b + pL + mL, t + mT, availW, h);
            break;
        case kAlignStart:
            c->SetBounds(b + pL + mL, t + mT, c->GetPreferredWidth(h), h);
            break;
        case kAlignCenter: {
            const int w = c->GetPreferredWidth(h);
            // Centres between the paddings, then adds the left margin. W 200 without border,
            // paddings of 10 and w 50 give 90 - 25 + 10 = 75; a left margin of 4 makes it 79.
            c->SetBounds((W - 2 * b - pR - pL) / 2 - w / 2 + mL + b + pL, t + mT, w, h);
            break;
        }
        case kAlignEnd: {
            const int w = c->GetPreferredWidth(h);
            c->SetBounds(W - b - pR - mR - w, t + mT, w, h);
            break;
        }
        default:
            break; // AutoInvert leaves the child where it was
        }
        // Advances by the height the child has now, not by h, so a child whose SetBounds settles
        // on another height still gets the next one placed right below it.
        t = LayoutSum(t, int64_t(mT) + c->GetHeight() + c->margin.bottomPixels);
        flexSum += c->flex;
    }
    // Positive is spare room, negative is missing room: H 300 with border 1, bottom padding 10 and
    // t 250 leaves 39.
    const int remaining = H - b - pB - t;

    TPDAUIEngineElement* designated = nullptr;
    // Overflow and underflow values matter only when the children's flex adds up to zero; the sign
    // of the remaining room picks which of the two applies.
    if (flexSum == 0) {
        const int value = remaining < 0 ? overflowY : remaining > 0 ? underflowY : kOverflowNone;
        if (value != kOverflowNone) {
            designated = Designated(children, value);
            // One share, so the designated child gets the whole remaining room. It also turns off
            // pack and spacing below, even when Designated found no such child.
            flexSum = 1;
        }
    }
    // Without a flexible or designated child there is nothing to share out (and no divisor).
    int resized = 0;
    if (remaining != 0 && flexSum != 0) {
        // Three children of flex 1 sharing 100 get 33 each; the last pixel is not handed out and
        // stays free at the bottom.
        const int extra = remaining / flexSum;
        int greatestBottom = INT32_MIN;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible || (c != designated && c->flex == 0)) continue;
            // A child that would end below its minimum keeps its height and is not counted in
            // resized: height 40 with extra -15 and minimum 30 stays at 40. A minimum of 0 sets no
            // limit.
            if (c->minimumHeight > 0 && c->minimumHeight > c->height + extra) continue;
            // c->top already holds the shifts from flexible children before it. SetBounds rather
            // than a plain assignment is needed here, because a nested box must lay out its
            // children for the new height.
            c->SetBounds(c->left, c->top, c->width, c->height + extra);
            ++resized;
            greatestBottom = std::max(greatestBottom, c->top + c->height + c->margin.bottomPixels);
            for (int k = i + 1; k < count; ++k) {
                TPDAUIEngineElement* later = children[k];
                // Children shown as popups stay where they are when their siblings grow or shrink.
                if (!later->visible || later->IsShownAsPopup()) continue;
                later->top = LayoutSum(later->top, extra);
                greatestBottom = std::max(greatestBottom, later->top + later->height + later->margin.bottomPixels);
            }
        }
        if (H > 0 && resized > 0 && greatestBottom > H - pB) {
            const int cut = (greatestBottom - H + pB) / resized;
            for (int i = 0; i < count; ++i) {
                TPDAUIEngineElement* c = children[i];
                if (!c->visible || (c != designated && c->flex == 0) || c->minimumHeight == c->height) continue;
                c->SetBounds(c->left, c->top, c->width, c->height - cut);
                for (int k = i + 1; k < count; ++k) {
                    TPDAUIEngineElement* later = children[k];
                    if (later->visible && !later->IsShownAsPopup()) later->top = LayoutSum(later->top, -int64_t(cut));
                }
            }
        }
    }
    int packShift = 0;
    if (flexSum == 0) {
        // With 60 to spare, End moves all children down by 60 and Center by 30. When room is
        // missing the shift is negative and moves them up. The value is not passed through
        // ResolveAuto, so language direction does not matter here.
        packShift = pack == kAlignEnd ? remaining : pack == kAlignCenter ? remaining / 2 : 0;
        if (packShift != 0) {
            for (int i = 0; i < count; ++i)
                if (children[i]->visible) children[i]->top = LayoutSum(children[i]->top, packShift);
        }
    }
    // Spreading needs two visible children, which also keeps the divisor n - 1 above zero, and no
    // flexible or designated child that has claimed the room.
    if (layout != kLayoutVerticalSpaced || n < 2 || flexSum != 0) return;
    // Three children with 60 to spare are 30 apart. When room is missing the gap is negative, the
    // loop below is skipped, and only the last child is moved.
    float gap = float(remaining) / float(n - 1);
    if (remaining < 0) gap = float(remaining) / float(n);
    TPDAUIEngineElement* last = nullptr;
    if (gap >= 0.0f) {
        float prevBottom = 0.0f;
        bool first = true;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            if (!first) c->top = int(float(c->margin.topPixels) + prevBottom + gap);
            first = false;
            // Read before pack's shift is taken off, because the following children are worked out
            // in shifted coordinates. A first child at 0, 20 high and packed by 30, gives 50; with
            // gap 15 the next lands on 65 and, less 30, ends at 35.
            prevBottom = float(c->top + c->height + c->margin.bottomPixels);
            c->top -= packShift;
        }
    }
    for (int i = 0; i < count; ++i)
        if (children[i]->visible) last = children[i];
    // The last visible child is set against the bottom padding in any case, so fractions cut off
    // by int() cannot leave it short: H 200, height 40 and padding 10 give 150.
    if (last) last->top = H - last->height - pB;
}

// ---- Horizontal family

void TPDAUIEngineElementBox::LayoutHorizontal(int W, int H) {
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    const int count = children.Count();
    // x is where the next child may start, the counterpart of t in LayoutVertical.
    int x = b + pL;
    int flexSum = 0;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        TPDAUIEngineElement* c = children[i];
        if (!c->visible) continue;
        ++n;
        c->RecomputeMarginsPaddings();
        const int mL = c->margin.leftPixels, mT = c->margin.topPixels, mB = c->margin.bottomPixels;
        const int availH = H - 2 * b - mB - mT - pB - pT;
        // The other way round from LayoutVertical: the width is fixed first from the available
        // height, then the height is asked for that width.
        const int w = c->GetPreferredWidth(availH);
        switch (align) {
        case kAlignStretch:
            c->SetBounds(x + mL, b + pT + mT, w, availH);
            break;
        case kAlignStart:
            c->SetBounds(x + mL, b + pT + mT, w, c->GetPreferredHeight(w));
            break;
        case kAlignCenter: {
            const int h = c->GetPreferredHeight(w);
            // Centres between top and bottom padding, then adds the top margin: H 100 without
            // border, paddings of 10 and h 30 give 40 - 15 + 10 = 35.
            c->SetBounds(x + mL, (H - 2 * b - pB - pT) / 2 - h / 2 + mT + b + pT, w, h);
            break;
        }
        case kAlignEnd: {
            const int h = c->GetPreferredHeight(w);
            c->SetBounds(x + mL, H - b - pB - h + mT, w, h);
            break;
        }
        default:
            break; // Auto and AutoInvert leave the child where it was
        }
        // Adds the inner padding after each child, the last one included; the remaining room below
        // takes that one back.
        x = LayoutSum(x, int64_t(mL) + c->GetWidth() + c->margin.rightPixels + pI);
        flexSum += c->flex;
    }
    // The final + pI undoes the padding added after the last child. W 300, paddings of 10, two
    // children of 100 and inner padding 5 bring x to 220, which leaves 75.
    const int remaining = W - b - pR - x + pI;

    TPDAUIEngineElement* designated = nullptr;
    if (flexSum == 0) {
        int value = remaining < 0 ? overflowX : remaining > 0 ? underflowX : kOverflowNone;
        // LayoutVertical accepts the second child, this family does not. As None it leaves flexSum
        // at 0, so pack and spacing still apply.
        if (value == kOverflowFlexSecondChild) value = kOverflowNone;
        if (value != kOverflowNone) {
            designated = Designated(children, value);
            flexSum = 1;
        }
    }
    if (remaining != 0 && flexSum != 0) {
        const int extra = remaining / flexSum;
        int given = 0;
        TPDAUIEngineElement* lastResized = nullptr;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible || (c != designated && c->flex == 0)) continue;
            c->SetBounds(c->left, c->top, c->width + extra, c->height);
            given = LayoutSum(given, extra);
            lastResized = c;
            // Moving the later children at once means their left is already right when their own
            // turn to be resized comes.
            for (int k = i + 1; k < count; ++k)
                if (children[k]->visible) children[k]->left = LayoutSum(children[k]->left, extra);
        }
        // Gives the last resized child what the division dropped: 100 over three shares hands out
        // 99, and this adds the 1. Only spare room is topped up; with -100 the result is -1 and
        // nothing happens.
        if (lastResized && remaining - given > 0)
            lastResized->SetBounds(lastResized->left, lastResized->top, lastResized->width + remaining - given,
                                   lastResized->height);
    }
    int packShift = 0;
    if (flexSum == 0) {
        // Unlike the vertical pack, this one runs along the reading direction, so Auto is
        // resolved: End for a right-to-left language, else Start.
        const int p = ResolveAuto(pack);
        packShift = p == kAlignEnd ? remaining : p == kAlignCenter ? remaining / 2 : 0;
        if (packShift != 0) {
            for (int i = 0; i < count; ++i)
                if (children[i]->visible) children[i]->left = LayoutSum(children[i]->left, packShift);
        }
    }
    if (layout == kLayoutHorizontalAutoLeftToRight && RightToLeft()) {
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            // Mirrors the finished row about the middle of the box, so it has to follow flexing
            // and packing: in W 300 a child at 10 with width 50 moves to 240.
            if (c->visible) c->left = W - c->width - c->left;
        }
    }
    const bool spaced = layout == kLayoutHorizontalSpaced || layout == kLayoutHorizontalInvertedSpaced;
    if (spaced && n >= 2 && flexSum == 0) {
        float gap = float(remaining) / float(n - 1);
        if (remaining < 0) gap = float(remaining) / float(n);
        // Non-zero only when room is missing. The children then give up their own widths for equal
        // slots: W 300 with paddings of 10 and four children gives 70 each, margins included.
        const float share = gap < 0.0f ? float(W - 2 * b - pR - pL) / float(n) : 0.0f;
        // -1 means that no child has been placed yet; the equal slots then start at the left
        // padding.
        float prevRight = -1.0f;
        bool first = true;
        TPDAUIEngineElement* last = nullptr;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            last = c;
            const int mL = c->margin.leftPixels, mR = c->margin.rightPixels;
            if (c->flex != 0) {
                prevRight = float(c->left + c->width + mR);
                first = false;
                continue;
            }
            if (share == 0.0f) {
                if (!first) c->left = int(prevRight + float(mL) + gap);
                prevRight = float(c->left + c->width + mR);
                // Taken off only after prevRight was read, as in the vertical spreading, so the
                // next child is still worked out in shifted coordinates.
                c->left -= packShift;
            } else {
                if (prevRight == -1.0f) prevRight = float(pL);
                c->width = int(share - float(mR) - float(mL));
                c->left = int(prevRight + float(mL));
                // Advances by the full slot in float, not by the truncated width, so the fractions
                // do not add up from child to child.
                prevRight += share;
            }
            first = false;
        }
        // Sets the last visible child against the right padding in both cases, whatever truncation
        // left: W 300, width 40 and padding 10 give 250.
        if (last) last->left = W - last->width - pR;
    }
    // Runs after everything else because it only reverses the final positions; a single child
    // would stay where it is.
    if ((layout == kLayoutHorizontalInverted || layout == kLayoutHorizontalInvertedSpaced) && n >= 2) {
        TPDAUIEngineElement* firstChild = nullptr;
        TPDAUIEngineElement* lastChild = nullptr;
        for (int i = 0; i < count; ++i) {
            if (!children[i]->visible) continue;
            if (!firstChild) firstChild = children[i];
            lastChild = children[i];
        }
        const int first = firstChild->left;
        const int span = lastChild->left + lastChild->width - first;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            // Mirrors within the space the children occupy, not within the box. Children at 10
            // (width 50) and 70 (width 30) have span 90; they move to 50 and 10, and the row still
            // covers 10 to 100 with its gap of 10.
            if (c->visible) c->left = first + span - (c->left - first) - c->width;
        }
    }
}

// ---- Measuring

int TPDAUIEngineElementBox::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    // A size written in another unit is converted directly; children, paddings, minimum and
    // maximum play no part in it.
    if (heightUnit != kSizePixels) return ConvertSize(heightWritten, heightUnit);
    TBoxScaleScope scale(*this);
    const int sum = MeasureHeight(availableWidth);
    const TPDAUIEngineBorder& bd = border[kStateNormal];
    // Paddings and borders come from page files: summed wide, then brought back within the layout bound.
    const int total =
        LayoutSum(int64_t(sum) + padding.topPixels + padding.bottomPixels + bd.TopWidth(), bd.BottomWidth());
    const int r = std::max(total, minimumHeight);
    // The maximum is applied last and wins over the minimum: minimum 50 with maximum 40 gives 40.
    return r >= maximumHeight ? maximumHeight : r;
}

int TPDAUIEngineElementBox::GetPreferredWidth(int availableHeight) {
    RecomputeMarginsPaddings();
    // As for the height, a width in another unit skips measuring and both limits.
    if (widthUnit != kSizePixels) return ConvertSize(widthWritten, widthUnit);
    TBoxScaleScope scale(*this);
    const int sum = MeasureWidth(availableHeight);
    const int total = LayoutSum(int64_t(sum) + padding.leftPixels + padding.rightPixels, 2 * int64_t(BorderWidth()));
    const int r = std::max(total, minimumWidth);
    return r >= maximumWidth ? maximumWidth : r;
}

TPDAUIEngineElement* TPDAUIEngineElementBox::CurrentCard() const {
    // The index counts invisible children too, so hiding one does not renumber the cards; an index
    // out of range means no card.
    if (layoutCardIndex < 0 || layoutCardIndex >= children.Count()) return nullptr;
    TPDAUIEngineElement* c = children[layoutCardIndex];
    return c->visible ? c : nullptr;
}

int TPDAUIEngineElementBox::MeasureHeight(int width) {
    const int b = BorderWidth();
    const int pL = padding.leftPixels, pT = padding.topPixels, pR = padding.rightPixels;
    const int pB = padding.bottomPixels, pI = padding.innerPixels;
    const int count = children.Count();
    if (IsVerticalFamily(layout) || layout == kLayoutVerticalScroll) {
        int sum = 0;
        int n = 0;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            const int mL = c->margin.leftPixels, mR = c->margin.rightPixels;
            // Puts the inner padding only between visible children, as the placing pass of
            // LayoutVertical does.
            if (n++ > 0) sum = LayoutSum(sum, pI);
            sum = LayoutSum(sum, int64_t(c->margin.topPixels) + c->GetPreferredHeight(width - mR - mL - pR - pL) +
                                     c->margin.bottomPixels);
        }
        return sum;
    }
    if (IsHorizontalFamily(layout)) {
        // avail becomes the width left once each child has its own width; it turns negative when
        // they do not fit.
        int avail = width - 2 * b - pR - pL;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            avail = LayoutSum(avail, -int64_t(c->minimumWidth > 0 ? c->minimumWidth : c->GetPreferredWidth(99999)));
        }
        int best = 0;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            const int own = c->minimumWidth > 0 ? c->minimumWidth : c->GetPreferredWidth(99999);
            // Each child is measured as if it alone received all the spare width, and the tallest
            // wins. In width 300, children of 100 and 80 leave 120, so they are measured at 220
            // and 200.
            best = std::max(best, c->margin.topPixels + c->margin.bottomPixels + c->GetPreferredHeight(own + avail));
        }
        return best;
    }
    switch (layout) {
    case kLayoutFlow: {
        // Only a width is passed in, so the children's widths are measured against the height the
        // box has at the moment.
        const int boxH = height;
        int x = pL;
        int rowHeight = 0;
        int sum = 0;
        bool anyRow = false;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            const int mL = c->margin.leftPixels, mT = c->margin.topPixels, mR = c->margin.rightPixels;
            const int mB = c->margin.bottomPixels;
            const int w = c->GetPreferredWidth(boxH - 2 * b - mB - mT - pB - pT);
            const int h = c->GetPreferredHeight(width - 2 * b - mR - mL - pR - pL);
            // Starts a new row when the child would pass the right padding. The rowHeight test
            // keeps a child too wide for the box from closing an empty row. In width 200 with
            // paddings of 10, a child of 90 at x 110 reaches 200, past 190, and wraps.
            if (x + mL + mR + w > width - pR && rowHeight != 0) {
                // anyRow is false for the first row, so the inner padding is counted only between
                // rows.
                sum = LayoutSum(sum, int64_t(anyRow ? pI : 0) + rowHeight);
                anyRow = true;
                x = pL;
                rowHeight = 0;
            }
            rowHeight = std::max(rowHeight, mT + h + mB);
            x = LayoutSum(x, int64_t(mL) + w + mR + pI);
        }
        // The last row is never closed by a wrap, so it is added here.
        if (rowHeight != 0) sum = LayoutSum(sum, int64_t(anyRow ? pI : 0) + rowHeight);
        return sum;
    }
    case kLayoutTable: {
        // Without resizing to content the rows ask for no height; the box then gets only its
        // paddings, borders and minimum.
        if (!layoutTableOnCellOverflowYResizeCell) return 0;
        const int columns = std::max(1, layoutColumns);
        // The width of one column after the gaps between columns: 320 with four columns, inner
        // padding 4 and side paddings of 10 gives 288 / 4 = 72. The sum is 64-bit because columns
        // and paddings are free values, and columns is at least 1 for the division.
        const int cellW = LayoutSum((int64_t(width) - 2 * b - int64_t(columns - 1) * pI - pR - pL) / columns, 0);
        // Only the place within a row matters: five skipped cells with four columns start in
        // column 1, and the skipped full row adds no height.
        int col = std::max(0, layoutTableSkipCells) % columns;
        int sum = 0;
        int tallest = 0;
        bool open = false;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            const int span = std::max(1, c->colspan);
            tallest = std::max(tallest, c->GetPreferredHeight(LayoutSum(int64_t(cellW) * span - c->margin.rightPixels,
                                                                        -int64_t(c->margin.leftPixels))));
            open = true;
            // A span past the last column is cut off and ends the row: column 3 with span 2 gives
            // 4 of 4. The 64-bit sum keeps a huge colspan from overflowing.
            col = int(std::min<int64_t>(int64_t(col) + span, columns));
            if (col >= columns) {
                sum = LayoutSum(sum, int64_t(std::max(1, c->rowspan)) * (int64_t(tallest) + pI));
                tallest = 0;
                col = 0;
                open = false;
            }
        }
        // Each closed row brought one inner padding along. After an open row that is the gap
        // before it; otherwise the last one is taken off: two rows of 30 with padding 5 sum to 70
        // and give 65.
        return open ? sum + tallest : sum - pI;
    }
    case kLayoutCardVertical: {
        TPDAUIEngineElement* card = CurrentCard();
        // Only the current card counts, so switching cards can change the height the box asks for.
        return card ? card->GetPreferredHeight(GetWidth()) + card->margin.topPixels + card->margin.bottomPixels : 0;
    }
    case kLayoutCardHorizontal: {
        TPDAUIEngineElement* card = CurrentCard();
        return card ? card->GetPreferredHeight(width) + card->margin.topPixels + card->margin.bottomPixels : 0;
    }
    default:
        // With no content height, such a box gets its height from paddings, borders and
        // minimumHeight, or from a size in another unit.
        return 0; // Absolute, Stack, StackInverted, Auto
    }
}

int TPDAUIEngineElementBox::MeasureWidth(int height) {
    const int pI = padding.innerPixels;
    const int count = children.Count();
    if (IsVerticalFamily(layout)) {
        int best = 0;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            // Children lie one above the other, so the widest one, margins included, sets the
            // width.
            best = std::max(best, c->GetPreferredWidth(height) + c->margin.rightPixels + c->margin.leftPixels);
        }
        return best;
    }
    // CardHorizontal adds up every visible child here, while its height comes from the current
    // card alone.
    if (IsHorizontalFamily(layout) || layout == kLayoutCardHorizontal) {
        int sum = 0;
        for (int i = 0; i < count; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            c->RecomputeMarginsPaddings();
            sum = LayoutSum(sum,
                            int64_t(c->GetPreferredWidth(height)) + c->margin.leftPixels + c->margin.rightPixels + pI);
        }
        return sum;
    }
    if (layout == kLayoutCardVertical) {
        TPDAUIEngineElement* card = CurrentCard();
        return card ? card->GetPreferredWidth(height) + card->margin.leftPixels + card->margin.rightPixels : 0;
    }
    // The other layouts, VerticalScroll, Flow and Table among them, report no content width;
    // paddings, borders and minimumWidth decide.
    return 0;
}
