// Tests of the tiled raster set: the description and the sizing of its levels, the presence bits, the
// tile-name rule both ways (and patterns that are not tile names refused), the listing of tile files
// over the map folders, and the image reader making the set for a description file.
#include "maps/map_tiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/xml.h"
#include "graphics/image_format.h"
#include "maps/raster_cache.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using test_support::Spit;
using test_support::TempFolderTest;

// A description read from XML text; the description file is "<dir>/set.rmapt".
struct Conjunto {
    TRasterFileTilesMultLayer set;
    DString error;
    bool ok = false;

    Conjunto(const std::string& dir, const std::string& xml) {
        TItemXML raiz;
        TParserXML parser;
        EXPECT_TRUE(parser.Lee_String(xml.c_str(), raiz, &error)) << error.c_str();
        ok = set.Lee(raiz, TStringNomFitx((dir + "/set.rmapt").c_str()), error);
    }
    const TRasterFileTiles& Nivel(int i) const { return *set.niveles[set.niveles.Base() + i]; }
};

std::string Nivel(const std::string& atributos) {
    return "<level " + atributos + "/>";
}

using MapTiles = TempFolderTest;

TEST_F(MapTiles, LevelsAreSizedByPositionAndPartialTilesFallOutside) {
    Conjunto c(dir, "<t pixelstotx=\"1000\" pixelstoty=\"-600\" preferent_layer=\"0\">" +
                        Nivel("nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" tilex=\"64\" tiley=\"64\" "
                              "filename=\"a/t%03d_%03d.png\" dtx=\"1\" dty=\"1\"") +
                        "<other/>" + Nivel("nlevel=\"2\" filename=\"b/u%02d_%02d.png\" dtx=\"1\" dty=\"1\"") + "</t>");
    ASSERT_TRUE(c.ok) << c.error.c_str();
    ASSERT_EQ(c.set.niveles.Count(), 2);
    EXPECT_EQ(c.set.capa_preferente, 3);
    EXPECT_EQ(c.Nivel(0).columnas, 3); // 1000 / 256: the last 232 pixels lie outside the grid
    EXPECT_EQ(c.Nivel(0).filas, 2);
    EXPECT_FALSE(c.Nivel(0).Existe_Tile(3, 0));
    EXPECT_EQ(c.Nivel(0).limite_ratio, 4);
    // The second level in the list is sized with half the image (one tile of 500 x 300), whatever its
    // level number says.
    EXPECT_EQ(c.Nivel(1).ancho_fichero, 500);
    EXPECT_EQ(c.Nivel(1).alto_fichero, 300);
    EXPECT_EQ(c.Nivel(1).columnas, 1);
    EXPECT_EQ(c.Nivel(1).ancho_celda, 64); // the first level's cells serve every level
    EXPECT_EQ(c.set.columnas, 3);
    EXPECT_EQ(c.set.GetNumLevels(), 2);
    EXPECT_EQ(std::string(c.set.Patron_Nivel0().c_str()), "a/t%03d_%03d.png");
}

TEST_F(MapTiles, PresenceBitsMarkTheTilesThatExist) {
    const std::string base = "nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" filename=\"t%03d_%03d.png\" ";
    Conjunto una(dir, "<t pixelstotx=\"512\" pixelstoty=\"1024\">" + Nivel(base + "matrixEx=\"01\"") + "</t>");
    ASSERT_TRUE(una.ok);
    EXPECT_TRUE(una.Nivel(0).Existe_Tile(0, 0));
    EXPECT_FALSE(una.Nivel(0).Existe_Tile(1, 0));
    EXPECT_FALSE(una.Nivel(0).Existe_Tile(0, 3));
    // Fewer bits than tiles, or text that is not hexadecimal: every tile of the grid exists.
    // 12 tiles of a 3 x 4 grid.
    for (const char* bits : {"01", "0", "zz"}) {
        Conjunto c(dir,
                   "<t pixelstotx=\"768\" pixelstoty=\"1024\">" + Nivel(base + "matrixEx=\"" + bits + "\"") + "</t>");
        ASSERT_TRUE(c.ok) << bits;
        EXPECT_TRUE(c.Nivel(0).Existe_Tile(2, 3)) << bits;
        EXPECT_FALSE(c.Nivel(0).Existe_Tile(3, 3)) << bits;
    }
}

