// The drawing context's state, targets, queries, routed drawing state and scratch buffers (see idc.h).
#include "graphics/idc.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "graphics/gdi_objects.h"
#include "graphics/idc_base3d.h"
#include "graphics/imagen.h"
#include "graphics/line_styles.h"
#include "graphics/rasterizer16.h"
#include "platform/device_context.h"
#include "platform/window_surface.h"

namespace {

// Extra elements every scratch buffer gets when it grows.
constexpr int64_t kHolguraBuffer = 10;
// Millimetres per inch, inverted.
constexpr double kPulgadasPorMm = 0.03937008;

// Grows a scratch buffer to at least n elements (n + 10 allocated); null when n is negative, the
// allocation would pass 32 bits or fails (the old buffer is then kept).
template <class T> T* CreceBuffer(std::unique_ptr<T[]>& buf, int32_t& max, int n) {
    if (n < 0) return nullptr;
    // A request the spare elements cover reuses the block: after asking for 100 the maximum is
    // 110, so 105 allocates nothing. Testing buf as well makes a first request for 0 allocate 10
    // elements instead of answering null.
    if (n <= max && buf) return buf.get();
    int64_t elementos = int64_t(n) + kHolguraBuffer;
    if (elementos * int64_t(sizeof(T)) > int64_t(UINT32_MAX)) return nullptr;
    T* nuevo = new (std::nothrow) T[size_t(elementos)];
    if (!nuevo) return nullptr;
    // The old contents are not copied, and pointers from earlier calls dangle once the buffer
    // grows.
    buf.reset(nuevo);
    max = int32_t(elementos);
    return nuevo;
}

} // namespace

// InitNULL does not read this default: a new context starts at scale 1.0 until its own
// screen_scale is set.
float IDC::default_screen_scale = 1.0f;
int IDC::opengl_mode = 1;
bool IDC::stereo_on = false;
int IDC::charset_idc = 1;

// ---- Construction and end of life ------------------------------------------------------------------------

IDC::IDC() {
    InitNULL();
}

IDC::~IDC() {
    Cerrar();
}

// Overwrites the pointers without freeing, so Cerrar releases what is owned first. The labels, the
// clip stack, the face name, perspective3d and the drawing counters are left as they are.
void IDC::InitNULL() {
    screen_scale = 1.0f;
    width = height = -1.0f;
    ppmm = -1.0f;
    purpose = 0;
    pen_color_cache = TColorIG(0xFFFFFFFFu);
    transparent_color = -1;
    pen_style_cache = -1;
    pattern_cache = nullptr;
    pen_width_cache = -1;
    paint_mode = -1;
    paint_window = nullptr;
    pos16 = vector2D(-1.0, -1.0);
    extended_line_style = 0;
    pen_pos = TPointIG(0, 0);
    brush_color = TColorIG(0xFFFFFFFFu);
    duplicate_source = nullptr;
    text_color = TColorIG(0u);
    bk_color = TColorIG(0x00FFFFFFu);
    bk_opaque = false;
    use_font_callbacks = true;
    font_height = 16;
    text_angle = 0;
    bold = false;
    text_align = 0;
    clip_rect = TRectIG(0, 0, 0, 0);
    hdc = hdc_saved = hdc_base = nullptr;
    hdc_borrowed = 0;
    hwnd = nullptr;
    idcOpenGL = nullptr;
    openglTarget = nullptr;
    idc3d = nullptr;
    active3d = false;
    second3d = false;
    imagen = nullptr;
    bufPointsMax = bufAuxMax = bufPoints3DMax = 0;
    rasterizer = nullptr;
    spare_rasterizer = nullptr;
    pen_sel = nullptr;
    brush_sel = nullptr;
    font_sel = font_own = font_prev = nullptr;
    font_dc = nullptr;
}

void IDC::LiberaPropios() {
    delete imagen;
    imagen = nullptr;
    // The OpenGL context, when there is one, is this same object.
    delete idc3d;
    idc3d = nullptr;
    idcOpenGL = nullptr;
    active3d = false;
}

