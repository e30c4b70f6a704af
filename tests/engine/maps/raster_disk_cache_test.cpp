// Tests of the disk tile cache: tile lookup by source, level, column and row; the type token taken only as
// an extension; the age and size limits of the scan and the intake; and the clearing, which like the
// limits touches only the cache's own files.
#include "maps/raster_disk_cache.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "graphics/image_format.h"
#include "maps/raster_cache.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Exists;
using test_support::Spit;

// Sets a file's modification date, seconds since 1970.
void Fecha(const std::string& ruta, int64_t segundos) {
    // Slot 0 is the access time and slot 1 the modification time; utimensat sets both in one call.
    timespec t[2];
    t[0].tv_sec = t[1].tv_sec = time_t(segundos);
    t[0].tv_nsec = t[1].tv_nsec = 0;
    // On failure the assert ends just this helper, and the calling test goes on.
    ASSERT_EQ(utimensat(AT_FDCWD, ruta.c_str(), t, 0), 0) << ruta;
}

// A file of the given size whose blocks are not written (the size is what the cache counts).
void Tamano(const std::string& ruta, uintmax_t bytes) {
    // The file must exist first, because resize_file does not create one.
    Spit(ruta, "");
    fs::resize_file(ruta, bytes);
}

// Points the global settings at a folder of the test's own and resets them afterwards. The
// settings and the cache object are reached through global accessors, so a value left behind would
// carry over into the next test.
class DiskTileCache : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        Config().CacheWebMaps = dir.c_str();
        Config().use_cache_webmaps = true;
        // Asks for a new scan, since an index made for another folder would not describe this one.
        DiscoCacheRaster().MarcaEscaneo();
        // One reading of the clock serves the whole test, so the ages derived from it keep exact
        // distances from each other.
        ahora = int64_t(std::time(nullptr));
    }
    void TearDown() override {
        Config().CacheWebMaps.ResetValor();
        Config().MaxCacheWebMaps.ResetValor();
        Config().use_cache_webmaps.ResetValor();
        DiscoCacheRaster().MarcaEscaneo();
    }
    // A small PNG picture of w x h pixels at path.
    void Png(const std::string& ruta, int w, int h) {
        TDibIGformat dib;
        // The height goes in negative, while the lookup test compares AHeight with the positive
        // 30.
        ASSERT_TRUE(dib.Crea(w, -h, 24));
        dib.SetAllPixels(TColorIG(10, 200, 10));
        DString error;
        ASSERT_TRUE(dib.Guarda(TStringNomFitx(ruta.c_str()), error)) << error.c_str();
    }
    int64_t ahora = 0;
};

TEST_F(DiskTileCache, TileIsFoundByItsNameAndTypeFile) {
    Png(P("src-2-5-7.png"), 40, 30);
    // Puts the picture into the form the cache keeps: the pixels in a .exti file and the real type
    // as text in a .extt file beside it.
    fs::rename(P("src-2-5-7.png"), P("src-2-5-7.exti"));
    Spit(P("src-2-5-7.extt"), "png;");
    TDibIGformat dib;
    DString ruta;
    // The folder and extension of the map name play no part in the tile name: /maps/src.rmap gives
    // "src", and 2, 5, 7 complete it as src-2-5-7.
    ASSERT_TRUE(DiscoCacheRaster().Busca(TStringNomFitx("/maps/src.rmap"), 2, 5, 7, dib, ruta, -30));
    EXPECT_EQ(dib.Width(), 40);
    EXPECT_EQ(dib.AHeight(), 30);
    EXPECT_EQ(dib.GetPixel(3, 3), TColorIG(10, 200, 10));
    // On a hit the returned path is that of the type file, not of the picture.
    EXPECT_EQ(std::string(ruta.c_str()), dir + "/src-2-5-7.extt");

    // Missing: the path where a download may be stored, with the extension "xxxx".
    EXPECT_FALSE(DiscoCacheRaster().Busca(TStringNomFitx("/maps/src.rmap"), 2, 5, 8, dib, ruta, -30));
    EXPECT_EQ(std::string(ruta.c_str()), dir + "/src-2-5-8.xxxx");
}

