// Tests of what the cell-based raster sources share: cell steps and shifts, the cell size and grid
// answers, the per-cell transform, the colour-transparency filter and its installation, the zone walk over
// a level (the 2D cell limit, cells the cache cannot give, a coarser stand-in for a missing cell), the
// 3D cell selection of a level and its 3D zone read, and the ratio the level is chosen for.
#include "maps/raster_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "graphics/image_format.h"
#include "maps/map_tiles.h"
#include "maps/raster_cache.h"
#include "raster_test_source.h"
#include "maps/raster_format.h"
#include "settings/config.h"
#include "../graphics/idc_test_support.h"

namespace {

// A source whose zone reads paint every pixel with its own position in full-resolution pixels (red x / 8,
// green y / 8), or one colour when solido is set; counts its reads.
class FuentePosicionRasterSource : public FuenteRasterPrueba {
public:
    FuentePosicionRasterSource(int w, int h) : FuenteRasterPrueba(w, h, 24) {}
    bool Lee_Zona_Ex(const TRectIG& s, const TRectIG& d, TParamsSubTDib& params) override {
        lecturas++;
        zonas.push_back(s);
        if (parar) parar->Cancelar();
        const int w = d.right - d.left, h = d.bottom - d.top;
        if (!params.dib->Crea(w, -h, 24)) return false;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const int x = s.left + i * (s.right - s.left) / w, y = s.top + j * (s.bottom - s.top) / h;
                params.dib->SetPixel(i, j, solido ? color : TColorIG(uint8_t((x / 8) & 255), uint8_t((y / 8) & 255), 0),
                                     255);
            }
        return true;
    }
    bool solido = false;
    TColorIG color{10, 20, 30};
    int lecturas = 0;
    std::vector<TRectIG> zonas;
    TMonitorProc* parar = nullptr; // cancelled by every read
};

struct LectorRasterSource {
    FuentePosicionRasterSource* fuente;
    std::unique_ptr<TVisorOrvandalFormat_Cache> cache;
    DString error;
    bool abierto;

    LectorRasterSource(int w, int h, int celda = 256) {
        auto f = std::make_unique<FuentePosicionRasterSource>(w, h);
        fuente = f.get();
        cache =
            std::make_unique<TVisorOrvandalFormat_Cache>(std::move(f), celda, celda, false, 0.75f, false, false, 0, 0);
        abierto = cache->Abre(TStringNomFitx("prueba.rmap"), error, 1, nullptr, nullptr);
    }
    TLevelRaster_BASE* Nivel(int i) { return cache->Niveles()[size_t(i)].get(); }
    // The zone read whole at level 0, on the calling thread.
    bool LeeNivel0(TDibIGformat& destino, const TRectIG& zona) {
        TParamsSubTDib params(&destino);
        params.multithread = false;
        int32_t nivel = 0;
        params.nivel = &nivel;
        return cache->Lee_Zona_Ex(zona, zona, params);
    }
};

class RasterSource : public CacheRasterPrueba {};

uint8_t AlfaRasterSource(const TDibIG& dib, int x, int y) {
    const int fila = dib.Height() > 0 ? dib.AHeight() - 1 - y : y;
    return dib.GetBits()[size_t(fila) * size_t(dib.LineSizeBytes()) + size_t(x) * 4 + 3];
}

} // namespace

TEST(RasterSourceSteps, ShiftsOnlyWhenBothStepsArePowersOfTwoOfAtLeastTwo) {
    struct Caso {
        int32_t x, y, shift_x, shift_y;
    } casos[] = {{256, 256, 8, 8}, {256, 64, 8, 6}, {2, 2, 1, 1},  {1, 256, 0, 0},
                 {100, 256, 0, 0}, {256, 0, 0, 0},  {-4, 4, 0, 0}, {255, 255, 0, 0}};
    for (const auto& c : casos) {
        TVisorOrvandalFormat_Cache fuente(nullptr, 64, 64, false, 0.75f, false, false, 0, 0);
        fuente.SetPasos(c.x, c.y);
        EXPECT_EQ(fuente.shift_x, c.shift_x) << c.x << "," << c.y;
        EXPECT_EQ(fuente.shift_y, c.shift_y) << c.x << "," << c.y;
    }
    // Columns of level pixels with a shift and with a true division.
    TVisorOrvandalFormat_Cache potencia(nullptr, 256, 256, false, 0.75f, false, false, 0, 0);
    EXPECT_EQ(potencia.ColumnaDe(511), 1);
    EXPECT_EQ(potencia.ColumnaDe(512), 2);
    TVisorOrvandalFormat_Cache solape(nullptr, 256, 256, false, 0.75f, false, false, 0, 56);
    EXPECT_EQ(solape.paso_x, 200);
    EXPECT_EQ(solape.ColumnaDe(399), 1);
    EXPECT_EQ(solape.FilaDe(400), 2);
}

