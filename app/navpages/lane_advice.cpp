// The lane row (see lane_advice.h).
#include "app/navpages/lane_advice.h"

#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/navpages/map_controls_services.h"
#include "app/uiengine/core/engine.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Draws the row in one pass of Paint, which first reads the distance to the next manoeuvre and
// then the lane code, and gives up with shown false when the distance is missing or out of range
// or the code is empty. CodigoVisible shortens the code before anything is measured, so the
// background width, the icons and lastCode all follow the same text. The background has to be
// painted before the icons, so its width is estimated from the runs of narrow and wide characters.
// HitTest lets the row take taps only while shown is true.
bool Digito(char c) {
    return c >= '0' && c <= '9';
}

bool Mayuscula(char c) {
    return c >= 'A' && c <= 'Z';
}

} // namespace

TUserControlLanes::TUserControlLanes(TSarvikApp& app) : TUserControlOrvan(app, "usercontrolLanes"), sarvik(app) {}

// '0' is not in the range, so it counts as wide, although Digito accepts it before a marked lane.
bool TUserControlLanes::Estrecho(char c) {
    return (c >= '1' && c <= '9') || c == '(' || c == ')';
}

// n and m are the first and last marked lanes, and the side with more to drop is cut.
// "1A2b3c4d5e6f" has n = m = 1, so the end goes at position 7, giving "1A2b3c4)". "1a2b3c4d5E6f"
// has n = m = 9, so the start goes up to position 6, giving "(d5E6f". A long code without a marked
// lane comes back whole.
std::string TUserControlLanes::CodigoVisible(std::string code) {
    if (!code.empty() && code[0] == '#') code.erase(0, 1);
    if (code.size() <= kLargoSinCorte) return code;
    long n = -1, m = -1;
    for (size_t i = 0; i < code.size(); ++i)
        if (Mayuscula(code[i]) && (i == 0 || Digito(code[i - 1]))) {
            if (n < 0) n = long(i);
            m = long(i);
        }
    if (n < 0) return code;
    const long largo = long(code.size());
    if (n < largo - m) {
        const long corte = m + 1 > long(kCorteMinimo) ? m + 1 : long(kCorteMinimo);
        if (corte < largo) {
            code[size_t(corte)] = ')';
            code.resize(size_t(corte) + 1);
        }
    } else if (n - 3 > 0) {
        code[size_t(n - 3)] = '(';
        code.erase(0, size_t(n - 3));
    }
    return code;
}

TPDAUIEngineElement* TUserControlLanes::HitTest(int x, int y) {
    return shown ? TUserControlOrvan::HitTest(x, y) : nullptr;
}

void TUserControlLanes::Paint(IDC& dc, int x, int y) {
    if (!bool(Config().Draw_Lane_Info)) return;
    TServiciosControlesMapa& servicios = ServiciosControlesMapa();
    TValCampo distancia;
    const bool hayDistancia = servicios.Campo(sarvik, CAMPO_DISTANCIA_SIGUIENTE, distancia, true);
    const double d = distancia.valor;
    // The finite check is needed because NaN would pass both range comparisons.
    if (!hayDistancia || !std::isfinite(d) || d < kDistanciaMinima || d > kDistanciaMaxima) {
        shown = false;
        return;
    }
    TValCampo carriles;
    servicios.Campo(sarvik, CAMPO_COMENTARIO_SIGUIENTE_2, carriles, false);
    if (carriles.texto.IsEmpty()) {
        shown = false;
        return;
    }
    const float s = engine && engine->skin.scale > 0.0f ? engine->skin.scale : 1.0f;
    if (height < int(kAltoMinimo * s)) height = int(kAltoMinimo * s);
    // The background uses this height, of at least 40 times the scale, while the element's own
    // height is set to 32 times the scale further down.
    const int alto = height;
    const std::string code = CodigoVisible(carriles.texto.c_str());

    // Counts runs, not characters: "1A2" at scale 1 gives 4 + 32 + 4 = 40.
    int estimado = 0;
    for (size_t i = 0; i < code.size(); ++i)
        if (i == 0 || Estrecho(code[i]) != Estrecho(code[i - 1]))
            estimado += int((Estrecho(code[i]) ? kAnchoEstrecho : kAnchoAncho) * s);
    height = int(kAltoFila * s);

    const TRectIG fondo(x + left, y + top, x + left + estimado + int(kMargenFondo * s), y + top + alto);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    TRectIG dentro = fondo;
    TPDAUIEngineBorder::DeflateRect(dentro, b);
    background[kStateNormal].Paint(dc, dentro, -1);
    b.Paint(dc, fondo);

    int X = x + left + b.LeftWidth() + padding.leftPixels;
    const int Y = int(kMargenIconos * s + float(y + top + b.TopWidth() + padding.topPixels));
    // A change of class moves to the next cell, also across characters that have no icon (the digits
    // between lanes usually have none): the next icon drawn starts right of the last one.
    bool hayPrevio = false, cambio = false;
    int anchoPrevio = 0, iconos = 0, celdas = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (i > 0 && Estrecho(c) != Estrecho(code[i - 1])) cambio = true;
        TDibIG* icono = servicios.IconoCarril(sarvik, c);
        if (!icono || icono->Width() <= 0 || icono->AHeight() <= 0) continue;
        // In "aB1c", when "1" has no icon, "a" and "B" are drawn at the same X and "c" moves right
        // by the width of "B": three icons in two cells.
        if (!hayPrevio || cambio) {
            if (hayPrevio) X += anchoPrevio;
            ++celdas;
        }
        cambio = false;
        const int w = int(float(icono->Width()) * s), h = int(float(icono->AHeight()) * s);
        dc.StretchDIBits(TRectIG(X, Y, X + w, Y + h), TRectIG(0, 0, icono->Width(), icono->AHeight()), *icono,
                         IDC::kRopCopia);
        hayPrevio = true;
        anchoPrevio = w;
        ++iconos;
    }
    lastCode = code;
    lastIcons = iconos;
    lastCells = celdas;
    shown = true;
}
