// The address search page over a map of a second town, away from Monaco: the made-up Austrian market town of
// tests/data/vectormaps/second_town.osm, written by our map writer when the test starts. The user picks the
// country, types the town, the street and the number as on the page's keys, and the navigation gets the
// house's place; the other engine services are the stand-in's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geodesy/datums.h"
#include "osm_vector_map.h"
#include "address_map_fixture.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "vectormaps/vector_map_fast.h"

namespace {

using namespace searchtest;

// The extract the map is made from, in the test data folder.
const char* const kExtractoPueblo = "vectormaps/second_town.osm";

const char* const kAustria = "\xC3\x96sterreich"; // "Österreich"

// The map is kept to the end of the process on purpose: the engine's cell cache is a static of its own, gone
// before a map held in a static here would be.
TMapaVectorialFast* MapaPueblo() {
    static TMapaVectorialFast* const mapa = []() -> TMapaVectorialFast* {
        if (!test_support::LoadDatumTable()) return nullptr;
        orvan_osm::OpcionesMapa op;
        op.capas = std::string(test_support::SourceFolder()) + "/tools/vectormap/osm_layers.txt";
        op.osm = std::string(test_support::TestDataFolder()) + "/vectormaps/second_town.osm";
        op.salida = test_support::ProcessTempFolder().Path("second_town.mpvf");
        op.datos = test_support::BuildDataFolder();
        orvan_osm::InformeMapa inf;
        std::string error;
        if (!orvan_osm::EscribeMapaOsm(op, inf, error)) return nullptr;
        auto m = std::make_unique<TMapaVectorialFast>();
        DString e;
        TPolilineaCoords borde;
        if (!m->Lee_Cabecera(TStringNomFitx(op.salida.c_str()), e, nullptr, borde, false)) return nullptr;
        return m.release();
    }();
    return mapa;
}

// A point of the town's plan (metres east and north of the extract's south-west corner), as
// make_second_town.py places it.
TPuntoCoord Plano(double x, double y) {
    const double kx = 111320.0 * std::cos(47.3 * M_PI / 180.0), ky = 110950.0;
    TPuntoCoord p;
    p.De_Doubles(14.5 + x / kx, 47.3 + y / ky);
    return p;
}

class AddressInASecondTown : public AddressOnAVectorMap {
protected:
    void SetUp() override {
        AddressOnAVectorMap::SetUp();
        ASSERT_NE(MapaPueblo(), nullptr) << "the second town's map is written and opens";
        ASSERT_NE(MapaPueblo()->indice, nullptr);
        UsaMapa(MapaPueblo(), nullptr);
        I().paises = {"Monaco", kAustria};
    }
    // The page with the town's country chosen through its country chooser.
    TPageMenuAddress* PaginaEnAustria() {
        TPageMenuAddress* p = Abre<TPageMenuAddress>("TPageMenuAddress", {std::string(), int64_t(0)});
        if (!p) return nullptr;
        Envia(p, "chooseCountry");
        auto* c = dynamic_cast<TPageChooseCountry*>(engine->TopPage());
        if (!c) return nullptr;
        c->lstItems->selectedIndex = 1;
        Envia(c, "ok");
        Cierra();
        return p;
    }
};

} // namespace

TEST_F(AddressInASecondTown, CountryTownStreetAndNumberLeadToTheHouse) {
    struct Caso {
        const char* ciudad;  // typed
        const char* elegida; // the row chosen
        const char* calle;   // typed
        const char* nombre;  // the street chosen
        const char* numero;  // typed
        double pie_x, pie_y; // the house's foot on its street, on the town's plan
    };
    const Caso casos[] = {
        {"GROSS", "Gro\xC3\x9Fkirchen (8990)", "HAUPTSTR", "Hauptstra\303\237e", "17", 612, 500},
        {"GROSS", "Gro\xC3\x9Fkirchen (8990)", "MUHL", "M\xC3\xBChlweg", "2", 801.5, 507.7},
        {"SANKT", "Sankt \xC3\x84gid (8991)", "AGIDIUS", "\xC3\x84gidiusweg", "4", 252, 100},
        // The town's second word, as a user who knows it by that word types it.
        {"AGID", "Sankt \xC3\x84gid (8991)", "AGIDIUS", "\xC3\x84gidiusweg", "4", 252, 100},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nombre) + " " + c.numero);
        TPageMenuAddress* p = PaginaEnAustria();
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->address.pais.c_str(), kAustria);
        Teclea(p, c.ciudad);
        EXPECT_EQ(Texto(p), c.ciudad);
        const std::vector<std::string> ciudades = Filas(p->ltbResult);
        ASSERT_FALSE(ciudades.empty());
        EXPECT_EQ(ciudades[0], c.elegida);
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        ASSERT_EQ(p->step, TPageMenuAddress::kCalle);

        Teclea(p, c.calle);
        const std::vector<std::string> calles = Filas(p->ltbResult);
        ASSERT_FALSE(calles.empty());
        EXPECT_EQ(calles[0], c.nombre);
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        ASSERT_EQ(p->step, TPageMenuAddress::kNumero);

        Teclea(p, c.numero);
        I().acciones.clear();
        I().entregados.clear();
        Envia(p, "ok");
        Cierra();
        ASSERT_TRUE(Hizo("navigate"));
        const TGeoCode& g = I().entregados.back();
        EXPECT_STREQ(g.calle.c_str(), c.nombre);
        EXPECT_EQ(g.numero, std::atoi(c.numero));
        ASSERT_TRUE(g.coord.Rellenado());
        EXPECT_LT(g.coord.Distancia(Plano(c.pie_x, c.pie_y), 2), 10.0);
    }
}

