// The UI engine's page stack (see engine.h; painting is in page_painting.cpp, pointer input in
// pointer_input.cpp). The stack here shows pages, runs a modal page's loop, closes pages with their close
// command and tells the loop when it is busy; the page model adds transitions, single-instance pages and
// pages inside elements.
#include "app/uiengine/core/engine.h"

#include <optional>

#include "app/uiengine/element_base/page.h"
#include "base/busy_indicator.h"
#include "graphics/dib.h"
#include "settings/typed_settings.h"

namespace {

// The command every page receives when it is shown.
constexpr char kLoadCommand[] = "load";

} // namespace

TPDAUIEngineElementPage* TPDAUIEngine::TopPage() const {
    return pages.Count() > 0 ? pages[pages.Count() - 1] : nullptr;
}

int TPDAUIEngine::ShowPage(TPDAUIEngineElementPage* page, TPDAUIEngineElement* container, bool closeSame) {
    if (!page) return 0;
    if (page->GetInheritedMode() == 0) EndTextInput();
    if (container) {
        // A page shown inside an element of another page.
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(container);
        if (!box) return 0;
        box->AddChild(page);
        TPDAUIEngineCommand load(nullptr, kLoadCommand);
        page->OnCommand(load);
        page->flex = 1;
        page->shown = 1;
        page->parent = container;
        if (TPDAUIEngineElementPage* holder = container->GetPage()) holder->RequestRelayout();
        Repaint(1);
    } else {
        // Loading may take a while: the wait cursor shows unless something shows it already (whose guard
        // then hides it, not this one).
        std::optional<TRelojTierra> waitCursor;
        if (!TRelojTierra::isOn()) waitCursor.emplace(true);
        if (closeSame) {
            const TPageInstanceKey key = page->GetInstanceKey();
            if (key.kind != 0 && key.rule != kInstanceMany) {
                for (int i = 0; i < pages.Count(); ++i) {
                    TPDAUIEngineElementPage* old = pages[i];
                    const TPageInstanceKey oldKey = old->GetInstanceKey();
                    if (oldKey.kind != key.kind) continue;
                    const bool sameObject = oldKey.object == key.object;
                    if (key.rule == kInstanceKeepSameObject && sameObject) return 1;
                    if (key.rule == kInstanceCloseOld || (key.rule == kInstanceCloseSameObject && sameObject))
                        old->Close(1);
                }
            }
        }
        pages.Inserta(page);
        page->Load(this, nullptr, nullptr);
        // A page that gave the focus to an element of its own while loading keeps it; otherwise the first
        // focusable one takes it.
        if (page->focusToFirstVisibleElementOnLoad && !page->focused) page->FocusNext();
        TPDAUIEngineCommand load(nullptr, kLoadCommand);
        page->OnCommand(load);
        waitCursor.reset();
        page->shown = 1;
        if (page->className == "popupMaximized") {
            page->Relayout();
            page->RequestRepaint();
            Repaint(1);
        } else {
            page->RequestRelayout();
        }
        if (TransitionWanted(page)) RunOpeningTransition(page);
        Repaint(1);
    }
    OnInputHandled();
    if (page->backgroundCache) {
        backgroundCacheOn = 1;
        backgroundSnapshot.reset();
    }
    return page->result;
}

int TPDAUIEngine::ShowModal(TPDAUIEngineElementPage* page, bool closeSame) {
    if (!page) return 0;
    if (TPDAUIEngineElementPage* top = TopPage(); top && !top->shown) top->RequestRelayout();
    repaintSuspended = 0;
    page->shownModally = 1;
    const int before = pages.Count();
    ShowPage(page, nullptr, closeSame);
    MessageLoop(before);
    if (shutingDown && quitHook) {
        while (pages.Count() > 0 && TopPage() != page) {
            TPDAUIEngineElementPage* top = TopPage();
            // A page another loop showed modally belongs to that loop's caller: removed, never deleted here.
            if (!ClosePage(top, !(top->shownModally || top->keep)) || pages.Count() == 1) break;
        }
        quitHook(hookContext);
        ClosePage(page, false);
    }
    WakeTimer();
    return page->result;
}

