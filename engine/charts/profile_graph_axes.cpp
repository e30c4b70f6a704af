// Axes, ticks and labels of the profile-graph painter, with the time-step, time-floor and time-label
// tables of the time axes.
#include <algorithm>
#include <cmath>

#include "charts/profile_graph.h"
#include "base/program_language.h"
#include "geodesy/units.h"
#include "graphics/idc.h"
#include "model/fields/field_catalogue.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Draws the axes around the curves in two passes. Pasada_Ejes takes each series in turn: both
// passes go through Eje_Vertical, while Eje_Horizontal runs only in the second, once per band or
// once for all overlaid series. The static helpers turn a seed, the seconds or units one label
// needs, into a round step, a first tick and a label text. Ticks are placed in world units and
// mapped by dc.cvar, so the layout's scales, bases and label widths must be set beforehand.
constexpr double kDia = 86400.0;
constexpr double kSesentaDias = 5184000.0;
constexpr double kDosDias = 172800.0;
// Text alignments of IDC::SetTextAlign.
constexpr int kIzquierda = 0, kDerecha = 2, kCentro = 6;
// Labels are drawn only on areas higher than this.
constexpr int kAltoConEtiquetas = 40;
// The vertical grid lines fall on multiples of this value.
constexpr int kMultiploRejilla = 500;

// Rows must stay in ascending order of bajo, since the first one above the seed wins; a mayor of 0
// means no major step.
struct Fila {
    double bajo, paso, mayor;
};
// Seed below the bound: step and major step, seconds.
constexpr Fila kPasosTiempoPerfil[] = {
    {1, 1, 60},          {5, 5, 60},          {60, 60, 3600},    {300, 300, 3600},      {600, 600, 3600},
    {1800, 1800, 86400}, {3600, 3600, 86400}, {86400, 86400, 0}, {2592000, 2592000, 0},
};
constexpr double kPasoAnual = 31536000.0;
// Language texts of the X captions: time {I113}, distance {E7}.
constexpr int kTextoTiempo = 113, kTextoDistancia = 7;

// A missing or an empty translation both give the default.
const char* TextoIdioma(const char* seccion, int n, const char* defecto) {
    const char* t = Texto_Idioma_Seccion(seccion, n);
    return t != nullptr && *t ? t : defecto;
}

} // namespace

// The bound is exclusive: a seed of 59 gives 60 s with a major step of 3600, but 60 falls to the
// next row and gives 300. Seeds of 30 days or more, and NaN, which fails each comparison, end at
// the yearly step.
void TGraficaPerfil::Paso_Tiempo(double s, double& paso, double& mayor) {
    for (const Fila& f : kPasosTiempoPerfil)
        if (s < f.bajo) {
            paso = f.paso;
            mayor = f.mayor;
            return;
        }
    paso = kPasoAnual;
    mayor = 0;
}

// Larger steps clear larger fields, and the later tests still run on what is left. With a step of
// 300, 10:37:42 becomes 10:35:00; with 3600 it becomes 10:00:00.
TTempsUTC TGraficaPerfil::Suelo_Tiempo(const TTempsUTC& t0, double s) {
    TTempsUTC t = t0;
    if (s > kSesentaDias) {
        t.dia = 1;
        t.mes = 1;
        t.hora = t.minuto = 0;
        t.segundos = 0;
        return t;
    }
    if (s > kDosDias) {
        t.dia = 1;
        t.hora = t.minuto = 0;
        t.segundos = 0;
    }
    if (s > 7200) {
        t.hora = t.minuto = 0;
        t.segundos = 0;
    }
    if (s > 600) {
        t.minuto = 0;
        t.segundos = 0;
    }
    if (s > 120) {
        t.segundos = 0;
        t.minuto -= t.minuto % 5;
    }
    if (s > 30) t.segundos = 0;
    if (s > 2) t.segundos = float(int(t.segundos) - int(t.segundos) % 5);
    t.segundos = float(int(t.segundos));
    return t;
}

// Uses the same step thresholds as Suelo_Tiempo, so a label shows the field that the floor leaves
// significant; change both together. A step of 300 shows the minute, 3600 the hour.
DString TGraficaPerfil::Etiqueta_Tiempo(const TTemps& t, double s, bool sufijo) {
    DString r;
    if (s > kSesentaDias)
        r.Dsprintf("%d", t.anyo);
    else if (s > kDosDias)
        r.Dsprintf("%d-%d", t.mes, t.anyo);
    else if (s > 7200)
        r.Dsprintf("%02d-%02d-%02d", t.dia, t.mes, t.anyo % 100);
    else if (s > 600)
        r.Dsprintf(sufijo ? "%dh" : "%d", t.hora);
    else if (s > 30)
        r.Dsprintf(sufijo ? "%dm" : "%d", t.minuto);
    else
        r.Dsprintf("%d", int(t.segundos));
    return r;
}

