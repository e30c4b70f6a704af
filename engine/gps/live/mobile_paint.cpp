// Painting a mobile on the map: its icon (or the cross without one), label, line to the target and the
// auxiliary drawings around it (rings, heading line, turn circle, speed and acceleration arrows, elastic
// line), and loading its icon from the position-icon pack. Called by the fleet's painting on the
// user-interface thread.
//
// Angles on screen are measured clockwise from up, so that a heading (clockwise from north) plus the
// direction north points to on screen gives the direction the mobile points to on screen. The map's
// rotation is read from the context itself (where a point a little north of the mobile lands), which
// holds for any view the context is given.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "base/known_folders.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "graphics/dib.h"
#include "graphics/idc_opengl.h"
#include "graphics/matrix.h"
#include "graphics/model3d.h"
#include "graphics/symbol_cache.h"
#include "model/elements/element_block.h"
#include "settings/config.h"
#include "tracks/route.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kMedioPi = float(kPi / 2.0);
constexpr TColorIG kNegro(0, 0, 0);
constexpr TColorIG kBlanco(255, 255, 255);
constexpr TColorIG kAmarillo(255, 255, 0);
constexpr TColorIG kRojoClaro(255, 128, 128);
constexpr TColorIG kCianClaro(128, 255, 255);
// The cross without an icon: its pens.
constexpr int kPlumaCruz = 7, kPlumaCruzInterior = 3;
// The received-point mark.
constexpr int kRadioPuntoRecibido = 25;
// An icon narrower than this shows no label; wider than kAnchoError it carries "error.png" without a fix.
constexpr int kAnchoEtiqueta = 16, kAnchoError = 20;
// The label's fonts: the stock font, and the big label's face and height.
constexpr int kFuenteStock = 2;
constexpr const char* kFuenteGrande = "Arial";
constexpr int kAltoFuenteGrande = 14;
constexpr int kFondoOpaco = 2;
// A target line shorter on screen than this (|dx| + |dy|) is not drawn.
constexpr int kLineaObjetivoMinima = 10;
// Below this turn no icon is turned (radians).
constexpr float kGiroMinimo = 0.01f;
// Heading line length without a mode, pixels.
constexpr float kLineaProaPorDefecto = 2000.0f;
// Turn circle: only above this speed (m/s), a radius above kRadioGiroMinimo metres and below
// kRadioGiroMaximo pixels.
constexpr float kVelocidadGiro = 1.0f, kRadioGiroMinimo = 0.0001f, kRadioGiroMaximo = 1000.0f;
// Arrows: the speed arrow above this speed (m/s), its length in pixels per m/s; the acceleration
// arrows beyond these accelerations (m/s2), in pixels per m/s2.
constexpr float kVelocidadFlecha = 2.0f, kPixelsVelocidad = 4.0f;
constexpr float kAceleracionMinima = 0.2f, kAceleracionMaximaMobilePaint = 100000.0f, kPixelsAceleracion = 50.0f;
constexpr int kCabezaFlecha = 8, kPlumaFlecha = 2;
// Half the opening of an arrow head 8 long and 8 wide.
constexpr float kMedioAnguloCabeza = 0.4636476f;
// The distance north of the mobile at which the map's rotation is read, metres.
constexpr double kMetrosNorte = 10.0;
constexpr double kMetrosGrado = 111319.49;
// The target line in 3D.
constexpr int kPlumaObjetivo3D = 4, kPlumaObjetivo3DInterior = 2;
// The 3D model: not drawn when the camera is nearer than this (metres); pixels per model unit (before the
// model's own scale and the pixel factor). The size the view would give it, 3 / (pixels per metre) metres
// per unit, is these pixels wherever the mobile stands.
constexpr double kCamaraMinima3D = 10.0;
constexpr float kPixelsUnidad3D = 3.0f;
// Depth of the pixel space the model is drawn in, either way (the 2D drawing's is 1).
constexpr float kProfundidad3D = 1000.0f;

