// TDibIG files: the published BMP format and the program's own zlib-compressed QBMP format, read and
// written through TFicheroZVK. The image reader picks these by extension; the symbol cache keeps its
// icon atlases in QBMP files.
//
// BMP (little-endian):
//   0   2   "BM"
//   2   4   file size
//   6   4   two reserved 16-bit words
//   10  4   offset of the pixel data
//   14  ... info header of 12 bytes (OS/2 1.x: 16-bit width, height, planes, bit count) or 40 bytes
//           (the fields of platform/dib_section.h's BitmapInfoHeader, in that order); three 32-bit masks after a
//           40-byte header with compression 3; the colour table (3-byte entries after a 12-byte header, 4-byte ones
//           after a 40-byte one); the pixel rows, each padded to 4 bytes, bottom row first unless the height is
//           negative.
//
// QBMP (little-endian; bracketed fields only in the versions noted):
//   0   20  "Orvandal Bitmap file" (no terminator)
//   20  2   version 1, 2 or 3
//   22  4   width
//   26  4   height (negative: top-down rows)
//   30  4   bits per pixel
//   34  4   alpha bits: 8 when a transparency plane follows the pixels, else 0
//   38  2   656 (written, not read)
//   40  2   compression method, 1 = zlib
//   [42] 4  text length including its zero (versions 2, 3)
//   [46] 1  premultiplied flag (version 3)
//   ..  4   pixel bytes (BitsSize), 4 compressed size, then the zlib stream of the buffer as in memory
//           (24 and 32 bits: blue first, as they have always been drawn)
//   [..]    with a plane: plane bytes, compressed size, zlib stream of the plane
//   [..]    the trailing text and its zero
// Every size read from a file is checked against the bitmap's own sizes and the bytes left in the
// file before anything is allocated.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/buffered_file.h"
#include "base/byte_order.h"
#include "base/dstring.h"
#include "base/zip_utils.h"
#include "graphics/dib.h"
#include "platform/dib_section.h"

