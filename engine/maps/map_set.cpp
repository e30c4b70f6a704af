// The set of loaded maps (map_set.h): adding, activating and removing maps, their order on the screen,
// the choice of the current map and of maps for places and services, the relief set kept in step, the
// limits on map count and memory, and the memory fields of the data tree.
#include "maps/map_set.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "graphics/image_format.h"
#include "maps/map_memory_budget.h"
#include "maps/raster_cache.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/dataset/loaded_elements.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// The address at a place: the road search's reach in the vector map's projected units (metres in the
// metric projections vector maps use), and the flag that asks for the address there too.
constexpr double kRadioDireccion = 50.0;
constexpr int kFlagDireccion = 16;

// Null until RegistraCreadorReglasMezcla is called. The constructor reads it once, so a set built
// before the registration stays without rules and Aplica_Reglas does nothing for it.
TCreadorReglasMezcla g_creador_reglas = nullptr;
// Read once by the constructor too. A set built while this is null has no router, which is why
// each use of routing_ below tests it first.
TCreadorRoutingMapas g_creador_routing = nullptr;

// Language text of the blank default map ("Mapas" section).
constexpr int kTextoMapaBlanco = 143;
// The start of a web address (a map whose image is fetched by it).
constexpr const char* kPrefijoWeb = "http://";
// Zoom levels outside 0..1000 mean no limit.
constexpr float kZoomMaximoLimitado = 1000.0f;
// Alpha up to which a transparent map does not answer the first pass of MapaEnPunto.
constexpr int kAlfaMinimoPunto = 32;
// Metres of one degree of latitude (mean sphere), for the search radius around a map's extent.
constexpr double kMetrosGradoLatitud = 111319.49;

// Gives null for a null pointer as well as for an element of another class, so callers can pass
// entries of en_uso_ straight in and test only the result.
TMapa* ComoMapa(TElementoGPS* e) {
    return dynamic_cast<TMapa*>(e);
}
const TMapa* ComoMapa(const TElementoGPS* e) {
    return dynamic_cast<const TMapa*>(e);
}

// A map kept ahead of the others by the user (the set flag of the map).
bool EsFijo(const TElementoGPS* e) {
    const auto* m = dynamic_cast<const TMapa*>(e);
    return m != nullptr && m->elegido_usuario != 0;
}

bool EsRelieve(const TElementoGPS* e) {
    return e != nullptr && e->Tipo_Obj() == OBJ_RELIEVE;
}

// Both ends of the range count as limited: 0 and 1000 are real limits, while -1 or 1000.5 mean
// none.
bool SinLimiteZoom(const TMapa& m) {
    return m.zoom_maximo < 0.0f || m.zoom_maximo > kZoomMaximoLimitado;
}

// Bytes the map's picture needs when it is held whole (a picture read by cells lives in the cell cache).
int64_t MemoriaImagen(const TMapa& m) {
    // A vector map or one without a picture file needs nothing here, so such a map asks
    // HazSitioMapa for no memory.
    if (m.vectorial || m.fichero_bitmap.strlen() == 0) return 0;
    // Two bytes a pixel, with negative sizes taken as 0. Each side is widened before the product
    // so that large pictures do not overflow 32 bits: 40000 x 30000 gives 2,400,000,000 bytes.
    return int64_t(std::max(0, m.ancho)) * int64_t(std::max(0, m.alto)) * 2;
}

// The map's own figure wins when it has one, 0 included. A negative memoria_uso means there is
// none, and then the size is estimated from the picture, but only while the picture is loaded.
int64_t MemoriaUsadaMapa(const TMapa& m) {
    if (m.memoria_uso >= 0) return m.memoria_uso;
    return m.Imagen() != nullptr ? MemoriaImagen(m) : 0;
}

// Whether the map's vector map answers a service query.
bool ServicioVectorial(const TMapa& m, int tipo) {
    // Every service needs a vector map; a picture map answers none of them.
    if (!m.vectorial) return false;
    switch (tipo) {
    case TCjtoCharts::kServicioRed:
        return m.vectorial->TieneRedUtilizable();
    case TCjtoCharts::kServicioVectorial:
        return true;
    case TCjtoCharts::kServicioIndice:
    case TCjtoCharts::kServicioDatosIndice:
        return false; // the address index answers through its own subsystem
    default:
        return false;
    }
}

// The place lies on the map or within radio metres of its extent.
bool CubreConRadio(TMapa& m, const TPuntoCoord& lugar, double radio) {
    if (m.Cubre_Punto(lugar, 0)) return true;
    // With no radius the exact test above is the whole answer, and the extent is not asked for.
    if (radio <= 0.0) return false;
    TRectCoord r;
    if (!m.Incre_Extremos(r) || !r.Rellenado()) return false;
    const double lat = lugar.Latitud(), lon = lugar.Longitud();
    // The radius becomes degrees: 1113.19 m is about 0.01 degrees of latitude. A degree of
    // longitude shrinks with the cosine, so at latitude 60 the same radius is about 0.02 degrees
    // of longitude. The floor of 0.01 keeps the division finite close to the poles.
    const double dlat = radio / kMetrosGradoLatitud;
    const double dlon = dlat / std::max(0.01, std::cos(lat * M_PI / 180.0));
    const TPuntoCoord a = r.esquina1.A_PuntoCoord(), b = r.esquina2.A_PuntoCoord();
    // The corners are sorted by min and max, so the test does not depend on which corner is which.
    // The widened extent is a rectangle: a place off a corner can pass although it lies a little
    // further away than the radius.
    const double x1 = std::min(a.Longitud(), b.Longitud()) - dlon;
    const double x2 = std::max(a.Longitud(), b.Longitud()) + dlon;
    const double y1 = std::min(a.Latitud(), b.Latitud()) - dlat;
    const double y2 = std::max(a.Latitud(), b.Latitud()) + dlat;
    return lon >= x1 && lon <= x2 && lat >= y1 && lat <= y2;
}

// The default opener behind AbreFicheroMapa. The context is the data object to open the file with;
// a null context falls back to the program's single instance. The error text stays here, so the
// caller learns of a failure only by the null result.
TElementoGPS* AbreConDatos(void* contexto, const TStringNomFitx& fichero, const char* opciones) {
    auto* datos = static_cast<TDatos_Orvandal*>(contexto);
    if (datos == nullptr) datos = TDatos_Orvandal::Instancia();
    if (datos == nullptr) return nullptr;
    DString error;
    return datos->Abrir_Archivo_Chart(fichero, error, 0, opciones);
}

} // namespace

