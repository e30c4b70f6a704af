// Geographic rectangles: growing, margins in UTM, containment, measures and the fast variants.
#include <gtest/gtest.h>

#include <cmath>

#include "datum_table.h"
#include "geodesy/rect_coord.h"
#include "graphics/screen_types.h"
#include "test_points.h"

using geodesy_test::Punto;

namespace {
// Builds a UTM rectangle in zone 30 with its south-west corner at 500000, 4400000 and its sides in
// metres, so RectUTM(100, 200) ends at 500100, 4400200.
TRectCoord RectUTM(double ancho, double alto) {
    TRectCoord r;
    r.esquina1.kind = r.esquina2.kind = kTipoUTM;
    r.esquina1.zone = r.esquina2.zone = 30;
    r.esquina1.band = r.esquina2.band = 'T';
    r.esquina1.x = 500000;
    r.esquina1.y = 4400000;
    r.esquina2.x = 500000 + ancho;
    r.esquina2.y = 4400000 + alto;
    // The corners are written directly instead of through Incrementa, so the filled state has to
    // be set by hand; an empty rectangle has no centre and a longest side of 0.
    r.estado = 1;
    return r;
}

// Corners go through degrees, which read positive words one unit high: compare words within one.
void ExpectMismoPunto(const TPuntoCoord& a, const TPuntoCoord& b) {
    EXPECT_NEAR(a.lon, b.lon, 1);
    EXPECT_NEAR(a.lat, b.lat, 1);
}

// Reloads the datum table before each test, because these tests convert between degrees and UTM.
class RectCoord : public testing::Test {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
};
} // namespace

TEST_F(RectCoord, FirstPointSetsBothCornersAndASouthWestPointMovesCornerOne) {
    TRectCoord r;
    EXPECT_FALSE(r.Rellenado());
    r.Incrementa(Punto(2, 41, 100));
    EXPECT_EQ(r.estado, 1);
    ExpectMismoPunto(r.esquina1.A_PuntoCoord(), Punto(2, 41));
    ExpectMismoPunto(r.esquina2.A_PuntoCoord(), Punto(2, 41));
    r.Incrementa(Punto(1, 40, 50));
    ExpectMismoPunto(r.esquina1.A_PuntoCoord(), Punto(1, 40));
    ExpectMismoPunto(r.esquina2.A_PuntoCoord(), Punto(2, 41));
    EXPECT_EQ(r.esquina1.altitude, 50.0f);
    EXPECT_EQ(r.esquina2.altitude, 100.0f);
    EXPECT_DOUBLE_EQ(r.Rango_Altitud(), 50.0);
}

TEST_F(RectCoord, PlausibilityFlagIgnoresPointsOutOfRange) {
    TRectCoord r;
    r.Incrementa(Punto(250, 10), 0.0, true);
    EXPECT_FALSE(r.Rellenado());
    r.Incrementa(Punto(250, 10), 0.0, false);
    EXPECT_TRUE(r.Rellenado());
    // The accepted longitude stays at 250 and is not wrapped to -110.
    EXPECT_NEAR(r.esquina2.x, 250, 1e-6);
}

