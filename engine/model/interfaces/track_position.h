// The position of a track or route at a moment, as the replay asks for it, and what a replay mobile of
// the fleet keeps of its replay. Computed here from the element's exchange points (TPuntosIntercambio),
// so that the data set needs nothing of the track subsystem; user-interface thread.
#pragma once

#include <cstdint>

#include "geodesy/point.h"

class TPuntosIntercambio;
class TElementoGPS;

// The position record: zeroed by the caller, filled for one moment.
struct TPosicionTrack {
    // What the replay asks for: position, altitude, time, speed, course, point index.
    static constexpr uint32_t kMascaraReplay = 27441; // 0x6b31

    uint32_t mascara = 0;
    TPuntoCoord punto;        // its altitude word as well
    float altitud = -9999.0f; // metres; -9999 without one
    double tiempo = 0.0;      // seconds since 1970
    float velocidad = -1.0f;  // metres per second; negative unknown
    float rumbo = -1.0f;      // radians clockwise from north; negative unknown
    int indice = -1;          // the point at or before the moment
};

// The position at the moment between the two timed points around it (degrees, altitude and time
// linearly; speed and course of that leg). Points without a time are skipped. False, record untouched,
// when the element has no two timed points around the moment.
bool PosicionEnTiempo(const TPuntosIntercambio& elemento, double tiempo, TPosicionTrack& posicion);
// The times of the first and last timed points; false (both 0) when no point has a time.
bool TiemposExtremos(const TPuntosIntercambio& elemento, double& inicio, double& fin);

// What a replay mobile keeps: the element it replays (not owned) and the last point index and speed it
// reported to the viewer.
struct TEstadoMovilReplay {
    TElementoGPS* elemento = nullptr;
    int ultimo_indice = -1;
    float ultima_velocidad = -1.0f;
};
