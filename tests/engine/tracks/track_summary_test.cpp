// The summary line of a track (built, read back, rewritten in place in its file) and the data a track
// answers for a time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/program_log.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0Summary = 1600000037.0; // not a multiple of 128 s

// A track along the equator eastwards: point i at 0.001 * i degrees, time kT0Summary + 10 i, altitudes given
// (100 m otherwise), cumulative distances as the recalculation fills them.
void Llena(TTrack& t, int n, std::vector<float> alturas = {}) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    for (int i = 0; i < n; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(0.001 * i, 0.0);
        p.punto.altitude = i < int(alturas.size()) ? alturas[size_t(i)] : 100.0f;
        p.tiempo = kT0Summary + 10.0 * i;
        p.satelites = int8_t(4 + i);
        t.Anyade_Punto(p, -1, true);
    }
    float d = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i > 0) d += float(t.Punto(i - 1)->punto.Distancia(t.Punto(i)->punto, 1));
        t.PuntoMod(i)->distancia = d;
    }
}

std::vector<std::string> Valores(const DString& linea) {
    std::vector<std::string> v;
    std::string s = linea.c_str();
    size_t a = 0;
    for (size_t c; (c = s.find(',', a)) != std::string::npos; a = c + 1)
        v.push_back(s.substr(a, c - a));
    return v;
}

TEST(TrackSummary, LineIsFixedWidthAndKeepsTheTimesToTheSecond) {
    TTrack t;
    Llena(t, 5);
    t.distancia_2d = 444.5f;
    t.distancia_3d = 450.25f;
    t.tiempo_parado = 12.9;
    DString linea;
    t.GeneraResumen_TRK(linea);
    ASSERT_EQ(linea.strlen(), 256);
    const std::vector<std::string> v = Valores(linea);
    ASSERT_EQ(v.size(), 13u);
    EXPECT_EQ(v[0], "0.000000");
    EXPECT_EQ(v[4], "1600000037.000000"); // a single-precision time would read 1600000000
    EXPECT_EQ(v[5], "1600000077.000000");
    EXPECT_EQ(v[6], "444.500000");
    EXPECT_EQ(v[12], "12"); // truncated
    // Overall average: 444.5 m over 40 s; moving: over 40 - 12.9 s.
    EXPECT_NEAR(std::stod(v[11]), 444.5 / 40.0, 1e-5);
    EXPECT_NEAR(std::stod(v[10]), 444.5 / (40.0 - 12.9), 1e-5);

    // Read back into another track.
    TTrack otra;
    int cuenta = -1;
    EXPECT_EQ(otra.Lee_Resumen(linea.c_str(), cuenta), 0);
    EXPECT_EQ(cuenta, 13);
    TTempsUTC inicio, fin;
    otra.Tiempo_Inicio(inicio);
    otra.Tiempo_Fin(fin);
    EXPECT_DOUBLE_EQ(inicio.Segs1970(), kT0Summary);
    EXPECT_DOUBLE_EQ(fin.Segs1970(), kT0Summary + 40.0);
    EXPECT_FLOAT_EQ(otra.distancia_2d, 444.5f);
    EXPECT_FLOAT_EQ(otra.distancia_3d, 450.25f);
    EXPECT_DOUBLE_EQ(otra.tiempo_parado, 12.0);
    double x1, y1, x2, y2;
    otra.extension.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(std::fmin(x1, x2), 0.0, 1e-6);
    EXPECT_NEAR(std::fmax(x1, x2), 0.004, 1e-6);
}

TEST(TrackSummary, OnePointGivesEqualTimesAndNoPointsNoLine) {
    TTrack vacio;
    DString nada;
    vacio.GeneraResumen_TRK(nada);
    EXPECT_EQ(nada.strlen(), 0);

    TTrack t;
    Llena(t, 1);
    DString linea;
    t.GeneraResumen_TRK(linea);
    ASSERT_EQ(linea.strlen(), 256);
    const std::vector<std::string> v = Valores(linea);
    ASSERT_EQ(v.size(), 13u);
    EXPECT_EQ(v[4], v[5]);
}

