// TPDAUIEngineElementTrackBar (tag "trackbar"): a value slider. The thumb image moves along the bar in
// proportion to the value; a horizontal drag beyond a threshold or the Left and Right keys change it, and
// every change raises onCommand. Optionally the value shows as a percentage above the thumb and the
// pressed background as a fill up to it. The bitmaps belong to the page's resource cache. Owned by its
// parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

class TDibIG;

class TPDAUIEngineElementTrackBar : public TPDAUIEngineElement {
public:
    // A drag starts this far (times the UI scale) from the press; a release this far away raises nothing.
    static constexpr int kDragThreshold = 30;
    // Leaving the bar by more than this above or below gives the gesture up until the next press.
    static constexpr int kVerticalSlack = 5;
    enum DragState : int32_t { kDragPressed = 0, kDragGivenUp = -1, kDragging = -2 };

    TPDAUIEngineElementTrackBar();
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // The text shown above the thumb: the value's share of the range in percent and " %".
    DString ValueText() const;

    DString imagePressedName;
    TDibIG* imagePressed = nullptr; // the resource cache's
    int32_t value = 0;
    int32_t minimumValue = 0;
    int32_t maximumValue = 100;
    int32_t smallStep = 10;
    uint8_t showValueAsText = 0;
    uint8_t showBackgroundPressedAsProgress = 0;
    int32_t pressY = 0, pressX = 0;
    int32_t dragState = kDragPressed;

private:
    void LookUpPressedImage();
    int Range() const { return maximumValue - minimumValue; }
    // Thumb width scaled by the skin scale (0 without a thumb).
    float ThumbWidth() const;
    // value × whole ÷ range, 0 for an empty or inverted range.
    int Position(int whole) const;
    int DragThreshold() const;
    void Changed();
};
