// The raster cell cache: every large raster (raster map files, tiled sets, images cut into cells) is
// painted through a cached reader, TVisorOrvandalFormat_Cache, that builds a pyramid of levels over its
// source and takes cells from the one program-wide cache, TCacheCeldas_GENERAL, which holds decoded cells
// within a memory budget and reads missing ones on a background thread.
//
// Files: raster_cache.h (this: cells, levels, the cache and the program-wide entry points),
// raster_cache.cpp (the cache, its reading thread and the entry points), raster_cache_reader.cpp (the
// cached reader: pyramid, level choice and zone painting), raster_disk_cache.* (downloaded tiles kept on
// disk).
//
// Locks, outermost first: the cache lock, a cell's own pixel lock, then the global cell-use lock of
// TBlockerCelda, which is always innermost. Cells are read without the cache lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/threads.h"
#include "graphics/image_format.h"
#include "graphics/large_bitmaps.h"
#include "maps/raster_source.h"

class TCacheCeldas_GENERAL;
class TLevelRaster_BASE;
class TMonitorProc;
class TVisorOrvandalFormat_Cache;

// One cached cell: its bitmap, read from the source at its level, and its reading state. Created and
// owned by the cache entry; its bitmap is replaced under its own pixel lock, so a painter holds that lock
// while it copies pixels. The queue flags and timings are guarded by the cache lock.
class TCeldaRaster_GENERAL : public TBlockedCell {
public:
    // The request kind that shows a cell's own pixels.
    static constexpr int kPeticionOriginal = -2;
    TCeldaRaster_GENERAL(TVisorOrvandalFormat_Cache* fuente, TLevelRaster_BASE* nivel, int32_t columna, int32_t fila);
    ~TCeldaRaster_GENERAL();

    // Reads the cell now (disk tile cache first when the source allows it); true when loaded.
    bool Lee_Raster_2(TMonitorProc* monitor);
    // Completeness of a cell that is not loaded: 0.02 queued, the read's progress while read, 1.0 else.
    // Call under the cache lock.
    double Completitud(uint32_t ahora) const;
    // The status text, copied under the pixel lock.
    DString Estado() const;

    bool Cargada() const { return cargada.load(std::memory_order_acquire); }

    // The picture to show for a request kind of the source's bitmap filter (TParamsSubTDib::
    // opcion_bitmap): dib itself for kind -2 or without a filter; else the filter's picture, built on
    // first use (and every time for kind 2, the shading that follows the settings), dib when the filter
    // fails. vecinos: the four neighbouring cells' bitmaps when the filter asks for them. Call with
    // pixeles held.
    const TDibIG* Dib_Para_Pintar(int peticion, TMonitorProc* monitor, const TDibIG* const* vecinos);
    // Drops the filter's pictures; they are built again at the next paint. Call with pixeles held.
    void Borra_Derivados();

    TVisorOrvandalFormat_Cache* const fuente;
    TLevelRaster_BASE* const nivel;
    const int32_t columna;
    const int32_t fila;
    TRectIG rect{0, 0, 0, 0}; // in full-resolution pixels

    // Guards dib and estado.
    mutable std::mutex pixeles;
    TDibIGformat dib;
    DString estado;
    // The filter's pictures of dib: [0] the colour picture (request kind 1), [1] that of every other
    // kind; their states: 0 built, 2 not built or the filter failed.
    std::unique_ptr<TDibIG> derivados[2];
    int32_t estado_derivados[2] = {2, 2};
    std::atomic<bool> cargada{false};
    std::atomic<bool> releer{false};
    std::atomic<int64_t> memoria{0};
    std::atomic<int32_t> lecturas{0}; // reads done, for the diagnostics

