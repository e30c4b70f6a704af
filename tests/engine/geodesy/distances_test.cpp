// Distances and bearings: each method on its own examples, the unset and far-apart answers, and the
// ellipsoid and sphere methods against GeodSolve's exact geodesics within their stated accuracy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "datum_table.h"
#include "geodesy/distances.h"
#include "geodesy/great_circle.h"
#include "test_points.h"
#include "test_support/fixture_table.h"

using geodesy_test::Grados;
using geodesy_test::Punto;

TEST(Distances, MethodExamples) {
    Carga_Tabla_Datums();
    EXPECT_NEAR(Distancia_Grados(Grados(0, 0), Grados(1, 1), kDistanciaRapida), 189031.4, 0.1);
    EXPECT_NEAR(Distancia_Grados(Grados(0, 60), Grados(1, 60), kDistanciaPlana), 55597.46, 0.01);
    EXPECT_NEAR(Distancia_Grados(Grados(1, 60), Grados(0, 60), kDistanciaPlana), 55597.46, 0.01);
    EXPECT_EQ(Distancia_Grados(Grados(3, 40), Grados(3, 40), kDistanciaCirculoMaximo), 0.0);
    // Five metres apart: the great circle hands over to the flat method.
    TPuntoReal a = Grados(3, 40), b = Grados(3, 40 + 5 / 111194.92664455874);
    EXPECT_DOUBLE_EQ(Distancia_Grados(a, b, kDistanciaCirculoMaximo), Distancia_Grados(a, b, kDistanciaPlana));
    EXPECT_EQ(Distancia_Grados(a, b, 9), 0.0);
}

TEST(Distances, UnsetPointsAndFarApartEstimates) {
    Carga_Tabla_Datums();
    TPuntoCoord vacio, p = Punto(2, 41);
    for (int m = 1; m <= 5; ++m) {
        EXPECT_EQ(p.Distancia(vacio, m), -1.0) << m;
        EXPECT_EQ(vacio.Distancia(p, m), -1.0) << m;
    }
    EXPECT_EQ(p.Distancia_Aprox(p), 0);
    EXPECT_EQ(p.Distancia_Aprox(Punto(2, 44)), -1);
    int32_t aprox = p.Distancia_Aprox(Punto(2, 41.01));
    EXPECT_NEAR(aprox, 1112, 15);
}

TEST(Distances, UTMPlaneAcrossZones) {
    Carga_Tabla_Datums();
    TPuntoCoord a = Punto(5.99, 45), b = Punto(6.01, 45);
    double plano = a.Distancia(b, kDistanciaUTM);
    EXPECT_NEAR(plano, a.Distancia(b, kDistanciaCirculoMaximo), 0.01 * plano);
    TPuntoCoord lejos = Punto(30, 45);
    double d = a.Distancia(lejos, kDistanciaUTM);
    EXPECT_NEAR(d, a.Distancia(lejos, kDistanciaCirculoMaximo2), 0.01);
    // Grid north is not true north 3 degrees off the central meridian: the vector turns, its
    // length stays the plane distance.
    vector2D v;
    ASSERT_TRUE(a.Vector_UTM(b, v));
    EXPECT_NEAR(std::hypot(v.x, v.y), plano, 0.01);
    EXPECT_GT(v.y, 50);
    EXPECT_FALSE(a.Vector_UTM(TPuntoCoord(), v));
    EXPECT_EQ(v.x, 0.0);
}

TEST(Distances, SlantDistanceIgnoresMissingAltitudes) {
    TPuntoCoord a = Punto(0, 0, 300), b = Punto(0, 0, -9999);
    EXPECT_FLOAT_EQ(a.Distancia_3D(b, 400), 500.0f);
    EXPECT_FLOAT_EQ(a.Distancia_3D(Punto(0, 0, 0), 400), 500.0f);
}

