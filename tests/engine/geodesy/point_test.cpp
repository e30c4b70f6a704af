// Geographic points: fixed-point words, bands, unset states and datum changes.
#include <gtest/gtest.h>

#include <cmath>

#include "base/buffered_file.h"
#include "datum_table.h"
#include "geodesy/point.h"
#include "settings/config.h"
#include "test_points.h"
#include "test_support/temp_folder.h"

using geodesy_test::Punto;

TEST(Point, NewPointIsUnsetWithZeroAltitude) {
    TPuntoCoord p;
    EXPECT_FALSE(p.Rellenado());
    EXPECT_EQ(p.altitude, 0.0f);
    // The latitude word alone marks a point as unset. The longitude of such a point reads as 0, so
    // it must not be taken for a place on Greenwich.
    EXPECT_EQ(p.lat, 0x7FFFFFFF);
    EXPECT_EQ(p.Longitud(), 0.0);
}

TEST(Point, OneDegreeIsFixedPointWordAndPositiveWordsReadOneUnitHigh) {
    TPuntoCoord p;
    p.De_Doubles(1.0, -1.0);
    // A half turn is 2^30 units, so one degree is 1073741824 / 180 = 5965232.35, stored as
    // 5965232. The negative degree gives the same word with the sign changed.
    EXPECT_EQ(p.lon, 5965232);
    EXPECT_EQ(p.lat, -5965232);
    // A positive word is read as if it were one unit larger, here 5965233, so one degree comes
    // back slightly above 1. Negative words and zero are read as they are.
    EXPECT_EQ(p.Longitud(), 5965233.0 * 180.0 / 1073741824.0);
    EXPECT_GT(p.Longitud(), 1.0);
    EXPECT_EQ(p.Latitud(), -5965232.0 * 180.0 / 1073741824.0);
    p.De_Enteros(0, 0);
    EXPECT_EQ(p.Longitud(), 0.0);
    p.De_Doubles(180.0, 0.0);
    EXPECT_EQ(p.lon, 1 << 30);
}

TEST(Point, SetTestStopsAtTwoToTheThirty) {
    TPuntoCoord p;
    p.De_Enteros(0, 0x40000000);
    EXPECT_FALSE(p.Rellenado());
    // This word reads as almost 180 degrees of latitude and still counts as set, so Rellenado does
    // not tell whether a latitude is at most 90.
    p.De_Enteros(0, 0x3FFFFFFF);
    EXPECT_TRUE(p.Rellenado());
    p.De_Enteros(0, -0x3FFFFFFF);
    EXPECT_TRUE(p.Rellenado());
    p.De_Enteros(0, -0x40000000);
    EXPECT_FALSE(p.Rellenado());
}

TEST(Point, RealPointOutOfRangeGivesUnsetPointKeepingAltitude) {
    // The limit is a whole turn, exclusive, in both coordinates and both signs: 359.9 is kept and
    // 360 is refused.
    struct Caso {
        double x, y;
        bool set;
    } casos[] = {{359.9, 10.0, true}, {360.0, 10.0, false}, {10.0, -360.0, false}, {-359.99, 89.0, true}};
    for (const auto& c : casos) {
        TPuntoReal r;
        r.x = c.x;
        r.y = c.y;
        r.altitude = 123.5f;
        TPuntoCoord p;
        p.De_PuntoReal(r);
        EXPECT_EQ(p.Rellenado(), c.set) << c.x << "," << c.y;
        // The altitude is copied in every case, so a refused point still carries it; the longitude
        // word is zeroed along with the unset latitude.
        EXPECT_EQ(p.altitude, 123.5f);
        if (!c.set) {
            EXPECT_EQ(p.lon, 0);
        }
    }
}

TEST(Point, RoundTripThroughDegreesStaysWithinOneUnit) {
    // The steps of 37.3 and 23.1 cross zero and avoid round degrees. Two units of tolerance cover
    // the loss on storing and the extra unit added on reading positive words.
    for (double lon = -179.5; lon < 180; lon += 37.3) {
        for (double lat = -89.5; lat < 90; lat += 23.1) {
            TPuntoCoord p;
            p.De_Doubles(lon, lat);
            EXPECT_NEAR(p.Longitud(), lon, 2 * 180.0 / 1073741824.0);
            EXPECT_NEAR(p.Latitud(), lat, 2 * 180.0 / 1073741824.0);
        }
    }
}

