// Tests of the raster cell cache: the pyramid and the level choice of the cached reader, the memory
// budget and eviction with fixed memory figures, the background reading thread (queue order, callback,
// clearing, shutdown), a synchronous request meeting a cell still being written, images cut into cells
// read back equal to the picture, and the reserve of the bitmaps of evicted cells.
#include "maps/raster_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/program_log.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "graphics/image_format.h"
#include "maps/raster_format.h"
#include "rmap_writer.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"

namespace {

// A source of w x h pixels whose every zone read fills the target with a colour made from the zone's
// corner (red and blue the column, green the row), counts the read and may hold it until released.
class FuentePrueba : public TVisorGrandesBitmaps {
public:
    FuentePrueba(int w, int h, bool pequena = false) : pequena(pequena) {
        ancho = w;
        alto = h;
    }
    void Cierra() override {}
    bool Abre(const TStringNomFitx&, DString&, int, const char*, TMonitorProc*) override { return true; }
    bool CabeEnMemoria() override { return pequena; }
    int Bits_Per_Pixel() override { return 24; }
    bool Lee_Zona_Ex(const TRectIG& s, const TRectIG& d, TParamsSubTDib& params) override {
        std::unique_lock<std::mutex> l(m);
        lecturas[{s.left, s.top}]++;
        total++;
        empezadas++;
        max_a_la_vez = std::max(max_a_la_vez, ++a_la_vez);
        if (total_fuera) ++*total_fuera;
        cv.notify_all();
        cv.wait(l, [&] { return !retener; });
        --a_la_vez;
        if (falla) {
            params.error = "read failed";
            return false;
        }
        if (!params.dib->Crea(d.right - d.left, -(d.bottom - d.top), 24)) return false;
        params.dib->SetAllPixels(TColorIG(uint8_t(s.left / 256), uint8_t(s.top / 256), uint8_t(s.left / 256)));
        return true;
    }
    int Lecturas(int x, int y) {
        std::lock_guard<std::mutex> l(m);
        return lecturas[{x, y}];
    }
    int Total() {
        std::lock_guard<std::mutex> l(m);
        return total;
    }
    // The most reads that ran at the same time.
    int MaxALaVez() {
        std::lock_guard<std::mutex> l(m);
        return max_a_la_vez;
    }
    void Retiene(bool on) {
        std::lock_guard<std::mutex> l(m);
        retener = on;
        cv.notify_all();
    }
    // Waits (bounded) until n reads have started.
    bool EsperaEmpezadas(int n) {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, std::chrono::seconds(20), [&] { return empezadas >= n; });
    }

    bool pequena;
    bool falla = false;
    std::atomic<int>* total_fuera = nullptr; // counts the reads too, when set (outlives the source)

private:
    std::mutex m;
    std::condition_variable cv;
    std::map<std::pair<int, int>, int> lecturas;
    int total = 0;
    int empezadas = 0;
    int a_la_vez = 0;
    int max_a_la_vez = 0;
    bool retener = false;
};

struct Lector {
    FuentePrueba* fuente;
    std::unique_ptr<TVisorOrvandalFormat_Cache> cache;
    DString error;
    bool abierto;

    Lector(int w, int h, bool threaded = false, const char* opciones = nullptr, bool pequena = false,
           int hilos_celda = 0) {
        auto f = std::make_unique<FuentePrueba>(w, h, pequena);
        fuente = f.get();
        cache = std::make_unique<TVisorOrvandalFormat_Cache>(std::move(f), 256, 256, threaded, 0.75f, false, false,
                                                             hilos_celda, 0);
        abierto = cache->Abre(TStringNomFitx("prueba.rmap"), error, 1, opciones, nullptr);
    }
    TLevelRaster_BASE* Nivel(int i) { return cache->Niveles()[size_t(i)].get(); }
};

