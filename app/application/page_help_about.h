// TPageHelpAbout: the program's version, build and device information over the splash image, with two
// detail images and the credits. Opened by the command executor; owned by the engine's page stack. UI
// thread.
#pragma once

#include <cstdint>
#include <memory>

#include "app/uiengine/element_base/page.h"

class TDibIG;
class TSarvikApp;

class TPageHelpAbout : public TPDAUIEngineElementPage {
public:
    explicit TPageHelpAbout(TSarvikApp& app);
    ~TPageHelpAbout() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void SetBounds(int x, int y, int w, int h) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The engine's extra version text split at "Eboot": the boot-loader part (empty: the label stays
    // hidden) and the rest.
    static void SeparaInfoExtra(const DString& info, DString& boot, DString& extra);

    TSarvikApp& app;
    TPDAUIEngineElement* lblVersion = nullptr;
    TPDAUIEngineElement* lblIBoot = nullptr;
    TPDAUIEngineElement* lblExtraData = nullptr;
    TPDAUIEngineElement* lblBuildNumber = nullptr;
    TPDAUIEngineElement* boxImage = nullptr;
    TPDAUIEngineElement* ancCredits = nullptr;
    float imageWidth = 0;
    float imageHeight = 0;
    // The labels' texts and whether the boot-loader and extra labels show.
    DString versionText, bootText, extraText, buildText;
    bool bootShown = false;
    bool extraShown = false;

private:
    std::unique_ptr<TDibIG> splashBitmap;
};
