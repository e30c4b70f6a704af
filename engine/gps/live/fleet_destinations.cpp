// The fleet's destination lists: the history of recent destinations ("historics.gwpt", newest first, at
// most kMaxHistorico entries, nearby destinations replacing older entries), my destinations with home
// ("MyDestinations.gwpt") and the itinerary ("Itinerary.gwpt"). Each list is a geocode-list file in the
// application data folder, loaded on first use and kept until the fleet ends. User-interface thread.
#include <memory>

#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/file_utils.h"
#include "geodesy/distances.h"
#include "gps/live/fleet.h"
#include "model/interfaces/exchange_points.h"
#include "tracks/list_positions.h"
#include "tracks/tracks.h"
#include "vectormaps/geocode_list.h"
#include "waypoints/waypoint.h"

namespace {

constexpr const char* kFicheroHistorico = "historics.gwpt";
constexpr const char* kFicheroMisDestinos = "MyDestinations.gwpt";
constexpr const char* kFicheroItinerario = "Itinerary.gwpt";
// A new destination closer than this to an entry (m) replaces it.
constexpr double kDistanciaMismoDestino = 50.0;
// The navigation destination shows the newest entry's texts when closer than this to it (m).
constexpr float kDistanciaDestinoHistorico = 100.0f;
// The favourites' kind that means the itinerary.
constexpr int kTipoItinerario = 1;
// The language text shown when the itinerary has no start ("MovingMap").
constexpr int kTextoSinInicio = 172;

} // namespace

void GeocodeDeBaliza(const TBaliza& baliza, TGeoCode& geocode) {
    // The whole geocode is reset first, so that nothing from an earlier use of the caller's object
    // survives beside the four fields set here.
    geocode = TGeoCode();
    geocode.coord = baliza.punto;
    geocode.tipo_geocode = kGeoCodeBaliza;
    geocode.nombre = baliza.GetSubString(TBaliza::kNombre);
    geocode.etiqueta = geocode.nombre;
}

// Makes a list that the caller owns and never returns null. A missing file is no error, just an
// empty list; a failed read warns and gives the list as the reader left it.
TListaGeoCodes* TControlFlota::CargaListaGeoCodes(const char* nombre) {
    auto* lista = new TListaGeoCodes();
    TStringNomFitx fichero(nombre);
    TCarpetasConocidas::Set_Path_AppData(fichero);
    // The path is set even if the file does not exist, because later saves write to the list's own
    // name.
    lista->SetNombre(fichero);
    if (TFitxUtils::Verifica_Existencia_Archivo(fichero)) {
        DString error;
        if (!lista->Lee(fichero, error, nullptr)) {
            if (error.IsEmpty()) error = fichero.c_str();
            Warning_Orvandal(kWarningLeeDestinos, error.c_str(), 1);
        }
    }
    return lista;
}

TListaGeoCodes* TControlFlota::ListaHistorico() {
    if (!historico_) historico_.reset(CargaListaGeoCodes(kFicheroHistorico));
    return historico_.get();
}

void TControlFlota::AnyadeHistorico(const TGeoCode& geocode) {
    TListaGeoCodes* lista = ListaHistorico();
    if (!geocode.coord.Rellenado()) return;
    // The last entry in list order closer than the limit is the match; an entry without a coordinate
    // measures nothing and never matches.
    int encontrado = -1;
    for (int i = 0; i < lista->lista.Count(); ++i) {
        const TGeoCode* g = lista->lista[i];
        if (g == nullptr || !g->coord.Rellenado()) continue;
        const double d = g->coord.Distancia(geocode.coord, kDistanciaCirculoMaximo);
        // The limit itself is outside: 49.9 m matches and 50 m does not. If entries 2 and 5 are
        // both near, 5 is replaced and 2 stays.
        if (d >= 0.0 && d < kDistanciaMismoDestino) encontrado = i;
    }
    if (encontrado >= 0) {
        TGeoCode* g = lista->lista[encontrado];
        g->coord = geocode.coord;
        g->Fusiona(geocode);
        // Extrae takes the entry out without destroying it, as the same object goes back in at the
        // front. Elimina, used below, is for entries that are dropped for good.
        lista->lista.Extrae(encontrado);
        lista->lista.Inserta(g, 0);
    } else {
        lista->lista.Inserta(new TGeoCode(geocode), 0);
        // Only this branch makes the list longer. The loop, rather than a single removal, also
        // shortens a file that was loaded with too many entries.
        while (lista->lista.Count() > kMaxHistorico)
            lista->lista.Elimina(lista->lista.Count() - 1);
    }
    DString error;
    // The list is saved at each new destination. If that fails the user is warned, and the change
    // stays in memory.
    if (!lista->GravateComo(lista->Nombre(), error, nullptr, nullptr)) {
        if (error.IsEmpty()) error = lista->Nombre().c_str();
        Warning_Orvandal(kWarningGuardaHistorico, error.c_str(), 1);
    }
}

// The entry still belongs to the history list, and a later AnyadeHistorico may change or drop it,
// so the pointer is not for keeping.
TGeoCode* TControlFlota::GeocodeHistorico() {
    TListaGeoCodes* lista = ListaHistorico();
    return lista->lista.Count() > 0 ? lista->lista[0] : nullptr;
}

