// TProtocoloGarmin, the protocol of the protocol list (index 1, "Garmin") that talks to Garmin receivers in
// their binary serial protocol: identification (product data, protocol array, serial number), waypoint,
// route and track transfers with the laps of fitness receivers, the receiver's clock, and the current
// data from the PVT stream or by asking for position and time. Transfer jobs and the real-time reader
// drive it, one thread at a time.
// Files: garmin_link.cpp (packets over the serial link: sending, receiving, acknowledgements),
// garmin_protocol.cpp (the operations); garmin_packets.h (frames, capability record) and
// garmin_records.h (the D records) below them.
#pragma once

#include <cstdint>
#include <string>

#include "gps/garmin/garmin_packets.h"
#include "gps/protocols/protocol.h"

class TBaliza;
class TRscombase;

// Owned by the protocol list (or by the auto-detecting wrapper as a candidate). The capability record
// serves every transfer until the next identification. No lock: one thread drives it at a time.
class TProtocoloGarmin : public TProtocolo {
public:
    static constexpr int kVelocidad = 9600;
    // Product that must not be asked for its serial number.
    static constexpr int kProductoSinSerie = 96;
    static constexpr const char* kSinSerie = "NA";
    static constexpr int kTimeoutPVTMs = 1500;
    static constexpr int kTimeoutIdentificaMs = 500;
    static constexpr int kIntentosEnvio = 5;
    static constexpr int kIntentosPuntoTrack = 10;
    static constexpr int kFallosPVT = 5;
    // A track upload whose mode question found nobody to answer: nothing was sent.
    static constexpr const char* kErrorSinModoTrack = "The tracks were not sent: no upload mode was chosen";
    static constexpr const char* kErrorBasura = "Wrong data received from the GPS";

    TProtocoloGarmin();

    // ---- Operations of the protocol base ----
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) override;
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) override;
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    void Pon_Fecha_Hora(TPuertoCom* enlace, const TTempsUTC& hora) override;
    int Velocidad_Defecto(TPuertoCom* /*enlace*/, int /*operacion*/) override { return kVelocidad; }
    bool Capacidad(int consulta) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    bool Consulta_Velocidades() override { return true; }

    // Packet 12 with the command, acknowledged (one attempt).
    void Envia_Transfer_Complete(TRscombase* puerto, int comando);
    // One record of a track-log transfer; fin is set at its end.
    void Lee_Record_Track(TProgresoComm* monitor, TRscombase* puerto, VectorP<TTrack>& tracks, bool& fin,
                          bool cabeceras);

    // ---- Link layer (garmin_link.cpp) ----
    // Frames, stuffs and writes the packet, purging the port first when asked.
    void Envia_Paquete(TRscombase* puerto, const TPaqueteRx& paquete, bool purga);
    // Sends and waits for the two-byte acknowledgement [6: id, 0]; leer_dos: a first other packet is
    // followed by a second read. After `intentos` failed attempts (200 ms apart) the last error is thrown.
    void Envia_Orden(TRscombase* puerto, const TPaqueteRx& paquete, bool leer_dos, int intentos);
    // Reads one packet; false with the error for a silent line, garbage, a short frame or a negative
    // acknowledgement; a malformed frame throws. timeout_ms 0 or less: the setting.
    bool Recibe(TRscombase* puerto, TPaqueteRx& paquete, TErrorPr& error, int timeout_ms);
    // Recibe that throws its error; -1: the setting.
    void Recibe_Paquete(TRscombase* puerto, TPaqueteRx& paquete, int timeout_ms);
    // Sends one packet without purging and reads the answer; every failure throws.
    void RecibeTrans(TRscombase* puerto, const TPaqueteRx& enviado, TPaqueteRx& recibido);
    // Sends with purge, then receives with the setting's time-out.
    void Envia_y_Recibe(TRscombase* puerto, const TPaqueteRx& enviado, TPaqueteRx& recibido);

    TCapacidadesGarmin& Capacidades_Garmin() { return caps_; }
    int Producto() const { return producto_; }
    // The clock (seconds since 1970) the PVT reader undoes the week rollover against; 0: the system's.
    double relojPVT = 0.0;

private:
    // Reads the waypoints into the list (shared by both waypoint downloads).
    void Lee_Balizas_Lista(TProgresoComm* monitor, TBalizas& balizas, TRscombase* puerto);
    void Envia_Baliza(TRscombase* puerto, const TBaliza& baliza, int16_t pid);
    // The acknowledgement of a received packet, with purge.
    void Acusa(TRscombase* puerto, int id);
    // The steps of Identifica: the handshake, and the serial number.
    bool Saluda(TProgresoComm* monitor, TPuertoCom* enlace, bool insistir, TErrorPr& error);
    std::string Lee_Numero_Serie(TPuertoCom* enlace);

    TCapacidadesGarmin caps_;
    int32_t producto_ = -1;
    bool pvtIniciado_ = false;
    bool consulta13_ = false; // no operation sets it; capability query 13 answers yes while clear
};
