// The device paint's view steps (the visible ground over terrain) and the drawing styles the viewer gives
// the tracks and routes of a paint: selected, edited, pointed, navigated, and none while a replay draws
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>

#include "engine/geodesy/datum_table.h"
#include "engine/maps/terrain_fixture.h"
#include "geodesy/projection.h"
#include "gps/live/fleet.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer_test_view.h"

namespace {

using terrain_test::Grados;

// Couples a viewer with a data set of its own, so a test reaches tracks, routes, relief and replay
// through `visor.datos` and the painting through the viewer it derives from.
class VisorVista3D : public TVisor_OrvandalDuvari {
public:
    // The base is complete before `datos` is built, so the data set can be given this viewer's
    // pointer; the viewer learns of the data set in the body, once that exists.
    VisorVista3D() : datos(this) { SetDatos(&datos); }
    TDatos_Orvandal_Duvari datos;
};

// A route of three points through the harbour.
constexpr char kRutaVista3D[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<rte><name>harbour</name>
<rtept lat="43.7330" lon="7.4190"><name>R1</name></rtept>
<rtept lat="43.7352" lon="7.4215"><name>R2</name></rtept>
<rtept lat="43.7360" lon="7.4262"><name>R3</name></rtept>
</rte></gpx>
)";

class Vista3D : public ::testing::Test {
protected:
    // Loads the datum table before a test sets a projection, and gives the viewer's context a size
    // by hand, as it is bound to no window.
    void SetUp() override {
        Carga_Tabla_Datums();
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.BindWindow(nullptr, nullptr);
    }
    // The animation mode lives in the global settings and would carry over into later tests; the
    // replay's element points at a track of this test, so it is dropped while the data set still
    // exists.
    void TearDown() override {
        Config().SetValorDefault("Play", "Modo_Animacion");
        visor.datos.replay.elemento = nullptr;
    }
    // A view on a transverse Mercator through Monaco at 1 pixel per metre.
    static void Vista(IDC_Orvandal& dc) {
        TProyeccion tm;
        tm.Crea_TM(7.42);
        dc.SetProyeccion(tm);
        // The centre lies on the projection's central meridian, 7.42. At 1 pixel per metre the 800
        // x 480 screen covers 800 x 480 m.
        dc.CenterOn(Grados(7.42, 43.74), 1.0f);
    }
    void CargaRelieve() {
        terrain_test::TMonaco monaco;
        auto* relieve = new TRelieve;
        // The height model is moved out of the local fixture, which ends with this method; the
        // relief itself goes on to the data set as a bare pointer and is not deleted here.
        relieve->PonModelo(std::move(monaco.modelo));
        ASSERT_TRUE(visor.datos.Relieves().AnyadeRelieve(relieve, -1));
    }
    // A plan view of the harbour at 4 metres a pixel, where the drive and the route lie.
    static void VistaPuerto(IDC_Orvandal& dc) {
        TProyeccion tm;
        tm.Crea_TM(7.42);
        dc.SetProyeccion(tm);
        // 0.25 pixels per metre makes 800 x 480 pixels cover 3200 x 1920 m. Longitude 7.4226 is
        // midway between the route's ends, 7.4190 and 7.4262.
        dc.CenterOn(Grados(7.4226, 43.737), 0.25f);
    }
    // The 3D view over the terrain, tilted.
    void Vista3DTerreno() {
        IDC_RazudiRAZ& dc = visor.Contexto();
        Vista(dc);
        // Mode and pitch are plain fields, so the camera is updated and the view refreshed after
        // they are set.
        dc.mode = 2;
        dc.pitch = 0.9f;
        dc.UpdateCamera();
        dc.RefreshView();
    }
    // Gives null unless exactly one track is loaded, so callers check the result before they use
    // it.
    TTrack* AbreDrive() {
        const std::string f = std::string(test_support::BuildDataFolder()) + "/demo/monaco_drive.gpx";
        EXPECT_NE(visor.Abre_Archivo_SinThread(f.c_str(), "/norecent /noShowError"), nullptr);
        return visor.datos.Tracks().Count() == 1 ? dynamic_cast<TTrack*>(visor.datos.Tracks()[0]) : nullptr;
    }