// Midnight is not a boundary, nor is there one for a major step of a day or more. For 3600, 10:00
// gives a quotient of 10 and passes, while 10:30 gives 10.5 and fails.
bool TGraficaPerfil::Limite_Mayor(const TTempsUTC& t, double M) {
    if (!(M > 0) || M >= kDia) return false;
    const double d = double(t.hora) * 3600.0 + double(t.minuto) * 60.0 + double(t.segundos);
    if (d < 1.0) return false;
    const double q = d / M;
    return q - std::floor(q) < 0.0001;
}

// Rounds up, with a small tolerance so that exact values stay: 37 gives 50, 100 stays 100 and 730
// gives 1000. Values below 1 and NaN give 1.
double TGraficaPerfil::Numero_Redondo(double v) {
    if (!(v >= 1.0)) return 1.0;
    const double p = double(int64_t(std::pow(10.0, int(std::log10(v)))));
    const double r = v / p;
    if (r < 1.001) return p;
    if (r < 2.001) return 2 * p;
    if (r < 5.001) return 5 * p;
    return 10 * p;
}

void TGraficaPerfil::Pasada_Ejes(bool primera, const Colores& c) {
    dc.SetBkMode(1);
    const double R = std::max(0.0f, ejeX.rango);
    if (primera && estilo == kEstiloLogo && series.Count() == 1) {
        Pinta_Logo(*series[0]);
        // Two lines, one pixel either side of filaRegla, form the rule on which Nombres_Curva
        // later centres its marks; only the x of a and b is used.
        dc.SetPen(c.ejes, 1);
        TPointIG a, b;
        dc.cvar(vector2D(margenIzqMundo, 0), a);
        dc.cvar(vector2D(margenIzqMundo + R, 0), b);
        dc.Line(a.x, dc.filaRegla - 1, b.x, dc.filaRegla - 1);
        dc.Line(a.x, dc.filaRegla + 1, b.x, dc.filaRegla + 1);
    }
    // Overlaid series may differ in scale, so value grid lines are drawn only when a band belongs
    // to one series.
    const bool rejilla = series.Count() == 1 || !superpuestas;
    for (int i = 0; i < series.Count(); ++i) {
        TVisualizacionY& s = *series[i];
        Eje_Vertical(s, primera, rejilla, c);
        if (primera) continue;
        if (!superpuestas || i == series.Count() - 1) {
            float filaRejilla;
            if (i == 0 || superpuestas)
                filaRejilla = 0.0f; // world row of the top margin
            else
                filaRejilla = float(int(b_ / dc.escalaY + series[i - 1]->base));
            Eje_Horizontal(s, filaRejilla, c);
        }
    }
}

