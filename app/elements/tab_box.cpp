// The tab box family (see tab_box.h).
#include "app/elements/tab_box.h"

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/element_base/record_stream.h"

using namespace widgets;

// Builds a tabbed box from a row of buttons and a stack of pages, matched by position. A press on
// a button works out its index among the visible buttons and passes it to SelectTab, which sets
// the pressed flags and shows one page; the caller then does the layout and repaint.
// GetSelectedIndex reads the selection back from the pressed flags. SelectTab and GetSelectedIndex
// rely on the pointers that FindParts sets, so FindParts has to run first whenever the children
// may have changed.
TPDAUIEngineElementTabBoxButtons::TPDAUIEngineElementTabBoxButtons() {
    typeName = "tabboxbuttons";
    layout = kLayoutHorizontal;
}

TPDAUIEngineElementTabBoxButton::TPDAUIEngineElementTabBoxButton() {
    typeName = "tabboxbutton";
    autoPress = 1;
    isFocusable = 0;
}

TPDAUIEngineElementTabBoxPages::TPDAUIEngineElementTabBoxPages() {
    typeName = "tabboxpages";
    layout = kLayoutCardHorizontal;
    flex = 1;
}

TPDAUIEngineElementTabBoxPage::TPDAUIEngineElementTabBoxPage() {
    typeName = "tabboxpage";
}

int TPDAUIEngineElementTabBoxButton::OnMouseDown(int x, int y, int button, int d, int e) {
    // The base press toggles the button, so it has to come first: SelectTab then sets the flag
    // again, and pressing the selected tab's button leaves it pressed.
    const int answer = TPDAUIEngineElementButton::OnMouseDown(x, y, button, d, e);
    if (!enabled) return answer;
    auto* row = dynamic_cast<TPDAUIEngineElementTabBoxButtons*>(parent);
    auto* tabs = row ? dynamic_cast<TPDAUIEngineElementTabBox*>(row->parent) : nullptr;
    if (!tabs) return answer;
    // Hidden buttons are not counted: with the second of three buttons hidden, the third gets
    // index 1. A button that is itself hidden gives -1, which selects no tab.
    int index = -1;
    if (visible) {
        index = 0;
        for (int i = 0; i < row->children.Count() && row->children[i] != this; ++i)
            if (row->children[i]->visible) ++index;
    }
    tabs->SelectTab(index);
    tabs->SetBounds(tabs->left, tabs->top, tabs->width, tabs->height);
    tabs->RequestRepaint();
    return answer;
}

TPDAUIEngineElementTabBox::TPDAUIEngineElementTabBox() {
    typeName = "tabbox";
    flex = 1;
}

// Both pointers are cleared first, so none is left pointing at a former child. The order of the
// children counts: a first child that isn't a buttons box, or a second that isn't a pages box,
// leaves its pointer null.
void TPDAUIEngineElementTabBox::FindParts() {
    buttons = nullptr;
    pages = nullptr;
    if (children.Count() != 2) return;
    buttons = dynamic_cast<TPDAUIEngineElementTabBoxButtons*>(children[0]);
    pages = dynamic_cast<TPDAUIEngineElementTabBoxPages*>(children[1]);
}

bool TPDAUIEngineElementTabBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                     TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Reset before the base load, because LoadRecord stores the tab it reads in this field;
    // resetting it afterwards would lose that tab.
    loadedTab = 0;
    const bool ok = TPDAUIEngineElementBox::Load(newEngine, newPage, newParent, node, stream);
    FindParts();
    SelectTab(stream ? loadedTab : 0);
    return ok;
}

void TPDAUIEngineElementTabBox::SetAttribute(const char* name, const char* v) {
    if (name && v && Is(name, "selectedIndex")) {
        // The children may have changed since the last search. While there is no buttons box,
        // SelectTab returns without doing anything.
        FindParts();
        SelectTab(Int(v));
        return;
    }
    TPDAUIEngineElementBox::SetAttribute(name, v);
}

DString TPDAUIEngineElementTabBox::GetAttribute(const char* name) {
    if (name && Is(name, "selectedIndex")) {
        FindParts();
        return Decimal(GetSelectedIndex());
    }
    return TPDAUIEngineElementBox::GetAttribute(name);
}

bool TPDAUIEngineElementTabBox::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    FindParts();
    // With no visible button pressed this writes -1, and selecting -1 after a load brings back the
    // same state, with no tab chosen.
    file << static_cast<int>(GetSelectedIndex());
    return true;
}

bool TPDAUIEngineElementTabBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::LoadRecord(file)) return false;
    // The tab is only remembered here; Load selects it after FindParts has set the pointers.
    ReadRecordInt(file, loadedTab);
    return !RecordReadFailed(file);
}

void TPDAUIEngineElementTabBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElementBox::CopyFrom(other);
    // The pointers have to name this box's own children, so they are searched for again and not
    // taken from the other box.
    FindParts();
}

// The index counts visible buttons, but the page is found by the button's place among all of them:
// with the second of three buttons hidden, index 1 presses the third button and shows the third
// page. An index that matches no button releases every visible button and hides every page. Hidden
// buttons keep their pressed flag, which GetSelectedIndex ignores.
void TPDAUIEngineElementTabBox::SelectTab(int index) {
    if (!buttons) return;
    int position = -1;
    int count = 0;
    for (int i = 0; i < buttons->children.Count(); ++i) {
        TPDAUIEngineElement* b = buttons->children[i];
        if (!b->visible) continue;
        const bool chosen = count == index;
        b->pressed = chosen ? 1 : 0;
        if (chosen) position = i;
        ++count;
    }
    if (!pages) return;
    for (int i = 0; i < pages->children.Count(); ++i)
        pages->children[i]->visible = i == position ? 1 : 0;
}

int TPDAUIEngineElementTabBox::GetSelectedIndex() const {
    if (!buttons) return -1;
    int count = 0;
    for (int i = 0; i < buttons->children.Count(); ++i) {
        const TPDAUIEngineElement* b = buttons->children[i];
        if (!b->visible) continue;
        if (b->pressed) return count;
        ++count;
    }
    return -1;
}
