// The data-field pages, their editor, the layout and field choosers and the language chooser, over the
// application with a stand-in engine and the program's own skin; settings in the process's temporary gps.ini.
#include <memory>
#include <string>

#include "app/elements/bottom_bar.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/navpages/data_field_item.h"
#include "app/pages/start/page_choose_language.h"
#include "app/pages/data/page_data_choosers.h"
#include "app/pages/data/page_data_selector.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/data/page_polivalent_data.h"
#include "app/pages/pages_registration.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/typed_settings.h"
#include "tests/app/navpages/data_field_fixture.h"

namespace {

using datatest::App;

// A data page whose training mode the test sets.
class PaginaDatosEntreno : public TPagePolivalentData {
public:
    using TPagePolivalentData::TPagePolivalentData;
    // Null until the test fills training, and the page subclass keeps ownership: the caller gets a
    // bare pointer. The test sets it before Show, because the cards are built while the page
    // loads.
    TstringConfig* TrainingSetting() override { return training.get(); }
    std::unique_ptr<TstringConfig> training;
};

class DataPages : public datatest::DataFields {
protected:
    void SetUp() override {
        DataFields::SetUp();
        // Has to come before a test opens a page, since OpenData asks CreaPagina for its page by
        // class name.
        RegisterDialogPages();
        // The two texts whose wording the tests read; every other id stays as it is.
        engine->translateTextHook = [](TPDAUIEngineApplication*, DString& t, int) {
            // The 3 is a placeholder that the editor swaps for the layout's own count: a layout of
            // five fields must give "Room for 5 fields only."
            if (t == "{R160}") t = "Room for 3 fields only.";
            if (t == "{E318}") t = "Discard the changes?";
        };
    }
    // The list and the index go into the settings before the page exists, because the page reads
    // both as it loads. index counts cards, not items of the list.
    TPagePolivalentData* OpenData(const char* list, int index = 0) {
        Config().Campos_Status_MovingMap_OnOffRoad11 = list;
        Config().UIPagePolivalentDataIndex = index;
        return Show(static_cast<TPagePolivalentData*>(CreaPagina(App(), "TPagePolivalentData")));
    }
    // Reads the setting and not the page's working copy, so an edit shows here only once it has
    // been saved.
    static std::string Stored() { return AjusteListaPaginasDatos().c_str(); }
};

// Moves the page to the card to read it, because CurrentGadgets follows the slider's index, and
// leaves it there. A test that checks the title or sends a message afterwards has to set the index
// again.
std::vector<int> CardFields(TPagePolivalentData* p, int card) {
    std::vector<int> f;
    p->boxSlider->layoutCardIndex = card;
    for (TGadgetPolivalentDataItem* g : p->CurrentGadgets())
        f.push_back(g->field);
    return f;
}

// ---- Data pages

TEST_F(DataPages, DefaultListGivesThreeCardsAndNotTheDataBar) {
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto);
    ASSERT_EQ(p->VisibleCards(), 3);
    EXPECT_EQ(CardFields(p, 0), (std::vector<int>{86, 19, 340, 341, 346, 323, 65, 124}));
    EXPECT_EQ(CardFields(p, 1), (std::vector<int>{300, 301, 307, 22, 317, 47, 311}));
    EXPECT_EQ(CardFields(p, 2), (std::vector<int>{59, 383, 373, 337, 338}));
    p->boxSlider->layoutCardIndex = 0;
    // Writing the slider's index does not touch the title; RefreshButtons rebuilds it from the
    // current card, here "1/3" for card 0 of three.
    p->RefreshButtons();
    DString titulo = engine->TranslateText(DString("{H166}"));
    titulo << " 1/3";
    EXPECT_EQ(p->lblTitle->label, titulo);
}

// The two ends are corrected differently: an index past the last card (7 of 3) falls back to the
// first card, while -1 wraps round to the last. Both corrections are written back to the settings.
TEST_F(DataPages, StoredIndexOutOfRangeIsCorrectedAndStored) {
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto, 7);
    EXPECT_EQ(p->Index(), 0);
    EXPECT_EQ(int(Config().UIPagePolivalentDataIndex), 0);
    // Stepping back from card 0 gives -1. The list has the bar and three cards, four items, so the
    // last card is 4 - 2 = 2.
    p->boxSlider->layoutCardIndex = -1;
    p->RefreshButtons();
    EXPECT_EQ(p->Index(), 2); // four items: items - 2
    EXPECT_EQ(int(Config().UIPagePolivalentDataIndex), 2);
}

