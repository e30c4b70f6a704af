// The application's settings pages in the program's own skin: the transparency page's percent and stored
// scale, the UI engine status report, the key assignment page over the keys manager, the tool bar buttons
// page over the tool bar's command list, and the skin chooser over packs the skin compiler made. Saves go
// to the test's application-data folder; a save made to fail (its file name taken by a folder) must keep the
// page open with the user's choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/application/page_keys_selector.h"
#include "app/application/page_skin_manager.h"
#include "app/application/page_toolbar_buttons.h"
#include "app/application/page_transp_opacity.h"
#include "app/application/page_ui_engine_status.h"
#include "app/elements/check_box.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/track_bar.h"
#include "app/uiengine/core/skin_compiler.h"
#include "app/uiengine/input/keys_manager.h"
#include "base/known_folders.h"
#include "base/pack_writer.h"
#include "base/vectors.h"
#include "facade/command_lists.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/elements/element.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/golden_image.h"
#include "tests/app/application/app_pages_fixture.h"
#include "tests/app/elements/widget_fixture.h"

namespace fs = std::filesystem;

namespace {

// An element whose transparency field holds a stored value, or refuses with an error.
class ElementoTransparente : public apppagestest::CampoPrueba {
public:
    // The tests steer this element through members of its base: valor is what the page reads,
    // escritos collects the writes as pairs of field id and stored value, a text in fallo refuses
    // the write, and comanda is the command run for the field.
    ElementoTransparente() : CampoPrueba(0, "") {}
};

// The application-data path of a file name.
std::string RutaDatos(const char* name) {
    // Set_Path_AppData rewrites f in place, so the result follows the application-data folder set
    // for the process at the time of the call.
    TStringNomFitx f(name);
    TCarpetasConocidas::Set_Path_AppData(f);
    return f.c_str();
}

// Takes the file's name with a folder, so that writing it fails; gives it back when it goes.
struct BloqueoFichero {
    // A file already standing under the name is removed first, since create_directories cannot
    // make a folder where a regular file is.
    explicit BloqueoFichero(const char* name) : path(RutaDatos(name)) {
        std::error_code ec;
        fs::remove_all(path, ec);
        // The inner folder "x" keeps the blocking folder from being empty, so a plain remove of
        // the name before writing cannot clear the way either.
        fs::create_directories(fs::path(path) / "x", ec);
    }
    // Runs at the end of the test that declares the lock, so later tests can save under the same
    // name again. The error_code form keeps a failed removal from throwing out of the destructor.
    ~BloqueoFichero() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// Base of the fixtures below. It starts a test with no key definitions and a sound count of zero,
// and routes the engine's sounds into that counter, so that a test can tell a click by the
// difference before and after a command.
class SettingsPages : public apppagestest::AppPages {
protected:
    void SetUp() override {
        AppPages::SetUp();
        // The key tests address definitions by index from 0, so definitions left from elsewhere
        // would shift their rows.
        engine->keysManager.definitions.Vacia();
        Sonidos() = 0;
        // The lambda captures nothing; it reaches the counter through the static Sonidos(), and
        // the sound's name is ignored, so a click counts the same as another sound.
        engine->playSoundHook = [](TPDAUIEngineApplication*, const DString&, int) { ++Sonidos(); };
    }
    void TearDown() override {
        engine->keysManager.definitions.Vacia();
        Executor::TearDown();
    }
    // The counter is a function-local static and so outlives a single test, which is why SetUp
    // sets it back to 0. The returned reference lets the same function serve for reading,
    // resetting and counting.
    static int& Sonidos() {
        static int n = 0;
        return n;
    }
    // Looks at the top page alone: a message box covered by another page answers false.
    bool MessageBoxOnTop() { return EsPaginaDeClase(engine->TopPage(), "TPageMessageBox"); }
    // Registers the font under the name "arial" for the frame tests, whose pictures depend on the
    // glyphs drawn. The assertion needs a void function, hence no return value.
    void LoadFont() {
        ASSERT_TRUE(
            engine->fontManager.RegisterFontFile(widgettest::kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial"));
    }
};

// ---- Transparency

TEST_F(SettingsPages, TransparencyStoredScaleOfAPercent) {
    // The stored scale runs from 0 to 255 and the expected values are cut to whole numbers: 50 %
    // is 127.5, stored as 127, and inverted it is 255 - 127 = 128. The way back has to round,
    // because 127 * 100 / 255 is 49.8 and 50 is wanted.
    const struct {
        int percent;
        bool inverted;
        int stored;
    } cases[] = {{50, false, 127}, {50, true, 128}, {0, false, 0}, {0, true, 255}, {100, false, 255}, {100, true, 0}};
    for (const auto& c : cases) {
        // A row is checked in both directions, so a percent that is stored and read again comes
        // back unchanged.
        EXPECT_EQ(TPageTranspOpacity::ValorGuardado(c.percent, c.inverted), c.stored) << c.percent << c.inverted;
        EXPECT_EQ(TPageTranspOpacity::PorCientoDe(c.stored, c.inverted), c.percent) << c.stored << c.inverted;
    }
}

TEST_F(SettingsPages, TransparencyOpensFromThePropertyCommandAndStoresInverted) {
    ElementoTransparente elemento;
    elemento.valor = 128; // 50 % opacity, inverted
    // The command carries the field id 855 and, as an integer, the element's address. The element
    // is a local of this test and has to stay alive while the page reads and writes it.
    executor_test::App().ExecuteCommandById(4703, nullptr, -1.0, nullptr, 855, 1, nullptr,
                                            reinterpret_cast<intptr_t>(&elemento));
    auto* page = dynamic_cast<TPageTranspOpacity*>(engine->TopPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->inverted);
    // The stored 128 is turned round first, 255 - 128 = 127, and 127 of 255 rounds to 50 %.
    EXPECT_EQ(page->Value(), 50);
    EXPECT_STREQ(page->TransparencyPercent->label.c_str(), "50 %");
    page->tkbTrackBar->value = 50;
    // Writing the slider's value is a plain assignment, so the notice that it changed is sent by
    // hand; the page stores the value in answer to it.
    Send(page, "trackBarValueChanged");
    ASSERT_FALSE(elemento.escritos.empty());
    // The pair holds the field id and the stored number: 50 % gives 127, which the inverted scale
    // turns into 128. Opening and storing without a move therefore leaves the element's value as
    // it was.
    EXPECT_EQ(elemento.escritos.back(), (std::pair<int, int>{855, 128}));
}

TEST_F(SettingsPages, TransparencyLessAndMoreStopAtTheEnds) {
    // One step is 2 percent. From 2 "less" lands exactly on 0, while from 99 "more" would give 101
    // and is held at 100. At an end the button leading further is disabled and the other one stays
    // usable.
    const struct {
        int start;
        const char* command;
        int result;
        bool lessEnabled, moreEnabled;
    } cases[] = {{2, "less", 0, false, true},
                 {99, "more", 100, true, false},
                 {50, "less", 48, true, true},
                 {50, "more", 52, true, true}};
    for (const auto& c : cases) {
        ElementoTransparente elemento;
        auto* page = Show(new TPageTranspOpacity(executor_test::App(), 855, &elemento, false));
        // The slider moved there first.
        page->tkbTrackBar->value = c.start;
        // Brings the page in line with the slider before the step, so that "less" and "more" count
        // from c.start and not from the value the page opened with.
        Send(page, "trackBarValueChanged");
        Send(page, c.command);
        EXPECT_EQ(page->Value(), c.result) << c.start << c.command;
        // The step has to reach the element and not just the slider: 48 % is stored as 122 (122.4
        // cut) and 52 % as 132 (132.6 cut).
        EXPECT_EQ(elemento.valor, TPageTranspOpacity::ValorGuardado(c.result, false)) << c.start;
        EXPECT_EQ(page->btnLess->enabled != 0, c.lessEnabled) << c.start << c.command;
        EXPECT_EQ(page->btnMore->enabled != 0, c.moreEnabled) << c.start << c.command;
        EXPECT_STREQ(page->TransparencyPercent->label.c_str(), (std::to_string(c.result) + " %").c_str());
    }
}

TEST_F(SettingsPages, TransparencyFailingSettingShowsTheErrorAndKeepsTheSlider) {
    ElementoTransparente elemento;
    // With this text set the element refuses the write; the page then has to show a message box,
    // and the element's value stays at 0.
    elemento.fallo = "This layer cannot be made transparent";
    elemento.comanda = 3210;
    auto* page = Show(new TPageTranspOpacity(executor_test::App(), 855, &elemento, false));
    page->tkbTrackBar->value = 70;
    Send(page, "trackBarValueChanged");
    // The slider is not moved back after the refusal: the page shows 70 while the element still
    // holds 0, as checked below.
    EXPECT_EQ(page->Value(), 70);
    EXPECT_TRUE(MessageBoxOnTop());
    EXPECT_EQ(elemento.valor, 0);
    // The field's command still runs.
    ASSERT_FALSE(executor_test::App().viewerCalls.empty());
    EXPECT_EQ(executor_test::App().viewerCalls.back().command, 3210);
}

// ---- UI engine status

TEST_F(SettingsPages, StatusReportHasItsSectionsAndTheRootPageCountsTheMapPage) {
    executor_test::PaginaEco mapa("pageMap");
    mapa.resources.SetEngine(engine);
    ASSERT_NE(mapa.resources.GetBitmap("commonCancel"), nullptr);
    // The application outlives this test and mapa does not, so the pointer is taken back to null
    // at the end.
    executor_test::App().mapPage = &mapa;
    TPageUIEngineStatus page(executor_test::App());
    const std::string r = page.Report().c_str();
    // The headings must come in this order, each search starting one character after the last hit.
    // Stepping by one and not by the heading's length lets the newline that ends one heading also
    // begin the next, as it would with an empty section.
    size_t at = 0;
    for (const char* heading : {"PDAUIEngine\n", "\nPAGES\n", "\nSKIN\n", "\nCAPABILITIES\n", "\nPATHS\n"}) {
        const size_t found = r.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading;
        at = found + 1;
    }
    EXPECT_EQ(r.compare(0, 12, "PDAUIEngine\n"), 0);
    // The 7 is the length of "\nPAGES\n". The cut runs from behind that heading to the newline in
    // front of SKIN, so it keeps the line end of the last page line.
    const std::string pages = r.substr(r.find("\nPAGES\n") + 7, r.find("\nSKIN\n") - r.find("\nPAGES\n") - 7);
    // The map page gets no line of its own: the expected root line adds one resource, the bitmap
    // loaded above, and the map page's bytes to the root's figures.
    const std::string raiz = "* pagemain: " + std::to_string(root->resources.ResourceCount() + 1) + " res (" +
                             std::to_string(root->resources.MemoryUsed() + mapa.resources.MemoryUsed()) + " bytes)\n";
    // The compare is on the whole section, so an extra line fails too. The status page is a local
    // object that was not shown, and so it is not among the pages listed.
    EXPECT_EQ(pages, "* resources: " + std::to_string(engine->resources.ResourceCount()) + " res (" +
                         std::to_string(engine->resources.MemoryUsed()) + " bytes)\n" + raiz);
    EXPECT_NE(r.find("* width: 800\n"), std::string::npos);
    EXPECT_NE(r.find("* requiredVersion: 440\n"), std::string::npos);
    EXPECT_NE(r.find("* HasHardwareKeyboard: "), std::string::npos);
    EXPECT_NE(r.find("* skinsPath: " + std::string(ORVAN_DATA_DIR) + "/symbols/skins\n"), std::string::npos);
    executor_test::App().mapPage = nullptr;
}

TEST_F(SettingsPages, StatusReportIsBuiltOnceAtLoad) {
    auto* page = Show(new TPageUIEngineStatus(executor_test::App()));
    ASSERT_NE(page->lblMessage, nullptr);
    const std::string before = page->lblMessage->label.c_str();
    // Here the status page is shown, so it has a line of its own in the report, under its name in
    // lower case.
    EXPECT_NE(before.find("* pageuienginestatus: "), std::string::npos);
    // A further page and a new skin title would both change a report built now. The second "load"
    // must leave the text alone, which shows that the report is a picture of the moment the page
    // was first loaded.
    Empuja("pageOther");
    engine->skin.title = "Changed";
    Send(page, "load");
    EXPECT_EQ(before, page->lblMessage->label.c_str());
    Send(page, "cancel");
    EXPECT_TRUE(page->closing);
}

// ---- Key assignment

class KeysPage : public SettingsPages {
protected:
    // Picks the commands for the tests out of the real offer, so that no fixed numbers are needed:
    // the first repeating one, the first that does not repeat, and the first of the latter from
    // 1000 up. Zero stands for not found.
    void SetUp() override {
        SettingsPages::SetUp();
        VectorS<int> lista(10, 10);
        Set_Comandas_Disponibles_ToolBar_Sarvik_1(lista);
        for (int i = 0; i < lista.Count(); ++i) {
            const int c = *lista[i];
            // The -1 in the offer is the no-command entry; it is no command and must not be taken
            // as one of the samples.
            if (c == -1) continue;
            if (ComandaRepetitiva(c)) {
                if (!repetitiva) repetitiva = c;
            } else {
                if (!simple) simple = c;
                // Unlike the other two, cuatro may stay 0: the one test that needs it skips itself
                // then.
                if (c >= 1000 && !cuatro) cuatro = c;
            }
        }
        ASSERT_NE(repetitiva, 0) << "the offer holds a repeating command";
        ASSERT_NE(simple, 0);
        // A key file saved by an earlier test would still be there, and one test checks that no
        // file was written.
        fs::remove(RutaDatos(TPageKeysSelector::kFicheroTeclas));
    }
    // Adds a definition behind those already there. Rows follow that order but leave out
    // definitions that are not editable, so with a hidden one in between, a row's number falls
    // behind its definition's index.
    void Define(int key, int when, const char* title, const std::string& command, bool editable = true) {
        TPDAUIEngineKeysManager::TKeyDefinition d;
        d.key = key;
        d.when = when;
        d.title = title;
        d.command = command.c_str();
        d.editable = editable;
        engine->keysManager.definitions.Inserta(&d);
    }
    // The form in which a definition stores a command: Comanda(4703) gives "OrvanEngCommand:4703".
    // Other texts are allowed in a definition but match no entry of the offer.
    static std::string Comanda(int c) { return "OrvanEngCommand:" + std::to_string(c); }
    // The index of the offered command in a row's combo box.
    int Indice(TPageKeysSelector* page, int command) {
        for (size_t i = 0; i < page->offered.size(); ++i)
            if (page->offered[i] == command) return int(i);
        // Also what a combo box reports with nothing selected, so a command that is not offered
        // compares equal to an empty selection. It is not to be confused with the command -1,
        // which is an entry with an index of its own.
        return -1;
    }
    // Acts as the user does in a row's list: the selection is set first, then the page is told,
    // with the combo box as sender so that it can tell which row changed.
    void Elige(TPageKeysSelector* page, size_t row, int command) {
        page->combos[row]->SetSelectedIndex(Indice(page, command));
        Send(page, "comboBoxValueChanged", page->combos[row]);
    }
    std::string Mostrado(TPageKeysSelector* page, size_t row) { return page->combos[row]->value.c_str(); }
    int repetitiva = 0, simple = 0, cuatro = 0;
};

// Four definitions make three rows: the one marked not editable is left out, so row 2 belongs to
// the fourth definition.
TEST_F(KeysPage, RowsShowTheCommandsOfEditableDefinitions) {
    Define(100, TPDAUIEngineKeysManager::kWhenShortPressed, "Key A short", "");
    Define(100, TPDAUIEngineKeysManager::kWhenPressed, "Key A pressed", Comanda(repetitiva));
    Define(101, TPDAUIEngineKeysManager::kWhenUnpress, "Hidden", Comanda(simple), false);
    Define(102, TPDAUIEngineKeysManager::kWhenUnpress, "Key C", "Other text");
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    ASSERT_EQ(page->combos.size(), 3u);
    // The empty command: the italic no-command text, the -1 entry selected.
    EXPECT_EQ(Mostrado(page, 0), std::string(page->NoCommandText().c_str()));
    EXPECT_NE(Mostrado(page, 0).find("\\i;"), std::string::npos);
    EXPECT_EQ(page->combos[0]->GetSelectedIndex(), Indice(page, -1));
    DString nombre;
    NomComanda(repetitiva, nombre, nullptr);
    EXPECT_STREQ(page->combos[1]->value.c_str(), nombre.c_str());
    EXPECT_EQ(page->combos[1]->GetSelectedIndex(), Indice(page, repetitiva));
    EXPECT_EQ(Mostrado(page, 2), "Other text");
    // A text that names no offered command is shown as it stands with nothing selected, so the row
    // does not pretend to a choice.
    EXPECT_EQ(page->combos[2]->GetSelectedIndex(), -1);
    // The combo box carries the key's number, which ties together the rows of one key; rows 0 and
    // 1 both belong to key 100.
    EXPECT_EQ(page->combos[0]->tagValue, 100);
    EXPECT_EQ(page->combos[2]->tagValue, 102);
    // The last word of the title gives way to a text code where it tells how the key is pressed:
    // "Key A short" becomes "Key A {H443}:". "Key C" has no such word and only gains the colon.
    EXPECT_STREQ(page->labels[0]->label.c_str(), "Key A {H443}:");
    EXPECT_STREQ(page->labels[1]->label.c_str(), "Key A {H613}:");
    EXPECT_STREQ(page->labels[2]->label.c_str(), "Key C:");
    // Held down: only the -1 entry and repeating commands are offered.
    for (int i = 0; i < page->combos[1]->list->items.Count(); ++i) {
        const auto* item = page->combos[1]->list->items[i];
        // An item's id is its index in offered, not the command itself, so the command has to be
        // looked up.
        const int c = page->offered[size_t(item->id)];
        EXPECT_EQ(item->visible && item->enabled, c == -1 || ComandaRepetitiva(c)) << c;
    }
    // Nothing was chosen yet, so there is nothing to confirm.
    EXPECT_FALSE(page->btnOk->enabled);
}

// A key held down with a repeating command leaves no room for its short or long press. The page
// shows this by disabling the key's other rows, label and combo box alike, while rows of other
// keys stay as they are.
TEST_F(KeysPage, ARepeatingHeldCommandDisablesTheKeysOtherDefinitions) {
    Define(100, TPDAUIEngineKeysManager::kWhenShortPressed, "Key A short", Comanda(simple));
    Define(100, TPDAUIEngineKeysManager::kWhenLongPressed, "Key A long", "");
    Define(100, TPDAUIEngineKeysManager::kWhenPressed, "Key A pressed", "");
    Define(101, TPDAUIEngineKeysManager::kWhenShortPressed, "Key B short", Comanda(simple));
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    ASSERT_EQ(page->combos.size(), 4u);
    // Row 2 is the held definition of key 100; rows 0 and 1 share its key and row 3 does not.
    Elige(page, 2, repetitiva);
    EXPECT_TRUE(page->btnOk->enabled);
    EXPECT_FALSE(page->combos[0]->enabled);
    EXPECT_FALSE(page->labels[0]->enabled);
    EXPECT_FALSE(page->combos[1]->enabled);
    EXPECT_TRUE(page->combos[2]->enabled);
    EXPECT_TRUE(page->combos[3]->enabled) << "another key";
    // The no-command entry on the held definition enables them again.
    Elige(page, 2, -1);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(page->combos[i]->enabled) << i;
    // Unless another definition of the key still repeats.
    Elige(page, 1, repetitiva);
    Elige(page, 2, repetitiva);
    Elige(page, 2, -1);
    // Row 1 is now the one that repeats: it stays usable and keeps rows 0 and 2 disabled, although
    // the last choice was made in row 2.
    EXPECT_FALSE(page->combos[0]->enabled);
    EXPECT_FALSE(page->combos[2]->enabled);
    EXPECT_TRUE(page->combos[1]->enabled);
}

// Follows the choices all the way: from the combo boxes into the manager's definitions, from there
// into the file, and from the file back through the manager's own reader.
TEST_F(KeysPage, OkStoresTheChoicesSavesThemAndTheManagerReadsThemBack) {
    Define(100, TPDAUIEngineKeysManager::kWhenShortPressed, "Key A short", Comanda(simple));
    Define(101, TPDAUIEngineKeysManager::kWhenShortPressed, "Key B short", "");
    // This definition has no row on the page, yet it has to be in the saved file, or saving would
    // lose it.
    Define(102, TPDAUIEngineKeysManager::kWhenUnpress, "Fixed", Comanda(simple), false);
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    Elige(page, 0, -1);
    Elige(page, 1, repetitiva);
    Send(page, "ok");
    EXPECT_TRUE(page->closing);
    EXPECT_EQ(page->result, 1);
    EXPECT_STREQ(engine->keysManager.definitions[0]->command.c_str(), "");
    EXPECT_STREQ(engine->keysManager.definitions[1]->command.c_str(), Comanda(repetitiva).c_str());
    // The root page hears of the change, so other parts of the program can react to it.
    EXPECT_NE(std::find(root->received.begin(), root->received.end(), "orvanEngine_datosModificados"),
              root->received.end())
        << "the data-modified notice";
    // Read back by the keys manager.
    engine->keysManager.definitions.Vacia();
    ASSERT_TRUE(engine->keysManager.LoadKeysDefinitions(RutaDatos(TPageKeysSelector::kFicheroTeclas).c_str()));
    // All three come back, the one that is not editable included.
    ASSERT_EQ(engine->keysManager.definitions.Count(), 3);
    EXPECT_STREQ(engine->keysManager.definitions[0]->command.c_str(), "");
    EXPECT_STREQ(engine->keysManager.definitions[1]->command.c_str(), Comanda(repetitiva).c_str());
    EXPECT_STREQ(engine->keysManager.definitions[2]->command.c_str(), Comanda(simple).c_str());
}

TEST_F(KeysPage, AFiveDigitCommandShowsUnderItsFirstFour) {
    if (!cuatro) GTEST_SKIP() << "no four-digit command offered";
    // One digit is appended to a four-digit number: with 1234 the stored text would end in 12347,
    // and the row must show the name of 1234.
    Define(100, TPDAUIEngineKeysManager::kWhenUnpress, "Key A", Comanda(cuatro) + "7");
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    DString nombre;
    NomComanda(cuatro, nombre, nullptr);
    EXPECT_STREQ(page->combos[0]->value.c_str(), nombre.c_str());
}

TEST_F(KeysPage, CancelClosesAtOnceWithoutAChangeAndAsksAfterOne) {
    Define(100, TPDAUIEngineKeysManager::kWhenUnpress, "Key A", Comanda(simple));
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    // Opening the list and keeping the same command is no change.
    Send(page, "comboBoxValueChanged", page->combos[0]);
    Send(page, "cancel");
    EXPECT_TRUE(page->closing);
    EXPECT_EQ(page->result, 0);
    Tick();

    page = Show(new TPageKeysSelector(executor_test::App()));
    Elige(page, 0, -1);
    Send(page, "cancel");
    // After a change the page stays open until the question is answered.
    EXPECT_FALSE(page->closing);
    ASSERT_TRUE(MessageBoxOnTop());
    // Kept because the answer is delivered with the message box as its sender.
    TPDAUIEngineElementPage* box = engine->TopPage();
    // The message box (its maker belongs to the dialog pages: here the placeholder records it).
    const TRegistroPagina& r = Ultima();
    EXPECT_EQ(r.clase, "TPageMessageBox");
    EXPECT_EQ(Int(r, 0), 3) << "a yes/no question";
    EXPECT_EQ(Txt(r, 1), "{E318}");
    // Answer 7 keeps the page open with its choices; answer 6, sent next, closes it with result 0.
    Send(page, "showCancelAdviceEnd", box, 7);
    EXPECT_FALSE(page->closing);
    Send(page, "showCancelAdviceEnd", box, 6);
    EXPECT_TRUE(page->closing);
    EXPECT_EQ(page->result, 0);
    // The choice lived in the combo box alone: without "ok" the definition keeps its command.
    EXPECT_STREQ(engine->keysManager.definitions[0]->command.c_str(), Comanda(simple).c_str());
}

TEST_F(KeysPage, AFailedSaveKeepsThePageOpenWithTheChoices) {
    Define(100, TPDAUIEngineKeysManager::kWhenUnpress, "Key A", Comanda(simple));
    // Set up before "ok" and held until the test ends, so the save meets a folder where its file
    // should go.
    BloqueoFichero bloqueo(TPageKeysSelector::kFicheroTeclas);
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    Elige(page, 0, -1);
    Send(page, "ok");
    EXPECT_FALSE(page->closing);
    EXPECT_TRUE(MessageBoxOnTop());
    EXPECT_STREQ(page->lastError.c_str(), "{R5231}");
    // The choice must not stay in the manager when it could not be saved: the definition has its
    // former command, while the page still shows the new one and "ok" can be tried again.
    EXPECT_STREQ(engine->keysManager.definitions[0]->command.c_str(), Comanda(simple).c_str());
    EXPECT_EQ(page->combos[0]->GetSelectedIndex(), Indice(page, -1)) << "the choice is still on the page";
}

TEST_F(KeysPage, DefinitionsThatChangedUnderThePageAreNotOverwritten) {
    Define(100, TPDAUIEngineKeysManager::kWhenUnpress, "Key A", Comanda(simple));
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    Elige(page, 0, -1);
    // Adds a definition while the page is open, so the rows no longer match the list they were
    // built from. Storing by position could then give a command to the wrong key; "ok" has to
    // refuse and write nothing.
    Define(99, TPDAUIEngineKeysManager::kWhenUnpress, "New key", "");
    Send(page, "ok");
    EXPECT_FALSE(page->closing);
    EXPECT_TRUE(MessageBoxOnTop());
    EXPECT_STREQ(page->lastError.c_str(), "{R5232}");
    EXPECT_FALSE(fs::exists(RutaDatos(TPageKeysSelector::kFicheroTeclas)));
    EXPECT_STREQ(engine->keysManager.definitions[0]->command.c_str(), Comanda(simple).c_str());
}

// A key file of 10,000 editable definitions with commands the offer lacks: every one keeps its command.
TEST_F(KeysPage, ALargeKeyFileWithUnknownCommandsLosesNothing) {
    const std::string path = RutaDatos("big_keys.qxml");
    {
        // The stream lives in a block of its own, so it is flushed and closed before the manager
        // reads the file.
        std::ofstream f(path);
        f << "<keysDefinitions>\n";
        // The keys run from 200 to 249, so one key has 200 definitions. The commands go round in
        // threes: a number that is not offered, a text that is no command, and an empty one.
        for (int i = 0; i < 10000; ++i)
            f << "<keyDefinition key=\"" << 200 + i % 50 << "\" when=\"unpress\" command=\""
              << (i % 3 == 0   ? "OrvanEngCommand:99999"
                  : i % 3 == 1 ? "Unknown text"
                               : "")
              << "\" editable=\"true\" title=\"K" << i << "\"/>\n";
        f << "</keysDefinitions>\n";
    }
    ASSERT_TRUE(engine->keysManager.LoadKeysDefinitions(path.c_str()));
    ASSERT_EQ(engine->keysManager.definitions.Count(), 10000);
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    EXPECT_EQ(page->combos.size(), 10000u);
    // The command goes straight to the page, so it does not matter that no choice was made. The
    // save then writes definitions whose rows show no selection, and those must keep their texts.
    Send(page, "ok");
    EXPECT_TRUE(page->closing);
    engine->keysManager.definitions.Vacia();
    ASSERT_TRUE(engine->keysManager.LoadKeysDefinitions(RutaDatos(TPageKeysSelector::kFicheroTeclas).c_str()));
    ASSERT_EQ(engine->keysManager.definitions.Count(), 10000);
    EXPECT_STREQ(engine->keysManager.definitions[0]->command.c_str(), "OrvanEngCommand:99999");
    EXPECT_STREQ(engine->keysManager.definitions[1]->command.c_str(), "Unknown text");
    // 9998 leaves 2 when divided by 3, so this is one of the empty commands; indexes 0 and 1 cover
    // the other two kinds.
    EXPECT_STREQ(engine->keysManager.definitions[9998]->command.c_str(), "");
}

// ---- Tool bar buttons

class ToolbarPage : public SettingsPages {
protected:
    // The tool bar's list belongs to the program and not to the test, so it is copied here and put
    // back in TearDown. The offer is gathered into ofrecidos, from which the tests take their
    // commands.
    void SetUp() override {
        SettingsPages::SetUp();
        engine->skin.soundClick = "soundClick";
        Crea_Listas_Comandas();
        lista = ComandasToolBar();
        ASSERT_NE(lista, nullptr);
        copia = std::make_unique<TVectorComandas>(*lista);
        VectorS<int> v(10, 10);
        Set_Comandas_Disponibles_ToolBar_Sarvik_2(v);
        for (int i = 0; i < v.Count(); ++i)
            ofrecidos.push_back(*v[i]);
        // With two commands chosen this leaves rows that are not checked, which the tests look at
        // as well.
        ASSERT_GE(ofrecidos.size(), 4u);
        fs::remove(RutaDatos("SvMenuTOOLBAR.qxml"));
    }
    void TearDown() override {
        lista->Asigna(*copia);
        SettingsPages::TearDown();
    }
    // Replaces the list's content in memory; no file is written. It has to run before the page is
    // made, which takes its choice from the list.
    void Pon(const std::vector<int>& commands) {
        lista->Vacia();
        for (int c : commands)
            lista->Anyade_Comanda(c);
    }
    static TPDAUIEngineElementBox* Filas(TPageToolbarButtonsSelector* page) {
        return dynamic_cast<TPDAUIEngineElementBox*>(page->boxElements);
    }
    static TPDAUIEngineElementCheckBox* Check(TPageToolbarButtonsSelector* page, int row) {
        // The rows use the same ids for their parts, so the search is made inside one row and not
        // on the page.
        auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(Filas(page)->ChildAt(row));
        return dynamic_cast<TPDAUIEngineElementCheckBox*>(fila->FindElementById("chkElement", false));
    }
    // An arrow that is not visible is returned as well, so a test can check that it is hidden or
    // send a command from it.
    static TPDAUIEngineElement* Flecha(TPageToolbarButtonsSelector* page, int row, const char* id) {
        return dynamic_cast<TPDAUIEngineElementBox*>(Filas(page)->ChildAt(row))->FindElementById(id, false);
    }
    // The saved file read back.
    std::vector<int> Guardado() {
        // A separate list is filled from the file, so the result shows what was written and not
        // what lista holds in memory.
        TVectorComandas leida("SvMenuTOOLBAR.qxml", TVectorComandas::kVersionado);
        DString error;
        EXPECT_TRUE(leida.Lee(error)) << error.c_str();
        std::vector<int> v;
        for (int i = 0; i < leida.Count(); ++i)
            v.push_back(leida[i].command);
        return v;
    }
    TVectorComandas* lista = nullptr;
    // The list as it was before the test, put back in TearDown.
    std::unique_ptr<TVectorComandas> copia;
    std::vector<int> ofrecidos;
};

TEST_F(ToolbarPage, UnofferedAndRepeatedCommandsDisappearAndOkSavesWithoutThem) {
    const int a = ofrecidos[1], b = ofrecidos[2];
    // The second a and the 9999, which is not offered, drop out; the rest keep the order of their
    // first appearance, giving a, b.
    Pon({a, 9999, a, b});
    auto* page = Show(new TPageToolbarButtonsSelector(executor_test::App()));
    EXPECT_EQ(page->chosen, (std::vector<int>{a, b}));
    // One row for each offered command: the chosen ones first in their order, the others after
    // them.
    ASSERT_EQ(Filas(page)->GetChildCount(), int(ofrecidos.size()));
    EXPECT_TRUE(Check(page, 0)->checked);
    EXPECT_TRUE(Check(page, 1)->checked);
    EXPECT_FALSE(Check(page, 2)->checked);
    // Arrows show where a move is possible: the first chosen row has no way up, the last chosen
    // one no way down, and an unchecked row has no place in the order to move.
    EXPECT_FALSE(Flecha(page, 0, "boxMoveUp")->visible);
    EXPECT_TRUE(Flecha(page, 0, "boxMoveDown")->visible);
    EXPECT_TRUE(Flecha(page, 1, "boxMoveUp")->visible);
    EXPECT_FALSE(Flecha(page, 1, "boxMoveDown")->visible);
    EXPECT_FALSE(Flecha(page, 2, "boxMoveUp")->visible);
    Send(page, "ok");
    EXPECT_TRUE(page->closing);
    EXPECT_EQ(page->result, 1);
    EXPECT_EQ(Guardado(), (std::vector<int>{a, b}));
    // The list in memory is cleaned up too, not just the file.
    ASSERT_EQ(lista->Count(), 2);
}

TEST_F(ToolbarPage, MovesAtTheEndsChangeNothingButClickAndRebuild) {
    const int a = ofrecidos[1], b = ofrecidos[2];
    Pon({a, b});
    auto* page = Show(new TPageToolbarButtonsSelector(executor_test::App()));
    const struct {
        int row;
        const char* command;
    } cases[] = {{0, "moveUp"}, {1, "moveDown"}};
    for (const auto& c : cases) {
        const int sonidos = Sonidos();
        // A rebuilt row is a new element with a new number, so a changed number proves the rebuild
        // even though the order stayed the same.
        const int32_t antes = Filas(page)->ChildAt(0)->uniqueNumber;
        // The fifth letter tells "moveUp" from "moveDown" and so picks the arrow to send from. The
        // arrow is looked up for each send, since a rebuild replaces the rows.
        Send(page, c.command, Flecha(page, c.row, c.command[4] == 'U' ? "boxMoveUp" : "boxMoveDown"));
        engine->DispatchCommands();
        EXPECT_EQ(page->chosen, (std::vector<int>{a, b})) << c.command;
        EXPECT_EQ(Sonidos(), sonidos + 1) << c.command;
        EXPECT_NE(Filas(page)->ChildAt(0)->uniqueNumber, antes) << "rebuilt";
    }
    // A move that is possible, as a contrast: a goes down one place and the two change over.
    Send(page, "moveDown", Flecha(page, 0, "boxMoveDown"));
    engine->DispatchCommands();
    EXPECT_EQ(page->chosen, (std::vector<int>{b, a}));
}

TEST_F(ToolbarPage, CheckingACommandAppendsItAndFocusesItsNewRow) {
    const int a = ofrecidos[1];
    Pon({a});
    auto* page = Show(new TPageToolbarButtonsSelector(executor_test::App()));
    // The last unchecked row.
    const int last = Filas(page)->GetChildCount() - 1;
    TPDAUIEngineElementCheckBox* chk = Check(page, last);
    // Read before the command is dispatched: the rebuild replaces the rows, and chk may not be
    // used after it.
    const int c = chk->tagValue;
    chk->checked = 1;
    Send(page, "fieldChecked", chk);
    engine->DispatchCommands();
    EXPECT_EQ(page->chosen, (std::vector<int>{a, c}));
    // The appended command is second among the chosen ones, so its new row is row 1, far from the
    // row where it was checked. The focus follows it there.
    EXPECT_EQ(page->focused, Check(page, 1));
    EXPECT_TRUE(Check(page, 1)->checked);
    EXPECT_EQ(Check(page, 1)->tagValue, c);
    // Unchecking puts it back among the offered ones.
    Send(page, "fieldUnchecked", Check(page, 1));
    engine->DispatchCommands();
    EXPECT_EQ(page->chosen, (std::vector<int>{a}));
}

// Having no buttons is a valid choice: "ok" is accepted and the file that is written reads back as
// an empty list.
TEST_F(ToolbarPage, OkWithNothingChosenSavesAnEmptyList) {
    Pon({ofrecidos[1]});
    auto* page = Show(new TPageToolbarButtonsSelector(executor_test::App()));
    Send(page, "fieldUnchecked", Check(page, 0));
    engine->DispatchCommands();
    Send(page, "ok");
    EXPECT_TRUE(page->closing);
    EXPECT_EQ(lista->Count(), 0);
    EXPECT_TRUE(Guardado().empty());
}

TEST_F(ToolbarPage, AFailedSaveKeepsTheListAndThePageOpen) {
    const int a = ofrecidos[1], b = ofrecidos[2];
    Pon({a, b});
    BloqueoFichero bloqueo("SvMenuTOOLBAR.qxml");
    auto* page = Show(new TPageToolbarButtonsSelector(executor_test::App()));
    // Unchecks a, so the page holds b alone while the program's list still has both. After the
    // failed save the two must still differ in that way.
    Send(page, "fieldUnchecked", Check(page, 0));
    engine->DispatchCommands();
    Send(page, "ok");
    EXPECT_FALSE(page->closing);
    EXPECT_TRUE(MessageBoxOnTop());
    EXPECT_EQ(page->chosen, (std::vector<int>{b}));
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ((*lista)[0].command, a);
}

// ---- Golden frames at 480 x 272

TEST_F(KeysPage, KeyAssignmentFrame) {
    LoadFont();
    DString error;
    ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
    // The window gets its size before the page is made, and the canvas below has the same size, so
    // the page fills the picture exactly.
    engine->OnResize(0, 0, 480, 272);
    Define(100, TPDAUIEngineKeysManager::kWhenShortPressed, "Left key short", Comanda(simple));
    Define(100, TPDAUIEngineKeysManager::kWhenPressed, "Left key pressed", "");
    Define(101, TPDAUIEngineKeysManager::kWhenUnpress, "Right key", Comanda(repetitiva));
    auto* page = Show(new TPageKeysSelector(executor_test::App()));
    widgettest::Canvas canvas(480, 272);
    // The positions have to be worked out before painting, as the frame is drawn directly and not
    // through the engine's own cycle.
    page->Relayout();
    page->Paint(canvas.device.dc, 0, 0);
    goldenimage::CompruebaDorada("settings_keys", canvas.device);
}

TEST_F(ToolbarPage, ToolbarButtonsFrame) {
    LoadFont();
    DString error;
    ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
    engine->OnResize(0, 0, 480, 272);
    // Two chosen commands bring checked rows with arrows and unchecked rows into one picture.
    Pon({ofrecidos[1], ofrecidos[2]});
    auto* page = Show(new TPageToolbarButtonsSelector(executor_test::App()));
    widgettest::Canvas canvas(480, 272);
    page->Relayout();
    page->Paint(canvas.device.dc, 0, 0);
    goldenimage::CompruebaDorada("settings_toolbar", canvas.device);
}

// ---- Skin chooser over compiled packs (the application registers the reader of pack members)

class SkinChooser : public SettingsPages {
protected:
    // Gives a test a skins folder of its own with two skins, each as a folder and as a compiled
    // pack, and "default.qskin" in use. Working on a copy lets the tests add and delete packs
    // without touching the build's data.
    void SetUp() override {
        SettingsPages::SetUp();
        carpeta = test_support::ProcessTempFolder().MakeFolder("skins");
        std::error_code ec;
        // The folder is the same for the tests of a process, so packs left by the one before are
        // cleared first.
        fs::remove_all(carpeta, ec);
        fs::create_directories(carpeta);
        const fs::path origen = fs::path(ORVAN_DATA_DIR) / "symbols" / "skins";
        for (const char* s : {"default", "night"})
            fs::copy(origen / s, fs::path(carpeta) / s, fs::copy_options::recursive);
        engine->skinsPath = carpeta.c_str();
        // The plain names are set for the compile step, which works on the folders; afterwards the
        // name changes to the pack's.
        engine->skin.name = "default";
        engine->skin.defaultSkinName = "default";
        DString error;
        ASSERT_TRUE(CompileSkins(*engine, error)) << error.c_str();
        // The engine and the stored setting both name the pack, so the chooser finds the skin in
        // use among its rows and can mark it.
        engine->skin.name = "default.qskin";
        Config().UISkin_Name2 = "default.qskin";
    }
    void Escribe(const std::string& name, const std::string& bytes) {
        std::ofstream(fs::path(carpeta) / name, std::ios::binary) << bytes;
    }
    void Paquete(const std::string& name, const std::string& skinXml) {
        TArchivoMultipleWrite pack;
        // An empty text leaves the member out altogether, which makes a readable pack without a
        // skin description. The readme keeps such a pack from being empty.
        if (!skinXml.empty()) pack.AnyadeDatos("skin.xml", skinXml);
        pack.AnyadeDatos("readme.txt", "not a skin");
        DString error;
        ASSERT_TRUE(pack.Escribe((fs::path(carpeta) / name).string(), error)) << error.c_str();
    }
    // The labels of the skin rows (the theme rows follow them).
    std::vector<std::string> Titulos(TPageMenuSkinManager* page) {
        std::vector<std::string> v;
        // The list holds skins and themes in one run; the number of skin names is where the first
        // part ends.
        for (int i = 0; i < page->lstItems->items.Count() && size_t(i) < page->skinNames.size(); ++i)
            v.push_back(page->lstItems->items[i]->label.c_str());
        return v;
    }
    // The labels of the theme rows, the marked one in brackets.
    std::vector<std::string> Temas(TPageMenuSkinManager* page) {
        std::vector<std::string> v;
        // Starts where the skin rows end. The brackets let one comparison check both the labels
        // and which theme is marked.
        for (int i = int(page->skinNames.size()); i < page->lstItems->items.Count(); ++i) {
            const auto* item = page->lstItems->items[i];
            v.push_back(item->checked ? "[" + std::string(item->label.c_str()) + "]" : item->label.c_str());
        }
        return v;
    }
    std::string carpeta;
};

TEST_F(SkinChooser, ListsOnlyCompiledPacksOfTheRequiredVersion) {
    // Folders, other files, broken packs and packs of other versions stay out.
    Escribe("notazip.qskin", "this is not a zip file");
    Escribe("readme.txt", "hello");
    Paquete("noxml.qskin", "");
    Paquete("old.qskin", "<skin version=\"300\" title=\"Old\"/>");
    // The ending counts in capitals as well: this pack is listed as "Upper", with its unusable
    // image name costing it just the preview.
    Paquete("up.QSKIN", "<skin version=\"440\" title=\"Upper\" image=\"../../x\"/>");
    Paquete("abs.qskin", "<skin version=\"440\" title=\"Absolute\" image=\"/etc/hostname\"/>");
    auto* page = Show(new TPageMenuSkinManager(executor_test::App()));
    // The rows are sorted by title, not by file name: "abs.qskin" comes first as "Absolute",
    // "up.QSKIN" last as "Upper". The pack of version 300 is missing.
    ASSERT_EQ(Titulos(page), (std::vector<std::string>{"Absolute", "Default", "Night", "Upper"}));
    EXPECT_EQ(page->skinNames[1], "default.qskin");
    for (int i = 0; i < int(page->skinNames.size()); ++i) {
        const auto* item = page->lstItems->items[i];
        const std::string d = item->description.c_str();
        // The 11 is the length of " (compiled)" with its leading space.
        EXPECT_EQ(d.substr(d.size() - 11), " (compiled)") << d;
        EXPECT_EQ(item->checked, i == 1);
        // Previews only from inside the packs.
        EXPECT_EQ(item->image != nullptr, i == 1 || i == 2) << i;
    }
    EXPECT_STREQ(page->lstItems->items[2]->description.c_str(), "Dark pages for driving at night (compiled)");
    // This pack gives no description, so what is left is the added note with its space.
    EXPECT_STREQ(page->lstItems->items[0]->description.c_str(), " (compiled)");
    EXPECT_EQ(page->lstItems->selectedIndex, 1);
    // A preview name must stay inside the pack: climbing out with "..", an absolute path,
    // backslashes and a drive letter are refused, while a plain name passes.
    EXPECT_FALSE(TPageMenuSkinManager::ImagenEnPaquete("../../x"));
    EXPECT_FALSE(TPageMenuSkinManager::ImagenEnPaquete("/etc/hostname"));
    EXPECT_FALSE(TPageMenuSkinManager::ImagenEnPaquete("a\\..\\..\\b"));
    EXPECT_FALSE(TPageMenuSkinManager::ImagenEnPaquete("C:\\x"));
    EXPECT_TRUE(TPageMenuSkinManager::ImagenEnPaquete("skinPreview"));
}

TEST_F(SkinChooser, ThePackIsLoadedRatherThanTheFolderOfItsName) {
    // Both the folder and the pack: the pack's name loads the pack.
    DString error;
    ASSERT_TRUE(engine->LoadSkin("night.qskin", "", "", "", error)) << error.c_str();
    EXPECT_STREQ(engine->skin.name.c_str(), "night.qskin");
    EXPECT_EQ(int(engine->skin.compiled), 1);
    // Only the pack: the plain name finds it too.
    fs::remove_all(fs::path(carpeta) / "night");
    // With the folder gone, the name without its ending leads to "night.qskin", and the skin's
    // name becomes the pack's.
    ASSERT_TRUE(engine->LoadSkin("night", "", "", "", error)) << error.c_str();
    EXPECT_STREQ(engine->skin.name.c_str(), "night.qskin");
    EXPECT_EQ(int(engine->skin.compiled), 1);
    EXPECT_STREQ(engine->skin.title.c_str(), "Night");
}

TEST_F(SkinChooser, TheShippedSkinFoldersAreListedAndChosenWithoutPacks) {
    // No pack left, only the skin folders the program ships: they are the skins, the one in use marked.
    for (const auto& entry : fs::directory_iterator(carpeta))
        if (entry.is_regular_file()) fs::remove(entry.path());
    DString error;
    ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
    // The setting has to name the folder too, as SetUp left the name of a pack that is now gone.
    Config().UISkin_Name2 = "default";
    auto* page = Show(new TPageMenuSkinManager(executor_test::App()));
    ASSERT_NE(page->lstItems, nullptr);
    ASSERT_EQ(Titulos(page), (std::vector<std::string>{"Default", "Night"}));
    EXPECT_EQ(page->skinNames[0], "default");
    EXPECT_TRUE(page->lstItems->items[0]->checked);
    EXPECT_FALSE(page->lstItems->items[1]->checked);
    // A skin folder's description comes without the " (compiled)" note that the packs get.
    EXPECT_STREQ(page->lstItems->items[1]->description.c_str(), "Dark pages for driving at night");
    EXPECT_NE(page->lstItems->items[0]->image, nullptr) << "the folder's preview";
    // The page reads the list's selected index when the command arrives, so the index is set
    // first.
    page->lstItems->selectedIndex = 1;
    Send(page, "listBoxElementSelected");
    EXPECT_STREQ(engine->skin.name.c_str(), "night");
    EXPECT_STREQ(Config().UISkin_Name2.d_str().c_str(), "night");
    EXPECT_TRUE(page->rebuildRequested);
}

TEST_F(SkinChooser, TheSkinsDayThemesAreListedAndChoosingOneAppliesIt) {
    DString error;
    ASSERT_TRUE(engine->LoadSkin("default.qskin", "green", "green", "green", error)) << error.c_str();
    // The settings are shared by the whole process; both values are kept here and put back at the
    // end, so the tests that follow see the theme they expect.
    const DString antes = Config().UITheme.d_str();
    const int noche = Config().Vision_Nocturna;
    Config().UITheme = "green";
    Config().Vision_Nocturna = 0;
    auto* page = Show(new TPageMenuSkinManager(executor_test::App()));
    // The skin declares green, greendark, blue and bluedark: the night forms follow the night setting.
    ASSERT_EQ(Temas(page), (std::vector<std::string>{"[Green]", "Blue"}));
    // The theme rows follow the skin rows: with two skins, Green is row 2 and Blue is row 3.
    page->lstItems->selectedIndex = int(page->skinNames.size()) + 1;
    Send(page, "listBoxElementSelected");
    EXPECT_STREQ(Config().UITheme.d_str().c_str(), "blue");
    EXPECT_TRUE(page->rebuildRequested);
    // Choosing a theme just asks for a rebuild; the test carries it out by hand to see the mark
    // move to Blue.
    page->Reload();
    EXPECT_EQ(Temas(page), (std::vector<std::string>{"Green", "[Blue]"}));
    Config().UITheme = antes.c_str();
    Config().Vision_Nocturna = noche;
}

TEST_F(SkinChooser, ChoosingASkinLoadsItStoresItAndRebuildsThePage) {
    auto* page = Show(new TPageMenuSkinManager(executor_test::App()));
    ASSERT_EQ(Titulos(page), (std::vector<std::string>{"Default", "Night"}));
    page->lstItems->selectedIndex = 1;
    Send(page, "listBoxElementSelected");
    EXPECT_STREQ(engine->skin.name.c_str(), "night.qskin");
    EXPECT_STREQ(engine->skin.title.c_str(), "Night");
    EXPECT_STREQ(Config().UISkin_Name2.d_str().c_str(), "night.qskin");
    EXPECT_TRUE(page->rebuildRequested);
    // The rebuilt page has to find the new skin in the setting and select its row again.
    page->Reload();
    EXPECT_EQ(page->lstItems->selectedIndex, 1);
    EXPECT_TRUE(page->lstItems->items[1]->checked);
    // The skin in use again: loaded again, the page rebuilt.
    page->rebuildRequested = 0;
    Send(page, "listBoxElementSelected");
    EXPECT_STREQ(engine->skin.name.c_str(), "night.qskin");
    EXPECT_TRUE(page->rebuildRequested);
}

TEST_F(SkinChooser, ASkinThatFailsToLoadChangesNothing) {
    auto* page = Show(new TPageMenuSkinManager(executor_test::App()));
    // The test goes on to choose row 1, so the listing must have been complete before the files
    // are taken away.
    ASSERT_EQ(page->skinNames.size(), 2u);
    // The packs go between the listing and the choice, the default one too, so nothing stands in.
    for (const char* s : {"night.qskin", "night", "default.qskin", "default"})
        fs::remove_all(fs::path(carpeta) / s);
    page->lstItems->selectedIndex = 1;
    Send(page, "listBoxElementSelected");
    // The setting is left alone until the skin has loaded, so the next start does not look for a
    // skin that is not there. The engine keeps its skin and no rebuild is asked for.
    EXPECT_STREQ(Config().UISkin_Name2.d_str().c_str(), "default.qskin");
    EXPECT_STREQ(engine->skin.name.c_str(), "default.qskin");
    EXPECT_FALSE(page->rebuildRequested);
}

TEST_F(SkinChooser, SkinListFrame) {
    LoadFont();
    DString error;
    ASSERT_TRUE(engine->LoadSkin("default.qskin", "green", "green", "green", error)) << error.c_str();
    auto* page = Show(new TPageMenuSkinManager(executor_test::App()));
    // This frame is drawn at 800 x 480, without a resize before it, unlike the two smaller ones
    // above.
    widgettest::Canvas canvas(800, 480);
    page->Relayout();
    page->Paint(canvas.device.dc, 0, 0);
    goldenimage::CompruebaDorada("settings_skins", canvas.device);
}

} // namespace
