// Tests of the rasterizer lines: thin and thick lines, dashes and their phase, clipping,
// antialiased lines, polylines with round caps and joins, soft-pen profiles, and tapered lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "test_support/rasterizer_test_canvas.h"

using rastertest::Lienzo;
using rastertest::Rango;

namespace {

// Pixels read back are 16-bit words with 5 bits of red, 6 of green and 5 of blue. White fills the
// word and pure blue fills the low five bits, so the tests can read one channel with `& 31` or `>>
// 11`.
constexpr uint16_t kBlancoLines = 0xFFFF;
constexpr uint16_t kAzul = 0x001F;
const TColorIG kPlumaBlanca(255, 255, 255);

// Both column bounds are inclusive: {0, 9} stands for ten painted pixels in row `fila`.
struct CasoFino {
    TPointIG a, b;
    int fila;
    int desde, hasta;
};

} // namespace

// The end given second is left out whichever way the line runs: 0 to 10 paints 0..9, while 10 to 0
// paints 1..10. A start outside the canvas is cut at column 0, so -5 to 4 paints 0..3.
TEST(RasterLines, ThinHorizontalLineExcludesItsSecondEnd) {
    const CasoFino casos[] = {
        {{0, 0}, {10, 0}, 0, 0, 9},
        {{10, 0}, {0, 0}, 0, 1, 10},
        {{-5, 3}, {4, 3}, 3, 0, 3},
    };
    for (const CasoFino& c : casos) {
        Lienzo l(16, 8);
        l.r.SetPenColor(kPlumaBlanca);
        l.r.Line(c.a, c.b, false);
        EXPECT_EQ(l.ColumnasPintadas(c.fila), Rango(c.desde, c.hasta)) << c.a.x << "->" << c.b.x;
        // The total over the canvas equals the length of the run, which proves that no other row
        // was touched.
        EXPECT_EQ(l.Pintados(), c.hasta - c.desde + 1);
    }
}

// Unlike the horizontal case, the second end is painted here. Rows 0 to 10 hold one pixel each, so
// the total is 11 and not 10.
TEST(RasterLines, ThinSteepLineWritesEveryRowIncludingTheLowerEnd) {
    Lienzo l(8, 16);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.Line(TPointIG(0, 0), TPointIG(2, 10), false);
    for (int y = 0; y <= 10; ++y)
        EXPECT_EQ(l.ColumnasPintadas(y).size(), 1u) << y;
    EXPECT_EQ(l.at(0, 0), kBlancoLines);
    EXPECT_EQ(l.at(2, 10), kBlancoLines);
    EXPECT_EQ(l.Pintados(), 11);
}

TEST(RasterLines, ThinLineIgnoresPenAlpha) {
    Lienzo l(16, 4);
    l.r.SetPenColor(TColorIG(255, 255, 255, 100));
    l.r.Line(TPointIG(0, 1), TPointIG(12, 2), false);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(l.FilasPintadas(x).size(), 1u);
    // A pen level of 100 would leave a dark grey on black if it were blended. Full white shows
    // that the thin line writes the colour directly.
    EXPECT_EQ(l.at(0, 1), kBlancoLines);
}

TEST(RasterLines, DashStyleOneRepeatsFourOffTwelveOn) {
    Lienzo l(64, 2);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.SetLineStyle(1);
    // One step is taken per column, with a period of 16 steps: columns 0..3 are off, 4..15 on,
    // 16..19 off again. Column 63 is step 15 of its period, so it must be lit even though the
    // requested end is at 90.
    l.r.Line(TPointIG(0, 0), TPointIG(90, 0), false); // clipped: the edge pixel is drawn
    for (int x = 0; x < 64; ++x) {
        const bool on = (x % 16) >= 4;
        EXPECT_EQ(l.at(x, 0) == kBlancoLines, on) << x;
    }
}

