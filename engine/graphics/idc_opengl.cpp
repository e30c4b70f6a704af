// IDCOpenGL: EGL set-up, frames, drawing state, matrices and vertex arrays (see idc_opengl.h).
#include "graphics/idc_opengl.h"

#include <atomic>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/imagen.h"
#include "graphics/opengl_loader.h"
#include "platform/egl_target.h"

namespace {

// Context generations: textures made under another generation belong to a context that is gone.
std::atomic<int32_t> generacionGlobal{0};

// A colour byte as a GL float.
constexpr float kByteAFloat = 1.0f / 256.0f;

// The clear colours of the debugging cycle: yellow, black, light blue, light cyan, grey, light green.
constexpr uint32_t kCicloDebug[] = {0x00FFFF, 0x000000, 0xFF8080, 0xFFFF80, 0x808080, 0x80FF80};
// The counter belongs to the process, so contexts that call DebugTest in turn step through one
// shared cycle.
std::atomic<int> cicloDebug{0};

} // namespace

// With a null table, gl is filled in by SetWindow or SetDC. Methods such as SetColor and SetBlend
// go straight through gl, so one of those calls has to come first.
IDCOpenGL::IDCOpenGL(const TFuncionesOpenGL* table) : gl(table) {}

IDCOpenGL::~IDCOpenGL() {
    DestroyEGL();
    if (gl) texture.Release(*gl);
}

// ---- EGL ------------------------------------------------------------------------------------------------

bool IDCOpenGL::SetWindow(void* window, const int* bits, const TColorIG* clear, const TRectIG& client, int maxTexture,
                          DString& err, const char* names) {
    if (!gl) {
        if (!CargaOpenGL(names, err)) return false;
        gl = &TCargadorOpenGL::Global().Funciones();
    }
    // The old context goes before SetDC checks the client size, so it is gone even when SetDC then
    // refuses. Calling SetDC directly with a minimized window keeps it.
    DestroyEGL();
    return SetDC(window, bits, clear, client, maxTexture, err, kSurfaceWindow, names);
}

// Creates the surface first and then puts GL into the state the drawing methods count on. When
// Create fails, err holds its reason and the later steps are skipped, so viewport, generation and
// colorDepth keep their earlier values.
bool IDCOpenGL::SetDC(void* target, const int* bits, const TColorIG* clear, const TRectIG& client, int maxTexture,
                      DString& err, int kind, const char* names) {
    if (!gl) {
        if (!CargaOpenGL(names, err)) return false;
        gl = &TCargadorOpenGL::Global().Funciones();
    }
    if (kind != kSurfaceWindow && kind != kSurfaceBitmap && kind != kSurfacePbuffer) kind = kSurfacePbuffer;
    // A minimized window has no pixels: a surface of that size would have the driver write past a buffer
    // of zero bytes, so nothing is created and the context in place (if any) stays as it was.
    if (client.right <= 0 || client.bottom <= 0 || client.Width() <= 0 || client.Height() <= 0) {
        err = "Error in IDCOpenGL::SetWindow, minimized window!";
        return false;
    }
    egl.reset();
    egl = std::make_unique<orvan_platform::EglTarget>(*gl);
    surfaceKind = kind;
    int wanted = bits ? *bits : -1;
    std::string why;
    if (!egl->Create(target, kind, wanted, client.right, client.bottom, why)) {
        err = why.c_str();
        return false;
    }
    // A target that reports no colour size is taken as 16-bit.
    colorDepth = egl->ColorBits() > 0 ? egl->ColorBits() : 16;
    const TColorIG negro(0, 0, 0);
    Clear(clear ? clear : &negro);
    // A new number for each context lets a texture made under an earlier one be told apart by
    // comparing generations.
    generation = ++generacionGlobal;
    gl->glEnable(GL_DEPTH_TEST);
    gl->glMatrixMode(GL_PROJECTION);
    maxTextureSide = maxTexture;
    viewport = client;
    gl->glViewport(0, 0, client.right, client.bottom);
    // Perspective multiplies into the selected matrix, so it has to run while GL_PROJECTION is
    // selected; in a new context that matrix starts as the identity. The size check above keeps
    // the division from meeting a zero height. An 800 by 400 client gives an aspect of 2.
    if (perspectiveOn) Perspective(fieldOfView, double(client.right) / client.bottom, nearPlane, farPlane);
    gl->glMatrixMode(GL_MODELVIEW);
    if (perspectiveOn) gl->glLoadIdentity();
    // Flat drawing all lies at the same depth. With GL's default GL_LESS, a later shape would lose
    // to an earlier one at equal depth; GL_LEQUAL lets it cover what is below.
    gl->glDepthFunc(GL_LEQUAL);
    boundTexture = -1;
    return true;
}