// Counted callbacks of the background reads.
std::mutex g_cb_lock;
std::condition_variable g_cb_cv;
int g_callbacks = 0;
int32_t g_cb_arg = 0;
void Callback(int32_t arg) {
    std::lock_guard<std::mutex> l(g_cb_lock);
    g_callbacks++;
    g_cb_arg = arg;
    g_cb_cv.notify_all();
}
bool EsperaCallbacks(int n) {
    std::unique_lock<std::mutex> l(g_cb_lock);
    return g_cb_cv.wait_for(l, std::chrono::seconds(20), [&] { return g_callbacks >= n; });
}
template <class F> bool EsperaQue(F condicion) {
    for (int i = 0; i < 2000; i++) {
        if (condicion()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::atomic<uint32_t> g_tick{1000000};
uint32_t Tick() {
    return g_tick.load();
}
std::atomic<uint64_t> g_libre{uint64_t(1) << 32};
uint64_t Libre() {
    return g_libre.load();
}
std::atomic<double> g_reloj_avisos{0};
double RelojAvisos() {
    // Every warning a minute after the last, so that none is held back as a repeat.
    return g_reloj_avisos.fetch_add(60.0) + 60.0;
}
std::mutex g_avisos_lock;
std::vector<int> g_avisos;
void RecibeAviso(void*, int code, const char*, int) {
    std::lock_guard<std::mutex> l(g_avisos_lock);
    g_avisos.push_back(code);
}
int Avisos(int code) {
    std::lock_guard<std::mutex> l(g_avisos_lock);
    return int(std::count(g_avisos.begin(), g_avisos.end(), code));
}

class RasterCache : public ::testing::Test {
protected:
    void SetUp() override {
        CierraCacheRaster();
        g_tick = 1000000;
        GetTickCountAdv_SetSource(&Tick);
        g_libre = uint64_t(1) << 32;
        SetMemoriaLibreCacheRaster(&Libre);
        Config().Maximum_MegaRAM_Cache_Maps_v25 = 100;
        Config().use_cache_webmaps = false;
        previo = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(&RecibeAviso, nullptr);
        Warning_Orvandal_SetClock(&RelojAvisos);
        g_avisos.clear();
        g_callbacks = 0;
    }
    void TearDown() override {
        CierraCacheRaster();
        SetMemoriaLibreCacheRaster(nullptr);
        GetTickCountAdv_SetSource(nullptr);
        Warning_Orvandal_SetClock(nullptr);
        Warning_Orvandal_SetReceiver(previo, nullptr);
        Config().Maximum_MegaRAM_Cache_Maps_v25.ResetValor();
        Config().use_cache_webmaps.ResetValor();
    }
    TFuncWarningOrvandal previo = nullptr;
};

// ---------------------------------------------------------------------------------------------------
// Pyramid and level choice

TEST_F(RasterCache, PyramidHasOneLevelPerHalvingDownToOneColumn) {
    struct Caso {
        int w, h;
        const char* opciones;
        std::vector<int> columnas;
    } casos[] = {
        {5000, 5000, nullptr, {20, 10, 5, 3, 2, 1}},
        {10000, 6000, nullptr, {40, 20, 10, 5, 3, 2, 1}},
        {10000, -6000, nullptr, {40, 20, 10, 5, 3, 2, 1}},
        {100, 100, "/forcetiles", {1}}, // log2 gives 0 levels: level 0 alone
        {50, 50, "/forcetiles", {1}},   // -1 levels, made 1
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Lector l(c.w, c.h, false, c.opciones);
        ASSERT_TRUE(l.abierto) << l.error.c_str();
        EXPECT_FALSE(l.cache->ModoDirecto());
        std::vector<int> columnas;
        for (auto& n : l.cache->Niveles())
            columnas.push_back(n->columnas);
        EXPECT_EQ(columnas, c.columnas);
        EXPECT_EQ(l.cache->GetNumLevels(), int(c.columnas.size()));
    }
    Lector l(10000, -6000);
    EXPECT_EQ(l.Nivel(1)->alto, -3000);
    EXPECT_EQ(l.Nivel(6)->filas, 1);
    EXPECT_FLOAT_EQ(l.Nivel(3)->escala, 8.0f);
    EXPECT_EQ(l.Nivel(2)->mas_fina, l.Nivel(1));
    EXPECT_EQ(l.Nivel(2)->mas_basta, l.Nivel(3));
}

TEST_F(RasterCache, SmallSourceIsReadDirectlyUnlessTilesAreForced) {
    Lector directo(800, 600, false, nullptr, true);
    ASSERT_TRUE(directo.abierto);
    EXPECT_TRUE(directo.cache->ModoDirecto());
    EXPECT_TRUE(directo.cache->Niveles().empty());
    Lector forzado(800, 600, false, "/forcetiles", true);
    EXPECT_FALSE(forzado.cache->ModoDirecto());
    EXPECT_EQ(forzado.cache->Niveles().size(), 3u);

    auto sinPaso = std::make_unique<TVisorOrvandalFormat_Cache>(std::make_unique<FuentePrueba>(5000, 5000), 0, 256,
                                                                false, 0.75f, false, false, 0, 0);
    DString error;
    EXPECT_FALSE(sinPaso->Abre(TStringNomFitx("x.rmap"), error, 1, nullptr, nullptr));
    EXPECT_STREQ(error.c_str(), "Error in blockLen value");
}

TEST_F(RasterCache, LevelIsChosenByRatioBiasAndSlot) {
    Lector l(5000, 5000);
    struct Caso {
        int zona, destino;
        int nivel;
    } casos[] = {{512, 256, 1}, {512, 300, 1}, {512, 320, 0}, {256, 256, 0}, {1024, 256, 2}, {100000, 10, 5}};
    for (const Caso& c : casos) {
        TParamsSubTDib params;
        DString error;
        EXPECT_EQ(
            l.cache->EligeNivel(TRectIG(0, 0, c.zona, c.zona), TRectIG(0, 0, c.destino, c.destino), params, error),
            c.nivel)
            << c.zona << " into " << c.destino;
    }
    TParamsSubTDib params;
    DString error;
    int32_t slot = -1;
    params.nivel = &slot;
    EXPECT_EQ(l.cache->EligeNivel(TRectIG(0, 0, 1024, 1024), TRectIG(0, 0, 256, 256), params, error), 2);
    EXPECT_EQ(slot, -3);
    slot = 1;
    EXPECT_EQ(l.cache->EligeNivel(TRectIG(0, 0, 1024, 1024), TRectIG(0, 0, 256, 256), params, error), 1);
    // A narrower zone or target than one pixel is refused.
    params.nivel = nullptr;
    EXPECT_LT(l.cache->EligeNivel(TRectIG(0, 0, 0, 10), TRectIG(0, 0, 10, 10), params, error), 0);
    EXPECT_STREQ(error.c_str(), "TVisorOrvandalFormat_Cache::Lee_Zona_Ex err1");
}

TEST_F(RasterCache, ZoneReadPaintsEveryCellOfTheChosenLevel) {
    Lector l(1000, -600);
    TDibIGformat destino;
    TParamsSubTDib params(&destino);
    params.multithread = false;
    ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 1000, 600), TRectIG(0, 0, 1000, 600), params))
        << params.error.c_str();
    EXPECT_EQ(destino.Width(), 1000);
    EXPECT_EQ(destino.AHeight(), 600);
    // Each cell's colour names its corner: pixel (700, 300) lies in column 2, row 1.
    EXPECT_EQ(destino.GetPixel(700, 300), TColorIG(2, 1, 2));
    EXPECT_EQ(destino.GetPixel(999, 599), TColorIG(3, 2, 3));
    EXPECT_EQ(l.fuente->Total(), 12);
    EXPECT_DOUBLE_EQ(params.completitud, 1.0);
    // Read again: every cell comes from the cache.
    ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 1000, 600), TRectIG(0, 0, 1000, 600), params));
    EXPECT_EQ(l.fuente->Total(), 12);
}

