// Tests of the pixel values and texts of the cached reader: the level a zoom or the read parameters choose
// and the pixel it maps to, the signed samples of elevation cells and the colours of colour cells, the
// memo of the last cell, and the empty answers of missing cells and of sources that answer no texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "maps/raster_cache.h"
#include "raster_test_source.h"

namespace {

// A source of 512 x 512 pixels (or another square size) (top-down, or bottom-up: its cells then keep their top row
// last) whose every pixel tells its level and its place in that level: the colour (level, level x, level y) packed into
// 24 bits, at 8 bits a palette index made of them, or at 16 bits a negative sample of the level and the place inside
// its 64-pixel cell.
class FuentePixelText : public FuenteRasterPrueba {
public:
    explicit FuentePixelText(int bits, bool abajoArriba = false, int lado = 512)
        : FuenteRasterPrueba(lado, abajoArriba ? lado : -lado, bits), bits(bits) {}
    bool Lee_Zona_Ex(const TRectIG& s, const TRectIG& d, TParamsSubTDib& params) override {
        lecturas++;
        const int w = d.right - d.left, h = d.bottom - d.top;
        const int escala = (s.right - s.left) / w;
        int nivel = 0;
        while ((1 << nivel) < escala)
            nivel++;
        if (falla || nivel < niveles_fallidos) return false;
        if (!params.dib->Crea(w, -h, bits)) return false;
        for (int j = 0; j < h; ++j) {
            uint8_t* fila = params.dib->GetBits() + size_t(j) * size_t(params.dib->LineSizeBytes());
            for (int i = 0; i < w; ++i) {
                const int lx = s.left / escala + i, ly = s.top / escala + j;
                if (bits == 8) {
                    fila[i] = Indice(nivel, lx, ly);
                } else if (bits == 16) {
                    const uint16_t v = uint16_t(Muestra(nivel, lx, ly));
                    fila[2 * i] = uint8_t(v & 0xFF);
                    fila[2 * i + 1] = uint8_t(v >> 8);
                } else {
                    const uint32_t c = Color(nivel, lx, ly);
                    fila[3 * i] = uint8_t(c >> 16);
                    fila[3 * i + 1] = uint8_t(c >> 8);
                    fila[3 * i + 2] = uint8_t(c);
                }
            }
        }
        return true;
    }

    // 0xRRGGBB of a level pixel.
    static uint32_t Color(int nivel, int lx, int ly) {
        return uint32_t(nivel) << 18 | uint32_t(lx) << 9 | uint32_t(ly);
    }
    // The palette index of a level pixel of an 8-bit source.
    static uint8_t Indice(int nivel, int lx, int ly) { return uint8_t(nivel * 50 + lx * 7 + ly * 13); }
    static int16_t Muestra(int nivel, int lx, int ly) {
        return int16_t(-(nivel * 4096 + (lx % 64) * 64 + ly % 64) - 1);
    }

    const int bits;
    bool falla = false;
    int niveles_fallidos = 0; // the reads of the finer levels fail
    int lecturas = 0;
};

std::string TextoColorPixelText(int nivel, int lx, int ly) {
    char t[16];
    std::snprintf(t, sizeof t, "#%06X", unsigned(FuentePixelText::Color(nivel, lx, ly)));
    return t;
}

// A cached reader of 64-pixel cells that reads its cells at once: levels 0, 1 and 2 (of 512 pixels; five
// levels of 2048).
struct LectorPixelText {
    FuentePixelText* fuente;
    std::unique_ptr<TVisorOrvandalFormat_Cache> cache;

    explicit LectorPixelText(int bits, bool abajoArriba = false, int lado = 512) {
        auto f = std::make_unique<FuentePixelText>(bits, abajoArriba, lado);
        fuente = f.get();
        cache = std::make_unique<TVisorOrvandalFormat_Cache>(std::move(f), 64, 64, false, 0.75f, false, false, 0, 0);
        DString error;
        EXPECT_TRUE(cache->Abre(TStringNomFitx("pixeles.rmap"), error, 1, nullptr, nullptr)) << error.c_str();
        EXPECT_EQ(cache->GetNumLevels(), lado == 512 ? 3 : 5);
    }
    TLevelRaster_BASE* Nivel(int i) { return cache->Niveles()[size_t(i)].get(); }
};

// A source that answers neither pixel-text operation.
class FuenteSinTextos : public TVisorGrandesBitmaps {
public:
    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    int Bits_Per_Pixel() override { return 24; }
};

} // namespace

