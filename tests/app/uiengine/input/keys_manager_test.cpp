// Tests of the keys manager. Keys are pushed as SDL events and go through the window's real message loop
// (the virtual key table, the window procedure, the engine); timer ticks are posted to the same loop. The
// engine's clock is the test's, so holds last exactly what each test says.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/platform/ui_window.h"
#include "app/uiengine/input/keys_manager.h"
#include "test_support/windowless_engine.h"
#include "tests/app/uiengine/core/engine_fixture.h"

using orvan_app_platform::kWmTimer;
using orvan_app_platform::PostUiMessage;
using orvan_app_platform::PostUiMessageLater;
using orvan_app_platform::UiWindow;

namespace {

// Ends one Drain: wParam holds the drain's number, with kDeadlineBit when it is the drain's time limit.
constexpr uint32_t kDrainEnd = 0x7F10;
// Lies far above any drain number a test reaches, so both fit into one wParam: the time limit of
// drain 3 arrives as 2^40 + 3, and masking the bit gives 3 again.
constexpr uint64_t kDeadlineBit = uint64_t(1) << 40;

// One thing that reached the page or an element.
struct Heard {
    // The interval is the one the command carried; key events are recorded with 0. The defaulted
    // comparison lets tests compare whole lists.
    std::string what;
    int32_t interval = 0;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
    return out << h.what << " (" << h.interval << ")";
}

// The window engine on the test's clock. Its loop runs one message per turn until the drain message of
// the current drain arrives.
class KeysEngine : public uiengine_test::RecordingEngine {
public:
    int64_t GetTime() override { return now; }
    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override {
        // Each Drain leaves a time-limit message behind that may arrive during a later one. Its
        // number no longer matches then, and it is dropped without ending the wait or counting as
        // a timeout.
        if (message == kDrainEnd) {
            if ((wParam & ~kDeadlineBit) == drain) {
                drained = true;
                if (wParam & kDeadlineBit) deadlineHit = true;
            }
            return 0;
        }
        return RecordingEngine::WindowProc(message, wParam, lParam);
    }
    void SetWindowStatus(int status, bool force) override {
        // Compared before the base class changes windowStatus. A forced call that repeats the
        // current status is left out; a real change is recorded, forced or not.
        if (status != windowStatus || !force) statuses.push_back(status);
        RecordingEngine::SetWindowStatus(status, force);
    }
    // Milliseconds. Time stands still unless a test adds to it, which is what makes the expected
    // intervals exact.
    int64_t now = 1000;
    uint64_t drain = 0;
    bool drained = false;
    std::vector<int> statuses;
};

// A page that records the commands and keys reaching it; the commands named in unhandled it leaves
// unhandled.
class KeyPage : public TPDAUIEngineElementPage {
public:
    explicit KeyPage(const char* name) : TPDAUIEngineElementPage(name) {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (command.name != "load") heard.push_back({command.name.c_str(), command.interval});
        // With no name set every command counts as handled and goes no further. A name set here
        // makes the page pass on that one command, which is how a test gets it to the
        // application's hook.
        command.handled = unhandled.empty() || command.name != unhandled.c_str();
    }
    void OnKeyDown(int key, bool& handled, bool& suppressed) override {
        heard.push_back({"down " + std::to_string(key), 0});
        // The base class still does its work after the recording, so the focused element gets the
        // key as it would on an ordinary page.
        TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
    }
    void OnKeyChar(int key, bool& handled, bool& suppressed) override {
        heard.push_back({"char " + std::to_string(key), 0});
        TPDAUIEngineElementPage::OnKeyChar(key, handled, suppressed);
    }
    void OnKeyUp(int key, bool& handled, bool& suppressed) override {
        heard.push_back({"up " + std::to_string(key), 0});
        TPDAUIEngineElementPage::OnKeyUp(key, handled, suppressed);
    }
    std::vector<Heard> heard;
    std::string unhandled;
};

// An element that records its key events and handles those it is told to.
class KeyElement : public TPDAUIEngineElement {
public:
    // The tag decides what the manager takes the element for: with "vscrollbar" it becomes a
    // target of the scroll commands.
    explicit KeyElement(const char* tag = "keytest") { typeName = tag; }
    void OnKeyDown(int key, bool& handled, bool&) override {
        heard.push_back("down " + std::to_string(key));
        // Handled is written in both cases, so an element told not to handle also sets it to
        // false.
        handled = handleKeys;
    }
    void OnKeyChar(int key, bool& handled, bool& suppressed) override {
        heard.push_back("char " + std::to_string(key));
        handled = handleKeys;
        // Separate from handled: this flag asks for the key-up that follows to be held back, even
        // if the character itself was not handled.
        suppressed = consumeChars;
    }
    void OnKeyUp(int key, bool& handled, bool&) override {
        heard.push_back("up " + std::to_string(key));
        handled = handleKeys;
    }
    std::vector<std::string> heard;
    bool handleKeys = false;
    bool consumeChars = false;
};

// What the application's hooks received.
struct HookLog {
    std::vector<std::string> strings; // "command|aux|elapsed"
    int blockedTaps = 0;
    bool handleStrings = true;
};
// The hooks get no pointer to the test, so they reach its log through this one. SetUp points it at
// the fixture's member and TearDown clears it, so a hook must not run outside that span.
HookLog* hookLog = nullptr;

void StringCommandHook(TPDAUIEngineApplication*, const DString& name, const DString& argument, int value,
                       uint8_t* result, intptr_t) {
    hookLog->strings.push_back(std::string(name.c_str()) + "|" + argument.c_str() + "|" + std::to_string(value));
    // The result pointer may be null. Where there is one, it takes the answer whether the command
    // was handled.
    if (result) *result = hookLog->handleStrings;
}

void BlockedTapHook(TPDAUIEngineApplication*) {
    ++hookLog->blockedTaps;
}

TPDAUIEngineKeysManager::TKeyDefinition Definition(int key, int32_t when, const char* command, const char* pages = "*",
                                                   int key2 = 0) {
    TPDAUIEngineKeysManager::TKeyDefinition d;
    // Only key, key2, when, command and pages are set here; breakPass and commandAux keep their
    // defaults, and a test that needs them changes the returned value.
    d.key = key;
    d.key2 = key2;
    d.when = when;
    d.command = command;
    d.onlyInPages = pages;
    return d;
}

using K = TPDAUIEngineKeysManager;

class KeysTest : public ::testing::Test {
protected:
    // Derived fixtures can give the page another name, since definitions are limited by page name.
    explicit KeysTest(const char* pageName = "pageKeys") : page(pageName) {}
    void SetUp() override {
        hookLog = &hooks;
        // The engine is settled before and after the page is shown, so start-up messages are
        // behind it when the test begins. Keys are enabled after that, and the list is cleared
        // last, so page.heard holds nothing but what the test itself causes.
        uiengine_test::Settle(engine, true);
        engine.ShowPage(&page, nullptr, false);
        uiengine_test::Settle(engine, false);
        engine.keysEnabled = 1;
        engine.stringCommandHook = &StringCommandHook;
        engine.blockedTapHook = &BlockedTapHook;
        page.heard.clear();
    }
    void TearDown() override {
        // The page is a member of the fixture, so the engine's list lets go of it without deleting
        // it, before either is destroyed.
        engine.pages.Vacia(false);
        hookLog = nullptr;
    }
    void Add(const TPDAUIEngineKeysManager::TKeyDefinition& d) { keys().definitions.Inserta(&d); }
    TPDAUIEngineKeysManager& keys() { return engine.keysManager; }
    // Runs the real message loop until everything pushed so far is handled.
    void Drain() {
        // The end message is posted behind everything pushed so far, so once it arrives the
        // earlier input has been handled. A new number for each call keeps it apart from leftovers
        // of earlier calls.
        ++engine.drain;
        engine.drained = false;
        ASSERT_TRUE(PostUiMessage(engine.window, kDrainEnd, engine.drain, 0));
        // If the first message got lost, the loop below would run for ever; this one ends it after
        // five seconds and marks the failure.
        ASSERT_TRUE(PostUiMessageLater(engine.window, kDrainEnd, engine.drain | kDeadlineBit, 0, 5000));
        while (!engine.drained)
            engine.MessageLoop(engine.pages.Count());
        ASSERT_FALSE(engine.deadlineHit);
    }
    void Key(bool down, SDL_Keycode key) {
        uiengine_test::PushKey(uiengine_test::WindowId(engine), down, key);
        Drain();
    }
    // The clock moves on by ms and the engine's timer ticks.
    void Tick(int ms) {
        // The clock moves before the message is posted, so the tick finds the new time when it
        // asks how long a key has been down.
        engine.now += ms;
        ASSERT_TRUE(PostUiMessage(engine.window, kWmTimer, TPDAUIEngineWinCE::kTimerId, 0));
        Drain();
    }
    // Holds the key for ms with a tick every 100 ms while it is down, then releases it.
    void Hold(SDL_Keycode key, int ms) {
        // Holding for 650 gives ticks at 100 to 600, then the clock moves on by the remaining 50
        // and the key goes up. A hold of 100 or less sees no tick, and a hold of 500 has its last
        // tick at 400, not at the release itself.
        Key(true, key);
        int held = 0;
        for (; held + 100 < ms; held += 100)
            Tick(100);
        engine.now += ms - held;
        Key(false, key);
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        // Key records are told from commands by how they begin, so a test's command must not start
        // with "down", "up" or "char" if it is to be listed here.
        for (const Heard& h : page.heard)
            if (h.what.rfind("down", 0) != 0 && h.what.rfind("up", 0) != 0 && h.what.rfind("char", 0) != 0)
                out.push_back(h.what);
        return out;
    }
    // The length of the result is the number of firings and its values are the times the command
    // carried, so one call answers both questions.
    std::vector<int32_t> Intervals(const std::string& command) const {
        std::vector<int32_t> out;
        for (const Heard& h : page.heard)
            if (h.what == command) out.push_back(h.interval);
        return out;
    }

