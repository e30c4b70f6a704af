// How waypoints and waypoint files appear on the map: the icon with its frame, the label, the circle,
// the scale limit, hit tests, and the culled, decluttered drawing of a whole file. The map view calls
// Pinta_Elemento on the drawing thread; icons and frames come from the bitmap cache, which owns them.
#include "waypoints/waypoint_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/idc_coord.h"
#include "geodesy/units.h"
#include "graphics/dib.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_selection.h"
#include "settings/config.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr TColorIG kNegroPunto(0, 0, 0);
constexpr TColorIG kBlancoPunto(255, 255, 255);
// Borders of a label box: on a dark background, and on a light one.
constexpr TColorIG kBordeClaro(0xCD, 0xCD, 0xCD);
constexpr TColorIG kBordeOscuro(0x6F, 0x6E, 0x6F);
// Cross drawn for an icon that cannot be loaded: half-size in mode without frame size.
constexpr int kTamCruz = 16;
constexpr int kMedioCruz = 3;
// Circles below this many pixels of radius are not drawn; their point count is r / 2 within these bounds.
constexpr float kRadioMinimoPixels = 4.0f;
constexpr int kMinPuntosCirculo = 8;
constexpr int kMaxPuntosCirculo = 2500;
// Format flag of DrawTextA: break words at the rectangle's edge.
constexpr int kWordBreak = 16;
// Scales below this (pixels per metre) are taken as "no scale" by the scale limit.
constexpr float kEscalaNula = 1e-7f;
// The icon kind a track point's mark answers without an icon of its own.
constexpr int kIconoMarcaSinIcono = 19;
// Screen row given to the waypoints that do not count in a file's drawing.
constexpr int kFilaFuera = -10000;

int FactorPixels(IDCcoord& dc, double v) {
    return int(v * dc.GetResolutionFactor());
}

// The folder part of a path, with its separator; empty when there is none.
std::string Carpeta(const char* path) {
    const std::string s(path ? path : "");
    const size_t k = s.find_last_of("/\\");
    return k == std::string::npos ? std::string() : s.substr(0, k + 1);
}

bool TieneExtension(const char* nombre) {
    const char* barra = std::strrchr(nombre, '/');
    const char* barra2 = std::strrchr(nombre, '\\');
    if (barra2 > barra) barra = barra2;
    const char* punto = std::strrchr(nombre, '.');
    return punto && (!barra || punto > barra);
}

// Whether the point, grown by r pixels, touches the area. The client rectangle is used rather than the
// context's own size, which a context drawing through a bare rasterizer leaves at 0.
bool Toca(const TRectIG& area, const TPointIG& p, float r) {
    return !(float(p.x) + r < float(area.left) || float(p.y) + r < float(area.top) ||
             float(p.x) - r > float(area.right) || float(p.y) - r > float(area.bottom));
}

// Whether rect overlaps one of the first `primeras` labels placed on the context (an earlier painter's),
// leaving out a placed rectangle equal to *salvo (the waypoint's own icon).
bool SolapaEtiquetasPrevias(const IDC& dc, const TRectIG& rect, int primeras, const TRectIG* salvo) {
    const int n = std::min(primeras, dc.labels.Count());
    for (int i = 0; i < n; ++i) {
        if (salvo && *dc.labels[i] == *salvo) continue;
        TRectIG comun;
        if (Interseccion_Rect(*dc.labels[i], rect, comun)) return true;
    }
    return false;
}

// The rectangle an icon of size tam takes around its point: the hit test's.
TRectIG RectIconoEn(const TPointIG& icono_p, int medio) {
    return TRectIG(icono_p.x - medio, icono_p.y - medio, icono_p.x + medio, icono_p.y + medio);
}

// Where PintaIconoEscalado draws the bitmap at p; false when it draws nothing.
bool RectEscalado(IDCcoord& dc, const TPointIG& p, const TDibIG& bmp, bool limitar, int minimo, TRectIG& dst) {
    const int w = bmp.Width(), h = std::abs(bmp.Height());
    if (w <= 0 || h <= 0) return false;
    double s = double(float(Config().Wpt_Icon_Scale)) * dc.GetResolutionFactor();
    if (!(s > 0.0)) s = 1.0;
    double dw = w * s, dh = h * s;
    if (limitar) {
        const double lado = std::max(dw, dh), maximo = kLadoMaximoIcono * double(dc.GetResolutionFactor());
        if (lado > maximo) dw *= maximo / lado, dh *= maximo / lado;
    }
    const int iw = std::max(int(dw), minimo), ih = std::max(int(dh), minimo);
    if (iw <= 0 || ih <= 0) return false;
    dst = TRectIG(p.x - iw / 2, p.y - ih / 2, p.x - iw / 2 + iw, p.y - ih / 2 + ih);
    return true;
}

