// Route queries over Monaco's network against routino's library on the same extract and the same pairs of
// junctions (tests/data/routing/routino_pairs.txt). Ours: our writer's network of
// tests/data/routing/monaco.osm.gz, loaded once, and one shortest route per query (snapping both ends,
// the path search and building the route with its legs). routino: its database made once by
// planetsplitter from the same extract with routino's own tagging, so that both sides read the same access
// and maxspeed tags (as make_routino_pairs.py does: a way closed to cars is closed on both sides), the
// motorcar profile with every highway preference 100 %, properties 50 % and our rounded speeds (its
// profiles file rewritten so), and per query both waypoints found and one shortest route
// (Routino_CalculateRoute). Before timing, the lengths of both sides are compared pair by pair (same within
// 2 %), each measured along its route's points the same way: the distance routino reports sums whole metres
// per segment, rounded down, and runs 1 to 9 % short on Monaco's short segments (printed beside). The
// library places a waypoint on the nearest point of a segment its car may drive, ours goes on the nearest
// node of such a road: a pair whose routino route does not start and end at its junctions (the pairs into
// private estates, whose node lies on a way closed to cars, and one junction routino puts on a segment
// beside it) is another query, shown apart in the detail with its lengths. Aim: at least as fast as routino.
// The live navigation's re-route (request to the routing thread to route accepted) is timed on the same
// pairs at the end, with routino's query row as its peer.
// Last, a country-size network of our writer (bench/support/country_network.h, about a million nodes in
// 700 cells, laid out by road level) and its routes of 1, 10, 40, 100 and 500 km: our first search pass (the
// one with the road hierarchy far from both ends, cells loaded on demand through the 30-cell cache) against
// Boost Graph's Dijkstra and A* on the same graph and the same cost (the shortest mode: edge lengths in
// metres), stopped when the destination is settled. Boost's set-up (its distance, colour, predecessor and
// place-in-heap maps made ready for a million vertices) is outside the timed part, as our search's is (the
// network read once); A*'s heuristic is the great-circle distance to the destination, a little under any road
// length. Same costs first: equal within 1e-5 up to 50 km from both ends (no hierarchy applies there), within
// 2 % beyond.
// Counters: settled (labels our search takes from its open list, nodes Boost finishes), cell loads, and the
// query's peak heap use above what was in use before it.
//
// Why ours settles about 3.7 times Dijkstra's nodes: the search marks a node visited per arriving link on
// the main network (a turn restriction makes the way a junction was reached part of the state), so each
// junction of the lattice, reached over its four links, is settled once per link that reaches it first
// over its own cheapest path: the search is one over links, and Boost's over nodes. The order and the marks
// are the search's own, so the ratio stays; A* settles fewer still by aiming at the destination, which the
// search's order (accumulated cost alone) does not.
#include <benchmark/benchmark.h>
#include <routino.h>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/detail/d_ary_heap.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/two_bit_color_map.hpp>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_file.h"
#include "bench_pairs.h"
#include "country_network.h"
#include "geodesy/datums.h"
#include "monaco_network.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"
#include "routing/network/cell_loads.h"
#include "routing/network/node_records.h"
#include "routing/search/path_search.h"
#include "routing/threads/routing_services.h"
#include "settings/config.h"
#include "tracks/route.h"

// Heap bytes in use and their peak (the replaced operator new and delete at the end of the file).
std::atomic<int64_t> g_bytes_vivos{0}, g_bytes_pico{0};

namespace {

// The speeds both sides drive (km/h), as routino_common.py gives them.
struct Velocidad {
    const char* nombre;
    int kmh;
};
constexpr Velocidad kVelocidades[] = {{"motorway", 110},   {"trunk", 95},    {"primary", 95},
                                      {"secondary", 90},   {"tertiary", 80}, {"unclassified", 65},
                                      {"residential", 50}, {"service", 30},  {"track", 15}};

using bench_monaco::Par;

// Monaco's network with our shortest route per pair.
struct Monaco : bench_monaco::RedMonaco {
    // Our shortest route of pair i; its length in metres, -1 when none is found.
    double Ruta(size_t i) {
        const Par& par = pares[i];
        TRuta ruta;
        TPeticionRuta p;
        p.ruta = &ruta;
        p.inicio.De_Doubles(par.lon_a, par.lat_a);
        p.fin.De_Doubles(par.lon_b, par.lat_b);
        p.tramos_detalle = 1;
        TBusquedaRuta b(router.get());
        if (!Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, false)) return -1.0;
        return ruta.Longitud_Total();
    }
};

