// Elevation files written by our writer (tools/terrain/qdem_writer.h) and read back by the engine: the
// packed tile encoder against the decoder, a "qdem" of the SRTM window of Monaco against gdal's samples,
// the demonstration relief the build makes, and the relief on screen: the cells' filtered pictures and
// the relief layer painted into a view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/idc_coord.h"
#include "graphics/color_ramp.h"
#include "graphics/image_format.h"
#include "maps/dem9.h"
#include "maps/elevation_model.h"
#include "maps/hill_shading.h"
#include "maps/map_index.h"
#include "maps/raster_cache.h"
#include "maps/relief.h"
#include "model/commands/commands.h"
#include "model/dataset/loaded_elements.h"
#include "model/interfaces/system_numbers.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "qdem_writer.h"
#include "settings/config.h"
#include "terrain_fixture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "test_support/tm_view.h"

namespace {

using namespace terrain_test;

// ---- The packed tile encoder against the engine's decoder

std::vector<int16_t> Decodifica(const std::vector<uint8_t>& flujo, int w, int h) {
    std::vector<int16_t> salida(size_t(w) * size_t(h), 12345);
    EXPECT_EQ(Descomprime_DEM9(flujo.data(), flujo.size(), w, -h, w, salida.data(), salida.size()), 1);
    return salida;
}

TEST(ElevationTileEncoder, EveryKindOfTileDecodesToItsSamples) {
    struct Caso {
        const char* nombre;
        int w, h;
        int (*muestra)(int x, int y);
    } casos[] = {
        {"zeros", 64, 64, [](int, int) { return 0; }},
        {"constant", 64, 64, [](int, int) { return 1234; }},
        {"slope", 64, 48, [](int x, int y) { return 3 * x - 7 * y; }},
        {"steps every 8", 64, 64, [](int x, int y) { return (x / 8) * 100 + y; }},
        {"voids and peaks", 40, 33, [](int x, int y) { return (x * y) % 7 == 0 ? -32768 : 32767 - x; }},
        {"alternating extremes", 16, 16, [](int x, int y) { return (x + y) % 2 ? 32767 : -32768; }},
        {"one column", 1, 20, [](int, int y) { return y * 1000 - 5000; }},
        {"one row", 37, 1, [](int x, int) { return x * x; }},
        {"odd width", 177, 5, [](int x, int y) { return int(300 * std::sin(x * 0.1) + y); }},
    };
    for (const Caso& c : casos) {
        std::vector<int16_t> datos;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                datos.push_back(int16_t(c.muestra(x, y)));
        const std::vector<uint8_t> flujo = orvan_qdem::CodificaDEM9(datos.data(), c.w, c.h, c.w);
        EXPECT_EQ(Decodifica(flujo, c.w, c.h), datos) << c.nombre;
    }
    // A tile of zeros is two bits: kind 0.
    std::vector<int16_t> ceros(64 * 64, 0);
    EXPECT_EQ(orvan_qdem::CodificaDEM9(ceros.data(), 64, 64, 64).size(), 4u);
}

TEST(ElevationTileEncoder, EveryTileOfTheMonacoWindowRoundTripsAndPacks) {
    TMonaco monaco;
    size_t bytes = 0;
    for (int y0 = 0; y0 < TMonaco::kAlto; y0 += 64)
        for (int x0 = 0; x0 < TMonaco::kAncho; x0 += 64) {
            const int w = std::min(64, TMonaco::kAncho - x0), h = std::min(64, TMonaco::kAlto - y0);
            std::vector<int16_t> datos;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    datos.push_back(int16_t(monaco.En(x0 + x, y0 + y)));
            const std::vector<uint8_t> flujo = orvan_qdem::CodificaDEM9(datos.data(), w, h, w);
            bytes += flujo.size();
            EXPECT_EQ(Decodifica(flujo, w, h), datos) << x0 << "," << y0;
        }
    // Coast, cliffs and sea: well under the 2 bytes a sample of the raw grid.
    EXPECT_LT(bytes, size_t(TMonaco::kAncho * TMonaco::kAlto));
}

// ---- A qdem of the Monaco window

orvan_qdem::TRejilla RejillaMonaco(const TMonaco& monaco) {
    orvan_qdem::TRejilla g;
    g.ancho = TMonaco::kAncho;
    g.alto = TMonaco::kAlto;
    for (int v : monaco.muestras)
        g.muestras.push_back(int16_t(v));
    return g;
}

class ElevationFiles : public test_support::TempFolderTest {
protected:
    ElevationFiles() {
        // The tint table the engine start loads (the global ramp is a rainbow until then).
        TColorVariableHipsometrico& rampa = ColoresHipsometricos();
        {
            std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
            rampa.SetDefault();
            rampa.Libera_Tablas();
        }
        const orvan_qdem::TRejilla g = RejillaMonaco(monaco);
        std::string error;
        // Cells of 64 samples: the window spans 4 x 3 cells and a pyramid of three layers.
        EXPECT_TRUE(orvan_qdem::EscribeQdem(
            P("monaco.qdem"), g, orvan_qdem::MetadatosGeograficos(g, 7.35, 43.80, 1.0 / 1200.0, -32768), error, 64))
            << error;
    }
    ~ElevationFiles() override { VaciaCacheRasterTodo(); }

