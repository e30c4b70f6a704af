// The text box: typing rules (numbers only, signs, maxLength, overwrite), keys over UTF-8 text, the
// clipboard keys, paste and drop through the typing rules, caret placement and horizontal scrolling, the
// text-input request across focus changes, the commit on focus loss, painting (masked text, error look,
// caret and bar places, end alignment) and bad input.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/text_box.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;

// The widget engine with a clipboard, a text-input hook and a count of withdrawn requests.
class TextBoxEngine : public widgettest::TextEngine {
public:
    // A hook that answers 1 makes a request for text input count as accepted, so textInputActive
    // can be checked without a real input page.
    TextBoxEngine() {
        textInputHook = [](TPDAUIEngineApplication*, TPDAUIEngineElement*) { return 1; };
    }
    // The clipboard is a plain string in memory: a test can fill it beforehand and read what the
    // box wrote, and the system's clipboard is not touched.
    void SetClipboardText(const DString& text) override { clipboard = text.c_str(); }
    DString GetClipboardText() override { return DString(clipboard.c_str()); }
    // The base class must still run after the count, since it is what ends the request that
    // textInputActive reports.
    void HideTextInput(TPDAUIEngineElement* element) override {
        ++hides;
        TPDAUIEngine::HideTextInput(element);
    }
    bool HasHardwareKeyboard() override { return keyboard; }
    std::string clipboard;
    int hides = 0;
    // False makes the box ask for the text input page when it is tapped; true stands for a device
    // with real keys.
    bool keyboard = false;
};

class TextBoxTest : public ::testing::Test {
protected:
    void SetUp() override { page.Load(&engine, nullptr, nullptr); }
    void TearDown() override {
        engine.skin.scale = 1.0f;
        engine.skin.rtl = 0;
    }
    TPDAUIEngineElementTextBox* Make(std::initializer_list<std::pair<const char*, const char*>> attributes, int w = 200,
                                     int h = 30) {
        auto* box = new TPDAUIEngineElementTextBox;
        // Set before the caller's attributes so that a test can replace it with a command of its
        // own, as the copy test does with "v".
        box->SetAttribute("onCommandValueChanged", "changed");
        for (const auto& a : attributes)
            box->SetAttribute(a.first, a.second);
        page.AddChild(box);
        box->SetBounds(0, 0, w, h);
        return box;
    }
    // Types UTF-16 units as the window's character messages give them.
    static void Type(TPDAUIEngineElementTextBox& box, const std::u16string& text) {
        // One call per UTF-16 unit, so a character beyond the basic plane takes two calls and the
        // box has to join the halves. A refused character must come back as handled too, which is
        // why the check sits here and covers the tests that type.
        for (char16_t unit : text) {
            bool handled = false, suppressed = false;
            box.OnKeyChar(unit, handled, suppressed);
            EXPECT_TRUE(handled);
        }
    }
    // Returns whether the box consumed the key. The suppressed flag is dropped, so a test that
    // needs it calls OnKeyDown itself.
    static bool Key(TPDAUIEngineElementTextBox& box, int key) {
        bool handled = false, suppressed = false;
        box.OnKeyDown(key, handled, suppressed);
        return handled;
    }
    // The key event carries no modifiers: the box reads them from the engine's keys manager. The
    // flag is cleared again so that the keys after this one arrive plain.
    bool CtrlKey(TPDAUIEngineElementTextBox& box, int key) {
        engine.keysManager.ctrlDown = true;
        const bool handled = Key(box, key);
        engine.keysManager.ctrlDown = false;
        return handled;
    }
    // Counts the commands that reached the page. The commit sent when the focus leaves is not
    // among them: it is posted, and the tests look for it in engine.posted.
    int Count(const char* name) const {
        int n = 0;
        for (const auto& c : page.commands)
            n += c.name == name;
        return n;
    }
    // Width of a text in the box's font.
    int Width(const TPDAUIEngineElementTextBox& box, const std::string& text) {
        // Expected places are worked out from this measurement instead of fixed pixel numbers, so
        // they follow the font the box really has.
        return engine.MeasureText(box.font, DString(text.c_str()), 10000, 0).cx;
    }

    // Declared before the page so that it is destroyed after it: the page is loaded with a pointer
    // to this engine.
    TextBoxEngine engine;
    widgettest::CommandPage page;
};