Monaco& Red() {
    static Monaco m;
    return m;
}

// routino's database of the extract in a folder of its own, its profile and translation.
struct Routino {
    Routino_Database* base = nullptr;
    Routino_Profile* perfil = nullptr;
    Routino_Translation* traduccion = nullptr;
    std::string error;

    Routino() {
        if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) {
            error = "routino library of another API version";
            return;
        }
        const std::string dir = orvan_bench::TempFile("routino");
        const std::string osm = dir + "/monaco.osm";
        std::string salida;
        if (!orvan_bench::CommandOutput("mkdir -p '" + dir + "' && gzip -dc '" + Red().datos + "monaco.osm.gz' > '" +
                                            osm + "' && planetsplitter --dir='" + dir +
                                            "' --tagging=/usr/share/routino/tagging.xml --prune-none '" + osm +
                                            "' > /dev/null 2>&1",
                                        salida)) {
            error = "planetsplitter failed";
            return;
        }
        const std::string perfiles = dir + "/profiles.xml";
        base = Routino_LoadDatabase(dir.c_str(), nullptr);
        if (base == nullptr || !EscribePerfiles(perfiles) || Routino_ParseXMLProfiles(perfiles.c_str()) != 0 ||
            Routino_ParseXMLTranslations("/usr/share/routino/translations.xml") != 0) {
            error = "routino database, profiles or translations not loaded";
            return;
        }
        traduccion = Routino_GetTranslation("en");
        perfil = Routino_GetProfile("motorcar");
        if (perfil == nullptr || Routino_ValidateProfile(base, perfil) != ROUTINO_ERROR_NONE) {
            error = "no motorcar profile for the database";
            perfil = nullptr;
        }
    }

    // routino's profiles with the motorcar's preferences, properties and speeds set as the command line's
    // options set them (the library refuses a user profile without a vehicle size or with a speed of 0).
    static bool EscribePerfiles(const std::string& destino) {
        std::ifstream f("/usr/share/routino/profiles.xml");
        std::ostringstream todo;
        todo << f.rdbuf();
        std::string texto = todo.str();
        const size_t inicio = texto.find("<profile name=\"motorcar\"");
        const size_t fin = texto.find("</profile>", inicio);
        if (inicio == std::string::npos || fin == std::string::npos) return false;
        std::string coche = texto.substr(inicio, fin - inicio);
        coche = std::regex_replace(coche, std::regex(R"((<preference highway="\w+"\s+percent=")\d+("))"), "$01100$2");
        coche = std::regex_replace(coche, std::regex(R"((<property type="\w+"\s+percent=")\d+("))"), "$0150$2");
        for (const Velocidad& v : kVelocidades) {
            const std::regex velocidad(std::string(R"((<speed highway=")") + v.nombre + R"("\s+kph=")\d+("))");
            coche = std::regex_replace(coche, velocidad, "$01" + std::to_string(v.kmh) + "$2");
        }
        texto.replace(inicio, fin - inicio, coche);
        std::ofstream o(destino);
        o << texto;
        return bool(o);
    }

    // routino's shortest route of pair i: its length in metres measured along its points (-1 when none is
    // found), the distance the library reports, and how far its ends lie from the pair's junctions. The
    // timed queries (medir false) only take the reported distance.
    struct Largo {
        double metros = -1.0, informados = -1.0, desvio = 0.0;
    };
    Largo Ruta(size_t i, bool medir = true) {
        const Par& par = Red().pares[i];
        Routino_Waypoint* w[2] = {Routino_FindWaypoint(base, perfil, par.lat_a, par.lon_a),
                                  Routino_FindWaypoint(base, perfil, par.lat_b, par.lon_b)};
        Largo largo;
        if (w[0] != nullptr && w[1] != nullptr) {
            Routino_Output* r = Routino_CalculateRoute(base, perfil, traduccion, w, 2,
                                                       ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
            if (r != nullptr) {
                constexpr double kGrados = 180.0 / 3.14159265358979323846;
                TPuntoCoord a, b, previo, punto;
                a.De_Doubles(par.lon_a, par.lat_a);
                b.De_Doubles(par.lon_b, par.lat_b);
                largo.metros = 0.0;
                for (Routino_Output* o = r; o != nullptr; o = o->next) {
                    largo.informados = double(o->dist) * 1000.0;
                    if (!medir) continue;
                    punto.De_Doubles(double(o->lon) * kGrados, double(o->lat) * kGrados);
                    if (o == r)
                        largo.desvio = punto.Distancia(a, 1);
                    else
                        largo.metros += previo.Distancia(punto, 1);
                    previo = punto;
                }
                if (medir) largo.desvio = std::max(largo.desvio, previo.Distancia(b, 1));
                Routino_DeleteRoute(r);
            }
        }
        free(w[0]);
        free(w[1]);
        return largo;
    }
};

Routino& Peer() {
    static Routino r;
    return r;
}

void BM_MonacoShortestRoute_Ours(benchmark::State& state) {
    Monaco& m = Red();
    Config().Algorithm_Shortest_Route = 2;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.Ruta(i % m.pares.size()));
        ++i;
    }
}
BENCHMARK(BM_MonacoShortestRoute_Ours)->Unit(benchmark::kMicrosecond);

