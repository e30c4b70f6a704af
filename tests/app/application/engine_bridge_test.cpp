// Engine work carried to the UI thread (command texts, string events, data-change broadcasts, page closing,
// zoom buttons), the engine's requests answered with pages, and the periodic checks on a test clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "app/uiengine/core/engine.h"
#include "base/time_values.h"
#include "executor_fixture.h"

namespace {

using namespace executor_test;

// The queue holds a command as one text, number first and argument after a comma. Reading back
// "OrvanEngCommand:135,a,b" must give 135 and "a,b", so the split is at the first comma and later
// commas belong to the argument. An empty argument leaves no trailing comma.
TEST_F(Executor, AnEngineCommandIsQueuedAsTextAndRunsWithItsWholeArgument) {
    AppPrueba& app = App();
    TCommandOrvandaladv command(135, "a,b");
    app.PostEngineCommand(command);
    TCommandOrvandaladv empty(135);
    app.PostEngineCommand(empty);
    ASSERT_EQ(engine->commandQueue.size(), 2u);
    EXPECT_STREQ(engine->commandQueue[0].name.c_str(), "OrvanEngCommand:135,a,b");
    EXPECT_STREQ(engine->commandQueue[1].name.c_str(), "OrvanEngCommand:135");
    engine->DispatchCommands();
    ASSERT_EQ(app.viewerCalls.size(), 2u);
    EXPECT_EQ(app.viewerCalls[0].command, 135);
    EXPECT_EQ(app.viewerCalls[0].text, "a,b");
    EXPECT_EQ(app.viewerCalls[1].text, "");
}

TEST_F(Executor, RunNowFromAnotherThreadIsQueuedForTheUiThread) {
    AppPrueba& app = App();
    // SetUp registers the test's thread as the main one, so this worker counts as a foreign thread
    // and the run-now argument must not be honoured there. The join comes before the checks so
    // that viewerCalls and the queue are read without a race.
    std::thread worker([&] {
        TCommandOrvandaladv command(9999, "w");
        app.OnEngineCommand(command, true);
    });
    worker.join();
    EXPECT_TRUE(app.viewerCalls.empty()) << "the command ran on the engine's thread";
    ASSERT_EQ(engine->QueuedCommandCount(), 1);
    engine->DispatchCommands();
    ASSERT_EQ(app.viewerCalls.size(), 1u);
    EXPECT_EQ(app.viewerCalls[0].text, "w");
    // On the UI thread it runs at once.
    TCommandOrvandaladv now(9998);
    // The count rises from 1 to 2 with no DispatchCommands in between, which is what tells a
    // direct run from a queued one.
    app.OnEngineCommand(now, true);
    EXPECT_EQ(app.viewerCalls.size(), 2u);
}

TEST_F(Executor, WhileLockedOnlyTheLockCommandsRun) {
    AppPrueba& app = App();
    engine->inputBlocked = 1;
    for (int n : {135, 548, 549, 551, 577, 2439, 2442, 2550, 3221, 12}) {
        uint8_t handled = 0;
        // The number travels inside the name text; the separate argument string stays empty.
        app.OnEngineStringCommand(DString(("OrvanEngCommand:" + std::to_string(n)).c_str()), DString(), 0, &handled, 0);
    }
    std::vector<int> viewer;
    for (const auto& c : app.viewerCalls)
        viewer.push_back(c.command);
    // Of those the viewer runs, only 2442, 2550 and 3221 passed; 135 and 12 were dropped.
    EXPECT_EQ(viewer, (std::vector<int>{2442, 2550, 3221}));
    engine->inputBlocked = 0;
}

// A text is refused when its number is missing, is not fully numeric, has a leading space or does
// not fit 32 bits: 99999999999 is above 2147483647.
TEST_F(Executor, BadCommandTextsRunNothing) {
    AppPrueba& app = App();
    const std::string larga(10000, 'x');
    const std::string textos[] = {
        "OrvanEngCommand:",    "OrvanEngCommand:abc", "OrvanEngCommand:99999999999", "OrvanEngCommand:-99999999999",
        "OrvanEngCommand:12x", "OrvanEngCommand:,5",  "OrvanEngCommand: 5"};
    for (const std::string& t : textos) {
        // Starting from 1 makes the check below prove that the handler writes 0 for a refused
        // text, not that it left the value alone.
        uint8_t handled = 1;
        app.OnEngineStringCommand(DString(t.c_str()), DString(), 0, &handled, 0);
        EXPECT_EQ(handled, 0) << t;
    }
    EXPECT_TRUE(app.viewerCalls.empty());
    uint8_t handled = 0;
    // Ten thousand characters must arrive whole, so no fixed-size buffer may cut the argument on
    // the way.
    app.OnEngineStringCommand(DString(("OrvanEngCommand:9999," + larga).c_str()), DString(), 0, &handled, 0);
    ASSERT_EQ(app.viewerCalls.size(), 1u);
    EXPECT_EQ(app.viewerCalls[0].text, larga);
    int number = 0;
    std::string argument;
    bool onRoad = false;
    // OnRoadMode is the one non-numeric word here that parses; it is reported through onRoad, and
    // the number is not checked for it.
    EXPECT_TRUE(TSarvikApp::ParseEngineCommandText("OrvanEngCommand:OnRoadMode", number, argument, onRoad));
    EXPECT_TRUE(onRoad);
    // The lowest 32-bit value is still in range, so the overflow check must not refuse it. The
    // comma with nothing after it gives an empty argument.
    EXPECT_TRUE(TSarvikApp::ParseEngineCommandText("OrvanEngCommand:-2147483648,", number, argument, onRoad));
    EXPECT_EQ(number, INT32_MIN);
    EXPECT_EQ(argument, "");
}

// Reports made before the next dispatch are merged: five calls from the worker give one command
// per page, not five.
TEST_F(Executor, ADataChangeReportedFiveTimesFromAWorkerReachesEachPageOnceAtTheNextTick) {
    AppPrueba& app = App();
    PaginaEco* other = Empuja();
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            app.OnDataModified(nullptr, 0);
    });
    worker.join();
    EXPECT_TRUE(root->received.empty());
    engine->DispatchCommands();
    for (PaginaEco* p : {root, other}) {
        ASSERT_EQ(p->received.size(), 1u);
        EXPECT_EQ(p->received[0], "orvanEngine_datosModificados");
    }
    // Flag 0x04 queues even on the UI thread.
    app.OnDataModified(nullptr, 0x04);
    // The root still has its one earlier command because nothing was dispatched since. The queue
    // count of 1 also shows that the merging ends with the dispatch: a later change is queued
    // anew.
    EXPECT_EQ(root->received.size(), 1u);
    EXPECT_EQ(engine->QueuedCommandCount(), 1);
}

