// The data set: construction of its members, adding and removing elements, lookups, collections, state
// questions, the message box and the destruction order.
#include "model/dataset/data_set.h"

#include <atomic>
#include <string>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "base/system_helpers.h"
#include "geodesy/rect_coord.h"
#include "model/elements/attachments.h"
#include "model/elements/element_saver.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace {

// Its value for such tracks.
constexpr double kOrigenTrackAjeno = 4.0;
// The pick tolerance: this many screen pixels per unit of the window scale, plus a fixed part.
constexpr float kToleranciaPorEscala = 5.0f;
constexpr float kToleranciaFija = 10.0f;
// Language texts {E1} (the messages' caption).
constexpr int kTextoTitulo = 1;
// The file kind of waypoint lists whose points WaypointListOfElement does not answer.
constexpr int kTipoListaNoBalizas = 3;

// Set as the last step of the constructor and cleared by the destructor. With two data sets alive
// it points at the one built last.
std::atomic<TDatos_Orvandal*> g_instancia{nullptr};

// A track read from the program's own formats keeps its field 403.
bool EsFormatoTrackPropio(const TElementoGPS& track) {
    return track.Nombre().es_extension("TRK") || track.Nombre().es_extension("BTRK");
}

// Asks the maker registered for this neighbour and keeps its product only if it really is a T.
// Null means either no maker or an object of another type, which e destroys on the way out. The
// caller then builds its own plain default.
template <class T> std::unique_ptr<T> CreaVecino(TVecinoDatos vecino, TElementoGPS* padre, TDatos_Orvandal* datos) {
    TCreadorVecino creador = CreadorVecino(vecino);
    if (creador == nullptr) return nullptr;
    std::unique_ptr<TElementoGPS> e(creador(padre, datos));
    T* t = dynamic_cast<T*>(e.get());
    if (t == nullptr) return nullptr;
    // Ownership moves from e to the typed pointer here. Without the release both pointers would
    // delete the same object.
    e.release();
    return std::unique_ptr<T>(t);
}

// The plain list is built with the given types only when no usable maker exists, so the result is
// never null and the collections can be used without a test.
std::unique_ptr<TListaFicheros> CreaColeccion(TVecinoDatos vecino, TTipoObjetoGPS tipo, TTipoObjetoGPS tipo_hijo,
                                              TElementoGPS* padre, TDatos_Orvandal* datos) {
    auto c = CreaVecino<TListaFicheros>(vecino, padre, datos);
    return c ? std::move(c) : std::make_unique<TListaFicheros>(tipo, tipo_hijo, padre);
}

std::unique_ptr<TElementoGPS> CreaElementoVecino(TVecinoDatos vecino, TTipoObjetoGPS tipo, TElementoGPS* padre,
                                                 TDatos_Orvandal* datos) {
    auto e = CreaVecino<TElementoGPS>(vecino, padre, datos);
    return e ? std::move(e) : std::make_unique<TElementoGPS>(tipo, padre);
}

} // namespace

// Null until a data set has been fully constructed, and null again once the published one is
// destroyed.
TDatos_Orvandal* TDatos_Orvandal::Instancia() {
    return g_instancia.load();
}

