// The drawing context's clip stack and bitmap drawing: plain, transparent (alpha plane or key colour),
// tinted alpha masks, global alpha, transforms and EXIF orientation, and the line-style patterns tiled
// along a band (see idc.h).
//
// Bitmaps are drawn by the rasterizer from a second rasterizer wrapped around the bitmap's own 16-bit
// pixels; a bitmap of another depth or row order is converted in place first (to top-down 16 bits with a
// premultiplied alpha plane), unless it is marked as one that must keep its depth. On the device the same
// blits run on a rasterizer over the device's pixels. An 8-bit alpha mask (255 opaque) is drawn in its
// tint through a transparency plane made from it in the context's byte buffer; so is an unmarked 8-bit
// grey coverage image (0 full ink) drawn with a tint.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/idc_base3d.h"
#include "graphics/imagen.h"
#include "graphics/line_styles.h"
#include "graphics/matrix.h"
#include "graphics/rasterizer16.h"
#include "platform/device_context.h"

namespace {

constexpr uint32_t kSinColor = 0xFFFFFFFFu;
// EXIF orientations: turned half, a quarter clockwise, a quarter anticlockwise.
constexpr int kOrientacion180 = 3;
constexpr int kOrientacion90 = 6;
constexpr int kOrientacion270 = 8;
// A transparency byte: the pixel is not drawn.
constexpr uint8_t kTransparente = 255;

// Whether the last BitBlt of any context succeeded.
std::atomic<bool> ultimoBitBltOk{true};

// The whole target, for blits whose transform may reach anywhere.
const TRectIG kTodo(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2);

// Asks the bitmap to ready the part to paint for a drawing of dst's size: a vector image renders at
// that size and may change the source rectangle.
bool PreparaParaPintar(TDibIG& bmp, const TRectIG& dst, TRectIG& src) {
    return bmp.PrepareToPaint(std::abs(dst.Width()), std::abs(dst.Height()), src);
}

// Wraps the bitmap's pixels as a 16-bit source, converting them first when needed. False when the
// bitmap has no pixels, must keep its depth, or could not be brought to 16 bits.
bool Envuelve(TDibIG& bmp, TRasterizerZVK16& src) {
    if (!bmp.GetBits() || bmp.Width() < 1) return false;
    if (bmp.Bits_Per_Pixel() != 16 || bmp.Height() > 0) {
        if (bmp.keepDepth) return false;
        bmp.SetYDirection(false, 0);
        bmp.ConvertDIB_16xAlpha(true);
        bmp.SetYDirection(false, 0);
        if (bmp.modifyObserver) bmp.modifyObserver->DibModificado(&bmp, true);
        if (bmp.Bits_Per_Pixel() != 16 || bmp.Height() > 0 || !bmp.GetBits()) return false;
    }
    return TRasterizerZVK16::Init16Bpp(src, bmp.Width(), bmp.AHeight(), kFormato565,
                                       reinterpret_cast<uint16_t*>(bmp.GetBits()), 16);
}

// Source to destination: about the centres, scaled by the mean of the two ratios and turned as the
// orientation says (the source's sides exchanged for the quarter turns).
bool MatrizOrientacion(const TRectIG& dst, const TRectIG& src, int o, TMatriz3& out) {
    const double sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    if (sw == 0.0 || sh == 0.0) return false;
    const bool cuarto = o == kOrientacion90 || o == kOrientacion270;
    const double escala = cuarto ? (dh / sw + dw / sh) / 2.0 : (dh / sh + dw / sw) / 2.0;
    double angulo = 0.0;
    if (o == kOrientacion180)
        angulo = kPi;
    else if (o == kOrientacion90)
        angulo = kPi / 2.0;
    else if (o == kOrientacion270)
        angulo = -kPi / 2.0;
    const TPointIG cd = dst.Centro(), cs = src.Centro();
    out = TMatriz3::Translation(vector2D(cd.x, cd.y));
    out *= TMatriz3(escala);
    out *= TMatriz3::Rotation(angulo);
    out *= TMatriz3::Translation(vector2D(-cs.x, -cs.y));
    return true;
}

} // namespace

// ---- Clip stack ----------------------------------------------------------------------------------------

void IDC::SetClipRect(const TRectIG& r) {
    if (UsandoIDC3D())
        idc3d->SetClipRect(r.left, r.right, r.bottom, r.top);
    else if (rasterizer)
        rasterizer->SelectClipRect(r);
}