    std::unique_ptr<Tdem> Abre(const char* opciones = nullptr) {
        auto m = std::make_unique<Tdem>();
        DString error;
        EXPECT_TRUE(m->LeeEx(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr, false, opciones))
            << error.c_str();
        return m;
    }

    TMonaco monaco;
};

TEST_F(ElevationFiles, TheFileOpensWithItsHeaderAndPyramid) {
    auto m = Abre();
    EXPECT_EQ(m->columnas, TMonaco::kAncho);
    EXPECT_EQ(m->filas, TMonaco::kAlto);
    EXPECT_TRUE(m->little_endian);
    EXPECT_EQ(m->nodata, -32768);
    ASSERT_NE(m->Lector(), nullptr);
    ASSERT_NE(m->Lector()->Visor(), nullptr);
    EXPECT_EQ(m->Lector()->Visor()->GetNumLevels(), 3);
    ASSERT_NE(m->Filtro(), nullptr); // the relief's colouring is attached at the open

    Tdem cabecera;
    DString error;
    ASSERT_TRUE(cabecera.Lee_Solo_Cabecera(TStringNomFitx(P("monaco.qdem").c_str()), error)) << error.c_str();
    EXPECT_FALSE(cabecera.BitsLoaded());
    EXPECT_EQ(cabecera.columnas, TMonaco::kAncho);
}

// A scanned elevation file's index entry: its grid header as the model reads it; a file of another kind
// gives no entry header.
TEST_F(ElevationFiles, TheIndexReaderGivesTheEntryTheGridHeader) {
    Tdem dem;
    DString error;
    ASSERT_TRUE(dem.Lee_Solo_Cabecera(TStringNomFitx(P("monaco.qdem").c_str()), error)) << error.c_str();
    TDemIndex entrada;
    ASSERT_TRUE(LeeCabeceraDemIndice(entrada, TStringNomFitx(P("monaco.qdem").c_str()), error)) << error.c_str();
    EXPECT_TRUE(entrada.Tiene_Cabecera());
    EXPECT_EQ(entrada.columnas, TMonaco::kAncho);
    EXPECT_EQ(entrada.filas, TMonaco::kAlto);
    EXPECT_DOUBLE_EQ(entrada.x1, dem.izquierda);
    EXPECT_DOUBLE_EQ(entrada.y1, dem.arriba);
    EXPECT_DOUBLE_EQ(entrada.x2, dem.derecha);
    EXPECT_DOUBLE_EQ(entrada.y2, dem.abajo);
    EXPECT_FLOAT_EQ(float(entrada.paso_x), dem.paso_x);
    EXPECT_FALSE(entrada.datum.IsEmpty());
    EXPECT_TRUE(entrada.Contiene(Grados(7.42, 43.73)));
    EXPECT_FALSE(entrada.Contiene(Grados(2.0, 41.0)));

    test_support::Spit(P("not_a_grid.qdem"), "not an elevation file");
    TDemIndex otra;
    EXPECT_FALSE(LeeCabeceraDemIndice(otra, TStringNomFitx(P("not_a_grid.qdem").c_str()), error));
    EXPECT_FALSE(otra.Tiene_Cabecera());
}

TEST_F(ElevationFiles, TheCellsOwnSampleEqualsGdallocationinfo) {
    auto m = Abre();
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/terrain/monaco_samples.txt");
    double lon, lat, valor;
    int n = 0;
    while (f >> lon >> lat >> valor) {
        ++n;
        EXPECT_FLOAT_EQ(m->Altitud(Grados(lon, lat), Tdem::kModoMuestra, -1.0f), float(valor)) << lon << " " << lat;
    }
    EXPECT_EQ(n, 1000);
}

TEST_F(ElevationFiles, BilinearAltitudesEqualAnIndependentReadingWithin1Cm) {
    auto m = Abre();
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/terrain/monaco_bilinear.txt");
    double lon, lat, valor;
    int comparados = 0;
    std::vector<double> xs, ys;
    while (f >> lon >> lat >> valor) {
        const int c = int((lon - 7.35) * 1200.0), r = int((43.80 - lat) * 1200.0);
        if (monaco.En(c, r) == -32768 || monaco.En(c + 1, r) == -32768 || monaco.En(c, r + 1) == -32768 ||
            monaco.En(c + 1, r + 1) == -32768)
            continue;
        ++comparados;
        EXPECT_NEAR(m->Altitud_XY(lon, lat, Tdem::kModoBilineal, -9999.0f, -1), valor, 0.01) << lon << " " << lat;
        xs.push_back(lon);
        ys.push_back(lat);
    }
    EXPECT_GT(comparados, 990);
    // The same points as one batch, its block read through the file's cells, give the same altitudes
    // (the points twelve times over: a batch dense enough for the window's block to be read whole).
    const std::vector<double> x1 = xs, y1 = ys;
    for (int k = 1; k < 12; ++k) {
        xs.insert(xs.end(), x1.begin(), x1.end());
        ys.insert(ys.end(), y1.begin(), y1.end());
    }
    std::vector<float> lote(xs.size());
    m->Altitudes_XY(xs.data(), ys.data(), xs.size(), Tdem::kModoBilineal, -9999.0f, lote.data());
    for (size_t i = 0; i < xs.size(); ++i)
        ASSERT_EQ(lote[i], m->Altitud_XY(xs[i], ys[i], Tdem::kModoBilineal, -9999.0f, -1)) << xs[i] << " " << ys[i];
}

TEST_F(ElevationFiles, RangesVoidsAndTheEdgesComeFromTheSamples) {
    auto m = Abre();
    // Columns 50..129 and rows 40..99: the rectangle crosses cell borders of the file.
    monaco.CompruebaRangoYVacios(*m, 50, 130, 40, 100);
    // The last column and row (in the narrow cells at the file's right and bottom edges).
    for (int r : {0, 100, TMonaco::kAlto - 1})
        EXPECT_FLOAT_EQ(m->Muestra(TMonaco::kAncho - 1, r, -1), float(monaco.En(TMonaco::kAncho - 1, r))) << r;
    for (int c : {0, 200, TMonaco::kAncho - 1})
        EXPECT_FLOAT_EQ(m->Muestra(c, TMonaco::kAlto - 1, -1), float(monaco.En(c, TMonaco::kAlto - 1))) << c;
    // Outside the grid the model answers its no-data value.
    EXPECT_FLOAT_EQ(m->Muestra(TMonaco::kAncho, 0, -1), -32768.0f);
}

TEST(DemonstrationRelief, TheShippedTileCoversMonacoWithTheSrtmSamples) {
    Carga_Tabla_Datums();
    const std::string ruta = std::string(ORVAN_DATA_DIR) + "/maps/N43E007.qdem";
    Tdem m;
    DString error;
    ASSERT_TRUE(m.Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) << ruta << ": " << error.c_str();
    EXPECT_EQ(m.columnas, 1201);
    EXPECT_EQ(m.filas, 1201);
    TRectCoord r;
    ASSERT_TRUE(m.Incre_Extremos(r));
    EXPECT_TRUE(r.Contiene(Grados(7.42, 43.73)));
    // The window of the fixtures starts at column 420, row 240 of the tile.
    TMonaco monaco;
    for (auto [c, r2] : {std::pair{0, 0}, {120, 90}, {240, 180}, {17, 171}, {200, 33}})
        EXPECT_FLOAT_EQ(m.Muestra(420 + c, 240 + r2, -1), float(monaco.En(c, r2))) << c << "," << r2;
    EXPECT_EQ(m.Lector()->Visor()->GetNumLevels(), 4);
    VaciaCacheRasterTodo();
}

// The point altitude over the shipped tile against gdal (tests/data/terrain/tile_points.txt): the sample
// mode gives gdallocationinfo's nearest sample exactly, the bilinear mode gdalwarp's bilinear value within
// 5 cm; on samples (the tile's corners and edges among them), past a sample to the south-east by more than
// half a cell (where the sample north-west of the point, which the sample mode answered before, is not
// the nearest) and anywhere.
TEST(DemonstrationRelief, PointAltitudesAreGdalsNearestSampleAndBilinearValue) {
    Carga_Tabla_Datums();
    const std::string ruta = std::string(ORVAN_DATA_DIR) + "/maps/N43E007.qdem";
    Tdem m;
    DString error;
    ASSERT_TRUE(m.Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) << ruta << ": " << error.c_str();
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/terrain/tile_points.txt");
    std::string linea;
    int n = 0, no_noroeste = 0;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        double lon, lat, cercana, bilineal;
        ASSERT_EQ(std::sscanf(linea.c_str(), "%lf %lf %lf %lf", &lon, &lat, &cercana, &bilineal), 4) << linea;
        ++n;
        EXPECT_EQ(m.Altitud(Grados(lon, lat), Tdem::kModoMuestra, -9999.0f), float(cercana)) << linea;
        EXPECT_NEAR(m.Altitud(Grados(lon, lat), Tdem::kModoBilineal, -9999.0f), bilineal, 0.05) << linea;
        // The sample north-west of the point, worked out in exact arithmetic.
        const int c = int(std::floor((lon - 7.0) * 1200.0 + 1e-9)), r = int(std::floor((44.0 - lat) * 1200.0 + 1e-9));
        if (m.Muestra(c, r, -1) != float(cercana)) ++no_noroeste;
    }
    EXPECT_EQ(n, 30);
    EXPECT_GE(no_noroeste, 10);
    VaciaCacheRasterTodo();
}

