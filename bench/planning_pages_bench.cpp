// The planning pages at their pace: the itinerary editor's refill of 50 stops, which its timer runs every
// 2 s while the routing thread fills the legs (budget 5 ms), and the favourites page's filter over 5,000
// favourites, run at every key typed in its filter box (budget 30 ms); both on the program's own skin at
// 800 x 480, pinned to two cores (taskset -c 0,1). The lists are answered by stand-in services. No peer
// library implements these pages, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/elements/repeater.h"
#include "app/elements/text_box.h"
#include "app/pages/planning/page_menu_itinerary.h"
#include "app/pages/search/page_menu_my_destinations.h"
#include "app/pages/planning/planning_services.h"
#include "model/dataset/geocode_results.h"
#include "vectormaps/geocode_list.h"
#include "skin_page_scene.h"

namespace {

constexpr int kStops = 50;
constexpr int kFavourites = 5000;

TListaGeoCodes* lista = nullptr;

TListaGeoCodes* Destinos(TSarvikApp&, int) {
    return lista;
}

TListaGeoCodes* Favoritos(TSarvikApp&) {
    return lista;
}

bool Guarda(TSarvikApp&, DString&) {
    return true;
}

TGeoCode* Lugar(int i) {
    auto* g = new TGeoCode();
    g->nombre = ("Stop " + std::to_string(i)).c_str();
    g->ciudad = i % 3 ? "Monaco" : "Beausoleil";
    g->calle = ("Rue " + std::to_string(i % 40)).c_str();
    g->lugar = i % 7 ? "" : "École";
    g->numero = i % 20;
    g->distancia = 350.0 * (i + 1);
    g->tiempo = i % 2 ? 60 * i : -1;
    g->coord.De_Doubles(7.40 + 0.0001 * i, 43.72 + 0.0001 * i);
    return g;
}

struct Scene : orvan_bench::SkinPageScene {
    TListaGeoCodes geocodes;
    TServiciosPlanificacion planificacion;
    TServiciosFavoritos favoritos{&Favoritos, &Guarda};

    explicit Scene(int n) {
        for (int i = 0; i < n; ++i)
            geocodes.lista.Inserta(Lugar(i));
        lista = &geocodes;
        planificacion = ServiciosPlanificacion();
        planificacion.destinos = &Destinos;
        SetServiciosPlanificacion(&planificacion);
        SetServiciosFavoritos(&favoritos);
    }
    ~Scene() {
        SetServiciosFavoritos(nullptr);
        SetServiciosPlanificacion(nullptr);
        lista = nullptr;
    }
};

void BM_ItineraryRefillOf50Stops(benchmark::State& state) {
    Scene s(kStops);
    TPageMenuItinerary page(s.app);
    page.listKind = 1;
    page.Load(&s.engine, nullptr, nullptr);
    if (!page.rptRepeater) {
        state.SkipWithError("the skin has no itinerary page");
        return;
    }
    page.StopTimer();
    // A row per stop, or the loop would time an empty list.
    page.Refill(0);
    if (page.rptRepeater->children.Count() != kStops) {
        state.SkipWithError(("the itinerary page made " + std::to_string(page.rptRepeater->children.Count()) +
                             " rows of " + std::to_string(kStops))
                                .c_str());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        page.Refill(n++ % kStops);
        benchmark::DoNotOptimize(page.rptRepeater->children.Count());
    }
    state.SetLabel("no peer: no other library builds these rows");
}
BENCHMARK(BM_ItineraryRefillOf50Stops)->Unit(benchmark::kMillisecond);

void BM_FavouritesFilterKeystrokeOver5000(benchmark::State& state) {
    Scene s(kFavourites);
    TPageMenuMyDestinations page(s.app, TPageMenuMyDestinations::kModoDevuelve);
    page.Load(&s.engine, nullptr, nullptr);
    if (!page.txtFilter) {
        state.SkipWithError("the skin has no favourites page");
        return;
    }
    // The user types "ecole" a key at a time, then clears it.
    const char* textos[] = {"e", "ec", "eco", "ecol", "ecole", ""};
    int n = 0;
    for (auto _ : state) {
        page.txtFilter->value = textos[n++ % 6];
        page.Refresca();
        benchmark::DoNotOptimize(page.lstItems);
    }
    state.SetLabel("no peer: no other library filters these rows");
}
BENCHMARK(BM_FavouritesFilterKeystrokeOver5000)->Unit(benchmark::kMillisecond);

} // namespace
