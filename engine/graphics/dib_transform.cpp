// TDibIG transforms: mirroring, turning and row direction, cropping, resizing and the nearest-pixel
// stretch, the shrunk cut-out that serves large images as cells, premultiplication and the other
// transparency and colour tools, and the use of the EXIF record.
//
// The stretch and cut-out copy the nearest source pixel (no filtering); halving averages 2 x 2 blocks.
// Every pixel access is checked against the buffer, so rectangles reaching outside a bitmap read
// nothing and write nothing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "base/byte_order.h"
#include "base/dstring.h"
#include "base/progress_monitor.h"
#include "graphics/dib.h"
#include "graphics/exif.h"
#include "graphics/idc.h"

namespace {

// Byte used to fill the margins that ConvertToPower2 adds.
constexpr uint8_t kRellenoPower2 = 64;
// Widest icon that Crea_Alphas_RightBottom accepts by default.
constexpr int kAnchoIconoDefecto = 64;
// EXIF orientations that turn the picture a quarter.
constexpr int kOrientacionGiro90 = 6;
constexpr int kOrientacionGiro270 = 8;

void MonitorPos(TMonitorProc* monitor, int64_t pos) {
    if (monitor) monitor->done = pos;
}
// Sets the monitor's total without clearing a stop already requested.
void MonitorTotal(TMonitorProc* monitor, int64_t total) {
    if (monitor) monitor->total = total;
}

// Calls f on every 32-bit pixel (four bytes, the alpha last) of a w x h bitmap with its column and row,
// pixel(x, y, bytes) being the bitmap's checked PixelPtr: a row that lies whole in the buffer is walked from
// its first pixel, a row that does not pixel by pixel (a picture of some hundred thousand pixels then costs
// one check a row, not one a pixel).
template <class P, class F> void CadaPixel32(int w, int h, P&& pixel, F&& f) {
    if (w < 1) return;
    for (int y = 0; y < h; y++) {
        // The width test keeps 4 * w within an int; a wider bitmap takes the pixel-by-pixel way. A
        // null fila means that the row does not fit whole, not that it is skipped: the pixels that
        // do fit still reach f.
        uint8_t* fila = w <= INT32_MAX / 4 ? pixel(0, y, 4 * w) : nullptr;
        for (int x = 0; x < w; x++) {
            uint8_t* p = fila ? fila + 4 * int64_t(x) : pixel(x, y, 4);
            if (p) f(p, x, y);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Geometry

void TDibIG::FlipX() {
    int bits = Bits_Per_Pixel();
    if (bits < 8 || !GetBits()) return;
    int w = Width(), h = AHeight(), bpp = bits / 8;
    // Half the row is walked and each pixel swaps with its partner, so an odd middle column stays:
    // at width 5, columns 0 and 4 and columns 1 and 3 change places.
    for (int y = 0; y < h; y++)
        for (int j = 0; j < w / 2; j++) {
            uint8_t* a = PixelPtr(j, y, bpp);
            uint8_t* b = PixelPtr(w - 1 - j, y, bpp);
            if (a && b) std::swap_ranges(a, a + bpp, b);
        }
}

void TDibIG::FlipY() {
    if (!GetBits()) return;
    int w = Width(), h = Height(), ah = AHeight(), bits = Bits_Per_Pixel();
    TDibIG temp;
    // The picture looks the same afterwards: the sign of the height, which gives the row
    // direction, and the order of the rows in memory are both reversed.
    if (!temp.Crea(w, -h, bits, GetNumColorsPallete(), GetPallete(), false)) return;
    int stride = LineSizeBytes(), rowBytes = std::min(stride, temp.LineSizeBytes());
    for (int y = 0; y < ah; y++) {
        const uint8_t* src = PixelPtr(0, y, rowBytes);
        uint8_t* dst = temp.PixelPtr(0, ah - 1 - y, rowBytes);
        if (src && dst) std::memcpy(dst, src, size_t(rowBytes));
    }
    // The plane, name, EXIF record and flags belong to the picture, not to its row order.
    if (alphaPlane) {
        int ps = ScanBytes(w, 16) / 2;
        temp.CreaAlphaBuffer();
        if (temp.alphaPlane)
            for (int y = 0; y < ah; y++)
                std::memcpy(temp.alphaPlane.get() + int64_t(ah - 1 - y) * ps, alphaPlane.get() + int64_t(y) * ps,
                            size_t(ps));
    }
    temp.nombre = nombre;
    temp.premultiplied = premultiplied;
    temp.mask = mask;
    temp.bgrOrder = bgrOrder;
    // The record passes to temp and this bitmap lets go of it before Swap, which brings it back
    // with the new rows. Skipping the reset would leave two bitmaps holding one record.
    temp.UseThisExif(exif, ownsExif);
    exif = nullptr;
    ownsExif = true;
    Swap(temp);
}

void TDibIG::SetYDirection(bool bottomUp, int height) {
    // A height of 0 stands for the bitmap's own. A positive height means bottom-up, so
    // SetYDirection(false, 0) flips a bitmap of height 100 and leaves one of height -100 alone.
    int h = height != 0 ? height : Height();
    if ((h > 0) == bottomUp || !GetBits()) return;
    FlipY();
}

bool TDibIG::Copia_Girando_NSEW(const TDibIG& source, char direction, TColorIG, bool, TColorIG background,
                                TMonitorProc* monitor) {
    // This bitmap is emptied before source is read, so the two must be different objects.
    Deletea();
    int n = source.Width();
    if (!source.GetBits() || n != source.AHeight()) return false;
    MonitorTotal(monitor, n);
    int bits = source.Bits_Per_Pixel();
    if (!Crea(n, source.Height() < 0 ? -n : n, bits, 0, nullptr, false)) return false;
    SetAllPixels(background);
    if (bits == 16 && source.alphaPlane) CreaAlphaBuffer();
    int bpp = bits / 8, ps = ScanBytes(n, 16) / 2;
    for (int i = 0; i < n; i++) {
        MonitorPos(monitor, i);
        if (TMonitorProc::HayStop(monitor)) return false;
        for (int j = 0; j < n; j++) {
            int sc, sr;
            // The switch finds the source pixel for target column j, row i. With n 4, target (0,
            // 0) takes source (0, 3) for 'E', (3, 3) for 'S' and (3, 0) for 'W'; 'E' and 'W' are
            // opposite quarter turns, and other letters copy straight.
            switch (direction) {
            case 'E':
                sc = i;
                sr = n - 1 - j;
                break;
            case 'S':
                sc = n - 1 - j;
                sr = n - 1 - i;
                break;
            case 'W':
                sc = n - 1 - i;
                sr = j;
                break;
            default:
                sc = j;
                sr = i;
                break;
            }
            if (bits < 8) {
                SetPixel(j, i, source.GetPixelIndex(sc, sr));
                continue;
            }
            const uint8_t* p = source.PixelPtr(sc, sr, bpp);
            uint8_t* q = PixelPtr(j, i, bpp);
            if (p && q) std::memcpy(q, p, size_t(bpp));
            if (alphaPlane && source.alphaPlane)
                alphaPlane[size_t(int64_t(i) * ps + j)] = source.alphaPlane[size_t(int64_t(sr) * ps + sc)];
        }
    }
    return true;
}

TRectIG TDibIG::RectRot() const {
    // Gives the rectangle of the upright picture: a bitmap of 640 x 480 with orientation 6 or 8
    // gives 480 x 640. GetOrientation returns -1 without a record, which falls through to the
    // plain Rect.
    int o = GetOrientation();
    if (o == kOrientacionGiro90 || o == kOrientacionGiro270) return TRectIG(0, 0, AHeight(), Width());
    return Rect();
}

bool TDibIG::Copia_Trozo(TDibIG& target, const TRectIG& r) const {
    if (!GetBits() || r.Width() < 1 || r.Height() < 1) return false;
    int bits = Bits_Per_Pixel();
    // A 16-bit cut is made at 24 bits, since its pixels travel through GetPixel and SetPixel as
    // full colours. Up to 8 bits the indices are copied, which works because target receives the
    // same palette.
    int tbits = bits == 16 ? 24 : bits;
    if (!target.Crea(r.Width(), Height() < 0 ? -r.Height() : r.Height(), tbits, GetNumColorsPallete(), GetPallete(),
                     false))
        return false;
    for (int y = 0; y < r.Height(); y++)
        for (int x = 0; x < r.Width(); x++) {
            if (bits > 8)
                target.SetPixel(x, y, GetPixel(r.left + x, r.top + y), -1);
            else
                target.SetPixel(x, y, GetPixelIndex(r.left + x, r.top + y));
        }
    return true;
}

bool TDibIG::CropToRect(const TRectIG& rect) {
    TRectIG r = rect;
    // Only the right and bottom edges are clipped. At width 100, a rectangle from 80 to 150 is cut
    // to 80 to 100, while a negative left or top is refused below.
    r.bottom = std::min(r.bottom, AHeight());
    r.right = std::min(r.right, Width());
    // An empty or misplaced rectangle would leave no picture at all: refuse it and keep this one.
    if (r.left < 0 || r.top < 0 || r.Width() < 1 || r.Height() < 1 || !GetBits()) return false;
    TDibIG temp;
    Swap(temp);
    bool ok = Crea(r.Width(), -r.Height(), temp.Bits_Per_Pixel(), 0, nullptr, false);
    // The cut keeps the byte order of its pixels, so they are copied as they are.
    bgrOrder = temp.bgrOrder;
    ok = ok && StretchDIBits(TRectIG(0, 0, r.Width(), r.Height()), r, temp);
    nombre = temp.nombre;
    premultiplied = temp.premultiplied;
    UseThisExif(temp.exif, temp.ownsExif);
    temp.exif = nullptr;
    temp.ownsExif = true;
    return ok;
}

void TDibIG::Desplaza(int dx, int dy) {
    int bits = Bits_Per_Pixel();
    if (!nativeInfo || bits < 8 || !GetBits()) return;
    int64_t size = std::min<int64_t>(BitsSize(), BufferBytes());
    // The move is one byte offset for the whole buffer: with rows of 400 bytes at 32 bits, dx 3
    // and dy 2 give 800 + 12 = 812. Pixels pushed past a row's end therefore run on into the next
    // row, and the bytes uncovered keep their old values.
    int64_t d = int64_t(ScanBytes(Width(), bits)) * dy + int64_t(dx) * (bits / 8);
    if (std::abs(d) > size) return;
    uint8_t* p = GetBits();
    int64_t n = size - std::abs(d);
    if (d > 0)
        std::memmove(p + d, p, size_t(n));
    else if (d < 0)
        std::memmove(p, p - d, size_t(n));
}

bool TDibIG::Resize(int w, int h, DString& error, bool stretch, bool keepRows) {
    int ah = std::abs(h);
    if (w == Width() && ah == AHeight()) return true;
    // The new bitmap is top-down and rows are copied by their number, so a bottom-up picture is
    // reversed first. With keepRows the caller takes the rows in the order they have.
    if (Height() > 0 && !keepRows) SetYDirection(false, 0);
    int oldW = Width(), oldH = AHeight();
    TDibIG temp;
    if (!temp.Crea(w, -ah, Bits_Per_Pixel(), GetNumColorsPallete(), GetPallete(), false)) {
        error = "dib.Crea";
        return false;
    }
    if (stretch) {
        if (!temp.StretchDIBits(TRectIG(0, 0, w, ah), TRectIG(0, 0, Width(), AHeight()), *this)) {
            error = "TDibIG::StretchDIBits fails";
            return false;
        }
    } else {
        uint8_t* b1 = GetBits();
        uint8_t* b2 = temp.GetBits();
        if (!b1 || !b2) {
            error = "!b1 || !b2";
            return false;
        }
        // Without stretching, the part common to both sizes is copied from column 0, row 0, so a
        // larger bitmap keeps whatever Crea left in its extra area.
        int rows = std::min(AHeight(), ah), n = std::min(LineSizeBytes(), temp.LineSizeBytes());
        for (int y = 0; y < rows; y++) {
            const uint8_t* s = PixelPtr(0, y, n);
            uint8_t* d = temp.PixelPtr(0, y, n);
            if (s && d) std::memcpy(d, s, size_t(n));
        }
    }
    temp.nombre = nombre;
    temp.UseThisExif(exif, ownsExif);
    exif = nullptr;
    ownsExif = true;
    Swap(temp);
    // After Swap the record is back in this bitmap; its mark point refers to the old size and has
    // to follow the new one.
    if (exif) exif->ScaleMarkPoint(oldW, oldH, w, ah);
    return true;
}

void TDibIG::ReduceImageSizeMax(int limit, bool halving) {
    int w = Width(), h = AHeight();
    DString error;
    if (halving) {
        bool any = false;
        // The size is halved on paper until both sides fit, and the pixels are resampled once.
        // With limit 300, 1000 x 600 goes to 500 x 300 and then 250 x 150. A side that reaches 0
        // cancels the resize.
        while ((limit < w || limit < h) && w > 0 && h > 0) {
            w /= 2;
            h /= 2;
            any = true;
        }
        if (any && w > 0 && h > 0) Resize(w, h, error, true, false);
        return;
    }
    if (limit < w || limit < h) {
        // The longer side becomes the limit and the other follows in proportion: 1000 x 600 with
        // limit 300 gives a width of 300 and a height of 180000 / 1000 = 180.
        if (h < w)
            Resize(limit, int(float(limit * h) / float(w)), error, true, false);
        else
            Resize(int(float(limit * w) / float(h)), limit, error, true, false);
    }
}

void TDibIG::ReduceHalfSize(void*) {
    if (!GetBits()) return;
    int w = Width(), h = Height(), e = Bits_Per_Pixel(), colors = GetNumColorsPallete();
    TDibIG temp;
    Swap(temp);
    if (e != 24 && e != 32) temp.ConvertDIB_Bits(32, -1);
    int work = e == 24 ? 24 : 32;
    if (temp.Bits_Per_Pixel() != work || !Crea(w / 2, h / 2, work, colors, nullptr, false)) {
        Swap(temp);
        return;
    }
    // The division drops an odd last column or row: a width of 5 gives 2, built from columns 0 to
    // 3.
    int bpp = work / 8, ow = w / 2, oh = std::abs(h / 2);
    for (int y = 0; y < oh; y++)
        for (int x = 0; x < ow; x++) {
            uint8_t* q = PixelPtr(x, y, bpp);
            const uint8_t* p[4] = {temp.PixelPtr(2 * x, 2 * y, bpp), temp.PixelPtr(2 * x + 1, 2 * y, bpp),
                                   temp.PixelPtr(2 * x, 2 * y + 1, bpp), temp.PixelPtr(2 * x + 1, 2 * y + 1, bpp)};
            if (!q || !p[0] || !p[1] || !p[2] || !p[3]) continue;
            for (int k = 0; k < bpp; k++)
                q[k] = uint8_t((p[0][k] + p[1][k] + p[2][k] + p[3][k]) / 4);
        }
    // The byte order is set before ConvertDIB_Bits, which tells red from blue by it. A 16-bit
    // picture goes back to its depth here, while a palette picture stays at 32 bits.
    bgrOrder = temp.bgrOrder;
    if (e > 15 && e != work) ConvertDIB_Bits(e, -1);
    nombre = temp.nombre;
    premultiplied = temp.premultiplied;
    // The EXIF record returns after the depth conversion, because ConvertDIB_32_16 does not set
    // the record aside before its Deletea.
    UseThisExif(temp.exif, temp.ownsExif);
    temp.exif = nullptr;
    temp.ownsExif = true;
    temp.Deletea();
}

bool TDibIG::ConvertToPower2() {
    int bits = Bits_Per_Pixel();
    if (bits < 16 || !GetBits()) return false;
    int w = Width(), h = AHeight();
    // A power of two has a single bit set, so v & (v - 1) is 0. The value 1 is not accepted, and
    // next turns it into 2; 300 becomes 512 and 256 stays.
    auto pow2 = [](int v) { return v >= 2 && (v & (v - 1)) == 0; };
    if (pow2(w) && pow2(h)) return true;
    auto next = [&](int v) {
        if (pow2(v)) return v;
        int p = 2;
        while (p < v)
            p *= 2;
        return p;
    };
    TDibIG temp;
    if (!temp.Crea(next(w), next(h), bits, kFormato565, nullptr, false)) return false;
    temp.SetAllBytes8(kRellenoPower2);
    // The picture stays at column 0, row 0 of the larger bitmap, with the fill beyond it. Width()
    // and AHeight() then give the enlarged size, so a caller who needs the old one must read it
    // before the call.
    int n = ScanBytes(w, bits);
    for (int y = 0; y < h; y++) {
        const uint8_t* s = PixelPtr(0, y, n);
        uint8_t* d = temp.PixelPtr(0, y, n);
        if (s && d) std::memcpy(d, s, size_t(n));
    }
    Swap(temp);
    return true;
}

void TDibIG::SetLineSizeBytes(int stride) {
    if (stride == LineSizeBytes() || !GetBits()) return;
    int w = Width(), h = Height(), bits = Bits_Per_Pixel();
    // A stride may shrink but not exceed ScanBytes, so rows set closer together need no more room
    // than rows of the usual length.
    if (stride < 1 || stride > ScanBytes(w, bits)) return;
    TDibIG temp;
    if (!temp.Crea(w, h, bits, 0, nullptr, false)) return;
    temp.strideOverride = stride;
    int n = std::min(stride, LineSizeBytes());
    for (int y = 0; y < AHeight(); y++) {
        const uint8_t* s = PixelPtr(0, y, n);
        uint8_t* d = temp.PixelPtr(0, y, n);
        if (s && d) std::memcpy(d, s, size_t(n));
    }
    Swap(temp);
}

bool TDibIG::StretchDIBits(const TRectIG& D, const TRectIG& S, const TDibIG& source) {
    if (!GetBits() || !source.GetBits()) return false;
    int W = Width(), H = AHeight();
    // The target rectangle must lie inside this bitmap and the source one inside source: both are
    // refused, not clipped, so a caller such as CropToRect clips beforehand.
    if (D.left < 0 || D.top < 0 || D.right > W || D.bottom > H) return false;
    int dw = D.right - D.left, dh = D.bottom - D.top;
    int sw = S.right - S.left, sh = std::abs(S.bottom - S.top);
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return false;
    if (source.Width() < S.right || source.AHeight() < S.top || source.AHeight() < S.bottom) return false;
    if (S.left < 0 || S.top < 0) return false;
    int bits = Bits_Per_Pixel(), sbits = source.Bits_Per_Pixel();
    // CreaAlphaBuffer starts a cleared plane, so any earlier one is lost and the pixels outside D
    // become opaque.
    if (source.alphaPlane && bits == 16 && sbits == 16) CreaAlphaBuffer();

    // An unscaled copy between matching layouts moves whole rows. Depths under 8 bits are left
    // out, as a rectangle may start inside a byte, and so are sources with a plane, as this path
    // copies pixels only.
    if (dw == sw && dh == sh && sbits >= 8 && !source.alphaPlane && bits == sbits && bgrOrder == source.bgrOrder) {
        int n = bits / 8 * sw;
        for (int i = 0; i < sh; i++) {
            const uint8_t* s = source.PixelPtr(S.left, S.top + i, n);
            uint8_t* d = PixelPtr(D.left, D.top + i, n);
            if (s && d) std::memcpy(d, s, size_t(n));
        }
        if (bits <= 8) {
            int n1 = GetNumColorsPallete(), n2 = source.GetNumColorsPallete();
            uint32_t* p1 = GetPallete();
            const uint32_t* p2 = source.GetPallete();
            if (p1 && p2 && n1 >= 1 && n2 >= 1) std::memcpy(p1, p2, size_t(std::min(n1, n2)) * 4);
        }
        return true;
    }

    double fx = double(sw) / dw, fy = double(sh) / std::abs(dh);
    if (nativeInfo && source.nativeInfo && !nativeInfo->colors.empty() && !source.nativeInfo->colors.empty()) {
        size_t n = std::min(nativeInfo->colors.size(), source.nativeInfo->colors.size());
        std::copy_n(source.nativeInfo->colors.begin(), n, nativeInfo->colors.begin());
    }
    int sps = ScanBytes(source.Width(), 16) / 2, dps = ScanBytes(W, 16) / 2;
    int yEnd = std::min(D.top + std::abs(dh), H);
    // The source column of each target column, by the running sum of the step (the sum, not a product,
    // decides which pixel a column takes), worked out once for every row.
    std::vector<int> cols(static_cast<size_t>(dw));
    // The double sum is cut to an int for each column. From S.left 10, 4 source pixels spread over
    // 8 columns have a step of 0.5 and give 10, 10, 11, 11, 12, 12, 13, 13.
    double col = S.left;
    for (int k = 0; k < dw; k++, col += fx)
        cols[size_t(k)] = int(col);
    const bool bytes = bits == sbits && bits >= 8, alphas = alphaPlane && source.alphaPlane;
    const int bpp = bits / 8;
    // The last target row copied whole and the source row it came from: a target row from the same
    // source row (an enlargement) is a copy of it.
    const uint8_t* lastRow = nullptr;
    int lastSource = -1, lastY = -1;
    for (int y = D.top, r = 0; y < yEnd; y++, r++) {
        // Rows use a product where columns use a sum: 2 source rows over 4 target rows give 0, 0,
        // 1, 1 past S.top.
        int row = int(r * fy + S.top);
        if (bytes) {
            // A row whose first and last pixels are in both bitmaps has all its pixels there.
            const uint8_t* s0 = source.PixelPtr(cols.front(), row, bpp);
            uint8_t* d = PixelPtr(D.left, y, bpp);
            if (s0 && d && source.PixelPtr(cols.back(), row, bpp) && PixelPtr(D.left + dw - 1, y, bpp)) {
                if (lastRow && lastSource == row) {
                    std::memcpy(d, lastRow, size_t(dw) * size_t(bpp));
                    if (alphas)
                        std::memcpy(&alphaPlane[size_t(int64_t(y) * dps + D.left)],
                                    &alphaPlane[size_t(int64_t(lastY) * dps + D.left)], size_t(dw));
                } else {
                    // s points at column 0 of the source row, because cols holds absolute columns.
                    // The columns never decrease, so checking the first and last pixel covers
                    // those between.
                    const uint8_t* s = s0 - int64_t(cols.front()) * bpp;
                    switch (bpp) {
                    case 4:
                        for (int k = 0; k < dw; k++)
                            std::memcpy(d + 4 * k, s + 4 * int64_t(cols[size_t(k)]), 4);
                        break;
                    case 3:
                        for (int k = 0; k < dw; k++)
                            std::memcpy(d + 3 * k, s + 3 * int64_t(cols[size_t(k)]), 3);
                        break;
                    case 2:
                        for (int k = 0; k < dw; k++)
                            std::memcpy(d + 2 * k, s + 2 * int64_t(cols[size_t(k)]), 2);
                        break;
                    default:
                        for (int k = 0; k < dw; k++)
                            std::memcpy(d + bpp * k, s + bpp * int64_t(cols[size_t(k)]), size_t(bpp));
                    }
                    if (alphas) {
                        uint8_t* a = &alphaPlane[size_t(int64_t(y) * dps + D.left)];
                        const uint8_t* sa = &source.alphaPlane[size_t(int64_t(row) * sps)];
                        for (int k = 0; k < dw; k++)
                            a[k] = sa[cols[size_t(k)]];
                    }
                }
                // These are set only after a complete row, and the pixel-by-pixel path clears
                // lastRow, so a partly copied row is not used as the model for the next.
                lastRow = d;
                lastSource = row;
                lastY = y;
                continue;
            }
        }
        lastRow = nullptr;
        for (int k = 0; k < dw; k++) {
            int x = D.left + k, c = cols[size_t(k)];
            if (bytes) {
                const uint8_t* s = source.PixelPtr(c, row, bpp);
                uint8_t* d = PixelPtr(x, y, bpp);
                if (s && d) std::memcpy(d, s, size_t(bpp));
                if (alphas && s && d)
                    alphaPlane[size_t(int64_t(y) * dps + x)] = source.alphaPlane[size_t(int64_t(row) * sps + c)];
            } else if (bits != sbits || bits > 8) {
                SetPixel(x, y, source.GetPixel(c, row), -1);
            } else {
                SetPixel(x, y, source.GetPixelIndex(c, row));
            }
        }
    }
    return true;
}

bool TDibIG::Genera_SubTdib_dir(const TRectIG& R1, const TRectIG& R2, TDibIG& target, bool,
                                TMonitorProc* monitor) const {
    if (!GetBits()) return false;
    int n = R2.right - R2.left, m = R2.bottom - R2.top;
    if (n < 1 || m < 1) return false;
    // R2 is the area read here and R1 the size wanted. If either ratio exceeds 1 the cut is made
    // at its natural size: R2 of 400 x 200 with R1 of 100 x 50 gives 100 x 50 and a step of 4,
    // while with R1 of 800 x 400 it gives 400 x 200 and a step of 1.
    double rx = double(R1.Width()) / n, ry = double(R1.Height()) / m;
    int ow = n, oh = m;
    if (std::max(rx, ry) <= 1.0) {
        ow = R1.Width();
        oh = R1.Height();
    }
    if (ow < 1 || oh < 1) return false;
    double fx = double(n) / ow, fy = double(m) / oh;
    if (!target.Crea(ow, Height() < 0 ? -oh : oh, Bits_Per_Pixel(), GetNumColorsPallete(), GetPallete(), true))
        return false;
    // Pixels are copied as bytes: the target keeps this bitmap's channel order.
    if (Bits_Per_Pixel() >= 24) target.SetBGR(GetBGR());
    // R2 may reach outside this bitmap; the rows and columns skipped below stay white.
    target.SetAllPixels(TColorIG(255, 255, 255));
    MonitorTotal(monitor, oh);
    int bits = Bits_Per_Pixel(), bpp = bits / 8;
    const int w = Width(), h = AHeight();
    for (int i = 0; i < oh; i++) {
        MonitorPos(monitor, i);
        if (TMonitorProc::HayStop(monitor)) return false;
        int row = int(i * fy + R2.top);
        if (row < 0 || row >= h) continue;
        // Whole bytes a pixel and both rows inside their buffers (their last pixels are): the pixels are
        // addressed from the rows' starts instead of looked up one by one.
        if (bits % 8 == 0 && PixelPtr(w - 1, row, bpp) && target.PixelPtr(ow - 1, i, bpp)) {
            const uint8_t* s = PixelPtr(0, row, bpp);
            uint8_t* d = target.PixelPtr(0, i, bpp);
            for (int j = 0; j < ow; j++) {
                int col = int(j * fx + R2.left);
                if (col < 0 || col >= w) continue;
                std::memcpy(d + size_t(j) * size_t(bpp), s + size_t(col) * size_t(bpp), size_t(bpp));
            }
            continue;
        }
        for (int j = 0; j < ow; j++) {
            int col = int(j * fx + R2.left);
            if (col < 0 || col >= w) continue;
            if (bits >= 8) {
                const uint8_t* s = PixelPtr(col, row, bpp);
                uint8_t* d = target.PixelPtr(j, i, bpp);
                if (s && d) std::memcpy(d, s, size_t(bpp));
            } else {
                target.SetPixel(j, i, GetPixelIndex(col, row));
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Transparency, premultiplication and colour

void TDibIG::CreaAlphaBuffer() {
    alphaPlane.reset();
    int n = PlaneBytes();
    if (n < 1) return;
    // The cleared plane means opaque, since it stores transparency. If memory runs out alphaPlane
    // stays null, which the callers here test before writing to it.
    alphaPlane.reset(new (std::nothrow) uint8_t[size_t(n)]());
    if (alphaPlane && Bits_Per_Pixel() == 32) Rellena_alphas(alphaPlane.get(), true);
}

void TDibIG::Rellena_alphas(uint8_t* plane, bool invert) const {
    if (!plane || Bits_Per_Pixel() != 32) return;
    // The caller must supply at least ps * AHeight() bytes. ps is half the bytes of a 16-bit row,
    // so the plane's index of a pixel equals that of its 16-bit word, which the premultiplying
    // loops rely on.
    const int64_t ps = ScanBytes(Width(), 16) / 2;
    CadaPixel32(
        Width(), AHeight(), [this](int x, int y, int n) { return PixelPtr(x, y, n); },
        [&](const uint8_t* p, int x, int y) { plane[int64_t(y) * ps + x] = invert ? uint8_t(255 - p[3]) : p[3]; });
}

void TDibIG::Set_PreMultiplied(bool) {
    if (premultiplied) return;
    int bits = Bits_Per_Pixel();
    uint8_t* px = GetBits();
    if (px && bits == 32) {
        CadaPixel32(
            Width(), AHeight(), [this](int x, int y, int n) { return PixelPtr(x, y, n); },
            [](uint8_t* p, int, int) {
                // Opaque pixels are skipped because the shift divides by 256: 200 * 255 >> 8 would
                // give 199. With alpha 128, 200 becomes 100.
                if (p[3] == 255) return;
                for (int k = 0; k < 3; k++)
                    p[k] = uint8_t((p[k] * p[3]) >> 8);
            });
    } else if (px && bits == 16 && alphaPlane) {
        int64_t n = std::min<int64_t>(BitsSize() / 2, std::min<int64_t>(BufferBytes() / 2, PlaneBytes()));
        for (int64_t i = 0; i < n; i++) {
            uint16_t w = LoadLE16(px + 2 * i);
            uint32_t a = 255u - alphaPlane[size_t(i)];
            if (a == 255 || w == 0) continue;
            // Each field is scaled where it stands and then masked, so its fraction does not spill
            // into the field below. Red 31 at opacity 128 goes from 0xF800 to 0x7C00 and then
            // 0x7800, which is 15.
            uint32_t r = (((w & 0xF800u) * a) >> 8) & 0xF800u;
            uint32_t g = (((w & 0x07E0u) * a) >> 8) & 0x07E0u;
            uint32_t b = (((w & 0x001Fu) * a) >> 8) & 0x001Fu;
            StoreLE16(px + 2 * i, uint16_t(r | g | b));
        }
    }
    premultiplied = true;
}

void TDibIG::Cancel_PreMultiplied() {
    if (!premultiplied) return;
    int bits = Bits_Per_Pixel();
    uint8_t* px = GetBits();
    if (px && bits == 32) {
        CadaPixel32(
            Width(), AHeight(), [this](int x, int y, int n) { return PixelPtr(x, y, n); },
            [](uint8_t* p, int, int) {
                // Alpha 0 would divide by zero, and those pixels keep the colour they have.
                // Otherwise the loss is small: 200 at alpha 128 was stored as 100 and returns as
                // 199.
                if (p[3] == 0) return;
                float f = 255.0f / float(p[3]);
                for (int k = 0; k < 3; k++)
                    p[k] = uint8_t(std::min(255, int(float(p[k]) * f)));
            });
    } else if (px && bits == 16 && alphaPlane) {
        int64_t n = std::min<int64_t>(BitsSize() / 2, std::min<int64_t>(BufferBytes() / 2, PlaneBytes()));
        for (int64_t i = 0; i < n; i++) {
            uint32_t w = LoadLE16(px + 2 * i);
            uint32_t a = 255u - alphaPlane[size_t(i)];
            if (a < 1) continue;
            // Rounded premultiplied fields can come back one step above their maximum: clamp them.
            uint32_t r = std::min(31u, ((w >> 3) & 0x1F00u) / a);
            // The field is brought to bit 8 before the division, which undoes the >> 8 of
            // Set_PreMultiplied. Green 63 at opacity 128 was stored as 31 and returns as 7936 /
            // 128 = 62.
            uint32_t g = std::min(63u, ((w & 0x7E0u) << 3) / a);
            uint32_t b = std::min(31u, ((w & 0x1Fu) << 8) / a);
            StoreLE16(px + 2 * i, uint16_t((r << 11) | ((g * 32) & 0x7FF) | (b & 0x1F)));
        }
    }
    premultiplied = false;
}

void TDibIG::SetBkColorAlpha(TColorIG color) {
    if (Bits_Per_Pixel() != 32) return;
    int w = Width(), h = AHeight();
    // The colour is laid out blue first, so the pixels are expected in that order. A channel
    // becomes its own share plus the background's: 200 at alpha 128 over 100 gives 100 + 49 = 149.
    // A col of 0 adds nothing, and p[3] is not changed.
    int c[3] = {color.Blue(), color.Green(), color.Red()};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = PixelPtr(x, y, 4);
            if (!p) continue;
            int a = p[3];
            for (int k = 0; k < 3; k++) {
                int v = (p[k] * a) >> 8;
                if (color.col != 0) v += ((255 - a) * c[k]) >> 8;
                p[k] = uint8_t(std::min(255, v));
            }
        }
}

void TDibIG::CreaAlphaCanalRojo(int offset, const TColorIG* color) {
    if (Bits_Per_Pixel() != 16 || !GetBits()) return;
    CreaAlphaBuffer();
    if (!alphaPlane) return;
    uint8_t* px = GetBits();
    int64_t n = std::min<int64_t>(BitsSize() / 2, std::min<int64_t>(BufferBytes() / 2, PlaneBytes()));
    for (int64_t i = 0; i < n; i++) {
        uint16_t w = LoadLE16(px + 2 * i);
        int r = (w >> 8) & 0xF8, b = (w & 0x1F) << 3;
        // Red decides the transparency: 0 where red does not exceed blue, otherwise red itself. r
        // is a multiple of 8, so the test above 240 catches just 248, the top value, and makes it
        // 255.
        int t = r <= b ? 0 : (r > 240 ? 255 : r);
        if (offset > 0) t = std::min(255, t + offset);
        alphaPlane[size_t(i)] = uint8_t(t);
        TColorIG c;
        if (color)
            c = *color;
        else
            c.Lee16bits_565(w);
        float f = 1.0f - float(t) / 255.0f;
        TColorIG m(std::min(255, int(float(c.Red()) * f)), std::min(255, int(float(c.Green()) * f)),
                   std::min(255, int(float(c.Blue()) * f)));
        StoreLE16(px + 2 * i, m.Col16bits_565());
    }
}

bool TDibIG::ConvertDIB_Alpha_conColTransp(TColorIG color, uint8_t alpha) {
    // ConvertDIB_24_32 acts on 24 bits only, so a 32-bit bitmap goes on with the alphas it has.
    // New pixels start with alpha 0, which the comparison of whole words below needs.
    ConvertDIB_24_32(0);
    if (Bits_Per_Pixel() != 32) return false;
    if (bgrOrder) color.Invierte_Rojo_Azul();
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = PixelPtr(x, y, 4);
            if (!p) continue;
            uint32_t v = LoadLE32(p);
            // The word includes the alpha byte, so a pixel matches only when its alpha also equals
            // the colour's top byte. A match keeps its alpha; other pixels get the bits of alpha
            // added.
            if (v != color.col) p[3] = uint8_t(p[3] | alpha);
        }
    return true;
}

bool TDibIG::Crea_Alphas_RightBottom(int maxWidth) {
    if (es_Vect()) return true;
    if (maxWidth < 0) maxWidth = kAnchoIconoDefecto;
    if (Tiene_Alphas() || Width() > maxWidth) return false;
    ConvertDIB_Bits(24, -1);
    if (Bits_Per_Pixel() != 24) return false;
    // The corner is read before SetYDirection, which renumbers the rows of a bottom-up bitmap. Its
    // colour is then the one left at alpha 0 while the others get 255.
    TColorIG c = GetPixel(Width() - 1, AHeight() - 1);
    SetYDirection(false, 0);
    return ConvertDIB_Alpha_conColTransp(c, 255);
}

void TDibIG::SetTransparentColor(const TParansTransparentColor& params) {
    if (Bits_Per_Pixel() == 16 && alphaPlane) return;
    ConvertDIB_Bits(32, -1);
    if (Bits_Per_Pixel() != 32) return;
    // The colour in the pixels' byte order (blue first in a BGR bitmap, red first otherwise).
    TColorIG c = params.color;
    if (bgrOrder) c.Invierte_Rojo_Azul();
    int k = params.tolerancia;
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = PixelPtr(x, y, 4);
            if (!p) continue;
            bool match;
            if (k == 0) {
                match = (LoadLE32(p) & 0xFFFFFFu) == c.col;
            } else {
                match = std::abs(p[0] - int(c.col & 0xFF)) <= k && std::abs(p[1] - int((c.col >> 8) & 0xFF)) <= k &&
                        std::abs(p[2] - int((c.col >> 16) & 0xFF)) <= k;
            }
            if (match) {
                p[0] = p[1] = p[2] = 255;
                p[3] = 0;
            } else {
                // Earlier alphas are overwritten, so the result has only fully opaque and fully
                // transparent pixels.
                p[3] = 255;
            }
        }
}

void TDibIG::Negative() {
    int bits = Bits_Per_Pixel();
    int w = Width(), h = AHeight();
    if (bits == 8 && mask) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (uint8_t* p = PixelPtr(x, y, 1)) p[0] = uint8_t(~p[0]);
    } else if (bits == 32) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (uint8_t* p = PixelPtr(x, y, 4))
                    for (int k = 0; k < 3; k++)
                        p[k] = uint8_t(~p[k]);
    }
}

void TDibIG::AlphaNegative() {
    if (Bits_Per_Pixel() != 32) return;
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (uint8_t* p = PixelPtr(x, y, 4)) p[3] = uint8_t(255 - p[3]);
}

void TDibIG::SustituyeColoresBN(TColorIG white, TColorIG black) {
    if (Bits_Per_Pixel() != 32) return;
    Deletea_Textura();
    white.Invierte_Rojo_Azul();
    black.Invierte_Rojo_Azul();
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t* p = PixelPtr(x, y, 4);
            if (!p) continue;
            int v = p[0];
            for (int k = 0; k < 3; k++) {
                int wc = int((white.col >> (8 * k)) & 0xFF), bc = int((black.col >> (8 * k)) & 0xFF);
                // The ends are set exactly, since the blend divides by 256 and 255 would fall just
                // short of white. In between, v 128 from black 0 to white 200 gives 100.
                if (v == 0)
                    p[k] = uint8_t(bc);
                else if (v == 255)
                    p[k] = uint8_t(wc);
                else
                    p[k] = uint8_t(int(float(bc) * (1.0f - float(v) / 256.0f) + float(wc) * (float(v) / 256.0f)));
            }
        }
}

bool TDibIG::EsSoloGrises() const {
    if (!GetBits()) return false;
    int bits = Bits_Per_Pixel();
    if (bits == 32) {
        int w = Width(), h = AHeight();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t* p = PixelPtr(x, y, 4);
                if (p && (p[0] != p[1] || p[1] != p[2])) return false;
            }
        return true;
    }
    // These two depths are reported as not grey without reading a pixel; up to 8 bits the whole
    // palette is judged, including entries no pixel uses.
    if (bits == 16 || bits == 24) return false;
    const uint32_t* pal = GetPallete();
    int n = GetNumColorsPallete();
    if (!pal || n < 1) return false;
    for (int i = 0; i < n; i++) {
        uint32_t e = pal[i];
        if ((e & 0xFF) != ((e >> 8) & 0xFF) || ((e >> 8) & 0xFF) != ((e >> 16) & 0xFF)) return false;
    }
    return true;
}

bool TDibIG::EsMonocromo(TColorIG color) const {
    if (!GetBits() || Bits_Per_Pixel() < 32) return false;
    int R = color.Red(), G = color.Green(), B = color.Blue();
    // k is the byte position of the strongest channel in a blue-first pixel. On a tie blue gives
    // way to the others, and green gives way to red.
    int k = (B > G && B > R) ? 0 : (G > R ? 1 : 2);
    int M = R >= std::max(B, G) ? R : std::max(B, G);
    if (M == 0) return false;
    int q = int(65536.0f / float(M));
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t* p = PixelPtr(x, y, 4);
            if (!p || p[3] != 255) continue;
            int c[3] = {p[0], p[1], p[2]};
            int hv = c[k];
            if (hv != M)
                for (int& v : c)
                    v = int((int64_t(v) * hv * q) >> 16);
            if (std::abs(c[0] - B) > 10 || std::abs(c[1] - G) > 10 || std::abs(c[2] - R) > 10) return false;
        }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// EXIF record

int TDibIG::GetOrientation() const {
    return exif ? exif->GetOrientation() : -1;
}

void TDibIG::SetOrientation(int orientation) {
    if (!exif) {
        if (orientation < 1) return;
        exif = new TJpegExif;
        ownsExif = true;
    }
    exif->SetOrientation(orientation);
}

bool TDibIG::LeeOrientacion_Exif(const TStringNomFitx& file) {
    // A record already held wins and the file is not read. A new one is attached only once Lee
    // succeeds, so a failed read leaves exif null.
    if (exif) return true;
    auto* record = new TJpegExif;
    DString message;
    if (!record->Lee(file, message)) {
        delete record;
        return false;
    }
    exif = record;
    ownsExif = true;
    return true;
}

bool TDibIG::GuardaOrientacion_Exif(const TStringNomFitx& file) {
    if (!exif) return false;
    DString message;
    return exif->Guarda(file, message);
}

bool TDibIG::LeeMarkPoint_Exif(TPointIG& point) const {
    return exif && exif->LeeMarkPoint(point);
}

bool TDibIG::SetMarkPoint_Exif(const TPointIG& point, DString& error) {
    if (!exif) {
        error = "Image has no EXIF section to save this data.";
        return false;
    }
    if (!exif->SetMarkPoint(point)) return false;
    // The record is written to the file that nombre names, so the picture must carry its own path
    // there. A false from SetMarkPoint above returns without setting error here.
    return exif->Guarda(nombre, error);
}

bool TDibIG::RemoveMarkPoint_Exif() {
    if (!exif || !exif->RemoveMarkPoint()) return false;
    DString message;
    return exif->Guarda(nombre, message);
}

bool TDibIG::Get_Date_Exif(TTempsLocal& date) const {
    if (!exif) return false;
    DString message;
    return exif->Get_Date(date, message);
}

bool TDibIG::Set_Date_Exif(const TTemps& date) {
    return exif && exif->Set_Date(date);
}

void TDibIG::UseThisExif(TJpegExif* record, bool owns) {
    // Handing in the record already held changes only the ownership; going on would delete the
    // very record being kept.
    if (record == exif) {
        ownsExif = owns;
        return;
    }
    // With owns true this bitmap deletes the record later, so the giver must clear its own
    // pointer, as FlipY and Resize do.
    if (exif && ownsExif) delete exif;
    exif = record;
    ownsExif = owns;
}

void TDibIG::DeleteExif() {
    if (exif && ownsExif) delete exif;
    exif = nullptr;
    ownsExif = true;
}

// ---------------------------------------------------------------------------------------------------
// Nine-part frame

void TDibIGMarco::Pinta(IDC& dc, const TRectIG& dst, bool sinCentro) const {
    if (!image) return;
    TRectIG b = bordes;
    b.MultiplicatePor(dc.screen_scale);
    const int32_t l = dst.left, t = dst.top, r = dst.right, bo = dst.bottom;
    const int32_t x1 = l + b.left, x2 = r - b.right, y1 = t + b.top, y2 = bo - b.bottom;
    // The order must match partes, entry by entry; the lower right corner stands before the right
    // side. With dst 0, 0, 100, 60 and scaled borders of 10 the centre runs from 10, 10 to 90, 50.
    const TRectIG destinos[kPartes] = {{l, t, x1, y1},  {x1, t, x2, y1},  {x2, t, r, y1},
                                       {l, y1, x1, y2}, {x2, y2, r, bo},  {x2, y1, r, y2},
                                       {l, y2, x1, bo}, {x1, y2, x2, bo}, {x1, y1, x2, y2}};
    for (int i = 0; i < kPartes; ++i) {
        // break is enough only because the centre is last in the table; if it moved, the parts
        // after it would not be drawn.
        if (i == kCentre && sinCentro) break;
        dc.StretchDIBits(destinos[i], partes[i], *image, IDC::kRopCopia);
    }
}