// Layout 2 has a single slot. In "0,12" the 0 is skipped and 12 takes the slot; in "-1,12" the -1
// occupies it as an empty item and 12 finds no room.
TEST_F(DataPages, ZeroTakesNoSlotAndMinusOneIsAnEmptyItem) {
    TPagePolivalentData* p = OpenData("bar:1;one_2:0,12;two_2:-1,12");
    EXPECT_EQ(CardFields(p, 0), std::vector<int>{12});
    const std::vector<int> segunda = CardFields(p, 1);
    ASSERT_EQ(segunda, std::vector<int>{-1});
    // The empty item shows neither title nor units.
    TGadgetPolivalentDataItem* g = p->CurrentGadgets()[0];
    auto* item = dynamic_cast<TPDAUIEngineElementBox*>(g->parent);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->FindElementById("lblTitle", false)->visible);
    EXPECT_FALSE(item->FindElementById("lblUnits", false)->visible);
}

TEST_F(DataPages, AnItemWithoutColonIsALayoutOneCardTitledData) {
    TPagePolivalentData* p = OpenData("1;5,6;x_99:7");
    ASSERT_EQ(p->VisibleCards(), 2);
    // Without a colon the whole item is read as fields. 5 and 6 take the first two of the eight
    // slots and the other six are filled with -1.
    EXPECT_EQ(CardFields(p, 0), (std::vector<int>{5, 6, -1, -1, -1, -1, -1, -1}));
    // Layout 99 takes box 0 with 8 fields; box 0 has four slots.
    EXPECT_EQ(CardFields(p, 1).size(), 4u);
    p->boxSlider->layoutCardIndex = 0;
    p->RefreshButtons();
    DString titulo = engine->TranslateText(DString("{H166}"));
    titulo << " 1/2";
    EXPECT_EQ(p->lblTitle->label, titulo);
}

TEST_F(DataPages, HeldNextMovesOneCardPerSecond) {
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto);
    Send(p, "nextPressed");
    EXPECT_EQ(p->Index(), 1);
    // The second is counted from the last move, not from the last message: at 500 the press is
    // ignored, and at 1100 it moves on although only 600 have passed since the ignored one.
    engine->now += 500;
    Send(p, "nextPressed");
    EXPECT_EQ(p->Index(), 1);
    engine->now += 600;
    Send(p, "nextPressed");
    EXPECT_EQ(p->Index(), 2);
    EXPECT_EQ(int(Config().UIPagePolivalentDataIndex), 2);
}

// Card 2 is the last of three, so command 193 has nowhere further to go: the index returns to 0,
// ready for the next opening, and the page closes.
TEST_F(DataPages, CommandOnTopAtTheLastCardWrapsAndCloses) {
    App().record = false;
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto, 2);
    ASSERT_EQ(p->Index(), 2);
    App().ExecuteCommandById(193);
    EXPECT_EQ(p->Index(), 0);
    EXPECT_TRUE(p->closing);
}

TEST_F(DataPages, TrainingCardIsLastAndHasNoContextMenu) {
    Config().Campos_Status_MovingMap_OnOffRoad11 = kListaPaginasDatosDefecto;
    // Index 3 is valid only because the training card adds a fourth to the three of the list;
    // without it the page would correct the stored 3 to 0.
    Config().UIPagePolivalentDataIndex = 3;
    auto* p = new PaginaDatosEntreno(App());
    p->training = std::make_unique<TstringConfig>("Train_8:346,322,373,65,320");
    Show(p);
    ASSERT_EQ(p->VisibleCards(), 4);
    ASSERT_EQ(p->Index(), 3);
    TGadgetPolivalentDataItem* g = p->CurrentGadgets().at(0);
    Send(p, "showContextMenu", g);
    EXPECT_EQ(Top(), p);
    // Any other card has one.
    p->boxSlider->layoutCardIndex = 0;
    Send(p, "showContextMenu", p->CurrentGadgets().at(0));
    EXPECT_TRUE(EsPaginaDeClase(Top(), "TPageContextMenu"));
}

