// The login and registration page (see page_login.h).
#include "app/pages/online/page_login.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/slider_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "model/interfaces/system_numbers.h"
#include "online/credentials.h"
#include "online/login_options.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/web_addresses.h"

namespace {

// Runs a form for login, registration or password recovery, set up by one option text and answered
// with another. Lee parses the options, Load fills the boxes and may send the command that picks
// the first mode, and the Modo methods show or hide parts of the one form. The current mode and
// the visibility of those parts are shared state: FormularioValido, Ok and Cancel decide by them.
// A timer marks wrong fields while the user types. Ok stores the login name, composes the answer
// and sends it to the open pages or to the engine, while Unload keeps typed text for the next
// Load.
constexpr char kPaginaPageLogin[] = "pageLoginPasswordInputBox";
constexpr char kCuentaWeb[] = "MySarvik";
constexpr char kPrefijoComandaLogin[] = "OrvanEngCommand:";
constexpr char kFinTexto[] = "!@";
constexpr char kFinComandaUI[] = "#@#";
constexpr int kTeclaBorrar = 8;
constexpr int kTeclaEnterPageLogin = 13;
// Characters of a valid password, name and e-mail.
constexpr int kMinPassword = 6, kMinNombre = 2, kMinEmail = 5;

// A whole number of 32 bits from the start of the text; 0 for anything else.
int32_t NumeroLogin(const DString& text) {
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number. Digits followed by other text still count: "12abc" gives 12, "abc"
    // gives 0.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return 0;
    return int32_t(v);
}

bool Tiene(const DString& text, const char* marker) {
    return text.strstr(marker) >= 0;
}

// Characters of a UTF-8 text (continuation bytes not counted).
int CaracteresLogin(const DString& text) {
    int n = 0;
    // The mask keeps the two top bits, which are 10 in a continuation byte. "ñ" is the bytes C3 B1
    // and counts once, so the minimum lengths are in characters, not bytes.
    for (const char* p = text.c_str(); p && *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++n;
    return n;
}

DString Valor(const TPDAUIEngineElementTextBox* box) {
    return box ? box->value : DString();
}

// A text the page puts into a box: the caret at its end, and the box not counted as typed into.
void PonLogin(TPDAUIEngineElementTextBox* box, const DString& text) {
    if (!box) return;
    box->SetValue(text, text.strlen(), false);
    // OnTimer skips boxes with typed at 0, so a prefilled text shows no error until the user edits
    // it.
    box->typed = 0;
}

bool Marcada(const TPDAUIEngineElementCheckBox* box) {
    return box && box->checked;
}

// A missing element counts as hidden, so a layout without boxConditions asks for no acceptance in
// Ok.
bool Visible(const TPDAUIEngineElement* element) {
    return element && element->visible;
}

// The program's name for message-box captions: the language's title text, else the program's own name.
DString NombreProgramaLogin(TSarvikApp& app) {
    const char* t = app.engineInterface.Get_Idioma_GPS(TSarvikApp::kTextoTituloIdioma);
    return DString(t && *t ? t : "OrvanDuvari");
}

// A UTF-8 text of one code point.
DString Utf8(long code) {
    // The sequence length follows from the code's size: 0xF1 gives C3 B1 in two bytes, 0x20AC
    // gives E2 82 AC in three. The caller must keep the code within 1 to 0x10FFFF, as Teclado
    // does.
    std::string s;
    if (code < 0x80) {
        s += char(code);
    } else if (code < 0x800) {
        s += char(0xC0 | (code >> 6));
        s += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s += char(0xE0 | (code >> 12));
        s += char(0x80 | ((code >> 6) & 0x3F));
        s += char(0x80 | (code & 0x3F));
    } else {
        s += char(0xF0 | (code >> 18));
        s += char(0x80 | ((code >> 12) & 0x3F));
        s += char(0x80 | ((code >> 6) & 0x3F));
        s += char(0x80 | (code & 0x3F));
    }
    return DString(s.c_str());
}

} // namespace

TOpcionesLogin TOpcionesLogin::Lee(const DString& t) {
    // Values have different end marks because some may hold spaces: "/service=MySarvik /msg=Try
    // again!@" gives the service "MySarvik" and the message "Try again". Adding an option means
    // choosing an end mark its value cannot contain.
    TOpcionesLogin o;
    o.service = t.GetParam("/service=", " ");
    o.file = t.GetParam("/fitx=", kFinTexto);
    o.message = t.GetParam("/msg=", kFinTexto);
    // Text that is not a number gives 0, which Ok takes as no engine command and answers through
    // uiCommand instead.
    o.command = NumeroLogin(t.GetParam("/command=", " "));
    o.uiCommand = t.GetParam("/UICommand=", kFinComandaUI);
    o.providerId = t.GetParam("/providerId=", kFinTexto);
    o.newRegisterId = NumeroLogin(t.GetParam("/showNewRegister:", " "));
    o.recoveryId = NumeroLogin(t.GetParam("/showRememberPassword:", " "));
    o.formats = t.GetParam("/formats=", " ");
    o.provider = t.GetParam("/provider=", " ");
    o.providerName = t.GetParam("/providerName=", "@");
    o.credentials = t.GetParam("/credentials=", " ");
    // Switches count wherever they stand, the start of the text included.
    o.hideRemember = Tiene(t, "/hideRememberButton");
    o.sendUserCancelled = Tiene(t, "/sendUserCancelled");
    o.retryNewRegister = Tiene(t, "/retryNewRegister") || Tiene(t, "/errorFBRegister");
    o.retryUserLogin = Tiene(t, "/retryUserLogin") || Tiene(t, "/errorFBLogin");
    // The retry values are read only for a repeated registration. The two names and the password
    // go through LeeValorLogin, since the answer writes those fields with CodificaValorLogin. Only
    // the number 1 counts as newsletter consent.
    if (o.retryNewRegister) {
        o.retryName = LeeValorLogin(t, "/name=", kFinTexto);
        o.retrySurname = LeeValorLogin(t, "/surname=", kFinTexto);
        o.retryPassword = LeeValorLogin(t, "/pwd=", " ");
        o.retryNewsletter = NumeroLogin(t.GetParam("/newsletter=", " ")) == 1;
    }
    return o;
}

bool TOpcionesLogin::EsCuentaWeb() const {
    return service == kCuentaWeb;
}

DString ComponeRespuestaLogin(const TOpcionesLogin& o, const TDatosLogin& d) {
    // The readers take a value at the first place its marker stands, and the engine's own values echoed
    // below may hold any marker ("/credentials=/name=x"). So what the user typed or chose comes first, the
    // echoed values after it: none of them can stand in for a typed name or the newsletter's consent.
    DString r("/pwd=");
    // The end marks must match those Lee reads with: a space after the password, "!@" after each
    // name. A registration thus begins "/pwd=… /remember=1 /rememberRegister=0 /newsletter=1
    // /name=Ana!@".
    r << CodificaValorLogin(d.password.c_str()) << " /remember=" << (d.remember ? 1 : 0)
      << " /rememberRegister=" << (d.rememberRegister ? 1 : 0);
    if (d.registration) {
        r << " /newsletter=" << (d.newsletter ? 1 : 0) << " /name=" << CodificaValorLogin(d.name.c_str()) << kFinTexto
          << " /surname=" << CodificaValorLogin(d.surname.c_str()) << kFinTexto;
    }
    // The extra text is joined straight to the credentials value, so it has to bring its own
    // leading space.
    r << " /fitx=" << o.file << kFinTexto << " /providerId=" << o.providerId << kFinTexto << " /formats=" << o.formats
      << " /provider=" << o.provider << " /providerName=" << o.providerName << "@"
      << " /credentials=" << o.credentials << d.extra;
    return r;
}

bool EsEmailValido(const DString& text) {
    const std::string s = text.c_str() ? text.c_str() : "";
    if (CaracteresLogin(text) < kMinEmail) return false;
    const size_t dot = s.rfind('.');
    const size_t at = s.rfind('@');
    if (dot == std::string::npos || at == std::string::npos) return false;
    return dot + 1 < s.size() && at + 2 <= dot && at >= 1;
}

bool EsPasswordValido(const DString& text) {
    return CaracteresLogin(text) >= kMinPassword;
}

bool EsNombreValido(const DString& text) {
    return CaracteresLogin(text) >= kMinNombre;
}

TPageLoginPasswordInputBox::TPageLoginPasswordInputBox(TSarvikApp& app, const DString& text)
    : TPaginaDialogo(kPaginaPageLogin), app(app), options(TOpcionesLogin::Lee(text)) {
    // Language ids in the message are replaced here because Load puts the text into its label as
    // it stands.
    app.engineInterface.Sustituye_Id_Idioma(options.message);
}

TPageLoginPasswordInputBox::~TPageLoginPasswordInputBox() {
    // Load starts the timer, and a tick must not reach a page being destroyed.
    StopTimer();
    // The typed password stays in memory no longer than the page.
    savedPassword.Vacia();
    savedLogin.Vacia();
    savedName.Vacia();
    savedSurname.Vacia();
    options.retryPassword.Vacia();
}

void TPageLoginPasswordInputBox::SetLabel(TPDAUIEngineElement* element, const char* text) {
    // Callers pass elements without checking them, so one that the layout lacks is simply skipped.
    if (!element) return;
    element->label = Traduce(*this, text);
    element->RequestRelayout();
}

bool TPageLoginPasswordInputBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                      TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                      TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageLogin);
    // Everything below works on these pointers, so the binding has to come right after the page is
    // built.
    Enlaza({
        {"lblTitle", lblTitle},
        {"lblExplanation", lblExplanation},
        {"lblService", lblService},
        {"lblMessage", lblMessage},
        {"lblWelcome", lblWelcome},
        {"txtLogin", txtLogin},
        {"txtPassword", txtPassword},
        {"txtName", txtName},
        {"txtSurname", txtSurname},
        {"chkRemember", chkRemember},
        {"chkRememberRegister", chkRememberRegister},
        {"chkAccepted", chkAccepted},
        {"chkNewsletter", chkNewsletter},
        {"kbbKeyboardBox", kbbKeyboardBox},
        {"btnOk", btnOk},
        {"btnCancel", btnCancel},
        {"boxForgotPassword", boxForgotPassword},
        {"btnNewRegister", btnNewRegister},
        {"boxFBRegister", boxFBRegister},
        {"boxFBLogin", boxFBLogin},
        {"boxConditions", boxConditions},
        {"boxRemember", boxRemember},
        {"boxRememberRegister", boxRememberRegister},
        {"boxPassword", boxPassword},
        {"boxNewRegister", boxNewRegister},
        {"sliderMain", sliderMain},
        {"lblLoginError", lblLoginError},
        {"lblPasswordError", lblPasswordError},
        {"lblNameError", lblNameError},
        {"lblSurnameError", lblSurnameError},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });

    // Both tools send "cancel", and the modes swap which one shows. What it does depends on the
    // mode in Cancel, not on the tool pressed.
    AnyadeHerramientas(
        {
            {&cancelTool, "{H1345}", "cancel", ""},
            {&backTool, "", "cancel", "commonGoBack"},
        },
        usercontrolBottomBar);
    Muestra(backTool, false);

    // The stored login is the weakest source for this box; text saved by Unload replaces it
    // further down.
    PonLogin(txtLogin, Credentials(options.service.c_str(), app.engineInterface.Visor()).GetLogin());
    if (lblService) lblService->label = options.service;
    if (lblMessage) {
        lblMessage->label = options.message;
        Muestra(lblMessage, !options.message.IsEmpty());
    }
    SetLabel(lblExplanation, "{H973}");
    Muestra(boxRemember, !options.hideRemember);
    // An id of 0 means the caller offers no registration; the recovery id works the same way.
    Muestra(btnNewRegister, options.newRegisterId != 0);
    Muestra(boxForgotPassword, options.recoveryId != 0);
    if (kbbKeyboardBox) {
        Muestra(kbbKeyboardBox, false);
        kbbKeyboardBox->ShowLetterKeys();
    }
    Muestra(usercontrolBottomBar, true);
    if (chkNewsletter) chkNewsletter->checked = 1;

    // The boxes are filled before the mode command is sent, so the button check in the new mode
    // sees the values. A repeated registration wins over a repeated login if both switches are
    // given. Services other than the web account go directly to the login form, while the web
    // account without a retry gets no mode command here.
    if (options.retryNewRegister) {
        PonLogin(txtName, options.retryName);
        PonLogin(txtSurname, options.retrySurname);
        PonLogin(txtPassword, options.retryPassword);
        if (chkNewsletter) chkNewsletter->checked = options.retryNewsletter ? 1 : 0;
        TSarvikApp::EnviaComando(this, "newRegister");
    } else if (options.retryUserLogin || !options.EsCuentaWeb()) {
        TSarvikApp::EnviaComando(this, "userAlready");
    }
    // A rebuild of this page object (a rotation) gives the user back what was typed.
    const std::pair<TPDAUIEngineElementTextBox*, const DString*> guardados[] = {
        {txtLogin, &savedLogin}, {txtPassword, &savedPassword}, {txtName, &savedName}, {txtSurname, &savedSurname}};
    // This runs after the other sources so that the user's own text wins. An empty saved text
    // leaves the prefilled value in place.
    for (const auto& [box, text] : guardados)
        if (!text->IsEmpty()) PonLogin(box, *text);
    if (!options.EsCuentaWeb()) Muestra(boxForgotPassword, false);

    if (txtLogin) SetFocus(txtLogin, true);
    Muestra(boxFBLogin, false);
    Muestra(boxFBRegister, false);
    timerInterval = kTimerMs;
    StartTimer();
    return loaded;
}

