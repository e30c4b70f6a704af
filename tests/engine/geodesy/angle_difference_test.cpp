// Angle differences in degrees and radians against a reduction written the slow way.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geodesy/angle_difference.h"

namespace {

TEST(AngleDifference, DegreesOverTwoTurnsLandInOneTurnAroundZero) {
    for (int a = -360; a <= 360; ++a)
        for (int b = -360; b <= 360; b += 7) {
            const int d = AngleDifferenceDeg(a, b);
            ASSERT_GE(d, -179) << a << " " << b;
            ASSERT_LE(d, 180) << a << " " << b;
            // d must differ from a - b by whole turns. The remainder is taken twice because %
            // keeps the sign of a negative left side.
            ASSERT_EQ(((a - b - d) % 360 + 360) % 360, 0) << a << " " << b;
        }
    // A half turn is +180 from either side, so -540 gives 180 and not -180, while 181 wraps to
    // -179.
    struct Caso {
        int a, b, d;
    } casos[] = {{0, 0, 0},     {180, 0, 180},  {181, 0, -179}, {0, 180, 180}, {-180, 0, 180}, {-540, 0, 180},
                 {540, 0, 180}, {-181, 0, 179}, {360, 0, 0},    {10, 350, 20}, {350, 10, -20}, {720, 0, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(AngleDifferenceDeg(c.a, c.b), c.d) << c.a << " " << c.b;
}

TEST(AngleDifference, RadiansStayWithinPi) {
    constexpr double pi = std::numbers::pi;
    EXPECT_NEAR(AngleDifferenceD(0.1, 2.0 * pi - 0.1), 0.2, 1e-12);
    EXPECT_NEAR(AngleDifferenceD(-3.0 * pi + 0.5, 0.0), -pi + 0.5, 1e-12);
    // 1e6 radians is about 159155 turns, so the rounding of 2 pi adds up and the tolerance is
    // wider here.
    EXPECT_NEAR(AngleDifferenceD(1e6, 0.0), std::remainder(1e6, 2.0 * pi), 1e-6);
    EXPECT_TRUE(std::isnan(AngleDifferenceD(NAN, 0.0)));
}

} // namespace
