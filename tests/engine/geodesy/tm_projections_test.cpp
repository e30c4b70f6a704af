// The transverse Mercator family as projections: UTM against PROJ and GeographicLib, zones and
// bands, MGRS references against GeoConvert, the British and Irish grid letters, projection files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "datum_table.h"
#include "fixture_agreement.h"
#include "geodesy/coord_text.h"
#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "geodesy/transverse_mercator.h"
#include "test_support/temp_folder.h"

using geodesy_test::ExpectAgreesWithFixture;
using geodesy_test::TFilaFixture;
using geodesy_test::TFixture;
using test_support::ReadTable;
using test_support::TableLine;

TEST(UTMProjection, AgreesWithPROJAndGeographicLibWithinAMillimetre) {
    Carga_Tabla_Datums();
    // lon lat zone south, then PROJ's easting and northing and GeographicLib's: the projection meets both,
    // and GeographicLib's comes back to the point.
    auto utm = [](const TFilaFixture& f) {
        auto p = std::make_unique<TProyeccionUTM>(static_cast<int>(f.intermedios[0]), f.intermedios[1] == 0);
        p->Inicializa();
        return p;
    };
    const TFixture tabla{.fichero = "projections/utm_points.txt", .intermedios = 2};
    // 1e-8 degrees is about a millimetre.
    EXPECT_EQ(ExpectAgreesWithFixture(utm, tabla, {0.001, 1e-8, 1e-8}), 16);
}

TEST(UTMProjection, ZoneAndBandOfAPointFollowFloorOfLongitude) {
    Carga_Tabla_Datums();
    struct Caso {
        double lon, lat;
        int zona;
        char banda;
    } casos[] = {{-6.0, 8.0, 30, 'N'},   {6.0, 8.0001, 32, 'P'},  {-0.0001, 84.0, 30, 'X'},
                 {0.0, 83.5, 31, 'X'},   {-180.0, -80.0, 1, 'C'}, {179.99, -33.9, 60, 'H'},
                 {180.0, -33.9, 1, 'H'}, {359.0, 10.0, 30, 'P'},  {-181.0, 10.0, 60, 'P'}};
    for (const auto& c : casos) {
        TPuntoReal p;
        p.x = c.lon;
        p.y = c.lat;
        TPuntoUTM u;
        DString error;
        ASSERT_TRUE(Grados_a_TM(p, u, 0, 0, error));
        EXPECT_EQ(u.zone, c.zona) << c.lon << "," << c.lat;
        EXPECT_EQ(u.band, c.banda) << c.lon << "," << c.lat;
    }
}

TEST(UTMProjection, ZoneCodesAndParameters) {
    Carga_Tabla_Datums();
    TProyeccionUTM sur(31, false);
    char z[2];
    sur.GetZona(z);
    EXPECT_EQ(z[0], 31);
    EXPECT_EQ(z[1], 'D');
    sur.Inicializa();
    sur.GetZona(z);
    EXPECT_EQ(z[1], 'G');

    const char norte[2] = {30, 'U'};
    EXPECT_FALSE(sur.SetZona(norte));
    EXPECT_EQ(sur.norte, 1);
    DString texto;
    sur.Escribe_Parametros(texto);
    EXPECT_STREQ(texto.c_str(), "30,N,");

    VectorS<DString> w;
    DString("UTM,0,S").Separa_En_Palabras(",", w, -1, true);
    EXPECT_TRUE(sur.Lee_Parametros(w)); // zone 0 keeps the zone already set
    EXPECT_EQ(sur.zona, 30);
    EXPECT_EQ(sur.norte, 1);
    DString("UTM,12,s").Separa_En_Palabras(",", w, -1, true);
    EXPECT_TRUE(sur.Lee_Parametros(w));
    EXPECT_EQ(sur.zona, 12);
    EXPECT_EQ(sur.norte, 0);
    DString("UTM").Separa_En_Palabras(",", w, -1, true);
    EXPECT_FALSE(sur.Lee_Parametros(w));

    TRectCoord r;
    r.Asigna_Grados(-60, 10, 80, 20);
    TProyeccionUTM z31(31, true);
    EXPECT_TRUE(z31.Limita_Rect(r));
    double x1, y1, x2, y2;
    r.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(x1, -37.1, 1e-6);
    EXPECT_NEAR(x2, 53.1, 1e-6);
    TProyeccionTransversalMercator tm;
    r.Asigna_Grados(-60, 10, 80, 20);
    tm.Limita_Rect(r);
    r.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(x1, -37.1, 1e-6);
    EXPECT_NEAR(x2, 43.1, 1e-6);
}

