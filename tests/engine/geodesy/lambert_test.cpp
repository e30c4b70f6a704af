// Lambert conformal conics: the one- and two-parallel forms and the French zones against PROJ, their
// origins, definition texts, equality by parameters and refused degenerate cones.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "datum_table.h"
#include "fixture_agreement.h"
#include "geodesy/lambert.h"
#include "geodesy/projection_defs.h"
#include "geodesy/rect_coord.h"

using geodesy_test::ExpectAgreesWithFixture;
using geodesy_test::TFilaFixture;
using geodesy_test::TFixture;

TEST(Lambert, AgreesWithPROJ) {
    Carga_Tabla_Datums();
    // The one-parallel form works on the configured datum, WGS 84 here.
    auto proyeccion = [](const TFilaFixture& f) -> std::unique_ptr<TProyeccionVirtual> {
        if (f.nombre == "1SP") return std::make_unique<TProyeccionLambert_1SP>();
        if (f.nombre == "L93") return std::make_unique<TProyeccionLambert_93>();
        // Any fixture name other than 1SP and L93 ends up here, so a new kind of row needs its own
        // branch or it is compared with Lambert II.
        return std::make_unique<TProyeccionLambert_II>();
    };
    const TFixture tabla{.fichero = "projections/lambert_points.txt", .nombre = true};
    // The result must be exactly 21, so adding or removing rows in the points file means changing
    // this number too.
    EXPECT_EQ(ExpectAgreesWithFixture(proyeccion, tabla, {0.001, 1e-7, 1e-6}), 21);
}

TEST(Lambert, OriginsOfTheFactoryDefaults) {
    Carga_Tabla_Datums();
    // At its own origin a projection must return its false easting and northing, so the expected
    // values need no outside reference: (-77, 18) gives (250000, 150000).
    struct Caso {
        int id;
        double lon, lat, x, y;
    } casos[] = {{kProyLambert1SP, -77, 18, 250000, 150000},
                 {kProyLambertII, 2.337229166666667, 46.8, 600000, 2200000},
                 {kProyLambertIIEtendu, 2.337229166666667, 46.8, 600000, 2200000}};
    for (const auto& c : casos) {
        TProyeccion h;
        ASSERT_TRUE(h.Crea_Por_Id(c.id)) << c.id;
        TPuntoReal g;
        g.x = c.lon;
        g.y = c.lat;
        vector3D v;
        ASSERT_TRUE(h.Get()->Proyecta_Real(g, v, 0)) << c.id;
        EXPECT_NEAR(v.x, c.x, 1e-4) << c.id;
        EXPECT_NEAR(v.y, c.y, 1e-4) << c.id;
    }
    TProyeccionLambert_93 l93;
    TPuntoReal g;
    g.x = 3;
    g.y = 46.5;
    vector3D v;
    ASSERT_TRUE(l93.Proyecta_Real(g, v, 0));
    EXPECT_NEAR(v.x, 700000, 1e-4);
    EXPECT_NEAR(v.y, 6600000, 1e-4);
    TPuntoReal q;
    // The inverse takes the round origin values, not the forward result. 1e-7 degree of latitude
    // is about a centimetre on the ground.
    ASSERT_TRUE(l93.Desproyecta_Real(vector3D(700000, 6600000, 0), q, 0));
    EXPECT_NEAR(q.y, 46.5, 1e-7);
}

