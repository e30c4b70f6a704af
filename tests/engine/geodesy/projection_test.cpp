// The projection holder: output adjustment, codes of the stock registry, equality, point and
// rectangle conversions; definition texts, definition files, and the PRJ, MAP and ECW readers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datum_table.h"
#include "geodesy/projection.h"
#include "geodesy/projection_defs.h"
#include "geodesy/rect_coord.h"
#include "geodesy/transverse_mercator.h"
#include "graphics/matrix.h"
#include "graphics/screen_types.h"
#include "test_points.h"
#include "test_support/temp_folder.h"

using geodesy_test::Punto;

namespace {
// A foot is exactly 0.3048 m, so 100 m come to about 328.084 feet.
constexpr double kPiesPorMetro = 1.0 / 0.3048;

// Writes the text into the temporary folder of this process and returns the full path. Callers
// pass a different name for each file, so no case reads the contents of another.
std::string Escribe_Temporal(const char* nombre, const char* texto) {
    std::string ruta = test_support::ProcessTempFolder().Path(nombre);
    test_support::Spit(ruta, texto);
    return ruta;
}
} // namespace

TEST(ProjectionHolder, EmptyHolderConvertsNothing) {
    TProyeccion h;
    EXPECT_TRUE(h.Es_Vacia());
    EXPECT_EQ(h.GetTipo(), -1);
    // Code 0 stands for no projection; the stock registry does not hand it out.
    EXPECT_EQ(h.GetCodigo(), 0);
    vector3D v;
    EXPECT_FALSE(h.Proyecta(Punto(1, 1), v));
    TPuntoCoord p;
    EXPECT_FALSE(h.Desproyecta(vector3D(1, 1, 0), p));
    // Left without a value on purpose of the check below: the call fails, yet it must still write
    // 1.0 as a neutral factor.
    double kx, ky;
    EXPECT_FALSE(h.Factores_Escala(Punto(1, 1), kx, ky));
    EXPECT_EQ(kx, 1.0);
    // Starts at 9 so that the zeros checked below can only come from GetZona writing both places.
    char z[2] = {9, 9};
    h.GetZona(z);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[1], 0);
}

TEST(ProjectionHolder, FeetAndShiftAdjustmentRoundTrips) {
    Carga_Tabla_Datums();
    TProyeccion metrica, pies;
    ASSERT_TRUE(metrica.Crea_Por_Id(kProyTransversalMercator));
    // The copy gets a projection of its own. The changes made through pies below must not reach
    // metrica, which serves as the plain metric reference.
    pies.Copia(&metrica);
    pies.Get()->ajuste.unidad_xy = UNI_PIES;
    pies.Get()->ajuste.desplazamiento.x = 1000;
    // The active mark is worked out from the unit and shift, so this call has to follow any change
    // to them.
    pies.Get()->ajuste.Actualiza_Activo();
    ASSERT_TRUE(pies.Get()->ajuste.activo);

    TPuntoCoord p = Punto(4.2, 41.5);
    p.altitude = 100;
    vector3D m, f;
    ASSERT_TRUE(metrica.Proyecta(p, m, 0));
    ASSERT_TRUE(pies.Proyecta(p, f, 0));
    // The unit change comes first and the shift is then subtracted in feet. An x of 500000 m
    // becomes 1640419.948 feet and ends as 1639419.948; a shift taken in metres would be off by
    // some 2281 feet.
    EXPECT_NEAR(f.x, m.x * kPiesPorMetro - 1000, 1e-6);
    EXPECT_NEAR(f.y, m.y * kPiesPorMetro, 1e-6);
    TPuntoCoord q;
    ASSERT_TRUE(pies.Desproyecta(f, q, 0));
    EXPECT_LE(std::abs(q.lon - p.lon), 2);
    EXPECT_LE(std::abs(q.lat - p.lat), 2);
    // The projection parameters are the same on both sides, so it is the adjustment alone that
    // makes them unequal.
    EXPECT_FALSE(metrica.Igual(pies));
}

