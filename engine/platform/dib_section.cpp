// Device-independent bitmap sections and memory contexts over plain heap memory (see dib_section.h).
#include "platform/dib_section.h"

#include "platform/dib_section_internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

namespace orvan_platform {

namespace {

// One code per thread, so a failure on one thread does not disturb another's; the screen depth
// below is shared by the whole process.
thread_local uint32_t lastError = 0;
std::atomic<int32_t> screenBits{16};

// Little-endian stores of the header's fields. The platform sits below the engine's byte-order header,
// so it keeps these two for the one block it writes.
void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++)
        p[i] = uint8_t(v >> (8 * i));
}

} // namespace

// Accepts more depths than BitBlt can convert: sections of 1, 2, 4, 8 or 48 bits can be made but
// not copied between devices.
bool DibDepthValid(int bits) {
    switch (bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
        return true;
    default:
        return false;
    }
}

void BitmapInfoHeader::Write(uint8_t* out) const {
    PutLE32(out + 0, size);
    PutLE32(out + 4, uint32_t(width));
    // The casts keep the two's complement bits, so a top-down height of -2 is stored as FE FF FF
    // FF.
    PutLE32(out + 8, uint32_t(height));
    PutLE16(out + 12, planes);
    PutLE16(out + 14, bitCount);
    PutLE32(out + 16, compression);
    PutLE32(out + 20, sizeImage);
    PutLE32(out + 24, uint32_t(xPelsPerMeter));
    PutLE32(out + 28, uint32_t(yPelsPerMeter));
    PutLE32(out + 32, clrUsed);
    PutLE32(out + 36, clrImportant);
}

// Must agree with Write, whose caller supplies a buffer of this size. The count comes from colors,
// not clrUsed: 256 plain entries give 40 + 1024 = 1064 bytes.
int32_t BitmapInfo::BlockBytes() const {
    return kBitmapInfoHeaderBytes + (header.compression == kBiBitfields ? kBitfieldMasksBytes : 0) +
           int32_t(colors.size()) * 4;
}

void BitmapInfo::Write(uint8_t* out) const {
    header.Write(out);
    out += kBitmapInfoHeaderBytes;
    // The masks sit between header and colour table; out advances past them only when they are
    // written.
    if (header.compression == kBiBitfields) {
        for (int i = 0; i < 3; i++, out += 4)
            PutLE32(out, masks[i]);
    }
    for (uint32_t c : colors) {
        PutLE32(out, c);
        out += 4;
    }
}

int64_t DibRowBytes(int64_t width, int64_t bits) {
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 5 = 4
    // words, 16 bytes.
    return ((width * bits + 31) >> 5) * 4;
}

int64_t DibImageBytes(int64_t width, int64_t bits, int64_t height) {
    // Bounding width to 2^30 and bits to 64 keeps their product far inside 64 bits for
    // DibRowBytes.
    if (width < 0 || bits < 0 || width > kMaxDibSectionBytes || bits > 64) return -1;
    int64_t row = DibRowBytes(width, bits);
    int64_t rows = height < 0 ? -height : height;
    // Dividing the limit avoids an overflowing product: rows of 16 bytes allow at most 67108864 of
    // them. The row > 0 test prevents a division by zero.
    if (rows < 0 || (row > 0 && rows > kMaxDibSectionBytes / row)) return -1;
    return row * rows;
}

DibSection* CreateDIBSection(MemoryDC*, const BitmapInfo& info, uint8_t** bits) {
    // Cleared first so that the caller holds null after any failure.
    if (bits) *bits = nullptr;
    const BitmapInfoHeader& h = info.header;
    if (h.width < 1 || h.height == 0 || !DibDepthValid(h.bitCount)) {
        lastError = kErrorInvalidParameter;
        return nullptr;
    }
    int64_t bytes = DibImageBytes(h.width, h.bitCount, h.height);
    if (bytes < 0) {
        lastError = kErrorNotEnoughMemory;
        return nullptr;
    }
    auto* section = new (std::nothrow) DibSection;
    // calloc supplies the zeroed pixels that callers are promised.
    if (section) section->pixels = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
    if (!section || !section->pixels) {
        delete section;
        lastError = kErrorNotEnoughMemory;
        return nullptr;
    }
    section->width = h.width;
    // The sign is kept, since it alone records whether rows run top-down; readers must take the
    // magnitude themselves.
    section->height = h.height;
    section->bits = h.bitCount;
    if (bits) *bits = section->pixels;
    lastError = 0;
    return section;
}

bool DeleteObject(DibSection* section) {
    // Refusing a selected section keeps its context from pointing at freed memory; select another
    // one, or null, first.
    if (!section || section->selectedInto) {
        lastError = kErrorInvalidParameter;
        return false;
    }
    delete section;
    return true;
}

int32_t DibSectionWidth(const DibSection* section) {
    return section ? section->width : 0;
}
int32_t DibSectionHeight(const DibSection* section) {
    return section ? section->height : 0;
}
int32_t DibSectionBits(const DibSection* section) {
    return section ? section->bits : 0;
}
uint8_t* DibSectionPixels(DibSection* section) {
    return section ? section->pixels : nullptr;
}

MemoryDC* GetDC() {
    // One object is shared by all callers, which is why ReleaseDC has nothing to free and DeleteDC
    // refuses it.
    static MemoryDC screen{nullptr, true};
    return &screen;
}

void ReleaseDC(MemoryDC*) {}

MemoryDC* CreateCompatibleDC(MemoryDC*) {
    auto* dc = new (std::nothrow) MemoryDC;
    if (!dc) lastError = kErrorNotEnoughMemory;
    return dc;
}

DibSection* SelectObject(MemoryDC* dc, DibSection* section) {
    // The shared screen object never receives a section through this call, so it stays without
    // pixels.
    if (!dc || dc->screen) {
        lastError = kErrorInvalidParameter;
        return nullptr;
    }
    DibSection* previous = dc->selected;
    // Cleared before the new link is set, so that selecting the same section again leaves it
    // marked as selected. Afterwards the previous section can be deleted.
    if (previous) previous->selectedInto = nullptr;
    dc->selected = section;
    if (section) section->selectedInto = dc;
    return previous;
}

DibSection* SelectedBitmap(const MemoryDC* dc) {
    return dc ? dc->selected : nullptr;
}

bool DeleteDC(MemoryDC* dc) {
    if (!dc || dc->screen) return false;
    // The section is released, not freed; it still belongs to the caller and can now go to
    // DeleteObject.
    if (dc->selected) dc->selected->selectedInto = nullptr;
    delete dc;
    return true;
}

int32_t ScreenBitsPerPixel() {
    return screenBits.load();
}
void SetScreenBitsPerPixel(int32_t bits) {
    screenBits.store(bits);
}

uint32_t GetLastError() {
    return lastError;
}

void SetLastError(uint32_t code) {
    lastError = code;
}

uint64_t FreeVirtualMemory() {
    // Counts physical pages available now; if the system cannot tell, the answer is 0.
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    if (pages < 0 || size < 0) return 0;
    // Widened before multiplying: 262144 pages of 4096 bytes give 1073741824.
    return uint64_t(pages) * uint64_t(size);
}

} // namespace orvan_platform
