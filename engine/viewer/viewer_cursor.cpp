// The key cursor part (viewer_cursor.h): the crosshair the arrow commands move, the arrow keys' pan of the
// view while it is off, and the click information of a tapped point. User-interface thread only.
#include <cstdint>

#include "base/time_values.h"
#include "model/dataset/data_set.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_cursor.h"

namespace {

// Altitudes at or below this are left out of the click information; the elevation model answers
// kSinAlturaClick where it has none.
constexpr float kSinAlturaClick = -9999.0f;
constexpr float kAlturaMinimaClick = -1000.0f;
// Magnitudes of the click information's values: distance, altitude, bearing.
constexpr int kMagnitudDistancia = 1;
constexpr int kMagnitudAltura = 2;
constexpr int kMagnitudRumbo = 6;
// The pan machine's key steps: 15 units (3D move), or amount / 1200 of the view.
constexpr double kPasoTecla3D = 15.0;
// With an amount of 300 the 3D step is 300 * 0.0501 = 15.03, about the 15 units used when no
// amount is given.
constexpr double kFactorTecla3D = 0.0501;
constexpr float kDivisorTecla = 1200.0f;
constexpr int kTeclaIzquierda = 37, kTeclaArriba = 38, kTeclaDerecha = 39, kTeclaAbajo = 40;
// The drawn cursor: a square from one pixel before the point to one after it.
constexpr int kLadoCursor = 3;

// The line break goes in before a line and only when the text already holds something, so a
// skipped or empty line leaves no blank row behind.
void Anyade_Linea(DString& texto, const DString& linea) {
    if (linea.IsEmpty()) return;
    if (!texto.IsEmpty()) texto << "\r\n";
    texto << linea.c_str();
}

// Borrows the element fields' own formatter for a bare number; magnitud selects the kind of
// quantity it is written as.
DString Formatea(double valor, int magnitud) {
    TValCampo v;
    v.valor = valor;
    TElementoGPS::Prepara_String_Campo_S(TEnumCampo(0), v, TParamsRetValCampo(false, true, 0, 0, 0),
                                         TEnumTipoMagnitudes(magnitud));
    return v.texto;
}

} // namespace

void TCursorTeclas::Pinta(IDC& dc) const {
    if (!activo) return;
    const TRectIG r = dc.GetClientRectV();
    dc.SetPen(TColoresIG::F_Gray(), 1);
    dc.Line(TPointIG(r.left, pantalla.y), TPointIG(r.right, pantalla.y));
    dc.Line(TPointIG(pantalla.x, r.top), TPointIG(pantalla.x, r.bottom));
    // Drawn after the grey lines so that the black square covers their crossing.
    dc.SetPen(TColoresIG::F_Black(), 1);
    dc.SetBrush(TColoresIG::F_Black());
    dc.Rectangle(TRectIG(pantalla.x - 1, pantalla.y - 1, pantalla.x - 1 + kLadoCursor, pantalla.y - 1 + kLadoCursor));
}

// A null text is stored as an empty one, and the tick is stamped in either case.
void TCursorVisor::SetMensaje(const char* texto, const TPuntoCoord& lugar) {
    texto_click_ = texto ? texto : "";
    punto_click_ = lugar;
    tick_click_ = GetTickCountAdv();
}

// The place is not set here: Describe_Punto_Click stores it in punto_click_ when it leaves some
// text.
void TCursorVisor::Describe_Click(const TPuntoCoord& suelo) {
    Describe_Punto_Click(texto_click_, suelo);
    if (!texto_click_.IsEmpty()) tick_click_ = GetTickCountAdv();
}

void TCursorVisor::Conmuta_Cursor_Teclas() {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (cursor_.activo) {
        cursor_.activo = false;
    } else if (dc && !visor_.SinPosicionVista()) {
        const TRectIG r = dc->GetClientRectV();
        cursor_.pantalla = TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The conversion's result decides whether the cursor appears; the focus point moves to the
        // centre even when it fails.
        cursor_.activo = dc->ScreenToGeo(cursor_.pantalla, cursor_.punto);
        visor_.SetPuntoFoco(cursor_.pantalla);
    }
    visor_.Actu_Checks();
    visor_.Repinta_Visor();
}