TEST(ProjectionHolder, StockCodesAreSharedByEqualProjections) {
    Carga_Tabla_Datums();
    TProyeccion grados;
    ASSERT_TRUE(grados.Crea_Por_Id(kProyLatLon));
    uint16_t c = grados.GetCodigo();
    EXPECT_NE(c, 0); // index 0 is never handed out
    EXPECT_EQ(ProyeccionStock(c)->metros, 0);

    // a and b are separate objects with the same meridian. They must end up with one shared code,
    // which shows that the registry compares projections by value and not by address.
    TProyeccion a, b, otra;
    a.Crea_TM(9);
    b.Crea_TM(9);
    otra.Crea_TM(15);
    uint16_t ca = a.GetCodigo();
    EXPECT_GT(ca, 2);
    EXPECT_EQ(b.GetCodigo(), ca);
    EXPECT_NE(otra.GetCodigo(), ca);

    TProyeccionStock prestada(ca);
    EXPECT_TRUE(prestada.Igual(a));
    vector3D va, vb;
    ASSERT_TRUE(a.Proyecta(Punto(10, 45), va, 0));
    ASSERT_TRUE(prestada.Proyecta(Punto(10, 45), vb, 0));
    // Exact equality is right here: the registry entry has the same parameters and runs the same
    // calculation.
    EXPECT_EQ(va.x, vb.x);
    prestada.Libera(); // borrowed: the registry entry survives
    EXPECT_NE(ProyeccionStock(ca), nullptr);
    // A code that was not handed out gives null, so callers can test the result.
    EXPECT_EQ(ProyeccionStock(60000), nullptr);
}

TEST(ProjectionHolder, EqualityLooksAtTheParameters) {
    TProyeccion a, b;
    a.Crea_TM(3);
    b.Crea_TM(3);
    EXPECT_TRUE(a.Igual(b));
    // Crea_TM starts with a scale of 0.9996, so this moves it by 1e-4, well over the descriptor
    // tolerance of 1e-6. The cast relies on Crea_TM having made exactly this class.
    static_cast<TProyeccionTransversalMercator*>(b.Get())->param.k0 = 0.9995;
    EXPECT_FALSE(a.Igual(b));
    TProyeccion grados, metros;
    grados.Crea_Por_Id(kProyLatLon);
    metros.Crea_Por_Id(kProyLatLon);
    // Both holders have the same type; this switches one of them from degrees to metres.
    metros.SetParamLatLon(true);
    EXPECT_FALSE(grados.Igual(metros));
    // With false the difference between degrees and metres is ignored; with true it counts, as the
    // next check shows.
    EXPECT_TRUE(grados.Igual_Geografica(metros, false));
    EXPECT_FALSE(grados.Igual_Geografica(metros, true));
    EXPECT_FALSE(metros.Es_Metrica() == grados.Es_Metrica());
    TProyeccion vacia1, vacia2;
    // Neither holder has a projection inside, so the comparison must cope with nothing on both
    // sides, and below with nothing on one.
    EXPECT_TRUE(vacia1.Igual(vacia2));
    EXPECT_FALSE(vacia1.Igual(a));
}

TEST(ProjectionHolder, BaseUnprojectionRefusesHugeCoordinates) {
    TProyeccionTransversalMercator tm;
    TPuntoCoordE e;
    // Called on the class itself, not through a holder, so the refusal has to come from the
    // projection code.
    EXPECT_FALSE(tm.Desproyecta_PuntoE(vector3D(2e18, 0, 0), e, 0));
}

TEST(ProjectionHolder, ZonedPointsRoundTripThroughTheGrids) {
    Carga_Tabla_Datums();
    TProyeccion bng;
    ASSERT_TRUE(bng.Crea_Por_Id(kProyBNG));
    TPuntoCoord p = Punto(-1.5, 52.5);
    TPuntoProyZona z;
    ASSERT_TRUE(bng.Proyecta_Zona(p, z, 0));
    // The British National Grid names its 100 km squares with two letters, and the coordinates
    // need them to be placed, so the way back takes the zone and the numbers together.
    EXPECT_EQ(z.zona.strlen(), 2);
    TPuntoCoord q;
    ASSERT_TRUE(bng.Desproyecta_Zona(z, q, 0));
    EXPECT_LE(std::abs(q.lon - p.lon), 2);
    EXPECT_LE(std::abs(q.lat - p.lat), 2);
}

