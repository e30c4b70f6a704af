// The device pages of the key lock and the screen brightness:
//   TPageBlocker: the short notice shown when the keys (and perhaps the screen) lock or unlock, or when a key
//     is pressed while they are locked; it sets the UI engine's lock flags and closes itself one second
//     after its load (commands 547, 548, 549, 551).
//   TPageBrightness: the brightness with a track bar and "less"/"more" buttons, each step taking effect at
//     once (command 4702).
// Made by the command executor, pushed with ShowPage, owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TElementoGPS;
class TSarvikApp;
class TPDAUIEngineElementTrackBar;

class TPageBlocker : public TPaginaDialogo {
public:
    // The kinds: keys locked; keys locked and screen off; key pressed while locked; keys unlocked; keys
    // unlocked and screen on.
    static constexpr int kBloqueo = 0, kBloqueoPantallaApagada = 1, kTeclaBloqueada = 2, kDesbloqueo = 3,
                         kDesbloqueoPantallaEncendida = 4;

    TPageBlocker(TSarvikApp& app, int kind, const DString& lockText, const DString& reminderText,
                 const DString& unlockText);
    ~TPageBlocker() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The first tick closes the page with 1.
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    bool IsAnimating() override { return true; }
    void Relayout() override;

    TSarvikApp& app;
    int32_t kind = kBloqueo;
    DString lockText, reminderText, unlockText;
    TPDAUIEngineElement *lblTitle = nullptr, *imgLock = nullptr, *lblText = nullptr, *lblSubtext = nullptr;
};

class TPageBrightness : public TPaginaDialogo {
public:
    static constexpr int kMinimo = 0, kMaximo = 100, kPaso = 10;

    TPageBrightness(TSarvikApp& app, TElementoGPS* group, int field);

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    // The value shown in the percentage label and the state of "less" and "more".
    void Refresh();
    // The brightness the UI engine reads: no reading (-1) gives 0, others are cut to 0 .. 100.
    int LeeBrillo();
    int Valor() const;
    void PonValor(int value);

    TSarvikApp& app;
    TElementoGPS* group = nullptr; // the settings group, the engine's
    int32_t field = 0;
    TPDAUIEngineElement *pgbProgressBar = nullptr, *btnLess = nullptr, *btnMore = nullptr, *BrightnessPercent = nullptr,
                        *usercontrolBottomBar = nullptr;
    TPDAUIEngineElementTrackBar* tkbTrackBar = nullptr;
};
