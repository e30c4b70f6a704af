// The equal-area and simple projections: Albers and the azimuthal equal-area against PROJ, with
// definition texts, equality by parameters and refused degenerate cones; earth-centred coordinates,
// the equirectangular projection and the automatic UTM.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datum_table.h"
#include "fixture_agreement.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/projection_defs.h"

using geodesy_test::ExpectAgreesWithFixture;
using geodesy_test::TFilaFixture;
using geodesy_test::TFixture;
using geodesy_test::TTolerancias;

TEST(Albers, AgreesWithPROJ) {
    Carga_Tabla_Datums();
    TProyeccionAlbers al;
    al.lat1 = 29.5;
    al.lat2 = 45.5;
    al.lat0 = 23;
    al.lon0 = -96;
    al.FE = 1000000;
    al.FN = 200000;
    // The parameters are plain fields, so they are all set before Inicializa, whose success the
    // comparison with the fixture depends on.
    ASSERT_TRUE(al.Inicializa());
    EXPECT_EQ(ExpectAgreesWithFixture(al, {"projections/albers_points.txt"}, {0.001, 1e-7, 1e-7}), 7);
}

// Crea_Por_Id gives a cone with its default parameters: origin at 30 N, 0 E and no false easting
// or northing, as the definition text in the next test shows. The point (0, 30) is therefore the
// origin itself.
TEST(Albers, DefaultOriginProjectsToZero) {
    Carga_Tabla_Datums();
    TProyeccion h;
    ASSERT_TRUE(h.Crea_Por_Id(kProyAlbers));
    TPuntoCoord p;
    p.De_Doubles(0, 30);
    vector3D v;
    ASSERT_TRUE(h.Proyecta(p, v, 0));
    EXPECT_NEAR(v.x, 0, 1e-3);
    // A degree of latitude is about 111 km, so 2e-7 of one is roughly 0.02 m, which is why y gets
    // a wider tolerance than x.
    EXPECT_NEAR(v.y, 0, 0.02); // the origin word is within 2e-7 degrees of 30
}

TEST(Albers, DefinitionTextWrittenAndReadBack) {
    Carga_Tabla_Datums();
    TProyeccion h;
    ASSERT_TRUE(h.Crea_Por_Id(kProyAlbers));
    DString texto;
    h.Guarda_Definicion(texto);
    // The fields are the type number, the name, the two parallels, the latitude and longitude of
    // the origin, and the false easting and northing, each number with eight decimals and a comma
    // after the last one too.
    EXPECT_STREQ(texto.c_str(), "25,Albers,30.00000000,45.00000000,30.00000000,0.00000000,0.00000000,0.00000000,");
    TProyeccion leida;
    DString error;
    ASSERT_TRUE(leida.Lee_IMP(DString("25,Albers,29.5,45.5,23,-96,1000000,200000,"), error)) << error.c_str();
    // The cast relies on type 25 having created an Albers object. The ASSERT above ends the test
    // before the cast if the text was not read.
    auto* al = static_cast<TProyeccionAlbers*>(leida.Get());
    EXPECT_DOUBLE_EQ(al->lat2, 45.5);
    EXPECT_DOUBLE_EQ(al->FE, 1000000);
    DString otra;
    leida.Guarda_Definicion(otra);
    EXPECT_STREQ(otra.c_str(),
                 "25,Albers,29.50000000,45.50000000,23.00000000,-96.00000000,1000000.00000000,200000.00000000,");
    TProyeccion por_numero;
    // The number alone is enough to choose the projection; absent parameters are no error.
    ASSERT_TRUE(por_numero.Lee_IMP(DString("25,"), error));
    EXPECT_EQ(por_numero.GetTipo(), kProyAlbers);
}

TEST(Albers, DifferentParametersAreDifferentProjections) {
    Carga_Tabla_Datums();
    TProyeccion a, b;
    DString error;
    ASSERT_TRUE(a.Lee_IMP(DString("25,Albers,29.5,45.5,23,-96,0,0"), error));
    ASSERT_TRUE(b.Lee_IMP(DString("25,Albers,50,58.5,45,-126,0,0"), error));
    // Both sides are of type 25, so only the parameters can tell them apart, and the code has to
    // differ along with Igual. A copy keeps both.
    EXPECT_FALSE(a.Igual(b));
    EXPECT_NE(a.GetCodigo(), b.GetCodigo());
    TProyeccion c;
    c.Copia(&a);
    EXPECT_TRUE(c.Igual(a));
    EXPECT_EQ(c.GetCodigo(), a.GetCodigo());
}

