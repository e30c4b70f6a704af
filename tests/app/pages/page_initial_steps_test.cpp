// The start-up steps page over the dialog pages' application: the default list in order with the resume
// question answered both ways, the language step stored as "never" after its first run, going back past a
// video, unknown steps and "gotoStep:" to a step the list lacks, the advice page's refusal, and lists and
// step names far larger than any setting holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/user_control_factory.h"
#include "app/pages/start/page_choose_language.h"
#include "app/pages/start/page_initial_steps.h"
#include "model/interfaces/dispatch_numbers.h"
#include "notice_fixture.h"

namespace {

using noticetest::App;

// The steps page with the viewer's answers given by the test.
class PasosPrueba : public TPageInitialSteps {
public:
    using TPageInitialSteps::TPageInitialSteps;
    bool OpenVideo(const DString& file) override {
        videos.push_back(file.c_str());
        return true;
    }
    bool IsPushStart() override { return pushStart; }
    void WaitForDefaultData() override { ++Esperas(); }
    std::vector<std::string> videos;
    bool pushStart = false;
    // Counted outside the page, which is gone once the sequence ends.
    static int& Esperas() {
        static int n = 0;
        return n;
    }
};

constexpr char kPorDefecto[] = "stepShowContinueOrNewNavigation,stepShowPageIdioma:first,stepShowPageAdvice,"
                               "stepNavigateTo:previous,stepLoginMySarvik";

class InitialSteps : public noticetest::Notices {
protected:
    void SetUp() override {
        Notices::SetUp();
        RegistraPaginasAplicacion();
        // The language chooser's bottom bar is a user control: without the factory the page misses it
        // and the engine stops.
        InstalaFactoriaUserControls(App(), *engine);
        TConfig& c = Config();
        c.Show_Warning = true;
        c.UIShowMySarvikLogin = true;
        c.IsRoutingNow = "";
        c.Default_Navigation = "";
        App().stopAnswer = true;
        PasosPrueba::Esperas() = 0;
    }
    void TearDown() override {
        TConfig& c = Config();
        c.Show_Warning = false;
        c.IsRoutingNow = "";
        c.Default_Navigation = "";
        c.UIPageInitialSteps6 = "";
        Notices::TearDown();
    }
    PasosPrueba* Inicia(const std::string& steps) {
        Config().UIPageInitialSteps6 = steps.c_str();
        auto* p = new PasosPrueba(App(), steps.c_str());
        p->closeCommand.name = "showPageInitialStepsEnd";
        App().MuestraPagina(p, nullptr, nullptr, false, false);
        return p;
    }
    // Closes the page on top with a result, as its own buttons would, and lets the engine deliver it.
    void Cierra(TPDAUIEngineElementPage* page, int result) {
        ASSERT_NE(page, nullptr);
        page->Close(result);
        Tick();
    }
    bool Ran(int command) {
        for (int c : App().ran)
            if (c == command) return true;
        return false;
    }
    bool Ended(PasosPrueba* p) {
        return !EnPila(p) && root->received == std::vector<std::string>{"showPageInitialStepsEnd"};
    }
};

TEST_F(InitialSteps, DefaultListRefusingTheResumeQuestion) {
    Config().IsRoutingNow = "N>/data/routes/home.rte>2";
    PasosPrueba* p = Inicia(kPorDefecto);
    EXPECT_FALSE(p->visible);
    EXPECT_TRUE(bool(Config().AskReRoutingAtStart));
    // The resume question names the stored route's file.
    auto* box = Arriba<TPageMessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->closeCommand.name, "stepShowContinueOrNewNavigationEnd");
    EXPECT_EQ(p->NavigationText(Config().IsRoutingNow.d_str()), "home.rte");
    Cierra(box, 0);
    EXPECT_STREQ(Config().IsRoutingNow.d_str().c_str(), "");
    // The language chooser, then the advice.
    auto* idioma = Arriba<TPageChooseLanguage>();
    ASSERT_NE(idioma, nullptr);
    Cierra(idioma, 1);
    TPageAdvice* advice = Arriba<TPageAdvice>();
    ASSERT_NE(advice, nullptr);
    Envia(advice, "ok");
    Tick();
    Tick();
    // The navigation step has no address now; the login runs; the sequence ends.
    EXPECT_FALSE(Ran(COMANDA_NAVEGAR_OBJETIVO));
    EXPECT_TRUE(Ran(COMANDA_LOGIN_CUENTA_WEB));
    EXPECT_TRUE(Ended(p));
    EXPECT_STREQ(Config().UIPageInitialSteps6.d_str().c_str(),
                 "stepShowContinueOrNewNavigation,stepShowPageIdioma:never,stepShowPageAdvice,"
                 "stepNavigateTo:previous,stepLoginMySarvik");
}

