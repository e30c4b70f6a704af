// The address search page and the country chooser: one search of 10 per key with its count, only the
// characters that may follow enabled, rows standing for more that cannot be chosen, the steps and their way
// back, the recent cities, the mode actions, and bad input (long and control keys, huge counts, damaged
// recent entries).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geodesy/datums.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/system_numbers.h"
#include "search_fixture.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "viewer/device_viewer.h"

namespace {

using namespace searchtest;

// Fixture for the address page: the helpers walk it to a given step by typing and by sending the
// commands its buttons and list send, so each test starts from a state reached as a user reaches
// it.
class Address : public Search {
protected:
    // The mode is the page's second parameter and decides what "ok" does with the finished address
    // (ModesActOnTheChosenAddress lists the outcomes); 0 navigates.
    TPageMenuAddress* Pagina(int mode = 0) {
        TPageMenuAddress* p = Abre<TPageMenuAddress>("TPageMenuAddress", {std::string(), int64_t(mode)});
        EXPECT_NE(p, nullptr);
        return p;
    }
    // To the street step of Monaco.
    void ACalle(TPageMenuAddress* p) {
        Teclea(p, "MONACO");
        p->ltbResult->selectedIndex = 0;
        Envia(p, "resultListElementSelected");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(p->step, TPageMenuAddress::kCalle);
    }
    // No row is set after "AV": the search itself leaves the first one selected, so the command
    // alone takes Avenue des Papalins.
    void ANumero(TPageMenuAddress* p) {
        ACalle(p);
        Teclea(p, "AV");
        Envia(p, "resultListElementSelected");
        ASSERT_EQ(p->step, TPageMenuAddress::kNumero);
    }
};

TEST_F(Address, EachKeyAsksOnceForTenAndShowsRowsAndMatches) {
    TPageMenuAddress* p = Pagina();
    // Dropped after the page is open, so that only the calls made by the key are counted.
    I().llamadas.clear();
    Teclea(p, "M");
    ASSERT_EQ(I().llamadas.size(), 1u);
    EXPECT_EQ(I().llamadas[0].count, 10);
    EXPECT_EQ(I().llamadas[0].flags, 0);
    EXPECT_STREQ(I().llamadas[0].query.ciudad.c_str(), "M");
    Teclea(p, "ON");
    EXPECT_EQ(Texto(p), "MON");
    EXPECT_EQ(Filas(p->ltbResult), (std::vector<std::string>{"Monaco (98000)", "Monaco-Ville (Monaco, 98000)"}));
    // Rows in the list, then the total the search reported; they are equal here, so there is no
    // "..." row.
    EXPECT_STREQ(p->lblResultCount->label.c_str(), "(2/2)");
    // Both cities go on from MON with an A, so that is the one key left enabled.
    EXPECT_EQ(Teclas(p->kbdKeyboardBox), "A");
    EXPECT_TRUE(p->btnOk->enabled);
    // A letter nothing continues is not typed.
    Teclea(p, "X");
    EXPECT_EQ(Texto(p), "MON");
    EXPECT_EQ(p->ltbResult->items.Count(), 2);
}

TEST_F(Address, APageOpenedBeforeTheMapIndexTakesTheCountryAtTheFirstKey) {
    // The start-up's index scan has not listed the countries yet when the page opens.
    I().paises.clear();
    // With no countries listed the page opens with an empty one instead of failing; the next key
    // has to look again.
    TPageMenuAddress* p = Pagina();
    EXPECT_STREQ(p->address.pais.c_str(), "");
    I().paises = {"Monaco", "France"};
    I().llamadas.clear();
    Teclea(p, "M");
    ASSERT_EQ(I().llamadas.size(), 1u);
    // The country is filled in before the query goes out: the single call of the first key already
    // carries it, the first of the list. Filling it afterwards would make that search run without
    // a country.
    EXPECT_STREQ(I().llamadas[0].query.pais.c_str(), "Monaco");
    EXPECT_STREQ(p->btnChooseCountry->label.c_str(), "Monaco");
    EXPECT_EQ(Texto(p), "M");
}

TEST_F(Address, AMoreRowCannotBeChosenAndCountsItsTotal) {
    // The total is forced above the two cities found, so a third row, "...", stands for the rest.
    // The count includes that row: 3 of 10000.
    I().totalForzado = 10000;
    TPageMenuAddress* p = Pagina();
    Teclea(p, "M");
    ASSERT_EQ(p->ltbResult->items.Count(), 3);
    EXPECT_EQ(p->ltbResult->items[2]->label, "...");
    EXPECT_STREQ(p->lblResultCount->label.c_str(), "(3/10000)");
    p->ltbResult->selectedIndex = 2;
    // The command arrives just as for a real row; the page has to recognise the "..." and stay in
    // the city step.
    Envia(p, "resultListElementSelected");
    EXPECT_EQ(p->step, TPageMenuAddress::kCiudad);
}

TEST_F(Address, StepsForwardAndBackSearchingTheTypedTextAgain) {
    TPageMenuAddress* p = Pagina();
    ACalle(p);
    EXPECT_EQ(I().acciones.back(), "country Monaco");
    // A chosen city is stored as six fields parted by backslashes: country, city, city number,
    // postal code, an empty one here and the zone path. Monaco has no zone path, hence the two
    // separators at its end.
    EXPECT_STREQ(Config().Recent_Cities.Item(0).c_str(), "Monaco\\Monaco\\6\\98000\\\\");
    Teclea(p, "BOU");
    EXPECT_EQ(Filas(p->ltbResult),
              (std::vector<std::string>{"Boulevard des Moulins", "Boulevard Princesse Charlotte"}));
    // The text becomes "BOULEVARD D", which leaves Boulevard des Moulins and drops Boulevard
    // Princesse Charlotte, so row 0 is certain.
    Teclea(p, "LEVARD D");
    p->ltbResult->selectedIndex = 0;
    Envia(p, "resultListElementSelected");
    ASSERT_EQ(p->step, TPageMenuAddress::kNumero);
    // Cancel in the number step: the street typed before is searched again.
    I().llamadas.clear();
    // Each cancel undoes one step, from number to street to city, and puts the text typed in that
    // step back; only in the city step does it close the page.
    Envia(p, "cancel");
    EXPECT_EQ(p->step, TPageMenuAddress::kCalle);
    EXPECT_EQ(Texto(p), "BOULEVARD D");
    ASSERT_FALSE(I().llamadas.empty());
    EXPECT_STREQ(I().llamadas.back().query.calle.c_str(), "BOULEVARD D");
    // Street to city: the recent cities are shown until the city text is searched again.
    Envia(p, "cancel");
    EXPECT_EQ(p->step, TPageMenuAddress::kCiudad);
    EXPECT_EQ(Texto(p), "MONACO");
    // City: closes, answering the engine's question with 0.
    I().acciones.clear();
    // The earlier steps have left their own records, so they are dropped to see just what closing
    // does.
    Envia(p, "cancel");
    Cierra();
    EXPECT_FALSE(EnPila(p));
    EXPECT_TRUE(Hizo("answer 0"));
    EXPECT_TRUE(Hizo("clear geocodes")) << "the page clears the engine's geocode cache when it goes";
}

TEST_F(Address, HouseNumbersTakeDigitsOnly) {
    TPageMenuAddress* p = Pagina();
    ANumero(p);
    // The range comes from the chosen street: its lowest and highest house numbers.
    EXPECT_STREQ(p->lblValueDomain->label.c_str(), "[1..48]");
    EXPECT_TRUE(p->lblValueDomain->visible);
    Teclea(p, "12a");
    EXPECT_EQ(Texto(p), "12");
    EXPECT_EQ(p->address.numero, 12);
    // The number follows the text at every key, so deleting the 2 of 12 leaves 1 in the address at
    // once, with no "ok" needed.
    Envia(p, "back");
    EXPECT_EQ(p->address.numero, 1);
}

TEST_F(Address, CrossingStepListsTheCrossingsAndOkTakesOne) {
    TPageMenuAddress* p = Pagina(3);
    ANumero(p);
    Envia(p, "chooseIntersection");
    EXPECT_EQ(p->step, TPageMenuAddress::kCruce);
    // The crossing query asks with "*" in place of a typed name, so the list holds the street's
    // crossings before any key is pressed.
    EXPECT_STREQ(I().llamadas.back().query.cruce.c_str(), "*");
    EXPECT_EQ(Filas(p->ltbResult), std::vector<std::string>{"Rue du Gabian"});
    // Nothing is selected in the crossing step; a tap chooses and accepts.
    EXPECT_EQ(p->ltbResult->selectedIndex, -1);
    p->ltbResult->selectedIndex = 0;
    Envia(p, "resultListElementSelected");
    EXPECT_EQ(p->result, 1);
    // The accepted address bears the crossing street's name, no longer that of the avenue the
    // search started from.
    EXPECT_STREQ(p->address.calle.c_str(), "Rue du Gabian");
    Cierra();
    EXPECT_FALSE(EnPila(p));
}

// The crossing step is entered from the number step, yet cancel leads to the street step, skipping
// the number.
TEST_F(Address, CancelInTheCrossingStepGoesBackToTheStreet) {
    TPageMenuAddress* p = Pagina();
    ANumero(p);
    Envia(p, "chooseIntersection");
    Envia(p, "cancel");
    EXPECT_EQ(p->step, TPageMenuAddress::kCalle);
}

TEST_F(Address, RecentCitiesRoundTripMoveToTheFrontAndLeadToTheStreetStep) {
    TConfigRecent& r = Config().Recent_Cities;
    r.Nuevo_Archivo(DString("Nice"));
    r.Nuevo_Archivo(DString("France\\Beausoleil\\9\\06240\\\\Alpes-Maritimes"));
    // Each new entry goes to the front, so after City0 to City11 the last one added is item 0.
    for (int i = 0; i < 12; ++i)
        r.Nuevo_Archivo(DString(("City" + std::to_string(i)).c_str()));
    EXPECT_STREQ(r.Item(0).c_str(), "City11");
    r.Nuevo_Archivo(DString("city5"));
    // The match ignores case and the stored spelling wins: "city5" brings "City5" forward and adds
    // no second entry.
    EXPECT_STREQ(r.Item(0).c_str(), "City5") << "an equal entry in any case moves to the front";
    r.Clear();
    r.Nuevo_Archivo(DString("Nice"));
    r.Nuevo_Archivo(DString("France\\Beausoleil\\9\\06240\\\\Alpes-Maritimes"));
    TPageMenuAddress* p = Pagina();
    EXPECT_EQ(Filas(p->ltbResult), (std::vector<std::string>{"Beausoleil (06240)", "Nice"}));
    EXPECT_STREQ(p->results[0]->pais.c_str(), "France");
    EXPECT_EQ(p->results[0]->num_ciudad, 9);
    EXPECT_STREQ(p->results[0]->ruta_zonas.c_str(), "Alpes-Maritimes");
    // An entry without separators, such as "Nice", is taken as a bare city name; its country stays
    // empty.
    EXPECT_TRUE(p->results[1]->pais.IsEmpty());
    // The first recent city is already selected when the page opens, so the command needs no row
    // set.
    Envia(p, "resultListElementSelected");
    EXPECT_EQ(p->step, TPageMenuAddress::kCalle);
    EXPECT_STREQ(p->address.ciudad.c_str(), "Beausoleil");
    // Choosing the city writes its entry again from the parsed fields. Getting the same text back
    // shows that none was lost or moved, the empty fifth field included.
    EXPECT_STREQ(r.Item(0).c_str(), "France\\Beausoleil\\9\\06240\\\\Alpes-Maritimes");
}

TEST_F(Address, DeletingTheLastLetterBringsBackTheRecentCities) {
    Config().Recent_Cities.Nuevo_Archivo(DString("Nice"));
    TPageMenuAddress* p = Pagina();
    Teclea(p, "MO");
    EXPECT_EQ(p->ltbResult->items.Count(), 2);
    // The first deletion leaves "M", which is still a search; only the second empties the text and
    // brings the recent list back.
    Envia(p, "back");
    Envia(p, "back");
    EXPECT_EQ(Texto(p), "");
    EXPECT_EQ(Filas(p->ltbResult), std::vector<std::string>{"Nice"});
    EXPECT_EQ(Teclas(p->kbdKeyboardBox), "*");
}

// One mode with the service action "ok" must cause (empty for none) and whether the page then
// leaves the stack.
struct CasoModo {
    int mode;
    const char* accion;
    bool cierra;
};

TEST_F(Address, ModesActOnTheChosenAddress) {
    // Mode 3 calls no service: the page closes and the address stays for its opener to read.
    const CasoModo casos[] = {
        {0, "navigate", true}, {1, "home", true}, {2, "answer 1", true}, {3, "", true}, {5, "select", true}};
    for (const CasoModo& c : casos) {
        SCOPED_TRACE(c.mode);
        // The records outlive a round, so without clearing them a mode could pass on the action of
        // the one before.
        I().acciones.clear();
        dialogtest::App().ran.clear();
        TPageMenuAddress* p = Pagina(c.mode);
        ANumero(p);
        Teclea(p, "6");
        Envia(p, "ok");
        Cierra();
        EXPECT_EQ(EnPila(p), !c.cierra);
        // Skipped for the empty action of mode 3, where nothing is handed over and back() would
        // have no element to return.
        if (*c.accion) {
            EXPECT_TRUE(Hizo(c.accion));
            EXPECT_STREQ(I().entregados.back().calle.c_str(), "Avenue des Papalins");
            EXPECT_EQ(I().entregados.back().numero, 6);
            EXPECT_EQ(I().entregados.back().tipo_geocode, 1);
        }
        // Selecting a place also runs the command that centres the map, so this mode leaves two
        // traces.
        if (c.mode == 5) {
            ASSERT_FALSE(dialogtest::App().ran.empty());
            EXPECT_EQ(dialogtest::App().ran.back(), COMANDA_CENTRAR);
        }
    }
}

// Mode 5 selects the place on the map: the viewer keeps pointing at what it was given after the page that
// chose the place is gone.
TVisor_OrvandalDuvari* g_visor = nullptr;

TEST_F(Address, ThePlaceSelectedOnTheMapOutlivesThePage) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    TVisor_OrvandalDuvari visor;
    // The data object stays owned here; the viewer gets a bare pointer to it.
    auto datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
    visor.SetDatos(datos.get());
    // The replaced service captures nothing, so it reaches this test's viewer through the global.
    g_visor = &visor;
    TServiciosBusqueda servicios = Servicios();
    servicios.seleccionaEnMapa = [](TSarvikApp&, const TGeoCode& g) { SeleccionaCopiaEnVisor(*g_visor, g); };
    SetServiciosBusqueda(&servicios);
    // The second round selects a new place over the first, so replacing a held copy is tried as
    // well as making one.
    for (const char* numero : {"6", "12"}) {
        TPageMenuAddress* p = Pagina(5);
        ANumero(p);
        Teclea(p, numero);
        Envia(p, "ok");
        Cierra();
        // The page must be off the stack before the viewer is asked, or the check would prove
        // nothing about outliving it.
        ASSERT_FALSE(EnPila(p));
        // The page and its geocode are gone; what the viewer holds is still whole.
        auto* elegido = dynamic_cast<TGeoCode*>(visor.ObjetoSeleccionado());
        ASSERT_NE(elegido, nullptr);
        EXPECT_STREQ(elegido->calle.c_str(), "Avenue des Papalins");
        EXPECT_EQ(elegido->numero, std::atoi(numero));
    }
    SetServiciosBusqueda(&Servicios());
    g_visor = nullptr;
}