    KeysEngine engine;
    KeyPage page;
    HookLog hooks;
};

// ---- Key codes

struct TranslateCase {
    int rotation;
    int in;
    int out;
};

class TranslateKeyTest : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslateKeyTest, ReplacementThenRotation) {
    WindowlessEngine engine;
    TPDAUIEngineKeysManager& keys = engine.keysManager;
    // Two replacements for the same key: the first in the list wins, so 13 becomes 40. The second
    // would give 38.
    const TPDAUIEngineKeysManager::TKeyReplace enterIsDown{13, 40, DString()};
    const TPDAUIEngineKeysManager::TKeyReplace enterAgain{13, 38, DString()};
    keys.replacements.Inserta(&enterIsDown);
    keys.replacements.Inserta(&enterAgain);
    engine.skin.rotation = GetParam().rotation;
    int key = GetParam().in;
    keys.TranslateKey(key);
    EXPECT_EQ(key, GetParam().out);
}

// The arrows 37 to 40 form a ring, and each quarter turn moves a key one place on: at 270, key 38
// goes three places, 39, 40 and 37. The replacement comes first, so at 90 Enter becomes 40 and
// then 37. A rotation of 45 turns nothing, and 65 is no arrow.
INSTANTIATE_TEST_SUITE_P(Cases, TranslateKeyTest,
                         ::testing::Values(TranslateCase{0, 40, 40}, TranslateCase{90, 37, 38},
                                           TranslateCase{90, 38, 39}, TranslateCase{90, 39, 40},
                                           TranslateCase{90, 40, 37}, TranslateCase{180, 37, 39},
                                           TranslateCase{180, 38, 40}, TranslateCase{270, 37, 40},
                                           TranslateCase{270, 38, 37}, TranslateCase{270, 40, 39},
                                           TranslateCase{90, 13, 37}, TranslateCase{0, 13, 40},
                                           TranslateCase{45, 40, 40}, TranslateCase{90, 65, 65}));

