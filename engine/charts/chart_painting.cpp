// Fonts and texts shared by the chart's painting files (chart_painting.h).
#include "charts/chart_painting.h"

#include <cmath>
#include <cstdlib>

#include "base/time_values.h"
#include "graphics/gdi_objects.h"
#include "model/fields/field_catalogue.h"

namespace chartpaint {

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

bool EsTiempo(TEnumTipoMagnitudes m) {
    return m == MAG_TIEMPO || m == MAG_DIFERENCIA_TIEMPO || m == MAG_FECHA;
}

DString TextoNumero(double v) {
    DString s;
    if (!std::isfinite(v)) {
        s.Dsprintf("%g", v);
    } else if (v == std::trunc(v) && std::fabs(v) < 9.0e18) {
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
    if (std::isnan(v)) return 0;
    if (v > TOrvanCharts::kLimitePantalla) return int(TOrvanCharts::kLimitePantalla);
    if (v < -TOrvanCharts::kLimitePantalla) return -int(TOrvanCharts::kLimitePantalla);
    return int(v);
}

} // namespace chartpaint
