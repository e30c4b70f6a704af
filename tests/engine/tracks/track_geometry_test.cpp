// The track record and what it derives from its points: categories and style of a new track, altitude
// extremes, times, indexes and distances at a time, speeds, slope, climb, outliers, the GPS-time
// correction, and defined answers for empty, one-point, untimed and broken tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0 = 1.6e9; // a time in 2020

// A track along the equator: point i at lon step*i, time kT0 + dt*i, cumulative distance filled as
// the recalculation would (great-circle).
// Headings are measured on the ellipsoid of the datum table, which every test here reads first.
void Llena(TTrack& t, int n, double paso_grados = 0.001, double dt = 10.0, std::vector<float> alturas = {}) {
    // A fatal assertion returns from the function it stands in, so it needs a void helper; that is
    // why the track is filled through a reference and not returned.
    ASSERT_TRUE(test_support::LoadDatumTable());
    for (int i = 0; i < n; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(paso_grados * i, 0.0);
        // A list of heights shorter than n is allowed: the points past its end get 100 m.
        p.punto.altitude = i < int(alturas.size()) ? alturas[size_t(i)] : 100.0f;
        p.tiempo = kT0 + dt * i;
        t.Anyade_Punto(p, -1, true);
    }
    // The distances go in by a second pass over the stored points. Point 0 gets 0 and each later
    // point the sum of the legs before it, added up in float, so tests that derive values from it
    // compare with a tolerance.
    float d = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i > 0) d += float(t.Punto(i - 1)->punto.Distancia(t.Punto(i)->punto, 1));
        t.PuntoMod(i)->distancia = d;
    }
}

TEST(Track, ANewTrackHasItsSevenCategoriesAndStyle) {
    // The setting is shared by the whole process. It holds 4 only while the track is constructed
    // and goes back to 0 before the checks, so a value taken from it must have been copied by the
    // constructor, and later tests see 0.
    Config().ProfileActivity = 4;
    TTrack t;
    Config().ProfileActivity = 0;
    // Fatal on a mismatch, because the loop below indexes seven entries without checking.
    ASSERT_EQ(t.categorias.size(), 7u);
    const int kValores[] = {-1, 2, 4, 3, 0, 2, 0};
    for (int i = 0; i < 7; ++i) {
        // The fields are numbered consecutively in the order of the vector, 401 to 407, so the
        // order of the categories is part of what is checked.
        EXPECT_EQ(t.categorias[size_t(i)].campo, 401 + i);
        EXPECT_EQ(t.categorias[size_t(i)].valor, kValores[i]) << 401 + i;
    }
    EXPECT_TRUE(t.categorias[6].conjunto);
    EXPECT_FALSE(t.categorias[2].conjunto);
    EXPECT_EQ(t.ancho, 2);
    EXPECT_FLOAT_EQ(t.ancho_real, -1.0f);
    EXPECT_EQ(t.color_relleno, 0xFFFFFFFFu);
    EXPECT_EQ(t.recalcular, 1);
}

TEST(Track, FirstPointSetsTheMaximumAltitudeEvenWhenUnknown) {
    TTrack t;
    TPuntVol p;
    p.punto.De_Doubles(1.0, 1.0); // altitude unknown (-9999)
    t.Anyade_Punto(p, -1, true);
    EXPECT_FLOAT_EQ(t.altitud_maxima, -9999.0f);
    EXPECT_FLOAT_EQ(t.altitud_minima, 0.0f); // only altitudes above -1000 set the minimum
    p.punto.altitude = 300.0f;
    t.Anyade_Punto(p, -1, true);
    // 300 replaces the -9999 taken from the first point, while the minimum stays at its initial 0
    // because 300 is not below it. Only the -5 added next lowers it.
    EXPECT_FLOAT_EQ(t.altitud_maxima, 300.0f);
    EXPECT_FLOAT_EQ(t.altitud_minima, 0.0f);
    p.punto.altitude = -5.0f;
    // Index 0 inserts in front of the existing points, where -1 appends. The extremes are updated
    // in both cases.
    t.Anyade_Punto(p, 0, true);
    EXPECT_FLOAT_EQ(t.altitud_minima, -5.0f);
    EXPECT_EQ(t.NumPuntos(), 3);
    EXPECT_FLOAT_EQ(t.Punto(0)->punto.altitude, -5.0f); // inserted at the index
    // Without update only the insertion happens.
    p.punto.altitude = 9000.0f;
    t.Anyade_Punto(p, -1, false);
    EXPECT_FLOAT_EQ(t.altitud_maxima, 300.0f);
}

