// The profile-graph painter TGraficaPerfil with its data source (TDatosGrafica), its horizontal axis
// (TVisualizacionX) and its value series (TVisualizacionY): one or more data fields of a track or route
// drawn against time, distance or a field into a bitmap. The profile frame below the map
// (profile_frame.h) owns one.
//
// Files: profile_graph.cpp (set-up, ranges, layout, mapping), profile_graph_axes.cpp (axes, ticks, labels
// and the time tables), profile_graph_curves.cpp (curves, point names, the logo).
//
// World units: x is the X value (seconds, metres or field units) plus the left margin in world units; y
// grows downwards, each series' band ending at its base. Every division by a range, a scale or a band
// height is guarded: the scales never fall below 0.001 and the rooms never below 10 pixels, so that
// empty, flat or NaN data gives no curve or no axis but never a division by zero.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dstring.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "charts/graph_context.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/gdi_objects.h"

class TCampos;
class TColorVariableParams;
class TElementoGPS;
class TTrack;
class TTrackRutaBase;
class TValCampo;
class TVectorElementosGPS;

// The slopes of a track's points made in one pass (TTrack::Pendientes_Puntos), for whoever reads the slope
// of every point of a profile: each point's own would walk the slope window again (quadratic over long
// stops). Empty for a route or any other element, whose slopes are asked point by point.
struct TPendientesPerfil {
    TTrack* track = nullptr;
    std::vector<float> pendientes;
    // Made for e when it is a track and the field is the point's slope.
    void Prepara(TTrackRutaBase& e, int32_t campo);
};

// The value of a field at profile index i of a track or route (a route answers per route point; field 14
// is the distance from the start); false when the point has none or it is not a finite number. The slope
// of a track's point is read from pasada when it was made for that track.
bool ValorCampoPerfil(TTrackRutaBase& e, int32_t campo, int i, double& valor,
                      const TPendientesPerfil* pasada = nullptr);
// The same as a field value (names, icons).
bool ValCampoPerfil(TTrackRutaBase& e, int32_t campo, int i, TValCampo& v, const TPendientesPerfil* pasada = nullptr);

// What a graph shows: one element, or every present entry of a list. Not owned.
struct TDatosGrafica {
    TVectorElementosGPS* lista = nullptr;
    TTrackRutaBase* elemento = nullptr;
    // The elements shown, in order (the single element, or the list's tracks and routes).
    int Num() const;
    TTrackRutaBase* Elemento(int i) const;
};

// The horizontal axis. modo and campo point at the painter's fields.
struct TVisualizacionX {
    static constexpr int kTiempo = 0, kDistancia = 1, kCampo = 2;
    const int32_t* modo = nullptr;
    const int32_t* campo = nullptr;
    TTempsUTC inicio;            // first time of the data (time mode)
    float desplazamiento = 0.0f; // X value at the left edge
    TTempsUTC fin;               // last time of the data
    TDatosGrafica* datos = nullptr;
    float rango = 0.0f; // length of the axis in X units

    // The X value of point i of an element in the current mode; false when the point has none.
    bool Valor(TTrackRutaBase& e, int i, double& x) const;
};

// One series: a data field in its band. Owned by the painter's series list.
struct TVisualizacionY {
    TVisualizacionY(int32_t campo, TColorIG color, TDatosGrafica* datos, TVisualizacionX* ejeX);

    float escala = 1.0f; // world height of one unit of the value
    int32_t campo = 0;
    float rango = 0.0f;
    float base = 0.0f; // world y of the bottom of the band
    float minimo = 0.0f;
    float maximo = 0.0f;
    TColorIG color;
    TDatosGrafica* datos = nullptr;
    TVisualizacionX* ejeX = nullptr;
    TDibIG logo;              // style 4, read on first use
    bool logoFallido = false; // the logo could not be read; never tried again
    float anchoEtiquetas = 0.0f;
    float paso = 100.0f; // rounding step of the range and step between labels

    // Defaults of escala and paso by field id.
    static void Defaults(int32_t campo, float& escala, float& paso);
    // Minimum and maximum over the data, rounded out to whole steps; false without any value.
    bool Calcula_Rango();
    // Rounds [mn, mx] out to whole steps of paso into minimo, maximo and rango.
    void Redondea(double mn, double mx);
    float Pixel_Y(float valor, const IDCgraficas& dc) const;
    // Pixel width reserved for the series' labels in dc's current font.
    float Ancho_Etiquetas(IDC& dc, bool compacto) const;
    // Reads "PimbraGraphs.bmp" of the internal symbols once; false (and logoFallido) when it cannot.
    bool Carga_Logo();
    // The file the logo is read from; tests point it elsewhere. Empty: the program's internal symbols.
    static DString& RutaLogo();
};

