// The camera flight of the map view (see camera_flight.h).
//
// Motion: quadratic ease-in-out along the straight projected line, progress p = 2 t^2 for the elapsed
// fraction t up to 1/2 and 1 - 2 (1 - t)^2 after, so the view accelerates evenly, then brakes evenly.
// The scale follows linearly in time, from start to target, or through a middle scale of half the
// distance when the flight is long against the scales. Ticks are GetTickCountAdv milliseconds.
#include "viewer/camera_flight.h"

#include <atomic>
#include <cmath>

#include "base/dstring.h"
#include "base/program_log.h"
#include "base/time_values.h"

namespace {

constexpr float kZoomMinimo = 0.000001f;  // given zooms below this keep the scale
constexpr double kDistanciaMinima = 1.0;  // projected units: nothing closer is flown to
constexpr double kDuracionMinima = 10.0;  // ms: a flight shorter than this (3 pixels) is not started
constexpr float kRumboValido = -0.5f;     // path headings and scale hints above this are given
constexpr double kErrorZoomMaximo = 0.02; // arrival tolerances
constexpr double kErrorPixelesMaximo = 5.0;

std::atomic<int> gWarningsLlegada{0};

// Bearing from a to b on the projected plane, clockwise from north (+y).
float RumboEntre(const vector3D& a, const vector3D& b) {
    return float(std::atan2(b.x - a.x, b.y - a.y));
}

} // namespace

float InterpolaLineal(float desde, float hasta, float transcurrido, float intervalo) {
    if (intervalo == 0.0f) return hasta;
    return ((intervalo - transcurrido) * desde + hasta * transcurrido) / intervalo;
}

TTransicionador3D::TTransicionador3D() : TElementoGPS(OBJ_NINGUNO, nullptr) {}

void TTransicionador3D::ReiniciaAvisosLlegada() {
    gWarningsLlegada = 0;
}

bool TTransicionador3D::Inicia(TVistaTransicion3D& vista, TElementoGPS* camino, const TPuntoCoord& destino, int32_t ms,
                               float zoom, float rumboDado) {
    TPuntoCoord centro;
    vista.GetCentro(centro);
    if (!centro.Rellenado() || !centro.En_Rango()) return false;
    vector3D a, b;
    if (!vista.Proyecta(centro, a) || !vista.Proyecta(destino, b)) return false;
    const double d = vector3D::Distance(a, b);
    if (!(d >= kDistanciaMinima)) return false;

    double pantalla = kPixelesSinPantalla;
    TPointIG sa, sb;
    if (vista.GeoToScreen(centro, sa) && vista.GeoToScreen(destino, sb)) {
        const double dx = double(sb.x) - sa.x, dy = double(sb.y) - sa.y;
        pantalla = std::sqrt(dx * dx + dy * dy);
    }
    double automatica = pantalla * kMsPorPixel;
    if (automatica < kDuracionMinima) return false;
    if (automatica > kDuracionMaxima) automatica = kDuracionMaxima;
    if (ms < 1) ms = int32_t(automatica);

    const double T = ms * 0.001;
    duracion = ms;
    distancia = float(d);
    mitadDistancia = float(d * 0.5);
    const uint32_t ahora = GetTickCountAdv();
    tickInicio = ahora;
    tickFin = ahora + uint32_t(ms);
    activo = true;
    tickUltimoPaso = tickMarca = ahora;

    coordDestino = destino;
    coordActual = centro;
    posInicio = posActual = a;
    posDestino = b;
    velocidad = 0.0f;
    aceleracion = float(4.0 * d / (T * T));
    rumboRecta = RumboEntre(a, b);
    rumbo = rumboDado;

    escalaInicio = escalaDestino = vista.GetEscala();
    modoZoom = 0;
    zoomDestino = zoomActual = zoom;
    if (double(zoom) >= kZoomMinimo) {
        modoZoom = 1;
        escalaDestino = vista.ZoomAEscala(zoom);
    }
    if ((escalaDestino + escalaInicio) * 0.5f < mitadDistancia) {
        modoZoom = 3;
        escalaMedia = mitadDistancia;
    }

    vista.SetCambioVista(ahora);
    recorrido = camino;
    if (!camino) vistaPreferida = 0;
    coordInicioRef = centro;
    coordDestinoRef = destino;
    inclinacion = vista.GetInclinacion();
    return true;
}

bool TTransicionador3D::IniciaRecorrido(TVistaTransicion3D& vista, TElementoGPS* camino, int32_t ms) {
    if (!camino) return false;
    vistaPreferida = 2;
    TPuntoCoord destino;
    float rumboCamino = -1.0f, pista = -1.0f, zoom = -1.0f;
    bool bandera = false;
    EPreferedPosView pv = EPreferedPosView(2);
    const int t = ms < 100 ? kTiempoRecorridoDefecto : ms;
    if (!camino->GetCoordsView(2, destino, rumboCamino, bandera, pista, pv, t, zoom)) return false;
    if (pista > kRumboValido && zoom < 0) zoom = vista.ZoomDeEscala(pista);
    return Inicia(vista, camino, destino, ms, zoom, rumboCamino);
}