TEST_F(RasterSource, CellSizeAndGridAnswers) {
    LectorRasterSource l(2048, -1000);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    // The wrapped source is not cell-based: the reader's own cells and level 0's grid.
    EXPECT_EQ(l.cache->GetCellSize(false).x, 256);
    EXPECT_EQ(l.cache->GetCellSize(false).y, 256);
    EXPECT_EQ(l.cache->GetCellSize(true).x, 0);
    EXPECT_EQ(l.cache->GetCellGrid(false).x, 8);
    EXPECT_EQ(l.cache->GetCellGrid(false).y, 4);
    EXPECT_EQ(l.cache->GetCellGrid(true).x, 0);

    // A cell-based wrapped source answers for the reader.
    auto archivo = std::make_unique<TVisorOrvandalFormat>();
    archivo->ancho_celda = 100;
    archivo->alto_celda = 50;
    TVisorOrvandalFormat_Cache sobre_fichero(std::move(archivo), 256, 256, false, 0.75f, false, false, 0, 0);
    EXPECT_EQ(sobre_fichero.GetCellSize(false).x, 100);
    EXPECT_EQ(sobre_fichero.GetCellSize(false).y, 50);
    EXPECT_EQ(sobre_fichero.GetCellSize(true).x, 0);
    // The file reader has no grid of its own: the reader's levels (none before opening).
    EXPECT_EQ(sobre_fichero.GetCellGrid(false).x, 0);

    // A tiled set without levels has neither.
    TRasterFileTilesMultLayer tiles;
    EXPECT_EQ(tiles.GetCellSize(false).x, 0);
    EXPECT_EQ(tiles.GetCellGrid(false).x, 0);
}

TEST_F(RasterSource, CellTransformGoesFromCellPixelsToFullResolutionAndBack) {
    LectorRasterSource l(2048, -1024);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TLevelRaster_BASE* n1 = l.Nivel(1);
    ASSERT_FLOAT_EQ(n1->escala, 2.0f);
    // Cell (column 1, row 2) of level 1 starts at level pixel (256, 512).
    const vector2D p = n1->Matriz_Celda(256, 512, 1.0).Transform(vector2D(10, 5));
    EXPECT_DOUBLE_EQ(p.x, 532.0);
    EXPECT_DOUBLE_EQ(p.y, 1034.0);
    EXPECT_DOUBLE_EQ(n1->Matriz_Celda(256, 512, 2.0).Transform(vector2D(10, 5)).x, 1064.0);

    TCeldaRaster_GENERAL celda(l.cache.get(), n1, 1, 2);
    TMatriz3 inversa;
    ASSERT_TRUE(n1->Matriz_Inversa_Celda(celda, inversa));
    const vector2D q = inversa.Transform(p);
    EXPECT_NEAR(q.x, 10.0, 1e-9);
    EXPECT_NEAR(q.y, 5.0, 1e-9);
    // An emptied level (scale 0) has no inverse.
    TLevelRaster_BASE vacio(l.cache.get());
    TCeldaRaster_GENERAL otra(l.cache.get(), &vacio, 0, 0);
    EXPECT_FALSE(vacio.Matriz_Inversa_Celda(otra, inversa));
}

