// The slope of every point in one pass and the point reduction agree with their point-by-point forms on
// the sample tracks of tests/data/exchange and on tracks that stand still (a day parked at 1 Hz would
// otherwise cost a walk over the whole stop for every one of its points).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "graphics/color_ramp.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "tracks/track_reduction.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0Slopes = 1.6e9;
constexpr double kMetrosGrado = 111319.5;

// The sample tracks, read as the program opens them.
const char* const kMuestras[] = {"24173415.gpx", "expertgps.gpx", "gdb-sample.gpx", "27GLQKF3.igc",
                                 "92GV66G1.igc", "bike.tcx",      "course.tcx",     "20070813_short.plt"};

class SlopeWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    void TearDown() override { Config().Slope_Distance_To_Use = distancia_antes; }
    static void Abre(const char* nombre, TTrack& t) {
        const std::string f = std::string(ORVAN_TEST_DATA) + "/exchange/" + nombre;
        DString error;
        ASSERT_TRUE(t.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, "")) << nombre << ": " << error.c_str();
        ASSERT_GT(t.NumPuntos(), 2) << nombre;
    }
    float distancia_antes = float(Config().Slope_Distance_To_Use);
};

// Every point's slope from the pass equals the point's own, bit for bit.
void MismasPendientes(const TTrack& t, const std::string& caso) {
    std::vector<float> todas;
    t.Pendientes_Puntos(todas);
    ASSERT_EQ(int(todas.size()), t.NumPuntos()) << caso;
    for (int j = 0; j < t.NumPuntos(); ++j)
        ASSERT_EQ(todas[size_t(j)], t.Pendiente_Punto(j)) << caso << " point " << j;
}

// A walk at 1 m/s climbing 1 m in 20, with a long stop in the middle whose fixes wander by a few
// centimetres (as a parked receiver's do) or stand still, then a descent.
void Con_Parada(TTrack& t, int antes, int parada, int despues, bool inmovil) {
    double lon = 7.42, alt = 100.0, tiempo = kT0Slopes;
    auto anyade = [&](double paso_m, double subida) {
        lon += paso_m / kMetrosGrado;
        alt += subida;
        TPuntVol p;
        p.punto.De_Doubles(lon, 43.73);
        p.punto.altitude = float(alt);
        p.tiempo = tiempo;
        tiempo += 1.0;
        t.Anyade_Punto(p, -1, true);
    };
    for (int i = 0; i < antes; ++i)
        anyade(1.0, 0.05);
    for (int i = 0; i < parada; ++i)
        anyade(inmovil ? 0.0 : (i % 2 ? 0.13 : -0.13), 0.0);
    for (int i = 0; i < despues; ++i)
        anyade(1.0, -0.1);
    t.RecalculateTodo();
}

TEST_F(SlopeWindow, OnePassGivesEveryPointsSlopeOnTheSampleTracks) {
    for (float limite : {0.0f, 5.0f, 25.0f, 200.0f, 5000.0f}) {
        Config().Slope_Distance_To_Use = limite;
        for (const char* nombre : kMuestras) {
            TTrack t;
            Abre(nombre, t);
            MismasPendientes(t, std::string(nombre) + " limit " + std::to_string(limite));
        }
    }
}

TEST_F(SlopeWindow, OnePassGivesEveryPointsSlopeAcrossStops) {
    struct Caso {
        int antes, parada, despues;
        bool inmovil;
    } casos[] = {{50, 2000, 50, true}, {50, 2000, 50, false}, {0, 500, 0, true}, {3, 0, 3, false}, {1, 1, 0, true}};
    for (float limite : {1.0f, 25.0f}) {
        Config().Slope_Distance_To_Use = limite;
        for (const Caso& c : casos) {
            TTrack t;
            Con_Parada(t, c.antes, c.parada, c.despues, c.inmovil);
            MismasPendientes(t, std::to_string(c.parada) + (c.inmovil ? " still" : " wandering") + " limit " +
                                    std::to_string(limite));
        }
    }
}

TEST_F(SlopeWindow, UnsetOrFallingDistancesAreTakenPointByPoint) {
    Config().Slope_Distance_To_Use = 25.0f;
    TTrack t;
    Con_Parada(t, 100, 50, 100, false);
    t.PuntoMod(120)->distancia = -1.0f;
    MismasPendientes(t, "one unset distance");
    t.PuntoMod(120)->distancia = t.Punto(119)->distancia - 3.0f;
    MismasPendientes(t, "a distance that falls back");
    TTrack vacio;
    MismasPendientes(vacio, "no points");
}