void TGraficaPerfil::Eje_Vertical(TVisualizacionY& s, bool primera, bool rejilla, const Colores& c) {
    const float ss = EscalaPantalla();
    dc.SetPen(c.ejes, 1);
    // anchoEtiquetas is in pixels, so it is divided by the scale to get world x. Puntos_Curva cuts
    // the curves at this same x unless the graph is a flat strip.
    float xEje = s.anchoEtiquetas / dc.escalaX;
    if (plano_) xEje *= 0.2f;
    dc.LineMundo(vector2D(xEje, s.base), vector2D(xEje, double(s.base) - double(s.rango) * s.escala));
    if (primera && estilo == kEstiloLogo) return;

    TPointIG pEje;
    dc.cvar(vector2D(xEje, 0), pEje);
    if (!compacto) {
        DString caption;
        Nombre_Campo(TEnumCampo(s.campo), caption, 0);
        caption << " [" << Str_Unidad_Campo(TEnumCampo(s.campo)) << "]";
        LOGFONTW lf = Config().Fuente_Graficas.f();
        lf.lfHeight = int32_t(float(lf.lfHeight) * ss);
        // Escapement is in tenths of a degree, so the caption runs vertically; the font is set
        // again at 0 or the tick labels would be turned too.
        lf.lfEscapement = 900;
        dc.SetFont(lf);
        dc.SetTextColor(c.texto);
        dc.TextOutA(pEje.x - int(s.anchoEtiquetas), dc.alto - 5, caption.c_str());
        lf.lfEscapement = 0;
        dc.SetFont(lf);
    }

    double paso = s.paso > 0.0f ? s.paso : 1.0;
    float minimo = s.minimo;
    const bool hora = Magnitud_Campo(TEnumCampo(s.campo)) == MAG_TIEMPO;
    if (hora) {
        // The seed is the range shared among the labels that fit. With 7200 s over 200 pixels and
        // lines of 14, 12.5 labels fit, the seed is 576 and the step 600.
        const double largo = double(s.rango) * s.escala * dc.escalaY;
        double mayor = 0;
        Paso_Tiempo(double(s.rango) / std::max(1.0, largo / (dc.altoLinea + 2)), paso, mayor);
        TTempsUTC t;
        t.SetSegs1970(minimo);
        minimo = float(Suelo_Tiempo(t, paso).Segs1970());
    }
    const int tick = int(4.0f * ss);
    dc.SetTextColor(c.texto);
    int yAnterior = INT32_MIN;
    // Tested before yAnterior is used, because subtracting its INT32_MIN start value would
    // overflow.
    bool primeraEtiqueta = true;
    // Bounded: a range of millions of steps would only draw labels over each other.
    int restantes = 10000;
    for (double v = double(int64_t(minimo)); v <= double(minimo) + s.rango && restantes-- > 0;
         v = double(int64_t(v + paso))) {
        TPointIG p;
        dc.cvar(vector2D(xEje, double(s.base) - (v - minimo) * s.escala), p);
        dc.SetPen(c.ejes, 1);
        dc.Line(p.x - tick, p.y, p.x, p.y);
        // A value label closer than one line to the last one drawn is left out, though its tick
        // stays. Times skip this test because their step was already chosen from the line height.
        if (dc.alto > kAltoConEtiquetas && (hora || primeraEtiqueta || std::abs(p.y - yAnterior) > dc.altoLinea)) {
            DString t;
            if (hora) {
                TTempsUTC tt;
                tt.SetSegs1970(v);
                tt.A_str_Hora(t);
            } else {
                t.Dsprintf("%d", int(v));
            }
            // The box is one line high around the tick and ends 8 scaled pixels left of the axis,
            // clear of the 4-pixel tick.
            TRectIG r(0, p.y - dc.altoLinea / 2, p.x - int(8 * ss), p.y - dc.altoLinea / 2 + dc.altoLinea);
            dc.DrawTextA(t.c_str(), -1, r, 0x2 | 0x20, 0);
            yAnterior = p.y;
            primeraEtiqueta = false;
        }
        // Only ticks can carry a grid line: from 0 with a step of 200, lines fall at 0 and 1000,
        // not at 500.
        if (rejilla && int64_t(v) % kMultiploRejilla == 0) {
            TPointIG q;
            dc.cvar(vector2D(xEje + margenIzq + ejeX.rango, double(s.base) - (v - minimo) * s.escala), q);
            dc.SetPen(c.rejilla, 1);
            dc.Line(p.x, p.y, q.x, q.y);
        }
    }
}

