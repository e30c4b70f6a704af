// IDC, the drawing context through which every map, page, symbol and chart is painted, and IDCdir, the
// direct context of the user interface engine. idc.cpp holds the state, targets, queries and scratch
// buffers; idc_paint.cpp the painting cycle (double buffer, off-screen bitmaps, saving the frame,
// overlays) and the attachment of the 3D context; idc_pens.cpp pens, brushes and colours; idc_text.cpp
// fonts, the external font renderer and text; idc_shapes.cpp pixels, lines, rectangles, polygons,
// circles and arrows; idc_bitmaps.cpp the clip stack and the drawing of bitmaps.
//
// One context hides three back ends; every drawing operation picks one at each call:
//   1. the attached 3D context (IDCbase3D) while its active flag is set;
//   2. else the attached 16-bit software rasterizer (TRasterizerZVK16s);
//   3. else the drawing device: a memory device or a window (platform/device_context.h), drawn by a
//      rasterizer over its 16-bit view.
// The double buffer: BeginPaintDBuffer makes an off-screen image (TImagenIG) of the client size, its
// rasterizer takes the drawing, and EndPaintDBuffer copies the image to the device and shows it.
// The attached 3D context is the OpenGL one in practice: operations that behave differently "while OpenGL
// is active" test the active 3D context.
//
// Text always goes to the device (the font renderer there is platform/device_text.h), unless the program
// installed its own font renderer (SetFontFunctionCallbacks) and the context uses it. Pens, brushes and
// fonts selected into the device are the context's own (made by it, owned) or those of TPenIG, TBrushIG
// and TFontIG objects, which stay the caller's and must outlive their selection.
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

class DUString;
class IDC;
class IDCbase3D;
class IDCOpenGL;
class TBrushIG;
class TDeviceBrush;
class TDevicePen;
class TDibIG;
class TDibIGrasterizable;
class TFontIG;
class TImagenIG;
class TPenIG;
class TRasterizerZVK16;
class TRasterizerZVK16s;
struct LOGFONTW;
struct TMatriz3;
struct TMatriz3int;

namespace orvan_platform {
class Font;
}

// Options of IDC::StretchDIBits_Adv.
struct TAdvStetchDIBitsData {
    static constexpr int kTransparente = 0x01; // key_color is drawn transparent
    static constexpr int kAlpha = 0x02;        // alpha applies to the whole bitmap
    static constexpr int kTinte = 0x40;        // an alpha mask's opaque pixels take tint_color
    static constexpr int kOrientacion = 0x80;  // the bitmap's EXIF orientation is applied

    int flags = 0;
    TColorIG key_color;
    TColorIG tint_color;
    int alpha = 255;            // 0-255
    TMatriz3* matrix = nullptr; // source to destination, optional
    int reserved = 0;
    TMatriz3int* matrix_int = nullptr; // fixed-point transform (destination to source), optional
};

// The external font renderer the application program installs (IDC::SetFontFunctionCallbacks). user is
// the value given at installation; face is the context's face name; angle is in degrees.
// Draws text into rect; true when it drew (false lets TextOutA fall back to the device).
using TFuncFontDraw = bool (*)(void* user, IDC& dc, TColorIG textColor, const TColorIG* bkColor, DString& text,
                               TRectIG& rect, int flags, int fontHeight, int angle, int length, const char* face,
                               bool bold);
// Measures text (length units, -1 to the terminator); a negative width means it cannot.
using TFuncFontMeasure = TSizeIG (*)(void* user, const char* text, int length, int fontHeight, int angle, bool bold);
using TFuncFontSelect = int (*)(void* user, int one, const char* face, int height, bool bold, int angle,
                                bool underline);
