// The raster cell cache: every large raster (raster map files, tiled sets, images cut into cells) is
// painted through a cached reader, TVisorOrvandalFormat_Cache, that builds a pyramid of levels over its
// source and takes cells from the one program-wide cache, TCacheCeldas_GENERAL, which holds decoded cells
// within a memory budget and reads missing ones in the background: on one global reading thread, or, for a
// source with a per-cell thread limit, each on a thread of its own (TThreadCacheCelda).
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
class TThreadCacheCelda;
class TVisorOrvandalFormat_Cache;

// A raster cell: the decoded bitmap of one cell of a level, the pictures the source's bitmap filter makes
// of it, and how it is painted onto a drawing context or into an output bitmap. dib, the pictures and
// their states change only under the cell's own pixel lock (pixeles); a painter holds it while it uses
// them. The cache blocks a cell (TBlockerCelda) while it is in use, so it is never freed under a painter.
class TCeldaRaster_BASE : public TBlockedCell {
public:
    // The request kind that shows a cell's own pixels.
    static constexpr int kPeticionOriginal = -2;
    static constexpr const char* kErrorSinCelda = "TCeldaRaster_BASE::Pinta_Celda err1";
    static constexpr const char* kErrorInservible = "TCeldaRaster_BASE::Pinta_Celda err2";
    static constexpr const char* kErrorCreandoSalida = "Error creating dib TCeldaRaster_BASE::Lee_Zona_Ex, ";
    // The built cell option of a cell whose pictures were made for another request than the last one.
    static constexpr char kOpcionMezclada = '*';
    // Picture states.
    static constexpr int32_t kDerivadoHecho = 0;
    static constexpr int32_t kDerivadoRehacer = 1;
    static constexpr int32_t kDerivadoNinguno = 2;

    TCeldaRaster_BASE(TVisorOrvandalFormat_Cache* fuente, TLevelRaster_BASE* nivel, int32_t columna, int32_t fila);
    TCeldaRaster_BASE(const TCeldaRaster_BASE&) = delete;
    TCeldaRaster_BASE& operator=(const TCeldaRaster_BASE&) = delete;
    virtual ~TCeldaRaster_BASE();

    // The cell's completeness (1.0 here) and status text (empty here).
    virtual void Estado_Celda(double& completitud, DString& texto) const;
    // Whether the cell waits for or is in a read (false here).
    virtual bool Ocupada() const { return false; }

    bool Cargada() const { return cargada.load(std::memory_order_acquire); }

    // Frees the bitmap and the pictures; the memory figure goes back to 0. Call with pixeles held.
    void Libera();
    // The bytes the bitmap and the pictures hold (at least 1), stored as the memory figure. Call with
    // pixeles held.
    void Calcula_Memoria();
    // The memory figure, computed first when it is 0. Call with pixeles held.
    int64_t Memoria();
    // Drops the filter's pictures and marks them outdated: the next paint makes them again. Call with
    // pixeles held.
    void Borra_Derivados();
    // Makes picture the filter's picture for the request kind (kind 1: the colour one; any other: the
    // second) with that state. Call with pixeles held.
    void Pon_Derivado(std::unique_ptr<TDibIG> picture, int peticion, int32_t estado);
    // The lowest and highest elevation above 0 of a loaded 16-bit cell (32767 and -1000 when no sample is
    // above 0), computed once; false for a cell not loaded or not of 16 bits. Call with pixeles held.
    bool Rango_Alturas(int32_t& minimo, int32_t& maximo);
    // The bitmap to show for a request kind of the source's bitmap filter: the cell's own bitmap for kind
    // -2 or without a filter, else the filter's picture, made when it is missing, outdated, marked to be
    // rebuilt, asked again (forzar) or of kind 2 (the shading follows the settings, so it is made at
    // every paint); the bitmap when the filter fails. A filter that draws across cell edges gets vecinos,
    // the four neighbours' bitmaps the caller collected (TCacheCeldas_BASE::Vecinas) before it took this
    // cell's lock (the lock order forbids collecting them under it). Null when there is nothing to show.
    // Call with pixeles held.
    const TDibIG* Dib_Para_Pintar(bool forzar, TMonitorProc* monitor, int peticion,
                                  const TDibIG* const* vecinos = nullptr);
    // Paints the source rectangle origen (cell pixels) of celda (false with kErrorSinCelda when null)
    // at destino: onto params.dc when the record has a drawing context and either no output bitmap or a
    // 3D mode (the output bitmap is then only what the level was chosen for), else into params.dib,
    // which is made first, the size of objetivo's right and bottom, when salida_creada is false.
    // A cell that cannot be shown is replaced by the source's error bitmap (scaled from the valid width
    // and height of the cell) when the source's first painter option and params allow substitutes, else
    // fails with kErrorInservible. On a drawing context a cell short of complete (below 0.99) or with a
    // status text is marked with the error picture when params and the source allow it.
    // transformacion: cell pixels to full-resolution pixels (or null); divisor: the stand-in's reduction
    // against the painted cell (0 for the cell itself). Takes the cell's pixel lock.
    static bool Pinta_Celda(TCeldaRaster_BASE* celda, const TRectIG& destino, const TRectIG& objetivo, TRectIG origen,
                            TParamsSubTDib& params, double completitud, const DString& estado, bool& salida_creada,
                            int32_t ancho_valido, int32_t alto_valido, const TMatriz3* transformacion, int divisor);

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

