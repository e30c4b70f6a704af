// TCursorVisor: the viewer's key cursor and click information, the part of TVisor_Orvandal_Comun that owns the
// crosshair the arrow commands move over the map (TCursorTeclas), the arrow keys' pan of the view while the
// cursor is off, and the short text that describes a tapped point (the map message's text and place) with the
// count of taps that were no pan.
//
// Files: viewer_cursor.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the fitting commands,
// the pointer, the point picking, the command state, the program's map cursor, the tests). What the cursor
// asks of the viewer (the map view context, whether the view has anything to show, the focus point and the
// selection, the hit test, the route navigation's answer, the proximity centre, the data set's ground, check
// marks and repaints) it asks through the viewer, so the device viewer's overrides stand. The pointer-down
// point and the picked position stay the viewer's. User-interface thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "graphics/screen_types.h"

class IDC;
class TVisor_Orvandal_Comun;

// The key cursor: whether it is shown, its geographic point and its screen point.
struct TCursorTeclas {
    bool activo = false;
    TPuntoCoord punto;
    TPointIG pantalla{0, 0};
    // Nothing when hidden; else a grey line across the client rectangle through each coordinate of the
    // screen point and a black 3 x 3 square on it.
    void Pinta(IDC& dc) const;
};

class TCursorVisor {
public:
    explicit TCursorVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TCursorVisor(const TCursorVisor&) = delete;
    TCursorVisor& operator=(const TCursorVisor&) = delete;

    // Moves of the key cursor, its margin to the edges and the scroll at an edge, in pixels.
    static constexpr int kPasoCursor = 5;
    static constexpr int kMargenCursor = 10;

    // Command 130: hides a shown cursor; else, unless the view has nothing to show, shows it at the centre of
    // the client area (shown only when that point has ground), which becomes the focus point.
    void Conmuta_Cursor_Teclas();
    // The arrow keys (37 left, 38 up, 39 right, 40 down; the amount negative for none): with the cursor shown
    // it moves kPasoCursor pixels, selects what lies under it and scrolls the view at an edge; otherwise the
    // view pans (in 3D rotation mode by the pan machine's 3D move).
    void Tecla_Cursor(int tecla, int tecla2, int cantidad);
    const TCursorTeclas& CursorTeclas() const { return cursor_; }

    // The click information of a tapped point: the hint of the element under it, then coordinates,
    // bearing, distance and altitude lines as the "Windows"/"Hint_Mode_*" settings ask.
    void Describe_Punto_Click(DString& texto, TPuntoCoord punto);
    // The map message: the click information (or a text set in its place), its place and the tick it was
    // stamped at; the map view draws it there for kDuracionMensajeMs from that tick.
    static constexpr uint32_t kDuracionMensajeMs = 3000;
    const DString& TextoClick() const { return texto_click_; }
    const TPuntoCoord& PuntoClick() const { return punto_click_; }
    uint32_t TiempoClick() const { return tick_click_; }
    void SetMensaje(const char* texto, const TPuntoCoord& lugar);
    // A pointer-down outside point editing: the last tap's text is forgotten.
    void Borra_Texto_Click() { texto_click_ = ""; }
    // A tap that was no pan: counted; the ground under it, when it has one, describes it, and a description
    // that says something is stamped now.
    void Cuenta_Click() { ++clicks_; }
    void Describe_Click(const TPuntoCoord& suelo);
    // Taps on the map that were no pan.
    int Clicks() const { return clicks_; }

private:
    TVisor_Orvandal_Comun& visor_;
    TCursorTeclas cursor_;
    DString texto_click_;
    TPuntoCoord punto_click_;
    uint32_t tick_click_ = 0;
    int clicks_ = 0;
};