// The place a waypoint's icon takes among the labels: its hit rectangle grown over all that is drawn for
// it, the frame (a pin down to its tip on the waypoint) and the icon at the setting's scale, so that no
// other waypoint's label runs over any of it.
TRectIG RectDibujado(IDCcoord& dc, const TRectIG& rect_icono, const TDibIG* marco, const TPointIG& marco_p,
                     const TDibIG* icono, const TPointIG& icono_p, bool limitar) {
    TRectIG r = rect_icono, dibujado;
    if (marco && RectEscalado(dc, marco_p, *marco, false, 0, dibujado)) r.Crece_Incluyendo(dibujado);
    if (icono && RectEscalado(dc, icono_p, *icono, limitar, 0, dibujado)) r.Crece_Incluyendo(dibujado);
    return r;
}

// Takes the place of a waypoint's icon among the context's labels. An icon is drawn wherever it lies, over
// another icon or a name placed before it, so its place is taken whatever it overlaps; once only, as the
// viewer takes the icons' places before the map's names and the file takes them again when it is drawn.
void TomaIcono(IDC& dc, const TRectIG& r) {
    for (int i = 0; i < dc.labels.Count(); ++i)
        if (*dc.labels[i] == r) return;
    dc.TomaEtiqueta(r);
}

} // namespace

// ---- Shared helpers ----

int PintaIconoEscalado(IDCcoord& dc, const TPointIG& p, TDibIG& bmp, bool limitar, int minimo) {
    TRectIG dst;
    if (!RectEscalado(dc, p, bmp, limitar, minimo, dst)) return 0;
    dc.StretchDIBits(dst, bmp.Rect(), bmp, IDC::kRopCopia);
    return dst.Width();
}

TDibIG* MezclaOverlay(const TDibIG& icono, const TDibIG& overlay) {
    const int w = icono.Width(), h = std::abs(icono.Height());
    if (w <= 0 || h <= 0 || overlay.Width() != w || std::abs(overlay.Height()) != h) return nullptr;
    auto a = std::make_unique<TDibIG>();
    TDibIG b;
    icono.ConvertDIB_Bits(16, *a);
    overlay.ConvertDIB_Bits(16, b);
    if (a->Bits_Per_Pixel() != 16 || b.Bits_Per_Pixel() != 16 || !a->GetBits() || !b.GetBits()) return nullptr;
    if (!a->GetAlphaBuffer()) a->CreaAlphaBuffer();
    uint8_t* alfa_a = a->GetAlphaBuffer();
    const uint8_t* alfa_b = b.GetAlphaBuffer();
    if (!alfa_a) return nullptr;
    const int filas_a = std::abs(a->Height()), filas_b = std::abs(b.Height());
    const int paso_alfa = TDibIG::ScanBytes(w, 16) / 2;
    for (int y = 0; y < std::min(filas_a, filas_b); ++y) {
        uint8_t* fa = a->GetBits() + int64_t(a->LineSizeBytes()) * y;
        const uint8_t* fb = b.GetBits() + int64_t(b.LineSizeBytes()) * y;
        for (int x = 0; x < w; ++x) {
            const uint16_t pa = LoadLE16(fa + 2 * x), pb = LoadLE16(fb + 2 * x);
            const int t = alfa_b ? alfa_b[int64_t(y) * paso_alfa + x] : 0;
            auto canal = [&](int shift, int mascara) {
                const int ca = (pa >> shift) & mascara, cb = (pb >> shift) & mascara;
                return uint16_t(((ca * t + cb * (255 - t)) >> 8) << shift);
            };
            StoreLE16(fa + 2 * x, uint16_t(canal(11, 31) | canal(5, 63) | canal(0, 31)));
            uint8_t& ta = alfa_a[int64_t(y) * paso_alfa + x];
            ta = uint8_t((ta * t + 255) >> 8);
        }
    }
    return a.release();
}