void IDC::PushClipRect(const TRectIG& r) {
    if (!clip_rect.EsVacio() || clip_stack.Count() > 0) {
        clip_stack.Inserta(&clip_rect);
        TRectIG comun;
        if (!Interseccion_Rect(clip_rect, r, comun) || comun.Width() <= 0 || comun.Height() <= 0)
            comun = TRectIG(0, 0, 0, 0);
        clip_rect = comun;
    } else {
        clip_rect = r;
    }
    SetClipRect(clip_rect);
}

void IDC::PopClipRect() {
    if (clip_stack.Count() == 0) {
        ClearClipRect();
        return;
    }
    clip_rect = *clip_stack.Ultimo();
    clip_stack.Elimina(clip_stack.Count() - 1);
    SetClipRect(clip_rect);
}

void IDC::ClearClipRect() {
    clip_rect = TRectIG(0, 0, 0, 0);
    clip_stack.Vacia();
    if (UsandoIDC3D())
        idc3d->ClearClipRect();
    else if (rasterizer)
        rasterizer->Fin_SelectClipRect();
}

bool IDC::GetClipRect(TRectIG& out) const {
    out = clip_rect;
    return !clip_rect.EsVacio();
}

// ---- Device copies -------------------------------------------------------------------------------------

bool IDC::BitBlt(const TRectIG& dst, TImagenIG& img, const TPointIG& src, int) {
    if (!img.Existe()) return false;
    const bool ok = orvan_platform::BitBlt(hdc, dst.left, dst.top, dst.Width(), dst.Height(), img.RetornaHDC(), src.x,
                                           src.y, orvan_platform::kSrcCopy);
    ultimoBitBltOk = ok;
    return ok;
}

bool IDC::LastBitBltOk() {
    return ultimoBitBltOk.load();
}

bool IDC::StretchBlt(const TRectIG& dst, const TRectIG& src, TImagenIG& img, uint32_t rop) {
    const TRasterizerZVK16s* origen = img.GetRasterizer();
    if (rop != kRopCopia || !origen) return false;
    bool ok = false;
    DibujaEnDispositivo(dst, [&](TRasterizerZVK16s& r) { ok = r.Blt(dst, src, *origen, nullptr); });
    return ok;
}

bool IDC::DibujaBitmap(const TRectIG& changed, const std::function<bool(TRasterizerZVK16s&)>& draw) {
    if (rasterizer) return draw(*rasterizer);
    bool ok = false;
    TRectIG caja = changed;
    caja.Normalize();
    DibujaEnDispositivo(caja, [&](TRasterizerZVK16s& r) { ok = draw(r); });
    return ok;
}

// ---- Bitmaps -------------------------------------------------------------------------------------------

bool IDC::StretchDIBits(const TRectIG& dst, const TRectIG& srcPedido, TDibIG& bmp, uint32_t rop) {
    TRectIG src = srcPedido;
    if (!PreparaParaPintar(bmp, dst, src)) return false;
    if (bmp.mask) {
        TAdvStetchDIBitsData d;
        d.flags = TAdvStetchDIBitsData::kTinte;
        d.tint_color = bmp.foreground;
        d.alpha = 255;
        return StretchDIBits_Adv(dst, src, bmp, &d);
    }
    return StretchDIBits_Simple(dst, src, bmp, rop);
}

bool IDC::StretchDIBits_Simple(const TRectIG& dst, const TRectIG& src, TDibIG& bmp, uint32_t rop) {
    if (UsandoIDC3D() && !bmp.EsDinamico()) {
        idc3d->DrawBitmap(dst, src, bmp, nullptr, -1);
        return true;
    }
    if (rop != kRopCopia) return false;
    if (bmp.Tiene_Alphas()) return StretchDIBits_Transparent_PRIV(dst, src, bmp, nullptr);
    TRasterizerZVK16 origen;
    if (!Envuelve(bmp, origen)) return false;
    const uint8_t* plano = bmp.GetAlphaBuffer();
    return DibujaBitmap(dst, [&](TRasterizerZVK16s& r) { return r.Blt(dst, src, origen, plano); });
}

bool IDC::StretchDIBits_Transparent_PRIV(const TRectIG& dst, const TRectIG& srcPedido, TDibIG& bmp,
                                         const TColorIG* key) {
    TRectIG src = srcPedido;
    if (!PreparaParaPintar(bmp, dst, src)) return false;
    if (UsandoIDC3D() && !bmp.EsDinamico()) {
        idc3d->DrawBitmap(dst, src, bmp, nullptr, -1);
        return true;
    }
    if (bmp.Bits_Per_Pixel() == 32) bmp.Set_PreMultiplied();
    TRasterizerZVK16 origen;
    if (!Envuelve(bmp, origen)) return false;
    const uint8_t* plano = bmp.GetAlphaBuffer();
    if (key && !(plano = PlanoDeClave(bmp, src, *key, plano))) return false;
    return DibujaBitmap(dst, [&](TRasterizerZVK16s& r) { return r.Blt(dst, src, origen, plano); });
}

