// IDC, the drawing context through which every map, page, symbol and chart is painted, and IDCdir, the
// direct context of the user interface engine. idc.cpp holds the state, targets, queries and scratch
// buffers; idc_paint.cpp the painting cycle (double buffer, off-screen bitmaps, saving the frame,
// overlays) and the attachment of the 3D context.
//
// One context hides three back ends; every drawing operation picks one at each call:
//   1. the attached 3D context (IDCbase3D) while its active flag is set;
//   2. else the attached 16-bit software rasterizer (TRasterizerZVK16s);
//   3. else the drawing device: a memory device or a window (platform/device_context.h), drawn by a
//      rasterizer over its 16-bit view.
// The double buffer: BeginPaintDBuffer makes an off-screen image (TImagenIG) of the client size, its
// rasterizer takes the drawing, and EndPaintDBuffer copies the image to the device and shows it.
//
// A context is used by one thread at a time. It owns its off-screen image, its 3D context and its
// scratch buffers, except while it is a duplicate of another context (SetDuplicate), when it only
// borrows them. Contexts are not copyable: two owners would free the same image and 3D context twice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/dstring.h"
#include "base/vectors.h"
#include "graphics/color.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"
#include "platform/dib_section.h"

namespace orvan_platform {
class Window;
}

class IDCbase3D;
class IDCOpenGL;
class TDibIG;
class TDibIGrasterizable;
class TImagenIG;
class TRasterizerZVK16;
class TRasterizerZVK16s;

// A recorded drawing: a device and a count. Its device is never made on this system, so drawing
// directed at a record goes nowhere.
struct TMetafileIG {
    orvan_platform::MemoryDC* hdc = nullptr;
    int32_t count = 0;
};

class IDC {
public:
    // Paint modes: how the target is presented.
    static constexpr int kPaintDBuffer = 1; // double-buffered device drawing
    static constexpr int kPaintOpenGLBitmap = 2;
    static constexpr int kPaintOpenGLWindow = 3; // also set by BeginPaint_iPhone
    static constexpr int kPaintOpenGLDevice = 4;
    // Purpose flags.
    static constexpr int32_t kPurposePrinter = 1;
    static constexpr int32_t kPurposeExportBMP = 2;
    static constexpr int32_t kPurposeScreenshot = 4;
    // Failed window copies that are written to the program log; later ones only count.
    static constexpr int32_t kMaxBltErrorsLogged = 99;

    IDC();
    IDC(const IDC&) = delete;
    IDC& operator=(const IDC&) = delete;
    virtual ~IDC();
    virtual TRectIG GetClientRectV() const { return GetClientRect(); }
    virtual bool IsOpenGLRequired() const { return false; }

    // ---- End of life and sharing (idc.cpp)
    // Releases what the context holds (for a duplicate: only its scratch buffers) and resets it.
    void Cerrar();
    // Borrows src's drawing: its 3D contexts and flags, paint mode and window, size, clip, device,
    // off-screen image, rasterizer and screen scale. src's pen, brush, font and labels are reset.
    void SetDuplicate(IDC& src);
    // Hands the 3D state back to dst and forgets everything borrowed.
    void ReleaseDuplicate(IDC& dst);
    // Exchanges targets with other (the 3D contexts only with swap3d); with takeSize this context takes
    // other's width and height.
    void Swap(IDC& other, bool takeSize, bool swap3d);

    // ---- Targets (idc.cpp)
    void Set_hDC(orvan_platform::MemoryDC* dc);
    // The window's device becomes current and base; paint mode = mode when above 0.
    void Set_hDC_WIN(orvan_platform::Window* window, int mode);
    orvan_platform::MemoryDC* Obten_hdc() const { return hdc; }
    // dc becomes current; saved (when set and different) is where EndPaint returns.
    void BeginPaint(orvan_platform::MemoryDC* dc, orvan_platform::MemoryDC* saved);
    // Paints into the image's device through its rasterizer.
    void BeginPaint(TImagenIG& img, orvan_platform::MemoryDC* saved);
    // Paints into the bitmap through its rasterizer; the size becomes the bitmap's.
    void BeginPaint(TDibIGrasterizable& bmp);
    void BeginPaintRasterizer(TRasterizerZVK16s* r) { rasterizer = r; }
    void BeginPaint_iPhone(TRasterizerZVK16s* r, orvan_platform::Window* window);
    // Detaches the rasterizer and returns to the saved device when one was set.
    void EndPaint();