TEST(RasterPixelText, TheZoomChoosesTheLevelByWholeHalvings) {
    LectorPixelText l(24);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float zoom;
        int nivel;
    } casos[] = {{-3.0f, 0}, {0.0f, 0}, {0.5f, 0}, {1.0f, 0}, {1.9f, 0},  {2.0f, 1}, {3.0f, 1},
                 {3.99f, 1}, {4.0f, 2}, {7.9f, 2}, {8.0f, 2}, {1e30f, 2}, {inf, 2},  {std::nanf(""), 0}};
    for (const auto& c : casos)
        EXPECT_EQ(l.cache->NivelTextoPixel(c.zoom), c.nivel) << c.zoom;

    // Without a pyramid there is no level and no text.
    TVisorOrvandalFormat_Cache cerrado(std::make_unique<FuentePixelText>(24), 64, 64, false, 0.75f, false, false, 0, 0);
    EXPECT_EQ(cerrado.NivelTextoPixel(1.0f), -1);
    EXPECT_STREQ(cerrado.Texto_Pixel_Zoom(10, 10, 1.0f).c_str(), "");
    TParamsSubTDib params;
    params.nivel_texto_pixel = 1;
    EXPECT_STREQ(cerrado.Texto_Pixel_Params(10, 10, params).c_str(), "");
}

TEST(RasterPixelText, ColourTextsComeFromTheChosenLevelsPixel) {
    LectorPixelText l(24);
    const struct {
        int x, y;
        float zoom;
        int nivel;
    } casos[] = {{0, 0, 1.0f, 0},     {301, 457, 1.0f, 0},   {301, 457, 3.0f, 1},
                 {301, 457, 4.0f, 2}, {511, 511, 100.0f, 2}, {65, 130, 2.0f, 1}};
    for (const auto& c : casos) {
        const int d = 1 << c.nivel;
        EXPECT_EQ(std::string(l.cache->Texto_Pixel_Zoom(c.x, c.y, c.zoom).c_str()),
                  TextoColorPixelText(c.nivel, c.x / d, c.y / d))
            << c.x << "," << c.y << " zoom " << c.zoom;
    }
    // Outside the image: no text, and nothing is read for it.
    const int lecturas = l.fuente->lecturas;
    EXPECT_STREQ(l.cache->Texto_Pixel_Zoom(512, 3, 1.0f).c_str(), "");
    EXPECT_STREQ(l.cache->Texto_Pixel_Zoom(-1, 3, 1.0f).c_str(), "");
    EXPECT_STREQ(l.cache->Texto_Pixel_Zoom(-1, 3, 2.0f).c_str(), "");
    EXPECT_STREQ(l.cache->Texto_Pixel_Zoom(5, -3, 4.0f).c_str(), "");
    TParamsSubTDib params;
    params.nivel_texto_pixel = 2;
    EXPECT_STREQ(l.cache->Texto_Pixel_Params(-1, 3, params).c_str(), "");
    EXPECT_EQ(l.fuente->lecturas, lecturas);
}

TEST(RasterPixelText, TheParametersNameTheLevelOrFallBackToZoomZero) {
    LectorPixelText l(24);
    TParamsSubTDib params;
    const struct {
        int nivel_pedido;
        int nivel;
    } casos[] = {{-1, 0}, {-7, 0}, {0, 0}, {1, 1}, {2, 2}, {9, 2}};
    for (const auto& c : casos) {
        params.nivel_texto_pixel = c.nivel_pedido;
        EXPECT_EQ(std::string(l.cache->Texto_Pixel_Params(301, 457, params).c_str()),
                  TextoColorPixelText(c.nivel, 301 >> c.nivel, 457 >> c.nivel))
            << c.nivel_pedido;
    }
    // A negative level asks the zoom operation with zoom 0.
    params.nivel_texto_pixel = -1;
    EXPECT_STREQ(l.cache->Texto_Pixel_Params(77, 88, params).c_str(), l.cache->Texto_Pixel_Zoom(77, 88, 0.0f).c_str());
}

