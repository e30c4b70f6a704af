// The desktop's services for the engine: a web address reaches the opener as one argument after "--" and
// nothing else does; the message box shows nothing without a display; the program's wiring fills the
// engine's message box and web-address hooks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/platform/ui_services.h"
#include "online/track_upload.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"

namespace orvan_app_platform {
namespace {

// PATH names only a folder whose "xdg-open" writes its arguments, one a line, to a file; restored after.
class OpenerOnPath : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        const char* p = std::getenv("PATH");
        oldPath = p ? p : "";
        const std::string opener = P("bin/xdg-open");
        test_support::Spit(opener, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + P("args.tmp") +
                                       "\"\nmv \"" + P("args.tmp") + "\" \"" + P("args") + "\"\n");
        ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
        ::setenv("PATH", (dir + "/bin:/bin:/usr/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath.c_str(), 1); }

    std::string Args() {
        test_support::WaitUntil([&] { return test_support::Exists(P("args")); });
        return test_support::Slurp(P("args"));
    }

    std::string oldPath;
};

TEST_F(OpenerOnPath, AWebAddressReachesTheOpenerWholeAsOneArgument) {
    const std::string address = "https://example.org/a b?q=1;rm -rf $HOME&x=`id`";
    std::string error;
    ASSERT_TRUE(OpenWebAddress(address.c_str(), &error)) << error;
    EXPECT_EQ(Args(), "--\n" + address + "\n");
}

TEST_F(OpenerOnPath, OtherSchemesAndControlCharactersAreRefused) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "http://a\nb", "htp://x",
                                "/usr/bin/id"}) {
        std::string error;
        EXPECT_FALSE(OpenWebAddress(address, &error)) << address;
        EXPECT_EQ(error, "not a web address") << address;
    }
    EXPECT_FALSE(OpenWebAddress(nullptr, nullptr));
    EXPECT_FALSE(test_support::Exists(P("args")));
}

TEST_F(OpenerOnPath, TheWiringHandsTheEnginesAddressesToTheOpener) {
    RegistraHooksPlataforma();
    TServiciosCompartirTrack servicios;
    servicios.Abre_Direccion("http://example.org/track?id=7");
    EXPECT_EQ(Args(), "--\nhttp://example.org/track?id=7\n");
    SetAbreDireccion(nullptr);
}

TEST(DesktopServices, NoMessageBoxWithoutADisplay) {
    // The tests run on the off-screen driver: nothing is shown and nothing waits.
    EXPECT_EQ(ShowSystemMessageBox(u"Text", u"Caption", 4 | 32), 0);
}

} // namespace
} // namespace orvan_app_platform
