// The router: networks by id, loading a network on demand, virtual start, end and junction nodes.
#include <gtest/gtest.h>

#include <map>

#include "geodesy/datums.h"
#include "road_network_fixture.h"
#include "routing/network/node_records.h"
#include "routing/network/router.h"
#include "test_support/datum_table.h"

namespace {

using namespace routing_test;

// A map with routing data read from a block of the writer.
struct Mapa {
    Bloque bloque;
    TRedesMapa redes;
    Mapa(const std::vector<rn::Red>& r, int32_t id) : bloque(rn::EscribeBloque(r)) {
        DString error;
        EXPECT_TRUE(redes.Lee_Redes(*bloque.fichero, 1, 0, nullptr, error)) << error.c_str();
        redes.FijaIdRed(id, 100 + id);
    }
};

// The maps in use, and the maps the set would load by network id.
struct Fuente : TFuenteRedes {
    std::vector<TRedesMapa*> en_uso;
    std::map<int32_t, TRedesMapa*> por_id;
    std::vector<std::pair<int32_t, int32_t>> cargas;
    int32_t NumMapasEnUso() override { return int32_t(en_uso.size()); }
    TRedesMapa* RedesMapaEnUso(int32_t i) override { return en_uso[size_t(i)]; }
    TRedesMapa* CargaMapaDeRed(int32_t id, int32_t segundo) override {
        cargas.emplace_back(id, segundo);
        auto it = por_id.find(id);
        return it == por_id.end() ? nullptr : it->second;
    }
};

TEST(RouterRedes, NetworkIdsResolveThroughTheTable) {
    Mapa a({RedCadena(59, 8)}, 5), b({RedCadena(59, 8, 1, 3)}, 7), vacio({RedCadena(59, 8, 1, 1)}, 9);
    Fuente f;
    f.en_uso = {&a.redes, &b.redes, &vacio.redes};
    TRouterRedes router(&f);
    // Before any collection every positive id belongs to the default network (none yet).
    int32_t id = (5 << 25) | 3;
    EXPECT_EQ(router.Routing_RedDeNodo(id), nullptr);
    EXPECT_EQ(id, 3);

    ASSERT_TRUE(router.Routing_RecogeRedes());
    // The last usable network is the default one; the single-node one is tabled but unusable.
    EXPECT_EQ(router.RedDefecto(), b.redes.principal.get());
    id = (5 << 25) | 3;
    EXPECT_EQ(router.Routing_RedDeNodo(id), a.redes.principal.get());
    EXPECT_EQ(id, 3);
    for (int32_t red : {0, 1}) {
        id = (red << 25) | 2;
        EXPECT_EQ(router.Routing_RedDeNodo(id), b.redes.principal.get());
        EXPECT_EQ(id, 2);
    }
    id = -0x40000;
    EXPECT_EQ(router.Routing_RedDeNodo(id), nullptr);

    int32_t inicio = 2, fin = 1;
    router.Routing_FijaRedes(0, a.redes.principal.get(), b.redes.principal.get());
    router.Routing_MarcaRedes(inicio, fin);
    EXPECT_EQ(inicio, (5 << 25) | 2);
    EXPECT_EQ(fin, (7 << 25) | 1);
    EXPECT_EQ(router.Routing_CeldaNodo((5 << 25) | 5), 1);
    EXPECT_EQ(router.Routing_CeldaNodo(-0x40001), -1);

    TVistaNodo v;
    ASSERT_TRUE(router.Routing_LeeNodo((5 << 25) | 5, v));
    EXPECT_EQ(v.id, (5 << 25) | 5);
    EXPECT_EQ(v.red, a.redes.principal.get());
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), (5 << 25) | 6);
    float lon, lat;
    ASSERT_TRUE(router.Routing_CoordNodo((5 << 25) | 4, lon, lat));
    EXPECT_NEAR(lon, 7.41, 1e-6);
    EXPECT_TRUE(f.cargas.empty());
}