// Dash phase is state of the rasterizer that outlives a call to Line, so a path drawn as separate
// segments keeps an even pattern. Selecting the style already in use must not reset it.
TEST(RasterLines, ReselectingTheStyleKeepsTheDashPhaseAcrossSegments) {
    Lienzo l(32, 4);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.SetLineStyle(1);
    l.r.Line(TPointIG(0, 0), TPointIG(10, 0), false); // steps 0..9
    l.r.SetLineStyle(1);
    l.r.Line(TPointIG(0, 1), TPointIG(22, 1), false); // steps 10..31
    // The second line starts at step 10. Steps 10..15 finish the lit part (columns 0..5), steps
    // 16..19 are off (6..9), and steps 20..31 are lit again (10..21).
    std::vector<int> esperado = Rango(0, 5);
    for (int x : Rango(10, 21))
        esperado.push_back(x);
    EXPECT_EQ(l.ColumnasPintadas(1), esperado);
    // Another style in between restarts the pattern.
    l.r.SetLineStyle(0);
    // Style 1 now counts as a change, because style 0 was selected in between, so the step count
    // starts again at zero. Of the 20 columns, 0..3 and 16..19 fall in the gaps.
    l.r.SetLineStyle(1);
    l.r.Line(TPointIG(0, 2), TPointIG(20, 2), false);
    EXPECT_EQ(l.ColumnasPintadas(2), Rango(4, 15)) << "restarted pattern: 4 off, 12 on";
}

// The shift is the base-2 logarithm of the dash unit: width 1 with style 1 gives 2, which matches
// the gap of 1 << 2 = 4 pixels seen in the thin dashed line. The unit depends on the style as well
// as the width, since width 8 gives 5, 2 or 3 here.
TEST(RasterLines, DashUnitGrowsWithTheWidth) {
    Lienzo l(4, 4);
    struct {
        int width, style, shift;
    } casos[] = {{1, 1, 2}, {4, 1, 4}, {8, 2, 5}, {8, 5, 2}, {8, 12, 3}};
    for (const auto& c : casos) {
        l.r.SetLineWidth(c.width);
        l.r.SetLineStyle(c.style);
        EXPECT_EQ(l.r.DashShift(), c.shift) << c.width << " " << c.style;
        // Going back to solid makes the next selection a real change of style. The first two cases
        // both use style 1 and would otherwise be a reselection.
        l.r.SetLineStyle(0);
    }
}

// The halves leave out the centre pixel, so a solid width of 8 is 4 + 1 + 3 and a width of 7 is 3
// + 1 + 3. Styles 1236 and 1237 take the reduction off half the width (8 - 2 = 6, 7 - 6 = 1),
// while 1235 and 1238 report a reduction but keep the full halves.
TEST(RasterLines, WidthSetsHalfWidthsAndStylesTheirReduction) {
    Lienzo l(4, 4);
    struct {
        int width, style, before, after, reduction;
    } casos[] = {
        {8, 0, 4, 3, 0},     {7, 0, 3, 3, 0},     {16, 1235, 8, 8, 2},  {16, 1236, 6, 6, 2},
        {14, 1237, 1, 1, 6}, {14, 1238, 7, 7, 6}, {20, 1240, 10, 9, 0}, {24, 9, 12, 11, 3},
    };
    for (const auto& c : casos) {
        // Each case starts from the solid style, so the halves left by the previous case's style
        // cannot carry over into this one.
        l.r.SetLineStyle(0);
        l.r.SetLineWidth(c.width);
        l.r.SetLineStyle(c.style);
        EXPECT_EQ(l.r.HalfBefore(), c.before) << c.width << " " << c.style;
        EXPECT_EQ(l.r.HalfAfter(), c.after) << c.width << " " << c.style;
        EXPECT_EQ(l.r.Reduccion(), c.reduction) << c.width << " " << c.style;
    }
}

TEST(RasterLines, Width8HorizontalLineFillsRowsSixToThirteen) {
    Lienzo l(64, 24);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.SetLineWidth(8);
    l.r.SetLineStyle(0);
    l.r.Line(TPointIG(10, 10), TPointIG(50, 10), false);
    // With halves of 4 and 3 around row 10, the line covers rows 10 - 4 = 6 to 10 + 3 = 13. The
    // far end stays excluded as in a thin line, which gives 40 columns and 320 pixels.
    EXPECT_EQ(l.FilasPintadas(30), Rango(6, 13));
    EXPECT_EQ(l.ColumnasPintadas(8), Rango(10, 49));
    EXPECT_EQ(l.Pintados(), 8 * 40);
}

