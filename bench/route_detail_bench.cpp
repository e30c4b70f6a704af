// Route detailing: one call of the detail thread (ten more legs: their geometry, road names,
// manoeuvres, merging, turn arrows and announcements) on road routes over Monaco's network (our writer,
// from tests/data/routing/monaco.osm.gz) between the junction pairs of tests/data/routing/routino_pairs.txt.
// Aim: under 20 ms per call (each call details ten legs before their points are merged). Installing the shipped English
// voice pack (en1.tar: emptying the current voice folder, unpacking, converting its Ogg members to WAV, the marker).
// Aim: under 2 s. No peer library details routes into manoeuvres and spoken announcements or installs voice packs, so
// the run reports our times alone, with the files the pack leaves as a counter (the Ogg decoder itself is compared with
// oggdec in its own benchmark).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "base/memory_file.h"
#include "geodesy/datums.h"
#include "bench_pairs.h"
#include "monaco_network.h"
#include "routing/guidance/route_detail.h"
#include "routing/guidance/voice_packs.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"
#include "routing/search/path_search.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

namespace {

// Monaco's network with a road route per pair.
struct Monaco : bench_monaco::RedMonaco {
    // The road route of pair i with only its first leg and its last detailed, as the route finishing
    // leaves a route whose detailing goes on in the background; false when it is not found.
    bool Ruta(size_t i, TRuta& ruta) {
        TPeticionRuta p;
        p.ruta = &ruta;
        p.inicio.De_Doubles(pares[i].lon_a, pares[i].lat_a);
        p.fin.De_Doubles(pares[i].lon_b, pares[i].lat_b);
        p.tramos_detalle = 1;
        TBusquedaRuta b(router.get());
        return Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, false) && ruta.Get_Tramos_OnRoad() != nullptr;
    }
};

Monaco& Red() {
    static Monaco m;
    return m;
}

void BM_DetailTenLegsMonaco(benchmark::State& state) {
    Monaco& m = Red();
    Config().Algorithm_Shortest_Route = 1;
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ruta = std::make_unique<TRuta>();
        while (!m.Ruta(i % m.pares.size(), *ruta)) {
            ++i;
            ruta = std::make_unique<TRuta>();
        }
        ++i;
        TContextoRouting c(m.router.get());
        state.ResumeTiming();
        int limite = -1; // the detail thread's call: ten more legs
        Routing_CalculaRutaDetallada(c, *ruta, limite, nullptr);
        state.PauseTiming();
        ruta.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DetailTenLegsMonaco)->Unit(benchmark::kMillisecond);

// The shipped en1.tar in the store of a data root of its own; every run installs it afresh.
void BM_InstallVoicePackEn1(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path raiz = orvan_bench::TempFile("voice_root");
    fs::create_directories(raiz / "symbols/sounds/store");
    fs::copy_file(fs::path(ORVAN_DATA_DIR) / "symbols/sounds/store/en1.tar", raiz / "symbols/sounds/store/en1.tar",
                  fs::copy_options::overwrite_existing);
    const std::string anterior = TCarpetasConocidas::Ret_Path_AppData().c_str();
    TCarpetasConocidas::Set_this_Path_de_AppData(raiz.c_str());
    int64_t ficheros = 0;
    for (auto _ : state) {
        DString mensaje;
        if (!Instala_Paquete_Voz("en", 1, mensaje, nullptr)) {
            state.SkipWithError(mensaje.c_str());
            break;
        }
        ficheros =
            int64_t(std::distance(fs::directory_iterator(raiz / "symbols/sounds/current"), fs::directory_iterator()));
    }
    TCarpetasConocidas::Set_this_Path_de_AppData(anterior.c_str());
    fs::remove_all(raiz);
    state.counters["files"] = double(ficheros);
}
BENCHMARK(BM_InstallVoicePackEn1)->Unit(benchmark::kMillisecond);

} // namespace
