// Tests of the page's focus moves (a case table over small pages written in a one-line notation), its
// keys, inner pages, popups and scroll buttons.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"

namespace {

// A page that records its commands and handles those named in handles (others it leaves unhandled).
class FocusPage : public TPDAUIEngineElementPage {
public:
    FocusPage() : TPDAUIEngineElementPage("pageFocusTest") {}
    // The fields are copied, so a test can look at them after the command itself is gone. The base
    // version is not called.
    void OnCommand(TPDAUIEngineCommand& command) override {
        received.push_back({command.name.c_str(), command.x, command.y, command.interval, command.sender});
        command.handled = handles.count(command.name.c_str()) ? 1 : 0;
    }
    // Drops "load", so that a test compares only the commands its own steps caused. The received
    // list still holds it, so a test that uses an index clears that list first.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& r : received)
            if (r.name != "load") out.push_back(r.name);
        return out;
    }
    std::vector<boxtest::Received> received;
    // Only the presence of a name counts. The number stored with it is not looked at.
    std::map<std::string, int> handles;
};

// An element that counts its focus events and may hand the focus on when it loses it.
class FocusElement : public TPDAUIEngineElement {
public:
    FocusElement() { typeName = "focustest"; }
    void OnFocusIn(int x) override {
        ++ins;
        TPDAUIEngineElement::OnFocusIn(x);
    }
    // The focus is handed on before the base class hears of the loss, so SetFocus is entered again
    // while the outer SetFocus is still at work. The move is forced, so avoidChangeFocus does not
    // stop it.
    void OnFocusOut() override {
        ++outs;
        if (passOnTo && page) page->SetFocus(passOnTo, true);
        TPDAUIEngineElement::OnFocusOut();
    }
    DString GetHideCommand() override { return DString(hideCommand.c_str()); }
    int ins = 0;
    int outs = 0;
    // Points to another element of the same page and is not owned. Null means the focus is simply
    // given up.
    TPDAUIEngineElement* passOnTo = nullptr;
    std::string hideCommand;
};

// A scroll bar that records the commands it hears.
class TestScrollBar : public TPDAUIEngineScrollBarBase {
public:
    TestScrollBar() { typeName = "vscrollbar"; }
    void OnCommand(TPDAUIEngineCommand& command) override { heard.push_back(command.name.c_str()); }
    // Nothing is read or written here. The tests set the bar's fields directly, and these two only
    // report success.
    bool LoadScrollSettings(TFicheroZVK&) override { return true; }
    bool SaveScrollSettings(TFicheroZVK&) const override { return true; }
    std::vector<std::string> heard;
};

// Builds a page's tree from a line of tokens, naming every element in tree order "e0", "e1", ...:
//   f  focusable element      n  element that takes no focus
//   h  hidden focusable       d  disabled focusable
//   T<columns>x<rows>[ ... ]  Table box (the columns and rows as a skin writes them; "x<rows>" optional)
//   S[ ... ]                  VerticalScroll box with a visible, focusable scroll bar named "bar<n>"
//   B[ ... ]                  plain box
class PageBuilder {
public:
    // Keeps references only, so the engine and the page must live longer than the builder.
    PageBuilder(TPDAUIEngine& engine, TPDAUIEngineElementPage& page) : engine(engine), page(page) {}

