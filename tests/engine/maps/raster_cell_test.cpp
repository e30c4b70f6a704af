// Tests of the raster cell: its elevation range, the pictures its source's filter makes (when they are
// made again), the cell options, its painting into an output bitmap and onto a drawing context (the
// error bitmap in place of a cell that cannot be shown, the error picture over an incomplete cell), the
// neighbours the cache gathers for a filter, and the value a zone read reports to its caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "base/progress_monitor.h"
#include "graphics/bitmap_filter.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/symbol_cache.h"
#include "maps/raster_cache.h"
#include "raster_test_source.h"
#include "maps/raster_source.h"
#include "settings/config.h"
#include "../graphics/idc_test_support.h"

namespace {

// A source of one colour per read, 24 bits, top-down. It reports valor with every read, and while
// espera is set its reads wait (until it is cleared or the read is stopped).
class FuenteRasterCell : public FuenteRasterPrueba {
public:
    // The sign of h gives the row order of the picture the source declares. Most tests pass a
    // negative height, and CellsOnAContextKeepThePicturesRowOrder runs both signs.
    FuenteRasterCell(int w, int h) : FuenteRasterPrueba(w, h, 24) {}
    bool Lee_Zona_Ex(const TRectIG& s, const TRectIG& d, TParamsSubTDib& params) override {
        // Without a monitor in params only clearing espera ends the wait. A stopped read does not
        // fail here: it leaves the loop and still delivers its picture.
        while (espera.load() && !(params.monitor && params.monitor->HayStop()))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Counted after the wait, so a read that is being held does not show in lecturas yet.
        lecturas++;
        const int w = d.right - d.left, h = d.bottom - d.top;
        if (!params.dib->Crea(w, -h, 24)) return false;
        // s.top tells the rows of cells apart: with 256-pixel cells the first row starts at 0 and
        // the second at 256. Different lower colours let a test notice two swapped rows, which
        // would look alike if both were blue.
        params.dib->SetAllPixels(rayas && s.top > 0 ? TColorIG(0, 255, 0) : color);
        // With rayas, the picture's upper half of every zone is red, the lower half blue in the first
        // row of cells and green in the others.
        if (rayas)
            for (int y = 0; y < h / 2; ++y)
                for (int x = 0; x < w; ++x)
                    params.dib->SetPixel(x, y, TColorIG(255, 0, 0), 255);
        params.valor_informado = valor;
        return true;
    }
    TColorIG color{0, 0, 255};
    double valor = -1.0;
    bool rayas = false;
    // Atomic, like lecturas, because a test changes it while reads may be waiting on loader
    // threads.
    std::atomic<bool> espera{false};
    std::atomic<int> lecturas{0};
};

// Opens a cache over a FuenteRasterCell for one test. The cache receives the source, and fuente is
// a plain pointer to it that lets the test change colours or hold reads; it must not be used once
// the cache is gone.
struct LectorRasterCell {
    FuenteRasterCell* fuente;
    std::unique_ptr<TVisorOrvandalFormat_Cache> cache;
    DString error;
    bool abierto;

