// Tests of the program window's queue over SDL2 on the off-screen video driver: pushed SDL events come out
// as the window messages the UI engine's procedure expects, posts from other threads arrive, and timer
// messages are not queued twice.
#include <gtest/gtest.h>

#include <SDL.h>

#include <thread>
#include <vector>

#include "app/platform/ui_services.h"
#include "app/platform/ui_window.h"
#include "platform/window_surface.h"

using namespace orvan_app_platform;

namespace {

// Gives each test its own window with an emptied queue. A test puts SDL events in through Push, or
// messages through PostUiMessage, and takes the results out with Drain or one by one with
// PeekUiMessage and WaitUiMessage. Events must carry the window's SDL id, since those of other
// windows are dropped, and a paint message comes back until the window is validated. The
// UiServices tests at the end use no fixture and make a window themselves where they need one.
class UiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = CreateUiWindow("test", 240, 320, &error);
        ASSERT_NE(window, nullptr) << error;
        // The id is asked from the SDL window beneath; Key and the hand-made events carry it.
        id = SDL_GetWindowID(orvan_platform::GetSdlWindow(DrawingWindow(window)));
        // Creating the window may leave messages waiting, a paint among them; taken here, they
        // don't upset the exact counts in the tests.
        Drain();
    }
    void TearDown() override { DestroyUiWindow(window); }

    // Every message waiting now; the paint message is taken by validating the window.
    std::vector<UiMessage> Drain() {
        std::vector<UiMessage> out;
        UiMessage m;
        while (PeekUiMessage(window, m)) {
            // Taking the paint message does not clear it: without the validation the window stays
            // invalid and this loop would not end. Paints are left out of the result.
            if (m.message == kWmPaint) {
                ValidateUiWindow(window);
                continue;
            }
            out.push_back(m);
        }
        return out;
    }
    // The event is taken by value and SDL copies it into its queue, so a caller may reuse its own
    // variable at once. SDL answers 1 only when the event was queued; 0 means a filter dropped it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    // Only the key symbol and the modifiers are filled in; the scancode stays zero, so the
    // translation has to work from the symbol.
    SDL_Event Key(bool down, SDL_Keycode key, uint16_t mod = 0) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        return e;
    }

    UiWindow* window = nullptr;
    uint32_t id = 0;
};

TEST_F(UiWindowTest, KeysBecomeVirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        uint64_t vk;
    };
    // Letters come out as their capitals: SDLK_a is 97 and its code is 'A', 65. Both Enter keys
    // share 13, while keypad digits, from 96, stay apart from the digits of the main row.
    const Case cases[] = {
        {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 13},  {SDLK_ESCAPE, 27}, {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34},
        {SDLK_END, 35},      {SDLK_HOME, 36},      {SDLK_LEFT, 37},   {SDLK_UP, 38},     {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},     {SDLK_KP_0, 96},      {SDLK_KP_5, 101},  {SDLK_KP_9, 105},  {SDLK_KP_MULTIPLY, 106},
        {SDLK_KP_PLUS, 107}, {SDLK_KP_MINUS, 109}, {SDLK_F1, 112},    {SDLK_F11, 122},   {SDLK_LSHIFT, 16},
        {SDLK_RCTRL, 17},    {SDLK_LALT, 18},      {SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},
        {SDLK_9, '9'},
    };
    for (const Case& c : cases) {
        Push(Key(true, c.key));
        Push(Key(false, c.key));
        const std::vector<UiMessage> got = Drain();
        // Enter and Escape are followed by their character, as a message translation makes it.
        const bool withChar = c.vk == 13 || c.vk == 27;
        // Enter and Escape give down, character, up; the others give down and up. The size is
        // asserted first because the lines below index into the result.
        ASSERT_EQ(got.size(), withChar ? 3u : 2u) << SDL_GetKeyName(c.key);
        EXPECT_EQ(got[0].message, kWmKeyDown) << SDL_GetKeyName(c.key);
        EXPECT_EQ(got[0].wParam, c.vk) << SDL_GetKeyName(c.key);
        if (withChar) {
            EXPECT_EQ(got[1].message, kWmChar);
            EXPECT_EQ(got[1].wParam, c.vk);
        }
        EXPECT_EQ(got.back().message, kWmKeyUp);
        EXPECT_EQ(got.back().wParam, c.vk);
    }
    // A key the program does not take gives no message; Alt makes the system key messages.
    Push(Key(true, SDLK_CAPSLOCK));
    EXPECT_TRUE(Drain().empty());
    // The modifier in the event is enough; no press of Alt itself comes before it. The single
    // message also shows that no character message follows.
    Push(Key(true, SDLK_x, KMOD_LALT));
    const std::vector<UiMessage> alt = Drain();
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_EQ(alt[0].message, kWmSysKeyDown);
    EXPECT_EQ(alt[0].wParam, uint64_t('X'));
}

