// The VRML subset and KML readers of 3D models: shapes as polygons, the y-up turn, translation, entry
// point, skipped nodes, block syntax errors and bad lists. The sample files are in tests/data/models.
#include <gtest/gtest.h>

#include <string>

#include "graphics/model3d.h"
#include "graphics/model3d_elements.h"
#include "model3d_test_support.h"

namespace {

using test_support::Spit;
using test_support::TempFolder;

// ORVAN_TEST_DATA has to be a string literal supplied by the build; the trailing slash lets
// LeeMuestra append a bare file name.
const std::string kDatos = std::string(ORVAN_TEST_DATA) + "/models/";

class LectorVRML : public ::testing::Test {
protected:
    bool Lee(const std::string& texto, DString& error) { return model_test::LeeTexto(m, dir, "m.wrl", texto, error); }
    bool LeeMuestra(const char* nombre, DString& error) {
        return m.Lee(TStringNomFitx((kDatos + nombre).c_str()), error);
    }
    // Gives null when the element is not a polygon, which is how the tests tell polygons from the
    // turn and the pop standing around them.
    const TElementoPolygon3D* Poligono(int i) { return dynamic_cast<const TElementoPolygon3D*>(m.Elemento(i)); }
    TempFolder dir;
    TObjeto3D m;
};

TEST_F(LectorVRML, TriangleShapeIsOneFanTurnedYUpToZUp) {
    DString error;
    ASSERT_TRUE(LeeMuestra("triangle.wrl", error)) << error.c_str();
    // Three elements are the turn, one polygon and the pop that undoes the turn.
    ASSERT_EQ(m.NumElementos(), 3);
    auto* giro = dynamic_cast<TElementoPushTurn*>(m.Elemento(0));
    ASSERT_NE(giro, nullptr);
    EXPECT_NE(dynamic_cast<TElementoPop*>(m.Elemento(2)), nullptr);
    // Column 1 (the image of VRML's y) is the model's z.
    EXPECT_NEAR(giro->matriz[4], 0.0f, 1e-6);
    // With 0 at index 4 and 1 at index 6, a point (0, 1, 0) comes out with x 0 and z 1.
    EXPECT_NEAR(giro->matriz[6], 1.0f, 1e-6);
    auto* p = Poligono(1);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->puntos.size(), 3u);
    EXPECT_EQ(p->puntos[0], vector3D(1, 2, 3));
    EXPECT_EQ(p->puntos[2], vector3D(7, 8, 9));
    EXPECT_EQ(p->color, TColorIG(153, 153, 153));
    EXPECT_EQ(p->normal, vector3D(0, 0, 1));

    IDCOpenGL ctx(&model_test::Tabla());
    // Emptied after the context is built, so that the counts below hold only what Draw calls.
    model_test::Limpia();
    m.Draw(vector3D(0, 0, 0), ctx, 0, 1, 0, 1, 0);
    EXPECT_EQ(gl_test::G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLE_FAN) + ",3)"), 1);
    // An unmatched push would leave the turn in force for whatever is drawn after the model.
    EXPECT_EQ(gl_test::G().Cuenta("glPushMatrix"), gl_test::G().Cuenta("glPopMatrix"));
}

TEST_F(LectorVRML, IndexedCubeIsOnePolygonThroughItsEightPoints) {
    DString error;
    ASSERT_TRUE(LeeMuestra("cube.wrl", error)) << error.c_str();
    // With the turn and the pop taking two places, only one polygon is left: the cube is not split
    // into its faces.
    ASSERT_EQ(m.NumElementos(), 3);
    EXPECT_EQ(Poligono(1)->puntos.size(), 8u);
    EXPECT_EQ(Poligono(1)->normal, vector3D(0, 1, 0));
}

TEST_F(LectorVRML, TranslationEntryPointAndSkippedNodes) {
    DString error;
    ASSERT_TRUE(LeeMuestra("scene.wrl", error)) << error.c_str();
    EXPECT_EQ(m.puntoEntrada[0], 2.5);
    // 41.3 has no exact binary form, so this equality also demands that the entry point is kept in
    // double precision; a float would differ.
    EXPECT_EQ(m.puntoEntrada[1], 41.3);
    // The DEF shape is skipped; the Transform's child and the later top-level shape both move by 10 on x.
    ASSERT_EQ(m.NumElementos(), 4);
    // Unlike the turn, which is a matrix element, the translation is added to the stored points
    // themselves.
    EXPECT_EQ(Poligono(1)->puntos[0], vector3D(10, 0, 0));
    EXPECT_EQ(Poligono(2)->puntos[1], vector3D(11, 1, 1));
    // The translation stays in the model after its Transform closes, which is why the later shape
    // moves too.
    EXPECT_EQ(m.traslacion, vector3D(10, 0, 0));
}

