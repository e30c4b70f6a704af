// One track point (TPuntVol) with its optional segment data (TDatosTramoTrack) and mark (TRkBaliza), the
// descriptor of a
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
#include "model/elements/attachments.h"
#include "model/fields/field_values.h"
#include "waypoints/waypoint.h"

class TDibIG;
class TFitxCont;
class TStringNomFitx;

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

// One point of a track. Copy only through the assignment (it deep-copies the segment data and the mark);
// the owning track is the only user, on the thread that owns the data set (or under the track's write
// block while recording). The point owns its mark, which is also a child of the track element: removing
// the mark tells its parent (Saca_Hijo_Destr), and the track's Saca_Hijo calls Olvida_Baliza.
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
    // True when the point carries something a point reduction must keep (segment data or a mark with an
    // attachments container).
    bool Datos_Extra() const;

    // ---- The mark ----
    // Makes the mark under the parent when there is none, with an empty attachments container and the
    // point's position and time; the point's mark.
    TRkBaliza* Crea_Baliza(TElementoGPS* padre);
    // Takes the mark out of its parent and deletes it.
    void Elimina_Baliza();
    // When the element is this point's mark, lets go of it without deleting it (its parent has taken it
    // out already); true then.
    bool Olvida_Baliza(const TElementoGPS* elemento);
    // Moves the mark to the other point when that one has none.
    void Pasa_Baliza(TPuntVol& otro);
    // Copies a waypoint into the mark (made under the parent when missing), keeping the point's position.
    void Copia_Baliza(const TBaliza& fuente, TElementoGPS* padre);
    // The mark's attachments container, null without one.
    TContenedor* Contenedor_Baliza() const;
    // The icon of the mark's attachments; index 19 and no bitmap without a container.
    TDibIG* Icono_Baliza(int& indice, TStringNomFitx& fichero) const;
    // Symbol and name of the mark. Both empty on a mark without attached files remove the mark; else the
    // mark is made when missing (under the parent) and its icon is loaded again.
    void Pon_Simbolo_Nombre(const char* simbolo, const char* nombre, TElementoGPS* padre);
    // The same with a symbol given by folder and name: the symbol becomes
    // <program data>/symbols/<carpeta>/<simbolo>.bmp when the name is not empty.
    void Pon_Simbolo_Carpeta(const char* carpeta, const char* simbolo, const char* nombre, TElementoGPS* padre);
    // The attachment record (kind 3) that stores the mark's symbol (path) and name (text) in files.
    void Registro_Simbolo(TFitxCont& registro) const;
    // Takes symbol and name from the first kind-3 record of the mark's attachments and drops the record;
    // false when there is none.
    bool Simbolo_De_Adjuntos();
    // Reads one attachment line ("a"/"A" or the IGC forms). Without the segment flag it goes to the mark
    // (made for it and dropped again when the line is not accepted); with it, to the segment data's
    // container (nothing without segment data). True when the line was accepted.
    bool Lee_Linea_Adjunto(const char* linea, TElementoGPS* padre, bool de_tramo);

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
    // Sets longitude, latitude and altitude, of the mark too.
    void Asigna_Posicion(const TPuntoCoord& p);

    // A data field of the point; unknown fields leave the value empty and answer true.
    bool Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) const;
    // Changes a data field of the point; unknown fields change nothing and answer true.
    bool Modifica_Campo(TEnumCampo campo, const TValCampo& valor, const char* texto);

    // The TRK "T" line of the point (without the line break); the coordinate mode is the caller's.
    void Guarda_TRK(DString& linea, int sistema) const;
    // Reads a TRK "T" line; false, with the point unchanged, for a line of 5 words or fewer or a position
    // that cannot be read.
    bool Lee_TRK(const char* linea, int sistema);
    // The TRK "t" line of the segment data (its two first characters included), then its attachments as
    // "A" lines, each after a line break; nothing for a default record. Attachment paths below the
    // written file's folder are made relative to it.
    void Guarda_TRK_Tramo(DString& linea, const char* fichero_escrito = nullptr) const;
    // The mark's attachments as "a" lines after a line break, its symbol record first; nothing without a
    // mark or for an empty one.
    void Guarda_TRK_Baliza(DString& linea, const char* fichero_escrito = nullptr) const;
    // Reads a TRK "t" line (after its two first characters).
    void Lee_TRK_Tramo(const char* texto);

    // The point's record of the binary element stream (track_stream.cpp): position in the adapter's
    // datum, altitude, time and the mark with its attachments, its symbol and name carried as the first
    // kind-3 attachment. LeeStream reads binary records only; a mark it reads is made under padre.
    bool GravaStream(TFicheroStreamElementoGPS& contexto) const;
    bool LeeStream(TFicheroStreamElementoGPS& contexto, TElementoGPS* padre);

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
    std::unique_ptr<TRkBaliza> baliza;       // the point's mark (name, symbol, attached files); also a child
                                             // of the track element
};

// One per-point value column of a fixed-column record: field id and columns (from 1, inclusive).
struct TCampoPuntVol {
    int32_t campo = -1;
    int32_t primera = -1;
    int32_t ultima = -1;

    // The first column (from 1) of a B record after its fixed part "B HHMMSS DDMMmmmN DDDMMmmmE V PPPPP GGGGG".
    static constexpr int kPrimeraColumnaExtensionB = 36;
    // From a seven-character I-record entry: "ffll" then the IGC code; false for an entry too short, or
    // whose columns are no number, start inside the B record's fixed part or end before they start.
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
