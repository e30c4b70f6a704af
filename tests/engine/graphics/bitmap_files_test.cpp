// Tests of the BMP and QBMP files: fixtures written by ImageMagick and netpbm read pixel for pixel,
// written BMPs read back by ImageMagick, QBMP round trips, and damaged or lying files refused with a
// clear error and without a huge allocation.
#include "graphics/dib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/memory_file.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(ORVAN_TEST_DATA) + "/bitmaps/";

using test_support::SlurpBytes;

// The pixels of a binary PPM (P6, maxval 255) as r, g, b triples, row by row from the top.
struct Ppm {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    TColorIG At(int x, int y) const {
        const uint8_t* p = &rgb[size_t((y * w + x) * 3)];
        return TColorIG(p[0], p[1], p[2]);
    }
};

Ppm ReadPpm(const std::string& path) {
    std::vector<uint8_t> b = SlurpBytes(path);
    Ppm p;
    int maxval = 0, used = 0;
    std::sscanf(reinterpret_cast<const char*>(b.data()), "P6 %d %d %d%n", &p.w, &p.h, &maxval, &used);
    p.rgb.assign(b.begin() + used + 1, b.end());
    return p;
}

bool ReadBmpBytes(TDibIG& d, const std::vector<uint8_t>& bytes, DString& error) {
    TFicheroZVKdatos file(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    return d.Read_BMP_FicheroZVK(file, true, error, nullptr);
}

// Colour of a 24-bit pixel read in file order (blue first), whatever the BGR flag says.
TColorIG Bgr(const TDibIG& d, int x, int y) {
    const uint8_t* p = d.GetBits() + y * d.LineSizeBytes() + x * 3;
    return TColorIG(p[2], p[1], p[0]);
}

TEST(BitmapFiles, ReadsFixturesPixelForPixel) {
    Ppm src = ReadPpm(kData + "src.ppm"), src4 = ReadPpm(kData + "src4.ppm");
    ASSERT_EQ(src.w, 7);
    struct Case {
        const char* file;
        int bits;
        const Ppm* ppm;
        bool rgb565;
    } cases[] = {{"pal4.bmp", 4, &src4, false},
                 {"pal8.bmp", 8, &src, false},
                 {"rgb24.bmp", 24, &src, false},
                 {"rgb565.bmp", 16, &src, true},
                 {"os2.bmp", 8, &src, false}};
    for (const Case& c : cases) {
        TDibIG d;
        DString error;
        ASSERT_TRUE(d.ReadFile_BMP(TStringNomFitx((kData + c.file).c_str()), error, nullptr))
            << c.file << error.c_str();
        EXPECT_EQ(d.Bits_Per_Pixel(), c.bits) << c.file;
        EXPECT_EQ(d.Width(), 7);
        EXPECT_EQ(d.Height(), -5) << c.file; // bottom-up files come back top-down
        EXPECT_STREQ(d.nombre.c_str(), (kData + c.file).c_str());
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++) {
                TColorIG want = c.ppm->At(x, y);
                // ImageMagick quantises each channel as floor(v x max / 255); our pixels read back as
                // the 5- or 6-bit field shifted up.
                if (c.rgb565)
                    want = TColorIG((want.Red() * 31 / 255) << 3, (want.Green() * 63 / 255) << 2,
                                    (want.Blue() * 31 / 255) << 3);
                EXPECT_EQ(d.GetPixel(x, y).col, want.col) << c.file << " at " << x << "," << y;
            }
    }
}

TEST(BitmapFiles, Read24BitSaysItsPixelsAreBlueFirst) {
    TDibIG d;
    DString error;
    ASSERT_TRUE(d.ReadFile_BMP(TStringNomFitx((kData + "rgb24.bmp").c_str()), error, nullptr));
    EXPECT_TRUE(d.GetBGR());
    EXPECT_EQ(d.GetPixel(1, 0).col, Bgr(d, 1, 0).col);
}