TEST_F(UiWindowTest, TextBecomesUtf16CharacterMessages) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id;
    // "a", e acute, the euro sign, a character beyond the basic plane, then a stray continuation byte.
    SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80", sizeof e.text.text);
    Push(e);
    std::vector<uint64_t> units;
    for (const UiMessage& m : Drain()) {
        EXPECT_EQ(m.message, kWmChar);
        units.push_back(m.wParam);
    }
    // The four bytes F0 9F 98 80 are U+1F600. Less 0x10000 that is 0xF600: its upper ten bits,
    // 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. The stray byte becomes the
    // replacement character 0xFFFD instead of being dropped.
    EXPECT_EQ(units, (std::vector<uint64_t>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD}));
}

TEST_F(UiWindowTest, PointerEventsCarryButtonsAndPosition) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_RIGHT;
    // A point left of the window: the position travels in 16-bit halves, and the negative one must
    // come back as -3, not 65533.
    e.button.x = -3;
    e.button.y = 300;
    Push(e);
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    // For a move the held buttons come from this mask, not from a button number as in a press.
    e.motion.state = SDL_BUTTON_RMASK;
    e.motion.x = 10;
    e.motion.y = 11;
    Push(e);
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.y = -2;
    e.wheel.mouseX = 20;
    e.wheel.mouseY = 30;
    Push(e);
    // Events of another window are not this window's.
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id + 100;
    e.button.button = SDL_BUTTON_LEFT;
    Push(e);

    const std::vector<UiMessage> got = Drain();
    // Four events went in; the one with the foreign window id gives no message.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, kWmRButtonDown);
    EXPECT_EQ(got[0].wParam, kMkRButton);
    EXPECT_EQ(LowWord(got[0].lParam), -3);
    EXPECT_EQ(HighWord(got[0].lParam), 300);
    EXPECT_EQ(got[1].message, kWmMouseMove);
    EXPECT_EQ(got[1].wParam, kMkRButton);
    EXPECT_EQ(LowWord(got[1].lParam), 10);
    EXPECT_EQ(got[2].message, kWmMouseWheel);
    // One wheel step counts 120, so -2 steps give -240 in the upper half of wParam.
    EXPECT_EQ(HighWord(int64_t(got[2].wParam)), -240);
    UiRect rect;
    ASSERT_TRUE(GetUiWindowRect(window, rect));
    // The wheel message carries a screen position, unlike the press and the move, so the window's
    // corner is added to the 20 and 30 of the event.
    EXPECT_EQ(LowWord(got[2].lParam), rect.left + 20);
    EXPECT_EQ(HighWord(got[2].lParam), rect.top + 30);
}

TEST_F(UiWindowTest, WindowEventsBecomeWindowMessages) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    // Five events give seven messages: gaining the focus makes an activation and then the focus
    // message, while losing it makes them in the opposite order.
    for (uint8_t event :
         {uint8_t(SDL_WINDOWEVENT_MOVED), uint8_t(SDL_WINDOWEVENT_SIZE_CHANGED), uint8_t(SDL_WINDOWEVENT_FOCUS_GAINED),
          uint8_t(SDL_WINDOWEVENT_FOCUS_LOST), uint8_t(SDL_WINDOWEVENT_CLOSE)}) {
        e.window.event = event;
        e.window.data1 = 320;
        e.window.data2 = 240;
        Push(e);
    }
    const std::vector<UiMessage> got = Drain();
    std::vector<uint32_t> messages;
    for (const UiMessage& m : got)
        messages.push_back(m.message);
    EXPECT_EQ(messages,
              (std::vector<uint32_t>{kWmMove, kWmSize, kWmActivate, kWmSetFocus, kWmKillFocus, kWmActivate, kWmClose}));
    // Index 1 is the size message. Indexes 2 and 5 are the two activations, told apart only by
    // wParam.
    EXPECT_EQ(LowWord(got[1].lParam), 320);
    EXPECT_EQ(HighWord(got[1].lParam), 240);
    EXPECT_EQ(got[2].wParam, kActivateActive);
    EXPECT_EQ(got[5].wParam, kActivateInactive);
}

