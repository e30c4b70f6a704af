// Tests of the drawing context's shapes, extended line styles, clip stack and bitmaps, the icon badge and
// the nine-part frame, with a golden image of a scene that uses them all through the context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "graphics/app_icon.h"
#include "graphics/dib.h"
#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/line_styles.h"
#include "idc_test_support.h"
#include "platform/device_text.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using idctest::IDC3D;
using idctest::Recording3D;
using rastertest::Lienzo;

// RGB565 keeps red in the top five bits, green in the middle six and blue in the low five. Tests
// draw with the TColorIG colours below and count pixels by these 16-bit values.
constexpr uint16_t kRojo = 0xF800, kAzul = 0x001F, kVerde = 0x07E0, kBlanco = 0xFFFF;
const TColorIG cRojo(255, 0, 0), cAzul(0, 0, 255), cVerde(0, 255, 0);

// A context drawing on a 16-bit memory device (no rasterizer attached), black to begin with.
struct Dispositivo : rastertest::DispositivoDe<> {
    // The black start matters: the counts below take a pixel that differs from 0 as painted.
    Dispositivo(int w_, int h_) : DispositivoDe(w_, h_, TColorIG(0u)) {}
    int Cuenta(int x, uint16_t colour) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            n += at(x, y) == colour;
        return n;
    }
    int Pintados() const { return Distintos(0); }
};

int CuentaColumna(const Lienzo& l, int x, uint16_t colour) {
    int n = 0;
    for (int y = 0; y < l.h; ++y)
        n += l.at(x, y) == colour;
    return n;
}

// A 3D context that also records the number of points of each polyline.
class Puntos3D : public Recording3D {
public:
    std::vector<int> polylines;
    void Polyline(const TPointIG* p, int n, const TColorIG* c, bool aa) override {
        // The count is stored first and the call is then passed on, so the base class still
        // records it as usual.
        polylines.push_back(n);
        Recording3D::Polyline(p, n, c, aa);
    }
};

// ---- Extended line styles ------------------------------------------------------------------------------

TEST(IDCLineStyles, DoubleLineIsAnOuterPenAndAnInnerBrushLine) {
    Lienzo l(100, 40), fino(100, 40); // outlive the context drawing on them
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    dc.SetBrush(cAzul);
    dc.SetPen(cRojo, 8, 6);
    EXPECT_EQ(dc.extended_line_style, 6);
    const TPointIG pts[2] = {{10, 20}, {90, 20}};
    dc.Polyline(pts, 2, nullptr, 8, false);
    EXPECT_EQ(l.FilasPintadas(50).size(), 8u);
    // The brush line lies over the pen line, so of the 8 painted rows 5 show the brush and the pen
    // keeps the other 3.
    EXPECT_EQ(CuentaColumna(l, 50, kAzul), 5);
    EXPECT_EQ(CuentaColumna(l, 50, kRojo), 3);

    dc.BeginPaintRasterizer(&fino.r);
    dc.SetPen(cRojo, 2, 6);
    dc.Polyline(pts, 2, nullptr, 2, false);
    EXPECT_EQ(CuentaColumna(fino, 50, kAzul), 0) << "width 2 draws once in the pen";
    EXPECT_EQ(CuentaColumna(fino, 50, kRojo), 2);
}

TEST(IDCLineStyles, RailIsAThinLineWithFiveTicks) {
    Lienzo l(130, 40);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    dc.SetPen(cRojo, 8, 9);
    const TPointIG pts[2] = {{10, 20}, {110, 20}};
    dc.Polyline(pts, 2, nullptr, 8, false);
    // In whole numbers 8 / 3 is 2, so a column with more than two painted rows must belong to a
    // tick. The loop below relies on that.
    EXPECT_EQ(CuentaColumna(l, 20, kRojo), 2) << "the line is a third of the width";
    // Ticks: groups of columns painted beyond the line, each reaching 8 pixels to both sides.
    int grupos = 0;
    for (int x = 0; x < l.w; ++x) {
        const std::vector<int> filas = l.FilasPintadas(x);
        if (filas.size() <= 2) continue;
        // A tick may be several columns wide. It is counted only at its first column, where the
        // one to the left has no more than the two rows of the line.
        if (x == 0 || l.FilasPintadas(x - 1).size() <= 2) ++grupos;
        EXPECT_EQ(filas.front(), 12) << x;
        EXPECT_EQ(filas.back(), 28) << x;
    }
    EXPECT_EQ(grupos, 5);
}

