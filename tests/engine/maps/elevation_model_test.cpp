// The elevation model: its header and projection text, the geometry of the grid, the interpolation
// modes and missing corners, the index record, damaged input, and agreement with gdal over the SRTM
// window of Monaco (tests/data/terrain, made by make_fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/memory_file.h"
#include "engine/geodesy/datum_table.h"
#include "graphics/image_format.h"
#include "maps/elevation_model.h"
#include "terrain_fixture.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"

namespace {

using namespace terrain_test;

TEST(ElevationModel, HeaderTextsAreReadOrRefusedWithTheirMessages) {
    Carga_Tabla_Datums();
    struct Caso {
        const char* texto;
        const char* error; // null: read
    } casos[] = {
        {"NCOLS 10\nULXMAP 0\n", Tdem::kErrorFilas},
        {"NROWS\n", Tdem::kErrorLinea},
        {"NROWS 10\nNCOLS 10\nSOME KEY with several words\n; a comment\n\n", nullptr},
        {"byteorder lsbfirst\nNROWS 2\nNCOLS 2\n", nullptr},
        {"BYTEORDER X\nNROWS 2\nNCOLS 2\n", Tdem::kErrorOrden},
        {"NROWS 0x10\nNCOLS 16\n", nullptr},
        {"NROWS nan\nNCOLS 16\n", Tdem::kErrorValor},
        {"NROWS 10\nNCOLS 10\nXDIM nan\n", Tdem::kErrorValor},
        {"NROWS 10\nNCOLS 10\nULXMAP inf\n", Tdem::kErrorValor},
        {"NROWS 10\nNCOLS 10\nNODATA 1e300\n", Tdem::kErrorValor},
        {"NROWS 99999999999\nNCOLS 10\n", Tdem::kErrorValor},
        {"NROWS 2000000000\nNCOLS 2000000000\nNBITS 16\n", Tdem::kErrorTamano},
        {"NROWS 16777216\nNCOLS 16777216\nNBITS 16\n", Tdem::kErrorTamano},
        {"NROWS -5\nNCOLS 10\n", Tdem::kErrorFilas},
    };
    for (const Caso& c : casos) {
        Tdem m;
        DString error;
        EXPECT_EQ(m.Lee_Cabecera(DString(c.texto), error), c.error == nullptr) << c.texto;
        if (c.error) {
            EXPECT_EQ(std::string(error.c_str()).rfind(c.error, 0), 0u) << c.texto << " " << error.c_str();
        }
    }
    Tdem m;
    DString error;
    ASSERT_TRUE(m.Lee_Cabecera(DString("byteorder lsbfirst\nNROWS 2\nNCOLS 2\n"), error));
    EXPECT_TRUE(m.little_endian);
    ASSERT_TRUE(m.Lee_Cabecera(DString("BYTEORDER M\nNROWS 0x10\nNCOLS 16\nNBITS 16\n"), error));
    EXPECT_FALSE(m.little_endian);
    EXPECT_EQ(m.filas, 16);
    EXPECT_EQ(m.Tamanyo_Datos(), 16 * 32);
}

TEST(ElevationModel, TheBottomComesFromYllcornerOrFromTheTopAndRows) {
    Tdem m;
    DString error;
    ASSERT_TRUE(m.Lee_Cabecera(DString("NROWS 100\nNCOLS 5\nULYMAP 1000\nYDIM 10\nXDIM 10\nULXMAP 0\n"), error));
    EXPECT_DOUBLE_EQ(m.arriba, 1000.0);
    EXPECT_DOUBLE_EQ(m.abajo, 10.0);
    double x, y;
    m.Celda_a_XY(0, 0, x, y);
    EXPECT_DOUBLE_EQ(y, 1000.0);
    m.Celda_a_XY(0, 99, x, y);
    EXPECT_DOUBLE_EQ(y, 10.0);
    EXPECT_DOUBLE_EQ(m.derecha, 40.0);
    // YLLCORNER wins over ULYMAP, whatever the order.
    ASSERT_TRUE(m.Lee_Cabecera(DString("ULYMAP 5000\nNROWS 100\nNCOLS 5\nYLLCORNER 200\nYDIM 10\n"), error));
    EXPECT_DOUBLE_EQ(m.abajo, 200.0);
    EXPECT_DOUBLE_EQ(m.arriba, 1190.0);
}

TEST(ElevationModel, MetadataNeedsTheSeparatorAStepAndAKeywordProjection) {
    Carga_Tabla_Datums();
    struct Caso {
        const char* texto;
        const char* error;
    } casos[] = {
        {"NROWS 2\nNCOLS 2\n", Tdem::kErrorSeparador},
        {"|NROWS 2\nNCOLS 2\n", Tdem::kErrorSeparador},
        {"NROWS 2\nNCOLS 2\nXDIM 0\n|Projection GEOGRAPHIC\nDatum WGS84\n", Tdem::kErrorPaso},
        {"NROWS 2\nNCOLS 2\nYDIM 1e-9\n|Projection GEOGRAPHIC\nDatum WGS84\n", Tdem::kErrorPaso},
        {"NROWS 2\nNCOLS 2\n|GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\"]]\n", Tdem::kErrorPRJ},
        {"NROWS 2\nNCOLS 2\n|[\n", Tdem::kErrorPRJ},
        {"NROWS 2\nNCOLS 2\n|Projection Bonne\nDatum WGS84\n", "Error reading DEM, projection not accepted: Bonne"},
    };
    for (const Caso& c : casos) {
        Tdem m;
        DString error;
        EXPECT_FALSE(m.Abre_Con_Lector(Lector(2, 2, {1, 2, 3, 4}), DString(c.texto), error)) << c.texto;
        EXPECT_STREQ(error.c_str(), c.error) << c.texto;
        EXPECT_FALSE(m.BitsLoaded());
        EXPECT_FLOAT_EQ(m.Muestra(0, 0, 1), -1.0f); // no reader: -1
    }
}

TEST(ElevationModel, ColumnsJustOutsideReadTheEdgeAndFurtherOnesTheDefault) {
    // 3 x 3 cells of 1 degree from (10, 50) down to (12, 48).
    auto m = Modelo(3, 3, {100, 200, 300, 400, 500, 600, 700, 800, 900}, 10.0, 50.0, 1.0);
    EXPECT_NEAR(m->Altitud(Grados(10.0, 50.0), 0, -7.0f), 100.0f, 1e-3);
    EXPECT_NEAR(m->Altitud(Grados(10.5, 49.5), 0, -7.0f), 300.0f, 1e-2);
    EXPECT_NEAR(m->Altitud(Grados(9.5, 50.0), 0, -7.0f), 100.0f, 1e-3);  // column -0.5 reads column 0
    EXPECT_FLOAT_EQ(m->Altitud(Grados(8.5, 50.0), 0, -7.0f), -7.0f);     // column -1.5: the default
    EXPECT_FLOAT_EQ(m->Altitud(Grados(10.0, 45.0), 0, -7.0f), -7.0f);    // far below: the default
    EXPECT_NEAR(m->Altitud(Grados(12.0, 48.0), 0, -7.0f), 900.0f, 1e-3); // the last sample itself
    // The triangulations agree with the bilinear value on a plane.
    for (int modo = 1; modo <= 3; ++modo)
        EXPECT_NEAR(m->Altitud(Grados(10.25, 49.6), modo, -7.0f), m->Altitud(Grados(10.25, 49.6), 0, -7.0f), 0.05)
            << modo;
    EXPECT_TRUE(m->Tiene_Datos(Grados(11.0, 49.0), false, true));
    EXPECT_FALSE(m->Tiene_Datos(Grados(12.5, 49.0), false, true));
    EXPECT_TRUE(m->Tiene_Datos(Grados(12.5, 49.0), true, false)); // widened by one cell
}

TEST(ElevationModel, MissingCornersFallBackToTheirEdgeAndModeFourIsRaw) {
    // A 2 x 2 grid; -9999 marks no data.
    struct Caso {
        std::vector<int> muestras;
        float esperado;
    } casos[] = {
        {{100, 200, 300, 400}, 250.0f},   // all four: (100 + 200 + 400 + 300) / 4
        {{-9999, 200, 300, 400}, 275.0f}, // top edge is 200 alone, bottom 350
        {{100, 200, -9999, 400}, 275.0f}, // bottom edge: e2 (400) alone... e3 missing: 400; top 150
        {{-9999, -9999, -9999, -9999}, -7.0f},
    };
    for (const Caso& c : casos) {
        auto m = Modelo(2, 2, c.muestras, 0.0, 1.0, 1.0);
        EXPECT_NEAR(m->Altitud(Grados(0.5, 0.5), 0, -7.0f), c.esperado, 1e-3) << c.muestras[0] << c.muestras[2];
    }
    auto m = Modelo(2, 2, {-9999, 200, 300, 400}, 0.0, 1.0, 1.0);
    EXPECT_FLOAT_EQ(m->Altitud(Grados(0.25, 0.75), 4, -7.0f), -9999.0f); // mode 4: the raw no-data value
    EXPECT_FALSE(m->Tiene_Datos(Grados(0.1, 0.9), false, true));
    EXPECT_TRUE(m->Tiene_Datos(Grados(0.1, 0.9), false, false));
    // Big-endian samples read the same altitudes.
    auto be = Modelo(2, 2, {100, 200, 300, -5}, 0.0, 1.0, 1.0, "BYTEORDER M\n", false);
    EXPECT_FLOAT_EQ(be->Altitud(Grados(1.0, 0.0), 4, -7.0f), -5.0f);
    EXPECT_FLOAT_EQ(be->Altitud(Grados(1.0, 1.0), 4, -7.0f), 200.0f);
}

// The sample mode takes the sample nearest to the point, on a grid unlike Monaco's: one arc-second, south and
// west of the origin, big-endian, 3601 rows. Nodes take their own sample, points just short of half a step
// past a node still take it, points just past half a step the next one; a point past the grid's edge by less
// than a step takes the edge's sample. Before, the mode truncated the point's column and row: a node given as
// a geographic point (held in units of 2^-31 turn, over a step held as a float) came out a hair below its
// row and took the sample above, and every point past the middle of its cell took the one north-west.
TEST(ElevationModel, TheSampleModeTakesTheNearestSampleEvenOnTheGridsNodes) {
    constexpr int kColumnas = 5, kFilas = 3601;
    constexpr double kPaso = 1.0 / 3600.0, kLon0 = -70.25, kLat0 = -32.5;
    std::vector<int> muestras(size_t(kColumnas) * kFilas);
    auto valor = [](int c, int r) { return (r * 7 + c * 3001) % 30000 - 2000; };
    for (int r = 0; r < kFilas; ++r)
        for (int c = 0; c < kColumnas; ++c)
            muestras[size_t(r) * kColumnas + size_t(c)] = valor(c, r);
    auto m = Modelo(kColumnas, kFilas, muestras, kLon0, kLat0, kPaso, "BYTEORDER M\nNODATA -32768\n", false);
    struct Caso {
        double c, r; // fractional column and row of the point
        int ec, er;  // the nearest sample
    } casos[] = {
        {0, 0, 0, 0},
        {4, 3600, 4, 3600},
        {2, 3600, 2, 3600},
        {1, 600, 1, 600},
        {3, 1800, 3, 1800},
        {0, 3599, 0, 3599},
        {4, 1, 4, 1},
        {2.49, 1200.49, 2, 1200},
        {2.51, 1200.51, 3, 1201},
        {0.49, 3599.51, 0, 3600},
        {3.51, 0.49, 4, 0},
        {1.25, 2400.75, 1, 2401},
        {-0.4, 17, 0, 17},
        {4.4, 3600.4, 4, 3600},
        {-0.9, -0.9, 0, 0},
    };
    for (const Caso& k : casos) {
        const double lon = kLon0 + k.c * kPaso, lat = kLat0 - k.r * kPaso;
        EXPECT_EQ(m->Altitud_XY(lon, lat, Tdem::kModoMuestra, -7.0f, -1), float(valor(k.ec, k.er)))
            << k.c << " " << k.r;
        EXPECT_EQ(m->Altitud(Grados(lon, lat), Tdem::kModoMuestra, -7.0f), float(valor(k.ec, k.er)))
            << k.c << " " << k.r;
        int columna = -1, fila = -1;
        m->XY_a_Celda_Cercana(lon, lat, columna, fila);
        EXPECT_EQ(columna, k.ec) << k.c;
        EXPECT_EQ(fila, k.er) << k.r;
    }
    // A node's bilinear value is its sample; past the grid by more than a step there is none.
    EXPECT_NEAR(m->Altitud_XY(kLon0 + 2 * kPaso, kLat0 - 3600 * kPaso, Tdem::kModoBilineal, -7.0f, -1),
                float(valor(2, 3600)), 0.05);
    EXPECT_EQ(m->Altitud_XY(kLon0 - 1.5 * kPaso, kLat0, Tdem::kModoMuestra, -7.0f, -1), -7.0f);
    EXPECT_EQ(m->Altitud_XY(kLon0, kLat0 - 3601.5 * kPaso, Tdem::kModoMuestra, -7.0f, -1), -7.0f);
}

TEST(ElevationModel, IndexRecordsOfVersionsOneToThreeReadAndOthersAreRefused) {
    auto m = Modelo(3, 2, {1, 2, 3, 4, 5, 6}, 7.0, 44.0, 0.5);
    m->reservado1 = 11;
    m->reservado2 = 22;
    TFicheroZVKdatos f(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 1000);
    ASSERT_TRUE(m->Guarda_Indice(f));
    int32_t largo = 0;
    uint8_t* bytes = f.Cierra_Retornando_Ptr(largo);
    std::vector<uint8_t> registro(bytes, bytes + largo);
    std::free(bytes);

    auto lee = [](std::vector<uint8_t> b, Tdem& d) {
        TFicheroZVKdatos r(TFicheroZVK::kLee | TFicheroZVK::kBinario, b.data(), int32_t(b.size()));
        return d.Lee_Indice(r);
    };
    Tdem leido;
    ASSERT_TRUE(lee(registro, leido));
    EXPECT_EQ(leido.filas, 2);
    EXPECT_EQ(leido.columnas, 3);
    EXPECT_FLOAT_EQ(leido.paso_x, 0.5f);
    EXPECT_DOUBLE_EQ(leido.izquierda, 7.0);
    EXPECT_DOUBLE_EQ(leido.abajo, 43.5);
    EXPECT_EQ(leido.datum, m->datum);
    EXPECT_EQ(leido.reservado1, 11);
    EXPECT_EQ(leido.reservado2, 22);
    EXPECT_FALSE(leido.BitsLoaded());

    // Version 1: both reserved words absent and 0.
    std::vector<uint8_t> v1(registro.begin(), registro.end() - 8);
    v1[0] = 1;
    Tdem uno;
    ASSERT_TRUE(lee(v1, uno));
    EXPECT_EQ(uno.reservado1, 0);
    EXPECT_EQ(uno.reservado2, 0);
    std::vector<uint8_t> v4 = registro;
    v4[0] = 4;
    Tdem cuatro;
    EXPECT_FALSE(lee(v4, cuatro));
    // Cut short anywhere: refused without a crash.
    for (size_t n = 0; n + 8 < registro.size(); n += 3) {
        Tdem corto;
        EXPECT_FALSE(lee(std::vector<uint8_t>(registro.begin(), registro.begin() + long(n)), corto)) << n;
    }
    // A datum the table does not have, written by name, is refused.
    m->datum = 100000;
    TFicheroZVKdatos g(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 1000);
    ASSERT_TRUE(m->Guarda_Indice(g));
    bytes = g.Cierra_Retornando_Ptr(largo);
    std::vector<uint8_t> desconocido(bytes, bytes + largo);
    std::free(bytes);
    EXPECT_NE(std::string(desconocido.begin(), desconocido.end()).find("ErrorDatumUnknown-100000"), std::string::npos);
    Tdem otro;
    EXPECT_FALSE(lee(desconocido, otro));
}

// ---- Against gdal over the SRTM window of Monaco

TEST(ElevationModelMonaco, TheCellsOwnSampleEqualsGdallocationinfo) {
    TMonaco monaco;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/terrain/monaco_samples.txt");
    double lon, lat, valor;
    int n = 0;
    while (f >> lon >> lat >> valor) {
        ++n;
        EXPECT_FLOAT_EQ(monaco.modelo->Altitud(Grados(lon, lat), Tdem::kModoMuestra, -1.0f), float(valor))
            << lon << " " << lat;
    }
    EXPECT_EQ(n, 1000);
}

TEST(ElevationModelMonaco, BilinearAltitudesEqualAnIndependentReadingWithin1Cm) {
    TMonaco monaco;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/terrain/monaco_bilinear.txt");
    double lon, lat, valor;
    int n = 0, comparados = 0;
    while (f >> lon >> lat >> valor) {
        ++n;
        // Points next to a void are interpolated differently on purpose (the void is left out here).
        const int c = int((lon - 7.35) * 1200.0), r = int((43.80 - lat) * 1200.0);
        if (monaco.En(c, r) == -32768 || monaco.En(c + 1, r) == -32768 || monaco.En(c, r + 1) == -32768 ||
            monaco.En(c + 1, r + 1) == -32768)
            continue;
        ++comparados;
        // Asked at the projected point itself: a geographic point is held in units of 2^-31 turn (about
        // 2 cm here), which alone moves a steep slope's altitude by more than the 1 cm compared.
        EXPECT_NEAR(monaco.modelo->Altitud_XY(lon, lat, Tdem::kModoBilineal, -9999.0f, -1), valor, 0.01)
            << lon << " " << lat;
        EXPECT_NEAR(monaco.modelo->Altitud(Grados(lon, lat), Tdem::kModoBilineal, -9999.0f), valor, 0.05)
            << lon << " " << lat;
    }
    EXPECT_EQ(n, 1000);
    EXPECT_GT(comparados, 990);
}

TEST(ElevationModelMonaco, RangesAndVoidsComeFromTheSamples) {
    TMonaco monaco;
    // The cells of columns 100..139 and rows 50..89; the voids.
    monaco.CompruebaRangoYVacios(*monaco.modelo, 100, 140, 50, 90);
    EXPECT_NEAR(monaco.modelo->tam_celda, 78.0, 12.0); // 3 arc-seconds at 43.7 N: about 67 x 93 m
}

TEST(ElevationModelMonaco, ABatchOfAltitudesEqualsThePointByPointAnswers) {
    TMonaco monaco;
    // Points over the window and past its sides (half a cell, one and a half cells, far away), on its last
    // row and column and next to its voids; and two points at opposite corners, a batch whose block would
    // be far larger than it needs.
    std::vector<double> x, y;
    std::mt19937 azar(77);
    std::uniform_real_distribution<double> columna(-2.0, TMonaco::kAncho + 1.0), fila(-2.0, TMonaco::kAlto + 1.0);
    for (int i = 0; i < 5000; ++i) {
        x.push_back(7.35 + columna(azar) / 1200.0);
        y.push_back(43.80 - fila(azar) / 1200.0);
    }
    for (int r = 0; r < TMonaco::kAlto; ++r)
        for (int c = 0; c < TMonaco::kAncho; ++c)
            if (monaco.En(c, r) == -32768)
                for (double d : {-0.75, -0.25, 0.25, 0.75}) {
                    x.push_back(7.35 + (c + d) / 1200.0);
                    y.push_back(43.80 - (r - d) / 1200.0);
                }
    for (double c : {-1.5, -0.5, double(TMonaco::kAncho - 1), TMonaco::kAncho - 0.5, 900.0})
        for (double r : {-1.5, -0.5, double(TMonaco::kAlto - 1), TMonaco::kAlto - 0.5}) {
            x.push_back(7.35 + c / 1200.0);
            y.push_back(43.80 - r / 1200.0);
        }
    std::vector<double> x2{7.35, 7.35 + 240.0 / 1200.0}, y2{43.80, 43.80 - 180.0 / 1200.0};
    using Lote = std::pair<const std::vector<double>*, const std::vector<double>*>;
    for (int modo = Tdem::kModoBilineal; modo <= Tdem::kModoMuestra; ++modo)
        for (const auto& [xs, ys] : {Lote{&x, &y}, Lote{&x2, &y2}}) {
            std::vector<float> lote(xs->size());
            monaco.modelo->Altitudes_XY(xs->data(), ys->data(), xs->size(), modo, -9999.0f, lote.data());
            int distintos = 0;
            for (size_t i = 0; i < xs->size(); ++i)
                if (lote[i] != monaco.modelo->Altitud_XY((*xs)[i], (*ys)[i], modo, -9999.0f, -1) && ++distintos <= 5)
                    ADD_FAILURE() << "mode " << modo << " at " << (*xs)[i] << " " << (*ys)[i] << ": " << lote[i];
            EXPECT_EQ(distintos, 0) << "mode " << modo << ", " << xs->size() << " points";
        }
}

} // namespace
