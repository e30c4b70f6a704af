// Geographic, Mercator, oblique stereographic, polyconic, Swiss grid, equirectangular and automatic
// projections against PROJ, with their parameters, failures and clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "datum_table.h"
#include "fixture_agreement.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/other_projections.h"
#include "geodesy/projection_defs.h"
#include "geodesy/rect_coord.h"
#include "test_points.h"

using geodesy_test::ExpectAgreesWithFixture;
using geodesy_test::Grados;
using geodesy_test::TFilaFixture;
using geodesy_test::TFixture;
using geodesy_test::TTolerancias;

namespace {

// Tolerances by projection: projected metres forward, degrees back.
struct TTolerancia {
    const char* nombre;
    TTolerancias tolerancias;
};
// The Swiss grid is held to a metre where the others are held to a millimetre. Its 1e-5 degree for
// the way back is also about a metre, so both directions are equally loose.
const TTolerancia kTolerancias[] = {
    {"MERC", {0.001, 1e-9, 1e-9}},   {"EMERC", {0.001, 1e-8, 1e-8}},  {"STEREA", {0.001, 1e-7, 1e-7}},
    {"POLY", {0.001, 1e-8, 1e-8}},   {"SWISS", {1.0, 1e-5, 1e-5}},    {"EQC", {0.001, 1e-9, 1e-9}},
    {"AUTO31", {0.001, 1e-7, 1e-7}}, {"AUTO30", {0.001, 1e-7, 1e-7}},
};

std::unique_ptr<TProyeccionVirtual> Crea(const std::string& nombre) {
    if (nombre == "MERC") return std::make_unique<TProyeccionMercator>();
    if (nombre == "EMERC") return std::make_unique<TProyeccionMercatorElliptical>();
    if (nombre == "STEREA") {
        auto p = std::make_unique<TProyeccionObliqueStereographic>();
        p->lat0 = 52.15616055555555;
        p->lon0 = 5.38763888888889;
        p->k0 = 0.9999079;
        p->FE = 155000;
        p->FN = 463000;
        // The parameters are assigned directly to the members, so this call has to come after the
        // last of them.
        p->Inicializa();
        return p;
    }
    if (nombre == "POLY") {
        auto p = std::make_unique<TProyeccionPolyconic>();
        p->lon0 = -54;
        return p;
    }
    if (nombre == "SWISS") return std::make_unique<TProyeccionSuiza>();
    if (nombre == "EQC") return std::make_unique<TProyeccionEquirectangular>();
    // The AUTO rows get their projection here, and so does any name without a branch above. A
    // misspelt name is still caught, because the tolerance look-up finds no entry for it and fails
    // the test.
    return std::make_unique<TProyeccionDefault>();
}
} // namespace

TEST(OtherProjections, AgreeWithPROJ) {
    Carga_Tabla_Datums();
    auto proyeccion = [](const TFilaFixture& f) {
        auto p = Crea(f.nombre);
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // prefix test: AUTO30 and AUTO31 both pass. Their zone is chosen from the row's own point
        // before the projection is handed over.
        if (f.nombre.rfind("AUTO", 0) == 0) {
            TPuntoCoord punto;
            punto.De_Doubles(f.punto.x, f.punto.y);
            p->SetZona_Punto(punto);
        }
        return p;
    };
    auto tolerancias = [](const TFilaFixture& f) {
        for (const auto& t : kTolerancias)
            if (f.nombre == t.nombre) return t.tolerancias;
        // ADD_FAILURE records the failure and goes on; FAIL returns without a value, which a
        // lambda that returns tolerances cannot do. The zeros below are there to give the caller
        // something to use.
        ADD_FAILURE() << "no tolerances for " << f.nombre;
        return TTolerancias{0, 0, 0};
    };
    // The Swiss grid leaves the holder's height as it is, the others set it from the point: both keep it.
    const TFixture tabla{.fichero = "projections/other_points.txt", .nombre = true};
    // A lower bound, so rows can be added to the points file without touching this line, but
    // losing rows down to fewer than 29 fails.
    EXPECT_GE(ExpectAgreesWithFixture(proyeccion, tabla, tolerancias), 29);
}

