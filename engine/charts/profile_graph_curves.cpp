// Curves, point names and the style-4 logo of the profile-graph painter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/file_name.h"
#include "base/known_folders.h"
#include "charts/profile_graph.h"
#include "graphics/color_ramp.h"
#include "graphics/idc.h"
#include "graphics/symbol_cache.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Only the first named points get a label; style 4 draws a drop line under this many.
constexpr int kMaxNombres = 50;
constexpr int kMaxLineasRegla = 20;
constexpr const char* kLogo = "PimbraGraphs.bmp";
// IDC::StretchDIBits raster operation: plain copy.
constexpr uint32_t kSrcCopyProfileGraphCurves = 0xCC0020u;

} // namespace

DString& TVisualizacionY::RutaLogo() {
    static DString ruta;
    return ruta;
}

bool TVisualizacionY::Carga_Logo() {
    if (logoFallido) return false;
    if (logo.Es_Ok()) return true;
    TStringNomFitx f(kLogo);
    if (RutaLogo().IsEmpty())
        TCarpetasConocidas::Set_Path_ExeD(f, CacheBMP::kCarpetaInternos);
    else
        f = TStringNomFitx(RutaLogo().c_str());
    DString error;
    if (!logo.ReadFile_BMP(f, error, nullptr)) logoFallido = true;
    return !logoFallido;
}

void TGraficaPerfil::Pinta_Logo(TVisualizacionY& s) {
    const double R = std::max(0.0f, ejeX.rango);
    TPointIG a, b;
    dc.cvar(vector2D(margenIzqMundo, double(s.base) - double(s.rango) * s.escala), a);
    dc.cvar(vector2D(margenIzqMundo + R, s.base), b);
    const TRectIG destino(a, b);
    if (s.Carga_Logo()) {
        dc.StretchDIBits(destino, s.logo.Rect(), s.logo, kSrcCopyProfileGraphCurves);
    } else {
        dc.SetBrush(TColoresIG::F_LtGreen());
        dc.SetPen(TColoresIG::F_LtGreen(), 1);
        dc.Rectangle(destino);
    }
}

void TGraficaPerfil::Curvas(TVisualizacionY& s, int estiloPasada, const Colores& c) {
    for (int k = 0; k < datos.Num(); ++k) {
        TTrackRutaBase* e = datos.Elemento(k);
        if (e != nullptr) Curva_Elemento(s, *e, estiloPasada, c);
    }
}

// A curve's points on the screen, with each one's colour (from the track's colour ramp) and its index in
// the element (-1 for the point where a curve cut at the labels' side meets it).
struct TGraficaPerfil::PuntosCurva {
    std::vector<TPointIG> pts;
    std::vector<TColorIG> colores;
    std::vector<int> indices;
};

// The brush under a filled curve of a style.
TColorIG TGraficaPerfil::Relleno_Curva(int est, const Colores& c) {
    if (c.usar) return c.relleno;
    switch (est) {
    case 1:
        return TColoresIG::F_DarkGreen();
    case 3:
        return TColorIG(0x39628Cu);
    case kEstiloLogo:
        return TColoresIG::F_White();
    case kEstiloVentana:
        return TColoresIG::F_LtBlue();
    default:
        return TColorIG(0x006666u);
    }
}

void TGraficaPerfil::Curva_Elemento(TVisualizacionY& s, TTrackRutaBase& e, int est, const Colores& c) {
    const int n = e.Num_Puntos_Perfil();
    if (n <= 0) return;
    int primero = 0, ultimo = n - 1;
    if (est == kEstiloVentana) {
        if (ventanaComparacion == nullptr) return;
        primero = std::clamp(e.Indice_Por_Tiempo(ventanaComparacion[0].segs, false), 0, n - 1);
        ultimo = std::clamp(e.Indice_Por_Tiempo(ventanaComparacion[1].segs, false), 0, n - 1);
        if (ultimo < primero) return;
    }

    // 1-2. Brush and pens.
    const TColorIG relleno = Relleno_Curva(est, c);
    const bool rellena =
        est == 1 || est == 3 || est == kEstiloLogo || est == kEstiloVentana || s.campo == CAMPO_ALTITUD_TERRENO;
    const TColorIG linea(0x0000CCu);
    const TColorIG contorno = c.usar ? c.linea : (est == kEstiloLogo ? TColoresIG::F_White() : TColorIG(0u));
    if (c.usar)
        dc.SetTextColor(c.texto);
    else if (int(Config().Vision_Nocturna) != 0)
        dc.SetTextColor(TColoresIG::F_White());

    // 3-4. Points.
    const int colorear = int(Config().Colorear);
    const TTrack* track = dynamic_cast<const TTrack*>(&e);
    const TColorVariableParams* rampa = colorear >= 0 && track != nullptr ? track->rampa_color : nullptr;
    PuntosCurva p;
    Puntos_Curva(s, e, primero, ultimo, rampa, colorear, p);
    std::vector<TPointIG>& pts = p.pts;
    if (pts.empty()) return;

    // 5. Point names (never on a flat strip).
    if (!plano_ && est != kEstiloVentana) Nombres_Curva(e, p, c);

    // 6. Drawing.
    if (!rellena || est == kEstiloLogo) {
        dc.SetPen(linea, 1);
        dc.Polyline(pts.data(), int(pts.size()), rampa != nullptr ? p.colores.data() : nullptr, 1, false);
    }
    if (rellena) {
        const double yBase = est == kEstiloLogo ? 0.0 : double(s.base);
        TPointIG izq, der;
        dc.cvar(vector2D(0, yBase), izq);
        izq.x = pts.back().x;
        der = izq;
        der.x = pts.front().x;
        pts.push_back(izq);
        pts.push_back(der);
        dc.SetBrush(relleno);
        dc.SetPen(contorno, 1);
        dc.Polygon(pts.data(), int(pts.size()), false);
        if (est == kEstiloLogo) {
            dc.SetPen(linea, 1);
            dc.Polyline(pts.data(), int(pts.size()) - 2, nullptr, 1, false);
        }
    }
}