TEST(Point, EqualityIgnoresAltitude) {
    TPuntoCoord a, b;
    a.De_Doubles(3, 4);
    b.De_Doubles(3, 4);
    a.altitude = 10;
    b.altitude = 20;
    EXPECT_TRUE(a == b);
    // A single unit, under two centimetres on the ground, is enough to break equality: the words
    // are compared exactly, without tolerance.
    b.De_Enteros(b.lon + 1, b.lat);
    EXPECT_FALSE(a == b);
}

TEST(Point, BandFromLatitude) {
    // A latitude on a boundary belongs to the band south of it: 8.0 is N and 8.0001 is P, -8.0 is
    // L, and the equator itself is M. Above 84 the answer is Z and below -80 it is A, while 84.0
    // and -80.0 themselves still get X and C.
    struct Caso {
        double lat;
        char banda;
    } casos[] = {{0.0, 'M'},  {8.0, 'N'},  {8.0001, 'P'}, {84.0, 'X'}, {84.0001, 'Z'}, {-80.0, 'C'},   {-79.9, 'C'},
                 {72.0, 'W'}, {40.5, 'T'}, {-0.1, 'M'},   {-7.9, 'M'}, {-8.0, 'L'},    {-80.0001, 'A'}};
    for (const auto& c : casos) {
        TZonaUTM z;
        Banda_Por_Latitud(z, c.lat);
        EXPECT_EQ(z.banda, c.banda) << c.lat;
    }
}

TEST(Point, BandFromNorthing) {
    // Southern northings count down from 10000000, so 9115692 lies 884308 m from the equator. That
    // distance already gives L in the south but still N in the north, where P starts one metre
    // later; likewise 7989151 m is C in the south and W in the north.
    struct Caso {
        double n;
        bool norte;
        char inicial, banda;
    } casos[] = {{884308, true, 0, 'N'},
                 {884309, true, 0, 'P'},
                 {9328381, true, 0, 'X'},
                 {9328382, true, 0, 'Z'},
                 {7989152, true, 0, 'X'},
                 {7989151, true, 0, 'W'},
                 {0, true, 'Q', 'Q'},
                 {-5, false, 0, 'T'},
                 {10000000, false, 0, 'M'},
                 {9115692, false, 0, 'L'},
                 {10000000 - 8881849, false, 0, 'A'},
                 {2010849, false, 0, 'C'}};
    for (const auto& c : casos) {
        TZonaUTM z;
        // The band is set beforehand because a northing of 0 leaves it alone: the row that starts
        // with Q must end with Q.
        z.banda = c.inicial;
        Banda_Por_Norte(z, c.n, c.norte);
        EXPECT_EQ(z.banda, c.banda) << c.n << " " << c.norte;
    }
}

TEST(Point, SouthernBandsAndSameZone) {
    EXPECT_TRUE(Zona_UTM_Es_Sur(TZonaUTM{30, 'M'}));
    EXPECT_TRUE(Zona_UTM_Es_Sur(TZonaUTM{30, 'A'}));
    EXPECT_FALSE(Zona_UTM_Es_Sur(TZonaUTM{30, 'N'}));
    // A zone whose band was never filled in counts as northern.
    EXPECT_FALSE(Zona_UTM_Es_Sur(TZonaUTM{30, 0}));
    // The zone number alone is compared; T and C lie in different hemispheres and still match.
    EXPECT_TRUE(Misma_Zona(TZonaUTM{30, 'T'}, TZonaUTM{30, 'C'}));
    EXPECT_FALSE(Misma_Zona(TZonaUTM{30, 'T'}, TZonaUTM{31, 'T'}));
}

TEST(Point, ExtendedPointSetTests) {
    TPuntoCoordE e;
    EXPECT_FALSE(e.Rellenado()); // x 200, kind 1
    // Values a little beyond 180 still count as set, so a longitude that has run past the
    // antimeridian is not mistaken for a missing one.
    e.x = 189.9;
    EXPECT_TRUE(e.Rellenado());
    e.kind = kTipoUTM;
    e.x = 0.0005;
    e.y = 0.0005;
    // In UTM a point counts as unset when both coordinates are within about a millimetre of zero;
    // moving one of them to 0.002 is enough to set it.
    EXPECT_FALSE(e.Rellenado());
    e.y = 0.002;
    EXPECT_TRUE(e.Rellenado());
}

