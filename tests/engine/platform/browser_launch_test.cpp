// Tests of opening addresses in the browser: the opener found on PATH gets the address as its one
// argument; other schemes and control bytes never reach it.
#include "platform/browser_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "test_support/temp_folder.h"

namespace {

TEST(BrowserLaunch, OpenerGetsTheAddressAlone) {
    test_support::TempFolder folder;
    const std::string salida = folder.Path("args.txt");
    const std::string abridor = folder.Path("xdg-open");
    test_support::Spit(abridor, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + salida + ".part\" && mv \"" + salida +
                                    ".part\" \"" + salida + "\"\n");
    ::chmod(abridor.c_str(), 0700);
    test_support::ScopedEnv path("PATH", folder.Root() + ":/usr/bin:/bin");
    ASSERT_TRUE(platform::OpenInBrowser("https://h/p?jname=a%20b&x=1;rm -rf"));
    // The opener runs on its own: wait, bounded, for the file it writes last.
    for (int i = 0; i < 500 && !std::filesystem::exists(salida); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test_support::Slurp(salida), "1|https://h/p?jname=a%20b&x=1;rm -rf|");
}

TEST(BrowserLaunch, OnlyWebAddressesAreOpened) {
    for (const char* u : {"", "file:///etc/passwd", "/home/x", "javascript:alert(1)", "http://h/\n-x"})
        EXPECT_FALSE(platform::OpenInBrowser(u)) << u;
    EXPECT_FALSE(platform::OpenInBrowser(nullptr));
}

} // namespace
