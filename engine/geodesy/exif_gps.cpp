// GPS position of a photo's EXIF tags.
#include "geodesy/exif_gps.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "geodesy/datums.h"
#include "graphics/exif.h"

namespace {

// GPS directory tags.
constexpr uint16_t kGPSVersion = 0x00;
constexpr uint16_t kGPSLatRef = 0x01;
constexpr uint16_t kGPSLat = 0x02;
constexpr uint16_t kGPSLonRef = 0x03;
constexpr uint16_t kGPSLon = 0x04;
constexpr uint16_t kGPSAltRef = 0x05;
constexpr uint16_t kGPSAlt = 0x06;
constexpr uint16_t kGPSDatum = 0x12;
// Far below any valid angle, so the reader can detect a missing or malformed coordinate with a
// plain lat < -999 test.
constexpr double kSinValor = -99999;

const char* const kErrSecciones = "Error in the exif-GPS sections...";
const char* const kErrValores = "Error in the GPS lat/lon values...";

// Degrees from three rationals (degrees, minutes, seconds); kSinValor when the tag is not that.
double Angulo(const TTifTag& t) {
    if ((t.type != kTiffRational && t.type != kTiffSRational) || t.count != 3 || !t.data) return kSinValor;
    double v[3] = {0, 0, 0};
    t.GetRationals(v);
    // No sign is applied here; the reference letters decide it later. For example 40, 26, 46.5
    // gives 40 + 0.43333 + 0.01292 = 40.44625.
    return v[0] + v[1] * (1.0 / 60) + v[2] * (1.0 / 3600);
}

// First letter of a reference tag, so "N" and "North" read alike. 'X' marks a tag that is not text
// or is empty, the same value the reader starts from when the tag is absent.
char Referencia(const TTifTag& t) {
    if (t.type != kTiffAscii || t.count < 1 || !t.data) return 'X';
    return char(t.data[0]);
}

// Degrees, minutes and seconds of the absolute angle, as rationals: whole values n/1, seconds with a
// fraction in thousandths. A point holds an angle to about 0.6 thousandths of a second, so an angle
// within one thousandth of a whole second is that second (2.5 degrees read back from a point as
// 2.4999998 stores 2, 30 and 0, not 2, 29 and 59.999).
void GuardaAngulo(TJpegExif& exif, uint16_t tag, double grados) {
    const double total = std::fabs(grados) * 3600000.0;
    // The nearest whole second, in thousandths. For 2.4999998 degrees the total is 8999999.28 and
    // this is 9000000; they differ by 0.72, so the whole second is kept.
    const double segundo = std::round(total / 1000.0) * 1000.0;
    const int64_t ms = std::llround(std::fabs(total - segundo) < 1.0 ? segundo : total);
    const int64_t milesimas = ms % 60000;
    // Rounding is finished before the split, so a carry reaches the minutes and degrees and the
    // seconds stay below 60. 46.5 seconds is 46500 thousandths and is stored as 46500/1000; 46
    // seconds is stored as 46/1.
    const uint32_t v[6] = {uint32_t(ms / 3600000),
                           1,
                           uint32_t(ms % 3600000 / 60000),
                           1,
                           uint32_t(milesimas % 1000 == 0 ? milesimas / 1000 : milesimas),
                           milesimas % 1000 == 0 ? 1u : 1000u};
    // Three rationals of eight bytes, numerator before denominator, each written low byte first
    // whatever the host's byte order.
    uint8_t bytes[24];
    for (int i = 0; i < 6; i++)
        for (int k = 0; k < 4; k++)
            bytes[4 * i + k] = uint8_t(v[i] >> (8 * k));
    exif.Set_Tag(kExifDirGPS, tag, kTiffRational, 3, bytes);
}

} // namespace

// Collects the tags in one pass, in whatever order they come, and validates them afterwards. The
// point is written only once every check has passed, so on failure the caller's value is
// unchanged.
bool Get_GPS_Position(const TJpegExif& exif, TPuntoCoord& point, DString& message) {
    char latRef = 'X', lonRef = 'X';
    double lat = kSinValor, lon = kSinValor;
    DString datum("WGS-84");
    for (int i = 0; i < exif.Count(); i++) {
        const TTifTag& t = *exif.Tag(i);
        if (t.directory != kExifDirGPS) continue; // IFD0's ImageWidth has the key of GPSLatitudeRef
        switch (t.key) {
        case kGPSLatRef:
            latRef = Referencia(t);
            break;
        case kGPSLat:
            lat = Angulo(t);
            break;
        case kGPSLonRef:
            lonRef = Referencia(t);
            break;
        case kGPSLon:
            lon = Angulo(t);
            break;
        case kGPSDatum:
            if (t.type == kTiffAscii && t.data) datum = reinterpret_cast<const char*>(t.data.get());
            break;
        default:
            break;
        }
    }
    if (latRef == 'X' || lonRef == 'X' || lat < -999 || lon < -999) {
        message = kErrSecciones;
        return false;
    }
    if (std::fabs(lon) > 180 || std::fabs(lat) > 90) {
        message = kErrValores;
        return false;
    }
    // Negated only when positive: a signed rational that is already negative keeps its sign
    // instead of being flipped to the other hemisphere.
    if (lonRef == 'W' && lon > 0) lon = -lon;
    if (latRef == 'S' && lat > 0) lat = -lat;
    int indice = DatumIndicePorNombre(datum.c_str());
    if (indice < 0) {
        message = "Unknown datum: ";
        message << datum.c_str();
        return false;
    }
    TPuntoReal r;
    r.x = lon;
    r.y = lat;
    point.De_PuntoReal(r);
    // Index -1 stands for the configured datum, so this converts from the datum named in the tags.
    point.Cambia_Sistema(indice, -1);
    return true;
}

bool Set_GPS_Position(TJpegExif& exif, const TPuntoCoord& point) {
    // Converted on a copy, since the caller's point must stay in the configured datum.
    TPuntoCoord p = point;
    p.Cambia_Sistema(-1, 0);
    TPuntoReal r = p.A_PuntoReal();
    const uint8_t version[4] = {2, 0, 0, 0};
    exif.Set_Tag(kExifDirGPS, kGPSVersion, kTiffByte, 4, version);
    // The sign goes into the letter because GuardaAngulo stores the absolute angle. The count of 2
    // includes the terminating null, and zero counts as north or east.
    exif.Set_Tag(kExifDirGPS, kGPSLatRef, kTiffAscii, 2, r.y < 0 ? "S" : "N");
    GuardaAngulo(exif, kGPSLat, r.y);
    exif.Set_Tag(kExifDirGPS, kGPSLonRef, kTiffAscii, 2, r.x < 0 ? "W" : "E");
    GuardaAngulo(exif, kGPSLon, r.x);
    const uint8_t cero = 0;
    exif.Set_Tag(kExifDirGPS, kGPSAltRef, kTiffByte, 1, &cero);
    const double altitud = 0;
    exif.Set_Tag(kExifDirGPS, kGPSAlt, kTiffRational, 1, nullptr)->SetRationals(&altitud);
    exif.Set_Tag(kExifDirGPS, kGPSDatum, kTiffAscii, 7, "WGS-84");
    const uint16_t puntero = TJpegExif::Clave(kExifIFD0, TJpegExif::kTagGPSPointer);
    // An existing pointer keeps its value; the zero entry is added only when IFD0 has none.
    if (exif.Busca_Tag(kExifIFD0, puntero) < 0) {
        uint32_t cero32 = 0;
        exif.Set_Tag(kExifIFD0, puntero, kTiffLong, 1, &cero32);
    }
    return true;
}
