// The whole-track data fields of a track: what a property page reads of it, what it may change and
// how refused or warned changes leave it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "engine/tracks/track_point_fixture.h"
#include "geodesy/datums.h"
#include "model/interfaces/shell_services.h"
#include "geodesy/units.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "tracks/tracks.h"

namespace {

using tracktest::Punto;

// 2021-06-01 10:00:00 UTC.
constexpr double kT0Fields = 1622541600.0;

// The language texts the track answers with, given recognisable values for the suite.
class TrackFields : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DString error;
        ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
        Pon(IdiomaGPS().vuelos, 20, "V20");
        Pon(IdiomaGPS().vuelos, 29, "V29");
        Pon(IdiomaGPS().vuelos, 102, "V102");
        Pon(IdiomaGPS().menu, 1237, "M1237 %s");
    }
    // Puts the saved texts back in the order they were replaced. A given line may therefore be
    // replaced just once per suite: after a second Pon on it, the first substitute would be
    // restored last and stay.
    static void TearDownTestSuite() {
        for (auto& [seccion, n, t] : guardados())
            seccion->Modifica_Linea(n, t.c_str());
        guardados().clear();
    }
    // The old text is copied into a std::string before the line is changed, so it does not depend
    // on the section's own storage. A null text is kept as an empty one and restored as such.
    static void Pon(TIdiomaSeccion& s, int n, const char* t) {
        const char* antes = s.Texto(n);
        guardados().emplace_back(&s, n, antes ? antes : "");
        s.Modifica_Linea(n, t);
    }
    // A function-local static, so the list exists from its first use. It holds plain pointers to
    // the sections, which must still be alive when the suite is torn down.
    static std::vector<std::tuple<TIdiomaSeccion*, int, std::string>>& guardados() {
        static std::vector<std::tuple<TIdiomaSeccion*, int, std::string>> v;
        return v;
    }

    // Field values in SI, without the unit's name.
    static TValCampo Lee(TTrack& t, int campo, bool* ok = nullptr) {
        TValCampo v;
        const bool r = t.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo(true, false, 0, 0, 0));
        // The value is returned whatever the outcome, so tests can also check the text that comes
        // with a failure.
        if (ok) *ok = r;
        return v;
    }
    // Number and text travel together, and the field decides which one counts: a duration reads
    // "1:30", a line width reads the number. The result is the track's own answer, and false does
    // not always mean that the value was refused.
    static bool Cambia(TTrack& t, int campo, double numero, const char* texto, DString& error) {
        TValCampo v(numero, texto, nullptr);
        return t.Modifica_Campo_Global2(TEnumCampo(campo), v, error);
    }
};

// A track of n points 100 s apart along a meridian, altitudes as given (500 m when none).
void Llena(TTrack& t, int n, const std::vector<float>& alturas = {}) {
    // Each step of 0.001 degrees of latitude is about 111 m, so a track of five points is roughly
    // 445 m long and lasts 400 s.
    for (int i = 0; i < n; ++i) {
        const float a = i < int(alturas.size()) ? alturas[size_t(i)] : 500.0f;
        TPuntVol p = Punto(7.0, 46.0 + 0.001 * i, a, kT0Fields + 100.0 * i);
        p.Pon_Flag(kPuntoTiempoMedido, true);
        t.Anyade_Punto(p, -1, true);
    }
    // Recalculated once all points are in, so the derived figures cover the whole track.
    t.RecalculateTodo();
}

// Having too few points is an answer, not a failure: the call gives true and the explanation takes
// the place of the figure.
TEST_F(TrackFields, AOnePointTrackAnswersTheTooFewPointsText) {
    TTrack t;
    Llena(t, 1);
    for (int campo : {107, 122, 125, 137, 138, 200, 208, 209, 214}) {
        bool ok = false;
        const TValCampo v = Lee(t, campo, &ok);
        EXPECT_TRUE(ok) << campo;
        EXPECT_STREQ(v.texto.c_str(), "V20") << campo;
    }
}

// From 2.5 s on the interval is cut to whole seconds, not rounded: 3.8 gives "3" and 2.5 gives
// "2", while 2.4 keeps its tenth.
TEST_F(TrackFields, TheMeanIntervalKeepsTenthsOnlyBelowTwoAndAHalfSeconds) {
    struct Caso {
        float intervalo;
        const char* texto;
    } casos[] = {{2.4f, "2.4"}, {3.8f, "3"}, {0.5f, "0.5"}, {2.5f, "2"}};
    TTrack t;
    Llena(t, 3);
    for (const Caso& c : casos) {
        // Written straight into the track after Llena, so that its recalculation cannot replace
        // the interval under test.
        t.tiempo_medio_puntos = c.intervalo;
        EXPECT_STREQ(Lee(t, 117).texto.c_str(), c.texto) << c.intervalo;
    }
}

