// The profile panel under the map: preferred height, zoom steps, the zoomed window, the render throttles on
// a stepped monotonic clock, the mobile's marker and the failed copy.
#include "charts/profile_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "graphics/idc.h"
#include "model/dataset/file_collection.h"
#include "model/elements/element_root.h"
#include "profile_fixtures.h"
#include "test_support/data_set_double.h"
#include "tracks/route.h"

namespace {

using namespace profile_test;

// Clock time in milliseconds. RelojPrueba returns it and only then adds g_pasoPorLlamada, so with
// a step of 0 time stands still until a test moves it.
int64_t g_ahora = 0;
int64_t g_pasoPorLlamada = 0;
int64_t RelojPrueba() {
    const int64_t t = g_ahora;
    g_ahora += g_pasoPorLlamada;
    return t;
}
// Progress reported for whichever mobile is asked about. SetUp puts it back to -1, so a position
// set by one test does not reach the next.
float g_progreso = -1.0f;
float ProgresoPrueba(const TDatosMovilMovingMap&) {
    return g_progreso;
}

// A white screen the panel is painted into.
struct Pantalla {
    TDibIGrasterizable bmp;
    IDC dc;
    int w, h;
    // The bitmap has to exist before the context begins painting into it. Clearing goes through
    // the rasterizer and not through dc, which lets a test call Limpia between two paints without
    // ending the context.
    Pantalla(int w_, int h_) : w(w_), h(h_) {
        EXPECT_TRUE(bmp.Crea(w, h));
        Limpia();
        dc.BeginPaint(bmp);
    }
    ~Pantalla() { dc.EndPaint(); }
    void Limpia() { bmp.GetRasterizer()->Clear(TColoresIG::F_White()); }
    // Counts over the full height in columns x0 <= x < x1, a negative x1 meaning the right edge.
    // Colours are compared after reduction to RGB565, so two that differ only in the dropped bits
    // count as equal.
    int Cuenta(TColorIG c, int x0 = 0, int x1 = -1) const {
        const uint16_t p = c.Col16bits_565();
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = std::max(0, x0); x < (x1 < 0 ? w : std::min(w, x1)); ++x)
                n += bmp.GetPixel(x, y).Col16bits_565() == p;
        return n;
    }
};

class ProfileFrame : public ::testing::Test {
protected:
    // The clock and progress hooks are in place before frame.Init, so whatever the frame reads
    // comes from the test's values. The track's altitudes swing between 100 and 300 m.
    void SetUp() override {
        CargaDatums();
        g_ahora = int64_t(1) << 33; // far beyond a 32-bit tick count
        g_pasoPorLlamada = 0;
        g_progreso = -1.0f;
        TFrameGraficasInferior::SetReloj(&RelojPrueba);
        TFrameGraficasInferior::SetProgresoMovil(&ProgresoPrueba);
        Config().ParamX_Graficas = -1;
        track = new TTrack();
        Genera(*track, 4001, 10.0, [](int i) { return 200.0f + 100.0f * std::sin(i / 300.0f); }); // 40 km
        datos.Tracks().Anyade(track, -1, true);
        // The fleet starts with the own mobile; these tests begin without any.
        if (TControlFlota* f = Flota())
            while (f->NumMoviles() > 0)
                f->EliminaMovil(f->Movil(0));
        frame.Init(&datos);
    }
    // The hooks are static and outlive the fixture. Without this, panels in later tests would go
    // on using this file's clock and progress.
    void TearDown() override {
        TFrameGraficasInferior::SetReloj(nullptr);
        TFrameGraficasInferior::SetProgresoMovil(nullptr);
    }
    // Null when the data set's fleet is of another class: SetUp then skips the emptying, and the
    // marker test asserts on it.
    TControlFlota* Flota() { return dynamic_cast<TControlFlota*>(&datos.Flota()); }

    TElementoRaiz raiz;
    // Built from the address of raiz, so it is declared after it. frame comes last and is
    // therefore destroyed while the data set it was given still exists.
    TDatosSinVista datos{&raiz};
    TTrack* track = nullptr; // owned by the data set
    TFrameGraficasInferior_Track frame;
};

