// UTM conversions of points against PROJ's series transverse Mercator, and their errors.
#include <gtest/gtest.h>

#include <string>

#include "datum_table.h"
#include "fixture_agreement.h"
#include "geodesy/transverse_mercator.h"

using geodesy_test::ExpectAgreesWithFixture;
using geodesy_test::TFilaFixture;
using geodesy_test::TFixture;

namespace {

// The point conversions seen as a projection: forward picks the zone itself, which must be the table's;
// back works in that zone.
struct TConversionUTM {
    int zona;
    bool sur;
    TPuntoUTM u;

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
    auto conversion = [](const TFilaFixture& f) {
        return TConversionUTM{static_cast<int>(f.intermedios[0]), f.intermedios[1] == 1, {}};
    };
    const TFixture tabla{.fichero = "geodesy/utm.txt", .intermedios = 2};
    EXPECT_EQ(ExpectAgreesWithFixture(conversion, tabla, {0.001, 1e-8, 1e-8}), 9);
}

TEST(TransverseMercator, ZoneFromLongitudeIncludesTheWesternEdge) {
    Carga_Tabla_Datums();
    struct Caso {
        double lon;
        int zona;
    } casos[] = {{-6.0, 30}, {-0.0001, 30}, {0.0, 31}, {5.9999, 31}, {-180.0, 1}, {179.9, 60}};
    for (const auto& c : casos) {
        TPuntoReal p;
        p.x = c.lon;
        p.y = 10;
        TPuntoUTM u;
        DString error;
        Grados_a_TM(p, u, 0, 0, error);
        EXPECT_EQ(u.zone, c.zona) << c.lon;
    }
}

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
    p.x = 5.9;
    p.y = 45;
    TPuntoUTM u;
    DString error;
    ASSERT_TRUE(Grados_a_TM(p, u, 0, 0, error));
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