// ---- Icon ----

bool TBaliza::Carga_Icono() {
    if (icono) return true;
    if (TieneBit(kAtrIconoFallido)) return false;
    const DString simbolo = GetSubString(kSimbolo);
    TDibIG* dib = nullptr;
    TStringNomFitx fichero_icono;
    if (*simbolo.c_str()) {
        dib = CacheBMP::GetSymbol(simbolo.c_str(), false);
        if (dib) fichero_icono = TStringNomFitx(simbolo.c_str());
        const TElementoGPS* fichero = GetPadre() ? GetPadre()->GetPersistentElem() : nullptr;
        if (!dib && fichero) {
            const std::string carpeta = Carpeta(fichero->Nombre().c_str());
            const std::string base = carpeta + simbolo.c_str();
            if (TieneExtension(simbolo.c_str())) {
                fichero_icono = TStringNomFitx(base.c_str());
                dib = CacheBMP::Carga_DIB_nomfitx(fichero_icono, false, false);
            } else {
                for (const char* ext : {".bmp", ".png"}) {
                    fichero_icono = TStringNomFitx((base + ext).c_str());
                    dib = CacheBMP::Carga_DIB_nomfitx(fichero_icono, false, false);
                    if (dib) break;
                }
            }
        }
    }
    if (!dib) {
        PonBit(kAtrIconoFallido, true);
        return false;
    }
    const DString overlay = GetSubString(kOverlay);
    if (*overlay.c_str()) {
        const std::string compuesto = std::string(simbolo.c_str()) + "_" + std::to_string(codigo_overlay);
        if (TDibIG* hecho = CacheBMP::FindByName(compuesto.c_str())) {
            dib = hecho;
        } else {
            // The overlay picture lies beside the icon's own file, named like the overlay text without its extension.
            const TStringNomFitx nombre_overlay(overlay.c_str());
            const std::string ruta = Carpeta(fichero_icono.c_str()) + nombre_overlay.nom_fitx_sinext().c_str();
            if (TDibIG* sobre = CacheBMP::Carga_DIB_nomfitx(TStringNomFitx(ruta.c_str()), false, false)) {
                if (TDibIG* mezcla = MezclaOverlay(*dib, *sobre))
                    dib = CacheBMP::SetDIB(compuesto.c_str(), std::unique_ptr<TDibIG>(mezcla));
            }
        }
    }
    icono = dib;
    return true;
}

TDibIG* TBaliza::GetIcon(int& indice, TStringNomFitx& fichero) {
    TElementoGPS::GetIcon(indice, fichero);
    return Carga_Icono() ? icono : nullptr;
}

int TBaliza::Pinta_Icono(IDCcoord& dc, const TPointIG& p) {
    if (!Carga_Icono()) return 0;
    return PintaIconoEscalado(dc, p, *icono, codigo_icono == 0, 0);
}

float TBaliza::Direccion_Rad() const {
    const uint8_t d = Direccion();
    if (d == kSinDireccion) return -1.0f;
    return float(d) * 2.0f * float(M_PI) / 180.0f;
}

void TBaliza::SetFuenteEtiqueta(IDC& dc) const {
    dc.SetFont(Config().Fuente_Balizas.f());
}

void TRkBaliza::SetFuenteEtiqueta(IDC& dc) const {
    dc.SetFontStock(2);
}

TDibIG* TRkBaliza::GetIcon(int& indice, TStringNomFitx& fichero) {
    TDibIG* dib = TBaliza::GetIcon(indice, fichero);
    if (!dib) indice = kIconoMarcaSinIcono;
    return dib;
}

// ---- Frame and label ----