TEST_F(LectorVRML, ErrorsOfBlocksListsAndFields) {
    // Line breaks and spaces in the texts are part of each case: "point[" and "point" with two
    // spaces before the bracket give different errors. Seven numbers fail because they do not
    // divide into triples.
    const struct {
        const char* texto;
        bool ok;
        const char* error;
        int poligonos;
    } casos[] = {
        {"#VRML V2.0 utf8\nTransform {\ntranslation 1 2 3\n", false, "Syntax error VRML 5", 0},
        {"#VRML V2.0 utf8\nWorldInfo {\n} x\n", false, "Syntax error VRML 4", 0},
        {"#VRML V2.0 utf8\nWorldInfo {\n}\n", false, "Syntax error VRML 3", 0},
        {"#VRML V2.0 utf8\nShape {\ngeometry X {\ncoord C {\npoint [ 1 2 3 4 5 6 7 ]\n}\n}\n}\n", false,
         "Error 2 in Point [...] \r\n", 0},
        {"#VRML V2.0 utf8\nShape {\ngeometry X {\ncoord C {\npunto [ 1 2 3 ]\n}\n}\n}\n", false,
         "Error 1 in Point [...]\r\n", 0},
        {"#VRML V2.0 utf8\nShape {\ngeometry X {\ncoord C {\npoint[1,2,3]\n}\n}\n}\n", false,
         "syntax error 1 in data [\r\n", 0},
        {"#VRML V2.0 utf8\nShape {\ngeometry X {\ncoord C {\npoint  [ 1 2 3 ]\n}\n}\n}\n", false,
         "syntax error 2 in data [\r\n", 0},
        {"#VRML V2.0 utf8\nShape {\ncolour 1\n}\nShape {\n}\n", false, "unknown shape colour", 0},
        {"#VRML V2.0 utf8\nShape {\ngeometry X {\nsize 1\n}\n}\n", false, "unknown geometry size", 0},
        {"#VRML V2.0 utf8\nShape {\nappearance A {\nshininess 1\n}\n}\n", false, "unknown appearance shininess", 0},
        {"#VRML V2.0 utf8\nShape {\nappearance A {\ntexture T {\nurl image.png\n}\n}\n}\n", false,
         "Texture string not found", 0},
        // A Shape whose brace stands on the next line is empty; its fields are read as skipped statements.
        {"#VRML V2.0 utf8\nShape\n{\ngeometry X {\ncoord C {\npoint [ 1 2 3 ]\n}\n}\n}\n", true, "", 1},
        // Without a header line the first statement is lost.
        {"Shape {\ngeometry X {\ncoord C {\npoint [ 1 2 3 ]\n}\n}\n}\n", true, "", 0},
        // A broken block inside a Shape ends that Shape only; the end of the file then clears the text.
        {"#VRML V2.0 utf8\nShape {\ngeometry X {\n[\n}\n}\n]\n", true, "", 1},
    };
    // All cases share one model, so a read must also drop the polygons of the one before: the text
    // without a header expects 0 right after a case that left 1.
    for (const auto& c : casos) {
        DString error;
        EXPECT_EQ(Lee(c.texto, error), c.ok) << c.texto;
        EXPECT_STREQ(error.c_str(), c.error) << c.texto;
        int poligonos = 0;
        // The whole list is walked because the turn and the pop are elements too and must not be
        // counted.
        for (int i = 0; i < m.NumElementos(); ++i)
            if (Poligono(i)) ++poligonos;
        EXPECT_EQ(poligonos, c.poligonos) << c.texto;
    }
}

TEST_F(LectorVRML, TextureNamedByUrlIsLoadedAgainstTheFile) {
    DString error;
    m.cargaTexturas = 0; // named only
    ASSERT_TRUE(Lee("#VRML V2.0 utf8\nShape {\nappearance A {\ntexture T {\nurl \"img/t.png\"\n}\n}\ngeometry X {\n"
                    "coord C {\npoint [ 0 0 0, 1 0 0, 1 1 0 ]\n}\ntexCoord C {\npoint [ 0 0, 1,0 1 1 ]\n}\n}\n}\n",
                    error))
        << error.c_str();
    auto* p = Poligono(1);
    ASSERT_NE(p->textura, nullptr);
    // The relative url is resolved against the folder of the VRML file, not the working directory.
    EXPECT_TRUE(CDString(p->textura->nombre.nom_total()).EndsWith("/img/t.png"));
    // Three points with two coordinates each, stored flat; commas and spaces separate the numbers
    // alike.
    EXPECT_EQ(p->texCoords.size(), 6u);
    m.cargaTexturas = 1;
    // With loading switched on, an image that cannot be found fails the whole read. The shape has
    // no geometry, so the texture alone is at stake.
    EXPECT_FALSE(Lee("#VRML V2.0 utf8\nShape {\nappearance A {\ntexture T {\nurl \"missing.png\"\n}\n}\n}\n", error));
    EXPECT_FALSE(error.is_null());
}

TEST_F(LectorVRML, KmlOnlyChecksTheFileOpens) {
    // Starts non-empty to show that a successful read clears the text.
    DString error("x");
    const std::string ruta = dir.Path("model.kml");
    Spit(ruta, "<kml/>");
    // A marker element: a VRML read would replace the list, whereas the KML read must leave this
    // one in place.
    m.Anyade(std::make_unique<TElementoPop>(&m));
    EXPECT_TRUE(m.Lee(TStringNomFitx(ruta.c_str()), error));
    EXPECT_TRUE(error.is_null());
    EXPECT_EQ(m.NumElementos(), 1); // left unchanged
    EXPECT_FALSE(m.Lee(TStringNomFitx(dir.Path("missing.KML").c_str()), error));
    EXPECT_FALSE(error.is_null());
}

TEST_F(LectorVRML, DamagedFilesEndWithoutACrash) {
    const std::string largo(19999, '{');
    const std::string textos[] = {
        "#VRML\nShape { geometry X { coord C { point [ 1e999 nan \"2 3\" ] } } }\n",
        "#VRML\nShape {\n\"{{{{\n",
        "#VRML\nTransform {\nchildren [\nShape {\ngeometry X {\ncoord C {\npoint [ 1 2 3 ]\n}\n}\n}\n",
        "#VRML\nA " + largo + "\n",
        "#VRML\n]]]]\n}}}}\nShape {\n}\n",
    };
    for (const auto& t : textos) {
        DString error;
        Lee(t, error); // any result; no crash, the model consistent
        // A new model has no elements, so the first text already proves that a damaged file still
        // yields some. The message is cut to 40 characters because one text holds 19999 braces.
        EXPECT_GE(m.NumElementos(), 1) << t.substr(0, 40);
    }
}

} // namespace
