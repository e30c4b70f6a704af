// TMapaVectorialFast: the program's fast vector map file ("mpvf", "vmap"). Behind a versioned header
// (datum, product, extent, projection, code page, languages, region names, border) it carries the
// map's layer definitions, an optional embedded icon pack, an optional road network and address index,
// and levels of cells, each level a grid of cells with a table of absolute cell offsets. The header
// and the level headers are read at opening; cells are read one at a time and decoded by TDibVect.
//
// Header, all numbers little-endian; a string is a uint16 length, the bytes and a NUL:
//   int32 version (4-26) | string datum | string product (24+) | 2 x point (3 doubles) corners |
//   string projection (IMP syntax) | 4 doubles projected left, top, right, bottom | double scale (11+) |
//   int32 type flags (14+) | int32 code page (19+) | int32 + strings languages (26) | int32 style group,
//   int32 sub-group, byte region flag and region block (23+) | int32 border count and polyline (26)
// Body: string icon pack (19+) | int32 S and S bytes (20+) | layer block (6+) | byte network flag,
//   int64 size and block (6+) | int32 coding (7+) | int32 map id, string map code (9+) | byte index
//   kind, int32 size, int32 extra (24+, kind 2+), block (10+) | 3 int32, double, string (15+) |
//   int32 level count and int64 level offsets.
// Level: int32 columns | int32 rows | double scale | int8 coordinate code (20+) | int64 cell offsets.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/buffered_file.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/threads.h"
#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "maps/map.h"
#include "maps/raster_source.h"
#include "model/elements/polyline.h"
#include "vectormaps/vector_cell.h"
#include "vectormaps/vector_poi_cells.h"

class IDCcoord;
class TCapasPolilineasMain;
class TDatosCarreteras;
class TIndiceGeoCodesMPVF;
class TMapaVectorialFast;
class TMonitorProc;
class TStackBocaTunel;

// The map's file and the lock held around every positioning-and-reading sequence on it.
class TFicheroThreaded : public TFicheroZVK {
public:
    TCriticalSectionZVK seccion;
};

// The road-network block reader, registered by the routing subsystem: reads the block of the given
// size (counted from its size field, which has been read) at the file's position; false with the
// error text. Until one is registered the block is passed over by its size and the map has no usable
// network.
using TLectorRedesMapa = bool (*)(TMapaVectorialFast& mapa, TFicheroZVK& f, int64_t tamanyo, TMonitorProc* monitor,
                                  DString& error);
void SetLectorRedesMapa(TLectorRedesMapa lector);
TLectorRedesMapa LectorRedesMapa();

// The first road network's attribute of a link at a point, registered by the routing subsystem with
// the network block reader; until then a map answers no network attribute.
using TAtributoRedMapa = bool (*)(TMapaVectorialFast& mapa, int32_t link, const TPuntoCoord& punto, int32_t& atributo);
void SetAtributoRedMapa(TAtributoRedMapa funcion);
TAtributoRedMapa AtributoRedMapa();

// A region the map covers, in the default language and in the user's language.
struct TRegionMapa {
    DString nombre;
    DString nombre_usuario;
};

// One level of the map: a grid of cells over the map's projected extent.
class TLevelVectorialFast : public TCapaDeCeldas_BASE {
public:
    TLevelVectorialFast(TMapaVectorialFast& mapa, int32_t numero, int64_t offset)
        : mapa(mapa), numero(numero), offset(offset) {}
    // Removes the level's cells from the cell cache.
    ~TLevelVectorialFast() override;
    TLevelVectorialFast(const TLevelVectorialFast&) = delete;
    TLevelVectorialFast& operator=(const TLevelVectorialFast&) = delete;
    // Paints the level's visible cells in both passes (vector_map_repaint.cpp); false when the level
    // needs too many cells, has no projection, or painted nothing while the view takes cached cells only.
    bool Pinta_Nivel(IDCcoord& dc, int pasada);
    // Paints one cell of the level; false when it is not available.
    bool Pinta_Celda(int32_t fila, int32_t columna, IDCcoord& dc, const TRectIG& cliente, const double vista[4],
                     int pasada);
    // Loads the level header on first use; false when it cannot be read or is not sane.
    bool Lee_Cabecera();
    // Column and row of the cell holding a geographic point (working datum); false outside the grid.
    bool Celda_De_Punto(const TPuntoCoord& p, int32_t& columna, int32_t& fila) const;
    // The cell's rectangle in map units.
    void Rect_Celda(int32_t columna, int32_t fila, double& x0, double& y0, double& x1, double& y1) const;

    // ---- Road geometry (road_geometry.cpp)
    // Kinds of Recoge_Tramo: 0 and 1 follow the link from the start point's cell through the edges its
    // pieces touch, every visited cell must hold it; 2 visits the rectangle of cells between the start
    // and end points' cells and takes the pieces it finds.
    static constexpr int kRecogeRectangulo = 2;
    // The pieces of a road link gathered across the level's cells, joined in order into the result;
    // with debe_encontrar the first visited cell must hold the link. False when no piece was found.
    bool Recoge_Tramo(const TPuntoCoord& inicio, const TPuntoCoord& fin, uint32_t link, TPolilineaCoords& resultado,
                      bool debe_encontrar, int tipo);
    // One cell object as a geographic polyline: name, layer id (owner word), kind and one-way flag.
    void Pieza_De_Objeto(const TDibVect& celda, int32_t objeto, TPolilineaCoords& pieza) const;

