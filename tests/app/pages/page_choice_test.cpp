// The options question and the combo box's list page: the large rule, the disabled "ok" without a choice,
// the engine's answers, the paddings without icon, the multiple-choice text both ways, the single choice,
// the rotation, the cancel, the self-drawn combo, and lying inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/elements/radio_button.h"
#include "app/elements/value_combo.h"
#include "notice_fixture.h"

namespace {

using namespace noticetest;

class Choice : public Notices {
protected:
    // Goes through ShowAskRadio, the application's own entry, and then takes the page on top of
    // the stack. A selected of -1 means no option is ticked at the start.
    TPageInputOptionsBox* Pregunta(const std::vector<std::string>& options, const std::string& message,
                                   int selected = -1, bool noIcon = false) {
        VectorS<DString> v;
        for (const std::string& o : options) {
            DString d(o.c_str());
            v.Inserta(&d);
        }
        App().ShowAskRadio("Question", message.c_str(), &v, selected, noIcon, nullptr);
        return Arriba<TPageInputOptionsBox>();
    }
    // Gives null when the box is missing, when i is past its last child, or when that child is no
    // radio button.
    TPDAUIEngineElementRadioButton* Radio(TPageInputOptionsBox* p, int i) {
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(p->boxOptions);
        return box && i < box->GetChildCount() ? dynamic_cast<TPDAUIEngineElementRadioButton*>(box->ChildAt(i))
                                               : nullptr;
    }
    // A combo box of the root page with items "A" to "D" and the command "comboChosen".
    TPDAUIEngineElementComboBox* Combo(bool several, const char* choice = "",
                                       TPDAUIEngineElementComboBox* combo = nullptr) {
        // A caller may bring its own combo, as the self-drawn test does; otherwise a plain one is
        // made.
        if (!combo) combo = new TPDAUIEngineElementComboBox();
        // As a child of the root page the combo sends its commands there, where received, senders
        // and results record them.
        root->AddChild(combo);
        combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
        combo->onCommand = "comboChosen";
        combo->multipleChoice = several ? 1 : 0;
        combo->choiceText = choice;
        for (const char* t : {"A", "B", "C", "D"})
            combo->list->items.Inserta(new TPDAUIEngineElementListBox::TListBoxItem(t, nullptr, nullptr));
        return combo;
    }
    TPageInputComboBox* AbreCombo(TPDAUIEngineElementComboBox* combo) {
        // The application's combo-list hook, as the program installs it.
        engine->comboListHook = [](TPDAUIEngineApplication* c, intptr_t combo, intptr_t) {
            // The hook carries the combo as an integer, so it is cast back to the pointer that
            // ShowList was called on.
            return static_cast<TSarvikApp*>(c)->ShowComboChooser("",
                                                                 reinterpret_cast<TPDAUIEngineElementComboBox*>(combo));
        };
        // The hook has to be in place by now, since it is what opens the chooser page.
        combo->ShowList();
        return Arriba<TPageInputComboBox>();
    }
};

TEST_F(Choice, FiveOptionsOrAFiftyOneCharacterMessageSpanTheScreen) {
    // The cases sit on both sides of each limit: 4 options with 50 characters stay small, while 5
    // options or 51 characters alone make the page large.
    struct Caso {
        int options;
        size_t message;
        bool large;
    } casos[] = {{4, 50, false}, {5, 10, true}, {2, 51, true}, {4, 0, false}};
    for (const Caso& c : casos) {
        std::vector<std::string> options;
        for (int i = 0; i < c.options; ++i)
            options.push_back("Option " + std::to_string(i));
        TPageInputOptionsBox* p = Pregunta(options, std::string(c.message, 'm'));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->large, c.large) << c.options << " " << c.message;
        if (c.large)
            EXPECT_EQ(p->width, engine->skin.width) << c.options << " " << c.message;
        else
            EXPECT_LT(p->width, engine->skin.width / 2) << c.options << " " << c.message;
        Envia(p, "cancel");
        Tick();
    }
}

TEST_F(Choice, NoSelectionKeepsOkDisabledUntilATapAndOkAnswersTheLastTicked) {
    TPageInputOptionsBox* p = Pregunta({"Walk", "Bike", "Car"}, "How do you travel?");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->btnOk->enabled, 0);
    ASSERT_NE(Radio(p, 2), nullptr);
    // Ticking an option is what enables "ok"; the index answered later counts from zero, so "Car"
    // is 2.
    Radio(p, 2)->Check();
    EXPECT_EQ(p->btnOk->enabled, 1);
    Envia(p, "ok");
    ASSERT_EQ(A().radios.size(), 1u);
    EXPECT_EQ(A().radios[0].accepted, 1);
    EXPECT_EQ(A().radios[0].index, 2);
    EXPECT_EQ(p->answer, 1);
    // A second "ok" while it closes answers nothing more.
    Envia(p, "ok");
    EXPECT_EQ(A().radios.size(), 1u);
    Tick();
    EXPECT_FALSE(EnPila(p));
}

