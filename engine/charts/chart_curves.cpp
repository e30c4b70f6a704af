// The chart's curves (chart_painting.h): the curve loop, line curves with their filled area, waypoint
// symbols, strips, marked points, start and end labels, the magnified symbol near the cursor and the
// slider markers, and block curves. Called by OnPaint after the axes.
//
// Screen cache: each curve keeps its points turned into pixels (puntosPantalla1/2 and their colours),
// rebuilt only when the curve or the chart changed (new points, zoom, pan, view mode, size). The rebuild
// thins the line: a point joins only when it lies more than kDistanciaMinima pixels from the last kept
// one in x or y, and the last point always joins, so long tracks draw about one vertex per 5 pixels.
#include <cmath>
#include <cstdlib>
#include <new>

#include "charts/chart_painting.h"
#include "graphics/dib.h"
#include "settings/config.h"

using namespace chartpaint;

namespace {

// Pixels a point must lie from the last kept one (in x or y) to join the line.
constexpr int kDistanciaMinima = 4;
// Alpha of the filled area under the selected curve.
constexpr int kAlphaRelleno = 51;
// Alpha of the strips under symbols and of the plate behind the magnified symbol.
constexpr int kAlphaTira = 100;
constexpr int kAlphaPlacaFinal = 200;
// Alpha of the selected block curve.
constexpr int kAlphaBloque = 176;
// Sizes of the symbols: three quarters at rest, growing 5 % a paint for kPasosResalte paints.
constexpr float kEscalaReposo = 0.75f;
constexpr float kCrecimiento = 0.05f;
constexpr int kPasosResalte = 5;
// Gap between the symbols and the plot top; the lift of the symbol over its background in mode 2.
constexpr int kHuecoSimbolo = 5;
constexpr int kElevacionFondo = 8;
// Pixels from the cursor within which a symbol is magnified.
constexpr int kRadioResalte = 5;
// Radii of the dots of compact charts and of marked points.
constexpr float kRadioPunto = 3.0f;
constexpr float kRadioMarcado = 4.0f;
// Size of the background symbols "w_repose" (32 x 32) and "wf_repose" (32 x 40).
constexpr int kLadoFondo = 32;
constexpr int kAltoFondoAlto = 40;
// Radius of the corners of the label boxes.
constexpr int kRadioEsquina = 5;

bool AlturaValida(const TDibIG* d) {
    return d != nullptr && d->Width() > 0 && d->Height() != 0;
}

} // namespace

void TOrvanCharts::pintaGraficas(IDC* dc, const TRectIG& rect) {
    for (int i = 0; i < Count(); ++i) {
        if (i == selectedGraph || !Existe(i)) continue;
        Grafica* g = (*this)[i];
        if (g->tipo == 0)
            pintaCurva(dc, *g, rect, false);
        else if (g->tipo == 1)
            pintaBloques(dc, *g, rect, false);
    }
    if (selectedGraph >= 0 && selectedGraph < Count() && Existe(selectedGraph)) {
        Grafica* g = (*this)[selectedGraph];
        if (g->tipo == 0)
            pintaCurva(dc, *g, rect, true);
        else if (g->tipo == 1)
            pintaBloques(dc, *g, rect, true);
    }
    recalcular = false;
}