// What a line of a given number of values does to a track whose summary figures are all set.
TEST(TrackSummary, ValuesReadDependOnTheirCount) {
    struct Caso {
        const char* linea;
        int cuenta;
        bool rect;      // the rectangle is replaced
        bool sin_valor; // the seven floats become unset
        bool tiempos;   // start and end times and figures are read
        bool parado;    // the stopped time is read
    };
    const Caso casos[] = {
        {"", 0, false, true, false, false},
        {"1.5,2.5,3.5", 3, false, true, false, false},
        {"1,2,3,4,", 4, true, false, false, false},
        {"1,2,3,4,1000,2000,10,11,5,6,1.5,2.5,", 12, true, false, true, false},
        {"1,2,3,4,1000,2000,10,11,5,6,1.5,2.5,77,        ", 13, true, false, true, true},
        {"1,2,3,4,1000,2000,10,11,5,6,1.5,2.5,77,\r\n", 13, true, false, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea);
        TTrack t;
        t.extension.Asigna_Grados(-5.0, -5.0, -4.0, -4.0);
        t.distancia_2d = t.distancia_3d = t.velocidad_maxima = 1.0f;
        t.subida_total = t.bajada_total = t.velocidad_movimiento = t.velocidad_media = 1.0f;
        t.tiempo_parado = 99.0;
        t.con_posicion_valida = 1;
        int cuenta = -1;
        t.Lee_Resumen(c.linea, cuenta);
        EXPECT_EQ(cuenta, c.cuenta);
        double x1, y1, x2, y2;
        t.extension.Obten_Grados(x1, y1, x2, y2);
        EXPECT_NEAR(std::fmin(x1, x2), c.rect ? 1.0 : -5.0, 1e-6);
        EXPECT_NEAR(std::fmax(y1, y2), c.rect ? 4.0 : -4.0, 1e-6);
        const float sin = TResumenTrack::kSinValor;
        EXPECT_EQ(t.velocidad_maxima, c.sin_valor ? sin : 1.0f);
        EXPECT_EQ(t.subida_total, c.sin_valor ? sin : c.tiempos ? 5.0f : 1.0f);
        EXPECT_EQ(t.velocidad_media, c.sin_valor ? sin : c.tiempos ? 2.5f : 1.0f);
        EXPECT_EQ(t.distancia_3d, c.sin_valor ? sin : c.tiempos ? 11.0f : 1.0f);
        TTempsUTC inicio, fin;
        t.Tiempo_Inicio(inicio);
        t.Tiempo_Fin(fin);
        EXPECT_EQ(inicio.Es_Vacio(), !c.tiempos);
        if (c.tiempos) {
            EXPECT_DOUBLE_EQ(inicio.Segs1970(), 1000.0);
            EXPECT_DOUBLE_EQ(fin.Segs1970(), 2000.0);
        }
        EXPECT_EQ(t.con_posicion_valida, c.tiempos ? 0 : 1);
        EXPECT_DOUBLE_EQ(t.tiempo_parado, c.parado ? 77.0 : 99.0);
    }
}

TEST(TrackSummary, UnsetIsTheAgreedFloat) {
    const float f = TResumenTrack::kSinValor;
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    EXPECT_EQ(bits, 0xC479FBA8u);
}

TEST(TrackSummary, GarbledValuesReadAsZeroWithoutFailing) {
    TTrack t;
    int cuenta = 0;
    t.Lee_Resumen("x,,nan,inf,1e999,-,++3,abc,,,,,zz", cuenta);
    EXPECT_EQ(cuenta, 13);
    EXPECT_DOUBLE_EQ(t.tiempo_parado, 0.0);
    EXPECT_FLOAT_EQ(t.distancia_2d, 0.0f);
    t.Lee_Resumen(nullptr, cuenta);
    EXPECT_EQ(cuenta, 0);
}

