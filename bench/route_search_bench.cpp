// Route queries over Monaco's network against routino's library on the same extract and the same pairs of
// junctions (tests/data/routing/routino_pairs.txt). Ours: our writer's network of
// tests/data/routing/monaco.osm.gz, loaded once, and one shortest route per query (snapping both ends,
// the path search and building the route with its legs). routino: its database made once by
// planetsplitter from the same extract with the maxspeed tags left out (as make_routino_pairs.py does), the
// motorcar profile with every highway preference 100 %, properties 50 % and our rounded speeds (its
// profiles file rewritten so), and per
// query both waypoints found and one shortest route (Routino_CalculateRoute). Before timing, the lengths
// of both sides are compared pair by pair (same within 2 %). Aim: at least as fast as routino.
// Our shortest lengths run above routino's on this extract (tests/engine/routing/path_search_test.cpp says
// why: routino's own segment lengths come out short and it keeps off private roads), so the check
// prints how far apart they are. The country-size network against a plain Dijkstra is not here.
// The live navigation's re-route (request to the routing thread to route accepted) is timed on the same
// pairs at the end, with routino's query row as its peer.
#include <benchmark/benchmark.h>
#include <routino.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/memory_file.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "monaco_network.h"
#include "routing/network/road_network.h"
#include "routing/network/router.h"
#include "routing/search/path_search.h"
#include "routing/threads/routing_services.h"
#include "settings/config.h"
#include "tracks/route.h"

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
        const std::string osm = dir + "/monaco.osm", tagging = dir + "/tagging.xml";
        std::string salida;
        if (!orvan_bench::CommandOutput("mkdir -p '" + dir +
                                            "' && grep -v '<if k=\"maxspeed\">' "
                                            "/usr/share/routino/tagging.xml > '" +
                                            tagging + "' && gzip -dc '" + Red().datos + "monaco.osm.gz' > '" + osm +
                                            "' && planetsplitter --dir='" + dir + "' --tagging='" + tagging +
                                            "' --prune-none '" + osm + "' > /dev/null 2>&1",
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

    // routino's shortest route of pair i; its length in metres, -1 when none is found.
    double Ruta(size_t i) {
        const Par& par = Red().pares[i];
        Routino_Waypoint* w[2] = {Routino_FindWaypoint(base, perfil, par.lat_a, par.lon_a),
                                  Routino_FindWaypoint(base, perfil, par.lat_b, par.lon_b)};
        double metros = -1.0;
        if (w[0] != nullptr && w[1] != nullptr) {
            Routino_Output* r = Routino_CalculateRoute(base, perfil, traduccion, w, 2,
                                                       ROUTINO_ROUTE_SHORTEST | ROUTINO_ROUTE_LIST_TEXT_ALL, nullptr);
            if (r != nullptr) {
                for (Routino_Output* o = r; o != nullptr; o = o->next)
                    metros = double(o->dist) * 1000.0;
                Routino_DeleteRoute(r);
            }
        }
        free(w[0]);
        free(w[1]);
        return metros;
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
        benchmark::DoNotOptimize(r.Ruta(i % Red().pares.size()));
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
        int iguales = 0, total = 0, mas_largas = 0;
        double menor = 1e9, mayor = -1e9;
        for (size_t i = 0; i < Red().pares.size(); ++i) {
            const double nuestra = Red().Ruta(i), suya = r.Ruta(i);
            if (nuestra < 0.0 || suya <= 0.0) continue;
            ++total;
            const double diferencia = (nuestra - suya) / suya;
            menor = std::min(menor, diferencia);
            mayor = std::max(mayor, diferencia);
            iguales += std::fabs(diferencia) <= 0.02;
            mas_largas += diferencia > 0.0;
        }
        char texto[200];
        std::snprintf(texto, sizeof texto,
                      "%d of %d pairs' lengths within 2 %%; ours longer on %d, by %+.1f %% to %+.1f %%", iguales, total,
                      mas_largas, 100.0 * menor, 100.0 * mayor);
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

} // namespace
