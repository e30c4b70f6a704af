// The chart behind the track and route graphs: curves of chart points (distance and time against one
// or two charted fields), the axes, the view (plot area, scales, zoom, pans) and the interaction state
// (cursor, selection, hint, pointed and selected points, pivot, sliders). The chart facade
// (charts/chart_facade.h) fills it from a track or route; the painting draws it on these fields.
//
// Files: charts.cpp (points, curves, state, axes, picking), chart_zoom.cpp (extent, scales, zoom, pan,
// screen mapping), chart_paint.cpp (OnPaint: layout, checks, status message, painting order),
// chart_axes.cpp (captions, axis lines, ticks, labels, multiplier), chart_curves.cpp (line and block
// curves with their screen caches, symbols and sliders), chart_markers.cpp (value markers, pointed and
// selected points, selection rectangle, hint box).
//
// Screen mapping, shared by painting, picking and the pivot, with v the current X value (x1 on the
// distance axis, else x2):
//   x = trunc(v * escalaX * zoomX + desplX + areaGrafica.left - origenX)
//   y = trunc(areaGrafica.bottom - w * escalaY * zoomY + origenY + desplY)   (w = y1 or y2)
// A value that lands beyond +-kLimitePantalla pixels is held there before truncating, so extreme zooms
// give a position far off the plot rather than an undefined conversion.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/vectors.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "graphics/gdi_objects.h"
#include "graphics/screen_types.h"
#include "model/fields/field_ids.h"

class TElementoGPS;
class TDibIG;
class IDC;

// One chart point: an exported value class, copied by value.
class TPuntoGraf {
public:
    float x1 = -1.0f;                 // first X axis (distance)
    float y1 = -1.0f;                 // first Y axis
    float x2 = -1.0f;                 // second X axis (time)
    float y2 = -1.0f;                 // second Y axis
    DString etiqueta;                 // waypoint names, or "Point number: " and the index
    int tramo = 0;                    // segment of the point in its track, -1 none
    TDibIG* icono = nullptr;          // waypoint symbol at the point, not owned
    TElementoGPS* elemento = nullptr; // element the point comes from, not owned
    int indice = -1;                  // index of the point in its element
    TColorIG color{0u};               // colour of the curve at this point
    bool marcado = false;

    TPuntoGraf() = default;
    TPuntoGraf(float x1_, float y1_, float x2_, float y2_, const DString& etiqueta_, int tramo_, TDibIG* icono_,
               TElementoGPS* elemento_, int indice_, TColorIG color_, bool marcado_);
    TPuntoGraf(const TPuntoGraf& o);
    TPuntoGraf& operator=(const TPuntoGraf& o);
    ~TPuntoGraf();

    DString getEtiqueta() const { return etiqueta; }
    TColorIG getColor() const { return color; }
    bool getMarcado() const { return marcado; }

    // The result of picking when nothing matches: the empty point with colour -1 (all bits set).
    static TPuntoGraf NoPunto();
};

// A waypoint symbol placed by the curve drawing.
struct iconosPaint {
    TRectIG rectOrigen{0, 0, 0, 0};
    TRectIG rectDestino{0, 0, 0, 0};
    TDibIG* icono = nullptr;
    int x = 0, y = 0;
    DString texto;
    int indice = 0;
};

// An additional slider at an X value.
struct deslizador {
    bool visible = false;
    double valor = 0.0;
    int id = 0;
    TColorIG color{0u};
};

// The saved view of a chart (exported plain record, in this order).
struct GraficasState {
    int32_t areaGrafica[4] = {0, 0, 0, 0};
    int32_t actualCoords[2] = {-1, -1};
    int32_t desplX = 0, desplY1 = 0, desplY2 = 0;
    int32_t origenX = 0, origenY1 = 0, origenY2 = 0;
    float escalaX = 0, escalaY1 = 0, escalaY2 = 0;
    float zoomX = 1, zoomY1 = 1, zoomY2 = 1;
    float factorX = 1, factorY1 = 1, factorY2 = 1;
};

