// The track painter: TTrack::Pinta and the runs of points it draws (style resolution, clipping at the
// screen's border, thinning, chunking, colouring), the OpenGL path of the 3D view, the colouring of the
// points by a field value or by alternating legs, and the rubber band of a dragged point. The map viewer
// calls Pinta on the drawing thread for every shown track; the points are read under the track's read
// block so that the recording (write block) never changes them while they are drawn.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geodesy/idc_coord.h"
#include "graphics/color_ramp.h"
#include "graphics/large_bitmaps.h"
#include "graphics/gl_camera.h"
#include "graphics/idc_opengl.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_block.h"
#include "model/fields/field_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "base/program_language.h"
#include "settings/config.h"
#include "tracks/track_thinning.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_drawing.h"

namespace {

const TColorIG kNegro(0u);
const TColorIG kBlanco(0x00FFFFFFu);
// Alpha of a hidden segment, and the opaque alpha any value outside 1..254 stands for.
constexpr int kAlfaOculto = 20;
constexpr int kAlfaOpaco = 255;
// Widths in metres up to this are ignored; also the smallest width in pixels they can give.
constexpr float kMetrosMinimos = 2.0f;
// Widest line of the 3D view, pixels.
constexpr int kAnchoMaximo3D = 6;
// Points per chunk and the size of the colour buffer (a chunk and three entering points).
constexpr int kPuntosTrozo = 4000;
constexpr int kColoresTrozo = kPuntosTrozo + 3;
// Margin of the screen's border beyond which points are off-screen, pixels.
constexpr int kMargen = 10;
// Thinning: squared spacing per pixel of width (x4 for patterned lines), the Manhattan spacing between
// visible points and the points at the end of the track that are never thinned.
constexpr int kEspacio2 = 25;
constexpr int kFactorPatron = 4;
constexpr int kManhattanMinimo = 10;
constexpr int kPuntosFinales = 20;
// A fractional index whose fraction is below this is taken as whole.
constexpr float kFraccionMinima = 0.001f;
// Point markers: drawn when the mean spacing is above this many pixels; mode 2 marks climbing points.
constexpr float kEspacioMarcadores = 7.0f;
constexpr int kMarcadoresSubida = 2;
// "TrackLegMode2" from which runs start one point early and legs are coloured alternately.
constexpr int kModoTramos = 2;
// The halo's line type override that inverts the colour override.
constexpr int kTipoHaloInvertido = 2;
constexpr int kExtraHalo = 4;
// OpenGL line strips.
constexpr unsigned kLineStrip = 3;
constexpr unsigned kGlFloat = 0x1406;

// The resolved style of a run.
struct Estilo {
    int ancho = 1;      // pixels, after the overrides
    int ancho_base = 1; // before the width override and the extra width (the arrows' size)
    float metros = -1.0f;
    TColorIG color;
    int tipo = 0;
    int alfa = kAlfaOpaco;
};

// Whether the geographic rectangle meets the context's client area; an empty rectangle, or one whose
// corners cannot be converted, counts as visible (nothing is skipped on a guess).
bool RectanguloVisible(IDCcoord& dc, const TRectCoord& r) {
    if (!r.Rellenado()) return true;
    TPuntoCoord esquinas[4];
    r.Esquinas(esquinas);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int k = 0; k < 4; ++k) {
        TPointIG q;
        if (!dc.GeoToScreen(esquinas[k], q)) return true;
        if (k == 0 || q.x < x0) x0 = q.x;
        if (k == 0 || q.x > x1) x1 = q.x;
        if (k == 0 || q.y < y0) y0 = q.y;
        if (k == 0 || q.y > y1) y1 = q.y;
    }
    const TRectIG c = dc.GetClientRect();
    return !(x1 < c.left || x0 > c.right || y1 < c.top || y0 > c.bottom);
}

bool Visible(const TPointIG& q, int X, int Y) {
    return q.x > -kMargen && q.x < X && q.y > -kMargen && q.y < Y;
}

