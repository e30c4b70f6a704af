// TSeguimientoVisor: the viewer's camera follow, the part of TVisor_Orvandal_Comun that keeps the element the
// view follows valid (the own mobile, another mobile or friend, a replay, or a running camera flight), runs the
// follow step that centres, turns and scales the view on it, places the followed position at the screen anchors
// (normally or ahead of the mark), and runs the commands that start following (154, 280, 2512).
//
// Files: viewer_follow.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the commands, the 3D
// paint, the replay, the pages' answers, the user profiles, the engine interface, the tests). The followed
// element, the camera flight and the rotation animation are the view part's (viewer_view.h); the tilt
// animation, the paused flag, the map window's state, the data set and the map view context are asked of the
// viewer, so the device viewer's overrides stand. Owns the screen anchors and the tick of the previous heading
// step; the follow mode that the follow-ahead test remembers is the process's. User-interface thread only.
#pragma once

#include <cstdint>

#include "graphics/screen_types.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TVisor_Orvandal_Comun;

class TSeguimientoVisor {
public:
    explicit TSeguimientoVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TSeguimientoVisor(const TSeguimientoVisor&) = delete;
    TSeguimientoVisor& operator=(const TSeguimientoVisor&) = delete;

    // Warnings: the recentre command found no followed element; the followed element is gone.
    static constexpr int kWarningSinObjetoCamara = 26002;
    static constexpr int kWarningObjetoCamaraPerdido = 26003;

    // Forgets a followed element that is gone, or a mobile that neither runs nor has a running source.
    void Verifica_Camara_Exclava();
    // One follow step: centres, turns and scales the view on the followed element. True when it centred.
    bool Recenter_CamaraExaclava();
    // Follows the fleet's current mobile when the fleet runs and no flight is followed.
    void Camara_Sigue_Movil_Actual(bool animado);
    // The fleet follow: the current mobile while the fleet runs, else nothing followed; repaints.
    void Sigue_Flota();
    // Command 2512: back to following (flying back with "Smooth_Camera_Pannings").
    void Click_Command_MovingMap_CenterGPS_Recenter();
    // Command 280: the mobile becomes the current, selected and followed one.
    void Sigue_Movil(TElementoGPS* movil);
    // Command 154: follows a mobile or friend, puts the anchor on a waypoint or on the last pressed point.
    void Centra_Elemento(TElementoGPS* elemento);
    // The commands of the follow group (154, 280, 2512); false for a number they do not hold.
    bool Ejecuta_Comanda_Seguimiento(TCommandOrvandaladv& comanda);

    // Whether the view follows the position ahead of the mark: "CenterMode_MovingMap" 2 with a focus
    // element, "TrackUp_MovingMap" on, the map window in a plain state and a mode other than 2. A mode
    // other than 0 is remembered; 0 takes the remembered one.
    bool Sigue_Adelantado(int modo);
    // The screen points the followed position is placed at, normally and when following ahead (both start
    // unset, x -1000: the middle of the view).
    void Pon_Anclas_Movil(const TPointIG& normal, const TPointIG& adelantado);

private:
    TVisor_Orvandal_Comun& visor_;
    TPointIG anclas_movil_[2] = {TPointIG(-1000, 0), TPointIG(-1000, 0)};
    // The tick of the follow's previous heading step.
    uint32_t tick_giro_seguimiento_ = 0;
};
