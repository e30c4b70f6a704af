// The canvas (see canvas.h).
#include "app/elements/canvas.h"

#include "graphics/idc.h"

TPDAUIEngineElementCanvas::TPDAUIEngineElementCanvas() {
    typeName = "canvas";
}

TPDAUIEngineElementCanvas::~TPDAUIEngineElementCanvas() = default;

int TPDAUIEngineElementCanvas::CanvasState() {
    if (!enabled) return kStateDisabled;
    if (pressed) return kStatePressed;
    if (IsFocused()) return kStateFocus;
    if (IsHovered()) return kStateHover;
    return kStateNormal;
}

// The background gets the copy that DeflateRect adjusted for this state's border, the border the
// full rectangle. Both index their arrays with the one state read at the start, so a frame never
// mixes the looks of two states.
void TPDAUIEngineElementCanvas::Paint(IDC& dc, int x, int y) {
    const TRectIG r(x + left, y + top, x + left + width, y + top + height);
    const int state = CanvasState();
    TRectIG inner = r;
    TPDAUIEngineBorder::DeflateRect(inner, border[state]);
    background[state].Paint(dc, inner, -1);
    border[state].Paint(dc, r);
}