TEST_F(Executor, RepaintOnlyAndDataTreeOnlyChanges) {
    AppPrueba& app = App();
    PaginaEco* tree = Empuja("pageArbolDeDatos");
    // Showing pages may already have repainted, so the count is taken here and compared as a
    // difference.
    const int repaints = engine->repaints;
    app.BroadcastDataModified(nullptr, 0x400);
    EXPECT_TRUE(root->received.empty());
    EXPECT_TRUE(tree->received.empty());
    EXPECT_GT(engine->repaints, repaints);
    // With 0x800 set, the page named pageArbolDeDatos gets the command and the root gets none.
    app.BroadcastDataModified(nullptr, 0x800 | 0x10);
    EXPECT_TRUE(root->received.empty());
    ASSERT_EQ(tree->received.size(), 1u);
    EXPECT_EQ(tree->arguments[0], "DM_loadAnim");
}

TEST_F(Executor, CloseLastClosesTheTopOnlyWhenMorePagesThanAskedAreOpen) {
    AppPrueba& app = App();
    PaginaEco* second = Empuja();
    // Two pages are open, the root and this one. With 1 asked, nothing is even queued; a third
    // page is needed before the top one closes, so the number works as a count of pages above the
    // root.
    app.ClosePagesFromEngine(1, "", nullptr);
    EXPECT_EQ(engine->QueuedCommandCount(), 0);
    PaginaEco* third = Empuja();
    app.ClosePagesFromEngine(1, "", nullptr);
    engine->DispatchCommands();
    EXPECT_EQ(third->closing, 1);
    EXPECT_EQ(second->closing, 0);
    // Settles the third page's closing, so that the second is on top for the requests below.
    Tick();
    // A page named but not open, and one of another object: nothing closes.
    app.ClosePagesFromEngine(0, "pageNone", nullptr);
    // The name matches the second page but the object does not, and both must match. The pointer
    // is a bare value to compare; nothing may dereference it.
    app.ClosePagesFromEngine(0, "pageEco", reinterpret_cast<TElementoGPS*>(0x99));
    engine->DispatchCommands();
    EXPECT_EQ(second->closing, 0);
}

