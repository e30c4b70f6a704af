// The protocols of MLR receivers: TProtocolo_MLR_Nmea ("MLR nmea mode") with the receiver in its NMEA
// mode (identification by a "$PMLR" sentence, waypoints and track points as "WPL" sentences, waypoints and
// routes sent as "WPL" and "RTE"), and TProtocoloMLR ("MLR"), which reads tracks and waypoints in the
// receiver's binary transfer mode and routes in NMEA mode. The binary packet reader and the record
// decoders are free functions so that tests reach them. Owned by the protocol list; driven by the transfer
// jobs, the auto-detection or a configured slot (protocol.h), one operation at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "gps/protocols/terminal_protocol.h"

class TBaliza;
class TPuntVol;
class TRscombase;

// One raw record of a data packet.
struct TDatoMLR {
    std::vector<uint8_t> bytes;
};

// One binary packet as read from the receiver.
struct TPaqueteMLR {
    enum TTipoMsg : int { kNinguno = 0, kInicio = 1, kDatos = 2, kFin = 3 };
    uint8_t numero = 0;
    char tipo = 0; // 'T' track, 'W' waypoints, 'R' routes
    uint8_t version = 0;
    int tipoMsg = kNinguno;
    std::vector<std::unique_ptr<TDatoMLR>> datos;
    // "npaq=n TX=c tipoMsg=k numdatos=m", the detail of the errors about the packet.
    DString Texto() const;
};

// A route read posts WM_COMM_RUTA_MLR (system_numbers.h) to the monitor's sink when it starts.

// Record sizes of the binary packets.
constexpr int kTamanyoPuntoMLR = 18;
constexpr int kTamanyoBalizaMLR = 22;

// A "$PMLR" sentence of the body (from "$" to the last comma) with its checksum: "%04X" of the sum of the
// bytes, then CR LF.
DString Frase_PMLR(const char* cuerpo);
// The records of a binary packet.
void Decodifica_Punto_MLR(const uint8_t* registro, TPuntVol& punto);
void Decodifica_Baliza_MLR(const uint8_t* registro, TBaliza& baliza);
// Reads one packet (every read within 3000 ms); resincroniza lets garbage before the marker be skipped.
// Throws TErrorPr with the "Error MLR-n" texts, text 8 of "Comunicaciones" after a stop.
void Lee_Paquete_MLR(TRscombase* enlace, TPaqueteMLR& paquete, bool resincroniza, TProgresoComm* monitor);

class TProtocolo_MLR_Nmea : public TProtocoloNMEA {
public:
    static constexpr int kVelocidadNormal = 4800;
    static constexpr int kTotalPuntos = 8000;
    static constexpr int kMaxVacias = 8;

    TProtocolo_MLR_Nmea();

    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm*, VectorP<TRuta>&, TPuertoCom*) override {}
    int Velocidad_Defecto(TPuertoCom*, int) override { return kVelocidadNormal; }
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    int Lecturas_Por_Ciclo() override { return 2147483647; }
    // The note of an operation goes to texto3.
    bool Nota_Operacion(int operacion) override;
    bool Nota_Operacion2(int operacion) override;
    // The receiver-model question: yes for every MLR receiver in NMEA mode.
    virtual bool Modelo_Receptor(const TPuertoCom*) const { return true; }

protected:
    TProtocolo_MLR_Nmea(const char* nombre, const char* nombre_corto);
    // Back to the receiver's normal mode at 4800 baud.
    void Reinicia(TPuertoCom* enlace, TProgresoComm* monitor);
    void Envia_Frase(TPuertoCom* enlace, const char* frase);
};

class TProtocoloMLR : public TProtocolo_MLR_Nmea {
public:
    static constexpr int kTotalBalizas = 10;
    static constexpr int kIncrementoVolLibre = 13;
    static constexpr const char* kReceptorVolLibre = "MLR  SP24XC 2.70  VL1  21/01/02   VOL LIBRE";

    TProtocoloMLR();

    void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras) override;
    void Lee_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Lee_Rutas(TProgresoComm* monitor, VectorP<TRuta>& rutas, TPuertoCom* enlace) override;
    void Operacion_Extra(TProgresoComm* monitor, TPuertoCom* enlace) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    // Yes when the link's receiver is an SP24XC (and without a link).
    bool Modelo_Receptor(const TPuertoCom* enlace) const override;
    // 19200 and 38400 stay; any other rate becomes 38400.
    static int Velocidad_Normalizada(int velocidad);
    // The protocol never goes on after a packet error.
    static bool Sigue_Tras_Error() { return false; }

    // The track the next binary track read selects first (0: the receiver's current one).
    int pistaPedida = 0;

private:
    // Reopens the link at the rate for a binary transfer; the milliseconds it took.
    int Cambia_A_Binario(TPuertoCom* enlace, int velocidad);
    void Espera_Inicio(TPuertoCom* enlace, char tipo, TProgresoComm* monitor, const char* error, int t);
};