// Every neighbour made here has a default to fall back on, so the other methods use the map set,
// the collections, the fleet and the index without testing them. friends_, remote_, evento_,
// banners_ and reportador_ are not made here, and whoever uses them must allow for null. Makers
// receive this data set while it is still being built: a maker may store the pointer, but members
// created further down do not exist yet.
TDatos_Orvandal::TDatos_Orvandal(TElementoGPS* padre) : relieves_(padre), conjuntos_(padre), preview_(padre) {
    mapas_ = CreaVecino<TCjtoChartsBase>(TVecinoDatos::Mapas, padre, this);
    if (!mapas_) mapas_ = std::make_unique<TCjtoChartsBase>(padre);
    tracks_ = CreaColeccion(TVecinoDatos::Tracks, OBJ_TRACKS, OBJ_TRACK, padre, this);
    tracks_->SetNombre(TStringNomFitx("Tracks"));
    balizas_ = CreaColeccion(TVecinoDatos::Balizas, OBJ_FICHEROS_BALIZAS, OBJ_LISTA_BALIZAS, padre, this);
    pois_ = CreaColeccion(TVecinoDatos::POIs, OBJ_FICHEROS_BALIZAS, OBJ_LISTA_BALIZAS, padre, this);
    rutas_ = CreaColeccion(TVecinoDatos::Rutas, OBJ_FICHEROS_RUTAS, OBJ_RUTA, padre, this);
    flota_ = CreaVecino<TControlFlotaBase>(TVecinoDatos::Flota, padre, this);
    if (!flota_) flota_ = std::make_unique<TControlFlotaBase>(padre, this);
    conjuntos_.SetRaiz(true);
    indice_ = CreaElementoVecino(TVecinoDatos::Indice, OBJ_SINGLETON, padre, this);
    lista_pois_info_ = CreaElementoVecino(TVecinoDatos::ListaPOIs, OBJ_LISTA_BALIZAS, padre, this);

    TConfig& config = Config();
    // With a window scale of 2 the tolerance is 2 * 5 + 10 = 20 pixels, with a scale of 1 it is
    // 15. It is worked out once, here, so a later change of UIWindowsScale does not reach it
    // through this code.
    config.tolerancia_seleccion = float(config.UIWindowsScale) * kToleranciaPorEscala + kToleranciaFija;

    fotos_ = CreaVecino<TCjtoFotosBase>(TVecinoDatos::Fotos, padre, this);
    if (!fotos_) fotos_ = std::make_unique<TCjtoFotosBase>(padre);
    // Plain pointers that own nothing: map set and reliefs know each other, and the map set also
    // knows the index. They can only be set now that all three exist.
    mapas_->relieves = &relieves_;
    mapas_->indice = indice_.get();
    relieves_.mapas = mapas_.get();

    // The four collections of loaded data were built under padre and now move below this node. The
    // POI collection, the fleet and the photos stay where they were. The destructor depends on
    // this arrangement: the node has to outlive the four.
    cargados_ = std::make_unique<TLoadedElements>(this);
    cargados_->SetPadre(padre);
    mapas_->SetPadre(cargados_.get());
    tracks_->SetPadre(cargados_.get());
    balizas_->SetPadre(cargados_.get());
    rutas_->SetPadre(cargados_.get());

    lista_pois_info_->SetNombre(TStringNomFitx("Navionics POI info"));
    // Published last, so Instancia never hands out a data set whose members are still missing.
    g_instancia.store(this);
}

TDatos_Orvandal::~TDatos_Orvandal() {
    TDatos_Orvandal* yo = this;
    // Clears the global pointer only if it still points here. If a newer data set has been
    // published meanwhile, the exchange fails and that one stays reachable.
    g_instancia.compare_exchange_strong(yo, nullptr);
    // The saver must not ask through a data set that is gone.
    if (funcion_mensaje_ != nullptr) GuardaElementos().SetCallback(nullptr, nullptr);
    // From here on the order matters. The index goes while the map set still exists, and reliefs
    // and maps are emptied before the shared lists and the collections are taken down.
    indice_.reset();
    evento_.reset();
    fotos_.reset();
    friends_.reset();
    relieves_.Vacia();
    mapas_->Vacia();
    remote_.reset();
    // What other subsystems put in the two lists may hang anywhere in the tree: it goes while the
    // tree still stands. The collections and the map set go before the node they hang under, so that
    // each element's last word to its parent reaches a living one.
    elementos_.Vacia(true);
    tracks_rutas_.Vacia(true);
    tracks_.reset();
    balizas_.reset();
    pois_.reset();
    rutas_.reset();
    mapas_.reset();
    cargados_.reset();
    // The download is cancelled while the object that runs it still exists, and only then is that
    // object destroyed.
    if (banners_) banners_->CancelDownload();
    banners_.reset();
    reportador_.reset();
}

// ---- Messages ----------------------------------------------------------------------------------

int TDatos_Orvandal::MessageBox(const char* texto, const char* titulo, uint32_t flags, int a,
                                TCallbackOrvan* continuacion) {
    // With this flag the message is neither shown nor logged, and the caller gets 1 as if it had
    // been answered.
    if (flags & MENSAJE_SIN_CAJA) return 1;
    // Logged before anything is shown, so the text is in the log whatever the callback or the box
    // then does.
    DString linea("MessageBox ");
    linea << (texto ? texto : "") << "\n";
    RegistraComun(linea.c_str(), true);
    if (funcion_mensaje_ != nullptr)
        return funcion_mensaje_(contexto_mensaje_, texto ? texto : "", titulo ? titulo : "", flags, a, continuacion);
    // The system box has no place for a or continuacion: only an installed callback receives them.
    // Null texts become empty strings on both ways.
    return MessageBoxStr(nullptr, texto ? texto : "", titulo ? titulo : "", flags);
}

