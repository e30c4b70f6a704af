// The on-screen keyboard: the layouts kept for each letter-layout setting, the key grids they build, the
// layout switch's labels, capitals, enabling keys with the focus handed on, key repeat intervals, the
// fixed keys, the small square skin, skin compiling, a rebuild that waits for the key's handler to
// return, and bad layout texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/keyboard_box.h"
#include "app/uiengine/core/engine_command.h"
#include "base/dustring.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

// Builds keyboards on the widget fixture's page and taps their keys by calling the mouse handlers.
// What a key reports is read in two places: the commands that reached the page, through Names(),
// and those queued in engine.posted until RunQueued delivers them.
class KeyboardTest : public WidgetTest {
protected:
    void TearDown() override {
        // Puts back the engine settings that single tests change, before the base fixture takes
        // itself down.
        engine.skin.keyboardLetterLayout = 1;
        engine.skin.landscape = 0;
        engine.skin.width = 240;
        engine.skin.height = 320;
        engine.skin.name = "uiengine";
        engine.compilingSkins = 0;
        WidgetTest::TearDown();
    }
    TPDAUIEngineElementKeyboardBox*
    MakeKeyboard(std::initializer_list<std::pair<const char*, const char*>> attributes = {}) {
        // Attributes go in before AddChild because the key grid already exists when this returns.
        // For the same reason a test sets the skin and engine.keyboardLayouts before calling this.
        auto* keyboard = new TPDAUIEngineElementKeyboardBox;
        for (const auto& a : attributes)
            keyboard->SetAttribute(a.first, a.second);
        page.AddChild(keyboard);
        keyboard->SetBounds(0, 0, 240, 160);
        return keyboard;
    }
    // The layouts in use, as texts.
    static std::vector<std::string> Layouts(const TPDAUIEngineElementKeyboardBox& k) {
        std::vector<std::string> out;
        for (int i = 0; i < k.layouts.Count(); ++i)
            out.push_back(k.layouts[i]->c_str());
        return out;
    }
    // The labels of the grid's direct children, or of one row box.
    static std::vector<std::string> Labels(const TPDAUIEngineElementBox& box) {
        std::vector<std::string> out;
        for (int i = 0; i < box.GetChildCount(); ++i)
            out.push_back(box.ChildAt(i)->label.c_str());
        return out;
    }
    // The key of a character code anywhere in the grid.
    static TPDAUIEngineElement* KeyOf(TPDAUIEngineElementKeyboardBox& k, int code) {
        // A layout with spaces builds one box per row, and one without puts its keys straight into
        // the grid, so both levels are searched. The result is null when no key has the code. A
        // pointer from here must not be used after the grid has been rebuilt.
        for (int i = 0; i < k.keyGrid->GetChildCount(); ++i) {
            TPDAUIEngineElement* c = k.keyGrid->ChildAt(i);
            if (auto* row = dynamic_cast<TPDAUIEngineElementBox*>(c)) {
                for (int j = 0; j < row->GetChildCount(); ++j)
                    if (row->ChildAt(j)->tagValue == code) return row->ChildAt(j);
            } else if (c->tagValue == code) {
                return c;
            }
        }
        return nullptr;
    }
    void Tap(TPDAUIEngineElement& e) {
        e.OnMouseDown(2, 2, 0, 0, 0);
        bool handled = false;
        e.OnMouseUp(2, 2, 0, handled);
    }
    // Runs the commands the keyboard queued to itself, as the engine's tick does.
    void RunQueued(TPDAUIEngineElementKeyboardBox& k) {
        std::vector<TPDAUIEngineCommand> queued;
        // Empties the queue before any command runs, so whatever a handler posts waits for the
        // next call and does not change the list being walked.
        queued.swap(engine.posted);
        for (TPDAUIEngineCommand& c : queued) {
            const std::string full = c.name.c_str();
            const size_t colon = full.rfind(':');
            // Keeps what follows the last colon, the command's own name. Without a colon rfind
            // gives npos, and npos + 1 wraps to 0, so the whole name stays.
            c.name = full.substr(colon + 1).c_str();
            k.OnCommand(c);
        }
    }
};

