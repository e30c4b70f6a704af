// TDibVect: one cell of a fast vector map decoded into lines, points and areas on the cell's integer
// grid, with their names, road attributes, 3D records, attribute entries, an optional bitmap and text,
// and the point labels of old cells.
//
// A cell is a regular square of the map's projected plane. Points are kept packed (3 bytes: x in bits
// 0-11, y in bits 12-23 of the little-endian value); map coordinates come through the cell's
// axis-aligned transform on demand. Decoding reads the cell envelope (empty mark, stored and inflated
// sizes) and then the payload: extent, whole-cell area, points (plain or delta-compressed), objects
// (fixed records, bit records or series), names, labels, attribute entries and 3D data.
//
// Every count and index the cell stores is checked against what it points into: object point ranges
// against the point count, names, texture coordinates, heights and attribute entries against their
// tables, and every bit field against the bytes of its block. A cell that fails a check fails as a
// whole. A malformed bit stream throws a fixed text (`const char*`, see base/series_decoder.h), which
// the map's cell reader catches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"

class IDCcoord;
class TCapaPolilineas;
class TCapasPolilineas;
class TDecodificadorSeries;
class TDibIG;
class TFicheroZVK;
struct TDatosDibujoCelda;
struct TParamsPintaCelda;

// One map object of a cell. Words 0 and 1 hold the fields of the stored fixed record (versions 9-11
// store exactly these bytes): word 0 bits 0-13 type, 14-24 point count, 25 one-way along the points,
// 26-27 kind, 28-29 name mode, 30 road flag; word 1 bits 0-23 road link id, 24-28 speed class (5 km/h
// steps), 29-31 number of attribute entries.
struct TObjetoCelda {
    static constexpr int kLinea = 0;
    static constexpr int kPunto = 1;
    static constexpr int kArea = 3;
    static constexpr uint32_t kSinLink = 0xFFFFFF;

    uint32_t w0 = 0;
    uint32_t w1 = 0;
    bool sentido_contrario = false; // one-way against the points
    int8_t a = 0;                   // two signed 2-bit values kept for road drawing
    int8_t b = 0;
    bool tunel = false;
    TCapaPolilineas* capa = nullptr; // null when the layer set has no layer of this type
    int32_t primer_punto = 0;
    int32_t nombre = -1;    // offset of the names entry in the names block; -1 none
    int16_t caja[4] = {};   // grid box: minimum x, minimum y, maximum x, maximum y
    int32_t atributos = -1; // index of the first attribute entry; -1 none
    int32_t datos3d = -1;   // index of the 3D record; -1 none

    int32_t Tipo() const { return int32_t(w0 & 0x3FFF); }
    int32_t NumPuntos() const { return int32_t((w0 >> 14) & 0x7FF); }
    bool SentidoUnico() const { return (w0 >> 25) & 1u; }
    int Clase() const { return int((w0 >> 26) & 3u); }
    int ModoNombre() const { return int((w0 >> 28) & 3u); }
    bool Carretera() const { return (w0 >> 30) & 1u; }
    uint32_t LinkId() const { return w1 & 0xFFFFFF; }
    int Velocidad() const { return int((w1 >> 24) & 0x1F); }
    int NumEntradas() const { return int((w1 >> 29) & 7u); }

    void SetTipo(int32_t v) { w0 = (w0 & ~0x3FFFu) | (uint32_t(v) & 0x3FFF); }
    void SetNumPuntos(int32_t v) { w0 = (w0 & ~(0x7FFu << 14)) | ((uint32_t(v) & 0x7FF) << 14); }
    void SetSentidoUnico(bool v) { w0 = (w0 & ~(1u << 25)) | (uint32_t(v) << 25); }
    void SetClase(int v) { w0 = (w0 & ~(3u << 26)) | ((uint32_t(v) & 3u) << 26); }
    void SetModoNombre(int v) { w0 = (w0 & ~(3u << 28)) | ((uint32_t(v) & 3u) << 28); }
    void SetCarretera(bool v) { w0 = (w0 & ~(1u << 30)) | (uint32_t(v) << 30); }
    void SetLinkId(uint32_t v) { w1 = (w1 & ~0xFFFFFFu) | (v & 0xFFFFFF); }
    void SetVelocidad(int v) { w1 = (w1 & ~(0x1Fu << 24)) | ((uint32_t(v) & 0x1F) << 24); }
    void SetNumEntradas(int v) { w1 = (w1 & ~(7u << 29)) | ((uint32_t(v) & 7u) << 29); }
};

