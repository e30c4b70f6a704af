// The loading page over a monitor of the test's: what each monitor position shows, the cancel, the bar cut
// to its maximum, the modal wait that ends with the operation, the update and close requests, the skin's
// name as the title, a monitor freed under the page, and lying positions and percentages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/elements/progress_bar.h"
#include "base/progress_monitor.h"
#include "notice_fixture.h"

namespace {

using namespace noticetest;

// Values of the mode argument: kModal returns only when the operation has ended, kPagina opens the
// page and returns at once, and the other two act on a page already open.
constexpr int kModal = 0, kPagina = 1, kActualiza = 2, kCierra = 3;

class Loading : public Notices {
protected:
    // Takes the page from the top of the stack after the call, so it suits kPagina; after kModal
    // the page is already gone.
    TPageLoading* Abre(TMonitorProc* monitor, const char* title = "Maps", int mode = kPagina) {
        App().ShowLoadingProgress(monitor, "Opening the maps", title, nullptr, mode, false);
        return Arriba<TPageLoading>();
    }
};

TEST_F(Loading, EachMonitorPositionShowsItsControls) {
    // Negative positions are states rather than progress: -1 shows neither control and -2 only the
    // cancel button. A real position such as 3 shows both.
    struct Caso {
        int64_t done;
        bool bar, cancel;
    } casos[] = {{-1, false, false}, {-2, false, true}, {3, true, true}};
    for (const Caso& c : casos) {
        TMonitorProc m;
        m.done = c.done;
        TPageLoading* p = Abre(&m);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Visible(p->pgbProgressBar), c.bar) << c.done;
        EXPECT_EQ(Visible(p->btnCancel), c.cancel) << c.done;
        EXPECT_EQ(Visible(p->usercontrolBottomBar), c.cancel) << c.done;
        // The page is closed while its monitor, a local of this loop, still exists.
        App().ShowLoadingProgress(&m, nullptr, nullptr, nullptr, kCierra, false);
        Tick();
        EXPECT_FALSE(EnPila(p));
    }
}

TEST_F(Loading, CancelStopsTheMonitorAndStaysHidden) {
    TMonitorProc m;
    m.done = -2;
    TPageLoading* p = Abre(&m);
    ASSERT_NE(p, nullptr);
    // The second press of a held button is no cancel.
    TPDAUIEngineCommand segunda(nullptr, "cancel", 1, 0);
    p->OnCommand(segunda);
    EXPECT_FALSE(m.HayStop());
    Envia(p, "cancel");
    EXPECT_TRUE(m.HayStop());
    EXPECT_FALSE(Visible(p->btnCancel));
    Tick();
    // A position of 5 would normally show the bar and the cancel button, but after a cancel only
    // the bar comes back.
    m.done = 5;
    Tick();
    EXPECT_TRUE(EnPila(p));
    EXPECT_FALSE(Visible(p->btnCancel));
    EXPECT_TRUE(Visible(p->pgbProgressBar));
}

TEST_F(Loading, APercentageAboveTheMaximumFillsTheBar) {
    TMonitorProc m;
    m.Start(10);
    // 50 steps out of 10 would be 500 %, so the bar stops at its maximum. With 4 out of 10 it
    // shows 40.
    m.done = 50;
    TPageLoading* p = Abre(&m);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pgbProgressBar->value, p->pgbProgressBar->maximumValue);
    m.done = 4;
    App().ShowLoadingProgress(&m, nullptr, nullptr, nullptr, kActualiza, false);
    EXPECT_EQ(p->pgbProgressBar->value, 40);
    m.texto = "  Reading tiles\t";
    App().ShowLoadingProgress(&m, nullptr, nullptr, nullptr, kActualiza, false);
    // The monitor's text loses the blanks and the tab around it before it is shown.
    EXPECT_STREQ(p->lblMessageVariable->label.c_str(), "Reading tiles");
    EXPECT_TRUE(Visible(p->boxMessageVariable));
}

