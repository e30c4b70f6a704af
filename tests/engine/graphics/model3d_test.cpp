// 3D models and their elements: the drawing transform, the matrix stack, shading, the geometry made at
// reading, textures, and what a second reading leaves; checked on a recording OpenGL table.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/dib.h"
#include "graphics/model3d.h"
#include "graphics/model3d_elements.h"
#include "graphics/model3d_meshes.h"
#include "model3d_test_support.h"

using gl_test::G;
using model_test::X;

namespace {

using test_support::Spit;
using test_support::TempFolder;

// Joins a model to a context built on a recording OpenGL table, so that drawing can be checked
// without a window. Tests read a text into m or fill it by hand, draw with Draw or PintaElementos,
// and then inspect the recorded calls, matrices and colours. Draw adds the model's own placement,
// matrix push and light around the elements, while PintaElementos is used where only the elements'
// output should be counted. Records pile up until Limpia is called, so a test that draws several
// times clears them in between.
class Model3D : public ::testing::Test {
protected:
    void SetUp() override {
        model_test::Limpia();
        IDCOpenGL::ResetTextureState();
    }
    void TearDown() override { IDCOpenGL::DropTextureDeletes(); }
    // The extension in nombre selects the format, which is how one test reads both .3di and .wrl
    // texts through the same model.
    bool Lee(const std::string& texto, DString& error, const char* nombre = "m.3di") {
        return model_test::LeeTexto(m, dir, nombre, texto, error);
    }
    TempFolder dir;
    // Members are built before SetUp runs, so Limpia there also clears what making the context may
    // have recorded.
    IDCOpenGL ctx{&model_test::Tabla()};
    TObjeto3D m;
};

void ExpectNear(const vector3D& v, double x, double y, double z) {
    EXPECT_NEAR(v.x, x, 1e-9);
    EXPECT_NEAR(v.y, y, 1e-9);
    EXPECT_NEAR(v.z, z, 1e-9);
}

TEST_F(Model3D, DrawPlacesScalesAndTurnsTheModel) {
    m.escala = 2;
    m.origen = vector3D(1, 2, 3);
    m.Draw(vector3D(10, 20, 30), ctx, float(kPi / 2), 1.5f, 0.0f, 0.5f, 1.0f);
    // OpenGL applies the last transform to a vertex first: the model is moved by minus its origin,
    // turned, scaled and then placed, which brings its centre (1,2,3) to (10,20,30). The scale 3
    // is escala 2 times the 1.5 passed in, pi/2 becomes 90 degrees, and -28.648 degrees is minus
    // half a radian.
    const std::vector<std::string> esperado = {
        "glMatrixMode",       "glPushMatrix",           "glTranslatef(10,20,30)",
        "glScalef(3,3,1.5)",  "glRotatef(90,0,0,1)",    "glRotatef(-28.648,0,1,0)",
        "glRotatef(0,1,0,0)", "glTranslatef(-1,-2,-3)", "glEnable",
        "glDisable"};
    // Must stop the test on failure, because the next line builds a range of this length from the
    // recorded calls.
    ASSERT_GE(G().llamadas.size(), esperado.size());
    EXPECT_EQ(std::vector<std::string>(G().llamadas.begin(), G().llamadas.begin() + long(esperado.size())), esperado);
    EXPECT_EQ(G().llamadas.back(), "glPopMatrix");
}

TEST_F(Model3D, SteepTiltsEitherWayAreDrawnAtPlusSixty) {
    const struct {
        double grados;
        const char* llamada;
    } casos[] = {{70, "glRotatef(60,1,0,0)"}, {-70, "glRotatef(60,1,0,0)"}, {-45, "glRotatef(-45,1,0,0)"}};
    for (auto c : casos) {
        // Two rows expect the same call, so without clearing, the first row's record would satisfy
        // the second.
        model_test::Limpia();
        m.Draw(vector3D(0, 0, 0), ctx, 0, 1, float(c.grados * kPi / 180), 1, 0);
        EXPECT_TRUE(G().Tiene(c.llamada)) << c.grados;
    }
}

TEST_F(Model3D, UnbalancedPushesNeverLeaveTheStackChanged) {
    DString error;
    // Two pushes, one pop: the reading says so, the elements stay and drawing pops the rest.
    EXPECT_FALSE(Lee("PUSHTRANS=[1,0,0]\nPUSHSCALE=2\nLINE=[0,0,0]:[1,1,1]\nPOP\n", error));
    EXPECT_STREQ(error.c_str(), "POPs needed!");
    ASSERT_EQ(m.NumElementos(), 4);
    m.Draw(vector3D(0, 0, 0), ctx, 0, 1, 0, 1, 0);
    // One push by the model itself and one for each of the two push elements.
    EXPECT_EQ(G().Cuenta("glPushMatrix"), 3);
    // One pop from the POP element, one that drawing adds for the push left open, and the model's
    // own.
    EXPECT_EQ(G().Cuenta("glPopMatrix"), 3);
    EXPECT_EQ(m.pushDepth, 0);

    // A pop with nothing pushed at drawing time (a model made by hand) draws nothing.
    TObjeto3D solo;
    // Added by hand because the reader refuses a POP with nothing pushed.
    solo.Anyade(std::make_unique<TElementoPop>(&solo));
    model_test::Limpia();
    solo.Draw(vector3D(0, 0, 0), ctx, 0, 1, 0, 1, 0);
    EXPECT_EQ(G().Cuenta("glPopMatrix"), 1); // the model's own
}

TEST_F(Model3D, PushTransformsGoUpInColumnOrder) {
    DString error;
    ASSERT_TRUE(Lee("PUSHTRANS=[1,2,3]\nPOP\nPUSHSCALE=0\nPOP\nPUSHTURN=[0,0,1]|90\nPOP\n", error)) << error.c_str();
    // Skips Draw and its placement, so the three recorded matrices are those of the three push
    // elements.
    m.PintaElementos(ctx);
    ASSERT_EQ(X().matrices.size(), 3u);
    // The sixteen values are stored by columns, so 12 to 14 hold the translation.
    EXPECT_EQ(X().matrices[0][12], 1.0f);
    EXPECT_EQ(X().matrices[0][13], 2.0f);
    EXPECT_EQ(X().matrices[0][14], 3.0f);
    EXPECT_EQ(X().matrices[1][0], 1.0f); // a scale below 1e-5 becomes 1
    // 90 degrees about z: x goes to y (column 0 is the image of x).
    EXPECT_NEAR(X().matrices[2][0], 0.0f, 1e-6);
    // Index 1 is the y part of column 0, which is sin 90 = 1.
    EXPECT_NEAR(X().matrices[2][1], 1.0f, 1e-6);
}

TEST_F(Model3D, CircleClosesAndDiscStartsOnThePerpendicular) {
    DString error;
    ASSERT_TRUE(Lee("CIRCLE=[5,5,5]:[1,2,3]:2\nDISK=[0,0,0]:[0,0,1]:1\n", error)) << error.c_str();
    auto* c = m.Elemento(0);
    // Sixteen steps of pi/8 plus a repeat of the first point, which closes the outline.
    ASSERT_EQ(c->puntos.size(), 17u);
    EXPECT_EQ(c->puntos[16], c->puntos[0]);
    for (const auto& p : c->puntos) // every point at the radius, in the plane through the centre
        EXPECT_NEAR(vector3D::Distance(p, vector3D(5, 5, 5)), 2.0, 1e-9);
    auto* d = m.Elemento(1);
    ExpectNear(d->puntos[0], 1, 0, 0);
    ExpectNear(d->puntos[1], std::cos(kPi / 8), std::sin(kPi / 8), 0); // counter-clockwise seen from +z
    EXPECT_EQ(d->puntos[16], d->puntos[0]);
}

TEST_F(Model3D, CubeCornersAndBoxFacesEachShadedByTheirOwnNormal) {
    DString error;
    ASSERT_TRUE(Lee("COLOR=(200,200,200)\nCUBE=[0,0,0]:2:0\n", error)) << error.c_str();
    auto* cubo = static_cast<TElementoPrisma3D*>(m.Elemento(0));
    // An edge of 2 around the origin puts the corners at -1 and 1; corner 0 is the lowest on all
    // three axes and corner 6 the highest.
    ExpectNear(cubo->puntos[0], -1, -1, -1);
    ExpectNear(cubo->puntos[6], 1, 1, 1);
    for (const auto& p : cubo->puntos)
        EXPECT_EQ(std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z), 3.0);
    m.PintaElementos(ctx);
    // One colour per face, so the colours can be matched to the normals by index below.
    ASSERT_EQ(X().colores.size(), 6u);
    for (int f = 0; f < 6; ++f) {
        // The face's corners are all on the side its normal points to.
        const vector3D& n = cubo->normales[f];
        // With corners at -1 and 1, a corner on the face gives a dot product of 1 and one on the
        // opposite face gives -1.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(vector3D::Dot(cubo->puntos[size_t(TElementoPrisma3D::kCaras[f][k])], n), 1.0) << f;
        TColorIG esperado(200, 200, 200);
        // Sombrea changes the colour passed to it, so esperado holds the shaded value afterwards.
        LuzModelos3D().Sombrea(esperado, n, true);
        // Components are divided by 256, not 255, so even 255 stays just below 1.
        EXPECT_NEAR(X().colores[size_t(f)][0], esperado.Red() / 256.0f, 1e-6) << f;
    }
}