// Samples come through the cached reader's level walk: a caller that counts tries hears while the cell is
// not loaded (the cache's thread reads it, a coarser level may answer meanwhile) and gets the sample once it
// is; a memo given keeps the cell the samples came from; a caller that counts none gets the sample at once.
TEST(DemonstrationRelief, SamplesWalkTheCachedLevelsWithTheCellMemo) {
    Carga_Tabla_Datums();
    VaciaCacheRasterTodo();
    const std::string ruta = std::string(ORVAN_DATA_DIR) + "/maps/N43E007.qdem";
    Tdem m;
    DString error;
    ASSERT_TRUE(m.Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) << ruta << ": " << error.c_str();
    auto* cache = dynamic_cast<TVisorOrvandalFormat_Cache*>(m.Lector()->Visor());
    ASSERT_NE(cache, nullptr);
    TMonaco monaco;
    // (420 + 101, 240 + 51) of the tile is (101, 51) of the window: odd, so that no coarser level (every
    // other sample) holds it.
    {
        int niveles = 0;
        TMemoCeldaPixel memo;
        float valor = 0.0f;
        ASSERT_TRUE(test_support::WaitUntil([&] {
            valor = m.Muestra(521, 291, -1, &niveles, &memo);
            return niveles == 0;
        }));
        EXPECT_EQ(valor, float(monaco.En(101, 51)));
        ASSERT_NE(memo.celda, nullptr);
        EXPECT_EQ(memo.celda->nivel, cache->Niveles()[0].get());
        EXPECT_EQ(memo.celda->columna, 521 / cache->paso_x);
        EXPECT_EQ(memo.celda->fila, 291 / cache->paso_y);
        // The next samples of the same cell come from the memo, the cell held in use meanwhile.
        EXPECT_EQ(m.Muestra(523, 293, -1, &niveles, &memo), float(monaco.En(103, 53)));
        EXPECT_EQ(niveles, 0);
        EXPECT_GT(UsosCelda(*memo.celda), 0);
    }
    // A sample of a cell not read yet, without a try counter: read now.
    VaciaCacheRasterTodo();
    EXPECT_EQ(m.Muestra(420 + 200, 240 + 170, -1), float(monaco.En(200, 170)));
    EXPECT_EQ(m.Altitud_XY(7.0 + 620 / 1200.0, 44.0 - 410 / 1200.0, Tdem::kModoBilineal, -9999.0f, -1),
              float(monaco.En(200, 170)));
    VaciaCacheRasterTodo();
}