TEST(UTMProjection, ZonedPointsCrossZonesAndReportFailures) {
    Carga_Tabla_Datums();
    TProyeccionUTM z31(31, true);
    TPuntoReal p;
    p.x = 5.9;
    p.y = 45;
    vector3D v;
    ASSERT_TRUE(z31.Proyecta_Real(p, v, -1));
    TPuntoProyZona zonado;
    ASSERT_TRUE(z31.A_Zona(v, zonado));
    EXPECT_STREQ(zonado.zona.c_str(), "31T");
    EXPECT_EQ(zonado.norte, 1);

    // The same place read into the next zone east.
    TProyeccionUTM z32(32, true);
    vector3D w;
    ASSERT_TRUE(z32.De_Zona(zonado, w));
    TPuntoReal q;
    ASSERT_TRUE(z32.Desproyecta_Real(w, q, -1));
    EXPECT_NEAR(q.x, 5.9, 1e-8);
    EXPECT_NEAR(q.y, 45, 1e-8);

    // A northing beyond the grid cannot be carried over: a failure, not the raw metres.
    TPuntoProyZona fuera;
    fuera.x = 500000;
    fuera.y = 9990000;
    fuera.zona = "31X";
    fuera.norte = 1;
    EXPECT_FALSE(z32.De_Zona(fuera, w));
}

TEST(UTMProjection, ZoneZeroRefusesUTMHeldPoints) {
    Carga_Tabla_Datums();
    TProyeccionUTM cero(0, true);
    TPuntoCoordE e;
    e.kind = kTipoUTM;
    e.x = 500000;
    e.y = 4500000;
    e.zone = 31;
    e.band = 'T';
    vector3D v;
    EXPECT_FALSE(cero.Proyecta_PuntoE(e, v, -1));
    TProyeccionUTM z31(31, true);
    ASSERT_TRUE(z31.Proyecta_PuntoE(e, v, -1));
    EXPECT_DOUBLE_EQ(v.x, 500000);
    EXPECT_DOUBLE_EQ(v.y, 4500000);
}

TEST(MGRS, ReferenceOfThePartsExampleBothWays) {
    TPuntoProyZona p;
    p.x = 512345;
    p.y = 4512345;
    p.zona = "31T";
    DString texto;
    ASSERT_TRUE(MGRS_a_Texto(p, texto));
    EXPECT_STREQ(texto.c_str(), "31TEF1234512345");
    TPuntoProyZona q;
    ASSERT_TRUE(Texto_a_MGRS(texto, q));
    EXPECT_DOUBLE_EQ(q.x, 512345);
    EXPECT_DOUBLE_EQ(q.y, 4512345);
    EXPECT_STREQ(q.zona.c_str(), "31T");
}

TEST(MGRS, BadReferencesAreRefused) {
    const char* malos[] = {"31IEF1234512345",
                           "31OEF1234512345",
                           "61TEF1234512345",
                           "00TEF1234512345",
                           "31TIF1234512345",
                           "31TEO1234512345",
                           "31T"};
    for (const char* t : malos) {
        TPuntoProyZona q;
        EXPECT_FALSE(Texto_a_MGRS(DString(t), q)) << t;
    }
}