TEST(RasterPixelText, ElevationCellsTellTheirSignedSamples) {
    LectorPixelText l(16);
    for (auto [x, y, nivel] : {std::tuple{0, 0, 0}, {130, 200, 0}, {511, 511, 0}, {301, 457, 1}, {301, 457, 2}}) {
        const int16_t m = FuentePixelText::Muestra(nivel, x >> nivel, y >> nivel);
        ASSERT_LT(m, 0);
        EXPECT_EQ(std::string(l.Nivel(nivel)->Texto_Pixel(x >> nivel, y >> nivel).c_str()), std::to_string(m))
            << x << "," << y << " level " << nivel;
        EXPECT_EQ(l.Nivel(nivel)->GetPixelIndex(x >> nivel, y >> nivel, false, false, nullptr), m);
    }
    TParamsSubTDib params;
    params.nivel_texto_pixel = 1;
    EXPECT_EQ(std::string(l.cache->Texto_Pixel_Params(301, 457, params).c_str()),
              std::to_string(FuentePixelText::Muestra(1, 150, 228)));
}

TEST(RasterPixelText, BottomUpCellsAnswerThePixelsOfTheirImageRows) {
    for (int bits : {16, 24}) {
        LectorPixelText l(bits, true);
        for (auto [x, y, nivel] : {std::tuple{5, 0, 0}, {130, 200, 0}, {63, 63, 0}, {301, 457, 1}, {300, 511, 2}}) {
            const int lx = x >> nivel, ly = y >> nivel;
            const std::string esperado = bits == 16 ? std::to_string(FuentePixelText::Muestra(nivel, lx, ly))
                                                    : TextoColorPixelText(nivel, lx, ly);
            EXPECT_EQ(std::string(l.Nivel(nivel)->Texto_Pixel(lx, ly).c_str()), esperado)
                << bits << " bits, " << x << "," << y << " level " << nivel;
            if (bits == 16) {
                EXPECT_EQ(l.Nivel(nivel)->GetPixelIndex(lx, ly, false, false, nullptr),
                          FuentePixelText::Muestra(nivel, lx, ly));
            }
        }
    }
}

// The reader's plain pixel value (what the elevation model samples) reads the full image's cell at once
// and counts rows from the image's top whatever the cells' row order.
TEST(RasterPixelText, TheReadersPixelValueCountsRowsFromTheTop) {
    for (int bits : {8, 16}) {
        for (bool abajoArriba : {false, true}) {
            LectorPixelText l(bits, abajoArriba);
            for (auto [x, y] : {std::pair{5, 0}, {130, 200}, {63, 63}, {64, 64}, {511, 511}}) {
                const uint32_t esperado = bits == 8 ? FuentePixelText::Indice(0, x, y)
                                                    : uint32_t(uint16_t(FuentePixelText::Muestra(0, x, y)));
                EXPECT_EQ(l.cache->GetPixelIndex(x, y), esperado)
                    << bits << " bits, " << (abajoArriba ? "bottom-up" : "top-down") << ", " << x << "," << y;
            }
        }
    }
}

TEST(RasterPixelText, MissingCellsAndSourcesWithoutTextsAnswerEmpty) {
    {
        LectorPixelText l(24);
        l.fuente->falla = true;
        EXPECT_STREQ(l.cache->Texto_Pixel_Zoom(100, 100, 1.0f).c_str(), "");
        EXPECT_EQ(l.Nivel(0)->GetPixelIndex(100, 100, false, true, nullptr),
                  TVisorOrvandalFormat_Cache::kSinValorPixel);
        EXPECT_STREQ(l.Nivel(0)->Texto_Pixel(-1, 0).c_str(), "");
        EXPECT_STREQ(l.Nivel(1)->Texto_Pixel(256, 0).c_str(), "");
    }
    // The two operations of a source that overrides neither ask each other once and give up.
    FuenteSinTextos nada;
    TParamsSubTDib params;
    EXPECT_STREQ(nada.Texto_Pixel_Zoom(1, 1, 2.0f).c_str(), "");
    EXPECT_STREQ(nada.Texto_Pixel_Params(1, 1, params).c_str(), "");
}

TEST(RasterPixelText, ValuesWithTriesCountedReadOnlyCachedCellsUnlessAskedTo) {
    LectorPixelText l(16);
    TLevelRaster_BASE* n0 = l.Nivel(0);
    const int32_t sin = TVisorOrvandalFormat_Cache::kSinValorPixel;
    EXPECT_EQ(n0->GetPixelIndex(70, 5, true, false, nullptr), sin);
    EXPECT_EQ(l.fuente->lecturas, 0);
    EXPECT_EQ(n0->GetPixelIndex(70, 5, true, true, nullptr), FuentePixelText::Muestra(0, 70, 5));
    EXPECT_EQ(l.fuente->lecturas, 1);
    // Now cached: found without reading.
    EXPECT_EQ(n0->GetPixelIndex(71, 6, true, false, nullptr), FuentePixelText::Muestra(0, 71, 6));
    EXPECT_EQ(l.fuente->lecturas, 1);
}

