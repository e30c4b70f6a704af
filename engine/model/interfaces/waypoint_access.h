// What the data set reads and changes of a waypoint list (the external interface's waypoint commands and
// the relief altitudes of a list), seen from below the waypoint subsystem: TBalizasBase implements it
// (engine/waypoints), the data set finds it by dynamic_cast on a loaded list.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/point.h"

class TElementoGPS;

// One waypoint as the data set sees it.
struct TDatosBaliza {
    TPuntoCoord punto;
    float altitud = -9999.0f; // metres; -9999 without one
    DString nombre;
    DString descripcion;
    DString simbolo;
    uint16_t radio_alarma = 0; // proximity-alarm radius as the waypoint packs it; 0 none
};

// The points of a waypoint list, by index. Owned by the list that implements it; user-interface thread.
class TAccesoBalizas {
public:
    virtual ~TAccesoBalizas() = default;
    virtual int NumBalizas() const = 0;
    // False for an index outside 0..NumBalizas()-1.
    virtual bool LeeBaliza(int indice, TDatosBaliza& baliza) const = 0;
    // Only the position and the proximity-alarm radius, for the checks run on every fix over every waypoint;
    // false outside the list. By default through LeeBaliza.
    virtual bool LeeAlarma(int indice, TPuntoCoord& punto, uint16_t& radio_alarma) const {
        TDatosBaliza b;
        if (!LeeBaliza(indice, b)) return false;
        punto = b.punto;
        radio_alarma = b.radio_alarma;
        return true;
    }
    // Appends a new waypoint made from the values and marks the list modified.
    virtual void AnyadeBaliza(const TDatosBaliza& baliza) = 0;
    // The index of the first waypoint with the name (letter case ignored); -1 when none.
    virtual int BuscaBaliza(const char* nombre) const = 0;
    // Moves the waypoint at the index and gives it the altitude; false outside the list.
    virtual bool MueveBaliza(int indice, const TPuntoCoord& punto, float altitud) = 0;
    // Takes the waypoint at the index out of the list (marked modified); the caller owns it. Null
    // outside the list.
    virtual TElementoGPS* SueltaBaliza(int indice) = 0;
    // The waypoint element at the index (still the list's); null outside the list.
    virtual TElementoGPS* ElementoBaliza(int indice) const = 0;
};