void BM_MonacoShortestRoute_Routino(benchmark::State& state) {
    Routino& r = Peer();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.Ruta(i % Red().pares.size(), false).informados);
        ++i;
    }
}
BENCHMARK(BM_MonacoShortestRoute_Routino)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool kPar = orvan_bench::Pair(
    "Monaco shortest route query", "BM_MonacoShortestRoute_Ours", "BM_MonacoShortestRoute_Routino", "routino library",
    [] {
        orvan_bench::Verdict v;
        Routino& r = Peer();
        if (!r.error.empty()) {
            v.detail = r.error;
            return v;
        }
        Config().Algorithm_Shortest_Route = 2;
        int iguales = 0, total = 0, fuera = 0;
        double menor = 1e9, mayor = -1e9, corto_menor = 1e9, corto_mayor = -1e9;
        double fuera_menor = 1e9, fuera_mayor = -1e9, desvio_menor = 1e9, desvio_mayor = -1e9;
        for (size_t i = 0; i < Red().pares.size(); ++i) {
            const double nuestra = Red().Ruta(i);
            const Routino::Largo suya = r.Ruta(i);
            if (nuestra < 0.0 || suya.metros <= 0.0) continue;
            const double diferencia = (nuestra - suya.metros) / suya.metros;
            // routino's waypoint on another segment than the junction's: another query, shown apart.
            if (suya.desvio > 1.0) {
                ++fuera;
                fuera_menor = std::min(fuera_menor, diferencia);
                fuera_mayor = std::max(fuera_mayor, diferencia);
                desvio_menor = std::min(desvio_menor, suya.desvio);
                desvio_mayor = std::max(desvio_mayor, suya.desvio);
                continue;
            }
            ++total;
            menor = std::min(menor, diferencia);
            mayor = std::max(mayor, diferencia);
            const double corto = (suya.informados - suya.metros) / suya.metros;
            corto_menor = std::min(corto_menor, corto);
            corto_mayor = std::max(corto_mayor, corto);
            iguales += std::fabs(diferencia) <= 0.02;
        }
        char texto[400];
        const int largo =
            std::snprintf(texto, sizeof texto,
                          "%d of %d pairs' lengths within 2 %% (ours %+.1f %% to %+.1f %%); routino's reported "
                          "distance %+.1f %% to %+.1f %% of its route",
                          iguales, total, 100.0 * menor, 100.0 * mayor, 100.0 * corto_menor, 100.0 * corto_mayor);
        if (fuera > 0 && largo > 0 && size_t(largo) < sizeof texto)
            std::snprintf(texto + largo, sizeof texto - size_t(largo),
                          "; %d pairs apart, routino's end %.0f to %.0f m off the pair's node (ours on the nearest "
                          "car-road node): ours %+.1f %% to %+.1f %%",
                          fuera, desvio_menor, desvio_mayor, 100.0 * fuera_menor, 100.0 * fuera_mayor);
        std::printf("Monaco shortest routes against routino: %s\n", texto);
        v.detail = texto;
        v.same = total > 0 && iguales == total;
        return v;
    });