    TVisorOrvandalFormat_Cache* const fuente;
    TLevelRaster_BASE* const nivel;
    const int32_t columna;
    const int32_t fila;

    // Guards dib, the pictures, their states and the elevation range.
    mutable std::mutex pixeles;
    TDibIGformat dib;
    // The filter's pictures of dib: [0] the colour picture (request kind 1), [1] that of every other kind,
    // and their states (kDerivado...).
    std::unique_ptr<TDibIG> derivados[2];
    int32_t estado_derivados[2] = {kDerivadoNinguno, kDerivadoNinguno};
    bool derivados_caducados = false;
    // The per-request cell option the cell is wanted for, and the one its pixels were read for.
    std::atomic<char> opcion_pedida{' '};
    std::atomic<char> opcion_construida{' '};
    std::atomic<int64_t> memoria{0};
    std::atomic<bool> cargada{false};
    // The painting found the bitmap unusable (or read for other options) and asks for another read.
    std::atomic<bool> releer{false};
    int32_t altura_max = -1;
    int32_t altura_min = -1;
};

// One cached cell: a raster cell and its reading state. Created and owned by the cache entry; its bitmap is
// replaced under its own pixel lock. The queue flags and timings are guarded by the cache lock.
class TCeldaRaster_GENERAL : public TCeldaRaster_BASE {
public:
    TCeldaRaster_GENERAL(TVisorOrvandalFormat_Cache* fuente, TLevelRaster_BASE* nivel, int32_t columna, int32_t fila);
    ~TCeldaRaster_GENERAL() override;

    // Reads the cell now (disk tile cache first when the source allows it); true when loaded.
    bool Lee_Raster_2(TMonitorProc* monitor);
    // Completeness of a cell that is not loaded: 0.02 queued, the read's progress while read, 1.0 else.
    // Call under the cache lock.
    double Completitud(uint32_t ahora) const;
    // The status text, copied under the pixel lock.
    DString Estado() const;
    // Completeness (under the program cache's lock) and status text.
    void Estado_Celda(double& completitud, DString& texto) const override;
    // Queued or being read (under the program cache's lock).
    bool Ocupada() const override;

    TRectIG rect{0, 0, 0, 0}; // in full-resolution pixels
    // Guarded by pixeles.
    DString estado;
    std::atomic<int32_t> lecturas{0}; // reads done, for the diagnostics

    // Under the cache lock.
    bool encolada = false;
    bool flag_thread_ahora = false;
    uint32_t inicio_lectura = 0;
    int32_t tiempo_esperado = 0;
    // The cell's own reading thread (owned by the cache's thread list) while it waits to start or runs;
    // set before the cell is in the cache, cleared by the thread under the cache lock when it lets the
    // cell go. A cell with an own thread is never evicted or dropped.
    std::atomic<TThreadCacheCelda*> hilo_propio{nullptr};
};