float Reduce(float a) {
    while (a > float(kPi))
        a -= float(2.0 * kPi);
    while (a < float(-kPi))
        a += float(2.0 * kPi);
    return a;
}

TPointIG Desde(const TPointIG& p, float angulo, float largo) {
    return TPointIG(int(std::lround(p.x + std::sin(angulo) * largo)), int(std::lround(p.y - std::cos(angulo) * largo)));
}

// The missing-picture line is logged once per process.
bool& ErrorExtraRegistrado() {
    static bool registrado = false;
    return registrado;
}

} // namespace

float TDatosMovilMovingMap::Rotacion_Mapa(IDCcoord& dc, const TPuntoCoord& punto) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TPuntoCoord norte = punto;
    double lon = 0, lat = 0;
    punto.A_Doubles(lon, lat);
    norte.De_Doubles(lon, std::min(lat + kMetrosNorte / kMetrosGrado, 89.9));
    norte.altitude = punto.altitude;
    if (!dc.GeoToScreenReal(punto, x0, y0) || !dc.GeoToScreenReal(norte, x1, y1)) return 0.0f;
    if (std::fabs(x1 - x0) + std::fabs(y1 - y0) < 1e-9) return 0.0f;
    return float(std::atan2(x1 - x0, -(y1 - y0)));
}

bool TDatosMovilMovingMap::Pinta(IDCcoord& dc, bool etiqueta_grande, bool con_etiqueta) {
    int paso = 0;
    try {
        {
            TThreadBlockElem bloqueo(&recientes, false, "MMap:Pinta");
            const TPuntVol* p = recientes.Punto(recientes.NumPuntos() - 1);
            tiempo_pintado = p != nullptr ? p->tiempo : 0.0;
        }
        if (!IsVisible()) return false;
        if (tipo == kAmigo && Segundos_Desde_Ultimo_Fix() > kHorasOcultoAmigo * 3600.0) return false;
        const float rumbo_pintado = Rumbo_Mostrado();
        TPuntoCoord punto;
        try {
            Ultima_Posicion(punto, 3, true, dc.Tipo() == IDCcoord::kTipo3D);
            if (!punto.Rellenado() || !dc.GeoToScreen(punto, punto_pantalla)) return false;
            vector3D w;
            if (dc.ProyectaPunto(punto, w)) {
                proyectada[0] = w.x;
                proyectada[1] = w.y;
                proyectada[2] = w.z;
            }
        } catch (...) {
            RegistraComun("TDatosMovilMovingMap::Pinta c1", true);
            return false;
        }
        paso = 2;
        if (casa) casa->Pinta_Elemento(dc, nullptr, nullptr);
        paso = 3;
        Pinta_Navegacion(dc);
        rumbo_pantalla_ = Reduce(rumbo_pintado + Rotacion_Mapa(dc, punto));
        Pinta_Icono(dc, etiqueta_grande, con_etiqueta);
        paso = 4;
        TConfig& c = Config();
        const TColorIG pluma = int(c.Vision_Nocturna) != 0 ? kBlanco : c.Color_Lineas_Aux_MovingMap.AsTColorIG();
        dc.SetPen(pluma, std::max(1, int(c.Grosor_Lineas_Aux_MovingMap)), 0);
        if (dc.Tipo() == IDCcoord::kTipo3D) return true;
        const float escala = dc.GetScaleAt(punto);
        rotacion_ = Rotacion_Mapa(dc, punto);
        Pinta_Anillos(dc, escala);
        Pinta_Linea_Proa(dc, escala);
        Pinta_Radio_Giro(dc, escala);
        Pinta_Vectores(dc);
        Pinta_Linea_Elastica(dc);
        return true;
    } catch (...) {
        DString linea("catch(...) en  TDatosMovilMovingMap::Pinta ");
        linea << " " << paso;
        RegistraComun(linea.c_str(), true);
        return true;
    }
}

