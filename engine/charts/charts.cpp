// The chart's points, curves, axes, interaction state and picking (charts.h). Zoom, pan, extent and
// the screen mapping are in chart_zoom.cpp.
#include "charts/charts.h"

#include <cmath>
#include <cstdlib>

#include "graphics/symbol_cache.h"
#include "settings/config.h"

// ---- TPuntoGraf

TPuntoGraf::TPuntoGraf(float x1_, float y1_, float x2_, float y2_, const DString& etiqueta_, int tramo_, TDibIG* icono_,
                       TElementoGPS* elemento_, int indice_, TColorIG color_, bool marcado_)
    : x1(x1_), y1(y1_), x2(x2_), y2(y2_), etiqueta(etiqueta_), tramo(tramo_), icono(icono_), elemento(elemento_),
      indice(indice_), color(color_), marcado(marcado_) {}

// Copies are shallow for icono and elemento: both objects end up pointing at the same symbol and
// element, and the destructor frees neither.
TPuntoGraf::TPuntoGraf(const TPuntoGraf& o) = default;
TPuntoGraf& TPuntoGraf::operator=(const TPuntoGraf& o) = default;
TPuntoGraf::~TPuntoGraf() = default;

// Only the colour is set; the other fields keep their defaults, so indice is -1 and elemento is
// null. A caller tells a miss by the colour, all bits set.
TPuntoGraf TPuntoGraf::NoPunto() {
    TPuntoGraf p;
    p.color = TColorIG(TOrvanCharts::kColorNinguno);
    return p;
}

// ---- Grafica

Grafica::Grafica(const Grafica& o)
    : elemento(o.elemento), modificada(true), color(o.color), colorRelleno(o.colorRelleno), nombre(o.nombre),
      tipo(o.tipo), pen(o.pen) {
    // The screen cache is left out of the copy: its pointers keep their null defaults, so two
    // curves never delete the same arrays, and modificada starts true so that the painting builds
    // new ones.
    puntos.CopyFrom(o.puntos);
}

Grafica::~Grafica() {
    LiberaCache();
}

void Grafica::LiberaCache() {
    delete[] puntosPantalla1;
    delete[] puntosPantalla2;
    delete[] coloresPantalla;
    // Nulling the pointers and zeroing the counts makes a second call harmless, which matters
    // because the destructor also runs this after Vacia(curva) may have done so.
    puntosPantalla1 = puntosPantalla2 = nullptr;
    coloresPantalla = nullptr;
    numPuntosCache = numPantalla1 = numPantalla2 = 0;
}

// ---- TOrvanCharts

TOrvanCharts::TOrvanCharts() : VectorS<Grafica>(2, 2) {
    // The member initializers have already run here, so clean() reads viewMode as 3 and sets
    // largoMarca to 15.
    clean();
    iconoSelected = CacheBMP::GetInternalDib("p_selected");
    iconoOver = CacheBMP::GetInternalDib("p_over");
    iconoWpReposo = CacheBMP::GetInternalDib("w_repose");
    iconoWfReposo = CacheBMP::GetInternalDib("wf_repose");
    recalcular = true;
    disposicion = 0;
}

TOrvanCharts::~TOrvanCharts() = default;

