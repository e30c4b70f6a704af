// TJpegExif: finding, parsing and rebuilding the "Exif" APP1 segment of a JPEG file, the tag list and
// the tag services the bitmap uses (date, orientation, marked point).
//
// JPEG layout walked here: FF D8 (SOI), then segments FF xx with a big-endian 16-bit length that counts
// itself, up to FF DA (start of scan), whose entropy-coded data runs to the end. The "Exif" segment
// holds a TIFF structure in the byte order its header names ("II" little-, "MM" big-endian):
//   0   2   "II" or "MM"
//   2   2   42
//   4   4   offset of IFD0
// and at each directory's offset: 16-bit entry count, 12-byte entries (tag 2, type 2, count 4, value
// or offset of the value 4), 32-bit offset of the next directory. Offsets count from the TIFF
// header. Every offset and count read from a segment is checked against the segment's bytes before
// use.
#include "graphics/exif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <string_view>

#include "base/buffered_file.h"
#include "base/byte_order.h"

namespace {

// JPEG markers.
constexpr uint8_t kMarkerSOI = 0xD8;
constexpr uint8_t kMarkerAPP1 = 0xE1;
constexpr uint8_t kMarkerDQT = 0xDB;
constexpr uint8_t kMarkerSOS = 0xDA;
constexpr uint8_t kMarkerEOI = 0xD9;
// "Exif" and two zero bytes open the segment content; the TIFF structure follows.
constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// Positions inside a segment's content are this much larger than the TIFF offsets stored in it:
// content byte 44 is written as offset 38.
constexpr int kTiffStart = 6;
// The longest thumbnail extracted.
constexpr int64_t kMaxThumbnail = 0x10000000;
// A segment's length field counts itself and holds at most 65535.
constexpr int kMaxSegmentContent = 65535 - 2;
// JPEG files larger than this are not rewritten.
constexpr int64_t kMaxJpegBytes = int64_t(1) << 30;
// Strips of an uncompressed thumbnail (IFD1).
constexpr uint16_t kTagStripOffsets = 0x0111;
constexpr uint16_t kTagStripByteCounts = 0x0117;
// Text stored in the Software tag.
constexpr char kSoftware[] = "Orvandal";
// Open modes of the file layer.
constexpr uint32_t kModoLeeBin = TFicheroZVK::kLee | TFicheroZVK::kBinario;
constexpr uint32_t kModoEscribeTemporal = TFicheroZVK::kEscribe | TFicheroZVK::kBinario | TFicheroZVK::kTemporal;

ByteOrder Orden(bool littleEndian) {
    return littleEndian ? ByteOrder::kLittle : ByteOrder::kBig;
}
// True when a segment's content opens with "Exif" and its two zero bytes.
bool EsSegmentoExif(std::span<const uint8_t> content) {
    return std::ranges::equal(ByteCursor(content).Bytes(sizeof kExifHeader), kExifHeader);
}
// Wr16, Wr32 and Put32 put the low byte first because the rebuilt segment is declared "II",
// whatever order the source file used.
void Wr16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Wr32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; i++)
        v.push_back(uint8_t(x >> (8 * i)));
}
// Overwrites four bytes already in v, so pos + 4 must not exceed its size. It fills in offsets
// that become known after their entry has been written.
void Put32(std::vector<uint8_t>& v, size_t pos, uint32_t x) {
    StoreLE32(&v[pos], x);
}

// Where the "Exif" APP1 segment of a JPEG image lies.
struct TSegmentoExif {
    int64_t start = 0;   // offset of its FF E1 marker
    int64_t content = 0; // offset of its first content byte
    int32_t length = 0;  // its length field (content + 2)
};

// Walks the segments of a whole JPEG image in memory. False when the image does not begin with SOI;
// found tells whether an "Exif" APP1 was met before the tables (DQT) or the scan.
bool BuscaSegmentoExif(const std::vector<uint8_t>& jpeg, TSegmentoExif& seg, bool& found) {
    found = false;
    ByteCursor c(jpeg.data(), jpeg.size(), ByteOrder::kBig);
    if (c.U8() != 0xFF || c.U8() != kMarkerSOI) return false;
    while (c.Has(4)) {
        size_t pos = c.Position();
        if (c.U8() != 0xFF) return true;
        uint8_t marker = c.U8();
        if (marker == 0xFF) { // fill byte
            // With FF FF E1, the second FF may be the real start of the marker, so the walk
            // resumes one byte further and not two.
            c.Seek(pos + 1);
            continue;
        }
        if (marker == kMarkerSOS || marker == kMarkerEOI) return true;
        uint16_t len = c.U16();
        // The length counts its own two bytes, so a value below 2 is impossible and would make len
        // - 2 wrap around. A segment running past the end of the image also stops the walk.
        if (len < 2 || !c.Has(len - 2u)) return true;
        std::span<const uint8_t> content = c.Bytes(len - 2u);
        // APP1 segments can hold other data as well, so the marker alone is not enough; one
        // without the "Exif" opening is stepped over and the walk goes on.
        if (marker == kMarkerAPP1 && EsSegmentoExif(content)) {
            seg.start = int64_t(pos);
            seg.content = int64_t(pos + 4);
            seg.length = int32_t(len);
            found = true;
            return true;
        }
        if (marker == kMarkerDQT) return true;
    }
    return true;
}