std::vector<int> gAvisos;

TEST(TrackSummary, TooLongValuesWarnAndStayUnpadded) {
    gAvisos.clear();
    Warning_Orvandal_SetReceiver([](void*, int code, const char*, int) { gAvisos.push_back(code); }, nullptr);
    TResumenTrack r;
    r.distancia_2d = r.distancia_3d = r.velocidad_movimiento = r.velocidad_media = 3.0e38f;
    r.subida = r.bajada = 3.0e38f;
    DString linea;
    EXPECT_FALSE(Linea_Resumen(r, linea));
    Warning_Orvandal_SetReceiver(nullptr, nullptr);
    EXPECT_GT(linea.strlen(), 256);
    EXPECT_NE(linea.c_str()[linea.strlen() - 1], ' ');
    ASSERT_EQ(gAvisos.size(), 1u);
    EXPECT_EQ(gAvisos[0], 4002);
}

using test_support::Exists;
using test_support::Slurp;
using test_support::Spit;

class TrackSummaryFile : public test_support::TempFolderTest {};

TEST_F(TrackSummaryFile, RewriteReplacesTheLineInPlaceOnly) {
    TTrack t;
    Llena(t, 3);
    DString vieja;
    t.GeneraResumen_TRK(vieja);
    const std::string cabeza = "H header\nz";
    const std::string cola = "\nT rest of the file\n";
    const std::string ruta = P("a.trk");
    Spit(ruta, cabeza + vieja.c_str() + cola);
    t.SetNombre(TStringNomFitx(ruta.c_str()));

    // Unknown position: nothing is written.
    t.vuelo.pos_resumen = 0;
    t.distancia_2d = 1234.0f;
    EXPECT_FALSE(t.Reescribe_Resumen());
    EXPECT_EQ(Slurp(ruta), cabeza + vieja.c_str() + cola);

    t.vuelo.pos_resumen = int64_t(cabeza.size());
    EXPECT_TRUE(t.Reescribe_Resumen());
    const std::string leido = Slurp(ruta);
    ASSERT_EQ(leido.size(), cabeza.size() + 256 + cola.size());
    EXPECT_EQ(leido.substr(0, cabeza.size()), cabeza);
    EXPECT_EQ(leido.substr(cabeza.size() + 256), cola);
    EXPECT_NE(leido.find(",1234.000000,"), std::string::npos);

    // A file that is gone is not made again.
    t.SetNombre(TStringNomFitx(P("gone.trk").c_str()));
    EXPECT_FALSE(t.Reescribe_Resumen());
    EXPECT_FALSE(Exists(P("gone.trk")));
}

// ---- Data by time ----