void RegistraCreadorReglasMezcla(TCreadorReglasMezcla creador) {
    g_creador_reglas = creador;
}

TCreadorReglasMezcla CreadorReglasMezcla() {
    return g_creador_reglas;
}

void RegistraCreadorRoutingMapas(TCreadorRoutingMapas creador) {
    g_creador_routing = creador;
}

TCreadorRoutingMapas CreadorRoutingMapas() {
    return g_creador_routing;
}

// ---- Construction ----

TCjtoCharts::TCjtoCharts(TElementoGPS* padre) : TCjtoChartsBase(padre) {
    SetNombre(TStringNomFitx("Charts"));
    abre_fichero_ = AbreConDatos;
    if (g_creador_reglas) reglas_.reset(g_creador_reglas());
    // The router gets a reference to this set while it is still being constructed, with its lists
    // empty. It is created last, after the opener and the rules are in place.
    if (g_creador_routing) routing_.reset(g_creador_routing(*this));
}

TCjtoCharts::~TCjtoCharts() {
    // A road search on the routing thread reads the maps under the routing lock: they leave the lists under
    // it, after a search in progress has ended. The router keeps the maps' networks: it goes before them.
    std::vector<TMapa*> mapas;
    {
        TCriticalSectionZVKEntra bloqueo(routing_ ? &routing_->Bloqueo() : nullptr);
        en_uso_.clear();
        fijado_ = nullptr;
        // The pointers move to a local list so that the maps are deleted after the lock is
        // released and the router is gone.
        mapas.swap(cargados_);
    }
    routing_.reset();
    for (TMapa* m : mapas)
        delete m;
}

TRelieves* TCjtoCharts::RelievesSet() const {
    return dynamic_cast<TRelieves*>(relieves);
}

TIndiceMapas* TCjtoCharts::Indice() const {
    return dynamic_cast<TIndiceMapas*>(indice);
}

// Compares pointers without following them, so null or the address of a map already deleted simply
// gives -1. Several methods use this as the test of whether the set owns a map.
int TCjtoCharts::IndiceCargado(const TElementoGPS* mapa) const {
    for (size_t i = 0; i < cargados_.size(); ++i)
        if (cargados_[i] == mapa) return int(i);
    return -1;
}

// The place in en_uso_, where 0 is the first map asked by MapaEnPunto and the other searches.
// Elements that are not in cargados_, such as reliefs of the relief set, can be found here too.
int TCjtoCharts::IndiceEnUso(const TElementoGPS* mapa) const {
    for (size_t i = 0; i < en_uso_.size(); ++i)
        if (en_uso_[i] == mapa) return int(i);
    return -1;
}

bool TCjtoCharts::EsBlanco(const TElementoGPS* e) const {
    const TMapa* m = ComoMapa(e);
    return m != nullptr && m->mapa_blanco != 0;
}

// A negative or too large index gives null, so callers may count upwards until null.
TElementoGPS* TCjtoCharts::Mapa(int indice) const {
    return indice >= 0 && size_t(indice) < cargados_.size() ? cargados_[size_t(indice)] : nullptr;
}

// ---- Adding ----

bool TCjtoCharts::Anyade_Mapa(TElementoGPS* mapa, DString& error) {
    TMapa* m = ComoMapa(mapa);
    if (m == nullptr) {
        error = "Not a map";
        return false;
    }
    return Anyade_Mapa(m, "", 0, 0, error);
}

// Makes room, loads the picture if needed, then enters the map in both lists. On success the set
// owns the map. On failure a new map is left out of the lists and still belongs to the caller,
// while one that was already loaded stays in the set. Maps removed to make room do not come back
// if the load then fails.
bool TCjtoCharts::Anyade_Mapa(TMapa* mapa, const char* opciones, int a, int b, DString& error) {
    if (mapa == nullptr) return false;
    const bool estaba = IndiceCargado(mapa) >= 0;
    // Room is made before the picture is read, from the size the map declares. A map already in
    // the set skips this, since the removal could otherwise pick and delete the very map being
    // added.
    if (!estaba && !HazSitioMapa(MemoriaImagen(*mapa), mapa->tipo)) {
        if (error.IsEmpty()) error = "No room for the map";
        return false;
    }
    const bool abierto = mapa->vectorial ? true : mapa->Imagen() != nullptr;
    if (!abierto) {
        // During the load a new map stands in cargados_, so lookups made meanwhile find it. It
        // comes off again whatever the result: left there, it would be counted as loaded by the
        // blank map test below and be thrown out with the rest by Vacia.
        if (!estaba) cargados_.push_back(mapa);
        // The two integers of the caller are the image reader's; this system's reader takes none.
        (void)a;
        (void)b;
        const bool ok = mapa->Carga_Datos(error, true, nullptr, opciones ? opciones : "");
        if (!estaba) cargados_.erase(std::remove(cargados_.begin(), cargados_.end(), mapa), cargados_.end());
        if (!ok) return false;
    }
    // An empty picture tells nothing of the map's size.
    if (const TDibIGformat* imagen = mapa->Imagen(); imagen != nullptr && imagen->Width() > 0) {
        mapa->ancho = imagen->Width();
        // A bitmap's height can be negative to tell the order of its rows. The absolute value
        // keeps alto usable as a size, for MemoriaImagen among others.
        mapa->alto = std::abs(imagen->Height());
    }
    // The blank default map goes when a real map arrives (a map already loaded is not a new arrival).
    if (!estaba && !cargados_.empty()) {
        // This has to run before the new map enters cargados_: MapaActual could otherwise return
        // the newcomer, and Vacia would take it away too.
        TElementoGPS* actual = MapaActual();
        if (actual != nullptr && actual->Es_Vacio()) Vacia();
    }
    if (!estaba) {
        cargados_.push_back(mapa);
        mapa->SetPadre(this);
    }
    // Called even for a map that was already loaded, since its zoom limits may put another map at
    // the end from which MapaActual takes the current one.
    Agrupa_Sin_Limite();
    if (!estaba) {
        size_t at = 0;
        // In mode 0 en_uso_ is kept from high to low resolution, and the map goes before the first
        // one with a lower value. With 8, 4, 1 in use, a map of 5 lands at index 1, giving 8, 5,
        // 4, 1. Equal values keep the older map first. In other modes the new map goes to the
        // front.
        if (int(Config().MapOrderMode) == 0) {
            const float r = mapa->Resolucion();
            at = en_uso_.size();
            for (size_t i = 0; i < en_uso_.size(); ++i) {
                TMapa* otro = ComoMapa(en_uso_[i]);
                if (otro != nullptr && otro->Resolucion() < r) {
                    at = i;
                    break;
                }
            }
        }
        en_uso_.insert(en_uso_.begin() + long(at), mapa);
    }
    // The reliefs are settled first so that the rules are applied to the finished list. QuitaMapa
    // keeps the same order.
    Sincroniza_Relieves();
    Aplica_Reglas();
    return true;
}

