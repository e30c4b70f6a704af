// TPDAUIEngineElementLabel (tag "label"): a text with an optional small image beside it. It wraps, cuts with
// an ellipsis, limits its lines, shrinks its font until the text fits, and can pass a tap on to the element
// its "for" names. TPDAUIEngineElementAnchor (tag "anchor"): a focusable blue label, underlined while the
// pointer is over it, with an "href" text pages read back.
//
// Owned by their parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

// The text flags of a label for an alignment (already resolved from Auto), a pack and its options:
// align Center 0x1, End 0x2, Stretch 0x800000; pack Start 0x20, Center 0x24, End 0x28; wordBreak adds
// 0x10 and removes 0x20; wordEllipsis 0x40000; onlyCaps 0x400000.
int LabelTextFlags(int alignment, int pack, bool wordBreak, bool wordEllipsis, bool onlyCaps);

class TPDAUIEngineElementLabel : public TPDAUIEngineElement {
public:
    TPDAUIEngineElementLabel();

    // The element's load; then a right-to-left label with align Auto shows its left and right paddings
    // exchanged (kept through every layout, see RecomputeMarginsPaddings).
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Height of the text (of "A" while it is empty) at the width, within maxLines and the limits; answered
    // from the size cache while the page is not laid out again. Clears the fitted font size.
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    // Places the label; with resizeFontToEnsureAllTextFits finds the largest font size (at most the font's
    // own) at which the text fits the content rectangle, never below 1.
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // The element's press, then pressed whatever it did.
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    // Focuses the "for" element (or raises onCommand when it is missing); without "for", raises onCommand.
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    // Enter raises onCommand.
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    void RecomputeMarginsPaddings() override;

    // The content rectangle of an outer rectangle: less the border width and the padding on each side.
    TRectIG ContentRect(const TRectIG& outer) const;

    uint8_t wordBreak = 0;
    uint8_t wordEllipsis = 0;
    uint8_t wordReverse = 0; // Start and End exchanged when drawing
    uint8_t onlyCaps = 0;
    uint8_t imageReverse = 0; // the image on the side opposite the alignment, with its own aspect
    DString forId;            // attribute "for": the decimal id of the element a tap focuses
    uint8_t showImage = 1;
    int32_t maxLines = -1; // -1: no limit
    uint8_t resizeFontToEnsureAllTextFits = 0;
    int32_t fittedFontSize = 0;    // found by SetBounds; 0: the font's own size
    uint8_t paddingsExchanged = 0; // right to left: left and right paddings change places

protected:
    // The alignment drawn: Auto and AutoInvert resolved for the skin's direction.
    int ResolvedAlignment() const;
    // The shown text with the font's case applied.
    DString CasedLabel() const;
    int BorderWidth() const { return border[kStateNormal].width; }
};

class TPDAUIEngineElementAnchor : public TPDAUIEngineElementLabel {
public:
    TPDAUIEngineElementAnchor();

    // Underlined while it is the page's hovered element.
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    DString href; // kept for pages; the anchor never follows it
};