TEST(Track, AltitudeExtremesOfTheWholeTrackAreTheStoredOnes) {
    TTrack t;
    Llena(t, 3, 0.001, 10.0, {10.0f, 20.0f, 30.0f});
    t.altitud_minima = -50.0f; // not what the points say: the stored values are answered
    t.altitud_maxima = 5000.0f;
    double mn = 0, mx = 0;
    // A scan of the points would give 10 and 30, so -50 and 5000 can only come from the stored
    // fields.
    ASSERT_TRUE(t.Retorna_Extremos_Campo(TEnumCampo(6), mn, mx, true, -1, -1));
    EXPECT_DOUBLE_EQ(mn, -50.0);
    EXPECT_DOUBLE_EQ(mx, 5000.0);
}

TEST(Track, SaveAsNameTurnsForeignTracksIntoTrk) {
    const struct {
        const char* nombre;
        const char* esperado;
    } kCasos[] = {{"/data/a.plt", "/data/a.TRK"},
                  {"/data/b.CMP", "/data/b.TRK"},
                  {"/data/c.igc", "/data/c.igc"},
                  {"/data/d.gpx", "/data/d.gpx"}};
    // The extension is matched in lower case (.plt) and in upper case (.CMP) and is replaced by an
    // upper-case TRK; .igc and .gpx names come back unchanged.
    for (const auto& c : kCasos) {
        TTrack t;
        t.SetNombre(TStringNomFitx(c.nombre));
        EXPECT_STREQ(t.Get_Nom_Guardar_Como().c_str(), c.esperado);
    }
}

TEST(Track, DropsAreRefusedWhileReadOnly) {
    TTrack t;
    TTrack otro;
    EXPECT_TRUE(t.Aceptas_Drag(&otro, true));
    // The second argument alone is enough to refuse the drop, before the read-only flag is set.
    EXPECT_FALSE(t.Aceptas_Drag(&otro, false));
    t.PonFlag(TElementoGPS::kFlagSoloLectura, true);
    EXPECT_FALSE(t.Aceptas_Drag(&otro, true));
    // The flag is still set here, so the null element is offered to a read-only track.
    EXPECT_FALSE(t.Aceptas_Drag(nullptr, true));
}

TEST(Track, StartTimeFallsBackToTheStoredOne) {
    TTrack t;
    Llena(t, 4);
    TTempsUTC ini, fin;
    t.Tiempo_Inicio(ini);
    t.Tiempo_Fin(fin);
    EXPECT_DOUBLE_EQ(ini.Segs1970(), kT0);
    EXPECT_DOUBLE_EQ(fin.Segs1970(), kT0 + 30.0);
    EXPECT_DOUBLE_EQ(t.Duracion().Segundos(), 30.0);
    // A time of 0 stands for an untimed point. With the first point untimed, the start comes from
    // inicio_guardado, here 100 s before kT0.
    t.PuntoMod(0)->tiempo = 0.0;
    t.inicio_guardado.SetSegs1970(kT0 - 100.0);
    t.Tiempo_Inicio(ini);
    EXPECT_DOUBLE_EQ(ini.Segs1970(), kT0 - 100.0);
    // The end is the time of the last active point, not of the last stored one: index 1 gives kT0
    // + 10 although the track runs to kT0 + 30.
    t.ultimo_activo = 1;
    t.Tiempo_Fin(fin);
    EXPECT_DOUBLE_EQ(fin.Segs1970(), kT0 + 10.0);
}

