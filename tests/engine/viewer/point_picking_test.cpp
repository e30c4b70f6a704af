// The viewer's side of picking a point: the selected position from the last pointer-down (forgotten at
// every change of the map window state) or the key cursor, the plan-only states that keep the 3D mode and
// bring it back on the way out, what the picking and showing states set up on the view, and a tap on the
// demonstration map of Monaco.
#include <gtest/gtest.h>

#include "engine/maps/terrain_fixture.h"
#include "engine/viewer/monaco_view.h"
#include "geodesy/projection.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/geocode_results.h"
#include "geodesy/datums.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "viewer/device_viewer.h"

namespace {

using terrain_test::Grados;

class PointPicking : public ::testing::Test {
protected:
    PointPicking() : datos(&visor) {}
    void SetUp() override {
        visor.SetDatos(&datos);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
        boton = int(Config().Mode3Dbutton3);
        preferido = int(Config().Preferred_3Dmode);
        Config().Mode3Dbutton3 = 1;
    }
    void TearDown() override {
        Config().Mode3Dbutton3 = boton;
        Config().Preferred_3Dmode = preferido;
    }
    // A plain view on a transverse Mercator through Monaco at 1 pixel per metre, over Monaco's relief (a view
    // with nothing loaded has no position to pick from).
    void Vista() { ASSERT_TRUE(viewer_test::VistaMonaco(visor, datos)); }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    int boton = 0, preferido = 0;
};

TEST_F(PointPicking, SelectedPositionIsTheLastPointerDownSinceTheStateChanged) {
    Vista();
    TGeoCode g;
    EXPECT_FALSE(visor.GetSelectedPos(g));
    visor.SetEstado(19);
    visor.MouseDown(400, 240, 1, 0);
    ASSERT_TRUE(visor.GetSelectedPos(g));
    EXPECT_LT(g.coord.Distancia(Grados(7.42, 43.74), 1), 2.0);
    // No map gives an address here: the point alone.
    EXPECT_TRUE(g.calle.IsEmpty());
    // A new state forgets the old tap.
    visor.SetEstado(0);
    EXPECT_FALSE(visor.GetSelectedPos(g));
    visor.SetEstado(19);
    EXPECT_FALSE(visor.GetSelectedPos(g));
    visor.MouseDown(500, 240, 1, 0);
    ASSERT_TRUE(visor.GetSelectedPos(g));
    EXPECT_GT(g.coord.Longitud(), 7.42);
}

TEST_F(PointPicking, PlanOnlyStatesKeepTheViewModeAndBringItBack) {
    Vista();
    IDC_RazudiRAZ& dc = visor.Contexto();
    dc.mode = 1;
    visor.SetEstado(19);
    EXPECT_EQ(visor.EstadoWinMapa(), 19);
    EXPECT_EQ(dc.mode, 0);
    EXPECT_EQ(visor.ModoVistaGuardado(), 1);
    // From one plan-only state to another the first mode stays kept.
    visor.SetEstado(24);
    EXPECT_EQ(dc.mode, 0);
    EXPECT_EQ(visor.ModoVistaGuardado(), 1);
    visor.SetEstado(0);
    EXPECT_EQ(dc.mode, 1);
    EXPECT_EQ(visor.ModoVistaGuardado(), -1);
    // Other states leave the view alone.
    visor.SetEstado(18);
    EXPECT_EQ(dc.mode, 1);
    visor.SetEstado(0);
    EXPECT_EQ(dc.mode, 1);
}

TEST_F(PointPicking, PickingAndShowingPanAPlanNorthUpAndLeavingTheShowingIsTheUsersView) {
    Vista();
    IDC_RazudiRAZ& dc = visor.Contexto();
    struct Caso {
        int estado;
        bool panNorte;     // panning off, pan by default, heading 0.01 rad
        int cambiosSalida; // the user-change bits after the return to state 0
    } casos[] = {{19, true, 0}, {20, true, 3}, {24, false, 0}, {18, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        dc.SetHeading(1.0f);
        dc.pitch = 0.5f;
        dc.defaultMode = TZoomScrolls::kModoNinguno;
        dc.SetPanning(true);
        dc.userChanges = 0;
        visor.SetEstado(c.estado);
        if (c.panNorte) {
            EXPECT_FLOAT_EQ(dc.GetHeading(), 0.01f);
            EXPECT_EQ(dc.defaultMode, TZoomScrolls::kModoPan);
            EXPECT_FALSE(dc.IsPanning());
        } else {
            EXPECT_FLOAT_EQ(dc.GetHeading(), 1.0f);
            EXPECT_EQ(dc.defaultMode, TZoomScrolls::kModoNinguno);
        }
        // Every plan-only state looks straight down; others keep the tilt.
        EXPECT_FLOAT_EQ(dc.pitch, c.estado == 18 ? 0.5f : 0.0f);
        EXPECT_EQ(dc.userChanges, 0) << "entering is no change of the user's";
        dc.SetPanning(false);
        visor.SetEstado(0);
        EXPECT_EQ(dc.userChanges, c.cambiosSalida);
    }
}

// Over the demonstration map of Monaco, a tap on a street picks the tapped point with that street's address;
// a tap out at sea picks the point alone.
TEST_F(PointPicking, ATapOnAMonacoStreetGivesItsAddressAndOffTheStreetsThePointAlone) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    Vista();
    const std::string mapa = std::string(test_support::TestDataFolder()) + "/vectormaps/monaco.mpvf";
    ASSERT_NE(visor.Abre_Archivo(mapa.c_str(), nullptr, "/nothread /norecent", 0, -1), nullptr);
    struct Caso {
        double lon, lat;
        const char* calle;
    } casos[] = {
        {7.4275, 43.7399, "Avenue des Spélugues"}, // beside the Casino
        {7.4500, 43.7300, ""},                     // out at sea
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.calle);
        visor.Contexto().CenterOn(Grados(c.lon, c.lat), 1.0f);
        visor.SetEstado(19);
        visor.MouseDown(400, 240, 1, 0);
        TGeoCode g;
        ASSERT_TRUE(visor.GetSelectedPos(g));
        EXPECT_LT(g.coord.Distancia(Grados(c.lon, c.lat), 1), 2.0) << "the tapped point itself";
        EXPECT_STREQ(g.calle.c_str(), c.calle);
        visor.SetEstado(0);
    }
}

} // namespace
