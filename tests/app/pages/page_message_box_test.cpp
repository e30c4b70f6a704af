// The message box page and the frame it stands on: loading by class name, closing from inside a handler,
// the close command and its result, the kinds' icons and buttons, the countdown, charging, the named
// commands, the continuation, the engine's answer and the modal run.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "dialog_fixture.h"

namespace {

using namespace dialogtest;

// Fixture for the box tests. A test opens a box, sends it commands with Envia as if a button had
// been pressed, and calls Tick where a closed page has to leave the stack and its reply has to go
// out. What the opener heard is then read from root.
class MessageBox : public Dialogs {
protected:
    // Passes the arguments on by position, so it has to follow any change in the order
    // ArgsCajaMensaje takes them. The defaults give a box without countdown, without named
    // commands and without a reply name, which makes closing it silent for root.
    TPageMessageBox* Box(int kind, int seconds = 0, const char* reply = nullptr, const char* yes = "",
                         const char* cancel = "") {
        return Abre<TPageMessageBox>(
            "TPageMessageBox", ArgsCajaMensaje(kind, "Text", 0, "Title", seconds, false, yes, "", cancel, ""), reply);
    }
};

// The file name is compared by substring, because its folder and ending depend on where the skin
// is loaded from.
TEST_F(MessageBox, TheClassLoadsItsPageFileByName) {
    TPageMessageBox* box = Box(0);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(std::string(box->fileName.c_str()).find("pageMessageBox"), std::string::npos) << box->fileName.c_str();
    EXPECT_STREQ(box->lblText->label.c_str(), "Text");
    EXPECT_STREQ(box->lblTitle->label.c_str(), "Title");
}

TEST_F(MessageBox, APageClosedInItsHandlerRunsOnAndItsReplyComesAtTheNextTick) {
    TPageMessageBox* box = Box(3, 0, "boxEnd");
    // The handler of "no" closes the box. The checks before Tick hold the two halves apart: the
    // button is already recorded, but the page is still on the stack and root has heard nothing.
    Envia(box, "no");
    // Still there and still usable after its own handler closed it.
    EXPECT_TRUE(EnPila(box));
    EXPECT_EQ(box->button, TPageMessageBox::kNo);
    EXPECT_TRUE(root->received.empty());
    Tick();
    EXPECT_FALSE(EnPila(box));
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_EQ(root->received[0], "boxEnd");
    // The result and the button are separate values. "No" closes with result 0, and it is the
    // button that tells a refusal from another close with 0.
    EXPECT_EQ(root->results[0], 0);
    // The closed page was the sender and could still be read.
    EXPECT_EQ(root->buttons[0], TPageMessageBox::kNo);
}

TEST_F(MessageBox, AReplyTheOpenerLeavesUnhandledReachesTheCommandHookAndQuits) {
    // Makes root decline this one name, so that the reply goes on to the command hook. The hook
    // takes the number after the colon, and 675 turns up in App().ran.
    root->unhandled = {"OrvanEngCommand:675"};
    TPageMessageBox* box = Box(0, 0, "OrvanEngCommand:675");
    Envia(box, "yes");
    Tick();
    EXPECT_EQ(App().ran, std::vector<int>{675});
}

TEST_F(MessageBox, AnEmptyReplyNameTellsNobody) {
    TPageMessageBox* box = Box(0);
    // The box still closes and leaves the stack as usual; the missing reply name just means that
    // root->received stays empty.
    Envia(box, "yes");
    Tick();
    EXPECT_FALSE(EnPila(box));
    EXPECT_TRUE(root->received.empty());
}

TEST_F(MessageBox, EscapeClosesWithCancel) {
    TPageMessageBox* box = Box(4, 0, "boxEnd");
    bool handled = false, suppressed = false;
    // The release of key 27 is enough by itself, with no key press before it. It acts as the
    // cancel button, so both the result 0 and the button kCancelar reach the opener.
    box->OnKeyUp(27, handled, suppressed);
    Tick();
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_EQ(root->results[0], 0);
    EXPECT_EQ(root->buttons[0], TPageMessageBox::kCancelar);
}

// One row of expectations for a kind. The icon name is compared even where iconShown is false,
// since a hidden icon still has its image set.
struct CasoTipo {
    int kind;
    const char* icon;
    bool iconShown;
    bool ok, yes, no, cancel;
};

TEST_F(MessageBox, EachKindShowsItsIconAndButtons) {
    // Kinds 3 and 4 share the question icon, but only 4 shows it and adds the cancel button. Kind
    // 6 has no button at all, and yet its bottom bar stays visible, unlike the bar of a short
    // countdown.
    const CasoTipo casos[] = {
        {0, "commonInformation", false, true, false, false, false},
        {1, "commonWarning", true, true, false, false, false},
        {2, "commonError", true, true, false, false, false},
        {3, "commonQuestion", false, false, true, true, false},
        {4, "commonQuestion", true, false, true, true, true},
        {5, "commonQuestion", false, false, true, true, false},
        {6, "commonInformation", true, false, false, false, false},
        {7, "commonQuestion", false, true, false, false, true},
    };
    for (const CasoTipo& c : casos) {
        TPageMessageBox* box = Box(c.kind);
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->imgIcon->image.c_str(), c.icon) << c.kind;
        EXPECT_EQ(bool(box->imgIcon->visible), c.iconShown) << c.kind;
        EXPECT_EQ(bool(box->btnOk->visible), c.ok) << c.kind;
        EXPECT_EQ(bool(box->btnYes->visible), c.yes) << c.kind;
        EXPECT_EQ(bool(box->btnNo->visible), c.no) << c.kind;
        EXPECT_EQ(bool(box->btnCancel->visible), c.cancel) << c.kind;
        EXPECT_TRUE(box->usercontrolBottomBar->visible) << c.kind;
        // Closes this box before the next kind opens, so the boxes do not pile up. The command
        // works for the kinds that show no cancel button too.
        Envia(box, "cancel");
        Tick();
    }
}

