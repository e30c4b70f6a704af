// TPageChooseLanguage ("pageChooseLanguage"): the languages of the language files, each with its flag; a tap
// switches the program to that language and closes the page. Opened by command 199 and by the start-up steps
// (then without a way back). The switch itself is the engine's (CambiaIdioma).
//
// Made through the page makers; owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"

class TPDAUIEngineElementListBox;
class TSarvikApp;
class TUserControlBottomBar;

class TPageChooseLanguage : public TPDAUIEngineElementPage {
public:
    static constexpr char kPagina[] = "pageChooseLanguage";
    static constexpr char kTiraBanderas[] = "languageFlags";
    static constexpr int kLadoBandera = 32;
    // The start-up steps' return command begins so.
    static constexpr char kRetornoPasos[] = "stepShowPageIdiomaEnd";

    explicit TPageChooseLanguage(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    // The engine's languages (count, name) and its switch; tests answer for them.
    virtual int LanguageCount();
    virtual DString LanguageName(int index);
    virtual void ChangeLanguage(int index);

    TSarvikApp& app;
    TPDAUIEngineElementListBox* lstItems = nullptr;
    TPDAUIEngineElement* boxBody = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement* btnOk = nullptr;
    TPDAUIEngineElement* btnBack = nullptr;
    TPDAUIEngineElement* btnSpacer = nullptr;
    TPDAUIEngineElement* btnScrollUp = nullptr;
    TPDAUIEngineElement* btnScrollDown = nullptr;
    int32_t selectedLanguage = -1;
};