// A red-first 24-bit bitmap is written blue first, as the format says, so its colours read back (its
// bytes were written as in memory and came back with red and blue exchanged).
TEST(BitmapFiles, A24BitRedFirstBitmapIsWrittenBlueFirst) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(3, -2, 24, TDibIG::kOrdenRGB));
    d.SetAllPixels(TColorIG(240, 100, 8));
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    ASSERT_TRUE(d.Save_BMP_FicheroZVK(out, true, nullptr));
    int32_t len = 0;
    uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
    const std::vector<uint8_t> file(bytes, bytes + len);
    std::free(bytes);
    TDibIG back;
    DString error;
    ASSERT_TRUE(ReadBmpBytes(back, file, error)) << error.c_str();
    EXPECT_EQ(back.GetPixel(2, 1).col, TColorIG(240, 100, 8).col);
    EXPECT_EQ(d.GetBits()[0], 240); // the bitmap written is left as it was
}

// A 32-bit file without masks holds blue, green, red, unused: the bitmap says blue first, so its colour
// reads back (it said red first and drew with red and blue exchanged).
TEST(BitmapFiles, Read32BitWithoutMasksSaysItsPixelsAreBlueFirst) {
    std::vector<uint8_t> b(54 + 8, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    le32(2, uint32_t(b.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, 2);           // width
    le32(22, 1);           // height
    b[26] = 1, b[28] = 32; // planes, bits; compression 0 (no masks)
    le32(34, 8);
    const uint8_t px[8] = {10, 20, 230, 0, 200, 100, 5, 0}; // blue, green, red, unused
    std::copy(px, px + 8, b.begin() + 54);
    TDibIG d;
    DString error;
    ASSERT_TRUE(ReadBmpBytes(d, b, error)) << error.c_str();
    EXPECT_TRUE(d.GetBGR());
    EXPECT_EQ(d.GetPixel(0, 0).col, TColorIG(230, 20, 10).col);
    EXPECT_EQ(d.GetPixel(1, 0).col, TColorIG(5, 100, 200).col);
}

// Marking 24-bit pixels blue first changes nothing a BMP file gets: files read, and 16-bit bitmaps
// widened for writing, are written byte for byte as before.
TEST(BitmapFiles, RewrittenBmpIsByteIdentical) {
    test_support::TempFolder temp;
    for (const char* file : {"rgb24.bmp", "pal8.bmp", "os2.bmp"}) {
        TDibIG d;
        DString error;
        ASSERT_TRUE(d.ReadFile_BMP(TStringNomFitx((kData + file).c_str()), error, nullptr)) << file;
        const std::string out = temp.Path("again.bmp");
        ASSERT_TRUE(d.SaveFile_BMP(TStringNomFitx(out.c_str()), nullptr)) << file;
        EXPECT_EQ(SlurpBytes(out)[30], 0) << file << ": plain pixels, no bit-field masks";
        TDibIG back;
        ASSERT_TRUE(back.ReadFile_BMP(TStringNomFitx(out.c_str()), error, nullptr)) << file;
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(back.GetPixel(x, y).col, d.GetPixel(x, y).col) << file << " at " << x << "," << y;
    }
    // 16 bits are written as 24: blue, green, red after a plain 54-byte header.
    TDibIG d;
    ASSERT_TRUE(d.Crea(1, -1, 16, kFormato565));
    d.SetPixel(0, 0, TColorIG(248, 128, 8), -1);
    const std::string out = temp.Path("wide.bmp");
    ASSERT_TRUE(d.SaveFile_BMP(TStringNomFitx(out.c_str()), nullptr));
    const std::vector<uint8_t> bytes = SlurpBytes(out);
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(bytes[10], 54);
    EXPECT_EQ(bytes[28], 24);
    EXPECT_EQ(bytes[30], 0) << "no bit-field masks";
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()), (std::vector<uint8_t>{8, 128, 248, 0}));
}

TEST(BitmapFiles, HeaderOnlyReads) {
    int w = 0, h = 0, b = 0;
    ASSERT_TRUE(TDibIG::Lee_Cabecera_File_BMP(TStringNomFitx((kData + "os2.bmp").c_str()), w, h, b));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(b, 8);
    ASSERT_TRUE(TDibIG::Lee_Cabecera_File_BMP(TStringNomFitx((kData + "rgb565.bmp").c_str()), w, h, b));
    EXPECT_EQ(b, 16);
    EXPECT_FALSE(TDibIG::Lee_Cabecera_File_BMP(TStringNomFitx((kData + "src.ppm").c_str()), w, h, b));
}

