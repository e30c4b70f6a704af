// TPageMain: the root page. The application shows it modally for the whole run (its loop is the main
// loop). Its layout "pageMain" holds frames, "pageMap" for the moving-map page; it starts the start-up
// chain once loaded and passes the commands that reach it (the window's native messages among them) on to
// the map page. Without a map page it answers the window's close messages itself with the orderly end.
// Made by the application through RegisterNavPages; owned by the application; UI thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"

#include "app/uiengine/element_base/page.h"
#include "base/vectors.h"

class TSarvikApp;

class TPageMain : public TPDAUIEngineElementPage {
public:
    explicit TPageMain(TSarvikApp& app);
    ~TPageMain() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    int RequiresOpenGL() override;
    // The hosted map page lies in a frame, not among the engine's pages: its full-processor mode (the viewer
    // moves the view by itself: a flight, a turn, a replay) reaches it through this page, and its frames
    // count as this page's.
    bool IsAnimating() override;
    void SetCPU100Mode(bool on) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    // Rebuilds the page without its "load" command (the start-up chain runs once) and hands the old map
    // page's busy state to the new one.
    void Reload() override;
    // The first frame whose hosted page's variant no longer matches its shape gets the other variant and a
    // reload; true when one did. Nothing while a page lies above the root page.
    bool SwitchVariant();
    // The map page's refresh, then a repaint of the root page.
    void RefreshMapPage();

    TSarvikApp& app;
    VectorP<TPDAUIEngineElement> frames{10, 10, false}; // the page's frames, in document order; not owned
    TPDAUIEngineElementPage* mapPage = nullptr;         // hosted by the "pageMap" frame
    // Banner state the map page writes.
    uint8_t bannerShown = 0;
    DString bannerIcon;
    DString bannerText;
    int32_t bannerLength = 0;
    uint8_t bannerWide = 0;
    // The last command that reached the page without a map page to take it, for the tests.
    DString lastCommand;
    // The start-up chain ended ("showPageInitialStepsEnd"); the steps page was pushed; variant switches.
    bool startupChainDone = false;
    bool stepsPageShown = false;
    int32_t variantSwitches = 0;

private:
    void Raise(const char* name);
};
