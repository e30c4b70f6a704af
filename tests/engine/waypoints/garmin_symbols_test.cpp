// The Garmin symbol table: each lookup with a known key, a key of two rows and an unknown key.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "waypoints/garmin_symbols.h"

namespace {

// Asks the symbol table for hand-picked keys and then walks its rows to count each kind. The
// lookups differ in what they give for an unknown key: a default number, a name made from the
// number, the key itself or an empty text. The tests only read the table, so they can run in
// either order.
TEST(GarminSymbols, LookupsAndTheirAnswersForUnknownKeys) {
    EXPECT_EQ(GarminSymbolTable::Count(), 292);
    EXPECT_EQ(GarminSymbolTable::NumberByName("waypoint"), 18);
    EXPECT_EQ(GarminSymbolTable::NumberByName("Marina"), 0); // the first of the two Marina rows
    // An unknown name gets 18, the number of the plain waypoint, so a caller always has a symbol
    // to use.
    EXPECT_EQ(GarminSymbolTable::NumberByName("no such symbol"), 18);
    EXPECT_STREQ(GarminSymbolTable::NameByNumber(181).c_str(), "Residence 2");
    EXPECT_STREQ(GarminSymbolTable::NameByNumber(16).c_str(), "Red Square");
    EXPECT_STREQ(GarminSymbolTable::NameByNumber(9999).c_str(), "_garminID9999");
    EXPECT_STREQ(GarminSymbolTable::NameByGpxName("diamond, green").c_str(), "Green Diamond");
    EXPECT_STREQ(GarminSymbolTable::NameByGpxName("Green Diamond").c_str(), "Green Diamond"); // the key itself
    EXPECT_STREQ(GarminSymbolTable::NameByGpxName("Geocache").c_str(), "Closed Box");
    EXPECT_STREQ(GarminSymbolTable::NameByGpxName("Navaid, Green/Red").c_str(), "Navaid-Green-Red");
    EXPECT_STREQ(GarminSymbolTable::NameByGpxName("Square, Red").c_str(), "Red Square");
    EXPECT_EQ(GarminSymbolTable::SmallSetByName("Bell"), 0);
    EXPECT_EQ(GarminSymbolTable::SmallSetByName("Flag"), 10);
    EXPECT_STREQ(GarminSymbolTable::NameBySmallSet(9).c_str(), "Skull and Crossbones");
    EXPECT_STREQ(GarminSymbolTable::NameBySmallSet(99).c_str(), "");
    EXPECT_STREQ(GarminSymbolTable::MagellanByName("Bell").c_str(), "ai");
    EXPECT_STREQ(GarminSymbolTable::MagellanByName("Marina").c_str(), "w");
    EXPECT_STREQ(GarminSymbolTable::NameByMagellan("k").c_str(), "ramp");
    EXPECT_STREQ(GarminSymbolTable::NameByMagellan("ramp").c_str(), "");
    EXPECT_STREQ(GarminSymbolTable::NameByMagellan("K").c_str(), ""); // codes compare exactly
    EXPECT_STREQ(GarminSymbolTable::NameByOzi(70).c_str(), "Waypoint");
    EXPECT_STREQ(GarminSymbolTable::NameByOzi(104).c_str(), "Navaid-Green-White");
    EXPECT_STREQ(GarminSymbolTable::NameByOzi(999).c_str(), "");
    EXPECT_EQ(GarminSymbolTable::MlrByName("Waypoint"), 53);
    EXPECT_EQ(GarminSymbolTable::MlrByName("G"), 51);
    // Letter symbols use their character code as the MLR number: 65 is A, and 'Z' is passed as 90.
    EXPECT_STREQ(GarminSymbolTable::NameByMlr(65).c_str(), "A");
    EXPECT_STREQ(GarminSymbolTable::NameByMlr('Z').c_str(), "Z");
}

TEST(GarminSymbols, RowsHoldTheirCodesOnce) {
    // The Garmin rows come first, then the MLR-only and the Magellan-only rows.
    int garmin = 0, mlr = 0, magellan = 0;
    for (int i = 0; i < GarminSymbolTable::Count(); ++i) {
        const TGarminIcon& f = GarminSymbolTable::Row(i);
        // The Garmin number is tested first, so a row that also has an MLR or Magellan code counts
        // once.
        if (f.garmin >= 0) {
            ++garmin;
            // With the total of 253 checked below, this proves that the Garmin rows are exactly
            // rows 0 to 252.
            EXPECT_LT(i, 253);
        } else if (f.mlr >= 0) {
            ++mlr;
        } else {
            ++magellan;
            EXPECT_NE(f.magellan, nullptr);
        }
    }
    // 253 + 19 + 20 = 292, the number of rows expected from Count.
    EXPECT_EQ(garmin, 253);
    EXPECT_EQ(mlr, 19);
    EXPECT_EQ(magellan, 20);
}

} // namespace