void TDatosMovilMovingMap::Pinta_Navegacion(IDCcoord& dc) {
    if (baliza_objetivo == nullptr || (objetivo != nullptr && objetivo->EsRuta())) return;
    TPointIG destino;
    if (!dc.GeoToScreen(baliza_objetivo->punto, destino)) return;
    TConfig& c = Config();
    if (dc.Tipo() == IDCcoord::kTipo3D) {
        dc.SetPen(kAmarillo, kPlumaObjetivo3D, 0);
        dc.Line(punto_pantalla, destino);
        dc.SetPen(fuera_ruta != 0 ? kRojoClaro : kNegro, kPlumaObjetivo3DInterior, 0);
        dc.Line(punto_pantalla, destino);
        return;
    }
    if (std::abs(destino.x - punto_pantalla.x) + std::abs(destino.y - punto_pantalla.y) <= kLineaObjetivoMinima) return;
    TPenIG pluma = fuera_ruta != 0 ? c.PenLineToWptOutErr.Copia() : c.PenLineToWptOut.Copia();
    dc.SetPen(pluma);
    dc.Line(punto_pantalla, destino);
}

void TDatosMovilMovingMap::Pinta_Icono(IDCcoord& dc, bool etiqueta_grande, bool con_etiqueta) {
    bool sin_fix = !gps.fixValido || gps.estadoEnlace == TDatosGPSActual::kEnlaceSinDatos;
    if (!identificador.IsEmpty() && tipo != kReplay && !sin_fix && Segundos_Desde_Ultimo_Fix() > kSegundosSinFix) {
        TDatosGPSActual d = gps;
        d.fixValido = false;
        d.reservadoA = 0;
        gps.fixValido = false;
        if (auto* flota = dynamic_cast<TControlFlota*>(GetPadre())) flota->SetDatosGPS(d);
        sin_fix = true;
    }
    if (bool(Config().MostrarPuntoRecibido) && ultimo_recibido) {
        dc.SetPen(kAmarillo, 1, 0);
        dc.SetBrush(kAmarillo);
        dc.CircleSolid(punto_pantalla, float(kRadioPuntoRecibido));
    }
    if (dc.Tipo() == IDCcoord::kTipo3D && Pinta_Modelo3D(dc, sin_fix)) return;
    const float factor = dc.GetResolutionFactor() > 0.0f ? dc.GetResolutionFactor() : 1.0f;
    TRectIG caja;
    int ancho = 0;
    DString nombre;
    Nombre_Icono(nombre);
    if (nombre.Strcmp(icono_cargado.c_str()) != 0) Carga_Icono();
    if (icono_bmp != nullptr && icono_bmp->Width() > 0) {
        const float angulo = icono_rotable ? rumbo_pantalla_ : 0.0f;
        caja = Pinta_Bitmap(dc, *icono_bmp, angulo);
        ancho = caja.Width();
        if (sin_fix && icono_bmp->Width() > kAnchoError) Pinta_BMP_Extra(dc, kImagenError);
    } else {
        const TColorIG color = sin_fix ? kRojoClaro : kNegro;
        dc.SetPen(color, kPlumaCruz, 0);
        dc.Cruz(punto_pantalla, kMedioCruz);
        dc.SetPen(kBlanco, kPlumaCruzInterior, 0);
        dc.Cruz(punto_pantalla, kMedioCruzInterior);
        dc.SetPen(color, 1, 0);
        caja = TRectIG(punto_pantalla.x - kMedioCruz, punto_pantalla.y - kMedioCruz, punto_pantalla.x + kMedioCruz,
                       punto_pantalla.y + kMedioCruz);
        ancho = kLadoIcono;
    }

    DString etiqueta_texto;
    Nombre_Mostrado(etiqueta_texto);
    if (etiqueta_texto.IsEmpty() || !con_etiqueta || ancho <= kAnchoEtiqueta) return;
    if (int(Config().Add_Time_ActiveName) == 2 && tiempo_pintado > 0.0) {
        TTempsUTC utc;
        utc.SetSegs1970(tiempo_pintado);
        DString hora;
        TTempsLocal(utc).A_str_Hora(hora);
        etiqueta_texto << "-" << hora.c_str();
    }
    TColorIG fondo = kBlanco;
    if (etiqueta_grande) {
        dc.SetFont(kFuenteGrande, int(float(kAltoFuenteGrande) * factor));
        fondo = kAmarillo;
    } else {
        dc.SetFontStock(kFuenteStock);
    }
    dc.SetBkMode(kFondoOpaco);
    dc.SetBkColor(fondo);
    dc.SetTextColor(kNegro);
    dc.TextOutA(punto_pantalla.x, caja.bottom, etiqueta_texto.c_str());
    if (etiqueta_grande && !descripcion.IsEmpty()) {
        const int linea = dc.GetTextExtent("W").cy + 4;
        dc.TextOutA(punto_pantalla.x, caja.bottom + linea, descripcion.c_str());
    }
    dc.RestoreFont();
}

