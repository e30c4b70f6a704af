// The dialog pages' common frame (see dialog_frame.h).
#include "app/pages/dialogs/dialog_frame.h"

#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/ui_xml.h"
#include "model/dataset/device_data_set.h"

namespace {

// Holds the shared behaviour of the dialog pages: building bottom-bar tools, passing scroll
// commands on, and settling the layout with its scroll buttons. The layout rules run the base
// layout, learn from it whether the content overflows, switch the buttons through Muestra and lay
// out again. Before painting, EstadoBotonesScroll updates the buttons those rules have shown.
// Answers to the engine go through one table of functions shared by all pages, which the functions
// here fill by default.
void EndMessageBoxMotor(TSarvikApp& app, int button) {
    app.engineInterface.EndMessageBox(button);
}

void EndInputTextMotor(TSarvikApp& app, int accepted, const char* text, TFuncEvent* next) {
    app.engineInterface.EndInputText(accepted, text, next);
}

TDatos_Orvandal* DatosMotor(TSarvikApp& app) {
    return app.engineInterface.Datos();
}

const TServiciosDialogos kServiciosMotorDialogFrame{&EndMessageBoxMotor, &EndInputTextMotor, &DatosMotor};
const TServiciosDialogos* serviciosDialogFrame = &kServiciosMotorDialogFrame;

} // namespace

// Only the pointer is kept, so the table passed in must live until another one is set.
void SetServiciosDialogos(const TServiciosDialogos* nuevos) {
    serviciosDialogFrame = nuevos ? nuevos : &kServiciosMotorDialogFrame;
}

const TServiciosDialogos& ServiciosDialogos() {
    return *serviciosDialogFrame;
}

TPDAUIEngineElement* AnyadeHerramienta(TPDAUIEngineElementPage& page, TPDAUIEngineElement* bar, const char* label,
                                       const char* command, const char* image) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(bar);
    if (!box) return nullptr;
    auto* b = new TPDAUIEngineElementButton();
    // The tool looks like a button the page file describes: the skin's style sheet styles a button node,
    // and the button takes its attributes (colours of every state, font, border) from it.
    if (page.engine) {
        // The button loads from a styled node before anything else is set, so the id, command,
        // image and flex given below are not overwritten by the style.
        TPDAUIEngineXml nodo;
        nodo.name = "button";
        page.engine->skin.styleSheet.ApplyToXml(&nodo);
        b->Load(page.engine, &page, box, &nodo);
    }
    b->id = command;
    b->onCommand = command;
    // An image name the page's resources cannot resolve falls through to the text label, so the
    // tool is not left blank.
    if (image && *image && page.resources.GetBitmap(image))
        b->image = image;
    else {
        // Button texts carry the system dialogs' accelerator marks, which a touch button does not show.
        b->label = Traduce(page, label ? label : "");
        b->label.Elimina_Caracter_Todos('&');
    }
    b->flex = 1;
    box->AddChild(b);
    return b;
}

void Muestra(TPDAUIEngineElement* element, bool show) {
    // The layout rules call this on each pass, so an element already in the wanted state must not
    // ask for yet another relayout.
    if (!element || bool(element->visible) == show) return;
    element->visible = show ? 1 : 0;
    element->RequestRelayout();
}

DString Traduce(TPDAUIEngineElementPage& page, const char* text) {
    DString t(text ? text : "");
    return page.engine ? page.engine->TranslateText(t) : t;
}

TPDAUIEngineScrollBarBase* BarraDe(TPDAUIEngineElement* box) {
    auto* b = dynamic_cast<TPDAUIEngineElementBox*>(box);
    return b ? b->scrollBar : nullptr;
}

void PasaABarra(TPDAUIEngineElement* box, TPDAUIEngineCommand& command) {
    if (TPDAUIEngineScrollBarBase* bar = BarraDe(box)) bar->OnCommand(command);
}

bool EsComandaScroll(const DString& name) {
    return name.StartsWith("scroll");
}

void OnCommandDialogo(TPDAUIEngineElementPage& page, TPDAUIEngineElement* scrollBox, TPDAUIEngineCommand& command) {
    // Any name that begins with "scroll" ends here, even when the box has no bar; a page with its
    // own command of that kind must handle it before calling this.
    if (EsComandaScroll(command.name)) {
        PasaABarra(scrollBox, command);
        return;
    }
    if (command.name == "pageSizeChanged") {
        page.Relayout();
        return;
    }
    command.handled = 0;
}

void ReglaContenedor(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                     TPDAUIEngineElement* down) {
    // The qualified call runs the base layout alone. A plain call would recurse without end from a
    // page whose own Relayout uses this rule.
    page.TPDAUIEngineElementPage::Relayout();
    TPDAUIEngineScrollBarBase* bar = BarraDe(box);
    const bool overflow = bar && bar->visible;
    Muestra(up, overflow);
    Muestra(down, overflow);
    // Showing or hiding the buttons changes the room left for the container, so the first layout
    // no longer holds.
    page.TPDAUIEngineElementPage::Relayout();
}

void ReglaPopup(TPDAUIEngineElementPage& page, TPDAUIEngineElement* up, TPDAUIEngineElement* down) {
    page.TPDAUIEngineElementPage::Relayout();
    // Measured after the first layout. The same answer drives both buttons, so they appear and
    // vanish together.
    const bool fits = page.FitPopupHeight();
    Muestra(up, !fits);
    Muestra(down, !fits);
    page.TPDAUIEngineElementPage::Relayout();
}

void ReglaPopupSimple(TPDAUIEngineElementPage& page) {
    page.FitPopupHeight();
    page.TPDAUIEngineElementPage::Relayout();
}

void EstadoBotonesScroll(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                         TPDAUIEngineElement* down) {
    // The rules show both buttons together, so testing the upper one is enough; while it is hidden
    // there is nothing to update.
    if (up && up->visible) page.UpdateScrollButtons(up, down, BarraDe(box));
}
