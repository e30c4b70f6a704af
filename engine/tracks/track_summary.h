// TResumenTrack, the summary of a track that file listings show without keeping the track loaded, and
// Val_Campo_Resumen, its field values. Filled by TTrack::Resumen (tracks.h); copied whole into the
// listing node by the summary job of the file listing, read on the user-interface thread.
#pragma once

#include <cstdint>

#include "geodesy/point.h"
#include "model/field_catalogue.h"

class TValCampo;
class TParamsRetValCampo;

// The summary of one track: times, counters and totals, and its first point. A plain value.
struct TResumenTrack {
    // The track fields a summary answers.
    static constexpr TEnumCampo kCampoInicio = TEnumCampo(110);      // time of the first timed point
    static constexpr TEnumCampo kCampoFin = TEnumCampo(111);         // time of the last timed point
    static constexpr TEnumCampo kCampoPuntos = TEnumCampo(116);      // number of points
    static constexpr TEnumCampo kCampoDistancia = TEnumCampo(112);   // length in metres
    static constexpr TEnumCampo kCampoDuracion = TEnumCampo(117);    // end minus start, seconds
    static constexpr TEnumCampo kCampoFechaUltimo = TEnumCampo(147); // date of the last point

    double inicio = 0.0;    // seconds since 1970 UTC of the first timed point; 0 unset
    double fin = 0.0;       // of the last timed point; 0 unset
    int32_t puntos = 0;     // points of all segments
    int32_t segmentos = 0;  // segments (at least 1 once there is a point)
    double distancia = 0.0; // metres along the points, great circle
    float altitud_min = 0.0f;
    float altitud_max = 0.0f;
    bool con_altitud = false; // some point has an altitude
    TPuntoCoord primero;      // unset for a track without points

    bool Vacio() const { return puntos == 0; }
    // The duration in seconds, -1 when either time is unset.
    double Duracion() const { return inicio > 0.0 && fin >= inicio ? fin - inicio : -1.0; }
};

// The value of a summary field: times as UTC text "YYYY-MM-DD hh:mm:ss" with the seconds as the number,
// the duration as "h:mm:ss", the distance in metres, the point count; "--" for a time or duration that
// is unset. False (value untouched) for a field the summary does not hold.
bool Val_Campo_Resumen(const TResumenTrack& resumen, TEnumCampo campo, TValCampo& valor,
                       const TParamsRetValCampo& params);