TEST(Distances, EllipsoidAndSphereAgreeWithGeodSolve) {
    Carga_Tabla_Datums();
    int casos = 0;
    for (const test_support::TableLine& l : test_support::ReadTable("projections/geodesics.txt")) {
        ASSERT_EQ(l.fields.size(), 6u) << l.text;
        const double lat1 = l.Number(0), lon1 = l.Number(1), lat2 = l.Number(2), lon2 = l.Number(3), s12 = l.Number(4),
                     azi1 = l.Number(5);
        TPuntoReal a = Grados(lon1, lat1), b = Grados(lon2, lat2);
        // The first-order ellipsoid method: within 0.015%.
        EXPECT_NEAR(Distancia_Grados(a, b, kDistanciaElipsoide), s12, 1.5e-4 * s12 + 0.01) << lat1 << "," << lon1;
        // The sphere: within 0.6%.
        EXPECT_NEAR(Distancia_Grados(a, b, kDistanciaCirculoMaximo), s12, 6e-3 * s12) << lat1 << "," << lon1;
        double az;
        ASSERT_TRUE(Distancia_Elipsoide(a, b, az));
        double esperado = std::fmod(azi1 + 360.0, 360.0);
        if (esperado == 0) esperado = 360;
        // The azimuth: within a hundredth of a degree up to 1000 km, a tenth beyond.
        EXPECT_NEAR(az * 57.29577951308232, esperado, s12 < 1e6 ? 0.01 : 0.1) << lat1 << "," << lon1;
        EXPECT_GT(az, 0);
        EXPECT_LE(az, 2 * M_PI);
        ++casos;
    }
    EXPECT_EQ(casos, 12);
}

TEST(Bearings, PlaneAndEllipsoid) {
    Carga_Tabla_Datums();
    TPuntoCoord p = Punto(5, 45);
    EXPECT_EQ(p.Rumbo(p, true), -1.0f);
    EXPECT_NEAR(p.Rumbo(Punto(6, 45), true), M_PI / 2, 1e-6);
    EXPECT_NEAR(p.Rumbo(Punto(4, 45), true), 3 * M_PI / 2, 1e-6);
    EXPECT_NEAR(p.Rumbo(Punto(5, 44), true), M_PI, 1e-6);
    EXPECT_FLOAT_EQ(p.Rumbo(Punto(5, 46), false), static_cast<float>(2 * M_PI));
    EXPECT_NEAR(p.Rumbo(Punto(5, 44), false), M_PI, 1e-6);
    EXPECT_EQ(p.Rumbo(TPuntoCoord(), false), -1.0f);

    EXPECT_EQ(Rumbo_Plano(vector3D(0, 0, 0), vector3D(0.05, 0.02, 0)), 0.0f);
    EXPECT_NEAR(Rumbo_Plano(vector3D(0, 0, 0), vector3D(-10, 0, 0)), -M_PI / 2, 1e-6);
    EXPECT_NEAR(Rumbo_Plano(vector3D(0, 0, 0), vector3D(0, -10, 0)), M_PI, 1e-6);
}

TEST(Bearings, PointsAlongACourse) {
    TPuntoCoord origen = Punto(0, 0), r;
    origen.Punto_Por_Rumbo_Distancia(r, 0.0, 1000.0);
    EXPECT_NEAR(r.Latitud(), 0.008993, 1e-6);
    EXPECT_NEAR(r.Longitud(), 0.0, 1e-7);
    origen.Punto_Por_Rumbo_Distancia(r, M_PI / 2, 1000.0);
    EXPECT_NEAR(r.Longitud(), 0.008993, 1e-6);

    vector3D q;
    Desplaza_Plano(vector3D(10, 20, 5), q, M_PI / 2, 100);
    EXPECT_NEAR(q.x, 110, 1e-9);
    EXPECT_NEAR(q.y, 20, 1e-9);
    EXPECT_EQ(q.z, 5);

    TPuntoCoord a = Punto(1, 2, 7), b = Punto(3, 4), m;
    m.altitude = 55;
    // Single precision: the ends come back within the float's resolution of a word (2^7 units).
    m.Interpola(a, 1.0f, b);
    EXPECT_LE(std::abs(m.lon - a.lon), 128);
    EXPECT_LE(std::abs(m.lat - a.lat), 128);
    EXPECT_EQ(m.altitude, 55);
    m.Interpola(a, 0.0f, b);
    EXPECT_LE(std::abs(m.lon - b.lon), 128);
    m.Interpola(a, 0.5f, b);
    EXPECT_NEAR(m.Longitud(), 2, 1e-6);
}

