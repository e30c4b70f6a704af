// The POI pages: the category page's start (root asked once, the reference and category choosers), fixed
// category lists, rows with distances, the mode actions, cancels and an empty result; the name pages typing
// letter by letter, groups of places and the completion of the chosen one; the detail page's rows.
#include <gtest/gtest.h>

#include <string>

#include "app/pages/data/page_data_tree.h"
#include "search_fixture.h"

namespace {

using namespace searchtest;

// Fixture for the category page. The places it finds come from I().poisPorCategoria, which has to
// be filled before the page opens, because with fixed categories the search runs while it opens.
class Pois : public Search {
protected:
    // With an empty categorias the page has no fixed categories and starts by asking for what it
    // needs; with a comma-separated list of numbers it searches those directly.
    TPageMenuPOIS* Pagina(int mode, const char* categorias = "") {
        auto* p = Abre<TPageMenuPOIS>("TPageMenuPOIS",
                                      {std::string(), int64_t(mode), std::string(), std::string(categorias)});
        EXPECT_NE(p, nullptr);
        return p;
    }
    // Builds one place to be found. The category number travels in indice, and the places share
    // one position, so they differ in distance only by the value given here.
    static Lugar Poi(const char* nombre, int categoria, double metros) {
        Lugar l;
        l.lugar = nombre;
        l.indice = categoria;
        l.distancia = metros;
        l.lon = 7.42;
        l.lat = 43.73;
        return l;
    }
};

TEST_F(Pois, FixedCategoriesListBothFirstOnesFirstUnderTheirOwnName) {
    // The outer vector has one entry per category, in the order asked. Total is nearest at 60 m
    // but is expected last, so the rows follow the category order and are not merged by distance.
    I().poisPorCategoria = {{Poi("Esso", 4619, 120.0), Poi("Shell", 4619, 900.0)}, {Poi("Total", 4620, 60.0)}};
    TPageMenuPOIS* p = Pagina(4, "4619,4620");
    EXPECT_EQ(I().acciones.front(), "root 20");
    EXPECT_EQ(Filas(p->lstItems), (std::vector<std::string>{"Esso", "Shell", "Total"}));
    // The two numbers together get one readable name, and the button is disabled because fixed
    // categories cannot be changed by the user.
    EXPECT_STREQ(p->btnCategory->label.c_str(), "Fuel stations");
    EXPECT_FALSE(p->btnCategory->enabled);
    EXPECT_STREQ(p->lblFooter->label.c_str(), "(3 items)");
    EXPECT_EQ(p->lstItems->selectedIndex, 0);
    EXPECT_TRUE(p->btnOk->enabled);
    // The distance in the user's units on the second line.
    EXPECT_NE(std::string(p->lstItems->items[0]->description.c_str()).find("120"), std::string::npos)
        << p->lstItems->items[0]->description.c_str();
    Envia(p, "ok");
    Cierra();
    EXPECT_FALSE(EnPila(p));
    EXPECT_TRUE(Hizo("navigate"));
    // The first row was selected when the list was filled, so "ok" without a choice takes Esso and
    // hands it over as kind 3.
    EXPECT_STREQ(I().entregados.back().lugar.c_str(), "Esso");
    EXPECT_EQ(I().entregados.back().tipo_geocode, 3);
}

TEST_F(Pois, NothingFoundShowsACountOfZeroAndNoOk) {
    TPageMenuPOIS* p = Pagina(4, "4613");
    EXPECT_STREQ(p->btnCategory->label.c_str(), "Car parks");
    EXPECT_EQ(p->lstItems->items.Count(), 0);
    EXPECT_STREQ(p->lblFooter->label.c_str(), "(0 items)");
    EXPECT_FALSE(p->btnOk->enabled);
    // Sent although the button is disabled: the handler itself must do nothing without a selected
    // row.
    Envia(p, "ok");
    Cierra();
    EXPECT_TRUE(EnPila(p));
}

TEST_F(Pois, WithoutAPositionModeFourOpensTheLocationChooser) {
    // Has to be set before the page is opened, since the missing position is noticed during the
    // page's start.
    I().sinPosicion = true;
    TPageMenuPOIS* p = Pagina(4, "4619");
    ASSERT_NE(engine->TopPage(), p);
    // Cancelled: the page stays with an empty list.
    engine->TopPage()->Close(0);
    Cierra();
    EXPECT_EQ(engine->TopPage(), p);
    EXPECT_EQ(p->lstItems->items.Count(), 0);
}

TEST_F(Pois, CancellingTheFirstReferenceAnswersTheQuestionWithZero) {
    TPageMenuPOIS* p = Pagina(1);
    ASSERT_NE(engine->TopPage(), p) << "the location chooser opens first";
    engine->TopPage()->Close(0);
    // The first round closes the chooser, whose cancel makes the page close too; the second round
    // takes the page itself off the stack. The waiting question must still get its answer, which
    // is 0.
    Cierra();
    Cierra();
    EXPECT_FALSE(EnPila(p));
    EXPECT_TRUE(Hizo("answer 0"));
}

TEST_F(Pois, AChosenReferenceIsSearchedAroundAfterTheCategory) {
    TGeoCode lugar;
    lugar.ciudad = "Monaco";
    lugar.tipo_geocode = 2;
    I().elegidoUbicacion = &lugar;
    TPageMenuPOIS* p = Pagina(3);
    engine->TopPage()->Close(1);
    Cierra();
    // The reference button takes the chosen place's text, which shows that the choice arrived even
    // though no search follows.
    EXPECT_STREQ(p->btnReference->label.c_str(), "Monaco");
    // No category tree: the start stops at the category step and nothing is searched.
    EXPECT_EQ(engine->TopPage(), p);
    EXPECT_EQ(p->lstItems->items.Count(), 0);
    Envia(p, "cancel");
    Cierra();
    EXPECT_FALSE(EnPila(p));
}

TEST_F(Pois, ModeThreeShowsThePoiOnTheMapAndStays) {
    I().poisPorCategoria = {{Poi("Esso", 4619, 120.0)}};
    // Mode 4's list with mode 3's action: the page is made for mode 3 after its list is filled.
    TPageMenuPOIS* p = Pagina(4, "4619");
    p->mode = 3;
    // Opening the page may run commands of its own, so the record is cleared to leave only what
    // "ok" runs.
    dialogtest::App().ran.clear();
    Envia(p, "ok");
    Cierra();
    EXPECT_TRUE(EnPila(p));
    EXPECT_TRUE(Hizo("select"));
    ASSERT_FALSE(dialogtest::App().ran.empty());
    EXPECT_EQ(dialogtest::App().ran.back(), 157);
}

TEST_F(Pois, ArrowsWrapAroundTheRows) {
    // Three rows make both wraps visible: up from row 0 leads to 2, and down from 2 leads to 0.
    I().poisPorCategoria = {{Poi("A", 1, 1), Poi("B", 1, 2), Poi("C", 1, 3)}};
    TPageMenuPOIS* p = Pagina(4, "1");
    bool handled = false, suppressed = false;
    p->OnKeyDown(TPageMenuPOIS::kTeclaArriba, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(p->lstItems->selectedIndex, 2);
    p->OnKeyDown(TPageMenuPOIS::kTeclaAbajo, handled, suppressed);
    EXPECT_EQ(p->lstItems->selectedIndex, 0);
}

TEST_F(Pois, ThousandsOfResultsFillTheList) {
    std::vector<Lugar> muchos;
    for (int i = 0; i < 10000; ++i)
        muchos.push_back(Poi(("P" + std::to_string(i)).c_str(), 7, i));
    I().poisPorCategoria = {muchos};
    // Only 7 is a usable category. The rest are an empty item, a letter, a negative number and one
    // too large for 32 bits. The count must be exactly the 10000 places given, so the odd items
    // neither add rows nor stop the search.
    TPageMenuPOIS* p = Pagina(4, "7,,x,-1,99999999999");
    EXPECT_EQ(p->lstItems->items.Count(), 10000);
}

class ByName : public Search {
protected:
    // Opens the name page on the given map; the map name is expected again as fuente in the
    // queries the page sends.
    TPageMenuPOISByName* Pagina(int mode, const char* mapa = "monaco.mpvf") {
        auto* p = Abre<TPageMenuPOISByName>("TPageMenuPOISByName", {std::string(), int64_t(mode), std::string(mapa)});
        EXPECT_NE(p, nullptr);
        return p;
    }
};

TEST_F(ByName, TypingEnablesOnlyTheNextLetters) {
    TPageMenuPOISByName* p = Pagina(0);
    EXPECT_EQ(I().acciones.front(), "root 52");
    // Drops the calls made while opening, so the check that follows sees only those caused by
    // typing.
    I().llamadas.clear();
    Teclea(p, "Ph");
    ASSERT_FALSE(I().llamadas.empty());
    EXPECT_STREQ(I().llamadas.back().query.lugar.c_str(), "Ph");
    EXPECT_STREQ(I().llamadas.back().query.fuente.c_str(), "monaco.mpvf");
    // After "Ph" the one name that fits is "Pharmacie", so A is the only key left enabled. Its
    // three places share one row, with their number in brackets on the second line.
    EXPECT_EQ(Teclas(p->kbbKeyboardBox), "A");
    EXPECT_EQ(Filas(p->lstItems), std::vector<std::string>{"Pharmacie"});
    EXPECT_NE(std::string(p->lstItems->items[0]->description.c_str()).find("(3)"), std::string::npos);
    EXPECT_TRUE(p->btnOk->enabled);
    EXPECT_FALSE(p->btnShowDetails->enabled) << "a group of places has no details";
    Teclea(p, "x");
    EXPECT_EQ(Teclas(p->kbbKeyboardBox), "*") << "no match enables every key";
    EXPECT_EQ(p->lstItems->items.Count(), 0);
    EXPECT_FALSE(p->btnOk->enabled);
}

TEST_F(ByName, AGroupOpensItsPlacesAndTheChosenOneIsCompleted) {
    I().direccion.ciudad = "Monaco";
    TPageMenuPOISByName* p = Pagina(0);
    Teclea(p, "Pha");
    // The selected row stands for several places, so "ok" opens a second page with the single
    // places and does not navigate yet.
    Envia(p, "ok");
    auto* lugares = dynamic_cast<TPageMenuPOISByNameDetails*>(engine->TopPage());
    ASSERT_NE(lugares, nullptr);
    EXPECT_EQ(Filas(lugares->lstItems),
              (std::vector<std::string>{"Pharmacie - Monaco", "Pharmacie - Monaco", "Pharmacie - Monaco"}));
    EXPECT_EQ(I().llamadas.back().count, 13);
    // The query for the places of a group carries no position, so they are not searched around a
    // reference point.
    EXPECT_FALSE(I().llamadas.back().query.coord.Rellenado());
    lugares->lstItems->selectedIndex = 1;
    // The index was set directly on the list box, so the command that a user's selection would
    // send is sent by hand.
    Envia(lugares, "listboxSelectedIndexChanged");
    Envia(lugares, "ok");
    Cierra();
    EXPECT_FALSE(EnPila(p));
    // The last lookup is the one that completes the chosen place before it is handed over, which
    // is why the delivered entry carries the "completed" text.
    EXPECT_EQ(I().llamadas.back().flags, 1);
    ASSERT_TRUE(Hizo("navigate"));
    EXPECT_EQ(I().entregados.back().tipo_geocode, 3);
    EXPECT_STREQ(I().entregados.back().descripcion.c_str(), "completed");
}

TEST_F(ByName, ACancelledPlacesPageLeavesTheNamePageAsItWas) {
    TPageMenuPOISByName* p = Pagina(0);
    Teclea(p, "Pha");
    Envia(p, "ok");
    engine->TopPage()->Close(0);
    Cierra();
    EXPECT_TRUE(EnPila(p));
    // A cancel on the places page must neither close the name page nor deliver a place.
    EXPECT_TRUE(I().entregados.empty());
}

TEST_F(ByName, CancellingTheFirstCategoryChoiceClosesAndAnswersZero) {
    TPageMenuPOISByName* p = Pagina(1);
    // No category tree in the stand-in: the chooser does not open; a cancel of the page answers 0.
    Envia(p, "cancel");
    Cierra();
    EXPECT_FALSE(EnPila(p));
    EXPECT_TRUE(Hizo("answer 0"));
}

TEST_F(ByName, ThePlaceNameMapOpensTheVariantWithoutCategories) {
    auto* p = Abre<TPageMenuPOISBdTulv>("TPageMenuPOISBdTulv",
                                        {std::string(), int64_t(0), std::string("Noms de lieux IGN.vmap")});
    ASSERT_NE(p, nullptr);
    // The name page asks for "root 52" on opening. This variant has no categories, so that request
    // must not appear among the actions at all.
    EXPECT_EQ(std::find(I().acciones.begin(), I().acciones.end(), "root 52"), I().acciones.end());
    Teclea(p, "Caf");
    ASSERT_EQ(p->lstItems->items.Count(), 1);
    // This footer has no brackets, unlike the one on the category page.
    EXPECT_STREQ(p->lblFooter->label.c_str(), "1 items");
    EXPECT_EQ(p->results[0]->categoria, 0);
}

// Fixture for the detail page. The page looks up the place's address, answered from I().direccion,
// and builds a row for each value it has; the tests read those rows back as text.
class Detail : public Search {
protected:
    // The page is built directly and then shown, because its constructor takes the place and the
    // reference as objects. cerca asks for the lookup near the reference.
    TPageMenuPOIDetail* Pagina(const TGeoCode& poi, bool cerca = false) {
        TGeoCode ref;
        ref.coord.De_Doubles(7.4275, 43.7399);
        auto* p = new TPageMenuPOIDetail(dialogtest::App(), poi, ref, cerca);
        dialogtest::App().MuestraPagina(p, nullptr, nullptr, false, false);
        return p;
    }
    // Returns each row as title and value joined, such as "City: " and "Monaco". The rows use the
    // same element ids, so the labels are searched inside one row at a time. A missing box gives
    // an empty result, and children without both labels are skipped.
    static std::vector<std::string> Filas(TPageMenuPOIDetail* p) {
        std::vector<std::string> v;
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(p->boxResult);
        for (int i = 0; caja && i < caja->GetChildCount(); ++i) {
            auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(caja->ChildAt(i));
            TPDAUIEngineElement* t = fila ? fila->FindElementById("lblResultTemplateTitle", false) : nullptr;
            TPDAUIEngineElement* v2 = fila ? fila->FindElementById("lblResultTemplateValue", false) : nullptr;
            if (t && v2) v.push_back(std::string(t->label.c_str()) + v2->label.c_str());
        }
        return v;
    }
};

TEST_F(Detail, RowsInOrderWithoutEmptyValuesAndTheListsDistance) {
    I().direccion.ciudad = "Monaco";
    I().direccion.calle = "Place du Casino";
    I().direccion.indice = 0; // house number 0 is shown
    I().direccion.postal = "98000";
    // Only the name and the distance are set here; city, street, postcode and information have to
    // come from the lookup.
    TGeoCode poi;
    poi.lugar = "Café de Paris";
    poi.distancia = 40.0;
    TPageMenuPOIDetail* p = Pagina(poi);
    const std::vector<std::string> filas = Filas(p);
    ASSERT_EQ(filas.size(), 6u) << ::testing::PrintToString(filas);
    EXPECT_EQ(filas[0], "Name: Café de Paris");
    EXPECT_EQ(filas[1], "City: Monaco");
    EXPECT_EQ(filas[2], "Street: Place du Casino 0");
    EXPECT_EQ(filas[3], "Postcode: 98000");
    EXPECT_EQ(filas[4], "Information: completed") << "the completed POI's info text";
    // Only the title and the presence of some text after it are checked, so the test does not
    // depend on how the distance is written.
    EXPECT_EQ(filas[5].rfind("Distance: ", 0), 0u) << filas[5];
    EXPECT_GT(filas[5].size(), std::string("Distance: ").size());
}

TEST_F(Detail, FrenchMapsPutTheNumberFirst) {
    struct Caso {
        const char* fichero;
        int numero;
        // FRANCE_sud.mpvf gives "12 Rue X" and monaco.mpvf gives "Rue X 12". A number of -1 means
        // none and leaves the street alone, whereas 0 is a real number on this page, unlike on the
        // favourites rows.
        const char* linea;
    } casos[] = {{"FRANCE_sud.mpvf", 12, "12 Rue X"}, {"monaco.mpvf", 12, "Rue X 12"}, {"france.vmap", -1, "Rue X"}};
    for (const Caso& c : casos) {
        TGeoCode a;
        a.fuente = c.fichero;
        a.calle = "Rue X";
        a.numero = c.numero;
        EXPECT_STREQ(TPageMenuPOIDetail::LineaCalle(a).c_str(), c.linea) << c.fichero;
    }
}

TEST_F(Detail, NoDistanceRowForZeroOrUnknownAndTwoLinesPast25Bytes) {
    // Zero and a negative distance both count as unknown, and the row is left out rather than
    // shown with an empty value.
    for (double d : {0.0, -1.0}) {
        TGeoCode poi;
        poi.lugar = "Nowhere";
        poi.distancia = d;
        TPageMenuPOIDetail* p = Pagina(poi);
        const std::vector<std::string> filas = Filas(p);
        for (const std::string& f : filas)
            EXPECT_EQ(f.find("Distance"), std::string::npos) << d;
        p->Close(0);
        Cierra();
    }
    // Both sides of the limit: 25 bytes stay on one line, and with 26 the value label gets a
    // minimum height to make room for a second. The limit counts bytes, so accented letters use it
    // up faster.
    for (int n : {25, 26}) {
        TGeoCode poi;
        poi.lugar = std::string(size_t(n), 'a').c_str();
        TPageMenuPOIDetail* p = Pagina(poi);
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(p->boxResult);
        ASSERT_GT(caja->GetChildCount(), 0);
        auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(caja->ChildAt(0));
        TPDAUIEngineElement* v = fila->FindElementById("lblResultTemplateValue", false);
        EXPECT_EQ(v->minimumHeight > 0, n == 26) << n;
        p->Close(0);
        Cierra();
    }
}

TEST_F(Detail, ALookupNearTheReferenceThatFindsNothingKeepsThePoisOwnPosition) {
    TGeoCode poi;
    poi.lugar = "Unknown place";
    poi.coord.De_Doubles(7.41, 43.72);
    TPageMenuPOIDetail* p = Pagina(poi, true);
    EXPECT_EQ(I().llamadas.back().flags, 9);
    // The reference lies at 7.4275, 43.7399, far outside the tolerance, so the check would fail if
    // an empty lookup replaced the place's position with the reference or with zero.
    EXPECT_NEAR(p->poi.coord.Longitud(), 7.41, 1e-6);
    EXPECT_NEAR(p->poi.coord.Latitud(), 43.72, 1e-6);
}

} // namespace
