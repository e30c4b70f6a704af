// TChartBase and TMapa: one map as the rest of the engine sees it, a data element holding the file it
// came from, its image, its calibration (control points, projection, datum and the matrices between
// projected coordinates and pixels), its borders, child maps and layers, its tile list and its layer
// set. Made by the set of loaded maps, the map index and the relief layers; painted by the viewer.
//
// Files: map.cpp (construction, tiles, layer blocks), map_open.cpp (opening by kind, loading the
// contents, saving, child maps), map_calibration.cpp (fitting, conversions, resolution, borders),
// map_imp.cpp (IMP files, text and binary), map_ozi.cpp (OziExplorer .MAP files), map_geometry.cpp
// (kind, extent, names, field values and the other element operations).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/time_values.h"
#include "geodesy/projection.h"
#include "graphics/matrix.h"
#include "model/elements/element.h"
#include "model/elements/polyline.h"
#include "model/dataset/geocode_results.h"
#include "model/dataset/tile_lists.h"

class IDC;
class TBalizasBase;
class TCampos;
class TCamposXML;
class TCapasPolilineasMain;
class TDibIGformat;
class TFicheroZVK;
class TItemXML;
class TMonitorProc;
class TRasterFileTilesMultLayer;
class TMapa;

// One control point of a calibration: a pixel of the image tied to a point on the earth. Owned by the
// map's calibration vector.
struct TPuntoCalibracion {
    float pixel_x = -1.0f; // column
    float pixel_y = -1.0f; // row, counted downwards
    TPuntoCoordE coord;    // x 200 (unset), geographic
    double proy_x = -1.0;  // in the map's projection: computed, or read as it stands (coordinates mode 1)
    double proy_y = -1.0;
    int32_t en_uso = 1; // 0: ignored

    // In use, and neither pixel coordinate below -0.5.
    bool Usable() const { return en_uso != 0 && pixel_x >= -0.5f && pixel_y >= -0.5f; }
};

// The map object under a screen point, as TMapaVectorialBase::ElementoCercano writes it and the vector
// map's info text and highlight read it. Filled by the caller's hit test; plain data.
struct TSeleccionMapaVectorial {
    uint8_t puntos = 1;     // point objects are wanted
    int32_t palabra_a = -1; // level position in the low byte, object index from bit 8
    int32_t palabra_b = -1; // row in the high 16 bits, column in the low 16 bits
    int32_t distancia = -1; // to the object, screen units

    int32_t Nivel() const { return int32_t(int8_t(palabra_a & 0xFF)); }
    int32_t Objeto() const { return palabra_a >> 8; }
    int32_t Fila() const { return palabra_b >> 16; }
    int32_t Columna() const { return int32_t(int16_t(palabra_b & 0xFFFF)); }
};

// Progress of a POI search around a point: the cells to visit, those visited and a cancel flag the
// search page may set from its thread.
struct TProgresoBusquedaPOIs {
    int64_t total = 0;
    int64_t visitadas = 0;
    std::atomic<bool> cancelada{false};
};

// The vector map that draws a map. Its reader lives above the raster maps (engine/vectormaps), which
// registers the maker TMapa::Crea_Vectorial uses (RegistraCreadorMapaVectorial); until then no vector map
// file opens ("Format not supported: "). Owned by its map.
class TMapaVectorialBase : public TElementoGPS {
public:
    explicit TMapaVectorialBase(TElementoGPS* padre) : TElementoGPS(OBJ_MAPA_VECTORIAL, padre) {}
    // Opens the file with the map's projection and datum, filling the map's coordinate border.
    virtual bool Abre(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, TPolilineaCoords& borde,
                      const TProyeccion* proyeccion) = 0;
    virtual float MetrosPorPixel() const = 0;
    virtual int32_t Tipo() const = 0;
    virtual int32_t Datum() const = 0;
    virtual bool AceptaCualquierDatum() const { return false; }
    virtual float MaxZoom() const { return -1.0f; }
    virtual bool TieneRedUtilizable() const { return false; }
    // Paints the map into the view (pass value, level in/out: above 0 the level to start at; negative
    // asks for the chosen level's complement back); false when no level painted.
    virtual bool Pinta_Mapa(IDCcoord& /*dc*/, int /*pasada*/, int& /*nivel*/) { return false; }
    // The countries the map serves: names, second names (empty when the map has none) and the two keys
    // of its header; false when it names none.
    virtual bool ListaPaises(std::vector<DString>& /*nombres*/, std::vector<DString>& /*nombres2*/,
                             int32_t /*claves*/[2]) const {
        return false;
    }
    // The map fills the view with its own background colour (nothing under it shows).
    virtual bool PintaFondoPropio() const { return false; }
    // Reads a "qlay" style file into the map's layers; false with the error text.
    virtual bool Carga_Estilos(const TStringNomFitx& /*fichero*/, DString& error) {
        error = "Format not supported";
        return false;
    }

