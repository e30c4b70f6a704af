// The profile chart control and the track graph page: which track the chart follows, the zoom steps of the
// buttons (clicked and held), the tap that sets the pivot, the middle click, the "{H865}" text without a
// track, and the page's tools menu and context menu.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/elements/menu.h"
#include "app/navpages/map_pages.h"
#include "app/navpages/profile_chart.h"
#include "geodesy/datums.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"
#include "test_support/datum_table.h"
#include "tests/app/navpages/map_controls_fixture.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"

namespace {

using mapctl::MapControls;

// Seconds. A float of this size moves in steps of 128, so the times are passed as doubles to keep
// points 5 seconds apart.
constexpr double kT0 = 1.6e9;

// A point that many metres east of a fixed place. At latitude 43.73 a degree of longitude is about
// 80 km, so 25 m become 25 / 80000 = 0.0003125 degrees.
TPuntVol P(double metros, float altitud, double tiempo) {
    TPuntVol p;
    p.punto.De_Doubles(7.42 + metros / 80000.0, 43.73);
    p.punto.altitude = altitud;
    p.tiempo = tiempo;
    return p;
}

class ProfileChart : public MapControls {
protected:
    void SetUp() override {
        MapControls::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the datum table.
        ASSERT_TRUE(test_support::LoadDatumTable());
        // One entry charts one Y axis; the pivot test needs two and sets its own list before it
        // makes a chart.
        Config().Graficas = "6,";
        // A saw tooth of 200 points, 25 m and 5 s apart: the altitude climbs from 20 to 20 + 49 *
        // 3 = 167 and falls back to 20 at points 50, 100 and 150.
        for (int i = 0; i < 200; ++i)
            climb.Anyade_Punto(P(25.0 * i, 20.0f + float(i % 50) * 3.0f, kT0 + 5 * i), -1, true);
        climb.Recalculate(true, true, true, nullptr);
        climb.color = TColorIG(0xB05020u);
        for (int i = 0; i < 40; ++i)
            other.Anyade_Punto(P(50.0 * i, 10.0f + float(i), kT0 + 10 * i), -1, true);
        other.Recalculate(true, true, true, nullptr);
    }
    // A chart control of 300 x 150 in the map page.
    TUserControlGraficas_2011B* Chart(TTrackRutaBase* fixed, int viewMode = 1) {
        auto* c = new TUserControlGraficas_2011B(maptest::App(), fixed, viewMode, 0, nullptr);
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(Map()->FindElementById("boxGadgetVisor2D", false));
        EXPECT_NE(box, nullptr);
        c->Load(engine, Map(), box);
        // Every call puts one more control into the same box. Charts of one test may lie on top of
        // each other, which Frame does not notice, since it paints a single control.
        box->AddChild(c);
        c->SetBounds(0, 0, 300, 150);
        return c;
    }
    std::vector<uint16_t> Frame(TUserControlGraficas_2011B* c) {
        widgettest::Canvas canvas(300, 150);
        // The negated position puts the control's corner at (0, 0) of the canvas. Painting also
        // makes the control take up its track, so several tests call Frame and drop the pixels.
        c->Paint(canvas.device.dc, -c->left, -c->top);
        std::vector<uint16_t> px;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 300; ++x)
                px.push_back(canvas.at(x, y));
        return px;
    }
    TTrack climb, other;
};

TEST_F(ProfileChart, WithoutTrackWritesTheTextCentred) {
    TUserControlGraficas_2011B* c = Chart(nullptr);
    widgettest::Canvas canvas(300, 150);
    c->Paint(canvas.device.dc, -c->left, -c->top);
    EXPECT_EQ(c->track, nullptr);
    EXPECT_TRUE(c->IsIdle());
    // The text's ink lies around the middle of the chart.
    int minX = 300, maxX = -1, minY = 150, maxY = -1;
    // The outer four pixels are skipped so that a line along the edge does not count as text. Ink
    // is whatever is not white; without any, maxX stays at -1 and the assertion below stops the
    // test.
    for (int y = 4; y < 146; ++y)
        for (int x = 4; x < 296; ++x)
            if (canvas.at(x, y) != 0xFFFF) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "no text drawn";
    EXPECT_NEAR((minX + maxX) / 2.0, 150.0, 4.0);
    EXPECT_NEAR((minY + maxY) / 2.0, 75.0, 4.0);
}

TEST_F(ProfileChart, ZoomAxisModeChoosesTheZoomedAxes) {
    const struct {
        int axis;
        bool x, y;
    } casos[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const auto& c : casos) {
        // Set before the chart is made, so that the chart starts with this case's axis.
        Config().Graficas_Zooming_Axis = c.axis;
        TUserControlGraficas_2011B* chart = Chart(&climb);
        Frame(chart);
        const GraficasState antes = chart->GetState();
        chart->ZoomIn(0);
        const GraficasState despues = chart->GetState();
        EXPECT_EQ(antes.zoomX != despues.zoomX, c.x) << c.axis;
        EXPECT_EQ(antes.zoomY1 != despues.zoomY1, c.y) << c.axis;
        EXPECT_TRUE(Shown(chart->btnGraficasZoomReset)) << c.axis;
    }
}