// ---- Typing rules

struct TypingCase {
    // One run of typing: the state of the box before it, the UTF-16 text typed, and the state
    // expected after it. Both carets are byte offsets into the UTF-8 value, not character counts,
    // so one four-byte character moves the caret from 0 to 4.
    const char* name;
    std::vector<std::pair<const char*, const char*>> attributes;
    const char* value; // before typing
    int caret;
    std::u16string typed;
    const char* expected;
    int expectedCaret;
};

// In overwrite mode the value is first padded with spaces to maxLength. "12" becomes "12 ", and a
// 5 typed at 1 gives "15 " with the caret at 2. Typing 1234 into an empty box of three fills it up
// to "123", but the caret stops at 2, below maxLength, so the 4 replaces the 3 and leaves "124".
// The unit replaced is a character, not a byte: x over the two-byte e acute leaves "axb", one byte
// shorter.
const TypingCase kTypingCases[] = {
    {"numbers take one decimal sign", {{"onlyAcceptKeyCharNumbers", "true"}}, "", 0, u"1.5.,", "1.5", 3},
    {"numbers refuse letters", {{"onlyAcceptKeyCharNumbers", "true"}}, "", 0, u"a1b2", "12", 2},
    {"minus only at the start", {{"onlyAcceptKeyCharNumbers", "true"}}, "", 0, u"-3-", "-3", 2},
    {"plus only at the start", {{"onlyAcceptKeyCharNumbers", "true"}}, "", 0, u"+4+", "+4", 2},
    {"insert mode stops at maxLength", {{"maxLength", "3"}}, "", 0, u"abcd", "abc", 3},
    {"insert in the middle", {}, "ad", 1, u"bc", "abcd", 3},
    {"control characters are refused", {}, "", 0, std::u16string(u"a\tb\x1d"), "ab", 2},
    {"overwrite pads then replaces", {{"overwrite", "true"}, {"maxLength", "3"}}, "12", 1, u"5", "15 ", 2},
    {"overwrite keeps the caret below maxLength",
     {{"overwrite", "true"}, {"maxLength", "3"}},
     "",
     0,
     u"1234",
     "124",
     2},
    {"overwrite replaces a whole UTF-8 character",
     {{"overwrite", "true"}, {"maxLength", "4"}},
     "a\xC3\xA9"
     "b",
     1,
     u"x",
     "axb",
     2},
    {"overwrite writes a UTF-8 character whole",
     {{"overwrite", "true"}, {"maxLength", "4"}},
     "abc",
     1,
     u"\u00F1",
     "a\xC3\xB1"
     "c ",
     3},
    {"a character beyond the basic plane arrives in two halves", {}, "", 0, u"\U0001F600", "\xF0\x9F\x98\x80", 4},
    {"maxLength -5 means no limit", {{"maxLength", "-5"}}, "", 0, u"abcdef", "abcdef", 6},
    {"maxLength abc means no limit", {{"maxLength", "abc"}}, "", 0, u"abcdef", "abcdef", 6},
};

TEST_F(TextBoxTest, TypedCharactersFollowTheTypingRules) {
    for (const TypingCase& c : kTypingCases) {
        SCOPED_TRACE(c.name);
        auto* box = Make({});
        for (const auto& a : c.attributes)
            box->SetAttribute(a.first, a.second);
        // The value and caret are written straight into the fields, so the starting state does not
        // pass through the rules under test. The attributes come first for the same reason: they
        // are settings, not typing.
        box->value = c.value;
        box->caret = c.caret;
        Type(*box, c.typed);
        EXPECT_EQ(std::string(box->value.c_str()), c.expected);
        EXPECT_EQ(box->caret, c.expectedCaret);
    }
}