TEST(Lambert, DefinitionTextsAndNames) {
    Carga_Tabla_Datums();
    TProyeccion h;
    DString error;
    // After the name come the two parallels, the latitude of origin, the central meridian, the
    // false easting and the false northing.
    ASSERT_TRUE(h.Lee_IMP(DString("4,Lambert 2SP,44,49,46.5,3,700000,6600000,"), error)) << error.c_str();
    DString texto;
    h.Guarda_Definicion(texto);
    // The text is compared whole: each parameter comes back with eight decimals, and the closing
    // comma is part of the format.
    EXPECT_STREQ(texto.c_str(),
                 "4,Lambert 2SP,44.00000000,49.00000000,46.50000000,3.00000000,700000.00000000,6600000.00000000,");
    EXPECT_STREQ(h.Get()->Nombre_Visible(), "Lambert Conformal Conic");
    TProyeccion l93;
    ASSERT_TRUE(l93.Crea_Por_Id(kProyLambert93));
    TProyeccion l93b;
    ASSERT_TRUE(l93b.Crea_Por_Id(kProyLambert93));
    // Two holders built separately compare equal, so what counts is their content and not which
    // object they hold.
    EXPECT_TRUE(l93.Igual(l93b));
    EXPECT_FALSE(h.Igual(l93)); // same cone, other type
    TProyeccion otro;
    // Same type as h, with the central meridian moved from 3 to 4, so this inequality comes from a
    // parameter alone.
    ASSERT_TRUE(otro.Lee_IMP(DString("4,Lambert 2SP,44,49,46.5,4,700000,6600000,"), error));
    EXPECT_FALSE(otro.Igual(h));
    for (const char* n : {"LM2FRANC", "(II) Lambert II carto", "LM1FRA2D"}) {
        // A fresh holder for each name, so the type checked cannot be left over from the previous
        // one.
        TProyeccion f;
        ASSERT_TRUE(f.Crea_Por_Nombre(DString(n))) << n;
        EXPECT_EQ(f.GetTipo(), kProyLambertII) << n;
    }
    TProyeccion cuatro;
    ASSERT_TRUE(cuatro.Crea_Por_Nombre(DString("(IV) Corse")));
    EXPECT_EQ(cuatro.GetTipo(), kProyLambertIV);
}

TEST(Lambert, DegenerateConesAndMasksAreRefused) {
    Carga_Tabla_Datums();
    TProyeccion h;
    DString error;
    // With both parallels at 45 the two-parallel formula for the cone constant becomes 0/0, so the
    // definition is refused on reading.
    EXPECT_FALSE(h.Lee_IMP(DString("4,Lambert 2SP,45,45,45,3,0,0,"), error));
    EXPECT_STREQ(error.c_str(), "Error reading IMP file: Lambert 2SP");
    TPuntoCoord p;
    p.De_Doubles(3, 45);
    vector3D v;
    // The point itself is valid, so the refusal comes from the holder, which must convert in
    // neither direction after a failed read.
    EXPECT_FALSE(h.Proyecta(p, v, 0));
    TPuntoCoord q;
    EXPECT_FALSE(h.Desproyecta(vector3D(1000, 1000, 0), q, 0));

    TDatosProyeccion d;
    d.mascara = 191; // no FN
    TProyeccionLambert_1SP uno;
    EXPECT_FALSE(uno.SetParametros(d, 100, error));
    EXPECT_STREQ(error.c_str(), "parameter mask error");
    // 255 includes the bit that 191 lacks, yet the two-parallel form still refuses it: a mask has
    // to suit the form it is given to.
    d.mascara = 255;
    TProyeccionLambert_2SP dos;
    // Cleared so that the message checked below cannot be the one left by the first refusal.
    error = "";
    EXPECT_FALSE(dos.SetParametros(d, 100, error));
    EXPECT_STREQ(error.c_str(), "parameter mask error");
}

TEST(Lambert, LimitsAndMapSetup) {
    Carga_Tabla_Datums();
    TProyeccionLambert_2SP sur;
    sur.lat1 = -50;
    sur.lat2 = -60;
    TRectCoord r;
    r.Asigna_Grados(-10, -89, 10, 20);
    ASSERT_TRUE(sur.Limita_Rect(r));
    double x1, y1, x2, y2;
    r.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(y1, -89, 1e-6);
    // For a cone with southern parallels the cut falls on the northern edge: 20 comes down to -10,
    // while the southern edge at -89 stays.
    EXPECT_NEAR(y2, -10, 1e-6);

    VectorS<DString> campos;
    // Fields are found by position, so the empty ones count: from zero, 2 is the meridian, 4 and 5
    // the false origin, 6 and 7 the parallels.
    DString("Projection Setup,,3.0,,700000,6600000,44,49,,,,").Separa_En_Palabras(",", campos, -1, true);
    TProyeccionLambert_2SP m;
    ASSERT_TRUE(m.Lee_Parametros_MAP(campos));
    // The line carries no latitude of origin; the expected value is the midpoint of the parallels,
    // (44 + 49) / 2 = 46.5.
    EXPECT_DOUBLE_EQ(m.lat0, 46.5);
    EXPECT_DOUBLE_EQ(m.FN, 6600000);
}
