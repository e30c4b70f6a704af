// Fixes entering a track and the recalculation of its derived values: insertion in time order with
// the duplicate and gap rules, incremental distances against a full recalculation over random tracks,
// start and end markers, segment data rules, distance limits, the failure warning, the aberration
// cache and the energy models; and defined answers for empty, one-point and broken tracks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "geodesy/datums.h"
#include "model/fields/field_catalogue.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "track_point_fixture.h"
#include "tracks/track_reduction.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0 = 1.6e9;             // a time in 2020
constexpr double kMetrosGrado = 111319.5; // along the equator, near enough for building tracks

void CargaDatums() {
    ASSERT_TRUE(test_support::LoadDatumTable());
}

// n points along the equator at a speed (m/s) every dt seconds, altitudes rising by subida per point.
void Recta(TTrack& t, int n, double velocidad = 5.0, double dt = 10.0, float subida = 0.0f) {
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(
            tracktest::Punto(velocidad * dt * i / kMetrosGrado, 0.0, 100.0f + subida * float(i), kT0 + dt * i), -1,
            true);
}

class TrackRecording : public ::testing::Test {
protected:
    void SetUp() override { CargaDatums(); }
};

TEST_F(TrackRecording, AFixRepeatingThePointAtItsSlotIsRefused) {
    TTrack t;
    Recta(t, 5);
    const TPuntVol copia = *t.Punto(2);
    struct Caso {
        double dt;
        double metros;
        int esperado; // -1 refused, else the index it takes
    } casos[] = {
        {0.0005, 1.0, -1}, // the same fix again
        {0.0005, 3.0, 2},  // same time, elsewhere
        {0.5, 0.0, 2},     // earlier, same place
    };
    for (const Caso& c : casos) {
        TTrack u;
        Recta(u, 5);
        TPuntVol p = copia;
        p.tiempo -= c.dt;
        p.punto.De_Doubles(p.punto.Longitud() + c.metros / kMetrosGrado, 0.0);
        EXPECT_EQ(u.Anyade_Punto_Temps(p, 0.0), c.esperado)
            << c.dt << " " << c.metros << " " << u.Punto(2)->punto.Distancia(p.punto, 1) << " "
            << u.Punto(2)->tiempo - p.tiempo;
        EXPECT_EQ(u.NumPuntos(), c.esperado < 0 ? 5 : 6);
    }
}

