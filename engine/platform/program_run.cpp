// posix_spawn implementation of the helper programs' runner (see program_run.h).
#include "platform/program_run.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Finds helper programs on PATH and runs them as child processes, blocking the caller until the
// child ends. FindOnPath yields a full path or an empty string, and that path is what RunAndWait
// expects, since posix_spawn does no PATH search of its own. The child inherits this process's
// environment through environ.
extern char** environ;

namespace orvan_platform {

namespace {

bool Ejecutable(const std::string& path) {
    struct stat st;
    // The regular file test matters because folders usually carry the execute bit too and would
    // pass access alone.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string FindOnPath(const char* program) {
    if (!program || !*program) return "";
    if (std::strchr(program, '/')) return Ejecutable(program) ? program : "";
    const char* path = std::getenv("PATH");
    std::string lista = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t inicio = 0;
    for (;;) {
        const size_t fin = lista.find(':', inicio);
        // A PATH of "/usr/bin::/bin" is cut into "/usr/bin", "" and "/bin"; the last piece has no
        // colon after it and runs to the end of the string.
        std::string carpeta = lista.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
        // An empty entry is the current folder; a program is never taken from there.
        if (!carpeta.empty() && carpeta[0] == '/') {
            std::string candidato = carpeta + "/" + program;
            if (Ejecutable(candidato)) return candidato;
        }
        if (fin == std::string::npos) return "";
        inicio = fin + 1;
    }
}

int RunAndWait(const std::string& path, const std::vector<std::string>& arguments) {
    // posix_spawn takes pointers to writable characters, so the arguments are copied. The pointers
    // in argv lead into these strings, so copia must not change once argv is being filled.
    std::vector<std::string> copia;
    copia.reserve(arguments.size() + 1);
    // By convention the first argument is the program itself; the caller's arguments start at
    // index 1.
    copia.push_back(path);
    copia.insert(copia.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : copia)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0) {
        // A signal handled during the wait does not end the child, so the wait is repeated; giving
        // up would leave the child unreaped.
        if (errno != EINTR) return -1;
    }
    // A child that exits with 3 gives 3; one killed by a signal has no exit status and gives -1.
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

} // namespace orvan_platform