// Without a callback the answer is 0, which a caller cannot tell from a callback that itself
// answers 0.
int TDatos_Orvandal::AlertPopup(const char* a, const char* b, const char* c, int d) {
    if (funcion_alerta_ == nullptr) return 0;
    return funcion_alerta_(contexto_alerta_, a, b, c, d);
}

// Bridge between the saver's callback and the data set's own. The context is the data set that
// SetCallbackMessageBox registered. The function is called without a null test because the saver
// holds this bridge only while one is installed. The saver's last two numbers are dropped, and 0
// and no continuation go in their place.
int TDatos_Orvandal::MensajeSaver(void* contexto, const char* texto, const char* titulo, uint32_t tipo, int, int) {
    auto* datos = static_cast<TDatos_Orvandal*>(contexto);
    return datos->funcion_mensaje_(datos->contexto_mensaje_, texto, titulo, tipo, 0, nullptr);
}

// Passing a null function uninstalls the callback for both users: MessageBox goes back to the
// system box and the saver loses its bridge to this object.
void TDatos_Orvandal::SetCallbackMessageBox(TFuncMessageBox funcion, void* contexto) {
    funcion_mensaje_ = funcion;
    contexto_mensaje_ = contexto;
    // The saver asks through the same callback; without one it keeps its own system box.
    GuardaElementos().SetCallback(funcion ? &TDatos_Orvandal::MensajeSaver : nullptr, funcion ? this : nullptr);
}

void TDatos_Orvandal::SetCallBackAlertPopup(TFuncAlertPopup funcion, void* contexto) {
    funcion_alerta_ = funcion;
    contexto_alerta_ = contexto;
}

void TDatos_Orvandal::SetCallbackReplay(TFuncReplay funcion, void* contexto) {
    funcion_replay_ = funcion;
    contexto_replay_ = contexto;
}

void TDatos_Orvandal::StatusInformationFTPServerStarted() {
    // The reporter is optional; without one the event is dropped.
    if (reportador_) reportador_->Reporta("FTPServerStarted", "");
}

void TDatos_Orvandal::ReportaEvento_Registration() {
    if (reportador_) reportador_->Reporta("MySarvikRegistration", "");
}

// ---- Making and adding ------------------------------------------------------------------------

TElementoGPS* TDatos_Orvandal::CreaElementoGPS(int tipo, TElementoGPS* padre) {
    // Attachments are built directly, with no registered maker involved. For other types a null
    // result means that no maker is registered, that the maker gave nothing, or that it gave the
    // wrong type. The caller owns what it receives.
    if (tipo == OBJ_FICHERO_ADJUNTO) return new TFitxCont(nullptr, padre);
    TCreadorElemento creador = CreadorElemento(tipo);
    if (creador == nullptr) return nullptr;
    TElementoGPS* e = creador(padre);
    // A maker that answers another type would put the element in the wrong collection.
    if (e != nullptr && e->Tipo_Obj() != tipo) {
        delete e;
        return nullptr;
    }
    return e;
}

