// One track point (TPuntVol) with its optional segment data (TDatosTramoTrack), the descriptor of a
// per-point value column of fixed-column records (TCampoPuntVol, used by the IGC B-record extensions)
// and the point-averaging accumulator (TPuntVolPromedio). Tracks hold their points by value; every
// track operation reads and writes points through this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/dstring.h"
#include "base/time_values.h"
#include "geodesy/point.h"
#include "geodesy/rect_coord.h"
#include "model/attachments.h"
#include "model/field_values.h"

class TRkBaliza;

// Flag bits of TPuntVol::flags.
constexpr uint8_t kPuntoValido = 0x01;   // the position is valid (field 38)
constexpr uint8_t kPuntoCalidad1 = 0x02; // fix quality bits of IGC fixes
constexpr uint8_t kPuntoCalidad2 = 0x04;
constexpr uint8_t kPuntoTiempoMedido = 0x08; // the time was measured, not derived
constexpr uint8_t kPuntoVisible = 0x10;      // the point lies in a visible segment
constexpr uint8_t kPuntoLibre20 = 0x20;      // no meaning of its own
constexpr uint8_t kPuntoEnlazado = 0x40;     // link flag: clear marks a break of the line at this point
constexpr uint8_t kPuntoFinVuelta = 0x80;    // the point ends a lap

// Unknown heading of a point (headings are stored in 2-degree units, 0-179).
constexpr uint8_t kRumboDesconocido = 255;
// Altitudes below this are unknown.
constexpr float kAltitudMinimaValida = -1000.0f;

// The style, name and attachments of the segment that starts at a point. Owned by that point.
class TDatosTramoTrack {
public:
    TDatosTramoTrack() = default;
    virtual ~TDatosTramoTrack();
    // The record's own bytes, its name and its optional parts.
    virtual unsigned MemoriaUsada() const;

    // Copies the style, name and visibility (not the extent nor the attachments).
    void Copia_Estilo(const TDatosTramoTrack& otro);
    // The record says nothing the track does not say already; such records are not written out.
    bool Es_Defecto() const;

    int32_t color = -1;                      // -1: the track's colour (field 169)
    DString nombre;                          // name or description, may hold several lines (field 113)
    int16_t ancho = -1;                      // line width, -1: the track's (field 160)
    float ancho_metros = -1.0f;              // line width in metres, 0 or less: none (field 172)
    int16_t tipo_linea = -1;                 // -1: the track's (field 175)
    std::unique_ptr<TRectCoord> extension;   // extent the painter skips off-screen segments by
    std::unique_ptr<TContenedor> contenedor; // files attached to the segment (field 717)
    uint8_t visible = 1;                     // field 251
};

// One point of a track. Copy only through the assignment (it deep-copies the segment data); the owning
// track is the only user, on the thread that owns the data set (or under the track's write block while
// recording).
class TPuntVol {
public:
    TPuntVol() { Inicializa(); }
    TPuntVol(const TPuntVol& otro) : TPuntVol() { *this = otro; }
    TPuntVol(TPuntVol&& otro) noexcept;
    ~TPuntVol();
    TPuntVol& operator=(const TPuntVol& otro);
    TPuntVol& operator=(TPuntVol&& otro) noexcept;

    // The values of a new point; the spare byte is left as it is, segment data and mark are not touched.
    void Inicializa();
    unsigned MemoriaUsada() const;

    bool Tiene_Flag(uint8_t f) const { return (flags & f) != 0; }
    void Pon_Flag(uint8_t f, bool si) { flags = si ? uint8_t(flags | f) : uint8_t(flags & ~f); }
    bool Tiempo_Valido() const { return tiempo > 1.0; }
    bool Con_Altitud() const { return punto.altitude >= kAltitudMinimaValida; }
    float Altitud() const { return punto.altitude; }

    // Segment data: made on demand, dropped.
    TDatosTramoTrack* Crea_Datos_Tramo();
    void Borra_Datos_Tramo() { tramo.reset(); }
    // True when the point carries something a point reduction must keep (segment data or attachments).
    bool Datos_Extra() const;

