// World-to-screen conversion of the drawing contexts that draw in world coordinates: the interface
// TInterfaceGraficoCVAR, the context IDCvar that joins it to an IDC, and IDCvector2D, the base of the
// graph contexts of the charts. The map view's geographic context (IDCcoord, geodesy/idc_coord.h)
// and the chart contexts derive from IDCvar; the viewer and the charts set the transforms around each
// drawing step with the push and pop operations.
//
// Three modes: 0 plain 2D, where the 3x3 matrix W maps world to screen (honouring its projective
// flag); 1 2D perspective, where W is applied to (x, y, 1) and the result divided by its third
// component; 2 3D, where the 4x4 matrix A is applied to (x, y, z, 1) and divided by w. For the
// software rasterizer W and A are also kept in single precision and in fixed point, so that vector map
// cells (12-bit integer coordinates) convert with integer arithmetic (UpdateFastTransforms).
//
// A conversion answers false when the point lies behind the viewer (third component or w not
// positive), when a divisor is 0, or when the result cannot be held by a pixel position (not finite, or
// beyond +-2^30): such pixel positions are clamped to that range, never converted out of range.
#pragma once

#include <cstdint>

#include "base/vectors.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"

class IDCvector2D;

// The matrices SaveTransform copies out and RestoreTransform puts back; derived contexts keep more
// of their view beside them.
struct TVistaTransform {
    TMatriz3 W;
    TMatriz3 Wi;
};

// Used by the painting code of the user-interface thread only; nothing is locked.
class TInterfaceGraficoCVAR {
public:
    // Largest magnitude of a converted pixel coordinate.
    static constexpr int32_t kLimitePixel = int32_t(1) << 30;

    TInterfaceGraficoCVAR();
    virtual ~TInterfaceGraficoCVAR();
    TInterfaceGraficoCVAR(const TInterfaceGraficoCVAR&) = delete;
    TInterfaceGraficoCVAR& operator=(const TInterfaceGraficoCVAR&) = delete;

    // ---- World to screen
    virtual bool cvar(const vector3D& p, vector3D& out);
    virtual bool cvar(const vector3D& p, vector2D& out);
    virtual bool cvar(const vector3D& p, TPointIG& out);
    virtual bool cvar(const vector2D& p, vector2D& out);
    virtual bool cvar(const vector2D& p, TPointIG& out);
    virtual bool cvar(const float p[3], TPointIG& out);
    virtual bool cvar(const vector2Df& p, vector2D& out);
    virtual bool cvar(const vector2Df& p, TPointIG& out);
    // The fast integer form for vector map cells; limit bounds the coordinates the fixed path of
    // modes 1 and 2 takes (the float path serves the rest).
    virtual bool cvar(const TPointIG& p, TPointIG& out, int limit);

    // ---- Screen to world
    virtual bool cvar_inv(const vector3D& p, vector3D& out);
    virtual bool cvar_inv(const vector2D& p, vector2D& out);
    virtual bool cvar_inv(const TPointIG& p, vector3D& out);
    virtual bool cvar_inv(const TPointIG& p, vector2D& out);

    // ---- Scale: pixels per world unit (per metre on maps)
    virtual float GetScale() = 0;
    virtual float GetScaleAt(int /*x*/, int /*y*/) { return GetScale(); }
    virtual int32_t GetScaleFixed(int x, int y);
    virtual int32_t GetScaleFixedRounded(int x, int y);
    virtual int32_t GetScaleFixedBits(int /*x*/, int /*y*/) { return 16; }
    virtual float GetScaleAt3D(int /*x*/, int /*y*/) { return GetScale(); }
    virtual int32_t GetInverseScaleInt(int x, int y);
    // Pixels per world unit at a screen row of a perspective view, as a float and in fixed point with
    // GetRowScaleShift fraction bits; at a 3D point; and world units per pixel with 8 fraction bits
    // (shift receives 8). Without perspective each is the scale.
    virtual float GetRowScale(int /*row*/) { return GetScale(); }
    virtual int32_t GetRowScaleFx(int row) { return GetScaleFixed(0, row); }
    virtual uint32_t GetRowScaleFxU(int row) { return uint32_t(GetRowScaleFx(row)); }
    virtual int GetRowScaleShift() { return 16; }
    virtual float GetPointScale(double /*x*/, double /*y*/, double /*z*/, int row) { return GetRowScale(row); }
    virtual int32_t GetMetresPerPixelFx(double x, double y, double z, int row, int& shift);

