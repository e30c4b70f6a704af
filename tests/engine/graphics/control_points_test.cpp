// Tests of the control-point fits: each model on exact data, the fallback chain with its warning,
// the least-squares optimality condition and the exact four-pair projective transform.
#include "graphics/control_points.h"

#include "base/program_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Fits a matrix to pairs of source and destination points, then checks it entry by entry, through
// its residuals or by mapping the points again. The pair count and the mode choose the model: two
// pairs give a similarity in mode 0 and separate axis scales in mode 1, and four give an affine
// matrix in mode 1 and a projective one in mode 2. Degenerate points lead to a simpler model or to
// a return of 0 with the output untouched. The fixture routes warnings through OnWarning into its
// own WarningLog, so tests can also assert that none was raised.
struct WarningLog {
    std::vector<int> codes;
    std::vector<std::string> texts;
};

void OnWarning(void* user, int code, const char* text, int) {
    // The cast holds only because SetUp registers the address of a WarningLog together with this
    // function.
    auto* log = static_cast<WarningLog*>(user);
    log->codes.push_back(code);
    // A std::string must not be built from a null pointer, so a null text is stored as an empty
    // one.
    log->texts.push_back(text ? text : "");
}

double gNow = 1e6;
// Each call a minute later, so that the repeat filter never swallows a warning of these tests.
double SteppingClock() {
    return gNow += 60.0;
}

// The receiver holds a pointer to log_, which dies with the fixture object, so TearDown has to
// unregister it before the next test runs.
class ControlPoints : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetClock(&SteppingClock);
        Warning_Orvandal_SetReceiver(&OnWarning, &log_);
    }
    void TearDown() override {
        Warning_Orvandal_SetReceiver(previous_, nullptr);
        Warning_Orvandal_SetClock(nullptr);
    }
    WarningLog log_;
    TFuncWarningOrvandal previous_ = nullptr;
};

// The first two rows are computed and get a tolerance. The last row must be exactly 0, 0, 1 with
// the flag at 0, since an affine result has nothing to round there.
void ExpectRows(const TMatriz3& m, const double (&want)[2][3], double tol) {
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], want[r][c], tol) << "m[" << r << "][" << c << "]";
    EXPECT_EQ(m.m[2][0], 0.0);
    EXPECT_EQ(m.m[2][1], 0.0);
    EXPECT_EQ(m.m[2][2], 1.0);
    EXPECT_EQ(m.projective, 0);
}

// A matrix no fit would produce, to see that failures leave the output alone.
TMatriz3 Sentinel() {
    TMatriz3 m(42.0);
    // Affine fits end with this flag at 0, so setting it to 1 also reveals a failed fit that
    // touched only the flag.
    m.projective = 1;
    return m;
}

bool SameMatrix(const TMatriz3& a, const TMatriz3& b) {
    return std::memcmp(a.m, b.m, sizeof a.m) == 0 && a.projective == b.projective;
}

TEST_F(ControlPoints, TooFewPairsFitNothing) {
    vector2D s[1] = {vector2D(0, 0)}, d[1] = {vector2D(5, 5)};
    TMatriz3 out = Sentinel();
    EXPECT_EQ(ComputeTransformFromControlPoints(0, s, d, 0, out), 0);
    EXPECT_EQ(ComputeTransformFromControlPoints(1, s, d, 1, out), 0);
    EXPECT_TRUE(SameMatrix(out, Sentinel()));
}

TEST_F(ControlPoints, TwoPairsMode0GiveSimilarity) {
    vector2D s[2] = {vector2D(0, 0), vector2D(1, 0)};
    vector2D d[2] = {vector2D(10, 10), vector2D(10, 12)};
    TMatriz3 out = Sentinel();
    ASSERT_EQ(ComputeTransformFromControlPoints(2, s, d, 0, out), 1);
    // The similarity has the form u = ax - by + c, v = bx + ay + f. Moving one unit along x shifts
    // the destination by (0, 2), so a = 0 and b = 2.
    ExpectRows(out, {{0, -2, 10}, {2, 0, 10}}, 1e-12);
}

