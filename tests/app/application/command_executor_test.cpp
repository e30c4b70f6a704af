// The command executor: every page row's class, arguments, host and flags over the placeholder pages'
// records, the swallowed numbers, the viewer path with its reply delivery, and the rows with logic of
// their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/uiengine/core/engine.h"
#include "executor_fixture.h"
#include "model/commands/command_catalogue.h"

namespace {

using namespace executor_test;

struct CasoFila {
    int numero;
    const char* clase;
    std::vector<TArgPagina> args; // the arguments expected (the selected element stands as kSel)
    // host says whether the page goes into the box offered with the command, and reply whether it
    // carries the caller's reply name or an empty one.
    bool host, modal, replace, reply;
    // The text run with the command. It comes last and has a default, so rows without a text can
    // leave it out.
    const char* texto = nullptr;
};

// A made-up address, good only for comparing. The rows that take the selected element have to pass
// it on without looking inside it.
const void* const kSel = reinterpret_cast<const void*>(0x5e1);

TEST_F(Executor, PageRowsOpenTheirClassWithTheirArgumentsHostAndFlags) {
    AppPrueba& app = App();
    app.selected = reinterpret_cast<TElementoGPS*>(const_cast<void*>(kSel));
    DString nombre275, nombre279;
    // The names come from the catalogue, not from literals, so the expected first argument of 275
    // and 279 follows whatever the catalogue says. The two rows open the same class and otherwise
    // differ only in the second argument, 0 against 1.
    NomComanda(275, nombre275, nullptr);
    NomComanda(279, nombre279, nullptr);
    const CasoFila casos[] = {
        {123, "TPageShowInMap", {kSel}, false, true, true, true},
        {157, "TPageShowInMap", {kSel}, false, true, true, true},
        {174, "TPageWeather", {}, true, false, false, true},
        {188, "TPageWhereIAm", {}, true, false, false, true},
        {199, "TPageChooseLanguage", {}, false, false, false, false},
        {230, "TPagePolivalentDataSelector", {int64_t(3)}, true, false, false, true, "3"},
        {232, "TPageSatellites", {}, true, false, false, true},
        {273, "TPageMenuHistoric", {int64_t(0)}, true, false, false, true},
        {274, "TPageMenuMyDestinations", {int64_t(0)}, true, false, false, true},
        {275, "TPageMenuChooseWithMap", {std::string(nombre275.c_str()), int64_t(0)}, true, false, false, true},
        {279, "TPageMenuChooseWithMap", {std::string(nombre279.c_str()), int64_t(1)}, true, false, false, true},
        {367, "TPageMenuMyDestinationsManager", {int64_t(1)}, true, false, false, true},
        {2519, "TPageMenuMyDestinationsManager", {int64_t(0)}, true, false, false, true},
        {616, "TPageTriplog3", {}, true, false, false, true},
        {617, "TPageDestination3", {}, true, false, false, true},
        {870, "TPageListas", {kSel, int64_t(2), int64_t(0)}, true, false, false, true},
        {2464, "TPagePolivalentDataSelectorField", {int64_t(7), int64_t(9)}, true, false, false, true},
        {2470, "TPageMenuGotoByCourseAndDistance", {int64_t(0)}, true, false, false, true},
        {4500, "TPageCredentials", {}, false, false, false, false},
        {2463,
         "TPageMenuPOIS",
         {std::string(), int64_t(4), std::string(), std::string("x")},
         false,
         false,
         false,
         true,
         "x"},
        {502, "TPageInputSaveFiles", {int64_t(2), int64_t(0), int64_t(0)}, true, false, false, true, "saveAndQuit"},
        {503, "TPageInputSaveFiles", {int64_t(1), int64_t(0), int64_t(0)}, true, false, false, true},
        {617, "TPageDestination3", {}, true, false, false, true},
    };
    for (const CasoFila& c : casos) {
        SCOPED_TRACE(c.numero);
        TPDAUIEngineElementBox host;
        TPDAUIEngineCommand reply(root, "rowEnd");
        RegistroPaginasProvisionales().clear();
        // Only 2464 is given numbers: 7 and 9 go in and must come out as the page's two arguments.
        // Each row is offered the same kind of host, so a null host in the record means that the
        // row chose not to use it.
        const bool r = Run(c.numero, c.texto, &reply, c.numero == 2464 ? 7 : 0, c.numero == 2464 ? 9 : 0, &host);
        // These rows answer false although the page did open, so the return value is no sign of
        // failure here; the record is what proves the opening.
        EXPECT_FALSE(r);
        ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
        const TRegistroPagina& p = Ultima();
        EXPECT_EQ(p.clase, c.clase);
        EXPECT_EQ(p.args, c.args);
        EXPECT_EQ(p.host, c.host ? &host : nullptr);
        EXPECT_EQ(p.modal, c.modal);
        EXPECT_EQ(p.replace, c.replace);
        EXPECT_EQ(p.reply, c.reply ? "rowEnd" : "");
        EXPECT_TRUE(app.viewerCalls.empty());
        // Pages placed in the host belong to it; the stack keeps only the root page.
        while (engine->pages.Count() > 1) {
            // Unlinked first and deleted after, so the engine's list never holds a page that is
            // gone. Without this clearing the next row would run with the previous row's page on
            // top instead of the root.
            TPDAUIEngineElementPage* top = engine->TopPage();
            engine->pages.Elimina_Ptr(top);
            delete top;
        }
    }
}

TEST_F(Executor, SwallowedNumbersReachNeitherAPageNorTheViewer) {
    for (int n : {2522, 2540, 2541, 4523, 4524, 4525, 4526}) {
        // A reply is supplied on purpose: the root page receiving nothing shows that a swallowed
        // number skips the reply's delivery as well.
        TPDAUIEngineCommand reply(root, "end");
        EXPECT_FALSE(Run(n, nullptr, &reply)) << n;
    }
    EXPECT_TRUE(App().viewerCalls.empty());
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    EXPECT_TRUE(root->received.empty());
}

TEST_F(Executor, AnUnlistedNumberReachesTheViewerWithTheSelectedElementUnlessItHasATarget) {
    AppPrueba& app = App();
    // Two made-up addresses, told apart only by value. The recorded calls keep the pointer, which
    // is all the comparison needs.
    auto* sel = reinterpret_cast<TElementoGPS*>(0x1234);
    auto* own = reinterpret_cast<TElementoGPS*>(0x5678);
    app.selected = sel;
    EXPECT_TRUE(Run(9999, "arg"));
    // This command brings its own target, so the selected element must not replace it. The one
    // before had none and has to arrive with sel.
    TCommandOrvandaladv withTarget(9998, "", own);
    EXPECT_TRUE(app.ExecuteCommand(withTarget, nullptr, 0, 0, nullptr, 0));
    ASSERT_EQ(app.viewerCalls.size(), 2u);
    EXPECT_EQ(app.viewerCalls[0].command, 9999);
    EXPECT_EQ(app.viewerCalls[0].text, "arg");
    EXPECT_EQ(app.viewerCalls[0].target, sel);
    EXPECT_EQ(app.viewerCalls[1].target, own);
    // Without a viewer: false, and nothing else.
    app.viewer = false;
    TPDAUIEngineCommand reply(root, "end");
    // The false comes with no reply delivered, so a caller waiting for "end" hears nothing when
    // there is no viewer.
    EXPECT_FALSE(Run(9999, nullptr, &reply));
    EXPECT_EQ(app.viewerCalls.size(), 2u);
    EXPECT_TRUE(root->received.empty());
}

TEST_F(Executor, AReplyFromThePageOnTopComesBackAtOnceWithTheResult) {
    App().viewerAnswer = true;
    PaginaEco* top = Empuja();
    TPDAUIEngineCommand reply(top, "menuItemClickedEnd");
    EXPECT_TRUE(Run(9999, nullptr, &reply));
    // The sender is itself on top, so no page has to close first: the reply is there when Run
    // returns, without a Tick. The viewer's true arrives as 1, and its false in the second half as
    // 0.
    ASSERT_EQ(top->received.size(), 1u);
    EXPECT_EQ(top->received[0], "menuItemClickedEnd");
    EXPECT_EQ(top->results[0], 1);
    // A sender that is no page: the page on top answers.
    TPDAUIEngineElementBox element;
    TPDAUIEngineCommand fromElement(&element, "elementEnd");
    App().viewerAnswer = false;
    EXPECT_FALSE(Run(9999, nullptr, &fromElement));
    ASSERT_EQ(top->received.size(), 2u);
    EXPECT_EQ(top->results[1], 0);
}

TEST_F(Executor, AReplyFromAPageBelowWaitsForThePageAboveItToClose) {
    PaginaEco* sender = Empuja("pageSender");
    PaginaEco* opened = Empuja("pageOpened");
    TPDAUIEngineCommand reply(sender, "senderEnd");
    // Run still gives the viewer's answer, but the reply is only stored, in the closeCommand of
    // the page on top. Neither page has received anything yet.
    EXPECT_TRUE(Run(9999, nullptr, &reply));
    EXPECT_TRUE(sender->received.empty());
    EXPECT_TRUE(opened->received.empty());
    EXPECT_STREQ(opened->closeCommand.name.c_str(), "senderEnd");
    // The stored reply names the page that will close as its sender, not the page that asked.
    EXPECT_EQ(opened->closeCommand.sender, opened);
    opened->Close(1);
    // Closing alone is not relied on: the engine gets a turn to finish it, and after that the page
    // below has its reply.
    Tick();
    ASSERT_EQ(sender->received.size(), 1u);
    EXPECT_EQ(sender->received[0], "senderEnd");
    EXPECT_EQ(sender->results[0], 1);
}

TEST_F(Executor, APageAboveThatAlreadyAnswersSomeoneGetsTheReplyAtOnce) {
    PaginaEco* sender = Empuja("pageSender");
    PaginaEco* opened = Empuja("pageOpened");
    // A page has a single closeCommand. Storing the new reply there would lose "ownReturn", so it
    // is delivered at once to the page on top, with the viewer's false as 0, and the waiting one
    // is left as it was.
    opened->closeCommand.name = "ownReturn";
    TPDAUIEngineCommand reply(sender, "senderEnd");
    App().viewerAnswer = false;
    EXPECT_FALSE(Run(9999, nullptr, &reply));
    ASSERT_EQ(opened->received.size(), 1u);
    EXPECT_EQ(opened->received[0], "senderEnd");
    EXPECT_EQ(opened->results[0], 0);
    EXPECT_STREQ(opened->closeCommand.name.c_str(), "ownReturn");
}

TEST_F(Executor, ASenderOffTheStackIsAnsweredThroughThePageAboveTheRoot) {
    PaginaEco* above = Empuja("pageAbove");
    // A page that was never pushed, as one placed inside another page's box would be. It can't be
    // found on the stack, so the reply is stored on the page above the root and hosted itself
    // receives nothing.
    PaginaEco hosted("pageHosted");
    TPDAUIEngineCommand reply(&hosted, "hostedEnd");
    EXPECT_TRUE(Run(9999, nullptr, &reply));
    EXPECT_STREQ(above->closeCommand.name.c_str(), "hostedEnd");
    EXPECT_TRUE(hosted.received.empty());
}

// ---- Rows with logic of their own

TEST_F(Executor, MainMenuOpensOverTheRootConfirmsAShowInMapAndElseOpensTheContextMenu) {
    AppPrueba& app = App();
    EXPECT_TRUE(Run(12));
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Ultima().clase, "TPageMenu");
    // 12 opens the menu with -1, while 3001 further down passes its own number as the argument.
    EXPECT_EQ(Ultima().args, TArgsPagina{int64_t(-1)});
    // With the show-in-map page on top: it is confirmed and closes.
    TPDAUIEngineElementPage* menu = engine->TopPage();
    // The menu is taken off by hand, so that the next run of 12 finds the show-in-map page on top
    // and not a menu.
    engine->pages.Elimina_Ptr(menu);
    delete menu;
    app.selected = nullptr;
    // 123 is modal: a pushed show-in-map page stands in for it here.
    TPDAUIEngineElementPage* showInMap = CreaPagina(app, "TPageShowInMap", {});
    engine->ShowPage(showInMap, nullptr, false);
    EXPECT_TRUE(Run(12));
    // The same command now closes the page with 1, as a confirmation would, and opens no menu over
    // it.
    EXPECT_EQ(showInMap->closing, 1);
    EXPECT_EQ(showInMap->result, 1);
    Tick();
    // Another page on top: its long-press handler runs; no menu.
    PaginaEco* other = Empuja();
    other->onContextMenuCommand = "showContextMenuGeneric";
    RegistroPaginasProvisionales().clear();
    EXPECT_TRUE(Run(3007));
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    ASSERT_FALSE(other->received.empty());
    EXPECT_EQ(other->received.back(), "showContextMenuGeneric");
    // 3001 and 3014 answer false, and open nothing when the root page is not first.
    EXPECT_FALSE(Run(3001));
    // The other page is still above the root at this point, so 3001 needs the root to be first on
    // the stack, not on top of it.
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Ultima().args, TArgsPagina{int64_t(3001)});
    engine->pages.Elimina_Ptr(root);
    engine->pages.Inserta(root); // the root page is no longer first
    RegistroPaginasProvisionales().clear();
    EXPECT_FALSE(Run(3014));
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
}

