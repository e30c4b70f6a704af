// The box's painting, hit tests, screen rectangles, pointer and keys (see box.h).
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "graphics/idc.h"

namespace {

// Paints a box and its children, finds the element under a point, moves the box's rectangles by
// its scroll position, and turns presses and keys into commands. Children keep coordinates
// relative to their box, so Paint adds the box's left and top on the way down and HitTest
// subtracts them. Scrolling leaves the children's stored tops alone: Paint subtracts the bar's
// position from y and HitTest adds it, so a change to one needs the same change in the other.
constexpr int kKeyEnter = 13;
constexpr int kKeySpace = 32;

// An element that paints nothing still counts when catchMouseEventsAlways is set, so it can take
// hits like a painted one.
bool HasBackground(const TPDAUIEngineElement* e) {
    return e->background[kStateNormal].kind != kBackgroundNone || e->catchMouseEventsAlways;
}

} // namespace

// ---- Painting

void TPDAUIEngineElementBox::Paint(IDC& dc, int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    if (w < 1 || h < 1) return;
    const TRectIG outer(x + left, y + top, x + left + w, y + top + h);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const TRectIG inner(outer.left + b.LeftWidth() + padding.leftPixels, outer.top + b.TopWidth() + padding.topPixels,
                        outer.right - b.RightWidth() - padding.rightPixels,
                        outer.bottom - b.BottomWidth() - padding.bottomPixels);
    // Stays in force until Paint returns, so the background, the children and the scroll bar are
    // all painted under the box's scale.
    TBoxScaleScope scale(*this);
    if (!ownBackgroundHidden) PaintBackground(dc, outer, nullptr, false);
    const int ox = x + left;
    const int oy = y + top;
    const int n = children.Count();
    if (layout == kLayoutVerticalScroll) {
        dc.PushClipRect(inner);
        const bool barShown = scrollBar && scrollBar->visible;
        if (barShown) {
            // Must run before the position is read below, so that this paint uses the position the
            // step leaves.
            scrollBar->StepScroll();
        } else if (scrollBar) {
            // With the bar hidden the children are painted from the top again, whatever position
            // was reached before.
            scrollBar->position = 0.0f;
        }
        const float p = scrollBar ? scrollBar->position : 0.0f;
        for (int i = 0; i < n; ++i) {
            TPDAUIEngineElement* c = children[i];
            if (!c->visible) continue;
            // Children wholly outside the view are skipped. With position 100 and viewHeight 200,
            // a child at top 310 is skipped, and so is one that ends at 70; one that only touches
            // an edge is still painted.
            if (barShown && (p + float(scrollBar->viewHeight) < float(c->top) || float(c->top + c->height) < p))
                continue;
            c->Paint(dc, ox, int(float(oy) - p));
        }
        // The clip ends before the bar is painted, so the bar may lie over the paddings and on top
        // of the children.
        dc.PopClipRect();
        if (barShown) scrollBar->Paint(dc, ox, oy);
        return;
    }
    // Going from the last child back leaves the first one on top where children overlap.
    if (layout == kLayoutStackInverted || drawInInvertOrder) {
        for (int i = n - 1; i >= 0; --i)
            if (children[i]->visible) children[i]->Paint(dc, ox, oy);
    } else {
        for (int i = 0; i < n; ++i)
            if (children[i]->visible) children[i]->Paint(dc, ox, oy);
    }
}

// ---- Hit tests