// Closing the pages above the first: those shown before the request close, down to the named page when
// one is named; a page shown after the request stays, whatever the engine's own clock says.
uint32_t g_tickCierre = 0;
uint32_t TickCierre() {
    return g_tickCierre;
}

TEST_F(Executor, ClosingThePagesAboveTheFirstLeavesThePagesShownAfterTheRequest) {
    AppPrueba& app = App();
    GetTickCountAdv_SetSource(&TickCierre);
    // Restores the real tick source on every way out, including a failed ASSERT that returns
    // early. Otherwise later tests in the process would run on the frozen g_tickCierre.
    struct Restaura {
        ~Restaura() { GetTickCountAdv_SetSource(nullptr); }
    } restaura;
    // Far below the tick source's 1000000, so comparing a page's time on one clock with a
    // request's on the other would give a wrong result.
    engine->now = 5;
    // The first pass names pageMenu3, which must stay open; the second names no page, so the menu
    // closes too.
    for (const char* nombre : {"pageMenu3", ""}) {
        SCOPED_TRACE(nombre);
        g_tickCierre = 1000000;
        PaginaEco* menu = Empuja("pageMenu3");
        PaginaEco* antes = Empuja();
        g_tickCierre += 40;
        app.ClosePagesFromEngine(-1, nombre, nullptr);
        // The clock still reads 1000040, the tick of the request itself. A page shown in that same
        // tick counts as shown after it and stays, although it is on the stack before the request
        // is dispatched.
        PaginaEco* despues = Empuja();
        engine->DispatchCommands();
        EXPECT_EQ(antes->closing, 1);
        EXPECT_EQ(menu->closing, *nombre ? 0 : 1);
        EXPECT_EQ(despues->closing, 0);
        EXPECT_EQ(root->closing, 0);
        // Closes what this pass left open, so the next one starts with the root alone.
        for (PaginaEco* p : {despues, menu})
            if (!p->closing) p->Close(0);
        Tick();
    }
}