// The other styles on the device: rows of pen and brush colour in two columns (one on a dash or tick
// step, one between) and how far ticks reach up and down from the line at y = 20.
TEST(IDCLineStyles, StyleTableOnTheDevice) {
    // Each row gives the painted rows expected with a pen of width 8, called a in the notes. For
    // style 7 the inner line is 8 / 4 = 2 rows, which leaves 6 of pen. For style 8 column 20 falls
    // in a gap, with 8 of pen and no brush, while column 40 crosses a dash and splits 4 and 4.
    const struct {
        int estilo;
        int pluma20, brocha20; // column 20
        int pluma40, brocha40; // column 40
        int arriba, abajo;     // tick reach beyond the line at x = 10
    } casos[] = {
        {7, 6, 2, 6, 2, 0, 0},    // outer 8, inner a / 4
        {8, 8, 0, 4, 4, 0, 0},    // outer 8, inner a / 2, dashes of 5 on even steps
        {10, 4, 4, 4, 4, 8, 8},   // outer 8, inner a / 2, ticks across
        {11, 2, 0, 2, 0, 8, 0},   // a / 3 and ticks on one side
        {1234, 0, 4, 0, 4, 0, 0}, // the inner line alone
    };
    for (const auto& k : casos) {
        Dispositivo d(130, 40);
        d.dc.SetBrush(cAzul);
        d.dc.SetPen(cRojo, 8, k.estilo);
        const TPointIG pts[2] = {{10, 20}, {110, 20}};
        d.dc.Polyline(pts, 2, nullptr, 8, false);
        EXPECT_EQ(d.Cuenta(20, kRojo), k.pluma20) << k.estilo;
        EXPECT_EQ(d.Cuenta(20, kAzul), k.brocha20) << k.estilo;
        EXPECT_EQ(d.Cuenta(40, kRojo), k.pluma40) << k.estilo;
        EXPECT_EQ(d.Cuenta(40, kAzul), k.brocha40) << k.estilo;
        // The reach is measured at x = 10, the first point of the line, where the styles with
        // ticks have one.
        int arriba = 0, abajo = 0;
        for (int y = 0; y < d.h; ++y)
            if (d.at(10, y) != 0) {
                arriba = std::max(arriba, 20 - y);
                abajo = std::max(abajo, y - 20);
            }
        // Without ticks nothing but the 8-pixel line reaches beyond the centre row.
        EXPECT_EQ(arriba, k.arriba ? k.arriba : std::min(arriba, 4)) << k.estilo;
        EXPECT_EQ(abajo, k.abajo ? k.abajo : std::min(abajo, 4)) << k.estilo;
    }
}

// ---- Clip stack ----------------------------------------------------------------------------------------

TEST(IDCClip, DisjointPushIsEmptyAndPopsRestore) {
    Lienzo l(40, 40);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    TRectIG r;
    dc.PushClipRect(TRectIG(0, 0, 100, 100));
    ASSERT_TRUE(dc.GetClipRect(r));
    EXPECT_EQ(r, TRectIG(0, 0, 100, 100));
    dc.PushClipRect(TRectIG(200, 200, 300, 300));
    // GetClipRect returns false both for an empty intersection and for no clip at all. Only
    // drawing tells them apart: the first paints nothing, while the second, at the end of the
    // test, fills the canvas with 40 x 40 = 1600 pixels.
    EXPECT_FALSE(dc.GetClipRect(r));
    EXPECT_EQ(r, TRectIG(0, 0, 0, 0));
    dc.SetBrush(cRojo);
    dc.Rectangle(TRectIG(0, 0, 40, 40));
    EXPECT_EQ(l.Pintados(), 0) << "an empty clip draws nothing";
    dc.PopClipRect();
    ASSERT_TRUE(dc.GetClipRect(r));
    EXPECT_EQ(r, TRectIG(0, 0, 100, 100));
    dc.PopClipRect();
    EXPECT_FALSE(dc.GetClipRect(r));
    dc.PushClipRect(TRectIG(5, 5, 10, 10));
    dc.Rectangle(TRectIG(0, 0, 40, 40));
    // The rectangle covers the whole canvas, so only the clip of 5 x 5 = 25 pixels limits it.
    EXPECT_EQ(l.Pintados(), 25);
    dc.PopClipRect(); // the last one: no clip
    dc.PopClipRect(); // on an empty stack: still no clip
    EXPECT_FALSE(dc.GetClipRect(r));
    dc.Rectangle(TRectIG(0, 0, 40, 40));
    EXPECT_EQ(l.Pintados(), 1600);
}