TDibIG* TBaliza::Marco(IDCcoord& dc, int estado, TPointIG& icono_p, TPointIG& marco_p, int& tam) {
    int s = EstiloMarco();
    if (s == 3) s = int(Config().WptBackgroundMode);
    const bool hay_icono = icono != nullptr;
    const bool pin = s == 2 && hay_icono;
    TDibIG* marco = nullptr;
    if (estado & kEstadoSeleccionado)
        marco = CacheBMP::GetStateDib(1, pin, false);
    else if (estado & kEstadoEncima)
        marco = CacheBMP::GetStateDib(2, pin, false);
    else if (hay_icono && s > 0)
        marco = CacheBMP::GetStateDib(0, pin, true);
    tam = hay_icono ? icono->Width() : 0;
    if (marco) {
        const int w = marco->Width(), h = std::abs(marco->Height());
        if (w < h && pin) {
            // A pin: its tip stays on the waypoint and the icon sits in its head.
            icono_p.y -= FactorPixels(dc, h + w / 2 - w);
            marco_p.y -= FactorPixels(dc, h / 2);
        }
        tam = std::max(tam, w);
    }
    tam = std::min(tam, kLadoMaximoIcono);
    return marco;
}

bool TBaliza::Rect_Icono(IDCcoord& dc, const TPointIG& p, int estado, TRectIG& rect) {
    if (!TieneBit(kAtrIcono)) return false;
    TPointIG icono_p = p, marco_p = p;
    int tam = 0;
    const bool cruz = !Carga_Icono();
    if (cruz) tam = kTamCruz;
    const TDibIG* marco = Marco(dc, estado, icono_p, marco_p, tam);
    if (cruz) tam = std::max(tam, kTamCruz);
    const TRectIG golpe = RectIconoEn(icono_p, int((tam + 4) * dc.GetResolutionFactor() * 0.5f));
    rect = RectDibujado(dc, golpe, marco, marco_p, icono, icono_p, codigo_icono == 0);
    return true;
}

void TBaliza::Rect_Etiqueta(int posicion, TRectIG& rect, const TPointIG& p, const TSizeIG& tam, int offset) {
    if (posicion == 0) posicion = int(Config().TextPos);
    switch (posicion) {
    case 1: // above
        rect.top = p.y - offset - tam.cy;
        rect.left = p.x - tam.cx / 2;
        break;
    case 2: // below
        rect.top = p.y + offset;
        rect.left = p.x - tam.cx / 2;
        break;
    case 3: // left
        rect.left = p.x - offset - tam.cx;
        rect.top = p.y - tam.cy / 2;
        break;
    case 5: // centred
        rect.left = p.x - tam.cx / 2;
        rect.top = p.y - tam.cy / 2;
        break;
    default: // right
        rect.left = p.x + offset;
        rect.top = p.y - tam.cy / 2;
        break;
    }
    rect.right = rect.left + tam.cx;
    rect.bottom = rect.top + tam.cy;
}

// ---- One waypoint ----

