// The data tree page: rows by mode with levels, check boxes and hidden elements; expanded branches kept in
// the elements across pages and rebuilds; slow branches behind a placeholder; the finder; the selection by a
// path of names; check boxes loading and unloading; taps, command buttons and choosing; the single tree per
// root of the lists callback; the fly-in's pace; and large or hostile trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/text_box.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/pages/dialogs/page_message_box.h"
#include "data_tree_fixture.h"
#include "settings/config.h"

namespace {

using namespace treetest;

using Filas_ = std::vector<std::string>;

// The tests build a tree of Nodo elements under raiz and open pages on it; the members a, a1, b
// and c stay null until Arma has run. Nodes belong to the fixture's tree, not to the pages, which
// is why expanded bits outlast a page.
class DataTree : public Trees {
protected:
    // root: a (loadable, loaded) with a1 and a2; b (hidden); c (loadable, not loaded) with c1.
    void Arma() {
        // Maps unload as they define; track, route and waypoint files only hide (see HidingAFile...).
        a = raiz->Hijo("a", OBJ_MAPA);
        // a and c differ in one point: both can be loaded, but only a is. Tests take a for what
        // loaded elements do and c for what happens on loading.
        a->cargable = true;
        a->Load();
        a1 = a->Hijo("a1");
        a->Hijo("a2");
        b = raiz->Hijo("b");
        b->oculto = true;
        c = raiz->Hijo("c", OBJ_MAPA);
        c->cargable = true;
        c->Hijo("c1");
    }
    // Null when the top page is of another kind, so a test can assert that a message really came
    // up.
    TPageMessageBox* CajaArriba() { return dynamic_cast<TPageMessageBox*>(engine->TopPage()); }
    // Writes the text into the find box and raises the command that makes the page filter its
    // rows. A failed assertion leaves only this helper.
    void Busca(TPageArbolDeDatos* p, const char* texto) {
        auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(p->txtFind);
        ASSERT_NE(t, nullptr);
        t->value = texto;
        Envia(p, "textFinderChanged");
    }
    Nodo *a = nullptr, *a1 = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(DataTree, RowsFollowTheModeAndLeaveHiddenElementsOut) {
    Arma();
    // Set before any page opens, since a page takes its open branches from the elements' bits.
    a->SetBitExpanded(true);
    struct Caso {
        int modo;
        bool checkBoxes;
    } casos[] = {{0, true}, {1, false}, {2, true}};
    // Modes 0 and 2 show check boxes and mode 1 does not; there a's row reads as unchecked
    // although a is loaded. The count of 4 is a, a1, a2 and c: b is hidden, and c1 lies under the
    // closed c.
    for (const Caso& k : casos) {
        TPageArbolDeDatos* p = Arbol(k.modo);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Filas(p), (Filas_{"a", "  a1", "  a2", "c"})) << k.modo;
        EXPECT_EQ(p->TreeItemOfElement(a)->showCheckBox, k.checkBoxes) << k.modo;
        EXPECT_EQ(p->TreeItemOfElement(a)->checked, k.checkBoxes) << "a is loaded";
        EXPECT_FALSE(p->TreeItemOfElement(a1)->showCheckBox) << "a1 cannot be loaded";
        EXPECT_TRUE(p->TreeItemOfElement(a)->expanded);
        EXPECT_EQ(p->lblInfo->label, "(4 items)") << "hidden rows are not counted";
        Envia(p, "cancel");
        Tick();
    }
    // The third argument adds a row for the root itself. Its children keep level 0, so the root
    // row shifts nothing.
    TPageArbolDeDatos* p = Arbol(0, false, true);
    EXPECT_EQ(Filas(p), (Filas_{"root", "a", "  a1", "  a2", "c"})) << "the root row stands at level 0";
}

TEST_F(DataTree, ExpandedBranchesLiveInTheElementsAndTheRootBitIsPutBack) {
    Arma();
    // The precondition for the later check: the page may open the root's branch while it works,
    // and must clear the bit again when it goes.
    ASSERT_FALSE(raiz->TieneFlag(TElementoGPS::kFlagExpandido));
    TPageArbolDeDatos* p = Arbol();
    Elige(p, c);
    // The same command on the row's image opens a closed branch and closes an open one.
    ListaRaise(p, "listBoxElementImageSelected");
    EXPECT_EQ(Filas(p), (Filas_{"a", "c", "  c1"}));
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(Filas(p), (Filas_{"a", "c", "  c1"})) << "a rebuild keeps the branch open";
    Envia(p, "cancel");
    Tick();
    EXPECT_FALSE(EnPila(p));
    EXPECT_FALSE(raiz->TieneFlag(TElementoGPS::kFlagExpandido)) << "the root's bit was clear at the start";
    // A new page on the same root, with nothing handed over from the first one: it finds c open
    // only because the bit is stored in c.
    TPageArbolDeDatos* q = Arbol();
    EXPECT_EQ(Filas(q), (Filas_{"a", "c", "  c1"})) << "the next page shows the branch open";
    Elige(q, c);
    ListaRaise(q, "listBoxElementImageSelected");
    EXPECT_EQ(Filas(q), (Filas_{"a", "c"}));
    EXPECT_FALSE(c->TieneFlag(TElementoGPS::kFlagExpandido));
}

TEST_F(DataTree, ASlowBranchShowsItsPlaceholderThenItsChildren) {
    Nodo* carpeta = raiz->Hijo("folder");
    // A slow node's children are not listed at once. The request is kept in A().cargas, and the
    // placeholder row stands in until CompletaCarga answers it.
    carpeta->lento = true;
    for (int i = 0; i < 5000; ++i)
        carpeta->Hijo("track" + std::to_string(i) + ".gpx");
    TPageArbolDeDatos* p = Arbol();
    Elige(p, carpeta);
    ListaRaise(p, "listBoxElementImageSelected");
    ASSERT_EQ(A().cargas.size(), 1u);
    EXPECT_EQ(Filas(p), (Filas_{"folder", "  Loading..."}));
    CompletaCarga();
    const Filas_ filas = Filas(p);
    // 5001 rows are the folder and its 5000 children, so the placeholder has gone and no child is
    // lost or doubled.
    ASSERT_EQ(filas.size(), 5001u);
    EXPECT_EQ(filas[1], "  track0.gpx");
    EXPECT_EQ(filas[5000], "  track4999.gpx");
}

TEST_F(DataTree, APageClosedWhileABranchLoadsIsNeverCalledBack) {
    Nodo* carpeta = raiz->Hijo("folder");
    carpeta->lento = true;
    carpeta->Hijo("x.gpx");
    // With the bit already set, opening the page is enough to request the load; no tap is needed.
    carpeta->SetBitExpanded(true);
    TPageArbolDeDatos* p = Arbol();
    ASSERT_EQ(A().cargas.size(), 1u);
    Envia(p, "cancel");
    Tick(); // deletes the page
    ASSERT_EQ(A().cerradas.size(), 1u);
    // The page has been deleted by now, so p serves only as an address to compare. The pending
    // load must have lost its user before it completes, or its answer would go to a dead page.
    EXPECT_EQ(A().cerradas[0], static_cast<void*>(p));
    EXPECT_EQ(A().cargas[0].usuario, nullptr);
    CompletaCarga(); // calls nobody; ASan reports any call into the deleted page
}

// The friends list closes an open data tree first through the engine's close-page callback (number 0 and
// the tree's page name): the tree closes, and the engine hears that it went, so a branch still loading
// never calls it back; a page of another name stays.
TEST_F(DataTree, TheEnginesCloseRequestByNameClosesTheTreeAndItsLoads) {
    Nodo* carpeta = raiz->Hijo("folder");
    carpeta->lento = true;
    carpeta->Hijo("x.gpx");
    carpeta->SetBitExpanded(true);
    TPageArbolDeDatos* p = Arbol();
    ASSERT_EQ(A().cargas.size(), 1u);
    // A request for another name goes first and must leave the tree open. The callback only queues
    // the close, so the commands have to be dispatched and a Tick must pass before the outcome can
    // be read.
    App().ClosePagesFromEngine(0, "pageOther", nullptr);
    engine->DispatchCommands();
    Tick();
    EXPECT_TRUE(A().cerradas.empty());
    App().ClosePagesFromEngine(0, "pageArbolDeDatos", nullptr);
    engine->DispatchCommands();
    Tick();
    ASSERT_EQ(A().cerradas.size(), 1u);
    EXPECT_EQ(A().cerradas[0], static_cast<void*>(p));
    EXPECT_EQ(A().cargas[0].usuario, nullptr);
    CompletaCarga();
}

TEST_F(DataTree, TheFinderHidesRowsOpensLoadedBranchesAndPutsThemBack) {
    Arma();
    Nodo* w = raiz->Hijo("Fountain", 2); // a waypoint
    w->cargable = true;
    w->Load();
    w->Hijo("photo");
    TPageArbolDeDatos* p = Arbol();
    p->filterBox = true;
    ASSERT_FALSE(a->TieneFlag(TElementoGPS::kFlagExpandido));
    EXPECT_EQ(Filas(p), (Filas_{"a", "c", "Fountain"}));
    // The spaces round the text are dropped before matching and storing, as the stored "a2" shows.
    // a may be opened by the finder because it is loaded.
    Busca(p, "  a2 ");
    EXPECT_EQ(Filas(p), (Filas_{"a", "  a2"})) << "a loaded branch opens and a matching child keeps its parent";
    EXPECT_EQ(p->lblInfo->label, "(2 items)");
    EXPECT_EQ(std::string(Config().UIPageArbolDeDatosFilter.c_str()), "a2");
    Busca(p, "foun");
    EXPECT_EQ(Filas(p), (Filas_{"Fountain", "  photo"})) << "upper-cased match; a waypoint's children always show";
    // "phot" is found only in the child's name. The result is an empty list, unlike a and a2
    // above, where a matching child was enough to keep its parent.
    Busca(p, "phot");
    EXPECT_EQ(Filas(p), (Filas_{})) << "a waypoint opens only when its own text matches";
    // Clearing the text must undo the branches the finder opened. The stored filter stays at
    // "phot", the last text that was not empty.
    Busca(p, "");
    EXPECT_EQ(Filas(p), (Filas_{"a", "c", "Fountain"})) << "the branches are back as they were";
    EXPECT_FALSE(a->TieneFlag(TElementoGPS::kFlagExpandido));
    EXPECT_FALSE(w->TieneFlag(TElementoGPS::kFlagExpandido));
    EXPECT_EQ(std::string(Config().UIPageArbolDeDatosFilter.c_str()), "phot") << "an empty text is not stored";
}

TEST_F(DataTree, ClosingWithAFinderTextPutsTheBranchesBack) {
    Arma();
    TPageArbolDeDatos* p = Arbol();
    Busca(p, "a2");
    // The finder opens branches by setting the bit in the elements themselves. A page that closed
    // without undoing it would leave a open in the next page.
    ASSERT_TRUE(a->TieneFlag(TElementoGPS::kFlagExpandido));
    Envia(p, "cancel");
    Tick();
    EXPECT_FALSE(a->TieneFlag(TElementoGPS::kFlagExpandido));
    EXPECT_EQ(Filas(Arbol()), (Filas_{"a", "c"}));
}

TEST_F(DataTree, TheFinderTextFromTheInputPageIsConfirmed) {
    Arma();
    TPageArbolDeDatos* p = Arbol();
    Config().UIPageArbolDeDatosFilter = "old";
    Envia(p, "filterSelect");
    auto* input = dynamic_cast<TPageInputBox*>(engine->TopPage());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->initialText, "old");
    input->resultText = " c1 ";
    // The input page's own close command is copied and sent by hand with result 1, so the tree
    // gets the answer of an accepted input while the input page need not really close.
    TPDAUIEngineCommand end = input->closeCommand;
    end.sender = input;
    end.result = 1;
    p->OnCommand(end);
    EXPECT_EQ(p->finderText, "c1");
    EXPECT_EQ(Filas(p), (Filas_{})) << "c is not loaded: its branch is not searched";
    TPageMessageBox* box = CajaArriba();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::string(box->message.c_str()).find("Filter applied"), std::string::npos) << box->message.c_str();
}

