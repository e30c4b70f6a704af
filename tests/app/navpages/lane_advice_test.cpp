// The lane row in the map page: when it draws, how a code becomes cells of icons, how long codes are cut
// around their marked lanes, and that bad codes draw without harm.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/navpages/lane_advice.h"
#include "tests/app/navpages/map_controls_fixture.h"

namespace {

using mapctl::MapControls;

class LaneRow : public MapControls {
protected:
    TUserControlLanes* Lanes() {
        auto* lanes = Control<TUserControlLanes>("usercontrolLanes");
        if (lanes) lanes->SetBounds(0, 0, 300, 40);
        return lanes;
    }
    void Paint(TUserControlLanes* lanes) { lanes->Paint(canvas.device.dc, 0, 0); }
    widgettest::Canvas canvas{320, 60};
};

TEST_F(LaneRow, DrawsOnlyWithinAThousandMetres) {
    const struct {
        double distance;
        bool shown;
    } casos[] = {{1000.0, true},
                 {1000.5, false},
                 {0.0, false},
                 {0.0001, true},
                 {-3.0, false},
                 {std::numeric_limits<double>::quiet_NaN(), false},
                 {std::numeric_limits<double>::infinity(), false}};
    TUserControlLanes* lanes = Lanes();
    ASSERT_NE(lanes, nullptr);
    servicios.Texto(364, "1a2b");
    for (const auto& c : casos) {
        servicios.Numero(300, c.distance);
        Paint(lanes);
        EXPECT_EQ(lanes->shown, c.shown) << c.distance;
        EXPECT_EQ(lanes->HitTest(5, 5) != nullptr, c.shown) << c.distance;
    }
    EXPECT_TRUE(servicios.primeraBandera[300]);
}

TEST_F(LaneRow, CodesBecomeCellsOfIcons) {
    const struct {
        const char* code;
        int icons, cells;
    } casos[] = {
        {"#1a2b3c4d5e6f", 6, 6}, // six digit-letter pairs: six cells
        {"1ab2", 2, 1},          // two letters on top of each other
        {"(ab)", 4, 3},          // narrow, wide, narrow
        {"123", 0, 0},           // digits have no icon
    };
    TUserControlLanes* lanes = Lanes();
    ASSERT_NE(lanes, nullptr);
    servicios.Numero(300, 250.0);
    for (const auto& c : casos) {
        servicios.Texto(364, c.code);
        Paint(lanes);
        EXPECT_EQ(lanes->lastIcons, c.icons) << c.code;
        EXPECT_EQ(lanes->lastCells, c.cells) << c.code;
    }
}

TEST_F(LaneRow, SixCellsLieSideBySide) {
    TUserControlLanes* lanes = Lanes();
    ASSERT_NE(lanes, nullptr);
    servicios.Numero(300, 250.0);
    servicios.Texto(364, "#1a2b3c4d5e6f");
    Paint(lanes);
    // The icons' light edges (RGB565 of 0xF0F0F0) span six icons of 8 pixels side by side.
    const uint16_t claro = uint16_t(((0xF0 >> 3) << 11) | ((0xF0 >> 2) << 5) | (0xF0 >> 3));
    const TRectIG caja = canvas.BoundsOf(claro, TRectIG(0, 0, 320, 60));
    EXPECT_EQ(caja.right - caja.left, 6 * 8);
}

TEST_F(LaneRow, LongCodesAreCutAroundTheirMarkedLanes) {
    const struct {
        const char* code;
        const char* shown;
    } casos[] = {
        {"1a2a3a4a5a61A1", "(61A1"},         // 14 characters, the only marked lane at 12: cut at the front
        {"1A2a3a4a5a6a", "1A2a3a4)"},        // marked lane near the start: cut after position 7
        {"1A2a3a4a5A6a7a8a", "1A2a3a4a5A)"}, // cut after the last marked lane
        {"1a2a3a4a5a6a", "1a2a3a4a5a6a"},    // no marked lane: whole
        {"#1A2b", "1A2b"},                   // short: whole, without its "#"
        {"", ""},
        {"#", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TUserControlLanes::CodigoVisible(c.code), c.shown) << c.code;
}

TEST_F(LaneRow, SettingOffKeepsAnsweringAsAfterTheLastDrawing) {
    TUserControlLanes* lanes = Lanes();
    ASSERT_NE(lanes, nullptr);
    servicios.Numero(300, 250.0);
    servicios.Texto(364, "1a2b");
    Paint(lanes);
    ASSERT_TRUE(lanes->shown);
    Config().Draw_Lane_Info = false;
    servicios.Numero(300, 5000.0);
    Paint(lanes);
    EXPECT_TRUE(lanes->shown);
    EXPECT_NE(lanes->HitTest(5, 5), nullptr);
}

TEST_F(LaneRow, BadCodesDrawWithoutHarm) {
    TUserControlLanes* lanes = Lanes();
    ASSERT_NE(lanes, nullptr);
    servicios.Numero(300, 100.0);
    std::string largo;
    for (int i = 0; i < 200; ++i)
        largo += char(i % 3 == 0 ? '1' + i % 9 : i % 3 == 1 ? 'A' + i % 26 : 'a' + i % 26);
    const std::string casos[] = {"", "1", largo, std::string("\x01\xff#((()))\x7f", 10), "######", "9A", "A"};
    for (const std::string& code : casos) {
        servicios.Texto(364, code.c_str());
        Paint(lanes);
        EXPECT_EQ(lanes->shown, !code.empty()) << code;
        EXPECT_LE(lanes->lastCode.size(), code.size());
    }
}

} // namespace