// Loads the whole file into bytes. An empty file counts as read and leaves bytes empty, so
// rejecting it is left to the SOI check of the callers.
bool LeeFichero(const TStringNomFitx& name, std::vector<uint8_t>& bytes) {
    TFicheroZVK file;
    if (!file.Abre(name, kModoLeeBin, nullptr)) return false;
    int64_t size = file.FileSize64();
    // The limit also keeps the int32_t sizes given to the file layer in range: 2^30 bytes plus a
    // rebuilt segment of under 64 KB stays below 2^31.
    if (size < 0 || size > kMaxJpegBytes) return false;
    bytes.resize(size_t(size));
    bool ok = size == 0 || file.LeeBytes(bytes.data(), int32_t(size));
    file.CierraEx(false);
    return ok;
}

// The EXIF date text "year:month:day hours:minutes:seconds" into t; unset when malformed.
void LeeFechaExif(const TTifTag& tag, TTemps& t) {
    t.Vacia();
    if (!t.Lee_Fecha_Hora(reinterpret_cast<const char*>(tag.data.get()), " :")) t.Vacia();
}

// The date text of an EXIF record: year:month:day hours:minutes:seconds, 19 characters and a zero.
void TextoFechaExif(const TTemps& t, char (&text)[32]) {
    DString s;
    t.A_str_aaaa_mm_dd_Hora(s, true);
    // The formatter separates the date with dashes while EXIF wants colons, so 2001-02-03 becomes
    // 2001:02:03.
    s.Sustituye('-', ':', 0);
    // Clearing the whole buffer lets callers copy a fixed 20 bytes from it and get zeros after a
    // shorter text.
    std::memset(text, 0, sizeof text);
    std::strncpy(text, s.c_str(), sizeof text - 1);
}

// Pointer entries whose directories this class does not carry: kept, they would point at
// unrelated bytes of the rebuilt segment.
bool EsPunteroNoLlevado(const TTifTag& t) {
    // GPS tags have a numbering of their own, so a number equal to one of the pointers below means
    // something else there.
    if (t.directory == kExifDirGPS) return false;
    uint16_t tag = t.TagNumber();
    if (tag == TJpegExif::kTagInteropPointer || tag == TJpegExif::kTagSubIFDs) return true;
    // The Exif and GPS pointers are honoured in IFD0 alone, where ConstruyeSegmento fills in the
    // new offsets. In another directory they would keep the offsets of the old file.
    if (t.directory != kExifIFD0 && (tag == TJpegExif::kTagExifPointer || tag == TJpegExif::kTagGPSPointer))
        return true;
    // An uncompressed thumbnail's strips are not carried over.
    if (t.directory == kExifIFD1 && (tag == kTagStripOffsets || tag == kTagStripByteCounts)) return true;
    return false;
}

} // namespace