// The tint table the program ships (tools/terrain/make_tint_table): the stops of the ramp's class default, in
// light, greyed colours (no channel far from the others, none dark) under which the map's roads and labels
// read; the water blue, the lowland green before the heights' beige.
TEST(DemonstrationRelief, TheShippedTintTableIsMutedOnTheDefaultsStops) {
    TColorVariableHipsometrico enviada, clase;
    DString error;
    ASSERT_TRUE(
        enviada.Lee(TStringNomFitx((std::string(ORVAN_DATA_DIR) + "/defaults/default.hipcolrs").c_str()), error))
        << error.c_str();
    clase.SetDefault();
    const auto paradas = enviada.Paradas(), de_clase = clase.Paradas();
    ASSERT_EQ(paradas.size(), de_clase.size());
    for (size_t i = 0; i < paradas.size(); ++i) {
        EXPECT_EQ(paradas[i].Clave(), de_clase[i].Clave()) << i;
        const TColorIG c = paradas[i].color;
        const int alto = std::max({c.Red(), c.Green(), c.Blue()}), bajo = std::min({c.Red(), c.Green(), c.Blue()});
        // The deep sea may be darker; everything from the shallows up is light.
        if (paradas[i].Clave() >= -10.0) {
            EXPECT_GE(bajo, 150) << "stop " << paradas[i].Clave();
        }
        EXPECT_LE(alto - bajo, 70) << "stop " << paradas[i].Clave();
    }
    const TColorIG agua = enviada.ColorDeValor(0.0), costa = enviada.ColorDeValor(100.0),
                   alto = enviada.ColorDeValor(1500.0);
    EXPECT_GT(agua.Blue(), agua.Red());
    EXPECT_GT(costa.Green(), costa.Red());
    EXPECT_GT(alto.Red(), alto.Blue());
}

// ---- Menus

std::vector<int> Comandas(TElementoGPS& e, int flags) {
    TVectorComandas c;
    e.SetMenuPopup(c, EFlagsContextMenuElemGPS(flags), 0);
    std::vector<int> v;
    for (int i = 0; i < c.Count(); ++i)
        v.push_back(c[i].command);
    return v;
}

