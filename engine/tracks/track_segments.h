// TTramoTrack and TTramoTrackLand: one stretch of a track's points (a segment or an automatic lap) shown
// as an element of its own with its statistics and name. The track (tracks.h) makes and owns them in its
// segment table (track_laps.cpp); track_segments.cpp computes them.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "model/element.h"

class TTrack;
class TDatosTramoTrack;

// A stretch first..last of a track's points with what is measured over it. Owned by the track's segment
// table; the track is its parent and is not owned. Read and rebuilt under the track's block.
class TTramoTrack : public TElementoGPS {
public:
    // Kinds.
    static constexpr int kTramo = 200;           // made from the points' segment data
    static constexpr int kVueltaDistancia = 201; // a lap of a fixed distance
    static constexpr int kVueltaTiempo = 202;    // a lap of a fixed duration

    explicit TTramoTrack(TTrack* track);
    ~TTramoTrack() override = default;

    // Recomputes everything for the points a..b with the number; clears the read-only flag.
    void Calcula_Tramo(int a, int b, int numero);
    // The segment data of the first point, null without one.
    TDatosTramoTrack* Datos() const;
    // The own name, else the track texts' word for a segment, a blank and the number, with " (disabled)"
    // and the segment data's name (first line, at most 50 characters).
    void Nom__Elemento(DString& texto) const override;
    bool Incre_Extremos(TRectCoord& rect) override;
    // The segment's measured values by track field; texts for times, indexes, names and colours.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // Called for every segment when the track draws; nothing here.
    virtual void Pinta_Tramo() {}

    int32_t tipo = kTramo;
    TTrack* track; // not owned
    int32_t primero = -1;
    int32_t ultimo = -1;
    double velocidad_vertical = 0.0;
    double velocidad_vertical_maxima = 0.0;
    double velocidad_vertical_minima = 0.0;
    double planeo = 0.0;
    double duracion = 0.0;
    double distancia = 0.0;
    double distancia_recta = 0.0;
    double velocidad_media = 0.0;
    double desnivel = 0.0;
    double rumbo = 0.0;
    double ascenso = 0.0;
    double descenso = 0.0;
    double exceso_vuelta = 0.0; // what a lap ran past its interval, carried into the next
    TPuntoCoord posicion_inicio;
    TPuntoCoord posicion_fin;
    int32_t numero = 0;
};

// The segment element the track makes (kind 200).
class TTramoTrackLand : public TTramoTrack {
public:
    // Makes the segment under the track and computes it.
    TTramoTrackLand(TTrack* track, int a, int b, int numero);
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
};
