// The list box's pointer and keys (see list_box.h): a press selects the item under the finger, a release
// over the selected item raises its command (or the check command over its check box), a still release
// in the kinetic scroll modes is a tap, a long press selects before the context command; the arrows,
// Page Up and Page Down move the selection (wrapping at the ends, handing the focus on at a grid's edge),
// Enter and Space act on the selected item.
//
// A selected index outside the item vector (pages set it directly) counts as no selection everywhere.
#include <cstdlib>
#include <cstring>

#include "app/elements/list_box.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"

using namespace widgets;

namespace {

// These numbers equal the Windows virtual key codes.
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
// A pointer that moved further than this (unscaled pixels) from its press drags instead of tapping.
constexpr int kDragDistance = 15;
// A kinetic release closer than this to the scroll bar's recorded press is a tap.
constexpr int kTapDistance = 10;
// Enter raises onCommand with this x on "zunda" skins.
constexpr int kZundaEnterX = -13;
// A kinetic tap raises this in place of the "refreshbuttons" selection command.
constexpr char kRefreshButtons[] = "refreshbuttons";
constexpr char kSingleClick[] = "oksingleclick";
constexpr char kImageSelected[] = "listBoxElementImageSelected";

// Matches "zunda" anywhere in the skin name, in lower case only. Missing settings or a missing
// name count as another skin.
bool ZundaSkin() {
    const TPDAUIEngineSkinSettings* s = TPDAUIEngineSkinSettings::Current();
    return s && s->name.c_str() && std::strstr(s->name.c_str(), "zunda");
}

} // namespace

void TPDAUIEngineElementListBox::RaiseWithSound(const DString& commandName, int x, int y) {
    if (commandName.IsEmpty()) return;
    const DString name(commandName); // a handler may change the list's command texts
    const bool sound = commandSoundPending != 0;
    // Cleared before the command runs, so a command raised from inside the handler is silent too.
    // The release of a pointer button or key sets it again: a press that raises the selection
    // command with sound is followed by a silent onCommand on release. An empty name returns
    // earlier and leaves the sound pending.
    commandSoundPending = 0;
    RaiseCommand(name.c_str(), x, y, sound, 0);
}

bool TPDAUIEngineElementListBox::PageHasPopups() {
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    return p && p->popups.Count() > 0;
}

// Finds the item for a point in the list's coordinates. The strip looks at x alone and accepts
// disabled items; the other layouts test whole cells and pass over disabled ones.
int TPDAUIEngineElementListBox::HitItem(int x, int y) const {
    if (IsHorizontal()) {
        // Computed in 64 bits, so that a large index times the stride cannot overflow.
        const int64_t stride = int64_t(itemWidth) + padding.innerPixels;
        // Runs from the last item down because both ends of a slot are inclusive. With a stride of
        // 84, x = 84 fits slots 0 and 1, and the later item wins.
        for (int n = items.Count() - 1; n >= 0; --n) {
            if (!items.Elemento(n)->visible) continue;
            if (n * stride <= x && x <= (n + 1) * stride) return n;
        }
        return -1;
    }
    const int columns = Columns(ContentRect().Width());
    // Starts at the number of visible items and drops before each test, so v is the visible
    // position of item i. With the middle one of three items invisible, item 2 is tested at
    // position 1 and item 0 at position 0. This saves a VisibleIndexOf count per item.
    int v = CountVisibleItems();
    for (int i = items.Count() - 1; i >= 0; --i) {
        const TListBoxItem& item = *items.Elemento(i);
        if (!item.visible) continue;
        --v;
        if (item.enabled && RectContainsPoint(HitCell(v, columns), x, y)) return i;
    }
    return -1;
}

// ---- Pointer

int TPDAUIEngineElementListBox::OnMouseDown(int x, int y, int button, int d, int e) {
    if (button == 0) {
        // In a kinetic mode the bar gets the press wherever it lands, since the content itself is
        // dragged. The captured flag keeps the moves going to the bar after the pointer has left
        // it.
        if (scrollBar.ContainsPoint(x - scrollBar.left, y - scrollBar.top) || KineticBar()) {
            scrollBar.OnMouseDown(x - scrollBar.left, y, button, d, e);
            scrollBarCaptured = 1;
        }
        const int hit = HitItem(x, y);
        // A press that hits no item keeps the selection and raises nothing.
        if (hit >= 0) {
            // The selection changes before the command, so that its handler already sees the new
            // item.
            selectedIndex = hit;
            if (raiseCommandOnMouseDown) RaiseWithSound(onSelectedIndexChangedCommand, 0, 0);
            pressed = 1;
            RequestRepaint();
        }
    }
    // Recorded for every button, after the command, as the start for the drag test in OnMouseMove.
    pointerDownX = x;
    pointerDownY = y;
    pointerDownRecorded = 1;
    dragged = 0;
    return 0;
}

