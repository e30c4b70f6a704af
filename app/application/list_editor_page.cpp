// The shared part of the list editing pages (see list_editor_page.h).
#include "app/application/list_editor_page.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "model/interfaces/system_numbers.h"

namespace {

constexpr char kTextoDescartar[] = "{E318}";
// A message box's kind that warns.
constexpr int kCajaAvisoListEditorPage = 1;

// Accepts a null element, so Relayout can call it even when AddTools found no bottom bar and
// created no buttons.
void MuestraListEditorPage(TPDAUIEngineElement* e, bool visible) {
    if (e) e->visible = visible ? 1 : 0;
}

} // namespace

TPaginaEditorLista::TPaginaEditorLista(TSarvikApp& app, const char* pageName)
    : TPDAUIEngineElementPage(pageName), app(app) {}

void TPaginaEditorLista::AddTools() {
    if (!bottomBar) return;
    btnCancel = bottomBar->AddTool("", "cancel", "commonCancel");
    btnOk = bottomBar->AddTool("", "ok", "commonOKgreen");
    btnScrollUp = bottomBar->AddTool("", "scrollUp", "commonScrollUp");
    btnScrollDown = bottomBar->AddTool("", "scrollDown", "commonScrollDown");
}

// Lays out twice: the scroll bar's visible flag is read after the first base pass, and the second
// pass takes in the buttons just shown or hidden.
void TPaginaEditorLista::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    const bool barra = scrollContainer && scrollContainer->scrollBar && scrollContainer->scrollBar->visible;
    MuestraListEditorPage(btnScrollUp, barra);
    MuestraListEditorPage(btnScrollDown, barra);
    TPDAUIEngineElementPage::Relayout();
}

// Refreshes the scroll buttons from the scroll bar before the base class paints, so this frame
// shows their current state.
void TPaginaEditorLista::Paint(IDC& dc, int x, int y) {
    if (scrollContainer) UpdateScrollButtons(btnScrollUp, btnScrollDown, scrollContainer->scrollBar);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

// The text is kept in lastError, so the pointer given to the message box comes from a member and
// not from a temporary. Without an engine it is shown untranslated.
void TPaginaEditorLista::ShowSaveError(const char* text) {
    lastError = engine ? engine->TranslateText(DString(text)) : DString(text);
    app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(kCajaAvisoListEditorPage, lastError.c_str())),
                      nullptr, nullptr, false, false);
}

// Returns true when the command was consumed. "ok" is not handled here and yields false, leaving
// it to the caller.
bool TPaginaEditorLista::OnEditorCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "cancel") {
        if (!modified) {
            Close(0);
        } else {
            // With unsaved changes, cancelling takes three commands: "cancel", this one, which
            // asks, and "showCancelAdviceEnd", which carries the reply.
            TPDAUIEngineCommand c(this, "showCancelAdvice");
            OnCommand(c);
        }
        return true;
    }
    if (n == "showCancelAdvice") {
        const DString texto = engine ? engine->TranslateText(DString(kTextoDescartar)) : DString(kTextoDescartar);
        app.ShowMessageBox(texto.c_str(), "", CAJA_EMPUJADA_SI_NO, 0, nullptr, "showCancelAdviceEnd");
        return true;
    }
    if (n == "showCancelAdviceEnd") {
        // Yes is recognised from the result or from the sender's button attribute. Any other reply
        // keeps the page open with its edits.
        if (command.result == RESPUESTA_SI || (command.sender && command.sender->GetAttribute("button") == "6"))
            Close(0);
        return true;
    }
    // Matches by prefix, and the command counts as consumed even when there is no scroll bar.
    if (n.StartsWith("scroll")) {
        if (scrollContainer && scrollContainer->scrollBar) scrollContainer->scrollBar->OnCommand(command);
        return true;
    }
    return false;
}
