// The alert popup, the download alert, the start-up advice and the low-battery page: their timers, their
// replacing and key handling, colours and texts, the engine's modal answer, the advice file by language and
// its setting, and the battery levels with an unreadable battery.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/elements/check_box.h"
#include "app/pages/start/page_initial_steps.h"
#include "notice_fixture.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

using namespace noticetest;

// Fixture for the alert popup. The seconds an alert stays are a global setting, so they are put at
// 10 before a test and back to 10 after it; otherwise the -1 of one test would reach the next.
class Alerts : public Notices {
protected:
    void SetUp() override {
        Notices::SetUp();
        Config().PopupWake_Alert = 10;
    }
    void TearDown() override {
        Config().PopupWake_Alert = 10;
        Notices::TearDown();
    }
    // Opens the alert the way the engine does and returns the page on top. The result is null if
    // that page is not an alert, so callers check it before use.
    TPageAlertPopup* Alerta(int kind, const char* extra = "") {
        App().ShowAlertBox("Speed camera", "300 m", extra, kind);
        return Arriba<TPageAlertPopup>();
    }
};

TEST_F(Alerts, TheAlertClosesItselfAfterTheSetSecondsWithOne) {
    TPageAlertPopup* p = Alerta(0);
    ASSERT_NE(p, nullptr);
    // ShowAlertBox takes no reply name, so the test puts one on the open page to see the close in
    // root->received.
    p->closeCommand.name = "alertEnd";
    EXPECT_FALSE(p->fullScreen);
    // Tick takes milliseconds: 9000 is short of the ten seconds, and 9000 + 1100 = 10100 is past
    // them.
    Tick(9000);
    EXPECT_TRUE(EnPila(p));
    Tick(1100);
    EXPECT_FALSE(EnPila(p));
    EXPECT_EQ(root->received, std::vector<std::string>{"alertEnd"});
    EXPECT_EQ(root->results, std::vector<int>{1});
}

TEST_F(Alerts, ANegativeTimeKeepsTheAlert) {
    Config().PopupWake_Alert = -1;
    TPageAlertPopup* p = Alerta(1);
    ASSERT_NE(p, nullptr);
    // Thirty seconds, three times the fixture's usual setting. With -1 the alert is not even
    // marked as closing.
    for (int i = 0; i < 30; ++i)
        Tick(1000);
    EXPECT_TRUE(EnPila(p));
    EXPECT_FALSE(p->closing);
}

TEST_F(Alerts, ASecondAlertReplacesTheFirst) {
    TPageAlertPopup* first = Alerta(0);
    TPageAlertPopup* second = Alerta(1);
    // Both pointers can be compared and read because the replaced alert stays on the stack, closed
    // and hidden, until the engine drops it.
    ASSERT_NE(first, second);
    // The old one is closed and hidden at once, and leaves the stack with the new one on top of it.
    EXPECT_TRUE(first->closing);
    EXPECT_FALSE(first->visible);
    EXPECT_FALSE(second->closing);
    // Closes the second alert as well, so a single tick has to remove two closed pages lying on
    // each other.
    Envia(second, "cancel");
    Tick(100);
    EXPECT_FALSE(EnPila(first));
    EXPECT_FALSE(EnPila(second));
}

TEST_F(Alerts, EscapeDoesNothing) {
    TPageAlertPopup* p = Alerta(0);
    ASSERT_NE(p, nullptr);
    bool handled = false, suppressed = false;
    // The key goes to the page's own handlers and then through the engine, pressed and released
    // both times, so neither way in may close the alert. A message box does close on the release
    // of this key.
    p->OnKeyDown(27, handled, suppressed);
    p->OnKeyUp(27, handled, suppressed);
    engine->OnKeyDown(27);
    engine->OnKeyUp(27);
    Tick(100);
    EXPECT_TRUE(EnPila(p));
    EXPECT_FALSE(p->closing);
}

