// TSeleccionVisor: the viewer's selection, the part of TVisor_Orvandal_Comun that owns the selected element with
// its point, the pointed element under the finger with its sub-index pair, the element being dragged and the
// focus point (where the last tap or the key cursor put the focus), with the check that no dead element is
// kept.
//
// Files: viewer_selection.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the commands, the hit
// test, the pointer, the paint, the pages, the device viewer, the tests). An element that dies is forgotten at
// once (Olvida, from the viewer's Destroying) and its loss is reported once at the next check
// (Objeto_Senyalado). What a selection asks of the viewer (the selection's and the pointed element's notices,
// repaints, the hit test, the map window's state, the ground under a point) it asks through the viewer, so the
// device viewer's overrides stand. The element the view follows is the view part's (viewer_view.h).
// User-interface thread only.
#pragma once

#include <cstdint>

#include "graphics/screen_types.h"
#include "model/elements/element.h"

class TPuntoCoord;
class TVisor_Orvandal_Comun;

class TSeleccionVisor {
public:
    explicit TSeleccionVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TSeleccionVisor(const TSeleccionVisor&) = delete;
    TSeleccionVisor& operator=(const TSeleccionVisor&) = delete;

    // Selects the element (null: none) with its sub-index; nothing when it is already selected with that
    // sub-index. With notifica the program is told and the view repainted. Re-entrant calls are ignored.
    void SetObjetoSeleccionado(TElementoGPS* elemento, int subindice, bool notifica);
    TElementoGPS* ObjetoSeleccionado() const { return seleccionado_; }
    // The selected element's sub-index (a point index; -1 none).
    int64_t SubSeleccionado() const { return sub_seleccionado_; }
    void SetSubSeleccionado(int64_t sub) { sub_seleccionado_ = sub; }
    // The element pointed on the map and its sub-indexes; the program is told (Notifica_Objeto_Senyalado).
    void SetObjetoSenyalado(TElementoGPS* elemento, int sub1, int sub2);
    // The pointed element with its sub-index pair packed in 64 bits (low word first); -2 keeps the pair.
    void SetObjetoSenyalado(TElementoGPS* elemento, int64_t subindice);
    TElementoGPS* ObjetoSenyalado() const { return senyalado_; }
    int SubSenyalado(int i) const { return senyalado_sub_[i & 1]; }
    // The element under the pointer while dragging.
    void SetCapturado(TElementoGPS* elemento) { capturado_ = elemento; }
    TElementoGPS* Capturado() const { return capturado_; }
    // The element under the screen point becomes the pointed one and (but in point editing, state 22)
    // the selected one; false when it already was. The point becomes the focus point.
    bool SetFocus_Objeto_Coords(const TPointIG& punto, bool toque);
    const TPointIG& PuntoFoco() const { return punto_foco_; }
    void SetPuntoFoco(const TPointIG& punto) { punto_foco_ = punto; }
    // Deletes the selected element's current point; the sub-index steps back. The element's answer.
    bool BorraPuntoActual();
    // The ground under the focus point, snapped to the selected waypoint or to the selected track point
    // when it lies within kDistanciaFocoPunto pixels (always with forzar). False when the focus point
    // has no ground.
    bool CoordenadaFoco(TPuntoCoord& punto, TElementoGPS*& elemento, int64_t& subindice, bool forzar);
    // Checks that the selected and the pointed element still live; a dead one is forgotten with warning
    // 26001. False when no pointed element is left.
    bool Objeto_Senyalado();

    // An element dies: no word refers to it any more; a selected or pointed one is reported at the next check.
    void Olvida(const TElementoGPS* elemento);
    // Everything closed: nothing selected, pointed or dragged, and no loss left to report.
    void Limpia();
    // Another data set: nothing selected or pointed.
    void Suelta_Datos() { seleccionado_ = senyalado_ = nullptr; }

private:
    TVisor_Orvandal_Comun& visor_;
    TElementoGPS* seleccionado_ = nullptr; // not owned
    int64_t sub_seleccionado_ = -1;
    TTipoObjetoGPS tipo_seleccionado_ = OBJ_NINGUNO;
    TElementoGPS* senyalado_ = nullptr; // not owned
    int senyalado_sub_[2] = {-1, -1};
    TTipoObjetoGPS tipo_senyalado_ = OBJ_NINGUNO;
    TElementoGPS* capturado_ = nullptr; // not owned
    TPointIG punto_foco_{0, 0};
    // Set when the selected or pointed element died while referred to: the next check warns once.
    bool seleccionado_muerto_ = false;
    bool senyalado_muerto_ = false;
};