bool TDatosMovilMovingMap::Pinta_Modelo3D(IDCcoord& dc, bool sin_fix) {
    auto* gl = dynamic_cast<IDCOpenGL*>(dc.Get3D());
    if (gl == nullptr || !gl->Listo() || !dc.UsandoOpenGL()) return false;
    if (!modelo3d_leido) {
        modelo3d_leido = true;
        TStringNomFitx nombre;
        Nombre_Modelo3D(nombre);
        auto modelo = std::make_unique<TObjeto3D>();
        DString error;
        if (modelo->Lee(nombre, error)) {
            modelo3d = std::move(modelo);
        } else {
            DString texto("3D model not read: ");
            texto << nombre.c_str() << ": " << error.c_str();
            Warning_Orvandal(kWarningModelo3D, texto.c_str(), 1);
            RegistraComun(texto.c_str(), true);
        }
    }
    if (!modelo3d) return false;
    const vector3D posicion(proyectada[0], proyectada[1], proyectada[2]);
    if ((dc.camera - posicion).Length() < kCamaraMinima3D) return true;

    const float factor = dc.GetResolutionFactor() > 0.0f ? dc.GetResolutionFactor() : 1.0f;
    const float z = float(Config().Z_Proportion);
    const float vertical = z > 0.0f ? 1.0f / z : 1.0f;
    const float inclinacion =
        std::isfinite(gps.instrumentos[TDatosGPSActual::kValor14]) ? gps.instrumentos[TDatosGPSActual::kValor14] : 0.0f;
    // The model stands on the screen point in a pixel space turned to y up (the model's x points east,
    // its y north, its z up towards the viewer); its own depth is cleared so that it hides only itself.
    const TFuncionesOpenGL* t = gl->Tabla();
    t->glClear(GL_DEPTH_BUFFER_BIT);
    t->glMatrixMode(GL_PROJECTION);
    t->glPushMatrix();
    t->glScalef(1.0f, 1.0f, 1.0f / kProfundidad3D);
    t->glMatrixMode(GL_MODELVIEW);
    t->glPushMatrix();
    t->glTranslatef(float(punto_pantalla.x), float(punto_pantalla.y), 0.0f);
    t->glScalef(1.0f, -1.0f, 1.0f);
    gl->SetCullFace(0);
    modelo3d->Draw(vector3D(0, 0, 0), *gl, kMedioPi - rumbo_pantalla_, kPixelsUnidad3D * factor, inclinacion, vertical,
                   0.0f);
    gl->SetDepthTest(false);
    t->glMatrixMode(GL_MODELVIEW);
    t->glPopMatrix();
    t->glMatrixMode(GL_PROJECTION);
    t->glPopMatrix();
    t->glMatrixMode(GL_MODELVIEW);
    if (sin_fix) Pinta_BMP_Extra(dc, kImagenError);
    return true;
}