TEST(Distances, UnsetPointsHaveNoUTMDistance) {
    Carga_Tabla_Datums();
    TPuntoCoord vacio;
    TPuntoUTM u;
    EXPECT_FALSE(vacio.A_PuntoUTM(u));
    EXPECT_EQ(vacio.Distancia(Punto(2, 41), kDistanciaUTM), -1.0);
    EXPECT_EQ(Punto(2, 41).Distancia(vacio, kDistanciaUTM), -1.0);
}

TEST(Distances, UTMPlaneMeetsAcrossTheEquator) {
    Carga_Tabla_Datums();
    // Method 0 against GeodSolve's geodesic: on the central meridian the plane is the arc times 0.9996;
    // off it the scale grows (0.1% three degrees out). Beyond 84 N and 80 S, where UTM gives no
    // positions, lines are measured on the zone's plane carried on.
    struct Caso {
        double lon1, lat1, lon2, lat2, metros, tolerancia;
    } casos[] = {
        {3, -0.1, 3, 0.1, 0.9996 * 22114.855390, 0.01},           // one zone, both hemispheres
        {3, -79.9, 3, 83.9, 0.9996 * 18194632.329121, 1.0},       // the whole grid, pole to pole
        {2, -0.5, 4, 0.5, 248583.070509, 2e-3 * 248583.070509},   // off the central meridian
        {5.9, -0.2, 6.1, 0.2, 49517.134376, 2e-3 * 49517.134376}, // two zones and two hemispheres
        {3, -89.5, 3, 89.5, 0.9996 * 19892237.507729, 1.0},       // near the poles
    };
    for (const auto& c : casos) {
        TPuntoCoord a = Punto(c.lon1, c.lat1), b = Punto(c.lon2, c.lat2);
        EXPECT_NEAR(a.Distancia(b, kDistanciaUTM), c.metros, c.tolerancia) << c.lat1 << " to " << c.lat2;
        EXPECT_NEAR(b.Distancia(a, kDistanciaUTM), c.metros, c.tolerancia) << c.lat2 << " to " << c.lat1;
        vector2D v;
        ASSERT_TRUE(a.Vector_UTM(b, v));
        EXPECT_NEAR(std::hypot(v.x, v.y), c.metros, c.tolerancia) << c.lat1 << " to " << c.lat2;
        EXPECT_GT(v.y, 0);
    }
    // One place written in both hemispheres of its zone is no distance at all.
    TPuntoUTM norte{500000.0, 0.0, 31, 'N'}, sur{500000.0, 10000000.0, 31, 'M'};
    EXPECT_NEAR(TPuntoUTM::Distancia(norte, sur), 0.0, 1e-9);
    EXPECT_NEAR(TPuntoUTM::Distancia(sur, norte), 0.0, 1e-9);
}

TEST(Distances, AntimeridianTakesTheShortWay) {
    Carga_Tabla_Datums();
    // (10 N, 179.9 E) to (10 N, 179.9 W): GeodSolve gives 21,927.872 m at 89.98 degrees (and back at
    // 270.02). The sphere and the flat method sit within 0.6% of it; the fast method is its formula.
    const double geodesica = 21927.872478;
    struct Caso {
        int metodo;
        double metros, tolerancia;
    } casos[] = {{kDistanciaUTM, geodesica, 6e-3 * geodesica},
                 {kDistanciaCirculoMaximo, geodesica, 6e-3 * geodesica},
                 {kDistanciaCirculoMaximo2, geodesica, 6e-3 * geodesica},
                 {kDistanciaElipsoide, geodesica, 1e-4 * geodesica},
                 {kDistanciaPlana, geodesica, 6e-3 * geodesica},
                 {kDistanciaRapida, 0.7 * 0.2 * 111194.9296875, 0.05}};
    for (double desplazamiento : {0.0, 360.0}) {
        // The same points with the eastern one given a turn further east (words hold up to 360).
        TPuntoCoord este = Punto(179.9, 10), oeste = Punto(-179.9 + desplazamiento, 10);
        for (const auto& c : casos) {
            EXPECT_NEAR(este.Distancia(oeste, c.metodo), c.metros, c.tolerancia) << c.metodo << " " << desplazamiento;
            EXPECT_NEAR(oeste.Distancia(este, c.metodo), c.metros, c.tolerancia) << c.metodo << " " << desplazamiento;
        }
        EXPECT_NEAR(este.Rumbo(oeste, false) * 57.29577951308232, 89.98263516502, 0.01);
        EXPECT_NEAR(oeste.Rumbo(este, false) * 57.29577951308232, 360 - 89.98263516502, 0.01);
        EXPECT_NEAR(este.Rumbo(oeste, true), M_PI / 2, 1e-6);
        EXPECT_NEAR(oeste.Rumbo(este, true), 3 * M_PI / 2, 1e-6);
        vector2D v;
        ASSERT_TRUE(este.Vector_UTM(oeste, v));
        EXPECT_NEAR(std::hypot(v.x, v.y), geodesica, 6e-3 * geodesica);
        EXPECT_GT(v.x, 0);
    }
}

