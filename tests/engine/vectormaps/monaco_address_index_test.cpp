// The address and POI index of the vector map of Monaco (tools/vectormap/osm_address_index.h), read from
// the map file and searched as the program searches it, checked against what osmium-tool finds in the
// same extract (tests/data/vectormaps, make_fixtures.sh); and the same index written at its older
// versions from the extract.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "base/memory_file.h"
#include "geodesy/datums.h"
#include "osm_address_index.h"
#include "street_numbers.h"
#include "test_support/datum_table.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_map_fast.h"

namespace {

std::string Datos(const char* nombre) {
    return std::string(test_support::TestDataFolder()) + "/vectormaps/" + nombre;
}

struct Resultado {
    int cuenta = 0;
    DString siguientes;
    VectorP<TGeoCode> lista{5, 5, true};
};

TGeoCode Consulta(const char* pais, const char* ciudad) {
    TGeoCode q;
    q.pais = pais;
    q.ciudad = ciudad;
    q.pais.SetCodepage(TFicheroZVK::kCpUtf8);
    q.ciudad.SetCodepage(TFicheroZVK::kCpUtf8);
    return q;
}

void Busca(TIndiceGeoCodesMPVF& ix, TGeoCode q, int flags, int n, Resultado& r) {
    r.cuenta = ix.Busca(q, r.lista, flags, n, r.siguientes, TPuntoCoord());
}

// Metres between two points.
double Metros(const TPuntoCoord& a, const TPuntoCoord& b) {
    return a.Distancia(b, 2);
}

// The nearest point of a polyline to p (a fine walk along each leg: metres are enough here).
TPuntoCoord Cercano(const std::vector<TPuntoCoord>& linea, const TPuntoCoord& p) {
    TPuntoCoord mejor = linea.front();
    for (size_t i = 0; i + 1 < linea.size(); ++i)
        for (int k = 0; k <= 200; ++k) {
            TPuntoCoord q;
            q.lon = int32_t(linea[i].lon + (double(linea[i + 1].lon) - linea[i].lon) * k / 200.0);
            q.lat = int32_t(linea[i].lat + (double(linea[i + 1].lat) - linea[i].lat) * k / 200.0);
            if (Metros(q, p) < Metros(mejor, p)) mejor = q;
        }
    return mejor;
}

class MonacoAddressIndex : public testing::Test {
protected:
    void SetUp() override {
        DString error;
        ASSERT_TRUE(test_support::LoadDatumTable());
        TPolilineaCoords borde;
        ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(Datos("monaco.mpvf").c_str()), error, nullptr, borde, false))
            << error.c_str();
        ASSERT_NE(mapa.indice, nullptr);
        ix = mapa.indice.get();
        std::ifstream vias(Datos("monaco.mpvf.ways"));
        int32_t link = 0;
        int64_t via = 0;
        while (vias >> link >> via)
            via_de_link[link] = via;
    }
    TMapaVectorialFast mapa;
    TIndiceGeoCodesMPVF* ix = nullptr;
    std::map<int32_t, int64_t> via_de_link;
};

} // namespace

TEST_F(MonacoAddressIndex, TheMapCarriesAnIndexOfVersion8WithPois) {
    EXPECT_EQ(ix->version, 8);
    EXPECT_TRUE(ix->HayPOIs());
    EXPECT_EQ(ix->GetTeclado().substr(0, 2), u"#7"); // the French layout
    ASSERT_TRUE(ix->Carga_Areas());
    std::map<std::string, int> nivel;
    for (int i = 0; i < ix->NumAreas(); ++i)
        nivel[ix->NombreArea(i).c_str()] = ix->NivelArea(i);
    const std::map<std::string, int> esperadas = {
        {"France", 0},        {"Monaco", 0},       {"Alpes-Maritimes", 6},       {"Beausoleil", 8},
        {"Cap-d'Ail", 8},     {"La Turbie", 8},    {"Roquebrune-Cap-Martin", 8}, {"Fontvieille", 10},
        {"Monaco-Ville", 10}, {"La Condamine", 10}};
    for (const auto& [nombre, n] : esperadas) {
        ASSERT_TRUE(nivel.count(nombre)) << nombre;
        if (nombre != "Monaco") {
            EXPECT_EQ(nivel[nombre], n) << nombre;
        }
    }
}