// The first character of a layout gives its kind, @ for letters and # for numbers, and is not a
// key itself. The spaces split the letters into rows of 10, 9 and 7, and even the shortest row
// keeps 10 columns.
TEST_F(KeyboardTest, QwertySettingKeepsQwertyNumbersAndSymbolsInRowsOfTenNineAndSeven) {
    auto* k = MakeKeyboard();
    ASSERT_NE(k->keyGrid, nullptr);
    EXPECT_EQ(Layouts(*k).size(), 3u);
    EXPECT_EQ(Layouts(*k)[0], "@QWERTYUIOP ASDFGHJKL ZXCVBNM");
    EXPECT_EQ(Layouts(*k)[1], "#7894561230-+");
    EXPECT_EQ(k->keyGrid->layoutColumns, 1);
    EXPECT_EQ(k->keyGrid->layoutRows, 3);
    ASSERT_EQ(k->keyGrid->GetChildCount(), 3);
    const int sizes[] = {10, 9, 7};
    for (int r = 0; r < 3; ++r) {
        auto* row = dynamic_cast<TPDAUIEngineElementBox*>(k->keyGrid->ChildAt(r));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetChildCount(), sizes[r]);
        EXPECT_EQ(row->layoutColumns, 10);
    }
    EXPECT_EQ(Labels(*dynamic_cast<TPDAUIEngineElementBox*>(k->keyGrid->ChildAt(2))),
              (std::vector<std::string>{"Z", "X", "C", "V", "B", "N", "M"}));
    EXPECT_FALSE(k->dotKey->visible);
    EXPECT_TRUE(k->spaceKey->visible);
    EXPECT_FALSE(k->isFocusable);
}