TEST_F(Executor, DataPageChangesTheViewOfOneOnTopElseOpensOneWithItsStartFlags) {
    EXPECT_TRUE(Run(193, nullptr, nullptr, 1, 0));
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Ultima().clase, "TPagePolivalentData");
    EXPECT_EQ(Ultima().args, (TArgsPagina{int64_t(1), int64_t(0)}));
    auto* top = engine->TopPage();
    // The second run decides by the class of the page on top, so this is checked first; otherwise
    // a missing second page would prove nothing.
    ASSERT_TRUE(EsPaginaDeClase(top, "TPagePolivalentData"));
    // Still answers true, although no page is opened: the command was spent on the view of the
    // page already there.
    EXPECT_TRUE(Run(193));
    EXPECT_EQ(RegistroPaginasProvisionales().size(), 1u) << "a second data page opened";
}

TEST_F(Executor, ExitQuestionShowsOnceAndExitQuitsOnlyWhenTheGpsStops) {
    AppPrueba& app = App();
    EXPECT_FALSE(Run(506));
    // The second request has to find the question already on the stack, which leaves one record
    // for two runs.
    EXPECT_FALSE(Run(506));
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Int(Ultima(), 0), 5);
    app.stopAnswer = false;
    // 675 asks the application to stop before it quits. A refusal is counted as a stop attempt but
    // leaves quits at 0, and only the second attempt, when the answer is true, brings it to 1.
    Run(675);
    EXPECT_EQ(app.stops, 1);
    EXPECT_EQ(engine->quits, 0);
    app.stopAnswer = true;
    Run(675);
    EXPECT_EQ(engine->quits, 1);
}