TEST_F(KeysTest, WithTheDisplayTurnedDownArrivesAsLeft) {
    engine.skin.rotation = 90;
    Key(true, SDLK_DOWN);
    Key(false, SDLK_DOWN);
    // The release is turned like the press. Otherwise the page would see one key go down and a
    // different one come up.
    EXPECT_EQ(page.heard, (std::vector<Heard>{{"down 37", 0}, {"up 37", 0}}));
}

TEST_F(KeysTest, ModifiersOnlySetTheirFlags) {
    Key(true, SDLK_LSHIFT);
    Key(true, SDLK_LCTRL);
    EXPECT_TRUE(keys().shiftDown);
    EXPECT_TRUE(keys().ctrlDown);
    // A modifier is kept as a flag and not in the list of pressed keys, so it takes no part in the
    // timing of definitions.
    EXPECT_EQ(keys().pressed.Count(), 0);
    Key(false, SDLK_LSHIFT);
    Key(false, SDLK_LCTRL);
    EXPECT_FALSE(keys().shiftDown);
    EXPECT_FALSE(keys().ctrlDown);
    int alt = K::kKeyAlt;
    // Alt is handed to the manager directly, not pushed through the message loop. The true answer
    // says that the manager keeps the key to itself.
    EXPECT_TRUE(keys().OnKeyDown(alt));
    EXPECT_TRUE(keys().altDown);
    EXPECT_TRUE(page.heard.empty());
}

