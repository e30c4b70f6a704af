// The status pages: the device and the recording at a glance, each item leading to the page that sets it.
//   TPageStatus ("pageStatus"): fixed elements for battery, volume, brightness, GPS reception and the track
//     log with its record, pause and stop buttons (command 600 with classic skins, 615 too).
//   TPageStatus3 ("pageStatus3"): one row per status field (TCampos::Set_Campos_Status) cloned from a
//     template, for the new-style skins (command 600).
// Both refresh every second (TPaginaRefrescada). Made through the application's page makers; owned by the
// page stack once shown; UI thread only.
//
// Files: status_pages.cpp (TPageStatus), status_pages3.cpp (TPageStatus3), status_common.* (shared readings).
#pragma once

#include <cstdint>

#include "app/navpages/refreshing_page.h"
#include "base/vectors.h"

class TSarvikApp;
class TUserControlBottomBar;

class TPageStatus : public TPaginaRefrescada {
public:
    // The tools menu's flags.
    static constexpr uint32_t kFlagsHerramientas = 0x8000;

    explicit TPageStatus(TSarvikApp& app);
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Refresh();

    TPDAUIEngineElement *boxBattery = nullptr, *pgbBattery = nullptr, *pgbVolume = nullptr, *pgbBrightness = nullptr;
    TPDAUIEngineElement *btnTrackRecord = nullptr, *btnTrackPause = nullptr, *btnTrackStop = nullptr;
    TPDAUIEngineElement *pgbSatellite = nullptr, *btnSatellite = nullptr, *lblTitle = nullptr;
    TPDAUIEngineElement *lblBattery = nullptr, *lblVolume = nullptr, *lblBrightness = nullptr, *lblSatellite = nullptr;
    TPDAUIEngineElement *lblTrackStatus = nullptr, *imgVolumeMuted = nullptr, *btnCancel = nullptr, *btnMap = nullptr;
    TPDAUIEngineElement *boxTrack = nullptr, *boxBrightness = nullptr;

protected:
    void Prepara() override;
};

class TPageStatus3 : public TPaginaRefrescada {
public:
    // While the battery row shows the charging animation.
    static constexpr uint32_t kIntervaloAnimacion = 10;
    static constexpr int kPasoAnimacion = 2;
    static constexpr uint32_t kFlagsHerramientas = 0x8000;

    explicit TPageStatus3(TSarvikApp& app);
    void Paint(IDC& dc, int x, int y) override;
    void Relayout() override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void BuildItems();
    void UpdateItems();
    void UpdateItem(TPDAUIEngineElement* row, int field);

    VectorS<int32_t> fields{6, 2};
    TPDAUIEngineElement *boxContainer = nullptr, *boxStatusItems = nullptr, *boxStatusItemTemplate = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    int8_t counter = 0;

protected:
    void Prepara() override;
};

// Registers the makers of the status, satellites, radars, recording-control, destination and trip computer
// pages.
void RegistraPaginasEstado();
