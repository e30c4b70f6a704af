// The DEM filters: grey and colour pictures of elevation tiles, the shading shift, levels and contour
// lines, and the settings read for each tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "graphics/color_ramp.h"
#include "graphics/dib.h"
#include "maps/hill_shading.h"
#include "maps/raster_cache.h"
#include "settings/config.h"
#include "terrain_fixture.h"

namespace {

// A bitmap made by Tile (bitmaps are not copied).
struct TTile {
    std::unique_ptr<TDibIG> d = std::make_unique<TDibIG>();
    operator const TDibIG&() const { return *d; }
    TDibIG& Dib() const { return *d; }
};

// A top-down 16-bit tile from rows of altitudes, stored little-endian unless asked otherwise.
TTile Tile(const std::vector<std::vector<int>>& filas, bool little_endian = true) {
    TTile tile;
    TDibIG& d = *tile.d;
    const int h = int(filas.size()), w = int(filas[0].size());
    EXPECT_TRUE(d.Crea(w, -h, 16));
    for (int t = 0; t < h; ++t) {
        auto* p = reinterpret_cast<uint16_t*>(d.GetBits() + size_t(t) * size_t(d.LineSizeBytes()));
        for (int i = 0; i < w; ++i) {
            uint16_t v = uint16_t(int16_t(filas[size_t(t)][size_t(i)]));
            p[i] = little_endian ? v : uint16_t((v >> 8) | (v << 8));
        }
    }
    return tile;
}

uint8_t Gris(const TDibIG& d, int t, int i) {
    return d.GetBits()[size_t(t) * size_t(d.LineSizeBytes()) + size_t(i)];
}

uint16_t Pixel565(const TDibIG& d, int t, int i) {
    return reinterpret_cast<const uint16_t*>(d.GetBits() + size_t(t) * size_t(d.LineSizeBytes()))[i];
}

uint16_t Empaqueta(TColorIG c, int v) {
    auto canal = [v](int x) { return std::min((x * v) >> 8, 255); };
    return uint16_t(((canal(c.Red()) >> 3) << 11) | ((canal(c.Green()) >> 2) << 5) | (canal(c.Blue()) >> 3));
}

class HillShading : public ::testing::Test {
protected:
    void SetUp() override {
        TConfig& c = Config();
        salto = c.Salto_Color_Todo_DEM;
        sombreado = c.Sombreado_Todo_DEM;
        curvas = static_cast<bool>(c.Pintar_Curvas_Nivel_DEM);
        sombra_mapas = static_cast<bool>(c.DrawMapsShadingRelief);
        c.Salto_Color_Todo_DEM = 0.0f;
        c.Sombreado_Todo_DEM = 1;
        c.Pintar_Curvas_Nivel_DEM = false;
        c.DrawMapsShadingRelief = false;
        ColoresHipsometricos().SetDefault();
        filtro.resolucion = 200;
    }
    void TearDown() override {
        TConfig& c = Config();
        c.Salto_Color_Todo_DEM = salto;
        c.Sombreado_Todo_DEM = sombreado;
        c.Pintar_Curvas_Nivel_DEM = curvas;
        c.DrawMapsShadingRelief = sombra_mapas;
    }
    TColorIG Rampa(int v) {
        TColorVariableHipsometrico& r = ColoresHipsometricos();
        std::lock_guard<std::recursive_mutex> l(r.Bloqueo());
        return r.ColorDeValorEntero(v);
    }

