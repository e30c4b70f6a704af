// Distances and bearings: each method on its own examples, the unset and far-apart answers, and the
// ellipsoid and sphere methods against GeodSolve's exact geodesics within their stated accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datum_table.h"
#include "geodesy/distances.h"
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
