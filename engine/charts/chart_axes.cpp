// The chart's frame (chart_painting.h): axis captions and lines, the tick steps, ticks, labels, grid lines
// and bands of the vertical axes (with the Y1 multiplier and the colour strips) and of the horizontal
// axis. Called by OnPaint after the layout.
//
// Method: a tick step is searched from the space a label needs (see BuscaPaso); ticks start at the row
// or column of value 0 and jump over the part that lies outside the plot, so a zoomed chart draws only
// what shows. Positions are single-precision floats truncated when drawn. Every loop is bounded by
// kMaxMarcas ticks, so that a degenerate scale (extreme zoom, a damaged saved view) can never spin.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "charts/chart_painting.h"
#include "graphics/gdi_objects.h"
#include "model/fields/field_catalogue.h"

using namespace chartpaint;

namespace {

// Upper bound of ticks drawn along one direction of one axis, and of steps of one search phase.
constexpr int kMaxMarcas = 4096;
constexpr int kMaxIteracionesBusqueda = 128;
// Alpha of the bands of the compact charts.
constexpr int kAlphaBandaOscura = 51;
// Candidate steps of a time axis, in seconds, largest first.
constexpr double kPasosTiempo[] = {3600, 1800, 900, 300, 60, 30, 15, 5, 1};

int AnchoMarca(float valor, float minimo, float maximo, int grosor) {
    if (!(valor > minimo) || !(maximo - minimo != 0.0f)) return 1;
    const int w = Trunc((valor - minimo) / (maximo - minimo) * float(grosor) + 1.0f);
    if (w < 1) return 1;
    return w > grosor ? grosor : w;
}

// Digits after the "." of the "%g" text of a step.
int Decimales(float paso) {
    DString t;
    t.Dsprintf("%g", double(paso));
    const char* p = std::strchr(t.c_str(), '.');
    if (p == nullptr) return 0;
    int n = 0;
    for (++p; *p >= '0' && *p <= '9'; ++p)
        ++n;
    return n;
}

} // namespace

namespace chartpaint {

int BuscaPaso(float need, float& size, float& paso) {
    if (!(need >= 1.0f)) need = 1.0f; // also a NaN need
    if (!std::isfinite(size) || !std::isfinite(paso)) {
        size = 0.0f;
        return 0;
    }
    for (int i = 0; i < kMaxIteracionesBusqueda && need > size; ++i) {
        if (size == 0.0f) return 0;
        size *= 10.0f;
        paso *= 10.0f;
    }
    if (need < size) {
        for (int i = 0; i < kMaxIteracionesBusqueda && need < size; ++i) {
            size /= 10.0f;
            paso /= 10.0f;
        }
        size *= 10.0f;
        paso *= 10.0f;
    }
    int mitades = 0;
    if (need < size) {
        for (int i = 0; i < kMaxIteracionesBusqueda && need < size; ++i) {
            size /= 2.0f;
            paso /= 2.0f;
            ++mitades;
        }
        size *= 2.0f;
        paso *= 2.0f;
    }
    if (!std::isfinite(size)) size = 0.0f;
    return mitades;
}

int Multiplicador(float& paso) {
    const double n = double(paso);
    if (!(n == std::trunc(n) && n >= 10.0 && n < 2.0e9) || int64_t(n) % 10 != 0) return 1;
    int64_t entero = int64_t(n), m = 1;
    while (entero % 10 == 0) {
        entero /= 10;
        m *= 10;
    }
    paso = float(entero);
    return int(m);
}

int MarcasMenores(int mitades) {
    if (mitades == 3) return 3;
    return mitades > 0 ? mitades - 1 : 0;
}

double PasoTiempo(double m, double p) {
    size_t i = 0;
    double paso = kPasosTiempo[0];
    double e = p * paso;
    while (m < e && e != 0.0 && i + 1 < std::size(kPasosTiempo)) {
        paso = kPasosTiempo[++i];
        e = p * paso;
    }
    if (m > 1.5 * e) {
        paso *= 2.0;
        e = p * paso;
        if (m > 1.5 * e) {
            paso *= 2.5;
            e = p * paso;
            if (m > 1.5 * e) {
                paso *= 0.2;
                e = p * paso;
                for (int k = 0; k < kMaxIteracionesBusqueda && m > 1.5 * e && e != 0.0 && std::isfinite(e); ++k) {
                    paso *= 10.0;
                    e = p * paso;
                }
            }
        }
    }
    return paso;
}

} // namespace chartpaint