    // ---- Transforms
    // Saves W and Wi and makes W = m (compose false), m x W (afterCurrent: m acts on the screen side)
    // or W x m; false when the new W is singular (Wi then keeps its value). zScale is the map view's.
    virtual bool PushTransform(const TMatriz3& m, bool afterCurrent, bool compose, float zScale);
    // Every push is paired with a pop; popping an empty stack is a container index error.
    virtual void PopTransform();
    virtual void SaveTransform(TVistaTransform& vista);
    virtual void RestoreTransform(const TVistaTransform& vista);
    virtual bool IsPanning() { return false; }
    // The same for A and B, with m written into a 4x4 matrix (TMatriz4::Set2D).
    virtual bool PushTransform3D(const TMatriz3& m, bool afterCurrent, bool compose);
    // Nothing when the stacks are empty.
    virtual void PopTransform3D();

    // The fast integer form with an altitude in mode 2.
    bool cvarZ(const TPointIG& p, int z, TPointIG& out, int limit);
    // Homogeneous result for clipping against w before dividing.
    bool cvarHomogeneous(const vector3D& p, vector3D& out);
    // Refreshes the float and fixed-point copies of W and A; call after W or A change and before the
    // fast integer forms. oneBitLess leaves one more bit of headroom (largest map scales).
    void UpdateFastTransforms(bool oneBitLess);
    // Lines and polygons in the graph context's world units.
    void PolylineWorld(IDCvector2D& dc, const vector2D* points, int n, TColorIG colour, int width);
    void PolygonWorld(IDCvector2D& dc, const vector2D* points, int n);

    // Pixel coordinate of a double: truncated toward zero and clamped to +-kLimitePixel; ok becomes
    // false when the value was not finite or out of that range.
    static int32_t APixel(double v, bool& ok);

    // ---- State
    int32_t mode = 0; // 0 2D, 1 2D perspective, 2 3D; set by the derived context
    TMatriz4 A;       // 3D world to screen
    TMatriz4 Ai;      // inverse of A
    TMatriz4 B;       // second 3D matrix, pushed with A; its third row is the depth row
    int32_t painting3D = 0;
    VectorS<TMatriz4> pilaA{5, 5};
    VectorS<TMatriz4> pilaB{5, 5};
    TMatriz3 W;  // 2D world to screen
    TMatriz3 Wi; // inverse of W
    float Wf[9] = {};
    int32_t Wfix[9] = {};
    int32_t Afix[16] = {};
    int32_t bits2D = 0;
    int32_t bits3D = 0;
    bool fast3D = false;
    int32_t fast2D = 0;
    int32_t points3DThrough4x4 = 0; // set by the raster-map drawing in a 3D view
    int32_t filaProfundidad[4] = {};
    bool filaProfundidadValida = false;
    VectorS<TMatriz3> pilaW{5, 5};
    VectorS<TMatriz3> pilaWi{5, 5};

private:
    // The mode-2 conversion of the first two overloads also applies in a 3D paint through the 4x4.
    bool Por4x4() const { return mode == 2 || (painting3D != 0 && points3DThrough4x4 != 0); }
    // Ground-plane picking while a 3D paint is in progress.
    bool PicaSuelo(const vector2D& p, vector2D& out);
};

// A drawing context with a world-to-screen transform; the map and chart contexts derive from it.
// Owned by its creator; one thread at a time.
class IDCvar : public IDC, public TInterfaceGraficoCVAR {
public:
    IDCvar() = default;
    ~IDCvar() override = default;
    using TInterfaceGraficoCVAR::cvar;
    using TInterfaceGraficoCVAR::cvar_inv;

    // The 3D drawing passes, overridden by the map view context: a pass begun with a depth offset
    // (true while 3D drawing is active), its end (the two values go to the 3D driver's frame end), and
    // the pass of a layer number (offset layer x -0.03, fog allowed).
    virtual bool Begin3DPass(float /*depthOffset*/, bool /*fogAllowed*/) { return false; }
    virtual void End3DPass(int /*a*/ = 0, int /*b*/ = 0) {}
    virtual bool Begin3DLayer(int layer) { return Begin3DPass(float(layer) * -0.03f, true); }
};

// The base of the graph contexts: world points (two doubles) to the screen through the context's own
// scales. PolylineWorld and PolygonWorld convert through these.
class IDCvector2D : public IDCvar {
public:
    using IDCvar::cvar;
    using IDCvar::cvar_inv;
    bool cvar(const vector2D& p, vector2D& out) override { return IDCvar::cvar(p, out); }
    bool cvar(const vector2D& p, TPointIG& out) override { return IDCvar::cvar(p, out); }
    bool cvar_inv(const TPointIG& p, vector2D& out) override { return IDCvar::cvar_inv(p, out); }
};
