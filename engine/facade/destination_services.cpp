// The engine interface's services of places: the address indexes, the geocodes of the current position,
// history, home and destination, the saved destinations and the itinerary (all the fleet's), the
// navigation to a place, and the opening of files (see engine_interface.h).
#include <algorithm>
#include <cstring>
#include <memory>

#include "base/dstring.h"
#include "base/program_language.h"
#include "base/time_values.h"
#include "facade/engine_interface.h"
#include "geodesy/distances.h"
#include "maps/map_set.h"
#include "model/elements/element_block.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "vectormaps/geocode_list.h"
#include "waypoints/waypoint.h"

namespace {

// Language text {E1}: the program's name, the caption of its confirmations.
constexpr int kTextoTituloPrograma = 1;
// The errors of SaveMyDestinations that no file layer gave a text for.
constexpr const char* kErrorSinDestinos = "No destination list to save";
constexpr const char* kErrorGuardaDestinos = "The destinations could not be saved: ";

} // namespace

bool TOrvandalEngineInterface::HayMapasGeocodes() const {
    return datos_ && (datos_->GetAdvGeocodingCaps() & TDatos_Orvandal::kGeocodingDirecciones) != 0;
}

int TOrvandalEngineInterface::GetAdvGeocodingCaps() const {
    return datos_ ? int(datos_->GetAdvGeocodingCaps()) : 0;
}

bool TOrvandalEngineInterface::GetCountryList(std::vector<DString>& paises, int& indice) const {
    indice = -1;
    return datos_ && datos_->GetCountryList(paises, indice);
}

bool TOrvandalEngineInterface::SetDefaultCountry(const char* pais) {
    config_->DefaultCountry = pais ? pais : "";
    return true;
}

std::u16string TOrvandalEngineInterface::GetCountryMapKeyboard() const {
    const char16_t* teclado = datos_ ? datos_->GetCountryMapKeyboard() : nullptr;
    return teclado ? std::u16string(teclado) : std::u16string();
}

bool TOrvandalEngineInterface::GetGeocode(TGeoCode& geocode, TGeoCodeKind tipo) const {
    geocode.tipo_geocode = tipo;
    if (!datos_) return false;
    TControlFlotaBase& flota = datos_->Flota();
    switch (tipo) {
    case kGeoCodeMovil: {
        TPuntoCoord punto;
        float rumbo = 0.0f;
        int fuente = 0;
        if (!flota.FixMovil(flota.MovilActual(), punto, rumbo, fuente)) return false;
        geocode.coord = punto;
        return punto.Rellenado();
    }
    case kGeoCodeHistorico: {
        const TGeoCode* g = flota.GeocodeHistorico();
        if (g == nullptr) return false;
        geocode = *g;
        geocode.tipo_geocode = tipo;
        return true;
    }
    case kGeoCodeCasa: {
        if (visor_ != nullptr) {
            if (!visor_->GeocodeCasa(geocode)) return false;
        } else {
            const TGeoCode* casa = flota.GetHome();
            if (casa == nullptr) return false;
            geocode = *casa;
        }
        geocode.tipo_geocode = tipo;
        return true;
    }
    case kGeoCodeDestino:
        if (!flota.GeocodeDestino(geocode)) return false;
        geocode.tipo_geocode = tipo;
        return true;
    default:
        return false;
    }
}

TGeoCode* TOrvandalEngineInterface::GetHomeGeocode() const {
    return datos_ ? datos_->Flota().GetHome() : nullptr;
}

void TOrvandalEngineInterface::SetHomePosition(const TGeoCode& geocode, bool confirma) {
    // A place without a position cannot be home: there is nothing to navigate to.
    if (!datos_ || !geocode.coord.Rellenado()) return;
    datos_->Flota().SetHome(geocode);
    if (!confirma) return;
    DString texto(Get_Idioma_Movingmap(kTextoCasaFijada));
    texto << "\n" << geocode.A_StrCurt();
    datos_->MessageBox(texto.c_str(), Get_Idioma_GPS(kTextoTituloPrograma), MENSAJE_SIMPLE);
}

