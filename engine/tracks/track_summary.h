// TResumenTrack, the summary of a track that file listings show without keeping the track loaded, and
// Val_Campo_Resumen, its field values. Filled by TTrack::Resumen (tracks.h); copied whole into the
// listing node by the summary job of the file listing, read on the user-interface thread.
// The summary line the track files carry (the TRK "z" line, the IGC "LXOV COORDBOX:" record):
// Linea_Resumen builds it from a summary, Lee_Linea_Resumen reads it back; TResumenAppend keeps its
// figures while a recording is appended to its file (TTrack::GravateAppendReduciendo). And TDatosTiempoTrack, the
// record a track fills with its data at a time (TTrack::Datos_Por_Tiempo).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "geodesy/point.h"
#include "geodesy/rect_coord.h"
#include "model/fields/field_catalogue.h"

class DString;
class TContenedor;
class TPuntVol;

class TValCampo;
class TParamsRetValCampo;

// The summary of one track: times, counters and totals, and its first point. A plain value.
struct TResumenTrack {
    double inicio = 0.0;    // seconds since 1970 UTC of the first timed point; 0 unset
    double fin = 0.0;       // of the last timed point; 0 unset
    int32_t puntos = 0;     // points of all segments
    int32_t segmentos = 0;  // segments (at least 1 once there is a point)
    double distancia = 0.0; // metres along the points, great circle
    float altitud_min = 0.0f;
    float altitud_max = 0.0f;
    bool con_altitud = false; // some point has an altitude
    TPuntoCoord primero;      // unset for a track without points

    // The figures of the summary line. A float the line does not give holds kSinValor.
    static constexpr float kSinValor = std::bit_cast<float>(0xC479FBA8u); // -999.932, unset
    TRectCoord extension;                                                 // the points' rectangle; empty when unknown
    float distancia_2d = kSinValor;                                       // metres, from the recalculation
    float distancia_3d = kSinValor;                                       // metres, with height
    float velocidad_maxima = kSinValor;                                   // m/s (not carried by the line)
    float subida = kSinValor;                                             // total ascent, metres
    float bajada = kSinValor;                                             // total descent, metres
    float velocidad_movimiento = kSinValor;                               // average speed while moving, m/s
    float velocidad_media = kSinValor;                                    // average speed over the duration, m/s
    double tiempo_parado = 0.0;                                           // stopped time, seconds

    bool Vacio() const { return puntos == 0; }
    // The duration in seconds, -1 when either time is unset.
    double Duracion() const { return inicio > 0.0 && fin >= inicio ? fin - inicio : -1.0; }
};

// The value of a summary field: times as UTC text "YYYY-MM-DD hh:mm:ss" with the seconds as the number,
// the duration as "h:mm:ss", the distance in metres, the point count; "--" for a time or duration that
// is unset. False (value untouched) for a field the summary does not hold.
bool Val_Campo_Resumen(const TResumenTrack& resumen, TEnumCampo campo, TValCampo& valor,
                       const TParamsRetValCampo& params);

// The length of the summary line.
constexpr size_t kLongitudLineaResumen = 256;

// Appends the summary line to texto: west, south, east and north of the rectangle (degrees), start and
// end time (seconds since 1970, full precision), 2D and 3D distance, ascent and descent (whole metres,
// truncated), the moving and the overall average speed, the stopped time (whole seconds, truncated),
// each followed by ",", numbers with six decimals; then blanks up to kLongitudLineaResumen characters.
// Longer values are left unpadded with warning 4002 and false.
bool Linea_Resumen(const TResumenTrack& resumen, DString& texto);

// Reads a summary line: answers the number of values found (trailing blanks are not a value). Fewer than
// 4 values leave the seven summary floats unset; 4 or more set the rectangle; 12 or more the times and
// the six figures; 13 the stopped time. Members a shorter line does not reach keep their values.
int Lee_Linea_Resumen(const char* texto, TResumenTrack& resumen);