    // Starts at the beginning of the new line but keeps the count and the names. A second call on
    // the same builder would go on numbering where the first one stopped.
    void Build(const std::string& line) {
        text = line;
        at = 0;
        Children(page);
    }
    // An unknown name gives a null pointer, and the name is not added to the map.
    TPDAUIEngineElement* operator[](const std::string& name) const {
        auto it = named.find(name);
        return it == named.end() ? nullptr : it->second;
    }
    // No element gives "", the same text a MoveCase uses for no focus. An element that is not in
    // the map gives "?", so a failed comparison shows that the focus went somewhere unexpected.
    std::string NameOf(const TPDAUIEngineElement* e) const {
        for (const auto& [n, element] : named)
            if (element == e) return n;
        return e ? "?" : "";
    }

private:
    // Reads tokens into the box until its ']' or the end of the line. The position is shared by
    // all levels of the recursion, so after an inner box the outer one goes on right behind the
    // ']'.
    void Children(TPDAUIEngineElementBox& box) {
        for (;;) {
            while (at < text.size() && text[at] == ' ')
                ++at;
            if (at >= text.size() || text[at] == ']') {
                ++at;
                return;
            }
            const char c = text[at++];
            // The number is taken before the children are read, so a box comes before its content:
            // in "f T3x2[f f f f f f] f" the table is e1, its cells are e2 to e7 and the last
            // element is e8.
            const std::string name = "e" + std::to_string(count++);
            if (c == 'T' || c == 'S' || c == 'B') {
                auto* child = new TPDAUIEngineElementBox;
                // Added to its parent before its own children are built, so each new element joins
                // a branch that already hangs from the page.
                box.AddChild(child);
                named[name] = child;
                if (c == 'T') {
                    child->SetAttribute("layout", "Table");
                    child->SetAttribute("layoutColumns", Number().c_str());
                    // The rows are optional. In "T0[" the character after the number is already
                    // the bracket, and layoutRows stays unset.
                    if (text[at] == 'x') {
                        ++at;
                        child->SetAttribute("layoutRows", Number().c_str());
                    }
                } else if (c == 'S') {
                    child->layout = kLayoutVerticalScroll;
                    auto* bar = new TestScrollBar;
                    bar->isFocusable = 1;
                    child->scrollBar = bar;
                    // The bar hangs on scrollBar and is not added as a child, so it is loaded by
                    // hand with the box as its parent.
                    bar->Load(&engine, &page, child);
                    // The bar takes the number of its box without the "e", so the box e1 has the
                    // bar "bar1". It uses up no number of its own.
                    named["bar" + name.substr(1)] = bar;
                }
                // A box letter must be followed by its bracket, because this step skips one
                // character without looking at it.
                ++at; // '['
                Children(*child);
                continue;
            }
            auto* e = new FocusElement;
            box.AddChild(e);
            named[name] = e;
            // 'h' and 'd' stay focusable, so in those cases it is only the visible or enabled flag
            // that keeps the focus away.
            e->isFocusable = c != 'n';
            e->visible = c != 'h';
            e->enabled = c != 'd';
        }
    }
    // The minus sign is accepted so that a case can pass counts such as -3 on to the attribute.
    // Where no number stands, the result is empty.
    std::string Number() {
        const size_t start = at;
        // The cast is needed because isdigit is undefined for negative char values.
        while (at < text.size() && (text[at] == '-' || std::isdigit(static_cast<unsigned char>(text[at]))))
            ++at;
        return text.substr(start, at - start);
    }

    TPDAUIEngine& engine;
    TPDAUIEngineElementPage& page;
    std::string text;
    size_t at = 0;
    int count = 0;
    std::map<std::string, TPDAUIEngineElement*> named;
};

enum class Move { kNext, kPrevious, kUp, kDown };

struct MoveCase {
    const char* what;
    const char* tree;
    const char* from; // "" for no focus
    Move move;
    const char* to; // "" for no focus
    // The value the move returns. It tells whether a candidate exists, not whether the focus
    // changed: an only candidate that keeps the focus still gives true.
    bool found;
};

// GoogleTest prints a parameter through this operator, so a failing case is reported by its
// description and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << c.what;
}

class FocusMoveTest : public ::testing::TestWithParam<MoveCase> {
protected:
    // Loaded without a page or a parent, so this page is the outermost one and keeps the focus
    // itself.
    void SetUp() override { page.Load(&engine, nullptr, nullptr); }
    boxtest::ClockEngine engine;
    FocusPage page;
};

TEST_P(FocusMoveTest, TheFocusMovesToTheExpectedElement) {
    const MoveCase& c = GetParam();
    PageBuilder tree(engine, page);
    tree.Build(c.tree);
    // An empty name means that the case starts without a focus, and SetFocus is not called at all.
    if (*c.from) page.SetFocus(tree[c.from], true);
    // Stops the case if the starting element did not get the focus, since the move would then be
    // judged from the wrong place.
    ASSERT_EQ(tree.NameOf(page.focused), c.from);
    bool found = false;
    switch (c.move) {
    case Move::kNext:
        // The order is a ring: in "f f f" the element after e2 is e0.
        found = page.FocusNext();
        break;
    case Move::kPrevious:
        found = page.FocusPrevious();
        break;
    case Move::kUp:
        // In a table the target lies one column count back. With three columns e6 is position 4,
        // and 4 - 3 = 1 is e3. If that cell takes no focus, the move falls back to the previous
        // element, e5.
        found = page.FocusUp();
        break;
    case Move::kDown:
        // In a table the target lies one column count on. In "f T3x2[f f f f] f" the cell e5 is
        // position 3, and 3 + 3 = 6 is past the last cell, so the focus goes to e6 behind the
        // table.
        found = page.FocusDown();
        break;
    }
    EXPECT_EQ(tree.NameOf(page.focused), c.to);
    EXPECT_EQ(found, c.found);
}