    TFiltroDibDem filtro;
    float salto = 0.0f;
    int sombreado = 1;
    bool curvas = false, sombra_mapas = true;
};

TEST_F(HillShading, AFlatTileIsPlainGreyAndItsColoursAreScaledBy232) {
    const TTile tile = Tile({{100, 100, 100}, {100, 100, 100}, {100, 100, 100}});
    TDibIG gris, color;
    ASSERT_TRUE(filtro.Aplica(tile, gris, nullptr, 1.0, nullptr, kFiltroPeticionSombras, nullptr));
    ASSERT_TRUE(filtro.Aplica(tile, color, nullptr, 1.0, nullptr, kFiltroPeticionColor, nullptr));
    EXPECT_EQ(gris.Bits_Per_Pixel(), 8);
    EXPECT_EQ(gris.Height(), -3);
    EXPECT_EQ(color.Bits_Per_Pixel(), 16);
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Gris(gris, t, i), 232);
            EXPECT_EQ(Pixel565(color, t, i), Empaqueta(Rampa(100), 232));
        }
    EXPECT_EQ(filtro.BitsSalida(tile.Dib()), 16);
    EXPECT_FALSE(filtro.SirveOriginal(1, 0));
}

TEST_F(HillShading, TheShiftFollowsResolutionScaleAndDirection) {
    // The previous row lies 10 m above the next one at the middle row.
    const std::vector<std::vector<int>> filas = {{110, 110}, {105, 105}, {100, 100}};
    struct Caso {
        int direccion;
        int resolucion;
        double escala;
        int gris_medio;
        bool big_endian;
    } casos[] = {
        {1, 200, 1.0, 222, false},                            // g = 200: 8 digits, n = 0
        {2, 200, 1.0, 242, false}, {7, 200, 1.0, 222, false}, // any other value shades as 1
        {1, 200, 1.0, 222, true},                             // a big-endian tile reads the same altitudes
        {1, 100, 1.0, 212, false},                            // g = 100: 7 digits, shifted left by 1
        {1, 100, 4.0, 227, false},                            // g = 400: 9 digits, shifted right by 1
        {1, 0, 1.0, 64, false},                               // g = 0: n = -8, 10 m become 2560
        {3, 200, 1.0, 232, false},                            // across the columns the tile is flat
    };
    for (const Caso& c : casos) {
        Config().Sombreado_Todo_DEM = c.direccion;
        filtro.resolucion = c.resolucion;
        filtro.little_endian = !c.big_endian;
        TDibIG gris;
        ASSERT_TRUE(filtro.Sombras_Grises(Tile(filas, !c.big_endian), gris, c.escala));
        EXPECT_EQ(Gris(gris, 1, 0), c.gris_medio) << c.direccion << " " << c.resolucion << " " << c.escala;
    }
    // The first row has no previous one: the row itself with one shift less (10 / 2 x 2 = 10 again).
    Config().Sombreado_Todo_DEM = 1;
    filtro.resolucion = 200;
    filtro.little_endian = true;
    TDibIG gris;
    ASSERT_TRUE(filtro.Sombras_Grises(Tile({{110, 110}, {100, 100}, {90, 90}}), gris, 1.0));
    EXPECT_EQ(Gris(gris, 0, 0), 212); // 110 - 100 = 10 shifted left by 1
    EXPECT_EQ(Gris(gris, 1, 0), 212); // 110 - 90 = 20
}

TEST_F(HillShading, SteepSlopesStopAtGrey64AndColourFactor10) {
    const TTile tile = Tile({{3000, 3000}, {1500, 1500}, {0, 0}});
    TDibIG gris, color;
    ASSERT_TRUE(filtro.Sombras_Grises(tile, gris, 1.0));
    EXPECT_EQ(Gris(gris, 1, 0), 64);
    ASSERT_TRUE(filtro.Colores_Sombras(tile, color, nullptr, 1.0));
    EXPECT_EQ(Pixel565(color, 1, 0), Empaqueta(Rampa(1500), 10));
    // A slope the other way lightens without an upper limit in colour; grey stops at 255.
    const TTile sube = Tile({{0, 0}, {1000, 1000}, {2000, 2000}});
    ASSERT_TRUE(filtro.Sombras_Grises(sube, gris, 1.0));
    EXPECT_EQ(Gris(gris, 1, 0), 255);
    ASSERT_TRUE(filtro.Colores_Sombras(sube, color, nullptr, 1.0));
    EXPECT_EQ(Pixel565(color, 1, 0), Empaqueta(Rampa(1000), 232 + 2000));
}