// A steep line of width 8 grows by half its width past each end: from y = 20 up to 16, and from y
// = 60 down to 64.
TEST(RasterLines, SteepThickLineHasSquareExtensionsAtBothEnds) {
    auto dibuja = [](Lienzo& l) {
        l.r.SetPenColor(kPlumaBlanca);
        l.r.SetLineWidth(8);
        l.r.SetLineStyle(0);
        l.r.Line(TPointIG(30, 20), TPointIG(33, 60), false);
    };
    Lienzo l(64, 80);
    dibuja(l);
    int arriba = 80, abajo = -1;
    for (int y = 0; y < 80; ++y)
        if (!l.ColumnasPintadas(y).empty()) {
            arriba = std::min(arriba, y);
            abajo = std::max(abajo, y);
        }
    EXPECT_EQ(arriba, 16);
    EXPECT_EQ(abajo, 64);
    // Each row is one run of about the width.
    for (int y = 20; y <= 60; ++y) {
        const auto c = l.ColumnasPintadas(y);
        ASSERT_FALSE(c.empty());
        // The count equals the span from first to last column only when the row has no holes. The
        // tolerance of 1 on the width allows for the slant of the edges.
        EXPECT_EQ(int(c.size()), c.back() - c.front() + 1) << y;
        EXPECT_NEAR(int(c.size()), 8, 1) << y;
    }
    // This switch is static and so shared by every rasterizer in the process. It is saved and put
    // back around the second drawing, because a value left at 0 would change the thick lines of
    // later tests. At 0 the rows above the first end disappear, while the extension below the
    // second end stays.
    const int32_t antes = TRasterizerZVK16::debug_linePrevPts;
    TRasterizerZVK16::debug_linePrevPts = 0;
    Lienzo sinInicio(64, 80);
    dibuja(sinInicio);
    TRasterizerZVK16::debug_linePrevPts = antes;
    for (int y = 16; y < 20; ++y)
        EXPECT_TRUE(sinInicio.ColumnasPintadas(y).empty()) << y;
    EXPECT_FALSE(sinInicio.ColumnasPintadas(64).empty());
}