TRectIG TDatosMovilMovingMap::Pinta_Bitmap(IDCcoord& dc, TDibIG& bmp, float angulo) {
    const TRectIG origen(0, 0, bmp.Width(), bmp.AHeight());
    const double c = std::fabs(std::cos(angulo)), s = std::fabs(std::sin(angulo));
    // The size of the turned picture, scaled by the cursor size and kept within the icon side.
    const float w0 = float(origen.Width() * c + origen.Height() * s);
    const float h0 = float(origen.Width() * s + origen.Height() * c);
    const float tam = float(Config().Cursor_Size) > 0.0f ? float(Config().Cursor_Size) : 1.0f;
    float w = w0 * tam, h = h0 * tam;
    const float lado = float(kLadoIcono) * tam;
    if (w > lado || h > lado) {
        h = h / w * lado;
        w = lado;
    }
    const float factor = dc.GetResolutionFactor() > 0.0f ? dc.GetResolutionFactor() : 1.0f;
    w *= factor;
    h *= factor;
    const float escala = w0 > 0.0f ? w / w0 : 1.0f;
    TAdvStetchDIBitsData datos;
    datos.flags = TAdvStetchDIBitsData::kTransparente;
    TRectIG destino;
    if (std::fabs(angulo) > kGiroMinimo) {
        TMatriz3RodAvd2 m(punto_pantalla, origen, angulo, escala, destino);
        datos.matrix = &m;
        dc.StretchDIBits_Adv(destino, origen, bmp, &datos);
    } else {
        const int iw = std::max(1, int(w)), ih = std::max(1, int(h));
        destino = TRectIG(punto_pantalla.x - iw / 2, punto_pantalla.y - ih / 2, punto_pantalla.x - iw / 2 + iw,
                          punto_pantalla.y - ih / 2 + ih);
        dc.StretchDIBits_Adv(destino, origen, bmp, &datos);
    }
    const int iw = int(w), ih = int(h);
    return TRectIG(punto_pantalla.x - iw / 2, punto_pantalla.y - ih / 2, punto_pantalla.x - iw / 2 + iw,
                   punto_pantalla.y - ih / 2 + ih);
}

void TDatosMovilMovingMap::Pinta_BMP_Extra(IDCcoord& dc, const char* nombre) {
    TDibIG* dib = CacheBMP::GetInternalDib(nombre);
    if (dib == nullptr || dib->Width() <= 0) {
        if (!ErrorExtraRegistrado()) {
            ErrorExtraRegistrado() = true;
            DString linea("Pinta_BMP_Extra file not found: ");
            linea << nombre << " " << CacheBMP::UltimoError().c_str();
            RegistraComun(linea.c_str(), true);
        }
        return;
    }
    const float factor = dc.GetResolutionFactor() > 0.0f ? dc.GetResolutionFactor() : 1.0f;
    const int w = int(float(dib->Width()) * factor), h = int(float(dib->AHeight()) * factor);
    const TRectIG destino(punto_pantalla.x - w / 2, punto_pantalla.y - h / 2, punto_pantalla.x - w / 2 + w,
                          punto_pantalla.y - h / 2 + h);
    TAdvStetchDIBitsData datos;
    datos.flags = TAdvStetchDIBitsData::kTransparente;
    dc.StretchDIBits_Adv(destino, TRectIG(0, 0, dib->Width(), dib->AHeight()), *dib, &datos);
}

void TDatosMovilMovingMap::Pinta_Anillos(IDCcoord& dc, float escala) {
    TConfig& c = Config();
    const float fijo = float(c.Radio_Anillo_Fijo2);
    bool pinta_fijo = true;
    if (int(c.Usar_Anillo_Variable2) != 0) {
        const float paso = float(c.Radio_Anillo_Variable2);
        for (int i = 1; i <= int(c.Numero_Anillos_Variable2); ++i) {
            const float radio = float(i) * paso;
            dc.Circle(punto_pantalla, radio * escala);
            if (std::fabs(radio - fijo) < 1.0f) pinta_fijo = false;
        }
    }
    if (pinta_fijo) Pinta_Anillo_Fijo(dc, escala);
}