    // Altitude from the first candidate when it is above -999, else the second.
    void Asigna_Altitud(float a, float b) { punto.altitude = a > -999.0f ? a : b; }
    // The stored time as a date-time; the local form carries no time-zone difference.
    TTempsUTC Tiempo() const;
    void Tiempo(TTemps& t, bool local) const;
    // Stores the time and marks it measured; no time-zone difference is applied.
    void Asigna_Tiempo(const TTemps& t);
    // Clears the valid flag when the position is out of range.
    void Verifica_Rango();
    void Cambia_Datum(int desde, int hasta) { punto.Cambia_Sistema(desde, hasta); }
    // Sets longitude, latitude and altitude.
    void Asigna_Posicion(const TPuntoCoord& p) { punto = p; }

    // A data field of the point; unknown fields leave the value empty and answer true.
    bool Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) const;
    // Changes a data field of the point; unknown fields change nothing and answer true.
    bool Modifica_Campo(TEnumCampo campo, const TValCampo& valor, const char* texto);

    // The TRK "T" line of the point (without the line break); the coordinate mode is the caller's.
    void Guarda_TRK(DString& linea, int sistema) const;
    // Reads a TRK "T" line; false, with the point unchanged, for a line of 5 words or fewer or a position
    // that cannot be read.
    bool Lee_TRK(const char* linea, int sistema);
    // The TRK "t" line of the segment data (its two first characters included), empty for a default record.
    void Guarda_TRK_Tramo(DString& linea) const;
    // Reads a TRK "t" line (after its two first characters).
    void Lee_TRK_Tramo(const char* texto);

    TPuntoCoord punto;                 // altitude in metres (-9999 unknown), longitude and latitude
    uint8_t flags = 0xFF;              // kPunto... bits
    int8_t satelites = -1;             // negative: unknown
    uint8_t rumbo = kRumboDesconocido; // course in 2-degree units
    uint8_t reserva = 0;               // spare
    double tiempo = 0.0;               // seconds since 1970 UTC; 1.0 or less: unset
    uint32_t palabras[2] = {0, 0};     // carried with the point
    float x = 0.0f;                    // planar position in the track's stock projection
    float y = 0.0f;
    uint32_t color = 0;                      // display colour (TColorIG word)
    std::unique_ptr<TDatosTramoTrack> tramo; // owned; carried by the first point of a styled segment
    float distancia = -1.0f;                 // cumulative distance from the start, metres; negative: not computed
    float valor_auxiliar = -1.0f;            // a per-point value whose rate over time the track reports
    TRkBaliza* baliza = nullptr;             // the point's mark; none is made until the waypoint classes join
};

// One per-point value column of a fixed-column record: field id and columns (from 1, inclusive).
struct TCampoPuntVol {
    int32_t campo = -1;
    int32_t primera = -1;
    int32_t ultima = -1;

    // From a seven-character I-record entry: "ffll" then the IGC code; false for an entry too short.
    bool Lee_Entrada_I(const char* entrada);
    // The seven-character I-record entry; a field without a code writes the replacement when given.
    void Entrada_I(DString& texto, const char* sustituto = nullptr) const;
    // The value of the column in a B record, in SI units; false when nothing can be read.
    bool Valor_De_Registro(const char* registro, double& valor) const;
    // Writes the value (SI units) into the columns of the record, which is lengthened to the last column.
    void Valor_A_Registro(std::string& registro, double valor) const;
};

// A point averaged over 2^level points. The accumulator keeps sums until 32 steps are filled.
class TPuntVolPromedio : public TPuntVol {
public:
    TPuntVolPromedio() { Reset(); }
    void Reset();
    bool Activo() const { return nivel != 0; }
    bool Completo() const { return lleno >= 32; }
    // Raises the level (never lowers it; at most 5), rescaling what was summed.
    void Pon_Nivel(int nuevo);
    void Anyade(const TPuntVol& p);

    int32_t nivel = 0;
    int32_t paso = 32;
    int64_t suma_tiempo = 0;
    int32_t lleno = 0;
    int32_t sin_altitud = 0;
    float ultima_altitud = kAltitudNula;
    int32_t anyadidos = 0;
};