TEST_F(RectCoord, MarginOfATenthOfAMetreSwitchesToUTM) {
    TRectCoord r;
    r.Incrementa(Punto(-3.7, 40.4), 0.09);
    EXPECT_EQ(r.esquina1.kind, kTipoGrados);
    TRectCoord m;
    m.Incrementa(Punto(-3.7, 40.4), 100.0);
    EXPECT_EQ(m.esquina1.kind, kTipoUTM);
    EXPECT_EQ(m.esquina2.kind, kTipoUTM);
    EXPECT_EQ(m.esquina1.zone, 30);
    // One point with a margin of 100 m grows by that much on both sides, hence 200 by 200.
    EXPECT_NEAR(m.Ancho_Metros(), 200.0, 1e-6);
    EXPECT_NEAR(m.Alto_Metros(), 200.0, 1e-6);
    // A second point 1 km east: the extent is the points' extent plus the margin on each side.
    TPuntoUTM u;
    Punto(-3.7, 40.4).A_PuntoUTM(u);
    TPuntoUTM v = u;
    // Moving the point in eastings makes the step exactly 1000 m on the grid, so the expected
    // width is 1000 + 2 * 100 = 1200.
    v.easting += 1000;
    TPuntoCoord q;
    q.De_PuntoUTM(v);
    m.Incrementa(q, 100.0);
    // The tolerance is wider than for the first point because q has passed through point words,
    // which hold about 2 cm.
    EXPECT_NEAR(m.Ancho_Metros(), 1200.0, 0.05);
    EXPECT_NEAR(m.Alto_Metros(), 200.0, 0.05);
    EXPECT_TRUE(m.Contiene(Punto(-3.7, 40.4)));
    EXPECT_TRUE(m.Contiene(q));
}

TEST_F(RectCoord, PolarPointsKeepTheirMarginsAndHeights) {
    // Beyond 84 N there are no UTM positions, but rectangles measure and grow on the zone's plane.
    TRectCoord m;
    m.Incrementa(Punto(10, 85), 100.0);
    EXPECT_EQ(m.esquina1.kind, kTipoUTM);
    // Zone from the longitude: (10 + 180) / 6 = 31.67, floored and plus one, gives 32.
    EXPECT_EQ(m.esquina1.zone, 32);
    EXPECT_NEAR(m.Ancho_Metros(), 200.0, 1e-6);
    EXPECT_NEAR(m.Alto_Metros(), 200.0, 1e-6);
    EXPECT_TRUE(m.Contiene(Punto(10, 85)));
    EXPECT_FALSE(m.Contiene(Punto(10, 85.1)));
    // A further polar point without a margin stretches the UTM corners.
    m.Incrementa(Punto(10, 85.01), 0.0);
    EXPECT_EQ(m.esquina2.kind, kTipoUTM);
    // 0.01 degrees of latitude here is 1116.9 m of meridian, scaled by 0.9996. The 100 is the
    // first point's southern margin; the second point came without one, so nothing is added in the
    // north.
    EXPECT_NEAR(m.Alto_Metros(), 0.9996 * 1116.9 + 100, 2.0);
    EXPECT_TRUE(m.Contiene(Punto(10, 85.005)));
    // GeodSolve: 1,786,216 m from 70 N to 86 N; the corners lie a degree off their zones' meridians.
    TRectCoord g(Punto(10, 70), Punto(20, 86));
    // Half a percent is about 8,900 m. The 0.9996 scale alone takes some 700 m, and the rest
    // leaves room for corners away from their central meridians.
    EXPECT_NEAR(g.Alto_Metros(), 1786216, 0.005 * 1786216);
    TRectCoord mundo;
    mundo.Mundo();
    EXPECT_NEAR(mundo.Alto_Metros(), 0.9996 * 20003931, 1000);
}

TEST_F(RectCoord, SmallMeansBothSidesBelowFiftyMetres) {
    EXPECT_TRUE(RectUTM(49, 49).Es_Pequenyo());
    EXPECT_FALSE(RectUTM(50, 10).Es_Pequenyo());
    // An empty rectangle is not small even though its longest side reads 0, so Es_Pequenyo cannot
    // be replaced by comparing Lado_Mayor with 50.
    EXPECT_FALSE(TRectCoord().Es_Pequenyo());
    EXPECT_DOUBLE_EQ(RectUTM(50, 10).Lado_Mayor(), 50.0);
    EXPECT_EQ(TRectCoord().Lado_Mayor(), 0.0);
}