// Table "T3x2[...]": the cells e2..e7 are positions 0..5 of a table of 3 columns and 2 rows.
const MoveCase kMoveCases[] = {
    {"previous without focus reaches the only focusable, the first", "f n n", "", Move::kPrevious, "e0", true},
    {"previous without focus reaches the last focusable", "f f n", "", Move::kPrevious, "e1", true},
    {"next without focus reaches the first focusable", "n f f", "", Move::kNext, "e1", true},
    {"next on the last wraps to the first", "f f f", "e2", Move::kNext, "e0", true},
    {"previous on the first wraps to the last", "f n f", "e0", Move::kPrevious, "e2", true},
    {"hidden and disabled elements are passed over", "f h d f", "e0", Move::kNext, "e3", true},
    {"no candidate changes nothing", "n n h d", "", Move::kNext, "", false},
    {"no candidate backwards changes nothing", "n n", "", Move::kPrevious, "", false},
    {"the only candidate keeps the focus", "n f n", "e1", Move::kNext, "e1", true},
    {"up in a table goes one row up", "f T3x2[f f f f f f] f", "e6", Move::kUp, "e3", true},
    {"up on the first row leaves the table backwards", "f T3x2[f f f f f f] f", "e3", Move::kUp, "e0", true},
    {"up over a cell without focus goes back", "f T3x2[f n f f f f] f", "e6", Move::kUp, "e5", true},
    {"down in a table goes one row down", "f T3x2[f f f f f f] f", "e3", Move::kDown, "e6", true},
    {"down on the last row reaches the element after", "f T3x2[f f f f f f] f", "e6", Move::kDown, "e8", true},
    {"down on the last row of a short row", "f T3x2[f f f f] f", "e5", Move::kDown, "e6", true},
    {"previous from the first cell leaves the table", "f T3x2[f f f f f f] f", "e2", Move::kPrevious, "e0", true},
    {"previous from a later cell stays in the table", "f T3x2[f f f f f f] f", "e4", Move::kPrevious, "e3", true},
    {"layoutColumns 0 counts as 1 going up", "T0[f f f]", "e3", Move::kUp, "e2", true},
    {"layoutColumns 0 counts as 1 going down", "T0[f f f]", "e1", Move::kDown, "e2", true},
    {"layoutColumns -3 counts as 1 going up", "T-3[f f f]", "e2", Move::kUp, "e1", true},
    {"layoutColumns -3 counts as 1 going down", "T-3x-3[f f f]", "e2", Move::kDown, "e3", true},
    {"down without focus acts as previous", "f f", "", Move::kDown, "e1", true},
    {"up without focus acts as previous", "f f", "", Move::kUp, "e1", true},
    {"a scrolling box gives the focus to its bar", "f S[f f]", "e0", Move::kNext, "bar1", true},
    {"from the bar the focus goes on inside its box", "f S[f f] f", "bar1", Move::kNext, "e2", true},
    {"back from after the box reaches the bar", "S[n n] f", "e3", Move::kPrevious, "bar0", true},
};

// Every row of the table becomes a test of its own, so one failing move does not hide the others.
INSTANTIATE_TEST_SUITE_P(Cases, FocusMoveTest, ::testing::ValuesIn(kMoveCases));

class PageFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.Load(&engine, nullptr, nullptr);
        // Needs the loaded page, because the builder hangs its elements on it and loads scroll
        // bars with it.
        tree.Build(layout);
    }
    // The cast is not checked, so this is only for the elements built from single letters. Boxes
    // and scroll bars have other types and must be taken from tree directly.
    FocusElement* E(const char* name) { return static_cast<FocusElement*>(tree[name]); }
    // Both flags start as false, so a key the page does not use leaves them equal as well. The
    // result tells whether the page used the key.
    bool KeyDown(int key) {
        bool handled = false, suppressed = false;
        page.OnKeyDown(key, handled, suppressed);
        EXPECT_EQ(handled, suppressed) << "a move key sets both flags, others neither here";
        return handled;
    }

    boxtest::ClockEngine engine;
    FocusPage page;
    // Read in SetUp, so a derived fixture that wants another tree must set it before it calls this
    // SetUp.
    const char* layout = "f f f";
    // Declared after the engine and the page, because members are built in this order and the
    // builder takes references to both.
    PageBuilder tree{engine, page};
};