// Moves one map without a zoom limit to the end of cargados_ that MapaActual reads: the front in
// mode 2, the back otherwise. The rest keep their order. In mode 2, with A limited and B and C
// unlimited, A B C becomes B A C. In the other modes the search runs from the back, so B C A
// becomes B A C.
void TCjtoCharts::Agrupa_Sin_Limite() {
    if (cargados_.empty()) return;
    if (int(Config().PrimaryMapMode) == 2) {
        for (size_t i = 0; i < cargados_.size(); ++i) {
            if (!SinLimiteZoom(*cargados_[i])) continue;
            if (i == 0) break;
            TMapa* m = cargados_[i];
            cargados_.erase(cargados_.begin() + long(i));
            cargados_.insert(cargados_.begin(), m);
            break;
        }
    } else {
        for (size_t n = cargados_.size(); n-- > 0;) {
            if (!SinLimiteZoom(*cargados_[n])) continue;
            if (n == cargados_.size() - 1) break;
            TMapa* m = cargados_[n];
            cargados_.erase(cargados_.begin() + long(n));
            cargados_.push_back(m);
            break;
        }
    }
}

// Removes loaded maps until both the count and the memory allow one more. The removed maps are
// deleted, so pointers to loaded maps held across this call may no longer be valid.
bool TCjtoCharts::HazSitioMapa(int64_t memoria, int32_t tipo) {
    // While AbreFicheroMapa is opening a file, nothing is removed to make room; CargaMapasIndice
    // counts its own openings instead.
    if (abriendo_) return true;
    const int maximo = int(Config().MapsMaxNumber);
    // A maximum below 1 means no limit on the count. With a maximum of 3 and 3 maps loaded, one
    // goes, leaving 2 and a place for the newcomer.
    while (maximo >= 1 && int(cargados_.size()) >= maximo) {
        // The first map sharing a type bit with the newcomer goes, or the first of the list when
        // none does.
        TMapa* victima = cargados_.front();
        for (TMapa* m : cargados_)
            if ((m->tipo & tipo) != 0) {
                victima = m;
                break;
            }
        if (!QuitaMapa(victima)) return false;
    }
    // Ends when the memory fits or when no map is left. In the second case the answer is still
    // true, so a picture larger than the whole allowance is let in alone.
    while (!CabeMemoriaCache(memoria) && !cargados_.empty())
        if (!QuitaMapa(cargados_.front())) return false;
    return true;
}

// ---- Activating and removing ----

void TCjtoCharts::Activa_Mapa(TElementoGPS* mapa) {
    // The old pin goes first, because MapaActual prefers a valid pin to the order of cargados_ and
    // would hide the map activated here.
    fijado_ = nullptr;
    const int i = IndiceCargado(mapa);
    if (i >= 0) {
        TMapa* m = cargados_[size_t(i)];
        cargados_.erase(cargados_.begin() + i);
        // The map moves to the end that MapaActual reads in this mode. en_uso_ is untouched, so
        // the order on the screen does not change.
        if (int(Config().PrimaryMapMode) == 2)
            cargados_.insert(cargados_.begin(), m);
        else
            cargados_.push_back(m);
        return;
    }
    // An element in use that is not a loaded map, such as a relief, cannot be moved in cargados_,
    // so it becomes current by the pin. This is done only when it is not already first in en_uso_.
    if (IndiceEnUso(mapa) > 0) fijado_ = mapa;
}

// Takes the element out of the lists and tells the router, but deletes nothing: QuitaMapa deletes
// afterwards, and Saca_Hijo leaves the element to its caller. An element that is in none of the
// lists does no harm.
void TCjtoCharts::Desvincula(TElementoGPS* mapa) {
    if (mapa == nullptr) return;
    // A road search reads the maps in use under the routing lock: the lists change under it too.
    TCriticalSectionZVKEntra bloqueo(routing_ ? &routing_->Bloqueo() : nullptr);
    // The pin never outlives its map's membership.
    if (fijado_ == mapa) fijado_ = nullptr;
    en_uso_.erase(std::remove(en_uso_.begin(), en_uso_.end(), mapa), en_uso_.end());
    cargados_.erase(std::remove(cargados_.begin(), cargados_.end(), mapa), cargados_.end());
    pintados_.erase(
        std::remove_if(pintados_.begin(), pintados_.end(), [mapa](const auto& p) { return p.first == mapa; }),
        pintados_.end());
    // Still under the lock, so no search can start between the map leaving the lists and the
    // router letting its network go.
    if (routing_) routing_->Mapa_Quitado(mapa);
}

bool TCjtoCharts::QuitaMapa(TElementoGPS* mapa) {
    // Has to be asked before Desvincula, after which no element counts as loaded. Only maps from
    // cargados_ are deleted; the others are merely taken out of the lists.
    const bool cargado = IndiceCargado(mapa) >= 0;
    Desvincula(mapa);
    // Desvincula has released the routing lock by now, and neither the lists nor the router hold
    // the map any more.
    if (cargado) delete mapa;
    Sincroniza_Relieves();
    Aplica_Reglas();
    return true;
}

// Refuses what the set does not own, where QuitaMapa would still unlink it.
bool TCjtoCharts::Quita_Mapa(TElementoGPS* mapa) {
    if (IndiceCargado(mapa) < 0) return false;
    return QuitaMapa(mapa);
}

