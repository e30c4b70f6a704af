// What waypoint drawing shares with the other painters of the data objects (route points, photos,
// track marks): the scaled icon and the overlay blend of composed icons. The waypoint's own drawing
// operations are declared with TBaliza (waypoint.h) and live in waypoint_drawing.cpp.
#pragma once

#include "graphics/screen_types.h"

class IDCcoord;
class TDibIG;

// Largest side of a limited icon, in pixels.
constexpr int kLadoMaximoIcono = 32;

// Draws the bitmap centred on p, scaled by the setting "Balizas"/"Wpt_Icon_Scale" and the context's
// resolution factor; with limitar the larger side is at most kLadoMaximoIcono pixels, and no side is
// below minimo. Answers the width drawn, 0 when nothing was.
int PintaIconoEscalado(IDCcoord& dc, const TPointIG& p, TDibIG& bmp, bool limitar, int minimo);

// The icon with the overlay blended in, as a new 16-bit bitmap with a transparency plane: per pixel each
// RGB565 channel = (icon x a + overlay x (255 - a)) >> 8 and the transparency = (icon transparency x a +
// 255) >> 8, a being the overlay's transparency. Null when the pictures differ in size or cannot be
// brought to 16 bits.
TDibIG* MezclaOverlay(const TDibIG& icono, const TDibIG& overlay);
