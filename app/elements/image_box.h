// The elements that show the element's own image (its `image` bitmap, from the page's resource cache or
// set by a page):
//   TPDAUIEngineElementImageBox (tag "imagebox"): one image, scaled, fitted and placed in the content
//     rectangle (the element less its border width on every side and its paddings);
//   TPDAUIEngineElementImageList (tag "imagelist"): a horizontal strip of square frames, showing the frame
//     at its selected index (status icons whose state pages switch);
//   TPDAUIEngineElementImageAnimatedBox (tag "imageanimatedbox"): a strip of square frames shown one
//     after another on the element's timer.
// A frame index or frame count beyond the strip draws nothing: no pixel outside the bitmap is read.
// Owned by the parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"

class TDibIG;

class TPDAUIEngineElementImageBox : public TPDAUIEngineElement {
public:
    TPDAUIEngineElementImageBox();
    ~TPDAUIEngineElementImageBox() override;

    // The image's height plus paddings and borders at the size factor (shrunk to the available width in
    // fit mode with maintainAspect), within the limits.
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // The element's press, then the pressed look.
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    // With an onCommand on an enabled element, the command is raised at every release, inside or out
    // (after the parent's release when it propagates its state); else the element's release.
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // imageScale when above 0.1, else the skin scale.
    float SizeFactor(float scaleValue) const;
    // The rectangle the image goes in for the element painted at (x, y).
    TRectIG ContentRect(int x, int y) const;
    // Where Paint stretches the whole image for the content rectangle c; empty without an image.
    TRectIG ImageBox(const TRectIG& c) const;

    uint8_t maintainAspect = 0;
    uint8_t maximizeImageSize = 0;
    uint8_t avoidAutoCalculateMinimumSize = 0;
    float imageScale = 0.0f;

protected:
    // The background and border of the state shown; alwaysPressed: a pressed focusable element takes the
    // pressed pair even when the pointer left it.
    void PaintStateFrame(IDC& dc, const TRectIG& r, bool alwaysPressed);
    // The border width used on all four sides.
    int BorderWidth() const { return border[kStateNormal].width; }
    // The skin scale now.
    float SkinScale() const;
};

class TPDAUIEngineElementImageList : public TPDAUIEngineElementImageBox {
public:
    TPDAUIEngineElementImageList();
    ~TPDAUIEngineElementImageList() override;

    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Shows the frame of that index (a negative one is 0); the same index again changes nothing.
    void SetSelectedIndex(int index);
    int SelectedIndex() const { return selectedIndex; }
    // The frame of the selected index in the strip; empty when the index lies outside it.
    TRectIG FrameSource() const;

    int32_t selectedIndex = 0;
    float listScale = 0.0f; // the list's own imageScale
};

class TPDAUIEngineElementImageAnimatedBox : public TPDAUIEngineElementImageBox {
public:
    // Every load sets this interval (ms), whatever the page file said.
    static constexpr uint32_t kFrameIntervalMs = 1500;

    TPDAUIEngineElementImageAnimatedBox();
    ~TPDAUIEngineElementImageAnimatedBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    // Draws the current frame and starts the timer at the first paint with an image.
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // The next frame, back to 0 after the last; a repaint.
    void OnTimer(uint32_t interval, uint32_t now) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // The strip's cells of the current frame, cut to the bitmap; empty when none of it lies in the strip.
    TRectIG FrameSource() const;

    uint8_t repeat = 0; // stored, loaded, saved and copied; the animation always cycles
    int32_t frames = 2;
    float animationScale = 0.0f; // the animation's own imageScale
    int32_t currentFrame = 0;
};
