// The routing and route-detail threads (routing_threads.h).
#include "routing/threads/routing_threads.h"

#include <exception>
#include <string>

#include "base/program_log.h"
#include "platform/thread_platform.h"
#include "model/elements/element_block.h"
#include "routing/search/route_request.h"
#include "tracks/route.h"
#include "waypoints/waypoint.h"

namespace {

// Passed to WaitForSingleObject by both Run loops, so an idle thread does not poll: it sleeps
// until someone calls SetEvent. A flag that an idle thread must notice, such as salir_, is
// therefore set first and followed by SetEvent.
constexpr uint32_t kSinLimite = 0xFFFFFFFFu;
// Steps in a row that detail nothing before the detail work gives up.
constexpr int kIntentosSinAvance = 50;

} // namespace

// Tests a single bit, so the other bits of the state byte may hold anything.
bool Hacia_Primer_Punto(const TRuta& ruta) {
    return (ruta.estado & kEstadoHaciaPrimerPunto) != 0;
}

// A route of n points has n - 1 legs. With 5 points, 3 detailed legs give true and 4 give false. A
// route without an on-road record counts as having nothing to detail, so after a true answer
// Get_Tramos_OnRoad can be used without a null test.
bool Ruta_Por_Detallar(const TRuta& ruta) {
    const TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    return tramos != nullptr && tramos->detallados < ruta.NumPuntos() - 1;
}

// ---- TThreadRouting ----

TThreadRouting::TThreadRouting(TServiciosRouting* servicios)
    : TThreadZVK("TThreadRouting"), servicios_(servicios), evento_(std::make_unique<TEventZVK>()),
      monitor_(std::make_unique<TMonitorProc>()) {}

TThreadRouting::~TThreadRouting() {
    if (iniciado_ && !terminado_) {
        RequestStop();
        // Bounded wait for Run to set terminado_: 100 steps of 100 ms by default, about 10
        // seconds.
        for (int i = 0; i < kPasosEspera && !terminado_; ++i)
            orvan_platform::SleepMs(uint32_t(paso_espera_ms_));
    }
    // Past this point the thread has ended (a thread still running owns this object and runs this
    // destructor itself once Run returns), so the new route is no one else's.
}

// The order matters: salir_ is set before the event, so that the woken Run finds it and leaves its
// loop. Cancelling the monitor is for a thread that is calculating instead of waiting; the
// calculation gets the same monitor.
void TThreadRouting::RequestStop() {
    salir_ = true;
    monitor_->Cancelar();
    evento_->SetEvent();
}

bool TThreadRouting::ResultadoListo() const {
    std::lock_guard<std::mutex> l(mutex_);
    return listo_;
}

// The lock covers the reading of the pointer, not the use of the route behind it, which the caller
// does not receive ownership of.
TRuta* TThreadRouting::RutaPendiente() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pendiente_;
}

DString TThreadRouting::TextoError() const {
    std::lock_guard<std::mutex> l(mutex_);
    return error_;
}

// The thread is created by the first request, not by the constructor. A failed Start clears
// iniciado_ again, so that a later call makes a new attempt and the destructor does not wait for a
// thread that does not exist.
void TThreadRouting::Arranca() {
    if (iniciado_) return;
    iniciado_ = true;
    if (!Start()) {
        iniciado_ = false;
        RegistraComun("TThreadRouting: the thread could not be started", true);
    }
}

