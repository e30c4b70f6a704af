// The address index that our map writer builds (tools/vectormap/osm_address_index.h) from small synthetic
// extracts of places other than Monaco, read back and searched as the program searches it: a town whose
// boundary the extract's box cuts, villages that share a street, spellings of the addresses that differ
// from the street's, an extract without a country boundary, and a country whose municipalities are
// parishes (admin level 7) beside a neighbouring country.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/memory_file.h"
#include "osm_address_index.h"
#include "vectormaps/address_index.h"

namespace osm_address_index_test {

using orvan_osm::Etiquetas;
using orvan_osm::Osm;

// An extract written node by node; every highway way is a road line of the map (its link id its order).
class Extracto {
public:
    Extracto(double lon0, double lat0, double lon1, double lat1) {
        osm.con_limites = true;
        osm.lim_lon0 = lon0;
        osm.lim_lat0 = lat0;
        osm.lim_lon1 = lon1;
        osm.lim_lat1 = lat1;
    }
    int64_t Nodo(double lon, double lat, Etiquetas tags = {}) {
        const int64_t id = siguiente_++;
        osm.nodos[id] = orvan_osm::Nodo{lon, lat, std::move(tags)};
        osm.orden_nodos.push_back(id);
        return id;
    }
    int64_t Via(const std::vector<std::pair<double, double>>& puntos, Etiquetas tags = {}) {
        orvan_osm::Via v;
        v.id = siguiente_via_++;
        for (const auto& [lon, lat] : puntos)
            v.nodos.push_back(Nodo(lon, lat));
        v.tags = std::move(tags);
        if (v.tags.count("highway")) link_de_via[v.id] = int32_t(link_de_via.size());
        osm.vias.push_back(v);
        return v.id;
    }
    // A closed way around a rectangle.
    int64_t Rectangulo(double x0, double y0, double x1, double y1) {
        orvan_osm::Via v;
        v.id = siguiente_via_++;
        const int64_t a = Nodo(x0, y0), b = Nodo(x1, y0), c = Nodo(x1, y1), d = Nodo(x0, y1);
        v.nodos = {a, b, c, d, a};
        osm.vias.push_back(v);
        return v.id;
    }
    // An administrative boundary of the given outer ways, with its centre node when given.
    void Frontera(int nivel, const char* nombre, const std::vector<int64_t>& vias, Etiquetas mas = {},
                  const std::pair<double, double>* centro = nullptr) {
        orvan_osm::Relacion r;
        r.id = siguiente_relacion_++;
        r.tags = std::move(mas);
        r.tags["boundary"] = "administrative";
        r.tags["admin_level"] = std::to_string(nivel);
        r.tags["name"] = nombre;
        for (int64_t v : vias)
            r.miembros.push_back({'w', v, "outer"});
        if (centro) r.miembros.push_back({'n', Nodo(centro->first, centro->second), "admin_centre"});
        osm.relaciones.push_back(r);
    }
    void Casa(double lon, double lat, const char* calle, const char* numero) {
        Nodo(lon, lat, {{"addr:street", calle}, {"addr:housenumber", numero}});
    }
    Osm osm;
    std::unordered_map<int64_t, int32_t> link_de_via;

private:
    int64_t siguiente_ = 1, siguiente_via_ = 1, siguiente_relacion_ = 1;
};

// The index of an extract, written and read back from memory.
struct Indice {
    std::string bytes;
    std::unique_ptr<TFicheroZVKdatos> fichero;
    std::unique_ptr<TIndiceGeoCodesMPVF> ix;
    explicit Indice(Extracto& e) {
        const vmap_indice::Indice x = orvan_osm::ConstruyeIndice(e.osm, {}, e.link_de_via, 8);
        int64_t pois = -1;
        bytes = vmap_indice::EscribeIndice(x, 0, pois);
        fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                                     int32_t(bytes.size()));
        ix = std::make_unique<TIndiceGeoCodesMPVF>(*fichero, nullptr, nullptr, TFicheroZVK::kCpUtf8, "synthetic.mpvf",
                                                   nullptr);
        DString error;
        ok = ix->Lee(error) && ix->Carga_Areas();
    }
    bool ok = false;
    int Area(const char* nombre) const {
        for (int i = 0; i < ix->NumAreas(); ++i)
            if (ix->NombreArea(i) == nombre) return i;
        return -1;
    }
    std::string Padre(const char* nombre) const {
        const int a = Area(nombre);
        const int p = a < 0 ? -1 : ix->PadreArea(a);
        return p <= 0 ? std::string() : ix->NombreArea(p).c_str();
    }
    std::vector<std::string> Ciudades(const char* pais, const char* texto) {
        TGeoCode q;
        q.pais = pais;
        q.ciudad = texto;
        VectorP<TGeoCode> r(5, 5, true);
        DString siguientes;
        ix->Busca(q, r, 0, 20, siguientes, TPuntoCoord());
        std::vector<std::string> v;
        for (int i = 0; i < r.Count(); ++i)
            v.push_back(r[i]->ciudad.c_str());
        std::sort(v.begin(), v.end());
        return v;
    }
    // The streets of a city that the text finds, and with a number the numbers found.
    std::vector<std::string> Calles(const char* pais, const char* ciudad, const char* texto, int numero = 0) {
        TGeoCode q;
        q.pais = pais;
        q.ciudad = ciudad;
        q.calle = texto;
        q.numero = numero;
        VectorP<TGeoCode> r(5, 5, true);
        DString siguientes;
        ix->Busca(q, r, numero > 0 ? 1 : 0, 50, siguientes, TPuntoCoord());
        std::vector<std::string> v;
        for (int i = 0; i < r.Count(); ++i)
            v.push_back(std::string(r[i]->calle.c_str()) + (numero > 0 ? " " + std::to_string(r[i]->numero) : ""));
        std::sort(v.begin(), v.end());
        return v;
    }
};

