// Tests of the rasterizer fills: polygons, rectangles, circles, ellipses, gradients, and golden
// images of small scenes compared pixel for pixel with PNG files in tests/data/raster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/rasterizer16.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

constexpr uint16_t kBlancoFill = 0xFFFF;
constexpr uint16_t kNegro = 0x0000;
constexpr uint16_t kRojoFill = 0xF800;
constexpr uint16_t kAzul = 0x001F;
// Each field is halved and truncated: 31 becomes 15 and 63 becomes 31. Tests use it to tell one
// blend at about half opacity from none or two.
constexpr uint16_t kMitadBlancoNegro = 0x7BEF; // exact average of white and black

// Records the fills that reach the virtual rectangle, to count how a polygon filled its rows.
class RasterRegistro : public TRasterizerZVK16s {
public:
    // Stores the rectangle as it was passed and then lets the base class draw, so one run can
    // check both the calls and the pixels. The using declaration below keeps the base overloads
    // visible, which this override would otherwise hide.
    void Rectangle(const TRectIG& r, uint16_t color) override {
        rects.push_back(r);
        TRasterizerZVK16s::Rectangle(r, color);
    }
    using TRasterizerZVK16s::Rectangle;
    // Sets the starting inset and the amount added for each row, in units of 1/1024 pixel. They
    // are written straight into the base class's state and must be set before the polygon is
    // drawn.
    void SetInset(int32_t inset, int32_t step) {
        insetPol_ = inset;
        insetStepPol_ = step;
    }
    std::vector<TRectIG> rects;
};

using LienzoFill = rastertest::LienzoDe<RasterRegistro>;

// Gives the four corners in ring order, without repeating the first. These are vertices, not a
// half-open rectangle: PolygonY also fills row b and column r when antialiasing is off.
std::vector<TPointIG> Rect(int l, int t, int r, int b) {
    return {{l, t}, {r, t}, {r, b}, {l, b}};
}

} // namespace

// ---- Polygons -----------------------------------------------------------------------------------

TEST(RasterFill, PolygonReturnCodes) {
    LienzoFill l(20, 10);
    // PolygonY answers 0 for nothing to fill, 1 for a fill made and 2 when the polygon covers the
    // whole clip area. PolygonX and PolygonAA answer only true or false.
    EXPECT_EQ(l.r.PolygonY(nullptr, 0, kBlancoFill, false, 0), 0);
    const TPointIG tri[] = {{2, 2}, {8, 2}, {5, 7}};
    EXPECT_EQ(l.r.PolygonY(tri, 0, kBlancoFill, false, 0), 0);
    EXPECT_EQ(l.r.PolygonY(tri, 3, kBlancoFill, false, 0), 1);
    EXPECT_GT(l.Pintados(), 0);
    EXPECT_FALSE(l.r.PolygonX(tri, 0, kBlancoFill, false, 0));
    EXPECT_TRUE(l.r.PolygonX(tri, 3, kBlancoFill, false, 0));
    EXPECT_FALSE(l.r.PolygonAA(tri, 2, kBlancoFill));
    EXPECT_TRUE(l.r.PolygonAA(tri, 3, kBlancoFill));
}

TEST(RasterFill, SquareIncludesLastRowAndRightColumn) {
    for (bool cerrado : {false, true}) {
        LienzoFill l(30, 30);
        std::vector<TPointIG> p = Rect(10, 10, 20, 20);
        // Repeating the first vertex adds an edge of zero length, which must not add a crossing or
        // change the fill.
        if (cerrado) p.push_back(p[0]);
        EXPECT_EQ(l.r.PolygonY(p.data(), int32_t(p.size()), kBlancoFill, false, 0), 1);
        for (int y = 0; y < 30; ++y)
            EXPECT_EQ(l.Fila(y), (y >= 10 && y <= 20) ? "10..20" : "") << y << " closed " << cerrado;
    }
}

TEST(RasterFill, FullCoverageClearsOnceAndAnswersTwo) {
    LienzoFill l(16, 12);
    l.r.SelectClipRect(TRectIG(1, 1, 15, 11));
    // The clip area is columns 1 to 14 and rows 1 to 10, so this polygon covers it completely. The
    // fill becomes a single rectangle of 14 * 10 = 140 pixels.
    const auto p = Rect(0, 0, 16, 11);
    EXPECT_EQ(l.r.PolygonY(p.data(), 4, kRojoFill, false, 0), 2);
    ASSERT_EQ(l.r.rects.size(), 1u); // one clear of the clip rectangle, no rows
    EXPECT_EQ(l.r.rects[0], TRectIG(1, 1, 15, 11));
    EXPECT_EQ(l.Pintados(), 14 * 10);

    // Far larger than the buffer: the same.
    LienzoFill g(16, 12);
    // The vertices are far off the canvas, so coverage has to be judged on the clipped part of the
    // polygon, here all 16 x 12 pixels.
    const auto q = Rect(-500, -300, 900, 700);
    EXPECT_EQ(g.r.PolygonY(q.data(), 4, kRojoFill, false, 0), 2);
    EXPECT_EQ(g.Pintados(), 16 * 12);
}