// ---- Circles, arrows and dimension lines ---------------------------------------------------------------

TEST(IDCShapes, CirclesTooSmallOrTooLargeDrawNothing) {
    Dispositivo d(40, 40);
    d.dc.SetBrush(cRojo);
    d.dc.SetPen(cRojo, 1);
    d.dc.CircleSolid(TPointIG(20, 20), 0.5f);
    // These radii must be refused before they become integer coordinates: in C++ converting a NaN,
    // an infinity or a value such as 1e12 to a 32-bit integer is undefined.
    const float malos[] = {1e12f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    for (float r : malos) {
        d.dc.Circle(TPointIG(20, 20), r);
        d.dc.CircleSolid(TPointIG(20, 20), r, true);
    }
    EXPECT_EQ(d.Pintados(), 0);
    d.dc.Circle(TPointIG(20, 20), 10.0f);
    // With centre (20, 20) and radius 10 the outline passes exactly through (30, 20) and (20, 30).
    EXPECT_EQ(d.at(30, 20), kRojo);
    EXPECT_EQ(d.at(20, 30), kRojo);
    EXPECT_EQ(d.at(20, 20), 0) << "an outline";

    IDC3D c;
    auto* rec = new Puntos3D;
    c.Attach3D(rec, true);
    c.Circle(TPointIG(20, 20), 10.0f);
    // In 3D the outline goes out as one polyline of 17 points. The plain recorder keeps no point
    // counts, hence the derived class.
    EXPECT_EQ(rec->polylines, std::vector<int>{17});
}

TEST(IDCShapes, ArrowsBetweenEqualPointsAreTwoEmptyShafts) {
    IDC3D c;
    auto* rec = new Recording3D;
    c.Attach3D(rec, true);
    c.DobleFlecha(TPointIG(5, 5), TPointIG(5, 5), 6, 0, true);
    // Equal points give no direction for a head, so only the two shafts are sent. In the second
    // call each half sends its shaft and then its head as a polygon.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Line3D", "Line3D"}));
    rec->calls.clear();
    c.DobleFlecha(TPointIG(5, 5), TPointIG(50, 5), 6, 0, true);
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"Line3D", "Polygon", "Line3D", "Polygon"}));
}

struct Etiqueta {
    TRectIG rect;
};
// Stands in for the callback that draws text: it stores the rectangle it was given in the Etiqueta
// passed as user data, and returns true without drawing.
bool GuardaRect(void* u, IDC&, TColorIG, const TColorIG*, DString&, TRectIG& rect, int, int, int, int, const char*,
                bool) {
    static_cast<Etiqueta*>(u)->rect = rect;
    return true;
}
// A fixed 10 units per character and a height of 12 make the layout independent of installed
// fonts.
TSizeIG MideDiez(void*, const char*, int length, int, int, bool) {
    return TSizeIG(length * 10, 12);
}