TEST(TrackGeometry, FractionalIndexAtATime) {
    TTrack t;
    Llena(t, 10);
    // Inside the track the fraction is the share of the leg's time: 55 s lies between point 5 (50
    // s) and point 6 (60 s), so 5.5. Past the end, extrapolation answers the last index plus a
    // half, 9.5, however late the time is; before the start it answers 0. Without extrapolation
    // both give -1, and NaN gives -1 even with it.
    const struct {
        double tiempo;
        bool extrapola;
        float esperado;
    } kCasos[] = {
        {kT0 + 50.0, false, 5.0f},   {kT0 + 55.0, false, 5.5f}, {kT0 + 200.0, true, 9.5f},
        {kT0 + 200.0, false, -1.0f}, {kT0 - 5.0, false, -1.0f}, {kT0 - 5.0, true, 0.0f},
        {kT0, false, 0.0f},          {kT0 + 90.0, false, 9.0f}, {std::nan(""), true, -1.0f},
    };
    for (const auto& c : kCasos)
        EXPECT_FLOAT_EQ(t.Indice_Fraccional_Por_Tiempo(c.tiempo, c.extrapola), c.esperado) << c.tiempo - kT0;
    // The whole index is the first point at or after the time, not the nearest: 51 s is 1 s after
    // point 5 and still gives 6.
    EXPECT_EQ(t.Indice_Por_Tiempo(kT0 + 51.0, false), 6);
    // Points of hidden segments take no part: after a hidden point the next visible one is answered whole.
    t.PuntoMod(5)->Pon_Flag(kPuntoVisible, false);
    EXPECT_FLOAT_EQ(t.Indice_Fraccional_Por_Tiempo(kT0 + 55.0, false), 6.0f);
}

TEST(TrackGeometry, DistanceAtATimeDoesNotInterpolateTheLastLeg) {
    TTrack t;
    Llena(t, 10);
    // 85 s falls halfway along the last leg, between points 8 and 9, and the answer is the
    // distance of point 8 as it stands. 35 s falls halfway along an inner leg, so there the mean
    // of points 3 and 4 is expected.
    double tiempo = kT0 + 85.0;
    EXPECT_FLOAT_EQ(t.Distancia_Por_Tiempo(tiempo, false), t.Punto(8)->distancia);
    tiempo = kT0 + 35.0;
    EXPECT_NEAR(t.Distancia_Por_Tiempo(tiempo, false), (t.Punto(3)->distancia + t.Punto(4)->distancia) / 2, 0.01);
    tiempo = kT0;
    EXPECT_FLOAT_EQ(t.Distancia_Por_Tiempo(tiempo, false), 0.0f);
    // One metre short of point 4 already answers 4, and a distance far beyond the end answers the
    // last index, 9.
    EXPECT_EQ(t.Indice_Perfil_Por_Distancia(t.Punto(4)->distancia - 1.0), 4);
    EXPECT_EQ(t.Indice_Perfil_Por_Distancia(1e9), 9);
}

TEST(TrackGeometry, SpeedsAboveAThousandMetresASecondAreFaults) {
    TTrack t;
    Llena(t, 3, 0.018, 1.0); // about 2 km in a second
    // The result is 0 and not a value cut to the limit, so a faulty fix reads as standing still.
    EXPECT_FLOAT_EQ(t.Velocidad_Ventana(1, 1), 0.0f);
    TTrack lento;
    Llena(lento, 3, 0.001, 10.0); // about 111 m in ten seconds
    // A window of 1 around point 1 spans points 0 to 2: about 222.6 m in 20 s, or 11.13 m/s. A
    // window of 0 has no time span and gives 0.
    EXPECT_NEAR(lento.Velocidad_Ventana(1, 1), 11.13f, 0.05f);
    EXPECT_FLOAT_EQ(lento.Velocidad_Ventana(1, 0), 0.0f);
    // Unset cumulative distances fall back to the distance between the points.
    lento.PuntoMod(0)->distancia = -1.0f;
    // Points 0 and 2 are the two ends of the window, so neither end has a usable cumulative
    // distance and the speed must come from the positions.
    lento.PuntoMod(2)->distancia = -1.0f;
    EXPECT_NEAR(lento.Velocidad_Ventana(1, 1), 11.13f, 0.05f);
}