TEST(RouterRedes, ExternalLinkLoadsTheOtherNetworksMapOnce) {
    rn::Red ra = RedCadena(59, 8, 1, 3);
    ra.celdas[0].nodos[2].enlaces.push_back({0, 0, true, true, 0xFFFF}); // external, target 0
    ra.celdas[0].nodos[2].compacto = false;
    ra.externos = {{2, 9, 4}};
    Mapa a({ra}, 3), otro({RedCadena(59, 8, 1, 6)}, 9);
    Fuente f;
    f.en_uso = {&a.redes};
    f.por_id[9] = &otro.redes;
    TRouterRedes router(&f);
    router.Routing_RecogeRedes();
    TVistaNodo v;
    ASSERT_TRUE(router.Routing_LeeNodo((3 << 25) | 2, v));
    ASSERT_EQ(v.num_enlaces, 2);
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), (9 << 25) | 4);
    ASSERT_EQ(f.cargas.size(), 1u);
    EXPECT_EQ(f.cargas[0], std::make_pair(9, 103));
    TVistaNodo lejos;
    ASSERT_TRUE(router.Routing_LeeNodo((9 << 25) | 4, lejos));
    EXPECT_EQ(lejos.red, otro.redes.principal.get());

    // A network no map has: looked up once, then unavailable.
    a.redes.principal->externos = {{2, 12, 4}};
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), 0);
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), 0);
    EXPECT_EQ(f.cargas.size(), 2u);
    EXPECT_FALSE(router.Routing_LeeNodo((12 << 25) | 1, lejos));
    // An entry with no node in the other network gives 0.
    a.redes.principal->externos = {{2, 9, 0}};
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), 0);
}

TEST(RouterRedes, VirtualNodesSplitTheStartAndEndEdges) {
    rn::Red r = RedCadena(59, 8, 1, 6);
    r.celdas[0].nodos[1].enlaces[1].abierto = false; // 1 to 2 may not be driven
    Mapa m({r}, 4);
    Fuente f;
    f.en_uso = {&m.redes};
    TRouterRedes router(&f);
    router.Routing_RecogeRedes();
    router.Routing_FijaRedes(0, m.redes.principal.get(), m.redes.principal.get());
    TRedMapa& red = *m.redes.principal;

    TPosicionRed pi, pf;
    pi.id_tramo = 2; // edge of node 1 towards 2
    pi.desde = 1;
    pi.hasta = 2;
    pi.punto.De_Doubles((red.PuntoNodo(1).Longitud() + red.PuntoNodo(2).Longitud()) / 2, red.PuntoNodo(1).Latitud());
    pf.id_tramo = 8;
    pf.desde = 4;
    pf.hasta = 5;
    pf.punto = red.PuntoNodo(5);
    int32_t inicio = -1, fin = -1;
    router.Routing_CreaNodosVirtuales(inicio, pi, fin, pf);
    EXPECT_EQ(inicio, TRouterRedes::kNodoInicio);
    EXPECT_EQ(fin, TRouterRedes::kNodoFin);

    TVistaNodo v;
    ASSERT_TRUE(router.Routing_LeeNodo(inicio, v));
    ASSERT_EQ(v.num_enlaces, 2);
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 0), (4 << 25) | 1);
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), (4 << 25) | 2);
    EXPECT_TRUE(red::Abierto(v.nodo, 0));  // towards 1: the way 2 to 1 is open
    EXPECT_FALSE(red::Abierto(v.nodo, 1)); // towards 2: the way 1 to 2 is not
    EXPECT_EQ(red::PalabraGiro(v.nodo, 0), 0xFFFF);
    const double mitad = red.PuntoNodo(1).Distancia(red.PuntoNodo(2), 1) / 2;
    EXPECT_NEAR(double(red::Longitud(red::Tramo(v.tramos, 0))), mitad, 2.0);
    EXPECT_EQ(red::IdTramo(red::Tramo(v.tramos, 0)), 2);
    EXPECT_EQ(red::Clase(red::Tramo(v.tramos, 0)), 1);
    EXPECT_TRUE(red::Principal(red::Tramo(v.tramos, 0)));

    // The patched copy of node 2 leads back to the start over the other half.
    ASSERT_TRUE(router.Routing_LeeNodo((4 << 25) | 2, v));
    ASSERT_EQ(v.num_enlaces, 2);
    EXPECT_FALSE(red::EsCompacto(v.nodo));
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 0), TRouterRedes::kNodoInicio);
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), (4 << 25) | 3);
    EXPECT_NEAR(double(red::Longitud(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, 0)))), mitad, 2.0);
    EXPECT_EQ(red::Longitud(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, 1))), 100);
    // The end edge's ends lead to the end node; the end node has no links.
    ASSERT_TRUE(router.Routing_LeeNodo((4 << 25) | 4, v));
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 1), TRouterRedes::kNodoFin);
    ASSERT_TRUE(router.Routing_LeeNodo(fin, v));
    EXPECT_EQ(v.num_enlaces, 0);

    EXPECT_EQ(router.Routing_TramoEntreNodos(inicio, (4 << 25) | 1), -1);
    EXPECT_EQ(router.Routing_TramoEntreNodos((4 << 25) | 3, fin), -1);
    EXPECT_EQ(router.Routing_TramoEntreNodos((4 << 25) | 3, (4 << 25) | 4), 6);
    EXPECT_FALSE(router.Routing_NodoCerrado(inicio, -1, 0));
    router.Routing_CierraNodo((4 << 25) | 1, inicio, 0);
    EXPECT_FALSE(router.Routing_NodoCerrado((4 << 25) | 1, -1, 0));

    router.Routing_BorraNodosVirtuales();
    EXPECT_FALSE(router.Routing_LeeNodo(inicio, v));
    ASSERT_TRUE(router.Routing_LeeNodo((4 << 25) | 2, v));
    EXPECT_EQ(router.Routing_VecinoEnlace(v, 0), (4 << 25) | 1);

    // A point on a node keeps its id: no virtual node.
    inicio = (4 << 25) | 3;
    fin = (4 << 25) | 5;
    router.Routing_CreaNodosVirtuales(inicio, pi, fin, pf);
    EXPECT_EQ(inicio, (4 << 25) | 3);
    EXPECT_EQ(fin, (4 << 25) | 5);
    EXPECT_FALSE(router.Routing_LeeNodo(TRouterRedes::kNodoInicio, v));
}

