// The itinerary editor: its rows and leg texts, the refill every two seconds that keeps the selection, the
// edits that save and restart the legs (additions too), the delete question, "go" and "cancel", save
// errors shown with the rows kept, and buttons on an empty list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/repeater.h"
#include "app/pages/dialogs/page_message_box.h"
#include "model/interfaces/system_numbers.h"
#include "planning_fixture.h"

namespace {

using namespace plantest;
using dialogtest::App;
using searchtest::I;

// Runs the itinerary page on list 1 of the planning fixture and compares three things after each
// command: the list itself, the rows built from it, and the saves and actions recorded in P(). The
// tests change the list directly to stand in for other parts of the program, and send commands to
// the page for what the user does.
class Itinerary : public Planning {
protected:
    // The page is opened with list kind 1, so this is the list it edits, not a copy: a change made
    // here shows after the next refill, and an edit on the page is seen here at once.
    TListaGeoCodes& Lista() { return *P().listas[1]; }
    TPageMenuItinerary* Abre() {
        auto* p = Planning::Abre<TPageMenuItinerary>("TPageMenuItinerary", {int64_t(1)});
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns a pointer; hence the null test before p is read.
        EXPECT_NE(p, nullptr);
        if (p) {
            EXPECT_EQ(p->listKind, 1);
        }
        return p;
    }
    // One stop with a finished leg (1200 m, time 180) and two whose time of -1 means still being
    // calculated. The third has neither city nor street, so its description has to come from
    // lugar.
    void TresParadas() {
        Lista().lista.Inserta(Parada("Port", "Monaco", "Quai Albert Ier", 0, 1200.0, 180));
        Lista().lista.Inserta(Parada("Casino", "Monaco", "Place du Casino", 2, 2500.0, -1));
        Lista().lista.Inserta(Parada("Jardin", "", "", 0, 4000.0, -1));
        Lista().lista[2]->lugar = "Jardin Exotique";
    }
    static TPDAUIEngineElementBox* Fila(TPageMenuItinerary* p, int i) {
        return dynamic_cast<TPDAUIEngineElementBox*>(p->rptRepeater->children[i]);
    }
    // The rows repeat the same element ids, so the search starts at the row and not at the page. A
    // missing element gives "(none)", which fails the comparison with a readable text and avoids a
    // null pointer.
    static std::string Texto(TPageMenuItinerary* p, int i, const char* id) {
        TPDAUIEngineElement* e = Fila(p, i)->FindElementById(id, false);
        return e ? e->label.c_str() : "(none)";
    }
    static int Activo(TPageMenuItinerary* p, int i, const char* id) {
        TPDAUIEngineElement* e = Fila(p, i)->FindElementById(id, false);
        // -1 for a missing button keeps it apart from 0, a button that is there but disabled.
        return e ? int(e->enabled) : -1;
    }
    static std::vector<std::string> Nombres(TListaGeoCodes& l) {
        std::vector<std::string> v;
        for (int i = 0; i < l.lista.Count(); ++i)
            v.push_back(l.lista[i]->nombre.c_str());
        return v;
    }
    // The command carries the button of one row as its source, and the page finds the stop from
    // that and not from the selection: the first move in the tests works with nothing selected.
    static void Mueve(TPageMenuItinerary* p, int fila, const char* boton, const char* comando) {
        TPDAUIEngineCommand c(Fila(p, fila)->FindElementById(boton, false), comando);
        p->OnCommand(c);
    }
};

TEST_F(Itinerary, RowsShowNumberNameAddressAndTheLegsAsFarAsTheyAreKnown) {
    TresParadas();
    // A time of -2 marks a leg that failed, unlike the -1 of a leg not yet calculated.
    Lista().lista.Inserta(Parada("Beyond", "Monaco", "Rue Grimaldi", 0, 5000.0, -2));
    TPageMenuItinerary* p = Abre();
    ASSERT_EQ(p->rptRepeater->children.Count(), 4);
    EXPECT_EQ(Texto(p, 0, "lblElementTitle"), "1 Port Monaco");
    EXPECT_EQ(Texto(p, 0, "lblElementDescription"), "Quai Albert Ier");
    EXPECT_EQ(Texto(p, 1, "lblElementDescription"), "Place du Casino, 2");
    EXPECT_EQ(Texto(p, 2, "lblElementTitle"), "3 Jardin");
    EXPECT_EQ(Texto(p, 2, "lblElementDescription"), "Jardin Exotique") << "no city: the place name";
    const std::string km12 = TextoDistancia(1200.0).c_str();
    DString tiempo;
    Lista().FormateaTiempo(0, tiempo);
    EXPECT_EQ(Texto(p, 0, "lblElementDistance"), km12 + ", " + tiempo.c_str());
    // A pending leg already shows its distance after the {H344} text; a finished leg shows
    // distance and time.
    EXPECT_EQ(Texto(p, 1, "lblElementDistance"), Tr("{H344}") + " " + TextoDistancia(2500.0).c_str());
    EXPECT_EQ(Texto(p, 3, "lblElementDistance"), Tr("{H345}")) << "a failed leg shows no distance";
    EXPECT_EQ(Tr("{H344}"), "Calculating...");

    // Nothing selected yet: remove is off; the move buttons stop at the ends.
    EXPECT_EQ(int(p->btnGo->enabled), 1);
    EXPECT_EQ(int(p->btnZoom->enabled), 1);
    EXPECT_EQ(int(p->btnRemove->enabled), 0);
    EXPECT_EQ(Activo(p, 0, "btnMoveUp"), 0);
    EXPECT_EQ(Activo(p, 0, "btnMoveDown"), 1);
    EXPECT_EQ(Activo(p, 3, "btnMoveUp"), 1);
    EXPECT_EQ(Activo(p, 3, "btnMoveDown"), 0);
}

TEST_F(Itinerary, HomeIsTitledAsHomeWithoutANumber) {
    Lista().lista.Inserta(Parada("###HOME", "Monaco", "Rue Grimaldi", 3, 100.0, 10));
    // Kind 5 makes this the home. Its stored name "###HOME" must not reach the screen, and the
    // title has neither the "1 " in front nor the city behind.
    Lista().lista[0]->tipo_geocode = 5;
    TPageMenuItinerary* p = Abre();
    EXPECT_EQ(Texto(p, 0, "lblElementTitle"), Tr("{R109}"));
}

TEST_F(Itinerary, TheRefillEveryTwoSecondsFollowsTheLegsAndKeepsTheSelection) {
    TresParadas();
    TPageMenuItinerary* p = Abre();
    p->rptRepeater->SetSelectedIndex(1);
    // Written straight into the list without telling the page, so the new text can come only from
    // the timed refill.
    Lista().lista[1]->tiempo = 420; // the routing thread finished the second leg
    Tick(1000);
    EXPECT_NE(Texto(p, 1, "lblElementDistance").find(Tr("{H344}")), std::string::npos) << "not yet two seconds";
    // 1000 and 1100 ms add up to 2100, just past the two seconds; the first tick alone must leave
    // the old text.
    Tick(1100);
    EXPECT_EQ(Texto(p, 1, "lblElementDistance").find(Tr("{H344}")), std::string::npos);
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), 1);
    EXPECT_EQ(int(p->btnRemove->enabled), 1);
    // An engine change rebuilds the rows without a selection.
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), -1);
}