// Sends an element to the collection for its type. True means the data set has taken it over;
// false leaves it with the caller, who must delete it, as Crea_Elemento_Fichero does through its
// unique_ptr. Only the map branch is given the error text, so other refusals may leave it empty.
bool TDatos_Orvandal::Anyade_Objeto(TElementoGPS* elemento, DString& error) {
    if (elemento == nullptr) return false;
    switch (elemento->Tipo_Obj()) {
    case OBJ_MAPA: {
        // The map set sees the map already hanging under it while it decides. If it refuses, the
        // former parent is put back, so the caller gets the element as it was.
        TElementoGPS* antes = elemento->GetPadre();
        elemento->SetPadre(mapas_.get());
        if (mapas_->Anyade_Mapa(elemento, error)) return true;
        elemento->SetPadre(antes);
        return false;
    }
    case OBJ_TRACK: {
        // Tested before the parent is changed, so a refused track still has its old parent.
        if (!tracks_->Acepta(elemento)) return false;
        elemento->SetPadre(tracks_.get());
        if (!EsFormatoTrackPropio(*elemento)) {
            // Writing the field may mark the track and its collection as modified. Both marks are
            // saved and put back, otherwise a track that was merely opened would count as edited
            // and be picked up by GetElemParaGuardar.
            const bool modificado = elemento->TieneFlag(TElementoGPS::kFlagModificado);
            const bool coleccion_modificada = tracks_->TieneFlag(TElementoGPS::kFlagModificado);
            TValCampo v;
            v.SetDouble(kOrigenTrackAjeno);
            // A failure to set the field is ignored on purpose of the call's result: the track is
            // added all the same.
            DString sin_error;
            elemento->Modifica_Campo_Global2(CAMPO_CATEGORIA_ACTIVIDAD, v, sin_error);
            elemento->PonFlag(TElementoGPS::kFlagModificado, modificado);
            tracks_->PonFlag(TElementoGPS::kFlagModificado, coleccion_modificada);
        }
        return tracks_->Anyade(elemento, -1, true) >= 0;
    }
    case OBJ_RUTA:
        if (!rutas_->Acepta(elemento)) return false;
        return rutas_->Anyade(elemento, -1, true) >= 0;
    case OBJ_LISTA_BALIZAS:
        // A list already in the collection is refused, so the same object cannot be listed, and
        // later deleted, twice.
        if (!balizas_->Acepta(elemento) || balizas_->Contiene(elemento)) return false;
        // The first real list takes the place of the default empty one.
        if (!balizas_->HayDatos()) balizas_->Vacia();
        // The name is given before adding, so the collection never receives a nameless list from
        // here.
        if (elemento->Nombre().strlen() == 0) elemento->Set_Default_New_Name();
        return balizas_->Anyade(elemento, -1, true) >= 0;
    case OBJ_RELIEVE:
        // The relief belongs to relieves_, but its parent becomes the map set. The map set is
        // synchronised only after the relief is in, since it has to find the new one there.
        if (!relieves_.Anyade_Propio(elemento)) return false;
        mapas_->Sincroniza_Relieves();
        elemento->SetPadre(mapas_.get());
        return true;
    case OBJ_FOTO:
        return fotos_->Anyade_Foto(elemento);
    case OBJ_CARPETA_FOTOS:
        return fotos_->Anyade_Carpeta(elemento);
    default:
        return false;
    }
}

// Makes, reads and adds an element in that order, so a file that cannot be read never touches the
// collections. Until the final release the unique_ptr owns the element and deletes it on each
// failing path.
TElementoGPS* TDatos_Orvandal::Crea_Elemento_Fichero(int tipo, const TStringNomFitx& fichero, const char* opciones,
                                                     DString& error, TMonitorProc* monitor) {
    std::unique_ptr<TElementoGPS> e(CreaElementoGPS(tipo, nullptr));
    if (!e) {
        error = kErrorCrea;
        return nullptr;
    }
    if (!e->LeeEx(fichero, error, monitor, false, opciones)) return nullptr;
    if (!Anyade_Objeto(e.get(), error)) {
        // Anyade_Objeto can refuse without a reason; the caller still gets a text, while a more
        // precise one is kept.
        if (error.strlen() == 0) error = kErrorAnyade;
        return nullptr;
    }
    return e.release();
}

// Lists the members of a set in the working collections while they go on belonging to the set.
// Each goes to the first collection that accepts it, tracks before waypoint lists before routes; a
// member none of them accepts is simply not listed.
void TDatos_Orvandal::Registra_Conjunto(TElementoGPS* conjunto) {
    if (conjunto == nullptr) return;
    TVectorElementosGPS hijos;
    conjunto->ObtenHijos_Adv(hijos, nullptr);
    for (int i = 0; i < hijos.Count(); ++i) {
        TElementoGPS* h = hijos[i];
        TElementoGPS* padre = h->GetPadre();
        if (tracks_->Acepta(h))
            tracks_->Anyade(h, -1, false);
        else if (balizas_->Acepta(h))
            balizas_->Anyade(h, -1, false);
        else if (rutas_->Acepta(h))
            rutas_->Anyade(h, -1, false);
        // Adding may hang the member under the collection. The parent read before is put back,
        // because the set remains its place in the tree.
        h->SetPadre(padre);
    }
}