TEST_F(Alerts, TheKindColoursTheWarningOrPutsTheExtraAfterTheValue) {
    // Kinds 0 and 1 show the warning and put the extra in brackets after the title. Kind 7 hides
    // the warning and joins the extra to the value, "300 m" + " fixed". Its colour is a filler
    // that is not compared.
    struct Caso {
        int kind;
        bool warning;
        TColorIG colour;
        const char* title;
        const char* value;
    } casos[] = {
        {0, true, TColorIG(0, 0, 255), "Speed camera (fixed)", "300 m"},
        {1, true, TColorIG(255, 0, 0), "Speed camera (fixed)", "300 m"},
        {7, false, TColorIG(0, 0, 0), "Speed camera", "300 m fixed"},
    };
    for (const Caso& c : casos) {
        TPageAlertPopup* p = Alerta(c.kind, "fixed");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Visible(p->lblWarning), c.warning) << c.kind;
        if (c.warning) {
            EXPECT_EQ(p->lblWarning->foreground[0].col, c.colour.col) << c.kind;
        }
        EXPECT_STREQ(p->lblTitulo->label.c_str(), c.title) << c.kind;
        EXPECT_STREQ(p->lblValor->label.c_str(), c.value) << c.kind;
        // The warning word is the page file's, in capitals.
        const std::string warning = p->lblWarning->label.c_str();
        for (char ch : warning)
            EXPECT_FALSE(ch >= 'a' && ch <= 'z') << warning;
    }
}

TEST_F(Alerts, MapCommandsReachTheMainPageAndTheAlertStays) {
    TPageAlertPopup* p = Alerta(0);
    ASSERT_NE(p, nullptr);
    Envia(p, "showToolsMenu");
    Envia(p, "centerOrShowDataPage");
    // Both commands arrive at root in the order they were sent and without a tick, while the alert
    // stays open above it.
    EXPECT_EQ(root->received, (std::vector<std::string>{"showToolsMenu", "centerOrShowDataPage"}));
    EXPECT_FALSE(p->closing);
    Envia(p, "cancelTouch");
    EXPECT_TRUE(p->closing);
    // Closing by touch gives 0, whereas running out of time gives 1, so the opener can tell the
    // two apart.
    EXPECT_EQ(p->result, 0);
}

TEST_F(Notices, TheDownloadAlertIsModalAndAnswersItsResult) {
    // Two cases are folded into each round: "ok" goes with an empty size and "cancel" with "12
    // MB". So the answer and the showing of the size are tested together.
    for (const char* answer : {"ok", "cancel"}) {
        // Both start as true, so the "ok" round, which expects them hidden, fails if the loop
        // below did not read the page.
        bool sizeShown = true, sizeTitleShown = true;
        // The call further down waits for the answer, so the page can be reached only from inside
        // its loop. The hook looks at the open page and then answers it, which lets the call
        // return.
        engine->onLoop = [&] {
            auto* p = Arriba<TPageAlertDownload>();
            // A failed assertion leaves the lambda and not the test.
            ASSERT_NE(p, nullptr);
            sizeShown = Visible(p->lblSize);
            sizeTitleShown = Visible(p->lblSizeTitle);
            EXPECT_LE(p->width, engine->skin.width * 9 / 10);
            Envia(p, answer);
        };
        const int result = App().ShowAlertDownload("Monaco.orvmap", std::string(answer) == "ok" ? "" : "12 MB");
        EXPECT_EQ(result, std::string(answer) == "ok" ? 1 : 0);
        EXPECT_EQ(sizeShown, std::string(answer) != "ok");
        EXPECT_EQ(sizeTitleShown, std::string(answer) != "ok");
    }
    // The hook refers to locals of the loop body, which are gone by now, so it must not stay set
    // for whatever runs the engine next.
    engine->onLoop = nullptr;
}

// Fixture for the advice page. Show_Warning is a global setting that accepting the advice can
// switch off, so it is switched on before a test and again after it.
class Advice : public Notices {
protected:
    void SetUp() override {
        Notices::SetUp();
        Config().Show_Warning = true;
    }
    void TearDown() override {
        Config().Show_Warning = true;
        Notices::TearDown();
    }
    // The file's text without its UTF-8 mark.
    static std::string Archivo(const char* name) {
        std::string t = test_support::Slurp(std::string(ORVAN_DATA_DIR) + "/symbols/skins/default/" + name);
        // rfind with position 0 looks at the very start only, so the three bytes are removed there
        // and nowhere else.
        return t.rfind("\xEF\xBB\xBF", 0) == 0 ? t.substr(3) : t;
    }
    // This overload would hide the base class's template of the same name. The using line below
    // brings it back, and both this body and the start-up test need it.
    TPageAdvice* Abre() { return Abre<TPageAdvice>("TPageAdvice", {}); }
    using Notices::Abre;
};