void TOrvanCharts::clean() {
    // The qualified name is needed: Vacia(int) of this class hides the base method, so a plain
    // Vacia(true) would convert true to 1 and empty curve 1 only.
    VectorS<Grafica>::Vacia(true);
    // The tick length follows the view mode in force before the reset.
    largoMarca = viewMode > 1 ? 15 : 3;
    unidadEjeX = unidadEjeX1 = unidadEjeX2 = unidadEjeY1 = unidadEjeY2 = TEnumUnidades{};
    magnitudEjeX = magnitudEjeX1 = magnitudEjeX2 = magnitudEjeY1 = magnitudEjeY2 = TEnumTipoMagnitudes{};
    areaGrafica = TRectIG(0, 0, 0, 0);
    actualCoords[0] = actualCoords[1] = -1;
    desplX = desplY1 = desplY2 = 0;
    origenX = origenY1 = origenY2 = 0;
    escalaX = escalaY1 = escalaY2 = 0;
    pintaBolita = false;
    pintarParrilla = false;
    moscaActiva = false;
    verMosca = true;
    indiceMosca = -1;
    verHora = true;
    zoomX = zoomY1 = zoomY2 = 1.0f;
    factorX = factorY1 = factorY2 = 1.0f;
    selIniPos[0] = selIniPos[1] = selFinPos[0] = selFinPos[1] = 0;
    pintaSelect = false;
    selectedGraph = 0;
    nombreFuente = "Arial";
    tamFuentePequenya = 8;
    hayFuentes = false;
    margenSuperior = 3;
    grosorEje = 4;
    selectedObj = senyalatedObj = -1;
    ejeXDistancia = true;
    cambiaEjeY = true;
    hayWP = false;
    resaltaWP = true;
    pasoResalte = 0;
    repintar = false;
    elementoDeslizador = nullptr;
    valorDeslizador = -1.0;
    deslizadorPorTiempo = true;
    bgColor = TColorIG(0x00FFFFFFu);
    // This must stay after largoMarca is computed, which reads the old mode. After a clean() in
    // mode 1 the tick length is 3 although the mode is 3 again.
    viewMode = 3;
    mensajeMostrado = false;
    decimalesY1 = decimalesY2 = 0;
    recalcular = true;
    zoomActivo = false;
    pivotActivo = false;
    mostrarMultiplicador = true;
}

// ---- Axes

void TOrvanCharts::setUnidadEjeX1(TEnumUnidades u) {
    unidadEjeX1 = u;
    // unidadEjeX holds the unit of whichever X axis is showing, so a setter touches it only when
    // its own axis is on display. The other axis keeps its value until changeAxisX copies it over.
    if (ejeXDistancia) unidadEjeX = u;
}
void TOrvanCharts::setMagnitudEjeX1(TEnumTipoMagnitudes m) {
    magnitudEjeX1 = m;
    if (ejeXDistancia) magnitudEjeX = m;
}
void TOrvanCharts::setCampoEjeX1(TEnumCampo c) {
    campoEjeX1 = c;
    if (ejeXDistancia) campoEjeX = c;
}
void TOrvanCharts::setUnidadEjeX2(TEnumUnidades u) {
    unidadEjeX2 = u;
    if (!ejeXDistancia) unidadEjeX = u;
}
void TOrvanCharts::setMagnitudEjeX2(TEnumTipoMagnitudes m) {
    magnitudEjeX2 = m;
    if (!ejeXDistancia) magnitudEjeX = m;
}
void TOrvanCharts::setCampoEjeX2(TEnumCampo c) {
    campoEjeX2 = c;
    if (!ejeXDistancia) campoEjeX = c;
}

bool TOrvanCharts::changeAxisX() {
    if (!verHora) {
        ejeXDistancia = true;
        return true;
    }
    // From here valorX reads the other X member of every point, so field, unit and magnitude must
    // switch together with the flag.
    ejeXDistancia = !ejeXDistancia;
    if (ejeXDistancia) {
        campoEjeX = campoEjeX1;
        unidadEjeX = unidadEjeX1;
        magnitudEjeX = magnitudEjeX1;
    } else {
        campoEjeX = campoEjeX2;
        unidadEjeX = unidadEjeX2;
        magnitudEjeX = magnitudEjeX2;
    }
    Config().ParamX_Graficas = ejeXDistancia ? 1 : 0;
    // The data is recalculated for the new axis before the zoom is reset, and the answer of
    // resetZoom becomes the result.
    ReCalculateData();
    return resetZoom(false);
}

bool TOrvanCharts::changeAxisX(bool distancia) {
    // Asking for the axis already showing does nothing and answers false, so neither the stored
    // setting nor the zoom is touched.
    if (ejeXDistancia == distancia) return false;
    return changeAxisX();
}

// ---- View and interaction

void TOrvanCharts::setViewMode(int modo) {
    recalcular = true;
    viewMode = modo;
    ReCalculateData();
}