TEST_F(PageFocusTest, SetFocusTellsTheOldElementAndTheNewOne) {
    page.SetFocus(E("e0"), false);
    page.SetFocus(E("e1"), false);
    EXPECT_EQ(page.focused, E("e1"));
    EXPECT_EQ(E("e0")->outs, 1);
    EXPECT_EQ(E("e1")->ins, 1);
    page.SetFocus(E("e1"), false);
    EXPECT_EQ(E("e1")->ins, 1) << "an element already focused is left alone";
}

TEST_F(PageFocusTest, AnElementThatHandsTheFocusOnWhenLeftKeepsItThere) {
    E("e0")->passOnTo = E("e2");
    page.SetFocus(E("e0"), false);
    // Leaving e0 moves the focus to e2 from inside this call. The call must notice that and not go
    // on to e1, which is why e1 counts no focus event.
    page.SetFocus(E("e1"), false);
    EXPECT_EQ(page.focused, E("e2"));
    EXPECT_EQ(E("e1")->ins, 0);
}

TEST_F(PageFocusTest, AnElementOutsideThePageGivesNoFocus) {
    page.SetFocus(E("e0"), false);
    FocusElement stranger;
    // The element was never added to the page. The request is not ignored, though: e0 loses the
    // focus and nobody gets it.
    page.SetFocus(&stranger, false);
    EXPECT_EQ(page.focused, nullptr);
    EXPECT_EQ(stranger.ins, 0);
}

TEST_F(PageFocusTest, AvoidChangeFocusAndClosingKeepTheFocusUnlessForced) {
    page.SetFocus(E("e0"), false);
    page.avoidChangeFocus = 1;
    page.SetFocus(E("e1"), false);
    EXPECT_EQ(page.focused, E("e0"));
    // The second argument forces the move, which overrides avoidChangeFocus.
    page.SetFocus(E("e1"), true);
    EXPECT_EQ(page.focused, E("e1"));
    page.avoidChangeFocus = 0;
    page.closing = 1;
    // While the page is closing even a forced move is refused, so the focus stays on e1.
    page.SetFocus(E("e2"), true);
    EXPECT_EQ(page.focused, E("e1"));
    page.closing = 0;
}

TEST_F(PageFocusTest, ArrowsAndTabMoveTheFocusAndTabAlsoUnderAvoidChangeFocus) {
    page.SetFocus(E("e1"), false);
    // These are the Windows key codes: 37 to 40 are left, up, right and down, and 9 is Tab.
    EXPECT_TRUE(KeyDown(39));
    EXPECT_EQ(page.focused, E("e2"));
    EXPECT_TRUE(KeyDown(37));
    EXPECT_EQ(page.focused, E("e1"));
    EXPECT_TRUE(KeyDown(9));
    EXPECT_EQ(page.focused, E("e2"));
    // Shift is read from the engine's key manager and not passed with the key, so the test sets it
    // there and must reset it before the next plain Tab.
    engine.keysManager.shiftDown = true;
    EXPECT_TRUE(KeyDown(9));
    EXPECT_EQ(page.focused, E("e1"));

    page.avoidChangeFocus = 1;
    for (int arrow : {37, 38, 39, 40}) {
        // With avoidChangeFocus set, the page does not claim the arrows either, so they remain
        // free for others to use.
        EXPECT_FALSE(KeyDown(arrow)) << arrow;
        EXPECT_EQ(page.focused, E("e1")) << arrow;
    }
    EXPECT_TRUE(KeyDown(9)) << "Shift+Tab moves back also under avoidChangeFocus";
    EXPECT_EQ(page.focused, E("e0"));
    engine.keysManager.shiftDown = false;
    EXPECT_TRUE(KeyDown(9));
    EXPECT_EQ(page.focused, E("e1"));
    EXPECT_FALSE(KeyDown(65)) << "other keys go to the box";
}

TEST_F(PageFocusTest, EscapeSendsCancelAndIsHandledAsThePageSays) {
    for (bool handles : {false, true}) {
        // Clearing the list also removes what loading the page left there, so received[0] below is
        // the "cancel" of this round.
        page.received.clear();
        page.handles.clear();
        if (handles) page.handles["cancel"] = 1;
        bool handled = false, suppressed = false;
        // Escape, code 27, works when the key is released, unlike the move keys above, which work
        // when pressed.
        page.OnKeyUp(27, handled, suppressed);
        EXPECT_EQ(page.Names(), std::vector<std::string>{"cancel"});
        EXPECT_EQ(page.received[0].sender, &page);
        // The key counts as handled only if the page marked the command as handled.
        EXPECT_EQ(handled, handles);
    }
}

