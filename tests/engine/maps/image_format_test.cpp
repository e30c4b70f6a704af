// Tests of the image of any format: the reader chosen by extension (and "/ftype="), PNG and JPEG pixels
// equal to what ImageMagick and djpeg decode, SVG rendered as rsvg-convert renders it and re-rendered
// only when its painting size or colour changes, images read from zip and pack members and over HTTP,
// saving by extension with round trips, and damaged files refused without a crash or a huge allocation.
#include "graphics/image_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/digest.h"
#include "base/pack_file.h"
#include "base/vectors.h"
#include "base/zip_utils.h"
#include "graphics/large_bitmaps.h"
#include "maps/map_plugins.h"
#include "platform/file_system.h"
#include "test_support/fixture_table.h"
#include "test_support/loopback_http_server.h"
#include "test_support/pack_file_builder.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadTable;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolderTest;

const std::string kImages = std::string(ORVAN_TEST_DATA) + "/images/";

// The pixels as the peers give them: "rgba" four bytes a pixel (alpha 255 where the image has none),
// "rgb" three, "gray" one; rows from the top.
std::string Muestras(const TDibIG& dib, const std::string& kind) {
    std::string out;
    const int h = dib.Height() < 0 ? -dib.Height() : dib.Height();
    const bool top = dib.Height() < 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < dib.Width(); ++x) {
            const TColorIG c = dib.GetPixel(x, top ? y : h - 1 - y);
            if (kind == "gray") {
                out += char(c.Red());
                continue;
            }
            out += {char(c.Red()), char(c.Green()), char(c.Blue())};
            if (kind != "rgba") continue;
            int alpha = 255;
            if (dib.Bits_Per_Pixel() == 32)
                alpha = dib.GetBits()[size_t(dib.LineSizeBytes()) * size_t(top ? y : h - 1 - y) + size_t(x) * 4 + 3];
            out += char(alpha);
        }
    return out;
}

std::string Md5(const std::string& bytes) {
    uint8_t d[17];
    TMd5::Calcula(bytes.data(), int32_t(bytes.size()), d);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return hex;
}

// A zip at path holding the files under the names given.
void Zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    VectorS<DString> names;
    VectorS<TStringNomFitx> sources;
    for (const auto& [name, source] : members) {
        DString n(name.c_str());
        TStringNomFitx s(source.c_str());
        names.Inserta(&n);
        sources.Inserta(&s);
    }
    ASSERT_TRUE(Enzipa_Ficheros(path.c_str(), names, sources));
}

class ImageFormat : public TempFolderTest {
protected:
    // Copies a fixture into the test's folder under name.
    std::string Copia(const std::string& fixture, const std::string& name) {
        const std::string to = P(name);
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(kImages + fixture, to, fs::copy_options::overwrite_existing);
        return to;
    }
    // A 24-bit 5 x 3 image, pixel (x, y) red 50 x, green 80 y, blue 33.
    static void Pequena(TDibIG& dib, int bits = 24) {
        ASSERT_TRUE(dib.Crea(5, -3, bits, bits >= 24 ? TDibIG::kOrdenBGR : 0));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                dib.SetPixel(x, y, TColorIG(50 * x, 80 * y, 33), 200);
    }
};

TEST_F(ImageFormat, PngAndJpegPixelsEqualThePeers) {
    // reference.tsv: file, width, height, kind of samples, MD5 of the samples ImageMagick (PNG) or
    // djpeg (JPEG) decode; tests/data/images/make_fixtures.sh writes it.
    auto lines = ReadTable("images/reference.tsv", '\t');
    ASSERT_GT(lines.size(), 10u);
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& f = lines[i].fields;
        SCOPED_TRACE(f[0]);
        TDibIGformat image;
        DString error;
        ASSERT_TRUE(image.Lee((kImages + f[0]).c_str(), error, nullptr, "/notiles")) << error.c_str();
        EXPECT_FALSE(image.EsDinamico());
        EXPECT_EQ(image.Width(), std::stoi(f[1]));
        EXPECT_EQ(std::abs(image.Height()), std::stoi(f[2]));
        EXPECT_EQ(Md5(Muestras(image, f[3])), f[4]);
    }
}