TEST(RasterSourceColourFilter, ColourAndBorderMakePixelsTransparent) {
    TDibIG celda;
    ASSERT_TRUE(celda.Crea(8, -8, 24));
    celda.SetAllPixels(TColorIG(200, 100, 50));
    celda.SetPixel(1, 1, TColorIG(10, 20, 30), 255);
    celda.SetPixel(6, 6, TColorIG(12, 21, 30), 255);

    TFiltroDibColorTransp filtro;
    TDibIG salida;
    // No colour and no border: nothing to make.
    EXPECT_FALSE(filtro.Aplica(celda, salida, nullptr, 1.0, nullptr, 1, nullptr));

    // The colour, within its tolerance, becomes transparent.
    filtro.color = 0x1E140A;
    filtro.tolerancia = 2;
    ASSERT_TRUE(filtro.Aplica(celda, salida, nullptr, 1.0, nullptr, 1, nullptr));
    ASSERT_EQ(salida.Bits_Per_Pixel(), 32);
    EXPECT_EQ(AlfaRasterSource(salida, 1, 1), 0);
    EXPECT_EQ(AlfaRasterSource(salida, 6, 6), 0);
    EXPECT_EQ(AlfaRasterSource(salida, 3, 3), 255);

    // A border over the left half (full-resolution pixels of a cell at (100, 0), scale 1): the right half
    // takes the outside alpha.
    const std::vector<vector2D> borde = {{100, 0}, {103.5, 0}, {103.5, 8}, {100, 8}};
    TMatrizTransformacion a_celda(TMatriz3::Translation(vector2D(-100, 0)));
    filtro.color = -1;
    filtro.borde = &borde;
    filtro.alfa_fuera = 40;
    EXPECT_TRUE(filtro.UsaPoligono(1));
    TDibIG recortada;
    ASSERT_TRUE(filtro.Aplica(celda, recortada, nullptr, 1.0, nullptr, 1, &a_celda));
    EXPECT_EQ(AlfaRasterSource(recortada, 1, 4), 255);
    EXPECT_EQ(AlfaRasterSource(recortada, 7, 4), 40);
    EXPECT_EQ(recortada.GetPixel(7, 4), TColorIG(200, 100, 50));

    // A border covering the whole cell, or of two points, changes nothing.
    const std::vector<vector2D> todo = {{90, -10}, {120, -10}, {120, 20}, {90, 20}};
    filtro.borde = &todo;
    TDibIG sin_cambio;
    EXPECT_FALSE(filtro.Aplica(celda, sin_cambio, nullptr, 1.0, nullptr, 1, &a_celda));
    const std::vector<vector2D> dos = {{100, 0}, {103, 8}};
    filtro.borde = &dos;
    EXPECT_FALSE(filtro.Aplica(celda, sin_cambio, nullptr, 1.0, nullptr, 1, &a_celda));
}

TEST_F(RasterSource, TransparentColourIsPaintedAndRemovedThroughTheCells) {
    LectorRasterSource l(600, -300);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    l.fuente->solido = true;
    auto lee = [&](TDibIGformat& destino) { return l.LeeNivel0(destino, TRectIG(0, 0, 600, 300)); };
    TDibIGformat antes;
    ASSERT_TRUE(lee(antes));
    EXPECT_EQ(antes.GetPixel(10, 10), TColorIG(10, 20, 30));

    TParamsColorTransparente p;
    p.color = 0x1E140A;
    l.cache->SetColorTransparente(p);
    ASSERT_NE(l.cache->FiltroColor(), nullptr);
    EXPECT_EQ(l.cache->Filtro(), l.cache->FiltroColor());
    TDibIGformat transparente;
    ASSERT_TRUE(lee(transparente));
    ASSERT_EQ(transparente.Bits_Per_Pixel(), 32);
    EXPECT_EQ(AlfaRasterSource(transparente, 10, 10), 0);
    EXPECT_EQ(AlfaRasterSource(transparente, 590, 290), 0);

    // Another colour: the same filter, the cells' pictures made again.
    TFiltroDibColorTransp* filtro = l.cache->FiltroColor();
    p.color = 0x030201;
    l.cache->SetColorTransparente(p);
    EXPECT_EQ(l.cache->FiltroColor(), filtro);
    TDibIGformat otro;
    ASSERT_TRUE(lee(otro));
    EXPECT_EQ(AlfaRasterSource(otro, 10, 10), 255);

    // Colour -1 and no border removes the filter; cells show their own pixels again.
    l.cache->SetColorTransparente(TParamsColorTransparente());
    EXPECT_EQ(l.cache->FiltroColor(), nullptr);
    EXPECT_EQ(l.cache->Filtro(), nullptr);
    TDibIGformat despues;
    ASSERT_TRUE(lee(despues));
    EXPECT_EQ(despues.Bits_Per_Pixel(), 24);
    EXPECT_EQ(despues.GetPixel(10, 10), TColorIG(10, 20, 30));
    // Every cell was read once only: the filter's changes remake pictures, not cells.
    EXPECT_EQ(l.fuente->lecturas, 6);
}

