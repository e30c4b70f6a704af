// Extrusion and revolution meshes: sizes, refinement of the route by its values, normal directions,
// drawing as shaded quads, and meshes too large to build.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/model3d.h"
#include "graphics/model3d_meshes.h"
#include "model3d_test_support.h"

using gl_test::G;

namespace {

using test_support::Spit;
using test_support::TempFolder;

const char* const kCuadrado = "[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]:[0,0,0]";

class Mallas : public ::testing::Test {
protected:
    // Reads an extrusion or revolution value directly; the texture, when asked, is a handle only.
    template <class T> std::unique_ptr<T> Lee(const std::string& valor, bool conTextura = false) {
        auto e = std::make_unique<T>(&m);
        if (conTextura) e->textura = &textura;
        e->Lee(DString(valor.c_str()), error);
        return e;
    }
    TObjeto3D m;
    TTextura3Di textura;
    DString error;
};

TEST_F(Mallas, SquareProfileAlongThreePointsGivesFifteenVerticesAndEightQuads) {
    auto e = Lee<TElementoXtrusion>(std::string("[0,0,0]|") + kCuadrado + "|[0,0,0]:1:[0,0,1]:1:[0,0,2]:1");
    ASSERT_TRUE(error.is_null()) << error.c_str();
    EXPECT_EQ(e->puntos.size(), 15u);
    EXPECT_EQ(e->quads.size(), 8u);
    EXPECT_EQ(e->puntos[14], vector3D(0, 0, 2)); // profile point 4 on route point 2
    for (const auto& n : e->normales)
        EXPECT_NEAR(n.Length(), 1.0, 1e-9);
}

TEST_F(Mallas, SharpValueChangesRefineTheRouteOnlyWithATexture) {
    const std::string v = std::string("[0,0,0]|") + kCuadrado + "|[0,0,0]:1:[0,0,10]:0.25:[0,0,20]:1";
    auto sin = Lee<TElementoXtrusion>(v);
    EXPECT_EQ(sin->ruta.Cuenta(), 3);
    auto con = Lee<TElementoXtrusion>(v, true);
    ASSERT_EQ(con->ruta.Cuenta(), 11);
    EXPECT_EQ(con->valores.size(), 11u);
    EXPECT_NEAR(con->ruta.puntos[1].z, 2.0, 1e-12);
    EXPECT_NEAR(con->valores[1], 0.85, 1e-12);
    EXPECT_EQ(con->puntos.size(), 55u);
    EXPECT_EQ(con->texCoords.size(), 110u);
    EXPECT_DOUBLE_EQ(con->texCoords[2 * 50], 1.0); // last ring at the route's end
    // Two equal route points with different values: nothing can be inserted into a zero-length segment.
    auto igual = Lee<TElementoXtrusion>(std::string("[0,0,0]|") + kCuadrado + "|[0,0,0]:1:[0,0,0]:0.5", true);
    EXPECT_EQ(igual->ruta.Cuenta(), 2);
}

TEST_F(Mallas, FourthFieldChoosesTheNormalsAndReversedProfilesKeepThem) {
    const std::string invertido = "[0,0,0]:[0,1,0]:[1,1,0]:[1,0,0]:[0,0,0]";
    const std::string ruta = "|[0,0,0]:1:[0,0,1]:1";
    // Vertex 0 (the corner (0, 0)) belongs to the profile's first edge only: its normal points out of
    // the square, -y for the first order, -x for the reversed one.
    const vector3D fuera(-1, -1, 0);
    // Without the field the profile's turning sense decides: both orders give outward normals.
    for (const std::string& perfil : {std::string(kCuadrado), invertido}) {
        auto e = Lee<TElementoXtrusion>("[0,0,0]|" + perfil + ruta);
        EXPECT_NEAR(vector3D::Dot(e->normales[0], fuera), 1.0, 1e-9) << perfil;
        // The field 1 or 0 gives the two opposite directions whatever the order.
        auto uno = Lee<TElementoXtrusion>("[0,0,0]|" + perfil + ruta + "|1");
        auto cero = Lee<TElementoXtrusion>("[0,0,0]|" + perfil + ruta + "|0");
        EXPECT_EQ(uno->flipNormals, 0);
        EXPECT_EQ(cero->flipNormals, 1);
        EXPECT_NEAR(vector3D::Dot(uno->normales[0], cero->normales[0]), -1.0, 1e-9) << perfil;
    }
}

TEST_F(Mallas, TwoPointRevolutionHasSeventeenRingsClosingOnTheFirst) {
    auto r = Lee<TElementoRevolution>("[0,0,0]|[0,0,1]|[1,0,0]:[1,0,1]");
    ASSERT_TRUE(error.is_null()) << error.c_str();
    ASSERT_EQ(r->puntos.size(), 34u);
    EXPECT_EQ(r->quads.size(), 16u);
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(vector3D::Distance(r->puntos[size_t(j)], r->puntos[size_t(32 + j)]), 0.0, 1e-12);
    EXPECT_NEAR(r->puntos[2].x, std::cos(kPi / 8), 1e-12); // ring 1 turned by pi/8
    auto t = Lee<TElementoRevolution>("[0,0,0]|[0,0,1]|[1,0,0]:[1,0,1]", true);
    ASSERT_EQ(t->texCoords.size(), 68u);
    EXPECT_DOUBLE_EQ(t->texCoords[2 * 2], 1.0 / 16); // first coordinate of ring 1
    EXPECT_DOUBLE_EQ(t->texCoords[2 * 1 + 1], 1.0);  // second profile point
}

TEST_F(Mallas, MeshesDrawOneShadedFanPerQuad) {
    IDCOpenGL ctx(&model_test::Tabla());
    model_test::Limpia();
    auto e = Lee<TElementoXtrusion>(std::string("[0,0,0]|") + kCuadrado + "|[0,0,0]:1:[0,0,1]:1:[0,0,2]:1");
    e->color = TColorIG(100, 150, 200);
    e->Pinta(ctx);
    EXPECT_EQ(G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLE_FAN) + ",4)"), 8);
    EXPECT_EQ(G().Cuenta("glColorPointer"), 8);
}

TEST_F(Mallas, MeshesTooLargeAreRefusedWithTheirText) {
    std::string perfil, ruta;
    for (int i = 0; i < 1100; ++i)
        perfil += (i ? ":" : "") + std::string("[0,0,") + std::to_string(i % 10) + "]";
    for (int i = 0; i < 1000; ++i)
        ruta += (i ? ":" : "") + std::string("[") + std::to_string(i % 10) + ",0,0]:1";
    auto e = Lee<TElementoXtrusion>("[0,0,0]|" + perfil + "|" + ruta);
    EXPECT_STREQ(error.c_str(), "Mesh too large\r\n");
    EXPECT_TRUE(e->puntos.empty());
    EXPECT_TRUE(e->quads.empty());
}

TEST_F(Mallas, RefinementAlwaysEnds) {
    // Thousands of route points with alternating values, some NaN or huge: a bounded number inserted.
    std::string ruta;
    const char* valores[] = {"1", "0.01", "nan", "1e308", "0", "-5"};
    for (int i = 0; i < 2000; ++i)
        ruta += (i ? ":" : "") + std::string("[0,0,") + std::to_string(i) + "]:" + valores[i % 6];
    auto e = Lee<TElementoXtrusion>(std::string("[0,0,0]|[0,0,0]:[1,0,0]|") + ruta, true);
    EXPECT_GE(e->ruta.Cuenta(), 2000);
    EXPECT_LE(e->ruta.Cuenta(), 2000 * 6);
}

} // namespace
