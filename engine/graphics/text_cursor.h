// TCursorTTF, the caret and selection tracker that the TrueType text renderer consults glyph by glyph
// while it draws a text box (rich text among them, base/rich_text.h).
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/screen_types.h"

// The caret and selection tracker of the text renderer. One global instance (TCursorTTF::Get); the text
// box that owns the caret sets the points and the mode, the renderer runs InitCalcCursor and then
// CalcCursor for every glyph on the user interface thread, and the box reads the indices and boxes.
class TCursorTTF {
public:
    TCursorTTF();

    static TCursorTTF& Get() { return cur; }
    // Before a drawing pass: clears the start-found and end-found flags.
    static void InitCalcCursor();
    // Glyph index i with its box and advance w (and once more after the last glyph, with advance 0):
    // places the caret, grows the selection boxes and tells whether the glyph is selected (with the
    // selection colour).
    static void CalcCursor(int32_t i, char16_t caracter, const TRectIG& caja, int32_t w, bool& seleccionado,
                           TColorIG& color);
    void CalcCursorP(int32_t i, const TRectIG& caja, int32_t w, bool& seleccionado, TColorIG& color);
    // inicio = min(A, B), fin = max(A, B).
    void Calc_cAcB();

    static constexpr int32_t kCajaVacia = -999; // left of a box that is not there

    TPointIG punto1{0, 0}; // caret (tap)
    TPointIG punto2{0, 0}; // other end of the selection
    int32_t indiceA = -1;  // character index of the caret
    int32_t indiceB = -1;  // character index of the other end
    int32_t inicio = -1;
    int32_t fin = -1;
    int32_t modo = -1; // 1: find A at punto1; 2 or 3: find B at punto2
    int32_t inicio_left = -1;
    int32_t inicio_top = -1;
    int32_t inicio_bottom = -1;
    TRectIG caja_primera{-1, -1, -1, -1}; // selection on the first line
    TRectIG caja_media{-1, -1, -1, -1};   // between the first and the last line
    TRectIG caja_ultima{-1, -1, -1, -1};  // on the last line
    bool inicio_encontrado = false;
    bool fin_encontrado = false;

private:
    static TCursorTTF cur;
};
