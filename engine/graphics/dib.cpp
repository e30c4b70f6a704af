// TDibIG: storage in its two forms, creation, copying and exchange, queries, pixels and palette.
#include "graphics/dib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/dstring.h"
#include "base/program_log.h"
#include "base/threads.h"
#include "graphics/bitmap_filter.h"
#include "graphics/exif.h"
#include "platform/dib_section.h"

namespace {

// Warning raised when the platform cannot make a native bitmap.
constexpr int kWarningCreaDib = 67001;
// The largest own-memory pixel buffer; larger requests fail as an allocation failure would.
constexpr int64_t kMaxDibBytes = orvan_platform::kMaxDibSectionBytes;
// Memory counted for the object itself by MemoriaUsada.
constexpr int kBytesObjeto = 120;

// Own pixel buffers start 16 bytes past a 32-byte boundary (16-byte aligned, never 32-byte aligned). A row
// that starts on a 32-byte boundary gets cache-bypassing stores from libjpeg-turbo's AVX2 colour
// conversion: slower to decode, and the pixels then come back from memory when they are drawn. Rows of a
// stride that is a multiple of 32 (a 256-pixel cell) all start where the buffer does. The buffer is
// allocated this much longer and its pixels start at the first such address inside it.
constexpr size_t kHolguraPixelesDib = 32;
constexpr uintptr_t kDesvioPixelesDib = 16;

// Steps forward to the first address that is 16 past a multiple of 32. An address 8 past one gives
// (16 - 8) & 31 = 8 bytes to skip, and one 24 past gives (16 - 24) & 31 = 24. The skip never
// exceeds 31, so 32 extra bytes are enough. The result must not be freed: the allocation is known
// by the address passed in.
uint8_t* InicioPixelesDib(uint8_t* reservado) {
    if (!reservado) return nullptr;
    return reservado + ((kDesvioPixelesDib - reinterpret_cast<uintptr_t>(reservado)) & (kHolguraPixelesDib - 1));
}

// Shared by all bitmaps. While it is null, Deletea_Textura forgets the texture name without
// freeing anything.
TDibIG::TFuncBorraTextura textureDeleter = nullptr;

} // namespace

TCriticalSectionZVK& TDibIG::BitmapLock() {
    static TCriticalSectionZVK lock;
    return lock;
}

void TDibIG::SetTextureDeleter(TFuncBorraTextura func) {
    textureDeleter = func;
}
TDibIG::TFuncBorraTextura TDibIG::TextureDeleter() {
    return textureDeleter;
}

// ---------------------------------------------------------------------------------------------------
// Lifetime and storage

TDibIG::TDibIG() {
    SetPtrNULLs();
}

TDibIG::TDibIG(const TBitmapIG& bitmap, bool fromDevice, bool bottomUp) {
    SetPtrNULLs();
    Crea_de_Bitmap(bitmap, fromDevice, bottomUp);
}

TDibIG::~TDibIG() {
    TDibIG::Deletea();
    nombre.Vacia();
}

// Gives starting values without releasing the bitmap handle, the device context or the EXIF
// record, so it suits a new object only; on one in use those would be lost. Deletea is the way to
// empty a live object.
void TDibIG::SetPtrNULLs() {
    premultiplied = false;
    alphaPlane.reset();
    textureName = 0;
    textureGeneration = 0;
    textureBytes = 0;
    textureWidth = textureHeight = 0;
    textureHasAlpha = false;
    mask = false;
    foregroundChanged = false;
    keepDepth = 0;
    modifyObserver = nullptr;
    exif = nullptr;
    ownsExif = true;
    foreground = TColorIG(0xFFFFFFFFu);
    mem.reset();
    nativeInfo.reset();
    nativePixels = nullptr;
    usage = 0;
    hBitmap = nullptr;
    previousObject = nullptr;
    memDC = nullptr;
    paletteCount = 0;
    ordenCode = 0;
    storageMade = true;
    bgrOrder = false;
    strideOverride = -1;
}

void TDibIG::Vacia() {
    Deletea();
    nombre.Vacia();
}

// Releases the contents but keeps nombre, which Vacia clears as well. Crea calls this before it
// makes a native bitmap, so the alpha plane and the EXIF record of the old picture do not carry
// over to the new one.
void TDibIG::Deletea() {
    alphaPlane.reset();
    Deletea_Win32();
    mem.reset();
    Deletea_Textura();
    keepDepth = 0;
    DeleteExif();
}

void TDibIG::Deletea_Win32() {
    if (memDC) {
        // Under GDI rules a bitmap still selected into a device context cannot be deleted, so the
        // previous object goes back in first, then the context goes, and the bitmap last.
        orvan_platform::SelectObject(memDC, previousObject);
        orvan_platform::DeleteDC(memDC);
        memDC = nullptr;
        previousObject = nullptr;
    }
    if (hBitmap) orvan_platform::DeleteObject(hBitmap);
    hBitmap = nullptr;
    nativeInfo.reset();
    nativePixels = nullptr;
    paletteCount = 0;
}

