// The route planner over the viewer's maps (route_planner.h).
#include "gps/live/route_planner.h"

#include "maps/map_set.h"
#include "model/dataset/data_set.h"
#include "routing/network/map_set_routing.h"
#include "routing/search/route_request.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "viewer/viewer.h"

namespace {

// A leg without road times is driven at this speed (m/s, 50 km/h).
constexpr double kVelocidadSinTiempos = 50.0 / 3.6;

// The map set of the current viewer's data set; null without one (see gps_hooks.cpp).
TCjtoCharts* MapasDelVisorActual() {
    TVisor_Orvandal_Comun* visor = TVisor_Orvandal_Comun::Viewer_Actual();
    TDatos_Orvandal* datos = visor != nullptr ? visor->Datos() : nullptr;
    return datos != nullptr ? dynamic_cast<TCjtoCharts*>(&datos->Mapas()) : nullptr;
}

// The road route between two points into salida; its length (m) and time (s) on success.
bool BuscaTramo(TServiciosRouting& servicios, const TPuntoCoord& a, const TPuntoCoord& b, TRuta& salida,
                TMonitorProc* monitor, double& metros, double& segundos) {
    TPeticionRuta peticion;
    peticion.inicio = a;
    peticion.fin = b;
    peticion.ruta = &salida;
    peticion.monitor = monitor;
    if (!servicios.BuscaTramoVectorial(peticion)) return false;
    if (TTramosOnRoad* tramos = salida.Get_Tramos_OnRoad()) {
        metros = tramos->Distancia_Total();
        segundos = tramos->Tiempo_Total();
    } else {
        metros = salida.Longitud_Total();
        segundos = 0.0;
    }
    if (segundos <= 0.0) segundos = metros / kVelocidadSinTiempos;
    return true;
}

} // namespace

TPlanificadorRutasMapas::TPlanificadorRutasMapas(TServiciosRoutingMapas::TFuenteMapas mapas)
    : servicios_(*this, std::move(mapas)), hilo_(std::make_unique<TThreadRouting>(&servicios_)) {}

TPlanificadorRutasMapas::~TPlanificadorRutasMapas() {
    CancelaItinerario();
    hilo_.reset();
}

void TPlanificadorRutasMapas::IniciaItinerario(const TPuntoCoord& inicio, const std::vector<TPuntoCoord>& paradas) {
    hilo_->Cancel();
    {
        std::lock_guard<std::mutex> l(mutex_);
        generacion_pedida_ = ++generacion_;
        inicio_ = inicio;
        paradas_ = paradas;
        tramos_.assign(paradas.size(), TTramoItinerario());
    }
    if (!paradas.empty()) hilo_->Calcula_Itinerario(nullptr, inicio, 0.0);
}

void TPlanificadorRutasMapas::CancelaItinerario() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        ++generacion_;
    }
    hilo_->Cancel();
}

std::vector<TTramoItinerario> TPlanificadorRutasMapas::Tramos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return tramos_;
}

bool TPlanificadorRutasMapas::Ocupado() const {
    return hilo_->Ocupado();
}

bool TPlanificadorRutasMapas::RutaPorCarretera(TRuta& ruta) {
    if (ruta.Count() < 2 || ruta.At(0) == nullptr || ruta.At(ruta.Count() - 1) == nullptr) return false;
    TRuta salida;
    double metros = 0.0, segundos = 0.0;
    if (!BuscaTramo(servicios_, ruta.At(0)->punto, ruta.At(ruta.Count() - 1)->punto, salida, nullptr, metros, segundos))
        return false;
    ruta.Intercambia_Contenido(salida);
    ruta.RecalculateTodo();
    return true;
}

// On the routing thread: the legs one after the other, each written as soon as it is known; the first
// that fails gets the failed mark and the rest stay unset. A newer request or a cancel ends the work.
bool TPlanificadorRutasMapas::TServicios::Calcula_Itinerario(TElementoGPS*, const TPuntoCoord&, float,
                                                             TMonitorProc* monitor) {
    uint64_t generacion = 0;
    TPuntoCoord desde;
    std::vector<TPuntoCoord> paradas;
    {
        std::lock_guard<std::mutex> l(duenyo_.mutex_);
        generacion = duenyo_.generacion_pedida_;
        if (generacion != duenyo_.generacion_) return false;
        desde = duenyo_.inicio_;
        paradas = duenyo_.paradas_;
    }
    double metros_total = 0.0, segundos_total = 0.0;
    for (size_t i = 0; i < paradas.size(); ++i) {
        if (TMonitorProc::HayStop(monitor)) return false;
        TRuta salida;
        double metros = 0.0, segundos = 0.0;
        const bool ok = BuscaTramo(*this, desde, paradas[i], salida, monitor, metros, segundos);
        if (TMonitorProc::HayStop(monitor)) return false;
        std::lock_guard<std::mutex> l(duenyo_.mutex_);
        if (generacion != duenyo_.generacion_ || i >= duenyo_.tramos_.size()) return false;
        if (!ok) {
            duenyo_.tramos_[i].tiempo = TTramoItinerario::kFallido;
            return false;
        }
        metros_total += metros;
        segundos_total += segundos;
        duenyo_.tramos_[i].distancia = metros_total;
        duenyo_.tramos_[i].tiempo = int32_t(segundos_total + 0.5);
        desde = paradas[i];
    }
    return true;
}

std::unique_ptr<TPlanificadorRutas> CreaPlanificadorRutasMapas() {
    return std::make_unique<TPlanificadorRutasMapas>(&MapasDelVisorActual);
}
