// Drawing of the polyline element on a geographic context (see polyline.h): open lines, closed outlines,
// filled areas of rings, series of quadrilaterals, one-point elements (icon or cross with a label) and the
// 3D view. The element's style is merged with a fallback (the caller's or the layer's current style).
//
// Modes: 0 normal; 1 selected (lines 2 pixels wider, no thinning, light-red ring of width 2 around a
// point, areas as lines); 2 second selection state (1-pixel lines in inverted colours); 24 the useful
// zone of a raster map drawn into the stencil (always an area); 25 the route leg being followed (line and
// arrowhead of the last four points).
//
// Long lines are thinned to one point per two pixels of average leg and at most about 3000 points (the
// last point of each part kept); lines of more than 15000 screen points are drawn 1 pixel wide. Screen
// points live in the context's scratch buffers.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/gl_camera.h"
#include "graphics/idc_opengl.h"
#include "geodesy/idc_coord.h"
#include "model/elements/element_selection.h"
#include "model/elements/polyline.h"

namespace {

constexpr uint32_t kColorNoPuesto = 0xFFFFFFFFu; // -1
constexpr uint32_t kBlancoNulo = 0x00FFFFFFu;
const TColorIG kNegro(0u);
// Points drawn per line at most before the step grows (count / 3000).
constexpr int kPuntosMaximos = 3000;
// Beyond this many screen points lines are drawn 1 pixel wide.
constexpr int kPuntosLineaFina = 15000;
// Smallest label font, pixels.
constexpr int kFuenteMinima = 8;
// Stock font and size of a label without a label record.
constexpr int kFuenteStockEtiqueta = 2;
constexpr int kTamanyoEtiquetaDefecto = 33;
// Text alignment of labels (top, baseline-free) and the drawing format (no clipping).
constexpr int kAlineacionEtiqueta = 0x18;
constexpr int kFormatoEtiqueta = 0x10;
// The height a point is drawn at in the 3D view: a point without an altitude (the no-altitude value, or
// none that is finite) lies on the ground.
double AltitudPintadaPolilinea(float altitud) {
    return std::isfinite(altitud) && altitud > kAltitudNula ? double(altitud) : 0.0;
}
constexpr int kFondoTransparente = 1;
constexpr int kFondoOpaco = 2;
// Cross and ring of a one-point element.
constexpr int kMitadCruz = 10;
constexpr float kRadioAnillo = 5.0f;
// Patterned line styles start here; 9 and 11 stay thin.
constexpr int kEstiloPatron = 6;
// OpenGL primitives of the 3D view.
constexpr unsigned kLineStrip = 3;
constexpr unsigned kTriangleFan = 6;
// Scale below which a context has no usable scale.
constexpr float kEscalaMinima = 1e-08f;

// Merged style values of one drawing call.
struct Valores {
    TColorIG linea{kColorNoPuesto};
    TColorIG relleno{kColorNoPuesto};
    int estilo_relleno = -1;
    int estilo_linea = -1;
    int ancho = -1;
    float metros = -1.0f;
    int alfa = -1;
    TDibIG* icono = nullptr;
};

Valores Propios(const TEstiloPolilinea* e) {
    Valores v;
    if (!e) return v;
    v.linea = e->color_linea;
    v.relleno = e->color_relleno;
    v.estilo_relleno = e->estilo_relleno;
    v.estilo_linea = e->estilo_linea;
    v.ancho = e->ancho_pixels;
    v.metros = e->ancho_metros;
    v.alfa = e->alfa;
    v.icono = e->icono;
    return v;
}

void MezclaColores(Valores& v, const TEstiloPolilinea& r) {
    if (TEstiloPolilinea::ColorPuesto(r.color_linea) && !TEstiloPolilinea::ColorPuesto(v.linea))
        v.linea = r.color_linea;
    if (TEstiloPolilinea::ColorPuesto(r.color_relleno) && !TEstiloPolilinea::ColorPuesto(v.relleno))
        v.relleno = r.color_relleno;
}

// The leading part sizes that n points can carry, so that no drawing reads past the points.
void PartesAcotadas(const TPartesPolilinea& partes, int n, TPartesPolilinea& out) {
    out.Redimensiona(0);
    int64_t suma = 0;
    for (int32_t i = 0; i < partes.Count(); ++i) {
        const int32_t t = partes[i];
        if (t < 0 || suma + t > n) break;
        suma += t;
        out.Anyade(t);
    }
}

// Lines of a label split at CR LF.
std::vector<std::string> Lineas(const char* texto) {
    std::vector<std::string> r;
    std::string t(texto);
    size_t desde = 0;
    for (;;) {
        const size_t p = t.find("\r\n", desde);
        r.push_back(t.substr(desde, p == std::string::npos ? std::string::npos : p - desde));
        if (p == std::string::npos) break;
        desde = p + 2;
    }
    return r;
}

// A one-point element: icon, label, or a cross with a small square; a ring outside mode 0.
int PintaUnPunto(TPolilineaCoords& pl, IDCcoord& dc, int modo, const TEstiloPolilinea* respaldo, const Valores& v) {
    TPointIG sp(0, 0);
    dc.cvar(pl.planos[0], sp);
    dc.SetPen(kNegro, 1, 0);
    const float f = dc.screen_scale;
    TPointIG etiqueta = sp;
    TDibIG* icono = v.icono ? v.icono : (respaldo ? respaldo->icono : nullptr);
    if (icono) {
        const int w = icono->Width(), h = std::abs(icono->Height());
        const int dw = int(float(w) * f), dh = int(float(h) * f);
        TRectIG destino(sp.x - dw / 2, sp.y - dh / 2, sp.x - dw / 2 + dw, sp.y - dh / 2 + dh);
        dc.StretchDIBits(destino, TRectIG(0, 0, w, h), *icono, IDC::kRopCopia);
        etiqueta.x += w / 2;
    }
    const bool oculto = pl.capa && modo == TPolilineaCoords::kModoNormal && pl.capa->MostrarNombres() == 0;
    const bool con_nombre = pl.Nombre().strlen() > 0 && !oculto;
    bool saltada = false;
    if (con_nombre) {
        const DString texto = pl.Nombre_Multilinea();
        const int cp = static_cast<const DString&>(pl.Nombre()).GetCodepage();
        int tamanyo = kTamanyoEtiquetaDefecto;
        if (const TEtiquetaPolilinea* e = pl.Etiqueta()) {
            tamanyo = int(float(e->altura) * dc.GetScale() * 1.6f);
            if (tamanyo < kFuenteMinima)
                saltada = true;
            else
                // The context's font selection takes no scale; the record's is not applied.
                dc.SetFont(e->fuente, tamanyo);
        } else {
            dc.SetFontStock(kFuenteStockEtiqueta);
        }
        if (!saltada) {
            dc.SetTextColor(v.linea);
            dc.SetTextAlign(kAlineacionEtiqueta);
            if (modo == TPolilineaCoords::kModoNormal) {
                dc.SetBkMode(kFondoTransparente);
            } else {
                dc.SetBkMode(kFondoOpaco);
                dc.SetBkColor(TColoresIG::F_Yellow());
                dc.SetTextColor(kNegro);
            }
            const std::vector<std::string> lineas = Lineas(texto.c_str());
            int ancho = 0;
            for (const std::string& l : lineas)
                ancho = std::max(ancho, dc.GetTextExtent(l.c_str(), int(l.size()), cp).cx);
            const int alto = int(lineas.size()) * dc.GetTextExtent(texto.c_str(), -1, cp).cy;
            const int x = etiqueta.x + int(9.0f * f), y = etiqueta.y - alto / 2;
            TRectIG caja(x, y, x + ancho, y + alto);
            dc.DrawTextA(texto.c_str(), -1, caja, kFormatoEtiqueta, cp);
        }
    }
    if (!con_nombre && !icono) {
        dc.Cruz(sp, kMitadCruz);
        dc.SetBrush(kNegro);
        dc.Rectangle(TPointIG(sp.x - 2, sp.y - 2), TPointIG(sp.x + 3, sp.y + 3));
    }
    if (modo == TPolilineaCoords::kModoNormal) return 1;
    if (modo == TPolilineaCoords::kModoSeleccion2)
        dc.SetPen(TColoresIG::F_LtRed(), 1, 0);
    else if (modo == TPolilineaCoords::kModoSeleccion)
        dc.SetPen(TColoresIG::F_LtRed(), 2, 0);
    dc.Circle(sp, kRadioAnillo);
    return 1;
}

// The 3D view: a float-triple vertex strip (and a fan of the last four points for arrowheads and
// areas) on the OpenGL context.
int Pinta3D(TPolilineaCoords& pl, IDCcoord& dc, int modo, bool area, Valores v) {
    if (modo == TPolilineaCoords::kModoSeleccion && v.ancho >= 1 &&
        (v.estilo_linea == 0 || v.estilo_linea >= kEstiloPatron))
        v.ancho += 2;
    if (area)
        dc.SetPen(v.relleno, 1, 0);
    else
        dc.SetPen(v.linea, v.ancho, v.estilo_linea);
    const int n = int(pl.puntos.size());
    std::vector<float> xyz(size_t(n) * 3);
    const float extra = modo == TPolilineaCoords::kModoTramoSeguido ? 1.0f : 0.0f;
    for (int i = 0; i < n; ++i) {
        xyz[size_t(i) * 3] = pl.planos[size_t(i)].x;
        xyz[size_t(i) * 3 + 1] = pl.planos[size_t(i)].y;
        xyz[size_t(i) * 3 + 2] = float(AltitudPintadaPolilinea(pl.puntos[size_t(i)].altitude)) + extra;
    }
    ++dc.lineas3D;
    IDCOpenGL* gl = dynamic_cast<IDCOpenGL*>(dc.Get3D());
    if (!gl) return 1;
    TCamaraGL camara(gl, dc.viewMatrix, dc.projMatrix, dc.GetDrawRect());
    if ((modo == TPolilineaCoords::kModoTramoSeguido || area) && n >= 4) {
        gl->DrawFloatArray3D(xyz.data(), kLineStrip, n - 3);
        gl->DrawFloatArray3D(xyz.data() + size_t(n - 4) * 3, kTriangleFan, 4);
    } else {
        gl->DrawFloatArray3D(xyz.data(), kLineStrip, n);
    }
    return 1;
}

} // namespace

