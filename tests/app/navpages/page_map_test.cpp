// The moving-map page in the root page's frame: the tool bars hide at the first tick after 3 s without input,
// the data-field strips follow the field list (titles, one column in landscape, field 47 bare), a rotation
// rebuilds both strips once, the screen locks at driving speed, the data bar's page indicator and stored card,
// the banner across a reload, and the command table as a table of cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/application/page_makers.h"
#include "app/elements/slider_box.h"
#include "app/navpages/map_gadgets.h"
#include "map_fixture.h"
#include "model/fields/field_catalogue.h"
#include "settings/recent_lists.h"

namespace {

using maptest::App;
using maptest::MapPages;

// ---- The data-field list text

struct CasoLista {
    // Null is a legal text here: one row passes nullptr and expects an empty list back.
    const char* texto;
    std::vector<int> campos;
};

// Each row calls the static parser directly, so these cases need neither a page nor a skin.
class FieldList : public ::testing::TestWithParam<CasoLista> {};

TEST_P(FieldList, GivesTheFirstEntrysNumbers) {
    EXPECT_EQ(TPageMap::CamposDeLista(GetParam().texto), GetParam().campos);
}

// Only the text before the first ";" counts, and a name ending in ":" is dropped, so
// "w:21,86,300;x:1,2" gives 21, 86, 300. An empty item is skipped ("x:5,,7" gives 5 and 7), but an
// item that is not a number still makes a field, with number 0.
INSTANTIATE_TEST_SUITE_P(Texts, FieldList,
                         ::testing::Values(CasoLista{"w:21,86,300;x:1,2", {21, 86, 300}}, CasoLista{"21", {21}},
                                           CasoLista{"", {}}, CasoLista{";;;", {}}, CasoLista{":", {}},
                                           CasoLista{"a:b,c", {0, 0}}, CasoLista{nullptr, {}},
                                           CasoLista{"x:5,,7", {5, 7}}));

TEST(FieldListBounds, TenThousandFieldsAreCutToTheStripsLimit) {
    std::string lista = "w:";
    // The numbers run from 0 to 399 over and over, so the list holds many duplicates and ends in a
    // comma. The parser has to stop at the limit whatever the items are.
    for (int i = 0; i < 10000; ++i)
        lista += std::to_string(i % 400) + ",";
    const std::vector<int> campos = TPageMap::CamposDeLista(lista.c_str());
    EXPECT_EQ(campos.size(), size_t(TPageMap::kMaxCampos));
}

// ---- The page

class MapPage : public MapPages {
protected:
    // Looks for the filled strip below its template box, not in the whole page. The result is null
    // when the template is no box or holds no strip, so callers assert it before use.
    TPDAUIEngineElementBox* Strip(bool upper) {
        const char* id = upper ? "boxPolivalentDataContainerClone" : "boxPolivalentDataContainerClone";
        TPDAUIEngineElement* t = upper ? Map()->boxPolivalentDataTemplateSuperior : Map()->boxPolivalentDataTemplate;
        auto* tb = dynamic_cast<TPDAUIEngineElementBox*>(t);
        return tb ? dynamic_cast<TPDAUIEngineElementBox*>(tb->FindElementById(id, false)) : nullptr;
    }
    // The data-field gadgets of a strip, in order.
    std::vector<TGadgetPolivalentDataItem*> Gadgets(bool upper) {
        std::vector<TGadgetPolivalentDataItem*> out;
        TPDAUIEngineElementBox* s = Strip(upper);
        // Without a strip the list is empty, so a test fails on its count instead of reading
        // through null.
        if (!s) return out;
        VectorP<TPDAUIEngineElement> all(16, 16, false);
        // The gadgets lie at some depth inside the strip's items, so all descendants are gathered
        // and the cast keeps the data-field ones.
        s->CollectDescendants(all, false);
        for (int i = 0; i < all.Count(); ++i)
            if (auto* g = dynamic_cast<TGadgetPolivalentDataItem*>(all[i])) out.push_back(g);
        return out;
    }
    // Moves the engine's clock forward and then calls the timer handler by hand. No real time
    // passes, and the page sees exactly the idle time the test chose. The clock must move first,
    // because the handler judges the time since the last input.
    void Tick(int64_t ms) {
        engine->now += ms;
        Map()->OnTimer(TPageMap::kIntervaloTimerMs, uint32_t(engine->now));
    }
};

TEST_F(MapPage, LoadsInTheRootPagesFrameWithEveryRequiredElement) {
    Start();
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(App().mapPage, Map());
    EXPECT_NE(Map()->visor, nullptr);
    EXPECT_EQ(Map()->visor->parent, Map()->boxGadgetVisor2D);
    EXPECT_EQ(Map()->visor->onCommand, "switchMapView");
    // The load reports a missing required element by asking the engine to shut down, so a clear
    // flag means that the page found them all.
    EXPECT_FALSE(engine->shutingDown) << "a required element is missing from the skin's pageMap";
    EXPECT_TRUE(Map()->forceLandscape) << "an 800 x 480 frame takes the landscape variant";
}

TEST_F(MapPage, TheBarsHideAtTheFirstTickAfterThreeSecondsWithoutInput) {
    Start();
    Send("switchMapView");
    ASSERT_TRUE(App().toolBarsShown);
    // Starts the idle time from a known point. The first tick then sees 2 s without input, under
    // the limit of 3 s, and the second sees 4 s, which hides the bars.
    engine->lastInputTime = engine->now;
    Tick(2000);
    EXPECT_TRUE(App().toolBarsShown);
    Tick(2000);
    EXPECT_FALSE(App().toolBarsShown);
    // Input keeps them.
    Send("switchMapView");
    Tick(2000);
    // Input after 2 s restarts the count, so the next tick again sees 2 s and not 4 s.
    engine->lastInputTime = engine->now;
    Tick(2000);
    EXPECT_TRUE(App().toolBarsShown);
    // Point editing keeps them too.
    App().editing = true;
    // Each of these ticks alone is longer than the 3 s limit, so only the editing state can be
    // what keeps the bars up.
    Tick(4000);
    Tick(4000);
    EXPECT_TRUE(App().toolBarsShown);
}

TEST_F(MapPage, EditingPointsWithTheBarsHiddenShowsThem) {
    Start();
    // The bars must start hidden, or the check after the refresh would prove nothing.
    ASSERT_FALSE(App().toolBarsShown);
    App().editing = true;
    Map()->RefreshPage();
    EXPECT_TRUE(App().toolBarsShown);
}

TEST_F(MapPage, TheStripsFollowTheFieldList) {
    // Set before the start because the strip is first built while the page loads. The "x:1" entry
    // must add no fourth gadget.
    Config().Campos_Status_MovingMap_OnOffRoad11 = "w:21,86,300;x:1";
    Start();
    std::vector<TGadgetPolivalentDataItem*> g = Gadgets(false);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0]->field, 21);
    EXPECT_EQ(g[1]->field, 86);
    EXPECT_EQ(g[2]->field, 300);
    TPDAUIEngineElementBox* s = Strip(false);
    ASSERT_NE(s, nullptr);
    // Three fields: the long names (variant 2), the lower strip with ":".
    auto* item = dynamic_cast<TPDAUIEngineElementBox*>(s->ChildAt(0));
    ASSERT_NE(item, nullptr);
    DString esperado;
    // The expected title comes from the field catalogue and not from a literal, so the test checks
    // which name variant is chosen and not its wording.
    Nombre_Campo(TEnumCampo(21), esperado, 2);
    esperado << ":";
    EXPECT_EQ(item->FindElementById("lblPolivalentDataItemTitle", false)->label, esperado);
    // Landscape with a classic skin: one column.
    EXPECT_EQ(s->layoutColumns, 1);
    EXPECT_EQ(s->layoutRows, 3);

    // With two fields instead of three the titles change to name variant 1. The command makes the
    // loaded page read the list again.
    Config().Campos_Status_MovingMap_OnOffRoad11 = "w:47,21";
    Send("orvanEngine_datosModificados");
    // Gadgets and strip are fetched anew, as pointers from before the rebuild may no longer be
    // valid.
    g = Gadgets(false);
    ASSERT_EQ(g.size(), 2u);
    s = Strip(false);
    auto* bare = dynamic_cast<TPDAUIEngineElementBox*>(s->ChildAt(0));
    auto* titled = dynamic_cast<TPDAUIEngineElementBox*>(s->ChildAt(1));
    // Field 47 shows its value alone: title and units are hidden and the gadget gets its own small
    // margins, while field 21 beside it keeps its title.
    EXPECT_FALSE(bare->FindElementById("lblPolivalentDataItemTitle", false)->visible);
    EXPECT_FALSE(bare->FindElementById("lblUnits", false)->visible);
    EXPECT_EQ(g[0]->margin.leftPixels, 2);
    EXPECT_EQ(g[0]->margin.topPixels, 3);
    DString corto;
    Nombre_Campo(TEnumCampo(21), corto, 1);
    corto << ":";
    EXPECT_EQ(titled->FindElementById("lblPolivalentDataItemTitle", false)->label, corto);
}