TEST_F(DiskTileCache, TypeTokenIsTakenOnlyAsAnExtension) {
    // The token is what stands before the first semicolon. Blanks around it are dropped and its
    // case is kept, so " PNG ;" gives "PNG"; without a semicolon, "png" is refused.
    struct Caso {
        const char* texto;
        bool ok;
        const char* tipo;
    } casos[] = {
        {"png;", true, "png"},      {"jpg;rest of line", true, "jpg"},
        {" PNG ;", true, "PNG"},    {"png", false, ""},
        {";", false, ""},           {"../../etc/passwd;", false, ""},
        {"a/b;", false, ""},        {"a\\b;", false, ""},
        {"p.ng;", false, ""},       {"..;", false, ""},
        {"toolongext;", false, ""},
    };
    for (const Caso& c : casos) {
        DString tipo;
        EXPECT_EQ(TDiscoCacheRaster::LeeTipo(c.texto, std::strlen(c.texto), tipo), c.ok) << c.texto;
        // A refused text must also leave the token empty.
        EXPECT_STREQ(tipo.c_str(), c.tipo) << c.texto;
    }
    // A type file that names a path is not followed.
    Png(P("secret.png"), 4, 4);
    Spit(P("src-0-0-0.extt"), "../secret.png;");
    TDibIGformat dib;
    DString ruta;
    EXPECT_FALSE(DiscoCacheRaster().Busca(TStringNomFitx("src.rmap"), 0, 0, 0, dib, ruta, -4));
}

TEST_F(DiskTileCache, ScanDeletesOnlyTheCachesOwnFilesOlderThanThirtyDays) {
    // The limit is 30 days: 31 days falls one day past it, and one day is well within it.
    const int64_t viejo = ahora - 31 * 86400, reciente = ahora - 86400;
    // The c file gets no date below, so it keeps the moment of its creation and is the newest.
    for (const char* n : {"a-0-0-0.exti", "a-0-0-0.extt", "b-0-0-0.exti", "c-0-0-0.exti", "notes.txt"})
        Spit(P(n), "x");
    Fecha(P("a-0-0-0.exti"), viejo);
    Fecha(P("a-0-0-0.extt"), viejo);
    Fecha(P("b-0-0-0.exti"), reciente);
    // As old as the deleted tiles, so its name alone is what keeps it.
    Fecha(P("notes.txt"), viejo);
    DiscoCacheRaster().Escanea(nullptr);
    EXPECT_FALSE(Exists(P("a-0-0-0.exti")));
    EXPECT_FALSE(Exists(P("a-0-0-0.extt")));
    EXPECT_TRUE(Exists(P("b-0-0-0.exti")));
    EXPECT_TRUE(Exists(P("c-0-0-0.exti")));
    EXPECT_TRUE(Exists(P("notes.txt")));
    const auto indice = DiscoCacheRaster().Indice();
    // The b and c tiles remain; notes.txt is on disk but not in the index.
    ASSERT_EQ(indice.size(), 2u);
    EXPECT_STREQ(indice[0].nombre.c_str(), "b-0-0-0.exti"); // oldest first
    EXPECT_FALSE(DiscoCacheRaster().NecesitaEscaneo());
}

