// TChartBase and TMapa: one map as the rest of the engine sees it, a data element holding the file it
// came from, its image, the geometry between the image's pixels and the map's projection, its tile list
// and its layer set. Made by the set of loaded maps, the map index and the relief layers; painted by
// the viewer. So far the map owns what its tile list and its layer files need: loading a tiled image,
// the tile list with its paint, the pixel-to-geography conversion, and the layer blocks it reads.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/time_values.h"
#include "geodesy/projection.h"
#include "graphics/matrix.h"
#include "model/elements/element.h"
#include "model/dataset/tile_lists.h"

class IDC;
class TCapasPolilineasMain;
class TDibIGformat;
class TFicheroZVK;
class TItemXML;
class TMonitorProc;
class TRasterFileTilesMultLayer;

// The base of charts: file names, image size, datum, projection and the two matrices between projected
// coordinates and pixels. Owned by its parent element; used on the user-interface thread (or the thread
// of a slow process that loads it).
class TChartBase : public TElementoGPS {
public:
    explicit TChartBase(TElementoGPS* padre);
    ~TChartBase() override;

    TStringNomFitx fichero_bitmap;    // "Bitmap"; may be relative to the map file's folder
    TStringNomFitx fichero_vectorial; // "VectorMap"
    int32_t ancho = -1;               // image size in pixels; -1 not known
    int32_t alto = -1;
    int32_t datum = 0; // of the calibration coordinates; -1 the configured datum
    TProyeccion proyeccion;
    double offset_x = 0.0; // added to the projected coordinates before fitting
    double offset_y = 0.0;
    TMatriz3 matriz;                             // projected coordinates -> pixels (y up)
    TMatriz3 matriz_inversa;                     // pixels (y up) -> projected coordinates
    std::unique_ptr<TItemXML> descripcion_tiles; // "<BitmapData>": the XML description of a tiled image
    DString texto_tiles;                         // the same as text, parsed into descripcion_tiles at the next load
};

// A map. Owned by the set of loaded maps (or whoever made it); user-interface thread, or the thread of
// a slow process that loads it under the element's block.
class TMapa : public TChartBase {
public:
    // The map's layer-style file and the name looked for when a map has none of its own.
    static constexpr const char* kExtensionEstilos = "qlay";
    static constexpr const char* kEstilosDefecto = "default.qlay";
    // The answer of a load that would need a plain raster image opened.
    static constexpr const char* kSinImagenRaster = "Raster images of maps cannot be opened yet: ";

    explicit TMapa(TElementoGPS* padre = nullptr);
    ~TMapa() override;

    // ---- Element operations
    bool IsFile() const override { return true; }
    // The tile list (made when first needed) when the map has one.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;

    // ---- Contents
    // Loads the contents of an opened map: a tiled image from its description. A map that needs its
    // plain bitmap file or a vector map opened fails with the reason (those readers are still to come).
    // options: "/noimage" (nothing loaded), "/forceReload", "/novisible", and the image reader's options.
    virtual bool Carga_Datos(DString& error, bool abrir, TMonitorProc* monitor, const char* opciones);
    // Drops the image in use (destroyed when it is not the image itself).
    void Suelta_Imagen_Uso();
    // The tile list forgets its tiling, then the image in use and the image are destroyed.
    void Suelta_Imagen();
    TDibIGformat* Imagen() const { return imagen.get(); }

    // ---- Tiles
    // The tiled raster set behind the image; null when the image is not a tiled one.
    TRasterFileTilesMultLayer* Fuente_Tiles() const;
    // The tiling the tile list sees: the map's own description of its tiled set; null without one.
    const TDescripcionTiles* Nombre_TileList() const;
    // The map's tile list: made on first need when the image is tiled; null otherwise. An existing list
    // is pointed at the image's current tiling (which may be none).
    TManagerTileList* GetTileList();
    TManagerTileList* TileList() const { return tile_list.get(); }
    // The last step of painting the map: outside 3D mode, while [Mapa] Draw_Map_File_Tiles or the
    // map's painting option is on, the tile list draws its grid with the map's pixel -> screen matrix;
    // the plain grid when the map's projection is the view's.
    void Pinta_Tiles(IDC& dc, const TMatriz3& pixel_a_pantalla, bool misma_proyeccion, bool modo_3d);

    // ---- Geometry
    // (x, -y) through the inverse matrix.
    bool Pixel_A_Proyectado(double x, double y, double xy[2]) const;
    // A pixel rectangle as the geographic rectangle of its two corners, added to geo.
    bool Rect_Pixel_A_Coord(const TRectIGd& pixeles, TRectCoord& geo) const;
    // Pixels per metre: from "MapScale" when above 0.01, else the value cached by the calibration, else 1.
    float Calcula_PixelsPorMetro(int modo) const;
    float MetrosPorPixel() const;

    // ---- Layers
    // The map's layer set, made empty on first need; owned by the map unless it is shared through the
    // engine's list of layer files.
    TCapasPolilineasMain* Capas();
    // Reads the text layer block of a map definition file (the lines after "<Layers>" up to "</Layers>").
    bool Lee_Bloque_Capas(TFicheroZVK& f);
    // The layer-style file: the map file with the extension "qlay", else "default.qlay" in the map's
    // folder, else in the program's folder; empty when none exists.
    TStringNomFitx Fichero_Estilos() const;
    // Reads the layer-style file into the layer set; true when there is none. False with the reason.
    bool Lee_Estilos(DString& error);
    // Reads an embedded binary layer block at the stream's position, sharing the layer file it names
    // with the other maps that name it.
    bool Lee_Bloque_Capas_Compartido(TFicheroZVK& f, DString& error, const char* pack_iconos, TMonitorProc* monitor);

    // ---- Fields
    std::unique_ptr<TDibIGformat> imagen;
    TDibIGformat* imagen_uso = nullptr; // owned unless it is the image
    TTempsUTC tiempo_contenidos;        // when the contents were last loaded
    uint8_t opcion_pintado = 0;         // draws the tile grid whatever the setting says
    float pixeles_por_metro = -1.0f;    // cached resolution; negative not computed
    float escala_mapa = -1.0f;          // metres per pixel from "MapScale"; used above 0.01
    std::unique_ptr<TManagerTileList> tile_list;

private:
    class TTilingMapa;
    // Lets the layer set go: released from the shared list, or deleted when the map owns it alone.
    void Suelta_Capas();

    std::unique_ptr<TTilingMapa> tiling_;
    TCapasPolilineasMain* capas_ = nullptr;
};