TEST_F(KeysTest, NothingIsRecordedWhileKeysAreDisabled) {
    engine.keysEnabled = 0;
    Add(Definition('A', K::kWhenPress, "never"));
    Key(true, SDLK_a);
    Key(true, SDLK_LSHIFT);
    EXPECT_EQ(keys().pressed.Count(), 0);
    // The flags stay untouched as well: a Shift pressed while keys are disabled is not remembered
    // for later.
    EXPECT_FALSE(keys().shiftDown);
    Key(false, SDLK_a);
    EXPECT_TRUE(page.heard.empty());
    int key = 'A';
    // False from the three entry points tells the caller that the key was not used here.
    EXPECT_FALSE(keys().OnKeyDown(key));
    EXPECT_FALSE(keys().OnChar(key));
    EXPECT_FALSE(keys().OnKeyUp(key));
}

// ---- Definitions and their timing

TEST_F(KeysTest, APressDefinitionConsumesTheKeyDownAndItsKeyUp) {
    Add(Definition('A', K::kWhenPress, "pressCommand"));
    Key(true, SDLK_a);
    Key(false, SDLK_a);
    // Neither "down 65" nor "up 65" is in the list: a definition that fires at the press takes the
    // release along with it.
    EXPECT_EQ(page.heard, (std::vector<Heard>{{"pressCommand", 0}}));
    EXPECT_EQ(keys().pressed.Count(), 0);
}

TEST_F(KeysTest, APressedDefinitionRepeatsWhileHeldAndOnceAtRelease) {
    // The threshold for a held key is 150 ms by default, so the tick at 100 is too early and the
    // one at 200 is the first to fire. The first firing carries 0, the later ones the time since
    // the firing before.
    Add(Definition('A', K::kWhenPressed, "repeat"));
    Hold(SDLK_a, 500);
    // Ticks at 100 (too early), 200, 300, 400; the release at 500.
    EXPECT_EQ(Intervals("repeat"), (std::vector<int32_t>{0, 100, 100, 100}));
    EXPECT_EQ(Commands().size(), 4u) << "nothing else reached the page";
}

struct HoldCase {
    int32_t when;
    int holdMs;
    int firings;
};

class HoldTest : public KeysTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(HoldTest, ShortAndLongPressesFireByTheirHoldTime) {
    Add(Definition('A', GetParam().when, "fired"));
    Hold(SDLK_a, GetParam().holdMs);
    EXPECT_EQ(Intervals("fired").size(), size_t(GetParam().firings));
}

// A release after 650 ms is still short and one after 700 is not, so the limit lies between them.
// The long press fires once, also when held for 1500, and does not fire again at the release.
// Press and release definitions ignore the time.
INSTANTIATE_TEST_SUITE_P(Cases, HoldTest,
                         ::testing::Values(HoldCase{K::kWhenShortPressed, 300, 1},
                                           HoldCase{K::kWhenShortPressed, 650, 1},
                                           HoldCase{K::kWhenShortPressed, 700, 0},
                                           HoldCase{K::kWhenLongPressed, 300, 0}, HoldCase{K::kWhenLongPressed, 800, 1},
                                           HoldCase{K::kWhenLongPressed, 1500, 1}, HoldCase{K::kWhenUnpress, 50, 1},
                                           HoldCase{K::kWhenUnpress, 900, 1}, HoldCase{K::kWhenPress, 900, 1}));

TEST_F(KeysTest, ALongPressFiresAtTheFirstTickPastItsThreshold) {
    Add(Definition('A', K::kWhenLongPressed, "long"));
    Key(true, SDLK_a);
    for (int i = 0; i < 6; ++i)
        Tick(100);
    EXPECT_TRUE(Intervals("long").empty()) << "600 ms is not yet long";
    // This tick brings the hold to 700 ms, the first one past the limit. The next tick and the
    // release must add nothing.
    Tick(100);
    EXPECT_EQ(Intervals("long").size(), 1u);
    Tick(100);
    Key(false, SDLK_a);
    EXPECT_EQ(Intervals("long").size(), 1u);
    EXPECT_TRUE(page.heard.size() == 2 && page.heard[0].what == "down 65")
        << "the key-down reached the page; its key-up did not, a definition fired for it";
}