void TDibIG::Deletea_Textura() {
    if (textureName) {
        if (textureDeleter) textureDeleter(textureName);
        textureName = 0;
        textureBytes = 0;
        textureWidth = textureHeight = 0;
        textureHasAlpha = false;
    }
    textureGeneration = 0;
}

int TDibIG::DefaultColors(int bits) {
    switch (bits) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

bool TDibIG::Crea(int w, int h, int bits, int d, const uint32_t* palette, bool native) {
    // Done before the size test because Width and Height report the texture's size when there is
    // no own memory, and because a texture of the old contents would no longer fit.
    Deletea_Textura();
    // A request for the size and depth already held leaves the storage as it is: pixels are not
    // zeroed, and d, palette and native are not looked at. Callers that need a blank image must
    // fill it themselves.
    if (Es_Ok(1) && w == Width() && h == Height() && bits == Bits_Per_Pixel()) return true;
    // Only the width must not be negative; a negative height is allowed and marks rows stored from
    // the top down.
    if (w < 0 || !orvan_platform::DibDepthValid(bits)) return false;
    int64_t bytes = orvan_platform::DibImageBytes(w, bits, h);
    // The row length in bits must survive the + 31 of the rounding to 32 bits within int32_t: at
    // 32 bits a pixel the widest row is 67108863 pixels.
    if (int64_t(w) * bits > int64_t(INT32_MAX) - 31 || bytes < 0 || bytes > kMaxDibBytes) return false;

    if (!native) {
        // Read before mem is released, as they may come from it and are needed below to judge the
        // alpha plane.
        int oldW = Width(), oldH = Height();
        mem.reset();
        auto record = std::unique_ptr<TMem16>(new (std::nothrow) TMem16);
        if (!record) return false;
        record->buffer.reset(new (std::nothrow) uint8_t[size_t(bytes > 0 ? bytes : 1) + kHolguraPixelesDib]);
        if (!record->buffer) return false;
        std::memset(InicioPixelesDib(record->buffer.get()), 0, size_t(bytes));
        // Counts the pixels only, not the alignment slack, because PixelPtr and the fills measure
        // from the aligned start.
        record->bufferBytes = bytes;
        record->width = w;
        record->height = h;
        record->bits = bits;
        mem = std::move(record);
        storageMade = true;
        if (bits <= 8) {
            // At 8 bits or less d is the palette size, otherwise the channel order. At 4 bits, d =
            // 10 makes ten entries and d = 0 the full 16.
            int n = d >= 1 ? d : (1 << bits);
            if (n > 256 * 256) n = 1 << bits; // no palette is that large: take the depth's own count
            mem->colores = n;
            mem->palette.reset(new (std::nothrow) uint32_t[size_t(n)]());
            if (!mem->palette) {
                mem.reset();
                return false;
            }
            // A palette passed in must hold n entries. The grey ramp is written through
            // GetPallete, which is why mem is already in place here.
            if (palette)
                std::memcpy(mem->palette.get(), palette, size_t(n) * 4);
            else
                Crea_Paleta_Grises();
        }
        // A plane left from another size would no longer match the buffer: make one of the new size.
        if (alphaPlane && (w != oldW || std::abs(h) != std::abs(oldH))) {
            alphaPlane.reset();
            int n = PlaneBytes();
            if (n > 0) {
                alphaPlane.reset(new (std::nothrow) uint8_t[size_t(n)]());
            }
        }
        ordenCode = int16_t(d);
        Calc_rgbOrder(d);
        return true;
    }

    // From here on the old contents are gone, so a failure in what follows leaves an empty bitmap,
    // not the previous picture.
    Deletea();
    orvan_platform::BitmapInfo info;
    info.header.width = w;
    info.header.height = h;
    info.header.bitCount = uint16_t(bits);
    info.header.compression = orvan_platform::kBiRgb;
    info.header.sizeImage = uint32_t(bytes);
    info.header.clrUsed = uint32_t(DefaultColors(bits));
    if (d >= 1 && bits <= 8) info.header.clrUsed = uint32_t(d);
    // A 32-bit section gets explicit masks unless RGB order is asked for, and d is then forced to
    // BGR so that ordenCode and the masks agree.
    if (bits == 32 && d != kOrdenRGB) {
        info.header.compression = orvan_platform::kBiBitfields;
        d = kOrdenBGR;
    }
    if (bits > 15) ordenCode = int16_t(d);
    if ((bits > 24 && d == kOrdenBGR) || bits == 16) {
        info.header.compression = orvan_platform::kBiBitfields;
        // A 16-bit DIB without masks is read as 5-5-5, so the masks are needed to get five bits of
        // red, six of green and five of blue.
        if (bits == 16) {
            info.masks[0] = 0xF800;
            info.masks[1] = 0x07E0;
            info.masks[2] = 0x001F;
        } else {
            info.masks[0] = 0xFF0000;
            info.masks[1] = 0xFF00;
            info.masks[2] = 0xFF;
        }
    }
    if (bits <= 8) {
        if (info.header.clrUsed > 65536) return false;
        info.colors.resize(info.header.clrUsed);
        // The top byte of a palette entry is reserved in a DIB and is cleared. Without a palette,
        // entry i is the grey of level i: entry 5 is 0x050505.
        for (uint32_t i = 0; i < info.header.clrUsed; i++)
            info.colors[i] = palette ? (palette[i] & 0x00FFFFFFu) : (i | (i << 8) | (i << 16)) & 0x00FFFFFFu;
    }
    if (!InfoFromHeader(info)) return false;
    // Must follow InfoFromHeader, since Calc_rgbOrder reads the depth and the masks from
    // nativeInfo.
    Calc_rgbOrder(d);
    return true;
}

bool TDibIG::InfoFromHeader(const orvan_platform::BitmapInfo& info) {
    uint8_t* bits = nullptr;
    orvan_platform::MemoryDC* screen = orvan_platform::GetDC();
    orvan_platform::DibSection* section = orvan_platform::CreateDIBSection(screen, info, &bits);
    orvan_platform::ReleaseDC(screen);
    if (!section) {
        DString text;
        text << "Error creating TDibIG: " << int(orvan_platform::GetLastError())
             << " free:" << (long long)(orvan_platform::FreeVirtualMemory() >> 10) << "kb"
             << " w=" << int(info.header.width) << " h=" << int(info.header.height);
        RegistraComun(text.c_str(), true);
        Warning_Orvandal(kWarningCreaDib, text.c_str(), 0);
        return false;
    }
    // The old section is released only once the new one exists, so a failed creation leaves the
    // object as it was.
    Deletea_Win32();
    hBitmap = section;
    nativePixels = bits;
    nativeInfo = std::make_unique<orvan_platform::BitmapInfo>(info);
    usage = 0;
    int count = int(info.header.clrUsed);
    if (count == 0) {
        int b = info.header.bitCount;
        count = b == 1 ? 2 : b == 4 ? 16 : b == 8 ? 256 : (b == 16 || b == 24 || b == 32) ? 0 : -1;
    }
    // The colour table holds what the description carried.
    if (count > 0 && int(nativeInfo->colors.size()) < count) nativeInfo->colors.resize(size_t(count), 0);
    paletteCount = int16_t(count);
    return true;
}

void TDibIG::Calc_rgbOrder(int d) {
    bgrOrder = false;
    int bits = Bits_Per_Pixel();
    if (bits < 16) {
        bgrOrder = true;
        return;
    }
    if (d == kOrdenBGR) bgrOrder = true;
    // The masks have the last word over d: red in the lowest byte means RGB in memory, and any
    // other red mask is taken as BGR.
    if (nativeInfo && nativeInfo->header.compression == orvan_platform::kBiBitfields && (bits == 24 || bits == 32))
        bgrOrder = nativeInfo->masks[0] != 0x000000FFu;
}

bool TDibIG::Crea3(int w, int h, int bits, int d, const uint32_t* palette, uint8_t* data, int stride) {
    bool ok = Crea(w, h, bits, d, palette, false);
    nativePixels = data;
    strideOverride = stride;
    storageMade = true;
    return ok;
}

bool TDibIG::Asigna(const TDibIG& source, bool native) {
    if (&source == this) return true;
    // GetNumColorsPallete answers with the palette size or, for own-memory images above 16 bits,
    // with the channel order, which matches the double meaning Crea gives to d.
    if (!Crea(source.Width(), source.Height(), source.Bits_Per_Pixel(), source.GetNumColorsPallete(),
              source.GetPallete(), native))
        return false;
    Deletea_Textura();
    if (source.alphaPlane) CreaAlphaBuffer();
    uint8_t* dst = GetBits();
    const uint8_t* src = source.GetBits();
    if (!dst || !src) return false;
    // BitsSize is computed from the dimensions and BufferBytes from the memory held; the smallest
    // of the four keeps the copy inside both buffers.
    int64_t n = std::min<int64_t>(std::min<int64_t>(BitsSize(), source.BitsSize()),
                                  std::min(BufferBytes(), source.BufferBytes()));
    if (n > 0) std::memcpy(dst, src, size_t(n));
    if (source.alphaPlane && alphaPlane) std::memcpy(alphaPlane.get(), source.alphaPlane.get(), size_t(PlaneBytes()));
    premultiplied = source.premultiplied;
    nombre = source.nombre;
    mask = source.mask;
    bgrOrder = source.bgrOrder;
    if (source.exif) {
        DeleteExif();
        exif = new TJpegExif;
        exif->Asigna(*source.exif);
        ownsExif = true;
    }
    return true;
}

// Storage changes hands without copying pixels, so an address taken from GetBits now belongs to
// the other object. The foreground colour and the modify observer stay where they were.
void TDibIG::Swap(TDibIG& other) {
    if (&other == this) return;
    std::swap(mem, other.mem);
    std::swap(nativeInfo, other.nativeInfo);
    std::swap(nativePixels, other.nativePixels);
    std::swap(usage, other.usage);
    std::swap(hBitmap, other.hBitmap);
    std::swap(previousObject, other.previousObject);
    std::swap(memDC, other.memDC);
    std::swap(paletteCount, other.paletteCount);
    std::swap(alphaPlane, other.alphaPlane);
    std::swap(strideOverride, other.strideOverride);
    std::swap(storageMade, other.storageMade);
    std::swap(textureName, other.textureName);
    std::swap(textureGeneration, other.textureGeneration);
    std::swap(textureWidth, other.textureWidth);
    std::swap(textureHeight, other.textureHeight);
    std::swap(textureHasAlpha, other.textureHasAlpha);
    std::swap(mask, other.mask);
    std::swap(nombre, other.nombre);
    std::swap(exif, other.exif);
    std::swap(ownsExif, other.ownsExif);
    std::swap(bgrOrder, other.bgrOrder);
    std::swap(premultiplied, other.premultiplied);
}

bool TDibIG::SetNative() {
    if (nativeInfo && hBitmap) return true;
    // The native copy is built in a temporary and swapped in only when complete, so a failure
    // changes nothing. After the swap the temporary takes the old buffer and the old texture with
    // it; pointers taken from GetBits before are then invalid.
    TDibIG temp;
    bool ok = temp.Asigna(*this, true);
    if (ok) Swap(temp);
    return ok;
}

bool TDibIG::IsNative() const {
    return Width() >= 1 && !mem;
}

orvan_platform::DibSection* TDibIG::Get_HBITMAP() {
    // May convert the storage, which moves the pixels. The handle is still owned by this object
    // and is null when the conversion fails.
    SetNative();
    return hBitmap;
}

orvan_platform::MemoryDC* TDibIG::Get_memDC(orvan_platform::MemoryDC* dc) {
    if (!memDC) {
        // No conversion is made here, so an own-memory bitmap needs Get_HBITMAP first. The context
        // is kept for later calls, and dc matters only when it is created.
        if (!hBitmap) return nullptr;
        memDC = orvan_platform::CreateCompatibleDC(dc);
        if (!memDC) return nullptr;
        previousObject = orvan_platform::SelectObject(memDC, hBitmap);
    }
    return memDC;
}

bool TDibIG::Crea_de_Bitmap(const TBitmapIG& bitmap, bool fromDevice, bool bottomUp) {
    if (!bitmap.pixels || fromDevice) {
        Deletea();
        return true;
    }
    int h = std::abs(bitmap.height);
    if (!Crea(bitmap.width, bottomUp ? h : -h, bitmap.bits, kFormato565, nullptr, false)) return false;
    std::memcpy(GetBits(), bitmap.pixels, size_t(BitsSize()));
    return true;
}

bool TDibIG::Crea_de_hBitmap(void*, bool, bool) {
    Deletea();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Virtual operations of a plain bitmap

uint32_t* TDibIG::GetPallete() const {
    if (mem) return mem->palette.get();
    if (nativeInfo && !nativeInfo->colors.empty()) return nativeInfo->colors.data();
    return nullptr;
}

int TDibIG::GetNumColorsPallete() const {
    if (mem) {
        if (mem->bits <= 16) return mem->colores;
        return bgrOrder ? kOrdenBGR : kOrdenRGB;
    }
    return paletteCount;
}

int TDibIG::Width() const {
    if (mem) return mem->width;
    // Own memory comes first, then the texture, then the native header, so a bitmap with only a
    // texture still has a size. Height tests textureWidth too, which keeps both answers from the
    // same source.
    if (textureWidth) return textureWidth;
    if (nativeInfo) return nativeInfo->header.width;
    return 0;
}

int TDibIG::Height() const {
    if (mem) return mem->height;
    if (textureWidth) return textureHeight;
    if (nativeInfo) return nativeInfo->header.height;
    return 0;
}

TColorIG TDibIG::GetPixel_Ex(int x, int y, void*) const {
    return GetPixel(x, y);
}
bool TDibIG::RecellImage() {
    return false;
}
bool TDibIG::Genera_SubTdib2(const TRectIG&, TRectIG&, TParamsSubTDib&) {
    return false;
}
bool TDibIG::EsDinamico() const {
    return false;
}
void TDibIG::ResetFiltro() {}
bool TDibIG::PrepareToPaint(int, int, TRectIG&) {
    return true;
}

int TDibIG::Bits_Per_Pixel() const {
    if (mem) return mem->bits;
    if (nativeInfo) return nativeInfo->header.bitCount;
    return 0;
}

void TDibIG::Aplica_Filtro(TFiltroDib* filter) {
    if (!filter || !GetBits() || filter->BitsSalida(*this) == 0) return;
    TDibIG temp;
    // The filter writes to a separate image and the swap happens on success only, so a filter that
    // reports failure does not replace this one.
    if (filter->Aplica(*this, temp, nullptr, 1.0, nullptr, kFiltroPeticionColor, nullptr)) Swap(temp);
}

DString TDibIG::Texto_Pixel(int x, int y) const {
    if (!GetBits() || x < 0 || y < 0 || x >= Width() || y >= AHeight()) return DString();
    char texto[48];
    if (Bits_Per_Pixel() <= 16) {
        std::snprintf(texto, sizeof texto, "%u", unsigned(GetPixelIndex(x, y)));
    } else {
        // TColorIG keeps red in its low byte: the text names red first.
        const TColorIG c = GetPixel(x, y);
        std::snprintf(texto, sizeof texto, "#%02X%02X%02X", unsigned(c.Red()), unsigned(c.Green()), unsigned(c.Blue()));
    }
    return DString(texto);
}

void TDibIG::SetForegroundColor(TColorIG color) {
    if (color == foreground) return;
    foreground = color;
    if (!mask) foregroundChanged = true;
}

int TDibIG::MemoriaUsada() {
    TCriticalSectionZVKEntra lock(&BitmapLock());
    int64_t n = kBytesObjeto;
    if (textureName) n += textureBytes;
    int64_t area = int64_t(Width()) * std::abs(int64_t(Height()));
    if (alphaPlane) n += area;
    // Counts two bytes a pixel whatever the depth, so the total is an estimate: a 256 x 256
    // own-memory image with an alpha plane gives 120 + 65536 + 131072 = 196728, plus its name.
    if (mem) n += 2 * area;
    if (nativeInfo) n += nativeInfo->header.sizeImage;
    n += static_cast<const DString&>(nombre).memsize();
    return n > INT32_MAX ? INT32_MAX : int(n);
}

// ---------------------------------------------------------------------------------------------------
// Queries

int TDibIG::AHeight() const {
    return std::abs(Height());
}

int TDibIG::GetPixelFormat() const {
    if (Bits_Per_Pixel() != 16) return kFormato888;
    if (mem) return kFormato565;
    if (nativeInfo && nativeInfo->header.compression == orvan_platform::kBiBitfields) return kFormato565;
    return kFormato555;
}

int TDibIG::ScanBytes(int width, int bits) {
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, and (120 + 31) >> 5 = 4 words
    // make 16 bytes. The 64-bit product keeps wide rows from overflowing.
    return int(((int64_t(width) * bits + 31) >> 5) * 4);
}

int TDibIG::LineSizeBytes() const {
    return strideOverride > 0 ? strideOverride : ScanBytes(Width(), Bits_Per_Pixel());
}

int TDibIG::BitsSize() const {
    return ScanBytes(Width(), Bits_Per_Pixel()) * AHeight();
}

uint8_t* TDibIG::GetBits() const {
    if (mem && mem->buffer) return InicioPixelesDib(mem->buffer.get());
    return nativePixels;
}

uint8_t* TDibIG::GetBitsMem16() const {
    return mem ? InicioPixelesDib(mem->buffer.get()) : nullptr;
}

int64_t TDibIG::BufferBytes() const {
    if (mem && mem->buffer) return mem->bufferBytes;
    // A section's real size is asked of the platform. Pixels from elsewhere have no recorded size,
    // so the last case takes stride times height for it.
    if (nativePixels && hBitmap && nativePixels == orvan_platform::DibSectionPixels(hBitmap))
        return orvan_platform::DibRowBytes(orvan_platform::DibSectionWidth(hBitmap),
                                           orvan_platform::DibSectionBits(hBitmap)) *
               std::abs(int64_t(orvan_platform::DibSectionHeight(hBitmap)));
    if (nativePixels) return int64_t(LineSizeBytes()) * AHeight();
    return 0;
}

int TDibIG::PlaneBytes() const {
    // A plane row is half a 16-bit row, padding included: 5 pixels make 12 bytes there and 6 here.
    // SetPixel depends on this when it halves a pixel's byte offset to find its alpha.
    return ScanBytes(Width(), 16) / 2 * AHeight();
}

TRectIG TDibIG::Rect() const {
    return TRectIG(0, 0, Width(), AHeight());
}

bool TDibIG::Es_Ok(int m) const {
    // The value 2 accepts a texture as enough and otherwise falls back to the storage test of the
    // value 1; with neither bit set the answer is false.
    if (m & 2) {
        if (textureName || textureWidth) return true;
        m |= 1;
    }
    if (m & 1) return mem != nullptr || nativeInfo != nullptr;
    return false;
}

bool TDibIG::Tiene_Alphas() const {
    return alphaPlane != nullptr || Bits_Per_Pixel() == 32;
}

bool TDibIG::IsPower2() const {
    if (textureName) return true;
    auto pow2 = [](int v) { return v >= 2 && (v & (v - 1)) == 0; };
    return pow2(Width()) && pow2(AHeight());
}

bool TDibIG::es_Vect() const {
    return nombre.es_extension("svg");
}

int TDibIG::GetRGBOrder() const {
    if (!mem && nativeInfo)
        return nativeInfo->header.compression == orvan_platform::kBiBitfields ? kOrdenBGR : kOrdenRGB;
    if (ordenCode == kOrdenRGB || ordenCode == kOrdenBGR) return ordenCode;
    return bgrOrder ? kOrdenBGR : kOrdenRGB;
}

void TDibIG::Modificado() {
    if (modifyObserver) modifyObserver->DibModificado(this, false);
}

// ---------------------------------------------------------------------------------------------------
// Pixels

uint8_t* TDibIG::PixelPtr(int x, int y, int bytes) const {
    uint8_t* bits = GetBits();
    // Rows are counted in memory order from the start of the buffer, whatever the sign of the
    // height.
    if (!bits || x < 0 || y < 0 || x >= Width() || y >= AHeight()) return nullptr;
    // Below 8 bits this is the byte that holds the pixel: x = 5 at 4 bits gives 20 / 8 = 2, and
    // the caller picks the bits inside it.
    int64_t off = int64_t(LineSizeBytes()) * y + int64_t(x) * Bits_Per_Pixel() / 8;
    if (off + bytes > BufferBytes()) return nullptr;
    return bits + off;
}

TColorIG TDibIG::GetPixel(int x, int y) const {
    int bits = Bits_Per_Pixel();
    if (bits == 2) return TColorIG(0u);
    if (bits <= 8) {
        if (!PixelPtr(x, y, 1)) return TColorIG(0u);
        const uint32_t* pal = GetPallete();
        int n = mem ? mem->colores : paletteCount;
        uint32_t i = GetPixelIndex(x, y);
        if (!pal || int(i) >= n) return TColorIG(0u);
        // Palette entries hold blue in the low byte, the reverse of TColorIG.
        uint32_t e = pal[i];
        return TColorIG(int((e >> 16) & 0xFF), int((e >> 8) & 0xFF), int(e & 0xFF));
    }
    if (bits > 32) return TColorIG(0u);
    const uint8_t* p = PixelPtr(x, y, bits / 8);
    if (!p) return TColorIG(0u);
    if (bits == 16) {
        TColorIG c;
        c.Lee16bits_565(uint16_t(p[0] | (p[1] << 8)));
        return c;
    }
    return bgrOrder ? TColorIG(p[2], p[1], p[0]) : TColorIG(p[0], p[1], p[2]);
}

uint32_t TDibIG::GetPixelIndex(int x, int y) const {
    int bits = Bits_Per_Pixel();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16) return 0;
    const uint8_t* p = PixelPtr(x, y, bits == 16 ? 2 : 1);
    if (!p) return 0;
    switch (bits) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads bit 7 - 2 = 5 of the second byte. At
        // 4 bits, likewise, the even pixel is the high half.
        return (p[0] >> (7 - x % 8)) & 1;
    case 4:
        return (x % 2 == 0) ? (p[0] >> 4) : (p[0] & 0x0F);
    case 8:
        return p[0];
    default:
        return uint32_t(p[0] | (p[1] << 8));
    }
}