// Follows one position code from the long press to the command that opens the field chooser. The
// code is the item of the list times 256 plus the slot counted from 1, so the third gadget of card
// 1, which is item 2, gives 2 * 256 + 3 = 515.
TEST_F(DataPages, FieldChooserGetsThePositionOfTheLongPressedItem) {
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto, 1);
    TGadgetPolivalentDataItem* g = p->CurrentGadgets().at(2);
    bool handled = false;
    g->OnContextMenu(2, 2, handled); // raises showContextMenu with the pending flag set
    ASSERT_TRUE(handled);
    EXPECT_FALSE(g->contextMenuPending);
    EXPECT_EQ(p->contextPosition, 3 + 256 * 2);
    // The menu's command reaches the page once the flag is gone: the code handed to the menu travels on.
    TPDAUIEngineElementMenuItem item;
    TItemComanda comanda(COMANDA_CAMPO_CAMBIAR);
    item.SetCommandItem(&comanda);
    item.value1 = 0;
    const int campo = g->field;
    item.value2 = campo;
    App().commandAnswer = false; // a reply with a result rebuilds the cards
    Send(p, "menuItemClicked", &item);
    ASSERT_FALSE(App().ran.empty());
    EXPECT_EQ(App().ran.back().number, 2464);
    EXPECT_EQ(App().ran.back().data, 3 + 256 * 2);
    EXPECT_EQ(App().ran.back().option, campo);
    // The editor's command carries the card's item in its text only.
    TItemComanda editor(COMANDA_EDITOR_PAGINAS_DATOS);
    item.SetCommandItem(&editor);
    Send(p, "menuItemClicked", &item);
    EXPECT_EQ(App().ran.back().number, 230);
    // Card 1 is item 2 of the list because the bar is item 0; the editor takes this same number as
    // the panel to open.
    EXPECT_EQ(App().ran.back().text, "2");
    EXPECT_EQ(App().ran.back().data, 0);
}

TEST_F(DataPages, DataModificationRebuildsTheCards) {
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto);
    // The setting is changed behind the open page, which goes on showing its old cards until the
    // message makes it read the list again.
    Config().Campos_Status_MovingMap_OnOffRoad11 = "bar:1;a_2:21";
    Send(p, "orvanEngine_datosModificados");
    EXPECT_EQ(p->VisibleCards(), 1);
    EXPECT_EQ(CardFields(p, 0), std::vector<int>{21});
}

TEST_F(DataPages, RefreshResetsTheGraphAndARebuildKeepsIt) {
    TPagePolivalentData* p = OpenData(kListaPaginasDatosDefecto);
    EXPECT_TRUE(p->graphReset); // the load ends with a title refresh
    // The flag is still set from the load, so this rebuild has to clear it; the second one shows
    // that rebuilding again does not bring it back.
    p->BuildCards();
    EXPECT_FALSE(p->graphReset);
    p->BuildCards();
    EXPECT_FALSE(p->graphReset);
    p->RefreshButtons();
    EXPECT_TRUE(p->graphReset);
}

// ---- Editor

class DataPageEditor : public DataPages {
protected:
    // panel is an item of the list, with the bar as 0. The same number indexes panelFields and the
    // panel combo box.
    TPagePolivalentDataSelector* OpenEditor(const char* list, int panel) {
        Config().Campos_Status_MovingMap_OnOffRoad11 = list;
        return Show(new TPagePolivalentDataSelector(App(), panel));
    }
    // The editor learns which field was checked or unchecked from the sender's tagValue, so a bare
    // element with a tag can stand for a check box.
    static void Tag(TPDAUIEngineElement& e, int f) { e.tagValue = f; }
};

