// Display names of EXIF tags and display texts of their values.
#include <cstdint>
#include <vector>

#include "base/base_settings.h"
#include "base/byte_order.h"
#include "graphics/exif.h"

namespace {

// Turns EXIF tag keys and entry values into display text. Keys are looked up in a constant table
// of real tag numbers, so rows outside the GPS directory are byte-exchanged before the comparison.
// Values are read through a cursor over the entry's data: the Windows text tags are picked out
// first, the others are formatted by TIFF type.
struct TNombreTag {
    uint16_t tag;
    bool gps;
    const char* nombre;
};

constexpr TNombreTag kNombres[] = {
    {0x00, true, "GPS-Version"},
    {0x01, true, "GPS-Lat. Ref"},
    {0x02, true, "GPS-Latitude"},
    {0x03, true, "GPS-Lon. Ref"},
    {0x04, true, "GPS-Longitude"},
    {0x05, true, "GPS-Alt. Ref"},
    {0x06, true, "GPS-Altitude"},
    {0x07, true, "GPS-Timestamp"},
    {0x12, true, "GPS-Datum"},
    {0x9000, false, "EXIF Version"},
    {0xA000, false, "Make Value"},
    {0xA300, false, "File Source"},
    {0x0201, false, "JPEG Interchange Format"},
    {0x9101, false, "Components configuration"},
    {0xA001, false, "Color Space"},
    {0xA301, false, "Scene Type"},
    {0x0202, false, "JPEG Interchange Format Length"},
    {0x9102, false, "Compressed Bits per pixel"},
    {0xA002, false, "Pixel XDimension"},
    {0xA402, false, "Strip Byte Counts"},
    {0x0103, false, "Compression"},
    {0x9003, false, "Date Time Original"},
    {0xA003, false, "Pixel YDimension"},
    {0x9004, false, "Date Time Digitized"},
    {0x9204, false, "Exposure Bias Value"},
    {0x9205, false, "MAX Aperture Ratio Value"},
    {0xA005, false, "Interoperability IFD Pointer"},
    {0xA405, false, "Strip Offsets"},
    {0x9206, false, "Subject Distance"},
    {0xA406, false, "Compression"},
    {0x9207, false, "METERING Mode"},
    {0x9208, false, "Light source"},
    {0x9209, false, "Flash"},
    {0x920A, false, "Focal Length"},
    {0x010E, false, "Image Description"},
    {0x010F, false, "Make"},
    {0x0110, false, "Model"},
    {0x9D11, false, "TAG_ORVANDAL_MARK"},
    {0x0112, false, "Orientation"},
    {0x0213, false, "YCBCRPositioning"},
    {0x0214, false, "Reference Black-White"},
    {0x011A, false, "X Resolution"},
    {0x011B, false, "Y Resolution"},
    {0x8822, false, "Exposure Program"},
    {0x8825, false, "GPS IFD Offset"},
    {0x8827, false, "ISO Speed ratings"},
    {0x0128, false, "Resolution Unit"},
    {0x0131, false, "Software Used"},
    {0x0132, false, "Date Time"},
    {0x4746, false, "Rating"},
    {0x8769, false, "EXIF IFD Pointer"},
    {0x927C, false, "Make RNote"},
    {0x9286, false, "User comments"},
    {0x829A, false, "ExposureTime"},
    {0x9C9B, false, "XP Tittle"},
    {0x9C9C, false, "XP COMMENT"},
    {0x829D, false, "Fnumber"},
    {0x9C9E, false, "XP ETIQUETA"},
    {0x9C9F, false, "XP SUBJECT"},
};

// The shift works on int, so the cast is what drops the bits above the sixteenth. 0x0132 gives
// 0x3201, and a second exchange restores it.
uint16_t Intercambia(uint16_t v) {
    return uint16_t(v >> 8 | v << 8);
}

// The XP tags of Windows: UTF-16 texts stored as bytes.
bool EsTagXP(uint16_t tag) {
    // These are tag numbers, not keys: the key of 0x9C9B is 0x9B9C and would not match, so the
    // caller passes TagNumber().
    return tag == 0x9C9B || tag == 0x9C9C || tag == 0x9C9E || tag == 0x9C9F;
}

// The degree sign of the coordinate texts in the program's code page.
const char* SignoGrado() {
    // A lone 0xBA byte is not valid UTF-8, so the sign needs two bytes there.
    return AjustesBase().codepage_textos() == CP_UTF8_ORVAN ? "\xC2\xBA" : "\xBA";
}

} // namespace