TEST_F(KeysTest, ALongPressOfScrollCommandsRepeatsWhileHeld) {
    KeyElement* bar = new KeyElement("vscrollbar");
    bar->handleKeys = true;
    page.AddChild(bar);
    // Unlike the command "long" above, which fires once for each hold, a scroll command is allowed
    // to repeat. It reaches the bar as the key 40, the down arrow, and the release at 900 adds no
    // third step.
    Add(Definition('A', K::kWhenLongPressed, "scrollDown"));
    Hold(SDLK_a, 900);
    // Ticks at 700 and 800 ms: each firing counts as the first.
    EXPECT_EQ(bar->heard, (std::vector<std::string>{"down 40", "down 40"}));
}

TEST_F(KeysTest, TwoKeysPressFiresOnce) {
    Add(Definition('A', K::kWhenTwoKeysPress, "chord", "*", 'B'));
    // One key alone does not fire; the press of the second one completes the pair. The two ticks
    // while both are held and the two releases must not fire it again.
    Key(true, SDLK_a);
    Key(true, SDLK_b);
    Tick(100);
    Tick(100);
    Key(false, SDLK_b);
    Key(false, SDLK_a);
    EXPECT_EQ(Intervals("chord").size(), 1u);
}

struct WithdrawCase {
    const char* pages;
    int32_t when;
    int holdMs;
    bool fires;
};

class WithdrawTest : public KeysTest, public ::testing::WithParamInterface<WithdrawCase> {
protected:
    // The page takes the name that the withdrawal rule treats differently when a definition lists
    // it.
    WithdrawTest() : KeysTest("pagePolivalentData") {}
};

TEST_P(WithdrawTest, APressedTwinWithdrawsShortAndLongPresses) {
    const WithdrawCase& c = GetParam();
    // The short or long press is listed first, so only the withdrawal keeps it from firing.
    Add(Definition('A', c.when, "single", c.pages));
    // The same key and the same page list make it a twin. A key that repeats while held cannot
    // also wait for the length of the hold, so the twin takes precedence.
    Add(Definition('A', K::kWhenPressed, "twin", c.pages));
    Hold(SDLK_a, c.holdMs);
    EXPECT_EQ(!Intervals("single").empty(), c.fires);
}

// With "*" the twin withdraws both kinds. With the list "pagePolivalentData," the short press is
// the exception and still fires, while the long press stays withdrawn.
INSTANTIATE_TEST_SUITE_P(Cases, WithdrawTest,
                         ::testing::Values(WithdrawCase{"*", K::kWhenShortPressed, 100, false},
                                           WithdrawCase{"pagePolivalentData,", K::kWhenShortPressed, 100, true},
                                           WithdrawCase{"*", K::kWhenLongPressed, 800, false},
                                           WithdrawCase{"pagePolivalentData,", K::kWhenLongPressed, 800, false}));

TEST_F(KeysTest, APressedTwinOfAnotherPageListWithdrawsNothing) {
    Add(Definition('A', K::kWhenShortPressed, "single", "*"));
    // The lists differ, so this is no twin, and since the page is pageKeys it does not fire
    // either.
    Add(Definition('A', K::kWhenPressed, "twin", "pageOther,"));
    Hold(SDLK_a, 100);
    EXPECT_EQ(Intervals("single").size(), 1u);
    EXPECT_TRUE(Intervals("twin").empty());
}

struct PagesCase {
    const char* pages;
    bool fires;
};

class PageListTest : public KeysTest, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(PageListTest, ADefinitionFiresOnlyOnThePagesItNames) {
    Add(Definition('A', K::kWhenPress, "limited", GetParam().pages));
    Hold(SDLK_a, 50);
    EXPECT_EQ(!Intervals("limited").empty(), GetParam().fires) << GetParam().pages;
}

// Names are compared whole: "subpageKeys," and "pageKeysMore," contain pageKeys but do not match
// it. A space after a comma is skipped, "*" means every page, and an empty list means none.
INSTANTIATE_TEST_SUITE_P(Cases, PageListTest,
                         ::testing::Values(PagesCase{"*", true}, PagesCase{"pageOne,pageTwo,", false},
                                           PagesCase{"pageOne,pageKeys,", true}, PagesCase{"pageKeys,", true},
                                           PagesCase{"pageOne, pageKeys,", true}, PagesCase{"subpageKeys,", false},
                                           PagesCase{"pageKeysMore,", false}, PagesCase{"", false}));

