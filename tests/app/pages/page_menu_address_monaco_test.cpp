// The address search page over the demonstration map of Monaco (data/maps/monaco.mpvf): the cities,
// streets and house numbers it lists come from the map's own address index, asked the way the engine
// asks its loaded vector maps; the other engine services are the stand-in's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "geodesy/datums.h"
#include "address_map_fixture.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "vectormaps/vector_map_fast.h"

namespace {

using namespace searchtest;

// The extract the map is made from, in the test data folder.
const char* const kExtractoDemo = "routing/monaco.osm.gz";

// The map is kept to the end of the process on purpose: the engine's cell cache is a static of its own, gone
// before a map held in a static here would be.
TMapaVectorialFast* MapaDemo() {
    static TMapaVectorialFast* const mapa = [] {
        DString error;
        if (!test_support::LoadDatumTable()) return static_cast<TMapaVectorialFast*>(nullptr);
        auto m = std::make_unique<TMapaVectorialFast>();
        TPolilineaCoords borde;
        const std::string f = std::string(test_support::SourceFolder()) + "/data/maps/monaco.mpvf";
        if (!m->Lee_Cabecera(TStringNomFitx(f.c_str()), error, nullptr, borde, false)) m.reset();
        return m.release();
    }();
    return mapa;
}

class AddressOnTheDemoMap : public AddressOnAVectorMap {
protected:
    void SetUp() override {
        AddressOnAVectorMap::SetUp();
        ASSERT_NE(MapaDemo(), nullptr);
        ASSERT_NE(MapaDemo()->indice, nullptr) << "the demonstration map carries its address index";
        UsaMapa(MapaDemo(), "Monaco");
    }
    TPageMenuAddress* Pagina() {
        TPageMenuAddress* p = Abre<TPageMenuAddress>("TPageMenuAddress", {std::string(), int64_t(0)});
        EXPECT_NE(p, nullptr);
        return p;
    }
};

} // namespace

TEST_F(AddressOnTheDemoMap, ACityAStreetAndAHouseNumberLeadToThePlace) {
    TPageMenuAddress* p = Pagina();
    Teclea(p, "MON");
    EXPECT_EQ(Texto(p), "MON");
    EXPECT_EQ(Filas(p->ltbResult), (std::vector<std::string>{"Monaco (98000)", "Monaco-Ville (Monaco, 98000)"}));
    // Only the letters that continue a city are typed.
    Teclea(p, "X");
    EXPECT_EQ(Texto(p), "MON");
    p->ltbResult->selectedIndex = 0;
    Envia(p, "resultListElementSelected");
    ASSERT_EQ(p->step, TPageMenuAddress::kCalle);

    Teclea(p, "PAPAL");
    const std::vector<std::string> calles = Filas(p->ltbResult);
    ASSERT_FALSE(calles.empty());
    EXPECT_EQ(calles[0], "Avenue des Papalins");
    p->ltbResult->selectedIndex = 0;
    Envia(p, "resultListElementSelected");
    ASSERT_EQ(p->step, TPageMenuAddress::kNumero);

    Teclea(p, "6");
    I().acciones.clear();
    I().entregados.clear();
    Envia(p, "ok");
    Cierra();
    ASSERT_TRUE(Hizo("navigate"));
    const TGeoCode& g = I().entregados.back();
    EXPECT_STREQ(g.calle.c_str(), "Avenue des Papalins");
    EXPECT_EQ(g.numero, 6);
    ASSERT_TRUE(g.coord.Rellenado());
    // The node that carries number 6 stands 41 m off the street's line: the answer lies on the line, at the
    // house's foot (the nearest point of way 166399478 to node 1662764981, worked out from the extract's
    // coordinates on a local plane).
    TPuntoCoord casa, pie;
    casa.De_Doubles(7.4171877, 43.7292829);
    pie.De_Doubles(7.4176611, 43.7294282);
    EXPECT_LT(g.coord.Distancia(pie, 2), 10.0);
    EXPECT_LT(g.coord.Distancia(casa, 2), 50.0);
}

// A number the street does not have is placed nowhere: the page says so and offers the street's number
// next to it (its highest for a number above them all, its lowest for 0), and choosing it navigates there.
TEST_F(AddressOnTheDemoMap, ANumberTheStreetLacksOffersItsNeighbours) {
    for (const char* numero : {"999999999", "0"}) {
        TPageMenuAddress* p = Pagina();
        Teclea(p, "MON");
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        Teclea(p, "PAPAL");
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        ASSERT_EQ(p->step, TPageMenuAddress::kNumero);
        const int minimo = p->address.numero_minimo, maximo = p->address.numero_maximo;
        ASSERT_GT(minimo, 0);
        Teclea(p, numero);
        I().acciones.clear();
        I().entregados.clear();
        Envia(p, "ok");
        EXPECT_FALSE(Hizo("navigate")) << numero;
        EXPECT_FALSE(std::string(p->lblResultCount->label.c_str()).empty()) << numero;
        const std::vector<std::string> filas = Filas(p->ltbResult);
        const std::string esperado =
            "Avenue des Papalins " + std::to_string(std::string(numero) == "0" ? minimo : maximo);
        ASSERT_EQ(filas, std::vector<std::string>{esperado}) << numero;
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        Cierra();
        ASSERT_TRUE(Hizo("navigate")) << numero;
        const TGeoCode& g = I().entregados.back();
        EXPECT_EQ(std::string(g.calle.c_str()) + " " + std::to_string(g.numero), esperado);
        EXPECT_TRUE(g.coord.Rellenado());
    }
}