// ---- Inner pages

TEST(PageFocusInner, AnInnerPageHandsItsFocusMovesAndPopupsToItsOuterPage) {
    boxtest::ClockEngine engine;
    FocusPage outer;
    outer.Load(&engine, nullptr, nullptr);
    auto* before = new FocusElement;
    before->isFocusable = 1;
    outer.AddChild(before);
    auto* frame = new TPDAUIEngineElementBox;
    outer.AddChild(frame);
    // The inner page sits in a plain box, so the outer page has to be found past an element that
    // is no page.
    auto* inner = new TPDAUIEngineElementPage("pageInner");
    frame->AddChild(inner);
    auto* inside = new FocusElement;
    inside->isFocusable = 1;
    inner->AddChild(inside);

    outer.SetFocus(before, false);
    EXPECT_TRUE(inner->FocusNext());
    // The move was asked of the inner page but starts from the outer page's focus on "before" and
    // is stored there. The inner page keeps no focus of its own.
    EXPECT_EQ(outer.focused, inside);
    EXPECT_EQ(inner->focused, nullptr);
    // "before" lies outside the inner page. It is accepted all the same, because the request goes
    // to the outer page, which contains it.
    inner->SetFocus(before, false);
    EXPECT_EQ(outer.focused, before);

    FocusElement popup;
    inner->OpenPopup(&popup);
    EXPECT_EQ(outer.popups.Count(), 1);
    EXPECT_EQ(inner->popups.Count(), 0);
    // Closing through the inner page must reach the same list as opening. It also takes the popup
    // out before this local object is destroyed.
    inner->ClosePopup(&popup);
    EXPECT_EQ(outer.popups.Count(), 0);
}

// ---- Popups

class PopupTest : public PageFocusTest {
protected:
    // e0 a text-box-like element, e1 a popup list with two entries (e2 not focusable, e3 focusable), e4 a
    // second popup that takes the focus itself.
    void SetUp() override {
        // Must come before the base SetUp, which builds the tree from it. The hide command below
        // has to wait until afterwards, because e4 does not exist earlier.
        layout = "f B[n f] f";
        PageFocusTest::SetUp();
        E("e4")->hideCommand = "secondHidden";
    }
};

TEST_F(PopupTest, APopupTakesTheFocusAndGivesItBackWhenClosed) {
    page.SetFocus(E("e0"), false);
    auto* list = tree["e1"];
    page.OpenPopup(list);
    // The popup remembers the focus it found as a unique number in its tag value. Closing uses
    // that number to find the element again.
    EXPECT_EQ(list->tagValue, E("e0")->uniqueNumber);
    EXPECT_EQ(page.focused, E("e3")) << "the popup's first focusable element";
    page.ClosePopup(list);
    EXPECT_EQ(page.popups.Count(), 0);
    EXPECT_EQ(page.focused, E("e0"));
}

TEST_F(PopupTest, APopupOpenedWithoutFocusLeavesNoFocusWhenClosed) {
    page.OpenPopup(E("e4"));
    // 0 stands for "no focus at opening", so nothing is given back when the popup closes.
    EXPECT_EQ(E("e4")->tagValue, 0);
    EXPECT_EQ(page.focused, E("e4"));
    page.ClosePopup(E("e4"));
    EXPECT_EQ(page.focused, nullptr);
}

TEST_F(PopupTest, AFocusedElementThatLeftThePageGetsNoFocusBack) {
    page.SetFocus(E("e0"), false);
    page.OpenPopup(E("e4"));
    // The popup still holds the number of e0, but the page no longer has an element with it. The
    // search finds nothing and the focus ends up empty.
    page.RemoveChild(E("e0"));
    page.ClosePopup(E("e4"));
    EXPECT_EQ(page.focused, nullptr);
}

TEST_F(PopupTest, AHideCommandReachesThePageWithThePopupAsSender) {
    page.OpenPopup(E("e4"));
    page.ClosePopup(E("e4"));
    EXPECT_EQ(page.Names(), std::vector<std::string>{"secondHidden"});
    EXPECT_EQ(page.received.back().sender, E("e4"));
}

