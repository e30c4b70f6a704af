// TProtocolo_Terminal, the base of the protocols that talk to a device in lines of text over a serial
// link (connecting by waiting for bytes, cutting lines and NMEA sentences, decoding NMEA sentences into
// GPS state records), and TProtocoloNMEA, the protocol of NMEA 0183 receivers. The protocol list owns
// them for the whole run; the real-time reader and the transfer jobs drive them (protocol.h).
// Files: terminal_protocol.cpp (connection, lines, sentences, decoding, reading the current data),
// nmea_protocol.cpp (identify, sending).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/dstring.h"
#include "gps/protocols/protocol.h"

class NmeaParserState;
class TConfigPuerto;
class TDatosGPSActual;
class TRscombase;

// The engine's NMEA log switch: while on, the terminal protocols write what they receive to the program
// log. Toggled by the viewer's command; any thread.
void SetRegistroNMEA(bool activo);
bool RegistroNMEA();

// Texts of the terminal protocols.
constexpr const char* kErrorNoNmea = "Error: Receiving no-nmea bytes. Perhaps the GPS is using an other protocol.";
constexpr const char* kErrorSinMensajeNmea = " Error receiving NMEA, no message received! ";
constexpr const char* kErrorSinPosicionNmea = "No se reciben mensajes NMEA de posicion";
constexpr const char* kErrorFraseNmea = "Error in NMEA sentence received";
constexpr const char* kErrorConexionTerminal = "Undeferror en TProtocolo_Terminal::ConectaP, tr=";
constexpr int kTextoSinRespuesta = 1;  // "Comunicaciones": the device stopped answering
constexpr int kTextoErrorLectura = 64; // "Comunicaciones": the port could not be read

// One protocol object serves one device slot at a time; its reader state below is touched only by the
// thread that drives the connection. It carries over from one connection to the next.
class TProtocolo_Terminal : public TProtocolo {
public:
    // Received bytes without the start character from which a connection or a read reports them.
    static constexpr int kLimiteNoNmea = 100;
    // " Error receiving NMEA..." lines logged per run.
    static constexpr int kMaxRegistrosSinMensaje = 100;

    TProtocolo_Terminal(const char* nombre, char inicio, int32_t timeout_lectura, const char* nombre_corto);
    ~TProtocolo_Terminal() override = default;

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    bool Consulta_Velocidades() override { return false; }

    // One line of the link into texto (line end dropped); false after max_vacias empty reads with
    // avisa_silencio set (error retry 1, text 1 of "Comunicaciones").
    bool Lee_Linea(TRscombase* enlace, DString& texto, int& longitud, TErrorPr& error, bool avisa_silencio,
                   int max_vacias, int max_bytes);
    // Lee_Linea; a line without "$" is replaced by the next one when reintenta is set.
    bool Lee_Linea_NMEA(TRscombase* enlace, DString& texto, TErrorPr& error, bool reintenta, bool avisa_silencio,
                        int max_vacias);
    // One NMEA sentence ("$" ... LF) into frase: the position of its LF (above 0), or -1 when none came
    // (with espera set, the reason in the error).
    int Lee_Sentencia(TRscombase* enlace, DString& frase, bool espera, int32_t& tiempo_recepcion, TErrorPr& error);
    // Decodes one sentence into the record; true when it received something the real-time reader must
    // pass on. no_posicion counts the sentences without position.
    bool Trata_Sentencia_NMEA(const char* frase, TDatosGPSActual& datos, int& no_posicion, DString& ultimo_tipo,
                              const TConfigPuerto* ajustes, TErrorPr& error);

    // The count of logged " Error receiving NMEA..." lines, process-wide.
    static void ReiniciaRegistrosSinMensaje() { registrosSinMensaje_ = 0; }

    bool gllPermitido = true;
    bool wplComoFix = false;
    double profundidad = -1.0; // metres from "DBT"; negative none
    char finLinea = '\n';
    DString ultimoTipo;
    int32_t timeoutLectura;
    char caracterInicio;
    int32_t lecturas = 0;
    int32_t lineas = 0;
    DString grupoSatelites; // the GSV sentences of the group being received, all of one talker
    uint32_t ultimoGSA = 0;

    // The last complete GSV group of one talker (GP, GL, GA, GB, QZ ...) and the tick it completed at.
    struct TGrupoTalker {
        DString talker;
        DString frases;
        uint32_t tick = 0;
    };
    // A receiver of several systems sends one group per talker each second: the record's satellite
    // sentences join the groups completed within kVidaGrupoMs of the newest, so a group of one system
    // neither replaces nor empties those of the others, and a system no longer reported drops out.
    static constexpr uint32_t kVidaGrupoMs = 1500;
    static constexpr size_t kMaxTalkers = 8;
    std::vector<TGrupoTalker> gruposTalker;

private:
    void Aplica_Profundidad(TDatosGPSActual& datos) const;
    // Takes one GSV sentence into the group of its talker; true when it completed a group.
    bool Anyade_GSV(const NmeaParserState& s, uint32_t ahora);
    DString Frases_Grupos(uint32_t ahora);

    DString grupoTalker_;  // the talker of the group being received
    int grupoNumero_ = -1; // the number of its last sentence; -1 none

    static std::atomic<int32_t> registrosSinMensaje_;
};

class TProtocoloNMEA : public TProtocolo_Terminal {
public:
    static constexpr int kFallosIdentifica = 5;
    static constexpr int kDecimales = 4;
    static constexpr int kPausaPuntoMs = 2000;
    static constexpr int kPausaBalizaMs = 500;

    TProtocoloNMEA();

    bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir, int operacion,
                    TErrorPr& error) override;
    void Envia_Balizas(TProgresoComm* monitor, TBalizas& balizas, TPuertoCom* enlace) override;
    void Envia_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace) override;
    void Envia_Rutas(TProgresoComm* monitor, TRuta& ruta, TPuertoCom* enlace) override;
    bool Envia_Posicion(TPuertoCom* enlace, const TDatosGPSActual& datos) override;
    void Capacidades(bool& a, bool& b) override { a = b = true; }
    bool Capacidad(int consulta) override;
    void Lista_Velocidades(VectorS<int>& velocidades, int& defecto) override;
    bool Consulta_Velocidades() override { return false; }
    int Lecturas_Por_Ciclo() override { return 2147483647; }

protected:
    // The variants that speak NMEA under another name.
    TProtocoloNMEA(const char* nombre, const char* nombre_corto);
};
