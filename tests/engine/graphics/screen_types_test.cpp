// Tests of the screen points and rectangles: half-open containment, inclusive rectangle tests,
// truncating midpoints and products, clipping and aspect fitting.
#include "graphics/screen_types.h"

#include <gtest/gtest.h>

namespace {

// Small rectangles with hand-computed results pin down the edge and rounding rules of the integer
// and floating-point screen types, and ExpectRect compares the four sides one by one so that a
// failure names the side. Outputs are often filled with odd values such as 7 or 77 first, to show
// which members a call writes. TRectIG normally has top above bottom with y growing downwards,
// while TRectIGd keeps the larger y in y1. The tests share no state.
void ExpectRect(const TRectIG& r, int l, int t, int rr, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST(ScreenRect, ContainsPointIsHalfOpen) {
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {9, 9, true}, {10, 5, false}, {5, 10, false}, {-1, 5, false}, {5, -1, false}};
    TRectIG r(0, 0, 10, 10);
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(TPointIG(c.x, c.y)), c.inside) << c.x << "," << c.y;
    // The rectangle is taller than wide, so x = 10 must be compared with the right side; the
    // bottom, 20, would let it in.
    EXPECT_FALSE(TRectIG(0, 0, 10, 20).Contains(TPointIG(10, 10)));
}

TEST(ScreenRect, ContainsRectAllowsCoincidentEdges) {
    TRectIG r(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains(TRectIG(0, 0, 10, 10)));
    EXPECT_TRUE(r.Contains(TRectIG(2, 2, 8, 8)));
    EXPECT_FALSE(r.Contains(TRectIG(2, 2, 11, 8)));
    EXPECT_FALSE(r.Contains(TRectIG(-1, 2, 8, 8)));
}

TEST(ScreenRect, EdgeSharingRectanglesIntersectWithZeroWidth) {
    TRectIG out(7, 7, 7, 7);
    // The left side is max(0, 10) = 10 and the right side min(10, 20) = 10. Equal sides still
    // count as an intersection, so a true result can have no area.
    EXPECT_TRUE(Interseccion_Rect(TRectIG(0, 0, 10, 10), TRectIG(10, 0, 20, 10), out));
    ExpectRect(out, 10, 0, 10, 10);
}

TEST(ScreenRect, DisjointIntersectionKeepsTopAndBottom) {
    // Two different marks in top and bottom show that a miss in x, 11 against 10, returns before
    // the y sides are written.
    TRectIG out(7, 77, 7, 777);
    EXPECT_FALSE(Interseccion_Rect(TRectIG(0, 0, 10, 10), TRectIG(11, 0, 20, 10), out));
    EXPECT_EQ(out.top, 77);
    EXPECT_EQ(out.bottom, 777);
    // Overlapping in x but not in y: false, with every member written.
    EXPECT_FALSE(Interseccion_Rect(TRectIG(0, 0, 10, 10), TRectIG(0, 20, 10, 30), out));
    // Top is max(0, 20) = 20 and bottom min(10, 30) = 10, an inverted rectangle. Callers have to
    // check the return value before using the output.
    ExpectRect(out, 0, 20, 10, 10);
}

TEST(ScreenRect, TouchesCountsCornersAndReversedRectangles) {
    TRectIG r(0, 0, 10, 10);
    EXPECT_TRUE(r.Touches(TRectIG(10, 10, 20, 20)));
    // The sides arrive in reverse order, yet the span from 5 to 20 overlaps, so the test must not
    // assume left <= right in its argument.
    EXPECT_TRUE(r.Touches(TRectIG(20, 20, 5, 5)));
    EXPECT_FALSE(r.Touches(TRectIG(11, 0, 20, 10)));
    EXPECT_FALSE(r.Touches(TRectIG(0, -10, 10, -1)));
    EXPECT_TRUE(r.TouchesPs(int16_t(-5), int16_t(-5), int16_t(0), int16_t(0)));
    EXPECT_FALSE(r.TouchesPs(int16_t(-5), int16_t(-5), int16_t(-1), int16_t(0)));
}

TEST(ScreenRect, MidpointsTruncateTowardZero) {
    TRectIG r(-3, -3, 0, 0);
    // The sum -3 + 0 halves to -1.5 and truncates to -1; an arithmetic shift would give -2 and
    // move the centre by a pixel.
    EXPECT_EQ(r.Centro(), TPointIG(-1, -1));
    EXPECT_EQ(r.CenterLeft(), TPointIG(-3, -1));
    EXPECT_EQ(r.CenterBottom(), TPointIG(-1, 0));
    EXPECT_EQ(TRectIG(-4, 0, 1, 0).Centro(), TPointIG(-1, 0));
}