TEST(RouterRedes, JunctionOverAConnectorChainKeepsSixteenExits) {
    // Nodes 0-4 form a chain of connector edges; each has three leaf exits (nodes 5 on).
    rn::Red r;
    r.version = 59;
    r.compresion = 8;
    rn::Celda c;
    c.oeste = 7.4f;
    c.este = 7.41f;
    c.sur = 43.72f;
    c.norte = 43.73f;
    const int32_t cadena = 5, hojas = 4;
    c.nodos.resize(size_t(cadena + cadena * hojas));
    auto une = [&](int32_t a, int32_t b, bool conector) {
        rn::Tramo t;
        t.id = int32_t(c.tramos.size());
        t.longitud = 20;
        t.conector = conector ? 1 : 0;
        c.tramos.push_back(t);
        c.nodos[size_t(a)].enlaces.push_back({b, t.id, true, false, 0xFFFF});
        c.nodos[size_t(b)].enlaces.push_back({a, t.id, true, false, 0xFFFF});
    };
    for (int32_t i = 0; i + 1 < cadena; ++i)
        une(i, i + 1, true);
    for (int32_t i = 0; i < cadena; ++i)
        for (int32_t h = 0; h < hojas; ++h)
            une(i, cadena + i * hojas + h, false);
    for (size_t i = 0; i < c.nodos.size(); ++i) {
        c.nodos[i].x = 1 + int32_t(i) * 100;
        c.nodos[i].y = 1 + int32_t(i) * 50;
    }
    r.celdas.push_back(c);
    Mapa m({r}, 2);
    Fuente f;
    f.en_uso = {&m.redes};
    TRouterRedes router(&f);
    router.Routing_RecogeRedes();
    EXPECT_EQ(router.Routing_CreaNodoCruce((2 << 25) | 0, -1, -1), TRouterRedes::kNodoCruce);
    TVistaNodo v;
    ASSERT_TRUE(router.Routing_LeeNodo(TRouterRedes::kNodoCruce, v));
    EXPECT_EQ(v.num_enlaces, 16);
    EXPECT_EQ(red::NumEnlaces(v.nodo), 7);
    for (int32_t l = 0; l < v.num_enlaces; ++l) {
        const int32_t destino = router.Routing_VecinoEnlace(v, l) & red::kMascaraIndice;
        EXPECT_GE(destino, cadena); // no link into the chain itself
        EXPECT_EQ(red::Conector(red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l))), 0);
    }
    // Excluding node 2 cuts the chain: nodes 0 and 1 give eight exits, the header says 7.
    router.Routing_CreaNodoCruce((2 << 25) | 0, (2 << 25) | 2, (2 << 25) | 1);
    ASSERT_TRUE(router.Routing_LeeNodo(TRouterRedes::kNodoCruce, v));
    EXPECT_EQ(v.num_enlaces, 8);
    EXPECT_EQ(red::NumEnlaces(v.nodo), 7);
    // One chain node alone: its four exits and its header agree.
    router.Routing_CreaNodoCruce((2 << 25) | 4, (2 << 25) | 3, -1);
    ASSERT_TRUE(router.Routing_LeeNodo(TRouterRedes::kNodoCruce, v));
    EXPECT_EQ(v.num_enlaces, 4);
    EXPECT_EQ(red::NumEnlaces(v.nodo), 4);
}