TEST(RasterFill, CoverageTestInStencilModeDrawsNothing) {
    LienzoFill l(16, 12);
    // In this mode an unantialiased PolygonY only reports coverage, with the same codes 1 and 2.
    // Neither a span nor the single clearing rectangle may be drawn.
    l.r.SetStencilMode(TRasterizerZVK16::kStencilCobertura);
    // The bottom vertices sit on row 11, the last of the canvas. That is enough, because the fill
    // includes its last row.
    const auto cubre = Rect(-2, -2, 20, 11);
    EXPECT_EQ(l.r.PolygonY(cubre.data(), 4, kRojoFill, false, 0), 2);
    const auto casi = Rect(1, 0, 20, 11); // column 0 stays uncovered
    EXPECT_EQ(l.r.PolygonY(casi.data(), 4, kRojoFill, false, 0), 1);
    // The diagonal side leaves the lower right half uncovered, so matching the canvas's corner
    // coordinates on two sides is not full coverage.
    const TPointIG tri[] = {{0, 0}, {15, 0}, {0, 11}};
    EXPECT_EQ(l.r.PolygonY(tri, 3, kRojoFill, false, 0), 1);
    EXPECT_EQ(l.Pintados(), 0);
    EXPECT_TRUE(l.r.rects.empty());
}

TEST(RasterFill, CoverageNeedsOpaqueSolidUnantialiasedFill) {
    // Having a pattern at all rules out the shortcut: a patterned fill may leave pixels unpainted,
    // so one solid rectangle could not stand in for it.
    const uint8_t patron[8] = {};
    struct Caso {
        const char* nombre;
        bool aa;
        // Both 0 and 255 mean opaque for PolygonY, so an alpha of 0 does not make the polygon
        // invisible.
        int alpha;
        const uint8_t* patron;
        int esperado;
    } casos[] = {{"opaque", false, 0, nullptr, 2},
                 {"255 is opaque", false, 255, nullptr, 2},
                 {"antialiased", true, 0, nullptr, 1},
                 {"translucent", false, 100, nullptr, 1},
                 {"patterned", false, 0, patron, 1}};
    for (const Caso& c : casos) {
        LienzoFill l(8, 6);
        l.r.SetBrushPattern(c.patron);
        // Rows 0 to 5 and all 8 columns are covered in each case, so a result of 1 can come only
        // from the fill settings.
        const auto p = Rect(0, 0, 8, 5);
        EXPECT_EQ(l.r.PolygonY(p.data(), 4, kRojoFill, c.aa, c.alpha), c.esperado) << c.nombre;
    }
}

TEST(RasterFill, UncoveredRowEndsTheShortcutWithOneRectangleAbove) {
    LienzoFill l(12, 10);
    // Full width except a notch on row 6.
    const TPointIG p[] = {{0, 0}, {12, 0}, {12, 9}, {6, 9}, {6, 6}, {5, 6}, {5, 9}, {0, 9}};
    // Rows 0 to 5 span the full width and are gathered into one rectangle with the exclusive
    // bottom 6. The notch between columns 5 and 6 breaks the run at row 6, and from there rows are
    // filled span by span; the answer is then 1, not 2.
    EXPECT_EQ(l.r.PolygonY(p, 8, kAzul, false, 0), 1);
    // At least one, not exactly one, because the rows below the notch may reach Rectangle as well.
    ASSERT_GE(l.r.rects.size(), 1u);
    EXPECT_EQ(l.r.rects[0], TRectIG(0, 0, 12, 6));
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(l.Fila(y), "0..11") << y;
}

TEST(RasterFill, EvenOddLeavesInnerRingEmpty) {
    LienzoFill l(30, 30);
    std::vector<TPointIG> pts = Rect(2, 2, 27, 27);
    const auto in = Rect(10, 10, 19, 19);
    pts.insert(pts.end(), in.rbegin(), in.rend()); // orientation does not matter
    // The points of all rings lie one after another in a single array, and each count says how
    // many belong to the next ring: points 0 to 3 are the outer square, 4 to 7 the inner.
    const int32_t counts[] = {4, 4};
    EXPECT_EQ(l.r.PolyPolygonY(pts.data(), counts, 2, kBlancoFill, 255), 1);
    // Crossings fill both ends inclusively: the hole is the inner ring's interior.
    EXPECT_EQ(l.Fila(5), "2..27");
    EXPECT_EQ(l.Fila(10), "2..10 19..27");
    // An edge counts from its top row up to, but not including, its bottom row. The inner ring
    // therefore cuts rows 10 to 18, and row 19 is whole again. The outer ring's last row, 27, is
    // still filled.
    EXPECT_EQ(l.Fila(15), "2..10 19..27");
    EXPECT_EQ(l.Fila(19), "2..27");
    EXPECT_EQ(l.Fila(27), "2..27");
    // No rings, rings without points, and a null point array each answer 0.
    EXPECT_EQ(l.r.PolyPolygonY(pts.data(), counts, 0, kBlancoFill, 255), 0);
    const int32_t vacios[] = {0, 0};
    EXPECT_EQ(l.r.PolyPolygonY(pts.data(), vacios, 2, kBlancoFill, 255), 0);
    EXPECT_EQ(l.r.PolyPolygonY(nullptr, counts, 2, kBlancoFill, 255), 0);
}

TEST(RasterFill, SelfIntersectingPolygonFollowsEvenOdd) {
    LienzoFill l(30, 30);
    // A pentagram: its centre crosses four edges and stays empty.
    const TPointIG estrella[] = {{15, 1}, {24, 28}, {1, 10}, {29, 10}, {6, 28}};
    l.r.PolygonY(estrella, 5, kBlancoFill, false, 0);
    // Row 16 crosses the star at about x = 8.7, 10, 20 and 21.3. The crossings are paired from the
    // left, so 8.7 to 10 and 20 to 21.3 are filled, and column 15 falls in the gap between the
    // pairs.
    EXPECT_EQ(l.at(15, 16), kNegro);
    EXPECT_EQ(l.at(15, 5), kBlancoFill);
    EXPECT_EQ(l.at(4, 10), kBlancoFill);
}