// Bytes taken by one value of a TIFF type; the caller multiplies by the count. Types not listed
// count as one byte per value, so their data is carried as raw bytes.
int TamanoTipoTiff(int type) {
    switch (type) {
    case kTiffShort:
    case kTiffSShort:
        return 2;
    case kTiffLong:
    case kTiffSLong:
    case kTiffFloat:
        return 4;
    case kTiffRational:
    case kTiffSRational:
        return 8;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------------------------------
// TTifTag

uint16_t TTifTag::TagNumber() const {
    return directory == kExifDirGPS ? key : uint16_t((key >> 8) | (key << 8));
}

// Replaces type, count and data. A null values leaves zeros if the buffer had to grow, and
// otherwise the bytes that were there. values must not point into this tag's own data, which may
// be freed before the copy.
void TTifTag::Set(int newType, int newCount, const void* values) {
    // A tag without a buffer counts as -1 bytes, so even a value of zero bytes gets one allocated
    // and the closing zero below has a place to go.
    int64_t old = data ? DataBytes() : -1;
    type = uint16_t(newType);
    count = uint32_t(newCount < 0 ? 0 : newCount);
    int64_t n = DataBytes();
    // The buffer is replaced when the new value is longer than the current one and reused
    // otherwise. The extra byte holds the zero that ends text values.
    if (n > old) data.reset(new uint8_t[size_t(n) + 1]());
    if (values) std::memcpy(data.get(), values, size_t(n));
    data[size_t(n)] = 0;
}

// Returns the first value as an integer, or -1 when there is no data or the type is not handled
// here. A LONG of 0xFFFFFFFF gives -1 too; callers reading offsets cast the result to uint32_t so
// that large ones do not turn negative.
int TTifTag::GetValorInt() const {
    if (!data || count < 1) return -1;
    ByteCursor c(data.get(), size_t(DataBytes()));
    switch (type) {
    case kTiffByte:
    case kTiffAscii:
        return c.U8();
    case kTiffShort:
        return c.U16();
    case kTiffLong:
    case kTiffSLong:
        return int(c.U32());
    default:
        return -1;
    }
}

// Writes count doubles, so out must have room for that many. With another type or no data, out is
// left untouched and the caller keeps its own defaults.
void TTifTag::GetRationals(double* out) const {
    if (!data || (type != kTiffRational && type != kTiffSRational)) return;
    ByteCursor c(data.get(), size_t(DataBytes()));
    for (uint32_t i = 0; i < count; i++) {
        double num, den;
        if (type == kTiffSRational) {
            num = c.I32();
            den = c.I32();
        } else {
            num = c.U32();
            den = c.U32();
        }
        // A zero denominator yields the numerator instead of a division by zero: 5/0 reads as 5.
        out[i] = (den == 0 || den == 1) ? num : num / den;
    }
}

// Fills the count pairs that Set has already sized, so the tag needs its rational type and count
// first. values must hold count numbers.
void TTifTag::SetRationals(const double* values) {
    if (!data || (type != kTiffRational && type != kTiffSRational)) return;
    for (uint32_t i = 0; i < count; i++) {
        double v = values[i];
        int64_t num, den;
        // Whole numbers are stored exactly over 1; others keep three decimals, cut off towards
        // zero. 2.5 becomes 2500/1000 and 0.3333 becomes 333/1000.
        if (std::fabs(v - std::trunc(v)) < 1e-6) {
            num = int64_t(std::trunc(v));
            den = 1;
        } else {
            num = int64_t(std::trunc(v * 1000));
            den = 1000;
        }
        uint8_t* p = data.get() + size_t(i) * 8;
        StoreLE32(p, uint32_t(num));
        StoreLE32(p + 4, uint32_t(den));
    }
}

// Like SetRationals, writes into a buffer sized beforehand by Set and does nothing when the type
// is not four bytes wide. values must hold count integers.
void TTifTag::SetLongs(const int* values) {
    if (!data || TamanoTipoTiff(type) != 4) return;
    for (uint32_t i = 0; i < count; i++)
        StoreLE32(data.get() + size_t(i) * 4, uint32_t(values[i]));
}

// Reverses the bytes of each value in place, turning big-endian file data into the little-endian
// form the other methods read and write. Calling it twice restores the original.
void TTifTag::SwapDatos() {
    if (!data) return;
    int size = TamanoTipoTiff(type);
    // A rational is two separate 32-bit numbers, so it is swapped in words of 4. Reversing its 8
    // bytes at once would also exchange numerator and denominator.
    int word = (type == kTiffRational || type == kTiffSRational) ? 4 : size;
    if (word < 2) return;
    int64_t n = DataBytes();
    for (int64_t i = 0; i + word <= n; i += word)
        std::reverse(data.get() + i, data.get() + i + word);
}

// ---------------------------------------------------------------------------------------------------
// TJpegExif: list

TJpegExif::TJpegExif() = default;

TJpegExif::~TJpegExif() {
    Borra_Tags(true);
}

// Updates the first tag with this key or appends a new one. The directory is compared merely as
// GPS or not GPS, so asking for the Exif directory can update a tag in IFD0 or IFD1, which stays
// where it is. The list owns the returned tag.
TTifTag* TJpegExif::Set_Tag(int directory, uint16_t key, int type, int count, const void* values) {
    bool gps = directory == kExifDirGPS;
    for (int i = 0; i < tags.Count(); i++) {
        TTifTag* t = tags[i];
        if (t->key == key && (t->directory == kExifDirGPS) == gps) {
            t->Set(type, count, values);
            return t;
        }
    }
    auto* t = new TTifTag;
    t->key = key;
    t->directory = directory;
    t->Set(type, count, values);
    tags.Inserta(t, -1);
    return t;
}

// Unlike Set_Tag, this needs the exact directory. The index is valid until the list changes;
// removing a tag shifts those after it, so search again after Borra_Tag.
int TJpegExif::Busca_Tag(int directory, uint16_t key) const {
    for (int i = 0; i < tags.Count(); i++)
        if (tags[i]->directory == directory && tags[i]->key == key) return i;
    return -1;
}

int TJpegExif::Cuenta_Tags(int directory) const {
    int n = 0;
    for (int i = 0; i < tags.Count(); i++)
        if (tags[i]->directory == directory) n++;
    return n;
}

void TJpegExif::Borra_Tags(bool free) {
    tags.Vacia(free && tags.Owns());
}

// An index out of range is ignored, including the -1 that Busca_Tag gives when it finds nothing.
void TJpegExif::Borra_Tag(int index) {
    if (index < 0 || index >= tags.Count()) return;
    tags.Elimina(index);
}

// Makes a deep copy: each tag gets its own data buffer, so either object can later be changed or
// destroyed without affecting the other.
void TJpegExif::Asigna(const TJpegExif& other) {
    // Without this test, assigning an object to itself would delete the tags before they could be
    // copied.
    if (&other == this) return;
    Borra_Tags(true);
    nombre = other.nombre;
    littleEndian = other.littleEndian;
    for (int i = 0; i < other.tags.Count(); i++) {
        const TTifTag* s = other.tags[i];
        auto* t = new TTifTag;
        t->key = s->key;
        t->directory = s->directory;
        t->value = s->value;
        t->entryPos = s->entryPos;
        t->Set(s->type, int(s->count), s->data.get());
        tags.Inserta(t, -1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Reading

bool TJpegExif::LeeDirectorio(const uint8_t* tiff, int64_t tiffLen, int64_t offset, int directory, bool le,
                              DString& message, uint32_t& next) {
    next = 0;
    const size_t len = size_t(std::max<int64_t>(tiffLen, 0));
    ByteCursor c(tiff, len, Orden(le));
    if (offset < 0 || !c.Seek(size_t(offset)) || !c.Has(2)) {
        message = "Error en Lee_Tags, offset out of the segment";
        return false;
    }
    int n = c.U16();
    if (n > kMaxTagsDirectorio) {
        message = "Error en Lee_Tags, nombre tags exceed";
        return false;
    }
    // Checking the whole table once means the reads of 12 bytes in the loop cannot run past the
    // segment.
    if (!c.Has(size_t(n) * 12)) {
        message = "Error en Lee_Tags, offset out of the segment";
        return false;
    }
    for (int i = 0; i < n; i++) {
        uint16_t tag = c.U16();
        uint16_t type = c.U16();
        uint32_t count = c.U32();
        // The value field holds the value itself when it fits in four bytes, else its offset.
        std::span<const uint8_t> src = c.Bytes(4);
        uint32_t value = ByteCursor(src, c.Order()).U32();
        // Types above 11 are refused, so TamanoTipoTiff is not asked about the wider types it
        // would count as one byte.
        if (type > 11) {
            message = "Tagtype rang incorrecte";
            return false;
        }
        // The product is computed in 64 bits: a count near 2^32 times 8 would overflow 32 bits and
        // could pass for a small size.
        int64_t bytes = int64_t(count) * TamanoTipoTiff(type);
        if (bytes > 4) {
            ByteCursor at(tiff, len);
            at.Seek(value);
            src = at.Bytes(size_t(bytes));
            // One check covers both the seek and the read, and it comes before the allocation, so
            // a huge false count cannot request a huge buffer.
            if (!at.Ok()) {
                message = "Error en Lee_Tags, value out of the segment";
                return false;
            }
        }
        auto* t = new TTifTag;
        t->key = Clave(directory, tag);
        t->directory = directory;
        t->value = value;
        t->type = type;
        t->count = count;
        t->data.reset(new uint8_t[size_t(bytes) + 1]());
        // Short values are copied from the start of the field in file order and swapped
        // afterwards. A big-endian SHORT 6 is stored as 00 06 00 00: two bytes are copied and
        // swapped to 06 00. Using value instead would give 0x00060000.
        std::memcpy(t->data.get(), src.data(), size_t(bytes));
        if (!le) t->SwapDatos();
        tags.Inserta(t, -1);
    }
    // A segment that ends right after the entries is accepted and treated as having no following
    // directory.
    if (c.Has(4)) next = c.U32();
    return true;
}

// Reads IFD0 first, since its entries say where the Exif and GPS directories are and its last
// field leads to IFD1. The segment fails as a whole if one of these directories cannot be read.
bool TJpegExif::LeeSegmento(const uint8_t* content, int32_t length, DString& message) {
    if (!EsSegmentoExif(std::span<const uint8_t>(content, size_t(std::max(length, 0))))) {
        message = "Error in EXIF header";
        return false;
    }
    const uint8_t* tiff = content + kTiffStart;
    // Cannot be negative: the header test above needs the six bytes to be present.
    int64_t tiffLen = length - kTiffStart;
    ByteCursor header(tiff, size_t(tiffLen));
    std::string_view order = header.Text(2);
    bool le = order == "II";
    header.SetOrder(Orden(le));
    uint16_t magic = header.U16();
    uint32_t ifd0 = header.U32();
    if (!header.Ok() || (order != "II" && order != "MM") || magic != 42) {
        message = "Error TIF headder";
        return false;
    }
    littleEndian = le ? 1 : 0;
    // The TIFF header takes 8 bytes, so a smaller offset would place the directory on top of it.
    if (ifd0 < 8) {
        message = "Error 0th IFD Offset";
        return false;
    }
    uint32_t ifd1 = 0;
    if (!LeeDirectorio(tiff, tiffLen, ifd0, kExifIFD0, le, message, ifd1)) return false;
    int i = Busca_Tag(kExifIFD0, Clave(kExifIFD0, kTagExifPointer));
    if (i >= 0) {
        uint32_t next = 0;
        // A pointer of an unsuitable type gives -1, which the cast turns into offset 0xFFFFFFFF;
        // that lies outside the segment, so the read fails.
        if (!LeeDirectorio(tiff, tiffLen, int64_t(uint32_t(tags[i]->GetValorInt())), kExifDirExif, le, message, next))
            return false;
        // A directory following the Exif one is reported in message but does not fail the read,
        // whereas one following IFD1 does.
        if (next != 0) message = "ptrNextExifIFD !=0 ";
    }
    i = Busca_Tag(kExifIFD0, Clave(kExifIFD0, kTagGPSPointer));
    if (i >= 0) {
        uint32_t next = 0;
        if (!LeeDirectorio(tiff, tiffLen, int64_t(uint32_t(tags[i]->GetValorInt())), kExifDirGPS, le, message, next))
            return false;
    }
    if (ifd1 != 0) {
        uint32_t next = 0;
        if (!LeeDirectorio(tiff, tiffLen, ifd1, kExifIFD1, le, message, next)) return false;
        if (next != 0) {
            message = "ptrNextIFD_2!=0 ";
            return false;
        }
    }
    return true;
}

// Reads one directory at the file's current position. segmentStart is where the "Exif" bytes
// begin, so offsets count from segmentStart + 6, and the position must not lie before that point.
bool TJpegExif::Lee_Tags(TFicheroZVK& file, int directory, bool le, DString& message, int segmentStart) {
    int64_t pos = file.PosActual64();
    int64_t size = std::max<int64_t>(file.FileSize64(), file.FileSize());
    int64_t base = int64_t(segmentStart) + kTiffStart;
    // The segment's own length is not known here, so the read is limited by the end of the file
    // and by the most a segment can hold.
    int64_t len = std::min<int64_t>(size - base, kMaxSegmentContent);
    if (len < 2 || pos < base) {
        message = "Error en Lee_Tags, offset out of the segment";
        return false;
    }
    std::vector<uint8_t> tiff(size_t(len), 0);
    if (base > INT32_MAX || !file.Posicionate(int32_t(base)) || !file.LeeBytes(tiff.data(), int32_t(len))) {
        message = "Error en Lee_Tags, offset out of the segment";
        return false;
    }
    uint32_t next = 0;
    bool ok = LeeDirectorio(tiff.data(), len, pos - base, directory, le, message, next);
    ByteCursor c(tiff.data(), tiff.size(), Orden(le));
    c.Seek(size_t(pos - base));
    int n = c.U16();
    // Leaves the file at the next-directory field: with 3 entries read from position 100, that is
    // 100 + 2 + 36 = 138. After a failed read it stands just behind the entry count.
    file.Posicionate(int32_t(pos + 2 + int64_t(ok ? n : 0) * 12));
    return ok;
}

// Replaces the tag list with the one in the file. The old tags are dropped first, so they are lost
// even if the file cannot be read.
bool TJpegExif::Lee(const TStringNomFitx& file, DString& message) {
    Borra_Tags(true);
    nombre = file;
    std::vector<uint8_t> jpeg;
    if (!LeeFichero(file, jpeg)) {
        message = "File not found!";
        return false;
    }
    TSegmentoExif seg;
    bool found = false;
    if (!BuscaSegmentoExif(jpeg, seg, found)) {
        message = "Error in SOI";
        return false;
    }
    if (!found) {
        message = "Error APP1 header";
        // A JPEG without EXIF is a valid result with an empty list, so message can hold text
        // although the call succeeds.
        return true;
    }
    return LeeSegmento(jpeg.data() + seg.content, seg.length - 2, message);
}

// ---------------------------------------------------------------------------------------------------
// Writing

bool TJpegExif::ConstruyeSegmento(std::vector<uint8_t>& out, const std::vector<uint8_t>& thumbnail, DString& message) {
    out.assign(std::begin(kExifHeader), std::end(kExifHeader));
    out.push_back('I');
    out.push_back('I');
    Wr16(out, 42);
    Wr32(out, 8);

    // Writes one directory; returns the position of its next-directory field.
    auto directorio = [&](int dir) -> size_t {
        std::vector<TTifTag*> list;
        for (int i = 0; i < tags.Count(); i++)
            if (tags[i]->directory == dir && !EsPunteroNoLlevado(*tags[i])) list.push_back(tags[i]);
        // The count must come from the filtered list, since it has to match the entries that
        // follow.
        Wr16(out, uint16_t(list.size()));
        for (TTifTag* t : list) {
            int64_t n = t->DataBytes();
            if (n <= 4) {
                t->value = 0;
                // Values of up to four bytes go into the entry itself, first byte lowest: SHORT 6
                // is held as 06 00 and gives value 6.
                for (int64_t k = 0; k < n; k++)
                    t->value |= uint32_t(t->data[size_t(k)]) << (8 * k);
            }
            // Remembers where the entry starts; its value field lies 8 bytes further, after tag,
            // type and count.
            t->entryPos = int32_t(out.size());
            Wr16(out, t->TagNumber());
            Wr16(out, t->type);
            Wr32(out, t->count);
            Wr32(out, t->value);
        }
        size_t nextField = out.size();
        Wr32(out, 0);
        // Second pass: longer values follow the directory. With two entries in IFD0 the first
        // lands at TIFF offset 8 + 2 + 24 + 4 = 38.
        for (TTifTag* t : list) {
            int64_t n = t->DataBytes();
            if (n <= 4) continue;
            // Zero can stand for failure because a real next-directory field lies behind the
            // header bytes.
            if (int64_t(out.size()) + n > kMaxSegmentContent) return size_t(0);
            t->value = uint32_t(out.size() - kTiffStart);
            Put32(out, size_t(t->entryPos) + 8, t->value);
            out.insert(out.end(), t->data.get(), t->data.get() + n);
            // Padding keeps the next value or directory at an even offset.
            if (n % 2) out.push_back(0);
        }
        return nextField;
    };
    // Points IFD0's pointer entry for a directory at the current position.
    auto apunta = [&](uint16_t pointerTag) {
        int i = Busca_Tag(kExifIFD0, Clave(kExifIFD0, pointerTag));
        if (i < 0) return false;
        TTifTag* t = tags[i];
        uint32_t off = uint32_t(out.size() - kTiffStart);
        uint8_t v[4] = {uint8_t(off), uint8_t(off >> 8), uint8_t(off >> 16), uint8_t(off >> 24)};
        t->Set(kTiffLong, 1, v);
        t->value = off;
        Put32(out, size_t(t->entryPos) + 8, off);
        return true;
    };

    // A thumbnail that is not carried must not leave its offset behind.
    int iOff = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbOffset));
    if (thumbnail.empty() && iOff >= 0) {
        Borra_Tag(iOff);
        // The search comes after the first removal because that may have shifted the index.
        int iLen = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbLength));
        if (iLen >= 0) Borra_Tag(iLen);
    }

    // Directory pointers are one LONG each, whatever the source file made of them.
    for (uint16_t pointer : {kTagExifPointer, kTagGPSPointer}) {
        int i = Busca_Tag(kExifIFD0, Clave(kExifIFD0, pointer));
        uint32_t zero = 0;
        // This has to happen before IFD0 is written: type and count go out with the entry, and
        // apunta later patches just the value field.
        if (i >= 0 && (tags[i]->type != kTiffLong || tags[i]->count != 1)) tags[i]->Set(kTiffLong, 1, &zero);
    }
    size_t ifd0Next = directorio(kExifIFD0);
    bool fits = ifd0Next != 0;
    if (fits && apunta(kTagExifPointer)) fits = directorio(kExifDirExif) != 0;
    if (fits && apunta(kTagGPSPointer)) fits = directorio(kExifDirGPS) != 0;
    if (fits && Cuenta_Tags(kExifIFD1) > 0) {
        // IFD1 has no pointer tag; it is reached through IFD0's next-directory field, which stays
        // 0 when IFD1 has no tags.
        Put32(out, ifd0Next, uint32_t(out.size() - kTiffStart));
        fits = directorio(kExifIFD1) != 0;
    }
    if (fits && !thumbnail.empty()) {
        iOff = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbOffset));
        if (int64_t(out.size() + thumbnail.size()) > kMaxSegmentContent) {
            fits = false;
        } else if (iOff >= 0) {
            TTifTag* t = tags[iOff];
            uint32_t off = uint32_t(out.size() - kTiffStart);
            uint8_t v[4] = {uint8_t(off), uint8_t(off >> 8), uint8_t(off >> 16), uint8_t(off >> 24)};
            t->Set(kTiffLong, 1, v);
            t->value = off;
            Put32(out, size_t(t->entryPos) + 8, off);
            // The thumbnail comes last, so an odd length disturbs no later offset. Its length tag
            // needs no change, since Guarda took exactly that many bytes.
            out.insert(out.end(), thumbnail.begin(), thumbnail.end());
        }
    }
    if (!fits || int64_t(out.size()) > kMaxSegmentContent) {
        message = "EXIF data too large for its segment";
        return false;
    }
    return true;
}

