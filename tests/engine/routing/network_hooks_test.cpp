// The road network's answers to the vector map's own searches, on Monaco's map
// (tests/data/vectormaps/monaco.mpvf, made by tests/data/vectormaps/make_fixtures.sh) in a set of
// loaded maps: the crossings of a street (the names of the drivable roads that meet it at the nodes its
// road lines start and end at, each at its node) and the road level of the road under a point, both
// checked against the drivable ways of the OpenStreetMap extract the map was made from.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "geodesy/datums.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "osm_road_network.h"
#include "routing/network/map_set_routing.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace {

namespace rn = orvan_roadnet;

constexpr const char* kCalle = "Avenue des Papalins";

const rn::DatosOsm& Extracto() {
    static const rn::DatosOsm datos = [] {
        rn::DatosOsm d;
        std::string error;
        EXPECT_TRUE(rn::LeeOsm(std::string(ORVAN_TEST_DATA) + "/routing/monaco.osm.gz", d, error)) << error;
        return d;
    }();
    return datos;
}

const rn::NodoOsm* NodoOsm(int64_t id) {
    const auto& n = Extracto().nodos;
    auto it = std::lower_bound(n.begin(), n.end(), id, [](const rn::NodoOsm& a, int64_t b) { return a.id < b; });
    return it != n.end() && it->id == id ? &*it : nullptr;
}

TPuntoCoord PuntoHooks(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The names of the drivable ways through each node.
std::map<int64_t, std::set<std::string>> NombresPorNodo() {
    std::map<int64_t, std::set<std::string>> r;
    for (const rn::ViaOsm& v : Extracto().vias)
        if (!v.nombre.empty())
            for (int64_t n : v.nodos)
                r[n].insert(v.nombre);
    return r;
}

class NetworkHooks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        CacheCeldasMPVF::Vacia();
        ASSERT_NE(RouterDeMapas(set), nullptr);
        auto mapa = std::make_unique<TMapa>(&set);
        DString error;
        ASSERT_TRUE(mapa->Lee(TStringNomFitx(Fichero().c_str()), error, nullptr)) << error.c_str();
        ASSERT_TRUE(set.Anyade_Mapa(mapa.get(), error)) << error.c_str();
        vectorial = dynamic_cast<TMapaVectorialFast*>(mapa.release()->vectorial.get());
        ASSERT_NE(vectorial, nullptr);
        ASSERT_NE(vectorial->indice, nullptr);
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }

    static std::string Fichero() { return std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf"; }

    // A street search of Monaco with a crossing-street text.
    static int Cruces(TIndiceGeoCodesMPVF& ix, const char* cruce, VectorP<TGeoCode>& r, int n = 50) {
        TGeoCode q;
        q.pais = "Monaco";
        q.ciudad = "Monaco";
        q.calle = kCalle;
        q.prefijo = "Avenue";
        q.calle_corta = "des Papalins";
        q.cruce = cruce;
        for (DString* t : {&q.pais, &q.ciudad, &q.calle, &q.prefijo, &q.calle_corta})
            t->SetCodepage(TFicheroZVK::kCpUtf8);
        DString siguientes;
        return ix.Busca(q, r, 0, n, siguientes, TPuntoCoord());
    }

    TCjtoCharts set{nullptr};
    TMapaVectorialFast* vectorial = nullptr;
};