// The bitmap of one character, or null.
using TFuncFontCharBitmap = TDibIG* (*)(void* user, const char* face, char16_t ch, int height, TRectIG* rect, int& a,
                                        int& b);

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
    // What has been drawn, as a top-down 16-bit bitmap (24-bit with to24). The OpenGL surface is read
    // when OpenGL draws now or, with level above 1, whenever an OpenGL context exists (a frame that
    // has ended still holds its pixels there); else the software buffer. False with nothing to copy.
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
    // The OpenGL flag: while set (and an OpenGL context exists) every drawing call goes to OpenGL. The
    // page engine raises it after BeginOpenGL succeeded at the start of a window paint and lowers it when
    // the paint has ended; the map contexts raise it themselves for their 3D frames.
    void SetOpenGLDrawing(bool on) { active3d = on && idcOpenGL != nullptr; }
    void Flush();

    // ---- Projection support for 2D code drawing a 3D scene (idc_projection.cpp)
    // Moves p along the line from q through p onto row y (unchanged when the line is horizontal).
    static void ClipToHorizon(TPointIG& p, const TPointIG& q, int y);
    // Homogeneous (x, y, w) end points to pixels; with the perspective flag, false when neither lies in
    // front of the viewer, and the one behind is clipped at the bottom row toward the other.
    bool ProjectSegment(const vector3D& a, const vector3D& b, TPointIG& outA, TPointIG& outB) const;
    // Moves the invisible points of an outline onto row y (see idc_projection.cpp); with mayInsert one
    // point may be added (n grows by one; pts and visible must have room for it).
    static void ClipPolygonToHorizon(int& n, int y, bool closed, TPointIG* pts, uint8_t* visible, bool mayInsert);
    // The same on the scratch point and flag buffers.
    void ProjectPointList(int& n, int y, bool closed);
    // A line whose width at each point is the world-to-screen context's scale at that point times
    // factor (world units per pixel of scale, metres on maps), truncated, never below minimum; on a
    // context without a world transform every width is the minimum. Nothing for fewer than 2 points.
    void PolylineDepthWidth(const TPointIG* pts, int n, float factor, int minimum);
    // MoveTo and LineTo of a world point converted by the context's world-to-screen transform (taken
    // as pixels on a context without one).
    void MoveTo3D(double x, double y, double z, int extra = 0);
    void LineTo3D(double x, double y, double z, int extra = 0);
    // Set by the map contexts in their 3D mode.
    bool perspective3d = false;
    bool IsStereo3DDouble() const { return UsandoOpenGL() && stereo_on; }
    // Side-by-side stereo: the OpenGL context draws the left eye into the left half of the client area, the
    // right eye into the right half (eye 1 or 2, the viewport of that half). Nothing without OpenGL.
    void Stereo3DPrepareLeft();
    void Stereo3DPrepareRight();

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
    // ---- Pens, brushes and colours (idc_pens.cpp)
    // Extended line styles (double lines, rails, walls) drawn by Polyline in several passes.
    static constexpr int kEstiloExtendidoMin = 6;
    static constexpr int kEstiloExtendidoMax = 11;
    static constexpr int kEstiloBorde = 1234; // the inner line of a double line alone
    // Colour, width, style and pattern (not owned) of the lines; styles 6 to 11 (and 1234) become the
    // extended style of Polyline while the pen itself is solid. flag lets styles 6 and 7 be extended on
    // the 3D context. The width is at least the style's minimum. Setting the same values again costs
    // nothing.
    void SetPen(TColorIG colour, int width, int style = 0, TDibIG* pattern = nullptr, bool flag = false);
    // The pen's values (and its fill colour as the brush) on the 3D context or the rasterizer; on the
    // device the pen's own device pen is selected.
    void SetPen(TPenIG& pen, int unused = 0);
    void RestorePen();
    // A solid brush (the colour is moved off the target's transparent colour).
    void SetBrush(TColorIG colour, int unused = 0);
    // A hatched brush (styles of TBrushIG); on the device a hatch fills solid.
    void SetHatchBrush(TColorIG colour, int style);
    void SetBrush(TBrushIG& brush, int unused = 0);
    TColorIG GetBrushColor() const { return brush_color; }
    void SetBrushOrg(const TPointIG& p);
    // Opaque background of the brush's colour.
    void SetBkColor_from_Brush();
    void RestoreBrush();
    void SetTextColor(TColorIG colour);
    TColorIG GetTextColor() const { return text_color; }
    void SetBkColor(TColorIG colour);
    // 1 transparent, 2 opaque; answers the device's previous mode (0 without device).
    int SetBkMode(int mode);
    void SetTextAlign(int flags);

    // ---- Fonts (idc_text.cpp)
    // Built-in stock fonts 1-3 and the first identifier of the stock-font list.
    static constexpr int kPrimeraFuenteStock = 10;
    static constexpr int kFuentesFijas = 3;
    void SetFont(TFontIG& font);
    // By description: the device font comes from a cache shared by every context (the same description
    // gives the same font), so a label per call makes no new font.
    void SetFont(const LOGFONTW& lf, bool unused = false);
    void SetFont(const char* face, int height, int a = 0, int b = 0, int c = 0, int weight = 0, bool italic = false,
                 bool underline = false, float angle = 0.0f);
    // A stock font by identifier: 10 and above the list of CreateStockFont, 1-3 the built-in fonts;
    // other identifiers do nothing.
    void SetFontStock(int id);
    // The identifier of the stock font of that face, height, screen size (below 1 counts as 1) and
    // weight, made when there is none. The scale is not compared.
    static int CreateStockFont(const char* face, int height, float screenSize, bool bold, float scale);
    static TFontIG* GetStockFont(int id);
    static int DebugNumberStockFonts();
    void SetFontOrientation(float angle) { text_angle = int32_t(angle); }
    void RestoreFont();
    // Installs the program's font renderer for every context (null entries are not used).
    static void SetFontFunctionCallbacks(TFuncFontDraw draw, TFuncFontMeasure measure, TFuncFontSelect select,
                                         TFuncFontCharBitmap bitmap, void* user);
    void UseFontCallbacks(bool on) { use_font_callbacks = on; }
    // Reset of the objects selected for drawing and of the label list.
    void RestoreAll();

    // ---- Text (idc_text.cpp); texts are 8-bit in a code page (0 the program's default)
    // Extent of length bytes (below 0: up to the terminator; never past it).
    TSizeIG GetTextExtent(const char* text, int length = -1, int codepage = 0);
    // Estimated extent of 8-bit text at a font size from two tables of character sizes measured once;
    // lines break at LF and, when maxWidth > 0, where they would pass it.
    TSizeIG GetTextExtentFast(const char* text, int fontSize, int maxWidth, float factor);
    // Text in a rectangle with the device's format flags (see platform/device_text.h); length below 0:
    // up to the terminator, never past it. With 0x400 rect receives the text's rectangle.
    void DrawTextA(const char* text, int length, TRectIG& rect, int flags, int codepage);
    void DrawTextA(const char* text, TRectIG& rect, int flags, int codepage) {
        DrawTextA(text, -1, rect, flags, codepage);
    }
    void DrawTextA(const DString& text, TRectIG& rect, int flags);
    void TextOut(TRectIG& rect, const DUString& text, int flags = 0);
    // A map label at (x, y): refused when it overlaps a label drawn since the list was last emptied, or
    // when the list holds more than kMaxEtiquetas.
    void TextOutA(int x, int y, const char* text, int codepage = 0);
    void TextOutA(const TPointIG& p, const char* text, int codepage = 0) { TextOutA(p.x, p.y, text, codepage); }
    TDibIG* GetFontCharBitmap(char16_t ch, TRectIG& rect, int& a, int& b);
    void ClearLabels() { labels.Vacia(); }
    // Takes a label's place: false, and nothing taken, when rect overlaps a label placed since the list was
    // last emptied (by TextOutA or here) or the list is full. Labels drawn by other means use it so that
    // the map's names and theirs never cover each other.
    // A placed rectangle equal to *salvo does not count (a waypoint's label beside its own icon).
    bool ReservaEtiqueta(const TRectIG& rect, const TRectIG* salvo = nullptr);
    // Takes the places of one label drawn in pieces (the letters of a street's name) together: false, and
    // nothing taken, when one of the n overlaps a label placed before or the list would pass its bound;
    // the pieces may overlap one another.
    bool ReservaEtiquetas(const TRectIG* rects, int n);
    // Takes the place of a label drawn whatever it overlaps, so that the labels placed after it keep off
    // it; nothing once the list is full.
    void TomaEtiqueta(const TRectIG& rect);
    static constexpr int kMaxEtiquetas = 5000;
    // Sizes of characters 0-254 in "arial" of 14 and 28 pixels (times the first caller's factor).
    static constexpr int kTamTablaCaracteres = 255;
    static TSizeIG defaultFontCharSizesArial14px[kTamTablaCaracteres];
    static TSizeIG defaultFontCharSizesArial28px[kTamTablaCaracteres];

    // ---- Pixels, lines, rectangles, polygons, circles and arrows (idc_shapes.cpp)
    void SetPixel(const TPointIG& p, TColorIG colour) { SetPixel(p.x, p.y, colour); }
    void SetPixel(int x, int y, TColorIG colour);
    void SetPixel(int x, int y, TColorIG colour, int alpha);
    TColorIG GetPixel(const TPointIG& p);
    void MoveTo(const TPointIG& p) { pen_pos = p; }
    void MoveTo(const vector2D& p);
    void MoveTo(int x, int y) { pen_pos = TPointIG(x, y); }
    void MoveTo16(const TPointIG& p) { pos16 = vector2D(p.x, p.y); }
    void MoveTo16(const vector2D& p) { pos16 = p; }
    void MoveTo16(int x, int y) { pos16 = vector2D(x, y); }
    void Line(const TPointIG& p1, const TPointIG& p2, int style = 0);
    void Line(int x1, int y1, int x2, int y2) { Line(TPointIG(x1, y1), TPointIG(x2, y2), 0); }
    void Line(const vector2D& a, const vector2D& b);
    void LineTo(const TPointIG& p);
    void LineTo(const vector2D& p);
    void LineTo(int x, int y) { LineTo(TPointIG(x, y)); }
    void LineTo16(const vector2D& p);
    void LineTo16(const TPointIG& p) { LineTo16(vector2D(p.x, p.y)); }
    void LineTo16(int x, int y) { LineTo16(vector2D(x, y)); }
    void LineAlpha(int x1, int y1, int x2, int y2, int alpha);
    void Cruz(const TPointIG& p, int a);
    // n points (fewer than 2 draw nothing) with the extended line style, or in the pen; colours (n
    // entries or null): colours[i] is the colour of the segment that ends at point i.
    void Polyline(const TPointIG* pts, int n, const TColorIG* colours, int width, bool antialias);
    void Polyline16(const TPointIG* pts, int n, bool antialias) { Polyline(pts, n, nullptr, 1, antialias); }
    void PolyPolyline(const TPointIG* pts, const int* counts, int k);
    void LineTrapezoid(const TPointIG& p1, int w1, const TPointIG& p2, int w2, bool antialias);
    void PolylineTrapz(const TPointIG* pts, const int* widths, int n, bool antialias, int scale);
    // A horizontal band from p[0] to p[1].x, the pen's width high, tiled with a line-style pattern.
    void LineHorizBmp(const TPointIG* p, int style, TDibIG* pattern);
    void Rectangle(const TRectIG& r);
    void Rectangle(const TPointIG& p1, const TPointIG& p2) { Rectangle(TRectIG(p1, p2)); }
    void RectangleA(const TRectIG& r, int alpha);
    void Rectangle_Vacio(const TRectIG& r);
    void Rectangle_Arrodonit(const TRectIG& r, int radius);
    void Rectangle_Arrodonit_Alpha(const TRectIG& r, int radius, int alpha);
    void Rectangle_Arrodonit_Vacio(const TRectIG& r, int radius);
    void RectangleGradient(const TRectIG& r, bool direction, TColorIG top, TColorIG bottom);
    void Clear(TColorIG colour);
    void Borra_Fondo(TColorIG colour);
    int Polygon(const TPointIG* pts, int n, bool antialias = false);
    int AlphaBlend_Polygon_i(const TPointIG* pts, int n, int alpha, const void* data = nullptr, int flag = 0);
    void AlphaBlend_PolyPolygon_i(const TPointIG* pts, const int* counts, int k, int alpha);
    void PolyPolygon(const TPointIG* pts, const int* counts, int k);
    // Circles of radius below 1 (and beyond kRadioMaximo) draw nothing.
    static constexpr float kRadioMaximo = float(1 << 20);
    void Circle(int x, int y, float r) { Circle(TPointIG(x, y), r); }
    void Circle(const TPointIG& c, float r);
    void CircleSolid(const TPointIG& c, float r, bool antialias = false);
    void Elipse(const TRectIG& r, bool antialias = false);
    void Arc(const TRectIG&, const TPointIG&, const TPointIG&) {}
    void Arco_Centro_2p(const TPointIG&, const TPointIG&, const TPointIG&) {}
    void Arco_Centro_radio_2p(const TPointIG&, float, const TPointIG&, const TPointIG&) {}
    void CotaCircular(const TPointIG&, const TPointIG&, const TPointIG&, int, const char*) {}
    // An arrow head at p2 (mode 0 with its shaft from p1); other modes place the tip half the size
    // beyond p2 (mode 1: at the middle of the remaining length).
    void Flecha(const TPointIG& p1, const TPointIG& p2, int size, int unused, bool filled, int mode, int extension,
                float halfAngle);
    void DobleFlecha(const TPointIG& p1, const TPointIG& p2, int size, int unused, bool filled);
    // A dimension line offset from p1-p2, with the text at its middle.
    void CotaLineal(const TPointIG& p1, const TPointIG& p2, int size, int unused, bool filled, const char* text,
                    int offset, bool side);

    // ---- Clip stack and bitmaps (idc_bitmaps.cpp)
    // Clips to r within the clip in force (saved on the stack); an empty intersection draws nothing.
    void PushClipRect(const TRectIG& r);
    void SelectClipRect(const TRectIG& r) { PushClipRect(r); }
    // Back to the clip saved last; with nothing saved, no clip.
    void PopClipRect();
    // No clip and an empty stack.
    void ClearClipRect();
    void Fin_SelectClipRgn() { ClearClipRect(); }
    // False when there is no clip.
    bool GetClipRect(TRectIG& out) const;
    // Copies the image's pixels from src to dst (same size) on the device.
    bool BitBlt(const TRectIG& dst, TImagenIG& img, const TPointIG& src, int unused = 0);
    // Whether the last BitBlt of any context succeeded.
    static bool LastBitBltOk();
    bool StretchBlt(const TRectIG& dst, const TRectIG& src, TImagenIG& img, uint32_t rop);
    // Draws src of the bitmap scaled onto dst; false when the bitmap refuses or cannot be brought to
    // 16 bits. Alpha masks are tinted with their mask colour.
    bool StretchDIBits(const TRectIG& dst, const TRectIG& src, TDibIG& bmp, uint32_t rop);
    bool StretchDIBits_Mask(const TRectIG& dst, const TRectIG& src, TDibIG& mask) {
        return StretchDIBits(dst, src, mask, kRopCopia);
    }
    bool StretchDIBits_Adv(const TRectIG& dst, const TRectIG& src, TDibIG& bmp, const TAdvStetchDIBitsData* data);
    static constexpr uint32_t kRopCopia = 0x00CC0020;

    // ---- Scratch buffers (idc.cpp): at least n elements, n + 10 allocated when they grow; null for a
    // negative n or when the allocation would pass 32 bits or fails. Owned by the context.
    TPointIG* SetBufferPoints(int n);
    int GetBufferPointsMax() const { return bufPointsMax; }
    uint8_t* SetBufferAuxW(int n);
    vector3D* SetBufferPointsW(int n);

    // ---- Process-wide (idc.cpp)
    // Appends "(fonts+0+pens+brushes" with the live device objects.
    static void GetIDCResourcesS(DString& out);
    // Frees the stock fonts, the cached device fonts (those still selected once let go) and the shared
    // drawing styles; called once by the engine's end.
    static void DeleteGlobals();
    // Failed window copies so far.
    static int32_t GetBltErrorCount();

    static float default_screen_scale;
    // 1 window surface, 2 rendering into the off-screen image, 3 device then copy into the image.
    static int opengl_mode;
    static bool stereo_on;
    static int charset_idc;

    // Drawing counters for painting statistics: polylines drawn and their points, polygons drawn and their
    // points (Polyline, Polygon and their variants count them; whoever reports them resets them).
    int32_t polilineas = 0;
    int32_t puntslinea = 0;
    int32_t poligonos = 0;
    int32_t puntsgonos = 0;
    void ReiniciaContadores() { polilineas = puntslinea = poligonos = puntsgonos = 0; }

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

    // ---- The external font renderer and the stock fonts (idc_text.cpp)
    struct TFontCallbacks {
        TFuncFontDraw draw = nullptr;
        TFuncFontMeasure measure = nullptr;
        TFuncFontSelect select = nullptr;
        TFuncFontCharBitmap bitmap = nullptr;
        void* user = nullptr;
    };
    static TFontCallbacks font_callbacks;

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
    void* openglTarget; // what the OpenGL context was set up on (image or window)
    IDCbase3D* idc3d;   // owned unless this is a duplicate; the map-view contexts attach and activate it
    bool active3d;
    bool second3d;
    TImagenIG* imagen; // owned unless this is a duplicate
    std::unique_ptr<TPointIG[]> bufPoints;
    std::unique_ptr<uint8_t[]> bufAux;
    std::unique_ptr<vector3D[]> bufPoints3D;
    int32_t bufPointsMax, bufAuxMax, bufPoints3DMax;
    TRasterizerZVK16s* rasterizer;      // not owned
    TRasterizerZVK16* spare_rasterizer; // not owned; read by SavePaintDBuffer
    // Device objects selected into the device: the context's own (owned) or a caller's record's.
    TDevicePen* pen_sel;
    std::unique_ptr<TDevicePen> pen_own;
    TDeviceBrush* brush_sel;
    std::unique_ptr<TDeviceBrush> brush_own;
    orvan_platform::Font* font_sel;
    orvan_platform::Font* font_own;    // in use from the process's font cache (idc_text.cpp) until RestoreFont
    orvan_platform::Font* font_prev;   // the device's font before the context selected one
    orvan_platform::MemoryDC* font_dc; // the device font_sel was selected into