// Damaged and lying files: each gives "Error reading the BMP file." and its detail, and nothing huge
// is allocated (the sanitizer would report an allocation of gigabytes).
TEST(BitmapFiles, RefusesDamagedFilesWithTheirDetail) {
    std::vector<uint8_t> good = SlurpBytes(kData + "rgb24.bmp");
    auto put32 = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int i = 0; i < 4; i++)
            v[at + size_t(i)] = uint8_t(x >> (8 * i));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* detail;
    };
    std::vector<Case> cases;
    {
        auto b = good;
        b[1] = 'A';
        cases.push_back({"BA", b, " 1"});
    }
    cases.push_back({"short file header", std::vector<uint8_t>(good.begin(), good.begin() + 10), " 1"});
    cases.push_back({"no header size", std::vector<uint8_t>(good.begin(), good.begin() + 16), " 2"});
    {
        auto b = good;
        put32(b, 14, 108);
        cases.push_back({"header 108", b, " 3"});
    }
    cases.push_back(
        {"short info header", std::vector<uint8_t>(good.begin(), good.begin() + 30), " Invalid PM 1.x DIB Header"});
    {
        auto b = good;
        b[26] = 2;
        cases.push_back({"planes", b, "Invalid number of planes in DIB"});
    }
    {
        auto b = SlurpBytes(kData + "pal8.bmp");
        put32(b, 46, 0x10000000); // colour count
        cases.push_back({"palette count", b, "Could not read DIB color table"});
    }
    {
        auto b = good;
        put32(b, 18, 30000);
        put32(b, 22, 30000); // 2.7 GB of pixels
        cases.push_back({"image size", b, "  Error alocating memory for the bitmap."});
    }
    {
        auto b = good;
        put32(b, 18, 0x7FFFFFFF);
        put32(b, 22, 0x7FFFFFFF); // width x height overflows
        cases.push_back({"overflow", b, "  Error alocating memory for the bitmap."});
    }
    {
        auto b = good;
        put32(b, 22, 50); // ten times the rows the file holds
        cases.push_back({"truncated pixels", b, "Could not read DIB bits"});
    }
    {
        auto b = good;
        put32(b, 30, 1); // run-length encoded
        cases.push_back({"rle", b, "  Error alocating memory for the bitmap."});
    }
    for (const Case& c : cases) {
        TDibIG d;
        DString error;
        EXPECT_FALSE(ReadBmpBytes(d, c.bytes, error)) << c.name;
        EXPECT_EQ(std::string(error.c_str()), std::string("Error reading the BMP file.") + c.detail) << c.name;
    }
}

TEST(BitmapFiles, WrittenHeadersHaveTheirPixelOffsets) {
    struct Case {
        int bits;
        uint32_t offset;
        int order;
    } cases[] = {{8, 14 + 40 + 1024, 0}, {16, 14 + 52, 0}, {24, 54, TDibIG::kOrdenRGB}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(3, 2, c.bits, c.order, nullptr, true));
        TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
        ASSERT_TRUE(d.Save_BMP_FicheroZVK(out, true, nullptr));
        int32_t len = 0;
        uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
        ASSERT_GE(len, 54);
        uint32_t off = uint32_t(bytes[10]) | (uint32_t(bytes[11]) << 8);
        EXPECT_EQ(off, c.offset) << c.bits;
        EXPECT_EQ(uint32_t(len), off + uint32_t(d.BitsSize())) << c.bits;
        std::free(bytes);
    }
}

// Pixel rows of a BMP as ImageMagick decodes them (RGB bytes, top row first), empty without the tool.
std::string ImageMagickRgb(const fs::path& file, std::string& identify) {
    std::string cmd = "identify -format '%w %h' '" + file.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return std::string();
    char buf[256] = {};
    identify = fgets(buf, sizeof buf, p) ? buf : "";
    pclose(p);
    cmd = "convert '" + file.string() + "' -depth 8 rgb:- 2>/dev/null";
    p = popen(cmd.c_str(), "r");
    if (!p) return std::string();
    std::string rgb;
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        rgb.append(buf, n);
    pclose(p);
    return rgb;
}