TEST(IDCShapes, DimensionTextIsCentredAtTheMidpoint) {
    Etiqueta e;
    // The callbacks are static and hold the address of the local e. They are cleared before the
    // check, so that later tests do not call into an object that is gone.
    IDC::SetFontFunctionCallbacks(GuardaRect, MideDiez, nullptr, nullptr, &e);
    IDC dc;
    dc.UseFontCallbacks(true);
    dc.CotaLineal(TPointIG(10, 50), TPointIG(90, 50), 5, 0, true, "12", 20, true);
    IDC::SetFontFunctionCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    // The text "12" measures 20 x 12. Around the midpoint x = 50 it runs from 40 to 60, and its
    // top lies at 50 - 20 = 30, the height of the offset line.
    EXPECT_EQ(e.rect, TRectIG(40, 30, 60, 42)) << "centred on (50, 30), the middle of the offset line";
}

// ---- Bitmaps -------------------------------------------------------------------------------------------

TEST(IDCBitmaps, GlobalAlphaWithoutMatrixDrawsOpaque) {
    Lienzo l(10, 10);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    TDibIG b;
    ASSERT_TRUE(b.Crea(4, -4, 16));
    b.SetAllPixels(cRojo);
    TAdvStetchDIBitsData d;
    d.flags = TAdvStetchDIBitsData::kAlpha;
    // An alpha of 100 would darken the red over black if it were applied. Without a matrix it is
    // ignored, so the exact red is expected in the 4 x 4 = 16 pixels.
    d.alpha = 100;
    EXPECT_TRUE(dc.StretchDIBits_Adv(TRectIG(2, 2, 6, 6), b.Rect(), b, &d));
    EXPECT_EQ(l.at(3, 3), kRojo);
    EXPECT_EQ(l.Pintados(), 16);
}

TEST(IDCBitmaps, OrientationSixTurnsThePhotoClockwise) {
    Lienzo l(40, 40);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    TDibIG foto; // 16 x 8: top half red, bottom half blue
    ASSERT_TRUE(foto.Crea(16, -8, 16));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            foto.SetPixel(x, y, y < 4 ? cRojo : cAzul, -1);
    // The orientation is a property of the bitmap, and the pixels stay as they were set. The
    // kOrientacion flag below asks for the turn when drawing.
    foto.SetOrientation(6);
    TAdvStetchDIBitsData d;
    d.flags = TAdvStetchDIBitsData::kOrientacion;
    // Turned, it stands 8 wide and 16 high: the top comes to the right.
    EXPECT_TRUE(dc.StretchDIBits_Adv(TRectIG(10, 10, 18, 26), foto.Rect(), foto, &d));
    // The target spans x from 10 to 17. After the turn the red half takes 14 to 17 and the blue
    // half 10 to 13, so 16 and 11 lie well inside each.
    EXPECT_EQ(l.at(16, 18), kRojo);
    EXPECT_EQ(l.at(11, 18), kAzul);
    EXPECT_EQ(l.at(14, 12), l.at(14, 24)) << "the halves run top to bottom";
}

// An 8-bit alpha mask (255 opaque) of w x h, all opaque but pixel (1, 1).
std::unique_ptr<TDibIG> Mascara(int w, int h) {
    // Pixel indices act as alpha here: 255 is opaque and 0 transparent. Callers pass a negative
    // height, which stores the rows from the top down. The single hole near one corner would also
    // show a mirrored or shifted copy.
    auto m = std::make_unique<TDibIG>();
    EXPECT_TRUE(m->Crea(w, h, 8));
    m->Crea_Paleta_Grises();
    m->SetAllIndexs(255);
    m->SetPixel(1, 1, 0u);
    m->mask = true;
    return m;
}

TEST(IDCBitmaps, TintPaintsAMaskInTheTintColour) {
    Lienzo l(10, 10);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    auto m = Mascara(4, -4);
    TAdvStetchDIBitsData d;
    d.flags = TAdvStetchDIBitsData::kTinte;
    d.tint_color = cVerde;
    EXPECT_TRUE(dc.StretchDIBits_Adv(TRectIG(0, 0, 4, 4), m->Rect(), *m, &d));
    EXPECT_EQ(l.at(0, 0), kVerde);
    EXPECT_EQ(l.at(3, 3), kVerde);
    EXPECT_EQ(l.at(1, 1), 0) << "the transparent pixel";
    // Of the 4 x 4 = 16 pixels only the hole is left unpainted.
    EXPECT_EQ(l.Pintados(), 15);
}