TEST_F(RectCoord, WidthAcrossTheEquatorUsesCosineOfZero) {
    TRectCoord r;
    r.Incrementa(Punto(0, -1));
    r.Incrementa(Punto(1, 1));
    double grado = 6378137.0 * 3.14159265358979323846 / 180.0;
    // Uses the stored corners rather than a nominal degree, since the words may read back slightly
    // off; the looser check against a whole degree follows.
    EXPECT_NEAR(r.Ancho_Metros(), (r.esquina2.x - r.esquina1.x) * grado, 1e-6);
    EXPECT_NEAR(r.Ancho_Metros(), grado, 0.1);
    TRectCoord n;
    n.Incrementa(Punto(3, 60));
    n.Incrementa(Punto(4, 61));
    // The width is measured at the latitude nearest the equator, where the rectangle is widest:
    // cos 60 gives about 55,660 m, while cos 61 would give about 53,970 m.
    EXPECT_NEAR(n.Ancho_Metros(), grado * std::cos(60 * 3.14159265358979323846 / 180), 1.0);
    // Northings on zone 31's central meridian: the meridian arc from 60 to 61 degrees times k0.
    TRectCoord m(Punto(3, 60), Punto(3, 61));
    EXPECT_NEAR(m.Alto_Metros(), 111376.16, 0.05);
}

TEST_F(RectCoord, EdgesBelongToTheRectangle) {
    TRectCoord r;
    r.Incrementa(Punto(1, 1));
    r.Incrementa(Punto(2, 2));
    EXPECT_TRUE(r.Contiene(Punto(1, 1)));
    EXPECT_TRUE(r.Contiene(Punto(2, 1.5)));
    EXPECT_TRUE(r.Contiene(Punto(1.5, 1.5)));
    EXPECT_FALSE(r.Contiene(Punto(2.0001, 1.5)));
    EXPECT_FALSE(r.Contiene(Punto(1.5, 0.9999)));
}

TEST_F(RectCoord, IntersectionCountsTouching) {
    // a and b share just the corner 1,1; b and c share the stretch of latitude 1 from 1.5 to 2; a
    // and c are half a degree apart in longitude.
    TRectCoord a(Punto(0, 0), Punto(1, 1)), b(Punto(1, 1), Punto(2, 2)), c(Punto(1.5, 0), Punto(2, 1));
    EXPECT_TRUE(a.Intersecta(b));
    EXPECT_FALSE(a.Intersecta(c));
    EXPECT_TRUE(b.Intersecta(c));
}

TEST_F(RectCoord, CentreOfEmptyRectangleFailsAndLeavesThePoint) {
    TRectCoord r;
    TPuntoCoord p = Punto(5, 5);
    EXPECT_FALSE(r.Centro(p));
    EXPECT_EQ(p, Punto(5, 5));
    r.Incrementa(Punto(0, 0));
    r.Incrementa(Punto(2, 4));
    ASSERT_TRUE(r.Centro(p));
    EXPECT_NEAR(p.Longitud(), 1, 1e-6);
    EXPECT_NEAR(p.Latitud(), 2, 1e-6);
    TPuntoCoord c;
    // For UTM corners the centre is halfway in metres: 500000 + 100 / 2 and 4400000 + 200 / 2.
    ASSERT_TRUE(RectUTM(100, 200).Centro(c));
    TPuntoUTM u;
    c.A_PuntoUTM(u);
    EXPECT_NEAR(u.easting, 500050, 0.05);
    EXPECT_NEAR(u.northing, 4400100, 0.05);
}

TEST_F(RectCoord, NormaliseSwapsReversedCorners) {
    TRectCoord r(Punto(3, 4), Punto(1, 2));
    r.Normaliza();
    EXPECT_NEAR(r.esquina1.x, 1, 1e-6);
    EXPECT_NEAR(r.esquina1.y, 2, 1e-6);
    EXPECT_NEAR(r.esquina2.x, 3, 1e-6);
    EXPECT_NEAR(r.esquina2.y, 4, 1e-6);
    TRectCoord u = RectUTM(100, 100);
    // The same rule has to hold for UTM corners: after Normaliza the smaller easting and northing
    // are in esquina1.
    std::swap(u.esquina1, u.esquina2);
    u.Normaliza();
    EXPECT_EQ(u.esquina1.x, 500000);
    EXPECT_EQ(u.esquina2.y, 4400100);
}

