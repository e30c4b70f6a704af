// Tests of the EXIF segment: big- and little-endian blocks read alike, damaged directories refused,
// the corpus photos read, and rewritten files that keep every other segment, point only inside the
// new segment and read back through exiftool with the same tags.
#include "graphics/exif.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/base_settings.h"
#include "base/dstring.h"
#include "base/memory_file.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(ORVAN_TEST_DATA) + "/bitmaps/";

using test_support::SlurpBytes;
using test_support::Spit;

// One entry of a synthetic block: values given little-endian, element by element.
struct Entry {
    // The type is a TIFF type code: the builder treats 3 as two-byte values, 4 and 9 as four-byte
    // ones, 5 and 10 as pairs of four-byte ones, and the rest as single bytes.
    uint16_t tag, type;
    // Counts elements, not bytes, and goes into the block as given without a check against le.
    // Three rationals have count 3 and 24 bytes.
    uint32_t count;
    // Little-endian whatever the block's order; the dir lambda in BuildSegment swaps a copy when
    // it builds a big-endian block.
    std::vector<uint8_t> le;
};

// Builds the content of an "Exif" APP1 segment in either byte order: IFD0 (with pointers to the EXIF
// and GPS directories when they have entries), the EXIF directory, the GPS directory and IFD1.
std::vector<uint8_t> BuildSegment(bool big, const std::vector<Entry>& ifd0, const std::vector<Entry>& exif,
                                  const std::vector<Entry>& gps, const std::vector<Entry>& ifd1) {
    // Offsets inside a TIFF structure count from its first byte, so it is built alone, where an
    // index into t is also the offset to store. The six bytes of "Exif\0\0" go in front only at
    // the end.
    std::vector<uint8_t> t; // the TIFF structure
    auto p16 = [&](std::vector<uint8_t>& v, size_t at, uint16_t x) {
        v[at] = uint8_t(big ? x >> 8 : x);
        v[at + 1] = uint8_t(big ? x : x >> 8);
    };
    // Byte i takes the bits from 8 * i upwards in little-endian order and from 8 * (3 - i) in
    // big-endian, so 8 is written as 08 00 00 00 or 00 00 00 08.
    auto p32 = [&](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; i++)
            v[at + size_t(i)] = uint8_t(x >> (8 * (big ? 3 - i : i)));
    };
    // The TIFF header takes 8 bytes: the order mark twice, the number 42 in that order, and the
    // offset of IFD0, which is 8 because the directory follows at once.
    t.resize(8);
    t[0] = t[1] = big ? 'M' : 'I';
    p16(t, 2, 42);
    p32(t, 4, 8);
    // Gives the unit of byte swapping, not the size of a value. A rational is two 32-bit numbers
    // swapped separately, so its unit is 4; swapping all 8 bytes together would exchange numerator
    // and denominator.
    auto element = [](uint16_t type) {
        return type == 3 ? 2 : (type == 4 || type == 9) ? 4 : (type == 5 || type == 10) ? 4 : 1;
    };
    // Writes a directory at the end; returns the place of its next-directory field.
    auto dir = [&](std::vector<Entry> list, std::vector<std::pair<size_t, uint16_t>>* pointers) {
        size_t start = t.size();
        // A directory is a 2-byte count, 12 bytes per entry and a 4-byte offset of the next one.
        // The new bytes are zero, so the chain ends here unless the caller patches that offset,
        // and short values are already padded.
        t.resize(start + 2 + list.size() * 12 + 4);
        p16(t, start, uint16_t(list.size()));
        for (size_t i = 0; i < list.size(); i++) {
            Entry e = list[i];
            size_t at = start + 2 + i * 12;
            int el = element(e.type);
            if (big)
                for (size_t k = 0; k + size_t(el) <= e.le.size(); k += size_t(el))
                    std::reverse(e.le.begin() + long(k), e.le.begin() + long(k) + el);
            p16(t, at, e.tag);
            p16(t, at + 2, e.type);
            p32(t, at + 4, e.count);
            // The value field starts 8 bytes into the entry. Its place is kept because the offset
            // of the sub-directory is known only after this directory and its long values are
            // written.
            if (pointers && (e.tag == 0x8769 || e.tag == 0x8825)) pointers->push_back({at + 8, e.tag});
            // A value of up to four bytes stands in the entry itself, from the first byte of the
            // field in both orders. A longer one goes after the directory and the field holds its
            // offset: "Camera!" with its terminator is 8 bytes and moves out.
            if (e.le.size() <= 4) {
                std::copy(e.le.begin(), e.le.end(), t.begin() + long(at + 8));
            } else {
                size_t off = t.size();
                // This insertion may reallocate t, which is why places are held as indices and not
                // as pointers or iterators.
                t.insert(t.end(), e.le.begin(), e.le.end());
                p32(t, at + 8, uint32_t(off));
            }
        }
        return start + 2 + list.size() * 12;
    };
    std::vector<Entry> first = ifd0;
    // The pointers start as zero and are patched below. They also count as entries, so the two
    // entries of Sample::ifd0 become four in the block.
    if (!exif.empty()) first.push_back({0x8769, 4, 1, {0, 0, 0, 0}});
    if (!gps.empty()) first.push_back({0x8825, 4, 1, {0, 0, 0, 0}});
    std::vector<std::pair<size_t, uint16_t>> pointers;
    size_t next0 = dir(first, &pointers);
    for (auto [at, tag] : pointers) {
        // The current end of t is where dir is about to start, so the offset must be stored before
        // the call that makes t grow.
        p32(t, at, uint32_t(t.size()));
        dir(tag == 0x8769 ? exif : gps, nullptr);
    }
    if (!ifd1.empty()) {
        // IFD1 has no pointer entry; it is reached through the next-directory field of IFD0.
        p32(t, next0, uint32_t(t.size()));
        dir(ifd1, nullptr);
    }
    std::vector<uint8_t> content(6 + t.size());
    std::memcpy(content.data(), "Exif\0\0", 6);
    std::copy(t.begin(), t.end(), content.begin() + 6);
    return content;
}