TEST(ReliefMenus, TheFlagsChooseTheReliefsCommands) {
    TRelieve relieve;
    EXPECT_EQ(Comandas(relieve, MENU_SOLO_PROPIEDADES | MENU_REDUCIDO), std::vector<int>{151});
    EXPECT_TRUE(Comandas(relieve, MENU_MINIMO).empty());
    EXPECT_EQ(Comandas(relieve, MENU_REDUCIDO), (std::vector<int>{343, 354, 157}));
    const std::vector<int> lista = Comandas(relieve, MENU_EN_LISTA);
    ASSERT_GE(lista.size(), 6u);
    EXPECT_EQ(std::vector<int>(lista.begin(), lista.begin() + 6), (std::vector<int>{157, 10, 653, 650, 10, 652}));
    const std::vector<int> sin_enviar = Comandas(relieve, MENU_SIN_ENVIAR);
    ASSERT_GE(sin_enviar.size(), 3u);
    EXPECT_EQ(std::vector<int>(sin_enviar.begin(), sin_enviar.begin() + 3), (std::vector<int>{653, 650, 10}));
    EXPECT_EQ(std::count(sin_enviar.begin(), sin_enviar.end(), 652), 0);

    TRelieves set(nullptr);
    EXPECT_EQ(Comandas(set, 0), (std::vector<int>{601, 602, 605, 151}));
}

// ---- The relief on screen

// The picture of one 64 x 64 cell at level 0 through the cached reader.
void Celda(Tdem& m, int columna, int fila, int peticion, TDibIGformat& destino) {
    TParamsSubTDib params(&destino);
    params.multithread = false;
    params.opcion_bitmap = peticion;
    EXPECT_TRUE(m.Lector()->Visor()->Lee_Zona_Ex(TRectIG(columna * 64, fila * 64, columna * 64 + 64, fila * 64 + 64),
                                                 TRectIG(0, 0, 64, 64), params))
        << params.error.c_str();
}

// The cell's samples as the 16-bit tile the filter takes.
void Tile(const TMonaco& monaco, int columna, int fila, TDibIG& t) {
    EXPECT_TRUE(t.Crea(64, -64, 16));
    for (int y = 0; y < 64; ++y) {
        auto* p = reinterpret_cast<uint16_t*>(t.GetBits() + size_t(y) * size_t(t.LineSizeBytes()));
        for (int x = 0; x < 64; ++x)
            p[x] = uint16_t(int16_t(monaco.En(columna * 64 + x, fila * 64 + y)));
    }
}

TEST_F(ElevationFiles, CellsShowTheFiltersPictureOrTheirSamples) {
    auto m = Abre();
    ASSERT_NE(m->Filtro(), nullptr);
    for (auto [c, f] : {std::pair{1, 1}, {2, 0}}) {
        TDibIG tile;
        Tile(monaco, c, f, tile);
        TDibIG color, gris;
        ASSERT_TRUE(m->Filtro()->Aplica(tile, color, nullptr, 1.0, nullptr, kFiltroPeticionColor, nullptr));
        ASSERT_TRUE(m->Filtro()->Aplica(tile, gris, nullptr, 1.0, nullptr, kFiltroPeticionSombras, nullptr));
        TDibIGformat pc, pg, crudo;
        Celda(*m, c, f, kFiltroPeticionColor, pc);
        Celda(*m, c, f, kFiltroPeticionSombras, pg);
        Celda(*m, c, f, TCeldaRaster_GENERAL::kPeticionOriginal, crudo);
        int colores = 0, grises = 0, muestras = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                colores += pc.GetPixel(x, y) != color.GetPixel(x, y);
                // The grey picture reaches the 5-6-5 target with 5 bits of red.
                grises += std::abs(pg.GetPixel(x, y).Red() - gris.GetPixel(x, y).Red()) > 7;
                muestras += int16_t(crudo.GetPixelIndex(x, y)) != monaco.En(c * 64 + x, f * 64 + y);
            }
        EXPECT_EQ(colores, 0) << c << "," << f;
        EXPECT_EQ(grises, 0) << c << "," << f;
        EXPECT_EQ(muestras, 0) << c << "," << f;
        EXPECT_EQ(pc.Bits_Per_Pixel(), 16);
    }
}

TEST_F(ElevationFiles, ANewRampRepaintsTheCellsAfterTheRefresh) {
    auto m = Abre();
    TDibIGformat antes;
    Celda(*m, 0, 0, kFiltroPeticionColor, antes);
    TColorVariableHipsometrico& rampa = ColoresHipsometricos();
    ASSERT_TRUE(rampa.Guarda(TStringNomFitx(P("guardada.hipcolrs").c_str())));
    {
        // As the ramp's settings page changes it: new stops, then the tables let go.
        std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
        rampa.SetAzulRojo();
        rampa.SetRango(0, 100);
        rampa.Libera_Tablas();
    }
    // Until the refresh the cell keeps the picture it has.
    TDibIGformat igual;
    Celda(*m, 0, 0, kFiltroPeticionColor, igual);
    EXPECT_EQ(igual.GetPixel(10, 10), antes.GetPixel(10, 10));
    m->Refresca_Relieve();
    TDibIGformat despues;
    Celda(*m, 0, 0, kFiltroPeticionColor, despues);
    int distintos = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            distintos += despues.GetPixel(x, y) != antes.GetPixel(x, y);
    DString error;
    EXPECT_TRUE(rampa.Lee(TStringNomFitx(P("guardada.hipcolrs").c_str()), error)) << error.c_str();
    {
        std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
        rampa.Libera_Tablas();
    }
    m->Refresca_Relieve();
    EXPECT_GT(distintos, 64 * 64 / 2);
}

