// TJpegExif: the EXIF metadata of one JPEG photo as a flat list of TIFF directory entries (TTifTag),
// read from the photo's "Exif" APP1 segment and written back into the file with a rebuilt segment.
// The bitmap keeps one for a JPEG it loaded (orientation, date, marked point); the geotagged photos
// read and change tags through it.
//
// Keys: entries of the GPS directory keep their TIFF tag number; entries of the other directories
// hold the tag number with its two bytes exchanged (DateTime 0x0132 is the key 0x3201). The two key
// spaces are kept apart: a GPS key never matches an entry of another directory.
//
// Segment content as written (offsets from the first content byte; TIFF offsets count from 6):
//   0   6   "Exif" and two zero bytes
//   6   2   "II"
//   8   2   42
//   10  4   8 (IFD0 right after the header)
//   14  ... IFD0, the EXIF directory, the GPS directory (when IFD0 points to one), IFD1 (when it has
//           entries), the thumbnail bytes (when the source had one)
// A directory: entry count (16 bits), 12-byte entries (tag, type, count, value-or-offset) in list
// order, the next-directory offset (IFD0's points to IFD1), then the values longer than 4 bytes,
// each padded to even length with one zero byte.
//
// Owned by its user; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "graphics/screen_types.h"

class TFicheroZVK;

// TIFF field types.
enum : uint16_t {
    kTiffByte = 1,
    kTiffAscii = 2,
    kTiffShort = 3,
    kTiffLong = 4,
    kTiffRational = 5,
    kTiffSByte = 6,
    kTiffUndefined = 7,
    kTiffSShort = 8,
    kTiffSLong = 9,
    kTiffSRational = 10,
    kTiffFloat = 11,
};

// Directories of the entries.
enum : int32_t { kExifIFD0 = 0, kExifDirExif = 1, kExifDirGPS = 2, kExifIFD1 = 3 };

// Bytes of one element of a TIFF type.
int TamanoTipoTiff(int type);

// One directory entry; its value is held little-endian whatever the file's order.
class TTifTag {
public:
    uint16_t key = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    int32_t directory = 0;
    std::unique_ptr<uint8_t[]> data; // count x element size bytes and one zero byte
    int32_t entryPos = 0;            // where the entry was last written, 0 until then

    // Bytes of the value (without the extra zero).
    int64_t DataBytes() const { return int64_t(count) * TamanoTipoTiff(type); }
    // The TIFF tag number (the key with its bytes exchanged back outside the GPS directory).
    uint16_t TagNumber() const;
    void Set(int type, int count, const void* values);
    int GetValorInt() const;
    void GetRationals(double* out) const;
    void SetRationals(const double* values);
    void SetLongs(const int* values);
    // The display text of the value: numbers separated by ",", texts as they are, the UTF-16 texts of
    // the XP tags, rationals as quotients (GPS latitude and longitude with degree, minute and second
    // marks); empty for other types.
    DString ValorATexto() const;
    void ValorATexto(DString& text) const { text = ValorATexto(); }
    // Converts big-endian elements to little-endian in place.
    void SwapDatos();
};

class TJpegExif {
public:
    // Private tag of the marked point (EXIF directory, two SHORT values).
    static constexpr uint16_t kTagMarkPoint = 0x9D11;
    static constexpr uint16_t kTagExifPointer = 0x8769;
    static constexpr uint16_t kTagGPSPointer = 0x8825;
    static constexpr uint16_t kTagInteropPointer = 0xA005;
    static constexpr uint16_t kTagSubIFDs = 0x014A;
    static constexpr uint16_t kTagThumbOffset = 0x0201;
    static constexpr uint16_t kTagThumbLength = 0x0202;
    static constexpr uint16_t kTagOrientation = 0x0112;
    static constexpr uint16_t kTagDateTime = 0x0132;
    static constexpr uint16_t kTagDateTimeOriginal = 0x9003;
    static constexpr uint16_t kTagDateTimeDigitized = 0x9004;
    static constexpr uint16_t kTagSoftware = 0x0131;
    // At most this many entries in one directory.
    static constexpr int kMaxTagsDirectorio = 1000;
    // The key a tag number has in a directory.
    static uint16_t Clave(int directory, uint16_t tag) {
        return directory == kExifDirGPS ? tag : uint16_t((tag >> 8) | (tag << 8));
    }

    TJpegExif();
    ~TJpegExif();
    TJpegExif(const TJpegExif&) = delete;
    TJpegExif& operator=(const TJpegExif&) = delete;

    // Reads the EXIF data of a JPEG file; a file without an "Exif" APP1 reads as an empty list.
    bool Lee(const TStringNomFitx& file, DString& message);
    // Parses the content of an APP1 segment (after its two length bytes).
    bool LeeSegmento(const uint8_t* content, int32_t length, DString& message);
    // Rewrites the file with a segment rebuilt from the list, through a temporary copy.
    bool Guarda(const TStringNomFitx& file, DString& message);
    // Reads one directory at the file's position; offsets count from segmentStart + 6.
    bool Lee_Tags(TFicheroZVK& file, int directory, bool littleEndian, DString& message, int segmentStart);
    // Builds the segment content from the list (thumbnail bytes appended when given); false when it
    // would not fit in one segment.
    bool ConstruyeSegmento(std::vector<uint8_t>& content, const std::vector<uint8_t>& thumbnail, DString& message);

    TTifTag* Set_Tag(int directory, uint16_t key, int type, int count, const void* values);
    int Busca_Tag(int directory, uint16_t key) const;
    int Cuenta_Tags(int directory) const;
    void Borra_Tags(bool free);
    void Borra_Tag(int index);
    void Asigna(const TJpegExif& other);
    int Count() const { return tags.Count(); }
    TTifTag* Tag(int index) const { return tags[index]; }

    // Tag services used by the bitmap.
    bool Get_Date(TTempsLocal& date, DString& message) const;
    bool Set_Date(const TTemps& date);
    int GetOrientation() const;
    void SetOrientation(int value);
    bool LeeMarkPoint(TPointIG& point) const;
    bool SetMarkPoint(const TPointIG& point);
    bool RemoveMarkPoint();
    void ScaleMarkPoint(int a, int b, int c, int d);
    // Writes the embedded thumbnail (IFD1's JPEG bytes) of the photo this data was read from into
    // file; false without one, when it lies outside the EXIF segment, or when file cannot be made.
    bool ExtractThumbnail(const TStringNomFitx& file) const;

    VectorP<TTifTag> tags{100, 100, true};
    TStringNomFitx nombre;
    uint8_t littleEndian = 1;

private:
    bool LeeDirectorio(const uint8_t* tiff, int64_t tiffLen, int64_t offset, int directory, bool le, DString& message,
                       uint32_t& next);
};

// The display name of a tag key (GPS numbers as they are, other tags byte-exchanged); an unlisted key
// gives "tagid = 0x" and the key in four hex digits.
DString NombreTagExif(uint16_t key);
