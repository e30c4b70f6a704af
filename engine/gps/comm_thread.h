// TThreadComm, one transfer with a GPS receiver (send or receive waypoints, tracks and routes, identify
// the receiver, set the clock from it, delete its data, search the port and speed a receiver answers
// on). The transfer job makes one object per transfer on the slow process's worker and calls Run there
// directly; no second thread is started. Every step reports through the transfer's TProgresoComm.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "gps/protocols/serial_link.h"
#include "model/interfaces/gps_transfers.h"

class TErrorPr;
class TProgresoComm;
class TProtocolo;
class TTrack;

// The answer of the port search (operation 25).
struct TResultadoBusquedaGPS {
    int32_t puerto = -1;
    DString protocolo; // "NMEA" or "Sirf" when found
    int32_t velocidad = 0;
    bool encontrado = false;
    DString mensaje; // why nothing was found
};

// The data of operations 2 and 20: the tracks are read into the container.
struct TDatosLecturaTracks {
    VectorP<TTrack>* tracks = nullptr;
    bool cabeceras = false; // the flag handed to the protocol's track reading
    int32_t indice = -1;    // the track to read; negative: chosen by EligeTracks
};

// What a search read at one speed looks like.
enum class TReconocimientoGPS { kNada, kNMEA, kSirf };
// NMEA: at least 40 bytes, at most 10 with the high bit, and some "$", "," and line end. SiRF otherwise:
// at least 20 bytes, at least 4 with the high bit, and some 0xA0 and 0xA2 (its start bytes).
TReconocimientoGPS Reconoce_Datos_GPS(const char* bytes, int longitud);

// The title of an operation's progress window (ampersands removed); false and empty for operations that
// show none.
bool TituloOperacionComm(int operacion, void* datos, DString& titulo);

// Owned by the transfer job, used on its worker thread only.
class TThreadComm : public TThreadZVK {
public:
    // Operation codes.
    enum : int {
        kEnviaBalizas = 1,
        kLeeTracks = 2,
        kEnviaTracks = 3,
        kIdentifica = 4,
        kLeeBalizas = 5,
        kEnviaRutas = 6,
        kLeeRutas = 7,
        kHoraDesdeGPS = 9,
        kEnvioExtra = 10,
        kBorraTracks = 11,
        kOperacionExtra = 12,
        kCompruebaGPS = 14,
        kEnvioDatos = 19,
        kLeeTracks2 = 20,
        kBorraBalizas = 21,
        kBorraRutas = 22,
        kExtraContexto = 23,
        kExtraContexto2 = 24,
        kBuscaGPS = 25,
        kSoloConecta = 26,
    };
    // The answer of the track choice that means: make the tracks, read none.
    static constexpr int kCreaTracks = -2;
    // The port search: bytes read per try, the speeds tried, the read time of each pass and the ports.
    static constexpr int kBytesBusqueda = 1000;
    static constexpr int kVelocidadesBusqueda[3] = {4800, 9600, 19200};
    static constexpr int kEsperaPasoMs[2] = {500, 4000};
    static constexpr int kPrimerPuertoBusqueda = -1;
    static constexpr int kUltimoPuertoBusqueda = 9;

    // puerto: the device slot whose protocol and port are used. datos: see the operation codes.
    TThreadComm(TProgresoComm& progreso, int operacion, void* datos, int puerto);
    ~TThreadComm() override;

    void Run() override;

    bool BuscaGPS(TResultadoBusquedaGPS& resultado, TProgresoComm* progreso);
    // The index of the track to read for a negative index (unchanged otherwise); see comm_thread.cpp.
    int EligeTracks(int indice, VectorP<TTrack>& tracks);
    // Polls the receiver once; the error text says why it did not answer. Always true.
    bool IdentificaGPS(TProtocolo* protocolo, TPuertoCom* enlace, DString& error);

    bool Conectando() const { return conectando_; }
    // What the last Run came to: whether it succeeded, and its message (the error text of a failure, or
    // what a successful operation reports, such as the clock set).
    bool Exito() const { return exito_; }
    const DString& Resultado() const { return resultado_; }
    TPuertoCom& Enlace() { return enlace_; }
    const TDatosReceptor& Receptor() const { return receptor_; }

protected:
    // Opens the slot's port and connects its protocol; false with the error.
    virtual bool Conecta(TErrorPr& error);
    // The protocol of the slot.
    virtual TProtocolo* Protocolo();
    // Opens one port of the search at a speed; false when it does not open.
    virtual bool AbrePuertoBusqueda(TPuertoCom& enlace, int puerto, int velocidad);

private:
    // Performs the operation on the connected protocol; false (with the message) when it failed.
    bool Ejecuta(TProtocolo* protocolo, DString& mensaje);
    void LeeTracks(TProtocolo* protocolo, TDatosLecturaTracks& datos);

    TProgresoComm& progreso_;
    int operacion_;
    void* datos_;
    int puerto_;
    TPuertoCom enlace_;
    TDatosReceptor receptor_;
    bool conectando_ = false;
    bool exito_ = false;
    DString resultado_;
};