    LectorRasterCell(int w, int h, int celda = 256, bool threaded = false) {
        auto f = std::make_unique<FuenteRasterCell>(w, h);
        // Taken before the move below, which leaves f empty.
        fuente = f.get();
        cache = std::make_unique<TVisorOrvandalFormat_Cache>(std::move(f), celda, celda, threaded, 0.75f, false, false,
                                                             0, 0);
        // The result is stored because a gtest ASSERT cannot be used in a constructor. Each test
        // asserts abierto before it touches the levels or the cells.
        abierto = cache->Abre(TStringNomFitx("celdas.rmap"), error, 1, nullptr, nullptr);
    }
    TLevelRaster_BASE* Nivel0() { return cache->Niveles()[0].get(); }
    // The cell (fila, columna) of level 0, read now.
    TCeldaRaster_GENERAL* Celda(int32_t fila, int32_t columna, TBlockerCelda& bloqueo) {
        TParamsSubTDib params;
        // Without multithread the read is done within this call, so the tests can check Cargada()
        // straight afterwards. It also means that this call hangs if espera is set for a cell not
        // yet read.
        params.multithread = false;
        return CacheCeldasRaster().Busca_o_Crea(Nivel0(), fila, columna, params, bloqueo);
    }
    // The zone read at level 0 into destino, with the request kind given.
    bool Lee(TDibIGformat& destino, const TRectIG& zona, int peticion, TParamsSubTDib* salida = nullptr) {
        TParamsSubTDib params(&destino);
        params.multithread = false;
        params.opcion_bitmap = peticion;
        int32_t nivel = 0;
        params.nivel = &nivel;
        // Source and destination are the same rectangle, so the zone is read at scale 1 and pixel
        // (x, y) of destino is pixel (x, y) of the level when the zone starts at the origin.
        const bool ok = cache->Lee_Zona_Ex(zona, zona, params);
        // Copied on failure too, so that the caller can print the error text.
        if (salida) *salida = params;
        return ok;
    }
};

// Counts the pictures it makes: a copy of the cell, made 32-bit.
class FiltroContadorRasterCell : public TFiltroDib {
public:
    bool Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const*, double, TPaintParams*, int,
                const TMatrizTransformacion*) override {
        // Raised before the copy, so the count is of calls, including one whose copy fails. It is
        // atomic because two threads paint through the same filter in
        // PicturesAreMadeUnderTheCellsOwnLock.
        hechos++;
        if (!destino.Asigna(origen)) return false;
        return true;
    }
    int BitsSalida(const TDibIG&) override { return 24; }
    bool SirveOriginal(int, int) override { return sirve_original; }
    std::atomic<int> hechos{0};
    bool sirve_original = true;
};

class RasterCell : public CacheRasterPrueba {};

// Packs a colour as the 16-bit canvas stores it: five bits of red, six of green, five of blue.
// Pure red gives 0xF800, green 0x07E0 and blue 0x001F, so these colours can be compared exactly.
uint16_t Color565RasterCell(TColorIG c) {
    return uint16_t((c.Red() >> 3) << 11 | (c.Green() >> 2) << 5 | (c.Blue() >> 3));
}

} // namespace