    // 3D cell (raster_cell_3d.cpp): the cell drawn in the 3D view as a textured mesh over an elevation
    // grid that the altitude service of the draw (TParamsSubTDib::AltServer) makes for the cell's area,
    // with an optional grey shading of that grid. Everything here is used with pixeles held.
    // Grids with more samples than this either way are not drawn.
    static constexpr int kMaxMuestras3D = 128;
    // Asks the grid again when there is none, when dib's size changed since it was asked, when it
    // expired, or when shading is wanted and there is no shading picture; transformacion takes cell
    // pixels to the view's projection units. True when a grid is there (kept or new); false when the
    // service failed or there is no service or no time left in the draw's budget.
    bool Prepara_Malla_3D(TParamsSubTDib& params, const TMatriz3& transformacion, const TDibIG& dib);
    // The grey shading picture of the grid; resolucion as the service answered it with the grid.
    bool Crea_Sombreado(int resolucion);
    // Draws the part origen (cell pixels) of dib as a mesh through the OpenGL renderer of params.dc:
    // textured, plain surface and/or grid lines as "3DRenderMode" says. transformacion: cell pixels to
    // full-resolution pixels (null: the identity); divisor: above 0 when the cell stands in for a
    // finer one and only 1 / divisor of it is drawn. False when nothing could be drawn: no renderer, or
    // a grid of more than kMaxMuestras3D samples either way.
    bool Pinta_3D(TParamsSubTDib& params, const TRectIG& origen, TDibIG& dib, const TMatriz3* transformacion,
                  int divisor);
    // Frees the grid and the shading picture; the grid is asked again at the next 3D draw.
    void Libera_3D();
    // True when the grid must be asked again at tick ahora (0: final; 1: at once; else its tick).
    bool Malla_Caducada(uint32_t ahora) const;

    // 16-bit elevations of the cell's area, top-down; null until asked.
    std::unique_ptr<TDibIG> malla3d;
    // 0: the grid is final; else the tick after which it is asked again (1: at once).
    uint32_t caducidad_malla = 1;
    // Grey shading of malla3d (8 bits, grey palette); null when not made.
    std::unique_ptr<TDibIG> sombreado;
    // The elevation of a flat cell drawn without a grid; -1 none (then 0).
    int32_t altura_fija = -1;
    // The width and height of dib when the grid was last asked.
    int32_t tam_malla[2] = {-1, 0};

    // Under the cache lock.
    bool encolada = false;
    bool flag_thread_ahora = false;
    uint32_t inicio_lectura = 0;
    int32_t tiempo_esperado = 0;
};

// One level of the pyramid of a cached reader: the image reduced by its scale, cut into cells. Owned by
// its reader; a serial number never reused tells its cells apart in the cache.
class TLevelRaster_BASE : public TCapaDeCeldas_BASE {
public:
    // What the walk of one zone keeps while it paints the zone's cells one by one.
    struct TZonaPintado;

    explicit TLevelRaster_BASE(TVisorOrvandalFormat_Cache* fuente);
    virtual ~TLevelRaster_BASE();

    // Resets the level and has the cache drop its cells.
    virtual void Vacia(TMonitorProc* monitor = nullptr);
    // Paints every cell the zone (level pixels: left x0, right x1, top y0, bottom y1) touches into the
    // target rectangle of params.dib. False with "TLevelRaster_BASE::Lee_Zona_Ex err1" in the status text
    // for 1025 cells or more, or with an error text when nothing was painted.
    // ordenDeCelda: the target was made for this read and takes the channel order of the cells.
    bool Lee_Zona_Ex(double x0, double x1, double y0, double y1, const TRectIG& destino, TParamsSubTDib& params,
                     bool ordenDeCelda = false);
    // Paints the cell (zona.columna, zona.fila) of the zone into params.dib (a coarser cached cell when it
    // is missing and params allow substitutes); true when painted or outside the zone. Counts the cell.
    bool Pinta_Celda_Zona(TZonaPintado& zona, TParamsSubTDib& params);
    // The transform from the pixels of a cell whose origin is (x, y) level pixels to full-resolution pixels:
    // the origin added, then scaled by the level's scale times factor.
    TMatriz3 Matriz_Celda(double x, double y, double factor) const;
    // Its inverse for the cell's own origin (column and row times the source's steps), factor 1; false when
    // it cannot be inverted (an empty level).
    bool Matriz_Inversa_Celda(const TCeldaRaster_GENERAL& celda, TMatriz3& out) const;

    int32_t columnas = 0;
    int32_t filas = 0;
    int32_t serial;
    int32_t ancho = -1;
    int32_t alto = -1;
    float indice = 0.0f;
    float escala = 0.0f;
    TVisorOrvandalFormat_Cache* fuente;
    TLevelRaster_BASE* mas_basta = nullptr;
    TLevelRaster_BASE* mas_fina = nullptr;
};