const uint8_t* IDC::PlanoDeClave(const TDibIG& bmp, const TRectIG& src, TColorIG key, const uint8_t* plano) {
    // The key colour becomes transparent through a plane of the bitmap's layout, filled only over the
    // source rectangle and the one pixel around it that the blitter may reach: the patches of a
    // nine-slice background then cost the bitmap's area once, not nine times.
    const int w = bmp.Width(), h = bmp.AHeight(), stride = TDibIG::ScanBytes(w, 16) / 2;
    const int64_t bytes = int64_t(stride) * h;
    if (bmp.Bits_Per_Pixel() != 16 || !bmp.GetBits() || bytes > INT32_MAX - 16) return nullptr;
    uint8_t* nuevo = SetBufferAuxW(int(bytes));
    if (!nuevo) return nullptr;
    TRectIG zona = src;
    zona.Normalize();
    const int x0 = std::max(zona.left - 1, 0), x1 = std::min(zona.right + 1, w);
    const int y0 = std::max(zona.top - 1, 0), y1 = std::min(zona.bottom + 1, h);
    const uint16_t clave = key.Col16bits_565();
    const uint16_t* px = reinterpret_cast<const uint16_t*>(bmp.GetBits());
    for (int y = y0; y < y1; ++y) {
        const int64_t fila = int64_t(y) * stride;
        for (int64_t i = fila + x0; i < fila + x1; ++i)
            nuevo[i] = px[i] == clave ? kTransparente : (plano ? plano[i] : 0);
    }
    return nuevo;
}

bool IDC::StretchDIBits_Adv(const TRectIG& dst, const TRectIG& srcPedido, TDibIG& bmp,
                            const TAdvStetchDIBitsData* data) {
    if (!data || data->flags == 0) return StretchDIBits(dst, srcPedido, bmp, kRopCopia);
    TRectIG src = srcPedido;
    if (!PreparaParaPintar(bmp, dst, src)) return false;
    int flags = data->flags;
    TColorIG tinte = data->tint_color;
    const TMatriz3* matriz = data->matrix;
    TMatriz3 orientacion;
    if ((flags & TAdvStetchDIBitsData::kOrientacion) && bmp.GetOrientation() > 1 && !matriz &&
        MatrizOrientacion(dst, src, bmp.GetOrientation(), orientacion))
        matriz = &orientacion;
    if (bmp.mask) {
        flags |= TAdvStetchDIBitsData::kTinte;
        if (bmp.foreground.col != kSinColor) tinte = bmp.foreground;
    }
    const bool tinta = (flags & TAdvStetchDIBitsData::kTinte) != 0;
    // 257 multiplies the bitmap into the destination (relief shading); other values blend.
    const int alpha = !(flags & TAdvStetchDIBitsData::kAlpha)             ? 255
                      : data->alpha == TRasterizerZVK16::kAlphaMultiplica ? TRasterizerZVK16::kAlphaMultiplica
                                                                          : std::clamp(data->alpha, 0, 255);
    if (UsandoIDC3D()) {
        if (matriz) {
            TAdvStetchDIBitsData d = *data;
            d.flags = flags;
            d.matrix = const_cast<TMatriz3*>(matriz);
            idc3d->DrawBitmapTransformed(dst, src, bmp, d, tinta ? &tinte : nullptr);
        } else {
            idc3d->DrawBitmap(dst, src, bmp, tinta ? &tinte : nullptr,
                              (flags & TAdvStetchDIBitsData::kAlpha) ? alpha : -1);
        }
        return true;
    }
    // Without a matrix the software blit keys the colour out; it has no opacity of its own.
    if ((flags & TAdvStetchDIBitsData::kTransparente) && !matriz && !data->matrix_int && !tinta && !bmp.Tiene_Alphas())
        return StretchDIBits_Transparent_PRIV(dst, src, bmp, &data->key_color);
    if (!matriz && !data->matrix_int && !tinta) return StretchDIBits_Simple(dst, src, bmp, kRopCopia);

    TRasterizerZVK16 origen;
    const uint8_t* plano = nullptr;
    // A grey bitmap drawn in a tint without the mask mark is a coverage image (0 full ink, 255 none),
    // as the text renderers' glyphs are; it is never converted, so it can be drawn again.
    const bool cobertura = !bmp.mask && tinta && bmp.Bits_Per_Pixel() == 8;
    if ((bmp.mask || cobertura) && bmp.Bits_Per_Pixel() == 8) {
        // Pixels (never read in tint mode, but the source must have some) and the transparency plane,
        // both with the rows of a 16-bit bitmap.
        const int w = bmp.Width(), h = bmp.AHeight(), stride = TDibIG::ScanBytes(w, 16) / 2;
        const int fila8 = TDibIG::ScanBytes(w, 8);
        const int64_t n = int64_t(stride) * h;
        if (w < 1 || h < 1 || n * 3 > INT32_MAX - 16 || !bmp.GetBits()) return false;
        uint8_t* buf = SetBufferAuxW(int(n * 3));
        if (!buf) return false;
        std::memset(buf, 0, size_t(n * 2));
        uint8_t* t = buf + n * 2;
        const uint8_t* bits = bmp.GetBits();
        for (int y = 0; y < h; ++y) {
            const uint8_t* fila = bits + int64_t(bmp.Height() > 0 ? h - 1 - y : y) * fila8;
            for (int x = 0; x < w; ++x)
                t[int64_t(y) * stride + x] = cobertura ? fila[x] : uint8_t(255 - fila[x]);
        }
        origen.Init16(w, h, kFormato565, reinterpret_cast<uint16_t*>(buf));
        origen.SetTextColor(tinte, true);
        plano = t;
    } else {
        if (bmp.Bits_Per_Pixel() == 32) bmp.Set_PreMultiplied();
        if (!Envuelve(bmp, origen)) return false;
        plano = bmp.GetAlphaBuffer();
        if (bmp.mask && tinta) origen.SetTextColor(tinte, true);
        // The key colour is keyed out under a matrix or an opacity too, as the plain transparent draw does.
        if ((flags & TAdvStetchDIBitsData::kTransparente) && !bmp.Tiene_Alphas() && !bmp.mask &&
            !(plano = PlanoDeClave(bmp, matriz || data->matrix_int ? bmp.Rect() : src, data->key_color, plano)))
            return false;
    }
    const TMatriz3int* entera = data->matrix_int;
    return DibujaBitmap(matriz || entera ? kTodo : dst, [&](TRasterizerZVK16s& r) {
        if (entera) {
            TRectIG d = dst, s = src;
            d.Normalize();
            return r.BltMatrix2(d, s, origen, *entera, plano, alpha);
        }
        if (matriz) return r.BltMatrix(dst, src, origen, *matriz, plano, alpha);
        return r.Blt(dst, src, origen, plano);
    });
}