// ---------------------------------------------------------------------------------------------------
// Budget and eviction

// Reads the cells of row 0 of level 0, columns [from, to), at once (no thread).
void LeeCeldas(Lector& l, int desde, int hasta, int fila = 0) {
    for (int c = desde; c < hasta; c++) {
        TParamsSubTDib params;
        params.multithread = false;
        TBlockerCelda b;
        ASSERT_NE(CacheCeldasRaster().Busca_o_Crea(l.Nivel(0), fila, c, params, b), nullptr);
    }
}

TEST_F(RasterCache, BudgetIsNinetyPercentHalvedWhileTheViewerIsNotDrawing) {
    Config().Maximum_MegaRAM_Cache_Maps_v25 = 6;
    TCacheCeldas_GENERAL& cache = CacheCeldasRaster();
    EXPECT_FLOAT_EQ(cache.PresupuestoMb(), 5.4f);
    int32_t estado = 2;
    SetEstadoVisorCacheRaster(&estado);
    EXPECT_FLOAT_EQ(cache.PresupuestoMb(), 5.4f);
    estado = 1;
    EXPECT_FLOAT_EQ(cache.PresupuestoMb(), 2.7f);
    SetEstadoVisorCacheRaster(nullptr);
}

TEST_F(RasterCache, EvictionStartsAboveTheBudgetAndGoesOnAboveOnePointTwoTimesIt) {
    Lector l(256 * 400, 256);
    LeeCeldas(l, 0, 1);
    const float celda = CacheCeldasRaster().UsadoMb();
    ASSERT_GT(celda, 0.1f);
    // Over 6.48 MB while the budget is large, then the budget drops to 6 MB (5.4 MB usable).
    const int n = int(7.2f / celda) + 1;
    LeeCeldas(l, 1, n);
    EXPECT_EQ(CacheCeldasRaster().NumElementos(), n);
    Config().Maximum_MegaRAM_Cache_Maps_v25 = 6;
    LeeCeldas(l, n, n + 1);
    const float usado = CacheCeldasRaster().UsadoMb();
    EXPECT_LE(usado, 6.48f);
    EXPECT_GT(usado, 6.48f - celda); // not down to 5.4: past the first cell the limit is 1.2 x the budget
    // Within the budget nothing more goes; above 5.4 MB the next read evicts again.
    const int antes = CacheCeldasRaster().NumElementos();
    Config().Maximum_MegaRAM_Cache_Maps_v25 = 100;
    LeeCeldas(l, n + 1, n + 2);
    EXPECT_EQ(CacheCeldasRaster().NumElementos(), antes + 1);

    // With a viewer state other than 2: 2.7 MB and 3.24 MB.
    int32_t estado = 0;
    SetEstadoVisorCacheRaster(&estado);
    Config().Maximum_MegaRAM_Cache_Maps_v25 = 6;
    LeeCeldas(l, n + 2, n + 3);
    EXPECT_LE(CacheCeldasRaster().UsadoMb(), 3.24f);
    EXPECT_GT(CacheCeldasRaster().UsadoMb(), 3.24f - celda);
    SetEstadoVisorCacheRaster(nullptr);
}

TEST_F(RasterCache, LowMemoryEvictsAllButCellsInUseAndWarnsOverCachedOnce) {
    Lector l(256 * 20, 256);
    LeeCeldas(l, 0, 8);
    TBlockerCelda enUso;
    ASSERT_NE(CacheCeldasRaster().Busca(l.Nivel(0), 0, 3, enUso, false), nullptr);
    // Under 3 MB free: cells go until 4.5 MB are free, which never happens here.
    g_libre = 2u << 20;
    LeeCeldas(l, 8, 9);
    EXPECT_EQ(CacheCeldasRaster().NumElementos(), 2); // the one held and the one just read (held while read)
    TBlockerCelda b;
    EXPECT_NE(CacheCeldasRaster().Busca(l.Nivel(0), 0, 3, b, false), nullptr);
    EXPECT_TRUE(CacheCeldasRaster().OverCachedAvisado());
    LeeCeldas(l, 9, 12);
    EXPECT_EQ(Avisos(1080), 1);
}

TEST_F(RasterCache, CellsUsedLongAgoAreEvictedWithoutOverCachedWarning) {
    Config().Maximum_MegaRAM_Cache_Maps_v25 = 1;
    Lector l(256 * 20, 256);
    for (int c = 0; c < 12; c++) {
        g_tick += 5000;
        LeeCeldas(l, c, c + 1);
    }
    EXPECT_LT(CacheCeldasRaster().NumElementos(), 12);
    EXPECT_FALSE(CacheCeldasRaster().OverCachedAvisado());
    EXPECT_EQ(Avisos(1080), 0);
}

