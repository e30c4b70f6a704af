// The device viewer's paint in timed stages (slow-paint line, surfaces swapped back on every way out,
// content failures logged once), the line test, the full-processor mode, real-time messages, the map
// message, the pointer handlers and the engine interface's scale bar.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "graphics/vector_math.h"
#include "engine/geodesy/datum_table.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"
#include "viewer_test_clock.h"
#include "viewer_test_view.h"

namespace {

// An element whose painting takes a given time on the stepped clock, or fails.
class ElementoLento : public TElementoGPS {
public:
    ElementoLento() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib*, TTElementoGPS_Sels*) override {
        ++pintadas;
        g_tick += duracion;
        if (!fallo.empty()) throw std::runtime_error(fallo);
        TPointIG p;
        if (dc.GeoToScreen(kMonaco, p)) {
            dc.SetBrush(TColorIG(255, 0, 0));
            dc.SetPen(TColorIG(255, 0, 0), 1);
            dc.Rectangle(TRectIG(p.x - 5, p.y - 5, p.x + 5, p.y + 5));
        }
    }
    void Pinta_Drag(IDCcoord&, const TPointIG&, int, int) override { throw std::runtime_error("drag"); }
    uint32_t duracion = 0;
    std::string fallo;
    int pintadas = 0;
};

std::vector<bool> g_cpu100;
void OyeCPU100(void*, bool activo) {
    g_cpu100.push_back(activo);
}

int g_mensajes = 0;
std::string g_ultimo_mensaje;
int Mensaje(void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    ++g_mensajes;
    g_ultimo_mensaje = texto;
    return 1;
}

class DevicePaint : public ::testing::Test {
protected:
    DevicePaint() : datos(&visor), pantalla(800, 480, TColorIG(0, 0, 255)) {}
    void SetUp() override {
        g_tick = 1000;
        g_cpu100.clear();
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(&datos);
        pantalla.dc.width = 800;
        pantalla.dc.height = 480;
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
        lento = new ElementoLento;
        datos.TracksRutas().Inserta(lento);
        visor.CallbacksDevice().cpu100.Set(&OyeCPU100, nullptr);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().SetValorDefault("Vistas", "Use_Inertial_Panning_p2");
    }
    uint16_t Pixel(int x, int y) { return pantalla.at(x, y); }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    rastertest::DispositivoDe<IDC> pantalla;
    ElementoLento* lento = nullptr; // owned by the data set
    test_support::TempFolder tmp;
};

TEST_F(DevicePaint, PaintsTheElementsIntoTheTarget) {
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_EQ(lento->pintadas, 1);
    EXPECT_EQ(Pixel(400, 240), TColorIG(255, 0, 0).Col16bits_565());
    EXPECT_NE(Pixel(100, 100), TColorIG(0, 0, 255).Col16bits_565()); // the background was filled
    EXPECT_TRUE(visor.pintado);
}

TEST_F(DevicePaint, OnlyAPaintOverThreeSecondsWritesTheSlowPaintLine) {
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    lento->duracion = 3000;
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_EQ(log.Text().find("SlowPaints"), std::string::npos);
    lento->duracion = 3001;
    visor.RepintateI(pantalla.dc, nullptr, false);
    const std::string texto = log.Text();
    EXPECT_NE(texto.find("SlowPaints s0,m0,t3001,r0,i0,d0,w0,t0,m0,n0"), std::string::npos) << texto;
    EXPECT_EQ(visor.TiempoEtapa(3), 3001u);
    EXPECT_TRUE(visor.pintado_lento);
}

// A failure after the content paint leaves both contexts with their own surfaces.
TEST_F(DevicePaint, AFailingStageStillSwapsTheSurfacesBack) {
    auto* hdc = pantalla.dc.Obten_hdc();
    auto* propio = visor.Contexto().Obten_hdc();
    visor.SetCapturado(lento);
    EXPECT_THROW(visor.RepintateI(pantalla.dc, nullptr, false), std::runtime_error);
    EXPECT_EQ(pantalla.dc.Obten_hdc(), hdc);
    EXPECT_EQ(visor.Contexto().Obten_hdc(), propio);
    visor.SetCapturado(nullptr);
}