    // ---- Searches over the map's own cells (the fast vector map answers them; the rest find nothing)
    // POIs of a layer (or layer group) around a point, nearest first, at most 50; results in the code
    // page of the text. Without a monitor the search cannot be cancelled.
    virtual void BuscaPOIsCerca(const TPuntoCoord& /*punto*/, int32_t /*capa*/, const DString& /*texto*/,
                                VectorP<TGeoCode>& /*resultados*/, std::vector<TElementoGPS*>* /*elementos*/,
                                TProgresoBusquedaPOIs* /*progreso*/) {}
    // The object nearest to a point among the cached cells of the level fitting the view scale; writes
    // the selection, which stays as it was when nothing is found.
    virtual void ElementoCercano(const TPuntoCoord& /*punto*/, TSeleccionMapaVectorial& /*seleccion*/, double /*radio*/,
                                 float /*escala_vista*/) {}
    // The road (or POI, or area) at a point: street, link, speed limit, direction, address. Flags: 4 a
    // point object, 8 a named POI of the result's category, 16 the address (or the area) there.
    virtual bool GeoCodeEnPunto(const TPuntoCoord& /*punto*/, double /*radio*/, TGeoCode& /*resultado*/, int /*flags*/,
                                float /*escala_capas*/, double /*rumbo*/) {
        return false;
    }
    // The address search of the map's index after its country check; false when the map does not cover
    // the query's country or has no index.
    virtual bool BuscaGeoCodes(TGeoCode& /*query*/, VectorP<TGeoCode>& /*resultados*/, int /*flags*/, int /*maximo*/,
                               DString& /*texto*/, const TPuntoCoord& /*referencia*/) {
        return false;
    }
    // The number of matches the last BuscaGeoCodes found (it may exceed the results listed).
    int32_t cuenta_busqueda = 0;
    // The road network's attribute of the road at a point; false when there is no such road or link.
    virtual bool DatosRedEnPunto(const TPuntoCoord& /*punto*/, int32_t& /*atributo*/) { return false; }
    // Bytes the map holds besides its cells (which the cell cache counts): its road networks, its address
    // index, its levels and itself.
    virtual int64_t MemoriaUsadaMapa() { return 0; }
};
// Makes the vector map for a map whose vector map file is "mpvf" or "vmap"; null when it cannot.
using TCreadorMapaVectorial = TMapaVectorialBase* (*)(TMapa* mapa);
void RegistraCreadorMapaVectorial(TCreadorMapaVectorial creador);

// The base of charts: file names, image size, datum, calibration points, projection, borders and the
// two matrices between projected coordinates and pixels. Owned by its parent element; used on the
// user-interface thread (or the thread of a slow process that loads it).
class TChartBase : public TElementoGPS {
public:
    explicit TChartBase(TElementoGPS* padre);
    ~TChartBase() override;

protected:
    // For the kinds of map with an element type of their own (relief layers).
    TChartBase(TElementoGPS* padre, TTipoObjetoGPS tipo);

public:
    // Computes the type word when it is 0.
    virtual void Calcula_Tipo() {}

