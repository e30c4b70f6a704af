// What the viewer and the data tree do to a track (clicks, drags, attaching waypoints, memory use) and
// the editing operations on whole tracks (reverse, times from a speed, delete, merge, segments, trim,
// split), with their answers on bad input and the end of the flight-log signature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/elements/element_clone.h"
#include "model/interfaces/shell_services.h"
#include "settings/config.h"
#include "engine/geodesy/datum_table.h"
#include "engine/tracks/track_point_fixture.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

using tracktest::Punto;

// 2021-06-01 10:00:00 UTC.
constexpr double kT0Operations = 1622541600.0;
// About 111 m of latitude.
constexpr double kPaso = 0.001;

// A track of n points kPaso apart along a meridian, dt seconds apart, all linked and visible.
void LlenaOperations(TTrack& t, int n, double dt = 10.0) {
    // Point i has latitude 46 + 0.001 * i and time kT0Operations + dt * i, so the tests can tell
    // from its time which original point now stands at an index.
    for (int i = 0; i < n; ++i) {
        TPuntVol p = Punto(7.0, 46.0 + kPaso * i, 500.0f, kT0Operations + dt * i);
        t.Anyade_Punto(p, -1, true);
    }
}

double Tiempo(const TTrack& t, int i) {
    return t.Punto(i)->tiempo;
}

// Recalculating measures headings and distances through the datum table.
class TrackOperations : public ::testing::Test {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
};
// Adds nothing to the fixture; the second name only groups the editing tests in a suite of their
// own.
class TrackEditing : public TrackOperations {};

// A track signed as read from a flight log.
void Firma(TTrack& t) {
    // With these four fields set Tiene_Firma answers true. The signature test asserts that before
    // it edits, since a track that was never signed would pass the later check for nothing.
    t.texto_igc = "AXXX\r\nB...\r\nGABC\r\n";
    t.registro_g = "GABC";
    t.estado_firma[0] = 1;
    t.estado_firma[1] = 0;
}

// ---- Element operations ----

TEST_F(TrackOperations, AClickOnAnEmptyTrackInsertsTheFirstPointAndAnswersFalse) {
    TTrack t;
    TPuntoCoord p;
    p.De_Doubles(7.0, 46.0);
    DString texto;
    // False does not mean that nothing happened here: the point is inserted all the same, so the
    // count is checked as well as the answer.
    EXPECT_FALSE(t.Click_Edit(p, 0, nullptr, texto, 0));
    ASSERT_EQ(t.NumPuntos(), 1);
    EXPECT_NEAR(t.Punto(0)->punto.Latitud(), 46.0, 1e-6);
}

TEST_F(TrackOperations, AClickAfterAMiddlePointInsertsAfterItAndAnswersTrue) {
    TTrack t;
    LlenaOperations(t, 5);
    TPuntoCoord p;
    p.De_Doubles(7.5, 46.5);
    DString texto;
    // Index 3 is the clicked point, so the new one lands at 4 and the old point 4 moves to 5.
    EXPECT_TRUE(t.Click_Edit(p, 3, nullptr, texto, 0));
    ASSERT_EQ(t.NumPuntos(), 6);
    EXPECT_NEAR(t.Punto(4)->punto.Longitud(), 7.5, 1e-6);
    EXPECT_TRUE(t.Modificado());
}

TEST_F(TrackOperations, ADraggedMarkMovesToAPointWithin10MetresAndThePointsStay) {
    TTrack t;
    LlenaOperations(t, 5);
    t.PuntoMod(1)->Crea_Baliza(&t);
    TPuntoCoord cerca = t.Punto(3)->punto;
    cerca.De_Doubles(cerca.Longitud(), cerca.Latitud() + 0.00004); // about 4.5 m
    const TPuntoCoord antes1 = t.Punto(1)->punto, antes3 = t.Punto(3)->punto;
    // The target is close to point 3, so the mark changes owner from point 1 to point 3 instead of
    // dragging point 1 there.
    EXPECT_TRUE(t.Desplaza_a(cerca, 1, EFlagsDesplazaObj(0)));
    EXPECT_FALSE(t.Punto(1)->baliza);
    ASSERT_TRUE(t.Punto(3)->baliza);
    // Exact comparisons: the points must not move at all, and the mark takes the coordinates of
    // point 3, not the position 4.5 m away where it was dropped.
    EXPECT_EQ(t.Punto(1)->punto.lat, antes1.lat);
    EXPECT_EQ(t.Punto(3)->punto.lat, antes3.lat);
    EXPECT_EQ(t.Punto(3)->baliza->punto.lat, antes3.lat);
}

TEST_F(TrackOperations, ADraggedPointWithoutAMarkTakesThePosition) {
    TTrack t;
    LlenaOperations(t, 3);
    TPuntoCoord lejos;
    lejos.De_Doubles(8.0, 47.0);
    // The answer is the one a real move would give, yet the longitude checked next is still 7.0.
    EXPECT_TRUE(t.Desplaza_a(lejos, 1, EFlagsDesplazaObj(2))) << "flag 2 only asks";
    EXPECT_NEAR(t.Punto(1)->punto.Longitud(), 7.0, 1e-6);
    EXPECT_TRUE(t.Desplaza_a(lejos, 1, EFlagsDesplazaObj(0)));
    EXPECT_NEAR(t.Punto(1)->punto.Longitud(), 8.0, 1e-6);
    // Valid indexes are 0 to 2, so 3 is the first one past the end; -1 tests the other side.
    EXPECT_FALSE(t.Desplaza_a(lejos, 3, EFlagsDesplazaObj(0)));
    EXPECT_FALSE(t.Desplaza_a(lejos, -1, EFlagsDesplazaObj(0)));
}