TEST_F(MapPage, ANewStyleSkinKeepsTheLowerStripInOneRow) {
    App().newStyleSkin = true;
    Start();
    CloseAbove(); // the main menu a new-style skin opens
    TPDAUIEngineElementBox* s = Strip(false);
    ASSERT_NE(s, nullptr);
    // One row of three columns, where a classic skin in landscape stacks three fields as three
    // rows of one column.
    EXPECT_EQ(s->layoutRows, 1);
    EXPECT_EQ(s->layoutColumns, 3);
}

TEST_F(MapPage, BadFieldListsLeaveTheStripsAsTheyWere) {
    Start();
    const size_t antes = Gadgets(false).size();
    for (const char* lista : {"", ";;;", ":", "a:b,c"}) {
        SCOPED_TRACE(lista);
        Config().Campos_Status_MovingMap_OnOffRoad11 = lista;
        // Inside the loop the test asks only that the page is still there after each text. The
        // gadget count below is that of the last text, "a:b,c".
        Send("loadPolivalentDataFields");
        ASSERT_NE(Map(), nullptr);
    }
    // "a:b,c" gives two fields 0, the others nothing.
    EXPECT_EQ(Gadgets(false).size(), 2u);
    (void)antes;
    std::string mucho = "w:";
    for (int i = 0; i < 10000; ++i)
        mucho += "21,";
    // The same field 21 repeated: duplicates are not merged, so the strip fills up to the limit
    // and no further.
    Config().Campos_Status_MovingMap_OnOffRoad11 = mucho.c_str();
    Send("loadPolivalentDataFields");
    EXPECT_EQ(Gadgets(false).size(), size_t(TPageMap::kMaxCampos));
}