TEST(TrackGeometry, VerticalSpeedAndSlope) {
    TTrack t;
    Llena(t, 5, 0.0001, 10.0, {100.0f, 150.0f, 200.0f, 250.0f, 300.0f}); // 11 m apart, 50 m up each
    // Points 1 to 3 rise 100 m in 20 s, which is 5 m/s.
    EXPECT_NEAR(t.Velocidad_Vertical_Ventana(2, 1), 5.0, 1e-9);
    // The raw slope is about 50 / 11 = 4.5, and the answer is limited to 2.0. The first point
    // answers 0 although the track climbs from there.
    EXPECT_FLOAT_EQ(t.Pendiente_Punto(2), 2.0f); // far steeper than 200 %
    EXPECT_FLOAT_EQ(t.Pendiente_Punto(0), 0.0f);
    TTrack suave;
    Llena(suave, 5, 0.001, 10.0, {100.0f, 101.0f, 102.0f, 103.0f, 104.0f}); // 1 m every 111 m
    EXPECT_NEAR(suave.Pendiente_Punto(2), 1.0 / 111.32, 1e-4);
    // Point 1 is the lower end of the window around point 2. An unknown altitude there must give
    // 0, since using -9999 as a height would give a climb of more than 10 km.
    suave.PuntoMod(1)->punto.altitude = -9999.0f;
    EXPECT_EQ(suave.Velocidad_Vertical_Ventana(2, 1), 0.0);
}

TEST(TrackGeometry, ClimbCountsRunsAboveTheThreshold) {
    // The threshold is 5 m. In the first case the dip from 4 to 3 does not end the run, so the
    // climb is 7, and 1 m down is too little to count. In the third the two climbs of 10 add up to
    // 20. In the last the unknown altitude is skipped and 100 to 106 counts as one climb of 6.
    const struct {
        std::vector<float> alturas;
        float subida;
        float bajada;
    } kCasos[] = {
        {{0.0f, 4.0f, 3.0f, 7.0f}, 7.0f, 0.0f},
        {{0.0f, 4.0f, -2.0f, 2.0f}, 0.0f, 0.0f}, // the small climbs around the drop keep its run below 5 m
        {{0.0f, 10.0f, 0.0f, 10.0f}, 20.0f, 10.0f},
        {{100.0f, -9999.0f, 106.0f}, 6.0f, 0.0f},
    };
    for (const auto& c : kCasos) {
        TTrack t;
        Llena(t, int(c.alturas.size()), 0.00001, 60.0, c.alturas);
        // The end index -1 stands for the last point. The third height in the message tells apart
        // the cases of equal length, so every list needs at least three heights.
        EXPECT_FLOAT_EQ(t.Acumulado_Altura(0, -1, true), c.subida) << c.alturas.size() << " " << c.alturas[2];
        EXPECT_FLOAT_EQ(t.Acumulado_Altura(0, -1, false), c.bajada) << c.alturas.size() << " " << c.alturas[2];
    }
}

TEST(TrackGeometry, GpsTimeCorrectionSubtractsThirteenSeconds) {
    TTrack t;
    Llena(t, 3);
    t.Corrige_Tiempo_GPS();
    // The correction is not idempotent: each call takes off another 13 s, which makes the 26 s
    // expected below.
    t.Corrige_Tiempo_GPS();
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(t.Punto(i)->tiempo, kT0 + 10.0 * i - 26.0);
}