TEST_F(ControlPoints, TwoPairsOtherModeGiveAxisScales) {
    vector2D s[2] = {vector2D(0, 0), vector2D(2, 1)};
    vector2D d[2] = {vector2D(0, 0), vector2D(4, 3)};
    TMatriz3 out = Sentinel();
    ASSERT_EQ(ComputeTransformFromControlPoints(2, s, d, 1, out), 1);
    // Each axis is scaled on its own: 4 / 2 = 2 and 3 / 1 = 3.
    ExpectRows(out, {{2, 0, 0}, {0, 3, 0}}, 1e-12);
    // The source pair on the x axis: the similarity instead (4 = 2a, 3 = 2b).
    s[1] = vector2D(2, 0);
    // Without any y extent in the source, the y scale would be 3 / 0, so two separate scales
    // cannot be found.
    ASSERT_EQ(ComputeTransformFromControlPoints(2, s, d, 1, out), 1);
    ExpectRows(out, {{2, -1.5, 0}, {1.5, 2, 0}}, 1e-12);
}

// Two equal source points with different destinations fit neither model, so both modes must give
// up.
TEST_F(ControlPoints, CoincidentPairFailsAndLeavesOutput) {
    vector2D s[2] = {vector2D(3, 3), vector2D(3, 3)};
    vector2D d[2] = {vector2D(0, 0), vector2D(4, 3)};
    for (int mode : {0, 1}) {
        TMatriz3 out = Sentinel();
        EXPECT_EQ(ComputeTransformFromControlPoints(2, s, d, mode, out), 0) << mode;
        EXPECT_TRUE(SameMatrix(out, Sentinel())) << mode;
    }
}

TEST_F(ControlPoints, ThreePairsFitAffineExactly) {
    // u = 2x + 3y + 500000, v = -y + 0.5x + 4000000: projected metres, far from the origin.
    auto f = [](vector2D p) { return vector2D(2 * p.x + 3 * p.y + 500000, 0.5 * p.x - p.y + 4000000); };
    vector2D s[3] = {vector2D(100, 200), vector2D(900, 250), vector2D(300, 700)};
    vector2D d[3] = {f(s[0]), f(s[1]), f(s[2])};
    // Three pairs give six equations for six unknowns, so the fit must reproduce f; the tolerance
    // is wider than elsewhere because the shifts run into the millions.
    TMatriz3 out;
    ASSERT_EQ(ComputeTransformFromControlPoints(3, s, d, 0, out), 1);
    ExpectRows(out, {{2, 3, 500000}, {0.5, -1, 4000000}}, 1e-6);
}

// With every y at 0 the affine y column is undetermined. The similarity still maps the third pair,
// as 2 * 2 + 10 = 14, and with three pairs the fallback raises no warning.
TEST_F(ControlPoints, CollinearTripleFallsBackToTwoPairs) {
    vector2D s[3] = {vector2D(0, 0), vector2D(1, 0), vector2D(2, 0)};
    vector2D d[3] = {vector2D(10, 10), vector2D(10, 12), vector2D(10, 14)};
    TMatriz3 out;
    ASSERT_EQ(ComputeTransformFromControlPoints(3, s, d, 0, out), 1);
    ExpectRows(out, {{0, -2, 10}, {2, 0, 10}}, 1e-12);
    EXPECT_TRUE(log_.codes.empty());
}

TEST_F(ControlPoints, CollinearPairsWarnAndFallBack) {
    vector2D s[5], d[5];
    for (int i = 0; i < 5; ++i) {
        s[i] = vector2D(i, 0);
        d[i] = vector2D(10, 10 + 2 * i);
    }
    TMatriz3 out;
    ASSERT_EQ(ComputeTransformFromControlPoints(5, s, d, 0, out), 1);
    ExpectRows(out, {{0, -2, 10}, {2, 0, 10}}, 1e-12);
    // From the same kind of degenerate line, five pairs must report exactly once, and the text is
    // compared with its trailing space.
    ASSERT_EQ(log_.codes.size(), 1u);
    EXPECT_EQ(log_.codes[0], 37001);
    EXPECT_EQ(log_.texts[0], "Error Calculando Transf. Matrix punts>=4 ");
}