TEST_F(TrackRecording, AGapOfTheLimitOrMoreUnlinksTheNeighbour) {
    for (double hueco : {899.0, 900.0, 901.0}) {
        TTrack t;
        Recta(t, 3);
        TPuntVol p = *t.Punto(2);
        p.tiempo += hueco;
        ASSERT_EQ(t.Anyade_Punto_Temps(p, 900.0), 3);
        EXPECT_EQ(t.Punto(2)->Tiene_Flag(kPuntoEnlazado), hueco < 900.0) << hueco;
        // The cumulative distance does not cross the break.
        if (hueco >= 900.0) {
            EXPECT_FLOAT_EQ(t.Punto(3)->distancia, t.Punto(2)->distancia);
        }
    }
    // A point inserted before a gap unlinks itself from the point after it; the break before it stays.
    TTrack t;
    Recta(t, 2);
    TPuntVol tarde = *t.Punto(1);
    tarde.tiempo += 5000.0;
    t.Anyade_Punto_Temps(tarde, 900.0);
    TPuntVol medio = *t.Punto(1);
    medio.tiempo += 10.0;
    ASSERT_EQ(t.Anyade_Punto_Temps(medio, 900.0), 2);
    EXPECT_FALSE(t.Punto(1)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FALSE(t.Punto(2)->Tiene_Flag(kPuntoEnlazado));
    EXPECT_FLOAT_EQ(t.Punto(3)->distancia, t.Punto(1)->distancia);
}

// Random recordings (fixed seed): appended fixes, late fixes inserted in the middle, gaps. The
// incremental values must be those a full recalculation gives for the same points. The walk turns
// smoothly and never slows to a stop, as the recalculation leaves stops out of the distance.
TEST_F(TrackRecording, IncrementalDistancesEqualAFullRecalculationOverRandomTracks) {
    std::mt19937 azar(40);
    std::uniform_real_distribution<double> velocidad(2.0, 12.0), paso(1.0, 30.0), giro(-0.5, 0.5), alt(-5.0, 5.0);
    std::uniform_int_distribution<int> puntos(1, 300), suerte(0, 99);
    for (int pista = 0; pista < 40; ++pista) {
        TTrack t;
        const int n = puntos(azar);
        double tiempo = kT0, x = 0.0, y = 0.0, r = 0.0;
        float altura = 500.0f;
        std::vector<TPuntVol> tardios;
        for (int i = 0; i < n; ++i) {
            const double dt = suerte(azar) < 3 ? 1000.0 : paso(azar);
            const double d = velocidad(azar) * dt;
            r += giro(azar);
            tiempo += dt;
            x += d * std::cos(r);
            y += d * std::sin(r);
            altura += float(alt(azar));
            TPuntVol p = tracktest::Punto(x / kMetrosGrado, y / kMetrosGrado, altura, tiempo);
            if (i > 2 && suerte(azar) < 5) {
                tardios.push_back(p); // arrives late
                continue;
            }
            ASSERT_GE(t.Anyade_Punto_Temps(p, 900.0), 0);
        }
        for (const TPuntVol& p : tardios)
            ASSERT_GE(t.Anyade_Punto_Temps(p, 900.0), 0);
        std::vector<float> incremental;
        for (int i = 0; i < t.NumPuntos(); ++i)
            incremental.push_back(t.Punto(i)->distancia);
        const float d2 = t.distancia_2d, d3 = t.distancia_3d;
        t.recalcular = 1;
        t.Recalculate(true, false, true, nullptr);
        for (int i = 0; i < t.NumPuntos(); ++i)
            ASSERT_NEAR(incremental[size_t(i)], t.Punto(i)->distancia, 1e-4 * (1.0 + t.Punto(i)->distancia))
                << "track " << pista << " point " << i << " of " << t.NumPuntos();
        EXPECT_NEAR(d3, t.distancia_3d, 1e-4 * (1.0 + t.distancia_3d)) << pista;
        EXPECT_NEAR(d2, t.distancia_2d, 1e-4 * (1.0 + t.distancia_2d)) << pista;
    }
}

TEST_F(TrackRecording, StoppedTimeGrowsWithSlowLinksAndBreaks) {
    Config().MinSpeed_Moving2 = 0.14f;
    TTrack t;
    struct Fix {
        double metros, segundos;
    } fixes[] = {{0, 0}, {50, 10}, {0.5, 10}, {50, 10}, {3000, 1000}, {50, 10}, {0, 0.05}};
    double x = 0.0, tiempo = kT0;
    for (const Fix& f : fixes) {
        x += f.metros;
        tiempo += f.segundos;
        t.Anyade_Punto_Temps(tracktest::Punto(x / kMetrosGrado, 0.0, 10.0f, tiempo), 900.0);
    }
    // The 0.5 m link (0.05 m/s) and the 1000 s break; the 0.05 s link is too short to count.
    EXPECT_NEAR(t.tiempo_parado, 1010.0, 1e-6);
}

TEST_F(TrackRecording, BadInputGivesDefinedResults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TTrack t;
    t.Anyade_Punto_Temps(tracktest::Punto(0.0, 0.0, 0.0f, kT0), 900.0);
    t.Anyade_Punto_Temps(tracktest::Punto(nan, nan, float(nan), nan), 900.0);
    t.Anyade_Punto_Temps(tracktest::Punto(0.001, 0.0, 0.0f, kT0 - 50.0), 900.0); // going backwards
    t.Anyade_Punto_Temps(tracktest::Punto(0.001, 0.0, 0.0f, 0.0), 900.0);        // no time
    t.Anyade_Punto_Temps(*t.Punto(0), 900.0);                                    // duplicated
    EXPECT_GE(t.NumPuntos(), 4);
    t.recalcular = 1;
    t.Recalculate(true, true, true, nullptr);
    t.Filtra_Aberrantes();
    const int n = t.NumPuntos();
    for (int i = -1; i <= n; ++i) {
        (void)t.Velocidad_Punto(i);
        (void)t.Energia(i, 4, -10.0);
        (void)t.Divide_Tramo(i);
        (void)t.Une_Tramo(i);
    }
    t.Borra_Tramo(0);
    TTrack vacio;
    vacio.Filtra_Aberrantes();
    vacio.Borra_Tramo(0);
    EXPECT_EQ(vacio.Divide_Tramo(0), nullptr);
    EXPECT_EQ(vacio.Ultimo_Punto_Visible(), -1);
    EXPECT_FLOAT_EQ(vacio.Energia_Intervalo(0, 5, -10.0), 0.0f);
}

// ---- Recalculation ----

TEST_F(TrackRecording, AnEmptyTrackRecalculatesToNoLinks) {
    TTrack t;
    t.Recalculate(true, false, true, nullptr);
    EXPECT_FLOAT_EQ(t.tiempo_medio_puntos, -1.0f);
    EXPECT_FLOAT_EQ(t.distancia_media_puntos, 0.0f);
    EXPECT_TRUE(t.marcas.empty());
    EXPECT_EQ(t.Num_Tramos(), 0);
    EXPECT_EQ(t.recalcular, 0);
}

TEST_F(TrackRecording, TheElementsFullRecalculationReachesTheTrack) {
    // Converting a route into a track asks the new element for a full recalculation.
    TTrack t;
    Recta(t, 11);
    t.recalcular = 0;
    TElementoGPS& e = t;
    e.RecalculateTodo();
    EXPECT_EQ(t.recalcular, 0);
    EXPECT_NEAR(t.distancia_2d, 500.0f, 1.0f);
    EXPECT_EQ(t.marcas.size(), 2u);
}

TEST_F(TrackRecording, ACadenceColumnOffersTheSpeedPerCadenceFieldAndAveragesStartOver) {
    TTrack t;
    Recta(t, 5);
    for (float& s : t.estadisticas_sensor)
        s = 7.0f;
    t.Recalculate(true, false, true, nullptr);
    for (float s : t.estadisticas_sensor)
        EXPECT_EQ(s, 0.0f);
    // A track whose points carry a cadence column registers the point field once it recalculates.
    TCampoPuntVol cadencia;
    cadencia.campo = 377;
    t.vuelo.extensiones.push_back(cadencia);
    t.recalcular = 1;
    t.Recalculate(true, false, true, nullptr);
    const TEnumCampo campo = Campo_Por_Nombre("TrkPnt:velcad");
    ASSERT_GE(int(campo), 0);
    int tipo = -1;
    ASSERT_TRUE(Tipo_Campo_Registrado(campo, tipo));
    EXPECT_EQ(tipo, 33); // a track point's field
    EXPECT_EQ(int(Magnitud_Campo(campo)), 21);
}

TEST_F(TrackRecording, DeletingTheFirstPointsKeepsTheLinksOfThePointsLeft) {
    // The link flag of a point is its link to the next one: the new first point keeps the link it had,
    // and a break the deletion leaves at the start stays where it was.
    struct Caso {
        int borrados;
        int roto; // the point whose link to the next is broken
        float distancia;
    } casos[] = {{3, -1, 300.0f}, {3, 2, 300.0f}, {2, 2, 300.0f}, {1, 5, 350.0f}};
    for (const Caso& c : casos) {
        TTrack t;
        Recta(t, 10);
        if (c.roto >= 0) t.PuntoMod(c.roto)->Pon_Flag(kPuntoEnlazado, false);
        t.Borra_Primeros(c.borrados);
        ASSERT_EQ(t.NumPuntos(), 10 - c.borrados);
        EXPECT_EQ(t.Punto(0)->Tiene_Flag(kPuntoEnlazado), c.roto != c.borrados) << c.borrados << " " << c.roto;
        t.recalcular = 1;
        t.Recalculate(true, false, true, nullptr);
        EXPECT_NEAR(t.distancia_2d, c.distancia, 1.0f) << c.borrados << " " << c.roto;
    }
}

TEST_F(TrackRecording, OnePointIsLinkedAndGetsTheStartMarkerOnly) {
    TTrack t;
    TPuntVol p = tracktest::Punto(1.0, 2.0, 3.0f, kT0);
    p.flags = 0;
    t.Anyade_Punto(p, -1, true);
    t.Recalculate(true, false, true, nullptr);
    EXPECT_TRUE(t.Punto(0)->Tiene_Flag(kPuntoEnlazado));
    ASSERT_EQ(t.marcas.size(), 1u);
    ASSERT_NE(t.Punto(0)->baliza, nullptr);
    EXPECT_EQ(t.Punto(0)->baliza->tipo_bandera, TRkBaliza::kInicio);
}

TEST_F(TrackRecording, TheEndsGetFlagMarkersExceptOnTheLiveLog) {
    TTrack t;
    Recta(t, 4);
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.marcas.size(), 2u);
    const TRkBaliza* inicio = t.Punto(0)->baliza.get();
    const TRkBaliza* fin = t.Punto(3)->baliza.get();
    ASSERT_TRUE(inicio != nullptr && fin != nullptr);
    EXPECT_EQ(std::string(inicio->GetSubString(TBaliza::kSimbolo).c_str()), "Flag_green");
    EXPECT_EQ(std::string(fin->GetSubString(TBaliza::kSimbolo).c_str()), "Flag_red");
    EXPECT_EQ(fin->tipo_bandera, TRkBaliza::kFin);
    EXPECT_FALSE(inicio->TieneFlag(TElementoGPS::kFlagVisible));
    EXPECT_EQ(inicio->GetPadre(), &t);

    TTrack vivo;
    vivo.MarcaTrackLog();
    Recta(vivo, 4);
    vivo.Recalculate(true, false, true, nullptr);
    EXPECT_TRUE(vivo.marcas.empty());
    EXPECT_EQ(vivo.Punto(0)->baliza, nullptr);
}