// The text input page shows a field's value selected whole: what is typed replaces it, so the typing rules
// judge a character where the selection starts, in the text without it.
TEST_F(TextBoxTest, TypingOverASelectionIsJudgedAsIfTheSelectionWereGone) {
    // A maxLength of "0" sets no limit. In the first case the minus is judged at position 0 of an
    // empty text, so it is accepted and 1.5 follows it. In the third, the three selected digits no
    // longer count against the limit of 3. In the last, the minus would land at position 1, after
    // the "1", and is refused.
    struct Caso {
        const char* name;
        const char* maxLength;
        const char* value;
        // The selection lies between the two, whichever is smaller: the second case has its anchor
        // at 4 and its caret at 0.
        int anchor, caret;
        std::u16string typed;
        const char* expected;
    } const casos[] = {
        {"a minus sign replaces a number selected whole", "0", "-3.6", 0, 4, u"-1.5", "-1.5"},
        {"a point replaces a number with a point", "0", "12.5", 4, 0, u".5", ".5"},
        {"a full box takes a digit over its selection", "3", "123", 0, 3, u"9", "9"},
        {"a minus sign after the selection's start is refused", "0", "12", 1, 2, u"-", "12"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        auto* box = Make({{"onlyAcceptKeyCharNumbers", "true"}, {"maxLength", c.maxLength}});
        box->value = c.value;
        box->anchor = c.anchor;
        box->caret = c.caret;
        Type(*box, c.typed);
        // For the refused minus this also checks that the selected "2" is still there: a selection
        // may be deleted only once its replacement has been accepted.
        EXPECT_EQ(std::string(box->value.c_str()), c.expected);
    }
}

// An anchor at the caret (an empty box opened selected whole, a selection shrunk to nothing) selects
// nothing: the characters typed there follow one another and none of them ends up selected.
TEST_F(TextBoxTest, TypingAtAnAnchorThatSelectsNothingKeepsEveryCharacter) {
    // The danger is an anchor left behind while the caret moves on. With the anchor still at 0
    // after "A", that letter would become a selection, and the "n" would replace it instead of
    // following it.
    struct Caso {
        const char* name;
        const char* value;
        int anchor, caret;
        std::u16string typed;
        const char* expected;
    } const casos[] = {
        {"an empty box opened selected", "", 0, 0, u"Ana 7", "Ana 7"},
        {"the anchor at the end of the text", "ab", 2, 2, u"cd", "abcd"},
        {"the anchor in the middle", "ad", 1, 1, u"bc", "abcd"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.name);
        auto* box = Make({});
        box->value = c.value;
        box->anchor = c.anchor;
        box->caret = c.caret;
        Type(*box, c.typed);
        EXPECT_EQ(std::string(box->value.c_str()), c.expected);
        EXPECT_FALSE(box->HasSelection());
    }
}

// The number rule alone would accept a minus at the start, so its refusal comes from the excluded
// characters, while the x falls to the number rule. Only the 7 alters the text, hence a single
// change command for three typed characters.
TEST_F(TextBoxTest, ExcludedMinusIsRefusedAndRefusedCharactersAreStillConsumed) {
    auto* box = Make({{"onlyAcceptKeyCharNumbers", "true"}});
    box->SetExcludedCharacters("-");
    Type(*box, u"-7x");
    EXPECT_STREQ(box->value.c_str(), "7");
    EXPECT_EQ(Count("changed"), 1);
}

// With overwrite on, the result is padded with zeros to maxLength: 9 + 1 = 10 is written as
// "0010". Text that is not a number counts as 0, so one step down from "x" gives "-1". Without the
// attribute the up key leaves the value alone.
TEST_F(TextBoxTest, UpAndDownStepTheNumberAndOverwritePadsWithZeros) {
    auto* box = Make({{"useUpDownKeysToUpdateNumericValue", "true"}, {"overwrite", "true"}, {"maxLength", "4"}});
    box->value = "0009";
    EXPECT_TRUE(Key(*box, TPDAUIEngineElementTextBox::kKeyUp));
    EXPECT_STREQ(box->value.c_str(), "0010");
    auto* plain = Make({{"useUpDownKeysToUpdateNumericValue", "true"}});
    plain->value = "x";
    EXPECT_TRUE(Key(*plain, TPDAUIEngineElementTextBox::kKeyDown));
    EXPECT_STREQ(plain->value.c_str(), "-1");
    auto* off = Make({});
    off->value = "5";
    Key(*off, TPDAUIEngineElementTextBox::kKeyUp);
    EXPECT_STREQ(off->value.c_str(), "5");
}

// ---- Keys

TEST_F(TextBoxTest, BackspaceAtTheStartDeletesNothingButReportsTheChange) {
    auto* box = Make({});
    box->value = "ab";
    box->caret = 0;
    EXPECT_TRUE(Key(*box, TPDAUIEngineElementTextBox::kKeyBackspace));
    EXPECT_STREQ(box->value.c_str(), "ab");
    EXPECT_TRUE(box->modified);
    EXPECT_EQ(Count("changed"), 1);
}

// The bytes are a at 0, the e acute at 1 and 2, and b at 3. The caret may therefore rest at 0, 1,
// 3 or 4 but not at 2, and a deletion from either side takes both bytes, or half a character would
// stay in the value.
TEST_F(TextBoxTest, KeysMoveOverAndDeleteWholeUtf8Characters) {
    auto* box = Make({});
    box->value = "a\xC3\xA9"
                 "b"; // a, e acute (two bytes), b
    box->value.SetCodepage(CP_UTF8_ORVAN);
    box->caret = 3;
    Key(*box, TPDAUIEngineElementTextBox::kKeyLeft);
    EXPECT_EQ(box->caret, 1);
    Key(*box, TPDAUIEngineElementTextBox::kKeyRight);
    EXPECT_EQ(box->caret, 3);
    Key(*box, TPDAUIEngineElementTextBox::kKeyBackspace);
    EXPECT_STREQ(box->value.c_str(), "ab");
    EXPECT_EQ(box->caret, 1);
    box->value = "a\xC3\xA9"
                 "b";
    box->caret = 1;
    Key(*box, TPDAUIEngineElementTextBox::kKeyDelete);
    EXPECT_STREQ(box->value.c_str(), "ab");
    EXPECT_EQ(box->caret, 1);
}

// The words of "ab cd" start at 0 and 3. From the middle of the second word the first step left
// goes to that word's own start, not to the previous word. To the right, with no further word, the
// caret goes to the end at 5.
TEST_F(TextBoxTest, ControlArrowsStopAtWordStarts) {
    auto* box = Make({});
    box->value = "ab cd";
    box->caret = 4;
    CtrlKey(*box, TPDAUIEngineElementTextBox::kKeyLeft);
    EXPECT_EQ(box->caret, 3);
    CtrlKey(*box, TPDAUIEngineElementTextBox::kKeyLeft);
    EXPECT_EQ(box->caret, 0);
    CtrlKey(*box, TPDAUIEngineElementTextBox::kKeyRight);
    EXPECT_EQ(box->caret, 3);
    CtrlKey(*box, TPDAUIEngineElementTextBox::kKeyRight);
    EXPECT_EQ(box->caret, 5);
}

// The first shifted arrow leaves the anchor where the caret was, at 1, and the caret moves on to
// 3, which selects "bc". Typing deletes that range, puts the X at 1 and sets the anchor back to
// -1, the mark for no selection.
TEST_F(TextBoxTest, ShiftArrowsSelectAndTypingReplacesTheSelection) {
    auto* box = Make({});
    box->value = "abcd";
    box->caret = 1;
    engine.keysManager.shiftDown = true;
    Key(*box, TPDAUIEngineElementTextBox::kKeyRight);
    Key(*box, TPDAUIEngineElementTextBox::kKeyRight);
    engine.keysManager.shiftDown = false;
    EXPECT_STREQ(box->GetSelectedText().c_str(), "bc");
    Type(*box, u"X");
    EXPECT_STREQ(box->value.c_str(), "aXd");
    EXPECT_EQ(box->caret, 2);
    EXPECT_EQ(box->anchor, -1);
}

TEST_F(TextBoxTest, CutCopiesTheSelectionBeforeDeletingIt) {
    auto* box = Make({});
    box->value = "hello world";
    box->anchor = 0;
    box->caret = 5;
    // Old contents show that the cut really wrote the clipboard. The copy has to come before the
    // deletion, because afterwards the selected text is gone from the value.
    engine.clipboard = "old";
    EXPECT_TRUE(CtrlKey(*box, 'X'));
    EXPECT_EQ(engine.clipboard, "hello");
    EXPECT_STREQ(box->value.c_str(), " world");
    EXPECT_EQ(box->caret, 0);
    // Without a selection the clipboard stays.
    EXPECT_TRUE(CtrlKey(*box, 'x'));
    EXPECT_EQ(engine.clipboard, "hello");
    EXPECT_STREQ(box->value.c_str(), " world");
}

// Copying is blocked here even with "ab" selected. The key is still consumed and its character
// suppressed, so it can't act as anything else, and the caret goes to the end, the one place where
// such a box takes text.
TEST_F(TextBoxTest, CopyWithOnlyAllowAppendCopiesNothingAndGoesToTheEnd) {
    auto* box = Make({{"onlyAllowAppend", "true"}});
    box->value = "abc";
    box->anchor = 0;
    box->caret = 2;
    engine.clipboard = "kept";
    bool handled = false, suppressed = false;
    engine.keysManager.ctrlDown = true;
    box->OnKeyDown('C', handled, suppressed);
    engine.keysManager.ctrlDown = false;
    EXPECT_TRUE(handled);
    EXPECT_TRUE(suppressed);
    EXPECT_EQ(engine.clipboard, "kept");
    EXPECT_EQ(box->caret, 3);
}

// ---- Paste, insert and drop

TEST_F(TextBoxTest, PasteGoesThroughTheTypingRulesButInsertTextDoesNot) {
    auto* box = Make({{"onlyAcceptKeyCharNumbers", "true"}, {"maxLength", "5"}});
    engine.clipboard = "12ab.3,4567";
    EXPECT_TRUE(CtrlKey(*box, 'V'));
    EXPECT_STREQ(box->value.c_str(), "12.34");
    EXPECT_TRUE(box->modified);
    box->InsertText("xyz");
    EXPECT_STREQ(box->value.c_str(), "12.34xyz");
    // An empty clipboard pastes nothing and still reports.
    const int before = Count("changed");
    engine.clipboard.clear();
    box->Paste();
    EXPECT_STREQ(box->value.c_str(), "12.34xyz");
    EXPECT_EQ(Count("changed"), before + 1);
}

// The text holds a lone lead byte, a valid pair and a stray continuation byte. The broken bytes
// are kept and only the line break is dropped, which leaves seven bytes. Eight deletions are
// enough even if each takes a single byte, and at least one of them meets an empty value.
TEST_F(TextBoxTest, APasteOfInvalidUtf8StaysWithinTheText) {
    auto* box = Make({});
    box->value.SetCodepage(CP_UTF8_ORVAN);
    engine.clipboard = "a\xC3\xC3\xA9\x80z\nq";
    box->Paste();
    EXPECT_STREQ(box->value.c_str(), "a\xC3\xC3\xA9\x80zq");
    EXPECT_EQ(box->caret, box->value.strlen());
    Key(*box, TPDAUIEngineElementTextBox::kKeyHome);
    for (int i = 0; i < 8; ++i)
        Key(*box, TPDAUIEngineElementTextBox::kKeyDelete);
    EXPECT_STREQ(box->value.c_str(), "");
}

// With the last argument true the call answers that a drop is welcome and changes nothing. With it
// false the text goes through the typing rules, and the old value is given up only if something
// passes: "letters" leaves "12", while "4a5" replaces it with "45" and does not append.
TEST_F(TextBoxTest, ADropReplacesTheValueThroughTheRulesAndARefusedOneKeepsIt) {
    auto* box = Make({{"onlyAcceptKeyCharNumbers", "true"}});
    box->value = "12";
    EXPECT_TRUE(box->OnDrop(0, 0, nullptr, nullptr, true));
    EXPECT_FALSE(box->OnDrop(0, 0, nullptr, "", false));
    EXPECT_FALSE(box->OnDrop(0, 0, nullptr, "letters", false));
    EXPECT_STREQ(box->value.c_str(), "12");
    EXPECT_TRUE(box->OnDrop(0, 0, nullptr, "4a5", false));
    EXPECT_STREQ(box->value.c_str(), "45");
    EXPECT_TRUE(box->modified);
}

// ---- Caret placement and scrolling

TEST_F(TextBoxTest, ATapAtTheLeftEdgePutsTheCaretAtTheStartAndPastTheTextAtTheEnd) {
    auto* box = Make({});
    box->value = "hello";
    box->editing = 1;
    box->caret = 3;
    EXPECT_EQ(box->OnMouseDown(0, 5, 0, 0, 0), 0);
    EXPECT_EQ(box->caret, 0);
    EXPECT_EQ(box->CaretIndexAt(190), 5);
    // Checks the exact pixel where the index changes: at the measured width of "hel" the caret
    // still goes before the second l, and one pixel further it goes after it.
    const int w = Width(*box, "hel");
    EXPECT_EQ(box->CaretIndexAt(w), 2);
    EXPECT_EQ(box->CaretIndexAt(w + 1), 3);
}

TEST_F(TextBoxTest, WithTheCaretAtTheEndTheLastCharactersFillTheAreaShortOfItsRightEdge) {
    auto* box = Make({}, 100, 30);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += char('a' + i % 26);
    box->value = text.c_str();
    box->caret = int(text.size());
    box->EnsureCaretVisible();
    // The width open to the text: the box less its border and one extra pixel on both sides, less
    // the padding.
    const int w = 100 - 2 * (box->border[kStateNormal].width + 1) - box->padding.leftPixels - box->padding.rightPixels;
    ASSERT_GT(box->firstVisible, 0);
    // Together the two checks fix firstVisible as the smallest start that fits: the text from
    // there is narrower than the area, and one more letter in front would fill it or pass it.
    // Stepping back by one byte is valid because the letters are ASCII.
    EXPECT_LT(Width(*box, text.substr(size_t(box->firstVisible))), w);
    EXPECT_GE(Width(*box, text.substr(size_t(box->firstVisible - 1))), w);
    // Home scrolls back to the start.
    Key(*box, TPDAUIEngineElementTextBox::kKeyHome);
    EXPECT_EQ(box->firstVisible, 0);
}

TEST_F(TextBoxTest, PositionsOutsideTheTextAreBroughtBack) {
    auto* box = Make({});
    box->value = "abc";
    box->caret = 1000;
    box->firstVisible = -4;
    box->EnsureCaretVisible();
    // A caret beyond the text goes to the start, not to the end.
    EXPECT_EQ(box->caret, 0);
    EXPECT_EQ(box->firstVisible, 0);
    // Now the caret lies before the text and the anchor after it. The keys may leave the caret
    // anywhere inside the text, so only the range is checked. The last paint starts from a first
    // visible position past the three bytes and just has to return.
    box->caret = -7;
    box->anchor = 99;
    Key(*box, TPDAUIEngineElementTextBox::kKeyDelete);
    Key(*box, TPDAUIEngineElementTextBox::kKeyRight);
    EXPECT_GE(box->caret, 0);
    EXPECT_LE(box->caret, box->value.strlen());
    Canvas canvas(220, 40);
    box->firstVisible = 50;
    box->Paint(canvas.device.dc, 0, 0);
}

TEST_F(TextBoxTest, AHundredThousandByteValueIsScrolledMeasuredAndPaintedQuickly) {
    auto* box = Make({});
    const std::string big(100000, 'm');
    box->SetValue(DString(big.c_str()), int(big.size()), false);
    // The caret is set at the end, and far fewer than 1000 letters fit into 200 pixels, so the
    // view must have scrolled to the last bytes.
    EXPECT_GT(box->firstVisible, 99000);
    const int measuresBefore = engine.measures;
    Type(*box, u"z");
    // A key costs a few measurements (binary searches), not one per byte.
    EXPECT_LT(engine.measures - measuresBefore, 200);
    Canvas canvas(220, 40);
    box->Paint(canvas.device.dc, 0, 0);
    const int tapped = box->CaretIndexAt(0);
    EXPECT_GE(tapped, box->firstVisible - 1);
    EXPECT_LE(tapped, box->firstVisible);
}

// ---- Focus, commit and the text-input page

TEST_F(TextBoxTest, FocusToAnotherTextBoxKeepsTheTextInputAndToAButtonWithdrawsIt) {
    auto* first = Make({});
    auto* second = Make({});
    auto* button = new TPDAUIEngineElementButton;
    page.AddChild(button);
    page.SetFocus(first, false);
    engine.RequestTextInput(first, 0);
    ASSERT_TRUE(engine.textInputActive);
    page.SetFocus(second, false);
    EXPECT_TRUE(engine.textInputActive);
    EXPECT_EQ(engine.hides, 0);
    EXPECT_EQ(page.lastTextBox, first);
    page.SetFocus(button, false);
    EXPECT_FALSE(engine.textInputActive);
    EXPECT_EQ(engine.hides, 1);
}

TEST_F(TextBoxTest, LeavingAModifiedBoxPostsItsCommandUnlessAskedNotTo) {
    auto* box = Make({{"onCommand", "commit"}});
    auto* other = Make({});
    page.SetFocus(box, false);
    Type(*box, u"a");
    page.SetFocus(other, false);
    ASSERT_EQ(engine.posted.size(), 1u);
    // The posted name has a prefix before the colon, so the test searches for the command instead
    // of comparing the whole name.
    EXPECT_NE(std::string(engine.posted[0].name.c_str()).find(":commit"), std::string::npos);
    // Posting the commit clears the mark; otherwise leaving the box again without typing would
    // commit the same value twice.
    EXPECT_FALSE(box->modified);
    box->noCommitOnFocusLoss = 1;
    page.SetFocus(box, false);
    Type(*box, u"b");
    page.SetFocus(other, false);
    EXPECT_EQ(engine.posted.size(), 1u);
}

TEST_F(TextBoxTest, TheTextInputPageIsAskedForOnlyWithoutAKeyboard) {
    int requests = 0;
    // The lambda captures nothing, so it reaches the local count through a static pointer. The
    // pointer is cleared at the end of the test because the count it points to goes away with it.
    static int* counter = nullptr;
    counter = &requests;
    engine.textInputHook = [](TPDAUIEngineApplication*, TPDAUIEngineElement*) { return ++*counter; };
    auto* box = Make({});
    bool handled = false;
    box->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(requests, 1);
    engine.keyboard = true;
    box->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(requests, 1);
    counter = nullptr;
}

// ---- Copies

TEST_F(TextBoxTest, CopyFromTakesTheStyleSettingsButNotTheValueOrCursorSettings) {
    auto* source = Make({{"value", "secret"},
                         {"onCommandValueChanged", "v"},
                         {"onCommandCursorChanged", "c"},
                         {"showVirtualKeyboard", "false"},
                         {"showVirtualKeyboardOnlyOnClick", "false"},
                         {"onlyAllowAppend", "true"},
                         {"onlyAcceptKeyCharNumbers", "true"},
                         {"maxLength", "9"},
                         {"overwrite", "true"},
                         {"overwriteSimple", "true"},
                         {"alwaysShowCursor", "true"},
                         {"useUpDownKeysToUpdateNumericValue", "true"},
                         {"showAsteriscs", "true"}});
    TPDAUIEngineElementTextBox copy;
    copy.CopyFrom(*source);
    for (const char* name :
         {"onCommandValueChanged", "showVirtualKeyboard", "showVirtualKeyboardOnlyOnClick", "onlyAllowAppend",
          "onlyAcceptKeyCharNumbers", "maxLength", "overwrite", "overwriteSimple", "showAsteriscs"})
        EXPECT_EQ(std::string(copy.GetAttribute(name).c_str()), source->GetAttribute(name).c_str()) << name;
    EXPECT_STREQ(copy.GetAttribute("value").c_str(), "");
    EXPECT_STREQ(copy.GetAttribute("onCommandCursorChanged").c_str(), "");
    EXPECT_STREQ(copy.GetAttribute("alwaysShowCursor").c_str(), "false");
    EXPECT_STREQ(copy.GetAttribute("useUpDownKeysToUpdateNumericValue").c_str(), "false");
}

// ---- Painting

TEST_F(TextBoxTest, MaskedTextShowsTheLastTypedCharacterUntilTheNextBlinkTick) {
    auto* box = Make({{"showAsteriscs", "true"}});
    Type(*box, u"abc");
    Canvas canvas(220, 40);
    engine.draws.clear();
    box->Paint(canvas.device.dc, 0, 0);
    ASSERT_FALSE(engine.draws.empty());
    EXPECT_EQ(engine.draws[0].text, "**c");
    box->OnTimer(750, 0); // the caret was shown: this tick hides it and the last letter
    engine.draws.clear();
    box->Paint(canvas.device.dc, 0, 0);
    ASSERT_FALSE(engine.draws.empty());
    EXPECT_EQ(engine.draws[0].text, "***");
    EXPECT_STREQ(box->value.c_str(), "abc");
}

// Without the focus, white replaces the green foreground. With it, the box's own focus colour wins
// although the error is still set, so the error is then not visible in the text colour.
TEST_F(TextBoxTest, AnErrorPaintsWhiteTextUnlessTheStateTakesPrecedence) {
    auto* box = Make({{"foreground", "#00FF00"}, {"foregroundFocus", "#0000FF"}});
    box->value = "bad";
    box->error = 1;
    Canvas canvas(220, 40);
    engine.draws.clear();
    box->Paint(canvas.device.dc, 0, 0);
    ASSERT_FALSE(engine.draws.empty());
    EXPECT_EQ(engine.draws[0].colour, TColoresIG::F_White());
    page.SetFocus(box, false);
    engine.draws.clear();
    box->Paint(canvas.device.dc, 0, 0);
    ASSERT_FALSE(engine.draws.empty());
    EXPECT_EQ(engine.draws[0].colour, TColorIG(0, 0, 255));
}

// The width must not depend on the value, or a layout would shift while the user types. The height
// is one line of the font plus the padding above and below.
TEST_F(TextBoxTest, ThePreferredWidthIgnoresTheText) {
    auto* empty = Make({{"fontSize", "14"}});
    auto* longer = Make({{"fontSize", "14"}, {"value", "a rather long value that would not fit"}});
    EXPECT_EQ(empty->GetPreferredWidth(-1), longer->GetPreferredWidth(-1));
    EXPECT_EQ(longer->GetPreferredHeight(200), empty->padding.topPixels + empty->padding.bottomPixels +
                                                   engine.MeasureText(empty->font, DString("A"), 1024, 0).cy);
}

// The caret column (red foreground) of a focused box with the caret after "ab", start and end aligned.
TEST_F(TextBoxTest, EndAlignmentMirrorsTheCaretInsideTheTextArea) {
    for (const char* align : {"Start", "End"}) {
        SCOPED_TRACE(align);
        // The caret is drawn in the plain foreground and the focused text in foregroundFocus. Red
        // against black therefore lets the test find the caret by its colour.
        auto* box = Make({{"foreground", "#FF0000"}, {"foregroundFocus", "#000000"}, {"align", align}});
        box->value = "abc";
        page.SetFocus(box, false);
        box->caret = 2;
        box->caretVisible = 1;
        Canvas canvas(200, 30);
        box->Paint(canvas.device.dc, 0, 0);
        const TRectIG caret = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 200, 30));
        const int area = box->border[kStateNormal].width + box->padding.leftPixels;
        const int d = Width(*box, "ab") + 1;
        // With End the same distance is counted from the right edge. If the area began at 5 and d
        // were 20, the caret would stand at 25 for Start and at 200 - 5 - 20 = 175 for End.
        const int x = std::string(align) == "Start" ? area + d : 200 - area - d;
        EXPECT_LE(caret.left, x);
        EXPECT_GE(caret.right, x);
        EXPECT_LE(caret.right - caret.left, 3);
        // Takes the focus away so that the second alignment starts like the first, with no focused
        // box on the page.
        page.SetFocus(nullptr, false);
    }
}

