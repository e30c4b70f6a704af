// The time budget of drawing passes, stated with an injected millisecond tick (never by sleeping): the
// step that would start past the budget is refused, each level halves the budget, a new level starts
// afresh, and a wrap of the tick inside a step costs only the time that passed.
#include "model/elements/time_budget.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "base/time_values.h"

namespace {

uint32_t g_tick = 0;
uint32_t Tick() {
    return g_tick;
}

class TimeBudget : public ::testing::Test {
protected:
    void SetUp() override { GetTickCountAdv_SetSource(&Tick); }
    void TearDown() override { GetTickCountAdv_SetSource(nullptr); }

    // One step of ms milliseconds; false when the budget refused it.
    bool Paso(TTimeBudget& b, uint32_t ms) {
        if (!b.Start()) return false;
        g_tick += ms;
        b.Stop();
        return true;
    }
};

TEST_F(TimeBudget, EachLevelRefusesTheStepThatWouldStartPastItsBudget) {
    // The budget of levels 0 to 7 and beyond: 100 ms halved by each level, 0 from level 7.
    const uint32_t presupuesto[] = {100, 50, 25, 12, 6, 3, 1, 0, 0};
    for (int nivel = 0; nivel < 9; ++nivel) {
        for (uint32_t inicio : {1000u, 0xFFFFFFF0u}) { // also across the wrap of the tick
            g_tick = inicio;
            TTimeBudget b;
            b.Reset();
            b.SetLevel(nivel);
            EXPECT_EQ(b.Presupuesto(), presupuesto[nivel]);
            // Exactly the budget spent: still allowed.
            if (presupuesto[nivel] > 0) {
                ASSERT_TRUE(Paso(b, presupuesto[nivel])) << nivel;
                EXPECT_FALSE(b.pasado);
            }
            // One millisecond more: the next step is refused and the pass marked cut short.
            ASSERT_TRUE(Paso(b, 1)) << nivel;
            EXPECT_FALSE(b.Start()) << nivel;
            EXPECT_TRUE(b.pasado);
            EXPECT_EQ(b.gastado, presupuesto[nivel] + 1) << nivel;
            EXPECT_EQ(b.pasos, presupuesto[nivel] > 0 ? 2 : 1);
        }
    }
}

TEST_F(TimeBudget, LevelZeroRefusesTheStepAfter101Milliseconds) {
    g_tick = 5;
    TTimeBudget b;
    b.Reset();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(Paso(b, 10));
    ASSERT_TRUE(Paso(b, 1)); // 101 ms spent
    EXPECT_FALSE(b.Start());
    EXPECT_TRUE(b.pasado);
}

TEST_F(TimeBudget, ANewLevelStartsAfreshButStaysCutShortUntilTheReset) {
    g_tick = 0;
    TTimeBudget b;
    b.Reset();
    ASSERT_TRUE(Paso(b, 150));
    EXPECT_FALSE(b.Start());
    b.SetLevel(1);
    EXPECT_EQ(b.gastado, 0u);
    EXPECT_TRUE(b.pasado);
    EXPECT_EQ(b.pasos, 1);
    EXPECT_TRUE(Paso(b, 20));
    // The same level again changes nothing.
    b.SetLevel(1);
    EXPECT_EQ(b.gastado, 20u);
    // Negative levels count as level 0.
    b.SetLevel(-3);
    EXPECT_EQ(b.nivel, 0);
    EXPECT_EQ(b.Presupuesto(), 100u);
    b.Reset();
    EXPECT_FALSE(b.pasado);
    EXPECT_EQ(b.pasos, 0);
    EXPECT_EQ(b.gastado, 0u);
    EXPECT_EQ(b.nivel, 0);
}

} // namespace