// ---- The re-route's turnaround -----------------------------------------------------------------------
// The live navigation's recalculation: a two-point route handed to the routing thread (TThreadRouting over
// the same network through TServiciosRoutingRed), waited for and taken back (TomaResultado), from request
// to route accepted. Same pairs as above; routino's query row is the peer. Before timing, the thread's
// length must agree with the direct query's (within 0.5 % or 5 m) on every pair.
struct Recalculo {
    TServiciosRoutingRed servicios{Red().router.get(), nullptr};
    TThreadRouting hilo{&servicios};

    // The thread's route of pair i; its length in metres, -1 when none came back.
    double Ruta(size_t i) {
        const Par& par = Red().pares[i];
        TRuta ruta;
        TPuntoCoord a, b;
        a.De_Doubles(par.lon_a, par.lat_a);
        b.De_Doubles(par.lon_b, par.lat_b);
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(a, ""));
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(b, ""));
        if (!hilo.Recalcula(&ruta, a, 0)) return -1.0;
        while (!hilo.ResultadoListo() && hilo.RutaPendiente() != nullptr)
            std::this_thread::yield();
        if (hilo.TomaResultado() != &ruta) return -1.0;
        return ruta.Longitud_Total();
    }
};

Recalculo& Hilo() {
    static Recalculo r;
    return r;
}

void BM_MonacoRecalculation_Ours(benchmark::State& state) {
    Config().Algorithm_Shortest_Route = 2;
    Recalculo& r = Hilo();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.Ruta(i % Red().pares.size()));
        ++i;
    }
}
BENCHMARK(BM_MonacoRecalculation_Ours)->Unit(benchmark::kMicrosecond)->UseRealTime();

[[maybe_unused]] const bool kParRecalculo =
    orvan_bench::Pair("Monaco re-route turnaround", "BM_MonacoRecalculation_Ours", "BM_MonacoShortestRoute_Routino",
                      "routino library", [] {
                          orvan_bench::Verdict v;
                          Config().Algorithm_Shortest_Route = 2;
                          int iguales = 0, total = 0;
                          for (size_t i = 0; i < Red().pares.size(); ++i) {
                              const double directa = Red().Ruta(i);
                              if (directa < 0.0) continue;
                              ++total;
                              // The thread details its legs in more steps: the same route measures
                              // a few metres apart.
                              iguales += std::fabs(Hilo().Ruta(i) - directa) <= std::max(5.0, 0.005 * directa);
                          }
                          v.detail = std::to_string(iguales) + " of " + std::to_string(total) +
                                     " pairs: the thread's route within 0.5 % (or 5 m) of the direct query's";
                          v.same = total > 0 && iguales == total;
                          return v;
                      });

// ---- The country-size network against a plain Dijkstra ----------------------------------------------

bench_pais::Pais& Pais() {
    static bench_pais::Pais p;
    return p;
}

// The route of each length: from 20 km inside the west end, halfway up, to a point that far at 8° north
// of east.
struct ParPais {
    int32_t a, b;
};
ParPais ParDeLongitud(int km) {
    constexpr double kInclinacion = 8.0 * 3.14159265358979323846 / 180.0;
    const double este = 20.0, norte = bench_pais::kAltoKm / 2.0 - 0.4 * km * std::sin(kInclinacion);
    return {Pais().NodoEn(este, norte),
            Pais().NodoEn(este + km * std::cos(kInclinacion), norte + km * std::sin(kInclinacion))};
}