// The link from a to b crosses the whole screen although both ends are off it.
bool Cruza(const TPointIG& a, const TPointIG& b, int X, int Y) {
    return (b.x < 0 && a.x > X) || (a.x < 0 && b.x > X) || (b.y < 0 && a.y > Y) || (a.y < 0 && b.y > Y);
}

// The height a point is drawn at: a point without an altitude (the no-altitude value, or none that is
// finite) lies on the ground.
double AltitudPintadaTrack(float altitud) {
    return std::isfinite(altitud) && altitud > kAltitudNula ? double(altitud) : 0.0;
}

IDCOpenGL* DriverGL(IDCcoord& dc) {
    return dynamic_cast<IDCOpenGL*>(dc.Get3D());
}

} // namespace

// ---- Style ----

namespace {

// The width and style rules shared by a run and Ancho_Pintado; s is the point that starts the segment.
Estilo Resuelve(const TTrack& t, IDCcoord& dc, const TPuntVol* s, const TTrack::TParamsPintaTrack& params) {
    Estilo e;
    int w = t.ancho;
    e.metros = t.ancho_real;
    e.color = t.color;
    e.tipo = t.tipo_linea;
    e.alfa = params.alfa;
    if (s && s->tramo) {
        const TDatosTramoTrack& d = *s->tramo;
        if (d.color != -1) e.color = TColorIG(uint32_t(d.color));
        if (d.ancho > 0) w = d.ancho;
        if (d.ancho_metros > 0.0f) e.metros = d.ancho_metros;
        if (d.tipo_linea >= 0) e.tipo = d.tipo_linea;
        if (d.visible == 0) e.alfa = kAlfaOculto;
    }
    if (params.color_forzado) e.color = *params.color_forzado;
    if (params.ancho_metros >= 0.0f) e.metros = params.ancho_metros;
    if (e.metros > kMetrosMinimos) {
        const float factor = dc.GetResolutionFactor() > 0.0f ? dc.GetResolutionFactor() : 1.0f;
        const float p = e.metros * dc.GetScale() / factor;
        if (p > float(w) && p > kMetrosMinimos) w = int(p);
    }
    e.ancho_base = w;
    if (params.ancho_forzado >= 1) w = params.ancho_forzado;
    if (params.ancho_extra >= 1) w += params.ancho_extra;
    if (dc.Tipo() == IDCcoord::kTipo3D) w = std::min(w, kAnchoMaximo3D);
    if (e.alfa < 1 || e.alfa > kAlfaOpaco) e.alfa = kAlfaOpaco;
    if (params.tipo_linea >= 0) e.tipo = params.tipo_linea;
    e.color.SetAlpha(e.alfa);
    e.ancho = w;
    return e;
}

} // namespace

int TTrack::Ancho_Pintado(IDCcoord& dc, int indice, const TParamsPintaTrack& params) {
    const int s = Inicio_Tramo(indice);
    return Resuelve(*this, dc, Punto(s), params).ancho;
}

// ---- The painter ----

