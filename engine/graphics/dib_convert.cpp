// TDibIG depth conversions: the dispatcher ConvertDIB_Bits, one converter per pair of depths, RGB565
// with a transparency plane for software drawing, grey and coverage masks, alpha clean-up and the
// exchange of red and blue.
//
// Conversions to 16 bits read a 24- or 32-bit pixel in the order its BGR flag names; conversions from 16
// bits write blue first and mark the new storage so. Each in-place converter copies the pixels aside, empties the
// storage through the virtual Deletea and builds the new own-memory storage row by row, so a bitmap is never left half
// converted; the name and the premultiplied flag survive.
#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "base/threads.h"
#include "graphics/dib.h"
#include "graphics/exif.h"

namespace {

// (11 R + 16 G + 5 B) >> 5: the quick grey of a colour.
int MediaGrisQuick(int r, int g, int b) {
    // The weights add up to 32, so the shift by 5 divides by their sum and inputs of 0 to 255 give
    // 0 to 255. The colour (200, 100, 50) gives 2200 + 1600 + 250 = 4050, and 4050 >> 5 is 126.
    return (11 * r + 16 * g + 5 * b) >> 5;
}
// 0.30 R + 0.59 G + 0.11 B, each product truncated.
int MediaGris(int r, int g, int b) {
    return int(0.30 * r) + int(0.59 * g) + int(0.11 * b);
}

// A 24- or 32-bit pixel packed into 16 bits; blueFirst says which of its first and third bytes is blue.
uint16_t Word16(const uint8_t* p, bool blueFirst, bool f555) {
    int r = blueFirst ? p[2] : p[0], g = p[1], b = blueFirst ? p[0] : p[2];
    if (f555) return uint16_t(((r & 0xF8) << 7) | ((g >> 3) << 5) | (b >> 3));
    // Low bits are cut, not rounded. For r 200, g 100, b 50 the fields are 0xC800, 0x0320 and
    // 0x0006, which combine to 0xCB26.
    return uint16_t(((r & 0xF8) << 8) | ((g >> 2) << 5) | (b >> 3));
}

// The converters' pixel walk: w x h pixels from src (rows srcStride apart, srcBytes a pixel) into dst (rows
// dstStride apart, dstBytes a pixel), pixel(p, q) converting one. A template, so that each converter's
// loop compiles as if written out.
template <class Pixel>
void PorPixel(const uint8_t* src, int srcStride, int srcBytes, uint8_t* dst, int dstStride, int dstBytes, int w, int h,
              Pixel pixel) {
    for (int y = 0; y < h; y++) {
        // Row starts are computed from y in 64 bits, so padding at a row's end is skipped and a
        // large bitmap cannot overflow an int product.
        const uint8_t* p = src + int64_t(y) * srcStride;
        uint8_t* q = dst + int64_t(y) * dstStride;
        for (int x = 0; x < w; x++, p += srcBytes, q += dstBytes)
            pixel(p, q);
    }
}

} // namespace

// Moves the bitmap's contents into s and empties the bitmap. The checks and the allocation come
// first, so a false return leaves the bitmap as it was; after true, the caller must go on to
// CreaDesdeScratch, since the pixels then exist only in s.
bool TDibIG::TomaScratch(int bits, TScratch& s, bool keepExif) {
    uint8_t* src = GetBits();
    if (!src || Bits_Per_Pixel() != bits) return false;
    s.width = Width();
    s.height = Height();
    s.stride = ScanBytes(s.width, bits);
    // The height is signed, its sign giving the row direction, so the byte count uses its absolute
    // value, widened first so that negating it cannot overflow.
    int64_t n = int64_t(s.stride) * std::abs(int64_t(s.height));
    if (n > BufferBytes()) return false;
    s.pixels.reset(new (std::nothrow) uint8_t[size_t(n > 0 ? n : 1)]);
    if (!s.pixels) return false;
    std::memcpy(s.pixels.get(), src, size_t(n));
    s.planeStride = ScanBytes(s.width, 16) / 2;
    // The plane is moved out before Deletea runs, so it outlives the old storage. It holds one
    // byte a pixel in rows of planeStride, half the bytes of a 16-bit row.
    s.plane = std::move(alphaPlane);
    s.bgr = bgrOrder;
    if (keepExif) {
        s.exif = exif;
        s.ownsExif = ownsExif;
        // With the pointer cleared, Deletea cannot reach the record that s now carries; ownsExif
        // goes back to true, the state DeleteExif also leaves beside a null record.
        exif = nullptr;
        ownsExif = true;
    }
    Deletea();
    return true;
}