// A thick Line ends with no brush pattern set, even if the caller had one. Code that needs the
// pattern afterwards must set it again, or draw through the polyline calls, which restore it.
TEST(RasterLines, ThickLineLeavesTheBrushPatternCleared) {
    static const uint8_t kRayas[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    Lienzo l(32, 32);
    l.r.SetBrushPattern(kRayas);
    l.r.SetLineWidth(4);
    l.r.Line(TPointIG(2, 2), TPointIG(20, 25), false);
    EXPECT_EQ(l.r.GetBrushPattern(), nullptr);
}

TEST(RasterLines, ThickLinesStayInsideTheBufferAndTheClip) {
    struct {
        TPointIG a, b;
        int width, style;
    } casos[] = {
        {{-100000, -5}, {100000, 40}, 9, 0}, {{20, -3000}, {25, 3000}, 12, 0}, {{-40, -40}, {90, 90}, 20, 0},
        {{-10, 30}, {70, 31}, 7, 8},         {{5, 5}, {55, 5}, 6, 1},          {{30, -50}, {31, 80}, 6, 1240},
        {{0, 63}, {63, 0}, 15, 1236},        {{-5, 10}, {70, 12}, 3, 3},
    };
    for (const auto& c : casos) {
        // The clip is smaller than the canvas on every side, so a pixel that escapes it lands on
        // readable memory and is caught by the scan. Its right and bottom are exclusive: columns
        // 4..58 and rows 4..43 may be painted.
        Lienzo l(63, 48);
        l.r.SelectClipRect(TRectIG(4, 4, 59, 44));
        l.r.SetPenColor(kPlumaBlanca);
        l.r.SetLineWidth(c.width);
        l.r.SetLineStyle(c.style);
        l.r.Line(c.a, c.b, true);
        // Both kinds of line are drawn on the same canvas before the checks, so a stray write by
        // either one fails the case.
        l.r.LineAA(c.a, c.b);
        EXPECT_TRUE(l.GuardasIntactas());
        for (int y = 0; y < l.h; ++y)
            for (int x = 0; x < l.w; ++x)
                if (x < 4 || x >= 59 || y < 4 || y >= 44) {
                    ASSERT_EQ(l.at(x, y), 0) << x << "," << y;
                }
        EXPECT_EQ(l.r.GetClipRect(), TRectIG(4, 4, 59, 44)) << "the narrowed clip is restored";
    }
}

// The result is a set of bits: 4 means some part is visible, 1 that the first end was kept, 2 that
// the second was kept. Hence 7 for a line fully inside, 4 when both ends moved, and 0 when nothing
// is left. The right edge is exclusive, so x = 100 on a canvas of width 100 gives 0, while a line
// that meets the area just at (0, 0) still gives 4.
TEST(RasterLines, ClipLineResults) {
    Lienzo l(100, 50);
    struct {
        TPointIG a, b;
        int margin, result;
    } casos[] = {
        {{10, 10}, {90, 40}, 0, 7},  {{-10, 25}, {110, 25}, 0, 4}, {{-10, 5}, {-1, 45}, 0, 0},
        {{5, 60}, {90, 70}, 0, 0},   {{50, 25}, {150, 25}, 0, 5},  {{150, 25}, {50, 25}, 0, 6},
        {{-5, 25}, {50, 25}, 10, 7}, {{100, 10}, {100, 40}, 0, 0}, {{-30, 60}, {30, -60}, 0, 4},
    };
    for (const auto& c : casos) {
        TPointIG o1, o2;
        EXPECT_EQ(l.r.ClipLine(c.a, c.b, o1, o2, nullptr, nullptr, c.margin), c.result)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        // With a margin the kept ends may lie outside the clip, such as x = -5 under a margin of
        // 10, so containment is checked for a margin of 0 alone.
        if (c.result != 0 && c.margin == 0) {
            EXPECT_TRUE(l.r.GetClipRect().Contains(o1));
            EXPECT_TRUE(l.r.GetClipRect().Contains(o2));
        }
    }
    // A moved end gets the width interpolated in y.
    int32_t w1 = 10, w2 = 2;
    TPointIG o1, o2;
    // The first end moves from y = -50 to y = 0, half of the way to y = 50, so its width goes half
    // of the way from 10 to 2, which is 6. The second end stops at 49, the last row inside.
    EXPECT_EQ(l.r.ClipLine(TPointIG(10, -50), TPointIG(10, 50), o1, o2, &w1, &w2, 0), 4);
    EXPECT_EQ(o1, TPointIG(10, 0));
    EXPECT_EQ(o2, TPointIG(10, 49));
    EXPECT_EQ(w1, 6);
}

// A blue pen on a black canvas makes the low five bits of a pixel its coverage, from 0 to 31.
// Where two rows share a column, their coverages must add up to about 31, or the line would look
// uneven along its length.
TEST(RasterLines, ThinAntialiasedLineBlendsPairsThatAddUpToOpaque) {
    Lienzo l(16, 8);
    l.r.SetPenColor(TColorIG(0, 0, 255));
    l.r.LineAA(TPointIG(0, 0), TPointIG(10, 3));
    EXPECT_EQ(l.at(0, 0), kAzul);
    EXPECT_EQ(l.at(10, 3), kAzul);
    for (int x = 1; x < 10; ++x) {
        const auto filas = l.FilasPintadas(x);
        ASSERT_GE(filas.size(), 1u) << x;
        ASSERT_LE(filas.size(), 2u) << x;
        int suma = 0;
        for (int y : filas)
            suma += l.at(x, y) & 31;
        EXPECT_NEAR(suma, 31, 1) << "column " << x;
        if (filas.size() == 2) {
            EXPECT_EQ(filas[1], filas[0] + 1);
        }
    }
    // Taking off the two solid end pixels must leave just the pixels of columns 1..9. This rules
    // out paint beyond the ends and second pixels in the end columns.
    EXPECT_EQ(l.Pintados() - 2, [&] {
        int n = 0;
        for (int x = 1; x < 10; ++x)
            n += int(l.FilasPintadas(x).size());
        return n;
    }());
}

TEST(RasterLines, ThickAntialiasedLineHasSolidCoreAndSoftEdges) {
    Lienzo l(64, 64);
    l.r.SetPenColor(TColorIG(0, 0, 255));
    l.r.SetLineWidth(6);
    l.r.SetLineStyle(0);
    // At column 31 the centre is at y = 10 + 21 * 20 / 40 = 20.5. A width of 6 on this slope spans
    // about 6.7 rows vertically, which is why at least five solid pixels and one soft pixel at
    // each edge are expected.
    l.r.LineAA(TPointIG(10, 10), TPointIG(50, 30));
    // Column 31 crosses the line half-way between two rows: a solid core and partial pixels at
    // both edges.
    const auto filas = l.FilasPintadas(31);
    ASSERT_GE(filas.size(), 6u);
    int solidos = 0, parciales = 0;
    for (int y : filas)
        (l.at(31, y) == kAzul ? solidos : parciales)++;
    EXPECT_GE(solidos, 5);
    EXPECT_EQ(parciales, 2);
    EXPECT_TRUE(std::find(filas.begin(), filas.end(), 20) != filas.end());
}

TEST(RasterLines, TranslucentAntialiasedLineBlendsEachPixelOnce) {
    Lienzo l(64, 64);
    l.r.SetPenColor(TColorIG(255, 255, 255, 128));
    l.r.SetLineWidth(8);
    l.r.SetLineStyle(0);
    l.r.LineAA(TPointIG(10, 10), TPointIG(50, 30));
    // Black under white at level 128 is the exact average; nothing is brighter than that.
    int mitad = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint16_t p = l.at(x, y);
            // One blend of white at 128 over black gives 15 of 31 in red. A second blend of the
            // same pixel would exceed that, so this bound catches overlap between the core, the
            // edges and the ends.
            ASSERT_LE(p >> 11, 15) << x << "," << y;
            mitad += p == 0x7BEF;
        }
    EXPECT_GT(mitad, 200);
}

