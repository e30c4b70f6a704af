// TPDAUIEngineElementButton (tag "button"): the pressable element of every page. It draws a background,
// border and image per state (normal, pressed, focused, disabled; a disabled button without its own image
// shows a grey copy of the normal one), its label and an optional description line, and raises onCommand
// when released inside. It can toggle (autoPress), report press and release apart for press-and-hold
// actions (raiseMultipleCommandsWhenPressed) and operate the check box its "for" names.
//
// The bitmaps belong to the page's resource cache. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "app/uiengine/text/font_descriptor.h"
#include "base/dstring.h"

class TDibIG;

class TPDAUIEngineElementButton : public TPDAUIEngineElement {
public:
    // Codes of imageAlign, as its words ("Start" ... "AutoInvert") give them.
    enum ImageAlign : int32_t {
        kImageStart = 0,
        kImageCenter = 1,
        kImageEnd = 2,
        kImageStretch = 3,
        kImageAuto = 4,
        kImageAutoInvert = 5,
    };

    TPDAUIEngineElementButton();

    // The element's load, then the pressed, focus and disabled bitmaps by name from the page's cache.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The background bitmap's or the image's scaled height, else the label and description heights.
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // A press neither moves the focus nor reaches the parent.
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnMouseLeave(int x, int y, int c) override;
    // A long press is no tap: the press is undone and the release raises nothing (a press-and-hold
    // button still gets its release).
    void OnContextMenu(int x, int y, bool& handled) override;
    // Enter and Space press and release the button.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyChar(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void Activate() override;
    void Deactivate() override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    int GetInheritedMode() override { return 0; }
    // The element's, then the description font's size from its unit.
    void RecomputeMarginsPaddings() override;

    DString imagePressed;
    TDibIG* pressedBitmap = nullptr;
    DString imageFocus;
    TDibIG* focusBitmap = nullptr;
    DString imageDisabled;
    TDibIG* disabledBitmap = nullptr;
    DString onMultipleCommandEnd; // kept for pages; never raised by the button
    uint8_t autoPress = 0;
    uint8_t raiseMultipleCommandsWhenPressed = 0;
    int32_t held = 0; // set by code: draws as pressed
    uint8_t wordEllipsis = 0;
    float imageScale = 0.0f; // 0.1 or less: the skin scale
    uint8_t mix = 0;         // image and text side by side
    int32_t imageOffsetX = 0;
    int32_t imageOffsetY = 0;
    uint8_t description = 0; // room for the description in the preferred height
    DString descriptionLabel;
    TPDAUIEngineFontDescriptor descriptionFont;
    uint8_t wordBreak = 0;
    int32_t imageAlign = kImageAuto;
    DString forId; // attribute "for": a check box a tap operates

private:
    // Operates the "for" element: a check box toggles; for a combo box the button raises its command and
    // opens the list. True when one was operated.
    bool OperateTarget();
    // The bitmap of an attribute name through the page's cache; none without a page.
    TDibIG* LookUp(const DString& name) const;
    // The name of the bitmap drawn (for the check-box image rule).
    const DString& NameOf(const TDibIG* bitmap) const;
};