// Every address of the extract, asked on the page as a user of the town types it (the municipality that
// holds the house, the street as the address spells it, the number), is found and navigated to within 10 m
// of its house's foot on the street or of the house.
TEST_F(AddressOnTheDemoMap, EveryAddressOfTheExtractLeadsToItsHouse) {
    ASSERT_GT(ExtractoDeDatos(kExtractoDemo).nodos.size(), 1000u);
    const Recorrido r = RecorreDirecciones(*MapaDemo(), ExtractoDeDatos(kExtractoDemo), "Monaco");
    EXPECT_EQ(r.pedidas, 22);
    EXPECT_EQ(r.halladas, r.pedidas) << r.perdidas;
    EXPECT_EQ(r.lejanas, "");
}

// Every municipality and quarter of the map is listed when its name is typed, and every named street that
// osmium-tool finds in the municipality of Monaco (monaco_osmium_streets.txt, make_fixtures.sh) is listed
// there when it is typed in capitals without accents, its type first.
TEST_F(AddressOnTheDemoMap, EveryCityAndEveryStreetOfTheExtractIsListed) {
    int ciudades = 0;
    EXPECT_EQ(CiudadesQueFaltan(*MapaDemo(), ciudades), "");
    EXPECT_GE(ciudades, 8);
    std::set<std::pair<std::string, std::string>> calles;
    std::ifstream in(std::string(test_support::TestDataFolder()) + "/vectormaps/monaco_osmium_streets.txt");
    for (std::string calle; std::getline(in, calle);)
        if (!calle.empty()) calles.insert({"Monaco", calle});
    ASSERT_GT(calles.size(), 100u);
    EXPECT_EQ(CallesQueFaltan(*MapaDemo(), calles), "");
    std::printf("Monaco: %d cities and %zu streets asked on the page\n", ciudades, calles.size());
}

TEST_F(AddressOnTheDemoMap, TheFrenchCommunesAreFoundInFrance) {
    I().paises = {"France", "Monaco"};
    TPageMenuAddress* p = Pagina();
    Teclea(p, "B");
    const std::vector<std::string> filas = Filas(p->ltbResult);
    ASSERT_FALSE(filas.empty());
    EXPECT_EQ(filas[0].rfind("Beausoleil", 0), 0u) << filas[0];
}

// The recent cities a page opens with select their first row, which the address takes; a city typed then is
// still searched in the country the page shows, not in the recent city's (it was searched in Monaco, where
// no Beausoleil is).
TEST_F(AddressOnTheDemoMap, ARecentCityOfAnotherCountryLeavesTheSearchInTheShownCountry) {
    I().paises = {"Monaco"};
    TPageMenuAddress* p = Pagina();
    Teclea(p, "MON");
    p->ltbResult->selectedIndex = 0;
    Envia(p, "resultListElementSelected");
    ASSERT_EQ(p->step, TPageMenuAddress::kCalle);
    Cierra();

    I().paises = {"France"};
    TPageMenuAddress* q = Pagina();
    ASSERT_FALSE(Filas(q->ltbResult).empty()) << "the recent city is listed";
    EXPECT_EQ(Filas(q->ltbResult)[0].rfind("Monaco", 0), 0u);
    Teclea(q, "BEAU");
    EXPECT_EQ(Texto(q), "BEAU");
    const std::vector<std::string> filas = Filas(q->ltbResult);
    ASSERT_FALSE(filas.empty());
    EXPECT_EQ(filas[0].rfind("Beausoleil", 0), 0u) << filas[0];
    EXPECT_STREQ(q->address.pais.c_str(), "France");
}

TEST_F(AddressOnTheDemoMap, PoisByNameComeFromTheMapsPoiIndex) {
    auto* p = Abre<TPageMenuPOISByName>("TPageMenuPOISByName", {std::string(), int64_t(0), std::string("monaco.mpvf")});
    ASSERT_NE(p, nullptr);
    for (char c : std::string("PHARM"))
        Envia(p, ("key" + std::to_string(int(static_cast<unsigned char>(c)))).c_str());
    const std::vector<std::string> filas = Filas(p->lstItems);
    for (const char* nombre : {"Pharmacie des Moulins", "Pharmacie Ferry", "Pharmacie Marsan"})
        EXPECT_NE(std::find(filas.begin(), filas.end(), nombre), filas.end()) << nombre;
}