TEST(MGRS, AgreesWithGeoConvertBothWays) {
    Carga_Tabla_Datums();
    int casos = 0;
    TProyeccion mgrs;
    ASSERT_TRUE(mgrs.Crea_Por_Id(kProyMGRS));
    for (const TableLine& l : ReadTable("projections/mgrs_points.txt")) {
        ASSERT_EQ(l.fields.size(), 3u) << l.text;
        const double lon = l.Number(0), lat = l.Number(1);
        const std::string& ref = l.fields[2];
        TPuntoReal p;
        p.x = lon;
        p.y = lat;
        TPuntoUTM u;
        DString error;
        ASSERT_TRUE(Grados_a_TM(p, u, 0, 0, error));
        TPuntoProyZona z;
        z.x = u.easting;
        z.y = u.northing;
        Zona_UTM_a_String(u.Zona(), z.zona);
        DString texto;
        ASSERT_TRUE(mgrs.A_Texto(z, texto));
        EXPECT_STREQ(texto.c_str(), ref.c_str()) << lon << "," << lat;
        TPuntoProyZona q;
        ASSERT_TRUE(mgrs.De_Texto(DString(ref.c_str()), q));
        EXPECT_DOUBLE_EQ(q.x, std::floor(u.easting)) << ref;
        EXPECT_DOUBLE_EQ(q.y, std::floor(u.northing)) << ref;
        ++casos;
    }
    EXPECT_EQ(casos, 12);
}

namespace {
// The engine's UTM point and MGRS reference of a place in a datum, as the coordinate texts make them.
bool MGRS_De_Grados(double lon, double lat, TPuntoUTM& u, DString& texto, int datum = 0) {
    TPuntoReal p;
    p.x = lon;
    p.y = lat;
    DString error;
    if (!Grados_a_TM(p, u, datum, datum, error)) return false;
    TPuntoProyZona z;
    z.x = u.easting;
    z.y = u.northing;
    Zona_UTM_a_String(u.Zona(), z.zona);
    return MGRS_a_Texto(z, texto);
}
} // namespace