TEST_F(RasterSource, RefreshingTheFilterKeepsItAndRemakesTheCellsPictures) {
    LectorRasterSource l(600, -300);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    l.fuente->solido = true;
    auto lee = [&](TDibIGformat& destino) { return l.LeeNivel0(destino, TRectIG(0, 0, 600, 300)); };
    TParamsColorTransparente p;
    p.color = 0x030201;
    l.cache->SetColorTransparente(p);
    TDibIGformat antes;
    ASSERT_TRUE(lee(antes));
    ASSERT_EQ(antes.Bits_Per_Pixel(), 32);
    EXPECT_EQ(AlfaRasterSource(antes, 10, 10), 255);

    // The filter's settings change behind the source's back, then the source is told to refresh.
    TFiltroDibColorTransp* filtro = l.cache->FiltroColor();
    ASSERT_NE(filtro, nullptr);
    filtro->color = 0x1E140A;
    l.cache->ResetFiltro();
    EXPECT_EQ(l.cache->Filtro(), filtro);
    TDibIGformat despues;
    ASSERT_TRUE(lee(despues));
    ASSERT_EQ(despues.Bits_Per_Pixel(), 32);
    EXPECT_EQ(AlfaRasterSource(despues, 10, 10), 0);
    EXPECT_EQ(l.fuente->lecturas, 6);
}

TEST_F(RasterSource, StoppedZoneReadEndsAfterThePaintedCellWithTheCancelText) {
    LectorRasterSource l(1024, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TMonitorProc monitor;
    l.fuente->parar = &monitor;
    TDibIGformat destino;
    TParamsSubTDib params(&destino, &monitor);
    params.multithread = false;
    int32_t nivel = 0;
    params.nivel = &nivel;
    l.cache->Lee_Zona_Ex(TRectIG(0, 0, 1024, 256), TRectIG(0, 0, 1024, 256), params);
    EXPECT_EQ(l.fuente->lecturas, 1);
    const char* texto = Texto_Idioma_Seccion("DezorOZI", 81);
    EXPECT_STREQ(params.error.c_str(), texto ? texto : "Operation cancelled");
}

TEST_F(RasterSource, PaintedCellThatAsksForAnotherReadIsQueuedAgain) {
    LectorRasterSource l(512, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    auto lee = [&]() {
        TDibIGformat destino;
        TParamsSubTDib params(&destino);
        params.multithread = false;
        int32_t nivel = 0;
        params.nivel = &nivel;
        return l.cache->Lee_Zona_Ex(TRectIG(0, 0, 512, 256), TRectIG(0, 0, 512, 256), params);
    };
    ASSERT_TRUE(lee());
    TCeldaRaster_GENERAL* celda = nullptr;
    {
        TBlockerCelda b;
        celda = CacheCeldasRaster().Busca(l.Nivel(0), 0, 1, b, false);
        ASSERT_NE(celda, nullptr);
        ASSERT_TRUE(celda->Cargada());
        celda->releer.store(true);
        EXPECT_FALSE(celda->encolada);
    }
    ASSERT_TRUE(lee());
    EXPECT_FALSE(celda->releer.load());
    EXPECT_TRUE(celda->encolada);
}

TEST_F(RasterSource, ErrorPictureIsMadeByTheFirstSourceSharedAndDroppedAtShutdown) {
    LectorRasterSource a(512, -256);
    const TDibIG* error = DibErrorRaster();
    ASSERT_NE(error, nullptr);
    LectorRasterSource b(512, -256);
    EXPECT_EQ(DibErrorRaster(), error);
    // No picture installed beside the tests: the light grey one.
    EXPECT_EQ(error->Width(), 64);
    EXPECT_EQ(error->Height(), -64);
    EXPECT_EQ(error->Bits_Per_Pixel(), 16);
    TDibIG gris;
    ASSERT_TRUE(gris.Crea(1, -1, 16));
    gris.SetAllPixels(TColorIG(219, 219, 219));
    TColorIG color;
    ASSERT_TRUE(error->GetAllPixelsColor(color));
    EXPECT_EQ(color, gris.GetPixel(0, 0));
    EXPECT_NE(color, TColorIG(0, 0, 0));
    CierraCacheRaster();
    // Made again by the next source (a restarted engine).
    LectorRasterSource c(512, -256);
    ASSERT_NE(DibErrorRaster(), nullptr);
    EXPECT_EQ(DibErrorRaster()->Width(), 64);
}

TEST_F(RasterSource, ZoneOfMoreThan1024CellsIsRefusedIn2D) {
    LectorRasterSource l(33 * 16, -32 * 16, 16);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TDibIGformat destino;
    TParamsSubTDib params(&destino);
    params.multithread = false;
    int32_t nivel = 0;
    params.nivel = &nivel;
    EXPECT_FALSE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 33 * 16, 32 * 16), TRectIG(0, 0, 33 * 16, 32 * 16), params));
    EXPECT_STREQ(params.estado.c_str(), "TLevelRaster_BASE::Lee_Zona_Ex err1");
    EXPECT_EQ(l.fuente->lecturas, 0);

    TDibIGformat otro;
    TParamsSubTDib cabe(&otro);
    cabe.multithread = false;
    cabe.nivel = &nivel;
    EXPECT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 32 * 16, 32 * 16), TRectIG(0, 0, 32 * 16, 32 * 16), cabe))
        << cabe.error.c_str();
    EXPECT_EQ(l.fuente->lecturas, 1024);
}

