// The two mobiles that adapt the live position to other sources: a friend of the friends service
// (TDatosMovilMovingMapFriend) and a replayed or simulated track or route (TDatosMovilMovingMapPlayTrack).
// The fleet makes both through the makers gps_hooks.cpp registers (real_time_links.h).
#pragma once

#include <cstdint>
#include <memory>

#include "gps/live/mobile.h"
#include "model/interfaces/friends_access.h"
#include "model/interfaces/track_position.h"

// A friend on the map: the friend's picture as its icon (drawn upright), the friend's track logs appended
// to its recording track. The friend owns the mobile and deletes it with itself; the fleet lists it and
// lets go of it without deleting it while the friend is linked. The friend's track log arrives on the
// friends service's thread; everything else runs on the user-interface thread.
class TDatosMovilMovingMapFriend : public TDatosMovilMovingMap, public TMovilAmigo {
public:
    // The friend of a recording track's name.
    static constexpr const char* kPrefijoTrack = "TrkAmigo-";

    // Links itself to the friend element (a TAmigoMovil) and the friend to it; without one it is a plain mobile.
    TDatosMovilMovingMapFriend(TDatos_Orvandal* datos, TElementoGPS* padre, TElementoGPS* amigo);
    // Clears the friend's link, leaves the fleet's list, then the base.
    ~TDatosMovilMovingMapFriend() override;

    bool IsVisible() override;
    void Nombre_Icono(DString& nombre) const override;
    void Carga_Icono() override;
    void Crea_Track_Vivo() override;
    bool Propiedad_Externa() const override { return amigo_ != nullptr; }

    // ---- TMovilAmigo ----
    // Reads the text as the lines of a TRK track file (lines separated by ";|") and appends its points to
    // the recording track; false, track unchanged, when there is no recording track or the text is not TRK.
    bool AppendTrackLog(const char* texto) override;
    TElementoGPS* TrackMovil() override;

    TElementoGPS* Amigo() const { return elemento_amigo_; }

private:
    TAmigoMovil* amigo_ = nullptr;           // not owned
    TElementoGPS* elemento_amigo_ = nullptr; // the same friend as an element
};

// The simulated or replayed mobile (kind 3): its name, icon and position come from the replayed element
// and the data set's replay clock. Owned by the fleet; user-interface thread.
class TDatosMovilMovingMapPlayTrack : public TDatosMovilMovingMap {
public:
    // The name without a replayed element.
    static constexpr const char* kNombreAnimacion = "Animation";

    TDatosMovilMovingMapPlayTrack(TDatos_Orvandal* datos, TElementoGPS* padre, TElementoGPS* elemento, float factor);

    // With a replayed element and an offset a (ms): the element's position at the replay time plus the
    // offset at the replay rate; else the base rule.
    bool GetCoordsView(int a, TPuntoCoord& centro, float& escala, bool& b, float& angulo, EPreferedPosView& posicion,
                       int c, float& d) override;
    void Nom__Elemento(DString& texto) const override;
    TElementoGPS* ElementoAnimado() const override { return estado.elemento; }
    void Nombre_Icono(DString& nombre) const override;
    void Nombre_Mostrado(DString& texto) const override;
    // The position the element gives at the replay time plus ms milliseconds at the replay rate; false
    // without an element or when it has no position then.
    bool Posicion_Replay(int ms, TPosicionTrack& posicion) const;

    // The replayed element (not owned) and what the replay reported last.
    TEstadoMovilReplay estado;
    int32_t indice = 0;
    float factor = 1.0f;
};
