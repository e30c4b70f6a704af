// The camera flight of the map view against a test view (a plain linear projection, 1 m per degree
// times 100000, and a screen of a chosen number of metres per pixel), with a stepped tick source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "viewer/camera_flight.h"

namespace {

uint32_t gTick = 0;
double gReloj = 0.0;
std::vector<std::string> gAvisos;

class VistaPrueba : public TVistaTransicion3D {
public:
    static constexpr double kMetrosPorGrado = 100000.0;
    bool proyeccion = true;
    bool pantalla = true;
    double metrosPorPixel = 1.0;
    float escala = 1000.0f;
    uint32_t cambio = 0;
    TPuntoCoord centro;

    VistaPrueba() { centro.De_Doubles(0.0, 0.0); }
    bool TieneProyeccion() const override { return proyeccion; }
    bool Proyecta(const TPuntoCoord& p, vector3D& out) const override {
        if (!proyeccion || !p.Rellenado()) return false;
        out = vector3D(p.Longitud() * kMetrosPorGrado, p.Latitud() * kMetrosPorGrado, p.altitude);
        return true;
    }
    bool Desproyecta(const vector3D& v, TPuntoCoord& out) const override {
        out.De_Doubles(v.x / kMetrosPorGrado, v.y / kMetrosPorGrado);
        out.altitude = float(v.z);
        return true;
    }
    bool GeoToScreen(const TPuntoCoord& p, TPointIG& out) const override {
        vector3D v;
        if (!pantalla || !Proyecta(p, v)) return false;
        out = TPointIG(RoundToInt(v.x / metrosPorPixel), RoundToInt(-v.y / metrosPorPixel));
        return true;
    }
    void GetCentro(TPuntoCoord& out) const override { out = centro; }
    float ZoomAEscala(float zoom) const override { return zoom; }
    float EscalaAZoom(float e) const override { return e; }
    float ZoomDeEscala(float pista) const override { return pista * 2; }
    float GetEscala() const override { return escala; }
    float GetInclinacion() const override { return 0.3f; }
    void SetCambioVista(uint32_t tick) override { cambio = tick; }
};

// A recorded path: at any time it is at a fixed point; it keeps the times it was asked for.
class CaminoPrueba : public TElementoGPS {
public:
    CaminoPrueba() : TElementoGPS(OBJ_NINGUNO, nullptr) {}
    bool GetCoordsView(int modo, TPuntoCoord& c, float& rumbo, bool&, float& pista, EPreferedPosView&, int t,
                       float& zoom) override {
        modos.push_back(modo);
        tiempos.push_back(t);
        c = punto;
        rumbo = 1.25f;
        pista = 500.0f;
        zoom = -1.0f;
        return responde;
    }
    TPuntoCoord punto;
    bool responde = true;
    std::vector<int> modos, tiempos;
};

TPuntoCoord Este(double metros) {
    TPuntoCoord p;
    p.De_Doubles(metros / VistaPrueba::kMetrosPorGrado, 0.0);
    return p;
}

class Vuelo : public ::testing::Test {
protected:
    void SetUp() override {
        gTick = 1000;
        gReloj = 0.0;
        gAvisos.clear();
        GetTickCountAdv_SetSource([] { return gTick; });
        Warning_Orvandal_SetClock([] { return gReloj; });
        Warning_Orvandal_SetReceiver(
            [](void*, int code, const char* text, int) {
                if (code == TTransicionador3D::kWarningLlegada) gAvisos.push_back(text);
            },
            nullptr);
        TTransicionador3D::ReiniciaAvisosLlegada();
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Warning_Orvandal_SetClock(nullptr);
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
    }
    VistaPrueba vista;
    TTransicionador3D t;
};

TEST_F(Vuelo, AutomaticDurationFollowsTheScreenDistance) {
    const struct {
        double metros;
        bool pantalla;
        int32_t ms;
    } casos[] = {{300, true, 999}, {3000, true, 7000}, {300, false, 7000}, {1500, true, 4999}};
    for (auto c : casos) {
        vista.pantalla = c.pantalla;
        ASSERT_TRUE(t.Inicia(vista, nullptr, Este(c.metros), 0, 0, 0)) << c.metros;
        EXPECT_EQ(t.Duracion(), c.ms) << c.metros << " " << c.pantalla;
        EXPECT_EQ(vista.cambio, gTick);
    }
}

TEST_F(Vuelo, FlightsThatAreTooShortOrHaveNoCentreDoNotStart) {
    EXPECT_FALSE(t.Inicia(vista, nullptr, Este(0.5), 0, 0, 0)); // under 1 projected unit
    vista.metrosPorPixel = 100;
    EXPECT_FALSE(t.Inicia(vista, nullptr, Este(200), 0, 0, 0)); // 2 pixels: under 10 ms
    vista.metrosPorPixel = 1;
    vista.centro = TPuntoCoord();
    EXPECT_FALSE(t.Inicia(vista, nullptr, Este(500), 0, 0, 0));
    EXPECT_FALSE(t.Activo());
    EXPECT_EQ(t.Avanza(vista), 0);
}

TEST_F(Vuelo, EasedProgressAtQuarterHalfAndThreeQuarters) {
    ASSERT_TRUE(t.Inicia(vista, nullptr, Este(1000), 1000, 0, 0.5f));
    vector3D destino;
    ASSERT_TRUE(vista.Proyecta(Este(1000), destino));
    const struct {
        uint32_t ms;
        double fraccion;
    } pasos[] = {{250, 0.125}, {500, 0.5}, {750, 0.875}};
    for (auto p : pasos) {
        gTick = 1000 + p.ms;
        ASSERT_EQ(t.Avanza(vista), 1) << p.ms;
        EXPECT_NEAR(t.PosActual().x, destino.x * p.fraccion, 1e-6) << p.ms;
        EXPECT_NEAR(t.PosActual().y, 0.0, 1e-4); // the bearing is kept in single precision
    }
    TPuntoCoord c;
    float rumbo = 0, segundo = 0, zoom = 42;
    bool bandera = true;
    EPreferedPosView pv{};
    EXPECT_TRUE(t.GetCoordsView(0, c, rumbo, bandera, segundo, pv, 0, zoom));
    EXPECT_EQ(c, t.CoordActual());
    EXPECT_EQ(rumbo, 0.5f);
    EXPECT_FALSE(bandera);
    EXPECT_EQ(segundo, -1.0f);
    EXPECT_EQ(zoom, 42.0f); // no zoom mode: the zoom is not given
    gTick = 1999;
    EXPECT_EQ(t.Avanza(vista), 1);
    gTick = 2000;
    EXPECT_EQ(t.Avanza(vista), 2);
    EXPECT_FALSE(t.Activo());
    EXPECT_TRUE(gAvisos.empty()); // arrived on target from 1 ms before
    EXPECT_EQ(t.Avanza(vista), 0);
}

TEST_F(Vuelo, LongFlightZoomsOutToHalfItsLengthAtMidTime) {
    vista.escala = 1000;
    ASSERT_TRUE(t.Inicia(vista, nullptr, Este(20000), 1000, 0, 0));
    EXPECT_EQ(t.ModoZoom(), 3);
    EXPECT_NEAR(t.EscalaMedia(), 10000.0f, 0.01f);
    const struct {
        uint32_t ms;
        float zoom;
    } pasos[] = {{250, 5500}, {500, 10000}, {750, 5500}};
    for (auto p : pasos) {
        gTick = 1000 + p.ms;
        ASSERT_EQ(t.Avanza(vista), 1);
        EXPECT_NEAR(t.ZoomActual(), p.zoom, 0.01) << p.ms;
    }
}

TEST_F(Vuelo, GivenZoomChangesTheScaleOverTheWholeFlight) {
    ASSERT_TRUE(t.Inicia(vista, nullptr, Este(1000), 1000, 400.0f, 0));
    EXPECT_EQ(t.ModoZoom(), 1);
    gTick = 1500;
    t.Avanza(vista);
    EXPECT_NEAR(t.ZoomActual(), 700.0f, 0.01);
}

TEST_F(Vuelo, OneMillisecondZoomOutFlightStaysFinite) {
    EXPECT_EQ(InterpolaLineal(1, 5, 0, 0), 5.0f);
    EXPECT_EQ(InterpolaLineal(1, 5, 1, 4), 2.0f);
    ASSERT_TRUE(t.Inicia(vista, nullptr, Este(20000), 1, 0, 0));
    ASSERT_EQ(t.ModoZoom(), 3);
    EXPECT_EQ(t.Avanza(vista), 1); // at the start tick: the whole millisecond to go, half of 0 ms
    EXPECT_TRUE(std::isfinite(t.ZoomActual()));
}

TEST_F(Vuelo, PathFlightAsksTheDefaultTimeAndKeepsItsDuration) {
    CaminoPrueba camino;
    camino.punto = Este(3000);
    ASSERT_TRUE(t.IniciaRecorrido(vista, &camino, 50));
    ASSERT_EQ(camino.tiempos.size(), 1u);
    EXPECT_EQ(camino.modos[0], 2);
    EXPECT_EQ(camino.tiempos[0], 1500);
    EXPECT_EQ(t.Duracion(), 50);
    EXPECT_EQ(t.ModoZoom(), 3); // zoom from the hint (1000) and then the long-flight zoom-out
    TPuntoCoord c;
    float r = 0, s = 0, z = 0;
    bool b = false;
    EPreferedPosView pv{};
    t.GetCoordsView(0, c, r, b, s, pv, 0, z);
    EXPECT_EQ(int(pv), 2);
    EXPECT_EQ(r, 1.25f);
    gTick = 1020;
    EXPECT_EQ(t.Avanza(vista), 1);
    EXPECT_EQ(camino.tiempos.back(), 30); // the path is asked at the time still to go
    // A path silent for a moment (a receiver between fixes) does not stop the flight: it flies on to where
    // the path last was and arrives there.
    camino.punto = Este(3500);
    camino.responde = false;
    gTick = 1030;
    EXPECT_EQ(t.Avanza(vista), 1);
    EXPECT_TRUE(t.Activo());
    gTick = 1060;
    EXPECT_EQ(t.Avanza(vista), 2);
    EXPECT_NEAR(t.CoordActual().Longitud(), Este(3000).Longitud(), 1e-9);
}

TEST_F(Vuelo, OffTargetArrivalsWarnTenTimesAndAlwaysSnap) {
    for (int i = 0; i < 12; ++i) {
        gReloj += 20; // past the warning repeat filter
        gTick = 1000;
        ASSERT_TRUE(t.Inicia(vista, nullptr, Este(1000), 1000, 0, 0));
        gTick = 2500; // no step in between: the last position is the start, 1000 pixels away
        ASSERT_EQ(t.Avanza(vista), 2);
        EXPECT_EQ(t.CoordActual(), Este(1000));
    }
    ASSERT_EQ(gAvisos.size(), 10u);
    EXPECT_NE(gAvisos[0].find("Transicionador: dif=1000,0  zErr="), std::string::npos) << gAvisos[0];
}

TEST_F(Vuelo, NoProjectionStopsStepping) {
    ASSERT_TRUE(t.Inicia(vista, nullptr, Este(1000), 1000, 0, 0));
    vista.proyeccion = false;
    EXPECT_EQ(t.Avanza(vista), 0);
}

} // namespace