bool TBaliza::Dibuja(IDCcoord& dc, const TPointIG& p, float radio, bool nombre, bool descripcion, int estado,
                     bool modo_punto, TPointIG* hit, bool despejar, int previas) {
    const float factor = dc.GetResolutionFactor();
    TPointIG icono_p = p, marco_p = p;
    TDibIG* marco = nullptr;
    int tam = 0;
    // Icon mode shows the icon, or a cross when it cannot be loaded; the label is placed around either.
    const bool modo_icono = TieneBit(kAtrIcono);
    bool icono_visible = false, cruz = false;
    if (modo_icono) {
        if (Carga_Icono()) {
            icono_visible = true;
        } else {
            cruz = true;
            tam = kTamCruz;
        }
        marco = Marco(dc, estado, icono_p, marco_p, tam);
        if (cruz) tam = std::max(tam, kTamCruz);
    }
    const bool etiqueta = (nombre || descripcion) && !modo_punto;
    const int medio = int((tam + 4) * factor * 0.5f);

    DString texto;
    TSizeIG tam_texto(0, 0);
    if (etiqueta) {
        SetFuenteEtiqueta(dc);
        int lineas = 0, ancho = 0, alto_linea = 0;
        auto pieza = [&](const char* t, bool nueva_linea) {
            const bool hay = *texto.c_str() != '\0';
            if (hay) texto << (nueva_linea ? "\r\n" : "  ");
            if (!hay || nueva_linea) ++lineas;
            const TSizeIG e = dc.GetTextExtent(t);
            ancho = std::max(ancho, e.cx);
            alto_linea = std::max(alto_linea, e.cy);
            texto << t;
        };
        if (TieneBit(kAtrNombre) && nombre) pieza(GetSubString(kNombre).c_str(), false);
        if (TieneBit(kAtrAltitud) && altitud > -9998.0f) {
            const double v = Unidades().Convierte_a_Usuario(altitud, MAG_ALTURA);
            DString a;
            if (v > 10.0)
                a.Dsprintf("%d", int(v + 0.1));
            else
                a.Dsprintf("%.1f", v);
            pieza(a.c_str(), false);
        }
        const DString desc = GetSubString(kDescripcion);
        if (*desc.c_str() && descripcion && TieneBit(kAtrDescripcion)) pieza(desc.c_str(), true);
        const DString enlace = GetSubString(kEnlace);
        if (*enlace.c_str() && TieneBit(kAtrEnlace)) pieza(enlace.c_str(), true);
        tam_texto = TSizeIG(ancho, alto_linea * lineas);
        if (estado) tam_texto.cx += 4, tam_texto.cy += 4;
    }
    bool hay_texto = etiqueta && *texto.c_str() != '\0';
    TRectIG rect(0, 0, 0, 0);
    if (hay_texto) Rect_Etiqueta(modo_icono ? PosicionEtiqueta() : 5, rect, p, tam_texto, medio + int(factor));
    const TRectIG rect_icono = RectIconoEn(icono_p, medio);
    const TRectIG lugar_icono =
        RectDibujado(dc, rect_icono, marco, marco_p, icono_visible ? icono : nullptr, icono_p, codigo_icono == 0);
    const TRectIG* propio = modo_icono ? &lugar_icono : nullptr;
    if (hay_texto && !hit && despejar && !dc.ReservaEtiqueta(rect, propio)) hay_texto = false;
    if (hay_texto && !hit && !despejar && previas > 0 && SolapaEtiquetasPrevias(dc, rect, previas, propio))
        hay_texto = false;
    // A label drawn among a few takes its place too, so that what is drawn after it (another file's labels,
    // a route's points before the waypoint files) keeps off it.
    if (hay_texto && !hit && !despejar) dc.TomaEtiqueta(rect);

    if (hit) {
        if (hit->x == kPuntoHint && hit->y == kPuntoHint) {
            if (!hay_texto) return false;
            const bool arriba = (PosicionEtiqueta() == 0 ? int(Config().TextPos) : PosicionEtiqueta()) == 1;
            const TRectIG& r = arriba && modo_icono ? rect_icono : rect;
            *hit = TPointIG(r.left + 4, r.top + 8);
            return true;
        }
        if (modo_icono && rect_icono.Contains(*hit)) return true;
        return hay_texto && rect.Contains(*hit);
    }

    if (marco) PintaIconoEscalado(dc, marco_p, *marco, false, 0);
    if (modo_punto) {
        dc.SetPixel(p, kNegroPunto);
        return true;
    }
    dc.SetPen(TColorIG(ColorTexto()), 1, 0);
    if (icono_visible) PintaIconoEscalado(dc, icono_p, *icono, codigo_icono == 0, 0);
    if (cruz) dc.Cruz(p, FactorPixels(dc, kMedioCruz));
    if (hay_texto) {
        TColorIG color_texto(ColorTexto()), fondo(ColorFondo());
        bool transparente = TieneBit(kAtrTransparente);
        TRectIG caja = rect;
        if (estado) {
            if (transparente) {
                fondo = color_texto.OppositeBW();
                transparente = false;
            }
            const TColorIG borde = fondo.MediaGrisQuick() < 128 ? kBordeClaro : kBordeOscuro;
            if (estado & kEstadoResaltado) {
                fondo = TColoresIG::F_LtRed();
                color_texto = kBlancoPunto;
            }
            dc.SetPen(fondo, 1, 0);
            dc.SetBrush(fondo);
            dc.Rectangle(caja);
            rect.Inflate(-2, -2);
            dc.SetTextColor(color_texto);
            dc.SetBkMode(1);
            dc.DrawTextA(texto, rect, kWordBreak);
            dc.SetPen(borde, 1, 0);
            dc.Rectangle_Vacio(caja);
        } else {
            dc.SetTextColor(color_texto);
            dc.SetBkColor(fondo);
            dc.SetBkMode(transparente ? 1 : 2);
            dc.DrawTextA(texto, rect, kWordBreak);
        }
    }
    if (dc.Tipo() != IDCcoord::kTipo3D) {
        const int dibuja = int(Config().Draw_Circle);
        if (dibuja != 0 && TieneBit(kAtrCirculo) && (radio > 1.0f || dibuja == 2)) Pinta_Circulo(dc, radio);
    }
    return true;
}