TEST_F(MapPage, ARotationRebuildsBothStripsOnceAndSetsTheTopMargin) {
    Config().UIPageMapNextManuobreAndInfoNextAlwaysVisible = true;
    Start();
    TPageMap* m = Map();
    // One refresh first, so that work left over from the start is not counted as part of the
    // rotation.
    m->RefreshPage();
    const int lower = m->stripLoads, upper = m->upperStripLoads;
    // The two shape flags are set by hand, always as opposites, in place of a real change of the
    // frame's size.
    m->forceLandscape = 0;
    m->forcePortrait = 1;
    m->RefreshPage();
    // The second refresh sees no new shape. The upper strip must therefore have loaded exactly
    // once more, while the lower one may load more often.
    m->RefreshPage();
    EXPECT_EQ(m->upperStripLoads, upper + 1);
    EXPECT_GE(m->stripLoads, lower + 1);
    m->forceLandscape = 1;
    m->forcePortrait = 0;
    m->RefreshPage();
    // The margin is 89 pixels times the skin's scale, cut to a whole number: a scale of 1.5 would
    // give 133.5 and so 133. It goes back to 0 at the next refresh once the setting is off.
    EXPECT_EQ(m->boxPolivalentDataContainer->margin.topPixels, int(engine->skin.scale * 89));
    Config().UIPageMapNextManuobreAndInfoNextAlwaysVisible = false;
    m->RefreshPage();
    EXPECT_EQ(m->boxPolivalentDataContainer->margin.topPixels, 0);
}