TEST_F(TextBoxTest, TheOverwriteBarLiesUnderTheCharacterAtTheCaret) {
    auto* box = Make({{"foreground", "#FF0000"},
                      {"foregroundFocus", "#000000"},
                      {"overwrite", "true"},
                      {"overwriteSimple", "true"},
                      {"maxLength", "4"}});
    box->value = "1234";
    page.SetFocus(box, false);
    box->caret = 1;
    box->caretVisible = 0; // the bar does not blink
    Canvas canvas(200, 30);
    box->Paint(canvas.device.dc, 0, 0);
    const TRectIG bar = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 200, 30));
    const int inset = box->border[kStateNormal].width;
    const int areaLeft = inset + box->padding.leftPixels;
    const int areaBottom = 30 - inset - box->padding.bottomPixels;
    // With the caret at 1 the bar belongs to the "2": it starts one pixel after the end of the "1"
    // and stops where the "2" ends.
    EXPECT_EQ(bar.left, areaLeft + Width(*box, "1") + 1);
    EXPECT_EQ(bar.right, areaLeft + Width(*box, "1") + Width(*box, "2"));
    // The bar lies inside the text area, from 5 to 3 pixels above its lower edge, so the padding
    // below stays free.
    EXPECT_EQ(bar.top, areaBottom - 5);
    EXPECT_EQ(bar.bottom, areaBottom - 3);
}

} // namespace
