// TPolilineaCoords: the system's line in geographic coordinates, a data element of type 7 (map borders,
// drawn features of layers, on-road legs and computed routes, outlines of the viewer), with the records
// it owns. polyline.cpp holds the element (copies, rectangle, hints, validity, streams);
// polyline_geometry.cpp the planar cache, lengths, positions and headings, rings, containment and
// editing; polyline_location.cpp the point location (TBusquedaPosicion); polyline_drawing.cpp the
// drawing on a geographic context in every mode.
//
// The planar points are a single-precision copy of the points in the plane of one stock projection,
// computed once per projection and reused by every paint and search; the cumulative distances hold the
// metres from the first point to each point. Both are caches of the points: the changes that go
// through TeModifique, Vacia, Cambia_Datums_Todo and the copies drop them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "geodesy/point.h"
#include "geodesy/rect_coord.h"
#include "graphics/color.h"
#include "graphics/vector_math.h"
#include "model/elements/element.h"

class IDCcoord;
class TDibIG;
class TProyeccion;

// Drawing style of a polyline (and of a layer, as its fallback). -1 (or a colour whose top byte is
// 0xFF) leaves a field unset.
struct TEstiloPolilinea {
    static constexpr float kSinElevacion = -9999.0f;
    TColorIG color_linea{0xFFFFFFFFu};
    TColorIG color_relleno{0xFFFFFFFFu};
    int8_t estilo_relleno = -1; // hatch style; 1 = the area is not filled
    int16_t estilo_linea = -1;  // 0 solid, 1-5 dashes, 6 and above patterned styles of the context
    int16_t alfa = -1;          // opacity of the fill, 1-254 blended
    int32_t ancho_pixels = -1;
    float ancho_metros = -1.0f;
    TDibIG* icono = nullptr;         // symbol of a one-point element; not owned
    float escala_maxima = 0.0f;      // largest metres per pixel at which the element is drawn; 0 no limit
    float elevacion = kSinElevacion; // altitude the line stands for (contour lines)
    float reservado = kSinElevacion;

    // A colour word at or above 0xFF000000 is unset.
    static bool ColorPuesto(TColorIG c) { return c.col < 0xFF000000u; }
};

// Font of the name drawn beside a one-point element.
struct TEtiquetaPolilinea {
    const char* fuente = nullptr; // face name; not owned
    int16_t altura = 0;           // metres on the ground
    int16_t escala = 0;           // the font selection's scale argument
    uint8_t byte = 0;
};

// Division of the points into consecutive parts (rings of an area).
class TPartesPolilinea {
public:
    // Sizes that came with the data and are never recomputed, or sizes derived from closed rings.
    static constexpr int32_t kDadas = 1;
    static constexpr int32_t kDerivadas = 0;

    int32_t Count() const { return int32_t(tamanyos_.size()); }
    // n entries of 0, the old ones dropped.
    void Redimensiona(int32_t n) { tamanyos_.assign(size_t(n < 0 ? 0 : n), 0); }
    // n more entries of 0, the old ones kept.
    void Crece(int32_t n) {
        if (n > 0) tamanyos_.resize(tamanyos_.size() + size_t(n), 0);
    }
    void Anyade(int32_t t) { tamanyos_.push_back(t); }
    int64_t Suma() const;
    // Bounds-tested; an index outside raises the container error.
    int32_t& operator[](int32_t i);
    int32_t operator[](int32_t i) const;
    const int32_t* Datos() const { return tamanyos_.data(); }

    int32_t dadas = kDadas;

private:
    std::vector<int32_t> tamanyos_;
};

// A polygon of 2D points in screen or projected coordinates.
class TPoligono2D {
public:
    TPoligono2D() { puntos.reserve(1000); }
    std::vector<vector2D> puntos;
};

// Where a polyline layer stands for the drawing of its elements: the layers of waypoints/ (the
// polyline layer, TCapaPolilineas) implement it.
class TCapaPolilineasBase {
public:
    virtual ~TCapaPolilineasBase() = default;
    // 0 hides the names of the layer's one-point elements in normal drawing.
    virtual int8_t MostrarNombres() const = 0;
    // The layer's current style, the fallback of its elements; never null.
    virtual const TEstiloPolilinea* Estilo_Actual() const = 0;
};

// Extents grown by Incre_Extremos2: a geographic rectangle and its projected extent (minimum x,
// maximum x, maximum y, minimum y) in the projection given.
struct TRectCoordProy {
    TRectCoord rect;
    TRectIGd extension{0.0, 0.0, 0.0, 0.0};
    const TProyeccion* proyeccion = nullptr; // not owned
};