// An inverted CMYK file decodes, every row of every batch of rows, to djpeg's RGB of it (djpeg rounds
// the ink products, we truncate them: one step apart at most).
TEST_F(ImageFormat, CmykJpegRowsEqualThePeersWithinAStep) {
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee((kImages + "jpeg/cmyk.jpg").c_str(), error, nullptr, "/notiles")) << error.c_str();
    ASSERT_EQ(image.Width(), 37);
    ASSERT_EQ(std::abs(image.Height()), 41);
    FILE* f = std::fopen((kImages + "jpeg/cmyk.ppm").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string ppm(8192, '\0');
    ppm.resize(std::fread(ppm.data(), 1, ppm.size(), f));
    std::fclose(f);
    const size_t n = size_t(37) * 41 * 3;
    ASSERT_GE(ppm.size(), n);
    const std::string peer = ppm.substr(ppm.size() - n), ours = Muestras(image, "rgb");
    ASSERT_EQ(ours.size(), n);
    int peor = 0;
    for (size_t i = 0; i < n; ++i)
        peor = std::max(peor, std::abs(int(uint8_t(ours[i])) - int(uint8_t(peer[i]))));
    EXPECT_LE(peor, 1);
    EXPECT_NE(ours, std::string(n, '\0'));
}

TEST_F(ImageFormat, PngKindsKeepTheirNaturalDepth) {
    struct Case {
        const char* file;
        int bits;
        int colours;
    } cases[] = {{"png/palette.png", 8, 12}, {"png/grey.png", 8, 256},      {"png/grey2.png", 8, 256},
                 {"png/rgb.png", 24, 0},     {"png/rgb16.png", 24, 0},      {"png/interlaced.png", 24, 0},
                 {"png/rgba.png", 32, 0},    {"png/grey_alpha.png", 32, 0}, {"png/palette_trns.png", 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TDibIGformat image;
        DString error;
        ASSERT_TRUE(image.Lee((kImages + c.file).c_str(), error)) << error.c_str();
        EXPECT_EQ(image.Bits_Per_Pixel(), c.bits);
        if (c.colours) {
            EXPECT_EQ(image.GetNumColorsPallete(), c.colours);
        }
        int w = 0, h = 0, bits = 0;
        ASSERT_TRUE(TDibIGformat::Lee_Cabecera_File((kImages + c.file).c_str(), w, h, bits));
        EXPECT_EQ(w, image.Width());
        EXPECT_EQ(h, image.Height());
        EXPECT_EQ(bits, c.bits);
    }
}

// A BMP saved again as PNG keeps its colours, whatever depth it was read at.
TEST_F(ImageFormat, BmpResavedAsPngKeepsItsColours) {
    const std::string bitmaps = std::string(ORVAN_TEST_DATA) + "/bitmaps/";
    for (const char* file : {"rgb24.bmp", "rgb565.bmp", "pal8.bmp", "pal4.bmp"}) {
        TDibIGformat bmp;
        DString error;
        ASSERT_TRUE(bmp.Lee((bitmaps + file).c_str(), error)) << file << error.c_str();
        ASSERT_TRUE(bmp.Guarda(P("again.png").c_str(), error)) << file << error.c_str();
        TDibIGformat png;
        ASSERT_TRUE(png.Lee(P("again.png").c_str(), error)) << file << error.c_str();
        ASSERT_EQ(png.Width(), bmp.Width()) << file;
        ASSERT_EQ(std::abs(png.Height()), std::abs(bmp.Height())) << file;
        for (int y = 0; y < std::abs(bmp.Height()); y++)
            for (int x = 0; x < bmp.Width(); x++)
                EXPECT_EQ(png.GetPixel(x, y).col, bmp.GetPixel(x, y).col) << file << " at " << x << "," << y;
    }
}

TEST_F(ImageFormat, ReaderIsChosenByExtensionOrFtype) {
    TDibIG src;
    Pequena(src);
    ASSERT_TRUE(src.SaveFile_BMP(P("x.BMP").c_str(), nullptr));
    fs::copy_file(P("x.BMP"), P("x.dat"));
    fs::copy_file(kImages + "gif/c16.gif", P("y.GIF"));

    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee(P("x.BMP").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Bits_Per_Pixel(), 24);
    ASSERT_TRUE(image.Lee(P("x.dat").c_str(), error, nullptr, "/ftype=bmp;")) << error.c_str();
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(std::string(image.nombre.nom_total()), P("x.dat"));
    ASSERT_TRUE(image.Lee(P("y.GIF").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Bits_Per_Pixel(), 4);
    // A PNG named .dat with "/ftype=png;" goes to the PNG plug-in.
    fs::copy_file(kImages + "png/rgb.png", P("z.dat"));
    ASSERT_TRUE(image.Lee(P("z.dat").c_str(), error, nullptr, "/ftype=png;")) << error.c_str();
    EXPECT_EQ(image.Width(), 31);

    // Only paged sources: BMP, QBMP, GIF and whole plug-in files are refused with an empty text.
    for (const char* name : {"x.BMP", "y.GIF"}) {
        error = "before";
        EXPECT_FALSE(image.Lee(P(name).c_str(), error, nullptr, "/onlyPaged")) << name;
        EXPECT_STREQ(error.c_str(), "") << name;
        EXPECT_FALSE(image.Es_Ok());
    }
    error = "before";
    EXPECT_FALSE(image.Lee((kImages + "png/rgb.png").c_str(), error, nullptr, "/onlyPaged"));
    EXPECT_STREQ(error.c_str(), "");

    Spit(P("x.abc"), "whatever");
    EXPECT_FALSE(image.Lee(P("x.abc").c_str(), error));
    EXPECT_STREQ(error.c_str(), "Unknown bitmap file extension: x.abc");
    EXPECT_FALSE(image.Es_Ok());

    // "/nobits" only opens.
    ASSERT_TRUE(image.Lee((kImages + "png/rgb.png").c_str(), error, nullptr, "/nobits"));
    EXPECT_FALSE(image.Es_Ok());
}

TEST_F(ImageFormat, RasterMapFormatsSayWhatIsWrongOrMissing) {
    TDibIGformat image;
    DString error;
    Spit(P("m.rmap"), "x");
    EXPECT_FALSE(image.Lee(P("m.rmap").c_str(), error));
    EXPECT_STREQ(error.c_str(), "Wrong File Header, the file is corrupted. x m.rmap");
    // Tiled sets are read; one too large to be held whole is served through the cell cache, in cells of
    // its first level's "tilex" and "tiley".
    Spit(P("t.rtile"), "x");
    error = "";
    EXPECT_FALSE(image.Lee(P("t.rtile").c_str(), error));
    EXPECT_GT(error.strlen(), 0);
    Spit(P("big.rtile"), "<t pixelstotx=\"4096\" pixelstoty=\"4096\"><level nlevel=\"0\" filetilex=\"256\" "
                         "filetiley=\"256\" tilex=\"256\" tiley=\"256\" filename=\"t%03d_%03d.png\"/></t>");
    ASSERT_TRUE(image.Lee(P("big.rtile").c_str(), error)) << error.c_str();
    ASSERT_NE(image.Visor(), nullptr);
    EXPECT_EQ(image.Visor()->GetNumLevels(), 1);
    // A loaded image is cut into cells: the pixels go to the cell source.
    ASSERT_TRUE(image.Lee((kImages + "png/rgb.png").c_str(), error));
    EXPECT_TRUE(image.FragmentaEnCeldas());
    ASSERT_NE(image.Visor(), nullptr);
    EXPECT_EQ(image.Visor()->Width(), 31);
}

TEST_F(ImageFormat, LargePhotoStaysASourceUnlessToldOtherwise) {
    // 2000 x 1200: larger than what is loaded whole.
    TDibIG big;
    ASSERT_TRUE(big.Crea(2000, -1200, 24, TDibIG::kOrdenBGR));
    for (int y = 0; y < 1200; y += 100)
        big.SetPixel(1999, y, TColorIG(255, 0, 0), 255);
    TDibIGformat toSave;
    toSave.Swap(big);
    DString error;
    ASSERT_TRUE(toSave.Guarda(P("big.png").c_str(), error)) << error.c_str();

    TDibIGformat image;
    ASSERT_TRUE(image.Lee(P("big.png").c_str(), error)) << error.c_str();
    EXPECT_TRUE(image.EsDinamico());
    EXPECT_EQ(image.Width(), 2000);
    EXPECT_EQ(image.Height(), -1200);
    EXPECT_EQ(image.GetPixel(1999, 300), TColorIG(255, 0, 0));
    EXPECT_EQ(image.GetPixel(1998, 300), TColorIG(0, 0, 0));
    TDibIG cut;
    TParamsSubTDib params(&cut);
    TRectIG zone(1000, 0, 2000, 600);
    ASSERT_TRUE(image.Genera_SubTdib2(TRectIG(0, 0, 100, 60), zone, params)) << params.error.c_str();
    EXPECT_EQ(cut.Width(), 100);
    EXPECT_EQ(std::abs(cut.Height()), 60);

    ASSERT_TRUE(image.Lee(P("big.png").c_str(), error, nullptr, "/notiles"));
    EXPECT_FALSE(image.EsDinamico());
    EXPECT_EQ(image.GetPixel(1999, 300), TColorIG(255, 0, 0));
}

TEST_F(ImageFormat, SvgRendersAtThePaintingSizeOnlyWhenItChanges) {
    const std::string svg = Copia("svg/symbol.svg", "s.svg");
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee(svg.c_str(), error)) << error.c_str();
    EXPECT_FALSE(image.Es_Ok());
    TRectIG rect;
    ASSERT_TRUE(image.PrepareToPaint(500, 40, rect));
    EXPECT_EQ(rect, TRectIG(0, 0, 300, 40));
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(std::abs(image.Height()), 40);
    const std::string first = Muestras(image, "rgba");

    // The same size again: the file is not rendered again (a changed file shows only after a change).
    std::string text = Slurp(svg);
    text.replace(text.find("<rect"), 0, "<rect width=\"48\" height=\"48\" fill=\"#00FF00\"/>");
    Spit(svg, text);
    ASSERT_TRUE(image.PrepareToPaint(500, 40, rect));
    EXPECT_EQ(Muestras(image, "rgba"), first);
    // A new side renders it again.
    ASSERT_TRUE(image.PrepareToPaint(500, 41, rect));
    EXPECT_EQ(std::abs(image.Height()), 41);
    const std::string second = Muestras(image, "rgba");
    EXPECT_NE(second, first);
    // So does a new foreground colour.
    image.SetForegroundColor(TColorIG(10, 20, 30));
    ASSERT_TRUE(image.PrepareToPaint(500, 41, rect));
    EXPECT_NE(Muestras(image, "rgba"), second);
    EXPECT_EQ(image.GetPixel(132, 2), TColorIG(0, 255, 0)); // the green square's margin

    // Not an svg: nothing to prepare.
    TDibIGformat png;
    ASSERT_TRUE(png.Lee((kImages + "png/rgb.png").c_str(), error));
    EXPECT_TRUE(png.PrepareToPaint(5, 5, rect));
    EXPECT_EQ(png.Width(), 31);
}

TEST_F(ImageFormat, SvgTemplateColourAndRsvgConvertAgree) {
    const std::string svg = Copia("svg/symbol.svg", "s.svg");
    TDibIGformat image, reference;
    DString error;
    ASSERT_TRUE(image.Lee(svg.c_str(), error, nullptr, "/x=64 /y=64")) << error.c_str();
    ASSERT_TRUE(reference.Lee((kImages + "svg/symbol_64.png").c_str(), error)) << error.c_str();
    ASSERT_EQ(image.Width(), 64);
    ASSERT_EQ(reference.Width(), 64);
    const std::string a = Muestras(image, "rgba"), b = Muestras(reference, "rgba");
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        const int alpha = uint8_t(b[i + 3]);
        worst = std::max(worst, std::abs(int(uint8_t(a[i + 3])) - alpha));
        if (alpha < 32) continue; // the colour of nearly transparent pixels is not defined closely
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(int(uint8_t(a[i + size_t(k)])) - int(uint8_t(b[i + size_t(k)]))));
    }
    EXPECT_LE(worst, 3); // the tolerance against rsvg-convert
    // "#FF00FF" became the default "#69A8D9".
    EXPECT_EQ(image.GetPixel(8, 8), TColorIG(0x69, 0xA8, 0xD9));

    struct Case {
        const char* options;
        TColorIG colour;
    } cases[] = {
        {"/x=48 /y=48 /color=#00ff00", TColorIG(0, 255, 0)},
        {"/x=48 /y=48 /color=#00FF00;", TColorIG(0, 255, 0)},
        // Not "#" and six hexadecimal digits: the default colour.
        {"/x=48 /y=48 /color=#00ff0", TColorIG(0x69, 0xA8, 0xD9)},
        {"/x=48 /y=48 /color=#00ff00ff", TColorIG(0x69, 0xA8, 0xD9)},
        {"/x=48 /y=48 /color=\"/><script/>", TColorIG(0x69, 0xA8, 0xD9)},
        {"/x=48 /y=48 /color=red", TColorIG(0x69, 0xA8, 0xD9)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(image.Lee(svg.c_str(), error, nullptr, c.options)) << c.options << " " << error.c_str();
        EXPECT_EQ(image.GetPixel(6, 6), c.colour) << c.options;
    }
}