// One curve: the points of one track or route, its colours, name, kind and pen.
class Grafica {
public:
    TElementoGPS* elemento = nullptr; // not owned
    bool modificada = true;           // the painting must rebuild the screen cache
    // Screen cache of the painting; empty on creation.
    int numPuntosCache = 0;
    TPointIG* puntosPantalla1 = nullptr;
    TPointIG* puntosPantalla2 = nullptr;
    TColorIG* coloresPantalla = nullptr;
    int numPantalla1 = 0, numPantalla2 = 0;
    VectorS<TPuntoGraf> puntos{10, 10};
    TColorIG color{0u};
    TColorIG colorRelleno{0u};
    DString nombre;
    int tipo = 0; // 0 line, 1 blocks; other kinds are not drawn
    TPenIG pen;

    Grafica() = default;
    Grafica(const Grafica& o);
    Grafica& operator=(const Grafica&) = delete;
    ~Grafica();

    // Frees the screen cache.
    void LiberaCache();
};

// The chart: the owning ordered list of its curves plus axes, view and interaction state. Used on the
// user-interface thread only; takes no locks and keeps plain pointers to the elements it shows.
class TOrvanCharts : public VectorS<Grafica> {
public:
    // Pixels beyond which a mapped screen position is held (far outside any screen).
    static constexpr double kLimitePantalla = 1.0e8;
    // Colour that marks the no-point result.
    static constexpr uint32_t kColorNinguno = 0xFFFFFFFFu;

    TOrvanCharts();
    ~TOrvanCharts() override;

    // ---- Axes
    void setUnidadEjeX1(TEnumUnidades u);
    void setMagnitudEjeX1(TEnumTipoMagnitudes m);
    void setCampoEjeX1(TEnumCampo c);
    void setUnidadEjeX2(TEnumUnidades u);
    void setMagnitudEjeX2(TEnumTipoMagnitudes m);
    void setCampoEjeX2(TEnumCampo c);
    void setUnidadEjeY1(TEnumUnidades u) { unidadEjeY1 = u; }
    void setUnidadEjeY2(TEnumUnidades u) { unidadEjeY2 = u; }
    void setMagnitudEjeY1(TEnumTipoMagnitudes m) { magnitudEjeY1 = m; }
    void setMagnitudEjeY2(TEnumTipoMagnitudes m) { magnitudEjeY2 = m; }
    void setCampoEjeY1(TEnumCampo c) { campoEjeY1 = c; }
    void setCampoEjeY2(TEnumCampo c) { campoEjeY2 = c; }
    // Switches the X axis between distance and time; stores the choice in "ParamX_Graficas".
    bool changeAxisX();
    bool changeAxisX(bool distancia);
    void changeAxisY(bool v) {
        cambiaEjeY = v;
        recalcular = true;
    }
    void setVerHora(bool v) { verHora = v; }
    void setVerMagnitudes(bool v) { verMagnitudes = v; }

    // ---- View and interaction
    void setViewMode(int modo);
    void setPintarParrilla(bool v) { pintarParrilla = v; }
    void setBGColor(TColorIG c) { bgColor = c; }
    void setPintaBolita(bool v) { pintaBolita = v; }
    void setSelectedGraph(int v) { selectedGraph = v; }
    void setHayWP(bool v) { hayWP = v; }
    bool getHayWP() const { return hayWP; }
    void setResaltaWP(bool v) { resaltaWP = v; }
    void setVerMosca(bool v) { verMosca = v; }
    void setPintaSelect(bool v) { pintaSelect = v; }
    void setFont(const TFontIG& etiquetas, const TFontIG& titulos);
    void setActualCoords(int x, int y) {
        actualCoords[0] = x;
        actualCoords[1] = y;
    }
    void mouseLeave() { setActualCoords(-1, -1); }
    void activaHint(const TPuntoGraf& punto, bool activo);
    void activaPivot(const TPuntoGraf& punto, bool activo);
    void pintaMosca(TElementoGPS* elemento, int indice);
    int getSenyalatedObj() const { return senyalatedObj; }
    void setSelectedObj(TElementoGPS* elemento, int indice);
    int getSelectedObj() const { return selectedObj; }
    void setDeslizador(TElementoGPS* elemento, double valor, bool porTiempo);
    void updateAdditionalDeslizador(bool visible, double valor, int id, TColorIG color);
    // 0 nothing, 1 plot, 2 X caption, 3 first Y caption, 4 second Y caption, 5 first Y labels,
    // 6 second Y labels.
    int getObjectOnCoords(int x, int y) const;
    TPuntoGraf findPuntoCoords(int x, int y, bool conY) const;