TEST_F(Model3D, DrawingUsesTheModelLightAndPutsTheContextsBack) {
    DString error;
    ASSERT_TRUE(Lee("COLOR=(100,100,100)\nTRIANGLE=[0,0,0]:[1,0,0]:[0,1,0]\n", error)) << error.c_str();
    // An arbitrary value that must still be in the context after Draw has shaded with the model
    // light.
    ctx.light.ambiente = 0.123;
    m.Draw(vector3D(0, 0, 0), ctx, 0, 1, 0, 1, 0);
    EXPECT_EQ(ctx.light.ambiente, 0.123);
    ASSERT_EQ(X().colores.size(), 1u);
    // Normal +z: k = 0.7 sin 0.2, f = 0.7 + 0.3 k.
    const double f = 0.7 + 0.3 * 0.7 * std::sin(0.2);
    // sin 0.2 is about 0.1987, so f is about 0.7417; 100 times that is cut to 74, and the recorded
    // red is 74/256, about 0.289.
    EXPECT_NEAR(X().colores[0][0], int(100 * f) / 256.0f, 1e-6);
}

TEST_F(Model3D, TexturedQuadsSpheresAndEllipsoidsDrawNothing) {
    TDibIG img;
    ASSERT_TRUE(img.Crea(32, 32, 24));
    ASSERT_TRUE(img.SaveFile_BMP(TStringNomFitx(dir.Path("t.bmp").c_str()), nullptr));
    DString error;
    ASSERT_TRUE(Lee("SPHERE=[0,0,0]:1\nELIPSOID=[0,0,0]:[1,0,0]:[0,1,0]:1:2:3\nTEXTURET=t.bmp\n"
                    "QUAD=[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]\n",
                    error))
        << error.c_str();
    ASSERT_EQ(m.NumElementos(), 3);
    m.PintaElementos(ctx);
    // The sphere, the ellipsoid and the textured quad are all kept as elements, yet none of them
    // issues a draw call.
    EXPECT_EQ(G().Cuenta("glDrawArrays"), 0);
    EXPECT_EQ(G().subidas.size(), 1u); // the quad's texture went up once

    model_test::Limpia();
    // The new text sets no texture and the earlier one does not carry over, so the same QUAD is
    // drawn this time.
    ASSERT_TRUE(Lee("TRIANGLE=[0,0,0]:[1,0,0]:[0,1,0]\nQUAD=[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]\nCUBE=[0,0,0]:1:0\n"
                    "CONE=[0,0,0]:[0,0,1]:1:0\nCIRCLE=[0,0,0]:[0,0,1]:1\nLINE=[0,0,0]:[1,0,0]\n"
                    "XTRUSION=[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1:[0,0,1]:1\n",
                    error))
        << error.c_str();
    m.PintaElementos(ctx);
    EXPECT_EQ(G().Cuenta("glDrawArrays"), 1 + 1 + 6 + 16 + 1 + 1 + 1);
}