bool TPDAUIEngine::ClosePage(TPDAUIEngineElementPage* page, bool deleteIt) {
    TPDAUIEngineElementPage* top = TopPage();
    // Only the top page itself leaves: another page of the same id is not on top, whatever its id says.
    if (!page || page != top || page->inInput) return false;
    if (TransitionWanted(page)) RunClosingTransition(page);
    page->Unload();
    pages.Elimina_Ptr(page);
    TPDAUIEngineElementPage* below = TopPage();
    if (!shutingDown && below && !page->closeCommand.name.IsEmpty()) {
        TPDAUIEngineCommand& command = page->closeCommand;
        command.handled = 1;
        if (!command.sender) command.sender = page;
        command.result = page->result;
        below->OnCommand(command);
        if (!command.handled && stringCommandHook) {
            uint8_t answer = 0;
            stringCommandHook(hookContext, command.name, DString(), command.interval, &answer, 0);
        }
    }
    if (deleteIt) delete page;
    if (!shutingDown && below) {
        if (below->IsOutOfDate()) {
            below->Reload();
        } else {
            below->RequestRepaint();
        }
        if (TPDAUIEngineElement* hovered = below->hovered) {
            below->hovered = nullptr;
            hovered->OnMouseLeave(0, 0, 0);
        }
        Repaint(0);
    }
    OnInputHandled();
    bool cacheWanted = false;
    for (int i = 0; i < pages.Count() && !cacheWanted; ++i)
        cacheWanted = pages[i]->visible && !pages[i]->closing && pages[i]->backgroundCache;
    if (!cacheWanted) {
        backgroundCacheOn = 0;
        backgroundSnapshot.reset();
    }
    return true;
}

void TPDAUIEngine::CloseMarkedPages(bool honourQuit) {
    for (TPDAUIEngineElementPage* top = TopPage(); top && top->closing; top = TopPage()) {
        if (!ClosePage(top, !(top->shownModally || top->keep))) break;
        Repaint(1);
    }
    if (shutingDown && honourQuit) {
        while (pages.Count() > 1) {
            TPDAUIEngineElementPage* top = TopPage();
            // Modal pages are deleted by their callers once their loops return.
            if (!ClosePage(top, !(top->shownModally || top->keep))) break;
        }
        Repaint(0);
    }
}

void TPDAUIEngine::ClosePagesAbove(uint32_t loadedBefore, const char* id) {
    const bool byId = id && *id;
    for (int i = pages.Count() - 1; i >= 1; --i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (byId && page->id == id) break;
        // Tick counts wrap: "earlier" is a positive distance back from loadedBefore.
        const bool earlier = loadedBefore == 0 || int32_t(loadedBefore - page->loadTime) > 0;
        if (!page->closing && earlier && page->pageName != "pageinitialsteps") page->Close(0);
    }
}

void TPDAUIEngine::CloseTopPage() {
    if (pages.Count() > 1) TopPage()->Close(0);
}

void TPDAUIEngine::ClosePageById(const char* id, int32_t tag) {
    for (int i = pages.Count() - 1; i >= 0; --i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (page->id == (id ? id : "") && (tag == 0 || page->tagValue == tag)) {
            page->Close(0);
            return;
        }
    }
}

bool TPDAUIEngine::IsBusy() {
    if (pages.Count() == 0 || shutingDown) return false;
    return pointerDown || IsAnimatingFrames();
}

bool TPDAUIEngine::IsAnimatingFrames() {
    if (pages.Count() == 0 || shutingDown) return false;
    for (int i = pages.Count() - 1; i >= 0; --i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (page->IsAnimating()) return true;
        if (page->fullScreen) break;
    }
    // The ring's frames follow the press's time up to its last frame (PaintLongPressOverlay).
    return longPressShown && longPressTime > 0 && GetTime() - longPressStart <= longPressTime / 2 + kFrameMs;
}