// Rewrites the file with the current tags, replacing its "Exif" segment or inserting one after
// SOI. The new image is assembled in memory first, so an error before the destination is opened
// leaves the file as it was.
bool TJpegExif::Guarda(const TStringNomFitx& file, DString& message) {
    nombre = file;
    std::vector<uint8_t> jpeg;
    if (!LeeFichero(file, jpeg)) {
        message = "File not found!";
        return false;
    }
    TSegmentoExif seg;
    bool found = false;
    if (!BuscaSegmentoExif(jpeg, seg, found)) {
        message = "Error in SOI";
        return false;
    }

    // The thumbnail of the old segment, when its two tags point inside it.
    std::vector<uint8_t> thumbnail;
    int iOff = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbOffset));
    int iLen = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbLength));
    // This must run before ConstruyeSegmento, which overwrites the offset tag with the new
    // position or removes it when there is no thumbnail.
    if (found && iOff >= 0 && iLen >= 0) {
        int64_t off = uint32_t(tags[iOff]->GetValorInt());
        int64_t len = uint32_t(tags[iLen]->GetValorInt());
        ByteCursor tiff(jpeg.data() + seg.content + kTiffStart, size_t(seg.length - 2 - kTiffStart));
        tiff.Seek(size_t(off));
        std::span<const uint8_t> p = tiff.Bytes(size_t(len));
        if (len > 0 && tiff.Ok()) thumbnail.assign(p.begin(), p.end());
    }
    littleEndian = 1;

    TTempsLocal date;
    DString dateMessage;
    // An image without a readable date gets the current time in its three date tags; an existing
    // date is kept. The problem goes to dateMessage so that it does not reach the caller as an
    // error.
    if (!Get_Date(date, dateMessage)) {
        TTempsLocal now;
        now.Set_Ahora();
        char text[32];
        TextoFechaExif(now, text);
        for (uint16_t tag : {kTagDateTime, kTagDateTimeOriginal, kTagDateTimeDigitized})
            Set_Tag(kExifDirExif, Clave(kExifDirExif, tag), kTiffAscii, 20, text);
        if (!Get_Date(date, message)) return false;
    }
    // An existing Software tag keeps its directory (Set_Tag finds it in any of them).
    Set_Tag(kExifDirExif, Clave(kExifDirExif, kTagSoftware), kTiffAscii, int(sizeof kSoftware), kSoftware);
    // The EXIF directory is reachable only through IFD0's pointer.
    if (Cuenta_Tags(kExifDirExif) > 0 && Busca_Tag(kExifIFD0, Clave(kExifIFD0, kTagExifPointer)) < 0) {
        // The zero is a placeholder; apunta writes the real offset once the position of the Exif
        // directory is known.
        uint32_t zero = 0;
        Set_Tag(kExifIFD0, Clave(kExifIFD0, kTagExifPointer), kTiffLong, 1, &zero);
    }

    std::vector<uint8_t> content;
    if (!ConstruyeSegmento(content, thumbnail, message)) return false;

    std::vector<uint8_t> out;
    out.reserve(jpeg.size() + content.size() + 4);
    // The bytes from cutStart to cutEnd are replaced. Without an old segment both are 2, so
    // nothing is removed and the new one goes right after FF D8. Segments in front of an old one
    // keep their place.
    size_t cutStart = found ? size_t(seg.start) : 2;
    size_t cutEnd = found ? size_t(seg.content) + size_t(seg.length - 2) : 2;
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + int64_t(cutStart));
    out.push_back(0xFF);
    out.push_back(kMarkerAPP1);
    // The length field counts itself. ConstruyeSegmento limits the content to 65533 bytes, so the
    // sum fits in 16 bits.
    uint32_t segLen = uint32_t(content.size() + 2);
    out.push_back(uint8_t(segLen >> 8));
    out.push_back(uint8_t(segLen));
    out.insert(out.end(), content.begin(), content.end());
    out.insert(out.end(), jpeg.begin() + int64_t(cutEnd), jpeg.end());

    TFicheroZVK dst;
    if (!dst.Abre(file, kModoEscribeTemporal, nullptr)) {
        message = "Cannot create file!";
        return false;
    }
    if (!dst.GuardaBytes(out.data(), int32_t(out.size()))) {
        dst.CierraEx(false);
        message = "Cannot create file!";
        return false;
    }
    return dst.CierraEx(true, &message);
}