// Leaves the set with one blank map. The last loaded map is emptied and used again rather than
// deleted: from A, B, C the first two go and C becomes the blank. A pointer to C stays valid but
// no longer stands for its old file.
void TCjtoCharts::PonMapaEnBlanco() {
    std::vector<TMapa*> fuera;
    {
        // As every way out of the set: a road search in progress ends before the maps leave or the kept
        // one is emptied, and the router lets their networks go.
        TCriticalSectionZVKEntra bloqueo(routing_ ? &routing_->Bloqueo() : nullptr);
        en_uso_.clear();
        fijado_ = nullptr;
        pintados_.clear();
        while (cargados_.size() > 1) {
            fuera.push_back(cargados_.front());
            cargados_.erase(cargados_.begin());
        }
        if (routing_) {
            for (TMapa* m : fuera)
                routing_->Mapa_Quitado(m);
            // The kept map also loses its network in the router, because Reinicia below empties
            // the map the network came from.
            if (!cargados_.empty()) routing_->Mapa_Quitado(cargados_.front());
        }
        if (cargados_.empty()) cargados_.push_back(new TMapa(this));
        TMapa* m = cargados_.front();
        en_uso_.push_back(m);
        m->Reinicia();
        m->SetNombre(TStringNomFitx(IdiomaGPS().mapas[kTextoMapaBlanco]));
        m->mapa_blanco = 1;
    }
    // Deleted outside the lock, once the router has let go of them.
    for (TMapa* m : fuera)
        delete m;
    Sincroniza_Relieves();
}

void TCjtoCharts::CargaMapasIndice() {
    TConfig& config = Config();
    // The setting is switched off and saved before any map is opened, so it is already off on disk
    // if the loading does not finish.
    config.LoadAllMaps = false;
    config.Flush();
    PonMapaEnBlanco();
    TIndiceMapas* ind = Indice();
    if (ind == nullptr) return;
    int abiertos = 0;
    // Only files that open count towards the limit; failures and maps already loaded are passed
    // over. With a limit of 3 and a second entry that fails, entries 1, 3 and 4 are opened. The
    // check is needed here because HazSitioMapa does not enforce the limit during these openings.
    for (int i = 0; i < ind->NumMapas() && abiertos < int(config.MapsMaxNumber); ++i) {
        const TStringNomFitx f = ind->FicheroMapa(i);
        if (BuscaMapaCargado(&f) != nullptr) continue;
        if (AbreFicheroMapa(f, nullptr) != nullptr) ++abiertos;
    }
}

TElementoGPS* TCjtoCharts::AbreFicheroMapa(const TStringNomFitx& fichero, const char* extra) {
    if (abre_fichero_ == nullptr) return nullptr;
    DString opciones(kOpcionSinRecientes);
    if (extra != nullptr && *extra) opciones << " " << extra;
    // Raised just around the call, so that HazSitioMapa does not remove maps to make room for this
    // one. It is a plain flag and not a count: an opening nested in this one would clear it on its
    // return.
    abriendo_ = 1;
    TElementoGPS* e = abre_fichero_(contexto_abre_, fichero, opciones.c_str());
    abriendo_ = 0;
    return e;
}

TElementoGPS* TCjtoCharts::AbreMapaIndice(bool elevacion, int indice_entrada) {
    TIndiceMapas* ind = Indice();
    if (ind == nullptr) return nullptr;
    const TStringNomFitx f = elevacion ? ind->FicheroDem(indice_entrada) : ind->FicheroMapa(indice_entrada);
    // An entry without a file name gives null without troubling the opener.
    if (f.strlen() == 0) return nullptr;
    return AbreFicheroMapa(f, nullptr);
}

void TCjtoCharts::QuitaMapasRouting() {
    // Runs from the back because each removal shifts the later maps down, while those still to be
    // visited keep their index. The size is checked again at each step in case a removal shortens
    // the list by more than one.
    for (size_t n = cargados_.size(); n-- > 0;)
        if (n < cargados_.size() && (cargados_[n]->tipo & kTipoRouting) != 0) QuitaMapa(cargados_[n]);
}

void TCjtoCharts::QuitaMapasNoRouting() {
    for (size_t n = cargados_.size(); n-- > 0;)
        if (n < cargados_.size() && (cargados_[n]->tipo & kTipoRouting) == 0) QuitaMapa(cargados_[n]);
}

// Empties the set without putting a blank map in its place, unlike PonMapaEnBlanco. The pointers
// move to a local list under the lock and are disposed of once it is released.
void TCjtoCharts::Vacia() {
    std::vector<TMapa*> mapas;
    {
        // As in the destructor: a road search in progress ends before the maps leave.
        TCriticalSectionZVKEntra bloqueo(routing_ ? &routing_->Bloqueo() : nullptr);
        en_uso_.clear();
        fijado_ = nullptr;
        pintados_.clear();
        mapas.swap(cargados_);
        if (routing_)
            for (TMapa* m : mapas)
                routing_->Mapa_Quitado(m);
    }
    while (!mapas.empty()) {
        TMapa* m = mapas.back();
        mapas.pop_back();
        // Deleted late (it may still be painted); without anyone to take it, now.
        if (!GarbageDelete(m)) delete m;
    }
    Sincroniza_Relieves();
}

// Hands the element over to the caller: it leaves the relief set and the lists but is not deleted.
// The result tells whether the set or the relief set really held it.
bool TCjtoCharts::Saca_Hijo(TElementoGPS* hijo) {
    if (ComoMapa(hijo) == nullptr && !EsRelieve(hijo)) return false;
    bool tomado = false;
    if (TRelieves* r = RelievesSet()) tomado = r->Saca_Hijo(hijo);
    // Asked before Desvincula, which takes the element out of cargados_.
    const bool cargado = IndiceCargado(hijo) >= 0;
    Desvincula(hijo);
    return cargado || tomado;
}

// ---- Order ----

void TCjtoCharts::SubeMapa(TElementoGPS* mapa, bool tras_fijos) {
    const int i = IndiceEnUso(mapa);
    if (i < 0) return;
    en_uso_.erase(en_uso_.begin() + i);
    size_t at = 0;
    // The map goes behind the leading run of fixed maps: with F1 and F2 fixed, raising B in F1 F2
    // A B gives F1 F2 B A. If all the others are fixed, it goes to the very front.
    if (tras_fijos) {
        while (at < en_uso_.size() && EsFijo(en_uso_[at]))
            ++at;
        if (at == en_uso_.size()) at = 0;
    }
    en_uso_.insert(en_uso_.begin() + long(at), mapa);
}

void TCjtoCharts::BajaMapa(TElementoGPS* mapa) {
    const int i = IndiceEnUso(mapa);
    if (i < 0) return;
    en_uso_.erase(en_uso_.begin() + i);
    en_uso_.push_back(mapa);
}

// The first map goes to the end, so A B C becomes B C A, and as many calls as there are entries
// restore the order. Fewer than two entries leave nothing to turn.
void TCjtoCharts::RotaMapas() {
    if (en_uso_.size() < 2) return;
    TElementoGPS* m = en_uso_.front();
    en_uso_.erase(en_uso_.begin());
    en_uso_.push_back(m);
}

