// The viewer gadget (see gadget_visor2d.h).
#include "app/navpages/gadget_visor2d.h"

#include <cstdlib>
#include <sstream>

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/border.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

// One count for all gadgets, so only the first paint of the run is skipped: a gadget made later
// draws at its first paint.
int32_t TGadgetVisor2D::pinturas = 0;

namespace {

// The own-position setting texts hold two or four decimal percentages separated by ';'.
constexpr int kPartesUnaOrientacion = 2;
constexpr int kPartesDosOrientaciones = 4;

// The integer of a part; false for a part that is not a whole decimal number within +-100000.
bool LeeEntero(const std::string& parte, int& v) {
    // Needed because strtol gives 0 for an empty text and stops at its terminator, which would
    // pass as a valid number.
    if (parte.empty()) return false;
    char* fin = nullptr;
    const long n = std::strtol(parte.c_str(), &fin, 10);
    // The terminator test refuses trailing characters, as in "12.5". A number too large for long
    // comes back as the type's limit and fails the range test.
    if (!fin || *fin != '\0' || n < -100000 || n > 100000) return false;
    v = int(n);
    return true;
}

} // namespace

TGadgetVisor2D::TGadgetVisor2D(TSarvikApp& app) : app(app) {
    isFocusable = 1;
    onContextMenuCommand = "";
}

TGadgetVisor2D::~TGadgetVisor2D() = default;

TPointIG TGadgetVisor2D::PosicionAlternativa(const char* texto, const TRectIG& rect, bool landscape) {
    std::vector<std::string> partes;
    std::stringstream s(texto ? texto : "");
    std::string parte;
    while (std::getline(s, parte, ';'))
        partes.push_back(parte);
    // getline gives no last empty part after a closing separator, so "50;75;" would pass as two
    // parts. With the empty part added it has three and falls to the default corner.
    if (texto && *texto && texto[std::char_traits<char>::length(texto) - 1] == ';') partes.push_back("");
    int px = 0, py = 0;
    bool ok = false;
    if (partes.size() == size_t(kPartesDosOrientaciones)) {
        const size_t i = landscape ? 2 : 0;
        ok = LeeEntero(partes[i], px) && LeeEntero(partes[i + 1], py);
    } else if (partes.size() == size_t(kPartesUnaOrientacion)) {
        ok = LeeEntero(partes[0], px) && LeeEntero(partes[1], py);
    }
    if (!ok) return TPointIG(rect.left, rect.top);
    const int64_t w = rect.right - rect.left;
    const int64_t h = rect.bottom - rect.top;
    // In a rectangle of 800 by 480 at the origin, "50;75" gives (400, 360). The 64-bit sides keep
    // the product from overflowing, as parts may reach 100000; values outside 0 to 100 give points
    // outside the rectangle.
    return TPointIG(int(rect.left + px * w / 100), int(rect.top + py * h / 100));
}

void TGadgetVisor2D::SetBounds(int x, int y, int w, int h) {
    TPDAUIEngineElementCanvas::SetBounds(x, y, w, h);
    // Read after the base has taken the new bounds. The pointer, wheel and drop methods add its
    // left and top to turn element coordinates into screen ones.
    screenRect = GetScreenRect();
    const int sw = screenRect.right - screenRect.left;
    const int sh = screenRect.bottom - screenRect.top;
    // An empty rectangle or a missing engine leaves the earlier anchors in place.
    if (sw < 1 || sh < 1 || !engine) return;
    // The 3D state and the full-screen flag are read only here, so a change of either reaches the
    // anchors at the next SetBounds.
    const bool tresD = app.CommandChecked(COMANDA_VISTA_3D);
    const DString& texto =
        tresD ? (fullScreenFlag ? engine->skin.carMapPosition3DFullScreen : engine->skin.carMapPosition3D)
              : (fullScreenFlag ? engine->skin.carMapPositionFullScreen : engine->skin.carMapPosition);
    const TPointIG alternativa = PosicionAlternativa(texto.c_str(), screenRect, engine->skin.landscape != 0);
    // The normal anchor shares the x of the alternative one but sits at half height: with the text
    // "50;75" in 800 by 480 it is (400, 240).
    const TPointIG normal(alternativa.x, screenRect.top + sh / 2);
    app.SetMobileAnchors(normal, alternativa);
}