// A town west of the box's edge, its boundary cut there; two villages east of it sharing a street; no
// country boundary in the extract.
Extracto ExtractoDeTresPueblos() {
    Extracto e(10.00, 50.00, 10.10, 50.06);
    // Altdorf: its boundary leaves the box to the west (the extract kept the ways that cross it whole).
    const int64_t borde = e.Via({{9.995, 50.01}, {10.04, 50.01}, {10.04, 50.05}, {9.995, 50.05}});
    const std::pair<double, double> ayuntamiento{10.02, 50.03};
    e.Frontera(8, "Altdorf", {borde}, {}, &ayuntamiento);
    e.Frontera(8, "Neudorf", {e.Rectangulo(10.05, 50.03, 10.09, 50.05)});
    e.Frontera(8, "Kleinfeld", {e.Rectangulo(10.05, 50.005, 10.09, 50.03)});
    e.Frontera(6, "Landkreis", {e.Rectangulo(9.99, 49.99, 10.11, 50.07)});
    // Altdorf's main street, its houses on both sides; some spelt without the sharp s.
    e.Via({{10.005, 50.02}, {10.035, 50.02}}, {{"highway", "residential"}, {"name", "Hauptstraße"}});
    e.Casa(10.010, 50.0202, "Hauptstraße", "1");
    e.Casa(10.020, 50.0202, "Hauptstraße", "3");
    e.Casa(10.030, 50.0202, "Hauptstrasse", "5");
    e.Casa(10.012, 50.0198, "Hauptstraße", "2");
    e.Casa(10.028, 50.0198, "hauptstrasse", "4");
    // Houses that name a square the map has no way of: along the main street's east end.
    e.Casa(10.031, 50.0198, "Am Anger", "7");
    e.Casa(10.034, 50.0198, "Am Anger", "9");
    // A road from Neudorf into Kleinfeld.
    e.Via({{10.07, 50.045}, {10.07, 50.035}}, {{"highway", "residential"}, {"name", "Feldweg"}});
    e.Via({{10.07, 50.025}, {10.07, 50.01}}, {{"highway", "residential"}, {"name", "Feldweg"}});
    e.Casa(10.0702, 50.043, "Feldweg", "1");
    e.Casa(10.0702, 50.037, "Feldweg", "3");
    e.Casa(10.0702, 50.022, "Feldweg", "21");
    e.Casa(10.0702, 50.012, "Feldweg", "25");
    e.Via({{10.06, 50.04}, {10.08, 50.04}}, {{"highway", "residential"}, {"name", "Dorfstraße"}});
    return e;
}