// A press (fromPress 1) starts the repetition of 101 and a release (fromPress 2) ends it with -1,
// neither running a viewer command directly. With fromPress unset it is a click, which runs its
// command once and leaves the repetition alone.
TEST_F(Executor, ZoomPressAndReleaseRepeatAndAClickZoomsOnce) {
    AppPrueba& app = App();
    TPDAUIEngineCommand press(nullptr, "zoomIn");
    press.fromPress = 1;
    EXPECT_EQ(app.OnZoomButton(press), 1);
    TPDAUIEngineCommand release(nullptr, "zoomIn");
    release.fromPress = 2;
    EXPECT_EQ(app.OnZoomButton(release), 0);
    EXPECT_EQ(app.repeats, (std::vector<int>{101, -1}));
    EXPECT_TRUE(app.viewerCalls.empty());
    TPDAUIEngineCommand click(nullptr, "zoomOut");
    app.OnZoomButton(click);
    ASSERT_EQ(app.viewerCalls.size(), 1u);
    EXPECT_EQ(app.viewerCalls[0].command, 102);
    // A click raised at the pointer's row 1 or 2 is a click all the same: the row is no press state.
    for (int fila : {1, 2}) {
        // The last argument is the pointer's row. Its values 1 and 2 equal the press and release
        // codes, so the handler has to read fromPress and not this one.
        TPDAUIEngineCommand enFila(nullptr, "zoomIn", 10, fila);
        app.OnZoomButton(enFila);
    }
    ASSERT_EQ(app.viewerCalls.size(), 3u);
    EXPECT_EQ(app.viewerCalls[2].command, 101);
    EXPECT_EQ(app.repeats, (std::vector<int>{101, -1}));
}

// ---- Requests

TEST_F(Executor, MessageBoxKindsAndPushedBoxes) {
    AppPrueba& app = App();
    struct Caso {
        uint32_t flags;
        int kind;
    } casos[] = {{0, 0}, {1, 7}, {3, 4}, {2, 3}, {4, 3}, {5, 3}, {6, -1}, {0x2003, 2}, {0x1000, 0}};
    for (const Caso& c : casos) {
        RegistroPaginasProvisionales().clear();
        // The text holds printf conversions on purpose. It must reach the page unchanged, never
        // used as a format, where %s and %n would read arguments that do not exist.
        const int r = app.ShowMessageBox("text %s %n", "caption", c.flags, 0, nullptr);
        EXPECT_EQ(r, 0);
        ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
        EXPECT_EQ(Int(Ultima(), 0), c.kind) << std::hex << c.flags;
        EXPECT_EQ(Txt(Ultima(), 1), "text %s %n");
        EXPECT_EQ(Ultima().modal, !(c.flags & 0x1000));
    }
    // A pushed box stays open after the call.
    EXPECT_EQ(engine->pages.Count(), 2);
    app.ShowMessageBox("abc\rorarazudodir;def", "", 0x1000, 0, nullptr);
    // The part from the carriage return through the semicolon is moved to the front, and the text
    // around it is joined: "abc" and "def" become "abcdef".
    EXPECT_EQ(Txt(Ultima(), 1), "\rorarazudodir;abcdef");
}

// Both limits are inclusive for the plain layout: 4 options with 50 characters keep it, while a
// fifth option or a 51st character alone switches to the list.
TEST_F(Executor, OptionQuestionsTakeTheListLayoutAboveFourOptionsOrFiftyCharacters) {
    AppPrueba& app = App();
    struct Caso {
        int options;
        size_t length;
        bool list;
    } casos[] = {{4, 50, false}, {5, 50, true}, {4, 51, true}, {0, 0, false}};
    for (const Caso& c : casos) {
        VectorS<DString> options(8, 4);
        const DString option("o");
        for (int i = 0; i < c.options; ++i)
            options.Inserta(&option);
        app.ShowAskRadio("t", std::string(c.length, 'x').c_str(), &options, 0, false, nullptr);
        // Int gives -999 for a missing argument, which equals neither false nor true, so a page
        // made without the layout argument fails here.
        EXPECT_EQ(Int(Ultima(), 4), c.list) << c.options << " " << c.length;
    }
}