bool TCjtoCharts::Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) {
    // A step of 0 moves nothing and only asks whether there is an order to change.
    if (paso == 0) return en_uso_.size() > 1;
    const int i = IndiceEnUso(hijo);
    if (i < 0) return false;
    const int j = i + paso;
    // A move past either end is refused, not shortened, and the list stays as it was.
    if (j < 0 || size_t(j) >= en_uso_.size()) return false;
    en_uso_.erase(en_uso_.begin() + i);
    // After the erase, inserting at j leaves the element at exactly index j in both directions.
    // Moving A by 2 in A B C D erases it to B C D and inserts at 2, giving B C A D.
    en_uso_.insert(en_uso_.begin() + j, hijo);
    return true;
}

// ---- Choice of maps ----

TElementoGPS* TCjtoCharts::MapaActual() {
    if (cargados_.empty()) return nullptr;
    if (fijado_ != nullptr) {
        // The pin counts only while there is a relief set and the element is still in use.
        if (relieves != nullptr && IndiceEnUso(fijado_) >= 0) return fijado_;
        fijado_ = nullptr;
    }
    // When the blank map is the only loaded one, an element in use beside it is more telling, so
    // the last of en_uso_ is taken.
    if (cargados_.size() == 1 && cargados_.front()->mapa_blanco && en_uso_.size() > 1) return en_uso_.back();
    return int(Config().PrimaryMapMode) == 2 ? cargados_.front() : cargados_.back();
}

// Two passes from the front of en_uso_. The first wants the place on the map itself and skips
// faint maps, so a solid map beneath one answers instead. The second takes faint maps too and
// allows the radius. With opacity 32 a transparent map waits for the second pass; with 33 it
// answers in the first.
TElementoGPS* TCjtoCharts::MapaEnPunto(const TPuntoCoord& lugar, double radio, int filtro) {
    // The filter bits add up: an element has to pass each one that is set. Hidden elements fail
    // whatever the filter.
    const auto pasa = [&](TElementoGPS* e) {
        if (e == nullptr || !e->IsVisible()) return false;
        if ((filtro & kFiltroSinRelieves) && EsRelieve(e)) return false;
        if ((filtro & kFiltroSinBlanco) && EsBlanco(e)) return false;
        if (filtro & kFiltroSoloTiles) {
            const TMapa* m = ComoMapa(e);
            if (m == nullptr || m->TileList() == nullptr) return false;
        }
        return true;
    };
    for (TElementoGPS* e : en_uso_) {
        if (!pasa(e)) continue;
        TMapa* m = ComoMapa(e);
        if (m == nullptr) continue;
        const bool transparente = m->necesita_transparencia != 0;
        if (transparente && m->opacidad <= kAlfaMinimoPunto) continue;
        if (m->Cubre_Punto(lugar, 0)) return m;
    }
    for (TElementoGPS* e : en_uso_) {
        if (!pasa(e)) continue;
        TMapa* m = ComoMapa(e);
        // Even with a radius of 0 this pass matters, since it begins with the exact test and so
        // finds the faint maps skipped above.
        if (m != nullptr && CubreConRadio(*m, lugar, radio)) return m;
    }
    return nullptr;
}

TMapa* TCjtoCharts::MapaParaServicio(int tipo) {
    const DString pais = Config().DefaultCountry.d_str();
    // A map in use with a usable network that lists the default country comes before the plain
    // order of the maps. Without a default country, or without such a map, the first map that
    // offers the service is taken.
    if (!pais.IsEmpty()) {
        for (TElementoGPS* e : en_uso_) {
            TMapa* m = ComoMapa(e);
            if (m == nullptr || !m->vectorial || !m->vectorial->TieneRedUtilizable()) continue;
            std::vector<DString> nombres, nombres2;
            int32_t claves[2] = {0, 0};
            if (!m->vectorial->ListaPaises(nombres, nombres2, claves)) continue;
            for (const DString& n : nombres)
                if (Dstrcmpi(n.c_str(), pais.c_str()) == 0) return m;
        }
    }
    for (TElementoGPS* e : en_uso_) {
        TMapa* m = ComoMapa(e);
        if (m != nullptr && ServicioVectorial(*m, tipo)) return m;
    }
    return nullptr;
}

// The first vector map in use that covers the place and finds an address there answers. The caller
// owns the returned object; null means no address or a place without coordinates.
TElementoGPS* TCjtoCharts::Coords_a_Geocode(const TPuntoCoord& lugar) {
    if (!lugar.Rellenado()) return nullptr;
    for (TElementoGPS* e : en_uso_) {
        TMapa* m = ComoMapa(e);
        if (m == nullptr || !m->vectorial || !m->Cubre_Punto(lugar, 0)) continue;
        auto g = std::make_unique<TGeoCode>();
        if (!m->vectorial->GeoCodeEnPunto(lugar, kRadioDireccion, *g, kFlagDireccion, 1.0f, -1.0)) continue;
        // The map's name is noted as the source when the map gave none. Geocode_a_Coords reads
        // this field to ask the same map first.
        if (g->fuente.IsEmpty()) g->fuente = m->Nombre().nom_fitx_ext();
        // Until here the unique_ptr frees the object each time a map finds nothing and the loop
        // goes on.
        return g.release();
    }
    return nullptr;
}

// The map keeps ownership of the returned object, so the pointer is good only while that map stays
// loaded.
TMapaVectorialBase* TCjtoCharts::MapaVectorialRouting() {
    TMapa* m = MapaParaServicio(kServicioRed);
    return m ? m->vectorial.get() : nullptr;
}

void TCjtoCharts::Lista_Paises(std::vector<DString>& lista, DString& buscado, DString& alternativo) {
    // The routing map's countries: the wanted one when it is among them (its counterpart in the map's
    // second list the alternative), else the map's first.
    if (TMapaVectorialBase* routing = MapaVectorialRouting()) {
        std::vector<DString> nombres, nombres2;
        int32_t claves[2] = {0, 0};
        if (routing->ListaPaises(nombres, nombres2, claves)) {
            bool hallado = false;
            for (size_t j = 0; j < nombres.size() && !hallado; ++j) {
                DString en_mapa(buscado);
                // The wanted name is brought to the code page of the map's name before the
                // comparison, or accented letters could differ in their bytes for the same
                // country.
                en_mapa.ChangeCodepage(nombres[j].GetCodepage());
                if (nombres[j].Strcmpi(en_mapa.c_str()) != 0) continue;
                hallado = true;
                // The two lists run in parallel, so the counterpart has the same index. If the
                // second list is shorter, alternativo keeps the value it came with.
                if (j < nombres2.size()) alternativo = nombres2[j];
            }
            if (!hallado) {
                // For example, with "Italy" wanted and the lists {"France"} and {"Francia"},
                // buscado becomes "France" and alternativo "Francia". Empty lists clear both.
                // Without a routing map neither is touched.
                buscado = nombres.empty() ? DString() : nombres[0];
                alternativo = nombres2.empty() ? DString() : nombres2[0];
            }
        }
    }
    // The list itself is the map index's countries.
    if (TIndiceMapas* indice_mapas = Indice()) indice_mapas->ListaPaises(lista);
}