TEST_F(MapTiles, DescriptionsThatCannotBeUsedAreRefused) {
    struct Caso {
        std::string xml;
        const char* error;
    } casos[] = {
        {"<t pixelstotx=\"10\" pixelstoty=\"10\"/>", ""},
        {"<t>" + Nivel("nlevel=\"1\" filename=\"t%03d_%03d.png\"") + "</t>", "Error in nlevel 0"},
        // Patterns are the file's, never a format of ours: anything but two integer numbers is refused.
        {"<t>" + Nivel("nlevel=\"0\" filename=\"t%s_%03d.png\"") + "</t>", "Tile file name pattern"},
        {"<t>" + Nivel("nlevel=\"0\" filename=\"t%03d.png\"") + "</t>", "Tile file name pattern"},
        {"<t>" + Nivel("nlevel=\"0\" filename=\"t%03d_%03d_%n.png\"") + "</t>", "Tile file name pattern"},
        {"<t>" + Nivel("nlevel=\"0\" filename=\"t%0999999d_%d.png\"") + "</t>", "Tile file name pattern"},
    };
    for (const Caso& k : casos) {
        Conjunto c(dir, k.xml);
        EXPECT_FALSE(c.ok) << k.xml;
        EXPECT_EQ(std::string(c.error.c_str()).rfind(k.error, 0), 0u) << k.xml << " -> " << c.error.c_str();
        EXPECT_EQ(c.set.niveles.Count(), 0) << k.xml;
    }
}

TEST_F(MapTiles, TileNamesAreMadeAndReadBack) {
    Conjunto c(dir, "<t pixelstotx=\"2560\" pixelstoty=\"2560\">" +
                        Nivel("nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" filename=\"t%03d_%03d.png\" "
                              "txyorder=\"2\" dtx=\"1\" dty=\"1\"") +
                        Nivel("nlevel=\"1\" filetilex=\"256\" filetiley=\"256\" filename=\"z%03d-%03d.png\" "
                              "tx0=\"10\" ty0=\"20\" dtx=\"2\" dty=\"5\"") +
                        "</t>");
    ASSERT_TRUE(c.ok) << c.error.c_str();
    DString nombre;
    int col = -1, fila = -1;
    ASSERT_TRUE(c.set.Nombre_Tile(4 * 256 + 3, 7 * 256 + 100, 0, nombre, false, col, fila));
    EXPECT_EQ(std::string(TStringNomFitx(nombre.c_str()).nom_fitx_ext()), "t007_004.png");
    EXPECT_EQ(col, 4);
    EXPECT_EQ(fila, 7);
    // A full-resolution point at the second level: shifted by its level number.
    ASSERT_TRUE(c.set.Nombre_Tile(3 * 512, 2 * 512, 1, nombre, false, col, fila));
    EXPECT_EQ(std::string(TStringNomFitx(nombre.c_str()).nom_fitx_ext()), "z016-030.png");
    EXPECT_FALSE(c.set.Nombre_Tile(0, 0, 2, nombre, false, col, fila));

    const std::string absoluto = dir + "/T007_004.PNG";
    struct Caso {
        const char* nombre;
        bool tile;
        int col, fila;
        TRectIGd rect;
    } casos[] = {
        {"t007_004.png", true, 4, 7, {1024, 1280, 1792, 2048}},
        {absoluto.c_str(), true, 4, 7, {1024, 1280, 1792, 2048}},
        // The second level's tiles, in full-resolution pixels (twice the level's).
        {"z016-030.png", true, 3, 2, {1536, 2048, 1024, 1536}},
        {"x007_004.png", false, 0, 0, {}},
        {"t07_004.png", false, 0, 0, {}},
        {"t0a7_004.png", false, 0, 0, {}},
        {"", false, 0, 0, {}},
    };
    for (const Caso& k : casos) {
        TRectIGd r{};
        EXPECT_EQ(c.set.Tile_de_Nombre(k.nombre, col, fila, r), k.tile) << k.nombre;
        if (!k.tile) continue;
        EXPECT_EQ(col, k.col) << k.nombre;
        EXPECT_EQ(fila, k.fila) << k.nombre;
        EXPECT_DOUBLE_EQ(r.x1, k.rect.x1) << k.nombre;
        EXPECT_DOUBLE_EQ(r.x2, k.rect.x2) << k.nombre;
        EXPECT_DOUBLE_EQ(r.y1, k.rect.y1) << k.nombre;
        EXPECT_DOUBLE_EQ(r.y2, k.rect.y2) << k.nombre;
    }
}

TEST_F(MapTiles, APercentSignInTheDescriptionsFolderIsNoPartOfThePattern) {
    const std::string carpeta = folder.MakeFolder("100%d");
    Conjunto c(carpeta, "<t pixelstotx=\"512\" pixelstoty=\"512\">" +
                            Nivel("nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" filename=\"z%02d/t%03d.png\" "
                                  "dtx=\"1\" dty=\"1\"") +
                            "</t>");
    ASSERT_TRUE(c.ok) << c.error.c_str();
    DString nombre;
    int col = 0, fila = 0;
    ASSERT_TRUE(c.set.Nombre_Tile(300, 10, 0, nombre, false, col, fila));
    EXPECT_EQ(std::string(nombre.c_str()), carpeta + "/z01/t000.png");
}

