// TPDAUIEngineElementCanvas (tag "canvas"): an element that paints only the background and border of the
// state it shows. The program's drawing elements (the map view, the satellite sky plot) derive from it,
// call its Paint first and draw their content over it. Owned by its parent box; UI thread only.
#pragma once

#include "app/uiengine/element_base/element.h"

class TPDAUIEngineElementCanvas : public TPDAUIEngineElement {
public:
    TPDAUIEngineElementCanvas();
    ~TPDAUIEngineElementCanvas() override;

    // The state's background inside its border, then the border: disabled wins over pressed, pressed over
    // focused, focused over hovered, else the normal pair.
    void Paint(IDC& dc, int x, int y) override;
    // The state Paint shows.
    int CanvasState();
};
