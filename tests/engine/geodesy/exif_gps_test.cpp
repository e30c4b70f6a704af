// Tests of a photo's GPS position in its EXIF tags: reading degrees, minutes and seconds with their
// references and datum, the refusals, writing in WGS 84, and a written photo read back by exiftool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "datum_table.h"
#include "geodesy/datums.h"
#include "geodesy/exif_gps.h"
#include "graphics/exif.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Rationals as stored: numerator and denominator pairs.
void PutRationals(TJpegExif& e, uint16_t key, std::vector<uint32_t> pairs, int type = kTiffRational) {
    std::vector<uint8_t> b;
    // Each 32-bit number is laid out least significant byte first whatever the host's order: 3050,
    // which is 0x0BEA, becomes EA 0B 00 00. Rationals reads the bytes back in the same order.
    for (uint32_t v : pairs)
        for (int k = 0; k < 4; k++)
            b.push_back(uint8_t(v >> (8 * k)));
    // The count is of rationals, not of integers: six numbers make a count of 3. The list must
    // have an even length, as the division would drop an unpaired last number.
    e.Set_Tag(kExifDirGPS, key, type, int(pairs.size() / 2), b.data());
}

void PutText(TJpegExif& e, uint16_t key, const char* text) {
    // A TIFF text counts its closing NUL, so "N" is stored with a count of 2. Text depends on that
    // NUL to find the end.
    e.Set_Tag(kExifDirGPS, key, kTiffAscii, int(std::string(text).size() + 1), text);
}

// A photo's tags at 41/1 23/1 3050/100 (lat) and 2/1 10/1 0/1 (lon) with the references.
void Position(TJpegExif& e, const char* latRef, const char* lonRef) {
    // Latitude reference and value go under keys 1 and 2, longitude's under 3 and 4. The seconds,
    // 3050/100 = 30.5, make a reader that ignores denominators fail.
    PutText(e, 1, latRef);
    PutRationals(e, 2, {41, 1, 23, 1, 3050, 100});
    PutText(e, 3, lonRef);
    PutRationals(e, 4, {2, 1, 10, 1, 0, 1});
}

