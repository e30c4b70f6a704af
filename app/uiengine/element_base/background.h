// TPDAUIEngineBackground: what an element (or a list item, tool bar...) paints behind its content in one
// visual state, read from the attributes whose names begin with "background". The first characters of the
// text choose the kind: "None", "#" a colour, "!" tiled, "%%"/"%" scaled/natural at the top-left, "$"
// scaled and centred, "??"/"?" scaled/natural at the bottom-left, "\" extended edges, "-" horizontal
// three-slice; then a text with "=" is a nine-slice, with "(" a part of the bitmap, with "_" a vertical
// three-slice, with "*" a gradient, with "@" a split in two colours; anything else is a stretched bitmap.
//
// A plain value: it owns its image name only; the bitmap belongs to the resource cache and copies share it.
// UI thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"

class IDC;
class TFicheroZVK;
class TDibIG;
class TPDAUIEngineResourceCache;

enum BackgroundKind : int32_t {
    kBackgroundNone = 0,
    kBackgroundColour = 1,
    kBackgroundStretched = 2,
    kBackgroundSourcePart = 3,
    kBackgroundNineSlice = 4,
    kBackgroundThreeSlice = 5,
    kBackgroundTiled = 6,
    kBackgroundNaturalTopLeft = 7,
    kBackgroundScaledTopLeft = 8,
    kBackgroundScaledCentred = 9,
    kBackgroundNaturalBottomLeft = 10,
    kBackgroundScaledBottomLeft = 11,
    kBackgroundExtendedEdges = 12,
    kBackgroundVerticalThreeSlice = 13,
    kBackgroundGradient = 14,
    kBackgroundSplit = 15,
};

class TPDAUIEngineBackground {
public:
    // Sets the value from an attribute text; bitmaps are looked up in resources (none without it). An empty
    // text changes nothing.
    void Parse(const char* text, TPDAUIEngineResourceCache* resources);
    // Compiled form: kind (byte), colour, image name (".bmp" stored as ".qbmp"), alpha (byte), source left,
    // top, width, height and cap size, colour2, colour3, split percent. The offsets and the bitmap are not
    // stored; Load leaves the bitmap unset (the element looks it up).
    void Save(TFicheroZVK& file) const;
    bool Load(TFicheroZVK& file);
    // Paints into rect; alpha 0-255 fades the nine-slice, -1 for none. Source rectangles and slices are
    // clipped to the bitmap, so no pixel outside it is read.
    void Paint(IDC& dc, const TRectIG& rect, int paintAlpha) const;

    int32_t kind = kBackgroundNone;
    TColorIG colour = TColoresIG::F_White();
    DString image;
    TDibIG* bitmap = nullptr; // owned by the resource cache
    int32_t alpha = 255;      // opacity of the colour kind
    int32_t sourceLeft = 0, sourceTop = 0, sourceWidth = 0, sourceHeight = 0;
    int32_t capSize = 0;               // cap width of the horizontal three-slice
    int32_t offsetX = 0, offsetY = 0;  // shift while painting the nine-slice
    TColorIG colour2{0u}, colour3{0u}; // gradient and split colours (their alpha in the top byte)
    int32_t splitPercent = 0;          // lower share of the split
};

// The name a bitmap has in a compiled skin: every ".bmp" becomes ".qbmp" (the skin compiler converts them).
DString CompiledImageName(const DString& name);