bool TDibIG::CreaDesdeScratch(TScratch& s, int bits, int order) {
    bool ok = Crea(s.width, s.height, bits, order, nullptr, false);
    // The record goes back whether or not Crea succeeded, which is why its result is held in ok
    // until the end. Clearing s.exif then leaves the bitmap as the only holder.
    if (s.exif) {
        UseThisExif(s.exif, s.ownsExif);
        s.exif = nullptr;
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------------
// Dispatchers

void TDibIG::ConvertDIB_Bits(int t, int f) {
    // ConvertDIB_16xAlpha holds this same lock while it calls here, so the lock has to allow a
    // second entry by the thread that owns it.
    TCriticalSectionZVKEntra lock(&BitmapLock());
    int s = Bits_Per_Pixel();
    if (!GetBits()) return;
    if (s == t) {
        // At equal depth the one case with work to do is 565 to 555. Nothing here records that it
        // was done, so the pixels must be 565 on entry: a second call would shift red and green
        // again.
        if (s == 16 && mem && f == kFormato555) {
            uint8_t* p = GetBits();
            int64_t n = std::min<int64_t>(BitsSize(), BufferBytes()) / 2;
            for (int64_t i = 0; i < n; i++) {
                uint16_t w = LoadLE16(p + 2 * i);
                // Blue stays in the low five bits; red and green move down one and the mask 0x7FE0
                // drops green's lowest bit. Full green 0x07E0 becomes 0x03F0 after the shift and
                // 0x03E0 after the mask.
                StoreLE16(p + 2 * i, uint16_t((w & 0x1F) | ((w >> 1) & 0x7FE0)));
            }
        }
        return;
    }
    if (s <= 8) {
        if (t == 16 || t == 24) {
            TDibIG temp;
            ConvierteDIB_Pal_24o16(temp, t, f);
            if (!temp.GetBits()) return;
            // Swap carries the name and the flag along with the pixels, so both are saved first
            // and put back on the new contents.
            TStringNomFitx name = nombre;
            bool pm = premultiplied;
            Swap(temp);
            nombre = name;
            premultiplied = pm;
        } else if (t == 32) {
            ConvierteDIB_Pal_32(255);
        }
    } else if (s == 16) {
        if (t == 24) ConvertDIB_16_24(f);
        if (t == 32) ConvertDIB_16_32(f);
    } else if (s == 24) {
        if (t == 16) ConvertDIB_24_16(f);
        if (t == 32) ConvertDIB_24_32(255);
    } else if (s == 32) {
        if (t == 16) ConvertDIB_32_16(f);
        if (t == 24) ConvertDIB_32_24(nullptr);
    }
}

void TDibIG::ConvertDIB_Bits(int t, TDibIG& target) const {
    int s = Bits_Per_Pixel();
    if (t == s) {
        target.Asigna(*this, false);
    } else if (s == 2 || s == 4 || s == 8) {
        ConvierteDIB_Pal_24o16(target, t, -1);
    } else if (s == 16 && t == 32) {
        ConvertDIB_16_32b(target, -1);
    } else {
        if (target.Asigna(*this, false)) target.ConvertDIB_Bits(t, -1);
    }
}

void TDibIG::ConvertDIB_16xAlpha(bool pm) {
    TCriticalSectionZVKEntra lock(&BitmapLock());
    if (!Tiene_Alphas()) {
        ConvertDIB_Bits(16, kFormato565);
        return;
    }
    int bits = Bits_Per_Pixel();
    if (bits == 16 && alphaPlane) {
        if (pm)
            Set_PreMultiplied();
        else
            Cancel_PreMultiplied();
        return;
    }
    // The flag is settled while the bitmap still has 32 bits, so the multiplication works on 8-bit
    // channels before they are cut to five or six bits. Any old plane goes first, as a new one is
    // built from the alpha bytes below.
    alphaPlane.reset();
    if (pm)
        Set_PreMultiplied();
    else
        Cancel_PreMultiplied();
    if (bits != 32) {
        // A plane beside another depth carries nothing the 16-bit pixels could keep.
        ConvertDIB_Bits(16, kFormato565);
        return;
    }
    int w = Width(), h = AHeight();
    int planeStride = ScanBytes(w, 16) / 2;
    // One byte is added so that the size is never zero, and the trailing () clears the plane to 0,
    // which means opaque.
    std::unique_ptr<uint8_t[]> plane(new (std::nothrow) uint8_t[size_t(int64_t(planeStride) * h + 1)]());
    if (!plane) return;
    // The plane holds transparency, the opposite of alpha: alpha 255 is stored as 0. It must be
    // filled before ConvertDIB_32_16, which discards the alpha bytes.
    Rellena_alphas(plane.get(), true);
    bool wasPm = premultiplied;
    ConvertDIB_32_16(-1);
    premultiplied = wasPm;
    if (Bits_Per_Pixel() == 16) alphaPlane = std::move(plane);
}

// ---------------------------------------------------------------------------------------------------
// Converters

void TDibIG::ConvertDIB_32_24(const TColorIG* bg) {
    TScratch s;
    if (!TomaScratch(32, s, false)) return;
    if (!CreaDesdeScratch(s, 24, s.bgr ? kOrdenBGR : kOrdenRGB)) return;
    PorPixel(s.pixels.get(), s.stride, 4, GetBits(), ScanBytes(s.width, 24), 3, s.width, std::abs(s.height),
             [&](const uint8_t* p, uint8_t* q) {
                 if (!bg) {
                     q[0] = p[0];
                     q[1] = p[1];
                     q[2] = p[2];
                 } else {
                     // The background's channels in the pixels' own order.
                     int a = p[3], first = s.bgr ? bg->Blue() : bg->Red(), third = s.bgr ? bg->Red() : bg->Blue();
                     // The two weights add up to 256, so the result stays within a byte. With a
                     // 128, pixel 200 and background 100: (25600 + 12800) >> 8 = 150. Alpha 0
                     // gives the background exactly, while alpha 255 still leaves it a weight of
                     // 1.
                     q[0] = uint8_t((a * p[0] + (256 - a) * first) >> 8);
                     q[1] = uint8_t((a * p[1] + (256 - a) * bg->Green()) >> 8);
                     q[2] = uint8_t((a * p[2] + (256 - a) * third) >> 8);
                 }
             });
}

void TDibIG::ConvertDIB_16_24(int format) {
    TScratch s;
    if (!TomaScratch(16, s, true)) return;
    // The pixels are written blue first: the new storage says so.
    if (!CreaDesdeScratch(s, 24, kOrdenBGR)) return;
    PorPixel(s.pixels.get(), s.stride, 2, GetBits(), ScanBytes(s.width, 24), 3, s.width, std::abs(s.height),
             [&](const uint8_t* p, uint8_t* q) {
                 uint16_t v = LoadLE16(p);
                 q[0] = uint8_t((v & 0x1F) << 3);
                 if (format == kFormato555) {
                     q[1] = uint8_t(((v >> 5) & 0x1F) << 3);
                     q[2] = uint8_t(((v >> 10) & 0x1F) << 3);
                 } else {
                     // The fields are moved to the top of their bytes and the low bits stay 0, so
                     // a 565 white of 0xFFFF becomes 248, 252, 248.
                     q[1] = uint8_t((v & 0x7E0) >> 3);
                     q[2] = uint8_t((v >> 8) & 0xF8);
                 }
             });
}

void TDibIG::ConvertDIB_16_32(int) {
    TScratch s;
    if (!TomaScratch(16, s, false)) return;
    // The pixels are written blue first: the new storage says so.
    if (!CreaDesdeScratch(s, 32, kOrdenBGR)) return;
    uint8_t* dst = GetBits();
    int dstStride = ScanBytes(s.width, 32), w = s.width, h = std::abs(s.height);
    for (int y = 0; y < h; y++) {
        const uint8_t* p = s.pixels.get() + int64_t(y) * s.stride;
        const uint8_t* t = s.plane ? s.plane.get() + int64_t(y) * s.planeStride : nullptr;
        uint8_t* q = dst + int64_t(y) * dstStride;
        for (int x = 0; x < w; x++, p += 2, q += 4) {
            uint16_t v = LoadLE16(p);
            int tr = t ? t[x] : 0;
            int c[3] = {(v & 0x1F) << 3, ((v >> 5) & 0x3F) << 2, (v >> 11) << 3};
            // Undoes premultiplication by dividing by the opacity 255 - tr. With tr 127, a channel
            // of 96 gives 24576 / 128 = 192; with tr 0, 248 gives 63488 / 255 = 248, unchanged. At
            // tr 255 the divisor would be 0, so the channel is left alone.
            for (int k = 0; k < 3; k++) {
                // Un-premultiplying can overshoot 255 on rounded pixels: clamp rather than wrap.
                if (tr < 255) c[k] = std::min(255, (c[k] << 8) / (255 - tr));
                q[k] = uint8_t(c[k]);
            }
            q[3] = uint8_t(255 - tr);
        }
    }
}

void TDibIG::ConvertDIB_16_32b(TDibIG& target, int) const {
    const uint8_t* src = GetBits();
    if (!src || Bits_Per_Pixel() != 16) return;
    int w = Width(), h = AHeight();
    if (!target.GetBits() && !target.Crea(w, Height(), 32, kOrdenBGR, nullptr, false)) return;
    if (target.Bits_Per_Pixel() != 32) return;
    // A target given by the caller keeps its channel order.
    const int rojo = target.GetBGR() ? 2 : 0, azul = 2 - rojo;
    int srcStride = ScanBytes(w, 16);
    // A target that already exists is not resized: the part common to both bitmaps is written and
    // the rest of target keeps its contents.
    int cw = std::min(w, target.Width()), ch = std::min(h, target.AHeight());
    for (int y = 0; y < ch; y++) {
        const uint8_t* p = src + int64_t(y) * srcStride;
        for (int x = 0; x < cw; x++, p += 2) {
            uint8_t* q = target.PixelPtr(x, y, 4);
            if (!q) continue;
            uint16_t v = LoadLE16(p);
            q[azul] = uint8_t((v & 0x1F) << 3);
            q[1] = uint8_t(((v >> 5) & 0x3F) << 2);
            q[rojo] = uint8_t((v >> 11) << 3);
            q[3] = 0;
        }
    }
}

void TDibIG::ConvertDIB_24_16(int format) {
    TScratch s;
    if (!TomaScratch(24, s, false)) return;
    // Crea is given a real format, so -1, which the dispatchers pass as a default, becomes 565
    // here. The test for 555 can still use the raw argument, as -1 selects 565 there too.
    if (!CreaDesdeScratch(s, 16, format == -1 ? kFormato565 : format)) return;
    const bool f555 = format == kFormato555;
    PorPixel(s.pixels.get(), s.stride, 3, GetBits(), ScanBytes(s.width, 16), 2, s.width, std::abs(s.height),
             [&](const uint8_t* p, uint8_t* q) { StoreLE16(q, Word16(p, s.bgr, f555)); });
}

// The caller chooses the alpha written: ConvertDIB_Bits passes 255 for an opaque result, while
// ConvertDIB_Alpha_conColTransp passes 0 and then raises it pixel by pixel.
void TDibIG::ConvertDIB_24_32(uint8_t alpha) {
    TScratch s;
    if (!TomaScratch(24, s, true)) return;
    if (!CreaDesdeScratch(s, 32, s.bgr ? kOrdenBGR : kOrdenRGB)) return;
    PorPixel(s.pixels.get(), s.stride, 3, GetBits(), ScanBytes(s.width, 32), 4, s.width, std::abs(s.height),
             [&](const uint8_t* p, uint8_t* q) {
                 q[0] = p[0];
                 q[1] = p[1];
                 q[2] = p[2];
                 q[3] = alpha;
             });
}

void TDibIG::ConvertDIB_32_16(int format, const TColorIG*) {
    TScratch s;
    if (!TomaScratch(32, s, false)) return;
    if (!CreaDesdeScratch(s, 16, 0)) return;
    const bool f555 = format == kFormato555;
    PorPixel(s.pixels.get(), s.stride, 4, GetBits(), ScanBytes(s.width, 16), 2, s.width, std::abs(s.height),
             [&](const uint8_t* p, uint8_t* q) { StoreLE16(q, Word16(p, s.bgr, f555)); });
}

void TDibIG::ConvertDIB_48_24() {
    TScratch s;
    if (!TomaScratch(48, s, false)) return;
    if (!CreaDesdeScratch(s, 24, s.bgr ? kOrdenBGR : kOrdenRGB)) return;
    PorPixel(s.pixels.get(), s.stride, 6, GetBits(), ScanBytes(s.width, 24), 3, s.width, std::abs(s.height),
             [&](const uint8_t* p, uint8_t* q) {
                 // Channels are little-endian 16-bit words: their high bytes are 5, 3 and 1.
                 q[0] = p[5];
                 // Keeping the high byte divides a channel by 256: 0xAB12 becomes 0xAB. The third
                 // source word fills the first byte, so the sequence of the channels is reversed.
                 q[1] = p[3];
                 q[2] = p[1];
             });
}

void TDibIG::ConvierteDIB_Pal_24o16(TDibIG& target, int bits, int format) const {
    if (!GetBits() || Bits_Per_Pixel() > 8) return;
    if (bits != 16 && bits != 24) return;
    int w = Width(), h = AHeight();
    // At 24 bits the palette entries are copied as stored, blue first.
    if (!target.Crea(w, Height(), bits, bits == 24 ? kOrdenBGR : format, nullptr, false)) return;
    const uint32_t* pal = GetPallete();
    int n = GetNumColorsPallete();
    uint8_t* dst = target.GetBits();
    int dstStride = ScanBytes(w, bits);
    for (int y = 0; y < h; y++) {
        uint8_t* q = dst + int64_t(y) * dstStride;
        for (int x = 0; x < w; x++) {
            uint32_t i = GetPixelIndex(x, y);
            // An index past the palette's end, or a missing palette, gives black instead of a read
            // outside the table. An entry holds blue in its low byte, then green, then red.
            uint32_t e = (pal && int(i) < n) ? pal[i] : 0;
            if (bits == 24) {
                q[0] = uint8_t(e);
                q[1] = uint8_t(e >> 8);
                q[2] = uint8_t(e >> 16);
                q += 3;
            } else {
                TColorIG c(int((e >> 16) & 0xFF), int((e >> 8) & 0xFF), int(e & 0xFF));
                StoreLE16(q, c.Col16bits(format));
                q += 2;
            }
        }
    }
}

void TDibIG::ConvierteDIB_Pal_32(uint8_t alpha) {
    if (!GetBits()) return;
    int bits = Bits_Per_Pixel();
    int w = Width(), h = AHeight();
    // The result is built in temp, so a failed Crea leaves this bitmap untouched; it also has to
    // stay whole while its indices and palette are read.
    TDibIG temp;
    if (!temp.Crea(w, Height(), 32, bgrOrder ? kOrdenBGR : kOrdenRGB, nullptr, false)) return;
    const uint32_t* pal = GetPallete();
    int n = GetNumColorsPallete();
    uint8_t* dst = temp.GetBits();
    int dstStride = ScanBytes(w, 32);
    for (int y = 0; y < h; y++) {
        uint8_t* q = dst + int64_t(y) * dstStride;
        for (int x = 0; x < w; x++, q += 4) {
            if (bits == 8) {
                uint32_t i = GetPixelIndex(x, y);
                uint32_t e = (pal && int(i) < n) ? pal[i] : 0;
                q[0] = uint8_t(e);
                q[1] = uint8_t(e >> 8);
                q[2] = uint8_t(e >> 16);
            } else {
                // The result is made in this bitmap's byte order, so the colour goes in that order too.
                TColorIG c = GetPixel(x, y);
                q[0] = uint8_t(bgrOrder ? c.Blue() : c.Red());
                q[1] = uint8_t(c.Green());
                q[2] = uint8_t(bgrOrder ? c.Red() : c.Blue());
            }
            q[3] = alpha;
        }
    }
    TStringNomFitx name = nombre;
    bool pm = premultiplied;
    Swap(temp);
    nombre = name;
    premultiplied = pm;
}

bool TDibIG::ConvertDIB_Grises(TDibIG& target) const {
    // The result's depth depends on the source: 32 bits stay 32 with their alpha, 16 bits with a
    // plane stay 16 with a copy of it, and the other depths become 8 bits with the grey stored as
    // the pixel index.
    if (es_Vect() || !GetBits()) return false;
    int bits = Bits_Per_Pixel();
    int w = Width(), h = AHeight();
    if (bits == 32) {
        if (!target.Crea(w, Height(), 32, bgrOrder ? kOrdenBGR : kOrdenRGB, nullptr, false)) return false;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = PixelPtr(x, y, 4);
                uint8_t* q = target.PixelPtr(x, y, 4);
                if (!p || !q) continue;
                TColorIG c = GetPixel(x, y);
                uint8_t g = uint8_t(MediaGrisQuick(c.Red(), c.Green(), c.Blue()));
                q[0] = q[1] = q[2] = g;
                q[3] = p[3];
            }
        return true;
    }
    if (bits == 16 && alphaPlane) {
        target.Deletea();
        if (!target.Crea(w, Height(), 16, kFormato565, nullptr, true)) return false;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                TColorIG c = GetPixel(x, y);
                int g = MediaGrisQuick(c.Red(), c.Green(), c.Blue());
                target.SetPixel(x, y, TColorIG(g, g, g), -1);
            }
        target.CreaAlphaBuffer();
        if (target.alphaPlane) std::memcpy(target.alphaPlane.get(), alphaPlane.get(), size_t(PlaneBytes()));
        return true;
    }
    if (!target.Crea(w, Height(), 8, 0, nullptr, false)) return false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            TColorIG c = GetPixel(x, y);
            target.SetPixel(x, y, uint32_t(MediaGrisQuick(c.Red(), c.Green(), c.Blue())));
        }
    return true;
}

