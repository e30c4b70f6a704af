// The start of every test executable: runs the tests as a user of their own. The data root, the temporary
// folder and the runtime folder point into one private folder made here and removed with all it holds when
// the tests end, and the process works in a folder of its own there (a file written "where the user
// stands" lands in it, never in the build or source tree), so that no test reads or writes the real user's data (the
// language cache, the history of destinations, sounds, logs), two test processes running at once never share a file,
// and files a forked child leaves behind go with the folder. A test program a test starts again (a second start, a
// helper process) keeps the environment its parent test gave it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Gives the owner back every right below p (a test may have taken some away), so the tree can be removed.
void RestoreOwnerRightsMain(const fs::path& p) {
    std::error_code ec;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) RestoreOwnerRightsMain(it->path());
}

// Set in the tests' environment while the private folder stands: a test program started by a test.
constexpr const char* kVariableCarpetaPrivada = "ORVAN_TEST_PRIVATE_ROOT";

// The private folder and the variables that point into it; the folder goes when this ends.
class PrivateUser {
public:
    PrivateUser() : owner_(::getpid()) {
        const char* heredada = std::getenv(kVariableCarpetaPrivada);
        if (heredada && *heredada) return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/orvan_test_XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make the tests' private folder %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            std::exit(2);
        }
        root_ = pattern;
        std::error_code ec;
        for (const char* sub : {"/data", "/tmp", "/run", "/work"})
            fs::create_directory(root_ + sub, ec);
        if (::chdir((root_ + "/work").c_str()) != 0) {
            std::fprintf(stderr, "cannot work in the tests' private folder %s/work: %s\n", root_.c_str(),
                         std::strerror(errno));
            std::exit(2);
        }
        ::setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
        ::unsetenv("ORVAN_HOME");
        // The desktop's secret store is the real user's too: without a named session bus the settings keep
        // their secrets in the data root's files, and a test that wants a store puts its own in place.
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv(kVariableCarpetaPrivada, root_.c_str(), 1);
    }
    // After a failure the folder stays, with the frames and files the failed test left there.
    void KeepForInspection() {
        if (root_.empty() || ::getpid() != owner_) return;
        std::fprintf(stderr, "The tests' private folder is kept: %s\n", root_.c_str());
        root_.clear();
    }
    ~PrivateUser() {
        // A forked child that returns here must not take the folder from its parent.
        if (root_.empty() || ::getpid() != owner_) return;
        RestoreOwnerRightsMain(root_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    PrivateUser(const PrivateUser&) = delete;
    PrivateUser& operator=(const PrivateUser&) = delete;

private:
    pid_t owner_;
    std::string root_;
};

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Libraries that keep allocations for the life of the process: the Mesa driver behind the GL tests, and
// fontconfig, whose configuration and caches are partly reachable only from the threads that used them, so
// that a forked child (which has none of its parent's other threads) would see them as its own leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libEGL_mesa.so\nleak:libglapi.so\nleak:libLLVM\nleak:libfontconfig.so\n";
}
#endif

int main(int argc, char** argv) {
    PrivateUser user;
    ::testing::InitGoogleTest(&argc, argv);
    const int resultado = RUN_ALL_TESTS();
    if (resultado != 0) user.KeepForInspection();
    return resultado;
}