TEST_F(ProfileChart, HeldZoomInStepsByTheElapsedTime) {
    Config().Graficas_Zooming_Axis = 1;
    TUserControlGraficas_2011B* held = Chart(&climb);
    TUserControlGraficas_2011B* stepped = Chart(&climb);
    Frame(held);
    Frame(stepped);
    TPDAUIEngineCommand press(nullptr, "zoomIn");
    press.fromPress = 1;
    held->OnCommand(press);
    for (int i = 0; i < 3; ++i) {
        engine->now += 100;
        Frame(held);
        // A hold of 100 ms has to zoom as much as one step of -10, so after three rounds the chart
        // held for 300 ms must match the one stepped three times.
        stepped->ZoomStep(-10.0f);
        Frame(stepped);
    }
    TPDAUIEngineCommand release(nullptr, "zoomIn");
    release.fromPress = 2;
    held->OnCommand(release);
    // Time passes after the release as well; a hold that had not ended would zoom a fourth time
    // here and the two charts would differ.
    engine->now += 100;
    Frame(held);
    const GraficasState a = held->GetState(), b = stepped->GetState();
    EXPECT_FLOAT_EQ(a.zoomX, b.zoomX);
    EXPECT_FLOAT_EQ(a.zoomY1, b.zoomY1);
    // Without this, two charts that never zoomed would also pass as equal.
    EXPECT_NE(a.zoomX, 1.0f);
}

TEST_F(ProfileChart, TapWithinNinePixelsSetsThePivot) {
    // A point is valid for the pivot with both Y axes charted (altitude and speed).
    Config().Graficas = "6,3";
    // Whether a press and a release dx pixels away leave a mark on the chart (its hint taken off).
    auto marks = [&](int dx) {
        TUserControlGraficas_2011B* c = Chart(&climb);
        Frame(c);
        // The picture to compare with is taken from the second paint, after the first one has let
        // the chart settle on its track.
        const std::vector<uint16_t> before = Frame(c);
        c->OnMouseDown(150, 70, 0, 0, 0);
        bool handled = false;
        c->OnMouseUp(150 + dx, 70, 0, handled);
        c->chart->activaHint(TPuntoGraf(), false);
        return Frame(c) != before;
    };
    EXPECT_TRUE(marks(0));
    EXPECT_TRUE(marks(9));
    EXPECT_FALSE(marks(10));
    EXPECT_FALSE(marks(-10));
}

TEST_F(ProfileChart, MiddleClickResetsTheZoom) {
    TUserControlGraficas_2011B* c = Chart(&climb);
    Frame(c);
    c->ZoomIn(0);
    ASSERT_NE(c->GetState().zoomX, 1.0f);
    c->OnMouseDown(120, 60, TUserControlGraficas_2011B::kBotonCentral, 0, 0);
    bool handled = false;
    c->OnMouseUp(120, 60, TUserControlGraficas_2011B::kBotonCentral, handled);
    Frame(c);
    EXPECT_FLOAT_EQ(c->GetState().zoomX, 1.0f);
}

TEST_F(ProfileChart, ViewModeZeroTakesNoGestures) {
    TUserControlGraficas_2011B* c = Chart(&climb, 0);
    const std::vector<uint16_t> before = Frame(c);
    EXPECT_FALSE(Shown(c->btnGraficasZoomIn));
    c->OnMouseDown(150, 70, 0, 0, 0);
    bool handled = false;
    c->OnMouseUp(150, 70, 0, handled);
    // The click counts as taken although it changes nothing in the picture.
    EXPECT_TRUE(handled);
    EXPECT_EQ(Frame(c), before);
}

TEST_F(ProfileChart, FollowsTheEngineOrTheAnimationUnlessFixed) {
    TUserControlGraficas_2011B* follows = Chart(nullptr);
    TUserControlGraficas_2011B* fixed = Chart(&climb);
    servicios.Objeto(355, &other);
    Frame(follows);
    Frame(fixed);
    EXPECT_EQ(follows->track, &other);
    EXPECT_FALSE(follows->IsIdle()) << follows->lastPaintResult;
    EXPECT_EQ(fixed->track, &climb);

    // Object 355 is still the other track, so this shows that the animation's track goes before
    // it.
    servicios.animacion = true;
    servicios.pistaAnimada = &climb;
    servicios.tiempoAnimacion = kT0 + 100;
    Frame(follows);
    EXPECT_EQ(follows->track, &climb);
    // Starts as true so that the false below must come from the call.
    bool valid = true;
    double time = 0, cursor = 0;
    follows->SyncTrack(valid, time, cursor);
    EXPECT_FALSE(valid);
    EXPECT_DOUBLE_EQ(time, kT0 + 100);

    // With the animation over and object 355 gone, the chart turns to object 356; the fixed chart
    // passes through every change with its own track.
    servicios.animacion = false;
    servicios.Objeto(355, nullptr);
    servicios.Objeto(356, &other);
    Frame(fixed);
    Frame(follows);
    EXPECT_EQ(fixed->track, &climb);
    EXPECT_EQ(follows->track, &other);
}

