// The real-time reader thread of a port slot (real_time_thread.h): connection, polling batches, hand-over to
// the fleet, the messages to the user-interface thread and the GPS state sounds.
#include "gps/real_time_thread.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "base/program_log.h"
#include "gps/live/fleet.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/protocol_list.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "model/fields/sound_queue.h"
#include "platform/system_services.h"
#include "platform/thread_platform.h"
#include "settings/config.h"

namespace {

// The system's default beep: the "SystemDefault" sound alias, played without waiting.
constexpr const char16_t* kAliasPitido = u"SystemDefault";
// The distance method of the path the fixes draw: great circle (TPuntoCoord::Distancia).
constexpr int kMetrosGeodesicos = 1;
constexpr double kSegundosDia = 86400.0;
constexpr uint32_t kSndAsync = 0x0001;
constexpr uint32_t kSndAlias = 0x00010000;

void PitidoDefecto() {
    orvan_platform::PlaySoundFile(kAliasPitido, kSndAlias | kSndAsync);
}

std::atomic<TThreadTiempoReal::TFuncPitido> pitido_sistema{nullptr};

void Pita() {
    TThreadTiempoReal::TFuncPitido f = pitido_sistema;
    (f != nullptr ? f : &PitidoDefecto)();
}

void Log(const char* texto) {
    RegistraComun(texto, true);
}

} // namespace

void TThreadTiempoReal::SetPitidoSistema(TFuncPitido pitido) {
    pitido_sistema = pitido;
}

TThreadTiempoReal::TThreadTiempoReal(int puerto, TControlFlota* flota)
    : TThreadZVK(kNombreHilo), puerto_(puerto), flota_(flota), progreso_(nullptr, &monitor_) {}

TThreadTiempoReal::~TThreadTiempoReal() {
    Parate(false);
    CierraEnlace();
}

bool TThreadTiempoReal::Inicia(TEventoGPSb* sink) {
    Log("Orden MovingMap thread Inicia");
    parar_ = false;
    terminado_ = false;
    monitor_.stop = false;
    sink_ = sink;
    progreso_.destino = sink;
    return Start();
}

void TThreadTiempoReal::Parate(bool mantener_enlace) {
    mantener_enlace_ = mantener_enlace;
    if (terminado_ || GetState() == kCreated) return;
    Log("Orden MovingMap thread Parate");
    {
        // From here on the thread delivers nothing more: the flag is set while no delivery runs.
        std::lock_guard<std::mutex> g(cerrojo_entrega_);
        parar_ = true;
    }
    for (int i = 0; i < kEsperasParada && !terminado_; ++i) {
        orvan_platform::SleepMs(kMsEsperaParada);
        monitor_.Cancelar();
    }
    if (!terminado_) Warning_Orvandal(kWarningNoResponde, kTextoNoResponde, 1);
}

void TThreadTiempoReal::RequestStop() {
    parar_ = true;
    monitor_.Cancelar();
}

void TThreadTiempoReal::SignalEnd() {
    terminado_ = true;
}

template <class F> bool TThreadTiempoReal::Entrega(F&& f) {
    std::lock_guard<std::mutex> g(cerrojo_entrega_);
    if (parar_) return false;
    f();
    return true;
}

TDatosGPSActual TThreadTiempoReal::DatosActuales() const {
    std::lock_guard<std::mutex> g(cerrojo_datos_);
    return actual_;
}

DString TThreadTiempoReal::UltimoError() const {
    std::lock_guard<std::mutex> g(cerrojo_datos_);
    return ultimo_error_;
}

void TThreadTiempoReal::SetActual(const TDatosGPSActual& datos, bool a_flota) {
    {
        std::lock_guard<std::mutex> g(cerrojo_datos_);
        actual_ = datos;
    }
    if (a_flota && flota_ != nullptr) Entrega([&] { flota_->SetDatosGPS(datos); });
}

void TThreadTiempoReal::PostMensaje(bool tambien_estado) {
    if (sink_ == nullptr) return;
    Entrega([&] {
        sink_->PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealFix, puerto_);
        if (tambien_estado) sink_->PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealCambioEstado, puerto_);
    });
}

void TThreadTiempoReal::PostEstado(const char* texto, const char* detalle) {
    Log(texto);
    if (sink_ == nullptr) return;
    Entrega([&] {
        auto* estado = new TMensajeEstadoGPS;
        estado->puerto = puerto_;
        estado->valor = 1;
        estado->texto = texto;
        estado->texto2 = detalle;
        // The sink frees the record when it does not post it.
        sink_->PostIfNotPending(WM_POSTIEMPOREAL, kTiempoRealEstado, reinterpret_cast<intptr_t>(estado));
    });
}

void TThreadTiempoReal::PostEstado(const TErrorPr& error) {
    PostEstado(error.mensaje.c_str(), error.detalle.c_str());
}

void TThreadTiempoReal::CierraEnlace() {
    if (enlace_.Abierto()) enlace_.Cierra();
}