DString NombreTagExif(uint16_t key) {
    // Keys share one number space: the first entry with the key wins, GPS entries first.
    for (const TNombreTag& t : kNombres)
        if ((t.gps ? t.tag : Intercambia(t.tag)) == key) return DString(t.nombre);
    DString text;
    // The key is printed as stored: tag 0xA20E outside the GPS directory has the key 0x0EA2 and
    // shows as "tagid = 0x0EA2".
    text.Dsprintf("tagid = 0x%04X", key);
    return text;
}

DString TTifTag::ValorATexto() const {
    DString text;
    if (!data) return text;
    const size_t bytes = size_t(DataBytes());
    ByteCursor c(data.get(), bytes);
    // Tested before the switch because these texts are stored as bytes and would otherwise come
    // out as a list of numbers.
    if (directory != kExifDirGPS && EsTagXP(TagNumber())) {
        std::vector<char16_t> w;
        // The text ends at the first zero unit or when fewer than two bytes are left. The bytes 48
        // 00 69 00 00 00 give "Hi".
        while (c.Has(2)) {
            char16_t u = char16_t(c.U16());
            if (u == 0) break;
            w.push_back(u);
        }
        if (!w.empty()) text.Lee_Unicode(w.data(), int(w.size()));
        return text;
    }
    // The callable reads one element and advances the shared cursor, so each type supplies just
    // its width and sign. Widening to long long keeps unsigned values above 2147483647 positive.
    auto lista = [&](auto leer) {
        for (uint32_t i = 0; i < count && c.Ok(); i++) {
            if (i) text << ",";
            DString n;
            n.Dsprintf("%lld", static_cast<long long>(leer()));
            text << n.c_str();
        }
    };
    switch (type) {
    case kTiffByte:
        lista([&] { return c.U8(); });
        break;
    case kTiffAscii:
        text = reinterpret_cast<const char*>(data.get()); // data ends with an extra zero
        break;
    case kTiffShort:
        lista([&] { return int16_t(c.U16()); });
        break;
    case kTiffLong:
        lista([&] { return c.U32(); });
        break;
    case kTiffSLong:
        lista([&] { return c.I32(); });
        break;
    case kTiffRational:
    case kTiffSRational: {
        static const char* const kMarcas[3] = {nullptr, "' ", "'' "};
        const bool grados = directory == kExifDirGPS && (key == 2 || key == 4);
        for (uint32_t i = 0; i < count && c.Has(8); i++) {
            // With 64 bits both the unsigned and the signed range fit, and -2147483648 divided by
            // -1 does not overflow.
            int64_t num = type == kTiffSRational ? int64_t(c.I32()) : int64_t(c.U32());
            int64_t den = type == kTiffSRational ? int64_t(c.I32()) : int64_t(c.U32());
            DString n;
            // The zero denominator is tested first because % and / would divide by it. A latitude
            // of 41/1, 23/1 and 1234/100 gives 41, 23 and 12.3400, each followed by its mark.
            if (den == 0)
                n = "0";
            else if (num % den == 0)
                n.Dsprintf("%lld", static_cast<long long>(num / den));
            else
                n.Dsprintf("%.4f", double(num) / double(den));
            text << n.c_str();
            // The limit on i keeps the index inside kMarcas, whose entry 0 is null because the
            // degree sign depends on the code page at run time.
            if (grados && den != 0 && i < 3) {
                if (i == 0)
                    text << SignoGrado() << " ";
                else
                    text << kMarcas[i];
            }
        }
        break;
    }
    default:
        break;
    }
    return text;
}