// The cached reader: a source (the wrapped reader, owned) served through a pyramid of levels and the
// program-wide cell cache. Owned by the image that serves it; zone reads on one thread at a time.
class TVisorOrvandalFormat_Cache : public TVisorOrvandalFormat_BASE {
public:
    static constexpr const char* kErrorZona = "TVisorOrvandalFormat_Cache::Lee_Zona_Ex err1";
    static constexpr const char* kErrorPaso = "Error in blockLen value";
    static constexpr const char* kErrorTamano = "TVisorOrvandalFormat_Cache: the image has no pixels";
    // Levels below the whole-image one are not built under 2^6 = 64 pixels.
    static constexpr int kNivelesOmitidos = 6;
    // The pixel value of a pixel that cannot be read.
    static constexpr int32_t kSinValorPixel = -32767;

    TVisorOrvandalFormat_Cache(std::unique_ptr<TVisorGrandesBitmaps> fuente, int32_t anchoCelda, int32_t altoCelda,
                               bool threaded, float sesgo, bool discoCache, bool recorte, int32_t hilosCelda,
                               int32_t solape);
    ~TVisorOrvandalFormat_Cache() override;

    void Cierra() override;
    // Opens the wrapped source and builds the pyramid; "/forcetiles" builds one for a small source too.
    bool Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
              TMonitorProc* monitor) override;
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override;
    bool CabeEnMemoria() override { return fuente ? fuente->CabeEnMemoria() : true; }
    bool Lee_Datos_Extra(DString& text, DString& error) override;
    bool GetPaginacion(TPaginacionRaster& out) override;
    int MemoriaUsada() override;
    int GetNumLevels() override { return num_niveles; }

    // The level a zone of this source drawn into destination reads from (Lee_Zona_Ex's choice, with the
    // parameters' bias and level slot).
    int EligeNivel(const TRectIG& zona, const TRectIG& destino, TParamsSubTDib& params, DString& error);
    // True for "ecw" files, else the clip flag.
    bool ClipToImage() const override;
    // The program's one cell cache.
    TCacheCeldas_BASE* CacheCeldas() const override;
    // The wrapped source's cell size when it gives one (or fichero), else the own cell size.
    TPointIG GetCellSize(bool fichero) override;
    // The wrapped source's grid when it gives one (or primero), else the columns and rows of level 0.
    TPointIG GetCellGrid(bool primero) override;

    TVisorGrandesBitmaps* Fuente() const { return fuente.get(); }
    // Attaching or removing a bitmap filter has the cache rebuild the pictures of this source's cells.
    void Aplica_Filtro(TFiltroDib* filter) override;
    void ResetFiltro() override;
    // The raw pixel value of full-resolution pixel (x, y), read from its level-0 cell (read now when
    // not cached): a 16-bit sample for elevation sources; uint32_t(-32767) when the cell cannot be read
    // or the pixel is outside the image.
    uint32_t GetPixelIndex(int x, int y) override;
    const std::vector<std::unique_ptr<TLevelRaster_BASE>>& Niveles() const { return niveles; }
    const TStringNomFitx& Nombre() const { return nombre; }
    bool ModoDirecto() const override { return modo_directo; }

    const bool threaded;
    const float sesgo;
    const bool disco_cache;
    const bool recorte;
    const int32_t hilos_celda;

private:
    bool LeeNivel(int nivel, const TRectIG& zona, const TRectIG& destino, TParamsSubTDib& params, bool ordenDeCelda);

    std::unique_ptr<TVisorGrandesBitmaps> fuente;
    std::vector<std::unique_ptr<TLevelRaster_BASE>> niveles;
    int32_t num_niveles = 0;
    bool modo_directo = false;
    bool piramide_lista = false;
};

// One cache entry: the cell (owned) and where it belongs.
struct TElemCeldaCache_GENERAL {
    std::unique_ptr<TCeldaRaster_GENERAL> celda;
    TLevelRaster_BASE* nivel = nullptr;
    int32_t serial = 0;
    int32_t fila = 0;
    int32_t columna = 0;
    int32_t uso = 0;
    uint32_t tick = 0;
};

class TThreadCacheGlobal;