TEST(IDCBitmaps, LineHorizBmpTilesTheStylePattern) {
    // The style table is a single shared instance, so a pattern added here would stay for later
    // tests. It is cleared right after drawing, before the checks.
    TStandardIDCStyles& estilos = TStandardIDCStyles::GetInstance();
    TDibIG patron; // 8 x 4: the left half opaque
    ASSERT_TRUE(patron.Crea(8, -4, 8));
    patron.Crea_Paleta_Grises();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            patron.SetPixel(x, y, x < 4 ? 255u : 0u);
    patron.mask = true;
    // The number 20 is the key that links the pattern to the LineHorizBmp call below.
    estilos.AddStyleBitmap(20, patron);
    Lienzo l(48, 20);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    dc.SetPen(cRojo, 4);
    const TPointIG p[2] = {{0, 10}, {40, 10}};
    dc.LineHorizBmp(p, 20, nullptr);
    estilos.Clear();
    // The pattern repeats every 8 pixels with its first 4 opaque. From x = 0 to 40 that makes five
    // tiles, the last one painting 32 to 35.
    EXPECT_EQ(l.Fila(10), "0..3 8..11 16..19 24..27 32..35");
    TRectIG r;
    EXPECT_FALSE(dc.GetClipRect(r)) << "its clip is taken off again";
}

// ---- Badge and frame -----------------------------------------------------------------------------------

TEST(IDCBadge, OneDigitIn32PixelsUsesA26PixelFontAndACentredCircle) {
    Dispositivo d(32, 32);
    TAppIcon::GetThis().Pinta_IconoBadgeNumber(d.dc, TRectIG(0, 0, 32, 32), "7", cRojo, false);
    EXPECT_EQ(d.dc.font_height, 26);
    // The box starts inside out, so the first red pixel sets its four sides. If no red is found,
    // left stays greater than right and the ASSERT_LT below stops the test.
    TRectIG caja(d.w, d.h, 0, 0);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x)
            if (d.at(x, y) == kRojo) {
                caja.left = std::min(caja.left, x);
                caja.top = std::min(caja.top, y);
                caja.right = std::max(caja.right, x + 1);
                caja.bottom = std::max(caja.bottom, y + 1);
            }
    ASSERT_LT(caja.left, caja.right);
    // The sum of left and right is twice the centre, 32 for a perfectly centred circle. A
    // difference of 2 allows the centre to be one pixel off.
    EXPECT_LE(std::abs(caja.left + caja.right - 32), 2) << caja.left << ".." << caja.right;
    EXPECT_LE(std::abs(caja.top + caja.bottom - 32), 2) << caja.top << ".." << caja.bottom;
    int blancos = 0; // the digit in white over the circle
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x)
            blancos += d.at(x, y) == kBlanco;
    EXPECT_GT(blancos, 10);
}

TEST(IDCFrame, NinePartsWithTheCentreWhereTheBordersLeaveIt) {
    TDibIG img; // 40 x 40: the centre part (20, 8)-(32, 25) green, the rest red
    ASSERT_TRUE(img.Crea(40, -40, 16));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            img.SetPixel(x, y, (x >= 20 && x < 32 && y >= 8 && y < 25) ? cVerde : cRojo, -1);
    TDibIGMarco marco;
    marco.image = &img;
    // The borders are left 20, top 8, right 8 and bottom 15. In the 40 x 40 image they leave the
    // centre from (20, 8) to (40 - 8, 40 - 15) = (32, 25), exactly the green part.
    marco.SetBordes(TRectIG(20, 8, 8, 15));
    for (bool sinCentro : {false, true}) {
        Lienzo l(100, 50);
        IDC dc;
        dc.BeginPaintRasterizer(&l.r);
        // The scale is fixed at 1 so that the borders keep their size in pixels, as the expected
        // limits assume.
        dc.screen_scale = 1.0f;
        marco.Pinta(dc, TRectIG(0, 0, 100, 50), sinCentro);
        int malos = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x) {
                // Borders are not stretched: in a 100 x 50 target the centre ends at 100 - 8 = 92
                // and 50 - 15 = 35. Without the centre that area must stay black, which is why
                // each pass has a new canvas.
                const bool centro = x >= 20 && x < 92 && y >= 8 && y < 35;
                const uint16_t esperado = centro ? (sinCentro ? 0 : kVerde) : kRojo;
                malos += l.at(x, y) != esperado;
            }
        EXPECT_EQ(malos, 0) << sinCentro;
    }
    TDibIGMarco vacio;
    IDC dc;
    vacio.Pinta(dc, TRectIG(0, 0, 10, 10), false); // no image: nothing
}