TEST_F(Executor, KeyLockPageModes) {
    // Screen off: 547 runs 549, which opens mode 4.
    engine->inputBlocked = 1;
    // As the two halves of this case show, mode 1 is the lock with the screen off and mode 0 the
    // lock with it on; inputBlocked says whether there is a lock at all.
    engine->inputBlockMode = 1;
    Run(547);
    ASSERT_FALSE(RegistroPaginasProvisionales().empty());
    EXPECT_EQ(Ultima().clase, "TPageBlocker");
    EXPECT_EQ(Int(Ultima(), 0), 4);
    // Locked with the screen on: 551 in mode 3, and the lock text is emptied.
    engine->inputBlockMode = 0;
    // Filled beforehand so that the emptying can be seen.
    engine->screenLockText = "locked by me";
    RegistroPaginasProvisionales().clear();
    Run(547);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Int(Ultima(), 0), 3);
    EXPECT_STREQ(engine->screenLockText.c_str(), "");
    // Unlocked: only the display wakes.
    engine->inputBlocked = 0;
    RegistroPaginasProvisionales().clear();
    Run(547);
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
}

TEST_F(Executor, ScreenshotTakesTheFirstFreeNumber) {
    const std::string data = test_support::ProcessTempFolder().MakeFolder("shots");
    // The data folders are replaced by one fresh folder, so the number chosen depends only on the
    // files made here: 1 and 2 are taken, and 3 is the first one free.
    Config().Data.Vacia();
    Config().Data.Anyade(DString(data.c_str()));
    for (int n : {1, 2})
        std::ofstream(data + "/screenshot-" + std::to_string(n) + ".png") << "x";
    Run(550);
    ASSERT_EQ(engine->shots.size(), 1u);
    EXPECT_EQ(engine->shots[0], data + "/screenshot-3.png");
    ASSERT_FALSE(RegistroPaginasProvisionales().empty()) << "no confirmation";
    // A screenshot that was not written is not confirmed.
    engine->screenshotOk = false;
    RegistroPaginasProvisionales().clear();
    Run(550);
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
}