TEST_F(DataTree, TheSelectionFollowsThePathOfNamesAfterARebuild) {
    // Two siblings share a name; a name holds "/".
    Nodo* x1 = raiz->Hijo("x");
    Nodo* x2 = raiz->Hijo("x");
    // The selection path keeps each name as an item of its own, so the slash in "y/z" does not
    // split it into two levels.
    Nodo* y = x2->Hijo("y/z");
    x1->Hijo("y");
    x2->SetBitExpanded(true);
    TPageArbolDeDatos* p = Arbol();
    Elige(p, y);
    Envia(p, "listboxSelectedIndexChanged");
    EXPECT_EQ(p->SelectionPath(), (std::vector<DString>{DString("x"), DString("y/z")}));
    // The element's bit and the page's rows are both collapsed, so y has no row left and the
    // rebuild can find its way only by names. It looks for "x" and then "y/z", and stops at x1,
    // whose only child is "y".
    x2->SetBitExpanded(false);
    p->CollapseElement(x2);
    Envia(p, "orvanEngine_datosModificados");
    // Of two siblings named "x" the first is taken, and its child is not "y/z": the first stays selected.
    EXPECT_EQ(p->Row(L(p)->selectedIndex)->elemento, x1);
    EXPECT_TRUE(x1->TieneFlag(TElementoGPS::kFlagExpandido)) << "the branch on the way was opened";

    // With a unique path the row is found again below a branch that the rebuild opens.
    Nodo* r = raiz->Hijo("r");
    Nodo* s = r->Hijo("a/b");
    r->SetBitExpanded(true);
    Envia(p, "orvanEngine_datosModificados");
    Elige(p, s);
    Envia(p, "listboxSelectedIndexChanged");
    // Only the bit is cleared here. The rebuild has to open r again to bring the selected s back
    // into view.
    r->SetBitExpanded(false);
    Envia(p, "orvanEngine_datosModificados");
    ASSERT_GE(L(p)->selectedIndex, 0);
    EXPECT_EQ(p->Row(L(p)->selectedIndex)->elemento, s);
}