// Copies the newest entry into the one waypoint the fleet keeps for this. A second call overwrites
// it for whoever still holds the pointer; BalizaGotoAjena knows it by its address.
TBaliza* TControlFlota::UltimoHistorico() {
    const TGeoCode* g = GeocodeHistorico();
    if (g == nullptr) return nullptr;
    ultimo_destino_.SetSubString(TBaliza::kNombre, g->A_StrCurt().c_str());
    ultimo_destino_.punto = g->coord;
    return &ultimo_destino_;
}

// Kind 1 is the itinerary and any other value means my destinations. Asking for the itinerary also
// loads the history.
TListaGeoCodes* TControlFlota::GetListaFavoritos(int tipo) {
    if (tipo == kTipoItinerario) {
        ListaHistorico();
        if (!itinerario_) itinerario_.reset(CargaListaGeoCodes(kFicheroItinerario));
        return itinerario_.get();
    }
    return MisDestinos();
}

TListaGeoCodes* TControlFlota::MisDestinos() {
    if (!mis_destinos_) {
        mis_destinos_.reset(CargaListaGeoCodes(kFicheroMisDestinos));
        // Sorted once, on loading; later calls return the list in whatever order it has by then.
        mis_destinos_->Sort_By(0);
    }
    return mis_destinos_.get();
}

TGeoCode* TControlFlota::GetHome() {
    return MisDestinos()->GetHome();
}

void TControlFlota::SetHome(const TGeoCode& geocode) {
    // The list receives a copy of its own, so the caller's geocode may go away. No save is
    // requested here; GuardaMisDestinos does that.
    MisDestinos()->Anyade_Home(new TGeoCode(geocode));
}

bool TControlFlota::GuardaMisDestinos(DString& error) {
    // A list that was never loaded has nothing to save: the result is false and error keeps its
    // former text.
    if (!mis_destinos_) return false;
    return mis_destinos_->GravateComo(mis_destinos_->Nombre(), error, nullptr, nullptr);
}

bool TControlFlota::GeocodeDestino(TGeoCode& geocode) {
    TDatosMovilMovingMap* m = MovilActual(false);
    if (m == nullptr) return false;
    TBaliza destino;
    // A track or route takes precedence over a goto waypoint, and its destination is its last
    // point, number 11 of 12. If that point has no waypoint, the destination has a coordinate but
    // no name.
    if (m->objetivo != nullptr) {
        const int n = m->objetivo->NumPuntosIntercambio();
        TPuntoIntercambio p;
        if (n <= 0 || !m->objetivo->PuntoIntercambio(n - 1, p)) return false;
        destino.punto = p.punto;
        if (TBaliza* b = Baliza_Lista(*m->objetivo, n - 1))
            destino.SetSubString(TBaliza::kNombre, b->GetSubString(TBaliza::kNombre).c_str());
    } else if (m->baliza_objetivo != nullptr) {
        destino.punto = m->baliza_objetivo->punto;
        destino.SetSubString(TBaliza::kNombre, m->baliza_objetivo->GetSubString(TBaliza::kNombre).c_str());
    } else {
        return false;
    }
    GeocodeDeBaliza(destino, geocode);
    if (const TGeoCode* reciente = GeocodeHistorico(); reciente != nullptr && reciente->coord.Rellenado()) {
        const float d = float(reciente->coord.Distancia(geocode.coord, kDistanciaCirculoMaximo));
        // The whole entry is taken, coordinate included: a destination 40 m from the newest entry
        // is returned at the entry's position.
        if (d >= 0.0f && d < kDistanciaDestinoHistorico) geocode = *reciente;
    }
    return true;
}

void TControlFlota::PreparaItinerario() {
    TListaGeoCodes* itinerario = GetListaFavoritos(kTipoItinerario);
    // Only an empty itinerary receives the current destination; one with entries is left as it is.
    if (itinerario->lista.Count() != 0) return;
    TGeoCode destino;
    if (GeocodeDestino(destino)) itinerario->lista.Inserta(new TGeoCode(destino));
}

void TControlFlota::RefrescaItinerario(int tipo, DString& texto) {
    if (tipo != kTipoItinerario) return;
    TDatosMovilMovingMap* m = MovilActual(false);
    if (m == nullptr) m = MovilPropio();
    if (m == nullptr) return;
    TGeoCode inicio;
    bool hay = false;
    TPuntoCoord p;
    m->Ultima_Posicion(p, 0, false, false);
    // The start is the mobile's last position or, if that is unset, the newest history entry.
    // Without either, texto receives the message; otherwise it is not written.
    if (p.Rellenado()) {
        inicio.coord = p;
        inicio.tipo_geocode = kGeoCodeMovil;
        hay = true;
    } else if (const TGeoCode* g = GeocodeHistorico()) {
        inicio = *g;
        hay = inicio.coord.Rellenado();
    }
    if (!hay) {
        texto = Texto_Idioma_Seccion("MovingMap", kTextoSinInicio);
        return;
    }
    // The itinerary is not loaded here, so nothing is refreshed until GetListaFavoritos has been
    // asked for it.
    if (itinerario_) itinerario_->RefreshItinerary(inicio);
}

bool TControlFlota::ModoEntrenamiento(int& modo) const {
    const TDatosMovilMovingMap* m = MovilActual(false);
    // With no current mobile the first one answers; if that is missing too, modo is left
    // unchanged.
    if (m == nullptr) m = Movil(0);
    if (m == nullptr) return false;
    modo = m->ModoEntrenamiento();
    return true;
}

void TControlFlota::ReiniciaAlarmasEntrenamiento() {
    if (TDatosMovilMovingMap* m = MovilActual(true)) m->Reinicia_Alarmas_Entrenamiento();
}
