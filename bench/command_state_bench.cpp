// Command lists: reading the four shipped default command files, and refreshing the state of every item
// of the main menu (submenus included) and the tool bar through the viewer's GetCommandState, as the
// program does whenever it shows or refreshes them. Aims: under 5 ms for the four files, under 1 ms per
// refresh. No peer: no other library reads these files or answers these states.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "viewer/device_viewer.h"

namespace {

constexpr const char* kFicheros[] = {"SvMenuMAIN_D.qxml", "SvMenuTOOLBAR_D.qxml", "SvKeys_D.qxml", "SvTools_D.qxml"};

std::string Carpeta() {
    const char* datos = std::getenv("ORVAN_DATA_DIR");
    if (!datos) {
        std::fprintf(stderr, "set ORVAN_DATA_DIR to the build's data folder (default command files)\n");
        std::exit(1);
    }
    return datos;
}

bool LeeCuatro(std::vector<TVectorComandas>& listas) {
    const std::string carpeta = Carpeta();
    DString error;
    for (size_t i = 0; i < listas.size(); ++i)
        if (!listas[i].Lee(TStringNomFitx((carpeta + "/" + kFicheros[i]).c_str()), error)) return false;
    return true;
}

void BM_LeeFicherosComandas(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<TVectorComandas> listas(4);
        if (!LeeCuatro(listas)) state.SkipWithError("a default command file did not read");
        benchmark::DoNotOptimize(listas);
    }
}
BENCHMARK(BM_LeeFicherosComandas)->Unit(benchmark::kMillisecond);

// The records of every item of the lists, made once, as the program keeps them with its menu items.
void Registros(const TVectorComandas& l, std::vector<TCommandOrvandaladv>& r) {
    for (int i = 0; i < l.Count(); ++i) {
        r.emplace_back(l[i].command, l[i].param.c_str(), nullptr);
        if (l[i].submenu) Registros(*l[i].submenu, r);
    }
}

void BM_RefrescaEstadoMenuYBarra(benchmark::State& state) {
    std::vector<TVectorComandas> listas(4);
    if (!LeeCuatro(listas)) {
        state.SkipWithError("a default command file did not read");
        return;
    }
    std::vector<TCommandOrvandaladv> registros;
    Registros(listas[0], registros);
    Registros(listas[1], registros);
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos(&visor);
    visor.SetDatos(&datos);
    for (auto _ : state) {
        int marcados = 0;
        for (const TCommandOrvandaladv& r : registros) {
            int tipo = 0, valor = 0;
            bool visible = true, habilitado = true;
            visor.GetCommandState(r, tipo, valor, visible, habilitado);
            marcados += valor != 0;
        }
        benchmark::DoNotOptimize(marcados);
    }
    state.counters["items"] = double(registros.size());
}
BENCHMARK(BM_RefrescaEstadoMenuYBarra)->Unit(benchmark::kMicrosecond);

} // namespace
