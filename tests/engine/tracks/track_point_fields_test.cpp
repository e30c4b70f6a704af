// Field values of a track at its points: distances between points and from the last mark, mark counts,
// the glide ratio, the colour word, clamped indexes, weighted averages and the hover lines.
#include <gtest/gtest.h>

#include <string>

#include "base/program_language.h"
#include "engine/tracks/track_point_fixture.h"
#include "model/fields/field_lists.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

using tracktest::Punto;

constexpr double kT0PointFields = 1622541600.0;

// A track of n points 100 s apart northwards, 10 m higher each.
void LlenaPointFields(TTrack& t, int n, float subida = 10.0f) {
    for (int i = 0; i < n; ++i) {
        TPuntVol p = Punto(7.0, 46.0 + 0.001 * i, 500.0f + subida * float(i), kT0PointFields + 100.0 * i);
        p.Pon_Flag(kPuntoTiempoMedido, true);
        t.Anyade_Punto(p, -1, true);
    }
    t.RecalculateTodo();
}

TValCampo Lee(TTrack& t, int campo, int64_t indice, bool* ok = nullptr) {
    TValCampo v;
    const bool r = t.Retorna_Val_Campo_Punto(TEnumCampo(campo), indice, v, TParamsRetValCampo(true, false, 0, 0, 0));
    if (ok) *ok = r;
    return v;
}

double Cum(const TTrack& t, int i) {
    return t.Punto(i)->distancia;
}

TEST(TrackPointValues, DistancesFromThePreviousPointAndFromTheLastMark) {
    TTrack t;
    LlenaPointFields(t, 8);
    ASSERT_GT(Cum(t, 7), 0.0);
    EXPECT_DOUBLE_EQ(Lee(t, 30, 0).valor, 0.0);
    EXPECT_NEAR(Lee(t, 30, 3).valor, Cum(t, 3) - Cum(t, 2), 1e-3);
    // Without marks the distance runs from the start.
    EXPECT_NEAR(Lee(t, 1301, 5).valor, Cum(t, 5) - Cum(t, 0), 1e-3);
    EXPECT_DOUBLE_EQ(Lee(t, 1301, 0).valor, 0.0);
    t.PuntoMod(2)->Crea_Baliza(&t);
    EXPECT_NEAR(Lee(t, 1301, 5).valor, Cum(t, 5) - Cum(t, 2), 1e-3);
    // A mark at the point itself does not count: the distance is from the one below.
    EXPECT_NEAR(Lee(t, 1301, 2).valor, Cum(t, 2) - Cum(t, 0), 1e-3);
}

TEST(TrackPointValues, TheMarkCountIncludesThePointItself) {
    TTrack t;
    LlenaPointFields(t, 6);
    // The recalculation marks the start and the end itself.
    ASSERT_NE(t.Punto(0)->baliza, nullptr);
    ASSERT_NE(t.Punto(5)->baliza, nullptr);
    t.PuntoMod(1)->Crea_Baliza(&t);
    t.PuntoMod(3)->Crea_Baliza(&t);
    struct Caso {
        int indice;
        const char* texto;
    } casos[] = {{0, "1"}, {1, "2"}, {2, "2"}, {3, "3"}, {4, "3"}, {5, "4"}};
    for (const Caso& c : casos)
        EXPECT_STREQ(Lee(t, 343, c.indice).texto.c_str(), c.texto) << c.indice;
}

TEST(TrackPointValues, LevelFlightHasNoGlideRatio) {
    TTrack t;
    LlenaPointFields(t, 6, 0.5f); // 0.005 m/s
    EXPECT_DOUBLE_EQ(t.Planeo_Punto(3), 0.0);
    EXPECT_DOUBLE_EQ(Lee(t, 31, 3).valor, 0.0);
    TTrack baja;
    LlenaPointFields(baja, 6, -50.0f); // sinks 0.5 m/s: a positive ratio
    EXPECT_GT(baja.Planeo_Punto(3), 0.0f);
}

TEST(TrackPointValues, TheColourWordOnlyAnswersWhileTracksAreColoured) {
    TTrack t;
    LlenaPointFields(t, 3);
    t.PuntoMod(1)->color = 0x123456u;
    const int antes = Config().Colorear;
    Config().Colorear = -1;
    bool ok = true;
    Lee(t, 11, 1, &ok);
    EXPECT_FALSE(ok);
    Config().Colorear = 6;
    EXPECT_DOUBLE_EQ(Lee(t, 11, 1, &ok).valor, double(0x123456u));
    EXPECT_TRUE(ok);
    Config().Colorear = antes;
}