// ---- Pixel texts
// The last cell a run of pixel queries of one level found, held in use so that the next pixel of the same
// cell skips the cache search. A frozen memo keeps its cell. One thread; release it (Libera or the
// destructor) before the level goes.
struct TMemoCeldaPixel {
    TBlockerCelda bloqueo;
    TCeldaRaster_GENERAL* celda = nullptr;
    int32_t serial = 0;
    bool congelada = false;
    void Libera() {
        bloqueo.Libera();
        celda = nullptr;
        serial = 0;
    }
};
// ---- End of pixel texts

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
    // target rectangle (of params.dib, or of params.dc: see TCeldaRaster_BASE::Pinta_Celda). False with
    // "TLevelRaster_BASE::Lee_Zona_Ex err1" in the status text for 1025 cells or more, or with an error
    // text when nothing was painted. The source's reported value goes back in params.valor_informado.
    // salidaCreada: params.dib is ready; when false the first painted cell makes it (the target's size,
    // white, in the cell's channel order).
    bool Lee_Zona_Ex(double x0, double x1, double y0, double y1, const TRectIG& destino, TParamsSubTDib& params,
                     bool salidaCreada = true);
    // Paints the cell (zona.columna, zona.fila) of the zone (a coarser cached cell when it is missing and
    // params allow substitutes); true when painted or outside the zone. Counts the cell.
    bool Pinta_Celda_Zona(TZonaPintado& zona, TParamsSubTDib& params);
    // The transform from the pixels of a cell whose origin is (x, y) level pixels to full-resolution pixels:
    // the origin added, then scaled by the level's scale times factor.
    TMatriz3 Matriz_Celda(double x, double y, double factor) const;
    // Its inverse for the cell's own origin (column and row times the source's steps), factor 1; false when
    // it cannot be inverted (an empty level).
    bool Matriz_Inversa_Celda(const TCeldaRaster_BASE& celda, TMatriz3& out) const;
    // ---- Pixel texts
    // The raw value of level pixel (x, y): the signed sample of a cell holding a 16-bit grid, else the
    // cell bitmap's pixel value; kSinValorPixel when the pixel is outside the level or its cell is not
    // loaded. The cell comes from memo when it holds this cell, else from the cache: created (and read or
    // queued) when leer is set or the caller counts no tries, else only when already cached. A loaded cell
    // found in the cache replaces the memo's unless the memo is frozen.
    int32_t GetPixelIndex(int32_t x, int32_t y, bool cuentaIntentos, bool leer, TMemoCeldaPixel* memo);
    // The description text of level pixel (x, y) (the signed sample of a 16-bit grid, else the cell
    // bitmap's text); empty when the pixel's cell is not loaded or the pixel is outside the level.
    DString Texto_Pixel(int32_t x, int32_t y);
    // ---- End of pixel texts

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
    // The lowest and highest elevation of the cells a zone of full-resolution pixels covers (read when not
    // cached), at the first level where it spans at most 4 cells; false when the zone is empty, still
    // spans more than 10 cells there, or no cell gives a range.
    bool Rango_Valores(const TRectIG& zona, int32_t& minimo, int32_t& maximo);
    const std::vector<std::unique_ptr<TLevelRaster_BASE>>& Niveles() const { return niveles; }
    const TStringNomFitx& Nombre() const { return nombre; }
    bool ModoDirecto() const override { return modo_directo; }
    // ---- Pixel texts
    // The text of full-resolution pixel (x, y) at the level the zoom (full-resolution pixels per shown
    // pixel) chooses.
    DString Texto_Pixel_Zoom(int x, int y, float zoom) override;
    // At the level params.nivel_texto_pixel names (the last one beyond it); below 0 as at zoom 0.
    DString Texto_Pixel_Params(int x, int y, TParamsSubTDib& params) override;
    // The level pixel texts at this zoom are read from: the integer base-2 logarithm of the zoom (0 for
    // a zoom of 1 or less), at most the last level; -1 without levels.
    int NivelTextoPixel(float zoom) const;
    // The raw value of full-resolution pixel (x, y) from the finest level that has it (as the levels'
    // GetPixelIndex answers it), or kSinValorPixel. zoom: full-resolution pixels per shown pixel; cells are
    // read (or queued) from the level where the zoom, halved at each level, falls below 2, and from there
    // at most 4 levels are tried. intentos (may be null) receives the levels tried there without a value;
    // given, the finer levels are searched only among cached cells. memo: the last cell, as the levels
    // keep it. In direct mode the wrapped source's value.
    int32_t GetPixelIndex(int x, int y, float zoom, int* intentos, TMemoCeldaPixel* memo);
    // ---- End of pixel texts

    const bool threaded;
    const float sesgo;
    const bool disco_cache;
    const bool recorte;
    // Above 0: each background cell read runs on a thread of its own, at most this many at once (and never
    // more than TCacheCeldas_GENERAL::kMaxHilosCelda); 0: the cache's one global reading thread reads.
    const int32_t hilos_celda;