void TTrack::Pinta(IDCcoord& dc, TParamsPintaTrack& params) {
    if (!TieneFlag(kFlagVisible)) return;
    TThreadBlockElem bloque(this, false, "TTrack::Pinta");
    if (puntos_.empty()) return;
    if (!Parametros_Grabacion(params)) return;
    if (!RectanguloVisible(dc, extension)) {
        Olvida_Pantalla();
        return;
    }
    TColorIG halo = kNegro;
    if (params.tipo_linea == kTipoHaloInvertido && params.color_forzado) {
        halo = *params.color_forzado;
        halo.Negative2();
    }
    Pinta_Navegado(dc, params);
    if (int(Config().TrackLegMode2) != 0) Pinta_Tramos();
    if (params.resalte_primero >= 0.0f) {
        const int a = Punto_Valido_Cercano(int(params.resalte_primero), -1);
        const int b = Punto_Valido_Cercano(int(params.resalte_ultimo), -1);
        params.resalte_primero = float(a);
        params.resalte_ultimo = float(b);
        params.primero = params.resalte_primero;
        params.ultimo = params.resalte_ultimo;
        params.tipo_linea = 0;
        params.antialias = 1;
        params.ancho_forzado = -1;
        params.ancho_extra = kExtraHalo;
        params.color_forzado = &halo;
        Pinta_Tramos_Continuos(dc, params);
        Pinta_Inicio_Fin(dc, a, b, float(Ancho_Pintado(dc, a, params)), float(Ancho_Pintado(dc, b, params)));
        params.color_forzado = nullptr;
        params.ancho_extra = 0;
        Pinta_Tramos_Continuos(dc, params);
        params.antialias = 0;
    }
}

void TTrack::Pinta_Navegado(IDCcoord& dc, TParamsPintaTrack& params) {
    TConfig& c = Config();
    if ((params.flags & TParamsPintaTrack::kFlagNavegado) != 0 && bool(c.Navigated_Track_Highlight)) {
        const TColorIG* previo = params.color_forzado;
        params.tipo_linea = bool(c.Navigated_Track_Dashed) ? 1 : 0;
        TColorIG exterior = c.Navigated_Track_Ext_Color.AsTColorIG();
        if (bool(c.Navigated_Track_2Colors)) {
            params.ancho_extra = int(c.Navigated_Track_Thickness);
            params.alfa = int(c.Navigated_Track_Ext_Alpha);
            params.color_forzado = &exterior;
            Pinta_Tramos_Continuos(dc, params);
            params.ancho_extra = 0;
        }
        TColorIG interior = c.Navigated_Track_Int_Color.AsTColorIG();
        params.alfa = 0;
        params.color_forzado = &interior;
        Pinta_Tramos_Continuos(dc, params);
        // The colours above live on this stack: the override does not outlast the paint.
        params.color_forzado = previo;
        return;
    }
    Pinta_Tramos_Continuos(dc, params);
}

void TTrack::Pinta_Tramos_Continuos(IDCcoord& dc, TParamsPintaTrack& params) {
    int i = 0, s = 0;
    while (i < NumPuntos()) {
        if (puntos_[size_t(i)].tramo) s = i;
        const int siguiente = Pinta_Tramo_Continuo(s, i, dc, params);
        if (siguiente <= i) break;
        i = siguiente;
    }
}

// What the steps of one run's drawing share: the run's points [a, b] (fractional ends allowed), its
// style and how its points are taken.
struct TTrack::TTramoPintado {
    explicit TTramoPintado(const std::vector<TPuntVol>& p) : puntos(p) {}

    const std::vector<TPuntVol>& puntos;
    int n = 0;
    float a = 0.0f, b = 0.0f;
    int ia = 0, ib = 0;
    int j0 = 0;              // the first point drawn (one early with alternating legs)
    bool fraccion_a = false; // a and b fall between two points
    bool fraccion_b = false;
    int ultimo = 0;  // the last point drawn (one past b with b's fraction)
    int punto_a = 0; // the point moved by a's fraction: a's own in 2D, the first drawn in 3D
    bool ignora_errores = false;
    bool colorear = false;
    // The resolved style (Resuelve).
    TColorIG color;
    int tipo = 0;
    int alfa = 0;
    float metros = -1.0f;
    int ancho = 1;
    int ancho_base = 1;
    int ancho_pluma = 1;
    IDCOpenGL* gl = nullptr;

