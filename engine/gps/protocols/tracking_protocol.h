// TProtocolo_QWL, the live vehicle-tracking web service as a position source: it logs in, polls the
// service for the positions, messages and alarms of the mobiles the account follows and turns each into a
// GPS state record for the fleet; TProtocolo_QWL_Broadcast, the same source on the service's broadcast
// channels. Both are items of the protocol list; the real-time reader of a device slot polls them.
// Files: tracking_protocol.cpp (requests, login, cycles, logs), tracking_answers.cpp (answer texts).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "gps/protocols/protocol.h"

class TDatosGPSActual;
class TMonitorProc;

// One protocol object serves one device slot: its cycle runs on that slot's reader thread. The channel
// and the login id are also read and set from the user-interface thread (Set_Canal) and from transfer
// threads, so they are kept under the object's lock; the cycle count shared by every instance is atomic
// and the exchange log has a lock of its own.
class TProtocolo_QWL : public TProtocolo {
public:
    static constexpr const char* kNombre = "Orvan-Friends-Q";
    static constexpr const char* kNombreCorto = "Friends-Q";
    // Seconds from 1970-01-01 to 2000-01-01, the service's epoch.
    static constexpr uint32_t kEpoca2000 = 946684800u;
    // Attempts of one request before it fails.
    static constexpr int kIntentos = 3;
    // A login younger than this is kept by a new connection, s.
    static constexpr double kValidezLogin = 60.0;
    static constexpr int kPausaLoginMs = 1000;
    static constexpr int kPasoEsperaMs = 1000;
    // The state request is repeated every this many cycles.
    static constexpr uint32_t kCiclosEstado = 10;
    // How far back the first positions request of a run reaches, s.
    static constexpr uint32_t kRetrocesoMaximo = 3600;
    // The identifier the cycle writes on the reader's record to see whether an answer replaced it.
    static constexpr const char* kMarca = "XXXXXXXXXXXXXXXXXXXX";
    // Answers longer than this are refused whole, bytes.
    static constexpr size_t kMaxRespuesta = 4u << 20;
    // The channel item of the broadcast pages: the private channel's password follows it.
    static constexpr const char* kPrefijoCanal = "X611=";
    // The file of the exchange log, in the data root.
    static constexpr const char* kFicheroIntercambios = "regInterMLP.log";
    // The setting that holds the service's base address (scheme and host; "http://" is assumed without a
    // scheme), and its default.
    static constexpr const char* kSeccionHost = "GPRS";
    static constexpr const char* kClaveHost = "GPRS_Tracking_Host";
    static constexpr const char* kHostDefecto = "http://tracking.orvanduvari.example";
    // Codes of the error lines.
    static constexpr int kErrorLoginRespuesta = 1001;
    static constexpr int kErrorLoginPeticion = 1003;
    static constexpr int kErrorPeticion = 1004;

    // Error texts of the service and of the cycle.
    static constexpr const char* kErrorSinSession = "No se ha recibido session_id";
    static constexpr const char* kErrorParseLogin = "Error parseando respuesta de login";
    static constexpr const char* kErrorRxVacio = "rx vacio";
    static constexpr const char* kErrorConexion = "Error de Conexion con QWL: ";
    static constexpr const char* kErrorSinF = "Error: Mensaje incompleto. Falta F.";
    static constexpr const char* kErrorSinLogin = "Error , no hay login";
    static constexpr const char* kErrorStop = "Error orden STOP";
    static constexpr const char* kErrorExcepcion = "Exception in TProtocolo_QWL::Pregunta_Datos_Actual";
    static constexpr const char* kErrorEnviaPunto = " TProtocolo_QWL::Envia_Punto no debug!";
    static constexpr const char* kErrorSinHttp = "No HTTP client is loaded: the tracking service cannot be reached";
    static constexpr const char* kErrorRespuestaGrande = "The tracking service's answer is too long";

    TProtocolo_QWL();
    ~TProtocolo_QWL() override = default;

    bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion, bool insistir,
                  TErrorPr& error) override;
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    bool Envia_Posicion(TPuertoCom* enlace, const TDatosGPSActual& datos) override;
    bool Stream_Continuo() override { return false; }
    bool Capacidad(int consulta) override;
    bool Consulta_Velocidades() override { return true; }
    // The query part of the login URL.
    virtual DString Texto_Login() const;

    // The channel becomes kPrefijoCanal and the text, or empty for an empty text.
    void Set_Canal(const char* texto);
    DString Canal() const;
    DString LoginId() const;
    uint32_t ServidorTiempo() const { return servidorTiempo_; }
    uint32_t Intervalo() const { return intervalo_; }

    // Logs in: true with the login id set, else false with the reason.
    bool Login(DString& error, TMonitorProc* monitor);
    // One request with its retries: true with the answer and its pieces (split at "&", CR and LF).
    bool Peticion(const std::string& url, std::string& respuesta, std::vector<std::string>& piezas,
                  TMonitorProc* monitor, DString& error);
    bool Pide_Estado(VectorP<TDatosGPSActual>& lista, TMonitorProc* monitor, DString& error);
    // inicio negative: from the server time; fin 0: no end; dispositivo null: every mobile.
    bool Pide_Posiciones(VectorP<TDatosGPSActual>& lista, TMonitorProc* monitor, DString& error, int64_t inicio,
                         int64_t fin, const char* dispositivo, bool posiciones);

    // ---- Answers (tracking_answers.cpp) ----
    // The records of an answer (every piece after the first) into the list; false without an F record.
    bool Lee_Respuesta(const std::vector<std::string>& piezas, VectorP<TDatosGPSActual>& lista, DString& error);
    // The login answer: true with the login id, else false with the reason (and the error line for ERROR).
    bool Lee_Login(const std::string& respuesta, const std::string& url, DString& error);
    // A "B" piece into the record (position, fix time, fix valid, link state); false when it does not read.
    static bool Lee_Posicion(const std::string& pieza, TDatosGPSActual& datos);
    static DString Texto_Error(int codigo);
    // One property item "X<field>=<value>", with prefijado after "PRMLP:".
    static bool Lee_Item_Propiedad(const char* item, int& campo, DString& valor, bool prefijado);
    // The text with the session id and the private channel's password replaced by "***", as every
    // logged line carries it.
    static std::string Oculta_Secretos(const std::string& texto);
    // Splits at any of the separators, empty pieces dropped.
    static std::vector<std::string> Separa(const std::string& texto, const char* separadores);

    // The process-wide count of polling cycles.
    static uint32_t Ciclos() { return ciclos_.load(); }

protected:
    TProtocolo_QWL(const char* nombre, const char* nombre_corto);

    // The plain cycle, without its exception guard.
    int Ciclo(VectorP<TDatosGPSActual>& lista, int reservado, DString& error, TProgresoComm* monitor);
    // The service's base: the host setting, with "http://" before a host that names no scheme.
    std::string Base() const;
    bool Get(const std::string& url, std::string& respuesta, DString& error, TMonitorProc* monitor);
    void Registra_Error(int codigo, const std::string& url, const std::string& rx, const char* texto);
    void Registra_Intercambio(const char* nombre, const std::string& url, const std::string& rx);
    void Informa_Error(const std::string& url, const DString& error, size_t largo_rx, TMonitorProc* monitor);

    mutable std::mutex cerrojo_; // guards canal_ and loginId_
    DString canal_;
    DString loginId_;
    std::atomic<uint32_t> servidorTiempo_{0};
    TTempsUTC ultimaPeticion_; // unset: no request yet
    TTempsUTC tiempoLogin_;
    std::atomic<uint32_t> intervalo_{15};
    uint32_t intervaloMin_ = 15;

    static std::atomic<uint32_t> ciclos_;
};

// The broadcast channels: logs in as a broadcast client, asks the broadcast pages and trims records older
// than one hour after every cycle.
class TProtocolo_QWL_Broadcast : public TProtocolo_QWL {
public:
    static constexpr const char* kNombre = "Orvan-Broadcast";
    static constexpr const char* kNombreCorto = "Brod";
    static constexpr double kEdadMaxima = 3600.0;
    static constexpr const char* kErrorExcepcionBroadcast =
        "Exception in TProtocolo_QWL_Broadcast::Pregunta_Datos_Actual";

    TProtocolo_QWL_Broadcast();
    int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado, TErrorPr& error,
                              TProgresoComm* monitor) override;
    DString Texto_Login() const override;

    // Moves records older than the limit (s since 1970) out, last first, while more than one remains; a
    // set-aside message or property record comes back when its mobile still has a record.
    static void Recorta(VectorP<TDatosGPSActual>& lista, double limite);
};