// WCAG 2's contrast ratio of two colours.
double ContrasteCaja(TColorIG a, TColorIG b) {
    // Relative luminance from 0 for black to 1 for white. The three weights add up to 1, with
    // green counting most.
    auto l = [](TColorIG c) {
        // Turns an 8-bit channel into linear light. Values up to 0.04045, which is 10 of 255, lie
        // on the straight part of the sRGB curve and the rest on the power part.
        auto canal = [](int v) {
            const double x = v / 255.0;
            return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * canal(c.Red()) + 0.7152 * canal(c.Green()) + 0.0722 * canal(c.Blue());
    };
    const double la = l(a), lb = l(b);
    // The larger luminance goes on top, so the order of the two colours does not matter. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(MessageBox, TheBarsButtonsTakeTheSkinsButtonLookAndReadClearly) {
    // The tools the page adds to its bar in code are styled like the buttons its page file describes, so
    // "No" and "Yes" are light on a button's green, not the default black on the bar.
    DString error;
    // The skin has to be loaded before the box is opened, because the page styles the tools it
    // adds while it is being built.
    ASSERT_TRUE(engine->LoadSkin("default", "green", "green", "green", error)) << error.c_str();
    TPageMessageBox* box = Box(3);
    ASSERT_NE(box, nullptr);
    for (TPDAUIEngineElement* b : {box->btnYes, box->btnNo}) {
        ASSERT_NE(b, nullptr);
        // Stops here if the background is not a plain colour, since the contrast below is worked
        // out from that colour.
        ASSERT_EQ(b->background[kStateNormal].kind, kBackgroundColour) << b->label.c_str();
        // 4.5 is the ratio WCAG asks of normal-sized text at level AA.
        EXPECT_GE(ContrasteCaja(b->foreground[kStateNormal], b->background[kStateNormal].colour), 4.5)
            << b->label.c_str();
        EXPECT_GE(b->font.size, 14) << b->label.c_str();
    }
}

// With a countdown this short the box leaves out its button, its bar and the seconds, so that time
// is the one thing the user sees it close by.
TEST_F(MessageBox, AThreeSecondInformationHasNoButtonsAndClosesOnTheThirdTickWithCancel) {
    TPageMessageBox* box = Box(0, 3, "boxEnd");
    EXPECT_FALSE(box->btnOk->visible);
    EXPECT_FALSE(box->usercontrolBottomBar->visible);
    EXPECT_FALSE(box->lblSeconds->visible);
    Tick();
    Tick();
    // Two of the three seconds have passed. This check keeps the box from closing a tick early.
    EXPECT_TRUE(EnPila(box));
    // The third tick uses up the countdown and closes the box. The tick after it gives the closed
    // page time to leave the stack and its reply time to arrive.
    Tick();
    Tick();
    EXPECT_FALSE(EnPila(box));
    ASSERT_EQ(root->received.size(), 1u);
    // Expiry counts as cancel even though this box showed no cancel button.
    EXPECT_EQ(root->buttons[0], TPageMessageBox::kCancelar);
}

// Ten seconds are long enough for both the OK button and the remaining time to be shown, in
// contrast to the three-second box.
TEST_F(MessageBox, ATenSecondCountdownShowsOkAndCountsDown) {
    TPageMessageBox* box = Box(0, 10);
    EXPECT_TRUE(box->btnOk->visible);
    EXPECT_TRUE(box->lblSeconds->visible);
    Tick();
    // One tick takes one second, 10 - 1 = 9, and the label pads it to two digits.
    EXPECT_STREQ(box->lblSeconds->label.c_str(), "09");
    Tick();
    EXPECT_STREQ(box->lblSeconds->label.c_str(), "08");
}

// The first argument is the countdown's starting value and the second what is left of it. Both
// count: the start decides whether there is a text at all, the rest decides its form.
TEST_F(MessageBox, TheRemainingTimeShowsMinutesFromSixtySecondsOn) {
    // 1799 = 29 * 60 + 59. The next two lines are the two sides of the limit: 60 still has
    // minutes, 59 is written as seconds alone.
    EXPECT_STREQ(TPageMessageBox::TextoSegundos(1800, 1799).c_str(), "29:59");
    EXPECT_STREQ(TPageMessageBox::TextoSegundos(1800, 60).c_str(), "01:00");
    EXPECT_STREQ(TPageMessageBox::TextoSegundos(1800, 59).c_str(), "59");
    // A start of 3 gives an empty text whatever is left, in line with the hidden label of the
    // three-second box.
    EXPECT_STREQ(TPageMessageBox::TextoSegundos(3, 2).c_str(), "");
    // 2147483646 = 35791394 * 60 + 6. The minutes are not cut to two digits and there is no hour
    // part.
    EXPECT_STREQ(TPageMessageBox::TextoSegundos(INT_MAX, INT_MAX - 1).c_str(), "35791394:06");
    TPageMessageBox* box = Box(0, 1800);
    Tick();
    EXPECT_STREQ(box->lblSeconds->label.c_str(), "29:59");
}

TEST_F(MessageBox, ExpiryDeliversTheCancelCommandButNotTheContinuation) {
    root->unhandled = {};
    static int llamadas = 0;
    // A static is used because the callback's lambda captures nothing. It is set again here since
    // a static keeps its value when the test is repeated in the same process.
    llamadas = 0;
    TCallbackOrvan cb;
    cb.funcion = [](void*, int) { ++llamadas; };
    TArgsPagina args = ArgsCajaMensaje(0, "T", 0, "", 4, false, "", "", "expired", "");
    // Three trailing arguments follow in fixed order: whether charging closes the box, the
    // continuation, and whether the engine is to be answered. The casts matter, as the list keeps
    // the type of what it is given.
    args.push_back(int64_t(0));
    // The list holds the address of cb and not a copy, so cb has to live as long as the box.
    args.push_back(static_cast<const void*>(&cb));
    args.push_back(int64_t(1));
    auto* box = Abre<TPageMessageBox>("TPageMessageBox", args);
    for (int i = 0; i < 4; ++i)
        Tick();
    // The loop uses up the four seconds; this further tick lets the closed box leave the stack.
    Tick();
    EXPECT_FALSE(EnPila(box));
    // No reply name was given, so the one entry is the box's cancel command, delivered on expiry
    // as if cancel had been pressed.
    EXPECT_EQ(root->received, std::vector<std::string>{"expired"});
    // The continuation is the exception: it stays uncalled on expiry, while the engine still gets
    // its cancel button.
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(R().botones, std::vector<int>{TPageMessageBox::kCancelar});
}

TEST_F(MessageBox, ABoxThatClosesWhenChargingClosesAtTheFirstTickAfterChargingBegins) {
    // 1800 seconds put expiry far beyond the few ticks of this test, so the external power is what
    // closes the box.
    TArgsPagina args = ArgsCajaMensaje(0, "T", 0, "", 1800, false, "", "", "OrvanEngCommand:675", "");
    args.push_back(int64_t(1));
    args.push_back(static_cast<const void*>(nullptr));
    args.push_back(int64_t(1));
    auto* box = Abre<TPageMessageBox>("TPageMessageBox", args, "boxEnd");
    Tick();
    // The first tick runs without external power and shows that the box stays open until charging
    // begins.
    EXPECT_TRUE(EnPila(box));
    App().onExternalPower = 1;
    Tick();
    Tick();
    EXPECT_FALSE(EnPila(box));
    // Just the reply name. Had the cancel command been sent as on expiry, it would stand in this
    // list as well.
    ASSERT_EQ(root->received, std::vector<std::string>{"boxEnd"});
    // The button stays as it was (cancel from the start); the cancel command (quit) was not delivered.
    EXPECT_EQ(root->buttons[0], TPageMessageBox::kCancelar);
    EXPECT_TRUE(App().ran.empty());
    EXPECT_EQ(R().botones, std::vector<int>{TPageMessageBox::kCancelar});
}

TEST_F(MessageBox, AWarningAnswersYesWithButtonSixButClosesWithZero) {
    TPageMessageBox* box = Box(1, 0, "boxEnd");
    // A warning shows a lone OK button, whose command is "yes" too. The opener therefore reads kSi
    // as the button, while the result stays 0.
    Envia(box, "yes");
    Tick();
    ASSERT_EQ(root->received.size(), 1u);
    EXPECT_EQ(root->buttons[0], TPageMessageBox::kSi);
    EXPECT_EQ(root->results[0], 0);
}

TEST_F(MessageBox, AYesCommandReachesThePageBelowBeforeTheBoxClosesAndAnEmptyOneIsNotSent) {
    TPageMessageBox* box = Box(3, 0, nullptr, "removePage");
    Envia(box, "yes");
    // Checked before any tick: the named command is sent from within the handler, while the box is
    // still on the stack. Replies, by contrast, wait for the tick.
    ASSERT_EQ(root->received, std::vector<std::string>{"removePage"});
    EXPECT_TRUE(EnPila(box));
    Tick();
    // Empties the record so that the last check speaks of the second box alone, whose yes command
    // is an empty string.
    root->received.clear();
    box = Box(3);
    Envia(box, "yes");
    Tick();
    EXPECT_TRUE(root->received.empty());
}

TEST_F(MessageBox, OnlyEngineRequestsShownWithoutWaitingAnswerTheEngine) {
    // Opened by a page or a command: the engine hears nothing.
    TPageMessageBox* box = Box(3);
    Envia(box, "yes");
    Tick();
    EXPECT_TRUE(R().botones.empty());
    // The engine's own request: once, with the button.
    App().ShowMessageBox("Q", "", 0x1000 | 2, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, true);
    auto* pedida = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(pedida, nullptr);
    EXPECT_EQ(pedida->kind, TPageMessageBox::kPreguntaSiNo);
    Envia(pedida, "no");
    // Closes a box that "no" has already closed. The engine must not be answered a second time,
    // which would leave two entries in botones.
    pedida->CloseWithAnswer(0);
    Tick();
    EXPECT_EQ(R().botones, std::vector<int>{TPageMessageBox::kNo});
}

TEST_F(MessageBox, AQuitQuestionNeverAnswersTheEngine) {
    // Kind 5 has the same buttons as kind 3. Its last trailing argument asks for an answer to the
    // engine, but the kind wins and none is given.
    TArgsPagina args = ArgsCajaMensaje(5, "Quit?", 0, "", 0, false);
    args.push_back(int64_t(0));
    args.push_back(static_cast<const void*>(nullptr));
    args.push_back(int64_t(1));
    auto* box = Abre<TPageMessageBox>("TPageMessageBox", args);
    Envia(box, "no");
    Tick();
    EXPECT_TRUE(R().botones.empty());
}

TEST_F(MessageBox, AModalBoxReturnsItsButtonAndTwoOnExpiry) {
    // Without 0x1000 the call waits until the box is gone, and its return value is the button.
    // Nobody presses anything here, so the three-second countdown has to end the wait.
    EXPECT_EQ(App().ShowMessageBox("Wait", "", 0, 3, nullptr), TPageMessageBox::kCancelar);
    // The one page left is root: the modal box is off the stack by the time the call returns.
    EXPECT_EQ(engine->pages.Count(), 1);
    // A modal box does not answer through EndMessageBox.
    EXPECT_TRUE(R().botones.empty());
}

TEST_F(MessageBox, TheContinuationGetsTheButton) {
    static int recibido = -1;
    // -1 is not a button, so a continuation that was not called cannot pass for an answer.
    recibido = -1;
    TCallbackOrvan cb;
    cb.funcion = [](void*, int r) { recibido = r; };
    App().ShowMessageBox("Q", "", 0x1000 | 4, 0, &cb);
    Envia(engine->TopPage(), "yes");
    // No tick has run yet. The continuation is called while the command is being handled, earlier
    // than a reply would arrive.
    EXPECT_EQ(recibido, TPageMessageBox::kSi);
    Tick();
    App().ShowMessageBox("Q", "", 0x1000 | 4, 0, &cb);
    Envia(engine->TopPage(), "no");
    EXPECT_EQ(recibido, TPageMessageBox::kNo);
}

TEST_F(MessageBox, AfterARotationThePopupFitsEightyFivePercentOfTheNewHeight) {
    // 300 times 39 characters make 11700, so the text is far too tall for the popup before and
    // after the rotation, and the height is set by the limit.
    std::string largo;
    for (int i = 0; i < 300; ++i)
        largo += "A long line of the message that wraps. ";
    auto* box = Abre<TPageMessageBox>("TPageMessageBox", ArgsCajaMensaje(0, largo.c_str()));
    ASSERT_NE(box, nullptr);
    box->Relayout();
    // 480 * 85 / 100 = 408.
    EXPECT_LE(box->height, 480 * 85 / 100);
    engine->OnResize(0, 0, 480, 800);
    // Sends the size notice by hand. The limit becomes 800 * 85 / 100 = 680, and the last check
    // asks for more than 408, which a popup still held to the old limit would fail.
    Envia(box, "pageSizeChanged");
    EXPECT_LE(box->height, 800 * 85 / 100);
    EXPECT_GT(box->height, 480 * 85 / 100);
}

TEST_F(MessageBox, BadInputGivesADefinedBox) {
    const std::string grande(100000, 'x');
    // In order: format directives, which must show as plain text; bytes that are not valid UTF-8;
    // a very long text; and an empty one. The same string serves as title, and the label has to
    // hold it unchanged.
    const char* textos[] = {"%s%n%s%n", "\xC3\x28\xFF\xFE invalid", grande.c_str(), ""};
    for (const char* t : textos) {
        auto* box = Abre<TPageMessageBox>("TPageMessageBox", ArgsCajaMensaje(0, t, 0, t));
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->lblText->label.c_str(), t);
        Envia(box, "yes");
        Tick();
    }
    // Countdowns below zero are none; the largest ticks down without overflowing.
    auto* negativa = Abre<TPageMessageBox>("TPageMessageBox", ArgsCajaMensaje(0, "x", 0, "", -5));
    // -5 is turned into 0 on opening, which is the value for a box without countdown.
    EXPECT_EQ(negativa->secondsAtStart, 0);
    Envia(negativa, "yes");
    Tick();
    auto* enorme = Abre<TPageMessageBox>("TPageMessageBox", ArgsCajaMensaje(0, "x", 0, "", INT_MAX));
    Tick();
    EXPECT_EQ(enorme->secondsLeft, INT_MAX - 1);
    Envia(enorme, "yes");
    Tick();
    // Every flag bit set: an error box, shown without waiting.
    App().ShowMessageBox("x", "", 0xFFFFFFFFu, 0, nullptr);
    auto* flags = dynamic_cast<TPageMessageBox*>(engine->TopPage());
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->kind, TPageMessageBox::kError);
    // Kinds outside the table are information boxes.
    auto* raro = Abre<TPageMessageBox>("TPageMessageBox", ArgsCajaMensaje(99, "x"));
    EXPECT_EQ(raro->kind, TPageMessageBox::kInformacion);
}

} // namespace