bool TThreadRouting::Recalcula(TRuta* ruta, const TPuntoCoord& inicio, int valor) {
    std::unique_lock<std::mutex> l(mutex_);
    const int puntos = ruta != nullptr ? ruta->NumPuntos() : 0;
    // An empty route is refused in either case. One point is enough with the first-point bit,
    // because that point is the target; without the bit the target is the last point and two are
    // needed.
    const bool sin_destino = ruta == nullptr || (puntos < 2 && !Hacia_Primer_Punto(*ruta)) || puntos < 1;
    // One request at a time: a result that is ready but not yet taken also blocks, since nueva_
    // still holds its geometry.
    if (ocupado_ || pendiente_ != nullptr || nueva_ != nullptr || listo_ || sin_destino) {
        ++saltos_;
        saltado_ = true;
        // With the present constants this logs skips 20, 30, 40 and so on up to 190, then stays
        // silent until an accepted request sets the count back to 0.
        if (saltos_ > kPrimerSkipRegistrado && saltos_ % kPasoSkipRegistrado == 0 && saltos_ < kFinSkipRegistrado) {
            std::string linea = "skip ThreadRouting " + std::to_string(int(ocupado_.load())) + "," +
                                std::to_string(reinterpret_cast<uintptr_t>(pendiente_)) + "," +
                                std::to_string(int(listo_)) + "," + std::to_string(puntos);
            RegistraComun(linea.c_str(), true);
        }
        return false;
    }
    RegistraComun("Start ThreadRouting Recalc (event)", true);
    saltado_ = false;
    pendiente_ = ruta;
    inicio_ = inicio;
    valor_ = valor;
    // The target is copied now, under the lock, so the thread works from destino_ and
    // atributo_destino_ and does not read the caller's route during the search.
    const TBaliza* destino = ruta->At(Hacia_Primer_Punto(*ruta) ? 0 : puntos - 1);
    destino_ = destino != nullptr ? destino->punto : TPuntoCoord();
    atributo_destino_ = destino != nullptr ? int32_t(destino->Atributos() & 0xFFFF) : 0;
    nueva_ = std::make_unique<TRuta>();
    nueva_->ancho = ruta->ancho;
    nueva_->valor_estilo = ruta->valor_estilo;
    nueva_->estado = ruta->estado;
    abandonado_ = false;
    // A monitor left cancelled by an earlier Cancel would make Recalculo discard the new result at
    // its HayStop test.
    monitor_->Reset();
    saltos_ = 0;
    modo_itinerario_ = false;
    // Released before the event is set, because the woken thread takes this same mutex first. The
    // true returned below means that the request was queued, not that a route was found.
    l.unlock();
    Arranca();
    evento_->SetEvent();
    return true;
}

void TThreadRouting::Calcula_Itinerario(TElementoGPS* itinerario, const TPuntoCoord& inicio, double distancia) {
    RegistraComun("Start ThreadRouting Calcula_Itinerario (event)", true);
    {
        std::lock_guard<std::mutex> l(mutex_);
        // The mode goes in under the same lock as its parameters, so when Run sees the mode
        // Itinerario finds matching values. The itinerary is kept as a bare pointer and must stay
        // alive until the thread has finished with it.
        modo_itinerario_ = true;
        inicio_ = inicio;
        itinerario_ = itinerario;
        distancia_itinerario_ = float(distancia);
        monitor_->Reset();
    }
    Arranca();
    evento_->SetEvent();
}

TRuta* TThreadRouting::TomaResultado() {
    std::lock_guard<std::mutex> l(mutex_);
    if (!listo_ || pendiente_ == nullptr || nueva_ == nullptr) return nullptr;
    listo_ = false;
    TRuta* ruta = pendiente_;
    // Width and style may have been changed on the visible route while the thread was calculating.
    // They are saved before the swap and put back after it, so the values copied at request time
    // do not undo that change.
    const int32_t ancho = ruta->ancho;
    const float estilo = ruta->valor_estilo;
    // The contents are exchanged inside the existing object, so pointers to the route held
    // elsewhere remain good.
    ruta->Intercambia_Contenido(*nueva_);
    ruta->ancho = ancho;
    ruta->valor_estilo = estilo;
    nueva_.reset(); // now holds the old geometry
    pendiente_ = nullptr;
    return ruta;
}

bool TThreadRouting::EsperaLibre() {
    // Call this without holding mutex_. Both jobs take the mutex before they clear ocupado_, so a
    // caller holding it would block the thread and use up the whole wait.
    for (int i = 0; i < kPasosEspera && ocupado_; ++i)
        orvan_platform::SleepMs(uint32_t(paso_espera_ms_));
    return !ocupado_;
}

void TThreadRouting::Cancel() {
    if (ocupado_ && iniciado_) {
        monitor_->Cancelar();
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Cleared before the wait, so that a calculation ending meanwhile takes the discard
            // branch of Recalculo instead of announcing a result.
            pendiente_ = nullptr;
        }
        evento_->SetEvent();
        if (!EsperaLibre()) RegistraComun("Fatal: Blocked in TThreadRouting::Cancel\n", true);
    }
    std::lock_guard<std::mutex> l(mutex_);
    // Checked again under the lock. Recalculo sets and clears ocupado_ with the mutex held, so if
    // it is false here the recalculation has either ended or not begun, and nueva_ can be deleted;
    // one that has not begun then finds it null and returns.
    if (ocupado_) {
        // The thread still writes into the new route: it is left to the thread, which drops it at the end.
        abandonado_ = true;
        monitor_->Cancelar();
    } else {
        nueva_.reset();
    }
    pendiente_ = nullptr;
    listo_ = false;
}

void TThreadRouting::Olvida(const TRuta* ruta) {
    if (ruta == nullptr) return;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // A route that is not involved returns here, so deleting it does not disturb a request on
        // another one.
        if (ruta != pendiente_ && ruta != nueva_.get()) return;
    }
    // The lock above has to be released first: Cancel takes the same mutex, which is not
    // recursive.
    Cancel();
    std::lock_guard<std::mutex> l(mutex_);
    pendiente_ = nullptr;
    if (!ocupado_) nueva_.reset();
}