TEST(RasterFill, PatternIsAlignedToThePolygonsTopLeft) {
    // The shift of 3 is odd on purpose: a checkerboard anchored to the canvas instead of the
    // polygon would come out with its two colours swapped there.
    for (int dx : {0, 3}) {
        LienzoFill l(24, 24);
        const uint8_t damero[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        l.r.SetBrushPattern(damero);
        const auto p = Rect(5 + dx, 7, 15 + dx, 17);
        l.r.PolygonY(p.data(), 4, kBlancoFill, false, 0);
        for (int y = 7; y <= 17; ++y)
            for (int x = 5 + dx; x <= 15 + dx; ++x)
                EXPECT_EQ(l.at(x, y), ((x - 5 - dx + y - 7) & 1) ? kBlancoFill : kNegro) << x << "," << y;
    }
}

TEST(RasterFill, HollowBrushDrawsNothing) {
    LienzoFill l(40, 40);
    l.r.SetBrushPattern(TRasterizerZVK16::kPatronHueco);
    // The canvas is black, so a white brush makes any pixel that slips through countable by
    // Pintados. The calls below cover solid, antialiased and translucent fills, by rows and by
    // columns, as each has to respect the hollow brush.
    l.r.SetBrushColor(TColorIG(255, 255, 255));
    const auto p = Rect(1, 1, 30, 30);
    const int32_t counts[] = {4};
    l.r.PolygonY(p.data(), 4, kBlancoFill, false, 0);
    l.r.PolygonY(p.data(), 4, kBlancoFill, true, 0);
    l.r.PolygonY(p.data(), 4, kBlancoFill, false, 100);
    l.r.PolygonX(p.data(), 4, kBlancoFill, false, 0);
    l.r.PolyPolygonY(p.data(), counts, 1, kBlancoFill, 255);
    l.r.Polygon(p.data(), 4);
    l.r.PolygonAlpha(p.data(), 4, 128);
    l.r.Rectangle(TRectIG(0, 0, 40, 40));
    l.r.RectangleA(TRectIG(0, 0, 40, 40), 50);
    l.r.RectangleGradient(TRectIG(0, 0, 40, 40), true, TColorIG(255, 0, 0), TColorIG(0, 0, 255));
    l.r.Rectangle_Arrodonit(TRectIG(0, 0, 40, 40), 10);
    l.r.Rectangle_Arrodonit_Alpha(TRectIG(0, 0, 40, 40), 10, 60);
    l.r.CircleSolid(TPointIG(20, 20), 10);
    l.r.CircleSolidAA(TPointIG(20, 20), 10);
    l.r.EllipseSolid(TPointIG(20, 20), 10, 5, true);
    EXPECT_EQ(l.Pintados(), 0);
}

TEST(RasterFill, AntialiasedSpanEnds) {
    // Edges through half pixels on row 1: the five-pixel span gets a partial pixel at each end.
    LienzoFill l(24, 4, kBlancoFill);
    // On row 1 the left edge is at 10.5 and the right edge at 15.5. The left end pixel is covered
    // by what remains after the fraction, 255 - 128, and the right end pixel by the fraction
    // itself, 128.
    const TPointIG ancho[] = {{10, 0}, {15, 0}, {16, 2}, {11, 2}};
    l.r.PolygonY(ancho, 4, kNegro, true, 0);
    EXPECT_EQ(l.at(9, 1), kBlancoFill);
    EXPECT_EQ(l.at(10, 1), kMitadBlancoNegro); // alpha 255 - 128 = 127: an exact average
    for (int x = 11; x <= 14; ++x)
        EXPECT_EQ(l.at(x, 1), kNegro) << x;
    EXPECT_EQ(l.at(15, 1), kMitadBlancoNegro); // alpha 128
    EXPECT_EQ(l.at(16, 1), kBlancoFill);

    // A two-pixel span is filled fully.
    LienzoFill e(24, 4, kBlancoFill);
    // The edges cross row 1 at 10.5 and 11.5, so the span is just columns 10 and 11. Both must be
    // solid, where a longer span would have blended them.
    const TPointIG estrecho[] = {{10, 0}, {11, 0}, {12, 2}, {11, 2}};
    e.r.PolygonY(estrecho, 4, kNegro, true, 0);
    EXPECT_EQ(e.Fila(1, kBlancoFill), "10..11");
    EXPECT_EQ(e.at(10, 1), kNegro);
    EXPECT_EQ(e.at(11, 1), kNegro);
}

TEST(RasterFill, TranslucentAntialiasedEndsScaleTheCoverage) {
    LienzoFill l(24, 4, kBlancoFill);
    const TPointIG ancho[] = {{10, 0}, {15, 0}, {16, 2}, {11, 2}};
    l.r.PolygonY(ancho, 4, kNegro, true, 200);
    TColor16PMAsh s;
    TRasterizerZVK16::MultiplicaColorAlpha(kNegro, 200, s);
    // The body colour is worked out now because s is reused below for the two end pixels.
    const uint16_t cuerpo = TRasterizerZVK16::AlphaFuncPreM3(kBlancoFill, s);
    // Coverage and opacity are multiplied together: (127 * 200) >> 8 = 99 for the left end and
    // (128 * 200) >> 8 = 100 for the right.
    TRasterizerZVK16::MultiplicaColorAlpha(kNegro, (127 * 200) >> 8, s);
    EXPECT_EQ(l.at(10, 1), TRasterizerZVK16::AlphaFuncPreM3(kBlancoFill, s));
    TRasterizerZVK16::MultiplicaColorAlpha(kNegro, (128 * 200) >> 8, s);
    EXPECT_EQ(l.at(15, 1), TRasterizerZVK16::AlphaFuncPreM3(kBlancoFill, s));
    EXPECT_EQ(l.at(12, 1), cuerpo);
    // Antialiasing draws even in the coverage-test stencil mode.
    LienzoFill e(24, 4, kBlancoFill);
    e.r.SetStencilMode(TRasterizerZVK16::kStencilCobertura);
    e.r.PolygonY(ancho, 4, kNegro, true, 0);
    EXPECT_EQ(e.at(12, 1), kNegro);
}

TEST(RasterFill, AntialiasingSkipsUncoveredEndPixels) {
    // An edge on a pixel boundary gives coverage 0 at the right end: that pixel stays as it was.
    LienzoFill l(20, 6, kBlancoFill);
    // The right edge lies exactly on column 12, so its fraction is 0 and the row ends at 11.
    // Without antialiasing the same polygon would include column 12. On the left the fraction is
    // also 0, which there means full coverage.
    const auto p = Rect(3, 1, 12, 4);
    l.r.PolygonY(p.data(), 4, kNegro, true, 0);
    EXPECT_EQ(l.Fila(2, kBlancoFill), "3..11");
}

TEST(RasterFill, TranslucentPolygonBlendsEachPixelOnce) {
    // Alphas around one half must all give the same grey. A pixel blended twice, for example where
    // two spans meet, would be darker and match neither allowed value.
    for (int a = 126; a <= 130; ++a) {
        LienzoFill l(20, 20, kBlancoFill);
        const TPointIG tri[] = {{1, 1}, {18, 3}, {6, 18}};
        l.r.PolygonY(tri, 3, kNegro, false, a);
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint16_t v = l.at(x, y);
                ASSERT_TRUE(v == kBlancoFill || v == kMitadBlancoNegro) << a << " " << x << "," << y;
                n += v == kMitadBlancoNegro;
            }
        // The triangle has an area of 139.5 pixels, so this limit only guards against an empty or
        // mostly empty fill.
        EXPECT_GT(n, 100);
    }
}