TEST_F(InitialSteps, DefaultListAcceptingTheResumeQuestionResumesTheNavigation) {
    Config().IsRoutingNow = "N>/data/routes/home.rte>2";
    PasosPrueba* p = Inicia(kPorDefecto);
    Cierra(Arriba<TPageMessageBox>(), 1);
    // Straight to the navigation step with the stored address, then the login.
    EXPECT_EQ(Arriba<TPageChooseLanguage>(), nullptr);
    ASSERT_TRUE(Ran(COMANDA_NAVEGAR_OBJETIVO));
    bool conDireccion = false;
    for (const auto& v : App().viewerCalls)
        conDireccion = conDireccion || (v.command == COMANDA_NAVEGAR_OBJETIVO && v.text == "N>/data/routes/home.rte>2");
    EXPECT_TRUE(conDireccion);
    Tick();
    EXPECT_TRUE(Ran(COMANDA_LOGIN_CUENTA_WEB));
    EXPECT_TRUE(Ended(p));
    EXPECT_STREQ(Config().IsRoutingNow.d_str().c_str(), "N>/data/routes/home.rte>2");
}

TEST_F(InitialSteps, WithoutAStoredNavigationThereIsNoQuestionAndTheLanguageIsAskedOnce) {
    Config().Show_Warning = false;
    Config().UIShowMySarvikLogin = false;
    PasosPrueba* p = Inicia(kPorDefecto);
    EXPECT_EQ(Arriba<TPageMessageBox>(), nullptr);
    Cierra(Arriba<TPageChooseLanguage>(), 1);
    Tick();
    EXPECT_TRUE(Ended(p));
    EXPECT_FALSE(Ran(COMANDA_LOGIN_CUENTA_WEB));
    // The next start does not ask.
    root->received.clear();
    PasosPrueba* next = Inicia(Config().UIPageInitialSteps6.d_str().c_str());
    EXPECT_EQ(Arriba<TPageChooseLanguage>(), nullptr);
    Tick();
    EXPECT_TRUE(Ended(next));
}

TEST_F(InitialSteps, PreviousStepGoesBackPastAVideo) {
    Config().num_idioma = 1;
    Config().Filtro_Categoria_Idioma3 = 0;
    PasosPrueba* p = Inicia("stepShowPageIdioma:always,stepShowVideo:intro.avi,stepShowPageAdvice");
    Cierra(Arriba<TPageChooseLanguage>(), 1);
    EXPECT_EQ(Config().Filtro_Categoria_Idioma3.GetValor(), 1);
    EXPECT_EQ(p->videos, std::vector<std::string>{"intro.avi"});
    ASSERT_NE(Arriba<TPageAdvice>(), nullptr);
    EXPECT_EQ(p->current, 2);
    Envia(p, "previousStep");
    EXPECT_EQ(p->current, 0);
    EXPECT_NE(Arriba<TPageChooseLanguage>(), nullptr);
    EXPECT_EQ(p->videos.size(), 1u) << "the video is not played again";
}

