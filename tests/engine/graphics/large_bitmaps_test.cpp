// Tests of the large-image sources: the strip cache of pixel queries (its height for the width, the cut
// strip at the bottom, one read per strip), the size that fits in memory, the zoom halvings, the base's
// answers to a reader that does not read, and the fragmenter's clipping of zones reaching beyond its bitmap.
#include "graphics/large_bitmaps.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/image_format.h"

namespace {

// A source whose pixel (x, y) is (x + 3 y) mod 256, counting the zones it is asked for.
class FuenteContada : public TVisorGrandesBitmaps {
public:
    FuenteContada(int w, int h) {
        ancho = w;
        alto = h;
    }
    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    int Bits_Per_Pixel() override { return 8; }
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override {
        zonas.push_back(source);
        destinos.push_back(destination);
        if (!params.dib || !params.dib->Crea(destination.Width(), -destination.Height(), 8)) return false;
        for (int y = 0; y < destination.Height(); ++y)
            for (int x = 0; x < destination.Width(); ++x)
                params.dib->SetPixel(x, y, Valor(source.left + x, source.top + y));
        return true;
    }
    static uint32_t Valor(int x, int y) { return uint32_t(x + 3 * y) & 0xFF; }

    std::vector<TRectIG> zonas, destinos;
};

// A reader that reads nothing: the base's defaults answer.
class FuenteMuda : public TVisorGrandesBitmaps {
public:
    FuenteMuda() {
        ancho = 300;
        alto = -200;
    }
    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    int Bits_Per_Pixel() override { return 24; }
};

TEST(LargeBitmaps, StripHoldsAbout128000PixelsOfWholeRows) {
    struct Case {
        int width, rows;
    } cases[] = {{2000, 64}, {200000, 1}, {128000, 1}, {128001, 1}, {100, 1280}, {1, 128000}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        FuenteContada s(c.width, 10);
        EXPECT_EQ(s.FilasTira(), c.rows) << c.width;
    }
}

TEST(LargeBitmaps, PixelQueriesReadOneStripAndReuseIt) {
    FuenteContada s(2000, 1000);
    EXPECT_EQ(s.GetPixelIndex(5, 10), FuenteContada::Valor(5, 10));
    ASSERT_EQ(s.zonas.size(), 1u);
    EXPECT_EQ(s.zonas[0], TRectIG(0, 10, 2000, 74));
    EXPECT_EQ(s.destinos[0], TRectIG(0, 0, 2000, 64));
    // Anywhere in the same 64 rows: no new read.
    EXPECT_EQ(s.GetPixelIndex(1999, 73), FuenteContada::Valor(1999, 73));
    EXPECT_EQ(s.GetPixelIndex(0, 10), FuenteContada::Valor(0, 10));
    EXPECT_EQ(s.zonas.size(), 1u);
    // Outside it: a new strip from the row asked.
    EXPECT_EQ(s.GetPixelIndex(7, 74), FuenteContada::Valor(7, 74));
    ASSERT_EQ(s.zonas.size(), 2u);
    EXPECT_EQ(s.zonas[1], TRectIG(0, 74, 2000, 138));
    EXPECT_EQ(s.GetPixelIndex(7, 9), FuenteContada::Valor(7, 9));
    EXPECT_EQ(s.zonas.size(), 3u);
    // Outside the source: nothing read.
    EXPECT_EQ(s.GetPixelIndex(2000, 0), 0u);
    EXPECT_EQ(s.GetPixelIndex(0, -1), 0u);
    EXPECT_EQ(s.GetPixelIndex(0, 1000), 0u);
    EXPECT_EQ(s.zonas.size(), 3u);
    EXPECT_GT(s.MemoriaUsada(), 2000 * 64);
}

TEST(LargeBitmaps, QueryInTheLastRowsReadsACutStrip) {
    FuenteContada s(2000, -100); // top-down: the height's sign does not matter
    EXPECT_EQ(s.GetPixelIndex(3, 90), FuenteContada::Valor(3, 90));
    ASSERT_EQ(s.zonas.size(), 1u);
    EXPECT_EQ(s.zonas[0], TRectIG(0, 90, 2000, 100));
    EXPECT_EQ(s.destinos[0], TRectIG(0, 0, 2000, 10));
    EXPECT_EQ(s.GetPixelIndex(1999, 99), FuenteContada::Valor(1999, 99));
    EXPECT_EQ(s.zonas.size(), 1u);
}

TEST(LargeBitmaps, VeryWideSourceReadsOneRowAtATime) {
    FuenteContada s(200000, 3);
    EXPECT_EQ(s.GetPixelIndex(199999, 1), FuenteContada::Valor(199999, 1));
    EXPECT_EQ(s.GetPixelIndex(0, 1), FuenteContada::Valor(0, 1));
    ASSERT_EQ(s.zonas.size(), 1u);
    EXPECT_EQ(s.zonas[0], TRectIG(0, 1, 200000, 2));
    EXPECT_EQ(s.GetPixelIndex(0, 2), FuenteContada::Valor(0, 2));
    EXPECT_EQ(s.zonas.size(), 2u);
}

TEST(LargeBitmaps, EmptyWidthReadsNoStrip) {
    FuenteContada s(0, 100);
    EXPECT_EQ(s.GetPixelIndex(0, 0), 0u);
    EXPECT_TRUE(s.zonas.empty());
    EXPECT_FALSE(s.TieneTira());
}

TEST(LargeBitmaps, SourcesUpTo1099PixelsASideFitInMemory) {
    struct Case {
        int w, h;
        bool fits;
    } cases[] = {{1099, 1099, true}, {1099, -1099, true}, {1100, 10, false},
                 {10, 1100, false},  {10, -1100, false},  {0, 0, true}};
    for (const Case& c : cases) {
        FuenteContada s(c.w, c.h);
        EXPECT_EQ(s.CabeEnMemoria(), c.fits) << c.w << " x " << c.h;
    }
}

TEST(LargeBitmaps, ZoomHalvings) {
    struct Case {
        int source, destination, halvings;
    } cases[] = {{100, 100, 0}, {200, 100, 1}, {399, 100, 1}, {400, 100, 2},   {1000, 2, 8},
                 {1000, 1, 0},  {1000, 0, 0},  {50, 100, 0},  {1 << 20, 1, 0}, {1 << 20, 2, 19}};
    for (const Case& c : cases)
        EXPECT_EQ(TVisorGrandesBitmaps::NivelZoom(TRectIG(0, 0, c.source, 10), TRectIG(5, 0, 5 + c.destination, 10)),
                  c.halvings)
            << c.source << " -> " << c.destination;
}

TEST(LargeBitmaps, ReaderWithoutZonesSaysSoAndAnswersZero) {
    FuenteMuda s;
    TDibIG target;
    TParamsSubTDib params(&target);
    EXPECT_FALSE(s.Lee_Zona_Ex(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), params));
    EXPECT_STREQ(params.error.c_str(), "TVisorGrandesBitmaps::Lee_Zona_Ex not implemented!");
    EXPECT_EQ(s.GetPixelIndex(3, 4), 0u);
    // The pair of zone reads falls back on each other once, not for ever.
    EXPECT_FALSE(s.Lee_Zona(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), target));
    EXPECT_FALSE(s.Lee_Zona_Params(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 10, 10), params));
    // The remaining defaults.
    TPaginacionRaster p;
    p.anchoCelda = 7;
    EXPECT_FALSE(s.GetPaginacion(p));
    EXPECT_EQ(p.anchoCelda, 0);
    EXPECT_EQ(s.GetNumLevels(), -1);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    TPointIG pt(3, 3);
    s.Reservado32(pt);
    EXPECT_EQ(pt, TPointIG(0, 0));
}

