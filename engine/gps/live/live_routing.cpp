// The proximity and routing steps of a processed fix (live_routing.h).
#include "gps/live/live_routing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "gps/live/fleet.h"
#include "gps/live/mobile.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_block.h"
#include "model/interfaces/system_numbers.h"
#include "routing/guidance/spoken_instructions.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_collections.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"

namespace {

// The message of a failed road search: its caption (text 1 of "DezorOZI"), the text without a message of
// its own (192 of "MovingMap"), OK with the information icon in front.
constexpr const char* kSeccionMovingMap = "MovingMap";
constexpr const char* kSeccionTitulo = "DezorOZI";
constexpr int kTextoSinRuta = 192;
constexpr int kTextoTitulo = 1;
constexpr const char* kSinRutaDefecto = "No route found";

TRuta* ComoRuta(TElementoGPS* e) {
    return e != nullptr && e->Tipo_Obj() == OBJ_RUTA ? static_cast<TRuta*>(e) : nullptr;
}

// The off-route count and its time are the navigation step's, which the intake runs on the reader's thread
// under the mobile's block: they are read and set here under it too, and never across a wait.
int FueraRuta(TDatosMovilMovingMap& movil) {
    TThreadBlockElem bloque(&movil, false, "TRoutingVivo::FueraRuta");
    return movil.fuera_ruta;
}

} // namespace

TRoutingVivo::TRoutingVivo(TVisor_Orvandal_Comun* visor, TServiciosRouting* servicios)
    : visor_(visor), servicios_(servicios) {}

TRoutingVivo::~TRoutingVivo() = default;

bool TRoutingVivo::Calculando(float& porcentaje) const {
    // A request waits for the thread or runs on it until its result is ready or it failed or was cancelled.
    if (!hilo_ || !(hilo_->Ocupado() || (hilo_->RutaPendiente() != nullptr && !hilo_->ResultadoListo()))) return false;
    porcentaje = hilo_->Porcentaje();
    return true;
}

void TRoutingVivo::Pide_Recalculo(TDatosMovilMovingMap& movil) {
    TThreadBlockElem bloque(&movil, true, "TRoutingVivo::Pide_Recalculo");
    movil.fuera_ruta = -1;
}

TVisor_Orvandal_Comun* TRoutingVivo::Visor() const {
    return visor_ != nullptr ? visor_ : TVisor_Orvandal_Comun::Viewer_Actual();
}

TThreadRouting& TRoutingVivo::Hilo() {
    if (!hilo_) hilo_ = std::make_unique<TThreadRouting>(servicios_);
    return *hilo_;
}

void TRoutingVivo::Simbolos_Dia_Noche() {
    if (Visor() == nullptr || Visor()->Datos() == nullptr) return;
    if (auto* rutas = dynamic_cast<TVecRutas*>(&Visor()->Datos()->Rutas())) {
        if (Routing_SimbolosDiaNoche(*rutas) > 0) Visor()->Repinta_Visor();
    }
}

void TRoutingVivo::Para_Calculos_Ruta() {
    Cancela_Calculo_Ruta();
    Para_Detallado();
}

void TRoutingVivo::Cancela_Calculo_Ruta() {
    if (hilo_) hilo_->Cancel();
    // The failure of a search given up on is nobody's to be told.
    aviso_fallo_ = false;
}

bool TRoutingVivo::Inicia_Detallado(TRuta& ruta) {
    if (servicios_ == nullptr || !Ruta_Por_Detallar(ruta)) return false;
    if (!detallado_) detallado_ = std::make_unique<TThreadDetallado>(servicios_);
    return detallado_->Inicia(&ruta);
}

void TRoutingVivo::Para_Detallado() {
    if (detallado_) detallado_->Cancel();
}

void TRoutingVivo::Olvida_Elemento(const TElementoGPS* elemento) {
    if (detallado_) detallado_->Olvida(dynamic_cast<const TRuta*>(elemento));
}

void TRoutingVivo::Automapas_Posicion(const TPuntoCoord& posicion, bool sin_verificar_visible) {
    if (Visor() == nullptr) return;
    TElementoGPS* movil = Visor()->Datos() ? Visor()->Datos()->Flota().MovilActual() : nullptr;
    Visor()->Automapas_Posicion(posicion, movil, sin_verificar_visible);
}

void TRoutingVivo::Proximidad(const TPuntoCoord& fix, TElementoGPS* movil, bool multiple) {
    if (Visor() == nullptr) return;
    if (multiple)
        Visor()->Actu_Proximidad_Moving_Map(fix, movil);
    else
        Visor()->Aviso_Waypoint_Moving_Map(fix, movil);
}

bool TRoutingVivo::Toca_Recalcular(TDatosMovilMovingMap& movil) {
    TThreadBlockElem bloque(&movil, true, "TRoutingVivo::Toca_Recalcular");
    if (movil.fuera_ruta < 0) {
        movil.fuera_ruta = 0;
        return true;
    }
    if (movil.fuera_ruta == 0 || !movil.tiempo_fuera_ruta.Es_Valido()) return false;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    // Whole seconds, as the setting counts them (the stored seconds are single precision: a millisecond of
    // slack keeps an exact 3 s from reading as 2.9999).
    const double segundos = std::floor(ahora.Segs1970() - movil.tiempo_fuera_ruta.Segs1970() + 1e-3);
    return segundos > double(int(Config().Time_To_Recalc_OnRoad2));
}