TEST_F(HillShading, WithShadingOffOrDrawnOverTheMapsColoursAre230Over256) {
    const TTile tile = Tile({{800, 800}, {500, 500}, {200, 200}});
    for (int caso = 0; caso < 2; ++caso) {
        Config().Sombreado_Todo_DEM = caso == 0 ? 0 : 1;
        Config().DrawMapsShadingRelief = caso == 1;
        TDibIG color, gris;
        ASSERT_TRUE(filtro.Colores_Sombras(tile, color, nullptr, 1.0));
        EXPECT_EQ(Pixel565(color, 1, 0), Empaqueta(Rampa(500), 230)) << caso;
        // The grey picture shades as with direction 1 whatever the setting.
        ASSERT_TRUE(filtro.Sombras_Grises(tile, gris, 1.0));
        EXPECT_EQ(Gris(gris, 1, 0), 64) << caso;
    }
}

TEST_F(HillShading, LevelsRoundTowardZeroAndNeverGiveOne) {
    filtro.nodata = -9999;
    struct Caso {
        int altura, paso, nivel;
    } casos[] = {{30, 50, 2},    {75, 50, 50},   {-30, 50, 0},   {1, 0, 2},   {1, 50, 2},    {0, 50, 0},
                 {100, 50, 100}, {-9999, 50, 0}, {-9999, 0, -1}, {49, 1, 49}, {-75, 50, -50}};
    for (const Caso& c : casos)
        EXPECT_EQ(filtro.Cuantiza(c.altura, c.paso), c.nivel) << c.altura << " " << c.paso;
}

TEST_F(HillShading, ContoursNeedAStepAboveFiveAndStayInsideATileWithoutNeighbours) {
    EXPECT_FALSE(filtro.NecesitaVecinos(kFiltroPeticionColor));
    Config().Pintar_Curvas_Nivel_DEM = true;
    Config().Salto_Color_Todo_DEM = 5.0f;
    EXPECT_FALSE(filtro.NecesitaVecinos(kFiltroPeticionColor));
    // A ridge at column 2 rising one level above the rest.
    const TTile tile = Tile(
        {{100, 100, 160, 100, 100}, {100, 100, 160, 100, 100}, {100, 100, 160, 100, 100}, {100, 100, 160, 100, 100}});
    Config().Sombreado_Todo_DEM = 0;
    TDibIG sin;
    ASSERT_TRUE(filtro.Colores_Sombras(tile, sin, nullptr, 1.0));
    for (int t = 0; t < 4; ++t)
        EXPECT_NE(Pixel565(sin, t, 2), 0) << t; // step 5: no contour lines

    Config().Salto_Color_Todo_DEM = 50.0f;
    EXPECT_TRUE(filtro.NecesitaVecinos(kFiltroPeticionColor));
    EXPECT_FALSE(filtro.NecesitaVecinos(kFiltroPeticionSombras));
    TDibIG con;
    ASSERT_TRUE(filtro.Colores_Sombras(tile, con, nullptr, 1.0));
    // Tested rows 1..2, columns 1..3; the ridge is black there, its border rows keep their colour.
    EXPECT_EQ(Pixel565(con, 1, 2), 0);
    EXPECT_EQ(Pixel565(con, 2, 2), 0);
    EXPECT_NE(Pixel565(con, 0, 2), 0);
    EXPECT_NE(Pixel565(con, 3, 2), 0);
    EXPECT_NE(Pixel565(con, 1, 1), 0);

    // With the tiles above and below, the border rows are tested too.
    const TDibIG* vecinos[4] = {tile.d.get(), tile.d.get(), nullptr, nullptr};
    ASSERT_TRUE(filtro.Aplica(tile, con, vecinos, 1.0, nullptr, kFiltroPeticionColor, nullptr));
    EXPECT_EQ(Pixel565(con, 0, 2), 0);
    EXPECT_EQ(Pixel565(con, 3, 2), 0);
    // A neighbour of another size counts as missing.
    const TTile otro = Tile({{100, 100}, {100, 100}});
    const TDibIG* malos[4] = {otro.d.get(), otro.d.get(), otro.d.get(), otro.d.get()};
    ASSERT_TRUE(filtro.Aplica(tile, con, malos, 1.0, nullptr, kFiltroPeticionColor, nullptr));
    EXPECT_NE(Pixel565(con, 0, 2), 0);
}