// The position search record: filled by the caller, completed by Prepara_Radio, read back after
// Localiza_Punto or Localiza_XY.
struct TBusquedaPosicion {
    // Flags: what to search and what to return.
    static constexpr uint32_t kVertices = 0x1;
    static constexpr uint32_t kTramos = 0x2;
    static constexpr uint32_t kPunto = 0x4;
    static constexpr uint32_t kProgreso = 0x8;
    static constexpr uint32_t kTramosSinVertice = 0x10;
    static constexpr uint32_t kConRumbo = 0x1C; // any of these also computes the bearing

    int32_t palabras[2] = {0, 0}; // the track and route searches'
    uint16_t proyeccion = 0;      // stock projection of the plane searched; 0 degrees
    uint32_t flags = 0;
    float radio = -1.0f; // metres (negative: 10 m); after Prepara_Radio in plane units
    float radio_grados = 0.0f;
    float radio2 = 0.0f;
    float anticipacion = 0.0f; // metres ahead over which the bearing is taken; 1.0 or less: the leg's
    int32_t vertice = -1;
    int32_t tramo = -1; // the closing leg of a closed line is reported as the point count
    TPuntoCoord punto;
    float progreso = 0.0f;
    float rumbo = -1.0f;

    void Prepara_Radio();
};

class TAccesoBalizas;
class TPolilineaCoords;

// A route that a line can become (TPolilineaCoords::A_Ruta): the track subsystem's route implements it.
class TRutaDesdeLinea {
public:
    virtual ~TRutaDesdeLinea() = default;
    // Empties the route, gives it a "Start" and an "End" point at the line's ends and hangs a copy of the
    // line on its first leg; the answer of hanging it.
    virtual bool Ruta_De_Linea(const TPolilineaCoords& linea) = 0;
};

// Owned by its parent element, a layer, a map or whoever made it; callers hold the element's block
// (TThreadBlockElem) while other threads can reach it.
class TPolilineaCoords : public TElementoGPS {
public:
    // Kinds: how the line is closed and drawn; any other value is an open line.
    static constexpr int8_t kArea = 3;
    static constexpr int8_t kAbierta = 4;
    static constexpr int8_t kCuadrilateros = 5;
    static constexpr int8_t kCerrada = 6;
    // Orientation once known.
    static constexpr uint8_t kAntihorario = 4;
    static constexpr uint8_t kHorario = 8;
    // Drawing modes.
    static constexpr int kModoNormal = 0;
    static constexpr int kModoSeleccion = 1;
    static constexpr int kModoSeleccion2 = 2;
    static constexpr int kModoZonaUtil = 24;
    static constexpr int kModoTramoSeguido = 25;

    explicit TPolilineaCoords(TElementoGPS* padre = nullptr);
    ~TPolilineaCoords() override;
    TPolilineaCoords(const TPolilineaCoords&) = delete;
    TPolilineaCoords& operator=(const TPolilineaCoords&) = delete;

    void Crea_Estilo();
    void Crea_Etiqueta();
    TEstiloPolilinea* Estilo() const { return estilo.get(); }
    TEtiquetaPolilinea* Etiqueta() const { return etiqueta.get(); }
    TPartesPolilinea* Partes() const { return partes.get(); }
    void Crea_Partes(int32_t dadas);
    void Borra_Partes() { partes.reset(); }

    // ---- Copies
    void Copia(const TPolilineaCoords& otra) { Copia_Tramo(otra, -1, -1); }
    void Copia_Tramo(const TPolilineaCoords& otra, int primero, int ultimo);
    void Copia_Atributos(const TPolilineaCoords& otra);