// ---------------------------------------------------------------------------------------------------
// Tag services

bool TJpegExif::ExtractThumbnail(const TStringNomFitx& file) const {
    std::vector<uint8_t> jpeg;
    TSegmentoExif seg;
    bool found = false;
    if (!LeeFichero(nombre, jpeg) || !BuscaSegmentoExif(jpeg, seg, found) || !found) return false;
    int iOff = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbOffset));
    int iLen = Busca_Tag(kExifIFD1, Clave(kExifIFD1, kTagThumbLength));
    if (iOff < 0 || iLen < 0) return false;
    int64_t off = uint32_t(tags[iOff]->GetValorInt());
    int64_t len = tags[iLen]->GetValorInt();
    // A length tag of an unsuitable type gives -1 and is refused here, as is a LONG of 2^31 or
    // more, which turns negative. A length of 0 passes and produces an empty file.
    if (len < 0 || len > kMaxThumbnail) return false;
    // The bytes must lie inside the segment they were described in.
    ByteCursor tiff(jpeg.data() + seg.content + kTiffStart, size_t(std::max(0, seg.length - 2 - kTiffStart)));
    tiff.Seek(size_t(off));
    std::span<const uint8_t> p = tiff.Bytes(size_t(len));
    if (!tiff.Ok()) return false;
    TFicheroZVK dst;
    if (!dst.Abre(file, kModoEscribeTemporal, nullptr)) return false; // "Cannot create file!"
    if (len > 0 && !dst.GuardaBytes(p.data(), int32_t(len))) {
        dst.CierraEx(false);
        return false;
    }
    return dst.CierraEx(true, nullptr);
}

