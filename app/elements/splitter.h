// TPDAUIEngineElementSplitter (tag "splitter"): a thin bar between two siblings of a box. Dragging it
// fixes the size of one sibling along the drag axis (the following one when it has a minimum size there,
// else the preceding one) and lays the box out again. Wider than high it moves up and down, otherwise
// left and right. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"

class TPDAUIEngineElementSplitter : public TPDAUIEngineElement {
public:
    // The bar's minimum thickness in pixels.
    static constexpr int kMinimumSide = 5;

    TPDAUIEngineElementSplitter();
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;

    int32_t dragOffset = 0;
    int32_t dragAnchor = 0;

private:
    bool Horizontal() const { return width > height; }
    // Whether the following sibling is the one resized.
    bool ResizesFollowing();
};