// Takes elements out of the collections without deleting them here. The result is true on every
// path, also for null, so it says nothing about whether something was listed.
bool TDatos_Orvandal::Desregistra_Elemento(TElementoGPS* elemento) {
    if (elemento == nullptr) return true;
    // A set is taken apart before its parent is looked at: every set hangs under the root set, which
    // is of the same type, and the parent test alone would leave the members of an unloaded set
    // listed in the collections after the set had deleted them.
    if (elemento->Tipo_Obj() != OBJ_CONJUNTO && elemento->GetPadre() == OBJ_CONJUNTO) {
        if (!tracks_->Quita(elemento) && !balizas_->Quita(elemento)) rutas_->Quita(elemento);
        return true;
    }
    // Undoes Registra_Conjunto. Which collection took a member is not recorded, so all three are
    // asked for each one.
    if (elemento->Tipo_Obj() == OBJ_CONJUNTO) {
        TVectorElementosGPS hijos;
        elemento->ObtenHijos_Adv(hijos, nullptr);
        for (int i = 0; i < hijos.Count(); ++i) {
            tracks_->Quita(hijos[i]);
            balizas_->Quita(hijos[i]);
            rutas_->Quita(hijos[i]);
        }
    }
    return true;
}

// New is judged by file name, not by object: a different list with the name of one already loaded
// is refused, and the caller keeps it.
bool TDatos_Orvandal::AddWaypointListIfNew(TElementoGPS* lista) {
    if (lista == nullptr || balizas_->Busca_Por_Fichero(lista->Nombre()) != nullptr) return false;
    return balizas_->Anyade(lista, -1, true) >= 0;
}

// ---- Containment and lookups ------------------------------------------------------------------

bool TDatos_Orvandal::ContainsElement(const TElementoGPS* e) const {
    if (e == nullptr) return false;
    if (e == cargados_.get() || e == &vacio_ || e == &preview_) return true;
    // The collections answer for themselves too; the POI collection itself is no part of the data.
    if (e != pois_.get() && pois_->Busca_Elemento_GPS(e)) return true;
    if (tracks_->Busca_Elemento_GPS(e) || balizas_->Busca_Elemento_GPS(e) || rutas_->Busca_Elemento_GPS(e)) return true;
    if (lista_pois_info_->Busca_Elemento_GPS(e) || conjuntos_.Busca_Elemento_GPS(e)) return true;
    // A relief counts, and so does the map that stands for it. As e is not null here, a relief
    // without a map cannot match by accident.
    for (int i = 0; i < relieves_.NumRelieves(); ++i)
        if (relieves_.Relieve(i) == e || mapas_->MapaDeRelieve(relieves_.Relieve(i)) == e) return true;
    // As with the POI collection, the fleet object itself is not looked up in its own search, only
    // what it contains.
    if ((e != flota_.get() && flota_->Busca_Elemento_GPS(e)) || mapas_->Busca_Elemento_GPS(e) ||
        indice_->Busca_Elemento_GPS(e))
        return true;
    if (e == mapas_.get() || e == &relieves_) return true;
    if (fotos_ && fotos_->Busca_Elemento_GPS(e)) return true;
    if (elementos_.Busca(e) >= 0) return true;
    if (friends_ && friends_->Busca_Elemento_GPS(e)) return true;
    if (remote_ && remote_->Busca_Elemento_GPS(e)) return true;
    return false;
}

// Looks in three places: the track collection, the fleet, then the sets. The fleet step answers
// with another object than the one asked for: given an element of a mobile, it returns that
// mobile's track.
TElementoGPS* TDatos_Orvandal::TrackOfElement(const TElementoGPS* e) const {
    if (e == nullptr) return nullptr;
    if (tracks_->Contiene(e)) return const_cast<TElementoGPS*>(e);
    if (TElementoGPS* movil = flota_->MovilDeElemento(e)) return flota_->TrackDeMovil(movil);
    // Covers members of sets that are not listed in tracks_. Acepta serves here as the test that
    // the element is a track.
    if (EnConjuntos(e) && tracks_->Acepta(e)) return const_cast<TElementoGPS*>(e);
    return nullptr;
}