namespace {

// The vector map's country names (both lists) hold the country.
bool SirvePais(TMapa& m, const DString& pais) {
    if (!m.vectorial) return false;
    std::vector<DString> nombres, nombres2;
    int32_t claves[2] = {0, 0};
    if (!m.vectorial->ListaPaises(nombres, nombres2, claves)) return false;
    for (const auto* lista : {&nombres, &nombres2})
        for (const DString& n : *lista)
            if (Dstrcmpi(n.c_str(), pais.c_str()) == 0) return true;
    return false;
}

} // namespace

// Asks in three steps and stops at the first map with matches: the map named as source, then a map
// of the country, opened from the index if need be, then each map in use. Returns the number of
// matches, or -1 when nobody finds any.
int TCjtoCharts::Geocode_a_Coords(const TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int n,
                                  DString& siguientes, const TPuntoCoord& referencia) {
    TGeoCode q(query);
    // Filled in on the copy, so the caller's query is not changed.
    if (q.pais.IsEmpty()) q.pais = Config().DefaultCountry.d_str();
    // The answer of one map: its count of matches when it finds some, else 0.
    const auto pregunta = [&](TMapa* m) -> int {
        if (m == nullptr || !m->vectorial || n <= 0) return 0;
        // Each map gets its own copy, so what one search does to the query cannot affect the next
        // map asked.
        TGeoCode copia(q);
        DString texto;
        VectorP<TGeoCode> halladas(5, 5, true);
        if (!m->vectorial->BuscaGeoCodes(copia, halladas, flags, n, texto, referencia)) return 0;
        // The larger of the map's own count and the matches handed over, so the result can exceed
        // what was added to resultados: a count of 40 with 10 matches handed over returns 40.
        const int cuenta = std::max(int(m->vectorial->cuenta_busqueda), halladas.Count());
        if (cuenta <= 0) return 0;
        // Written only once there are matches, so a map that finds nothing leaves the caller's
        // text alone.
        siguientes = texto;
        for (int i = 0; i < halladas.Count(); ++i)
            resultados.Inserta(halladas[i]);
        halladas.Vacia(false);
        return cuenta;
    };
    if (!q.fuente.IsEmpty()) {
        if (const int c = pregunta(MapaPorNombre(q.fuente.c_str())); c > 0) return c;
    }
    if (!q.pais.IsEmpty()) {
        TMapa* servicio = nullptr;
        for (TElementoGPS* e : en_uso_)
            if (TMapa* m = ComoMapa(e); m != nullptr && SirvePais(*m, q.pais)) {
                servicio = m;
                break;
            }
        TStringNomFitx fichero;
        if (servicio == nullptr && Indice() != nullptr && Indice()->FicheroDePais(q.pais.c_str(), fichero)) {
            servicio = BuscaMapaCargado(&fichero);
            // The opener's result serves only as a sign of success. The map is then looked up by
            // its file, which makes sure it really is in the set and gives it as a TMapa.
            if (servicio == nullptr && AbreFicheroMapa(fichero, kOpcionSinError) != nullptr)
                servicio = BuscaMapaCargado(&fichero);
        }
        if (const int c = pregunta(servicio); c > 0) return c;
    }
    // The maps asked above may be asked again here; they found nothing, so no match is added
    // twice.
    for (size_t i = 0; i < en_uso_.size(); ++i)
        if (const int c = pregunta(ComoMapa(en_uso_[i])); c > 0) return c;
    return -1;
}

TMapa* TCjtoCharts::MapaPorNombre(const char* texto) {
    if (texto == nullptr) return nullptr;
    // A reserved name for whichever map answers the vector service. Other texts are compared with
    // the names of the loaded maps.
    if (std::strcmp(texto, kMapaRouting) == 0) return MapaParaServicio(kServicioVectorial);
    for (TMapa* m : cargados_)
        if (Dstrcmpi(m->Nombre().nom_fitx_ext(), texto) == 0) return m;
    return nullptr;
}

bool TCjtoCharts::HayServicioEn(int tipo, const std::vector<int32_t>& bits) {
    for (TElementoGPS* e : en_uso_) {
        TMapa* m = ComoMapa(e);
        if (m != nullptr && m->EsDeTipo(bits) && ServicioVectorial(*m, tipo)) return true;
    }
    return false;
}

TMapa* TCjtoCharts::BuscaMapaCargado(const TStringNomFitx* fichero) const {
    if (fichero == nullptr) return nullptr;
    for (TMapa* m : cargados_)
        if (m->Nombre() == *fichero) return m;
    return nullptr;
}

TElementoGPS* TCjtoCharts::BuscaMapaEnUso(const TStringNomFitx* fichero) const {
    if (fichero == nullptr) return nullptr;
    for (TElementoGPS* e : en_uso_)
        if (e->Nombre() == *fichero) return e;
    return nullptr;
}

// One shared bit is enough. With bits 0 nothing matches and the answer is -1.
int TCjtoCharts::IndiceMapaTipo(int32_t bits) const {
    for (size_t i = 0; i < cargados_.size(); ++i)
        if ((cargados_[i]->tipo & bits) != 0) return int(i);
    return -1;
}

// ---- Queries ----

bool TCjtoCharts::SinMapas() const {
    if (cargados_.empty()) return true;
    if (cargados_.size() == 1) return cargados_.front()->Es_Vacio();
    return false;
}

int TCjtoCharts::TieneHijos() const {
    if (en_uso_.size() == 1 && EsBlanco(en_uso_.front())) return 0;
    return int(en_uso_.size());
}

int TCjtoCharts::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (TElementoGPS* e : en_uso_) {
        if (e == nullptr || EsBlanco(e)) continue;
        // The mark tells the two kinds of children apart: set for elements in use, cleared by
        // HijosDelIndice for entries known only from the index.
        e->PonFlag(kFlagMarcado, true);
        hijos.Inserta(e);
    }
    HijosDelIndice(hijos);
    // Counts everything in hijos, including what the caller had there before.
    return hijos.Count();
}