TPDAUIEngineElement* TPDAUIEngineElementBox::HitTest(int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    // The right and bottom edges are outside: left 10 with width 100 covers 10 to 109, so boxes
    // side by side never share a pixel.
    const bool inside = left <= x && x < left + w && top <= y && y < top + h;
    const int cx = x - left;
    const int cy = y - top;
    const int n = children.Count();
    if (!inside) {
        if (layout == kLayoutVerticalInverted || layout == kLayoutAbsolute || layout == kLayoutVerticalScroll)
            return nullptr;
        // A child that pokes out of its box is hit where it paints something.
        for (int i = 0; i < n; ++i) {
            if (!children[i]->visible) continue;
            TPDAUIEngineElement* hit = children[i]->HitTest(cx, cy);
            if (hit && HasBackground(hit)) return hit;
        }
        return nullptr;
    }
    switch (layout) {
    case kLayoutVerticalInverted:
    case kLayoutAbsolute:
    case kLayoutStack:
    case kLayoutStackInverted:
        for (int i = n - 1; i >= 0; --i) {
            if (!children[i]->visible) continue;
            TPDAUIEngineElement* hit = children[i]->HitTest(cx, cy);
            if (hit && hit->visible) return hit;
        }
        // The box itself is not returned here, even with a background; a point that misses every
        // child counts as a miss.
        return nullptr;
    case kLayoutVerticalScroll: {
        // The bar does not scroll, so it is tested with the unshifted point, and before the
        // children it may cover.
        if (scrollBar && scrollBar->visible && scrollBar->ContainsPoint(cx - scrollBar->left, cy - scrollBar->top))
            return scrollBar;
        // Turns a point in the view into one in the scrolled content: at position 150, y 20 is
        // tested as 170.
        const int shift = scrollBar ? int(scrollBar->position) : 0;
        for (int i = 0; i < n; ++i) {
            if (!children[i]->visible) continue;
            if (TPDAUIEngineElement* hit = children[i]->HitTest(cx, cy + shift)) return hit;
        }
        // A point between the children still hits the scrolling box, background or not.
        return this;
    }
    default:
        for (int k = 0; k < n; ++k) {
            const int i = drawInInvertOrder ? n - 1 - k : k;
            if (!children[i]->visible) continue;
            if (TPDAUIEngineElement* hit = children[i]->HitTest(cx, cy)) return hit;
        }
        // Null for a box without background lets the parent's loop go on to the next sibling.
        return HasBackground(this) ? this : nullptr;
    }
}

TRectIG TPDAUIEngineElementBox::GetScreenRect() {
    TRectIG r = TPDAUIEngineElement::GetScreenRect();
    if (layout == kLayoutVerticalScroll && scrollBar) {
        const int shift = int(-scrollBar->position);
        r.top += shift;
        r.bottom += shift;
    }
    return r;
}

TRectIG TPDAUIEngineElementBox::GetPaintRect() {
    TRectIG r = TPDAUIEngineElement::GetPaintRect();
    if (layout == kLayoutVerticalScroll && scrollBar) {
        const float p = scrollBar->position;
        // Subtracts before truncating, in the same order as Paint: top 10 at position 2.5 gives 7,
        // where GetScreenRect gives 8.
        r.top = int(float(r.top) - p);
        r.bottom = int(float(r.bottom) - p);
    }
    return r;
}

// ---- Pointer and keys: a box with an onCommand is a button

int TPDAUIEngineElementBox::OnMouseDown(int x, int y, int button, int d, int e) {
    pressedOutside = 0;
    if (commandOnMouseDown && IsEnabledShown()) {
        const DString commandName(onCommand);
        RaiseCommand(commandName.c_str(), 0, 0, true, 1);
        RequestRepaint();
    }
    return TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
}

int TPDAUIEngineElementBox::OnMouseMove(int x, int y, int button, int d, int e) {
    // Set only while pressed, and cleared again when the pointer comes back. The point is relative
    // to the box, and both far edges still count as inside.
    pressedOutside = pressed && !(x >= 0 && x <= width && y >= 0 && y <= height);
    RequestRepaint();
    return TPDAUIEngineElement::OnMouseMove(x, y, button, d, e);
}

int TPDAUIEngineElementBox::OnMouseWheel(int x, int y, int amount) {
    if (layout == kLayoutVerticalScroll && scrollBar) return scrollBar->OnMouseWheel(x, y, amount);
    // Each box without a bar of its own turns the point into its parent's coordinates and passes
    // the wheel up; at the root the result is 0.
    return parent ? parent->OnMouseWheel(x + left, y + top, amount) : 0;
}

void TPDAUIEngineElementBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if ((key == kKeyEnter || key == kKeySpace) && !onCommand.IsEmpty()) {
        // The key only shows the box as pressed; the command waits for OnKeyUp. Without an
        // onCommand both keys go to the base class like all others.
        pressed = 1;
        handled = true;
        RequestRepaint();
        return;
    }
    TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementBox::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if ((key == kKeyEnter || key == kKeySpace) && !onCommand.IsEmpty()) {
        pressed = 0;
        handled = true;
        RequestRepaint();
        const DString commandName(onCommand);
        // Raised last, after the pressed state is cleared and the repaint requested, so no member
        // is used once the command has run.
        RaiseCommand(commandName.c_str(), 0, 0, true, 0);
        return;
    }
    TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
}