    TStringNomFitx fichero_bitmap;    // "Bitmap"; may be relative to the map file's folder
    TStringNomFitx fichero_vectorial; // "VectorMap"
    int32_t ancho = -1;               // image size in pixels; -1 not known
    int32_t alto = -1;
    int32_t datum = 0; // of the calibration coordinates; -1 the configured datum
    std::vector<TPuntoCalibracion> puntos;
    TProyeccion proyeccion;
    std::unique_ptr<TProyeccion> proyeccion_vista; // "ProjectionToView"
    TPolilineaCoords borde_coords;                 // useful area in geographic points ("MainPolygonCoords")
    std::vector<vector2D> borde_pixels;            // the same in image pixels ("MainPolygonBitmap")
    uint8_t borde_dentro = 0;                      // a pixel-border vertex lies inside the image
    int32_t bits_por_pixel = 0;
    int32_t tipo_transformacion = 0; // 0 similarity from two points, 1 separate scales, 2 projective from four
    double offset_x = 0.0;           // added to the projected coordinates before fitting
    double offset_y = 0.0;
    uint8_t bandera_vectorial = 0;
    int32_t modo_coordenadas = 0; // 1: the points carry projected coordinates of the map's own projection
    int32_t tipo = 0;             // kind bits (TMapa::kTipo*)
    TTempsUTC tiempo_fichero;
    int32_t memoria_uso = -1;
    uint8_t remoto = 0;
    TMatriz3 matriz;         // projected coordinates -> pixels (y up)
    TMatriz3 matriz_inversa; // pixels (y up) -> projected coordinates
    double error_medio = 0.0;
    uint8_t es_mundo = 0;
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
    // Bits of the type word.
    static constexpr int32_t kTipoRaster = 2;
    static constexpr int32_t kTipoVectorial = 4;
    static constexpr int32_t kTipoImagen = 8;
    static constexpr int32_t kTipoRemoto = 0x40;
    static constexpr int32_t kTipoRedRutas = 0x200;
    static constexpr int32_t kTipoDirecciones = 1024; // the whole word: a plug-in map with address data ("NV2")
    static constexpr int32_t kTipoCualquiera = 0xFFFF;
    // The forced level of a map that has none.
    static constexpr int32_t kSinNivel = -9999;
    // Nesting of sub-maps and HiperMap layers read from one file.
    static constexpr int kProfundidadMaxima = 16;
    // Texts of the system.
    static constexpr const char* kErrorMatriz = "Error creating transformation matrix for this map";
    static constexpr const char* kSinFormato = "Format not supported: ";
    static constexpr const char* kErrorGuardarTiles = "Cannot saev maps with Tiled XML structure";

    // The child maps and the other layers of a map, made on first use.
    struct THijos {
        std::vector<std::unique_ptr<TElementoGPS>> mapas; // TMapa and TRelieve
        std::vector<std::unique_ptr<TElementoGPS>> capas; // tracks, waypoint files, photo folders
    };