// RestoreAll runs first, while the image and the devices still exist. For a duplicate, InitNULL
// merely forgets the borrowed pointers. LiberaPropios finds null pointers when the destructor
// follows an explicit call.
void IDC::Cerrar() {
    if (!duplicate_source) {
        RestoreAll();
        overlay.reset();
        LiberaPropios();
        rasterizer = nullptr;
        // hdc moves with each BeginPaint, while hdc_base still names the device Set_hDC_WIN
        // obtained, so that is the one to release.
        if (hwnd && !hdc_borrowed) orvan_platform::ReleaseDC(hdc_base);
    } else {
        // A duplicate frees only what it made itself.
        RestorePenDispositivo();
        RestoreBrushDispositivo();
        RestoreFont();
    }
    bufPoints.reset();
    bufAux.reset();
    bufPoints3D.reset();
    InitNULL();
}

// Both contexts point at the same objects until ReleaseDuplicate, so src must outlive the loan.
// The previous pointers are overwritten, not freed: call it on a context that owns no image or 3D
// context.
void IDC::SetDuplicate(IDC& src) {
    src.RestoreAll();
    idcOpenGL = src.idcOpenGL;
    idc3d = src.idc3d;
    active3d = src.active3d;
    second3d = src.second3d;
    paint_mode = src.paint_mode;
    paint_window = src.paint_window;
    width = src.width;
    height = src.height;
    clip_rect = src.clip_rect;
    hdc = src.hdc;
    imagen = src.imagen;
    rasterizer = src.rasterizer;
    screen_scale = src.screen_scale;
    // This mark makes Cerrar take the branch that deletes neither the image nor the 3D context.
    duplicate_source = &src;
}

// The 3D pointers go back to dst because they may have changed during the loan; the image, device
// and rasterizer are just dropped here, as dst kept its own pointers to them. With the mark
// cleared, Cerrar treats this context as an owner again, so these pointers must be null by then.
void IDC::ReleaseDuplicate(IDC& dst) {
    dst.active3d = active3d;
    dst.second3d = second3d;
    dst.idcOpenGL = idcOpenGL;
    dst.idc3d = idc3d;
    idcOpenGL = nullptr;
    idc3d = nullptr;
    hdc = nullptr;
    imagen = nullptr;
    rasterizer = nullptr;
    duplicate_source = nullptr;
}

// Selections are undone on both sides before the devices change hands. hdc_base and hwnd stay put,
// so each context still releases the window device it obtained.
void IDC::Swap(IDC& other, bool takeSize, bool swap3d) {
    RestoreAll();
    other.RestoreAll();
    if (swap3d) {
        std::swap(idc3d, other.idc3d);
        std::swap(idcOpenGL, other.idcOpenGL);
    }
    std::swap(active3d, other.active3d);
    std::swap(second3d, other.second3d);
    std::swap(paint_mode, other.paint_mode);
    std::swap(paint_window, other.paint_window);
    std::swap(hdc, other.hdc);
    std::swap(imagen, other.imagen);
    std::swap(rasterizer, other.rasterizer);
    std::swap(screen_scale, other.screen_scale);
    // The size is copied one way: with 100x50 here and 800x600 in other, both end at 800x600.
    if (takeSize) {
        width = other.width;
        height = other.height;
    }
}

// ---- Targets ---------------------------------------------------------------------------------------------

void IDC::Set_hDC(orvan_platform::MemoryDC* dc) {
    hdc = hdc_base = dc;
}

void IDC::Set_hDC_WIN(orvan_platform::Window* window, int mode) {
    if (mode > 0) paint_mode = mode;
    hwnd = window;
    hdc = hdc_base = orvan_platform::GetWindowDC(window);
    // Tests the mode in force, not the argument, so mode 0 on a context already in the OpenGL
    // window mode also records the window.
    if (paint_mode == kPaintOpenGLWindow) paint_window = window;
}

void IDC::BeginPaint(orvan_platform::MemoryDC* dc, orvan_platform::MemoryDC* saved) {
    // Must precede the change of hdc, so that the selected objects leave the device they were
    // selected into.
    RestoreAll();
    if (saved && saved != dc) hdc_saved = saved;
    hdc = dc;
}