// The query's peak heap use above what was in use before it, in kB (the program's operator new and delete
// count the bytes in use and their peak, below).
struct PicoMemoria {
    int64_t antes = 0;
    PicoMemoria() {
        antes = g_bytes_vivos.load();
        g_bytes_pico.store(antes);
    }
    int64_t Pico() const { return (g_bytes_pico.load() - antes) / 1024; }
};

struct ResultadoPais {
    bool ok = false;
    double coste = -1;
    int64_t iteraciones = 0, cargas = 0;
};

// Our first pass (factor 1.39, hierarchy rules), the second (without them) when it finds nothing.
ResultadoPais NuestraRuta(const ParPais& par) {
    Config().Algorithm_Shortest_Route = 2;
    Config().Params_Shortest_Route = 23;
    ResultadoPais r;
    const int64_t cargas = CargasCeldasRed();
    TBusquedaRuta busqueda(Pais().router.get());
    busqueda.FijaActividad();
    for (bool jerarquia : {true, false}) {
        TTramosOnRoad tramos;
        float coste = 0;
        DString mensaje;
        int32_t iteraciones = 0;
        int8_t penal = 0;
        r.ok = busqueda.Busca(par.a, par.b, -1.0f, tramos, coste, nullptr, mensaje, 1.39f, false, jerarquia,
                              iteraciones, penal);
        r.iteraciones += iteraciones;
        if (r.ok) {
            r.coste = coste;
            break;
        }
    }
    r.cargas = CargasCeldasRed() - cargas;
    return r;
}

// The same network as a Boost graph: every open link with the search's shortest cost (its length in
// metres, 32 times that on a class-5 edge), read back through the engine's reader, and each node's place for
// A*'s heuristic.
struct GrafoBoost {
    using Grafo = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, double>;
    using Vertice = Grafo::vertex_descriptor;
    using Indices = boost::property_map<Grafo, boost::vertex_index_t>::const_type;
    using Colores = boost::two_bit_color_map<Indices>;
    using MapaReales = boost::iterator_property_map<std::vector<double>::iterator, Indices>;
    using MapaPuestos = boost::iterator_property_map<std::vector<size_t>::iterator, Indices>;
    // The 4-ary heap Boost's own calls make, over a place-in-heap map of ours: the calls make that map (a
    // million words, filled) inside the search, so it is made here once and refilled in Prepara.
    template <typename Claves>
    using Monton = boost::d_ary_heap_indirect<Vertice, 4, MapaPuestos, Claves, std::less<double>>;
    Grafo g;
    std::vector<double> distancia, rango;
    std::vector<Vertice> previo;
    std::vector<size_t> en_monton;
    std::unique_ptr<Colores> color;
    std::vector<double> lat, lon; // radians, by node index
    int64_t cargas = 0;