TEST(TrackDataByTime, CasesAlongAStraightTrack) {
    TTrack t;
    Llena(t, 5, {100.0f, 110.0f, 130.0f, 130.0f, 90.0f});
    const uint32_t todo = TDatosTiempoTrack::kPosicion | TDatosTiempoTrack::kAltitud | TDatosTiempoTrack::kAltitud2;
    struct Caso {
        double tiempo;
        int interpolado;
        int tras_fin;
        double lon;    // degrees
        float altitud; // m
        int satelites; // of the closing point; -1 not checked
    };
    const Caso casos[] = {
        {kT0Summary - 100.0, 0, 0, 0.0, 100.0f, -1},   // before the start: the first point
        {kT0Summary, 0, 0, 0.0, 100.0f, -1},           // at the start
        {kT0Summary + 20.0, 1, 0, 0.002, 130.0f, 7},   // on point 2 (the interval 2..3 closes at 3)
        {kT0Summary + 15.0, 1, 0, 0.0015, 120.0f, 6},  // halfway 1..2
        {kT0Summary + 32.5, 1, 0, 0.00325, 120.0f, 8}, // a quarter into 3..4
        {kT0Summary + 40.5, 1, 0, 0.004, 90.0f, 8},    // just after the end, within a second
        {kT0Summary + 5000.0, 1, 1, 0.004, 90.0f, 8},  // far after the end: the last point
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tiempo - kT0Summary);
        TDatosTiempoTrack d;
        d.peticion = todo;
        ASSERT_TRUE(t.Datos_Por_Tiempo(c.tiempo, d));
        EXPECT_EQ(d.interpolado, c.interpolado);
        EXPECT_EQ(d.tras_fin, c.tras_fin);
        EXPECT_NEAR(d.posicion.Longitud(), c.lon, 5e-7); // a few position units
        EXPECT_NEAR(d.posicion.Latitud(), 0.0, 5e-7);
        EXPECT_NEAR(d.altitud, c.altitud, 1e-3);
        EXPECT_FLOAT_EQ(d.altitud2, d.altitud);
        if (c.satelites >= 0) {
            EXPECT_EQ(d.satelites, c.satelites);
        }
        if (c.interpolado != 0) {
            // The distance follows the position.
            EXPECT_NEAR(d.distancia, TPuntoCoord(t.Punto(0)->punto).Distancia(d.posicion, 1), 0.05);
        }
    }
}

TEST(TrackDataByTime, AFieldValueAndTheMarksAttachmentsOfTheInterval) {
    TTrack t;
    Llena(t, 4, {100.0f, 110.0f, 130.0f, 130.0f});
    ASSERT_NE(t.PuntoMod(1)->Crea_Baliza(&t), nullptr);
    TDatosTiempoTrack d;
    d.peticion = TDatosTiempoTrack::kCampo | TDatosTiempoTrack::kAdjuntos;
    d.campo = 43; // the point's altitude
    ASSERT_TRUE(t.Datos_Por_Tiempo(kT0Summary + 15.0, d));
    EXPECT_NEAR(d.valor_campo, 120.0f, 1e-3);
    EXPECT_EQ(d.adjuntos, t.Punto(1)->Contenedor_Baliza());
    TDatosTiempoTrack sin;
    sin.peticion = TDatosTiempoTrack::kAdjuntos;
    ASSERT_TRUE(t.Datos_Por_Tiempo(kT0Summary + 25.0, sin));
    EXPECT_EQ(sin.adjuntos, nullptr);
}

TEST(TrackDataByTime, HeadingOfTheLinkAndAsCompassBearing) {
    TTrack t;
    Llena(t, 4);
    TDatosTiempoTrack d;
    d.peticion = TDatosTiempoTrack::kRumboTramo;
    ASSERT_TRUE(t.Datos_Por_Tiempo(kT0Summary + 15.0, d));
    EXPECT_NEAR(d.rumbo, kPi / 2.0, 1e-4); // eastwards, measured from north
    TDatosTiempoTrack b;
    b.peticion = TDatosTiempoTrack::kRumboTramo | TDatosTiempoTrack::kRumboBrujula;
    ASSERT_TRUE(t.Datos_Por_Tiempo(kT0Summary + 15.0, b));
    EXPECT_NEAR(std::fmod(b.rumbo + 1e-4, 2.0 * kPi), 0.0, 1e-3);
    // Blending with a straight neighbour keeps the heading.
    TDatosTiempoTrack m;
    m.peticion = TDatosTiempoTrack::kRumbo;
    ASSERT_TRUE(t.Datos_Por_Tiempo(kT0Summary + 22.0, m));
    EXPECT_NEAR(m.rumbo, kPi / 2.0, 1e-4);
}