// Only the plain pan at the end uses tecla2; the cursor and the 3D move follow tecla alone.
void TCursorVisor::Tecla_Cursor(int tecla, int tecla2, int cantidad) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!dc) return;
    auto dx_de = [](int t) { return t == kTeclaIzquierda ? -1 : (t == kTeclaDerecha ? 1 : 0); };
    auto dy_de = [](int t) { return t == kTeclaArriba ? -1 : (t == kTeclaAbajo ? 1 : 0); };
    if (cursor_.activo && !visor_.SinPosicionVista()) {
        // A reference, so every change to c below moves the stored cursor itself.
        TPointIG& c = cursor_.pantalla;
        c.x += kPasoCursor * dx_de(tecla);
        c.y += kPasoCursor * dy_de(tecla);
        dc->ScreenToGeo(c, cursor_.punto);
        visor_.SetPuntoFoco(c);
        int64_t sub = -1;
        TElementoGPS* e = visor_.Busca_Elemento_Punto(c, sub, false);
        // The same element is not selected twice, and the selection is left alone while a route is
        // being navigated in the view.
        if (e != visor_.ObjetoSeleccionado() && !visor_.Navegando_Ruta_Vista())
            visor_.SetObjetoSeleccionado(e, -1, true);
        const TRectIG r = dc->GetDrawRect();
        // At an edge the cursor is set back by the margin and the view scrolls by the same amount.
        // With top 0, a cursor at y 12 goes up to 7, then back to 17 with a scroll of 10. Only one
        // edge is handled per key, top and bottom first.
        if (c.y < r.top + kMargenCursor) {
            c.y += kMargenCursor;
            dc->ScrollPixels(0, kMargenCursor);
        } else if (c.y > r.bottom - kMargenCursor) {
            c.y -= kMargenCursor;
            dc->ScrollPixels(0, -kMargenCursor);
        } else if (c.x < r.left + kMargenCursor) {
            c.x += kMargenCursor;
            dc->ScrollPixels(kMargenCursor, 0);
        } else if (c.x > r.right - kMargenCursor) {
            c.x -= kMargenCursor;
            dc->ScrollPixels(-kMargenCursor, 0);
        }
        // The set-back and the scroll may have changed what was computed above, so the focus and
        // the geographic point are taken again.
        visor_.SetPuntoFoco(c);
        dc->ScreenToGeo(c, cursor_.punto);
    } else if (dc->pointerMode == TZoomScrolls::kModoRotacion) {
        const double d = cantidad < 0 ? kPasoTecla3D : cantidad * kFactorTecla3D;
        // Sideways moves are three times as long: left without an amount gives x = -45, up gives y
        // = -15.
        const double x = 3.0 * d * dx_de(tecla), y = d * dy_de(tecla);
        dc->ScrollBy3D(vector3D(x, y, 0.0), false, nullptr);
    } else {
        const float fraccion = cantidad < 0 ? -1.0f : float(cantidad) / kDivisorTecla;
        // The signs are the reverse of the cursor's: left gives h = 1. The two keys add up, so
        // left with up pans diagonally and left with right cancels out.
        const float h = float(-dx_de(tecla) - dx_de(tecla2));
        const float v = float(-dy_de(tecla) - dy_de(tecla2));
        dc->ScrollStep(fraccion, h, v);
    }
    visor_.Repinta_Visor();
}

void TCursorVisor::Describe_Punto_Click(DString& texto, TPuntoCoord p) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    TConfig& c = Config();
    // Both early returns come before the text is cleared, so the caller's string stays as it was.
    if (dc && dc->mode == 2) return;
    const bool activo = int(c.Hint_Mode_Enabled) != 0;
    if (!activo && !bool(c.OnClickPlayAttached)) return;
    texto = "";
    TPuntoCoord r;
    visor_.GetCoordProximityCenter(r);
    if (int(c.Hint_Mode_Standard) != 0 && activo) {
        TElementoGPS* e = visor_.ObjetoSenyalado();
        // Sub index 1 fills the high 32 bits and sub index 0 the low ones: 2 and 5 give
        // 0x200000005. Going through uint32_t keeps a negative low half from overwriting the high
        // one; two -1 values give -1.
        int64_t sub = int64_t((uint64_t(uint32_t(visor_.SubSenyalado(1))) << 32) | uint32_t(visor_.SubSenyalado(0)));
        if (!e) {
            e = visor_.ObjetoSeleccionado();
            sub = visor_.SubSeleccionado();
        }
        if (e) {
            THintElementoParams h;
            h.indice = sub;
            e->Hint_Elemento(h);
            Anyade_Linea(texto, h.texto);
        }
    }
    if (activo) {
        if (int(c.Hint_Mode_Coordinates) != 0 && p.En_Rango()) {
            DString t;
            p.Coord_a_String(t);
            Anyade_Linea(texto, t);
        }
        // Bearing and distance run from the proximity centre to the tapped point, so both need a
        // centre that is filled in and in range.
        const bool hay_r = r.Rellenado() && r.En_Rango();
        if (int(c.Hint_Mode_Bearing) != 0 && hay_r) {
            const float rumbo = r.Rumbo(p, false);
            if (rumbo >= 0.0f) Anyade_Linea(texto, Formatea(rumbo, kMagnitudRumbo));
        }
        if (int(c.Hint_Mode_Distance) != 0 && hay_r)
            Anyade_Linea(texto, Formatea(r.Distancia(p, 1), kMagnitudDistancia));
        TDatos_Orvandal* datos = visor_.Datos();
        if (int(c.Hint_Mode_Altitude) != 0 && datos) {
            const float h = datos->Altura_DEM(p, false, kSinAlturaClick, 0.0f);
            if (h > kAlturaMinimaClick) Anyade_Linea(texto, Formatea(h, kMagnitudAltura));
        }
    }
    // The message's place changes only along with some text, even when the caller passed a string
    // of its own.
    if (!texto.IsEmpty()) punto_click_ = p;
}