    GrafoBoost() {
        TRedMapa& red = Pais().Red();
        std::vector<std::pair<int32_t, int32_t>> aristas;
        std::vector<double> pesos;
        for (int32_t n = 1; n < red.num_nodos; ++n) {
            const uint8_t* tramos = nullptr;
            const int8_t* sobre = nullptr;
            const uint8_t* nodo = red.Nodo(n, &tramos, &sobre);
            for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
                const int32_t w = red::Destino(nodo, l, n) & red::kMascaraIndice;
                if (red::Externo(nodo, l) || w == 0 || red::VelocidadEfectiva(nodo, l, tramos, sobre) < 1) continue;
                const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(nodo, l));
                aristas.emplace_back(n, w);
                pesos.push_back(double(red::Longitud(t)) * (red::Clase(t) == 5 ? 32.0 : 1.0));
            }
        }
        red.LiberaCeldas();
        g = Grafo(boost::edges_are_unsorted_multi_pass, aristas.begin(), aristas.end(), pesos.begin(),
                  size_t(red.num_nodos));
        const size_t n = size_t(red.num_nodos);
        distancia.resize(n);
        rango.resize(n);
        previo.resize(n);
        en_monton.resize(n);
        color = std::make_unique<Colores>(n, boost::get(boost::vertex_index, g));
        // The lattice's places: its positions are the writer's nodes (bench/support/country_network.h).
        constexpr double kRad = 3.14159265358979323846 / 180.0;
        lat.assign(n, 0.0);
        lon.assign(n, 0.0);
        const bench_pais::Pais& p = Pais();
        for (int32_t f = 0; f < p.filas; ++f)
            for (int32_t c = 0; c < p.columnas; ++c) {
                const int32_t nodo = p.indice[size_t(f) * size_t(p.columnas) + size_t(c)];
                if (nodo <= 0 || size_t(nodo) >= n) continue;
                lat[size_t(nodo)] = (bench_pais::kSurPais + f * p.paso_lat) * kRad;
                lon[size_t(nodo)] = (bench_pais::kOestePais + c * p.paso_lon) * kRad;
            }
    }

    // The maps made ready for one search (Boost's set-up, left out of the timing).
    void Prepara() {
        std::fill(distancia.begin(), distancia.end(), std::numeric_limits<double>::max());
        std::fill(rango.begin(), rango.end(), std::numeric_limits<double>::max());
        std::fill(en_monton.begin(), en_monton.end(), size_t(0));
        for (size_t v = 0; v < previo.size(); ++v) {
            previo[v] = v;
            boost::put(*color, v, boost::two_bit_white);
        }
    }

    // The great-circle distance in metres between two nodes, 0.2 % short: no road between them is shorter
    // (the writer's lengths are whole metres of the same places).
    double Recta(size_t a, size_t b) const {
        constexpr double kRadioM = 6371008.8, kCorto = 0.998;
        const double s1 = std::sin((lat[b] - lat[a]) / 2), s2 = std::sin((lon[b] - lon[a]) / 2);
        const double h = s1 * s1 + std::cos(lat[a]) * std::cos(lat[b]) * s2 * s2;
        return kCorto * 2.0 * kRadioM * std::asin(std::min(1.0, std::sqrt(h)));
    }

    struct Llegada {};
    struct Parada : boost::default_dijkstra_visitor {
        size_t destino;
        int64_t* asentados;
        void finish_vertex(size_t v, const Grafo&) {
            ++*asentados;
            if (v == destino) throw Llegada{};
        }
    };
    struct ParadaAEstrella : boost::default_astar_visitor {
        size_t destino;
        int64_t* asentados;
        void examine_vertex(size_t v, const Grafo&) {
            ++*asentados;
            if (v == destino) throw Llegada{};
        }
    };
    struct Heuristica : boost::astar_heuristic<Grafo, double> {
        const GrafoBoost* grafo;
        size_t destino;
        double operator()(size_t v) const { return grafo->Recta(v, destino); }
    };

    // The cheapest cost from a to b (-1 when unreachable) and the nodes settled on the way; the maps must be
    // ready (Prepara).
    ResultadoPais Ruta(const ParPais& par) {
        ResultadoPais r;
        Parada parada;
        parada.destino = size_t(par.b);
        parada.asentados = &r.iteraciones;
        const size_t origen = size_t(par.a);
        distancia[origen] = 0.0;
        try {
            // What dijkstra_shortest_paths_no_init does, with the heap's map made ready beforehand.
            const Indices indice = boost::get(boost::vertex_index, g);
            const MapaReales d(distancia.begin(), indice);
            auto p = boost::make_iterator_property_map(previo.begin(), indice);
            auto peso = boost::get(boost::edge_bundle, g);
            Monton<MapaReales> q(d, MapaPuestos(en_monton.begin(), indice), std::less<double>());
            boost::detail::dijkstra_bfs_visitor<Parada, Monton<MapaReales>, decltype(peso), decltype(p), MapaReales,
                                                boost::closed_plus<double>, std::less<double>>
                visita(parada, q, peso, p, d, boost::closed_plus<double>(), std::less<double>(), 0.0);
            boost::breadth_first_visit(g, &origen, &origen + 1, q, visita, *color);
        } catch (const Llegada&) {
            r.ok = true;
            r.coste = distancia[size_t(par.b)];
        }
        return r;
    }

    // The same by A* (ready maps).
    ResultadoPais RutaAEstrella(const ParPais& par) {
        ResultadoPais r;
        ParadaAEstrella parada;
        parada.destino = size_t(par.b);
        parada.asentados = &r.iteraciones;
        Heuristica h;
        h.grafo = this;
        h.destino = size_t(par.b);
        const size_t origen = size_t(par.a);
        distancia[origen] = 0.0;
        rango[origen] = h(origen);
        try {
            // What astar_search_no_init does, with the heap's map made ready beforehand.
            const Indices indice = boost::get(boost::vertex_index, g);
            const MapaReales d(distancia.begin(), indice), coste(rango.begin(), indice);
            auto p = boost::make_iterator_property_map(previo.begin(), indice);
            auto peso = boost::get(boost::edge_bundle, g);
            Monton<MapaReales> q(coste, MapaPuestos(en_monton.begin(), indice), std::less<double>());
            boost::detail::astar_bfs_visitor<Heuristica, ParadaAEstrella, Monton<MapaReales>, decltype(p), MapaReales,
                                             MapaReales, decltype(peso), Colores, boost::closed_plus<double>,
                                             std::less<double>>
                visita(h, parada, q, p, coste, d, peso, *color, boost::closed_plus<double>(), std::less<double>(), 0.0);
            boost::breadth_first_visit(g, origen, q, visita, *color);
        } catch (const Llegada&) {
            r.ok = true;
            r.coste = distancia[size_t(par.b)];
        }
        return r;
    }
};