void TOrvanCharts::pintaCurva(IDC* dc, Grafica& g, const TRectIG& rect, bool seleccionada) {
    dc->SetPen(g.color, 0);
    dc->SetBrush(g.color);
    dc->PushClipRect(areaPulsable);
    const int n = g.puntos.Count();
    if (n < 2 || !preparaCacheCurva(g, n)) {
        dc->ClearClipRect();
        return;
    }
    const bool llevaDeslizador = elementoDeslizador != nullptr && g.elemento == elementoDeslizador;
    if (rect.left != areaCurvasAnterior.left || rect.top != areaCurvasAnterior.top ||
        rect.right != areaCurvasAnterior.right || rect.bottom != areaCurvasAnterior.bottom) {
        areaCurvasAnterior = rect;
        recalcular = true;
    }
    if (g.modificada || recalcular) calculaPantallaCurva(g, n);

    if (verHora && viewMode >= 3) pintaExtremosCurva(dc, g, rect);
    if (seleccionada) pintaRellenoCurva(dc, g);

    // Lines.
    dc->SetPen(g.color, margenSuperior);
    dc->Polyline(g.puntosPantalla1, g.numPantalla1, g.coloresPantalla, margenSuperior, true);
    if (magnitudEjeY2 != 0) {
        dc->SetPen(g.colorRelleno, margenSuperior);
        dc->Polyline(g.puntosPantalla2, g.numPantalla2, nullptr, margenSuperior, true);
    }

    // Strips under the symbols.
    for (int i = 0; i < areasEtiquetas.Count(); ++i) {
        const TRectIG& r = *areasEtiquetas[i];
        if (viewMode < 3) {
            dc->SetBrush(Color(kBandaOscura));
            dc->RectangleA(r, kAlphaTira);
        } else {
            dc->SetBrush(Color(kBlanco));
            dc->RectangleA(r, kAlphaTira);
            dc->SetPen(Color(kCruceTira), 1);
            dc->Line(r.left + 1, r.top, r.right - 1, r.bottom);
        }
    }
    dc->ClearClipRect();

    const iconosPaint* resaltado = pintaSimbolosCurva(dc, g);

    // Additional sliders: their boxes show the slider's own value on the X axis shown.
    for (int i = 0; i < deslizadores.Count(); ++i) {
        const deslizador& d = *deslizadores[i];
        pintaMarcaValor(dc, rect, d.color, float(d.valor), float(d.valor), ejeXDistancia ? -1.0 : d.valor,
                        ejeXDistancia ? d.valor : -1.0);
    }

    // The magnified symbol.
    if (llevaDeslizador || (resaltado != nullptr && resaltaWP)) {
        if (resaltado != nullptr && resaltado->icono != nullptr) pintaSimboloResaltado(dc, *resaltado, rect);
    } else {
        // A highlight that went away before its symbol was full size asks for no more paints.
        pasoResalte = 0;
        repintar = false;
    }

    if (llevaDeslizador && valorDeslizador != -1.0) pintaDeslizadorCurva(dc, g, rect);
}

// The curve's screen cache, made for n points (false when memory is short: the curve is not drawn).
bool TOrvanCharts::preparaCacheCurva(Grafica& g, int n) {
    if (g.numPuntosCache == n - 1 && g.puntosPantalla1 != nullptr) return true;
    g.LiberaCache();
    for (int intento = 0; intento < 2 && g.puntosPantalla1 == nullptr; ++intento) {
        g.puntosPantalla1 = new (std::nothrow) TPointIG[size_t(n) + 2]();
        g.puntosPantalla2 = new (std::nothrow) TPointIG[size_t(n) + 2]();
        g.coloresPantalla = new (std::nothrow) TColorIG[size_t(n) + 2]();
        if (!g.puntosPantalla1 || !g.puntosPantalla2 || !g.coloresPantalla) g.LiberaCache();
    }
    if (g.puntosPantalla1 == nullptr) return false;
    g.numPantalla1 = g.numPantalla2 = 0;
    g.modificada = true;
    return true;
}