TEST(TrackDataByTime, TooFewPointsOrABadTimeAnswerFalse) {
    TTrack vacio;
    TDatosTiempoTrack d;
    d.peticion = TDatosTiempoTrack::kPosicion;
    EXPECT_FALSE(vacio.Datos_Por_Tiempo(kT0Summary, d));
    TTrack uno;
    Llena(uno, 1);
    EXPECT_FALSE(uno.Datos_Por_Tiempo(kT0Summary, d));
    TTrack dos;
    Llena(dos, 2);
    EXPECT_FALSE(dos.Datos_Por_Tiempo(std::nan(""), d));
    // Equal times: no division, the interval's start.
    dos.PuntoMod(1)->tiempo = kT0Summary;
    EXPECT_TRUE(dos.Datos_Por_Tiempo(kT0Summary, d));
    EXPECT_TRUE(std::isfinite(d.posicion.Longitud()));
}

TEST(TrackDataByTime, TheBaseAnswersFalse) {
    TRuta r;
    TDatosTiempoTrack d;
    EXPECT_FALSE(r.Datos_Por_Tiempo(kT0Summary, d));
    float a = 1.0f, b = 2.0f, c = 3.0f;
    EXPECT_FALSE(r.Pendientes_Restantes(0, 10.0, 10.0, 0.0, a, b, c));
    EXPECT_FLOAT_EQ(a, 1.0f);
}

// ---- Slopes ahead ----

TEST(TrackSlopesAhead, SlopesToTheMarkTheEndAndAhead) {
    TTrack t;
    // 11 points 111 m apart climbing 10 m each.
    std::vector<float> alturas;
    for (int i = 0; i < 11; ++i)
        alturas.push_back(100.0f + 10.0f * float(i));
    Llena(t, 11, alturas);
    t.Recalculate(true, true, true, nullptr);
    ASSERT_GE(t.marcas.size(), 2u); // the start and end flags at least
    Config().DistanceForSlopeNextDist = 100.0f;
    const double p = double(t.Punto(2)->distancia); // at point 2 (120 m)
    float al_final = 0.0f, a_marca = 0.0f, adelante = 0.0f;
    ASSERT_TRUE(t.Pendientes_Restantes(0, 500.0, 1000.0, p, al_final, a_marca, adelante));
    EXPECT_NEAR(a_marca, (200.0 - 120.0) / 500.0, 1e-5); // the next mark is the end flag
    EXPECT_NEAR(al_final, (200.0 - 120.0) / 1000.0, 1e-5);
    EXPECT_NEAR(adelante, 10.0 / 100.0, 1e-5); // 100 m on reaches point 3
    // Zero distances.
    ASSERT_TRUE(t.Pendientes_Restantes(0, 0.0, 0.0, p, al_final, a_marca, adelante));
    EXPECT_FLOAT_EQ(al_final, -10.0f);
    EXPECT_FLOAT_EQ(a_marca, 0.0f);
    // No mark after the last one.
    EXPECT_FALSE(t.Pendientes_Restantes(int(t.marcas.size()) - 1, 1.0, 1.0, p, al_final, a_marca, adelante));
    EXPECT_FALSE(t.Pendientes_Restantes(-5, 1.0, 1.0, p, al_final, a_marca, adelante));
}

} // namespace