bool TDibIG::ConvertDIB_Grises() {
    // A 32-bit bitmap is greyed in its own storage with MediaGris, the other depths through the
    // const overload with MediaGrisQuick. The two differ: pure green 255 gives 150 here and 4080
    // >> 5 = 127 there.
    if (Bits_Per_Pixel() == 32) {
        int w = Width(), h = AHeight();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                uint8_t* p = PixelPtr(x, y, 4);
                if (!p) continue;
                TColorIG c = GetPixel(x, y);
                uint8_t g = uint8_t(MediaGris(c.Red(), c.Green(), c.Blue()));
                p[0] = p[1] = p[2] = g;
            }
        return true;
    }
    TDibIG temp;
    if (!ConvertDIB_Grises(temp)) return false;
    TStringNomFitx name = nombre;
    bool pm = premultiplied;
    Swap(temp);
    nombre = name;
    premultiplied = pm;
    return true;
}

void TDibIG::ConvertDIB_pureAlpha(const TColorIG* color, bool useAlpha) {
    if (mask) return;
    if (!useAlpha || Bits_Per_Pixel() != 32) {
        TColorIG white(255, 255, 255);
        // ConvertDIB_32_24 acts on 32 bits only, so another depth passes through it unchanged and
        // is just turned to grey.
        ConvertDIB_32_24(color ? color : &white);
        ConvertDIB_Grises();
    } else {
        int w = Width(), h = AHeight();
        TDibIG temp;
        if (!temp.Crea(w, -h, 8, 0, nullptr, false)) return;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = PixelPtr(x, y, 4);
                // Rows of this bitmap run in its own direction; the mask is top-down.
                int ty = Height() > 0 ? h - 1 - y : y;
                // Coverage is the square of alpha over 256, which thins the soft edges: alpha 128
                // gives 64 and alpha 255 gives 254.
                if (p) temp.SetPixel(x, ty, uint32_t((p[3] * p[3]) >> 8));
            }
        temp.nombre = nombre;
        Swap(temp);
    }
    mask = true;
}

void TDibIG::ArreglaAlphaSiTodoZeros() {
    int mn = 0, mx = 0;
    if (!GetIntervalAlphas(mn, mx)) return;
    // An alpha that is 0 everywhere or 255 everywhere tells no pixel from another, so the channel
    // is dropped. A constant value in between, such as 128, is real translucency and stays.
    if (mn == mx && (mn == 0 || mn == 255)) ConvertDIB_Bits(24, -1);
}

void TDibIG::Invierte_Rojo_Azul() {
    int bits = Bits_Per_Pixel();
    uint8_t* px = GetBits();
    if (!px || (bits != 24 && bits != 32)) return;
    int w = Width(), h = AHeight(), stride = ScanBytes(w, bits), step = bits / 8;
    // The loop below uses plain pointers without PixelPtr's check, so the whole extent is compared
    // with the buffer once. bgrOrder is left as it is: only the bytes move, and a pixel that read
    // as red then reads as blue.
    if (int64_t(stride) * h > BufferBytes()) return;
    for (int y = 0; y < h; y++) {
        uint8_t* p = px + int64_t(y) * stride;
        for (int x = 0; x < w; x++, p += step)
            std::swap(p[0], p[2]);
    }
}