TEST_F(TrackFields, FiguresFollowTheirRules) {
    TTrack t;
    // The fractions matter: altitudes are cut to whole metres before they are subtracted, so
    // 1250.2 and 1000.7 give 1250 - 1000 = 250, not 249.5.
    Llena(t, 4, {1000.7f, 1100.0f, 1300.0f, 1250.2f});
    t.ancho_real = -1.0f;
    EXPECT_DOUBLE_EQ(Lee(t, 172).valor, 0.0) << "a real width not in use reads 0";
    EXPECT_DOUBLE_EQ(Lee(t, 122).valor, 250.0) << "last minus first altitude, whole metres";
    EXPECT_DOUBLE_EQ(Lee(t, 137).valor, 1000.0);
    EXPECT_DOUBLE_EQ(Lee(t, 138).valor, 1250.0);
    EXPECT_DOUBLE_EQ(Lee(t, 116).valor, 4.0);
    // Four points 100 s apart span three intervals, hence 300 s, which is also the divisor of the
    // mean vertical speed below.
    EXPECT_DOUBLE_EQ(Lee(t, 108).valor, 300.0);
    EXPECT_DOUBLE_EQ(Lee(t, 200).valor, 250.0 / 300.0);
    // A track that climbs gives a negative glide ratio over its length.
    EXPECT_LT(Lee(t, 208).valor, 0.0);
    EXPECT_NEAR(Lee(t, 214).valor, 250.0 / t.Longitud_Total(), 1e-6);
    // The gains are 99.3 m and 200 m, 299.3 m together, and the only loss is 49.8 m; the tolerance
    // of 1 m covers the fractions.
    EXPECT_NEAR(Lee(t, 124).valor, 300.0, 1.0) << "accumulated climb";
    EXPECT_NEAR(Lee(t, 186).valor, 50.0, 1.0) << "accumulated descent";

    // The vertical-speed limit of the colour scale counts only with a whole part from 1 on.
    t.velocidad_vertical_maxima = 3.25f;
    // 0.5 has a whole part of 0, so the track's own maximum of 3.25 is still the answer; 4.0 then
    // replaces it.
    t.escala_color.vz_maxima = 0.5f;
    EXPECT_DOUBLE_EQ(Lee(t, 104).valor, 3.25);
    t.escala_color.vz_maxima = 4.0f;
    EXPECT_DOUBLE_EQ(Lee(t, 104).valor, 4.0);
}

TEST_F(TrackFields, TheFirstValidAltitudeSkipsUnknownOnesForTenPointsAtMost) {
    std::vector<float> alturas;
    for (int i = 0; i < 12; ++i)
        alturas.push_back(-1500.0f - float(i));
    // Eleven altitudes run from -1500 to -1510 and only the last point has a plausible one. The
    // search gives up at the tenth point, index 9, with -1509. Without that limit it would reach
    // the last point and the difference would be 0.
    alturas.back() = 100.0f;
    TTrack t;
    Llena(t, 12, alturas);
    EXPECT_DOUBLE_EQ(Lee(t, 122).valor, 100.0 - -1509.0) << "the tenth point's altitude is taken";

    TTrack u;
    // -9999 is passed over at once, so the difference is 1000 - 800 = 200.
    Llena(u, 4, {-9999.0f, 800.0f, 900.0f, 1000.0f});
    EXPECT_DOUBLE_EQ(Lee(u, 122).valor, 200.0) << "the first known altitude is the second point's";
}

TEST_F(TrackFields, AGlideRatioOverOneMetreOrLessIsZero) {
    TTrack t;
    // The ends differ by 1.7 m, but in whole metres 1000 - 999 is 1, which is not enough for a
    // ratio. The dip to 700 m between them plays no part.
    Llena(t, 3, {1000.9f, 700.0f, 999.2f});
    EXPECT_DOUBLE_EQ(Lee(t, 208).valor, 0.0);
    EXPECT_DOUBLE_EQ(Lee(t, 209).valor, 0.0);
}

// Unlike a track with too few points, an unknown field gives false and no text to show.
TEST_F(TrackFields, UnknownFieldsAnswerFalseWithAnEmptyText) {
    TTrack t;
    Llena(t, 3);
    for (int campo : {5, 149, 9999}) {
        bool ok = true;
        const TValCampo v = Lee(t, campo, &ok);
        EXPECT_FALSE(ok) << campo;
        EXPECT_STREQ(v.texto.c_str(), "") << campo;
    }
}