TEST_F(KeysTest, ABreakingDefinitionEndsThePass) {
    auto first = Definition('A', K::kWhenPress, "first");
    // The pass goes through the definitions in list order and stops behind this one, so the
    // second, which would fire at the same press, is not reached.
    first.breakPass = true;
    Add(first);
    Add(Definition('A', K::kWhenPress, "second"));
    Add(Definition('A', K::kWhenPress, ""));
    Hold(SDLK_a, 50);
    EXPECT_EQ(Commands(), std::vector<std::string>{"first"});
}

// ---- The input lock

class LockTest : public KeysTest, public ::testing::WithParamInterface<int> {};

TEST_P(LockTest, TheLockCommandsStillFireAndAnyOtherEndsThePassWithABlockedTap) {
    engine.inputBlocked = 1;
    const std::string allowed = "OrvanEngCommand:" + std::to_string(GetParam());
    Add(Definition('A', K::kWhenPress, allowed.c_str()));
    // This number is not among those allowed under the lock. It does not fire, counts one blocked
    // tap and ends the pass. Had the pass gone on, "after" would have been blocked as well and the
    // count would be 2.
    Add(Definition('A', K::kWhenPress, "OrvanEngCommand:135"));
    Add(Definition('A', K::kWhenPress, "after"));
    Key(true, SDLK_a);
    Key(false, SDLK_a);
    EXPECT_EQ(Commands(), std::vector<std::string>{allowed});
    EXPECT_EQ(hooks.blockedTaps, 1);
    // The lock is taken off before TearDown, so the page is put away by an engine in its usual
    // state.
    engine.inputBlocked = 0;
}

INSTANTIATE_TEST_SUITE_P(Commands, LockTest, ::testing::Values(548, 549, 551, 577, 2439));

TEST_F(KeysTest, UnderTheLockNoKeyReachesThePage) {
    engine.inputBlocked = 1;
    // No definition is involved here: the plain key is stopped too, although it would otherwise go
    // to the page.
    Key(true, SDLK_a);
    Key(false, SDLK_a);
    EXPECT_TRUE(page.heard.empty());
    engine.inputBlocked = 0;
}

// ---- Where commands and keys go

TEST_F(KeysTest, ScrollUpStepsTheFirstScrollBarAndKeyDownReachesThePage) {
    KeyElement* bar = new KeyElement("vscrollbar");
    bar->handleKeys = true;
    KeyElement* other = new KeyElement("vscrollbar");
    page.AddChild(bar);
    page.AddChild(other);
    // The command is turned into the key 38 and offered to the first scroll bar in the page. The
    // bar handles it, so the page hears neither the key nor the command, and the second bar is
    // left alone.
    Add(Definition('A', K::kWhenPress, "scrollUp"));
    Add(Definition('B', K::kWhenPress, "keyDown"));
    Hold(SDLK_a, 50);
    Hold(SDLK_b, 50);
    EXPECT_EQ(bar->heard, std::vector<std::string>{"down 38"});
    EXPECT_TRUE(other->heard.empty());
    EXPECT_EQ(page.heard, (std::vector<Heard>{{"down 40", 0}, {"keyDown", 0}}))
        << "the page did not handle the arrow, so it also heard the command";
}

TEST_F(KeysTest, AnUnhandledCommandReachesTheStringCommandHook) {
    auto d = Definition('A', K::kWhenPressed, "OrvanEngCommand:135");
    d.commandAux = "aux";
    Add(d);
    // The page declines the command, which sends it on to the hook. The ticks at 100 and 200 and
    // the release at 300 give two firings, with 0 and then 100 ms elapsed.
    page.unhandled = "OrvanEngCommand:135";
    Hold(SDLK_a, 300);
    EXPECT_EQ(hooks.strings, (std::vector<std::string>{"OrvanEngCommand:135|aux|0", "OrvanEngCommand:135|aux|100"}));
}