// A 16-bit memory device with a view of Monaco: 0.01 pixel a metre, the window's centre in the middle.
struct VistaMonaco : rastertest::DispositivoDe<IDCcoord> {
    static constexpr int kLado = 240;
    explicit VistaMonaco(TColorIG fondo) : DispositivoDe(kLado, kLado, fondo) {
        EXPECT_TRUE(test_support::VistaTM(dc, Grados(7.45, 43.725), 0.01f, kLado / 2.0f, kLado / 2.0f));
        dc.BeginPaint(img, nullptr);
    }
    TColorIG En(const TPuntoCoord& p) {
        TPointIG s;
        EXPECT_TRUE(dc.GeoToScreen(p, s));
        return img.GetRasterizer()->GetPixel(s);
    }
};

TEST_F(ElevationFiles, TheReliefLayerPaintsItsColoursWhereTheModelLies) {
    TRelieve relieve;
    DString error;
    ASSERT_TRUE(relieve.Lee(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr)) << error.c_str();
    VistaMonaco vista(TColorIG(255, 255, 255));
    const TColorIG blanco = vista.img.GetRasterizer()->GetPixel(TPointIG(0, 0));
    TParamsSubTDib params;
    relieve.Pinta_Elemento(vista.dc, &params, nullptr);

    // The sea off Monaco (0 m) takes the ramp's colour of the coast level; the hills behind it
    // (about 500 m) another one; both the picture's, not the background.
    const TPuntoCoord mar = Grados(7.45, 43.70), monte = Grados(7.40, 43.76);
    ASSERT_EQ(monaco.En(int((7.45 - 7.35) * 1200), int((43.80 - 43.70) * 1200)), 0);
    const TColorIG cmar = vista.En(mar), cmonte = vista.En(monte);
    EXPECT_NE(cmar, blanco);
    EXPECT_NE(cmonte, blanco);
    EXPECT_NE(cmar, cmonte);
    EXPECT_GT(cmar.Blue(), cmar.Green());                                              // water blue
    EXPECT_GT(cmonte.Green(), cmonte.Blue()) << cmonte.Red() << " " << cmonte.Green(); // green to yellow on land
    // Outside the model's extent nothing is painted.
    EXPECT_EQ(vista.En(Grados(7.30, 43.725)), blanco);
    EXPECT_EQ(vista.En(Grados(7.45, 43.62)), blanco);
}

// The screen's pixels after the relief painted once more on a cleared screen.
std::vector<uint16_t> PintaDeNuevo(TRelieve& relieve, VistaMonaco& vista, TParamsSubTDib& params) {
    vista.img.GetRasterizer()->Clear(TColorIG(255, 255, 255));
    relieve.Pinta_Elemento(vista.dc, &params, nullptr);
    std::vector<uint16_t> pixeles;
    for (int y = 0; y < VistaMonaco::kLado; ++y)
        for (int x = 0; x < VistaMonaco::kLado; ++x)
            pixeles.push_back(vista.img.GetRasterizer()->GetPixel(TPointIG(x, y)).Col16bits_565());
    return pixeles;
}

