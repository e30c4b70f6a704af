// How a route appears on the map: straight legs as lines or arrows, leg shapes as polylines, on-road
// legs along their road geometry, the route points as waypoints, the triangle overlay of a flight task,
// the mark of a selected point and the rubber band of a dragged point. The map viewer calls
// Pinta_Elemento on the drawing thread.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "geodesy/idc_coord.h"
#include "graphics/gl_camera.h"
#include "graphics/idc_opengl.h"
#include "model/elements/element_block.h"
#include "model/elements/element_selection.h"
#include "settings/config.h"
#include "tracks/route.h"

namespace {

const TColorIG kNegro(0u);
const TColorIG kBlanco(0x00FFFFFFu);
const TColorIG kRojoClaro = TColoresIG::F_LtRed();
const TColorIG kVerdeTarea(0x00AA00u);
// The on-road geometry: its casing and its centre line, the centre's width and style value factors.
const TColorIG kCarretera(924455u);
const TColorIG kCarreteraCentro(2405537u);
constexpr float kFactorCentro = 0.7f;
// Above this many pixels per metre at a point the on-road geometry is drawn.
constexpr float kEscalaCarretera = 0.2f;
// Consecutive on-road points drawn are at least this many pixels apart along the legs.
constexpr float kPixelsEntrePuntos = 5.0f;
// An FAI task's optimised distance from which straight legs are no longer drawn.
constexpr float kDistanciaFai = 2.0f;
// Arrows of straight legs: a leg shorter on screen than kLegCorta x scale gets the small head.
constexpr int kLegCorta = 20;
constexpr int kFlechaGrande = 20, kFlechaGrandeAncho = 10;
constexpr int kFlechaPequenya = 10, kFlechaPequenyaAncho = 5;
constexpr float kSemiAngulo = 0.25f;
// Pixels per metre above which a leg's label index is recorded.
constexpr float kEscalaEtiqueta = 0.025f;
// The overlay needs a task of this many points.
constexpr int kPuntosTarea = 4;
// Rings of a marked point and the width of its leg.
constexpr float kAnillos[3] = {3.0f, 6.0f, 9.0f};
constexpr int kAnchoLegMarcada = 3;
// Paint modes of the on-road geometry.
constexpr int kModoNormal = 0;
constexpr int kModoSeguido = 25;

bool Dentro(const TRectIG& r, const TPointIG& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Whether a geographic rectangle meets the client area (an empty one, or one that cannot be
// converted, counts as visible).
bool RectanguloVisible(IDCcoord& dc, const TRectCoord& r) {
    if (!r.Rellenado()) return true;
    TPuntoCoord esquinas[4];
    r.Esquinas(esquinas);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int k = 0; k < 4; ++k) {
        TPointIG q;
        if (!dc.GeoToScreen(esquinas[k], q)) return true;
        x0 = k == 0 ? q.x : std::min(x0, q.x), x1 = k == 0 ? q.x : std::max(x1, q.x);
        y0 = k == 0 ? q.y : std::min(y0, q.y), y1 = k == 0 ? q.y : std::max(y1, q.y);
    }
    const TRectIG c = dc.GetClientRect();
    return !(x1 < c.left || x0 > c.right || y1 < c.top || y0 > c.bottom);
}

// A shape painted in the given style for this paint only; its own style comes back afterwards.
void PintaForma(IDCcoord& dc, TPolilineaCoords& forma, TColorIG color, int ancho, float valor, int modo) {
    if (!forma.Estilo()) forma.Crea_Estilo();
    TEstiloPolilinea* e = forma.Estilo();
    const TEstiloPolilinea guardado = *e;
    e->color_linea = color;
    e->ancho_pixels = ancho;
    e->ancho_metros = valor;
    forma.Pinta(dc, modo, nullptr, true);
    *e = guardado;
}

} // namespace

void TRuta::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    Pinta(dc, 0, -1, true, sels);
}