TEST_F(KeysTest, ARepeatedKeyReachesTheFocusedElement) {
    KeyElement* e = new KeyElement;
    e->isFocusable = 1;
    e->handleKeys = true;
    page.AddChild(e);
    page.SetFocus(e, false);
    Key(true, SDLK_a);
    // A second press without a release is what a held key sends as auto-repeat. Each one goes to
    // the element, but the key is kept as one entry, so a single release empties the list.
    Key(true, SDLK_a);
    Key(true, SDLK_a);
    Key(false, SDLK_a);
    EXPECT_EQ(e->heard, (std::vector<std::string>{"down 65", "down 65", "down 65", "up 65"}));
    EXPECT_EQ(keys().pressed.Count(), 0);
}

TEST_F(KeysTest, CharactersGoToTheKeyTargetElseTheFocusedElementElseThePage) {
    KeyElement* target = new KeyElement;
    KeyElement* focused = new KeyElement;
    target->isFocusable = focused->isFocusable = 1;
    target->handleKeys = true;
    page.AddChild(target);
    page.AddChild(focused);
    // The page alone.
    int c = 'x';
    // Nobody handles the character, hence false, yet the page has heard it: 120 is the code of
    // 'x'.
    EXPECT_FALSE(keys().OnChar(c));
    EXPECT_EQ(page.heard.back().what, "char 120");
    // The focused element.
    page.SetFocus(focused, false);
    c = 'y';
    keys().OnChar(c);
    EXPECT_EQ(focused->heard.back(), "char 121");
    // Enter handled by target on its key-down makes target the key target while Enter is held: the
    // character of Enter goes there, though the focus moved on.
    page.SetFocus(target, false);
    Key(true, SDLK_RETURN);
    // The target is set because the element handled the key-down of Enter. It lasts until the
    // key-up and goes before the focus in between.
    EXPECT_EQ(page.keyTarget, target);
    page.SetFocus(focused, false);
    focused->heard.clear();
    int enter = 13;
    EXPECT_TRUE(keys().OnChar(enter));
    EXPECT_EQ(target->heard, (std::vector<std::string>{"down 13", "char 13", "char 13"}))
        << "the loop's own character of Enter, then this one";
    EXPECT_TRUE(focused->heard.empty());
    Key(false, SDLK_RETURN);
    // The release clears the target, so the next character follows the focus again.
    EXPECT_EQ(page.keyTarget, nullptr);
}

TEST_F(KeysTest, ACharacterThatConsumesSuppressesItsKeyUp) {
    KeyElement* e = new KeyElement;
    e->isFocusable = 1;
    e->consumeChars = true;
    page.AddChild(e);
    page.SetFocus(e, false);
    Key(true, SDLK_RETURN);
    Key(false, SDLK_RETURN);
    // There is no "up 13": the element did not handle the keys, but the flag it set with the
    // character holds back the release.
    EXPECT_EQ(e->heard, (std::vector<std::string>{"down 13", "char 13"}));
}

TEST_F(KeysTest, AnUnhandledF11SwitchesTheWindowBetweenNormalAndFullScreen) {
    ASSERT_EQ(engine.windowStatus, 1);
    // Status changes from the start-up are dropped, so the list shows just the two switches: 1 to
    // 3 for full screen, then back to 1.
    engine.statuses.clear();
    Key(true, SDLK_F11);
    Key(false, SDLK_F11);
    EXPECT_EQ(engine.windowStatus, 3);
    Key(true, SDLK_F11);
    Key(false, SDLK_F11);
    EXPECT_EQ(engine.windowStatus, 1);
    EXPECT_EQ(engine.statuses, (std::vector<int>{3, 1}));

    KeyElement* e = new KeyElement;
    e->handleKeys = true;
    page.AddChild(e);
    // The element is made the focused one by assignment, without SetFocus, so that F11 is offered
    // to it before the engine acts on the key.
    page.focused = e;
    Key(true, SDLK_F11);
    Key(false, SDLK_F11);
    EXPECT_EQ(engine.windowStatus, 1) << "a handled F11 stays with its element";
}

TEST_F(KeysTest, AWakingKeyIsSwallowed) {
    // True says that this press was used up by waking the program, so it must reach neither the
    // page nor the list of pressed keys.
    engine.wakeUpHook = [](TPDAUIEngineApplication*, UiWindow*, int) { return true; };
    Key(true, SDLK_a);
    engine.wakeUpHook = nullptr;
    EXPECT_TRUE(page.heard.empty());
    EXPECT_EQ(keys().pressed.Count(), 0);
}

} // namespace