TEST_F(TrackOperations, TheAttachDistanceIsTheSettingUnlessTheWaypointsCircleIsLarger) {
    TTrack t;
    LlenaOperations(t, 3);
    // Read from the configuration and not written as a number, so radii 0 and 1 are compared with
    // whatever the setting holds, while a radius of 50 must come back as 50.
    const float ajuste = Config().Wpt_Distance_Atach_ToTrack;
    struct Caso {
        float radio;
        float esperado;
    };
    for (const Caso& c : {Caso{0.0f, ajuste}, Caso{1.0f, ajuste}, Caso{50.0f, 50.0f}}) {
        TBaliza b;
        b.punto = t.Punto(1)->punto;
        b.SetRadio(c.radio);
        float d = 0.0f;
        EXPECT_EQ(t.Distancia_Enganche(b, d), 1) << c.radio;
        EXPECT_NEAR(d, c.esperado, 0.05f) << c.radio;
    }
    // 100 m east of point 1: inside the setting, outside a 50 m circle.
    TBaliza lejos;
    lejos.punto = t.Punto(1)->punto;
    // At latitude 46 a degree of longitude is about 77 km, so 0.0013 degrees are about 100 m.
    lejos.punto.De_Doubles(lejos.punto.Longitud() + 0.0013, lejos.punto.Latitud());
    lejos.SetRadio(50.0f);
    float d = 0.0f;
    // -1 means that no point is within reach; the first answers in this test were the index of the
    // point found.
    EXPECT_EQ(t.Distancia_Enganche(lejos, d), -1);
}

TEST_F(TrackOperations, AWaypointDroppedNearTheTrackBecomesTheMarkOfTheNearestPoint) {
    TTrack t;
    LlenaOperations(t, 4);
    // Allocated on the heap and not deleted here, because an accepted waypoint passes to the
    // track. The refused ones in the next test live on the stack instead.
    auto* b = new TBaliza;
    b->punto = t.Punto(2)->punto;
    b->punto.De_Doubles(b->punto.Longitud() + 0.0001, b->punto.Latitud()); // about 8 m
    b->SetSubString(TBaliza::kNombre, "Fuente");
    DString texto;
    TElementoGPS* marca = t.Inserta_Hijo(b, TParamsInsertaHijo{}, texto);
    ASSERT_NE(marca, nullptr);
    ASSERT_TRUE(t.Punto(2)->baliza);
    // The answer is the mark now held by the point, so the caller should go on with this pointer
    // and not with the one it passed in.
    EXPECT_EQ(marca, t.Punto(2)->baliza.get());
    EXPECT_STREQ(t.Punto(2)->baliza->GetSubString(TBaliza::kNombre).c_str(), "Fuente");
    EXPECT_EQ(t.Punto(2)->baliza->punto.lon, t.Punto(2)->punto.lon) << "the mark sits on its point";
    EXPECT_EQ(texto.c_str()[0], '@');
}

TEST_F(TrackOperations, AWaypointTooFarIsRefusedAndLeftToTheCaller) {
    TTrack t;
    LlenaOperations(t, 4);
    // On the stack on purpose: a refused waypoint stays the caller's, and a track that freed it
    // would break this test.
    TBaliza b;
    b.punto.De_Doubles(9.0, 46.0);
    DString texto;
    EXPECT_EQ(t.Inserta_Hijo(&b, TParamsInsertaHijo{}, texto), nullptr);
    EXPECT_FALSE(texto.IsEmpty());
    for (int i = 0; i < t.NumPuntos(); ++i)
        EXPECT_FALSE(t.Punto(i)->baliza);
    TParamsInsertaHijo rechazo;
    rechazo.bandera = true;
    // Placed exactly on point 0, so distance cannot be the reason for this refusal; only the flag
    // can.
    b.punto = t.Punto(0)->punto;
    EXPECT_EQ(t.Inserta_Hijo(&b, rechazo, texto), nullptr) << "the refusing flag";
}