TEST_F(Executor, SearchRequestsOpenThePageOfTheirFlags) {
    AppPrueba& app = App();
    struct Caso {
        int flags;
        const char* map;
        const char* clase;
        int64_t mode;
    } casos[] = {
        {0x01, "", "TPageMenuAddress", 2},
        {0x02, "m", "TPageMenuPOIS", 1},
        {0x12, "m", "TPageMenuPOIS", 3},
        {0x04, "", "TPageChooseLocation", 1},
        {0x00, "", nullptr, 0},
        {0x10, "", "TPageMenuAddress", 5},
        {0x08, "m", "TPageMenuPOISByName", 1},
        {0x18, "Noms de lieux IGN.vmap", "TPageMenuPOISBdTulv", 3},
        {0x18, "other.vmap", "TPageMenuPOISByName", 3},
    };
    for (const Caso& c : casos) {
        RegistroPaginasProvisionales().clear();
        app.ShowAskGeoCode("q", c.flags, c.map);
        if (!c.clase) {
            EXPECT_TRUE(RegistroPaginasProvisionales().empty());
            continue;
        }
        ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u) << c.flags;
        EXPECT_EQ(Ultima().clase, c.clase) << c.flags;
        EXPECT_EQ(Int(Ultima(), 1), c.mode) << c.flags;
    }
}

// A BMP header of the size given (the pixels are not read).
void EscribeBmp(const std::string& path, int w, int h) {
    unsigned char b[54] = {'B', 'M'};
    // Stores the lowest byte first, as BMP requires, whatever the byte order of the machine.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    // Rows are padded to a multiple of 4 bytes: 65 pixels take 195 bytes and are stored as 196,
    // while 64 take exactly 192.
    const uint32_t row = uint32_t((w * 3 + 3) & ~3);
    put32(2, 54 + row * uint32_t(h));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1;
    b[28] = 24;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b), sizeof b);
    f << std::string(row * uint32_t(h), '\0');
}

TEST_F(Executor, SmallPicturesGoToTheBannerAndLargerOnesToTheImageViewer) {
    AppPrueba& app = App();
    const std::string dir = test_support::ProcessTempFolder().MakeFolder("pictures");
    EscribeBmp(dir + "/a.bmp", 64, 64);
    EscribeBmp(dir + "/b.bmp", 65, 64);
    EXPECT_TRUE(app.IsImageSmallIcon((dir + "/a.bmp").c_str()));
    EXPECT_FALSE(app.IsImageSmallIcon((dir + "/b.bmp").c_str()));
    // A picture that cannot be read counts as small, so a caller must not take true as proof that
    // the file exists.
    EXPECT_TRUE(app.IsImageSmallIcon((dir + "/missing.bmp").c_str()));
    app.ShowPhotoView((dir + "/a.bmp").c_str(), "t", 1);
    EXPECT_TRUE(app.bannerShown);
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    app.ShowPhotoView((dir + "/b.bmp").c_str(), "t", 1);
    ASSERT_EQ(RegistroPaginasProvisionales().size(), 1u);
    EXPECT_EQ(Ultima().clase, "TPageImageViewer");
    // Kind 0 closes the viewers and hides the banner.
    app.ShowPhotoView("", "", 0);
    Tick();
    EXPECT_FALSE(app.bannerShown);
    // Just the root is left: the viewer page is off the stack once Tick has settled its closing.
    EXPECT_EQ(engine->pages.Count(), 1);
}

TEST_F(Executor, AChatRequestReplacesTheOpenChatPage) {
    AppPrueba& app = App();
    // A made-up address that stands for an object; the chat request may pass it on but not read
    // through it.
    auto* object = reinterpret_cast<TElementoGPS*>(0x77);
    app.ShowLists(object, 0x40, nullptr, 0, "a", nullptr);
    TPDAUIEngineElementPage* first = app.chatPage;
    ASSERT_NE(first, nullptr);
    app.ShowLists(object, 0x40, nullptr, 0, "b", nullptr);
    EXPECT_NE(app.chatPage, first);
    // The root and the second chat page. No Tick has run, so the replaced page must leave the
    // stack within ShowLists itself.
    EXPECT_EQ(engine->pages.Count(), 2) << "the first chat page stayed";
    EXPECT_EQ(Txt(Ultima(), 1), "b");
    // No object: nothing.
    RegistroPaginasProvisionales().clear();
    app.ShowLists(nullptr, 0x80, nullptr, 0, "", nullptr);
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
}

