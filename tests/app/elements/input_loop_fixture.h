// The input-loop tests of the elements: a recording page over the whole off-screen window of the window
// engine, keys on, and taps and keys pushed as SDL events for the engine's real message loop to deliver.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>

#include "tests/app/uiengine/core/engine_fixture.h"

namespace uiengine_test {

class InputLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settle(engine, true);
        engine.ShowPage(&page, nullptr, false);
        page.layout = kLayoutAbsolute;
        page.left = page.top = 0;
        page.width = engine.skin.width;
        page.height = engine.skin.height;
        id = WindowId(engine);
        engine.keysEnabled = 1;
    }
    void Tap(int x, int y) {
        PushMouseButton(id, true, SDL_BUTTON_LEFT, x, y);
        PushMouseButton(id, false, SDL_BUTTON_LEFT, x, y);
    }
    void Key(SDL_Keycode key) {
        PushKey(id, true, key);
        PushKey(id, false, key);
    }

    RecordingPage page;
    RecordingEngine engine;
    uint32_t id = 0;
};

} // namespace uiengine_test