TEST(Distances, BadDegreesHaveNoDistanceOrBearing) {
    Carga_Tabla_Datums();
    const double nan = std::nan(""), inf = INFINITY;
    const TPuntoReal bien = Grados(2, 41);
    const TPuntoReal malos[] = {Grados(2, nan),  Grados(nan, 41), Grados(inf, 41),
                                Grados(2, -inf), Grados(2, 91),   Grados(2, -90.5)};
    for (const TPuntoReal& m : malos) {
        for (int metodo = 1; metodo <= 5; ++metodo) {
            EXPECT_EQ(Distancia_Grados(bien, m, metodo), -1.0) << m.x << "," << m.y << " " << metodo;
            EXPECT_EQ(Distancia_Grados(m, bien, metodo), -1.0) << m.x << "," << m.y << " " << metodo;
        }
        double az = 7.0;
        EXPECT_FALSE(Distancia_Elipsoide(bien, m, az)) << m.x << "," << m.y;
        EXPECT_EQ(az, -1.0);
        az = 7.0;
        EXPECT_FALSE(Distancia_Elipsoide(m, bien, az)) << m.x << "," << m.y;
        EXPECT_EQ(az, -1.0);
    }
    // The poles themselves are places.
    EXPECT_NEAR(Distancia_Grados(Grados(0, 90), Grados(0, -90), kDistanciaElipsoide), 20003931.458625, 1e-3);
    // Identical points: no distance and the azimuth 0, the one result outside (0, 2 pi].
    double az = 7.0;
    EXPECT_TRUE(Distancia_Elipsoide(bien, bien, az));
    EXPECT_EQ(az, 0.0);
    EXPECT_EQ(Distancia_Grados(bien, bien, kDistanciaElipsoide), 0.0);
}

TEST(Distances, WorldwideLinesAgreeWithGeodSolve) {
    Carga_Tabla_Datums();
    // 200 pairs: even over the globe, across the antimeridian, near-antipodal, short
    // (tests/data/geodesy/make_global_fixtures.py).
    int casos = 0, cortos = 0;
    for (const test_support::TableLine& l : test_support::ReadTable("geodesy/geodesics_global.txt")) {
        ASSERT_EQ(l.fields.size(), 6u) << l.text;
        const double lat1 = l.Number(0), lon1 = l.Number(1), lat2 = l.Number(2), lon2 = l.Number(3), s12 = l.Number(4),
                     azi1 = l.Number(5);
        TPuntoReal a = Grados(lon1, lat1), b = Grados(lon2, lat2);
        EXPECT_NEAR(Distancia_Grados(a, b, kDistanciaElipsoide), s12, 1e-4 * s12 + 1e-3) << l.text;
        EXPECT_NEAR(Distancia_Grados(a, b, kDistanciaCirculoMaximo), s12, 6e-3 * s12 + 0.01) << l.text;
        EXPECT_NEAR(Distancia_Grados(a, b, kDistanciaCirculoMaximo2), s12, 6e-3 * s12 + 0.01) << l.text;
        double az;
        ASSERT_TRUE(Distancia_Elipsoide(a, b, az)) << l.text;
        EXPECT_GT(az, 0);
        EXPECT_LE(az, 2 * M_PI);
        // Compared as an angle, so that 359.999 and 0.001 are close.
        double diferencia = std::remainder(az * 57.29577951308232 - azi1, 360.0);
        EXPECT_NEAR(diferencia, 0.0, 0.01) << l.text;
        // The flat method is a local plane: short lines away from the poles only.
        if (s12 < 20000 && std::fabs(lat1) < 70) {
            EXPECT_NEAR(Distancia_Grados(a, b, kDistanciaPlana), s12, 1e-2 * s12) << l.text;
            ++cortos;
        }
        ++casos;
    }
    EXPECT_EQ(casos, 200);
    EXPECT_GE(cortos, 10);
}