TEST_F(DataTree, UncheckingUnloadsWithoutMovingTheScroll) {
    // The plain rows make the list long and come before a, so the toggled row lies far down, where
    // a scroll that jumped would be noticed.
    for (int i = 0; i < 60; ++i)
        raiz->Hijo("p" + std::to_string(i));
    Arma();
    a->SetBitExpanded(true);
    TPageArbolDeDatos* p = Arbol();
    L(p)->scrollBar.position = 400.0f;
    Elige(p, a);
    Envia(p, "listBoxElementCheckedUnchecked");
    EXPECT_EQ(a->descargas, 1);
    EXPECT_FALSE(a->IsLoadChecked());
    EXPECT_FALSE(a->TieneFlag(TElementoGPS::kFlagExpandido)) << "unloading collapses";
    // 62 is the 60 plain rows with a and c; a1 and a2 went when the unloading collapsed a.
    EXPECT_EQ(int(Filas(p).size()), 62);
    EXPECT_EQ(L(p)->scrollBar.position, 400.0f);
}

TEST_F(DataTree, AFailedUnloadShowsTheRowCheckedAgain) {
    Arma();
    // The node refuses to unload. The attempt is counted once, and the row must show what the
    // element is, not what the tap asked for.
    a->descargaOk = false;
    TPageArbolDeDatos* p = Arbol();
    Elige(p, a);
    Envia(p, "listBoxElementCheckedUnchecked");
    EXPECT_EQ(a->descargas, 1);
    EXPECT_TRUE(p->TreeItemOfElement(a)->checked);
}

