// TPageTimeInputBox: asks for a duration as hours, minutes and seconds in three small text boxes with an
// on-screen keyboard of digits and signs; the caret runs from box to box like one field. It checks minutes
// and seconds as the user types and answers the engine's time question (ShowInputTime) through EndInputText
// with "h:mm:ss", on "ok" and (with the value as it stands, not accepted) on "cancel". Owned by the page
// stack; UI thread only.
#pragma once

#include <string>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TSarvikApp;
class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementTextBox;

// The duration reader: the starting value split at ":" into exactly three parts, else the boxes' own texts;
// each part cut to its box's length (0: no limit); a "-" anywhere in the hours keeps the sign in front of
// the digits; minutes and seconds padded with "0" on the left to their box's length. Any bytes are safe.
void LeeDuracion(const char* value, const int maxLength[3], std::string parts[3]);
// The error of a composed duration: "error in minutes" above 59 minutes, "error in seconds" above 59 seconds
// (seconds win); empty when both are right. Numbers are the leading decimal digits of each part.
std::string ErrorDuracion(const std::string& minutes, const std::string& seconds);

class TPageTimeInputBox : public TPaginaDialogo {
public:
    // The characters the keyboard types.
    static constexpr const char* kTeclas = "1234567890-+";

    TPageTimeInputBox(TSarvikApp& app, const DString& caption, const DString& title, const DString& value);
    ~TPageTimeInputBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Left moves from the minutes to the hours and from the seconds to the minutes.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // Composes the value, checks it and updates the title, "ok" and the keyboard's keys.
    void Refresh();

    TSarvikApp& app;
    DString title;
    DString value;
    DString composedValue;
    DString error;
    bool answered = false;
    TPDAUIEngineElement *lblTitle = nullptr, *lblUnit1 = nullptr, *lblUnit2 = nullptr, *lblUnit3 = nullptr,
                        *lblMessage = nullptr, *usercontrolBottomBar = nullptr, *btnOk = nullptr;
    TPDAUIEngineElementTextBox* txtValue[3] = {nullptr, nullptr, nullptr};
    TPDAUIEngineElementKeyboardBox* kbbKeyboardBox = nullptr;

private:
    // The box that has the focus (0 .. 2), -1 for none.
    int Enfocada() const;
    void Enfoca(int box, int caret);
    void Tecla(TPDAUIEngineElementTextBox* box, int key);
    void Responde(int accepted);
    bool Visible(int box) const;
};
