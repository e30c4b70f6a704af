// Tests of a map's calibration: which control points count, the fit the number of points and the
// transformation kind choose, refused fits, the automatic UTM zone, the calibration offset, the
// resolution of a world map, the border's intermediate points and frame calibrations.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geodesy/datum_table.h"
#include "geodesy/datums.h"
#include "geodesy/projection.h"
#include "maps/map.h"

namespace {

// Longitude goes in x and latitude in y, both in degrees. Only the pixel, the coordinate kind and
// its two values are set here; everything else in the point keeps its default.
TPuntoCalibracion Punto(double px, double py, double lon, double lat) {
    TPuntoCalibracion p;
    p.pixel_x = float(px);
    p.pixel_y = float(py);
    p.coord.kind = kTipoGrados;
    p.coord.x = lon;
    p.coord.y = lat;
    return p;
}

class MapCalibration : public ::testing::Test {
protected:
    // Runs before each test, so the datum table is loaded before a coordinate is projected or
    // DatumPorIndice is read.
    void SetUp() override { Carga_Tabla_Datums(); }

    // A map in the projection with these points, checked and fitted.
    bool Calibra(TMapa& m, int proyeccion, std::vector<TPuntoCalibracion> puntos, int kind = 0) {
        // An EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns bool.
        EXPECT_TRUE(m.proyeccion.Crea_Por_Id(proyeccion));
        m.puntos = std::move(puntos);
        m.tipo_transformacion = kind;
        DString e;
        // The check must come first, and && skips the fit when it refuses the points. On success
        // the tests read proy_x and proy_y back from m.puntos.
        return m.Verifica_Calibracion(e) && m.Calcula_Matriz();
    }
};

TEST_F(MapCalibration, APointCountsWhenInUseAndNoPixelBelowMinusHalf) {
    struct Caso {
        float x, y;
        int32_t en_uso;
        bool usable;
    } casos[] = {{-0.4f, 10, 1, true}, {-0.6f, 10, 1, false}, {10, -0.6f, 1, false}, {3, 4, 0, false}};
    // The two -0.6 cases fail one axis at a time. The last has good pixels and fails only through
    // en_uso.
    for (const Caso& c : casos) {
        TPuntoCalibracion p;
        p.pixel_x = c.x;
        p.pixel_y = c.y;
        p.en_uso = c.en_uso;
        EXPECT_EQ(p.Usable(), c.usable) << c.x << "," << c.y;
    }
}

TEST_F(MapCalibration, TwoPointsOnALatLongMapScaleEachAxisAndOnUTMMakeASimilarity) {
    TMapa geo;
    ASSERT_TRUE(Calibra(geo, kProyLatLon, {Punto(0, 0, 2.0, 42.0), Punto(1000, 500, 3.0, 41.0)}));
    EXPECT_EQ(geo.tipo_transformacion, 1);
    EXPECT_EQ(geo.matriz.m[0][1], 0.0);
    EXPECT_EQ(geo.matriz.m[1][0], 0.0);
    // One degree covers 1000 pixels across but 500 down, hence the ratio of 2. Latitude falls as
    // pixel y grows, so the signs differ and fabs is needed.
    EXPECT_NEAR(std::fabs(geo.matriz.m[0][0] / geo.matriz.m[1][1]), 2.0, 1e-9);

    TMapa utm;
    ASSERT_TRUE(Calibra(utm, kProyUTM, {Punto(0, 0, 2.0, 42.0), Punto(1000, 800, 2.01, 41.99)}));
    EXPECT_EQ(utm.tipo_transformacion, 0);
    EXPECT_NEAR(utm.matriz.m[0][0], utm.matriz.m[1][1], 1e-12);
    // Equal diagonal terms with opposite off-diagonal ones mean a rotation with a single scale for
    // both axes.
    EXPECT_NEAR(utm.matriz.m[0][1], -utm.matriz.m[1][0], 1e-12);
    double px[2];
    ASSERT_TRUE(utm.Proyectado_A_Pixel(utm.puntos[1].proy_x, utm.puntos[1].proy_y, px));
    // The first point's pixel is (0, 0), so this compares the distance between the points, about
    // 1280.6 pixels, and not the direction.
    EXPECT_NEAR(std::hypot(px[0], px[1]), std::hypot(1000.0, 800.0), 1e-6);
}

TEST_F(MapCalibration, ThreeCollinearPointsFallBackToTheFirstTwo) {
    TMapa dos, tres;
    ASSERT_TRUE(Calibra(dos, kProyUTM, {Punto(0, 0, 2.0, 42.0), Punto(100, 100, 2.01, 41.99)}));
    // An affine transform needs three points off a single line. These pixels all lie on the
    // diagonal, so the result must equal the fit of the first two points alone.
    ASSERT_TRUE(
        Calibra(tres, kProyUTM, {Punto(0, 0, 2.0, 42.0), Punto(100, 100, 2.01, 41.99), Punto(200, 200, 2.02, 41.98)}));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(tres.matriz.m[i][j], dos.matriz.m[i][j], 1e-9) << i << j;
}

TEST_F(MapCalibration, FourPointsOfKindTwoAreProjectiveAndFiveAreAnAffineLeastSquaresFit) {
    TMapa cuatro;
    // The last two corners, at heights 900 and 1000, break the parallelogram an affine transform
    // would give. A projective one has eight unknowns, and four points give eight equations, so
    // each corner can land on its pixel.
    ASSERT_TRUE(Calibra(
        cuatro, kProyUTM,
        {Punto(0, 0, 2.0, 42.0), Punto(1000, 0, 2.1, 42.0), Punto(1000, 900, 2.1, 41.9), Punto(0, 1000, 2.0, 41.9)},
        2));
    EXPECT_TRUE(cuatro.matriz.projective);
    for (const TPuntoCalibracion& p : cuatro.puntos) {
        double px[2];
        ASSERT_TRUE(cuatro.Proyectado_A_Pixel(p.proy_x, p.proy_y, px));
        EXPECT_NEAR(px[0], p.pixel_x, 1e-3);
        EXPECT_NEAR(px[1], p.pixel_y, 1e-3);
    }
    // Five points that one affine transform carries exactly: the least-squares fit finds it.
    TMapa cinco;
    // Kind 2 is asked for again, yet the fifth point rules out the projective form. Both axes run
    // at 0.1 degree per 1000 pixels, so 2.05, 41.95 falls at pixel 500, 500.
    ASSERT_TRUE(Calibra(cinco, kProyLatLon,
                        {Punto(0, 0, 2.0, 42.0), Punto(1000, 0, 2.1, 42.0), Punto(1000, 1000, 2.1, 41.9),
                         Punto(0, 1000, 2.0, 41.9), Punto(500, 500, 2.05, 41.95)},
                        2));
    EXPECT_FALSE(cinco.matriz.projective);
    double px[2];
    ASSERT_TRUE(cinco.Proyectado_A_Pixel(cinco.puntos[4].proy_x, cinco.puntos[4].proy_y, px));
    EXPECT_NEAR(px[0], 500.0, 1e-6);
    EXPECT_NEAR(px[1], 500.0, 1e-6);
}

TEST_F(MapCalibration, DuplicatePointsFailTheFitAndLeaveTheMatricesAsTheyWere) {
    TMapa m;
    ASSERT_TRUE(Calibra(m, kProyUTM, {Punto(0, 0, 2.0, 42.0), Punto(100, 100, 2.01, 41.99)}));
    const TMatriz3 antes = m.matriz;
    m.puntos = {Punto(10, 10, 2.0, 42.0), Punto(10, 10, 2.0, 42.0), Punto(10, 10, 2.0, 42.0), Punto(10, 10, 2.0, 42.0)};
    DString e;
    // Four identical points pass the check; it is the fit that refuses them.
    ASSERT_TRUE(m.Verifica_Calibracion(e));
    EXPECT_FALSE(m.Calcula_Matriz());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Exact equality, since a failed fit must not write to the matrix at all.
            EXPECT_EQ(m.matriz.m[i][j], antes.m[i][j]);
            EXPECT_TRUE(std::isfinite(m.matriz_inversa.m[i][j]));
        }
    // Non-numbers in a point never reach the matrix either.
    m.puntos = {Punto(NAN, 0, 2.0, 42.0), Punto(100, 100, 2.01, 41.99)};
    m.puntos[0].proy_x = NAN;
    m.modo_coordenadas = 1;
    EXPECT_FALSE(m.Calcula_Matriz());
}

