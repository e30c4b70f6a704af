// The address index of a made-up Austrian market town (tests/data/vectormaps/second_town.osm, made by
// make_second_town.py beside it), written into a map by our map writer and searched as the program searches
// its maps (TMapaVectorialFast::BuscaGeoCodes): a country with an accent, names with "ß" and umlauts, numbers
// on both sides of a street, a street that runs off the extract's edge. Every address of the extract is asked
// and its answer measured against the house's foot on its street, worked out from the extract's nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "osm_address_index.h"
#include "osm_vector_map.h"
#include "street_numbers.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace second_town_address_test {

const char* const kPais = "\xC3\x96sterreich"; // "Österreich", as the map's regions name it

struct Hallado {
    int cuenta = 0;
    std::vector<TGeoCode> lista;
};

class SecondTownAddresses : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(test_support::LoadDatumTable());
        const std::string fuente = std::string(test_support::TestDataFolder()) + "/vectormaps/second_town.osm";
        ASSERT_TRUE(orvan_osm::LeeOsm(fuente, osm_));
        orvan_osm::OpcionesMapa op;
        op.capas = std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt";
        op.osm = fuente;
        op.salida = test_support::ProcessTempFolder().Path("second_town.mpvf");
        op.datos = test_support::BuildDataFolder();
        orvan_osm::InformeMapa inf;
        std::string error;
        ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, inf, error)) << error;
        informe_ = inf;
        lineas_ = op.salida + ".ways";
        mapa_ = std::make_unique<TMapaVectorialFast>();
        DString e;
        TPolilineaCoords borde;
        ASSERT_TRUE(mapa_->Lee_Cabecera(TStringNomFitx(op.salida.c_str()), e, nullptr, borde, false)) << e.c_str();
        ASSERT_NE(mapa_->indice, nullptr);
    }
    static void TearDownTestSuite() {
        mapa_.reset();
        CacheCeldasMPVF::Vacia();
    }
    void SetUp() override { ASSERT_NE(mapa_, nullptr); }

    static TGeoCode Consulta(const char* pais, const char* ciudad, const char* calle = "", int numero = 0) {
        TGeoCode q;
        q.pais = pais;
        q.ciudad = ciudad;
        q.calle = calle;
        q.numero = numero;
        for (DString* t : {&q.pais, &q.ciudad, &q.calle})
            t->SetCodepage(TFicheroZVK::kCpUtf8);
        return q;
    }
    static Hallado Busca(TGeoCode q, int flags) {
        VectorP<TGeoCode> r(5, 5, true);
        DString siguientes;
        Hallado h;
        if (!mapa_->BuscaGeoCodes(q, r, flags, 20, siguientes, TPuntoCoord()))
            h.cuenta = -1;
        else
            h.cuenta = mapa_->cuenta_busqueda;
        for (int i = 0; i < r.Count(); ++i)
            h.lista.push_back(*r[i]);
        return h;
    }
    static std::string Textos(const Hallado& h, DString TGeoCode::*campo) {
        std::string t;
        for (const TGeoCode& g : h.lista)
            t += std::string((g.*campo).c_str()) + ";";
        return t;
    }

    static orvan_osm::Osm osm_;
    static std::unique_ptr<TMapaVectorialFast> mapa_;
    static orvan_osm::InformeMapa informe_;
    static std::string lineas_; // the map's road line list
};

orvan_osm::Osm SecondTownAddresses::osm_;
std::unique_ptr<TMapaVectorialFast> SecondTownAddresses::mapa_;
orvan_osm::InformeMapa SecondTownAddresses::informe_;
std::string SecondTownAddresses::lineas_;