TListaGeoCodes* TOrvandalEngineInterface::GetListaBalizasHistorics() const {
    return datos_ ? datos_->Flota().ListaHistorico() : nullptr;
}

TPlanificadorRutas* TOrvandalEngineInterface::Planificador() const {
    if (!planificador_)
        if (TCreadorPlanificadorRutas crea = CreadorPlanificadorRutas()) planificador_ = crea();
    return planificador_.get();
}

TListaGeoCodes* TOrvandalEngineInterface::GetMyDestinations(int tipo) const {
    TListaGeoCodes* lista = datos_ ? datos_->Flota().GetListaFavoritos(tipo) : nullptr;
    if (lista == nullptr || tipo != kListaItinerario || !planificador_) return lista;
    // The legs the thread finished, by stop: they belong to the list only while it still holds the stops
    // they were calculated for (in number and place); an edit since then leaves the entries as they are.
    const std::vector<TTramoItinerario> tramos = planificador_->Tramos();
    if (int(tramos.size()) != lista->lista.Count() || tramos.size() != paradas_calculadas_.size()) return lista;
    for (int i = 0; i < lista->lista.Count(); ++i)
        if (!(lista->lista[i]->coord == paradas_calculadas_[size_t(i)])) return lista;
    for (int i = 0; i < lista->lista.Count(); ++i) {
        const TTramoItinerario& t = tramos[size_t(i)];
        if (t.tiempo == TTramoItinerario::kSinCalcular) continue;
        lista->lista[i]->tiempo = t.tiempo;
        if (t.tiempo >= 0) lista->lista[i]->distancia = t.distancia;
    }
    return lista;
}

bool TOrvandalEngineInterface::SaveMyDestinations(int tipo, DString& error) {
    error.Vacia();
    TListaGeoCodes* lista = GetMyDestinations(tipo);
    if (lista == nullptr) {
        error = kErrorSinDestinos;
        return false;
    }
    // The list writes through a new copy beside the file, renamed over it only when the whole list is in it.
    if (lista->GravateComo(lista->Nombre(), error, nullptr, nullptr)) return true;
    if (error.IsEmpty()) {
        error = kErrorGuardaDestinos;
        error << lista->Nombre().c_str();
    }
    return false;
}

void TOrvandalEngineInterface::PrepareItinerary() {
    if (datos_) datos_->Flota().PreparaItinerario();
}

void TOrvandalEngineInterface::RefreshItinerary(int tipo, DString& error, bool cancelar) {
    TPlanificadorRutas* planificador = Planificador();
    if (cancelar) {
        if (planificador) planificador->CancelaItinerario();
        return;
    }
    if (!datos_) return;
    // The fleet checks the list and lays the straight distances from the start; the routing thread then
    // replaces them leg by leg with the road's.
    datos_->Flota().RefrescaItinerario(tipo, error);
    if (!error.IsEmpty() || tipo != kListaItinerario || planificador == nullptr) return;
    TListaGeoCodes* lista = datos_->Flota().GetListaFavoritos(tipo);
    if (lista == nullptr) return;
    TGeoCode inicio;
    if (!GetGeocode(inicio, kGeoCodeMovil) && !GetGeocode(inicio, kGeoCodeHistorico)) return;
    paradas_calculadas_.clear();
    for (int i = 0; i < lista->lista.Count(); ++i)
        paradas_calculadas_.push_back(lista->lista[i]->coord);
    planificador->IniciaItinerario(inicio.coord, paradas_calculadas_);
}