TEST_F(RasterSource, ZoneTheCacheCannotGiveCountsEveryCellAndFailsWithTheCellPainterText) {
    LectorRasterSource l(2048, -1024);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TDibIGformat destino;
    TParamsSubTDib params(&destino);
    params.sin_lectura = true;
    int32_t nivel = 0;
    params.nivel = &nivel;
    EXPECT_FALSE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 512, 512), TRectIG(0, 0, 512, 512), params));
    EXPECT_STREQ(params.error.c_str(), "TCeldaRaster_BASE::Pinta_Celda err1");
    EXPECT_DOUBLE_EQ(params.completitud, 0.05);
    EXPECT_EQ(l.fuente->lecturas, 0);
}

TEST_F(RasterSource, MissingCellIsPaintedFromItsQuarterOfTheCoarserCell) {
    LectorRasterSource l(2048, -1024);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    ASSERT_GE(l.cache->Niveles().size(), 2u);
    // Cell (column 2, row 1) of level 1 is cached.
    {
        TParamsSubTDib lee;
        lee.multithread = false;
        TBlockerCelda bloqueo;
        TCeldaRaster_GENERAL* c = CacheCeldasRaster().Busca_o_Crea(l.Nivel(1), 1, 2, lee, bloqueo);
        ASSERT_TRUE(c && c->Cargada());
    }
    const int leidas = l.fuente->lecturas;
    // The whole of cell (5, 3) of level 0, which is not cached and may not be read.
    TDibIGformat destino;
    TParamsSubTDib params(&destino);
    params.sin_lectura = true;
    int32_t nivel = 0;
    params.nivel = &nivel;
    ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(1280, 768, 1536, 1024), TRectIG(0, 0, 256, 256), params))
        << params.error.c_str();
    EXPECT_EQ(l.fuente->lecturas, leidas);
    EXPECT_DOUBLE_EQ(params.completitud, 0.05);
    // The pixels show their own full-resolution places: the quarter (128, 128)-(256, 256) was painted.
    struct Punto {
        int x, y;
    } puntos[] = {{10, 10}, {250, 250}, {128, 3}, {3, 200}};
    for (const auto& p : puntos) {
        const TColorIG c = destino.GetPixel(p.x, p.y);
        EXPECT_NEAR(c.Red(), ((1280 + p.x) / 8) & 255, 1) << p.x << "," << p.y;
        EXPECT_NEAR(c.Green(), ((768 + p.y) / 8) & 255, 1) << p.x << "," << p.y;
    }

    // Without substitutes the cell fails.
    TDibIGformat sin;
    TParamsSubTDib ninguna(&sin);
    ninguna.sin_lectura = true;
    ninguna.sustitutas = false;
    ninguna.nivel = &nivel;
    EXPECT_FALSE(l.cache->Lee_Zona_Ex(TRectIG(1280, 768, 1536, 1024), TRectIG(0, 0, 256, 256), ninguna));
}

TEST_F(RasterSource, SubstituteThreeLevelsUpIsAskedForWhenNoneIsCached) {
    LectorRasterSource l(4096, -2048);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    ASSERT_GE(l.cache->Niveles().size(), 4u);
    TParamsSubTDib lee;
    lee.multithread = false;
    int divisor = -1;
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* s = CacheCeldasRaster().Busca_Sustituta(l.Nivel(0), 7, 13, &lee, divisor, bloqueo);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(divisor, 8);
    EXPECT_EQ(s->nivel, l.Nivel(3));
    EXPECT_EQ(s->fila, 0);
    EXPECT_EQ(s->columna, 1);
    EXPECT_EQ(l.fuente->lecturas, 1);
    // A divisor given by the caller searches the cached cells only: now level 3's is cached.
    int dado = 2;
    TBlockerCelda otro;
    EXPECT_EQ(CacheCeldasRaster().Busca_Sustituta(l.Nivel(0), 7, 13, &lee, dado, otro), s);
    EXPECT_EQ(dado, 8);
    // Nothing cached, no choice: none.
    int fijo = 2;
    TBlockerCelda nada;
    EXPECT_EQ(CacheCeldasRaster().Busca_Sustituta(l.Nivel(0), 0, 0, &lee, fijo, nada), nullptr);
}