    explicit TMapa(TElementoGPS* padre = nullptr);
    ~TMapa() override;

protected:
    TMapa(TElementoGPS* padre, TTipoObjetoGPS tipo);

public:
    // ---- Opening and saving (map_open.cpp)
    bool LeeEx(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, bool solo_cabecera,
               const char* opciones) override;
    bool Lee(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) override;
    // Saves as a sectioned IMP file; a map with a vector map is not saved (false, error untouched).
    bool GravateComo(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor,
                     const char* opciones) override;
    bool Guarda_Como(const TStringNomFitx& fichero, DString& error);
    // Loads the contents of an opened map: its child maps, its tiled image, its raster image or its
    // vector map. options: "/noimage" (nothing loaded), "/forceReload", "/novisible", and the image
    // reader's options.
    virtual bool Carga_Datos(DString& error, bool abrir, TMonitorProc* monitor, const char* opciones);
    bool LeeImagen(bool recarga, DString& error, TMonitorProc* monitor, const char* opciones) override;
    bool Recarga(DString& error);
    // Opens the raster image of the bitmap file.
    bool Abre_Imagen(DString& error, bool ejecutar, TMonitorProc* monitor, const char* opciones);
    // Readies an opened image for painting by cells: cut into cells when a transparent colour or a border
    // inside the image asks for it (false when it cannot be), the cell source's colour filter set from the
    // transparent colour, its tolerance and that border; then Calcula_Transparencia.
    bool Prepara_Celdas(TMonitorProc* monitor);
    // The needs-transparency byte: opacity below 255, a transparent colour, or an image of 32 bits.
    void Calcula_Transparencia();
    bool Abre_Vectorial(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    TMapaVectorialBase* Crea_Vectorial();
    // Reads the style file of the opened vector map ("qlay" beside it, or "default.qlay"), when one exists.
    void Carga_Estilos_Vectorial(const TStringNomFitx& fichero);
    // Back to an empty map that keeps its settings.
    void Reinicia();
    // Adds one HiperMap layer read from a file; false (and nothing added) when it cannot be made or read.
    bool Anyade_Capa(const TStringNomFitx& fichero, bool solo_cabecera, const char* opciones, DString& error);
    bool Abre_HMAP(const TStringNomFitx& carpeta, DString& error);
    // Reads the map's projection from its companion file ("prj" beside it, else "default.prj").
    bool Lee_PRJ(const TStringNomFitx& fichero, DString& error);

    // ---- IMP files (map_imp.cpp)
    // A map of the program's own raster format: its calibration is the IMP text of the file's extra
    // data, its picture the file itself.
    bool Lee_RMAP(const TStringNomFitx& fichero, DString& error, bool solo_cabecera, const char* opciones);
    bool Lee_IMP(const TStringNomFitx& fichero, DString& error, bool solo_cabecera, const char* opciones);
    bool Lee_IMP2(const TStringNomFitx& fichero, TFicheroZVK& f, DString& error, bool& proyeccion_usable,
                  bool solo_cabecera, const char* opciones);
    bool Escribe_IMP(TFicheroZVK& f, DString& error);
    bool Guarda_IMP(const TStringNomFitx& fichero, DString& error);
    // The binary map record of the map index; always written as version kVersionBinario.
    static constexpr int32_t kVersionBinario = 13;
    bool Guarda_IMP_Binario(TFicheroZVK& f, int32_t version = kVersionBinario);
    bool Lee_IMP_Binario(TFicheroZVK& f, DString& error);
    bool Lee_Capas_HiperMap(const TItemXML& elemento, bool solo_cabecera, const char* opciones, DString& error);

    // ---- OziExplorer map files (map_ozi.cpp)
    bool Lee_OziMap(const TStringNomFitx& fichero, DString& error);

    // ---- Address query through the map's format plug-in (map_plugin_queries.cpp)
    // Asks the plug-in of a map file for its data at a point (degrees, radius as the caller's point
    // carries it) as waypoints into resultado; read mode 0 empties resultado first and, for the point
    // asked last (one program-wide point), answers true at once while resultado holds something.
    static bool InfoDireccion_PlugIn(const TStringNomFitx& fichero, double lon, double lat, float radio,
                                     TBalizasBase& resultado, int32_t modo, DString& error);

    // ---- Calibration (map_calibration.cpp)
    bool Verifica_Calibracion(DString& error);
    bool Calcula_Matriz();
    bool Finaliza_Calibracion(DString& error);
    bool Error_Medio(DString& error);
    // Geographic point (in datum_punto, -1 the configured datum) to pixel.
    bool Coord_A_Pixel(const TPuntoCoordE& punto, double pixel[2], int datum_punto) const;
    bool Proyectado_A_Pixel(double x, double y, double pixel[2]) const;
    // Pixel to geographic point in datum_deseado (-1 the configured datum).
    bool Pixel_A_Coord(double x, double y, TPuntoCoordE& punto, int datum_deseado) const;
    // (x, -y) through the inverse matrix.
    bool Pixel_A_Proyectado(double x, double y, double xy[2]) const;
    // A pixel rectangle as the geographic rectangle of its two corners, added to geo.
    bool Rect_Pixel_A_Coord(const TRectIGd& pixeles, TRectCoord& geo) const;
    // Pixels per metre: "MapScale" above 0.01, the vector map's, the cached value, or computed.
    float Calcula_PixelsPorMetro(int modo);
    float MetrosPorPixel();
    float Resolucion();
    bool Calibra_Rectangulo(const TPuntoCoordE& esquina0, const TPuntoCoordE& esquina1, int w, int h,
                            const TProyeccion* proyeccion_dada);
    void Borde_Por_Defecto();
    void Borde_Coords_Desde_Pixels();
    void Borde_Pixels_Desde_Coords();

    // ---- Geometry and element operations (map_geometry.cpp)
    void Calcula_Tipo() override;
    bool EsDeTipo1(int32_t k) const;
    bool EsDeTipo(const std::vector<int32_t>& kinds) const;
    bool Esquinas(TPuntoCoordE esquinas[4]) const;
    bool Puntos_Medios(TPuntoCoordE puntos_medios[4]) const;
    bool Es_Mundo();
    // The bitmap file as it is opened: a web address as it is, an absolute path that exists, else the
    // file name in the map file's folder.
    bool Ruta_Bitmap(TStringNomFitx& ruta) const;
    bool Ruta_Relativa(const TStringNomFitx& ruta, TStringNomFitx& salida) const;
    // Whether a geographic point (configured datum) lies on the map.
    virtual bool Cubre_Punto(const TPuntoCoord& punto, int flags);
    bool Incre_Extremos(TRectCoord& rect) override;
    bool GetProyeccion(TProyeccion& p) override;
    void Nom__Elemento(DString& texto) const override;
    bool Es_Vacio() const override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;

    // ---- Property page (map_fields.cpp)
    // A map with its own property definitions (the "<Properties>" section of its IMP text) answers with
    // their fields; otherwise name and description, the tile list when the image is tiled, the groups general,
    // vector map (or image), display and, without a vector map, transparency, and whether it is the current
    // map. Nothing for a blank map.
    void Obten_Campos_Props(TCampos& campos) override;
    // The fields of the groups above and of the technical group; true for those.
    bool AnyadeSubCampos(TCampos& campos, TEnumCampo campo) override;
    // The vector map decides for its own fields; the groups, opacity, level, visibility and the tile list are
    // editable; nothing else.
    int Campo_Global_Editable(TEnumCampo campo) const override;
    // An image read from a web address (not a tiled set): its reload time is shown.
    bool Es_Imagen_Web() const;
    // Bytes the whole image takes when loaded: 0 for an empty map; the memory-use value when it is set;
    // else width x height x bits / 8, nothing for images read by cells (their cells live in the cell cache).
    int64_t Memoria_Imagen() const;
    // Bytes the map holds: the object with its calibration and borders, the image (and the image in use when
    // it is another), and the vector map. entero: a map without an image counts the image it would load, or
    // its vector map alone.
    int64_t Memoria_Usada(bool entero);
    bool Saca_Hijo(TElementoGPS* hijo) override;
    bool Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) override;
    bool TieneImagen() const;
    bool Tiene_Vectorial() const { return vectorial != nullptr; }
    int NumHijos() const { return hijos ? int(hijos->mapas.size()) : 0; }
    TMapa* Hijo(int i) const;