    // Whether the point is drawn (error points are skipped with "Ignore_Error_Points2").
    bool Cuenta(const TPuntVol& p) const { return p.Tiene_Flag(kPuntoValido) || !ignora_errores; }
    // Projected position of point j with the fractional ends applied.
    void Plano(int j, double& x, double& y, double& z) const {
        const TPuntVol& p = puntos[size_t(j)];
        x = p.x, y = p.y, z = AltitudPintadaTrack(p.punto.altitude);
        if (j == ultimo && fraccion_b && j > 0) {
            const TPuntVol& q = puntos[size_t(j - 1)];
            const double f = double(b) - double(ib);
            x = q.x + (p.x - q.x) * f, y = q.y + (p.y - q.y) * f;
        } else if (j == punto_a && fraccion_a && j + 1 < n) {
            const TPuntVol& q = puntos[size_t(j + 1)];
            const double f = double(a) - double(ia);
            x = p.x + (q.x - p.x) * f, y = p.y + (q.y - p.y) * f;
        }
    }
    bool Es_Fraccion(int j) const { return (j == ultimo && fraccion_b) || (j == punto_a && fraccion_a); }
};

int TTrack::Pinta_Tramo_Continuo(int s, int i, IDCcoord& dc, TParamsPintaTrack& params) {
    TThreadBlockElem bloque(this, false, "TTrack::Pinta_Tramo_Continuo");
    const int n = NumPuntos();
    if (n == 0 || s < 0 || i < 0 || s >= n || i >= n) return -1;
    int e = Fin_Tramo(i);
    if (e < i || e >= n) e = n - 1;
    const TPuntVol& inicio = puntos_[size_t(s)];
    if (inicio.tramo && inicio.tramo->extension && !RectanguloVisible(dc, *inicio.tramo->extension)) return e + 1;

    TConfig& cfg = Config();
    TTramoPintado t(puntos_);
    t.n = n;
    const Estilo est = Resuelve(*this, dc, &inicio, params);
    t.color = est.color;
    t.tipo = est.tipo;
    t.alfa = est.alfa;
    t.metros = est.metros;
    t.ancho = est.ancho;
    t.ancho_base = est.ancho_base;
    const float factor = dc.GetResolutionFactor() > 0.0f ? dc.GetResolutionFactor() : 1.0f;
    t.ancho_pluma = std::max(1, int(float(est.ancho) * factor));
    if (color_relleno != 0xFFFFFFFFu) dc.SetBrush(TColorIG(color_relleno));
    Proyecta_Puntos(dc.GetProyeccionId());

    if (int(cfg.Modo_Pintar_Puntos_Track) > 0)
        params.marcadores = distancia_media_puntos * dc.GetScale() > kEspacioMarcadores ? 1 : 0;
    const int modo_tramos = cfg.TrackLegMode2;
    t.colorear =
        !params.color_forzado && ((rampa_color && int(cfg.Colorear) >= 0) ||
                                  (modo_tramos >= kModoTramos && bool(cfg.Color_autoLeg_Mode) && !EsTrackLog()));

    t.a = float(i), t.b = float(e);
    if (params.primero >= 0.0f && t.a <= params.primero) t.a = params.primero;
    if (params.ultimo >= 0.0f && t.b >= params.ultimo) t.b = params.ultimo;
    t.b = std::min(t.b, float(n - 1));
    const int marcado =
        params.punto_marcado >= 0 && float(params.punto_marcado) >= t.a && float(params.punto_marcado) <= t.b
            ? params.punto_marcado
            : -1;

    t.ia = int(t.a), t.ib = int(t.b);
    t.j0 = modo_tramos >= kModoTramos && t.a > 0.0f ? int(t.a - 1.0f) : t.ia;
    t.fraccion_a = t.a - float(t.ia) > kFraccionMinima;
    t.fraccion_b = t.b - float(t.ib) > kFraccionMinima && t.ib + 1 < n;
    t.ultimo = t.fraccion_b ? t.ib + 1 : t.ib;
    t.ignora_errores = cfg.Ignore_Error_Points2;
    t.gl = DriverGL(dc);
    const bool por_gl = t.gl && dc.Tipo() == IDCcoord::kTipo3D;
    t.punto_a = por_gl ? t.j0 : t.ia;

    if (por_gl)
        Pinta_Tramo_3D(dc, params, t);
    else
        Pinta_Tramo_2D(dc, params, t);
    Pinta_Iconos_Tramo(dc, params, marcado);
    if (por_gl) return e + 1;
    return e == n - 1 ? -1 : e + 1;
}

