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
#include "test_support/wait_until.h"

namespace {

TEST(BrowserLaunch, OpenerGetsTheAddressAlone) {
    test_support::TempFolder folder;
    const std::string salida = folder.Path("args.txt");
    const std::string abridor = folder.Path("xdg-open");
    test_support::Spit(abridor, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + salida + ".part\" && mv \"" + salida +
                                    ".part\" \"" + salida + "\"\n");
    ::chmod(abridor.c_str(), 0700);
    test_support::ScopedEnv path("PATH", folder.Root() + ":/usr/bin:/bin");
    ASSERT_TRUE(orvan_platform::OpenInBrowser("https://h/p?jname=a%20b&x=1;rm -rf"));
    // The opener runs on its own: wait, bounded, for the file it writes last.
    test_support::WaitUntil([&] { return std::filesystem::exists(salida); }, std::chrono::seconds(5));
    EXPECT_EQ(test_support::Slurp(salida), "1|https://h/p?jname=a%20b&x=1;rm -rf|");
}

TEST(BrowserLaunch, OnlyWebAddressesAreOpened) {
    for (const char* u : {"", "file:///etc/passwd", "/home/x", "javascript:alert(1)", "http://h/\n-x"})
        EXPECT_FALSE(orvan_platform::OpenInBrowser(u)) << u;
    EXPECT_FALSE(orvan_platform::OpenInBrowser(nullptr));
}

} // namespace