TEST_F(TrackOperations, AWaypointFileGivesItsNearWaypointsAndKeepsTheFarOnes) {
    TTrack t;
    LlenaOperations(t, 4);
    // The list itself is on the stack because the track must not free a list that still holds a
    // waypoint. The waypoints inside are on the heap, since one of them will move to the track.
    TBalizas fichero(nullptr);
    auto* cerca = new TBaliza(&fichero);
    cerca->punto = t.Punto(2)->punto;
    auto* lejos = new TBaliza(&fichero);
    lejos->punto.De_Doubles(9.0, 46.0);
    fichero.Inserta(cerca, -1, false);
    fichero.Inserta(lejos, -1, false);
    // Only the far one: nothing is taken, the file stays whole.
    TBalizas solo_lejos(nullptr);
    auto* otra = new TBaliza(&solo_lejos);
    otra->punto.De_Doubles(9.0, 46.0);
    solo_lejos.Inserta(otra, -1, false);
    DString texto;
    EXPECT_EQ(t.Inserta_Hijo(&solo_lejos, TParamsInsertaHijo{}, texto), nullptr);
    // The count and the pointer together show that the refused list was not touched, not even by
    // taking its waypoint out and putting it back as a copy.
    EXPECT_EQ(solo_lejos.Count(), 1);
    EXPECT_EQ(solo_lejos.At(0), otra);
    // One waypoint out of reach is enough for false, although cerca lies right on point 2. The
    // list dado below, with only a near one, gives true.
    EXPECT_FALSE(t.Balizas_Enganchables(fichero));
    // A file with a near one: taken, and the file is freed by the track.
    auto* dado = new TBalizas(nullptr);
    auto* b = new TBaliza(dado);
    b->punto = t.Punto(1)->punto;
    dado->Inserta(b, -1, false);
    EXPECT_TRUE(t.Balizas_Enganchables(*dado));
    // Answering the track itself tells the caller that the whole list was consumed. dado is freed
    // by then and must not be used again.
    EXPECT_EQ(t.Inserta_Hijo(dado, TParamsInsertaHijo{}, texto), &t);
    EXPECT_TRUE(t.Punto(1)->baliza);
    // A file with a near and a far one: the near one becomes a mark, the file keeps the far one and stays
    // the caller's (freeing it would lose that waypoint).
    EXPECT_EQ(t.Inserta_Hijo(&fichero, TParamsInsertaHijo{}, texto), nullptr);
    EXPECT_TRUE(t.Punto(2)->baliza);
    ASSERT_EQ(fichero.Count(), 1);
    EXPECT_EQ(fichero.At(0), lejos);
}

TEST_F(TrackOperations, TheExtentOfAOnePointTrackIsItsStoredExtent) {
    TTrack t;
    t.Anyade_Punto(Punto(7.0, 46.0, 500.0f, kT0Operations), -1, false); // no update: the stored extent stays unset
    TRectCoord r;
    // With no stored extent the answer is false and r is left unset, so nothing false is added to
    // a rectangle that is being accumulated.
    EXPECT_FALSE(t.Incre_Extremos(r));
    EXPECT_FALSE(r.Rellenado());
    t.Recalcula_Extension();
    EXPECT_TRUE(t.Incre_Extremos(r));
    EXPECT_TRUE(r.Rellenado());
    TTrack dos;
    LlenaOperations(dos, 2);
    TRectCoord q;
    EXPECT_TRUE(dos.Incre_Extremos(q));
}

TEST_F(TrackOperations, MemoryUseOfAnEmptyTrackIs1288AndGrowsWithPoints) {
    TTrack t;
    EXPECT_EQ(t.MemoriaUsada(), 1288u);
    LlenaOperations(t, 3);
    // Each point counts as much as a default one, so neither its position nor spare room in the
    // container enters the sum.
    EXPECT_EQ(t.MemoriaUsada(), 1288u + 3 * TPuntVol().MemoriaUsada());
}

TEST_F(TrackOperations, RemovingAPointThatDoesNotExistAnswersFalse) {
    TTrack t;
    LlenaOperations(t, 3);
    // With three points, 3 is the first index past the end. The failed calls must remove nothing,
    // or the final count of 2 would not hold.
    EXPECT_FALSE(t.Elimina_SubObjeto(3));
    EXPECT_FALSE(t.Elimina_SubObjeto(-1));
    EXPECT_TRUE(t.Elimina_SubObjeto(1));
    EXPECT_EQ(t.NumPuntos(), 2);
}

TEST_F(TrackOperations, AMarkedPointAnswersItsEntryAndTakingTheMarkOutForgetsIt) {
    TTrack t;
    LlenaOperations(t, 5);
    t.RecalculateTodo();
    // The pointer is borrowed: the mark belongs to point 2, and Baliza_De_Punto finds the same
    // object by index.
    TRkBaliza* m = t.Marca_Punto(2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, t.Punto(2)->baliza.get());
    EXPECT_EQ(t.Baliza_De_Punto(2), m);
    EXPECT_EQ(t.Baliza_De_Punto(3), nullptr);
    EXPECT_EQ(t.Marca_Punto(9), nullptr);
    // Takes the mark out without freeing it. This must succeed before the unique_ptr below takes
    // the pointer, otherwise the point and the unique_ptr would both delete it.
    ASSERT_TRUE(t.Saca_Hijo(m));
    std::unique_ptr<TRkBaliza> suelta(m); // the caller owns it now
    EXPECT_FALSE(t.Punto(2)->baliza);
    EXPECT_EQ(t.Baliza_De_Punto(2), nullptr);
}

// ---- Editing operations ----

TEST_F(TrackEditing, ReversingSwapsTheOrderAndKeepsTheTimeSteps) {
    TTrack t;
    TPuntVol a = Punto(7.0, 46.0, 500.0f, kT0Operations);
    TPuntVol b = Punto(7.0, 46.01, 600.0f, kT0Operations + 300.0);
    a.rumbo = 10;
    b.rumbo = 100;
    t.Anyade_Punto(a, -1, true);
    t.Anyade_Punto(b, -1, true);
    t.Invierte();
    ASSERT_EQ(t.NumPuntos(), 2);
    EXPECT_NEAR(t.Punto(0)->punto.Latitud(), 46.01, 1e-6);
    // The places change order but time still runs forward: the first point keeps the old start and
    // the 300 s step follows it.
    EXPECT_DOUBLE_EQ(Tiempo(t, 0), kT0Operations);
    EXPECT_NEAR(t.Punto(1)->punto.Latitud(), 46.0, 1e-6);
    EXPECT_DOUBLE_EQ(Tiempo(t, 1), kT0Operations + 300.0);
    // Reversing turns the heading by half a circle, and half a circle is 90 in this field, so a's
    // 10 becomes 100.
    EXPECT_EQ(t.Punto(1)->rumbo, 100) << "10 + 90";
}