TEST(ProjectionHolder, RectanglesAndConversionBetweenZones) {
    Carga_Tabla_Datums();
    TProyeccion z30, z31;
    ASSERT_TRUE(z30.Crea_Por_Nombre(DString("NUTM30")));
    ASSERT_TRUE(z31.Crea_Por_Nombre(DString("NUTM31")));
    TRectCoord r;
    // The rectangle lies across Greenwich, the border between zone 30 and zone 31, so one half of
    // it is outside the nominal span of either zone.
    r.Asigna_Grados(-1, 40, 1, 41);
    TRectIGd m;
    ASSERT_TRUE(z30.Proyecta_Rect(r, m));
    EXPECT_LT(m.x1, m.x2);
    TRectCoord vuelta;
    ASSERT_TRUE(z30.Desproyecta_Rect(m, vuelta));
    double x1, y1, x2, y2;
    vuelta.Obten_Grados(x1, y1, x2, y2);
    // The way back may return a larger rectangle but not a smaller one: meridians and parallels
    // are curved in the grid, so the box around them covers more than the original. The 1e-6 only
    // absorbs rounding.
    EXPECT_LE(x1, -1 + 1e-6);
    EXPECT_GE(x2, 1 - 1e-6);

    TMatriz3 t;
    // From a zone to itself the fit must carry no shift at all, hence the exact 0.0 below.
    ASSERT_TRUE(TProyeccion::Convierte_Entre(m, z30, 0, z30, 0, t, false));
    EXPECT_EQ(t.m[0][2], 0.0);
    ASSERT_TRUE(TProyeccion::Convierte_Entre(m, z30, 0, z31, 0, t, false));
    // A point of zone 30 carried by the fitted matrix lands near its zone 31 coordinates.
    TPuntoCoord c = Punto(0.2, 40.6);
    vector3D a, b;
    ASSERT_TRUE(z30.Proyecta(c, a, 0));
    ASSERT_TRUE(z31.Proyecta(c, b, 0));
    // The matrix is applied by hand: the first two columns hold scale and rotation, the third the
    // shift, and the third row is not needed for a plane fit.
    double x = t.m[0][0] * a.x + t.m[0][1] * a.y + t.m[0][2];
    double y = t.m[1][0] * a.x + t.m[1][1] * a.y + t.m[1][2];
    // A linear fit cannot follow the curvature between two zones exactly over two degrees, so the
    // check allows 50 m.
    EXPECT_NEAR(x, b.x, 50);
    EXPECT_NEAR(y, b.y, 50);
}

TEST(ProjectionFactories, NamesOfOtherFormats) {
    // The prefix decides the hemisphere and the digits the zone. "MGA55" is zone 55 south, "SUTM"
    // is south with no zone, which reads as 0, and an impossible number also gives zone 0 but
    // keeps the hemisphere of its prefix.
    struct Caso {
        const char* nombre;
        int tipo, zona;
        bool norte;
    } casos[] = {{"NUTM31", kProyUTM, 31, true},
                 {"SUTM", kProyUTM, 0, false},
                 {"MGA55", kProyUTM, 55, false},
                 {"(UTM) Universal Transverse Mercator zone", kProyUTM, 0, true},
                 {"TMOSGB", kProyBNG, 0, true},
                 {"(IG) anything", kProyIrish, 0, true},
                 {"irish grid", kProyIrish, 0, true},
                 {"Transverse Mercator", kProyTransversalMercator, 0, true},
                 // A zone number no int holds reads as no number.
                 {"MGA155555555555555555555", kProyUTM, 0, false},
                 {"NUTM-3000000000", kProyUTM, 0, true}};
    for (const auto& c : casos) {
        TProyeccion h;
        ASSERT_TRUE(h.Crea_Por_Nombre(DString(c.nombre))) << c.nombre;
        EXPECT_EQ(h.GetTipo(), c.tipo) << c.nombre;
        // Zone and hemisphere exist only in the UTM class. The cast would be wrong for the other
        // types, whose zone and hemisphere in the table are just filler.
        if (c.tipo == kProyUTM) {
            auto* u = static_cast<TProyeccionUTM*>(h.Get());
            EXPECT_EQ(u->zona, c.zona) << c.nombre;
            EXPECT_EQ(u->norte != 0, c.norte) << c.nombre;
        }
    }
    TProyeccion h;
    EXPECT_FALSE(h.Crea_Por_Nombre(DString("Bonne")));
    // A name that is not known must leave the holder empty, with no half-made projection inside.
    EXPECT_TRUE(h.Es_Vacia());
    EXPECT_FALSE(h.Crea_Por_Id(13));
    EXPECT_TRUE(h.Es_Vacia());
    // This id is a second way to ask for lat/long: the projection it makes reports kProyLatLon as
    // its type.
    ASSERT_TRUE(h.Crea_Por_Id(kProyLatLonGrados));
    EXPECT_EQ(h.GetTipo(), kProyLatLon);
}