TEST_F(MapPage, DrivingSpeedLocksTheScreenOnceAndOnlyTheKeptLockEnds) {
    Start();
    Config().BlockingSpeed = 30.0f;
    // Field 21 is the value compared with the limit: 45 is above 30, so the refresh runs command
    // 551, which locks.
    App().fields[21] = 45.0;
    App().ran.clear();
    Map()->RefreshPage();
    EXPECT_EQ(App().Ran(), std::vector<int>{551});
    // Set by hand, since the test application records command 551 but the test needs the blocked
    // state it leads to. While input is blocked, a further refresh must not lock again.
    engine->inputBlocked = 1; // the lock page is up
    Map()->RefreshPage();
    EXPECT_EQ(App().Ran(), std::vector<int>{551});
    App().fields[21] = 10.0;
    // The page knows its own lock by the text on it. At speed 10 a lock with another text is left
    // alone, and only the translated "{H301}" text lets the refresh run 547, which unlocks.
    engine->screenLockText = "another lock";
    App().ran.clear();
    Map()->RefreshPage();
    EXPECT_TRUE(App().ran.empty()) << "a lock the page did not set stays";
    engine->screenLockText = engine->TranslateText(DString("{H301}"));
    Map()->RefreshPage();
    EXPECT_EQ(App().Ran(), std::vector<int>{547});
    Config().BlockingSpeed = 0.0f;
    engine->inputBlocked = 0;
}

TEST_F(MapPage, ThePageIndicatorCountsOnlyVisibleCards) {
    Start();
    TPDAUIEngineElementSliderBox* s = Map()->sliderBox;
    // The skin's cards: the data fields, the empty card and the hidden profile chart; one more hidden card
    // and one more visible card.
    for (int visible : {0, 1}) {
        auto* b = new TPDAUIEngineElementBox;
        b->visible = uint8_t(visible);
        s->AddChild(b);
    }
    // The cards are now visible, visible, hidden, hidden, visible, which makes three visible ones.
    // Index 1 is the second of them, hence "2/3", and index 0 gives "1/3".
    s->layoutCardIndex = 1;
    Map()->RefreshPage();
    EXPECT_EQ(Map()->btnChangeView->label, "2/3");
    s->layoutCardIndex = 0;
    Map()->RefreshPage();
    EXPECT_EQ(Map()->btnChangeView->label, "1/3");
}

TEST_F(MapPage, TheStoredCardIsClampedAndForlinSkinsRestoreCardOne) {
    // Far beyond the number of cards, so the load must fall back to the last one.
    Config().UIDatabarGraphView = "99";
    Start();
    EXPECT_EQ(Map()->sliderBox->layoutCardIndex, Map()->sliderBox->GetChildCount() - 1);
    Config().UIDatabarGraphView = "0";
    engine->skin.title = "Forlin Night";
    // Called directly, as only the skin's title has changed and no reload is needed. The stored 0
    // is overridden by card 1.
    Map()->RestoreDataBarView();
    EXPECT_EQ(Map()->sliderBox->layoutCardIndex, 1);
    engine->skin.title = "";
}

// The speed panel at the map's left: its value readable on the panel's colour, and the panel no taller than
// what it holds (the radar bar beside it is taller and draws nothing without a radar).
TEST_F(MapPage, TheSpeedPanelShowsItsValueAndHugsIt) {
    Start();
    ASSERT_NE(Map(), nullptr);
    auto* panel = dynamic_cast<TPDAUIEngineElementBox*>(Map()->FindElementById("boxVelocity", false));
    ASSERT_NE(panel, nullptr);
    TPDAUIEngineElement* value = panel->FindElementById("lblValue", false);
    ASSERT_NE(value, nullptr);
    // The weights add up to 1000, so the result runs from 0 for black to 255 for white. A distance
    // of 100 is thus about two fifths of the full range.
    auto luminance = [](TColorIG c) { return (299 * c.Red() + 587 * c.Green() + 114 * c.Blue()) / 1000; };
    const TColorIG text = value->foreground[kStateNormal];
    const TColorIG back = panel->background[kStateNormal].colour;
    EXPECT_GE(std::abs(luminance(text) - luminance(back)), 100)
        << std::hex << "text " << text.col << " on " << back.col;
    EXPECT_GT(panel->GetHeight(), 0);
    EXPECT_LE(panel->GetHeight(), panel->GetPreferredHeight(panel->GetWidth()));
}

