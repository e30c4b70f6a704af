// IDCOpenGL: bitmaps as GL textures (made on first draw, kept in the bitmap), the texture record, the
// queue that deletes textures on the drawing thread, and bitmap drawing (see idc_opengl.h).
//
// Texture rows: every bitmap goes up top-down, so texel row 0 is the image's top row and texture
// coordinates are given in texels of the bitmap (the texture matrix scales them by 1/width, 1/height).
// When the driver refuses sides that are not powers of two, every later upload is padded (not
// stretched) to power-of-two sides, the image staying in the top-left corner; the texture matrix then
// scales by the padded sides.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/program_log.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"
#include "graphics/idc_opengl.h"
#include "platform/system_services.h"

namespace {

// GL_INVALID_VALUE: the answer of a driver that refuses a texture's sides.
constexpr int kErrValorInvalido = 1281;
// What CreateOpenGL answers when the upload could not be prepared.
constexpr int kErrPreparacion = 1234;
// Failed uploads and failed name requests written to the log; later ones only count.
constexpr int kMaxLogSubidas = 10;
constexpr int kMaxLogNombres = 20;
// Region textures stop halving their side below this.
constexpr int kLadoMinimoRegion = 500;

// Process-wide texture state, drawing thread only.
struct TEstadoTexturas {
    // Set once the driver has refused a side that is not a power of two. From then on CreateOpenGL
    // pads and SetTextureScale allows for it, until ResetTextureState.
    bool forzarPot2 = false;
    // True until the first bitmap with such a side has been tried; that one upload decides about
    // the padding.
    bool pruebaPendiente = true;
    int logSubidas = 0;
    int logNombres = 0;
    // Largest side found to work for region textures, -1 while not yet known.
    int ladoRegion = -1;
    bool texturas24 = false;
};
TEstadoTexturas estado;

// The deletion queue: any thread appends, the drawing thread empties it.
std::mutex colaLock;
std::vector<uint32_t> cola;
// Shares colaLock with the queue. While true, names handed in are dropped.
bool cerrando = false;

// A power of two has a single bit set: 8 & 7 is 0, while 6 & 5 is 4. The first test keeps out zero
// and negatives.
bool EsPot2(int v) {
    return v >= 1 && (v & (v - 1)) == 0;
}

// Doubles from desde until v is reached: from 1, 100 gives 128 and 64 stays 64. The stop at 2^30
// keeps the shift from overflowing.
int SiguientePot2(int v, int desde) {
    int p = desde;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

} // namespace

// ---- The texture record --------------------------------------------------------------------------------

void TTexturaIG::GenTexture(const TFuncionesOpenGL& gl) {
    // An existing name is kept, so uploading again replaces the image of the same texture.
    if (name) return;
    GLuint n = 0;
    gl.glGenTextures(1, &n);
    name = n;
    if (!name && estado.logNombres < kMaxLogNombres) {
        ++estado.logNombres;
        DString linea;
        linea.Dsprintf("Error, glGenTextures=0 errorGL %d, error %d", int(gl.glGetError()),
                       int(orvan_platform::GetLastError()));
        RegistraComun(linea.c_str(), false);
    }
}

// Deletes the name just when side is 0 or more; otherwise the record is merely cleared.
// CreateTextureForBitmap sets side to 0 before calling it for this reason.
void TTexturaIG::Release(const TFuncionesOpenGL& gl) {
    if (name && side >= 0) {
        GLuint n = name;
        gl.glDeleteTextures(1, &n);
    }
    side = -1;
    name = 0;
    kind = 0;
}

// Uploads a bitmap under the record's name and returns 0, the GL error, or kErrPreparacion when
// nothing was sent. width and height must be set beforehand. With spare, padding works on that
// copy; without it the bitmap itself is resized.
int TTexturaIG::CreateOpenGL(const TFuncionesOpenGL& gl, TDibIG& bitmap, int b, TDibIG* spare) {
    if (bitmap.Height() < 0 && flip) bitmap.SetYDirection(true, 0);
    GLenum internal = GL_RGB, format = GL_RGB, type = GL_UNSIGNED_BYTE;
    int bytesPixel = 3;
    if (b == 16) {
        type = GL_UNSIGNED_SHORT_5_6_5;
        bytesPixel = 2;
    } else if (b == 32) {
        internal = format = GL_RGBA;
        bytesPixel = 4;
    }
    // A mask goes up as alpha alone, whatever b asked for above.
    if (bitmap.mask) {
        internal = format = GL_ALPHA;
        type = GL_UNSIGNED_BYTE;
        bytesPixel = 1;
    }
    bits = b;
    TDibIG* fuente = &bitmap;
    // 100 x 60 becomes 128 x 64. The record takes the padded sides, because those are what the
    // texture really has. The negative height keeps the rows top-down.
    if (estado.forzarPot2) {
        int w2 = SiguientePot2(width, 1), h2 = SiguientePot2(height, 1);
        if (w2 != width || h2 != height) {
            if (spare) {
                if (!spare->Asigna(bitmap)) return kErrPreparacion;
                spare->mask = bitmap.mask;
                fuente = spare;
            }
            DString err;
            if (!fuente->Resize(w2, -h2, err, false, false)) return kErrPreparacion;
            width = w2;
            height = h2;
        }
    }
    // BindTexture blends with the source alpha, so colours already multiplied by it would be
    // darkened twice.
    fuente->Cancel_PreMultiplied();
    // The pixels must hold what glTexImage2D reads: width x height at the upload's pixel size, rows
    // padded to 4 bytes.
    if (width < 1 || height < 1 || !fuente->GetBits() || fuente->Width() < width || fuente->AHeight() < height ||
        fuente->Bits_Per_Pixel() != bytesPixel * 8 || fuente->LineSizeBytes() != TDibIG::ScanBytes(width, b))
        return kErrPreparacion;

    gl.glEnable(GL_TEXTURE_2D);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // A row of 5 pixels at 24 bits is 15 bytes but is stored in 16; this tells GL to skip the
    // filler.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Takes away an error left by earlier calls, so that the check after glTexImage2D does not
    // blame the upload for it. The calls after the wrap and filter settings serve the same end.
    gl.glGetError();
    if (clamp) {
        gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    gl.glGetError();
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The GL default for this filter expects mipmaps. None are uploaded, so without this line the
    // texture would be incomplete and not applied.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glGetError();
    // GL copies the pixels during the call, so the source may be changed or freed afterwards.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), width, height, 0, format, type, fuente->GetBits());
    int error = int(gl.glGetError());
    if (error != 0 && estado.logSubidas < kMaxLogSubidas) {
        ++estado.logSubidas;
        DString linea;
        linea.Dsprintf("glTexImage2D err=%d id=%u%s", error, name, estado.forzarPot2 ? " wFORCE_TEXTURES_2N2M" : "");
        RegistraComun(linea.c_str(), false);
        Warning_Orvandal(IDCOpenGL::kWarningTextura, linea.c_str(), 0);
    }
    gl.glDisable(GL_TEXTURE_2D);
    return error;
}

// ---- Process-wide state ---------------------------------------------------------------------------------

bool IDCOpenGL::ForcingPowerOfTwo() {
    return estado.forzarPot2;
}

void IDCOpenGL::SetUsarTexturas24(bool on) {
    estado.texturas24 = on;
}

// Puts the learned state back to its start but keeps the 24-bit setting, which is a choice of the
// program's. Queued names are forgotten without being deleted, and the queue accepts names again
// after a shutdown.
void IDCOpenGL::ResetTextureState() {
    bool t24 = estado.texturas24;
    estado = TEstadoTexturas();
    estado.texturas24 = t24;
    std::lock_guard<std::mutex> guard(colaLock);
    cola.clear();
    cerrando = false;
}

// May be called from any thread and makes no GL call itself. Name 0 is no texture and is ignored.
void IDCOpenGL::QueueTextureDelete(uint32_t name) {
    std::lock_guard<std::mutex> guard(colaLock);
    if (cerrando || !name) return;
    cola.push_back(name);
}

int IDCOpenGL::PendingTextureDeletes() {
    std::lock_guard<std::mutex> guard(colaLock);
    return int(cola.size());
}

// Call it on the drawing thread, as glDeleteTextures works on the current context. Without gl the
// names stay queued for a later call.
void IDCOpenGL::RunTextureDeletes() {
    std::lock_guard<std::mutex> guard(colaLock);
    if (cola.empty() || !gl) return;
    gl->glDeleteTextures(GLsizei(cola.size()), cola.data());
    cola.clear();
}

// Forgets the names without telling GL.
void IDCOpenGL::DropTextureDeletes() {
    std::lock_guard<std::mutex> guard(colaLock);
    cola.clear();
}

void IDCOpenGL::ShutdownTextures() {
    std::lock_guard<std::mutex> guard(colaLock);
    cerrando = true;
    cola.clear();
    cola.shrink_to_fit();
}

// ---- Bitmaps as textures --------------------------------------------------------------------------------

bool IDCOpenGL::CreateTextureForBitmap(TDibIG& bitmap, bool freePixels, bool keepAlpha) {
    if (!gl) return false;
    // Texture rows are top-down (see the top of the file).
    if (bitmap.Height() > 0) bitmap.SetYDirection(false, 0);
    int w = bitmap.Width(), h = bitmap.AHeight(), b = bitmap.Bits_Per_Pixel();
    if (w < 1 || h < 1 || !bitmap.GetBits()) return false;
    int bitsSubida = 16;
    TDibIG copia;
    TDibIG* preparado = &bitmap;
    if (bitmap.mask) {
        bitsSubida = 8;
    } else {
        if (b < 16) bitmap.ConvertDIB_Bits(estado.texturas24 ? 24 : 16, kFormato565);
        b = bitmap.Bits_Per_Pixel();
        if (b < 16) return false;
        // What goes up as plain 16-bit needs no copy. Everything else may need other channels or a
        // swap of red and blue, which must not reach the caller's pixels.
        if (estado.texturas24 || bitmap.Tiene_Alphas() || b >= 24) {
            if (!copia.Asigna(bitmap)) return false;
            // 16-bit pixels with alphas are widened to 32. When the caller does not blend they are
            // brought down to 24, and the texture then counts as one without alpha.
            if (b == 16) {
                if (bitmap.Tiene_Alphas()) {
                    copia.ConvertDIB_16_32(kFormato565);
                    if (!keepAlpha) {
                        const TColorIG blanco(255, 255, 255);
                        copia.ConvertDIB_32_24(&blanco);
                    }
                } else {
                    copia.ConvertDIB_16_24(kFormato565);
                }
            }
            // GL takes red first.
            if (copia.GetBGR()) {
                copia.Invierte_Rojo_Azul();
                copia.SetBGR(false);
            }
            if (copia.Height() > 0) copia.SetYDirection(false, 0);
            bitsSubida = copia.Bits_Per_Pixel();
            preparado = &copia;
        }
    }
    TTexturaIG rec;
    rec.name = bitmap.textureName;
    rec.GenTexture(*gl);
    rec.flip = false;
    rec.width = w;
    rec.height = h;
    TDibIG repuesto;
    // The spare is needed just when the caller's own bitmap goes up; copia is already private and
    // may be padded in place.
    int error = rec.CreateOpenGL(*gl, *preparado, bitsSubida, preparado == &bitmap ? &repuesto : nullptr);
    bool primeraNoPot2 = false;
    // Tested after the upload so that its error can be judged below. Cleared whatever the outcome,
    // so a later failure does not switch padding on.
    if (estado.pruebaPendiente && !(EsPot2(w) && EsPot2(h))) {
        estado.pruebaPendiente = false;
        primeraNoPot2 = true;
        DString linea;
        linea.Dsprintf("IDCOpenGL primera textura NOPOT2: %d x %d", w, h);
        RegistraComun(linea.c_str(), true);
    }
    // The driver refused the first such bitmap: padding is switched on for good and the same
    // bitmap is sent again.
    if (error == kErrValorInvalido && primeraNoPot2 && !estado.forzarPot2) {
        estado.forzarPot2 = true;
        RegistraComun("errT=1281 => Activando wFORCE_TEXTURES_2N2M", false);
        rec.width = w;
        rec.height = h;
        error = rec.CreateOpenGL(*gl, *preparado, bitsSubida, preparado == &bitmap ? &repuesto : nullptr);
    }
    if (error != 0) {
        // Makes Release really delete the name.
        rec.side = 0;
        rec.Release(*gl);
        return false;
    }
    // GL has its own copy by now. The sides were read at the start because the bitmap may no
    // longer give them.
    if (freePixels) bitmap.Deletea();
    // Counts the padded sides: 128 x 64 at 16 bits is 16384 bytes. The fields below keep the
    // image's own sides, with the height negative for top-down rows.
    bitmap.textureBytes = int32_t(int64_t(rec.height) * rec.width * bitsSubida / 8);
    bitmap.textureName = rec.name;
    bitmap.textureHasAlpha = bitsSubida == 32 || bitmap.mask;
    bitmap.textureWidth = w;
    bitmap.textureHeight = -h;
    if (bitmap.modifyObserver) bitmap.modifyObserver->DibModificado(&bitmap, bitmap.textureHasAlpha);
    return true;
}

// Makes the bitmap's texture current, creating it on first use. For a texture with alpha and blend
// set, it also sets blending, turns the depth test off and sets the colour to white, so callers
// set their colour afterwards.
bool IDCOpenGL::BindTexture(TDibIG& bitmap, bool freePixels, bool blend) {
    if (!gl) return false;
    if (bitmap.textureName && bitmap.textureGeneration != generation && surfaceKind != kSurfaceWindow) {
        // The name belongs to a context that is gone: forget it without deleting (it may now name
        // another texture of this context).
        bitmap.textureName = 0;
        bitmap.textureWidth = bitmap.textureHeight = 0;
        bitmap.textureBytes = 0;
    }
    if (!bitmap.textureName) {
        if (bitmap.Width() > kMaxBitmapSide || bitmap.AHeight() > kMaxBitmapSide) return false;
        if (!CreateTextureForBitmap(bitmap, freePixels, blend)) return false;
        bitmap.textureGeneration = generation;
    }
    // Already bound: returns without touching blending, colour or filter.
    if (boundTexture >= 1 && uint32_t(boundTexture) == bitmap.textureName) return true;
    gl->glEnable(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, bitmap.textureName);
    boundTexture = int32_t(bitmap.textureName);
    if (blend && bitmap.textureHasAlpha) {
        gl->glEnable(GL_BLEND);
        // A mask is weighted the other way round: 0 paints the colour in full and 255 leaves the
        // destination.
        if (bitmap.mask)
            gl->glBlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
        else
            gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        SetDepthTest(false);
        gl->glColor4f(1, 1, 1, 1);
        if (bitmap.mask) SetTextureFilter(false);
    }
    return true;
}

// Acts on the texture now bound, and GL keeps the filter with that texture, so it must follow
// BindTexture.
void IDCOpenGL::SetTextureFilter(bool linear) {
    GLint f = linear ? GL_LINEAR : GL_NEAREST;
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
}

// Lets coordinates be given in texels of the image. With padding on, a 100 x 60 bitmap is scaled
// by 128 x 64, so texel 50 lands at 50/128.
void IDCOpenGL::SetTextureScale(int w, int h) {
    if (estado.forzarPot2 && !(EsPot2(w) && EsPot2(h))) {
        // The texture was padded to these sides.
        w = SiguientePot2(w, 1);
        h = SiguientePot2(h, 1);
    }
    SetTextureMatrixScale(w, h);
}

void IDCOpenGL::EndTexturaIG(TTexturaIG& record) {
    if (record.kind == 2) {
        gl->glDisable(GL_TEXTURE_2D);
        if (record.blended) {
            SetBlend(false);
            SetDepthTest(true);
        }
    }
    // Makes the next BindTexture bind afresh, since the state left here is not one it knows.
    boundTexture = -1;
}

// ---- Bitmap drawing -------------------------------------------------------------------------------------

bool IDCOpenGL::DrawBitmapOK(const TRectIG& dst, const TRectIG& src, TDibIG& dib, const TColorIG* tint, int alpha) {
    if (dst.Width() == 0 || dst.Height() == 0 || !BindTexture(dib, false, true)) return false;
    if (tint) {
        TColorIG c = *tint;
        c.SetAlpha(255);
        SetColor(&c);
    } else {
        gl->glColor4f(1, 1, 1, alpha < 0 ? 1.0f : float(alpha) * (1.0f / 255.0f));
        // A texture with alpha has had its blending set by BindTexture; an opaque one needs it
        // just for a partial alpha.
        if (alpha >= 0 && alpha < 255 && !dib.textureHasAlpha) SetBlend(true);
    }
    // Right side first, then left, as the strip needs: triangles 0-1-2 and 1-2-3 share an edge.
    // The texture corners below follow the same order.
    const int16_t v[12] = {int16_t(dst.right), int16_t(dst.bottom), 0, int16_t(dst.right), int16_t(dst.top), 0,
                           int16_t(dst.left),  int16_t(dst.bottom), 0, int16_t(dst.left),  int16_t(dst.top), 0};
    const int16_t t[8] = {int16_t(src.right), int16_t(src.bottom), int16_t(src.right), int16_t(src.top),
                          int16_t(src.left),  int16_t(src.bottom), int16_t(src.left),  int16_t(src.top)};
    SetTextureScale(dib.Width(), dib.AHeight());
    SetArrays(v, GL_SHORT, nullptr, t, GL_SHORT);
    static const GLushort indices[4] = {0, 1, 2, 3};
    gl->glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, indices);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    gl->glDisable(GL_TEXTURE_2D);
    DisableTextureAndBlend();
    return true;
}

// ---- Region textures of 3D objects ----------------------------------------------------------------------

bool IDCOpenGL::CreateRegionTexture(TDibIG& bitmap, const TRectIG* region, TTexturaIG& record, int bits, DString& err) {
    if (!gl) return false;
    if (colorDepth < 16) {
        err = "Error: Textures need 16 color bits or more!";
        return false;
    }
    if (bits == -1) bits = colorDepth;
    record.GenTexture(*gl);
    record.kind = 2;
    TRectIG r = bitmap.Rect();
    if (region) {
        // The region is cut to the bitmap, so it may reach beyond it but has to overlap it.
        TRectIG i(std::max(r.left, region->left), std::max(r.top, region->top), std::min(r.right, region->right),
                  std::min(r.bottom, region->bottom));
        if (i.left >= i.right || i.top >= i.bottom) {
            err = "TextureError: No rect intersection";
            return false;
        }
        r = i;
    }
    if (r.Width() < 1 || r.Height() < 1 || !bitmap.GetBits()) {
        err = "TextureError: No rect intersection";
        return false;
    }
    record.width = r.Width();
    record.height = r.Height();
    // Distance from the region's bottom to the bitmap's: height 100 and bottom 80 give 20.
    record.srcYOffset = bitmap.AHeight() - r.bottom;
    bool aprendido = false;
    // The limit comes from maxTextureSide, else from the side found earlier, else from the driver,
    // with 1024 if it gives none. aprendido marks the last case, in which the value may still
    // prove too large.
    int lado = maxTextureSide;
    if (lado <= 0) lado = estado.ladoRegion;
    if (lado <= 0) {
        GLint m = 0;
        gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m);
        lado = m > 0 ? m : 1024;
        aprendido = true;
    }
    // Converts and uploads a scratch image; the caller's bitmap must not be passed, since this
    // changes it in place.
    auto sube = [&](TDibIG& img) -> int {
        if (bits == 16)
            img.ConvertDIB_Bits(16, kFormato565);
        else if (bits == 32)
            img.ConvertDIB_Bits(32, kFormato565);
        else
            img.ConvertDIB_Bits(24, kFormato565);
        if (img.GetBGR()) {
            img.Invierte_Rojo_Azul();
            img.SetBGR(false);
        }
        return record.CreateOpenGL(*gl, img, img.Bits_Per_Pixel(), nullptr);
    };
    const int w = r.Width(), h = r.Height();
    if (EsPot2(w) && EsPot2(h) && w >= 16 && h >= 16 && w <= lado && h <= lado) {
        record.side = w;
        record.scale = 1.0;
        record.srcX = r.left;
        record.srcY = r.top;
        TDibIG trozo;
        if (!bitmap.Copia_Trozo(trozo, r)) {
            err = "Undefined Error creating the texture tr=4";
            return false;
        }
        int e = sube(trozo);
        if (e != 0 && e != kErrValorInvalido && e != 1283) {
            err.Dsprintf("Texture error %d", e);
            return false;
        }
        return true;
    }
    for (;;) {
        // A 300 x 200 region gets a square of 512. One of 3000 x 1000 with a limit of 2048 gets
        // 2048.
        int side = std::min(SiguientePot2(std::max(w, h), 1), lado);
        // The region goes into an r x r image, scaled down when it is larger; that image is what is
        // uploaded, with its own sides.
        TDibIG img;
        if (!img.Crea(side, -side, 24, 0, nullptr, false)) {
            err = "Undefined Error creating the texture tr=5";
            return false;
        }
        img.SetAllPixels(TColorIG(128, 128, 128));
        // The larger ratio makes both sides fit, and the floor of 1 prevents enlarging. For 3000 x
        // 1000 in 2048 it is about 1.465, which gives 2048 x 682 and a scale of about 0.683.
        double escala = std::max(double(w) / side, double(h) / side);
        if (escala < 1.0) escala = 1.0;
        int dw = std::max(1, int(w / escala)), dh = std::max(1, int(h / escala));
        TDibIG trozo;
        if (!bitmap.Copia_Trozo(trozo, r) ||
            !img.StretchDIBits(TRectIG(0, side - dh, dw, side), TRectIG(0, 0, w, h), trozo)) {
            err = "Undefined Error creating the texture tr=5";
            return false;
        }
        record.side = side;
        record.scale = 1.0 / escala;
        record.srcX = r.left;
        record.srcY = r.top;
        record.width = side;
        record.height = side;
        int e = sube(img);
        if (e == 0) {
            // Remembered after a success alone, so later regions start from a side the driver has
            // accepted.
            if (aprendido) estado.ladoRegion = lado;
            return true;
        }
        // Halves a limit that came from the driver and tries again: 2048, 1024, 512, and then it
        // gives up, as 256 is below the minimum.
        if (e == kErrValorInvalido && aprendido && lado / 2 >= kLadoMinimoRegion) {
            lado /= 2;
            continue;
        }
        err.Dsprintf("Texture error %d", e);
        return false;
    }
}