int TPDAUIEngineElementListBox::OnMouseMove(int x, int y, int button, int d, int e) {
    // A horizontal strip neither forwards moves to the scroll bar nor tracks a hovered item.
    if (!IsHorizontal()) {
        if (scrollBar.ContainsPoint(x - scrollBar.left, y - scrollBar.top) || scrollBarCaptured || KineticBar())
            scrollBar.OnMouseMove(x - scrollBar.left, y, button, d, e);
        const int before = hoveredIndex;
        // Without hover tracking the index is held at -1. The comparison after it avoids a repaint
        // for moves within the same item.
        hoveredIndex = engine && engine->hoverTracking ? HitItem(x, y) : -1;
        if (hoveredIndex != before) RequestRepaint();
    }
    // Each axis is tested by itself: 15 pixels off in both directions is still a tap, 16 in one is
    // a drag.
    if (pointerDownRecorded &&
        (std::abs(x - pointerDownX) > kDragDistance || std::abs(y - pointerDownY) > kDragDistance)) {
        // Stays set until the next press, so bringing the pointer back to its start does not turn
        // a drag into a tap again.
        dragged = 1;
        if (pressed) {
            pressed = 0;
            RequestRepaint();
        }
    }
    return 0;
}

void TPDAUIEngineElementListBox::OnMouseUp(int x, int y, int button, bool& /*handled*/) {
    // Other buttons select and raise nothing; they end the recorded press and make the sound
    // available again.
    if (button != 0) {
        commandSoundPending = 1;
        pointerDownRecorded = 0;
        return;
    }
    pressed = 0;
    const bool kineticMode =
        scrollBar.effectiveMode == kScrollModeIScroll || scrollBar.effectiveMode == kScrollModeIScroll3;
    const bool onBar = scrollBar.ContainsPoint(x - scrollBar.left, y - scrollBar.top);
    bool barReleased = false;
    // The bar is released right away only outside the kinetic modes. The tap test below reads the
    // bar's dragging and scrolling flags, so there the release has to wait until they have been
    // used.
    if (onBar && !kineticMode) {
        bool h = false;
        scrollBar.OnMouseUp(x - scrollBar.left, y, 0, h);
        barReleased = true;
    }
    scrollBarCaptured = 0;

    // A tap needs a bar at rest and a pointer that has not dragged. With a visible bar the release
    // must also lie less than 10 pixels from the bar's recorded press: 9 is a tap, 10 is not. With
    // a hidden bar the distance is not looked at.
    if (kineticMode && !scrollBar.dragging && !scrollBar.scrolling && !dragged &&
        (!scrollBar.visible || std::abs(scrollBar.lastPointerDownY - y) < kTapDistance)) {
        const int hit = HitItem(x, y);
        if (hit >= 0 && !IsHorizontal()) {
            selectedIndex = hit;
            if (onSelectedIndexChangedCommand == kRefreshButtons) {
                RaiseWithSound(DString(kSingleClick), 0, 0);
            } else {
                // When the press has already raised a command with sound, this one is silent, as
                // the sound is used up.
                RaiseWithSound(onSelectedIndexChangedCommand, 0, 0);
            }
            RequestRepaint();
        }
    }
    // A release over the bar ends here and does not count as a click on the selected item.
    if (onBar) {
        // The bar must get one release per press; outside the kinetic modes it has had it above.
        if (!barReleased) {
            bool h = false;
            scrollBar.OnMouseUp(x - scrollBar.left, y, 0, h);
        }
        commandSoundPending = 1;
        pointerDownRecorded = 0;
        return;
    }
    // The check box zone below depends on the effective alignment, so it is brought up to date
    // first.
    ComputeEffectiveAlign();

    // Fetched after the tap's command, because its handler may have changed the items or the
    // selection.
    TListBoxItem* item = SelectedItem();
    bool over = false;
    // Invisible items must be kept out, since VisibleIndexOf gives -1 for them and HitCell would
    // get no valid position.
    if (item && item->enabled && item->visible) {
        if (IsHorizontal()) {
            const int64_t stride = int64_t(itemWidth) + padding.innerPixels;
            over = selectedIndex * stride <= x && x <= (selectedIndex + 1) * stride;
        } else {
            TRectIG cell = HitCell(VisibleIndexOf(selectedIndex), Columns(ContentRect().Width()));
            // The gap to the right of the cell counts as part of the item for the release, though
            // not for the hit test of a press.
            cell.right += padding.innerPixels;
            over = RectContainsPoint(cell, x, y);
        }
    }
    // The end of a kinetic drag must not count as a click. When over is true, item is not null.
    if (over && !(KineticBar() && (scrollBar.dragging || scrollBar.scrolling))) {
        bool inZone = false;
        // Without a check command there is no zone, and a click on the check box acts like one on
        // the rest of the item.
        if ((showCheckBox || item->showCheckBox || item->checked) && !onSelectedCheckedUncheckedCommand.IsEmpty()) {
            // The zone reaches from the edge over the indentation to the far side of the check
            // box. At level 1 with step 22, inner padding 4 and box 22 this is 48; a left item
            // padding of 5 and list padding of 3 make x from 0 to 56 count.
            const int64_t side = int64_t(item->level) * indentStep + itemPadding.innerPixels + checkBoxSize;
            const bool atEnd = effectiveAlign == kAlignEnd;
            if (!IsHorizontal()) {
                // Mirrored for end alignment, with one indentation step more. At width 300, level
                // 0, step 22, inner padding 4, right paddings 5 and 3 and box 22, the zone starts
                // at x = 244.
                inZone = atEnd ? x >= width - (item->level + 1) * int64_t(indentStep) - itemPadding.innerPixels -
                                          itemPadding.rightPixels - checkBoxSize - padding.rightPixels
                               : x >= 0 && x <= side + itemPadding.leftPixels + padding.leftPixels;
            } else {
                // In a strip the zone runs along y, with the top and bottom paddings in place of
                // left and right.
                inZone = atEnd ? y >= height - (item->level + 1) * int64_t(indentStep) - itemPadding.innerPixels -
                                          itemPadding.bottomPixels - checkBoxSize - padding.bottomPixels
                               : y >= 0 && y <= side + itemPadding.topPixels + padding.topPixels;
            }
        }
        if (inZone) {
            if (!IsHorizontal() && engine) engine->Repaint(2);
            RaiseWithSound(onSelectedCheckedUncheckedCommand, 0, 0);
        } else if (raiseCommandOnMouseDown) {
            // raiseCommandOnMouseDown governs this command as well as the one on the press. It
            // carries the screen position, while the check and selection commands carry 0, 0.
            const TRectIG screen = GetScreenRect();
            const int sx = x + screen.left;
            const int sy = y + screen.top;
            if (!IsHorizontal()) {
                if (engine) engine->Repaint(2);
                // The image rectangle's top and bottom are relative to the list's parent.
                const bool onImage = RectContainsPoint(item->imageRect, sx, y + top);
                RaiseWithSound(onImage ? DString(kImageSelected) : onCommand, sx, sy);
            } else {
                RaiseWithSound(onCommand, sx, sy);
            }
        }
    }
    // This is the release held back above. It goes to the bar even for a point outside it, since a
    // shown kinetic bar took the press from anywhere. Members are still used after the commands,
    // so a handler must not delete the list.
    if (kineticMode) {
        bool h = false;
        scrollBar.OnMouseUp(x - scrollBar.left, y, 0, h);
    }
    commandSoundPending = 1;
    pointerDownRecorded = 0;
}