TEST(Point, ClampsOfExtendedPoints) {
    TPuntoCoordE e;
    e.x = -190;
    e.y = 95;
    e.Limita_X();
    e.Limita_Y();
    // Longitudes are clamped, not wrapped: -190 becomes -180 and not 170.
    EXPECT_EQ(e.x, -180);
    EXPECT_EQ(e.y, 90);
    e.kind = kTipoUTM;
    // The same calls follow other limits once the kind is UTM: two metres too many are cut back to
    // 9886784, with either sign.
    e.y = 9886786;
    e.Limita_Y();
    EXPECT_EQ(e.y, 9886784);
    e.y = -9886786;
    e.Limita_Y();
    EXPECT_EQ(e.y, -9886784);
    // Zone 200 goes to the first zone while 61 goes to the last, so the correction is not a plain
    // cut at 60.
    e.zone = 200;
    e.Limita_X();
    EXPECT_EQ(e.zone, 1);
    EXPECT_EQ(e.x, 250000);
    e.zone = 61;
    e.Limita_X();
    EXPECT_EQ(e.zone, 60);
    // The easting was 250000, a valid value, and is still replaced: an out-of-range zone moves the
    // point towards the side it left by, west for zone 1 and east for zone 60.
    EXPECT_EQ(e.x, 750000);
}

TEST(Point, FixedPointMarginOfADistance) {
    // 6378137 m * 180 / pi degrees of arc is 1 radian.
    EXPECT_NEAR(Distancia_a_Unidades(111319.49f), 5965232, 2);
    // One unit is about 1.9 cm on the equator, so the tolerance of 2 above stands for less than 4
    // cm.
    EXPECT_EQ(Distancia_a_Unidades(0.0f), 0);
}

TEST(Point, DatumChangeSkipsEqualDatumsAndThePoles) {
    Carga_Tabla_Datums();
    int ed50 = DatumIndicePorNombre("European 1950");
    // Index 0 is WGS 84 in the calls below; another index is needed for the change to move
    // anything.
    ASSERT_GT(ed50, 0);
    TPuntoCoord p;
    p.De_Doubles(-3.7, 40.4);
    TPuntoCoord q = p;
    q.Cambia_Sistema(ed50, ed50);
    EXPECT_EQ(q, p);
    // -1 stands for the configured datum. Here it resolves to the same one as 0, so the words must
    // come back identical, without even a rounding unit of difference.
    q.Cambia_Sistema(-1, 0); // configured is WGS 84
    EXPECT_EQ(q, p);
    TPuntoCoord polo;
    // This close to the pole the change is skipped although the two datums differ, so the point
    // keeps its exact words.
    polo.De_Doubles(10.0, 89.95);
    TPuntoCoord r = polo;
    r.Cambia_Sistema(0, ed50);
    EXPECT_EQ(r, polo);
    q.Cambia_Sistema(0, ed50);
    EXPECT_NE(q, p);
    // The shift is small but clear: about 0.0012 degree in each coordinate, over a thousand times
    // the tolerance.
    EXPECT_NEAR(q.Longitud(), -3.698781885087, 1e-6);
    EXPECT_NEAR(q.Latitud(), 40.401171775885, 1e-6);
}

TEST(Point, UTMRoundTripOfAPoint) {
    Carga_Tabla_Datums();
    TPuntoCoord p;
    p.De_Doubles(-3.7038, 40.4168);
    p.altitude = 650;
    TPuntoUTM u;
    EXPECT_TRUE(p.A_PuntoUTM(u));
    // Zones are 6 degrees wide from -180: (-3.7038 + 180) / 6 = 29.38, which falls in the
    // thirtieth.
    EXPECT_EQ(u.zone, 30);
    EXPECT_EQ(u.band, 'T');
    EXPECT_EQ(u.altitude, 650.0f);
    TPuntoCoord q;
    q.De_PuntoUTM(u);
    // Positive words read one unit high, so a round trip may move them by that unit.
    EXPECT_NEAR(q.lon, p.lon, 1);
    EXPECT_NEAR(q.lat, p.lat, 1);
}

TEST(Point, ConvertToMissingProjectionFailsAndKeepsThePoint) {
    TPuntoCoordE e;
    e.x = 2.0;
    e.y = 41.0;
    // With true the coordinates have to be converted, which fails without a projection 57, and
    // kind, x and y must stay as they were.
    EXPECT_FALSE(e.Convierte(57, true, -1));
    EXPECT_EQ(e.kind, kTipoGrados);
    EXPECT_EQ(e.x, 2.0);
    EXPECT_EQ(e.y, 41.0);
    EXPECT_TRUE(e.Convierte(57, false, -1)); // relabelling only
    TPuntoReal r;
    // After the relabelling the point claims a projection that cannot be found, so the failure
    // appears now. A_PuntoCoord has no success flag and reports it by returning an unset point.
    EXPECT_FALSE(e.A_PuntoReal(r, -1));
    EXPECT_FALSE(e.A_PuntoCoord(-1).Rellenado());
}

