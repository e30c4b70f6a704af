// A category search that answers 1,000 POIs, for the benchmarks of the POI list page: the map's ring search
// answers at most 50, so the 1,000 are made here as the engine would hand them over (the search services'
// category search, `TServiciosBusqueda::poisNumero`): "Station 0" to "Station 999" at growing distances
// from Monaco's casino.
#pragma once

#include <string>
#include <vector>

#include "app/pages/search/search_services.h"
#include "model/dataset/geocode_results.h"

namespace orvan_bench {

inline constexpr int kMilPois = 1000;

inline bool MilPois(TSarvikApp&, int, int32_t categoria, int, const TGeoCode&, const char*, std::vector<TElementoGPS*>&,
                    VectorP<TGeoCode>& r) {
    for (int i = 0; i < kMilPois; ++i) {
        auto* g = new TGeoCode();
        g->lugar = ("Station " + std::to_string(i)).c_str();
        g->descripcion = "Boulevard Albert 1er";
        g->categoria = categoria;
        g->distancia = 15.0 * (i + 1);
        g->coord.De_Doubles(7.4275 + i * 1e-5, 43.7399);
        r.Inserta(g);
    }
    return true;
}

} // namespace orvan_bench
