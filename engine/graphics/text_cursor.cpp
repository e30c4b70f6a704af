// The caret and selection tracker of the text renderer: where a tap falls between glyphs, and the
// boxes of the selected text on its first, middle and last lines.
#include "graphics/text_cursor.h"

#include <algorithm>

namespace {
// The selection colour (light green).
constexpr TColorIG kColorSeleccion(0, 255, 0);
} // namespace

TCursorTTF TCursorTTF::cur;

TCursorTTF::TCursorTTF() = default;

void TCursorTTF::InitCalcCursor() {
    cur.inicio_encontrado = false;
    cur.fin_encontrado = false;
}

void TCursorTTF::CalcCursor(int32_t i, char16_t, const TRectIG& caja, int32_t w, bool& seleccionado, TColorIG& color) {
    cur.CalcCursorP(i, caja, w, seleccionado, color);
}

void TCursorTTF::Calc_cAcB() {
    inicio = std::min(indiceA, indiceB);
    fin = std::max(indiceA, indiceB);
}

void TCursorTTF::CalcCursorP(int32_t i, const TRectIG& caja, int32_t w, bool& seleccionado, TColorIG& color) {
    const TRectIG g(caja.left, caja.top, caja.left + w, caja.bottom);
    // The index before the glyph, or after it when the point is nearer its right edge.
    auto indice = [&](const TPointIG& p) { return g.right - p.x < p.x - g.left ? i + 1 : i; };
    if (modo == 1 && g.Contains(punto1)) {
        indiceA = indice(punto1);
        indiceB = inicio = fin = indiceA;
    }
    if ((modo == 2 || modo == 3) && g.Contains(punto2)) {
        indiceB = indice(punto2);
        Calc_cAcB();
    }
    if (i >= indiceA && !inicio_encontrado) {
        inicio_left = std::max(g.left, 0);
        inicio_top = g.top;
        inicio_bottom = g.bottom;
        caja_primera = g;
        inicio_encontrado = true;
    }
    if (indiceA < i && i < indiceB) caja_primera.Crece_Incluyendo(g);
    if (i >= indiceB && !fin_encontrado) {
        fin_encontrado = true;
        if (g.top == inicio_top) {
            caja_primera = TRectIG(inicio_left, inicio_top, g.left, inicio_bottom);
            caja_media.left = kCajaVacia;
            caja_ultima.left = kCajaVacia;
        } else {
            const TRectIG crecida = caja_primera;
            caja_primera = TRectIG(inicio_left, inicio_top, crecida.right, inicio_bottom);
            caja_ultima = TRectIG(crecida.left, g.top, g.left, g.bottom);
            if (caja_ultima.top - caja_primera.bottom < 2)
                caja_media.left = kCajaVacia;
            else
                caja_media = TRectIG(crecida.left, caja_primera.bottom, crecida.right, caja_ultima.top);
        }
    }
    if (inicio < fin) {
        if (i == inicio) {
            seleccionado = true;
            color = kColorSeleccion;
        }
        if (i >= fin) seleccionado = false;
    }
}
