// UTM conversions of points against PROJ's series transverse Mercator, their errors and bad input,
// longitudes taken modulo a turn, zone changes across the equator and the antimeridian.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datum_table.h"
#include "fixture_agreement.h"
#include "geodesy/transverse_mercator.h"
#include "test_points.h"

using geodesy_test::ExpectAgreesWithFixture;
using geodesy_test::Grados;
using geodesy_test::TFilaFixture;
using geodesy_test::TFixture;

namespace {

// The point conversions seen as a projection: forward picks the zone itself, which must be the table's;
// back works in that zone.
struct TConversionUTM {
    int zona;
    bool sur;
    // Proyecta_Real fills this record and Desproyecta_Real reads its zone and band, so a point
    // must go forward before it can come back.
    TPuntoUTM u;

    // A wrong zone or hemisphere is reported by EXPECT but still returns true, so the metres of
    // that point are compared as well.
    bool Proyecta_Real(const TPuntoReal& p, vector3D& v, int) {
        DString error;
        if (!Grados_a_TM(p, u, 0, 0, error)) return false;
        EXPECT_EQ(u.zone, zona);
        EXPECT_EQ(Zona_UTM_Es_Sur(u.Zona()), sur);
        v.x = u.easting;
        v.y = u.northing;
        return true;
    }
    bool Desproyecta_Real(const vector3D& v, TPuntoReal& q, int) {
        // Works on a copy so that only the metres are replaced. Zone and band stay as the forward
        // conversion chose them, since easting and northing alone do not fix a place.
        TPuntoUTM w = u;
        w.easting = v.x;
        w.northing = v.y;
        DString error;
        return TM_a_Grados(w, q, 0, 0, error);
    }
};

} // namespace

TEST(TransverseMercator, UTMAgreesWithPROJWithinAMillimetre) {
    Carga_Tabla_Datums();
    // Builds one conversion per fixture row from its two intermediate columns: the zone number,
    // then 1 for the southern hemisphere.
    auto conversion = [](const TFilaFixture& f) {
        return TConversionUTM{static_cast<int>(f.intermedios[0]), f.intermedios[1] == 1, {}};
    };
    const TFixture tabla{.fichero = "geodesy/utm.txt", .intermedios = 2};
    // The tolerances are 0.001 m going forward and 1e-8 degrees coming back, which is about a
    // millimetre on the ground (1e-8 x 111 km).
    EXPECT_EQ(ExpectAgreesWithFixture(conversion, tabla, {0.001, 1e-8, 1e-8}), 9);
}

// Zones are six degrees wide and own their western edge: -6 gives (-6 + 180) / 6 + 1 = 30, while 0
// already gives 31. The last zone is reached at 179.9, where 359.9 / 6 is 59.98, hence 60.
TEST(TransverseMercator, ZoneFromLongitudeIncludesTheWesternEdge) {
    Carga_Tabla_Datums();
    struct Caso {
        double lon;
        int zona;
    } casos[] = {{-6.0, 30}, {-0.0001, 30}, {0.0, 31}, {5.9999, 31}, {-180.0, 1}, {179.9, 60}};
    for (const auto& c : casos) {
        TPuntoReal p;
        p.x = c.lon;
        // Latitude 10 stays clear of the Norway and Svalbard exceptions, so longitude alone
        // decides the zone.
        p.y = 10;
        TPuntoUTM u;
        DString error;
        Grados_a_TM(p, u, 0, 0, error);
        EXPECT_EQ(u.zone, c.zona) << c.lon;
    }
}

// Northings are tried one metre over the limit: 9886786 in a northern band, and 19773571 in a
// southern one, which is 2 x 9886785 + 1. The message text is compared exactly, so rewording it
// breaks this test.
TEST(TransverseMercator, OutOfDomainErrors) {
    Carga_Tabla_Datums();
    struct Caso {
        double e, n;
        char banda;
        const char* error;
    } casos[] = {{500000, 9886786, 'T', "utm.y superior a 9886785"},
                 {500000, 19773571, 'C', "utm.y superior a 9886785"},
                 {40000001, 100, 'T', "utm.x big out of domail value"}};
    for (const auto& c : casos) {
        TPuntoUTM u;
        u.easting = c.e;
        u.northing = c.n;
        u.zone = 30;
        u.band = c.banda;
        TPuntoReal p;
        DString error;
        EXPECT_FALSE(TM_a_Grados(u, p, 0, 0, error));
        EXPECT_STREQ(error.c_str(), c.error);
    }
}