std::vector<uint8_t> Le16(std::initializer_list<uint16_t> v) {
    std::vector<uint8_t> out;
    for (uint16_t x : v) {
        out.push_back(uint8_t(x));
        out.push_back(uint8_t(x >> 8));
    }
    return out;
}
std::vector<uint8_t> Le32(std::initializer_list<uint32_t> v) {
    std::vector<uint8_t> out;
    for (uint32_t x : v)
        for (int i = 0; i < 4; i++)
            out.push_back(uint8_t(x >> (8 * i)));
    return out;
}
// Keeps the terminating zero, which the EXIF count includes: "N" has count 2 and a date of 19
// characters has count 20.
std::vector<uint8_t> Ascii(const char* s) {
    return std::vector<uint8_t>(s, s + std::strlen(s) + 1);
}

// The tests below rely on these values: orientation 6, the date 2010:05:01 12:30:00, mark point
// (-5, 300) and a latitude of 41 degrees, 23 minutes and 30.5 seconds. Changing one means changing
// their expectations too.
struct Sample {
    std::vector<Entry> ifd0 = {{0x0112, 3, 1, Le16({6})}, {0x010F, 2, 8, Ascii("Camera!")}};
    // Tag 0x9D11 is what LeeMarkPoint reads. Its -5 is stored as the unsigned short 65531 and has
    // to come back negative.
    std::vector<Entry> exif = {{0x9003, 2, 20, Ascii("2010:05:01 12:30:00")},
                               {0x829A, 5, 1, Le32({1, 250})},
                               {0x9D11, 3, 2, Le16({uint16_t(-5), 300})}};
    // The seconds are 3050/100, so a reader that ignored the denominator would not get 30.5.
    std::vector<Entry> gps = {{0x0001, 2, 2, Ascii("N")}, {0x0002, 5, 3, Le32({41, 1, 23, 1, 3050, 100})}};
    std::vector<Entry> ifd1 = {{0x0103, 3, 1, Le16({6})}};
};

// A JPEG-shaped file: SOI, the given segments, a scan and EOI (nothing here decodes the picture).
std::vector<uint8_t> Jpeg(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& segments) {
    std::vector<uint8_t> out = {0xFF, 0xD8};
    for (const auto& [marker, content] : segments) {
        out.push_back(0xFF);
        out.push_back(marker);
        // A JPEG segment length is big-endian and counts its own two bytes but not the marker.
        // Content must therefore stay within 65533 bytes, or the length wraps.
        out.push_back(uint8_t((content.size() + 2) >> 8));
        out.push_back(uint8_t(content.size() + 2));
        out.insert(out.end(), content.begin(), content.end());
    }
    // These 15 bytes are a small DB segment, a DA header, two bytes of scan data and EOI. Another
    // test compares the last 15 bytes of a rewritten file with them, so the two sizes go together.
    const uint8_t tail[] = {0xFF, 0xDB, 0x00, 0x04, 0x00, 0x01, 0xFF, 0xDA, 0x00, 0x03, 0x00, 0x12, 0x34, 0xFF, 0xD9};
    out.insert(out.end(), tail, tail + sizeof tail);
    return out;
}

// Entries read, as "directory:tag" -> (type, count, value bytes).
std::map<std::string, std::vector<uint8_t>> Flatten(const TJpegExif& e) {
    std::map<std::string, std::vector<uint8_t>> m;
    for (int i = 0; i < e.Count(); i++) {
        const TTifTag* t = e.Tag(i);
        // Type and count are cut to one byte, which is enough for the small counts of Sample;
        // counts that differ by 256 would look equal.
        std::vector<uint8_t> v = {uint8_t(t->type), uint8_t(t->count)};
        v.insert(v.end(), t->data.get(), t->data.get() + t->DataBytes());
        // Including the directory keeps equal tag numbers of different directories apart. A
        // repeated tag within one directory would replace the earlier one in the map.
        m[std::to_string(t->directory) + ":" + std::to_string(t->TagNumber())] = v;
    }
    return m;
}

TEST(Exif, BigAndLittleEndianBlocksReadAlike) {
    Sample s;
    TJpegExif le, be;
    DString m1, m2;
    std::vector<uint8_t> a = BuildSegment(false, s.ifd0, s.exif, s.gps, s.ifd1);
    std::vector<uint8_t> b = BuildSegment(true, s.ifd0, s.exif, s.gps, s.ifd1);
    ASSERT_TRUE(le.LeeSegmento(a.data(), int32_t(a.size()), m1)) << m1.c_str();
    ASSERT_TRUE(be.LeeSegmento(b.data(), int32_t(b.size()), m2)) << m2.c_str();
    EXPECT_EQ(le.littleEndian, 1);
    EXPECT_EQ(be.littleEndian, 0);
    // Equal maps mean that values are held in one byte order after reading, whichever order the
    // block had.
    EXPECT_EQ(Flatten(le), Flatten(be));
    // Two entries of the sample plus the pointers to the EXIF and GPS directories, which are kept
    // as tags too.
    EXPECT_EQ(le.Cuenta_Tags(kExifIFD0), 4);
    EXPECT_EQ(le.Cuenta_Tags(kExifDirGPS), 2);
    EXPECT_EQ(be.GetOrientation(), 6);
    TPointIG p;
    ASSERT_TRUE(be.LeeMarkPoint(p));
    EXPECT_EQ(p, TPointIG(-5, 300));
    // GPS tags are looked up by their plain number, while keys of the other directories go through
    // TJpegExif::Clave.
    int i = be.Busca_Tag(kExifDirGPS, 2);
    ASSERT_GE(i, 0);
    double d[3];
    be.Tag(i)->GetRationals(d);
    // Adding up degrees, minutes and seconds checks all three rationals at once: 41/1, 23/1 and
    // 3050/100.
    EXPECT_DOUBLE_EQ(d[0] + d[1] / 60 + d[2] / 3600, 41 + 23.0 / 60 + 30.5 / 3600);
    TTempsLocal date;
    ASSERT_TRUE(be.Get_Date(date, m2));
    EXPECT_EQ(date.anyo, 2010);
    EXPECT_EQ(date.minuto, 30);
}