// Every address of the town, asked on the page as its users type it (the municipality that holds the house, the
// street as the address spells it, with its sharp s and umlauts, the number), is navigated to within 10 m of its
// house's foot on the street or of the house.
TEST_F(AddressInASecondTown, EveryAddressOfTheExtractLeadsToItsHouse) {
    const Recorrido r = RecorreDirecciones(*MapaPueblo(), ExtractoDeDatos(kExtractoPueblo), "second town");
    EXPECT_EQ(r.pedidas, 51);
    EXPECT_EQ(r.halladas, r.pedidas) << r.perdidas;
    EXPECT_EQ(r.lejanas, "");
}

// Kirchweg's houses bear 1 to 8, on a way that runs on past them: a number past them (30) or below its side's
// first (2) is placed nowhere; the page says so and offers the street's numbers next to it, and choosing one
// navigates to that house.
TEST_F(AddressInASecondTown, ANumberPastTheStreetsHousesOffersItsNeighbours) {
    struct Caso {
        const char* numero;
        std::vector<std::string> filas;
        double pie_x, pie_y; // the first row's house's foot, on the town's plan
    };
    const Caso casos[] = {
        {"30", {"Kirchweg 8"}, 166, 200},
        {"2", {"Kirchweg 1", "Kirchweg 3"}, 130, 200},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        TPageMenuAddress* p = PaginaEnAustria();
        ASSERT_NE(p, nullptr);
        Teclea(p, "SANKT");
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        ASSERT_EQ(p->step, TPageMenuAddress::kCalle);
        Teclea(p, "KIRCH");
        ASSERT_EQ(Filas(p->ltbResult), std::vector<std::string>{"Kirchweg"});
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        ASSERT_EQ(p->step, TPageMenuAddress::kNumero);
        Teclea(p, c.numero);
        I().acciones.clear();
        I().entregados.clear();
        Envia(p, "ok");
        EXPECT_FALSE(Hizo("navigate"));
        EXPECT_FALSE(std::string(p->lblResultCount->label.c_str()).empty());
        ASSERT_EQ(Filas(p->ltbResult), c.filas);
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        Cierra();
        ASSERT_TRUE(Hizo("navigate"));
        const TGeoCode& g = I().entregados.back();
        EXPECT_EQ(std::string(g.calle.c_str()) + " " + std::to_string(g.numero), c.filas[0]);
        ASSERT_TRUE(g.coord.Rellenado());
        EXPECT_LT(g.coord.Distancia(Plano(c.pie_x, c.pie_y), 2), 10.0);
    }
}

// Both municipalities are listed when their names are typed, and every named street under the municipality
// it runs through (the two lie side by side, so the index's rectangles tell which).
TEST_F(AddressInASecondTown, EveryCityAndEveryStreetOfTheExtractIsListed) {
    int ciudades = 0;
    EXPECT_EQ(CiudadesQueFaltan(*MapaPueblo(), ciudades), "");
    EXPECT_EQ(ciudades, 2);
    const auto calles = CallesPorRectangulo(*MapaPueblo()->indice, ExtractoDeDatos(kExtractoPueblo));
    EXPECT_EQ(calles.size(), 6u);
    EXPECT_EQ(CallesQueFaltan(*MapaPueblo(), calles), "");
}

// The town and its streets as users type them on the page's keys: the sharp s as "ss" or as itself, umlauts
// with or without their dots, any case, a hyphen or a space between words.
TEST_F(AddressInASecondTown, TownsAndStreetsAreFoundHoweverTheirLettersAreTyped) {
    struct Caso {
        const char* ciudad;   // the municipality
        const char* tecleada; // what is typed for it
        const char* calle;    // the street, or none
        const char* calle_tecleada;
    };
    const Caso casos[] = {
        {"Gro\xC3\x9Fkirchen", "GROSSKIRCHEN", "Hauptstra\303\237e", "HAUPTSTRASSE"},
        {"Gro\xC3\x9Fkirchen", "gro\xC3\x9Fkirchen", "Hauptstra\303\237e", "hauptstra\303\237e"},
        {"Gro\xC3\x9Fkirchen", "grosskirchen", "Schlo\xC3\x9Fgasse", "schlossgasse"},
        {"Gro\xC3\x9Fkirchen", "Grosskirchen", "M\xC3\xBChlweg", "MUHLWEG"},
        {"Gro\xC3\x9Fkirchen", "GROSSKIRCHEN", "M\xC3\xBChlweg", "m\xC3\xBChlweg"},
        {"Sankt \xC3\x84gid", "SANKT-AGID", "\xC3\x84gidiusweg", "agidiusweg"},
        {"Sankt \xC3\x84gid", "sankt \xC3\xA4gid", "\xC3\x84gidiusweg", "\xC3\x84GIDIUSWEG"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tecleada) + " / " + c.calle_tecleada);
        std::string fallo;
        TPageMenuAddress* p = PaginaEnCiudad(kAustria, c.ciudad, c.tecleada, fallo);
        ASSERT_NE(p, nullptr) << fallo;
        TecleaTexto(p, c.calle_tecleada);
        EXPECT_TRUE(TomaFila(p, [&](const TGeoCode& g) { return std::string(g.calle.c_str()) == c.calle; }))
            << Texto(p);
    }
}
