// A 3D model of every drawn kind of element (cube, cone, disc, line, extrusion, revolution and a
// push/pop hierarchy) rendered through Mesa llvmpipe into an off-screen buffer and compared with the
// golden image tests/data/raster/model3d_scene.png (remade with ORVAN_REGEN_GOLDEN=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/model3d.h"
#include "model3d_test_support.h"
#include "opengl_test_support.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using test_support::Spit;
using test_support::TempFolder;

const char* const kEscena = "COLOR=(200,60,40)\n"
                            "CUBE=[-2,1,0]:1:0\n"
                            "COLOR=(40,160,60)\n"
                            "CONE=[0,1,-0.5]:[0,1,0.8]:0.6:0\n"
                            "COLOR=(40,80,200)\n"
                            "DISK=[2,1,0]:[0,0,1]:0.6\n"
                            "COLOR=(0,0,0)\n"
                            "LINEWIDTH=2\n"
                            "LINE=[-3,-0.2,0]:[3,-0.2,0]\n"
                            "COLOR=(220,180,40)\n"
                            "XTRUSION=[-2,-1.5,0]|[-0.3,-0.3,0]:[0.3,-0.3,0]:[0.3,0.3,0]:[-0.3,0.3,0]:[-0.3,-0.3,0]|"
                            "[0,0,-0.5]:1:[0,0,0.5]:0.5\n"
                            "COLOR=(160,60,200)\n"
                            "REVOLUTION=[0,-1.5,-0.5]|[0,-1.5,0.5]|[0.5,-1.5,-0.5]:[0.2,-1.5,0.5]\n"
                            "PUSHTRANS=[2,-1.5,0]\n"
                            "PUSHTURN=[0,0,1]|45\n"
                            "COLOR=(90,90,90)\n"
                            "PRISM=[0,0,0]:[0.8,0.4,0.4]:0\n"
                            "POP\n"
                            "POP\n";

TEST(Model3DScene, LlvmpipeRenderingMatchesTheGoldenImage) {
    const int W = 160, H = 120;
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, W, H);
    TempFolder dir;
    TObjeto3D m;
    DString error;
    ASSERT_TRUE(model_test::LeeTexto(m, dir, "escena.3di", kEscena, error)) << error.c_str();

    const TColorIG blanco(255, 255, 255);
    ctx.Clear(&blanco);
    const TFuncionesOpenGL* gl = ctx.Tabla();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glOrthof(-4, 4, -3, 3, -20, 20);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    m.Draw(vector3D(0, 0, 0), ctx, 0.3f, 1, 0.5f, 1, 0);
    gl->glFinish();

    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    // Tolerance: edges may move by a pixel between Mesa versions, colours by a few 5-6-5 levels.
    goldenimage::CompruebaDoradaGL("model3d_scene", goldenimage::LeeMarcoGL(out, W, H), 0xFFFF);
}

} // namespace
