// A UI engine without a window, for the UI tests, fuzz targets and benchmarks: every platform question
// gets a fixed answer (a touch screen, no keyboard, no hardware mouse) and nothing reaches a screen.
#pragma once

#include "app/uiengine/core/engine.h"

class WindowlessEngine : public TPDAUIEngine {
public:
    int MessageLoop(int) override { return 0; }
    bool ShowErrorMessage(const char*, const char*) override { return true; }
    void Repaint(int) override {}
    void RepaintElement(TPDAUIEngineElement*) override {}
    void DebugLog(const char*, int) override {}
    bool HasHardwareKeyboard() override { return false; }
    bool HasHardwareKeyboardMultiplexed() override { return false; }
    int ShowPlatformTextInput(TPDAUIEngineElement*, int) override { return 0; }
    bool HasHardwareMouse() override { return false; }
    bool HasHardwareMouseTouchScreen() override { return true; }
    bool HasHardwareMouseTouchScreenDouble() override { return false; }
    void SetWindowStatus(int, bool) override {}
};