TEST(DefinitionText, WrittenAndReadBack) {
    Carga_Tabla_Datums();
    TProyeccion tm;
    tm.Crea_TM(-3.5);
    DString texto;
    tm.Guarda_Definicion(texto);
    // The order is meridian, origin latitude, false northing, false easting, scale. Only -3.5 was
    // given; the 500000 easting and the 0.9996 scale come from Crea_TM.
    EXPECT_STREQ(texto.c_str(), "3,Transversal Mercator,-3.50000000,0.00000000,0.00000000,500000.00000000,0.99960000,");
    TProyeccion leida;
    DString error;
    ASSERT_TRUE(leida.Lee_IMP(texto, error)) << error.c_str();
    EXPECT_TRUE(leida.Igual(tm));

    TProyeccion utm;
    // The bar separates the projection's own words from the output adjustment, whose last two
    // numbers are the x and y shifts.
    ASSERT_TRUE(utm.Lee_IMP(DString("0,UTM,31,S,|m,m,1,100,200"), error)) << error.c_str();
    auto* u = static_cast<TProyeccionUTM*>(utm.Get());
    EXPECT_EQ(u->zona, 31);
    EXPECT_EQ(u->norte, 0);
    // Both units are metres, so the shifts of 100 and 200 are enough to make the adjustment
    // active.
    EXPECT_TRUE(u->ajuste.activo);
    EXPECT_EQ(u->ajuste.desplazamiento.x, 100);
    EXPECT_EQ(u->ajuste.desplazamiento.y, 200);
    DString otra;
    utm.Guarda_Definicion(otra);
    // The parameters end with a comma before the bar, while the adjustment has none at its end.
    EXPECT_STREQ(otra.c_str(), "0,UTM,31,S,|m,m,1.00000000,100.00000000,200.00000000");

    TProyeccion grados;
    ASSERT_TRUE(grados.Crea_Por_Id(kProyLatLon));
    DString g;
    grados.Guarda_Definicion(g);
    // Without an active adjustment neither the bar nor anything after it is written.
    EXPECT_STREQ(g.c_str(), "1,Lat/Long,");
}

// A stored coordinate system survives a restart: the definition text of every built-in type reads back
// to the same text, also for the earth-centred types, which the list does not offer by name.
TEST(DefinitionText, EveryBuiltInTypeReadsBack) {
    Carga_Tabla_Datums();
    int vistos = 0;
    for (int id = 0; id < kProyPrimeraDeFichero; ++id) {
        TProyeccion p;
        // Ids below the first file id have gaps, 13 among them, and these are passed over and not
        // counted.
        if (!p.Crea_Por_Id(id)) continue;
        ++vistos;
        DString texto;
        p.Guarda_Definicion(texto);
        TProyeccion leida;
        DString error;
        ASSERT_TRUE(leida.Lee_IMP(texto, error)) << texto.c_str() << ": " << error.c_str();
        DString otra;
        leida.Guarda_Definicion(otra);
        // Comparing the two texts needs no knowledge of each class's parameters, so a new built-in
        // type is covered without any change here.
        EXPECT_STREQ(otra.c_str(), texto.c_str());
    }
    // Since unknown ids are skipped, the loop would also pass if none could be created; this
    // minimum prevents that.
    EXPECT_GE(vistos, 24);
    // The number finds a type only when it is the type the text names.
    TProyeccion h;
    DString error;
    EXPECT_FALSE(h.Lee_IMP(DString("23,Bonne,"), error));
    EXPECT_TRUE(h.Es_Vacia());
    EXPECT_STREQ(error.c_str(), "Error reading IMP file, projection not accepted: Bonne");
}