TEST_F(ImageFormat, SvgReachesNoOtherFile) {
    Copia("svg/external.svg", "e.svg");
    Copia("svg/red.png", "red.png");
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee(P("e.svg").c_str(), error, nullptr, "/x=8 /y=8")) << error.c_str();
    ASSERT_EQ(image.Width(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_NE(image.GetPixel(x, y), TColorIG(255, 0, 0)) << x << "," << y;
}

TEST_F(ImageFormat, MissingFileIsLookedForInTheZipBesideItsFolder) {
    fs::create_directories(P("maps"));
    Zip(P("maps/a.zip"), {{"b.jpg", kImages + "jpeg/baseline.jpg"}, {"c.gif", kImages + "gif/c2.gif"}});
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee(P("maps/a/b.jpg").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 67);
    EXPECT_EQ(image.Bits_Per_Pixel(), 24);
    ASSERT_TRUE(image.Lee(P("maps/a/c.gif").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 37);
    // A member named with "!".
    ASSERT_TRUE(image.Lee((P("maps/a.zip") + "!c.gif").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Bits_Per_Pixel(), 1);
    ASSERT_TRUE(image.Lee((P("maps/a.zip") + "!b.jpg").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 67);

    // Missing in both: the error names the file.
    EXPECT_FALSE(image.Lee(P("maps/a/none.jpg").c_str(), error));
    EXPECT_NE(std::string(error.c_str()).find("none.jpg"), std::string::npos) << error.c_str();
    EXPECT_FALSE(image.Es_Ok());
}

TEST_F(ImageFormat, ZipMemberClaimingAHugeSizeIsNoHarm) {
    Zip(P("z.zip"), {{"big.png", kImages + "png/rgb.png"}});
    std::string zip = Slurp(P("z.zip"));
    // The uncompressed size of the member, in its local header and in the central directory.
    const size_t central = zip.find("PK\1\2");
    ASSERT_NE(central, std::string::npos);
    for (size_t at : {size_t(22), central + 24})
        for (int i = 0; i < 4; ++i)
            zip[at + size_t(i)] = char(i == 0 ? 0xF0 : 0xFF);
    Spit(P("z.zip"), zip);
    TDibIGformat image;
    DString error;
    if (image.Lee((P("z.zip") + "!big.png").c_str(), error)) {
        EXPECT_EQ(image.Width(), 31); // only what the member really holds was read
    } else {
        EXPECT_GT(error.strlen(), 0);
        EXPECT_FALSE(image.Es_Ok());
    }
}

TEST_F(ImageFormat, PackMembersAreRead) {
    TArchivoMultipleReadR reader;
    const std::string pack = P("skin.qskin");
    Spit(pack, pack_test::MakePack({{"icons\\a.png", Slurp(kImages + "png/palette.png"), ""},
                                    {"b.gif", Slurp(kImages + "gif/c256.gif"), ""},
                                    {"c.jpg", Slurp(kImages + "jpeg/grey.jpg"), ""}}));
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee((pack + "!/icons/a.png").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 23);
    ASSERT_TRUE(image.Lee((pack + "!/b.gif").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Bits_Per_Pixel(), 8);
    ASSERT_TRUE(image.Lee((pack + "!/c.jpg").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Bits_Per_Pixel(), 8);
    EXPECT_FALSE(image.Lee((pack + "!/none.png").c_str(), error));
    TArchivoMultipleRead::DeleteGlobals();
}

// The files of the private temporary folder.
std::set<std::string> Temporales() {
    std::string probe;
    EXPECT_TRUE(orvan_platform::MakeTempFile(probe, ".x"));
    const fs::path folder = fs::path(probe).parent_path();
    fs::remove(probe);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST_F(ImageFormat, HttpImagesAreDownloadedToAPrivateCopyAndRemoved) {
    test_support::LoopbackHttpServer server({{"/pics/icon.png", Slurp(kImages + "png/rgba.png")},
                                             {"/pics/photo.jpg", Slurp(kImages + "jpeg/progressive.jpg")},
                                             {"/cgi/img.php?id=../../x.png", Slurp(kImages + "png/grey.png")}});
    ASSERT_TRUE(server.Ok());
    const std::set<std::string> before = Temporales();
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee(server.Url("/pics/icon.png").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 31);
    EXPECT_EQ(image.Bits_Per_Pixel(), 32);
    EXPECT_EQ(std::string(image.nombre.nom_total()), server.Url("/pics/icon.png"));
    ASSERT_TRUE(image.Lee(server.Url("/pics/photo.jpg").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 67);
    // The address's last part only lends the copy its extension: the copy's name is our own.
    ASSERT_TRUE(image.Lee(server.Url("/cgi/img.php?id=../../x.png").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Width(), 29);
    EXPECT_FALSE(image.Lee(server.Url("/pics/none.png").c_str(), error));
    EXPECT_GT(error.strlen(), 0);
    EXPECT_FALSE(image.Es_Ok());
    EXPECT_EQ(Temporales(), before);
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "icon.png"));
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "x.png"));
}

TEST_F(ImageFormat, JpegOrientationIsRead) {
    const std::string photo = P("photo.jpg");
    fs::copy_file(std::string(ORVAN_TEST_DATA) + "/bitmaps/IMG_2065.JPG", photo);
    {
        TDibIG d;
        ASSERT_TRUE(d.Crea(4, -4, 24));
        ASSERT_TRUE(d.LeeOrientacion_Exif(photo.c_str()));
        d.SetOrientation(6);
        ASSERT_TRUE(d.GuardaOrientacion_Exif(photo.c_str()));
    }
    TDibIGformat image;
    DString error;
    ASSERT_TRUE(image.Lee(photo.c_str(), error)) << error.c_str();
    EXPECT_EQ(image.GetOrientation(), 6);
    EXPECT_EQ(image.RectRot(), TRectIG(0, 0, 192, 256));
}

TEST_F(ImageFormat, SavingByExtension) {
    TDibIGformat image;
    Pequena(image, 32);
    DString error;
    ASSERT_TRUE(image.Guarda(P("x.bmp").c_str(), error)) << error.c_str();
    EXPECT_EQ(image.Bits_Per_Pixel(), 24);
    const std::string bmp = Slurp(P("x.bmp"));
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(uint8_t(bmp[28]), 24);
    // The file holds blue, green, red: its first pixel is the bottom-left one, or the top-left one of a
    // top-down file.
    const size_t data = uint8_t(bmp[10]) | (size_t(uint8_t(bmp[11])) << 8);
    const bool topDown = uint8_t(bmp[25]) == 0xFF;
    ASSERT_GT(bmp.size(), data + 3);
    EXPECT_EQ(uint8_t(bmp[data]), 33);
    EXPECT_EQ(uint8_t(bmp[data + 1]), topDown ? 0 : 160);
    EXPECT_EQ(uint8_t(bmp[data + 2]), 0);
    EXPECT_EQ(std::string(image.nombre.nom_total()), P("x.bmp"));

    TDibIGformat other;
    Pequena(other, 32);
    EXPECT_FALSE(other.Guarda(P("x.tif").c_str(), error));
    EXPECT_STREQ(error.c_str(), "Error saving image: Extension not recognized: x.tif");
    EXPECT_EQ(other.Bits_Per_Pixel(), 32); // refused before anything of it changed
    EXPECT_FALSE(fs::exists(P("x.tif")));

    TDibIGformat empty;
    EXPECT_FALSE(empty.Guarda(P("e.png").c_str(), error));
    EXPECT_STREQ(error.c_str(), "Error in TDibIGformat::Guarda_PlugIn map with no bits");

    TDibIGformat pre;
    Pequena(pre, 32);
    pre.Set_PreMultiplied();
    EXPECT_FALSE(pre.Guarda(P("p.png").c_str(), error));
    EXPECT_STREQ(error.c_str(), "Cannot save PreMultiplied Images");
}

TEST_F(ImageFormat, SavedImagesReadBackTheSame) {
    struct Case {
        const char* fixture;
        const char* saved;
        int tolerance; // mean difference per sample: 0 for lossless files
    } cases[] = {
        {"png/rgb.png", "a.png", 0},
        {"png/palette.png", "b.png", 0},
        {"gif/c16.gif", "c.png", 0},
        {"gif/c2.gif", "d.png", 0},
        {"png/rgba.png", "e.png", 0},
        {"jpeg/baseline.jpg", "g.png", 0},
        // ImageMagick's own quality 90 JPEGs of these two differ by 9.4 and 12.6 on average.
        {"png/rgb.png", "h.jpg", 10},
        {"jpeg/grey.jpg", "i.jpg", 3},
        {"png/palette.png", "j.jpg", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " -> " + c.saved);
        TDibIGformat image;
        DString error;
        ASSERT_TRUE(image.Lee((kImages + c.fixture).c_str(), error)) << error.c_str();
        const int bitsRead = image.Bits_Per_Pixel();
        ASSERT_TRUE(image.Guarda(P(c.saved).c_str(), error)) << error.c_str();
        // What was saved: 32-bit images lose their alpha, 16 and 32-bit ones become 24-bit.
        const std::string want = Muestras(image, "rgb");
        TDibIGformat back;
        ASSERT_TRUE(back.Lee(P(c.saved).c_str(), error)) << error.c_str();
        EXPECT_EQ(back.Width(), image.Width());
        EXPECT_EQ(std::abs(back.Height()), std::abs(image.Height()));
        if (bitsRead <= 8 && c.tolerance == 0) {
            EXPECT_EQ(back.Bits_Per_Pixel(), 8);
        }
        const std::string got = Muestras(back, "rgb");
        ASSERT_EQ(got.size(), want.size());
        int64_t sum = 0;
        for (size_t i = 0; i < got.size(); ++i)
            sum += std::abs(int(uint8_t(got[i])) - int(uint8_t(want[i])));
        EXPECT_LE(double(sum) / double(got.size()), c.tolerance);
    }
}

// ---- Damaged files

uint32_t Be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
}
void PutBe(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s[at + size_t(i)] = char((v >> (8 * (bytes - 1 - i))) & 0xFF);
}

// The PNG with its header's width and height replaced and the header's CRC made right again.
std::string PngConLado(std::string png, uint32_t w, uint32_t h) {
    PutBe(png, 16, w, 4);
    PutBe(png, 20, h, 4);
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    PutBe(png, 29, crc, 4);
    return png;
}

// The JPEG with the width and height of its frame header replaced.
std::string JpegConLado(std::string jpeg, uint16_t w, uint16_t h) {
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (uint8_t(jpeg[i]) != 0xFF) break;
        const uint8_t marker = uint8_t(jpeg[i + 1]);
        const size_t len = (size_t(uint8_t(jpeg[i + 2])) << 8) | uint8_t(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            PutBe(jpeg, i + 5, h, 2);
            PutBe(jpeg, i + 7, w, 2);
            return jpeg;
        }
        i += 2 + len;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

TEST_F(ImageFormat, DamagedFilesFailWithATextAndLeaveTheImageEmpty) {
    const std::string png = Slurp(kImages + "png/rgb.png");
    const std::string jpeg = Slurp(kImages + "jpeg/baseline.jpg");
    const std::string progressive = Slurp(kImages + "jpeg/progressive.jpg");
    ASSERT_EQ(Be32(png, 12), 0x49484452u); // "IHDR"
    std::string badCrc = png;
    badCrc[17] ^= 1;
    std::string garbage = png.substr(0, 41);
    for (int i = 0; i < 400; ++i)
        garbage += char((i * 131 + 7) & 0xFF);
    const struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"x.png", ""},
        {"x.png", png.substr(0, 8)},
        {"x.png", png.substr(0, 20)},
        {"x.png", png.substr(0, png.size() / 2)},
        {"x.png", badCrc},
        {"x.png", PngConLado(png, 60000, 60000)},
        {"x.png", PngConLado(png, 20000, 20000)},
        {"x.png", PngConLado(png, 5000, 5000)},
        {"x.png", PngConLado(png, 0, 5)},
        {"x.png", PngConLado(png, 0x7FFFFFFF, 1)},
        {"x.png", garbage},
        {"x.png", "GIF89a not a png"},
        {"x.jpg", ""},
        {"x.jpg", jpeg.substr(0, 2)},
        {"x.jpg", jpeg.substr(0, 200)},
        {"x.jpg", jpeg.substr(0, jpeg.size() / 2)},
        {"x.jpg", progressive.substr(0, progressive.size() / 2)},
        {"x.jpg", JpegConLado(jpeg, 60000, 60000)},
        {"x.jpg", JpegConLado(jpeg, 8000, 8000)},
        {"x.jpg", JpegConLado(progressive, 8000, 8000)},
        {"x.jpg", JpegConLado(jpeg, 0, 45)},
        {"x.jpg", "\xFF\xD8\xFF\xD9"},
        {"x.svg", "<svg"},
        {"x.svg", "not xml at all"},
        {"x.gif", "GIF89a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.bytes.size()) + " bytes");
        Spit(P(c.name), c.bytes);
        TDibIGformat image;
        DString error;
        const char* options = TStringNomFitx(c.name).es_extension("svg") ? "/x=16 /y=16" : "/notiles";
        EXPECT_FALSE(image.Lee(P(c.name).c_str(), error, nullptr, options));
        EXPECT_GT(error.strlen(), 0);
        EXPECT_NE(std::string(error.c_str()).find(c.name), std::string::npos) << error.c_str();
        EXPECT_FALSE(image.Es_Ok());
        EXPECT_FALSE(image.EsDinamico());
        int w = 0, h = 0, bits = 0;
        if (!TStringNomFitx(c.name).es_extension("gif")) {
            EXPECT_FALSE(TDibIGformat::Lee_Cabecera_File(P(c.name).c_str(), w, h, bits, options) &&
                         int64_t(w) * std::abs(h) > int64_t(1) << 24);
        }
    }
}

TEST_F(ImageFormat, JpegDecodedAfterAFailureOrIntoAUsedImageGivesTheSamePixelsAndClearRowPadding) {
    // 67 pixels wide: rows of 201 (colour) and 67 (grey) bytes padded to 204 and 68. The decoder keeps
    // its state between images and does not clear new pixel memory first.
    TPlugInImagen* jpeg = TListaMapasPlugIn::Inst().PlugInDe("jpg");
    ASSERT_NE(jpeg, nullptr);
    const std::string cortado = Slurp(kImages + "jpeg/progressive.jpg").substr(0, 700);
    for (const char* nombre : {"baseline.jpg", "progressive.jpg", "grey.jpg"}) {
        SCOPED_TRACE(nombre);
        const std::string bytes = Slurp(kImages + "jpeg/" + nombre);
        const auto* datos = reinterpret_cast<const uint8_t*>(bytes.data());
        DString error;
        TDibIG primera;
        ASSERT_TRUE(jpeg->Lee(datos, bytes.size(), nullptr, primera, error, nullptr)) << error.c_str();
        const size_t stride = size_t(primera.LineSizeBytes());
        const size_t usados = size_t(primera.Width()) * size_t(primera.Bits_Per_Pixel() / 8);
        ASSERT_LT(usados, stride);
        const std::string pixeles(reinterpret_cast<const char*>(primera.GetBits()), stride * 45);
        // A failure half-way through an image, then the same image into one of its size full of 0xAB.
        TDibIG usada;
        EXPECT_FALSE(jpeg->Lee(reinterpret_cast<const uint8_t*>(cortado.data()), cortado.size(), nullptr, usada, error,
                               nullptr));
        ASSERT_TRUE(usada.Crea(primera.Width(), primera.Height(), primera.Bits_Per_Pixel(),
                               primera.Bits_Per_Pixel() == 24 ? TDibIG::kOrdenBGR : 0));
        std::memset(usada.GetBits(), 0xAB, stride * 45);
        ASSERT_TRUE(jpeg->Lee(datos, bytes.size(), nullptr, usada, error, nullptr)) << error.c_str();
        const std::string otra(reinterpret_cast<const char*>(usada.GetBits()), stride * 45);
        EXPECT_EQ(otra, pixeles);
        for (size_t y = 0; y < 45; ++y)
            for (size_t x = usados; x < stride; ++x)
                ASSERT_EQ(pixeles[y * stride + x], 0) << "padding of row " << y;
    }
}

// Small images are decoded from a copy of their bytes with markers after it: the end of the image's own
// bytes stays its end, whatever a longer image decoded before left behind, and bytes after the
// end-of-image marker change nothing.
TEST_F(ImageFormat, JpegCutNearItsEndFailsEvenAfterTheWholeImageAndTrailingBytesChangeNothing) {
    TPlugInImagen* jpeg = TListaMapasPlugIn::Inst().PlugInDe("jpg");
    ASSERT_NE(jpeg, nullptr);
    auto lee = [&](const std::string& bytes, TDibIG& dib, DString& error) {
        return jpeg->Lee(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, dib, error, nullptr);
    };
    auto pixeles = [](const TDibIG& dib) {
        return std::string(reinterpret_cast<const char*>(dib.GetBits()), size_t(dib.BitsSize()));
    };
    for (const char* nombre : {"baseline.jpg", "progressive.jpg", "grey.jpg"}) {
        SCOPED_TRACE(nombre);
        const std::string bytes = Slurp(kImages + "jpeg/" + nombre);
        ASSERT_GT(bytes.size(), 200u);
        ASSERT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
        DString error;
        TDibIG entera;
        ASSERT_TRUE(lee(bytes, entera, error)) << error.c_str();
        const std::string esperados = pixeles(entera);
        std::string con_cola = bytes;
        for (int i = 0; i < 300; ++i)
            con_cola += char((i * 37 + 11) & 0xFF);
        TDibIG otra;
        ASSERT_TRUE(lee(con_cola, otra, error)) << error.c_str();
        EXPECT_EQ(pixeles(otra), esperados);
        for (size_t quitados : {size_t(1), size_t(2), size_t(3), size_t(40), bytes.size() / 4}) {
            SCOPED_TRACE("without the last " + std::to_string(quitados) + " bytes");
            const std::string cortado = bytes.substr(0, bytes.size() - quitados);
            // Right after the whole image, whose bytes are the cut one's and more.
            for (int vez = 0; vez < 2; ++vez) {
                ASSERT_TRUE(lee(vez == 0 ? bytes : con_cola, otra, error)) << error.c_str();
                TDibIG dib;
                error = "";
                EXPECT_FALSE(lee(cortado, dib, error));
                EXPECT_GT(error.strlen(), 0);
                EXPECT_EQ(dib.GetBits(), nullptr);
            }
        }
    }
}

TEST_F(ImageFormat, SvgOfAnyStatedSizeIsRefusedBeyondTheLargestSide) {
    TPlugInImagen* svg = TListaMapasPlugIn::Inst().PlugInDe("svg");
    ASSERT_NE(svg, nullptr);
    for (const char* size : {"1e30", "100000", "nan", "-5"}) {
        const std::string doc = std::string("<svg xmlns='http://www.w3.org/2000/svg' width='") + size + "' height='" +
                                size + "'><rect width='4' height='4'/></svg>";
        TInfoImagen info;
        DString error;
        const bool ok = svg->LeeCabecera(reinterpret_cast<const uint8_t*>(doc.data()), doc.size(), "", info, error);
        SCOPED_TRACE(size);
        // Refused, or a size that is rendered (a size that means nothing falls back on the default).
        if (ok) {
            EXPECT_LE(info.ancho, 8192);
            EXPECT_LE(-info.alto, 8192);
        } else {
            EXPECT_STREQ(error.c_str(), "SVG image size out of range");
        }
    }
}

} // namespace