TEST_F(TrackRecording, AStartMarkerMovedToTheMiddleIsRemoved) {
    TTrack t;
    Recta(t, 3);
    t.Recalculate(true, false, true, nullptr);
    TPuntVol antes = tracktest::Punto(-0.001, 0.0, 100.0f, kT0 - 10.0);
    t.Anyade_Punto(antes, 0, true);
    ASSERT_TRUE(t.Punto(1)->baliza && t.Punto(1)->baliza->EsBanderaTrack());
    t.Recalculate(true, false, true, nullptr);
    EXPECT_EQ(t.Punto(1)->baliza, nullptr);
    ASSERT_NE(t.Punto(0)->baliza, nullptr);
    EXPECT_EQ(t.Punto(0)->baliza->tipo_bandera, TRkBaliza::kInicio);
    EXPECT_EQ(t.Punto(3)->baliza->tipo_bandera, TRkBaliza::kFin);
    EXPECT_EQ(t.marcas.size(), 2u);
}

TEST_F(TrackRecording, AllUnlinkedPointsBecomeOneSegment) {
    TTrack t;
    Recta(t, 5);
    for (int i = 0; i < 5; ++i)
        t.PuntoMod(i)->Pon_Flag(kPuntoEnlazado, false);
    t.Recalculate(true, false, true, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(t.Punto(i)->Tiene_Flag(kPuntoEnlazado)) << i;
    EXPECT_GT(t.distancia_2d, 100.0f);
}

TEST_F(TrackRecording, SegmentDataOnNearlyEveryPointIsDropped) {
    struct Caso {
        int puntos, con_datos;
        bool quedan;
    } casos[] = {{10, 9, true}, {10, 10, false}, {1, 1, false}, {21, 19, true}, {21, 20, false}};
    for (const Caso& c : casos) {
        TTrack t;
        Recta(t, c.puntos);
        for (int i = 0; i < c.con_datos; ++i)
            t.PuntoMod(i)->Crea_Datos_Tramo();
        t.Recalculate(true, false, true, nullptr);
        EXPECT_EQ(t.Num_Datos_Tramo() > 0, c.quedan) << c.puntos << " " << c.con_datos;
    }
}

TEST_F(TrackRecording, ImpossibleLinksCountNothingAndUnknownAltitudesAreFlat) {
    struct Caso {
        double grados;
        float alt0, alt1;
        bool cuenta_2d;
        bool con_desnivel;
    } casos[] = {
        {0.001, 0.0f, 50.0f, true, true},
        {0.001, -2000.0f, 50.0f, true, false},
        {0.001, 0.0f, -1001.0f, true, false},
        {10.0, 0.0f, 0.0f, false, false}, // more than 1000 km
    };
    for (const Caso& c : casos) {
        TTrack t;
        t.Anyade_Punto(tracktest::Punto(0.0, 0.0, c.alt0, kT0), -1, true);
        t.Anyade_Punto(tracktest::Punto(c.grados, 0.0, c.alt1, kT0 + 10.0), -1, true);
        t.Recalculate(true, false, true, nullptr);
        EXPECT_EQ(t.distancia_2d > 0.0f, c.cuenta_2d) << c.grados;
        EXPECT_EQ(t.distancia_3d > t.distancia_2d + 1.0f, c.con_desnivel) << c.alt0 << " " << c.alt1;
    }
}

// A recording owner whose mode cannot be read: a failure in the middle of the recalculation.
class PropietarioRoto : public TPropietarioTrackLog {
public:
    int Modo_Registro() const override { throw std::runtime_error("gone"); }
};

std::vector<std::pair<int, std::string>> gAvisos;
double gReloj = 0.0;

TEST_F(TrackRecording, AFailureInsideWarnsWithTheStageAndKeepsWhatWasComputed) {
    gAvisos.clear();
    gReloj += 1000.0; // past the repeat filter of an earlier run
    Warning_Orvandal_SetClock([] { return gReloj; });
    Warning_Orvandal_SetReceiver(
        [](void*, int code, const char* text, int) {
            if (code == 4001) gAvisos.emplace_back(code, text);
        },
        nullptr);
    PropietarioRoto roto;
    TTrack t;
    t.propietario_log = &roto;
    Recta(t, 5);
    t.Recalculate(true, false, true, nullptr);
    Warning_Orvandal_SetReceiver(nullptr, nullptr);
    Warning_Orvandal_SetClock(nullptr);
    ASSERT_EQ(gAvisos.size(), 1u);
    EXPECT_EQ(gAvisos[0].first, 4001);
    EXPECT_NE(gAvisos[0].second.find("Exception in TTrack::Recalculate() tr=10001"), std::string::npos)
        << gAvisos[0].second;
    EXPECT_GT(t.Punto(4)->distancia, 150.0f);
    EXPECT_EQ(t.recalcular, 0);
}

TEST_F(TrackRecording, TimesAreInterpolatedBetweenTimedPoints) {
    TTrack t;
    Recta(t, 5);
    for (int i = 1; i <= 3; ++i)
        t.PuntoMod(i)->tiempo = 0.0;
    t.Recalculate(true, false, true, nullptr);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(t.Punto(i)->tiempo, kT0 + 10.0 * i, 0.05) << i;
        EXPECT_FALSE(t.Punto(i)->Tiene_Flag(kPuntoTiempoMedido));
    }
}