// Colouring a whole track by slope and the slope field's range over a track read the slopes of one pass:
// every point's colour and both extremes are what the point-by-point field gives.
TEST_F(SlopeWindow, ColouringByTheSlopeAndItsRangeAreThePointsOwn) {
    Config().Slope_Distance_To_Use = 25.0f;
    const int colorear_antes = int(Config().Colorear);
    TColorVariableParams rampa;
    rampa.SetArcoIris();
    rampa.SetRango(-0.3, 0.3);
    auto compara = [&](TTrack& t, const std::string& caso) {
        const TParamsRetValCampo params;
        double minimo = 0.0, maximo = 0.0;
        bool alguno = false;
        std::vector<uint32_t> colores;
        for (int j = 0; j < t.NumPuntos(); ++j) {
            TValCampo v;
            ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(CAMPO_PENDIENTE_PUNTO), j == 0 ? 0 : j - 1, v, params));
            colores.push_back(rampa.ColorDeValor(v.AsDouble()).col);
            TValCampo bruto;
            ASSERT_TRUE(t.Retorna_Val_Campo_Punto(TEnumCampo(CAMPO_PENDIENTE_PUNTO), j, bruto,
                                                  TParamsRetValCampo(true, false, 0, 0, 0)));
            minimo = alguno ? std::min(minimo, bruto.AsDouble()) : bruto.AsDouble();
            maximo = alguno ? std::max(maximo, bruto.AsDouble()) : bruto.AsDouble();
            alguno = true;
        }
        t.rampa_color = &rampa;
        Config().Colorear = CAMPO_PENDIENTE_PUNTO;
        t.Colorea_Puntos(0);
        t.rampa_color = nullptr;
        for (int j = 0; j < t.NumPuntos(); ++j)
            ASSERT_EQ(t.Punto(j)->color, colores[size_t(j)]) << caso << " point " << j;
        double a = 0.0, b = 0.0;
        ASSERT_TRUE(t.Retorna_Extremos_Campo(TEnumCampo(CAMPO_PENDIENTE_PUNTO), a, b, true, -1, -1)) << caso;
        EXPECT_EQ(a, minimo) << caso;
        EXPECT_EQ(b, maximo) << caso;
    };
    for (const char* nombre : {"bike.tcx", "27GLQKF3.igc", "24173415.gpx"}) {
        TTrack t;
        Abre(nombre, t);
        compara(t, nombre);
    }
    TTrack parado;
    Con_Parada(parado, 50, 2000, 50, false);
    compara(parado, "a long stop");
    Config().Colorear = colorear_antes;
}

// The statistics pass takes its slope extremes from the one pass: they are those of the points.
TEST_F(SlopeWindow, TheTracksSlopeExtremesAreThoseOfItsPoints) {
    Config().Slope_Distance_To_Use = 25.0f;
    for (const char* nombre : kMuestras) {
        TTrack t;
        Abre(nombre, t);
        t.RecalculateTodo();
        float minima = 0.0f, maxima = 0.0f;
        for (int j = 1; j < t.NumPuntos(); ++j) {
            minima = std::min(minima, t.Pendiente_Punto(j));
            maxima = std::max(maxima, t.Pendiente_Punto(j));
        }
        EXPECT_EQ(t.pendiente_minima, minima) << nombre;
        EXPECT_EQ(t.pendiente_maxima, maxima) << nombre;
    }
}

// ---- Reduction ----

