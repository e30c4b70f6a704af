// The 3D view of Monaco's vector map drawn by OpenGL (Mesa llvmpipe, off-screen; skipped where no OpenGL ES
// context can be made): the camera low over the harbour, its ground areas reaching far below the screen, and
// the sky above the horizon left as the sky painter drew it; the same view with a track along the line of sight,
// with and without fog. Golden frames tests/data/raster/view3d_map_gl.png, view3d_map_gl_track_clear.png and
// view3d_map_gl_track_fog.png (ORVAN_REGEN_GOLDEN=1 writes them).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/graphics/opengl_test_support.h"
#include "graphics/idc.h"
#include "graphics/idc_opengl.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/golden_image.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"
#include "viewer_test_clock.h"

namespace {

// The camera's heading (radians clockwise from north) and pitch; metres per degree of latitude.
constexpr float kRumbo = 0.8f;
constexpr float kInclinacion = 1.35f;
constexpr double kMetrosPorGradoLat = 111320.0;
constexpr double kRad = 3.14159265358979323846 / 180.0;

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
    void TearDown() override {
        Config().Use_3D_Fog.ResetValor();
        GetTickCountAdv_SetSource(nullptr);
    }
    // Low over the harbour, looking north-east across it and the sea; the frame once the map's cells have
    // come from its cache (two frames alike). False when no OpenGL ES context can be made.
    bool Pinta(IDC& ventana, goldenimage::MarcoGL& marco) {
        ventana.width = 800;
        ventana.height = 480;
        ventana.paint_mode = IDC::kPaintOpenGLDevice;
        DString error;
        if (!ventana.BeginOpenGL("", error)) return false;
        ventana.SetOpenGLDrawing(true);
        IDC_RazudiRAZ& dc = visor.Contexto();
        EXPECT_TRUE(dc.SetCamera(2, kMonaco, kMonaco, kRumbo, kInclinacion));
        dc.cameraDistance = 400.0f;
        dc.ScaleFromDistance();
        dc.UpdateCamera();
        goldenimage::MarcoGL antes;
        EXPECT_TRUE(test_support::WaitUntil([&] {
            g_tick += 1000;
            visor.RepintateI(ventana, nullptr, false);
            TDibIG leido;
            if (!ventana.SavePaintDBuffer(leido, false, 0)) return false;
            marco = goldenimage::LeeMarcoGL(leido, 800, 480);
            const bool igual = marco.px == antes.px;
            antes = marco;
            return igual;
        }));
        return true;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

// 400 m from the harbour, looking north-east across it and the sea a little above the water: the sea's area
// runs under the camera, far below the screen. Its points went to the driver as 16-bit integers, so those
// far below wrapped round to far above and the sea was filled up over the sky; cut to the 16-bit range, it
// ends at the horizon.
TEST_F(View3DMapGL, TheSeaUnderTheCameraEndsAtTheHorizon) {
    gl_test::MantenDriver();
    Config().Use_3D_Fog = 0;
    IDC ventana;
    goldenimage::MarcoGL marco;
    if (!Pinta(ventana, marco)) GTEST_SKIP() << "no OpenGL ES context";
    IDC_RazudiRAZ& dc = visor.Contexto();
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

// A point on the line of sight, metres beyond the camera's target (negative: before it). The camera's heading
// turns the view from north towards the west.
TPuntoCoord EnLaVista(double metros) {
    TPuntoCoord p;
    p.De_Doubles(kMonaco.Longitud() -
                     std::sin(kRumbo) * metros / (kMetrosPorGradoLat * std::cos(kMonaco.Latitud() * kRad)),
                 kMonaco.Latitud() + std::cos(kRumbo) * metros / kMetrosPorGradoLat);
    return p;
}

// The same view in fog (the setting "Use_3D_Fog") with a wide red track on the ground along the line of sight,
// from before the camera's target to beyond the far plane: the part nearer than half the far plane stays as
// it was, the part beyond fades into the ground colour the sky is painted in, the farther the more, and the
// map's areas (drawn flat on the screen, not by the 3D context) keep their colours. From half the far plane to
// the far plane, 20 camera heights away, is the band between about 3 and 6 degrees under the horizon: the
// fog shows on the track's last 15 rows. Golden frames
// tests/data/raster/view3d_map_gl_track_clear.png and view3d_map_gl_track_fog.png.
TEST_F(View3DMapGL, FogFadesTheFarTrackIntoTheSkyAndLeavesTheNearPartClear) {
    gl_test::MantenDriver();
    test_support::TempFolder tmp;
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>far</name><trkseg>\n";
    for (int m = -200; m <= 3000; m += 100) {
        const TPuntoCoord p = EnLaVista(m);
        char linea[96];
        std::snprintf(linea, sizeof linea, "<trkpt lat=\"%.7f\" lon=\"%.7f\"/>\n", p.Latitud(), p.Longitud());
        gpx += linea;
    }
    gpx += "</trkseg></trk></gpx>\n";
    test_support::Spit(tmp.Path("far.gpx"), gpx);
    ASSERT_NE(visor.Abre_Archivo_SinThread(tmp.Path("far.gpx").c_str(), "/norecent /noShowError"), nullptr);
    ASSERT_EQ(datos.Tracks().Count(), 1);
    auto* pista = dynamic_cast<TTrack*>(datos.Tracks()[0]);
    ASSERT_NE(pista, nullptr);
    pista->color = TColorIG(230, 30, 30);
    pista->ancho = 12;

    IDC ventana;
    goldenimage::MarcoGL claro, niebla;
    Config().Use_3D_Fog = 0;
    if (!Pinta(ventana, claro)) GTEST_SKIP() << "no OpenGL ES context";
    Config().Use_3D_Fog = 1;
    ASSERT_TRUE(Pinta(ventana, niebla));
    IDC_RazudiRAZ& dc = visor.Contexto();
    ASSERT_GT(dc.HorizonRow(), 100);
    const uint16_t cielo = A565(dc.groundColour), rojo = A565(pista->color);
    auto distancia = [](uint16_t a, uint16_t b) {
        const int dr = int(a >> 11) - int(b >> 11), dg = int((a >> 5) & 63) - int((b >> 5) & 63),
                  db = int(a & 31) - int(b & 31);
        return dr * dr + dg * dg + db * db;
    };
    // The camera stands this far before its target on the ground; the fog runs from half the far plane to it.
    const double atras = double(dc.cameraDistance) * std::sin(double(kInclinacion));
    const double inicio = 0.5 * double(dc.farPlane), fin = double(dc.farPlane);
    int claros = 0, brumosos = 0, anterior = distancia(rojo, cielo) + 1;
    for (int m = 0; m + atras < fin - 50.0; m += 50) {
        TPointIG q;
        ASSERT_TRUE(dc.GeoToScreen(EnLaVista(m), q));
        const uint16_t a = claro.at(q.x, q.y), b = niebla.at(q.x, q.y);
        EXPECT_EQ(a, rojo) << m << " m: the track without fog";
        const double d = m + atras;
        if (d < inicio - 50.0) {
            EXPECT_EQ(b, a) << d << " m from the camera, nearer than the fog";
            ++claros;
        } else if (d > inicio + 100.0) {
            // A step of at least a few levels towards the sky, and never back towards the track's red.
            EXPECT_LT(distancia(b, cielo) + 9, distancia(a, cielo)) << d << " m from the camera, in the fog";
            EXPECT_LE(distancia(b, cielo), anterior) << d << " m: the farther the foggier";
            anterior = distancia(b, cielo);
            ++brumosos;
        }
    }
    EXPECT_GE(claros, 10);
    EXPECT_GE(brumosos, 10);
    EXPECT_LT(anterior, distancia(rojo, cielo) / 4) << "near the far plane the track is mostly sky";
    // Away from the track the frames are the same: the map's areas are not fogged.
    int cambiados = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            cambiados += (x < 360 || x > 440) && claro.at(x, y) != niebla.at(x, y);
    EXPECT_EQ(cambiados, 0);
    goldenimage::CompruebaDoradaGL("view3d_map_gl_track_clear", claro, cielo);
    goldenimage::CompruebaDoradaGL("view3d_map_gl_track_fog", niebla, cielo);
}

} // namespace
