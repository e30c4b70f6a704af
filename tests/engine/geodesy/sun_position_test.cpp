// Sunrise and sunset: agreement with an independent computation, reuse of results, the day
// boundary at 120 W and polar days and nights.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geodesy/sun_position.h"
#include "test_points.h"
#include "test_support/fixture_table.h"

using geodesy_test::Punto;

namespace {
TTempsUTC T(int y, int mo, int d, int h, int mi, float s = 0) {
    TTempsUTC t;
    t.anyo = y;
    t.mes = mo;
    t.dia = d;
    t.hora = h;
    t.minuto = mi;
    t.segundos = s;
    return t;
}

// Minutes of t after 0 h of the given date (negative or past 1440 on other days).
double MinutosDesde(const TTempsUTC& t, int y, int mo, int d) {
    TTempsUTC base = T(y, mo, d, 0, 0);
    int dias = 0;
    TTempsUTC b = base;
    while (b.anyo != t.anyo || b.mes != t.mes || b.dia != t.dia) {
        int paso = b < t ? 1 : -1;
        b += TDifTemps(86400.0 * paso);
        dias += paso;
    }
    return dias * 1440.0 + t.hora * 60 + t.minuto + t.segundos / 60.0;
}

double DiferenciaCircular(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 1440.0);
    return d > 720 ? 1440 - d : d;
}
} // namespace

TEST(SunPosition, AgreesWithIndependentComputationWithinTwoMinutes) {
    int n = 0;
    for (const test_support::TableLine& l : test_support::ReadTable("geodesy/sun_times.txt", ';')) {
        const std::vector<std::string>& c = l.fields;
        const std::string& linea = l.text;
        ASSERT_EQ(c.size(), 8u);
        int y = std::stoi(c[3]), mo = std::stoi(c[4]), d = std::stoi(c[5]);
        // The compact method takes the declination from noon of the day before and corrects it
        // linearly, and rounds to the minute: near the equinoxes that costs up to 2.3 minutes far
        // from Greenwich and about 3 minutes beyond 60 degrees of latitude (Reykjavik). The NOAA
        // method stays within 2 minutes everywhere here.
        double lat = std::stod(c[1]);
        for (SunPositionAlgotithm a : {SUN_COMPACT, SUN_NOAA}) {
            double tolerancia = a == SUN_NOAA ? 2.0 : (std::fabs(lat) > 60 ? 3.5 : 2.5);
            TSunPosition s;
            s.SetAlgorithm(a);
            s.calcSun(Punto(std::stod(c[2]), lat), d, mo, y);
            TTempsUTC sr, st;
            s.getSunRise(sr);
            s.getSunSet(st);
            EXPECT_LE(DiferenciaCircular(MinutosDesde(sr, y, mo, d), std::stod(c[6])), tolerancia)
                << linea << " alg " << a;
            EXPECT_LE(DiferenciaCircular(MinutosDesde(st, y, mo, d), std::stod(c[7])), tolerancia)
                << linea << " alg " << a;
        }
        ++n;
    }
    EXPECT_GE(n, 50);
}

TEST(SunPosition, ResultIsReusedWithinThreeMinutesAndATenthOfADegree) {
    // IsSunOn shifts the stored times by whole days; a reused result keeps the shift, a new
    // calculation puts the times back on the date asked.
    struct Caso {
        TTempsUTC segunda;
        double lon, lat;
        bool reusa;
    } casos[] = {
        {T(2024, 6, 21, 10, 2), -3.70, 40.40, true},  {T(2024, 6, 21, 10, 3), -3.70, 40.40, false},
        {T(2024, 6, 21, 10, 2), -3.62, 40.48, true},  {T(2024, 6, 21, 10, 2), -3.50, 40.40, false},
        {T(2024, 6, 22, 10, 0), -3.70, 40.40, false},
    };
    for (const auto& c : casos) {
        TSunPosition s(Punto(-3.70, 40.40), T(2024, 6, 21, 10, 0));
        EXPECT_TRUE(s.IsSunOn(T(2024, 6, 23, 12, 0)));
        s.calcSun(Punto(c.lon, c.lat), c.segunda);
        TTempsUTC sr;
        s.getSunRise(sr);
        EXPECT_EQ(sr.dia, c.reusa ? 23 : c.segunda.dia) << c.segunda.hora << ":" << c.segunda.minuto << " " << c.lon;
    }
}

TEST(SunPosition, DateChangeAtMidnightComputesAgain) {
    TSunPosition s(Punto(2, 41), T(2024, 3, 10, 23, 59));
    s.calcSun(Punto(2, 41), T(2024, 3, 11, 0, 1));
    TTempsUTC sr;
    s.getSunRise(sr);
    EXPECT_EQ(sr.dia, 11);
}

