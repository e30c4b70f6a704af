// Routes turned into tracks and routes built from other elements (a track through the track subsystem's
// builder, with its mode and wanted count): the 1.05 m rule, the clock at 10 m/s or at the legs' speeds,
// on-road polylines, the route's own polyline, names, and inputs that must leave everything as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "model/dataset/data_set.h"
#include "model/elements/element_root.h"
#include "tracks/tracks.h"
#include "waypoints/waypoints.h"
#include "test_support/data_set_double.h"
#include "tracks/route.h"

namespace {

// Metres per degree along a meridian of the mean sphere (R = 6371 km) that great-circle distances use.
constexpr double kMetrosPorGrado = 111194.93;

TPuntoCoord Punto(double norte_metros) {
    TPuntoCoord p;
    p.De_Doubles(2.0, norte_metros / kMetrosPorGrado);
    return p;
}

void AnyadeRuta(TTrackRutaBase& r, std::vector<double> nortes) {
    for (double n : nortes) {
        TPuntoIntercambio p;
        p.punto = Punto(n);
        r.AnyadePuntoIntercambio(p);
    }
}

// A route with legs, on-road polylines, its own polyline and a colour, as the track subsystem will give.
class TRutaConTramos : public TRuta {
public:
    int NumTramos() const override { return int(velocidades.size()); }
    double VelocidadTramo(int i) const override { return velocidades[size_t(i)]; }
    bool PolilineaCarretera(int punto, std::vector<TPuntoCoord>& puntos) const override {
        if (punto != punto_carretera) return false;
        puntos = carretera;
        return true;
    }
    bool PolilineaPropia(std::vector<TPuntoCoord>& puntos) const override {
        if (propia.empty()) return false;
        puntos = propia;
        return true;
    }
    bool ColorLinea(TColorIG& c) const override {
        c = color;
        return true;
    }
    std::vector<double> velocidades;
    int punto_carretera = -1;
    std::vector<TPuntoCoord> carretera, propia;
    TColorIG color;
};

class TTrackColor : public TTrack {
public:
    void PonColorLinea(TColorIG c) override { color = c; }
    TColorIG color;
};

class RouteConversion : public ::testing::Test {
protected:
    std::vector<double> Tiempos(const TTrack& t) const {
        std::vector<double> v;
        for (int i = 0; i < t.NumPuntos(); ++i)
            v.push_back(t.Punto(i)->tiempo - t.Punto(0)->tiempo);
        return v;
    }
    double Norte(const TTrack& t, int i) const { return t.Punto(i)->punto.Latitud() * kMetrosPorGrado; }
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
};

TEST_F(RouteConversion, PointsWithinOnePointZeroFiveMetresAddNothing) {
    TRuta ruta;
    AnyadeRuta(ruta, {0.0, 1.0});
    TTrack track;
    AnyadeRuta(track, {500.0, 600.0}); // replaced
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta, &track));
    ASSERT_EQ(track.NumPuntos(), 1);
    EXPECT_NEAR(Norte(track, 0), 0.0, 0.01);

    // 1.05 m is measured from the last kept point, so small steps that add up still count.
    TRuta ruta2;
    AnyadeRuta(ruta2, {0.0, 0.8, 1.6, 2.4, 3.5});
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta2, &track));
    ASSERT_EQ(track.NumPuntos(), 3);
    EXPECT_NEAR(Norte(track, 1), 1.6, 0.01);
    EXPECT_NEAR(Norte(track, 2), 3.5, 0.01);
}

TEST_F(RouteConversion, WithoutLegsTimesStartNowAtTenMetresPerSecond) {
    TRuta ruta;
    AnyadeRuta(ruta, {0.0, 1000.0, 1500.0});
    TTrack track;
    const double antes = double(std::time(nullptr));
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta, &track));
    const double despues = double(std::time(nullptr)) + 1.0;
    ASSERT_EQ(track.NumPuntos(), 3);
    EXPECT_GE(track.Punto(0)->tiempo, antes);
    EXPECT_LE(track.Punto(0)->tiempo, despues);
    const std::vector<double> t = Tiempos(track);
    EXPECT_NEAR(t[1], 100.0, 0.2);
    EXPECT_NEAR(t[2], 150.0, 0.2);
}

TEST_F(RouteConversion, LegSpeedsAndOnRoadPolylinesGiveTheTimes) {
    TRutaConTramos ruta;
    AnyadeRuta(ruta, {0.0, 1000.0, 2000.0});
    ruta.velocidades = {5.0, 20.0};
    ruta.punto_carretera = 1; // the road after point 1 runs at the speed of leg 1
    ruta.carretera = {Punto(1400.0), Punto(1400.5), Punto(1800.0)};
    ruta.color = TColorIG(0x0000FFu);
    TTrackColor track;
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta, &track));
    ASSERT_EQ(track.NumPuntos(), 5); // 1400.5 lies within 1.05 m of 1400
    const std::vector<double> t = Tiempos(track);
    EXPECT_NEAR(t[1], 200.0, 0.2); // 1000 m at 5 m/s (the leg before point 1)
    EXPECT_NEAR(t[2], 220.0, 0.2); // + 400 m at 20 m/s
    EXPECT_NEAR(t[3], 240.0, 0.2);
    EXPECT_NEAR(t[4], 250.0, 0.2); // point 2, leg before = leg 1
    EXPECT_EQ(track.color, ruta.color);
}

