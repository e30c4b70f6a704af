// The view probe's rebuilding of a saved map view (tools/view_probe/saved_view.h): the viewer saves its view
// to a workspace as the program does at its end, the workspace goes through its file, and a fresh context
// fitted to it must put points where the viewer showed them, turned views too. Views its corners cannot fix are
// refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../../../tools/view_probe/saved_view.h"
#include "model/dataset/device_data_set.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/engine_hooks.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"

namespace {

struct VistaProbeCaso {
    const char* nombre;
    double lon, lat;
    float escala; // pixels per metre
    TRectIG rect; // the drawing rectangle in the window
    float rumbo;  // the view's heading (the follow turns it course up)
};

// The demonstration's zoom and the ones around it, centred over the town and off it, on the map page's
// frame below the program's 48-pixel title bar and on a whole window.
const VistaProbeCaso kVistasProbe[] = {
    {"town_map_page", 7.4236, 43.7350, 0.18f, TRectIG(0, 48, 800, 480), 0.0f},
    {"town_whole_window", 7.4236, 43.7350, 0.28f, TRectIG(0, 0, 800, 480), 0.0f},
    {"harbour_close", 7.4250, 43.7360, 2.0f, TRectIG(0, 48, 800, 480), 0.0f},
    {"coast_far", 7.4100, 43.7250, 0.04f, TRectIG(0, 48, 800, 480), 0.0f},
    // Turned views, each quarter of the circle: the saved corners are then other corners of their bounds.
    {"town_turned_east", 7.4236, 43.7350, 0.18f, TRectIG(0, 48, 800, 480), 0.7f},
    {"harbour_turned_south", 7.4250, 43.7360, 2.0f, TRectIG(0, 48, 800, 480), 2.4f},
    {"town_turned_south_west", 7.4236, 43.7350, 0.5f, TRectIG(0, 48, 800, 480), 3.9f},
    {"town_turned_west", 7.4236, 43.7350, 0.18f, TRectIG(0, 48, 800, 480), 5.5f},
};

class SavedViewProbe : public ::testing::TestWithParam<VistaProbeCaso> {
protected:
    SavedViewProbe() : hooks_(), datos(&visor) {}
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        visor.SetDatos(&datos);
        mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
    }
    // The workspace the viewer's present view saves, written to a file and read back.
    bool GuardaYLee(TEspacioTrabajo& leido) {
        TEspacioTrabajo w;
        if (!visor.Rellena_Vista_Workspace(w)) return false;
        auto* f = new TFitxPerfil;
        f->nom = TStringNomFitx(mapa.c_str());
        w.mapas.Inserta(f);
        const std::string fichero = tmp.Path("default.cjt");
        DString error;
        EXPECT_TRUE(w.Guarda(TStringNomFitx(fichero.c_str()), error)) << error.c_str();
        EXPECT_TRUE(leido.Lee(TStringNomFitx(fichero.c_str()), error)) << error.c_str();
        return error.IsEmpty();
    }

    struct THooks {
        THooks() { ::RegistraHooksMotor(); }
    } hooks_;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    test_support::TempFolder tmp;
    std::string mapa;
};

