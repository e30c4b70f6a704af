// TSarvikEngineWindow: the UI engine's window engine as the program makes it. Besides the engine's own
// window messages it takes the program's messages from the main window's queue (the engine library's
// threads post there): a command line forwarded by a second start is opened, a bring-to-front request
// shows the window, a storage card change tells the engine interface before the root page hears of it;
// and it logs the first frame and the root page's first frame with their times (the start-up bench and
// run.sh read them). Made by TSarvikAppWinCE, which owns it; UI thread.
#pragma once

#include <cstdint>

#include "app/uiengine/core/engine_window.h"

class TSarvikApp;

class TSarvikEngineWindow : public TPDAUIEngineWinCE {
public:
    // The log lines of the first frames, followed by the milliseconds since the entry and since 1970.
    static constexpr const char* kLineaPrimerFotograma = "First frame:";
    static constexpr const char* kLineaPrimerFotogramaRaiz = "Root page first frame:";

    TSarvikEngineWindow(TSarvikApp& app, void* instance, const char* className, const char* title, int windowStatus,
                        float scaleOverride, int forcedWidth, int forcedHeight, int forcedX, int forcedY,
                        int hardwareKeyboardMode, const char* windowBounds, const char* splashImage);
    ~TSarvikEngineWindow() override;

    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override;

    // The monotonic time of the program's entry, for the first-frame lines.
    static void SetTiempoEntrada(int64_t ms);

private:
    void LogFotograma(const char* linea);

    TSarvikApp& app;
    bool primerFotograma = false;
    bool primerFotogramaRaiz = false;
};