TEST(Exif, DamagedBlocksAreRefused) {
    Sample s;
    std::vector<Entry> many;
    // The entries are otherwise valid and have distinct tags, so only their number can cause the
    // refusal.
    for (int i = 0; i < 1001; i++)
        many.push_back({uint16_t(0x1000 + i), 3, 1, Le16({1})});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // Null means that the wording is left open and only a non-empty message is required.
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"1001 entries", BuildSegment(false, many, {}, {}, {}), "Error en Lee_Tags, nombre tags exceed"});
    // The patches below assume big-endian order, where the low byte of a number comes last. The
    // content is 6 bytes of "Exif\0\0", 8 of TIFF header, a 2-byte count and then 12-byte entries,
    // so the first entry starts at 16.
    auto good = BuildSegment(true, s.ifd0, s.exif, s.gps, s.ifd1);
    {
        auto b = good;
        b[0] = 'X';
        cases.push_back({"header", b, "Error in EXIF header"});
    }
    {
        auto b = good;
        b[6] = b[7] = 'Z';
        cases.push_back({"byte order", b, "Error TIF headder"});
    }
    {
        auto b = good;
        // The offset of IFD0 occupies bytes 10 to 13, so changing the last one turns 8 into 4,
        // which points back into the TIFF header.
        b[13] = 4; // IFD0 at 4
        cases.push_back({"ifd0 offset", b, "Error 0th IFD Offset"});
    }
    {
        auto b = good;
        // Byte 19 is the low byte of the first entry's type and changes 3 into 12.
        b[6 + 8 + 2 + 2 + 1] = 12; // first entry's type 12
        cases.push_back({"type", b, "Tagtype rang incorrecte"});
    }
    {
        auto b = good;
        // Make's value offset pointing far past the segment.
        size_t entry = 6 + 8 + 2 + 12;
        // The high byte of the offset, which becomes more than two billion.
        b[entry + 8] = 0x7F;
        cases.push_back({"value offset", b, nullptr});
    }
    {
        auto b = good;
        size_t entry = 6 + 8 + 2 + 12;
        b[entry + 4] = 0xFF; // count of Make about 4 billion
        cases.push_back({"count", b, nullptr});
    }
    // Thirty bytes end just after the tag number of the second entry, in the middle of IFD0.
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 30), nullptr});
    for (const Case& c : cases) {
        TJpegExif e;
        DString m;
        EXPECT_FALSE(e.LeeSegmento(c.bytes.data(), int32_t(c.bytes.size()), m)) << c.name;
        if (c.message)
            EXPECT_STREQ(m.c_str(), c.message) << c.name;
        else
            EXPECT_FALSE(m.IsEmpty()) << c.name;
    }
}

