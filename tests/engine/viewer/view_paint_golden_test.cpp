// The device viewer's whole paint of an 800 x 480 view over Monaco, with the demonstration's drive (a
// track), its places (waypoints) and a route through the harbour, compared pixel for pixel with committed
// golden images (tests/data/raster/view_paint_*.png; ORVAN_REGEN_GOLDEN=1 writes them): the plan view, the
// perspective view and the 3D view painted in software exactly; the 3D view drawn by OpenGL (Mesa
// llvmpipe, off-screen; skipped where no OpenGL ES context can be made) within the library's tolerance.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>
#include <string>

#include "geodesy/datums.h"
#include "graphics/idc.h"
#include "model/dataset/device_data_set.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "graphics/idc_opengl.h"
#include "settings/config.h"
#include "viewer_test_clock.h"
#include "engine/graphics/opengl_test_support.h"
#include "test_support/golden_image.h"

namespace {

void CargaDatums() {
    EXPECT_TRUE(test_support::LoadDatumTable());
}

// A route of five points through the harbour.
constexpr char kRuta[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>harbour</name>
<rtept lat="43.7330" lon="7.4190"><name>R1</name></rtept>
<rtept lat="43.7352" lon="7.4215"><name>R2</name></rtept>
<rtept lat="43.7360" lon="7.4262"><name>R3</name></rtept>
<rtept lat="43.7395" lon="7.4270"><name>R4</name></rtept>
<rtept lat="43.7420" lon="7.4310"><name>R5</name></rtept>
</rte></gpx>
)";

class ViewPaint : public ::testing::Test {
protected:
    ViewPaint() : datos(&visor), pantalla(800, 480, TColorIG(0, 0, 0)) {}
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        CargaDatums();
        visor.SetDatos(&datos);
        pantalla.dc.width = 800;
        pantalla.dc.height = 480;
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        const std::string demo = std::string(test_support::BuildDataFolder()) + "/demo/";
        test_support::Spit(tmp.Path("harbour.gpx"), kRuta);
        for (const std::string& f : {demo + "monaco_drive.gpx", demo + "monaco_pois.gpx", tmp.Path("harbour.gpx")})
            ASSERT_NE(visor.Abre_Archivo_SinThread(f.c_str(), "/norecent /noShowError"), nullptr) << f;
        ASSERT_EQ(datos.Tracks().Count(), 1);
        ASSERT_EQ(datos.Balizas().Count(), 1);
        ASSERT_EQ(datos.Rutas().Count(), 1);
        // A new track takes the next colour of the default sequence, which the tracks opened before in the
        // process have moved on: the drive gets a fixed one.
        auto* drive = dynamic_cast<TTrack*>(datos.Tracks()[0]);
        ASSERT_NE(drive, nullptr);
        drive->color = TColorIG(200, 90, 90);
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        dc.SetProyeccion(tm);
        dc.CenterOn(kMonaco, 0.5f);
    }
    void TearDown() override { GetTickCountAdv_SetSource(nullptr); }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    rastertest::DispositivoDe<IDC> pantalla;
    test_support::TempFolder tmp;
};

TEST_F(ViewPaint, ThePlanViewMatchesItsGoldenImage) {
    visor.RepintateI(pantalla.dc, nullptr, false);
    goldenimage::CompruebaDorada("view_paint_plan", pantalla);
}

TEST_F(ViewPaint, ThePerspectiveViewMatchesItsGoldenImage) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    ASSERT_TRUE(dc.SetCamera(1, kMonaco, kMonaco, 0.0f, 0.9f));
    dc.cameraDistance = 1500.0f;
    dc.ScaleFromDistance();
    dc.UpdateCamera();
    visor.RepintateI(pantalla.dc, nullptr, false);
    goldenimage::CompruebaDorada("view_paint_perspective", pantalla);
}

// The 3D view in software: the files' points carry no altitude, so they lie on the ground; before painting,
// the camera's refresh finds the visible ground and moves the far plane out to it.
TEST_F(ViewPaint, TheThreeDViewInSoftwareMatchesItsGoldenImage) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    ASSERT_TRUE(dc.SetCamera(2, kMonaco, kMonaco, 0.0f, 0.9f));
    dc.cameraDistance = 1500.0f;
    dc.ScaleFromDistance();
    dc.UpdateCamera();
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_GT(dc.farPlane, 1000.0f);
    EXPECT_TRUE(dc.visibleArea.Contiene(kMonaco));
    goldenimage::CompruebaDorada("view_paint_3d_software", pantalla);
}