TEST_F(TrackRecording, HiddenTrailingSegmentsEndTheVisiblePart) {
    TTrack t;
    Recta(t, 12);
    t.PuntoMod(4)->Crea_Datos_Tramo()->visible = 0;
    t.PuntoMod(8)->Crea_Datos_Tramo()->visible = 0;
    t.Recalculate(true, false, true, nullptr);
    EXPECT_EQ(t.Ultimo_Punto_Visible(), 3);
    EXPECT_EQ(t.ultimo_visible, 3);
    EXPECT_TRUE(t.Punto(3)->Tiene_Flag(kPuntoVisible));
    EXPECT_FALSE(t.Punto(4)->Tiene_Flag(kPuntoVisible));
    // The hidden stretch adds nothing to the distance.
    EXPECT_FLOAT_EQ(t.Punto(11)->distancia, t.Punto(4)->distancia);
}

// ---- The stored flight log and its signature ----

// A log read with its file text and another logger's security record: saved verbatim while it lasts.
void FirmaLeida(TTrack& t) {
    t.texto_igc = "AXXX001\r\n";
    t.registro_g = "GABCDEF";
    t.estado_firma[0] = 1;
    t.estado_firma[1] = 0;
}

// Every edit that adds, removes, breaks or joins points leaves the kept file text and its security
// record behind, so that a save writes the points as they are now; a recalculation alone, or a
// reduction that removes nothing, keeps them.
TEST_F(TrackRecording, EditsOfThePointsDropTheStoredLogAndItsSignature) {
    const struct {
        const char* nombre;
        std::function<void(TTrack&)> edicion;
        bool borra;
    } kCasos[] = {
        {"append",
         [](TTrack& t) {
             t.Anyade_Punt(std::make_unique<TPuntVol>(tracktest::Punto(0.1, 0.0, 0.0f, kT0 + 1e4)), 0, false);
         },
         true},
        {"split", [](TTrack& t) { ASSERT_NE(t.Divide_Tramo(3), nullptr); }, true},
        {"delete segment",
         [](TTrack& t) {
             t.PuntoMod(5)->Crea_Datos_Tramo();
             t.Borra_Tramo(7);
             ASSERT_EQ(t.NumPuntos(), 5);
         },
         true},
        {"join",
         [](TTrack& t) {
             t.PuntoMod(5)->Crea_Datos_Tramo();
             ASSERT_EQ(t.Une_Tramo(5), 1);
         },
         true},
        {"filter", [](TTrack& t) { t.Filtra_Aberrantes(); }, true},
        {"reduction", [](TTrack& t) { EXPECT_TRUE(TReduccionTrack(&t).Reduce_Puntos(4)); }, true},
        {"merge of a repeated fix",
         [](TTrack& t) {
             t.PuntoMod(4)->punto = t.Punto(3)->punto;
             EXPECT_FALSE(TReduccionTrack(&t).Reduce_Puntos(100));
             ASSERT_EQ(t.NumPuntos(), 9);
         },
         true},
        {"reduction removing nothing", [](TTrack& t) { EXPECT_FALSE(TReduccionTrack(&t).Reduce_Puntos(100)); }, false},
        {"recalculation",
         [](TTrack& t) {
             t.recalcular = 1;
             t.Recalculate(true, true, true, nullptr);
         },
         false},
    };
    for (const auto& c : kCasos) {
        TTrack t;
        Recta(t, 10);
        t.recalcular = 1;
        t.Recalculate(true, false, true, nullptr);
        FirmaLeida(t);
        ASSERT_EQ(t.Tipo_Firma(), 2);
        c.edicion(t);
        EXPECT_EQ(t.Tipo_Firma(), c.borra ? 0 : 2) << c.nombre;
        EXPECT_EQ(t.texto_igc.IsEmpty(), c.borra) << c.nombre;
        EXPECT_EQ(t.registro_g.IsEmpty(), c.borra) << c.nombre;
    }
}