TEST_P(SavedViewProbe, PointsLandWhereTheViewerShowedThem) {
    const VistaProbeCaso& caso = GetParam();
    TEspacioTrabajo guardado;
    {
        TEspacioTrabajo w;
        auto* f = new TFitxPerfil;
        f->nom = TStringNomFitx(mapa.c_str());
        w.mapas.Inserta(f);
        TProyeccion proyeccion;
        std::string error;
        ASSERT_TRUE(view_probe::ProyeccionDelMapa(w, proyeccion, error)) << error;
        view_probe::PreparaContexto(visor.Contexto(), caso.rect, proyeccion);
    }
    TPuntoCoord centro;
    centro.De_Doubles(caso.lon, caso.lat);
    visor.Contexto().SetHeading(caso.rumbo);
    visor.Contexto().CenterOn(centro, caso.escala);
    ASSERT_TRUE(GuardaYLee(guardado));

    TProyeccion proyeccion;
    std::string error;
    ASSERT_TRUE(view_probe::ProyeccionDelMapa(guardado, proyeccion, error)) << error;
    IDC_RazudiRAZ dc;
    view_probe::PreparaContexto(dc, caso.rect, proyeccion);
    ASSERT_TRUE(view_probe::AjustaVista(dc, guardado, error)) << error;

    // Every point of a grid over the window, and a little beyond it, comes back within a pixel.
    for (int x = -40; x <= 840; x += 110)
        for (int y = -40; y <= 520; y += 70) {
            TPuntoCoord p;
            ASSERT_TRUE(visor.Contexto().ScreenToGeoD(x, y, p));
            double sx = 0, sy = 0;
            ASSERT_TRUE(dc.GeoToScreenReal(p, sx, sy));
            EXPECT_NEAR(sx, x, 1.0) << "at " << x << "," << y;
            EXPECT_NEAR(sy, y, 1.0) << "at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Views, SavedViewProbe, ::testing::ValuesIn(kVistasProbe),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A workspace with a map and a view around Monaco, changed by each case.
struct VistaRechazada {
    const char* nombre;
    void (*cambia)(TEspacioTrabajo&);
    const char* error;
};

const VistaRechazada kVistasRechazadas[] = {
    {"no_view", [](TEspacioTrabajo& w) { w.vista_definida = false; }, "holds no view"},
    {"tilted", [](TEspacioTrabajo& w) { w.angulo_x = 0.3f; }, "tilted or 3D"},
    {"three_d", [](TEspacioTrabajo& w) { w.modo3D = 1; }, "tilted or 3D"},
    // A view 800 pixels wide and 40 tall cannot be 800 x 432 on any plan view.
    {"not_a_plan_view",
     [](TEspacioTrabajo& w) {
         TPuntoCoord a, b;
         a.De_Doubles(7.40, 43.7302);
         b.De_Doubles(7.44, 43.7300);
         w.rect_vista = TRectCoord(a, b);
     },
     "not those of a plan view"},
};

class SavedViewProbeRefusal : public ::testing::TestWithParam<VistaRechazada> {};

TEST_P(SavedViewProbeRefusal, AViewItsCornersDoNotFixIsRefused) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    TEspacioTrabajo w;
    auto* f = new TFitxPerfil;
    f->nom = TStringNomFitx((std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf").c_str());
    w.mapas.Inserta(f);
    TPuntoCoord a, b;
    a.De_Doubles(7.40, 43.75);
    b.De_Doubles(7.44, 43.72);
    w.rect_vista = TRectCoord(a, b);
    w.vista_definida = true;
    GetParam().cambia(w);
    TProyeccion proyeccion;
    std::string error;
    ASSERT_TRUE(view_probe::ProyeccionDelMapa(w, proyeccion, error)) << error;
    IDC_RazudiRAZ dc;
    view_probe::PreparaContexto(dc, TRectIG(0, 48, 800, 480), proyeccion);
    EXPECT_FALSE(view_probe::AjustaVista(dc, w, error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Views, SavedViewProbeRefusal, ::testing::ValuesIn(kVistasRechazadas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(SavedViewProbeMap, AWorkspaceWithoutAReadableMapHasNoProjection) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    TEspacioTrabajo w;
    TProyeccion proyeccion;
    std::string error;
    EXPECT_FALSE(view_probe::ProyeccionDelMapa(w, proyeccion, error));
    EXPECT_EQ(error, "the workspace lists no map");
    test_support::TempFolder tmp;
    const std::string roto = tmp.Path("broken.mpvf");
    FILE* out = std::fopen(roto.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("not a map", out);
    std::fclose(out);
    auto* f = new TFitxPerfil;
    f->nom = TStringNomFitx(roto.c_str());
    w.mapas.Inserta(f);
    EXPECT_FALSE(view_probe::ProyeccionDelMapa(w, proyeccion, error));
    EXPECT_NE(error.find("broken.mpvf"), std::string::npos) << error;
}

} // namespace