// A disc drawn over the runs would blend their pixels a second time with a translucent pen, so
// joins are left out in that case.
TEST(RasterLines, PolylineRoundJoinsOnlyForAnOpaquePen) {
    const TPointIG pts[] = {{10, 30}, {40, 30}, {40, 60}};
    struct {
        TColorIG pen;
        bool circulo;
    } casos[] = {{TColorIG(255, 255, 255), true}, {TColorIG(255, 255, 255, 100), false}};
    for (const auto& c : casos) {
        Lienzo l(64, 72);
        l.r.SetPenColor(c.pen);
        l.r.SetLineWidth(8);
        l.r.SetLineStyle(0);
        l.r.SetCapStyle(0);
        l.r.Polyline(pts, 3, false, nullptr);
        // Outside the corner of the two runs, inside the circle of radius 4 at (40, 30).
        EXPECT_EQ(l.at(42, 27) != 0, c.circulo);
        EXPECT_EQ(l.at(43, 26), 0);
        EXPECT_NE(l.at(25, 30), 0);
    }
}

TEST(RasterLines, PolylineCapsAndPerSegmentColours) {
    const TPointIG pts[] = {{10, 20}, {30, 20}, {50, 20}};
    Lienzo l(64, 40);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.SetLineWidth(10);
    l.r.SetLineStyle(0);
    l.r.Polyline(pts, 3, false, nullptr);
    // The radius is 5 for width 10, so the caps reach past the ends at x = 10 and x = 50. Both
    // probes are 4 pixels out, where the runs themselves do not go.
    EXPECT_NE(l.at(6, 20), 0) << "round cap before the first point";
    EXPECT_NE(l.at(54, 20), 0) << "round cap after the last point";
    const TColorIG colores[] = {TColorIG(0, 0, 0), TColorIG(255, 0, 0), TColorIG(0, 0, 255)};
    Lienzo c(64, 40);
    c.r.SetLineWidth(4);
    // The colour array has one entry per point, and a segment takes the colour of its second
    // point: the run from 10 to 30 is red (entry 1) and the run from 30 to 50 is blue (entry 2).
    // With a null array the pen colour is used.
    c.r.Polyline(pts, 3, false, colores);
    EXPECT_EQ(c.at(20, 20), 0xF800);
    EXPECT_EQ(c.at(40, 20), kAzul);
}

