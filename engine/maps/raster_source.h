// What every cell-based raster source shares: the source base TVisorOrvandalFormat_BASE (cell size, steps
// and shifts, the bitmap filter and the colour-transparency filter, the cell cache it paints through), the
// level base TCapaDeCeldas_BASE with its 3D cell selection (raster levels and the vector map levels derive
// from it), the cell-use lock TBlockerCelda, and the cache base TCacheCeldas_BASE with its search for a
// coarser substitute of a missing cell. The file reader (raster_format.h), the cached reader and the raster
// cell cache (raster_cache.h) and the tiled sets (map_tiles.h) build on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/threads.h"
#include "graphics/bitmap_filter.h"
#include "graphics/large_bitmaps.h"
#include "graphics/matrix.h"

class TCacheCeldas_BASE;
class TCeldaRaster_BASE;
class TCeldaRaster_GENERAL;
class TLevelRaster_BASE;
class TMonitorProc;

// The transform a bitmap filter is handed with a cell (full-resolution image pixels to the cell's pixels).
class TMatrizTransformacion : public TMatriz3 {
public:
    TMatrizTransformacion() = default;
    explicit TMatrizTransformacion(const TMatriz3& m) : TMatriz3(m) {}
};

// A cell a cache hands out: its use count and the tick of its last use, both changed only under the
// global cell-use lock. A cell with a use count above 0 is never evicted or deleted.
struct TBlockedCell {
    int32_t blocked_use = 0;
    uint32_t ultimo_uso = 0;
};

// Holds one use of a cell for the length of a scope. One thread.
class TBlockerCelda {
public:
    TBlockerCelda() = default;
    TBlockerCelda(const TBlockerCelda&) = delete;
    TBlockerCelda& operator=(const TBlockerCelda&) = delete;
    ~TBlockerCelda() { Libera(); }

    // Counts one use and stamps the last use (warning 1211 when this holder already holds a cell).
    void Block(TBlockedCell* celda, bool toca = true);
    // Gives the use back (warning 1210 when the count is already 0).
    void Libera();
    TBlockedCell* Celda() const { return celda; }

private:
    TBlockedCell* celda = nullptr;
};

// The use count of a cell, read under the global cell-use lock.
int32_t UsosCelda(const TBlockedCell& celda);
// The last-use tick of a cell, read under the global cell-use lock.
uint32_t UltimoUsoCelda(const TBlockedCell& celda);

// A level of cells: the raster levels of a source and the levels of a vector map.
class TCapaDeCeldas_BASE {
public:
    // One cell chosen for a 3D paint and its distance from the eye, in cells.
    struct TCeldaPorPintar {
        int32_t columna = 0;
        int32_t fila = 0;
        float distancia = 0.0f;
    };

    virtual ~TCapaDeCeldas_BASE() = default;

    // The cells of columns c0..c1 and rows f0..f1 a 3D view sees: huella holds the eye and the four corners
    // of the visible ground (in cell units); a cell is kept when one of its corners lies on the inner side of
    // the edge from corner 4 to corner 1 and one on the inner side of the edge from corner 3 to corner 2
    // (signo 1 for raster levels, whose rows grow downwards; -1 for the vector map levels). out receives
    // the kept cells nearest first; the answer is how many to paint: min(kept, limite).
    int Celdas_Visibles_3D(int32_t c0, int32_t c1, int32_t f0, int32_t f1, std::vector<TCeldaPorPintar>& out,
                           const vector2D huella[5], int signo, int limite) const;
};

// Colour transparency and the map border of a source's cells: pixels of the colour (within the tolerance)
// become transparent; with a border polygon (full-resolution pixels; not owned), pixels outside it take
// the alpha given. Installed by TVisorOrvandalFormat_BASE::SetColorTransparente.
class TFiltroDibColorTransp : public TFiltroDib {
public:
    int32_t color = -1; // a TColorIG value (red in the low byte); -1 none
    int32_t tolerancia = 0;
    int32_t alfa_fuera = 0;
    const std::vector<vector2D>* borde = nullptr;

