// The recent destinations page over the map pages' application with the engine's list given by the test:
// the two lines of each row (home, a non-home entry named as home, name, place, street, city, country,
// coordinate), the row count, the arrow keys, each mode's "ok" and the empty or missing list.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/list_box.h"
#include "app/pages/search/page_menu_historic.h"
#include "base/program_language.h"
#include "tests/app/pages/place_pick_fixture.h"

namespace {

using placetest::R;

// One destination as the tests write it. In the expected rows a number of -1 adds nothing to the
// text, 0 gives the {H575} text, and a positive number is shown as it is.
struct Entrada {
    int kind;
    const char* name;
    const char* country;
    const char* city;
    const char* street;
    int number;
    const char* place;
    bool coordinate;
};

// Builds a heap entry that the callers hand straight to a list; the tests never delete it
// themselves. Without the coordinate flag coord stays as constructed, and the rows depend on that
// difference.
TGeoCode* Geo(const Entrada& e) {
    auto* g = new TGeoCode();
    g->tipo_geocode = e.kind;
    g->nombre = e.name;
    g->pais = e.country;
    g->ciudad = e.city;
    g->calle = e.street;
    g->numero = e.number;
    g->lugar = e.place;
    if (e.coordinate) g->coord.De_Doubles(7.4246, 43.7347);
    return g;
}

class Historic : public placetest::PlacePick {
protected:
    TPageMenuHistoric* Open(int mode) {
        return PlacePick::Open<TPageMenuHistoric>("TPageMenuHistoric", {int64_t(mode)});
    }
    // Replaces the whole list, so entries from an earlier turn of a loop can't show up in the next
    // page.
    void List(std::initializer_list<Entrada> entradas) {
        R().historicos = std::make_unique<TListaGeoCodes>();
        for (const Entrada& e : entradas)
            R().historicos->lista.Inserta(Geo(e));
    }
    static std::string Label(TPageMenuHistoric* p, int i) { return p->lstItems->items[i]->label.c_str(); }
    static std::string Second(TPageMenuHistoric* p, int i) { return p->lstItems->items[i]->description.c_str(); }
    DString Traduce(const char* t) { return engine->TranslateText(DString(t)); }
};

TEST_F(Historic, RowsFollowTheEntryFields) {
    const DString casa = Traduce("{R109}");
    const DString centro = Traduce("{H575}");
    // With an empty translation the third case would be an entry without a name and would no
    // longer test an entry named as home.
    ASSERT_FALSE(casa.IsEmpty());
    DString coordenada;
    TPuntoCoord punto;
    punto.De_Doubles(7.4246, 43.7347);
    punto.Coord_a_String(coordenada, false, -1);
    // Only kind 5 is shown as home. A kind 4 entry called "HOME", or by the translated word, is
    // treated as unnamed, so its first line falls to the next filled field: "Boulevard des
    // Moulins, 12" in one case, "Monaco" in the other. The two café entries differ only in the
    // coordinate, which fills the second line or leaves it empty. With no text at all the
    // coordinate becomes the first line.
    const struct {
        Entrada entry;
        std::string main, second;
    } casos[] = {
        {{5, "My flat", "", "", "", -1, "", true}, casa.c_str(), ""},
        {{4, "HOME", "Monaco", "Monaco", "Boulevard des Moulins", 12, "", true},
         "Boulevard des Moulins, 12",
         "Monaco, Monaco"},
        {{4, casa.c_str(), "", "Monaco", "", -1, "", true}, "Monaco", ""},
        {{4, "Office", "Monaco", "Monaco", "Avenue des Papalins", 3, "", true},
         "Office",
         "Monaco, Monaco, Avenue des Papalins, 3"},
        {{4, "Office", "", "Monaco", "", -1, "", false}, "Office", "Monaco"},
        {{4, "", "Monaco", "", "", -1, "Café de Paris", true}, "Café de Paris", coordenada.c_str()},
        {{4, "", "Monaco", "", "", -1, "Café de Paris", false}, "Café de Paris", ""},
        {{4, "", "", "Monaco", "Rue Grimaldi", -1, "", true}, "Rue Grimaldi", ", Monaco"},
        {{4, "", "Monaco", "Monaco", "", 0, "", true}, "Monaco", centro.c_str()},
        {{4, "", "Monaco", "Monaco", "", 7, "", true}, "Monaco", "7"},
        {{4, "", "Monaco", "", "", 9, "", true}, "Monaco", "9"},
        {{4, "", "", "", "", -1, "", true}, coordenada.c_str(), ""},
    };
    R().historicos = std::make_unique<TListaGeoCodes>();
    for (const auto& c : casos)
        R().historicos->lista.Inserta(Geo(c.entry));
    TPageMenuHistoric* p = Open(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->lstItems->items.Count(), int(std::size(casos)));
    for (size_t i = 0; i < std::size(casos); ++i) {
        EXPECT_EQ(Label(p, int(i)), casos[i].main) << i;
        EXPECT_EQ(Second(p, int(i)), casos[i].second) << i;
    }
    // An entry named as home that is not the home loses the name in the list itself.
    EXPECT_TRUE(R().historicos->lista[1]->nombre.IsEmpty());
    // The real home keeps its own name although its row shows the translated word: the row text is
    // chosen for display and not written back.
    EXPECT_STREQ(R().historicos->lista[0]->nombre.c_str(), "My flat");
    EXPECT_EQ(p->lstItems->selectedIndex, 0);
    DString cuenta;
    // {E224} is a format string that takes the number of entries, here 12; the page puts the
    // result in parentheses.
    cuenta.Dsprintf(Traduce("{E224}").c_str(), int(std::size(casos)));
    EXPECT_EQ(std::string(p->lblInfo->label.c_str()), "(" + std::string(cuenta.c_str()) + ")");
}

TEST_F(Historic, EmptyOrMissingListShowsZeroAndOkDoesNothing) {
    // false gives a list object without entries, true a null list pointer; the page has to treat
    // both as zero rows.
    for (bool missing : {false, true}) {
        if (missing) {
            R().historicos.reset();
        } else {
            List({});
        }
        TPageMenuHistoric* p = Open(0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->lstItems->items.Count(), 0);
        DString cuenta;
        cuenta.Dsprintf(Traduce("{E224}").c_str(), 0);
        EXPECT_EQ(std::string(p->lblInfo->label.c_str()), "(" + std::string(cuenta.c_str()) + ")");
        EXPECT_FALSE(p->barOk->enabled);
        Send(p, "ok");
        bool handled = false, suppressed = false;
        // Key 40 moves down. With no rows there is no index to wrap to, so the key must pass
        // without selecting or closing anything.
        p->OnKeyDown(40, handled, suppressed);
        EXPECT_FALSE(p->closing);
        EXPECT_TRUE(R().acciones.empty());
        Send(p, "cancel");
        EXPECT_TRUE(p->closing);
        // "cancel" gives result 0, which lets an opener tell it from the 1 of an accepted entry.
        EXPECT_EQ(p->result, 0);
        engine->CloseMarkedPages(false);
    }
}

// Both modes fill destination and close with 1. They differ in one thing: mode 0 also sends the
// entry to the application as "navigate".
TEST_F(Historic, ModeZeroMovesTheMapAndModeOneHandsTheEntryBack) {
    List({{4, "Office", "Monaco", "Monaco", "", -1, "", true}, {4, "Port", "Monaco", "Monaco", "", -1, "", true}});
    // Geo gives the same coordinate to each entry, so the second gets its own; otherwise the
    // coordinate check below would pass for the wrong row too.
    R().historicos->lista[1]->coord.De_Doubles(7.4250, 43.7350);
    for (int mode : {0, 1}) {
        // The "navigate" recorded in the turn with mode 0 would otherwise still be there and fail
        // the check that mode 1 records nothing.
        R().acciones.clear();
        R().entregados.clear();
        TPageMenuHistoric* p = Open(mode);
        ASSERT_NE(p, nullptr);
        bool handled = false, suppressed = false;
        // One step down from the initial row 0 selects row 1, "Port", so a page that ignored the
        // selection would hand back "Office".
        p->OnKeyDown(40, handled, suppressed);
        EXPECT_TRUE(handled);
        Send(p, "ok");
        EXPECT_TRUE(p->closing);
        EXPECT_EQ(p->result, 1);
        EXPECT_STREQ(p->destination.nombre.c_str(), "Port");
        EXPECT_EQ(p->destination.coord, R().historicos->lista[1]->coord);
        if (mode == 0) {
            ASSERT_EQ(R().acciones.size(), 1u);
            EXPECT_EQ(R().acciones[0], "navigate");
            EXPECT_STREQ(R().entregados[0].nombre.c_str(), "Port");
        } else {
            EXPECT_TRUE(R().acciones.empty());
        }
        engine->CloseMarkedPages(false);
    }
}

TEST_F(Historic, TheListOrWithoutRowsCancelKeepsTheFocusThePageGaveIt) {
    for (const bool filas : {true, false}) {
        if (filas) {
            List({{4, "A", "", "", "", -1, "", true}, {4, "B", "", "", "", -1, "", true}});
        } else {
            List({});
        }
        TPageMenuHistoric* p = Open(0);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->focusToFirstVisibleElementOnLoad) << "the page file asks for keyboard navigation";
        // With rows the focus is on the list, so the arrow keys work at once; without rows it is
        // on the cancel button. The cast to the base element gives both branches the same pointer
        // type.
        EXPECT_EQ(p->focused, filas ? static_cast<TPDAUIEngineElement*>(p->lstItems) : p->barCancel)
            << (filas ? "with rows" : "without rows");
        Send(p, "cancel");
        engine->CloseMarkedPages(false);
    }
}

