// Tiled raster sets: one large image stored as many ordinary image files, at one or more resolution
// levels, described by a small XML file ("*.rmapt", "*.rtile" or an "rtile" element of a map file).
// The image reader asks the raster maps for the source (map_plugins.cpp); the map object lists, names
// and locates its tile files through it (map.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "graphics/large_bitmaps.h"
#include "graphics/vector_math.h"
#include "maps/raster_source.h"

class TItemXML;
class TMonitorProc;

class TDibIGformat;

// One tile a level was asked for: its image (null when not opened or unreadable) and whether its file
// exists. Owned by the level's list of the four most recent requests.
struct TDibIGTileFitx {
    std::unique_ptr<TDibIGformat> imagen;
    int32_t columna = -1;
    int32_t fila = -1;
    bool existe = false;
    bool abrir = false;
    DString fichero;
    ~TDibIGTileFitx();
};

// One resolution level of a set: a grid of tile files named by a pattern. Owned by its set; its tile
// lookups and reads run under its own lock, so the cache's reading thread and the painting thread may
// share it.
class TRasterFileTiles {
public:
    // Tile records a level keeps.
    static constexpr size_t kMaxTilesAbiertos = 4;

    virtual ~TRasterFileTiles() = default;
    virtual void Vacia();

    // Reads the attributes of a "level" element; the pattern is resolved against the description's
    // folder. False, with the reason, when the pattern is not a usable tile-name pattern.
    bool Lee(const TItemXML& nivel, const TStringNomFitx& descripcion, DString& error);
    // Sizes the grid for a level of w x h pixels (a partial last column or row lies outside it).
    void Dimensiona(int w, int h);

    // The column and row of the tile holding a full-resolution point (shifted by the level number
    // unless sin_desplazar).
    void Celda_de_Punto(int x, int y, int& columna, int& fila, bool sin_desplazar) const;
    // False outside the grid; true when the level has no presence bits; else the presence bit.
    bool Existe_Tile(int columna, int fila) const;
    // The tile's file name; with comprobar, false when the tile does not exist by its presence bit or
    // its file is found nowhere (the name then becomes the file found, which may be under another map
    // folder).
    bool Nombre_Tile(DString& nombre, int columna, int fila, bool comprobar) const;
    // The column, row and rectangle (in this level's pixels) a tile file name stands for; false when
    // the name is not one of this level's tiles.
    bool Tile_de_Nombre(const char* nombre, int& columna, int& fila, TRectIGd& rect) const;
    // Looks for the file: wildcards give the first match; else the path itself, else the same name
    // in any sub-folder of its folder (depth first).
    static bool Busca_Fichero(TStringNomFitx& ruta);
    // Busca_Fichero, then the same relative path under each other configured map folder.
    static bool Busca_Fichero_Carpetas(TStringNomFitx& ruta);

    int32_t nivel = 0;
    int32_t ancho_fichero = 0; // pixels of one tile file ("filetilex", "filetiley")
    int32_t alto_fichero = 0;
    int32_t ancho_celda = 0; // cells of the cache ("tilex", "tiley")
    int32_t alto_celda = 0;
    int32_t columnas = 0;
    int32_t filas = 0;
    BitArray presencia;                   // "matrixEx": bit column + row x columns; no bits: every tile exists
    DString patron;                       // "filename" as written
    TStringNomFitx ruta_patron;           // the pattern resolved against the description's folder
    TStringNomFitx descripcion;           // the description file, which relative tile names are resolved against
    int32_t primero_x = 0, primero_y = 0; // "tx0", "ty0"
    int32_t paso_x = 0, paso_y = 0;       // "dtx", "dty"
    int32_t orden = 1;                    // 2: the pattern takes the row value first
    int32_t limite_ratio = 0;             // largest zone-to-destination ratio this level serves