TEST_F(ProfileChart, OddTracksPaintWithoutHarm) {
    TTrack uno, sinAltura, vacio;
    uno.Anyade_Punto(P(0, 50, kT0), -1, true);
    uno.Recalculate(true, true, true, nullptr);
    for (int i = 0; i < 20; ++i)
        sinAltura.Anyade_Punto(P(30.0 * i, std::numeric_limits<float>::quiet_NaN(), kT0 + i), -1, true);
    sinAltura.Recalculate(true, true, true, nullptr);
    // A single point, a track whose altitudes are all NaN and one without points each go through
    // paint, zoom and drag. There is nothing to compare: getting to the end is the test.
    for (TTrack* t : {&uno, &sinAltura, &vacio}) {
        TUserControlGraficas_2011B* c = Chart(t);
        Frame(c);
        c->ZoomIn(0);
        c->OnMouseDown(10, 10, 0, 0, 0);
        c->OnMouseMove(40, 30, 0, 0, 0);
        bool handled = false;
        c->OnMouseUp(40, 30, 0, handled);
        Frame(c);
    }
    servicios.Numero(309, std::numeric_limits<double>::quiet_NaN());
    servicios.Numero(324, std::numeric_limits<double>::infinity());
    Frame(Chart(&climb));
}

TEST_F(ProfileChart, MapPageShowsTheChartWhileItHasWork) {
    auto* chart = Control<TUserControlGraficas_2011B>("usercontrolGraficas_2011B");
    ASSERT_NE(chart, nullptr);
    widgettest::Canvas canvas(800, 480);
    // Painting the page is what decides whether the chart is shown, so the change of object below
    // is followed by a paint before visible is read.
    Map()->Paint(canvas.device.dc, 0, 0);
    EXPECT_FALSE(chart->visible);
    servicios.Objeto(355, &climb);
    Map()->Paint(canvas.device.dc, 0, 0);
    EXPECT_TRUE(chart->visible);
    Map()->RefreshPage();
    EXPECT_TRUE(chart->visible);
}

// ---- The track graph page

class TrackGraphPage : public ProfileChart {
protected:
    TPageTrackGraph* Open() {
        auto* page = new TPageTrackGraph(maptest::App(), &climb);
        engine->ShowPage(page, nullptr, false);
        EXPECT_NE(page->chart, nullptr);
        return page;
    }
    static void Choose(TPageTrackGraph* page, int command) {
        // A made-up entry that carries the command number stands in for the opened menu; the page
        // learns the choice from the sender, as the command's name is the same for every tool.
        TPDAUIEngineElementMenuItem item;
        TItemComanda comanda(command);
        item.SetCommandItem(&comanda);
        TPDAUIEngineCommand c(&item, "toolsMenuItemClicked");
        page->OnCommand(c);
    }
};

TEST_F(TrackGraphPage, ZoomAxisChosenIsStoredForTheNextChart) {
    TPageTrackGraph* page = Open();
    ASSERT_NE(page->chart, nullptr);
    EXPECT_EQ(page->chart->track, &climb);
    Choose(page, COMANDA_ZOOM_PERFIL_Y);
    EXPECT_EQ(page->chart->zoomAxis, 2);
    EXPECT_EQ(int(Config().Graficas_Zooming_Axis), 2);
    TPageTrackGraph* next = Open();
    EXPECT_EQ(next->chart->zoomAxis, 2);
}

TEST_F(TrackGraphPage, OtherToolsCommandsChangeNothing) {
    TPageTrackGraph* page = Open();
    // The chart exists already and holds its own copy of the axis, so the setting and the copy are
    // both put to 1.
    Config().Graficas_Zooming_Axis = 1;
    page->chart->zoomAxis = 1;
    Frame(page->chart);
    page->chart->ZoomIn(0);
    const GraficasState antes = page->chart->GetState();
    // A number other than the zoom commands: axis, setting and zoom must all survive it.
    Choose(page, 3503);
    EXPECT_EQ(page->chart->zoomAxis, 1);
    EXPECT_EQ(int(Config().Graficas_Zooming_Axis), 1);
    EXPECT_FLOAT_EQ(page->chart->GetState().zoomX, antes.zoomX);
    Choose(page, COMANDA_ZOOM_PERFIL_TOTAL);
    EXPECT_FLOAT_EQ(page->chart->GetState().zoomX, 1.0f);
}

TEST_F(TrackGraphPage, LongPressOpensTheContextMenuOnlyWhenAllowed) {
    TPageTrackGraph* page = Open();
    servicios.menuContexto = false;
    TPDAUIEngineCommand menu(nullptr, "showContextMenu");
    page->OnCommand(menu);
    // A refused menu must not even create its page; the registry would show it.
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    servicios.menuContexto = true;
    page->OnCommand(menu);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(RegistroPaginasProvisionales()[0].clase, "TPageContextMenu");
    EXPECT_EQ(RegistroPaginasProvisionales()[0].host, page);
}

} // namespace
