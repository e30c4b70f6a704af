// TPageSplash: the program's first page. The application shows it modally and the rest of start-up runs
// from its timer inside that loop, so the window is shown and painted while the engine loads: the
// handshake and engine start (step 0 -> 1 -> 2), then the hardware settings and the start-up files (2 -> 3),
// after which it closes with true. It uses the about page's layout and image fitting. Owned by the
// application; UI thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/uiengine/element_base/page.h"

class TDibIG;
class TSarvikApp;

class TPageSplash : public TPDAUIEngineElementPage {
public:
    explicit TPageSplash(TSarvikApp& app);
    ~TPageSplash() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void SetBounds(int x, int y, int w, int h) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // The progress text of the engine's slow processes.
    void SetStatus(const char* text);

    TSarvikApp& app;
    TPDAUIEngineElement* boxImage = nullptr;
    TPDAUIEngineElement* lblVersion = nullptr;
    TPDAUIEngineElement* lblBuildNumber = nullptr;
    TPDAUIEngineElement* lblStatus = nullptr;
    int32_t step = 0; // PageSplashStep
    float imageWidth = 0;
    float imageHeight = 0;
    // The texts the labels show (kept also while the labels' tags make no element yet).
    DString versionText;
    DString buildText;
    DString statusText;

private:
    std::unique_ptr<TDibIG> splashBitmap;
};