TEST_F(DataTree, UncheckingATrackRouteOrWaypointFileHidesItAndCheckingShowsItAgain) {
    Arma();
    for (TTipoObjetoGPS tipo : {OBJ_TRACK, OBJ_RUTA, OBJ_LISTA_BALIZAS}) {
        SCOPED_TRACE(int(tipo));
        // Files of earlier rounds stay in the tree, so the type number keeps the names apart.
        Nodo* f = raiz->Hijo("file" + std::to_string(int(tipo)), tipo);
        f->cargable = true;
        f->Load();
        TPageArbolDeDatos* p = Arbol();
        Elige(p, f);
        Envia(p, "listBoxElementCheckedUnchecked");
        // For these types a tick means shown, not loaded: no unload is counted although the box is
        // cleared. Because the row remains, a second toggle can bring the file back.
        EXPECT_EQ(f->descargas, 0) << "the file was unloaded";
        EXPECT_FALSE(f->IsLoadChecked());
        ASSERT_NE(p->TreeItemOfElement(f), nullptr) << "the hidden file has no row";
        EXPECT_FALSE(p->TreeItemOfElement(f)->checked);
        Elige(p, f);
        Envia(p, "listBoxElementCheckedUnchecked");
        EXPECT_TRUE(f->IsLoadChecked());
        EXPECT_TRUE(p->TreeItemOfElement(f)->checked);
        p->Close(0);
        engine->CloseMarkedPages(false);
    }
}

TEST_F(DataTree, ATapOnAnUnloadedElementLoadsItOnALaterTick) {
    Arma();
    A().menu.Anyade_Comanda(7001, false, "Show");
    TPageArbolDeDatos* p = Arbol();
    Elige(p, c);
    ListaRaise(p, "listBoxElementSelected");
    EXPECT_EQ(c->cargas, 0) << "not yet";
    // Emptied before the Tick, so the last check covers the moment when the load happens. On a
    // loaded element the same single command does run on a tap, as
    // ASingleCommandRunsOnATapOrConfirmsButNotOnAChooser shows.
    App().ran.clear();
    Tick();
    EXPECT_EQ(c->cargas, 1);
    EXPECT_TRUE(p->TreeItemOfElement(c)->checked);
    EXPECT_EQ(p->Row(L(p)->selectedIndex)->elemento, c) << "selected again";
    EXPECT_TRUE(App().ran.empty()) << "its single command did not run";
}

TEST_F(DataTree, CheckingWithAFinderTextClearsItAndSaysSo) {
    Arma();
    TPageArbolDeDatos* p = Arbol();
    // The text "c" matches c's own name, so c has a row to toggle although it is not loaded.
    Busca(p, "c");
    Elige(p, c);
    Envia(p, "listBoxElementCheckedUnchecked");
    EXPECT_TRUE(c->IsLoadChecked());
    EXPECT_TRUE(p->finderText.IsEmpty());
    TPageMessageBox* box = CajaArriba();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::string(box->message.c_str()).find("filter was removed"), std::string::npos);
}

TEST_F(DataTree, ASingleCommandRunsOnATapOrConfirmsButNotOnAChooser) {
    Arma();
    A().menu.Anyade_Comanda(7001, false, "Show");
    {
        // Three pages get the same tap on the loaded a. In mode 0 the single command runs. In mode
        // 2 with singleTapConfirms the tap counts as ok and a is the answer. With the second
        // argument set it does neither.
        TPageArbolDeDatos* p = Arbol();
        App().ran.clear();
        Elige(p, a);
        ListaRaise(p, "listBoxElementSelected");
        EXPECT_EQ(App().ran, std::vector<int>{7001});
        EXPECT_EQ(A().flagsMenu.back(), 0x400u);
        Envia(p, "cancel");
        Tick();
    }
    {
        TPageArbolDeDatos* p = Arbol(2);
        p->singleTapConfirms = true;
        App().ran.clear();
        A().respuestas.clear();
        Elige(p, a);
        ListaRaise(p, "listBoxElementSelected");
        EXPECT_TRUE(App().ran.empty());
        ASSERT_EQ(A().respuestas.size(), 1u) << "ok was raised";
        EXPECT_EQ(A().respuestas[0].elegido, a);
        Tick();
    }
    {
        TPageArbolDeDatos* p = Arbol(2, true);
        App().ran.clear();
        A().respuestas.clear();
        Elige(p, a);
        ListaRaise(p, "listBoxElementSelected");
        EXPECT_TRUE(App().ran.empty());
        EXPECT_TRUE(A().respuestas.empty());
    }
}

