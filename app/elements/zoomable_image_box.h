// TPDAUIEngineElementImageZoomeableBox (tag "imagezoomeablebox"): shows the element's image (a photo or an
// attachment) at a zoom factor within 0.1 ... 3.0, panned by the pointer, zoomed by the wheel, a double tap
// and the page's press-and-hold zoom buttons, and, in mark mode, records the tapped point of the photo in
// the photo's own EXIF data (and file). The view is kept so that an image smaller than the content area
// never crosses its edges and a larger one leaves no empty band; every change raises onCommand.
// The image and attachment viewer pages own it and drive it; owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "graphics/screen_types.h"

class TPDAUIEngineElementImageZoomeableBox : public TPDAUIEngineElement {
public:
    static constexpr float kMinZoom = 0.1f;
    static constexpr float kMaxZoom = 3.0f;
    // ResetZoom reduces larger photos to this many pixels per side.
    static constexpr int kMaxImageSide = 2048;
    // Zoom buttons: one step, and zoom units per millisecond held.
    static constexpr float kZoomStep = 0.05f;
    static constexpr double kZoomPerMs = 0.001;
    // Phases of ZoomIn and ZoomOut: the button went down, came up; any other applies one step.
    static constexpr int kPhasePressed = 1;
    static constexpr int kPhaseReleased = 2;

    TPDAUIEngineElementImageZoomeableBox();
    ~TPDAUIEngineElementImageZoomeableBox() override;

    // Advances a held zoom button, paints the frame, the image clipped to the content area and its mark.
    void Paint(IDC& dc, int x, int y) override;
    // Starts a pan; in mark mode a press on the image stores that photo point as the photo's mark.
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    // Zooms out by 0.3.
    int OnDoubleClick(int x, int y, int button) override;

    // The zoom that shows the whole image in the content area, centred.
    void ZoomToFit();
    // The image reduced to kMaxImageSide per side, shown at zoom 1, centred.
    void ResetZoom();
    void ZoomIn(int phase) { ZoomStep(+1, phase); }
    void ZoomOut(int phase) { ZoomStep(-1, phase); }
    // Keeps the zoom in range and the image in view (see the class comment); raises onCommand.
    void ClampView();
    // The rectangle the image fills, in the element's own coordinates, at the current zoom and offsets.
    TRectIG ImageRectInElement();
    int ContentWidth() const;
    int ContentHeight() const;

    int32_t offsetX = 0; // of the image centre from the content centre
    int32_t offsetY = 0;
    float zoom = 1.0f;
    int32_t lastX = 0;
    int32_t lastY = 0;
    // Where the last paint drew the image, in the element's own coordinates (those of the pointer events).
    TRectIG imageRect{0, 0, 0, 0};
    uint8_t markMode = 0;
    int32_t zoomDirection = 0; // +1 or -1 while a zoom button is held
    uint32_t lastZoomTick = 0;

private:
    void ZoomStep(int direction, int phase);
    uint32_t Now() const;
    int BorderWidth() const { return border[kStateNormal].width; }
};
