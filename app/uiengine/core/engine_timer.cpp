// The UI engine's timer tick, its command queue and its reaction to a new window size (see engine.h).
#include "app/uiengine/core/engine.h"

#include <algorithm>

#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/deferred_calls.h"
#include "graphics/dib.h"

namespace {

// A burst of these notifications from engine threads collapses into one queued command.
constexpr char kDataModified[] = "orvanEngine_datosModificados";
// Commands for one element, by its unique number: "PDAUIEngineElement:" number ":" command.
constexpr char kElementCommandPrefix[] = "PDAUIEngineElement:";
// A finished image download: the prefix, then "(" job number "," ok ")"; the MIME type is the argument.
constexpr char kDownloadEndPrefix[] = "PDAUIEngineDownloadManager.GetBitmapAsyncEndInUIThread";
// A press held still this long (ms) on an element with a context-menu command starts the long-press
// animation; the command itself is raised on release.
constexpr int64_t kLongPressArmMs = 250;
// The context-menu command that asks for no long-press animation.
constexpr char kNoContextMenu[] = "empty";
// Sent to every full-screen page after a new size.
constexpr char kPageSizeChanged[] = "pageSizeChanged";

// Screens narrower than this on either side keep scale 1 when the scale follows the pixel density.
constexpr int kSmallScreenSide = 241;
// The side length the skins are drawn for when the scale follows the resolution.
constexpr float kSkinSide = 240.0f;
constexpr float kMinScale = 1.0f;
constexpr float kMaxScale = 2.5f;

// True when an element timer of the pages will be due at that time (the tick fires a timer whose interval has
// passed since it last fired).
bool ElementTimerDueBy(VectorP<TPDAUIEngineElementPage>& pages, int64_t time) {
    for (int p = 0; p < pages.Count(); ++p) {
        TPDAUIEngineElementPage* page = pages[p];
        for (int i = 0; i < page->timerElements.Count(); ++i) {
            const TPDAUIEngineElement* element = page->FindByNumber(*page->timerElements[i]);
            if (element && element->timerInterval != 0 &&
                int64_t(element->lastTimerTick) + element->timerInterval < time)
                return true;
        }
    }
    return false;
}

} // namespace

void TPDAUIEngine::OnTimer() {
    const int64_t now = GetTime();
    if (now < lastTickTime + kTickGuardMs) {
        // Work that woke this tick is not left waiting for the periodic one: wake again when the guard ends.
        // An element timer due by then is such work too (a step that asks for the next tick at once, interval 1,
        // would otherwise wait up to a whole period when it finished within the guard).
        const int64_t end = lastTickTime + kTickGuardMs;
        if (TBasePostExecute::PendingCount() > 0 || QueuedCommandCount() > 0 || ElementTimerDueBy(pages, end))
            WakeTimerLater(int(end - now));
        return;
    }
    lastTickTime = now;
    CloseMarkedPages(true);
    lastTimerTime = GetTime();
    FireElementTimers();
    ArmLongPress();
    keysManager.EvaluateKeyDefinitions();
    DispatchCommands();
    TBasePostExecute::BeatTimer();
}

void TPDAUIEngine::StartElementTimer(TPDAUIEngineElement* element, int) {
    TPDAUIEngineElementPage* page = element ? element->GetPage() : nullptr;
    if (!page) return;
    for (int i = 0; i < page->timerElements.Count(); ++i)
        if (*page->timerElements[i] == element->uniqueNumber) return;
    element->timerRunning = 1;
    element->timerStartTick = element->lastTimerTick = uint32_t(GetTime());
    page->timerElements.Inserta(&element->uniqueNumber);
}

void TPDAUIEngine::StopElementTimer(TPDAUIEngineElement* element, int) {
    TPDAUIEngineElementPage* page = element && element->page ? element->GetPage() : nullptr;
    if (!page) return;
    for (int i = page->timerElements.Count() - 1; i >= 0; --i) {
        if (*page->timerElements[i] != element->uniqueNumber) continue;
        element->timerRunning = 0;
        element->lastTimerTick = element->timerStartTick = 0;
        page->timerElements.Elimina(i);
        return;
    }
}