// ---------------------------------------------------------------------------------------------------
// Background reading

TEST_F(RasterCache, BackgroundReadsCallBackAndFillTheZone) {
    SetCallbackCacheRaster(&Callback, 42);
    Lector l(1000, -600, true);
    TDibIGformat destino;
    TParamsSubTDib params(&destino);
    params.sustitutas = false;
    // The reads are held while the zone is walked: on a loaded machine the cache's thread could otherwise
    // finish a cell before the walk reaches it.
    l.fuente->Retiene(true);
    EXPECT_FALSE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 1000, 600), TRectIG(0, 0, 1000, 600), params));
    EXPECT_DOUBLE_EQ(params.completitud, 0.05);
    l.fuente->Retiene(false);
    ASSERT_TRUE(EsperaCallbacks(12));
    EXPECT_EQ(g_cb_arg, 42);
    ASSERT_TRUE(EsperaQue([] { return !CacheRasterOcupada(); }));
    EXPECT_STREQ(TextoCacheRaster().c_str(), "None...");
    TParamsSubTDib again(&destino);
    ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 1000, 600), TRectIG(0, 0, 1000, 600), again));
    EXPECT_DOUBLE_EQ(again.completitud, 1.0);
    EXPECT_EQ(destino.GetPixel(700, 300), TColorIG(2, 1, 2));
    EXPECT_EQ(l.fuente->Total(), 12);
    SetCallbackCacheRaster(nullptr, 0);
}

TEST_F(RasterCache, QueuedCellNotPaintedForASecondWaitsUntilPaintedAgain) {
    SetCallbackCacheRaster(&Callback, 0);
    Lector l(256 * 4, 256, true);
    TCacheCeldas_GENERAL& cache = CacheCeldasRaster();
    l.fuente->Retiene(true);
    TParamsSubTDib params;
    {
        TBlockerCelda a;
        cache.Busca_o_Crea(l.Nivel(0), 0, 0, params, a);
    }
    ASSERT_TRUE(l.fuente->EsperaEmpezadas(1));
    EXPECT_TRUE(CacheRasterOcupada());
    EXPECT_EQ(std::string(TextoCacheRaster().c_str()).rfind("Downloading.... ", 0), 0u);
    {
        TBlockerCelda b;
        cache.Busca_o_Crea(l.Nivel(0), 0, 1, params, b);
    }
    g_tick += 1500; // cell 1 was last painted 1.5 s ago when the thread comes to it
    l.fuente->Retiene(false);
    ASSERT_TRUE(EsperaCallbacks(1));
    ASSERT_TRUE(EsperaQue([] { return !CacheRasterOcupada(); }));
    EXPECT_EQ(l.fuente->Lecturas(256, 0), 0);
    {
        TBlockerCelda b;
        TCeldaRaster_GENERAL* c = cache.Busca_o_Crea(l.Nivel(0), 0, 1, params, b);
        ASSERT_NE(c, nullptr);
    }
    ASSERT_TRUE(EsperaCallbacks(2));
    EXPECT_EQ(l.fuente->Lecturas(256, 0), 1);
    SetCallbackCacheRaster(nullptr, 0);
}

TEST_F(RasterCache, SynchronousRequestDoesNotTakeACellStillBeingWritten) {
    Lector l(256 * 4, 256, true);
    TCacheCeldas_GENERAL& cache = CacheCeldasRaster();
    l.fuente->Retiene(true);
    TParamsSubTDib params;
    {
        TBlockerCelda a;
        cache.Busca_o_Crea(l.Nivel(0), 0, 0, params, a);
    }
    ASSERT_TRUE(l.fuente->EsperaEmpezadas(1));
    // A stopped monitor makes the bounded wait run out at once.
    TMonitorProc parado;
    parado.Cancelar();
    TParamsSubTDib ahora(nullptr, &parado);
    ahora.multithread = false;
    TBlockerCelda b;
    EXPECT_EQ(cache.Busca_o_Crea(l.Nivel(0), 0, 0, ahora, b), nullptr);
    EXPECT_EQ(b.Celda(), nullptr);
    EXPECT_EQ(Avisos(1072), 1);
    l.fuente->Retiene(false);
    // Once read, the same request hands the loaded cell back.
    ASSERT_TRUE(EsperaQue([&] {
        TBlockerCelda c;
        TParamsSubTDib p;
        p.multithread = false;
        TCeldaRaster_GENERAL* celda = cache.Busca_o_Crea(l.Nivel(0), 0, 0, p, c);
        return celda && celda->Cargada();
    }));
}

TEST_F(RasterCache, ClearingKeepsCellsInUseOrBeingReadAndShutdownLeavesNoThread) {
    auto hilos = [] {
        int n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task"))
            n++;
        return n;
    };
    const int antes = hilos();
    Lector l(256 * 4, 256, true);
    TCacheCeldas_GENERAL& cache = CacheCeldasRaster();
    LeeCeldas(l, 1, 3);
    l.fuente->Retiene(true);
    TParamsSubTDib params;
    {
        TBlockerCelda a;
        cache.Busca_o_Crea(l.Nivel(0), 0, 0, params, a);
    }
    ASSERT_TRUE(l.fuente->EsperaEmpezadas(3));
    TBlockerCelda enUso;
    ASSERT_NE(cache.Busca(l.Nivel(0), 0, 1, enUso, false), nullptr);
    VaciaCacheRaster();
    EXPECT_EQ(cache.NumElementos(), 2); // the cell held and the one being read
    EXPECT_TRUE(CacheRasterOcupada());
    l.fuente->Retiene(false);
    enUso.Libera();
    VaciaCacheRasterTodo();
    EXPECT_EQ(cache.NumElementos(), 0);
    l.cache.reset();
    CierraCacheRaster();
    EXPECT_EQ(hilos(), antes);
}