TEST_F(Advice, TheAdviceOfTheLanguageOrElseTheEnglishOne) {
    // Conditions for the cases below: if the two files were empty or equal, the page could show
    // the wrong one unnoticed.
    ASSERT_FALSE(Archivo("advice_es.txt").empty());
    ASSERT_NE(Archivo("advice_es.txt"), Archivo("advice_en.txt"));
    // An unknown language, an empty one and one that reads like a path to another file all end at
    // the English advice. The path case makes sure the language is not used to open just any file.
    struct Caso {
        const char* idioma;
        const char* archivo;
    } casos[] = {{"es", "advice_es.txt"},
                 {"en", "advice_en.txt"},
                 {"xx", "advice_en.txt"},
                 {"../pageAdvice.xml", "advice_en.txt"},
                 {"", "advice_en.txt"}};
    for (const Caso& c : casos) {
        A().idioma = c.idioma;
        TPageAdvice* p = Abre();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(std::string(p->lblAdvice->label.c_str()), Archivo(c.archivo)) << c.idioma;
        Envia(p, "cancel");
        Tick();
    }
}

TEST_F(Advice, AcceptingWithTheBoxTickedTurnsTheAdviceOff) {
    TPageAdvice* p = Abre();
    ASSERT_NE(p, nullptr);
    auto* chk = dynamic_cast<TPDAUIEngineElementCheckBox*>(p->chkCheckBox);
    ASSERT_NE(chk, nullptr);
    // The box shows the opposite of the setting: Show_Warning is on, so it starts unticked.
    EXPECT_EQ(chk->checked, 0);
    chk->checked = 1;
    Envia(p, "ok");
    EXPECT_STREQ(p->answer.c_str(), "ok");
    // Already off before the tick, so the setting is changed while "ok" is being handled.
    EXPECT_FALSE(bool(Config().Show_Warning));
    Tick();
    // Shown again, its box says so.
    TPageAdvice* q = Abre();
    EXPECT_EQ(dynamic_cast<TPDAUIEngineElementCheckBox*>(q->chkCheckBox)->checked, 1);
    Envia(q, "cancel");
    EXPECT_STREQ(q->answer.c_str(), "cancel");
    EXPECT_EQ(q->result, 0);
    // Cancelling leaves the setting as it was, here off, although the box was ticked.
    EXPECT_FALSE(bool(Config().Show_Warning));
}

// The start-up steps with the advice step among steps the page skips.
TEST_F(Advice, TheStartUpShowsTheAdviceUntilItIsTurnedOffAndItsCancelEndsTheProgram) {
    // Opens the start-up page with its steps in one comma-separated string. The advice stands
    // between two steps that are passed over, so the page has to get past both to reach its end.
    auto pasos = [this] {
        return Abre<TPageInitialSteps>("TPageInitialSteps",
                                       {std::string("stepShowVideo:intro.avi,stepShowPageAdvice,"
                                                    "stepLoginMySarvik")},
                                       "showPageInitialStepsEnd");
    };
    TPageInitialSteps* p = pasos();
    ASSERT_NE(p, nullptr);
    // The steps page itself stays hidden; what the user sees is the advice it has opened on top.
    EXPECT_FALSE(p->visible);
    TPageAdvice* advice = Arriba<TPageAdvice>();
    ASSERT_NE(advice, nullptr);
    dynamic_cast<TPDAUIEngineElementCheckBox*>(advice->chkCheckBox)->checked = 1;
    Envia(advice, "ok");
    // The first tick takes the advice away and tells the steps page, which runs to its end and
    // closes. The second tick removes that page and brings its reply to root.
    Tick();
    Tick();
    EXPECT_FALSE(EnPila(p));
    EXPECT_EQ(root->received, std::vector<std::string>{"showPageInitialStepsEnd"});
    EXPECT_FALSE(bool(Config().Show_Warning));

    // The next start skips it.
    root->received.clear();
    TPageInitialSteps* next = pasos();
    // With the setting off no advice is on top, and one tick is enough for the whole run to end.
    EXPECT_EQ(Arriba<TPageAdvice>(), nullptr);
    Tick();
    EXPECT_FALSE(EnPila(next));
    EXPECT_EQ(root->received, std::vector<std::string>{"showPageInitialStepsEnd"});

    // Shown again and refused, it ends the program.
    Config().Show_Warning = true;
    App().stopAnswer = true;
    // The counter is not reset between starts, so the test compares it with its value from before.
    const int quits = engine->quits;
    pasos();
    advice = Arriba<TPageAdvice>();
    ASSERT_NE(advice, nullptr);
    Envia(advice, "cancel");
    Tick();
    EXPECT_EQ(engine->quits, quits + 1);
}