TEST_F(MapCalibration, AUTMMapWithoutZoneTakesTheZoneOfItsMeanPoint) {
    TMapa m;
    ASSERT_TRUE(m.proyeccion.Crea_Por_Id(kProyUTM));
    const char sin_zona[2] = {0, 0};
    m.proyeccion.SetZona(sin_zona);
    m.puntos = {Punto(0, 0, 7.0, 43.8), Punto(100, 100, 8.0, 43.7)};
    DString e;
    // The check alone assigns the zone; no matrix is computed in this test.
    ASSERT_TRUE(m.Verifica_Calibracion(e)) << e.c_str();
    char zona[2] = {0, 0};
    m.proyeccion.GetZona(zona);
    // The mean longitude is 7.5, and floor((7.5 + 180) / 6) + 1 is 32.
    EXPECT_EQ(int(zona[0]), 32);
}

TEST_F(MapCalibration, TheOffsetShiftsTheFitButNotTheConversions) {
    TMapa m;
    // Set before Calibra, because the fit takes the offset in.
    m.offset_x = 100.0;
    m.offset_y = 200.0;
    ASSERT_TRUE(Calibra(m, kProyUTM, {Punto(0, 0, 2.0, 42.0), Punto(1000, 1000, 2.01, 41.99)}));
    double px[2];
    ASSERT_TRUE(m.Proyectado_A_Pixel(m.puntos[1].proy_x + 100.0, m.puntos[1].proy_y + 200.0, px));
    EXPECT_NEAR(px[0], 1000.0, 1e-6);
    EXPECT_NEAR(px[1], 1000.0, 1e-6);
    // A point converted as the projection gives it lands offset / scale away from its calibrated pixel.
    ASSERT_TRUE(m.Coord_A_Pixel(m.puntos[1].coord, px, m.datum));
    // The scale is roughly one metre a pixel and the offset about 224 metres long, so the real
    // shift is far above this bound.
    EXPECT_GT(std::hypot(px[0] - 1000.0, px[1] - 1000.0), 1.0);
}