    // ---- Double buffer and off-screen drawing (idc_paint.cpp)
    // With start: dc becomes current and an off-screen image of the client size takes the drawing.
    // False when that image cannot be made (nothing is drawn until the end of the paint).
    bool BeginPaintDBuffer(orvan_platform::MemoryDC* dc, orvan_platform::Window* window, int mode, bool start);
    bool BeginPaintDBuffer() { return BeginPaintDBuffer(hdc, nullptr, kPaintDBuffer, true); }
    // Off-screen drawing into a top-down image of rect's size at depth (16 when below 0). False when
    // the image cannot be made; drawing then goes nowhere until the paint ends.
    bool BeginPaintDib(const TRectIG& rect, orvan_platform::Window* window, int depth, int unused,
                       orvan_platform::MemoryDC* saved);
    // Ends the double buffer: copies the off-screen image to the device at its rectangle, or with rect,
    // the part of the image of rect's size that ends at the image's bottom-right corner into rect.
    bool EndPaintDBuffer(const TRectIG* rect);
    // Ends off-screen drawing into out (rows bottom-up when asked); the image is deleted.
    bool EndPaintDib(TDibIG& out, bool bottomUp = false);
    // Ends off-screen drawing by copying the image onto dst at rect; the image is deleted.
    bool EndPaintDib(IDC& dst, const TRectIG& rect);
    // What has been drawn, as a top-down 16-bit bitmap (24-bit with to24). False with nothing to copy.
    bool SavePaintDBuffer(TDibIG& out, bool to24, int level);
    // Copies the image's bitmap from (sx, sy) to rect of the current device. False when the image has
    // no bitmap or the copy fails (then a diagonal is drawn across rect and the failure logged).
    bool Repon_Imagen(TImagenIG& img, const TRectIG& rect, int sx, int sy);
    bool Repon_Imagen(TImagenIG& img);
    // Captures rect of the current device into img.
    bool Grava_Imangen(TImagenIG& img, const TRectIG& rect);
    TImagenIG* GetImagen() const { return imagen; }

    // ---- Overlays (idc_paint.cpp)
    void Init_Over1();
    void Init_Over1(TMetafileIG& m);
    void Fin_Over1();
    void Fin_Over1(TMetafileIG& m);
    void Graba_en_Metafile(TMetafileIG& m);
    void Fin_Grabacion_Metafile(TMetafileIG& m);
    void Borra_Over1() { overlay.reset(); }
    void Deletea_Over1() { Borra_Over1(); }
    void Borra_Over1(TMetafileIG&) {}
    void Reproduce_Metafile(TMetafileIG&) {}

    // ---- 3D context (idc_paint.cpp)
    // Switches to OpenGL drawing; false with err set when the paint mode does not allow it or the
    // driver cannot be made.
    bool BeginOpenGL(const char* options, DString& err);
    void Flush();
    bool IsStereo3DDouble() const { return UsandoOpenGL() && stereo_on; }

    // ---- Queries (idc.cpp)
    // (0, 0, width, height) truncated; the rasterizer's size when one is attached and no width is set.
    TRectIG GetClientRect() const;
    bool Obten_Tamany_View(int& w, int& h) const;
    // False when p lies more than r outside the drawing area.
    bool Punto_Visible(const TPointIG& p, float r) const;
    float Get_PPMM() const;
    int Get_PPI() const;
    static float GetDefaultScreenScale() { return default_screen_scale; }
    static void SetDefaultScreenScale(float s) { default_screen_scale = s; }
    // 1 + 0.75 (s - 1): how strongly the screen scale enlarges fonts.
    static float GetFontScreenScale(float s);
    float GetFontScreenScale() const { return GetFontScreenScale(screen_scale); }
    bool IsPrinter() const;
    bool IsExportBMP() const { return (purpose & kPurposeExportBMP) != 0; }
    bool IsScreenshot() const { return (purpose & kPurposeScreenshot) != 0; }
    bool UsaRasterizer16() const { return rasterizer != nullptr; }
    bool UsandoIDC3D() const { return idc3d != nullptr && active3d; }
    bool UsandoOpenGL() const { return idcOpenGL != nullptr && active3d; }
    bool AdvRenderizer_Enabled() const { return active3d || rasterizer != nullptr; }
    bool FastCliping() const { return AdvRenderizer_Enabled(); }
    static int GetOpenGL_Mode() { return opengl_mode; }
    bool AlphaBlend_Enabled() const { return false; }
    bool Gradient_Fill_Enabled() const { return false; }
    bool UsandoDiretc3D() const { return false; }
    bool AlphaBlend_i() { return false; }
    TRasterizerZVK16s* GetRasterizer() const { return rasterizer; }
    IDCbase3D* Get3D() const { return idc3d; }

    // ---- Drawing state routed to the back end (idc.cpp)
    void SetOrigin(int x, int y);
    int SetHalftoneMode(bool on);
    bool SetStencilMode(int mode);
    int GetStencilMode() const;
    // Drawing without clip (the whole target).
    void ClearClipRect();
    // Reset of the objects selected for drawing and of the label list.
    void RestorePen();
    void RestoreBrush();
    void RestoreFont() {}
    void RestoreAll();
    void ClearLabels() { labels.Vacia(); }