TEST_F(MapTiles, ZeroStepsNameNoTile) {
    Conjunto c(dir, "<t pixelstotx=\"512\" pixelstoty=\"512\">" +
                        Nivel("nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" filename=\"t%03d_%03d.png\"") + "</t>");
    ASSERT_TRUE(c.ok);
    int col = 0, fila = 0;
    TRectIGd r{};
    EXPECT_FALSE(c.set.Tile_de_Nombre("t000_000.png", col, fila, r));
}

// The map-folder list is a process-wide setting: restored after each test.
class MapTilesFolders : public TempFolderTest {
protected:
    void SetUp() override { antes = Config().Maps2.texto.c_str(); }
    void TearDown() override {
        Config().Maps2.texto = antes.c_str();
        Config().Maps2.Parse(true);
    }
    std::string antes;
};

TEST_F(MapTilesFolders, PresentTilesAreListedFromEveryMapFolderSorted) {
    const std::string uno = folder.MakeFolder("maps1");
    const std::string dos = folder.MakeFolder("maps2");
    Config().Maps2.texto = (uno + ";" + dos + "/").c_str();
    Config().Maps2.Parse(true);
    for (const char* f : {"maps1/set/t001_000.png", "maps1/set/sub/t000_001.PNG", "maps1/set/t000_000.jpg",
                          "maps1/set/u000_000.png", "maps2/set/t000_000.png", "maps2/other/t002_000.png"})
        Spit(folder.Path(f), "x");
    Conjunto c(uno + "/set", "<t pixelstotx=\"1024\" pixelstoty=\"1024\">" +
                                 Nivel("nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" "
                                       "filename=\"t%03d_%03d.png\" dtx=\"1\" dty=\"1\"") +
                                 "</t>");
    ASSERT_TRUE(c.ok);
    std::vector<DString> lista;
    ASSERT_TRUE(c.set.Lista_Ficheros(lista, true, nullptr));
    std::vector<std::string> nombres;
    for (const DString& d : lista)
        nombres.emplace_back(d.c_str());
    EXPECT_EQ(nombres, (std::vector<std::string>{uno + "/set/sub/t000_001.PNG", uno + "/set/t001_000.png",
                                                 dos + "/set/t000_000.png"}));
    lista.clear();
    ASSERT_TRUE(c.set.Lista_Ficheros(lista, false, nullptr));
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_STREQ(lista[0].c_str(), "t000_000");

    // A tile missing from its own folder is found below the other map folder.
    DString nombre;
    int col = 0, fila = 0;
    ASSERT_TRUE(c.set.Nombre_Tile(10, 10, 0, nombre, true, col, fila));
    EXPECT_EQ(std::string(nombre.c_str()), dos + "/set/t000_000.png");
    ASSERT_TRUE(c.set.Nombre_Tile(10, 300, 0, nombre, true, col, fila));
    EXPECT_EQ(std::string(nombre.c_str()), uno + "/set/sub/t000_001.png");
    EXPECT_FALSE(c.set.Nombre_Tile(600, 600, 0, nombre, true, col, fila));
}

TEST_F(MapTiles, TheImageReaderMakesTheSetForADescriptionFile) {
    Spit(P("m.rmapt"), "<?xml version=\"1.0\"?>\n<OrvandalRasterTiled pixelstotx=\"768\" pixelstoty=\"512\">" +
                           Nivel("nlevel=\"0\" filetilex=\"256\" filetiley=\"256\" filename=\"t%03d_%03d.png\" "
                                 "dtx=\"1\" dty=\"1\"") +
                           "</OrvandalRasterTiled>\n");
    TDibIGformat imagen;
    DString error;
    ASSERT_TRUE(imagen.Lee(TStringNomFitx(P("m.rmapt").c_str()), error)) << error.c_str();
    // Served through the cell cache, in cells of its tile files.
    auto* cache = dynamic_cast<TVisorOrvandalFormat_Cache*>(imagen.Visor());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->ancho_celda, 256);
    auto* set = dynamic_cast<TRasterFileTilesMultLayer*>(cache->Fuente());
    ASSERT_NE(set, nullptr);
    // Tiles nobody drew are no error: no error picture stands in for them.
    EXPECT_FALSE(cache->opciones_pintor[0]);
    EXPECT_EQ(set->Width(), 768);
    EXPECT_EQ(set->columnas, 3);
    EXPECT_EQ(imagen.GetNumLevels(), 1);

    Spit(P("bad.rmapt"), "<t>" + Nivel("nlevel=\"1\" filename=\"t%03d_%03d.png\"") + "</t>");
    TDibIGformat mala;
    EXPECT_FALSE(mala.Lee(TStringNomFitx(P("bad.rmapt").c_str()), error));
    EXPECT_EQ(std::string(error.c_str()).rfind("Error in nlevel 0", 0), 0u) << error.c_str();
}

} // namespace