TEST_F(Executor, PoiSearchPageFollowsTheMapFileAndAMissingRoutingMapGivesTheBox) {
    AppPrueba& app = App();
    app.routingOk = true;
    // The file name picks the page: this one has a search page of its own, and any other, such as
    // "other.vmap", gets the search by name. Both runs load the routing map first, which is why
    // two loads are counted.
    Run(2528, "Noms de lieux IGN.vmap");
    EXPECT_EQ(Ultima().clase, "TPageMenuPOISBdTulv");
    Run(2528, "other.vmap");
    EXPECT_EQ(Ultima().clase, "TPageMenuPOISByName");
    ASSERT_EQ(app.routingLoads.size(), 2u);
    EXPECT_EQ(app.routingLoads[1], std::make_pair(4, std::string("other.vmap")));
    app.routingOk = false;
    // When the load fails, the three numbers show the message box in place of what they would have
    // done. 312 is the one that would go on to the viewer, so the viewer's calls are checked after
    // the loop.
    for (int n : {272, 2528, 312}) {
        RegistroPaginasProvisionales().clear();
        Run(n, "x.vmap");
        ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u) << n;
        EXPECT_EQ(Ultima().clase, "TPageMessageBox") << n;
    }
    EXPECT_TRUE(app.viewerCalls.empty()) << "312 ran without its routing map";
}