int Pinta_Relleno(IDCcoord& dc, const TPointIG* puntos, int n, int opacidad, const TPartesPolilinea* partes,
                  TColorIG color_borde, int ancho_borde, int estilo_borde, bool borde, uint8_t* orientacion) {
    TPartesPolilinea acotadas;
    if (partes) PartesAcotadas(*partes, n, acotadas);
    const bool por_partes = partes && acotadas.Count() > 0;
    if (por_partes)
        dc.AlphaBlend_PolyPolygon_i(puntos, acotadas.Datos(), acotadas.Count(), opacidad);
    else
        dc.AlphaBlend_Polygon_i(puntos, n, opacidad, orientacion, 0);
    if (borde) {
        dc.SetPen(color_borde, ancho_borde, estilo_borde);
        if (por_partes)
            dc.PolyPolyline(puntos, acotadas.Datos(), acotadas.Count());
        else
            dc.Polyline(puntos, n + 1, nullptr, 1, false);
    }
    return 1;
}

void TPolilineaCoords::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    int modo = kModoNormal;
    if (sels) {
        if (sels->flags & TTElementoGPS_Sels::kSeleccionado)
            modo = kModoSeleccion;
        else if (sels->flags & TTElementoGPS_Sels::kSeleccion2)
            modo = kModoSeleccion2;
    }
    Pinta(dc, modo, nullptr, true);
}