    // ---- Element operations
    bool IsFile() const override { return true; }
    // A map is loaded and unloaded from the data tree's check box; unloading closes it (DeleteElement).
    bool Visible_Modificable() override { return true; }
    bool UnLoad() override;
    // The tile list (made when first needed) when the map has one.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;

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

    // ---- Painting (map_paint.cpp)
    // Pinta_Capas flag: the raster image is drawn.
    static constexpr uint32_t kCapaRaster = 0x1;
    // Whether the map shows at a view's inverse scale and rotation (radians): visible, within its
    // orientation range when it has one, and within its zoom limits when they are above 1e-6.
    bool Visible_En(double escala_inversa, double rotacion);
    // Nothing in 3D mode; the border when selected (the whole overlay as well with selection flag 4).
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    // The overlay: the raster (flag kCapaRaster) and the vector map. False only when the raster was
    // asked for and not drawn and no vector map drew, or when the map does not show at this view.
    bool Pinta_Capas(IDCcoord& dc, TParamsSubTDib* sub, uint32_t flags);
    // The image drawn whole, or in pieces each with its own fit when a large map is drawn in another
    // projection at a small scale ([Mapa] UseTrapezoidMatrix).
    bool Pinta_Raster(IDCcoord& dc, TParamsSubTDib* sub);
    // One pixel rectangle of the image warped onto the screen.
    bool Pinta_Trozo(IDCcoord& dc, const TRectIG& pixeles, bool trozo, TParamsSubTDib* sub);
    // Where a pixel rectangle lands on the screen (cut to the client area) and the part of it the
    // screen shows (the whole rectangle for a piece). False when nothing of it is on the screen.
    bool Rect_Pantalla(IDCcoord& dc, TRectIG& origen, TRectIG& pantalla, bool trozo, const TRectIG& pixeles);
    // The coordinate border: flag 1 selected (0xFF00F0, 8 wide), 2 second selection (red, 2 wide), else
    // the map frame colour, 1 wide. Not in 3D mode 2, not for a world map.
    void Pinta_Borde(IDCcoord& dc, uint32_t flags);
    // The pieces of a rectangle dx x dy metres: one per 400 km plus one, at most 16 a side (8 at an
    // inverse scale of 1000 or more), scaled down together.
    static void Trozos(double dx, double dy, double escala_inversa, int& columnas, int& filas);
    // The letter of the picture a compass-oriented map ("CBIR") shows at a view rotation (radians).
    static char Letra_Orientacion(double rotacion);
    // The view's rotation in radians (0 north up), from its projected -> screen transform.
    static double Rotacion_Vista(IDCcoord& dc);
    char letra_orientacion = '*'; // the picture asked of a compass-oriented map at the last paint
    uint32_t tiempo_capas = 0;    // tick of the last overlay
    int32_t modo_pintado = 0;     // the last draw: 1 transparent colour, 2 opacity, 3 both, 0 plain
    int32_t trozos_pintados = 0;  // pieces the last raster paint was cut into; 0 drawn whole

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
    std::unique_ptr<TMapaVectorialBase> vectorial;
    // The map's own property definitions, read from its "<Properties>" section; null without one.
    std::unique_ptr<TCamposXML> propiedades;
    uint8_t necesita_transparencia = 0;
    int32_t color_transparente = -1; // "TransparentColor"; -1 none
    uint8_t tolerancia_transparente = 0;
    int32_t opacidad = 255;
    double tiempo_recarga = 0.0; // seconds ("ReloadTime")
    std::unique_ptr<TDibIGformat> imagen;
    TDibIGformat* imagen_uso = nullptr; // owned unless it is the image
    TTempsUTC tiempo_contenidos;        // when the contents were last loaded
    uint8_t excluido = 0;
    float factor_pintado[2] = {1.0f, -1.0f};
    uint8_t mapa_blanco = 0; // the calibration is a frame made from a rectangle
    float zoom_maximo = -1.0f;
    float zoom_minimo = -1.0f;
    float orientacion = -1.0f;       // radians
    float orientacion_rango = -1.0f; // half range, radians
    DString titulo;                  // "Name"
    DString descripcion;             // "Description"
    DString texto_aviso;
    uint8_t opcion_pintado = 0;        // draws the tile grid whatever the setting says
    int32_t nivel_forzado = kSinNivel; // -(n+1) automatic with level n in use; 0 or more forced
    float pixeles_por_metro = -1.0f;   // cached resolution; negative not computed
    float escala_mapa = -1.0f;         // metres per pixel from "MapScale"; used above 0.01
    std::unique_ptr<THijos> hijos;
    std::unique_ptr<TManagerTileList> tile_list;
    uint8_t abierto_automatico = 0; // opened by the viewer's automatic map choice
    uint8_t elegido_usuario = 0;    // the set flag: brought to the front by the user, kept ahead of others