TEST(LatLon, MetresOnTheSemiMajorAxisAndScaleFactors) {
    Carga_Tabla_Datums();
    TProyeccionLatLonMetros m;
    vector3D v;
    ASSERT_TRUE(m.Proyecta_Real(Grados(1, 0), v, 0));
    // One degree on the WGS 84 semi-major axis: 6378137 * pi / 180 = 111319.4908 metres.
    EXPECT_NEAR(v.x, 111319.49079327357, 1e-6);
    TPuntoReal q;
    ASSERT_TRUE(m.Desproyecta_Real(v, q, 0));
    EXPECT_NEAR(q.x, 1, 1e-12);

    TProyeccionLatLonGrados g;
    EXPECT_EQ(g.tipo, kProyLatLon);
    TPuntoCoord p;
    p.De_Doubles(10, 60);
    double kx, ky;
    ASSERT_TRUE(g.Factores_Escala(p, kx, ky));
    // The east factor is the north one times the cosine of the latitude: at 60 degrees,
    // 111323.8716 * 0.5 = 55661.9358. The north factor corresponds to a radius of 6378388 m, not
    // to the 6378137 m behind the projected metres above, so the two must not be expected to
    // match.
    EXPECT_NEAR(kx, 55661.93578484805, 1e-3); // the point is stored to about 1e-8 degree
    EXPECT_NEAR(ky, 111323.87156969607, 1e-9);

    auto c = m.Clona();
    // The setting that separates metres from degrees has to survive cloning.
    EXPECT_EQ(c->metros, 1);
    VectorP<TParamProy> lista(5, 5);
    // The flag decides whether the parameter is offered: false gives one entry, true gives none.
    // Separate lists keep the two counts independent.
    g.Anyade_Parametros(lista, false);
    ASSERT_EQ(lista.Count(), 1);
    EXPECT_STREQ(lista[0]->etiqueta.c_str(), "Meters");
    VectorP<TParamProy> vacia(5, 5);
    g.Anyade_Parametros(vacia, true);
    EXPECT_EQ(vacia.Count(), 0);
}

TEST(Mercator, PolesAndHugeNorthingsFail) {
    Carga_Tabla_Datums();
    TProyeccionMercator m;
    TProyeccionMercatorElliptical em;
    vector3D v;
    // At this latitude the spherical northing equals pi * 6378137, half the equator's length,
    // which is where square web maps end.
    ASSERT_TRUE(m.Proyecta_Real(Grados(0, 85.0511287798), v, 0));
    EXPECT_NEAR(v.y, 20037508.34, 0.1);
    // The northing grows without limit towards a pole, so both forms must report failure instead
    // of returning a huge number.
    EXPECT_FALSE(m.Proyecta_Real(Grados(0, -90), v, 0));
    EXPECT_FALSE(em.Proyecta_Real(Grados(0, -90), v, 0));
    TPuntoReal q;
    // A northing of 501 radii is refused; the spherical inverse is tried on the north side and the
    // elliptical one on the south.
    EXPECT_FALSE(m.Desproyecta_Real(vector3D(0, 6378137.0 * 501, 0), q, 0));
    EXPECT_FALSE(em.Desproyecta_Real(vector3D(0, -6378137.0 * 501, 0), q, 0));
    EXPECT_STREQ(m.Nombre_Visible(), "Mercator (Spherical)");
}

TEST(Mercator, EllipticalKeepsTheWGS84EccentricityOnOtherDatums) {
    Carga_Tabla_Datums();
    int otro = -1;
    // Takes the first datum whose semi-major axis differs from WGS 84 by more than 100 m; with a
    // nearly equal axis the comparison below would prove little.
    for (int i = 0; i < ListaDatums().Numero() && otro < 0; ++i)
        if (std::fabs(DatumPorIndice(i).a - 6378137.0) > 100) otro = i;
    ASSERT_GE(otro, 0);
    double a = DatumPorIndice(otro).a;
    TProyeccionMercatorElliptical em;
    vector3D v0, v1;
    ASSERT_TRUE(em.Proyecta_Real(Grados(10, 40), v0, 0));
    // The datum is an argument of each call, so one object has to serve both without keeping the
    // radius of the first.
    ASSERT_TRUE(em.Proyecta_Real(Grados(10, 40), v1, otro));
    // Same eccentricity: the result only scales with a.
    EXPECT_NEAR(v1.y / a, v0.y / 6378137.0, 1e-12);
}

TEST(ObliqueStereographic, ParametersTextCloneAndDefinition) {
    Carga_Tabla_Datums();
    TProyeccionObliqueStereographic s;
    VectorS<DString> palabras;
    DString("Oblique Stereographic,46,25,500000,500000").Separa_En_Palabras(",", palabras, -1, true);
    EXPECT_FALSE(s.Lee_Parametros(palabras)); // k0 missing
    // After the refused line k0 still has a usable value, not zero or a half-read one.
    EXPECT_DOUBLE_EQ(s.k0, 0.9995341);
    // Emptied so that the second split starts from a list without the earlier words.
    palabras.Vacia();
    DString("Oblique Stereographic,46,25,500000,500000,0.99975").Separa_En_Palabras(",", palabras, -1, true);
    ASSERT_TRUE(s.Lee_Parametros(palabras));
    vector3D v;
    // No Inicializa call is needed here: after Lee_Parametros the object already projects with the
    // values just read.
    ASSERT_TRUE(s.Proyecta_Real(Grados(25, 46), v, 0));
    EXPECT_NEAR(v.x, 500000, 1e-6);
    EXPECT_NEAR(v.y, 500000, 1e-6);
    // At the origin the result is the false origin whatever k0 is, so the clone is compared at a
    // point one degree away in both directions, where the scale factor matters.
    ASSERT_TRUE(s.Proyecta_Real(Grados(26, 47), v, 0));
    auto c = s.Clona();
    vector3D w;
    ASSERT_TRUE(c->Proyecta_Real(Grados(26, 47), w, 0));
    EXPECT_DOUBLE_EQ(v.x, w.x);
    EXPECT_DOUBLE_EQ(v.y, w.y);
    EXPECT_TRUE(TProyeccion::Iguales(&s, c.get()));

    TDatosProyeccion d;
    DString error;
    // One required bit is taken out of an otherwise complete mask. The refusal must leave the
    // object as it was, with its built-in type and still not marked as defined.
    d.mascara = TDatosProyeccion::kMascaraUnParalelo & ~TDatosProyeccion::kFN;
    EXPECT_FALSE(s.SetParametros(d, 100, error));
    EXPECT_STREQ(error.c_str(), "parameter mask error");
    EXPECT_EQ(s.tipo, kProyObliqueStereographic);
    // Still false although Lee_Parametros has succeeded: reading parameters does not make a
    // projection a defined one, while the successful SetParametros below does.
    EXPECT_FALSE(s.Definida());
    d.mascara = TDatosProyeccion::kMascaraUnParalelo;
    d.nombre = "Stereo 70";
    d.lat_origen = 46;
    d.lon_origen = 25;
    d.factor_escala = 0.99975;
    ASSERT_TRUE(s.SetParametros(d, 100, error));
    // The id passed to SetParametros replaces the built-in type, so code that looks at tipo sees
    // the defined projection and not its base.
    EXPECT_EQ(s.tipo, 100);
    EXPECT_TRUE(s.Definida());
    VectorP<TParamProy> lista(5, 5);
    s.Anyade_Parametros(lista, true);
    // With true nothing is added, which is why the same list can be used again for the count of
    // five below.
    EXPECT_EQ(lista.Count(), 0);
    s.Anyade_Parametros(lista, false);
    EXPECT_EQ(lista.Count(), 5);
}

