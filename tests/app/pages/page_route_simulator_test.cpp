// The route planning page: both ends on the position disable "ok", the pickers' replies fill an end and
// select the entry of its kind, home without a home, the place labels, "ok" simulating and closing (or
// staying with the route overview), and the last simulated pair shown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/page_message_box.h"
#include "planning_fixture.h"

namespace {

using namespace plantest;
using searchtest::I;

// A fixture over the planning one: Abre opens the page with no arguments, Toma plays the user's
// choice in one end's list, and Valor reads the choice shown. The tests then answer the picker
// that Toma opened, with RespondeLugar or Responde.
class RouteSimulator : public Planning {
protected:
    TPageRouteSimulator* Abre() {
        // The base must be named here: this class's Abre hides the template of the same name.
        auto* p = Planning::Abre<TPageRouteSimulator>("TPageRouteSimulator", {});
        // An ASSERT returns without a value, so it can't be used in a function that returns the
        // page; a null is reported here and still handed to the test.
        EXPECT_NE(p, nullptr);
        return p;
    }
    // The user takes the entry of that value in the end's list.
    static void Toma(TPageRouteSimulator* p, bool from, int value) {
        TPDAUIEngineElementComboBox* combo = from ? p->cbbFrom : p->cbbTo;
        ASSERT_NE(combo, nullptr);
        int i = 0;
        // The entry is searched by id because its position depends on the routing maps: id 8 is
        // third in the short list and eighth in the long one.
        while (i < combo->list->items.Count() && combo->list->items[i]->id != value)
            ++i;
        ASSERT_LT(i, combo->list->items.Count()) << "no entry of value " << value;
        // The entry is selected before the command goes out, so the page already finds the new
        // choice when it handles the change.
        combo->SetSelectedIndex(i);
        TPDAUIEngineCommand c(combo, from ? "fromChanged" : "toChanged");
        c.result = 1;
        p->OnCommand(c);
    }
    static int Valor(TPDAUIEngineElementComboBox* combo) {
        auto* fila = combo->list->SelectedItem();
        // With nothing selected the result is -1, which is none of the ids these lists hold.
        return fila ? fila->id : -1;
    }
};

TEST_F(RouteSimulator, BothEndsOnThePositionDisableOkAndAPickedEndEnablesIt) {
    TPageRouteSimulator* p = Abre();
    EXPECT_EQ(Valor(p->cbbFrom), TPageRouteSimulator::kPosicion);
    EXPECT_EQ(Valor(p->cbbTo), TPageRouteSimulator::kPosicion);
    EXPECT_EQ(int(p->btnOk->enabled), 0);
    EXPECT_EQ(int(p->lblFrom->visible), 0);
    // The command goes to the page by name and not through a press of the button, so the page
    // itself has to refuse it.
    Envia(p, "ok");
    EXPECT_TRUE(P().simulados.empty()) << "a disabled ok simulates nothing";

    Toma(p, false, TPageRouteSimulator::kMapa);
    auto* chooser = dynamic_cast<TPageMenuChooseWithMap*>(Arriba());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->mode, TPageMenuChooseWithMap::kModoPunto);
    // The reply's command names the end, so the chosen place lands in "to" and not in "from".
    EXPECT_STREQ(chooser->closeCommand.name.c_str(), "pageMenuChooseWithMapToEnd");
    RespondeLugar();
    // One end away from the position is enough: "from" still stands on it.
    EXPECT_EQ(int(p->btnOk->enabled), 1);
    EXPECT_EQ(p->to.tipo_geocode, 2);
    EXPECT_EQ(int(p->lblTo->visible), 1);
    EXPECT_EQ(Valor(p->cbbTo), TPageRouteSimulator::kMapa);

    // Back to the position: disabled again.
    Toma(p, false, TPageRouteSimulator::kPosicion);
    // The position needs no picker, so the change counts at once, without a reply.
    EXPECT_EQ(int(p->btnOk->enabled), 0);
    EXPECT_EQ(int(p->lblTo->visible), 0);
}

TEST_F(RouteSimulator, RepliesSelectTheEntryOfTheirKindAndAnUnknownKindKeepsTheCombo) {
    // Set before the page opens, because the entries offered to the cases depend on it.
    P().rutables = true;
    TPageRouteSimulator* p = Abre();
    // A recent destination hands back the place with the kind it was saved with.
    struct Caso {
        int value;    // the entry the user takes
        int kind;     // the kind of the place the picker hands back
        int selected; // the entry shown afterwards
    } casos[] = {
        {TPageRouteSimulator::kHistorico, 4, TPageRouteSimulator::kHistorico},
        {TPageRouteSimulator::kHistorico, 3, TPageRouteSimulator::kPOI},     // a POI: "{R115}"
        {TPageRouteSimulator::kFavorito, 0, TPageRouteSimulator::kFavorito}, // the favourites page's own kind
        {TPageRouteSimulator::kMapa, 0, TPageRouteSimulator::kMapa},
        {TPageRouteSimulator::kHistorico, 11, TPageRouteSimulator::kHistorico}, // no entry of kind 11: as it was
    };
    // The cases share one page, so each starts from the selection the one before it left. In the
    // last, Toma itself has put the combo on kHistorico, and the reply of kind 11 must not move
    // it.
    for (const Caso& c : casos) {
        // The trace packs both numbers into one: value 8 with kind 3 reads 803.
        SCOPED_TRACE(c.value * 100 + c.kind);
        P().elegido.tipo_geocode = c.kind;
        Toma(p, true, c.value);
        RespondeLugar();
        // A place of kind 0 takes the id of the entry the user took; any other kind is kept, so a
        // 3 stays 3 even though the history entry was taken.
        EXPECT_EQ(p->from.tipo_geocode, c.kind == 0 ? c.value : c.kind);
        EXPECT_EQ(Valor(p->cbbFrom), c.selected);
    }
    // A cancelled picker leaves the end as it was.
    const TGeoCode antes = p->from;
    Toma(p, true, TPageRouteSimulator::kHistorico);
    Responde("cancel");
    // The last case left kind 11 here, so an end wrongly reset to the position would show.
    EXPECT_EQ(p->from.tipo_geocode, antes.tipo_geocode);
    EXPECT_TRUE(p->from.coord == antes.coord);
}