TEST_F(DataPageEditor, AFieldBeyondTheLayoutIsRefusedWithItsCount) {
    TPagePolivalentDataSelector* p = OpenEditor("bar:1;five_8:1,2,3,4,5", 1);
    ASSERT_EQ(p->Selected(), 1);
    TPDAUIEngineElement sender;
    Tag(sender, 12);
    Send(p, "fieldChecked", &sender);
    EXPECT_EQ(p->panelFields[1], "1,2,3,4,5");
    auto* box = dynamic_cast<TPageMessageBox*>(Top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->message, DString("Room for 5 fields only."));
    // Below the limit the field is appended.
    box->Close(0);
    engine->CloseMarkedPages(false);
    // Two of the five slots are taken now, so the same message that was refused above appends 12
    // at the end.
    p->panelFields[1] = "1,2";
    Send(p, "fieldChecked", &sender);
    EXPECT_EQ(p->panelFields[1], "1,2,12");
}

// One field is taken from the middle of a list, from a list it fills alone, and from between 112
// and 121. The numbers have to be compared whole: a plain text search for "12" would cut into both
// neighbours.
TEST_F(DataPageEditor, RemovingAFieldLeavesTheOthers) {
    TPagePolivalentDataSelector* p = OpenEditor("bar:1;p_11:7,12,9;q_2:12;r_2:112,12,121", 1);
    TPDAUIEngineElement sender;
    Tag(sender, 12);
    Send(p, "fieldUnchecked", &sender);
    EXPECT_EQ(p->panelFields[1], "7,9");
    p->cbbPanels->SetSelectedIndex(2);
    Send(p, "fieldUnchecked", &sender);
    EXPECT_EQ(p->panelFields[2], "");
    p->cbbPanels->SetSelectedIndex(3);
    Send(p, "fieldUnchecked", &sender);
    EXPECT_EQ(p->panelFields[3], "112,121"); // never a part of a longer number
    EXPECT_TRUE(p->modified);
}

// ":" and "_" mark off the parts of a stored item, so a name that kept them would be read back
// wrongly. They become spaces and the outer spaces are trimmed: "  a:b_c " is stored as "a b c".
TEST_F(DataPageEditor, NewPageNameLosesSeparatorsAndStartsWithField86) {
    TPagePolivalentDataSelector* p = OpenEditor("bar:1;a_2:3", 0);
    p->pendingName = "  a:b_c ";
    auto* chooser = new TPagePolivalentDataSelectorTemplate(App(), 5);
    chooser->chosen = 5;
    // The layout chooser is never shown: the test hands the editor the command its closing would
    // send, with the chooser as sender so that chosen can be read from it. The chooser therefore
    // has to outlive OnCommand, and the test deletes it itself.
    TPDAUIEngineCommand end(chooser, "addPageSelectTemplateEnd");
    end.result = 1;
    p->OnCommand(end);
    delete chooser;
    ASSERT_EQ(p->panelFields.size(), 3u);
    EXPECT_EQ(p->Selected(), 2);
    Send(p, "ok");
    EXPECT_EQ(Stored(), "bar:1;a_2:3;a b c_5:86");
}

TEST_F(DataPageEditor, EmptyListIsStoredAsDash) {
    TPagePolivalentDataSelector* p = OpenEditor("", 0);
    EXPECT_EQ(p->ListText(), "-");
}

// The list has twelve items, the bar and p1 to p11, but the editor holds ten, so p10 and p11 are
// outside it. Saving has to carry them over from the stored text; only p1 changes, and it stays in
// the list without fields.
TEST_F(DataPageEditor, SavingKeepsEveryPageAfterTheTenth) {
    std::string lista = "bar:1";
    for (int i = 1; i <= 11; ++i)
        lista += ";p" + std::to_string(i) + "_2:" + std::to_string(i);
    TPagePolivalentDataSelector* p = OpenEditor(lista.c_str(), 1);
    EXPECT_EQ(p->panelFields.size(), 10u);
    TPDAUIEngineElement sender;
    Tag(sender, 1);
    Send(p, "fieldUnchecked", &sender);
    Send(p, "ok");
    std::string esperado = "bar:1;p1_2:";
    for (int i = 2; i <= 11; ++i)
        esperado += ";p" + std::to_string(i) + "_2:" + std::to_string(i);
    EXPECT_EQ(Stored(), esperado);
}