bool TBaliza::Distancia_Click(IDCcoord& dc, const TPointIG& p, float& distancia) {
    TPointIG q;
    if (!dc.GeoToScreen(punto, q)) {
        distancia = 1e30f;
        return false;
    }
    TPointIG hit = p;
    if (Dibuja(dc, q, Radio_Circulo(), true, true, 0, false, &hit)) {
        distancia = 0.0f;
        return true;
    }
    distancia = float(std::abs(p.x - q.x) + std::abs(p.y - q.y));
    return false;
}

void TBaliza::Pinta_Drag(IDCcoord& dc, const TPointIG& destino, int /*a*/, int /*b*/) {
    TPointIG q;
    if (!dc.GeoToScreen(punto, q)) return;
    dc.SetPen(int(Config().Vision_Nocturna) != 0 ? kBlancoPunto : kNegroPunto, 1, 0);
    dc.Line(q, destino);
}

// ---- Circle, scale, whole waypoint ----

float TBaliza::Radio_Circulo() const {
    if (!TieneBit(kAtrCirculo)) return 0.0f;
    const float propio = Radio();
    if (propio > 0.1f) return propio;
    if (contenedor_ != nullptr || int(Config().Draw_Circle) == 2) return float(Config().Radio_Default_Balizas_Ruta);
    return 0.0f;
}

int TBaliza::Pinta_Circulo(IDCcoord& dc, float radio) {
    if (radio < -0.5f) radio = Radio();
    const float r_px = radio * dc.GetScale();
    if (!(r_px > kRadioMinimoPixels)) return 0;
    dc.SetPen(Config().Circle_Color.AsTColorIG(), int(Config().Circle_Thinkness), 0);
    TPuntoCoordE centro(punto);
    if (!centro.Convierte(kTipoUTM, true)) return 0;
    const int n = std::clamp(int(std::min(r_px * 0.5f, 1e6f)), kMinPuntosCirculo, kMaxPuntosCirculo);
    // A buffer of its own: a file's drawing keeps its projected waypoints in the context's point buffer.
    std::vector<TPointIG> pts(size_t(n) + 1);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double ang = i * 2.0 * M_PI / n;
        TPuntoCoordE q = centro;
        q.x += radio * std::cos(ang);
        q.y += radio * std::sin(ang);
        if (dc.GeoToScreen(q.A_PuntoCoord(), pts[k])) ++k;
    }
    if (k < 2) return 0;
    pts[k++] = pts[0];
    dc.Polyline(pts.data(), k, nullptr, int(Config().Circle_Thinkness), dc.antialias_lineas);
    return k;
}

bool TBaliza::Visible_Escala(float escala) const {
    if (!TieneFlag(kFlagVisible)) return false;
    const float limite = LimiteEscala();
    if (limite <= 0.0f) return true;
    // The limit is kept as metres per pixel x 100.
    return !(escala > kEscalaNula && limite < 100.0f / escala);
}

void TBaliza::Pinta(IDCcoord& dc, bool nombre, bool descripcion, int estado, bool /*completo*/) {
    if (!Visible_Escala(dc.GetScale())) return;
    const float radio = Radio_Circulo();
    TPointIG q;
    if (!dc.GeoToScreen(punto, q)) return;
    if (!Toca(dc.GetClientRect(), q, radio * dc.GetScale()) && dc.GetResolutionFactor() < 2.1f) return;
    Dibuja(dc, q, radio, nombre, descripcion, estado, false, nullptr);
}

void TBaliza::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    Pinta(dc, true, true, sels ? int(sels->flags & 7u) : 0, true);
}

// ---- A whole file ----

bool TBalizas::Visible_Escala(float escala) const {
    if (!TieneFlag(kFlagVisible)) return false;
    if (escala_maxima_ <= 0.0f) return true;
    return !(escala > kEscalaNula && escala_maxima_ < 100.0f / escala);
}

void TBalizas::Pinta_Elemento(IDCcoord& dc, TParamsSubTDib* /*sub*/, TTElementoGPS_Sels* sels) {
    Pinta(dc, false, sels);
}

