// The drawing context's painting cycle: double buffer, off-screen bitmaps, saving the frame, overlays and
// the attachment of the 3D context (see idc.h).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/program_log.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/idc_base3d.h"
#include "graphics/idc_opengl.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "platform/device_context.h"

namespace {

// Failed window copies since the program started; any thread that paints may count one.
std::atomic<int32_t> fallosBlt{0};

// The off-screen image's depth when none is asked for.
constexpr int kProfundidadDBuffer = 16;

} // namespace

void IDC::BorraImagen() {
    // A device that goes with the image is not left current.
    if (hdc == imagen->RetornaHDC()) hdc = hdc_base;
    delete imagen;
    imagen = nullptr;
}

int32_t IDC::GetBltErrorCount() {
    return fallosBlt.load();
}

// ---- Double buffer and off-screen drawing ---------------------------------------------------------------

bool IDC::BeginPaintDBuffer(orvan_platform::MemoryDC* dc, orvan_platform::Window* window, int mode, bool start) {
    bool ok = true;
    if (start) {
        RestoreAll();
        hdc = dc;
        if (dc) {
            ok = BeginPaintDib(GetClientRect(), window, kProfundidadDBuffer, 0, dc);
        } else {
            // Without a device there is nothing to show the frame on: drawing goes nowhere.
            rasterizer = nullptr;
            ok = false;
        }
    }
    paint_mode = mode;
    paint_window = window;
    return ok;
}

bool IDC::BeginPaintDib(const TRectIG& rect, orvan_platform::Window*, int depth, int, orvan_platform::MemoryDC* saved) {
    if (!imagen) imagen = new TImagenIG;
    // The image's device and rasterizer may be remade below: the context lets go of them first. Begun
    // again while the image is being painted, the paint still returns where the open one would.
    if (rasterizer && rasterizer == imagen->GetRasterizer()) rasterizer = nullptr;
    // Nor may a font stay selected into a device that is about to go.
    if (font_dc && font_dc == imagen->RetornaHDC()) RestoreFont();
    if (imagen->Existe() && saved == imagen->RetornaHDC()) saved = hdc_saved;
    int64_t w = int64_t(rect.right) - rect.left;
    int64_t h = std::abs(int64_t(rect.bottom) - rect.top);
    bool ok = w > 0 && h > 0 && w <= INT32_MAX && h <= INT32_MAX;
    if (ok) ok = imagen->CreaCompatibleSiCambia(int32_t(w), -int32_t(h), depth < 0 ? kProfundidadDBuffer : depth);
    if (!ok) {
        // No bitmap: drawing goes nowhere until the paint ends.
        imagen->rasterizer.reset();
        imagen->bitmap.Libera();
    }
    imagen->rect = rect;
    BeginPaint(*imagen, saved);
    return ok;
}

bool IDC::EndPaintDBuffer(const TRectIG* rect) {
    if (UsandoIDC3D() && opengl_mode == 1) {
        idc3d->EndFrame(rect, paint_mode);
        active3d = false;
        EndPaint();
        return true;
    }
    // An off-screen OpenGL frame goes into the image, which is then shown as a software frame is.
    if (UsandoOpenGL() && imagen) {
        idcOpenGL->Flush();
        idcOpenGL->CopyToImage(*imagen);
    }
    EndPaint();
    ClearClipRect();
    bool ok = false;
    if (imagen) {
        const TRectIG h = imagen->rect;
        if (!rect)
            ok = Repon_Imagen(*imagen, h, 0, 0);
        else
            ok = Repon_Imagen(*imagen, *rect, h.Width() - rect->Width(), h.Height() - rect->Height());
    }
    EndPaint();
    rasterizer = nullptr;
    return ok;
}

bool IDC::EndPaintDib(TDibIG& out, bool bottomUp) {
    if (!imagen) return false;
    EndPaint();
    const TBitmapDCIG& b = imagen->bitmap;
    bool ok = false;
    if (b.bits) {
        TBitmapIG origen{b.bits, b.width, b.height, b.bits_per_pixel};
        // The image's rows are top-down: imported as they are, then reordered when asked.
        ok = out.Crea_de_Bitmap(origen, false, false);
        if (ok && bottomUp) out.SetYDirection(true, 0);
    }
    BorraImagen();
    rasterizer = nullptr;
    return ok;
}

