// The 3D view of Monaco's vector map drawn by OpenGL (Mesa llvmpipe, off-screen; skipped where no OpenGL ES
// context can be made): the camera low over the harbour, its ground areas reaching far below the screen, and
// the sky above the horizon left as the sky painter drew it. Golden frame tests/data/raster/view3d_map_gl.png
// (ORVAN_REGEN_GOLDEN=1 writes it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/opengl_test_support.h"
#include "graphics/idc.h"
#include "graphics/idc_opengl.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/golden_image.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"
#include "viewer_test_clock.h"

namespace {

uint16_t A565(TColorIG c) {
    return uint16_t(((c.Red() >> 3) << 11) | ((c.Green() >> 2) << 5) | (c.Blue() >> 3));
}

class View3DMapGL : public ::testing::Test {
protected:
    View3DMapGL() : datos(&visor) {}
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        ASSERT_TRUE(test_support::LoadDatumTable());
        visor.SetDatos(&datos);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        const std::string mapa = std::string(test_support::BuildDataFolder()) + "/maps/monaco.mpvf";
        ASSERT_NE(visor.Abre_Archivo_SinThread(mapa.c_str(), "/norecent /noShowError"), nullptr);
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        dc.SetProyeccion(tm);
        dc.CenterOn(kMonaco, 0.5f);
    }
    void TearDown() override { GetTickCountAdv_SetSource(nullptr); }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

// 400 m from the harbour, looking north-east across it and the sea a little above the water: the sea's area
// runs under the camera, far below the screen. Its points went to the driver as 16-bit integers, so those
// far below wrapped round to far above and the sea was filled up over the sky; cut to the 16-bit range, it
// ends at the horizon.
TEST_F(View3DMapGL, TheSeaUnderTheCameraEndsAtTheHorizon) {
    gl_test::MantenDriver();
    IDC ventana;
    ventana.width = 800;
    ventana.height = 480;
    ventana.paint_mode = IDC::kPaintOpenGLDevice;
    DString error;
    if (!ventana.BeginOpenGL("", error)) GTEST_SKIP() << "no OpenGL ES context: " << error.c_str();
    ventana.SetOpenGLDrawing(true);
    IDC_RazudiRAZ& dc = visor.Contexto();
    ASSERT_TRUE(dc.SetCamera(2, kMonaco, kMonaco, 0.8f, 1.35f));
    dc.cameraDistance = 400.0f;
    dc.ScaleFromDistance();
    dc.UpdateCamera();
    // The map's cells come from its cache: painted until two frames are alike.
    goldenimage::MarcoGL marco, antes;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        g_tick += 1000;
        visor.RepintateI(ventana, nullptr, false);
        TDibIG leido;
        if (!ventana.SavePaintDBuffer(leido, false, 0)) return false;
        marco = goldenimage::LeeMarcoGL(leido, 800, 480);
        const bool igual = marco.px == antes.px;
        antes = marco;
        return igual;
    }));
    const int horizonte = dc.HorizonRow();
    ASSERT_GT(horizonte, 100) << "the horizon is well inside the screen";
    // The sky band is one colour, the ground colour as the driver takes it (bytes over 256).
    const uint16_t cielo = marco.at(0, 0), esperado = A565(dc.groundColour);
    EXPECT_LE(std::abs(int(cielo >> 11) - int(esperado >> 11)), 1);
    EXPECT_LE(std::abs(int((cielo >> 5) & 63) - int((esperado >> 5) & 63)), 1);
    EXPECT_LE(std::abs(int(cielo & 31) - int(esperado & 31)), 1);
    int fuera = 0;
    for (int y = 0; y < horizonte - 5; ++y)
        for (int x = 0; x < 800; ++x)
            fuera += marco.at(x, y) != cielo;
    EXPECT_EQ(fuera, 0) << "pixels above the horizon that are not the sky";
    // Below the horizon the sea and the harbour fill the view down to its bottom row.
    int suelo = 0;
    for (int x = 0; x < 800; ++x)
        suelo += marco.at(x, 479) != cielo && marco.at(x, 479) != A565(TColorIG(255, 255, 255));
    EXPECT_GT(suelo, 400) << "the bottom row shows the map's areas";
    goldenimage::CompruebaDoradaGL("view3d_map_gl", marco, cielo);
}

} // namespace