void TDatosMovilMovingMap::Pinta_Anillo_Fijo(IDCcoord& dc, float escala) {
    TConfig& c = Config();
    const float fijo = float(c.Radio_Anillo_Fijo2);
    if (fijo >= 1.0f && int(c.Usar_Anillo_Fijo2) != 0) dc.Circle(punto_pantalla, fijo * escala);
}

void TDatosMovilMovingMap::Pinta_Linea_Proa(IDCcoord& dc, float escala) {
    TConfig& c = Config();
    const int modo = int(c.Usar_Linea_Proa2);
    const bool paralelas = int(c.Usar_Paralelas_Proa2) != 0;
    if ((!paralelas && modo == 0) || tipo == kAmigo) return;
    float largo = kLineaProaPorDefecto;
    if (modo == 1)
        largo = float(int(c.Pixels_Linea_Proa));
    else if (modo == 2)
        largo = float(int(c.Distancia_Linea_Proa)) * escala;
    else if (modo == 3)
        largo = float(int(c.Tiempo_Linea_Proa)) * 60.0f * velocidad * escala;
    const float angulo = rumbo + rotacion_;
    const TPointIG fin = Desde(punto_pantalla, angulo, largo);
    if (modo != 0) {
        dc.Line(punto_pantalla, fin);
        dc.ScreenToGeo(fin, fin_linea_proa);
    }
    const float fijo = float(c.Radio_Anillo_Fijo2);
    if (int(c.Usar_Anillo_Fijo2) != 0 && paralelas && fijo > 0.5f && dc.Tipo() != IDCcoord::kTipo3D) {
        const float d = fijo * escala;
        // Perpendicular to the heading, to the right and to the left.
        const int dx = int(std::cos(angulo) * d + 0.5f), dy = int(std::sin(angulo) * d + 0.5f);
        for (int lado : {1, -1}) {
            const TPointIG a(punto_pantalla.x + lado * dx, punto_pantalla.y + lado * dy);
            dc.Line(a, TPointIG(a.x + fin.x - punto_pantalla.x, a.y + fin.y - punto_pantalla.y));
        }
    }
}

void TDatosMovilMovingMap::Pinta_Radio_Giro(IDCcoord& dc, float escala) {
    if (int(Config().Mostrar_Radio_Giro2) == 0 || velocidad <= kVelocidadGiro) return;
    quiere_aceleracion = true;
    if (std::fabs(radio_giro) <= kRadioGiroMinimo) return;
    const float r = std::fabs(radio_giro) * escala;
    if (r >= kRadioGiroMaximo) return;
    const float lado = radio_giro > 0.0f ? 1.0f : -1.0f;
    const float angulo = rumbo + rotacion_ + lado * kMedioPi;
    const TPointIG centro = Desde(punto_pantalla, angulo, r);
    dc.Circle(centro, r);
    dc.Circle(centro, r + 1.0f);
}

void TDatosMovilMovingMap::Pinta_Vectores(IDCcoord& dc) {
    if (!bool(Config().Mostrar_Vectores_Vel_Accel)) return;
    quiere_aceleracion = true;
    const float angulo = rumbo + rotacion_;
    if (velocidad > kVelocidadFlecha) {
        dc.SetPen(kCianClaro, kPlumaFlecha, 0);
        dc.Flecha(punto_pantalla, Desde(punto_pantalla, angulo, velocidad * kPixelsVelocidad), kCabezaFlecha, 0, false,
                  0, 0, kMedioAnguloCabeza);
    }
    dc.SetPen(kRojoClaro, kPlumaFlecha, 0);
    const float a = aceleracion_longitudinal;
    if (std::fabs(a) > kAceleracionMinima && std::fabs(a) < kAceleracionMaximaMobilePaint)
        dc.Flecha(punto_pantalla, Desde(punto_pantalla, angulo, a * kPixelsAceleracion), kCabezaFlecha, 0, false, 0, 0,
                  kMedioAnguloCabeza);
    const float l = aceleracion_lateral;
    if (std::fabs(l) > kAceleracionMinima)
        dc.Flecha(punto_pantalla, Desde(punto_pantalla, angulo + kMedioPi, l * kPixelsAceleracion), kCabezaFlecha, 0,
                  false, 0, 0, kMedioAnguloCabeza);
}