// Rebuilds the screen cache from the chart points (thinned, see the top of the file), with the symbols, their
// strips and the marked points.
void TOrvanCharts::calculaPantallaCurva(Grafica& g, int n) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const int bottom = areaGrafica.bottom;
    const bool segundoEje = magnitudEjeY2 != 0;
    TPointIG* p1 = g.puntosPantalla1;
    TPointIG* p2 = g.puntosPantalla2;
    TColorIG* colores = g.coloresPantalla;
    iconos.Vacia(true);
    puntosMarcados.Vacia(true);
    areasEtiquetas.Vacia(true);
    iconosOtros.Vacia(true);
    int n1 = 0, n2 = 0;
    // Symbol and marked point of one chart point at its own screen position.
    auto simbolo = [&](const TPuntoGraf& P, int k, int x, int y1, int y2) {
        if (viewMode < 1 || x < left || x > right) return;
        if (P.marcado) {
            TPointIG m(x, y1);
            puntosMarcados.Inserta(&m);
        }
        if (P.icono == nullptr) return;
        const int ancla = cambiaEjeY ? y1 : y2;
        if (viewMode == 2) {
            TRectIG tira(x - 1, top - tamFuentePequenya, x + 1, ancla);
            areasEtiquetas.Inserta(&tira);
        } else if (viewMode >= 3) {
            TRectIG tira(x - 1, top - tamFuentePequenya, x + 1, bottom + 2 * tamFuentePequenya);
            areasEtiquetas.Inserta(&tira);
        }
        const int w = P.icono->Width(), h = std::abs(P.icono->Height());
        iconosPaint r;
        r.rectOrigen = TRectIG(0, 0, w, h);
        r.rectDestino = TRectIG(Trunc(x - kEscalaReposo * float(w / 2)),
                                Trunc(float(top) - kEscalaReposo * float(h) - float(kHuecoSimbolo)),
                                Trunc(x + kEscalaReposo * float(w / 2)), top - kHuecoSimbolo);
        r.icono = P.icono;
        r.x = x;
        r.y = ancla;
        r.texto = P.etiqueta;
        r.indice = k;
        if (viewMode == 1)
            iconos.Inserta(&r);
        else
            iconosOtros.Inserta(&r);
    };
    for (int k = 0; k + 1 < n; ++k) {
        const TPuntoGraf& P = *g.puntos[k];
        const TPuntoGraf& N = *g.puntos[k + 1];
        const int xP = pantallaX(valorX(P)), xN = pantallaX(valorX(N));
        const int y1P = pantallaY1(P.y1), y1N = pantallaY1(N.y1);
        const int y2P = segundoEje ? pantallaY2(P.y2) : 0, y2N = segundoEje ? pantallaY2(N.y2) : 0;
        TColorIG c = P.color;
        c.SetAlpha(255);
        if (k == 0) {
            p1[n1] = TPointIG(xP, y1P);
            colores[n1++] = c;
            if (segundoEje) p2[n2++] = TPointIG(xP, y2P);
        } else {
            if (std::abs(xP - p1[n1 - 1].x) > kDistanciaMinima || std::abs(y1P - p1[n1 - 1].y) > kDistanciaMinima) {
                p1[n1] = TPointIG(xP, y1P);
                colores[n1++] = c;
            }
            if (segundoEje &&
                (std::abs(xP - p2[n2 - 1].x) > kDistanciaMinima || std::abs(y2P - p2[n2 - 1].y) > kDistanciaMinima))
                p2[n2++] = TPointIG(xP, y2P);
        }
        simbolo(P, k, xP, y1P, y2P);
        if (k == n - 2) {
            p1[n1] = TPointIG(xN, y1N);
            colores[n1++] = c;
            if (segundoEje) p2[n2++] = TPointIG(xN, y2N);
            // The last point shows its own symbol at its own position.
            simbolo(N, k + 1, xN, y1N, y2N);
        }
    }
    g.numPantalla1 = n1;
    g.numPantalla2 = n2;
    g.numPuntosCache = n - 1;
    g.modificada = false;
}

// Start and end labels: the other X quantity at the first and last point.
void TOrvanCharts::pintaExtremosCurva(IDC* dc, Grafica& g, const TRectIG& rect) {
    const int left = areaGrafica.left, right = areaGrafica.right;
    const int n = g.puntos.Count();
    const TPuntoGraf& F = *g.puntos[0];
    const TPuntoGraf& U = *g.puntos[n - 1];
    DString textos[2];
    int pos[2];
    const TPuntoGraf* extremos[2] = {&F, &U};
    for (int i = 0; i < 2; ++i) {
        const TPuntoGraf& P = *extremos[i];
        if (ejeXDistancia) {
            textos[i] = TextoHora(P.x2);
            pos[i] = pantallaX(P.x1);
        } else {
            textos[i] = TextoDecimal(P.x1);
            textos[i] += " ";
            textos[i] += NombreUnidad(unidadEjeX1);
            pos[i] = pantallaX(P.x2);
        }
    }
    FuenteEtiquetasMenor(*this, *dc, 2, true);
    dc->ClearClipRect();
    if (verMosca && disposicion == 0) {
        dc->SetPen(Color(kGris), 1);
        dc->SetBrush(Color(kGris));
        dc->SetTextColor(Color(kBlanco));
        for (int i = 0; i < 2; ++i) {
            if (pos[i] < left || pos[i] > right) continue;
            const TSizeIG m = dc->GetTextExtent(textos[i].c_str());
            TRectIG caja(pos[i] - m.cx / 2, rect.bottom - m.cy - 5, pos[i] + m.cx / 2, rect.bottom - 5);
            const int t = caja.top;
            caja.Inflate(3, 3);
            if (dc->UsandoIDC3D())
                dc->Rectangle(caja);
            else
                dc->Rectangle_Arrodonit(caja, kRadioEsquina);
            const TPointIG tri[3] = {TPointIG(pos[i] - 5, t), TPointIG(pos[i] + 5, t), TPointIG(pos[i], t - 5)};
            dc->Polygon(tri, 3, false);
            dc->DrawTextA(textos[i], caja, kDtCentro | kDtCentroV);
        }
    }
    RestauraFuenteEtiquetas(*this, *dc);
    dc->PushClipRect(areaPulsable);
}