TEST(DefinitionText, NumbersNamesAndErrors) {
    Carga_Tabla_Datums();
    // A bare number takes the type with its default parameters, and a text without a number is
    // found by name.
    struct Caso {
        const char* texto;
        bool ok;
        int tipo;
        const char* error;
    } casos[] = {
        {"3", true, kProyTransversalMercator, ""},
        {"3,", true, kProyTransversalMercator, ""},
        {"13", false, -1, "Error seting numerical projection 13"},
        {"", false, -1, "Projection not found"},
        {"|UTM", false, -1, "Error reading IMP file, projection not accepted: |UTM"},
        {"99,Bonne,1,2", false, -1, "Error reading IMP file, projection not accepted: Bonne"},
        {"3,Transversal Mercator,1,2", false, kProyTransversalMercator, "Error reading IMP file: Transversal Mercator"},
        {"UTM,30,N,", true, kProyUTM, ""},
    };
    for (const auto& c : casos) {
        TProyeccion h;
        DString error;
        EXPECT_EQ(h.Lee_IMP(DString(c.texto), error), c.ok) << c.texto;
        // A failed read does not always leave the holder empty. When the type is found but its
        // parameters are short, as in "3,Transversal Mercator,1,2", the holder keeps that type;
        // the other failures give -1.
        EXPECT_EQ(h.GetTipo(), c.tipo) << c.texto;
        EXPECT_STREQ(error.c_str(), c.error) << c.texto;
    }
}

TEST(DefinitionFile, KeysMaskAndErrors) {
    Carga_Tabla_Datums();
    TDatosProyeccion d;
    DString error;
    ASSERT_TRUE(
        d.Lee_Texto(DString("VERSION=1\r\nPROJECTION=Lambert 2SP\r\nNAME=My Lambert\r\nLAT_ORIGIN=46.5\r\n"
                            "LON_ORIGIN=3\r\nLAT1=44\r\nlat2=49\r\nscale_factor=1\r\nFE=700000\r\nFN=6600000\r\n"
                            "PREFERED_DATUM=WGS84\r\nUNIT=feet\r\nOTHER_NAMES=ML\r\nVERIF_POINT=1,2\r\n"),
                    error))
        << error.c_str();
    // Checked for equality, so a key such as UNIT, OTHER_NAMES or VERIF_POINT must not add a bit
    // outside this mask. The lower-case lat2 also has to be recognised, or its bit would be
    // missing.
    EXPECT_EQ(d.mascara, TDatosProyeccion::kMascaraDosParalelos);
    EXPECT_STREQ(d.proyeccion_base.c_str(), "Lambert 2SP");
    EXPECT_DOUBLE_EQ(d.lat_origen, 46.5);
    EXPECT_DOUBLE_EQ(d.lat2, 49);
    EXPECT_DOUBLE_EQ(d.FN, 6600000);
    // The file says "WGS84" and the lookup "WGS 84"; both spellings must lead to the same datum
    // index.
    EXPECT_EQ(d.datum_preferido, DatumIndicePorNombre("WGS 84"));
    EXPECT_EQ(d.unidad, UNI_PIES);
    // Each alias is stored with a closing semicolon, even when there is only one.
    EXPECT_STREQ(d.otros_nombres.c_str(), "ML;");

    TDatosProyeccion hemisferio;
    ASSERT_TRUE(hemisferio.Lee_Texto(DString("LON_ORIGIN=3 30'W\nLAT_ORIGIN=40.5\n"), error));
    // Degrees and minutes are joined as 3 + 30/60 = 3.5, and the W makes the value negative.
    EXPECT_DOUBLE_EQ(hemisferio.lon_origen, -3.5);

    // The number tells the cause: 3 for a version other than 1, 2 for a line without an equals
    // sign, 4 for an unknown key.
    struct Caso {
        const char* texto;
        const char* error;
    } casos[] = {{"VERSION=2\n", "TDatosProyeccion Err 3"},
                 {"VERSION=1\nNAME\n", "TDatosProyeccion Err 2"},
                 {"VERSION=1\nCOLOR=red\n", "TDatosProyeccion Err 4"}};
    for (const auto& c : casos) {
        TDatosProyeccion r;
        DString e;
        EXPECT_FALSE(r.Lee_Texto(DString(c.texto), e)) << c.texto;
        EXPECT_STREQ(e.c_str(), c.error) << c.texto;
    }
    TDatosProyeccion desde_fichero;
    std::string ruta = Escribe_Temporal("def.dat", "VERSION=1\nNAME=x\nPROJECTION=UTM\n");
    EXPECT_TRUE(desde_fichero.Lee(ruta.c_str(), error));
    // Three keys were read and each sets one bit, so the mask is 1 + 2 + 4 = 7.
    EXPECT_EQ(desde_fichero.mascara, 7);
    EXPECT_FALSE(desde_fichero.Lee(test_support::ProcessTempFolder().Path("missing.dat").c_str(), error));
}