    // ---- Scratch buffers (idc.cpp): at least n elements, n + 10 allocated when they grow; null for a
    // negative n or when the allocation would pass 32 bits or fails. Owned by the context.
    TPointIG* SetBufferPoints(int n);
    int GetBufferPointsMax() const { return bufPointsMax; }
    uint8_t* SetBufferAuxW(int n);
    vector3D* SetBufferPointsW(int n);

    // ---- Process-wide (idc.cpp)
    // Appends "(fonts+0+pens+brushes" with the live device objects.
    static void GetIDCResourcesS(DString& out);
    // Frees the shared drawing styles; called once by the engine's end.
    static void DeleteGlobals();
    // Failed window copies so far.
    static int32_t GetBltErrorCount();

    static float default_screen_scale;
    // 1 window surface, 2 rendering into the off-screen image, 3 device then copy into the image.
    static int opengl_mode;
    static bool stereo_on;
    static int charset_idc;

    // ---- State (see InitNULL for the initial values)
    float screen_scale;
    float width, height;
    float ppmm; // fixed pixels per millimetre; -1 asks the device
    int32_t purpose;
    TColorIG pen_color_cache;
    int32_t transparent_color; // -1 none
    int32_t pen_style_cache;
    TDibIG* pattern_cache;
    int32_t pen_width_cache;
    int paint_mode;
    orvan_platform::Window* paint_window;
    VectorS<TRectIG> labels{10, 10};
    std::unique_ptr<TMetafileIG> overlay;
    vector2D pos16;
    int32_t extended_line_style;
    VectorS<TRectIG> clip_stack{10, 10};
    TPointIG pen_pos;
    TColorIG brush_color;
    IDC* duplicate_source;
    TColorIG text_color;
    TColorIG bk_color;
    bool bk_opaque;
    bool use_font_callbacks;
    int32_t font_height;
    int32_t text_angle;
    bool bold;
    int32_t text_align;
    DString font_face;
    TRectIG clip_rect;

protected:
    // Draws through the device's 16-bit view with a rasterizer over it; changed is what may change.
    // False when the current device has no such view.
    bool DibujaEnDispositivo(const TRectIG& changed, const std::function<void(TRasterizerZVK16s&)>& draw);
    // The diagonal that marks a failed copy, by the back-end rule.
    void LineaMarca(const TPointIG& a, const TPointIG& b);

    orvan_platform::MemoryDC* hdc;
    orvan_platform::MemoryDC* hdc_saved;
    orvan_platform::MemoryDC* hdc_base;
    int32_t hdc_borrowed; // nonzero: the device belongs to someone else
    orvan_platform::Window* hwnd;
    IDCOpenGL* idcOpenGL;
    IDCbase3D* idc3d; // owned unless this is a duplicate; the map-view contexts attach and activate it
    bool active3d;
    bool second3d;
    TImagenIG* imagen; // owned unless this is a duplicate
    std::unique_ptr<TPointIG[]> bufPoints;
    std::unique_ptr<uint8_t[]> bufAux;
    std::unique_ptr<vector3D[]> bufPoints3D;
    int32_t bufPointsMax, bufAuxMax, bufPoints3DMax;
    TRasterizerZVK16s* rasterizer;      // not owned
    TRasterizerZVK16* spare_rasterizer; // not owned; read by SavePaintDBuffer

private:
    // Every member to its initial value (nothing is freed).
    void InitNULL();
    // Frees the off-screen image and the 3D context this context owns.
    void LiberaPropios();
    // Deletes the off-screen image after off-screen drawing ended.
    void BorraImagen();
    bool Crea_OpenGl_Driver(int type, orvan_platform::Window* window, const char* options, DString& err);
};

// The direct context of the user interface engine: y grows upwards in its coordinate conversions,
// mirrored about the height.
class IDCdir : public IDC {
public:
    IDCdir();
    explicit IDCdir(orvan_platform::MemoryDC* dc);
    IDCdir(const IDCdir&) = delete;
    IDCdir& operator=(const IDCdir&) = delete;
    ~IDCdir() override = default;
    TRectIG GetClientRectV() const override { return GetClientRect(); }
    bool IsOpenGLRequired() const override { return false; }

    // (trunc(x), trunc(height - y)).
    bool cvar(const vector2D& p, TPointIG& out) const;
    bool cvar(const vector2D& p, vector2D& out) const;
    bool cvar_inv(const TPointIG& p, vector2D& out) const;
    double Escala() const { return 1.0; }
};