TEST(ScreenRect, EmptyOnlyWhenAllZero) {
    EXPECT_TRUE(TRectIG(0, 0, 0, 0).EsVacio());
    EXPECT_FALSE(TRectIG(0, 0, 0, 1).Es_Vacio());
    // A rectangle without area is still not empty: the four zeros are a reserved value meaning no
    // rectangle.
    EXPECT_FALSE(TRectIG(5, 5, 5, 5).EsVacio());
    TRectIG r(1, 2, 3, 4);
    r.Vacia();
    EXPECT_TRUE(r.EsVacio());
}

TEST(ScreenRect, ProductsTruncate) {
    TRectIG r(3, 3, 7, 7);
    // 3 * 0.5 = 1.5 becomes 1 and 7 * 0.5 = 3.5 becomes 3. Negative sides move towards zero too,
    // so -1.5 becomes -1 below.
    ExpectRect(r * 0.5f, 1, 1, 3, 3);
    r.MultiplicatePor(0.5);
    ExpectRect(r, 1, 1, 3, 3);
    TRectIG n(-3, -3, 3, 3);
    n.MultiplicatePor(0.5);
    ExpectRect(n, -1, -1, 1, 1);
    TPointIG p(-3, 5);
    p *= 0.5;
    EXPECT_EQ(p, TPointIG(-1, 2));
}

TEST(ScreenRect, AspectAndArea) {
    // The aspect is height over width, 2 / 4 = 0.5 in the next case. A width of zero gives the
    // fixed value 10000 in place of a division.
    EXPECT_EQ(TRectIG(0, 0, 0, 5).Aspect(), 10000.0);
    EXPECT_DOUBLE_EQ(TRectIG(0, 0, 4, 2).Aspect(), 0.5);
    EXPECT_EQ(TRectIG(0, 0, 4, 2).Area(false), 8u);
    // With true both border lines count, so the area is (4 + 1) * (2 + 1) = 15.
    EXPECT_EQ(TRectIG(0, 0, 4, 2).Area(true), 15u);
    EXPECT_EQ(TRectIG(4, 2, 0, 0).Area(false), 8u);
}

TEST(ScreenRect, FromDoubleRectAddsHalfAndTruncates) {
    // The arguments are x1, x2, y1, y2. Adding a half and truncating takes -1.3 to -0.8 and then
    // 0, where a floor would give -1. The larger y, 7.6, becomes the bottom: 8.1 truncates to 8.
    TRectIG r(TRectIGd(-1.3, 2.5, 7.6, -0.7));
    ExpectRect(r, 0, 0, 3, 8);
}

TEST(ScreenRect, ConstructorsFromPoints) {
    ExpectRect(TRectIG(TPointIG(5, 1), TPointIG(2, 8)), 2, 1, 5, 8);
    ExpectRect(TRectIG(TPointIG(5, 1), TSizeIG(3, 4)), 5, 1, 8, 5);
}

TEST(ScreenRect, ReduceA) {
    TRectIG r(0, 0, 200, 100);
    // The width needs the factor 100 / 200 = 0.5 and the height needs none, so the smaller factor
    // scales both sides to 100 x 50. A rectangle that already fits is not enlarged but still
    // reports true, and a limit of zero is refused with the rectangle unchanged.
    EXPECT_TRUE(r.Reduce_A(100, 100, false));
    ExpectRect(r, 0, 0, 100, 50);
    TRectIG s(0, 0, 50, 50);
    EXPECT_TRUE(s.Reduce_A(100, 100, false));
    ExpectRect(s, 0, 0, 50, 50);
    TRectIG z(0, 0, 200, 100);
    EXPECT_FALSE(z.Reduce_A(0, 100, false));
    ExpectRect(z, 0, 0, 200, 100);
    TRectIG c(0, 0, 200, 100);
    // With true the centre (100, 50) stays in place, so the 100 x 50 result starts at (50, 25).
    EXPECT_TRUE(c.Reduce_A(100, 100, true));
    ExpectRect(c, 50, 25, 150, 75);
}

TEST(ScreenRect, ClipWithReportsWhatHappened) {
    TRectIG inside(2, 2, 5, 5);
    // The result is 1 for a rectangle already inside, 0 for one wholly outside, which is also
    // emptied, and 2 for one that was cut.
    EXPECT_EQ(inside.ClipWith(TRectIG(0, 0, 10, 10)), 1);
    ExpectRect(inside, 2, 2, 5, 5);
    TRectIG apart(20, 20, 30, 30);
    EXPECT_EQ(apart.ClipWith(TRectIG(0, 0, 10, 10)), 0);
    EXPECT_TRUE(apart.EsVacio());
    TRectIG part(5, 5, 15, 15);
    EXPECT_EQ(part.ClipWith(TRectIG(0, 0, 10, 10)), 2);
    ExpectRect(part, 5, 5, 10, 10);
}