TEST(Point, FailedUTMConversionsAreReported) {
    Carga_Tabla_Datums();
    TPuntoUTM u;
    u.zone = 30;
    u.band = 'T';
    u.easting = 500000;
    // Two metres over the clamp limit of 9886784.
    u.northing = 9886786; // beyond the grid
    u.altitude = 5;
    TPuntoCoord p;
    // The point starts out set, so the failed conversion must actively unset it; leaving the old
    // coordinates would pass off (1, 1) as the result. The altitude is still taken over.
    p.De_Doubles(1, 1);
    p.De_PuntoUTM(u);
    EXPECT_FALSE(p.Rellenado());
    EXPECT_EQ(p.altitude, 5.0f);
    TPuntoCoordE e;
    // Storing the UTM values does not reveal the problem; it shows when they are converted to
    // degrees.
    e.De_PuntoUTM(u);
    TPuntoReal r;
    EXPECT_FALSE(e.A_PuntoReal(r, -1));
}

TEST(Point, BinaryFormsRoundTrip) {
    Carga_Tabla_Datums();
    std::string ruta = test_support::ProcessTempFolder().Path("puntos.bin");
    TPuntoCoord a, b;
    a.De_Doubles(-3.7038, 40.4168);
    a.altitude = 650.5f;
    b.De_Doubles(151.2, -33.87);
    b.altitude = -12.0f;
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario));
        EXPECT_TRUE(a.Graba_Binario(f, true));
        EXPECT_TRUE(b.Graba_Binario(f, false));
        // The file is closed, and the result checked, before it is opened again for reading, so
        // that all the data has been written by then.
        EXPECT_TRUE(f.Cierra());
    }
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario));
    // The degree form takes 24 bytes and the UTM form 22. The reader must ask for each record in
    // the form it was written in, in the same order, or it would start the next one at the wrong
    // byte.
    EXPECT_EQ(f.FileSize(), 24 + 22);
    TPuntoCoord ra, rb;
    ASSERT_TRUE(ra.Lee_Binario(f, true));
    ASSERT_TRUE(rb.Lee_Binario(f, false));
    // Degrees read one unit high and UTM goes through the series: within a unit or two.
    EXPECT_NEAR(ra.lon, a.lon, 1);
    EXPECT_NEAR(ra.lat, a.lat, 1);
    EXPECT_EQ(ra.altitude, 650.5f);
    EXPECT_NEAR(rb.lon, b.lon, 2);
    EXPECT_NEAR(rb.lat, b.lat, 2);
    EXPECT_EQ(rb.altitude, -12.0f);
    TPuntoCoord fin;
    EXPECT_FALSE(fin.Lee_Binario(f, true)); // nothing left
}

TEST(Point, PolarPointsKeepTheirPlaceInTheUTMBinaryForm) {
    Carga_Tabla_Datums();
    std::string ruta = test_support::ProcessTempFolder().Path("polares.bin");
    // All three lie beyond the latitudes at which A_PuntoUTM gives a zone, yet a file in UTM form
    // must return them to the same place.
    const TPuntoCoord puntos[] = {Punto(10, 85), Punto(-170, -85.5), Punto(179.9, 89)};
    {
        TFicheroZVK f;
        ASSERT_TRUE(f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kEscribe | TFicheroZVK::kBinario));
        for (const TPuntoCoord& p : puntos)
            EXPECT_TRUE(p.Graba_Binario(f, false));
        EXPECT_TRUE(f.Cierra());
    }
    TFicheroZVK f;
    ASSERT_TRUE(f.Abre(TStringNomFitx(ruta.c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario));
    for (const TPuntoCoord& p : puntos) {
        TPuntoCoord r;
        ASSERT_TRUE(r.Lee_Binario(f, false));
        ASSERT_TRUE(r.Rellenado());
        EXPECT_NEAR(r.Latitud(), p.Latitud(), 1e-6);
        // The remainder makes longitudes a full turn apart equal, for instance 190 and -170. The
        // tolerance is wider than for latitude because meridians crowd together: at 89 degrees,
        // 1e-5 degree is about 2 cm.
        EXPECT_NEAR(std::remainder(r.Longitud() - p.Longitud(), 360.0), 0.0, 1e-5);
    }
}