// The 3D record of an object (19 bytes in the cell's memory accounting).
struct TDatos3DObjeto {
    uint16_t altura = 0;        // top height above the ground
    uint16_t color = 0;         // RGB565
    uint16_t base = 0;          // base height above the ground
    uint16_t extra = 0;         // second optional value
    uint16_t textura = 0;       // 1 + index of the first texture coordinate pair; 0 none
    uint16_t textura1 = 0xFFFF; // first texture id; 0xFFFF none
    uint16_t textura2 = 0xFFFF; // second texture id
    uint16_t color_paredes = 0; // 1 + index of the first wall colour; 0 none
    uint16_t alturas = 0;       // 1 + index of the first per-point height; 0 none
    uint8_t tejado = 0;         // roof form (2 bits)
};

// A label of an old cell (versions 9-13): map position (-1 when not set), text and layer.
struct TLabelFast {
    float x = -1.0f;
    float y = -1.0f;
    DString texto;
    TCapaPolilineas* capa = nullptr;
};

// An attribute entry: bits 0-8 a 9-bit value, 9-12 a 4-bit value, 13-15 three flags.
using TEntradaAtributo = uint32_t;

// One decoded cell. Owned by the map's cell cache; filled once by LeeCelda on one thread, then read.
class TDibVect {
public:
    TDibVect();
    virtual ~TDibVect();
    TDibVect(const TDibVect&) = delete;
    TDibVect& operator=(const TDibVect&) = delete;

    // Reads the cell whose first byte is at the file's position: coding 0 (payload in place), 1 (zlib)
    // or 2 (stored block); version the cell version (9-15); codigo the level's coordinate code. True
    // on success, also for an empty cell. A malformed bit stream throws its text.
    bool LeeCelda(TFicheroZVK& f, int codificacion, int version, int codigo, const TCapasPolilineas* capas);
    // Decodes the payload from the stream (the map file or a memory file over the cell's block).
    bool DecodificaCelda(TFicheroZVK& f, const TCapasPolilineas* capas, int version, int codigo);
    // Frees everything decoded; the counts become 0.
    void Vacia();
    // Estimated bytes held.
    uint32_t MemoriaUsada() const;

    // ---- Points
    int32_t NumPuntos() const { return num_puntos; }
    void GetPuntoRejilla(int32_t i, int32_t& x, int32_t& y) const;
    void GetPuntoMapa(int32_t i, double& x, double& y) const;
    // Map to grid units through the inverse transform.
    void MapaARejilla(double mx, double my, double& x, double& y) const;

    // ---- Objects
    int32_t NumObjetos() const { return int32_t(objetos.size()); }
    const TObjetoCelda& Objeto(int32_t i) const { return objetos[size_t(i)]; }
    // First, second (one-point objects only), third and fourth fields of the object's names entry;
    // null when absent (or empty, for the second to fourth).
    const char* GetNombre(int32_t i) const;
    const char* GetNombre2(int32_t i) const;
    const char* GetNombre3(int32_t i) const;
    const char* GetNombre4(int32_t i) const;
    // The run of neighbouring objects with the same names offset around a named line.
    void TramoMismoNombre(int32_t i, int32_t& primero, int32_t& ultimo) const;
    // Outcode of a point against the cell shrunk by the margin: 8 left, 4 right, 1 low y, 2 high y.
    int CodigoFuera(int32_t punto, int margen) const;
    int CodigoExtremos(int32_t i) const;
    static bool EsArea(const TObjetoCelda& o) { return o.Clase() == TObjetoCelda::kArea && o.NumPuntos() > 1; }
    static bool EsLinea(const TObjetoCelda& o) { return o.Clase() != TObjetoCelda::kArea && o.NumPuntos() > 1; }
    static bool TieneParedes(const TDatos3DObjeto& d) { return d.textura == 0 && d.base < d.altura; }
    const TDatos3DObjeto* Datos3D(int32_t i) const;
    // The object's attribute entries (NumEntradas of them), null when none.
    const TEntradaAtributo* Atributos(int32_t i) const;

    // ---- Drawing (vector_drawing.cpp)
    // Draws the cell for the pass of the parameters; false when nothing could be drawn.
    bool Pinta(IDCcoord& dc, TParamsPintaCelda& p);
    // Visibility of every object at the parameters' view and scale, and the screen points of the visible.
    void ProyectaObjetos(IDCcoord& dc, const TParamsPintaCelda& p);
    // The wall colours of every object whose 3D record has walls (every object with a record when the
    // records were made from layer heights), into the drawing data.
    void ColoresParedes();
    // In the perspective path, a cell without 3D records gets a zeroed record for every object whose
    // layer has a 3D height above 0 (TCapaPolilineas::altitud), once; its buildings then rise 100 times
    // that height with walls in the layer's line colour.
    void RegistrosDeCapas();
    // Multiplier of a layer's 3D height for the buildings of layer-made records.
    static constexpr double kFactorAlturaCapa = 100.0;
    std::unique_ptr<TDatosDibujoCelda> dibujo; // made on the first paint