TEST_F(RasterCache, ShutdownDuringAReadCancelsItAndJoinsTheThread) {
    Lector l(256 * 4, 256, true);
    l.fuente->Retiene(true);
    TParamsSubTDib params;
    {
        TBlockerCelda a;
        CacheCeldasRaster().Busca_o_Crea(l.Nivel(0), 0, 0, params, a);
    }
    ASSERT_TRUE(l.fuente->EsperaEmpezadas(1));
    std::thread liberar([&] {
        std::this_thread::yield();
        l.fuente->Retiene(false);
    });
    CierraCacheRaster();
    liberar.join();
    EXPECT_FALSE(CacheRasterOcupada()); // a new, empty cache
}

// ---------------------------------------------------------------------------------------------------
// Per-cell reading threads

int HilosDelProceso() {
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        n++;
    return n;
}

// Asks every cell of level 0 (columns x rows) for a background read.
void PideCeldas(Lector& l, int columnas, int filas) {
    for (int f = 0; f < filas; ++f)
        for (int c = 0; c < columnas; ++c) {
            TParamsSubTDib params;
            TBlockerCelda b;
            ASSERT_NE(CacheCeldasRaster().Busca_o_Crea(l.Nivel(0), f, c, params, b), nullptr) << c << "," << f;
        }
}

bool TodasCargadas(Lector& l, int columnas, int filas) {
    for (int f = 0; f < filas; ++f)
        for (int c = 0; c < columnas; ++c) {
            TBlockerCelda b;
            TCeldaRaster_GENERAL* celda = CacheCeldasRaster().Busca(l.Nivel(0), f, c, b, false);
            if (!celda || !celda->Cargada()) return false;
        }
    return true;
}

// A source with a per-cell thread limit reads each cell on a thread of its own, never more at once than its
// limit (nor than the program's ten), each cell once, and without the global reading thread; the waiting
// threads start as the running ones end.
TEST_F(RasterCache, PerCellThreadsReadEachCellOnceAndNoMoreAtOnceThanTheLimit) {
    struct Caso {
        int limite, columnas, filas, en_marcha;
    } casos[] = {{1, 4, 1, 1}, {3, 6, 2, 3}, {20, 6, 4, TCacheCeldas_GENERAL::kMaxHilosCelda}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.limite);
        CierraCacheRaster();
        Lector l(256 * k.columnas, -256 * k.filas, true, nullptr, false, k.limite);
        ASSERT_TRUE(l.abierto);
        l.fuente->Retiene(true);
        PideCeldas(l, k.columnas, k.filas);
        // The threads that may run were started by the requests themselves; the rest wait.
        EXPECT_EQ(CacheCeldasRaster().HilosCeldaEnMarcha(), k.en_marcha);
        ASSERT_TRUE(l.fuente->EsperaEmpezadas(k.en_marcha));
        EXPECT_FALSE(CacheRasterOcupada()) << "the global reading thread was not used";
        for (int f = 0; f < k.filas; ++f)
            for (int c = 0; c < k.columnas; ++c) {
                TBlockerCelda b;
                TCeldaRaster_GENERAL* celda = CacheCeldasRaster().Busca(l.Nivel(0), f, c, b, false);
                ASSERT_NE(celda, nullptr);
                EXPECT_TRUE(celda->Ocupada());
                EXPECT_NE(celda->hilo_propio.load(), nullptr);
            }
        l.fuente->Retiene(false);
        ASSERT_TRUE(EsperaQue([&] { return TodasCargadas(l, k.columnas, k.filas); }));
        ASSERT_TRUE(EsperaQue([] { return CacheCeldasRaster().HilosCeldaEnMarcha() == 0; }));
        EXPECT_EQ(l.fuente->MaxALaVez(), k.en_marcha);
        EXPECT_EQ(l.fuente->Total(), k.columnas * k.filas);
        for (int f = 0; f < k.filas; ++f)
            for (int c = 0; c < k.columnas; ++c)
                EXPECT_EQ(l.fuente->Lecturas(c * 256, f * 256), 1) << c << "," << f;
        // Asked again, the cells come from the cache.
        PideCeldas(l, k.columnas, k.filas);
        EXPECT_EQ(l.fuente->Total(), k.columnas * k.filas);
        TDibIGformat destino;
        TParamsSubTDib params(&destino);
        params.sustitutas = false;
        ASSERT_TRUE(l.cache->Lee_Zona_Ex(TRectIG(0, 0, 256 * k.columnas, 256 * k.filas),
                                         TRectIG(0, 0, 256 * k.columnas, 256 * k.filas), params));
        EXPECT_EQ(destino.GetPixel(256 * k.columnas - 1, 256 * k.filas - 1),
                  TColorIG(uint8_t(k.columnas - 1), uint8_t(k.filas - 1), uint8_t(k.columnas - 1)));
    }
}