// Left empty so the base class does not act on a key press; Enter is handled on release.
void TPageLoginPasswordInputBox::OnKeyDown(int, bool&, bool&) {}

void TPageLoginPasswordInputBox::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (key == kTeclaEnterPageLogin && focused && dynamic_cast<TPDAUIEngineElementTextBox*>(focused)) {
        // Enter steps through the order set by the current mode: in login mode from the login to
        // the password, then to the conditions box. The last entry has no successor, and a box not
        // in the list finds no match, so both fall through to the base class.
        for (size_t i = 0; i + 1 < focusOrder.size(); ++i) {
            if (focusOrder[i] != focused) continue;
            SetFocus(focusOrder[i + 1], true);
            handled = true;
            return;
        }
    }
    TPDAUIEngineElementPage::OnKeyUp(key, handled, suppressed);
}

void TPageLoginPasswordInputBox::OnTimer(uint32_t, uint32_t) {
    struct Campo {
        TPDAUIEngineElementTextBox* box;
        TPDAUIEngineElement* label;
        bool (*rule)(const DString&);
    };
    // Pairs each box with its error label and rule, so a new checked field needs just one more
    // row.
    const Campo campos[] = {{txtLogin, lblLoginError, &EsEmailValido},
                            {txtPassword, lblPasswordError, &EsPasswordValido},
                            {txtName, lblNameError, &EsNombreValido},
                            {txtSurname, lblSurnameError, &EsNombreValido}};
    bool changed = false;
    for (const Campo& c : campos) {
        if (!c.box || !c.box->typed) continue;
        // The focused box counts as correct, so no error appears while its text is still half
        // typed; it is judged once the focus leaves.
        const bool ok = c.rule(c.box->value) || focused == c.box;
        c.box->error = ok ? 0 : 1;
        // The label is wrong exactly when its visibility equals ok: shown for a good value or
        // hidden for a bad one. Changing it only then keeps idle ticks from causing a new layout.
        if (c.label && bool(c.label->visible) == ok) {
            c.label->visible = ok ? 0 : 1;
            changed = true;
        }
    }
    if (!changed) return;
    // The labels are indented to the left edge of their boxes. This is done on a change for the
    // whole set, including labels whose box was not typed into.
    for (const Campo& c : campos) {
        if (!c.box || !c.label) continue;
        c.label->padding.leftPixels = c.box->left;
        c.label->padding.leftWritten = c.box->left;
        c.label->padding.leftUnit = 0;
    }
    RequestRelayout();
    RequestRepaint();
}