// The streets listed for the municipality of Monaco are the named highways osmium finds in it, and the
// two streets that only addresses name (no way of the extract bears "Quai Jean Charrles Rey", a
// misspelling of "Quai Jean-Charles Rey", nor "Rue Colonel Bellando de Castro").
TEST_F(MonacoAddressIndex, StreetsOfMonacoAreTheNamedHighwaysOsmiumFindsThere) {
    std::set<std::string> osmium;
    std::ifstream in(Datos("monaco_osmium_streets.txt"));
    for (std::string linea; std::getline(in, linea);)
        if (!linea.empty()) osmium.insert(linea);
    ASSERT_GT(osmium.size(), 50u);
    osmium.insert("Quai Jean Charrles Rey");
    osmium.insert("Rue Colonel Bellando de Castro");
    // Every name holds a letter or a digit: the streets found by each are all the streets.
    std::set<std::string> indice;
    for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
        TGeoCode q = Consulta("Monaco", "Monaco");
        q.calle_corta = std::string(1, c).c_str();
        Resultado r;
        Busca(*ix, q, 0, 1000, r);
        for (int i = 0; i < r.lista.Count(); ++i)
            indice.insert(r.lista[i]->calle.c_str());
    }
    std::string solo_indice, solo_osmium;
    for (const std::string& n : indice)
        if (!osmium.count(n)) solo_indice += n + "; ";
    for (const std::string& n : osmium)
        if (!indice.count(n)) solo_osmium += n + "; ";
    EXPECT_EQ(solo_indice, "");
    EXPECT_EQ(solo_osmium, "");
}

// Postcodes: Monaco's from its addresses, the communes' from their relations.
TEST_F(MonacoAddressIndex, CitiesByPrefixWithGroupsPostcodesAndNextCharacters) {
    Resultado mon;
    Busca(*ix, Consulta("Monaco", "MON"), 0, 10, mon);
    ASSERT_EQ(mon.lista.Count(), 2) << mon.cuenta;
    EXPECT_STREQ(mon.lista[0]->ciudad.c_str(), "Monaco");
    EXPECT_TRUE(mon.lista[0]->distrito.IsEmpty());
    EXPECT_STREQ(mon.lista[0]->codigo_postal.c_str(), "98000");
    EXPECT_STREQ(mon.lista[1]->distrito.c_str(), "Monaco-Ville");
    EXPECT_STREQ(mon.lista[1]->ciudad.c_str(), "Monaco");
    DString a("A");
    a.SetCodepage(TFicheroZVK::kCpUtf8);
    a.ExpandeEnyesStrassenEtc();
    EXPECT_STREQ(mon.siguientes.c_str(), a.c_str());

    struct Caso {
        const char* consulta;
        const char* ciudad;
        const char* postal;
    };
    for (const Caso& c : {Caso{"B", "Beausoleil", "06240"}, Caso{"CAP", "Cap-d'Ail", "06320"},
                          Caso{"la tur", "La Turbie", "06320"}, Caso{"ROQUEBRUNE", "Roquebrune-Cap-Martin", "06190"}}) {
        Resultado r;
        Busca(*ix, Consulta("France", c.consulta), 0, 10, r);
        ASSERT_GE(r.lista.Count(), 1) << c.consulta;
        EXPECT_STREQ(r.lista[0]->ciudad.c_str(), c.ciudad);
        EXPECT_STREQ(r.lista[0]->codigo_postal.c_str(), c.postal);
    }

    Resultado vacia;
    Busca(*ix, Consulta("Monaco", ""), 0, 10, vacia);
    EXPECT_EQ(vacia.lista.Count(), 0);

    Resultado corta;
    Busca(*ix, Consulta("Monaco", "MON"), 0, 1, corta);
    ASSERT_GE(corta.lista.Count(), 1);
    EXPECT_STREQ(corta.lista[corta.lista.Count() - 1]->ciudad.c_str(), "...");
}