// A point without an altitude is placed on the ground of the 3D view, not at -9999 m; a real altitude
// still counts. The plan and perspective views place all three alike.
TEST_F(ViewPaint, APointWithoutAltitudeLiesOnTheGroundOfTheThreeDView) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    for (int modo : {0, 1, 2}) {
        ASSERT_TRUE(dc.SetCamera(modo, kMonaco, kMonaco, 0.0f, modo == 0 ? 0.0f : 0.9f));
        dc.cameraDistance = 1500.0f;
        dc.ScaleFromDistance();
        dc.UpdateCamera();
        TPuntoCoord suelo = Punto(7.4266, 43.7367), sin_altitud = suelo, alto = suelo, nan = suelo;
        suelo.altitude = 0.0f;
        sin_altitud.altitude = kAltitudNula;
        alto.altitude = 300.0f;
        nan.altitude = std::numeric_limits<float>::quiet_NaN();
        TPointIG a, b, c, d;
        ASSERT_TRUE(dc.GeoToScreen(suelo, a)) << modo;
        ASSERT_TRUE(dc.GeoToScreen(sin_altitud, b)) << modo;
        ASSERT_TRUE(dc.GeoToScreen(alto, c)) << modo;
        ASSERT_TRUE(dc.GeoToScreen(nan, d)) << modo;
        EXPECT_EQ(a, b) << modo;
        EXPECT_EQ(a, d) << modo;
        if (modo == 2)
            EXPECT_LT(c.y, a.y - 20) << "a point 300 m up shows higher";
        else
            EXPECT_EQ(a, c) << modo;
    }
}

// The commonest colour of a frame: its background.
uint16_t Fondo(const goldenimage::MarcoGL& marco) {
    std::map<uint16_t, int> cuenta;
    for (uint16_t c : marco.px)
        ++cuenta[c];
    uint16_t fondo = 0;
    for (const auto& [c, n] : cuenta)
        if (n > cuenta[fondo]) fondo = c;
    return fondo;
}

// A frame of thin lines and crosses against its golden image (ORVAN_REGEN_GOLDEN=1 rewrites it): every drawn
// pixel of the golden image has a drawn pixel within one pixel in the frame and the other way round, for all
// but a few (rasterizers of other driver versions may place a line's pixel one step aside).
void CompruebaLineasGL(const std::string& nombre, const goldenimage::MarcoGL& marco, uint16_t fondo) {
    std::vector<uint16_t> esperado;
    bool comparar = false;
    goldenimage::LeeDorada(nombre, marco, esperado, comparar);
    if (!comparar) return;
    auto dibujado = [&](const uint16_t* px, int x, int y) { return px[size_t(y) * 800 + size_t(x)] != fondo; };
    auto cerca = [&](const uint16_t* px, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < 800 && y + dy >= 0 && y + dy < 480 && dibujado(px, x + dx, y + dy))
                    return true;
        return false;
    };
    int en_dorada = 0, halladas = 0, en_marco = 0, esperadas = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x) {
            if (dibujado(esperado.data(), x, y)) ++en_dorada, halladas += cerca(marco.px.data(), x, y);
            if (dibujado(marco.px.data(), x, y)) ++en_marco, esperadas += cerca(esperado.data(), x, y);
        }
    // The track, the route and the waypoints (a few thousand pixels), not a blank frame.
    EXPECT_GT(en_dorada, 3000) << nombre;
    EXPECT_GE(halladas, en_dorada * 98 / 100) << nombre;
    EXPECT_GE(esperadas, en_marco * 98 / 100) << nombre;
}

// The squared distance of two RGB565 colours, each field in its own levels.
int Distancia565(uint16_t a, uint16_t b) {
    const int dr = int(a >> 11) - int(b >> 11), dg = int((a >> 5) & 63) - int((b >> 5) & 63),
              db = int(a & 31) - int(b & 31);
    return dr * dr + dg * dg + db * db;
}