TEST_F(RouteConversion, TheRoutesOwnPolylineIsTakenWholeAndTimedAtTenMetresPerSecond) {
    TRutaConTramos ruta;
    AnyadeRuta(ruta, {0.0, 3000.0});
    ruta.propia = {Punto(0.0), Punto(0.5), Punto(1000.0), Punto(3000.0)};
    TTrack track;
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta, &track));
    ASSERT_EQ(track.NumPuntos(), 4); // no 1.05 m rule here
    const std::vector<double> t = Tiempos(track);
    EXPECT_NEAR(t[2], 100.0, 0.2);
    EXPECT_NEAR(t[3], 300.0, 0.2);
}

TEST_F(RouteConversion, AnUnnamedTrackTakesTheRoutesNameAndANamedOneKeepsItsOwn) {
    TRuta ruta;
    ruta.SetNombre("/data/routes/coast walk.rte");
    AnyadeRuta(ruta, {0.0, 10.0});
    TTrack sin_nombre;
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta, &sin_nombre));
    EXPECT_STREQ(sin_nombre.Nombre().c_str(), "/data/routes/coast walk.trk");
    TTrack con_nombre;
    con_nombre.SetNombre("/data/mine.gpx");
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&ruta, &con_nombre));
    EXPECT_STREQ(con_nombre.Nombre().c_str(), "/data/mine.gpx");
}

TEST_F(RouteConversion, WrongElementsChangeNothing) {
    TRuta ruta;
    AnyadeRuta(ruta, {0.0, 100.0});
    TTrack track;
    AnyadeRuta(track, {5.0});
    TBalizas lista;
    EXPECT_FALSE(datos.Convierte_Ruta_A_Track(nullptr, &track));
    EXPECT_FALSE(datos.Convierte_Ruta_A_Track(&ruta, nullptr));
    EXPECT_FALSE(datos.Convierte_Ruta_A_Track(&track, &track)); // a track is no route
    EXPECT_FALSE(datos.Convierte_Ruta_A_Track(&ruta, &lista));
    EXPECT_EQ(track.NumPuntos(), 1);
    // An empty route empties the track.
    TRuta vacia;
    ASSERT_TRUE(datos.Convierte_Ruta_A_Track(&vacia, &track));
    EXPECT_EQ(track.NumPuntos(), 0);
}

TEST_F(RouteConversion, ARouteMadeFromAWaypointListJoinsTheRouteCollection) {
    TBalizas lista;
    for (double n : {0.0, 50.0, 100.0}) {
        auto* b = new TBaliza;
        b->punto = Punto(n);
        b->SetSubString(TBaliza::kNombre, n == 50.0 ? "middle" : "end");
        lista.Inserta(b, -1, false);
    }
    TElementoGPS* e = datos.Crea_Ruta_De(&lista, 0, 0, 0);
    ASSERT_NE(e, nullptr);
    auto* ruta = dynamic_cast<TRuta*>(e);
    ASSERT_NE(ruta, nullptr);
    EXPECT_TRUE(datos.Rutas().Contiene(ruta));
    EXPECT_TRUE(datos.Rutas().Propio(ruta));
    EXPECT_TRUE(ruta->Modificado());
    ASSERT_EQ(ruta->NumPuntos(), 3);
    TPuntoIntercambio p;
    ASSERT_TRUE(ruta->PuntoIntercambio(1, p));
    EXPECT_STREQ(p.nombre.c_str(), "middle");
    EXPECT_EQ(datos.RouteOfElement(ruta), ruta);
}

TEST_F(RouteConversion, ARouteMadeFromATrackTakesTheModeAndTheWantedCount) {
    // A timed track with a bend at its middle: reduced to 3 points it keeps the ends and the bend.
    TTrack track;
    for (int i = 0; i <= 20; ++i) {
        TPuntVol p;
        p.punto = Punto(i <= 10 ? 100.0 * i : 1000.0 - 50.0 * (i - 10));
        if (i > 10) p.punto.De_Doubles(2.0 + 0.001 * (i - 10), p.punto.Latitud());
        p.tiempo = 1.6e9 + 10.0 * i;
        track.Anyade_Punto(p, -1, true);
    }
    struct Caso {
        int modo;
        bool formas;
    };
    for (const Caso c : {Caso{5, false}, Caso{0, true}}) {
        SCOPED_TRACE(c.modo);
        auto* ruta = dynamic_cast<TRuta*>(datos.Crea_Ruta_De(&track, c.modo, 3, 0));
        ASSERT_NE(ruta, nullptr);
        EXPECT_TRUE(datos.Rutas().Contiene(ruta));
        EXPECT_TRUE(ruta->Modificado());
        // The track's builder, not a copy of the 21 points.
        ASSERT_EQ(ruta->Count(), 3);
        EXPECT_STREQ(ruta->At(0)->GetSubString(TBaliza::kNombre).c_str(), "Start");
        EXPECT_STREQ(ruta->At(1)->GetSubString(TBaliza::kNombre).c_str(), "1");
        EXPECT_STREQ(ruta->At(2)->GetSubString(TBaliza::kNombre).c_str(), "End");
        EXPECT_EQ(ruta->At(1)->punto, track.Punto(10)->punto);
        EXPECT_EQ(ruta->Forma_Tramo(0) != nullptr, c.formas);
        EXPECT_EQ(ruta->Forma_Tramo(1) != nullptr, c.formas);
    }
}

} // namespace