TEST_F(DataTree, CommandButtonsFollowTheCommandStates) {
    Arma();
    A().menu.Anyade_Comanda(7001, false, "One");
    // The entry 10 has an empty label and gets no button, which is why four entries make three
    // buttons.
    A().menu.Anyade_Comanda(10, false, "");
    A().menu.Anyade_Comanda(7002, false, "Two");
    A().menu.Anyade_Comanda(7003, false, "Three");
    App().states[7002] = {1, 1, true, false};
    App().states[7003] = {0, 0, false, true};
    TPageArbolDeDatos* p = Arbol();
    Elige(p, a);
    Envia(p, "listboxSelectedIndexChanged");
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(p->boxButtons);
    ASSERT_NE(caja, nullptr);
    // The new buttons start at index 2, between the second and third child of the box. The states
    // of 7002 and 7003 make one button disabled and one invisible, yet each still takes its place.
    ASSERT_EQ(caja->GetChildCount(), 7) << "three buttons between the four of the page file";
    EXPECT_EQ(caja->ChildAt(2)->label, "One");
    EXPECT_TRUE(caja->ChildAt(2)->enabled && caja->ChildAt(2)->visible);
    EXPECT_FALSE(caja->ChildAt(3)->enabled);
    EXPECT_FALSE(caja->ChildAt(4)->visible);
    EXPECT_EQ(A().flagsMenu.back(), 0x42u) << "the list flags with the buttons bit";
    EXPECT_EQ(A().selecciones.back(), a);
    // Selecting again must replace the buttons: the count stays 7, where adding without removing
    // would give 10.
    Envia(p, "listboxSelectedIndexChanged");
    EXPECT_EQ(caja->GetChildCount(), 7) << "the old buttons went";
}

TEST_F(DataTree, CommandsThatLeaveTheMapClosePagesAboveTheFirst) {
    Arma();
    A().menu.Anyade_Comanda(453, false, "Goto");
    TPageArbolDeDatos* p = Arbol();
    // A second tree, rooted at a, is opened above the first, so the stack holds the first page and
    // two trees.
    TPageArbolDeDatos* q = Arbol(0, false, false, nullptr, a);
    ASSERT_EQ(engine->pages.Count(), 3);
    Elige(q, a1);
    Envia(q, "listboxSelectedIndexChanged");
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(q->boxButtons);
    ASSERT_EQ(caja->GetChildCount(), 5);
    // The end of a menu command is sent by hand: the button is the target, x holds the command
    // number 453, and result 1 says it succeeded. Both trees must go, not just the one that
    // received it.
    TPDAUIEngineCommand end(q, "menuItemClickedEnd", caja->ChildAt(2));
    end.x = 453;
    end.result = 1;
    q->OnCommand(end);
    Tick();
    EXPECT_FALSE(EnPila(p));
    EXPECT_FALSE(EnPila(q));
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(DataTree, TheChatCommandOnAFriendTreeRunsAfterTheTreeCloses) {
    // The root lives on the stack and is declared before the page, so it is still there while the
    // page closes and the command runs.
    Nodo amigos("friends", 86);
    Nodo* f = amigos.Hijo("ann");
    A().menu.Anyade_Comanda(3211, false, "Chat");
    TPageArbolDeDatos* p = Arbol(0, false, false, nullptr, &amigos);
    Elige(p, f);
    Envia(p, "listboxSelectedIndexChanged");
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(p->boxButtons);
    ASSERT_EQ(caja->GetChildCount(), 5);
    App().ran.clear();
    TPDAUIEngineCommand click(caja->ChildAt(2), "menuItemClicked");
    p->OnCommand(click);
    EXPECT_TRUE(App().ran.empty()) << "deferred";
    EXPECT_TRUE(EnPila(p));
    // Runs the deferred work. The tree is closed and taken off the stack within this one beat, and
    // 3211 runs after that.
    TBasePostExecute::BeatTimer();
    EXPECT_FALSE(EnPila(p)) << "closed and removed first";
    EXPECT_EQ(App().ran, std::vector<int>{3211});
}

TEST_F(DataTree, ChoosingALoadedElementOfAnAcceptedType) {
    Arma();
    Nodo* w = raiz->Hijo("w", 2);
    w->cargable = true;
    // The accepted types form an array ended by -1. It is passed as a bare pointer, so it has to
    // stay alive while the page may read it.
    const int32_t tipos[] = {2, -1};
    auto* p = Abre<TPageArbolDeDatos>("TPageArbolDeDatos",
                                      {static_cast<const void*>(raiz.get()), int64_t(2),
                                       static_cast<const void*>(tipos), int64_t(1), std::string("Pick"), int64_t(0)});
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblTitle->label, "Pick");
    // Ok needs both an accepted type and a loaded element. a fails on the type and w on the
    // loading; once w is loaded, the same selection notice enables the button.
    Elige(p, a);
    Envia(p, "listboxSelectedIndexChanged");
    EXPECT_FALSE(p->btnOk->enabled) << "a is loaded but of another type";
    Envia(p, "ok");
    EXPECT_TRUE(A().respuestas.empty()) << "ok on it does nothing";
    Elige(p, w);
    Envia(p, "listboxSelectedIndexChanged");
    EXPECT_FALSE(p->btnOk->enabled) << "w is not loaded";
    w->Load();
    Envia(p, "listboxSelectedIndexChanged");
    EXPECT_TRUE(p->btnOk->enabled);

    // The engine's answer decides whether the page may close. With this set, the first ok reports
    // w but the page stays open; the second ok reports again and closes it.
    A().mantenerAbierta = true;
    Envia(p, "ok");
    ASSERT_EQ(A().respuestas.size(), 1u);
    EXPECT_EQ(A().respuestas[0].resultado, 1);
    EXPECT_EQ(A().respuestas[0].elegido, w);
    EXPECT_TRUE(p->visible) << "the engine kept it open: shown again";
    EXPECT_FALSE(p->closing);
    A().mantenerAbierta = false;
    Envia(p, "ok");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
    EXPECT_EQ(p->chosen, w);
    Tick();
    // Three answers: two from ok and one from the destructor. The last carries 0 and no element,
    // so a receiver has to expect an answer after the accepted one.
    ASSERT_EQ(A().respuestas.size(), 3u) << "the destructor answers once more";
    EXPECT_EQ(A().respuestas[2].resultado, 0);
    EXPECT_EQ(A().respuestas[2].elegido, nullptr);
}