void IDCOpenGL::DestroyEGL() {
    // Queued names died with the context.
    DropTextureDeletes();
    if (egl) egl->Destroy();
    egl.reset();
}

void IDCOpenGL::ReleaseSurface() {
    if (egl) egl->ReleaseSurface();
}

// EGL_BAD_ALLOC stands for every way ReadPixels can fail, an empty viewport included.
int IDCOpenGL::CopyToBitmap(TDibIG& bitmap) {
    if (!egl || !egl->Existe()) return EGL_NOT_INITIALIZED;
    egl->WaitGL();
    return ReadPixels(bitmap) ? 1 : EGL_BAD_ALLOC;
}

// Nothing is scaled: the image must already have pixels and the viewport's width and height, the
// sign of its height aside. The frame is read as 32-bit and then converted to the image's own
// depth; the second depth test catches a conversion that did not take place.
int IDCOpenGL::CopyToImage(TImagenIG& image) {
    TDibIG copia;
    int r = CopyToBitmap(copia);
    if (r != 1) return r;
    const TBitmapDCIG& b = image.bitmap;
    if (!b.bits || b.width != copia.Width() || std::abs(b.height) != copia.AHeight()) return EGL_BAD_MATCH;
    copia.ConvertDIB_Bits(b.bits_per_pixel, kFormato565);
    if (copia.Bits_Per_Pixel() != b.bits_per_pixel) return EGL_BAD_MATCH;
    int stride = TDibIG::ScanBytes(b.width, b.bits_per_pixel);
    int rows = std::abs(b.height);
    for (int y = 0; y < rows; ++y) {
        // The image's rows run as its height's sign says; the copy is top-down.
        int dst = b.height < 0 ? y : rows - 1 - y;
        // With 4 rows and a positive height, copy row 0 lands in image row 3 and copy row 3 in
        // image row 0. Each side steps by its own row length, and the 64-bit products keep the
        // offsets of large images from overflowing.
        std::memcpy(b.bits + int64_t(dst) * stride, copia.GetBits() + int64_t(y) * copia.LineSizeBytes(),
                    size_t(stride));
    }
    return 1;
}

// ---- Frames ---------------------------------------------------------------------------------------------

void IDCOpenGL::BeginFrame() {
    if (!gl) return;
    // The context has to be current before the clear and before RunTextureDeletes, because GL
    // deletes names from whichever context is current.
    if (egl) egl->MakeCurrent();
    if (clearAtFrameStart) ClearBuffers();
    gl->glEnable(GL_POLYGON_OFFSET_FILL);
    RunTextureDeletes();
}

// Only a window surface is presented. Bitmap and off-screen targets are just finished, and their
// pixels stay in place for CopyToBitmap. Both parameters are ignored.
void IDCOpenGL::EndFrame(const TRectIG*, int) {
    if (!gl) return;
    Flush();
    if (egl && surfaceKind == kSurfaceWindow) {
        egl->Present();
        EsperaTrasSwap();
    }
    boundTexture = -1;
}

// glFinish blocks until GL has carried out everything sent so far, so each call costs a full wait
// for the drawing.
void IDCOpenGL::Flush() {
    if (!gl) return;
    gl->glFlush();
    gl->glFinish();
    if (egl) egl->WaitGL();
}

// ---- State ----------------------------------------------------------------------------------------------