// Closing the reader while cells are read and others wait: the waiting threads end without reading, the
// reads in progress are cancelled and waited for, and at shutdown no thread is left.
TEST_F(RasterCache, ClosingAReaderEndsItsWaitingCellThreadsUnread) {
    const int antes = HilosDelProceso();
    std::atomic<int> leidas{0};
    Lector l(256 * 8, 256, true, nullptr, false, 2);
    l.fuente->total_fuera = &leidas;
    l.fuente->Retiene(true);
    PideCeldas(l, 8, 1);
    ASSERT_TRUE(l.fuente->EsperaEmpezadas(2));
    FuentePrueba* fuente = l.fuente;
    std::thread liberar([&] {
        // Once the closing has let go of the six waiting cells, the two reads end.
        EXPECT_TRUE(EsperaQue([] { return CacheCeldasRaster().NumElementos() == 2; }));
        fuente->Retiene(false);
    });
    l.cache.reset();
    liberar.join();
    EXPECT_EQ(CacheCeldasRaster().NumElementos(), 0);
    EXPECT_EQ(CacheCeldasRaster().HilosCeldaEnMarcha(), 0);
    EXPECT_EQ(leidas.load(), 2) << "only the cells whose reads had begun were read";
    CierraCacheRaster();
    EXPECT_EQ(HilosDelProceso(), antes);
}

// A caller that wants a cell's pixels now does not wait for its waiting thread: the cell is read at once,
// once.
TEST_F(RasterCache, ASynchronousRequestReadsACellWhoseThreadWaitsAtOnce) {
    Lector l(256 * 3, 256, true, nullptr, false, 1);
    l.fuente->Retiene(true);
    PideCeldas(l, 3, 1);
    ASSERT_TRUE(l.fuente->EsperaEmpezadas(1));
    // The first cell is being read (held); the third waits for a thread.
    std::thread liberar([&] {
        ASSERT_TRUE(l.fuente->EsperaEmpezadas(2));
        l.fuente->Retiene(false);
    });
    TParamsSubTDib ahora;
    ahora.multithread = false;
    TBlockerCelda b;
    TCeldaRaster_GENERAL* c = CacheCeldasRaster().Busca_o_Crea(l.Nivel(0), 0, 2, ahora, b);
    liberar.join();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Cargada());
    b.Libera();
    ASSERT_TRUE(EsperaQue([&] { return TodasCargadas(l, 3, 1); }));
    ASSERT_TRUE(EsperaQue([] { return CacheCeldasRaster().HilosCeldaEnMarcha() == 0; }));
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(l.fuente->Lecturas(col * 256, 0), 1) << col;
}

// ---------------------------------------------------------------------------------------------------
// Images cut into cells

TEST_F(RasterCache, ImageCutIntoCellsReadsBackEqualToThePicture) {
    TDibIGformat imagen;
    // Blue-first channel order, as pictures read from files have.
    ASSERT_TRUE(imagen.Crea(3000, -2000, 24, TDibIG::kOrdenBGR));
    for (int y = 0; y < 2000; y++)
        for (int x = 0; x < 3000; x++)
            imagen.SetPixel(x, y, TColorIG(uint8_t(x * 7), uint8_t(y * 3), uint8_t((x + y) / 13)), -1);
    TDibIG original;
    ASSERT_TRUE(original.Asigna(imagen));
    ASSERT_TRUE(imagen.FragmentaEnCeldas());
    EXPECT_FALSE(imagen.FragmentaEnCeldas());
    ASSERT_NE(imagen.Visor(), nullptr);
    struct Zona {
        TRectIG r;
    } zonas[] = {{TRectIG(0, 0, 300, 200)}, {TRectIG(250, 240, 520, 530)}, {TRectIG(2700, 1700, 3000, 2000)}};
    for (const Zona& z : zonas) {
        TDibIGformat parte;
        TParamsSubTDib params(&parte);
        params.multithread = false;
        const int w = z.r.right - z.r.left, h = z.r.bottom - z.r.top;
        ASSERT_TRUE(imagen.Visor()->Lee_Zona_Ex(z.r, TRectIG(0, 0, w, h), params)) << params.error.c_str();
        int distintos = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (parte.GetPixel(x, y) != original.GetPixel(z.r.left + x, z.r.top + y)) distintos++;
        EXPECT_EQ(distintos, 0) << z.r.left << "," << z.r.top;
    }
}