// House number 6 of Avenue des Papalins lands on the street at the foot of its house: the house
// nodes of the extract lie 40 m and more off the street's line, so the foot point on the line is
// what a number placed on a street can reach.
TEST_F(MonacoAddressIndex, AHouseNumberLandsOnItsStreetNearItsHouse) {
    TGeoCode q = Consulta("Monaco", "Monaco");
    q.prefijo = "Avenue";
    q.calle_corta = "des Papalins";
    q.numero = 6;
    Resultado r;
    Busca(*ix, q, 1, 10, r);
    ASSERT_GE(r.lista.Count(), 1) << r.cuenta;
    const TGeoCode& g = *r.lista[0];
    EXPECT_STREQ(g.calle.c_str(), "Avenue des Papalins");
    ASSERT_TRUE(g.coord.Rellenado());
    EXPECT_EQ(via_de_link[g.id_enlace], 166399478); // the way the houses face
    EXPECT_LE(g.numero_minimo, 4);
    EXPECT_GE(g.numero_maximo, 8);

    TPuntoCoord casa; // node 1662764981, "addr:housenumber" 6
    casa.De_Doubles(7.4171877, 43.7292829);
    std::vector<TPuntoCoord> linea;
    TPuntoCoord a, b;
    const TRectCoordF rect = ix->RectArea(g.num_ciudad);
    a.De_Floats(rect.x1, rect.y1);
    b.De_Floats(rect.x2, rect.y2);
    ASSERT_TRUE(mapa.carreteras->Polilinea(g.id_enlace, 2, a, b, linea));
    EXPECT_LT(Metros(Cercano(linea, g.coord), g.coord), 1.0);
    EXPECT_LT(Metros(Cercano(linea, casa), g.coord), 10.0);
}

