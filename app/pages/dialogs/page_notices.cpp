// The notice pages (see page_notices.h).
#include "app/pages/dialogs/page_notices.h"

#include <cctype>
#include <cmath>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/elements/check_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "base/program_language.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Four small pages that inform the user or take a yes or no, plus the replaceable table of engine
// calls they share with other pages. Each Load builds the page from its skin definition, finds its
// elements and fills in the texts; OnCommand then turns "ok" or "cancel" into a close code, 1 or
// 0. The alert and the battery warning also run a timer, which can close them with 1 without the
// user. Calls to the engine's side go through ServiciosAvisos(), so a table set earlier is the one
// used.
void EndAskRadioMotor(TSarvikApp& app, int accepted, int index, TFuncEvent* next) {
    app.engineInterface.EndAskRadio(accepted, index, next);
}

const char* IdiomaCortoMotor(TSarvikApp&) {
    return IdiomaGPS().NomCurtIdioma2(-1);
}

const TServiciosAvisos kServiciosMotorPageNotices{&EndAskRadioMotor, &IdiomaCortoMotor};
// Never null: it starts at the default table, and SetServiciosAvisos puts that back when given
// null.
const TServiciosAvisos* serviciosPageNotices = &kServiciosMotorPageNotices;

constexpr char kPaginaAlerta[] = "pageAlertPopup";
constexpr char kPaginaDescarga[] = "pageAlertDownload";
constexpr char kPaginaConsejo[] = "pageAdvice";
constexpr char kPaginaBateria[] = "pageBatteryLow";
constexpr uint32_t kMsPorSegundo = 1000;
constexpr uint32_t kIntervaloBateriaMs = 1000;
// The download alert takes this share of the screen in each direction.
constexpr int kPorcentajeDescarga = 90;
// Alert kinds that colour the warning word; other kinds hide it.
constexpr int kAlertaAzul = 0, kAlertaRoja = 1;

void PonTextoNotices(TPDAUIEngineElement* e, const DString& text) {
    if (!e) return;
    e->label = text;
    // A new text can need a different size, so the element asks to be laid out again.
    e->RequestRelayout();
}

// A notice's own timer, started again on every load: a tick every ms.
void ArrancaTemporizador(TPDAUIEngineElementPage& page, uint32_t ms) {
    // Stopped first, so that a page loaded again restarts its wait with the new interval.
    page.StopTimer();
    page.timerInterval = ms;
    page.StartTimer();
}

// The answers a notice closes on: "ok" with 1, "cancel" with 0; false for any other command.
bool CierraPorRespuesta(TPDAUIEngineElementPage& page, const DString& command) {
    if (command == "ok")
        page.Close(1);
    else if (command == "cancel")
        page.Close(0);
    else
        return false;
    return true;
}

// ASCII letters in capitals; other bytes (UTF-8 sequences included) as they are.
DString Mayusculas(const DString& text) {
    std::string s = text.c_str();
    // Only the range a to z changes, so "Atención" becomes "ATENCIóN": the bytes of the accented
    // letter lie outside it.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return DString(s.c_str());
}

} // namespace

void SetServiciosAvisos(const TServiciosAvisos* nuevos) {
    // Only the pointer is kept, so the caller's table must outlive its use here.
    serviciosPageNotices = nuevos ? nuevos : &kServiciosMotorPageNotices;
}

const TServiciosAvisos& ServiciosAvisos() {
    return *serviciosPageNotices;
}

// ---- Alert popup

TPageAlertPopup::TPageAlertPopup(TSarvikApp& app, const DString& title, const DString& value, const DString& extra,
                                 int kind)
    : TPDAUIEngineElementPage(kPaginaAlerta), app(app), title(title), value(value), extra(extra), kind(kind) {}

TPageAlertPopup::~TPageAlertPopup() {
    StopTimer();
}