// ---- Periodic checks

TEST_F(Executor, LowBatteryRunsItsCommandOnceAndAgainOnlyTwoMinutesLater) {
    AppPrueba& app = App();
    Config().BatteryType = 0;
    Config().BatteryManagementON = false;
    // One check at time t with the given battery level. The records are cleared first, so the
    // answer is about this check alone.
    auto paso = [&](int64_t t, double level) {
        engine->now = t;
        app.fields[98] = level;
        RegistroPaginasProvisionales().clear();
        app.CheckBatteryState();
        for (const TRegistroPagina& r : RegistroPaginasProvisionales())
            if (r.clase == "TPageBatteryLow") return true;
        return false;
    };
    EXPECT_TRUE(paso(10000, 10));
    EXPECT_FALSE(paso(12001, 5)) << "ran again while low";
    EXPECT_FALSE(paso(14002, 50));
    // The level recovered at 14002, so this is a new drop, but just 6003 ms after the run at
    // 10000. At 140000 the gap is 130000 ms and the command runs again.
    EXPECT_FALSE(paso(16003, 0)) << "ran again within two minutes";
    EXPECT_FALSE(paso(18004, 50));
    EXPECT_TRUE(paso(140000, 0)) << "0 is low";
    // Checks closer than 2000 ms apart are skipped.
    EXPECT_FALSE(paso(140500, 50));
}

TEST_F(Executor, PowerRemovedRunsItsCommandAndAnUnreadableOrExternalBatteryIsNeither) {
    AppPrueba& app = App();
    Config().BatteryType = 0;
    Config().BatteryManagementON = true;
    auto cuenta = [&](const char* clase) {
        int n = 0;
        for (const TRegistroPagina& r : RegistroPaginasProvisionales())
            n += r.clase == clase;
        return n;
    };
    engine->now = 10000;
    // A level of -1 reads as external power. The change from it to a real level, 50 here, is what
    // counts as power removed.
    app.fields[98] = -1;
    app.CheckBatteryState();
    engine->now = 12001;
    app.fields[98] = 50;
    app.CheckBatteryState();
    EXPECT_EQ(cuenta("TPageMessageBox"), 1) << "672 did not run once";
    // No battery can be read: neither low nor on power.
    RegistroPaginasProvisionales().clear();
    // Without the entry ReadGlobalField answers false. The steps of 2001 ms keep the checks from
    // being skipped as too close, which would make the empty result prove nothing.
    app.fields.erase(98);
    for (int i = 0; i < 3; ++i) {
        engine->now += 2001;
        app.CheckBatteryState();
    }
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    // Comparisons of NaN with a number are false, except for inequality, so a level test written
    // as a negation would wrongly accept it.
    app.fields[98] = std::nan("");
    engine->now += 2001;
    app.CheckBatteryState();
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    // Another battery type: nothing at all.
    Config().BatteryType = 1;
    // The sequence -1 then 5 would be both a power removal and a low battery for type 0, so
    // silence here is due to the type.
    app.fields[98] = -1;
    engine->now += 2001;
    app.CheckBatteryState();
    app.fields[98] = 5;
    engine->now += 2001;
    app.CheckBatteryState();
    EXPECT_TRUE(RegistroPaginasProvisionales().empty());
    // SetUp resets the application's fields but not Config(), so the values are put back for the
    // tests that follow.
    Config().BatteryType = 0;
    Config().BatteryManagementON = false;
}