    // ---- Zoom and pan
    void setSelIniPos(int x, int y) {
        selIniPos[0] = x;
        selIniPos[1] = y;
    }
    void setSelFinPos(int x, int y) {
        selFinPos[0] = x;
        selFinPos[1] = y;
    }
    void zoomToSelection();
    void setZoom(float dx, float dy, bool centrado, int cx, int cy);
    bool resetZoom(bool quitaZoom);
    void setMove(int dx, int dy);
    void setZoomMode(int modo);
    void getState(GraficasState& estado) const;
    void setState(const GraficasState& estado);
    int getWidth() const { return anchoTotal; }
    int getHeight() const { return altoTotal; }
    // Scales, factors and origins from the plot area and the extent, as each paint does after its
    // layout: 0 when the chart can be drawn, else the status code (2 no curve, 3 fewer than two points,
    // 4 empty X extent, 7 empty first Y extent, 8 empty second Y extent).
    int calculaEscalas();

    // ---- Screen mapping (see the top of this file)
    int pantallaX(double v) const;
    int pantallaY1(double w) const;
    int pantallaY2(double w) const;
    float valorX(const TPuntoGraf& p) const { return ejeXDistancia ? p.x1 : p.x2; }

    // ---- Curves and points
    int addGrafica(TColorIG color, TColorIG colorRelleno, const DString& nombre, int tipo, TElementoGPS* elemento);
    void asignaPen(const TPenIG& pen, int curva);
    bool addPoint(float x1, float x2, float y1, float y2, const DString& etiqueta, TDibIG* icono, TColorIG color,
                  int tramo, int curva, int indice, TElementoGPS* elemento, bool marcado);
    void getPunto(int curva, int indice, float& x1, float& y1, float& x2, float& y2) const;
    int getNumPoints(int curva) const;
    void Vacia(int curva);
    void getVuelos(VectorS<TElementoGPS*>& lista) const;
    void ReCalculateData();
    void clean();

    // ---- Painting (UI thread; dc is the caller's and stays selected as the painting leaves it)
    // Lays the chart out in rect and paints it: 0, or 1 while a magnified symbol still grows (paint
    // again soon); 2 to 8 when the status message was painted instead (see pintaMensaje).
    int OnPaint(IDC* dc, TRectIG rect);
    // The status message of a chart that cannot be drawn: 2 no curve, 3 fewer than two points, 4 no X
    // extent (answers 5 or 6 after switching the X axis), 7 no Y1 extent, 8 no Y2 extent (removes it).
    int pintaMensaje(IDC* dc, TRectIG rect, int codigo);
    void pintaEjes(IDC* dc, const TRectIG& rect);
    void pintaEjesY(IDC* dc);
    // The steps of pintaEjesY (chart_axes.cpp).
    void pintaTirasEjesY(IDC* dc);
    void pintaRejillaY(IDC* dc, float y, bool banda, const TRectIG& rb);
    bool pintaMarcaY(IDC* dc, int x, float y, float v, float q, float vmin, float vmax, bool y1, bool comprueba);
    bool pintaValoresY1(IDC* dc, float a, float c, float Q1);
    void pintaValoresY2(IDC* dc, float f, float b, float Q2);
    void pintaEjeX(IDC* dc);
    void pintaGraficas(IDC* dc, const TRectIG& rect);
    void pintaCurva(IDC* dc, Grafica& g, const TRectIG& rect, bool seleccionada);
    // The steps of pintaCurva (chart_curves.cpp).
    bool preparaCacheCurva(Grafica& g, int n);
    void calculaPantallaCurva(Grafica& g, int n);
    void pintaExtremosCurva(IDC* dc, Grafica& g, const TRectIG& rect);
    void pintaRellenoCurva(IDC* dc, Grafica& g);
    const iconosPaint* pintaSimbolosCurva(IDC* dc, Grafica& g);
    void pintaSimboloResaltado(IDC* dc, const iconosPaint& r, const TRectIG& rect);
    void pintaDeslizadorCurva(IDC* dc, Grafica& g, const TRectIG& rect);
    void pintaBloques(IDC* dc, Grafica& g, const TRectIG& rect, bool seleccionada);
    void pintaSeleccion(IDC* dc);
    void pintaMarcaValor(IDC* dc, const TRectIG& rect, TColorIG color, float xa, float xb, double tiempo,
                         double distancia);
    void pintaDeslizadorEntrePuntos(IDC* dc, const TRectIG& rect, TColorIG color, const TPuntoGraf& p,
                                    const TPuntoGraf& q);
    void pintaBolitaCursor(IDC* dc, const TRectIG& rect);
    void pintaPuntoMosca(IDC* dc, const TRectIG& rect);
    void pintaPuntoSeleccionado(IDC* dc, const TRectIG& rect);
    void pintaHint(IDC* dc);

