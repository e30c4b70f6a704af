// The small drawing aids of the track painter (track_drawing.cpp): the recording track's rules, point
// markers, direction arrows, start and end circles, the marks of a range and the reset of the points'
// screen positions. Drawing thread, under the track's read block that the painter holds.
#include <algorithm>
#include <cmath>

#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "graphics/symbol_cache.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint_drawing.h"

namespace {

const TColorIG kNegroTrackPaintingAids(0u);
// Values of "Modo_Pintar_Track_MovingMap": the tail only (1, 2) and nothing at all (3).
constexpr int kModoCola1 = 1;
constexpr int kModoCola2 = 2;
constexpr int kModoOculto = 3;
// A delayed replay shorter than this is no delay.
constexpr double kRetardoMinimo = 0.5;
// Beyond this many points no point symbol is drawn, only squares.
constexpr int kMarcadoresMaximos = 9999;
constexpr int kMitadCuadrado = 3;
// Arrows: spacing per metre of track and zoom, sizes per pixel of line width and their minimums, the
// smallest spacing on screen, the head's half angle (radians) and the speed window.
constexpr double kFlechasPorMetro = 0.005;
constexpr int kLargoFlecha = 15;
constexpr int kAnchoFlecha = 9;
constexpr int kEspacioMinimo = 200;
constexpr int kEspacioUmbral = 197;
constexpr float kSemiAngulo = 0.25f;
constexpr int kVentanaVelocidad = 2;

// The point's screen position through the view; false when it cannot be converted.
bool Pantalla(IDCcoord& dc, const TPuntVol& p, TPointIG& out) {
    return dc.cvar(vector3D(double(p.x), double(p.y), double(p.punto.altitude)), out);
}

} // namespace

bool TTrack::Parametros_Grabacion(TParamsPintaTrack& params) {
    if (EsTrackLog()) {
        const int modo = Config().Modo_Pintar_Track_MovingMap;
        if (modo == kModoOculto) return false;
        TTempsUTC ahora;
        ahora.Set_Ahora();
        const double t = ahora.Segs1970();
        if (modo == kModoCola1 || modo == kModoCola2) {
            const int desde = Indice_Por_Tiempo(t - double(float(Config().Tiempo_Cola_Track_Movingmap)), true);
            params.primero = std::max(params.primero, float(desde));
        }
        const double retardo = TDifTemps(Config().Animacion_Retardada).Segundos();
        if (retardo > kRetardoMinimo) {
            const float hasta = Indice_Fraccional_Por_Tiempo(t - retardo, true);
            params.ultimo = params.ultimo >= 0.0f ? std::min(params.ultimo, hasta) : hasta;
        }
    }
    if ((EsTrackLog() || pintado_como_grabacion == 1) && params.ancho_metros < 0.0f)
        params.ancho_metros = Config().Espesor_m_Track_MovingMap;
    return true;
}

void TTrack::Pinta_Marcadores(IDCcoord& dc, const TPointIG* puntos, int n, const uint8_t* seleccion,
                              const TColorIG* colores) {
    if (!puntos || n <= 0) return;
    TDibIG* simbolo = n > kMarcadoresMaximos ? nullptr : CacheBMP::GetPuntTrackDib();
    if (!simbolo && !colores) {
        dc.SetPen(kNegroTrackPaintingAids, 1);
        dc.SetBrush(kNegroTrackPaintingAids);
    }
    for (int k = 0; k < n; ++k) {
        if (seleccion && seleccion[k] == 0) continue;
        const TPointIG& p = puntos[k];
        if (simbolo) {
            PintaIconoEscalado(dc, p, *simbolo, false, 0);
            continue;
        }
        if (colores) {
            TColorIG c = colores[k];
            c.SetAlpha(0);
            dc.SetPen(c, 1);
            dc.SetBrush(c);
        }
        dc.Rectangle(TRectIG(p.x - kMitadCuadrado, p.y - kMitadCuadrado, p.x + kMitadCuadrado, p.y + kMitadCuadrado));
    }
}