void TPDAUIEngineElementListBox::OnMouseLeave(int x, int y, int c) {
    TPDAUIEngineElement::OnMouseLeave(x, y, c);
    // No item is under the pointer once it has left the list.
    hoveredIndex = -1;
}

void TPDAUIEngineElementListBox::OnContextMenu(int x, int y, bool& handled) {
    // The bar's area has its own context menu; a long press there leaves the selection alone.
    if (scrollBar.ContainsPoint(x - scrollBar.left, y - scrollBar.top)) {
        scrollBar.OnContextMenu(x - scrollBar.left, y - scrollBar.top, handled);
        return;
    }
    // A position with either coordinate at 0 is not hit-tested and keeps the selection. Otherwise
    // the item is selected before the element handles the event, so the context command applies to
    // it. The selection command is not raised.
    if (x != 0 && y != 0) {
        const int hit = HitItem(x, y);
        if (hit >= 0) selectedIndex = hit;
    }
    const bool kineticMode =
        scrollBar.effectiveMode == kScrollModeIScroll || scrollBar.effectiveMode == kScrollModeIScroll3;
    // Ends a press the kinetic bar still holds, before the context command runs. The point -1, -1
    // lies outside the bar.
    if (kineticMode && (scrollBar.pressed || scrollBar.upHeld || scrollBar.downHeld)) {
        bool h = false;
        scrollBar.OnMouseUp(-1, -1, 0, h);
    }
    TPDAUIEngineElement::OnContextMenu(x, y, handled);
    // A handled context event takes back the pressed look; an unhandled one leaves it to the
    // release.
    if (handled) pressed = 0;
}

