// The key-lock notices through the executor's lock commands (texts, fallbacks, the UI engine's lock flags,
// the engine's screen updates, no second blocker, the one-second life), the brightness page (steps, limits,
// no reading, the settings group's field and command, the night theme) and the weather page's requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/track_bar.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "notice_fixture.h"

namespace {

using namespace noticetest;

// Lock commands work as switches: what 551 or 549 does depends on the inputBlocked flag the engine
// already holds. The fixture therefore clears both flags and the video state before and after each
// test, so a test that ends locked can't turn the next test's first lock into an unlock.
class KeyLock : public Notices {
protected:
    void SetUp() override {
        Notices::SetUp();
        engine->skin.productName = "OrvanDuvari";
        engine->inputBlocked = engine->inputBlockMode = 0;
        App().engineInterface.SetVideoPower(true, false);
    }
    void TearDown() override {
        engine->inputBlocked = engine->inputBlockMode = 0;
        App().engineInterface.SetVideoPower(true, false);
        Notices::TearDown();
    }
    // Compares the page count around the command, so a null result means that no page was added.
    // Taking the top page without the count would hand back an older blocker as if it were new.
    TPageBlocker* Comanda(int n, const char* text = nullptr) {
        const int before = engine->pages.Count();
        App().ExecuteCommandById(n, nullptr, -1.0, text);
        return engine->pages.Count() > before ? Arriba<TPageBlocker>() : nullptr;
    }
    // Translates the text id through the engine, so the expected text follows the language in use.
    std::string Texto(const char* id) { return engine->TranslateText(DString(id)).c_str(); }
};

TEST_F(KeyLock, EachKindShowsItsTextAndSetsTheLockFlags) {
    // With inputBlocked at 0 the command locks. The text given here wins over the fallback and
    // hides the second line.
    TPageBlocker* lock = Comanda(551, "Locked for the walk");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->kind, TPageBlocker::kBloqueo);
    EXPECT_STREQ(lock->lblText->label.c_str(), "Locked for the walk");
    EXPECT_EQ(engine->inputBlocked, 1);
    EXPECT_EQ(engine->inputBlockMode, 0);
    EXPECT_FALSE(Visible(lock->lblSubtext));
    EXPECT_STREQ(lock->lblTitle->label.c_str(), "OrvanDuvari");
    // The notice has to leave the stack first, because a command run under an open blocker adds no
    // page.
    Tick();
    EXPECT_FALSE(EnPila(lock));

    // A key pressed while locked: the reminder fallback keeps the page file's second line.
    engine->screenLockText = "";
    // 548 only reminds: inputBlocked is still 1 afterwards, which the next 551 depends on.
    TPageBlocker* reminder = Comanda(548);
    ASSERT_NE(reminder, nullptr);
    EXPECT_EQ(reminder->kind, TPageBlocker::kTeclaBloqueada);
    EXPECT_EQ(std::string(reminder->lblText->label.c_str()), Texto("{R203}"));
    EXPECT_TRUE(Visible(reminder->lblSubtext));
    EXPECT_EQ(engine->inputBlocked, 1);
    Tick();

    // The same number as the first call, but inputBlocked is now 1, so it unlocks.
    TPageBlocker* unlock = Comanda(551);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->kind, TPageBlocker::kDesbloqueo);
    EXPECT_EQ(std::string(unlock->lblText->label.c_str()), Texto("{R214}"));
    EXPECT_EQ(engine->inputBlocked, 0);
    EXPECT_EQ(engine->inputBlockMode, 0);
}

TEST_F(KeyLock, TheFallbackLockTextIsR205) {
    // No text is passed, so the helper hands a null pointer to the command and the fallback is
    // used.
    TPageBlocker* lock = Comanda(551);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(std::string(lock->lblText->label.c_str()), Texto("{R205}"));
}

