// TPageLoginPasswordInputBox: the login, registration and password-recovery form of an online service,
// driven by the option text of engine command 545 (TOpcionesLogin reads it) and answering the engine with
// one "OrvanEngCommand:" text (ComponeRespuestaLogin writes it). The executor makes it and pushes it without
// waiting; owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TSarvikApp;
class TPDAUIEngineElementCheckBox;
class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementSliderBox;
class TPDAUIEngineElementTextBox;

// The options of a 545 text. Values end at their end marker or at the end of the text; an absent marker
// gives an empty value (0 for numbers). Switches are recognised anywhere in the text.
//
//   marker                   value ends at   kept as
//   "/service="              " "             service
//   "/fitx="                 "!@"            file (returned unchanged)
//   "/msg="                  "!@"            message (language identifiers replaced by the page)
//   "/command="              " "             command
//   "/UICommand="            "#@#"           uiCommand
//   "/providerId="           "!@"            providerId (returned unchanged)
//   "/showNewRegister:"      " "             newRegisterId (0: no registration button)
//   "/showRememberPassword:" " "             recoveryId (0: no password recovery)
//   "/formats=" "/provider=" " "             returned unchanged
//   "/providerName="         "@"             returned unchanged
//   "/credentials="          " "             returned unchanged
//   "/name=" "/surname="     "!@"            retry values of a registration (percent-encoded)
//   "/pwd=" "/newsletter="   " "             (the password percent-encoded)
struct TOpcionesLogin {
    DString service, file, message, uiCommand, providerId, formats, provider, providerName, credentials;
    int32_t command = 0, newRegisterId = 0, recoveryId = 0;
    bool hideRemember = false, sendUserCancelled = false, retryNewRegister = false, retryUserLogin = false;
    // The typed values the engine hands back with "/retryNewRegister", decoded.
    DString retryName, retrySurname, retryPassword;
    bool retryNewsletter = false;

    static TOpcionesLogin Lee(const DString& text);
    // The web account service, whose page also registers and recovers passwords.
    bool EsCuentaWeb() const;
};

// What the user typed and chose, for the answer.
struct TDatosLogin {
    DString password, name, surname;
    bool remember = false, rememberRegister = false, newsletter = false;
    bool registration = false; // the registration fields go into the answer
    DString extra;             // empty, or " /" and a social-network command name
};

// The answer text: "/pwd=", the remember switches, for a registration the newsletter, name and surname,
// then "/fitx=" ... " /credentials=" ... and the extra options. The typed values are percent-encoded
// (login_options.h), so that none can end its option early or add another; the engine's own values go
// back as they came, after the typed ones, so that none of them is read in place of a typed value.
DString ComponeRespuestaLogin(const TOpcionesLogin& options, const TDatosLogin& data);

// Validation rules of the form.
bool EsEmailValido(const DString& text);
bool EsPasswordValido(const DString& text);
bool EsNombreValido(const DString& text);

class TPageLoginPasswordInputBox : public TPaginaDialogo {
public:
    enum Modo : int32_t { kInicio = 0, kLogin = 1, kRegistro = 2, kRecuperacion = 3 };
    static constexpr uint32_t kTimerMs = 500;
    // Kind 18 of the address command is the conditions page.
    static constexpr int kUrlCondiciones = 18;

    TPageLoginPasswordInputBox(TSarvikApp& app, const DString& text);
    ~TPageLoginPasswordInputBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Keys move no focus on this page.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    // Enter in a text box moves the focus on in the form's order; Escape as the base page.
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Keeps the typed texts for the next load of this page object (a rotation), then the base unload.
    void Unload() override;

    // Whether "btnOk" may be pressed in the current mode.
    bool FormularioValido();

    TSarvikApp& app;
    TOpcionesLogin options;
    int32_t mode = kInicio;
    DString extraOptions;
    DString savedLogin, savedPassword, savedName, savedSurname;

    TPDAUIEngineElement *lblTitle = nullptr, *lblExplanation = nullptr, *lblService = nullptr, *lblMessage = nullptr,
                        *lblWelcome = nullptr;
    TPDAUIEngineElementTextBox *txtLogin = nullptr, *txtPassword = nullptr, *txtName = nullptr, *txtSurname = nullptr;
    TPDAUIEngineElementCheckBox *chkRemember = nullptr, *chkRememberRegister = nullptr, *chkAccepted = nullptr,
                                *chkNewsletter = nullptr;
    TPDAUIEngineElementKeyboardBox* kbbKeyboardBox = nullptr;
    TPDAUIEngineElement *btnOk = nullptr, *btnCancel = nullptr, *boxForgotPassword = nullptr, *btnNewRegister = nullptr,
                        *boxFBRegister = nullptr, *boxFBLogin = nullptr, *boxConditions = nullptr,
                        *boxRemember = nullptr, *boxRememberRegister = nullptr, *boxPassword = nullptr,
                        *boxNewRegister = nullptr;
    TPDAUIEngineElementSliderBox* sliderMain = nullptr;
    TPDAUIEngineElement *lblLoginError = nullptr, *lblPasswordError = nullptr, *lblNameError = nullptr,
                        *lblSurnameError = nullptr, *usercontrolBottomBar = nullptr;
    TPDAUIEngineElement *cancelTool = nullptr, *backTool = nullptr;
    std::vector<TPDAUIEngineElement*> focusOrder;

private:
    void ModoLogin();
    void ModoRegistro(bool fromButton);
    void ModoRecuperacion();
    void ModoInicio();
    void Ok();
    void Cancel();
    void RefreshButtons();
    void Teclado(const DString& name);
    void SetLabel(TPDAUIEngineElement* element, const char* text);
    void Termina();
};