bool IDC::EndPaintDib(IDC& dst, const TRectIG& rect) {
    if (!imagen) return false;
    EndPaint();
    bool ok = dst.Repon_Imagen(*imagen, rect, 0, 0);
    BorraImagen();
    rasterizer = nullptr;
    return ok;
}

bool IDC::SavePaintDBuffer(TDibIG& out, bool to24, int level) {
    if (UsandoOpenGL() || (idcOpenGL && level > 1)) {
        idcOpenGL->Flush();
        if (!idcOpenGL->ReadPixels(out)) return false;
        out.ConvertDIB_Bits(to24 ? 24 : 16, kFormato565);
        return out.Bits_Per_Pixel() == (to24 ? 24 : 16);
    }
    TRasterizerZVK16* origen = rasterizer;
    if (!origen && imagen) origen = imagen->GetRasterizer();
    if (!origen) origen = spare_rasterizer;
    if (!origen) {
        if (!imagen || !imagen->bitmap.bits) return false;
        const TBitmapDCIG& b = imagen->bitmap;
        return out.Crea_de_Bitmap(TBitmapIG{b.bits, b.width, b.height, b.bits_per_pixel}, false, false);
    }
    int32_t w = origen->Width(), h = origen->Height();
    if (w < 1 || h < 1 || !origen->GetBits()) return false;
    if (!out.Crea(w, -h, 16, kFormato565, nullptr, false)) return false;
    uint8_t* dst = out.GetBits();
    int stride = TDibIG::ScanBytes(w, 16);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(dst + int64_t(y) * stride, origen->GetShPtr(0, y), size_t(w) * 2);
    if (to24) {
        out.ConvertDIB_16_24(kFormato565);
        if (out.Bits_Per_Pixel() != 24) return false;
    }
    return true;
}

bool IDC::Repon_Imagen(TImagenIG& img) {
    return Repon_Imagen(img, img.rect, 0, 0);
}

bool IDC::Repon_Imagen(TImagenIG& img, const TRectIG& rect, int sx, int sy) {
    if (!img.Existe()) return false;
    if (orvan_platform::BitBlt(hdc, rect.left, rect.top, rect.Width(), rect.Height(), img.RetornaHDC(), sx, sy,
                               orvan_platform::kSrcCopy))
        return true;
    // A visible mark where the frame should have appeared, and a note in the log for the first ones.
    LineaMarca(rect.TopLeft(), rect.BottomRight());
    int32_t n = ++fallosBlt;
    if (n <= kMaxBltErrorsLogged) {
        DString linea;
        linea.Dsprintf("Error in win32 BltBlt buffer swap %d,%d,%d,%d   lastErr=%u", rect.left, rect.top, rect.Width(),
                       rect.Height(), orvan_platform::GetLastError());
        RegistraComun(linea.c_str(), false);
    }
    return false;
}

bool IDC::Grava_Imangen(TImagenIG& img, const TRectIG& rect) {
    TRectIG r = rect;
    r.Normalize();
    img.rect = r;
    if (!img.CreaCompatible_a_HDC(hdc, r.Width(), r.Height())) return false;
    return orvan_platform::BitBlt(img.RetornaHDC(), 0, 0, r.Width(), r.Height(), hdc, r.left, r.top,
                                  orvan_platform::kSrcCopy);
}

// ---- Overlays --------------------------------------------------------------------------------------------

void IDC::Init_Over1() {
    if (UsandoOpenGL()) return;
    overlay = std::make_unique<TMetafileIG>();
    Graba_en_Metafile(*overlay);
}

void IDC::Init_Over1(TMetafileIG& m) {
    if (UsandoOpenGL()) return;
    Graba_en_Metafile(m);
}

void IDC::Fin_Over1() {
    if (UsandoOpenGL()) return;
    EndPaint();
}

void IDC::Fin_Over1(TMetafileIG&) {
    Fin_Over1();
}

void IDC::Graba_en_Metafile(TMetafileIG& m) {
    // The device in use is kept to come back to when the recording ends.
    BeginPaint(m.hdc, hdc);
}

void IDC::Fin_Grabacion_Metafile(TMetafileIG&) {
    EndPaint();
}

// ---- 3D context ------------------------------------------------------------------------------------------