// Thick segments clear the brush pattern, so the polyline calls have to put back both the pattern
// and the colour. The pattern is compared by pointer: the caller must get the same array back, not
// an equal one.
TEST(RasterLines, PolylineRestoresTheBrush) {
    static const uint8_t kRayas[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    const TPointIG pts[] = {{5, 5}, {30, 20}, {50, 5}, {60, 30}};
    Lienzo l(64, 40);
    l.r.SetBrushColor(TColorIG(0, 255, 0));
    l.r.SetBrushPattern(kRayas);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.SetLineWidth(9);
    l.r.Polyline(pts, 4, true, nullptr);
    EXPECT_EQ(l.r.GetBrushPattern(), kRayas);
    EXPECT_EQ(l.r.BrushColor(), 0x07E0);
    l.r.PolylineAA(pts, 4, false);
    EXPECT_EQ(l.r.GetBrushPattern(), kRayas);
    EXPECT_EQ(l.r.BrushColor(), 0x07E0);
}

// The profile holds a blend level for each pixel across the pen and mirrors around the middle.
// Style 1240 climbs from 15 at the edge to 240 at entries 15 and 16, and style 1241 peaks at half
// of that, 120. The inverse weight completes each level to 256, so entry 0 pairs 15 with 241.
TEST(RasterLines, SoftPenProfiles) {
    TPerfilPluma p;
    TRasterizerZVK16::PerfilPluma(p, 0xFFFF, 32, 1240);
    ASSERT_EQ(p.n, 32);
    EXPECT_EQ(p.alpha[0], 15);
    EXPECT_EQ(p.alpha[15], 240);
    EXPECT_EQ(p.alpha[16], 240);
    EXPECT_EQ(p.alpha[31], 15);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p.alpha[i], p.alpha[31 - i]);
        EXPECT_EQ(p.inversa[i], 256 - p.alpha[i]);
    }
    TRasterizerZVK16::PerfilPluma(p, 0xFFFF, 32, 1241);
    EXPECT_EQ(p.alpha[15], 120);
    EXPECT_EQ(p.alpha[0], 15);
    // A soft line is strongest on its centre line and fades to its edges.
    Lienzo l(64, 64);
    l.r.SetPenColor(TColorIG(0, 0, 255));
    l.r.SetLineWidth(16);
    l.r.SetLineStyle(1240);
    l.r.Line(TPointIG(32, 4), TPointIG(33, 60), false);
    // In row 30 the centre line is near x = 32.5. Column 25 is about 7 pixels to its left, close
    // to the edge of a pen of width 16.
    const int centro = l.at(32, 30) & 31, borde = l.at(25, 30) & 31;
    EXPECT_GT(centro, 25);
    EXPECT_LT(borde, 10);
}

TEST(RasterLines, LineAlphaBlendsARunWithoutItsFarEnd) {
    Lienzo l(16, 4);
    l.r.SetPenColor(kPlumaBlanca);
    // The level comes from the argument and not from the pen, which is opaque here: 128 turns
    // white over black into 0x7BEF. Column 8 is excluded, as in a plain horizontal line.
    l.r.LineAlpha(TPointIG(2, 1), TPointIG(8, 1), 128);
    EXPECT_EQ(l.ColumnasPintadas(1), Rango(2, 7));
    EXPECT_EQ(l.at(2, 1), 0x7BEF);
}

// ---- Tapered lines -------------------------------------------------------------------------------

TEST(RasterTaper, ExchangingTheEndsDrawsTheSameShape) {
    Lienzo a(80, 80), b(80, 80);
    for (Lienzo* l : {&a, &b})
        l->r.SetPenColor(kPlumaBlanca);
    a.r.LineaTrapz(TPointIG(10, 15), 2, TPointIG(60, 50), 10, 65536, false);
    b.r.LineaTrapz(TPointIG(60, 50), 10, TPointIG(10, 15), 2, 65536, false);
    EXPECT_EQ(a.mem, b.mem);
    // Two empty canvases would also compare equal, so this makes sure that something was drawn.
    EXPECT_GT(a.Pintados(), 150);
}

