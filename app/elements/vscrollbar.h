// TPDAUIEngineElementVScrollBar: the vertical scroll bar and keeper of a scroll position. It stands on a
// page of its own (tag "vscrollbar"), or is owned by a VerticalScroll box or a list box. It turns presses
// on its arrow zones and track, thumb drags, wheel turns, arrow keys, the "scroll..." commands and, in the
// touch modes, drags and flicks over the scrolled content into a position, and animates that position from
// StepScroll, which its owner calls before every paint. It paints itself from the skin's scroll images,
// chosen at load by mode, and keeps a linked list box of its page in step.
//
// Modes are fixed at load (an "auto" configuration resolves to simpleupdown with a mouse, simple without).
// Owned by its box or list (or its parent box on a page); UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/dstring.h"

class TDibIG;
class TFicheroZVK;
class TPDAUIEngineElementListBox;

class TPDAUIEngineElementVScrollBar : public TPDAUIEngineScrollBarBase {
public:
    // Fling kinds of the touch modes.
    enum FlingKind : int32_t { kFlingNone = 0, kFlingSnap = 1, kFlingPage = 2, kFlingToEnd = 3 };

    TPDAUIEngineElementVScrollBar();

    // The element's load, then the effective mode.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // A scroll bar standing on a page stores its settings record after the element record.
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // The element's rectangle moved down by the whole-pixel position.
    TRectIG GetScreenRect() override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    int OnMouseWheel(int x, int y, int amount) override;
    // (-1, -1) with button 0 ends a drag or a held arrow.
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    // A long press is not the bar's: reported as not consumed.
    void OnContextMenu(int, int, bool& handled) override { handled = false; }
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    // "scroll..." commands hold (press flag 1) or release an arrow; other commands are not handled.
    void OnCommand(TPDAUIEngineCommand& command) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    void Paint(IDC& dc, int x, int y) override;

    // With forId naming a list box of the page whose own bar is visible, takes that bar's content height,
    // view height and position.
    void PullFromList();
    // With forId naming a list box of the page, gives its bar this bar's content height, view height and
    // position.
    void PushToList();
    // Thickness of the iscroll3 indicator in pixels.
    int IndicatorThickness();

    // The thumb over a track of length L: its length T and its offset from the track top. The touch modes
    // let the thumb touch the track end, the others stop it one pixel short. Content that fits, and a
    // track shorter than the thumb, give offset 0.
    struct Thumb {
        int length;
        int offset;
    };
    static Thumb ThumbGeometry(int trackLength, int content, int view, float position, float skinScale, bool touchMode);

    void StepScroll() override;
    bool ContainsPoint(int x, int y) override;
    bool LoadScrollSettings(TFicheroZVK& file) override;
    bool SaveScrollSettings(TFicheroZVK& file) const override;

    // Content taller than the view: presses, the wheel and keys act only then.
    bool Scrollable() const { return contentHeight > 0 && contentHeight - viewHeight > 0; }

    DString forId; // the list box of the page this bar drives
    int32_t autoScrollPixelsPerSecond = 60;
    int32_t shadowMode = 0; // iscroll edge shadow: 0 none, 1 black, 2 white
    uint8_t showArrows = 1; // set in code by pages with scroll buttons of their own

    // Interaction state.
    int32_t pressPosition = 0; // position when a press or hold began
    int32_t dragOrigin = 0;
    uint32_t lastTick = 0;
    uint32_t holdStart = 0;
    int32_t lastHoldTime = 0;
    int32_t positionAtPress = 0;
    uint8_t thumbGrabbed = 0;
    float lastY = 0.0f;
    float velocity = 0.0f; // touch flings: 1/10000 pixel per ms
    int32_t flingKind = kFlingNone;
    int32_t flingTarget = 0;

    // Skin images (owned by the resource cache), chosen at load by the effective mode.
    TDibIG* up = nullptr;
    TDibIG* upPressed = nullptr;
    TDibIG* upLarge = nullptr;
    TDibIG* upLargePressed = nullptr;
    TDibIG* down = nullptr;
    TDibIG* downPressed = nullptr;
    TDibIG* downLarge = nullptr;
    TDibIG* downLargePressed = nullptr;
    TDibIG* inner = nullptr;
    TDibIG* trackHeader = nullptr;
    TDibIG* track = nullptr;
    TDibIG* trackFooter = nullptr;
    TDibIG* trackBack = nullptr;
    TDibIG* trackSimple = nullptr;
    TDibIG* transparentBorder = nullptr;

private:
    uint32_t Now() const;
    float EngineScale() const;
    bool TouchMode() const { return effectiveMode == kScrollModeIScroll || effectiveMode == kScrollModeIScroll3; }
    // Asks the scrolled owner to repaint.
    void Repaint();
    // Sizes of the arrow buttons of the default modes: none while the bar has no arrow images.
    int UpButtonSize() const;
    int DownButtonSize() const;
    // Whether (x, y) lies on the big up (-1) or down (+1) arrow of the touch modes, which reaches over the
    // content left of the bar.
    bool InBigArrow(int x, int y, int direction) const;
    // Takes the skin's images for the effective mode and the widths they give.
    void TakeImages();
    TPDAUIEngineElementListBox* LinkedList();
    void PaintThumb(IDC& dc, TRectIG thumb, bool plainFallback);
    void PaintTouch(IDC& dc, const TRectIG& outer, const TRectIG& in);
    void DragThumb(int y);
    // An up (-1) or down (+1) press of an arrow button, or of a half of the bar (halfPress).
    void PressArrow(int direction, bool halfPress = false);
    // The list box that owns this bar as its own, if any.
    TPDAUIEngineElementListBox* OwnerList() const;
};
