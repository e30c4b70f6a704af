// The street-name strip: pieces of one street joined and written once, arrows only for unnamed one-way
// streets (turned to read left to right), a second strip of the same street without its name, and the
// strips too short or too long to write; a name gives way to a label placed before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/rasterizer_test_canvas.h"
#include "vectormaps/vector_labels.h"

namespace {

constexpr int kAnchoLabels = 800, kAltoLabels = 480;
const TRectIG kCliente(0, 0, kAnchoLabels, kAltoLabels);
constexpr uint16_t kBlanco565 = 0xFFFF;

struct Lienzo : rastertest::DispositivoDe<IDC> {
    Lienzo() : rastertest::DispositivoDe<IDC>(kAnchoLabels, kAltoLabels, TColorIG(255, 255, 255)) {}
};

std::vector<TPointIG> Recta(int x0, int y0, int x1, int y1, int n) {
    std::vector<TPointIG> p;
    for (int k = 0; k < n; ++k)
        p.emplace_back(x0 + (x1 - x0) * k / (n - 1), y0 + (y1 - y0) * k / (n - 1));
    return p;
}

class StreetLabels : public ::testing::Test {
protected:
    Lienzo l;
    TTiraNombre tira;
    // Names are compared as entries of one names block: the same pointer is the same street.
    const char nombres[32] = "Rue Grimaldi\0\0Avenue X\0";
    const char* grimaldi = nombres;
    const char* avenue = nombres + 14;

