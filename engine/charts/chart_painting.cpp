// Fonts and texts shared by the chart's painting files (chart_painting.h).
#include "charts/chart_painting.h"

#include <cmath>
#include <cstdlib>

#include "base/time_values.h"
#include "graphics/gdi_objects.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "model/fields/field_catalogue.h"

namespace chartpaint {

// With hayFuentes set, fuenteTitulos is used exactly as configured and peso has no effect; peso
// counts only for the font chosen by name. Text must be measured with the font and angle in force,
// so select again before each GetTextExtent that needs another angle, as OnPaint does.
void FuenteTitulos(TOrvanCharts& c, IDC& dc, float angulo, int peso) {
    if (c.hayFuentes) {
        dc.SetFontOrientation(angulo);
        dc.SetFont(c.fuenteTitulos);
        dc.SetFontOrientation(angulo);
        return;
    }
    dc.SetFont(c.nombreFuente.c_str(), c.tamFuente, 0, 0, 0, peso, false, false, angulo);
}

void FuenteEtiquetas(TOrvanCharts& c, IDC& dc, int peso) {
    if (c.hayFuentes) {
        const int32_t antes = c.fuenteEtiquetas.lf.lfWeight;
        // The weight is only lent to the chart's own font object for this selection. It goes back
        // afterwards, so that RestauraFuenteEtiquetas finds the configured value.
        c.fuenteEtiquetas.lf.lfWeight = peso;
        dc.SetFontOrientation(0.0f);
        dc.SetFont(c.fuenteEtiquetas);
        c.fuenteEtiquetas.lf.lfWeight = antes;
        return;
    }
    dc.SetFont(c.nombreFuente.c_str(), c.tamFuentePequenya, 0, 0, 0, peso, false, false, 0.0f);
}

void FuenteEtiquetasMenor(TOrvanCharts& c, IDC& dc, int menos, bool negrita) {
    if (c.hayFuentes) {
        LOGFONTW& lf = c.fuenteEtiquetas.lf;
        // Height and weight are saved together because both are overwritten for the call to
        // SetFont. With menos 2, a height of -12 becomes -10 and a height of 12 becomes 10.
        const int32_t alto = lf.lfHeight, peso = lf.lfWeight;
        // A negative height asks for the character height; shrink it by its size either way.
        lf.lfHeight = alto < 0 ? alto + menos : alto - menos;
        lf.lfWeight = negrita ? 1 : 0;
        dc.SetFontOrientation(0.0f);
        dc.SetFont(c.fuenteEtiquetas);
        lf.lfHeight = alto;
        lf.lfWeight = peso;
        return;
    }
    dc.SetFont(c.nombreFuente.c_str(), c.tamFuentePequenya - menos, 0, 0, 0, negrita ? kPesoNegrita : 0, false, false,
               0.0f);
}

void RestauraFuenteEtiquetas(TOrvanCharts& c, IDC& dc) {
    if (c.hayFuentes) {
        dc.SetFontOrientation(0.0f);
        dc.SetFont(c.fuenteEtiquetas);
        return;
    }
    dc.SetFont(c.nombreFuente.c_str(), c.tamFuentePequenya, 0, 0, 0, 0, false, false, 0.0f);
}

int AltoFuenteEtiquetas(const TOrvanCharts& c) {
    return c.hayFuentes ? std::abs(int(c.fuenteEtiquetas.lf.lfHeight)) : c.tamFuentePequenya;
}

void TituloVertical(TOrvanCharts& c, IDC& dc, const DString& texto, const TRectIG& area, TColorIG color) {
    // Largest caption turned through the scratch bitmap (longer ones are not drawn).
    constexpr int kLargoMaximo = 4096;
    if (texto.IsEmpty()) return;
    TRasterizerZVK16s* destino = dc.GetRasterizer();
    if ((dc.use_font_callbacks && IDC::font_callbacks.draw) || destino == nullptr) {
        FuenteTitulos(c, dc, kAnguloVertical);
        dc.SetTextColor(color);
        TRectIG r = area;
        dc.DrawTextA(texto, r, kDtCentro | kDtAbajo);
        return;
    }
    FuenteTitulos(c, dc, 0.0f);
    const TSizeIG m = dc.GetTextExtent(texto.c_str());
    // The measured size becomes the bitmap's size, so empty or oversized measures must end here,
    // before anything is allocated.
    if (m.cx <= 0 || m.cy <= 0 || m.cx > kLargoMaximo || m.cy > kLargoMaximo) return;
    TDibIGrasterizable lienzo;
    if (!lienzo.Crea(m.cx, m.cy)) return;
    // Pixels the text leaves alone must stay white, since the blend below reads white as no
    // coverage.
    lienzo.GetRasterizer()->Clear(TColorIG(kBlanco));
    {
        // The scratch context lives in its own block and ends its painting before the pixels are
        // read back.
        IDC horizontal;
        horizontal.BeginPaint(lienzo);
        FuenteTitulos(c, horizontal, 0.0f);
        horizontal.SetTextColor(TColorIG(kNegro));
        horizontal.SetBkMode(kFondoTransparente);
        TRectIG r(0, 0, m.cx, m.cy);
        horizontal.DrawTextA(texto, r, kDtIzquierda);
        horizontal.EndPaint();
    }
    // Black on white: the darkness of a scratch pixel is the text's coverage there (white reads 252 in
    // the 6 bits of green).
    constexpr int kVerdeBlanco = 252;
    // The caption keeps to the area's left edge (the labels follow one caption height on).
    const int x0 = area.left, y0 = area.top + (area.Height() - m.cx) / 2;
    const uint16_t c16 = color.Col16bits_565();
    for (int y = 0; y < m.cy; ++y)
        for (int x = 0; x < m.cx; ++x) {
            const int verde = lienzo.GetPixel(x, y).Green();
            // Coverage runs from 0 to 255: a green of 252 gives 0, a green of 0 gives 255, and 126
            // gives 126 * 255 / 252 = 127.
            const int cobertura = verde >= kVerdeBlanco ? 0 : (kVerdeBlanco - verde) * 255 / kVerdeBlanco;
            if (cobertura <= 0) continue;
            // This is the quarter turn: scratch rows become columns to the right and scratch
            // columns run upwards. In a text 40 wide, column 0 lands at y0 + 39 and column 39 at
            // y0, so it reads from bottom to top.
            const int tx = x0 + y, ty = y0 + (m.cx - 1 - x);
            // The pixels are written straight to the rasterizer, so the bitmap's edges are checked
            // here for every pixel.
            if (tx < 0 || ty < 0 || tx >= destino->Width() || ty >= destino->Height()) continue;
            destino->SetPixelAlpha(TPointIG(tx, ty), c16, uint8_t(cobertura));
        }
}

bool EsTiempo(TEnumTipoMagnitudes m) {
    return m == MAG_TIEMPO || m == MAG_DIFERENCIA_TIEMPO || m == MAG_FECHA;
}

DString TextoNumero(double v) {
    DString s;
    if (!std::isfinite(v)) {
        s.Dsprintf("%g", v);
    } else if (v == std::trunc(v) && std::fabs(v) < 9.0e18) {
        // The 9.0e18 bound keeps the cast inside long long, whose largest value is about 9.22e18.
        // So 12.0 gives "12", while 2.5 takes the "%g" branch.
        s.Dsprintf("%lld", static_cast<long long>(v));
    } else {
        s.Dsprintf("%g", v);
    }
    return s;
}

DString TextoDecimal(double v) {
    DString s;
    s.Dsprintf("%.2f", v);
    return s;
}

DString TextoHora(double segundos, bool conSegundos) {
    DString s;
    TTempsUTC t;
    // A value that is not finite is shown as second 0, the start of 1970.
    t.SetSegs1970(std::isfinite(segundos) ? segundos : 0.0);
    t.A_str_Hora(s, true, true, conSegundos, false);
    return s;
}

DString TextoFechaHora(double segundos) {
    DString s;
    TTempsUTC t;
    t.SetSegs1970(std::isfinite(segundos) ? segundos : 0.0);
    t.A_str_dd_mmm_aa__hora_mseg(s);
    return s;
}

// OnPaint measures this text to reserve the width of the labels, so only its length matters. A
// maximum of 1234.5 with 2 decimals gives "1234", 4 characters, and so six zeros.
DString MuestraEjeY(float maximo, TEnumTipoMagnitudes m, int decimales) {
    DString muestra;
    if (EsTiempo(m))
        muestra = TextoFechaHora(maximo);
    else if (std::isfinite(maximo) && std::fabs(maximo) < 9.0e18f)
        muestra.Dsprintf("%lld", static_cast<long long>(maximo));
    else
        muestra.Dsprintf("%g", double(maximo));
    // Decimals come from the previous paint; a damaged value must not ask for an endless run.
    const int n = muestra.strlen() + (decimales > 0 && decimales < 32 ? decimales : 0);
    DString ceros;
    ceros.rellena('0', n);
    return ceros;
}

const char* NombreUnidad(TEnumUnidades u) {
    // A missing name becomes an empty text, so callers can append the result without a check.
    const char* n = Unidades().Nombre_Unidad(u);
    return n ? n : "";
}

DString TituloEje(const TOrvanCharts& c, TEnumTipoMagnitudes mag, TEnumCampo campo, TEnumUnidades unidad) {
    DString t;
    if (c.verMagnitudes)
        Unidades().Nombre_Mag(mag, t);
    else
        Nombre_Campo(campo, t, 0);
    t += " [";
    t += NombreUnidad(unidad);
    t += "]";
    return t;
}

int Trunc(double v) {
    // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
    // undefined for it. Otherwise -2.7 gives -2.
    if (std::isnan(v)) return 0;
    if (v > TOrvanCharts::kLimitePantalla) return int(TOrvanCharts::kLimitePantalla);
    if (v < -TOrvanCharts::kLimitePantalla) return -int(TOrvanCharts::kLimitePantalla);
    return int(v);
}

} // namespace chartpaint