void TThreadTiempoReal::Termina() {
    fase_ = kFaseReposo;
    SignalEnd();
}

void TThreadTiempoReal::Run() {
    SetPriority(kAboveNormal);
    Log("MovingMap thread starts");
    protocolo_ = ProtocoloConfigurado(ListaProtocolos(), puerto_);
    TListaDatosGPS lista;
    TDatosGPSActual& primero = *lista.Actual();
    primero.estadoEnlace = TDatosGPSActual::kEnlaceConectando;
    if (protocolo_ != nullptr) primero.protocolo = protocolo_->GetNombreDatosGPS();
    SetActual(primero, puerto_ == 0);
    PostMensaje(false);
    if (protocolo_ == nullptr) {
        PostEstado(TProtocoloNoDisponible::kErrorNoDisponible, "");
        Termina();
        return;
    }
    try {
        TErrorPr error;
        TDatosReceptor receptor;
        if (ConectaPuertoConfigurado(ListaProtocolos(), &progreso_, &receptor, TProtocolo::kOperacionTiempoReal,
                                     puerto_, &enlace_, error, nullptr) != 1) {
            PostEstado(error);
            CierraEnlace();
            Termina();
            return;
        }
        TDatosGPSActual& d = *lista.Actual();
        DescripcionPuertoProtocolo(ListaProtocolos(), puerto_, TProtocolo::kOperacionTiempoReal, d.descripcion);
        // Not known until the source gives them.
        d.hdop = d.vdop = d.pdop = -1.0f;
        Log(("Thread Connected nport=" + std::to_string(puerto_)).c_str());
        for (;;) {
            if (parar_) {
                protocolo_->Para_Stream(&enlace_);
                Log("Fin bucle ppal MovingMap thread");
                char resumen[96];
                std::snprintf(resumen, sizeof resumen, "MovingMap thread: %lld fixes taken, %.0f m moved",
                              static_cast<long long>(fixes_tomados_), metros_recorridos_);
                Log(resumen);
                if (!mantener_enlace_) {
                    protocolo_->Desconecta(&enlace_);
                    CierraEnlace();
                }
                Log("EndThread3");
                Termina();
                return;
            }
            while (lista.Count() > 1)
                lista.Elimina(lista.Count() - 1);
            inicio_lectura_.Set_Ahora();
            fase_ = kFaseLectura;
            const bool sigue = Lote(lista);
            fase_ = kFaseReposo;
            // A batch cut short by a stop ends as a stop does (the link kept or closed as asked).
            if (!sigue && parar_) continue;
            if (!sigue) break;
            EntregaLote(lista);
        }
        protocolo_->Para_Stream(&enlace_);
        Termina();
    } catch (const TErrorPr& e) {
        PostEstado(e);
        CierraEnlace();
        Termina();
    } catch (...) {
        PostEstado(kErrorIndefinido2, "");
        CierraEnlace();
        Termina();
    }
}

bool TThreadTiempoReal::Lote(VectorP<TDatosGPSActual>& lista) {
    {
        std::lock_guard<std::mutex> g(cerrojo_datos_);
        ultimo_error_.Vacia();
    }
    int lecturas = protocolo_->Lecturas_Por_Ciclo();
    if (lecturas < 0) lecturas = kLecturasPorLote;
    int intento = 0;
    int paso = 0;
    while (intento < lecturas && !parar_) {
        inicio_lectura_.Set_Ahora();
        TErrorPr error;
        bool seguir = true;
        try {
            paso = 1;
            if (protocolo_->Pregunta_Datos_Actual(lista, &enlace_, 0, error, &progreso_) != 0) {
                lista.Ultimo()->estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
                return true;
            }
            paso = 2;
            FalloLectura(lista, error, intento, false, lecturas, seguir);
        } catch (const TErrorPr& e) {
            FalloLectura(lista, e, intento, true, lecturas, seguir);
        } catch (const TXErrorRScom& e) {
            DString texto;
            e.GetText(texto);
            PostEstado(texto.c_str(), "");
            Termina();
            return false;
        } catch (...) {
            const std::string texto = std::string(kErrorIndefinido1) + " tr=" + std::to_string(paso);
            PostEstado(texto.c_str(), "");
            Termina();
            return false;
        }
        if (!seguir) return false;
        ++intento;
    }
    if (!parar_) PostEstado(UltimoError().c_str(), "");
    return false;
}

void TThreadTiempoReal::FalloLectura(VectorP<TDatosGPSActual>& lista, const TErrorPr& error, int intento,
                                     bool excepcion, int& lecturas, bool& seguir) {
    {
        std::lock_guard<std::mutex> g(cerrojo_datos_);
        ultimo_error_ = error.mensaje;
    }
    TDatosGPSActual& d = *lista.Ultimo();
    d.estadoEnlace = TDatosGPSActual::kEnlaceSinDatos;
    SetActual(d, true);
    if (!excepcion && error.reintento == 0 && !parar_) {
        // The source says it has ended.
        PostEstado(error);
        Termina();
        seguir = false;
        return;
    }
    if (intento >= kFallosSilenciosos) {
        if (excepcion || intento < kFallosConPitido) Pita();
        PostMensaje(false);
    }
    if (!protocolo_->Stream_Continuo()) {
        lecturas = kLecturasSinStream;
        monitor_.Sleep(int(excepcion ? kPausaSinStreamExcepcionMs : kPausaSinStreamMs));
    }
}