void TThreadRouting::Run() {
    try {
        for (;;) {
            evento_->WaitForSingleObject(kSinLimite);
            // The stop flag is tested after the wait and again after the work, so a stop requested
            // during a calculation needs no further event to end the loop.
            if (salir_) break;
            bool itinerario = false;
            {
                std::lock_guard<std::mutex> l(mutex_);
                itinerario = modo_itinerario_;
            }
            if (itinerario)
                Itinerario();
            else
                Recalculo();
            if (salir_) break;
        }
    } catch (...) {
        // Without this, Cancel would wait its full time for a calculation that no longer exists.
        ocupado_ = false;
        RegistraComun("Undef Exception TThreadRouting::Run\n", true);
    }
    // Reached by the normal exit and by the exception path alike; the destructor's wait depends on
    // it.
    terminado_ = true;
}

void TThreadRouting::Itinerario() {
    RegistraComun("Thread Starting ThreadRouting Calcula_Itinerario", true);
    ocupado_ = true;
    TElementoGPS* itinerario = nullptr;
    TPuntoCoord inicio;
    float distancia = 0.0f;
    {
        // The parameters are copied so that the long calculation runs without the lock, and
        // callers of ResultadoListo or TextoError are not held up by it.
        std::lock_guard<std::mutex> l(mutex_);
        itinerario = itinerario_;
        inicio = inicio_;
        distancia = distancia_itinerario_;
    }
    if (servicios_ != nullptr) servicios_->Calcula_Itinerario(itinerario, inicio, distancia, monitor_.get());
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Back to the default mode, so that the next event runs a recalculation.
        modo_itinerario_ = false;
    }
    ocupado_ = false;
    RegistraComun("Thread End ThreadRouting Calcula_Itinerario", true);
}

void TThreadRouting::Recalculo() {
    TPeticionRuta peticion;
    TRuta* salida = nullptr;
    {
        std::lock_guard<std::mutex> l(mutex_);
        // An event can arrive without a request, for instance the one set by Cancel after the
        // request has been dropped. It ends here without marking the thread busy.
        if (nueva_ == nullptr) return;
        RegistraComun("Thread Starting ThreadRouting Recalc", true);
        saltado_ = false;
        listo_ = false;
        ocupado_ = true;
        error_.Vacia();
        // Used below without the lock. That works because the object stays put while ocupado_ is
        // true: Recalcula refuses, and Cancel and Olvida leave nueva_ to the thread.
        salida = nueva_.get();
        peticion.inicio = inicio_;
        peticion.fin = destino_;
        peticion.codigo_fin = atributo_destino_;
        peticion.tramos_detalle = valor_ > 0 ? valor_ : TPeticionRuta::kTramosDetalle;
    }
    peticion.ruta = salida;
    peticion.monitor = monitor_.get();
    bool ok = false;
    try {
        if (servicios_ == nullptr) peticion.mensaje = "no road network";
        ok = servicios_ != nullptr && servicios_->BuscaTramoVectorial(peticion);
        // A search may still report success after it was cancelled; it is counted as failed and
        // the altitude work is skipped.
        if (ok && monitor_->HayStop()) ok = false;
        if (ok) servicios_->Pon_En_Suelo(*salida);
    } catch (const std::exception& e) {
        // Standard exceptions become an ordinary failure with a message and the thread lives on.
        // Other kinds travel up to Run, which ends the thread.
        peticion.mensaje = e.what();
        ok = false;
    }
    std::lock_guard<std::mutex> l(mutex_);
    error_ = peticion.mensaje;
    if (abandonado_ || pendiente_ == nullptr) {
        // Cancelled (or forgotten) while it ran: nobody takes the result.
        nueva_.reset();
        pendiente_ = nullptr;
        abandonado_ = false;
    } else if (ok) {
        // pendiente_ and nueva_ stay set until TomaResultado or Cancel, which keeps further
        // requests out meanwhile.
        listo_ = true;
    } else {
        RegistraComun((std::string("Error Routing: ") + peticion.mensaje.c_str()).c_str(), true);
        nueva_.reset();
        // Clearing the pending route returns the object to idle, so the next Recalcula is
        // accepted; error_ keeps the message until a new recalculation starts.
        pendiente_ = nullptr;
    }
    ocupado_ = false;
    RegistraComun("Thread End ThreadRouting Recalc", true);
}

// ---- TThreadDetallado ----

TThreadDetallado::TThreadDetallado(TServiciosRouting* servicios)
    : TThreadZVK("TThreadDetallado"), servicios_(servicios), evento_(std::make_unique<TEventZVK>()),
      monitor_(std::make_unique<TMonitorProc>()) {}

