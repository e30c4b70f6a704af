// The about page's version details: the boot-loader part is split off at "Eboot" unless the text begins
// with it; any key closes the page with 1.
#include "app/application/page_help_about.h"

#include <gtest/gtest.h>

namespace {

struct CasoInfo {
    const char* info;
    const char* boot;
    const char* extra;
};

class AboutExtraInfo : public ::testing::TestWithParam<CasoInfo> {};

TEST_P(AboutExtraInfo, SplitsAtEboot) {
    DString boot, extra;
    TPageHelpAbout::SeparaInfoExtra(DString(GetParam().info), boot, extra);
    EXPECT_STREQ(boot.c_str(), GetParam().boot);
    EXPECT_STREQ(extra.c_str(), GetParam().extra);
}

INSTANTIATE_TEST_SUITE_P(Texts, AboutExtraInfo,
                         ::testing::Values(CasoInfo{"IMG 1.2 Eboot 3.4", "Eboot 3.4", "IMG 1.2"},
                                           CasoInfo{"Eboot 3.4 IMG", "", "Eboot 3.4 IMG"},
                                           CasoInfo{"IMG 1.2", "", "IMG 1.2"}, CasoInfo{"xEboot", "Eboot", ""}));

} // namespace