    // ---- Kinds of map that serve a kind of service (map_geometry.cpp)
    // The kinds the viewer looks for when it picks maps of the map index for a service kind (its map
    // selection preference); empty: every map serves.
    static std::vector<int32_t> Tipos_Por_Fichero(int servicio);
    // The kinds the set of loaded maps looks for in its own maps for a service kind.
    static std::vector<int32_t> Tipos_Por_Fichero2(int servicio);

private:
    class TTilingMapa;
    // Lets the layer set go: released from the shared list, or deleted when the map owns it alone.
    void Suelta_Capas();
    THijos& Hijos();
    // The values of the property page's fields that the general field answer leaves (map_fields.cpp).
    bool Retorna_Val_Campo_Pagina(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params);
    bool Lee_IMP2_Lineas(const TStringNomFitx& fichero, TFicheroZVK& f, DString& error, bool& proyeccion_usable,
                         bool solo_cabecera, const char* opciones, int& n);
    // The steps of Lee_IMP2_Lineas (map_imp.cpp): a block read whole, and one key of each section.
    bool Lee_IMP2_Bloque(TFicheroZVK& f, const DString& linea, DString& error, bool solo_cabecera,
                         const char* opciones);
    bool Lee_IMP2_Header(const DString& clave, const DString& valor, DString& error, bool& proyeccion_usable, int& n);
    void Lee_IMP2_Map(const DString& clave, const DString& valor);
    bool Lee_IMP2_Calibracion(const DString& clave, const DString& valor, int n, size_t& punto, DString& error);
    void Lee_IMP2_Borde_Pixels(const DString& clave, const DString& valor);
    bool Lee_IMP2_Borde_Coords(const DString& clave, const DString& valor, DString& error);
    bool Lee_IMP_Plano(const TStringNomFitx& fichero, TFicheroZVK& f, const DString& primera, DString& error);

    std::unique_ptr<TTilingMapa> tiling_;
    TCapasPolilineasMain* capas_ = nullptr;
    // Depth of the sub-map and layer files being read into this map; guards against files naming themselves.
    int profundidad_ = 0;
};
