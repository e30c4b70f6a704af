// TProtocolo, the base of every GPS position source and transfer protocol, with TErrorPr, the error
// they raise, and the shared operations of the protocols (work on the UI thread, packet texts, questions,
// the check of uploaded waypoints). The real-time readers, the transfer jobs and the protocol list call
// protocols only through this interface.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/vectors.h"

class TBalizas;
class TBalizasBase;
class TDatosGPSActual;
class TElementoGPS;
class TProgresoComm;
class TPuertoCom;
class TRuta;
class TTempsUTC;
class TTrack;
class TTracksDisp;
struct TDatosReceptor;

// A failed protocol operation. retry 0: the connection or operation cannot go on; any other value: a
// transient failure the caller may retry. Plain value.
class TErrorPr {
public:
    TErrorPr() = default;
    // Copies message and detail ("detail extra" when both are given), retry = codigo, and hands the line
    // "COMM Error: message detail" to the GPS log service.
    TErrorPr(int codigo, const char* mensaje, const char* detalle, const char* extra = nullptr);
    TErrorPr(const TErrorPr&) = default;
    TErrorPr& operator=(const TErrorPr&) = default;

    DString mensaje;          // shown to the user ("Comunicaciones" texts)
    DString detalle;          // the fixed text of the protocol and the packet or sentence concerned
    uint8_t reintento = 0;    // see above
    uint8_t sinRespuesta = 0; // the device did not answer at all
    int32_t palabra = 0;
};

// Builds an error as above and throws it.
[[noreturn]] void Lanza_ErrorPr(int codigo, const char* mensaje, const char* detalle, const char* extra = nullptr);
// Throws a copy of an error.
[[noreturn]] void Relanza_ErrorPr(const TErrorPr& error);

// Language texts of the protocols (section "Comunicaciones" unless said).
constexpr int kTextoPaquetes = 6; // "%d %d %d %d": the four counters of a packet transfer
constexpr int kTextoParada = 8;   // the operation was stopped
constexpr int kTextoBalizaDesplazada = 33;
constexpr int kTextoBalizaNoEncontrada = 43; // "%s": the waypoint's name
constexpr int kTextoListaBalizas = 11;       // section "Balizas": the base name of a list read from a receiver

// The name of the next waypoint list read from a receiver: text 11 of "Balizas", a blank and a number
// counting such lists in the process from 1. Any thread.
DString Nombre_Nueva_Lista_Balizas();

// The base of the protocols. Shared by the real-time reader of its device slot and the transfer jobs,
// which call it one at a time from their own threads; it holds no lock but that of its last lines. The
// operations below are the defaults a protocol keeps unless it replaces them: "NOP" operations throw
// TErrorPr(0, "NOP", "").
class TProtocolo : public TBasePostExecute {
public:
    // Operation code of the real-time reader's connection.
    static constexpr int kOperacionTiempoReal = 14;
    // More consecutive identify failures than this end ConectaP.
    static constexpr int kMaxFallosIdentifica = 4;
    // Waypoints read back farther than this from where they were sent are reported.
    static constexpr double kErrorMaximoBaliza = 10.0;

    // A null short name becomes "XXX".
    TProtocolo(const char* nombre, const char* nombre_corto);
    ~TProtocolo() override = default;

