// The location source chooser: its rows by the hide flag and the routable map, the arrows that wrap, each
// source's page and the place its reply gives, the answer to the engine's question in mode 1, and the
// waypoint the coordinates source makes and lets go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/page_menu_pois_by_name.h"
#include "planning_fixture.h"

namespace {

using namespace plantest;
using dialogtest::App;
using searchtest::I;

// Checks the page that asks where a place should come from and keeps the answer in its location
// field. A test opens the chooser, picks a source row, lets the source's page reply, and then
// reads location and the "addEnd" command that reaches the root page. A good reply fills location
// and closes the chooser, while a cancelled one leaves it open for another choice. Closing takes
// effect in Cierra or in the Responde helpers, so the stack is looked at after them. In mode 1 the
// engine also gets an answer, logged in acciones.
class ChooseLocation : public Planning {
protected:
    // The chooser is kept past its closing, so that the test reads what its opener would.
    TPageChooseLocation* Abre(int mode, bool hide, const char* title = "") {
        auto* p = Planning::Abre<TPageChooseLocation>(
            "TPageChooseLocation", {std::string(title), int64_t(mode), int64_t(hide ? 1 : 0)}, "addEnd");
        EXPECT_NE(p, nullptr);
        if (p) {
            // keep stops the engine from deleting the page when it closes, which makes the test
            // its owner. guardadas remembers it for TearDown, and until then pointers such as p
            // stay good after the close.
            p->keep = 1;
            guardadas.push_back(p);
        }
        return p;
    }
    void TearDown() override {
        // Only pages that have left the stack are deleted here; one still on it belongs to the
        // engine. This runs before the base's TearDown, while the stack can still be asked.
        for (TPageChooseLocation* p : guardadas)
            if (!EnPila(p)) delete p;
        guardadas.clear();
        Planning::TearDown();
    }
    std::vector<TPageChooseLocation*> guardadas;
    // Rows are found by their source id because their positions shift with the hide flag and the
    // map. A result of -1 means that the source has no row or the page has no list.
    static int Fila(TPageChooseLocation* p, int source) {
        for (int i = 0; p->lstItems && i < p->lstItems->items.Count(); ++i)
            if (p->lstItems->items[i]->id == source) return i;
        return -1;
    }
    static void Elige(TPageChooseLocation* p, int source) {
        p->lstItems->selectedIndex = Fila(p, source);
        // A failed ASSERT leaves only this helper, so "ok" is not sent for a source without a row.
        ASSERT_GE(p->lstItems->selectedIndex, 0) << "source " << source;
        Envia(p, "ok");
    }
    // received and results run in parallel, one entry each per command, so tests that reset them
    // clear both.
    bool RaizRecibio(const std::string& name, int result) const {
        for (size_t i = 0; i < root->received.size(); ++i)
            if (root->received[i] == name && root->results[i] == result) return true;
        return false;
    }
};

TEST_F(ChooseLocation, RowsFollowTheHideFlagAndTheRoutableMap) {
    // Five rows are there in each case. Showing the hidden ones puts two more in front, and a
    // routable map adds one in front and "POI" before the last row, so the second and third cases
    // both have seven.
    struct Caso {
        bool hide, routable;
        std::vector<const char*> rows;
    } casos[] = {
        {true, false, {"{R114}", "{D2}", "{H180}", "{E62}", "{R141}"}},
        {false, false, {"{J41}", "{R143}", "{R114}", "{D2}", "{H180}", "{E62}", "{R141}"}},
        {true, true, {"{E274}", "{R114}", "{D2}", "{H180}", "{E62}", "POI", "{R141}"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("hide ") + (c.hide ? "1" : "0") + " routable " + (c.routable ? "1" : "0"));
        // Set before the page opens, since the rows are built from it.
        P().mapaRouting = c.routable;
        TPageChooseLocation* p = Abre(0, c.hide);
        std::vector<std::string> esperadas;
        for (const char* id : c.rows)
            esperadas.push_back(Tr(id));
        EXPECT_EQ(Filas(p->lstItems), esperadas);
        // A missing button gives -1, so it can't pass for a disabled one.
        EXPECT_EQ(p->barOk ? int(p->barOk->enabled) : -1, 0) << "nothing chosen yet";
        Responde("cancel");
    }
    // These two fix the real wording; the comparison above runs both sides through the same texts
    // and would not notice ids left untranslated.
    EXPECT_EQ(Tr("{R114}"), "Point on the map");
    EXPECT_EQ(Tr("{D2}"), "Waypoint");
}

TEST_F(ChooseLocation, ArrowsWrapAroundAndEnableOk) {
    TPageChooseLocation* p = Abre(0, true, "Where from?");
    EXPECT_STREQ(p->lblTitle->label.c_str(), "Where from?");
    // With n rows the index goes from none to n - 1, then to 0, then back to n - 1.
    const int n = p->lstItems->items.Count();
    bool handled = false, suppressed = false;
    p->OnKeyDown(TPageChooseLocation::kTeclaArriba, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(p->lstItems->selectedIndex, n - 1) << "up from nothing is the last row";
    EXPECT_EQ(int(p->barOk->enabled), 1);
    p->OnKeyDown(TPageChooseLocation::kTeclaAbajo, handled, suppressed);
    EXPECT_EQ(p->lstItems->selectedIndex, 0) << "down from the last is the first";
    p->OnKeyDown(TPageChooseLocation::kTeclaArriba, handled, suppressed);
    EXPECT_EQ(p->lstItems->selectedIndex, n - 1);
    // The arrow keys left handled true, so it is reset to see that another key doesn't set it.
    handled = false;
    p->OnKeyDown('A', handled, suppressed);
    EXPECT_FALSE(handled);
}

TEST_F(ChooseLocation, EachPickerSourceOpensItsPageAndItsReplyFillsTheLocation) {
    // The picker page of each source, in the mode that hands its place back.
    struct Caso {
        int source;
        const char* clase;
        // Each page class has a mode field of its own, so every case brings the function that
        // reads it.
        std::function<int(TPDAUIEngineElementPage*)> modo;
        int esperado;
    } casos[] = {
        {TPageChooseLocation::kMapa, "TPageMenuChooseWithMap",
         [](TPDAUIEngineElementPage* p) { return dynamic_cast<TPageMenuChooseWithMap*>(p)->mode; },
         TPageMenuChooseWithMap::kModoPunto},
        {TPageChooseLocation::kRumbo, "TPageMenuGotoByCourseAndDistance",
         [](TPDAUIEngineElementPage* p) { return dynamic_cast<TPageMenuGotoByCourseAndDistance*>(p)->mode; },
         TPageMenuGotoByCourseAndDistance::kModoDevolver},
        {TPageChooseLocation::kFavorito, "TPageMenuMyDestinations",
         [](TPDAUIEngineElementPage* p) { return dynamic_cast<TPageMenuMyDestinations*>(p)->mode; },
         TPageMenuMyDestinations::kModoDevuelve},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clase);
        // The previous case left an "addEnd" with result 1, which would spoil the check that a
        // cancelled source sends none.
        root->received.clear();
        root->results.clear();
        TPageChooseLocation* p = Abre(0, true);
        Elige(p, c.source);
        TPDAUIEngineElementPage* picker = Arriba();
        ASSERT_NE(picker, p);
        EXPECT_EQ(picker->pageClass, c.clase);
        EXPECT_EQ(c.modo(picker), c.esperado);
        if (c.source == TPageChooseLocation::kMapa) {
            // The title of the point chooser is the chooser's request text.
            EXPECT_EQ(std::string(dynamic_cast<TPageMenuChooseWithMap*>(picker)->title.c_str()), Tr("{R144}"));
        }

        // A cancelled source leaves the chooser open for another choice.
        Responde("cancel");
        ASSERT_TRUE(EnPila(p));
        EXPECT_FALSE(RaizRecibio("addEnd", 1));
        EXPECT_FALSE(p->location.coord.Rellenado());

        // The same chooser is used again, which shows that the cancelled round left it working.
        Elige(p, c.source);
        RespondeLugar();
        EXPECT_FALSE(EnPila(p)) << "the reply closes the chooser";
        EXPECT_TRUE(RaizRecibio("addEnd", 1));
        EXPECT_TRUE(p->location.coord.Rellenado());
    }
}

TEST_F(ChooseLocation, TheCoursePageGivesThePointAlongTheCourseFromThePosition) {
    TPageChooseLocation* p = Abre(0, true);
    Elige(p, TPageChooseLocation::kRumbo);
    RespondeLugar(); // 90 degrees, 100 m
    ASSERT_FALSE(EnPila(p));
    TPuntoCoord inicio, esperado;
    // This is the current position the fixture reports, the start of the course.
    inicio.De_Doubles(7.4275, 43.7399);
    // The points are compared exactly, so the expected one comes from the same engine call instead
    // of written coordinates.
    App().engineInterface.GetPointByCourseAndDistance(
        inicio, esperado, double(90.0f * TPageMenuGotoByCourseAndDistance::kGradoARadian), 100.0);
    EXPECT_TRUE(p->location.coord == esperado);
    // A check that doesn't lean on that call: 90 degrees must raise the longitude, which a result
    // equal to the start would not do.
    EXPECT_GT(p->location.coord.Longitud(), 7.4275) << "east of the position";
}

TEST_F(ChooseLocation, TheAddressPoiAndWaypointRepliesFillTheLocation) {
    // The pickers as they close: the reply's sender is the picker with its place taken.
    TGeoCode lugar;
    lugar.nombre = "Café de Paris";
    lugar.tipo_geocode = 3;
    lugar.coord.De_Doubles(7.4276, 43.7396);
    // The pickers are never shown. They only serve as senders of the replies, since the chooser
    // takes the place from the sender's address or chosen field.
    TPageMenuAddress direccion(App(), DString(), 3);
    direccion.address = lugar;
    direccion.address.coord = TPuntoCoord(); // the address search hands back no coordinate yet
    TPageMenuPOIS pois(App(), DString(), 2, DString(), DString());
    pois.chosen = lugar;
    TPageMenuPOISByName porNombre(App(), DString(), 2, DString());
    porNombre.chosen = lugar;
    // Declared before arbol, which keeps a plain pointer to it, so that it outlives the page.
    TBaliza baliza;
    baliza.SetSubString(TBaliza::kNombre, "Fountain");
    baliza.punto.De_Doubles(7.421, 43.731);
    TPageArbolDeDatos arbol(App(), nullptr, 2, nullptr, true, DString(), false);
    arbol.chosen = &baliza;
    struct Caso {
        const char* reply;
        TPDAUIEngineElementPage* picker;
        const char* nombre;
        int kind;
        double lon;
    } casos[] = {
        {"selectAddressEnd", &direccion, "Café de Paris", 3, 7.42}, // the coordinate recalculated
        {"selectPOIEnd", &pois, "Café de Paris", 3, 7.4276},
        {"selectPOIEnd", &porNombre, "Café de Paris", 3, 7.4276},
        {"selectWaypointEnd", &arbol, "Fountain", 7, 7.421},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.reply);
        // Each picker replies twice, first as cancelled and then as accepted, each time to a new
        // chooser.
        for (int result : {0, 1}) {
            root->received.clear();
            root->results.clear();
            TPageChooseLocation* p = Abre(0, true);
            TPDAUIEngineCommand reply(c.picker, c.reply);
            reply.result = uint8_t(result);
            p->OnCommand(reply);
            Cierra();
            EXPECT_EQ(EnPila(p), result == 0) << "a cancelled picker leaves the chooser open";
            if (result == 0) {
                EXPECT_FALSE(p->location.coord.Rellenado());
                // Closes the chooser that the cancelled reply left open, so that the next round
                // starts from a clean stack.
                Responde("cancel");
                continue;
            }
            EXPECT_TRUE(RaizRecibio("addEnd", 1));
            EXPECT_STREQ(p->location.nombre.c_str(), c.nombre);
            EXPECT_EQ(p->location.tipo_geocode, c.kind);
            // The address case expects 7.42 although lugar holds 7.4276, because its coordinate
            // was emptied above; the POI cases keep the picker's 7.4276.
            EXPECT_NEAR(p->location.coord.Longitud(), c.lon, 1e-6);
        }
    }
}

TEST_F(ChooseLocation, TheLocationIsThePlaceTheSourceGave) {
    TPageChooseLocation* p = Abre(0, true);
    Elige(p, TPageChooseLocation::kFavorito);
    // Changed before the reply, as RespondeLugar hands over whatever elegido holds at that moment.
    P().elegido.nombre = "Casino";
    RespondeLugar();
    EXPECT_STREQ(p->location.nombre.c_str(), "Casino");
    // The kind tells where the place came from: 8 here, 7 for a waypoint, 10 for typed coordinates
    // and 0 for the position.
    EXPECT_EQ(p->location.tipo_geocode, 8);
    EXPECT_TRUE(p->location.coord == P().elegido.coord);
}

TEST_F(ChooseLocation, PositionAndDestinationAreReadAtOnceAndAMissingOneKeepsThePageOpen) {
    TPageChooseLocation* p = Abre(0, false);
    I().sinPosicion = true;
    // This source opens no picker: "ok" reads the place at once, and without one the chooser has
    // nothing to return and stays.
    Elige(p, TPageChooseLocation::kPosicion);
    Cierra();
    EXPECT_TRUE(EnPila(p)) << "no position: the page stays";
    Elige(p, TPageChooseLocation::kDestino);
    Cierra();
    EXPECT_TRUE(EnPila(p)) << "no navigation: the page stays";
    // With the position back, the same open chooser completes, so the two failures before left
    // nothing behind.
    I().sinPosicion = false;
    Elige(p, TPageChooseLocation::kPosicion);
    Cierra();
    EXPECT_FALSE(EnPila(p));
    EXPECT_TRUE(RaizRecibio("addEnd", 1));
    EXPECT_EQ(p->location.tipo_geocode, 0);
    EXPECT_TRUE(p->location.coord.Rellenado());
}

TEST_F(ChooseLocation, ModeOneAnswersTheEnginesQuestionEvenWhenCancelled) {
    TPageChooseLocation* p = Abre(1, false);
    // Drops whatever opening the page logged, so that the list holds just the actions of the
    // answer.
    I().acciones.clear();
    Envia(p, "cancel");
    Cierra();
    // The engine's question has to be answered on cancel too, with 0, besides the "addEnd" with
    // result 0 that the root page gets.
    EXPECT_EQ(I().acciones, (std::vector<std::string>{"answer 0"}));
    EXPECT_TRUE(RaizRecibio("addEnd", 0));

    p = Abre(1, false);
    I().acciones.clear();
    Elige(p, TPageChooseLocation::kMapa);
    RespondeLugar();
    ASSERT_EQ(I().acciones, (std::vector<std::string>{"answer 1"}));
    // The place itself is delivered to the engine along with "answer 1"; "Picked" is the name the
    // fixture's place carries.
    EXPECT_STREQ(I().entregados.back().nombre.c_str(), "Picked");
}

TEST_F(ChooseLocation, CoordinatesStartAtThePositionAndTheirWaypointGoesAfterTheReply) {
    // The properties page stands in as a placeholder: it records its object and mode.
    RegistraCreadorPagina("TPageProperties3", nullptr);
    for (const char* answer : {"cancel", "ok"}) {
        SCOPED_TRACE(answer);
        // Emptied in each round, so that exactly one entry, the page opened now, is expected
        // below.
        RegistroPaginasProvisionales().clear();
        TPageChooseLocation* p = Abre(0, true);
        Elige(p, TPageChooseLocation::kCoordenadas);
        ASSERT_NE(p->coordinateWaypoint, nullptr);
        // The chooser owns this waypoint and frees it once the reply arrives, so baliza must not
        // be used after Responde.
        auto* baliza = dynamic_cast<TBaliza*>(p->coordinateWaypoint.get());
        ASSERT_NE(baliza, nullptr);
        EXPECT_NEAR(baliza->punto.Longitud(), 7.4275, 1e-6) << "it starts at the current position";
        EXPECT_NEAR(baliza->punto.Latitud(), 43.7399, 1e-6);
        ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
        EXPECT_EQ(RegistroPaginasProvisionales()[0].clase, "TPageProperties3");
        // The second argument is the mode the properties page is opened in.
        EXPECT_EQ(RegistroPaginasProvisionales()[0].args.at(1), TArgPagina(int64_t(5)));
        // Stands in for what the user types on the properties page, which edits the chooser's
        // waypoint directly.
        baliza->SetSubString(TBaliza::kNombre, "Typed");
        Responde(answer);
        EXPECT_EQ(p->coordinateWaypoint, nullptr) << "the waypoint is gone whatever the answer";
        if (std::string(answer) == "ok") {
            EXPECT_FALSE(EnPila(p));
            EXPECT_EQ(p->location.tipo_geocode, 10);
            // Read from location, which has taken the name and coordinate over before the waypoint
            // went.
            EXPECT_STREQ(p->location.nombre.c_str(), "Typed");
            EXPECT_NEAR(p->location.coord.Longitud(), 7.4275, 1e-6);
        } else {
            EXPECT_TRUE(EnPila(p));
            Responde("cancel");
        }
    }
}

TEST_F(ChooseLocation, OkWithoutARowAndRepliesWithoutAPlaceChangeNothing) {
    TPageChooseLocation* p = Abre(0, true);
    // No row is selected yet, so "ok" finds no source, opens no page and leaves the chooser where
    // it is.
    Envia(p, "ok");
    Cierra();
    EXPECT_TRUE(EnPila(p));
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    // A reply from a page that hands no place back is ignored.
    TPDAUIEngineCommand c(nullptr, "selectFavoriteEnd");
    // The result says success, but with no sender there is no place to read, so the chooser must
    // stay open.
    c.result = 1;
    p->OnCommand(c);
    Cierra();
    EXPECT_TRUE(EnPila(p));
}

} // namespace