void TOrvanCharts::pintaEjes(IDC* dc, const TRectIG& rect) {
    const TRectIG& g = areaGrafica;
    dc->SetBkMode(kFondoTransparente);
    if (viewMode >= 1) {
        dc->SetTextColor(Color(kGris));
        FuenteEtiquetas(*this, *dc, 0);
        pintaEjesY(dc);
        pintaEjeX(dc);
    }
    if (viewMode >= 3) {
        FuenteTitulos(*this, *dc, 0.0f);
        const int c = dc->GetTextExtent("0").cy;
        if (disposicion == 0) {
            DString t;
            if (verMagnitudes)
                Unidades().Nombre_Mag(magnitudEjeX, t);
            else
                Nombre_Campo(campoEjeX, t, 0);
            t += " [";
            t += ejeXDistancia ? NombreUnidad(unidadEjeX) : "HH:MM:SS";
            t += "]";
            areaTituloX = TRectIG(g.left, rect.bottom - c, g.right, rect.bottom);
            dc->SetTextColor(Color(kGris));
            TRectIG r = areaTituloX;
            dc->DrawTextA(t, r, kDtCentro | kDtAbajo);
        }
        TituloVertical(*this, *dc, TituloEje(*this, magnitudEjeY1, campoEjeY1, unidadEjeY1), areaTituloY1,
                       Color(kNegro));
        if (magnitudEjeY2 != 0)
            TituloVertical(*this, *dc, TituloEje(*this, magnitudEjeY2, campoEjeY2, unidadEjeY2), areaTituloY2,
                           Color(kNegro));
    }
    dc->SetPen(Color(kGris), grosorEje);
    dc->Line(g.left - grosorEje / 2, g.bottom, g.right + grosorEje / 2, g.bottom);
    dc->Line(g.left, g.top - grosorEje / 2, g.left, g.bottom);
    FuenteTitulos(*this, *dc, 0.0f);
}

void TOrvanCharts::pintaEjesY(IDC* dc) {
    const int left = areaGrafica.left, top = areaGrafica.top, bottom = areaGrafica.bottom;
    const int T = areaTotal[1], B = areaTotal[3];
    const bool segundoEje = magnitudEjeY2 != 0;

    const int alto1 = dc->GetTextExtent(MuestraEjeY(maximos.y1, magnitudEjeY1, decimalesY1).c_str()).cy;
    const float Q1 = float(Trunc(1.5 * alto1));
    float Q2 = 0.0f;
    if (segundoEje)
        Q2 = float(Trunc(1.5 * dc->GetTextExtent(MuestraEjeY(maximos.y2, magnitudEjeY2, decimalesY2).c_str()).cy));

    float a = std::fabs((std::fabs(float(bottom - top)) / std::fabs(0.1f * maximos.y1)) * factorY1 * zoomY1);
    float c = 10.0f;
    BuscaPaso(Q1, a, c);

    if (mostrarMultiplicador) {
        multiplicador = Multiplicador(c);
        if (multiplicador > 1) {
            textoMultiplicador.Dsprintf("x%d", multiplicador);
            if (viewMode >= 3)
                areaMultiplicador = TRectIG(areaTotal[0], T + 2, areaTotal[2], B);
            else
                areaMultiplicador = TRectIG(left + grosorEje, T, areaTotal[2], B);
        } else {
            textoMultiplicador = "";
        }
    }
    decimalesY1 = Decimales(c);

    float f = 0.0f, b = 10.0f;
    if (segundoEje) {
        f = std::fabs((std::fabs(float(bottom - top)) / std::fabs(0.1f * maximos.y2)) * factorY2 * zoomY2);
        BuscaPaso(Q2, f, b);
        decimalesY2 = Decimales(b);
    }

    if (viewMode >= 3) pintaTirasEjesY(dc);
    // Y1 with the grid; a label leaving the chart ends the axes.
    if (a > 0.0f && std::isfinite(a) && !pintaValoresY1(dc, a, c, Q1)) return;
    // Y2: ticks and labels only.
    if (segundoEje && f > 0.0f && std::isfinite(f)) pintaValoresY2(dc, f, b, Q2);
}