TEST_F(Choice, ASelectedIndexTicksItsOptionAndCancelAnswersZeroZero) {
    TPageInputOptionsBox* p = Pregunta({"Walk", "Bike"}, "", 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->btnOk->enabled, 1);
    EXPECT_EQ(Radio(p, 1)->checked, 1);
    // An empty message hides its label.
    EXPECT_FALSE(Visible(p->lblMessage));
    Envia(p, "cancel");
    ASSERT_EQ(A().radios.size(), 1u);
    EXPECT_EQ(A().radios[0].accepted, 0);
    // Cancel answers index 0, not the 1 that was ticked, so the index means something only when
    // accepted is 1.
    EXPECT_EQ(A().radios[0].index, 0);
    EXPECT_EQ(p->answer, 0);
}

TEST_F(Choice, NoIconHidesItAndGivesPaddingsOfTen) {
    TPageInputOptionsBox* p = Pregunta({"Yes", "No"}, "Keep the track?", 0, true);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(Visible(p->imgIcon));
    EXPECT_EQ(p->padding.topPixels, 10);
    EXPECT_EQ(p->padding.bottomPixels, 10);
}

TEST_F(Choice, UnderKeyboardNavigationTheFirstRadioButtonHasTheFocus) {
    for (const int selected : {-1, 2}) {
        for (const bool teclado : {true, false}) {
            // The page is built by hand rather than through ShowAskRadio because the focus
            // attribute must be set before ShowPage loads it.
            auto* p = new TPageInputOptionsBox(App(), "Question", "", {"Walk", "Bike", "Car"}, selected, false, false,
                                               nullptr);
            if (teclado) p->SetAttribute("focusToFirstVisibleElementOnLoad", "true");
            engine->ShowPage(p, nullptr, false);
            ASSERT_NE(Radio(p, 0), nullptr);
            // The focus goes to the first button even when option 2 is the ticked one; without the
            // attribute nothing has it.
            EXPECT_EQ(p->focused, teclado ? Radio(p, 0) : nullptr) << "selected " << selected;
            Envia(p, "cancel");
            Tick();
        }
    }
}

TEST_F(Choice, ManyAndHugeOptionsOpenAndAnswer) {
    std::vector<std::string> muchas(1000, "x");
    // 999 is the last valid index of 1000 options, so that option is ticked and "ok" can answer at
    // once.
    TPageInputOptionsBox* p = Pregunta(muchas, "Many", 999);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->large);
    Envia(p, "ok");
    ASSERT_EQ(A().radios.size(), 1u);
    EXPECT_EQ(A().radios[0].index, 999);
    Tick();
    // Index 5 lies past the two options and counts as no selection, which leaves "ok" disabled.
    TPageInputOptionsBox* q = Pregunta({std::string(10000, 'w'), std::string(10000, 'y')}, "Huge", 5);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->btnOk->enabled, 0);
    // The command is sent straight to the page, past the disabled button, and the answer then
    // carries index -1.
    Envia(q, "ok");
    EXPECT_EQ(A().radios.back().index, -1);
}

TEST_F(Choice, TheChoiceTextNamesOnlyItemsOfTheList) {
    // Numbers count from 1 up to the 4 items given. "3,1,9" keeps its order and drops the 9, "4,4"
    // keeps the repeat, spaces are skipped, and text, negatives or a number too big for an int
    // give nothing.
    struct Caso {
        const char* text;
        std::vector<int> numbers;
    } casos[] = {{"3,1,9", {3, 1}}, {",,", {}}, {"-1,abc", {}}, {"99999999999", {}},
                 {"2, 4", {2, 4}},  {"", {}},   {"4,4", {4, 4}}};
    for (const Caso& c : casos)
        EXPECT_EQ(TPageInputComboBox::NumerosElegidos(DString(c.text), 4), c.numbers) << c.text;
}