TEST(RasterFill, HugeCoordinatesAreFilledSafely) {
    LienzoFill l(40, 30);
    // Half-plane above the diagonal, drawn from vertices a billion pixels away.
    const TPointIG tri[] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {1000000000, 1000000000}};
    EXPECT_EQ(l.r.PolygonY(tri, 3, kBlancoFill, false, 0), 1);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Pixels within one step of the diagonal are left out, as either colour is acceptable
            // where the edge is rounded.
            if (x > y + 1) {
                EXPECT_EQ(l.at(x, y), kBlancoFill) << x << "," << y;
            }
            if (x < y - 1) {
                EXPECT_EQ(l.at(x, y), kNegro) << x << "," << y;
            }
        }
    // From INT32_MIN to INT32_MAX the width is 4,294,967,295, so even a plain subtraction
    // overflows 32 bits.
    const TPointIG todo[] = {
        {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
    EXPECT_EQ(l.r.PolygonY(todo, 4, kRojoFill, false, 0), 2);
    // The argument is the background to compare with: zero pixels differ from red, so the whole
    // canvas was filled.
    EXPECT_EQ(l.Pintados(kRojoFill), 0);
    EXPECT_TRUE(l.GuardasIntactas());
}

TEST(RasterFill, PolygonXFillsColumns) {
    LienzoFill l(20, 12);
    const auto p = Rect(2, 3, 15, 8);
    // Filling by columns must keep the inclusive limits of PolygonY: column 15 and row 8 are
    // painted.
    EXPECT_TRUE(l.r.PolygonX(p.data(), 4, kBlancoFill, false, 0));
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(l.Fila(y), (y >= 3 && y <= 8) ? "2..15" : "") << y;
    // Antialiased: a tall enough column gets partial pixels at both ends.
    LienzoFill a(10, 20, kBlancoFill);
    // The slanted top and bottom edges drop one pixel over four columns, so column 2 meets both
    // halfway through a pixel.
    const TPointIG q[] = {{0, 2}, {4, 3}, {4, 13}, {0, 12}};
    a.r.PolygonX(q, 4, kNegro, true, 0);
    // Column 2 crosses the edges at y 2.5 and 12.5.
    EXPECT_EQ(a.at(2, 1), kBlancoFill);
    EXPECT_EQ(a.at(2, 2), kMitadBlancoNegro); // top at 255 - 128
    EXPECT_EQ(a.at(2, 8), kNegro);
    EXPECT_EQ(a.at(2, 12), kMitadBlancoNegro); // bottom at 128
    EXPECT_EQ(a.at(2, 13), kBlancoFill);
}

TEST(RasterFill, InsetNarrowsRowsAsItGrows) {
    LienzoFill l(30, 10);
    // 1024 is one pixel. The step is added before a row is drawn, so row y is narrowed by 2 + y
    // pixels on each side: 5..25 becomes 7..23 on row 0 and 13..17 on row 6.
    l.r.SetInset(1024, 1024);
    const auto p = Rect(5, 0, 25, 6);
    l.r.PolygonY(p.data(), 4, kBlancoFill, false, 0);
    EXPECT_EQ(l.Fila(0), "7..23"); // grown to 2 pixels before the first row
    EXPECT_EQ(l.Fila(1), "8..22");
    EXPECT_EQ(l.Fila(6), "13..17");
}

// ---- Rectangles ---------------------------------------------------------------------------------

TEST(RasterFill, RectangleIsClippedAndHalfOpen) {
    LienzoFill l(10, 8);
    l.r.SelectClipRect(TRectIG(1, 1, 9, 7));
    // Clipping leaves columns 1 to 4 and rows 3 to 6, that is 16 pixels; the reversed rectangle
    // that follows must not change this count.
    l.r.Rectangle(TRectIG(-5, 3, 5, 100), kBlancoFill);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(l.Fila(y), (y >= 3 && y < 7) ? "1..4" : "") << y;
    l.r.Rectangle(TRectIG(6, 3, 4, 5), kRojoFill); // reversed: nothing
    EXPECT_EQ(l.Pintados(), 16);
}

TEST(RasterFill, ReversedGradientRectangleDrawsNothing) {
    LienzoFill l(10, 4);
    // Here left is greater than right, and in the next call top is greater than bottom. Either one
    // must end the work before a colour step is derived from a negative size.
    l.r.RectangleGradient(TRectIG(8, 0, 2, 4), false, TColorIG(255, 0, 0), TColorIG(0, 0, 255));
    l.r.RectangleGradient(TRectIG(2, 4, 8, 0), false, TColorIG(255, 0, 0), TColorIG(0, 0, 255));
    EXPECT_EQ(l.Pintados(), 0);
}

TEST(RasterFill, GradientRowsStopOneStepShort) {
    LienzoFill l(4, 4);
    l.r.RectangleGradient(TRectIG(0, 0, 4, 4), false, TColorIG(0, 0, 0), TColorIG(255, 255, 255));
    // Row y gets 255 * y / 4, truncated: 0, 63, 127, 191. The end colour would belong to row 4,
    // one past the rectangle.
    const int rojos[] = {0, 63, 127, 191};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(l.at(1, y), TColorIG(rojos[y], rojos[y], rojos[y]).Col16bits_565()) << y;
}

TEST(RasterFill, ClippedGradientKeepsItsColours) {
    LienzoFill l(4, 4);
    // Rows 0 and 1 are clipped away but still have to advance the gradient; otherwise row 2 would
    // start again from black instead of 127.
    l.r.SelectClipRect(TRectIG(0, 2, 4, 4));
    l.r.RectangleGradient(TRectIG(0, 0, 4, 4), false, TColorIG(0, 0, 0), TColorIG(255, 255, 255));
    EXPECT_EQ(l.at(0, 1), kNegro);
    EXPECT_EQ(l.at(0, 2), TColorIG(127, 127, 127).Col16bits_565());
    EXPECT_EQ(l.at(0, 3), TColorIG(191, 191, 191).Col16bits_565());
}

TEST(RasterFill, RoundedRectangleCorners) {
    LienzoFill l(20, 10);
    l.r.SetBrushColor(TColorIG(255, 255, 255));
    // The last argument is a diameter, so the corners have radius 3. Only the two outermost rows
    // at the top and bottom are shortened, in mirror image.
    l.r.Rectangle_Arrodonit(TRectIG(0, 0, 20, 10), 6);
    const char* filas[] = {"2..17", "1..18", "0..19", "0..19", "0..19", "0..19", "0..19", "0..19", "1..18", "2..17"};
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(l.Fila(y), filas[y]) << y;
}

TEST(RasterFill, TranslucentRoundedRectangleBlendsEveryPixelOnce) {
    // The cases go to the limits of the corner size: diameters 0 and 1, a diameter equal to the
    // height, one larger than the height, a single pixel, and a rectangle partly off the canvas.
    struct Caso {
        TRectIG r;
        int diametro;
    } casos[] = {{TRectIG(2, 2, 30, 20), 10}, {TRectIG(2, 2, 30, 20), 0},  {TRectIG(2, 2, 30, 20), 1},
                 {TRectIG(2, 2, 30, 12), 10}, {TRectIG(2, 2, 30, 13), 40}, {TRectIG(5, 5, 6, 6), 4},
                 {TRectIG(-4, -3, 12, 9), 8}};
    for (const Caso& c : casos) {
        // The opaque shape serves as a mask for the translucent one. Where it painted, black at
        // alpha 128 over white must give the exact half grey, which fails if corners and body
        // overlap or leave a gap.
        LienzoFill opaco(32, 24), l(32, 24, kBlancoFill);
        opaco.r.SetBrushColor(TColorIG(255, 255, 255));
        opaco.r.Rectangle_Arrodonit(c.r, c.diametro);
        l.r.SetBrushColor(TColorIG(0, 0, 0));
        l.r.Rectangle_Arrodonit_Alpha(c.r, c.diametro, 128);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(l.at(x, y), opaco.at(x, y) ? kMitadBlancoNegro : kBlancoFill)
                    << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom << " d" << c.diametro
                    << " at " << x << "," << y;
        EXPECT_GT(opaco.Pintados(), 0);
        // Nothing outside the rectangle.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                if (!c.r.Contains(TPointIG(x, y))) {
                    ASSERT_EQ(opaco.at(x, y), kNegro) << x << "," << y;
                }
    }
}

