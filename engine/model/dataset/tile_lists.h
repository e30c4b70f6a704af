// TManagerTileList and TManagerTile: the tile files of a tiled raster map that are present on the
// device, as children of the map in the data tree, and the drawing of the map's tiling grid and present
// tiles over the map while the display of map file tiles is on. The map makes its list on first need and
// reaches it through its paint; the list sees the map's tiling through TDescripcionTiles, which the map
// implements over its tiled raster set (maps/map.h).
#pragma once

#include <vector>

#include "base/dstring.h"
#include "graphics/matrix.h"
#include "model/elements/element.h"

class IDC;
class TManagerTileList;

// The tiled-raster description of a map, as the tile list reads it: levels of tile matrices whose tiles
// are files; the operations bear the names of the tiled raster set's that answer them. Owned by the map;
// read on the user-interface thread.
class TDescripcionTiles {
public:
    struct TNivel {
        int ancho_tile = 0; // pixels
        int alto_tile = 0;
        bool matriz = false; // the level has a tile matrix
    };

    virtual ~TDescripcionTiles() = default;
    virtual int NumNiveles() const = 0;
    // Level n; a level of zero-sized tiles when there is no such level.
    virtual TNivel Nivel(int n) const = 0;
    // Whether the matrix of level n holds the tile.
    virtual bool Existe_Tile(int n, int columna, int fila) const = 0;
    // The column and row under a position in pixels of level n (they may lie outside the matrix).
    virtual void Celda_de_Punto(int n, double x, double y, int& columna, int& fila) const = 0;
    // The column, row and rectangle (in pixels of the map image) of the tile a file name stands for, at
    // the first level whose naming rule reads it; false when the name is not a tile.
    virtual bool Tile_de_Nombre(const char* nombre, int& columna, int& fila, TRectIGd& rect) const = 0;
    // The rectangle of a tile of level 0 in pixels of the map image.
    virtual TRectIGd RectTile(int columna, int fila) const = 0;
    // The size of the map image in pixels.
    virtual void TamanyoImagen(int& ancho, int& alto) const = 0;
    // The map's conversion of a rectangle of the map image into geography, added to the rectangle;
    // false when it cannot convert.
    virtual bool Incrementa_Rect_Geo(const TRectIGd& rect, TRectCoord& geo) const = 0;
    // The tile files present on the device: the map's level-0 folder, then the same relative folder
    // under each other configured map folder.
    virtual void Lista_Ficheros(std::vector<DString>& nombres, TMonitorProc* monitor) const = 0;
};

// One present tile file, owned by its tile list (its parent).
class TManagerTile : public TElementoGPS {
public:
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(54);
    static constexpr int kIcono = 2;

    TManagerTile(TManagerTileList* lista, const char* nombre);

    // Fills the tile over the map at alpha 102 with its name and the label when it is large enough;
    // nothing when the name is not a tile, the tile lies off the drawing area or is drawn larger than
    // 5000 times the context's scale.
    void Pinta_Contorno(IDC& dc, const TMatriz3& transformacion, TColorIG color, const char* etiqueta) const;

    bool CanShowCloseX() const override { return false; }
    bool Incre_Extremos(TRectCoord& rect) override;
    float GetScaleMPixZooms() const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    TManagerTileList* lista; // the parent, not owned
};

// The present tiles of one map. Owned by the map; user-interface thread.
class TManagerTileList : public TElementoGPS {
public:
    static constexpr TTipoObjetoGPS kTipo = OBJ_LISTA_TILES;
    // Language texts {H173} (the list's name), {H927} (reading the tiles) and {H1240} (the tiles' label).
    static constexpr int kTextoNombre = 173;
    static constexpr int kTextoLeyendo = 927;
    static constexpr int kTextoEtiqueta = 1240;
    // Tiles narrower or lower than this are not drawn.
    static constexpr int kLadoMinimo = 256;
    // Beyond this many tiles in view only every eighth column and row is outlined, in blocks.
    static constexpr int kMaxTilesVisibles = 5999;
    static constexpr int kBloqueDenso = 8;

    // The map's tiling (not owned) and scale value.
    TManagerTileList(TElementoGPS* mapa, const TDescripcionTiles* tiling, float escala);
    ~TManagerTileList() override;

    // Reads the tile entries once (the monitor may be null).
    void Carga_Tiles(TMonitorProc* monitor);
    // Paints the tiling grid of level 0 and the present tiles. transformacion maps pixels of the map
    // image onto the drawing area; with rejilla and no tile matrix, the plain grid is drawn.
    void Pinta(IDC& dc, const TMatriz3& transformacion, bool rejilla);

    // Forgets the tiling: the list paints and reads nothing afterwards.
    void Vacia() override;
    bool CanDoObtenHijos_Adv_Delayed() override { return !cargado; }
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return 1; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;

    const TDescripcionTiles* tiling; // not owned; null once emptied
    float escala;
    TElementoGPS* mapa; // not owned
    VectorP<TManagerTile> tiles{50, 50, true};
    bool cargado = false;
    bool denso = false; // the last paint found more than kMaxTilesVisibles tiles in view
};