TEST_F(RectCoord, MarginInDegreesAndInMetres) {
    TRectCoord r(Punto(1, 1), Punto(2, 2));
    double x1 = r.esquina1.x;
    r.Incrementa_Margen(1000.0f);
    // In degrees the margin is an angle on a radius of 6,300,000 m: 1000 m becomes about 0.00909
    // degrees, some 1,012 m at the equator.
    EXPECT_NEAR(x1 - r.esquina1.x, 1000.0 / 6300000.0 * 180.0 / 3.14159265358979323846, 1e-12);
    TRectCoord u = RectUTM(10, 10);
    u.Incrementa_Margen(5.0f);
    EXPECT_DOUBLE_EQ(u.Ancho_Metros(), 20.0);
    TRectCoord polo(Punto(0, 89.99), Punto(1, 89.999));
    polo.Incrementa_Margen(10000.0f);
    // 10,000 m is about 0.09 degrees, which would carry the north edge past the pole, so the
    // latitude stops at exactly 90.
    EXPECT_EQ(polo.esquina2.y, 90.0);
}

TEST_F(RectCoord, WorldDegreesAndCorners) {
    TRectCoord r;
    r.Asigna_Grados(-10, 35, 5, 44);
    EXPECT_TRUE(r.Rellenado());
    double x1, y1, x2, y2;
    r.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(x1, -10, 1e-6);
    EXPECT_NEAR(y2, 44, 1e-6);
    TRectIGd d;
    r.Obten_Grados_Rec(d);
    // In TRectIGd y1 is the north edge and y2 the south one, the reverse of the order Obten_Grados
    // gives.
    EXPECT_NEAR(d.y1, 44, 1e-6);
    EXPECT_NEAR(d.y2, 35, 1e-6);
    TPuntoCoord e[4];
    r.Esquinas(e);
    ExpectMismoPunto(e[1], Punto(5, 35));
    ExpectMismoPunto(e[3], Punto(-10, 44));
    ExpectMismoPunto(r.Esquina_NO(), Punto(-10, 44));
    ExpectMismoPunto(r.Esquina_SE(), Punto(5, 35));
    TPuntoCoord c = r.Centro_Esquinas();
    EXPECT_NEAR(c.Longitud(), -2.5, 1e-6);
    EXPECT_NEAR(c.Latitud(), 39.5, 1e-6);
    EXPECT_FALSE(r.Alguna_Esquina_Marcada());
    TRectCoord vacio;
    vacio.Obten_Grados(x1, y1, x2, y2);
    // The variables still hold the earlier corners, which add up to 74, so the zero sum shows that
    // an empty rectangle overwrites them.
    EXPECT_EQ(x1 + y1 + x2 + y2, 0.0);
    r.Mundo();
    r.A_RectIGd(d);
    EXPECT_EQ(d.x1, -180);
    EXPECT_EQ(d.y1, 90);
}

TEST_F(RectCoord, ClampLatitudesTurnsCornersGeographic) {
    TRectCoord u = RectUTM(1000, 1000);
    // Northing 4,400,000 is near 39.75 N, so both corners lie above the upper limit and the
    // rectangle collapses onto 39.5.
    u.Limita_Latitudes(39.0, 39.5);
    EXPECT_EQ(u.esquina1.kind, kTipoGrados);
    EXPECT_EQ(u.esquina1.y, 39.5);
    EXPECT_EQ(u.esquina2.y, 39.5);
}

