// The root page (see page_main.h).
#include "app/navpages/page_main.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/inline_frame.h"
#include "app/navpages/page_map.h"
#include "app/uiengine/core/engine.h"
#include "base/program_log.h"
#include "settings/config.h"

// The map page pointer stays null until Load meets its frame, so a command that arrives earlier
// takes the branch of OnCommand that works without a map page.
TPageMain::TPageMain(TSarvikApp& app) : TPDAUIEngineElementPage("pageMain"), app(app) {}

TPageMain::~TPageMain() = default;

namespace {

// The variant a frame's shape asks for: landscape when it is wider than high.
bool FrameLandscape(const TPDAUIEngineElement* frame) {
    // A square frame counts as portrait: 400 by 400 gives false, 800 by 480 gives true.
    return frame->width > frame->height;
}

// Sets one flag and clears the other, so exactly one is on afterwards. TPageMap::IsLandscape asks
// these flags before the skin, so a hosted page follows its frame and not the screen.
void SetVariant(TPDAUIEngineElementPage* page, bool landscape) {
    page->forceLandscape = landscape ? 1 : 0;
    page->forcePortrait = landscape ? 0 : 1;
}

} // namespace

// A call with a node or a stream goes to the base class untouched. Otherwise the layout is loaded
// and each frame found in it gets its page by the frame's id.
bool TPageMain::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                     const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, "pageMain");
    // The frames need their sizes now, because the loop below picks each hosted page's variant
    // from width and height.
    Relayout();
    // Load also runs from Reload, so whatever pointed at the previous set of frames and at the
    // previous map page is dropped before the new ones are collected.
    frames.Vacia();
    mapPage = nullptr;
    app.mapPage = nullptr;
    VectorP<TPDAUIEngineElement> all(20, 20, false);
    CollectDescendants(all, false);
    for (int i = 0; i < all.Count(); ++i) {
        auto* frame = dynamic_cast<TPDAUIEngineElementIFrame*>(all[i]);
        if (!frame) continue;
        frames.Inserta(frame);
        TPDAUIEngineElementPage* hosted = nullptr;
        if (frame->id == "pageMap") {
            auto* map = new TPageMap(app);
            mapPage = map;
            app.mapPage = map;
            hosted = map;
        } else if (frame->id == "pageArbolDeDatos") {
            hosted = CreaPagina(
                app, "TPageArbolDeDatos",
                {static_cast<const void*>(nullptr), int64_t(0), int64_t(0), int64_t(0), std::string(), int64_t(1)});
        }
        // A frame with another id stays in the list but gets no page here.
        if (!hosted) continue;
        // The variant has to be set before the page is shown, since TPageMap::Load already asks
        // IsLandscape.
        SetVariant(hosted, frame->height < frame->width);
        if (engine) engine->ShowPage(hosted, frame, false);
    }
    return loaded;
}

// The engine, the bounds and the busy state are read before Unload, and the map page is asked for
// again after Load, because Load creates a new TPageMap.
void TPageMain::Reload() {
    const bool busy = mapPage && static_cast<TPageMap*>(mapPage)->IsBusy();
    TPDAUIEngine* const owner = engine;
    const TRectIG bounds(left, top, left + width, top + height);
    Unload();
    Load(owner, nullptr, nullptr);
    // SetBounds wants a size, not corners: left 10 and width 300 were kept as right 310, and 310 -
    // 10 gives 300 back.
    SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (mapPage) static_cast<TPageMap*>(mapPage)->SetFullCpuMode(busy);
    rebuildRequested = 0;
    RequestRepaint();
}

