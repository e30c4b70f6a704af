// The map's focus under the pointer on the started engine's own viewer: the element map services hand the
// map's last pointer position to the viewer, whose hit test selects the waypoint there (the point taken in
// the coordinates the viewer's mouse handlers use). In a child process, as the engine starts once a process.
#include <gtest/gtest.h>

#include <memory>

#include "app/application/app_window.h"
#include "app/application/sarvik_app.h"
#include "app/navpages/element_map_services.h"
#include "platform/ui_message_queue.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
// This suite runs the program in its own process only, never the built program.
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"

namespace {

// The program's application with its engine window (800 x 480) and the engine started on it; null, with
// the failure reported, when the engine does not start.
std::unique_ptr<TSarvikApp> ArrancaMotorElementMap() {
    auto app = std::make_unique<TSarvikApp>();
    auto* window = new TSarvikEngineWindow(*app, nullptr, "test", "test", 1, 1.0f, 800, 480, -1, -1, 2, "", "");
    app->engine = window;
    app->engine->application = app.get();
    app->engineInterface.Inicializa0();
    app->engineInterface.Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, window->window);
    if (!app->InitEngineInterface()) {
        ADD_FAILURE() << app->lastError.c_str();
        return nullptr;
    }
    return app;
}

TEST(ElementMapOnTheViewer, TheFocusUnderThePointerSelectsTheWaypointThere) {
    app_test::Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    app_test::EnHijo([&] {
        inst.Usa();
        auto app = ArrancaMotorElementMap();
        ASSERT_NE(app, nullptr);
        TVisor_OrvandalDuvari* visor = app->engineInterface.Visor();
        ASSERT_NE(visor, nullptr);
        ASSERT_NE(visor->Datos(), nullptr);
        SetServiciosMapaElemento(nullptr);

        // The view at 1 pixel a metre over Monaco; two waypoints 200 px apart.
        IDC_RazudiRAZ& dc = visor->Contexto();
        dc.width = 800;
        dc.height = 480;
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        TPuntoCoord monaco;
        monaco.De_Doubles(7.4246, 43.7347);
        const auto centra = [&] {
            dc.SetProyeccion(tm);
            dc.CenterOn(monaco, 1.0f);
        };
        centra();
        auto* lista = new TBalizas;
        for (TPointIG p : {TPointIG(300, 200), TPointIG(500, 200)}) {
            auto* b = new TBaliza;
            ASSERT_TRUE(dc.ScreenToGeoD(p.x, p.y, b->punto));
            lista->Inserta(b, -1, false);
        }
        DString error;
        ASSERT_TRUE(visor->Datos()->Anyade_Objeto(lista, error)) << error.c_str();
        // The first refresh fits the view to the data; the test then places the view itself.
        visor->Actu_Rect_Datos(true, nullptr, 0);
        centra();

        const struct {
            TPointIG puntero;
            TElementoGPS* elegido;
        } casos[] = {{{502, 198}, lista->At(1)}, {{300, 200}, lista->At(0)}, {{400, 400}, nullptr}};
        for (const auto& c : casos) {
            app->lastMapPointer = c.puntero;
            ServiciosMapaElemento().FocoEnPuntero(*app);
            EXPECT_EQ(visor->ObjetoSeleccionado(), c.elegido) << c.puntero.x << "," << c.puntero.y;
            EXPECT_EQ(visor->PuntoFoco().x, c.puntero.x);
            EXPECT_EQ(visor->PuntoFoco().y, c.puntero.y);
        }
        app.reset();
    });
}

TEST(ElementMapOnTheViewer, TheRadarBarFollowsTheEnginesAnswerAndTheViewersRecord) {
    app_test::Instalacion inst;
    inst.Ajustes("[General]\r\nUse_Internet_At_Start=0\r\n");
    app_test::EnHijo([&] {
        inst.Usa();
        auto app = ArrancaMotorElementMap();
        ASSERT_NE(app, nullptr);
        TVisor_OrvandalDuvari* visor = app->engineInterface.Visor();
        ASSERT_NE(visor, nullptr);
        SetServiciosMapaElemento(nullptr);

        const struct {
            bool usa;
            const char* tipos;
            int estado;
            bool visible;
        } casos[] = {{false, "", 0, false}, {false, "Fuel", 0, false}, {true, "", 0, true}, {true, "", 19, false}};
        for (const auto& c : casos) {
            Config().UseSpeedGadget_p = c.usa;
            Config().DistToNext_Poi_Types = c.tipos;
            visor->SetEstado(c.estado);
            TRegistroBarraRadar r;
            r.puntero = r.referencia = r.marca = -7;
            EXPECT_EQ(ServiciosMapaElemento().BarraRadar(*app, r), c.visible) << c.usa << c.tipos << c.estado;
            EXPECT_EQ(app->engineInterface.SpeedRadarBar_Visible(), c.visible);
            // The record is the viewer's gadget as the question left it.
            EXPECT_EQ(r.puntero, visor->SpeedGadget().velocidad);
            EXPECT_EQ(r.referencia, visor->SpeedGadget().limite);
            EXPECT_EQ(r.marca, visor->SpeedGadget().limite_radar);
        }
        visor->SetEstado(0);
        app.reset();
    });
}

} // namespace