// The trapezoid includes its borders: width 8 around row 20 gives the nine rows 16..24, and both
// end columns, 10 and 60, are painted. Line with the same width paints eight rows and leaves out
// the far end.
TEST(RasterTaper, EqualWidthsFillAParallelogramWithoutExtensions) {
    Lienzo l(80, 40);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.LineaTrapz(TPointIG(10, 20), 8, TPointIG(60, 20), 8, 65536, false);
    EXPECT_EQ(l.ColumnasPintadas(20), Rango(10, 60));
    EXPECT_EQ(l.FilasPintadas(35), Rango(16, 24));
    EXPECT_TRUE(l.FilasPintadas(9).empty());
    EXPECT_TRUE(l.FilasPintadas(61).empty());
}

// The scale is a fixed-point factor where 65536 is 1, so 32768 halves an offset of 10 to 5 when it
// points vertically. Corners 0 and 1 belong to the first end, 2 and 3 to the second. Absolute
// values are compared because the side on which corner 0 falls does not matter here.
TEST(RasterTaper, ScaleHalvesVerticalOffsetsOnly) {
    TPointIG c[4], h[4];
    // Horizontal segment: the offsets are vertical.
    ASSERT_TRUE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 20, TPointIG(100, 0), 20, 65536, 8, c));
    ASSERT_TRUE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 20, TPointIG(100, 0), 20, 32768, 8, h));
    EXPECT_EQ(std::abs(c[0].y), 10);
    EXPECT_EQ(std::abs(h[0].y), 5);
    // Vertical segment: the offsets are horizontal and keep their size.
    ASSERT_TRUE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 20, TPointIG(0, 100), 20, 65536, 8, c));
    ASSERT_TRUE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 20, TPointIG(0, 100), 20, 32768, 8, h));
    EXPECT_EQ(std::abs(c[0].x), 10);
    EXPECT_EQ(std::abs(h[0].x), 10);
    // A taper: the far pair is narrower than the near one.
    ASSERT_TRUE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 20, TPointIG(100, 0), 6, 65536, 8, c));
    EXPECT_GT(std::abs(c[0].y - c[1].y), std::abs(c[2].y - c[3].y));
}

// The limit of 20000 holds for each axis and is inclusive, and the sign of the difference is
// ignored. Equal points are refused too, since they give no direction for the offsets. On false no
// trapezoid is available to draw.
TEST(RasterTaper, SegmentsUpToTheLimitOnly) {
    TPointIG c[4];
    EXPECT_TRUE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 8, TPointIG(20000, 5), 4, 65536, 8, c));
    EXPECT_FALSE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 8, TPointIG(20001, 5), 4, 65536, 8, c));
    EXPECT_FALSE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(0, 0), 8, TPointIG(3, -20001), 4, 65536, 8, c));
    EXPECT_FALSE(TRasterizerZVK16s::EsquinasTrapecio(TPointIG(7, 7), 8, TPointIG(7, 7), 4, 65536, 8, c));
    Lienzo l(64, 64);
    l.r.SetPenColor(kPlumaBlanca);
    // A segment over the limit is dropped whole, even though its first end is on the canvas. The
    // next one spans exactly 20000 columns and is therefore clipped and drawn.
    l.r.LineaTrapz(TPointIG(30, 30), 10, TPointIG(30 + 20001, 40), 4, 65536, false);
    EXPECT_EQ(l.Pintados(), 0);
    l.r.LineaTrapz(TPointIG(-10000, 30), 10, TPointIG(10000, 40), 4, 65536, true);
    EXPECT_GT(l.Pintados(), 0);
    EXPECT_TRUE(l.GuardasIntactas());
}