    // The record of a tile, found or made (the oldest of four dropped); with abrir, null when the tile
    // does not exist or cannot be read (error: " " or the reason), and a failed tile is not tried again
    // while its record stays.
    TDibIGTileFitx* Abre_Tile(int columna, int fila, DString& error, TMonitorProc* monitor, bool abrir);
    // Reads a zone of this level (level pixels) from the tile holding its top-left corner.
    bool Lee_Zona(const TRectIG& zona, const TRectIG& destino, TParamsSubTDib& params);
    // Whether the tile at a full-resolution point exists, and its file name (with language text 306 of
    // "DezorOZI" before it when it does not).
    bool Tile_Existe_en_Punto(int x, int y);
    bool Texto_Tile(int x, int y, DString& texto);
    // Requests of tile files made so far (the reads of tile images).
    int32_t LecturasTiles() const { return lecturas_tiles; }

private:
    std::vector<std::unique_ptr<TDibIGTileFitx>> abiertos; // most recent first
    TCriticalSectionZVK lock;
    int32_t lecturas_tiles = 0;
};

// The source of a whole tiled set. Owned by the image that serves it (or the cache in front of it).
// Its level list is read once and not changed while the set is used.
class TRasterFileTilesMultLayer : public TVisorOrvandalFormat_BASE {
public:
    // Tile files listed from one folder walk at most.
    static constexpr int kMaxFicherosLista = 500;
    // The error of a description whose first level is not level 0.
    static constexpr const char* kErrorNivel0 = "Error in nlevel 0";

    TRasterFileTilesMultLayer();
    ~TRasterFileTilesMultLayer() override;

    void Cierra() override;
    // Reads the description file (true at once when levels are read already).
    bool Abre(const TStringNomFitx& name, DString& error, int flag, const char* options,
              TMonitorProc* monitor) override;
    int Bits_Per_Pixel() override { return 16; }
    int GetNumLevels() override { return niveles.Count(); }
    // The cells the cache cuts the set into: the first level's "tilex" and "tiley" (its tile file size
    // when they are not given).
    bool GetPaginacion(TPaginacionRaster& out) override;
    // A set is never loaded whole.
    bool CabeEnMemoria() override { return false; }
    // Without levels (0, 0); with fichero the tile file size, else the cell size.
    TPointIG GetCellSize(bool fichero) override;
    // Without levels (0, 0); with primero the first level's columns and rows, else the cells across the
    // set: columns x (tile file width / cell width), rows x (tile file height / cell height).
    TPointIG GetCellGrid(bool primero) override;
    // Reads a zone from the level that suits its reduction.
    bool Lee_Zona_Ex(const TRectIG& source, const TRectIG& destination, TParamsSubTDib& params) override;
    // The level number of the first level whose tile at the point exists; 0 when none.
    int Nivel_con_Tile(int x, int y);
    // The first level's tile text at the point; false without levels.
    bool Texto_Tile(int x, int y, DString& texto);

    // Reads a description node; fichero is the description's own name (patterns are relative to it).
    bool Lee(const TItemXML& raiz, const TStringNomFitx& fichero, DString& error);
    // The first level (in file order) that parses the name gives column, row and the tile's rectangle
    // in full-resolution pixels.
    bool Tile_de_Nombre(const char* nombre, int& columna, int& fila, TRectIGd& rect) const;
    // The first level's name pattern as written.
    DString Patron_Nivel0() const;
    // The file name of the tile holding a full-resolution point at a level position.
    bool Nombre_Tile(int x, int y, int posicion, DString& nombre, bool comprobar, int& columna, int& fila) const;
    // Lists the tile files present, sorted: the first level's folder (at most kMaxFicherosLista names)
    // and the same relative folder under every other map folder; full paths, or names without
    // extension. False when the monitor stopped the walk.
    bool Lista_Ficheros(std::vector<DString>& lista, bool rutas_completas, TMonitorProc* monitor) const;

    int32_t ancho_fichero = 0, alto_fichero = 0;
    int32_t columnas = 0, filas = 0;
    VectorP<TRasterFileTiles> niveles{2, 2, true};
    int32_t capa_preferente = 3;
};
