// Tests of reading tiled raster sets: the Monaco relief picture cut into 3 x 3 tiles by ImageMagick
// (tests/data/maps/tiles/make_tiles.sh) reads back equal to the whole picture through the cell cache; a
// level keeps its four most recent tile requests and does not retry a failed tile while its record
// stays; the tile-at-a-point queries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/image_format.h"
#include "maps/map_tiles.h"
#include "maps/raster_cache.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
const std::string kTiles = std::string(ORVAN_TEST_DATA) + "/maps/tiles/";

using TiledSetReading = test_support::TempFolderTest;

// Tiled sets are read at 16 bits per pixel (RGB565): colours compare at that precision.
uint32_t Rgb565(TColorIG c) {
    return (uint32_t(c.Red() >> 3) << 11) | (uint32_t(c.Green() >> 2) << 5) | uint32_t(c.Blue() >> 3);
}

TEST_F(TiledSetReading, CutPictureReadsBackEqualThroughTheCache) {
    TDibIGformat entera;
    DString error;
    ASSERT_TRUE(entera.Lee((std::string(ORVAN_TEST_DATA) + "/maps/monaco.png").c_str(), error)) << error.c_str();
    TDibIGformat set;
    ASSERT_TRUE(set.Lee((kTiles + "monaco.rmapt").c_str(), error)) << error.c_str();
    ASSERT_NE(set.Visor(), nullptr);
    TDibIGformat leida;
    TParamsSubTDib params(&leida);
    params.multithread = false;
    ASSERT_TRUE(set.Visor()->Lee_Zona_Ex(TRectIG(0, 0, 96, 60), TRectIG(0, 0, 96, 60), params)) << params.error.c_str();
    int distintos = 0;
    for (int y = 0; y < 60; y++)
        for (int x = 0; x < 96; x++)
            if (Rgb565(leida.GetPixel(x, y)) != Rgb565(entera.GetPixel(x, y))) distintos++;
    EXPECT_EQ(distintos, 0);
    set.Deletea();
    CierraCacheRaster();
}

TEST_F(TiledSetReading, LevelKeepsFourTileRequestsAndDoesNotRetryAFailedOne) {
    for (const auto& e : fs::directory_iterator(kTiles))
        if (e.path().extension() == ".png") fs::copy_file(e.path(), P(e.path().filename().string()));
    test_support::Spit(P("t002_002.png"), "not a picture");
    fs::remove(P("t001_002.png"));
    fs::copy_file(kTiles + "monaco.rmapt", P("monaco.rmapt"));
    TRasterFileTilesMultLayer set;
    DString error;
    ASSERT_TRUE(set.Abre(TStringNomFitx(P("monaco.rmapt").c_str()), error, 1, nullptr, nullptr)) << error.c_str();
    TRasterFileTiles& nivel = *set.niveles[set.niveles.Base()];
    const int celdas[5][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    for (const auto& c : celdas)
        EXPECT_NE(nivel.Abre_Tile(c[0], c[1], error, nullptr, true), nullptr);
    EXPECT_EQ(nivel.LecturasTiles(), 5);
    EXPECT_NE(nivel.Abre_Tile(1, 1, error, nullptr, true), nullptr); // still held
    EXPECT_EQ(nivel.LecturasTiles(), 5);
    EXPECT_NE(nivel.Abre_Tile(0, 0, error, nullptr, true), nullptr); // dropped as the oldest: read again
    EXPECT_EQ(nivel.LecturasTiles(), 6);

    error = "";
    EXPECT_EQ(nivel.Abre_Tile(2, 2, error, nullptr, true), nullptr);
    EXPECT_GT(error.strlen(), 0);
    EXPECT_EQ(nivel.LecturasTiles(), 7);
    EXPECT_EQ(nivel.Abre_Tile(2, 2, error, nullptr, true), nullptr);
    EXPECT_EQ(nivel.LecturasTiles(), 7); // not retried while its record stays
    error = "";
    EXPECT_EQ(nivel.Abre_Tile(1, 2, error, nullptr, true), nullptr); // missing file: not read at all
    EXPECT_STREQ(error.c_str(), " ");
    EXPECT_EQ(nivel.LecturasTiles(), 7);

    // Queries at points: (40, 45) lies in the missing tile (1, 2), (70, 10) in tile (2, 0).
    EXPECT_FALSE(nivel.Tile_Existe_en_Punto(40, 45));
    EXPECT_TRUE(nivel.Tile_Existe_en_Punto(70, 10));
    EXPECT_EQ(set.Nivel_con_Tile(70, 10), 0);
    DString texto;
    ASSERT_TRUE(set.Texto_Tile(70, 10, texto));
    EXPECT_STREQ(texto.c_str(), "t002_000.png");
    ASSERT_TRUE(set.Texto_Tile(40, 45, texto));
    EXPECT_NE(std::string(texto.c_str()).find("t001_002.png"), std::string::npos);
    EXPECT_NE(std::string(texto.c_str()), "t001_002.png");
}

TEST_F(TiledSetReading, PartialLastColumnIsNeverRead) {
    for (const auto& e : fs::directory_iterator(kTiles))
        if (e.path().extension() == ".png") fs::copy_file(e.path(), P(e.path().filename().string()));
    // 100 pixels wide with 32-pixel files: 3 columns, the last 4 pixels outside the grid.
    test_support::Spit(P("w.rmapt"), "<t pixelstotx=\"100\" pixelstoty=\"-60\"><level nlevel=\"0\" filetilex=\"32\" "
                                     "filetiley=\"20\" tilex=\"32\" tiley=\"20\" filename=\"t%03d_%03d.png\" "
                                     "dtx=\"1\" dty=\"1\"/></t>");
    TRasterFileTilesMultLayer set;
    DString error;
    ASSERT_TRUE(set.Abre(TStringNomFitx(P("w.rmapt").c_str()), error, 1, nullptr, nullptr));
    TRasterFileTiles& nivel = *set.niveles[set.niveles.Base()];
    EXPECT_EQ(nivel.columnas, 3);
    TDibIGformat dib;
    TParamsSubTDib params(&dib);
    EXPECT_FALSE(set.Lee_Zona_Ex(TRectIG(96, 0, 100, 20), TRectIG(0, 0, 4, 20), params));
    EXPECT_EQ(nivel.LecturasTiles(), 0);
    EXPECT_TRUE(set.Lee_Zona_Ex(TRectIG(64, 0, 96, 20), TRectIG(0, 0, 32, 20), params));
    EXPECT_EQ(nivel.LecturasTiles(), 1);
}

} // namespace
