// TGadgetVisor2D: the element in which the engine's map viewer draws the map view and receives the user's
// pointer. A canvas that the moving-map page (and any page that shows the map) makes in code and places in
// its placeholder box. It owns no map state: it turns element coordinates into the viewer's screen
// coordinates, hands paint, pointer, wheel and dropped files to the viewer through the application object,
// raises its own command on a tap while the tool bars are hidden, and tells the engine where on screen the
// own position is drawn. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/elements/canvas.h"
#include "base/dstring.h"
#include "graphics/screen_types.h"
#include "model/interfaces/system_numbers.h"

class TSarvikApp;

class TGadgetVisor2D : public TPDAUIEngineElementCanvas {
public:
    // The viewer's map state in which a release raises the element's command instead of a click.
    static constexpr int kEstadoComandaAlSoltar = 19;

    explicit TGadgetVisor2D(TSarvikApp& app);
    ~TGadgetVisor2D() override;

    // Stores the screen rectangle and tells the engine where the own position goes.
    void SetBounds(int x, int y, int w, int h) override;
    // The first paint of the program run draws nothing (the map is not ready for it); then the canvas and
    // the viewer's map in the client rectangle.
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    int OnDoubleClick(int x, int y, int button) override;
    void OnContextMenu(int x, int y, bool& handled) override;
    // files: the dropped names, one a line ('\n'). Empty: refused; query only: accepted.
    bool OnDrop(int x, int y, const char* files, const char* text, bool queryOnly) override;

    // The own position's place in a rectangle from a skin's position text: "x;y" for both orientations, or
    // "x;y;X;Y" with X;Y for landscape, percentages of the rectangle's width and height. Any other text
    // gives the rectangle's top-left corner (the default of a text the skin got wrong).
    static TPointIG PosicionAlternativa(const char* texto, const TRectIG& rect, bool landscape);
    // The paints of every viewer gadget in the program run.
    static int32_t Pinturas() { return pinturas; }
    // Tests start the run over.
    static void ReiniciaPinturas() { pinturas = 0; }

    TSarvikApp& app;
    uint8_t moved = 0;
    int32_t downX = 0, downY = 0;
    uint8_t fullScreenFlag = 0;
    TRectIG screenRect{0, 0, 0, 0};

private:
    static int32_t pinturas;
};