TEST(RasterFill, TranslucentPenBlendsTheRoundedOutline) {
    LienzoFill l(24, 16, kBlancoFill);
    // The fourth component is the alpha. Sides and arcs must both use it, and an outline pixel
    // drawn once gives half grey over white.
    l.r.SetPenColor(TColorIG(0, 0, 0, 128));
    l.r.Rectangle_Arrodonit_Vacio(TRectIG(2, 2, 22, 14), 8);
    EXPECT_EQ(l.at(10, 2), kMitadBlancoNegro); // a side
    EXPECT_EQ(l.at(2, 8), kMitadBlancoNegro);
    EXPECT_EQ(l.at(4, 3), kMitadBlancoNegro); // an arc
    EXPECT_EQ(l.at(12, 8), kBlancoFill);
}

TEST(RasterFill, RoundedOutlineTracesTheBorder) {
    LienzoFill l(24, 16);
    l.r.SetPenColor(TColorIG(255, 255, 255));
    // The rectangle is half-open, so the outline runs along columns 2 and 21 and rows 2 and 13.
    // The top run 5..18 is centred between those columns, as 5 + 18 = 2 + 21.
    l.r.Rectangle_Arrodonit_Vacio(TRectIG(2, 2, 22, 14), 8);
    EXPECT_EQ(l.Fila(2), "5..18"); // top side and the flat tops of the arcs
    EXPECT_EQ(l.Fila(13), "5..18");
    EXPECT_EQ(l.at(2, 8), kBlancoFill); // left side
    EXPECT_EQ(l.at(21, 8), kBlancoFill);
    EXPECT_EQ(l.at(12, 8), kNegro); // interior untouched
    EXPECT_EQ(l.at(2, 2), kNegro);  // corner cut
    // Each corner arc is 4-connected to its sides.
    EXPECT_NE(l.at(3, 4) | l.at(4, 3), kNegro);
}