TEST_F(Model3D, ReadingAgainReplacesElementsTexturesAndDefines) {
    TDibIG img;
    ASSERT_TRUE(img.Crea(64, 32, 24));
    ASSERT_TRUE(img.SaveFile_BMP(TStringNomFitx(dir.Path("t.bmp").c_str()), nullptr));
    DString error;
    ASSERT_TRUE(Lee("#define A=[1,1,1]\nTEXTURET=t.bmp\nLINE=[0,0,0]:A\nSCALE=3\n", error)) << error.c_str();
    EXPECT_EQ(m.defines.size(), 1u);
    EXPECT_EQ(m.texturas.Cuenta(), 1);
    EXPECT_EQ(m.escala, 3.0);
    // Sets neither scale, texture nor macro, so the checks below see the starting values and not
    // those of the first text.
    ASSERT_TRUE(Lee("LINE=[0,0,0]:[2,0,0]\n", error, "otro.3di")) << error.c_str();
    EXPECT_EQ(m.NumElementos(), 1);
    EXPECT_TRUE(m.defines.empty());
    EXPECT_EQ(m.texturas.Cuenta(), 0);
    EXPECT_EQ(m.escala, 1.0);
    ASSERT_TRUE(
        Lee("V\n#VRML V2.0 utf8\nShape {\ngeometry IndexedFaceSet {\ncoord Coordinate {\npoint [ 1 2 3 ]\n}\n}\n}\n",
            error, "m.wrl"))
        << error.c_str();
    EXPECT_EQ(m.NumElementos(), 3); // turn, polygon, pop
}