    bool NecesitaVecinos(int) override { return false; }
    bool UsaPoligono(int) override { return borde != nullptr; }
    // destino: a 32-bit copy of origen with the colour made transparent and the pixels outside the border
    // (mapped through transformacion, full-resolution pixels to the cell's) given alfa_fuera. False, destino
    // untouched, when there is nothing to do for this cell.
    bool Aplica(const TDibIG& origen, TDibIG& destino, const TDibIG* const* vecinos, double escala,
                TPaintParams* parametros, int peticion, const TMatrizTransformacion* transformacion) override;
    int BitsSalida(const TDibIG&) override { return 32; }
    bool SirveOriginal(int, int) override { return true; }
};

// What SetColorTransparente installs: the colour (-1 none), its tolerance, the border polygon in
// full-resolution pixels (null or empty: none; not owned, must outlive the source's use of it) and the
// alpha of the pixels outside it.
struct TParamsColorTransparente {
    int32_t color = -1;
    int32_t tolerancia = 0;
    const std::vector<vector2D>* borde = nullptr;
    int32_t alfa_fuera = 0;
};

// The base of the cell-based raster sources. One thread at a time, as any source.
class TVisorOrvandalFormat_BASE : public TVisorGrandesBitmaps {
public:
    TVisorOrvandalFormat_BASE();
    ~TVisorOrvandalFormat_BASE() override;

    int Bits_Per_Pixel() override { return GetBitsPerPixel(); }
    int GetBitsPerPixel() const { return bits; }
    // The bitmap filter every cell picture is made with (not owned; null: none).
    void SetFiltro(TFiltroDib* filter) { filtro = filter; }
    TFiltroDib* Filtro() const { return filtro; }
    // The cell cache this source paints through (null: none).
    virtual TCacheCeldas_BASE* CacheCeldas() const { return nullptr; }
    // Has the cell cache drop the filtered pictures of this source's cells, so that the next paint makes them
    // with the current filter and settings; nothing in direct mode or without a cache.
    virtual void Refresca_Celdas();
    // Zone reads go straight to a whole-image source (no cells).
    virtual bool ModoDirecto() const { return false; }
    // Installs, updates or removes (colour -1 and no border) the colour filter; it becomes the source's
    // filter. The cells' pictures are made again.
    void SetColorTransparente(const TParamsColorTransparente& params);
    TFiltroDibColorTransp* FiltroColor() const { return filtro_color.get(); }
    // The cell width and height (x, y); (0, 0) with fichero.
    virtual TPointIG GetCellSize(bool fichero);
    // The size of the full-resolution level in cells; (0, 0) here.
    virtual TPointIG GetCellGrid(bool primero);
    // Whether cells are clipped to the image's valid area.
    virtual bool ClipToImage() const { return false; }
    // Sets the cell steps and their shifts.
    void SetPasos(int32_t x, int32_t y);
    // The base-2 logarithms of the cell steps when both are powers of two of at least 2, else 0 for both.
    void Calcula_Shifts();
    // The cell column (row) of a level pixel: a shift when the steps are powers of two, else a division.
    int32_t ColumnaDe(int32_t x) const { return shift_x > 0 ? x >> shift_x : x / paso_x; }
    int32_t FilaDe(int32_t y) const { return shift_y > 0 ? y >> shift_y : y / paso_y; }
    // Has the cell cache queue again the cells that failed or asked for another read.
    void Reintenta_Celdas();
    // The zone-to-target ratio a level is chosen for: in 3D mode 2 the zoom factor times the 3D raster
    // quality; for a 2D view at most twice the image pixels per screen pixel at the centre of the view
    // (a tilted or warped view can make the zone's own ratio far coarser than what the eye sees there);
    // else ratio.
    float Ajusta_Ratio(float ratio, const TParamsSubTDib& params) const;