// Every crossing found is a drivable road of another name sharing a node with the street's drivable
// ways, placed on that node; the names at the nodes the street's ways start at are all found.
TEST_F(NetworkHooks, CrossingsOfAStreetAreTheRoadsMeetingItAtItsNodes) {
    VectorP<TGeoCode> r(10, 10, true);
    const int cuenta = Cruces(*vectorial->indice, "*", r);
    ASSERT_GT(cuenta, 1);
    ASSERT_EQ(cuenta, r.Count());

    const auto nombres = NombresPorNodo();
    std::set<std::string> en_extremos, en_inicios;
    std::map<std::string, std::vector<TPuntoCoord>> nodos_de;
    for (const rn::ViaOsm& v : Extracto().vias) {
        if (v.nombre != kCalle) continue;
        for (int64_t n : {v.nodos.front(), v.nodos.back()})
            for (const std::string& o : nombres.at(n))
                if (o != kCalle) {
                    en_extremos.insert(o);
                    if (n == v.nodos.front()) en_inicios.insert(o);
                    const rn::NodoOsm* p = NodoOsm(n);
                    ASSERT_NE(p, nullptr);
                    nodos_de[o].push_back(PuntoHooks(p->lon, p->lat));
                }
    }
    ASSERT_FALSE(en_inicios.empty()) << "the extract's street meets other roads where its ways start";
    std::set<std::string> hallados;
    for (int i = 0; i < r.Count(); ++i) {
        const TGeoCode& g = *r[i];
        const std::string nombre = g.calle.c_str();
        EXPECT_TRUE(hallados.insert(nombre).second) << "listed twice: " << nombre;
        EXPECT_STREQ(g.cruce.c_str(), kCalle);
        EXPECT_STREQ(g.ciudad.c_str(), "Monaco");
        ASSERT_TRUE(en_extremos.count(nombre)) << nombre;
        double cerca = 1e9;
        for (const TPuntoCoord& p : nodos_de[nombre])
            cerca = std::min(cerca, g.coord.Distancia(p, 2));
        EXPECT_LT(cerca, 2.0) << nombre;
    }
    for (const std::string& n : en_inicios)
        EXPECT_TRUE(hallados.count(n)) << "missing: " << n;

    // The cache of the last "*" search answers a text inside a name, and a text in no name lists none.
    const std::string primero = r[0]->calle.c_str();
    DString palabra(primero.substr(primero.rfind(' ') + 1).c_str());
    palabra.SetCodepage(TFicheroZVK::kCpUtf8);
    palabra.A_Mayusculas();
    palabra.SimplificaAcentosEnyesEtc();
    VectorP<TGeoCode> filtrados(10, 10, true);
    EXPECT_GE(Cruces(*vectorial->indice, palabra.c_str(), filtrados), 1) << palabra.c_str();
    for (int i = 0; i < filtrados.Count(); ++i) {
        DString u = filtrados[i]->calle;
        u.A_Mayusculas();
        u.SimplificaAcentosEnyesEtc();
        EXPECT_GE(u.strstrpos(palabra.c_str(), 0), 0) << filtrados[i]->calle.c_str();
    }
    VectorP<TGeoCode> ninguno(10, 10, true);
    EXPECT_EQ(Cruces(*vectorial->indice, "QXZQ", ninguno), 0);
    EXPECT_EQ(ninguno.Count(), 0);
    // A limit of one lists one, then "..." for the others, and counts them all.
    VectorP<TGeoCode> uno(10, 10, true);
    EXPECT_EQ(Cruces(*vectorial->indice, "*", uno, 1), cuenta);
    ASSERT_EQ(uno.Count(), cuenta > 1 ? 2 : 1);
    EXPECT_TRUE(hallados.count(uno[0]->calle.c_str())) << uno[0]->calle.c_str();
    EXPECT_STREQ(uno[cuenta > 1 ? 1 : 0]->calle.c_str(), cuenta > 1 ? "..." : uno[0]->calle.c_str());
}

// A map read alone, outside any set of loaded maps, has no networks gathered for it: no crossings.
TEST_F(NetworkHooks, AMapOutsideTheSetFindsNoCrossings) {
    TMapaVectorialFast solo;
    TPolilineaCoords borde;
    DString error;
    ASSERT_TRUE(solo.Lee_Cabecera(TStringNomFitx(Fichero().c_str()), error, nullptr, borde, false)) << error.c_str();
    ASSERT_NE(solo.indice, nullptr);
    VectorP<TGeoCode> r(10, 10, true);
    EXPECT_EQ(Cruces(*solo.indice, "*", r), 0);
    EXPECT_EQ(r.Count(), 0);
}

// The road level at a point between two nodes of a drivable way is the level of its road type.
TEST_F(NetworkHooks, TheRoadLevelUnderAPointIsItsWaysLevel) {
    int vistos = 0;
    for (const char* nombre : {"Boulevard des Moulins", "Avenue des Papalins", "Boulevard Albert 1er"}) {
        const rn::ViaOsm* via = nullptr;
        for (const rn::ViaOsm& v : Extracto().vias)
            if (v.nombre == nombre && v.nodos.size() >= 2 && !via) via = &v;
        if (!via) continue;
        const rn::NodoOsm* a = NodoOsm(via->nodos[0]);
        const rn::NodoOsm* b = NodoOsm(via->nodos[1]);
        ASSERT_TRUE(a && b);
        int32_t nivel = -1;
        ASSERT_TRUE(vectorial->DatosRedEnPunto(PuntoHooks((a->lon + b->lon) / 2, (a->lat + b->lat) / 2), nivel))
            << nombre;
        EXPECT_EQ(nivel, via->tipo->nivel) << nombre;
        ++vistos;
    }
    EXPECT_GE(vistos, 2);
    // Off every road: nothing.
    int32_t nivel = -1;
    EXPECT_FALSE(vectorial->DatosRedEnPunto(PuntoHooks(7.4300, 43.7200), nivel)); // the sea
}

} // namespace
