// TPDAUIEngineElementCheckBox (tag "checkbox"): a two-state element, a square box image beside a text with a
// check image over the box while checked. A tap (on the box side only while it has no text, or while it is
// checked with onlyUncheckOnImageClick), Enter or Space toggles it and raises onCommand; a button can
// operate it through its "for". A skin without the common check bitmaps gets a rounded frame and a cross.
//
// The bitmaps belong to the page's resource cache. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"
#include "graphics/screen_types.h"

class TDibIG;

class TPDAUIEngineElementCheckBox : public TPDAUIEngineElement {
public:
    TPDAUIEngineElementCheckBox();

    // The element's load, then the check, focus and hover bitmaps by name from the page's cache.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // An ordinary press on an enabled box marks it pressed; nothing else (no focus, no parent).
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    // A release on the hit region toggles; elsewhere it only repaints.
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Flips checked, repaints and raises onCommand with the command sound (a hit, a key, a button's "for").
    void ToggleAndRaise();
    // Whether (x, y) of the element toggles it now.
    bool InHitRegion(int x, int y) const;
    // The state painted: checked, or while pressed the state a release gives (not inside a box that
    // scrolls kinetically, where a press is as likely a drag).
    bool ShownChecked() const;
    // The side of the box square: the box bitmap's scaled height, else the font size or minimum height.
    int ComputeBoxSize() const;

    uint8_t checked = 0;
    DString imageFocus;
    TDibIG* focusBitmap = nullptr;
    DString imageHover;
    TDibIG* hoverBitmap = nullptr;
    DString imageCheck;
    TDibIG* checkBitmap = nullptr;
    uint8_t wordBreak = 1;
    uint8_t wordEllipsis = 0;
    uint8_t onlyUncheckOnImageClick = 0;
    int32_t boxSize = 32;
    float imageScale = 0.0f; // 0.1 or less: the skin scale
    int32_t maxLines = -1;
    TRectIG boxHit{0, 0, 0, 0}; // where the box was last painted, in the element's coordinates

private:
    // The box on the end side: End, Stretch, AutoInvert, or Auto right to left.
    bool BoxAtEnd() const;
    TDibIG* LookUp(const DString& name) const;
};
