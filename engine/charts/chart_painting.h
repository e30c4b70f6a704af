// What the chart's painting files (chart_paint.cpp, chart_axes.cpp, chart_curves.cpp, chart_markers.cpp)
// share: the colours of the chart, its text flags, the selection of its two fonts and the number and time
// texts of labels and boxes. Internal to engine/charts.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "charts/charts.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "graphics/idc.h"

namespace chartpaint {

// Colours, in the Windows byte order 0x00BBGGRR.
constexpr uint32_t kGris = 0x777777u;         // axis lines, tick labels, value boxes
constexpr uint32_t kNegro = 0x000000u;        // captions of the vertical axes, tick marks
constexpr uint32_t kBlanco = 0xFFFFFFu;       // texts of value boxes, marker underlays
constexpr uint32_t kRejilla = 0xE8E8E8u;      // grid lines
constexpr uint32_t kBandaClara = 0xF2F2F2u;   // bands between Y1 grid lines in the full chart
constexpr uint32_t kBandaOscura = 0x323232u;  // bands in the compact charts (alpha 51), strips, dots
constexpr uint32_t kRojo = 0x0000FFu;         // value markers, selection rectangle
constexpr uint32_t kGrisClaro = 0x999999u;    // the selected block curve
constexpr uint32_t kTextoMensaje = 0x404042u; // status message and multiplier text
constexpr uint32_t kFondoHint = 0xE6E6E6u;    // hint box
constexpr uint32_t kBordeHint = 0xB4B4B4u;    // hint box outline
constexpr uint32_t kCruceTira = 0xACACACu;    // line across a symbol strip in the full chart
constexpr uint32_t kAmarillo = 0x00FFFFu;     // marked points

// DrawText-style flags.
constexpr int kDtIzquierda = 0x00;
constexpr int kDtCentro = 0x01;
constexpr int kDtDerecha = 0x02;
constexpr int kDtCentroV = 0x04;
constexpr int kDtAbajo = 0x08;
constexpr int kDtPartePalabras = 0x10;

// Font weights as the chart passes them: 700 bold for captions and boxes.
constexpr int kPesoNegrita = 700;
// Angle of the vertical captions, in degrees.
constexpr float kAnguloVertical = -90.0f;

// Background transparency of text (IDC::SetBkMode).
constexpr int kFondoTransparente = 1;

inline TColorIG Color(uint32_t c) {
    return TColorIG(c);
}

// The caption font: fuenteTitulos, or nombreFuente at tamFuente bold; turned by angle degrees.
void FuenteTitulos(TOrvanCharts& c, IDC& dc, float angulo, int peso = kPesoNegrita);
// The label font with weight 0 or bold (peso above 0): fuenteEtiquetas with its weight field set, or
// nombreFuente at tamFuentePequenya.
void FuenteEtiquetas(TOrvanCharts& c, IDC& dc, int peso);
// The label font less menos pixels and bold or not; RestauraFuenteEtiquetas puts the label font back
// (fuenteEtiquetas' own height and weight).
void FuenteEtiquetasMenor(TOrvanCharts& c, IDC& dc, int menos, bool negrita);
void RestauraFuenteEtiquetas(TOrvanCharts& c, IDC& dc);
// Height of the label font in pixels.
int AltoFuenteEtiquetas(const TOrvanCharts& c);

// A caption reading upwards, centred in area. Drawn by the program's font renderer when it is installed
// (it turns text itself); otherwise the text is drawn upright into a scratch bitmap in the caption font
// and blended, turned, onto the context's 16-bit pixels, since the device's text does not turn.
void TituloVertical(TOrvanCharts& c, IDC& dc, const DString& texto, const TRectIG& area, TColorIG color);

bool EsTiempo(TEnumTipoMagnitudes m);
// A tick label value: its integer part when it has no fraction, else "%g".
DString TextoNumero(double v);
// A value as a decimal number with two digits after the point.
DString TextoDecimal(double v);
// hh:mm[:ss] of seconds since 1970 (UTC).
DString TextoHora(double segundos, bool conSegundos = true);
// Date and time with milliseconds of seconds since 1970 (UTC).
DString TextoFechaHora(double segundos);
// The sample label of a vertical axis: for time-like magnitudes the date-and-time text, else the
// integer part; replaced by as many "0" as its length plus the decimals.
DString MuestraEjeY(float maximo, TEnumTipoMagnitudes m, int decimales);
// The caption of a vertical axis: the magnitude's name (verMagnitudes) or the field's, " [", the
// unit's short name, "]".
DString TituloEje(const TOrvanCharts& c, TEnumTipoMagnitudes mag, TEnumCampo campo, TEnumUnidades unidad);
// Truncation toward zero of a float pixel position, held far off screen beyond the chart's limit.
int Trunc(double v);
// Unit short name.
const char* NombreUnidad(TEnumUnidades u);

// The step search of the axes: a value step and its size in pixels are scaled together (by 10, then
// down by 10, then by halves) until the size is at least need and at most twice it; a size of 0 stops
// the search. Need is taken as at least one pixel, and every phase is bounded, so damaged scales end the
// search too. Answers the number of halvings of the last phase.
int BuscaPaso(float need, float& size, float& paso);
// The power of ten by which Y1 labels are divided: for a whole step that is a multiple of 10, 10 to the
// number of its trailing zeros, and the step becomes the step divided by it; 1 (step unchanged) otherwise.
int Multiplicador(float& paso);
// Minor ticks between two major ticks of the horizontal axis from the halvings of the step search.
int MarcasMenores(int mitades);
// The step in seconds of a time axis of p pixels per second with labels m pixels wide.
double PasoTiempo(double m, double p);

} // namespace chartpaint
