// The loading page (see page_loading.h).
#include "app/pages/dialogs/page_loading.h"

#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/elements/progress_bar.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"

namespace {

// Shows the state of a running operation and offers to cancel it. Load builds the page, starts a
// timer and refreshes at once; after that each tick calls Refresh, which copies the monitor's
// state into a local reading and sets texts, bar and buttons from it. Cancelling only passes the
// wish to the monitor, and the page stays until a later Refresh finds the operation ended. The
// same page works as a popup or full screen, which changes its layout, its bottom bar and its
// painting.
constexpr char kPaginaPageLoading[] = "pageLoading";
constexpr uint32_t kIntervaloMs = 1000;

// Leading and trailing blanks and tabs removed.
DString SinBlancos(const DString& text) {
    // For a tab, a blank, "Maps" and a blank, start stops at 2 and end at 6, which leaves "Maps".
    // In a text of blanks only, start reaches end and the result is empty, so Refresh hides the
    // box.
    const char* s = text.c_str();
    size_t start = 0, end = size_t(text.strlen());
    while (start < end && (s[start] == ' ' || s[start] == '\t'))
        ++start;
    while (end > start && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    return DString(std::string(s + start, end - start).c_str());
}

void PonTextoPageLoading(TPDAUIEngineElement* e, const DString& text) {
    // Refresh runs every second, so an unchanged text is neither written again nor made a reason
    // for a new layout of its label.
    if (e && !(e->label == text)) {
        e->label = text;
        e->RequestRelayout();
    }
}

} // namespace

TPageLoading::TPageLoading(TSarvikApp& app, bool closeWhenDone, bool fullScreenPage)
    : TPaginaDialogo(kPaginaPageLoading), app(app), closeWhenDone(closeWhenDone), fullScreenPage(fullScreenPage) {}

TPageLoading::~TPageLoading() {
    // The timer stops before the watch is given up, so no tick reads the monitor in between.
    StopTimer();
    monitor.Suelta();
}

void TPageLoading::SetMonitor(TMonitorProc* m) {
    // Needed before Load, whose first Refresh takes a page that watches nothing for one whose
    // operation has ended, and closes it if closeWhenDone is set.
    monitor = TVigiaMonitor(m);
}

int32_t TPageLoading::ValorBarra(double percentage, int32_t maximum) {
    // The test for NaN is needed because NaN fails both comparisons and would reach the cast,
    // which is undefined for it. With a maximum of 100, -3 gives 0, 42.9 gives 42 and 250 gives
    // 100.
    if (std::isnan(percentage) || percentage <= 0) return 0;
    if (percentage >= double(maximum)) return maximum;
    return int32_t(percentage);
}

bool TPageLoading::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                        const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    StopTimer();
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageLoading);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lblMessage", lblMessage},
        {"lblMessageVariable", lblMessageVariable},
        {"boxMessageVariable", boxMessageVariable},
        {"pgbProgressBar", pgbProgressBar},
        {"imgLoading", imgLoading},
        {"boxBody", boxBody},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "{B1}", "cancel", "commonGoBack"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    Muestra(btnScrollUp, false);
    Muestra(btnScrollDown, false);
    // Cleared because only a full-screen load makes them again; pointers from an earlier load must
    // not remain.
    btnBlank1 = btnBlank2 = nullptr;
    if (fullScreenPage) {
        // Blank places that keep the bar's layout while the scroll buttons are hidden.
        AnyadeHerramientas(
            {
                {&btnBlank1, "", "", nullptr},
                {&btnBlank2, "", "", nullptr},
            },
            usercontrolBottomBar);
        for (TPDAUIEngineElement* b : {btnBlank1, btnBlank2}) {
            if (!b) continue;
            b->id = "";
            b->onCommand = "";
            b->label = " ";
            b->visible = 0;
            b->enabled = 0;
        }
    }
    TLecturaMonitor lectura;
    // The reading counts only when Lee succeeds, so the test of noAnimation has to come after it.
    if (imgLoading && monitor.Lee(lectura) && lectura.noAnimation) imgLoading->visible = 0;
    if (fullScreenPage) Relayout();
    timerInterval = kIntervaloMs;
    StartTimer();
    // Fills the page now instead of one interval later. If the operation is already over, this
    // call may close the page during its own load.
    Refresh();
    return loaded;
}

