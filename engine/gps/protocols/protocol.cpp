// The protocol base, its errors and the shared operations of the protocols (protocol.h).
#include "gps/protocols/protocol.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "base/time_values.h"
#include "facade/program_log_gps.h"
#include "gps/gps_state.h"
#include "gps/protocols/comm_progress.h"
#include "model/interfaces/gps_transfers.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

constexpr const char* kNoImplementada = "NOP";
// Any non-empty text would do for ConectaP, which takes a filled name field as a receiver that
// answered.
constexpr const char* kSinIdentificar = "!!!!";
constexpr const char* kTextoPaqueteSimple = "Paquete %d ";
constexpr int kPasoEsperaMs = 100;
// Distance method of the check of uploaded waypoints: on the ellipsoid.
constexpr int kMetodoElipsoide = 3;

// Running number of the lists read from receivers, from 1 for the process.
std::atomic<int> g_numero_lista{0};

// Null becomes an empty string because callers pass the result straight to Dsprintf as a format or
// to a DString.
const char* TextoCommProtocol(int numero) {
    const char* t = Texto_Idioma_Seccion("Comunicaciones", numero);
    return t != nullptr ? t : "";
}

// One call handed to the UI thread. Held by the waiting caller and by the queued call; the last to let
// go deletes it, so a call that runs after its caller gave up finds it still there, sees it abandoned
// and runs nothing.
class TLlamadaHiloPrincipal : public TBasePostExecute {
public:
    TLlamadaHiloPrincipal(TFuncHiloPrincipal funcion, void* datos) : funcion_(funcion), datos_(datos) {}

    void Ejecuta(void*) {
        bool correr;
        {
            // The lock makes starting and abandoning exclude each other: whichever side takes it
            // first decides, so the function can't begin once Espera has returned false.
            std::lock_guard<std::mutex> g(mutex_);
            correr = !abandonada_;
            iniciada_ = correr;
        }
        if (correr) {
            funcion_(datos_);
            hecha_.SetEvent();
        }
        // Espera may wake on the event and its caller may drop its share before this line is
        // reached. The queued call's own share keeps the object, and the event in it, alive until
        // here.
        Suelta();
    }
    // Waits for the start; false (and the call abandoned) when it did not start in time.
    bool Espera(uint32_t ms) {
        if (hecha_.WaitForSingleObject(ms) == TEventZVK::kSignalled) return true;
        {
            std::lock_guard<std::mutex> g(mutex_);
            // A time-out alone doesn't mean failure. If the function starts after 1 s and takes 8
            // s, the 5 s wait expires with iniciada_ set, the wait goes on without limit and the
            // answer is true after about 9 s.
            if (!iniciada_) {
                abandonada_ = true;
                return false;
            }
        }
        // Returning while the function runs would let the caller destroy what datos_ points to, so
        // there is no limit here.
        hecha_.WaitForSingleObject(uint32_t(-1));
        return true;
    }
    void Suelta() {
        // The atomic decrement lets only one of the two holders see zero. Neither may touch the
        // object after its own call.
        if (--referencias_ == 0) delete this;
    }

private:
    TFuncHiloPrincipal funcion_;
    // Belongs to the caller and is not freed here; it must stay valid until Espera returns.
    void* datos_;
    std::mutex mutex_;
    bool iniciada_ = false;
    bool abandonada_ = false;
    TEventZVK hecha_;
    std::atomic<int> referencias_{2};
};

} // namespace

// ---- TErrorPr --------------------------------------------------------------------------------------

TErrorPr::TErrorPr(int codigo, const char* mensaje_, const char* detalle_, const char* extra)
    : mensaje(mensaje_ != nullptr ? mensaje_ : ""), detalle(detalle_ != nullptr ? detalle_ : ""),
      reintento(uint8_t(codigo)) {
    // An extra text without a detail is dropped.
    if (extra != nullptr && !detalle.IsEmpty()) detalle << " " << extra;
    try {
        if (TRegistraGPS* log = ProgramLogGPS()) log->ErrorComm(mensaje.c_str(), detalle.c_str());
    } catch (...) {
        // A failing log must not replace the error being built, so the exception stops here and
        // only leaves a mark on the message.
        mensaje << "(...)";
    }
}

void Lanza_ErrorPr(int codigo, const char* mensaje, const char* detalle, const char* extra) {
    throw TErrorPr(codigo, mensaje, detalle, extra);
}