TEST(MGRS, ReaderTakesPairsOfDigitsAndRefusesTheRest) {
    // South-west corners of the squares; GeoConvert gives their centres for the same texts. The zone
    // text keeps the band letter, and the hemisphere follows it, so the reference can be written again.
    struct Caso {
        const char* texto;
        bool bien;
        double x, y;
        const char* zona;
        uint8_t norte;
    } casos[] = {
        {"31TEF1234512345", true, 512345, 4512345, "31T", 1},
        {"31tef1234512345", true, 512345, 4512345, "31T", 1},
        {"31T EF 12345 12345", true, 512345, 4512345, "31T", 1},
        {" 31TEF12345\t12345 ", true, 512345, 4512345, "31T", 1},
        {"31TEF", true, 500000, 4500000, "31T", 1},          // 100 km
        {"31TEF12", true, 510000, 4520000, "31T", 1},        // 10 km
        {"31TEF1212", true, 512000, 4512000, "31T", 1},      // 1 km
        {"31TEF123456", true, 512300, 4545600, "31T", 1},    // 100 m
        {"4QFJ1234567890", true, 612345, 2367890, "04Q", 1}, // one-digit zone
        {"04QFJ1234567890", true, 612345, 2367890, "04Q", 1},
        {"56HLH3436850948", true, 334368, 6250948, "56H", 0}, // south of the equator
        {"31NAA6602100000", true, 166021, 0, "31N", 1},       // on the equator, northern band
        {"31MAV6602199999", true, 166021, 9999999, "31M", 0}, // just south of it
        {"34CDS9030718372", true, 490307, 1118372, "34C", 0}, // 80 S
        {"14XMU8249628321", true, 482496, 9328321, "14X", 1}, // 84 N
        {"31TEF12345", false, 0, 0, "", 1},                   // odd count
        {"31TEF123456123456", false, 0, 0, "", 1},            // beyond 1 m
        {"31TEF1234 12345", false, 0, 0, "", 1},              // unequal halves
        {"31TEF12345 12345 1", false, 0, 0, "", 1},
        {"31TEFABCDEFGHIJ", false, 0, 0, "", 1},
        {"31TEF-1234-1234", false, 0, 0, "", 1},
        {"31TEF+1234+1234", false, 0, 0, "", 1},
        {"31TEF1234512345x", false, 0, 0, "", 1},
        {"31TEA1234512345", false, 0, 0, "", 1}, // row 2,000 km from band T (36.3 N)
        {"31TEW1234512345", false, 0, 0, "", 1}, // no such row letter
        {"31TMF1234512345", false, 0, 0, "", 1}, // a column letter of zones 32 and 35
        {"31ZEF1234512345", false, 0, 0, "", 1}, // no band Z (nor A, B, Y) in UTM
        {"31AEF1234512345", false, 0, 0, "", 1},
        {"031TEF1234512345", false, 0, 0, "", 1},
        {"31TE", false, 0, 0, "", 1},
        {"", false, 0, 0, "", 1},
        {"   ", false, 0, 0, "", 1},
    };
    for (const auto& c : casos) {
        TPuntoProyZona q;
        ASSERT_EQ(Texto_a_MGRS(DString(c.texto), q), c.bien) << c.texto;
        if (!c.bien) continue;
        EXPECT_DOUBLE_EQ(q.x, c.x) << c.texto;
        EXPECT_DOUBLE_EQ(q.y, c.y) << c.texto;
        EXPECT_STREQ(q.zona.c_str(), c.zona) << c.texto;
        EXPECT_EQ(q.norte, c.norte) << c.texto;
        // The point read is written back as the same square (at 1 m for the references of 1 m).
        DString escrito;
        ASSERT_TRUE(MGRS_a_Texto(q, escrito)) << c.texto;
        TPuntoProyZona r;
        ASSERT_TRUE(Texto_a_MGRS(escrito, r)) << escrito.c_str();
        EXPECT_EQ(r.x, q.x) << escrito.c_str();
        EXPECT_EQ(r.y, q.y) << escrito.c_str();
        EXPECT_STREQ(r.zona.c_str(), c.zona) << escrito.c_str();
    }
}

TEST(MGRS, WriterRefusesWhatNoReferenceCanHold) {
    struct Caso {
        double x, y;
        const char* zona;
    } casos[] = {{std::nan(""), 4500000, "31T"}, {500000, INFINITY, "31T"}, {-1, 4500000, "31T"},
                 {500000, 1e7 + 1, "31T"},       {1e300, 1e300, "31T"},     {500000, 4500000, ""},
                 {500000, 4500000, "31"},        {500000, 4500000, "61T"},  {500000, 4500000, "31Z"},
                 {500000, 4500000, "31A"}};
    for (const auto& c : casos) {
        TPuntoProyZona p;
        p.x = c.x;
        p.y = c.y;
        p.zona = c.zona;
        DString texto("old");
        EXPECT_FALSE(MGRS_a_Texto(p, texto)) << c.x << "," << c.y << " " << c.zona;
        EXPECT_TRUE(texto.IsEmpty());
    }
}