bool TPageLoading::IsPopup() {
    return !fullScreenPage && TPDAUIEngineElementPage::IsPopup();
}

void TPageLoading::Relayout() {
    if (!fullScreenPage) {
        ReglaPopupSimple(*this);
        return;
    }
    // Removes the popup's class, size limits, margin and borders, so that the base layout works
    // without them in full screen.
    className = "";
    maximumWidth = maximumHeight = 999999;
    minimumWidth = minimumHeight = 0;
    margin = TPDAUIEngineMargin();
    for (TPDAUIEngineBorder& b : border)
        b = TPDAUIEngineBorder();
    TPDAUIEngineElementPage::Relayout();
}

void TPageLoading::Paint(IDC& dc, int x, int y) {
    if (fullScreenPage) {
        // Whether the body overflows is read from its scroll bar at each painting. The scroll
        // buttons and the blank places are shown in turn, never together, so the bar keeps the
        // same number of places.
        TPDAUIEngineScrollBarBase* bar = BarraDe(boxBody);
        const bool overflow = bar && bar->visible;
        Muestra(btnScrollUp, overflow);
        Muestra(btnScrollDown, overflow);
        Muestra(btnBlank1, !overflow);
        Muestra(btnBlank2, !overflow);
        EstadoBotonesScroll(*this, boxBody, btnScrollUp, btnScrollDown);
    }
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageLoading::OnTimer(uint32_t, uint32_t) {
    Refresh();
}

void TPageLoading::Refresh() {
    if (closing) return;
    // The flag hasTitle decides, not the text, so an empty title that was set on purpose does not
    // bring back the product name.
    PonTextoPageLoading(lblTitle, hasTitle ? title : (engine ? engine->skin.productName : DString()));
    PonTextoPageLoading(lblMessage, message);
    Muestra(lblMessage, !message.IsEmpty());
    TLecturaMonitor lectura;
    const bool vivo = monitor.Lee(lectura);
    // A monitor the engine has freed belongs to an operation that has ended.
    const bool terminado = !monitor.Vigila() || !vivo || lectura.terminado;
    if (vivo) {
        const DString texto = SinBlancos(lectura.texto);
        PonTextoPageLoading(lblMessageVariable, texto);
        Muestra(boxMessageVariable, !texto.IsEmpty());
        // Position -2 hides the bar but allows cancelling, -1 hides both, and other values, such
        // as 0, show both. The cancelRequested test keeps a used button hidden, which the next
        // tick would otherwise show again.
        if (lectura.posicion == kSinProgresoCancelable) {
            Muestra(pgbProgressBar, false);
            Muestra(btnCancel, !cancelRequested);
        } else if (lectura.posicion == kSinProgreso) {
            Muestra(pgbProgressBar, false);
            Muestra(btnCancel, false);
        } else {
            Muestra(pgbProgressBar, true);
            if (pgbProgressBar) {
                pgbProgressBar->value = ValorBarra(lectura.porcentaje, pgbProgressBar->maximumValue);
                pgbProgressBar->RequestRepaint();
            }
            Muestra(btnCancel, !cancelRequested);
        }
    } else {
        Muestra(pgbProgressBar, false);
        Muestra(btnCancel, false);
        Muestra(boxMessageVariable, false);
    }
    // Comes after the branches above, because the bottom bar follows the visibility they gave the
    // cancel button.
    Muestra(usercontrolBottomBar, btnCancel && btnCancel->visible);
    relayoutRequested = 1;
    RequestRepaint();
    // Left to the end, so that nothing touches the page after Close. Without closeWhenDone the
    // page stays open with its last state.
    if (terminado && closeWhenDone) Close(1);
}

void TPageLoading::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    if (n == "cancel") {
        if (command.x == 1) return;
        cancelRequested = true;
        monitor.Cancela();
        // Hidden at once, so the user sees the click take effect without waiting for the next
        // tick.
        Muestra(btnCancel, false);
        Muestra(usercontrolBottomBar, false);
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        // The web account's login cancelled by its user: the account client is not in this program yet,
        // so no notification names it and this stays unhandled.
        command.handled = 0;
        return;
    }
    if (EsComandaScroll(n)) {
        PasaABarra(boxBody, command);
        return;
    }
    if (n == "pageSizeChanged") {
        Relayout();
        return;
    }
    command.handled = 0;
}