TEST_F(RasterCell, ElevationRangeCountsOnlySamplesAboveZero) {
    LectorRasterCell l(256, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    // When no sample is above zero the call still succeeds and gives 32767 and -1000, a minimum
    // above the maximum, which a caller can recognise as an empty range. In the mixed case 0 and
    // -3 are skipped, leaving 7 and 4000.
    struct Caso {
        const char* nombre;
        std::vector<int16_t> muestras;
        int bits;
        bool cargada;
        bool ok;
        int32_t minimo, maximo;
    } casos[] = {
        {"all zero or below", {0, -5, 0, -32768}, 16, true, true, 32767, -1000},
        {"mixed", {0, 120, -3, 7, 4000, 0}, 16, true, true, 7, 4000},
        {"not loaded", {10, 20}, 16, false, false, 0, 0},
        {"not 16 bits", {10, 20}, 24, true, false, 0, 0},
    };
    for (const Caso& c : casos) {
        // Built directly and not through the cache, so nothing is read: the test supplies the
        // pixels and the loaded flag by hand.
        TCeldaRaster_GENERAL celda(l.cache.get(), l.Nivel0(), 0, 0);
        const int w = int(c.muestras.size());
        ASSERT_TRUE(celda.dib.Crea(w, -1, c.bits)) << c.nombre;
        if (c.bits == 16)
            for (int x = 0; x < w; ++x) {
                // Samples are stored low byte first. For example -5 becomes 0xFFFB, written as FB
                // and then FF; going through uint16_t keeps the shift free of sign bits.
                const uint16_t v = uint16_t(c.muestras[size_t(x)]);
                celda.dib.GetBits()[2 * x] = uint8_t(v & 0xFF);
                celda.dib.GetBits()[2 * x + 1] = uint8_t(v >> 8);
            }
        celda.cargada.store(c.cargada);
        int32_t minimo = 0, maximo = 0;
        // The caller of Rango_Alturas holds the cell's pixel lock. The guard is declared after
        // celda, so it is released before the cell and its mutex are destroyed, even on the
        // continue below.
        std::lock_guard<std::mutex> pix(celda.pixeles);
        ASSERT_EQ(celda.Rango_Alturas(minimo, maximo), c.ok) << c.nombre;
        if (!c.ok) continue;
        EXPECT_EQ(minimo, c.minimo) << c.nombre;
        EXPECT_EQ(maximo, c.maximo) << c.nombre;
    }
}

TEST_F(RasterCell, GreyPicturesAreMadeAtEveryPaintColourOnesUntilThePicturesAreDropped) {
    LectorRasterCell l(256, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    FiltroContadorRasterCell filtro;
    l.cache->SetFiltro(&filtro);
    const TRectIG zona(0, 0, 256, 256);
    // The zone is exactly one cell, so each read paints one picture and the counter can be
    // compared with the number of reads. Three colour reads share a single picture.
    for (int k = 0; k < 3; ++k) {
        TDibIGformat destino;
        ASSERT_TRUE(l.Lee(destino, zona, kFiltroPeticionColor));
        EXPECT_EQ(destino.GetPixel(5, 5), TColorIG(0, 0, 255));
    }
    EXPECT_EQ(filtro.hechos.load(), 1);
    // The cell's own pixels need no picture.
    TDibIGformat original;
    ASSERT_TRUE(l.Lee(original, zona, TCeldaRaster_BASE::kPeticionOriginal));
    EXPECT_EQ(filtro.hechos.load(), 1);
    // Dropped pictures are made again, from the same pixels.
    l.cache->Refresca_Celdas();
    TDibIGformat despues;
    ASSERT_TRUE(l.Lee(despues, zona, kFiltroPeticionColor));
    EXPECT_EQ(filtro.hechos.load(), 2);

    // The count starts again at zero for the grey pictures, which are not kept between paints:
    // three reads make three.
    filtro.hechos = 0;
    for (int k = 0; k < 3; ++k) {
        TDibIGformat destino;
        ASSERT_TRUE(l.Lee(destino, zona, kFiltroPeticionSombras));
    }
    EXPECT_EQ(filtro.hechos.load(), 3);
    // One source read serves the whole test. Neither dropping the pictures nor making them again
    // goes back to the source, since they are derived from the cell's kept pixels.
    EXPECT_EQ(l.fuente->lecturas.load(), 1);
    // The cache holds a plain pointer to filtro, which is declared after l and so destroyed before
    // it. Detaching it here keeps the cache from being left with a dead filter.
    l.cache->SetFiltro(nullptr);
}

TEST_F(RasterCell, PicturesAreMadeUnderTheCellsOwnLock) {
    // Two painters of the same cell, each asking for the grey picture (made again at every paint): the
    // picture one of them paints must never be replaced under it.
    LectorRasterCell l(256, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    FiltroContadorRasterCell filtro;
    l.cache->SetFiltro(&filtro);
    TBlockerCelda bloqueo;
    // The cell is loaded before the threads start, so they compete for its picture and not for its
    // read. The blocker stays in this scope until both have been joined.
    TCeldaRaster_GENERAL* celda = l.Celda(0, 0, bloqueo);
    ASSERT_TRUE(celda && celda->Cargada());
    std::atomic<int> fallos{0};
    auto pinta = [&] {
        for (int k = 0; k < 100; ++k) {
            // Each painter has its own output bitmap and parameters; the cell and its filter are
            // what the two share.
            TDibIGformat salida;
            TParamsSubTDib params(&salida);
            params.opcion_bitmap = kFiltroPeticionSombras;
            bool creada = false;
            // The 256-pixel cell is shrunk to 64, but it has one colour, so any sampled pixel must
            // be exactly blue. Failures are counted and checked after the joins.
            if (!TCeldaRaster_BASE::Pinta_Celda(celda, TRectIG(0, 0, 64, 64), TRectIG(0, 0, 64, 64),
                                                TRectIG(0, 0, 256, 256), params, 1.0, DString(), creada, 256, 256,
                                                nullptr, 0) ||
                salida.GetPixel(10, 10) != TColorIG(0, 0, 255))
                fallos++;
        }
    };
    std::thread a(pinta), b(pinta);
    a.join();
    b.join();
    EXPECT_EQ(fallos.load(), 0);
    // Two threads of 100 paints each: every paint made its own grey picture, none skipped or
    // shared.
    EXPECT_EQ(filtro.hechos.load(), 200);
    l.cache->SetFiltro(nullptr);
}

TEST_F(RasterCell, CellOptionsThatDifferMarkTheCellMixedAndAskForAReadOnce) {
    LectorRasterCell l(256, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    // The mark '*' stands for a mixed cell. 'a' requested over 'b' built gives '*' and asks for a
    // read; once the cell is at '*' a further paint leaves releer alone, which is what limits the
    // request to one. A built option of ' ' also becomes '*', but without a read.
    struct Caso {
        char pedida, construida;
        char despues;
        bool releer;
    } casos[] = {
        {' ', ' ', ' ', false}, {'a', 'a', 'a', false}, {'a', 'b', '*', true},
        {'a', ' ', '*', false}, {'a', '*', '*', false},
    };
    for (const Caso& c : casos) {
        TCeldaRaster_GENERAL celda(l.cache.get(), l.Nivel0(), 0, 0);
        celda.opcion_pedida = c.pedida;
        celda.opcion_construida = c.construida;
        // Dib_Para_Pintar is called with the pixel lock held, as Rango_Alturas is. No filter is
        // set in this test, so the bitmap to paint is the cell's own dib.
        std::lock_guard<std::mutex> pix(celda.pixeles);
        EXPECT_EQ(celda.Dib_Para_Pintar(false, nullptr, 1), &celda.dib);
        EXPECT_EQ(celda.opcion_construida.load(), c.despues) << c.pedida << c.construida;
        EXPECT_EQ(celda.releer.load(), c.releer) << c.pedida << c.construida;
    }
}

TEST_F(RasterCell, UnusableCellPaintsTheErrorBitmapOverItsValidArea) {
    LectorRasterCell l(1024, -1024);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    const TDibIG* error = DibErrorRaster();
    ASSERT_TRUE(error && error->Es_Ok(1));
    // One pixel from the middle stands for the whole error bitmap. The comparison below therefore
    // relies on the bitmap having that same colour wherever it is sampled.
    const TColorIG gris = error->GetPixel(error->Width() / 2, error->AHeight() / 2);
    struct Caso {
        const char* nombre;
        int32_t ancho_valido, alto_valido;
        TRectIG origen;
    } casos[] = {
        {"whole cell", 256, 256, TRectIG(0, 0, 256, 256)},
        {"narrow cell at the right edge", 100, 256, TRectIG(0, 0, 100, 256)},
        {"lower half", 256, 256, TRectIG(0, 128, 256, 256)},
    };
    for (const Caso& c : casos) {
        TCeldaRaster_GENERAL celda(l.cache.get(), l.Nivel0(), 0, 0); // never read: no pixels
        TDibIGformat salida;
        TParamsSubTDib params(&salida);
        bool creada = false;
        ASSERT_TRUE(TCeldaRaster_BASE::Pinta_Celda(&celda, TRectIG(0, 0, 64, 64), TRectIG(0, 0, 64, 64), c.origen,
                                                   params, 0.02, DString(), creada, c.ancho_valido, c.alto_valido,
                                                   nullptr, 0))
            << c.nombre << ": " << params.error.c_str();
        // salida started without pixels, so the paint had to create it and says so through creada.
        // A pintado of 1 means painted into a bitmap; the tests that paint on a context expect 2.
        EXPECT_TRUE(creada);
        EXPECT_EQ(params.pintado, 1);
        // The whole destination shows the error bitmap: its pixels were taken over the cell's valid area.
        for (int y : {0, 31, 63})
            for (int x : {0, 31, 63})
                EXPECT_EQ(salida.GetPixel(x, y), gris) << c.nombre << " at " << x << "," << y;
    }
}

TEST_F(RasterCell, UnusableCellFailsWithErr2WhenNoErrorBitmapIsAllowed) {
    LectorRasterCell l(256, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    // Either switch is enough by itself to forbid the error bitmap, so each case turns off one and
    // leaves the other on.
    struct Caso {
        const char* nombre;
        bool opcion, sustitutas;
    } casos[] = {{"first painter option off", false, true}, {"no substitutes", true, false}};
    for (const Caso& c : casos) {
        // Set on each pass because the option belongs to the cache and would otherwise carry over
        // from the previous case.
        l.cache->opciones_pintor[0] = c.opcion;
        TCeldaRaster_GENERAL celda(l.cache.get(), l.Nivel0(), 0, 0);
        TDibIGformat salida;
        TParamsSubTDib params(&salida);
        params.sustitutas = c.sustitutas;
        bool creada = false;
        EXPECT_FALSE(TCeldaRaster_BASE::Pinta_Celda(&celda, TRectIG(0, 0, 64, 64), TRectIG(0, 0, 64, 64),
                                                    TRectIG(0, 0, 256, 256), params, 0.02, DString(), creada, 256, 256,
                                                    nullptr, 0))
            << c.nombre;
        EXPECT_STREQ(params.error.c_str(), TCeldaRaster_BASE::kErrorInservible) << c.nombre;
        EXPECT_EQ(params.pintado, 0) << c.nombre;
    }
    l.cache->opciones_pintor[0] = true;
    // No cell at all.
    TParamsSubTDib params;
    bool creada = false;
    // A null cell is accepted and reported with its own error text, distinct from that of a cell
    // which exists but has no usable pixels.
    EXPECT_FALSE(TCeldaRaster_BASE::Pinta_Celda(nullptr, TRectIG(0, 0, 64, 64), TRectIG(0, 0, 64, 64),
                                                TRectIG(0, 0, 256, 256), params, 1.0, DString(), creada, 256, 256,
                                                nullptr, 0));
    EXPECT_STREQ(params.error.c_str(), TCeldaRaster_BASE::kErrorSinCelda);
}

TEST_F(RasterCell, IncompleteCellOnAContextIsMarkedWithTheErrorPicture) {
    TDibIG* imagen = CacheBMP::GetInternalDib("error.png");
    ASSERT_NE(imagen, nullptr) << "the shipped symbols are missing";
    const int iw = imagen->Width(), ih = imagen->AHeight();
    LectorRasterCell l(256, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* celda = l.Celda(0, 0, bloqueo);
    ASSERT_TRUE(celda && celda->Cargada());
    const uint16_t azul = Color565RasterCell(TColorIG(0, 0, 255));
    // The cases bracket the limits: 0.995 is left unmarked and 0.98 is marked, while a destination
    // side of 100 is marked and one of 50 is not. A status text marks the cell even at a
    // completeness of 1.0, and either option turned off prevents the mark.
    struct Caso {
        const char* nombre;
        double completitud;
        const char* estado;
        int lado;
        bool opcion_params, opcion_fuente;
        bool marcada;
    } casos[] = {
        {"complete enough", 0.995, "", 100, true, true, false},
        {"incomplete", 0.98, "", 100, true, true, true},
        {"status text", 1.0, "Error Reading Tile Image", 100, true, true, true},
        {"destination of 50 pixels", 0.98, "", 50, true, true, false},
        {"error picture off in the read", 0.98, "", 100, false, true, false},
        {"error pictures off for the source", 0.98, "", 100, true, false, false},
    };
    for (const Caso& c : casos) {
        // The canvas is larger than either destination side, which leaves a margin for checking
        // that nothing is painted outside.
        idctest::Canvas lienzo(120, 120);
        IDC dc;
        dc.BeginPaintRasterizer(&lienzo.r);
        l.cache->opciones_pintor[0] = c.opcion_fuente;
        TParamsSubTDib params;
        params.dc = &dc;
        params.dibujo_error = c.opcion_params;
        bool creada = false;
        ASSERT_TRUE(TCeldaRaster_BASE::Pinta_Celda(celda, TRectIG(0, 0, c.lado, c.lado), TRectIG(0, 0, c.lado, c.lado),
                                                   TRectIG(0, 0, 256, 256), params, c.completitud, DString(c.estado),
                                                   creada, 256, 256, nullptr, 0))
            << c.nombre << ": " << params.error.c_str();
        EXPECT_EQ(params.pintado, 2) << c.nombre;
        EXPECT_FALSE(creada) << c.nombre;
        // Outside the centred picture the cell shows; inside it, the picture when the cell is marked.
        const int x0 = c.lado / 2 - iw / 2, y0 = c.lado / 2 - ih / 2;
        int distintos = 0;
        for (int y = 0; y < c.lado; ++y)
            for (int x = 0; x < c.lado; ++x) {
                const bool dentro = x >= x0 && x < x0 + iw && y >= y0 && y < y0 + ih;
                if (!dentro)
                    ASSERT_EQ(lienzo.at(x, y), azul) << c.nombre << " at " << x << "," << y;
                else if (lienzo.at(x, y) != azul)
                    distintos++;
            }
        // A quarter of the picture's area is asked for, not all of it, so pixels of the picture
        // that leave the cell's blue showing do not fail the test.
        if (c.marcada)
            EXPECT_GT(distintos, iw * ih / 4) << c.nombre;
        else
            EXPECT_EQ(distintos, 0) << c.nombre;
        EXPECT_EQ(lienzo.at(c.lado + 5, c.lado + 5), 0) << c.nombre << ": nothing beyond the destination";
    }
    l.cache->opciones_pintor[0] = true;
}

TEST_F(RasterCell, CellsOnAContextKeepThePicturesRowOrder) {
    for (int signo : {-1, 1}) {
        // Two cell rows; every cell red above, blue (first row) or green (second row) below.
        LectorRasterCell l(256, 512 * signo);
        ASSERT_TRUE(l.abierto) << l.error.c_str();
        // Set before the zone is read: a cell already cached would keep its single colour.
        l.fuente->rayas = true;
        idctest::Canvas lienzo(64, 128);
        IDC dc;
        dc.BeginPaintRasterizer(&lienzo.r);
        TParamsSubTDib params;
        params.dc = &dc;
        params.multithread = false;
        int32_t nivel = 0;
        params.nivel = &nivel;
        // 256 x 512 goes onto 64 x 128, a quarter of the size, so each cell covers 64 rows. Red is
        // expected in rows 0-31 and 64-95, blue in 32-63 and green in 96-127. A cell painted
        // upside down would put blue at row 2.
        ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 256, 512), TRectIG(0, 0, 64, 128), params))
            << params.error.c_str();
        const uint16_t rojo = Color565RasterCell(TColorIG(255, 0, 0)), azul = Color565RasterCell(TColorIG(0, 0, 255));
        const uint16_t verde = Color565RasterCell(TColorIG(0, 255, 0));
        EXPECT_EQ(lienzo.at(10, 2), rojo) << "height sign " << signo;
        EXPECT_EQ(lienzo.at(10, 60), azul) << "height sign " << signo;
        EXPECT_EQ(lienzo.at(10, 66), rojo) << "height sign " << signo;
        EXPECT_EQ(lienzo.at(10, 125), verde) << "height sign " << signo;
    }
}

TEST_F(RasterCell, ZoneReadOntoAContextWithoutOutputBitmap) {
    LectorRasterCell l(512, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    idctest::Canvas lienzo(128, 64);
    IDC dc;
    dc.BeginPaintRasterizer(&lienzo.r);
    TParamsSubTDib params;
    params.dc = &dc;
    params.multithread = false;
    int32_t nivel = 0;
    params.nivel = &nivel;
    // At a quarter of the size each 256-pixel cell is 64 wide, so the cells meet between columns
    // 63 and 64, the two columns sampled below along with the outer edges.
    ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 512, 256), TRectIG(0, 0, 128, 64), params)) << params.error.c_str();
    EXPECT_EQ(params.pintado, 2);
    const uint16_t azul = Color565RasterCell(TColorIG(0, 0, 255));
    // Both cells, edge to edge: no seam.
    for (int x : {0, 63, 64, 127})
        for (int y : {0, 63})
            EXPECT_EQ(lienzo.at(x, y), azul) << x << "," << y;
}

TEST_F(RasterCell, ZoneReadHandsTheSourcesReportedValueToItsCaller) {
    LectorRasterCell l(512, -256);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    // Differs from the source's default of -1.0, so the value found at the end must have come from
    // these reads.
    l.fuente->valor = 2.5;
    TDibIGformat destino;
    TParamsSubTDib params;
    ASSERT_TRUE(l.Lee(destino, TRectIG(0, 0, 512, 256), 1, &params)) << params.error.c_str();
    EXPECT_DOUBLE_EQ(params.valor_informado, 2.5);
    // The cache also keeps the value itself, apart from the copy placed in the caller's
    // parameters.
    EXPECT_DOUBLE_EQ(l.cache->valor_reportado.load(), 2.5);
}

TEST_F(RasterCell, NeighboursAreGivenInTheirPlacesAndPendingOnesAreFlagged) {
    // Three by three cells, so that (1, 1) has a neighbour on each side. The cache is threaded
    // here, which lets the missing neighbours be read in the background while the test goes on.
    LectorRasterCell l(768, -768, 256, true);
    ASSERT_TRUE(l.abierto) << l.error.c_str();
    TBlockerCelda bc, ba, bi;
    TCeldaRaster_GENERAL* centro = l.Celda(1, 1, bc);
    TCeldaRaster_GENERAL* arriba = l.Celda(0, 1, ba);
    TCeldaRaster_GENERAL* izquierda = l.Celda(1, 0, bi);
    ASSERT_TRUE(centro && arriba && izquierda);
    ASSERT_TRUE(arriba->Cargada() && izquierda->Cargada());

    // The cells below and to the right are not cached: asking for them queues reads, which wait.
    l.fuente->espera = true;
    const TDibIG* vecinos[4];
    bool pendientes = false;
    {
        TBlockerCelda bloqueos[4];
        // The four places are above, below, left and right. A neighbour still to be read is given
        // as null, and the single pendientes flag tells that at least one such read is
        // outstanding.
        CacheCeldasRaster().Vecinas(centro, vecinos, pendientes, bloqueos);
        EXPECT_EQ(vecinos[0], &arriba->dib);
        EXPECT_EQ(vecinos[1], nullptr);
        EXPECT_EQ(vecinos[2], &izquierda->dib);
        EXPECT_EQ(vecinos[3], nullptr);
        EXPECT_TRUE(pendientes);
        EXPECT_EQ(bloqueos[0].Celda(), arriba);
    }
    // Releases the queued reads, and must come before the corner cell is requested, whose read
    // would otherwise wait in this thread.
    l.fuente->espera = false;

    // A corner cell: the neighbours outside the level are none, and not pending.
    TBlockerCelda bq;
    TCeldaRaster_GENERAL* esquina = l.Celda(0, 0, bq);
    ASSERT_NE(esquina, nullptr);
    {
        TBlockerCelda bloqueos[4];
        CacheCeldasRaster().Vecinas(esquina, vecinos, pendientes, bloqueos);
        EXPECT_EQ(vecinos[0], nullptr);
        EXPECT_EQ(vecinos[2], nullptr);
        EXPECT_EQ(bloqueos[0].Celda(), nullptr);
        EXPECT_EQ(bloqueos[2].Celda(), nullptr);
        // The variable names are relative to the centre cell. Seen from the corner (0, 0), the
        // cell below is (1, 0), held in izquierda, and the one to the right is (0, 1), held in
        // arriba.
        EXPECT_EQ(vecinos[1], &izquierda->dib);
        EXPECT_EQ(vecinos[3], &arriba->dib);
    }
}

TEST_F(RasterCell, ValueRangeOfAZoneJoinsItsCells) {
    // Two 16-bit cells: samples up to 300 in the first, from 50 in the second.
    class FuenteAlturasRasterCell : public FuenteRasterPrueba {
    public:
        FuenteAlturasRasterCell() : FuenteRasterPrueba(512, -256, 16) {}
        bool Lee_Zona_Ex(const TRectIG& s, const TRectIG& d, TParamsSubTDib& params) override {
            const int w = d.right - d.left, h = d.bottom - d.top;
            if (!params.dib->Crea(w, -h, 16)) return false;
            // The zone's left edge tells which of the two cells is being read: 0 for the first,
            // 256 for the second.
            const int16_t bajo = s.left == 0 ? 1 : 50, alto_celda = s.left == 0 ? 300 : 900;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // About a third of the samples are -7, which the range must leave out. The
                    // peak at (5, 5) is not among them, since 10 % 3 is 1.
                    const int16_t v = (x + y) % 3 == 0 ? int16_t(-7) : (x == 5 && y == 5 ? alto_celda : bajo);
                    // Rows are stepped by LineSizeBytes, which may include padding, and samples by
                    // two bytes.
                    uint8_t* p = params.dib->GetBits() + size_t(y) * size_t(params.dib->LineSizeBytes()) + 2 * x;
                    p[0] = uint8_t(uint16_t(v) & 0xFF);
                    p[1] = uint8_t(uint16_t(v) >> 8);
                }
            return true;
        }
    };
    auto cache = std::make_unique<TVisorOrvandalFormat_Cache>(std::make_unique<FuenteAlturasRasterCell>(), 256, 256,
                                                              false, 0.75f, false, false, 0, 0);
    DString error;
    ASSERT_TRUE(cache->Abre(TStringNomFitx("alturas.qdem"), error, 1, nullptr, nullptr)) << error.c_str();
    int32_t minimo = 0, maximo = 0;
    // The two ranges are joined: the minimum of 1 and 50 is 1, and the maximum of 300 and 900 is
    // 900.
    ASSERT_TRUE(cache->Rango_Valores(TRectIG(0, 0, 511, 255), minimo, maximo));
    EXPECT_EQ(minimo, 1);
    EXPECT_EQ(maximo, 900);
    // The peak of the second cell lies at column 256 + 5 = 261, left of this zone, yet 900 is
    // still expected: the range is that of the whole cells touched, not of the samples inside the
    // zone.
    ASSERT_TRUE(cache->Rango_Valores(TRectIG(300, 0, 511, 255), minimo, maximo));
    EXPECT_EQ(minimo, 50);
    EXPECT_EQ(maximo, 900);
    // The level is 512 wide, so a zone starting at 600 touches no cell and the call fails instead
    // of giving an empty range.
    EXPECT_FALSE(cache->Rango_Valores(TRectIG(600, 0, 700, 255), minimo, maximo));
}