// Each step doubles or halves the zoom between 1 and 16. The return value tells whether it
// changed: at a limit the call gives false and leaves the zoom as it was.
TEST_F(ProfileFrame, PreferredHeightAndZoomSteps) {
    EXPECT_EQ(frame.AlturaIdeal(), 60);
    const float dentro[] = {2, 4, 8, 16};
    for (float z : dentro) {
        EXPECT_TRUE(frame.ZoomDins());
        EXPECT_EQ(frame.zoom, z);
    }
    EXPECT_FALSE(frame.ZoomDins());
    EXPECT_EQ(frame.zoom, 16.0f);
    const float fuera[] = {8, 4, 2, 1};
    for (float z : fuera) {
        EXPECT_TRUE(frame.ZoomFora());
        EXPECT_EQ(frame.zoom, z);
    }
    EXPECT_FALSE(frame.ZoomFora());
    EXPECT_EQ(frame.zoom, 1.0f);
}

// The window is longitud / zoom wide and centred on posicion, then shifted as a whole if it sticks
// out. With 40000 at zoom 4 the half width is 5000: position 1000 gives -4000 to 6000, which moves
// to 0 to 10000 and sets inicio.
TEST(ProfileFrameWindow, WindowIsPushedInsideTheElement) {
    struct Caso {
        float longitud, posicion, zoom, a, b;
        bool inicio, final_;
    } casos[] = {
        {40000, 10000, 4, 5000, 15000, false, false},
        {40000, 1000, 4, 0, 10000, true, false},
        {40000, 10000, 2, 0, 20000, false, false}, // touching the start is not pushing
        // 1197.6 past the end moves back by 1197 whole units.
        {12345.6f, 12000, 4, 12000 - 1543.2f - 1197, 12000 + 1543.2f - 1197, false, true},
    };
    for (const Caso& c : casos) {
        float a = 0, b = 0;
        bool inicio = false, fin = false;
        TFrameGraficasInferior::Ventana_Zoom(c.longitud, c.posicion, c.zoom, a, b, inicio, fin);
        EXPECT_NEAR(a, c.a, 0.01) << c.posicion;
        EXPECT_NEAR(b, c.b, 0.01) << c.posicion;
        EXPECT_EQ(inicio, c.inicio) << c.posicion;
        EXPECT_EQ(fin, c.final_) << c.posicion;
    }
    float a = 0, b = 0;
    bool inicio = false, fin = false;
    TFrameGraficasInferior::Ventana_Zoom(12345.6f, 12000, 4, a, b, inicio, fin);
    // The unshifted end is 13543.2, and moving back 1197 leaves b at 12346.2, still 0.6 past the
    // element. The check is that the shift is a whole number, not that b equals the length.
    const float desplazamiento = (12000 + 1543.2f) - b;
    EXPECT_NEAR(desplazamiento, std::round(desplazamiento), 0.01);
}

TEST_F(ProfileFrame, WithoutAMobileTheZoomedWindowIsCentredAt10000) {
    Pantalla p(800, 60);
    frame.ZoomDins();
    frame.ZoomDins(); // 4
    frame.Repinta(p.dc, TRectIG(0, 0, 800, 60), false, 1.0f);
    ASSERT_TRUE(frame.grafica);
    // The rendered graph was copied in: the panel's blue fill, no failure diagonal.
    EXPECT_GT(p.Cuenta(TColorIG(0xFF0000u)), 800 * 10);
    EXPECT_EQ(p.Cuenta(TColoresIG::F_LtRed()), 0);
    EXPECT_EQ(frame.posicion, TFrameGraficasInferior::kPosicionSinMovil);
    EXPECT_FALSE(frame.alInicio);
    EXPECT_FALSE(frame.alFinal);
    // A quarter of the track around 10000 m, to within a point (10 m) at either end.
    const float L = track->Longitud_Total();
    // The 40 km are nominal: P takes 80000 m per degree, while a degree of longitude at 46 N is
    // nearer 77.5 km. The expectations therefore use the measured length.
    ASSERT_GT(L, 30000.0f);
    EXPECT_NEAR(frame.grafica->ejeX.desplazamiento, 10000.0f - L / 8, 10.0f);
    EXPECT_NEAR(frame.grafica->ejeX.rango, L / 4, 20.0f);
    // Back at zoom 1 the painter spans the whole track.
    frame.ZoomFora();
    frame.ZoomFora();
    // No Repinta comes between the zoom steps and these checks, so zooming by itself has to bring
    // the graph up to date.
    EXPECT_EQ(frame.grafica->ventanaX, nullptr);
    EXPECT_NEAR(frame.grafica->ejeX.rango, track->Longitud_Total(), 0.5f);
}