TEST_F(DevicePaint, ContentFailuresAreLoggedOnceAndThePaintGoesOn) {
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    lento->fallo = "bad track";
    visor.RepintateI(pantalla.dc, nullptr, false);
    visor.RepintateI(pantalla.dc, nullptr, false);
    const std::string texto = log.Text();
    const size_t primera = texto.find("bad track");
    ASSERT_NE(primera, std::string::npos);
    EXPECT_EQ(texto.find("bad track", primera + 1), std::string::npos);
    EXPECT_TRUE(visor.pintado);
}

TEST_F(DevicePaint, WithoutAProjectionNothingIsPaintedAndPanningIsKept) {
    visor.Contexto().BorraProyeccion();
    visor.RepintateI(pantalla.dc, nullptr, true);
    EXPECT_EQ(pantalla.Distintos(TColorIG(0, 0, 255).Col16bits_565()), 0);
    EXPECT_FALSE(visor.Contexto().IDCcoord::IsPanning());
}

TEST_F(DevicePaint, TheLineTestPaintsTwoHundredTimesAndLeavesTheTarget) {
    datos.SetCallbackMessageBox(&Mensaje, nullptr);
    g_mensajes = 0;
    auto* hdc = pantalla.dc.Obten_hdc();
    visor.test_lineas = true;
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_EQ(lento->pintadas, 200);
    EXPECT_FALSE(visor.test_lineas);
    EXPECT_EQ(g_mensajes, 1);
    EXPECT_EQ(g_ultimo_mensaje.rfind("Test lines with polygons?\r\n no polygons: t= ", 0), 0u) << g_ultimo_mensaje;
    EXPECT_NE(g_ultimo_mensaje.find("\r\nsi polygons: t= "), std::string::npos);
    EXPECT_EQ(pantalla.dc.Obten_hdc(), hdc);
}

TEST_F(DevicePaint, TurningTheFullProcessorModeOffTwiceKeepsTheFirstEnd) {
    visor.EnciendeCPU100();
    visor.ApagaCPU100(1000);
    g_tick += 300;
    visor.ApagaCPU100(1000);
    EXPECT_EQ(visor.FinCPU100(), 2000u);
    visor.ApagaCPU100(0);
    EXPECT_FALSE(visor.Modo_CPU100());
    EXPECT_EQ(g_cpu100, (std::vector<bool>{true, false}));
}

TEST_F(DevicePaint, TheModeGoesOnWhenTheViewMovesAndOffASecondAfterItRests) {
    Config().Use_Inertial_Panning_p2 = true;
    visor.MouseDown(400, 240, 1, 0);
    for (int i = 1; i <= 5; ++i) {
        g_tick += 10;
        visor.MouseMove(400 + 10 * i, 240, 1, 0);
        bool repinta = false;
        visor.PasoVivo(repinta);
    }
    visor.MouseUp(450, 240, 1);
    EXPECT_EQ(g_cpu100, (std::vector<bool>{true}));
    // The fling decays; then the view rests and the mode ends 1000 ms later.
    uint32_t reposo = 0;
    for (int i = 0; i < 400 && g_cpu100.size() < 2; ++i) {
        g_tick += 10;
        bool repinta = false;
        visor.PasoVivo(repinta);
        if (!visor.Contexto().flinging && reposo == 0) reposo = g_tick;
    }
    ASSERT_EQ(g_cpu100, (std::vector<bool>{true, false}));
    EXPECT_GE(g_tick - reposo, 1000u);
    EXPECT_LE(g_tick - reposo, 1020u);
}

// The live step moves the view's tilt and animated turn by the elapsed time, and ends each where it must.
class DeviceViewStep : public DevicePaint {
protected:
    // One live step after ms milliseconds; answers whether the full-processor mode is still on.
    bool Paso(uint32_t ms) {
        g_tick += ms;
        bool repinta = false;
        visor.PasoVivo(repinta);
        return visor.Modo_CPU100() && visor.FinCPU100() == 0;
    }
};

TEST_F(DeviceViewStep, TheTiltRisesToItsMaximumAndStopsThere) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    dc.mode = 1;
    dc.pitch = 0.0f;
    visor.velocidad_inclinacion = 1.0f;
    visor.EnciendeCPU100();
    EXPECT_TRUE(Paso(500));
    EXPECT_NEAR(dc.pitch, 0.5f, 1e-5f);
    EXPECT_FALSE(Paso(500)) << "the rise ends: the view rests";
    EXPECT_FLOAT_EQ(dc.pitch, 0.95f);
    EXPECT_EQ(visor.velocidad_inclinacion, 0.0f);
    Paso(500);
    EXPECT_FLOAT_EQ(dc.pitch, 0.95f);
    EXPECT_EQ(dc.mode, 1);
}