void TDatosMovilMovingMap::Pinta_Linea_Elastica(IDCcoord& dc) {
    if (bool(Config().Elastic_Line)) dc.Line(punto_pantalla, ancla_elastica);
}

// ---- Icons -------------------------------------------------------------------------------------------

void TDatosMovilMovingMap::Nombre_Icono(DString& nombre) const {
    if (!icono.IsEmpty() && !identificador.IsEmpty()) {
        nombre = icono;
        return;
    }
    TConfig& c = Config();
    nombre = tipo == kReplay ? c.Nom_Bitmap_MovingMapAnim3.d_str() : c.Nom_Bitmap_MovingMap3.d_str();
    if (nombre.IsEmpty()) nombre = kIconoPorDefecto;
}

void TDatosMovilMovingMap::Nombre_Modelo3D(TStringNomFitx& nombre) const {
    TConfig& c = Config();
    DString n = tipo == kReplay ? c.Nom_3DIcon_MovingMap_Anim.d_str() : c.Nom_3DIcon_MovingMap.d_str();
    nombre = TStringNomFitx(n.c_str());
    if (!nombre.Path_Absoluto()) TCarpetasConocidas::Set_Path_ExeD(nombre, "");
}

namespace {

// The icon of a name: a name that is not a path is a member of the position-icon pack of the program's
// symbols folder, with "bmp" when it has no extension.
TDibIG* CargaIconoMovil(const DString& nombre, DString& ruta) {
    TStringNomFitx f(nombre.c_str());
    f.Anyade_Ext_sinohay("bmp");
    if (!f.Path_Absoluto()) {
        TStringNomFitx pack(Config().dir_icons_movingmap_3.d_str().c_str());
        if (pack.strlen() == 0) pack = TStringNomFitx("movingmap.zip");
        TCarpetasConocidas::Set_Path_ExeD(pack, CacheBMP::kCarpetaSimbolos);
        std::string r = pack.c_str();
        r += "!/";
        r += f.nom_fitx_ext();
        f = TStringNomFitx(r.c_str());
    }
    ruta = f.c_str();
    return CacheBMP::Carga_DIB_nomfitx(f, false, false);
}

} // namespace

void TDatosMovilMovingMap::Carga_Icono() {
    icono_cargado = "";
    icono_bmp = nullptr;
    icono_rotable = true;
    DString nombre;
    Nombre_Icono(nombre);
    icono_cargado = nombre;
    DString ruta;
    if ((icono_bmp = CargaIconoMovil(nombre, ruta)) != nullptr) return;
    DString texto("Moving map icon not found: ");
    texto << ruta.c_str();
    TConfig& c = Config();
    DString defecto = tipo == kReplay ? c.Nom_Bitmap_MovingMapAnim3.d_str() : c.Nom_Bitmap_MovingMap3.d_str();
    if (defecto.IsEmpty()) defecto = kIconoPorDefecto;
    if (defecto.Strcmp(nombre.c_str()) != 0 && (icono_bmp = CargaIconoMovil(defecto, ruta)) != nullptr) return;
    Warning_Orvandal(kWarningIcono, texto.c_str(), 1);
}

TDibIG* TDatosMovilMovingMap::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = -1;
    DString nombre;
    Nombre_Icono(nombre);
    if (nombre.Strcmp(icono_cargado.c_str()) != 0) Carga_Icono();
    fichero = TStringNomFitx(icono_cargado.c_str());
    return icono_bmp;
}