class BatteryLow : public Notices {
protected:
    // The level has to be set before the command runs, because the page chooses its look from it
    // while opening. Command 671 is what opens the page, which is then on top.
    TPageBatteryLow* Abre(double level) {
        App().fields[CAMPO_BATERIA] = level;
        App().ExecuteCommandById(671);
        return Arriba<TPageBatteryLow>();
    }
};

TEST_F(BatteryLow, TheLevelChoosesTheLookAndAboveTenPercentCloses) {
    // The limits from both sides: 5 is critical and 6 is not, 10 stays and 11 closes. -40 is taken
    // as low but not critical, and a level that is not a number closes the page like one above
    // ten.
    struct Caso {
        double level;
        bool critical;
        bool closes;
    } casos[] = {{5, true, false},    {0, true, false},  {6, false, false},          {10, false, false},
                 {-40, false, false}, {11, false, true}, {std::nan(""), false, true}};
    for (const Caso& c : casos) {
        TPageBatteryLow* p = Abre(c.level);
        ASSERT_NE(p, nullptr) << c.level;
        EXPECT_EQ(p->critical, c.critical) << c.level;
        EXPECT_EQ(Visible(p->imgImageCritical), c.critical) << c.level;
        EXPECT_EQ(Visible(p->imgImageLow), !c.critical) << c.level;
        // Still being loaded: it stays until its first tick.
        EXPECT_FALSE(p->closing) << c.level;
        Tick();
        EXPECT_EQ(EnPila(p), !c.closes) << c.level;
        // A page that stays is closed by hand before the next level is tried. The stack is asked
        // first, since a page that has left it must not be touched.
        if (EnPila(p)) p->Close(0);
        Tick();
    }
}

TEST_F(BatteryLow, AnUnreadableBatteryIsNotLow) {
    // The field is missing altogether, where the table above has one holding not-a-number. Both
    // end the same way: not critical, and closed at the first tick with result 1.
    App().fields.erase(CAMPO_BATERIA);
    App().ExecuteCommandById(671);
    TPageBatteryLow* p = Arriba<TPageBatteryLow>();
    ASSERT_NE(p, nullptr);
    p->closeCommand.name = "batteryEnd";
    EXPECT_FALSE(p->critical);
    Tick();
    EXPECT_FALSE(EnPila(p));
    EXPECT_EQ(root->received, std::vector<std::string>{"batteryEnd"});
    EXPECT_EQ(root->results, std::vector<int>{1});
}

TEST_F(BatteryLow, FallingToCriticalSwitchesTheLook) {
    TPageBatteryLow* p = Abre(8);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->critical);
    // From 8 to 4 crosses the limit at 5 while the page is open. The tick makes it read the level
    // again and swap the two messages.
    App().fields[CAMPO_BATERIA] = 4;
    Tick();
    EXPECT_TRUE(p->critical);
    EXPECT_TRUE(Visible(p->lblSubMessageCritical));
    EXPECT_FALSE(Visible(p->lblSubMessageLow));
    Envia(p, "ok");
    EXPECT_EQ(p->result, 1);
}

} // namespace