TEST_F(Executor, SummaryFieldsWithNoTextAndNoSelectionUseTheWaypointLists) {
    // The command's text decides which lists are used: with none and nothing selected they are the
    // waypoint's, while "17" gives the leg's and "26" the track's.
    Run(2634);
    EXPECT_EQ(Ultima().clase, "TPagePolivalentDataSelector");
    EXPECT_EQ(Ultima().args,
              (TArgsPagina{std::string("Fields_List_Waypoint"), std::string("Campos_Resumen_Waypoint")}));
    EXPECT_EQ(Ultima().reply, "");
    Run(2634, "17");
    EXPECT_EQ(Txt(Ultima(), 0), "Fields_List_Leg");
    Run(2634, "26");
    EXPECT_EQ(Txt(Ultima(), 0), "Fields_List_Track");
}

TEST_F(Executor, PowerLostMessageNeedsBatteryManagementAndAnInternalBattery) {
    // The box needs both conditions, management on and a type of 0. Each of the last two rows
    // breaks just one of them, so either check missing from the command would show.
    struct Caso {
        bool management;
        int type;
        bool shown;
    } casos[] = {{true, 0, true}, {false, 0, false}, {true, 1, false}};
    for (const Caso& c : casos) {
        Config().BatteryManagementON = c.management;
        Config().BatteryType = c.type;
        RegistroPaginasProvisionales().clear();
        Run(672);
        EXPECT_EQ(RegistroPaginasProvisionales().size(), c.shown ? 1u : 0u) << c.management << c.type;
        if (c.shown) {
            // The box carries 675, the exit command tested above, as the command to run.
            EXPECT_EQ(Txt(Ultima(), 8), "OrvanEngCommand:675");
        }
    }
    // The settings are global, so both values are put back for the tests that follow.
    Config().BatteryManagementON = false;
    Config().BatteryType = 0;
}

TEST_F(Executor, CalibrationAsksFirstAndWithForceAnswersFalseWithoutACalibrator) {
    Run(183);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Txt(Ultima(), 6), "OrvanEngCommand:183");
    // The box carries the same command back with "force" as its text, and that text is what skips
    // the question the second time; without it the answer would only ask again.
    EXPECT_EQ(Txt(Ultima(), 7), "force");
    PaginaEco* sender = Empuja();
    TPDAUIEngineCommand reply(sender, "calibrated");
    // Set to 1 beforehand, so that the 0 received shows the executor wrote the failure into the
    // reply and did not pass it on as it came.
    reply.result = 1;
    Run(183, "force", &reply);
    ASSERT_EQ(sender->received.size(), 1u);
    EXPECT_EQ(sender->results[0], 0);
}

TEST_F(Executor, StorageCardRemovalAndWindowModeToggle) {
    AppPrueba& app = App();
    // 32772 must reach the application as true and 32768 as false. Both also tell the root page
    // that the data changed, hence the count of 2.
    Run(2611, nullptr, nullptr, 32772);
    Run(2611, nullptr, nullptr, 32768);
    EXPECT_EQ(app.storage, (std::vector<bool>{true, false}));
    EXPECT_EQ(std::count(root->received.begin(), root->received.end(), "orvanEngine_datosModificados"), 2);
    // The switch goes between two stored values, 3 to 1 and back to 3, and the engine's
    // windowStatus is checked to follow at the first step.
    Config().WindowsMaximizeMode = 3;
    Run(128);
    EXPECT_EQ(int(Config().WindowsMaximizeMode), 1);
    EXPECT_EQ(engine->windowStatus, 1);
    Run(128);
    EXPECT_EQ(int(Config().WindowsMaximizeMode), 3);
}