TEST_F(ProfileFrame, GrowingTrackRendersAtMostEveryNineSeconds) {
    Pantalla p(400, 60);
    const TRectIG r(0, 0, 400, 60);
    frame.Repinta(p.dc, r, false, 1.0f);
    ASSERT_TRUE(frame.pintado);
    const int64_t primero = frame.ultimoPintado;
    // Starting at index 4001 continues distance and time right after the last point, 4000, so the
    // track grows from 4001 to 4011 points.
    Genera(
        *track, 10, 10.0, [](int) { return 250.0f; }, 4001);
    g_ahora += 5000;
    frame.Repinta(p.dc, r, false, 1.0f);
    EXPECT_EQ(frame.ultimoPintado, primero) << "5 s after the last rebuild";
    g_ahora += 4500;
    frame.Repinta(p.dc, r, false, 1.0f);
    EXPECT_EQ(frame.ultimoPintado, g_ahora) << "9.5 s after it";
    EXPECT_EQ(frame.puntosTrack, 4011);
    // Nothing new: nothing rendered, however long.
    const int64_t segundo = frame.ultimoPintado;
    g_ahora += 60000;
    frame.Repinta(p.dc, r, false, 1.0f);
    EXPECT_EQ(frame.ultimoPintado, segundo);
}

TEST_F(ProfileFrame, ASlowRenderHoldsTheNextForFiveTimesItsDuration) {
    Pantalla p(400, 60);
    const TRectIG r(0, 0, 400, 60);
    g_pasoPorLlamada = 2000; // every look at the clock takes 2 s: renders last 2 s or more
    frame.Repinta(p.dc, r, false, 1.0f);
    // With the clock still again, the times set below are exactly what the panel reads.
    g_pasoPorLlamada = 0;
    ASSERT_GE(frame.duracionPintado, 2000);
    const int64_t fin = frame.ultimoPintado;
    const int64_t espera = 5 * frame.duracionPintado;
    Genera(
        *track, 10, 10.0, [](int) { return 250.0f; }, 4001);
    // Five durations are at least 10000 ms, so at 9500 only the slow render rule can hold the
    // rebuild back. The assert below confirms that the chosen time lies in that gap.
    g_ahora = fin + 9500; // past the 9 s rule, within five durations
    ASSERT_LT(g_ahora, fin + espera);
    frame.Repinta(p.dc, r, false, 1.0f);
    EXPECT_EQ(frame.ultimoPintado, fin);
    Genera(
        *track, 10, 10.0, [](int) { return 250.0f; }, 4011);
    g_ahora = fin + espera + 9600;
    frame.Repinta(p.dc, r, false, 1.0f);
    EXPECT_EQ(frame.ultimoPintado, g_ahora);
}

// Reaches the marker painting directly.
struct FrameConMarcador : TFrameGraficasInferior_Track {
    using TFrameGraficasInferior::Pinta_Movil;
};