TEST_F(Executor, LowStorageWarnsAtMostHourly) {
    AppPrueba& app = App();
    const std::string tracks = test_support::ProcessTempFolder().MakeFolder("tracks");
    Config().Recorded_Tracks4 = tracks.c_str();
    // One check at time t with kb free in the tracks folder. freeKb is keyed by the folder's text,
    // so the key must equal the configured path or the space cannot be read.
    auto paso = [&](int64_t t, int64_t kb) {
        engine->now = t;
        app.freeKb[tracks] = kb;
        RegistroPaginasProvisionales().clear();
        app.CheckFreeSpace();
        return !RegistroPaginasProvisionales().empty();
    };
    // The limit lies between these two calls: 4096 KB is enough and 4095 KB is low.
    EXPECT_FALSE(paso(100000, 4096));
    EXPECT_TRUE(paso(200000, 4095));
    EXPECT_FALSE(paso(300000, 4095));
    EXPECT_FALSE(paso(400000, 4095)) << "warned again within the hour";
    EXPECT_FALSE(paso(400000 + 30000, 4095)) << "checked within a minute";
    // The reported flag alternates, so the check after the hour clears it and the next one warns.
    EXPECT_FALSE(paso(3860001, 4095));
    EXPECT_TRUE(paso(3920002, 4095));
}

TEST_F(Executor, DayNightFollowsTheFieldOnlyWithAutoNightAndTheScreenOn) {
    AppPrueba& app = App();
    Config().Vision_Nocturna__Auto = 1;
    Config().Vision_Nocturna = 0;
    app.fields[348] = 2; // night
    // One timer call at time t. viewerCalls is cleared first, so true means that this very call
    // ran a viewer command.
    auto corre = [&](int64_t t) {
        engine->now = t;
        app.viewerCalls.clear();
        app.OnAppTimer();
        return !app.viewerCalls.empty();
    };
    EXPECT_TRUE(corre(3000));
    EXPECT_EQ(app.viewerCalls.size(), 1u);
    EXPECT_FALSE(corre(4000)) << "checked within 2000 ms";
    app.fields[348] = 3;
    // 2001 ms after the check at 3000. The value 3 marks twilight, which shortens the interval:
    // the next check, 501 ms later, already runs.
    EXPECT_TRUE(corre(5001));
    EXPECT_EQ(app.twilight, 1);
    EXPECT_TRUE(corre(5502)) << "twilight is checked every 500 ms";
    Config().Vision_Nocturna__Auto = 0;
    EXPECT_FALSE(corre(9000));
    Config().Vision_Nocturna__Auto = 1;
    engine->inputBlockMode = 1;
    EXPECT_FALSE(corre(12000)) << "ran with the screen off";
    engine->inputBlockMode = 0;
    app.screenOn = false;
    EXPECT_FALSE(corre(15000));
    // The beat and the alarm checks are not held back with the day/night switch.
    EXPECT_GT(app.beats, 0);
    EXPECT_GT(app.alarmChecks, 0);
    Config().Vision_Nocturna__Auto = 0;
}

// The map page's periodic check gives the engine its housekeeping beat each time; without a viewer the
// engine's screen update answers false, so the day/night switch waits.
TEST_F(Executor, ThePeriodicCheckGivesTheEngineItsBeat) {
    AppPrueba& app = App();
    app.engineChecks = true;
    Config().Vision_Nocturna__Auto = 1;
    Config().Vision_Nocturna = 0;
    app.fields[348] = 2; // night
    // The counter belongs to the process and may already have advanced in earlier tests, so the
    // check is on the difference of 2, one for each timer call.
    const uint32_t antes = TOrvandalEngineInterface::LatidosCompletados();
    engine->now = 50000;
    app.viewerCalls.clear();
    EXPECT_EQ(app.OnAppTimer(), 1);
    // 3000 ms later, beyond the 2000 ms interval, so the missing switch cannot be put down to a
    // skipped check.
    engine->now = 53000;
    app.OnAppTimer();
    EXPECT_EQ(TOrvandalEngineInterface::LatidosCompletados(), antes + 2);
    EXPECT_TRUE(app.viewerCalls.empty()) << "the day/night switch ran without the engine's screen update";
    app.engineChecks = false;
    Config().Vision_Nocturna__Auto = 0;
    app.fields.erase(348);
}

} // namespace