bool TPolilineaCoords::Visible_Escala(IDCcoord& dc) const {
    if (!estilo || !(estilo->escala_maxima > 0.0f)) return true;
    const float s = dc.GetScale();
    if (s < kEscalaMinima) return false;
    return 1.0f / s <= estilo->escala_maxima;
}

int TPolilineaCoords::Pinta(IDCcoord& dc, int modo, const TEstiloPolilinea* respaldo, bool comprobar) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    const int n = int(puntos.size());
    if (n == 0 || !TieneFlag(kFlagVisible)) return 0;
    if (comprobar) {
        if (!Visible_Escala(dc) && modo == kModoNormal) return 0;
        if (!Proyecta(uint16_t(dc.GetProyeccionId() & 0xFFFF), false)) return 0;
    }
    // Without a valid planar cache there is nothing to draw from.
    if (int(planos.size()) != n) return 0;
    if (!respaldo && capa) respaldo = capa->Estilo_Actual();

    Valores v = Propios(estilo.get());
    if (respaldo) {
        MezclaColores(v, *respaldo);
        if (respaldo->ancho_metros > 0.0f && v.metros <= 0.0f) v.metros = respaldo->ancho_metros;
        if (respaldo->ancho_pixels >= 1 && v.ancho <= 0) v.ancho = respaldo->ancho_pixels;
        if (respaldo->estilo_linea >= 1 && v.estilo_linea <= 0) v.estilo_linea = respaldo->estilo_linea;
        if (respaldo->estilo_relleno >= 0 && v.estilo_relleno <= 0) v.estilo_relleno = respaldo->estilo_relleno;
    }
    if (v.linea.col == kColorNoPuesto) v.linea = kNegro;
    if (v.relleno.col == kColorNoPuesto) v.relleno = kNegro;
    if (v.estilo_linea < 0) v.estilo_linea = 0;
    if (v.ancho < 0) v.ancho = 1;

    const bool area = tipo == kArea || tipo == kCuadrilateros || modo == kModoZonaUtil;
    if (dc.Get3D() != nullptr && dc.mode == 2) return Pinta3D(*this, dc, modo, area, v);
    if (n == 1) return PintaUnPunto(*this, dc, modo, respaldo, v);

    if (area && v.estilo_relleno != 1 && modo != kModoSeleccion && modo != kModoSeleccion2) {
        const int r = Pinta_Area(dc, respaldo, modo);
        if (modo == kModoNormal || modo == kModoZonaUtil) return r;
    }
    if (modo == kModoSeleccion && v.ancho >= 1 && (v.estilo_linea == 0 || v.estilo_linea >= kEstiloPatron))
        v.ancho += 2;

    // Thinning: one point per two pixels of average leg, at most about 3000 points.
    int paso = 1;
    if (n >= 2 && longitud > 0.0f) {
        const float a = longitud / float(n) * dc.GetScale();
        if (a > 1e-06f) paso = std::max(1, int(2.0f / a));
    }
    const int32_t num_partes = partes ? partes->Count() : 0;
    if (n >= kPuntosMaximos || !partes) {
        if (n / kPuntosMaximos >= paso) paso = n / kPuntosMaximos;
        if (modo == kModoSeleccion) paso = 1;
    } else if (num_partes > 0) {
        paso = 1;
    }
    if (paso < 1) paso = 1;

    // Room for every point, the closing point and one point the horizon clipping may insert.
    const int capacidad = n + 2;
    TPointIG* pts = dc.SetBufferPoints(capacidad);
    uint8_t* vis = dc.SetBufferAuxW(capacidad);
    if (!pts || !vis) return 0;
    int k = 0;
    auto toma = [&](int i) {
        const vector2Df& q = planos[size_t(i)];
        vis[k] = dc.cvar(vector3D(q.x, q.y, AltitudPintadaPolilinea(puntos[size_t(i)].altitude)), pts[k]) ? 1 : 0;
        ++k;
    };
    TPartesPolilinea dibujadas;
    if (num_partes == 0) {
        for (int i = 0; i < n - 1; i += paso)
            toma(i);
        toma(n - 1);
    } else {
        int inicio = 0;
        for (int32_t p = 0; p < num_partes && inicio < n; ++p) {
            const int t = std::min((*partes)[p], n - inicio);
            if (t <= 0) continue;
            const int antes = k;
            const int ultimo = inicio + t - 1;
            for (int i = inicio; i < ultimo; i += paso)
                toma(i);
            toma(ultimo);
            dibujadas.Anyade(k - antes);
            inicio += t;
        }
    }
    const bool cerrada = tipo == kCerrada || tipo == kArea;
    if (cerrada) {
        vis[k] = dc.cvar(planos[0], pts[k]) ? 1 : 0;
        ++k;
    }
    if (dc.mode != 0) dc.ProjectPointList(k, 2 * dc.GetClientRect().bottom, cerrada);

    int w = std::max(v.ancho, int(dc.GetScale() * v.metros));
    if (modo == kModoSeleccion2) {
        w = 1;
        v.linea.Negative2();
        v.relleno.Negative2();
    }
    if (k > kPuntosLineaFina) w = 1;
    if (w < 3 && v.estilo_linea >= kEstiloPatron && modo != kModoSeleccion2) {
        if (v.estilo_linea == kEstiloPatron) {
            if (v.relleno.col != kBlancoNulo) v.linea = v.relleno;
            w = 3;
        } else if (v.estilo_linea != 9 && v.estilo_linea != 11) {
            w = 3;
        }
    }
    dc.SetPen(v.linea, w, v.estilo_linea, nullptr, true);
    if (v.estilo_linea >= kEstiloPatron) dc.SetBrush(v.relleno, 0);

    int resultado = 1;
    if (dc.mode != 0 && v.metros > 0.5f) {
        dc.PolylineDepthWidth(pts, k, v.metros, v.ancho);
    } else if (w >= 1) {
        if (num_partes == 0 || dibujadas.Count() == 0)
            dc.Polyline(pts, k, nullptr, w, dc.antialias_lineas);
        else
            resultado =
                Pinta_Relleno(dc, pts, k, 1, &dibujadas, v.relleno, v.ancho, v.estilo_linea, true, &orientacion);
    }
    if (modo == kModoTramoSeguido && k >= 4) {
        dc.SetBrush(v.linea, 0);
        dc.Polygon(pts + (k - 4), 4);
    }
    return resultado;
}