void IDCOpenGL::Clear(const TColorIG* color) {
    // Null clears to black. The colour stays behind as GL's clear colour, so a later ClearBuffers
    // on a window reuses it.
    TColorIG c = color ? *color : TColorIG(0, 0, 0);
    gl->glClearColor(c.Red() * kByteAFloat, c.Green() * kByteAFloat, c.Blue() * kByteAFloat, 0.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void IDCOpenGL::SetColor(const TColorIG* color) {
    if (!color) return;
    gl->glColor4f(color->Red() * kByteAFloat, color->Green() * kByteAFloat, color->Blue() * kByteAFloat,
                  color->Alpha() * kByteAFloat);
}

void IDCOpenGL::SetBlend(bool on) {
    if (on) {
        gl->glEnable(GL_BLEND);
        // Alpha is the share of the new colour: a byte of 64 becomes 0.25, which mixes a quarter
        // of the new colour with three quarters of what is already there.
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        gl->glDisable(GL_BLEND);
    }
}

void IDCOpenGL::SetDepthTest(bool on) {
    if (on)
        gl->glEnable(GL_DEPTH_TEST);
    else
        gl->glDisable(GL_DEPTH_TEST);
}

// Maps one unit to one pixel with y growing downwards, by passing the larger y as GL's bottom. In
// a 100 by 50 viewport with origin (10, 20), x runs from -10 to 90 and y from -20 at the top to 30
// at the bottom, so point (0, 0) appears 10 pixels right and 20 down. The parameter is ignored.
void IDCOpenGL::SetOrtho(bool) {
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glOrthof(float(-originX), float(viewport.Width() - originX), float(viewport.Height() - originY),
                 float(-originY), -1.0f, 1.0f);
    pixelScale = 1.0;
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
}

// The shift lives in the projection, so SetOrtho has to rebuild it. That also resets the
// model-view matrix, and a transform in progress is lost.
void IDCOpenGL::SetOrigin(int x, int y) {
    originX = x;
    originY = y;
    SetOrtho(false);
}

// Each plane keeps the points where a*x + b*y + c*z + d is not negative: a top of 10 gives {0, 1,
// 0, -10}, which keeps y >= 10. GL transforms the planes by the model-view matrix in force at this
// call, so that matrix must be set beforehand. Clipping lasts until ClearClipRect.
void IDCOpenGL::SetClipRect(double left, double right, double bottom, double top) {
    const float planes[4][4] = {
        {0, -1, 0, float(bottom)}, {0, 1, 0, float(-top)}, {-1, 0, 0, float(right)}, {1, 0, 0, float(-left)}};
    for (int i = 0; i < 4; ++i) {
        gl->glClipPlanef(GL_CLIP_PLANE0 + i, planes[i]);
        gl->glEnable(GL_CLIP_PLANE0 + i);
    }
}

void IDCOpenGL::ClearClipRect() {
    for (int i = 0; i < 4; ++i)
        gl->glDisable(GL_CLIP_PLANE0 + i);
}

void IDCOpenGL::SetLineWidth(float width) {
    // The stored width drops the fraction while GL gets the full value: 2.7 is remembered as 2.
    lineWidth = int32_t(width);
    gl->glLineWidth(width);
}

void IDCOpenGL::PopModelView() {
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glPopMatrix();
}

void IDCOpenGL::SetViewport(const TRectIG& r) {
    gl->glViewport(r.left, r.top, r.Width(), r.Height());
}

// The projection is left alone, so SetOrtho or Perspective has to follow before coordinates fit
// the new size. Only right and bottom change, so Width() equals w only while viewport.left is 0.
void IDCOpenGL::SetSize(int w, int h) {
    viewport.right = w;
    viewport.bottom = h;
    gl->glViewport(0, 0, w, h);
}

// Bitmap and off-screen surfaces keep their colours and lose only the depth values, so a new frame
// there draws over the existing picture.
void IDCOpenGL::ClearBuffers() {
    gl->glClear(surfaceKind == kSurfaceWindow ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
}

// Zero draws both faces, a positive mode drops front faces and a negative mode drops back faces.
void IDCOpenGL::SetCullFace(int mode) {
    if (mode == 0) {
        gl->glDisable(GL_CULL_FACE);
        return;
    }
    gl->glEnable(GL_CULL_FACE);
    gl->glCullFace(mode > 0 ? GL_FRONT : GL_BACK);
}

void IDCOpenGL::DisableTextureAndBlend() {
    boundTexture = -1;
    gl->glDisable(GL_TEXTURE_2D);
    gl->glDisable(GL_BLEND);
    // GL multiplies textures by the current colour in its default mode, so white keeps an earlier
    // colour from tinting what is drawn next.
    gl->glColor4f(1, 1, 1, 1);
}

// ---- Points and vertex arrays ---------------------------------------------------------------------------

void IDCOpenGL::SetPixel(int x, int y, TColorIG color) {
    SetPixelAlpha(x, y, color, -1);
}

// A negative alpha means opaque without blending; otherwise alpha replaces the colour's own and
// blending is switched off afterwards, even if the caller had it on. Coordinates must fit in 16
// bits.
void IDCOpenGL::SetPixelAlpha(int x, int y, TColorIG color, int alpha) {
    const int16_t p[3] = {int16_t(x), int16_t(y), 0};
    const uint8_t rgba[4] = {uint8_t(color.Red()), uint8_t(color.Green()), uint8_t(color.Blue()),
                             uint8_t(alpha < 0 ? 255 : alpha)};
    if (alpha >= 0) SetBlend(true);
    DrawArraysColored(p, GL_SHORT, rgba, GL_POINTS, 1);
    if (alpha >= 0) SetBlend(false);
}

// GL keeps the pointers and reads the memory only when drawing, so the arrays must stay alive
// until then. An array passed as null is switched off, since GL would otherwise go on reading the
// pointer of an earlier call.
void IDCOpenGL::SetArrays(const void* vertices, GLenum type, const uint8_t* rgba, const void* texCoords,
                          GLenum texType) {
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(3, type, 0, vertices);
    if (rgba) {
        gl->glEnableClientState(GL_COLOR_ARRAY);
        gl->glColorPointer(4, GL_UNSIGNED_BYTE, 0, rgba);
    } else {
        gl->glDisableClientState(GL_COLOR_ARRAY);
    }
    if (texCoords) {
        gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl->glTexCoordPointer(2, texType, 0, texCoords);
    } else {
        gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

void IDCOpenGL::DrawArrays(GLenum primitive, int n) {
    if (n > 0) gl->glDrawArrays(primitive, 0, n);
}

// With null rgba the shape takes the current GL colour. The arrays are switched off again because
// the caller's memory may be gone by the next draw.
void IDCOpenGL::DrawArraysColored(const void* vertices, GLenum type, const uint8_t* rgba, GLenum primitive, int n) {
    SetArrays(vertices, type, rgba, nullptr, 0);
    DrawArrays(primitive, n);
    if (rgba) gl->glDisableClientState(GL_COLOR_ARRAY);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

// Only the vertex array is handled here: a caller that may have left the colour or texture arrays
// on switches them off first, as Rectangle does.
void IDCOpenGL::DrawShortArray(const int16_t* pts, int n, GLenum primitive, int components) {
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(components == 2 ? 2 : 3, GL_SHORT, 0, pts);
    DrawArrays(primitive, n);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

void IDCOpenGL::DrawFloatArray3D(const float* xyz, GLenum primitive, int n) {
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(3, GL_FLOAT, 0, xyz);
    DrawArrays(primitive, n);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

// The vertex and texture coordinate arrays stay on after the draw; the caller switches them off.
void IDCOpenGL::DrawTexturedArray(const void* vertices, GLenum type, const void* texCoords, GLenum texType,
                                  GLenum primitive, int n) {
    SetArrays(vertices, type, nullptr, texCoords, texType);
    DrawArrays(primitive, n);
}

void IDCOpenGL::DrawQuadIndexed(const int16_t* xyz4) {
    // The four corners must go round the quad in order: the triangles 0-1-2 and 0-2-3 then share
    // the diagonal from corner 0 to corner 2.
    static const GLubyte indices[6] = {0, 1, 2, 0, 2, 3};
    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glVertexPointer(3, GL_SHORT, 0, xyz4);
    gl->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, indices);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
}

void IDCOpenGL::DrawLineStrip3D(const vector3D* pts, int n) {
    if (n < 1) return;
    std::vector<float> xyz(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        xyz[size_t(i) * 3] = float(pts[i].x);
        xyz[size_t(i) * 3 + 1] = float(pts[i].y);
        xyz[size_t(i) * 3 + 2] = float(pts[i].z);
    }
    gl->glDisableClientState(GL_COLOR_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    DrawFloatArray3D(xyz.data(), GL_LINE_STRIP, n);
}

void IDCOpenGL::Line3D(const vector3D& a, const vector3D& b) {
    const float xyz[6] = {float(a.x), float(a.y), float(a.z), float(b.x), float(b.y), float(b.z)};
    DrawFloatArray3D(xyz, GL_LINES, 2);
}

// The points are drawn as a fan around the first one, so the outline should be convex and in
// order. When colours is given it needs one entry per point; null uses the current colour.
void IDCOpenGL::Polygon3D(const vector3D* pts, int n, const TColorIG* colours) {
    if (n < 1) return;
    std::vector<float> xyz(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        xyz[size_t(i) * 3] = float(pts[i].x);
        xyz[size_t(i) * 3 + 1] = float(pts[i].y);
        xyz[size_t(i) * 3 + 2] = float(pts[i].z);
    }
    std::vector<uint8_t> rgba;
    if (colours) {
        rgba.resize(size_t(n) * 4);
        for (int i = 0; i < n; ++i) {
            rgba[size_t(i) * 4] = uint8_t(colours[i].Red());
            rgba[size_t(i) * 4 + 1] = uint8_t(colours[i].Green());
            rgba[size_t(i) * 4 + 2] = uint8_t(colours[i].Blue());
            rgba[size_t(i) * 4 + 3] = uint8_t(colours[i].Alpha());
        }
    }
    DrawArraysColored(xyz.data(), GL_FLOAT, colours ? rgba.data() : nullptr, GL_TRIANGLE_FAN, n);
}

// rgba holds four bytes per point and goes to GL as it is; the last two parameters are ignored.
void IDCOpenGL::DrawTriangleFan(const vector3D* pts, int n, const uint8_t* rgba, int, int) {
    if (n < 1) return;
    std::vector<float> xyz(size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        xyz[size_t(i) * 3] = float(pts[i].x);
        xyz[size_t(i) * 3 + 1] = float(pts[i].y);
        xyz[size_t(i) * 3 + 2] = float(pts[i].z);
    }
    DrawArraysColored(xyz.data(), GL_FLOAT, rgba, GL_TRIANGLE_FAN, n);
}

void IDCOpenGL::Polygon(const TPointIG* pts, int n, const TColorIG* colours) {
    if (n < 1) return;
    std::vector<vector3D> p(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        p[size_t(i)] = vector3D(pts[i].x, pts[i].y, 0.0);
    Polygon3D(p.data(), n, colours);
}

void IDCOpenGL::Rectangle(const TRectIG& r, const TColorIG* color) {
    if (!color && brushPatternActive) {
        // A hatch brush needs texture coordinates: the rectangle goes through the polygon path.
        const TPointIG q[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        uint8_t convexo = 1;
        PolygonTriangulated(q, 4, nullptr, 0, &convexo);
        return;
    }
    if (color) {
        SetBlend(true);
        SetColor(color);
    }
    // Corners are narrowed to 16 bits, so a rectangle must lie within -32768 to 32767.
    const int16_t p[12] = {int16_t(r.left),  int16_t(r.top),    0, int16_t(r.right), int16_t(r.top),    0,
                           int16_t(r.right), int16_t(r.bottom), 0, int16_t(r.left),  int16_t(r.bottom), 0};
    gl->glDisableClientState(GL_COLOR_ARRAY);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    DrawShortArray(p, 4, GL_TRIANGLE_FAN, 3);
    if (color) SetBlend(false);
}

bool IDCOpenGL::ReadPixels(TDibIG& out) {
    int w = viewport.Width(), h = viewport.Height();
    if (!gl || w < 1 || h < 1) return false;
    if (!out.Crea(w, h, 32, 0, nullptr, false) || !out.GetBits()) return false;
    // Rows of 32-bit pixels are multiples of 4 bytes at any width (3 pixels take 12), so GL adds
    // no padding between them.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.GetBits());
    // GL gives the bottom row first and red first; the bitmap is made top-down and blue first, the
    // order the depth conversions read.
    out.Invierte_Rojo_Azul();
    out.SetBGR(true);
    out.SetYDirection(false, 0);
    return true;
}

void IDCOpenGL::DebugTest() {
    // The old count is used before it grows: the first call takes entry 0, the sixth entry 5 and
    // the seventh entry 0 again.
    int i = cicloDebug++ % int(sizeof(kCicloDebug) / sizeof(kCicloDebug[0]));
    TColorIG c(kCicloDebug[i]);
    Clear(&c);
    Line3D(vector3D(0, 0, 0), vector3D(viewport.Width(), viewport.Height(), 0));
    Line3D(vector3D(viewport.Width(), 0, 0), vector3D(0, viewport.Height(), 0));
}