TEST(Exif, LeeTagsReadsOneDirectoryOfAnOpenFile) {
    Sample s;
    std::vector<uint8_t> seg = BuildSegment(true, s.ifd0, s.exif, s.gps, s.ifd1);
    // The segment content starts at 4 in this buffer, as after a marker and its length.
    std::vector<uint8_t> bytes = {0xFF, 0xE1, 0, 0};
    bytes.insert(bytes.end(), seg.begin(), seg.end());
    TFicheroZVKdatos file(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    // Lee_Tags starts at the current position, so the file is first placed on the entry count of
    // IFD0: 4 bytes before the content, 6 of "Exif\0\0" and 8 of TIFF header.
    ASSERT_TRUE(file.Posicionate(4 + 6 + 8));
    TJpegExif e;
    DString m;
    // The last argument is where the segment content starts in the file. Make's long value can
    // only be found if its offset is taken from the TIFF header, 6 bytes further on.
    ASSERT_TRUE(e.Lee_Tags(file, kExifIFD0, false, m, 4)) << m.c_str();
    EXPECT_EQ(e.Cuenta_Tags(kExifIFD0), 4);
    EXPECT_EQ(e.GetOrientation(), 6);
    // Reading long values moves the file elsewhere, yet the position must end behind the four
    // entries, at 18 + 2 + 48 = 68, so that a caller can read the next-directory offset.
    EXPECT_EQ(file.PosActual(), 4 + 6 + 8 + 2 + 4 * 12); // at the next-directory offset
}

TEST(Exif, CorpusPhotosRead) {
    struct Case {
        const char* file;
        bool little;
        int year, month, day;
        bool gps;
    } cases[] = {{"IMG_2065.JPG", true, 2006, 5, 21, true},
                 {"kodak-dc210.jpg", false, 2000, 10, 26, false},
                 {"ricoh-rdc5300.jpg", false, 2000, 5, 31, false}};
    for (const Case& c : cases) {
        TJpegExif e;
        DString m;
        ASSERT_TRUE(e.Lee(TStringNomFitx((kData + c.file).c_str()), m)) << c.file << m.c_str();
        EXPECT_EQ(e.littleEndian, c.little ? 1 : 0) << c.file;
        EXPECT_EQ(e.GetOrientation(), 1) << c.file;
        TTempsLocal d;
        ASSERT_TRUE(e.Get_Date(d, m)) << c.file;
        EXPECT_EQ(d.anyo, c.year);
        EXPECT_EQ(d.mes, c.month);
        EXPECT_EQ(d.dia, c.day);
        EXPECT_EQ(e.Cuenta_Tags(kExifDirGPS) > 0, c.gps) << c.file;
        EXPECT_GT(e.Cuenta_Tags(kExifDirExif), 10) << c.file;
    }
}

TEST(Exif, RationalsAndDates) {
    TTifTag t;
    // Set receives no values here; SetRationals then fills the two elements.
    t.Set(kTiffRational, 2, nullptr);
    double v[2] = {0.001, 7};
    t.SetRationals(v);
    double back[2];
    t.GetRationals(back);
    // A value well below one must keep its fraction, so the denominator chosen by SetRationals has
    // to be large enough for 0.001.
    EXPECT_DOUBLE_EQ(back[0], 0.001);
    EXPECT_DOUBLE_EQ(back[1], 7);
    // The rational 0/0 must read as 0, not as the NaN that a plain division would give.
    t.Set(kTiffRational, 1, Le32({0, 0}).data());
    t.GetRationals(back);
    EXPECT_EQ(back[0], 0);

    TJpegExif e;
    DString m;
    TTempsLocal d;
    EXPECT_FALSE(e.Get_Date(d, m));
    // The message shows the key and not the tag number: the key has the two bytes of 0x0132
    // swapped.
    EXPECT_STREQ(m.c_str(), "No se ha detecado la fecha 0x3201");
    e.Set_Tag(kExifIFD0, TJpegExif::Clave(kExifIFD0, 0x0132), kTiffAscii, 20, "2010:05:01 12:30:00");
    ASSERT_TRUE(e.Get_Date(d, m));
    EXPECT_EQ(d.hora, 12);
    TTempsLocal o(2011, 2, 3, 4, 5, 6);
    e.Set_Date(o);
    ASSERT_TRUE(e.Get_Date(d, m));
    // The tag with the 2010 date is still present, so this proves that the date from Set_Date wins
    // over it.
    EXPECT_EQ(d.anyo, 2011);
    // A GPS key never matches a tag of another directory (ImageWidth 0x0100 has the key 1 in IFD0).
    e.Set_Tag(kExifIFD0, TJpegExif::Clave(kExifIFD0, 0x0100), kTiffShort, 1, Le16({640}).data());
    e.Set_Tag(kExifDirGPS, 1, kTiffAscii, 2, "S");
    // Both directories now hold the key 1. The search must honour the directory, or the text "S"
    // could be taken for the width.
    EXPECT_EQ(e.Tag(e.Busca_Tag(kExifIFD0, 1))->GetValorInt(), 640);
    EXPECT_GE(e.Busca_Tag(kExifDirGPS, 1), 0);
}

TEST(Exif, MarkPointScales) {
    TJpegExif e;
    e.SetMarkPoint(TPointIG(-5, 300));
    // With zeros in the first and third places both coordinates are halved, as 100/200 gives: 300
    // becomes 150, and -2.5 must come out as -2.
    e.ScaleMarkPoint(0, 200, 0, 100);
    TPointIG p;
    ASSERT_TRUE(e.LeeMarkPoint(p));
    EXPECT_EQ(p, TPointIG(-2, 150));
    EXPECT_TRUE(e.RemoveMarkPoint());
    EXPECT_FALSE(e.LeeMarkPoint(p));
    // Removing reports whether there was a mark point, so a second call returns false.
    EXPECT_FALSE(e.RemoveMarkPoint());
}

TEST(Exif, TagDisplayNames) {
    // NombreTagExif gets a key without its directory. Keys outside GPS have their bytes swapped,
    // so 0x0100 becomes 1 and cannot be told from GPS tag 1, and an unknown 0x011C is shown as
    // 0x1C01.
    const std::pair<uint16_t, const char*> cases[] = {
        {TJpegExif::Clave(kExifIFD0, 0x0132), "Date Time"},
        {TJpegExif::Clave(kExifIFD0, 0x011C), "tagid = 0x1C01"},
        {TJpegExif::Clave(kExifIFD0, 0x0100), "GPS-Lat. Ref"}, // ImageWidth shares the key 1
        {0x12, "GPS-Datum"},
        {TJpegExif::Clave(kExifIFD0, 0x9C9B), "XP Tittle"},
    };
    for (const auto& [key, name] : cases)
        EXPECT_STREQ(NombreTagExif(key).c_str(), name) << key;
}

TEST(Exif, MarkPointFollowsEachAxisOnAResize) {
    TJpegExif e;
    e.SetMarkPoint(TPointIG(100, 40));
    // The x coordinate becomes 100 * 200 / 400 = 50 and y becomes 40 * 400 / 200 = 80. One ratio
    // applied to both axes would get one of them wrong.
    e.ScaleMarkPoint(400, 200, 200, 400); // half as wide, twice as high
    TPointIG p;
    ASSERT_TRUE(e.LeeMarkPoint(p));
    EXPECT_EQ(p, TPointIG(50, 80));
}

// Walks the written segment: every offset of every directory and value lies inside it, and values of
// odd length are followed by a zero byte.
void CheckSegment(const std::vector<uint8_t>& file) {
    // A failed ASSERT leaves only this function, so the calling test goes on; the function must
    // return void for ASSERT to compile.
    ASSERT_GE(file.size(), 10u);
    // Starts after SOI and steps from marker to marker, 2 bytes plus the length field. The marker
    // 0xE1 is not enough to stop at, since XMP uses it too, so the "Exif\0\0" prefix is compared
    // as well.
    size_t pos = 2;
    while (pos + 4 < file.size() && !(file[pos + 1] == 0xE1 && std::memcmp(&file[pos + 4], "Exif\0\0", 6) == 0))
        pos += 2 + ((size_t(file[pos + 2]) << 8) | file[pos + 3]);
    ASSERT_LT(pos + 4, file.size());
    size_t len = (size_t(file[pos + 2]) << 8) | file[pos + 3];
    const uint8_t* tiff = &file[pos + 4 + 6];
    // The length field counts itself, 2 bytes, and the 6 bytes of "Exif\0\0"; the rest is the
    // range in which offsets must lie.
    size_t tlen = len - 2 - 6;
    // Written segments are little-endian whatever was read, and r16 and r32 below depend on it.
    ASSERT_EQ(tiff[0], 'I');
    auto r16 = [&](size_t at) { return uint16_t(tiff[at] | (tiff[at + 1] << 8)); };
    auto r32 = [&](size_t at) { return uint32_t(r16(at)) | (uint32_t(r16(at + 2)) << 16); };
    // A work list that grows while it is walked: pointer entries and next-directory offsets add to
    // it. The loop uses an index because push_back may move the elements.
    std::vector<size_t> dirs = {r32(4)};
    for (size_t k = 0; k < dirs.size(); k++) {
        size_t d = dirs[k];
        ASSERT_LE(d + 2, tlen);
        size_t n = r16(d);
        ASSERT_LE(d + 2 + n * 12 + 4, tlen);
        for (size_t i = 0; i < n; i++) {
            size_t e = d + 2 + i * 12;
            uint16_t tag = r16(e), type = r16(e + 2);
            uint32_t count = r32(e + 4), value = r32(e + 8);
            // These are full element sizes, so a rational counts 8 bytes, unlike the swapping unit
            // of 4 in BuildSegment.
            size_t el = type == 3 ? 2 : (type == 4 || type == 9 || type == 11) ? 4 : (type == 5 || type == 10) ? 8 : 1;
            size_t bytes = el * count;
            // Values of up to four bytes stand in the entry, where the field is no offset and
            // needs no range check.
            if (bytes > 4) {
                EXPECT_LE(value + bytes, tlen) << "tag " << tag;
                if (bytes % 2) {
                    EXPECT_EQ(tiff[value + bytes], 0) << "tag " << tag;
                }
            }
            if (tag == 0x8769 || tag == 0x8825) dirs.push_back(value);
            EXPECT_NE(tag, 0xA005); // no interoperability pointer is carried
        }
        // Zero ends the chain of directories.
        uint32_t next = r32(d + 2 + n * 12);
        if (next) dirs.push_back(next);
    }
}

TEST(Exif, WritingKeepsOtherSegmentsAndTargetsTheExifApp1) {
    Sample s;
    s.exif.push_back({0xA005, 4, 1, Le32({9999})});    // a pointer that cannot be carried
    s.exif.push_back({0x9286, 7, 5, {1, 2, 3, 4, 5}}); // odd-length value
    std::vector<uint8_t> app0 = {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0};
    // The zero is added as a separate character, because a std::string built from a literal would
    // stop at it and lose the rest.
    std::string xmpText = std::string("http://ns.adobe.com/xap/1.0/") + '\0' + "<x:xmpmeta/>";
    std::vector<uint8_t> xmp(xmpText.begin(), xmpText.end());
    std::vector<uint8_t> seg = BuildSegment(true, s.ifd0, s.exif, s.gps, s.ifd1);
    // The XMP segment has the same marker as the EXIF one and comes first, so a writer that
    // replaced the first 0xE1 would destroy it.
    std::vector<uint8_t> jpeg = Jpeg({{0xE0, app0}, {0xE1, xmp}, {0xE1, seg}});
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    fs::path file = dir / "photo.jpg";
    Spit(file, jpeg);

    TJpegExif e;
    DString m;
    ASSERT_TRUE(e.Lee(TStringNomFitx(file.c_str()), m)) << m.c_str();
    ASSERT_EQ(e.GetOrientation(), 6);
    e.SetOrientation(3);
    ASSERT_TRUE(e.Guarda(TStringNomFitx(file.c_str()), m)) << m.c_str();
    std::vector<uint8_t> out = SlurpBytes(file);
    // APP0 and the XMP APP1 still stand, in place, before the new EXIF segment.
    auto find = [&](const std::vector<uint8_t>& needle) {
        return std::search(out.begin(), out.end(), needle.begin(), needle.end()) - out.begin();
    };
    // SOI, the marker and the length take 2 bytes each, so the content of the first segment starts
    // at 6. The XMP content follows at 6 + 14 + 4 = 24.
    EXPECT_EQ(find(app0), 6);
    EXPECT_EQ(find(xmp), long(6 + app0.size() + 4));
    EXPECT_GT(find(std::vector<uint8_t>{'E', 'x', 'i', 'f', 0, 0}), find(xmp));
    // The last 15 bytes are the tail that Jpeg appends, with the tables, scan and EOI.
    EXPECT_EQ(std::vector<uint8_t>(out.end() - 15, out.end()), std::vector<uint8_t>(jpeg.end() - 15, jpeg.end()));
    CheckSegment(out);

    TJpegExif again;
    ASSERT_TRUE(again.Lee(TStringNomFitx(file.c_str()), m)) << m.c_str();
    EXPECT_EQ(again.GetOrientation(), 3);
    // The source block was big-endian; writing changes the order.
    EXPECT_EQ(again.littleEndian, 1);
    TPointIG p;
    ASSERT_TRUE(again.LeeMarkPoint(p));
    EXPECT_EQ(p, TPointIG(-5, 300));
    TTempsLocal d;
    ASSERT_TRUE(again.Get_Date(d, m));
    EXPECT_EQ(d.anyo, 2010); // a photo with a date gains no new one
    int sw = again.Busca_Tag(kExifDirExif, TJpegExif::Clave(kExifDirExif, TJpegExif::kTagSoftware));
    ASSERT_GE(sw, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(again.Tag(sw)->data.get()), "Orvandal");
}

TEST(Exif, WritingAFileWithoutExifStampsTheDate) {
    std::vector<uint8_t> jpeg = Jpeg({{0xE0, {'J', 'F', 'I', 'F', 0}}});
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    fs::path file = dir / "plain.jpg";
    Spit(file, jpeg);
    TJpegExif e;
    DString m;
    // A file without EXIF is not a failure: Lee returns true with no tags, and the message alone
    // tells the difference.
    ASSERT_TRUE(e.Lee(TStringNomFitx(file.c_str()), m));
    EXPECT_STREQ(m.c_str(), "Error APP1 header");
    EXPECT_EQ(e.Count(), 0);
    ASSERT_TRUE(e.Guarda(TStringNomFitx(file.c_str()), m)) << m.c_str();
    std::vector<uint8_t> out = SlurpBytes(file);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0xE1); // right after SOI
    // Everything after SOI must follow the new segment unchanged, so the two ends are compared
    // over the old size less two bytes.
    EXPECT_EQ(std::vector<uint8_t>(out.end() - long(jpeg.size() - 2), out.end()),
              std::vector<uint8_t>(jpeg.begin() + 2, jpeg.end()));
    CheckSegment(out);
    TJpegExif again;
    ASSERT_TRUE(again.Lee(TStringNomFitx(file.c_str()), m));
    TTempsLocal d;
    ASSERT_TRUE(again.Get_Date(d, m));
    // The stamp is expected to be the current time, so this needs a machine whose clock is set to
    // 2024 or later.
    EXPECT_GE(d.anyo, 2024);
    // All three date tags are looked for in the EXIF directory, including 0x0132, which
    // Sample-like blocks may also carry in IFD0.
    for (uint16_t tag : {0x0132, 0x9003, 0x9004})
        EXPECT_GE(again.Busca_Tag(kExifDirExif, TJpegExif::Clave(kExifDirExif, tag)), 0) << tag;
    // The file had no directories at all, so IFD0 and its pointer to the EXIF directory had to be
    // created for the stamp to be found.
    EXPECT_GE(again.Busca_Tag(kExifIFD0, TJpegExif::Clave(kExifIFD0, TJpegExif::kTagExifPointer)), 0);
}

