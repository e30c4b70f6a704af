// TPageLoading: the progress of a long engine operation (loading maps, routing, downloads, web requests):
// title, fixed message, the operation's changing text, a progress bar, an animation and a cancel button,
// all read once a second from the operation's monitor. Opened by the application's ShowLoadingProgress,
// modally while the engine waits for the operation (it closes itself when the operation ends) or
// non-modally while the engine only reports it. The monitor is the engine's: the page watches it
// (TVigiaMonitor) and treats a monitor freed under it as an ended operation. Owned by the page stack, or by
// the opener of a modal run; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "base/progress_monitor.h"

class TSarvikApp;
class TPDAUIEngineElementProgressBar;

class TPageLoading : public TPaginaDialogo {
public:
    // Monitor positions the engine gives operations without measurable progress.
    static constexpr int64_t kSinProgresoCancelable = -2, kSinProgreso = -1;

    TPageLoading(TSarvikApp& app, bool closeWhenDone, bool fullScreenPage);
    ~TPageLoading() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // Refreshes from the monitor.
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    bool IsPopup() override;
    void Relayout() override;

    // Watches the operation's monitor (null: none); set by the opener after construction.
    void SetMonitor(TMonitorProc* monitor);
    // Reads the monitor and shows what it says; closes with 1 once the operation has ended and the page
    // closes when done. Nothing once the page is closing.
    void Refresh();
    // The bar's value for a percentage: cut to 0 .. maximum, 0 for a percentage that is no number.
    static int32_t ValorBarra(double percentage, int32_t maximum);

    TSarvikApp& app;
    TVigiaMonitor monitor;
    DString message;
    bool hasTitle = false;
    DString title;
    bool cancelRequested = false;
    bool closeWhenDone = false;
    bool fullScreenPage = false;

    TPDAUIEngineElement *lblTitle = nullptr, *lblMessage = nullptr, *lblMessageVariable = nullptr,
                        *boxMessageVariable = nullptr, *imgLoading = nullptr, *boxBody = nullptr,
                        *usercontrolBottomBar = nullptr;
    TPDAUIEngineElementProgressBar* pgbProgressBar = nullptr;
    TPDAUIEngineElement *btnCancel = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr, *btnBlank1 = nullptr,
                        *btnBlank2 = nullptr;
};