TEST_F(ControlPoints, LeastSquaresResidualIsOrthogonal) {
    // Noisy affine data: at the least-squares optimum the residuals are orthogonal to the
    // columns (x, y, 1) of the design matrix.
    const double noise[6][2] = {{0.3, -0.2}, {-0.1, 0.4}, {0.25, 0.1}, {-0.4, -0.3}, {0.05, 0.2}, {0.1, -0.15}};
    vector2D s[6], d[6];
    for (int i = 0; i < 6; ++i) {
        s[i] = vector2D(1000.0 * (i % 3) + 431000, 700.0 * (i / 3) + 4581000 + 37 * i);
        d[i] = vector2D(0.01 * (s[i].x - 431000) + noise[i][0], -0.02 * (s[i].y - 4581000) + noise[i][1]);
    }
    // With six pairs mode 2 is affine as well; the projective fit is tested with four.
    for (int mode : {0, 1, 2}) {
        TMatriz3 out;
        ASSERT_EQ(ComputeTransformFromControlPoints(6, s, d, mode, out), 1);
        EXPECT_EQ(out.projective, 0);
        double gx[3] = {0, 0, 0}, gy[3] = {0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            vector2D r = out.Transform(s[i]) - d[i];
            // Subtracting the offsets keeps the condition valid, because the shifted columns are
            // combinations of x, y and 1. It also keeps the sums small enough for a tolerance of
            // 1e-6.
            double col[3] = {s[i].x - 431000, s[i].y - 4581000, 1.0};
            for (int k = 0; k < 3; ++k) {
                gx[k] += r.x * col[k];
                gy[k] += r.y * col[k];
            }
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(gx[k], 0.0, 1e-6) << mode << " " << k;
            EXPECT_NEAR(gy[k], 0.0, 1e-6) << mode << " " << k;
        }
    }
    EXPECT_TRUE(log_.codes.empty());
}

TEST_F(ControlPoints, FourPairsOtherModesAreAffine) {
    auto f = [](vector2D p) { return vector2D(-p.x + 0.5 * p.y + 7, 2 * p.x + p.y - 3); };
    vector2D s[4] = {vector2D(0, 0), vector2D(10, 0), vector2D(12, 9), vector2D(-1, 8)};
    vector2D d[4] = {f(s[0]), f(s[1]), f(s[2]), f(s[3])};
    TMatriz3 out;
    ASSERT_EQ(ComputeTransformFromControlPoints(4, s, d, 1, out), 1);
    ExpectRows(out, {{-1, 0.5, 7}, {2, 1, -3}}, 1e-9);
}

// Four pairs give eight equations for the eight unknowns left once m[2][2] is fixed at 1, so each
// corner must land on its destination.
TEST_F(ControlPoints, FourPairsMode2FitProjectiveExactly) {
    struct Case {
        vector2D s[4], d[4];
        double tolerance;
    } cases[] = {
        // A trapezoid onto a square.
        {{vector2D(0, 0), vector2D(10, 0), vector2D(8, 5), vector2D(2, 5)},
         {vector2D(0, 0), vector2D(100, 0), vector2D(100, 100), vector2D(0, 100)},
         1e-9},
        // Projected metres onto the pixels of a map image: the unscaled system with the
        // decomposition's relative tolerance of 1e-8 leaves well under a thousandth of a pixel.
        {{vector2D(431250.5, 4581700.25), vector2D(436020, 4581500), vector2D(436400, 4577800),
          vector2D(431000, 4578100)},
         {vector2D(0, 0), vector2D(2048, 0), vector2D(2048, 1536), vector2D(0, 1536)},
         1e-3},
    };
    for (const Case& c : cases) {
        TMatriz3 out;
        ASSERT_EQ(ComputeTransformFromControlPoints(4, c.s, c.d, 2, out), 1);
        EXPECT_EQ(out.projective, 1);
        EXPECT_DOUBLE_EQ(out.m[2][2], 1.0);
        for (int i = 0; i < 4; ++i) {
            vector2D p = out.Transform(c.s[i]);
            EXPECT_NEAR(p.x, c.d[i].x, c.tolerance) << i;
            EXPECT_NEAR(p.y, c.d[i].y, c.tolerance) << i;
        }
    }
}

TEST_F(ControlPoints, ProjectiveTakesDestinationsAsWholeNumbers) {
    vector2D s[4] = {vector2D(0, 0), vector2D(10, 0), vector2D(10, 10), vector2D(0, 10)};
    vector2D d[4] = {vector2D(0.9, 0.9), vector2D(100.7, 0.2), vector2D(100.5, 100.99), vector2D(-0.5, 100.1)};
    TMatriz3 out;
    ASSERT_EQ(ComputeTransformFromControlPoints(4, s, d, 2, out), 1);
    // The destination (100.5, 100.99) is expected at (100, 100); rounding to nearest would make
    // the second value 101.
    vector2D p = out.Transform(s[2]);
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_NEAR(p.y, 100.0, 1e-9);
    // -0.5 becomes 0, so the cut is towards zero; flooring would give -1.
    p = out.Transform(s[3]);
    EXPECT_NEAR(p.x, 0.0, 1e-9);
}

} // namespace