namespace {

// Open modes of the file layer: read binary, and write binary through a temporary copy.
constexpr uint32_t kModoLee = TFicheroZVK::kLee | TFicheroZVK::kBinario;
constexpr uint32_t kModoEscribe = TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal;
// Progress chunk of pixel transfers.
constexpr int32_t kBloqueProgreso = 10000;

constexpr char kBmpError[] = "Error reading the BMP file.";
constexpr int kFileHeaderBytes = 14;
constexpr int kCoreHeaderBytes = 12; // OS/2 1.x info header
constexpr int kInfoHeaderBytes = orvan_platform::kBitmapInfoHeaderBytes;
// Largest colour table accepted in a BMP.
constexpr uint32_t kMaxColoresBmp = 256;

constexpr char kQbmpHeader[] = "Orvandal Bitmap file";
constexpr int kQbmpHeaderBytes = 20;
constexpr int16_t kQbmpVersionMax = 3;
constexpr int16_t kQbmpConstante = 656;
constexpr int16_t kQbmpZlib = 1;
constexpr int kQbmpAlphaBits = 8;
// No zlib stream inflates more than about 1032 times its size.
constexpr int64_t kZlibMaxRatio = 1032;

bool Falla(DString& error, const char* detail) {
    error = kBmpError;
    error << detail;
    return false;
}

// Bytes left between the file's position and its end (the memory file answers only the 32-bit size).
int64_t Quedan(TFicheroZVK& file) {
    return std::max<int64_t>(file.FileSize64(), file.FileSize()) - file.PosActual64();
}

bool LeeI32(TFicheroZVK& f, int32_t& v) {
    uint8_t b[4];
    if (!f.LeeBytes(b, 4)) return false;
    v = int32_t(LoadLE32(b));
    return true;
}
bool LeeI16(TFicheroZVK& f, int16_t& v) {
    uint8_t b[2];
    if (!f.LeeBytes(b, 2)) return false;
    v = int16_t(LoadLE16(b));
    return true;
}
bool PonI32(TFicheroZVK& f, int32_t v) {
    uint8_t b[4];
    StoreLE32(b, uint32_t(v));
    return f.GuardaBytes(b, 4);
}
bool PonI16(TFicheroZVK& f, int16_t v) {
    uint8_t b[2];
    StoreLE16(b, uint16_t(v));
    return f.GuardaBytes(b, 2);
}

// The info header of a BMP as read whole from the file (its size field first): 12 bytes of 16-bit
// width, height, planes and bit count, or the 40-byte header field by field.
void LeeCabeceraInfo(ByteCursor h, orvan_platform::BitmapInfoHeader& header) {
    if (h.U32() == uint32_t(kCoreHeaderBytes)) {
        header.width = h.U16();
        header.height = h.U16();
        header.planes = h.U16();
        header.bitCount = h.U16();
        return;
    }
    header.width = h.I32();
    header.height = h.I32();
    header.planes = h.U16();
    header.bitCount = h.U16();
    header.compression = h.U32();
    header.sizeImage = h.U32();
    header.xPelsPerMeter = h.I32();
    header.yPelsPerMeter = h.I32();
    header.clrUsed = h.U32();
    header.clrImportant = h.U32();
}

// Reads a zlib block of the given sizes into out (capacity bytes); the stored uncompressed size must be
// exactly the capacity.
bool LeeBloqueZlib(TFicheroZVK& file, uint8_t* out, int64_t capacity, DString& error) {
    int32_t size = 0, packed = 0;
    if (!LeeI32(file, size) || !LeeI32(file, packed)) {
        error = "Error reading the QBMP file: truncated";
        return false;
    }
    if (size != capacity || packed < 0 || packed > Quedan(file) ||
        int64_t(size) > int64_t(packed) * kZlibMaxRatio + 64) {
        error = "Error reading the QBMP file: sizes do not match the image";
        return false;
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(size_t(packed) + 8);
    } catch (const std::bad_alloc&) {
        error = "Error reading the QBMP file: out of memory";
        return false;
    }
    if (packed > 0 && !file.LeeBytes(buffer.data(), packed)) {
        error = "Error reading the QBMP file: truncated";
        return false;
    }
    int32_t outLen = int32_t(capacity);
    if (!Desenzipa_MEM_MEM(buffer.data(), packed, out, outLen) || outLen != capacity) {
        error = "Error reading the QBMP file: bad compressed data";
        return false;
    }
    return true;
}

bool GuardaBloqueZlib(TFicheroZVK& file, const uint8_t* data, int64_t size, DString& error) {
    int32_t packed = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(Enzipa_MEM_MEM(data, int32_t(size), packed), &std::free);
    if (!buffer) {
        error = "Error compressing the QBMP data";
        return false;
    }
    if (!PonI32(file, int32_t(size)) || !PonI32(file, packed) || !file.GuardaBytes(buffer.get(), packed)) {
        error = "Error writing the QBMP file";
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// BMP

bool TDibIG::Read_BMP_FicheroZVK(TFicheroZVK& file, bool withFileHeader, DString& error, TMonitorProc* monitor) {
    Deletea();
    int64_t pixelOffset = 0;
    if (withFileHeader) {
        uint8_t fh[kFileHeaderBytes];
        if (!file.LeeBytes(fh, kFileHeaderBytes)) return Falla(error, " 1");
        ByteCursor c(fh, sizeof fh);
        if (c.Text(2) != "BM" || !c.Skip(8)) return Falla(error, " 1");
        uint32_t off = c.U32();
        if (off != 0) pixelOffset = int64_t(off) - kFileHeaderBytes;
    }
    uint8_t raw[kInfoHeaderBytes] = {};
    if (!file.LeeBytes(raw, 4)) return Falla(error, " 2");
    uint32_t headerSize = ByteCursor(raw, 4).U32();
    if (headerSize != uint32_t(kCoreHeaderBytes) && headerSize != uint32_t(kInfoHeaderBytes)) return Falla(error, " 3");
    if (!file.LeeBytes(raw + 4, int32_t(headerSize) - 4)) return Falla(error, " Invalid PM 1.x DIB Header");

    orvan_platform::BitmapInfo info;
    LeeCabeceraInfo(ByteCursor(raw, headerSize), info.header);
    info.header.size = kInfoHeaderBytes;
    if (info.header.planes != 1) return Falla(error, "Invalid number of planes in DIB");

    int bits = info.header.bitCount;
    uint32_t n = info.header.clrUsed;
    if (n == 0) n = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    bool plain =
        info.header.compression == orvan_platform::kBiRgb || info.header.compression == orvan_platform::kBiBitfields;
    int64_t w = info.header.width, h = info.header.height;
    int64_t imageSize = info.header.sizeImage;
    if (plain && w >= 1 && h != 0 && h != INT32_MIN && orvan_platform::DibDepthValid(bits))
        imageSize = orvan_platform::DibImageBytes(w, bits, h);

    int64_t readSoFar = headerSize;
    int entry = headerSize == uint32_t(kCoreHeaderBytes) ? 3 : 4;
    // Some writers (ImageMagick's RGB565 files among them) leave the masks out and say so by pointing
    // the pixel data right after the colour table: the usual masks of the depth stand then.
    bool sinMascaras = pixelOffset > 0 && pixelOffset == readSoFar + int64_t(n) * entry;
    if (headerSize == uint32_t(kInfoHeaderBytes) && info.header.compression == orvan_platform::kBiBitfields &&
        sinMascaras) {
        info.masks[0] = bits == 16 ? 0xF800 : 0xFF0000;
        info.masks[1] = bits == 16 ? 0x07E0 : 0xFF00;
        info.masks[2] = bits == 16 ? 0x001F : 0xFF;
    } else if (headerSize == uint32_t(kInfoHeaderBytes) && info.header.compression == orvan_platform::kBiBitfields) {
        uint8_t m[orvan_platform::kBitfieldMasksBytes];
        if (!file.LeeBytes(m, sizeof m)) return Falla(error, "Could not read DIB color table");
        ByteCursor c(m, sizeof m);
        for (uint32_t& mask : info.masks)
            mask = c.U32();
        readSoFar += sizeof m;
    }
    if (n > kMaxColoresBmp || int64_t(n) * entry > Quedan(file)) return Falla(error, "Could not read DIB color table");
    std::vector<uint8_t> table(size_t(n) * size_t(entry));
    if (n > 0 && !file.LeeBytes(table.data(), int32_t(table.size())))
        return Falla(error, "Could not read DIB color table");
    readSoFar += int64_t(table.size());
    info.colors.resize(n);
    ByteCursor t(table.data(), table.size());
    for (uint32_t& color : info.colors) {
        // Blue, green, red, and after a 40-byte header one unused byte.
        uint32_t blue = t.U8(), green = t.U8(), red = t.U8();
        t.Skip(size_t(entry) - 3);
        color = blue | (green << 8) | (red << 16);
    }
    info.header.clrUsed = n;

    // Dimensions the platform could never make, and run-length encoded files, end here.
    if (!plain || w < 1 || h == 0 || h == INT32_MIN || !orvan_platform::DibDepthValid(bits) || imageSize < 0 ||
        imageSize > orvan_platform::kMaxDibSectionBytes)
        return Falla(error, "  Error alocating memory for the bitmap.");
    if (pixelOffset > readSoFar) {
        int64_t to = file.PosActual64() + pixelOffset - readSoFar;
        if (to > INT32_MAX || !file.Posicionate(int32_t(to))) return Falla(error, "Could not read DIB bits");
    }
    if (imageSize > Quedan(file)) return Falla(error, "Could not read DIB bits");
    info.header.sizeImage = uint32_t(imageSize);
    if (!InfoFromHeader(info)) return Falla(error, "  Error alocating memory for the bitmap.");
    if (!file.LeeTokenBin(nativePixels, int32_t(imageSize), monitor, kBloqueProgreso))
        return Falla(error, "Could not read DIB bits");
    // 24-bit BMP pixels are blue first, and the bitmap says so. A 32-bit file keeps its flag from the
    // masks (the header a re-save writes follows the masks); without masks its pixels are blue first too.
    Calc_rgbOrder(bits == 24 ? kOrdenBGR : -1);
    if (bits == 32 && info.header.compression == orvan_platform::kBiRgb) bgrOrder = true;
    SetYDirection(false, int(h));
    return true;
}

bool TDibIG::ReadFile_BMP(const TStringNomFitx& name, DString& error, TMonitorProc* monitor) {
    TFicheroZVK file;
    if (!file.Abre(name, kModoLee, &error, monitor)) return false;
    bool ok = Read_BMP_FicheroZVK(file, true, error, monitor);
    file.CierraEx(false);
    if (ok) nombre = name;
    return ok;
}

bool TDibIG::Lee_Cabecera_File_BMP(const TStringNomFitx& name, int& width, int& height, int& bits) {
    TFicheroZVK file;
    if (!file.Abre(name, kModoLee, nullptr)) return false;
    uint8_t b[kFileHeaderBytes + kInfoHeaderBytes];
    if (!file.LeeBytes(b, kFileHeaderBytes + 4) || ByteCursor(b, 2).Text(2) != "BM") return false;
    uint8_t* h = b + kFileHeaderBytes;
    uint32_t size = ByteCursor(h, 4).U32();
    if (size != uint32_t(kCoreHeaderBytes) && size != uint32_t(kInfoHeaderBytes)) return false;
    if (!file.LeeBytes(h + 4, int32_t(size) - 4)) return false;
    orvan_platform::BitmapInfoHeader header;
    LeeCabeceraInfo(ByteCursor(h, size), header);
    width = header.width;
    height = header.height;
    bits = header.bitCount;
    return true;
}

bool TDibIG::Save_BMP_FicheroZVK(TFicheroZVK& file, bool withFileHeader, TMonitorProc* monitor) const {
    // 24-bit BMP pixels are blue first: a red-first bitmap is written from a swapped copy.
    const bool redFirst24 = Bits_Per_Pixel() == 24 && !bgrOrder;
    if (!nativeInfo || !hBitmap || mem || redFirst24) {
        TDibIG temp;
        if (!temp.Asigna(*this, true)) return false;
        if (redFirst24) {
            temp.Invierte_Rojo_Azul();
            temp.SetBGR(true);
        }
        if (temp.Bits_Per_Pixel() == 16) {
            // BMP readers expect 24-bit pixels from us; the converted copy is made native again below.
            temp.ConvertDIB_16_24(-1);
            TDibIG native;
            if (!native.Asigna(temp, true)) return false;
            return native.Save_BMP_FicheroZVK(file, withFileHeader, monitor);
        }
        return temp.Save_BMP_FicheroZVK(file, withFileHeader, monitor);
    }
    orvan_platform::BitmapInfo info = *nativeInfo;
    // The table holds every entry the pixels may index, also when the header counted none.
    info.header.clrUsed = uint32_t(info.colors.size());
    int32_t headerBytes = info.BlockBytes();
    int64_t s = std::min<int64_t>(info.header.sizeImage, BufferBytes());
    info.header.sizeImage = uint32_t(s);
    if (withFileHeader) {
        uint8_t fh[kFileHeaderBytes] = {'B', 'M'};
        StoreLE32(fh + 2, uint32_t(s + headerBytes + kFileHeaderBytes));
        StoreLE32(fh + 10, uint32_t(kFileHeaderBytes + headerBytes));
        if (!file.GuardaBytes(fh, kFileHeaderBytes)) return false;
    }
    std::vector<uint8_t> block(static_cast<size_t>(headerBytes));
    info.Write(block.data());
    if (!file.GuardaBytes(block.data(), headerBytes)) return false;
    return file.PonTokenBin(nativePixels, int32_t(s), monitor, kBloqueProgreso);
}

bool TDibIG::SaveFile_BMP(const TStringNomFitx& name, TMonitorProc* monitor) const {
    TFicheroZVK file;
    if (!file.Abre(name, kModoEscribe, nullptr, monitor)) return false;
    if (!Save_BMP_FicheroZVK(file, true, monitor)) {
        file.CierraEx(false);
        return false;
    }
    return file.CierraEx(true);
}

// ---------------------------------------------------------------------------------------------------
// QBMP

bool TDibIG::Lee_QBMP(TFicheroZVK& file, DString& error, DString* text) {
    char head[kQbmpHeaderBytes];
    if (!file.LeeBytes(head, kQbmpHeaderBytes) || std::memcmp(head, kQbmpHeader, kQbmpHeaderBytes) != 0) {
        error = "Error reading the QBMP file: not a QBMP file";
        return false;
    }
    int16_t version = 0, constant = 0, method = 0;
    int32_t w = 0, h = 0, bits = 0, alphaBits = 0, textLen = 0;
    if (!LeeI16(file, version)) {
        error = "Error reading the QBMP file: truncated";
        return false;
    }
    if (version < 1 || version > kQbmpVersionMax) {
        error = "Error reading the QBMP file: unknown version";
        return false;
    }
    bool pm = true;
    uint8_t pmByte = 1;
    if (!LeeI32(file, w) || !LeeI32(file, h) || !LeeI32(file, bits) || !LeeI32(file, alphaBits) ||
        !LeeI16(file, constant) || !LeeI16(file, method) || (version > 1 && !LeeI32(file, textLen)) ||
        (version >= 3 && !file.LeeBytes(&pmByte, 1))) {
        error = "Error reading the QBMP file: truncated";
        return false;
    }
    if (version >= 3) pm = pmByte != 0;
    // The format holds no palette: images of 8 bits or less come back with the grey ramp of their depth.
    Deletea();
    premultiplied = pm;
    int64_t imageBytes = w < 1 || h == 0 || h == INT32_MIN || !orvan_platform::DibDepthValid(bits)
                             ? -1
                             : orvan_platform::DibImageBytes(w, bits, h);
    // The stored sizes must fit the image and the file before the image is allocated.
    int64_t here = file.PosActual64();
    int32_t size = 0, packed = 0;
    if (!LeeI32(file, size) || !LeeI32(file, packed) || here > INT32_MAX || !file.Posicionate(int32_t(here))) {
        error = "Error reading the QBMP file: truncated";
        return false;
    }
    if (imageBytes < 0 || size != imageBytes || packed < 0 || packed > Quedan(file) ||
        int64_t(size) > int64_t(packed) * kZlibMaxRatio + 64 ||
        !Crea(w, h, bits,
              bits <= 8    ? 0
              : bits == 16 ? kFormato565
                           : kOrdenBGR,
              nullptr, false)) {
        error = "Error reading the QBMP file: bad image size";
        return false;
    }
    if (!LeeBloqueZlib(file, GetBits(), BitsSize(), error)) {
        Deletea();
        return false;
    }
    if (alphaBits != 0) {
        CreaAlphaBuffer();
        if (!alphaPlane || !LeeBloqueZlib(file, alphaPlane.get(), PlaneBytes(), error)) {
            if (!alphaPlane) error = "Error reading the QBMP file: out of memory";
            Deletea();
            return false;
        }
        int n = PlaneBytes();
        if (std::all_of(alphaPlane.get(), alphaPlane.get() + n, [](uint8_t b) { return b == 0; })) alphaPlane.reset();
    }
    if (textLen > 0 && text) {
        if (textLen > Quedan(file)) {
            error = "Error reading the QBMP file: truncated text";
            return false;
        }
        std::vector<char> buffer(size_t(textLen) + 3, 0);
        if (!file.LeeBytes(buffer.data(), textLen)) {
            error = "Error reading the QBMP file: truncated text";
            return false;
        }
        *text = buffer.data();
    }
    return true;
}

bool TDibIG::Guarda_QBMP(TFicheroZVK& file, DString& error, const DString* text) const {
    const uint8_t* px = GetBits();
    if (!px || BitsSize() > BufferBytes()) {
        error = "Error writing the QBMP file: no image";
        return false;
    }
    int bits = Bits_Per_Pixel();
    int16_t version = bits == 16 ? (text ? 2 : 1) : 3;
    bool ok = file.GuardaBytes(kQbmpHeader, kQbmpHeaderBytes) && PonI16(file, version) && PonI32(file, Width()) &&
              PonI32(file, Height()) && PonI32(file, bits) && PonI32(file, alphaPlane ? kQbmpAlphaBits : 0) &&
              PonI16(file, kQbmpConstante) && PonI16(file, kQbmpZlib);
    if (ok && (text || bits != 16)) ok = PonI32(file, text ? text->strlen() + 1 : 0);
    if (ok && bits != 16) {
        uint8_t pm = premultiplied ? 1 : 0;
        ok = file.GuardaBytes(&pm, 1);
    }
    if (!ok) {
        error = "Error writing the QBMP file";
        return false;
    }
    // The file holds 24- and 32-bit pixels blue first: a red-first bitmap is written from a swapped copy.
    std::vector<uint8_t> swapped;
    if ((bits == 24 || bits == 32) && !bgrOrder) {
        swapped.assign(px, px + BitsSize());
        const int step = bits / 8, w = Width(), stride = LineSizeBytes();
        for (int y = 0; y < AHeight(); y++)
            for (int x = 0; x < w; x++)
                std::swap(swapped[size_t(y) * size_t(stride) + size_t(x) * size_t(step)],
                          swapped[size_t(y) * size_t(stride) + size_t(x) * size_t(step) + 2]);
        px = swapped.data();
    }
    if (!GuardaBloqueZlib(file, px, BitsSize(), error)) return false;
    if (alphaPlane && !GuardaBloqueZlib(file, alphaPlane.get(), PlaneBytes(), error)) return false;
    if (text && !file.GuardaBytes(text->c_str(), text->strlen() + 1)) {
        error = "Error writing the QBMP file";
        return false;
    }
    return true;
}

bool TDibIG::Lee_Cabecera_File_QBMP(const TStringNomFitx& name, int& width, int& height, int& bits) {
    TFicheroZVK file;
    if (!file.Abre(name, kModoLee, nullptr)) return false;
    char head[kQbmpHeaderBytes];
    int16_t version = 0, c1 = 0, c2 = 0;
    int32_t alphaBits = 0, w = 0, h = 0, b = 0;
    if (!file.LeeBytes(head, kQbmpHeaderBytes) || std::memcmp(head, kQbmpHeader, kQbmpHeaderBytes) != 0) return false;
    if (!LeeI16(file, version) || version > kQbmpVersionMax) return false;
    if (!LeeI32(file, w) || !LeeI32(file, h) || !LeeI32(file, b)) return false;
    width = w;
    height = h;
    bits = b;
    return LeeI32(file, alphaBits) && LeeI16(file, c1) && LeeI16(file, c2);
}