TEST_F(DiskTileCache, AddingOverTheSizeLimitDeletesTheElevenOldest) {
    // The limit is in megabytes, and the 101 tiles of 1 MB below already exceed it.
    Config().MaxCacheWebMaps = 100;
    for (int i = 0; i < 101; i++) {
        const std::string n = P("t-0-" + std::to_string(i) + "-0.exti");
        Tamano(n, 1 << 20);
        // Tile 0 is the oldest and each next one is a second newer. 100000 seconds is about 28
        // hours, so the age limit takes none of them.
        Fecha(n, ahora - 100000 + i);
    }
    Spit(P("notes.txt"), "mine");
    // Older than every tile, so it would be the first to go if the size limit counted it.
    Fecha(P("notes.txt"), ahora - 200000);
    Png(P("t-0-500-0.png"), 8, 8);
    ASSERT_TRUE(DiscoCacheRaster().Anade(DString(P("t-0-500-0.png").c_str()), nullptr));
    // Tiles 0 to 10 go and 11 to 100 stay: 90 MB plus the small new picture.
    for (int i = 0; i < 101; i++)
        EXPECT_EQ(Exists(P("t-0-" + std::to_string(i) + "-0.exti")), i >= 11) << i;
    EXPECT_TRUE(Exists(P("notes.txt")));
    EXPECT_TRUE(Exists(P("t-0-500-0.exti")));
    // The intake leaves no file under the original name: the picture is now the .exti file, and
    // its old extension is the text of the .extt file.
    EXPECT_FALSE(Exists(P("t-0-500-0.png")));
    EXPECT_EQ(test_support::Slurp(P("t-0-500-0.extt")), "png;");
    EXPECT_LE(DiscoCacheRaster().TotalKb() / 1024, 100);

    // The tile reads back through the lookup.
    TDibIGformat dib;
    DString ruta;
    EXPECT_TRUE(DiscoCacheRaster().Busca(TStringNomFitx("t.rmap"), 0, 500, 0, dib, ruta, -8));
}

TEST_F(DiskTileCache, IntakeRefusesEmptyFilesAndNamesWithoutAnImageType) {
    Spit(P("e-0-0-0.png"), "");
    EXPECT_FALSE(DiscoCacheRaster().Anade(DString(P("e-0-0-0.png").c_str()), nullptr));
    // Has content but no extension, so there is no type to record; the refusal leaves the file in
    // place and writes no type file.
    Spit(P("n-0-0-0"), "data");
    EXPECT_FALSE(DiscoCacheRaster().Anade(DString(P("n-0-0-0").c_str()), nullptr));
    EXPECT_TRUE(Exists(P("n-0-0-0")));
    EXPECT_FALSE(Exists(P("n-0-0-0.extt")));
}

TEST_F(DiskTileCache, ClearingDeletesOnlyTheCachesFiles) {
    // The upper-case name shows that the extension is matched without regard to case; photo.png is
    // a picture but not in the cache's form.
    for (const char* n : {"a-0-0-0.exti", "a-0-0-0.extt", "B-1-2-3.EXTI", "notes.txt", "photo.png"})
        Spit(P(n), "x");
    // A folder bearing the cache's extension must survive, since the clearing is for files.
    fs::create_directory(P("sub.exti"));
    BorraDiscoCacheRaster();
    EXPECT_FALSE(Exists(P("a-0-0-0.exti")));
    EXPECT_FALSE(Exists(P("a-0-0-0.extt")));
    EXPECT_FALSE(Exists(P("B-1-2-3.EXTI")));
    EXPECT_TRUE(Exists(P("notes.txt")));
    EXPECT_TRUE(Exists(P("photo.png")));
    EXPECT_TRUE(Exists(P("sub.exti")));
    EXPECT_TRUE(DiscoCacheRaster().NecesitaEscaneo());
}

TEST_F(DiskTileCache, FolderFullOfForeignFilesIsSkipped) {
    for (int i = 0; i < 50; i++)
        Spit(P("other" + std::to_string(i) + ".dat"), "abc");
    // A name that is nothing but the extension still counts as the cache's own, which makes it one
    // of the two index entries expected below.
    Spit(P(".extt"), "png;");
    // 5000 characters without a semicolon hold no type, so the file is indexed but the lookup of
    // its tile fails.
    Spit(P("x-0-0-0.extt"), std::string(5000, 'z'));
    DiscoCacheRaster().Escanea(nullptr);
    EXPECT_EQ(DiscoCacheRaster().Indice().size(), 2u);
    TDibIGformat dib;
    DString ruta;
    EXPECT_FALSE(DiscoCacheRaster().Busca(TStringNomFitx("x.rmap"), 0, 0, 0, dib, ruta, -1));
    for (int i = 0; i < 50; i++)
        EXPECT_TRUE(Exists(P("other" + std::to_string(i) + ".dat")));
}

} // namespace