TEST_F(RouteSimulator, TheSourcesFollowTheRoutingMaps) {
    TPageRouteSimulator* p = Abre();
    std::vector<int> sin;
    for (int i = 0; i < p->cbbFrom->list->items.Count(); ++i)
        sin.push_back(p->cbbFrom->list->items[i]->id);
    // The vectors compare order as well as content.
    EXPECT_EQ(sin, (std::vector<int>{0, 2, 8, 7}));
    // The first page is closed and a second one opened, so that its lists are made with the
    // routing maps present.
    Responde("cancel");
    P().rutables = true;
    p = Abre();
    std::vector<int> con;
    for (int i = 0; i < p->cbbTo->list->items.Count(); ++i)
        con.push_back(p->cbbTo->list->items[i]->id);
    EXPECT_EQ(con, (std::vector<int>{0, 1, 2, 3, 9, 4, 5, 8, 7}));
    // Index 4 is the entry with id 9; its label joins two translated texts with a comma.
    EXPECT_EQ(p->cbbTo->list->items[4]->label.c_str(), Tr("{R115}") + ", " + Tr("{Y10}"));
}

TEST_F(RouteSimulator, NoHomeShowsTheMessageAndKeepsTheEnd) {
    P().rutables = true;
    TPageRouteSimulator* p = Abre();
    // The fixture has no home set, so this choice brings up a message instead of a picker, and
    // both ends stay on the position.
    Toma(p, true, TPageRouteSimulator::kCasa);
    auto* caja = dynamic_cast<TPageMessageBox*>(Arriba());
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(caja->message.c_str(), Tr("{R120}"));
    EXPECT_EQ(p->from.tipo_geocode, 0);
    EXPECT_EQ(int(p->btnOk->enabled), 0);
}

TEST_F(RouteSimulator, PlaceLabelsShowTheCrossingAndTheHouseNumber) {
    TGeoCode cruce;
    cruce.calle = "Avenue des Papalins";
    cruce.cruce = "Rue du Gabian";
    cruce.ciudad = "Monaco";
    cruce.pais = "Monaco";
    cruce.tipo_geocode = 11;
    TGeoCode casa = cruce;
    casa.cruce = "";
    casa.numero = 6;
    casa.lugar = "Stade";
    TGeoCode favorito;
    favorito.tipo_geocode = 8;
    favorito.nombre = "Work";
    TPageRouteSimulator* p = Abre();
    // Each filled field takes its own line, and the crossing joins the street with a slash.
    EXPECT_EQ(std::string(TextoLugarRuta(*p, cruce).c_str()), "Avenue des Papalins / Rue du Gabian\nMonaco\nMonaco");
    // The place name comes first and the number follows the street after a comma; the emptied
    // crossing leaves no slash behind.
    EXPECT_EQ(std::string(TextoLugarRuta(*p, casa).c_str()), "Stade\nAvenue des Papalins, 6\nMonaco\nMonaco");
    // Empty fields give no blank lines, so a place with just a name is one line.
    EXPECT_EQ(std::string(TextoLugarRuta(*p, favorito).c_str()), "Work");
}

TEST_F(RouteSimulator, OkSimulatesAndClosesUnlessTheOverviewIsOnAndReopeningShowsTheLastPair) {
    // With the overview on, the page stays after "ok" and has to be cancelled before the next
    // pass; with it off, the page leaves by itself.
    for (int overview : {1, 0}) {
        SCOPED_TRACE(overview);
        Config().Show_Route_Overview = overview;
        TPageRouteSimulator* p = Abre();
        Toma(p, true, TPageRouteSimulator::kMapa);
        RespondeLugar();
        P().elegido.nombre = "Casino";
        Toma(p, false, TPageRouteSimulator::kFavorito);
        RespondeLugar();
        // The simulated pairs pile up over both passes, so the count is compared with the one just
        // before "ok".
        const size_t antes = P().simulados.size();
        Envia(p, "ok");
        Cierra();
        ASSERT_EQ(P().simulados.size(), antes + 1);
        EXPECT_EQ(P().simulados.back().first.tipo_geocode, 2);
        EXPECT_STREQ(P().simulados.back().second.nombre.c_str(), "Casino");
        EXPECT_EQ(EnPila(p), overview == 1);
        if (overview == 1) Responde("cancel");
        P().elegido.nombre = "Picked";
    }
    TPageRouteSimulator* p = Abre();
    EXPECT_EQ(p->from.tipo_geocode, 2);
    EXPECT_STREQ(p->to.nombre.c_str(), "Casino");
    // The reopened page finds the entry again from the saved place, with no picker involved.
    EXPECT_EQ(Valor(p->cbbTo), TPageRouteSimulator::kFavorito);
    EXPECT_EQ(int(p->btnOk->enabled), 1);
}

} // namespace