// DateTimeOriginal is preferred and DateTime is the fallback, in whichever directory they stand
// outside GPS. When a tag occurs more than once, the last one counts. date is not modified on
// failure.
bool TJpegExif::Get_Date(TTempsLocal& date, DString& message) const {
    TTemps original, plain;
    for (int i = 0; i < tags.Count(); i++) {
        const TTifTag* t = tags[i];
        if (t->directory == kExifDirGPS || !t->data || t->type != kTiffAscii) continue;
        uint16_t tag = t->TagNumber();
        if (tag == kTagDateTimeOriginal)
            LeeFechaExif(*t, original);
        else if (tag == kTagDateTime)
            LeeFechaExif(*t, plain);
    }
    const TTemps* found = !original.Es_Vacio() ? &original : !plain.Es_Vacio() ? &plain : nullptr;
    if (!found) {
        message = "No se ha detecado la fecha 0x3201";
        return false;
    }
    date.anyo = found->anyo;
    date.mes = found->mes;
    date.dia = found->dia;
    date.hora = found->hora;
    date.minuto = found->minuto;
    date.segundos = found->segundos;
    return true;
}

// Sets DateTimeOriginal, the tag Get_Date prefers. An existing one is updated in its own
// directory; IFD0 is used just for a new one.
bool TJpegExif::Set_Date(const TTemps& date) {
    char text[32];
    TextoFechaExif(date, text);
    Set_Tag(kExifIFD0, Clave(kExifIFD0, kTagDateTimeOriginal), kTiffAscii, 20, text);
    return true;
}