bool TPageLoginPasswordInputBox::FormularioValido() {
    // The rules look at the values, not at the typed flag, so prefilled text can enable the button
    // at once. Recovery needs just the e-mail, registration adds both names, and the start mode is
    // checked like login.
    const bool login = EsEmailValido(Valor(txtLogin));
    if (mode == kRecuperacion) return login;
    const bool password = EsPasswordValido(Valor(txtPassword));
    if (mode == kRegistro)
        return login && password && EsNombreValido(Valor(txtName)) && EsNombreValido(Valor(txtSurname));
    return login && password;
}

void TPageLoginPasswordInputBox::RefreshButtons() {
    TPDAUIEngineElementTextBox* box =
        focused == txtLogin && txtLogin ? txtLogin : (focused == txtPassword && txtPassword ? txtPassword : nullptr);
    if (box && kbbKeyboardBox) {
        const int length = box->value.strlen();
        // With the value "abc" and the caret at 3, left and back are enabled and right is not; at
        // 0 it is the reverse.
        if (kbbKeyboardBox->leftKey) kbbKeyboardBox->leftKey->enabled = box->caret > 0;
        if (kbbKeyboardBox->backKey) kbbKeyboardBox->backKey->enabled = box->caret > 0;
        if (kbbKeyboardBox->rightKey) kbbKeyboardBox->rightKey->enabled = box->caret < length;
    }
    if (btnOk) btnOk->enabled = FormularioValido() ? 1 : 0;
    Muestra(boxFBLogin, false);
    Muestra(boxFBRegister, false);
    RequestRepaint();
}