int TPolilineaCoords::Pinta_Area(IDCcoord& dc, const TEstiloPolilinea* respaldo, int modo) {
    const std::lock_guard<std::recursive_mutex> cache(cache_);
    const int n = int(puntos.size());
    if (n < 3 || int(planos.size()) != n) return 0;
    Valores v = Propios(estilo.get());
    if (respaldo) {
        if (respaldo->alfa >= 0 && !(v.alfa >= 1 && v.alfa <= 254)) v.alfa = respaldo->alfa;
        MezclaColores(v, *respaldo);
        if (respaldo->ancho_metros > 0.0f && int(v.metros) < 1) v.metros = respaldo->ancho_metros;
        if (respaldo->ancho_pixels >= 1 && v.ancho <= 0) v.ancho = respaldo->ancho_pixels;
        if (respaldo->estilo_linea >= 1 && v.estilo_linea <= 0) v.estilo_linea = respaldo->estilo_linea;
        if (respaldo->estilo_relleno >= 0) v.estilo_relleno = respaldo->estilo_relleno;
    }
    if (v.relleno.col == kColorNoPuesto) v.relleno = TColorIG(kBlancoNulo);
    const int trama = v.estilo_relleno < 0 ? 0 : v.estilo_relleno;
    if (v.estilo_linea < 0) v.estilo_linea = 0;
    const int metros = int(v.metros);

    if (tipo == kArea || modo == kModoZonaUtil) {
        TPointIG* pts = dc.SetBufferPoints(n + 1);
        if (!pts) return 0;
        int m = 0;
        for (int i = 0; i < n; ++i) {
            TPointIG q(0, 0);
            dc.cvar(planos[size_t(i)], q);
            if (!partes && m > 0 && q == pts[m - 1]) continue;
            pts[m++] = q;
        }
        pts[m] = pts[0];
        const int ancho = std::max(int(float(metros) * dc.GetScale()), v.ancho);
        if (v.estilo_relleno > 0 && m >= 2) {
            dc.SetPen(v.linea, ancho, v.estilo_linea);
            dc.Polyline(pts, m + 1, nullptr, 1, false);
            return 1;
        }
        dc.SetPen(v.linea, ancho, v.estilo_linea);
        dc.SetHatchBrush(v.relleno, 0);
        if (m >= 2) {
            if (dc.UsandoIDC3D()) Calcula_Orientacion();
            return Pinta_Relleno(dc, pts, m, v.alfa, partes.get(), v.linea, v.ancho, v.estilo_linea,
                                 v.linea != v.relleno, &orientacion);
        }
        return 1;
    }
    if (tipo == kCuadrilateros) {
        dc.SetPen(v.linea, 1, 0);
        dc.SetHatchBrush(v.relleno, trama);
        // Every complete group of four points is drawn, the last one included.
        for (int inicio = 0; inicio + 4 <= n; inicio += 4) {
            TPointIG q[4];
            for (int j = 0; j < 4; ++j) {
                vector2D r(0.0, 0.0);
                dc.cvar(planos[size_t(inicio + j)], r);
                bool ok = true;
                q[j] = TPointIG(TInterfaceGraficoCVAR::APixel(r.x, ok), TInterfaceGraficoCVAR::APixel(r.y, ok));
            }
            const TPointIG orden[4] = {q[0], q[1], q[3], q[2]};
            dc.Polygon(orden, 4);
        }
    }
    return 1;
}