    TStringNomFitx nombre;
    int32_t bits = 0;
    int32_t ancho_celda = 64;
    int32_t alto_celda = 64;
    int32_t paso_x = 64;
    int32_t paso_y = 64;
    int32_t shift_x = 0;
    int32_t shift_y = 0;
    int32_t solape = 0;
    // A value a source's cell reads report to the zone read's caller (a plug-in source: the scale of the
    // zone it delivered). Written by the reading threads.
    std::atomic<double> valor_reportado{-1.0};
    // What the cell painting may do for this source: [0] show the error bitmap and the error picture in
    // place of a cell that cannot be shown (off for tiled sets; a plug-in says it), [1] blend a cell's
    // texture by its alpha in 3D, [2] shade 3D cells.
    bool opciones_pintor[3] = {true, true, true};

protected:
    std::unique_ptr<TFiltroDibColorTransp> filtro_color;
};

// The base of the cell caches (raster_cache.h gives the program's one). Lock order as in raster_cache.h:
// the cache lock, a cell's own lock, then the global cell-use lock.
class TCacheCeldas_BASE {
public:
    TCacheCeldas_BASE() = default;
    TCacheCeldas_BASE(const TCacheCeldas_BASE&) = delete;
    TCacheCeldas_BASE& operator=(const TCacheCeldas_BASE&) = delete;
    virtual ~TCacheCeldas_BASE() = default;

    // Drops every cell of the level.
    virtual void VaciaCapa(TLevelRaster_BASE* nivel, TMonitorProc* monitor) = 0;
    // Cancels the pending reads of the level's cells.
    virtual void Cancela_Capa(TLevelRaster_BASE*) {}
    // The cell, found or created, blocked in bloqueo; null outside the level.
    virtual TCeldaRaster_GENERAL* Busca_o_Crea(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna,
                                               TParamsSubTDib& params, TBlockerCelda& bloqueo) = 0;
    // The cached cell, blocked, or null; never reads.
    virtual TCeldaRaster_GENERAL* Busca(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna, TBlockerCelda& bloqueo,
                                        bool toca) = 0;
    // Discards the filtered pictures of the source's cells.
    virtual void Refresca_Fuente(const TVisorOrvandalFormat_BASE* fuente) = 0;
    // Queues again the cells that failed or asked for another read.
    virtual void Reencola_Fallidas() {}
    // The bitmaps of the four neighbours of a cell at its level (above, below, left, right: positions 0 to
    // 3), each found or created with fresh read parameters and blocked in its own holder of bloqueos;
    // vecinos[k] stays null for a neighbour that is not loaded, and pendientes is set when one of those is
    // still queued or being read. Call without holding any cell's pixel lock. Nothing here.
    virtual void Vecinas(TCeldaRaster_BASE* /*celda*/, const TDibIG* vecinos[4], bool& pendientes,
                         TBlockerCelda bloqueos[4]) {
        for (int k = 0; k < 4; ++k)
            vecinos[k] = nullptr;
        pendientes = false;
        (void)bloqueos;
    }

    // A cell of a coarser level that can stand in for the missing cell (fila, columna) of nivel, blocked in
    // bloqueo: the nearest cached one with pixels, each coarser level halving the row and column
    // (divisor: its reduction against nivel). When the caller lets the search choose (divisor below 1)
    // and none is cached, the cell three levels coarser (divisor 8) is asked of the cache with params
    // (read at once or queued as params say) and given when it has pixels. Null when none.
    TCeldaRaster_GENERAL* Busca_Sustituta(TLevelRaster_BASE* nivel, int32_t fila, int32_t columna,
                                          TParamsSubTDib* params, int& divisor, TBlockerCelda& bloqueo);

protected:
    mutable TCriticalSectionZVK lock;
};

// The picture shown for a cell that cannot be shown, shared by every source: made by the first source
// constructed (a 64 x 64 16-bit light grey, or the program's "symbols/internal/dib_error.png" when it can be
// read) and kept until the engine shuts down (BorraDibErrorRaster).
const TDibIG* DibErrorRaster();
void BorraDibErrorRaster();