TEST(RasterSourceLevels, CellsSeenIn3DAreKeptBetweenTheSideEdgesNearestFirst) {
    // The eye below the grid looking up; the view widens from (1, 4)-(4, 4) to (0, 0)-(5, 0).
    const vector2D huella[5] = {{2.5, 6.0}, {0, 0}, {5, 0}, {4, 4}, {1, 4}};
    TCapaDeCeldas_BASE capa;
    std::vector<TCapaDeCeldas_BASE::TCeldaPorPintar> celdas;
    const int n = capa.Celdas_Visibles_3D(0, 9, 0, 4, celdas, huella, 1, 100);
    ASSERT_EQ(n, int(celdas.size()));
    ASSERT_GT(n, 0);
    // Nearest first: cell (2, 4), whose corner (2.5, 4) is 2 cells from the eye.
    EXPECT_EQ(celdas[0].columna, 2);
    EXPECT_EQ(celdas[0].fila, 4);
    EXPECT_FLOAT_EQ(celdas[0].distancia, 2.0f);
    for (size_t k = 1; k < celdas.size(); ++k)
        EXPECT_LE(celdas[k - 1].distancia, celdas[k].distancia);
    bool vista_00 = false;
    for (const auto& c : celdas) {
        // Right of the right edge: never kept.
        EXPECT_LT(c.columna, 8);
        EXPECT_FALSE(c.columna == 7 && c.fila == 4);
        vista_00 = vista_00 || (c.columna == 0 && c.fila == 0);
    }
    // A cell one of whose corners is inside is kept.
    EXPECT_TRUE(vista_00);

    // The limit caps the answer, not the list.
    EXPECT_EQ(capa.Celdas_Visibles_3D(0, 9, 0, 4, celdas, huella, 1, 4), 4);
    EXPECT_EQ(int(celdas.size()), n);
    // The other sign takes the other sides of both edges: no cell of this grid lies outside both.
    EXPECT_EQ(capa.Celdas_Visibles_3D(0, 9, 0, 4, celdas, huella, -1, 100), 0);
}

TEST_F(RasterSource, LevelsAreFoundByFileNameAndCellsThroughCoarserLevels) {
    LectorRasterSource l(2048, -1024);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    EXPECT_EQ(BuscaNivelCacheRaster("prueba.rmap", 0), nullptr); // nothing of it cached yet
    {
        TParamsSubTDib lee;
        lee.multithread = false;
        TBlockerCelda bloqueo;
        ASSERT_NE(CacheCeldasRaster().Busca_o_Crea(l.Nivel(1), 1, 2, lee, bloqueo), nullptr);
    }
    EXPECT_EQ(BuscaNivelCacheRaster("prueba.rmap", 0), l.Nivel(0));
    EXPECT_EQ(BuscaNivelCacheRaster("prueba.rmap", 3), l.Nivel(3));
    EXPECT_EQ(BuscaNivelCacheRaster("prueba.rmap", 9), nullptr);
    EXPECT_EQ(BuscaNivelCacheRaster("otra.rmap", 0), nullptr);

    // Cell (5, 3) of level 0 is not cached: level 1's cell (2, 1) is found at the second try.
    int intentos = 0;
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* c = BuscaCeldaCacheRaster(l.Nivel(0), intentos, 3, 5, bloqueo, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->nivel, l.Nivel(1));
    EXPECT_EQ(c->columna, 2);
    EXPECT_EQ(c->fila, 1);
    EXPECT_EQ(intentos, 1);
    EXPECT_EQ(UsosCelda(*c), 1);
    // The tries are shared across calls: four already spent leave one level to look at.
    int gastados = 4;
    TBlockerCelda otro;
    EXPECT_EQ(BuscaCeldaCacheRaster(l.Nivel(0), gastados, 3, 5, otro, false), nullptr);
    EXPECT_EQ(gastados, 5);
}