    void Anyade(const std::vector<TPointIG>& p, const char* nombre, int dir, int ancho = 9) {
        tira.Anyade(l.dc, p.data(), int(p.size()), nombre, ancho, kCliente, dir, 65001);
    }
};

TEST_F(StreetLabels, ThreeConnectedPiecesOfOneStreetAreWrittenOnceAlongTheJoinedPath) {
    tira.Reinicia();
    Anyade(Recta(50, 200, 250, 200, 3), grimaldi, 0);
    Anyade(Recta(250, 200, 450, 210, 3), grimaldi, 0);
    Anyade(Recta(450, 210, 650, 200, 3), grimaldi, 0);
    EXPECT_EQ(tira.NumPuntos(), 7);
    EXPECT_TRUE(tira.escritos.empty());
    EXPECT_TRUE(tira.Pinta(l.dc, kCliente, 65001));
    ASSERT_EQ(tira.escritos.size(), 1u);
    EXPECT_EQ(tira.escritos[0], u"Rue Grimaldi");
    // Ink lies on the line.
    EXPECT_GT(l.Distintos(kBlanco565), 20);
}

TEST_F(StreetLabels, UnnamedOneWayStreetDrawnRightToLeftShowsTheMirroredArrow) {
    tira.Reinicia();
    Anyade(Recta(600, 100, 300, 100, 4), nullptr, +1);
    EXPECT_TRUE(tira.Pinta(l.dc, kCliente, 65001));
    ASSERT_EQ(tira.escritos.size(), 1u);
    EXPECT_EQ(tira.escritos[0], u"<");

    tira.Reinicia();
    Anyade(Recta(300, 300, 600, 300, 4), nullptr, +1);
    EXPECT_TRUE(tira.Pinta(l.dc, kCliente, 65001));
    EXPECT_EQ(tira.escritos.back(), u">");
}

TEST_F(StreetLabels, NamedOneWayStreetGetsItsNameThenTheArrow) {
    tira.Reinicia();
    Anyade(Recta(100, 100, 700, 100, 5), grimaldi, -1);
    EXPECT_TRUE(tira.Pinta(l.dc, kCliente, 65001));
    ASSERT_EQ(tira.escritos.size(), 1u);
    EXPECT_EQ(tira.escritos[0], u"Rue Grimaldi  <");
}

TEST_F(StreetLabels, SecondStripOfTheSameStreetWritesNoName) {
    tira.Reinicia();
    Anyade(Recta(50, 200, 380, 200, 3), grimaldi, 0);
    // The street goes on past a crossing: its next piece does not touch the first.
    Anyade(Recta(420, 200, 750, 200, 3), grimaldi, 0);
    tira.Pinta(l.dc, kCliente, 65001);
    ASSERT_EQ(tira.escritos.size(), 1u);
    EXPECT_EQ(tira.escritos[0], u"Rue Grimaldi");

    // A one-way street: the second strip keeps only its arrow.
    tira.Reinicia();
    tira.escritos.clear();
    Anyade(Recta(50, 300, 380, 300, 3), avenue, 1);
    Anyade(Recta(420, 300, 750, 300, 3), avenue, 1);
    tira.Pinta(l.dc, kCliente, 65001);
    ASSERT_EQ(tira.escritos.size(), 2u);
    EXPECT_EQ(tira.escritos[0], u"Avenue X  >");
    EXPECT_EQ(tira.escritos[1], u">");
}

TEST_F(StreetLabels, AnotherStreetBetweenTwoPiecesStartsItsOwnStrip) {
    tira.Reinicia();
    Anyade(Recta(50, 200, 380, 200, 3), grimaldi, 0);
    Anyade(Recta(380, 200, 380, 400, 3), avenue, 0);
    tira.Pinta(l.dc, kCliente, 65001);
    ASSERT_EQ(tira.escritos.size(), 2u);
    EXPECT_EQ(tira.escritos[0], u"Rue Grimaldi");
    EXPECT_EQ(tira.escritos[1], u"Avenue X");
}

TEST_F(StreetLabels, StripsThatCannotHoldTheirTextWriteNothing) {
    struct Caso {
        const char* que;
        std::vector<TPointIG> camino;
        bool escribe;
    } casos[] = {
        {"shorter than the text plus the pen", Recta(100, 100, 130, 100, 2), false},
        {"41 points", Recta(10, 100, 790, 100, 41), false},
        {"40 points", Recta(10, 100, 790, 100, 40), true},
        {"a single point", {TPointIG(5, 5)}, false},
    };
    for (const auto& c : casos) {
        Lienzo otro;
        TTiraNombre t;
        t.Reinicia();
        t.Anyade(otro.dc, c.camino.data(), int(c.camino.size()), grimaldi, 9, kCliente, 0, 65001);
        EXPECT_EQ(t.Pinta(otro.dc, kCliente, 65001), c.escribe) << c.que;
        if (!c.escribe) {
            EXPECT_EQ(otro.Distintos(kBlanco565), 0) << c.que;
        }
    }
}

TEST_F(StreetLabels, PieceWithoutNameOrDirectionIsIgnored) {
    tira.Reinicia();
    Anyade(Recta(50, 200, 380, 200, 3), nullptr, 0);
    EXPECT_EQ(tira.NumPuntos(), 0);
    EXPECT_FALSE(tira.Pinta(l.dc, kCliente, 65001));
}

TEST_F(StreetLabels, ANameGivesWayToALabelPlacedBeforeItButAnArrowAloneDoesNot) {
    // A label (a place's name, a waypoint's icon) placed on the line first: the street's name is not
    // written there, and nothing of it is drawn; placed elsewhere it changes nothing. An unnamed one-way
    // street's arrow is written over it all the same. A name written takes its letters' places.
    struct Caso {
        const char* que;
        bool nombre;
        TRectIG antes;
        bool escrito;
    } casos[] = {
        {"a name under a label", true, TRectIG(250, 190, 290, 210), false},
        {"a name beside a label", true, TRectIG(250, 300, 290, 320), true},
        {"an arrow under a label", false, TRectIG(195, 190, 240, 210), true},
    };
    for (const Caso& c : casos) {
        Lienzo lienzo;
        ASSERT_TRUE(lienzo.dc.ReservaEtiqueta(c.antes));
        TTiraNombre t;
        t.Reinicia();
        const std::vector<TPointIG> p = Recta(200, 200, 500, 200, 4);
        t.Anyade(lienzo.dc, p.data(), int(p.size()), c.nombre ? grimaldi : nullptr, 9, kCliente, c.nombre ? 0 : 1,
                 65001);
        EXPECT_EQ(t.Pinta(lienzo.dc, kCliente, 65001), c.escrito) << c.que;
        // (The arrow's picture is the symbol pack's, which this test does not load.)
        if (c.nombre) {
            EXPECT_EQ(lienzo.Distintos(kBlanco565) > 0, c.escrito) << c.que;
        }
        EXPECT_EQ(t.escritos.size(), c.escrito ? 1u : 0u) << c.que;
        if (c.escrito && c.nombre) {
            EXPECT_GT(lienzo.dc.labels.Count(), 1) << c.que;
            EXPECT_FALSE(lienzo.dc.ReservaEtiqueta(TRectIG(260, 195, 280, 205))) << "the name's place is taken";
        }
    }
}

} // namespace