TEST_F(UiWindowTest, WaitingEventsComeBeforeThePaintMessage) {
    // The window is made invalid before anything is pushed, so a queue that answered strictly by
    // age would hand out the paint first.
    InvalidateUiWindow(window);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 100;
    e.window.data2 = 50;
    // SDL marks the end of what one run of polls returns; events pushed after a run wait behind the mark.
    UiMessage m;
    EXPECT_TRUE(PeekUiMessage(window, m));
    Push(e);
    ASSERT_TRUE(PostUiMessage(window, 5202, 1, 2));
    ASSERT_TRUE(PeekUiMessage(window, m));
    EXPECT_EQ(m.message, kWmSize);
    ASSERT_TRUE(PeekUiMessage(window, m));
    EXPECT_EQ(m.message, 5202u);
    ASSERT_TRUE(PeekUiMessage(window, m));
    EXPECT_EQ(m.message, kWmPaint);
    // The paint was taken but the window is still invalid; only the validation below ends the
    // paint messages.
    EXPECT_TRUE(IsUiWindowInvalid(window));
    ValidateUiWindow(window);
    EXPECT_FALSE(PeekUiMessage(window, m));
}

TEST_F(UiWindowTest, PostsFromOtherThreadsArriveInOrder) {
    std::thread worker([this] {
        // Message number and both parameters change with each post, so a lost, doubled or swapped
        // one shows. The negative lParam checks that the sign survives.
        for (uint32_t i = 0; i < 100; ++i)
            PostUiMessage(window, 5000 + i, i, -int64_t(i));
    });
    std::vector<UiMessage> got;
    while (got.size() < 100) {
        UiMessage m;
        ASSERT_TRUE(WaitUiMessage(window, m));
        // A paint may come between the posts. It is validated and not counted, or it would take
        // one of the hundred places.
        if (m.message == kWmPaint) {
            ValidateUiWindow(window);
            continue;
        }
        got.push_back(m);
    }
    worker.join();
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(got[i].message, 5000 + i);
        EXPECT_EQ(got[i].wParam, i);
        EXPECT_EQ(got[i].lParam, -int64_t(i));
    }
}

TEST_F(UiWindowTest, WaitingTimerMessageIsNotQueuedTwice) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PostUiMessage(window, kWmTimer, 6, 0));
    ASSERT_TRUE(PostUiMessage(window, kWmTimer, 7, 0));
    std::vector<UiMessage> got = Drain();
    // The five posts for timer 6 leave one message, and timer 7 keeps its own, so the check goes
    // by timer and not by message alone. A post that is merged still answers true.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].wParam, 6u);
    EXPECT_EQ(got[1].wParam, 7u);
    // Once taken, the next one is queued again.
    ASSERT_TRUE(PostUiMessage(window, kWmTimer, 6, 0));
    EXPECT_EQ(Drain().size(), 1u);
}

TEST_F(UiWindowTest, QuitMessageEndsTheWait) {
    PostQuitUiMessage(window);
    UiMessage m;
    // False means quit, which is what lets a message loop use this call as its condition.
    EXPECT_FALSE(WaitUiMessage(window, m));
}

TEST(UiServices, ScreenAndBoxesWithoutDisplay) {
    std::string error;
    UiWindow* window = CreateUiWindow("test", 100, 100, &error);
    ASSERT_NE(window, nullptr) << error;
    // An open window is not enough: the off-screen driver does not count as a display.
    EXPECT_FALSE(HasDisplay());
    // Without a display no box is shown and nothing waits for one.
    EXPECT_FALSE(ShowErrorBox("text", "caption"));
    // The density must be usable even so, for instance as a divisor.
    EXPECT_GT(ScreenPixelsPerInch(), 0.0f);
    EXPECT_FALSE(HasTouchCalibration());
    EXPECT_FALSE(RunTouchCalibration());
    DestroyUiWindow(window);
}

TEST(UiServices, MonotonicClockNeverStepsBack) {
    int64_t last = MonotonicMilliseconds();
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = MonotonicMilliseconds();
        // Equal readings are allowed, since many calls fall within the same millisecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(UiServices, OrientationSwapsSidesAndRejectsUnknownValues) {
    std::string error;
    UiWindow* window = CreateUiWindow("test", 200, 100, &error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_EQ(GetOrientation(window), 0);
    // Values outside the known turns are refused; the quarter turn below then starts from an
    // unturned window.
    EXPECT_FALSE(SetOrientation(window, 3));
    EXPECT_FALSE(SetOrientation(window, -1));
    ASSERT_TRUE(SetOrientation(window, 1));
    UiRect rect;
    ASSERT_TRUE(GetUiWindowRect(window, rect));
    // The 200 x 100 window has become 100 x 200.
    EXPECT_EQ(rect.right - rect.left, 100);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    // A half turn keeps the sides as the quarter turn left them exchanged back.
    ASSERT_TRUE(SetOrientation(window, 2));
    ASSERT_TRUE(GetUiWindowRect(window, rect));
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(GetOrientation(window), 2);
    DestroyUiWindow(window);
}

} // namespace
