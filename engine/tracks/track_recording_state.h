// What a track keeps while it records: the speed-aberration cache that judges each new fix, and the hook
// through which the live position object that records into a track tells its recording mode. The track
// (tracks.h) holds both; track_recording.cpp fills the cache.
#pragma once

#include <cstdint>

#include "geodesy/point.h"

// The live position object recording into a track. The GPS layer implements it and sets itself as the
// track's owner (TTrack::propietario_log) when it starts recording; the track only reads the mode.
class TPropietarioTrackLog {
public:
    virtual ~TPropietarioTrackLog() = default;
    // The recording mode word; 3 makes the aberration check look only at jumps.
    virtual int Modo_Registro() const = 0;
};

// The last ten accepted speeds of a track with their times, positions and accelerations, as a ring.
// Owned by the track; read and written under the track's block.
struct TCacheAberracion {
    static constexpr int kTamanyo = 10;
    // Aberration kinds.
    static constexpr int kNinguna = 0;
    static constexpr int kSalto = 1;                    // more than kSaltoMaximo between two points
    static constexpr int kVelocidad = 2;                // faster than kVelocidadMaxima
    static constexpr int kAceleracion = 3;              // accelerating harder than kAceleracionMaxima
    static constexpr double kSaltoMaximo = 100000.0;    // m
    static constexpr double kVelocidadMaxima = 500.0;   // m/s
    static constexpr double kAceleracionMaxima = 11.11; // m/s2

    TCacheAberracion() { Reset(); }
    void Reset();

    float velocidades[kTamanyo];
    double tiempos[kTamanyo];
    TPuntoCoord posiciones[kTamanyo];
    float aceleraciones[kTamanyo];
    int32_t ultimo = -1;  // ring position of the newest entry, -1: empty
    int32_t antiguo = -1; // ring position of the oldest entry, -1 before the ring is full
    uint8_t lleno = 0;
    float velocidad_referencia = -1.0f;
    float velocidad_maxima = 0.0f; // largest speed accepted since the ring became full
};