void TPDAUIEngine::FireElementTimers() {
    bool closed = false;
    for (int p = pages.Count() - 1; p >= 0; --p) {
        if (p >= pages.Count()) continue;
        TPDAUIEngineElementPage* page = pages[p];
        // A timer may close pages, stop timers or run a nested loop: the list is read by index and the page
        // is checked to be still in its place after every call.
        for (int i = 0; i < page->timerElements.Count() && !page->closing; ++i) {
            TPDAUIEngineElement* element = page->FindByNumber(*page->timerElements[i]);
            if (!element || element->timerInterval == 0) continue;
            if (int64_t(element->lastTimerTick) + element->timerInterval >= lastTimerTime) continue;
            element->lastTimerTick = uint32_t(lastTimerTime);
            element->OnTimer(element->timerInterval, uint32_t(lastTimerTime));
            if (p >= pages.Count() || pages[p] != page) break;
        }
        if (p < pages.Count() && pages[p] == page && page->closing) closed = true;
    }
    if (closed) CloseMarkedPages(true);
}

void TPDAUIEngine::ArmLongPress() {
    TPDAUIEngineElementPage* top = TopPage();
    const bool held = pointerDown && !pointerMoved && pressButton == 0 && lastTimerTime - pressTime > kLongPressArmMs;
    if (!held || !top) {
        if (longPressShown) {
            longPressShown = 0;
            Repaint(0);
        }
        return;
    }
    if (!longPressShown) longPressStart = GetTime();
    TPDAUIEngineElement* target = top->mouseTarget;
    if (!target || !target->IsNotButton()) return;
    VectorP<TPDAUIEngineElement> chain(8, 8, false);
    target->CollectAncestors(chain);
    for (int i = 0; i < chain.Count(); ++i) {
        TPDAUIEngineElement* element = chain[i];
        // A press that drags or flings a scrolling box is no long press of anything inside it.
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(element);
        const TPDAUIEngineScrollBarBase* bar = box ? box->scrollBar : nullptr;
        if (bar && bar->visible && (bar->dragging || bar->scrolling)) continue;
        if (element->onContextMenuCommand.IsEmpty()) continue;
        if (element->onContextMenuCommand != kNoContextMenu) longPressShown = 1;
        return;
    }
}

int TPDAUIEngine::QueuedCommandCount() {
    TCriticalSectionZVKEntra hold(&queueLock);
    return int(commandQueue.size());
}

bool TPDAUIEngine::IsDataModifiedCommand(const TPDAUIEngineCommand& command) {
    return command.name.Strcmp(kDataModified) == 0;
}

int TPDAUIEngine::PostEngineCommand(const TPDAUIEngineCommand& command) {
    TCriticalSectionZVKEntra hold(&queueLock);
    if (IsDataModifiedCommand(command)) {
        if (dataModifiedQueued > 0) return 1;
        ++dataModifiedQueued;
    }
    commandQueue.push_back(command);
    WakeTimer();
    return 1;
}

bool TPDAUIEngine::PopCommand(TPDAUIEngineCommand& out) {
    TCriticalSectionZVKEntra hold(&queueLock);
    if (commandQueue.empty()) return false;
    TPDAUIEngineCommand& first = commandQueue.front();
    if (IsDataModifiedCommand(first)) --dataModifiedQueued;
    out.sender = first.sender;
    out.name = std::move(first.name);
    out.argument = std::move(first.argument);
    out.y = first.y;
    out.x = first.x;
    out.target = first.target;
    out.interval = first.interval;
    commandQueue.pop_front();
    return true;
}