// The filter restarts the signature of a log this program signs rather than dropping it.
TEST_F(TrackRecording, FilteringALogThisProgramSignsStartsANewSignature) {
    TTrack t;
    Recta(t, 10);
    FirmaLeida(t);
    t.estado_firma[1] = 1;
    t.Filtra_Aberrantes();
    EXPECT_EQ(t.Tipo_Firma(), 1);
    EXPECT_TRUE(t.texto_igc.IsEmpty());
    EXPECT_NE(t.firmando, nullptr);
}

// ---- Aberration cache ----

// Records a steady 5 m/s fix every 10 s, judging each appended link as the live position does.
std::vector<float> Registra(TTrack& t, int fixes) {
    std::vector<float> filtradas;
    for (int i = 0; i < fixes; ++i) {
        t.Anyade_Punto_Temps(tracktest::Punto(50.0 * i / kMetrosGrado, 0.0, 100.0f, kT0 + 10.0 * i), 900.0);
        if (i == 0) continue;
        float v = 5.0f;
        int tipo = 0;
        t.Cache_Aberracion_Calcula_Velocidad(v, i, tipo, 0);
        EXPECT_EQ(tipo, 0);
        filtradas.push_back(v);
    }
    return filtradas;
}

TEST_F(TrackRecording, TheFilteredSpeedStaysZeroUntilTenSpeedsAreCached) {
    TTrack t;
    const std::vector<float> v = Registra(t, 13);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v[size_t(i)], 0.0f) << i;
    EXPECT_FLOAT_EQ(v[10], 5.0f);
    EXPECT_TRUE(t.cache_aberracion.lleno);
    EXPECT_FLOAT_EQ(t.cache_aberracion.velocidad_maxima, 5.0f);
}