TEST(MGRS, EveryReferenceWrittenIsReadBackToItsSquare) {
    Carga_Tabla_Datums();
    // A grid over the whole of UTM with the band edges, the equator, the zone edges and the grid's
    // ends: each reference the engine writes reads back to the metre it was cut from. Also in the
    // datums whose ellipsoids lie furthest from WGS 84 (Everest, smallest; International, largest).
    struct Caso {
        int datum;
        double paso_lat, paso_lon;
    } casos[] = {{0, 0.7, 2.9},
                 {DatumIndicePorNombre("Indian Bangladesh"), 2.3, 7.1},
                 {DatumIndicePorNombre("Ain el Abd 1970"), 2.3, 7.1}};
    int puntos = 0;
    for (const auto& c : casos) {
        ASSERT_GE(c.datum, 0);
        std::vector<double> latitudes;
        for (double lat = -80.0; lat <= 84.0; lat += c.paso_lat)
            latitudes.push_back(lat);
        for (int borde = -80; borde <= 84; borde += 8) {
            for (double d : {-1e-7, 0.0, 1e-7})
                if (borde + d >= -80.0 && borde + d <= 84.0) latitudes.push_back(borde + d);
        }
        latitudes.push_back(84.0);
        for (double lat : latitudes) {
            for (double lon = -180.0; lon <= 180.0; lon += c.paso_lon) {
                double oeste = std::floor(lon / 6) * 6;
                for (double l : {lon, oeste + 1e-7, oeste + 6 - 1e-7, 180.0}) {
                    TPuntoUTM u;
                    DString texto;
                    ASSERT_TRUE(MGRS_De_Grados(l, lat, u, texto, c.datum)) << l << "," << lat;
                    TPuntoProyZona q;
                    ASSERT_TRUE(Texto_a_MGRS(texto, q)) << texto.c_str() << " at " << l << "," << lat;
                    ASSERT_EQ(q.x, std::floor(u.easting)) << texto.c_str();
                    ASSERT_EQ(q.y, std::floor(u.northing)) << texto.c_str();
                    ASSERT_EQ(q.zona.atoi(), u.zone) << texto.c_str();
                    ++puntos;
                }
            }
        }
    }
    EXPECT_GT(puntos, 50000);
}

TEST(MGRS, UTMAndMGRSAgreeWithGeoConvertWorldwide) {
    Carga_Tabla_Datums();
    // 100 places over the whole grid, its ends included (tests/data/geodesy/make_global_fixtures.py):
    // lon lat zone hemisphere E N reference.
    int casos = 0;
    for (const TableLine& l : ReadTable("geodesy/utm_global.txt")) {
        ASSERT_EQ(l.fields.size(), 7u) << l.text;
        const double lon = l.Number(0), lat = l.Number(1), e = l.Number(4), n = l.Number(5);
        const int zona = static_cast<int>(l.Number(2));
        const bool norte = l.fields[3] == "n";
        const std::string& ref = l.fields[6];
        TPuntoUTM u;
        DString texto;
        ASSERT_TRUE(MGRS_De_Grados(lon, lat, u, texto)) << l.text;
        EXPECT_EQ(u.zone, zona) << l.text;
        EXPECT_EQ(!Zona_UTM_Es_Sur(u.Zona()), norte) << l.text;
        EXPECT_EQ(u.band, ref[2]) << l.text;
        // GeoConvert's exact series, printed to the millimetre.
        EXPECT_NEAR(u.easting, e, 0.002) << l.text;
        EXPECT_NEAR(u.northing, n, 0.002) << l.text;
        EXPECT_STREQ(texto.c_str(), ref.c_str()) << l.text;
        TPuntoProyZona q;
        ASSERT_TRUE(Texto_a_MGRS(DString(ref.c_str()), q)) << l.text;
        EXPECT_EQ(q.x, std::floor(u.easting)) << l.text;
        EXPECT_EQ(q.y, std::floor(u.northing)) << l.text;
        TPuntoReal vuelta;
        DString error;
        ASSERT_TRUE(TM_a_Grados(u, vuelta, 0, 0, error)) << l.text;
        // About a millimetre: 1e-8 degrees of latitude, and of longitude at the equator.
        EXPECT_NEAR(std::remainder(vuelta.x - lon, 360.0) * std::cos(lat * M_PI / 180), 0.0, 1e-8) << l.text;
        EXPECT_NEAR(vuelta.y, lat, 1e-8) << l.text;
        ++casos;
    }
    EXPECT_EQ(casos, 100);
}