// Colour strips beside the vertical axes: the selected curve's colours over its range of values.
void TOrvanCharts::pintaTirasEjesY(IDC* dc) {
    const int left = areaGrafica.left, top = areaGrafica.top, bottom = areaGrafica.bottom;
    const bool segundoEje = magnitudEjeY2 != 0;
    dc->PushClipRect(TRectIG(0, top, left, bottom));
    const Grafica* sel =
        (selectedGraph >= 0 && selectedGraph < Count() && Existe(selectedGraph)) ? (*this)[selectedGraph] : nullptr;
    auto tira = [&](TColorIG c1, int ymax, int ymin, int x0, int x1) {
        if (ymax < 0) ymax = 0;
        if (ymin < 0) ymin = 0;
        const int64_t n = std::llabs(int64_t(c1.col) - int64_t(bgColor.col));
        // Equal colours have no gradient to speak of: the plain gradient then, never a division by 0.
        if (n != 0 && int64_t(bottom - top) < int64_t(ymin - ymax) / n) {
            dc->SetPen(c1, 1);
            dc->SetBrush(c1);
            dc->Rectangle(TRectIG(x0, top, x1, bottom));
        } else {
            dc->RectangleGradient(TRectIG(x0, ymax, x1, ymin), false, c1, bgColor);
        }
        if (top < ymax) {
            dc->SetPen(c1, 1);
            dc->SetBrush(c1);
            dc->Rectangle(TRectIG(x0, top, x1, ymax));
        }
    };
    if (sel != nullptr) {
        tira(sel->color, pantallaY1(maximos.y1), pantallaY1(minimos.y1), left - largoMarca, left);
        if (segundoEje) {
            dc->ClearClipRect();
            dc->PushClipRect(TRectIG(0, top, left, bottom));
            tira(sel->colorRelleno, pantallaY2(maximos.y2), pantallaY2(minimos.y2), areaTituloY1.left - largoMarca + 1,
                 areaTituloY1.left + 1);
        }
    }
    dc->ClearClipRect();
}

// The grid line at y and, every other step, the band down to the next one.
void TOrvanCharts::pintaRejillaY(IDC* dc, float y, bool banda, const TRectIG& rb) {
    const int left = areaGrafica.left, right = areaGrafica.right;
    if (!pintarParrilla) return;
    const TColorIG colorBanda = viewMode >= 3 ? Color(kBandaClara) : Color(kBandaOscura);
    dc->PushClipRect(areaPulsable);
    dc->SetPen(Color(kRejilla), 1);
    dc->SetBrush(Color(kRejilla));
    dc->Line(left + 1, Trunc(y), right, Trunc(y));
    if (banda) {
        if (viewMode >= 3) {
            dc->SetPen(colorBanda, 1);
            dc->SetBrush(colorBanda);
            dc->Rectangle(rb);
        } else {
            dc->SetBrush(colorBanda);
            dc->RectangleA(rb, kAlphaBandaOscura);
        }
    }
    dc->ClearClipRect();
}

