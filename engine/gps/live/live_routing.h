// TRoutingVivo: the steps of a processed fix that the viewer leaves to the layers above it (the proximity
// alerts of the current mobile and its routing update: the recalculation of the followed route off the road,
// the hand-over of the recalculated route, the virtual route of automatic routing and the on-road detail
// ahead). Registered with TVisor_Orvandal_Comun::SetPasosPosicionViva by whoever makes it (the engine
// interface, or a test); it owns the routing thread and the detailed-route thread.
#pragma once

#include <memory>

#include "routing/threads/routing_threads.h"
#include "viewer/viewer.h"

class TControlFlota;
class TDatosMovilMovingMap;
class TRuta;

// User-interface thread only; the viewer it serves is the one given (not owned).
class TRoutingVivo : public TVisor_Orvandal_Comun::TPasosPosicionViva {
public:
    // The virtual route's look: colour, width and style value.
    static constexpr uint32_t kColorRutaVirtual = 42495;
    static constexpr int32_t kAnchoRutaVirtual = 5;
    static constexpr float kEstiloRutaVirtual = 8.0f;
    // The on-road detail reaches this many points ahead of the mobile and extends to this many.
    static constexpr int kAlcanceDetalle = 5;
    static constexpr int kExtensionDetalle = 10;
    // The detail also reaches this far ahead of the mobile, metres: the farthest announcement distance and the
    // distance within which the next point is said after "then", plus the announcement look-ahead (the speed
    // times the look-ahead setting and this many fixes more).
    static constexpr float kAvisoMasLejano = 800.0f;
    static constexpr float kDistanciaEntoncesDetalle = 250.0f;
    static constexpr float kFixesAvisoDetalle = 2.0f;
    static constexpr uint32_t kDetalleLentoMs = 2000;
    static constexpr const char* kLogActivando = "Activando ruta recalculada\n";

    // visor: the viewer served (null: the viewer that exists at each call); servicios: the road networks the
    // routing thread computes on (not owned; null: no networks, recalculations fail with their message).
    TRoutingVivo(TVisor_Orvandal_Comun* visor, TServiciosRouting* servicios);
    ~TRoutingVivo() override;

    void Automapas_Posicion(const TPuntoCoord& posicion, bool sin_verificar_visible) override;
    void Proximidad(const TPuntoCoord& fix, TElementoGPS* movil, bool multiple) override;
    void Actu_Thread_Routing(TElementoGPS* movil) override;
    // Searches the road route of the mobile's navigated route from the mobile's position on the routing
    // thread (a calculation in flight is cancelled first); the result is taken over at a later fix. When
    // the thread cannot take it now, the next fix asks again. Should the search fail, a later fix shows its
    // message (text 192 of "MovingMap" when it has none). False for no mobile, no route or no position.
    bool Calcula_Ruta_Movil(TElementoGPS* movil, TElementoGPS* ruta) override;
    // The turn symbols of the data set's calculated road routes swap between the day and night packs.
    void Simbolos_Dia_Noche() override;
    // Everything was closed: a road route calculation in flight is cancelled and its result dropped, and the
    // detailing of a route stops.
    void Para_Calculos_Ruta() override;
    void Cancela_Calculo_Ruta() override;
    // The detailed-route thread, made on the first route that has legs to detail, details it; false without
    // road networks, with nothing to detail or while the thread is busy.
    bool Inicia_Detallado(TRuta& ruta) override;
    void Para_Detallado() override;
    // A route going away is no longer detailed.
    void Olvida_Elemento(const TElementoGPS* elemento) override;

    // The next fix of the mobile recalculates its route at once (command 2426).
    static void Pide_Recalculo(TDatosMovilMovingMap& movil);
    // True with the percentage while a road route calculation is asked for or running on the routing thread
    // (field 2206 shows it); false when none is.
    bool Calculando(float& porcentaje) const;
    // The routing thread (null before the first need).
    TThreadRouting* HiloRouting() const { return hilo_.get(); }
    // The elapsed whole seconds since the mobile went off the route that trigger a recalculation.
    static bool Toca_Recalcular(TDatosMovilMovingMap& movil);

private:
    TThreadRouting& Hilo();
    TVisor_Orvandal_Comun* Visor() const;
    void Detalle_Adelante(TDatosMovilMovingMap& movil, TRuta& ruta);

    TVisor_Orvandal_Comun* visor_; // not owned
    TServiciosRouting* servicios_; // not owned
    std::unique_ptr<TThreadRouting> hilo_;
    std::unique_ptr<TThreadDetallado> detallado_;
    // A road route asked for by a navigation start: its failure is shown to the user once.
    bool aviso_fallo_ = false;
    // The navigated route and its count of detailed legs when the mobile last took its next point: detailing
    // rewrites the points ahead, and the mobile takes them again at once (a stopped car gets no new fix).
    const TRuta* ruta_vista_ = nullptr;
    int detallados_vistos_ = -1;
};