TEST_F(HillShading, TheGreyFilterIgnoresTheRequestKindAndRefusesOtherBitmaps) {
    TFiltroDibDemSombras sombras;
    sombras.resolucion = 200;
    const TTile tile = Tile({{100, 100}, {100, 100}});
    TDibIG gris;
    ASSERT_TRUE(sombras.Aplica(tile, gris, nullptr, 1.0, nullptr, kFiltroPeticionColor, nullptr));
    EXPECT_EQ(gris.Bits_Per_Pixel(), 8);
    EXPECT_FALSE(sombras.NecesitaVecinos(kFiltroPeticionColor));
    TDibIG ocho;
    ASSERT_TRUE(ocho.Crea(4, -4, 8));
    EXPECT_FALSE(sombras.Aplica(ocho, gris, nullptr, 1.0, nullptr, 2, nullptr));
    // A bitmap applies the filter to itself and takes the picture.
    const TTile tile_propio = Tile({{100, 100}, {100, 100}});
    TDibIG& propio = tile_propio.Dib();
    propio.Aplica_Filtro(&filtro);
    EXPECT_EQ(propio.Bits_Per_Pixel(), 16);
    EXPECT_EQ(Pixel565(propio, 0, 0), Empaqueta(Rampa(100), 232));
}

// ---- Against gdaldem over the SRTM window of Monaco

TEST_F(HillShading, TheTintTableColoursLikeGdaldemColorRelief) {
    terrain_test::TMonaco monaco;
    const std::vector<uint8_t> rgb =
        test_support::SlurpBytes(std::string(ORVAN_TEST_DATA) + "/terrain/monaco_color_relief.rgb");
    const size_t n = size_t(terrain_test::TMonaco::kAncho) * terrain_test::TMonaco::kAlto;
    ASSERT_EQ(rgb.size(), 3 * n); // band after band
    TColorVariableHipsometrico& rampa = ColoresHipsometricos();
    // The ramp blends with a factor truncated to 1/256 and truncates the blend again, where gdaldem
    // rounds once: the two differ by at most 2 levels, and by more than 1 only now and then.
    int comparados = 0, mas_de_uno = 0, peor = 0;
    for (size_t i = 0; i < n; ++i) {
        if (monaco.muestras[i] == -32768) continue; // gdaldem leaves its no-data black
        ++comparados;
        const TColorIG c = rampa.ColorDeValor(double(monaco.muestras[i]));
        const int d = std::max(
            {std::abs(c.Red() - rgb[i]), std::abs(c.Green() - rgb[n + i]), std::abs(c.Blue() - rgb[2 * n + i])});
        peor = std::max(peor, d);
        if (d > 1) ++mas_de_uno;
    }
    std::cout << "colour relief: " << mas_de_uno << " of " << comparados << " pixels differ by 2 levels\n";
    EXPECT_LE(peor, 2);
    EXPECT_LT(mas_de_uno, comparados / 20);
    EXPECT_GT(comparados, 43000);
}

// The grey picture against gdaldem's hill shading (Horn's slope, light 45 degrees up) of the same window, over
// Monaco and over the mountains in the north-west corner of the same tile: the picture is the shading's
// multiply layer, the difference of the rows before and after a cell against a light from the north, flat
// ground at 232, and white (the map under it left as it is) on every slope that faces the light by more than
// 23 m over the two rows (about 7 degrees here). With gdaldem's light from the north as well the two agree
// closely; with its usual light from the north-west less, and the tones differ: gdaldem's flat ground is 180
// and it whitens only a slope square to the light.
struct VentanaSombras {
    const char* nombre;
    int ancho, alto;
    std::vector<int> muestras; // row after row; -32768 voids
    float tam_celda;
};