TEST(SunPosition, DateFormReusesForAnotherPointOnTheSameDate) {
    TSunPosition s(Punto(2, 41), 10, 3, 2024);
    TTempsUTC a, b;
    s.getSunRise(a);
    s.calcSun(Punto(-70, 41), 10, 3, 2024);
    s.getSunRise(b);
    EXPECT_EQ(a.hora, b.hora);
    EXPECT_EQ(a.minuto, b.minuto);
}

TEST(SunPosition, SetAlgorithmForcesANewCalculation) {
    TSunPosition s(Punto(2, 41), 10, 3, 2024);
    EXPECT_TRUE(s.IsSunOn(T(2024, 3, 15, 12, 0)));
    s.SetAlgorithm(SUN_NOAA);
    s.calcSun(Punto(2, 41), 10, 3, 2024);
    TTempsUTC sr;
    s.getSunRise(sr);
    EXPECT_EQ(sr.dia, 10);
}

TEST(SunPosition, SunIsNotOnAtTheExactSunrise) {
    TSunPosition s(Punto(-3.7, 40.4), 21, 12, 2024);
    TTempsUTC sr;
    s.getSunRise(sr);
    EXPECT_FALSE(s.IsSunOn(sr));
    TTempsUTC despues = sr;
    despues.segundos += 1;
    EXPECT_TRUE(s.IsSunOn(despues));
}

TEST(SunPosition, SunsetAt120WestFallsOnTheNextDay) {
    for (SunPositionAlgotithm a : {SUN_COMPACT, SUN_NOAA}) {
        TSunPosition s;
        s.SetAlgorithm(a);
        s.calcSun(Punto(-120, 34), 20, 3, 2024);
        TTempsUTC sr, st;
        s.getSunRise(sr);
        s.getSunSet(st);
        EXPECT_EQ(sr.dia, 20);
        EXPECT_EQ(sr.hora, 14);
        EXPECT_EQ(st.dia, 21);
        EXPECT_EQ(st.hora, 2);
        EXPECT_TRUE(s.IsSunOn(T(2024, 3, 20, 20, 0)));
        EXPECT_FALSE(s.IsSunOn(T(2024, 3, 20, 10, 0)));
        EXPECT_FALSE(s.IsSunOn(T(2024, 3, 21, 4, 0)));
        EXPECT_TRUE(s.IsSunOn(T(2024, 3, 21, 20, 0))); // the next day, by whole-day shifts
    }
}

TEST(SunPosition, PolarDayAndNightAreDefined) {
    struct Caso {
        int mes;
        double lat;
        bool dia;
    } casos[] = {{6, 69.65, true}, {12, 69.65, false}, {12, -75.0, true}, {6, -75.0, false}, {6, 89.9, true}};
    for (const auto& c : casos) {
        for (SunPositionAlgotithm a : {SUN_COMPACT, SUN_NOAA}) {
            TSunPosition s;
            s.SetAlgorithm(a);
            s.calcSun(Punto(18.96, c.lat), 21, c.mes, 2024);
            EXPECT_EQ(s.EstadoPolar(), c.dia ? 1 : -1) << c.mes << " " << c.lat << " alg " << a;
            for (int h : {0, 6, 12, 18, 23})
                EXPECT_EQ(s.IsSunOn(T(2024, c.mes, 21, h, 30)), c.dia) << c.mes << " " << c.lat << " " << h;
            TTempsUTC sr, st;
            s.getSunRise(sr);
            s.getSunSet(st);
            EXPECT_EQ(sr.dia, 21);
            EXPECT_EQ(sr.hora, 0);
            EXPECT_FALSE(std::isnan(sr.segundos));
            EXPECT_EQ(st.dia, c.dia ? 22 : 21);
        }
    }
}

TEST(SunPosition, SunsetAtHour24IsMidnightOfTheNextDay) {
    // The compact method can round a sunset of 23 h 59.7 min to hour 24; the getters normalise it.
    TTempsUTC t = T(2024, 12, 31, 24, 0);
    t.Normaliza();
    EXPECT_EQ(t.anyo, 2025);
    EXPECT_EQ(t.mes, 1);
    EXPECT_EQ(t.dia, 1);
    EXPECT_EQ(t.hora, 0);
    EXPECT_EQ(Dia_Juliano(2000, 1, 1), 2451544.5f);
    EXPECT_EQ(Dia_Juliano(1987, 6, 19), 2446965.5f);
}