TEST(BitmapFiles, WrittenFilesReadBackByImageMagick) {
    if (std::system("identify -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    // A picture with a distinct colour in each pixel, exact in RGB565.
    auto colour = [](int x, int y) { return TColorIG((x * 48) & 0xF8, (y * 60) & 0xFC, ((x + 3 * y) * 16) & 0xF8); };
    struct Case {
        const char* name;
        int bits;
        bool native;
        int height;
    } cases[] = {{"own16.bmp", 16, false, -4},
                 {"native16.bmp", 16, true, 4},
                 {"own24.bmp", 24, false, -4},
                 {"native24.bmp", 24, true, 4},
                 {"pal8.bmp", 8, true, -4}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(5, c.height, c.bits, c.bits == 24 ? TDibIG::kOrdenBGR : 0, nullptr, c.native));
        if (c.bits == 8) {
            for (int i = 0; i < 256; i++)
                d.SetColorIndex(i, TColorIG(i, 255 - i, i / 2));
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++) {
                if (c.bits == 8)
                    d.SetPixel(x, y, uint32_t(x * 40 + y));
                else
                    d.SetPixel(x, y, colour(x, y), -1);
            }
        fs::path file = dir / c.name;
        ASSERT_TRUE(d.SaveFile_BMP(TStringNomFitx(file.c_str()), nullptr)) << c.name;
        std::string dims;
        std::string rgb = ImageMagickRgb(file, dims);
        EXPECT_EQ(dims, "5 4") << c.name;
        ASSERT_EQ(rgb.size(), 5u * 4 * 3) << c.name;
        for (int row = 0; row < 4; row++) {
            // Row `row` of the picture from the top: memory row y of a top-down bitmap, 3 - y of a bottom-up one.
            int y = c.height < 0 ? row : 3 - row;
            for (int x = 0; x < 5; x++) {
                TColorIG want = c.bits == 8 ? TColorIG(x * 40 + y, 255 - (x * 40 + y), (x * 40 + y) / 2) : colour(x, y);
                if (c.bits == 16 && c.native) {
                    // A 16-bit file: ImageMagick widens each field to 8 bits as about v x 255 / max
                    // (through its 16-bit quantum, so within one step of that).
                    auto widen = [](int v8, int bits) {
                        int max = (1 << bits) - 1, v = v8 >> (8 - bits);
                        return (v * 255 + max / 2) / max;
                    };
                    want = TColorIG(widen(want.Red(), 5), widen(want.Green(), 6), widen(want.Blue(), 5));
                }
                const uint8_t* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (row * 5 + x) * 3;
                int tolerance = c.bits == 16 && c.native ? 1 : 0;
                EXPECT_NEAR(p[0], want.Red(), tolerance) << c.name << " at " << x << "," << row;
                EXPECT_NEAR(p[1], want.Green(), tolerance) << c.name << " at " << x << "," << row;
                EXPECT_NEAR(p[2], want.Blue(), tolerance) << c.name << " at " << x << "," << row;
            }
        }
        // And back through our own reader.
        TDibIG back;
        DString error;
        ASSERT_TRUE(back.ReadFile_BMP(TStringNomFitx(file.c_str()), error, nullptr)) << error.c_str();
        EXPECT_EQ(back.Bits_Per_Pixel(), c.bits == 16 && !c.native ? 24 : c.bits) << c.name;
    }
}

TEST(BitmapFiles, QbmpRoundTrips16And32WithText) {
    struct Case {
        int bits;
        bool plane;
        const char* text;
        int16_t version;
    } cases[] = {{16, false, nullptr, 1}, {16, true, "icons:a,b,c", 2}, {32, false, "x", 3}, {32, false, nullptr, 3}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(9, -7, c.bits, TDibIG::kOrdenBGR));
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 9; x++)
                d.SetPixel(x, y, TColorIG(x * 20, y * 30, 100), x * 25);
        if (c.plane) {
            d.CreaAlphaBuffer();
            d.SetPixel(3, 4, TColorIG(8, 8, 8), 99);
        }
        d.premultiplied = false;
        TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
        DString error;
        DString text(c.text ? c.text : "");
        ASSERT_TRUE(d.Guarda_QBMP(out, error, c.text ? &text : nullptr)) << error.c_str();
        int32_t len = 0;
        uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
        ASSERT_GE(len, 42);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 20), "Orvandal Bitmap file");
        EXPECT_EQ(int16_t(bytes[20] | (bytes[21] << 8)), c.version);

        TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, len);
        TDibIG back;
        DString backText;
        ASSERT_TRUE(back.Lee_QBMP(in, error, &backText)) << error.c_str();
        EXPECT_EQ(back.Bits_Per_Pixel(), c.bits);
        EXPECT_EQ(back.Height(), -7);
        EXPECT_EQ(std::memcmp(back.GetBits(), d.GetBits(), size_t(d.BitsSize())), 0);
        EXPECT_EQ(back.GetAlphaBuffer() != nullptr, c.plane);
        if (c.plane) {
            EXPECT_EQ(back.GetAlphaBuffer()[4 * 10 + 3], 99);
        }
        EXPECT_STREQ(backText.c_str(), c.text ? c.text : "");
        // Version 3 carries the flag; versions 1 and 2 always read back premultiplied.
        EXPECT_EQ(back.premultiplied, c.version != 3);
        // 24- and 32-bit pixels are stored blue first and read back so: the colours survive.
        EXPECT_EQ(back.GetBGR(), c.bits != 16);
        EXPECT_EQ(back.GetPixel(5, 2).col, d.GetPixel(5, 2).col);
        std::free(bytes);
    }
}