namespace {

// Full-resolution pixels to screen pixels: four image pixels to one screen pixel, moved.
TMatriz3 VistaCuartoRasterSource() {
    TMatriz3 m;
    m.m[0][0] = m.m[1][1] = 0.25;
    m.m[0][2] = -30.0;
    m.m[1][2] = 12.0;
    return m;
}

} // namespace

TEST_F(RasterSource, RatioIsCappedAtTwiceWhatTheCentreOfTheViewShows) {
    LectorRasterSource l(2048, -1024);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    idctest::Canvas lienzo(200, 100);
    idctest::IDC3D dc;
    dc.BeginPaintRasterizer(&lienzo.r);
    idctest::IDC3D dc3d;
    dc3d.Attach3D(new idctest::Recording3D(), true);
    dc3d.BeginPaintRasterizer(&lienzo.r);
    const TMatriz3 vista = VistaCuartoRasterSource();
    TMatriz3 singular = vista;
    singular.m[1][0] = singular.m[0][0];
    singular.m[1][1] = singular.m[0][1];
    singular.m[1][2] = singular.m[0][2];

    struct Caso {
        const char* nombre;
        IDC* dc;
        const TMatriz3* vista;
        float ratio;
        float esperado;
    } casos[] = {
        // 10 screen pixels at the centre are 40 image pixels: at most 2 x 4.
        {"view caps", &dc, &vista, 20.0f, 8.0f},
        {"finer ratio kept", &dc, &vista, 5.0f, 5.0f},
        {"no view transform", &dc, nullptr, 20.0f, 20.0f},
        {"no drawing context", nullptr, &vista, 20.0f, 20.0f},
        {"active 3D context", &dc3d, &vista, 20.0f, 20.0f},
        {"transform without inverse", &dc, &singular, 20.0f, 20.0f},
    };
    for (const Caso& c : casos) {
        TParamsSubTDib params;
        params.dc = c.dc;
        params.transformacion_vista = c.vista;
        EXPECT_FLOAT_EQ(l.cache->Ajusta_Ratio(c.ratio, params), c.esperado) << c.nombre;
    }

    // A tilted view: the screen-to-image map is projective and the centre decides.
    TMatriz3 inclinada = vista;
    inclinada.m[2][1] = 0.001;
    TMatriz3 inversa;
    ASSERT_TRUE(inclinada.Inverse(inversa));
    auto a_imagen = [&inversa](double x, double y) {
        const double w = inversa.m[2][0] * x + inversa.m[2][1] * y + inversa.m[2][2];
        return vector2D((inversa.m[0][0] * x + inversa.m[0][1] * y + inversa.m[0][2]) / w,
                        (inversa.m[1][0] * x + inversa.m[1][1] * y + inversa.m[1][2]) / w);
    };
    const vector2D a = a_imagen(100, 50), b = a_imagen(110, 50);
    TParamsSubTDib inclinado;
    inclinado.dc = &dc;
    inclinado.transformacion_vista = &inclinada;
    EXPECT_NEAR(l.cache->Ajusta_Ratio(100.0f, inclinado), 0.2 * std::hypot(b.x - a.x, b.y - a.y), 1e-3);
    EXPECT_GT(std::hypot(b.x - a.x, b.y - a.y), 40.5);

    // 3D mode 2: the zoom factor times the 3D raster quality (2 when unset), whatever the view.
    TParamsSubTDib modo2;
    modo2.modo3d = 2;
    modo2.factor_zoom = 1.5f;
    EXPECT_FLOAT_EQ(l.cache->Ajusta_Ratio(20.0f, modo2), 3.0f);
    modo2.dc = &dc;
    modo2.transformacion_vista = &vista;
    EXPECT_FLOAT_EQ(l.cache->Ajusta_Ratio(0.5f, modo2), 3.0f);
    Config().RasterQuality3D = 3.0f;
    EXPECT_FLOAT_EQ(l.cache->Ajusta_Ratio(20.0f, modo2), 4.5f);
    Config().RasterQuality3D.ResetValor();
    // Other 3D modes keep the 2D rule.
    modo2.modo3d = 1;
    EXPECT_FLOAT_EQ(l.cache->Ajusta_Ratio(20.0f, modo2), 8.0f);
}