void TGraficaPerfil::Eje_Horizontal(TVisualizacionY& s, float filaRejilla, const Colores& c) {
    const float ss = EscalaPantalla();
    const double R = std::max(0.0f, ejeX.rango);
    TPointIG a, b;
    dc.cvar(vector2D(margenIzqMundo, double(int(s.base))), a);
    dc.cvar(vector2D(margenIzqMundo + R, double(int(s.base))), b);
    dc.SetPen(c.ejes, 1);
    dc.Line(a, b);
    const int L = b.x - a.x;
    const int fondoTick = a.y + int(2 * ss);
    const int filaEtiqueta = a.y + int(3 * ss);
    TPointIG techo;
    // Only time mode draws up to this row; the other modes draw short ticks below the axis.
    dc.cvar(vector2D(0, filaRejilla), techo);
    dc.SetTextAlign(kCentro);
    dc.SetTextColor(c.texto);
    const bool etiquetas = dc.alto > kAltoConEtiquetas;

    if (modoX == TVisualizacionX::kTiempo) {
        // Without a start time or a range only the axis line remains, with no ticks or caption.
        if (ejeX.inicio.Es_Vacio() || !(R > 0)) {
            dc.SetTextAlign(kIzquierda);
            return;
        }
        // Allows about one tick per 32 pixels: 3600 s over 640 pixels is 20 ticks, a seed of 180
        // and a step of 300.
        const double semilla = R / std::max(1, int(L * 0.03125));
        double paso = 0, mayor = 0;
        Paso_Tiempo(semilla, paso, mayor);
        const double inicio = ejeX.inicio.Segs1970(), fin = ejeX.fin.Segs1970();
        double t = Suelo_Tiempo(ejeX.inicio, paso).Segs1970();
        int restantes = 10000;
        for (; t < fin && restantes-- > 0; t += paso) {
            // The floored start can lie before the data. From 10:37:42 with a step of 300, 10:35
            // is skipped and the first tick is 10:40, 138 s in.
            if (t < inicio) continue;
            TPointIG p;
            dc.cvar(vector2D(margenIzqMundo + (t - inicio), double(int(s.base))), p);
            TTempsUTC u;
            u.SetSegs1970(t);
            // The boundary is tested in UTC but the label is local: 11:00 UTC in a zone two hours
            // ahead reads "13h" between "55" and "5".
            const bool limite = mayor != 0 && Limite_Mayor(u, mayor);
            dc.SetPen(c.rejilla, 1, limite ? 1 : 0);
            dc.Line(p.x, fondoTick, p.x, techo.y);
            if (etiquetas) {
                const TTempsLocal local(u);
                const DString e = limite ? Etiqueta_Tiempo(local, mayor, true) : Etiqueta_Tiempo(local, paso, false);
                dc.TextOutA(p.x, filaEtiqueta, e.c_str());
            }
        }
        dc.SetPen(c.ejes, 1);
    } else {
        const TEnumTipoMagnitudes mag =
            modoX == TVisualizacionX::kDistancia ? MAG_DISTANCIA : Magnitud_Campo(TEnumCampo(campoX));
        double f = Unidades().Convierte_a_Usuario(1.0, mag);
        if (!(f > 0) || !std::isfinite(f)) f = 1.0;
        // About one user unit in X units, the smallest step allowed, as labels are whole numbers:
        // 1000 for metres shown as kilometres.
        const int s0 = std::max(1, int(1.0 / f + 0.5));
        DString ancho;
        ancho.Dsprintf("%d", int(R * f));
        // Counts how many labels as wide as the end value fit; the extra pixel also keeps the
        // divisor above zero.
        const int n = std::max(1, int(L / (dc.GetTextExtent(ancho.c_str(), -1, 0).cx + 1)));
        const double sPaso = R / n;
        // With a range of 42000 m and 40 labels, sPaso is 1050 and the step 2000; with 12000 m it
        // is 300, so the 1000 m minimum holds.
        const double paso = s0 < sPaso ? Numero_Redondo(sPaso) : double(s0);
        const double d = ejeX.desplazamiento;
        int restantes = 10000;
        // Counts from zero, not from the left edge, so ticks stay on multiples of the step: with
        // an offset of 2500 and a step of 1000, the first is 3000, drawn 500 in.
        for (double v = 0; v < R + d && restantes-- > 0; v += paso) {
            if (v - d < 0) continue;
            TPointIG p;
            dc.cvar(vector2D(margenIzqMundo + (v - d), double(int(s.base))), p);
            dc.Line(p.x, a.y, p.x, fondoTick);
            if (etiquetas) {
                DString e;
                e.Dsprintf("%d", int(v * f));
                dc.TextOutA(p.x, filaEtiqueta, e.c_str());
            }
        }
    }
    if (!compacto) {
        DString caption;
        if (modoX == TVisualizacionX::kTiempo) {
            caption = TextoIdioma("Vuelos", kTextoTiempo, "Time");
        } else if (modoX == TVisualizacionX::kDistancia) {
            caption << TextoIdioma("DezorOZI", kTextoDistancia, "Distance") << " ["
                    << Unidades().Nombre_Unidad_Mag(MAG_DISTANCIA) << "]";
        } else {
            Nombre_Campo(TEnumCampo(campoX), caption, 0);
            caption << " [" << Unidades().Nombre_Unidad_Mag(Magnitud_Campo(TEnumCampo(campoX))) << "]";
        }
        // Centred alignment is still set here, so the caption sits mid-axis, one text height below
        // the tick labels.
        const int alto = dc.GetTextExtent(caption.c_str(), -1, 0).cy;
        dc.TextOutA((a.x + b.x) / 2, filaEtiqueta + alto, caption.c_str());
    }
    // The next series' vertical caption is drawn with whatever alignment is current, so left must
    // be restored on each way out.
    dc.SetTextAlign(kIzquierda);
}