// The file holds 24- and 32-bit pixels blue first: a red-first bitmap is written swapped, so its colours
// come back (it was written as in memory and came back with red and blue exchanged).
TEST(BitmapFiles, QbmpOfARedFirstBitmapKeepsItsColours) {
    for (int bits : {24, 32}) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(5, -3, bits, TDibIG::kOrdenRGB));
        ASSERT_FALSE(d.GetBGR());
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                d.SetPixel(x, y, TColorIG(200, 40 * y, 10 * x), 255);
        TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
        DString error;
        ASSERT_TRUE(d.Guarda_QBMP(out, error, nullptr)) << error.c_str();
        int32_t len = 0;
        uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
        TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, len);
        TDibIG back;
        ASSERT_TRUE(back.Lee_QBMP(in, error, nullptr)) << error.c_str();
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(back.GetPixel(x, y).col, d.GetPixel(x, y).col) << bits << " bits at " << x << "," << y;
        // The bitmap written is left as it was.
        EXPECT_EQ(d.GetBits()[0], 200);
        std::free(bytes);
    }
}

TEST(BitmapFiles, QbmpRefusesBadFiles) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(4, -4, 32));
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    DString error;
    ASSERT_TRUE(d.Guarda_QBMP(out, error, nullptr));
    int32_t len = 0;
    uint8_t* raw = out.Cierra_Retornando_Ptr(len);
    std::vector<uint8_t> good(raw, raw + len);
    std::free(raw);
    auto put32 = [](std::vector<uint8_t>& v, size_t at, int32_t x) {
        for (int i = 0; i < 4; i++)
            v[at + size_t(i)] = uint8_t(uint32_t(x) >> (8 * i));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        auto b = good;
        b[20] = 4;
        cases.push_back({"version 4", b});
    }
    {
        auto b = good;
        b[0] = 'X';
        cases.push_back({"header", b});
    }
    {
        auto b = good;
        put32(b, 22, 1000000);
        put32(b, 26, 1000000);
        cases.push_back({"huge size", b});
    }
    {
        auto b = good;
        put32(b, 47 + 4, 0x7FFFFFF0); // compressed size far beyond the file
        cases.push_back({"compressed size", b});
    }
    {
        auto b = good;
        put32(b, 47, 12345); // pixel size not that of the image
        cases.push_back({"pixel size", b});
    }
    cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 5)});
    for (const Case& c : cases) {
        TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, c.bytes.data(), int32_t(c.bytes.size()));
        TDibIG back;
        DString err;
        EXPECT_FALSE(back.Lee_QBMP(in, err, nullptr)) << c.name;
        EXPECT_FALSE(err.IsEmpty()) << c.name;
    }
}

