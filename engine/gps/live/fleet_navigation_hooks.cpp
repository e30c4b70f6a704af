// The fleet's answers to the viewer's navigation commands (viewer/navigation_targets.h): steps along the
// navigated element, the forced road recalculation, the repeated announcement and the track-log mode of a
// mobile. gps_hooks.cpp registers one at start. User-interface thread.
#include "gps/live/fleet_navigation_hooks.h"

#include <cmath>

#include "gps/live/fleet.h"
#include "gps/live/friend_replay_mobiles.h"
#include "gps/live/mobile.h"

namespace {

TDatosMovilMovingMap* MovilDe(TElementoGPS* movil) {
    return dynamic_cast<TDatosMovilMovingMap*>(movil);
}

} // namespace

bool TNavegacionMovilesFlota::Navegando(TElementoGPS* movil) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    return m != nullptr && m->Navegando();
}

bool TNavegacionMovilesFlota::PuedeSaltar(TElementoGPS* movil, int paso) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    if (m == nullptr || paso == 0) return false;
    return paso > 0 ? m->Puede_Siguiente() : m->Puede_Anterior();
}

TElementoGPS* TNavegacionMovilesFlota::Salta(TElementoGPS* movil, int paso, int& indice) {
    TDatosMovilMovingMap* m = MovilDe(movil);
    indice = -1;
    if (m == nullptr) return nullptr;
    m->Salta_Destino(paso);
    if (m->objetivo == nullptr) return nullptr;
    // The position parameter lies between the point passed and the point headed for.
    indice = int(std::floor(m->parametro_posicion)) + 1;
    return m->objetivo;
}

void TNavegacionMovilesFlota::FuerzaRecalculo(TElementoGPS* movil) {
    // A negative off-route count makes the live routing recalculate at the next fix.
    if (TDatosMovilMovingMap* m = MovilDe(movil)) m->fuera_ruta = -1;
}

void TNavegacionMovilesFlota::RepiteAviso(TElementoGPS* movil) {
    if (TDatosMovilMovingMap* m = MovilDe(movil)) m->Repite_Aviso(true);
}

void TNavegacionMovilesFlota::CambiaModoGrabacion(TElementoGPS* movil, int modo) {
    if (TDatosMovilMovingMap* m = MovilDe(movil)) m->Cambia_Modo_Grabacion(modo);
}

bool TNavegacionMovilesFlota::UltimaPosicion(TElementoGPS* movil, TPuntoCoord& punto) const {
    TDatosMovilMovingMap* m = MovilDe(movil);
    if (m == nullptr) return false;
    TPuntoCoord p;
    m->Ultima_Posicion(p, 0, false, false);
    if (!p.Rellenado()) return false;
    punto = p;
    return true;
}

bool TNavegacionMovilesFlota::TieneFix(TElementoGPS* movil) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    return m != nullptr && m->Tiene_Posicion();
}

TElementoGPS* TNavegacionMovilesFlota::MovilDeAmigo(const TControlFlotaBase& flota, const TElementoGPS* amigo) const {
    if (amigo == nullptr) return nullptr;
    for (int i = 0;; ++i) {
        TElementoGPS* e = flota.MovilEnIndice(i);
        if (e == nullptr) return nullptr;
        auto* f = dynamic_cast<TDatosMovilMovingMapFriend*>(e);
        if (f != nullptr && f->Amigo() == amigo) return f;
    }
}

TElementoGPS* TNavegacionMovilesFlota::ElementoNavegado(TElementoGPS* movil) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    return m != nullptr ? m->objetivo : nullptr;
}

TBaliza* TNavegacionMovilesFlota::BalizaDestino(TElementoGPS* movil) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    return m != nullptr ? m->baliza_objetivo : nullptr;
}

bool TNavegacionMovilesFlota::PosicionEnElemento(TElementoGPS* movil, float& indice, float& recorrido) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    if (m == nullptr || m->objetivo == nullptr) return false;
    indice = m->parametro_posicion;
    recorrido = m->distancia_recorrida;
    return true;
}

int TNavegacionMovilesFlota::IndiceDestino(TElementoGPS* movil) const {
    const TDatosMovilMovingMap* m = MovilDe(movil);
    if (m == nullptr || m->objetivo == nullptr) return -1;
    // The position parameter lies between the point passed and the point headed for.
    return int(std::floor(m->parametro_posicion)) + 1;
}
