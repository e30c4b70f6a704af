// IDCbase3D: the hardware drawing interface a drawing context (IDC) routes its drawing to while a 3D
// context is attached and active. The OpenGL ES context implements it; the IDC that attaches one owns
// it and calls it from the painting thread only.
#pragma once

#include <cstdint>

#include "graphics/color.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"

class TDibIG;
struct TAdvStetchDIBitsData;

// Colour arguments passed by pointer may be null (no colour: keep the current one). Coordinates are
// window pixels.
class IDCbase3D {
public:
    IDCbase3D() = default;
    IDCbase3D(const IDCbase3D&) = delete;
    IDCbase3D& operator=(const IDCbase3D&) = delete;

    virtual void BeginFrame() = 0;
    // Presents the frame; both arguments are ignored by the OpenGL context.
    virtual void EndFrame(const TRectIG* rect, int paintMode) = 0;
    virtual void Line3D(const vector3D& a, const vector3D& b) = 0;
    // alpha 0-255, or -1 for the bitmap's own.
    virtual void DrawBitmap(const TRectIG& dst, const TRectIG& src, TDibIG& dib, const TColorIG* tint, int alpha) = 0;
    virtual void DrawBitmapTransformed(const TRectIG& dst, const TRectIG& src, TDibIG& dib,
                                       const TAdvStetchDIBitsData& data, const TColorIG* tint) = 0;
    virtual void Rectangle(const TRectIG& r, const TColorIG* color) = 0;
    // pattern: 8 bytes, one row each, or null for a solid brush.
    virtual void SetBrushPattern(const TColorIG* color, const uint8_t* pattern, int hatch) = 0;
    virtual void SetPen(TColorIG color, int width, int style, TDibIG* pattern, TColorIG second) = 0;
    virtual void SetColor(const TColorIG* color) = 0;
    virtual void Clear(const TColorIG* color) = 0;
    virtual void SetClipRect(double left, double right, double bottom, double top) = 0;
    virtual void ClearClipRect() = 0;
    virtual void SetBlend(bool on) = 0;
    virtual void Polyline(const TPointIG* pts, int n, const TColorIG* colours, bool flag) = 0;
    virtual void Polygon(const TPointIG* pts, int n, const TColorIG* colours) = 0;
    virtual void Polygon3D(const vector3D* pts, int n, const TColorIG* colours) = 0;
    virtual void PolygonTriangulated(const TPointIG* pts, int n, const void* texCoords, int texType,
                                     uint8_t* flags) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void EndBrushPattern() = 0;
    virtual void PopModelView() = 0;
    virtual void Flush() = 0;
    virtual void SetOrtho(bool on) = 0;
    virtual void SetDepthTest(bool on) = 0;
    virtual void SetOrigin(int x, int y) = 0;
    virtual int GetTag() = 0;
    virtual ~IDCbase3D() = default;
};