TEST_F(TrackEditing, ReversingMovesSegmentDataToTheNewSegmentStarts) {
    TTrack t;
    LlenaOperations(t, 6);
    t.PuntoMod(3)->Crea_Datos_Tramo()->nombre = "second";
    t.Invierte();
    // Old segments 0-2 and 3-5 become 5..3 (new 0-2) and 2..0 (new 3-5).
    ASSERT_TRUE(t.Punto(3)->tramo);
    EXPECT_STREQ(t.Punto(0)->tramo ? t.Punto(0)->tramo->nombre.c_str() : "", "second");
}

TEST_F(TrackEditing, TimesFromASpeedFollowTheDistancesAndOnlyTheEndsAreMeasured) {
    TTrack t;
    // All times are 0, so the times checked below can only come from the start and the speed.
    for (int i = 0; i < 4; ++i) // about 1000 m apart
        t.Anyade_Punto(Punto(7.0, 46.0 + 0.009 * i, 500.0f, 0.0), -1, true);
    TTempsUTC inicio;
    inicio.SetSegs1970(kT0Operations);
    // At 10 m/s each step of about 1000 m takes about 100 s, so the last point ends up near 300 s
    // after the start.
    t.Asigna_Tiempos_Velocidad(inicio, 10.0);
    EXPECT_DOUBLE_EQ(Tiempo(t, 0), kT0Operations);
    for (int i = 1; i < 4; ++i) {
        const double d = t.Punto(i - 1)->punto.Distancia(t.Punto(i)->punto, 1);
        EXPECT_NEAR(Tiempo(t, i) - Tiempo(t, i - 1), d / 10.0, 1e-3);
        EXPECT_NEAR(d, 1000.0, 5.0);
    }
    EXPECT_TRUE(t.Punto(0)->Tiene_Flag(kPuntoTiempoMedido));
    EXPECT_FALSE(t.Punto(1)->Tiene_Flag(kPuntoTiempoMedido));
    EXPECT_FALSE(t.Punto(2)->Tiene_Flag(kPuntoTiempoMedido));
    EXPECT_TRUE(t.Punto(3)->Tiene_Flag(kPuntoTiempoMedido));
    // A speed of nothing changes no time.
    t.Asigna_Tiempos_Velocidad(TTempsUTC(), 0.0);
    EXPECT_DOUBLE_EQ(Tiempo(t, 0), kT0Operations);
}

// The user's answer to the question before times change.
class TRespuesta : public TServiciosFachada {
public:
    // Registers itself as the global shell services for as long as it lives, so the question asked
    // by the edit reaches MensajeUsuario below.
    explicit TRespuesta(int r) : respuesta(r) { SetServiciosFachada(this); }
    ~TRespuesta() override { SetServiciosFachada(nullptr); }
    // Ignores the text, counts the question and gives the fixed answer. The count shows that the
    // user was really asked.
    int MensajeUsuario(const char*, const char*, uint32_t) override {
        ++preguntas;
        return respuesta;
    }
    int respuesta;
    int preguntas = 0;
};

TEST_F(TrackEditing, ASpeedOverARangeRetimesItAndShiftsThePointsAfterIt) {
    TTrack t;
    LlenaOperations(t, 6, 10.0); // 111 m every 10 s
    t.RecalculateTodo();
    {
        // The braces around this matter: the destructor clears the global services, so this object
        // has to be gone before the one that says yes is built.
        TRespuesta no(RESPUESTA_NO);
        t.Asigna_Velocidad_Tramo(1, 3, 5.0f);
        EXPECT_EQ(no.preguntas, 1);
        EXPECT_DOUBLE_EQ(Tiempo(t, 3), kT0Operations + 30.0) << "refused: nothing changes";
    }
    TRespuesta si(RESPUESTA_SI);
    // At 5 m/s a step of 111 m takes about 22.2 s instead of 10. Point 2 goes from 20 s to about
    // 32.2, point 3 from 30 to about 54.5, and point 4 from 40 to about 64.5, still 10 s after
    // point 3. Point 1, the start of the range, keeps its time.
    t.Asigna_Velocidad_Tramo(1, 3, 5.0f);
    const double d12 = t.Punto(1)->punto.Distancia(t.Punto(2)->punto, 1);
    const double d23 = t.Punto(2)->punto.Distancia(t.Punto(3)->punto, 1);
    EXPECT_DOUBLE_EQ(Tiempo(t, 1), kT0Operations + 10.0);
    EXPECT_NEAR(Tiempo(t, 2), kT0Operations + 10.0 + d12 / 5.0, 1e-3);
    EXPECT_NEAR(Tiempo(t, 3), kT0Operations + 10.0 + (d12 + d23) / 5.0, 1e-3);
    EXPECT_NEAR(Tiempo(t, 4) - Tiempo(t, 3), 10.0, 1e-3) << "the points after keep their steps";
    // Bad ranges change nothing.
    const double antes = Tiempo(t, 5);
    // In turn: a reversed range, an empty one, a negative start, and an end past the last index,
    // 5. The services still answer yes, so it is the range that stops the change and not the user.
    for (auto r : {std::pair{3, 1}, std::pair{2, 2}, std::pair{-2, 3}, std::pair{0, 9}})
        t.Asigna_Velocidad_Tramo(r.first, r.second, 5.0f);
    // The range is valid here; it is the zero speed that must be turned down.
    t.Asigna_Velocidad_Tramo(0, 5, 0.0f);
    EXPECT_DOUBLE_EQ(Tiempo(t, 5), antes);
}