// The 3D view drawn by OpenGL with and without fog (the setting "Use_3D_Fog"), each against its golden image:
// the fog turns what lies beyond half the far plane towards the ground colour and leaves the near part of the
// view as it is.
TEST_F(ViewPaint, TheThreeDViewOnOpenGLIsFoggedTowardsTheGroundColour) {
    gl_test::MantenDriver();
    IDC ventana;
    ventana.width = 800;
    ventana.height = 480;
    ventana.paint_mode = IDC::kPaintOpenGLDevice;
    DString error;
    if (!ventana.BeginOpenGL("", error)) GTEST_SKIP() << "no OpenGL ES context: " << error.c_str();
    ventana.SetOpenGLDrawing(true);
    IDC_RazudiRAZ& dc = visor.Contexto();
    // Low over the town, looking across it: the far plane (20 camera heights of ground at the least height,
    // 100 m) is some 2 km away, so that the far part of the drive lies in the fog.
    ASSERT_TRUE(dc.SetCamera(2, kMonaco, kMonaco, 0.0f, 1.35f));
    dc.cameraDistance = 400.0f;
    dc.ScaleFromDistance();
    dc.UpdateCamera();
    auto pinta = [&](bool niebla) {
        Config().Use_3D_Fog = niebla ? 1 : 0;
        visor.RepintateI(ventana, nullptr, false);
        TDibIG leido;
        EXPECT_TRUE(ventana.SavePaintDBuffer(leido, false, 0));
        return goldenimage::LeeMarcoGL(leido, 800, 480);
    };
    const goldenimage::MarcoGL claro = pinta(false);
    const goldenimage::MarcoGL niebla = pinta(true);
    Config().Use_3D_Fog.ResetValor();
    ASSERT_GT(dc.HorizonRow(), -10) << "the horizon is on the screen";
    EXPECT_LT(dc.farPlane, 5000.0f);
    const TFogIG f = dc.NieblaPasada();
    EXPECT_EQ(f.mode, 2);
    EXPECT_EQ(f.color, dc.groundColour);
    EXPECT_DOUBLE_EQ(f.start, 0.5 * double(dc.farPlane));
    EXPECT_DOUBLE_EQ(f.end, double(dc.farPlane));
    const uint16_t fondo = Fondo(claro);
    CompruebaLineasGL("view_paint_3d_clear", claro, fondo);
    CompruebaLineasGL("view_paint_3d_fog", niebla, fondo);
    // Drawn pixels that the fog changed, and how near the ground colour they came.
    const TColorIG g = dc.groundColour;
    const uint16_t suelo = uint16_t(((g.Red() >> 3) << 11) | ((g.Green() >> 2) << 5) | (g.Blue() >> 3));
    // The icons are drawn flat over the view and never fogged: only the lines far off, in the thin band
    // under the horizon, change.
    int cambiados = 0, hacia_suelo = 0, cerca = 0;
    for (size_t i = 0; i < claro.px.size(); ++i) {
        if (claro.px[i] == fondo || claro.px[i] == niebla.px[i]) continue;
        ++cambiados;
        hacia_suelo += Distancia565(niebla.px[i], suelo) < Distancia565(claro.px[i], suelo);
        cerca += int(i / 800) > dc.HorizonRow() + 100;
    }
    EXPECT_GT(cambiados, 50) << "the fog shows on the far part of the view";
    EXPECT_GE(hacia_suelo, cambiados * 9 / 10);
    EXPECT_EQ(cerca, 0) << "the near part of the view is clear";
}

TEST_F(ViewPaint, TheThreeDViewOnOpenGLMatchesItsGoldenImage) {
    // The program's window context with an off-screen OpenGL device of 800 x 480.
    gl_test::MantenDriver();
    IDC ventana;
    ventana.width = 800;
    ventana.height = 480;
    ventana.paint_mode = IDC::kPaintOpenGLDevice;
    DString error;
    if (!ventana.BeginOpenGL("", error)) GTEST_SKIP() << "no OpenGL ES context: " << error.c_str();
    ventana.SetOpenGLDrawing(true);
    IDC_RazudiRAZ& dc = visor.Contexto();
    ASSERT_TRUE(dc.SetCamera(2, kMonaco, kMonaco, 0.0f, 0.9f));
    dc.cameraDistance = 1500.0f;
    dc.ScaleFromDistance();
    dc.UpdateCamera();
    visor.RepintateI(ventana, nullptr, false);
    EXPECT_GT(dc.lineas3D, 0) << "the track went through the OpenGL driver";
    TDibIG leido;
    ASSERT_TRUE(ventana.SavePaintDBuffer(leido, false, 0));
    ASSERT_EQ(leido.Width(), 800);
    const goldenimage::MarcoGL marco = goldenimage::LeeMarcoGL(leido, 800, 480);
    CompruebaLineasGL("view_paint_3d", marco, Fondo(marco));
}

} // namespace
