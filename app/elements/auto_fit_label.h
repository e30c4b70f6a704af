// TPDAUIEngineElementAutoFitLabel (tag "autofitlabel"): one short text drawn as large as its rectangle
// allows, for the speeds, distances and times of data-field cells. The font size is fitted by the text
// renderer on the first paint after the text changed or the label was placed, within a minimum and a
// maximum, and kept in the element's font until then. The text "--" (no value) is not drawn.
//
// Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

class TPDAUIEngineElementAutoFitLabel : public TPDAUIEngineElement {
public:
    // The text of a field without value: only background and border are drawn.
    static constexpr const char* kNoValueText = "--";

    TPDAUIEngineElementAutoFitLabel();

    // Places the label; the next paint fits the font again.
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    // Raises onCommand (no sound) wherever the pointer is released.
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    // The element's, keeping the fitted font size while it holds for the text.
    void RecomputeMarginsPaddings() override;

    // The text flags and line count the label fits and draws with (autoCalculateMaxLines first turns the
    // label's line breaks into spaces).
    int PrepareFlags(int& lines);

    int32_t minimumFontSize = 10; // pixels
    int32_t maximumFontSize = 999;
    int32_t maxLines = -1;
    uint8_t autoCalculateMaxLines = 0; // the text flows freely: line breaks become spaces
    uint8_t onlyCaps = 0;              // set in code by the data-field gadgets
    DString lastFittedText;            // the text the font size was fitted for
};