void IDC::Stereo3DPrepareLeft() {
    if (!UsandoOpenGL()) return;
    const int half = int(width * 0.5);
    idcOpenGL->stereoEye = 1;
    idcOpenGL->SetViewport(TRectIG(0, 0, half, int(height)));
}

void IDC::Stereo3DPrepareRight() {
    if (!UsandoOpenGL()) return;
    const int half = int(width * 0.5);
    idcOpenGL->stereoEye = 2;
    idcOpenGL->SetViewport(TRectIG(half, 0, 2 * half, int(height)));
}

bool IDC::BeginOpenGL(const char* options, DString& err) {
    if (paint_mode != kPaintOpenGLBitmap && paint_mode != kPaintOpenGLWindow && paint_mode != kPaintOpenGLDevice) {
        err = "OpenGL-IDC config error";
        return false;
    }
    // A 3D context of another kind than OpenGL makes way for the OpenGL one.
    if (idc3d && !idcOpenGL) {
        if (!duplicate_source) delete idc3d;
        idc3d = nullptr;
        active3d = false;
    }
    bool ok = Crea_OpenGl_Driver(paint_mode, paint_window, options, err);
    if (!ok) {
        DString linea;
        linea.Dsprintf("IDC::BeginOpenGL Crea driver (%d) wnd (%d) err (%s)", paint_mode,
                       int(reinterpret_cast<intptr_t>(paint_window)), err.c_str());
        RegistraComun(linea.c_str(), true);
    }
    return ok;
}

bool IDC::Crea_OpenGl_Driver(int type, orvan_platform::Window* window, const char* options, DString& err) {
    switch (type) {
    case 2:
        opengl_mode = 2;
        break;
    case 3:
    case 5:
        opengl_mode = 1;
        break;
    case 4:
        opengl_mode = 3;
        break;
    default:
        break;
    }
    // The target: the off-screen image in mode 2 (drawn into an off-screen buffer of its size), the
    // window in mode 1, an off-screen buffer of the client size otherwise.
    void* target = opengl_mode == 2 ? static_cast<void*>(imagen) : static_cast<void*>(window);
    const TRectIG client = GetClientRect();
    std::unique_ptr<IDCOpenGL> viejo;
    bool reusado = idcOpenGL != nullptr;
    if (idcOpenGL && ((opengl_mode == 2 && openglTarget != target) || (opengl_mode == 1 && openglTarget != window))) {
        if (!duplicate_source) viejo.reset(idcOpenGL);
        idcOpenGL = nullptr;
        idc3d = nullptr;
        reusado = false;
    }
    bool ok = true;
    if (!idcOpenGL) {
        RegistraComun("IDC::Crea_OpenGl_Driver !idc_opengl, lo creamos", true);
        auto nuevo = std::make_unique<IDCOpenGL>();
        const int bits16 = 16, cualquiera = -1;
        if (opengl_mode == 2)
            ok = nuevo->SetDC(target, &bits16, nullptr, client, 1024, err, IDCOpenGL::kSurfaceBitmap, options);
        else if (opengl_mode == 3)
            ok = nuevo->SetDC(nullptr, &cualquiera, nullptr, client, 1024, err, IDCOpenGL::kSurfacePbuffer, options);
        else
            ok = nuevo->SetWindow(window, &bits16, nullptr, client, 1024, err, options);
        if (ok) {
            nuevo->SetDepthTest(false);
            nuevo->SetOrtho(false);
            idcOpenGL = nuevo.release();
            idc3d = idcOpenGL;
            second3d = false;
            openglTarget = target;
        }
    }
    active3d = false;
    viejo.reset();
    if (idcOpenGL && ok) idcOpenGL->BeginFrame();
    if (reusado && idcOpenGL &&
        (idcOpenGL->Viewport().Width() != client.Width() || idcOpenGL->Viewport().Height() != client.Height())) {
        idcOpenGL->SetSize(client.Width(), client.Height());
        idcOpenGL->PopModelView();
        idcOpenGL->SetOrtho(false);
    }
    return ok;
}

bool IDC::SwapOpenGL_To_Rasterizer() {
    if (opengl_mode != 3 || !idcOpenGL || !imagen) return false;
    idcOpenGL->Flush();
    return idcOpenGL->CopyToImage(*imagen) == 1;
}

void IDC::Flush() {
    if (UsandoOpenGL()) idc3d->Flush();
}