    TMapaVectorialFast& mapa;
    int32_t numero;
    int64_t offset;
    bool cargado = false;
    int32_t columnas = 0;
    int32_t filas = 0;
    float escala = 0.0f;
    int8_t codigo = 12; // coordinate code of the cells
    int64_t tabla = 0;  // file position of the cell offset table
    double izquierda = 0, arriba = 0, derecha = 0, abajo = 0;
};

class TMapaVectorialFast : public TMapaVectorialBase {
public:
    static constexpr int32_t kVersionMinima = 4;
    static constexpr int32_t kVersionMaxima = 26;
    static constexpr int32_t kMaxNiveles = 100;
    static constexpr int kWarningIconos = 100001;
    static constexpr int kWarningCelda = 100002;
    static constexpr const char* kPackIconos = "poi_icons.qbmp";
    static constexpr const char* kFicheroBordes = "borders.dat";

    explicit TMapaVectorialFast(TElementoGPS* padre = nullptr);
    ~TMapaVectorialFast() override;

    // ---- The vector map
    bool Abre(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, TPolilineaCoords& borde,
              const TProyeccion* proyeccion) override;
    float MetrosPorPixel() const override { return escala < 0.45 ? 0.45f : float(escala); }
    int32_t Tipo() const override { return tipo; }
    int32_t Datum() const override { return datum; }
    bool Incre_Extremos(TRectCoord& rect) override;

    // Reads the header (and, unless solo_cabecera, the body and the level headers). The caller's
    // border receives the map's border when the file carries a valid one.
    bool Lee_Cabecera(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor, TPolilineaCoords& borde,
                      bool solo_cabecera);
    // Reads and decodes one cell; false (logged) when it cannot. Callers hold the file's lock.
    bool Lee_Celda(TDibVect& celda, const TLevelVectorialFast& nivel, int32_t fila, int32_t columna);
    // The same taking the file's lock.
    bool Lee_Celda_Bloqueando(TDibVect& celda, const TLevelVectorialFast& nivel, int32_t fila, int32_t columna);
    // ---- The map object's operations (vector_map_object.cpp)
    // The largest zoom scale the map allows: the last level's scale (none when 4 or more levels end at
    // 900 or more) against the layers' maximum; -1 for none.
    float EscalaMaxima() const;
    float MaxZoom() const override { return EscalaMaxima(); }
    float ScaleMpix() const { return MetrosPorPixel(); }
    int NumNiveles() const { return int(niveles.size()); }
    // False when the map identifier is below 1; else the identifier and the map code.
    bool GetIdentidad(int32_t& id, DString& codigo) const;
    // The map's regions as the countries it serves (names and user names), with its identifier and type as keys.
    bool ListaPaises(std::vector<DString>& nombres, std::vector<DString>& nombres2, int32_t claves[2]) const override;
    // Reads a text style file into the map's layers; false with "Wrong QLAY file: ..." when a layer id
    // needs more than 14 bits (the map keeps its layers then).
    bool Carga_Estilos(const TStringNomFitx& estilos, DString& error) override;
    // The fields the map's property page reads of it: code page, the has-image-data flag, two zeros, whether
    // the road network is usable, the format version; any other: "Internal Error" and false.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // The map itself, its level headers, its road networks and its address index (the cells are the cache's).
    int64_t MemoriaUsadaMapa() override;
    // Chooses the language of the program among the map's and re-reads the region names when it
    // changed; true when the language was found.
    bool ActualizaIdioma();
    bool Prepara() {
        listo = true;
        return true;
    }
    bool TieneImagen(int tipo) const { return tipo == 0 || tiene_imagen; }
    // The info text of an object of a cached cell (level, object, row, column); empty when not cached.
    void Texto_Objeto(int32_t nivel, int32_t objeto, int32_t fila, int32_t columna, DString& texto);

    // ---- Searches over the finest level's cells (vector_searches.cpp)
    // The point objects of a layer (a layer group from version 24, or anything under layer 11500 for
    // 11500) in diamond rings around the point's cell: rings 0 to the ring count (0: 8 for layer 11500,
    // 10 for others). With a name only exact matches, and the search returns after the first ring that
    // finds one, unsorted; else nearest first, at most 50, with the layers' icons.
    void Busca_POIs(const TPuntoCoord& punto, int32_t capa, const DString& texto, VectorP<TGeoCode>& resultados,
                    std::vector<TElementoGPS*>* elementos, TProgresoBusquedaPOIs* progreso, const char* nombre,
                    int32_t anillos);
    void BuscaPOIsCerca(const TPuntoCoord& punto, int32_t capa, const DString& texto, VectorP<TGeoCode>& resultados,
                        std::vector<TElementoGPS*>* elementos, TProgresoBusquedaPOIs* progreso) override {
        Busca_POIs(punto, capa, texto, resultados, elementos, progreso, nullptr, 0);
    }
    void ElementoCercano(const TPuntoCoord& punto, TSeleccionMapaVectorial& seleccion, double radio,
                         float escala_vista) override;
    bool GeoCodeEnPunto(const TPuntoCoord& punto, double radio, TGeoCode& resultado, int flags, float escala_capas,
                        double rumbo) override;
    bool BuscaGeoCodes(TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int maximo, DString& texto,
                       const TPuntoCoord& referencia) override;
    bool DatosRedEnPunto(const TPuntoCoord& punto, int32_t& atributo) override;
    // The speed limit of a speed class (5 km/h steps) in metres per second, rounded up to whole 5 mph
    // when the user's speed unit is miles per hour; -1 for class 0.
    static double LimiteVelocidad(int clase);

