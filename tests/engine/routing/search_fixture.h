// Shared by the route search tests: small road graphs written by the block writer (tools/roadnet) into
// one cell, read back and seen through a router, with the route settings put back after each test.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "osm_road_network.h"
#include "road_network_fixture.h"
#include "routing/network/node_records.h"
#include "routing/network/router.h"
#include "settings/config.h"
#include "test_support/datum_table.h"

namespace routing_test {

// A node at a position in degrees, an edge between two nodes.
struct NodoG {
    double lon, lat;
};
struct AristaG {
    int32_t a, b;
    int32_t velocidad = 10; // speed code (5 km/h steps)
    int32_t clase = 1;
    int32_t nivel = 0;
    int64_t metros = -1; // -1: the straight distance
    int32_t sentido = 0; // 0 both ways, 1 a to b only
    bool principal = false;
    uint16_t giro_a = 0xFFFF, giro_b = 0xFFFF; // turn words of the links leaving a and b
};
struct Grafo {
    double oeste = 7.40, sur = 43.70, este = 7.50, norte = 43.80;
    std::vector<NodoG> nodos;
    std::vector<AristaG> aristas;
};

inline double MetrosRecta(const NodoG& a, const NodoG& b) {
    return rn::Metros(a.lon, a.lat, b.lon, b.lat);
}

// The graph as one cell: full links, edges with straight geometry.
inline rn::Red RedDeGrafo(const Grafo& g) {
    rn::Red r;
    rn::Celda c;
    c.oeste = float(g.oeste);
    c.este = float(g.este);
    c.sur = float(g.sur);
    c.norte = float(g.norte);
    for (const NodoG& n : g.nodos) {
        rn::Nodo nodo;
        nodo.x = 1 + int32_t(std::lround((n.lon - c.oeste) / (c.este - c.oeste) * 16381.0));
        nodo.y = 1 + int32_t(std::lround((n.lat - c.sur) / (c.norte - c.sur) * 16381.0));
        c.nodos.push_back(nodo);
    }
    for (const AristaG& e : g.aristas) {
        const int64_t metros =
            e.metros >= 0 ? e.metros : int64_t(MetrosRecta(g.nodos[size_t(e.a)], g.nodos[size_t(e.b)]));
        for (int lado = 0; lado < 2; ++lado) {
            const int32_t desde = lado ? e.b : e.a, hasta = lado ? e.a : e.b;
            rn::Tramo t;
            t.velocidad = e.velocidad;
            t.clase = e.clase;
            t.nivel = e.nivel;
            t.longitud = metros;
            t.principal = e.principal;
            rn::Enlace l;
            l.destino = hasta;
            l.tramo = int32_t(c.tramos.size());
            l.abierto = e.sentido == 0 || lado == 0;
            l.giro = lado ? e.giro_b : e.giro_a;
            c.tramos.push_back(t);
            c.nodos[size_t(desde)].enlaces.push_back(l);
        }
    }
    r.celdas.push_back(std::move(c));
    return r;
}

// The maps a router sees: the given ones, nothing loaded on demand.
struct FuenteFija : TFuenteRedes {
    std::vector<TRedesMapa*> en_uso;
    int32_t NumMapasEnUso() override { return int32_t(en_uso.size()); }
    TRedesMapa* RedesMapaEnUso(int32_t i) override { return en_uso[size_t(i)]; }
    TRedesMapa* CargaMapaDeRed(int32_t, int32_t) override { return nullptr; }
};

// A network read from a written block, with its router.
struct Escenario {
    Bloque bloque;
    TRedesMapa redes;
    FuenteFija fuente;
    std::unique_ptr<TRouterRedes> router;

    explicit Escenario(const rn::Red& r) : bloque(rn::EscribeBloque({r})) {
        DString error;
        // Bearings and distances on the ellipsoid need the datum list.
        EXPECT_TRUE(test_support::LoadDatumTable());
        EXPECT_TRUE(redes.Lee_Redes(*bloque.fichero, 1, 0, nullptr, error)) << error.c_str();
        fuente.en_uso = {&redes};
        router = std::make_unique<TRouterRedes>(&fuente);
        router->Routing_RecogeRedes();
    }
    TRedMapa& Red() { return *redes.principal; }
};

// The road junctions of a network (nodes with three links or more that a car may drive), in index order.
inline std::vector<int32_t> CrucesDeCoche(TRedMapa& red) {
    std::vector<int32_t> cruces;
    for (int32_t n = 1; n < red.num_nodos; ++n) {
        const uint8_t* tramos = nullptr;
        const uint8_t* nodo = red.Nodo(n, &tramos);
        int32_t carreteras = 0;
        for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l)
            carreteras += red::Velocidad(red::Tramo(tramos, red::IndiceTramo(nodo, l))) > 0;
        if (carreteras >= 3) cruces.push_back(n);
    }
    return cruces;
}

// Puts the route settings the search reads back to their defaults at the end of a test.
struct AjustesRuta {
    AjustesRuta() { Restablece(); }
    ~AjustesRuta() { Restablece(); }
    static void Restablece() {
        Config().Params_Shortest_Route = 23;
        Config().Algorithm_Shortest_Route = 1;
        Config().Modo_Emergencia = false;
        Config().ProfileActivity = 0;
        Config().OnRoadVirtualRouteDist_p = 0;
    }
};

// One line of routino's answers over the Monaco extract (tests/data/routing/routino_pairs.txt, made by
// make_routino_pairs.py): two OSM node ids, the shortest route's km ("-" when routino found no route), the
// quickest route's km and minutes, the shortest route's metres measured along its points, the quickest
// route's metres along and minutes along and the shortest route's minutes along (routino's speeds over the
// writer's lengths), the kind of pair
// ("junction", "private": into a private estate, "pedestrian": across a pedestrian zone), and the line
// itself for the failure messages.
struct ParRoutino {
    int64_t a = 0, b = 0;
    std::string corto, rapidoKm, rapidoMin, cortoMetros, rapidoMetros, rapidoMinutos, cortoMinutos, tipo, linea;
};

// The Monaco extract (tests/data/routing/monaco.osm.gz) read and built into our network; false with the
// reader's error.
inline bool LeeRedMonaco(orvan_roadnet::RedOsm& red, std::string& error) {
    orvan_roadnet::DatosOsm datos;
    if (!orvan_roadnet::LeeOsm(std::string(ORVAN_TEST_DATA) + "/routing/monaco.osm.gz", datos, error)) return false;
    red = orvan_roadnet::ConstruyeRed(datos, orvan_roadnet::OpcionesRed{});
    return true;
}

// The index in the built network of each OSM node id.
inline std::map<int64_t, int32_t> IndicesOsm(const orvan_roadnet::RedOsm& red) {
    std::map<int64_t, int32_t> indice;
    for (size_t n = 0; n < red.nodo_osm.size(); ++n)
        indice[red.nodo_osm[n].id] = int32_t(n);
    return indice;
}

// The file's pairs in order; comment and empty lines are passed over.
inline std::vector<ParRoutino> ParesRoutino() {
    std::vector<ParRoutino> pares;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/routino_pairs.txt");
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream in(linea);
        ParRoutino p;
        in >> p.a >> p.b >> p.corto >> p.rapidoKm >> p.rapidoMin >> p.cortoMetros >> p.rapidoMetros >>
            p.rapidoMinutos >> p.cortoMinutos >> p.tipo;
        p.linea = linea;
        pares.push_back(p);
    }
    return pares;
}

} // namespace routing_test