// The live view (a TLecturaEnFondo held) does not read a wide view's many cells before its frame shows: the
// relief is left out (what lies below shows) and counts as pending while the cell cache's thread reads them, and
// a paint once they are there shows the picture a paint that read them at once shows. A view of a few cells is
// read at once, live or not. A wide view once read and shaded tens of cells on the spot: seconds of frozen
// screen on a loaded device.
TEST_F(ElevationFiles, TheLiveViewReadsAWideViewsReliefInTheBackground) {
    TRelieve relieve;
    DString error;
    ASSERT_TRUE(relieve.Lee(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr)) << error.c_str();
    VistaMonaco vista(TColorIG(255, 255, 255)); // the whole model: 4 x 3 cells
    TParamsSubTDib color;
    const auto completa = PintaDeNuevo(relieve, vista, color);
    ASSERT_EQ(relieve.PinturasHechas(), 1);
    const uint16_t blanco = TColorIG(255, 255, 255).Col16bits_565();
    ASSERT_NE(std::count(completa.begin(), completa.end(), blanco), std::ptrdiff_t(completa.size()));

    {
        TRelieve::TLecturaEnFondo en_vivo;
        // The cells emptied from the cache: a read the cache's thread still finishes (a neighbour read ahead
        // by the paint before) may put some back, and then the cells are there: emptied again once it is done.
        std::vector<uint16_t> primera;
        int hechas = relieve.PinturasHechas();
        for (int vez = 0; vez < 5; ++vez) {
            ASSERT_TRUE(test_support::WaitUntil([] { return TRelieve::PinturasPendientes() == 0; }));
            VaciaCacheRasterTodo();
            relieve.RefrescaRelieve(); // the kept picture goes too
            hechas = relieve.PinturasHechas();
            primera = PintaDeNuevo(relieve, vista, color);
            if (TRelieve::PinturasPendientes() == 1) break;
        }
        EXPECT_EQ(std::count(primera.begin(), primera.end(), blanco), std::ptrdiff_t(primera.size()))
            << "the relief is left out while its cells are read";
        EXPECT_EQ(TRelieve::PinturasPendientes(), 1);
        EXPECT_EQ(relieve.PinturasHechas(), hechas);
        std::vector<uint16_t> luego;
        ASSERT_TRUE(test_support::WaitUntil([&] {
            luego = PintaDeNuevo(relieve, vista, color);
            return TRelieve::PinturasPendientes() == 0;
        })) << "the cells never came";
        EXPECT_EQ(luego, completa);
        EXPECT_EQ(relieve.PinturasHechas(), hechas + 1);

        // A few cells (a view of the harbour) are read at once.
        VaciaCacheRasterTodo();
        ASSERT_TRUE(test_support::VistaTM(vista.dc, Grados(7.42, 43.735), 0.2f, VistaMonaco::kLado / 2.0f,
                                          VistaMonaco::kLado / 2.0f));
        const auto cerca = PintaDeNuevo(relieve, vista, color);
        EXPECT_EQ(relieve.PinturasHechas(), hechas + 2);
        EXPECT_EQ(TRelieve::PinturasPendientes(), 0);
        EXPECT_NE(std::count(cerca.begin(), cerca.end(), blanco), std::ptrdiff_t(cerca.size()));
    }
}

// A repaint of the same view (only the position or an overlay moved) draws the picture it kept, pixel for
// pixel what a fresh one gives; whatever changes the picture (the view, a setting the filters read, the
// light, the ramp, a refresh of the model's pictures) has it made again.
TEST_F(ElevationFiles, TheReliefPictureIsMadeAgainOnlyWhenWhatItShowsChanges) {
    TRelieve relieve;
    DString error;
    ASSERT_TRUE(relieve.Lee(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr)) << error.c_str();
    VistaMonaco vista(TColorIG(255, 255, 255));
    TParamsSubTDib color;
    TParamsSubTDib sombras;
    sombras.opcion_bitmap = kFiltroPeticionSombras;
    auto pinta_sombras = [&] {
        relieve.opacidad = TRasterizerZVK16::kAlphaMultiplica;
        auto p = PintaDeNuevo(relieve, vista, sombras);
        relieve.opacidad = 255;
        return p;
    };

    const auto primera = PintaDeNuevo(relieve, vista, color);
    EXPECT_EQ(relieve.PinturasHechas(), 1);
    EXPECT_EQ(PintaDeNuevo(relieve, vista, color), primera);
    EXPECT_EQ(relieve.PinturasHechas(), 1);
    // The shading pass keeps its own picture beside the colours.
    const auto gris = pinta_sombras();
    EXPECT_EQ(relieve.PinturasHechas(), 2);
    EXPECT_EQ(pinta_sombras(), gris);
    EXPECT_EQ(PintaDeNuevo(relieve, vista, color), primera);
    EXPECT_EQ(relieve.PinturasHechas(), 2);

    // The shading's direction: a new grey picture, and the first again once the setting is back.
    TConfig& c = Config();
    const int direccion = c.Sombreado_Todo_DEM;
    c.Sombreado_Todo_DEM = direccion == 1 ? 2 : 1;
    EXPECT_NE(pinta_sombras(), gris);
    EXPECT_EQ(relieve.PinturasHechas(), 3);
    c.Sombreado_Todo_DEM = direccion;
    EXPECT_EQ(pinta_sombras(), gris);
    EXPECT_EQ(relieve.PinturasHechas(), 4);

    // The night darkens the colours.
    c.Vision_Nocturna = 1;
    EXPECT_NE(PintaDeNuevo(relieve, vista, color), primera);
    EXPECT_EQ(relieve.PinturasHechas(), 5);
    c.Vision_Nocturna = 0;
    EXPECT_EQ(PintaDeNuevo(relieve, vista, color), primera);
    EXPECT_EQ(relieve.PinturasHechas(), 6);

    // A change of the ramp, and the refresh of the model's pictures that follows it.
    {
        TColorVariableHipsometrico& rampa = ColoresHipsometricos();
        std::lock_guard<std::recursive_mutex> bloqueo(rampa.Bloqueo());
        rampa.Libera_Tablas();
    }
    PintaDeNuevo(relieve, vista, color);
    EXPECT_EQ(relieve.PinturasHechas(), 7);
    relieve.RefrescaRelieve();
    EXPECT_EQ(PintaDeNuevo(relieve, vista, color), primera);
    EXPECT_EQ(relieve.PinturasHechas(), 8);

    // Another scale shows other cells at another size.
    ASSERT_TRUE(test_support::VistaTM(vista.dc, Grados(7.45, 43.725), 0.02f, VistaMonaco::kLado / 2.0f,
                                      VistaMonaco::kLado / 2.0f));
    EXPECT_NE(PintaDeNuevo(relieve, vista, color), primera);
    EXPECT_EQ(relieve.PinturasHechas(), 9);
    PintaDeNuevo(relieve, vista, color);
    EXPECT_EQ(relieve.PinturasHechas(), 9);
}