// Tick mark and label of one value of an axis at column x; false when the label leaves the chart rectangle
// vertically and the caller must stop (only asked for where the passes say so).
bool TOrvanCharts::pintaMarcaY(IDC* dc, int x, float y, float v, float q, float vmin, float vmax, bool y1,
                               bool comprueba) {
    const int T = areaTotal[1], B = areaTotal[3];
    const float valor = y1 ? float(multiplicador) * v : v;
    if (comprueba && (y - q / 2 < float(T) || y + q / 2 > float(B))) return false;
    if (viewMode >= 3) {
        dc->SetPen(Color(kNegro), AnchoMarca(valor, vmin, vmax, grosorEje));
        const int x1 = y1 ? x - grosorEje / 2 - largoMarca : x - largoMarca;
        dc->Line(x, Trunc(y), x1, Trunc(y));
    }
    const DString t = (y1 ? EsTiempo(magnitudEjeY1) : EsTiempo(magnitudEjeY2)) ? TextoFechaHora(v) : TextoNumero(v);
    const int w = dc->GetTextExtent(t.c_str()).cx;
    TRectIG r = viewMode >= 3 ? TRectIG(x - largoMarca - w - 2, Trunc(y - q / 2), x - largoMarca - 2, Trunc(y + q / 2))
                              : TRectIG(x - grosorEje - w, Trunc(y - q / 2), x - grosorEje, Trunc(y + q / 2));
    dc->DrawTextA(t, r, kDtDerecha | kDtCentroV);
    return true;
}

// The Y1 axis a step a (pixels) of c (values) apart, upwards from the row of 0 and then downwards through the
// negative values, with the grid; false when a label left the chart.
bool TOrvanCharts::pintaValoresY1(IDC* dc, float a, float c, float Q1) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const int bottom = areaGrafica.bottom;
    float y = float(bottom + origenY1 + desplY1), v = 0.0f;
    bool banda = true;
    for (int i = 0; i < kMaxMarcas && y > float(top - 1); ++i) {
        if (y > float(bottom)) {
            const float k = std::trunc(std::trunc(y - float(bottom)) / a);
            y -= k * a;
            v += k * c;
        }
        pintaRejillaY(dc, y, banda, TRectIG(left + 1, Trunc(y - a + 1), right, Trunc(y)));
        banda = !banda;
        if (float(top - 1) <= y && y <= float(bottom + 1))
            pintaMarcaY(dc, left, y, v, Q1, minimos.y1, maximos.y1, true, false);
        v += c;
        y -= a;
    }
    // Y1 downwards, the negative values.
    y = float(bottom + origenY1 + desplY1) + a;
    v = -c;
    banda = true;
    for (int i = 0; i < kMaxMarcas && y < float(bottom); ++i) {
        if (y < float(top)) {
            const float k = std::trunc(std::trunc(float(top) - y) / a);
            y += k * a;
            v -= k * c;
        }
        pintaRejillaY(dc, y, banda, TRectIG(left + 1, Trunc(y + 1), right, Trunc(y + a)));
        banda = !banda;
        if (float(top - 1) <= y && y <= float(bottom + 1))
            if (!pintaMarcaY(dc, left, y, v, Q1, minimos.y1, maximos.y1, true, true)) return false;
        v -= c;
        y += a;
    }
    return true;
}

// The Y2 axis a step f (pixels) of b (values) apart: ticks and labels only, up from 0 and then down.
void TOrvanCharts::pintaValoresY2(IDC* dc, float f, float b, float Q2) {
    const int top = areaGrafica.top, bottom = areaGrafica.bottom;
    const int x2 = areaTituloY1.left;
    float y = float(bottom + origenY2 + desplY2), v = 0.0f;
    for (int i = 0; i < kMaxMarcas && y >= float(top - 1); ++i) {
        if (y > float(bottom)) {
            const float k = std::trunc(std::trunc(y - float(bottom)) / f);
            y -= k * f;
            v += k * b;
        }
        if (float(top - 1) <= y && y <= float(bottom + 1))
            if (!pintaMarcaY(dc, x2, y, v, Q2, minimos.y2, maximos.y2, false, true)) return;
        v += b;
        y -= f;
    }
    y = float(bottom + origenY2 + desplY2) + f;
    v = -b;
    for (int i = 0; i < kMaxMarcas && y < float(bottom); ++i) {
        if (y < float(top)) {
            const float k = std::trunc(std::trunc(float(top) - y) / f);
            y += k * f;
            v -= k * b;
        }
        if (float(top - 1) <= y && y <= float(bottom + 1))
            if (!pintaMarcaY(dc, x2, y, v, Q2, minimos.y2, maximos.y2, false, true)) return;
        v -= b;
        y += f;
    }
}

