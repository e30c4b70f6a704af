// The whole-track fields of real tracks agree with gpsbabel's reading of the same files: point count,
// straight distance, duration, the distance along the points, the maximum speed and the accumulated
// climb (tests/data/tracks/make_fixtures.sh writes gpsbabel's points with their altitudes and times).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/time_values.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/fixture_table.h"
#include "tracks/tracks.h"

namespace {

// One of gpsbabel's points: position, altitude, UTC seconds since 1970.
struct PuntoBabel {
    TPuntoCoord punto;
    double altitud = 0.0;
    double tiempo = 0.0;
};

// "No,Latitude,Longitude,Altitude,...,Date,Time" with the date as yyyy/mm/dd and the time as hh:mm:ss
// (the line ends in CR LF).
std::vector<PuntoBabel> LeeUnicsv(const std::string& fichero) {
    const auto tabla = test_support::ReadTable("tracks/" + fichero + ".unicsv", ',');
    std::vector<PuntoBabel> v;
    if (tabla.size() < 2) return v;
    // Date and time are the last two columns.
    const size_t columnas = tabla[0].fields.size();
    EXPECT_EQ(tabla[0].fields.at(columnas - 2), "Date");
    const size_t fecha = columnas - 2, hora = columnas - 1;
    for (size_t i = 1; i < tabla.size(); ++i) {
        PuntoBabel p;
        p.punto.De_Doubles(tabla[i].Number(2), tabla[i].Number(1));
        p.altitud = tabla[i].Number(3);
        TTempsUTC t;
        EXPECT_TRUE(t.Lee_Fecha_aaaa_mm_dd(tabla[i].fields.at(fecha).c_str())) << tabla[i].text;
        EXPECT_TRUE(t.Lee_Hora(tabla[i].fields.at(hora).c_str())) << tabla[i].text;
        p.tiempo = t.Segs1970();
        v.push_back(p);
    }
    return v;
}

// The accumulated climb by the track's rule: altitudes are compared at points more than 10 s or 50 m
// apart (and at the last point); a run of gains counts once it exceeds the threshold, and a loss beyond the
// threshold ends the run. Distances are the 3D sums along the points.
double SubidaPorLaRegla(const std::vector<PuntoBabel>& v, double umbral) {
    double r = v[0].altitud, t_ultimo = v[0].tiempo, d_ultimo = 0.0, d = 0.0;
    double resultado = 0.0, ganancia = 0.0, perdida = 0.0;
    for (size_t j = 1; j < v.size(); ++j) {
        const double d2 = v[j - 1].punto.Distancia(v[j].punto, 1);
        const double dz = v[j].altitud - v[j - 1].altitud;
        d += std::sqrt(d2 * d2 + dz * dz);
        const bool ultimo = j + 1 == v.size();
        if (!(v[j].tiempo - t_ultimo > 10.0 || d - d_ultimo > 50.0 || ultimo)) continue;
        const double h = v[j].altitud - r;
        if (h > -umbral) {
            ganancia += h;
            perdida = h < 0 ? perdida - h : 0.0;
        }
        if (h < -umbral || perdida > umbral || ultimo) {
            if (ganancia > umbral) resultado += ganancia;
            ganancia = 0.0;
        }
        t_ultimo = v[j].tiempo;
        r = v[j].altitud;
        d_ultimo = d;
    }
    return resultado;
}

class TrackFieldsFiles : public ::testing::TestWithParam<const char*> {};

TEST_P(TrackFieldsFiles, AgreeWithGpsbabelsPoints) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    const std::string fichero = GetParam();
    const std::vector<PuntoBabel> babel = LeeUnicsv(fichero);
    ASSERT_GT(babel.size(), 2u);
    // The speed at a point is taken over the window of its two neighbours (points may share a time).
    std::vector<double> acumulada(1, 0.0);
    for (size_t i = 1; i < babel.size(); ++i) {
        const double d = babel[i - 1].punto.Distancia(babel[i].punto, 1);
        const double dz = babel[i].altitud - babel[i - 1].altitud;
        acumulada.push_back(acumulada.back() + std::sqrt(d * d + dz * dz));
    }
    double suma = 0.0, velocidad_maxima = 0.0;
    for (size_t i = 1; i < babel.size(); ++i) {
        suma += babel[i - 1].punto.Distancia(babel[i].punto, 1);
        const size_t a = i - 1, b = std::min(i + 1, babel.size() - 1);
        const double dt = babel[b].tiempo - babel[a].tiempo;
        if (dt >= 0.001) velocidad_maxima = std::max(velocidad_maxima, (acumulada[b] - acumulada[a]) / dt);
    }

    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((std::string(ORVAN_TEST_DATA) + "/exchange/" + fichero).c_str()), error, nullptr,
                        false, ""))
        << error.c_str();
    auto campo = [&](int c) {
        TValCampo v;
        EXPECT_TRUE(t.Retorna_Val_Campo_Global2(TEnumCampo(c), v, TParamsRetValCampo(true, false, 0, 0, 0))) << c;
        return v.valor;
    };
    EXPECT_DOUBLE_EQ(campo(116), double(babel.size()));
    const double duracion = babel.back().tiempo - babel.front().tiempo;
    EXPECT_NEAR(campo(108), duracion, duracion * 0.001);
    const double recta = babel.front().punto.Distancia(babel.back().punto, 1);
    EXPECT_NEAR(campo(107), recta, std::max(recta * 0.001, 1.0));
    // The distance along the points leaves out the links of stops: never more than gpsbabel's sum.
    EXPECT_LE(campo(112), suma * 1.001);
    EXPECT_GT(campo(112), suma * 0.5);
    // unicsv keeps six decimals of a degree (about 0.1 m), which moves a one-second speed by up to 0.2 %.
    EXPECT_NEAR(campo(126), velocidad_maxima, velocidad_maxima * 0.005);
    const double subida = SubidaPorLaRegla(babel, double(float(Config().Minumum_Altitude_Acumulation)));
    EXPECT_NEAR(campo(124), subida, std::max(subida * 0.02, 2.0));
}

INSTANTIATE_TEST_SUITE_P(Samples, TrackFieldsFiles, ::testing::Values("24173415.gpx", "bike.tcx"),
                         [](const auto& info) {
                             std::string s = info.param;
                             std::replace(s.begin(), s.end(), '.', '_');
                             return s;
                         });

} // namespace
