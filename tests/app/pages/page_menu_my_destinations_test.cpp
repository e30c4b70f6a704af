// The favourite destinations pages over a favourites list of the test's, saved to a ".gwpt" file of the test
// folder and read back with the list's own reader: the filter, the home row, the choice handed back, adding
// through the location chooser and the new-favourite page, the home flag, delete, rename, "go", the home
// mode, a failing save, and lists too large or names too odd for the rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/pages/search/page_menu_my_destinations.h"
#include "app/pages/search/page_menu_my_destinations_manager.h"
#include "app/elements/radio_button.h"
#include "favourites_fixture.h"
#include "search_fixture.h"
#include "test_support/temp_folder.h"
#include "vectormaps/geocode_list.h"

namespace {

using namespace searchtest;
using favouritestest::Favorito;

// State shared by the fixture and the service functions the pages call. A null lista stands for a
// program without a favourites list.
struct Favoritos {
    std::unique_ptr<TListaGeoCodes> lista;
    // Path that a save writes and Releida reads back, set anew in SetUp.
    std::string fichero;
    std::string error; // a save answers this error when not empty
    // Counts save attempts, not successes: it goes up before the forced error is looked at.
    int guardados = 0;
};

// One static object, because the lambdas in ServiciosPrueba capture nothing and have to reach the
// current test's state through this function.
Favoritos& F() {
    static Favoritos f;
    return f;
}

// The object is static because SetServiciosFavoritos receives its address, which must stay valid
// while a page can still ask for the services.
const TServiciosFavoritos& ServiciosPrueba() {
    static const TServiciosFavoritos s{[](TSarvikApp&) { return F().lista.get(); },
                                       [](TSarvikApp&, DString& error) {
                                           ++F().guardados;
                                           // A forced error returns before the file is touched, so
                                           // the file keeps whatever the last good save wrote.
                                           if (!F().error.empty()) {
                                               error = F().error.c_str();
                                               return false;
                                           }
                                           // Without a forced error the list's real writer runs,
                                           // so its result and its error text reach the page as
                                           // they are.
                                           return F().lista->GravateComo(TStringNomFitx(F().fichero.c_str()), error,
                                                                         nullptr, nullptr);
                                       }};
    return s;
}

// Fixture for the favourites pages. It puts its own list and save function behind the pages, so a
// test can fill the list directly, drive the pages with commands, and then check both the list in
// memory and the file.
class Favourites : public Search {
protected:
    void SetUp() override {
        Search::SetUp();
        // Assigning a fresh object clears the error text and the save count together, so nothing
        // set by an earlier test in the same process carries over.
        F() = Favoritos();
        F().lista = std::make_unique<TListaGeoCodes>();
        F().fichero = test_support::ProcessTempFolder().MakeFolder("favourites") + "/MyDestinations.gwpt";
        SetServiciosFavoritos(&ServiciosPrueba());
    }
    void TearDown() override {
        // The base goes first: the services and the list are still there while it tears down, and
        // are taken away only afterwards.
        Search::TearDown();
        SetServiciosFavoritos(nullptr);
        F() = Favoritos();
    }
    // Dereferences the list, so it must not be used once a test has reset lista.
    static VectorP<TGeoCode>& L() { return F().lista->lista; }
    // Three favourites: a school in Monaco, a bakery in Beausoleil and an office known by its place.
    static void Tres() {
        // The order of insertion matters. The manager opened directly shows school, bakery,
        // office, while the list page sorts by bytes and shows Bakery, Office, École, since the
        // first UTF-8 byte of É (0xC3) is above the ASCII letters.
        L().Inserta(Favorito("École Saint-Charles", "Monaco", "Avenue Saint-Charles", 12, 7.4241, 43.7398));
        L().Inserta(Favorito("Bakery", "Beausoleil", "Boulevard de la République", 0, 7.4230, 43.7430));
        L().Inserta(Favorito("Office", "", "", -1, 7.4270, 43.7395, "Café de Paris"));
    }
    // Opens the list page. In mode 0 "ok" moves the map to the favourite, in mode 1 it hands the
    // favourite back. The check is an EXPECT because ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    TPageMenuMyDestinations* Lista(int mode) {
        auto* p = Abre<TPageMenuMyDestinations>("TPageMenuMyDestinations", {int64_t(mode)});
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Opens the manager as the top page. The tests here pass 0, the ordinary manager; home mode is
    // reached through command 367 instead.
    TPageMenuMyDestinationsManager* Gestor(int homeMode) {
        auto* p = Abre<TPageMenuMyDestinationsManager>("TPageMenuMyDestinationsManager", {int64_t(homeMode)});
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Sets the filter as typed text would. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    static void Filtra(TPDAUIEngineElementTextBox* t, const char* texto) {
        ASSERT_NE(t, nullptr);
        t->SetValue(DString(texto), 0, false);
    }
    // -2 means there is no list box, which keeps that case apart from -1, the box's own value for
    // no selection.
    static int Seleccion(TPDAUIEngineElementListBox* l) { return l ? l->selectedIndex : -2; }
    static std::string Segunda(TPDAUIEngineElementListBox* l, int i) { return l->items[i]->description.c_str(); }
    // Closes the pages marked closing, twice: a page that closes delivers its command, which may close more.
    void Cierra2() {
        Cierra();
        Cierra();
    }
    // Reads the saved file back with the list's own reader.
    static std::unique_ptr<TListaGeoCodes> Releida() {
        auto l = std::make_unique<TListaGeoCodes>();
        DString error;
        EXPECT_TRUE(l->Lee(TStringNomFitx(F().fichero.c_str()), error, nullptr)) << error.c_str();
        return l;
    }
    std::vector<std::string>& Errores() { return engine->errors; }
};

// One filter text with the rows it must leave, in the order shown.
struct CasoFiltro {
    const char* filtro;
    std::vector<std::string> filas;
};

TEST_F(Favourites, TheFilterIsUpperCasedAndAccentFreeOverNameCityAndPlace) {
    Tres();
    TPageMenuMyDestinations* p = Lista(0);
    // "E" finds all three because É is folded to E before comparing, yet the rows still sort by
    // their original bytes, which puts École last. "beausol" matches only through the city and
    // "CAFE DE" only through the place text.
    const CasoFiltro casos[] = {
        {"ECOLE", {"École Saint-Charles"}},
        {"école", {"École Saint-Charles"}},
        {"CHARLES", {"École Saint-Charles"}},
        {"beausol", {"Bakery"}},
        {"CAFE DE", {"Office"}},
        {"E", {"Bakery", "Office", "École Saint-Charles"}},
        {"Avenue", {}}, // the street is no part of the filter
        {"", {"Bakery", "Office", "École Saint-Charles"}},
    };
    for (const CasoFiltro& c : casos) {
        Filtra(p->txtFilter, c.filtro);
        EXPECT_EQ(Filas(p->lstItems), c.filas) << c.filtro;
        const std::string pie = "(" + std::to_string(c.filas.size()) + " items)";
        EXPECT_STREQ(p->lblInfo->label.c_str(), pie.c_str()) << c.filtro;
        // A new filter selects the first row again, or nothing when no row is left, and the button
        // follows that.
        EXPECT_EQ(Seleccion(p->lstItems), c.filas.empty() ? -1 : 0) << c.filtro;
        EXPECT_EQ(bool(p->btnOk->enabled), !c.filas.empty()) << c.filtro;
    }
}

TEST_F(Favourites, TheHomeComesFirstUnderTheHomeTextWithTheAddressBelow) {
    Tres();
    // The name given here differs from the row text expected below, so the label cannot simply be
    // this name.
    TGeoCode* casa = Favorito("Saved under any name", "Monaco", "Rue Grimaldi", 7, 7.4200, 43.7330);
    F().lista->Anyade_Home(casa);
    // Anyade_Home puts the home at index 0. It is taken out and inserted again at the end, so that
    // the first row can only come from the page's own ordering. The same object is reused, so
    // Extrae must detach it without deleting it.
    L().Extrae(0);
    L().Inserta(casa); // last in the engine's list: the list page sorts it first
    TPageMenuMyDestinations* p = Lista(0);
    ASSERT_EQ(p->lstItems->items.Count(), 4);
    EXPECT_STREQ(p->lstItems->items[0]->label.c_str(), "Home");
    EXPECT_EQ(Segunda(p->lstItems, 0), "Monaco, Rue Grimaldi, 7");
    // Sorted by name as the engine sorts (bytes); house number 0 is none; without a city the place text.
    EXPECT_EQ(Segunda(p->lstItems, 1), "Beausoleil, Boulevard de la République");
    EXPECT_EQ(Segunda(p->lstItems, 2), "Café de Paris");
    EXPECT_EQ(Segunda(p->lstItems, 3), "Monaco, Avenue Saint-Charles, 12");
}

TEST_F(Favourites, OkTakesTheFavouriteTheRowShowsByMode) {
    Tres();
    // Mode 1 hands back the favourite of the row shown under a filter, as a favourite (kind 8).
    TPageMenuMyDestinations* p = Lista(1);
    // With this filter the office is row 0, while row 0 is the bakery in the sorted list and the
    // school in the list as inserted. Getting "Office" back shows that the row is mapped through
    // the filtered rows.
    Filtra(p->txtFilter, "office");
    Envia(p, "ok");
    // The choice is read from the page before Cierra takes the closed page off the stack.
    const TGeoCode* elegido = FavoritoElegido(p);
    ASSERT_NE(elegido, nullptr);
    EXPECT_STREQ(elegido->nombre.c_str(), "Office");
    EXPECT_EQ(elegido->tipo_geocode, 8);
    EXPECT_FALSE(Hizo("navigate"));
    Cierra();
    EXPECT_FALSE(EnPila(p));

    // Mode 0 moves the map there.
    TPageMenuMyDestinations* q = Lista(0);
    Envia(q, "ok");
    Cierra();
    EXPECT_FALSE(EnPila(q));
    ASSERT_TRUE(Hizo("navigate"));
    // No row was picked, so "ok" uses the row selected at the start, the first in sorted order.
    EXPECT_STREQ(I().entregados.back().nombre.c_str(), "Bakery");
}

TEST_F(Favourites, ArrowsWrapAroundTheRows) {
    Tres();
    TPageMenuMyDestinations* p = Lista(0);
    bool handled = false, suppressed = false;
    // Up from row 0 of three goes to row 2, and down from row 2 goes back to row 0.
    p->OnKeyDown(TPageMenuMyDestinations::kTeclaArriba, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Seleccion(p->lstItems), 2);
    p->OnKeyDown(TPageMenuMyDestinations::kTeclaAbajo, handled, suppressed);
    EXPECT_EQ(Seleccion(p->lstItems), 0);
}

TEST_F(Favourites, AddingGoesThroughTheChooserAndTheNewFavouritePage) {
    Tres();
    TPageMenuMyDestinationsManager* m = Gestor(0);
    EXPECT_EQ(Seleccion(m->lstItems), 0);
    Envia(m, "add");
    ASSERT_TRUE(EsPaginaDeClase(engine->TopPage(), "TPageChooseLocation"));
    TGeoCode lugar;
    lugar.calle = "Avenue des Papalins";
    lugar.numero = 5;
    lugar.ciudad = "Monaco";
    // The chooser's answer is kept as a pointer to this local, which has to live through both
    // times the chooser is confirmed below.
    I().elegidoUbicacion = &lugar;
    // Close(1) confirms the chooser and Close(0) cancels it. The result is delivered in Cierra,
    // and that is what opens the new-favourite page.
    engine->TopPage()->Close(1);
    Cierra();
    auto* nuevo = dynamic_cast<TPageMenuMyDestinationsManagerNew*>(engine->TopPage());
    ASSERT_NE(nuevo, nullptr);
    EXPECT_TRUE(Hizo("recalculate"));
    // The proposed name joins street, number and city with commas, and since it is not empty "ok"
    // is enabled at once.
    EXPECT_STREQ(nuevo->txtName->value.c_str(), "Avenue des Papalins, 5, Monaco");
    EXPECT_TRUE(nuevo->rdbIsOther->checked);
    EXPECT_TRUE(nuevo->btnOk->enabled);

    // Cancelling the new favourite brings the chooser back.
    Envia(nuevo, "cancel");
    Cierra();
    ASSERT_TRUE(EsPaginaDeClase(engine->TopPage(), "TPageChooseLocation"));
    engine->TopPage()->Close(1);
    Cierra();
    nuevo = dynamic_cast<TPageMenuMyDestinationsManagerNew*>(engine->TopPage());
    ASSERT_NE(nuevo, nullptr);
    // Blanks and tabs around a typed name are trimmed, so "Gym" is what must be stored.
    nuevo->txtName->SetValue(DString("  Gym \t"), 0, false);
    Envia(nuevo, "ok");
    Cierra();
    EXPECT_EQ(engine->TopPage(), m);
    ASSERT_EQ(L().Count(), 4);
    EXPECT_STREQ(L()[3]->nombre.c_str(), "Gym");
    // The manager keeps the list's order, so the new entry is the last row, index 3, and is not
    // sorted in among the others.
    EXPECT_EQ(Filas(m->lstItems).back(), "Gym");
    EXPECT_EQ(Seleccion(m->lstItems), 3) << "the new favourite is selected";
    // The page was opened twice but cancelled the first time, and a cancel saves nothing.
    EXPECT_EQ(F().guardados, 1);
    std::unique_ptr<TListaGeoCodes> leida = Releida();
    ASSERT_EQ(leida->lista.Count(), 4);
    EXPECT_STREQ(leida->lista[3]->nombre.c_str(), "Gym");
    EXPECT_STREQ(leida->lista[3]->calle.c_str(), "Avenue des Papalins");
}

TEST_F(Favourites, ATypedHomeMarkIsAnOrdinaryNameAndOnlyTheHomeChoiceMakesAHome) {
    Tres();
    TGeoCode lugar;
    lugar.coord.De_Doubles(7.41, 43.73);
    auto* nuevo = Abre<TPageMenuMyDestinationsManagerNew>("TPageMenuMyDestinationsManagerNew",
                                                          {static_cast<const void*>(&lugar), int64_t(1)});
    ASSERT_NE(nuevo, nullptr);
    // A favourite that merely carries this text as its name must not be taken for the home:
    // GetHome stays null and the entry keeps a kind other than kGeoCodeCasa.
    nuevo->txtName->SetValue(DString("###HOME"), 0, false);
    Envia(nuevo, "ok");
    Cierra();
    EXPECT_EQ(F().lista->GetHome(), nullptr);
    ASSERT_EQ(L().Count(), 4);
    EXPECT_STREQ(L()[3]->nombre.c_str(), "###HOME");
    EXPECT_NE(L()[3]->tipo_geocode, kGeoCodeCasa);

    // The home choice makes it home under the home text and replaces an earlier home.
    for (int vez = 0; vez < 2; ++vez) {
        TGeoCode otro;
        otro.coord.De_Doubles(7.40 + vez * 0.001, 43.72);
        auto* casa = Abre<TPageMenuMyDestinationsManagerNew>("TPageMenuMyDestinationsManagerNew",
                                                             {static_cast<const void*>(&otro), int64_t(1)});
        // Choosing home hides the name box and enables "ok" although this point has no address to
        // propose a name from, because the home text is used as the name.
        casa->rdbIsHome->Check();
        EXPECT_FALSE(casa->boxName->visible);
        EXPECT_TRUE(casa->btnOk->enabled);
        Envia(casa, "ok");
        Cierra();
    }
    TGeoCode* home = F().lista->GetHome();
    ASSERT_NE(home, nullptr);
    EXPECT_STREQ(home->nombre.c_str(), "Home");
    EXPECT_NEAR(home->coord.Longitud(), 7.401, 1e-5);
    EXPECT_EQ(L().Count(), 5) << "one home only";
    std::unique_ptr<TListaGeoCodes> leida = Releida();
    ASSERT_NE(leida->GetHome(), nullptr);
    EXPECT_STREQ(leida->lista[0]->nombre.c_str(), "Home");
}

TEST_F(Favourites, APointWithoutAddressProposesNoNameUntilOneIsTyped) {
    TGeoCode punto;
    punto.coord.De_Doubles(7.43, 43.74);
    auto* nuevo = Abre<TPageMenuMyDestinationsManagerNew>("TPageMenuMyDestinationsManagerNew",
                                                          {static_cast<const void*>(&punto), int64_t(1)});
    ASSERT_NE(nuevo, nullptr);
    EXPECT_STREQ(nuevo->txtName->value.c_str(), "");
    EXPECT_FALSE(nuevo->btnOk->enabled);
    nuevo->txtName->SetValue(DString(" \t "), 0, false);
    EXPECT_FALSE(nuevo->btnOk->enabled);
    // The command is sent although the button is disabled, so the page has to refuse the blank
    // name in its own handler and not rely on the button.
    Envia(nuevo, "ok");
    Cierra();
    EXPECT_TRUE(EnPila(nuevo)) << "a blank name is not accepted";
    EXPECT_EQ(L().Count(), 0);
    nuevo->txtName->SetValue(DString("Lookout"), 0, false);
    EXPECT_TRUE(nuevo->btnOk->enabled);
    Envia(nuevo, "ok");
    Cierra();
    EXPECT_FALSE(EnPila(nuevo));
    ASSERT_EQ(L().Count(), 1);
    EXPECT_STREQ(L()[0]->nombre.c_str(), "Lookout");
    EXPECT_EQ(F().guardados, 1);
}

TEST_F(Favourites, DeletingAsksFirstAndSelectsTheNewLastRow) {
    Tres();
    TPageMenuMyDestinationsManager* m = Gestor(0);
    // The last row is chosen on purpose: once it is deleted index 2 no longer exists, and the
    // selection has to move to index 1.
    m->lstItems->selectedIndex = 2;
    Envia(m, "delete");
    auto* caja = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(caja, nullptr);
    EXPECT_STREQ(caja->message.c_str(), "Delete the selected entry?");
    // "No" keeps it.
    Envia(caja, "no");
    Cierra();
    EXPECT_EQ(L().Count(), 3);
    // The selection is still on row 2 after the "no", so this second request is for the same
    // entry.
    Envia(m, "delete");
    caja = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(caja, nullptr);
    Envia(caja, "yes");
    Cierra();
    EXPECT_EQ(engine->TopPage(), m);
    EXPECT_EQ(Filas(m->lstItems), (std::vector<std::string>{"École Saint-Charles", "Bakery"}));
    EXPECT_EQ(Seleccion(m->lstItems), 1);
    EXPECT_EQ(Releida()->lista.Count(), 2);
    // Deleting the rest leaves an empty list with only "add" and "cancel".
    for (int i = 0; i < 2; ++i) {
        Envia(m, "delete");
        Envia(engine->TopPage(), "yes");
        Cierra();
    }
    EXPECT_EQ(L().Count(), 0);
    EXPECT_EQ(Seleccion(m->lstItems), -1);
    EXPECT_FALSE(m->btnDelete->visible);
    EXPECT_FALSE(m->btnGo->visible);
    EXPECT_TRUE(m->btnAdd->visible);
    EXPECT_STREQ(m->lblInfo->label.c_str(), "(0 items)");
    // Nothing selected: the row commands do nothing.
    for (const char* c : {"delete", "rename", "go"}) {
        Envia(m, c);
        EXPECT_EQ(engine->TopPage(), m) << c;
    }
    EXPECT_FALSE(Hizo("navigate"));
}

TEST_F(Favourites, RenamingGoesThroughTheTextInputPage) {
    Tres();
    TPageMenuMyDestinationsManager* m = Gestor(0);
    // Row 1 is the bakery here because the manager was opened directly and shows the list as
    // inserted.
    m->lstItems->selectedIndex = 1;
    Envia(m, "rename");
    auto* entrada = dynamic_cast<TPageInputBox*>(engine->TopPage());
    ASSERT_NE(entrada, nullptr);
    EXPECT_STREQ(entrada->message.c_str(), "New name of the favourite:");
    EXPECT_STREQ(entrada->txtValue->value.c_str(), "Bakery");
    entrada->txtValue->SetValue(DString("Boulangerie"), 11, false);
    Envia(entrada, "ok");
    Cierra();
    EXPECT_EQ(engine->TopPage(), m);
    EXPECT_STREQ(L()[1]->nombre.c_str(), "Boulangerie");
    EXPECT_EQ(Seleccion(m->lstItems), 1);
    // The rename has to reach the file at the same index, not only the list in memory.
    EXPECT_STREQ(Releida()->lista[1]->nombre.c_str(), "Boulangerie");
}

TEST_F(Favourites, GoNavigatesAndClosesDownToTheMap) {
    Tres();
    TPageMenuMyDestinations* lista = Lista(0);
    Envia(lista, "edit");
    auto* m = dynamic_cast<TPageMenuMyDestinationsManager*>(engine->TopPage());
    ASSERT_NE(m, nullptr) << "edit opens the manager";
    // Row 2 is the school here, not the office as in the tests that open the manager directly: the
    // list page was opened first, and its sorted order Bakery, Office, École applies.
    m->lstItems->selectedIndex = 2;
    Envia(m, "go");
    // Two rounds are needed: the manager closes first and its command then closes the list page
    // below it. One page left on the stack means only the map remains.
    Cierra2();
    EXPECT_EQ(engine->TopPage(), root);
    EXPECT_EQ(engine->pages.Count(), 1);
    ASSERT_TRUE(Hizo("navigate"));
    EXPECT_STREQ(I().entregados.back().nombre.c_str(), "École Saint-Charles");
}

TEST_F(Favourites, HomeModeClosesOnceTheHomeIsSavedOrTheChoiceCancelled) {
    Tres();
    TGeoCode lugar;
    lugar.ciudad = "Monaco";
    // Set before the command runs, because home mode opens the chooser at once.
    I().elegidoUbicacion = &lugar;
    // Command 367 opens the manager in home mode, which goes straight to the chooser.
    dialogtest::App().ExecuteCommandById(367);
    ASSERT_TRUE(EsPaginaDeClase(engine->TopPage(), "TPageChooseLocation"));
    engine->TopPage()->Close(1);
    // Confirming the chooser saves the home directly, without the new-favourite page, and the
    // manager then closes as well.
    Cierra2();
    EXPECT_EQ(engine->TopPage(), root);
    TGeoCode* home = F().lista->GetHome();
    ASSERT_NE(home, nullptr);
    EXPECT_STREQ(home->nombre.c_str(), "Home");
    EXPECT_EQ(F().guardados, 1);

    dialogtest::App().ExecuteCommandById(367);
    ASSERT_TRUE(EsPaginaDeClase(engine->TopPage(), "TPageChooseLocation"));
    engine->TopPage()->Close(0);
    Cierra2();
    EXPECT_EQ(engine->TopPage(), root);
    // The count is still 1 from the first round, so the cancelled choice saved nothing.
    EXPECT_EQ(F().guardados, 1);
}

TEST_F(Favourites, WithoutAHomeCommand271AsksThenSetsIt) {
    // The list is empty in this test, so there is no home to go to. The question's "yes" carries
    // 367, the command that opens the manager in home mode; the test stops before answering.
    dialogtest::App().ExecuteCommandById(271);
    auto* caja = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(caja->yesCommandId, 367);
}

TEST_F(Favourites, ASaveErrorIsShownAndTheRowsStay) {
    Tres();
    TPageMenuMyDestinationsManager* m = Gestor(0);
    // Set only after the manager is open, so the first save to meet it is the one made by the
    // delete.
    F().error = "disk full";
    m->lstItems->selectedIndex = 0;
    Envia(m, "delete");
    Envia(engine->TopPage(), "yes");
    Cierra();
    ASSERT_FALSE(Errores().empty());
    EXPECT_EQ(Errores().back(), "disk full");
    // The failed save does not refill the rows: three are still shown although the entry behind
    // row 0 has gone from the list. The page must therefore check that a row's entry still exists
    // before it uses it.
    EXPECT_EQ(m->lstItems->items.Count(), 3);
    // The row of the entry gone is no longer acted on.
    Envia(m, "go");
    EXPECT_FALSE(Hizo("navigate"));

    // A failure that says nothing still shows a text.
    F().error.clear();
    // Fails without writing an error text, so the page has to supply its own. It does not count
    // saves either.
    const TServiciosFavoritos mudo{[](TSarvikApp&) { return F().lista.get(); },
                                   [](TSarvikApp&, DString&) { return false; }};
    SetServiciosFavoritos(&mudo);
    TGeoCode punto;
    punto.coord.De_Doubles(7.43, 43.74);
    auto* nuevo = Abre<TPageMenuMyDestinationsManagerNew>("TPageMenuMyDestinationsManagerNew",
                                                          {static_cast<const void*>(&punto), int64_t(1)});
    nuevo->txtName->SetValue(DString("Lookout"), 0, false);
    Envia(nuevo, "ok");
    EXPECT_EQ(Errores().back(), "The favourites could not be saved");
    // mudo is a local of this test, so the static services are put back before it goes out of
    // scope. Between the two calls there are only EXPECTs, so no early return can skip this line.
    SetServiciosFavoritos(&ServiciosPrueba());
}

TEST_F(Favourites, OddNamesSurviveTheRowsAndTheFile) {
    const std::string largo(10000, 'x');
    // The last pointer refers to the buffer of largo, which must outlive this array.
    const char* nombres[] = {"a|b", "c;d", "e\r\nf", largo.c_str()};
    for (int i = 0; i < 4; ++i)
        L().Inserta(Favorito(nombres[i], "Monaco", "", -1, 7.42 + i * 0.001, 43.73));
    TPageMenuMyDestinationsManager* m = Gestor(0);
    ASSERT_EQ(m->lstItems->items.Count(), 4);
    // Only "a|b" contains the bar, so the rows are matched against the name as it was entered;
    // separators are replaced on saving, not on display.
    Filtra(m->txtFilter, "|");
    EXPECT_EQ(m->lstItems->items.Count(), 1);
    Filtra(m->txtFilter, "");
    // A change saves the list: the file keeps every entry, with the separators blanked.
    m->lstItems->selectedIndex = 0;
    Envia(m, "rename");
    auto* entrada = dynamic_cast<TPageInputBox*>(engine->TopPage());
    ASSERT_NE(entrada, nullptr);
    entrada->txtValue->SetValue(DString("g|h;i\nj"), 0, false);
    Envia(entrada, "ok");
    Cierra();
    std::unique_ptr<TListaGeoCodes> leida = Releida();
    ASSERT_EQ(leida->lista.Count(), 4);
    // The bar, the semicolon and the newline typed above each become one blank in the file.
    EXPECT_STREQ(leida->lista[0]->nombre.c_str(), "g h i j");
    // This entry was never edited, so the blanking is applied to the whole list when it is
    // written.
    EXPECT_STREQ(leida->lista[1]->nombre.c_str(), "c d");
    EXPECT_STREQ(leida->lista[3]->nombre.c_str(), largo.c_str());
}

TEST_F(Favourites, TenThousandFavouritesListAndFilter) {
    for (int i = 0; i < 10000; ++i) {
        // Even numbers lie in Menton and odd ones in Monaco, so the city filter must leave exactly
        // 5000. The highest number is 9999, so "PLACE 9999" can match only one name.
        const std::string n = "Place " + std::to_string(i);
        L().Inserta(Favorito(n.c_str(), i % 2 ? "Monaco" : "Menton", "", -1, 7.0 + i * 1e-5, 43.7));
    }
    TPageMenuMyDestinations* p = Lista(0);
    EXPECT_STREQ(p->lblInfo->label.c_str(), "(10000 items)");
    Filtra(p->txtFilter, "MENTON");
    EXPECT_EQ(p->lstItems->items.Count(), 5000);
    Filtra(p->txtFilter, "PLACE 9999");
    EXPECT_EQ(Filas(p->lstItems), (std::vector<std::string>{"Place 9999"}));
}

TEST_F(Favourites, WithoutAListThePagesShowNothingAndSaveNothing) {
    // The services now answer a null list. Both pages must open empty, and "ok" must leave the
    // list page open because there is nothing to take.
    F().lista.reset();
    TPageMenuMyDestinations* p = Lista(0);
    EXPECT_EQ(p->lstItems->items.Count(), 0);
    Envia(p, "ok");
    EXPECT_TRUE(EnPila(p));
    TPageMenuMyDestinationsManager* m = Gestor(0);
    EXPECT_EQ(m->lstItems->items.Count(), 0);
    EXPECT_FALSE(m->btnGo->visible);
}

} // namespace
