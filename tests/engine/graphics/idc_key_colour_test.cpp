// A bitmap drawn with its key colour transparent, patch by patch as a nine-slice background draws it:
// each patch shows its pixels and the background where the key colour is, whatever was drawn before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using rastertest::Lienzo;

constexpr int kLado = 12;
constexpr uint16_t kFondo = 0x1234;
const TColorIG kClave(255, 0, 255);

// Pixel (x, y) of the sample: the key colour on every third diagonal, a colour of its own elsewhere.
TColorIG Muestra(int x, int y) {
    return (x + y) % 3 == 0 ? kClave : TColorIG(16 * x + 8, 16 * y + 8, 40);
}

void Llena(TDibIG& b, bool todo_clave, bool sin_clave) {
    ASSERT_TRUE(b.Crea(kLado, -kLado, 16));
    for (int y = 0; y < kLado; ++y)
        for (int x = 0; x < kLado; ++x) {
            TColorIG c = Muestra(x, y);
            if (todo_clave) c = kClave;
            if (sin_clave && c.col == kClave.col) c = TColorIG(1, 2, 3);
            b.SetPixel(x, y, c, -1);
        }
}

bool Dibuja(IDC& dc, const TRectIG& dst, const TRectIG& src, TDibIG& b) {
    TAdvStetchDIBitsData d;
    d.flags = TAdvStetchDIBitsData::kTransparente;
    d.key_color = kClave;
    return dc.StretchDIBits_Adv(dst, src, b, &d);
}

// The nine patches: corners of 4 x 4 copied, edges and centre stretched twice.
struct Trozo {
    TRectIG src, dst;
};
std::vector<Trozo> Trozos() {
    const int s[] = {0, 4, 8, 12}, d[] = {0, 4, 12, 16};
    std::vector<Trozo> v;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            v.push_back({TRectIG(s[i], s[j], s[i + 1], s[j + 1]), TRectIG(d[i], d[j], d[i + 1], d[j + 1])});
    return v;
}

TEST(IDCKeyColour, NineSlicePatchesDoNotDependOnEarlierDrawings) {
    for (const Trozo& t : Trozos()) {
        std::vector<uint16_t> vistos[2];
        for (int previo = 0; previo < 2; ++previo) {
            // Before the patch, a whole bitmap all of key colour, or one without it.
            // One context for both: it keeps its work buffers from one drawing to the next. The
            // canvases outlive it.
            Lienzo basura(kLado, kLado, kFondo);
            Lienzo l(16, 16, kFondo);
            IDC dc;
            TDibIG antes;
            Llena(antes, previo == 0, previo == 1);
            dc.BeginPaintRasterizer(&basura.r);
            ASSERT_TRUE(Dibuja(dc, antes.Rect(), antes.Rect(), antes));
            dc.EndPaint();

            TDibIG b;
            Llena(b, false, false);
            dc.BeginPaintRasterizer(&l.r);
            ASSERT_TRUE(Dibuja(dc, t.dst, t.src, b));
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    vistos[previo].push_back(l.at(x, y));
            // The corners are copied pixel for pixel.
            if (t.src.Width() == t.dst.Width() && t.src.Height() == t.dst.Height())
                for (int y = 0; y < t.src.Height(); ++y)
                    for (int x = 0; x < t.src.Width(); ++x) {
                        const TColorIG c = Muestra(t.src.left + x, t.src.top + y);
                        const uint16_t esperado = c.col == kClave.col ? kFondo : c.Col16bits_565();
                        EXPECT_EQ(l.at(t.dst.left + x, t.dst.top + y), esperado)
                            << "patch at " << t.src.left << "," << t.src.top << " pixel " << x << "," << y;
                    }
        }
        EXPECT_EQ(vistos[0], vistos[1]) << "patch at " << t.src.left << "," << t.src.top;
    }
}

// The key colour stays transparent when the bitmap is drawn through a matrix or with an opacity (a map
// with a transparent colour and an opacity draws so): those paths used to ignore it and paint the key.
TEST(IDCKeyColour, KeyColourIsKeyedOutUnderAMatrixAndAnOpacity) {
    struct Caso {
        const char* nombre;
        bool matriz;
        int alpha; // -1: no opacity flag
    } casos[] = {{"matrix", true, -1}, {"opacity 128", false, 128}, {"matrix and opacity 128", true, 128}};
    for (const Caso& c : casos) {
        Lienzo l(kLado, kLado, kFondo);
        IDC dc;
        TDibIG b;
        Llena(b, false, false);
        TMatriz3 identidad;
        TAdvStetchDIBitsData d;
        d.flags = TAdvStetchDIBitsData::kTransparente;
        d.key_color = kClave;
        if (c.matriz) d.matrix = &identidad;
        if (c.alpha >= 0) {
            d.flags |= TAdvStetchDIBitsData::kAlpha;
            d.alpha = c.alpha;
        }
        dc.BeginPaintRasterizer(&l.r);
        ASSERT_TRUE(dc.StretchDIBits_Adv(b.Rect(), b.Rect(), b, &d)) << c.nombre;
        dc.EndPaint();
        int claves = 0;
        for (int y = 1; y < kLado - 1; ++y)
            for (int x = 1; x < kLado - 1; ++x) {
                const TColorIG m = Muestra(x, y);
                if (m.col == kClave.col) {
                    ++claves;
                    // Under an opacity the blend of the background with itself may lose a step to rounding;
                    // the key colour itself must not show.
                    const int v = l.at(x, y), tol = c.alpha < 0 ? 0 : 2;
                    EXPECT_LE(std::abs((v >> 11) - (kFondo >> 11)), tol) << c.nombre << " key pixel " << x << "," << y;
                    EXPECT_LE(std::abs(((v >> 5) & 63) - ((kFondo >> 5) & 63)), tol) << c.nombre << " key pixel";
                    EXPECT_LE(std::abs((v & 31) - (kFondo & 31)), tol) << c.nombre << " key pixel " << x << "," << y;
                } else if (c.alpha < 0) {
                    EXPECT_EQ(l.at(x, y), m.Col16bits_565()) << c.nombre << " pixel " << x << "," << y;
                } else {
                    EXPECT_NE(l.at(x, y), kFondo) << c.nombre << " pixel " << x << "," << y;
                }
            }
        EXPECT_GT(claves, 20) << c.nombre;
    }
}

} // namespace
