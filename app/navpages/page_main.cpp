// The root page (see page_main.h).
#include "app/navpages/page_main.h"

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "base/program_log.h"
#include "settings/config.h"

TPageMain::TPageMain(TSarvikApp& app) : TPDAUIEngineElementPage("pageMain"), app(app) {}

TPageMain::~TPageMain() = default;

bool TPageMain::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                     const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, "pageMain");
    Relayout();
    frames.Vacia();
    VectorP<TPDAUIEngineElement> all(20, 20, false);
    CollectDescendants(all, false);
    for (int i = 0; i < all.Count(); ++i) {
        if (all[i]->typeName != "iframe") continue;
        frames.Inserta(all[i]);
        // The moving-map page and the data tree page come with their own pages: until then the frames stay
        // empty.
    }
    return loaded;
}

int TPageMain::RequiresOpenGL() {
    return mapPage ? mapPage->RequiresOpenGL() : 0;
}

void TPageMain::RefreshMapPage() {
    RequestRepaint();
}

void TPageMain::Raise(const char* name) {
    TPDAUIEngineCommand command(this, name);
    OnCommand(command);
}

void TPageMain::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        RefreshMapPage();
        Raise("showPageRadars");
        // The viewer's second start-up stage (Carga_AutoOpen2) comes with the viewer's start-up work.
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
        // The start-up steps page comes with the application's pages; its setting is honoured then.
        Raise("showPageInitialStepsEnd");
        return;
    }
    if (n == "showPageInitialStepsEnd") {
        startupChainDone = true;
        return;
    }
    if (n == "repaint") {
        RequestRepaint();
        return;
    }
    if (n == "refresh" && engine && engine->shutingDown) {
        Close(1);
        return;
    }
    if (mapPage) {
        mapPage->OnCommand(command);
        return;
    }
    lastCommand = n;
    if (n == "WM_POSTIEMPOREAL") {
        ++realTimeCount;
        realTimeY = command.y;
        realTimeX = command.x;
        return;
    }
    if (n == "WM_CLOSE" || n == "WM_CLOSE_FORCE") {
        // Without the map page's exit question: the orderly end.
        RegistraComun(n == "WM_CLOSE" ? "Close requested: ending in order" : "End requested: ending in order", true);
        app.Quit();
        return;
    }
    command.handled = 0;
}
