// The message box page (see page_message_box.h).
#include "app/pages/dialogs/page_message_box.h"

#include <cstdio>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"

namespace {

// Builds a popup from a table row chosen by its kind, then turns a button press, a countdown or
// external power into one answer in button. Load fills the labels and picks the visible buttons;
// the "load" command starts the timer, and OnTimer counts down from there. Closing paths set
// button or leave its default, hand out commands and the continuation where they apply, and end in
// CloseWithAnswer, which reads button, so it must be right by then. The quit question is the
// exception in timing: its yes first opens a save page and finishes only on a second command.
constexpr char kPaginaPageMessageBox[] = "pageMessageBox";
// OnTimer takes one second off per tick, so this must stay at 1000 ms for the countdown to run in
// real seconds.
constexpr int kIntervaloMsMessageBox = 1000;
// A countdown that starts at 1 to 5 seconds hides an information box's OK button and its bottom bar.
constexpr int kMaxSinBoton = 5;
// Above this many seconds at the start the remaining time is shown.
constexpr int kMinConSegundos = 3;
// Both names are handled in OnCommand: the first opens the save page, and the second, set as that
// page's closeCommand, completes the yes.
constexpr char kComandaGuardar[] = "showPageInputSaveFiles";
constexpr char kComandaGuardarFin[] = "showPageInputSaveFilesEnd";
constexpr int kModoGuardarYSalir = 2;

// One row per kind, indexed by the kind's value, so the rows must keep the order of the constants
// kInformacion to kAceptarCancelar.
struct TTipoCaja {
    const char* icono;
    bool ocultaIcono;
    // The buttons shown: "{B0}" yes, "{K212}" yes, "{B8}" no, "{B1}" cancel.
    bool ok, si, no, cancelar;
};

// By kind, 0 to 7.
constexpr TTipoCaja kTipos[] = {
    {"commonInformation", true, true, false, false, false},   {"commonWarning", false, true, false, false, false},
    {"commonError", false, true, false, false, false},        {"commonQuestion", true, false, true, true, false},
    {"commonQuestion", false, false, true, true, true},       {"commonQuestion", true, false, true, true, false},
    {"commonInformation", false, false, false, false, false}, {"commonQuestion", true, true, false, false, true},
};

} // namespace

TPageMessageBox::TPageMessageBox(TSarvikApp& app, int seconds) : TPaginaDialogo(kPaginaPageMessageBox), app(app) {
    // A negative countdown is no countdown.
    secondsLeft = secondsAtStart = seconds > 0 ? seconds : 0;
}

TPageMessageBox::~TPageMessageBox() {
    // The countdown's timer is the page's own: stopped while this is still a page.
    StopTimer();
}

// Minutes are not split into hours: 75 seconds left gives "01:15", 59 gives "59" and 3600 gives
// "60:00". A negative rest counts as 0 and gives "00".
DString TPageMessageBox::TextoSegundos(int start, int left) {
    DString texto;
    if (start <= kMinConSegundos) return texto;
    if (left < 0) left = 0;
    char buffer[32];
    if (left >= 60)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", left / 60, left % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%02d", left);
    texto = buffer;
    return texto;
}

bool TPageMessageBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Given a node or a stream, the base class loads the page and none of the set-up below runs.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMessageBox);
    Enlaza({
        {"imgIcon", imgIcon},
        {"lblTitle", lblTitle},
        {"boxBody", boxBody},
        {"boxMessage", boxMessage},
        {"boxImage", boxImage},
        {"lblText", lblText},
        {"lblSubText", lblSubText},
        {"lblSeconds", lblSeconds},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnNo, "{B8}", "no", nullptr},
            {&btnCancel, "{B1}", "cancel", nullptr},
            {&btnOk, "{B0}", "yes", nullptr},
        },
        usercontrolBottomBar);
    Muestra(btnOk, false);
    // Sends the same "yes" as btnOk, so OnCommand cannot tell them apart; the table decides which
    // of the two is seen.
    btnYes = AnyadeHerramienta(*this, usercontrolBottomBar, "{K212}", "yes", nullptr);

    // The texts are data: set as they stand, never read as formats.
    if (lblText) {
        lblText->label = message;
        lblText->visible = 1;
    }
    if (lblTitle) lblTitle->label = title.IsEmpty() ? Traduce(*this, "{E1}") : title;

    // A kind outside the table, such as -1 or 8, takes the look of an information box. The kind
    // member keeps its value, and OnCommand goes on comparing that.
    const int k = kind >= 0 && kind < int(sizeof kTipos / sizeof kTipos[0]) ? kind : kInformacion;
    const TTipoCaja& t = kTipos[k];
    if (imgIcon) {
        imgIcon->SetAttribute("image", t.icono);
        if (t.ocultaIcono) imgIcon->visible = 0;
    }
    bool ok = t.ok;
    bool barra = true;
    // An information box started at 4 seconds shows only the countdown, one started at 2 shows
    // neither countdown nor button, and one started at 6 or at 0 keeps its OK.
    if (k == kInformacion && secondsAtStart >= 1 && secondsAtStart <= kMaxSinBoton) ok = false, barra = false;
    Muestra(btnOk, ok);
    Muestra(btnYes, t.si);
    Muestra(btnNo, t.no);
    Muestra(btnCancel, t.cancelar);
    if (!barra) Muestra(usercontrolBottomBar, false);
    if (k == kSalir && lblTitle) lblTitle->visible = 1;
    Muestra(lblSubText, false);
    Muestra(lblSeconds, secondsAtStart > kMinConSegundos);
    if (lblSeconds) lblSeconds->label = TextoSegundos(secondsAtStart, secondsLeft);
    return loaded;
}