TEST(PRJFile, KeywordLinesWithBlanksOrTabs) {
    Carga_Tabla_Datums();
    // The second text mixes tabs, CRLF line ends and a last line with no line end. The third lacks
    // the datum, which this format requires.
    struct Caso {
        const char* texto;
        bool ok;
        const char* error;
    } casos[] = {
        {"Projection    UTM\nZone  31\nDatum   WGS84\nUnits METERS\nXshift 10\n", true, ""},
        {"Projection\tUTM\r\nZone\t31\r\nDatum\tWGS84", true, ""},
        {"Projection UTM\nZone 31\n", false, "Data not found in PRJ file."},
        {"Projection UTM\nDatum Nowhere 1900\n", false, "Datum not found: Nowhere 1900"},
        {"Projection Bonne\nDatum WGS84\n", false, "Error reading DEM, projection not accepted: Bonne"},
    };
    int i = 0;
    for (const auto& c : casos) {
        std::string ruta = Escribe_Temporal(("prj" + std::to_string(i++) + ".prj").c_str(), c.texto);
        TProyeccion h;
        DString error;
        // A value that is neither a table index nor the usual -1, so a successful read must be
        // seen to overwrite it.
        int datum = -5;
        EXPECT_EQ(h.Lee_Fichero_PRJ(ruta.c_str(), error, datum), c.ok) << c.texto;
        EXPECT_STREQ(error.c_str(), c.error) << c.texto;
        if (c.ok) {
            EXPECT_EQ(datum, DatumIndicePorNombre("WGS 84"));
            ASSERT_EQ(h.GetTipo(), kProyUTM);
            EXPECT_EQ(static_cast<TProyeccionUTM*>(h.Get())->zona, 31);
        }
    }
    // A WKT file is not this format: refused without a message.
    std::string wkt = Escribe_Temporal("wkt.prj", "PROJCS[\"WGS 84 / UTM zone 31N\",GEOGCS[\"WGS 84\"]]\n");
    TProyeccion h;
    DString error;
    int datum = -5;
    EXPECT_FALSE(h.Lee_Fichero_PRJ(wkt.c_str(), error, datum));
    // The empty message sets this refusal apart from that of a file in the right format with bad
    // contents, which does explain itself.
    EXPECT_TRUE(error.IsEmpty());
}

TEST(MAPFile, ProjectionAndSetupLines) {
    Carga_Tabla_Datums();
    TProyeccion h;
    DString error;
    ASSERT_TRUE(h.Lee_MAP(DString("Map Projection,Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No"),
                          DString("Projection Setup,     0.000000000,   -63.000000000,     0.999600000,      500000.00,"
                                  "     10000000.00,,,,,,"),
                          error));
    // Used only before the next Lee_MAP on h, which can replace the projection this pointer refers
    // to.
    auto* tm = static_cast<TProyeccionTransversalMercator*>(h.Get());
    // The setup line gives latitude, longitude, scale, easting and northing in that order, padded
    // with blanks, so -63 is its second number.
    EXPECT_DOUBLE_EQ(tm->param.lon0, -63);
    EXPECT_DOUBLE_EQ(tm->param.k0, 0.9996);
    EXPECT_DOUBLE_EQ(tm->param.FN, 10000000);
    EXPECT_FALSE(h.Lee_MAP(DString("Map Projection"), DString(""), error));
    EXPECT_STREQ(error.c_str(), "Error reading MAP file.");
    EXPECT_FALSE(h.Lee_MAP(DString("Map Projection,Bonne,PolyCal"), DString(""), error));
    EXPECT_STREQ(error.c_str(), "Error reading MAP file: projection not compatible with Orvan-GPS: Bonne");
    // A projection whose parameters the setup line lacks fails with a text that says so.
    const struct {
        const char* proyeccion;
        const char* setup;
    } sin_parametros[] = {{"Map Projection,Transverse Mercator", "Projection Setup,1,2"},
                          {"Map Projection,(BNG)", ""},
                          {"Map Projection,Transverse Mercator,PolyCal", ""}};
    for (const auto& c : sin_parametros) {
        // The same text object serves all the cases, so it is emptied to keep an earlier message
        // from satisfying the checks.
        error = "";
        EXPECT_FALSE(h.Lee_MAP(DString(c.proyeccion), DString(c.setup), error)) << c.proyeccion;
        const std::string texto = error.c_str();
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(texto.rfind("Error reading MAP file: the Projection Setup line lacks", 0), 0u) << texto;
        // "Map Projection," is 15 characters long, so the five taken from there are the start of
        // the projection name, "Trans" or "(BNG)". The message must contain them.
        EXPECT_NE(texto.find(std::string(c.proyeccion).substr(15, 5)), std::string::npos) << texto;
    }
}