// Filled area under the selected curve, closed along the plot bottom.
void TOrvanCharts::pintaRellenoCurva(IDC* dc, Grafica& g) {
    const int bottom = areaGrafica.bottom;
    const TColorIG cr = cambiaEjeY ? g.color : g.colorRelleno;
    TPointIG* pts = cambiaEjeY ? g.puntosPantalla1 : g.puntosPantalla2;
    const int m = cambiaEjeY ? g.numPantalla1 : g.numPantalla2;
    if (m > 0) {
        dc->SetPen(cr, 0);
        dc->SetBrush(cr);
        pts[m] = TPointIG(pts[m - 1].x, bottom);
        pts[m + 1] = TPointIG(pts[0].x, bottom);
        if (dc->UsandoIDC3D()) {
            for (int i = 0; i + 1 < m + 2; ++i) {
                const TPointIG q[4] = {TPointIG(pts[i].x, bottom), pts[i], pts[i + 1], TPointIG(pts[i + 1].x, bottom)};
                dc->AlphaBlend_Polygon_i(q, 4, kAlphaRelleno);
            }
        } else {
            dc->AlphaBlend_Polygon_i(pts, m + 2, kAlphaRelleno);
        }
    }
}

// Symbols and marked points; the highlighted symbol is left out and answered, to be drawn magnified.
const iconosPaint* TOrvanCharts::pintaSimbolosCurva(IDC* dc, Grafica& g) {
    const iconosPaint* resaltado = nullptr;
    auto esResaltado = [&](const iconosPaint& r) {
        if (resaltado == nullptr && resaltaWP && std::abs(actualCoords[0] - r.x) < kRadioResalte) return true;
        return elementoMosca != nullptr && g.elemento == elementoMosca && r.indice == senyalatedObj;
    };
    for (int i = 0; i < iconosOtros.Count(); ++i) {
        const iconosPaint& r = *iconosOtros[i];
        if (esResaltado(r)) {
            resaltado = &r;
            continue;
        }
        if (r.icono != nullptr) dc->StretchDIBits(r.rectDestino, r.rectOrigen, *r.icono, IDC::kRopCopia);
    }
    dc->SetBkMode(kFondoTransparente);
    dc->PushClipRect(areaPulsable);
    if (viewMode == 1) {
        dc->SetBrush(Color(kBandaOscura));
        for (int i = 0; i < iconos.Count(); ++i) {
            const iconosPaint& r = *iconos[i];
            if (esResaltado(r)) {
                resaltado = &r;
                continue;
            }
            dc->CircleSolid(TPointIG(r.x, r.y), kRadioPunto, false);
        }
    }

    // Marked points: yellow dots outlined in black.
    for (int i = 0; i < puntosMarcados.Count(); ++i) {
        const TPointIG& m = *puntosMarcados[i];
        dc->SetBrush(Color(kAmarillo));
        dc->CircleSolid(m, kRadioMarcado, true);
        dc->SetPen(Color(kNegro), 1);
        dc->Circle(m, kRadioMarcado);
    }
    dc->ClearClipRect();
    return resaltado;
}

