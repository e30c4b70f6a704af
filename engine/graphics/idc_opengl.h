// IDCOpenGL, the OpenGL ES 1.x drawing context behind IDC's hardware path, and its texture record
// TTexturaIG and fog record TFogIG. The class family is split by its seams:
//   idc_opengl.cpp          EGL set-up (platform/egl_target.h), frames, state, matrices, vertex arrays;
//   idc_opengl_lines.cpp    pens, brushes, polylines (wide lines), polygons and their triangulation;
//   idc_opengl_textures.cpp bitmaps as textures, the texture record, the deletion queue, bitmap drawing;
//   idc_opengl_3d.cpp       perspective, fog, texture-matrix tiles, solids and standing icons.
// Every GL and EGL call goes through the loader's table (opengl_loader.h). Drawing is in window pixels
// under an orthographic projection ((0, 0) top-left, y down) until 3D code sets a perspective. Colour
// bytes become GL floats by 1/256, so 255 gives 0.996.
//
// Made and owned by IDC (or 3D code); used by the painting thread only, with its context current
// (BeginFrame makes it so). Bitmaps may be freed on any thread: their texture names are queued and
// deleted at the next frame start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "graphics/color.h"
#include "graphics/idc_base3d.h"
#include "graphics/light3d.h"
#include "graphics/matrix.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"
#include "platform/opengl_api.h"

class TDibIG;
class TImagenIG;
namespace orvan_platform {
class EglTarget;
}

// A texture record: a region texture of 3D objects, or (on the stack) the upload of a bitmap.
struct TTexturaIG {
    int32_t kind = 0; // 2 once a region texture took a name
    int32_t width = 0, height = 0;
    int32_t srcYOffset = 0; // bitmap height minus the region's bottom
    int32_t side = 0;       // square side of a region texture; -1 after release
    int32_t srcX = 0, srcY = 0;
    double scale = 1.0;   // bitmap pixels to texture pixels
    bool clamp = true;    // clamp to edge (and an outline around a region); false repeats
    bool blended = false; // ending the texture switches blending off and the depth test on
    int32_t bits = 0;     // bits per pixel of the last upload
    bool flag = true;
    bool flip = true; // a top-down bitmap goes up bottom-up
    uint32_t name = 0;

    // Takes a GL texture name when the record has none.
    void GenTexture(const TFuncionesOpenGL& gl);
    // Deletes the texture at once; side -1, name 0, kind 0.
    void Release(const TFuncionesOpenGL& gl);
    // Uploads bitmap (resized into spare, when given, under forced power-of-two sides). The GL error
    // code: 0 success, 1234 when the upload could not be prepared.
    int CreateOpenGL(const TFuncionesOpenGL& gl, TDibIG& bitmap, int bits, TDibIG* spare);
};

// The GL texture handle of 3D model textures.
using TTexturaGL = TTexturaIG;

// Fog of the 3D view.
struct TFogIG {
    int32_t mode = 2; // 0 GL_EXP, 1 GL_EXP2, 2 GL_LINEAR
    TColorIG color{128, 128, 128};
    double density = 0.35;
    double start = 1.0;
    double end = 5.0;
};

class IDCOpenGL : public IDCbase3D {
public:
    static constexpr int kSurfaceWindow = 1;
    static constexpr int kSurfaceBitmap = 2;
    static constexpr int kSurfacePbuffer = 3;
    // Bitmaps wider or higher than this get no texture.
    static constexpr int kMaxBitmapSide = 2048;
    // Warning raised by failed texture uploads.
    static constexpr int kWarningTextura = 20001;

    // table: the entry points to call; null takes the process-wide loader's once SetDC loads it.
    explicit IDCOpenGL(const TFuncionesOpenGL* table = nullptr);
    ~IDCOpenGL() override;

    // ---- EGL (idc_opengl.cpp)
    // EGL on a native window (kind 1). bits: wanted colour buffer size; clear: colour of the new surface.
    bool SetWindow(void* window, const int* bits, const TColorIG* clear, const TRectIG& client, int maxTexture,
                   DString& err, const char* names);
    // EGL on a target of the given kind: a bitmap (drawn into an off-screen buffer of its size, see
    // CopyToBitmap) or an off-screen buffer of the client rectangle's size.
    bool SetDC(void* target, const int* bits, const TColorIG* clear, const TRectIG& client, int maxTexture,
               DString& err, int kind, const char* names);
    void DestroyEGL();
    void ReleaseSurface();
    // Copies the surface into bitmap (made 32-bit top-down of the viewport's size). 1 success, else the
    // EGL error.
    int CopyToBitmap(TDibIG& bitmap);
    int CopyToImage(TImagenIG& image);
    int GetContextGeneration() const { return generation; }
    int GetColorDepth() const { return colorDepth; }