void TPageLoginPasswordInputBox::ModoLogin() {
    // The mode is set before RefreshButtons, because the OK button's state is worked out from it.
    mode = kLogin;
    Muestra(backTool, true);
    Muestra(cancelTool, false);
    SetLabel(lblTitle, "{H1399}");
    Muestra(boxFBRegister, false);
    Muestra(boxRemember, !options.hideRemember);
    Muestra(btnNewRegister, options.newRegisterId != 0);
    Muestra(boxForgotPassword, options.recoveryId != 0);
    focusOrder = {txtLogin, txtPassword, boxConditions};
    Muestra(boxPassword, true);
    // Hiding these two boxes changes the result as well as the look: Ok then asks for no
    // acceptance and composes the answer without the registration fields.
    Muestra(boxConditions, false);
    Muestra(boxNewRegister, false);
    SetLabel(lblExplanation, "{H973}");
    SetLabel(btnOk, "{H1230}");
    // Index 1 is the slide with the form; ModoInicio returns to index 0.
    if (sliderMain) sliderMain->SetSelectedIndex(1);
    RefreshButtons();
    RequestRelayout();
}

void TPageLoginPasswordInputBox::ModoRegistro(bool fromButton) {
    mode = kRegistro;
    Muestra(cancelTool, false);
    Muestra(backTool, true);
    SetLabel(lblTitle, "{H852}");
    Muestra(boxRememberRegister, !options.hideRemember);
    Muestra(boxForgotPassword, false);
    Muestra(boxRemember, false);
    // Showing the conditions makes Ok insist on the acceptance box, and with a registration id it
    // also changes which engine command is posted.
    Muestra(boxConditions, true);
    Muestra(lblMessage, true);
    Muestra(boxNewRegister, true);
    SetLabel(lblExplanation, "{H974}");
    Muestra(lblExplanation, false);
    SetLabel(btnOk, "{H1094}");
    focusOrder = {txtLogin, txtPassword, txtName, txtSurname, boxConditions};
    // The slide moves only when the user pressed the button or there is a message to show.
    // Otherwise the mode is prepared while the current slide stays, with the first title.
    if (fromButton || !options.message.IsEmpty()) {
        SetLabel(lblTitle, "{H978}");
        if (sliderMain) sliderMain->SetSelectedIndex(1);
    }
    RefreshButtons();
    RequestRelayout();
}

