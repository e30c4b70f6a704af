// The tests of a library the engine loads on first use (platform/on_demand_library.h) run one case again in a
// child process whose loader finds a library of another kind under the library's name, so that binding its
// functions fails as on a machine without it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// Runs this test program again with only the case `filter` ("Suite.Case"), `marker`=1 in its environment and
// zlib found under `soname` (a link made in `folder`, the only folder of the child's LD_LIBRARY_PATH); the
// child's exit status, or -1 when it could not be started or did not exit.
inline int RunChildWithWrongLibrary(const std::string& folder, const char* soname, const char* marker,
                                    const char* filter) {
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(std::filesystem::canonical("/lib/x86_64-linux-gnu/libz.so.1"),
                                    folder + "/" + soname);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("LD_LIBRARY_PATH=", 0) != 0 && std::string(*e).rfind("GTEST_", 0) != 0)
            environment.emplace_back(*e);
    environment.push_back("LD_LIBRARY_PATH=" + folder);
    environment.push_back(std::string(marker) + "=1");
    std::vector<std::string> args = {self, std::string("--gtest_filter=") + filter};
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> p;
        for (std::string& x : v)
            p.push_back(x.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(args), envp = pointers(environment);
    pid_t child = -1;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace test_support