TEST_F(MapCalibration, AWorldMapHasHalfTheEquatorBetweenLongitudesMinusAndPlusNinety) {
    TMapa m;
    m.ancho = 3600;
    m.alto = 1800;
    ASSERT_TRUE(Calibra(m, kProyLatLon, {Punto(0, 0, -180.0, 90.0), Punto(3600, 1800, 180.0, -90.0)}));
    EXPECT_TRUE(m.Es_Mundo());
    const double a = DatumPorIndice(0).a;
    // At 0.1 degree a pixel, the 180 degrees span 1800 pixels, and half the equator measures pi *
    // a metres. Dividing by the expected value makes the tolerance relative.
    EXPECT_NEAR(m.Calcula_PixelsPorMetro(0) / (1800.0 / (M_PI * a)), 1.0, 1e-6);
    EXPECT_LT(m.pixeles_por_metro, 0.0f) << "a world map's resolution is not cached";
}

TEST_F(MapCalibration, ABorderEdgeOfAThousandKilometresGetsFourIntermediatePoints) {
    TMapa m;
    m.ancho = 1000;
    m.alto = 100;
    // 0.01 degree a pixel on the equator: 900 pixels are 9 degrees, just over 1000 km.
    ASSERT_TRUE(Calibra(m, kProyLatLon, {Punto(0, 0, 0.0, 0.5), Punto(1000, 100, 10.0, -0.5)}));
    m.borde_pixels = {vector2D(0, 50), vector2D(900, 50)};
    m.Borde_Coords_Desde_Pixels();
    // Two ends plus four intermediate points: five steps of 1.8 degrees, at longitudes 0, 1.8,
    // 3.6, 5.4, 7.2 and 9.
    ASSERT_EQ(m.borde_coords.puntos.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(m.borde_coords.puntos[i].Longitud(), 9.0 * i / 5.0, 1e-6) << i;
}

TEST_F(MapCalibration, ARectangleFramedIntoASquareKeepsItsProportions) {
    TProyeccion utm;
    ASSERT_TRUE(utm.Crea_Por_Id(kProyUTM));
    const char zona[2] = {31, 'T'};
    utm.SetZona(zona);
    TPuntoCoordE a, b;
    a.kind = b.kind = kTipoUTM;
    a.zone = b.zone = 31;
    a.band = b.band = 'T';
    a.x = 500000.0;
    a.y = 4500000.0;
    b.x = 502000.0;
    b.y = 4501000.0;
    TMapa m;
    // The corners are 2000 by 1000 metres apart. Fitting the width into 1000 pixels gives 2 metres
    // a pixel, so the height comes to 500 and not the 1000 passed in.
    ASSERT_TRUE(m.Calibra_Rectangulo(a, b, 1000, 1000, &utm));
    EXPECT_EQ(m.ancho, 1000);
    EXPECT_EQ(m.alto, 500);
    EXPECT_TRUE(m.mapa_blanco);
    EXPECT_TRUE(m.Es_Vacio());
}

} // namespace