void TOrvanCharts::setFont(const TFontIG& etiquetas, const TFontIG& titulos) {
    fuenteEtiquetas = etiquetas;
    fuenteTitulos = titulos;
    hayFuentes = true;
}

void TOrvanCharts::activaHint(const TPuntoGraf& punto, bool /*activo*/) {
    puntoHint = punto;
}

void TOrvanCharts::activaPivot(const TPuntoGraf& punto, bool activo) {
    pivotActivo = activo;
    puntoPivot = punto;
}

void TOrvanCharts::pintaMosca(TElementoGPS* elemento, int indice) {
    // -1 and -2 both mean "no pointed point"; -2 is kept so the caller can tell its own cases apart.
    moscaActiva = indice != -1 && indice != -2;
    elementoMosca = elemento;
    // Both fields take the index as given, so getSenyalatedObj can return -2 as well as -1.
    indiceMosca = senyalatedObj = indice;
}

void TOrvanCharts::setSelectedObj(TElementoGPS* elemento, int indice) {
    elementoSeleccionado = elemento;
    selectedObj = indice;
    // If several curves show the element the last one wins; if none does, selectedGraph keeps its
    // value. findPuntoCoords relies on it when picking without Y.
    for (int i = 0; i < Count(); i++)
        if (Existe(i) && (*this)[i]->elemento == elemento) selectedGraph = i;
}

void TOrvanCharts::setDeslizador(TElementoGPS* elemento, double valor, bool porTiempo) {
    elementoDeslizador = elemento;
    valorDeslizador = valor;
    deslizadorPorTiempo = porTiempo;
}

void TOrvanCharts::updateAdditionalDeslizador(bool visible, double valor, int id, TColorIG color) {
    // The id -1 is reserved as the order to remove all additional sliders; with another id the
    // matching slider is updated in place, or a new one is added if none has it.
    if (id == -1) {
        deslizadores.Vacia(true);
        return;
    }
    for (int i = 0; i < deslizadores.Count(); i++) {
        deslizador* d = deslizadores[i];
        if (d->id == id) {
            d->visible = visible;
            d->valor = valor;
            d->color = color;
            return;
        }
    }
    deslizador nuevo;
    nuevo.visible = visible;
    nuevo.valor = valor;
    nuevo.id = id;
    nuevo.color = color;
    deslizadores.Inserta(&nuevo);
}