TEST_F(Loading, TheBarTakesNoNumberAsZero) {
    // These have to be settled before the conversion to int: converting NaN or a double outside
    // the int range is undefined behaviour in C++.
    EXPECT_EQ(TPageLoading::ValorBarra(std::nan(""), 100), 0);
    EXPECT_EQ(TPageLoading::ValorBarra(std::numeric_limits<double>::infinity(), 100), 100);
    EXPECT_EQ(TPageLoading::ValorBarra(-5, 100), 0);
    EXPECT_EQ(TPageLoading::ValorBarra(1e300, 100), 100);
    TMonitorProc m;
    m.Start(3);
    // Multiplying 2^62 by 100 would overflow 64 bits, so the percentage can't be worked out in
    // whole numbers of that size.
    m.done = int64_t(1) << 62;
    TPageLoading* p = Abre(&m);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pgbProgressBar->value, 100);
}

TEST_F(Loading, AWaitClosesWithinASecondOfTheOperationsEnd) {
    TMonitorProc m;
    m.done = -1;
    int64_t fin = 0;
    // The modal call below does not return while the operation runs, so the end has to come from
    // inside its loop.
    engine->onLoop = [&] {
        m.finished = 1;
        fin = engine->now;
    };
    const int before = engine->pages.Count();
    EXPECT_EQ(App().ShowLoadingProgress(&m, "Routing", "Route", nullptr, kModal, false), 1);
    // The hook refers to locals of this test and must not outlive them.
    engine->onLoop = nullptr;
    EXPECT_EQ(engine->pages.Count(), before);
    EXPECT_LE(engine->now - fin, 1000 + 250);
}

TEST_F(Loading, UpdateRefreshesAndCloseCloses) {
    TMonitorProc m;
    m.Start(100);
    m.done = 10;
    TPageLoading* p = Abre(&m);
    ASSERT_NE(p, nullptr);
    m.done = 70;
    // The new position reaches the bar through this request: 70 of 100 gives 70.
    App().ShowLoadingProgress(&m, nullptr, nullptr, nullptr, kActualiza, false);
    EXPECT_EQ(p->pgbProgressBar->value, 70);
    App().ShowLoadingProgress(&m, nullptr, nullptr, nullptr, kCierra, false);
    EXPECT_FALSE(EnPila(p));
}

TEST_F(Loading, NoTitleGivesTheSkinsName) {
    engine->skin.productName = "OrvanDuvari";
    TMonitorProc m;
    TPageLoading* p = Abre(&m, "");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->lblTitle->label.c_str(), "OrvanDuvari");
    EXPECT_STREQ(p->lblMessage->label.c_str(), "Opening the maps");
}

TEST_F(Loading, AMonitorFreedRightAfterItsOperationLeavesThePageSafe) {
    auto m = std::make_unique<TMonitorProc>();
    m->done = -2;
    TPageLoading* p = Abre(m.get());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Visible(p->btnCancel));
    // The operation ends and its monitor is destroyed before the page gets another tick, so the
    // page can only learn of it through its watch.
    m->finished = 1;
    m.reset();
    Tick();
    ASSERT_TRUE(EnPila(p));
    EXPECT_FALSE(Visible(p->btnCancel));
    EXPECT_FALSE(Visible(p->pgbProgressBar));
    // With the monitor gone there is nothing to cancel or to read, and neither request makes the
    // page close.
    Envia(p, "cancel");
    App().ShowLoadingProgress(nullptr, nullptr, nullptr, nullptr, kActualiza, false);
    EXPECT_FALSE(p->closing);
}

TEST(MonitorWatch, AWatchReadsWhileTheMonitorLivesAndNothingAfter) {
    TVigiaMonitor vigia;
    TLecturaMonitor lectura;
    EXPECT_FALSE(vigia.Lee(lectura));
    {
        TMonitorProc m;
        m.Start(4);
        m.done = 1;
        // The watch is declared outside this block, so it outlives the monitor it is given here.
        vigia = TVigiaMonitor(&m);
        TVigiaMonitor otra(&m);
        ASSERT_TRUE(vigia.Lee(lectura));
        EXPECT_EQ(lectura.posicion, 1);
        EXPECT_FLOAT_EQ(lectura.porcentaje, 25.0f);
        // Both watches look at one monitor: the stop asked through the second is seen on the
        // monitor itself.
        EXPECT_TRUE(otra.Cancela());
        EXPECT_TRUE(m.HayStop());
    }
    EXPECT_FALSE(vigia.Vivo());
    EXPECT_FALSE(vigia.Lee(lectura));
    EXPECT_FALSE(vigia.Cancela());
}

} // namespace