TEST_F(DataTree, OkWithTheMapFlagShowsTheElementAndStays) {
    Arma();
    TPageArbolDeDatos* p = Arbol();
    // The flag is added to the open page, so it is read when ok arrives. Ok then makes a the
    // selection and runs 157, and gives no answer.
    p->listFlags |= TPageArbolDeDatos::kFlagOkMuestraEnMapa;
    Elige(p, a);
    App().ran.clear();
    Envia(p, "ok");
    EXPECT_EQ(App().ran, std::vector<int>{157});
    EXPECT_EQ(A().selecciones.back(), a);
    EXPECT_TRUE(A().respuestas.empty());
    EXPECT_FALSE(p->closing);
}

TEST_F(DataTree, CancelAnswersNotAcceptedAndTheSecondAnswerCarriesNoEvent) {
    Arma();
    TFuncEvent evento;
    auto* p = Abre<TPageArbolDeDatos>("TPageArbolDeDatos",
                                      {static_cast<const void*>(raiz.get()), int64_t(1),
                                       static_cast<const void*>(nullptr), int64_t(1), std::string(), int64_t(0),
                                       int64_t(2), static_cast<const void*>(&evento), int64_t(0x80)});
    Envia(p, "cancel");
    Tick();
    // Cancel gives the first answer and the destructor the second. Only the first may carry the
    // event, or it would be fired twice.
    ASSERT_EQ(A().respuestas.size(), 2u);
    EXPECT_EQ(A().respuestas[0].resultado, 0);
    EXPECT_NE(A().respuestas[0].evento, nullptr);
    EXPECT_EQ(A().respuestas[1].resultado, 0);
    EXPECT_EQ(A().respuestas[1].evento, nullptr) << "the engine's event is fired once";
}

TEST_F(DataTree, ASecondTreeOnTheSameRootIsRefusedAndAnswered) {
    Arma();
    App().ShowLists(raiz.get(), 0x80 | 0x08, nullptr, 0, "one", nullptr);
    ASSERT_EQ(engine->pages.Count(), 2);
    // Emptied after the first tree is up, so the one answer counted below is that of the refused
    // page.
    A().respuestas.clear();
    App().ShowLists(raiz.get(), 0x80 | 0x08, nullptr, 0, "two", nullptr);
    EXPECT_EQ(engine->pages.Count(), 2) << "the open one stays";
    ASSERT_EQ(A().respuestas.size(), 1u) << "the refused page was deleted and answered";
    EXPECT_EQ(A().respuestas[0].resultado, 0);
    // The limit holds for each root by itself: a tree on a opens beside the one on raiz.
    App().ShowLists(a, 0x80 | 0x08, nullptr, 0, "other root", nullptr);
    EXPECT_EQ(engine->pages.Count(), 3);
}

TEST_F(DataTree, TheRootsDisappearanceClosesThePage) {
    auto otra = std::make_unique<Nodo>("list");
    otra->Hijo("k");
    TPageArbolDeDatos* p = Arbol(0, false, false, nullptr, otra.get());
    // The root is deleted while the page still holds its address. The next data notice makes the
    // page look for its root and close with 0, without reading it.
    otra.reset();
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
}