// ---- Keys

void TPDAUIEngineElementListBox::AfterKeyMove() {
    // The item is scrolled into view before the command, so the handler finds the list at its new
    // position. While a key is held, only the first move sounds, because OnKeyUp makes the sound
    // available again.
    EnsureItemVisible(selectedIndex);
    RaiseWithSound(onSelectedIndexChangedCommand, 0, 0);
    RequestRepaint();
}

// Moves the selection up one row and answers whether the caller should run AfterKeyMove. OnKeyDown
// guarantees at least one item and a selected index below the count.
bool TPDAUIEngineElementListBox::KeyUp(int columns) {
    const int count = items.Count();
    const auto usable = [&](int i) { return items.Elemento(i)->visible && items.Elemento(i)->enabled; };
    // From the first item the selection wraps to the last usable one, unless the page has popups
    // open.
    if (selectedIndex == 0 && !PageHasPopups()) {
        for (int i = count - 1; i >= 0; --i)
            if (usable(i)) {
                selectedIndex = i;
                return true;
            }
        return false;
    }
    int i = selectedIndex < 0 ? 0 : selectedIndex;
    // Steps back over as many visible items as there are columns, counting the current one. With
    // all visible, three columns and item 7 selected, it passes 7, 6 and 5 and stops at 4.
    for (int stepped = 0; i >= 0 && stepped < columns; --i)
        if (items.Elemento(i)->visible) ++stepped;
    // A target that is invisible or disabled is passed over item by item, so in a grid the
    // selection may leave its column.
    while (i >= 0 && !usable(i))
        --i;
    if (i >= 0) {
        selectedIndex = i;
        return true;
    }
    // Reached when the walk has run past the first item. Popups stop the wrap here too.
    if (PageHasPopups()) return false;
    selectedIndex = count - 1;
    return true;
}

// The counterpart of KeyUp, with the same meaning of the result. It differs at the end: a step
// past the last item gives the focus away instead of wrapping.
bool TPDAUIEngineElementListBox::KeyDown(int columns) {
    const int count = items.Count();
    const auto usable = [&](int i) { return items.Elemento(i)->visible && items.Elemento(i)->enabled; };
    // Only a selection on the very last item wraps, to the first usable one. In a grid of 8 items
    // and 3 columns, Down on item 7 wraps, while Down on item 6 finds nothing below and reaches
    // FocusDown.
    if (selectedIndex == count - 1 && !PageHasPopups()) {
        for (int i = 0; i < count; ++i)
            if (usable(i)) {
                selectedIndex = i;
                return true;
            }
        return false;
    }
    int i = selectedIndex < 0 ? 0 : selectedIndex;
    for (int stepped = 0; i < count && stepped < columns; ++i)
        if (items.Elemento(i)->visible) ++stepped;
    while (i < count && !usable(i))
        ++i;
    if (i < count) {
        selectedIndex = i;
        return true;
    }
    if (!PageHasPopups()) {
        TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
        if (p) p->FocusDown();
    }
    return false;
}

void TPDAUIEngineElementListBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    const int count = items.Count();
    // With no items or a disabled list the element gets the key. Everything below can rely on a
    // count above 0.
    if (!enabled || count == 0) {
        TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
        return;
    }
    // Pages set the index directly, so one past the end is turned into no selection before the key
    // code indexes the items with it.
    if (selectedIndex >= count) selectedIndex = -1;
    const auto usable = [&](int i) { return items.Elemento(i)->visible && items.Elemento(i)->enabled; };
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const int columns = IsGrid() ? Columns(ContentRect().Width()) : 1;
    // RowHeight is never below 1, so the division is defined even for an item height of 0.
    const int rowsPerPage = (height - 2 * b.width - padding.topPixels - padding.bottomPixels) / RowHeight();
    // One row less than fits, so that a row of the old page stays in view. Ten rows and three
    // columns give a step of 27 items. When less than two rows fit, the step is 0 or negative and
    // the counting loops do not run.
    const int64_t pageStep = int64_t(columns) * (rowsPerPage - 1);
    switch (key) {
    case kKeyEnter:
        // Enter only shows the pressed state here; the command follows in OnKeyUp.
        pressed = 1;
        handled = true;
        RequestRepaint();
        return;
    case kKeyPageUp:
    case kKeyPageDown:
        handled = true;
        if (itemHeight <= 0) return;
        if (key == kKeyPageUp) {
            int i = selectedIndex < 0 ? 0 : selectedIndex;
            // Counts visible items starting with the current one and remembers the last enabled
            // one. With a step of 9 from item 20 it passes 20 to 12, and the next loop then takes
            // item 11 if it is usable.
            for (int64_t k = pageStep; k > 0 && i >= 0 && i < count; --i) {
                if (!items.Elemento(i)->visible) continue;
                --k;
                if (items.Elemento(i)->enabled) selectedIndex = i;
            }
            for (; i > 0; --i)
                if (usable(i)) {
                    selectedIndex = i;
                    break;
                }
            if (selectedIndex < 0) selectedIndex = 0;
        } else if (selectedIndex >= 0) {
            // The same walk downwards: from item 20 a step of 9 passes 20 to 28 and lands on 29.
            // Without a selection, Page Down does not move.
            int i = selectedIndex;
            for (int64_t k = pageStep; i < count && k >= 1; ++i) {
                if (!items.Elemento(i)->visible) continue;
                --k;
                if (items.Elemento(i)->enabled) selectedIndex = i;
            }
            for (; i < count; ++i)
                if (usable(i)) {
                    selectedIndex = i;
                    break;
                }
            if (selectedIndex >= count) selectedIndex = count - 1;
        }
        // Runs for both page keys even when the selection stayed where it was, so the selection
        // command is raised then too.
        AfterKeyMove();
        return;
    case kKeyUp:
        // Handled in any case, so the key does not go on to another element when the selection
        // cannot move.
        handled = true;
        if (KeyUp(columns)) AfterKeyMove();
        return;
    case kKeyDown:
        handled = true;
        if (KeyDown(columns)) AfterKeyMove();
        return;
    case kKeyLeft:
    case kKeyRight: {
        // In a popup the sideways arrows are used up without any effect.
        if (IsShownAsPopup()) {
            handled = true;
            return;
        }
        // A single column has no sideways move, so the element gets the key.
        if (columns < 2) break;
        handled = true;
        const int direction = key == kKeyLeft ? -1 : 1;
        int i = selectedIndex < 0 ? 0 : selectedIndex;
        // If the current item is invisible, the walk first goes on to a visible one in the
        // direction of the key.
        while (i >= 0 && i < count && !items.Elemento(i)->visible)
            i += direction;
        if (i < 0 || i >= count) return;
        selectedIndex = i;
        // Goes through the items in vector order and so crosses row ends: with three columns,
        // Right on item 2 selects item 3.
        for (i += direction; i >= 0 && i < count; i += direction)
            if (usable(i)) {
                selectedIndex = i;
                AfterKeyMove();
                return;
            }
        // No usable item is left in this direction, so the focus goes to the previous or next
        // element, unless popups are open.
        if (!PageHasPopups()) {
            TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
            if (p) {
                if (direction < 0) {
                    p->FocusPrevious();
                } else {
                    p->FocusNext();
                }
            }
        }
        return;
    }
    default:
        break;
    }
    TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementListBox::OnKeyUp(int key, bool& handled, bool& suppressed) {
    TListBoxItem* item = SelectedItem();
    if (item && key == kKeySpace) {
        // Space raises the check command without asking the ByKey flag that Enter needs.
        if ((item->showCheckBox || item->checked) && !onSelectedCheckedUncheckedCommand.IsEmpty() && item->enabled) {
            RaiseWithSound(onSelectedCheckedUncheckedCommand, 0, 0);
        } else {
            RaiseWithSound(onCommand, 0, 0);
        }
        handled = true;
    } else if (item && key == kKeyEnter) {
        // Takes back the pressed state set by OnKeyDown, for a disabled item as well.
        pressed = 0;
        if (item->enabled) {
            // The ByKey flag is off by default, so Enter normally raises onCommand even on an item
            // with a check box.
            if ((showCheckBox || item->showCheckBox || item->checked) && !onSelectedCheckedUncheckedCommand.IsEmpty() &&
                raiseSelectedCheckedUncheckedCommandWhenUncheckedByKey) {
                RaiseWithSound(onSelectedCheckedUncheckedCommand, 0, 0);
            } else {
                RaiseWithSound(onCommand, ZundaSkin() ? kZundaEnterX : 0, 0);
            }
        }
        handled = true;
        RequestRepaint();
    } else if (pressed && (key == kKeyEnter || key == kKeySpace)) {
        // The list may have lost its selection while the key was down; the pressed look must still
        // go.
        pressed = 0;
        handled = true;
        RequestRepaint();
    }
    // The key is up, so the next command may sound again.
    commandSoundPending = 1;
    if (!handled) TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
}