TEST_F(Model3D, UnknownExtensionIsRefusedByName) {
    DString error;
    // Nothing is created at this path, and the message is about the format, so the extension is
    // judged before the file is opened.
    EXPECT_FALSE(m.Lee(TStringNomFitx("/x/model.obj"), error));
    EXPECT_STREQ(error.c_str(), "Format unknown: /x/model.obj");
}

TEST_F(Model3D, ShippedLivePositionIconsReadAndDraw) {
    for (const char* nombre : {"TrianguloNav_3.3di", "TrianguloNav_3_GREEN.3di"}) {
        model_test::Limpia();
        // A new model for each icon, so the element count of one cannot hide an empty reading of
        // the other.
        TObjeto3D icono;
        // Starts with text so that the is_null check below proves that a good reading empties the
        // variable.
        DString error("not emptied");
        const std::string ruta = std::string(ORVAN_SOURCE_DIR) + "/data/" + nombre;
        ASSERT_TRUE(icono.Lee(TStringNomFitx(ruta.c_str()), error)) << nombre << ": " << error.c_str();
        EXPECT_TRUE(error.is_null()) << nombre;
        EXPECT_GT(icono.NumElementos(), 4) << nombre;
        icono.Draw(vector3D(0, 0, 0), ctx, 0.5f, 1, 0.3f, 1, 0);
        // The searched text stops after the drawing mode, so fans with different vertex counts are
        // counted together.
        EXPECT_GE(G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLE_FAN)), 6) << nombre;
    }
}

} // namespace
