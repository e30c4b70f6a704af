// The weather page (see page_weather.h).
#include "app/pages/online/page_weather.h"

#include "app/application/sarvik_app.h"
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/viewer_callbacks.h"

namespace {

constexpr char kPaginaPageWeather[] = "pageWeather";

} // namespace

TPageWeather::TPageWeather(TSarvikApp& app) : TPDAUIEngineElementPage(kPaginaPageWeather), app(app) {}

bool TPageWeather::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                        const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the whole load, so the element pointers below
    // are not looked up.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageWeather);
    lblTitle = FindElementById("lblTitle", true);
    btnOk = FindElementById("btnOk", true);
    btnCancel = FindElementById("btnCancel", true);
    // The page opens with this button disabled, so the initial focus goes to btnCancel instead.
    if (btnOk) btnOk->enabled = 0;
    if (focusToFirstVisibleElementOnLoad && btnCancel) SetFocus(btnCancel, true);
    return loaded;
}

// Shared by "load" and "ok". It reads back no result and leaves the page open.
void TPageWeather::Pide() {
    TCommandOrvandaladv peticion(COMANDA_TIEMPO_METEOROLOGICO, "");
    app.RunViewerCommand(peticion);
}

void TPageWeather::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        // Sent straight to OnCommand, so relayout and repaint are requested before Pide runs.
        TPDAUIEngineCommand refresca(this, "refreshButtons");
        OnCommand(refresca);
        Pide();
        return;
    }
    if (n == "refreshButtons") {
        RequestRelayout();
        RequestRepaint();
        return;
    }
    if (n == "ok") {
        Pide();
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    // Reached only by names not matched above; clearing the flag reports the command as not taken
    // here.
    command.handled = 0;
}