TEST(Albers, ParallelsSymmetricAboutTheEquatorAreRefused) {
    Carga_Tabla_Datums();
    TProyeccion h;
    DString error;
    // The cone constant is (sin lat1 + sin lat2) / 2. For -20 and 20 it is 0, and the Albers
    // formulas divide by it.
    EXPECT_FALSE(h.Lee_IMP(DString("25,Albers,-20,20,0,0,0,0"), error));
    EXPECT_STREQ(error.c_str(), "Error reading IMP file: Albers");
    TPuntoCoord p;
    p.De_Doubles(1, 1);
    vector3D v;
    // After the refused read the handle must also refuse to project, not return coordinates from a
    // half-read cone.
    EXPECT_FALSE(h.Proyecta(p, v, 0));
}

TEST(AzimuthalEqualArea, AgreesWithPROJ) {
    Carga_Tabla_Datums();
    TProyeccionLambert_AzimuthalEqualArea az;
    az.lat0 = 52;
    az.lon0 = 10;
    az.FE = 4321000;
    az.FN = 3210000;
    // Tolerances are chosen row by row. The exact comparison with 10 and 52 works because both are
    // whole numbers, which a double holds exactly.
    auto tolerancias = [](const TFilaFixture& f) {
        // The false origin itself is not unprojected.
        if (f.punto.x == 10 && f.punto.y == 52) return TTolerancias{0.001, 0, 0, 0, false};
        // The authalic series to e^6 leaves about 1e-6 degrees of latitude.
        return TTolerancias{0.001, 1e-7, 2e-6};
    };
    EXPECT_EQ(ExpectAgreesWithFixture(az, {"projections/laea_points.txt"}, tolerancias), 6);
}

TEST(ECEF, AgreesWithPROJAndRefusesTheAxis) {
    Carga_Tabla_Datums();
    TProyeccionECEF ecef(false);
    const TFixture tabla{.fichero = "projections/ecef_points.txt", .tres_d = true, .datum = -1};
    EXPECT_EQ(ExpectAgreesWithFixture(ecef, tabla, {0.001, 1e-9, 1e-9, 0.01}), 6);
    TPuntoReal q;
    // On the polar axis x and y are both 0, so no longitude can be derived from them.
    EXPECT_FALSE(ecef.Desproyecta_Real(vector3D(0, 0, 6000000), q, -1));
    TProyeccionECEF esfera(true);
    TPuntoReal origen;
    origen.x = 0;
    origen.y = 0;
    origen.altitude = 0;
    vector3D v;
    ASSERT_TRUE(esfera.Proyecta_Real(origen, v, -1));
    // At longitude 0, latitude 0 and altitude 0 the whole vector lies along x, so x is the
    // sphere's radius: the semi-major axis of datum 0.
    EXPECT_DOUBLE_EQ(v.x, DatumPorIndice(0).a);
    EXPECT_EQ(esfera.tipo, kProyECEFEsfera);
}

TEST(Equirectangular, FixedParallelAndScale) {
    TProyeccionEquirectangular eq;
    TPuntoReal p;
    p.x = 1;
    p.y = 1;
    vector3D v;
    ASSERT_TRUE(eq.Proyecta_Real(p, v, -1));
    // East-west lengths shrink by the cosine of a fixed parallel, 0.81157812 radians or about 46.5
    // degrees, and not of the point's own latitude of 1 degree. North-south lengths keep the full
    // scale.
    EXPECT_DOUBLE_EQ(v.x, 111319.49389102063 * std::cos(0.8115781247615814));
    EXPECT_DOUBLE_EQ(v.y, 111319.49389102063);
    TPuntoReal q;
    ASSERT_TRUE(eq.Desproyecta_Real(v, q, -1));
    EXPECT_NEAR(q.x, 1, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
}

TEST(AutomaticUTM, StartsWithoutZoneAndFollowsAPoint) {
    Carga_Tabla_Datums();
    TProyeccion h;
    ASSERT_TRUE(h.Crea_Por_Id(kProyDefault));
    EXPECT_EQ(h.GetTipo(), kProyDefault);
    TPuntoCoordE e;
    e.kind = kTipoUTM;
    e.x = 500000;
    e.y = 4500000;
    e.zone = 31;
    e.band = 'T';
    vector3D v;
    EXPECT_FALSE(h.Proyecta_PuntoE(e, v)); // zone 0 refuses UTM-held points
    TPuntoCoord p;
    p.De_Doubles(2.5, 41.5);
    // Longitude 2.5 falls in zone floor((2.5 + 180) / 6) + 1 = 31, the zone of the UTM point
    // refused above.
    h.SetZona_Punto(p);
    char z[2];
    h.GetZona(z);
    // The zone comes back as a raw byte with the value 31, not as the digits "31".
    EXPECT_EQ(z[0], 31);
    ASSERT_TRUE(h.Proyecta_PuntoE(e, v));
    // With the zones equal, the easting passes through unchanged.
    EXPECT_DOUBLE_EQ(v.x, 500000);
    EXPECT_FALSE(h.Get()->Pregunta_Con_Flag(true));
    VectorP<TParamProy> lista(5, 5);
    h.Get()->Anyade_Parametros(lista, true);
    EXPECT_EQ(lista.Count(), 0);
}