TEST(MGRS, ProjectionWritesAndReadsReferencesWorldwide) {
    Carga_Tabla_Datums();
    // The MGRS projection as the coordinate pages use it: a place to its reference and a typed
    // reference back to a place, over the same 100 places (ends of the grid included).
    TProyeccion mgrs;
    ASSERT_TRUE(mgrs.Crea_Por_Id(kProyMGRS));
    int casos = 0;
    for (const TableLine& l : ReadTable("geodesy/utm_global.txt")) {
        ASSERT_EQ(l.fields.size(), 7u) << l.text;
        const double lon = l.Number(0), lat = l.Number(1), e = l.Number(4), n = l.Number(5);
        const uint8_t norte = l.fields[3] == "n" ? 1 : 0;
        const std::string& ref = l.fields[6];
        // A point word reads up to one unit (2 cm) high, which would put 84 N itself outside UTM.
        TPuntoCoord lugar;
        lugar.De_Doubles(lon, std::min(lat, kLatitudMaximaUTM - 2 * kGradosPorUnidad));
        TPuntoProyZona z;
        ASSERT_TRUE(mgrs.Proyecta_Zona(lugar, z)) << l.text;
        EXPECT_EQ(z.zona.c_str(), ref.substr(0, 3)) << l.text;
        EXPECT_EQ(z.norte, norte) << l.text;
        // The point's words hold about 2 cm (two words off at 84 N).
        EXPECT_NEAR(z.x, e, 0.05) << l.text;
        EXPECT_NEAR(z.y, n, 0.05) << l.text;
        DString texto;
        ASSERT_TRUE(mgrs.A_Texto(z, texto)) << l.text;
        EXPECT_EQ(std::string(texto.c_str()).substr(0, 5), ref.substr(0, 5)) << l.text;

        TPuntoProyZona leida;
        ASSERT_TRUE(mgrs.De_Texto(DString(ref.c_str()), leida)) << l.text;
        EXPECT_EQ(leida.zona.c_str(), ref.substr(0, 3)) << l.text;
        EXPECT_EQ(leida.norte, norte) << l.text;
        TPuntoCoord vuelta;
        ASSERT_TRUE(mgrs.Desproyecta_Zona(leida, vuelta)) << l.text;
        // The reference names the south-west corner of its metre.
        const double dx = std::remainder(vuelta.Longitud() - lon, 360.0) * std::cos(lat * M_PI / 180) * 111320.0;
        const double dy = (vuelta.Latitud() - lat) * 111320.0;
        EXPECT_LT(std::hypot(dx, dy), 1.5) << l.text;
        ++casos;
    }
    EXPECT_EQ(casos, 100);
}