// Gives numerators and denominators in one flat list, the form PutRationals takes, so a test can
// compare them exactly. An absent tag gives an empty list. The tag must hold rationals, since
// eight bytes are read for each counted value.
std::vector<uint32_t> Rationals(const TJpegExif& e, uint16_t key) {
    int i = e.Busca_Tag(kExifDirGPS, key);
    std::vector<uint32_t> v;
    if (i < 0) return v;
    const TTifTag* t = e.Tag(i);
    for (uint32_t k = 0; k < t->count * 2; k++) {
        const uint8_t* p = t->data.get() + 4 * k;
        v.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    return v;
}

// An absent tag and an empty text give the same empty result.
std::string Text(const TJpegExif& e, uint16_t key) {
    int i = e.Busca_Tag(kExifDirGPS, key);
    return i < 0 ? std::string() : std::string(reinterpret_cast<const char*>(e.Tag(i)->data.get()));
}

class ExifGps : public testing::Test {
protected:
    // Runs before each test, so that datum names can be looked up in the table.
    void SetUp() override { Carga_Tabla_Datums(); }
};

TEST_F(ExifGps, DegreesMinutesSecondsWithTheirHemispheres) {
    for (const char* ref : {"N", "S"}) {
        TJpegExif e;
        Position(e, ref, "W");
        TPuntoCoord p;
        DString m;
        ASSERT_TRUE(Get_GPS_Position(e, p, m)) << m.c_str();
        // The sum is about 41.391806 degrees. With no datum tag present the point is expected
        // unshifted, and the southern reference changes only its sign.
        const double lat = 41 + 23 / 60.0 + 30.5 / 3600;
        EXPECT_NEAR(p.Latitud(), ref[0] == 'S' ? -lat : lat, 1e-6);
        EXPECT_NEAR(p.Longitud(), -(2 + 10 / 60.0), 1e-6);
    }
}

TEST_F(ExifGps, MissingOrMalformedTagsAreRefusedWithTheirMessage) {
    // Each change spoils one thing in a position that is otherwise valid, so a refusal can have
    // only that cause.
    struct Case {
        const char* what;
        void (*change)(TJpegExif&);
        const char* message;
    } cases[] = {
        {"no longitude reference", [](TJpegExif& e) { e.Borra_Tag(e.Busca_Tag(kExifDirGPS, 3)); },
         "Error in the exif-GPS sections..."},
        {"no latitude", [](TJpegExif& e) { e.Borra_Tag(e.Busca_Tag(kExifDirGPS, 2)); },
         "Error in the exif-GPS sections..."},
        {"latitude of two values",
         [](TJpegExif& e) {
             PutRationals(e, 2, {41, 1, 23, 1});
         },
         "Error in the exif-GPS sections..."},
        {"latitude of five values",
         [](TJpegExif& e) {
             PutRationals(e, 2, {41, 1, 23, 1, 0, 1, 0, 1, 0, 1});
         },
         "Error in the exif-GPS sections..."},
        {"latitude as a text", [](TJpegExif& e) { PutText(e, 2, "41.5"); }, "Error in the exif-GPS sections..."},
        {"reference as a number",
         [](TJpegExif& e) {
             // The value is the right letter but the type is not text, so the type itself has to
             // be checked.
             uint32_t n = 'N';
             e.Set_Tag(kExifDirGPS, 1, kTiffLong, 1, &n);
         },
         "Error in the exif-GPS sections..."},
        {"latitude of 95",
         [](TJpegExif& e) {
             PutRationals(e, 2, {95, 1, 0, 1, 0, 1});
         },
         "Error in the GPS lat/lon values..."},
        {"longitude of 181",
         [](TJpegExif& e) {
             // 180 degrees and 60 minutes add up to 181: the limit must be tested on the sum, not
             // on the degrees alone.
             PutRationals(e, 4, {180, 1, 60, 1, 0, 1});
         },
         "Error in the GPS lat/lon values..."},
        {"unknown datum", [](TJpegExif& e) { PutText(e, 0x12, "Mars 2000"); }, "Unknown datum: Mars 2000"},
    };
    for (const Case& c : cases) {
        // Fresh tags for each case, so that one change does not carry over into the next.
        TJpegExif e;
        Position(e, "N", "E");
        c.change(e);
        TPuntoCoord p;
        DString m;
        EXPECT_FALSE(Get_GPS_Position(e, p, m)) << c.what;
        EXPECT_STREQ(m.c_str(), c.message) << c.what;
    }
}

TEST_F(ExifGps, OtherDirectoriesDoNotStandForGpsTags) {
    // IFD0's ImageWidth (0x0100) has the key 1, as GPSLatitudeRef does.
    TJpegExif e;
    Position(e, "N", "E");
    e.Borra_Tag(e.Busca_Tag(kExifDirGPS, 1));
    uint16_t width = 640;
    e.Set_Tag(kExifIFD0, TJpegExif::Clave(kExifIFD0, 0x0100), kTiffShort, 1, &width);
    // Guards the premise: if the two keys no longer collided, the refusal below would prove
    // nothing about directories.
    ASSERT_EQ(TJpegExif::Clave(kExifIFD0, 0x0100), 1);
    TPuntoCoord p;
    DString m;
    EXPECT_FALSE(Get_GPS_Position(e, p, m));
}

TEST_F(ExifGps, ADatumOfTheTableConvertsThePoint) {
    TJpegExif e;
    Position(e, "N", "E");
    PutText(e, 0x12, "European 1950");
    TPuntoCoord p;
    DString m;
    ASSERT_TRUE(Get_GPS_Position(e, p, m)) << m.c_str();
    TPuntoCoord q;
    q.De_Doubles(2 + 10 / 60.0, 41 + 23 / 60.0 + 30.5 / 3600);
    // The expected point goes through the engine's own conversion, so the exact comparison shows
    // that reading applies it, not that the shift is accurate.
    q.Cambia_Sistema(DatumIndicePorNombre("European 1950"), -1);
    EXPECT_EQ(p, q);
    // Without this check the test would also pass if neither point had been converted. The
    // threshold is a little under a metre at this latitude.
    EXPECT_GT(std::fabs(p.Longitud() - (2 + 10 / 60.0)), 1e-5) << "moved by the datum change";
}

TEST_F(ExifGps, WritingStoresWholeDegreesMinutesAndSecondsInWgs84) {
    TJpegExif e;
    TPuntoCoord p;
    p.De_Doubles(-2.5, 41.25);
    ASSERT_TRUE(Set_GPS_Position(e, p));
    // Values are stored unsigned, with the sign carried by the reference: -2.5 becomes 2 degrees
    // 30 minutes and "W".
    EXPECT_EQ(Rationals(e, 4), (std::vector<uint32_t>{2, 1, 30, 1, 0, 1}));
    EXPECT_EQ(Text(e, 3), "W");
    EXPECT_EQ(Rationals(e, 2), (std::vector<uint32_t>{41, 1, 15, 1, 0, 1}));
    EXPECT_EQ(Text(e, 1), "N");
    EXPECT_EQ(Text(e, 0x12), "WGS-84");
    // Readers reach the GPS directory through this pointer in IFD0, so writing a position must
    // leave one there.
    EXPECT_GE(e.Busca_Tag(kExifIFD0, TJpegExif::Clave(kExifIFD0, TJpegExif::kTagGPSPointer)), 0);
    TPuntoCoord back;
    DString m;
    ASSERT_TRUE(Get_GPS_Position(e, back, m)) << m.c_str();
    EXPECT_NEAR(back.Longitud(), -2.5, 1e-6);
    EXPECT_NEAR(back.Latitud(), 41.25, 1e-6);
    // A fraction of a second is kept in thousandths.
    p.De_Doubles(3.0 + 1 / 60.0 + 12.345 / 3600, -10.0);
    // Written over the first position in the same tags, so the old values must be replaced: the
    // latitude reference turns from "N" to "S".
    ASSERT_TRUE(Set_GPS_Position(e, p));
    EXPECT_EQ(Rationals(e, 4), (std::vector<uint32_t>{3, 1, 1, 1, 12345, 1000}));
    EXPECT_EQ(Text(e, 1), "S");
}

TEST_F(ExifGps, ExiftoolReadsAWrittenPositionBack) {
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    test_support::TempFolder folder;
    const fs::path file = fs::path(folder.Root()) / "photo.jpg";
    fs::copy_file(std::string(ORVAN_TEST_DATA) + "/bitmaps/kodak-dc210.jpg", file);
    // The copy takes the permissions of its source, and a read-only one could not be saved over
    // below.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    TJpegExif e;
    DString m;
    ASSERT_TRUE(e.Lee(TStringNomFitx(file.c_str()), m)) << m.c_str();
    TPuntoCoord p;
    p.De_Doubles(-2.5, 41.25);
    ASSERT_TRUE(Set_GPS_Position(e, p));
    ASSERT_TRUE(e.Guarda(TStringNomFitx(file.c_str()), m)) << m.c_str();
    // With -n the coordinates come as signed decimal degrees and with -s3 without tag names, so
    // the output is just two numbers, latitude first.
    std::string cmd = "exiftool -n -s3 -GPSLatitude -GPSLongitude '" + file.string() + "'";
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    double lat = 0, lon = 0;
    ASSERT_EQ(std::fscanf(out, "%lf %lf", &lat, &lon), 2);
    pclose(out);
    EXPECT_NEAR(lat, 41.25, 1e-6);
    EXPECT_NEAR(lon, -2.5, 1e-6);
}

TEST_F(ExifGps, CorpusPhotoPositionAgreesWithExiftool) {
    TJpegExif e;
    DString m;
    ASSERT_TRUE(e.Lee(TStringNomFitx((std::string(ORVAN_TEST_DATA) + "/bitmaps/IMG_2065.JPG").c_str()), m));
    TPuntoCoord p;
    ASSERT_TRUE(Get_GPS_Position(e, p, m)) << m.c_str(); // its datum is written "WGS84"
    // The expected values have five decimals, and the tolerance of one unit in the last, about a
    // metre, leaves room for their rounding.
    EXPECT_NEAR(p.Latitud(), 44.31515, 1e-5);
    EXPECT_NEAR(p.Longitud(), 15.26569, 1e-5);
}

} // namespace
