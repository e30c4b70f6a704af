// The repeater and its item (see repeater.h).
#include "app/elements/repeater.h"

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/element_base/scroll_bar_base.h"

using namespace widgets;

// Keeps a list's selection in step with the keyboard focus and passes releases on items to the
// surrounding control. A press takes the selection from the focused child; each paint does so
// again, marks the chosen child and then lets the box draw. A release reads that selection
// together with the vertical offset the last paint stored, so it depends on both having run
// before. The item class beneath lets its owner replace measuring and painting through hooks and
// otherwise behaves as a box.
TPDAUIEngineElementRepeater::TPDAUIEngineElementRepeater() {
    typeName = "repeater";
    layout = kLayoutVerticalScroll;
    border[kStateNormal].style = kBorderNone;
    border[kStateFocus].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundColour;
    background[kStateNormal].colour = TColoresIG::F_White();
    flex = 1;
    scrollBarOverlay = 1;
}

// The scan does not stop at the first hit, so if several children report focus the highest index
// wins.
int TPDAUIEngineElementRepeater::LastFocusedChild() {
    int found = -1;
    for (int i = 0; i < children.Count(); ++i)
        if (children[i]->IsFocused()) found = i;
    return found;
}

int TPDAUIEngineElementRepeater::GetSelectedIndex() const {
    return selectedIndex >= 0 && selectedIndex < children.Count() ? selectedIndex : -1;
}

void TPDAUIEngineElementRepeater::SetSelectedIndex(int index) {
    // With 5 children, 9 becomes 4 and -3 becomes -1. In an empty list every index ends as -1,
    // since the count less one is also -1.
    if (index < 0 || index >= children.Count()) index = index <= 0 ? -1 : children.Count() - 1;
    selectedIndex = index;
}

void TPDAUIEngineElementRepeater::ScrollToEnd() {
    if (!scrollBar) return;
    // The oversized position is only a request; the Clamp that follows must run to bring it back
    // into the bar's range. A hidden bar goes to the top.
    scrollBar->position = scrollBar->visible ? kEndPosition : 0.0f;
    scrollBar->Clamp();
    RequestRepaint();
}

void TPDAUIEngineElementRepeater::Paint(IDC& dc, int x, int y) {
    // Kept for OnMouseUp, which adds it to the release position.
    lastPaintY = y;
    int index = selectedIndex;
    const int focused = LastFocusedChild();
    // Focus overrides the stored selection, but when no child has focus the old selection stays
    // and keeps its mark.
    if (focused >= 0) index = focused;
    for (int i = 0; i < children.Count(); ++i) {
        TPDAUIEngineElement* child = children[i];
        if (i == index)
            child->focusWithin = 1;
        else if (dynamic_cast<TPDAUIEngineElementBox*>(child))
            child->focusWithin = 0;
    }
    selectedIndex = index;
    // The marks must be set before this call, because it paints the children that read them.
    TPDAUIEngineElementBox::Paint(dc, x, y);
}

int TPDAUIEngineElementRepeater::OnMouseDown(int, int, int, int, int) {
    // Unlike Paint, this drops the selection to -1 when no child has focus.
    selectedIndex = LastFocusedChild();
    return 0;
}

void TPDAUIEngineElementRepeater::OnMouseUp(int x, int y, int button, bool& handled) {
    auto* target = dynamic_cast<TRepeaterReleaseTarget*>(parent);
    // Passing the check means selectedIndex is a valid child index, so it can be handed on as it
    // is. Otherwise the box handles the release.
    if (!target || GetSelectedIndex() < 0) {
        TPDAUIEngineElementBox::OnMouseUp(x, y, button, handled);
        return;
    }
    const float scrolled = scrollBar ? scrollBar->position : 0.0f;
    target->ClickAttachment(selectedIndex, x,
                            static_cast<int>(static_cast<float>(y) - scrolled + static_cast<float>(lastPaintY)));
    handled = true;
}

void TPDAUIEngineElementRepeater::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementBox::CopyFrom(other);
    if (const auto* o = dynamic_cast<const TPDAUIEngineElementRepeater*>(&other)) selectedIndex = o->selectedIndex;
}

bool TPDAUIEngineElementRepeater::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    file << static_cast<int>(selectedIndex);
    return true;
}

bool TPDAUIEngineElementRepeater::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    // The index is not checked against the children here; GetSelectedIndex does that when it is
    // read.
    ReadRecordInt(file, selectedIndex);
    return !RecordReadFailed(file);
}

TPDAUIEngineElementRepeaterItem::TPDAUIEngineElementRepeaterItem() {
    typeName = "repeateritem";
    border[kStateNormal].style = kBorderNone;
    border[kStateFocus].style = kBorderNone;
    background[kStateNormal].kind = kBackgroundColour;
    background[kStateNormal].colour = TColoresIG::F_White();
    isFocusable = 1;
}

int TPDAUIEngineElementRepeaterItem::GetPreferredHeight(int availableWidth) {
    RecomputeMarginsPaddings();
    int height = 0;
    // A hook that returns true has the last word on the height, and one that returns false hands
    // over to the box's measuring.
    if (measureHook && measureHook(measureUserData, this, availableWidth, height)) return height;
    return TPDAUIEngineElementBox::GetPreferredHeight(availableWidth);
}

void TPDAUIEngineElementRepeaterItem::Paint(IDC& dc, int x, int y) {
    // A paint hook replaces the box's painting entirely, children included, so it must draw
    // everything the item shows.
    if (paintHook) {
        paintHook(paintUserData, this, dc, x + left, y + top, x + left + width, y + top + height, 0);
        return;
    }
    TPDAUIEngineElementBox::Paint(dc, x, y);
}

int TPDAUIEngineElementRepeaterItem::OnMouseDown(int x, int y, int button, int d, int e) {
    const int answer = TPDAUIEngineElementBox::OnMouseDown(x, y, button, d, e);
    // Set after the box's handler, so nothing that handler does to the flag can survive.
    pressed = 1;
    return answer;
}

void TPDAUIEngineElementRepeaterItem::OnMouseUp(int x, int y, int button, bool& handled) {
    pressed = 0;
    // Calls the element's handler directly and so passes over the box's own.
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
}