// The magnified symbol, growing a step a paint, on its plate and (full charts) with its name and background.
void TOrvanCharts::pintaSimboloResaltado(IDC* dc, const iconosPaint& r, const TRectIG& rect) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const float s = kEscalaReposo + kCrecimiento * float(pasoResalte);
    const int w = r.icono->Width(), h = std::abs(r.icono->Height());
    const int hh = Trunc(float(h) * s), hw = Trunc(s * float(w / 2));
    TRectIG destino(r.x - hw, top - hh - kHuecoSimbolo, r.x + hw, top - kHuecoSimbolo);
    if (pasoResalte < kPasosResalte) {
        ++pasoResalte;
        repintar = true;
    } else {
        repintar = false;
    }
    if (viewMode >= 2) {
        TRectIG placa = destino;
        placa.left -= 3;
        placa.right += 3;
        dc->SetBrush(bgColor);
        dc->RectangleA(placa, kAlphaTira);
        for (int i = 0; i < 3; ++i) {
            placa.left += 1;
            placa.right -= 1;
            dc->RectangleA(placa, kAlphaTira);
        }
        placa.left += 1;
        placa.right -= 1;
        dc->RectangleA(placa, kAlphaPlacaFinal);
    }
    if (viewMode >= 3) {
        FuenteTitulos(*this, *dc, 0.0f, 0);
        dc->SetTextColor(Color(kNegro));
        const int tw = dc->GetTextExtent(r.texto.c_str()).cx;
        TRectIG caja(r.x - tw / 2, rect.top, r.x + tw / 2, top - h - kHuecoSimbolo);
        if (right - left < tw) {
            caja.left = left;
            caja.right = right;
        } else if (caja.left < left) {
            caja.right += left - caja.left;
            caja.left = left;
        } else if (caja.right > right) {
            caja.left -= caja.right - right;
            caja.right = right;
        }
        dc->DrawTextA(r.texto, caja, kDtCentro | kDtCentroV);
        const int modoFondo = int(Config().WptBackgroundMode);
        if (modoFondo >= 1) {
            TDibIG* fondo = modoFondo == 2 ? iconoWfReposo : iconoWpReposo;
            if (modoFondo == 2) {
                destino.Desplaza(0, -kElevacionFondo);
                if (AlturaValida(fondo))
                    dc->StretchDIBits(
                        TRectIG(destino.left, destino.top, destino.right, destino.bottom + kElevacionFondo),
                        TRectIG(0, 0, kLadoFondo, kAltoFondoAlto), *fondo, IDC::kRopCopia);
            } else if (AlturaValida(fondo)) {
                dc->StretchDIBits(destino, TRectIG(0, 0, kLadoFondo, kLadoFondo), *fondo, IDC::kRopCopia);
            }
        }
    }
    bool dibuja = true;
    if (viewMode == 1) {
        destino = TRectIG(r.x - hw, r.y - hh / 2, r.x + hw, r.y + hh / 2);
        dibuja = r.y >= rect.top;
    }
    if (dibuja) dc->StretchDIBits(destino, r.rectOrigen, *r.icono, IDC::kRopCopia);
    dc->SetBkMode(kFondoTransparente);
}

// The slider marker, and in compact mode the view following it.
void TOrvanCharts::pintaDeslizadorCurva(IDC* dc, Grafica& g, const TRectIG& rect) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const int bottom = areaGrafica.bottom;
    const int n = g.puntos.Count();
    int par = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const TPuntoGraf& A = *g.puntos[i];
        const TPuntoGraf& Bp = *g.puntos[i + 1];
        const double va = deslizadorPorTiempo ? A.x2 : A.x1, vb = deslizadorPorTiempo ? Bp.x2 : Bp.x1;
        if (va <= valorDeslizador && valorDeslizador <= vb) par = i;
    }
    if (par >= 0) {
        const TPuntoGraf& A = *g.puntos[par];
        pintaDeslizadorEntrePuntos(dc, rect, Color(kRojo), A, *g.puntos[par + 1]);
        if (viewMode == 1 && zoomActivo) {
            const int xs = pantallaX(A.x1), ys = pantallaY1(A.y1);
            const int d = (top + bottom) / 2 - ys;
            desplY1 += d;
            desplY2 += d;
            const int x0 = pantallaX(g.puntos[0]->x1);
            const int e = (left + right) / 2 - xs;
            desplX += left < e + x0 ? left - x0 : e;
            g.modificada = true;
        }
    }
}

void TOrvanCharts::pintaBloques(IDC* dc, Grafica& g, const TRectIG& /*rect*/, bool seleccionada) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const int bottom = areaGrafica.bottom;
    const TColorIG c = seleccionada ? Color(kGrisClaro) : g.color;
    dc->SetPen(c, 1);
    dc->SetBrush(c);
    const int n = g.puntos.Count();
    for (int k = 0; k + 1 < n; ++k) {
        const TPuntoGraf& P = *g.puntos[k];
        const TPuntoGraf& N = *g.puntos[k + 1];
        int x0 = pantallaX(P.x1), x1 = pantallaX(N.x1);
        int y0 = pantallaY1(P.y1), y1 = pantallaY1(N.y1);
        if (x0 < left && left < x1) x0 = left;
        if (x0 < right && right < x1) x1 = right;
        if (y1 < top && top < y0) y1 = top;
        if (y0 < top && top < y1) y0 = top;
        if (y0 > bottom && bottom > y1) y0 = bottom;
        if (y0 < bottom && bottom < y1) y1 = bottom;
        if (!(left <= x0 && x1 <= right && x0 <= right && x1 >= left && top <= y0 && y0 <= bottom && top <= y1 &&
              y1 <= bottom))
            continue;
        if (seleccionada) {
            dc->SetBrush(Color(kGrisClaro));
            dc->RectangleA(TRectIG(TPointIG(x0 + 2, y1 + 2), TPointIG(x1 + 2, top + 2)), kAlphaBloque);
        } else {
            dc->Rectangle(TRectIG(TPointIG(x0, y1), TPointIG(x1, top)));
        }
    }
}