// A track whose altitude question fails.
class TTrackRoto : public TTrack {
public:
    // Reading field 135 asks this question, so the exception starts inside the field reader. It
    // must end there: the caller gets false and a fixed text, without the exception's own message.
    bool Perfil_Con_Alturas() const override { throw std::runtime_error("broken"); }
};

TEST_F(TrackFields, AFailureWhileReadingIsAnsweredWithTheErrorText) {
    TTrackRoto t;
    Llena(t, 3);
    bool ok = true;
    const TValCampo v = Lee(t, 135, &ok);
    EXPECT_FALSE(ok);
    EXPECT_STREQ(v.texto.c_str(), "Undef. error in TTrack::Retorna_Val_Campo_Global2");
}

TEST_F(TrackFields, CategoriesAnswerTheirValueAndAreKeptByNonExchangeFiles) {
    TTrack t;
    t.SetNombre(TStringNomFitx("/tmp/a.trk"));
    DString error;
    ASSERT_TRUE(Cambia(t, 402, 4.0, "", error));
    EXPECT_DOUBLE_EQ(Lee(t, 402).valor, 4.0);
    EXPECT_TRUE(t.Modificado());

    // A GPX or IGC file cannot keep a category: the value is taken, the answer warns.
    TTrack g;
    g.SetNombre(TStringNomFitx("/tmp/b.gpx"));
    // Emptied so that the text checked next can come from this change alone.
    error.Vacia();
    EXPECT_FALSE(Cambia(g, 402, 4.0, "", error));
    EXPECT_STREQ(error.c_str(), "M1237 gpx");
    EXPECT_DOUBLE_EQ(Lee(g, 402).valor, 4.0);
    // The category is held in memory but the file cannot store it, so the track does not count as
    // having something to save.
    EXPECT_FALSE(g.Modificado());
}

// The width the track already has decides, not the new one. Above 100 the change is ignored, yet
// the call still answers true, so the result does not tell whether the width moved.
TEST_F(TrackFields, TheWidthStaysOnceItIsAbove100) {
    TTrack t;
    DString error;
    t.ancho = 150;
    EXPECT_TRUE(Cambia(t, 160, 5.0, "", error));
    EXPECT_EQ(t.ancho, 150);
    t.ancho = 2;
    EXPECT_TRUE(Cambia(t, 160, 5.0, "", error));
    EXPECT_EQ(t.ancho, 5);
}

