// TOrvanCharts::OnPaint: the layout of the plot in the three layouts of the view mode (bare strip, compact
// chart, full chart with captions), the checks that the data can be drawn with the status message
// otherwise, and the painting order (axes, curves, overlays, pivot, multiplier). Called by the facade's
// Pinta on the UI thread.
//
// Scales are single-precision floats; every check runs before the division it protects, so a flat or
// empty extent gives a status code and never an infinite scale.
#include <cmath>
#include <cstdlib>

#include "base/program_language.h"
#include "charts/chart_painting.h"
#include "settings/config.h"

using namespace chartpaint;

namespace {

// Background of the bare strip (alpha 0xCC over 0x424040 grey).
constexpr uint32_t kFondoFranja = 0xCC404042u;
// Least caption and label heights of a framed chart.
constexpr int kFuenteMinima = 13;
constexpr int kFuentePequenyaMinima = 9;
// Least plot height of the full chart before its horizontal labels are squeezed or dropped.
constexpr int kAltoMinimo = 120;
// Widest plot of the full chart that still shows the multiplier text.
constexpr int kAnchoMultiplicador = 300;
// Extra room above the plot for waypoint symbols, and for their background plate in mode 2.
constexpr int kMargenSimbolos = 32;
constexpr int kMargenFondoSimbolos = 8;
// Radius of the pivot dot.
constexpr float kRadioPivote = 6.0f;
// Language texts (section "Menu") of the status messages.
constexpr int kTextoSinY1 = 864, kTextoSinCurva = 865, kTextoSinX = 866, kTextoSinY2 = 867;
constexpr int kTextoUnPunto = 868, kTextoError = 869;
constexpr int kFlagsMensaje = kDtCentro | kDtCentroV | kDtPartePalabras;

const char* TextoMenu(int n) {
    const char* t = Texto_Idioma_Seccion("Menu", n);
    return t ? t : "";
}

} // namespace