TEST(OsmAddressIndex, ATownCutByTheBoxKeepsItsStreetsAndIsFoundUnderAnyCountry) {
    Extracto e = ExtractoDeTresPueblos();
    Indice ix(e);
    ASSERT_TRUE(ix.ok);
    // No country boundary: the cities are found whatever country the program asks with.
    for (const char* pais : {"Germany", ""}) {
        EXPECT_EQ(ix.Ciudades(pais, "ALT"), std::vector<std::string>{"Altdorf"}) << pais;
        EXPECT_EQ(ix.Ciudades(pais, "K"), std::vector<std::string>{"Kleinfeld"}) << pais;
    }
    EXPECT_EQ(ix.Padre("Altdorf"), "Landkreis");
    EXPECT_EQ(ix.Padre("Neudorf"), "Landkreis");
    // Each street under the municipality that holds it.
    struct Caso {
        const char* ciudad;
        const char* texto;
        std::vector<std::string> calles;
    };
    const Caso casos[] = {
        {"Altdorf", "STRA", {"Hauptstraße"}},
        {"Altdorf", "HAUPTSTRASSE", {"Hauptstraße"}},
        {"Altdorf", "hauptstraße", {"Hauptstraße"}},
        {"Altdorf", "ANGER", {"Am Anger"}},
        {"Altdorf", "FELD", {}},
        {"Neudorf", "STRA", {"Dorfstraße"}},
        {"Neudorf", "FELD", {"Feldweg"}},
        {"Kleinfeld", "FELD", {"Feldweg"}},
        {"Kleinfeld", "STRA", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ix.Calles("Germany", c.ciudad, c.texto), c.calles) << c.ciudad << " / " << c.texto;
}

TEST(OsmAddressIndex, HouseNumbersAreFoundWhereTheirHousesStand) {
    Extracto e = ExtractoDeTresPueblos();
    Indice ix(e);
    ASSERT_TRUE(ix.ok);
    struct Caso {
        const char* ciudad;
        const char* calle;
        int numero;
        std::vector<std::string> hallados;
    };
    const Caso casos[] = {
        {"Altdorf", "Hauptstraße", 3, {"Hauptstraße 3"}},
        {"Altdorf", "Hauptstrasse", 4, {"Hauptstraße 4"}}, // spelt without the sharp s on the house
        {"Altdorf", "Hauptstraße", 99, {}},
        {"Altdorf", "Am Anger", 9, {"Am Anger 9"}},
        {"Neudorf", "Feldweg", 3, {"Feldweg 3"}},
        {"Kleinfeld", "Feldweg", 25, {"Feldweg 25"}},
        {"Kleinfeld", "Feldweg", 3, {}}, // that house stands in Neudorf
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ix.Calles("Germany", c.ciudad, c.calle, c.numero), c.hallados)
            << c.ciudad << " / " << c.calle << " " << c.numero;
}

// The ranges of a street fitted to its houses: as the index reader finds a number (the first range of its
// parity that holds it), each house lands on its own way at its own fraction, as closely as ranges of whole
// numbers allow, whatever the order or spacing of the numbers along the street, on ways that start and end by
// the street's houses (the writer cuts a way that runs on past them: CortaEnCasas); no range holds a number
// past the street's own lowest or highest of its parity.
TEST(OsmAddressIndex, EveryHouseOfAStreetLandsAtItsFootWhateverTheOrderOfItsNumbers) {
    using orvan_osm::indice_osm::CasaCalle;
    struct Caso {
        const char* que;
        std::vector<CasaCalle> casas; // number, way, fraction of the house's foot along the way, the way's length
        double metros;                // the farthest a house may land from its foot
        int cerca = -1;               // with metros 1e9: how many land within 10 m
    };
    const Caso casos[] = {
        {"evenly spaced", {{10, 0, 0.02, 60}, {12, 0, 0.35, 60}, {14, 0, 0.67, 60}, {16, 0, 0.98, 60}}, 1.5},
        {"falling along the way", {{13, 0, 0.01, 100}, {9, 0, 0.5, 100}, {5, 0, 0.99, 100}}, 1.1},
        // One house of a side: at its way's start.
        {"one house with a low number", {{6, 0, 0.005, 300}}, 1.5},
        {"one house with a high number", {{211, 0, 0.005, 300}}, 1.5},
        {"two houses far apart in numbers", {{7, 0, 0.01, 250}, {31, 0, 0.99, 250}}, 2.6},
        // A range may hold numbers between the houses that no house bears.
        {"runs spaced unlike their numbers",
         {{11, 0, 0.0, 300}, {13, 0, 0.05, 300}, {15, 0, 0.1, 300}, {41, 0, 0.6, 300}, {47, 0, 1.0, 300}},
         5.0},
        // Each way's numbers between the other's: the ranges of one reach over the other's once placed.
        {"beside another way's numbers",
         {{40, 0, 0.0, 100}, {44, 0, 1.0, 100}, {36, 1, 0.0, 150}, {48, 1, 1.0, 150}},
         1.0},
        // Out of order along the way: the two that agree are placed.
        {"one house out of order", {{6, 0, 0.0, 100}, {4, 0, 0.15, 100}, {8, 0, 1.0, 100}}, 1e9, 2},
        // A number given to two houses of one way (two shops of a building) lands at one of them.
        {"a number given twice",
         {{11, 0, 0.0, 60}, {13, 0, 0.33, 60}, {15, 0, 0.6, 60}, {15, 0, 0.8, 60}, {17, 0, 1.0, 60}},
         4.0},
        // A street over two ways, its numbers going on from one to the next: the first number of a range
        // is a whole number of its parity, so houses 30 m apart land within a few metres.
        {"numbers going on over two ways",
         {{2, 0, 0.05, 100},
          {4, 0, 0.35, 100},
          {6, 0, 0.65, 100},
          {8, 0, 0.95, 100},
          {10, 1, 0.01, 70},
          {12, 1, 0.5, 70},
          {14, 1, 0.99, 70},
          {1, 0, 0.05, 100},
          {3, 0, 0.45, 100},
          {5, 0, 0.85, 100},
          {7, 1, 0.05, 70},
          {9, 1, 0.95, 70}},
         10.0},
    };
    for (const Caso& c : casos) {
        int cerca = 0;
        for (int paridad : {0, 1}) {
            const auto rangos = orvan_osm::indice_osm::AjustaCalle(c.casas, paridad);
            int bajo = 1 << 30, alto = 0;
            for (const CasaCalle& h : c.casas)
                if ((h.numero & 1) == paridad) {
                    bajo = std::min(bajo, h.numero);
                    alto = std::max(alto, h.numero);
                }
            for (const CasaCalle& h : c.casas) {
                if ((h.numero & 1) != paridad) continue;
                // As the index reader finds it.
                const orvan_osm::indice_osm::RangoCalle* r = nullptr;
                for (const auto& g : rangos)
                    if (g.f >= 1 && g.l >= 1 && (g.f & 1) == (h.numero & 1) && h.numero >= std::min(g.f, g.l) &&
                        h.numero <= std::max(g.f, g.l)) {
                        r = &g;
                        break;
                    }
                ASSERT_NE(r, nullptr) << c.que << ": " << h.numero << " is in no range";
                const double fraccion = r->f == r->l ? 0.0 : double(h.numero - r->f) / double(r->l - r->f);
                // A number given to several houses lands at one of them.
                double metros = 1e300;
                for (const CasaCalle& otra : c.casas)
                    if (otra.numero == h.numero && otra.via == r->via)
                        metros = std::min(metros, std::abs(fraccion - otra.fraccion) * otra.largo);
                EXPECT_LE(metros, c.metros) << c.que << ": " << h.numero;
                cerca += metros <= 10.0;
            }
            // A range holds the numbers of its first number's parity between its ends: none past the street's.
            for (const auto& g : rangos) {
                EXPECT_EQ(g.f & 1, paridad) << c.que;
                EXPECT_GE(std::min(g.f, g.l), bajo - 1) << c.que << ": " << g.f << "-" << g.l;
                EXPECT_LE(std::max(g.f, g.l), alto + 1) << c.que << ": " << g.f << "-" << g.l;
            }
        }
        if (c.cerca >= 0) {
            EXPECT_EQ(cerca, c.cerca) << c.que;
        }
    }
}

// The two sides of a street's segments: the lists of ranges keep their order, and a range of each parity
// shares a segment where both lists reach the same way together.
TEST(OsmAddressIndex, OddAndEvenRangesShareSegmentsAndKeepTheirOrder) {
    using orvan_osm::indice_osm::RangoCalle;
    const std::vector<RangoCalle> impares = {{0, 1, 3}, {1, 5, 9}, {0, 7, 7}};
    const std::vector<RangoCalle> pares = {{0, 2, 4}, {0, 6, 8}, {1, 10, 12}, {1, 14, 16}};
    const auto segmentos = orvan_osm::indice_osm::UneLados(impares, pares);
    std::vector<std::pair<int, int>> a, b;
    for (const auto& [i, p] : segmentos) {
        if (i.f != 0 && p.f != 0) {
            EXPECT_EQ(i.via, p.via);
        }
        if (i.f != 0) a.push_back({i.f, i.l});
        if (p.f != 0) b.push_back({p.f, p.l});
    }
    EXPECT_EQ(a, (std::vector<std::pair<int, int>>{{1, 3}, {5, 9}, {7, 7}}));
    EXPECT_EQ(b, (std::vector<std::pair<int, int>>{{2, 4}, {6, 8}, {10, 12}, {14, 16}}));
    EXPECT_LE(segmentos.size(), 5u);
}

// A country of parishes (admin level 7, no municipalities below them) beside a country of municipalities:
// streets go to the parish, and each area hangs in its own country.
TEST(OsmAddressIndex, ParishesAreMunicipalitiesOfTheirOwnCountry) {
    Extracto e(1.40, 42.40, 1.80, 42.70);
    e.Frontera(2, "Andorra", {e.Rectangulo(1.50, 42.45, 1.75, 42.65)}, {{"ISO3166-1", "AD"}});
    e.Frontera(2, "España", {e.Via({{1.50, 42.45}, {1.41, 42.45}, {1.41, 42.65}, {1.50, 42.65}})},
               {{"ISO3166-1", "ES"}});
    e.Frontera(7, "Canillo", {e.Rectangulo(1.60, 42.55, 1.75, 42.65)});
    e.Frontera(7, "Encamp", {e.Rectangulo(1.50, 42.45, 1.60, 42.55)});
    e.Frontera(4, "Catalunya", {e.Via({{1.50, 42.46}, {1.405, 42.46}, {1.405, 42.64}, {1.50, 42.64}})});
    e.Frontera(8, "La Seu", {e.Rectangulo(1.42, 42.50, 1.48, 42.60)});
    e.Via({{1.62, 42.60}, {1.70, 42.60}}, {{"highway", "residential"}, {"name", "Carrer Major"}});
    e.Via({{1.43, 42.55}, {1.47, 42.55}}, {{"highway", "residential"}, {"name", "Carrer Major"}});
    e.Via({{1.52, 42.50}, {1.58, 42.50}}, {{"highway", "residential"}, {"name", "Avinguda del Pessebre"}});
    Indice ix(e);
    ASSERT_TRUE(ix.ok);
    EXPECT_EQ(ix.Padre("Canillo"), "Andorra");
    EXPECT_EQ(ix.Padre("Encamp"), "Andorra");
    EXPECT_EQ(ix.Padre("Catalunya"), "España");
    EXPECT_EQ(ix.Padre("La Seu"), "Catalunya");
    EXPECT_EQ(ix.Ciudades("Andorra", "CAN"), std::vector<std::string>{"Canillo"});
    EXPECT_EQ(ix.Ciudades("España", "CAN"), std::vector<std::string>{});
    EXPECT_EQ(ix.Ciudades("España", "LA"), std::vector<std::string>{"La Seu"});
    EXPECT_EQ(ix.Calles("Andorra", "Canillo", "MAJOR"), std::vector<std::string>{"Carrer Major"});
    EXPECT_EQ(ix.Calles("Andorra", "Encamp", "PESSEBRE"), std::vector<std::string>{"Avinguda del Pessebre"});
    EXPECT_EQ(ix.Calles("Andorra", "Encamp", "MAJOR"), std::vector<std::string>{});
    EXPECT_EQ(ix.Calles("España", "La Seu", "MAJOR"), std::vector<std::string>{"Carrer Major"});
}

} // namespace osm_address_index_test