void TRuta::Pinta(IDCcoord& dc, int primero, int ultimo, bool iconos, TTElementoGPS_Sels* sels) {
    if (!TieneFlag(kFlagVisible)) return;
    TThreadBlockElem bloque(this, false, "TRuta::Pinta");
    const int n = Count();
    if (n == 0) return;
    if (ultimo < 0 || ultimo > n - 1) ultimo = n - 1;
    primero = std::max(primero, 0);
    if (primero > ultimo) return;
    const bool seleccionado = sels && (sels->flags & TTElementoGPS_Sels::kSeleccionado) != 0;
    const bool en_3d = dc.Tipo() == IDCcoord::kTipo3D;
    const float escala_vista = dc.GetResolutionFactor();
    const int pluma = std::max(1, int(escala_vista * float(ancho + (seleccionado ? 2 : 0))));
    const bool rectas = !(fai == 1 && Distancia_Optimizada() >= kDistanciaFai);
    TTramosOnRoad* carretera = Get_Tramos_OnRoad();
    const bool flechas = n <= kPuntosMaximosFlechas && !carretera;
    const bool flechas_carretera = carretera && bool(Config().DrawOnRoadRouteArrows);
    if (carretera) iconos = false;
    const TRectIG cliente = dc.GetClientRect();
    TColorIG linea = color;
    linea.SetAlpha(0);
    int etiqueta = -1;

    // The points drawn: with on-road legs only those at least a few pixels apart along the legs.
    std::vector<int> dibujados;
    float acumulado = 0.0f;
    for (int k = primero; k <= ultimo; ++k) {
        if (k > primero) acumulado += Distancia_Entre_Puntos(k - 1, k) * dc.GetScale();
        if (!carretera || k == primero || k == ultimo || acumulado >= kPixelsEntrePuntos) {
            dibujados.push_back(k);
            acumulado = 0.0f;
        }
    }

    // First pass: the legs.
    for (size_t d = 1; d < dibujados.size(); ++d) {
        const int a = dibujados[d - 1], b = dibujados[d];
        TPolilineaCoords* forma = Forma_Tramo(a);
        if (forma && b == a + 1) {
            TRectCoord r;
            forma->Incre_Extremos(r);
            if (RectanguloVisible(dc, r)) PintaForma(dc, *forma, color, pluma, valor_estilo, kModoNormal);
            continue;
        }
        if (!rectas) continue;
        TPointIG p, q;
        if (!dc.GeoToScreen(At(a)->punto, p) || !dc.GeoToScreen(At(b)->punto, q)) continue;
        if (en_3d && dc.Get3D()) {
            // Through the 3D layer, on the ground under the view's camera.
            ++dc.lineas3D;
            IDCOpenGL* gl = dynamic_cast<IDCOpenGL*>(dc.Get3D());
            vector3D wa, wb;
            if (gl && dc.ProyectaPunto(At(a)->punto, wa) && dc.ProyectaPunto(At(b)->punto, wb)) {
                gl->SetColor(color);
                gl->SetLineWidth(float(pluma));
                TCamaraGL camara(gl, dc.viewMatrix, dc.projMatrix, dc.GetDrawRect());
                gl->Line3D(wa, wb);
            }
            continue;
        }
        dc.SetPen(linea, pluma, 0);
        dc.SetBrush(linea);
        if (flechas) {
            const bool corta = std::abs(q.x - p.x) + std::abs(q.y - p.y) < int(float(kLegCorta) * escala_vista);
            const int largo = int(float(corta ? kFlechaPequenya : kFlechaGrande) * escala_vista);
            const int anchura = int(float(corta ? kFlechaPequenyaAncho : kFlechaGrandeAncho) * escala_vista);
            dc.Flecha(p, q, largo, anchura, true, 0, 0, kSemiAngulo);
        } else {
            dc.Line(p, q);
            if ((Dentro(cliente, p) || Dentro(cliente, q)) && dc.GetScale() > kEscalaEtiqueta) etiqueta = a;
        }
    }

    // Second pass: the points and the on-road geometry.
    if (iconos || flechas_carretera) {
        for (const int k : dibujados) {
            TBaliza* b = At(k);
            TPointIG q;
            if (!b || !dc.GeoToScreen(b->punto, q)) continue;
            if (flechas_carretera && carretera && k < carretera->Count()) {
                TPuntRutaOnRoad* leg = (*carretera)[k];
                if (leg && leg->geometria && dc.GetScaleAt(q.x, q.y) > kEscalaCarretera) {
                    const int modo = leg->pintar ? kModoSeguido : kModoNormal;
                    PintaForma(dc, *leg->geometria, kCarretera, pluma, valor_estilo, modo);
                    PintaForma(dc, *leg->geometria, kCarreteraCentro, std::max(1, pluma / 2),
                               valor_estilo * kFactorCentro, modo);
                }
            }
            if (!iconos || !Dentro(cliente, q)) continue;
            if (b->GetSubString(TBaliza::kSimbolo).strlen() == 0 && b->GetSubString(TBaliza::kNombre).strlen() == 0)
                continue;
            b->Dibuja(dc, q, b->Radio_Circulo(), true, false, 0, false, nullptr);
        }
    }

    // The task overlay: every point projected into a buffer sized to the route.
    if (color_superpuesto.col != 0 && n >= kPuntosTarea && !en_3d) {
        std::vector<TPointIG> tarea(static_cast<size_t>(n));
        bool todos = true;
        for (int k = 0; k < n && todos; ++k)
            todos = dc.GeoToScreen(At(k)->punto, tarea[size_t(k)]);
        if (todos) {
            dc.SetPen(kVerdeTarea, pluma + 2, 0);
            dc.SetBrush(kVerdeTarea);
            const int largo = int(float(kFlechaGrande) * escala_vista);
            const int anchura = int(float(kFlechaGrandeAncho) * escala_vista);
            for (int k = 1; k < n - 2; ++k)
                dc.Flecha(tarea[size_t(k)], tarea[size_t(k + 1)], largo, anchura, true, 0, 0, kSemiAngulo);
            dc.Flecha(tarea[size_t(n - 2)], tarea[1], largo, anchura, true, 0, 0, kSemiAngulo);
            dc.SetPen(kRojoClaro, pluma + 1, 0);
            dc.Line(tarea.front(), tarea.back());
        }
    }
    if (carretera && etiqueta >= 0) carretera->indice_etiqueta = etiqueta;
}

