// Drawing a decoded cell: visibility, projection, areas, lines, point objects, tunnel mouths and the
// hand-over of named and one-way lines to the street-name strip.
#include "vectormaps/vector_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/idc_base3d.h"
#include "graphics/idc_opengl.h"
#include "graphics/matrix.h"
#include "graphics/symbol_cache.h"
#include "model/interfaces/alt_server.h"
#include "settings/config.h"
#include "vectormaps/vector_cell.h"
#include "layers/polyline_layer.h"

namespace {

constexpr int32_t kObjetosCeldaDensa = 5000; // above this a perspective cell hides detail layers earlier
constexpr float kFactorPorObjeto = 0.0002f;
constexpr int kAnchoMinimoNombres = 6; // names and arrows only on pens wider than this
constexpr int kAnchoMinimoDoble = 3;   // narrower double lines are drawn once, in their fill colour
// The widest pen a style's metres make, in pixels: wider than any screen, and within an int whatever the
// style's width and the view's scale.
constexpr int kAnchoMaximoPluma = 4095;
// The widest half of a road ribbon, in grid units: a cell's grid step a hair wide makes no wider one.
constexpr int kMedioCintaMaximo = 1 << 20;
constexpr int kEstiloDoble6 = 6, kEstiloDoble7 = 7, kEstiloTunel = 8;
constexpr int kEstiloCasing6 = 1235, kEstiloInterior6 = 1236, kEstiloInterior7 = 1237, kEstiloCasing7 = 1238;
constexpr int kFlagArea3D = 1, kFlagAreaOpaca = 2, kFlagAreaTranslucida = 4;
constexpr int kAnchoIconoMinimo = 3;
constexpr int kAltoIconoMinimo = 6;
const TColorIG kBlanco(255, 255, 255);
// Spot heights and contour lines: their name is their height.
constexpr int32_t kTipoCota = 63, kTipoCurvaNivel = 1061, kTipoCurvaMaestra = 1062;
const TColorIG kGrisClaro(192, 192, 192);

TColorIG De565(uint16_t c) {
    const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return TColorIG((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

int Impar(int w) {
    return (w % 2 == 0) ? w - 1 : w;
}

// A size in pixels made from a style's metres and the view's scale, within 0 and kAnchoMaximoPluma: a width
// or a scale past an int's range, or a width of none at a scale that is not finite, makes nothing larger.
int PixelsAcotados(float pixels) {
    if (!(pixels > 0.0f)) return 0; // none, negative, or not a number
    return pixels >= float(kAnchoMaximoPluma) ? kAnchoMaximoPluma : int(pixels);
}

// A style's whole metres at the scale, in pixels.
int AnchoEnPixels(float metros, float pixels_por_unidad) {
    return PixelsAcotados(std::floor(std::max(0.0f, metros)) * pixels_por_unidad);
}

const TEstiloPolilinea* EstiloDe(const TCapaPolilineas* capa) {
    return capa ? capa->Estilo_Actual() : nullptr;
}

bool EsBlanco(TColorIG c) {
    return (c.col & 0xFFFFFF) == 0xFFFFFF;
}

uint16_t A565(const TColorIG& c) {
    return TColorIG(c.col & 0xFFFFFF).Col16bits_565();
}

// The colour of an object's 3D record. A record coloured with its layer's day colour (the fill's, else the
// line's) takes the colour the layer's current style gives, so that buildings follow the night palette
// like the rest of their layer; a colour of the record's own stays.
TColorIG ColorDeRegistro(uint16_t color, const TCapaPolilineas* capa) {
    const TColorIG propio = De565(color);
    const TEstiloPolilinea* ahora = EstiloDe(capa);
    if (!ahora || ahora == &capa->estilo_dia) return propio;
    const TEstiloPolilinea& dia = capa->estilo_dia;
    if (TEstiloPolilinea::ColorPuesto(dia.color_relleno) && A565(dia.color_relleno) == color &&
        TEstiloPolilinea::ColorPuesto(ahora->color_relleno))
        return TColorIG(ahora->color_relleno.col & 0xFFFFFF);
    if (A565(dia.color_linea) == color) return TColorIG(ahora->color_linea.col & 0xFFFFFF);
    return propio;
}

// Whether the night style is the one drawn now.
bool EsNoche() {
    return Config().Vision_Nocturna != 0;
}

} // namespace

// ---- Parameters and pens

namespace dibujo_vectorial {

float FactorDetalle(int32_t objetos, bool perspectiva, bool moviendo) {
    float f = 1.0f;
    if (perspectiva) {
        if (objetos > kObjetosCeldaDensa) f = float(objetos) * kFactorPorObjeto;
        if (moviendo) f *= 2.0f;
    }
    return f;
}

TPlumaLinea PlumaLinea(const TCapaPolilineas* capa, bool tunel, int pasada, bool plano, float pixels_por_unidad) {
    TPlumaLinea p;
    const TEstiloPolilinea* e = EstiloDe(capa);
    const TEstiloPolilinea defecto;
    if (!e) e = &defecto;
    int ancho = plano ? AnchoEnPixels(e->ancho_metros, pixels_por_unidad) : 1;
    const int minimo = Impar(std::max(0, int(e->ancho_pixels)));
    ancho = std::max(ancho, minimo);
    p.ancho = std::max(1, Impar(ancho));
    p.color = TColorIG(e->color_linea.col & 0xFFFFFF);
    const bool con_relleno = TEstiloPolilinea::ColorPuesto(e->color_relleno);
    p.relleno = con_relleno ? TColorIG(e->color_relleno.col & 0xFFFFFF) : kBlanco;
    const int estilo = e->estilo_linea;
    const bool doble = estilo == kEstiloDoble6 || estilo == kEstiloDoble7;
    if (tunel) {
        p.estilo = kEstiloTunel;
        p.dibuja = doble || pasada == 1;
        return p;
    }
    if (doble && plano && ancho < kAnchoMinimoDoble) {
        // Too narrow for a casing: one line in the fill colour.
        p.estilo = 0;
        if (con_relleno && !EsBlanco(p.relleno)) p.color = p.relleno;
        p.dibuja = pasada == 1;
        return p;
    }
    if (doble) {
        p.dibuja = true;
        if (pasada == 0) {
            p.estilo = estilo == kEstiloDoble6 ? kEstiloCasing6 : kEstiloCasing7;
        } else {
            p.estilo = estilo == kEstiloDoble6 ? kEstiloInterior6 : kEstiloInterior7;
            p.color = p.relleno;
        }
        return p;
    }
    p.estilo = std::max(0, estilo);
    p.dibuja = pasada == 1;
    return p;
}

} // namespace dibujo_vectorial

// ---- Tunnel mouths

void TStackBocaTunel::Anyade(const TPointIG* p, int n, const TRectIG& cliente) {
    if (n < 2 || int(bocas.size()) > kMaxBocas) return;
    auto angulo = [](const TPointIG& a, const TPointIG& b) {
        if (a == b) return 0.0f;
        return float(std::atan2(double(a.y - b.y), double(b.x - a.x)) + M_PI);
    };
    if (cliente.Contains(p[0])) bocas.push_back({p[0].x, p[0].y, angulo(p[0], p[1])});
    if (cliente.Contains(p[n - 1])) bocas.push_back({p[n - 1].x, p[n - 1].y, angulo(p[n - 1], p[n - 2])});
}

int TStackBocaTunel::Pinta(IDC& dc) {
    std::sort(bocas.begin(), bocas.end(),
              [](const TPointBocaTunel& a, const TPointBocaTunel& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    TDibIG* dib = CacheBMP::GetTunnelDib();
    int dibujadas = 0;
    for (size_t k = 0; k < bocas.size(); ++k) {
        const bool igual_siguiente =
            k + 1 < bocas.size() && bocas[k].x == bocas[k + 1].x && bocas[k].y == bocas[k + 1].y;
        if (igual_siguiente) {
            ++k;
            continue;
        }
        ++dibujadas;
        if (!dib || dib->Width() <= 0 || dib->Height() <= 0) continue;
        const TRectIG origen(0, 0, dib->Width(), dib->Height());
        TRectIG destino;
        TMatriz3RodAvd2 m(TPointIG(bocas[k].x, bocas[k].y), origen, bocas[k].angulo, dc.screen_scale, destino);
        TAdvStetchDIBitsData datos;
        datos.flags = TAdvStetchDIBitsData::kTransparente;
        datos.matrix = &m;
        dc.StretchDIBits_Adv(destino, origen, *dib, &datos);
    }
    bocas.clear();
    return dibujadas;
}

// ---- Ground heights

double TDatosDibujoCelda::SueloMedio(int32_t primero, int32_t n) const {
    if (alturas_suelo.empty() || n < 1) return 0.0;
    double suma = 0;
    for (int32_t j = 0; j < n; ++j)
        suma += Suelo(primero + j);
    return suma / n;
}

void dibujo_vectorial::PideAlturasSuelo(TDibVect& c, IDCcoord& dc, const TMatriz3* a_vista, uint32_t ahora) {
    if (!c.dibujo) c.dibujo = std::make_unique<TDatosDibujoCelda>();
    TDatosDibujoCelda& d = *c.dibujo;
    if (!dc.altServer || !d.alturas_suelo.empty() || c.NumPuntos() <= 0) return;
    if (d.suelo_no_antes != 0 && int32_t(ahora - d.suelo_no_antes) < 0) return;
    std::vector<int16_t> alturas(size_t(c.NumPuntos()), 0);
    int pendiente = 0;
    for (int32_t i = 0; i < c.NumObjetos(); ++i) {
        const TObjetoCelda& o = c.Objeto(i);
        const int32_t tipo = o.Tipo();
        if (tipo == kTipoCota || tipo == kTipoCurvaNivel || tipo == kTipoCurvaMaestra) {
            const char* nombre = c.GetNombre(i);
            char* fin = nullptr;
            const long h = nombre ? std::strtol(nombre, &fin, 10) : 0;
            if (nombre && fin != nombre && (*fin == 0 || *fin == '|')) {
                for (int32_t j = 0; j < o.NumPuntos(); ++j)
                    alturas[size_t(o.primer_punto + j)] = int16_t(std::clamp(h, -32767L, 32767L));
                continue;
            }
        }
        for (int32_t j = 0; j < o.NumPuntos(); ++j) {
            const int32_t k = o.primer_punto + j;
            double x = 0, y = 0;
            c.GetPuntoMapa(k, x, y);
            if (a_vista) {
                const TMatriz3& t = *a_vista;
                const double vx = t.m[0][0] * x + t.m[0][1] * y + t.m[0][2];
                y = t.m[1][0] * x + t.m[1][1] * y + t.m[1][2];
                x = vx;
            }
            vector3D v(x, y, 0.0);
            int espera = 0;
            if (dc.altServer->FillAltitude(v, 0, &espera) && std::isfinite(v.z))
                alturas[size_t(k)] = int16_t(std::clamp(std::lround(v.z), -32767L, 32767L));
            pendiente = std::max(pendiente, espera);
        }
    }
    if (pendiente > 0) {
        d.suelo_no_antes = (ahora + TDatosDibujoCelda::kEsperaSueloMs) | 1u;
        return;
    }
    d.alturas_suelo = std::move(alturas);
}

// ---- The cell

void TDibVect::ProyectaObjetos(IDCcoord& dc, const TParamsPintaCelda& p) {
    TDatosDibujoCelda& d = *dibujo;
    double gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    MapaARejilla(std::min(p.vista_x0, p.vista_x1), std::min(p.vista_y0, p.vista_y1), gx0, gy0);
    MapaARejilla(std::max(p.vista_x0, p.vista_x1), std::max(p.vista_y0, p.vista_y1), gx1, gy1);
    d.rejilla[0] = int32_t(std::floor(std::max(-1e6, gx0)));
    d.rejilla[1] = int32_t(std::floor(std::max(-1e6, gy0)));
    d.rejilla[2] = int32_t(std::ceil(std::min(1e6, gx1)));
    d.rejilla[3] = int32_t(std::ceil(std::min(1e6, gy1)));
    const float metros_pixel = p.escala > 0 ? 1.0f / p.escala : 0.0f;
    const float escala_capas = metros_pixel * p.detalle;
    const TCapaPolilineas* capa_anterior = nullptr;
    bool visible_capa = true;
    bool primera = true;
    for (int32_t i = 0; i < NumObjetos(); ++i) {
        const TObjetoCelda& o = objetos[size_t(i)];
        if (primera || o.capa != capa_anterior) {
            visible_capa = !o.capa || o.capa->Visible_Escala(escala_capas, 0);
            capa_anterior = o.capa;
            primera = false;
        }
        const bool toca = o.caja[0] <= d.rejilla[2] && o.caja[2] >= d.rejilla[0] && o.caja[1] <= d.rejilla[3] &&
                          o.caja[3] >= d.rejilla[1];
        d.visible[size_t(i)] = visible_capa && toca ? 1 : 0;
        if (!d.visible[size_t(i)]) continue;
        for (int32_t j = 0; j < o.NumPuntos(); ++j) {
            const int32_t k = o.primer_punto + j;
            double mx = 0, my = 0;
            GetPuntoMapa(k, mx, my);
            d.proyectado[size_t(k)] = dc.cvar(vector2D(mx, my), d.pantalla[size_t(k)]) ? 1 : 0;
        }
    }
    d.preparado = true;
}

void TDibVect::RegistrosDeCapas() {
    if (registros_probados || !datos_3d.empty()) return;
    registros_probados = true;
    for (TObjetoCelda& o : objetos) {
        if (!o.capa || !(o.capa->altitud > 0.0f)) continue;
        TDatos3DObjeto r;
        r.altura = r.color = r.base = r.extra = r.textura = 0;
        o.datos3d = int32_t(datos_3d.size());
        datos_3d.push_back(r);
    }
    if (datos_3d.empty()) return;
    registros_de_capas = true;
    ColoresParedes();
}

void TDibVect::ColoresParedes() {
    if (!dibujo) dibujo = std::make_unique<TDatosDibujoCelda>();
    TDatosDibujoCelda& d = *dibujo;
    const auto con_paredes = [this](const TDatos3DObjeto* r) { return r && (registros_de_capas || TieneParedes(*r)); };
    // Sized for every object with walls, whatever its kind.
    size_t total = 0;
    for (const TObjetoCelda& o : objetos)
        if (con_paredes(Datos3D(int32_t(&o - objetos.data())))) total += size_t(o.NumPuntos());
    d.colores_paredes.assign(total, 0);
    size_t libre = 0;
    for (int32_t i = 0; i < NumObjetos(); ++i) {
        const TDatos3DObjeto* r = Datos3D(i);
        if (!con_paredes(r)) continue;
        TDatos3DObjeto& w = datos_3d[size_t(objetos[size_t(i)].datos3d)];
        w.color_paredes = uint16_t(1 + libre);
        const TObjetoCelda& o = objetos[size_t(i)];
        // Layer-made records take the layer's line colour.
        const TEstiloPolilinea* estilo = registros_de_capas ? EstiloDe(o.capa) : nullptr;
        const TColorIG base = estilo ? estilo->color_linea : ColorDeRegistro(r->color, o.capa);
        for (int32_t j = 0; j < o.NumPuntos() && libre < total; ++j) {
            int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            GetPuntoRejilla(o.primer_punto + j, x0, y0);
            GetPuntoRejilla(o.primer_punto + (j + 1) % o.NumPuntos(), x1, y1);
            // Lit from both sides: the shade follows the wall's horizontal normal.
            const double nx = double(y1 - y0), ny = double(x0 - x1);
            const double l = std::hypot(nx, ny);
            const double luz = l > 0 ? 0.6 + 0.4 * std::fabs((nx * 0.6 + ny * 0.8) / l) : 1.0;
            d.colores_paredes[libre++] =
                TColorIG(int(base.Red() * luz), int(base.Green() * luz), int(base.Blue() * luz)).col;
        }
    }
    paredes = int32_t(total);
}

namespace {

// The object drawing of one pass of one cell.
class TPintorCelda {
public:
    TPintorCelda(TDibVect& c, IDCcoord& dc, TParamsPintaCelda& p) : c(c), d(*c.dibujo), dc(dc), p(p) {
        plano = dc.mode == 0;
        abierto_3d = dc.mode == 2 && dc.Get3D() != nullptr;
        nombres = Config().DrawStreetNames;
        flechas = Config().DrawStreetArrows;
        pois = Config().ShowPOIs_on_Map;
    }

    void Objeto(int32_t i) {
        const TObjetoCelda& o = c.Objeto(i);
        if (abierto_3d && o.NumPuntos() > 1) {
            // In the OpenGL path an object whose 3D record gives it a height is a building, drawn in pass 1.
            // A layer whose 3D height (whole units) is above 1 makes a building of every record too.
            if (const TDatos3DObjeto* r = c.Datos3D(i);
                r && (r->altura > 1 || r->extra != 0 || (o.capa && int(o.capa->altitud) > 1))) {
                if (p.pasada == 1 && p.una_pasada != TParamsPintaCelda::kSoloAreas) Edificio(i, *r);
                return;
            }
        }
        if (o.NumPuntos() == 1) {
            if (p.pasada == 1 && p.una_pasada != TParamsPintaCelda::kSoloAreas) Punto(i);
        } else if (TDibVect::EsArea(o)) {
            if (p.pasada != 0) return;
            if (p.una_pasada == TParamsPintaCelda::kAreasMarcadas && (!o.capa || o.capa->opciones_relleno == 0)) return;
            Area(i);
        } else if (o.NumPuntos() > 1 && p.una_pasada != TParamsPintaCelda::kSoloAreas) {
            Linea(i);
        }
    }

private:
    // The object's 3D record when its colour is the object's own (not a layer-made record), else null.
    const TDatos3DObjeto* ColorDelRegistro(int32_t i) const { return c.registros_de_capas ? nullptr : c.Datos3D(i); }

    // The visible projected points of an object into the work buffer.
    int Puntos(const TObjetoCelda& o) {
        buffer.clear();
        for (int32_t j = 0; j < o.NumPuntos(); ++j) {
            const size_t k = size_t(o.primer_punto + j);
            if (d.proyectado[k]) buffer.push_back(d.pantalla[k]);
        }
        return int(buffer.size());
    }

    void Linea(int32_t i) {
        const TObjetoCelda& o = c.Objeto(i);
        const TPlumaLinea pl = dibujo_vectorial::PlumaLinea(o.capa, o.tunel, p.pasada, plano, p.escala);
        if (!pl.dibuja) return;
        const int n = Puntos(o);
        if (n < 2) return;
        if (abierto_3d) {
            Cinta(o, pl);
        } else {
            dc.SetBrush(pl.relleno);
            dc.SetPen(pl.color, pl.ancho, pl.estilo);
            dc.Polyline(buffer.data(), n, nullptr, pl.ancho, false);
        }
        if (p.pasada != 1) return;
        if (o.tunel && p.bocas) p.bocas->Anyade(buffer.data(), n, p.cliente);
        if (pl.ancho > kAnchoMinimoNombres && !p.moviendo && (nombres || flechas)) {
            const char* nombre = nombres ? c.GetNombre(i) : nullptr;
            if (nombre && !*nombre) nombre = nullptr;
            int dir = 0;
            if (flechas) dir = o.sentido_contrario ? -1 : (o.SentidoUnico() ? 1 : 0);
            d.tira.Anyade(dc, buffer.data(), n, nombre, pl.ancho, p.cliente, dir, p.codepage);
        }
    }

    void Area(int32_t i) {
        const TObjetoCelda& o = c.Objeto(i);
        const TEstiloPolilinea defecto;
        const TEstiloPolilinea* e = o.capa ? EstiloDe(o.capa) : &defecto;
        const int flags_capa = o.capa ? o.capa->opciones_relleno : 0;
        bool rellena = TEstiloPolilinea::ColorPuesto(e->color_relleno) && e->estilo_relleno != 1;
        int alfa = e->alfa;
        if (flags_capa & kFlagAreaTranslucida) {
            if (p.flags_areas & 1) rellena = false;
            alfa = e->alfa >= 0 ? e->alfa : ((p.flags_areas & 2) ? 128 : 255);
        } else if (flags_capa & kFlagAreaOpaca) {
            if (p.flags_areas & 1) rellena = false;
            alfa = 255;
        }
        if (abierto_3d && (flags_capa & kFlagArea3D)) {
            // The OpenGL path lays an area of a 3D-flagged layer on the ground as one polygon.
            const int32_t np = o.NumPuntos();
            if (!rellena || np < 3) return;
            const TDatos3DObjeto* r = ColorDelRegistro(i);
            const TColorIG color = r ? ColorDeRegistro(r->color, o.capa) : TColorIG(e->color_relleno.col & 0xFFFFFF);
            arriba.resize(size_t(np));
            colores_techo.assign(size_t(np), color);
            for (int32_t j = 0; j < np; ++j) {
                int32_t gx = 0, gy = 0;
                c.GetPuntoRejilla(o.primer_punto + j, gx, gy);
                float v[3];
                AVista(gx, gy, d.Suelo(o.primer_punto + j), v);
                arriba[size_t(j)] = vector3D(v[0], v[1], v[2]);
            }
            dc.Get3D()->Polygon3D(arriba.data(), np, colores_techo.data());
            return;
        }
        const int n = Puntos(o);
        if (n < 2) return;
        if (rellena) {
            const TDatos3DObjeto* r = ColorDelRegistro(i);
            const TColorIG color = r ? ColorDeRegistro(r->color, o.capa) : TColorIG(e->color_relleno.col & 0xFFFFFF);
            if (alfa < 1 || alfa > 254 || n < 3) alfa = 255;
            if (alfa != 255) {
                // Edges on the cell's left and top borders move inward, so the neighbour's fill is not
                // blended a second time over the same pixels.
                size_t m = 0;
                for (int32_t j = 0; j < o.NumPuntos(); ++j) {
                    const int32_t k = o.primer_punto + j;
                    if (!d.proyectado[size_t(k)]) continue;
                    const int fuera = c.CodigoFuera(k, 0);
                    if (fuera & 8) buffer[m].x += 1;
                    if (fuera & 2) buffer[m].y += 1;
                    ++m;
                }
            }
            dc.SetBrush(color);
            if (!dc.AlphaBlend_Polygon_i(buffer.data(), n, alfa)) {
                // A device without blending fills opaquely, its edge in the fill colour.
                dc.SetPen(color, 1, 0);
                dc.Polygon(buffer.data(), n);
            }
        }
        const bool contorno =
            !rellena || p.contorno ||
            (e->ancho_pixels >= 1 &&
             ((e->color_linea.col & 0xFFFFFF) != (e->color_relleno.col & 0xFFFFFF) || (e->estilo_relleno > 0)));
        if (!contorno) return;
        dc.SetPen(TColorIG(e->color_linea.col & 0xFFFFFF), 1, 0);
        const int32_t np = o.NumPuntos();
        for (int32_t j = 0; j < np; ++j) {
            const int32_t a = o.primer_punto + j, b = o.primer_punto + (j + 1) % np;
            if (!d.proyectado[size_t(a)] || !d.proyectado[size_t(b)]) continue;
            // An edge along a cell border is the cut of the area, not its outline.
            if ((c.CodigoFuera(a, 0) & c.CodigoFuera(b, 0)) != 0) continue;
            dc.Line(d.pantalla[size_t(a)], d.pantalla[size_t(b)]);
        }
    }

    void Punto(int32_t i) {
        const TObjetoCelda& o = c.Objeto(i);
        const size_t k = size_t(o.primer_punto);
        if (!d.proyectado[k]) return;
        const TPointIG q = d.pantalla[k];
        const TEstiloPolilinea* e = EstiloDe(o.capa);
        const bool muestra_nombres = o.capa && o.capa->MostrarNombres() != 0;
        float w = -1.0f;
        if (o.capa) w = o.capa->Ancho_Metros(true);
        int ancho_icono = -1;
        if (w > 1.0f && p.escala > 0) {
            const float escala_pantalla = dc.screen_scale > 1.1f ? dc.screen_scale : 1.0f;
            ancho_icono = PixelsAcotados(w / escala_pantalla * p.escala);
            if (ancho_icono < kAnchoIconoMinimo) return;
        }
        TDibIG* icono = e && e->icono ? e->icono : CacheBMP::GetPuntTrackDib();
        int ancho_dibujado = 0;
        const bool dibuja_icono = !(e && e->icono) || pois || muestra_nombres;
        if (icono && dibuja_icono && dc.mode != 2 && icono->Width() > 0 && icono->Height() > 0) {
            const float s = dc.screen_scale > 0 ? dc.screen_scale : 1.0f;
            int ancho = int(float(icono->Width()) * s), alto = int(float(icono->Height()) * s);
            if (ancho_icono > 0 && ancho_icono < ancho) {
                alto = alto * ancho_icono / std::max(1, ancho);
                ancho = ancho_icono;
            }
            if (alto > kAltoIconoMinimo) {
                const TRectIG destino(q.x - ancho / 2, q.y - alto / 2, q.x - ancho / 2 + ancho, q.y - alto / 2 + alto);
                TAdvStetchDIBitsData datos;
                datos.flags = TAdvStetchDIBitsData::kTransparente;
                dc.StretchDIBits_Adv(destino, TRectIG(0, 0, icono->Width(), icono->Height()), *icono, &datos);
                ancho_dibujado = ancho;
            } else {
                dc.SetPixel(q, kGrisClaro);
            }
        }
        const char* nombre = c.GetNombre(i);
        if (muestra_nombres && nombre && *nombre) {
            DString t;
            for (const char* s = nombre; *s && *s != '|'; ++s)
                t << *s;
            dc.SetTextColor(Config().Vision_Nocturna != 0 ? kBlanco : TColorIG(0, 0, 0));
            dc.SetBkMode(1);
            dc.TextOutA(q.x + ancho_dibujado / 2, q.y, t.c_str(), p.codepage);
        }
    }

    // The walls (when the building is at least kAlturaMinimaParedes high and has a flat roof) and the roof
    // of a building at their heights above flat ground, in view units (the 3D driver's world); counted in
    // the frame's faces.
    void Edificio(int32_t i, const TDatos3DObjeto& r) {
        IDCbase3D* g = dc.Get3D();
        const TObjetoCelda& o = c.Objeto(i);
        const int32_t n = o.NumPuntos();
        // On the mean ground height of its points (flat ground without heights).
        const double base = d.SueloMedio(o.primer_punto, n);
        const bool de_capa = c.registros_de_capas && o.capa;
        const double techo =
            de_capa ? base + TDibVect::kFactorAlturaCapa * double(o.capa->altitud) : base + double(r.altura);
        const double suelo = de_capa ? base : base + double(r.base);
        arriba.resize(size_t(n));
        abajo.resize(size_t(n));
        for (int32_t j = 0; j < n; ++j) {
            double x = 0, y = 0;
            c.GetPuntoMapa(o.primer_punto + j, x, y);
            if (p.a_vista) {
                const TMatriz3& t = *p.a_vista;
                const double vx = t.m[0][0] * x + t.m[0][1] * y + t.m[0][2];
                y = t.m[1][0] * x + t.m[1][1] * y + t.m[1][2];
                x = vx;
            }
            arriba[size_t(j)] = vector3D(x, y, techo);
            abajo[size_t(j)] = vector3D(x, y, suelo);
        }
        if (r.tejado == 1 && n == 4) arriba[2].z = arriba[3].z = suelo;
        // A layer-made record has no colour of its own: its building takes the layer's line colour.
        const TEstiloPolilinea* estilo = de_capa ? EstiloDe(o.capa) : nullptr;
        const TColorIG color = estilo ? TColorIG(estilo->color_linea.col & 0xFFFFFF) : ColorDeRegistro(r.color, o.capa);
        int caras = 0;
        if (techo - suelo >= kAlturaMinimaParedes && r.tejado == 0) {
            // The wall colours follow the palette: made again when it changed since they were made.
            const int8_t noche = EsNoche() ? 1 : 0;
            if ((c.TieneParedes(r) || c.registros_de_capas) &&
                (d.colores_paredes.empty() || d.paredes_noche != noche)) {
                c.ColoresParedes();
                d.paredes_noche = noche;
            }
            for (int32_t j = 0; j < n; ++j) {
                const size_t a = size_t(j), b = size_t((j + 1) % n);
                const size_t k = size_t(r.color_paredes) - 1 + a;
                const TColorIG pared =
                    r.color_paredes > 0 && k < d.colores_paredes.size() ? TColorIG(d.colores_paredes[k]) : color;
                const vector3D q[4] = {abajo[a], abajo[b], arriba[b], arriba[a]};
                const TColorIG colores[4] = {pared, pared, pared, pared};
                g->Polygon3D(q, 4, colores);
                ++caras;
            }
            caras += n;
        }
        if (n >= 3) {
            colores_techo.assign(size_t(n), color);
            g->Polygon3D(arriba.data(), n, colores_techo.data());
            ++caras;
        }
        if (p.caras) *p.caras += caras;
    }

    // A point of the cell's grid in view units (the 3D driver's world) at a height.
    void AVista(double gx, double gy, double z, float* xyz) const {
        const double d = double(c.gmax - c.gmin);
        double x = c.min_x + (gx - c.gmin) * (c.max_x - c.min_x) / d;
        double y = c.min_y + (gy - c.gmin) * (c.max_y - c.min_y) / d;
        if (p.a_vista) {
            const TMatriz3& t = *p.a_vista;
            const double vx = t.m[0][0] * x + t.m[0][1] * y + t.m[0][2];
            y = t.m[1][0] * x + t.m[1][1] * y + t.m[1][2];
            x = vx;
        }
        xyz[0] = float(x), xyz[1] = float(y), xyz[2] = float(z);
    }

    // A road of the OpenGL path: a ribbon on the ground, its points moved across their segment by the
    // half-width in grid units (pen width x 1.3 over the grid step; the inner line of a double line about
    // half of it); narrower than a unit, a line strip. Nothing with "RasterizationMode" 2.
    void Cinta(const TObjetoCelda& o, const TPlumaLinea& pl) {
        auto* gl = dynamic_cast<IDCOpenGL*>(dc.Get3D());
        if (!gl || int(Config().RasterizationMode) == 2 || !(c.paso > 0)) return;
        const float ancho_rejilla = float(pl.ancho) * 1.3f / c.paso;
        int medio = ancho_rejilla >= float(kMedioCintaMaximo) ? kMedioCintaMaximo : int(ancho_rejilla);
        if (pl.estilo == kEstiloInterior6 || pl.estilo == kEstiloInterior7) {
            medio = medio / 2 - 2;
            if (medio < 2) medio += 4;
        }
        const int32_t n = o.NumPuntos();
        std::vector<int32_t> gx(static_cast<size_t>(n)), gy(static_cast<size_t>(n));
        for (int32_t j = 0; j < n; ++j)
            c.GetPuntoRejilla(o.primer_punto + j, gx[size_t(j)], gy[size_t(j)]);
        gl->SetColor(pl.estilo == kEstiloTunel ? pl.relleno : pl.color);
        xyz.clear();
        if (medio < 1) {
            xyz.resize(size_t(n) * 3);
            for (int32_t j = 0; j < n; ++j)
                AVista(gx[size_t(j)], gy[size_t(j)], d.Suelo(o.primer_punto + j), &xyz[size_t(j) * 3]);
            gl->DrawFloatArray3D(xyz.data(), GL_LINE_STRIP, n);
            return;
        }
        xyz.resize(size_t(n) * 6);
        for (int32_t j = 0; j < n; ++j) {
            // The segment leaving the point; the last point takes the one arriving.
            const size_t a = size_t(j + 1 < n ? j : j - 1), b = a + 1;
            const double dx = double(gx[b] - gx[a]), dy = double(gy[b] - gy[a]);
            const double l = std::hypot(dx, dy);
            const int32_t nx = l > 0 ? int32_t(std::lround(-dy * medio / l)) : 0;
            const int32_t ny = l > 0 ? int32_t(std::lround(dx * medio / l)) : 0;
            const size_t k = size_t(j);
            const double z = d.Suelo(o.primer_punto + j);
            AVista(gx[k] + nx, gy[k] + ny, z, &xyz[k * 6]);
            AVista(gx[k] - nx, gy[k] - ny, z, &xyz[k * 6 + 3]);
        }
        gl->DrawFloatArray3D(xyz.data(), GL_TRIANGLE_STRIP, 2 * n);
    }

    static constexpr double kAlturaMinimaParedes = 11.0;

    TDibVect& c;
    TDatosDibujoCelda& d;
    IDCcoord& dc;
    TParamsPintaCelda& p;
    std::vector<vector3D> arriba, abajo;
    std::vector<float> xyz;
    std::vector<TColorIG> colores_techo;
    bool abierto_3d = false;
    bool plano = true;
    bool nombres = true, flechas = true, pois = true;
    std::vector<TPointIG> buffer;
};

} // namespace

bool TDibVect::Pinta(IDCcoord& dc, TParamsPintaCelda& p) {
    if (num_puntos <= 0) return false;
    const bool perspectiva = dc.mode != 0;
    p.detalle = dibujo_vectorial::FactorDetalle(NumObjetos(), perspectiva, p.moviendo);
    p.detalle_inverso = 1.0f / p.detalle;
    p.nivel_detalle = (perspectiva && NumObjetos() > kObjetosCeldaDensa ? 1 : 0) + (perspectiva && p.moviendo ? 1 : 0);
    if (!dibujo) dibujo = std::make_unique<TDatosDibujoCelda>();
    TDatosDibujoCelda& d = *dibujo;
    if (d.pantalla.size() != size_t(num_puntos)) {
        d.pantalla.assign(size_t(num_puntos), TPointIG());
        d.proyectado.assign(size_t(num_puntos), 0);
        d.preparado = false;
    }
    if (d.visible.size() != objetos.size()) d.visible.assign(objetos.size(), 0);
    if (p.pasada == 0 && dc.mode == 2) dibujo_vectorial::PideAlturasSuelo(*this, dc, p.a_vista, GetTickCountAdv());
    if (dc.mode == 2) RegistrosDeCapas();
    if (p.pasada == 0 || !d.preparado) ProyectaObjetos(dc, p);
    d.tira.Reinicia();
    TPintorCelda pintor(*this, dc, p);
    // The OpenGL path stops once the frame has drawn "MaxBuildingFacesToDraw" faces.
    const bool limita_caras = dc.mode == 2 && p.caras;
    const int max_caras = limita_caras ? int(Config().MaxBuildingFacesToDraw) : 0;
    for (int32_t i = 0; i < NumObjetos(); ++i) {
        if (limita_caras && *p.caras > max_caras) break;
        if (d.visible[size_t(i)]) pintor.Objeto(i);
    }
    d.tira.Pinta(dc, p.cliente, p.codepage);
    dc.RestorePen();
    dc.RestoreBrush();
    return true;
}