int TTransicionador3D::Avanza(TVistaTransicion3D& vista) {
    if (!activo || !vista.TieneProyeccion()) return 0;
    const uint32_t ahora = GetTickCountAdv();
    int32_t queda = int32_t(tickFin - ahora);
    const bool terminando = queda < 1;
    if (terminando) queda = 0;

    float rumboCamino = -1.0f, zoomCamino = -1.0f;
    if (recorrido && !terminando) {
        // A path that cannot tell where it is for a moment (a receiver silent between two fixes) is flown on
        // to where it last was: the flight neither stops half-way nor waits for the path.
        TPuntoCoord p;
        bool bandera = false;
        float segundo = -1.0f, rumbo = -1.0f, zoom = -1.0f;
        EPreferedPosView pv = EPreferedPosView(2);
        vector3D v;
        if (recorrido->GetCoordsView(2, p, rumbo, bandera, segundo, pv, queda, zoom) && vista.Proyecta(p, v)) {
            coordDestino = p;
            posDestino = v;
            rumboCamino = rumbo;
            zoomCamino = zoom;
        }
    }

    if (terminando) {
        activo = false;
        const TPuntoCoord anterior = coordActual;
        posActual = posDestino;
        vista.Desproyecta(posDestino, coordActual);
        if (zoomCamino > 0) {
            zoomActual = zoomCamino;
        } else if (modoZoom != 0 && !(double(zoomDestino) >= kZoomMinimo)) {
            // A flight that kept the scale but zoomed out on the way ends at the scale it kept.
            zoomActual = vista.EscalaAZoom(escalaDestino);
        }
        TPointIG a(0, 0), b(0, 0);
        double dx = 0.0, dy = 0.0;
        if (vista.GeoToScreen(coordDestino, a) && vista.GeoToScreen(anterior, b)) {
            dx = double(a.x) - b.x;
            dy = double(a.y) - b.y;
        }
        // Without a target zoom there is no zoom to miss.
        const double errZoom = zoomDestino > 0 ? std::fabs(zoomActual - zoomDestino) / zoomDestino : 0.0;
        if (errZoom > kErrorZoomMaximo || std::sqrt(dx * dx + dy * dy) > kErrorPixelesMaximo) {
            if (gWarningsLlegada.fetch_add(1) < kMaxWarningsLlegada) {
                DString texto("Transicionador: dif=");
                texto << int(dx) << "," << int(dy) << "  zErr=" << float(errZoom * 100) << "%";
                // Logged, not shown: the flight snaps onto its target below, nothing is lost.
                Warning_Orvandal(kWarningLlegada, texto.c_str(), 1);
            }
            zoomActual = zoomDestino;
            coordActual = coordDestino;
        }
        return 2;
    }

    const double f = double(queda) / duracion;
    const double e = f < 0.5 ? 2 * f * f : 1 - 2 * (1 - f) * (1 - f);
    const double p = 1 - e;
    const bool segundaMitad = p > 0.5;

    const double rumboLinea = RumboEntre(posInicio, posDestino);
    const double D = vector3D::Distance(posInicio, posDestino);
    posActual = vector3D(posInicio.x + D * p * std::sin(rumboLinea), posInicio.y + D * p * std::cos(rumboLinea),
                         posInicio.z + (posDestino.z - posInicio.z) * p);
    vista.Desproyecta(posActual, coordActual);
    tickUltimoPaso = ahora;
    if (rumboCamino > kRumboValido) rumbo = rumboCamino;

    if (modoZoom == 0) return 1;
    float transcurrido = float(duracion - queda);
    float desde = escalaInicio, hasta = escalaDestino, intervalo = float(duracion);
    if (modoZoom & 2) {
        const int32_t mitad = duracion / 2;
        intervalo = float(mitad);
        if (segundaMitad) {
            transcurrido -= float(mitad);
            desde = escalaMedia;
        } else {
            hasta = escalaMedia;
        }
    }
    zoomActual = vista.EscalaAZoom(InterpolaLineal(desde, hasta, transcurrido, intervalo));
    return 1;
}

bool TTransicionador3D::GetCoordsView(int, TPuntoCoord& centro, float& rumboOut, bool& bandera, float& segundo,
                                      EPreferedPosView& vista, int, float& zoom) {
    centro = coordActual;
    rumboOut = rumbo;
    bandera = false;
    segundo = -1.0f;
    vista = EPreferedPosView(vistaPreferida);
    if (modoZoom != 0) zoom = zoomActual;
    return activo;
}
