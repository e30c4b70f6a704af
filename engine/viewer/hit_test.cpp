// The viewer's hit test (viewer.h): what lies under a screen point of the map, searched in a fixed
// order (routes while editing them, waypoints, routes, track points, map outlines, the map in use, the
// relief), the first find ending the search. Screen distances are pixels of the map view context.
// User-interface thread only.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "model/dataset/data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/track_point_access.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

// A map outline counts as hit closer than this many pixels.
constexpr float kRadioMarcoMapa = 4.0f;

int64_t Par(int bajo, int alto) {
    return int64_t((uint64_t(uint32_t(alto)) << 32) | uint64_t(uint32_t(bajo)));
}

// Distance in pixels from p to the segment a-b.
double DistanciaSegmento(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The nearest point of the shown tracks to the screen point: the track, the point index and its
// distance in pixels; apart, the nearest segment: its track, the index of its end point and its distance.
// Distances -1 when none.
struct TPuntoTrackProximo {
    TElementoGPS* track = nullptr;
    int indice = -1;
    double distancia = -1.0;
    TElementoGPS* track_tramo = nullptr;
    int fin_tramo = -1;
    double distancia_tramo = -1.0;
};

// Points are looked at in blocks of this many: a block whose box lies away from the tap is not projected.
constexpr int kPuntosBloqueHitTest = 256;

// A box of positions (fixed-point words) that holds every position shown within radio pixels of the
// screen point, with room to spare. False when the view cannot tell it cheaply: perspective and 3D views
// (where a point's altitude moves it on screen) and screen points off the map; every point is then looked at.
struct TCajaHitTest {
    int64_t lon0, lat0, lon1, lat1;
    bool Toca(const TCajaHitTest& o) const {
        return lon0 <= o.lon1 && o.lon0 <= lon1 && lat0 <= o.lat1 && o.lat0 <= lat1;
    }
};

bool Caja_Entorno_Pantalla(IDC_Orvandal& dc, const TPointIG& p, double radio, TCajaHitTest& caja) {
    if (dc.mode != 0 || dc.W.projective || dc.painting3D != 0 || !(radio >= 0.0)) return false;
    // The square of twice the radius around the point, widened by half its size each way: the screen
    // to ground mapping is near linear over a few tens of pixels.
    const double r = 2.0 * radio + 2.0;
    bool primero = true;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
            TPuntoCoord g;
            if (!dc.ScreenToGeoD(p.x + i * r, p.y + j * r, g)) return false;
            if (primero || g.lon < caja.lon0) caja.lon0 = g.lon;
            if (primero || g.lon > caja.lon1) caja.lon1 = g.lon;
            if (primero || g.lat < caja.lat0) caja.lat0 = g.lat;
            if (primero || g.lat > caja.lat1) caja.lat1 = g.lat;
            primero = false;
        }
    const int64_t mlon = (caja.lon1 - caja.lon0) / 2 + 1, mlat = (caja.lat1 - caja.lat0) / 2 + 1;
    caja.lon0 -= mlon;
    caja.lon1 += mlon;
    caja.lat0 -= mlat;
    caja.lat1 += mlat;
    return true;
}

TPuntoTrackProximo Localiza_Punto_Track_Proximo(TDatos_Orvandal& datos, IDC_Orvandal& dc, const TPointIG& p,
                                                double radio) {
    TPuntoTrackProximo r;
    TVectorElementosGPS tracks;
    datos.CollectTracks(tracks);
    TCajaHitTest entorno{};
    const bool con_caja = Caja_Entorno_Pantalla(dc, p, radio, entorno);
    for (int t = 0; t < tracks.Count(); ++t) {
        auto* acceso = dynamic_cast<TAccesoPuntosTrack*>(tracks[t]);
        if (!acceso || !tracks[t]->IsVisible()) continue;
        const int n = acceso->NumPuntosTrack();
        double ax = 0.0, ay = 0.0;
        bool hay_anterior = false;
        auto mira = [&](int i, bool solo_anterior) {
            const TPuntoCoord* c = acceso->CoordPuntoTrack(i);
            double x, y;
            if (!c || !dc.GeoToScreenReal(*c, x, y)) {
                hay_anterior = false;
                return;
            }
            if (!solo_anterior) {
                const double d = std::hypot(x - p.x, y - p.y);
                if (r.distancia < 0.0 || d < r.distancia) {
                    r.distancia = d;
                    r.indice = i;
                    r.track = tracks[t];
                }
                if (hay_anterior) {
                    const double ds = DistanciaSegmento(p.x, p.y, ax, ay, x, y);
                    if (r.distancia_tramo < 0.0 || ds < r.distancia_tramo) {
                        r.distancia_tramo = ds;
                        r.fin_tramo = i;
                        r.track_tramo = tracks[t];
                    }
                }
            }
            ax = x;
            ay = y;
            hay_anterior = true;
        };
        for (int inicio = 0; inicio < n; inicio += kPuntosBloqueHitTest) {
            const int fin = std::min(n, inicio + kPuntosBloqueHitTest);
            if (con_caja) {
                // The block's box takes the point before it too, so that the segment joining the two
                // blocks lies in it.
                TCajaHitTest bloque{};
                bool alguno = false;
                for (int i = inicio > 0 ? inicio - 1 : 0; i < fin; ++i) {
                    const TPuntoCoord* c = acceso->CoordPuntoTrack(i);
                    if (!c || !c->Rellenado()) continue;
                    if (!alguno || c->lon < bloque.lon0) bloque.lon0 = c->lon;
                    if (!alguno || c->lon > bloque.lon1) bloque.lon1 = c->lon;
                    if (!alguno || c->lat < bloque.lat0) bloque.lat0 = c->lat;
                    if (!alguno || c->lat > bloque.lat1) bloque.lat1 = c->lat;
                    alguno = true;
                }
                if (!alguno || !bloque.Toca(entorno)) {
                    // Nothing of the block can be within the radius: the next block starts afresh.
                    hay_anterior = false;
                    continue;
                }
                if (inicio > 0 && !hay_anterior) mira(inicio - 1, true);
            }
            for (int i = inicio; i < fin; ++i)
                mira(i, false);
        }
    }
    return r;
}

} // namespace