void TThreadTiempoReal::EntregaLote(VectorP<TDatosGPSActual>& lista) {
    fase_ = kFaseEntrega;
    en_lote_ = lista.Count();
    entregados_ = 0;
    bool repinta = false;
    for (int i = 0; i < lista.Count(); ++i) {
        const TDatosGPSActual& d = *lista[i];
        if (d.fixValido && flota_ != nullptr) {
            bool cambiado = false;
            if (!Entrega([&] { flota_->RecibePosicion(puerto_, d, cambiado); })) {
                fase_ = kFaseReposo;
                return;
            }
            // The fleet reports one change word: the mobile moved or changed and wants a repaint.
            repinta = repinta || cambiado;
            // One receiver fix comes as several records (GGA, RMC...): a fix is new when its place is, or its
            // time of day (a GGA before the first date carries the computer's date).
            const double paso = fixes_tomados_ > 0 ? ultimo_fix_.Distancia(d.posicion, kMetrosGeodesicos) : 0.0;
            const double hora_del_dia = std::fmod(d.hora.Segs1970(), kSegundosDia);
            const bool hora_nueva = d.horaValida && hora_del_dia != hora_ultimo_fix_;
            if (fixes_tomados_ == 0 || paso > 0.0 || hora_nueva) ++fixes_tomados_;
            if (paso > 0.0) metros_recorridos_ += paso;
            ultimo_fix_ = d.posicion;
            if (d.horaValida) hora_ultimo_fix_ = hora_del_dia;
        }
        if (parar_) {
            fase_ = kFaseReposo;
            return;
        }
        ++entregados_;
    }
    fase_ = kFaseReposo;
    const TDatosGPSActual antes = DatosActuales();
    const TDatosGPSActual& nuevo = *lista.Ultimo();
    SetActual(nuevo, true);
    // The fleet reports no state word of its own: the link or fix state of the record is what changes.
    const bool cambio_estado = antes.estadoEnlace != nuevo.estadoEnlace || antes.fixValido != nuevo.fixValido;

    bool anuncia;
    if (nuevo.fixValido)
        anuncia = repinta;
    else
        anuncia = (nuevo.hora - ultimo_anunciado_).Segundos() > kIntervaloSinPosicionS;
    if (nuevo.estadoEnlace != TDatosGPSActual::kEnlaceRecibiendo || cambio_estado) anuncia = true;
    if (anuncia) {
        PostMensaje(cambio_estado);
        ultimo_anunciado_ = nuevo.hora;
    }
    SonidoEstado(antes.estadoEnlace, antes.fixValido, nuevo);
}

void TThreadTiempoReal::SonidoEstado(int enlace_antes, bool posicion_antes, const TDatosGPSActual& ahora) {
    if (!ahora.identificador.IsEmpty() || !bool(Config().Voice_Message_GPS_Connect)) return;
    const bool recibe_antes = enlace_antes == TDatosGPSActual::kEnlaceRecibiendo;
    const bool recibe = ahora.estadoEnlace == TDatosGPSActual::kEnlaceRecibiendo;
    int sonido = 0;
    if (!recibe_antes && recibe)
        sonido = kSonidoConectado;
    else if (!posicion_antes && ahora.fixValido)
        sonido = kSonidoPosicionOk;
    else if (recibe_antes && !recibe)
        sonido = kSonidoDesconectado;
    else if (posicion_antes && !ahora.fixValido)
        sonido = kSonidoSinPosicion;
    if (sonido != 0) Pitidos().SonidoEstadoGPS(sonido);
}

// ---- The fleet's handle ----

TLectorHiloTiempoReal::TLectorHiloTiempoReal(int puerto, TControlFlota* flota)
    : hilo_(new TThreadTiempoReal(puerto, flota)) {}

TLectorHiloTiempoReal::~TLectorHiloTiempoReal() {
    // A thread that still runs is stopped and frees itself when Run returns (TThreadZVK's delete).
    delete hilo_;
}

bool TLectorHiloTiempoReal::Espera(uint32_t ms) {
    if (hilo_->Terminado()) return true;
    orvan_platform::SleepMs(ms);
    return hilo_->Terminado();
}

std::unique_ptr<TLectorTiempoReal> CreaLectorTiempoReal(int puerto, TControlFlota* flota) {
    if (puerto < 0 || puerto >= TControlFlota::kNumPuertos) return nullptr;
    return std::make_unique<TLectorHiloTiempoReal>(puerto, flota);
}