void TRuta::Marca_Punto(IDCcoord& dc, int n) {
    const TBaliza* b = At(n);
    TPointIG q;
    if (!b || !dc.GeoToScreen(b->punto, q)) return;
    dc.SetPen(kRojoClaro, 1, 0);
    for (const float r : kAnillos)
        dc.Circle(q, r);
    if (n > 0 && n < Count() - 1 && !Forma_Tramo(n)) {
        TPointIG s;
        if (!dc.GeoToScreen(At(n + 1)->punto, s)) return;
        TColorIG c = color;
        c.SetAlpha(0);
        dc.SetPen(c, kAnchoLegMarcada, 0);
        dc.Line(q, s);
    }
}

void TRuta::Pinta_Drag(IDCcoord& dc, const TPointIG& p, int a, int modo) {
    const int n = Count();
    if (n == 0) return;
    dc.SetPen(int(Config().Vision_Nocturna) != 0 ? kBlanco : kNegro, 1, 0);
    auto linea = [&](int k) {
        TPointIG q;
        if (const TBaliza* b = At(k); b && dc.GeoToScreen(b->punto, q)) dc.Line(q, p);
    };
    if (n == 1) {
        linea(0);
        return;
    }
    if (modo == 1) {
        if (a > 0) linea(a - 1);
    } else if (a >= 0) {
        linea(a);
    }
    if (a + 1 < n) linea(a + 1);
}
