// The engine interface's services of places: the address indexes, the geocodes of the current position,
// history, home and destination, the saved destinations and the itinerary (all the fleet's), the
// navigation to a place, and the opening of files (see engine_interface.h).
#include "base/dstring.h"
#include "base/program_language.h"
#include "facade/engine_interface.h"
#include "settings/config.h"

namespace {

// Language text {E1}: the program's name, the caption of its confirmations.
constexpr int kTextoTituloPrograma = 1;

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
        const TGeoCode* casa = flota.GetHome();
        if (casa == nullptr) return false;
        geocode = *casa;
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
    datos_->MessageBox(texto.c_str(), Get_Idioma_GPS(kTextoTituloPrograma), 0);
}

TListaGeoCodes* TOrvandalEngineInterface::GetListaBalizasHistorics() const {
    return datos_ ? datos_->Flota().ListaHistorico() : nullptr;
}

TListaGeoCodes* TOrvandalEngineInterface::GetMyDestinations(int tipo) const {
    return datos_ ? datos_->Flota().GetListaFavoritos(tipo) : nullptr;
}

bool TOrvandalEngineInterface::SaveMyDestinations(int /*tipo*/, DString& error) {
    return datos_ && datos_->Flota().GuardaMisDestinos(error);
}

void TOrvandalEngineInterface::PrepareItinerary() {
    if (datos_) datos_->Flota().PreparaItinerario();
}

void TOrvandalEngineInterface::RefreshItinerary(int tipo, DString& error, bool cancelar) {
    // The road calculation over the itinerary belongs to the routing thread of the routing layer; here
    // the destinations are checked and prepared, and a cancel has nothing of its own to stop.
    if (cancelar || !datos_) return;
    datos_->Flota().RefrescaItinerario(tipo, error);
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
