// TProtocolo_Sirf, the protocol of receivers with a SiRF chip that speak its binary protocol: it only
// listens, finds the frames in the byte stream, and takes the position, fix, HDOP and time of the
// navigation message and the satellites of the tracker message into GPS state records. The protocol list
// owns it; the real-time reader of its device slot drives it (protocol.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "base/vectors.h"
#include "gps/protocols/protocol.h"

class TConfigPuerto;
class TDatosGPSActual;
class TRscombase;

// One frame's payload as read from the link; byte 0 is the message identifier.
struct TPaqueteSirf {
    uint16_t longitud = 0;
    std::string datos; // binary: may hold zero bytes
};

// Texts of the SiRF reader.
constexpr const char* kErrorSirfTimeoutInicio = "Timeout error in start byte";
constexpr const char* kErrorSirfNoSirf = "Error, received data is not SIRF protocol!";
constexpr const char* kErrorSirfTimeoutInicio2 = "Timeout error in start byte 2";
constexpr const char* kErrorSirfLongitud = "Error tout in 2 len bytes";
constexpr const char* kErrorSirfTamanyo = "Error in packet size.";
constexpr const char* kErrorSirfDatos = "Error in lendata.";
constexpr const char* kErrorSirfFinal1 = "Error last bytes 1";
constexpr const char* kErrorSirfFinal2 = "Error last bytes 2";
constexpr const char* kErrorSirfChecksum = "Error in packet checksum.";
constexpr const char* kErrorSirfSinPosicion = "Sirf error: No position messages received!";

// GPS time of a navigation message as UTC seconds since 1970. The message carries the week modulo 1024:
// the week taken is the latest week + k * 1024 whose time is not after `ahora` plus one day; the GPS-UTC
// leap seconds valid at that time are then subtracted (table to the one of 2017).
double Sirf_Segundos_UTC(int semana, double segundos_semana, double ahora);
// GPS-UTC leap seconds at a GPS time (seconds since 1970 on the GPS scale).
int Sirf_Segundos_Intercalares(double segundos_gps);

// The satellites a navigation message says the fix used: up to 12 numbers, 0 for an empty channel.
struct TUsadosSirf {
    static constexpr int kCanales = 12;
    uint8_t numeros[kCanales] = {};
    bool Usa(int numero) const;
};

// Used by the real-time reader of the slot it serves, on that reader's thread: its state is the count of
// dropped frames, the frame read while connecting (the first data, kept for the first read of data), the
// satellites the last navigation message used and the last tracker message, whose channels they mark.
class TProtocolo_Sirf : public TProtocolo {
public:
    static constexpr int kMaxLongitud = 500;
    static constexpr int kMsgNavegacion = 2;
    static constexpr int kMsgSatelites = 4;
    static constexpr int kMinNavegacion = 41;
    static constexpr int kMinSatelites = 185;

    TProtocolo_Sirf();

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    bool Capacidad(int consulta) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    bool Consulta_Velocidades() override { return true; }

    // One frame. False with the error's message set (and its retry where the reader names one). A frame
    // whose checksum is wrong is dropped: false with kErrorSirfChecksum (retry 1), counted.
    bool Lee_Paquete_Sirf(TRscombase* enlace, TPaqueteSirf& paquete, TErrorPr& error);
    // The same from any byte source: it answers up to n bytes, fewer or none when no more came in time.
    using FuenteSirf = std::function<std::string(int n)>;
    bool Lee_Trama_Sirf(const FuenteSirf& fuente, TPaqueteSirf& paquete, TErrorPr& error);
    // Message 2 into the newest record; false for a shorter payload or an empty list. The earth-centred
    // point gives a height above the ellipsoid: with the port's geoid flag set (no port: set) the geoid
    // model brings it above the geoid, as NMEA receivers give it. The earth-centred velocity gives the
    // speed and the course (none at rest). usados, when given, receives the satellites of the fix.
    static bool Lee_Navegacion_Sirf(const TPaqueteSirf& paquete, VectorP<TDatosGPSActual>& lista,
                                    const TConfigPuerto* ajustes = nullptr, TUsadosSirf* usados = nullptr);
    // Message 4 into the newest record's satellite list (the program's own form); false when short. A
    // channel's satellite is used when the navigation message's list (usados) holds it; without one none is.
    static bool Lee_Satelites_Sirf(const TPaqueteSirf& paquete, VectorP<TDatosGPSActual>& lista,
                                   const TUsadosSirf* usados = nullptr);

    // Frames dropped for a wrong checksum since the protocol was made.
    int TramasDescartadas() const { return descartadas_; }

    // One frame of the data read into the newest record, as Pregunta_Datos_Actual takes it: the navigation
    // message (true), whose satellites mark the channels of the last tracker message; the tracker message,
    // kept and shown with the last fix's satellites marked; others are skipped.
    bool Trata_Paquete_Sirf(const TPaqueteSirf& paquete, VectorP<TDatosGPSActual>& lista, const TConfigPuerto* ajustes);

private:
    std::atomic<int> descartadas_{0};
    TPaqueteSirf primera_; // the frame that proved the connection, not yet decoded
    bool hayPrimera_ = false;
    TUsadosSirf usados_;
    TPaqueteSirf tracker_; // the last tracker message
};