// The screen points of the element's points primero to ultimo that have an x and a value. Off a flat strip, the
// part left of the labels' side is cut there, at the height of the last point cut.
void TGraficaPerfil::Puntos_Curva(TVisualizacionY& s, TTrackRutaBase& e, int primero, int ultimo,
                                  const TColorVariableParams* rampa, int colorear, PuntosCurva& p) {
    const double xEje = double(s.anchoEtiquetas) / dc.escalaX;
    const double margen = double(int(margenIzqMundo));
    p.pts.reserve(size_t(ultimo - primero) + 10);
    double xPrevio = 0.0, yCaido = 0.0;
    bool caido = false;
    TColorIG colorSegmento = s.color;
    // A track's slopes, drawn or colouring the curve over a good part of it, come from one pass over its
    // points.
    TPendientesPerfil pasada;
    if (int64_t(ultimo - primero + 1) * 4 >= e.Num_Puntos_Perfil())
        pasada.Prepara(e, s.campo == CAMPO_PENDIENTE_PUNTO || rampa == nullptr ? s.campo : colorear);
    for (int i = primero; i <= ultimo; ++i) {
        double xv = 0, valor = 0;
        if (!ejeX.Valor(e, i, xv)) continue;
        double x = std::max(xv + margen, xPrevio);
        xPrevio = x;
        if (!ValorCampoPerfil(e, s.campo, i, valor, &pasada)) continue;
        if (s.campo == CAMPO_ALTITUD && valor == kSinAltitud) continue;
        const double y = double(s.base) - (valor - s.minimo) * s.escala;
        if (!plano_) {
            if (x < xEje) {
                yCaido = y;
                caido = true;
                continue;
            }
            if (caido && p.pts.empty()) {
                TPointIG q;
                dc.cvar(vector2D(xEje, yCaido), q);
                p.pts.push_back(q);
                p.colores.push_back(colorSegmento);
                p.indices.push_back(-1);
            }
        }
        TPointIG q;
        dc.cvar(vector2D(x, y), q);
        p.pts.push_back(q);
        p.colores.push_back(colorSegmento);
        p.indices.push_back(i);
        if (rampa != nullptr) {
            double vc = 0;
            if (ValorCampoPerfil(e, colorear, i, vc, &pasada)) colorSegmento = rampa->ColorDeValor(vc);
        }
    }
}

// The names and icons of the curve's points on the names' row, each with a drop line to its point; a label
// that would run into the previous one or into the last point's is left out. Style 4 marks them on the rule.
void TGraficaPerfil::Nombres_Curva(TTrackRutaBase& e, const PuntosCurva& p, const Colores& c) {
    const std::vector<TPointIG>& pts = p.pts;
    const std::vector<int>& indices = p.indices;
    const TColorIG fondo = c.usar ? c.fondo : TColoresIG::F_White();
    int finAnterior = INT32_MIN, nombres = 0, reglas = 0;
    int reservado = INT32_MAX;
    for (int j = int(pts.size()) - 1; j >= 0; --j) {
        if (indices[size_t(j)] < 0) continue;
        const DString nombre = e.Nombre_Punto(indices[size_t(j)]);
        if (!nombre.IsEmpty()) reservado = pts[size_t(j)].x - (dc.GetTextExtent(nombre.c_str(), -1, 0).cx + 5);
        break;
    }
    const int fila = dc.filaNombres + dc.altoLinea / 2;
    for (size_t j = 0; j < pts.size() && nombres < kMaxNombres; ++j) {
        if (indices[j] < 0) continue;
        const DString nombre = e.Nombre_Punto(indices[j]);
        TValCampo icono;
        const bool conIcono =
            ValCampoPerfil(e, CAMPO_ICONO_PUNTO, indices[j], icono) && icono.bitmap != nullptr && icono.bitmap->Es_Ok();
        if (nombre.IsEmpty() && !conIcono) continue;
        ++nombres;
        const bool ultimoPunto = j + 1 == pts.size();
        const int x = pts[j].x;
        const int ancho = nombre.IsEmpty() ? 0 : dc.GetTextExtent(nombre.c_str(), -1, 0).cx;
        const bool cabe = x > finAnterior && (ultimoPunto || x + ancho < reservado);
        if (!cabe) continue;
        dc.SetPen(c.ejes, 1);
        dc.Line(x, pts[j].y - 5, x, fila);
        if (conIcono) {
            TDibIG& b = *icono.bitmap;
            const int w = b.Width(), h = b.AHeight();
            dc.StretchDIBits(TRectIG(x - w / 2, fila - h / 2, x - w / 2 + w, fila - h / 2 + h), b.Rect(), b,
                             kSrcCopyProfileGraphCurves);
        } else if (!nombre.IsEmpty()) {
            dc.SetBkColor(fondo);
            dc.SetBkMode(2);
            dc.SetTextAlign(ultimoPunto ? 2 : 0);
            dc.TextOutA(x, fila - dc.altoLinea / 2, nombre.c_str());
            dc.SetTextAlign(0);
            dc.SetBkMode(1);
        }
        finAnterior = ultimoPunto ? x : x + ancho;
        if (estilo == kEstiloLogo) {
            dc.SetBrush(c.ejes);
            dc.CircleSolid(TPointIG(x, dc.filaRegla), 2.0f);
            if (reglas++ < kMaxLineasRegla) dc.Line(x, dc.filaRegla + 4, x, pts[j].y);
        }
    }
}