// ---- Bad input -----------------------------------------------------------------------------------------

TEST(IDCShapes, BadCountsAndNullPointsDrawNothing) {
    Lienzo l(20, 20);
    Dispositivo d(20, 20);
    // The first pass draws through a rasterizer and the second on a device, because bad input has
    // to be refused on both routes.
    for (int vez = 0; vez < 2; ++vez) {
        IDC rc;
        rc.BeginPaintRasterizer(&l.r);
        IDC& dc = vez == 0 ? rc : d.dc;
        // Style 6 with width 3 sends the polylines through the extended style code as well as the
        // plain checks.
        dc.SetPen(cRojo, 3, 6);
        dc.SetBrush(cAzul);
        const TPointIG pts[3] = {{1, 1}, {10, 10}, {1, 10}};
        // The first count is valid and the second is not. Nothing may be painted, so one bad count
        // refuses the whole call, including the part that could have been drawn.
        const int negativos[2] = {2, -5};
        dc.Polyline(pts, 1, nullptr, 3, false);
        dc.Polyline(pts, -4, nullptr, 3, false);
        dc.Polyline(nullptr, 3, nullptr, 3, false);
        dc.PolyPolyline(pts, negativos, 2);
        dc.PolyPolyline(nullptr, negativos, 2);
        dc.PolyPolygon(pts, negativos, 2);
        dc.AlphaBlend_PolyPolygon_i(pts, negativos, 2, 100);
        EXPECT_EQ(dc.Polygon(nullptr, 3), 0);
        EXPECT_EQ(dc.Polygon(pts, -1), 0);
        EXPECT_EQ(dc.AlphaBlend_Polygon_i(nullptr, 3, 100), 0);
        dc.PolylineTrapz(pts, nullptr, 3, false, 1);
        dc.LineHorizBmp(nullptr, 7, nullptr);
        dc.CotaLineal(pts[0], pts[0], 3, 0, true, "x", 5, true);
    }
    EXPECT_EQ(d.Pintados(), 0);
    EXPECT_EQ(l.Pintados(), 0);
    // Coordinates at the ends of the integer range draw what is in view, without overflow.
    {
        IDC rc;
        rc.BeginPaintRasterizer(&l.r);
        // The distance between these end points does not fit in 32 bits. No pixels are compared:
        // the test is that both routes finish the call.
        for (IDC* dc : {&rc, &d.dc})
            dc->Flecha(TPointIG(INT32_MAX, INT32_MIN), TPointIG(INT32_MIN, INT32_MAX), 1 << 30, 0, true, 1, 1 << 30,
                       0.3f);
    }
}

// ---- Golden scene --------------------------------------------------------------------------------------