void TCjtoCharts::HijosDelIndice(TVectorElementosGPS& hijos) const {
    TIndiceMapas* indice_mapas = Indice();
    if (indice_mapas == nullptr) return;
    // Without a reference place the whole index is asked for, otherwise only what lies at the
    // place.
    const bool todo = !lugar_referencia.Rellenado();
    std::vector<std::shared_ptr<TChartIndex>> mapas;
    indice_mapas->MapasEnPunto(lugar_referencia, mapas, true, nullptr, todo, {});
    // Vector maps, other maps of image kind 0, then remote maps and maps of web images.
    std::vector<TElementoGPS*> grupos[3];
    for (const auto& e : mapas) {
        const TStringNomFitx fichero = e->Nombre();
        // A map already loaded is left out, as it would appear twice beside its element in use.
        if (BuscaMapaCargado(&fichero) != nullptr) continue;
        const bool web = std::strncmp(e->fichero_bitmap.c_str(), kPrefijoWeb, std::strlen(kPrefijoWeb)) == 0;
        // Being remote or on the web decides before the kind of map, so a remote vector map goes
        // to group 2 and not to group 0.
        const int grupo = (e->remoto != 0 || web) ? 2 : (e->fichero_vectorial.strlen() > 0 ? 0 : 1);
        // The lists hold raw pointers, which have no share in the entry: putting it in hijos does
        // not keep it alive.
        grupos[grupo].push_back(e.get());
    }
    std::vector<std::shared_ptr<TDemIndex>> dems;
    indice_mapas->DemsEnPunto(lugar_referencia, dems, nullptr, todo);
    std::vector<TElementoGPS*> elevaciones;
    const TRelieves* rs = RelievesSet();
    for (const auto& d : dems)
        if (rs == nullptr || rs->BuscaRelieve(d->Nombre()) == nullptr) elevaciones.push_back(d.get());
    const auto por_nombre = [](const TElementoGPS* a, const TElementoGPS* b) {
        return Dstrcmpi(a->Nombre().nom_fitx_ext(), b->Nombre().nom_fitx_ext()) < 0;
    };
    for (auto* lista : {&grupos[0], &grupos[1], &grupos[2], &elevaciones}) {
        // Each group is sorted on its own, so the order of the groups stands. The stable sort
        // leaves entries with equal names in the order of the index.
        std::stable_sort(lista->begin(), lista->end(), por_nombre);
        for (TElementoGPS* e : *lista) {
            e->PonFlag(kFlagMarcado, false);
            hijos.Inserta(e);
        }
    }
}

// Goes over the loaded maps, hidden ones included. An empty set, or one where all values are
// negative, gives 1; a largest value of 0 is returned as it is.
float TCjtoCharts::MaxResolucion(int modo) {
    float r = -1.0f;
    for (TMapa* m : cargados_)
        r = std::max(r, m->Calcula_PixelsPorMetro(modo));
    return cargados_.empty() || r < 0.0f ? 1.0f : r;
}

double TCjtoCharts::ResolucionMapaActual() const {
    // The cast is needed because MapaActual may clear a pin that no longer holds. Beyond that the
    // call changes nothing in the set.
    TElementoGPS* actual = const_cast<TCjtoCharts*>(this)->MapaActual();
    TMapa* m = ComoMapa(actual);
    return m ? double(m->Calcula_PixelsPorMetro(0)) : 1.0;
}

bool TCjtoCharts::HayImagenEnUso() const {
    for (TElementoGPS* e : en_uso_)
        if (const TMapa* m = ComoMapa(e); m && m->TieneImagen()) return true;
    return false;
}

bool TCjtoCharts::HayAlturaOImagenEnUso() const {
    for (TElementoGPS* e : en_uso_) {
        if (EsRelieve(e)) return true;
        if (const TMapa* m = ComoMapa(e); m && (m->TieneImagen() || m->vectorial)) return true;
    }
    return false;
}

bool TCjtoCharts::TieneAltitud() const {
    for (TElementoGPS* e : en_uso_)
        if (EsRelieve(e)) return true;
    return false;
}

void TCjtoCharts::Indexa_Mapa(TElementoGPS* mapa, int /*argumento*/) {
    TIndiceMapas* indice_mapas = Indice();
    // The blank map is kept out of the index, as are elements of other types such as reliefs.
    if (indice_mapas == nullptr || mapa == nullptr || mapa->Tipo_Obj() != OBJ_MAPA || EsBlanco(mapa)) return;
    const TStringNomFitx fichero = mapa->Nombre();
    if (fichero.strlen() == 0 || indice_mapas->BuscaEntrada(fichero)) return;
    indice_mapas->AnyadeFichero(fichero, false, nullptr);
}

// Adds to the list without clearing it. Reliefs in use are included, since only blank maps are
// left out.
void TCjtoCharts::MapasNoBlancos(std::vector<TElementoGPS*>& lista) const {
    for (TElementoGPS* e : en_uso_)
        if (!EsBlanco(e)) lista.push_back(e);
}

TElementoGPS* TCjtoCharts::Busca_Mapa(const TElementoGPS* elemento) const {
    // A map answers for itself and for the elements inside it, so the result is the loaded map
    // that holds the element.
    for (TMapa* m : cargados_)
        if (m == elemento || m->Busca_Elemento_GPS(elemento)) return m;
    return nullptr;
}

TElementoGPS* TCjtoCharts::Busca_Mapa_Fichero(const TStringNomFitx& fichero) const {
    return BuscaMapaCargado(&fichero);
}

bool TCjtoCharts::BuscaFicheroMapa(TStringNomFitx& fichero) const {
    const TIndiceMapas* ind = Indice();
    return ind != nullptr && ind->BuscaFicheroMapa(fichero);
}

// ---- Element operations ----

bool TCjtoCharts::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    if (elemento == nullptr) return false;
    if (elemento == this) return true;
    return Busca_Mapa(elemento) != nullptr;
}

