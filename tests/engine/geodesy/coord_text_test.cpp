// Coordinate texts: degree formats with their carries, zone texts, typed UTM checks, the stored
// position form, typed degree components and the IGC text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "datum_table.h"
#include "geodesy/coord_text.h"
#include "settings/config.h"
#include "test_points.h"

using geodesy_test::Punto;

namespace {
// The sign depends on the configured code page, so expected texts are put together at run time
// instead of being fixed literals.
std::string G() {
    return Signo_Grado();
}

std::string Componente(bool latitud, double v, char letra, int formato) {
    DString t;
    Componente_a_String(latitud, t, v, letra, formato);
    return t.c_str();
}

} // namespace

TEST(CoordText, DegreeSignFollowsTheTextCodePage) {
    // The sign written is U+00BA: two bytes in UTF-8, the single byte BA otherwise. The reader
    // also takes the byte B0, as TypedDegreeComponents shows.
    EXPECT_EQ(G(), Config().codepage_textos == CP_UTF8_ORVAN ? "\xC2\xBA" : "\xBA");
}

TEST(CoordText, EveryDegreeFormatWithItsCarries) {
    // Rounding must never print 60 minutes or seconds. 41.9999999 is 41 degrees 59.999994 minutes,
    // which rounds to 60.000 and becomes 42 degrees 00.000. The longitude 2 59 59.97 carries
    // twice, from seconds to minutes and from minutes to degrees, and gives 003 00 00.0.
    struct Caso {
        bool latitud;
        double v;
        char letra;
        // Format 1 writes degrees and minutes, 2 adds seconds, 3 writes gradians (41.383333 / 0.9
        // = 45.9814811) and 4 signed decimal degrees, where the letters S and W turn into a minus
        // sign. An unknown format such as 7 gives an empty text.
        int formato;
        std::string texto;
    } casos[] = {
        {true, 41.383333, 'N', 0, "41.383333" + G() + "N"},
        {true, 41.9999999, 'N', 1, "42" + G() + "00.000'N"},
        {true, 41.383333, 'N', 1, "41" + G() + "23.000'N"},
        {true, 10 + 20 / 60.0 + 59.96 / 3600, 'N', 2, "10" + G() + "21'00.0\"N"},
        {false, 2 + 59 / 60.0 + 59.97 / 3600, 'E', 2, "003" + G() + "00'00.0\"E"},
        {false, 2.5, 'W', 2, "002" + G() + "30'00.0\"W"},
        {true, 41.383333, 'N', 3, "45.9814811gr N"},
        {false, 2.17, 'W', 4, "-2.1700000"},
        {true, 41.5, 'S', 4, "-41.5000000"},
        {true, 41.5, 'N', 7, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Componente(c.latitud, c.v, c.letra, c.formato), c.texto) << c.v << " format " << c.formato;
}

TEST(CoordText, LatitudeAndLongitudeTogether) {
    TPuntoReal p;
    p.x = -2.5;
    p.y = -41.5;
    DString t;
    // Latitude is written first although x holds the longitude. Format 1 turns the signs into S
    // and W; format 4 below keeps them, and the true flag puts a tab between the two numbers.
    Grados_a_String(p, t, false, 1);
    EXPECT_EQ(std::string(t.c_str()), "41" + G() + "30.000'S 002" + G() + "30.000'W");
    DString tab;
    Grados_a_String(p, tab, true, 4);
    EXPECT_STREQ(tab.c_str(), "-41.5000000\t-2.5000000");
}

TEST(CoordText, UnsetPointGivesEmptyTextInEverySystem) {
    TPuntoCoord p;
    for (int s : {kSistemaUTM, kSistemaGrados, kSistemaMGRS, 6}) {
        // The text starts filled, so the test shows that an unset point clears it and does not
        // leave the old content in place.
        DString t("old");
        Coord_a_String_Sistema(p, s, t, false, -1);
        EXPECT_TRUE(t.IsEmpty()) << s;
    }
}

TEST(CoordText, UTMAndMGRSTextsOfAPoint) {
    Carga_Tabla_Datums();
    TPuntoCoord p = Punto(2.647, 44.7557);
    DString utm;
    Coord_a_String_Sistema(p, kSistemaUTM, utm, true, 0);
    EXPECT_STREQ(utm.c_str(), "31T\t472060\t4955873");
    DString espacios;
    Coord_a_String_Sistema(p, kSistemaUTM, espacios, false, 0);
    EXPECT_STREQ(espacios.c_str(), "31T  x=472060  y=4955873");
    DString mgrs;
    // MGRS digits are cut to the metre while the UTM text is rounded, so the northing ends in
    // 55872 here and in 55873 above.
    Coord_a_String_Sistema(p, kSistemaMGRS, mgrs, false, 0);
    EXPECT_STREQ(mgrs.c_str(), "31TDK7206055872"); // GeoConvert -m -p 0
}

TEST(CoordText, EastingsRoundHalfwayDown) {
    struct Caso {
        double v;
        const char* texto;
    } casos[] = {{0.5, "0"}, {1.5, "1"}, {1.51, "2"}, {-0.5, "-1"}, {431000.49, "431000"}};
    for (const auto& c : casos) {
        TPuntoUTM u;
        u.easting = c.v;
        DString t;
        Este_a_String(u, t);
        EXPECT_STREQ(t.c_str(), c.texto) << c.v;
    }
}

TEST(CoordText, ZoneTexts) {
    struct Caso {
        const char* texto;
        int numero;
        char banda;
    } casos[] = {{"05T", 5, 'T'}, {"30", 30, 'T'}, {"3", 12, 'Q'}, {"31u", 31, 'U'}, {"5T", 5, 'T'}};
    for (const auto& c : casos) {
        // The zone starts as 12 Q so that a text that is not read can be seen to leave it alone,
        // as the lone digit "3" does. Two digits without a letter take band T, and lower-case
        // letters are accepted.
        TZonaUTM z{12, 'Q'};
        Lee_Zona_UTM(z, c.texto);
        EXPECT_EQ(z.numero, c.numero) << c.texto;
        EXPECT_EQ(z.banda, c.banda) << c.texto;
    }
    DString t;
    Zona_UTM_a_String(TZonaUTM{5, 'T'}, t);
    EXPECT_STREQ(t.c_str(), "05T");
    Zona_UTM_a_String(TZonaUTM{0, 0}, t);
    EXPECT_TRUE(t.IsEmpty());
    TZonaUTM z;
    Zona_Por_Hemisferio(z, 'n');
    EXPECT_EQ(z.banda, 'T');
    // The letter names a hemisphere, not a band: S gives the southern band G, although UTM also
    // has a band S north of the equator.
    Zona_Por_Hemisferio(z, 'S');
    EXPECT_EQ(z.banda, 'G');
}

TEST(CoordText, TypedUTMValuesAreChecked) {
    struct Caso {
        const char* e;
        const char* n;
        const char* zona;
        bool ok;
        const char* error;
    } casos[] = {
        {"430000", "4580000", "31T", true, ""},
        {"430000", "4580000", "61T", false, "Error in the UTM zome. It must be a value between 1 and 60"},
        {"430000", "4580000", "31", true, ""},
        {"950000", "4580000", "30t", false,
         "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000"},
        {"430000", "9900000", "30T", false, "Error in the Y Coordinate(9900000.0)"},
        {"430000", "4580000", "3", false, "Error in the UTM zome. It must be a value between 1 and 60"},
    };
    for (const auto& c : casos) {
        TPuntoUTM u;
        DString error;
        EXPECT_EQ(u.Verifica_Textos(c.e, c.n, c.zona, error), c.ok) << c.zona;
        // The messages are compared to the letter, and a valid row must leave the error empty. The
        // lone digit "3" ends in the zone error, in line with ZoneTexts, where it is not read as a
        // zone.
        EXPECT_STREQ(error.c_str(), c.error) << c.zona;
    }
    TPuntoUTM u;
    // Here the zone comes as a number and the letter as a hemisphere, in either case, so 's' gives
    // band G.
    u.De_Textos("430000.5", "4580000", 31, 's');
    EXPECT_DOUBLE_EQ(u.easting, 430000.5);
    EXPECT_EQ(u.zone, 31);
    EXPECT_EQ(u.band, 'G');
}

TEST(CoordText, StoredPositionsReadBack) {
    Carga_Tabla_Datums();
    struct Caso {
        double lon, lat;
        int sistema;
        int tolerancia; // words (1 word is about 1e-8 degrees)
    } casos[] = {{151.2093, -33.8688, kSistemaUTM, 20},
                 {-3.7038, 40.4168, kSistemaUTM, 20},
                 {-58.38, -34.6, kSistemaGrados, 1},
                 {2.17, 41.38, kSistemaGrados, 1}};
    // The degree text carries eight decimals, about one word, so it reads back within 1. The UTM
    // form is allowed 20 words, about 2e-7 degrees or 2 cm on the ground.
    for (const auto& c : casos) {
        TPuntoCoord p = Punto(c.lon, c.lat);
        DString t;
        p.Escribe_Con_Separador(t, ',', c.sistema);
        TPuntoCoord q;
        ASSERT_TRUE(q.Lee_String(t, ",", c.sistema)) << t.c_str();
        EXPECT_LE(std::abs(q.lon - p.lon), c.tolerancia) << t.c_str();
        EXPECT_LE(std::abs(q.lat - p.lat), c.tolerancia) << t.c_str();
    }
    DString t;
    TPuntoCoord sur = Punto(-58.38, -34.6);
    sur.Escribe_Con_Separador(t, ',', kSistemaGrados);
    char esperado[64];
    // The expected text is built from the stored latitude and longitude, not from -34.6 and
    // -58.38, because storing them in words already moves them slightly.
    std::snprintf(esperado, sizeof esperado, "A,%.8f%sS,%.8f%sW", -sur.Latitud(), G().c_str(), -sur.Longitud(),
                  G().c_str());
    EXPECT_STREQ(t.c_str(), esperado);
    TPuntoCoord q;
    // A text without its longitude is refused, and the point stays unset.
    EXPECT_FALSE(q.Lee_String(DString("A,34.6S"), ",", kSistemaGrados));
    EXPECT_FALSE(q.Rellenado());
    EXPECT_FALSE(q.De_Zona_XY(5, "A", 1, 2));
}

// Degrees a point word holds but that lie outside the world are refused, the point left as it was; the
// edges themselves read, as written too (a word reads one unit high).
TEST(CoordText, DegreesOutsideTheWorldAreRefused) {
    const struct {
        double x, y;
        bool ok;
    } casos[] = {{297.0, 41.0, false},       {-244.2, 37.4, false},       {2.0, 95.0, false},  {2.0, -90.5, false},
                 {180.001, 0.0, false},      {std::nan(""), 41.0, false}, {180.0, 90.0, true}, {-180.0, -90.0, true},
                 {180.00000017, 41.0, true}, {-63.0, 47.46615, true}};
    for (const auto& c : casos) {
        // A valid starting point lets the refused rows show that nothing was overwritten. The NaN
        // row needs its own attention: ordered comparisons with NaN are false, so a check that
        // only refuses values above a limit would let it in.
        TPuntoCoord q = Punto(2.5, 41.5);
        EXPECT_EQ(q.De_Zona_XY(kSistemaGrados, "A", c.x, c.y), c.ok) << c.x << " " << c.y;
        if (c.ok) {
            EXPECT_NEAR(q.Longitud(), c.x, 1e-6) << c.x;
            EXPECT_NEAR(q.Latitud(), c.y, 1e-6) << c.y;
        } else {
            EXPECT_NEAR(q.Longitud(), 2.5, 1e-6) << c.x << " " << c.y;
            EXPECT_NEAR(q.Latitud(), 41.5, 1e-6) << c.x << " " << c.y;
        }
    }
}

TEST(CoordText, TypedDegreeComponents) {
    // 23 minutes 45.6 seconds are 23.76 / 60 = 0.396 degrees. The gradian row reads back as
    // 45.9814811 * 0.9 = 41.383333. Without a quadrant letter it cannot be known whether 2.5 is a
    // latitude or a longitude, so that row is refused.
    struct Caso {
        std::string texto;
        bool ok;
        double valor;
        bool latitud;
    } casos[] = {
        {"41" + G() + "23'45.6\"N", true, 41.396, true},
        {"41\xB0 23' 45.6\" s", true, -41.396, true},
        {"41 23 45.6N", true, 41.0, true},
        {"2.5E", true, 2.5, false},
        {" 2.5 w ", true, -2.5, false},
        {"45.9814811gr N", true, 41.383333, true},
        {"2.5", false, 0, false},
    };
    for (const auto& c : casos) {
        bool latitud = false;
        double v = 0;
        DString error;
        EXPECT_EQ(Lee_Grados_Texto(c.texto.c_str(), latitud, v, error), c.ok) << c.texto;
        if (c.ok) {
            EXPECT_NEAR(v, c.valor, 1e-6) << c.texto;
            EXPECT_EQ(latitud, c.latitud) << c.texto;
        } else {
            EXPECT_STREQ(error.c_str(), "NO quadrant leter found: (N,S,E,W)");
        }
    }
}

TEST(CoordText, IGCPositionBothWays) {
    TPuntoReal p;
    p.x = -2.25;
    p.y = 41.5;
    DString t;
    p.Formato_IGC(t);
    // IGC writes degrees, then minutes in thousandths with no decimal point: 41 30.000 N and 002
    // 15.000 W, where 15 / 60 gives the 0.25.
    EXPECT_STREQ(t.c_str(), "4130000N00215000W");
    TPuntoReal q;
    ASSERT_TRUE(q.Lee_IGC("4130000N00215000W"));
    EXPECT_DOUBLE_EQ(q.x, -2.25);
    EXPECT_DOUBLE_EQ(q.y, 41.5);
    ASSERT_TRUE(q.Lee_IGC("0512345S17959999E"));
    EXPECT_NEAR(q.y, -(5 + 12.345 / 60), 1e-12);
    EXPECT_NEAR(q.x, 179 + 59.999 / 60, 1e-12);
    // This text stops before the end of the longitude and its hemisphere letter.
    EXPECT_FALSE(q.Lee_IGC("4130000N0021500"));
}