// An edit that changes the list saves it, restarts the legs with "refresh" and rebuilds the rows,
// with the selection following the stop: "Jardin" goes from row 2 to 1 and back to 2.
TEST_F(Itinerary, MovesSaveRestartTheLegsAndKeepTheStopSelected) {
    TresParadas();
    TPageMenuItinerary* p = Abre();
    Mueve(p, 2, "btnMoveUp", "moveUp");
    EXPECT_EQ(Nombres(Lista()), (std::vector<std::string>{"Port", "Jardin", "Casino"}));
    EXPECT_EQ(P().guardados, 1);
    EXPECT_EQ(P().acciones, (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), 1);
    Mueve(p, 1, "btnMoveDown", "moveDown");
    EXPECT_EQ(Nombres(Lista()), (std::vector<std::string>{"Port", "Casino", "Jardin"}));
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), 2);
    // The ends do nothing.
    Mueve(p, 0, "btnMoveUp", "moveUp");
    Mueve(p, 2, "btnMoveDown", "moveDown");
    EXPECT_EQ(Nombres(Lista()), (std::vector<std::string>{"Port", "Casino", "Jardin"}));
    // Still the two saves of the real moves: a move past an end is refused before anything is
    // written.
    EXPECT_EQ(P().guardados, 2);
}

// The edit is made in memory first and saved next; the leg restart and the rebuilding of the rows
// come after a successful save. When saving fails, row 0 therefore still reads "1 Port Monaco"
// while the list already begins with "Casino".
TEST_F(Itinerary, ASaveErrorIsShownAndTheRowsStay) {
    TresParadas();
    TPageMenuItinerary* p = Abre();
    P().errorGuardar = "Disk full";
    Mueve(p, 0, "btnMoveDown", "moveDown");
    auto* caja = dynamic_cast<TPageMessageBox*>(Arriba());
    ASSERT_NE(caja, nullptr);
    EXPECT_STREQ(caja->message.c_str(), "Disk full");
    EXPECT_TRUE(P().acciones.empty()) << "no leg restart after a failed save";
    EXPECT_EQ(Texto(p, 0, "lblElementTitle"), "1 Port Monaco") << "the rows are not rebuilt";
    EXPECT_EQ(Nombres(Lista())[0], "Casino") << "the edit stays in memory";
}