TEST_F(Address, NavigationWithRouteOverviewKeepsThePageOpen) {
    // With the route overview on, mode 0 still navigates but the page stays on the stack; with it
    // off it closes, as in ModesActOnTheChosenAddress.
    Config().Show_Route_Overview = 1;
    TPageMenuAddress* p = Pagina(0);
    ANumero(p);
    // No number was typed: the street alone is enough for "ok" to navigate.
    Envia(p, "ok");
    Cierra();
    EXPECT_TRUE(EnPila(p));
    EXPECT_EQ(I().acciones.back(), "navigate");
}

TEST_F(Address, BadKeysAndDamagedRecentEntriesDoNoHarm) {
    TConfigRecent& r = Config().Recent_Cities;
    // Twenty fields, far more than the six an entry has.
    std::string veinte;
    for (int i = 0; i < 20; ++i)
        veinte += "part" + std::to_string(i) + "\\";
    r.Nuevo_Archivo(DString(veinte.c_str()));
    r.Nuevo_Archivo(DString("\\"));
    // A city number too big for 64 bits. The entry is still read as valid and its number becomes
    // -1, as the last check shows.
    r.Nuevo_Archivo(DString("a\\b\\99999999999999999999\\c"));
    TPageMenuAddress* p = Pagina();
    EXPECT_EQ(p->results.Count(), 3);
    // Control codes, a negative value, 1114112 (0x110000, one past the last Unicode code point),
    // 55296 (0xD800, the first surrogate), and names with no number after "key". None may add a
    // character.
    for (const char* k : {"key0", "key1", "key7", "key27", "key-5", "key1114112", "key55296", "keyx", "key"})
        Envia(p, k);
    EXPECT_EQ(Texto(p), "");
    std::string largo(1000, 'M');
    Teclea(p, largo);
    // Only the first M goes in: no city starts with "MM", so the other 999 are refused one by one.
    EXPECT_EQ(Texto(p), "M");
    TGeoCode g;
    EXPECT_TRUE(GeocodeDeEntradaReciente(DString("a\\b\\99999999999999999999\\c"), g));
    EXPECT_EQ(g.num_ciudad, -1);
}

