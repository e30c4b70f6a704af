// The routing thread (TThreadRouting: re-routes of a followed route and itinerary legs) and the route-detail
// thread (TThreadDetallado: the on-road detail of a shown route, leg by leg), which keep road routing off
// the user-interface thread. The viewer's routing update and the engine interface make one of each and
// reach the road networks through TServiciosRouting (routing_services.h has the one over a router).
//
// State of TThreadRouting, moved only under its lock:
//
//   idle --Recalcula--> requested --Run--> busy --found--> ready --TomaResultado--> idle
//                                               \--failed/cancelled--> idle
//
// The new route belongs to the thread object from the request until TomaResultado hands its geometry over;
// a Cancel that gives up waiting leaves it to the thread, which deletes it when its calculation ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/dstring.h"
#include "base/progress_monitor.h"
#include "base/threads.h"
#include "geodesy/point.h"

class TElementoGPS;
class TRuta;
struct TPeticionRuta;

// What the threads ask of their owner: the road networks in use and the altitude service. Called on the
// threads; the owner keeps it alive longer than the threads.
class TServiciosRouting {
public:
    virtual ~TServiciosRouting() = default;
    // Computes the request on the networks of the maps in use; false with the request's message.
    virtual bool BuscaTramoVectorial(TPeticionRuta& peticion) = 0;
    // The legs of an itinerary from a start point; false when nothing was computed.
    virtual bool Calcula_Itinerario(TElementoGPS* itinerario, const TPuntoCoord& inicio, float distancia,
                                    TMonitorProc* monitor) = 0;
    // Details the route's legs up to limite (-1: ten more than are detailed; the caller holds its write
    // block); then the networks are refreshed. Never waits for a road search: while one holds the router the
    // answer is false within a tenth of a second and nothing is detailed, so that the route's block is not held
    // through the search (the pages read the route under it); the caller tries again later, outside the block.
    virtual bool Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) = 0;
    // Puts the route's points on the ground (altitude service); nothing without one.
    virtual void Pon_En_Suelo(TRuta& ruta) = 0;
};

// Owned by the viewer (one per viewer); requests, TomaResultado, Cancel and deletion from the
// user-interface thread.
class TThreadRouting : public TThreadZVK {
public:
    // Skips are logged when the count in a row is above kPrimerSkipRegistrado, a multiple of
    // kPasoSkipRegistrado and below kFinSkipRegistrado.
    static constexpr int kPrimerSkipRegistrado = 19;
    static constexpr int kPasoSkipRegistrado = 10;
    static constexpr int kFinSkipRegistrado = 200;
    // Cancel and the destructor wait at most this many steps of kPasoEsperaMs.
    static constexpr int kPasosEspera = 100;
    static constexpr int kPasoEsperaMs = 100;

    explicit TThreadRouting(TServiciosRouting* servicios);
    ~TThreadRouting() override;

    // Asks for a recalculation of the route from the start point; false (counted and maybe logged) when one
    // is in flight or waiting to be taken, or the route has fewer than 2 points and no first-point target.
    bool Recalcula(TRuta* ruta, const TPuntoCoord& inicio, int valor);
    void Calcula_Itinerario(TElementoGPS* itinerario, const TPuntoCoord& inicio, double distancia);
    // The pending route with the new geometry swapped in, once a result is ready; null otherwise.
    TRuta* TomaResultado();
    // Stops a running calculation and drops its result; waits at most kPasosEspera x kPasoEsperaMs.
    void Cancel();
    // The route is going away: a request on it is cancelled and forgotten.
    void Olvida(const TRuta* ruta);
    float Porcentaje() const { return monitor_->Porcentaje(); }

    bool Ocupado() const { return ocupado_; }
    bool ResultadoListo() const;
    bool Saltado() const { return saltado_; }
    int Saltos() const { return saltos_; }
    bool Iniciado() const { return iniciado_; }
    TRuta* RutaPendiente() const;
    DString TextoError() const;
    // Tests shorten the waits of Cancel and the destructor (0 restores kPasoEsperaMs).
    void SetPasoEsperaMs(int ms) { paso_espera_ms_ = ms > 0 ? ms : kPasoEsperaMs; }

    void Run() override;
    void RequestStop() override;

private:
    void Recalculo();
    void Itinerario();
    void Arranca();
    // Waits while the thread is busy; true when it stopped being busy in time.
    bool EsperaLibre();

    TServiciosRouting* servicios_; // not owned
    std::unique_ptr<TEventZVK> evento_;
    std::unique_ptr<TMonitorProc> monitor_;
    mutable std::mutex mutex_;
    std::atomic<bool> iniciado_{false}, salir_{false}, terminado_{false}, ocupado_{false};
    bool listo_ = false, saltado_ = false, modo_itinerario_ = false;
    // Set by a Cancel that gave up: the thread drops its new route when its calculation ends.
    bool abandonado_ = false;
    TRuta* pendiente_ = nullptr;   // not owned
    std::unique_ptr<TRuta> nueva_; // the thread's output until TomaResultado
    TPuntoCoord inicio_, destino_;
    int32_t atributo_destino_ = 0;
    int valor_ = 0;
    TElementoGPS* itinerario_ = nullptr; // not owned
    float distancia_itinerario_ = 0.0f;
    DString error_;
    int saltos_ = 0;
    int paso_espera_ms_ = kPasoEsperaMs;
};

// Owned by the viewer; Inicia, Cancel and deletion from the user-interface thread.
class TThreadDetallado : public TThreadZVK {
public:
    static constexpr int kPasosEspera = 100;
    static constexpr int kPasoEsperaMs = 100;
    // Pause between two legs, so that the map stays responsive.
    static constexpr int kPausaTramoMs = 100;

    explicit TThreadDetallado(TServiciosRouting* servicios);
    ~TThreadDetallado() override;

    // Starts detailing the route when it has an on-road record with fewer detailed legs than points and the
    // thread is idle; false otherwise (nothing done).
    bool Inicia(TRuta* ruta);
    void Cancel();
    // The route is going away: the work on it stops and it is forgotten.
    void Olvida(const TRuta* ruta);
    bool Ocupado() const { return ocupado_; }
    bool Iniciado() const { return iniciado_; }

    void Run() override;
    void RequestStop() override;

private:
    void Detalla();

    TServiciosRouting* servicios_; // not owned
    std::unique_ptr<TEventZVK> evento_;
    std::unique_ptr<TMonitorProc> monitor_;
    std::mutex mutex_;
    std::atomic<bool> iniciado_{false}, salir_{false}, terminado_{false}, ocupado_{false};
    TRuta* ruta_ = nullptr; // not owned
    DString texto_;
};

// Bit of a route's state byte: a re-route leads to its first point instead of its last (the virtual route
// of automatic routing, one point at the position, is extended along the road ahead).
constexpr uint8_t kEstadoHaciaPrimerPunto = 1;
bool Hacia_Primer_Punto(const TRuta& ruta);

// Whether a route still has legs to detail: an on-road record with fewer detailed legs than points - 1.
bool Ruta_Por_Detallar(const TRuta& ruta);