    // ---- Fields (the painting reads and writes them)
    TEnumUnidades unidadEjeX{}, unidadEjeX1{}, unidadEjeX2{}, unidadEjeY1{}, unidadEjeY2{};
    TEnumTipoMagnitudes magnitudEjeX{}, magnitudEjeX1{}, magnitudEjeX2{}, magnitudEjeY1{};
    TEnumTipoMagnitudes magnitudEjeY2{}; // 0: no second Y axis
    TEnumCampo campoEjeX = CAMPO_NINGUNO, campoEjeX1 = CAMPO_NINGUNO, campoEjeX2 = CAMPO_NINGUNO;
    TEnumCampo campoEjeY1 = CAMPO_NINGUNO, campoEjeY2 = CAMPO_NINGUNO;
    TRectIG areaGrafica{0, 0, 0, 0};
    int actualCoords[2] = {-1, -1};
    int desplX = 0, desplY1 = 0, desplY2 = 0;
    int origenX = 0, origenY1 = 0, origenY2 = 0;
    int areaTotal[4] = {0, 0, 0, 0}; // left, top, right, bottom of the last paint
    int anchoTotal = 0, altoTotal = 0;
    float escalaX = 0, escalaY1 = 0, escalaY2 = 0;
    bool pintaBolita = false;
    bool pintarParrilla = false;
    TRectIG areaPulsable{0, 0, 0, 0};
    TRectIG areaTituloX{0, 0, 0, 0}, areaTituloY1{0, 0, 0, 0}, areaTituloY2{0, 0, 0, 0};
    bool moscaActiva = false;
    bool verMosca = true;
    int indiceMosca = -1;
    bool verHora = true;
    TPuntoGraf puntoHint;
    float zoomX = 1, zoomY1 = 1, zoomY2 = 1;
    float factorX = 1, factorY1 = 1, factorY2 = 1;
    TPuntoGraf maximos, minimos;
    int selIniPos[2] = {0, 0}, selFinPos[2] = {0, 0};
    bool pintaSelect = false;
    int selectedGraph = 0;
    DString nombreFuente;
    int tamFuentePequenya = 8, tamFuente = 0;
    TFontIG fuenteEtiquetas, fuenteTitulos;
    bool hayFuentes = false;
    int margenSuperior = 3;
    int grosorEje = 4;
    int largoMarca = 15;
    int selectedObj = -1, senyalatedObj = -1;
    TElementoGPS* elementoSeleccionado = nullptr;
    TElementoGPS* elementoMosca = nullptr;
    TDibIG* iconoOver = nullptr;
    TDibIG* iconoSelected = nullptr;
    TDibIG* iconoWpReposo = nullptr;
    TDibIG* iconoWfReposo = nullptr;
    bool ejeXDistancia = true;
    bool cambiaEjeY = true;
    bool hayWP = false;
    bool resaltaWP = true;
    int pasoResalte = 0;
    bool verMagnitudes = false;
    bool repintar = false;
    TElementoGPS* elementoDeslizador = nullptr;
    double valorDeslizador = -1.0;
    bool deslizadorPorTiempo = true;
    TColorIG bgColor{0x00FFFFFFu};
    int viewMode = 3;
    bool mensajeMostrado = false;
    int decimalesY1 = 0, decimalesY2 = 0;
    bool recalcular = true;
    TRectIG areaCurvasAnterior{0, 0, 0, 0};
    VectorS<iconosPaint> iconos{10, 5}, iconosOtros{10, 5};
    VectorS<TPointIG> puntosMarcados{10, 5};
    VectorS<TRectIG> areasEtiquetas{10, 5};
    VectorS<deslizador> deslizadores{5, 5};
    bool zoomActivo = false;
    bool pivotActivo = false;
    TPuntoGraf puntoPivot;
    TRectIG areaMultiplicador{0, 0, 0, 0};
    DString textoMultiplicador;
    int multiplicador = 0;
    int disposicion = 0;
    bool mostrarMultiplicador = true;
    bool etiquetasConSegundos = false;
};