TEST(TrackPointValues, IndexesOutsideTheTrackAreClamped) {
    TTrack t;
    LlenaPointFields(t, 10);
    EXPECT_STREQ(Lee(t, 15, -3).texto.c_str(), "0");
    EXPECT_STREQ(Lee(t, 15, 1000).texto.c_str(), "9");
    EXPECT_FLOAT_EQ(float(Lee(t, 6, 1000).valor), 590.0f);
    TTrack vacio;
    bool ok = true;
    Lee(vacio, 15, 0, &ok);
    EXPECT_FALSE(ok);
}

TEST(TrackPointValues, TheWeightedAverageWeighsByTimeOrDistance) {
    TTrack t;
    LlenaPointFields(t, 5);
    // Altitudes 500..540; the last point weighs nothing.
    TValCampo v;
    const TParamsRetValCampo si(true, false, 0, 0, 0);
    ASSERT_TRUE(t.Promedio_Campo(0, 5, TEnumCampo(6), v, si, true));
    EXPECT_NEAR(v.valor, 515.0, 1e-6);
    TValCampo d;
    ASSERT_TRUE(t.Promedio_Campo(1, 3, TEnumCampo(6), d, si, false));
    EXPECT_NEAR(d.valor, 515.0, 0.5);
    // Heart rates of 10 or less are no readings: none here, so there is no average.
    TValCampo pulso;
    EXPECT_FALSE(t.Promedio_Campo(0, 5, TEnumCampo(376), pulso, si, true));
    TValCampo nada;
    EXPECT_FALSE(t.Promedio_Campo(3, 3, TEnumCampo(6), nada, si, true));
}

// A track whose points read heart rates and cadences from a table.
class TTrackPulso : public TTrack {
public:
    bool Retorna_Val_Campo_Punto(TEnumCampo campo, int64_t indice, TValCampo& valor,
                                 const TParamsRetValCampo& params) override {
        if (campo != 376 && campo != 377) return TTrack::Retorna_Val_Campo_Punto(campo, indice, valor, params);
        static const double kPulso[] = {5.0, 100.0, 10.0, 140.0, 0.0};
        static const double kCadencia[] = {-1.0, 60.0, -0.5, 80.0, 0.0};
        valor.valor = (campo == 376 ? kPulso : kCadencia)[indice];
        return true;
    }
};

TEST(TrackPointValues, AveragesOfHeartRateAndCadenceLeaveOutNonReadings) {
    TTrackPulso t;
    LlenaPointFields(t, 5);
    const TParamsRetValCampo si(true, false, 0, 0, 0);
    // Equal time steps: the readings 100 and 140 count, 5 and 10 do not; the last point weighs nothing.
    TValCampo pulso;
    ASSERT_TRUE(t.Promedio_Campo(0, 5, TEnumCampo(376), pulso, si, true));
    EXPECT_NEAR(pulso.valor, 120.0, 1e-9);
    TValCampo cadencia;
    ASSERT_TRUE(t.Promedio_Campo(0, 5, TEnumCampo(377), cadencia, si, true));
    EXPECT_NEAR(cadencia.valor, 70.0, 1e-9);
    TValCampo ninguno;
    EXPECT_FALSE(t.Promedio_Campo(0, 1, TEnumCampo(376), ninguno, si, true));
}

TEST(TrackPointValues, TheHoverLinesNameEachFieldAndTheMeasuredStretch) {
    TTrack t;
    LlenaPointFields(t, 5);
    TCampos campos;
    campos << "15,78";
    DString texto;
    t.Texto_Campos_Punto(campos, 1, texto, 3);
    const std::string s = texto.c_str();
    EXPECT_NE(s.find(": 1\r\n"), std::string::npos) << s;
    DString sin_b;
    t.Texto_Campos_Punto(campos, 1, sin_b, 1);
    EXPECT_EQ(std::string(sin_b.c_str()).find("\r\n"), std::string::npos) << "the stretch to itself is left out";

    THintElementoParams h;
    h.indice = 2;
    t.Hint_Elemento(h);
    EXPECT_FALSE(h.texto.IsEmpty());
    THintElementoParams fuera;
    fuera.indice = 50;
    t.Hint_Elemento(fuera);
    EXPECT_TRUE(fuera.texto.IsEmpty());
}

TEST(TrackPointValues, ChoiceListsOfSexAndCategories) {
    TTrack t;
    VectorP<TValCampo> lista(4, 4, true);
    ASSERT_TRUE(t.Get_Lista_Campo(nullptr, TEnumCampo(235), lista));
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_DOUBLE_EQ(lista[0]->valor, 0.0);
    EXPECT_DOUBLE_EQ(lista[1]->valor, 1.0);
    VectorP<TValCampo> categorias(4, 4, true);
    EXPECT_TRUE(t.Get_Lista_Campo(nullptr, TEnumCampo(402), categorias));
}

} // namespace