TEST_F(Address, CountryChooserAcceptsOnlyAnotherCountry) {
    TPageMenuAddress* p = Pagina();
    Envia(p, "chooseCountry");
    auto* c = dynamic_cast<TPageChooseCountry*>(engine->TopPage());
    ASSERT_NE(c, nullptr);
    auto* l = c->lstItems;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Filas(l), (std::vector<std::string>{"Monaco", "France"}));
    EXPECT_EQ(l->selectedIndex, 0);
    EXPECT_TRUE(l->items[0]->checked);
    EXPECT_FALSE(c->btnOk->enabled);
    // The event alone does not enable "ok"; the row has to differ from the country in use.
    Envia(c, "listBoxElementSelectedIndexChanged");
    EXPECT_FALSE(c->btnOk->enabled) << "the current country";
    l->selectedIndex = 1;
    Envia(c, "listBoxElementSelectedIndexChanged");
    EXPECT_TRUE(c->btnOk->enabled);
    EXPECT_TRUE(l->items[1]->checked);
    EXPECT_FALSE(l->items[0]->checked);
    // A country the engine refuses changes nothing.
    I().rechazaPais = true;
    // The page under the chooser is moved on to the street step first, so that a wrongly accepted
    // country would show as a fall back to the city step.
    ACalle(p);
    Envia(c, "ok");
    Cierra();
    EXPECT_EQ(p->step, TPageMenuAddress::kCalle);
    EXPECT_STREQ(p->address.pais.c_str(), "Monaco");
}

TEST_F(Address, AnAcceptedCountryStartsOverInTheCityStep) {
    TPageMenuAddress* p = Pagina();
    Envia(p, "chooseCountry");
    auto* c = dynamic_cast<TPageChooseCountry*>(engine->TopPage());
    ASSERT_NE(c, nullptr);
    // France, the second row; Monaco is the country in use and could not be accepted.
    c->lstItems->selectedIndex = 1;
    Envia(c, "ok");
    Cierra();
    EXPECT_EQ(p->step, TPageMenuAddress::kCiudad);
    EXPECT_STREQ(p->address.pais.c_str(), "France");
    EXPECT_EQ(I().acciones.back(), "country France");
    EXPECT_EQ(Texto(p), "");
}

} // namespace