TEST_F(DataPageEditor, CancelAfterAChangeAsksAndNoKeepsThePage) {
    TPagePolivalentDataSelector* p = OpenEditor(kListaPaginasDatosDefecto, 1);
    TPDAUIEngineElement sender;
    Tag(sender, 86);
    Send(p, "fieldUnchecked", &sender);
    Send(p, "cancel");
    auto* box = dynamic_cast<TPageMessageBox*>(Top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->message, DString("Discard the changes?"));
    EXPECT_EQ(box->closeCommand.name, DString("showCancelAdviceEnd"));
    box->button = TPageMessageBox::kNo;
    // The answer is sent by hand with the box as sender, since the page reads the pressed button
    // from it. That allows the same box to answer No first and then Yes.
    Send(p, "showCancelAdviceEnd", box);
    EXPECT_FALSE(p->closing);
    box->button = TPageMessageBox::kSi;
    Send(p, "showCancelAdviceEnd", box);
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(Stored(), kListaPaginasDatosDefecto); // nothing stored
}

// ---- Layout chooser

TEST_F(DataPages, LayoutChooserOffersElevenLayoutsByFieldCount) {
    auto* p = Show(new TPagePolivalentDataSelectorTemplate(App(), 0));
    ASSERT_NE(p->lstItems, nullptr);
    ASSERT_EQ(p->lstItems->items.Count(), 11);
    const char* cuentas = "12333445678";
    // Each row's label begins with the number of fields its layout holds, and the digits of
    // cuentas are those numbers in row order.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(p->lstItems->items[i]->label.c_str()[0], cuentas[i]) << i;
    EXPECT_EQ(p->lstItems->selectedIndex, -1);
    EXPECT_FALSE(p->btnOk->enabled);
    Send(p, "ok");
    EXPECT_FALSE(p->closing);
    // Setting the index alone does not enable OK; the page does that when the list's message
    // arrives. Row 3 yields layout 5, so a row number must not be taken for a layout number.
    p->lstItems->selectedIndex = 3;
    Send(p, "listboxSelectedIndexChanged");
    EXPECT_TRUE(p->btnOk->enabled);
    Send(p, "ok");
    EXPECT_EQ(p->chosen, 5);
    EXPECT_TRUE(p->closing);
}

// ---- Field chooser

class DataFieldChooser : public DataPages {
protected:
    // code is item * 256 + slot, as the data page builds it on a long press; field is the one
    // shown there now.
    TPagePolivalentDataSelectorField* Open(int code, int field) {
        return Show(new TPagePolivalentDataSelectorField(App(), code, field));
    }
    // Selects the entry of a field, expanding its group first.
    static void Choose(TPagePolivalentDataSelectorField* p, int field) {
        // Rows and entries share their indexes. Collapsed groups list only their headers, so a
        // field may be absent until its group is opened.
        for (size_t i = 0; i < p->entries.size(); ++i)
            if (p->entries[i].value == field) {
                p->lstItems->selectedIndex = int(i);
                return;
            }
        for (size_t g = 0; g < p->groups.size(); ++g)
            p->groups[g] = true;
        // Cleared first so that a field found in no group leaves nothing selected, instead of a
        // row chosen earlier.
        p->lstItems->selectedIndex = -1;
        p->Fill();
        for (size_t i = 0; i < p->entries.size(); ++i)
            if (p->entries[i].value == field) p->lstItems->selectedIndex = int(i);
    }
};

TEST_F(DataFieldChooser, PositionCodeReplacesThatItemsSlot) {
    Config().Campos_Status_MovingMap_OnOffRoad11 = "bar:41;a_8:1;b_8:5,6";
    // Item 2 is "b_8:5,6" and slot 3 lies one past its two fields, so 41 is added at the end. The
    // 41 already in the bar is left alone.
    auto* p = Open(2 * 256 + 3, 300);
    Choose(p, 41);
    ASSERT_GE(p->lstItems->selectedIndex, 0);
    Send(p, "ok");
    EXPECT_EQ(Stored(), "bar:41;a_8:1;b_8:5,6,41");
    EXPECT_TRUE(p->closing);
}