TEST(RasterTaper, PolylineFlattensJoinsWhereTheWidthAllows) {
    const TPointIG pts[] = {{15, 30}, {45, 30}, {75, 30}};
    const int32_t anchos[] = {10, 6, 2};
    Lienzo l(96, 60);
    l.r.SetPenColor(kPlumaBlanca);
    // The scale of 32768 flattens the joins to half height. At the first point the ellipse has
    // half-axes of 5 and 2.5, so a pixel 3 to the left and 1 up is inside it.
    l.r.PolylineTrapz(pts, anchos, 3, 32768, false);
    // Joins at the first two points: ellipses reaching left of the first point.
    EXPECT_NE(l.at(12, 29), 0);
    // No join at the last (width 2) point: nothing beyond its end.
    EXPECT_EQ(l.at(78, 30), 0);
    EXPECT_TRUE(l.GuardasIntactas());
}

TEST(RasterTaper, PolylinesRestoreTheBrush) {
    static const uint8_t kRayas[8] = {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    const TPointIG pts[] = {{10, 10}, {40, 40}, {70, 20}};
    const int32_t anchos[] = {12, 8, 4};
    Lienzo l(80, 60);
    l.r.SetBrushColor(TColorIG(0, 255, 0));
    l.r.SetBrushPattern(kRayas);
    l.r.SetPenColor(kPlumaBlanca);
    l.r.PolylineTrapzAA(pts, anchos, 3);
    EXPECT_EQ(l.r.GetBrushPattern(), kRayas);
    EXPECT_EQ(l.r.BrushColor(), 0x07E0);
    // Checking the count before the next call shows that the antialiased version really painted,
    // so its restored brush is not just an untouched one.
    EXPECT_GT(l.Pintados(), 200);
    l.r.SetLineStyle(8);
    l.r.PolylineTrapz(pts, anchos, 3, 65536, false);
    EXPECT_EQ(l.r.GetBrushPattern(), kRayas);
    EXPECT_TRUE(l.GuardasIntactas());
}

TEST(RasterLines, ThickDashedLinesDashWholeRuns) {
    // A flat and a steep dashed line of width 4: each run across the line is drawn whole or not at
    // all, and the pattern shows both.
    struct {
        TPointIG a, b;
        bool empinada;
    } casos[] = {{{4, 20}, {90, 30}, false}, {{20, 4}, {30, 90}, true}};
    for (const auto& c : casos) {
        Lienzo l(100, 100);
        l.r.SetPenColor(kPlumaBlanca);
        l.r.SetLineWidth(4);
        l.r.SetLineStyle(1);
        l.r.Line(c.a, c.b, false);
        int vacias = 0, llenas = 0;
        for (int i = 10; i < 80; ++i) {
            // The run is read across the line: a row for the steep case, a column for the flat
            // one. The range 10..79 keeps away from the ends at 4 and 90, where a run could be
            // incomplete.
            const auto run = c.empinada ? l.ColumnasPintadas(i) : l.FilasPintadas(i);
            if (run.empty()) {
                ++vacias;
                continue;
            }
            ++llenas;
            EXPECT_EQ(int(run.size()), run.back() - run.front() + 1) << i;
            EXPECT_GE(run.size(), 4u) << i;
        }
        // Style 1 is lit for three quarters of its period, so drawn runs clearly outnumber gaps.
        // The second check makes sure that gaps exist, because a solid line would pass the first
        // one.
        EXPECT_GT(llenas, 2 * vacias);
        EXPECT_GT(vacias, 5);
    }
}

// Selecting the soft style before the colour is the order that matters here: the blend profile
// already exists when the pen changes, so drawing has to pick up the new colour. A stale black
// profile would leave the centre dark on the black canvas.
TEST(RasterLines, SoftPenFollowsAPenColourSetAfterTheStyle) {
    Lienzo l(64, 64);
    l.r.SetLineWidth(16);
    l.r.SetLineStyle(1240);
    l.r.SetPenColor(TColorIG(255, 0, 0));
    l.r.Line(TPointIG(32, 4), TPointIG(33, 60), false);
    const uint16_t centro = l.at(32, 30);
    EXPECT_GT(centro >> 11, 25) << "red";
    EXPECT_EQ(centro & 0x07FF, 0) << "no trace of the black pen the profile was built with";
}