// The 3D view: one line strip of (x, y, altitude) vertices with the point colours.
void TTrack::Pinta_Tramo_3D(IDCcoord& dc, const TParamsPintaTrack& params, const TTramoPintado& t) {
    ++dc.lineas3D;
    const int g = std::max(0, int(t.b - float(t.j0) + 1.0f) + (t.fraccion_b ? 1 : 0));
    std::vector<float> vertices;
    std::vector<uint8_t> rgba;
    vertices.reserve(size_t(g) * 3);
    if (t.colorear) rgba.reserve(size_t(g) * 4);
    for (int j = t.j0; j <= t.ultimo && j < t.n; ++j) {
        if (!t.Cuenta(puntos_[size_t(j)]) && !t.Es_Fraccion(j)) continue;
        double x, y, z;
        t.Plano(j, x, y, z);
        vertices.push_back(float(x));
        vertices.push_back(float(y));
        vertices.push_back(float(int(z)));
        if (t.colorear) {
            const TColorIG c(puntos_[size_t(j)].color);
            rgba.insert(rgba.end(), {uint8_t(c.Red()), uint8_t(c.Green()), uint8_t(c.Blue()), uint8_t(t.alfa)});
        }
    }
    const bool mezcla = (t.alfa >= 1 && t.alfa <= 254) || params.antialias != 0;
    if (mezcla) t.gl->SetBlend(true);
    t.gl->SetColor(t.color);
    t.gl->SetLineWidth(float(t.ancho_pluma));
    const int num = int(vertices.size() / 3);
    if (num >= 2) {
        TCamaraGL camara(t.gl, dc.viewMatrix, dc.projMatrix, dc.GetDrawRect());
        t.gl->DrawArraysColored(vertices.data(), kGlFloat, t.colorear ? rgba.data() : nullptr, kLineStrip, num);
    }
    Pinta_Marcas(dc, t.ia, t.ib);
    if (mezcla) t.gl->SetBlend(false);
}