// ---- Circles and ellipses -----------------------------------------------------------------------

TEST(RasterFill, SolidCircleRows) {
    LienzoFill l(12, 12);
    l.r.SetBrushColor(TColorIG(255, 255, 255));
    l.r.CircleSolid(TPointIG(5, 5), 2);
    // Radius 2 about row 5 reaches rows 3 to 7, with the outer two reduced to the centre column.
    const char* filas[] = {"", "", "", "5..5", "3..7", "3..7", "3..7", "5..5", "", "", "", ""};
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(l.Fila(y), filas[y]) << y;
    // Radius 0 is valid and paints the centre pixel alone, unlike a negative radius, which paints
    // nothing.
    LienzoFill z(5, 5);
    z.r.SetBrushColor(TColorIG(255, 255, 255));
    z.r.CircleSolid(TPointIG(2, 2), 0);
    EXPECT_EQ(z.Pintados(), 1);
}

TEST(RasterFill, SolidCircleIsMirroredAndRound) {
    for (int radio : {1, 3, 7, 12, 20}) {
        // An odd size with the centre at 25 puts the mirror of column x at 50 - x, so the symmetry
        // checks can run over the whole canvas. The largest radius, 20, still fits unclipped.
        LienzoFill l(51, 51);
        l.r.SetBrushColor(TColorIG(255, 255, 255));
        l.r.CircleSolid(TPointIG(25, 25), radio);
        for (int y = 0; y < 51; ++y)
            for (int x = 0; x < 51; ++x) {
                ASSERT_EQ(l.at(x, y), l.at(50 - x, y)) << radio << " " << x << "," << y;
                ASSERT_EQ(l.at(x, y), l.at(x, 50 - y)) << radio;
                const int d2 = (x - 25) * (x - 25) + (y - 25) * (y - 25);
                // Only pixels at least one step inside or outside the radius are decided; the ring
                // between them is left to the drawing method's rounding.
                if (d2 <= (radio - 1) * (radio - 1)) {
                    ASSERT_EQ(l.at(x, y), kBlancoFill);
                }
                if (d2 >= (radio + 1) * (radio + 1)) {
                    ASSERT_EQ(l.at(x, y), kNegro);
                }
            }
    }
}

TEST(RasterFill, CircleOutline) {
    LienzoFill l(24, 24);
    l.r.SetPenColor(TColorIG(255, 255, 255));
    l.r.Circle(TPointIG(10, 10), 5);
    for (const TPointIG& p : {TPointIG(10, 5), TPointIG(10, 15), TPointIG(5, 10), TPointIG(15, 10), TPointIG(13, 14),
                              TPointIG(14, 13), TPointIG(6, 7)})
        EXPECT_EQ(l.at(p.x, p.y), kBlancoFill) << p.x << "," << p.y;
    EXPECT_EQ(l.at(10, 10), kNegro);
    EXPECT_EQ(l.Fila(5), "8..12");
    // The exact count catches stray or missing pixels that the sampled points above would not
    // show.
    EXPECT_EQ(l.Pintados(), 28);
}