// Paints a profile graph into its own IDCgraficas, which the owner has attached to a bitmap (BeginPaint)
// and sized (ancho, alto). Owned by the profile frame; user-interface thread only.
class TGraficaPerfil {
public:
    static constexpr int kEstiloAjustes = -1; // take "Graficas"/"Estilo"
    static constexpr int kEstiloLogo = 4;
    static constexpr int kEstiloVentana = 100; // the comparison window's pass
    static constexpr float kSinAltitud = -9999.0f;

    // ventanaComparacion: the times of a part to highlight (owned by the caller, may be null).
    TGraficaPerfil(TTrackRutaBase* elemento, const TTemps64_UTC* ventanaComparacion, bool compacto);
    TGraficaPerfil(const TGraficaPerfil&) = delete;
    TGraficaPerfil& operator=(const TGraficaPerfil&) = delete;

    // Rebuilds the series: from campos (one per field) when given, else one altitude series when compact,
    // else the setting "Campos"/"Graficas". campoX: an X field id, else distance for routes and the setting
    // "Graficas"/"ParamX_Graficas" for the rest.
    void Prepara_Series(bool ruta, bool compacto, const TCampos* campos, const int32_t* campoX);
    // Lays the graph out and draws it; esquina receives the bottom-right end of the X axis. With
    // usarColores false the colours are the painter's defaults. False when nothing could be laid out.
    bool Pinta(TPointIG& esquina, bool usarColores, TColorIG colorTexto, TColorIG colorEjes, TColorIG colorRejilla,
               TColorIG colorRelleno, TColorIG colorFondo, TColorIG colorLinea);
    // Pixel x of an X value and pixel y of a value of the first series (after a paint).
    float Pixel_X(float valor);
    float Pixel_Y(float valor);
    // Whether the last layout was a flat strip (no axes, no labels).
    bool Plano() const { return plano_; }

    int32_t estilo = kEstiloAjustes;
    bool superpuestas = false;
    int32_t modoX = TVisualizacionX::kDistancia;
    int32_t campoX = 35;
    bool ajustar = true;
    bool compacto = false;
    IDCgraficas dc;
    TFontIG fuente;
    TDatosGrafica datos;
    const TTemps64_UTC* ventanaComparacion = nullptr; // two times, or null
    const TTemps64_UTC* ventanaX = nullptr;           // two times limiting distance mode, or null
    VectorP<TVisualizacionY> series{5, 5, true};
    TVisualizacionX ejeX;
    float margenIzq = 4.0f;
    float margenDer = 6.0f;
    float margenIzqMundo = 0.0f;

    // ---- Pieces of the layout (profile_graph_axes.cpp), public for their tables of cases ----
    // Time step and its major step for a seed in seconds.
    static void Paso_Tiempo(double semilla, double& paso, double& mayor);
    // The time floored to a step on its UTC fields.
    static TTempsUTC Suelo_Tiempo(const TTempsUTC& t, double paso);
    // The label of a local time for a step, with the unit suffix when asked.
    static DString Etiqueta_Tiempo(const TTemps& t, double paso, bool sufijo);
    // Whether a UTC time lies on a boundary of the major step.
    static bool Limite_Mayor(const TTempsUTC& t, double mayor);
    // 1, 2, 5 or 10 times a power of ten.
    static double Numero_Redondo(double v);

private:
    struct Colores {
        bool usar;
        TColorIG texto, ejes, rejilla, relleno, fondo, linea;
    };
    // Steps of Pinta.
    void Calcula_Rangos_Series();
    void Calcula_Bandas();
    bool Calcula_RangoX();
    bool Un_Elemento() const;
    float Banda_Total() const;
    void Pasada_Ejes(bool primera, const Colores& c);
    void Eje_Vertical(TVisualizacionY& s, bool primera, bool rejilla, const Colores& c);
    void Eje_Horizontal(TVisualizacionY& s, float filaRejilla, const Colores& c);
    void Curvas(TVisualizacionY& s, int estiloPasada, const Colores& c);
    void Curva_Elemento(TVisualizacionY& s, TTrackRutaBase& e, int estiloPasada, const Colores& c);
    // Steps of Curva_Elemento (profile_graph_curves.cpp).
    struct PuntosCurva;
    static TColorIG Relleno_Curva(int estiloPasada, const Colores& c);
    void Puntos_Curva(TVisualizacionY& s, TTrackRutaBase& e, int primero, int ultimo, const TColorVariableParams* rampa,
                      int colorear, PuntosCurva& p);
    void Nombres_Curva(TTrackRutaBase& e, const PuntosCurva& p, const Colores& c);
    void Pinta_Logo(TVisualizacionY& s);
    float EscalaPantalla() const;

    float t_ = 0.0f; // top margin, pixels
    float b_ = 0.0f; // bottom row, pixels
    bool plano_ = false;
    bool compartidas_ = false; // the overlaid series share one range
};
