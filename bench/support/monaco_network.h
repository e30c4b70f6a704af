// Monaco's road network for the routing benchmarks: the tests' OpenStreetMap extract
// (tests/data/routing/monaco.osm.gz) built into our writer's network block, read back into a router of its
// own, and the junction pairs of tests/data/routing/routino_pairs.txt that have a shortest route. Made once
// per process by the benchmark that asks for it (ORVAN_SOURCE_DIR and ORVAN_DATA_DIR name the checkout and
// the built data).
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "geodesy/datums.h"
#include "osm_road_network.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"

namespace bench_monaco {

// The maps the router sees: Monaco's network only.
struct FuenteFija : TFuenteRedes {
    std::vector<TRedesMapa*> en_uso;
    int32_t NumMapasEnUso() override { return int32_t(en_uso.size()); }
    TRedesMapa* RedesMapaEnUso(int32_t i) override { return en_uso[size_t(i)]; }
    TRedesMapa* CargaMapaDeRed(int32_t, int32_t) override { return nullptr; }
};

// The two junctions of a pair, in degrees.
struct Par {
    double lon_a, lat_a, lon_b, lat_b;
};

struct RedMonaco {
    orvan_roadnet::RedOsm red;
    std::vector<uint8_t> bytes;
    std::unique_ptr<TFicheroZVKdatos> fichero;
    TRedesMapa redes;
    FuenteFija fuente;
    std::unique_ptr<TRouterRedes> router;
    std::vector<Par> pares;
    std::string datos = std::string(ORVAN_SOURCE_DIR) + "/tests/data/routing/";

    RedMonaco() {
        // Bearings and distances on the ellipsoid need the datum list.
        DString e;
        if (ListaDatums().Numero() == 0) ListaDatums().Lee(e, ORVAN_DATA_DIR);
        orvan_roadnet::DatosOsm osm;
        std::string error;
        orvan_roadnet::LeeOsm(datos + "monaco.osm.gz", osm, error);
        red = orvan_roadnet::ConstruyeRed(osm, orvan_roadnet::OpcionesRed{});
        bytes = orvan_roadnet::EscribeBloque({red.red});
        fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                                     int32_t(bytes.size()));
        redes.Lee_Redes(*fichero, 1, 0, nullptr, e);
        fuente.en_uso = {&redes};
        router = std::make_unique<TRouterRedes>(&fuente);
        router->Routing_RecogeRedes();
        std::map<int64_t, const orvan_roadnet::NodoOsm*> por_id;
        for (const orvan_roadnet::NodoOsm& n : red.nodo_osm)
            por_id[n.id] = &n;
        std::ifstream f(datos + "routino_pairs.txt");
        for (std::string linea; std::getline(f, linea);) {
            if (linea.empty() || linea[0] == '#') continue;
            std::istringstream in(linea);
            int64_t a = 0, b = 0;
            std::string corto;
            in >> a >> b >> corto;
            if (corto == "-" || !por_id.count(a) || !por_id.count(b)) continue;
            pares.push_back({por_id[a]->lon, por_id[a]->lat, por_id[b]->lon, por_id[b]->lat});
        }
    }
};

} // namespace bench_monaco