void TRoutingVivo::Actu_Thread_Routing(TElementoGPS* elemento) {
    if (Visor() == nullptr || Visor()->Datos() == nullptr) return;
    auto* flota = dynamic_cast<TControlFlota*>(&Visor()->Datos()->Flota());
    auto* movil = dynamic_cast<TDatosMovilMovingMap*>(elemento);
    if (flota == nullptr || movil == nullptr) return;
    const bool ocupado = hilo_ != nullptr && hilo_->Ocupado();
    bool hecho = false;
    TPuntoCoord posicion;
    movil->Ultima_Posicion(posicion, 0, false, false);
    TRuta* navegada = ComoRuta(movil->objetivo);

    if (movil->objetivo != nullptr && Toca_Recalcular(*movil) && navegada != nullptr && posicion.Rellenado()) {
        // The thread may still run a search for another route, given up on but not yet ended: this route
        // is then asked for again at the next fix, or it would keep its old line until the mobile left it.
        if (!Hilo().Recalcula(navegada, posicion, 0) && hilo_->Ocupado() && hilo_->RutaPendiente() != navegada)
            Pide_Recalculo(*movil);
        hecho = true;
    }

    // A place the mobile heads straight for since before its position was known (the start-up work marked
    // it) is navigated to again from the first fix that gave the mobile its position: by road when the
    // routing finds one. The mark waits for that fix: the start-up may mark it before the first one. It is
    // the navigation that started then, whose start's steps (the preview) ran at its start: not again.
    if (movil->objetivo == nullptr && movil->Tiene_Posicion()) {
        auto* dispositivo = dynamic_cast<TVisor_OrvandalDuvari*>(Visor());
        if (dispositivo != nullptr && dispositivo->reanuda_objetivo.exchange(false) &&
            movil->baliza_objetivo != nullptr)
            Visor()->Moving_Map_Goto_Waypoint(movil->baliza_objetivo, nullptr, false, 0, true);
    }

    if (hilo_ != nullptr) {
        // A route deleted while it was being recalculated is forgotten before anything is handed over.
        if (TRuta* pendiente = hilo_->RutaPendiente();
            pendiente != nullptr && !Visor()->Datos()->ContainsElement(pendiente)) {
            hilo_->Olvida(pendiente);
            aviso_fallo_ = false;
        }
        TRuta* nueva = nullptr;
        {
            TThreadBlockElem bloque(movil->objetivo, true, "Actu_Thread_Routing");
            nueva = hilo_->TomaResultado();
        }
        if (nueva != nullptr) aviso_fallo_ = false;
        // A search still to be asked for (the thread was taken when it was wanted) has not failed yet.
        if (nueva == nullptr && aviso_fallo_ && FueraRuta(*movil) >= 0 && !hilo_->Ocupado() &&
            hilo_->RutaPendiente() == nullptr && !hilo_->ResultadoListo()) {
            // The search a navigation start asked for failed: the user is told why, once.
            aviso_fallo_ = false;
            DString texto = hilo_->TextoError();
            const char* sin_ruta = Texto_Idioma_Seccion(kSeccionMovingMap, kTextoSinRuta);
            if (texto.IsEmpty() && sin_ruta != nullptr) texto = sin_ruta;
            if (texto.IsEmpty()) texto = kSinRutaDefecto;
            const char* titulo = Texto_Idioma_Seccion(kSeccionTitulo, kTextoTitulo);
            Visor()->Datos()->MessageBox(texto.c_str(), titulo ? titulo : "", MENSAJE_AVISO_SISTEMA);
        }
        if (nueva != nullptr) {
            RegistraComun(kLogActivando, true);
            {
                TThreadBlockElem bloque(movil, true, "Actu_Thread_Routing-4");
                movil->tiempo_fuera_ruta.Set_Ahora();
            }
            Visor()->SetElementoFoco(nullptr);
            {
                // The new navigation starts before the data rectangle's refresh tells the pages of the new
                // route: on the user-interface thread they hear of it at once, and between the old navigation's
                // end and the new one's start they would find the mobile navigating nothing and take the next
                // manoeuvre off the screen until their next refresh.
                TThreadBlockElem bloque(nueva, false, "Actu_Thread_Routing");
                flota->ParaNavegacion();
                movil->Ini_Navegacion(nueva, 1);
                Visor()->Actu_Rect_Datos(false, nueva, 0);
            }
            hecho = true;
        }
    }
    if (hecho) return;

    if ((movil->objetivo == nullptr || ocupado) && bool(Config().AutoRouting) &&
        int(Config().OnRoadVirtualRouteDist_p) > 0 && posicion.Rellenado()) {
        auto* ruta = new TRuta;
        ruta->color = TColorIG(kColorRutaVirtual);
        ruta->estado = kEstadoHaciaPrimerPunto;
        ruta->ancho = kAnchoRutaVirtual;
        ruta->valor_estilo = kEstiloRutaVirtual;
        ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(posicion, ""));
        DString error;
        if (!Visor()->Datos()->Anyade_Objeto(ruta, error)) {
            delete ruta;
            return;
        }
        movil->Ini_Navegacion(ruta, 0);
        Hilo().Recalcula(ruta, posicion, 0);
        return;
    }

    if (navegada != nullptr && navegada->Get_Tramos_OnRoad() != nullptr) {
        Detalle_Adelante(*movil, *navegada);
        // The legs detailed here or by the detailing thread carry the manoeuvres: the next point, its
        // picture and the distance to it are taken again from them.
        int detallados = 0;
        {
            TThreadBlockElem bloque(navegada, false, "Actu_Thread_Routing-3");
            if (const TTramosOnRoad* tramos = navegada->Get_Tramos_OnRoad()) detallados = tramos->detallados;
        }
        if (navegada != ruta_vista_ || detallados != detallados_vistos_) {
            ruta_vista_ = navegada;
            detallados_vistos_ = detallados;
            int etapa = 0;
            movil->Calcula_Navegacion(etapa, 0);
        }
    }
}