// The one program-wide raster cell cache (CacheCeldasRaster). Any thread; see the lock order above.
class TCacheCeldas_GENERAL : public TCacheCeldas_BASE {
public:
    static constexpr const char* kOverCached = "Raster Over-Cached";
    static constexpr const char* kNoDescarga = "TCacheCeldas_GENERAL::Descarga_Antiguo : no puede descargar!";
    static constexpr const char* kErrorLectura = "Error Reading Tile Image";
    // Free physical memory under which eviction starts, and up to which it goes on.
    static constexpr uint64_t kMemoriaBaja = 0x300000;
    static constexpr uint64_t kMemoriaObjetivo = 4718592;
    // Queued cells not painted for this long are left unread.
    static constexpr uint32_t kMsPintadaReciente = 1000;
    // Failed cells are queued again at most this often.
    static constexpr uint32_t kMsReencola = 120000;

    TCacheCeldas_GENERAL();
    ~TCacheCeldas_GENERAL() override;

    // Drops every cell of the level, waiting (100 ms steps, at most 1000) for reads in progress.
    void VaciaCapa(TLevelRaster_BASE* nivel, TMonitorProc* monitor) override;
    // Cancels the reads of the level's cells.
    void Cancela_Capa(TLevelRaster_BASE* nivel) override;
    // The cell, found or created (read now, or queued when params.multithread and the source is
    // threaded), blocked in bloqueo; null outside the level or when a read at once fails.
    TCeldaRaster_GENERAL* Busca_o_Crea(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna, TParamsSubTDib& params,
                                       TBlockerCelda& bloqueo) override;
    // The cached cell, blocked, or null; never reads.
    TCeldaRaster_GENERAL* Busca(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna, TBlockerCelda& bloqueo,
                                bool toca) override;
    // Discards the derived pictures of the source's cells (they are rebuilt at the next paint).
    void Refresca_Fuente(const TVisorOrvandalFormat_BASE* fuente) override;
    // Queues again the cells that failed or asked for another read.
    void Reencola_Fallidas() override;
    // The level numbered nivel of the cached source whose file name with extension is fichero (the first
    // cached cell of such a source leads to its pyramid); null when no cell of it is cached or the pyramid
    // has no such level.
    TLevelRaster_BASE* BuscaNivel(const char* fichero, int nivel);
    // A loaded cached cell for (fila, columna) of nivel, or for the same place in the coarser levels (row
    // and column halved at each), blocked in bloqueo (stamped with toca). intentos counts the levels tried
    // across calls: at most 5. A cached cell that is not loaded ends the search.
    TCeldaRaster_GENERAL* BuscaCelda(TLevelRaster_BASE* nivel, int& intentos, int32_t fila, int32_t columna,
                                     TBlockerCelda& bloqueo, bool toca);
    // Evicts least recently used cells while over the budget or short of free memory.
    void Descarga_Antiguo();
    // One background read: of the given cell, or of the most recently painted queued cell (false when
    // there is none).
    bool Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor);

    // The entry points' work (see below).
    int64_t Memoria();
    bool Ocupada() const;
    DString Texto();
    void Vacia(bool todo);
    void LiberaTexturas();
    int32_t NumElementos();
    int32_t TiempoUltimaLectura() const { return ultima_lectura.load(); }
    // Megabytes (float) the cells hold, and the budget the eviction compares them with.
    float UsadoMb();
    float PresupuestoMb() const;
    bool OverCachedAvisado() const { return over_cached.load(); }

    void SetEstadoVisor(const int32_t* estado) { estado_visor.store(estado); }
    void SetCallback(void (*funcion)(int32_t), int32_t argumento);

private:
    friend class TThreadCacheGlobal;
    TCeldaRaster_GENERAL* BuscaSinBloqueo(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna, bool toca);
    void Anade(std::unique_ptr<TCeldaRaster_GENERAL> celda, TLevelRaster_BASE* nivel);
    void TerminaLectura(TCeldaRaster_GENERAL* celda, uint32_t inicio);
    void Cancela(TCeldaRaster_GENERAL* celda);

    std::vector<std::unique_ptr<TElemCeldaCache_GENERAL>> elementos;
    int32_t secuencia = 100;
    std::unique_ptr<TThreadCacheGlobal> hilo;
    std::atomic<int32_t> lecturas{0};
    std::atomic<int32_t> ultima_lectura{0};
    std::atomic<uint32_t> inicio_lectura{0};
    std::atomic<int32_t> leyendo{0};
    int32_t tiempo_esperado = 4000;
    uint32_t ultimo_reencolado = 0;
    std::atomic<bool> over_cached{false};
    int32_t avisos_memoria = 0;
    std::atomic<const int32_t*> estado_visor{nullptr};
    std::mutex callback_lock;
    void (*callback)(int32_t) = nullptr;
    int32_t callback_arg = 0;
};

