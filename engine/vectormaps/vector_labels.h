// TTiraNombre: the street-name strip of a cell being drawn (vector_drawing.cpp hands it the projected
// pieces of named or one-way lines). It joins consecutive pieces of one street into one screen path and,
// when the street ends, writes the name letter by letter along the path, each letter turned to its
// segment, followed by the one-way arrow picture.
//
// Letters come from the platform's FreeType faces ("Arial" resolves through fontconfig to the installed
// sans face); each glyph's coverage is drawn through the inverse of its rotation, so turned letters have
// no holes. The arrow is the symbol cache's "street_arrow.png" (mirrored for "<").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/screen_types.h"

class IDC;

// Owned by the cell's drawing data; used by the thread that paints the cell.
class TTiraNombre {
public:
    static constexpr int kMaxPuntos = 100;           // points the path can hold
    static constexpr int kMaxPuntosEscritos = 40;    // longer paths are not written
    static constexpr int kSinDireccion = -2;         // the direction before the first piece
    static constexpr int kAlturaFuente = 20;         // font height before the screen scale (pixels)
    static constexpr int kSegmentoMinimo = 6;        // shorter segments carry no letter (pixels)
    static constexpr int kDesplazamientoMaximo = 10; // largest start offset along the first segment

    // Empty path, direction unset, every name none.
    void Reinicia();
    // Offers one line piece: its screen points, its name (a pointer into the cell's names block, or
    // null), its pen width and its one-way direction (-1 against the points, +1 along them, 0 none).
    void Anyade(IDC& dc, const TPointIG* puntos, int n, const char* nombre, int ancho, const TRectIG& cliente,
                int direccion, int32_t codepage);
    // Writes the strip now; true when text was written. A name is written only where none of its letters
    // covers a label placed on the context before it (IDC::ReservaEtiquetas; its letters then take their
    // places); an arrow without a name always.
    bool Pinta(IDC& dc, const TRectIG& cliente, int32_t codepage);

    int NumPuntos() const { return int(camino.size()); }
    int Direccion() const { return direccion; }
    // What the strip wrote, in order (UTF-16): read by the drawing's callers and tests.
    std::vector<std::u16string> escritos;

private:
    // Draws one letter (or the arrow for '<' and '>') with its left baseline end at (x, y) in the
    // rotated frame; answers its advance.
    int PintaCaracter(IDC& dc, char16_t c, double x0, double y0, double coseno, double seno, int altura,
                      int desplazamiento_base);

    std::vector<TPointIG> camino;
    int ancho_pluma = 0;
    const char* texto = nullptr;          // the name to write, or none
    const char* nombre_ultimo = nullptr;  // the name of the last piece that joined
    const char* ultimo_escrito = nullptr; // the name of the last strip written
    int direccion = kSinDireccion;
};