    // Identifies the receiver until it answers with a text, a stop is asked or (without keep-trying)
    // once: false with the error after more than four failures in a row, a failure with retry 0, or a
    // stop (text 8, retry 0).
    virtual bool ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion,
                          bool insistir, TErrorPr& error);
    virtual void Desconecta(TPuertoCom* /*enlace*/) {}
    // Writes "!!!!" as the identification text and answers true.
    virtual bool Identifica(TProgresoComm* monitor, TDatosReceptor* receptor, TPuertoCom* enlace, bool insistir,
                            int operacion, TErrorPr& error);
    virtual void Lee_Tracks(TProgresoComm* monitor, VectorP<TTrack>& tracks, TPuertoCom* enlace, bool cabeceras);
    // The tracks the receiver holds, by name, in its order; the base lists none.
    virtual void Lista_Tracks(TProgresoComm* /*monitor*/, VectorP<TTracksDisp>& /*lista*/, TPuertoCom* /*enlace*/) {}
    virtual void Envia_Balizas(TProgresoComm* /*monitor*/, TBalizas& /*balizas*/, TPuertoCom* /*enlace*/) {}
    virtual void Envia_Tracks(TProgresoComm* /*monitor*/, VectorP<TTrack>& /*tracks*/, TPuertoCom* /*enlace*/) {}
    // Empties the container, appends a new list named by text 11 of "Balizas" and a running number of
    // the process, and reads the receiver's waypoints into it.
    virtual void Lee_Balizas_Nueva_Lista(TProgresoComm* monitor, VectorP<TBalizas>& listas, TPuertoCom* enlace);
    virtual void Lee_Balizas(TProgresoComm* /*monitor*/, TBalizas& /*balizas*/, TPuertoCom* /*enlace*/) {}
    virtual void Envia_Rutas(TProgresoComm* /*monitor*/, TRuta& /*ruta*/, TPuertoCom* /*enlace*/) {}
    virtual void Lee_Rutas(TProgresoComm* /*monitor*/, VectorP<TRuta>& /*rutas*/, TPuertoCom* /*enlace*/) {}
    // Non-zero when new data went into the newest record of the list; 0 with the reason in the error.
    virtual int Pregunta_Datos_Actual(VectorP<TDatosGPSActual>& lista, TPuertoCom* enlace, int reservado,
                                      TErrorPr& error, TProgresoComm* monitor);
    virtual void Para_Stream(TPuertoCom* /*enlace*/) {}
    // The spare transfer operations (transfer code 12, and one the auto-detecting wrapper forwards).
    virtual void Operacion_Extra(TProgresoComm* /*monitor*/, TPuertoCom* /*enlace*/) {}
    virtual void Operacion_Extra2(TProgresoComm* /*monitor*/, TPuertoCom* /*enlace*/, void* /*datos*/) {}
    virtual void Borra_Tracks(TPuertoCom* /*enlace*/) {}
    virtual void Borra_Balizas(TPuertoCom* /*enlace*/) {}
    virtual void Borra_Rutas(TPuertoCom* /*enlace*/) {}
    virtual void Pon_Fecha_Hora(TPuertoCom* enlace, const TTempsUTC& hora);
    virtual bool Envia_Posicion(TPuertoCom* /*enlace*/, const TDatosGPSActual& /*datos*/) { return false; }
    // Empties the list, deleting its items when it owns them.
    virtual void Vacia_Lista(VectorI<TElementoGPS>& lista);
    virtual void Capacidades(bool& a, bool& b) { a = b = false; }
    virtual bool Consulta() { return false; }
    // The baud rate an operation wants, -1 none.
    virtual int Velocidad_Defecto(TPuertoCom* /*enlace*/, int /*operacion*/) { return -1; }
    // Capability query 1: the source streams continuously (its port is opened by the device slot and
    // the reader polls without pause); network sources answer false.
    virtual bool Stream_Continuo() { return true; }
    // Capability queries 2 to 19. 2: offered in the protocol choice of the device-slot settings. The
    // base answers true for 2 and 19, for 18 what 4 answers, false for the others.
    virtual bool Capacidad(int consulta);
    virtual void Lista_Velocidades(VectorS<int>& /*velocidades*/, int& /*defecto*/) {}
    virtual bool Consulta_Velocidades() = 0;
    virtual bool Nota_Operacion(int /*operacion*/) { return false; }
    virtual bool Nota_Operacion2(int /*operacion*/) { return false; }
    virtual DString GetNombre() const { return nombre_; }
    virtual DString GetNombreCorto() const { return nombreCorto_; }
    virtual bool Acepta_USB() const { return false; }
    // The protocol name the GPS state records carry.
    virtual DString GetNombreDatosGPS() const { return nombreCorto_; }
    virtual bool Consulta2() { return true; }
    // Polls per real-time cycle; negative: the reader uses 20.
    virtual int Lecturas_Por_Ciclo() { return -1; }
    virtual bool Consulta3() { return false; }

    DString texto3; // free for the protocols

    // The last line received and the last line not understood: set by the reader of the protocol's
    // slot, read by the data fields on the user-interface thread (copies, under their own lock).
    DString UltimaLinea() const;
    DString LineaDesconocida() const;
    void PonUltimaLinea(const DString& linea);
    void PonLineaDesconocida(const DString& linea);

protected:
    DString nombre_;
    DString nombreCorto_;

private:
    mutable std::mutex mutexLineas_;
    DString ultimaLinea_;
    DString lineaDesconocida_;
};

// Runs funcion(datos) on the UI thread and waits: at most 5000 ms for it to start, then until it ends.
// False when it did not start in time; the call is then withdrawn and, should it still come, runs
// nothing and touches nothing of the caller. On the UI thread itself it runs at once. Any thread.
using TFuncHiloPrincipal = void (*)(void* datos);
bool Ejecuta_En_Hilo_Principal(TProtocolo* objeto, TProgresoComm* monitor, TFuncHiloPrincipal funcion, void* datos);
constexpr int kEsperaInicioHiloPrincipalMs = 5000;

// Sets the step text of a packet transfer from the monitor's four counters.
void Texto_Paquete(TProgresoComm* monitor);
// The question hook's answer for the value; without a hook, waits until a stop is asked and answers -33.
int Pregunta_Monitor(TProgresoComm* monitor, int valor);
// Reads the receiver's waypoints back and throws TErrorPr (retry 0) for the first sent waypoint it
// lacks (text 43) or holds more than 10 m away (text 33 and "\r\n(name:err=<m>m)").
void Verifica_Balizas_Enviadas(TProtocolo* protocolo, TProgresoComm* monitor, TBalizasBase& balizas,
                               TPuertoCom* enlace);