TEST_F(PopupTest, CloseAllPopupsClosesFromTheLast) {
    E("e0")->hideCommand = "firstHidden";
    page.SetFocus(E("e3"), false);
    page.OpenPopup(E("e0"));
    page.OpenPopup(E("e4"));
    // Called on an ordinary element, yet it closes the popups of the whole page. The last one goes
    // first: e4 gives the focus back to e0, then e0 gives it back to e3. In the opposite order the
    // focus would end on e0.
    E("e3")->CloseAllPopups();
    EXPECT_EQ(page.popups.Count(), 0);
    EXPECT_EQ(page.Names(), (std::vector<std::string>{"secondHidden", "firstHidden"}));
    EXPECT_EQ(page.focused, E("e3")) << "each popup gave back the focus it found";
}

// The page of the next test: it opens a popup again each time it hears the popup's hide command.
class ReopeningPage : public FocusPage {
public:
    // Recorded by the base class first, then the popup is opened again while the page is still
    // busy closing it.
    void OnCommand(TPDAUIEngineCommand& command) override {
        FocusPage::OnCommand(command);
        if (command.name == "hidden") {
            ++reopened;
            OpenPopup(command.sender);
        }
    }
    int reopened = 0;
};

TEST(PageFocusPopups, AHideHandlerThatReopensItsPopupDoesNotLoopForever) {
    boxtest::ClockEngine engine;
    ReopeningPage page;
    page.Load(&engine, nullptr, nullptr);
    auto* e = new FocusElement;
    e->hideCommand = "hidden";
    page.AddChild(e);
    page.OpenPopup(e);
    e->CloseAllPopups();
    // The popup is closed once and opened again once. The reopened one stays open and is not
    // closed in the same pass, which would go on without end.
    EXPECT_EQ(page.reopened, 1);
    EXPECT_EQ(page.popups.Count(), 1);
    // Otherwise the reopened popup would still be in the list when the page is torn down.
    page.popups.Vacia(false);
}

// ---- Scroll buttons

struct ButtonsCase {
    float position;
    bool upEnabled;
    bool downEnabled;
};

// PageFocusTest is a plain fixture, so the parameter comes in through WithParamInterface.
class ScrollButtonsTest : public PageFocusTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(ScrollButtonsTest, TheButtonsFollowTheBarPosition) {
    TestScrollBar bar;
    bar.contentHeight = 300;
    bar.viewHeight = 100;
    bar.position = GetParam().position;
    FocusElement up, down;
    // Both start pressed, so the test can see which of them the update releases.
    up.pressed = down.pressed = 1;
    // The last position is 300 - 100 = 200. At 0 there is nothing above, so up goes off. At 200
    // there is nothing below, so down goes off, and 250, past the end, counts the same.
    page.UpdateScrollButtons(&up, &down, &bar);
    EXPECT_EQ(up.enabled != 0, GetParam().upEnabled);
    EXPECT_EQ(down.enabled != 0, GetParam().downEnabled);
    EXPECT_EQ(up.pressed != 0, GetParam().upEnabled) << "a disabled button is no longer pressed";
    EXPECT_EQ(down.pressed != 0, GetParam().downEnabled);
}

INSTANTIATE_TEST_SUITE_P(Positions, ScrollButtonsTest,
                         ::testing::Values(ButtonsCase{0.0f, false, true}, ButtonsCase{50.0f, true, true},
                                           ButtonsCase{200.0f, true, false}, ButtonsCase{250.0f, true, false}));

TEST_F(PageFocusTest, TheBarHearsScrollOnceAfterTheButtonsAreReleased) {
    TestScrollBar bar;
    bar.position = 50.0f;
    FocusElement up, down;
    // Starts as if "scroll" had already been sent. The held button must clear this mark, or the
    // release would send nothing.
    page.scrollCommandSent = 1;
    down.pressed = 1;
    page.UpdateScrollButtons(&up, &down, &bar);
    page.UpdateScrollButtons(&up, &down, &bar);
    EXPECT_TRUE(bar.heard.empty()) << "nothing while a button is held";
    down.pressed = 0;
    page.UpdateScrollButtons(&up, &down, &bar);
    // The second update after the release must stay silent, so the bar hears one "scroll" and not
    // one for each update.
    page.UpdateScrollButtons(&up, &down, &bar);
    EXPECT_EQ(bar.heard, std::vector<std::string>{"scroll"});
    page.UpdateScrollButtons(nullptr, &down, &bar);
    EXPECT_EQ(bar.heard.size(), 1u) << "nothing without an up button";
}

} // namespace
