// TDatosGPSActual, one snapshot of what a position source knows at one moment (the last fix, motion,
// satellites, instruments sharing the link, the link's state), and TListaDatosGPS, the record list of
// one real-time reader. The protocols fill records; the reader copies the newest into the fleet and the
// mobile it belongs to; the data fields and the facade read the copies.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "geodesy/point.h"

class TElementoGPS;
class TPuntVol;

// A plain value: no base, nothing virtual, owns its texts and no other object. Not synchronised: a
// record belongs to the thread that fills it until it is copied out. Units are SI, angles radians
// clockwise from north; a negative speed, course or dilution means "none".
class TDatosGPSActual {
public:
    static constexpr float kSinAltitud = -9999.0f;
    static constexpr int kNumInstrumentos = 14;
    // The link state.
    static constexpr int32_t kEnlaceSinDatos = 0;
    static constexpr int32_t kEnlaceRecibiendo = 1;
    static constexpr int32_t kEnlaceConectando = 2;

    // Slots (from 0) of the instrument values.
    enum : int {
        kVelocidadVertical = 0,
        kAltitudBarometrica = 2,
        kTemperaturaAire = 5,
        kVelocidad = 7,
        kVientoVelocidad = 9,
        kVientoDireccion = 10,
        kPlaneo = 12,
        kValor14 = 13,
    };
    // The presence flags, one per instrument or marine value, in this order.
    enum TPresencia : int {
        kPresVelocidadVertical,
        kPresReservada1,
        kPresAltitudBarometrica,
        kPresValor5,
        kPresTemperatura,
        kPresReservada2,
        kPresViento,
        kPresValor12,
        kPresValor13,
        kPresVelocidadAgua,
        kPresTemperaturaAgua,
        kPresProfundidad,
        kPresVientoRelativo,
        kPresRumboVerdadero,
        kNumPresencias
    };

    TDatosGPSActual();
    // Every member is copied; the texts become copies of their own.
    TDatosGPSActual(const TDatosGPSActual&) = default;
    TDatosGPSActual& operator=(const TDatosGPSActual&) = default;
    ~TDatosGPSActual() = default;

    // A new empty record; the caller owns it. Every call gives a record of its own.
    static TDatosGPSActual* GetDatosGPSActual();

    // Fills a track point: position words, the fix time as seconds since 1970, the low byte of the
    // satellite count and, only when the course is known, the course in whole steps of 2 degrees.
    void A_PuntVol(TPuntVol& punto) const;
    // Starts the satellite list in the program's own form: "$ZVKSIRFGSV,0,12," and no GSA sentence.
    void Inicia_Satelites_Sirf_ZVK();
    // Appends one channel to that list: number, elevation and azimuth (degrees), quality, used flag.
    void Anyade_Satelite_Sirf_ZVK(int numero, float elevacion, float azimut, float calidad, bool usado);

    TPuntoCoord posicion;  // its altitude word: metres, kSinAltitud when none
    TTempsUTC hora;        // UTC time of the fix
    bool horaValida;       // only a sentence without time clears it
    bool simulado;         // simulated or replayed: never sets the device clock
    bool fixValido;        // the record holds a position fix
    int32_t satelites;     // used in the fix; -1 unknown
    bool diferencial;      // differential fix
    float velocidad;       // over ground, m/s
    int32_t reservadoA;    // copied, set by no protocol
    float rumbo;           // over ground, from true north
    float rumboMagnetico;  // course plus the reported magnetic variation
    DString identificador; // remote mobile; empty for the own receiver
    float hdop;
    float vdop;
    float pdop;
    int32_t calidadSenyal; // percent from sources that give one; negative none
    DString ultimaFrase;   // last position sentence as received after "$"
    DString descripcion;   // becomes the mobile's description when not empty
    DString textoExtra;    // free text of the extended GGA sentence
    DString frasesSatelites;
    DString frasesGSA;
    DString protocolo;           // short name of the protocol that made the record
    DString propiedades;         // property items the mobile applies to itself
    DString textoReserva;        // copied, set by no protocol
    int32_t estadoEnlace;        // kEnlaceSinDatos, kEnlaceRecibiendo or kEnlaceConectando
    bool fechaValida;            // the fix time carries a real date
    int32_t tiempoRecepcion = 0; // ms the reader spent on the sentence
    float instrumentos[kNumInstrumentos];
    float rumboVerdadero;          // compass or gyro heading; negative none
    float velocidadAgua;           // m/s through water
    float temperaturaAgua;         // kelvin
    float profundidad;             // metres below the transducer
    float vientoRelativoVelocidad; // m/s
    float vientoRelativoAngulo;    // 0 to 2 pi
    float aceleracionLongitudinal; // m/s2, valid while externas
    float aceleracionLateral;      // m/s2, valid while externas
    float radioGiro;               // metres, valid while externas
    TElementoGPS* amigo;           // the friends-list element of the record, not owned; may be null
    bool tomable;                  // the fix intake stops at a record without it
    bool presencias[kNumPresencias];
    bool externas; // accelerations and turn radius come with the record
};

// The record list of one real-time reader: owning, built holding one empty record. The protocols
// write into the newest; between polls every record but the first is dropped.
class TListaDatosGPS : public VectorP<TDatosGPSActual> {
public:
    TListaDatosGPS();
    // The newest record (the last).
    TDatosGPSActual* Actual() const { return Ultimo(); }
};
