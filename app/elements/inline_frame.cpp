// The inline frame (see inline_frame.h).
#include "app/elements/inline_frame.h"

#include <cstring>

#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "base/buffered_file.h"

namespace {

constexpr char kInnerPageName[] = "innerPageName";

} // namespace

// A new frame has no border in any state and stretches by its flex of 1, so the hosted page can
// take the room.
TPDAUIEngineElementIFrame::TPDAUIEngineElementIFrame() {
    typeName = "iframe";
    for (TPDAUIEngineBorder& b : border) {
        b.width = 0;
        b.style = kBorderNone;
    }
    flex = 1;
    layout = kLayoutVertical;
}

TPDAUIEngineElementIFrame::~TPDAUIEngineElementIFrame() = default;

void TPDAUIEngineElementIFrame::SetAttribute(const char* name, const char* value) {
    if (name && value && std::strcmp(name, kInnerPageName) == 0) {
        innerPageName = value;
        return;
    }
    TPDAUIEngineElementBox::SetAttribute(name, value);
}

DString TPDAUIEngineElementIFrame::GetAttribute(const char* name) {
    if (name && std::strcmp(name, kInnerPageName) == 0) return innerPageName;
    return TPDAUIEngineElementBox::GetAttribute(name);
}

// The old page leaves before the new child is linked, so its close command is raised while it is
// still the inner page. A child that is not a page leaves innerPage null.
void TPDAUIEngineElementIFrame::AddChild(TPDAUIEngineElement* child, const TPDAUIEngineXml* node) {
    if (!child) return;
    RemoveInnerPages();
    child->parent = this;
    TPDAUIEngineElementBox::AddChild(child, node);
    innerPage = dynamic_cast<TPDAUIEngineElementPage*>(child);
}

void TPDAUIEngineElementIFrame::InsertChild(TPDAUIEngineElement* child, int index, const TPDAUIEngineXml* node) {
    if (!child) return;
    TPDAUIEngineElementBox::InsertChild(child, index, node);
    innerPage = dynamic_cast<TPDAUIEngineElementPage*>(child);
}

void TPDAUIEngineElementIFrame::RemoveChild(TPDAUIEngineElement* child) {
    const int i = children.Busca(child);
    if (i < 0) return;
    if (child != innerPage) {
        TPDAUIEngineElementBox::RemoveChild(child);
        return;
    }
    TPDAUIEngineElementPage* leaving = innerPage;
    // The command is raised while the page is still attached, so a handler can still reach it
    // through the sender.
    if (!leaving->closeCommand.name.IsEmpty()) {
        TPDAUIEngineCommand& command = leaving->closeCommand;
        command.sender = leaving;
        command.handled = leaving->result;
        OnCommand(command);
    }
    // The frame's page holds the references of the hosted page's elements too (they find it as their page).
    TPDAUIEngineElementPage* holder = GetPage();
    leaving->Detach();
    leaving->parent = nullptr;
    leaving->page = nullptr;
    leaving->engine = nullptr;
    // Cleared before the list entry goes, so InnerPage() does not return a page that is being
    // deleted.
    innerPage = nullptr;
    // The handlers above may have changed the list.
    const int at = children.Busca(leaving);
    if (at >= 0) children.Elimina(at);
    if (holder) {
        // All five are cleared without checking where they point, so a focus outside the hosted
        // page is dropped too.
        holder->repaintElement = holder->mouseTarget = holder->hovered = holder->keyTarget = holder->focused = nullptr;
    }
}

// Each round removes the first child. The count is compared because a close handler may add a
// page: 1 before and 1 after ends the loop instead of repeating it forever.
void TPDAUIEngineElementIFrame::RemoveInnerPages() {
    while (children.Count() > 0) {
        const int before = children.Count();
        RemoveChild(children[0]);
        if (children.Count() >= before) break; // nothing left: a child that would not go ends the loop
    }
}

// The removal waits until the box has painted, so no child is deleted while the box goes through
// its list. The repaint then shows the frame without the page.
void TPDAUIEngineElementIFrame::Paint(IDC& dc, int x, int y) {
    TPDAUIEngineElementBox::Paint(dc, x, y);
    if (innerPage && innerPage->closing) {
        RemoveChild(innerPage);
        RequestRepaint();
    }
}

// ---- Compiled record: the box's record with its children, then innerPageName (text).

bool TPDAUIEngineElementIFrame::SaveRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElementBox::SaveRecord(file)) return false;
    file << innerPageName;
    return true;
}

// The name is read only after the box part succeeded, in the order SaveRecord wrote them.
bool TPDAUIEngineElementIFrame::LoadRecord(TFicheroZVK& file) {
    return TPDAUIEngineElementBox::LoadRecord(file) && ReadRecordText(file, innerPageName);
}