void TPageMessageBox::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    TPDAUIEngineElementPage::Relayout();
    ReglaPopupSimple(*this);
}

DString TPageMessageBox::GetAttribute(const char* name) {
    DString valor;
    if (name && std::string(name) == "kind") {
        valor << int(kind);
        return valor;
    }
    if (name && std::string(name) == "button") {
        valor << int(button);
        return valor;
    }
    return TPDAUIEngineElementPage::GetAttribute(name);
}

// The engine is told before the page closes, and it gets button as it stands, so callers set
// button first. closeCode goes only to Close.
void TPageMessageBox::CloseWithAnswer(int closeCode) {
    if (answersEngine && kind != kSalir) ServiciosDialogos().endMessageBox(app, button);
    // Answered once: a second closing path (the opener closing it again) tells the engine nothing more.
    answersEngine = false;
    Close(closeCode);
}

void TPageMessageBox::MuestraSegundos() {
    if (!lblSeconds) return;
    lblSeconds->label = TextoSegundos(secondsAtStart, secondsLeft);
    lblSeconds->RequestRepaint();
}

void TPageMessageBox::OnTimer(uint32_t, uint32_t) {
    if (closing) return;
    if (secondsLeft > 0) --secondsLeft;
    // Checked before the expiry, so external power wins on the last tick. button is left alone and
    // no cancel command is delivered.
    if (closesWhenCharging && app.onExternalPower) {
        StopTimer();
        CloseWithAnswer(0);
        return;
    }
    // Started at 3, the ticks leave 2, 1 and 0, and the third one goes on to the expiry below. A
    // page without a countdown never expires here.
    if (secondsLeft > 0 || secondsAtStart == 0) {
        MuestraSegundos();
        return;
    }
    StopTimer();
    button = kCancelar;
    EntregaComando(cancelCommand, cancelArgument);
    CloseWithAnswer(0);
}

void TPageMessageBox::EntregaComando(const DString& name, const DString& argument) {
    // An empty name means that the opener asked for no command.
    if (!engine || name.IsEmpty()) return;
    TPDAUIEngineCommand command(nullptr, name.c_str());
    const int count = engine->pages.Count();
    if (count >= 2) {
        // With the box on top, count - 2 is the page beneath it. That page gets the name alone;
        // the argument travels only to the hook.
        engine->pages[count - 2]->OnCommand(command);
        // Pages clear handled for commands they do not know, so a value still set means that the
        // page took it and the hook must not run as well.
        if (command.handled) return;
    }
    if (engine->stringCommandHook) {
        uint8_t answer = 0;
        engine->stringCommandHook(engine->hookContext, name, argument, 0, &answer, 0);
    }
}

void TPageMessageBox::LlamaContinuacion() {
    if (continuation.funcion) continuation.funcion(continuation.usuario, button);
}

void TPageMessageBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "yes") {
        // Set before anything else, because the continuation and CloseWithAnswer both pass it on.
        button = kSi;
        EntregaComando(yesCommand, yesArgument);
        // A warning has only OK, so its yes closes with 0 and yesCommandId is not looked at.
        if (kind == kAviso) {
            LlamaContinuacion();
            CloseWithAnswer(0);
        } else if (yesCommandId < 0) {
            if (kind == kSalir) {
                TPDAUIEngineCommand guardar(nullptr, kComandaGuardar);
                // The box stays open here: this call opens the save page, and kComandaGuardarFin
                // later runs the continuation and closes with 1.
                OnCommand(guardar);
            } else {
                LlamaContinuacion();
                CloseWithAnswer(1);
            }
        } else {
            app.ExecuteCommandById(yesCommandId, nullptr, -1.0);
            LlamaContinuacion();
            CloseWithAnswer(1);
        }
        return;
    }
    if (n == "no") {
        button = kNo;
        LlamaContinuacion();
        CloseWithAnswer(0);
        return;
    }
    if (n == "cancel") {
        button = kCancelar;
        EntregaComando(cancelCommand, cancelArgument);
        LlamaContinuacion();
        CloseWithAnswer(0);
        return;
    }
    if (n == kComandaGuardar) {
        TPDAUIEngineElementPage* guardar =
            CreaPagina(app, "TPageInputSaveFiles", {int64_t(kModoGuardarYSalir), int64_t(0), int64_t(0)});
        guardar->closeCommand.name = kComandaGuardarFin;
        app.MuestraPagina(guardar, nullptr, nullptr, false, false);
        return;
    }
    if (n == kComandaGuardarFin) {
        // button still holds the kSi stored when yes was pressed, so the continuation receives
        // yes.
        LlamaContinuacion();
        CloseWithAnswer(1);
        return;
    }
    if (EsComandaScroll(n)) {
        PasaABarra(boxBody, command);
        return;
    }
    if (n == "load" && secondsAtStart != 0 && !closing) {
        // Also after a rebuild of the page, whose timer list starts empty.
        StopTimer();
        // secondsLeft is not reset, so a rebuilt page carries on from where its countdown stood.
        timerInterval = kIntervaloMsMessageBox;
        StartTimer();
    }
    if (n == "load" || n == "pageSizeChanged") Relayout();
    // "load" and "pageSizeChanged" also end here and are reported as unhandled, although the page
    // has acted on them.
    command.handled = 0;
}
