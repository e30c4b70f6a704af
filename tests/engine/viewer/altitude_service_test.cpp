// The viewer's altitude service over the relief layers: no data without a layer, point altitudes equal to
// gdal's bilinear values over the SRTM tile of Monaco (tests/data/terrain), relief images over voids with
// their floor and retry time, vertex lists filled in time slices, and the refusals of bad requests.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/maps/terrain_fixture.h"
#include "geodesy/projection.h"
#include "graphics/dib.h"
#include "graphics/matrix.h"
#include "maps/raster_cache.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"

namespace {

using terrain_test::Grados;

// A clock that moves one millisecond at every reading.
uint32_t g_tick = 1000;
uint32_t RelojQueAvanza() {
    return g_tick++;
}

class Altitudes : public ::testing::Test {
protected:
    Altitudes() : datos(&visor) {}
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(RelojQueAvanza);
        visor.SetDatos(&datos);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().SetValorDefault("3D", "BottomAltitude3D");
    }
    TRelieve* ConRelieve(std::unique_ptr<Tdem> modelo) {
        auto* r = new TRelieve;
        r->PonModelo(std::move(modelo));
        EXPECT_TRUE(datos.Relieves().AnyadeRelieve(r, -1));
        return r;
    }
    TRelieve* Monaco() {
        terrain_test::TMonaco monaco;
        return ConRelieve(std::move(monaco.modelo));
    }
    // A view on a transverse Mercator through Monaco at 1 pixel per metre that shows something.
    void Vista() {
        TProyeccion tm;
        tm.Crea_TM(7.42);
        visor.Contexto().SetProyeccion(tm);
        visor.Actu_Rect_Datos(true, nullptr, 0);
        visor.Contexto().SetProyeccion(tm);
        visor.Contexto().CenterOn(Grados(7.42, 43.74), 1.0f);
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

TEST_F(Altitudes, WithoutReliefThereIsNoAltitudeAndThePointStays) {
    EXPECT_FALSE(visor.HasAltitudeData());
    TPuntoCoord p = Grados(7.42, 43.74);
    p.altitude = 12.5f;
    int pendiente = 0;
    EXPECT_FALSE(visor.GetAltitude(p, pendiente));
    EXPECT_FLOAT_EQ(p.altitude, 12.5f);
    EXPECT_EQ(pendiente, 0);
    TAltServer& servidor = visor;
    vector3D v(0, 0, 7);
    EXPECT_FALSE(servidor.FillAltitude(v, 0, nullptr));
    EXPECT_EQ(v.z, 7);
}

// The point altitude is the bilinear value of the four samples around the point: over the shipped tile
// (the relief file the demonstration opens, read through its cell cache) it is gdal's bilinear value at
// 30 points within 5 cm, on samples (the tile's corners and edges among them), just past them and anywhere
// (tests/data/terrain/tile_points.txt, made by gdalwarp). Before, the service answered the sample north-west
// of the point: 1246 m where the bilinear value is 1196 m.
TEST_F(Altitudes, PointAltitudesAreGdalsBilinearValuesOverTheTile) {
    Carga_Tabla_Datums();
    auto modelo = std::make_unique<Tdem>();
    DString error;
    const std::string ruta = std::string(ORVAN_DATA_DIR) + "/maps/N43E007.qdem";
    ASSERT_TRUE(modelo->Lee(TStringNomFitx(ruta.c_str()), error, nullptr)) << ruta << ": " << error.c_str();
    ConRelieve(std::move(modelo));
    Vista();
    ASSERT_TRUE(visor.HasAltitudeData());
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/terrain/tile_points.txt");
    std::string linea;
    int n = 0;
    TAltServer& servidor = visor;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        double lon, lat, cercana, bilineal;
        ASSERT_EQ(std::sscanf(linea.c_str(), "%lf %lf %lf %lf", &lon, &lat, &cercana, &bilineal), 4) << linea;
        ++n;
        // The cells come through the cache's reading thread: a point whose cell is not loaded yet answers
        // nothing, or a coarser level's value, and says so; asked again once it is there, the sample.
        TPuntoCoord p = Grados(lon, lat);
        int pendiente = 0;
        bool hay = false;
        ASSERT_TRUE(test_support::WaitUntil([&] {
            pendiente = 0;
            hay = servidor.GetAltitude(p, pendiente);
            return pendiente == 0;
        })) << linea;
        EXPECT_TRUE(hay) << linea;
        EXPECT_NEAR(p.altitude, bilineal, 0.05) << linea;
        // A point of the view's projection gets the same altitude.
        vector3D v;
        ASSERT_TRUE(visor.Contexto().ProyectaPunto(Grados(lon, lat), v));
        ASSERT_TRUE(servidor.FillAltitude(v, 0, nullptr)) << linea;
        EXPECT_NEAR(v.z, bilineal, 0.05) << linea;
    }
    EXPECT_EQ(n, 30);
    // Outside the tile: no answer, the point unchanged.
    TPuntoCoord fuera = Grados(9.0, 45.0);
    fuera.altitude = 3.0f;
    int pendiente = 0;
    EXPECT_FALSE(servidor.GetAltitude(fuera, pendiente));
    EXPECT_FLOAT_EQ(fuera.altitude, 3.0f);
    VaciaCacheRasterTodo();
}

TEST_F(Altitudes, TheGroundUnderAScreenPointOfThePlainView) {
    Monaco();
    TPuntoCoord p;
    EXPECT_FALSE(visor.GetAltitudeAtScreenPoint({400, 240}, p)); // no view yet
    Vista();
    ASSERT_TRUE(visor.GetAltitudeAtScreenPoint({400, 240}, p));
    EXPECT_LT(p.Distancia(Grados(7.42, 43.74), 1), 1.0);
    EXPECT_FLOAT_EQ(p.altitude, datos.Altura_DEM(p, false, -9999.0f, 0.0f));
    // The 3D view: a screen point in the sky has no ground.
    ASSERT_TRUE(visor.Contexto().SetCamera(2, Grados(7.42, 43.74), Grados(7.42, 43.74), 0.0f, 1.3f));
    visor.Contexto().RefreshView();
    EXPECT_FALSE(visor.GetAltitudeAtScreenPoint({400, 0}, p));
}

// A 4 x 4 grid of 0.01 degrees over Monaco with a void (NODATA) and a sample below the floor.
std::unique_ptr<Tdem> ConVacio() {
    const std::vector<int> muestras = {10, 20, 30,    40, //
                                       10, 20, -9999, 40, //
                                       10, 2,  30,    40, //
                                       10, 20, 30,    40};
    return terrain_test::Modelo(4, 4, muestras, 7.40, 43.76, 0.01);
}

TEST_F(Altitudes, AReliefImageFillsVoidsWithTheFloorAndAsksAgainLater) {
    ConRelieve(ConVacio());
    Vista();
    Config().BottomAltitude3D = 5;
    // Pixels of the area go to the projected metres of the view around the grid.
    const TProyeccion* tm = visor.Contexto().GetProyeccion();
    vector3D esquina;
    ASSERT_TRUE(tm->Proyecta(Grados(7.40, 43.76), esquina));
    TMatriz3 m;
    m.m[0][0] = 40.0;
    m.m[1][1] = -40.0;
    m.m[0][2] = esquina.x;
    m.m[1][2] = esquina.y;
    TDibIG imagen;
    uint32_t reintento = 77;
    int espaciado = 0;
    // 128 pixels of 40 m reach past the grid's east and south edges, where samples are missing.
    ASSERT_TRUE(visor.GetReliefImage(imagen, m, 128, 128, 64, 0, reintento, espaciado));
    EXPECT_GT(imagen.Width(), 1);
    EXPECT_NE(reintento, 0u);
    EXPECT_GE(int32_t(reintento - g_tick), 2900);
    EXPECT_LE(int32_t(reintento - g_tick), 3000);
    int bajos = 0;
    for (int y = 0; y < imagen.AHeight(); ++y)
        for (int x = 0; x < imagen.Width(); ++x) {
            const int v = int16_t(uint16_t(imagen.GetPixelIndex(x, y)));
            EXPECT_GE(v, 5) << x << "," << y;
            if (v == 5) ++bajos;
        }
    EXPECT_GT(bajos, 0);
    // A width and step that give no column fail.
    EXPECT_FALSE(visor.GetReliefImage(imagen, m, 1, 64, 32, 0, reintento, espaciado));
}

TEST_F(Altitudes, VertexListsAreFilledInSlicesOfAHundredMilliseconds) {
    Monaco();
    // 12-bit vertex coordinates over 0.04 degrees of the window, in the stock latitude/longitude.
    TMatriz3 m;
    m.m[0][0] = 0.04 / 4096.0;
    m.m[1][1] = 0.04 / 4096.0;
    m.m[0][2] = 7.40;
    m.m[1][2] = 43.76; // the hills above the town
    constexpr int kVertices = 10000;
    std::vector<uint8_t> v(size_t(kVertices) * 3);
    for (int k = 0; k < kVertices; ++k) {
        const int x = (k * 37) % 4096, y = (k * 91) % 4096;
        v[size_t(k) * 3] = uint8_t(x & 0xFF);
        v[size_t(k) * 3 + 1] = uint8_t((x >> 8) | ((y & 0x0F) << 4));
        v[size_t(k) * 3 + 2] = uint8_t(y >> 4);
    }
    std::vector<int16_t> alturas(kVertices, 0);
    int llamadas = 0;
    uint32_t reintento = 0;
    do {
        ASSERT_TRUE(visor.FillMeshAltitudes(kVertices, v.data(), alturas.data(), m, 0, 0, 4095, 0, reintento));
        ++llamadas;
        ASSERT_LT(llamadas, 10000);
    } while (reintento == 2);
    EXPECT_GT(llamadas, 2);
    // The last call answers 0, or a second ahead when some samples were missing.
    EXPECT_TRUE(reintento == 0 || (int32_t(reintento - g_tick) > 900 && int32_t(reintento - g_tick) <= 1000))
        << reintento;
    // Land points got their altitude; sea points stay 0 and are asked again later.
    int tierra = 0;
    for (int16_t a : alturas)
        if (a != 0) ++tierra;
    EXPECT_GT(tierra, kVertices / 2);
}

TEST_F(Altitudes, AMeshOutsideTheReliefIsMissingAndAsksAgainInASecond) {
    ConRelieve(ConVacio());
    TMatriz3 m;
    m.m[0][0] = m.m[1][1] = 1e-6;
    m.m[0][2] = 9.0;
    m.m[1][2] = 45.0;
    const uint8_t v[6] = {1, 1, 1, 2, 2, 2};
    int16_t alturas[2] = {0, 0};
    uint32_t reintento = 0;
    ASSERT_TRUE(visor.FillMeshAltitudes(2, v, alturas, m, 0, 0, 4095, 0, reintento));
    EXPECT_EQ(alturas[0], 0);
    EXPECT_GE(int32_t(reintento - g_tick), 900);
    EXPECT_LE(int32_t(reintento - g_tick), 1000);
}

} // namespace