TElementoGPS* TDatos_Orvandal::RouteOfElement(const TElementoGPS* e) const {
    if (e == nullptr) return nullptr;
    if (rutas_->Contiene(e)) return const_cast<TElementoGPS*>(e);
    if (EnConjuntos(e) && rutas_->Acepta(e)) return const_cast<TElementoGPS*>(e);
    return nullptr;
}

// The track answer wins, and a route is looked for only when there is none.
TElementoGPS* TDatos_Orvandal::TrackOrRouteOfElement(const TElementoGPS* e) const {
    TElementoGPS* t = TrackOfElement(e);
    return t ? t : RouteOfElement(e);
}

// Despite the general name, only the waypoint list collection is consulted, along with set members
// that it would accept.
TElementoGPS* TDatos_Orvandal::LoadedElement(const TElementoGPS* e) const {
    if (e == nullptr) return nullptr;
    if (balizas_->Contiene(e)) return const_cast<TElementoGPS*>(e);
    if (EnConjuntos(e) && balizas_->Acepta(e)) return const_cast<TElementoGPS*>(e);
    return nullptr;
}

// Answers with the waypoint itself, not with the list that holds it, so the result works as a test
// that the waypoint belongs to the loaded data.
TElementoGPS* TDatos_Orvandal::WaypointListOfElement(const TElementoGPS* b) const {
    if (b == nullptr || b->Tipo_Obj() != OBJ_BALIZA) return nullptr;
    for (const TListaFicheros* c : {balizas_.get(), rutas_.get(), tracks_.get()})
        for (int i = 0; i < c->Count(); ++i) {
            // Waypoint lists of file kind 3 are not working lists of waypoints.
            const auto* miembro = dynamic_cast<const TMiembroFichero*>((*c)[i]);
            // The exception holds for the waypoint collection alone. A point of such a list can
            // still be answered if a route, a track or a set also contains it.
            if (c == balizas_.get() && miembro && miembro->TipoFicheroLista() == kTipoListaNoBalizas) continue;
            if ((*c)[i]->Busca_Elemento_GPS(b)) return const_cast<TElementoGPS*>(b);
        }
    if (EnConjuntos(b)) return const_cast<TElementoGPS*>(b);
    return nullptr;
}

TElementoGPS* TDatos_Orvandal::ReliefOfElement(const TElementoGPS* e) const {
    for (int i = 0; i < relieves_.NumRelieves(); ++i)
        if (relieves_.Relieve(i) == e) return relieves_.Relieve(i);
    return nullptr;
}

TElementoGPS* TDatos_Orvandal::Busca_Elemento(const TElementoGPS* e) const {
    return e ? mapas_->Busca_Mapa(e) : nullptr;
}

// The result is a map in both cases: the element itself if it is a map, or the map that stands for
// a relief. The relief is first confirmed as one of ours before the map set is asked about it.
TElementoGPS* TDatos_Orvandal::Busca_Elemento_O_Relieve(const TElementoGPS* e) const {
    if (TElementoGPS* m = Busca_Elemento(e)) return m;
    return ReliefOfElement(e) ? mapas_->MapaDeRelieve(e) : nullptr;
}

TElementoGPS* TDatos_Orvandal::MobileOfElement(const TElementoGPS* e) const {
    return e ? flota_->MovilDeElemento(e) : nullptr;
}

// The first match wins, so when a name is loaded twice a map comes before a relief, then tracks,
// waypoint lists, routes, photos and sets. An empty name is turned away at once, otherwise it
// would match any unnamed set in the last loop.
TElementoGPS* TDatos_Orvandal::Busca_Por_Fichero(const TStringNomFitx& fichero) const {
    if (fichero.strlen() == 0) return nullptr;
    if (TElementoGPS* e = mapas_->Busca_Mapa_Fichero(fichero)) return e;
    if (TElementoGPS* e = relieves_.Busca_Por_Fichero(fichero)) return e;
    for (const TListaFicheros* c : {tracks_.get(), balizas_.get(), rutas_.get()})
        if (TElementoGPS* e = c->Busca_Por_Fichero(fichero)) return e;
    if (fotos_)
        if (TElementoGPS* e = fotos_->Busca_Por_Nombre(fichero)) return e;
    const TVectorElementosGPS& sets = conjuntos_.Hijos();
    for (int i = 0; i < sets.Count(); ++i)
        if (Dstrcmpi(sets[i]->Nombre().c_str(), fichero.c_str()) == 0) return sets[i];
    return nullptr;
}