bool TCjtoCharts::Incre_Extremos(TRectCoord& rect) {
    bool alguno = false;
    for (TMapa* m : cargados_)
        if (m->IsVisible() && m->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

void TCjtoCharts::Cambia_Datums_Todo(int desde, int hasta) {
    // Hidden maps are converted as well, so that their coordinates agree with the others when they
    // are shown again.
    for (TMapa* m : cargados_)
        m->Cambia_Datums_Todo(desde, hasta);
}

void TCjtoCharts::Obten_Campos_Props(TCampos& campos) {
    for (int c : {CAMPO_NUM_MAPAS, CAMPO_MAPA_PROYECCION, CAMPO_MEMORIA_INDICE_MAPAS, CAMPO_MEMORIA_CACHE_MAPAS,
                  CAMPO_MEMORIA_CACHE_MPVF, CAMPO_MEMORIA_REDES, CAMPO_TIEMPO_ULTIMA_CELDA, CAMPO_ESTADO_CACHE_MAPAS,
                  CAMPO_MEMORIA_ECW, CAMPO_LIMITE_CACHE_MAPAS})
        campos.Anyade(TEnumCampo(c));
}

int TCjtoCharts::Campo_Global_Editable(TEnumCampo campo) const {
    return int(campo) == CAMPO_MEMORIA_ECW || int(campo) == CAMPO_LIMITE_CACHE_MAPAS ? 1 : 0;
}

bool TCjtoCharts::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& /*error*/) {
    if (int(campo) == CAMPO_MEMORIA_ECW) return true;
    if (int(campo) == CAMPO_LIMITE_CACHE_MAPAS) {
        // Stored in megabytes, the unit in which Retorna_Val_Campo_Global2 shows it.
        Config().Maximum_MegaRAM_Cache_Maps_v25 = valor.AsString().atoi();
        return true;
    }
    return false;
}

int64_t TCjtoCharts::MemoriaMapasBytes() const {
    int64_t total = 0;
    for (const TMapa* m : cargados_)
        total += MemoriaUsadaMapa(*m);
    return total;
}

bool TCjtoCharts::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    // Cleared first, so that a field not answered here does not leave an old value behind.
    valor.texto = "";
    valor.valor = 0.0;
    DString t;
    switch (int(campo)) {
    case CAMPO_MAPA_MEMORIA:
        // Decimal megabytes: 25,000,000 bytes show as 25 MB. The cache field below divides by 1024
        // instead, so 3,145,728 bytes there show as 3072 kB.
        t << double(MemoriaMapasBytes()) * 0.000001 << " MB";
        valor.SetString(t.c_str());
        return true;
    case CAMPO_TIEMPO_ULTIMA_CELDA:
        t << TiempoCacheRaster() << "ms";
        valor.SetString(t.c_str());
        return true;
    case CAMPO_MAPA_PROYECCION: {
        TMapa* m = ComoMapa(MapaActual());
        if (m != nullptr && m->proyeccion.Get() != nullptr) t = m->proyeccion.Get()->Nombre();
        break;
    }
    case CAMPO_MEMORIA_RMAP_QDEM:
        t = "0 MB";
        break;
    case CAMPO_MEMORIA_CACHE_MAPAS:
        t << MemoriaCacheRaster() / 1024 << " kB";
        break;
    case CAMPO_MEMORIA_ECW:
        break;
    case CAMPO_MEMORIA_INDICE_MAPAS:
        // The set does not know this figure and passes the question to its parent; without a
        // parent the field goes unanswered.
        if (TElementoGPS* p = GetPadre()) return p->Retorna_Val_Campo_Global2(campo, valor, params);
        return false;
    case CAMPO_LIMITE_CACHE_MAPAS:
        t << int(Config().Maximum_MegaRAM_Cache_Maps_v25) << " MB";
        break;
    case CAMPO_MEMORIA_CACHE_MPVF:
        t << "0 kB";
        break;
    case CAMPO_MEMORIA_REDES:
        t << "0 kB";
        break;
    case CAMPO_MAPA_ACTUAL: {
        if (TElementoGPS* m = MapaActual()) m->Nom__Elemento(t);
        break;
    }
    case CAMPO_ESTADO_CACHE_MAPAS:
        t = TextoCacheRaster();
        break;
    case CAMPO_NUM_MAPAS:
        valor.SetInteger(int32_t(cargados_.size()));
        Prepara_String_Campo(campo, valor, params);
        return true;
    case CAMPO_MEMORIA:
        valor.SetDouble(double(MemoriaMapasBytes()));
        t << MemoriaMapasBytes();
        // The text is set after the number so that it holds the plain byte count when
        // Prepara_String_Campo gets the value.
        valor.texto = t;
        Prepara_String_Campo(campo, valor, params);
        return true;
    default:
        return false;
    }
    // The fields that leave the switch by break share this ending. An empty text is a valid answer
    // too, for example when there is no current map or it has no projection.
    valor.SetString(t.c_str());
    Prepara_String_Campo(campo, valor, params);
    return true;
}

// ---- Relief set and rules ----

void TCjtoCharts::Sincroniza_Relieves() {
    TRelieves* r = RelievesSet();
    // Without a relief set nothing is done at all, not even the clearing of en_uso_ below.
    if (r == nullptr) return;
    // Everything that is not a loaded map leaves the list, and the set's own reliefs are added
    // again at the end. Those reliefs therefore stand behind the maps after each call, wherever
    // they were before.
    en_uso_.erase(
        std::remove_if(en_uso_.begin(), en_uso_.end(), [this](TElementoGPS* e) { return IndiceCargado(e) < 0; }),
        en_uso_.end());
    // A pinned relief has just been taken out of en_uso_ but returns below, so the pin is kept for
    // the relief set's own reliefs. For anything else out of use it is dropped.
    if (fijado_ != nullptr && IndiceEnUso(fijado_) < 0 && !r->EsPropio(fijado_)) fijado_ = nullptr;
    TVectorElementosGPS de_mapas(10, 10, false);
    for (TElementoGPS* e : en_uso_) {
        TMapa* m = ComoMapa(e);
        if (m == nullptr) continue;
        // Reliefs that are children of a map in use are gathered anew each time, so those of a
        // removed map drop out of the list handed over.
        for (int i = 0; i < m->NumHijos(); ++i)
            if (TMapa* h = m->Hijo(i); h && EsRelieve(h)) de_mapas.Inserta(h);
    }
    r->Pon_Relieves_Mapas(de_mapas);
    // Runs after Pon_Relieves_Mapas so that it reads the updated set. Only the set's own reliefs
    // join en_uso_; the membership test prevents duplicates.
    for (int i = 0; i < r->NumRelieves(); ++i)
        if (TElementoGPS* e = r->Relieve(i); e && r->EsPropio(e) && IndiceEnUso(e) < 0) en_uso_.push_back(e);
}

void TCjtoCharts::Aplica_Reglas() {
    // Without a registered creator there are no rules, and en_uso_ stays in the order the other
    // methods gave it.
    if (reglas_) reglas_->Aplica(en_uso_);
}