TEST_F(TrackEditing, DeletingTheFirstPointOfASegmentMovesItsData) {
    TTrack t;
    LlenaOperations(t, 6);
    t.PuntoMod(3)->Crea_Datos_Tramo()->nombre = "tramo";
    // The old point 4 moves down to index 3 and inherits the data, so the segment keeps its name.
    // Its time, 40 s, proves which point it is.
    t.Borra_Punto(3, true, true);
    ASSERT_EQ(t.NumPuntos(), 5);
    ASSERT_TRUE(t.Punto(3)->tramo);
    EXPECT_STREQ(t.Punto(3)->tramo->nombre.c_str(), "tramo");
    EXPECT_DOUBLE_EQ(Tiempo(t, 3), kT0Operations + 40.0);
}

TEST_F(TrackEditing, DeletingTheFirstPointsAndTheTail) {
    TTrack t;
    LlenaOperations(t, 10);
    t.Borra_Primeros(3);
    ASSERT_EQ(t.NumPuntos(), 7);
    EXPECT_DOUBLE_EQ(Tiempo(t, 0), kT0Operations + 30.0);
    // Removes from index 5 to the end, so points 0 to 4 stay.
    t.Borra_Desde(5);
    ASSERT_EQ(t.NumPuntos(), 5);
    t.Borra_Desde(-4); // clamped to 0
    EXPECT_EQ(t.NumPuntos(), 0);
    // Asks for more points than there are, on a track that is already empty.
    t.Borra_Primeros(100);
    EXPECT_EQ(t.NumPuntos(), 0);
}

TEST_F(TrackEditing, MergingATrackIntoItselfInsertsNothing) {
    TTrack t;
    LlenaOperations(t, 8);
    t.RecalculateTodo();
    // Source and target are the same object, so inserting would change the list being read. Each
    // time is already present, and the count must stay at 8.
    t.Anyade_Puntos_Por_Tiempo(t);
    EXPECT_EQ(t.NumPuntos(), 8);
}

TEST_F(TrackEditing, MergingByTimePutsThePointsInTimeOrder) {
    TTrack t;
    LlenaOperations(t, 4, 10.0); // 0, 10, 20, 30
    t.RecalculateTodo();
    TTrack otra;
    // One time for each case: before the first point, between points (5 and 25), equal to an
    // existing one (20), and after the last. Four of the five go in, which gives 4 + 4 = 8 points.
    for (double s : {-5.0, 5.0, 20.0, 25.0, 40.0})
        otra.Anyade_Punto(Punto(7.1, 46.0, 500.0f, kT0Operations + s), -1, true);
    t.Anyade_Puntos_Por_Tiempo(otra);
    ASSERT_EQ(t.NumPuntos(), 8) << "20 s is there already";
    // Strictly smaller, so two points with the same time would fail as well as a wrong order.
    for (int i = 1; i < t.NumPuntos(); ++i)
        EXPECT_LT(Tiempo(t, i - 1), Tiempo(t, i)) << i;
}

TEST_F(TrackEditing, JoiningSegmentsDropsTheirDataAndNearOnlyKeepsFarStarts) {
    TTrack t;
    LlenaOperations(t, 6);
    // Data at 2 and 4 makes three segments: 0-1, 2-3 and 4-5.
    t.PuntoMod(2)->Crea_Datos_Tramo();
    t.PuntoMod(4)->Crea_Datos_Tramo();
    t.RecalculateTodo();
    // True restricts the joining to starts close to the previous point. The answer tells whether
    // anything was joined, so here it also says that the track is unchanged.
    EXPECT_FALSE(t.Une_Tramos(true)) << "every start is 111 m from its previous point";
    EXPECT_TRUE(t.Une_Tramos(false));
    EXPECT_EQ(t.Num_Datos_Tramo(), 0);
    EXPECT_FALSE(t.Une_Tramos(false)) << "nothing left to join";
}