TEST(TransverseMercator, ChangingZoneKeepsThePlace) {
    Carga_Tabla_Datums();
    TPuntoReal p;
    // 5.9 is close to the eastern edge of zone 31, so moving to zone 32 puts the point 3.1 degrees
    // west of the new central meridian at 9.
    p.x = 5.9;
    p.y = 45;
    TPuntoUTM u;
    DString error;
    ASSERT_TRUE(Grados_a_TM(p, u, 0, 0, error));
    // Cambia_Zona_UTM rewrites the record it is given, so each change starts from a copy and u
    // stays available for comparison.
    TPuntoUTM v = u;
    ASSERT_TRUE(Cambia_Zona_UTM(v, TZonaUTM{32, 'T'}, error));
    EXPECT_EQ(v.zone, 32);
    TPuntoReal q;
    ASSERT_TRUE(TM_a_Grados(v, q, 0, 0, error));
    EXPECT_NEAR(q.x, 5.9, 1e-8);
    EXPECT_NEAR(q.y, 45, 1e-8);
    TPuntoUTM w = u;
    ASSERT_TRUE(Cambia_Zona_UTM(w, TZonaUTM{31, 'Q'}, error)); // same number: unchanged
    EXPECT_EQ(w.band, u.band);
    EXPECT_EQ(w.easting, u.easting);
}

TEST(TransverseMercator, BadDegreesAreRefusedAndLeaveTheRecordUnset) {
    Carga_Tabla_Datums();
    const TZonaUTM zona31{31, 'T'};
    struct Caso {
        double lon, lat;
        // Null lets the longitude choose the zone; a pointer forces one. Bad degrees must be
        // refused either way.
        const TZonaUTM* zona;
    } casos[] = {{3, std::nan(""), nullptr},
                 {std::nan(""), 45, nullptr},
                 {INFINITY, 45, nullptr},
                 {3, 91, nullptr},
                 {3, -90.5, nullptr},
                 {3, 84.0001, nullptr},
                 {3, -80.0001, nullptr},
                 {3, 90, nullptr},
                 {3, std::nan(""), &zona31},
                 {3, 91, &zona31},
                 // A turn or more from Greenwich is no longitude: refused, not wrapped into a zone.
                 {1000, 10, nullptr},
                 {-540, 10, nullptr},
                 {360, 10, nullptr},
                 {1000, 10, &zona31}};
    for (const auto& c : casos) {
        // The record starts with junk in every field, so the checks below prove that a refusal
        // clears it. Altitude is reset to kAltitudNula, not to zero.
        TPuntoUTM u{123.0, 456.0, 12, 'Q', 7.0f};
        DString error;
        EXPECT_FALSE(Grados_a_TM(Grados(c.lon, c.lat), u, 0, 0, error, c.zona)) << c.lon << "," << c.lat;
        EXPECT_FALSE(error.IsEmpty());
        EXPECT_EQ(u.easting, 0.0);
        EXPECT_EQ(u.northing, 0.0);
        EXPECT_EQ(u.zone, 0);
        EXPECT_EQ(u.band, 0);
        EXPECT_EQ(u.altitude, kAltitudNula);
    }
    // Not finite metres are refused on the way back.
    TPuntoUTM u{std::nan(""), 4500000.0, 31, 'T'};
    TPuntoReal p;
    DString error;
    // NaN compares false with any limit, so a plain "greater than" range test would let it
    // through. Easting and northing are tried separately.
    EXPECT_FALSE(TM_a_Grados(u, p, 0, 0, error));
    u = TPuntoUTM{500000.0, std::nan(""), 31, 'T'};
    EXPECT_FALSE(TM_a_Grados(u, p, 0, 0, error));
}