void TPageLoginPasswordInputBox::ModoRecuperacion() {
    mode = kRecuperacion;
    SetLabel(lblTitle, "{H1095}");
    // With the conditions hidden, Ok cannot take the registration id and can choose the recovery
    // id. The tools are left alone, as Cancel goes from here to the login mode, which sets them.
    for (TPDAUIEngineElement* e :
         {boxForgotPassword, boxFBRegister, boxRemember, boxConditions, boxPassword, lblMessage, boxNewRegister})
        Muestra(e, false);
    SetLabel(lblExplanation, "{H979}");
    SetLabel(btnOk, "{H1095}");
    RefreshButtons();
    RequestRelayout();
}

// The tools are not touched here: Cancel has already put the cancel tool back before calling this.
void TPageLoginPasswordInputBox::ModoInicio() {
    mode = kInicio;
    if (sliderMain) sliderMain->SetSelectedIndex(0);
    Muestra(boxRemember, !options.hideRemember);
    Muestra(btnNewRegister, options.newRegisterId != 0);
    Muestra(boxForgotPassword, false);
    Muestra(boxPassword, true);
    Muestra(boxConditions, false);
    Muestra(boxNewRegister, false);
    SetLabel(lblExplanation, "{H973}");
    SetLabel(btnOk, "{H1096}");
    RefreshButtons();
    RequestRelayout();
}