void TDibIG::SetPixel(int x, int y, uint32_t value) {
    int bits = Bits_Per_Pixel();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16) return;
    uint8_t* p = PixelPtr(x, y, bits == 16 ? 2 : 1);
    if (!p) return;
    switch (bits) {
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x % 8));
        p[0] = value ? uint8_t(p[0] | bit) : uint8_t(p[0] & ~bit);
        break;
    }
    case 4:
        if (x % 2 == 0)
            p[0] = uint8_t((p[0] & 0x0F) | ((value & 0x0F) << 4));
        else
            p[0] = uint8_t((p[0] & 0xF0) | (value & 0x0F));
        break;
    case 8:
        p[0] = uint8_t(value);
        break;
    default:
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        break;
    }
}

void TDibIG::SetPixel(int x, int y, TColorIG color, int alpha) {
    int bits = Bits_Per_Pixel();
    if (bits <= 8) {
        if (PixelPtr(x, y, 1)) SetPixel(x, y, uint32_t(std::max(0, IndexColorPal(color, true))));
        return;
    }
    if (bits > 32) return;
    uint8_t* p = PixelPtr(x, y, bits / 8);
    if (!p) return;
    if (bits == 16) {
        uint16_t w = color.Col16bits_565();
        p[0] = uint8_t(w);
        p[1] = uint8_t(w >> 8);
        // A negative alpha leaves the plane as it is. The plane index is the byte offset halved,
        // so pixel 3 of the first row, at offset 6, uses entry 3.
        if (alphaPlane && alpha >= 0) {
            int64_t off = p - GetBits();
            if (off / 2 < PlaneBytes()) alphaPlane[size_t(off / 2)] = uint8_t(alpha);
        }
        return;
    }
    if (bgrOrder) {
        p[0] = uint8_t(color.Blue());
        p[2] = uint8_t(color.Red());
    } else {
        p[0] = uint8_t(color.Red());
        p[2] = uint8_t(color.Blue());
    }
    p[1] = uint8_t(color.Green());
    // At 32 bits a negative alpha is not skipped: -1 is masked to 255, fully opaque.
    if (bits == 32) p[3] = uint8_t(alpha & 0xFF);
}

