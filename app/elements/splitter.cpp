// The splitter (see splitter.h): painting and the drag that fixes a sibling's size. Sizes are kept within
// 1 and the parent's size less the splitter's, so a splitter in a box too small for it still gives 1.
#include "app/elements/splitter.h"

#include <algorithm>

#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "graphics/idc.h"

using namespace widgets;

// Draws a bar and turns a drag on it into a fixed size for one neighbouring element. OnMouseDown
// sets pressed and notes where the bar was gripped; while pressed is set, OnMouseMove computes the
// new size from that anchor and the current screen rectangles, writes it to the sibling and has
// the parent lay out again. OnMouseUp clears pressed and so ends the drag. The axis follows from
// the bar's own shape, and ResizesFollowing picks the sibling, both at the press and again at each
// move, so the two answers must agree during a drag.
TPDAUIEngineElementSplitter::TPDAUIEngineElementSplitter() {
    typeName = "splitter";
    isFocusable = 1;
    minimumHeight = minimumWidth = kMinimumSide;
    const float s = SkinScale();
    // Written so that the conversion at any skin scale gives the same 5 pixels.
    minimumHeightWritten = minimumWidthWritten = static_cast<int32_t>(static_cast<float>(kMinimumSide) / s + 0.5f);
}

int TPDAUIEngineElementSplitter::GetPreferredHeight(int) {
    RecomputeMarginsPaddings();
    return minimumHeight;
}

int TPDAUIEngineElementSplitter::GetPreferredWidth(int) {
    RecomputeMarginsPaddings();
    return minimumWidth;
}

void TPDAUIEngineElementSplitter::Paint(IDC& dc, int x, int y) {
    const TRectIG E(x + left, y + top, x + left + width, y + top + height);
    // One state picks both background and border; pressed wins over focus, and focus over hover.
    int state = kStateNormal;
    if (pressed)
        state = kStatePressed;
    else if (IsFocused())
        state = kStateFocus;
    else if (IsHovered())
        state = kStateHover;
    TRectIG inner = E;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, E);
}

// The choice is stable during a drag: OnMouseMove stores a size of at least 1 as the minimum, so a
// following sibling that was chosen once still has a minimum other than 0 at the next move.
bool TPDAUIEngineElementSplitter::ResizesFollowing() {
    const TPDAUIEngineElement* next = GetNextSibling();
    if (!next) return false;
    return Horizontal() ? next->minimumHeight != 0 : next->minimumWidth != 0;
}

int TPDAUIEngineElementSplitter::OnMouseDown(int x, int y, int button, int d, int e) {
    if (!enabled || !parent) return TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
    pressed = 1;
    const TRectIG P = parent->GetScreenRect();
    const TRectIG S = GetScreenRect();
    const bool following = ResizesFollowing();
    if (Horizontal()) {
        if (following) {
            dragOffset = P.bottom + y - S.top;
            // The anchor leaves out the bar's own thickness, because the following sibling's space
            // starts below the bar while S.top is its upper edge. Gripped at y = 2 on a bar 5
            // high, the anchor is -3.
            dragAnchor = y - height;
        } else {
            dragAnchor = y;
            dragOffset = S.bottom - P.top - y;
        }
    } else {
        if (following) {
            dragOffset = P.right + x - S.left;
            dragAnchor = x - width;
        } else {
            dragAnchor = x;
            dragOffset = S.right - P.left - x;
        }
    }
    RequestRepaint();
    return 0;
}

int TPDAUIEngineElementSplitter::OnMouseMove(int x, int y, int button, int d, int e) {
    if (!enabled || !pressed || !parent) return TPDAUIEngineElement::OnMouseMove(x, y, button, d, e);
    TPDAUIEngineElement* before = GetPreviousSibling();
    TPDAUIEngineElement* after = GetNextSibling();
    // Only one sibling is resized, but a bar at either end of the box, with a neighbour missing,
    // does nothing.
    if (!before || !after) return 0;
    const TRectIG P = parent->GetScreenRect();
    const TRectIG S = GetScreenRect();
    const bool following = ResizesFollowing();
    const bool horizontal = Horizontal();
    // Never below 1, so that the clamp below gets valid bounds: a parent 4 high with a bar 5 high
    // would otherwise give -1.
    const int room = std::max(1, horizontal ? (P.bottom - P.top) - height : (P.right - P.left) - width);
    int size = 0;
    if (horizontal)
        size = following ? dragAnchor + P.bottom - S.top - y : y + S.top - dragAnchor - P.top;
    else
        size = following ? dragAnchor + P.right - S.left - x : x + S.left - dragAnchor - P.left;
    size = std::clamp(size, 1, room);
    TPDAUIEngineElement* resized = following ? after : before;
    const float s = SkinScale();
    // The written size is the pixel size with the skin scale taken out, rounded: 110 pixels at a
    // scale of 1.5 give 73. A scale of 0 or below counts as 1, which avoids a division by zero.
    const int written = static_cast<int>(static_cast<float>(size) / (s > 0.0f ? s : 1.0f) + 0.5f);
    if (horizontal) {
        // Equal minimum and maximum leave the layout no choice of size. Pixel value, written value
        // and unit are set together so that they describe the same size.
        resized->minimumHeight = resized->maximumHeight = size;
        resized->minimumHeightWritten = resized->maximumHeightWritten = written;
        resized->minimumHeightUnit = resized->maximumHeightUnit = kSizePixels;
    } else {
        resized->minimumWidth = resized->maximumWidth = size;
        resized->minimumWidthWritten = resized->maximumWidthWritten = written;
        resized->minimumWidthUnit = resized->maximumWidthUnit = kSizePixels;
    }
    // The caches are cleared before SetBounds, which gets the parent's unchanged bounds just to
    // lay the children out again with the new size.
    parent->ClearSizeCache();
    resized->ClearSizeCache();
    parent->SetBounds(parent->left, parent->top, parent->width, parent->height);
    parent->RequestRepaint();
    // Raised during the drag, at each move that sets a size, and not at the release. It comes
    // after the layout, so a handler finds the new sizes in place.
    if (!onCommand.IsEmpty()) RaiseCommand(onCommand.c_str(), 0, 0, true, 0);
    return 1;
}

void TPDAUIEngineElementSplitter::OnMouseUp(int x, int y, int button, bool& handled) {
    if (!enabled) {
        TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
        return;
    }
    // From here on OnMouseMove hands moves to the base class. The size set by the last move stays.
    pressed = 0;
    handled = true;
    RequestRepaint();
}