void TPageLoginPasswordInputBox::Termina() {
    closeCommand.name = "";
    Close(1);
}

void TPageLoginPasswordInputBox::Ok() {
    // Without acceptance, a message box opens and nothing is stored or sent; this page stays open
    // with its text.
    if (Visible(boxConditions) && !Marcada(chkAccepted)) {
        app.MuestraPagina(
            CreaPagina(app, "TPageMessageBox",
                       ArgsCajaMensaje(-1, Traduce(*this, "{H837}").c_str(), 0, NombreProgramaLogin(app).c_str())),
            nullptr, nullptr, false, false);
        return;
    }
    // The composed answer has no field for the login name, so it is stored here, before anything
    // that handles the answer can run.
    Credentials(options.service.c_str(), app.engineInterface.Visor()).SetLogin(Valor(txtLogin).c_str());
    closeCommand.name = "";
    TDatosLogin d;
    d.password = Valor(txtPassword);
    d.remember = Marcada(chkRemember);
    d.rememberRegister = Marcada(chkRememberRegister);
    d.registration = Visible(boxNewRegister);
    d.newsletter = Marcada(chkNewsletter);
    d.name = Valor(txtName);
    d.surname = Valor(txtSurname);
    d.extra = extraOptions;
    DString answer = ComponeRespuestaLogin(options, d);
    // The local copy is emptied as soon as the answer holds the password; the answer and the
    // command name are emptied likewise after use.
    d.password.Vacia();
    // A command number of 1 or more posts to the engine; otherwise the answer goes to the open
    // pages, provided a uiCommand was given. With neither, the page just closes.
    if (options.command < 1) {
        if (!options.uiCommand.IsEmpty() && engine) {
            DString name(options.uiCommand);
            name << answer;
            // A copy of the stack: a page may close or open others while it handles the command.
            std::vector<TPDAUIEngineElementPage*> stack;
            for (int i = 0; i < engine->pages.Count(); ++i)
                stack.push_back(engine->pages[i]);
            for (TPDAUIEngineElementPage* p : stack) {
                // A page closed by an earlier handler is no longer on the engine's stack. The
                // copied pointer is only compared, so this test must come before the call.
                if (engine->pages.Busca(p) < 0) continue;
                TPDAUIEngineCommand c(this, name.c_str());
                p->OnCommand(c);
            }
            name.Vacia();
        }
    } else if (engine) {
        int32_t n = options.command;
        // With "/command=7", "/showNewRegister:8" and "/showRememberPassword:9", an accepted
        // registration posts 8, a recovery 9 and a plain login 7. An id of 0 falls back to the
        // plain command.
        if (Visible(boxConditions) && options.newRegisterId != 0 && Marcada(chkAccepted))
            n = options.newRegisterId;
        else if (options.recoveryId != 0 && mode == kRecuperacion)
            n = options.recoveryId;
        DString name(kPrefijoComandaLogin);
        name << int(n) << "," << answer;
        engine->PostEngineCommand(TPDAUIEngineCommand(nullptr, name.c_str()));
        name.Vacia();
    }
    answer.Vacia();
    Close(1);
}

