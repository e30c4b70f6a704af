// A track opened, recalculated and asked its area while the datum table is not loaded: clear answers,
// no exception leaving the engine.
#include <gtest/gtest.h>

#include <string>

#include "geodesy/datums.h"
#include "geodesy/transverse_mercator.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "tracks/tracks.h"

namespace {

// Empties the shared datum table before each test, then checks that projections return false while
// a track still opens, gets a 2D distance and refuses its area with a text naming the missing
// table. The table outlives the test, so the fixture loads it again afterwards for whatever runs
// next.
class TrackWithoutDatumTable : public ::testing::Test {
protected:
    void SetUp() override { ListaDatums().Vacia(); }
    void TearDown() override {
        // Cleared once more so that the load starts from an empty table even if the test body
        // added datums.
        ListaDatums().Vacia();
        DString error;
        ASSERT_TRUE(ListaDatums().Lee(error, ORVAN_DATA_DIR)) << error.c_str();
    }
};

TEST_F(TrackWithoutDatumTable, ProjectionsFailAndTheAreaSaysWhy) {
    TPuntoReal p;
    p.x = 7.42;
    p.y = 43.73;
    double este = 0.0, norte = 0.0;
    TParamTM tm;
    tm.lon0 = 9.0;
    EXPECT_FALSE(TM_Directa(p, tm, -1, este, norte));
    EXPECT_FALSE(TM_Directa(p, tm, 0, este, norte));
    EXPECT_FALSE(TM_Inversa(500000.0, 4800000.0, tm, -1, p));

    TTrack t;
    const std::string f = std::string(ORVAN_TEST_DATA) + "/exchange/24173415.gpx";
    DString error;
    bool leido = false;
    EXPECT_NO_THROW(leido = t.LeeEx(TStringNomFitx(f.c_str()), error, nullptr, false, ""));
    ASSERT_TRUE(leido) << error.c_str();
    ASSERT_GT(t.NumPuntos(), 2);
    EXPECT_NO_THROW(t.RecalculateTodo());
    EXPECT_GT(t.distancia_2d, 0.0f);

    TValCampo v;
    // Starts as the opposite of the expected answer, so a call that throws before assigning it
    // fails the check below too.
    bool area = true;
    EXPECT_NO_THROW(area = t.Retorna_Val_Campo_Global2(TEnumCampo(CAMPO_AREA), v, TParamsRetValCampo()));
    EXPECT_FALSE(area);
    EXPECT_NE(std::string(v.texto.c_str()).find("datum table"), std::string::npos) << v.texto.c_str();
}

} // namespace