// A 10 x 8 24-bit bitmap whose pixel (x, y) has red 20 x and green 30 y.
void Cuadricula(TDibIG& dib) {
    ASSERT_TRUE(dib.Crea(10, -8, 24));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            dib.SetPixel(x, y, TColorIG(20 * x, 30 * y, 7), 255);
}

TEST(LargeBitmaps, FragmenterCutsZonesAtItsSidesAndShrinksTheDestinationAlike) {
    TDibIG dib;
    Cuadricula(dib);
    TDibIGFragmenterGrandesBitmaps frag(dib);
    EXPECT_FALSE(dib.Es_Ok());
    EXPECT_EQ(frag.Width(), 10);
    EXPECT_EQ(frag.Height(), -8);
    EXPECT_EQ(frag.Bits_Per_Pixel(), 24);

    // Twice the bitmap's size into its own size: the zone is cut to the bitmap and the destination to
    // half, so the result is the whole bitmap at half size (not the bitmap squeezed into a corner).
    TDibIG out;
    TParamsSubTDib params(&out);
    ASSERT_TRUE(frag.Lee_Zona_Ex(TRectIG(0, 0, 20, 16), TRectIG(0, 0, 10, 8), params));
    EXPECT_EQ(out.Width(), 5);
    EXPECT_EQ(out.Height(), -4);
    EXPECT_EQ(out.GetPixel(4, 3), TColorIG(160, 180, 7));
    EXPECT_EQ(out.GetPixel(1, 1), TColorIG(40, 60, 7));

    // A zone inside is served as it is.
    ASSERT_TRUE(frag.Lee_Zona_Ex(TRectIG(2, 1, 6, 5), TRectIG(0, 0, 4, 4), params));
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.GetPixel(0, 0), TColorIG(40, 30, 7));
    EXPECT_EQ(out.GetPixel(3, 3), TColorIG(100, 120, 7));

    TParamsSubTDib noTarget;
    EXPECT_FALSE(frag.Lee_Zona_Ex(TRectIG(0, 0, 10, 8), TRectIG(0, 0, 10, 8), noTarget));
    EXPECT_GT(frag.MemoriaUsada(), 10 * 8 * 3);
}

