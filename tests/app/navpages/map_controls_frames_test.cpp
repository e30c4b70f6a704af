// Golden frames of the map screen's information controls over the program's own skin: the next-street bar in
// each of its modes and the current bar, a lane row (and one with the program's own lane icons), the
// speed-limit sign (normal and exceeded), the friends icon with its badge, and the profile chart of a real
// drive (tests/data/exchange/24173415.gpx). The PNGs are in tests/data/raster (map_controls_*.png);
// ORVAN_REGEN_GOLDEN=1 rewrites them.
#include <gtest/gtest.h>

#include <string>

#include "app/navpages/friends_controls.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/lane_advice.h"
#include "app/navpages/profile_chart.h"
#include "app/navpages/speed_limit.h"
#include "base/known_folders.h"
#include "geodesy/datums.h"
#include "routing/guidance/signposts.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/golden_image.h"
#include "tests/app/navpages/map_controls_fixture.h"
#include "tracks/tracks.h"

namespace {

using mapctl::MapControls;
using mapctl::ObjetoPrueba;

class MapControlFrames : public MapControls {};

TEST_F(MapControlFrames, InformationBarsInEachMode) {
    widgettest::Canvas canvas(360, 300);
    auto* next = Control<TUserControlMapInfoNext>("usercontrolMapInfoNext");
    auto* current = Control<TUserControlMapInfoCurrent>("usercontrolMapInfoCurrent");
    ASSERT_TRUE(next && current);
    auto bar = [&](int y, int h) {
        next->SetBounds(0, 0, 360, h);
        next->Refresh(&canvas.device.dc);
        next->SetBounds(0, 0, 360, h);
        next->Paint(canvas.device.dc, -next->left, y - next->top);
    };
    bar(0, 40); // empty
    servicios.Texto(308, "Avenue de la Costa");
    bar(44, 40);
    servicios.Texto(318, ":Boulevard Albert 1er, towards the port and the Rocher of Monaco-Ville");
    bar(88, 60);
    servicios.Texto(318, "B7~Nice@E80~Genova@Monaco Ville");
    next->lines = 1;
    bar(152, 40);
    ObjetoPrueba casino("Casino de Monte-Carlo", true);
    servicios.Objeto(374, &casino);
    current->Refresh();
    current->SetBounds(0, 0, 360, 40);
    current->Paint(canvas.device.dc, -current->left, 200 - current->top);
    goldenimage::CompruebaDorada("map_controls_info_bars", canvas.device);
}

TEST_F(MapControlFrames, LaneRowSignAndFriendsBadge) {
    widgettest::Canvas canvas(240, 120);
    auto* lanes = Control<TUserControlLanes>("usercontrolLanes");
    auto* sign = Control<TUserControlMaxVelocity>("usercontrolMaxVelocity");
    auto* friends = Control<TUserControlFriends>("usercontrolFriends");
    ASSERT_TRUE(lanes && sign && friends);
    servicios.Numero(300, 400.0);
    servicios.Texto(364, "(1a2B3C4d)");
    lanes->SetBounds(0, 0, 200, 40);
    lanes->Paint(canvas.device.dc, -lanes->left, -lanes->top);
    Config().SpeedAlertType = 2;
    servicios.Numero(99, 49.6);
    servicios.Numero(21, 30.0);
    sign->SetBounds(0, 0, 56, 56);
    sign->Paint(canvas.device.dc, -sign->left, 56 - sign->top);
    servicios.Numero(21, 80.0);
    sign->Paint(canvas.device.dc, 60 - sign->left, 56 - sign->top);
    servicios.Numero(391, 2);
    servicios.Numero(394, 3);
    friends->SetBounds(0, 0, 40, 40);
    friends->Paint(canvas.device.dc, 140 - friends->left, 60 - friends->top);
    goldenimage::CompruebaDorada("map_controls_lanes_sign_friends", canvas.device);
}

// The lane row with the program's lane icons (data/symbols/icons_lanes.zip) for the lanes of a right turn
// from a three-lane approach (left | through | through and right; the route test of the lanes town gets
// this code at its crossroads): the right lane lit with its right arrow first, the others grey, dashed
// marks between the lanes.
TEST_F(MapControlFrames, LaneRowOfARightTurnWithTheProgramsIcons) {
    const std::string exe = TCarpetasConocidas::Ret_Path_Exe().c_str();
    TCarpetasConocidas::Set_this_Path_Exe((std::string(test_support::BuildDataFolder()) + "/program").c_str());
    TSignPostPaint::OlvidaIconoCarrilPerdido();
    servicios.iconosDelPrograma = true;
    widgettest::Canvas canvas(200, 48);
    auto* lanes = Control<TUserControlLanes>("usercontrolLanes");
    ASSERT_NE(lanes, nullptr);
    servicios.Numero(300, 120.0);
    servicios.Texto(364, "1e1a1Da1");
    lanes->SetBounds(0, 0, 200, 40);
    lanes->Paint(canvas.device.dc, -lanes->left, -lanes->top);
    TCarpetasConocidas::Set_this_Path_Exe((exe + "/program").c_str());
    EXPECT_TRUE(lanes->shown);
    EXPECT_EQ(lanes->lastIcons, 8) << "four marks and four arrows";
    EXPECT_EQ(lanes->lastCells, 7) << "mark, lane, mark, lane, mark, the last lane's two arrows in one cell, mark";
    goldenimage::CompruebaDorada("map_controls_lanes_right_turn", canvas.device);
}

TEST_F(MapControlFrames, ProfileChartOfTheMonacoDrive) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    Config().Graficas = "6,";
    TTrack track;
    DString error;
    const std::string gpx = std::string(ORVAN_TEST_DATA) + "/exchange/24173415.gpx";
    ASSERT_TRUE(track.LeeEx(TStringNomFitx(gpx.c_str()), error, nullptr, false, "")) << error.c_str();
    track.color = TColorIG(0xB05020u);
    auto* chart = new TUserControlGraficas_2011B(maptest::App(), &track, 1, 0, nullptr);
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(Map()->FindElementById("boxGadgetVisor2D", false));
    ASSERT_NE(box, nullptr);
    chart->Load(engine, Map(), box);
    box->AddChild(chart);
    chart->SetBounds(0, 0, 480, 200);
    {
        widgettest::Canvas draft(480, 200);
        chart->Paint(draft.device.dc, -chart->left, -chart->top);
    }
    widgettest::Canvas canvas(480, 200);
    chart->Paint(canvas.device.dc, -chart->left, -chart->top);
    goldenimage::CompruebaDorada("map_controls_profile_chart", canvas.device);
}

} // namespace