TEST(ScreenRect, SetMaxSizeAcceptsInvertedLimits) {
    TRectIG limit(120, 80, 180, 10);
    TRectIG yUp(100, 100, 200, 0);
    yUp.SetMaxSize(limit);
    ExpectRect(yUp, 120, 80, 180, 10);
    TRectIG regular(100, 0, 200, 100);
    regular.SetMaxSize(limit);
    // This one runs from 0 to 100 in y while the limit runs from 80 to 10. The two overlap on
    // screen, but opposite y directions leave nothing, so a caller must give both in the same
    // direction.
    EXPECT_TRUE(regular.EsVacio());
    TRectIG r(0, 0, 50, 50);
    r.SetMaxSize(TRectIG(10, 10, 40, 100));
    ExpectRect(r, 10, 10, 40, 50);
}

TEST(ScreenRect, PerimeterClosesRingWhenAsked) {
    TPointIG p[5] = {TPointIG(9, 9), TPointIG(9, 9), TPointIG(9, 9), TPointIG(9, 9), TPointIG(9, 9)};
    // The second argument is the number of points to write: 4 leaves p[4] alone, and 5 repeats the
    // first corner there. The array must have room for that many.
    TRectIG(1, 2, 3, 4).Exporta_Perimetro(p, 4);
    EXPECT_EQ(p[0], TPointIG(1, 2));
    EXPECT_EQ(p[2], TPointIG(3, 4));
    EXPECT_EQ(p[3], TPointIG(1, 4));
    EXPECT_EQ(p[4], TPointIG(9, 9));
    TRectIG(1, 2, 3, 4).Exporta_Perimetro(p, 5);
    EXPECT_EQ(p[4], TPointIG(1, 2));
}

TEST(ScreenRect, InPlaceChanges) {
    TRectIG r(0, 0, 10, 10);
    r.Resize_Center(4, 10);
    ExpectRect(r, 3, 0, 7, 10);
    r.Set_Center(TPointIG(0, 0));
    ExpectRect(r, -2, -5, 2, 5);
    // Each y becomes 100 - y, so -5 and 5 turn into 105 and 95, and the two are swapped to keep
    // top above bottom.
    r.FlipaY(100);
    ExpectRect(r, -2, 95, 2, 105);
    TRectIG n(10, 10, 0, 0);
    n.Normalize();
    ExpectRect(n, 0, 0, 10, 10);
    n.Align_BottomRight(TRectIG(0, 0, 50, 40));
    ExpectRect(n, 40, 30, 50, 40);
    n.Crece_Incluyendo(TRectIG(0, 35, 45, 60));
    ExpectRect(n, 0, 30, 50, 60);
    // The true flag starts a new box at the point and drops the old extent, which is how a box
    // over a series of points begins.
    n.Crece_Incluyendo(TPointIG(3, 4), true);
    ExpectRect(n, 3, 4, 3, 4);
    // The centre truncates to (4, 2) and half the short side to 2, so an odd side of 5 gives a
    // square of side 4.
    ExpectRect(TRectIG(0, 0, 9, 5).RectCuadradoInscrito(), 2, 0, 6, 4);
}

TEST(ScreenRect, AspectFittingAboutTheCentre) {
    TRectIG grow(0, 0, 100, 100);
    // Growing to 2:1 keeps the height and widens 100 to 200 about x = 50. Shrinking keeps the
    // width and halves the height about y = 50.
    grow.Crece_Copiando_Aspecto(TRectIG(0, 0, 200, 100));
    ExpectRect(grow, -50, 0, 150, 100);
    TRectIG shrink(0, 0, 100, 100);
    shrink.Reduce_Copiando_Aspecto(TRectIG(0, 0, 200, 100));
    ExpectRect(shrink, 0, 25, 100, 75);
    TRectIG same(0, 0, 100, 100);
    same.Crece_Copiando_Aspecto(TRectIG(5, 5, 15, 15));
    ExpectRect(same, 0, 0, 100, 100);
}

