// TPDAUIEngineElementSliderLabel (tag "sliderlabel"): a one-line label whose text, when wider than its
// content area, slides back and forth (rests at the start, slides to show its end, rests, slides back);
// text that fits is drawn still. Its element timer repaints it; the positions follow the engine's paint
// time. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/label.h"

class TPDAUIEngineElementSliderLabel : public TPDAUIEngineElementLabel {
public:
    // Marquee phases.
    static constexpr int32_t kRestAtStart = 44;
    static constexpr int32_t kSlidingToEnd = 6;
    static constexpr int32_t kRestAtEnd = 66;
    static constexpr int32_t kSlidingBack = 4;

    TPDAUIEngineElementSliderLabel();
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // How far the text is moved left for an overflow of u pixels at engine time now; advances the phase.
    int Shift(int u, int64_t now);

    int32_t sliderVelocity = 2000; // ms of one slide; each rest lasts half
    int32_t marqueePhase = kRestAtStart;
    int64_t phaseStart = 0;
};
