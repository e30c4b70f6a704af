// The 3DI model reader: commands, macros, field counts, error texts with their line numbers, textures,
// and damaged files that must end with a message, the elements read so far kept.
#include <gtest/gtest.h>

#include <string>

#include "graphics/dib.h"
#include "graphics/model3d.h"
#include "graphics/model3d_elements.h"
#include "model3d_test_support.h"

namespace {

using test_support::Spit;
using test_support::TempFolder;

// Holds one temporary folder and one model for a test. Lee hands the text and the name m.3di to
// the support helper, and the tests then look at the return value, the error text and what is left
// in m. gtest builds a new fixture for each test, but calls to Lee inside one test share m, so
// they also check that a reading does not add to the one before.
class Lector3DI : public ::testing::Test {
protected:
    // The texture state is reached through static functions and outlives the fixture, so it is
    // reset here rather than by building a new model.
    void SetUp() override { IDCOpenGL::ResetTextureState(); }
    // gtest calls TearDown before the fixture's members are destroyed, so m still exists at this
    // point.
    void TearDown() override { IDCOpenGL::DropTextureDeletes(); }
    bool Lee(const std::string& texto, DString& error) { return model_test::LeeTexto(m, dir, "m.3di", texto, error); }
    // ASSERT_TRUE in a void helper leaves only the helper: after a failed write the calling test
    // records the failure and carries on.
    void Imagen(const char* nombre, int w, int h) {
        TDibIG img;
        ASSERT_TRUE(img.Crea(w, h, 24));
        ASSERT_TRUE(img.SaveFile_BMP(TStringNomFitx(dir.Path(nombre).c_str()), nullptr));
    }
    // Declared before m and therefore destroyed after it, so the folder outlives the model read
    // from it.
    TempFolder dir;
    TObjeto3D m;
};

TEST_F(Lector3DI, ErrorTextsAndWhatIsKept) {
    // A bad value can end the reading: in the COLOR row the third line is never reached and one
    // element stays. An unknown command such as FOO is reported but skipped, and the LINE after it
    // still counts.
    const struct {
        const char* texto;
        // Not implied by the error text: wrong XTRUSION and REVOLUTION fields leave a message
        // without a line number, yet the reading returns true.
        bool ok;
        const char* error;
        // Pushes and pops are elements too, so two PUSHTRANS and one POP give 3.
        int elementos;
    } casos[] = {
        {"color=(255,0,0)\nLINE=[0,0,0]:[1,0,0]\n", true, "", 1},
        {"LINE=[0,0,0]:[1,0,0]\nCOLOR=255,0,0\nLINE=[0,0,0]:[1,0,0]\n", false, "2: Error reading color\r\n", 1},
        {"#define P1=[1,0,0]\nLINE=[0,0,0]:P12\n", false, "2: Error reading coord\r\n", 0},
        {"#define A=1=2\n", false, "1: Undefined command:#DEFINE A\r\n", 0},
        {"TRIANGLE=[0,0,0]:[1,0,0]\n", false, "1: More parameter needed in Triangle\r\n", 0},
        {"TRIANGLE=[0,0,0]:[1,0,0]:[0,1]\n", false, "1: Error reading coord\r\n", 0},
        {"PRISM=[0,0,0]:[1,2,3]\n", false, "1: Error reading Prism\r\n", 0},
        {"PRISM=[0,0,0]:[1,2,3]:\n", false, "1: Error reading Prism\r\n", 0},
        {"PRISM=[0,0,0]:[1,2,3]:0\n", true, "", 1},
        {"POP\n", false, "1: Error invalid POP command\r\n", 0},
        {"pop\nLINE=[0,0,0]:[1,0,0]\n", false, "1: '=' needed in line pop\r\n", 1},
        {"PUSHTRANS=[1,0,0]\nPUSHTRANS=[0,1,0]\nPOP\n", false, "POPs needed!", 3},
        {"; a comment\n\n   ; another\nFOO=1\nLINE=[0,0,0]:[1,0,0]\n", false, "4: Undefined command:FOO\r\n", 1},
        {"LINE=[0,0,0]:[1,0,0]\r\nVOID\r\nLINE=[0,0,0]:[1,0,0]\r\n", true, "", 1},
        {"PUSHTURN=[0,0,1]\n", false, "1: Error PUSHTURN command\r\n", 0},
        {"XTRUSION=[0,0,0]|[0,0,0]\nLINE=[0,0,0]:[1,0,0]\n", true, "XTRUSION: Needs three fields separated by | \r\n",
         1},
        {"XTRUSION=[0,0,0]|[0,0,0]|[0,0,0]:1:[1,0,0]:1\n", true, "Error reading POLYLINE \r\n", 0},
        {"XTRUSION=[0,0,0]|[0,0,0]:[1,0,0]|[0,0,0]:1\n", true, "Error reading POLYLINE Number \r\n", 0},
        {"REVOLUTION=[0,0,0]|[0,0,1]|[1,0,0]\n", true, "Error reading POLYLINE \r\n", 0},
        {"REVOLUTION=[0,0,0]|[0,0,1]\n", true, "REVOLUTION: Needs three fields separated by | \r\n", 0},
        {"CONE=[0,0,0]:[0,0,1]:1:0\nCYLINDER=[0,0,0]:[0,0,1]:1\nSPHERE=[0,0,0]:1\nDISK=[0,0,0]:[0,0,1]:1\n", true, "",
         4},
        {"LINE=[0,0,0]:[1,0,0\nLINE=[0,0,0]:[1,0,0]\n", true, "", 2}, // the value is cut at its first "]" only
        {"LINE=(0,0,0):[1,0,0]\nLINE=[0,0,0]:[1,0,0]\n", false, "1: Error reading coord\r\n", 0},
        {"LINE=[nan,1e999,-1e999]:[1,0,0]\n", true, "", 1},
        {"LINEWIDTH=1e300\nSCALE=nan\nLINE=[0,0,0]:[1,0,0]\n", true, "", 1},
    };
    for (const auto& c : casos) {
        DString error;
        EXPECT_EQ(Lee(c.texto, error), c.ok) << c.texto;
        EXPECT_STREQ(error.c_str(), c.error) << c.texto;
        // The rows share m, so a count would come out too high if elements of the previous row
        // survived.
        EXPECT_EQ(m.NumElementos(), c.elementos) << c.texto;
    }
}

TEST_F(Lector3DI, StateGoesWithTheElementsThatFollow) {
    DString error;
    ASSERT_TRUE(Lee("COLOR=(256,-1,2)\nLINEWIDTH=3.9\nLINE=[0,0,0]:[1,0,0]\nCOLOR=(0,0,255)\nCENTER=[1,2,3]\n"
                    "RENDER=0\nXORIENTATIONVIEW=5\nLINE=[0,0,0]:[1,0,0]\n",
                    error))
        << error.c_str();
    ASSERT_EQ(m.NumElementos(), 2);
    // Components wrap to eight bits instead of being clamped: 256 becomes 0 and -1 becomes 255.
    EXPECT_EQ(m.Elemento(0)->color.Red(), 0);
    EXPECT_EQ(m.Elemento(0)->color.Green(), 255);
    EXPECT_EQ(m.Elemento(0)->color.Blue(), 2);
    // The fraction is cut off, not rounded: 3.9 gives 3.
    EXPECT_EQ(m.Elemento(0)->lineWidth, 3);
    // Source lines count from 1, and the first LINE stands third, after COLOR and LINEWIDTH.
    EXPECT_EQ(m.Elemento(0)->lineaFuente, 3);
    EXPECT_EQ(m.Elemento(1)->color.Blue(), 255);
    EXPECT_EQ(m.origen, vector3D(1, 2, 3));
    EXPECT_EQ(m.solido, 0);
    // The 5 in the text is stored as 1, so the value acts as a flag.
    EXPECT_EQ(m.xOrientationView, 1);
}

TEST_F(Lector3DI, MacrosReplaceWholeWordsInDefinitionOrder) {
    DString error;
    ASSERT_TRUE(Lee("#define P1=[1,0,0]\n#define Q=P1\n#define P1=[9,9,9]\nLINE=[0,0,0]:Q\nLINE=P1:[0,0,0]\n", error))
        << error.c_str();
    ASSERT_EQ(m.NumElementos(), 2);
    // Q leads to P1 and that to [1,0,0], so a macro may name an earlier one.
    EXPECT_EQ(m.Elemento(0)->puntos[1], vector3D(1, 0, 0));
    EXPECT_EQ(m.Elemento(1)->puntos[0], vector3D(1, 0, 0)); // the first of two equal names wins
}

TEST_F(Lector3DI, MacroExpansionIsCappedAtTheLineLimit) {
    // Each define doubles the one before: M9 holds 10751 characters, two of them pass the limit.
    std::string texto = "LINE=[0,0,0]:[1,0,0]\n#define M0=12345678901234567890\n";
    // Each step turns a length L into 2L + 1, two copies and a space: 20, 41, 83 and so on up to
    // 10751 for M9.
    for (int i = 1; i <= 9; ++i)
        texto += "#define M" + std::to_string(i) + "=M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
    texto += "LINE=[0,0,0]:[2,0,0]\nSCALE=M9 M9\n#define M10=M9 M9\nLINE=[0,0,0]:[3,0,0]\nSCALE=M10\n";
    DString error;
    EXPECT_FALSE(Lee(texto, error));
    EXPECT_STREQ(error.c_str(), "13: Line too long after macro replacement\r\n"
                                "14: Line too long after macro replacement\r\n");
    EXPECT_EQ(m.NumElementos(), 3);
    // M0 to M9; the refused M10 is not stored.
    EXPECT_EQ(m.defines.size(), 10u);
}

TEST_F(Lector3DI, TexturesLoadOnceAndMustBePowersOfTwo) {
    Imagen("t.bmp", 32, 64);
    Imagen("mal.bmp", 100, 64);
    DString error;
    ASSERT_TRUE(Lee("TEXTURET=\"t.bmp\",1,7,0\nQUAD=[0,0,0]:[1,0,0]:[1,1,0]:[0,1,0]\nTEXTURET=t.bmp\n"
                    "TRIANGLE=[0,0,0]:[1,0,0]:[0,1,0]\n",
                    error))
        << error.c_str();
    // The quoted name with parameters and the bare name lead to the same single texture.
    ASSERT_EQ(m.texturas.Cuenta(), 1);
    TTextura3Di* t = m.texturas.Actual();
    // Checked after the second TEXTURET, which carries no parameters, so the 7 given by the first
    // one is still in place.
    EXPECT_EQ(t->parametro, 7);
    EXPECT_EQ(t->flagHandle, 0);
    EXPECT_TRUE(t->handle.blended);
    EXPECT_EQ(m.texturaAlpha, 1);
    EXPECT_EQ(m.Elemento(0)->textura, t);
    EXPECT_EQ(m.Elemento(1)->textura, t);

    EXPECT_FALSE(Lee("LINE=[0,0,0]:[1,0,0]\nTEXTURET=mal.bmp\nLINE=[0,0,0]:[1,0,0]\n", error));
    EXPECT_STREQ(error.c_str(), "2: Texture images must measure 2^n x 2^m:  example 128x128, 256x1024, etc..\r\n");
    EXPECT_EQ(m.NumElementos(), 1);
    EXPECT_FALSE(Lee("TEXTURET=falta.bmp\n", error));
    // The error variable still held the "2: " text of the previous call, so this prefix also shows
    // that a reading replaces old text.
    EXPECT_TRUE(CDString(error.c_str()).StartsWith("1: ")) << error.c_str();
}

TEST_F(Lector3DI, MissingFileGivesTheOpenersMessage) {
    DString error;
    // Calls the model directly, since the fixture's Lee goes through the helper that is given text
    // for the file.
    EXPECT_FALSE(m.Lee(TStringNomFitx(dir.Path("no.3di").c_str()), error));
    EXPECT_FALSE(error.is_null());
}

TEST_F(Lector3DI, DamagedFilesEndWithALineNumberedMessage) {
    // Sized so that the line below has 5 + 19990 + 1 + 4 = 20000 characters. It must fail on its
    // coordinates, not on its length.
    const std::string larga(19990, '[');
    const char* danyados[] = {
        "LINE=[0,0,0]:[1,0,0]\nQUAD=[[[:]]]:::\n",
        "LINE=[0,0,0]:[1,0,0]\nCOLOR=((((\n",
        "LINE=[0,0,0]:[1,0,0]\nCONE=\"[0,0,0]:[0,0,1]:1:0\n",
        "LINE=[0,0,0]:[1,0,0]\nCUBE=[1e308,1e308,1e308]:1e308:0\nLINE=[0,0,0]:\n",
    };
    for (const char* d : danyados) {
        DString error;
        EXPECT_FALSE(Lee(d, error)) << d;
        EXPECT_TRUE(CDString(error.c_str()).StartsWith("2: ") || CDString(error.c_str()).StartsWith("3: "))
            << d << " -> " << error.c_str();
        // Each text opens with a good LINE, which must survive the damage that follows.
        EXPECT_GE(m.NumElementos(), 1) << d;
    }
    DString error;
    EXPECT_FALSE(Lee("LINE=[0,0,0]:[1,0,0]\nLINE=" + larga + ":" + larga.substr(0, 4) + "\n", error));
    EXPECT_STREQ(error.c_str(), "2: Error reading coord\r\n");
    EXPECT_EQ(m.NumElementos(), 1);
}

} // namespace