TEST(Exif, WritingRefusesWhatDoesNotFitAndLeavesTheFile) {
    Sample s;
    std::vector<uint8_t> seg = BuildSegment(false, s.ifd0, s.exif, s.gps, s.ifd1);
    std::vector<uint8_t> jpeg = Jpeg({{0xE1, seg}});
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    fs::path file = dir / "big.jpg";
    Spit(file, jpeg);
    TJpegExif e;
    DString m;
    ASSERT_TRUE(e.Lee(TStringNomFitx(file.c_str()), m));
    // The 16-bit length of a JPEG segment allows at most 65535 bytes, so a value of 70000 cannot
    // fit in one APP1.
    std::vector<uint8_t> huge(70000, 7);
    e.Set_Tag(kExifDirExif, TJpegExif::Clave(kExifDirExif, 0x927C), kTiffUndefined, int(huge.size()), huge.data());
    EXPECT_FALSE(e.Guarda(TStringNomFitx(file.c_str()), m));
    EXPECT_FALSE(m.IsEmpty());
    // Comparing every byte shows that the refusal comes before the existing file is changed.
    EXPECT_EQ(SlurpBytes(file), jpeg);
}

// exiftool's view of a file: "group:tag" -> value, for the EXIF groups.
std::map<std::string, std::string> ExifTool(const fs::path& file) {
    std::map<std::string, std::string> tags;
    // The options keep duplicate tags (-a), print the directory as group (-G1), use tag names (-s)
    // and raw numbers (-n), and ignore minor errors (-m). The path is in single quotes for the
    // shell, so it must not contain one.
    std::string cmd = "exiftool -a -G1 -s -n -m '" + file.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return tags;
    char line[4096];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        // Only lines of the four EXIF directories count; file, JFIF and derived groups may change
        // with a rewrite.
        if (s.rfind("[IFD0]", 0) != 0 && s.rfind("[ExifIFD]", 0) != 0 && s.rfind("[GPS]", 0) != 0 &&
            s.rfind("[IFD1]", 0) != 0)
            continue;
        // The first " : " ends the name. A value may contain another one, which stays in the
        // value.
        size_t colon = s.find(" : ");
        if (colon == std::string::npos) continue;
        std::string key = s.substr(0, colon);
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end()); // "[IFD0]Make"
        std::string value = s.substr(colon + 3);
        value.erase(value.find_last_not_of("\r\n") + 1);
        tags[key] = value;
    }
    pclose(p);
    return tags;
}