bool TRoutingVivo::Calcula_Ruta_Movil(TElementoGPS* elemento, TElementoGPS* destino) {
    auto* movil = dynamic_cast<TDatosMovilMovingMap*>(elemento);
    TRuta* ruta = ComoRuta(destino);
    if (movil == nullptr || ruta == nullptr) return false;
    TPuntoCoord posicion;
    movil->Ultima_Posicion(posicion, 0, false, false);
    if (!posicion.Rellenado()) return false;
    // A calculation for an earlier destination would hand over a route to the wrong place.
    if (hilo_ != nullptr && (hilo_->Ocupado() || hilo_->RutaPendiente() != nullptr || hilo_->ResultadoListo()))
        hilo_->Cancel();
    // The search of this start tells its failure, whether it is asked for now or at a later fix.
    aviso_fallo_ = true;
    if (Hilo().Recalcula(ruta, posicion, 0)) {
        TThreadBlockElem bloque(movil, true, "Calcula_Ruta_Movil");
        movil->fuera_ruta = 0;
        movil->tiempo_fuera_ruta.Set_Ahora();
    } else {
        Pide_Recalculo(*movil);
    }
    return true;
}

void TRoutingVivo::Detalle_Adelante(TDatosMovilMovingMap& movil, TRuta& ruta) {
    if (servicios_ == nullptr) return;
    // The mobile's place and speed are the navigation step's and the intake's (the reader's thread, under the
    // mobile's block); the legs and their count are the detailing thread's (under the route's block).
    float i = 0.0f, velocidad = 0.0f, recorrida = 0.0f;
    {
        TThreadBlockElem bloque(&movil, false, "Actu_Thread_Routing-5");
        i = std::max(movil.parametro_posicion, 0.0f);
        velocidad = movil.velocidad;
        recorrida = movil.distancia_recorrida;
    }
    int fin = 0;
    {
        TThreadBlockElem bloque(&ruta, false, "Actu_Thread_Routing-6");
        const int cuantos = ruta.NumPuntos();
        const int detallados = ruta.Get_Tramos_OnRoad()->detallados;
        // Besides a few points, the detail reaches past every point whose farthest notice may come due by the
        // next fix, and past the point said after "then" in it: a point gets its manoeuvre only when its
        // leaving leg is detailed, so the reach is the first point beyond that distance plus two. The mobile
        // may pass several short legs between two fixes (a roundabout), which a count of points alone misses.
        const float adelanto =
            std::max(velocidad, 0.0f) * (std::max(float(Config().Avanzar_Avisos_Maniobras), 0.0f) + kFixesAvisoDetalle);
        const float hasta = std::max(recorrida, 0.0f) + kAvisoMasLejano + kDistanciaEntoncesDetalle + adelanto;
        int lejano = std::min(int(i) + 1, cuantos - 1);
        while (lejano < cuantos - 1 && ruta.Distancia_Desde_Inicio(lejano) <= hasta)
            ++lejano;
        const int alcance = std::max(int(i + float(kAlcanceDetalle)), lejano + 2);
        if (detallados >= cuantos || detallados >= alcance) return;
        fin = std::min(std::max(int(i + float(kExtensionDetalle)), lejano + 1), cuantos - 1);
    }
    const uint32_t t0 = GetTickCountAdv();
    {
        // While a road search holds the router nothing is detailed: this runs on the user-interface thread,
        // which must not wait for a search; the next fix asks again.
        TThreadBlockElem bloque(&ruta, true, "Actu_Thread_Routing-2");
        if (servicios_->Detalla_Tramos(ruta, fin, nullptr)) ruta.Limpia_Tabla_Aux();
    }
    const uint32_t dt = GetTickCountAdv() - t0;
    if (dt > kDetalleLentoMs) {
        const std::string linea = "Slow OnRoadRoute detail dt=" + std::to_string(dt) + "\n";
        RegistraComun(linea.c_str(), true);
    }
}