void Relanza_ErrorPr(const TErrorPr& error) {
    // The copy constructor doesn't log, so passing an error on adds no second line to the GPS log.
    throw TErrorPr(error);
}

// ---- TProtocolo ------------------------------------------------------------------------------------

TProtocolo::TProtocolo(const char* nombre, const char* nombre_corto)
    : nombre_(nombre != nullptr ? nombre : ""), nombreCorto_(nombre_corto != nullptr ? nombre_corto : "XXX") {}

bool TProtocolo::ConectaP(TProgresoComm* monitor, TPuertoCom* enlace, TDatosReceptor* receptor, int operacion,
                          bool insistir, TErrorPr& error) {
    int fallos = 0;
    for (;;) {
        // A fresh error for each pass, with reintento 0 by default: an Identifica that returns
        // false without filling it in ends the connection at once.
        TErrorPr local;
        if (!Identifica(monitor, receptor, enlace, insistir, operacion, local)) {
            // With insistir, four retryable failures in a row are tolerated and the fifth ends the
            // loop. A success in between sets the count back to 0.
            if (++fallos > kMaxFallosIdentifica || local.reintento == 0) {
                error = local;
                return false;
            }
        } else {
            fallos = 0;
        }
        const bool identificado = receptor != nullptr && !receptor->textos[TDatosReceptor::kNombre].IsEmpty();
        if (identificado || TProgresoComm::Cancelado(monitor) || !insistir) break;
    }
    // Checked again after the loop, so a stop wins even when the receiver was identified in the
    // same pass.
    if (TProgresoComm::Cancelado(monitor)) {
        error = TErrorPr(0, TextoCommProtocol(kTextoParada), "");
        return false;
    }
    return true;
}

bool TProtocolo::Identifica(TProgresoComm*, TDatosReceptor* receptor, TPuertoCom*, bool, int, TErrorPr&) {
    // The text ends ConectaP's loop after one pass, even with insistir, for protocols that have no
    // identification of their own.
    if (receptor != nullptr) receptor->textos[TDatosReceptor::kNombre] = kSinIdentificar;
    return true;
}

void TProtocolo::Lee_Tracks(TProgresoComm*, VectorP<TTrack>&, TPuertoCom*, bool) {
    Lanza_ErrorPr(0, kNoImplementada, "");
}

void TProtocolo::Pon_Fecha_Hora(TPuertoCom*, const TTempsUTC&) {
    Lanza_ErrorPr(0, kNoImplementada, "");
}

DString TProtocolo::UltimaLinea() const {
    // The returned copy is built before the guard lets go, so a reader never sees a line half
    // replaced by PonUltimaLinea.
    std::lock_guard<std::mutex> g(mutexLineas_);
    return ultimaLinea_;
}

DString TProtocolo::LineaDesconocida() const {
    std::lock_guard<std::mutex> g(mutexLineas_);
    return lineaDesconocida_;
}

void TProtocolo::PonUltimaLinea(const DString& linea) {
    std::lock_guard<std::mutex> g(mutexLineas_);
    ultimaLinea_ = linea;
}

void TProtocolo::PonLineaDesconocida(const DString& linea) {
    std::lock_guard<std::mutex> g(mutexLineas_);
    lineaDesconocida_ = linea;
}

DString Nombre_Nueva_Lista_Balizas() {
    const char* base = Texto_Idioma_Seccion("Balizas", kTextoListaBalizas);
    DString nombre(base != nullptr ? base : "");
    // The atomic increment gives lists read at the same time on different threads different
    // numbers.
    nombre << " " << (++g_numero_lista);
    return nombre;
}

void TProtocolo::Lee_Balizas_Nueva_Lista(TProgresoComm* monitor, VectorP<TBalizas>& listas, TPuertoCom* enlace) {
    const DString nombre = Nombre_Nueva_Lista_Balizas();
    listas.Vacia(listas.Owns());
    auto lista = std::make_unique<TBalizas>();
    lista->SetNombre(TStringNomFitx(nombre.c_str()));
    lista->PonFlag(TElementoGPS::kFlagNuevo, true);
    TBalizas* nueva = lista.get();
    // The list goes into the container before it is read. If Lee_Balizas throws, the waypoints
    // read so far stay there, under a number already used up.
    listas.Inserta(lista.release());
    Lee_Balizas(monitor, *nueva, enlace);
}

