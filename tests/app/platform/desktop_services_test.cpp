// The desktop's services for the engine: a web address reaches the opener as one argument after "--" and
// nothing else does; the message box shows nothing without a display; the program's wiring fills the
// engine's message box and web-address hooks.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "http://a\nb", "htp://x", "/usr/bin/id"}) {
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

int g_aviso = -1; // the child's end of the pipe to the test

void AvisaYTermina(int) {
    const char c = 'o'; // the orderly end was asked for
    (void)!::write(g_aviso, &c, 1);
    _exit(0);
}

// A termination signal asks for the orderly end; while a message box waits (the program's loop cannot answer
// then) it ends the process at once instead of being lost.
TEST(DesktopServices, TerminationSignalEndsTheProgramAlsoWhileAMessageBoxWaits) {
    for (bool caja : {false, true}) {
        int tubo[2];
        ASSERT_EQ(::pipe(tubo), 0);
        const pid_t hijo = ::fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            ::close(tubo[0]);
            g_aviso = tubo[1];
            if (!WatchTerminationSignals(&AvisaYTermina)) _exit(3);
            auto espera = [] {
                const char c = 'w'; // waiting now
                (void)!::write(g_aviso, &c, 1);
                for (;;)
                    ::pause();
                return 0;
            };
            if (caja)
                RunModalWait(espera);
            else
                espera();
            _exit(4);
        }
        ::close(tubo[1]);
        char c = 0;
        ASSERT_EQ(::read(tubo[0], &c, 1), 1);
        ASSERT_EQ(c, 'w');
        ::kill(hijo, SIGTERM);
        int estado = 0;
        if (!test_support::WaitUntil([&] { return ::waitpid(hijo, &estado, WNOHANG) == hijo; })) {
            ::kill(hijo, SIGKILL);
            ::waitpid(hijo, &estado, 0);
            ADD_FAILURE() << "still running after SIGTERM, with a box: " << caja;
        }
        if (caja) {
            EXPECT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGTERM) << estado;
        } else {
            EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
            EXPECT_EQ(::read(tubo[0], &c, 1), 1);
            EXPECT_EQ(c, 'o');
        }
        ::close(tubo[0]);
    }
}

} // namespace
} // namespace orvan_app_platform
