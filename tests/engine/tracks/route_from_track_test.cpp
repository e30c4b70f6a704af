// Routes made from tracks: the "Start" and "End" points, the points kept by the reduction or carrying
// attachments, leg shapes along the track or straight legs, untimed tracks, and the time comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/elements/attachments.h"
#include "model/elements/polyline.h"
#include "tracks/route.h"

namespace {

constexpr double kT0 = 1.6e9;

// A track along the equator, a point every 0.001 degree and (when timed) every 10 s.
void Llena(TTrack& t, int n, bool con_tiempos = true) {
    for (int i = 0; i < n; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(0.001 * i, 0.0);
        p.tiempo = con_tiempos ? kT0 + 10.0 * i : 0.0;
        t.Anyade_Punto(p, -1, true);
    }
}

std::vector<std::string> Nombres(const TRuta& r) {
    std::vector<std::string> v;
    for (int i = 0; i < r.Count(); ++i)
        v.push_back(r.At(i)->GetSubString(TBaliza::kNombre).c_str());
    return v;
}

TEST(RouteFromTrack, AOnePointTrackGivesStartAndEndJoinedByAOnePointShape) {
    TTrack t;
    Llena(t, 1);
    TRuta r;
    ASSERT_TRUE(Ruta_Desde_Track(t, r, 0, 10.0));
    EXPECT_EQ(Nombres(r), (std::vector<std::string>{"Start", "End"}));
    EXPECT_EQ(r.At(0)->punto, r.At(1)->punto);
    ASSERT_NE(r.Forma_Tramo(0), nullptr);
    EXPECT_EQ(r.Forma_Tramo(0)->puntos.size(), 1u);
    EXPECT_EQ(r.Forma_Tramo(1), nullptr);
    TTrack vacio;
    EXPECT_FALSE(Ruta_Desde_Track(vacio, r, 0, 10.0));
}

TEST(RouteFromTrack, WithoutWantedPointsOnlyAttachmentsSplitTheRoute) {
    TTrack t;
    Llena(t, 10);
    TRkBaliza* marca = t.PuntoMod(4)->Crea_Baliza(&t);
    ASSERT_NE(marca, nullptr);
    TContenedor* c = t.Punto(4)->Contenedor_Baliza();
    ASSERT_NE(c, nullptr);
    c->Anyade_Fichero("photo.jpg", nullptr, 0);
    c->Anyade_Fichero("flag_blue", "Blue flag", 3);
    TRuta r;
    ASSERT_TRUE(Ruta_Desde_Track(t, r, 0, 0.0));
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(Nombres(r)[0], "Start");
    EXPECT_EQ(Nombres(r)[2], "End");
    EXPECT_EQ(r.At(1)->punto, t.Punto(4)->punto);
    // The point carries copies of the attachments; the kind-3 one names its symbol.
    ASSERT_NE(r.At(1)->GetContenedor(0), nullptr);
    EXPECT_EQ(r.At(1)->GetContenedor(0)->Count(), 2);
    EXPECT_STREQ(r.At(1)->GetSubString(TBaliza::kSimbolo).c_str(), "flag_blue");
    // Each leg keeps the track between its points.
    ASSERT_NE(r.Forma_Tramo(0), nullptr);
    EXPECT_EQ(r.Forma_Tramo(0)->puntos.size(), 5u); // points 0..4
    ASSERT_NE(r.Forma_Tramo(1), nullptr);
    EXPECT_EQ(r.Forma_Tramo(1)->puntos.size(), 6u); // points 4..9
    EXPECT_EQ(r.Forma_Tramo(2), nullptr);
    EXPECT_NEAR(r.Longitud_Total(), t.Punto(0)->punto.Distancia(t.Punto(9)->punto, 1), 0.01);
}

TEST(RouteFromTrack, UntimedTracksSplitAtTheReducedPointsAsTimedOnesDo) {
    TTrack con, sin;
    Llena(con, 11, true);
    Llena(sin, 11, false);
    sin.sin_tiempos = 1;
    TRuta a, b;
    ASSERT_TRUE(Ruta_Desde_Track(con, a, 0, 3.0));
    ASSERT_TRUE(Ruta_Desde_Track(sin, b, 0, 3.0));
    EXPECT_EQ(Nombres(a), (std::vector<std::string>{"Start", "1", "End"}));
    EXPECT_EQ(Nombres(b), Nombres(a));
    for (int i = 0; i < a.Count(); ++i)
        EXPECT_EQ(a.At(i)->punto, b.At(i)->punto) << i;
}

// An L: nine points east along the equator, a corner after a wider gap, then twelve points north. The
// reduction keeps the corner, where the line turns, and not the middle point by index.
TEST(RouteFromTrack, TheReducedPointsAreWhereTheTrackTurns) {
    TTrack t;
    auto anyade = [&](double lon, double lat) {
        TPuntVol p;
        p.punto.De_Doubles(lon, lat);
        p.tiempo = kT0 + 10.0 * t.NumPuntos();
        t.Anyade_Punto(p, -1, true);
    };
    for (int i = 0; i < 9; ++i)
        anyade(0.001 * i, 0.0);
    const int esquina = t.NumPuntos();
    anyade(0.01, 0.0);
    for (int i = 0; i < 12; ++i)
        anyade(0.01, 0.002 + 0.001 * i);
    TRuta r;
    ASSERT_TRUE(Ruta_Desde_Track(t, r, 0, 3.0));
    ASSERT_EQ(Nombres(r), (std::vector<std::string>{"Start", "1", "End"}));
    EXPECT_EQ(r.At(1)->punto, t.Punto(esquina)->punto);
    // The legs follow the track to and from the corner.
    ASSERT_NE(r.Forma_Tramo(0), nullptr);
    EXPECT_EQ(r.Forma_Tramo(0)->puntos.size(), size_t(esquina + 1));
    ASSERT_NE(r.Forma_Tramo(1), nullptr);
    EXPECT_EQ(r.Forma_Tramo(1)->puntos.size(), size_t(t.NumPuntos() - esquina));
}

// Repeated fixes are merged by the reduction, so a wanted count above the distinct points gives a route
// point at each distinct place, none twice.
TEST(RouteFromTrack, RepeatedFixesGiveOneRoutePoint) {
    TTrack t;
    for (int i = 0; i < 5; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(0.001 * (i / 2), 0.001 * ((i / 2) % 2)); // the first two places twice
        p.tiempo = kT0 + 10.0 * i;
        t.Anyade_Punto(p, -1, true);
    }
    TRuta r;
    ASSERT_TRUE(Ruta_Desde_Track(t, r, 5, 100.0));
    ASSERT_EQ(Nombres(r), (std::vector<std::string>{"Start", "1", "End"}));
    EXPECT_EQ(r.At(1)->punto, t.Punto(2)->punto);
}

TEST(RouteFromTrack, ModeFiveGivesTheSamePointsWithStraightLegs) {
    TTrack t;
    Llena(t, 11);
    TRuta formas, rectas;
    ASSERT_TRUE(Ruta_Desde_Track(t, formas, 0, 3.0));
    ASSERT_TRUE(Ruta_Desde_Track(t, rectas, 5, 3.0));
    EXPECT_EQ(Nombres(rectas), Nombres(formas));
    for (int i = 0; i < rectas.Count(); ++i)
        EXPECT_EQ(rectas.Forma_Tramo(i), nullptr) << i;
    EXPECT_NE(formas.Forma_Tramo(0), nullptr);
}

TEST(RouteFromTrack, TimesCompareWithAMillisecondTolerance) {
    EXPECT_TRUE(Tiempo_Igual(100.0, 100.0005));
    EXPECT_FALSE(Tiempo_Igual(100.0, 100.002));
    EXPECT_TRUE(Tiempo_Menor_Igual(99.998, 100.0));
    EXPECT_TRUE(Tiempo_Menor_Igual(100.0005, 100.0));
    EXPECT_FALSE(Tiempo_Menor_Igual(100.002, 100.0));
}

} // namespace