// Four views panning at once over one picture cut into cells, each reading its zones synchronously through
// the shared cache while a fifth thread empties the cache now and then: every zone equals the picture.
TEST_F(RasterCache, FourThreadsPanningAtOnceReadThePictureWhileTheCacheEmpties) {
    TDibIGformat imagen;
    ASSERT_TRUE(imagen.Crea(2048, -1536, 24, TDibIG::kOrdenBGR));
    for (int y = 0; y < 1536; y++)
        for (int x = 0; x < 2048; x++)
            imagen.SetPixel(x, y, TColorIG(uint8_t(x * 5), uint8_t(y * 3), uint8_t((x + 2 * y) / 7)), -1);
    TDibIG original;
    ASSERT_TRUE(original.Asigna(imagen));
    ASSERT_TRUE(imagen.FragmentaEnCeldas());
    TVisorGrandesBitmaps* visor = imagen.Visor();
    ASSERT_NE(visor, nullptr);
    std::atomic<int> distintos{0}, fallidas{0};
    std::atomic<bool> fin{false};
    std::thread vaciador([&] {
        while (!fin.load()) {
            VaciaCacheRaster();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> vistas;
    for (int t = 0; t < 4; ++t)
        vistas.emplace_back([&, t] {
            for (int i = 0; i < 24; ++i) {
                const int x = (t * 300 + i * 61) % 1700, y = (t * 200 + i * 37) % 1250;
                const TRectIG zona(x, y, x + 320, y + 240);
                TDibIGformat parte;
                TParamsSubTDib params(&parte);
                params.multithread = false;
                if (!visor->Lee_Zona_Ex(zona, TRectIG(0, 0, 320, 240), params)) {
                    fallidas++;
                    continue;
                }
                for (int yy = 0; yy < 240; yy += 3)
                    for (int xx = 0; xx < 320; xx += 3)
                        if (parte.GetPixel(xx, yy) != original.GetPixel(x + xx, y + yy)) distintos++;
            }
        });
    for (std::thread& v : vistas)
        v.join();
    fin = true;
    vaciador.join();
    EXPECT_EQ(fallidas.load(), 0);
    EXPECT_EQ(distintos.load(), 0);
}

// ---------------------------------------------------------------------------------------------------
// The reserve of cell bitmaps

// A plain bitmap of w x h pixels, 24 bits, blue first, whose first byte is marca.
std::unique_ptr<TDibIG> BitmapReserva(int w, int h, uint8_t marca = 0) {
    auto d = std::make_unique<TDibIG>();
    if (!d->Crea(w, h, 24, TDibIG::kOrdenBGR)) return nullptr;
    d->GetBits()[0] = marca;
    return d;
}

TEST_F(RasterCache, TheReserveKeepsAFewPlainBitmapsOfAShapeAndHandsEachOutOnce) {
    TReservaBitmapsCelda reserva;
    // Of one shape, kMaxPorForma; a bitmap refused keeps its pixels.
    std::vector<const uint8_t*> guardados;
    for (int i = 0; i < TReservaBitmapsCelda::kMaxPorForma + 2; ++i) {
        auto d = BitmapReserva(64, -64, uint8_t(i));
        const uint8_t* pixeles = d->GetBits();
        const bool ok = reserva.Guarda(*d);
        EXPECT_EQ(ok, i < TReservaBitmapsCelda::kMaxPorForma) << i;
        EXPECT_EQ(d->GetBits(), ok ? nullptr : pixeles) << i;
        if (ok) guardados.push_back(pixeles);
    }
    EXPECT_EQ(reserva.Bitmaps(), TReservaBitmapsCelda::kMaxPorForma);
    // In all, kMaxBitmaps and kMaxBytes: the oldest go first.
    for (int w = 65; w < 65 + TReservaBitmapsCelda::kMaxBitmaps; ++w) {
        auto d = BitmapReserva(w, -64);
        EXPECT_TRUE(reserva.Guarda(*d)) << w;
        EXPECT_LE(reserva.Bitmaps(), TReservaBitmapsCelda::kMaxBitmaps);
    }
    EXPECT_EQ(reserva.Bitmaps(), TReservaBitmapsCelda::kMaxBitmaps);
    TDibIG fuera;
    EXPECT_FALSE(reserva.Toma(64, -64, 24, TDibIG::kOrdenBGR, nullptr, fuera, false));
    for (int i = 0; i < 3; ++i) {
        auto grande = BitmapReserva(1024, -1024 + i); // 3 MB each
        ASSERT_NE(grande, nullptr);
        EXPECT_TRUE(reserva.Guarda(*grande));
        EXPECT_LE(reserva.Bytes(), TReservaBitmapsCelda::kMaxBytes);
    }
    EXPECT_EQ(reserva.Bitmaps(), 2);
    // Too large, or not plain: not kept.
    auto enorme = BitmapReserva(2048, -1366);
    EXPECT_FALSE(reserva.Guarda(*enorme));
    TDibIG vacio;
    EXPECT_FALSE(reserva.Guarda(vacio));
    TDibIG con_plano;
    ASSERT_TRUE(con_plano.Crea(64, -64, 16));
    con_plano.CreaAlphaBuffer();
    EXPECT_FALSE(reserva.Guarda(con_plano));
    auto con_textura = BitmapReserva(64, -64);
    con_textura->textureName = 7;
    EXPECT_FALSE(reserva.Guarda(*con_textura));
    con_textura->textureName = 0;
    auto premultiplicado = BitmapReserva(64, -64);
    premultiplicado->premultiplied = true;
    EXPECT_FALSE(reserva.Guarda(*premultiplicado));
    EXPECT_EQ(reserva.Bitmaps(), 2);

    // Each kept bitmap goes to one taker, with the shape asked; another shape or order finds none.
    reserva.Vacia();
    EXPECT_EQ(reserva.Bitmaps(), 0);
    EXPECT_EQ(reserva.Bytes(), 0);
    guardados.clear();
    for (int i = 0; i < 3; ++i) {
        auto d = BitmapReserva(64, -64, uint8_t(10 + i));
        guardados.push_back(d->GetBits());
        ASSERT_TRUE(reserva.Guarda(*d));
    }
    TDibIG otro;
    EXPECT_FALSE(reserva.Toma(64, 64, 24, TDibIG::kOrdenBGR, nullptr, otro, false));
    EXPECT_FALSE(reserva.Toma(64, -64, 24, TDibIG::kOrdenRGB, nullptr, otro, false));
    EXPECT_FALSE(reserva.Toma(64, -64, 32, TDibIG::kOrdenBGR, nullptr, otro, false));
    EXPECT_EQ(otro.GetBits(), nullptr);
    std::vector<const uint8_t*> tomados;
    std::vector<TDibIG> destinos(4);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reserva.Toma(64, -64, 24, TDibIG::kOrdenBGR, nullptr, destinos[size_t(i)], i == 2));
        TDibIG& t = destinos[size_t(i)];
        EXPECT_EQ(t.Width(), 64);
        EXPECT_EQ(t.Height(), -64);
        EXPECT_TRUE(t.GetBGR());
        tomados.push_back(t.GetBits());
        // The last taken is the last kept; a cleared one has only zeros.
        EXPECT_EQ(t.GetBits()[0], i == 2 ? 0 : 12 - i);
    }
    EXPECT_FALSE(reserva.Toma(64, -64, 24, TDibIG::kOrdenBGR, nullptr, destinos[3], false));
    std::sort(guardados.begin(), guardados.end());
    std::sort(tomados.begin(), tomados.end());
    EXPECT_EQ(tomados, guardados);
    EXPECT_EQ(reserva.Bytes(), 0);
}

// Two views reading cells of two raster map files (JPEG and zlib cells) through the shared cache while a
// third thread evicts every cell now and then: cells are decoded into the bitmaps of evicted ones, and
// every cell read equals the same cell read alone before.
TEST_F(RasterCache, TwoThreadsEvictingAndReadingCellsAgainEachGetTheirOwnPixels) {
    test_support::TempFolder carpeta;
    rmap_writer::TImagenRGB foto;
    foto.ancho = foto.alto = 512;
    for (int y = 0; y < foto.alto; ++y)
        for (int x = 0; x < foto.ancho; ++x)
            foto.rgb.insert(foto.rgb.end(), {uint8_t(x * 5 + y), uint8_t(y * 3), uint8_t((x + 2 * y) / 7)});
    constexpr int kLadoCelda = 64, kCeldasLado = 8;
    struct Fichero {
        std::string ruta;
        std::unique_ptr<TVisorOrvandalFormat_Cache> visor;
        std::vector<std::unique_ptr<TDibIG>> celdas; // read alone, row by row
    } ficheros[2];
    const int32_t tipos[2] = {rmap_writer::kCeldaJpeg, rmap_writer::kCeldaZlib};
    auto lee = [](TVisorOrvandalFormat_Cache& v, int c, int r, TDibIG& out) {
        TParamsSubTDib params(&out);
        params.multithread = false;
        const TRectIG zona(c * kLadoCelda, r * kLadoCelda, (c + 1) * kLadoCelda, (r + 1) * kLadoCelda);
        return v.Lee_Zona_Ex(zona, TRectIG(0, 0, kLadoCelda, kLadoCelda), params);
    };
    for (int i = 0; i < 2; ++i) {
        Fichero& f = ficheros[i];
        f.ruta = carpeta.Root() + (i == 0 ? "/jpeg.rmap" : "/zlib.rmap");
        std::string error;
        ASSERT_TRUE(rmap_writer::EscribeRmap(f.ruta, foto, "", kLadoCelda, error, tipos[i])) << error;
        f.visor = std::make_unique<TVisorOrvandalFormat_Cache>(std::make_unique<TVisorOrvandalFormat>(), kLadoCelda,
                                                               kLadoCelda, false, 0.75f, false, false, 0, 0);
        DString e;
        ASSERT_TRUE(f.visor->Abre(TStringNomFitx(f.ruta.c_str()), e, 1, nullptr, nullptr)) << e.c_str();
        f.celdas.resize(kCeldasLado * kCeldasLado);
        for (int k = 0; k < kCeldasLado * kCeldasLado; ++k) {
            TDibIGformat parte;
            ASSERT_TRUE(lee(*f.visor, k % kCeldasLado, k / kCeldasLado, parte)) << i << " " << k;
            f.celdas[size_t(k)] = std::make_unique<TDibIG>();
            ASSERT_TRUE(f.celdas[size_t(k)]->Asigna(parte));
        }
    }
    VaciaCacheRasterTodo();
    std::atomic<int> distintos{0}, fallidas{0};
    std::atomic<bool> fin{false};
    std::atomic<int> reservados{0};
    std::thread vaciador([&] {
        while (!fin.load()) {
            VaciaCacheRaster();
            reservados = std::max(reservados.load(), ReservaBitmapsCelda().Bitmaps());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<std::thread> vistas;
    for (int t = 0; t < 2; ++t)
        vistas.emplace_back([&, t] {
            for (int i = 0; i < 160; ++i) {
                Fichero& f = ficheros[(t + i) % 2];
                const int k = (t * 29 + i * 13) % (kCeldasLado * kCeldasLado);
                TDibIGformat parte;
                if (!lee(*f.visor, k % kCeldasLado, k / kCeldasLado, parte)) {
                    fallidas++;
                    continue;
                }
                const TDibIG& ref = *f.celdas[size_t(k)];
                if (parte.Width() != ref.Width() || parte.Height() != ref.Height()) {
                    distintos++;
                    continue;
                }
                for (int y = 0; y < kLadoCelda; y += 2)
                    for (int x = 0; x < kLadoCelda; ++x)
                        if (parte.GetPixel(x, y) != ref.GetPixel(x, y)) distintos++;
            }
        });
    for (std::thread& v : vistas)
        v.join();
    fin = true;
    vaciador.join();
    EXPECT_EQ(fallidas.load(), 0);
    EXPECT_EQ(distintos.load(), 0);
    // The evicted cells' bitmaps were kept (and so served the later reads).
    EXPECT_GT(reservados.load(), 0);
    VaciaCacheRasterTodo();
    EXPECT_EQ(ReservaBitmapsCelda().Bitmaps(), 0);
}

} // namespace
