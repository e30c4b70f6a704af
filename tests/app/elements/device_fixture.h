// The device's volume, mute and brightness as a test holds them: a fixture that derives from DeviceState and
// calls InstallDeviceHooks points the UI engine's device hooks at these values (volume 50, sound on,
// brightness 60 to begin with).
#pragma once

#include "app/uiengine/core/engine.h"

namespace devicetest {

struct DeviceState {
    static int& Volume() {
        static int v = 50;
        return v;
    }
    static bool& Mute() {
        static bool m = false;
        return m;
    }
    static int& Brightness() {
        static int b = 60;
        return b;
    }
    static void InstallDeviceHooks(TPDAUIEngine& engine) {
        Volume() = 50;
        Mute() = false;
        Brightness() = 60;
        engine.getVolumeHook = [](TPDAUIEngineApplication*) { return Volume(); };
        engine.setVolumeHook = [](TPDAUIEngineApplication*, int v) { Volume() = v; };
        engine.getMuteHook = [](TPDAUIEngineApplication*) { return Mute(); };
        engine.setMuteHook = [](TPDAUIEngineApplication*, bool m) { Mute() = m; };
        engine.getBrightnessHook = [](TPDAUIEngineApplication*) { return Brightness(); };
        engine.setBrightnessHook = [](TPDAUIEngineApplication*, int v) { Brightness() = v; };
    }
};

} // namespace devicetest