// Pole to pole, as points of the program: every method measures them, none refuses the poles. The fast
// method is its bound 0.7 |dlon| + |dlat| in degrees.
TEST(Distances, PoleToPoleIsHalfAMeridianByEveryMethod) {
    Carga_Tabla_Datums();
    const double esfera = M_PI * 6371000.0, elipsoide = 20003931.458625, grado = 111194.92664455874;
    struct Caso {
        int metodo;
        double metros, tolerancia;
    } casos[] = {{kDistanciaUTM, esfera, 2e-3 * esfera}, // a zone's plane carried to the pole, or the great circle
                 {kDistanciaCirculoMaximo, esfera, 1.0},
                 {kDistanciaCirculoMaximo2, esfera, 1.0},
                 {kDistanciaElipsoide, elipsoide, 1e-3},
                 {kDistanciaPlana, esfera, 1.0}};
    for (const double lon_norte : {0.0, 45.0, -170.0}) {
        const TPuntoCoord norte = Punto(lon_norte, 90), sur = Punto(10, -90);
        for (const Caso& c : casos) {
            EXPECT_NEAR(norte.Distancia(sur, c.metodo), c.metros, c.tolerancia) << c.metodo << " " << lon_norte;
            EXPECT_NEAR(sur.Distancia(norte, c.metodo), c.metros, c.tolerancia) << c.metodo << " " << lon_norte;
        }
        const double rapida = (0.7 * std::fabs(std::remainder(lon_norte - 10.0, 360.0)) + 180.0) * grado;
        EXPECT_NEAR(norte.Distancia(sur, kDistanciaRapida), rapida, 1e-6 * rapida) << lon_norte;
    }
}

// A point made ready once measures as the great circle does, to the last bit: a few metres (the flat
// measure), across the antimeridian, at and near the poles, half the globe, the same place, bad degrees.
TEST(Distances, APreparedPointMeasuresAsTheGreatCircle) {
    const double nan = std::nan("");
    const TPuntoReal pares[][2] = {
        {Grados(2, 41), Grados(2.5, 41.7)},
        {Grados(2, 41), Grados(2.00003, 41.00004)},
        {Grados(179.99, 70), Grados(-179.98, 70.01)},
        {Grados(-180, -60), Grados(180, -60)},
        {Grados(0, 90), Grados(123, 89.9)},
        {Grados(10, -90), Grados(-170, 90)},
        {Grados(0, 0), Grados(180, 0)},
        {Grados(7.42, 43.73), Grados(7.42, 43.73)},
        {Grados(-73.9, 40.7), Grados(151.2, -33.9)},
        {Grados(2, 41), Grados(2, 91)},
        {Grados(nan, 41), Grados(2, 41)},
        {Grados(400, 10), Grados(40.0001, 10)},
    };
    for (const auto& p : pares) {
        const double esperada = Distancia_Grados(p[0], p[1], kDistanciaCirculoMaximo);
        EXPECT_EQ(Distancia_Circulo_Maximo(TPuntoCirculo(p[0]), TPuntoCirculo(p[1])), esperada)
            << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y;
    }
    // Many random pairs, short and long.
    uint32_t semilla = 77u;
    auto aleatorio = [&] {
        semilla = semilla * 1103515245u + 12345u;
        return (semilla >> 8) / 16777216.0;
    };
    for (int k = 0; k < 2000; ++k) {
        const TPuntoReal a = Grados(-180.0 + 360.0 * aleatorio(), -90.0 + 180.0 * aleatorio());
        const double escala = k % 2 ? 1e-4 : 10.0;
        const TPuntoReal b =
            Grados(a.x + escala * (aleatorio() - 0.5), std::clamp(a.y + escala * (aleatorio() - 0.5), -90.0, 90.0));
        ASSERT_EQ(Distancia_Circulo_Maximo(TPuntoCirculo(a), TPuntoCirculo(b)),
                  Distancia_Grados(a, b, kDistanciaCirculoMaximo))
            << a.x << "," << a.y << " " << b.x << "," << b.y;
    }
}