void TGadgetVisor2D::Paint(IDC& dc, int x, int y) {
    if (++pinturas < 2) return;
    TPDAUIEngineElementCanvas::Paint(dc, x, y);
    const TPDAUIEngineBorder& b = border[CanvasState()];
    // The canvas less border and padding: with 2 pixels of border and 5 of padding on each side, a
    // width of 300 leaves 286.
    const TRectIG cliente(x + left + b.LeftWidth() + padding.leftPixels, y + top + b.TopWidth() + padding.topPixels,
                          x + left + width - b.RightWidth() - padding.rightPixels,
                          y + top + height - b.BottomWidth() - padding.bottomPixels);
    const float escala = engine ? engine->skin.scale : 1.0f;
    dc.screen_scale = escala * elementScale;
    app.PaintMapView(dc, cliente, app.quickMapPaint);
    // Holds for a single paint; it must be set again for the next quick one.
    app.quickMapPaint = false;
}

int TGadgetVisor2D::OnMouseDown(int x, int y, int button, int d, int) {
    moved = 0;
    const int sx = x + screenRect.left;
    const int sy = y + screenRect.top;
    // The press becomes a context menu and the viewer gets no mouse down. OnContextMenu stores the
    // pointer and clears the flag; the down point is still kept for the tap test at release.
    if (button == 0 && app.tapAsLongPress) {
        bool handled = false;
        OnContextMenu(x, y, handled);
        downX = sx;
        downY = sy;
        return 1;
    }
    app.lastMapPointer = TPointIG(sx, sy);
    // The viewer counts buttons from 1, the element from 0.
    app.MapMouseDown(sx, sy, button + 1, uint32_t(d));
    RequestRepaint();
    downX = sx;
    downY = sy;
    return 1;
}

int TGadgetVisor2D::OnMouseMove(int x, int y, int button, int d, int) {
    moved = 1;
    app.MapMouseMove(x + screenRect.left, y + screenRect.top, button + 1, uint32_t(d));
    RequestRepaint();
    return 1;
}

void TGadgetVisor2D::OnMouseUp(int x, int y, int button, bool& handled) {
    const int sx = x + screenRect.left;
    const int sy = y + screenRect.top;
    app.lastMapPointer = TPointIG(sx, sy);
    const int tolerancia = 2 * int(Config().UIMouseUpTolerance);
    // Strictly below the limit in each axis: a setting of 5 gives a limit of 10, so up to 9 pixels
    // of drift is still a tap.
    const bool toque = button == 0 && std::abs(downX - sx) < tolerancia && std::abs(downY - sy) < tolerancia;
    if (toque && !onCommand.IsEmpty() && !app.toolBarsShown) {
        RaiseCommand(onCommand.c_str(), sx, sy, false, 0);
        // The viewer gets its release after the command too, so the press it was given is closed;
        // the 1 is button 0 in its numbering.
        app.MapMouseUp(sx, sy, 1);
    } else if (app.MapWindowState() == kEstadoComandaAlSoltar) {
        RaiseCommand(onCommand.c_str(), sx, sy, false, 0);
    } else {
        app.MapMouseUp(sx, sy, button + 1);
    }
    // Runs after each of the three branches, including the one that sends the viewer no release.
    app.MapPointerEnded();
    RequestRepaint();
    // Read before moved is cleared: only a primary release after a movement is reported as
    // handled.
    handled = button == 0 && moved;
    moved = 0;
}

int TGadgetVisor2D::OnMouseWheel(int x, int y, int amount) {
    TPointIG punto(x + screenRect.left, y + screenRect.top);
    if (punto.y > height + margin.topPixels) punto.y = height / 2;
    moved = 1;
    app.MapZoomWheel(-amount, punto);
    RequestRepaint();
    return 1;
}

int TGadgetVisor2D::OnDoubleClick(int x, int y, int) {
    if (!bool(Config().UIMouseDblClickZoom)) return 0;
    app.MapDoubleClick(x + screenRect.left, y + screenRect.top);
    return 1;
}

void TGadgetVisor2D::OnContextMenu(int x, int y, bool& handled) {
    // Set just around the command, so code that runs inside RaiseCommand finds the element
    // pressed.
    pressed = 1;
    const int sx = x + screenRect.left;
    const int sy = y + screenRect.top;
    // The screen point (0, 0) counts as no position: the last pointer and the tap flag stay as
    // they were, yet the command is still raised.
    if (sx != 0 || sy != 0) {
        app.tapAsLongPress = false;
        app.lastMapPointer = TPointIG(sx, sy);
    }
    RaiseCommand(onContextMenuCommand.c_str(), sx, sy, true, 0);
    handled = true;
    pressed = 0;
}

bool TGadgetVisor2D::OnDrop(int x, int y, const char* files, const char*, bool queryOnly) {
    std::vector<std::string> lista;
    std::stringstream s(files ? files : "");
    std::string linea;
    while (std::getline(s, linea))
        if (!linea.empty()) lista.push_back(linea);
    if (lista.empty()) return false;
    // Answered before anything is opened, so a query has no effect on the map.
    if (queryOnly) return true;
    app.OpenDroppedFiles(lista, TPointIG(x + screenRect.left, y + screenRect.top));
    return true;
}