// The 2D path: the run in chunks of kPuntosTrozo points, clipped at the screen's border (with kMargen) and
// thinned, then the marks and direction arrows.
void TTrack::Pinta_Tramo_2D(IDCcoord& dc, TParamsPintaTrack& params, const TTramoPintado& t) {
    TConfig& cfg = Config();
    int d2 = kEspacio2;
    if (ancho > 0) d2 *= ancho;
    if (tipo_linea != 0) d2 *= kFactorPatron;
    std::vector<TColorIG> colores;
    if (t.colorear) colores.assign(size_t(kColoresTrozo), TColorIG(0u));
    std::vector<uint8_t> subida;
    const TRectIG cliente = dc.GetClientRect();
    const int X = cliente.right + kMargen, Y = cliente.bottom + kMargen;
    const bool todo_visible = t.gl != nullptr;
    const int modo_marcadores = cfg.Modo_Pintar_Puntos_Track;
    bool hay_marcas = false;
    TSaltoPlano salto(dc, d2);

    auto dibuja = [&](TPointIG* pts, int r) {
        if (r < 2 && !params.marcadores) return;
        if (dc.Tipo() == IDCcoord::kTipoPlano) {
            dc.SetPen(t.color, t.ancho_pluma, t.tipo, nullptr);
            dc.Polyline(pts, r, t.colorear ? colores.data() : nullptr, t.ancho_pluma, params.antialias != 0);
        } else {
            int m = r;
            dc.ProjectPointList(m, 2 * cliente.bottom, false);
            dc.SetPen(t.color, t.ancho_pluma, t.tipo, nullptr);
            dc.PolylineDepthWidth(pts, m, t.metros, t.ancho);
        }
        if (params.marcadores)
            Pinta_Marcadores(dc, pts, r, modo_marcadores == kMarcadoresSubida ? subida.data() : nullptr,
                             t.colorear ? colores.data() : nullptr);
    };

    int k = t.j0;
    while (k <= t.ultimo) {
        const int c = std::min({k + kPuntosTrozo, t.ultimo, t.n - 1});
        const int capacidad = c - k + 1 + 3;
        TPointIG* pts = dc.SetBufferPoints(capacidad);
        uint8_t* codigos = dc.SetBufferAuxW(capacidad);
        if (!pts || !codigos) break;
        subida.assign(size_t(capacidad), 0);
        int R = 0;
        bool previo_visible = false, previo_cuenta = false;
        TPointIG previo, ultimo_contado;
        bool hay_contado = false;
        uint8_t previo_codigo = 0;
        TColorIG previo_color;
        auto anyade = [&](const TPointIG& q, uint8_t codigo, TColorIG col, uint8_t sube) {
            if (R >= capacidad || (t.colorear && R >= kColoresTrozo)) {
                dibuja(pts, R);
                R = 0;
            }
            pts[R] = q;
            codigos[R] = codigo;
            subida[size_t(R)] = sube;
            if (t.colorear) colores[size_t(R)] = col;
            ++R;
        };
        for (int j = k; j <= c; ++j) {
            // Between two drawn points, after a point thinned away: the points that would be thinned too are
            // passed over (never the chunk's last point, the fractional ends or points carrying a mark). A
            // thinned point changes nothing below but its own screen position: those close to the last drawn
            // point in the plane are dropped unconverted, the others converted and dropped by the same
            // spacing test as below.
            if (salto.Activo() && hay_contado && R > 0 && !previo_cuenta && j > t.punto_a && previo == ultimo_contado &&
                previo_visible == (todo_visible || Visible(previo, X, Y))) {
                salto.Centro(pts[R - 1]);
                const TPointIG dibujado = pts[R - 1];
                const int limite = std::min(c, t.ultimo) - 1;
                int fin = j;
                for (; fin <= limite; ++fin) {
                    TPuntVol& r = puntos_[size_t(fin)];
                    if (r.baliza) break;
                    TPointIG q;
                    if (!salto.Cerca(r)) {
                        if (!t.Cuenta(r) || !salto.Convierte(r, q)) break;
                        const int64_t dx = int64_t(q.x) - dibujado.x, dy = int64_t(q.y) - dibujado.y;
                        if (dx * dx + dy * dy >= d2) break;
                    } else if (params.guarda_pantalla) {
                        q = salto.Pantalla(r);
                    }
                    if (params.guarda_pantalla) {
                        r.palabras[0] = uint32_t(q.x);
                        r.palabras[1] = uint32_t(q.y);
                    }
                }
                if (fin > j) {
                    j = fin - 1;
                    continue;
                }
            }
            TPuntVol& p = puntos_[size_t(j)];
            TPointIG q;
            const bool convertido = salto.Activo()
                                        ? salto.Convierte(p, q)
                                        : dc.cvar(vector3D(p.x, p.y, AltitudPintadaTrack(p.punto.altitude)), q);
            const uint8_t codigo = convertido ? 1 : 0;
            if (params.guarda_pantalla) {
                p.palabras[0] = uint32_t(q.x);
                p.palabras[1] = uint32_t(q.y);
            }
            bool cuenta_j = t.Cuenta(p) && codigo != 0;
            if (t.Es_Fraccion(j)) {
                double x, y, z;
                t.Plano(j, x, y, z);
                cuenta_j = dc.cvar(vector3D(x, y, z), q);
            }
            if (cuenta_j && R > 0 && j < c) {
                const int64_t dx = int64_t(q.x) - pts[R - 1].x, dy = int64_t(q.y) - pts[R - 1].y;
                if (dx * dx + dy * dy < d2) cuenta_j = false;
            }
            if (!cuenta_j && hay_contado) q = ultimo_contado;
            if (cuenta_j) ultimo_contado = q, hay_contado = true;
            TColorIG col(p.color);
            col.SetAlpha(t.alfa);
            bool visible = todo_visible || Visible(q, X, Y);
            if (!visible && !previo_visible && j > k && Cruza(previo, q, X, Y)) visible = true;
            const uint8_t sube = modo_marcadores == kMarcadoresSubida && Velocidad_Vertical_Punto(j) > 0.0 ? 1 : 0;
            if (!previo_visible && visible && float(j) > float(t.ia) && j > k && previo_cuenta) {
                anyade(previo, previo_codigo, previo_color, 0);
                anyade(q, codigo, col, sube);
            } else if (visible || previo_visible) {
                bool fuera = !cuenta_j;
                if (!fuera && visible && previo_visible && R > 0 && j < t.n - kPuntosFinales && j < c - 1 &&
                    std::abs(q.x - pts[R - 1].x) + std::abs(q.y - pts[R - 1].y) < kManhattanMinimo)
                    fuera = true;
                if (t.colorear && R < kColoresTrozo) colores[size_t(R)] = col;
                if (!fuera) anyade(q, codigo, col, sube);
            }
            if (!visible && previo_visible && R > 0) {
                dibuja(pts, R);
                R = 0;
            }
            if (p.baliza && p.Contenedor_Baliza() && params.pinta_marcas) hay_marcas = true;
            previo_visible = visible;
            previo_cuenta = cuenta_j;
            previo = q;
            previo_codigo = codigo;
            previo_color = col;
        }
        if (R > 0) dibuja(pts, R);
        if (c >= t.ultimo) break;
        k = c; // the next chunk starts at this one's last point so that the line goes on
    }
    if (hay_marcas && params.pinta_marcas && dc.Tipo() != IDCcoord::kTipo3D) Pinta_Marcas(dc, t.ia, t.ib);
    if (bool(cfg.DrawTrackArrows) && dc.Tipo() == IDCcoord::kTipoPlano)
        Pinta_Flechas(dc, t.color, t.ancho_pluma, t.ia, t.ib, t.ancho_base);
}