TEST_F(KeyLock, ScreenOffStopsTheEnginesUpdatesUntilTheScreenComesBack) {
    // 549 differs from 551 in the mode: both set inputBlocked to 1, but only this one sets
    // inputBlockMode to 1.
    TPageBlocker* off = Comanda(549);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->kind, TPageBlocker::kBloqueoPantallaApagada);
    EXPECT_EQ(engine->inputBlocked, 1);
    EXPECT_EQ(engine->inputBlockMode, 1);
    // VideoPower() is true while the updates are stopped and false once the screen is back, so
    // read it here as the mark of the stopped state.
    EXPECT_TRUE(App().engineInterface.VideoPower());
    // The notice's life ends during these ticks while the screen stays off: the state belongs to
    // the engine, not to the page.
    Tick();
    Tick();
    EXPECT_TRUE(App().engineInterface.VideoPower());
    TPageBlocker* on = Comanda(549);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->kind, TPageBlocker::kDesbloqueoPantallaEncendida);
    EXPECT_FALSE(App().engineInterface.VideoPower());
    EXPECT_EQ(engine->inputBlocked, 0);
    EXPECT_EQ(engine->inputBlockMode, 0);
}

TEST_F(KeyLock, AKeyWhileABlockerIsOnTopOpensNoSecond) {
    ASSERT_NE(Comanda(551), nullptr);
    // The lock notice from the line above is still on top, so the page count stays the same and
    // the helper returns null.
    EXPECT_EQ(Comanda(548), nullptr);
    Tick();
    Tick();
    EXPECT_NE(Comanda(548), nullptr);
}

TEST_F(KeyLock, EveryBlockerClosesAfterOneSecond) {
    // The order matters, since each command starts from the state the previous one left: lock,
    // reminder while locked, unlock, screen off, screen on. That covers five kinds of blocker and
    // ends unlocked.
    for (int n : {551, 548, 551, 549, 549}) {
        TPageBlocker* p = Comanda(n);
        ASSERT_NE(p, nullptr) << n;
        p->closeCommand.name = "blockerEnd";
        // Without clearing, the answers of the previous round would still be in the lists and the
        // exact comparisons below would fail.
        root->received.clear();
        root->results.clear();
        // 500 ms is inside the second, and the 600 that follow bring the total to 1100, just past
        // it.
        Tick(500);
        EXPECT_TRUE(EnPila(p)) << n;
        Tick(600);
        EXPECT_FALSE(EnPila(p)) << n;
        EXPECT_EQ(root->received, std::vector<std::string>{"blockerEnd"}) << n;
        EXPECT_EQ(root->results, std::vector<int>{1}) << n;
    }
}

// A settings group whose brightness field records what it is written and names a command.
class GrupoBrillo : public TElementoGPS {
public:
    GrupoBrillo() : TElementoGPS(TTipoObjetoGPS(2), nullptr) {}
    // The write is recorded even when it is refused. An empty refusal means success with an empty
    // error; any other text is returned as the error together with false.
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override {
        campos.push_back(int(campo));
        valores.push_back(valor.valor);
        error = refusal.c_str();
        return refusal.empty();
    }
    int GetComandaCampo(TEnumCampo, DString& texto) override {
        texto = "brightness";
        return comanda;
    }
    std::vector<int> campos;
    std::vector<double> valores;
    std::string refusal;
    int comanda = -1;
};

// The hooks below capture nothing, so the reading they give and the values they record live at
// namespace scope.
int g_brillo = 0;
std::vector<int> g_puestos;

class Brightness : public Notices {
protected:
    void SetUp() override {
        Notices::SetUp();
        g_puestos.clear();
        engine->getBrightnessHook = [](TPDAUIEngineApplication*) { return g_brillo; };
        engine->setBrightnessHook = [](TPDAUIEngineApplication*, int v) { g_puestos.push_back(v); };
    }
    // The reading is set before the page opens, because the page takes its starting value from the
    // hook. The 7 travels inside a pointer argument and comes back as the field number written to
    // the group.
    TPageBrightness* Abre(int brillo, TElementoGPS* group = nullptr) {
        g_brillo = brillo;
        TPageBrightness* p = Notices::Abre<TPageBrightness>(
            "TPageBrightness",
            {static_cast<const void*>(reinterpret_cast<void*>(intptr_t(7))), static_cast<const void*>(group)});
        return p;
    }
    static std::string Porcentaje(TPageBrightness* p) { return p->BrightnessPercent->label.c_str(); }
};