// Cities by what a user types: the start of the name or of a later word of it in any case, "ss" for "ß", an
// accented letter in lower case; each with its postcode (the town's from its boundary, the village's from its houses).
TEST_F(SecondTownAddresses, CitiesAreFoundAsAUserTypesThem) {
    struct Caso {
        const char* texto;
        const char* ciudades; // found, in order
        const char* postal;   // of the first
    };
    const Caso casos[] = {
        {"GROSS", "Gro\xC3\x9Fkirchen;", "8990"},
        {"grosskirchen", "Gro\xC3\x9Fkirchen;", "8990"},
        {"Gro\xC3\x9F", "Gro\xC3\x9Fkirchen;", "8990"},
        {"SANKT", "Sankt \xC3\x84gid;", "8991"},
        {"sankt \xC3\xA4", "Sankt \xC3\x84gid;", "8991"},
        // A later word of the name finds it too.
        {"AGID", "Sankt \xC3\x84gid;", "8991"},
        {"\xC3\xA4g", "Sankt \xC3\x84gid;", "8991"},
    };
    for (const Caso& c : casos) {
        const Hallado h = Busca(Consulta(kPais, c.texto), 0);
        EXPECT_EQ(Textos(h, &TGeoCode::ciudad), c.ciudades) << c.texto;
        if (!h.lista.empty()) {
            EXPECT_STREQ(h.lista[0].codigo_postal.c_str(), c.postal) << c.texto;
        }
    }
    // The country of another map finds nothing here.
    EXPECT_EQ(Busca(Consulta("Monaco", "GROSS"), 0).lista.size(), 0u);
}

TEST_F(SecondTownAddresses, StreetsAreFoundWithTheirSpellingFolded) {
    struct Caso {
        const char* ciudad;
        const char* texto;
        const char* calle;
    };
    const Caso casos[] = {
        {"Gro\xC3\x9Fkirchen", "HAUPTSTRASSE", "Hauptstra\303\237e"},
        {"Gro\xC3\x9Fkirchen", "haupt", "Hauptstra\303\237e"},
        {"Gro\xC3\x9Fkirchen", "SCHLOSSG", "Schlo\xC3\x9Fgasse"},
        {"Gro\xC3\x9Fkirchen", "M\xC3\xBChl", "M\xC3\xBChlweg"},
        {"Gro\xC3\x9Fkirchen", "MUHLWEG", "M\xC3\xBChlweg"},
        {"Gro\xC3\x9Fkirchen", "LINDEN", "Lindenallee"},
        {"Sankt \xC3\x84gid", "AGIDIUS", "\xC3\x84gidiusweg"},
    };
    for (const Caso& c : casos) {
        const Hallado h = Busca(Consulta(kPais, c.ciudad, c.texto), 0);
        EXPECT_EQ(Textos(h, &TGeoCode::calle), std::string(c.calle) + ";") << c.texto;
    }
    // A street of the other municipality is not listed in this one.
    EXPECT_EQ(Busca(Consulta(kPais, "Gro\xC3\x9Fkirchen", "AGIDIUS"), 0).lista.size(), 0u);
}

// The nearest point of a polyline to p (a fine walk along each leg: metres are enough here).
TPuntoCoord Cercano(const std::vector<TPuntoCoord>& linea, const TPuntoCoord& p) {
    TPuntoCoord mejor = linea.front();
    for (size_t i = 0; i + 1 < linea.size(); ++i)
        for (int k = 0; k <= 400; ++k) {
            TPuntoCoord q;
            q.lon = int32_t(linea[i].lon + (double(linea[i + 1].lon) - linea[i].lon) * k / 400.0);
            q.lat = int32_t(linea[i].lat + (double(linea[i + 1].lat) - linea[i].lat) * k / 400.0);
            if (q.Distancia(p, 2) < mejor.Distancia(p, 2)) mejor = q;
        }
    return mejor;
}

