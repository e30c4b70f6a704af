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
#include "tracks/tracks.h"
#include "vectormaps/geocode_list.h"
#include "viewer/device_viewer.h"
#include "waypoints/photos.h"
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
    // The data's extent gives the view ground to show (what a tap describes and the key cursor needs); the
    // view is put back where it was.
    void ConSuelo() {
        auto* t = new TTrack; // kilometres off the view
        for (const double d : {0.08, 0.09}) {
            TPuntVol v;
            v.punto = Punto(7.4246 + d, 43.7347 + d);
            t->Anyade_Punto(v, -1);
        }
        DString error;
        ASSERT_TRUE(datos.Anyade_Objeto(t, error)) << error.c_str();
        visor.Actu_Rect_Datos(true, nullptr, 0);
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
        ASSERT_FALSE(visor.SinPosicionVista());
    }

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

// A tap describes its point (here by its coordinates) and the description shows there as the map message,
// from the tap for three seconds; the next pointer-down takes it away.
TEST_F(DevicePaint, TheClickInformationShowsAtTheTappedPointForThreeSeconds) {
    ConSuelo();
    Config().Hint_Mode_Coordinates = 1;
    const uint16_t amarillo = TColorIG(255, 255, 0).Col16bits_565();
    visor.MouseDown(300, 200, 1, 0);
    visor.MouseUp(300, 200, 1);
    Config().SetValorDefault("Windows", "Hint_Mode_Coordinates");
    ASSERT_FALSE(visor.TextoClick().IsEmpty());
    g_tick += 3000;
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_EQ(Pixel(302, 202), amarillo) << "the box starts at the tapped point";
    EXPECT_NE(Pixel(296, 196), amarillo);
    g_tick += 1;
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_NE(Pixel(302, 202), amarillo) << "gone after three seconds";
    // A tap restarts it; a pointer-down forgets it.
    visor.MouseDown(300, 200, 1, 0);
    visor.MouseUp(300, 200, 1);
    Config().SetValorDefault("Windows", "Hint_Mode_Coordinates");
    EXPECT_TRUE(visor.MensajeMapaVisible());
    visor.MouseDown(300, 200, 1, 0);
    EXPECT_FALSE(visor.MensajeMapaVisible());
}

// The playback timer takes a message that ran out off the map with one repaint, and only then.
TEST_F(DevicePaint, TheTimerRepaintsOnceWhenTheMapMessageRunsOut) {
    int repintados = 0;
    visor.Contexto().invalidaVentana = [&repintados](bool) { ++repintados; };
    visor.SetMensajeMapa("hello", kMonaco);
    visor.RepintateI(pantalla.dc, nullptr, false);
    visor.Msg_Timer_Play();
    EXPECT_EQ(repintados, 0) << "still showing";
    g_tick += 3001;
    visor.Msg_Timer_Play();
    EXPECT_EQ(repintados, 1);
    visor.Msg_Timer_Play();
    EXPECT_EQ(repintados, 1);
    visor.Contexto().invalidaVentana = nullptr;
}

// The key cursor: grey lines across the whole view through its point and a black square on it.
TEST_F(DevicePaint, TheKeyCursorIsDrawnWhileItShows) {
    const uint16_t gris = TColoresIG::F_Gray().Col16bits_565();
    const uint16_t negro = TColoresIG::F_Black().Col16bits_565();
    ConSuelo();
    visor.Conmuta_Cursor_Teclas();
    ASSERT_TRUE(visor.CursorTeclas().activo);
    for (int i = 0; i < 4; ++i)
        visor.Tecla_Cursor(37, 0, -1); // 20 pixels left, to (380, 240)
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_EQ(Pixel(2, 240), gris);
    EXPECT_EQ(Pixel(797, 240), gris);
    EXPECT_EQ(Pixel(380, 3), gris);
    EXPECT_EQ(Pixel(380, 476), gris);
    for (const TPointIG p : {TPointIG(379, 239), TPointIG(381, 241), TPointIG(380, 240)})
        EXPECT_EQ(Pixel(p.x, p.y), negro) << p.x << "," << p.y;
    EXPECT_NE(Pixel(382, 242), negro);
    visor.Conmuta_Cursor_Teclas();
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_NE(Pixel(2, 240), gris);
    EXPECT_NE(Pixel(380, 240), negro);
}

// While an address is picked, the pointer-down's map point carries a light red cross, which stays on the
// map point and goes with the state; a tap on the plain map leaves none.
TEST_F(DevicePaint, AnAddressPickMarksThePointerDownWithARedCross) {
    const uint16_t rojo = TColorIG(255, 128, 128).Col16bits_565();
    visor.MouseDown(300, 200, 1, 0);
    visor.MouseUp(300, 200, 1);
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_NE(Pixel(306, 200), rojo);
    visor.SetEstado(19);
    visor.MouseDown(300, 200, 1, 0);
    visor.MouseUp(300, 200, 1);
    visor.RepintateI(pantalla.dc, nullptr, false);
    for (const TPointIG p : {TPointIG(306, 200), TPointIG(292, 200), TPointIG(300, 194), TPointIG(300, 208)})
        EXPECT_EQ(Pixel(p.x, p.y), rojo) << p.x << "," << p.y;
    EXPECT_NE(Pixel(306, 206), rojo);
    visor.SetEstado(0);
    visor.RepintateI(pantalla.dc, nullptr, false);
    EXPECT_NE(Pixel(306, 200), rojo);
}

// The fleet's saved destinations are drawn over the data elements, each its symbol centred on its place.
TEST_F(DevicePaint, TheSavedDestinationsAreDrawnOnTheMap) {
    TListaGeoCodes* destinos = datos.Flota().GetListaFavoritos(0);
    ASSERT_NE(destinos, nullptr);
    TDibIG simbolo;
    ASSERT_TRUE(simbolo.Crea(8, -8, 24));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            simbolo.SetPixel(x, y, TColorIG(0, 128, 0), 255);
    auto* casa = new TGeoCode;
    ASSERT_TRUE(visor.Contexto().ScreenToGeo(TPointIG(200, 100), casa->coord));
    casa->icono = &simbolo;
    casa->icono_buscado = true;
    destinos->lista.Inserta(casa);
    visor.RepintateI(pantalla.dc, nullptr, false);
    destinos->lista.Elimina(destinos->lista.Count() - 1);
    const uint16_t verde = TColorIG(0, 128, 0).Col16bits_565();
    EXPECT_EQ(Pixel(197, 97), verde);
    EXPECT_EQ(Pixel(202, 102), verde);
    EXPECT_NE(Pixel(206, 100), verde);
}

// A photo of the data set's photo set is drawn as its thumbnail centred on its place.
TEST_F(DevicePaint, ThePhotosAreDrawnOnTheMap) {
    auto* fotos = dynamic_cast<TCjtoFotos*>(datos.Fotos());
    ASSERT_NE(fotos, nullptr);
    auto* foto = new TFoto;
    ASSERT_TRUE(visor.Contexto().ScreenToGeo(TPointIG(600, 300), foto->posicion));
    ASSERT_TRUE(foto->miniatura.Crea(40, -30, 24));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            foto->miniatura.SetPixel(x, y, TColorIG(0, 128, 0), 255);
    ASSERT_TRUE(fotos->Anyade_Foto(foto));
    visor.RepintateI(pantalla.dc, nullptr, false);
    const uint16_t verde = TColorIG(0, 128, 0).Col16bits_565();
    EXPECT_EQ(Pixel(600, 300), verde);
    EXPECT_EQ(Pixel(585, 290), verde);
    EXPECT_NE(Pixel(625, 300), verde);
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
