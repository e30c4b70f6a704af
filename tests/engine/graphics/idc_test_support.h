// Helpers of the drawing-context tests: a 3D context that records the calls routed to it, a context that
// can attach one (as the map-view contexts do), and an RGB565 canvas with its rasterizer.
#pragma once

#include <string>
#include <vector>

#include "graphics/idc.h"
#include "graphics/idc_base3d.h"
#include "graphics/rasterizer16.h"

namespace idctest {

// Records the name of every call; counts its own destruction in *destroyed.
class Recording3D : public IDCbase3D {
public:
    explicit Recording3D(int* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Recording3D() override {
        if (destroyed_) ++*destroyed_;
    }
    std::vector<std::string> calls;

    void BeginFrame() override { calls.push_back("BeginFrame"); }
    void EndFrame(const TRectIG*, int) override { calls.push_back("EndFrame"); }
    void Line3D(const vector3D&, const vector3D&) override { calls.push_back("Line3D"); }
    void DrawBitmap(const TRectIG&, const TRectIG&, TDibIG&, const TColorIG*, int) override {
        calls.push_back("DrawBitmap");
    }
    void DrawBitmapTransformed(const TRectIG&, const TRectIG&, TDibIG&, const TAdvStetchDIBitsData&,
                               const TColorIG*) override {
        calls.push_back("DrawBitmapTransformed");
    }
    void Rectangle(const TRectIG&, const TColorIG*) override { calls.push_back("Rectangle"); }
    void SetBrushPattern(const TColorIG*, const uint8_t*, int) override { calls.push_back("SetBrushPattern"); }
    void SetPen(TColorIG, int, int, TDibIG*, TColorIG) override { calls.push_back("SetPen"); }
    void SetColor(const TColorIG*) override { calls.push_back("SetColor"); }
    void Clear(const TColorIG*) override { calls.push_back("Clear"); }
    void SetClipRect(double, double, double, double) override { calls.push_back("SetClipRect"); }
    void ClearClipRect() override { calls.push_back("ClearClipRect"); }
    void SetBlend(bool) override { calls.push_back("SetBlend"); }
    void Polyline(const TPointIG*, int, const TColorIG*, bool) override { calls.push_back("Polyline"); }
    void Polygon(const TPointIG*, int, const TColorIG*) override { calls.push_back("Polygon"); }
    void Polygon3D(const vector3D*, int, const TColorIG*) override { calls.push_back("Polygon3D"); }
    void PolygonTriangulated(const TPointIG*, int, const void*, int, uint8_t*) override {
        calls.push_back("PolygonTriangulated");
    }
    void SetLineWidth(float) override { calls.push_back("SetLineWidth"); }
    void EndBrushPattern() override { calls.push_back("EndBrushPattern"); }
    void PopModelView() override { calls.push_back("PopModelView"); }
    void Flush() override { calls.push_back("Flush"); }
    void SetOrtho(bool) override { calls.push_back("SetOrtho"); }
    void SetDepthTest(bool) override { calls.push_back("SetDepthTest"); }
    void SetOrigin(int, int) override { calls.push_back("SetOrigin"); }
    int GetTag() override { return 0; }

private:
    int* destroyed_;
};

// A context that attaches a 3D context the way the map-view contexts do.
class IDC3D : public IDCdir {
public:
    // Takes ownership of the context.
    void Attach3D(IDCbase3D* context, bool active) {
        idc3d = context;
        active3d = active;
    }
    void SetActive(bool on) { active3d = on; }
};

// RGB565 pixels and a rasterizer over them.
struct Canvas {
    int w, h;
    std::vector<uint16_t> px;
    TRasterizerZVK16s r;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_ + (w_ & 1)) * size_t(h_), 0) {
        r.Init16(w, h, kFormato565, px.data());
    }
    uint16_t at(int x, int y) const { return px[size_t(y) * size_t(w + (w & 1)) + size_t(x)]; }
};

} // namespace idctest
