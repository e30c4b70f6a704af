// The live position's automatic maps through the registered fix steps: the first processing of the current
// mobile's fix over Monaco loads the indexed Monaco map; a fix far away loads nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/known_folders.h"
#include "test_support/build_paths.h"
#include "gps/live/fleet.h"
#include "live_fixtures.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace fs = std::filesystem;

namespace {

// The maps folder of the test's own with the Monaco map, indexed; the automatic maps on.
class LiveAutomaps : public ::testing::Test {
protected:
    void SetUp() override {
        live_test::Prepara();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.MakeFolder("app").c_str());
        const std::string mapas = tmp.MakeFolder("maps");
        fs::copy_file(std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf", mapas + "/monaco.mpvf");
        maps_antes = Config().Maps2.texto.d_str();
        on_antes = Config().AutomapasON;
        Config().Maps2.texto = mapas.c_str();
        Config().Maps2.Parse(true);
        Config().AutomapasON = true;
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        visor.SetDatos(datos.get());
        visor.Contexto().width = 800.0f;
        visor.Contexto().height = 480.0f;
        visor.Contexto().fixedRect = TRectIG(0, 0, 800, 480);
        visor.Contexto().fixedRectOn = true;
        static_cast<TIndiceMapas&>(datos->Indice()).Carga(nullptr, true);
        flota = dynamic_cast<TControlFlota*>(&datos->Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        datos.reset();
        Config().Maps2.texto = maps_antes.c_str();
        Config().Maps2.Parse(true);
        Config().AutomapasON = on_antes;
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // The fix becomes the current mobile's, processed once as the real-time message does.
    void Fix(double lon, double lat) {
        bool cambiado = false;
        flota->RecibePosicion(0, live_test::Fix(lon, lat, live_test::kT0), cambiado);
        flota->SetIndiceMovilActual(0);
        TElementoGPS* movil = flota->Movil(0);
        ASSERT_NE(movil, nullptr);
        visor.NuevoPuntoGPS(movil, true, true);
    }

    test_support::TempFolder tmp;
    TVisor_OrvandalDuvari visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
    TControlFlota* flota = nullptr;

private:
    DString maps_antes;
    bool on_antes = true;
};

TEST_F(LiveAutomaps, AFixOverMonacoLoadsItsMap) {
    Fix(live_test::kLon0, live_test::kLat0);
    auto& mapas = static_cast<TCjtoCharts&>(datos->Mapas());
    ASSERT_FALSE(mapas.SinMapas());
    EXPECT_NE(mapas.MapaPorNombre("monaco.mpvf"), nullptr);
}

TEST_F(LiveAutomaps, AFixFarAwayLoadsNothing) {
    Fix(2.3522, 48.8566);
    EXPECT_TRUE(datos->Mapas().SinMapas());
}

} // namespace