void TPageLoginPasswordInputBox::Cancel() {
    // Recovery is left first and only goes one step back to the login form, even when the caller
    // asked to be told of cancelling.
    if (mode == kRecuperacion) {
        ModoLogin();
        return;
    }
    SetLabel(lblTitle, "{H852}");
    Muestra(backTool, false);
    Muestra(cancelTool, true);
    // This comes before the mode test, so such a caller is told and the page closes from login and
    // registration too, without a stop at the start slide.
    if (options.sendUserCancelled) {
        if (engine) {
            DString name(kPrefijoComandaLogin);
            name << int(options.command) << ", /userCancelled ";
            engine->PostEngineCommand(TPDAUIEngineCommand(nullptr, name.c_str()));
        }
        Termina();
        return;
    }
    if (mode == kLogin || mode == kRegistro) {
        ModoInicio();
        return;
    }
    // From the start mode the page closes on the first slide or without a slider; on a later slide
    // it only goes back to the first.
    if (!sliderMain || sliderMain->GetSelectedIndex() <= 0) {
        Termina();
        return;
    }
    sliderMain->SetSelectedIndex(0);
}

void TPageLoginPasswordInputBox::Teclado(const DString& n) {
    TPDAUIEngineElementTextBox* box =
        focused == txtLogin && txtLogin ? txtLogin : (focused == txtPassword && txtPassword ? txtPassword : nullptr);
    if (box) {
        bool handled = false, suppressed = false;
        if (n == "back") {
            // Deleting goes through the box's own key handling, with press and release as from a
            // real keyboard.
            box->OnKeyDown(kTeclaBorrar, handled, suppressed);
            box->OnKeyUp(kTeclaBorrar, handled, suppressed);
        } else if (n == "left") {
            if (box->caret > 0) box->caret -= 1;
        } else if (n == "right") {
            if (box->caret < box->value.strlen()) box->caret += 1;
        } else {
            // The digits follow the three letters "key": "key241" gives 241, inserted as "ñ". A
            // name without digits gives 0 and inserts nothing.
            const long code = std::strtol(n.c_str() + 3, nullptr, 10);
            if (code > 0 && code <= 0x10FFFF) {
                box->InsertText(Utf8(code));
                // Marks the text as the user's own, so OnTimer checks it like text from a real
                // keyboard.
                box->typed = 1;
            }
        }
    }
    // The caret or text may have moved, which changes the arrow keys and the OK button.
    RefreshButtons();
}

void TPageLoginPasswordInputBox::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // Nothing is left to do for these two: Load has already filled the page.
    if (n == "load" || n == "facebookLoginEnd") return;
    if (n == "userAlready") {
        ModoLogin();
    } else if (n == "newRegister") {
        // Only the button itself counts as a press; the command Load sends for a retry does not.
        // The sender test keeps a null sender from matching a missing button.
        ModoRegistro(command.sender && command.sender == btnNewRegister);
    } else if (n == "forgotPassword") {
        ModoRecuperacion();
    } else if (n == "refreshButtons") {
        RefreshButtons();
    } else if (n == "ok") {
        Ok();
    } else if (n == "cancel") {
        Cancel();
    } else if (n == "openConditions") {
        DString url = GetUrlOrvanWeb(kUrlCondiciones, "");
        url << "?lang=" << int(Config().num_idioma);
        app.ExecuteCommand(COMANDA_ABRIR_DIRECCION, url.c_str());
    } else if (n == "facebookLogin" || n == "facebookRegister") {
        // The command's own name becomes a switch at the end of the answer, such as "
        // /facebookLogin", and Ok still asks for acceptance where the conditions show.
        extraOptions = " /";
        extraOptions << n;
        Ok();
    } else if (n == "back" || n == "left" || n == "right" || n.strncmp("key", 3) == 0) {
        Teclado(n);
    } else {
        command.handled = 0;
    }
}

void TPageLoginPasswordInputBox::Unload() {
    // The texts must be copied before the base class unloads the elements; the same page object
    // puts them back in its next Load.
    savedLogin = Valor(txtLogin);
    savedPassword = Valor(txtPassword);
    savedName = Valor(txtName);
    savedSurname = Valor(txtSurname);
    TPDAUIEngineElementPage::Unload();
    // The pointers would otherwise outlive their elements. With them null, OnTimer skips the
    // fields and Valor gives an empty text.
    txtLogin = txtPassword = txtName = txtSurname = nullptr;
    chkRemember = chkRememberRegister = chkAccepted = chkNewsletter = nullptr;
    kbbKeyboardBox = nullptr;
    sliderMain = nullptr;
    focusOrder.clear();
}