TEST(RasterFill, AntialiasedCircleOutline) {
    LienzoFill l(24, 24, kBlancoFill);
    l.r.SetPenColor(TColorIG(0, 0, 0));
    l.r.CircleAA(TPointIG(10, 10), 5);
    // On the axes the root is exact: one opaque pixel, and the next one out is left alone.
    EXPECT_EQ(l.at(10, 5), kNegro);
    EXPECT_EQ(l.at(10, 4), kBlancoFill);
    EXPECT_EQ(l.at(15, 10), kNegro);
    EXPECT_EQ(l.at(16, 10), kBlancoFill);
    EXPECT_EQ(l.at(10, 10), kBlancoFill);
    // Off the axes two neighbours share the coverage.
    EXPECT_NE(l.at(13, 6), kBlancoFill);
    // The loop stops at column 20 because the mirror axis is column 10; columns 21 to 23 have no
    // partner on the canvas.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x <= 20; ++x)
            ASSERT_EQ(l.at(x, y), l.at(20 - x, y)) << x << "," << y;
}

TEST(RasterFill, AntialiasedSolidCircle) {
    LienzoFill l(40, 40, kBlancoFill);
    l.r.SetBrushColor(TColorIG(0, 0, 0));
    l.r.CircleSolidAA(TPointIG(20, 20), 8);
    EXPECT_EQ(l.at(20, 20), kNegro);
    EXPECT_EQ(l.at(19, 19), kNegro);
    EXPECT_EQ(l.at(20, 30), kBlancoFill);
    // Counts pixels that are neither black nor white. Without them the disc would have hard edges,
    // even if it passed the solid and mirror checks.
    int parciales = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            parciales += l.at(x, y) != kBlancoFill && l.at(x, y) != kNegro;
    EXPECT_GT(parciales, 8);
    // The disc is centred between pixels 19 and 20: left and right halves mirror.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(l.at(x, y), l.at(39 - x, y)) << x << "," << y;
}

TEST(RasterFill, EllipseRowsAroundTheRowAboveTheCentre) {
    LienzoFill l(40, 20);
    l.r.SetBrushColor(TColorIG(255, 255, 255));
    // The last argument chooses between filling with the brush and, when false, tracing with the
    // pen. The filled shape spans rows 6 to 12, so rows 5 and 13 are the first empty ones.
    l.r.EllipseSolid(TPointIG(20, 10), 6, 3, true); // traced with rx 5, ry 3 about row 9
    EXPECT_EQ(l.Fila(9), "15..24");
    EXPECT_EQ(l.Fila(5), "");
    EXPECT_EQ(l.Fila(13), "");
    EXPECT_FALSE(l.Fila(6).empty());
    EXPECT_FALSE(l.Fila(12).empty());
    for (int d = 1; d <= 3; ++d)
        EXPECT_EQ(l.Fila(9 - d), l.Fila(9 + d)) << d;

    LienzoFill o(40, 20);
    o.r.SetPenColor(TColorIG(255, 255, 255));
    // Same ellipse as an outline. On row 9 it reaches column 25, while the filled row stops at 24,
    // so the two do not coincide on the right.
    o.r.EllipseSolid(TPointIG(20, 10), 6, 3, false);
    EXPECT_EQ(o.at(25, 9), kBlancoFill);
    EXPECT_EQ(o.at(15, 9), kBlancoFill);
    EXPECT_EQ(o.at(20, 9), kNegro);
    EXPECT_LT(o.Pintados(), l.Pintados());
}

TEST(RasterFill, ShapesFarOutsideDrawNothing) {
    LienzoFill l(20, 20);
    l.r.SetBrushColor(TColorIG(255, 255, 255));
    l.r.SetPenColor(TColorIG(255, 255, 255));
    l.r.CircleSolid(TPointIG(-30, 5), 10);
    l.r.CircleSolidAA(TPointIG(5, 60), 10);
    l.r.Circle(TPointIG(50, 5), 10);
    l.r.CircleAA(TPointIG(5, -50), 10);
    l.r.EllipseSolid(TPointIG(5, 90), 30, 10, true);
    // This centre is on the canvas, so it is the negative radius that must stop the drawing.
    l.r.CircleSolid(TPointIG(5, 5), -3);
    EXPECT_EQ(l.Pintados(), 0);
    // Partly visible shapes are clipped.
    l.r.CircleSolid(TPointIG(-5, 10), 8);
    l.r.EllipseSolid(TPointIG(25, 10), 9, 30, true);
    l.r.CircleSolidAA(TPointIG(10, 22), 6);
    EXPECT_GT(l.Pintados(), 0);
    EXPECT_TRUE(l.GuardasIntactas());
}

// ---- Golden images ------------------------------------------------------------------------------
//
// Each scene is rendered into an RGB565 buffer and compared pixel for pixel with
// tests/data/raster/<name>.png through the shared golden-image helpers of rasterizer_test_canvas.h.

namespace {

constexpr int kAnchoEscena = 96;
constexpr int kAltoEscena = 72;

using rastertest::CompruebaDorada;

} // namespace

