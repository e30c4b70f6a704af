// TPDAUIEngineElementProgressBar (tag "progressbar"): a value between a minimum and a maximum shown as the
// filled part of the content area (plain colour, or the matching part of the bar image), or as one card of
// an image strip. With its element timer running it cycles on its own as a busy indicator. Owned by its
// parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

enum ProgressDirection : int32_t {
    kProgressLeftToRight = 0,
    kProgressRightToLeft = 1,
    kProgressTopToBottom = 2,
    kProgressBottomToTop = 3,
    kProgressImageCards = 4,
};

class TPDAUIEngineElementProgressBar : public TPDAUIEngineElement {
public:
    // The timer cycle wraps past this value, whatever maximumValue is.
    static constexpr int32_t kCycleTop = 100;

    TPDAUIEngineElementProgressBar();
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    // Clamps the value into [minimumValue, maximumValue] (and keeps it), then paints the fill.
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // The card an ImageCards bar shows for its value; -1 when the card count is outside 1-100.
    int CurrentCard() const;

    int32_t value = 0;
    int32_t minimumValue = 0;
    int32_t maximumValue = 100;
    int32_t direction = kProgressLeftToRight;
    int32_t increment = 5;
    int32_t imageCardsCount = 5;
    float imageScale = 0.0f;
};