// The selection and marker icons of a run, in both paths on the screen positions of the points.
void TTrack::Pinta_Iconos_Tramo(IDCcoord& dc, const TParamsPintaTrack& params, int marcado) {
    const int n = NumPuntos();
    const int rango_a = params.rango_primero;
    const int rango_b = params.rango_ultimo < 0 && rango_a >= 0 ? rango_a : params.rango_ultimo;
    auto icono = [&](int j, TDibIG* bmp) {
        const TPuntVol* p = Punto(j);
        TPointIG q;
        if (p && bmp && dc.cvar(vector3D(p->x, p->y, AltitudPintadaTrack(p->punto.altitude)), q))
            PintaIconoEscalado(dc, q, *bmp, false, 0);
    };
    if (rango_a >= 0) {
        TDibIG* sel = CacheBMP::GetSelectedDib(false);
        for (int j = rango_a; j <= rango_b && j < n; ++j)
            icono(j, sel);
    }
    if (marcado >= 0) icono(marcado, CacheBMP::GetOverDib(false));
}

// ---- Colours ----

void TTrack::Colorea_Puntos(int n) {
    const int total = NumPuntos();
    if (total == 0) return;
    const int desde = n == 0 ? 0 : std::max(0, total - 1 - n);
    TConfig& cfg = Config();
    const int campo = cfg.Colorear;
    if (campo == -1) {
        if (!(int(cfg.TrackLegMode2) >= kModoTramos && bool(cfg.Color_autoLeg_Mode))) return;
        TColorIG dos[2] = {color, color};
        dos[1].Negative2();
        const TColorIG c1 = cfg.Color_autoLegs1.AsTColorIG(), c2 = cfg.Color_autoLegs2.AsTColorIG();
        if (c1.col != 0xFFFFFFFFu) dos[0] = c1;
        if (c2.col != 0xFFFFFFFFu) dos[1] = c2;
        int indice = 0;
        for (int j = desde; j < total; ++j) {
            if (puntos_[size_t(j)].Tiene_Flag(kPuntoFinVuelta)) indice ^= 1;
            if (j + 1 < total) puntos_[size_t(j + 1)].color = dos[indice].col;
        }
        return;
    }
    if (!rampa_color) return;
    const TParamsRetValCampo params;
    // The whole track by slope: the slopes of one pass (a few new points: theirs alone).
    std::vector<float> pendientes;
    const bool pasada = campo == CAMPO_PENDIENTE_PUNTO && n == 0;
    if (pasada) Pendientes_Puntos(pendientes);
    for (int j = desde; j < total; ++j) {
        TValCampo valor;
        const int fuente = j == 0 ? 0 : j - 1;
        double v = 0.0;
        const bool ok = pasada ? Val_Campo_Punto(TEnumCampo(campo), fuente, valor, params, &pendientes)
                               : Retorna_Val_Campo_Punto(TEnumCampo(campo), fuente, valor, params);
        if (ok) v = valor.AsDouble();
        puntos_[size_t(j)].color = rampa_color->ColorDeValor(v).col;
    }
}

