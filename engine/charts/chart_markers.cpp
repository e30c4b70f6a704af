// What the user points at or selects on a chart (chart_painting.h), drawn over the curves: the value
// marker with its distance and time box, the marker that follows the cursor, the pointed and the selected
// point, the selection rectangle and the hint box of a point's values. Called by OnPaint and the curves.
#include <cmath>
#include <cstdlib>

#include "charts/chart_painting.h"
#include "graphics/dib.h"
#include "model/fields/field_catalogue.h"

using namespace chartpaint;

namespace {

// Alpha of the selection rectangle, of the box shadows and of the hint box.
constexpr int kAlphaSeleccion = 176;
constexpr int kAlphaSombra1 = 100;
constexpr int kAlphaSombra2 = 50;
constexpr int kAlphaHint = 220;
// Radius of rounded corners and of the point dots without a symbol picture.
constexpr int kRadioEsquinaChartMarkers = 5;
constexpr float kRadioPuntoChartMarkers = 5.0f;

} // namespace

void TOrvanCharts::pintaSeleccion(IDC* dc) {
    const TRectIG r(TPointIG(selIniPos[0], selIniPos[1]), TPointIG(selFinPos[0], selFinPos[1]));
    dc->SetBrush(Color(kRojo));
    dc->RectangleA(r, kAlphaSeleccion);
}

// The time and distance shown come from p alone, with no interpolation towards q. Only q's axis
// value is passed on, and pintaMarcaValor ignores it, so a caller without a second point may pass
// a dummy.
void TOrvanCharts::pintaDeslizadorEntrePuntos(IDC* dc, const TRectIG& rect, TColorIG color, const TPuntoGraf& p,
                                              const TPuntoGraf& q) {
    if (!verMosca) return;
    pintaMarcaValor(dc, rect, color, valorX(p), valorX(q), p.x2, p.x1);
}

// Takes xa in axis units and turns it into a pixel column. tiempo and distancia only fill the text
// box and do not affect where the marker stands.
void TOrvanCharts::pintaMarcaValor(IDC* dc, const TRectIG& rect, TColorIG color, float xa, float /*xb*/, double tiempo,
                                   double distancia) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const int bottom = areaGrafica.bottom;
    float valor = xa;
    // This inverts the axis-to-pixel formula used for x below, so the two must change together.
    // With left 50, no origin or shift, zoomX 2 and escalaX 0.5, a cursor at 150 gives (150 - 50)
    // / 2 / 0.5 = 100, and 100 * 2 * 0.5 + 50 leads back to 150.
    if (elementoDeslizador == nullptr) {
        // The marker follows the cursor.
        valor = (float(origenX) + float(actualCoords[0]) - float(desplX) - float(left)) / zoomX / escalaX;
    }
    const int x = Trunc(valor * zoomX * escalaX + float(left) + float(desplX) - float(origenX));
    if (x < left || x > right) return;

    // The white strip goes down first and is slightly wider than the line, which keeps the marker
    // distinct from the curves. With grosorEje 8, g is 2, the strip runs from x - 3 to x + 3 and
    // the pen is 4 wide.
    const int g = grosorEje / 4;
    dc->SetBrush(Color(kBlanco));
    if (viewMode >= 3)
        dc->Rectangle(TRectIG(x - g - 1, top - 5, x + g + 1, bottom + 2 * tamFuentePequenya));
    else
        dc->Rectangle(TRectIG(x - g - 1, top - 1, x + g + 1, bottom + 1));
    dc->SetPen(color, grosorEje / 2);
    if (viewMode < 3) {
        dc->Line(x, top, x, bottom);
        return;
    }
    dc->Line(x, top - 5, x, bottom + 2 * tamFuentePequenya);
    // Any other layout gets the line without the box. The font is changed only after this last
    // early return, so no exit leaves it unrestored.
    if (disposicion != 0) return;

    const DString textoHora = TextoHora(tiempo);
    DString textoDistancia = TextoDecimal(distancia);
    textoDistancia += " ";
    textoDistancia += NombreUnidad(unidadEjeX1);
    // The font has to be selected before the texts are measured, because the box is sized from
    // these extents and the same font draws the text.
    FuenteEtiquetasMenor(*this, *dc, 2, true);
    const TSizeIG md = dc->GetTextExtent(textoDistancia.c_str());
    const TSizeIG mt = dc->GetTextExtent(textoHora.c_str());
    // The time widens and heightens the box only when verHora shows it. With x 200, B 400, a
    // distance text 60 by 12 and a time text 40 by 12, the box is 170 to 230 across and 376 to 395
    // down, before growing by 3 on each side.
    const int w = verHora && mt.cx > md.cx ? mt.cx : md.cx;
    const int B = rect.bottom;
    TRectIG caja(x - w / 2, B - md.cy - (verHora ? mt.cy : 0), x + w / 2, B - 5);
    caja.Inflate(3, 3);

    dc->SetPen(Color(kGris), 1);
    dc->SetBrush(Color(kGris));
    TRectIG sombra = caja;
    // The shifts add up: the first shadow lies at (2, 1) from the box and the fainter one at (3,
    // 2). Both must be painted before the box, which covers their overlap.
    sombra.Desplaza(2, 1);
    dc->Rectangle_Arrodonit_Alpha(sombra, kRadioEsquinaChartMarkers, kAlphaSombra1);
    sombra.Desplaza(1, 1);
    dc->Rectangle_Arrodonit_Alpha(sombra, kRadioEsquinaChartMarkers, kAlphaSombra2);

    dc->SetTextColor(Color(kBlanco));
    // A small triangle on the top edge of the box, its tip 5 pixels up at the marker's column,
    // ties the box to the line.
    const TPointIG tri[3] = {TPointIG(x - 5, caja.top), TPointIG(x + 5, caja.top), TPointIG(x, caja.top - 5)};
    dc->Polygon(tri, 3, false);
    if (dc->UsandoIDC3D())
        dc->Rectangle(caja);
    else
        dc->Rectangle_Arrodonit(caja, kRadioEsquinaChartMarkers);
    DString texto = textoDistancia;
    if (verHora) {
        texto += "\n";
        texto += textoHora;
    }
    dc->DrawTextA(texto, caja, kDtCentro | kDtCentroV | kDtPartePalabras);
    RestauraFuenteEtiquetas(*this, *dc);
}