// Every address of the extract (a node or a building way with "addr:street" and "addr:housenumber"), asked
// in its municipality by its number: the answer lies on its street within 10 m of the house's foot (the
// nearest point of the street's ways, as far as the extract holds them: Lindenallee 41 stands past the last
// node the extract kept, so its foot is that node).
TEST_F(SecondTownAddresses, EveryHouseNumberLandsAtItsHousesFootOnItsStreet) {
    auto punto = [](double lon, double lat) {
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        return p;
    };
    std::map<std::string, std::vector<std::vector<TPuntoCoord>>> lineas; // by the searched name
    for (const orvan_osm::Via& v : osm_.vias) {
        const std::string nombre = orvan_osm::Etiqueta(v.tags, "name");
        if (nombre.empty() || orvan_osm::Etiqueta(v.tags, "highway").empty()) continue;
        std::vector<TPuntoCoord> l;
        for (int64_t n : v.nodos)
            if (auto it = osm_.nodos.find(n); it != osm_.nodos.end())
                l.push_back(punto(it->second.lon, it->second.lat));
        lineas[orvan_osm::ClaveDeBusqueda(nombre)].push_back(l);
    }
    struct Direccion {
        std::string calle, numero;
        TPuntoCoord casa;
    };
    std::vector<Direccion> direcciones;
    auto anota = [&](const orvan_osm::Etiquetas& t, const TPuntoCoord& p) {
        const std::string calle = orvan_osm::Etiqueta(t, "addr:street");
        if (!calle.empty()) direcciones.push_back({calle, orvan_osm::Etiqueta(t, "addr:housenumber"), p});
    };
    for (int64_t id : osm_.orden_nodos)
        anota(osm_.nodos.at(id).tags, punto(osm_.nodos.at(id).lon, osm_.nodos.at(id).lat));
    for (const orvan_osm::Via& v : osm_.vias) {
        if (v.tags.count("building") == 0) continue;
        double x = 0, y = 0;
        for (size_t k = 0; k + 1 < v.nodos.size(); ++k) {
            x += osm_.nodos.at(v.nodos[k]).lon / double(v.nodos.size() - 1);
            y += osm_.nodos.at(v.nodos[k]).lat / double(v.nodos.size() - 1);
        }
        anota(v.tags, punto(x, y));
    }
    ASSERT_EQ(direcciones.size(), 51u);

    std::vector<double> distancias;
    for (const Direccion& d : direcciones) {
        TGeoCode zona;
        ASSERT_TRUE(mapa_->indice->Zona_En(d.casa, zona)) << d.calle << " " << d.numero;
        const int numero = std::atoi(d.numero.c_str());
        const Hallado h = Busca(Consulta(kPais, zona.ciudad.c_str(), d.calle.c_str(), numero), 1);
        ASSERT_FALSE(h.lista.empty()) << d.calle << " " << d.numero;
        const TGeoCode& g = h.lista[0];
        EXPECT_EQ(orvan_osm::ClaveDeBusqueda(g.calle.c_str()), orvan_osm::ClaveDeBusqueda(d.calle)) << d.numero;
        EXPECT_EQ(g.numero, numero);
        ASSERT_TRUE(g.coord.Rellenado()) << d.calle << " " << d.numero;
        // The foot of the way nearest the house, not of any way of the street.
        double mas_cerca = 1e300;
        TPuntoCoord su_pie;
        for (const auto& linea : lineas[orvan_osm::ClaveDeBusqueda(d.calle)]) {
            const TPuntoCoord c = Cercano(linea, d.casa);
            if (c.Distancia(d.casa, 2) < mas_cerca) {
                mas_cerca = c.Distancia(d.casa, 2);
                su_pie = c;
            }
        }
        const double m = g.coord.Distancia(su_pie, 2);
        distancias.push_back(m);
        EXPECT_LT(m, 10.0) << d.calle << " " << d.numero;
    }
    std::sort(distancias.begin(), distancias.end());
    std::printf("second town: %zu addresses, from the house's foot median %.1f m, worst %.1f m\n", distancias.size(),
                distancias[distancias.size() / 2], distancias.back());
}