GrafoBoost& Boost() {
    static GrafoBoost g;
    return g;
}

void Contadores(benchmark::State& state, const ResultadoPais& r, int64_t pico_kb) {
    state.counters["iterations"] = double(r.iteraciones);
    state.counters["cell_loads"] = double(r.cargas);
    state.counters["peak_kB"] = double(pico_kb);
    state.counters["cost_m"] = r.coste;
    state.counters["nodes"] = double(Pais().NumNodos());
    state.counters["cells"] = double(Pais().celdas);
}

// The route lengths of the country rows, in km.
constexpr int kLongitudesKm[] = {1, 10, 40, 100, 500};

void Longitudes(benchmark::internal::Benchmark* b) {
    b->ArgName("km")->Unit(benchmark::kMillisecond);
    for (int km : kLongitudesKm)
        b->Arg(km);
}

// Times one side's route between the pair of the run's length, with the heap's peak and the side's set-up
// (prepara) outside the timing.
template <typename Ruta>
void MideRutaPais(benchmark::State& state, Ruta ruta, const std::function<void()>& prepara = {}) {
    const ParPais par = ParDeLongitud(int(state.range(0)));
    ResultadoPais r;
    int64_t pico = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (prepara) prepara();
        PicoMemoria memoria;
        state.ResumeTiming();
        r = ruta(par);
        state.PauseTiming();
        pico = std::max(pico, memoria.Pico());
        state.ResumeTiming();
    }
    if (!r.ok) state.SkipWithError("no route found");
    Contadores(state, r, pico);
}

void BM_CountryRoute_Ours(benchmark::State& state) {
    MideRutaPais(state, [](const ParPais& par) { return NuestraRuta(par); });
}
BENCHMARK(BM_CountryRoute_Ours)->Apply(Longitudes);

void BM_CountryRoute_BoostDijkstra(benchmark::State& state) {
    GrafoBoost& g = Boost();
    MideRutaPais(
        state, [&g](const ParPais& par) { return g.Ruta(par); }, [&g] { g.Prepara(); });
}
BENCHMARK(BM_CountryRoute_BoostDijkstra)->Apply(Longitudes);

