// Runs the program whole for a test: a program folder linked from the build's data (with files left out
// or replaced), an empty home and a private runtime folder (so that the single-instance lock is the
// test's own), either in a child process of this test (the engine starts once per process) or as the
// built program itself in a child process. A driver thread posts window messages to the main window's
// queue; the program answers on its UI thread.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "facade/program_log_gps.h"
#include "test_support/temp_folder.h"

namespace app_test {

namespace fs = std::filesystem;

class Instalacion {
public:
    // Every entry of the build's data folder but those named in sin.
    explicit Instalacion(std::set<std::string> sin = {}) {
        programa = carpeta.MakeFolder("program");
        datos = carpeta.MakeFolder("home");
        // Short: the instance socket's path must fit a socket address (108 bytes).
        char plantilla[] = "/tmp/orvrunXXXXXX";
        const char* corta = ::mkdtemp(plantilla);
        runtime = corta ? corta : carpeta.MakeFolder("run");
        for (const auto& e : fs::directory_iterator(ORVAN_DATA_DIR)) {
            const std::string nombre = e.path().filename().string();
            if (!sin.count(nombre)) fs::create_symlink(e.path(), fs::path(programa) / nombre);
        }
    }
    // The program's "symbols" folder with its own skins: every other entry linked from the build's.
    std::string SkinsPropias() {
        fs::remove(fs::path(programa) / "symbols");
        const fs::path symbols = fs::path(programa) / "symbols";
        fs::create_directories(symbols / "skins");
        for (const auto& e : fs::directory_iterator(fs::path(ORVAN_DATA_DIR) / "symbols"))
            if (e.path().filename() != "skins") fs::create_symlink(e.path(), symbols / e.path().filename());
        return (symbols / "skins").string();
    }
    void Ajustes(const std::string& ini) const { test_support::Spit(datos + "/gps.ini", ini); }
    void Fichero(const std::string& ruta, const std::string& bytes) const {
        fs::create_directories(fs::path(ruta).parent_path());
        fs::remove(ruta);
        test_support::Spit(ruta, bytes);
    }
    // In the child: the program finds its files here.
    void Usa() const {
        ::setenv("ORVAN_DATA_DIR", programa.c_str(), 1);
        ::setenv("ORVAN_HOME", datos.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/OrvanDuvari").c_str());
        TCarpetasConocidas::Set_this_Path_de_AppData(datos.c_str());
    }
    ~Instalacion() {
        std::error_code ec;
        if (runtime.rfind("/tmp/orvrun", 0) == 0) fs::remove_all(runtime, ec);
    }
    Instalacion(const Instalacion&) = delete;
    Instalacion& operator=(const Instalacion&) = delete;
    std::string Log() const { return test_support::Slurp(datos + "/" + TRegistraGPS::kFichero); }
    std::string Ini() const { return test_support::Slurp(datos + "/gps.ini"); }

    test_support::TempFolder carpeta;
    std::string programa, datos, runtime;
};

// The body in a child process; its failures are printed there and the parent expects a clean end.
inline void EnHijo(const std::function<void()>& cuerpo) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        cuerpo();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    ASSERT_TRUE(WIFEXITED(estado)) << "the child ended by signal " << WTERMSIG(estado);
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "a check failed in the child";
}

// True once the predicate holds, polled for at most ms.
inline bool Espera(const std::function<bool()>& hecho, int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!hecho()) {
        if (std::chrono::steady_clock::now() > fin) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The built program as a child process with the installation's environment.
class Programa {
public:
    Programa(const Instalacion& inst, const std::vector<std::string>& args) {
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            inst.Usa();
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            // The program's own leaks are the sanitized build's concern; the libraries' are not this test's.
            ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(ORVAN_PROGRAM));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(ORVAN_PROGRAM, argv.data());
            ::_exit(127);
        }
    }
    ~Programa() {
        if (pid > 0 && !terminado) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    // The exit status once it ended within ms; -1 when it did not (it is then killed by the destructor),
    // 128 + the signal when one ended it.
    int Fin(int ms) {
        int estado = 0;
        const bool ok = Espera([&] { return ::waitpid(pid, &estado, WNOHANG) == pid; }, ms);
        if (!ok) return -1;
        terminado = true;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    void Senyal(int s) const { ::kill(pid, s); }

    pid_t pid = -1;
    bool terminado = false;
};

} // namespace app_test