    // ---- Overrides of the element
    void Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* sels) override;
    bool Incre_Extremos(TRectCoord& rect) override;
    bool Incre_Extremos2(TRectCoordProy& r);
    void Hint_Elemento(THintElementoParams& params) override;
    void ApoyaSuelo(TAltServer* servidor, int* nivel) override;
    void Nom__Elemento(DString& texto) const override;
    void Vacia() override;
    bool Valida(DString& mensaje) override;
    void Cambia_Datums_Todo(int desde, int hasta) override;
    void TeModifique(TeModifiqueParam param) override;
    unsigned MemoriaUsada() override;

    void Calcula_Rect();
    double Altitud() const;
    // The name as hints and labels show it: "| |" a single break, every "|" a line break (CR LF).
    DString Nombre_Multilinea() const;
    // The binary form: kind, count and points (geographic or UTM form); the extra word per point of
    // source kind 2 from version 21. A failed read leaves the element as it was.
    bool Lee_Stream(TFicheroZVK& f, bool geografico);
    bool Graba_Stream(TFicheroZVK& f, bool geografico) const;

    // ---- Geometry (polyline_geometry.cpp)
    bool Proyecta(uint16_t codigo, bool forzar);
    void Calcula_Distancias(uint16_t codigo);
    float Calcula_Longitud(bool altitud);
    double Distancia_Entre(int a, int b) const;
    bool Punto_A_Fraccion(float f, TPuntoCoord& out);
    bool Punto_Rumbo_A_Distancia(float a, TPuntoCoord& out, float& rumbo, const TPuntoCoord& antes,
                                 const TPuntoCoord& despues);
    void Extrae_Tramo(TPolilineaCoords& destino, float desde, float hasta);
    float Rumbo_Extremo(bool desde_final, float distancia);
    double Calcula_Area();
    void Calcula_Orientacion();
    void Fija_Orientacion(uint8_t deseada);
    void Calcula_Partes();
    void Ajusta_Partes();
    bool Contiene_Punto(const TPuntoCoord& p);
    void Invierte();
    void Anyade_Al_Principio(const TPolilineaCoords& otra);
    float Anyade_Al_Final(const TPolilineaCoords& otra);
    bool Empalma(const TPolilineaCoords* otra, int n);
    void Densifica(double maximo);
    // The points become copies of the list's waypoints, in order (the border of a map given by corners).
    void De_Balizas(const TAccesoBalizas& lista);
    // The route made from this line; false (nothing done) for fewer than 2 points.
    bool A_Ruta(TRutaDesdeLinea& ruta) const;

    // ---- Point location (polyline_location.cpp)
    bool Localiza_Punto(const TPuntoCoord& p, TBusquedaPosicion& b);
    bool Localiza_XY(const vector2D& P, TBusquedaPosicion& b);

    // ---- Drawing (polyline_drawing.cpp); results 1 drawn, 0 not drawn
    int Pinta(IDCcoord& dc, int modo, const TEstiloPolilinea* respaldo, bool comprobar);
    int Pinta_Area(IDCcoord& dc, const TEstiloPolilinea* respaldo, int modo);
    bool Visible_Escala(IDCcoord& dc) const;

    // ---- Members
    std::vector<TPuntoCoord> puntos;
    int8_t tipo = kAbierta;
    uint32_t palabra_propietario = 0;
    TCapaPolilineasBase* capa = nullptr; // not owned
    uint8_t byte_propietario = 255;
    int8_t sentido = 0;
    uint8_t orientacion = 0;
    uint8_t tipo_origen = 0; // 2: one extra word per point in streams of version 21 and later
    int32_t id_propietario = -1;
    TRectCoordI rect;
    uint16_t proyeccion_plana = 0;
    uint8_t proyeccion_fallida = 0;
    std::vector<vector2Df> planos;
    std::unique_ptr<std::vector<float>> distancias;
    float longitud = 0.0f;
    // The planar points and the distances above are caches made on demand by whoever reads the line: the
    // interface thread's painting and the live position's search both hold only a read block, so the caches
    // are made and read under this lock (taken again by the calls each makes of the others).
    mutable std::recursive_mutex cache_;

private:
    void Borra_Planos() { std::vector<vector2Df>().swap(planos); }
    // The planar coordinates of point i in the plane of the search.
    vector2D PuntoPlano(int i, bool proyectado) const;
    // Progress and bearing of a position found on a leg (the closing leg: from the last point to 0).
    void ResultadosTramo(int inicio, const vector2D& pie, float altitud, TBusquedaPosicion& b);

    std::unique_ptr<TPartesPolilinea> partes;
    std::unique_ptr<TEtiquetaPolilinea> etiqueta;
    std::unique_ptr<TEstiloPolilinea> estilo;
};

// Pinta_Relleno: the translucent fill of the screen points (by parts when there are), then the outline
// when asked. The result is 1.
int Pinta_Relleno(IDCcoord& dc, const TPointIG* puntos, int n, int opacidad, const TPartesPolilinea* partes,
                  TColorIG color_borde, int ancho_borde, int estilo_borde, bool borde, uint8_t* orientacion);

// Joins the lines of the list end to end into its first item, each in the orientation that continues
// the line; the others are not changed in place except for their reversal, and not deleted.
void Une_Polilineas(VectorP<TPolilineaCoords>& lista);