TEST(UTMProjection, ProjectionWithoutAZoneTakesThePointsOwnZone) {
    Carga_Tabla_Datums();
    // The automatic projection and MGRS start without a zone (zone 0, central meridian -183): a point
    // shown in them takes its own zone and latitude band. A projection with a zone keeps it.
    struct Caso {
        int id;
        double lon, lat;
        bool bien;
        const char* zona;
        uint8_t norte;
    } casos[] = {
        {kProyMGRS, -174.9, 46.9, true, "01T", 1},
        {kProyMGRS, 3.0, 45.0, true, "31T", 1},
        {kProyMGRS, -70.6, -33.4, true, "19H", 0},
        {kProyMGRS, 180.0, 10.0, true, "01P", 1},
        {kProyMGRS, 179.99, -10.0, true, "60L", 0},
        {kProyMGRS, 0.5, 83.9999, true, "31X", 1},
        {kProyMGRS, 10.0, -80.0, true, "32C", 0},
        {kProyMGRS, 11.9, 47.99, true, "32T", 1}, // latitude band, not the band of the northing
        {kProyMGRS, 0.5, 84.5, false, "", 1},     // outside UTM
        {kProyMGRS, 0.5, -80.5, false, "", 1},
        {kProyDefault, -174.9, 46.9, true, "01T", 1},
        {kProyDefault, 151.2, -33.9, true, "56H", 0},
        {kProyDefault, 0.5, 85.0, false, "", 1},
    };
    for (const auto& c : casos) {
        TProyeccion h;
        ASSERT_TRUE(h.Crea_Por_Id(c.id));
        TPuntoCoord p;
        p.De_Doubles(c.lon, c.lat);
        TPuntoProyZona z;
        ASSERT_EQ(h.Proyecta_Zona(p, z), c.bien) << c.id << " " << c.lon << "," << c.lat << " " << z.zona.c_str();
        char propia[2];
        h.GetZona(propia);
        EXPECT_EQ(propia[0], 0) << "the projection itself keeps no zone";
        if (!c.bien) continue;
        EXPECT_STREQ(z.zona.c_str(), c.zona) << c.lon << "," << c.lat;
        EXPECT_EQ(z.norte, c.norte) << c.lon << "," << c.lat;
        TPuntoUTM u;
        ASSERT_TRUE(p.A_PuntoUTM(u));
        EXPECT_NEAR(z.x, u.easting, 1e-6) << c.lon << "," << c.lat;
        EXPECT_NEAR(z.y, u.northing, 1e-6) << c.lon << "," << c.lat;
        // And back through the zone text (to a word or two of the point: a few centimetres).
        TPuntoCoord vuelta;
        ASSERT_TRUE(h.Desproyecta_Zona(z, vuelta)) << z.zona.c_str();
        EXPECT_NEAR(std::remainder(vuelta.Longitud() - p.Longitud(), 360.0), 0.0, 4e-7) << c.lon << "," << c.lat;
        EXPECT_NEAR(vuelta.Latitud(), p.Latitud(), 4e-7) << c.lon << "," << c.lat;
    }
    // A zone of its own is kept, even for a point of the next zone or across the antimeridian.
    struct Fija {
        int zona;
        bool norte;
        double lon, lat;
        const char* texto;
    } fijas[] = {{31, true, 9.5, 45.0, "31T"}, {1, false, 179.9, -10.0, "01L"}, {60, true, -179.9, 10.0, "60P"}};
    for (const auto& f : fijas) {
        TProyeccion h;
        h.Asigna(std::make_unique<TProyeccionUTM>(f.zona, f.norte));
        TPuntoCoord p;
        p.De_Doubles(f.lon, f.lat);
        TPuntoProyZona z;
        ASSERT_TRUE(h.Proyecta_Zona(p, z)) << f.texto;
        EXPECT_STREQ(z.zona.c_str(), f.texto);
        TPuntoUTM u;
        TZonaUTM zona{static_cast<uint8_t>(f.zona), f.texto[2]};
        DString error;
        ASSERT_TRUE(Grados_a_TM(p.A_PuntoReal(), u, -1, -1, error, &zona)) << f.texto;
        EXPECT_NEAR(z.x, u.easting, 1e-6) << f.texto;
        EXPECT_NEAR(z.y, u.northing, 1e-6) << f.texto;
        // Within the series' reach, not the metres of a longitude taken 360 degrees off.
        EXPECT_LT(std::fabs(z.x - 500000), 600000) << f.texto;
    }
}

TEST(NationalGrids, BritishLettersBothWays) {
    TPuntoProyZona p;
    p.x = 651409;
    p.y = 313177;
    Letras_Cuadricula_GB(p);
    EXPECT_STREQ(p.zona.c_str(), "TG");
    EXPECT_DOUBLE_EQ(p.x, 51409);
    EXPECT_DOUBLE_EQ(p.y, 13177);
    vector3D v;
    Cuadricula_GB_a_Metros(p, v);
    EXPECT_DOUBLE_EQ(v.x, 651409);
    EXPECT_DOUBLE_EQ(v.y, 313177);

    TPuntoProyZona fuera;
    fuera.x = 1600000;
    fuera.y = 313177;
    Letras_Cuadricula_GB(fuera);
    EXPECT_STREQ(fuera.zona.c_str(), "--");
    EXPECT_DOUBLE_EQ(fuera.x, 1600000);
}

