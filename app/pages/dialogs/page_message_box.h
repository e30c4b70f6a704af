// TPageMessageBox: the program's message box, a popup page with an icon, a title, a message and up to three
// buttons, optionally with a countdown that closes it by itself. The engine asks for it through the
// application's ShowMessageBox (modal, or non-modal answering through EndMessageBox); pages and the command
// executor open it for warnings, questions and the quit question, which leads through the save-files page.
// It answers at once in three ways, as its opener chose: the pressed button, named commands delivered to the
// page under it, and a continuation called with the button. Made by its maker (pages_registration.h); owned
// by the page stack, or by the opener of a modal run. UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "facade/slow_processes.h"

class TSarvikApp;

class TPageMessageBox : public TPaginaDialogo {
public:
    // Kinds of box.
    static constexpr int kInformacion = 0, kAviso = 1, kError = 2, kPreguntaSiNo = 3, kPreguntaSiNoCancelar = 4,
                         kSalir = 5, kEspera = 6, kAceptarCancelar = 7;
    // The answers: yes (also OK), no, cancel (also the countdown's expiry).
    static constexpr int kSi = 6, kNo = 7, kCancelar = 2;

    TPageMessageBox(TSarvikApp& app, int seconds);
    ~TPageMessageBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    // "kind" and "button" answer the box's kind and its answer so far, in decimal.
    DString GetAttribute(const char* name) override;
    // Answers the engine (when the box stands for an engine request and is no quit question), then closes
    // with the code. Every closing path of the page goes through here.
    virtual void CloseWithAnswer(int closeCode);

    // The text of lblSeconds for a countdown started at start with left seconds left: empty unless it
    // started above 3 seconds; else "mm:ss" while 60 or more are left, "ss" below.
    static DString TextoSegundos(int start, int left);

    TSarvikApp& app;
    int32_t kind = kInformacion;
    DString title;
    DString message;
    // The answer; cancel until a button or the expiry says otherwise, so that a box closed by its opener or
    // by charging answers cancel.
    int32_t button = kCancelar;
    int32_t secondsLeft = 0;
    int32_t secondsAtStart = 0;
    // Set only for an engine request shown non-modally: closing then calls EndMessageBox.
    bool answersEngine = false;
    bool closesWhenCharging = false;
    int32_t yesCommandId = -1;
    DString yesCommand, yesArgument;
    DString cancelCommand, cancelArgument;
    TCallbackOrvan continuation;

    TPDAUIEngineElement *imgIcon = nullptr, *lblTitle = nullptr, *boxBody = nullptr, *boxMessage = nullptr,
                        *boxImage = nullptr, *lblText = nullptr, *lblSubText = nullptr, *lblSeconds = nullptr,
                        *usercontrolBottomBar = nullptr;
    // The bottom bar's buttons: "{B8}" no, "{B1}" cancel, "{B0}" yes, "{K212}" yes.
    TPDAUIEngineElement *btnNo = nullptr, *btnCancel = nullptr, *btnOk = nullptr, *btnYes = nullptr;

private:
    // Sends a command of that name (no sender) to the page under the top one; when it comes back unhandled,
    // the application's command hook gets the name and the argument.
    void EntregaComando(const DString& name, const DString& argument);
    void LlamaContinuacion();
    void MuestraSegundos();
};