TEST_F(ProfileFrame, MarkerAtPositionZeroButNotOnTheMobilesOwnTrack) {
    TControlFlota* flota = Flota();
    ASSERT_NE(flota, nullptr);
    // SetUp emptied the fleet, so the own mobile created here gets index 0.
    flota->CreaMovilPropio();
    ASSERT_TRUE(flota->SetIndiceMovilActual(0));
    TDatosMovilMovingMap* movil = flota->Movil(0);
    ASSERT_NE(movil, nullptr);
    g_progreso = 0.0f;
    Pantalla p(400, 60);
    frame.Repinta(p.dc, TRectIG(0, 0, 400, 60), false, 1.0f);
    ASSERT_EQ(frame.elemento, track); // no live track: the first loaded one
    // Progress 0 does not count as a current position, yet the marker is still drawn there. The
    // two answers differ only at 0; at 350 the position counts as well.
    EXPECT_FALSE(frame.Has_Current_Position());
    // The three columns around x hold 180 pixels, and at least 120 must be light red: a line two
    // pixels wide over the full height.
    const int x = int(frame.grafica->Pixel_X(0.0f));
    EXPECT_GE(p.Cuenta(TColoresIG::F_LtRed(), x - 1, x + 2), 2 * 60) << "the marker line at position 0";
    EXPECT_EQ(p.Cuenta(TColoresIG::F_LtRed(), x + 8), 0);

    g_progreso = 350.0f;
    frame.Repinta(p.dc, TRectIG(0, 0, 400, 60), false, 1.0f);
    EXPECT_TRUE(frame.Has_Current_Position());

    // The shown element being the mobile's own live track: no marker.
    FrameConMarcador f;
    f.Init(&datos);
    f.Repinta(p.dc, TRectIG(0, 0, 400, 60), false, 1.0f);
    ASSERT_EQ(f.elemento, track);
    // Repinta has just drawn a marker at 350, so the screen is cleared to count only what
    // Pinta_Movil draws.
    p.Limpia();
    f.Pinta_Movil(p.dc, TRectIG(0, 0, 400, 60), 100.0f, movil);
    EXPECT_GT(p.Cuenta(TColoresIG::F_LtRed()), 0);
    p.Limpia();
    // The same call with the same position now draws nothing, the only change being that the
    // mobile records into the shown track.
    movil->track_grabacion = track;
    f.Pinta_Movil(p.dc, TRectIG(0, 0, 400, 60), 100.0f, movil);
    EXPECT_EQ(p.Cuenta(TColoresIG::F_LtRed()), 0);
    movil->track_grabacion = nullptr;
}

// The target rectangle is far larger than the 100 x 100 screen, so only the diagonal's corner is
// visible. It falls two rows every three columns, crossing all 100 columns by about row 67, well
// above the 50 pixels asked for.
TEST_F(ProfileFrame, AFailedCopyDrawsTheLightRedDiagonal) {
    Pantalla p(100, 100);
    // No 16-bit bitmap of this size can be made (above the bitmap limit), so nothing can be copied.
    frame.Repinta(p.dc, TRectIG(0, 0, 30000, 20000), false, 1.0f);
    EXPECT_FALSE(frame.pintado);
    EXPECT_GT(p.Cuenta(TColoresIG::F_LtRed()), 50);
}

TEST_F(ProfileFrame, ActiveOnlyWhileTheDataSetHoldsATrackWithAltitudes) {
    EXPECT_TRUE(frame.Activado());
    EXPECT_TRUE(frame.HayRuta());
    // Quita takes the track out without deleting it, so the test frees it afterwards. The frame
    // must not keep the old pointer, hence the check that elemento is null.
    ASSERT_TRUE(datos.Tracks().Quita(track));
    delete track;
    EXPECT_FALSE(frame.Activado());
    EXPECT_EQ(frame.elemento, nullptr);
}

// Recalcula_Ruta_Grafica returns true only when it rebuilt: false without a route, true once one
// appears, false when repeated unchanged, true again after a fourth point.
TEST_F(ProfileFrame, RouteVariantTakesTheFirstRouteAndRebuildsWhenItsPointsChange) {
    TFrameGraficasInferior_Ruta ruta;
    ruta.Init(&datos);
    EXPECT_FALSE(ruta.Recalcula_Ruta_Grafica());
    EXPECT_EQ(ruta.elemento, nullptr);
    auto* r = new TRuta();
    // The route pointer is captured by value, so the same lambda still extends the route after it
    // has been added to the data set.
    auto anyade = [r](double lon) {
        TPuntoCoord c;
        c.De_Doubles(lon, 46.0);
        c.Cambia_Sistema(0, -1);
        r->Anyade_Punto_Ruta(r->Nuevo_Punto(c, "p"));
    };
    for (int i = 0; i < 3; ++i)
        anyade(7.0 + 0.01 * i);
    datos.Rutas().Anyade(r, -1, true);
    EXPECT_TRUE(ruta.Recalcula_Ruta_Grafica());
    EXPECT_EQ(ruta.elemento, r);
    ASSERT_TRUE(ruta.grafica);
    EXPECT_EQ(ruta.grafica->modoX, TVisualizacionX::kDistancia);
    EXPECT_FALSE(ruta.Recalcula_Ruta_Grafica());
    anyade(7.05);
    EXPECT_TRUE(ruta.Recalcula_Ruta_Grafica());
    EXPECT_EQ(ruta.puntosRuta, r->Num_Puntos_Perfil());
}

} // namespace