TElementoGPS* TDatos_Orvandal::GetBalizasActual() {
    DString mensaje;
    TElementoGPS* lista = balizas_->FicheroActual(mensaje);
    // The message does not replace the result: the list is returned whether or not the user was
    // shown something.
    if (mensaje.strlen() > 0) MessageBox(mensaje.c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(), MENSAJE_SIMPLE);
    return lista;
}

// ---- Collections ------------------------------------------------------------------------------

void TDatos_Orvandal::CollectElementsOfType(TVectorElementosGPS& v, int tipo) const {
    // Appends to v without clearing it. A set member that Registra_Conjunto listed can arrive
    // twice, once from its collection and once from the sets; callers that need single entries
    // must filter, as CollectTracks does.
    TObtenHijosParams params;
    params.tipo = tipo;
    rutas_->ObtenHijos_Adv(v, &params);
    balizas_->ObtenHijos_Adv(v, &params);
    tracks_->ObtenHijos_Adv(v, &params);
    // The cast is needed only for conjuntos_: it is held by value and so is const here, while the
    // collections are reached through pointers that do not pass the const on.
    const_cast<TConjuntoElemsGPS&>(conjuntos_).ObtenHijos_Adv(v, &params);
}

void TDatos_Orvandal::CollectTracks(TVectorElementosGPS& v) const {
    TVectorElementosGPS todos;
    CollectElementsOfType(todos, OBJ_TRACK);
    // Keeps real tracks and drops repeats, including those already in v on entry. A track that
    // belongs to a set and is listed in tracks_ is found twice but inserted once.
    for (int i = 0; i < todos.Count(); ++i)
        if (todos[i]->Tipo_Obj() == OBJ_TRACK && v.Busca(todos[i]) < 0) v.Inserta(todos[i]);
}

void TDatos_Orvandal::CollectShown(int tipo, TVectorElementosGPS& v) const {
    // The kinds are 0 for tracks, 1 for routes and 3 for waypoint lists; any other number, 2
    // included, adds nothing. Only the collection's own visible flag is tested, so a hidden
    // element in a shown collection is still collected.
    const TListaFicheros* c = tipo == 0   ? tracks_.get()
                              : tipo == 1 ? rutas_.get()
                              : tipo == 3 ? balizas_.get()
                                          : nullptr;
    if (c == nullptr || !c->TieneFlag(TElementoGPS::kFlagVisible)) return;
    for (int i = 0; i < c->Count(); ++i)
        v.Inserta((*c)[i]);
}

void TDatos_Orvandal::Cambia_Datums_Todo(int desde, int hasta) {
    balizas_->Cambia_Datums_Todo(desde, hasta);
    tracks_->Cambia_Datums_Todo(desde, hasta);
    rutas_->Cambia_Datums_Todo(desde, hasta);
    mapas_->Cambia_Datums_Todo(desde, hasta);
    relieves_.Cambia_Datums_Todo(desde, hasta);
    indice_->Cambia_Datums_Todo(desde, hasta);
}

void TDatos_Orvandal::Incre_Extremos(TRectCoord& rect, bool solo_configurado) {
    // The margin given to an extent too small to show, in metres.
    constexpr float kMargenExtremos = 5000.0f;
    TConfig& config = Config();
    // One sweep over the data. With filtra set, the Centrar options decide what counts; sets,
    // photos and the fleet count in either case.
    auto pasada = [&](bool filtra) {
        if (!filtra || config.Centrar_Tracks) {
            TVectorElementosGPS v;
            CollectShown(0, v);
            for (int i = 0; i < v.Count(); ++i)
                v[i]->Incre_Extremos(rect);
        }
        // The waypoint option also governs routes. Waypoint lists are taken even when their
        // collection is hidden, whereas routes pass through CollectShown and then count only if
        // shown.
        if (!filtra || config.Centrar_Waypoints) {
            for (int i = 0; i < balizas_->Count(); ++i)
                (*balizas_)[i]->Incre_Extremos(rect);
            TVectorElementosGPS v;
            CollectShown(1, v);
            for (int i = 0; i < v.Count(); ++i)
                v[i]->Incre_Extremos(rect);
        }
        if (!filtra || config.Centrar_Mapas) mapas_->Incre_Extremos(rect);
        if (!filtra || config.Centrar_Relieves) relieves_.Incre_Extremos(rect);
        conjuntos_.Incre_Extremos(rect);
        if (fotos_) fotos_->Incre_Extremos(rect);
        flota_->Incre_Extremos(rect);
    };
    pasada(solo_configurado);
    // If only maps are configured, none is loaded and there is one track, the first sweep leaves
    // the extent empty and this one takes the track. An extent already filled on entry never gets
    // here.
    if (solo_configurado && !rect.Rellenado()) pasada(false);
    if (!rect.Rellenado()) {
        relieves_.Incre_Extremos(rect);
        if (config.Centrar_Waypoints)
            for (int i = 0; i < balizas_->Count(); ++i)
                (*balizas_)[i]->Incre_Extremos(rect);
    }
    // A single waypoint gives an extent with no size, which could not be shown; it gets 5000
    // metres of margin. An extent that is still empty is left empty, as there is no place to put a
    // margin around.
    if (rect.Rellenado() && rect.Es_Pequenyo()) rect.Incrementa_Margen(kMargenExtremos);
}

