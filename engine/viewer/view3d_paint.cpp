// The paint's view operations of the device viewer (background, sky band, visible ground, the 3D camera's
// refresh) and the common viewer's drawing of the data set's tracks and routes in their styles for a
// paint. User-interface thread only.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/dataset/data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/elements/element_block.h"
#include "model/elements/element_selection.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "viewer/replay_mobiles.h"
#include "viewer/viewer.h"

namespace {

// "Play"/"Modo_Animacion": the replay draws the replayed track itself, the other tracks are not drawn.
constexpr int kModoAnimacionSoloReplayView3d = 1;
// The near and far planes count as moved past these distances (metres).
constexpr float kCambioCercaView3d = 0.1f;
constexpr float kCambioLejosView3d = 1.0f;

} // namespace

// ---- Common viewer: tracks and routes -----------------------------------------------------------------

uint32_t TVisor_Orvandal_Comun::Flags_Estilo_Track(const TElementoGPS* track, const TElementoGPS* editado) const {
    if (track == nullptr) return 0;
    uint32_t flags = 0;
    const bool actual = track == ObjetoSeleccionado();
    if (track == editado)
        flags = kEstiloTrackEditado;
    else if (actual)
        flags = kEstiloTrackActual;
    if (track == ObjetoSenyalado()) flags |= kEstiloTrackSenyalado;
    if (actual && EstadoWinMapa() == kEstadoEdicionPuntos) flags |= kEstiloTrackEstado22;
    if (TDatos_Orvandal* datos = Datos()) {
        const TEnlaceMovilesReplay& enlace = EnlaceMovilesReplay();
        TElementoGPS* movil = datos->Flota().MovilActual();
        if (movil != nullptr && enlace.elemento_navegado != nullptr && enlace.elemento_navegado(movil) == track)
            flags |= kEstiloTrackNavegado;
    }
    return flags;
}

int TVisor_Orvandal_Comun::Prepara_Pinta_Tracks(IDCcoord& dc, TElementoGPS* editado, int bandera) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return 0;
    if (datos->replay.elemento != nullptr && int(Config().Modo_Animacion) == kModoAnimacionSoloReplayView3d) return 0;
    TListaFicheros& tracks = datos->Tracks();
    // While the tracks are coloured by a field, a track loaded since has no colour scale yet: the scale is
    // fitted again to all tracks and handed to each.
    if (int(Config().Colorear) != -1) {
        bool sin_escala = false;
        for (int i = 0; i < tracks.Count() && !sin_escala; ++i)
            if (auto* track = dynamic_cast<TTrack*>(tracks[i])) sin_escala = track->rampa_color != &RampaTracks();
        if (sin_escala) Aplica_Colores_Tracks();
    }
    int n = 0;
    for (int i = 0; i < tracks.Count(); ++i) {
        auto* track = dynamic_cast<TTrack*>(tracks[i]);
        if (track == nullptr) continue;
        if (!Pinta_Track_Visible(track)) {
            // Its screen positions no longer say where it was drawn: a hit test must not find it there.
            TThreadBlockElem bloque(track, false, "Prepara_Pinta_Tracks");
            track->Olvida_Pantalla();
            continue;
        }
        TTrack::TParamsPintaTrack estilo;
        TTrack::Inicia_Parametros_Pintado(estilo);
        estilo.antialias = dc.antialias_lineas ? 1 : 0;
        estilo.alfa = 255;
        estilo.libre1 = uint8_t(bandera);
        estilo.flags = Flags_Estilo_Track(track, editado);
        if ((estilo.flags & kEstiloTrackActual) == kEstiloTrackActual && SubSeleccionado() >= 0 &&
            SubSeleccionado() < track->NumPuntos())
            estilo.rango_primero = int32_t(SubSeleccionado());
        if ((estilo.flags & kEstiloTrackSenyalado) != 0) estilo.punto_marcado = SubSenyalado(0);
        track->Pinta(dc, estilo);
        ++n;
    }
    return n;
}

void TVisor_Orvandal_Comun::Pinta_Rutas(IDCcoord& dc) {
    TDatos_Orvandal* datos = Datos();
    if (datos == nullptr) return;
    TListaFicheros& rutas = datos->Rutas();
    for (int i = 0; i < rutas.Count(); ++i) {
        TElementoGPS* ruta = rutas[i];
        if (ruta == nullptr) continue;
        TTElementoGPS_Sels sels;
        if (ruta == ObjetoSeleccionado()) sels.flags |= TTElementoGPS_Sels::kSeleccionado;
        if (ruta == ObjetoSenyalado()) sels.flags |= TTElementoGPS_Sels::kSeleccion2;
        TThreadBlockElem bloque(ruta, false, "TVisor_Orvandal_Comun::Pinta_Rutas");
        ruta->Pinta_Elemento(dc, nullptr, &sels);
    }
}

// ---- Device viewer: the paint's view operations -------------------------------------------------------

void TVisor_OrvandalDuvari::BorraFondo() {
    IDC_RazudiRAZ& dc = *contexto_;
    TColorIG fondo;
    Config().MapBackgroundColor(fondo);
    dc.SetBrush(fondo);
    dc.SetPen(fondo, 1);
    dc.Rectangle(dc.GetDrawRect());
}

void TVisor_OrvandalDuvari::PintaCielo() {
    IDC_RazudiRAZ& dc = *contexto_;
    if (dc.mode == 0) return;
    fondo3D_.PintaFondo3D(dc);
}

bool TVisor_OrvandalDuvari::ActualizaSueloVisible() {
    IDC_RazudiRAZ& dc = *contexto_;
    const bool suelo = dc.UpdateVisibleGround();
    dc.UpdateContentRect();
    TDatos_Orvandal* datos = Datos();
    if (!suelo || dc.mode != 2 || datos == nullptr || datos->Relieves().NumRelieves() < 1) return suelo;
    if (!dc.visibleArea.Rellenado()) return suelo;
    float minimo = FLT_MAX, maximo = -FLT_MAX;
    if (!datos->Relieves().RangoAlturas(minimo, maximo, dc.visibleArea)) return suelo;
    if (!std::isfinite(minimo) || !std::isfinite(maximo) || minimo > maximo) return suelo;
    const float camara = float(dc.camera.z);
    dc.UpdateVisibleGroundRange(std::min(maximo, camara), std::min(minimo, camara));
    return suelo;
}

void TVisor_OrvandalDuvari::Refresca_Vista_3D() {
    IDC_RazudiRAZ& dc = *contexto_;
    Recenter_CamaraExaclava();
    dc.RefreshView();
    const float cerca = dc.nearPlane, lejos = dc.farPlane;
    ActualizaSueloVisible();
    if (dc.mode == 2 &&
        (std::fabs(dc.nearPlane - cerca) > kCambioCercaView3d || std::fabs(dc.farPlane - lejos) > kCambioLejosView3d))
        dc.RefreshView();
}