// ---- Line-style patterns -------------------------------------------------------------------------------

void IDC::LineHorizBmp(const TPointIG* p, int style, TDibIG* pattern) {
    if (!p) return;
    const int ancho = std::max(pen_width_cache, 1);
    if (style < 7) {
        if (!UsandoIDC3D()) pattern = nullptr;
    } else if (!pattern) {
        pattern = TStandardIDCStyles::GetInstance().GetStyleBitmap(style, ancho);
    }
    if (!pattern || pattern->AHeight() < 1 || pattern->Width() < 1) {
        Line(p[0], p[1], 0);
        return;
    }
    TRectIG banda(p[0].x, p[0].y - ancho / 2, p[1].x, p[0].y + ancho / 2);
    banda.Normalize();
    if (banda.bottom == banda.top) ++banda.bottom;
    TRectIG recorte = banda;
    recorte.Inflate(1, 1);
    PushClipRect(recorte);
    const int tesela = std::max(1, int(double(ancho) / pattern->AHeight() * pattern->Width()));
    TAdvStetchDIBitsData d;
    d.flags = TAdvStetchDIBitsData::kTinte;
    d.tint_color = pen_color_cache;
    d.alpha = 255;
    // Only the tiles inside the clip in force are drawn.
    TRectIG visible = banda;
    if (!clip_rect.EsVacio() && !Interseccion_Rect(banda, clip_rect, visible)) visible.right = visible.left;
    const TRectIG origen = pattern->Rect();
    if (visible.right > visible.left && !(clip_rect.EsVacio() && clip_stack.Count() > 0)) {
        const int64_t primera = banda.left + (int64_t(visible.left) - banda.left) / tesela * tesela;
        for (int64_t x = primera; x < visible.right; x += tesela)
            StretchDIBits_Adv(TRectIG(int32_t(x), banda.top, int32_t(x + tesela), banda.bottom), origen, *pattern, &d);
    }
    PopClipRect();
}