TEST_F(TrackRecording, AberrantLinksAreNamedByKindAndAnswerTheReferenceSpeed) {
    struct Caso {
        double metros, segundos;
        int tipo;
    } casos[] = {
        {150000.0, 10.0, TCacheAberracion::kSalto},
        {6000.0, 10.0, TCacheAberracion::kVelocidad}, // 600 m/s
        {20.0, 1.0, TCacheAberracion::kAceleracion},  // 5 to 20 m/s in 1 s
        {6.0, 1.0, TCacheAberracion::kNinguna},
    };
    for (const Caso& c : casos) {
        TTrack t;
        Registra(t, 12);
        t.cache_aberracion.velocidad_referencia = 4.0f;
        const TPuntVol& ultimo = *t.Punto(t.NumPuntos() - 1);
        t.Anyade_Punto_Temps(tracktest::Punto(ultimo.punto.Longitud() + c.metros / kMetrosGrado, 0.0, 100.0f,
                                              ultimo.tiempo + c.segundos),
                             900.0);
        float v = float(c.metros / c.segundos);
        int tipo = 0;
        t.Cache_Aberracion_Calcula_Velocidad(v, t.NumPuntos() - 1, tipo, 0);
        EXPECT_EQ(tipo, c.tipo) << c.metros;
        if (c.tipo != 0) {
            EXPECT_FLOAT_EQ(v, 4.0f);
        }
    }
    // Mode 3 looks at jumps only.
    TTrack t;
    Registra(t, 12);
    const TPuntVol& ultimo = *t.Punto(t.NumPuntos() - 1);
    t.Anyade_Punto_Temps(
        tracktest::Punto(ultimo.punto.Longitud() + 6000.0 / kMetrosGrado, 0.0, 100.0f, ultimo.tiempo + 10.0), 900.0);
    float v = 600.0f;
    int tipo = 0;
    t.Cache_Aberracion_Calcula_Velocidad(v, t.NumPuntos() - 1, tipo, 3);
    EXPECT_EQ(tipo, 0);
}