TEST_F(TrackEditing, MovingASegmentStartThatCannotSplitLeavesTheTrackAsItWas) {
    TTrack t;
    LlenaOperations(t, 8);
    t.PuntoMod(3)->Crea_Datos_Tramo()->nombre = "B";
    t.PuntoMod(6)->Crea_Datos_Tramo();
    // Point 5 is followed by a segment start: refused before anything changes.
    EXPECT_FALSE(t.Mueve_Inicio_Tramo(3, 5));
    // Split refused half-way (point 4 starts no line to split): the boundary comes back.
    t.PuntoMod(4)->Pon_Flag(kPuntoEnlazado, false);
    EXPECT_FALSE(t.Mueve_Inicio_Tramo(3, 4));
    // The move had already begun when it was refused, so all it touches is checked: the data and
    // name back on point 3, the link of point 4 still off, and no copied point left behind.
    ASSERT_TRUE(t.Punto(3)->tramo);
    EXPECT_STREQ(t.Punto(3)->tramo->nombre.c_str(), "B");
    EXPECT_FALSE(t.Punto(4)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_EQ(t.NumPuntos(), 8);
}

TEST_F(TrackEditing, MovingASegmentStartCarriesItsData) {
    TTrack t;
    LlenaOperations(t, 8);
    t.PuntoMod(3)->Crea_Datos_Tramo()->nombre = "B";
    // Point 4 is duplicated: the original ends the first segment at index 4 and the copy starts
    // the second at index 5, in the same place. That leaves no gap in the line and makes 8 + 1
    // points.
    ASSERT_TRUE(t.Mueve_Inicio_Tramo(3, 4));
    // A copy of point 4 starts the segment now.
    ASSERT_EQ(t.NumPuntos(), 9);
    EXPECT_FALSE(t.Punto(3)->tramo);
    ASSERT_TRUE(t.Punto(5)->tramo);
    EXPECT_STREQ(t.Punto(5)->tramo->nombre.c_str(), "B");
}

TEST_F(TrackEditing, SplittingBySizeGivesOverlappingPieces) {
    TTrack t;
    LlenaOperations(t, 1000, 1.0);
    t.SetNombre(TStringNomFitx("/tmp/vuelo.trk"));
    std::vector<std::unique_ptr<TTrack>> piezas;
    ASSERT_TRUE(t.Divide(1, piezas, 250));
    // Each piece repeats the last point of the one before, so starts are 249 apart and not 250: 0,
    // 249, 498, 747, 996. The last piece holds only the 4 points that remain.
    const int esperado[][2] = {{0, 249}, {249, 498}, {498, 747}, {747, 996}, {996, 999}};
    ASSERT_EQ(piezas.size(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        const TTrack& p = *piezas[k];
        ASSERT_EQ(p.NumPuntos(), esperado[k][1] - esperado[k][0] + 1) << k;
        // The points are 1 s apart, so a time offset in seconds equals the index in the source
        // track.
        EXPECT_DOUBLE_EQ(Tiempo(p, 0), kT0Operations + esperado[k][0]) << k;
        EXPECT_DOUBLE_EQ(Tiempo(p, p.NumPuntos() - 1), kT0Operations + esperado[k][1]) << k;
        // The piece number counts from 1 and goes before the extension, so vuelo.trk gives
        // vuelo-1.trk to vuelo-5.trk.
        EXPECT_STREQ(p.Nombre().nom_fitx_ext(), ("vuelo-" + std::to_string(k + 1) + ".trk").c_str());
    }
    EXPECT_EQ(t.NumPuntos(), 1000) << "the source stays";
    // An exact fit gives one piece, not a second one of the last point alone.
    TTrack justo;
    // The piece takes points 0 to 249. The next start would be 249, the last point, which is
    // already covered, so the split has to stop there.
    LlenaOperations(justo, 250, 1.0);
    piezas.clear();
    ASSERT_TRUE(justo.Divide(1, piezas, 250));
    ASSERT_EQ(piezas.size(), 1u);
    EXPECT_EQ(piezas[0]->NumPuntos(), 250);
}

TEST_F(TrackEditing, SplittingRefusesSizesAndKindsItCannotSplitBy) {
    TTrack t;
    LlenaOperations(t, 300, 1.0);
    struct Caso {
        int tipo;
        int tamanyo;
    };
    // For a track of 300 points: zero, negative, one below the 250 accepted in the test above, and
    // one above the number of points. The last two rows have a usable size, so only the kind, 4 or
    // -1, can be refused.
    for (const Caso& c : {Caso{1, 0}, Caso{1, -5}, Caso{1, 249}, Caso{1, 301}, Caso{4, 250}, Caso{-1, 250}}) {
        std::vector<std::unique_ptr<TTrack>> piezas;
        EXPECT_FALSE(t.Divide(c.tipo, piezas, c.tamanyo)) << c.tipo << " " << c.tamanyo;
        EXPECT_TRUE(piezas.empty());
    }
    EXPECT_EQ(t.NumPuntos(), 300);
}

TEST_F(TrackEditing, SplittingByGapsCutsAtBreaksLongerThan600Seconds) {
    TTrack t;
    // From point 5 on 700 s are added, so the step from 4 to 5 is 710 s, above the limit of 600,
    // and the others stay at 10.
    for (int i = 0; i < 10; ++i)
        t.Anyade_Punto(Punto(7.0, 46.0 + kPaso * i, 500.0f, kT0Operations + 10.0 * i + (i >= 5 ? 700.0 : 0.0)), -1,
                       true);
    t.PuntoMod(4)->Pon_Flag(kPuntoEnlazado, false); // the line breaks after point 4
    std::vector<std::unique_ptr<TTrack>> piezas;
    // Kind 0 works without a size: the 0 here would be refused for kind 1.
    ASSERT_TRUE(t.Divide(0, piezas, 0));
    ASSERT_EQ(piezas.size(), 2u);
    EXPECT_EQ(piezas[0]->NumPuntos(), 5);
    EXPECT_EQ(piezas[1]->NumPuntos(), 5);
    // The same gap with the line linked through it is no cut.
    t.PuntoMod(5)->Pon_Flag(kPuntoEnlazado, true);
    // The gap in time is still 710 s; only the link has changed. A cut therefore needs both the
    // long gap and the broken line.
    t.PuntoMod(4)->Pon_Flag(kPuntoEnlazado, true);
    piezas.clear();
    ASSERT_TRUE(t.Divide(0, piezas, 0));
    EXPECT_EQ(piezas.size(), 1u);
}

TEST_F(TrackEditing, SplittingBySegmentGivesOneTrackPerSegmentWithoutSegmentData) {
    TTrack t;
    LlenaOperations(t, 10);
    t.PuntoMod(4)->Crea_Datos_Tramo()->nombre = "B";
    // The line also has to end at point 3, just before the data at point 4, so the track counts
    // two segments: 0-3 and 4-9.
    t.PuntoMod(3)->Pon_Flag(kPuntoEnlazado, false);
    t.RecalculateTodo();
    ASSERT_EQ(t.Num_Tramos(), 2);
    std::vector<std::unique_ptr<TTrack>> piezas;
    ASSERT_TRUE(t.Divide(2, piezas, 0));
    ASSERT_EQ(piezas.size(), 2u);
    EXPECT_EQ(piezas[0]->NumPuntos(), 4);
    EXPECT_EQ(piezas[1]->NumPuntos(), 6);
    // Each piece is a single segment, so the data that marked its start, name included, is not
    // carried over.
    EXPECT_EQ(piezas[1]->Num_Datos_Tramo(), 0);
    EXPECT_NE(piezas[0]->color.col, piezas[1]->color.col) << "each piece takes the next colour";
}

TEST_F(TrackEditing, SplittingByDayMakesOnePiecePerDate) {
    TTrack t;
    // Points 3 to 5 are exactly one day later, at the same hour as the first three, so no group
    // comes near a change of date.
    for (int i = 0; i < 6; ++i)
        t.Anyade_Punto(Punto(7.0, 46.0 + kPaso * i, 500.0f, kT0Operations + (i >= 3 ? 86400.0 : 0.0) + i), -1, true);
    std::vector<std::unique_ptr<TTrack>> piezas;
    ASSERT_TRUE(t.Divide(3, piezas, 0));
    ASSERT_EQ(piezas.size(), 2u);
    EXPECT_EQ(piezas[0]->NumPuntos(), 3);
    EXPECT_EQ(piezas[1]->NumPuntos(), 3);
    // One day: nothing is produced.
    TTrack un_dia;
    LlenaOperations(un_dia, 5);
    piezas.clear();
    // True with an empty list: a single date is a valid request with nothing to split, unlike the
    // refused sizes and kinds, which answer false. Callers must not take true to mean that pieces
    // exist.
    EXPECT_TRUE(un_dia.Divide(3, piezas, 0));
    EXPECT_TRUE(piezas.empty());
}

TEST_F(TrackEditing, TrimmingAFlightCutsItsStationaryStart) {
    TTrack t;
    // The name ends in .igc here and in sin_tiempos below; paseo, the case that is not a flight,
    // has no such name.
    t.SetNombre(TStringNomFitx("/tmp/vuelo.igc"));
    // 20 points within a few metres, 10 s apart, a slow step, then climbing away at 10 m/s.
    for (int i = 0; i < 20; ++i)
        t.Anyade_Punto(Punto(7.0, 46.0 + 0.00001 * (i % 3), 500.0f, kT0Operations + 10.0 * i), -1, true);
    // Point 20 is about 3 m from point 19, a step still too small to be flying.
    t.Anyade_Punto(Punto(7.0, 46.00004, 500.0f, kT0Operations + 200.0), -1, true);
    // 0.0009 degrees are about 100 m, covered in 10 s. With these 29 points the track has 20 + 1 +
    // 29 = 50.
    for (int i = 1; i <= 29; ++i)
        t.Anyade_Punto(Punto(7.0, 46.00004 + 0.0009 * i, 500.0f + 5.0f * float(i), kT0Operations + 200.0 + 10.0 * i),
                       -1, true);
    t.RecalculateTodo();
    EXPECT_TRUE(t.Recorta_Vuelo(true)) << "the query finds a stationary start";
    EXPECT_EQ(t.NumPuntos(), 50) << "the query changes nothing";
    t.Recorta_Vuelo(false);
    ASSERT_GT(t.NumPuntos(), 0);
    // Points 0 to 18 are cut and point 19, at 190 s, stays as the new start, so the moment of
    // departure is not lost.
    EXPECT_DOUBLE_EQ(Tiempo(t, 0), kT0Operations + 190.0) << "the last stationary point starts the flight";
    // Not a flight: nothing.
    TTrack paseo;
    LlenaOperations(paseo, 10);
    EXPECT_FALSE(paseo.Recorta_Vuelo(true));
    // A flight without times: standing cannot be told from moving, so nothing is cut at either end.
    TTrack sin_tiempos;
    sin_tiempos.SetNombre(TStringNomFitx("/tmp/vuelo.igc"));
    for (int i = 0; i < 50; ++i)
        sin_tiempos.Anyade_Punto(Punto(7.0, 46.0 + 0.0009 * i, 500.0f, 0.0), -1, true);
    sin_tiempos.RecalculateTodo();
    // Checks the setup: without this the two calls below could pass for another reason than the
    // missing times.
    ASSERT_TRUE(sin_tiempos.Sin_Tiempos());
    EXPECT_FALSE(sin_tiempos.Recorta_Vuelo(true));
    sin_tiempos.Recorta_Vuelo(false);
    EXPECT_EQ(sin_tiempos.NumPuntos(), 50);
}

TEST_F(TrackEditing, CloningCopiesPointsAndAttributes) {
    TTrack t;
    LlenaOperations(t, 5);
    t.nombre_piloto = "Ana";
    t.PuntoMod(2)->Crea_Baliza(&t);
    TTrack copia;
    TElementoGPS::TParamsClonate params;
    params.tipo = OBJ_TRACK;
    params.destino = &copia;
    ASSERT_TRUE(t.Clonate(params));
    EXPECT_EQ(copia.NumPuntos(), 5);
    EXPECT_STREQ(copia.nombre_piloto.c_str(), "Ana");
    ASSERT_TRUE(copia.Punto(2)->baliza);
    // The copied mark must point to its new track; a parent left at t would dangle once t is
    // destroyed.
    EXPECT_EQ(copia.Punto(2)->baliza->GetPadre(), &copia);
    // The destination is still a track, so asking for a route must be refused.
    params.tipo = OBJ_RUTA;
    EXPECT_FALSE(t.Clonate(params));
}

// Every edit that changes times or points ends the signature of a log read as signed.
TEST_F(TrackEditing, EditsOfPointsOrTimesClearTheSignature) {
    struct Caso {
        const char* nombre;
        std::function<void(TTrack&)> edita;
    };
    const std::vector<Caso> casos = {
        {"reverse", [](TTrack& t) { t.Invierte(); }},
        {"times", [](TTrack& t) { t.Asigna_Tiempos_Velocidad(TTempsUTC(), 5.0); }},
        {"delete point", [](TTrack& t) { t.Borra_Punto(2, true, false); }},
        {"delete first", [](TTrack& t) { t.Borra_Primeros(2); }},
        {"delete tail", [](TTrack& t) { t.Borra_Desde(3); }},
        {"merge",
         [](TTrack& t) {
             TTrack otra;
             // A time of 15 s falls between the points at 10 and 20, so the merge really inserts.
             // One that adds nothing would not be an edit.
             otra.Anyade_Punto(Punto(7.2, 46.0, 0.0f, kT0Operations + 15.0), -1, true);
             t.Anyade_Puntos_Por_Tiempo(otra);
         }},
        {"drag",
         [](TTrack& t) {
             TPuntoCoord p;
             p.De_Doubles(8.0, 46.0);
             t.Desplaza_a(p, 1, EFlagsDesplazaObj(0));
         }},
        {"click",
         [](TTrack& t) {
             TPuntoCoord p;
             p.De_Doubles(8.0, 46.0);
             DString texto;
             t.Click_Edit(p, 1, nullptr, texto, 0);
         }},
        {"remove", [](TTrack& t) { t.Elimina_SubObjeto(1); }},
    };
    for (const Caso& c : casos) {
        // Each edit gets its own freshly signed track, since the first edit already ends the
        // signature.
        TTrack t;
        LlenaOperations(t, 6);
        Firma(t);
        ASSERT_TRUE(t.Tiene_Firma());
        c.edita(t);
        EXPECT_FALSE(t.Tiene_Firma()) << c.nombre;
        EXPECT_TRUE(t.texto_igc.IsEmpty()) << c.nombre;
    }
}

// Every operation on empty and one-point tracks answers without a crash and changes nothing it cannot.
TEST_F(TrackEditing, EmptyAndOnePointTracksAreLeftAlone) {
    for (int n : {0, 1}) {
        TTrack t;
        LlenaOperations(t, n);
        t.Invierte();
        EXPECT_EQ(t.NumPuntos(), n);
        t.Asigna_Velocidad_Tramo(0, 0, 5.0f);
        t.Borra_Punto(5, true, true);
        // A start past the end removes nothing, whereas a negative one is taken as 0 and would
        // empty the track.
        t.Borra_Desde(3);
        EXPECT_EQ(t.NumPuntos(), n);
        EXPECT_FALSE(t.Une_Tramos(false));
        EXPECT_FALSE(t.Mueve_Inicio_Tramo(0, 0));
        EXPECT_EQ(t.Marca_Punto(3), nullptr);
        EXPECT_FALSE(t.Recorta_Vuelo(false));
        std::vector<std::unique_ptr<TTrack>> piezas;
        // The size, 250, is larger than the track and is refused. Splitting by segment, next,
        // takes no size and answers true even with no points.
        EXPECT_FALSE(t.Divide(1, piezas, 250));
        EXPECT_TRUE(t.Divide(2, piezas, 0));
        EXPECT_EQ(t.NumPuntos(), n);
        // -1 stands for no answer, which no real distance can be. With n = 1 point 0 exists but
        // point 1 does not, so both indexes need checking.
        EXPECT_EQ(t.Distancia_Entre_Puntos(0, 1), -1.0f);
        double a = 0.0, b = 0.0;
        EXPECT_FALSE(t.Tiempo_Restante(0, 100.0, a, b, 5.0f, 0.0f));
        TDatosPosicionTrack datos;
        EXPECT_FALSE(t.Localiza_En_Tramo(0, TPuntoCoord(), datos));
        // Merging a track into itself again, now with no points or one, where there is no interval
        // between two times to search.
        t.Anyade_Puntos_Por_Tiempo(t);
        EXPECT_EQ(t.NumPuntos(), n);
    }
}

} // namespace