TEST_F(Brightness, MoreAndLessStepByTenWithinTheLimits) {
    TPageBrightness* p = Abre(85);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Valor(), 85);
    EXPECT_EQ(Porcentaje(p), "85 %");
    EXPECT_TRUE(Visible(p->tkbTrackBar));
    EXPECT_FALSE(Visible(p->pgbProgressBar));
    // 85 + 10 gives 95, and the next step would give 105 but is cut to 100. The hook still reads
    // 85 throughout, so the page must step from its own value.
    Envia(p, "more");
    EXPECT_EQ(p->Valor(), 95);
    Envia(p, "more");
    EXPECT_EQ(p->Valor(), 100);
    EXPECT_EQ(p->btnMore->enabled, 0);
    // Only the two steps are written; opening the page set nothing.
    EXPECT_EQ(g_puestos, (std::vector<int>{95, 100}));
    Envia(p, "cancel");
    Tick();
    TPageBrightness* q = Abre(5);
    // 5 - 10 would be -5 and is cut to 0, where only the way up stays enabled.
    Envia(q, "less");
    EXPECT_EQ(q->Valor(), 0);
    EXPECT_EQ(q->btnLess->enabled, 0);
    EXPECT_EQ(q->btnMore->enabled, 1);
    EXPECT_EQ(Porcentaje(q), "0 %");
}

TEST_F(Brightness, NoReadingStartsAtZeroAndAHugeOneAtTheTop) {
    EXPECT_EQ(Abre(-1)->Valor(), 0);
    EXPECT_EQ(Abre(1000000000)->Valor(), 100);
}

TEST_F(Brightness, TheTrackBarWritesTheGroupsFieldAndRunsItsCommand) {
    GrupoBrillo grupo;
    grupo.comanda = 2439;
    TPageBrightness* p = Abre(40, &grupo);
    ASSERT_NE(p, nullptr);
    // Setting the bar's value stands for the drag; the command sent below makes the page take it
    // over.
    p->tkbTrackBar->value = 60;
    const size_t ran = App().ran.size();
    Envia(p, "trackBarValueChanged");
    EXPECT_EQ(grupo.campos, std::vector<int>{7});
    EXPECT_EQ(grupo.valores, std::vector<double>{60});
    ASSERT_EQ(App().ran.size(), ran + 1);
    EXPECT_EQ(App().ran.back(), 2439);
    EXPECT_EQ(Porcentaje(p), "60 %");
    // A refusal with a message shows it.
    grupo.refusal = "Out of range";
    grupo.comanda = -1;
    const int pages = engine->pages.Count();
    Envia(p, "trackBarValueChanged");
    EXPECT_EQ(engine->pages.Count(), pages + 1);
    ASSERT_NE(Arriba<TPageMessageBox>(), nullptr);
    EXPECT_STREQ(Arriba<TPageMessageBox>()->message.c_str(), "Out of range");
    EXPECT_EQ(App().ran.size(), ran + 1);
}

TEST_F(Brightness, ANightThemeReadsTheBrightnessAgainAtLoad) {
    engine->skin.theme = "greennight";
    TPageBrightness* p = Abre(30);
    ASSERT_NE(p, nullptr);
    // Under this theme the value read, 30, is also set again on opening, which the plain theme
    // does not do.
    EXPECT_EQ(g_puestos, std::vector<int>{30});
    engine->skin.theme = "green";
    g_puestos.clear();
    Abre(30);
    EXPECT_TRUE(g_puestos.empty());
}

TEST_F(Notices, TheWeatherPageAsksOnLoadAndOnOkAndClosesOnlyOnCancel) {
    App().viewerCalls.clear();
    App().ExecuteCommandById(174);
    TPageWeather* p = Arriba<TPageWeather>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->btnOk->enabled, 0);
    // Counts only the weather requests, as other calls may be recorded in the same list.
    auto pedidas = [] {
        int n = 0;
        for (const auto& c : App().viewerCalls)
            n += c.command == COMANDA_TIEMPO_METEOROLOGICO;
        return n;
    };
    EXPECT_EQ(pedidas(), 1);
    Envia(p, "ok");
    // Opening made the first request and this command the second, while the page stays open for
    // the answer.
    EXPECT_EQ(pedidas(), 2);
    EXPECT_FALSE(p->closing);
    Envia(p, "refreshButtons");
    Envia(p, "load");
    EXPECT_FALSE(p->closing);
    Envia(p, "cancel");
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 0);
}

} // namespace