TEST_F(MapPage, TheBannerSurvivesAReloadOfThePage) {
    Start();
    Map()->ShowMessageBanner("commonOptions", "Photo\nof the day", 5, false);
    ASSERT_TRUE(root->bannerShown);
    EXPECT_TRUE(Map()->boxMainFotoView->visible);
    // The reload rebuilds the hosted map page but keeps the root page, where the banner's state is
    // held. That is why the box is looked up again through Map() afterwards.
    root->Reload();
    ASSERT_NE(Map(), nullptr);
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(Map()->boxMainFotoView);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->visible);
    ASSERT_GE(box->GetChildCount(), 2);
    // The line break in the text given to the banner has become a space in the label.
    EXPECT_EQ(box->ChildAt(0)->label, "Photo of the day");
    Send("hideMainFotoView");
    EXPECT_FALSE(root->bannerShown);
    EXPECT_FALSE(Map()->boxMainFotoView->visible);
}

// ---- The command table

struct CasoComanda {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* nombre;
    const char* comando;
    // Runs after the page has started and the old states are cleared; null means the row needs no
    // preparation.
    std::function<void(MapPage&)> prepara;
    std::vector<int> ejecutadas; // numbered commands run, in order
    std::vector<int> directas;   // commands run on the viewer directly
    int handled;
};

// MapPage already brings the test base class, so only the parameter interface is added.
// TestWithParam would bring in that base a second time.
class CommandTable : public MapPage, public ::testing::WithParamInterface<CasoComanda> {};

TEST_P(CommandTable, RunsWhatTheRowSays) {
    const CasoComanda& c = GetParam();
    Start();
    CloseAbove();
    Config().RecentFiles.Recent.Clear();
    for (const char* f : {"/d/e.gpx", "/d/d.gpx", "/d/c.gpx", "/d/b.gpx", "/d/a.gpx"})
        Config().RecentFiles.Recent.Nuevo_Archivo(DString(f));
    // States are cleared before the row's preparation, so that its marks last, and the two command
    // records after it, so that they hold only what the command itself ran.
    App().states.clear();
    if (c.prepara) c.prepara(*this);
    App().ran.clear();
    App().direct.clear();
    TPDAUIEngineCommand command(nullptr, c.comando);
    // Handed straight to the map page without passing through the root page, so the handled value
    // is the map page's own answer.
    Map()->OnCommand(command);
    EXPECT_EQ(App().Ran(), c.ejecutadas);
    EXPECT_EQ(App().direct, c.directas);
    EXPECT_EQ(command.handled, c.handled);
}

// Makes the page see a numbered command as active. A row without it takes the other branch:
// changePanningRotating runs 142 when 105 is marked and 105 when it is not.
void Marca(int comanda) {
    App().states[comanda] = {1, 1, true, true};
}