TEST_F(TrackFields, HidingATrackDoesNotMarkItModified) {
    TTrack t;
    DString error;
    // Cleared first, so that a modified flag found later could only come from the change of
    // visibility. A value of 0.4 reads as hidden, 1.0 as shown.
    t.PonFlag(TElementoGPS::kFlagModificado, false);
    EXPECT_TRUE(Cambia(t, 2708, 0.4, "", error));
    EXPECT_FALSE(t.TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_FALSE(t.Modificado());
    EXPECT_TRUE(Cambia(t, 2708, 1.0, "", error));
    EXPECT_TRUE(t.TieneFlag(TElementoGPS::kFlagVisible));
}

TEST_F(TrackFields, AColourChangeOnAGpxFileIsKeptButAnsweredWithAWarning) {
    TTrack t;
    Llena(t, 3);
    // The capitals show that the file type is recognised whatever its case, while the warning
    // repeats the extension as written.
    t.SetNombre(TStringNomFitx("/tmp/ride.GPX"));
    t.PonFlag(TElementoGPS::kFlagModificado, false);
    DString error;
    EXPECT_FALSE(Cambia(t, 169, double(0x00FF00u), "", error));
    EXPECT_STREQ(error.c_str(), "M1237 GPX");
    EXPECT_EQ(t.color.col, 0x00FF00u);
    EXPECT_FALSE(t.Modificado());
    // The same colour again is no change: nothing to warn of.
    error.Vacia();
    EXPECT_TRUE(Cambia(t, 169, double(0x00FF00u), "", error));
}

TEST_F(TrackFields, ColoursDoNotChangeWhileTracksAreColouredByAField) {
    TTrack t;
    t.color = TColorIG(0x0000FFu);
    // The colouring setting is global, so it is saved here and restored at the end.
    const int antes = Config().Colorear;
    Config().Colorear = 3;
    DString error;
    EXPECT_FALSE(Cambia(t, 169, double(0x00FF00u), "", error));
    EXPECT_STREQ(error.c_str(), IdiomaGPS().vuelos[319].c_str());
    EXPECT_EQ(t.color.col, 0x0000FFu);
    Config().Colorear = antes;
}

// A track that stands for a summary: its first and its last point, statistics editable.
void Resumen(TTrack& t) {
    t.Anyade_Punto(Punto(7.0, 46.0, 500.0f, kT0Fields), -1, true);
    t.Anyade_Punto(Punto(7.1, 46.1, 600.0f, kT0Fields + 60.0), -1, true);
    t.estadisticas_editables = 1;
    t.RecalculateTodo();
}

TEST_F(TrackFields, ASummaryTrackTakesItsStatistics) {
    TTrack t;
    Resumen(t);
    DString error;
    // "1:30" is hours and minutes, 5400 s. The duration is stored by moving the last point; the
    // first one keeps its time.
    EXPECT_TRUE(Cambia(t, 108, 0.0, "1:30", error)) << error.c_str();
    EXPECT_DOUBLE_EQ(t.Punto(1)->tiempo, kT0Fields + 5400.0);
    EXPECT_TRUE(t.Modificado());

    // Fields that are no statistic change but answer false.
    error.Vacia();
    // False with an empty error text: the value was taken. Callers have to look at the text to
    // tell this from a refusal.
    EXPECT_FALSE(Cambia(t, 101, 0.0, "Ann Example", error));
    EXPECT_TRUE(error.IsEmpty()) << error.c_str();
    EXPECT_STREQ(t.nombre_piloto.c_str(), "Ann Example");

    // The altitude comes in the user's unit.
    const TEnumUnidades unidad = Unidades().Unidad_Por_Defecto(MAG_ALTURA);
    // The default unit is global and is put back right after the change. 3281 feet are about
    // 1000.05 m, inside the tolerance.
    Unidades().Cambia_Default_Unit(MAG_ALTURA, UNI_PIES);
    EXPECT_TRUE(Cambia(t, 137, 3281.0, "", error));
    Unidades().Cambia_Default_Unit(MAG_ALTURA, unidad);
    EXPECT_NEAR(t.Punto(0)->punto.altitude, 1000.0f, 0.1f);
}

// Texts and numbers that do not make a value: a clear refusal, and the track as it was.
TEST_F(TrackFields, ValuesThatDoNotParseLeaveTheTrackUnchanged) {
    // The cases cover texts that are not a time or a number, an hour count too large, a negative
    // time, a number followed by a unit, values beyond the range of the target type, infinity, and
    // mean speeds of zero or less.
    struct Caso {
        int campo;
        double numero;
        const char* texto;
    } casos[] = {
        {108, 0.0, "1:xx"},  {108, 0.0, ""},
        {108, 0.0, "abc"},   {108, 0.0, "99999999:00"},
        {108, 0.0, "-1:30"}, {137, 1e300, ""},
        {137, 0.0, "1e999"}, {137, 0.0, "12 m"},
        {119, 1e12, ""},     {160, 1e300, ""},
        {172, 1e300, ""},    {234, 1e20, ""},
        {402, 1e20, ""},     {178, std::numeric_limits<double>::infinity(), ""},
        {169, 1e300, ""},    {238, -5.0, ""},
        {127, 1e300, ""},    {127, 0.0, ""},
        {127, -3.0, ""},
    };
    for (const Caso& c : casos) {
        TTrack t;
        Resumen(t);
        // Building the summary may already have marked the track, so the flag is cleared before
        // the change under test.
        t.PonFlag(TElementoGPS::kFlagModificado, false);
        const double fin = t.Punto(1)->tiempo;
        const float altitud = t.Punto(0)->punto.altitude;
        const int ancho = t.ancho;
        const uint32_t color = t.color.col, relleno = t.color_relleno;
        DString error;
        EXPECT_FALSE(Cambia(t, c.campo, c.numero, c.texto, error)) << c.campo << " " << c.texto;
        // The text is checked as well as the result, because false with an empty text also stands
        // for a value that was taken.
        EXPECT_FALSE(error.IsEmpty()) << c.campo << " " << c.texto;
        EXPECT_FALSE(t.Modificado()) << c.campo << " " << c.texto;
        EXPECT_DOUBLE_EQ(t.Punto(1)->tiempo, fin);
        EXPECT_FLOAT_EQ(t.Punto(0)->punto.altitude, altitud);
        EXPECT_EQ(t.ancho, ancho);
        EXPECT_EQ(t.color.col, color);
        EXPECT_EQ(t.color_relleno, relleno);
        // Resumen does not set these two, so they must still have their initial 0.
        EXPECT_EQ(t.altitud_maxima_fija, 0);
        EXPECT_EQ(t.edad, 0);
    }
}

// The user's answer to the question before a timed track's times change.
class TRespuestaFija : public TServiciosFachada {
public:
    // Registers itself for as long as it lives. The destructor leaves no services at all, not the
    // earlier ones, so two of these objects must not overlap.
    explicit TRespuestaFija(int r) : respuesta(r) { SetServiciosFachada(this); }
    ~TRespuestaFija() override { SetServiciosFachada(nullptr); }
    // Ignores the message and gives the fixed answer; the counter shows whether, and how often,
    // the user was asked.
    int MensajeUsuario(const char*, const char*, uint32_t) override {
        ++preguntas;
        return respuesta;
    }
    int respuesta;
    int preguntas = 0;
};

TEST_F(TrackFields, AMeanSpeedRetimesTheWholeTrackOnceTheUserAgrees) {
    TTrack t;
    Llena(t, 5); // 111 m every 100 s
    const double inicio = t.Punto(0)->tiempo;
    DString error;
    {
        // The inner block ends this object's life before the one that agrees registers itself.
        TRespuestaFija no(RESPUESTA_NO);
        Cambia(t, 127, 10.0, "", error);
        EXPECT_EQ(no.preguntas, 1);
        EXPECT_DOUBLE_EQ(t.Punto(4)->tiempo, kT0Fields + 400.0) << "refused: the times stay";
    }
    TRespuestaFija si(RESPUESTA_SI);
    EXPECT_TRUE(Cambia(t, 127, 10.0, "", error)) << error.c_str();
    // The expected time is rebuilt from the points: about 445 m at 10 m/s take some 44.5 s instead
    // of 400. The first point keeps its time and the rest are set from it.
    double recorrido = 0.0;
    for (int i = 1; i < t.NumPuntos(); ++i)
        recorrido += t.Punto(i - 1)->punto.Distancia(t.Punto(i)->punto, 1);
    EXPECT_DOUBLE_EQ(t.Punto(0)->tiempo, inicio);
    EXPECT_NEAR(t.Punto(4)->tiempo - inicio, recorrido / 10.0, 1e-3);
    EXPECT_NEAR(Lee(t, 127).valor, 10.0, 0.01);
    EXPECT_TRUE(t.Modificado());
}

TEST_F(TrackFields, TheTimeDifferenceSaysWhetherItIsTheTracksOwn) {
    TTrack t;
    Llena(t, 2);
    t.SetDifTemps(TDifTemps(3600.0), 0);
    EXPECT_STREQ(Lee(t, 103).texto.c_str(), "01:00:00");
    t.con_dif_temps = 0;
    const std::string texto = Lee(t, 103).texto.c_str();
    EXPECT_EQ(texto.rfind(" V29 ", 0), 0u) << texto;
}

TEST_F(TrackFields, AnUntimedTrackAnswersItsStartWithTheNoTimesText) {
    TTrack t;
    t.Anyade_Punto(Punto(7.0, 46.0, 500.0f, 0.0), -1, true);
    t.Anyade_Punto(Punto(7.0, 46.1, 500.0f, 0.0), -1, true);
    t.RecalculateTodo();
    // Set after the recalculation. Start and duration both answer with the text for missing times
    // instead of a figure worked out from the zeros.
    t.sin_tiempos = 1;
    EXPECT_STREQ(Lee(t, 109).texto.c_str(), "V102");
    EXPECT_STREQ(Lee(t, 108).texto.c_str(), "V102");
}

TEST_F(TrackFields, TheAreaOfASquareKilometre) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    // About 1 km by 1 km near the equator, walked round anticlockwise.
    const double d = 1000.0 / 111319.49;
    TTrack t;
    // Just the four corners: the side back to the first point is implied.
    const double lonlat[][2] = {{10.0, 0.0}, {10.0 + d, 0.0}, {10.0 + d, d}, {10.0, d}};
    for (int i = 0; i < 4; ++i)
        t.Anyade_Punto(Punto(lonlat[i][0], lonlat[i][1], 0.0f, kT0Fields + i), -1, true);
    // The sign of Area is left open by taking the absolute value, and field 164 is expected to
    // give the area without a sign.
    EXPECT_NEAR(std::fabs(t.Area()), 1.0e6, 1.0e4);
    EXPECT_NEAR(Lee(t, 164).valor, std::fabs(t.Area()), 1.0);
    // Two points enclose nothing, so the area is exactly 0.
    TTrack dos;
    dos.Anyade_Punto(Punto(10.0, 0.0, 0.0f, kT0Fields), -1, true);
    dos.Anyade_Punto(Punto(10.1, 0.1, 0.0f, kT0Fields + 1), -1, true);
    EXPECT_DOUBLE_EQ(dos.Area(), 0.0);
}

} // namespace