private:
    bool LeeNivel(int nivel, const TRectIG& zona, const TRectIG& destino, TParamsSubTDib& params, bool salidaCreada);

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
    // Per-cell reading threads that run at once in the whole program, whatever the sources' limits.
    static constexpr int32_t kMaxHilosCelda = 10;
    // A cell whose own thread still waits after this long unpainted is not read (its thread ends at once);
    // at most kMaxCanceladasPorPasada of them in one start of waiting threads.
    static constexpr uint32_t kMsPendienteOlvidada = 10000;
    static constexpr int kMaxCanceladasPorPasada = 5;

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
    // The four neighbours of the cell (see TCacheCeldas_BASE::Vecinas): asked with Busca_o_Crea, so a
    // missing one is queued (or read at once for a source without a reading thread).
    void Vecinas(TCeldaRaster_BASE* celda, const TDibIG* vecinos[4], bool& pendientes,
                 TBlockerCelda bloqueos[4]) override;
    // A cell's completeness (TCeldaRaster_GENERAL::Completitud) and whether it is queued or being read,
    // under the cache lock.
    double CompletitudCelda(const TCeldaRaster_GENERAL& celda) const;
    bool CeldaOcupada(const TCeldaRaster_GENERAL& celda) const;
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
    // One background read: of the given cell (its own thread's read, which then lets the cell go), or of
    // the most recently painted queued cell without an own thread (false when there is none). False too
    // when the read threw.
    bool Lee_Raster_Thread(TCeldaRaster_GENERAL* celda, TMonitorProc* monitor);
    // Per-cell threads started and not yet ended.
    int32_t HilosCeldaEnMarcha() const { return hilos_en_marcha.load(); }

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
    friend class TThreadCacheCelda;
    TCeldaRaster_GENERAL* BuscaSinBloqueo(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna, bool toca);
    void Anade(std::unique_ptr<TCeldaRaster_GENERAL> celda, TLevelRaster_BASE* nivel);
    void TerminaLectura(TCeldaRaster_GENERAL* celda, uint32_t inicio);
    void Cancela(TCeldaRaster_GENERAL* celda);
    // Per-cell threads: a new (waiting) thread for the cell, set as its own thread and kept in the list;
    // joining and deleting the finished ones (not under the cache lock); starting a waiting thread within limite
    // running threads (below 0: in any case, for a cancelled thread that ends without reading), false when it was not
    // started; a thread that lets its cell go without reading it; a thread that ends, which starts the waiting ones;
    // and that start.
    TThreadCacheCelda* NuevoHiloCelda(TCeldaRaster_GENERAL* celda);
    void RecogeHilosAcabados();
    bool ArrancaHilo(TThreadCacheCelda* hilo_celda, int32_t limite);
    void SueltaCelda(TCeldaRaster_GENERAL* celda);
    void FinHiloCelda();
    void Arranca_Pendientes();
    // Cancels every per-cell thread, starts those that wait (so that they end) and joins them all.
    void ParaHilosCelda();

    std::vector<std::unique_ptr<TElemCeldaCache_GENERAL>> elementos;
    int32_t secuencia = 100;
    std::unique_ptr<TThreadCacheGlobal> hilo;
    // The per-cell threads, waiting, running or ended (under the lock), and those started and not ended.
    std::vector<std::unique_ptr<TThreadCacheCelda>> hilos_por_celda;
    std::atomic<int32_t> hilos_en_marcha{0};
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