TEST(RouterRedes, LinkInfoGivesTheBearingOfAStraightEdge) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    Mapa m({RedCadena(59, 8, 1, 4)}, 2);
    Fuente f;
    f.en_uso = {&m.redes};
    TRouterRedes router(&f);
    router.Routing_RecogeRedes();
    TVistaNodo v;
    ASSERT_TRUE(router.Routing_LeeNodo((2 << 25) | 1, v));
    float rumbo = -1;
    DString nombre;
    int32_t tipo = -1;
    ASSERT_TRUE(router.Routing_InfoEnlace(v, 1, rumbo, nombre, tipo));
    EXPECT_NEAR(rumbo, 3.14159265 / 2, 0.01); // eastwards
    EXPECT_STREQ(nombre.c_str(), "");
}

TEST(RouterRedes, MarksNamesAndCellsActOnEveryTabledNetwork) {
    Mapa a({RedCadena(59, 8)}, 5), b({RedCadena(59, 8)}, 6);
    Fuente f;
    f.en_uso = {&a.redes, &b.redes};
    TRouterRedes router(&f);
    router.Routing_RecogeRedes();
    router.Routing_CierraNodo((5 << 25) | 3, -1, 0);
    router.Routing_CierraNodo((6 << 25) | 3, -1, 0);
    EXPECT_TRUE(router.Routing_NodoCerrado((5 << 25) | 3, -1, 0));
    // A neighbour in another network counts as none: the node itself is looked at.
    EXPECT_TRUE(router.Routing_NodoCerrado((5 << 25) | 3, (6 << 25) | 2, 0));
    router.Routing_LimpiaMarcas();
    EXPECT_FALSE(router.Routing_NodoCerrado((5 << 25) | 3, -1, 0));
    EXPECT_FALSE(router.Routing_NodoCerrado((6 << 25) | 3, -1, 0));
    TVistaNodo v;
    router.Routing_LeeNodo((5 << 25) | 3, v);
    router.Routing_LeeNodo((6 << 25) | 3, v);
    EXPECT_GT(router.Routing_Memoria(), 2 * 40);
    router.Routing_ActivaNombres(true);
    EXPECT_EQ(a.redes.principal->cargar_nombres, 1);
    EXPECT_EQ(b.redes.principal->cargar_nombres, 1);
    router.Routing_LeeNodo((5 << 25) | 3, v);
    router.Routing_LiberaCeldas();
    EXPECT_EQ(a.redes.principal->celdas[0].datos, nullptr);
}

// Maps whose network id is 0 or 1 stay out of the table: their ids resolve to the default network, whose
// road names the route's descriptions read, so names load there too.
TEST(RouterRedes, NamesLoadOnTheDefaultNetworkTheTableLeavesOut) {
    for (int32_t id : {0, 1}) {
        Mapa a({RedCadena(59, 8)}, id);
        Fuente f;
        f.en_uso = {&a.redes};
        TRouterRedes router(&f);
        router.Routing_RecogeRedes();
        router.Routing_ActivaNombres(true);
        EXPECT_EQ(a.redes.principal->cargar_nombres, 1) << id;
        router.Routing_ActivaNombres(false);
        EXPECT_EQ(a.redes.principal->cargar_nombres, 0) << id;
    }
}

} // namespace