    VisorVista3D visor;
    test_support::TempFolder tmp;
};

// ---- The visible ground over terrain ----

TEST_F(Vista3D, TheVisibleGroundOverTerrainIsBoundedByTheElevationsInSight) {
    CargaRelieve();
    Vista3DTerreno();
    IDC_RazudiRAZ& dc = visor.Contexto();
    // The range the elevation models give over the ground in sight.
    ASSERT_TRUE(dc.UpdateVisibleGround());
    // The range starts inverted: if the query left it untouched, the check that the minimum is
    // below the maximum would fail.
    float minimo = FLT_MAX, maximo = -FLT_MAX;
    ASSERT_TRUE(visor.datos.Relieves().RangoAlturas(minimo, maximo, dc.visibleArea));
    ASSERT_LT(minimo, maximo);
    const float camara = float(dc.camera.z);
    EXPECT_TRUE(visor.ActualizaSueloVisible());
    // A takes the highest ground and B the lowest, neither above the camera. With heights from 0
    // to 500 and a camera at 300, A would be 300 and B 0.
    EXPECT_FLOAT_EQ(dc.groundRangeA, std::min(maximo, camara));
    EXPECT_FLOAT_EQ(dc.groundRangeB, std::min(minimo, camara));
}

TEST_F(Vista3D, TheVisibleGroundTakesNoElevationsOutsideTheTerrainViewOrWithoutModels) {
    struct Caso {
        bool relieve;
        int modo;
    };
    // Each case lacks just one condition: the first has the terrain mode but no model, the second
    // a model but mode 1. A new viewer for each keeps one case's relief out of the other.
    for (const Caso c : {Caso{false, 2}, Caso{true, 1}}) {
        VisorVista3D otro;
        IDC_RazudiRAZ& dc = otro.Contexto();
        dc.width = 800;
        dc.height = 480;
        if (c.relieve) {
            terrain_test::TMonaco monaco;
            auto* relieve = new TRelieve;
            relieve->PonModelo(std::move(monaco.modelo));
            ASSERT_TRUE(otro.datos.Relieves().AnyadeRelieve(relieve, -1));
        }
        Vista(dc);
        dc.mode = c.modo;
        dc.pitch = 0.9f;
        dc.UpdateCamera();
        dc.RefreshView();
        // Marker values, written after the refresh so that only the call under test could replace
        // them; it must return true and leave both as they are.
        dc.groundRangeA = dc.groundRangeB = -1234.0f;
        EXPECT_TRUE(otro.ActualizaSueloVisible()) << c.relieve << " " << c.modo;
        EXPECT_FLOAT_EQ(dc.groundRangeA, -1234.0f) << c.relieve << " " << c.modo;
        EXPECT_FLOAT_EQ(dc.groundRangeB, -1234.0f) << c.relieve << " " << c.modo;
    }
}

// ---- Track styles ----

TEST_F(Vista3D, EachTrackTakesTheStyleOfItsPartInTheView) {
    TTrack* drive = AbreDrive();
    ASSERT_NE(drive, nullptr);
    Vista(visor.Contexto());
    auto* flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
    ASSERT_NE(flota, nullptr);
    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        bool editado;
        uint32_t esperado;
    };
    // The expected values are sums of bits: selected gives 5 (4 + 1), edited 13 (8 + 4 + 1), so
    // selecting an edited track adds nothing.
    const Caso casos[] = {
        {"none", [] {}, false, 0},
        {"selected", [&] { visor.SetObjetoSeleccionado(drive, 3, false); }, false, 5},
        {"edited", [] {}, true, 13},
        {"selected and edited", [&] { visor.SetObjetoSeleccionado(drive, 3, false); }, true, 13},
        {"pointed", [&] { visor.SetObjetoSenyalado(drive, int64_t(7)); }, false, 2},
        {"selected in point editing",
         [&] {
             // Here the edited track is passed as null, yet the selection together with the point
             // editing state gives the same 13.
             visor.SetObjetoSeleccionado(drive, 3, false);
             visor.SetEstado(TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
         },
         false, 13},
        {"navigated",
         [&] {
             viewer_test::FixSimulado(*flota, Grados(7.42, 43.74), 1.7e9);
             flota->IniciaNavegacion(drive, 0);
         },
         false, 16},
    };
    for (const Caso& c : casos) {
        // The cases share one viewer, so selection, pointing and state are cleared before each.
        // Navigation is not, which is why its case comes last and is stopped after the loop.
        visor.SetObjetoSeleccionado(nullptr, -1, false);
        visor.SetObjetoSenyalado(nullptr, int64_t(-1));
        visor.SetEstado(0);
        c.prepara();
        EXPECT_EQ(visor.Flags_Estilo_Track(drive, c.editado ? drive : nullptr), c.esperado) << c.nombre;
    }
    flota->ParaNavegacion();
}

TEST_F(Vista3D, AReplayThatDrawsAloneLeavesTheTracksUndrawn) {
    TTrack* drive = AbreDrive();
    ASSERT_NE(drive, nullptr);
    rastertest::DispositivoDe<IDC_RazudiRAZ> pantalla(800, 480, TColorIG(255, 255, 255));
    pantalla.dc.width = 800;
    pantalla.dc.height = 480;
    VistaPuerto(pantalla.dc);
    const uint16_t blanco = TColorIG(255, 255, 255).Col16bits_565();
    struct Caso {
        bool replay;
        int modo_animacion;
        int tracks;
    };
    // Only a replay together with animation mode 1 hides the track; either one alone leaves it
    // drawn.
    for (const Caso c : {Caso{false, 1, 1}, Caso{true, 0, 1}, Caso{true, 1, 0}}) {
        pantalla.img.GetRasterizer()->Clear(TColorIG(255, 255, 255));
        visor.datos.replay.elemento = c.replay ? drive : nullptr;
        Config().Modo_Animacion = c.modo_animacion;
        EXPECT_EQ(visor.Prepara_Pinta_Tracks(pantalla.dc, nullptr, 0), c.tracks) << c.replay << c.modo_animacion;
        // The returned count is checked against the canvas: pixels other than white appear exactly
        // when a track is reported.
        EXPECT_EQ(pantalla.Distintos(blanco) > 0, c.tracks > 0) << c.replay << c.modo_animacion;
    }
}

TEST_F(Vista3D, TheSelectedRouteIsDrawnWider) {
    test_support::Spit(tmp.Path("harbour.gpx"), kRutaVista3D);
    TElementoGPS* ruta = visor.Abre_Archivo_SinThread(tmp.Path("harbour.gpx").c_str(), "/norecent /noShowError");
    ASSERT_NE(ruta, nullptr);
    ASSERT_EQ(visor.datos.Rutas().Count(), 1);
    ruta = visor.datos.Rutas()[0];
    rastertest::DispositivoDe<IDC_RazudiRAZ> pantalla(800, 480, TColorIG(255, 255, 255));
    pantalla.dc.width = 800;
    pantalla.dc.height = 480;
    VistaPuerto(pantalla.dc);
    const uint16_t blanco = TColorIG(255, 255, 255).Col16bits_565();
    // Clears the canvas before each painting, so the count holds one pass only and two passes
    // differ just by the selection.
    auto pintados = [&](TElementoGPS* seleccion) {
        pantalla.img.GetRasterizer()->Clear(TColorIG(255, 255, 255));
        visor.SetObjetoSeleccionado(seleccion, -1, false);
        visor.Pinta_Rutas(pantalla.dc);
        return pantalla.Distintos(blanco);
    };
    // Must be above zero, or the wider drawing would be compared with an empty canvas.
    const int normal = pintados(nullptr);
    ASSERT_GT(normal, 0);
    EXPECT_GT(pintados(ruta), normal);
}

// ---- The setting toggle ----

TEST_F(Vista3D, TheSettingToggleRepaintsOnlyWhenItChangedASetting) {
    // Starts from a known "1", so that a single toggle must leave "0".
    Config().SetValorStr("Mapa", "AntiAliasing", "1");
    struct Caso {
        const char* texto;
        bool repinta;
    };
    // The text is section and key split by a bar. A section alone or an unknown key must ask for
    // no repaint; only the last case changes a setting.
    for (const Caso c : {Caso{"Mapa", false}, Caso{"Mapa|NoSuchKeyAnywhere", false}, Caso{"Mapa|AntiAliasing", true}}) {
        // Only the growth of the request counter matters, so it is read anew before each toggle.
        const int antes = visor.PeticionesRepintado();
        visor.Conmuta_Config(c.texto);
        EXPECT_EQ(visor.PeticionesRepintado() > antes, c.repinta) << c.texto;
    }
    DString valor;
    ASSERT_TRUE(Config().GetValorStr("Mapa", "AntiAliasing", valor));
    EXPECT_STREQ(valor.c_str(), "0");
    Config().SetValorDefault("Mapa", "AntiAliasing");
}

} // namespace