VentanaSombras VentanaMonaco() {
    terrain_test::TMonaco monaco;
    return {"Monaco", terrain_test::TMonaco::kAncho, terrain_test::TMonaco::kAlto, monaco.muestras,
            monaco.modelo->tam_celda};
}

// Columns 0..200 and rows 60..180 of the shipped tile (as make_fixtures.sh cuts them for gdaldem).
VentanaSombras VentanaMontes() {
    Carga_Tabla_Datums();
    Tdem m;
    DString error;
    const std::string ruta = std::string(ORVAN_DATA_DIR) + "/maps/N43E007.qdem";
    EXPECT_TRUE(m.Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) << ruta << ": " << error.c_str();
    VentanaSombras v{"the mountains", 201, 121, {}, m.tam_celda};
    for (int r = 0; r < v.alto; ++r)
        for (int c = 0; c < v.ancho; ++c)
            v.muestras.push_back(int(m.Muestra(c, 60 + r, -1)));
    VaciaCacheRasterTodo();
    return v;
}

TEST_F(HillShading, TheGreyPictureFollowsGdaldemHillshade) {
    const VentanaSombras monaco = VentanaMonaco(), montes = VentanaMontes();
    struct Caso {
        const VentanaSombras* ventana;
        const char* fichero;
        const char* luz;
        double correlacion_minima;
    } casos[] = {
        {&monaco, "monaco_hillshade_north.gray", "north", 0.95},
        {&monaco, "monaco_hillshade.gray", "north-west", 0.75},
        {&montes, "alps_hillshade_north.gray", "north", 0.95},
        {&montes, "alps_hillshade.gray", "north-west", 0.75},
    };
    for (const Caso& caso : casos) {
        const VentanaSombras& v = *caso.ventana;
        const int w = v.ancho, h = v.alto;
        auto en = [&](int c, int r) { return v.muestras[size_t(r) * size_t(w) + size_t(c)]; };
        std::vector<std::vector<int>> filas(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                filas[size_t(r)][size_t(c)] = en(c, r);
        filtro.resolucion = int(v.tam_celda * 2.0f);
        TDibIG gris;
        ASSERT_TRUE(filtro.Sombras_Grises(Tile(filas), gris, 1.0));
        const std::vector<uint8_t> gdal =
            test_support::SlurpBytes(std::string(ORVAN_TEST_DATA) + "/terrain/" + caso.fichero);
        ASSERT_EQ(gdal.size(), size_t(w) * size_t(h)) << caso.fichero;
        // Pearson correlation over the interior cells away from voids; the share of white cells and the
        // mean brightness of both pictures beside it.
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        int n = 0, blancos = 0, blancos_gdal = 0;
        for (int r = 1; r < h - 1; ++r)
            for (int c = 1; c < w - 1; ++c) {
                bool vacio = false;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        vacio = vacio || en(c + dc, r + dr) == -32768;
                if (vacio) continue;
                const double x = Gris(gris, r, c), y = gdal[size_t(r) * size_t(w) + size_t(c)];
                blancos += x == 255;
                blancos_gdal += y == 255;
                sx += x;
                sy += y;
                sxx += x * x;
                syy += y * y;
                sxy += x * y;
                ++n;
            }
        ASSERT_GT(n, w * h / 2) << caso.fichero;
        const double cov = sxy / n - (sx / n) * (sy / n);
        const double correlacion = cov / std::sqrt((sxx / n - (sx / n) * (sx / n)) * (syy / n - (sy / n) * (sy / n)));
        std::cout << v.nombre << ", gdaldem's light from the " << caso.luz << ": correlation " << correlacion
                  << " over " << n << " cells; white " << 100.0 * blancos / n << " % (gdaldem "
                  << 100.0 * blancos_gdal / n << " %), mean " << sx / n << " (gdaldem " << sy / n << ")\n";
        RecordProperty(std::string(caso.fichero), std::to_string(correlacion));
        EXPECT_GT(correlacion, caso.correlacion_minima) << caso.fichero;
    }
}

} // namespace