    // ---- IDCbase3D
    void BeginFrame() override;
    void EndFrame(const TRectIG* rect, int paintMode) override;
    void Line3D(const vector3D& a, const vector3D& b) override;
    bool DrawBitmapOK(const TRectIG& dst, const TRectIG& src, TDibIG& dib, const TColorIG* tint, int alpha);
    void DrawBitmap(const TRectIG& dst, const TRectIG& src, TDibIG& dib, const TColorIG* tint, int alpha) override {
        DrawBitmapOK(dst, src, dib, tint, alpha);
    }
    void DrawBitmapTransformed(const TRectIG& dst, const TRectIG& src, TDibIG& dib, const TAdvStetchDIBitsData& data,
                               const TColorIG* tint) override;
    void Rectangle(const TRectIG& r, const TColorIG* color) override;
    void SetBrushPattern(const TColorIG* color, const uint8_t* pattern, int hatch) override;
    void SetPen(TColorIG color, int width, int style, TDibIG* pattern, TColorIG second) override;
    void SetColor(const TColorIG* color) override;
    void Clear(const TColorIG* color) override;
    void SetClipRect(double left, double right, double bottom, double top) override;
    void ClearClipRect() override;
    void SetBlend(bool on) override;
    void Polyline(const TPointIG* pts, int n, const TColorIG* colours, bool flag) override;
    void Polygon(const TPointIG* pts, int n, const TColorIG* colours) override;
    void Polygon3D(const vector3D* pts, int n, const TColorIG* colours) override;
    void PolygonTriangulated(const TPointIG* pts, int n, const void* texCoords, int texType, uint8_t* flags) override;
    void SetLineWidth(float width) override;
    void EndBrushPattern() override;
    void PopModelView() override;
    void Flush() override;
    void SetOrtho(bool on) override;
    void SetDepthTest(bool on) override;
    void SetOrigin(int x, int y) override;
    int GetTag() override { return tag; }

    // ---- State and vertex arrays (idc_opengl.cpp)
    void SetColor(TColorIG color) { SetColor(&color); }
    void SetViewport(const TRectIG& r);
    void SetSize(int w, int h);
    void ClearBuffers();
    void SetPixel(int x, int y, TColorIG color);
    void SetPixelAlpha(int x, int y, TColorIG color, int alpha);
    void DrawShortArray(const int16_t* pts, int n, GLenum primitive, int components);
    void DrawFloatArray3D(const float* xyz, GLenum primitive, int n);
    void DrawArraysColored(const void* vertices, GLenum type, const uint8_t* rgba, GLenum primitive, int n);
    void DrawArrays(GLenum primitive, int n);
    void SetArrays(const void* vertices, GLenum type, const uint8_t* rgba, const void* texCoords, GLenum texType);
    void DrawTexturedArray(const void* vertices, GLenum type, const void* texCoords, GLenum texType, GLenum primitive,
                           int n);
    void DrawQuadIndexed(const int16_t* xyz4);
    void DrawLineStrip3D(const vector3D* pts, int n);
    void DisableTextureAndBlend();
    void SetCullFace(int mode);
    // The frame as a 32-bit top-down bitmap of the viewport's size. False when it cannot be made.
    bool ReadPixels(TDibIG& out);
    void DebugTest();
    // Names used by 3D model code for the same operations.
    void DrawSegment(const vector3D& a, const vector3D& b) { Line3D(a, b); }
    void DrawLineStrip(const vector3D* pts, int n) { DrawLineStrip3D(pts, n); }
    void DrawFloat3Array(const float* xyz, int n, GLenum primitive) { DrawFloatArray3D(xyz, primitive, n); }
    void DrawTriangleFan(const vector3D* pts, int n, const uint8_t* rgba, int polygonMode, int unused);
    // Empty: ellipsoids, textured model faces and model texture handles are not drawn.
    void DrawEllipsoid(const vector3D&, const vector3D&, double, const vector3D&, double, double, TColorIG, int,
                       TTexturaGL*, int, int, int) {}
    void DrawTexturedPolygon(const vector3D*, int, const float*, const float*) {}
    void BindTextureHandle(TTexturaGL*) {}