TEST_F(RasterSource, ViewRatioChoosesTheLevelOfTheZoneRead) {
    LectorRasterSource l(8192, -4096);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    ASSERT_GE(l.cache->Niveles().size(), 5u);
    idctest::Canvas lienzo(200, 100);
    idctest::IDC3D dc;
    dc.BeginPaintRasterizer(&lienzo.r);
    const TMatriz3 vista = VistaCuartoRasterSource();
    // 2048 x 1024 image pixels into 102 x 51: a ratio of about 20, level 4 alone, level 3 capped at 8.
    for (const bool con_vista : {false, true}) {
        TDibIGformat destino;
        TParamsSubTDib params(&destino);
        params.multithread = false;
        int32_t nivel = -1;
        params.nivel = &nivel;
        if (con_vista) {
            params.dc = &dc;
            params.transformacion_vista = &vista;
        }
        EXPECT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 2048, 1024), TRectIG(0, 0, 102, 51), params))
            << params.error.c_str();
        EXPECT_EQ(~nivel, con_vista ? 3 : 4);
    }
    // 3D mode 2 chooses by zoom alone: 8 x 2 is level 4 whatever the zone; a zoom of 0 is level 0.
    for (const float zoom : {8.0f, 0.0f}) {
        TDibIGformat destino;
        TParamsSubTDib params(&destino);
        params.multithread = false;
        int32_t nivel = -1;
        params.nivel = &nivel;
        params.modo3d = 2;
        params.factor_zoom = zoom;
        EXPECT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 256, 256), TRectIG(0, 0, 256, 256), params));
        EXPECT_EQ(~nivel, zoom > 0.0f ? 4 : 0) << zoom;
    }
}

TEST_F(RasterSource, ZoneReadIn3DPaintsTheNearestCellsFarthestFirst) {
    // The footprint in cells (the selection test's view), handed over in full-resolution pixels.
    const vector2D huella[5] = {{2.5, 6.0}, {0, 0}, {5, 0}, {4, 4}, {1, 4}};
    std::vector<TCapaDeCeldas_BASE::TCeldaPorPintar> vistas;
    const int visibles = TCapaDeCeldas_BASE().Celdas_Visibles_3D(0, 39, 0, 4, vistas, huella, 1, 1000);
    ASSERT_GT(visibles, 6);

    for (const int maximo : {0, 6}) {
        SCOPED_TRACE(maximo);
        // 16-pixel cells, a level of 40 x 5 cells: 200 cells, and 3D reads are not held to the 2D limit.
        LectorRasterSource l(40 * 16, -5 * 16, 16);
        ASSERT_TRUE(l.abierto) << l.error.c_str();
        Config().MaxTilesDrawing3D = maximo;
        TDibIGformat destino;
        TParamsSubTDib params(&destino);
        params.multithread = false;
        int32_t nivel = 0;
        params.nivel = &nivel;
        params.modo3d = 1;
        for (int k = 0; k < 5; ++k)
            params.huella3d[k] = vector2D(huella[k].x * 16, huella[k].y * 16);
        EXPECT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 40 * 16, 5 * 16), TRectIG(0, 0, 40 * 16, 5 * 16), params))
            << params.error.c_str();
        const int esperadas = maximo > 0 ? maximo : 4;
        ASSERT_EQ(int(l.fuente->zonas.size()), esperadas);
        // Farthest first: the k-th read is the (n - 1 - k)-th nearest.
        for (int k = 0; k < esperadas; ++k) {
            const TRectIG& z = l.fuente->zonas[size_t(k)];
            const auto& c = vistas[size_t(esperadas - 1 - k)];
            EXPECT_EQ((z.left + z.right) / 2 / 16, c.columna) << k;
            EXPECT_EQ((z.top + z.bottom) / 2 / 16, c.fila) << k;
        }
        // The caller's footprint comes back as it went.
        EXPECT_DOUBLE_EQ(params.huella3d[0].x, 2.5 * 16);
        EXPECT_DOUBLE_EQ(params.huella3d[3].y, 4.0 * 16);
    }
    Config().MaxTilesDrawing3D.ResetValor();

    // A 3D view that sees none of the level paints nothing and still succeeds: the context shows it.
    LectorRasterSource l(40 * 16, -5 * 16, 16);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TDibIGformat destino;
    TParamsSubTDib nada(&destino);
    nada.multithread = false;
    int32_t nivel = 0;
    nada.nivel = &nivel;
    nada.modo3d = 1;
    EXPECT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 40 * 16, 5 * 16), TRectIG(0, 0, 40 * 16, 5 * 16), nada));
    EXPECT_EQ(nada.pintado, 2);
    EXPECT_TRUE(l.fuente->zonas.empty());
}