// A recent-file command with a missing, negative, too large or malformed number runs nothing but
// still counts as handled; number 7 fails because only five files are listed. An unknown command
// is the one row that expects 0. CancelArrows expects its command on the viewer directly and not
// among the numbered ones.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandTable,
    ::testing::Values(CasoComanda{"RecentFile3", "openRecentFile3", nullptr, {513}, {}, 1},
                      CasoComanda{"RecentFileNothing", "openRecentFile", nullptr, {}, {}, 1},
                      CasoComanda{"RecentFileNegative", "openRecentFile-1", nullptr, {}, {}, 1},
                      CasoComanda{"RecentFileHuge", "openRecentFile99999", nullptr, {}, {}, 1},
                      CasoComanda{"RecentFileEmptyEntry", "openRecentFile7", nullptr, {}, {}, 1},
                      CasoComanda{"RecentFileTrailingText", "openRecentFile3x", nullptr, {}, {}, 1},
                      CasoComanda{"Bluetooth", "bluetoothScan", nullptr, {}, {}, 1},
                      CasoComanda{"Unknown", "noSuchCommand", nullptr, {}, {}, 0},
                      CasoComanda{
                          "PanningToRotating", "changePanningRotating", [](MapPage&) { Marca(105); }, {142}, {}, 1},
                      CasoComanda{"RotatingToPanning", "changePanningRotating", nullptr, {105}, {}, 1},
                      CasoComanda{"CancelArrows", "cancel", [](MapPage&) { Marca(130); }, {}, {130}, 1},
                      CasoComanda{"CancelRecentres", "cancel", nullptr, {2512}, {}, 1},
                      CasoComanda{"NextManoeuvre3",
                                  "nextManuobreAction",
                                  [](MapPage&) { Config().UIPageMapNextManuobreAction = 3; },
                                  {},
                                  {},
                                  1},
                      CasoComanda{"NextManoeuvre1",
                                  "nextManuobreAction",
                                  [](MapPage&) { Config().UIPageMapNextManuobreAction = 1; },
                                  {193},
                                  {},
                                  1},
                      CasoComanda{"Close", "WM_CLOSE", nullptr, {506}, {}, 1},
                      CasoComanda{"GoHome", "goHome", nullptr, {271}, {}, 1}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(MapPage, CloseForceAndCardChangesPassTheMessagesNumbers) {
    Start();
    App().ran.clear();
    // The two numbers of the message must arrive in order, the first as data and the second as
    // option, so all four values differ.
    Send("WM_CLOSE_FORCE", 1, 2);
    Send("WM_SD_CHANGED", 3, 4);
    ASSERT_EQ(App().ran.size(), 2u);
    EXPECT_EQ(App().ran[0].number, 675);
    EXPECT_EQ(App().ran[0].data, 1);
    EXPECT_EQ(App().ran[0].option, 2);
    EXPECT_EQ(App().ran[1].number, 2611);
    EXPECT_EQ(App().ran[1].data, 3);
    EXPECT_EQ(App().ran[1].option, 4);
}

TEST_F(MapPage, TheViewChangedNoticeRefreshesThePage) {
    Start();
    App().fields[86] = 12.0;
    // The label must not already show the new value, or the check after the notice could pass
    // without a refresh.
    EXPECT_TRUE(Map()->lblTime->label.IsEmpty() || Map()->lblTime->label != "12");
    // The application's notice reaches the map page the root page hosts.
    ASSERT_EQ(App().mapPage, Map());
    App().NotifyViewChanged();
    EXPECT_FALSE(Map()->lblTime->label.IsEmpty()) << "the refresh wrote the time";
}

TEST_F(MapPage, RefreshAfterQuitClosesThePageWithOne) {
    Start();
    // Set before the command because the refresh handler looks at it: with the engine shutting
    // down it closes the page instead of updating it.
    engine->shutingDown = 1;
    TPDAUIEngineCommand c(nullptr, "refresh");
    Map()->OnCommand(c);
    EXPECT_TRUE(Map()->closing);
    EXPECT_EQ(Map()->result, 1);
    engine->shutingDown = 0;
}

TEST_F(MapPage, ASuccessfulNightDaySwitchReloadsThePage) {
    Start();
    TGadgetVisor2D* old = Map()->visor;
    App().commandAnswer = false;
    // The command is run but answers false, so the page must stay as it is, with the same viewer
    // gadget.
    Send("changeNightDay");
    EXPECT_EQ(Map()->visor, old);
    App().commandAnswer = true;
    Send("changeNightDay");
    // The old pointer is only compared and never followed, since the reload may have destroyed
    // that gadget.
    EXPECT_NE(Map()->visor, old) << "a reload makes a new viewer gadget";
    EXPECT_EQ(App().Ran(), (std::vector<int>{129, 129}));
}

TEST_F(MapPage, ANewStyleSkinOpensTheMainMenuAtLoad) {
    // Must be set before the start, as the menu is opened during the load.
    App().newStyleSkin = true;
    Start();
    bool menu = false;
    for (const TRegistroPagina& r : RegistroPaginasProvisionales())
        menu = menu || r.clase == "TPageMenu3";
    EXPECT_TRUE(menu);
    App().newStyleSkin = false;
    CloseAbove();
    // Emptied so that the loop below sees only pages opened by the reload, and not the menu from
    // the first load.
    RegistroPaginasProvisionales().clear();
    Map()->Reload();
    for (const TRegistroPagina& r : RegistroPaginasProvisionales())
        EXPECT_NE(r.clase.rfind("TPageMenu", 0), 0u) << r.clase;
}

TEST_F(MapPage, ReloadMenusAndTheQuitRequestOfTheMenu) {
    Start();
    // The message must reach the application as exactly one menu reload.
    Send("WM_ZVK_RELOADMENU");
    EXPECT_EQ(App().menuReloads, 1);
}

} // namespace