// This layout has no spaces, so the 26 letters are direct children of the grid: 7 x 4 leaves room
// for 28 and 10 x 3 for 30.
TEST_F(KeyboardTest, AlphabeticalSettingShowsSevenByFourInPortraitAndTenByThreeInLandscape) {
    engine.skin.keyboardLetterLayout = 0;
    auto* k = MakeKeyboard();
    EXPECT_EQ(Layouts(*k)[0], "@ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(Layouts(*k).size(), 3u);
    EXPECT_EQ(k->keyGrid->layoutColumns, 7);
    EXPECT_EQ(k->keyGrid->layoutRows, 4);
    EXPECT_EQ(k->keyGrid->GetChildCount(), 26);
    EXPECT_EQ(k->changeViewKey->label, "123 ");
    engine.skin.landscape = 1;
    // The orientation is read when a grid is built, so the change shows only after the layout is
    // shown again.
    k->ShowLayout(0);
    EXPECT_EQ(k->keyGrid->layoutColumns, 10);
    EXPECT_EQ(k->keyGrid->layoutRows, 3);
}

// The bar separates the layouts. The digits 0123456789 are rearranged as a keypad with - and +
// added, 12 keys in 3 x 4. The switch shows where it leads: from letters to numbers, from numbers
// to symbols, and from symbols round to the letters.
TEST_F(KeyboardTest, ThePlainNumbersShowAsAKeypadAndTheSwitchNamesTheNextLayout) {
    engine.keyboardLayouts = "@QWERTYUIOP ASDFGHJKL ZXCVBNM|#0123456789|!?.,";
    auto* k = MakeKeyboard();
    EXPECT_EQ(k->changeViewKey->label, "123 ");
    k->ShowNumericKeys();
    EXPECT_EQ(Labels(*k->keyGrid),
              (std::vector<std::string>{"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "-", "+"}));
    EXPECT_EQ(k->keyGrid->layoutColumns, 3);
    EXPECT_EQ(k->keyGrid->layoutRows, 4);
    EXPECT_TRUE(k->dotKey->visible);
    EXPECT_FALSE(k->spaceKey->visible);
    EXPECT_EQ(k->changeViewKey->label, "!#@");
    k->ShowSymbolKeys();
    EXPECT_EQ(k->changeViewKey->label, "qwe");
}

// The command's number is the code of the character shown: 97 for a and 65 for A.
TEST_F(KeyboardTest, CapitalsDecideTheLetterShownAndItsCode) {
    auto* lower = MakeKeyboard({{"showCapitalLettersAsDefault", "false"}});
    TPDAUIEngineElement* a = KeyOf(*lower, 97);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->label, "a");
    Tap(*a);
    ASSERT_EQ(Names(), std::vector<std::string>{"key97"});
    page.commands.clear();

    // The capital key turns the letters up once its command has returned.
    Tap(*lower->capitalKey);
    EXPECT_TRUE(lower->capitalKey->pressed);
    // Until this runs, the grid still holds the small letters. Afterwards the pointer a belongs to
    // the old grid, so the new key is looked up again.
    RunQueued(*lower);
    TPDAUIEngineElement* A = KeyOf(*lower, 65);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->label, "A");
    Tap(*A);
    EXPECT_EQ(Names(), std::vector<std::string>{"key65"});
}

// A key's label as UTF-16.
std::u16string Texto16(const DString& d) {
    DUString u;
    u << d;
    return u.c_str();
}

// The Spanish layouts of the language file, read as UTF-16 as the program reads the country keyboard: the
// letters beyond ASCII are keys in both cases, and a key types its Unicode character.
TEST_F(KeyboardTest, ALanguagesOwnLettersAreKeysInBothCasesAndTypeTheirUnicodeCodes) {
    // The text has five layouts, three of them letters, and the QWERTY setting keeps one of those.
    // Characters are appended one at a time as UTF-16 units, so the letters beyond ASCII enter by
    // their Unicode values.
    DString texto;
    for (char16_t c : std::u16string(u"#7894561230+-|!0123456789-·'.,;=?¿!¡()\\/%$#@_+ÁÉÍÓÚÜ|"
                                     u"@ABCDEFGHIJKLMNÑOPQRSTUVWXYZ~|@QWERTYUIOP ASDFGHJKLÑ ^ZXCVBNM~|"
                                     u"@AZERTYUIOP QSDFGHJKLM ^WXCVBN~"))
        texto << c;
    engine.keyboardLayouts = texto;
    auto* k = MakeKeyboard({{"showCapitalLettersAsDefault", "false"}});
    ASSERT_EQ(Layouts(*k).size(), 3u) << "the QWERTY letters, the numbers and the symbols";
    auto* middle = dynamic_cast<TPDAUIEngineElementBox*>(k->keyGrid->ChildAt(1));
    ASSERT_NE(middle, nullptr);
    // Nine letters and the Ñ, which is the last key of the row at index 9.
    ASSERT_EQ(middle->GetChildCount(), 10);
    TPDAUIEngineElement* enye = middle->ChildAt(9);
    EXPECT_EQ(Texto16(enye->label), u"ñ");
    Tap(*enye);
    // 241 is 0xF1, the small ñ: with capitals off, the key types the small form of the Ñ in the
    // layout.
    EXPECT_EQ(Names(), std::vector<std::string>{"key241"});
    EXPECT_FALSE(k->capitalKey->visible) << "the layout has a shift key of its own";
    // 94 is the ^ written in the layout's third row; that key takes the place of the keyboard's
    // own capital key.
    EXPECT_NE(KeyOf(*k, 94), nullptr);

    page.commands.clear();
    k->ShowSymbolKeys();
    // 0xF3 is ó. The layout text has only the capital Ó, so the symbols follow the capitals
    // setting too.
    TPDAUIEngineElement* o = KeyOf(*k, 0xF3);
    ASSERT_NE(o, nullptr) << "the symbols hold the accented vowels";
    EXPECT_EQ(Texto16(o->label), u"ó");
    EXPECT_NE(KeyOf(*k, '7'), nullptr);
    EXPECT_NE(KeyOf(*k, 0xBF), nullptr) << "the opening question mark";

    // Set directly instead of tapped; ShowLetterKeys then builds the grid with capitals, and Ñ
    // gets its code 0xD1.
    k->capitalKey->pressed = 1;
    k->ShowLetterKeys();
    EXPECT_NE(KeyOf(*k, 0xD1), nullptr) << "a capital N with tilde";
}

TEST_F(KeyboardTest, AKeyCommandRebuildsTheGridOnlyAfterTheKeyReturned) {
    auto* k = MakeKeyboard();
    TPDAUIEngineElement* q = KeyOf(*k, 'Q');
    ASSERT_NE(q, nullptr);
    Tap(*q); // under ASan a rebuild inside the tap would be a use after free here
    // The same key object is still in place after the tap: the work was only queued, as one
    // command. Once that has run, q may be gone, so the key is looked up afresh and only checked
    // for being there.
    EXPECT_EQ(KeyOf(*k, 'Q'), q);
    ASSERT_EQ(engine.posted.size(), 1u);
    RunQueued(*k);
    EXPECT_NE(KeyOf(*k, 'Q'), nullptr);
    // The page heard of the key once; running the queued command did not report it a second time.
    EXPECT_EQ(Names(), std::vector<std::string>{"key81"});
}

// The list is given in capitals while the keys show small letters. The space is not in the list
// and is disabled as well. The focus was on c, which is now disabled, and moves back to b, the
// nearest enabled key before it; "*" enables the keys again.
TEST_F(KeyboardTest, EnabledKeysFollowTheCharactersInEitherCaseAndTheFocusMovesBack) {
    engine.skin.keyboardLetterLayout = 0;
    auto* k = MakeKeyboard({{"showCapitalLettersAsDefault", "false"}});
    TPDAUIEngineElement* c = KeyOf(*k, 'c');
    ASSERT_NE(c, nullptr);
    page.SetFocus(c, true);
    k->SetEnabledKeys("AB");
    EXPECT_TRUE(KeyOf(*k, 'a')->enabled);
    EXPECT_TRUE(KeyOf(*k, 'b')->enabled);
    EXPECT_FALSE(c->enabled);
    EXPECT_FALSE(k->spaceKey->enabled);
    EXPECT_EQ(page.focused, KeyOf(*k, 'b'));
    k->SetEnabledKeys("*");
    EXPECT_TRUE(c->enabled);
    EXPECT_TRUE(k->spaceKey->enabled);
}

// A key starts with an interval of 10, so its first command comes almost at once. That command
// sets the longer wait of 500, the next one the repeat of 50, which then stays. The commands are
// sent by hand with pressed set, and no time passes.
TEST_F(KeyboardTest, AHeldKeyRepeatsAtTenThenFiveHundredThenFiftyMilliseconds) {
    auto* k = MakeKeyboard();
    TPDAUIEngineElement* q = KeyOf(*k, 'Q');
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->timerInterval, 10u);
    q->pressed = 1;
    std::vector<uint32_t> intervals;
    for (int i = 0; i < 3; ++i) {
        TPDAUIEngineCommand command(q, "key81");
        k->OnCommand(command);
        intervals.push_back(q->timerInterval);
    }
    EXPECT_EQ(intervals, (std::vector<uint32_t>{500, 50, 50}));
    TPDAUIEngineCommand end(q, "unkey");
    k->OnCommand(end);
    // The release puts the short interval back, so the next press begins the sequence again.
    EXPECT_EQ(q->timerInterval, 10u);
}

TEST_F(KeyboardTest, OneLayoutHidesTheSwitchAndShowBackKeyHidesTheBackKey) {
    auto* k = MakeKeyboard({{"showBackKey", "false"}});
    EXPECT_FALSE(k->backKey->visible);
    EXPECT_EQ(k->GetAttribute("showBackKey"), "false");
    k->SetAttribute("showBackKey", "true");
    EXPECT_TRUE(k->backKey->visible);
    // A single layout leaves nothing to switch to. Its ~ is a back key, code 126, and hides the
    // keyboard's own one although showBackKey is true again.
    k->SetLayouts("@ABC~");
    k->ShowLayout(0);
    EXPECT_FALSE(k->changeViewKey->visible);
    EXPECT_FALSE(k->backKey->visible); // the layout has a back key of its own
    EXPECT_NE(KeyOf(*k, 126), nullptr);
}

TEST_F(KeyboardTest, ASmallSquareSkinGetsAnEightyPixelKeyboardAndCompilingBuildsNothing) {
    engine.skin.width = engine.skin.height = 240;
    engine.skin.name = "skin_morlecca";
    auto* k = MakeKeyboard();
    EXPECT_EQ(k->GetPreferredHeight(240), 80);

    // Set only now, so the first keyboard was built as usual. While skins are compiled a keyboard
    // stays without children and its keyGrid is null, so nothing may reach for its keys.
    engine.compilingSkins = 1;
    auto* compiled = MakeKeyboard();
    EXPECT_EQ(compiled->keyGrid, nullptr);
    EXPECT_EQ(compiled->GetChildCount(), 0);
}

// Nothing is compared; the test passes when each call returns. The texts are an empty one, a kind
// mark without keys, separators without layouts, and a symbols layout of 10000 characters, each of
// them with a font size of 0.
TEST_F(KeyboardTest, BadLayoutTextsAndAZeroFontBuildWithoutACrash) {
    std::string many("!"); // symbols: kept whatever the letter setting
    for (int i = 0; i < 10000; ++i)
        many += char('A' + i % 26);
    for (const std::string& text : {std::string(""), std::string("@"), std::string("|||"), many}) {
        SCOPED_TRACE(text.substr(0, 8));
        engine.keyboardLayouts = text.c_str();
        auto* k = MakeKeyboard({{"fontSize", "0"}});
        k->ShowLetterKeys();
        k->ShowNumericKeys();
        k->ShowSymbolKeys();
        // Sent by hand with the switch key as sender, as a tap on it would do, so the change of
        // layout also runs on these texts.
        TPDAUIEngineCommand change(k->changeViewKey, "changeview");
        k->OnCommand(change);
        k->SetEnabledKeys("");
        k->SetBounds(0, 0, 240, 160);
        page.RemoveChild(k);
    }
}

} // namespace
