// A country-size road network for the route search benchmarks, made by our road network writer: a lattice
// of roads over a 560 x 280 km rectangle at 46° N (about a million junctions 400 m apart), with the road
// levels of a country: every 64th line a motorway, every 16th a primary road, every 4th a tertiary road, the
// rest residential streets. Read back into a router of its own, the cells loaded on demand through the
// program-wide cell cache (the block stays in memory, as a map file's would be mapped).
//
// The writer gives motorways road level 0 and streets level 3 (tools/roadnet/osm_road_network.h): far from
// both ends the search's first pass keeps to levels 0 to 1 (with the benchmark's route options), and takes a
// tertiary road for two links after them. The network is laid out by road level as the writer does it for
// large networks: the nodes of levels 0 and 1, with those two tertiary links, in cells of 0.3° (about 1,000
// nodes each), the rest in cells of 0.2° (about 1,700), so a long route's search front far from both ends
// spans a few of the large cells, and the 30-cell cache holds it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "geodesy/datums.h"
#include "monaco_network.h"
#include "osm_road_network.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"

namespace bench_pais {

constexpr double kSurPais = 45.0, kOestePais = 3.0;
constexpr double kAnchoKm = 560.0, kAltoKm = 280.0, kPasoKm = 0.4;
constexpr double kKmPorGradoLat = 111.2;

struct Pais {
    int32_t columnas = 0, filas = 0;
    double paso_lon = 0, paso_lat = 0;
    std::vector<int32_t> indice; // lattice position (fila * columnas + columna) -> network node index
    int32_t celdas = 0;
    size_t bytes_bloque = 0;
    std::vector<uint8_t> bytes;
    std::unique_ptr<TFicheroZVKdatos> fichero;
    TRedesMapa redes;
    bench_monaco::FuenteFija fuente;
    std::unique_ptr<TRouterRedes> router;

    Pais() {
        DString e;
        if (ListaDatums().Numero() == 0) ListaDatums().Lee(e, ORVAN_DATA_DIR);
        const double lat_media = kSurPais + kAltoKm / kKmPorGradoLat / 2.0;
        const double km_por_grado_lon = kKmPorGradoLat * std::cos(lat_media * 3.14159265358979323846 / 180.0);
        columnas = int32_t(kAnchoKm / kPasoKm) + 1;
        filas = int32_t(kAltoKm / kPasoKm) + 1;
        paso_lon = kPasoKm / km_por_grado_lon;
        paso_lat = kPasoKm / kKmPorGradoLat;

        orvan_roadnet::DatosOsm osm;
        osm.nodos.reserve(size_t(columnas) * size_t(filas));
        for (int32_t f = 0; f < filas; ++f)
            for (int32_t c = 0; c < columnas; ++c)
                osm.nodos.push_back({Id(c, f), kOestePais + c * paso_lon, kSurPais + f * paso_lat});
        auto tipo = [](int32_t linea) {
            const char* highway = linea % 64 == 0   ? "motorway"
                                  : linea % 16 == 0 ? "primary"
                                  : linea % 4 == 0  ? "tertiary"
                                                    : "residential";
            return orvan_roadnet::TipoDeVia(highway);
        };
        int64_t via = 1;
        for (int32_t f = 0; f < filas; ++f) {
            orvan_roadnet::ViaOsm v;
            v.id = via++;
            v.tipo = tipo(f);
            for (int32_t c = 0; c < columnas; ++c)
                v.nodos.push_back(Id(c, f));
            osm.vias.push_back(std::move(v));
        }
        for (int32_t c = 0; c < columnas; ++c) {
            orvan_roadnet::ViaOsm v;
            v.id = via++;
            v.tipo = tipo(c);
            for (int32_t f = 0; f < filas; ++f)
                v.nodos.push_back(Id(c, f));
            osm.vias.push_back(std::move(v));
        }
        orvan_roadnet::OpcionesRed opciones;
        opciones.celda_grados = 0.2;
        opciones.nombres = false;
        opciones.nivel_alto = 1;
        opciones.celda_alta_grados = 0.3;
        orvan_roadnet::RedOsm red = orvan_roadnet::ConstruyeRed(osm, opciones);
        osm = {};
        celdas = int32_t(red.red.celdas.size());
        indice.assign(size_t(columnas) * size_t(filas), -1);
        for (size_t n = 0; n < red.nodo_osm.size(); ++n)
            indice[size_t(red.nodo_osm[n].id - 1)] = int32_t(n);
        bytes = orvan_roadnet::EscribeBloque({red.red});
        red = {};
        bytes_bloque = bytes.size();
        fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                                     int32_t(bytes.size()));
        redes.Lee_Redes(*fichero, 1, 0, nullptr, e);
        fuente.en_uso = {&redes};
        router = std::make_unique<TRouterRedes>(&fuente);
        router->Routing_RecogeRedes();
    }

    int64_t Id(int32_t c, int32_t f) const { return 1 + int64_t(f) * columnas + c; }
    int64_t NumNodos() const { return int64_t(columnas) * filas; }
    TRedMapa& Red() { return *redes.principal; }
    // The network node nearest to a point given in kilometres east and north of the south-west corner.
    int32_t NodoEn(double km_este, double km_norte) const {
        const int32_t c = std::clamp(int32_t(std::lround(km_este / kPasoKm)), 1, columnas - 1);
        const int32_t f = std::clamp(int32_t(std::lround(km_norte / kPasoKm)), 1, filas - 1);
        return indice[size_t(f) * size_t(columnas) + size_t(c)];
    }
};

} // namespace bench_pais
