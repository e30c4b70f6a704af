// Tests of the vector library: integer roots and logarithms, rounding, angles, segment geometry,
// the 3x3/4x4 matrices with their inverses, the fixed-point matrix and the rectangle mappings.
#include "graphics/matrix.h"
#include "graphics/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Small tables of exact cases check single functions, while loops check properties that must hold
// for many inputs, such as a matrix times its inverse giving the unit matrix. Outputs are filled
// with marks such as 9 or 99 before a call, to show whether a failing call leaves them alone.
// Random matrices come from generators with fixed seeds, so a failure repeats. Comparisons are
// exact where the result can be represented and use a tolerance where trigonometry or division
// brings in rounding.
TEST(IntegerMath, Logarithms) {
    struct Case {
        int32_t n;
        int log2, exact;
    } cases[] = {{0, -1, 0},   {1, 0, 0},  {2, 1, 1},          {3, 1, 0},        {1024, 10, 10},
                 {1000, 9, 0}, {-8, 0, 0}, {INT32_MAX, 30, 0}, {1 << 30, 30, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(IntLog2(c.n), c.log2) << c.n;
        EXPECT_EQ(IntLog2Exact(c.n), c.exact) << c.n;
    }
}

TEST(IntegerMath, SquareRootsFloorAndRoundHalfUp) {
    EXPECT_EQ(IntSqrt(0), 0);
    EXPECT_EQ(IntSqrt(15), 3);
    EXPECT_EQ(IntSqrt(16), 4);
    // The root of 2 is 1.41 and rounds to 1, while that of 3 is 1.73 and rounds to 2.
    EXPECT_EQ(IntSqrtRound(2), 1);
    EXPECT_EQ(IntSqrtRound(3), 2);
    EXPECT_EQ(IntSqrtRound(0), 0);
    EXPECT_EQ(IntSqrt(INT32_MAX), 46340);
    // The true root is about 46340.95, yet the result stays at 46340: at the top of the range the
    // rounded root equals the floor. The 64-bit pair below behaves in the same way.
    EXPECT_EQ(IntSqrtRound(INT32_MAX), 46340);
    EXPECT_EQ(IntSqrt64(INT64_MAX), 3037000499LL);
    EXPECT_EQ(IntSqrt64Round(INT64_MAX), 3037000499LL);
    // Against the exact definitions over a range that covers every rounding boundary.
    for (int32_t n = 1; n < 200000; ++n) {
        int32_t r = IntSqrt(n);
        ASSERT_TRUE(int64_t(r) * r <= n && int64_t(r + 1) * (r + 1) > n) << n;
        // Nearest with halves up: r + 1 when n >= (r + 0.5)^2, i.e. 4n >= (2r + 1)^2.
        int32_t want = (4LL * n >= int64_t(2 * r + 1) * (2 * r + 1)) ? r + 1 : r;
        // For n = 3 the floor is 1 and 12 >= 9 gives 2; for n = 2, 8 < 9 keeps 1.
        ASSERT_EQ(IntSqrtRound(n), want) << n;
        ASSERT_EQ(IntSqrt64Round(n), want) << n;
    }
}

TEST(Rounding, TiesGoDownAndNudgeKeepsWholes) {
    // A tie goes to the lower whole number, so 2.5 gives 2 and -2.5 gives -3. std::round would
    // give 3 for the first, so the two cannot be exchanged.
    struct Case {
        double x;
        int32_t want;
    } cases[] = {{2.5, 2}, {-2.5, -3}, {2.9999999, 3}, {2.4, 2}, {2.6, 3}, {-0.4, 0}, {-0.6, -1}, {0.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.want) << c.x;
    EXPECT_EQ(RoundNearest(2.5), 2.0);
    EXPECT_EQ(RoundNearest(-2.5), -3.0);
    EXPECT_TRUE(IsNearlyWhole(3.0001, 0.001));
    EXPECT_FALSE(IsNearlyWhole(3.01, 0.001));
}

TEST(Angles, Normalisation) {
    EXPECT_NEAR(NormalizeAngle2Pi(-0.5), 2 * kPi - 0.5, 1e-12);
    // A full turn is not folded to 0: the range includes both of its ends.
    EXPECT_EQ(NormalizeAngle2Pi(2 * kPi), 2 * kPi);
    EXPECT_NEAR(NormalizeAngle2Pi(7.0), 7.0 - 2 * kPi, 1e-12);
    // 4.0 lies beyond pi, so one turn is taken off, leaving about -2.28.
    EXPECT_NEAR(NormalizeAnglePi(4.0f), float(4.0 - 2 * kPi), 1e-6);
    EXPECT_NEAR(NormalizeAnglePi(-4.0f), float(-4.0 + 2 * kPi), 1e-6);
}

TEST(Vector2D, BasicsAndFailures) {
    vector2D d;
    // A default vector is (-1, -1), not the origin, so code that sums into one has to set it
    // first.
    EXPECT_EQ(d.x, -1.0);
    EXPECT_EQ(d.y, -1.0);
    vector2D z(0, 0);
    // A vector of length zero has no direction: the call reports false and leaves it unchanged.
    EXPECT_FALSE(z.Normalize());
    EXPECT_EQ(z, vector2D(0, 0));
    vector2D v(3, 4);
    EXPECT_TRUE(v.Normalize());
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    // The result (y, -x) is the vector turned a quarter clockwise when y points up.
    EXPECT_EQ(vector2D(1, 2).Perpendicular(), vector2D(2, -1));
    EXPECT_EQ(vector2D::Cross(vector2D(1, 0), vector2D(0, 1)), 1.0);
    double len = 9, ang = 9;
    // A length near 1.4e-6 counts as zero, and the angle is then set to 0 as well instead of
    // coming from noise.
    vector2D(1e-6, -1e-6).ToPolar(len, ang);
    EXPECT_EQ(len, 0.0);
    EXPECT_EQ(ang, 0.0);
    vector2D(0, 2).ToPolar(len, ang);
    EXPECT_DOUBLE_EQ(len, 2.0);
    EXPECT_DOUBLE_EQ(ang, kPi / 2);
    vector2D w(3, 4);
    // The length 5 becomes 10, so both parts double and y goes from 4 to 8.
    EXPECT_TRUE(w.SetLength(10));
    EXPECT_DOUBLE_EQ(w.y, 8.0);
    EXPECT_FLOAT_EQ(DistanceSquaredF(vector2Df(0, 0), vector2Df(3, 4)), 25.0f);
}

TEST(Vector3D, NormalizeAndPerpendicular) {
    vector3D z(0, 0, 0);
    EXPECT_FALSE(z.Normalize());
    EXPECT_EQ(z, vector3D(0, 0, 0));
    // The usual result is (y, -x, 0). For a vector along z that would be zero, so the next case
    // uses x and z instead; its -0.0 compares equal to 0.
    EXPECT_EQ(vector3D::Perpendicular(vector3D(1, 2, 3)), vector3D(2, -1, 0));
    EXPECT_EQ(vector3D::Perpendicular(vector3D(0, 0, 3)), vector3D(3, 0, -0.0));
    EXPECT_EQ(vector3D::Perpendicular(vector3D(0, 0, 0)), vector3D(0, 0, 0));
    EXPECT_EQ(vector3D::Cross(vector3D(1, 0, 0), vector3D(0, 1, 0)), vector3D(0, 0, 1));
    // The heights 5 and -5 are ignored, which leaves the 3-4-5 triangle in the plane.
    EXPECT_DOUBLE_EQ(vector3D::Distance2D(vector3D(0, 0, 5), vector3D(3, 4, -5)), 5.0);
}

TEST(Segments, IsLeftOfLine) {
    TLine2D l(vector2D(0, 0), vector2D(1, 0));
    EXPECT_TRUE(l.IsLeft(vector2D(0, 1)));
    EXPECT_FALSE(l.IsLeft(vector2D(0, -1)));
    // A point on the line itself is not to its left.
    EXPECT_FALSE(l.IsLeft(vector2D(5, 0)));
}

TEST(Segments, PerpendicularDistance) {
    vector2D a(0, 0), b(10, 0), foot(99, 99);
    EXPECT_DOUBLE_EQ(PerpendicularDistanceToSegment(vector2D(4, 3), a, b, &foot), 3.0);
    EXPECT_NEAR(foot.x, 4.0, 1e-12);
    EXPECT_NEAR(foot.y, 0.0, 1e-12);
    // The foot would be at x = 12, past the end at 10. The value -1 cannot be a distance, so
    // callers must test for it before comparing distances. The foot pointer may be null.
    EXPECT_EQ(PerpendicularDistanceToSegment(vector2D(12, 3), a, b, nullptr), -1.0);
    // On the segment's line between its ends: 0 and the point itself.
    foot = vector2D(99, 99);
    EXPECT_EQ(PerpendicularDistanceToSegment(vector2D(4, 0), a, b, &foot), 0.0);
    EXPECT_EQ(foot, vector2D(4, 0));
    // On the line beyond an end: -1 and the foot left alone.
    foot = vector2D(99, 99);
    EXPECT_EQ(PerpendicularDistanceToSegment(vector2D(14, 0), a, b, &foot), -1.0);
    EXPECT_EQ(foot, vector2D(99, 99));
    // A segment of length 0: the distance to its end.
    EXPECT_DOUBLE_EQ(PerpendicularDistanceToSegment(vector2D(3, 4), a, a, &foot), 5.0);
    EXPECT_EQ(foot, a);
    EXPECT_DOUBLE_EQ(TLine2D(a, a).Distance(vector2D(3, 4), nullptr), 5.0);
}

TEST(Segments, PointPosition) {
    vector2D a(0, 0), b(10, 0);
    // The middle argument is the point under test. The result is 1 between the ends, 0 outside and
    // 2 at an end; a tolerance of 1.0 makes a point 0.5 away count as the end.
    EXPECT_EQ(SegmentPointPosition(a, vector2D(5, 0), b, 0), 1);
    EXPECT_EQ(SegmentPointPosition(a, vector2D(15, 0), b, 0), 0);
    EXPECT_EQ(SegmentPointPosition(a, vector2D(0, 0), b, 0), 2);
    EXPECT_EQ(SegmentPointPosition(a, vector2D(0.5, 0), b, 1.0), 2);
    // Short segments in degrees get fine tolerances.
    EXPECT_EQ(SegmentPointPosition(vector2D(0, 0), vector2D(1e-5, 0), vector2D(1e-4, 0), 0), 1);
}

TEST(Shapes, AxisAlignmentAndTriangles) {
    EXPECT_TRUE(IsNearlyAxisAligned(vector2D(0, 0), vector2D(2, 0)));
    // Two equal points count as aligned, although they have no direction.
    EXPECT_TRUE(IsNearlyAxisAligned(vector2D(1, 1), vector2D(1, 1)));
    EXPECT_FALSE(IsNearlyAxisAligned(vector2D(0, 0), vector2D(2, 1)));
    EXPECT_TRUE(IsWellShapedTriangle(vector2D(0, 0), vector2D(1, 0), vector2D(0, 1)));
    // Three points on one line and, in the next case, a repeated corner both enclose no area and
    // are rejected.
    EXPECT_FALSE(IsWellShapedTriangle(vector2D(0, 0), vector2D(1, 0), vector2D(2, 0)));
    EXPECT_FALSE(IsWellShapedTriangle(vector2D(0, 0), vector2D(0, 0), vector2D(2, 1)));
}

TEST(Lines, SlopeInterceptForms) {
    struct Case {
        double x1, y1, x2, y2, m, b;
    } cases[] = {
        {0, 0, 10, 0, 0, 0}, {0, 1, 2, 5, 2, 1},         {3, 7, 3, 20, 0, 0}, // vertical: no slope form
        {0, 5, 10, 5, 0, 5}, {0, 0, 0.001, 0.001, 1, 0},
    };
    for (const Case& c : cases) {
        TLineaRecta l;
        // The mark shows that the vertical case writes zeros. Slope 0 and intercept 0 also
        // describe the x axis, so a caller must recognise equal x values itself.
        l.m = l.b = 99;
        // Both x values come before both y values. For the points (0, 1) and (2, 5) the slope is
        // (5 - 1) / (2 - 0) = 2 and the intercept 1.
        LineFromTwoPoints(l, c.x1, c.x2, c.y1, c.y2);
        EXPECT_NEAR(l.m, c.m, 1e-12) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_NEAR(l.b, c.b, 1e-12) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    TLineaRectaFixed f;
    LineFromTwoPointsFixed(f, 0, 2, 1, 5);
    // The slope has 20 fraction bits, while the intercept is a plain whole number.
    EXPECT_EQ(f.k, 20);
    EXPECT_EQ(f.slope, int64_t(2) << 20);
    EXPECT_EQ(f.intercept, 1);
    LineFromTwoPointsFixed(f, -4, 4, 0, -2);
    // The slope is -2 / 8 = -1/4, and a quarter of 1 << 20 is 1 << 18. From (-4, 0) four steps to
    // x = 0 lower y by 1, which gives the intercept.
    EXPECT_EQ(f.slope, -(int64_t(1) << 18));
    EXPECT_EQ(f.intercept, -1);
    LineFromTwoPointsFixed(f, 3, 3, 0, 9);
    EXPECT_EQ(f.slope, 0);
    EXPECT_EQ(f.intercept, 0);
}

TEST(BitArrays, FromHex) {
    BitArray a;
    ASSERT_TRUE(BitArray_FromHex(a, "0aff"));
    EXPECT_EQ(a.bitCount, 16);
    EXPECT_EQ(a.bytes[0], 0x0a);
    EXPECT_EQ(a.bytes[1], 0xff);
    // Bits are numbered from the lowest of each byte: 0x0a is 00001010 in binary, so bit 1 is set
    // and bit 0 is not.
    EXPECT_TRUE(a.Get(1));
    EXPECT_FALSE(a.Get(0));
    // Two digits make a byte, so an odd number of digits is refused, as is a character outside 0
    // to f. The array keeps its earlier 16 bits in both cases.
    EXPECT_FALSE(BitArray_FromHex(a, "0af"));
    EXPECT_FALSE(BitArray_FromHex(a, "0g"));
    EXPECT_EQ(a.bitCount, 16);
    EXPECT_EQ(a.bytes[1], 0xff);
    ASSERT_TRUE(BitArray_FromHex(a, ""));
    EXPECT_EQ(a.bitCount, 0);
    TArray8 ok(4);
    EXPECT_EQ(ok.count, 4);
    // A size this large gives an empty array with a null pointer, so callers check count before
    // using items.
    TArray8 huge(INT32_MAX);
    EXPECT_EQ(huge.count, 0);
    EXPECT_EQ(huge.items, nullptr);
}

// ---- Matrices

void Fill3(TMatriz3& m, std::mt19937& rng) {
    // Fills the nine elements and leaves the projective flag as it was. The generator comes in by
    // reference, so successive calls give different matrices.
    std::uniform_real_distribution<double> u(-10, 10);
    for (auto& row : m.m)
        for (double& e : row)
            e = u(rng);
}

TEST(Matrix3, ProductFlagRules) {
    TMatriz3 affine = TMatriz3::Translation(vector2D(1, 2));
    TMatriz3 proj;
    proj.projective = 1;
    proj.m[2][0] = 0.5;
    TMatriz3 out;
    // The destination is the middle argument. A projective factor makes the product projective, a
    // difference clears the flag, and scaling by a number takes it over from the source.
    TMatriz3::Multiply(affine, out, proj);
    EXPECT_TRUE(out.projective);
    TMatriz3::Subtract(affine, out, proj);
    EXPECT_FALSE(out.projective);
    TMatriz3::MultiplyScalar(proj, out, 2.0);
    EXPECT_TRUE(out.projective);
    EXPECT_EQ(out.m[2][0], 1.0);
}

TEST(Matrix3, TransformsAndComposition) {
    // The factor multiplied in last acts first: (1, 0) turns to (0, 1) and is then moved to (10,
    // 1). The opposite order would turn the translation too.
    TMatriz3 m = TMatriz3::Translation(vector2D(10, 0));
    m *= TMatriz3::Rotation(kPi / 2);
    vector2D p = m.Transform(vector2D(1, 0));
    EXPECT_NEAR(p.x, 10.0, 1e-12);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    TMatriz3 pr;
    // The lower right element makes the divisor 2, so (4, 6) becomes (2, 3).
    pr.m[2][2] = 2.0;
    pr.projective = 1;
    EXPECT_EQ(pr.Transform(vector2D(4, 6)), vector2D(2, 3));
    pr.projective = 0;
    // The flag decides, not the elements: with it at 0 the point is not divided although the
    // element is still 2.
    EXPECT_EQ(pr.TransformProjective(vector2D(4, 6)), vector2D(4, 6));
    // The number fills the first two diagonal places, and the third stays 1, so the 5 passes
    // through unscaled.
    EXPECT_EQ(TMatriz3(3.0) * vector3D(1, 2, 5), vector3D(3, 6, 5));
}

TEST(Matrix3, InverseRoundTripAndSingular) {
    std::mt19937 rng(7);
    for (int i = 0; i < 50; ++i) {
        TMatriz3 a, inv, prod;
        Fill3(a, rng);
        // A fatal check is needed, since the product below means nothing without an inverse.
        ASSERT_TRUE(a.Inverse(inv));
        TMatriz3::Multiply(a, prod, inv);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(prod.m[r][c], r == c ? 1.0 : 0.0, 1e-9);
    }
    TMatriz3 singular;
    // The second row is twice the first, so the determinant is zero and there is no inverse.
    singular.SetRow(0, vector3D(1, 2, 3));
    singular.SetRow(1, vector3D(2, 4, 6));
    singular.SetRow(2, vector3D(0, 1, 1));
    // Values unlike a unit matrix, with the flag set, make any write by the failing call visible
    // in the comparison.
    TMatriz3 out(7.0);
    out.projective = 1;
    TMatriz3 before = out;
    EXPECT_FALSE(singular.Inverse(out));
    EXPECT_EQ(std::memcmp(out.m, before.m, sizeof out.m), 0);
    EXPECT_EQ(out.projective, 1);
    // The inverse keeps the destination's flag.
    EXPECT_TRUE(TMatriz3(2.0).Inverse(out));
    EXPECT_EQ(out.m[0][0], 0.5);
    EXPECT_EQ(out.projective, 1);
}

TEST(Matrix4, InverseRoundTripAndSingular) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int i = 0; i < 50; ++i) {
        TMatriz4 a, inv, prod;
        for (auto& row : a.m)
            for (double& e : row)
                e = u(rng);
        ASSERT_TRUE(a.Inverse(inv));
        TMatriz4::Multiply(a, prod, inv);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(prod.m[r][c], r == c ? 1.0 : 0.0, 1e-9);
    }
    TMatriz4 singular;
    // The last row repeats the first row of a unit matrix, and two equal rows leave no inverse.
    singular.SetRow(3, 1, 0, 0, 0);
    TMatriz4 out(5.0), before(5.0);
    EXPECT_FALSE(singular.Inverse(out));
    EXPECT_EQ(std::memcmp(out.m, before.m, sizeof out.m), 0);
}

TEST(Matrix4, RotationsAndLayout) {
    // Axis 2 is z, and a positive quarter turn takes x to y. Axis 0 below takes y to z in the same
    // sense.
    TMatriz4 rz = TMatriz4::RotationAxis(2, kPi / 2);
    vector3D p = rz * vector3D(1, 0, 0);
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    TMatriz4 ru = TMatriz4::Rotation(vector3D(0, 0, 1), kPi / 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(ru.m[r][c], rz.m[r][c], 1e-15);
    TMatriz4 rx = TMatriz4::RotationAxis(0, kPi / 2);
    p = rx * vector3D(0, 1, 0);
    EXPECT_NEAR(p.z, 1.0, 1e-12);
    // About the vertical line through (1, 1, 0): (2, 1, 5) goes to (1, 2, 5).
    TMatriz4 rl = TMatriz4::RotationAroundLine(vector3D(1, 1, 0), vector3D(1, 1, 3), kPi / 2);
    p = rl * vector3D(2, 1, 5);
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    EXPECT_NEAR(p.z, 5.0, 1e-12);
    TMatriz4 t = TMatriz4::Translation(vector3D(7, 8, 9));
    float f[16];
    TMatriz4AFloats(t, f);
    // The floats are laid out column by column, the order OpenGL reads, so the translation from
    // the fourth column lands at 12, 13 and 14.
    EXPECT_EQ(f[12], 7.0f);
    EXPECT_EQ(f[13], 8.0f);
    EXPECT_EQ(f[14], 9.0f);
    TMatriz4 tt;
    tt.SetTransposed(t);
    EXPECT_EQ(tt.m[3][0], 7.0);
    TMatriz3 m2;
    t.Get2D(m2);
    // The plane matrix keeps the x and y part, with the translation moving from column 3 to column
    // 2. Writing it back leaves the z diagonal alone, so the 3 survives.
    EXPECT_EQ(m2.m[0][2], 7.0);
    EXPECT_EQ(m2.m[1][2], 8.0);
    TMatriz4 back(3.0);
    back.Set2D(m2);
    EXPECT_EQ(back.m[0][3], 7.0);
    EXPECT_EQ(back.m[2][2], 3.0);
}

TEST(RectMapping, NarrowSourceIsIdentityAndEqualRectsMapToThemselves) {
    // The second rectangle is the source, and its width is 5 - 5 = 0. No scale can be formed, so
    // the matrix stays the unit matrix and the angle is ignored as well.
    TMatriz3RodAdv narrow(TRectIG(0, 0, 100, 100), TRectIG(5, 5, 5, 50), 1.0f);
    EXPECT_EQ(std::memcmp(narrow.m, TMatriz3().m, sizeof narrow.m), 0);
    TRectIG r(10, 20, 110, 70);
    TMatriz3RodAdv same(r, r, 0.0f);
    for (vector2D p : {vector2D(10, 20), vector2D(110, 70), vector2D(33, -7)}) {
        vector2D q = same.Transform(p);
        EXPECT_NEAR(q.x, p.x, 1e-12);
        EXPECT_NEAR(q.y, p.y, 1e-12);
    }
    TRectIG dest;
    TMatriz3RodAvd2 m2(TPointIG(100, 100), TRectIG(0, 0, 40, 20), float(kPi / 2), 2.0f, dest);
    // The 40 x 20 source doubled is 80 x 40 around (100, 100). The rectangle is not widened for
    // the quarter turn.
    EXPECT_EQ(dest, TRectIG(60, 80, 140, 120));
    // The source centre (20, 10) lands on the centre; a point right of it goes below.
    vector2D c = m2.Transform(vector2D(20, 10));
    EXPECT_NEAR(c.x, 100.0, 1e-9);
    EXPECT_NEAR(c.y, 100.0, 1e-9);
    vector2D d = m2.Transform(vector2D(25, 10));
    // The 5 units to the right double to 10 and turn to point down, since y grows downwards. The
    // wider tolerance covers the angle being rounded to float.
    EXPECT_NEAR(d.x, 100.0, 1e-5);
    EXPECT_NEAR(d.y, 110.0, 1e-5);
}

TEST(FixedMatrix, RectToRect) {
    TMatriz3int m;
    // Points are mapped from the second rectangle to the first. With equal sizes the scale is 1,
    // stored as 65536 because the elements have 16 fraction bits.
    EXPECT_TRUE(m.RectToRect(TRectIG(15, 27, 25, 37), TRectIG(0, 0, 10, 10)));
    EXPECT_EQ(m.m[0][0], 65536);
    EXPECT_EQ(m.m[0][2], 15 << 16);
    for (TPointIG p : {TPointIG(0, 0), TPointIG(-3, 9), TPointIG(1000, -1000)})
        EXPECT_EQ(m.Transform(p), TPointIG(p.x + 15, p.y + 27));
    EXPECT_TRUE(m.RectToRect(TRectIG(0, 0, 200, 50), TRectIG(10, 10, 110, 110)));
    EXPECT_EQ(m.Transform(TPointIG(10, 10)), TPointIG(0, 0));
    EXPECT_EQ(m.Transform(TPointIG(110, 110)), TPointIG(200, 50));
    // From (10, 10) the point is 50 across and 20 down. The scales are 200 / 100 = 2 and 50 / 100
    // = 0.5, which gives (100, 10).
    EXPECT_EQ(m.Transform(TPointIG(60, 30)), TPointIG(100, 10));
    TMatriz3int keep = m;
    // A rectangle without width or height is refused on either side, and the earlier mapping stays
    // in force.
    EXPECT_FALSE(m.RectToRect(TRectIG(0, 0, 0, 50), TRectIG(0, 0, 10, 10)));
    EXPECT_FALSE(m.RectToRect(TRectIG(0, 0, 10, 50), TRectIG(0, 0, 10, 0)));
    EXPECT_EQ(std::memcmp(m.m, keep.m, sizeof m.m), 0);
    TRectIG box;
    keep.TransformRect(TRectIG(10, 10, 110, 110), box);
    EXPECT_EQ(box, TRectIG(0, 0, 200, 50));
    TMatriz3int fromDouble;
    fromDouble.Set(TMatriz3(0.5));
    EXPECT_EQ(fromDouble.m[0][0], 32768);
    EXPECT_EQ(fromDouble.m[2][2], 65536);
}

TEST(Lines3D, PlaneIntersectionAndDistance) {
    // The plane is given by a point on it and a normal, which need not have length 1.
    Segmento3D plane(vector3D(0, 0, 5), vector3D(0, 0, 2));
    vector3D out(9, 9, 9);
    // The two points span only z = 0 to 1, yet the crossing at z = 5 is found, so they define an
    // endless line and not a segment.
    ASSERT_TRUE(IntersectionLinePlane3D(plane, vector3D(1, 2, 0), vector3D(1, 2, 1), out));
    EXPECT_NEAR(out.x, 1.0, 1e-12);
    EXPECT_NEAR(out.y, 2.0, 1e-12);
    EXPECT_NEAR(out.z, 5.0, 1e-12);
    out = vector3D(9, 9, 9);
    // This line runs parallel to the plane, so there is no crossing and the output keeps its
    // marks.
    EXPECT_FALSE(IntersectionLinePlane3D(plane, vector3D(0, 0, 0), vector3D(1, 0, 0), out));
    EXPECT_EQ(out, vector3D(9, 9, 9));
    Segmento3D line;
    line.SetFromPoints(vector3D(0, 0, 0), vector3D(10, 0, 0));
    EXPECT_NEAR(DistancePointLine3D(vector3D(3, 4, 0), line), 4.0, 1e-12);
    // The point lies before the start of the line, but its distance is still 3, measured to the
    // endless line; to the segment it would be the root of 34.
    EXPECT_NEAR(DistancePointLine3D(vector3D(-5, 0, 3), line), 3.0, 1e-12);
}

} // namespace

TEST(AngleFunctions, DifferencesAndNormalisationStayInRangeAndEnd) {
    const float tau = float(2 * kPi);
    // 3.5 is beyond pi, so a turn is taken off and the difference is about -2.78, the shorter way
    // round.
    EXPECT_FLOAT_EQ(AngleDifference(3.5f, 0), 3.5f - tau);
    EXPECT_FLOAT_EQ(AngleDifference(-3.2f, 0), -3.2f + tau);
    EXPECT_FLOAT_EQ(AngleDifference(1.0f, 0.5f), 0.5f);
    EXPECT_DOUBLE_EQ(NormalizeAngle(-0.5), 2 * kPi - 0.5);
    EXPECT_DOUBLE_EQ(NormalizeAngle(2 * kPi), 2 * kPi);
    EXPECT_DOUBLE_EQ(NormalizeAngle(7.0), 7.0 - 2 * kPi);
    EXPECT_DOUBLE_EQ(ComplementAngle(0.25), kPi / 2 - 0.25);
    // Far out values end (a remainder, not millions of steps) and land in range.
    for (double a : {1e300, -1e300, 1e18, -7e9}) {
        const double n = NormalizeAngle(a);
        EXPECT_GE(n, 0.0) << a;
        EXPECT_LE(n, 2 * kPi) << a;
    }
    for (float a : {1e30f, -1e30f, 3e9f}) {
        const float d = AngleDifference(a, 0);
        EXPECT_GE(d, -float(kPi)) << a;
        EXPECT_LE(d, float(kPi)) << a;
    }
    // An infinite angle has no remainder, so the result is NaN. It compares false with every
    // bound, so callers need an explicit check.
    EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(AngleDifference(std::numeric_limits<float>::quiet_NaN(), 0)));
    // The older normalisations end the same way (an infinite heading from a bad fix used to hang them).
    for (float a : {1e30f, -1e30f, 3e9f}) {
        const float n = NormalizeAnglePi(a);
        EXPECT_GE(n, -float(kPi)) << a;
        EXPECT_LE(n, float(kPi)) << a;
    }
    const double n2 = NormalizeAngle2Pi(-1e300);
    EXPECT_GE(n2, 0.0);
    EXPECT_LE(n2, 2 * kPi);
    EXPECT_TRUE(std::isnan(NormalizeAnglePi(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(NormalizeAngle2Pi(-std::numeric_limits<double>::infinity())));
}