// Has to run again after each change of language, since the names are copies of the texts. It also
// replaces the name the constructor gave the tracks.
void TDatos_Orvandal::Actualiza_Textos() {
    TIdiomaDefGPS& idioma = IdiomaGPS();
    // Menu texts carry the ampersand of their shortcut letter; names do not.
    auto nombre = [](const char* texto, bool mayuscula) {
        std::string s;
        for (const char* c = texto; *c; ++c)
            if (*c != '&') s += *c;
        // Only the letters a to z are raised: "&tracks" becomes "Tracks", while a name that starts
        // with an accented letter stays as it is.
        if (mayuscula && !s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
        return TStringNomFitx(s.c_str());
    };
    tracks_->SetNombre(nombre(idioma.menu[42].c_str(), true));
    mapas_->SetNombre(nombre(idioma.menu[5].c_str(), true));
    balizas_->SetNombre(nombre(idioma.menu[17].c_str(), false));
    rutas_->SetNombre(nombre(idioma.menu[20].c_str(), false));
    relieves_.SetNombre(nombre(idioma.menu[61].c_str(), false));
    conjuntos_.SetNombre(TStringNomFitx(idioma.menu[27].c_str()));
    flota_->SetNombre(TStringNomFitx(idioma.movingmap[53].c_str()));
    if (fotos_) fotos_->SetNombre(TStringNomFitx(idioma.fotos[27].c_str()));
    cargados_->SetNombre(TStringNomFitx(idioma.menu[255].c_str()));
}

// ---- State ------------------------------------------------------------------------------------

bool TDatos_Orvandal::IsEmpty() const {
    if (!mapas_->SinMapas() || tracks_->Count() > 0 || rutas_->Count() > 0 || relieves_.NumRelieves() > 0) return false;
    // HayDatos is asked instead of Count because the default empty waypoint list may be present
    // and must not make the data set look used.
    if (balizas_->HayDatos() || flota_->EsActivo()) return false;
    if (fotos_ && fotos_->TieneHijos() > 0) return false;
    return conjuntos_.TieneHijos() == 0;
}

bool TDatos_Orvandal::OnlyDefaultData() const {
    // Requires exactly one waypoint list, and that one empty. With no list at all this is false,
    // although IsEmpty can be true then.
    if (balizas_->Count() != 1 || balizas_->HayDatos()) return false;
    return conjuntos_.TieneHijos() == 0 && mapas_->SinMapas() && tracks_->Count() == 0 && rutas_->Count() == 0;
}

bool TDatos_Orvandal::HasAltitudeData() const {
    return relieves_.NumRelieves() > 0 || mapas_->TieneAltitud();
}

bool TDatos_Orvandal::HasPhotos() const {
    // Folders are counted here, not single photos.
    return fotos_ && fotos_->NumCarpetas() > 0;
}

unsigned TDatos_Orvandal::MemoriaUsada() const {
    // An estimate: sizeof covers only the object's own fixed part, and reliefs, photos, fleet and
    // sets are not asked for theirs.
    return mapas_->MemoriaMapas() + indice_->MemoriaUsada() + tracks_->MemoriaUsada() + balizas_->MemoriaUsada() +
           rutas_->MemoriaUsada() + pois_->MemoriaUsada() + unsigned(sizeof(*this));
}