TEST(LargeBitmaps, ImageServedByASourceAnswersThroughIt) {
    TDibIGformat image;
    EXPECT_EQ(image.MemoriaUsada(), 128);
    EXPECT_FALSE(image.EsDinamico());
    EXPECT_EQ(image.GetNumLevels(), -1);
    auto* source = new FuenteContada(2000, -50);
    image.SetVisor(source, true);
    EXPECT_TRUE(image.EsDinamico());
    EXPECT_EQ(image.Width(), 2000);
    EXPECT_EQ(image.Height(), -50);
    EXPECT_EQ(image.Bits_Per_Pixel(), 8);
    EXPECT_EQ(image.GetPixel(11, 12).col, FuenteContada::Valor(11, 12));

    // A cut-out needs a source marked ready, and a zone that is not empty.
    TDibIG out;
    TParamsSubTDib params(&out);
    TRectIG zone(0, 0, 100, 50);
    EXPECT_FALSE(image.Genera_SubTdib2(TRectIG(0, 0, 50, 25), zone, params));
    EXPECT_STREQ(params.error.c_str(), "Genera_SubTdib2-err1");
    source->listo = true;
    TRectIG empty(5, 5, 5, 9);
    EXPECT_FALSE(image.Genera_SubTdib2(TRectIG(0, 0, 50, 25), empty, params));
    EXPECT_STREQ(params.error.c_str(), "Genera_SubTdib2-err2");
    params.error = "";
    // Shrunk to the destination; a larger destination keeps the zone's size.
    EXPECT_TRUE(image.Genera_SubTdib2(TRectIG(0, 0, 50, 25), zone, params));
    EXPECT_EQ(zone, TRectIG(0, 0, 50, 25));
    TRectIG small(0, 0, 20, 10);
    EXPECT_TRUE(image.Genera_SubTdib2(TRectIG(0, 0, 80, 5), small, params));
    EXPECT_EQ(small, TRectIG(0, 0, 20, 5));

    image.Deletea();
    EXPECT_FALSE(image.EsDinamico());
    TParamsSubTDib params2(&out);
    TRectIG zone2(0, 0, 10, 10);
    EXPECT_FALSE(image.Genera_SubTdib2(TRectIG(0, 0, 10, 10), zone2, params2));
    EXPECT_STREQ(params2.error.c_str(), "Genera_SubTdib2-err1");
}

TEST(LargeBitmaps, FailedCutOutWithoutTextGetsOne) {
    TDibIGformat image;
    auto* source = new FuenteMuda();
    source->listo = true;
    image.SetVisor(source, true);
    TDibIG out;
    TParamsSubTDib params(&out);
    TRectIG zone(0, 0, 10, 10);
    EXPECT_FALSE(image.Genera_SubTdib2(TRectIG(0, 0, 10, 10), zone, params));
    EXPECT_STREQ(params.error.c_str(), "TVisorGrandesBitmaps::Lee_Zona_Ex not implemented!");
}

} // namespace