// A page's return command goes to the page that is on top once it closed: the language page opened by
// "gotoStep:" over the waiting advice page answers the advice page, and the sequence goes on when the
// advice page closes.
TEST_F(InitialSteps, UnknownStepsAreSkippedAndGotoToAMissingStepRunsItInPlace) {
    Config().UIShowMySarvikLogin = false;
    PasosPrueba* p = Inicia("stepUnknown,stepShowPageAdvice,stepOther:5,stepWaitForDefaultData");
    TPageAdvice* advice = Arriba<TPageAdvice>();
    ASSERT_NE(advice, nullptr);
    EXPECT_EQ(p->current, 1);
    Envia(p, "gotoStep:stepShowPageIdioma:always");
    EXPECT_EQ(p->current, 1) << "no step of that name: the current one stays";
    Cierra(Arriba<TPageChooseLanguage>(), 1);
    EXPECT_TRUE(EnPila(p));
    EXPECT_EQ(PasosPrueba::Esperas(), 0);
    EXPECT_EQ(engine->TopPage(), advice);
    // The advice's end moves the sequence on: the unknown step is skipped, the wait runs.
    Envia(advice, "ok");
    Tick();
    EXPECT_EQ(PasosPrueba::Esperas(), 1);
    EXPECT_TRUE(Ended(p));
    EXPECT_STREQ(Config().UIPageInitialSteps6.d_str().c_str(),
                 "stepUnknown,stepShowPageAdvice,stepOther:5,stepWaitForDefaultData");
}

TEST_F(InitialSteps, RefusingTheAdviceEndsTheProgramOnlyWhenTheLivePositionStops) {
    PasosPrueba* p = Inicia("stepShowPageAdvice,stepLoginMySarvik");
    App().stopAnswer = false;
    const int quits = engine->quits;
    Envia(Arriba<TPageAdvice>(), "cancel");
    Tick();
    EXPECT_TRUE(EnPila(p));
    EXPECT_EQ(engine->quits, quits);
    EXPECT_FALSE(Ran(COMANDA_LOGIN_CUENTA_WEB));
}

TEST_F(InitialSteps, ThePushStartSkipsTheLogin) {
    auto* p = new PasosPrueba(App(), "stepLoginMySarvik");
    p->pushStart = true;
    App().MuestraPagina(p, nullptr, nullptr, false, false);
    Tick();
    EXPECT_FALSE(Ran(COMANDA_LOGIN_CUENTA_WEB));
}

TEST_F(InitialSteps, NavigationStepsWithAndWithoutAnAddress) {
    Inicia("stepNavigateTo:default,stepLoginMySarvik");
    EXPECT_FALSE(Ran(COMANDA_NAVEGAR_OBJETIVO)) << "an empty address goes straight on";
    Tick();
    root->received.clear();
    Config().Default_Navigation = "W>/data/home.wpt";
    PasosPrueba* p = Inicia("stepNavigateTo:default");
    EXPECT_TRUE(Ran(COMANDA_NAVEGAR_OBJETIVO));
    Tick();
    EXPECT_TRUE(Ended(p));
}

TEST_F(InitialSteps, AskReRoutingAtStartFollowsTheList) {
    const struct {
        const char* steps;
        bool ask;
    } cases[] = {{kPorDefecto, true}, {"stepShowPageAdvice", false}, {"", false}};
    for (const auto& c : cases) {
        PasosPrueba p(App(), c.steps);
        EXPECT_EQ(bool(Config().AskReRoutingAtStart), c.ask) << c.steps;
    }
}

TEST_F(InitialSteps, HugeListsAndStepNamesLoseNothing) {
    std::string lista;
    for (int i = 0; i < 1000; ++i)
        lista += "stepUnknown" + std::to_string(i) + (i % 2 ? ":x," : ",");
    lista.pop_back();
    PasosPrueba* p = Inicia(lista);
    Tick();
    EXPECT_TRUE(Ended(p));
    EXPECT_EQ(std::string(Config().UIPageInitialSteps6.d_str().c_str()), lista);

    root->received.clear();
    Config().Show_Warning = true;
    PasosPrueba* q = Inicia("stepShowPageAdvice");
    Envia(q, ("gotoStep:" + std::string(2000, 'a')).c_str());
    Envia(q, ("gotoStep:stepShowVideo:" + std::string(2000, 'v')).c_str());
    ASSERT_EQ(q->videos.size(), 1u);
    EXPECT_EQ(q->videos[0].size(), TPageInitialSteps::kMaxNombrePaso - std::string("stepShowVideo:").size());
}

TEST_F(InitialSteps, ResumeQuestionNamesTheRouteFile) {
    PasosPrueba p(App(), "");
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"N>/data/routes/home.rte>2", "home.rte"},
                 {"T>R>/tracks/a b.trk", "a b.trk"},
                 {"plain.wpt>W>x", "plain.wpt"},
                 {">", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(p.NavigationText(DString(c.stored)).c_str()), c.shown) << c.stored;
}

} // namespace