float TVisor_Orvandal_Comun::RadioSeleccion() {
    // Computed from "UIWindowsScale" when the data set is built.
    return Config().tolerancia_seleccion.load();
}

TElementoGPS* TVisor_Orvandal_Comun::Busca_Elemento_Punto(const TPointIG& punto, int64_t& subindice, bool toque) {
    const auto inicio = std::chrono::steady_clock::now();
    TElementoGPS* e = Busca_Elemento_Punto_Duvari(punto, subindice, toque);
    duracion_hit_test_us_ =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio).count();
    return e;
}

TElementoGPS* TVisor_Orvandal_Comun::Busca_Elemento_Punto_Duvari(const TPointIG& punto, int64_t& subindice,
                                                                 bool toque) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!datos_ || !dc) return nullptr;
    TPuntoCoord lugar;
    if (!GetAltitudeAtScreenPoint(punto, lugar) || !lugar.En_Rango()) return nullptr;
    const float radio = RadioSeleccion();
    TDatos_Orvandal& datos = *datos_;

    auto busca_ruta = [&](int& indice_punto, int& indice_tramo) -> TElementoGPS* {
        float mejor = -1.0f;
        indice_punto = indice_tramo = -1;
        TElementoGPS* ruta = datos.Busca_Punto_Ruta(lugar, mejor, indice_punto, punto, indice_tramo, *dc);
        return ruta && mejor >= 0.0f && mejor < radio ? ruta : nullptr;
    };

    if (EstadoWinMapa() == kEstadoEdicionRutas) {
        int ip, it;
        if (TElementoGPS* ruta = busca_ruta(ip, it)) {
            if (int64_t(ip) != subindice) SetObjetoSenyalado(nullptr, -1, -1);
            subindice = ip >= 0 ? ip : -1 - it;
            return ruta;
        }
    }
    const bool solo_mapas = toque && !Config().OnClickPlayAttached;
    if (!solo_mapas) {
        float mejor = -1.0f;
        // Tracks and routes are point lists too: their points are found below, as points of theirs.
        if (TElementoGPS* b = datos.Busca_Baliza(punto, lugar, mejor, *dc)) {
            TElementoGPS* lista = b->GetPadre();
            const bool de_track = lista && (lista->Tipo_Obj() == OBJ_TRACK || lista->Tipo_Obj() == OBJ_RUTA);
            if (!de_track && mejor < radio) return b;
        }
        if (!toque && EstadoWinMapa() != kEstadoEdicionRutas) {
            int ip, it;
            if (TElementoGPS* ruta = busca_ruta(ip, it)) {
                // A hit route point reports leg -1, which gives sub-index 0.
                subindice = -1 - it;
                return ruta;
            }
        }
        const TPuntoTrackProximo t = Localiza_Punto_Track_Proximo(datos, *dc, punto, radio);
        if (t.track && t.distancia >= 0.0 && t.distancia < radio) {
            subindice = t.indice;
            return t.track;
        }
        // The segment's own track, which need not be the one of the nearest point.
        if (t.track_tramo && t.distancia_tramo >= 0.0 && t.distancia_tramo < radio && t.fin_tramo >= 0) {
            subindice = t.fin_tramo;
            return t.track_tramo;
        }
        if (!toque) {
            float d = -1.0f;
            int indice = -1;
            datos.Busca_Marco_Mapa(punto, d, indice, *dc);
            if (indice >= 0 && d >= 0.0f && d < kRadioMarcoMapa && datos.Mapas().indice) {
                TVectorElementosGPS entradas;
                datos.Mapas().indice->ObtenHijos_Adv(entradas, nullptr);
                if (entradas.Existe(indice)) return entradas[indice];
            }
        }
    }
    // The map in use under the point: the first loaded map whose extent holds it.
    TCjtoChartsBase& mapas = datos.Mapas();
    if (!mapas.SinMapas())
        for (int i = 0; i < mapas.NumMapas(); ++i) {
            TElementoGPS* m = mapas.Mapa(i);
            TRectCoord r;
            if (m && m->Incre_Extremos(r) && r.Contiene(lugar)) {
                subindice = Par(-1, -1);
                return m;
            }
        }
    int indice = -1;
    if (datos.RelieveEnPunto(lugar, true, indice) >= 0) return datos.Relieves().Relieve(indice);
    return nullptr;
}