TEST(RectCoordF, ContainsIsStrictAndCanCutRejects) {
    TPuntoCoord p = Punto(1.25, 2.5);
    TRectCoordF f;
    // The west edge is taken from the point itself, which puts p exactly on the edge: outside with
    // no margin, inside with 0.001.
    f.x1 = static_cast<float>(p.Longitud());
    f.y1 = 2.0f;
    f.x2 = 3.0f;
    f.y2 = 3.0f;
    EXPECT_FALSE(f.Contiene(p, 0.0f));
    EXPECT_TRUE(f.Contiene(p, 0.001f));
    // Both ends lie west of x1 (0 and 1 against 1.25), which is enough to reject the segment.
    EXPECT_FALSE(f.Puede_Cortar(Punto(0, 0), Punto(1, 5)));
    EXPECT_TRUE(f.Puede_Cortar(Punto(0, 2.5), Punto(5, 2.5)));
    TRectCoord r;
    f.De_RectCoord(r);
    // An empty rectangle becomes a corner at -1000, which no longitude in degrees can take.
    EXPECT_EQ(f.x1, -1000.0f);
    TRectCoordI i = TRectCoordF{1.0f, 2.0f, 3.0f, 4.0f}.A_Enteros();
    // Integers count 2^31 units to 360 degrees, 5965232.35 per degree, cut to a whole number.
    EXPECT_EQ(i.x1, 5965232);
    EXPECT_EQ(i.y2, 4 * 5965232 + 1); // 4 * 2^31/360 truncates one above 4 * 5965232
}

TEST(RectCoordI, GrowsFromAnyFirstPointAndTestsInIntegers) {
    TRectCoordI r;
    EXPECT_FALSE(r.Rellenado());
    TPuntoCoord no_set;
    r.Incrementa(no_set);
    // An unset point changes nothing: y1 is still the largest int, the starting value that a first
    // point's latitude can lower.
    EXPECT_EQ(r.y1, 0x7FFFFFFF);
    r.Inicializa();
    r.Incrementa(Punto(1, 1));
    r.Incrementa(Punto(3, 2));
    EXPECT_TRUE(r.Contiene(Punto(2, 1.5), 0));
    EXPECT_FALSE(r.Contiene(Punto(1, 1.5), 0)); // edges are outside
    // Ten units are about 0.0000017 degrees, enough to bring a point on the edge inside.
    EXPECT_TRUE(r.Contiene(Punto(1, 1.5), 10));
    TRectCoordI o;
    o.Incrementa(Punto(3, 2));
    o.Incrementa(Punto(4, 4));
    // The rectangles share just the point 3,2; touching counts here although Contiene without a
    // margin leaves edges out.
    EXPECT_TRUE(r.Intersecta(o));
    TPuntoCoord c;
    ASSERT_TRUE(r.Centro(c));
    EXPECT_NEAR(c.Longitud(), 2, 1e-6);
}

TEST(RectCoordI, CentreNearTheAntimeridianDoesNotWrap) {
    TRectCoordI r;
    r.Incrementa(Punto(179, 0));
    r.Incrementa(Punto(179.99, 1));
    TPuntoCoord c;
    ASSERT_TRUE(r.Centro(c));
    // The plain mean: (179 + 179.99) / 2 = 179.495.
    EXPECT_NEAR(c.Longitud(), 179.495, 1e-6);
}

TEST(RectIGd, CornersWithAndWithoutTheFlag) {
    // The constructor takes both x values first and then both y values, so x runs from 1 to 3
    // while y1 is 10 and y2 is 2.
    TRectIGd r(1, 3, 10, 2);
    EXPECT_EQ(Esquina_1(r).y, 10);
    // The flag exchanges the two y values: corner 1 goes from 10 to 2, and corner 4 takes the 10.
    EXPECT_EQ(Esquina_1(r, true).y, 2);
    EXPECT_EQ(Esquina_3(r).x, 3);
    EXPECT_EQ(Esquina_3(r).y, 2);
    EXPECT_EQ(Esquina_4(r, true).y, 10);
    EXPECT_EQ(Esquina_2(r).x, 3);
}