TEST(ProjectionHolder, StockCodesFromManyThreadsAgree) {
    Carga_Tabla_Datums();
    constexpr int kHilos = 8, kMeridianos = 20;
    // Sized in full before any thread starts. Each thread then writes only its own row and nothing
    // is reallocated, so the table needs no lock.
    std::vector<std::vector<uint16_t>> codigos(kHilos, std::vector<uint16_t>(kMeridianos));
    std::vector<std::thread> hilos;
    for (int h = 0; h < kHilos; ++h)
        hilos.emplace_back([h, &codigos] {
            for (int m = 0; m < kMeridianos; ++m) {
                TProyeccion p;
                // The other tests in this file do not use these meridians, so the threads compete
                // to add entries and not merely to find old ones.
                p.Crea_TM(100.5 + m);
                codigos[h][m] = p.GetCodigo();
            }
        });
    // All threads must have finished before their codes are read below.
    for (auto& t : hilos)
        t.join();
    for (int m = 0; m < kMeridianos; ++m) {
        for (int h = 1; h < kHilos; ++h)
            EXPECT_EQ(codigos[h][m], codigos[0][m]) << m;
        // Agreeing on a code is not enough: the entry behind it must also hold the meridian that
        // was asked for, 100.5 for m = 0 and 119.5 for m = 19.
        auto* tm = static_cast<TProyeccionTransversalMercator*>(ProyeccionStock(codigos[0][m]));
        EXPECT_DOUBLE_EQ(tm->param.lon0, 100.5 + m);
    }
}

namespace {
// Does not own the projection. The test that sets it keeps the owner and must reset the pointer
// before that owner goes.
TProyeccionVirtual* g_propia = nullptr;
const TProyeccionVirtual* Busca_Id_Prueba(int id) {
    // Null means the id is not in this catalogue.
    return id == 77 ? g_propia : nullptr;
}
const TProyeccionVirtual* Busca_Nombre_Prueba(const DString& n) {
    return n == "Custom grid" ? g_propia : nullptr;
}
} // namespace

TEST(ProjectionFactories, RegisteredCatalogueIsConsultedFirst) {
    auto propia = std::make_unique<TProyeccion_TM_File>(77);
    propia->nombre = "Custom grid";
    g_propia = propia.get();
    TCatalogoProyecciones cat;
    cat.Busca_Id = Busca_Id_Prueba;
    cat.Busca_Nombre = Busca_Nombre_Prueba;
    // Registration reaches beyond this test, so it has to be undone before the test ends.
    RegistraCatalogoProyecciones(cat);
    TProyeccion a, b, c;
    EXPECT_TRUE(a.Crea_Por_Id(77));
    EXPECT_TRUE(b.Crea_Por_Nombre(DString("Custom grid")));
    EXPECT_EQ(b.GetTipo(), 77);
    EXPECT_TRUE(c.Crea_Por_Nombre(DString("NUTM12"))); // the names of other formats still work
    // An empty catalogue takes the place of the test one, so later tests no longer reach these
    // functions. The failure of id 77 below confirms it.
    RegistraCatalogoProyecciones(TCatalogoProyecciones());
    TProyeccion d;
    EXPECT_FALSE(d.Crea_Por_Id(77));
    g_propia = nullptr;
}