// Wrapping comes before the zone is chosen: 359.9 becomes -0.1 and falls in zone 30, and -181
// becomes 179, in zone 60. Latitudes -80 and 84 are the accepted ends of the range.
TEST(TransverseMercator, LongitudesWithinATurnAreTakenModuloATurn) {
    Carga_Tabla_Datums();
    // Each longitude gives the zone, band and metres of the same place written within +-180.
    struct Caso {
        double lon, lat, igual_a;
        int zona;
    } casos[] = {{180, 10, -180, 1},     {180, -80, -180, 1}, {359.9, 45, -0.1, 30},
                 {-181, -33.9, 179, 60}, {180, 84, -180, 1},  {-359.9, 10, 0.1, 31}};
    for (const auto& c : casos) {
        TPuntoUTM u, v;
        DString error;
        ASSERT_TRUE(Grados_a_TM(Grados(c.lon, c.lat), u, 0, 0, error)) << c.lon;
        ASSERT_TRUE(Grados_a_TM(Grados(c.igual_a, c.lat), v, 0, 0, error)) << c.igual_a;
        EXPECT_EQ(u.zone, c.zona) << c.lon;
        EXPECT_EQ(u.band, v.band) << c.lon;
        // A small tolerance is needed because 359.9 - 360 is not exactly -0.1 in floating point.
        EXPECT_NEAR(u.easting, v.easting, 1e-6) << c.lon;
        EXPECT_NEAR(u.northing, v.northing, 1e-6) << c.lon;
    }
}

TEST(TransverseMercator, ChangingZoneAcrossTheEquatorAndTheAntimeridian) {
    Carga_Tabla_Datums();
    DString error;
    // Same zone, other hemisphere: only the false northing moves, and the letter is taken.
    TPuntoUTM u;
    ASSERT_TRUE(Grados_a_TM(Grados(3.5, 0.1), u, 0, 0, error));
    ASSERT_EQ(u.band, 'N');
    TPuntoUTM s = u;
    ASSERT_TRUE(Cambia_Zona_UTM(s, TZonaUTM{31, 'M'}, error));
    EXPECT_EQ(s.band, 'M');
    EXPECT_EQ(s.easting, u.easting);
    EXPECT_DOUBLE_EQ(s.northing, u.northing + 10000000.0);
    TPuntoReal q;
    // With a southern letter, a northing above 10000000 still means a place north of the equator,
    // so the latitude must come back as +0.1.
    ASSERT_TRUE(TM_a_Grados(s, q, 0, 0, error));
    EXPECT_NEAR(q.y, 0.1, 1e-9);
    ASSERT_TRUE(Cambia_Zona_UTM(s, TZonaUTM{31, 'P'}, error));
    EXPECT_NEAR(s.northing, u.northing, 1e-6);

    // Zone 60 to zone 1 and back, across 180 degrees.
    TPuntoUTM w;
    ASSERT_TRUE(Grados_a_TM(Grados(179.9, -20), w, 0, 0, error));
    ASSERT_EQ(w.zone, 60);
    TPuntoUTM uno = w;
    ASSERT_TRUE(Cambia_Zona_UTM(uno, TZonaUTM{1, 'K'}, error));
    EXPECT_EQ(uno.zone, 1);
    EXPECT_LT(uno.easting, 200000.0); // west of zone 1's meridian, not a turn away
    ASSERT_TRUE(TM_a_Grados(uno, q, 0, 0, error));
    // Longitudes a whole turn apart are the same place; the remainder makes -180.1 and 179.9
    // compare equal.
    EXPECT_NEAR(std::remainder(q.x - 179.9, 360.0), 0.0, 1e-8);
    EXPECT_NEAR(q.y, -20, 1e-8);
    ASSERT_TRUE(Cambia_Zona_UTM(uno, TZonaUTM{60, 'K'}, error));
    EXPECT_NEAR(uno.easting, w.easting, 1e-3);
    EXPECT_NEAR(uno.northing, w.northing, 1e-3);
}