void IDC::BeginPaint(TImagenIG& img, orvan_platform::MemoryDC* saved) {
    BeginPaint(img.RetornaHDC(), saved);
    rasterizer = img.GetRasterizer();
}

void IDC::BeginPaint(TDibIGrasterizable& bmp) {
    rasterizer = bmp.GetRasterizer();
    RestoreAll();
    hdc = bmp.Get_memDC(orvan_platform::GetDC());
    // EndPaint does not bring the former size back.
    width = float(bmp.Width());
    height = float(bmp.AHeight());
}

void IDC::BeginPaint_iPhone(TRasterizerZVK16s* r, orvan_platform::Window* window) {
    paint_mode = kPaintOpenGLWindow;
    rasterizer = r;
    paint_window = window;
}

// One level deep: the saved device is used once and forgotten, so a second call leaves hdc alone.
// RestoreAll again comes before the device changes.
void IDC::EndPaint() {
    rasterizer = nullptr;
    RestoreAll();
    if (hdc_saved) {
        hdc = hdc_saved;
        hdc_saved = nullptr;
    }
}

// ---- Queries ---------------------------------------------------------------------------------------------

TRectIG IDC::GetClientRect() const {
    if (rasterizer && width < 1.0f) return TRectIG(0, 0, rasterizer->Width(), rasterizer->Height());
    return TRectIG(0, 0, int32_t(width), int32_t(height));
}

// Answers true even when no size was set; both values are then -1.
bool IDC::Obten_Tamany_View(int& w, int& h) const {
    w = int(width);
    h = int(height);
    return true;
}

// Tests a square of half side r, edges included: with width 100 and r 5, x from -5 to 105 can be
// visible, -6 and 106 cannot.
bool IDC::Punto_Visible(const TPointIG& p, float r) const {
    return !(float(p.x) + r < 0.0f || float(p.y) + r < 0.0f || float(p.x) - r > width || float(p.y) - r > height);
}

// Mean of both axes in whole numbers: 96 and 97 give 96.
int IDC::Get_PPI() const {
    return (orvan_platform::GetDeviceCaps(hdc, orvan_platform::kCapsLogPixelsX) +
            orvan_platform::GetDeviceCaps(hdc, orvan_platform::kCapsLogPixelsY)) /
           2;
}

float IDC::Get_PPMM() const {
    if (ppmm > 0.0f) return ppmm;
    // 96 pixels per inch give about 3.78 per millimetre.
    return float(Get_PPI() * kPulgadasPorMm);
}

float IDC::GetFontScreenScale(float s) {
    // Scale 2 enlarges fonts by 1.75, and 0.5 shrinks them only to 0.625.
    return float(1.0 + 0.75 * (double(s) - 1.0));
}

bool IDC::IsPrinter() const {
    return (purpose & kPurposePrinter) != 0 ||
           orvan_platform::GetDeviceCaps(hdc, orvan_platform::kCapsTechnology) == orvan_platform::kTechRasterPrinter;
}

// ---- Drawing state routed to the back end -------------------------------------------------------------

void IDC::SetOrigin(int x, int y) {
    if (UsandoIDC3D())
        idc3d->SetOrigin(x, y);
    else if (rasterizer)
        rasterizer->SetOrigin(x, y);
}

int IDC::SetHalftoneMode(bool on) {
    // The 3D context always stretches smoothly.
    if (UsandoIDC3D()) return 1;
    // 0 means nothing took the mode; it is not the previous mode.
    if (!rasterizer) return 0;
    rasterizer->SetHalftoneMode(on);
    return 1;
}

bool IDC::SetStencilMode(int mode) {
    if (UsandoOpenGL() || !rasterizer) return false;
    return rasterizer->SetStencilMode(mode);
}

// Looks at the rasterizer alone, so it reports its mode even while OpenGL is drawing, when
// SetStencilMode refuses changes.
int IDC::GetStencilMode() const {
    return rasterizer ? rasterizer->GetStencilMode() : 0;
}