TEST(NationalGrids, IrishLetterBothWays) {
    TProyeccion_TM_Irish ig;
    TPuntoProyZona p;
    ASSERT_TRUE(ig.A_Zona(vector3D(315904, 234671, 12), p));
    EXPECT_STREQ(p.zona.c_str(), "O");
    EXPECT_DOUBLE_EQ(p.x, 15904);
    EXPECT_DOUBLE_EQ(p.y, 34671);
    vector3D v;
    ASSERT_TRUE(ig.De_Zona(p, v));
    EXPECT_DOUBLE_EQ(v.x, 315904);
    EXPECT_DOUBLE_EQ(v.y, 234671);
    EXPECT_DOUBLE_EQ(v.z, 12);
    ASSERT_TRUE(ig.A_Zona(vector3D(-5, 234671, 0), p));
    EXPECT_STREQ(p.zona.c_str(), "--");
}

TEST(NationalGrids, BritishGridOriginIsTheFalseOrigin) {
    Carga_Tabla_Datums();
    TProyeccion_TM_BNG bng;
    TPuntoReal p;
    p.x = -2.0;
    p.y = 49.0;
    vector3D v;
    ASSERT_TRUE(bng.Proyecta_Real(p, v, 0));
    EXPECT_NEAR(v.x, 400000, 1e-6);
    EXPECT_NEAR(v.y, -100000, 1e-6);
}

TEST(ProjectionFile, ReadsKeysAndRefusesBadLines) {
    Carga_Tabla_Datums();
    struct Caso {
        const char* texto;
        bool ok;
        const char* error;
    } casos[] = {
        {"VERSION=1\nPROJECTION=Transveral Mercator\nNAME=Grid A\nLON_ORIGIN=4,5\nFE=100\nOTHER_NAMES=ga\n"
         "OTHER_NAMES=gb\n",
         true, ""},
        {"VERSION=2\nPROJECTION=Transversal Mercator\nNAME=x\n", false, "Error in 'VERSION'"},
        {"projection=transversal mercator\nNAME=x\n", false, "Error in 'PROJECTION'"},
        {"VERSION=1\nNAME x\n", false, "Error in NAME x"},
        {"VERSION=1\nCOLOR=3\n", false, ""},
        {"VERSION=1\n\r\n", false, "Error, some fields missing"},
    };
    for (const auto& c : casos) {
        TProyeccion_TM_File f(100);
        DString error;
        EXPECT_EQ(Lee_Texto_TM(f, DString(c.texto), error), c.ok) << c.texto;
        EXPECT_STREQ(error.c_str(), c.error) << c.texto;
        if (c.ok) {
            EXPECT_STREQ(f.nombre.c_str(), "Grid A");
            EXPECT_DOUBLE_EQ(f.param.lon0, 4.5);
            EXPECT_DOUBLE_EQ(f.param.FE, 100);
            EXPECT_DOUBLE_EQ(f.param.k0, 0.9999079); // left out: the default stays
            EXPECT_STREQ(f.alias.c_str(), "ga;gb;");
            auto copia = f.Clona();
            EXPECT_EQ(copia->tipo, 100);
            EXPECT_STREQ(copia->nombre.c_str(), "Grid A");
        }
    }
}

TEST(ProjectionFile, MissingFileGivesTheFileLayersMessage) {
    TProyeccion_TM_File f(100);
    DString error;
    EXPECT_FALSE(Lee_Fichero_TM(f, test_support::ProcessTempFolder().Path("no_such_tm.dat").c_str(), error));
    EXPECT_FALSE(error.IsEmpty());
}