void TTrack::Opciones_Colorear(std::vector<TValCampo>& opciones) {
    opciones.clear();
    const char* ninguno = Texto_Idioma_Seccion("Menu", 66);
    opciones.emplace_back(-1.0, ninguno ? ninguno : "", nullptr);
    TCampos campos;
    campos.Set_Campos_Disponibles_Colorv();
    for (int k = 0; k < campos.Count(); ++k) {
        const TEnumCampo campo = campos.Dato(k).campo;
        DString nombre;
        Nombre_Campo(campo, nombre);
        opciones.emplace_back(double(campo), nombre.c_str(), nullptr);
    }
}

// ---- Rubber band ----

void TTrack::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* sub, TTElementoGPS_Sels* /*sels*/) {
    // Paint kind of the track drawn alone, with the point the caller shows.
    constexpr int32_t kPintadoTrackSolo = 4;
    constexpr float kRadioPunto = 4.0f;
    if (sub == nullptr || sub->tipo_pintado != kPintadoTrackSolo) return;
    TParamsPintaTrack params;
    Inicia_Parametros_Pintado(params);
    params.flags = 4;
    params.marcadores = 0;
    Pinta(dc, params);
    const int i = sub->punto_seleccionado;
    TPointIG q;
    {
        TThreadBlockElem bloque(this, false, "TTrack::Pinta");
        if (i < 0 || i >= NumPuntos() || !dc.GeoToScreen(puntos_[size_t(i)].punto, q)) return;
    }
    dc.SetPen(kNegro, 1, 0);
    dc.SetBrush(kNegro);
    dc.CircleSolid(q, kRadioPunto);
}

void TTrack::Pinta_Drag(IDCcoord& dc, const TPointIG& p, int a, int modo) {
    TThreadBlockElem bloque(this, false, "TTrack::Pinta_Drag");
    const int n = NumPuntos();
    if (!Punto(a)) return;
    dc.SetPen(int(Config().Vision_Nocturna) != 0 ? kBlanco : kNegro, 1, 0);
    auto linea = [&](int j) {
        TPointIG q;
        if (const TPuntVol* v = Punto(j); v && dc.GeoToScreen(v->punto, q)) dc.Line(q, p);
    };
    if (n == 1) {
        linea(a);
        return;
    }
    if (modo == 1) {
        if (a > 0) linea(a - 1);
    } else {
        linea(a);
    }
    if (a < n - 1) linea(a + 1);
}
