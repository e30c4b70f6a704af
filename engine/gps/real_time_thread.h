// TThreadTiempoReal: the worker thread that keeps one GPS source of a port slot (0 to 2) alive. It connects
// the slot's protocol, polls it in batches, hands every record to the fleet and tells the user-interface
// thread through WM_POSTIEMPOREAL. The fleet makes one through the reader maker gps_hooks.cpp registers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/dstring.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "gps/gps_state.h"
#include "gps/live/real_time_links.h"
#include "gps/protocols/comm_progress.h"
#include "gps/protocols/serial_link.h"

class TControlFlota;
class TEventoGPSb;
class TProtocolo;
class TErrorPr;

// One port slot's reader. Made, started, stopped and deleted on the user-interface thread (by the fleet,
// through TLectorTiempoReal); Run and everything it calls run on the reader's own thread. The two sides meet
// only through the stop flag, the monitor's cancellation and the ended flag, and through the delivery lock:
// every call into the fleet and the sink is made under it and only while no stop was asked, so that once
// Parate has returned the thread touches neither, even when it is still blocked in a protocol and outlives
// its owner's wait (deleting it then hands the object over to its thread, see TThreadZVK).
class TThreadTiempoReal : public TThreadZVK {
public:
    static constexpr const char* kNombreHilo = "TThreadTiempoReal";
    // Polls per batch when the protocol gives a negative number, and for a source without a live stream
    // after a failure (with the pause between its attempts).
    static constexpr int kLecturasPorLote = 20;
    static constexpr int kLecturasSinStream = 200;
    static constexpr uint32_t kPausaSinStreamMs = 2000;
    static constexpr uint32_t kPausaSinStreamExcepcionMs = 1000;
    // Failed polls of a batch before the user hears and sees the lost fix, and how many beep.
    static constexpr int kFallosSilenciosos = 2;
    static constexpr int kFallosConPitido = 20;
    // Without a position the user interface is told at most once per this much fix time.
    static constexpr double kIntervaloSinPosicionS = 1.5;
    // Parate waits this many times this long for the thread to end, then warns.
    static constexpr int kEsperasParada = 20;
    static constexpr uint32_t kMsEsperaParada = 100;
    static constexpr int kWarningNoResponde = 43001;
    static constexpr const char* kTextoNoResponde = "TThreadTiempoReal no responde!";
    static constexpr const char* kErrorIndefinido1 = "Undefined error 1 in TThreadTiempoReal::Run";
    static constexpr const char* kErrorIndefinido2 = "Undefined error 2 in TThreadTiempoReal::Run";
    // Phases.
    static constexpr int kFaseReposo = 0, kFaseEntrega = 1, kFaseLectura = 2;
    // The GPS state sounds of the sound queue, by what changed.
    static constexpr int kSonidoPosicionOk = 1, kSonidoConectado = 2, kSonidoDesconectado = 3, kSonidoSinPosicion = 4;

    // Port slots outside 0..2 never get a reader (the fleet checks).
    TThreadTiempoReal(int puerto, TControlFlota* flota);
    ~TThreadTiempoReal() override;

    // Clears the stop and ended flags, keeps the sink (null: nothing is posted) and starts the thread.
    bool Inicia(TEventoGPSb* sink);
    // Asks the thread to end and waits for it, at most kEsperasParada x kMsEsperaParada, cancelling the
    // monitor at each step so that a protocol blocked in a read returns; then warns 43001. Nothing on an
    // ended thread. With mantener_enlace the protocol stays connected and the link open.
    void Parate(bool mantener_enlace);

    void Run() override;
    // Marks the thread as ended.
    void SignalEnd() override;
    // Deleting a thread that still runs: the stop request without the wait.
    void RequestStop() override;

    bool Terminado() const { return terminado_; }
    int Fase() const { return fase_; }
    int64_t EntregadosLote() const { return entregados_; }
    int64_t RegistrosLote() const { return en_lote_; }
    int Puerto() const { return puerto_; }
    // Copies taken under the reader's lock.
    TDatosGPSActual DatosActuales() const;
    DString UltimoError() const;
    // Whether the link is still open (read after the thread ended).
    bool EnlaceAbierto() const { return enlace_.Abierto(); }

    // The system's default beep, sounded for failed polls; tests count it. Null: the default.
    using TFuncPitido = void (*)();
    static void SetPitidoSistema(TFuncPitido pitido);

private:
    // Runs f on the fleet and sink unless a stop was asked; false when it did not run.
    template <class F> bool Entrega(F&& f);
    void PostMensaje(bool tambien_estado);
    void PostEstado(const char* texto, const char* detalle);
    void PostEstado(const TErrorPr& error);
    // One polling batch: true while reading goes on.
    bool Lote(VectorP<TDatosGPSActual>& lista);
    void FalloLectura(VectorP<TDatosGPSActual>& lista, const TErrorPr& error, int intento, bool excepcion,
                      int& lecturas, bool& seguir);
    void EntregaLote(VectorP<TDatosGPSActual>& lista);
    void SonidoEstado(int enlace_antes, bool posicion_antes, const TDatosGPSActual& ahora);
    void SetActual(const TDatosGPSActual& datos, bool a_flota);
    void CierraEnlace();
    void Termina();

    const int puerto_;
    TControlFlota* const flota_;      // not owned
    TEventoGPSb* sink_ = nullptr;     // not owned
    TProtocolo* protocolo_ = nullptr; // owned by the protocol list
    TPuertoCom enlace_;
    TMonitorProc monitor_;
    TProgresoComm progreso_;

    mutable std::mutex cerrojo_datos_; // the current record and the last error text
    TDatosGPSActual actual_;
    DString ultimo_error_;
    std::mutex cerrojo_entrega_; // held while the thread calls into the fleet or the sink
    std::atomic<bool> parar_{false};
    std::atomic<bool> terminado_{false};
    std::atomic<bool> mantener_enlace_{false};
    std::atomic<int> fase_{kFaseReposo};
    std::atomic<int64_t> entregados_{0};
    std::atomic<int64_t> en_lote_{0};
    // The fixes handed to the fleet since the start and the path they draw, for the log line at the stop
    // (the reader's thread only).
    int64_t fixes_tomados_ = 0;
    double metros_recorridos_ = 0.0;
    TPuntoCoord ultimo_fix_;
    double hora_ultimo_fix_ = -1.0; // seconds of the day
    TTempsUTC inicio_lectura_;
    TTempsUTC ultimo_anunciado_;
};

// The fleet's handle of a reader (TLectorTiempoReal): it owns the thread object; deleting a thread that did
// not answer Parate leaves it to end on its own thread.
class TLectorHiloTiempoReal : public TLectorTiempoReal {
public:
    TLectorHiloTiempoReal(int puerto, TControlFlota* flota);
    ~TLectorHiloTiempoReal() override;
    void Inicia(TEventoGPSb* sink) override { hilo_->Inicia(sink); }
    // The whole bounded stop of Parate (without keeping the link).
    void Para() override { hilo_->Parate(false); }
    bool Espera(uint32_t ms) override;
    TDatosGPSActual Datos() const override { return hilo_->DatosActuales(); }
    TThreadTiempoReal& Hilo() { return *hilo_; }

private:
    TThreadTiempoReal* hilo_; // owned; deleted with the thread's hand-over rule
};

// The maker the gps folder registers with RegistraCreadorLectorTiempoReal.
std::unique_ptr<TLectorTiempoReal> CreaLectorTiempoReal(int puerto, TControlFlota* flota);