    // ---- Queries (vector_queries.cpp); points and radii in map units, searches in grid units
    struct TResultadoBusqueda {
        int32_t objeto = -1;
        float posicion = 0.0f; // point index along the object; 0 for point objects and areas
        double x = 0, y = 0;   // the nearest point on the object, map units
    };
    // Test bits of DistanciaObjeto.
    static constexpr int kPruebaVertices = 1;
    static constexpr int kPruebaSegmentos = 2;
    // The object nearest to a point within a radius; with a heading (radians, above 0.001) lines and
    // areas that run against it are penalised; point objects win within twice the radius.
    TResultadoBusqueda BuscaObjetoCerca(double x, double y, double radio, float escala_capas, bool solo_carreteras,
                                        double rumbo, bool con_puntos);
    // Whether object i lies closer to the grid point (gx, gy) than the best squared distance so far; the
    // best and the position are updated. rumbo in whole degrees, 0 for none.
    bool DistanciaObjeto(int32_t i, double gx, double gy, double& mejor, float& posicion, int pruebas, int rumbo,
                         double* cx = nullptr, double* cy = nullptr);
    // The next one-point object with a layer after the index within 33 grid units of the point.
    bool BuscaPuntoCerca(double x, double y, int32_t& indice, float& posicion);
    // The next one-point object after the index of the layer id (any when negative) within the radius
    // (map units) whose name, turned to plain capitals, equals the given one (any when empty).
    bool BuscaPOICerca(double x, double y, int32_t& indice, float& posicion, double radio, const char* nombre,
                       int32_t capa_id, double* cx = nullptr, double* cy = nullptr);
    // The direction (degrees) at a fractional point index of an object; -1 without a direction table.
    double DireccionEn(int32_t objeto, float indice) const;
    // The difference between a heading (degrees) and the direction there; for two-way lines the smaller
    // of that and the difference to the opposite direction.
    int DiferenciaRumbo(int rumbo, int32_t objeto, float indice) const;
    // Builds the direction table (half degrees per segment) once.
    void PreparaDirecciones();
    std::vector<uint8_t> direcciones;

    // The slow-read clock (milliseconds); null restores the system tick counter. Tests step it.
    static void SetRelojLectura(uint32_t (*reloj)());
    // Slow-read lines written so far in this run.
    static int LineasLecturaLenta();

    // ---- Decoded data
    int ancho = 12;          // coordinate width in bits
    uint32_t mascara = 4095; // 2^ancho - 1
    int gmin = 2;
    int gmax = 4093;
    double min_x = 0, min_y = 0, max_x = 0, max_y = 0; // cell extent in map units
    float paso = 0.0f;                                 // map units per grid step
    int32_t num_puntos = 0;
    std::vector<uint8_t> puntos; // 3 bytes a point
    std::vector<TObjetoCelda> objetos;
    int32_t max_puntos_objeto = 1; // 1 + the largest point count of any object
    std::vector<char> nombres;     // names block, ended by two zero bytes beyond its length
    int32_t longitud_nombres = 0;
    std::vector<TLabelFast> labels;
    std::vector<TDatos3DObjeto> datos_3d;
    std::vector<uint16_t> coords_textura; // pairs
    int32_t escala_textura_x = 1;
    int32_t escala_textura_y = 1;
    std::vector<uint16_t> alturas;
    bool plano_3d = false;
    int32_t paredes = 0; // wall colour entries prepared for drawing
    // The 3D records were made from layer heights (RegistrosDeCapas); registros_probados: that was tried.
    bool registros_de_capas = false;
    bool registros_probados = false;
    std::vector<TEntradaAtributo> entradas;
    std::unique_ptr<TDibIG> bitmap;
    DString texto;

private:
    void PreparaRejilla(int codigo);
    void PreparaTransformacion();
    void PonEsquinas();
    void PonAreaCelda(int32_t tipo);
    void PonPunto(int32_t i, int32_t x, int32_t y);
    bool AsignaNombres();
    bool PrimerosPuntos();
    bool CalculaCajas(const TCapasPolilineas* capas);
    void OrientaAreas();
    // The steps of DecodificaCelda, in the order the payload stores them; h is the header bit stream of
    // version 14 and later cells.
    bool LeePuntosCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version, bool area_celda, bool& comprimidos,
                        std::vector<uint8_t>& z, int32_t& longitud_z);
    bool LeeObjetosCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version, bool area_celda, int32_t tipo_area);
    bool LeeNombresCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version);
    bool DescomprimePuntos(const std::vector<uint8_t>& z, int32_t longitud_z, int version, bool area_celda);
    bool LeeEtiquetasAntiguas(TFicheroZVK& f, const TCapasPolilineas* capas);
    bool LeeExtrasCelda(TFicheroZVK& f, TDecodificadorSeries& h, int version);
    bool LeeAtributosCelda(TFicheroZVK& f, TDecodificadorSeries& h);
    bool LeeDatos3DCelda(TFicheroZVK& f, bool hay_texto);
    bool LeeBitmapCelda(TFicheroZVK& f);
    const char* Campo(int32_t i, int n) const;
};
