// TPDAUIEngineElementAutoHideBox (tag "autohidebox"): a box that starts hidden; its page shows it by
// setting it visible and starting its element timer, and it hides itself when the timer first fires
// (timerInterval, 1000 ms unless the page says otherwise). Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/box.h"

class TPDAUIEngineElementAutoHideBox : public TPDAUIEngineElementBox {
public:
    // The time a shown box stays up unless the page file says otherwise (ms).
    static constexpr uint32_t kDefaultShowMs = 1000;

    TPDAUIEngineElementAutoHideBox();
    ~TPDAUIEngineElementAutoHideBox() override;

    // Lays its content out again at its current bounds. The box keeps the size its parent's layout gave
    // it: the pixel limits and margins are recomputed from their written values by every layout step, so
    // a measured height would not outlast this call and none is forced on the box.
    void RequestRelayout() override;
    // Stops its timer, hides and asks for a repaint.
    void OnTimer(uint32_t interval, uint32_t now) override;
};