void TPDAUIEngine::DispatchCommands() {
    if (QueuedCommandCount() == 0) return;
    TPDAUIEngineCommand record;
    while (PopCommand(record)) {
        // A command of another engine's element ends this run; the rest waits for the next tick.
        if (record.sender && record.sender->engine != this) break;
        const CDString name(record.name.c_str());
        if (name.StartsWith(kDownloadEndPrefix)) {
            // "(job,ok)": the job's element, file and reload flag wait in the manager's table and its MIME
            // type comes whole in the argument, so neither a path nor a type is split here.
            const int open = name.strchr('(');
            const int close = open < 0 ? -1 : name.strchr(open + 1, ')');
            if (close < 0) continue;
            VectorS<DString> parts(3, 3);
            const DString inside = record.name.SubString(open + 1, close);
            inside.Separa_En_Palabras(",", parts, -1, true);
            if (parts.Count() != 2) continue;
            downloadManager.GetBitmapAsyncEndInUIThread(parts[0]->atoi(), parts[1]->Strcmp("1") == 0,
                                                        record.argument.c_str());
        } else if (name.StartsWith(kElementCommandPrefix)) {
            const int numberAt = int(sizeof kElementCommandPrefix) - 1;
            const int second = name.strchr(numberAt, ':');
            if (second < 0) continue;
            const int32_t number = CDString(name.c_str() + numberAt).atoi();
            for (int i = 0; i < pages.Count(); ++i) {
                TPDAUIEngineElement* element = pages[i]->FindByNumber(number);
                if (!element) continue;
                record.name = name.c_str() + second + 1;
                element->OnCommand(record);
                break;
            }
        } else if (auto* page = dynamic_cast<TPDAUIEngineElementPage*>(record.sender)) {
            page->OnCommand(record);
        } else if (stringCommandHook) {
            stringCommandHook(hookContext, record.name, record.argument, record.interval, &record.result,
                              reinterpret_cast<intptr_t>(record.target));
        }
    }
}

void TPDAUIEngine::OnResize(int x, int y, int width, int height) {
    if (inputPanelShown || (width == 0 && height == 0)) return;
    skin.left = x;
    skin.top = y;
    skin.width = forcedWidth != 0 ? forcedWidth : width;
    skin.height = forcedHeight != 0 ? forcedHeight : height;
    if (!inputPanelResizing) skin.landscape = height < width;
    if (resizeActive) return;
    if (backgroundCacheOn) {
        backgroundSnapshot.reset();
    }
    resizeActive = 1;
    if (!compilingSkins) {
        if (skin.autoScalePPI) {
            skin.scale = width < kSmallScreenSide || height < kSmallScreenSide
                             ? kMinScale
                             : std::clamp(skin.ppi / skin.ppiDefault, kMinScale, kMaxScale);
        }
        if (skin.autoScaleRes)
            skin.scale = std::clamp(float(std::min(width, height)) / kSkinSide, kMinScale, kMaxScale);
    }
    for (int i = 0; i < pages.Count(); ++i) {
        TPDAUIEngineElementPage* page = pages[i];
        if (!page->fullScreen) continue;
        page->width = skin.width;
        page->height = skin.height;
        page->RequestRelayout();
    }
    if (TPDAUIEngineElementPage* top = TopPage()) {
        // The page's own handlers may resize again meanwhile: that call only stores the new values.
        const uint8_t wasInInput = top->inInput;
        top->inInput = 1;
        if (top->popups.Count() > 0) {
            top->popups.Vacia(false);
            top->RequestRepaint();
        }
        if (top->IsOutOfDate()) top->Reload();
        top->Relayout();
        top->RequestRepaint();
        Repaint(0);
        top->inInput = wasInInput;
    }
    // A handler may close pages: the stack is read again for every page.
    for (int i = 0; i < pages.Count(); ++i) {
        if (!pages[i]->fullScreen) continue;
        TPDAUIEngineCommand changed(nullptr, kPageSizeChanged);
        pages[i]->OnCommand(changed);
    }
    OnMove();
    if (TPDAUIEngineElementPage* top = TopPage(); top && top->focused) top->focused->EnsureVisible(0, 0);
    resizeActive = 0;
}