    // ---- Textures (idc_opengl_textures.cpp)
    bool CreateTextureForBitmap(TDibIG& bitmap, bool freePixels, bool keepAlpha);
    bool BindTexture(TDibIG& bitmap, bool freePixels, bool blend);
    bool CreateRegionTexture(TDibIG& bitmap, const TRectIG* region, TTexturaIG& record, int bits, DString& err);
    bool CreateTexture(TDibIG& bitmap, const TRectIG* region, TTexturaIG& record, int bits, DString& err) {
        return CreateRegionTexture(bitmap, region, record, bits, err);
    }
    void SetTextureScale(int w, int h);
    void SetTextureFilter(bool linear);
    void EndTexturaIG(TTexturaIG& record);
    void UnbindTexture(TTexturaIG& record) { EndTexturaIG(record); }
    int BoundTexture() const { return boundTexture; }
    // Any thread: the name is deleted at the next frame start.
    static void QueueTextureDelete(uint32_t name);
    void RunTextureDeletes();
    // Forgets the queued names without deleting them (they died with their context).
    static void DropTextureDeletes();
    void FlushTextureDeletes() { RunTextureDeletes(); }
    static void ShutdownTextures();
    // Names waiting for deletion.
    static int PendingTextureDeletes();
    // Whether every upload is resized to power-of-two sides (switched on by the first refusal).
    static bool ForcingPowerOfTwo();
    // 16-bit bitmaps below 16 bits go up as 24-bit when on (the 3D textures setting; the settings fill it).
    static void SetUsarTexturas24(bool on);
    // The texture state of a process that uploaded nothing yet.
    static void ResetTextureState();

    // ---- 3D (idc_opengl_3d.cpp)
    void Perspective(double fovy, double aspect, double zNear, double zFar);
    void SetViewMatrices(const TMatriz4& modelView, const TMatriz4& projection, bool multiply, bool addFrustum);
    void PushModelView();
    void PushMultModelView(const TMatriz4& m);
    void SetFog(bool enable, const TFogIG& fog);
    bool SetTextureTile(int levels, int texels, uint32_t yBits, uint32_t xBits);
    void SetTextureMatrixScale(double sx, double sy);
    static void ColorToFloats(TColorIG c, float& r, float& g, float& b);
    static vector3D SphericalPoint(double lat, double lon, double r);
    void DrawSphere(const vector3D& centre, double radius, TColorIG color, int divisions);
    void DrawCone(const vector3D& base, const vector3D& apex, double r0, double r1, TColorIG color,
                  TTexturaIG* texture);
    void DrawAxes(const vector3D& origin, double length);
    // flags: 1 always face the viewer, 2 blend (no pole), 4 the bitmap's own size.
    void DrawIcon3D(const vector3D& p, double scale, double heading, double stretch, double tilt, TDibIG& bitmap,
                    int flags);
    TPointIG ProjectPoint3D(const vector3D&) const { return TPointIG(-1, -1); }

    // ---- Public state the drawing context and 3D code read and set
    int32_t driverKind = 1;
    int32_t stereoEye = 0;
    bool clearAtFrameStart = false;
    TColorIG textColor;
    TLuz3D light;
    bool perspectiveOn = false;
    double fieldOfView = 60.0;
    double nearPlane = 0.01;
    double farPlane = 1000.0;
    double pixelScale = 100.0;
    TMatriz4 modelView;
    int32_t LineWidth() const { return lineWidth; }
    const TRectIG& Viewport() const { return viewport; }
    bool Listo() const { return gl != nullptr; }

private:
    struct TTiraAncha; // a wide line's triangle strip (idc_opengl_lines.cpp)
    bool BuildWideLine(const TPointIG* pts, int n, int width, const TColorIG* colours, int alpha, TTiraAncha& out);
    void WideLine(const TPointIG* pts, int n, const TColorIG* colours, TDibIG* pattern, int alpha, int width);
    int TriangulateAndDraw(const int16_t* pts, int n, const void* tex, GLenum texType);
    void DrawTriangle(const int16_t* pts, int a, int b, int c, const void* tex, GLenum texType);
    bool HatchBitmap(int hatch, const uint8_t* pattern);

    const TFuncionesOpenGL* gl;
    std::unique_ptr<orvan_platform::EglTarget> egl;
    int32_t lineWidth = 1;
    int32_t penStyle = 0;
    TColorIG penColor;
    TDibIG* penPattern = nullptr;
    // The pen pattern recoloured for two colours, and what it was made from.
    TDibIG* cachePatternSource = nullptr;
    std::unique_ptr<TDibIG> cachePattern;
    TColorIG cacheColor, cacheSecond;
    TRectIG viewport{0, 0, 0, 0};
    int32_t tag = 0;
    int32_t colorDepth = 16;
    bool brushPatternActive = false;
    int32_t surfaceKind = kSurfaceWindow;
    int32_t maxTextureSide = 1024;
    int32_t generation = 0;
    int32_t boundTexture = -1;
    int32_t originX = 0, originY = 0;
    TTexturaIG texture;
    std::unique_ptr<TDibIG> hatches[8];
};