TEST(TrackGeometry, PointsBeforeNineteenEightyFiveAreAberrantOnALongSpan) {
    TTrack t;
    const double k1980 = TTempsUTC(1980, 6, 1, 0, 0, 0).Segs1970();
    const double kLimite = TTempsUTC(1985, 1, 1, 1, 1, 1).Segs1970();
    // The limit itself is accepted and one second earlier is not, so the comparison is strict. All
    // four points share one position and distance 0, which leaves the time as the only thing that
    // can mark them.
    const double kTiempos[] = {k1980, kLimite - 1.0, kLimite, TTempsUTC(2010, 1, 1, 0, 0, 0).Segs1970()};
    for (int i = 0; i < 4; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(0.0, 0.0);
        p.tiempo = kTiempos[i];
        p.distancia = 0.0f;
        t.Anyade_Punto(p, -1, false);
    }
    std::vector<int> lista;
    t.Lista_Aberrantes(lista);
    EXPECT_EQ(lista, (std::vector<int>{0, 1}));

    // A jump of 600 km between two close fixes marks the point in the middle.
    TTrack salto;
    Llena(salto, 5);
    // The positions stay about 111 m apart and only the cumulative distances jump: legs 1-2 and
    // 2-3 each grow by 600 km. Points 3 and 4 carry the same offset, so leg 3-4 stays ordinary and
    // only point 2 has a jump on both sides.
    salto.PuntoMod(2)->distancia += 600000.0f;
    salto.PuntoMod(3)->distancia += 1200000.0f;
    salto.PuntoMod(4)->distancia += 1200000.0f;
    // The list still holds 0 and 1 from the first track, so the call must replace its contents
    // rather than append to them.
    salto.Lista_Aberrantes(lista);
    EXPECT_EQ(lista, (std::vector<int>{2}));
}

TEST(TrackGeometry, RepeatedFixesAreMergedIntoTheLastPoint) {
    TTrack t;
    Llena(t, 2);
    t.PuntoMod(1)->rumbo = 255;
    t.PuntoMod(1)->satelites = 0;
    // This is a copy, so it has the time and place of the last point, and changing it leaves the
    // track alone.
    TPuntVol p = *t.Punto(1);
    p.rumbo = 40;
    p.satelites = 6;
    EXPECT_TRUE(t.Funde_Punto(p));
    EXPECT_EQ(t.Punto(1)->rumbo, 40);
    EXPECT_EQ(t.Punto(1)->satelites, 6);
    // One second of difference already makes it a new fix. An untimed point is never merged here,
    // and an empty track has no last point to merge into.
    p.tiempo += 1.0;
    EXPECT_FALSE(t.Funde_Punto(p));
    p.tiempo = 0.0;
    EXPECT_FALSE(t.Funde_Punto(p));
    TTrack vacio;
    EXPECT_FALSE(vacio.Funde_Punto(p));
}

TEST(TrackGeometry, InterpolatedTimesFollowTheDistanceAndAreNotMeasured) {
    TTrack t;
    Llena(t, 5);
    for (int i = 1; i < 4; ++i)
        t.PuntoMod(i)->tiempo = 0.0;
    // Points 0 and 4 keep their times and anchor the interpolation. The four legs are equal, so
    // sharing 40 s by distance gives back the 10 s steps.
    t.Interpola_Tiempos_Distancia(0, 4);
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(t.Punto(i)->tiempo, kT0 + 10.0 * i, 0.01) << i; // float distances
        EXPECT_FALSE(t.Punto(i)->Tiene_Flag(kPuntoTiempoMedido));
    }
    EXPECT_TRUE(t.Punto(4)->Tiene_Flag(kPuntoTiempoMedido));
}