TEST(Point, ProjectedPointWithZoneStartsUnset) {
    TPuntoProyZona p;
    // The starting values are -1, not 0, so code that tests for a fresh point has to look for
    // that.
    EXPECT_EQ(p.x, -1.0);
    EXPECT_EQ(p.z, -1.0);
    EXPECT_TRUE(p.zona.IsEmpty());
}

TEST(Point, DegreesBeyondTheWordRangeSaturateToAnUnsetPoint) {
    struct Caso {
        double lon, lat;
    } casos[] = {{400, 1000}, {-400, -1000}, {10, std::nan("")}, {1e300, -1e300}};
    for (const auto& c : casos) {
        TPuntoCoord p;
        p.De_Doubles(c.lon, c.lat);
        EXPECT_FALSE(p.Rellenado()) << c.lon << "," << c.lat;
    }
    // The word conversion saturates; a point refuses such degrees whole, longitude word included.
    EXPECT_EQ(Grados_a_Unidades(400), INT32_MAX);
    TPuntoCoord p;
    // 400 degrees would need about 2.39e9 units, more than the 2147483647 a word can hold. One bad
    // coordinate unsets the whole point, even though a latitude of 10 is fine.
    p.De_Doubles(400, 10);
    EXPECT_EQ(p.lon, 0);
    EXPECT_EQ(p.lat, kLatitudNoRellenada);
    EXPECT_EQ(Distancia_a_Unidades(1e30f), INT32_MAX);
}

TEST(Point, BadDegreesGiveAPointUnsetInBothWordsWithNoUTMOrDistance) {
    Carga_Tabla_Datums();
    TPuntoCoord lejos;
    lejos.De_Doubles(2, 41);
    struct Caso {
        double lon, lat;
    } casos[] = {{std::nan(""), 10}, {INFINITY, 10},     {-INFINITY, 10}, {1000, 10}, {-360, 10},
                 {360, 10},          {10, std::nan("")}, {10, INFINITY},  {10, 1000}};
    for (const auto& c : casos) {
        TPuntoCoord p;
        // Starting from a valid point shows that bad degrees clear both words and do not leave the
        // earlier position behind.
        p.De_Doubles(5, 5);
        p.altitude = 12;
        p.De_Doubles(c.lon, c.lat);
        EXPECT_FALSE(p.Rellenado()) << c.lon << "," << c.lat;
        EXPECT_EQ(p.lon, 0) << c.lon << "," << c.lat;
        EXPECT_EQ(p.lat, kLatitudNoRellenada) << c.lon << "," << c.lat;
        EXPECT_EQ(p.altitude, 12.0f);
        TPuntoUTM u;
        // A value other than 0, to show that the failed conversion resets the zone and does not
        // just leave the structure untouched.
        u.zone = 7;
        EXPECT_FALSE(p.A_PuntoUTM(u)) << c.lon << "," << c.lat;
        EXPECT_EQ(u.zone, 0);
        for (int metodo = 0; metodo <= 5; ++metodo)
            EXPECT_EQ(p.Distancia(lejos, metodo), -1.0) << c.lon << "," << c.lat << " " << metodo;
        // Like the distances, the bearing reports an unset point as -1, which callers must test
        // before using the number.
        EXPECT_EQ(p.Rumbo(lejos, false), -1.0f);
    }
    // Words hold a turn either way: 359.9 is a place, 0.1 degree west of Greenwich.
    TPuntoCoord p;
    p.De_Doubles(359.9, 10);
    ASSERT_TRUE(p.Rellenado());
    TPuntoUTM u;
    ASSERT_TRUE(p.A_PuntoUTM(u));
    // 359.9 is taken as -0.1, which lies in zone 30, from -6 to 0; zone 31 starts at Greenwich.
    EXPECT_EQ(u.zone, 30);
}

TEST(Point, PlacesBeyondTheUTMLatitudesStayOutOfUTM) {
    Carga_Tabla_Datums();
    // One pair lies just outside the limits of 84 and -80 degrees, the other close to the poles.
    for (double lat : {84.0001, 89.9, -80.0001, -89.9}) {
        TPuntoCoord p;
        p.De_Doubles(10, lat);
        TPuntoUTM u;
        EXPECT_FALSE(p.A_PuntoUTM(u)) << lat;
        // The extended point refuses to become UTM and stays in degrees.
        TPuntoCoordE e(p);
        EXPECT_FALSE(e.Convierte(kTipoUTM, true, -1)) << lat;
        EXPECT_EQ(e.kind, kTipoGrados);
        EXPECT_NEAR(e.y, lat, 1e-6);
    }
}