// The rasterizer lives only for this call and knows nothing of the context's pen, so draw must set
// what it needs. draw is not called when the device cannot be locked, and must not keep the
// rasterizer or its pixels after returning.
bool IDC::DibujaEnDispositivo(const TRectIG& changed, const std::function<void(TRasterizerZVK16s&)>& draw) {
    orvan_platform::DeviceSurface16 surface;
    if (!orvan_platform::LockDeviceSurface16(hdc, surface)) return false;
    TRasterizerZVK16s raster;
    raster.Init16(surface.width, surface.height, kFormato565, surface.pixels);
    draw(raster);
    orvan_platform::UnlockDeviceSurface16(hdc, changed.left, changed.top, changed.right, changed.bottom);
    return true;
}

void IDC::LineaMarca(const TPointIG& a, const TPointIG& b) {
    if (UsandoIDC3D()) {
        idc3d->Line3D(vector3D(a.x, a.y, 0.0), vector3D(b.x, b.y, 0.0));
    } else if (rasterizer) {
        rasterizer->Line(a, b, false);
    } else {
        // One more to the right and below takes in the end pixel: (0,0)-(9,9) gives right and
        // bottom 10.
        TRectIG changed(a, b);
        changed.right += 1;
        changed.bottom += 1;
        DibujaEnDispositivo(changed, [&](TRasterizerZVK16s& r) {
            // 0xFFFFFFFF is InitNULL's value for no pen set yet; the mark is then drawn in colour
            // 0.
            r.SetPenColor(pen_color_cache.col == 0xFFFFFFFFu ? TColorIG(0u) : pen_color_cache);
            r.Line(a, b, false);
        });
    }
}

// ---- Scratch buffers -------------------------------------------------------------------------------------

TPointIG* IDC::SetBufferPoints(int n) {
    // Decided before CreceBuffer raises bufPointsMax, or growth would go unnoticed. Only a new
    // block is zeroed, spare points included; a reused one keeps its old points.
    bool crece = n > bufPointsMax || !bufPoints;
    TPointIG* p = CreceBuffer(bufPoints, bufPointsMax, n);
    if (p && crece) std::fill(p, p + bufPointsMax, TPointIG(0, 0));
    return p;
}

// New bytes are uninitialised, so the caller must write them before reading.
uint8_t* IDC::SetBufferAuxW(int n) {
    return CreceBuffer(bufAux, bufAuxMax, n);
}

vector3D* IDC::SetBufferPointsW(int n) {
    // vector3D starts at (-1, -1, -1).
    return CreceBuffer(bufPoints3D, bufPoints3DMax, n);
}

// ---- Process-wide ----------------------------------------------------------------------------------------

void IDC::GetIDCResourcesS(DString& out) {
    const TContadoresGDI& c = ContadoresGDI();
    // With 3 fonts, 2 pens and 5 brushes alive, "(3+0+2+5" is appended, the parenthesis left open.
    out << "(" << int(c.fuentes) << "+" << 0 << "+" << int(c.lapices) << "+" << int(c.pinceles);
}

void IDC::DeleteGlobals() {
    BorraFuentesStock();
    TStandardIDCStyles::GetInstance().Clear();
}

// ---- IDCdir ----------------------------------------------------------------------------------------------

IDCdir::IDCdir() {
    width = height = 100.0f;
}

IDCdir::IDCdir(orvan_platform::MemoryDC* dc) {
    Set_hDC(dc);
    // The conversions need only the height. The width stays -1, so GetClientRect answers the
    // rasterizer's size when one is attached.
    height = 100.0f;
}

bool IDCdir::cvar(const vector2D& p, TPointIG& out) const {
    // With height 100, (10.7, 30.2) becomes (10, 69): 69.8 is cut, not rounded.
    out = TPointIG(int32_t(p.x), int32_t(double(height) - p.y));
    return true;
}

bool IDCdir::cvar(const vector2D& p, vector2D& out) const {
    out = vector2D(double(int32_t(p.x)), double(int32_t(double(height) - p.y)));
    return true;
}

// Does not recover the fractions cvar cut: (10, 69) at height 100 comes back as (10, 31).
bool IDCdir::cvar_inv(const TPointIG& p, vector2D& out) const {
    out = vector2D(double(p.x), double(height) - double(p.y));
    return true;
}
