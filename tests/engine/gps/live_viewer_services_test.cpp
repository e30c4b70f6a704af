// The viewer's services over the fleet's mobiles: the navigation preview, the check of the current mobile's
// goto waypoint, and the restart of the navigation that the device viewer's list answers ask for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gps/live/fleet.h"
#include "live_fixtures.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint_list.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_callbacks.h"
#include "waypoints/waypoint.h"

namespace {

// The property pages asked for: the element and the mode; the answer the page gives.
struct PaginasPedidas {
    std::vector<std::pair<TElementoGPS*, int>> pedidas;
    int respuesta = 1;
};
PaginasPedidas* g_paginas = nullptr;

int PropiedadesServicios(void*, TElementoGPS* e, int modo, const char*, TFuncEvent*) {
    g_paginas->pedidas.emplace_back(e, modo);
    return g_paginas->respuesta;
}

// A device viewer over its data set with the own mobile at a fix, which is the current mobile.
class LiveViewerServices : public ::testing::Test {
protected:
    LiveViewerServices() : datos(&visor) {}
    void SetUp() override {
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
        bool cambiado = false;
        flota->RecibePosicion(0, live_test::Fix(live_test::kLon0, live_test::kLat0, live_test::kT0), cambiado);
        flota->SetIndiceMovilActual(0);
        movil = flota->Movil(0);
        ASSERT_NE(movil, nullptr);
        g_paginas = &paginas;
        visor.CallbacksDevice().properties.Set(&PropiedadesServicios, nullptr);
    }
    void TearDown() override {
        visor.CallbacksDevice().properties.Set(nullptr, nullptr);
        g_paginas = nullptr;
    }

    PaginasPedidas paginas;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TControlFlota* flota = nullptr;
    TDatosMovilMovingMap* movil = nullptr;
};

// The preview's page shows the current mobile's navigation fields: the mobile is handed to the preview
// element, whose page is asked for in the preview mode; the page's refusal is the answer.
TEST_F(LiveViewerServices, ThePreviewShowsTheCurrentMobilesNavigation) {
    TDatosNavigationPreview& previa = datos.NavigationPreview();
    ASSERT_TRUE(visor.MuestraPrevisualizacion());
    EXPECT_EQ(previa.movil, static_cast<TMovilNavegacion*>(movil));
    ASSERT_EQ(paginas.pedidas.size(), 1u);
    EXPECT_EQ(paginas.pedidas[0].first, &previa);
    EXPECT_EQ(paginas.pedidas[0].second, 8) << "the preview's own page mode";

    paginas.respuesta = 0;
    EXPECT_FALSE(visor.MuestraPrevisualizacion()) << "a page that was not shown";
}

// A goto waypoint that left the data set behind the navigation's back is dropped and logged; one that is
// still loaded, or one the mobile holds itself (the next route point it mirrors), stays.
TEST_F(LiveViewerServices, ADeadGotoWaypointIsDroppedAndLogged) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));

    auto* cargada = new TBaliza();
    cargada->punto.De_Doubles(live_test::kLon0 + 0.002, live_test::kLat0);
    auto* lista = new TBalizas();
    lista->Inserta(cargada, -1, false);
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
    movil->baliza_objetivo = cargada;
    visor.ValidaBalizaGoto();
    EXPECT_EQ(movil->baliza_objetivo, cargada) << "a loaded waypoint is alive";

    movil->baliza_objetivo = &movil->baliza_actual;
    visor.ValidaBalizaGoto();
    EXPECT_EQ(movil->baliza_objetivo, &movil->baliza_actual) << "the mobile's own waypoint is never checked";

    auto suelta = std::make_unique<TBaliza>();
    movil->baliza_objetivo = suelta.get();
    visor.ValidaBalizaGoto();
    EXPECT_EQ(movil->baliza_objetivo, nullptr);
    EXPECT_NE(log.Text().find("movil->BalizaGoto = WRONG!"), std::string::npos) << log.Text();

    visor.ValidaBalizaGoto(); // nothing left to check
    EXPECT_EQ(movil->baliza_objetivo, nullptr);
}

// The restart marks the fleet and lets the own mobile compute its navigation again; without a simulation
// mobile the answer is 0.
TEST_F(LiveViewerServices, RestartingTheNavigationMarksTheFleetAndAnswersTheSimulation) {
    ASSERT_EQ(flota->MovilSimulacion(), nullptr);
    EXPECT_FALSE(flota->navegacion_reiniciada);
    EXPECT_EQ(visor.Reinicia_Navegacion_Flota(), 0);
    EXPECT_TRUE(flota->navegacion_reiniciada);
}

} // namespace