void TOrvanCharts::pintaEjeX(IDC* dc) {
    const int left = areaGrafica.left, top = areaGrafica.top, right = areaGrafica.right;
    const int bottom = areaGrafica.bottom;
    const bool tiempo = EsTiempo(magnitudEjeX);

    DString muestra;
    if (tiempo)
        muestra = TextoHora(maximos.x1);
    else if (Unidades().Decimales_Display(magnitudEjeX) < 1)
        muestra = TextoNumero(std::trunc(double(maximos.x1)));
    else
        muestra = TextoDecimal(maximos.x1);
    DString uves;
    uves.rellena('W', muestra.strlen());
    const TSizeIG medida = dc->GetTextExtent(uves.c_str());
    const float M = float(medida.cx);
    const int h = medida.cy;
    etiquetasConSegundos = true;

    float paso = 1.0f, e = 0.0f;
    int menores = 0;
    if (tiempo) {
        const double p = double(zoomX) * double(escalaX);
        const double pasoT = PasoTiempo(M, p);
        paso = float(pasoT);
        e = float(p * pasoT);
        etiquetasConSegundos = pasoT < 60.0;
    } else {
        e = std::fabs(float(right - left)) * factorX * zoomX / maximos.x1;
        menores = MarcasMenores(BuscaPaso(M, e, paso));
    }
    if (!(e > 0.0f) || !std::isfinite(e)) return;

    auto etiqueta = [&](float x, float v, bool mayor) {
        const DString t = tiempo ? TextoHora(v, etiquetasConSegundos) : TextoNumero(v);
        if (mayor) {
            TRectIG r(Trunc(x - M / 2), bottom + largoMarca + 3, Trunc(x + M / 2), bottom + largoMarca + h + 3);
            dc->DrawTextA(t, r, kDtCentro);
        } else {
            FuenteEtiquetasMenor(*this, *dc, 2, false);
            TRectIG r(Trunc(x - M / 2), bottom + largoMarca / 2 + 3, Trunc(x + M / 2), bottom + largoMarca / 2 + h + 3);
            dc->DrawTextA(t, r, kDtCentro);
            RestauraFuenteEtiquetas(*this, *dc);
        }
    };
    // One tick; false when the axis must stop (an empty chart rectangle).
    auto marca = [&](float x, float v, int contador) {
        if (pintarParrilla) {
            dc->PushClipRect(areaPulsable);
            dc->SetPen(Color(kRejilla), 1);
            dc->SetBrush(Color(kRejilla));
            dc->Line(Trunc(x), bottom - 1, Trunc(x), top - 1);
            dc->ClearClipRect();
        }
        if (x >= float(left) && disposicion < 2) {
            const bool mayor = contador == 0;
            dc->SetPen(Color(kNegro), mayor ? grosorEje : grosorEje / 2);
            dc->Line(Trunc(x), bottom, Trunc(x), bottom + (mayor ? largoMarca : largoMarca / 2));
            if (altoTotal == 0) return false;
            etiqueta(x, v, mayor);
        }
        return true;
    };

    float x = float(left + desplX - origenX), v = 0.0f;
    int contador = 0;
    for (int i = 0; i < kMaxMarcas && x <= float(right + 1); ++i) {
        if (x < float(left)) {
            const float k = std::trunc(std::trunc(float(left) - x) / e);
            x += k * e;
            v += k * paso;
        }
        if (!marca(x, v, contador)) return;
        contador = contador >= menores ? 0 : contador + 1;
        v += paso;
        x += e;
    }
    x = float(left + desplX - origenX) - e;
    v = -paso;
    contador = 0;
    for (int i = 0; i < kMaxMarcas && x >= float(left) && x <= float(right + 1); ++i) {
        if (!marca(x, v, contador)) return;
        contador = contador >= menores ? 0 : contador + 1;
        v -= paso;
        x -= e;
    }
}