// 160 x 120: extended styles 6-11 and 1234, hatch fills, a clip stack, arrows, a tinted mask, an
// orientation-6 photo and labels in DejaVu Sans, all drawn through the context on the rasterizer.
TEST(IDCGolden, SceneThroughTheContext) {
    rastertest::LienzoDe<TRasterizerZVK16s> l(160, 120, 0xFFFF);
    IDC dc;
    dc.BeginPaintRasterizer(&l.r);
    const int estilos[] = {6, 7, 8, 9, 10, 11, 1234};
    for (int i = 0; i < 7; ++i) {
        dc.SetBrush(TColorIG(250, 220, 60));
        dc.SetPen(TColorIG(120, 40, 20), 7, estilos[i]);
        // The middle point bends each line, so the scene also covers how the styles join segments.
        // The lines are 11 rows apart.
        const TPointIG pts[3] = {{6, 8 + i * 11}, {50, 4 + i * 11}, {76, 12 + i * 11}};
        dc.Polyline(pts, 3, nullptr, 7, false);
    }
    dc.SetPen(TColorIG(0, 0, 0), 1);
    for (int s = 2; s < kNumEstilosTrama; ++s) {
        dc.SetHatchBrush(TColorIG(0, 90, 200), s);
        // The hatch samples form a grid of three per row, 22 pixels wide and 25 apart. Style 5,
        // for example, has column 0 and row 1, so its corner is (84, 29).
        dc.Rectangle(
            TRectIG(84 + (s - 2) % 3 * 25, 4 + (s - 2) / 3 * 25, 106 + (s - 2) % 3 * 25, 26 + (s - 2) / 3 * 25));
    }
    dc.PushClipRect(TRectIG(84, 58, 156, 80));
    // The two clips meet in (90, 58)-(150, 76), which cuts the circle at top and bottom. After one
    // pop the arrow is limited by the first, wider clip only.
    dc.PushClipRect(TRectIG(90, 54, 150, 76));
    dc.SetBrush(TColorIG(0, 160, 80));
    dc.CircleSolid(TPointIG(120, 66), 18.0f, true);
    dc.PopClipRect();
    dc.SetPen(TColorIG(200, 0, 0), 2);
    dc.DobleFlecha(TPointIG(86, 62), TPointIG(154, 78), 6, 0, true);
    dc.PopClipRect();

    auto mascara = Mascara(12, -12);
    TAdvStetchDIBitsData tinte;
    tinte.flags = TAdvStetchDIBitsData::kTinte;
    tinte.tint_color = TColorIG(180, 0, 180);
    // The 12 x 12 mask is doubled to 24 x 24, so its transparent pixel (1, 1) becomes a 2 x 2 hole
    // at (8, 86).
    dc.StretchDIBits_Adv(TRectIG(6, 84, 30, 108), mascara->Rect(), *mascara, &tinte);
    TDibIG foto;
    ASSERT_TRUE(foto.Crea(16, -8, 16));
    // The colours change along both axes, so a wrong turn or a mirrored copy alters the golden
    // image. The largest values, 15 * 16 = 240 and 7 * 32 = 224, fit in a byte.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            foto.SetPixel(x, y, TColorIG(uint8_t(x * 16), uint8_t(y * 32), 128), -1);
    foto.SetOrientation(6);
    TAdvStetchDIBitsData giro;
    giro.flags = TAdvStetchDIBitsData::kOrientacion;
    dc.StretchDIBits_Adv(TRectIG(36, 82, 48, 110), foto.Rect(), foto, &giro);

    // Labels go to a device: the scene is copied into an image, labelled there and copied back.
    TImagenIG img;
    ASSERT_TRUE(img.CreaCompatible(160, -120, 16));
    TRasterizerZVK16s* ri = img.GetRasterizer();
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            ri->SetPixel(TPointIG(x, y), l.at(x, y));
    IDC texto;
    texto.Set_hDC(img.RetornaHDC());
    texto.SetFont("DejaVu Sans", 12);
    texto.SetBkMode(orvan_platform::kBkTransparent);
    texto.SetTextColor(TColorIG(20, 20, 20));
    texto.TextOutA(56, 86, "Summit");
    texto.TextOutA(60, 90, "hidden"); // overlaps: refused
    texto.TextOutA(56, 102, "Hut 2");
    texto.SetFont("DejaVu Sans", 14, 0, 0, 0, kFwBold);
    texto.TextOutA(100, 96, "Lake");
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            l.r.SetPixel(TPointIG(x, y), ri->GetPixel(TPointIG(x, y)).Col16bits_565());
    // Four texts were sent, but the refused one is not registered, so three labels remain.
    EXPECT_EQ(texto.labels.Count(), 3);
    // The comparison comes last because the canvas holds the labels only after the copy back.
    rastertest::CompruebaDorada("idc_scene", l);
}

} // namespace