TEST(RasterPixelText, TheMemoKeepsTheLastCellOfItsOwnLevel) {
    LectorPixelText l(16);
    TMemoCeldaPixel memo; // released before the reader goes
    TLevelRaster_BASE* n0 = l.Nivel(0);
    TLevelRaster_BASE* n1 = l.Nivel(1);
    EXPECT_EQ(n0->GetPixelIndex(10, 20, false, true, &memo), FuentePixelText::Muestra(0, 10, 20));
    ASSERT_NE(memo.celda, nullptr);
    TCeldaRaster_GENERAL* primera = memo.celda;
    EXPECT_EQ(primera->columna, 0);
    EXPECT_EQ(primera->fila, 0);

    // Cell (0, 0) of another level is another cell: the memo is not taken for it.
    EXPECT_EQ(n1->GetPixelIndex(10, 20, false, true, &memo), FuentePixelText::Muestra(1, 10, 20));
    EXPECT_NE(memo.celda, primera);
    EXPECT_EQ(memo.serial, n1->serial);

    // A frozen memo keeps its cell while other cells are read, and serves it again.
    memo.Libera();
    EXPECT_EQ(n0->GetPixelIndex(1, 2, false, true, &memo), FuentePixelText::Muestra(0, 1, 2));
    memo.congelada = true;
    TCeldaRaster_GENERAL* guardada = memo.celda;
    EXPECT_EQ(n0->GetPixelIndex(200, 300, false, true, &memo), FuentePixelText::Muestra(0, 200, 300));
    EXPECT_EQ(memo.celda, guardada);
    const int lecturas = l.fuente->lecturas;
    EXPECT_EQ(n0->GetPixelIndex(63, 63, true, false, &memo), FuentePixelText::Muestra(0, 63, 63));
    EXPECT_EQ(l.fuente->lecturas, lecturas);

    // The memo holds its cell in use: dropping the unused cells keeps it.
    VaciaCacheRaster();
    TBlockerCelda bloqueo;
    EXPECT_EQ(CacheCeldasRaster().Busca(n0, 0, 0, bloqueo, false), guardada);
    memo.Libera();
}

TEST(RasterPixelText, ReaderValuesComeFromTheFinestLevelThatHasThem) {
    LectorPixelText l(16);
    int intentos = -5;
    // Zoom 4: levels 0 and 1 are searched among cached cells, level 2 reads.
    EXPECT_EQ(l.cache->GetPixelIndex(301, 457, 4.0f, &intentos, nullptr), FuentePixelText::Muestra(2, 75, 114));
    EXPECT_EQ(intentos, 0);
    EXPECT_EQ(l.fuente->lecturas, 1);
    // Zoom 1 reads level 0; then zoom 4 finds that cached cell first.
    EXPECT_EQ(l.cache->GetPixelIndex(301, 457, 1.0f, &intentos, nullptr), FuentePixelText::Muestra(0, 301, 457));
    EXPECT_EQ(l.cache->GetPixelIndex(300, 456, 4.0f, &intentos, nullptr), FuentePixelText::Muestra(0, 300, 456));
    EXPECT_EQ(l.fuente->lecturas, 2);
    // Outside the image nothing is read.
    EXPECT_EQ(l.cache->GetPixelIndex(512, 0, 0.0f, &intentos, nullptr), TVisorOrvandalFormat_Cache::kSinValorPixel);
    EXPECT_EQ(l.fuente->lecturas, 2);
}

TEST(RasterPixelText, ReaderValuesTryAtMostFourLevels) {
    {
        // Level 0 fails: one try, then level 1 answers at the halved place.
        LectorPixelText l(16);
        l.fuente->niveles_fallidos = 1;
        int intentos = 0;
        EXPECT_EQ(l.cache->GetPixelIndex(301, 457, 0.0f, &intentos, nullptr), FuentePixelText::Muestra(1, 150, 228));
        EXPECT_EQ(intentos, 1);
    }
    {
        // Five levels, none readable: four are read and tried, the fifth is not asked.
        LectorPixelText l(16, false, 2048);
        l.fuente->falla = true;
        int intentos = 0;
        EXPECT_EQ(l.cache->GetPixelIndex(1000, 1000, 0.0f, &intentos, nullptr),
                  TVisorOrvandalFormat_Cache::kSinValorPixel);
        EXPECT_EQ(intentos, 4);
        EXPECT_EQ(l.fuente->lecturas, 4);
    }
}