void TDibIG::SetAllPixels(TColorIG color) {
    uint8_t* bits = GetBits();
    if (!bits) return;
    int depth = Bits_Per_Pixel();
    int w = Width(), h = AHeight(), stride = LineSizeBytes();
    int64_t avail = BufferBytes();
    if (depth == 32) {
        int64_t n = std::min<int64_t>(int64_t(h) * stride, avail) / 4;
        // In the order the channel flag names; the alpha byte is the colour's high byte.
        const uint8_t first = uint8_t(bgrOrder ? color.Blue() : color.Red());
        const uint8_t third = uint8_t(bgrOrder ? color.Red() : color.Blue());
        for (int64_t i = 0; i < n; i++) {
            uint8_t* p = bits + i * 4;
            p[0] = first;
            p[1] = uint8_t(color.Green());
            p[2] = third;
            p[3] = uint8_t(color.col >> 24);
        }
    } else if (depth == 24) {
        const uint8_t first = uint8_t(bgrOrder ? color.Blue() : color.Red());
        const uint8_t third = uint8_t(bgrOrder ? color.Red() : color.Blue());
        for (int y = 0; y < h; y++) {
            // Rows of 24-bit pixels can end in padding that is not a multiple of 3, so each row
            // starts afresh; the loop stops at the first row that would pass the end of the
            // buffer.
            if (int64_t(y) * stride + int64_t(w) * 3 > avail) break;
            uint8_t* p = bits + int64_t(y) * stride;
            for (int x = 0; x < w; x++, p += 3) {
                p[0] = first;
                p[1] = uint8_t(color.Green());
                p[2] = third;
            }
        }
    } else if (depth == 16) {
        uint16_t v = color.Col16bits_565();
        int64_t n = std::min<int64_t>(BitsSize(), avail) / 2;
        for (int64_t i = 0; i < n; i++) {
            bits[i * 2] = uint8_t(v);
            bits[i * 2 + 1] = uint8_t(v >> 8);
        }
    } else {
        SetAllIndexs(uint32_t(std::max(0, IndexColorPal(color, true))));
    }
}