TEST(ScreenRect, PasteRectAspectLeftFitsInside) {
    TRectIG box(10, 20, 110, 70);
    TRectIG r = box.PasteRectAspect_Left(TRectIG(0, 0, 40, 40));
    // The 40 x 40 source scales to the box height of 50 and sits at its left edge, so the right
    // side is 10 + 50 = 60. A source without width cannot be scaled and comes back as it was.
    ExpectRect(r, 10, 20, 60, 70);
    ExpectRect(box.PasteRectAspect_Left(TRectIG(1, 1, 1, 9)), 1, 1, 1, 9);
}

TEST(ScreenPoint, LengthsAndDistances) {
    EXPECT_EQ(TPointIG(3, 4).LengthInt(), 5);
    EXPECT_EQ(TPointIG(1, 1).LengthInt(), 1);
    EXPECT_EQ(TPointIG(1, 2).LengthInt(), 2);
    // The squares add up to 20,000,000,000, beyond 32 bits, so the sum has to be formed in a wider
    // type.
    EXPECT_EQ(TPointIG(100000, 100000).LengthInt(), 141421);
    EXPECT_DOUBLE_EQ(TPointIG(3, 4).Length(), 5.0);
    EXPECT_EQ(TPointIG(1, 1).DistanceSquared(TPointIG(4, 5)), 25);
    EXPECT_EQ(TPointIG(1, 1).DistanceManhattan(TPointIG(-2, 5)), 7);
    EXPECT_EQ(TPointIG(vector2D(-1.9, 2.9)), TPointIG(-1, 2));
    EXPECT_EQ(TPointIG(1, 2) + TPointIG(3, 4), TPointIG(4, 6));
    EXPECT_EQ(TPointIG(1, 2) - TPointIG(3, 4), TPointIG(-2, -2));
}

TEST(DoubleRect, NormalFormIsYUp) {
    TRectIGd r(vector2D(1, 5), vector2D(3, 2));
    EXPECT_EQ(r.x1, 1.0);
    EXPECT_EQ(r.x2, 3.0);
    EXPECT_EQ(r.y1, 5.0);
    EXPECT_EQ(r.y2, 2.0);
    EXPECT_TRUE(r.ContainsPoint(vector2D(1, 2)));
    // The point lies on the side x1 = 1: the plain test accepts the border and the strict one does
    // not.
    EXPECT_FALSE(r.ContainsPointStrict(vector2Df(1, 3)));
    EXPECT_TRUE(r.ContainsPointStrict(vector2Df(2, 3)));
    // The corner given is the low one, so y1 is 2 + 3 = 5 and y2 is 2.
    TRectIGd c = TRectIGd::FromCornerSize(vector2D(1, 2), vector2D(2, 3));
    EXPECT_EQ(c.y1, 5.0);
    EXPECT_EQ(c.y2, 2.0);
    TRectIGd out(9, 9, 9, 9);
    EXPECT_TRUE(Interseccion_RectD(r, TRectIGd(2, 10, 10, 4), out));
    EXPECT_EQ(out.x1, 2.0);
    EXPECT_EQ(out.x2, 3.0);
    EXPECT_EQ(out.y1, 5.0);
    EXPECT_EQ(out.y2, 4.0);
    out = TRectIGd(9, 9, 9, 9);
    EXPECT_FALSE(Interseccion_RectD(r, TRectIGd(4, 10, 10, 4), out));
    EXPECT_EQ(out.y1, 9.0);
}

TEST(DoubleRect, ScreenPointsRoundToScreenRect) {
    TRectIGd r(1.4, 1.4, 2.5, 2.5);
    // The point widens x to -0.6..1.4 and y to 2.5..7.5. Rounding sends ties down, so the y sides
    // become 2 and 7, and here the smaller y is the top.
    r.IncludeScreenPoint(vector2D(-0.6, 7.5));
    TRectIG s = r.ToScreenRect();
    ExpectRect(s, -1, 2, 1, 7);
}

TEST(DoubleRect, QuadrilateralConversions) {
    vector2D q[4];
    RectIG_Esquinas2D(TRectIG(1, 2, 3, 4), q);
    EXPECT_EQ(q[1].x, 3.0);
    EXPECT_EQ(q[3].y, 4.0);
    vector2D turned[4] = {vector2D(0, 5.4), vector2D(5, 0), vector2D(10.6, 5), vector2D(5, 10)};
    TRectIG box;
    Esquinas2D_RectIG(turned, box);
    // The box takes the extremes of the four corners, and x = 10.6 rounds up to 11.
    ExpectRect(box, 0, 0, 11, 10);
    TRectIGd d;
    Esquinas2D_RectIGd(turned, d);
    EXPECT_EQ(d.x2, 10.6);
    EXPECT_EQ(d.y1, 10.0);
    EXPECT_EQ(d.y2, 0.0);
}

} // namespace