// Draws src0 through the matrix, which takes texel positions to the destination; dst is used just
// when there is no matrix.
void IDCOpenGL::DrawBitmapTransformed(const TRectIG& dst, const TRectIG& src0, TDibIG& dib,
                                      const TAdvStetchDIBitsData& data, const TColorIG* tint) {
    if (dib.Width() <= 1) return;
    if (!data.matrix) {
        // Only a fixed-point transform: drawn into the destination rectangle.
        DrawBitmap(dst, src0, dib, tint, (data.flags & TAdvStetchDIBitsData::kAlpha) ? data.alpha : -1);
        return;
    }
    if (!BindTexture(dib, false, true)) return;
    TRectIG src = src0;
    // The grown rectangle serves both for the corners and for the texture coordinates, so the
    // picture keeps its scale and place and merely gains a border.
    if (dib.Width() > 32) {
        // One more texel on each side with room, so that filtering at the edges sees the neighbours.
        if (src.left > 0) --src.left;
        if (src.top > 0) --src.top;
        if (src.right < dib.Width()) ++src.right;
        if (src.bottom < dib.AHeight()) ++src.bottom;
    }
    const vector2D esquinas[4] = {vector2D(src.left, src.top), vector2D(src.left, src.bottom),
                                  vector2D(src.right, src.bottom), vector2D(src.right, src.top)};
    float v[12];
    for (int i = 0; i < 4; ++i) {
        vector2D q = data.matrix->Transform(esquinas[i]);
        v[i * 3] = float(q.x);
        v[i * 3 + 1] = float(q.y);
        v[i * 3 + 2] = 0.0f;
    }
    int alpha = 255;
    if (data.flags & TAdvStetchDIBitsData::kAlpha) {
        SetBlend(true);
        alpha = std::clamp(data.alpha, 0, 255);
    }
    // Set after BindTexture, which may have made the colour white. Without a tint, white leaves
    // the bitmap's own colours.
    TColorIG c = tint ? *tint : TColorIG(255, 255, 255);
    c.SetAlpha(alpha);
    SetColor(&c);
    const int16_t t[8] = {int16_t(src.left),  int16_t(src.top),    int16_t(src.left),  int16_t(src.bottom),
                          int16_t(src.right), int16_t(src.bottom), int16_t(src.right), int16_t(src.top)};
    SetTextureScale(dib.Width(), dib.AHeight());
    SetArrays(v, GL_FLOAT, nullptr, t, GL_SHORT);
    // Two triangles sharing the diagonal from the first to the third corner, in the order of
    // esquinas.
    static const GLubyte indices[6] = {0, 1, 2, 0, 2, 3};
    gl->glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, indices);
    gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl->glDisableClientState(GL_VERTEX_ARRAY);
    DisableTextureAndBlend();
}