static bool Dentro(const TRectIG& r, int x, int y) {
    // Left and top are inside, right and bottom are not: a rectangle from 10 to 20 holds 10 to 19.
    // One still at its initial zeros therefore contains no point.
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

int TOrvanCharts::getObjectOnCoords(int x, int y) const {
    if (Dentro(areaTituloX, x, y)) return 2;
    if (Dentro(areaTituloY1, x, y)) return 3;
    if (Dentro(areaTituloY2, x, y)) return 4;
    // The label strips are found by X alone, whatever Y is, and exclude both ends: with the
    // caption ending at 60 and the plot starting at 90, x from 61 to 89 gives 5. The second axis
    // lies further left, hence the next test.
    if (areaTituloY1.right < x && x < areaGrafica.left) return 5;
    if (areaTituloY2.right < x && x < areaTituloY1.left) return 6;
    if (Dentro(areaPulsable, x, y)) return 1;
    return 0;
}

TPuntoGraf TOrvanCharts::findPuntoCoords(int x, int y, bool conY) const {
    // Unlike Dentro, this accepts the right and bottom edges too, so a point drawn exactly on them
    // can be picked.
    if (x < areaGrafica.left || x > areaGrafica.right || y < areaGrafica.top || y > areaGrafica.bottom)
        return TPuntoGraf::NoPunto();
    const bool segundoEje = magnitudEjeY2 != 0;
    for (int c = 0; c < Count(); c++) {
        if (!Existe(c)) continue;
        const Grafica* g = (*this)[c];
        for (int i = 0; i < g->puntos.Count(); i++) {
            if (!g->puntos.Existe(i)) continue;
            const TPuntoGraf& p = *g->puntos[i];
            // X in single precision, the Y values in double precision.
            float fx = valorX(p) * escalaX * zoomX + float(desplX) + float(areaGrafica.left) - float(origenX);
            // Converting an out-of-range float to int is undefined, so the value is held first:
            // 3e9 becomes 100000000. Infinity and NaN go to the positive limit. The result must
            // match pantallaX, or picking would drift from the drawing.
            int sx = std::isfinite(fx) ? int(std::fmax(-kLimitePantalla, std::fmin(kLimitePantalla, double(fx))))
                                       : int(kLimitePantalla);
            int dx = std::abs(sx - x);
            bool coincide;
            if (y == -1) {
                coincide = dx < 5;
            } else if (dx > 4) {
                coincide = false;
            } else if (conY) {
                // A hit needs Y within 4 pixels on either axis; the second counts only when it has
                // a magnitude, as y2 means nothing without one.
                coincide = std::abs(pantallaY1(p.y1) - y) < 5 || (segundoEje && std::abs(pantallaY2(p.y2) - y) < 5);
            } else {
                // Without Y, curves crossing the same column cannot be told apart, so only the
                // selected curve, or the sole one, may answer.
                coincide = Count() == 1 || c == selectedGraph;
            }
            // The first match in curve and point order wins, not the nearest: with points at 97
            // and 100, picking at 100 returns the one at 97.
            if (coincide) return p;
        }
    }
    return TPuntoGraf::NoPunto();
}

// ---- Curves and points

int TOrvanCharts::addGrafica(TColorIG color, TColorIG colorRelleno, const DString& nombre, int tipo,
                             TElementoGPS* elemento) {
    Grafica* g = InsertNew();
    g->color = color;
    // A curve of colour 0 gets fill 0 too, whatever fill was passed.
    g->colorRelleno = color.col == 0 ? TColorIG(0u) : colorRelleno;
    g->nombre = nombre;
    g->tipo = tipo;
    g->elemento = elemento;
    return Count() - 1;
}

void TOrvanCharts::asignaPen(const TPenIG& pen, int curva) {
    (*this)[curva]->pen = pen;
}

bool TOrvanCharts::addPoint(float x1, float x2, float y1, float y2, const DString& etiqueta, TDibIG* icono,
                            TColorIG color, int tramo, int curva, int indice, TElementoGPS* elemento, bool marcado) {
    if (curva >= Count()) return false;
    Grafica* g = (*this)[curva];
    // Mind the order: addPoint receives x1, x2, y1, y2, while the constructor takes x1, y1, x2,
    // y2. All are floats, so a swap would compile silently.
    TPuntoGraf p(x1, y1, x2, y2, etiqueta, tramo, icono, elemento, indice, color, marcado);
    g->puntos.Inserta(&p);
    g->modificada = true;
    return true;
}

void TOrvanCharts::getPunto(int curva, int indice, float& x1, float& y1, float& x2, float& y2) const {
    // No index is checked here; the caller must pass an existing curve and point, for example
    // bounded by getNumPoints.
    const TPuntoGraf* p = (*this)[curva]->puntos[indice];
    x1 = p->x1;
    y1 = p->y1;
    x2 = p->x2;
    y2 = p->y2;
}

int TOrvanCharts::getNumPoints(int curva) const {
    if (curva < 0 || curva >= Count() || !Existe(curva)) return 0;
    return (*this)[curva]->puntos.Count();
}

void TOrvanCharts::Vacia(int curva) {
    if (curva == -1) {
        VectorS<Grafica>::Vacia(true);
        return;
    }
    if (curva < 0 || curva >= Count() || !Existe(curva)) return;
    Grafica* g = (*this)[curva];
    // The curve itself stays, with its colour, name, pen and index; only its points go. Its cache
    // is freed with them, so no screen positions of removed points remain.
    g->puntos.Vacia(true);
    g->LiberaCache();
}

void TOrvanCharts::getVuelos(VectorS<TElementoGPS*>& lista) const {
    for (int i = 0; i < Count(); i++) {
        if (!Existe(i)) continue;
        // One entry is added per curve, without filtering, so an element shown by two curves
        // appears twice.
        TElementoGPS* e = (*this)[i]->elemento;
        lista.Inserta(&e);
    }
}