TEST_F(Executor, DayNightSwitchShowsItsWaitBoxAndClosesIt) {
    AppPrueba& app = App();
    // The record shows that the box was opened and the unchanged page count that it was gone when
    // Run returned. Neither would be enough alone.
    const int before = engine->pages.Count();
    EXPECT_TRUE(Run(129, "1"));
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Ultima().clase, "TPageMessageBox");
    EXPECT_EQ(Int(Ultima(), 0), 6);
    EXPECT_EQ(engine->pages.Count(), before) << "the wait box stayed open";
    ASSERT_EQ(app.viewerCalls.size(), 1u);
    EXPECT_EQ(app.viewerCalls[0].command, 129);
}

TEST_F(Executor, TestTextsAreNeitherShownNorPosted) {
    AppPrueba& app = App();
    Run(4700);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    // Both arguments have to be empty strings, so the page opens without any test text in it.
    EXPECT_EQ(Ultima().args, (TArgsPagina{std::string(), std::string()}));
    EXPECT_TRUE(Ultima().modal);
    // 3304 asks first; a refusal (the placeholder answers 0) posts nothing.
    RegistroPaginasProvisionales().clear();
    // The box returns at once here because the placeholder answers for the user. Its 0 has to end
    // the command before anything is sent to the viewer.
    Run(3304);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Ultima().clase, "TPageMessageBox");
    EXPECT_TRUE(app.viewerCalls.empty());
}

// ---- 240's edit of the status field list

TEST(StatusFieldList, RemovesWholeElementsOnly) {
    // A field matches only as a whole element between separators: 1 leaves 41, 301 and 21 alone,
    // and 7 leaves 17 and 77. One comma goes with it, the one after it at the start of a group and
    // the one before it at the end, so "5,,7" becomes "5,".
    struct Caso {
        const char* lista;
        int campo;
        const char* resultado;
    } casos[] = {
        {"{R137}_0:41,301,21,86", 41, "{R137}_0:301,21,86"},
        {"{R137}_0:41,301,21,86", 1, "{R137}_0:41,301,21,86"},
        {"{R137}_0:41,301,21,86", 86, "{R137}_0:41,301,21"},
        {"{R137}_0:41,301,21,86", 301, "{R137}_0:41,21,86"},
        {"5,6;7;8,9", 7, "5,6;86;8,9"},
        {"7;5,6", 7, ";5,6"},
        {"5,6;7", 7, "5,6;"},
        {"A:7;5", 7, "A:;5"},
        {"17,7,77", 7, "17,77"},
        {"", 7, ""},
        {"7", 7, ""},
        {"5,,7", 7, "5,"},
    };
    // The rows where 7 is alone in its group keep the semicolons, so the number of groups never
    // changes. Between two other groups the emptied one gets 86, and "5,6;7;8,9" becomes
    // "5,6;86;8,9"; as the first or last group it stays empty, as in ";5,6", "5,6;" and "A:;5".
    for (const Caso& c : casos)
        EXPECT_EQ(TSarvikApp::QuitaCampoDeLista(c.lista, c.campo), c.resultado) << c.lista << " - " << c.campo;
}

TEST(StatusFieldList, ALargeListIsEditedWhole) {
    std::string lista;
    for (int i = 0; i < 10000; ++i)
        lista += (i ? ";" : "") + std::string("g:1,2,3");
    const std::string r = TSarvikApp::QuitaCampoDeLista(lista, 2);
    // 10000 groups of 7 characters and 9999 semicolons make 79999. Each group loses ",2", so 59999
    // are left: the field goes from every group, not just from the first that has it.
    EXPECT_EQ(r.size(), lista.size() - 2 * 10000);
    EXPECT_EQ(r.find(",2"), std::string::npos);
}

TEST_F(Executor, RemovingAFieldStoresTheListAndAnswersTrue) {
    // Set explicitly, so the case does not depend on what an earlier test left in the global
    // settings.
    Config().IsANTPlus = false;
    Config().Campos_Status_MovingMap_OnOffRoad11 = "{R137}_0:41,301,21,86";
    PaginaEco* sender = Empuja();
    TPDAUIEngineCommand reply(sender, "removed");
    // The field to remove travels in the second of the two numbers, here 41, and the first is 0.
    // The list is edited as in the first row of the table above, and the reply's 1 repeats the
    // true returned.
    EXPECT_TRUE(Run(240, nullptr, &reply, 0, 41));
    EXPECT_STREQ(Config().Campos_Status_MovingMap_OnOffRoad11.d_str().c_str(), "{R137}_0:301,21,86");
    ASSERT_FALSE(sender->results.empty());
    EXPECT_EQ(sender->results.back(), 1);
}

} // namespace