int TBalizas::Puntos_Contados(IDCcoord& dc, TPointIG*& pts, bool& etiquetas) {
    pts = nullptr;
    etiquetas = false;
    if (!TieneFlag(kFlagVisible)) return -1;
    const int n = Count();
    const bool panning = dc.IsPanning();
    if (panning && n > kMaxPanning) return -1;
    etiquetas = !dc.ModoRapido();
    if (panning && n > kMaxEtiquetasPanning) etiquetas = false;
    if (dc.ModoRapido() && n > kMaxRapido) return -1;
    const TRectIG area = dc.GetClientRect();
    if (!Visible_Escala(dc.GetScaleAt(area.Width() / 2, dc.FilaReferencia()))) return -1;
    pts = dc.SetBufferPoints(n);
    if (n > 0 && !pts) return -1;
    const bool ocultar_encontrados = bool(Config().Hide_Found_Geocaches) && EsGeocaches();
    int contadas = 0;
    for (int i = 0; i < n; ++i) {
        TBaliza* b = puntos_[i];
        pts[i] = TPointIG(0, kFilaFuera);
        if (!b || !b->TieneFlag(kFlagVisible)) continue;
        TPointIG q;
        if (!dc.GeoToScreen(b->punto, q)) continue;
        if (ocultar_encontrados && b->EsGeocacheEncontrado()) continue;
        if (!b->Visible_Escala(dc.GetScaleAt(q.x, q.y))) continue;
        const float medio = b->Radio_Circulo() * dc.GetScaleAt(q.x, q.y);
        if (medio <= 2.0f ? !area.Contains(q) : !Toca(area, q, medio)) continue;
        pts[i] = q;
        ++contadas;
    }
    return contadas;
}

void TBalizas::Reserva_Iconos(IDCcoord& dc) {
    if (dc.Tipo() == IDCcoord::kTipo3D) return;
    TPointIG* pts = nullptr;
    bool etiquetas = false;
    const int contadas = Puntos_Contados(dc, pts, etiquetas);
    if (contadas <= 0 || contadas > kMaxIconos) return;
    for (int i = 0; i < Count(); ++i) {
        TRectIG r;
        if (pts[i].y != kFilaFuera && puntos_[i]->Rect_Icono(dc, pts[i], 0, r)) TomaIcono(dc, r);
    }
}

void TBalizas::Pinta(IDCcoord& dc, bool solo_nombradas, TTElementoGPS_Sels* /*sels*/) {
    TPointIG* pts = nullptr;
    bool etiquetas = false;
    const int contadas = Puntos_Contados(dc, pts, etiquetas);
    ultimas_contadas_ = contadas;
    if (contadas < 0) return;
    const int n = Count();
    // Waypoints are put on the ground of a 3D view by the viewer, which holds the altitude source.
    const bool tres_d = dc.Tipo() == IDCcoord::kTipo3D;
    const bool modo_punto = contadas > kMaxIconos;
    // Labels are decluttered, however few or many waypoints show: the icons (of waypoints shown by icon)
    // take their places first, each whatever it overlaps, then each label is drawn only where it covers no label or
    // icon placed before it (the map's names, another file's labels, this file's earlier ones), in the file's order.
    // What survives depends only on where the waypoints lie relative to each other, so it stays the same while the view
    // pans at one scale, and no label comes or goes as the number on the screen passes a bound.
    const bool despejar = etiquetas;
    if (despejar) {
        for (int i = 0; i < n; ++i) {
            TRectIG r;
            if (pts[i].y != kFilaFuera && puntos_[i]->Rect_Icono(dc, pts[i], 0, r)) TomaIcono(dc, r);
        }
    }

    if (tres_d) dc.Inicia_Pasada3D();
    for (int i = 0; i < n; ++i) {
        if (pts[i].y == kFilaFuera) continue;
        TBaliza* b = puntos_[i];
        if (solo_nombradas && !*b->GetSubString(TBaliza::kSimbolo).c_str() &&
            !*b->GetSubString(TBaliza::kNombre).c_str())
            continue;
        b->Dibuja(dc, pts[i], b->Radio_Circulo(), etiquetas, etiquetas, 0, modo_punto, nullptr, despejar);
    }
    if (tres_d) dc.Termina_Pasada3D();
}