void TTrack::Pinta_Flechas(IDCcoord& dc, TColorIG color, int pluma, int primero, int ultimo, int ancho) {
    const int n = NumPuntos();
    if (n < 2) return;
    const float s = dc.screen_scale > 2.0f ? dc.screen_scale / 2.0f : 1.0f;
    const double z = dc.GetScale();
    if (!(z > 0.0)) return;
    float longitud = distancia_2d;
    if (!(longitud > 0.0f)) longitud = puntos_.back().distancia;
    int e = int(double(longitud) * z * kFlechasPorMetro);
    if (e < 1) return;
    const double por_flecha = double(n) / double(e);
    const int paso = std::max(1, int(std::sqrt(std::max(por_flecha, 1.0))));
    const int largo = int(float(std::max(ancho * kLargoFlecha / 2, kLargoFlecha)) * s);
    const int anchura = int(float(std::max(ancho * kAnchoFlecha / 2, kAnchoFlecha)) * s);
    const double espacio = double(4 * largo < kEspacioUmbral ? std::max(4 * largo, kEspacioMinimo) : 4 * largo) / z;
    const int paso2 = paso * paso;
    int i = paso2 * (std::max(primero, 0) / paso2 + 1);
    if (i >= n) return;
    double t = puntos_[size_t(i)].distancia;
    const float velocidad_minima = Config().MinSpeed_Moving2;
    ultimo = std::min(ultimo, n - 1);
    TColorIG c = color;
    dc.SetPen(c, std::max(pluma, 1));
    c.SetAlpha(0);
    dc.SetBrush(c);
    for (; i < ultimo - 2; ++i) {
        const TPuntVol& p = puntos_[size_t(i)];
        // The spacing first: it reads only this point, the speed reads its neighbours.
        if (!(double(p.distancia) - t > espacio)) continue;
        if (Velocidad_Ventana(i, kVentanaVelocidad) < velocidad_minima) continue;
        TPointIG a, b;
        if (Pantalla(dc, p, a) && Pantalla(dc, puntos_[size_t(i + 1)], b))
            dc.Flecha(a, b, largo, anchura, true, 0, 0, kSemiAngulo);
        t = p.distancia;
    }
}

void TTrack::Pinta_Inicio_Fin(IDCcoord& dc, int a, int b, float c, float d) {
    TColorIG propio = color;
    propio.SetAlpha(0);
    const int indices[2] = {a, b};
    const float tamanyos[2] = {c, d};
    for (int k = 0; k < 2; ++k) {
        const TPuntVol* p = Punto(indices[k]);
        TPointIG q;
        if (!p || !Pantalla(dc, *p, q)) continue;
        dc.SetPen(kNegroTrackPaintingAids, 1);
        dc.SetBrush(kNegroTrackPaintingAids);
        dc.CircleSolid(q, tamanyos[k] / 2.0f * 1.5f + 1.0f);
        dc.SetPen(propio, 1);
        dc.SetBrush(propio);
        dc.CircleSolid(q, tamanyos[k] / 2.0f * 1.2f);
    }
}

void TTrack::Pinta_Marcas(IDCcoord& dc, int primero, int ultimo) {
    const int hasta = std::min(ultimo, NumPuntos() - 1);
    for (int j = std::max(primero, 0); j <= hasta; ++j) {
        TRkBaliza* marca = puntos_[size_t(j)].baliza.get();
        if (!marca) continue;
        marca->SetAtributos(marca->Atributos() | TBaliza::kAtrNombre | TBaliza::kAtrTransparente);
        marca->SetColorTexto(kNegroTrackPaintingAids.col);
        marca->Pinta_Elemento(dc, nullptr, nullptr);
    }
}

void TTrack::Olvida_Pantalla() {
    for (TPuntVol& p : puntos_)
        p.palabras[0] = uint32_t(kFueraPantalla);
}