TEST_F(Choice, SeveralChoicesTickTheChoiceTextAndOkWritesTheTicked) {
    TPDAUIEngineElementComboBox* combo = Combo(true, "3,1,9");
    TPageInputComboBox* p = AbreCombo(combo);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->lstItems->items.Count(), 4);
    std::vector<bool> ticked;
    for (int i = 0; i < 4; ++i)
        ticked.push_back(p->lstItems->items[i]->checked);
    // The text "3,1,9" ticks items 1 and 3; the 9 matches no item.
    EXPECT_EQ(ticked, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(Visible(p->btnOk));
    EXPECT_EQ(p->btnOk->enabled, 1);
    for (int i : {0, 1, 2, 3}) {
        // "checkuncheck" flips the selected row. Flipping all four turns ticks on 1 and 3 into
        // ticks on 2 and 4, hence "2,4" after "ok".
        p->lstItems->selectedIndex = i;
        Envia(p, "checkuncheck");
    }
    // With several choices a tap that would settle a single choice must not close the page.
    Envia(p, "oksingleclick");
    EXPECT_TRUE(EnPila(p) && !p->closing);
    Envia(p, "ok");
    EXPECT_STREQ(combo->choiceText.c_str(), "2,4");
    Tick();
    EXPECT_FALSE(EnPila(p));
    ASSERT_EQ(root->received, std::vector<std::string>{"comboChosen"});
    EXPECT_EQ(root->senders[0], combo);
    // A result of 1 marks a choice; cancel and rotation report 0.
    EXPECT_EQ(root->results[0], 1);
}

TEST_F(Choice, ASingleChoiceClosesOnTheListsTapAndOnNothingElse) {
    TPDAUIEngineElementComboBox* combo = Combo(false);
    combo->SetSelectedIndex(0);
    TPageInputComboBox* p = AbreCombo(combo);
    ASSERT_NE(p, nullptr);
    // There is no "ok" button here because the tap itself is the answer.
    EXPECT_FALSE(Visible(p->btnOk));
    EXPECT_EQ(p->lstItems->selectedIndex, 0);
    // A command that is not the list's own choice travels on and leaves the combo as it was.
    p->lstItems->selectedIndex = 2;
    TPDAUIEngineCommand otra(nullptr, "showToolsMenu");
    p->OnCommand(otra);
    EXPECT_EQ(otra.handled, 0);
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    // The list's tap chooses.
    p->lstItems->RaiseCommand(p->lstItems->onCommand.c_str(), 0, 0, false, 0);
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_STREQ(combo->value.c_str(), "C");
    Tick();
    EXPECT_EQ(root->received, std::vector<std::string>{"comboChosen"});
}

// A tap on an item's picture (the icon lists are mostly pictures) raises the list's image command: a choice
// as well, or the icon chooser never closed.
TEST_F(Choice, ATapOnAnItemsImageChoosesAsATapOnItsText) {
    TPDAUIEngineElementComboBox* combo = Combo(false);
    TPageInputComboBox* p = AbreCombo(combo);
    ASSERT_NE(p, nullptr);
    // The picture's command carries no row, so the selected index says which item was tapped.
    p->lstItems->selectedIndex = 3;
    p->lstItems->RaiseCommand("listBoxElementImageSelected", 0, 0, false, 0);
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(combo->GetSelectedIndex(), 3);
    Tick();
    EXPECT_EQ(root->received, std::vector<std::string>{"comboChosen"});
}

TEST_F(Choice, CancelTellsComboBoxCancelledNeverTheCombosCommand) {
    TPDAUIEngineElementComboBox* combo = Combo(false);
    TPageInputComboBox* p = AbreCombo(combo);
    ASSERT_NE(p, nullptr);
    Envia(p, "cancel");
    Tick();
    EXPECT_EQ(root->received, std::vector<std::string>{"comboBoxCancelled"});
    EXPECT_EQ(root->results[0], 0);
    // Nothing was ever selected in this combo, and cancelling leaves it at -1.
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
}

TEST_F(Choice, ARotationClosesTheListAndTellsComboBoxOrientationChanged) {
    TPDAUIEngineElementComboBox* combo = Combo(false);
    TPageInputComboBox* p = AbreCombo(combo);
    ASSERT_NE(p, nullptr);
    // Unlike the menu pages, this one answers a reload by closing, and the combo's parent is told
    // under a separate name.
    p->Reload();
    EXPECT_TRUE(p->closing);
    Tick();
    EXPECT_EQ(root->received, std::vector<std::string>{"comboBoxOrientationChanged"});
    EXPECT_EQ(root->results[0], 0);
}

TEST_F(Choice, ASelfDrawnCombosItemsArePaintedByTheCombo) {
    auto* gadget = new TGadgetElementoGPSAutoPintable(App(), nullptr, 1);
    TPageInputComboBox* p = AbreCombo(Combo(false, "", gadget));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->lstItems->labelHook, nullptr);
    // The hook gets the page as its context, through which it can reach the combo that paints the
    // labels.
    EXPECT_EQ(p->lstItems->hookContext, p);
    // A plain combo's list draws its own labels.
    Envia(p, "cancel");
    Tick();
    TPageInputComboBox* q = AbreCombo(Combo(false));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->lstItems->labelHook, nullptr);
}

} // namespace