TEST(Exif, RewrittenPhotosReadBackByExiftoolWithTheSameTags) {
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    for (const char* name : {"IMG_2065.JPG", "ricoh-rdc5300.jpg", "kodak-dc210.jpg"}) {
        fs::path file = dir / name;
        fs::copy_file(kData + name, file, fs::copy_options::overwrite_existing);
        // The copy takes over the permissions of the corpus file, which may be read-only, and
        // Guarda has to write to it.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        // Must run before Guarda, which rewrites this same file.
        std::map<std::string, std::string> before = ExifTool(file);
        ASSERT_FALSE(before.empty()) << name;
        TJpegExif e;
        DString m;
        ASSERT_TRUE(e.Lee(TStringNomFitx(file.c_str()), m)) << name << m.c_str();
        ASSERT_TRUE(e.Guarda(TStringNomFitx(file.c_str()), m)) << name << m.c_str();
        std::map<std::string, std::string> after = ExifTool(file);
        // Goes through the old tags only, so tags added by the rewrite are accepted while a lost
        // or changed one fails.
        for (const auto& [key, value] : before) {
            // Pointers and thumbnail places move; uncompressed thumbnails and the interoperability
            // directory are not carried.
            if (key.find("Offset") != std::string::npos || key.find("StripByteCounts") != std::string::npos ||
                key.find("Interop") != std::string::npos || key.find("ThumbnailImage") != std::string::npos)
                continue;
            auto it = after.find(key);
            ASSERT_NE(it, after.end()) << name << " lost " << key;
            EXPECT_EQ(it->second, value) << name << " " << key;
        }
        // Software may stand in either directory. Joining the two texts, where a missing one
        // counts as empty, also fails if both hold the name.
        EXPECT_EQ(after["[ExifIFD]Software"] + after["[IFD0]Software"], "Orvandal") << name;
        if (before.count("[IFD1]ThumbnailLength")) {
            EXPECT_EQ(after["[IFD1]ThumbnailLength"], before["[IFD1]ThumbnailLength"]) << name;
            // Without -b exiftool prints a note with the size instead of the picture, so this
            // compares sizes; the bytes are compared in the thumbnail test.
            EXPECT_EQ(after["[IFD1]ThumbnailImage"], before["[IFD1]ThumbnailImage"]) << name;
        }
        CheckSegment(SlurpBytes(file));
    }
}