void TDibIG::SetAllIndexs(uint32_t value) {
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            SetPixel(x, y, value);
}

void TDibIG::SetAllBytes8(uint8_t value) {
    uint8_t* bits = GetBits();
    // Writes raw bytes, not pixels: at 4 bits 0x11 sets both pixels of a byte to index 1. Row
    // padding is filled too.
    if (bits) std::memset(bits, value, size_t(std::min<int64_t>(BitsSize(), BufferBytes())));
}

void TDibIG::SetAllAlphas(uint8_t alpha) {
    if (Bits_Per_Pixel() != 32) return;
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (uint8_t* p = PixelPtr(x, y, 4)) p[3] = alpha;
}

bool TDibIG::GetAllPixelsColor(TColorIG& color) const {
    int w = Width(), h = AHeight();
    if (w < 1 || h < 1) return false;
    // On a false answer for a non-empty image color still holds the first pixel. Colours are
    // compared, not stored values, so two palette indexes with equal entries match, and the alpha
    // byte of 32-bit pixels does not count.
    color = GetPixel(0, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (GetPixel(x, y) != color) return false;
    return true;
}

bool TDibIG::GetIntervalAlphas(int& mn, int& mx) const {
    if (Bits_Per_Pixel() != 32) return false;
    // Starting with the ends reversed lets the first pixel set both; an image without pixels
    // answers true with 255 and 0.
    mn = 255;
    mx = 0;
    int w = Width(), h = AHeight();
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (const uint8_t* p = PixelPtr(x, y, 4)) {
                mn = std::min<int>(mn, p[3]);
                mx = std::max<int>(mx, p[3]);
            }
    return true;
}

int TDibIG::IndexColorPal(TColorIG color, bool nearest) const {
    const uint32_t* pal = GetPallete();
    int n = mem ? mem->colores : paletteCount;
    if (!pal || n < 1) return color.col != 0 ? 1 : 0;
    // The exact match includes alpha in the high byte, while the nearest search below looks at
    // red, green and blue only.
    uint32_t wanted = uint32_t(color.Blue()) | (uint32_t(color.Green()) << 8) | (uint32_t(color.Red()) << 16) |
                      (uint32_t(color.Alpha()) << 24);
    for (int i = 0; i < n; i++)
        if (pal[i] == wanted) return i;
    if (!nearest) return 0;
    int best = 0, bestSum = INT32_MAX;
    for (int i = 0; i < n; i++) {
        int b = int(pal[i] & 0xFF), g = int((pal[i] >> 8) & 0xFF), r = int((pal[i] >> 16) & 0xFF);
        int sum = std::abs(r - color.Red()) + std::abs(g - color.Green()) + std::abs(b - color.Blue());
        // The strict comparison keeps the lowest index on a tie. In a black and white palette,
        // grey 128 is 384 from black and 381 from white, so it becomes white's index.
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    return best;
}

void TDibIG::SetColorIndex(int index, TColorIG color) {
    uint32_t* pal = GetPallete();
    int n = mem ? mem->colores : paletteCount;
    if (!pal || index < 0 || index >= n) return;
    pal[index] = uint32_t(color.Blue()) | (uint32_t(color.Green()) << 8) | (uint32_t(color.Red()) << 16);
}

void TDibIG::Crea_Paleta_Grises() {
    uint32_t* pal = GetPallete();
    int n = mem ? mem->colores : paletteCount;
    if (!pal) return;
    if (n == 2) {
        pal[0] = 0;
        pal[1] = 0xFFFFFF;
    } else if (n > 3) {
        // The step is a whole number, so the ramp may stop short of white: 16 entries go up by 16
        // and end at 240, while 256 entries end at 255. Palettes of one or three entries keep the
        // values they had.
        int step = 256 / n;
        for (int k = 0; k < n; k++) {
            uint32_t v = uint32_t(k * step) & 0xFF;
            pal[k] = v | (v << 8) | (v << 16);
        }
    }
}

void TDibIG::Verifica_Paleta_Negro() {
    if (!nativeInfo || paletteCount < 1) return;
    auto& colors = nativeInfo->colors;
    for (int i = 0; i < paletteCount; i++)
        if ((colors[size_t(i)] & 0x00FFFFFFu) == 0) return;
    int full = DefaultColors(nativeInfo->header.bitCount);
    // A full table has no room for another entry, so the last one is given up and pixels of that
    // index read as black. A shorter table grows by one entry, with paletteCount and clrUsed kept
    // equal.
    if (paletteCount >= full) {
        colors[size_t(paletteCount - 1)] = 0;
        return;
    }
    colors.resize(size_t(paletteCount) + 1, 0);
    paletteCount++;
    nativeInfo->header.clrUsed = uint32_t(paletteCount);
}

uint8_t* TGetTDibBits::GetBits() const {
    if (!dib) return nullptr;
    if (dib->mem) return InicioPixelesDib(dib->mem->buffer.get());
    return dib->nativePixels;
}

void TDibIGMarco::SetBordes(const TRectIG& b) {
    bordes = b;
    // The border values are thicknesses, not positions: on a 100 x 50 image with 10 at the sides
    // and 5 above and below, the centre is (10, 5, 90, 45). The parts are fixed at this call, so
    // it must be repeated when the image changes size. With no image the size counts as 0.
    int W = image ? image->Width() : 0, H = image ? image->AHeight() : 0;
    int L = b.left, T = b.top, R = b.right, B = b.bottom;
    partes[kTopLeft] = TRectIG(0, 0, L, T);
    partes[kTop] = TRectIG(L, 0, W - R, T);
    partes[kTopRight] = TRectIG(W - R, 0, W, T);
    partes[kLeft] = TRectIG(0, T, L, H - B);
    partes[kBottomRight] = TRectIG(W - R, H - B, W, H);
    partes[kRight] = TRectIG(W - R, T, W, H - B);
    partes[kBottomLeft] = TRectIG(0, H - B, L, H);
    partes[kBottom] = TRectIG(L, H - B, W - R, H);
    partes[kCentre] = TRectIG(L, T, W - R, H - B);
}