TThreadDetallado::~TThreadDetallado() {
    if (iniciado_ && !terminado_) {
        RequestStop();
        for (int i = 0; i < kPasosEspera && !terminado_; ++i)
            orvan_platform::SleepMs(kPasoEsperaMs);
    }
}

void TThreadDetallado::RequestStop() {
    salir_ = true;
    monitor_->Cancelar();
    evento_->SetEvent();
}

bool TThreadDetallado::Inicia(TRuta* ruta) {
    // The route must still have legs to detail, so calling this again on a finished route costs
    // nothing and wakes no thread.
    if (ocupado_ || ruta == nullptr || !Ruta_Por_Detallar(*ruta)) return false;
    RegistraComun("Start ThreadDetallado Start", true);
    {
        std::lock_guard<std::mutex> l(mutex_);
        ruta_ = ruta;
    }
    if (!iniciado_) {
        iniciado_ = true;
        if (!Start()) {
            iniciado_ = false;
            RegistraComun("TThreadDetallado: the thread could not be started", true);
            return false;
        }
    }
    // Must come before the event: with a monitor still cancelled from before, the loop in Detalla
    // would end without a step.
    monitor_->Reset();
    evento_->SetEvent();
    return true;
}

// Stops the work but keeps ruta_ and the legs detailed so far, so a later Inicia can carry on from
// there. It may return with the thread still busy once the wait of about 10 seconds runs out.
void TThreadDetallado::Cancel() {
    if (!ocupado_ || !iniciado_) return;
    monitor_->Cancelar();
    evento_->SetEvent();
    for (int i = 0; i < kPasosEspera && ocupado_; ++i)
        orvan_platform::SleepMs(kPasoEsperaMs);
}

void TThreadDetallado::Olvida(const TRuta* ruta) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        // The lock ends with this block because Cancel may wait for Detalla, which takes the mutex
        // at every step.
        if (ruta == nullptr || ruta != ruta_) return;
    }
    Cancel();
    std::lock_guard<std::mutex> l(mutex_);
    ruta_ = nullptr;
}

void TThreadDetallado::Run() {
    // Detailing is background work, so it gives way to threads of normal priority.
    SetCurrentThreadPriority(kBelowNormal);
    try {
        for (;;) {
            evento_->WaitForSingleObject(kSinLimite);
            if (salir_) break;
            Detalla();
            if (salir_) break;
        }
    } catch (...) {
        ocupado_ = false;
        RegistraComun("Undef Exception TThreadDetallado::Run\n", true);
    }
    terminado_ = true;
}

void TThreadDetallado::Detalla() {
    ocupado_ = true;
    TRuta* ruta = nullptr;
    {
        std::lock_guard<std::mutex> l(mutex_);
        ruta = ruta_;
    }
    // The route can be forgotten between the event and this point, so a null here is a normal
    // case.
    if (ruta == nullptr || servicios_ == nullptr) {
        ocupado_ = false;
        return;
    }
    RegistraComun("Starting ThreadDetallado", true);
    texto_.Vacia();
    int sin_avance = 0;
    while (!monitor_->HayStop() && !salir_ && sin_avance < kIntentosSinAvance) {
        {
            std::lock_guard<std::mutex> l(mutex_);
            // Checked before each step, since Olvida can clear the pointer during the pause.
            if (ruta_ != ruta) break; // forgotten
        }
        {
            TThreadBlockElem bloque(ruta, true, "ThreadDetallado");
            // Asked anew inside the block, because the route can change while the pause leaves it
            // unblocked.
            if (!Ruta_Por_Detallar(*ruta)) break;
            const int antes = ruta->Get_Tramos_OnRoad()->detallados;
            // While a road search holds the router the step waits out the pause outside the route's block
            // (the pages read the route) and comes back; however long the search, it is no failed step.
            if (servicios_->Detalla_Tramos(*ruta, -1, monitor_.get())) {
                servicios_->Pon_En_Suelo(*ruta);
                ruta->Limpia_Tabla_Aux();
                // A step that details nothing is tried again after the pause, a bounded number of times.
                const TTramosOnRoad* tramos = ruta->Get_Tramos_OnRoad();
                // Going from 10 detailed legs to 20 sets the count to 0; staying at 10 adds 1, and
                // 50 such steps in a row end the loop.
                sin_avance = tramos != nullptr && tramos->detallados > antes ? 0 : sin_avance + 1;
            }
        }
        // The pause lies outside the block above, which gives other users of the route their turn.
        monitor_->Sleep(kPausaTramoMs);
    }
    ocupado_ = false;
    RegistraComun("End ThreadDetallado", true);
}