// The reduction as first written: the ratings measured point by point and sorted through pointers. The
// faster one must keep exactly the same points, equal ratings included.
std::vector<double> Reduccion_Referencia(const TTrack& t, int n) {
    struct P {
        double lon, lat, tiempo;
        bool fijo;
    };
    std::vector<P> v;
    for (int i = 0; i < t.NumPuntos(); ++i) {
        const TPuntVol& p = *t.Punto(i);
        if (i > 0 && !p.Datos_Extra() && float(p.punto.Distancia(t.Punto(i - 1)->punto, 1)) < 0.2f) continue;
        v.push_back({p.punto.Longitud(), p.punto.Latitud(), p.tiempo, p.Datos_Extra()});
    }
    int c = int(v.size());
    if (c < n || c < 3 || n < 3) return {};
    const double rad = M_PI / 180.0, lat0 = v[0].lat * rad, lon0 = v[0].lon;
    const double ex = 6371000.0 * rad * std::cos(lat0), ey = 6371000.0 * rad;
    auto dir = [](double dx, double dy) {
        return std::fabs(dx) > 0.001 || std::fabs(dy) > 0.001 ? std::atan2(dy, dx) : 0.0;
    };
    struct R {
        float giro, peso;
        bool quitar, fijo;
    };
    auto quita = [&](bool por_giro) {
        const size_t m = v.size();
        std::vector<double> xs(m), ys(m);
        for (size_t i = 0; i < m; ++i) {
            double dl = v[i].lon - lon0;
            if (dl > 180.0) dl -= 360.0;
            if (dl < -180.0) dl += 360.0;
            xs[i] = dl * ex;
            ys[i] = v[i].lat * ey;
        }
        std::vector<R> r(m >= 2 ? m - 2 : 0);
        for (size_t i = 1; i + 1 < m; ++i) {
            const double ax = xs[i] - xs[i - 1], ay = ys[i] - ys[i - 1], bx = xs[i + 1] - xs[i], by = ys[i + 1] - ys[i];
            r[i - 1] = {float(std::fabs(std::remainder(dir(bx, by) - dir(ax, ay), 2.0 * M_PI))),
                        float((std::hypot(ax, ay) + std::hypot(bx, by)) * 0.5), false, v[i].fijo};
        }
        std::vector<R*> orden;
        for (R& x : r)
            orden.push_back(&x);
        std::sort(orden.begin(), orden.end(),
                  [&](const R* a, const R* b) { return por_giro ? a->giro > b->giro : a->peso > b->peso; });
        const int actual = int(m), maximo = std::min(actual / 4, actual - n);
        int marcados = 0;
        for (auto it = orden.rbegin(); it != orden.rend() && marcados < maximo; ++it) {
            const size_t k = size_t(*it - r.data());
            if ((*it)->fijo || (k > 0 && r[k - 1].quitar) || (k + 1 < r.size() && r[k + 1].quitar)) continue;
            (*it)->quitar = true;
            ++marcados;
        }
        std::vector<P> w;
        for (size_t i = 0; i < m; ++i)
            if (!(i >= 1 && i + 1 < m && r[i - 1].quitar)) w.push_back(v[i]);
        v.swap(w);
    };
    for (;;) {
        quita(true);
        quita(false);
        const int d = int(v.size());
        if (d >= c || d <= n) break;
        c = d;
    }
    std::vector<double> tiempos;
    for (const P& p : v)
        tiempos.push_back(p.tiempo);
    return tiempos;
}

std::vector<double> Tiempos(const TTrack& t) {
    std::vector<double> v;
    for (int i = 0; i < t.NumPuntos(); ++i)
        v.push_back(t.Punto(i)->tiempo);
    return v;
}

TEST_F(SlopeWindow, ReductionKeepsThePointsOfThePointByPointForm) {
    for (const char* nombre : kMuestras) {
        for (int fraccion : {2, 5, 20}) {
            TTrack t;
            Abre(nombre, t);
            // Times made unique, so that the kept points can be told apart.
            for (int i = 0; i < t.NumPuntos(); ++i)
                t.PuntoMod(i)->tiempo = kT0Slopes + i;
            const int objetivo = std::max(3, t.NumPuntos() / fraccion);
            const std::vector<double> esperado = Reduccion_Referencia(t, objetivo);
            TReduccionTrack r(&t);
            const bool hecho = r.Reduce_Puntos(objetivo);
            EXPECT_EQ(hecho, !esperado.empty()) << nombre;
            if (hecho) {
                EXPECT_EQ(Tiempos(t), esperado) << nombre << " to " << objetivo;
            }
        }
    }
    // A long stop of wandering fixes (many equal turns) and a straight line (all turns equal).
    for (bool recta : {false, true}) {
        TTrack t;
        Con_Parada(t, 300, recta ? 0 : 3000, 300, false);
        for (int i = 0; i < t.NumPuntos(); ++i)
            t.PuntoMod(i)->tiempo = kT0Slopes + i;
        const std::vector<double> esperado = Reduccion_Referencia(t, 100);
        TReduccionTrack r(&t);
        ASSERT_TRUE(r.Reduce_Puntos(100));
        EXPECT_EQ(Tiempos(t), esperado) << (recta ? "straight" : "stop");
    }
}

} // namespace