// Damaged copies of the corpus photos' segments and of a synthetic one: each is parsed or refused
// without reading outside its bytes; what was parsed can be written again.
TEST(Exif, MutatedSegmentsNeverCrashTheParser) {
    std::vector<std::vector<uint8_t>> seeds;
    Sample s;
    seeds.push_back(BuildSegment(true, s.ifd0, s.exif, s.gps, s.ifd1));
    seeds.push_back(BuildSegment(false, s.ifd0, s.exif, s.gps, s.ifd1));
    for (const char* name : {"IMG_2065.JPG", "kodak-dc210.jpg"}) {
        std::vector<uint8_t> jpeg = SlurpBytes(kData + name);
        const uint8_t tag[] = {'E', 'x', 'i', 'f', 0, 0};
        auto at = std::search(jpeg.begin(), jpeg.end(), tag, tag + 6);
        ASSERT_NE(at, jpeg.end());
        // The length includes its own two bytes, so the content ends at len - 2 from "Exif".
        size_t len = (size_t(at[-2]) << 8) | at[-1]; // the segment's length field stands before its content
        seeds.emplace_back(at, at + long(len) - 2);
    }
    // A fixed start value gives the same damage on every run, so a failure can be repeated.
    uint32_t state = 777;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return state >> 8;
    };
    for (const auto& seed : seeds)
        for (int k = 0; k < 300; k++) {
            std::vector<uint8_t> b = seed;
            int changes = 1 + int(next() % 6);
            // Changes start at byte 6 to leave "Exif\0\0" intact; otherwise many copies would be
            // refused at the header and never reach the directories.
            for (int c = 0; c < changes; c++)
                b[6 + next() % (b.size() - 6)] = uint8_t(next());
            // About one copy in six is also cut short, but keeps at least the 6-byte prefix.
            if (next() % 6 == 0) b.resize(6 + next() % (b.size() - 6));
            TJpegExif e;
            DString m;
            if (e.LeeSegmento(b.data(), int32_t(b.size()), m)) {
                std::vector<uint8_t> content;
                // The result is not checked, since a damaged block may well be unwritable. The
                // test only asks that reading and writing survive it, and a memory checker makes
                // it stricter.
                e.ConstruyeSegmento(content, {}, m);
            }
        }
}

} // namespace

namespace {

// Runs a command and returns what it wrote on its output.
std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    // Appending by length keeps zero bytes, which the thumbnail data read through this function
    // may contain.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Takes the key as stored, so callers apply Clave themselves where needed. The count is bytes
// divided by element size: 24 bytes of rationals give 3.
TTifTag Tag(int directory, uint16_t key, int type, std::vector<uint8_t> le) {
    TTifTag t;
    t.key = key;
    t.directory = directory;
    int size = TamanoTipoTiff(type);
    t.Set(type, int(le.size()) / size, le.data());
    return t;
}

} // namespace

TEST(Exif, ValueTextsByType) {
    // The degree sign is two bytes in UTF-8 and one byte in the other code pages, so the expected
    // text follows the setting.
    const std::string grado = AjustesBase().codepage_textos() == CP_UTF8_ORVAN ? "\xC2\xBA" : "\xBA";
    const uint16_t xp = TJpegExif::Clave(kExifIFD0, 0x9C9B);
    struct Case {
        TTifTag tag;
        std::string text;
    };
    // Shorts print signed, longs unsigned. Rationals are joined without a separator, with four
    // decimals only for fractions: 1/3, 4/2 and 5/0 give "0.3333", "2" and "0". In the GPS text a
    // value of 0/0 prints "0" without its minute mark, so 2/1, 0/0, 7/2 ends in "03.5000''". XP
    // texts are pairs of bytes that stop at a zero pair, and a last odd byte is dropped.
    Case cases[] = {
        {Tag(kExifIFD0, 0x1000, kTiffByte, {1, 2, 255}), "1,2,255"},
        {Tag(kExifIFD0, 0x1000, kTiffAscii, {'a', 'b', 'c', 0}), "abc"},
        {Tag(kExifIFD0, 0x1000, kTiffShort, {0xFF, 0xFF, 5, 0}), "-1,5"},
        {Tag(kExifIFD0, 0x1000, kTiffLong, Le32({4000000000u, 7})), "4000000000,7"},
        {Tag(kExifIFD0, 0x1000, kTiffSLong, Le32({uint32_t(-7)})), "-7"},
        {Tag(kExifIFD0, 0x1000, kTiffRational, Le32({1, 3, 4, 2, 5, 0})), "0.333320"},
        {Tag(kExifIFD0, 0x1000, kTiffSRational, Le32({uint32_t(-9), 2})), "-4.5000"},
        {Tag(kExifDirGPS, 2, kTiffRational, Le32({41, 1, 23, 1, 3050, 100})), "41" + grado + " 23' 30.5000'' "},
        {Tag(kExifDirGPS, 4, kTiffRational, Le32({2, 1, 0, 0, 7, 2})), "2" + grado + " 03.5000'' "},
        {Tag(kExifIFD0, 0x1000, kTiffUndefined, {1, 2}), ""},
        {Tag(kExifIFD0, xp, kTiffByte, {'S', 0, 'u', 0, 'n', 0, 0, 0, 'x', 0}), "Sun"},
        {Tag(kExifIFD0, xp, kTiffByte, {'A', 0, 'B', 0}), "AB"}, // no terminator
        {Tag(kExifIFD0, xp, kTiffByte, {'A', 0, 'B'}), "A"},     // odd length
        {Tag(kExifDirGPS, 0x9C9B, kTiffByte, {'A', 0}), "65,0"}, // a GPS key is no XP text
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.tag.ValorATexto().c_str()), c.text) << c.tag.key << " type " << c.tag.type;
}

