// posix_spawn implementation of OpenInBrowser (see browser_launch.h).
#include "platform/browser_launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace orvan_platform {

bool OpenInBrowser(const char* url) {
    if (!url) return false;
    std::string u = url;
    std::string inicio = u.substr(0, 8);
    for (char& c : inicio)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // Only web addresses: a local path or another scheme would have the opener run or show local files.
    if (inicio.rfind("https://", 0) != 0 && inicio.rfind("http://", 0) != 0) return false;
    for (unsigned char c : u)
        if (c < 32 || c == 127) return false;
    return LanzaAbridor(u);
}

bool LanzaAbridor(std::string argumento) {
    std::string programa = kAbridorEscritorio;
    char* argv[] = {programa.data(), argumento.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, programa.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int estado = 0;
        while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace orvan_platform
