// Switching the active user profile through the viewer, as the profiles menu does: the profile's own
// settings read again and the view's mode applied (aim under 100 ms). Two profiles with the settings of
// the demonstration's gps.ini, differing in their names and activities, in a home folder of their own; the
// program folder links the build's data (ORVAN_DATA_DIR). No peer switches these profiles: our time is
// reported alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/known_folders.h"
#include "bench_pairs.h"
#include "model/dataset/device_data_set.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Profiles {
    Profiles() {
        const std::string root = orvan_bench::TempFile("profiles");
        programa = root + "/program";
        casa = root + "/home";
        fs::create_directories(programa);
        fs::create_directories(casa);
        for (const auto& e : fs::directory_iterator(ORVAN_DATA_DIR))
            fs::create_symlink(e.path(), fs::path(programa) / e.path().filename());
        const std::string demo = Read(std::string(ORVAN_DATA_DIR) + "/demo/gps.ini");
        Write(casa + "/gps01.default", demo + "[TiempoReal]\r\nProfileDefinition=Car\r\nProfileActivity=4\r\n");
        Write(casa + "/gps02.default", demo + "[TiempoReal]\r\nProfileDefinition=Walk\r\nProfileActivity=1\r\n");
        Write(casa + "/gps.ini", "[TiempoReal]\r\nProfile=1\r\n");
        ::setenv("ORVAN_DATA_DIR", programa.c_str(), 1);
        ::setenv("ORVAN_HOME", casa.c_str(), 1);
        TCarpetasConocidas::Set_this_Path_Exe((programa + "/OrvanDuvari").c_str());
        TCarpetasConocidas::Set_this_Path_de_AppData(casa.c_str());
        Config().Init();
        Config().LoadProfile(1);
        visor.SetDatos(&datos);
        visor.Recarga_Perfiles();
    }
    std::string programa, casa;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos{&visor};
};

void BM_ProfileSwitch(benchmark::State& state) {
    static Profiles p;
    int next = 2;
    for (auto _ : state) {
        p.visor.Selecciona_Perfil(std::to_string(next).c_str());
        // The profile's own settings were read: its name is the file's.
        if (int(Config().Profile) != next || Config().ProfileDefinition.d_str() != (next == 1 ? "Car" : "Walk")) {
            state.SkipWithError("the profile did not switch");
            return;
        }
        next = 3 - next;
    }
}
BENCHMARK(BM_ProfileSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