int TJpegExif::GetOrientation() const {
    int i = Busca_Tag(kExifIFD0, Clave(kExifIFD0, kTagOrientation));
    if (i < 0) return -1;
    // Just the low byte is kept, as a signed number: a stored 0x0106 reads as 6. Both a missing
    // tag and an unsuitable type give -1.
    return int(int8_t(tags[i]->GetValorInt()));
}

void TJpegExif::SetOrientation(int value) {
    uint16_t v = uint16_t(value);
    Set_Tag(kExifIFD0, Clave(kExifIFD0, kTagOrientation), kTiffShort, 1, &v);
}

// The point is two signed 16-bit numbers, x then y. On failure point is left unchanged.
bool TJpegExif::LeeMarkPoint(TPointIG& point) const {
    int i = Busca_Tag(kExifDirExif, Clave(kExifDirExif, kTagMarkPoint));
    if (i < 0) return false;
    const TTifTag* t = tags[i];
    if (t->type != kTiffShort || t->count < 2) return false;
    ByteCursor c(t->data.get(), size_t(t->DataBytes()));
    point.x = c.I16();
    point.y = c.I16();
    return true;
}

bool TJpegExif::SetMarkPoint(const TPointIG& point) {
    // Stores the low 16 bits of each coordinate, so values from -32768 to 32767 survive: -5 is
    // written as FB FF and read back as -5.
    uint8_t v[4] = {uint8_t(point.x), uint8_t(point.x >> 8), uint8_t(point.y), uint8_t(point.y >> 8)};
    Set_Tag(kExifDirExif, Clave(kExifDirExif, kTagMarkPoint), kTiffShort, 2, v);
    return true;
}

bool TJpegExif::RemoveMarkPoint() {
    int i = Busca_Tag(kExifDirExif, Clave(kExifDirExif, kTagMarkPoint));
    if (i < 0) return false;
    Borra_Tag(i);
    return true;
}

// Adapts the mark to a resized image, where a and b are the old width and height and c and d the
// new ones. From 4000 x 3000 to 2000 x 1500, the point (1000, 600) becomes (500, 300). Without a
// mark or an old height nothing changes.
void TJpegExif::ScaleMarkPoint(int a, int b, int c, int d) {
    TPointIG p;
    if (b == 0 || !LeeMarkPoint(p)) return;
    // x follows the width ratio when the old width is known, else the height ratio.
    p.x = a > 0 ? int32_t(int64_t(c) * p.x / a) : int32_t(int64_t(d) * p.x / b);
    p.y = int32_t(int64_t(d) * p.y / b);
    SetMarkPoint(p);
}