// Every query of an empty, one-point, untimed or broken track answers without failing.
TEST(TrackGeometry, DegenerateTracksGiveDefinedAnswers) {
    std::vector<std::unique_ptr<TTrack>> pistas;
    pistas.push_back(std::make_unique<TTrack>());
    pistas.push_back(std::make_unique<TTrack>());
    Llena(*pistas.back(), 1);
    pistas.push_back(std::make_unique<TTrack>());
    Llena(*pistas.back(), 4);
    for (int i = 0; i < 4; ++i)
        pistas.back()->PuntoMod(i)->tiempo = 0.0; // untimed
    pistas.push_back(std::make_unique<TTrack>());
    Llena(*pistas.back(), 4);
    pistas.back()->PuntoMod(1)->punto.De_Doubles(std::nan(""), 500.0); // no position
    pistas.back()->PuntoMod(2)->tiempo = std::nan("");
    pistas.back()->PuntoMod(2)->distancia = std::nan("");
    pistas.push_back(std::make_unique<TTrack>());
    // Zero distance and zero elapsed time make every speed and slope a division by zero unless it
    // is guarded.
    Llena(*pistas.back(), 4, 0.0, 0.0); // every point in one place at one time

    for (auto& t : pistas) {
        const int n = t->NumPuntos();
        // The indexes run one past each end, so -1 and n must also give finite answers; for the
        // empty track these are the only two tried.
        for (int i = -1; i <= n; ++i) {
            EXPECT_TRUE(std::isfinite(t->Velocidad_Ventana(i, 1))) << n << " " << i;
            EXPECT_TRUE(std::isfinite(t->Velocidad_Vertical_Ventana(i, 1))) << n << " " << i;
            EXPECT_TRUE(std::isfinite(t->Pendiente_Punto(i))) << n << " " << i;
            EXPECT_TRUE(std::isfinite(t->Rumbo_Punto(i))) << n << " " << i;
            EXPECT_TRUE(std::isfinite(t->Direccion_Punto(i))) << n << " " << i;
            EXPECT_TRUE(std::isfinite(t->Ritmo_Valor_Auxiliar(i))) << n << " " << i;
            EXPECT_TRUE(std::isfinite(t->Potencia_Subida(i, i + 1))) << n << " " << i;
            // These start uninitialised, so the call has to write all three for every index,
            // out-of-range ones included.
            float radio, lat, lon;
            vector3D media;
            t->Aceleraciones_Punto(i, radio, lat, lon, false, media);
            EXPECT_TRUE(std::isfinite(radio) && std::isfinite(lat) && std::isfinite(lon)) << n << " " << i;
            // The four-point tracks are exempt because one of them holds a NaN distance; the call
            // must still return for them.
            EXPECT_TRUE(std::isfinite(t->Distancia_En_Perfil(i)) || n == 4) << n << " " << i;
        }
        double tiempo = kT0 + 15.0;
        const float x = t->Indice_Fraccional_Por_Tiempo(tiempo, true);
        EXPECT_TRUE(x == -1.0f || (x >= 0.0f && x <= float(n))) << n << " " << x;
        // From here on most calls have no expectation: returning at all is the check. The two
        // interpolations change the track, so they come after the checks by index, and for the
        // empty track the last index passed is -1.
        t->Distancia_Por_Tiempo(tiempo, true);
        t->Acumulado_Altura(0, -1, true);
        std::vector<int> lista;
        t->Lista_Aberrantes(lista);
        float d = 0.0f;
        t->Punto_Mas_Cercano(0, TPuntoCoord(), 100.0f, false, d);
        t->Interpola_Posiciones();
        t->Interpola_Tiempos_Distancia(0, n - 1);
        TRectCoord r;
        t->Extension_Rango(r, -5, 99);
        t->Tiene_Pausa_Larga();
        TTempsUTC ti;
        t->Tiempo_Punto(ti, 99);
        t->Tiempo_Inicio(ti);
        EXPECT_EQ(t->Indice_Por_Tiempo(std::nan(""), true), -1);
    }
}

TEST(TrackGeometry, NearestPointAnswersWithinTheLimitOnly) {
    TTrack t;
    Llena(t, 5);
    TPuntoCoord cerca;
    cerca.De_Doubles(0.0021, 0.0);
    float d = 0.0f;
    // The position is 0.0001 degrees past point 2, about 11.1 m. With a limit of 5 m no index is
    // answered, yet d still reports the distance to the nearest point.
    EXPECT_EQ(t.Punto_Mas_Cercano(0, cerca, 50.0f, false, d), 2);
    EXPECT_NEAR(d, 11.1f, 0.2f);
    EXPECT_EQ(t.Punto_Mas_Cercano(0, cerca, 5.0f, false, d), -1);
    EXPECT_NEAR(d, 11.1f, 0.2f);
    // Point 0 is about 234 m away, within 500 m, so it is taken although point 2 is much nearer.
    EXPECT_EQ(t.Punto_Mas_Cercano(0, cerca, 500.0f, true, d), 0); // the first one within the limit
}

} // namespace