// Converts the cursor's column to an axis value and looks in each curve of tipo 0 for the first
// pair of neighbouring points around it. The box then shows the values of the left point of that
// pair.
void TOrvanCharts::pintaBolitaCursor(IDC* dc, const TRectIG& rect) {
    const int left = areaGrafica.left, right = areaGrafica.right;
    if (actualCoords[0] < left || actualCoords[0] > right) return;
    const float vc = (float(origenX) + float(actualCoords[0]) - float(desplX) - float(left)) / zoomX / escalaX;
    for (int i = 0; i < Count(); ++i) {
        if (!Existe(i)) continue;
        const Grafica& g = *(*this)[i];
        if (g.tipo != 0) continue;
        for (int j = 0; j + 1 < g.puntos.Count(); ++j) {
            const TPuntoGraf& A = *g.puntos[j];
            const TPuntoGraf& B = *g.puntos[j + 1];
            // Both ends count, so a cursor exactly on a shared point picks the earlier pair: with
            // points at 4, 6 and 8, the value 6 shows the data of 4. A pair whose axis value
            // decreases cannot match.
            if (valorX(A) <= vc && vc <= valorX(B)) {
                pintaDeslizadorEntrePuntos(dc, rect, Color(kRojo), A, B);
                break;
            }
        }
    }
}

namespace {

// The symbol of a point at (x, y1) and, with a second axis, (x, y2): the picture whole, centred, or a
// dot where there is none. Rows outside the plot are skipped.
void SimboloPunto(IDC& dc, const TRectIG& plot, TDibIG* icono, int x, int y1, bool segundo, int y2) {
    // Each row is tested on its own, so a point can show its symbol on one axis while the other is
    // out of the plot.
    auto en = [&](int y) {
        if (!(plot.top < y && y < plot.bottom)) return;
        if (icono != nullptr && icono->Width() > 0 && icono->Height() != 0) {
            // A DIB's height may be negative to mark its row order, hence the absolute value.
            // Adding w and h to the top left corner keeps odd sizes unscaled: a width of 15 spans
            // x - 7 to x + 8.
            const int w = icono->Width(), h = std::abs(icono->Height());
            dc.StretchDIBits(TRectIG(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h), TRectIG(0, 0, w, h), *icono,
                             IDC::kRopCopia);
        } else {
            // The dot takes the pen and brush the caller selected: black for the pointed point,
            // white for the selected one.
            dc.CircleSolid(TPointIG(x, y), kRadioPuntoChartMarkers, false);
        }
    };
    en(y1);
    if (segundo) en(y2);
}

} // namespace

void TOrvanCharts::pintaPuntoMosca(IDC* dc, const TRectIG& rect) {
    const bool segundoEje = magnitudEjeY2 != 0;
    for (int i = 0; i < Count(); ++i) {
        if (!Existe(i)) continue;
        const Grafica& g = *(*this)[i];
        if (g.tipo != 0 || g.elemento != elementoMosca) continue;
        // indiceMosca is a position in this curve's own point list, so it is checked against each
        // matching curve. A negative index, such as the -1 that mouseLeave passes, draws nothing.
        if (indiceMosca < 0 || indiceMosca >= g.puntos.Count() || !g.puntos.Existe(indiceMosca)) continue;
        const TPuntoGraf& P = *g.puntos[indiceMosca];
        dc->SetPen(Color(kNegro), 1);
        dc->SetBrush(Color(kNegro));
        const int x = pantallaX(valorX(P));
        if (areaGrafica.left < x && x < areaGrafica.right)
            SimboloPunto(*dc, areaGrafica, iconoOver, x, pantallaY1(P.y1), segundoEje,
                         segundoEje ? pantallaY2(P.y2) : 0);
        if (!pintaBolita) {
            // The dummy only fills the second parameter, whose value is not used in drawing.
            TPuntoGraf vacio(-1.0f, -1.0f, -1.0f, -1.0f, "", -1, nullptr, nullptr, -1, TColorIG(0u), false);
            pintaDeslizadorEntrePuntos(dc, rect, Color(kRojo), P, vacio);
        }
    }
}