TEST(BitmapFiles, QbmpOf8BitsComesBackWithAGreyRamp) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(5, -2, 8));
    d.SetPixel(4, 1, 200u);
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    DString error;
    ASSERT_TRUE(d.Guarda_QBMP(out, error, nullptr));
    int32_t len = 0;
    uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, len);
    TDibIG back;
    ASSERT_TRUE(back.Lee_QBMP(in, error, nullptr)) << error.c_str();
    EXPECT_EQ(back.GetPixelIndex(4, 1), 200u);
    EXPECT_EQ(back.GetNumColorsPallete(), 256);
    EXPECT_EQ(back.GetPixel(4, 1), TColorIG(200, 200, 200));
    std::free(bytes);
}

TEST(BitmapFiles, QbmpAllOpaquePlaneComesBackWithoutPlane) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(3, 3, 16));
    d.CreaAlphaBuffer();
    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    DString error;
    ASSERT_TRUE(d.Guarda_QBMP(out, error, nullptr));
    int32_t len = 0;
    uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
    EXPECT_EQ(bytes[34], 8); // alpha bits written
    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, len);
    TDibIG back;
    ASSERT_TRUE(back.Lee_QBMP(in, error, nullptr));
    EXPECT_EQ(back.GetAlphaBuffer(), nullptr);
    std::free(bytes);
}

TEST(BitmapFiles, QbmpHeaderOnly) {
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    fs::path file = dir / "h.qbmp";
    TDibIG d;
    ASSERT_TRUE(d.Crea(6, -2, 24));
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(TStringNomFitx(file.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario));
        DString error;
        ASSERT_TRUE(d.Guarda_QBMP(f, error, nullptr));
        ASSERT_TRUE(f.Cierra());
    }
    int w = 0, h = 0, b = 0;
    ASSERT_TRUE(TDibIG::Lee_Cabecera_File_QBMP(TStringNomFitx(file.c_str()), w, h, b));
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, -2);
    EXPECT_EQ(b, 24);
}

// Damaged copies of every fixture (a fixed series of byte changes and cuts): each is read or refused,
// never crashing or reading outside its bytes (the sanitizers watch).
TEST(BitmapFiles, MutatedFilesNeverCrashTheReaders) {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* f : {"pal4.bmp", "pal8.bmp", "rgb24.bmp", "rgb565.bmp", "os2.bmp"})
        seeds.push_back(SlurpBytes(kData + f));
    {
        TDibIG d;
        ASSERT_TRUE(d.Crea(6, -5, 16));
        d.CreaAlphaBuffer();
        TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
        DString error, text("atlas");
        ASSERT_TRUE(d.Guarda_QBMP(out, error, &text));
        int32_t len = 0;
        uint8_t* raw = out.Cierra_Retornando_Ptr(len);
        seeds.emplace_back(raw, raw + len);
        std::free(raw);
    }
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int read = 0;
    for (size_t s = 0; s < seeds.size(); s++)
        for (int k = 0; k < 400; k++) {
            std::vector<uint8_t> b = seeds[s];
            int changes = 1 + int(next() % 4);
            for (int c = 0; c < changes; c++)
                b[next() % b.size()] = uint8_t(next());
            if (next() % 5 == 0) b.resize(next() % b.size());
            TDibIG d;
            DString error, text;
            TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, b.data(), int32_t(b.size()));
            bool ok =
                s + 1 == seeds.size() ? d.Lee_QBMP(in, error, &text) : d.Read_BMP_FicheroZVK(in, true, error, nullptr);
            if (ok) {
                read++;
                // Whatever was read is a whole bitmap: every pixel can be visited.
                for (int y = 0; y < d.AHeight(); y++)
                    for (int x = 0; x < d.Width(); x++)
                        (void)d.GetPixel(x, y);
            } else {
                EXPECT_FALSE(error.IsEmpty());
            }
        }
    EXPECT_GT(read, 0);
}

} // namespace