// Every address of the extract (an "addr:street" and a leading "addr:housenumber" number on a node or a
// way), asked in the municipality that holds it: how many are found, and how far the answer lies from
// the house and from the house's foot on its street's line (the figures are printed).
TEST_F(MonacoAddressIndex, EveryAddressOfTheExtractIsFoundOnItsStreet) {
    orvan_osm::Osm osm;
    ASSERT_TRUE(orvan_osm::LeeOsm(std::string(test_support::TestDataFolder()) + "/routing/monaco.osm.gz", osm));
    auto punto = [](double lon, double lat) {
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        return p;
    };
    // The lines of the named ways by their searched name.
    std::map<std::string, std::vector<std::vector<TPuntoCoord>>> lineas;
    for (const orvan_osm::Via& v : osm.vias) {
        const std::string nombre = orvan_osm::Etiqueta(v.tags, "name");
        if (nombre.empty() || orvan_osm::Etiqueta(v.tags, "highway").empty()) continue;
        std::vector<TPuntoCoord> l;
        for (int64_t n : v.nodos)
            if (auto it = osm.nodos.find(n); it != osm.nodos.end()) l.push_back(punto(it->second.lon, it->second.lat));
        if (l.size() >= 2) lineas[orvan_osm::ClaveDeBusqueda(nombre)].push_back(l);
    }
    struct Direccion {
        std::string calle;
        int numero;
        TPuntoCoord casa;
    };
    std::vector<Direccion> direcciones;
    auto anota = [&](const orvan_osm::Etiquetas& t, const TPuntoCoord& p) {
        const std::string calle = orvan_osm::Etiqueta(t, "addr:street");
        const int n = orvan_osm::indice_osm::NumeroCasa(orvan_osm::Etiqueta(t, "addr:housenumber"));
        if (!calle.empty() && n > 0) direcciones.push_back({calle, n, p});
    };
    for (int64_t id : osm.orden_nodos) {
        const orvan_osm::Nodo& n = osm.nodos.at(id);
        anota(n.tags, punto(n.lon, n.lat));
    }
    for (const orvan_osm::Via& v : osm.vias) {
        double x = 0, y = 0;
        int k = 0;
        for (int64_t n : v.nodos)
            if (auto it = osm.nodos.find(n); it != osm.nodos.end()) {
                x += it->second.lon;
                y += it->second.lat;
                ++k;
            }
        if (k > 0) anota(v.tags, punto(x / k, y / k));
    }
    ASSERT_GT(direcciones.size(), 20u);
    // The foot of an address: the nearest point of its street's lines, or, for a street that only addresses
    // name, of any named street's (the writer puts such a street on the ways near its houses).
    auto pie = [&](const Direccion& d) {
        auto l = lineas.find(orvan_osm::ClaveDeBusqueda(d.calle));
        double cerca = 1e300;
        TPuntoCoord mejor;
        for (const auto& [nombre, suyas] : lineas) {
            if (l != lineas.end() && nombre != l->first) continue;
            for (const auto& linea : suyas) {
                const TPuntoCoord c = Cercano(linea, d.casa);
                if (Metros(c, d.casa) < cerca) {
                    cerca = Metros(c, d.casa);
                    mejor = c;
                }
            }
        }
        return mejor;
    };
    ASSERT_TRUE(ix->Carga_Areas());
    int halladas = 0;
    std::vector<double> a_casa, a_pie, a_su_pie;
    std::string perdidas, lejanas;
    for (const Direccion& d : direcciones) {
        TGeoCode zona;
        int k = -1;
        if (ix->Zona_En(d.casa, zona))
            for (int i = 1; i < ix->NumAreas() && k < 0; ++i)
                if (ix->NombreArea(i) == zona.ciudad.c_str() && ix->NivelEfectivo(i) == 8) k = i;
        TGeoCode q;
        q.num_ciudad = k;
        q.calle = d.calle.c_str();
        q.calle.SetCodepage(TFicheroZVK::kCpUtf8);
        q.numero = d.numero;
        Resultado r;
        if (k > 0) Busca(*ix, q, 1, 10, r);
        const TGeoCode* g = nullptr;
        for (int i = 0; i < r.lista.Count() && !g; ++i)
            if (r.lista[i]->coord.Rellenado() &&
                orvan_osm::ClaveDeBusqueda(r.lista[i]->calle.c_str()) == orvan_osm::ClaveDeBusqueda(d.calle))
                g = r.lista[i];
        if (!g) {
            perdidas += d.calle + " " + std::to_string(d.numero) + "; ";
            continue;
        }
        ++halladas;
        a_casa.push_back(Metros(g->coord, d.casa));
        a_su_pie.push_back(Metros(g->coord, pie(d)));
        // A number that several objects of the street bear (the shops of one building) stands for all of
        // them: the answer is measured from the nearest of their feet.
        double metros = 1e300;
        for (const Direccion& otra : direcciones)
            if (otra.numero == d.numero &&
                orvan_osm::ClaveDeBusqueda(otra.calle) == orvan_osm::ClaveDeBusqueda(d.calle))
                metros = std::min(metros, Metros(g->coord, pie(otra)));
        a_pie.push_back(metros);
        if (metros > 10.0) lejanas += d.calle + " " + std::to_string(d.numero) + "; ";
    }
    auto cifras = [](std::vector<double> v) {
        if (v.empty()) return std::string("none");
        std::sort(v.begin(), v.end());
        char t[96];
        std::snprintf(t, sizeof t, "median %.1f m, 90%% %.1f m, worst %.1f m", v[v.size() / 2], v[v.size() * 9 / 10],
                      v.back());
        return std::string(t);
    };
    const long cerca = std::count_if(a_pie.begin(), a_pie.end(), [](double m) { return m <= 10.0; });
    std::printf("addresses found %d of %zu; from the house %s; from its foot on the street %s (from the nearest "
                "foot of the objects bearing its number), %ld within 10 m; from each object's own foot %s\n"
                "not found: %s\nfarther than 10 m: %s\n",
                halladas, direcciones.size(), cifras(a_casa).c_str(), cifras(a_pie).c_str(), cerca,
                cifras(a_su_pie).c_str(), perdidas.c_str(), lejanas.c_str());
    // Every address is found and lands within 10 m of its foot. A range starts at its way's start, ends at its end
    // and holds only the street's own numbers, so the writer cut the road lines that run on past their street's
    // houses (Avenue des Papalins: 4, 6 and 8 on the middle 18 m of a way of 178 m, 6 first) where the houses
    // start and end.
    EXPECT_EQ(halladas, int(direcciones.size())) << perdidas;
    EXPECT_EQ(lejanas, "");
    EXPECT_LE(*std::max_element(a_pie.begin(), a_pie.end()), 10.0);
}