// A number that no house of the street has is placed nowhere; the numbers next to it are offered.
TEST_F(SecondTownAddresses, ANumberTheStreetLacksIsPlacedNowhere) {
    for (int numero : {99, 31000}) {
        const Hallado h = Busca(Consulta(kPais, "Gro\xC3\x9Fkirchen", "Hauptstra\303\237e", numero), 1);
        for (const TGeoCode& g : h.lista)
            EXPECT_FALSE(g.coord.Rellenado() && g.numero == numero) << numero;
    }
    const Hallado h = Busca(Consulta(kPais, "Gro\xC3\x9Fkirchen", "Hauptstra\303\237e", 99), 1 | kBuscaNumerosCercanos);
    ASSERT_FALSE(h.lista.empty());
    EXPECT_LT(h.lista[0].numero, 99);
    EXPECT_GE(h.lista[0].numero, 23);
    EXPECT_TRUE(h.lista[0].coord.Rellenado());
}

// A number past a street's last house on its side (or below its first) is placed nowhere, on every street of
// the town: the street's numbers next to it are offered instead. Kirchweg's houses bear 1 to 8 on a way that runs
// on 180 m past them: number 30 is not found, and 8 is offered.
TEST_F(SecondTownAddresses, ANumberPastAStreetsHousesIsNotFoundAndItsNeighboursAreOffered) {
    int pedidos = 0;
    const auto calles = street_numbers::CallesDelExtracto(osm_, *mapa_->indice);
    EXPECT_EQ(street_numbers::NumerosQueNoExisten(*mapa_, kPais, calles, pedidos), "");
    EXPECT_EQ(calles.size(), 6u);
    EXPECT_EQ(pedidos, 13); // each street's two sides, and Kirchweg's 2 below its even side's 4

    const char* const kSanktAegid = "Sankt \xC3\x84gid";
    for (const TGeoCode& g : Busca(Consulta(kPais, kSanktAegid, "Kirchweg", 30), 1).lista)
        EXPECT_FALSE(g.coord.Rellenado() && g.numero == 30);
    const Hallado h = Busca(Consulta(kPais, kSanktAegid, "Kirchweg", 30), 1 | kBuscaNumerosCercanos);
    ASSERT_EQ(h.lista.size(), 1u);
    EXPECT_EQ(h.lista[0].numero, 8);
    EXPECT_TRUE(h.lista[0].coord.Rellenado());
}

// Kirchweg's houses stand on the first 120 m of a way of 300 m, its even numbers out of order (6, 4, 8, 6 and 4
// five metres apart): as no range holds a number past the street's own, the writer cuts the road line where each
// side's houses start and end (before 1, after 3, before 6, after 8), and every part names the extract's way in
// the map's road line list; the numbers land at their feet (EveryHouseNumberLandsAtItsHousesFootOnItsStreet), and
// the street is one record that finds all of them.
TEST_F(SecondTownAddresses, AWayRunningPastItsHousesIsCutWhereTheyStartAndEnd) {
    int64_t kirchweg = 0;
    for (const orvan_osm::Via& v : osm_.vias)
        if (orvan_osm::Etiqueta(v.tags, "name") == "Kirchweg") kirchweg = v.id;
    ASSERT_NE(kirchweg, 0);
    std::ifstream in(lineas_);
    int32_t link = 0;
    int64_t via = 0;
    int veces = 0;
    while (in >> link >> via)
        veces += via == kirchweg;
    EXPECT_EQ(veces, 5);
    EXPECT_GE(informe_.cortes_casas, 4u);
    for (int numero : {1, 3, 4, 6, 8}) {
        const Hallado h = Busca(Consulta(kPais, "Sankt \xC3\x84gid", "Kirchweg", numero), 1);
        ASSERT_EQ(h.lista.size(), 1u) << numero;
        EXPECT_EQ(h.lista[0].numero, numero);
        EXPECT_TRUE(h.lista[0].coord.Rellenado()) << numero;
    }
}

} // namespace second_town_address_test