TEST_F(DataFieldChooser, PositionZeroReplacesTheFirstOccurrenceAnywhere) {
    Config().Campos_Status_MovingMap_OnOffRoad11 = "bar:21,300;a_8:300";
    // Slot 0 means no known position: the old field is looked up from the start of the list. The
    // code names item 1, yet the 300 replaced is the bar's, and the one in a_8 stays.
    auto* p = Open(1 * 256 + 0, 300);
    Choose(p, 41);
    Send(p, "ok");
    EXPECT_EQ(Stored(), "bar:21,41;a_8:300");
}

TEST_F(DataFieldChooser, LaterItemsAreKept) {
    std::string lista = "bar:1";
    for (int i = 1; i <= 12; ++i)
        lista += ";p" + std::to_string(i) + "_2:" + std::to_string(i);
    Config().Campos_Status_MovingMap_OnOffRoad11 = lista.c_str();
    auto* p = Open(1 * 256 + 1, 1);
    Choose(p, 41);
    Send(p, "ok");
    std::string esperado = lista;
    // Finds only p1, because in p10 to p12 another digit follows the 1 before the underscore. The
    // 7 is the length of ";p1_2:1".
    esperado.replace(esperado.find(";p1_2:1"), 7, ";p1_2:41");
    EXPECT_EQ(Stored(), esperado);
}

TEST_F(DataFieldChooser, HeaderExpandsAndStaysSelectedAndOkWaitsForAField) {
    auto* p = Open(256 + 1, 300);
    ASSERT_FALSE(p->entries.empty());
    for (const auto& e : p->entries)
        EXPECT_EQ(e.value, 0); // collapsed: headers only
    EXPECT_FALSE(p->btnOk->enabled);
    const size_t antes = p->entries.size();
    // Opening a group refills the list, and the header has to remain the selected row. Headers
    // carry value 0, which is how OK tells them from fields; row 1 is then the group's first
    // field.
    p->lstItems->selectedIndex = 0;
    Send(p, "listBoxElementImageSelected");
    EXPECT_GT(p->entries.size(), antes);
    EXPECT_EQ(p->lstItems->selectedIndex, 0);
    EXPECT_EQ(p->entries[0].value, 0);
    EXPECT_FALSE(p->btnOk->enabled);
    Send(p, "listboxSelectedIndexChanged");
    EXPECT_FALSE(p->btnOk->enabled);
    p->lstItems->selectedIndex = 1;
    Send(p, "listboxSelectedIndexChanged");
    EXPECT_TRUE(p->btnOk->enabled);
    // OK with nothing chosen changes nothing.
    p->lstItems->selectedIndex = -1;
    const std::string antesLista = Stored();
    Send(p, "ok");
    EXPECT_EQ(Stored(), antesLista);
}

TEST_F(DataFieldChooser, ZundaKeysMoveThroughTheList) {
    auto* p = Open(256 + 1, 300);
    ASSERT_GT(p->entries.size(), 2u);
    p->lstItems->selectedIndex = 0;
    bool handled = false, suppressed = false;
    p->OnKeyDown(TPagePolivalentDataSelectorField::kTeclaBajar, handled, suppressed);
    EXPECT_EQ(p->lstItems->selectedIndex, 0); // not a zunda skin
    // The skin's name is checked at each key press, so the same open page starts to obey the keys
    // once it changes.
    engine->skin.name = "zundaNight";
    p->OnKeyDown(TPagePolivalentDataSelectorField::kTeclaBajar, handled, suppressed);
    EXPECT_EQ(p->lstItems->selectedIndex, 1);
    p->OnKeyDown(TPagePolivalentDataSelectorField::kTeclaSubir, handled, suppressed);
    EXPECT_EQ(p->lstItems->selectedIndex, 0);
}

// ---- Language chooser

class PaginaIdiomas : public TPageChooseLanguage {
public:
    using TPageChooseLanguage::TPageChooseLanguage;
    // The list comes from names, which has to be filled before Show because the page builds its
    // rows on loading. ChangeLanguage only records the index, so the program's language stays as
    // it was.
    int LanguageCount() override { return int(names.size()); }
    DString LanguageName(int i) override { return DString(names[size_t(i)].c_str()); }
    void ChangeLanguage(int i) override { changed.push_back(i); }
    std::vector<std::string> names;
    std::vector<int> changed;
};