// A number past a street's last house on its side (or below its first) is placed nowhere, on every street of the
// extract's addresses: the street's numbers next to it are offered instead.
TEST_F(MonacoAddressIndex, ANumberPastAStreetsHousesIsNotFoundAndItsNeighboursAreOffered) {
    orvan_osm::Osm osm;
    ASSERT_TRUE(orvan_osm::LeeOsm(std::string(test_support::TestDataFolder()) + "/routing/monaco.osm.gz", osm));
    const auto calles = street_numbers::CallesDelExtracto(osm, *ix);
    ASSERT_GT(calles.size(), 10u);
    for (const auto& c : calles)
        EXPECT_EQ(c.ciudad, "Monaco") << c.calle;
    int pedidos = 0;
    EXPECT_EQ(street_numbers::NumerosQueNoExisten(mapa, "Monaco", calles, pedidos), "");
    EXPECT_GT(pedidos, int(calles.size()));
    std::printf("Monaco: %zu streets with numbers, %d numbers past their sides asked\n", calles.size(), pedidos);
}

// Rue du Gabian has odd numbers (7, 11): its first side. Past the end of the road the fraction stops
// at the side's last number.
TEST_F(MonacoAddressIndex, AFractionPastTheRoadGivesTheLastNumberOfTheFirstSide) {
    TGeoCode q = Consulta("Monaco", "Monaco");
    q.prefijo = "Rue";
    q.calle_corta = "du Gabian";
    q.numero = 7;
    Resultado r;
    Busca(*ix, q, 1, 10, r);
    ASSERT_GE(r.lista.Count(), 1) << r.cuenta;
    const TGeoCode& g = *r.lista[0];
    ASSERT_TRUE(g.coord.Rellenado());
    TGeoCode fin, pasado;
    ASSERT_TRUE(ix->Direccion_En(g.coord, g.id_enlace, 1.0, fin));
    ASSERT_TRUE(ix->Direccion_En(g.coord, g.id_enlace, 1.5, pasado));
    EXPECT_EQ(pasado.numero, fin.numero);
    EXPECT_EQ(pasado.numero % 2, 1);
    EXPECT_GE(pasado.numero, 7);
    EXPECT_STREQ(pasado.ciudad.c_str(), "Monaco");
}

TEST_F(MonacoAddressIndex, StreetsByAccentlessTextLimitsAndUnknownCities) {
    TGeoCode s = Consulta("MONACO", "Monaco");
    s.calle_corta = "SPELUGUES";
    Resultado rs;
    Busca(*ix, s, 0, 10, rs);
    ASSERT_GE(rs.lista.Count(), 1) << rs.cuenta;
    EXPECT_STREQ(rs.lista[0]->calle.c_str(), "Avenue des Sp\xC3\xA9lugues");

    // One letter over more matches than n: no street is listed, only "..." with flags 0.
    TGeoCode e = Consulta("Monaco", "Monaco");
    e.calle_corta = "E";
    Resultado re;
    Busca(*ix, e, 0, 3, re);
    EXPECT_GT(re.cuenta, 3);
    ASSERT_EQ(re.lista.Count(), 1);
    EXPECT_STREQ(re.lista[0]->calle.c_str(), "...");

    TGeoCode sin = Consulta("", "Monaco");
    sin.calle_corta = "Papalins";
    Resultado rsin;
    Busca(*ix, sin, 0, 10, rsin);
    EXPECT_EQ(rsin.cuenta, -1);
}