TEST_F(ElevationFiles, TheReliefIsCalibratedOnItsGrid) {
    TRelieve relieve;
    DString error;
    ASSERT_TRUE(relieve.Lee(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr)) << error.c_str();
    EXPECT_EQ(relieve.ancho, TMonaco::kAncho);
    EXPECT_EQ(relieve.alto, TMonaco::kAlto);
    ASSERT_EQ(relieve.puntos.size(), 3u);
    EXPECT_EQ(relieve.puntos[0].pixel_x, 24.0f);
    EXPECT_EQ(relieve.puntos[1].pixel_y, 162.0f);
    EXPECT_STREQ(relieve.fichero_bitmap.c_str(), P("monaco.qdem").c_str());
    // Any sample's place maps back onto its cell.
    for (auto [c, f] : {std::pair{0, 0}, {120, 90}, {240, 180}, {7, 170}}) {
        double pixel[2];
        ASSERT_TRUE(relieve.Coord_A_Pixel(TPuntoCoordE(Grados(7.35 + c / 1200.0, 43.80 - f / 1200.0)), pixel, -1));
        EXPECT_NEAR(pixel[0], c, 0.05) << c << "," << f;
        EXPECT_NEAR(pixel[1], f, 0.05) << c << "," << f;
    }
}

TEST_F(ElevationFiles, TheReliefsPropertiesComeFromItsFileAndGrid) {
    TRelieve relieve;
    DString error;
    ASSERT_TRUE(relieve.Lee(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr)) << error.c_str();
    TParamsRetValCampo params;
    struct Caso {
        int campo;
        const char* texto;
    } casos[] = {{1601, "monaco.qdem"}, {813, "241 x 181"}, {814, "16"}, {1603, "181"}, {1604, "241"}};
    for (const Caso& c : casos) {
        TValCampo v;
        ASSERT_TRUE(relieve.Retorna_Val_Campo_Global2(TEnumCampo(c.campo), v, params)) << c.campo;
        EXPECT_STREQ(v.texto.c_str(), c.texto) << c.campo;
    }
    TValCampo datum;
    ASSERT_TRUE(relieve.Retorna_Val_Campo_Global2(TEnumCampo(816), datum, params));
    EXPECT_NE(std::string(datum.texto.c_str()).find("84"), std::string::npos) << datum.texto.c_str();
    TValCampo celda;
    ASSERT_TRUE(relieve.Retorna_Val_Campo_Global2(TEnumCampo(1602), celda, params));
    EXPECT_NE(std::string(celda.texto.c_str()).find(" x "), std::string::npos);

    TRelieve vacio;
    TCampos campos;
    vacio.Obten_Campos_Props(campos);
    EXPECT_EQ(campos.Count(), 1);
}

TEST_F(ElevationFiles, TheShadingPassMultipliesItsGreyIntoWhatLiesBelow) {
    TRelieve relieve;
    DString error;
    ASSERT_TRUE(relieve.Lee(TStringNomFitx(P("monaco.qdem").c_str()), error, nullptr)) << error.c_str();
    VistaMonaco vista(TColorIG(255, 255, 255));
    TParamsSubTDib params;
    params.opcion_bitmap = kFiltroPeticionSombras;
    relieve.opacidad = TRasterizerZVK16::kAlphaMultiplica;
    relieve.Pinta_Elemento(vista.dc, &params, nullptr);
    // Flat sea: white x 232 / 256 (in 5-6-5 levels); slopes differ from it.
    const TColorIG mar = vista.En(Grados(7.45, 43.70));
    EXPECT_NEAR(mar.Red(), 232, 8);
    EXPECT_EQ(mar.Red(), mar.Blue());
    int grises = 0;
    for (int y = 0; y < VistaMonaco::kLado; ++y)
        for (int x = 0; x < VistaMonaco::kLado; ++x) {
            const TColorIG c = vista.img.GetRasterizer()->GetPixel(TPointIG(x, y));
            if (c.Red() < 200) ++grises;
        }
    EXPECT_GT(grises, 100); // the hills' slopes facing away are darker
}

} // namespace
