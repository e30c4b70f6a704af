// The state an element shows and the painting of its background and border (see element.h). The states
// are not stored: they follow from the element's flags, its page's focused and hovered elements and, under
// a parent that propagates its state, the parent's.
#include "app/uiengine/element_base/element.h"
#include "app/uiengine/element_base/page.h"

// Works out which of the five styles an element shows and paints with it. PaintBackground gets one
// index from ChooseState and uses it for border, background and text colour alike. Pressed and
// enabled are taken from the parent while it propagates its state, and focus is also looked for up
// that chain, but hover is the element's own. Nothing is cached, so a changed flag shows at the
// next paint.
bool TPDAUIEngineElement::IsFocused() {
    for (TPDAUIEngineElement* e = this; e; e = e->parent) {
        TPDAUIEngineElementPage* p = e->GetPage();
        if (p && p->focused == e) return true;
        if (!e->parent || !e->parent->propagateState) return false;
    }
    return false;
}

bool TPDAUIEngineElement::IsHovered() {
    TPDAUIEngineElementPage* p = GetPage();
    return p && p->hovered == this;
}

bool TPDAUIEngineElement::IsHoveredShown() {
    return parent && parent->propagateState ? parent->IsHoveredShown() : IsHovered();
}

bool TPDAUIEngineElement::IsPressedShown() {
    return parent && parent->propagateState ? parent->IsPressedShown() : pressed != 0;
}

bool TPDAUIEngineElement::IsEnabledShown() {
    return parent && parent->propagateState ? parent->IsEnabledShown() : enabled != 0;
}

bool TPDAUIEngineElement::IsPressedOutsideShown() {
    return parent && parent->propagateState ? parent->IsPressedOutsideShown() : pressedOutside != 0;
}

int TPDAUIEngineElement::ChooseState(bool focusableOnly) {
    const bool propagated = parent && parent->propagateState;
    const bool focusShown = IsFocused() || focusWithin;
    const bool isPressed = propagated ? IsPressedShown() : pressed != 0;
    const bool isEnabled = propagated ? IsEnabledShown() : enabled != 0;
    const bool interactive = isFocusable || !focusableOnly;
    // Disabled wins over everything, then pressed, then hover and focus in the order the element
    // prefers.
    if (!isEnabled) return kStateDisabled;
    // A press held outside the element shows as hover.
    if (isPressed && interactive) return IsPressedOutsideShown() ? kStateHover : kStatePressed;
    const bool hovered = IsHovered() && interactive;
    const bool focus = focusShown && interactive;
    if (hoverHasPreferenceOverFocused) {
        if (hovered) return kStateHover;
        if (focus) return kStateFocus;
    } else {
        if (focus) return kStateFocus;
        if (hovered) return kStateHover;
    }
    return kStateNormal;
}

void TPDAUIEngineElement::PaintBackground(IDC& dc, const TRectIG& rect, TColorIG* foregroundOut, bool focusableOnly) {
    const int state = ChooseState(focusableOnly);
    TRectIG inner = rect;
    // The background fills only the area within the border; the border is then painted on the full
    // rectangle.
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, rect);
    if (foregroundOut) *foregroundOut = foreground[state];
}