TEST(Polyconic, EquatorAltitudeTextAndClamp) {
    Carga_Tabla_Datums();
    TProyeccionPolyconic p;
    vector3D v;
    ASSERT_TRUE(p.Proyecta_Real(Grados(0, 0, 321.0f), v, 0));
    EXPECT_NEAR(v.x, 0, 1e-9);
    // The equator does not lie at northing 0 but at pi * 6378137, and the inverse has to take that
    // offset off again.
    EXPECT_NEAR(v.y, 20037508.342789244, 1e-6);
    EXPECT_NEAR(v.z, 321.0, 1e-9);
    TPuntoReal q;
    // The equator is a special case in the polyconic formulas, which use the cotangent of the
    // latitude. This northing must give latitude 0 even 1000 m off the meridian.
    ASSERT_TRUE(p.Desproyecta_Real(vector3D(1000, 20037508.342789244, 0), q, 0));
    EXPECT_NEAR(q.y, 0, 1e-12);
    // Far off the central meridian the inverse has no answer.
    EXPECT_FALSE(p.Desproyecta_Real(vector3D(6378137.0 * 100, 6378137.0 * (M_PI + 0.1), 0), q, 0));

    VectorS<DString> campos;
    // The central meridian is the third field, so the empty second one has to be kept by the
    // split.
    DString("Projection Setup,,-60").Separa_En_Palabras(",", campos, -1, true);
    ASSERT_TRUE(p.Lee_Parametros_MAP(campos));
    EXPECT_DOUBLE_EQ(p.lon0, -60);
    DString texto;
    p.Escribe_Parametros(texto);
    // The text must start with the number itself, with no separator in front of it; the digits
    // that follow are not checked.
    EXPECT_EQ(texto.c_str()[0], '-');
    TRectCoord r;
    r.Asigna_Grados(-170, 10, 60, -10);
    // The rectangle is cut to 90 degrees either side of the central meridian, now -60: -170
    // becomes -150 and 60 becomes 30.
    ASSERT_TRUE(p.Limita_Rect(r));
    double x1, y1, x2, y2;
    r.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(x1, -150, 1e-6);
    EXPECT_NEAR(x2, 30, 1e-6);
    // The clone is a temporary that lives until the end of this expression, long enough for the
    // raw pointer to be used.
    EXPECT_TRUE(TProyeccion::Iguales(&p, p.Clona().get()));
}

TEST(SwissGrid, OriginAndClamp) {
    TProyeccionSuiza s;
    vector3D v;
    ASSERT_TRUE(s.Proyecta_Real(Grados(7.439583333333333, 46.95240555555556), v, 0));
    EXPECT_NEAR(v.x, 600000, 1e-6);
    EXPECT_NEAR(v.y, 200000, 1e-6);
    TRectCoord r;
    // Three of the four sides lie outside what the grid accepts, and 95 is not even a latitude;
    // each must be brought to its limit without the rectangle being refused.
    r.Asigna_Grados(-50, 95, 60, 20);
    ASSERT_TRUE(s.Limita_Rect(r));
    double x1, y1, x2, y2;
    r.Obten_Grados(x1, y1, x2, y2);
    EXPECT_NEAR(x1, -38, 1e-6);
    EXPECT_NEAR(x2, 53, 1e-6);
    // Taking the larger and the smaller value keeps the check independent of which corner holds
    // the northern edge.
    EXPECT_NEAR(std::max(y1, y2), 90, 1e-6);
    EXPECT_NEAR(std::min(y1, y2), 35, 1e-6);
}