// A street typed from its type letter by letter, as on the page's keys: every start of "Avenue des Papalins"
// finds it (the records keep the type apart; a start of the type matches the streets of that type) and offers
// the next letter, so that no key of the whole name is refused.
TEST_F(MonacoAddressIndex, AStreetIsFoundWhileItsTypeIsTypedLetterByLetter) {
    const std::string nombre = "AVENUE DES PAPALINS";
    for (size_t k = 1; k <= nombre.size(); ++k) {
        TGeoCode q = Consulta("Monaco", "Monaco");
        q.calle = nombre.substr(0, k).c_str();
        q.calle.SetCodepage(TFicheroZVK::kCpUtf8);
        Resultado r;
        Busca(*ix, q, 0, 500, r);
        bool hallada = false;
        for (int i = 0; i < r.lista.Count(); ++i)
            hallada = hallada || std::string(r.lista[i]->calle.c_str()) == "Avenue des Papalins";
        EXPECT_TRUE(hallada) << q.calle.c_str();
        const std::string siguientes = r.siguientes.c_str() ? r.siguientes.c_str() : "";
        if (k < nombre.size() && nombre[k] != ' ') {
            EXPECT_NE(siguientes.find(nombre[k]), std::string::npos) << q.calle.c_str() << ": " << siguientes;
        }
    }
}

// The index answers the areas stored at levels 1 to 8: inside Fontvieille, a quarter (level 10), the
// answer is its municipality.
TEST_F(MonacoAddressIndex, TheAreaAtAPointIsItsMunicipality) {
    struct Caso {
        double lon, lat;
        const char* ciudad;
    };
    for (const Caso& c : {Caso{7.4165, 43.7290, "Monaco"}, Caso{7.4290, 43.7420, "Monaco"}}) {
        TPuntoCoord p;
        p.De_Doubles(c.lon, c.lat);
        TGeoCode g;
        ASSERT_TRUE(ix->Zona_En(p, g)) << c.lon;
        EXPECT_STREQ(g.ciudad.c_str(), c.ciudad);
    }
}