void TOrvanCharts::pintaPuntoSeleccionado(IDC* dc, const TRectIG& /*rect*/) {
    const bool segundoEje = magnitudEjeY2 != 0;
    for (int i = 0; i < Count(); ++i) {
        if (!Existe(i)) continue;
        const Grafica& g = *(*this)[i];
        if (g.tipo != 0 || g.elemento != elementoSeleccionado) continue;
        if (selectedObj < 0 || selectedObj >= g.puntos.Count() || !g.puntos.Existe(selectedObj)) continue;
        const TPuntoGraf& P = *g.puntos[selectedObj];
        dc->SetPen(Color(kBlanco), 1);
        dc->SetBrush(Color(kBlanco));
        const int x = pantallaX(valorX(P));
        if (areaGrafica.left < x && x < areaGrafica.right)
            SimboloPunto(*dc, areaGrafica, iconoSelected, x, pantallaY1(P.y1), segundoEje,
                         segundoEje ? pantallaY2(P.y2) : 0);
        // Overwrites whatever point the hint held before. pintaHint reads its point from this
        // field, so the assignment must come first; it also makes its own position check, even
        // when the symbol was skipped.
        puntoHint = P;
        pintaHint(dc);
    }
}

void TOrvanCharts::pintaHint(IDC* dc) {
    const int xh = pantallaX(valorX(puntoHint)), yh = pantallaY1(puntoHint.y1);
    if (!areaPulsable.Contains(TPointIG(xh, yh))) return;
    const bool segundoEje = magnitudEjeY2 != 0;

    // Four is the most that can be filled: distance, time, and the two vertical fields. Another
    // line needs a larger array.
    DString lineas[4];
    int n = 0;
    auto linea = [&](TEnumCampo campo, const DString& valor, const char* unidad) {
        DString& l = lineas[n++];
        Nombre_Campo(campo, l, 0);
        l += ": ";
        l += valor.c_str();
        l += " ";
        l += unidad;
    };
    linea(campoEjeX1, TextoDecimal(puntoHint.x1), NombreUnidad(unidadEjeX1));
    if (verHora) linea(campoEjeX2, TextoHora(puntoHint.x2), NombreUnidad(unidadEjeX2));
    linea(campoEjeY1, TextoNumero(puntoHint.y1), NombreUnidad(unidadEjeY1));
    if (segundoEje) linea(campoEjeY2, TextoNumero(puntoHint.y2), NombreUnidad(unidadEjeY2));

    FuenteEtiquetas(*this, *dc, hayFuentes ? 1 : kPesoNegrita);
    int W = 0, H = 0;
    DString texto;
    for (int i = 0; i < n; ++i) {
        const TSizeIG m = dc->GetTextExtent(lineas[i].c_str());
        if (m.cx > W) W = m.cx;
        H += m.cy;
        if (i > 0) texto += "\n";
        texto += lineas[i].c_str();
    }
    TRectIG caja(xh + 5, yh - H, xh + W + 5, yh);
    const TRectIG& plot = areaGrafica;
    // Moves the box back inside the plot without resizing it. With the plot ending at 500, a box
    // from 470 to 565 moves to 405 to 500. The right and bottom tests come last, so they win when
    // the box is larger than the plot. The frame, 5 pixels wider, may still cross the edge.
    if (caja.left < plot.left) caja.Desplaza(plot.left - caja.left, 0);
    if (caja.right > plot.right) caja.Desplaza(plot.right - caja.right, 0);
    if (caja.top < plot.top) caja.Desplaza(0, plot.top - caja.top);
    if (caja.bottom > plot.bottom) caja.Desplaza(0, plot.bottom - caja.bottom);
    TRectIG rTexto = caja;
    rTexto.Inflate(1, 1);
    TRectIG marco = caja;
    marco.Inflate(5, 5);

    dc->SetBkMode(kFondoTransparente);
    dc->SetBrush(Color(kFondoHint));
    dc->Rectangle_Arrodonit_Alpha(marco, kRadioEsquinaChartMarkers, kAlphaHint);
    dc->SetPen(Color(kBordeHint), 1);
    dc->Rectangle_Arrodonit_Vacio(marco, kRadioEsquinaChartMarkers);
    dc->SetTextColor(Color(kNegro));
    dc->DrawTextA(texto, rTexto, kDtCentroV | kDtPartePalabras);
    FuenteEtiquetas(*this, *dc, 0);
}