private:
    // Pens, brushes and fonts on the device (idc_pens.cpp, idc_text.cpp).
    TColorIG GetValidColor(TColorIG colour, bool check) const;
    void RestorePenDispositivo();
    void RestoreBrushDispositivo();
    void SeleccionaFuente(orvan_platform::Font* font);
    bool UsaRenderizador() const;
    // Draws on the device with the device's pen and brush; margin widens the changed box of the points.
    void DibujaPuntosDispositivo(const TPointIG* pts, int n, int margin,
                                 const std::function<void(TRasterizerZVK16s&)>& draw);
    void PreparaRasterDispositivo(TRasterizerZVK16s& r) const;
    // Shapes (idc_shapes.cpp).
    void PolylineDIR(const TPointIG* pts, int n, const TColorIG* colours, bool antialias);
    // Counts k polygons of the given point counts.
    void CuentaPoligonos(const int* counts, int k);
    void PasadaPolyline(const TPointIG* pts, int n, TColorIG colour, int width, bool antialias);
    void DecoraPolyline(const TPointIG* pts, int n, int style, int width, TColorIG colour);
    // n + 1 points of a circle in the point buffer; null when the buffer cannot be had.
    TPointIG* PuntosCirculo(const TPointIG& c, float r, int& count);
    // Bitmaps (idc_bitmaps.cpp).
    void SetClipRect(const TRectIG& r);
    bool StretchDIBits_Simple(const TRectIG& dst, const TRectIG& src, TDibIG& bmp, uint32_t rop);
    bool StretchDIBits_Transparent_PRIV(const TRectIG& dst, const TRectIG& src, TDibIG& bmp, const TColorIG* key);
    // The transparency plane of a 16-bit bitmap with key's pixels transparent over src and one pixel around
    // (plano, the bitmap's own plane or null, elsewhere), in the work buffer; null when it cannot be had.
    const uint8_t* PlanoDeClave(const TDibIG& bmp, const TRectIG& src, TColorIG key, const uint8_t* plano);
    // The rasterizer that bitmaps are drawn into: the attached one, or one over the device's pixels for
    // the duration of draw. False when there is neither.
    bool DibujaBitmap(const TRectIG& changed, const std::function<bool(TRasterizerZVK16s&)>& draw);

    static void BorraFuentesStock();

    // Every member to its initial value (nothing is freed).
    void InitNULL();
    // Frees the off-screen image and the 3D context this context owns.
    void LiberaPropios();
    // Deletes the off-screen image after off-screen drawing ended.
    void BorraImagen();
    bool Crea_OpenGl_Driver(int type, orvan_platform::Window* window, const char* options, DString& err);

protected:
    // In OpenGL mode 3 the frame is copied into the off-screen image so that software drawing goes on
    // over it; false otherwise.
    bool SwapOpenGL_To_Rasterizer();

private:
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