int TOrvanCharts::OnPaint(IDC* dc, TRectIG rect) {
    if (dc == nullptr) return 0;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    areaTotal[0] = L;
    areaTotal[1] = T;
    areaTotal[2] = R;
    areaTotal[3] = B;
    anchoTotal = R - L;
    altoTotal = B - T;
    const bool segundoEje = magnitudEjeY2 != 0;

    int left, top, right, bottom;
    if (viewMode <= 0) {
        bgColor = TColorIG(kFondoFranja);
        grosorEje = 2;
        dc->SetBrush(bgColor);
        dc->SetPen(bgColor, 1);
        dc->SetBkMode(kFondoTransparente);
        dc->Rectangle(rect);
        left = L + 2;
        top = T + 2;
        right = R - 2;
        bottom = B - 2;
    } else {
        grosorEje = 4;
        tamFuente = std::abs(altoTotal / 15);
        tamFuentePequenya = std::abs(altoTotal / 20);
        if (tamFuente < kFuenteMinima) tamFuente = kFuenteMinima;
        if (tamFuentePequenya < kFuentePequenyaMinima) tamFuentePequenya = kFuentePequenyaMinima;

        FuenteTitulos(*this, *dc, 0.0f);
        const int w1 = dc->GetTextExtent(MuestraEjeY(maximos.y1, magnitudEjeY1, decimalesY1).c_str()).cx;
        int w2 = 0;
        if (segundoEje) w2 = dc->GetTextExtent(MuestraEjeY(maximos.y2, magnitudEjeY2, decimalesY2).c_str()).cx;

        FuenteTitulos(*this, *dc, kAnguloVertical);
        const int th = dc->GetTextExtent(TituloEje(*this, magnitudEjeY1, campoEjeY1, unidadEjeY1).c_str()).cy;

        top = T + th;
        if (hayWP) {
            top = T + 2 * th + kMargenSimbolos;
            if (int(Config().WptBackgroundMode) == 2) top += kMargenFondoSimbolos;
        }
        if (viewMode == 1 || viewMode == 2) {
            top = (viewMode == 2 && hayWP) ? T + 35 : T + 3;
            bottom = viewMode == 1 ? B - th : B - largoMarca - th;
        } else {
            bottom = int(double(B) - 3.5 * double(th));
        }

        areaTituloY1 = TRectIG(L, T, L + 2 * th, B);
        areaTituloY2 = TRectIG(0, 0, 0, 0);
        int s = 0;
        if (segundoEje) {
            const int th2 = dc->GetTextExtent(TituloEje(*this, magnitudEjeY2, campoEjeY2, unidadEjeY2).c_str()).cy;
            areaTituloY2 = TRectIG(L, T, L + 2 * th2, B);
            s = largoMarca + 2 * th2 + w2 + 3;
            areaTituloY1.left += s;
            areaTituloY1.right += s;
        }

        DString muestraX;
        if (ejeXDistancia) {
            muestraX = TextoHora(maximos.x2);
        } else {
            muestraX = TextoDecimal(maximos.x1);
            muestraX += " ";
            muestraX += NombreUnidad(unidadEjeX1);
        }
        FuenteTitulos(*this, *dc, 0.0f);
        const int xw = dc->GetTextExtent(muestraX.c_str()).cx;

        if (viewMode == 1 || viewMode == 2) {
            right = R - anchoTotal / 100;
            left = L + grosorEje / 2 + w1;
        } else {
            left = L + grosorEje / 2 + th + largoMarca + s + w1 + 3;
            right = R - xw / 2 - 3;
        }

        if (viewMode == 3) {
            const int f = hayFuentes ? std::abs(int(fuenteEtiquetas.lf.lfHeight)) : tamFuentePequenya;
            if (bottom - top < kAltoMinimo) {
                disposicion = 1;
                bottom = B - largoMarca - f - 3;
            } else {
                disposicion = 0;
            }
            if (bottom < top + kAltoMinimo) {
                disposicion = 2;
                top = T + 5;
                bottom = B - 5;
            }
        }
    }

    areaGrafica = TRectIG(left, top, right, bottom);
    mostrarMultiplicador = !(right - left > kAnchoMultiplicador && viewMode == 3);
    areaPulsable = TRectIG(left, top - margenSuperior, right, bottom);

    const int estado = calculaEscalas();
    if (estado != 0) return pintaMensaje(dc, rect, estado);

    pintaEjes(dc, rect);
    pintaGraficas(dc, rect);
    if (viewMode >= 1) {
        if (pintaBolita) pintaBolitaCursor(dc, rect);
        if (pintaSelect) pintaSeleccion(dc);
        if (verMosca && moscaActiva) pintaPuntoMosca(dc, rect);
        pintaPuntoSeleccionado(dc, rect);
        if (pivotActivo) {
            const double v = ejeXDistancia ? puntoPivot.x1 : puntoPivot.x2;
            const int x = Trunc(float(v) * zoomX * escalaX + float(desplX) + float(left) - float(origenX));
            const int y = Trunc(float(bottom) - puntoPivot.y1 * zoomY1 * escalaY1 + float(origenY1) + float(desplY1));
            // The dot is filled black like its outline, whatever brush the overlays left selected.
            dc->SetPen(Color(kNegro), 1);
            dc->SetBrush(Color(kNegro));
            dc->CircleSolid(TPointIG(x, y), kRadioPivote, true);
        }
        FuenteEtiquetas(*this, *dc, 1);
        if (!textoMultiplicador.IsEmpty() && mostrarMultiplicador) {
            dc->ClearClipRect();
            dc->SetTextColor(Color(kTextoMensaje));
            TRectIG r = areaMultiplicador;
            dc->DrawTextA(textoMultiplicador, r, kDtIzquierda);
        }
        FuenteEtiquetas(*this, *dc, 0);
    }
    return repintar ? 1 : 0;
}

int TOrvanCharts::pintaMensaje(IDC* dc, TRectIG rect, int codigo) {
    areaTituloY1 = rect;
    DString texto;
    int resultado = codigo;
    switch (codigo) {
    case 2:
        texto = TextoMenu(kTextoSinCurva);
        mensajeMostrado = true;
        break;
    case 3:
        texto = TextoMenu(kTextoUnPunto);
        mensajeMostrado = true;
        break;
    case 4: {
        if (viewMode > 2) changeAxisX();
        const bool recalcularAntes = recalcular;
        ReCalculateData();
        recalcular = recalcularAntes;
        if (maximos.x1 == 0.0f || maximos.x1 - minimos.x1 == 0.0f) {
            texto = TextoMenu(kTextoSinX);
            mensajeMostrado = true;
        } else if (ejeXDistancia) {
            texto = "No time, showing distance";
            resultado = 6;
        } else {
            texto = "no distance, showing time";
            resultado = 5;
        }
        break;
    }
    case 7:
        texto = TextoMenu(kTextoSinY1);
        mensajeMostrado = true;
        break;
    case 8:
        magnitudEjeY2 = TEnumTipoMagnitudes{};
        unidadEjeY2 = TEnumUnidades{};
        texto = TextoMenu(kTextoSinY2);
        break;
    default:
        texto = TextoMenu(kTextoError);
        mensajeMostrado = true;
        break;
    }
    if (mensajeMostrado && dc != nullptr) {
        if (texto.IsEmpty()) texto = "Fatal error";
        dc->SetTextColor(Color(kTextoMensaje));
        TRectIG r = areaTituloY1;
        dc->DrawTextA(texto, r, kFlagsMensaje);
    }
    return resultado;
}
