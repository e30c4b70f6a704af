// TPageInputBox: the program's full-screen text entry: a title, an optional message, a text box with a units
// label, the on-screen keyboard driven by the page, copy and paste buttons, and cancel and OK. It serves the
// engine's text requests (answered through EndInputText with the engine's event), the full-screen editing
// of another page's text box (written back into it), and pages that want the text back as a reply command.
// Numeric entry is a keyboard mode of the same page. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/application/input_text_options.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"

class TSarvikApp;
class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementTextBox;

class TPageInputBox : public TPaginaDialogo {
public:
    // Keyboard modes (the low four bits of the flags) and option bits.
    static constexpr int kMascaraModo = 0x0F;
    static constexpr int kModoLetras = 0, kModoNumerosSimbolos = 1, kModoNumerico = 2, kModoNumericoGrande = 3;
    static constexpr int kNuncaPregunta = 0x40;
    static constexpr int kSoloAnyadir = 0x80;
    static constexpr int kAlFinal = 0x100;

    // source: a text box of another page whose text is edited here (none: null); next: the engine's event,
    // copied (none: null).
    TPageInputBox(TSarvikApp& app, const DString& title, const DString& message, const DString& initial,
                  const DString& units, TPDAUIEngineElement* source, int flags, bool selectInitial, bool closeAll,
                  const TFuncEvent* next);
    ~TPageInputBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The keys that may be typed next in a number mode, for the text and the caret; "" for the other modes
    // (the keys stay as they are).
    static DString TeclasPermitidas(int mode, const DString& text, int caret);

    TSarvikApp& app;
    DString title, message, initialText, units;
    int32_t flags = 0;
    bool selectInitial = false;
    bool closeAll = false;
    bool edited = false;
    DString editedText;
    int32_t caret = 0;
    int32_t anchor = -1;
    bool askBeforeDiscard = true;
    DString resultText;
    TFuncEvent continuation;
    // The opener's options record (ShowInputTextEx), copied; hasOptions says whether one was given.
    TOpcionesEntradaTexto options;
    bool hasOptions = false;

    TPDAUIEngineElement *imgIcon = nullptr, *lblTitle = nullptr, *lblMessage = nullptr, *lblUnits = nullptr,
                        *usercontrolBottomBar = nullptr, *boxContainer = nullptr;
    TPDAUIEngineElementKeyboardBox* kbbKeyboardBox = nullptr;
    TPDAUIEngineElementTextBox* txtValue = nullptr;
    TPDAUIEngineElement *btnCancel = nullptr, *btnOk = nullptr, *btnCopy = nullptr, *btnPaste = nullptr,
                        *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    // The source text box while it still is in its page on the engine's stack; when the page has rebuilt
    // its rows meanwhile (a properties page refreshed by a new fix), the text box of the same name that
    // took its place; null once the page is gone or holds no such box.
    TPDAUIEngineElementTextBox* Fuente();
    void RefrescaTeclas();
    void Recuerda();
    void Escribe(uint32_t code);
    void Tecla(int key);
    // The engine's text request answered (none for a text box edited in place).
    void Responde(int code, const DString& text);
    void Acepta();
    void Cancela();
    DString TextoActual() const;

    TPDAUIEngineElement* source = nullptr; // not owned
    TPDAUIEngineElementPage* sourcePage = nullptr;
    DString sourceId;
    DString sourceName; // the name a rebuilt page gives the source's successor ("textbox:701")
};