// The global cache, made on first use; CierraCacheRaster deletes it.
TCacheCeldas_GENERAL& CacheCeldasRaster();

// The pixel buffers of cells that were evicted or read again, kept for the next cells of the same shape. A
// buffer freed at the top of the heap goes back to the system, and a new one of the same size then faults
// every page in again: a cell decoded into a kept buffer skips that. Bounded: at most kMaxPorForma
// bitmaps of one shape, kMaxBitmaps in all and kMaxBytes of pixels. Only plain bitmaps are kept (own
// memory, no texture, plane, EXIF record or outside pixels), and a bitmap is handed out to one taker only,
// so no two cells ever share pixels. Any thread: the lists change under the global cell-use lock (the
// innermost one; nothing else is taken under it, and no bitmap is freed under it).
class TReservaBitmapsCelda {
public:
    static constexpr int kMaxPorForma = 4;
    static constexpr int kMaxBitmaps = 8;
    static constexpr int64_t kMaxBytes = int64_t(8) << 20;

    TReservaBitmapsCelda();
    ~TReservaBitmapsCelda();
    TReservaBitmapsCelda(const TReservaBitmapsCelda&) = delete;
    TReservaBitmapsCelda& operator=(const TReservaBitmapsCelda&) = delete;

    // Takes dib's pixels when it is plain and there is room (dib is left empty): true; else dib keeps them.
    bool Guarda(TDibIG& dib);
    // Gives target (its own pixels go) a kept bitmap in the state dib.Crea(w, h, bits, orden, palette) makes:
    // same size, depth, channel order and palette (a grey one without palette); its pixels are the old ones,
    // or zeros with limpia. False, target untouched, when none of that shape is kept.
    bool Toma(int w, int h, int bits, int orden, const uint32_t* palette, TDibIG& target, bool limpia);
    // Frees every kept bitmap.
    void Vacia();
    int Bitmaps() const;
    int64_t Bytes() const;

private:
    struct TEntrada;
    std::vector<std::unique_ptr<TEntrada>> entradas;
    int64_t bytes = 0;
};

// The one reserve of cell bitmaps of the program; VaciaCacheRasterTodo, low memory and CierraCacheRaster
// empty it.
TReservaBitmapsCelda& ReservaBitmapsCelda();

// ---- Program-wide entry points (engine facade, device viewer, set of loaded maps)
int64_t MemoriaCacheRaster();
int32_t TiempoCacheRaster();
// "None..." when no background read runs, else "Downloading.... " and the time it has taken.
DString TextoCacheRaster();
// True while the reading thread exists and is not idle.
bool CacheRasterOcupada();
// The device viewer's state value: while it differs from 2 the memory budget is halved.
void SetEstadoVisorCacheRaster(const int32_t* estado);
// Called with its argument after every background read (null removes it).
void SetCallbackCacheRaster(void (*funcion)(int32_t), int32_t argumento);
// The program cache's BuscaNivel and BuscaCelda.
TLevelRaster_BASE* BuscaNivelCacheRaster(const char* fichero, int nivel);
TCeldaRaster_GENERAL* BuscaCeldaCacheRaster(TLevelRaster_BASE* nivel, int& intentos, int32_t fila, int32_t columna,
                                            TBlockerCelda& bloqueo, bool toca);
// Drops every cell neither in use nor being read.
void VaciaCacheRaster();
// Drops every cell.
void VaciaCacheRasterTodo();
void LiberaTexturasCacheRaster();
// Deletes the disk tile cache's own files and marks the folder for a new scan.
void BorraDiscoCacheRaster();
// At engine shutdown: deletes the cache (stopping its thread), the disk tile cache index and the shared
// error picture of the cells.
void CierraCacheRaster();

// The free physical memory the eviction reads; tests replace it with fixed figures (null: the system's).
void SetMemoriaLibreCacheRaster(uint64_t (*funcion)());