// At most one page is reloaded per call; a second mismatched frame waits for the next call.
bool TPageMain::SwitchVariant() {
    if (!engine || engine->pages.Count() != 1) return false;
    for (int i = 0; i < frames.Count(); ++i) {
        auto* frame = dynamic_cast<TPDAUIEngineElementIFrame*>(frames[i]);
        TPDAUIEngineElementPage* hosted = frame ? frame->InnerPage() : nullptr;
        if (!hosted) continue;
        const bool wanted = FrameLandscape(frame);
        const bool has = hosted->forceLandscape != 0;
        if (wanted == has) continue;
        SetVariant(hosted, wanted);
        ++variantSwitches;
        hosted->Reload();
        // The page must point at its frame again after the reload: TPageMap reaches the root page,
        // where the banner is kept, through its parent.
        hosted->parent = frame;
        return true;
    }
    return false;
}

int TPageMain::RequiresOpenGL() {
    return mapPage ? mapPage->RequiresOpenGL() : 0;
}

bool TPageMain::IsAnimating() {
    return TPDAUIEngineElementPage::IsAnimating() || (mapPage && mapPage->IsAnimating());
}

void TPageMain::SetCPU100Mode(bool on) {
    if (mapPage) mapPage->SetCPU100Mode(on);
}

int TPageMain::OnMouseWheel(int x, int y, int amount) {
    return mapPage ? mapPage->OnMouseWheel(x, y, amount) : TPDAUIEngineElementPage::OnMouseWheel(x, y, amount);
}

// Without a map page the key is dropped and both flags stay as the caller set them.
void TPageMain::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (mapPage) mapPage->OnKeyDown(key, handled, suppressed);
}

void TPageMain::RefreshMapPage() {
    if (mapPage) static_cast<TPageMap*>(mapPage)->RefreshPage();
    RequestRepaint();
}

// Runs the command at once, inside the caller: OnCommand has finished with it before Raise
// returns.
void TPageMain::Raise(const char* name) {
    TPDAUIEngineCommand command(this, name);
    OnCommand(command);
}

// The start-up and layout commands are taken first, then the map page gets the rest. The code
// after that hand-over runs only when there is no map page.
void TPageMain::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        RefreshMapPage();
        // The chain runs nested in this call, so either it has ended or the steps page has been
        // handed to the application before StartupStage2 starts.
        Raise("showPageRadars");
        app.StartupStage2();
        return;
    }
    if (n == "showPageRadars") {
        Raise("showPageRadarsEnd");
        return;
    }
    if (n == "showPageRadarsEnd") {
        Raise("showPageInitialSteps");
        return;
    }
    if (n == "showPageInitialSteps") {
        const DString steps = Config().UIPageInitialSteps6.d_str();
        // With no steps configured the chain ends at once; otherwise the reply command of the
        // steps page carries the name that ends it.
        if (steps.IsEmpty()) {
            Raise("showPageInitialStepsEnd");
            return;
        }
        TPDAUIEngineElementPage* page = CreaPagina(app, "TPageInitialSteps", {std::string(steps.c_str())});
        TPDAUIEngineCommand reply(page, "showPageInitialStepsEnd");
        app.MuestraPagina(page, &reply, nullptr, false, false);
        stepsPageShown = true;
        return;
    }
    if (n == "showPageInitialStepsEnd") {
        startupChainDone = true;
        return;
    }
    if (n == "splitterMoved" || n == "pageSizeChanged") {
        SwitchVariant();
        return;
    }
    if (n == "repaint") {
        RequestRepaint();
        return;
    }
    // Outside a shutdown "refresh" is not taken here and goes on to the map page.
    if (n == "refresh" && engine && engine->shutingDown) {
        Close(1);
        return;
    }
    if (mapPage) {
        mapPage->OnCommand(command);
        return;
    }
    lastCommand = n;
    if (n == "WM_CLOSE" || n == "WM_CLOSE_FORCE") {
        // Without the map page's exit question: the orderly end.
        RegistraComun(n == "WM_CLOSE" ? "Close requested: ending in order" : "End requested: ending in order", true);
        app.Quit();
        return;
    }
    // Clears the mark so that the sender can see that nobody took the command.
    command.handled = 0;
}