TEST(RasterGolden, MapAreas) {
    // Land, a lake with an island, a hatched forest, a translucent park over a road block.
    LienzoFill l(kAnchoEscena, kAltoEscena);
    RasterRegistro& r = l.r;
    r.Clear(TColorIG(238, 232, 214));
    // The land extends past the left, right and bottom of the 96 x 72 canvas, so the scene also
    // depends on clipping the polygon's edges.
    const TPointIG tierra[] = {{-10, 40}, {20, 30}, {45, 38}, {70, 22}, {110, 30}, {110, 80}, {-10, 80}};
    r.PolygonY(tierra, 7, TColorIG(200, 220, 170).Col16bits_565(), false, 0);
    const TPointIG lago[] = {{8, 6},   {30, 2},  {44, 10}, {40, 26}, {22, 30}, {6, 20}, // shore
                             {18, 12}, {28, 10}, {30, 18}, {20, 20}};                   // island
    const int32_t anillos[] = {6, 4};
    r.PolyPolygonY(lago, anillos, 2, TColorIG(150, 190, 230).Col16bits_565(), 255);
    const uint8_t rayado[8] = {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE};
    r.SetBrushPattern(rayado);
    const TPointIG bosque[] = {{55, 44}, {90, 40}, {86, 66}, {60, 62}};
    r.PolygonY(bosque, 4, TColorIG(40, 120, 40).Col16bits_565(), false, 0);
    // The pattern stays set until it is cleared. Without this line the rectangle, the park and the
    // star below would be hatched too.
    r.SetBrushPattern(nullptr);
    r.SetBrushColor(TColorIG(230, 120, 80));
    r.Rectangle(TRectIG(10, 50, 40, 58));
    const TPointIG parque[] = {{5, 45}, {35, 42}, {48, 60}, {14, 68}};
    // Alpha 100 mixes the park with whatever is already there, so it has to come after the land,
    // the forest and the road block.
    r.PolygonY(parque, 4, TColorIG(30, 160, 60).Col16bits_565(), false, 100);
    // A five-pointed star drawn with crossing edges: its centre stays open, and its antialiased
    // edges blend with the land and background beneath.
    const TPointIG estrella[] = {{70, 2}, {78, 20}, {60, 9}, {82, 9}, {64, 20}};
    r.PolygonY(estrella, 5, TColorIG(200, 40, 40).Col16bits_565(), true, 0);
    CompruebaDorada("map_areas", l);
}

TEST(RasterGolden, CirclesAndEllipses) {
    LienzoFill l(kAnchoEscena, kAltoEscena, kBlancoFill);
    RasterRegistro& r = l.r;
    r.SetBrushColor(TColorIG(40, 90, 200));
    r.CircleSolid(TPointIG(14, 14), 10);
    r.CircleSolidAA(TPointIG(40, 14), 10);
    r.SetPenColor(TColorIG(200, 30, 30));
    r.Circle(TPointIG(66, 14), 10);
    r.CircleAA(TPointIG(84, 14), 9);
    r.SetBrushColor(TColorIG(250, 180, 40));
    r.EllipseSolid(TPointIG(20, 45), 16, 8, true);
    r.SetPenColor(TColorIG(20, 20, 20));
    // The pen outline is drawn after the fill of the same ellipse, so it lies on top where the two
    // overlap.
    r.EllipseSolid(TPointIG(20, 45), 16, 8, false);
    r.SetBrushColor(TColorIG(30, 150, 90));
    // Taller than wide, the opposite of the first ellipse, so both proportions are compared.
    r.EllipseSolid(TPointIG(60, 50), 8, 18, true);
    r.SetBrushColor(TColorIG(120, 40, 160));
    r.CircleSolidAA(TPointIG(86, 62), 14); // clipped at the corner
    r.CircleSolid(TPointIG(2, 70), 6);
    CompruebaDorada("circles_ellipses", l);
}

TEST(RasterGolden, RectanglesAndGradients) {
    LienzoFill l(kAnchoEscena, kAltoEscena, kBlancoFill);
    RasterRegistro& r = l.r;
    r.RectangleGradient(TRectIG(0, 0, 96, 30), false, TColorIG(20, 60, 140), TColorIG(200, 230, 255));
    r.SetBrushColor(TColorIG(255, 255, 255));
    // The translucent box takes on the gradient's colours, so the gradient has to be drawn first.
    r.Rectangle_Arrodonit_Alpha(TRectIG(6, 6, 50, 24), 10, 160);
    r.SetBrushColor(TColorIG(230, 90, 40));
    r.Rectangle_Arrodonit(TRectIG(56, 4, 92, 26), 12);
    r.SetPenColor(TColorIG(0, 0, 0));
    // Uses the same rectangle and diameter as the fill before it, so a mismatch between the two
    // corner shapes would show in the image.
    r.Rectangle_Arrodonit_Vacio(TRectIG(56, 4, 92, 26), 12);
    r.SelectClipRect(TRectIG(4, 34, 60, 70));
    // The gradient starts and ends outside the clip area, so the visible part must begin and end
    // with intermediate colours.
    r.RectangleGradient(TRectIG(0, 32, 96, 72), true, TColorIG(250, 250, 200), TColorIG(120, 60, 20));
    // Without this the translucent shapes and the arrow would be cut to columns 4 to 59 and rows
    // 34 to 69.
    r.Fin_SelectClipRect();
    r.SetBrushColor(TColorIG(0, 80, 0));
    r.RectangleA(TRectIG(40, 40, 90, 60), 128);
    // The diameter 28 equals the width of the rectangle, so the ends are full half circles with no
    // straight top or bottom side.
    r.Rectangle_Arrodonit_Alpha(TRectIG(66, 36, 94, 70), 28, 64);
    const TPointIG flecha[] = {{10, 60}, {30, 44}, {30, 52}, {52, 52}, {52, 68}, {30, 68}, {30, 76}};
    // Combines antialiasing with alpha 128, so the edge pixels use coverage times opacity. The
    // arrow's lowest point, at row 76, is cut off by the canvas.
    r.PolygonY(flecha, 7, TColorIG(20, 20, 120).Col16bits_565(), true, 128);
    CompruebaDorada("rectangles_gradients", l);
}