bool TPageAlertPopup::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaAlerta);
    // The map stays painted around the alert.
    fullScreen = 0;
    lblWarning = FindElementById("lblWarning", true);
    lblTitulo = FindElementById("lblTitulo", true);
    lblValor = FindElementById("lblValor", true);
    pageCaption = nullptr;
    // Working copies: extra is appended to these and not to the members, so a second Load does not
    // append it twice.
    DString titulo = title, valor = value;
    if (lblWarning) lblWarning->label = Mayusculas(Traduce(*this, lblWarning->label.c_str()));
    // With extra "300 m", a coloured kind turns the title "Radar" into "Radar (300 m)"; another
    // kind leaves the title and turns the value "50" into "50 300 m".
    if (kind == kAlertaAzul || kind == kAlertaRoja) {
        if (lblWarning) {
            const TColorIG colour = kind == kAlertaAzul ? TColorIG(0, 0, 255) : TColorIG(255, 0, 0);
            // The element holds several foreground colours; all get the same one, so the word
            // looks alike whichever is used.
            for (TColorIG& f : lblWarning->foreground)
                f = colour;
        }
        if (!extra.IsEmpty()) titulo << " (" << extra.c_str() << ")";
    } else {
        // Looked up only for kinds without a warning word, whose caption is hidden along with it;
        // for the coloured kinds the pointer stays null.
        pageCaption = FindElementById("pageCaption", false);
        Muestra(pageCaption, false);
        Muestra(lblWarning, false);
        if (!extra.IsEmpty()) valor << " " << extra.c_str();
    }
    PonTextoNotices(lblTitulo, titulo);
    PonTextoNotices(lblValor, valor);
    // A setting of 8 closes the alert after 8000 ms; a negative one leaves it open until a command
    // or another page closes it.
    const int segundos = int(Config().PopupWake_Alert);
    if (segundos >= 0)
        ArrancaTemporizador(*this, uint32_t(segundos) * kMsPorSegundo);
    else
        StopTimer();
    return loaded;
}

void TPageAlertPopup::OnKeyDown(int, bool&, bool&) {}

void TPageAlertPopup::OnKeyUp(int, bool&, bool&) {}

void TPageAlertPopup::OnTimer(uint32_t, uint32_t) {
    if (closing) return;
    // The timer would otherwise go on ticking; one tick is all the alert needs.
    StopTimer();
    Close(1);
}

bool TPageAlertPopup::IsAnimating() {
    // Called for what the base does on the way; its result is dropped.
    TPDAUIEngineElementPage::IsAnimating();
    return true;
}

void TPageAlertPopup::Relayout() {
    ReglaPopupSimple(*this);
    // Cleared again after the popup rule, so that every layout leaves the alert as Load set it.
    fullScreen = 0;
}

void TPageAlertPopup::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    if (n == "showToolsMenu" || n == "centerOrShowDataPage") {
        // Passed to the page at the bottom of the stack, normally the one beneath the alert. The
        // test against this keeps the alert from calling itself without end when it is that page.
        // handled is left as that page sets it.
        if (engine && engine->pages.Count() > 0 && engine->pages[0] != this) engine->pages[0]->OnCommand(command);
        return;
    }
    if (n == "cancelTouch" || n == "cancel") {
        Close(0);
        return;
    }
    // Other commands, "ok" among them, are reported as unhandled.
    command.handled = 0;
}

// ---- Download alert

TPageAlertDownload::TPageAlertDownload(TSarvikApp& app, const DString& name, const DString& size)
    : TPaginaDialogo(kPaginaDescarga), app(app), name(name), size(size) {}

TPageAlertDownload::~TPageAlertDownload() = default;

bool TPageAlertDownload::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaDescarga);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lblName", lblName},
        {"lblSizeTitle", lblSizeTitle},
        {"lblSize", lblSize},
        {"lblMessage", lblMessage},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", nullptr},
            {nullptr, "{B0}", "ok", nullptr},
        },
        usercontrolBottomBar);
    PonTextoNotices(lblName, name);
    PonTextoNotices(lblSize, size);
    // Without a size its caption goes too, so no heading is left with nothing beside it.
    Muestra(lblSize, !size.IsEmpty());
    Muestra(lblSizeTitle, !size.IsEmpty());
    return loaded;
}

void TPageAlertDownload::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    if (engine) {
        // Whole-number arithmetic: a screen of 800 by 480 gives limits of 720 by 432.
        maximumWidth = engine->skin.width * kPorcentajeDescarga / 100;
        maximumHeight = engine->skin.height * kPorcentajeDescarga / 100;
        margin = TPDAUIEngineMargin();
    }
    // The second pass applies the limits and the empty margin set above; the first ran before they
    // were in place.
    TPDAUIEngineElementPage::Relayout();
}

void TPageAlertDownload::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    // Must come before handled is cleared: the two answers end here and count as handled.
    if (CierraPorRespuesta(*this, n)) return;
    command.handled = 0;
}

// ---- Start-up advice

TPageAdvice::TPageAdvice(TSarvikApp& app) : TPaginaDialogo(kPaginaConsejo), app(app) {}

TPageAdvice::~TPageAdvice() = default;

DString TPageAdvice::TextoConsejo() {
    // The text is read through the engine's resources, so before the page is loaded there is none.
    if (!engine) return DString();
    DString error;
    const char* idioma = ServiciosAvisos().idiomaCorto(app);
    // The code names a file of the skin: only letters make it into the name.
    std::string codigo;
    // At most eight letters are kept and everything else is dropped: "pt-BR" becomes "ptBR" and
    // asks for "advice_ptBR.txt". A null code gives no letters and goes straight to the English
    // file.
    for (const char* c = idioma ? idioma : ""; *c && codigo.size() < 8; ++c)
        if (std::isalpha(static_cast<unsigned char>(*c))) codigo += *c;
    std::string texto;
    if (!codigo.empty()) {
        DString nombre(("advice_" + codigo + ".txt").c_str());
        texto = engine->resources.ReadSkinTextFile(nombre, error);
    }
    // A failed read and an empty file are treated alike, and error is not looked at; if the
    // English file gives nothing either, the page shows an empty text.
    if (texto.empty()) {
        DString nombre("advice_en.txt");
        texto = engine->resources.ReadSkinTextFile(nombre, error);
    }
    return DString(texto.c_str());
}