// ---- Power and energy ----

TEST_F(TrackRecording, EnergyMethodsFollowTheirFormulas) {
    TTrack t;
    Recta(t, 11, 5.0, 10.0, 1.0f); // 5 m/s, climbing 0.1 m/s
    t.masa = 70.0;
    t.coeficiente_arrastre = 0.3;
    const int j = 5;
    const double v = t.Velocidad_Punto(j);
    ASSERT_NEAR(v, 5.0, 0.01);
    const double mph = v * 2.2369362250332516, kmh = v * 3.5999999046325684, s = 0.05;
    const double potencia = 70.0 * 9.8 * 0.1 + 0.3 * v * v * v;
    struct Caso {
        int metodo, actividad;
        double esperado;
    } casos[] = {
        {0, 1, potencia},
        {1, 1, 70.0 * std::clamp((double(float(mph)) - 20.0) * 0.0057133 + 0.4, 0.4, 0.4857) * 4.187 * v},
        {1, 4, 70.0 * 3.4752099514007568 * v},
        {1, 9, 70.0 * 4.186999797821045 * v},
        {4, 2, 7.2 * (0.0083 * mph * mph * mph + (s + 0.0053) * 70.0 * mph)},
        {4, 9, (kmh * (1.0 + 0.045 * s) * 16.666666666666668 + 17.5) * 70.0 * 0.06978332996368408},
        {7, 9, 0.0},
    };
    for (const Caso& c : casos) {
        for (TCategoriaTrack& cat : t.categorias)
            if (cat.campo == kCategoriaActividad) cat.valor = c.actividad;
        EXPECT_NEAR(t.Energia(j, c.metodo, s), c.esperado, 1e-6 * (1.0 + c.esperado)) << c.metodo << "/" << c.actividad;
    }
    EXPECT_NEAR(t.Potencia(j), potencia, 1e-6 * potencia);
    // Method 2 is method 4 with the point's own slope.
    EXPECT_DOUBLE_EQ(t.Energia(j, 2, s), t.Energia(j, 4, -10.0));
    // Going downhill fast enough gives no negative power.
    t.coeficiente_arrastre = 0.0;
    t.masa = 70.0;
    for (int i = 0; i < 11; ++i)
        t.PuntoMod(i)->punto.altitude = 1000.0f - 10.0f * float(i);
    EXPECT_EQ(t.Potencia(j), 0.0);
}

TEST_F(TrackRecording, TheFullPassSumsEnergyAndAscendingTime) {
    TTrack t;
    Recta(t, 11, 5.0, 10.0, 1.0f);
    t.masa = 70.0;
    t.recalcular = 1;
    t.Recalculate(true, true, true, nullptr);
    EXPECT_GT(t.energia_total, 0.0);
    EXPECT_GT(t.energia_metodo_total, 0.0);
    EXPECT_NEAR(t.tiempo_subiendo, 100.0, 1e-6);
    EXPECT_EQ(t.estadisticas_pendientes, 0);
    EXPECT_NEAR(t.tiempo_medio_puntos, 10.0f, 1e-4);
    EXPECT_NEAR(t.distancia_media_puntos, 50.0f, 0.5);
}

} // namespace
