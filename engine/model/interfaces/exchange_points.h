// The points of a track or route as the code below the track subsystem sees them: the data set's queries,
// track replay, route conversion and the GPS transfers read and fill tracks and routes through
// TPuntosIntercambio without including the track subsystem, which implements it (TTrackRutaBase, for
// TTrack and TRuta).
#pragma once

#include <cstdint>

#include "geodesy/point.h"

// One point of a track or route as the exchange formats carry it.
struct TPuntoIntercambio {
    static constexpr float kSinAltitud = -9999.0f;
    TPuntoCoord punto;
    double tiempo = 0.0; // seconds since 1970 UTC, 0 unset
    float altitud = kSinAltitud;
    bool nuevo_segmento = false; // the point begins a new segment (a new <trkseg>)
    DString nombre;              // route points carry a name; track points leave it empty
};

// A track or route whose points an exchange reader fills and a writer reads. Owned by the element that
// implements it; one thread at a time.
class TPuntosIntercambio {
public:
    virtual ~TPuntosIntercambio() = default;
    virtual int NumPuntosIntercambio() const = 0;
    // False for an index outside 0..NumPuntosIntercambio()-1.
    virtual bool PuntoIntercambio(int indice, TPuntoIntercambio& punto) const = 0;
    virtual void AnyadePuntoIntercambio(const TPuntoIntercambio& punto) = 0;
    // Gives the point at the index a new altitude (metres); false outside the list or for points that
    // keep no altitude.
    virtual bool PonAltitudIntercambio(int /*indice*/, float /*altitud*/) { return false; }
};

// The degrees written for a point word: the middle of its cell, which reads back (truncated toward zero)
// as the same word, where the upper edge that TPuntoCoord answers would move a saved point one unit
// every time it is saved and read again. Half a unit is 8.4e-8 degree.
inline double GradosCentroCelda(int32_t w) {
    return (static_cast<double>(w) + (w >= 0 ? 0.5 : -0.5)) * kGradosPorUnidad;
}

// Seconds since 1970 UTC of a proleptic Gregorian date and time (days from the civil calendar, exact
// for any year); no field is checked here.
inline double SegundosDesde1970(int64_t anyo, int mes, int dia, int hora, int minuto, double segundo) {
    anyo -= mes <= 2 ? 1 : 0;
    const int64_t era = (anyo >= 0 ? anyo : anyo - 399) / 400;
    const int64_t yoe = anyo - era * 400;
    const int64_t doy = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t dias = era * 146097 + doe - 719468;
    return double(dias) * 86400.0 + hora * 3600.0 + minuto * 60.0 + segundo;
}