namespace {

// ---- Speeds and times along the track ----

TEST(TrackTimesAlong, AverageSpeedOverTheLastSeconds) {
    TTrack vacio;
    EXPECT_FLOAT_EQ(vacio.Velocidad_Media_Ultimos(nullptr, 10.0), -1.0f);

    TTrack t;
    Llena(t, 5); // 111.3 m every 10 s
    // The last 20 s of the track.
    const float d2 = t.Punto(2)->distancia, d4 = t.Punto(4)->distancia;
    EXPECT_NEAR(t.Velocidad_Media_Ultimos(nullptr, 20.0), (d4 - d2) / 20.0f, 1e-4);
    // The 10 s before a time inside the track: the speed there, not the distance still to come.
    TTempsUTC en;
    en.SetSegs1970(kT0Summary + 15.0);
    EXPECT_NEAR(t.Velocidad_Media_Ultimos(&en, 10.0), d2 / 20.0f, 1e-4);
    // Overall moving average: the summary's.
    t.distancia_2d = 400.0f;
    EXPECT_NEAR(t.Velocidad_Media_Ultimos(nullptr, -1.0), 400.0f / 40.0f, 1e-4);
}

TEST(TrackTimesAlong, TimeBetweenDistancesFollowsThePointTimes) {
    TTrack t;
    Llena(t, 5);
    const double tramo = t.Punto(1)->distancia;
    EXPECT_NEAR(t.Tiempo_Entre_Distancias(0.0, t.Punto(3)->distancia), 30.0, 1e-3);
    EXPECT_NEAR(t.Tiempo_Entre_Distancias(tramo, 0.0), -10.0, 1e-3);
    TTrack vacio;
    EXPECT_DOUBLE_EQ(vacio.Tiempo_Entre_Distancias(0.0, 100.0), 0.0);
}

TEST(TrackTimesAlong, PreviousAndNextPointWithAttachments) {
    TTrack t;
    Llena(t, 6);
    for (int i : {1, 4}) {
        TRkBaliza* marca = t.PuntoMod(i)->Crea_Baliza(&t);
        ASSERT_NE(marca, nullptr);
        ASSERT_NE(t.Punto(i)->Contenedor_Baliza(), nullptr);
    }
    struct Caso {
        double desde; // seconds from the start
        double anterior;
        double siguiente;
    };
    const Caso casos[] = {
        {25.0, kT0Summary + 10.0 - 10.0, kT0Summary + 40.0},
        {40.0, kT0Summary, 0.0},       // on the mark of point 4: the one before; none after
        {5.0, 0.0, kT0Summary + 10.0}, // none before
        {-100.0, 0.0, 0.0},            // outside the track
        {1000.0, 0.0, 0.0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.desde);
        double a = kT0Summary + c.desde, s = kT0Summary + c.desde;
        t.Tiempo_Anterior(a);
        t.Tiempo_Siguiente(s);
        EXPECT_DOUBLE_EQ(a, c.anterior);
        EXPECT_DOUBLE_EQ(s, c.siguiente);
    }
    // Stepping back does not stick on one mark.
    double a = kT0Summary + 50.0;
    t.Tiempo_Anterior(a);
    EXPECT_DOUBLE_EQ(a, kT0Summary + 30.0);
    t.Tiempo_Anterior(a);
    EXPECT_DOUBLE_EQ(a, kT0Summary);
}

// The segment table has its say first: from inside a segment after the first, the time goes back to the
// start of the segment before (forward, to the start of the next), and the marks are looked for from there.
TEST(TrackTimesAlong, TheSegmentTableMovesTheTimeFirst) {
    TTrack t;
    Llena(t, 10);
    for (int i : {0, 5})
        t.PuntoMod(i)->Crea_Datos_Tramo();
    for (int i : {2, 7})
        ASSERT_NE(t.PuntoMod(i)->Crea_Baliza(&t), nullptr);
    t.recalcular = 1;
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.Num_Tramos(), 2);
    struct Caso {
        double desde; // seconds from the start
        double anterior;
        double siguiente;
    };
    const Caso casos[] = {
        // In the first segment: no segment before, the mark before is point 2's; the next segment starts
        // at point 5 and its first mark after that is point 7's.
        {35.0, kT0Summary + 20.0 - 10.0, kT0Summary + 70.0},
        // In the second: back to the first segment's start, before which there is no mark; no segment after.
        {85.0, 0.0, 0.0},
        {65.0, 0.0, kT0Summary + 70.0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.desde);
        double a = kT0Summary + c.desde, s = kT0Summary + c.desde;
        t.Tiempo_Anterior(a);
        t.Tiempo_Siguiente(s);
        EXPECT_DOUBLE_EQ(a, c.anterior);
        EXPECT_DOUBLE_EQ(s, c.siguiente);
    }
}

} // namespace
