// TPDAUIEngineScrollBarBase: what a scrolling box needs of its vertical scroll bar: the scroll model
// (position, content and view heights), the values the box sets while laying out and the few operations it
// calls. The scroll bar element of the element library derives from it and is made through the element
// factory ("vscrollbar"); a box whose factory has no such element scrolls nothing. Owned by its box, UI
// thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"

class TFicheroZVK;

// Scroll modes, as the "scrollmode" attribute names them and compiled pages store them.
enum ScrollMode : int32_t {
    kScrollModeAuto = 0,
    kScrollModeDefault = 1,
    kScrollModeSimple = 2,
    kScrollModeSimpleUpDown = 3,
    kScrollModeIScroll = 4,
    kScrollModeIScroll3 = 5,
    kScrollModeImages = 6,
    kScrollModeDefaultSimpleTrackBar = 7,
};

class TPDAUIEngineScrollBarBase : public TPDAUIEngineElement {
public:
    // Keeps the position within 0 and contentHeight - viewHeight and advances automatic or kinetic
    // scrolling; owners call it at each paint while the bar is visible, before painting the content.
    virtual void StepScroll() { Clamp(); }
    // Whether (x, y), in the bar's coordinates, lies on the visible bar in its current mode.
    virtual bool ContainsPoint(int x, int y) { return visible && x >= 0 && x < width && y >= 0 && y < height; }
    // The bar's settings record in compiled pages, after its owner's record.
    virtual bool LoadScrollSettings(TFicheroZVK& file) = 0;
    virtual bool SaveScrollSettings(TFicheroZVK& file) const = 0;

    // Position above contentHeight - viewHeight becomes that, then below 0 becomes 0.
    void Clamp() {
        const float top = float(contentHeight - viewHeight);
        if (position > top) position = top;
        if (position < 0.0f) position = 0.0f;
    }

    float position = 0.0f;       // first visible content pixel
    int32_t contentHeight = 150; // height of the whole content
    int32_t viewHeight = 50;     // visible height
    int32_t minimumContentHeight = 0;
    int32_t lineStep = 10; // one arrow press or key
    int32_t speedFactor = 10;
    int32_t mode = kScrollModeAuto; // as configured
    int32_t effectiveMode = 0;      // resolved at load; 0 before
    uint8_t autoScroll = 0;
    uint8_t smoothScroll = 1;
    uint8_t trackVisible = 1;
    uint8_t showFloating = 0;
    uint8_t upHeld = 0;
    uint8_t downHeld = 0;
    uint8_t thumbDragging = 0;
    uint8_t dragging = 0; // a finger moved the content more than the drag threshold
    int32_t lastPointerDownY = 0;
};
