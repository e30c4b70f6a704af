// The UI engine's page stack, painting and pointer bookkeeping (see engine.h). The stack here shows pages,
// runs a modal page's loop, closes pages with their close command and tells the loop when it is busy; the
// page model adds transitions, single-instance pages, pages inside elements and the painting of dimmed
// dialogs and overlays.
#include "app/uiengine/core/engine.h"

#include "app/uiengine/elements/page.h"
#include "settings/typed_settings.h"

namespace {

// The command every page receives when it is shown.
constexpr char kLoadCommand[] = "load";

} // namespace

TPDAUIEngineElementPage* TPDAUIEngine::TopPage() const {
    return pages.Count() > 0 ? pages[pages.Count() - 1] : nullptr;
}

int TPDAUIEngine::ShowPage(TPDAUIEngineElementPage* page, TPDAUIEngineElement* container, bool) {
    // A page shown inside another page's element needs boxes that hold pages.
    if (!page || container) return 0;
    pages.Inserta(page);
    page->Load(this, nullptr, nullptr);
    TPDAUIEngineCommand load(nullptr, kLoadCommand);
    page->OnCommand(load);
    page->shown = 1;
    Repaint(1);
    OnInputHandled();
    return page->result;
}

int TPDAUIEngine::ShowModal(TPDAUIEngineElementPage* page, bool closeSame) {
    if (!page) return 0;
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
    if (!page || page != TopPage() || page->inInput) return false;
    page->Unload();
    pages.Elimina_Ptr(page);
    TPDAUIEngineElementPage* below = TopPage();
    if (!shutingDown && below && !page->closeCommand.name.is_null()) {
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
    if (!shutingDown && below) Repaint(0);
    OnInputHandled();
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

bool TPDAUIEngine::IsBusy() {
    if (pages.Count() == 0 || shutingDown) return false;
    bool animating = false;
    for (int i = pages.Count() - 1; i >= 0; --i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (page->IsAnimating()) {
            animating = true;
            break;
        }
        if (page->fullScreen) break;
    }
    return pointerDown || animating;
}

void TPDAUIEngine::Paint() {
    if (repaintSuspended && paintCalls > 1) return;
    ++paintCalls;
    insidePaint = 1;
    PaintPages();
    // A held pointer keeps the timer's long presses and repeats going even when painting starves it.
    constexpr int64_t kStaleTimerMs = 400;
    if (pointerDown && lastTimerTime + kStaleTimerMs < lastPaintTime) OnTimer();
    insidePaint = 0;
}

void TPDAUIEngine::PaintPages() {
    if (waitCursorRequested) {
        waitCursorShown = 1;
        return;
    }
    waitCursorShown = 0;
    lastPaintTime = GetTime();
    const int count = pages.Count();
    if (count > 0) {
        // From the topmost visible full-screen page up to the topmost visible page that is not closing.
        int first = 0, top = 0;
        for (int i = count - 1; i >= 0; --i) {
            if (pages[i]->fullScreen && pages[i]->visible && pages[i]->shown) {
                first = i;
                break;
            }
        }
        for (int i = count - 1; i >= 0; --i) {
            if (pages[i]->visible && !pages[i]->closing) {
                top = i;
                break;
            }
        }
        if (first > top) first = top;
        for (int i = first; i <= top; ++i) {
            TPDAUIEngineElementPage* page = pages[i];
            if (i == top ? (page->shown || i == 0) : (page->shown && page->visible)) page->Paint(dc, 0, 0);
        }
    }
    ++paintPagesCount;
}

void TPDAUIEngine::ShowWaitCursor(bool show, int) {
    // The first frames are not interrupted: the indicator waits until the program has painted a few times.
    constexpr int kPaintsBeforeWaitCursor = 8;
    if (insidePaint || paintPagesCount < kPaintsBeforeWaitCursor) return;
    if (show) {
        if (waitCursorShown) return;
        waitCursorRequested = 1;
        Repaint(2);
        waitCursorRequested = 0;
        waitCursorShown = 1;
    } else if (waitCursorShown) {
        Repaint(0);
    }
}

bool TPDAUIEngine::IsOpenGlRequired() {
    for (int i = pages.Count() - 1; i >= 0; --i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (!page->shown || !page->visible || page->closing) continue;
        const int answer = page->RequiresOpenGL();
        if (answer > 0) return true;
        if (answer < 0) return false;
        if (page->fullScreen) break;
    }
    return skin.openGlSetting && bool(*skin.openGlSetting);
}

int TPDAUIEngine::OnMouseDown(int x, int y, int button, int, int) {
    pointerDown = 1;
    pointerMoved = 0;
    pointerX = pressX = x;
    pointerY = pressY = y;
    pressButton = button;
    pressTime = GetTime();
    lastInputTime = pressTime;
    return 0;
}

int TPDAUIEngine::OnMouseMove(int x, int y, int, int, int) {
    pointerX = x;
    pointerY = y;
    return 0;
}

int TPDAUIEngine::OnMouseUp(int x, int y, int) {
    pointerDown = 0;
    pointerX = x;
    pointerY = y;
    lastInputTime = GetTime();
    return 0;
}