void BM_CountryRoute_BoostAStar(benchmark::State& state) {
    GrafoBoost& g = Boost();
    MideRutaPais(
        state, [&g](const ParPais& par) { return g.RutaAEstrella(par); }, [&g] { g.Prepara(); });
}
BENCHMARK(BM_CountryRoute_BoostAStar)->Apply(Longitudes);

bench_pais::Pais& PaisMedido() {
    const auto inicio = std::chrono::steady_clock::now();
    bench_pais::Pais& p = Pais();
    static const bool dicho = [&] {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        std::printf("country network: %lld nodes, %d cells, block %.1f MB, made in %.1f s\n",
                    static_cast<long long>(p.NumNodos()), p.celdas, double(p.bytes_bloque) / 1e6, s);
        return true;
    }();
    (void)dicho;
    return p;
}

// Our route against one of Boost's (aestrella: A*, else Dijkstra) on the pair of km.
bool ParPaisDe(int km, bool aestrella) {
    const std::string nombre = "km:" + std::to_string(km);
    const std::string trabajo = "Country route, " + std::to_string(km) + " km" + (aestrella ? " (A*)" : "");
    const char* suyo = aestrella ? "BM_CountryRoute_BoostAStar/" : "BM_CountryRoute_BoostDijkstra/";
    const char* etiqueta = aestrella ? "Boost Graph astar_search" : "Boost Graph dijkstra_shortest_paths";
    return orvan_bench::Pair(
        trabajo.c_str(), ("BM_CountryRoute_Ours/" + nombre).c_str(), (suyo + nombre).c_str(), etiqueta,
        [km, aestrella] {
            orvan_bench::Verdict v;
            PaisMedido();
            const ParPais par = ParDeLongitud(km);
            const ResultadoPais nuestra = NuestraRuta(par);
            Boost().Prepara();
            const ResultadoPais suya = aestrella ? Boost().RutaAEstrella(par) : Boost().Ruta(par);
            const double diferencia = nuestra.ok && suya.ok ? (nuestra.coste - suya.coste) / suya.coste : 1e9;
            const double tolerancia = km <= 50 ? 1e-5 : 0.02;
            char texto[240];
            std::snprintf(texto, sizeof texto,
                          "cost ours %.0f m, %s %.0f m (%+.3f %%, allowed %.3f %%); settled %lld vs %lld (%.2f x); "
                          "%lld cell loads",
                          nuestra.coste, aestrella ? "A*" : "Dijkstra", suya.coste, 100.0 * diferencia,
                          100.0 * tolerancia, static_cast<long long>(nuestra.iteraciones),
                          static_cast<long long>(suya.iteraciones),
                          suya.iteraciones > 0 ? double(nuestra.iteraciones) / double(suya.iteraciones) : 0.0,
                          static_cast<long long>(nuestra.cargas));
            v.detail = texto;
            v.same = nuestra.ok && suya.ok && diferencia >= -1e-5 && diferencia <= tolerancia;
            return v;
        });
}

[[maybe_unused]] const bool kParesPais = [] {
    for (int km : kLongitudesKm)
        for (bool aestrella : {false, true})
            ParPaisDe(km, aestrella);
    return true;
}();

} // namespace

// Every allocation of the program counted by its usable size, for the peak memory of a query.
void* operator new(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (!p) throw std::bad_alloc();
    const int64_t vivos = g_bytes_vivos.fetch_add(int64_t(malloc_usable_size(p))) + int64_t(malloc_usable_size(p));
    int64_t pico = g_bytes_pico.load();
    while (vivos > pico && !g_bytes_pico.compare_exchange_weak(pico, vivos)) {
    }
    return p;
}
void* operator new[](size_t n) {
    return ::operator new(n);
}
void operator delete(void* p) noexcept {
    if (!p) return;
    g_bytes_vivos.fetch_sub(int64_t(malloc_usable_size(p)));
    std::free(p);
}
void operator delete[](void* p) noexcept {
    ::operator delete(p);
}
void operator delete(void* p, size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, size_t) noexcept {
    ::operator delete(p);
}
