// Real tracks recalculated: each sample track file opens with the point count gpsbabel reads from it,
// and its recalculated distance agrees with the great-circle sum over gpsbabel's points
// (tests/data/tracks/make_fixtures.sh writes them).
#include <gtest/gtest.h>

#include <string>

#include "base/file_name.h"
#include "geodesy/datums.h"
#include "test_support/datum_table.h"
#include "test_support/fixture_table.h"
#include "tracks/tracks.h"

namespace {

struct Muestra {
    const char* fichero;
    // Resting fixes or an impossible jump (the IGC sample jumps 3 degrees in 5 s): the moving distance
    // the track keeps is shorter than the sum over all links.
    bool tiene_paradas;
};

class TrackRecordingFiles : public ::testing::TestWithParam<Muestra> {};

TEST_P(TrackRecordingFiles, RecalculatesWithGpsbabelsPointsAndDistance) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    const Muestra m = GetParam();
    // gpsbabel's points: "Latitude,Longitude" then one line a point.
    const auto tabla = test_support::ReadTable(std::string("tracks/") + m.fichero + ".csv", ',');
    ASSERT_GT(tabla.size(), 1u);
    ASSERT_EQ(tabla[0].text, "Latitude,Longitude");
    double suma = 0.0;
    TPuntoCoord anterior;
    for (size_t i = 1; i < tabla.size(); ++i) {
        TPuntoCoord p;
        p.De_Doubles(tabla[i].Number(1), tabla[i].Number(0));
        if (i > 1) suma += anterior.Distancia(p, 1);
        anterior = p;
    }

    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((std::string(ORVAN_TEST_DATA) + "/exchange/" + m.fichero).c_str()), error,
                        nullptr, false, ""))
        << error.c_str();
    // Opening recalculates the track.
    EXPECT_EQ(t.recalcular, 0);
    // A TCX trackpoint without a position is a point here too; gpsbabel leaves it out.
    int con_posicion = 0;
    for (int i = 0; i < t.NumPuntos(); ++i)
        con_posicion += t.Punto(i)->punto.Rellenado() ? 1 : 0;
    EXPECT_EQ(con_posicion, int(tabla.size()) - 1);
    double nuestra = 0.0;
    for (int i = 1; i < t.NumPuntos(); ++i)
        if (t.Punto(i - 1)->Tiene_Flag(kPuntoEnlazado))
            nuestra += t.Punto(i - 1)->punto.Distancia(t.Punto(i)->punto, 1);
    EXPECT_NEAR(nuestra, suma, suma * 0.001);
    if (m.tiene_paradas) {
        EXPECT_LE(t.distancia_2d, suma * 1.001);
        EXPECT_GT(t.distancia_2d, 0.0f);
    } else {
        EXPECT_NEAR(t.distancia_2d, suma, suma * 0.001);
    }
    EXPECT_NEAR(t.Punto(t.NumPuntos() - 1)->distancia, t.distancia_3d, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Samples, TrackRecordingFiles,
                         ::testing::Values(Muestra{"24173415.gpx", true}, Muestra{"expertgps.gpx", true},
                                           Muestra{"bike.tcx", true}, Muestra{"course.tcx", false},
                                           Muestra{"27GLQKF3.igc", false}, Muestra{"igc2.igc", true}),
                         [](const auto& info) {
                             std::string s = info.param.fichero;
                             for (char& c : s)
                                 if (c == '.') c = '_';
                             return s;
                         });

} // namespace
