// The device's own pages:
//   TPageShutdown ("pageShutdown"): the power key's page (command 2439): lock with the screen off, leave the
//     program, and the screen brightness in steps of 10 percent.
//   TPageVolume ("pageVolume"): a volume in percent: the device volume stepped by the volume keys (commands
//     2434 and 2435, closing one second after the last key), or a volume field of a settings group edited
//     with a slider (command 4701).
// Made through the application's page makers; owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"
#include "model/interfaces/dispatch_numbers.h"

class TElementoGPS;
class TPDAUIEngineElementTrackBar;
class TSarvikApp;
class TUserControlBottomBar;

class TPageShutdown : public TPDAUIEngineElementPage {
public:
    static constexpr int kPaso = 10;

    explicit TPageShutdown(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void Relayout() override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Refresh();
    int Value() const;

    TSarvikApp& app;
    TPDAUIEngineElement *lblTitle = nullptr, *boxBody = nullptr, *btnBlock = nullptr, *btnShutdown = nullptr;
    TPDAUIEngineElement *btnBrightnessUp = nullptr, *btnBrightnessDown = nullptr, *pgbBrightness = nullptr,
                        *lblBrightness = nullptr;
    TPDAUIEngineElementTrackBar* tkbTrackBar = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement *btnScrollUp = nullptr, *btnScrollDown = nullptr;
};

class TPageVolume : public TPDAUIEngineElementPage {
public:
    // The step of the volume keys, the timer's interval and the time after the last key that closes the
    // device-volume page.
    static constexpr int kPaso = 5;
    static constexpr uint32_t kIntervalo = 25;
    static constexpr int64_t kCierreMs = 1000;
    static constexpr char kTextoSilencio[] = "{G156}";

    // field: the settings field edited (0: the device volume); settings: the group element that owns it.
    TPageVolume(TSarvikApp& app, bool autoClose, int field, TElementoGPS* settings);
    // The page's own timer stops while the page is whole.
    ~TPageVolume() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Relayout() override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Refresh();
    // Sets the volume: the device's, or the settings field's (an error shows in a message box).
    void SetValue(int value);
    int Value() const;

    TSarvikApp& app;
    bool autoClose = false;
    bool hasItem = false;
    int32_t field = 0;
    DString valueText;
    TElementoGPS* settings = nullptr; // not owned
    TPDAUIEngineElement *lblTitle = nullptr, *btnVolumeUp = nullptr, *btnVolumeDown = nullptr, *btnVolumeIcon = nullptr,
                        *pgbVolumne = nullptr;
    TPDAUIEngineElementTrackBar* tkbTrackBarVolume = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement* btnBack = nullptr;
    int64_t referenceTime = 0;
};

// Registers the makers of "TPageShutdown" and "TPageVolume".
void RegistraPaginasDispositivo();