// The climb (or descent) of TTrack::Acumulado_Altura over a whole track, summed point by point as the
// points come: the same steps in the same order, so that the figure equals the one of the whole track.
class TAcumuladoAltura {
public:
    explicit TAcumuladoAltura(bool subida = true) : subida_(subida) {}
    // The next point (not the last of the track: that one is given to Total).
    void Anyade(double tiempo, float distancia, float altitud, bool con_altitud, double umbral);
    // The figure with the point given as the track's last one; the sum itself stays as it was.
    float Total(double tiempo, float distancia, float altitud, bool con_altitud, double umbral) const;

private:
    void Paso(double tiempo, float distancia, float altitud, bool con_altitud, bool ultimo, double umbral);

    bool subida_;
    bool empezado_ = false; // a point with an altitude was seen (the start of the sum)
    double referencia_ = 0.0, t_ultimo_ = 0.0, d_ultimo_ = 0.0;
    double resultado_ = 0.0, ganancia_ = 0.0, perdida_ = 0.0;
};

// The figures of the summary line that depend on every point (rectangle, first and last time, climb and
// descent), kept by the appending save over the points it has written: the line it rewrites in the
// file after each append then costs the same whatever the length of the file. The other figures are the
// track's own running members.
class TResumenAppend {
public:
    // Starts afresh; umbral is the climb threshold the sums use (Minumum_Altitude_Acumulation).
    void Inicia(double umbral);
    void Invalida() { valido_ = false; }
    // Valid for this threshold (a changed setting asks for a fresh start).
    bool Valido(double umbral) const { return valido_ && umbral == umbral_; }
    // The next point written, in the track's order.
    void Anyade(const TPuntVol& punto);
    // The rectangle, times, climb and descent into the summary (the rest is left as it is).
    void Rellena(TResumenTrack& resumen) const;

private:
    bool valido_ = false;
    double umbral_ = 0.0;
    TRectCoord extension_;
    double inicio_ = 0.0, fin_ = 0.0;
    TAcumuladoAltura subida_{true}, bajada_{false};
    // The last point given: its step waits until the next point shows it is not the last one.
    bool con_ultimo_ = false;
    double ultimo_tiempo_ = 0.0;
    float ultimo_distancia_ = 0.0f, ultimo_altitud_ = 0.0f;
    bool ultimo_con_altitud_ = false;
};

// What a track answers for a time (TTrack::Datos_Por_Tiempo). The caller zeroes it and sets the requests.
struct TDatosTiempoTrack {
    // Requests.
    static constexpr uint32_t kPosicion = 0x1;        // position and distance
    static constexpr uint32_t kRumbo = 0x2;           // heading blended with the neighbouring link
    static constexpr uint32_t kAltitud = 0x10;        // altitude
    static constexpr uint32_t kAltitud2 = 0x20;       // second altitude (the same)
    static constexpr uint32_t kInclinacion = 0x40;    // bank angle and accelerations
    static constexpr uint32_t kVelocidad = 0x200;     // speed
    static constexpr uint32_t kAdjuntos = 0x800;      // attachments
    static constexpr uint32_t kCampo = 0x1000;        // a field's value
    static constexpr uint32_t kRumboTramo = 0x2000;   // heading of the link only
    static constexpr uint32_t kRumboBrujula = 0x4000; // heading as a compass bearing

    uint32_t peticion = 0;
    int32_t campo = 0;       // the field of kCampo
    uint8_t tras_fin = 0;    // the time was more than 1 s after the closing point (and became its time)
    uint8_t interpolado = 0; // 0 at or before the first point
    TPuntoCoord posicion;    // interpolated position
    float rumbo = 0.0f;      // radians
    float reservado1 = 0.0f; // 0 at the first point
    uint32_t libre = 0;      // not touched
    float altitud = 0.0f;    // metres
    float altitud2 = 0.0f;
    float inclinacion = 0.0f;        // bank angle, radians
    float velocidad_vertical = 0.0f; // m/s, at the first point only
    float velocidad = 0.0f;          // m/s
    float reservado2 = 0.0f;
    float valor_campo = 0.0f;
    int32_t satelites = 0;                       // of the closing point
    float distancia = 0.0f;                      // cumulative distance, metres
    float aceleraciones[3] = {0.0f, 0.0f, 0.0f}; // radius, lateral, longitudinal at the closing point
    TContenedor* adjuntos = nullptr;             // not owned
    double tiempo_en_tramo = 0.0;                // seconds since the start of the segment giving the attachments
};