TEST(Exif, XpTitleWrittenByExiftool) {
    if (std::system("exiftool -ver > /dev/null 2>&1") != 0) GTEST_SKIP() << "exiftool not installed";
    test_support::TempFolder folder;
    const fs::path file = fs::path(folder.Root()) / "photo.jpg";
    fs::copy_file(kData + "kodak-dc210.jpg", file);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // With -overwrite_original exiftool leaves no backup copy beside the photo.
    ASSERT_EQ(std::system(("exiftool -q -overwrite_original -XPTitle='Mountain lake' '" + file.string() + "'").c_str()),
              0);
    TJpegExif e;
    DString m;
    ASSERT_TRUE(e.Lee(TStringNomFitx(file.c_str()), m)) << m.c_str();
    int i = e.Busca_Tag(kExifIFD0, TJpegExif::Clave(kExifIFD0, 0x9C9B));
    ASSERT_GE(i, 0);
    EXPECT_STREQ(e.Tag(i)->ValorATexto().c_str(), "Mountain lake");
}

TEST(Exif, ThumbnailBytesAreExiftoolsAndStayInsideTheSegment) {
    test_support::TempFolder folder;
    // Without exiftool the test still checks extraction and the range limits; only the comparison
    // of bytes is left out.
    const bool tool = std::system("exiftool -ver > /dev/null 2>&1") == 0;
    for (const char* name : {"ricoh-rdc5300.jpg", "IMG_2065.JPG"}) {
        TJpegExif e;
        DString m;
        ASSERT_TRUE(e.Lee(TStringNomFitx((kData + name).c_str()), m)) << name;
        const fs::path out = fs::path(folder.Root()) / (std::string(name) + ".thumb.jpg");
        ASSERT_TRUE(e.ExtractThumbnail(TStringNomFitx(out.c_str()))) << name;
        std::vector<uint8_t> got = SlurpBytes(out);
        ASSERT_GT(got.size(), 1000u) << name;
        EXPECT_EQ(got[0], 0xFF);
        EXPECT_EQ(got[1], 0xD8);
        if (tool) {
            std::string want = Output("exiftool -b -ThumbnailImage '" + kData + name + "'");
            EXPECT_EQ(std::string(got.begin(), got.end()), want) << name;
        }
        // An offset or a length that leaves the segment gives nothing.
        int off = e.Busca_Tag(kExifIFD1, TJpegExif::Clave(kExifIFD1, TJpegExif::kTagThumbOffset));
        int len = e.Busca_Tag(kExifIFD1, TJpegExif::Clave(kExifIFD1, TJpegExif::kTagThumbLength));
        ASSERT_GE(off, 0);
        ASSERT_GE(len, 0);
        const uint32_t offset = uint32_t(e.Tag(off)->GetValorInt()), length = uint32_t(e.Tag(len)->GetValorInt());
        // In turn: a length past the end, an offset past the end, an offset so high that adding
        // the length wraps around in 32 bits to a small number, and a huge length. The third would
        // pass a check that only compared the 32-bit sum.
        for (auto [o, l] : {std::pair{offset, 65000u}, std::pair{65000u, length}, std::pair{0xFFFFFFF0u, length},
                            std::pair{offset, 0x20000000u}}) {
            // Both tags are set in each round, so the bad value of the round before does not
            // remain and hide the case under test.
            e.Set_Tag(kExifIFD1, TJpegExif::Clave(kExifIFD1, TJpegExif::kTagThumbOffset), kTiffLong, 1, &o);
            e.Set_Tag(kExifIFD1, TJpegExif::Clave(kExifIFD1, TJpegExif::kTagThumbLength), kTiffLong, 1, &l);
            const fs::path bad = fs::path(folder.Root()) / "bad.jpg";
            EXPECT_FALSE(e.ExtractThumbnail(TStringNomFitx(bad.c_str()))) << name << " " << o << " " << l;
            // A refusal must not leave an empty or partial file behind.
            EXPECT_FALSE(fs::exists(bad));
        }
    }
    TJpegExif none;
    DString m;
    // Reading this photo succeeds although it has no thumbnail that ExtractThumbnail can give.
    ASSERT_TRUE(none.Lee(TStringNomFitx((kData + "kodak-dc210.jpg").c_str()), m));
    EXPECT_FALSE(none.ExtractThumbnail(TStringNomFitx((folder.Root() + "/none.jpg").c_str())));
}
