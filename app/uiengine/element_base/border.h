// TPDAUIEngineBorder: the border an element draws in one of its five visual states, read from the
// attributes "border", "borderPressed", "borderDisabled", "borderFocus" and "borderHover". A plain value
// embedded in the element; UI thread.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;
class TFicheroZVK;

// Border styles; the comment gives the sides whose width the element's content gives up.
enum BorderStyle : int32_t {
    kBorderNone = 0,
    kBorderSolid = 1,         // all four
    kBorderRound = 2,         // all four
    kBorderOutset = 3,        // all four
    kBorderDotted = 4,        // all four
    kBorderGroove = 5,        // all four
    kBorderTop = 6,           // top
    kBorderLeft = 7,          // left
    kBorderRight = 8,         // right
    kBorderBottom = 9,        // bottom
    kBorderBottomOutset = 10, // bottom, twice the width
    kBorderLeftRightBottom = 11,
    kBorderLeftRightTop = 12,
    kBorderRightBottom = 13,
    kBorderLeftBottom = 14,
    kBorderLeftTop = 15,
    kBorderTopBottom = 16,         // top and left, although it draws top and bottom
    kBorderBottomBarMainMenu = 17, // bottom
    kBorderTriangleBR = 18,        // none
    kBorderTriangleBRbor = 19,     // none
};

class TPDAUIEngineBorder {
public:
    // "style width colour [colour2]" (width and a fourth word of "Round" in pixels at skin scale 1) or
    // "Radius r"; "None" clears the style. Other texts, the empty one included, change nothing; an unknown
    // style word means Solid.
    void Parse(const char* text);
    // Draws the border inside rect (right and bottom exclusive).
    void Paint(IDC& dc, const TRectIG& rect) const;
    // Compiled form: width (byte, divided by the skin scale on writing and multiplied by it on reading,
    // whatever the style), style (byte), colour, second colour, alpha (byte), radius (byte, unscaled).
    void Save(TFicheroZVK& file) const;
    bool Load(TFicheroZVK& file);
    // Shrinks rect by the widths of the sides the style draws.
    static void DeflateRect(TRectIG& rect, const TPDAUIEngineBorder& border);

    // The widths the content gives up on each side.
    int TopWidth() const;
    int BottomWidth() const;
    int LeftWidth() const;
    int RightWidth() const;

    int32_t width = 0; // pixels, already multiplied by the skin scale
    int32_t style = kBorderNone;
    TColorIG colour = TColoresIG::F_Black();
    TColorIG colour2{0u}; // shadow side, inner part or outline
    int32_t alpha = 255;  // read with the colour; not used when drawing
    int32_t radius = 8;   // corner radius of the round style
};