TEST_F(DataTree, NoticesDuringACheckToggleAreIgnored) {
    Arma();
    TPageArbolDeDatos* p = Arbol();
    // Set by hand to stand for a toggle in progress. A rebuild now would replace the rows the
    // toggle is still working on; the unchanged count of requests shows that none took place.
    p->toggleBusy = true;
    const int antes = A().peticiones;
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(A().peticiones, antes) << "no rebuild";
    p->toggleBusy = false;
}

TEST_F(DataTree, AnElementDeletedBeforeItsTapIsIgnored) {
    Arma();
    TPageArbolDeDatos* p = Arbol();
    // The row is selected while c still exists, so every command below meets a row whose element
    // has gone.
    Elige(p, c);
    // c goes between the tap and its handling.
    raiz->hijos.pop_back();
    raiz->propios.pop_back();
    A().menu.Anyade_Comanda(7001, false, "x");
    ListaRaise(p, "listBoxElementSelected");
    ListaRaise(p, "listBoxElementImageSelected");
    Envia(p, "showContextMenu");
    Envia(p, "ok");
    Envia(p, "listBoxElementCheckedUnchecked");
    Tick();
    EXPECT_EQ(Filas(p), (Filas_{"a"})) << "the notice of the toggle rebuilt the rows";
}

TEST_F(DataTree, LargeDeepAndLongNamedTreesBuild) {
    Nodo* grande = raiz->Hijo("big");
    for (int i = 0; i < 100000; ++i)
        grande->Hijo("n" + std::to_string(i));
    grande->SetBitExpanded(true);
    Nodo* n = raiz->Hijo("deep");
    // Each pass opens the current node and then steps down into its new child, so every node on
    // the way is open and n ends on the leaf d199.
    for (int i = 0; i < 200; ++i) {
        n->SetBitExpanded(true);
        n = n->Hijo("d" + std::to_string(i));
    }
    raiz->Hijo(std::string(10000, 'L') + "/" + std::string(10, 'x'));
    TPageArbolDeDatos* p = Arbol();
    // One row for "big", 100000 for its children, one for "deep", 200 below it and one for the
    // long name: 100203.
    EXPECT_EQ(int(Filas(p).size()), 1 + 100000 + 1 + 200 + 1);
    // "deep" is at level 0 and d0 at level 1, so d199 is at level 200. Its path has 201 names
    // because "deep" counts too.
    EXPECT_EQ(p->TreeItemOfElement(n)->level, 200);
    Elige(p, n);
    Envia(p, "listboxSelectedIndexChanged");
    EXPECT_EQ(p->SelectionPath().size(), 201u);
    Elige(p, grande);
    ListaRaise(p, "listBoxElementImageSelected");
    EXPECT_EQ(int(Filas(p).size()), 1 + 1 + 200 + 1);
}

// A row distance in pixels, the skin's scale, and the duration expected for them.
struct CasoFlyIn {
    int dy;
    float scale;
    int ms;
};

TEST(FlyIn, DurationIsTheDistanceOverThePaceWithinBounds) {
    // The pace is 23 scaled pixels in 100 ms, and the sign of the distance does not matter: 46 at
    // scale 2 also takes 100. 689 gives 2995.65, cut to 2995, and 690 would give 3000 but is held
    // at 2999. Distances of 0 and 1 are raised to 10.
    const CasoFlyIn casos[] = {
        {0, 1.0f, 10},   {1, 1.0f, 10},     {23, 1.0f, 100},   {-23, 1.0f, 100},
        {46, 2.0f, 100}, {689, 1.0f, 2995}, {690, 1.0f, 2999}, {100000, 1.0f, 2999},
    };
    for (const CasoFlyIn& c : casos)
        EXPECT_EQ(TPageArbolDeDatos::FlyInDuration(c.dy, c.scale), c.ms) << c.dy << " " << c.scale;
}

TEST(FlyIn, EaseInOutQuad) {
    EXPECT_DOUBLE_EQ(TPageArbolDeDatos::EaseInOutQuad(0.0), 0.0);
    // The first half follows 2t², so 0.25 gives 0.125. The second half mirrors it: at 0.75 it is 1
    // - 2 * 0.25² = 0.875.
    EXPECT_DOUBLE_EQ(TPageArbolDeDatos::EaseInOutQuad(0.25), 0.125);
    EXPECT_DOUBLE_EQ(TPageArbolDeDatos::EaseInOutQuad(0.5), 0.5);
    EXPECT_DOUBLE_EQ(TPageArbolDeDatos::EaseInOutQuad(0.75), 0.875);
    EXPECT_DOUBLE_EQ(TPageArbolDeDatos::EaseInOutQuad(1.0), 1.0);
}