// The POIs by category are the named nodes osmium counts per amenity, shop and tourism value.
TEST_F(MonacoAddressIndex, PoisByCategoryMatchOsmiumsTagCounts) {
    std::map<std::string, int> osmium; // "key value" and "key *"
    std::ifstream in(Datos("monaco_osmium_poi_tags.txt"));
    int n = 0;
    std::string clave, valor;
    while (in >> n >> clave >> valor) {
        osmium[clave + " " + valor] += n;
        osmium[clave + " *"] += n;
    }
    std::map<int, std::string> capa; // point layers of POI keys, by id
    std::ifstream capas(std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt");
    for (std::string linea; std::getline(capas, linea);) {
        std::istringstream s(linea);
        std::string k, v, id, tipo;
        s >> k >> v >> id >> tipo;
        if (tipo != "point" || (k != "amenity" && k != "shop" && k != "tourism")) continue;
        capa[int(std::stol(id, nullptr, 0))] = k + " " + v;
        // A "key *" line takes what the lines of its key before it left: their counts are not its own.
        if (v != "*") osmium[k + " *"] -= osmium[k + " " + v];
    }
    ASSERT_FALSE(capa.empty());
    // A category with an empty name lists the POIs of its group ("2A00" searches "2A??").
    for (const auto& [id, etiqueta] : capa) {
        TGeoCode q;
        q.categoria = id;
        Resultado r;
        Busca(*ix, q, 0, 1000, r);
        int n = 0;
        for (int i = 0; i < r.lista.Count(); ++i)
            n += r.lista[i]->categoria == id;
        EXPECT_EQ(n, osmium[etiqueta]) << etiqueta;
    }

    TGeoCode cafe;
    cafe.lugar = "cafe place";
    cafe.categoria = -1;
    Resultado rc;
    Busca(*ix, cafe, 0, 10, rc);
    ASSERT_GE(rc.lista.Count(), 1);
    EXPECT_STREQ(rc.lista[0]->lugar.c_str(), "Caf\xC3\xA9 Place d'Armes");
    EXPECT_EQ(rc.lista[0]->categoria, 0x2A01);
    TPuntoCoord nodo; // node 1712696719
    nodo.De_Doubles(7.4193277, 43.7327601);
    ASSERT_TRUE(rc.lista[0]->coord.Rellenado());
    EXPECT_LT(Metros(rc.lista[0]->coord, nodo), 1.0);
}

// The same index written at versions 4 (areas by table scan), 6 (trees, plain item lists) and 8
// (packed item lists) answers the same city and street searches.
TEST(MonacoAddressIndexVersions, EveryVersionAnswersTheSame) {
    orvan_osm::Osm osm;
    ASSERT_TRUE(orvan_osm::LeeOsm(std::string(test_support::TestDataFolder()) + "/routing/monaco.osm.gz", osm));
    const auto capas =
        orvan_osm::LeeCapas(std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt");
    std::unordered_map<int64_t, int32_t> links;
    std::ifstream vias(Datos("monaco.mpvf.ways"));
    int32_t link = 0;
    int64_t via = 0;
    while (vias >> link >> via)
        links[via] = link;
    std::map<int, std::string> ciudades, b, calles;
    for (int v : {4, 6, 8}) {
        const vmap_indice::Indice x = orvan_osm::ConstruyeIndice(osm, capas, links, v);
        int64_t pois = -1;
        std::string bytes = vmap_indice::EscribeIndice(x, 0, pois);
        TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
        TIndiceGeoCodesMPVF ix(f, nullptr, nullptr, TFicheroZVK::kCpUtf8, "monaco.mpvf", nullptr);
        DString error;
        ASSERT_TRUE(ix.Lee(error)) << v << " " << error.c_str();
        ix.pos_pois = pois;
        auto lista = [&](const char* pais, const char* ciudad) {
            Resultado r;
            Busca(ix, Consulta(pais, ciudad), 0, 10, r);
            std::string t;
            for (int i = 0; i < r.lista.Count(); ++i)
                t += std::string(r.lista[i]->ciudad.c_str()) + "/" + r.lista[i]->distrito.c_str() + ";";
            return t;
        };
        ciudades[v] = lista("Monaco", "MON") + "|" + lista("Monaco", "Fontv");
        b[v] = lista("France", "B");
        TGeoCode q = Consulta("Monaco", "Monaco");
        q.calle_corta = "PAPALINS";
        q.numero = 6;
        Resultado r;
        Busca(ix, q, 1, 10, r);
        for (int i = 0; i < r.lista.Count(); ++i)
            calles[v] += std::string(r.lista[i]->calle.c_str()) + "#" + std::to_string(r.lista[i]->id_enlace) + ";";
    }
    EXPECT_EQ(ciudades[8], "Monaco/;Monaco/Monaco-Ville;|Monaco/Fontvieille;");
    EXPECT_EQ(calles[8].rfind("Avenue des Papalins#", 0), 0u) << calles[8];
    for (int v : {4, 6}) {
        EXPECT_EQ(ciudades[v], ciudades[8]) << v;
        EXPECT_EQ(calles[v], calles[8]) << v;
    }
    // The table scan of version 4 finds the letter inside names too; the trees find name starts.
    EXPECT_EQ(b[8], "Beausoleil/;");
    EXPECT_EQ(b[6], b[8]);
    EXPECT_NE(b[4].find("Beausoleil/;"), std::string::npos) << b[4];
}
