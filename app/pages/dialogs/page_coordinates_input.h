// TPageCoordinatesInputBox: edits one coordinate given as text (a latitude or longitude in decimal degrees,
// degrees and decimal minutes, degrees minutes and seconds, grads, or a plain number), in fixed-width digit
// fields with unit labels between them and a hemisphere chooser, typed on a numeric keypad or the device keys;
// it checks the value after every edit and answers the text in the same form. Opened by the properties
// control for coordinate fields ("showCoordinatesInputBox"), which reads resultText when the page closes with
// 1. Owned by the page stack; UI thread only.
//
// Forms and their fields (the degree sign is the byte 0xBA or its UTF-8 form):
//   2  41º 23' 14.5'' N   degrees, minutes, seconds, tenths, hemisphere   (' with " or '')
//   0  41.5000000º N      degrees, decimals, hemisphere                    (degree sign, no ' nor ")
//   1  41º 23.241' N      degrees, minutes, decimal minutes, hemisphere    (degree sign, no ")
//   3  45.1234567gr N     integer part, decimals, hemisphere               ("gr")
//   4  -000123            the number's integer part                        (anything else)
#pragma once

#include <string>
#include <vector>

#include "app/application/chooser_result.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TSarvikApp;
class TPDAUIEngineElementComboBox;
class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementTextBox;

class TPageCoordinatesInputBox : public TPaginaDialogo, public TResultadoSelector {
public:
    TPageCoordinatesInputBox(TSarvikApp& app, const DString& title, const DString& value);
    ~TPageCoordinatesInputBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // "resultText": the composed value.
    DString GetAttribute(const char* name) override;
    // The composed value.
    DString TextoElegido() override { return resultText; }

    // The form of a value text (0 to 4, table above).
    static int Formato(const std::string& value);
    // The words of a value text: '"' read as '@', bytes of 0x80 and above as blanks, split at blanks,
    // apostrophes, points and at signs; empty words dropped.
    static std::vector<std::string> Palabras(const std::string& value);
    // The text of a form from its fields (txtValue0 to txtValue4), the hemisphere and the degree sign.
    static std::string Componer(int format, const std::string (&campos)[5], const std::string& hemisphere,
                                const std::string& degree);
    // The message of the last failed check of the fields, empty when none fails.
    static std::string Comprueba(int format, const std::string (&campos)[5], const std::string& hemisphere);

    TSarvikApp& app;
    DString title, valueText, resultText, errorText;
    int format = 4;

    TPDAUIEngineElement *lblTitle = nullptr, *boxValue0 = nullptr, *lblUnit0 = nullptr, *lblUnit1 = nullptr,
                        *lblUnit2 = nullptr, *lblUnit2gr = nullptr, *lblUnit3 = nullptr, *lblUnit4 = nullptr,
                        *usercontrolBottomBar = nullptr, *boxContainer = nullptr, *lblError = nullptr;
    // txtValue0 (the free number) to txtValue4.
    TPDAUIEngineElementTextBox* txtValue[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    TPDAUIEngineElementComboBox* cbbDirection = nullptr;
    TPDAUIEngineElementKeyboardBox* kbbKeyboardBox = nullptr;
    TPDAUIEngineElement *btnCancel = nullptr, *btnOk = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    void Compone();
    // The end of the load: each box cut to its width and padded with zeros, the caret at its start, the
    // keyboard on its number keys.
    void AjustaCajas();
    // The focused digit field's index, -1 when none has the focus.
    int CampoConFoco() const;
    bool Visible(int field) const;
    void Enfoca(int field, int caret);
    // Start and end positions of a field in the writing direction.
    int Inicio(int field) const;
    int Final(int field) const;
    void Adelante();
    void Atras();
    // The last visible angle field (1 to 4).
    int UltimoVisible() const;
};