TEST_F(Historic, ArrowsWrapAroundTheRows) {
    List({{4, "A", "", "", "", -1, "", true}, {4, "B", "", "", "", -1, "", true}, {4, "C", "", "", "", -1, "", true}});
    TPageMenuHistoric* p = Open(1);
    ASSERT_NE(p, nullptr);
    // From row 0 of three, key 38 goes up past the start to 2 and then to 1; key 40 goes down to
    // 2, past the end to 0, and then to 1. Each step starts from the selection the last one left,
    // so their order matters.
    const struct {
        int key;
        int selected;
    } pasos[] = {{38, 2}, {38, 1}, {40, 2}, {40, 0}, {40, 1}};
    for (const auto& s : pasos) {
        bool handled = false, suppressed = false;
        p->OnKeyDown(s.key, handled, suppressed);
        EXPECT_TRUE(handled);
        EXPECT_EQ(p->lstItems->selectedIndex, s.selected);
    }
}

TEST_F(Historic, OkAfterTheListShrankDoesNothing) {
    List({{4, "A", "", "", "", -1, "", true}, {4, "B", "", "", "", -1, "", true}});
    TPageMenuHistoric* p = Open(0);
    ASSERT_NE(p, nullptr);
    // Row 1 is selected, then entry 1 is removed behind the page's back. The page still has that
    // selection, but the list has one entry left, so index 1 is past its end: "ok" has to check
    // the index against the list at that moment and not trust the rows it built earlier.
    p->lstItems->selectedIndex = 1;
    R().historicos->lista.Elimina(1);
    Send(p, "ok");
    EXPECT_FALSE(p->closing);
    EXPECT_TRUE(R().acciones.empty());
}

} // namespace