    // ---- Painting (vector_map_repaint.cpp)
    bool Pinta_Mapa(IDCcoord& dc, int pasada, int& nivel) override;
    // The program's diagnostic mode: statistics in the context's text and slow repaints logged.
    static bool modo_diagnostico;
    // The repaint clock (ms); null restores the tick counter. Tests step it.
    static void SetRelojPintado(uint32_t (*reloj)());
    // Slow-repaint lines logged in this run.
    static int LineasPintadoLento();

    // The cell version of the map's format version.
    int Version_Codificacion() const { return Version_Codificacion(version); }
    static int Version_Codificacion(int32_t version_formato);
    // Failed cell reads of the whole run.
    static int CeldasFallidas();
    static void ReiniciaCeldasFallidas();

    TFicheroThreaded fichero;
    TStringNomFitx nombre_fichero;
    int32_t version = 0;
    int32_t datum = 0;
    DString producto;
    TRectCoord extension;
    TProyeccion proyeccion;
    double izquierda = 0, arriba = 0, derecha = 0, abajo = 0;
    double escala = 0.0;
    int32_t tipo = 1;
    int32_t codepage = 0;
    std::vector<DString> idiomas;
    int32_t idioma = 0;
    int32_t grupo_estilo = 0;
    int32_t subgrupo_estilo = 0;
    int64_t pos_regiones = -1;
    std::vector<TRegionMapa> regiones;
    DString pack_iconos;
    TCapasPolilineasMain* capas = nullptr; // owned, or shared through the shared list of layer files
    bool capas_compartidas = false;
    bool red_leida = false;
    int32_t codificacion = 0;
    int32_t id_mapa = -1;
    DString codigo_mapa;
    int32_t tipo_indice = 0;
    int32_t extra_indice = -1;
    // The road lines the address index places house numbers on; declared before the index, which
    // holds it and goes first.
    std::unique_ptr<TDatosCarreteras> carreteras;
    std::unique_ptr<TIndiceGeoCodesMPVF> indice; // the address index, when the map has one
    int32_t extra_a = 0, extra_b = 0, extra_c = 0;
    double extra_valor = 0.0;
    DString extra_texto;
    std::vector<std::unique_ptr<TLevelVectorialFast>> niveles;
    TCachePOIsCeldas pois_celdas; // the finest level's point objects the POI searches read
    bool tiene_imagen = false;
    bool listo = false;
    DString texto_pintado;                  // the last repaint's statistics and refusals
    std::unique_ptr<TStackBocaTunel> bocas; // made at the first repaint
    int caras_edificios = 0;                // building faces drawn in the current repaint
    // The map's routing data (the routing subsystem's TRedesMapa, made by the network block reader);
    // null without a block or a reader. Declared after the file: it goes before the file does.
    std::unique_ptr<TElementoGPS> redes;
    bool red_utilizable = false; // the detailed network has nodes to route on
    bool TieneRedUtilizable() const override { return red_utilizable; }

private:
    // The point objects of a cell of the finest level for the POI searches, kept in pois_celdas; null
    // outside the grid or when the cell cannot be read.
    std::shared_ptr<const TPuntosCeldaPOI> PuntosCelda(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna);
    // The steps of Lee_Cabecera, in the order the file stores them.
    bool Corto(DString& error);
    bool Lee_Version(DString& error);
    bool Lee_Datum_Y_Extension(DString& error);
    bool Lee_Ajustes_Mapa(DString& error, TPolilineaCoords& borde);
    bool Salta_Resto_Cabecera(DString& error, TPolilineaCoords& borde);
    bool Lee_Capas_Y_Red(const TStringNomFitx& nombre, DString& error, TMonitorProc* monitor);
    bool Lee_Indice_Y_Extras(const TStringNomFitx& nombre, DString& error, TPolilineaCoords& borde);
    bool Lee_Niveles(const TStringNomFitx& nombre, DString& error);
    bool Lee_Regiones(DString& error);
    bool Lee_Borde(TPolilineaCoords& borde, DString& error, bool de_fichero);
    void Borde_De_Fichero(TPolilineaCoords& borde);
    bool Lee_Iconos(int32_t tamanyo, DString& error);
};

// The vector map maker the maps register (TMapa::Crea_Vectorial).
TMapaVectorialBase* CreaMapaVectorialFast(TMapa* mapa);