TEST_F(DeviceViewStep, TheTiltFallsToZeroAndLeavesTheThreeDView) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    dc.mode = 2;
    dc.pitch = 0.3f;
    visor.velocidad_inclinacion = -1.0f;
    visor.EnciendeCPU100();
    EXPECT_TRUE(Paso(200));
    EXPECT_NEAR(dc.pitch, 0.1f, 1e-5f);
    EXPECT_EQ(dc.mode, 2);
    EXPECT_FALSE(Paso(200));
    EXPECT_EQ(dc.pitch, 0.0f);
    EXPECT_EQ(dc.mode, 0) << "down to the plan view";
    EXPECT_EQ(visor.velocidad_inclinacion, 0.0f);
}

// The animated turn runs at 0.05 x 0.01 radian a millisecond and ends exactly on its target, both ways.
TEST_F(DeviceViewStep, AnAnimatedTurnEndsExactlyOnItsTarget) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    for (const float objetivo : {1.0f, -0.7f}) {
        SCOPED_TRACE(objetivo);
        dc.SetHeading(0.0f);
        visor.IniciaGiroAnimado(objetivo);
        ASSERT_NE(visor.PasoGiro(), 0.0f);
        int pasos = 0;
        while (visor.PasoGiro() != 0.0f && pasos < 1000) {
            Paso(30);
            ++pasos;
        }
        EXPECT_EQ(visor.PasoGiro(), 0.0f);
        EXPECT_NEAR(AngleDifference(dc.heading, objetivo), 0.0f, 1e-6f);
        // |target| / 0.0005 ms, within one step of 30 ms.
        EXPECT_NEAR(pasos * 30.0, std::fabs(objetivo) / 0.0005, 31.0);
    }
}

TEST_F(DevicePaint, ARealTimeMessageClearsTheCommandFlagThirtySecondsOn) {
    TTempsUTC hace;
    hace.Set_Ahora();
    TTempsUTC reciente = hace + TDifTemps(-29.0);
    visor.MarcaComanda(&reciente);
    visor.MsgTiempoReal(0, 0);
    EXPECT_TRUE(visor.ComandaVista());
    TTempsUTC antigua = hace + TDifTemps(-31.0);
    visor.MarcaComanda(&antigua);
    visor.MsgTiempoReal(0, 0);
    EXPECT_FALSE(visor.ComandaVista());
}

TEST_F(DevicePaint, TheMapMessageShowsForThreeSeconds) {
    visor.SetMensajeMapa("hello", kMonaco);
    EXPECT_TRUE(visor.MensajeMapaVisible());
    g_tick += 3000;
    EXPECT_TRUE(visor.MensajeMapaVisible());
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_EQ(Pixel(402, 242), TColorIG(255, 255, 0).Col16bits_565());
    g_tick += 1;
    EXPECT_FALSE(visor.MensajeMapaVisible());
}

TEST_F(DevicePaint, ReleasesWithinTheToleranceAreClicks) {
    struct Caso {
        int estado;
        int dx;
        bool click;
    } casos[] = {{0, 10, true}, {0, 11, false}, {1, 8, true}, {1, 9, false}};
    for (const Caso& c : casos) {
        visor.TVisor_Orvandal_Comun::SetEstado(c.estado);
        const int antes = visor.Clicks();
        visor.MouseDown(300, 200, 1, 0);
        visor.MouseMove(300 + c.dx, 200, 1, 0);
        visor.MouseUp(300 + c.dx, 200, 1);
        EXPECT_EQ(visor.Clicks() - antes, c.click ? 1 : 0) << c.estado << " " << c.dx;
    }
    // An up without a down is ignored.
    const int antes = visor.Clicks();
    visor.MouseUp(300, 200, 1);
    EXPECT_EQ(visor.Clicks(), antes);
}

TEST_F(DevicePaint, ADoubleClickZoomsInAtItsPoint) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    TPuntoCoord bajo;
    ASSERT_TRUE(dc.ScreenToGeo(TPointIG(600, 120), bajo));
    visor.MouseDblClick(600, 120);
    EXPECT_NEAR(dc.GetScale(), 1.0 / 0.65, 2e-3);
    double x, y;
    ASSERT_TRUE(dc.GeoToScreenReal(bajo, x, y));
    EXPECT_NEAR(x, 600.0, 1.0);
    EXPECT_NEAR(y, 120.0, 1.0);
}

} // namespace