void TProtocolo::Vacia_Lista(VectorI<TElementoGPS>& lista) {
    lista.Vacia(lista.Owns());
}

int TProtocolo::Pregunta_Datos_Actual(VectorP<TDatosGPSActual>&, TPuertoCom*, int, TErrorPr&, TProgresoComm*) {
    return 0;
}

bool TProtocolo::Capacidad(int consulta) {
    switch (consulta) {
    case 1:
        return Stream_Continuo();
    case 2:
    case 19:
        return true;
    case 18:
        // Goes through the virtual call, so a protocol that overrides the answer to 4 changes 18
        // as well, provided it leaves 18 to this base.
        return Capacidad(4);
    default:
        return false;
    }
}

// ---- Shared operations -----------------------------------------------------------------------------

bool Ejecuta_En_Hilo_Principal(TProtocolo*, TProgresoComm*, TFuncHiloPrincipal funcion, void* datos) {
    if (funcion == nullptr) return false;
    // Waiting here for a call that only this thread can run would never end.
    if (TThreadZVK::InMainThreadNow()) {
        funcion(datos);
        return true;
    }
    auto* llamada = new TLlamadaHiloPrincipal(funcion, datos);
    llamada->PostExecuteF(&TLlamadaHiloPrincipal::Ejecuta, nullptr, 0);
    const bool ok = llamada->Espera(kEsperaInicioHiloPrincipalMs);
    // Drops only the caller's share. After a time-out the queued call still holds the object and
    // deletes it when it runs.
    llamada->Suelta();
    return ok;
}

void Texto_Paquete(TProgresoComm* monitor) {
    if (monitor == nullptr || monitor->monitor == nullptr) return;
    const int32_t* c = monitor->progreso.contador;
    DString texto;
    // Counters 7, 0, 0, 0 give "Paquete 7 ", while 7, 20, 1, 3 use the language text, which must
    // take four integers. A zero c[3] with a non-zero c[2] also uses the long form.
    if (c[3] < 0 || (c[3] == 0 && c[2] == 0))
        texto.Dsprintf(kTextoPaqueteSimple, c[0]);
    else
        texto.Dsprintf(TextoCommProtocol(kTextoPaquetes), c[0], c[1], c[2], c[3]);
    monitor->monitor->texto = texto;
}

int Pregunta_Monitor(TProgresoComm* monitor, int valor) {
    if (monitor != nullptr && monitor->pregunta != nullptr) return monitor->pregunta(monitor->datosPregunta, valor);
    while (!TProgresoComm::Cancelado(monitor)) {
        if (monitor == nullptr) break; // nobody could ever ask for the stop
        // The stop flag is polled, so a stop is noticed after at most about one step of 100 ms.
        TMonitorProc::Sleep(monitor->monitor, kPasoEsperaMs);
    }
    return kRespuestaParada;
}

void Verifica_Balizas_Enviadas(TProtocolo* protocolo, TProgresoComm* monitor, TBalizasBase& balizas,
                               TPuertoCom* enlace) {
    TBalizas leidas;
    // Read once for the whole check. Waypoints the receiver holds beyond those sent are ignored.
    protocolo->Lee_Balizas(monitor, leidas, enlace);
    for (int i = 0; i < balizas.Count(); ++i) {
        const TBaliza* b = balizas.At(i);
        if (b == nullptr) continue;
        // The search uses the name as Nombre_GPS gives it, not the list's own name field.
        const DString nombre = b->Nombre_GPS();
        const int j = leidas.Busca_Nombre(nombre.c_str());
        if (j < 0) {
            DString texto;
            texto.Dsprintf(TextoCommProtocol(kTextoBalizaNoEncontrada), nombre.c_str());
            Lanza_ErrorPr(0, texto.c_str(), "");
        }
        const double error = b->punto.Distancia(leidas.At(j)->punto, kMetodoElipsoide);
        // Exactly 10 m still passes; 10.5 m throws, and the waypoints after it are not checked.
        if (error > TProtocolo::kErrorMaximoBaliza) {
            DString texto(TextoCommProtocol(kTextoBalizaDesplazada));
            texto << "\r\n(" << nombre << ":"
                  << "err=" << error << "m)";
            Lanza_ErrorPr(0, texto.c_str(), "");
        }
    }
}
