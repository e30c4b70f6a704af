// The usage-event reporter keeps the events in order, bounded, until they are taken.
#include "online/usage_reports.h"

#include <gtest/gtest.h>

#include <string>

// Takes one reporter through filling, taking and overfilling: Toma hands over the waiting events
// and leaves none behind, and null data comes back as empty text.
TEST(UsageReports, EventsAreKeptInOrderBoundedUntilTaken) {
    TReportadorUso r;
    r.Reporta("MapOpened", "{\"Map\":\"a.rmap\",\"MapId\":1}");
    r.Reporta("FTPServerStarted", nullptr);
    auto e = r.Toma();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].evento, "MapOpened");
    EXPECT_EQ(e[0].datos, "{\"Map\":\"a.rmap\",\"MapId\":1}");
    EXPECT_GT(e[0].tiempo, 1.0e9);
    EXPECT_EQ(e[1].datos, "");
    EXPECT_TRUE(r.Toma().empty());
    for (size_t i = 0; i < TReportadorUso::kMaxEventos + 5; ++i)
        r.Reporta("MapOpened", std::to_string(i).c_str());
    e = r.Toma();
    ASSERT_EQ(e.size(), TReportadorUso::kMaxEventos);
    // The five events beyond the limit displace the oldest, "0" to "4", so "5" is now first.
    EXPECT_EQ(e.front().datos, "5");
}