void TOrvandalEngineInterface::Moving_Map_Goto_Geocode(const TGeoCode& geocode) {
    if (!datos_ || !geocode.coord.Rellenado()) return;
    // The viewer routes on the roads from the live position when automatic routing is on.
    if (visor_ != nullptr) {
        visor_->Navega_A_Geocode(geocode);
        return;
    }
    TControlFlotaBase& flota = datos_->Flota();
    flota.AnyadeHistorico(geocode);
    if (TBaliza* destino = flota.UltimoHistorico()) flota.IniciaNavegacionWaypoint(destino);
}

void TOrvandalEngineInterface::Moving_Map_Goto_Waypoint(TBaliza* baliza) {
    if (!datos_ || !baliza) return;
    if (visor_ != nullptr)
        visor_->Moving_Map_Goto_Waypoint(baliza, nullptr, false, 0, false);
    else
        datos_->Flota().IniciaNavegacionWaypoint(baliza);
}

bool TOrvandalEngineInterface::Moving_Map_Goto_Itinerary() {
    // The list is loaded from its file on first use.
    if (GetMyDestinations(kListaItinerario) == nullptr || visor_ == nullptr) return false;
    return visor_->Navega_Itinerario();
}

bool TOrvandalEngineInterface::Simulate(const TGeoCode& desde, const TGeoCode& hasta) {
    if (!datos_ || visor_ == nullptr) return false;
    // Kind 0 stands for the current position and kind 5 for home: both are read now.
    auto posicion = [this](const TGeoCode& g, TGeoCode& lugar) {
        if (g.tipo_geocode == kGeoCodeMovil) return GetGeocode(lugar, kGeoCodeMovil);
        if (g.tipo_geocode == kGeoCodeCasa && !g.coord.Rellenado()) return GetGeocode(lugar, kGeoCodeCasa);
        lugar = g;
        return g.coord.Rellenado();
    };
    TGeoCode a, b;
    if (!posicion(desde, a) || !posicion(hasta, b)) return false;
    // The viewer calculates, keeps the pair in the settings and replays the route as the simulated drive.
    return visor_->Simula_Ruta(a, b, false, true, true) != nullptr;
}

void TOrvandalEngineInterface::RecalculaRutaRouting() {
    if (visor_ != nullptr) visor_->Recalcula_Ruta();
}

bool TOrvandalEngineInterface::ReconnectGPS() {
    if (visor_ == nullptr) return false;
    const bool activo = visor_->ParaGPS(false);
    if (activo) visor_->Reanuda_MovingMap();
    return activo;
}

bool TOrvandalEngineInterface::HayMapasRutablesOnRoad() const {
    auto* mapas = datos_ ? dynamic_cast<TCjtoCharts*>(&datos_->Mapas()) : nullptr;
    return mapas != nullptr && mapas->MapaParaServicio(TCjtoCharts::kServicioRed) != nullptr;
}

bool TOrvandalEngineInterface::Carga_Mapa_Vectorial_Routing(int /*tipo*/, const char* /*nombre*/) {
    return HayMapasRutablesOnRoad();
}

bool TOrvandalEngineInterface::GetLastSimulateGeocodes(TGeoCode& desde, TGeoCode& hasta) const {
    return visor_ != nullptr && visor_->GeocodesSimulador(desde, hasta);
}

bool TOrvandalEngineInterface::GetCoords(float& lon, float& lat) const {
    lon = lat = 0.0f;
    if (!datos_) return false;
    TControlFlotaBase& flota = datos_->Flota();
    TPuntoCoord punto;
    float rumbo = 0.0f;
    int fuente = 0;
    if (!flota.FixMovil(flota.MovilActual(), punto, rumbo, fuente) || !punto.Rellenado()) return false;
    lon = float(punto.Longitud());
    lat = float(punto.Latitud());
    return true;
}

bool TOrvandalEngineInterface::Abre_Archivos(const VectorS<DString>& ficheros, const TPointIG* punto, int zoom) {
    return visor_ && visor_->Abre_Archivos(ficheros, punto, zoom, -1, "") != nullptr;
}