TEST_F(DataTree, ANewlyLoadedElementFliesFromItsFilesRowThenTheTreeIsRebuilt) {
    Arma();
    Nodo* fichero = raiz->Hijo("file.gpx");
    Nodo* listas = raiz->Hijo("tracks");
    listas->SetBitExpanded(true);
    TPageArbolDeDatos* p = Arbol();
    EXPECT_EQ(Filas(p), (Filas_{"a", "c", "file.gpx", "tracks"}));
    // The file's track is loaded into the track list.
    Nodo* nuevo = listas->Hijo("track");
    // The link tells the page which row the new element came from. Here the flight starts at the
    // file's row and ends at the track's.
    TTablaLinksElemGPS::Linka(fichero, nuevo);
    Config().Animations_Tree = 1;
    engine->Paint();
    TPDAUIEngineCommand aviso(nullptr, "orvanEngine_datosModificados");
    aviso.argument = "DM_loadAnim";
    // The notice carries the new element in a field typed for UI elements. The pointer is only
    // passed through and may not be used as a UI element.
    aviso.target = reinterpret_cast<TPDAUIEngineElement*>(nuevo);
    p->OnCommand(aviso);
    ASSERT_TRUE(p->flyIn.running);
    EXPECT_TRUE(p->IsAnimating());
    EXPECT_EQ(p->flyIn.target->elemento, nuevo);
    EXPECT_EQ(p->flyIn.source->elemento, fichero);
    // While the flight runs, a further notice must not request the rows again, since a rebuild
    // would take away the two rows that flyIn points to.
    const int antes = A().peticiones;
    Envia(p, "orvanEngine_datosModificados");
    EXPECT_EQ(A().peticiones, antes) << "notices wait for the flight";
    engine->now += 1;
    engine->Paint(); // first step: the duration is measured
    const int duracion = p->flyIn.duration;
    EXPECT_GE(duracion, 10);
    EXPECT_LE(duracion, 2999);
    EXPECT_EQ(duracion, TPageArbolDeDatos::FlyInDuration(p->flyIn.end.y - p->flyIn.start.y, engine->skin.scale));
    // Halfway: the moving row is halfway, the new row half grown, the file's row half shrunk.
    engine->now = p->flyIn.startTick + duracion / 2;
    engine->Paint();
    const TPageArbolDeDatos::FlyInAnimation& f = p->flyIn;
    ASSERT_TRUE(f.running);
    // The same whole-number half is used for the clock and for the expected value, so an odd
    // duration, whose half is cut down, still compares correctly.
    const double e = TPageArbolDeDatos::EaseInOutQuad(double(duracion / 2) / duracion);
    EXPECT_NEAR(f.current.y, f.start.y + (f.end.y - f.start.y) * e, 1.0);
    // Without a real distance, the check of the moving row's position would hold even if it never
    // moved.
    EXPECT_NE(f.start.y, f.end.y);
    EXPECT_EQ(f.target->height, int(L(p)->itemHeight * e));
    EXPECT_EQ(f.source->height, int(L(p)->itemHeight * (1.0 - e)));
    // At the full duration the flight has to end on this paint; the page then selects the new row.
    engine->now = p->flyIn.startTick + duracion;
    engine->Paint();
    EXPECT_FALSE(p->flyIn.running);
    EXPECT_EQ(p->Row(L(p)->selectedIndex)->elemento, nuevo) << "the target is selected at the end";
    // Takes the deleted-to-be element out of the link table. The table is reached through static
    // calls and does not belong to the page or the tree.
    TTablaLinksElemGPS::Deleted(nuevo);
}

// An element that paints its own description is handed the list's face at the list's font size, regular and
// bold: it measures its texts by the font it sets, and without one it measured by whatever the drawing
// context held (a track's second line came out cut in half).
TEST_F(DataTree, AnElementPaintingItsDescriptionIsHandedTheListsRegularAndBoldFonts) {
    Nodo* n = raiz->Hijo("Coast walk");
    n->descripcion = "12.4 km";
    // Makes the node take over the drawing of its description. It records the fonts it is given,
    // which the test reads afterwards.
    n->pintaDescripcion = true;
    TPageArbolDeDatos* p = Arbol();
    ASSERT_NE(p, nullptr);
    const int i = p->RowOfElement(n);
    ASSERT_GE(i, 0);
    IDC dc; // the node paints nothing: the context only carries the scale
    // The hook is static and gets the page as its first argument and the row index as a number, so
    // it can be called without painting the list. It returns 1 when the element has handled the
    // description.
    EXPECT_EQ(TPageArbolDeDatos::PaintDescriptionHook(p, dc, TRectIG(0, 20, 200, 40), 1, i, false, false, false, true,
                                                      nullptr),
              1);
    const int32_t alto = L(p)->font.size;
    ASSERT_GT(alto, 0);
    // The pair holds the two font sizes, and both must equal the list's own size. That size is
    // checked to be positive first, so two unset fonts of size 0 cannot pass.
    EXPECT_EQ(n->fuentesPintadas, std::make_pair(alto, alto));
    EXPECT_TRUE(n->negritaPintada);
}

} // namespace