TEST_F(DataPages, LanguageChooserWithoutLanguagesDoesNothingOnOk) {
    auto* p = new PaginaIdiomas(App());
    Show(p);
    EXPECT_EQ(p->lstItems->items.Count(), 0);
    Send(p, "ok");
    EXPECT_TRUE(p->changed.empty());
    EXPECT_FALSE(p->closing);
    EXPECT_TRUE(p->btnBack->visible);
    EXPECT_FALSE(p->btnSpacer->visible);
}

TEST_F(DataPages, LanguageChooserSelectsTheCurrentLanguageOnly) {
    // Language 5 does not exist in a list of two, so no row is marked and OK has nothing to apply
    // until a row is picked.
    engine->skin.idLang = 5;
    auto* p = new PaginaIdiomas(App());
    p->names = {"English", "Español"};
    Show(p);
    EXPECT_EQ(p->lstItems->items.Count(), 2);
    EXPECT_EQ(p->selectedLanguage, -1);
    Send(p, "ok");
    EXPECT_TRUE(p->changed.empty());
    p->lstItems->selectedIndex = 1;
    Send(p, "oksingleclick");
    EXPECT_EQ(p->changed, std::vector<int>{1});
    EXPECT_TRUE(p->closing);
}

TEST_F(DataPages, LanguageChooserFromTheStartUpStepsHasNoWayBack) {
    engine->skin.idLang = 1;
    auto* p = new PaginaIdiomas(App());
    p->names = {"English", "Español"};
    // The second argument is the reply the page gives on closing. This one tells it that the
    // start-up steps opened it, so the spacer takes the place of the back button.
    Show(p, "stepShowPageIdiomaEnd:first");
    EXPECT_EQ(p->selectedLanguage, 1);
    EXPECT_TRUE(p->lstItems->items[1]->checked);
    EXPECT_FALSE(p->btnBack->visible);
    EXPECT_TRUE(p->btnSpacer->visible);
    EXPECT_FALSE(p->btnOk->visible);
}

// The cells the bottom bar shows and whether each draws anything.
struct Celdas {
    int visibles = 0;
    int vacias = 0; // shown but drawing neither background nor border
};
// A cell counts as blank only if none of its states has a background or a border; one that painted
// only when pressed or focused would still count as drawn.
Celdas CeldasBarra(TUserControlBottomBar* bar) {
    Celdas r;
    bar->GetPage()->Relayout();
    for (int i = 0; i < bar->boxContainer->GetChildCount(); ++i) {
        TPDAUIEngineElement* c = bar->boxContainer->ChildAt(i);
        if (!c->visible) continue;
        ++r.visibles;
        bool pinta = false;
        for (int s = 0; s < kStateCount; ++s)
            pinta = pinta || c->background[s].kind != kBackgroundNone || c->border[s].style != kBorderNone;
        if (!pinta) ++r.vacias;
    }
    return r;
}

TEST_F(DataPages, LanguageChooserBarShowsOnlyItsWayBackOrABlankSpacer) {
    engine->skin.idLang = 0;
    struct Caso {
        const char* reply;
        // Opened by a command, the bar shows one cell that draws, the way back; opened by the
        // start-up steps, it also shows one cell, but a blank one.
        int visibles, vacias;
    } casos[] = {{nullptr, 1, 0}, {"stepShowPageIdiomaEnd:first", 1, 1}};
    for (const Caso& c : casos) {
        auto* p = new PaginaIdiomas(App());
        p->names = {"English", "Español"};
        Show(p, c.reply);
        Send(p, "load");
        ASSERT_NE(p->bottomBar, nullptr);
        const Celdas k = CeldasBarra(p->bottomBar);
        EXPECT_EQ(k.visibles, c.visibles) << (c.reply ? c.reply : "command");
        EXPECT_EQ(k.vacias, c.vacias) << (c.reply ? c.reply : "command");
        EXPECT_EQ(p->selectedLanguage, 0);
    }
}

} // namespace