bool TPageAdvice::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                       const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaConsejo);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lblAdvice", lblAdvice},
        {"chkCheckBox", chkCheckBox},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonCancel"},
            {nullptr, "{B0}", "ok", "commonOKgreen"},
        },
        usercontrolBottomBar);
    // Both scroll buttons start hidden.
    Muestra(AnyadeHerramienta(*this, usercontrolBottomBar, "", "scrollUp", "commonScrollUp"), false);
    Muestra(AnyadeHerramienta(*this, usercontrolBottomBar, "", "scrollDown", "commonScrollDown"), false);
    PonTextoNotices(lblAdvice, TextoConsejo());
    // The box says the opposite of the setting: ticked means that the advice is not to be shown
    // again.
    if (auto* chk = dynamic_cast<TPDAUIEngineElementCheckBox*>(chkCheckBox))
        chk->checked = bool(Config().Show_Warning) ? 0 : 1;
    return loaded;
}

void TPageAdvice::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "ok") {
        auto* chk = dynamic_cast<TPDAUIEngineElementCheckBox*>(chkCheckBox);
        // Saved only on "ok"; "cancel" leaves the setting as it was, even if the box was ticked.
        // If the page has no check box, the advice stays on.
        Config().Show_Warning = !(chk && chk->checked);
    }
    // Stored before the page closes, so that whoever reads it after the close finds it filled in.
    if (n == "ok" || n == "cancel") answer = n;
    if (CierraPorRespuesta(*this, n)) return;
    if (EsComandaScroll(n)) {
        PasaABarra(boxContainer, command);
        return;
    }
    command.handled = 0;
}

// ---- Low battery

TPageBatteryLow::TPageBatteryLow(TSarvikApp& app) : TPaginaDialogo(kPaginaBateria), app(app) {}

TPageBatteryLow::~TPageBatteryLow() {
    StopTimer();
}

bool TPageBatteryLow::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaBateria);
    Enlaza({
        {"lblTitle", lblTitle},
        {"imgImageLow", imgImageLow},
        {"imgImageCritical", imgImageCritical},
        {"lblMessage", lblMessage},
        {"lblSubMessageLow", lblSubMessageLow},
        {"lblSubMessageCritical", lblSubMessageCritical},
        {"btnOk", btnOk},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramienta(*this, usercontrolBottomBar, "{B0}", "ok", "commonGoBack");
    // The product name steps in only when the page's own title is empty.
    if (lblTitle && lblTitle->label.IsEmpty() && engine) PonTextoNotices(lblTitle, engine->skin.productName);
    // Run once here so that the right look is there from the start, without waiting a second for
    // the first tick.
    Refresh();
    ArrancaTemporizador(*this, kIntervaloBateriaMs);
    return loaded;
}

void TPageBatteryLow::Refresh() {
    if (closing) return;
    TValCampo nivel;
    // A reading that is not a number or is infinite counts as no reading.
    const bool leido = app.ReadGlobalField(CAMPO_BATERIA, nivel) && std::isfinite(nivel.valor);
    const double v = nivel.valor;
    // A level of 5 is critical and 6 is low. A negative level, or none, takes the low look.
    critical = leido && v >= 0 && v <= kCritica;
    Muestra(imgImageCritical, critical);
    Muestra(lblSubMessageCritical, critical);
    Muestra(imgImageLow, !critical);
    Muestra(lblSubMessageLow, !critical);
    // Pictures and texts of different sizes may have swapped places, so a repaint alone would not
    // do.
    relayoutRequested = 1;
    RequestRepaint();
    // Charging reads negative and stays low; a level above 10% or no level at all ends the warning, though
    // not while the page is still being loaded.
    const bool baja = leido && v <= kBaja;
    // Closes with 1, the same code as "ok", so the code does not tell a recovered battery from a
    // user's answer.
    if (!baja && shown) Close(1);
}

void TPageBatteryLow::OnTimer(uint32_t, uint32_t) {
    // Once the page is closing, Refresh returns at once, so a late tick does nothing.
    Refresh();
}

void TPageBatteryLow::Relayout() {
    ReglaPopupSimple(*this);
}

void TPageBatteryLow::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    if (CierraPorRespuesta(*this, n)) return;
    command.handled = 0;
}
