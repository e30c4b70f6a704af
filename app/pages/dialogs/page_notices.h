// The notice pages that tell the user something and take at most a yes or a no:
//   TPageAlertPopup: a short alert over the map (radar, speed, proximity) that closes itself after
//     "TiempoReal"/"PopupWake_Alert" seconds; a new alert replaces it (ShowAlertBox).
//   TPageAlertDownload: asks whether to download an item of a name and a size; modal, its result goes back
//     to the engine (ShowAlertDownload, command 4700).
//   TPageAdvice: the usage advice at start-up, from the skin's "advice_<language>.txt", with a box that
//     stops it from being shown again; opened by the start-up steps, which read its answer.
//   TPageBatteryLow: the low-battery warning (command 671), low or critical by the battery level, closing
//     itself once the battery is back above 10%.
// What they ask of the engine goes through TServiciosAvisos (tests set their own). Owned by the page stack,
// or by the opener of a modal run; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TFuncEvent;
class TSarvikApp;

// The engine's side of this folder's notice, choice and device pages; the default table answers through the
// application's engine interface and the language object, tests set their own (null restores the default).
struct TServiciosAvisos {
    void (*endAskRadio)(TSarvikApp& app, int accepted, int index, TFuncEvent* next) = nullptr;
    // The two-letter code of the language in use ("en", "es").
    const char* (*idiomaCorto)(TSarvikApp& app) = nullptr;
};
void SetServiciosAvisos(const TServiciosAvisos* servicios);
const TServiciosAvisos& ServiciosAvisos();

class TPageAlertPopup : public TPDAUIEngineElementPage {
public:
    // The single-instance kind of the alert popups: a new one closes the old.
    static constexpr int32_t kClaveAlerta = 20110;

    TPageAlertPopup(TSarvikApp& app, const DString& title, const DString& value, const DString& extra, int kind);
    ~TPageAlertPopup() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Every key is ignored, so that Escape does not close the alert.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    // The first tick closes the alert with 1.
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Always animating, so that the map beneath keeps being painted.
    bool IsAnimating() override;
    void Relayout() override;
    TPageInstanceKey GetInstanceKey() override { return {kClaveAlerta, kInstanceCloseOld, nullptr}; }

    TSarvikApp& app;
    DString title, value, extra;
    int32_t kind = 0;
    TPDAUIEngineElement *lblWarning = nullptr, *lblTitulo = nullptr, *lblValor = nullptr, *pageCaption = nullptr;
};

class TPageAlertDownload : public TPaginaDialogo {
public:
    TPageAlertDownload(TSarvikApp& app, const DString& name, const DString& size);
    ~TPageAlertDownload() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Laid out at 90% of the screen's width and height.
    void Relayout() override;

    TSarvikApp& app;
    DString name, size;
    TPDAUIEngineElement *lblTitle = nullptr, *lblName = nullptr, *lblSizeTitle = nullptr, *lblSize = nullptr,
                        *lblMessage = nullptr, *usercontrolBottomBar = nullptr;
};

class TPageAdvice : public TPaginaDialogo {
public:
    explicit TPageAdvice(TSarvikApp& app);
    ~TPageAdvice() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The advice text of the language: "advice_<code>.txt" of the skin, else "advice_en.txt".
    DString TextoConsejo();

    TSarvikApp& app;
    // "ok" or "cancel" once closed; empty before.
    DString answer;
    TPDAUIEngineElement *lblTitle = nullptr, *lblAdvice = nullptr, *chkCheckBox = nullptr, *boxContainer = nullptr,
                        *usercontrolBottomBar = nullptr;
};

class TPageBatteryLow : public TPaginaDialogo {
public:
    static constexpr double kCritica = 5, kBaja = 10;

    explicit TPageBatteryLow(TSarvikApp& app);
    // Stops the page's own timer while it is still a page.
    ~TPageBatteryLow() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    // Reads the level and shows the low or the critical look; closes with 1 once a shown page reads a level
    // above 10% or none at all (an unreadable battery is not a low one).
    void Refresh();

    TSarvikApp& app;
    bool critical = false;
    TPDAUIEngineElement *lblTitle = nullptr, *imgImageLow = nullptr, *imgImageCritical = nullptr, *lblMessage = nullptr,
                        *lblSubMessageLow = nullptr, *lblSubMessageCritical = nullptr, *btnOk = nullptr,
                        *usercontrolBottomBar = nullptr;
};