// "delete" only opens the question; the stop is removed and the list saved when the answer is
// "yes". With the last row gone, index 2 no longer exists and the selection moves to 1.
TEST_F(Itinerary, DeleteAsksFirstAndSelectsTheNewLastRow) {
    TresParadas();
    TPageMenuItinerary* p = Abre();
    p->rptRepeater->SetSelectedIndex(2);
    Envia(p, "delete");
    auto* caja = dynamic_cast<TPageMessageBox*>(Arriba());
    ASSERT_NE(caja, nullptr);
    EXPECT_EQ(caja->message.c_str(), Tr("{R150}"));
    Responde("no");
    EXPECT_EQ(Lista().lista.Count(), 3);
    EXPECT_EQ(P().guardados, 0);

    Envia(p, "delete");
    Responde("yes");
    EXPECT_EQ(Nombres(Lista()), (std::vector<std::string>{"Port", "Casino"}));
    EXPECT_EQ(P().guardados, 1);
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), 1) << "the new last row";

    // Deleting the only one leaves nothing selected and go, remove and zoom off.
    for (int i = 0; i < 2; ++i) {
        // Selected anew in each turn, so the loop doesn't depend on which row the previous
        // deletion left selected.
        p->rptRepeater->SetSelectedIndex(0);
        Envia(p, "delete");
        Responde("yes");
    }
    EXPECT_EQ(Lista().lista.Count(), 0);
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), -1);
    EXPECT_EQ(int(p->btnGo->enabled), 0);
    EXPECT_EQ(int(p->btnRemove->enabled), 0);
    EXPECT_EQ(int(p->btnZoom->enabled), 0);
    EXPECT_EQ(int(p->btnAdd->enabled), 1);
}

TEST_F(Itinerary, AnAddedStopIsSavedAndTheLegsRestart) {
    TPageMenuItinerary* p = Abre();
    Envia(p, "add");
    auto* chooser = dynamic_cast<TPageChooseLocation*>(Arriba());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->hideLive);
    EXPECT_EQ(chooser->mode, 0);
    // The page takes the stop from the chooser's location, so this has to be filled before
    // Close(1) reports an accepted choice.
    chooser->location = P().elegido;
    chooser->location.nombre = "Added";
    chooser->Close(1);
    Cierra();
    EXPECT_EQ(Nombres(Lista()), (std::vector<std::string>{"Added"}));
    EXPECT_EQ(P().guardados, 1) << "an addition is saved like any edit";
    EXPECT_EQ(P().acciones, (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(p->rptRepeater->GetSelectedIndex(), 0);
    // A single stop is the first and the last row at once, so both move buttons are off.
    EXPECT_EQ(Activo(p, 0, "btnMoveUp"), 0);
    EXPECT_EQ(Activo(p, 0, "btnMoveDown"), 0);

    // A cancelled chooser adds nothing.
    Envia(p, "add");
    Responde("cancel");
    EXPECT_EQ(Lista().lista.Count(), 1);
}

TEST_F(Itinerary, GoStopsTheCalculationNavigatesAndClosesDownToTheMap) {
    TresParadas();
    TPageMenuItinerary* p = Abre();
    Envia(p, "go");
    Cierra();
    // The order matters: the leg calculation is stopped before navigation starts.
    EXPECT_EQ(P().acciones, (std::vector<std::string>{"cancel legs", "go"}));
    EXPECT_FALSE(EnPila(p));
    EXPECT_EQ(engine->pages.Count(), 1) << "only the bottom page stays";
}

TEST_F(Itinerary, CancelStopsTheCalculationAndCloses) {
    // The list is empty here, and the calculation is still told to stop: "cancel" doesn't look at
    // the stops first.
    TPageMenuItinerary* p = Abre();
    Envia(p, "cancel");
    Cierra();
    EXPECT_EQ(P().acciones, (std::vector<std::string>{"cancel legs"}));
    EXPECT_FALSE(EnPila(p));
}

TEST_F(Itinerary, ZoomHandsTheMapACopyAndShowsIt) {
    TresParadas();
    TPageMenuItinerary* p = Abre();
    Envia(p, "zoom");
    EXPECT_TRUE(I().acciones.empty()) << "no row selected: nothing";
    p->rptRepeater->SetSelectedIndex(1);
    // Clears the commands recorded so far, so that the comparison below sees just the one that
    // "zoom" runs.
    App().ran.clear();
    Envia(p, "zoom");
    ASSERT_EQ(I().acciones, (std::vector<std::string>{"select"}));
    EXPECT_STREQ(I().entregados.back().nombre.c_str(), "Casino");
    EXPECT_EQ(App().ran, (std::vector<int>{COMANDA_CENTRAR}));
}

TEST_F(Itinerary, ButtonsOnAnEmptyListDoNothing) {
    TPageMenuItinerary* p = Abre();
    EXPECT_EQ(p->rptRepeater->children.Count(), 0);
    // Sent straight to the page, as the buttons themselves are off with no stops. Each command has
    // to cope with no selection and no rows, without a save and without opening a question on top
    // of the page.
    for (const char* c : {"delete", "deleteEnd", "zoom", "moveUp", "moveDown", "refresh"})
        Envia(p, c);
    EXPECT_EQ(P().guardados, 0);
    EXPECT_TRUE(EnPila(p));
    EXPECT_EQ(Arriba(), p);
}

} // namespace
