// The waypoint list and the waypoint file: ownership of the waypoints, extents, field values common to
// all waypoints, reordering, sorting by the settings, unique names and the proximity search of waypoint
// alarms and speed cameras.
#include "waypoints/waypoint_list.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "graphics/vector_math.h"
#include "model/interfaces/alt_server.h"
#include "model/elements/attachments.h"
#include "model/elements/element_clone.h"
#include "model/elements/element_lifetime.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "model/elements/polyline.h"
#include "platform/file_system.h"
#include "settings/config.h"

namespace {

// The fields every waypoint of a list is asked for together (the list's common value).
bool CampoComun(int c) {
    // The two ranges depend on the numeric order of the field ids: an id that falls between their
    // ends counts as common without being named here.
    return c == CAMPO_ICONO_BALIZA || c == CAMPO_ESCALA_BALIZA ||
           (c >= CAMPO_COLOR_TEXTO_BALIZA && c <= CAMPO_POSICION_ETIQUETA) || c == CAMPO_FUENTE_BALIZA ||
           (c >= CAMPO_VER_NOMBRE && c <= CAMPO_VER_ICONO) || c == CAMPO_VER_ENLACE || c == CAMPO_VER_CIRCULO ||
           c == CAMPO_RADIO;
}

// Behind the traveller, a waypoint closer than this still counts (metres).
constexpr float kDistanciaCercana = 50.0f;
// Speed cameras count as ahead within these angles of the heading: while none is current, and once one is.
constexpr float kAnguloRadarNuevo = 0.5236f;
// Radians: 30 degrees to pick up a first camera, 90 degrees while one is current, so that a bend
// in the road does not drop a camera already found.
constexpr float kAnguloRadarActual = 1.5708f;
// A waypoint with a direction passes only when the heading is within this angle of it.
constexpr float kAnguloDireccion = 0.7854f;
// Searches slower than this (seconds) are counted; every 20th is logged.
constexpr double kBusquedaLenta = 0.1;
constexpr int kCadaLentas = 20;

// Program-wide, never reset, used from the data set's thread (atomic only so that tests on other
// threads stay defined).
std::atomic<int> g_contador_nombres{0};
// The search for one waypoint and the search that fills a list of results are counted apart.
std::atomic<int> g_lentas_proximidad{0};
std::atomic<int> g_lentas_proximidades{0};

} // namespace

// ---- TBalizasBase ----

TBalizasBase::TBalizasBase(TTipoObjetoGPS tipo, TElementoGPS* padre, int tipo_lista)
    : TElementoGPS(tipo, padre), tipo_lista_(tipo_lista) {}

// The list owns contenedor_ and deletes it here, so code that hands the container to another list
// must null the pointer it leaves behind, as Absorbe does.
TBalizasBase::~TBalizasBase() {
    BorraPuntos();
    delete contenedor_;
    TTablaLinksElemGPS::Deleted(this);
}

void TBalizasBase::PreDelete() {
    TTablaLinksElemGPS::Deleted(this);
    TElementoGPS::PreDelete();
}

// Vacia(true) destroys the waypoints along with the slots. Vacia(false), used when sorting and
// handing over, drops the slots and leaves the waypoints alive.
void TBalizasBase::BorraPuntos() {
    puntos_.Vacia(true);
}

int TBalizasBase::Busca(const TBaliza* baliza) const {
    return puntos_.Busca(baliza);
}

// Takes over the waypoint and returns the place it got, or -1 for null. With modifica false the
// caller must call TeModifique itself once done; Anyade_Copias does so to avoid a full pass over
// the list for each waypoint it adds.
int TBalizasBase::Inserta(TBaliza* baliza, int indice, bool modifica) {
    if (baliza == nullptr) return -1;
    // A position outside the list means append: with 5 waypoints, both -1 and 9 become 5.
    if (indice < 0 || indice > puntos_.Count()) indice = puntos_.Count();
    puntos_.Inserta(baliza, indice);
    baliza->SetPadre(this);
    if (modifica) TeModifique(static_cast<TeModifiqueParam>(0));
    return indice;
}

TBaliza* TBalizasBase::Anyade_Nueva() {
    // Inside the block while a grouped list has room; the new waypoint has the settings' look.
    TBaliza* b = puntos_.AppendNew();
    b->SetPadre(this);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return b;
}

// Takes the waypoint out without destroying it and without marking the list modified; SueltaBaliza
// adds that mark. An index that does not exist is ignored.
void TBalizasBase::Suelta(int indice) {
    if (!puntos_.Existe(indice)) return;
    // A waypoint taken out must outlive the list's storage: it gets a heap place of its own first.
    Desagrupa();
    puntos_[indice]->SetPadre(nullptr);
    puntos_.Extrae(indice);
}

bool TBalizasBase::LeeBaliza(int indice, TDatosBaliza& baliza) const {
    const TBaliza* b = At(indice);
    if (b == nullptr) return false;
    baliza.punto = b->punto;
    // The altitude goes out twice, inside punto and on its own. On the way back AnyadeBaliza
    // writes altitud over the one in punto, so altitud is the value that counts.
    baliza.altitud = b->punto.altitude;
    baliza.nombre = b->GetSubString(TBaliza::kNombre);
    baliza.descripcion = b->GetSubString(TBaliza::kDescripcion);
    baliza.simbolo = b->GetSubString(TBaliza::kSimbolo);
    baliza.radio_alarma = b->radio_alarma;
    return true;
}

// The short form of LeeBaliza for alarm checks: it reads the position and radius without building
// the three strings.
bool TBalizasBase::LeeAlarma(int indice, TPuntoCoord& punto, uint16_t& radio_alarma) const {
    const TBaliza* b = At(indice);
    if (b == nullptr) return false;
    punto = b->punto;
    radio_alarma = b->radio_alarma;
    return true;
}

void TBalizasBase::AnyadeBaliza(const TDatosBaliza& baliza) {
    auto* b = new TBaliza(this);
    b->punto = baliza.punto;
    b->punto.altitude = baliza.altitud;
    b->SetSubString(TBaliza::kNombre, baliza.nombre.c_str());
    b->SetSubString(TBaliza::kDescripcion, baliza.descripcion.c_str());
    b->SetSimbolo(baliza.simbolo.c_str());
    b->radio_alarma = baliza.radio_alarma;
    Inserta(b, -1, true);
    // TBalizas::TeModifique returns before it recomputes the extents of a read-only list, so the
    // new waypoint is added to them here as well.
    b->Incre_Extremos(rect_);
}

bool TBalizasBase::MueveBaliza(int indice, const TPuntoCoord& punto, float altitud) {
    TBaliza* b = At(indice);
    if (b == nullptr) return false;
    b->punto = punto;
    b->punto.altitude = altitud;
    // A moved waypoint may have been the one that held an edge of the rectangle, so the extents
    // are rebuilt; growing them could not shrink that edge.
    Recalcula_Extremos();
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

// The caller owns the waypoint returned; null means that there is none at this index.
TElementoGPS* TBalizasBase::SueltaBaliza(int indice) {
    if (At(indice) == nullptr) return nullptr;
    Desagrupa();
    // The pointer is fetched after Desagrupa because ungrouping gives the waypoints new addresses;
    // one taken before it would point into the old block.
    TBaliza* b = At(indice);
    Suelta(indice);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return b;
}

// Returns the first match in list order, or -1. A null name is searched as the empty string, so it
// can match a waypoint whose comparison text is empty.
int TBalizasBase::Busca_Nombre(const char* nombre) const {
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] && Dstrcmpi(puntos_[i]->StrForComparations(), nombre ? nombre : "") == 0) return i;
    return -1;
}

int TBalizasBase::Mas_Cercana(const TPuntoCoord& punto) const {
    int mejor = -1;
    double minimo = 0.0;
    for (int i = 0; i < puntos_.Count(); ++i) {
        if (!puntos_[i]) continue;
        const double d = punto.Distancia(puntos_[i]->punto, 1);
        // A negative distance counts as no result; without this test it would win over every real
        // one.
        if (d < 0) continue;
        // The strict comparison keeps the earlier waypoint when two are equally far.
        if (mejor < 0 || d < minimo) {
            mejor = i;
            minimo = d;
        }
    }
    return mejor;
}

// Moves the waypoints of otra to the end of this list without copying them. Neither list is marked
// modified and no extents are recomputed here, so that is left to the caller.
void TBalizasBase::Absorbe(TBalizasBase& otra) {
    if (&otra == this) return;
    // Waypoints inside a block cannot change owner one by one, so they first get heap places of
    // their own.
    otra.Desagrupa();
    puntos_.Reserve(puntos_.Count() + otra.puntos_.Count());
    for (int i = 0; i < otra.puntos_.Count(); ++i) {
        TBaliza* b = otra.puntos_[i];
        if (!b) continue;
        puntos_.Inserta(b, -1);
        b->SetPadre(this);
    }
    // The slots are dropped without destroying the waypoints, which this list now owns; with true
    // they would be deleted under it.
    otra.puntos_.Vacia(false);
    // The attachments move over when this list has none of its own; otherwise they stay with otra.
    if (contenedor_ == nullptr && otra.contenedor_ != nullptr) {
        contenedor_ = otra.contenedor_;
        otra.contenedor_ = nullptr;
        contenedor_->SetPadre(this);
    }
}

void TBalizasBase::Anyade_Copias(const TBalizasBase& otra) {
    // Copying a list into itself would never end: the loop reads Count() anew on each turn, and
    // each turn appends one more.
    if (&otra == this) return;
    for (int i = 0; i < otra.Count(); ++i) {
        const TBaliza* fuente = otra.At(i);
        if (!fuente) continue;
        auto* b = new TBaliza(this);
        b->Copia(*fuente);
        Inserta(b, -1, false);
    }
    // One call after the loop covers all the copies, since Inserta was told not to report each of
    // them.
    TeModifique(static_cast<TeModifiqueParam>(0));
}

// Exchanges the waypoints alone: names, attachments and extents stay with their lists. Each
// waypoint then needs its parent set again, because the swap moves the storage without touching
// what the waypoints point to.
void TBalizasBase::Intercambia(TBalizasBase& otra) {
    puntos_.Swap(otra.puntos_);
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) puntos_[i]->SetPadre(this);
    for (int i = 0; i < otra.puntos_.Count(); ++i)
        if (otra.puntos_[i]) otra.puntos_[i]->SetPadre(&otra);
}

// comparar returns a negative number when a goes before b. Waypoints that compare equal keep their
// order, and empty slots are dropped.
void TBalizasBase::Ordena(int (*comparar)(const TBaliza* a, const TBaliza* b)) {
    Desagrupa();
    std::vector<TBaliza*> v;
    v.reserve(size_t(puntos_.Count()));
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) v.push_back(puntos_[i]);
    std::stable_sort(v.begin(), v.end(), [&](const TBaliza* a, const TBaliza* b) { return comparar(a, b) < 0; });
    // From here until the loop below has run, v is the one place that holds the waypoints, so
    // nothing in between may leave the method.
    puntos_.Vacia(false);
    for (TBaliza* b : v)
        puntos_.Inserta(b, -1);
    // The waypoints may belong to an object other than this list. They all get the parent of the
    // one that sorts first, and this list when that one has none.
    TElementoGPS* padre = v.empty() ? nullptr : v.front()->GetPadre();
    for (TBaliza* b : v)
        b->SetPadre(padre ? padre : this);
}

// Moves the waypoints from separate heap places into one block. All checks come before the first
// move, so an early return leaves the list as it was. Addresses of waypoints taken before a
// successful call are stale after it; Desagrupa is the way back.
void TBalizasBase::Agrupa() {
    const int n = puntos_.Count();
    // A list that does not own its waypoints must not move them, as their owner would be left with
    // emptied objects.
    if (!puntos_.Owns()) return;
    // Already a block: the waypoints stay where they are and just have their parent set again.
    if (puntos_.IsBlock()) {
        for (int i = 0; i < n; ++i)
            puntos_[i]->SetPadre(this);
        return;
    }
    std::vector<TBaliza*> v;
    v.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (!puntos_.Existe(i)) continue;
        TBaliza* b = puntos_[i];
        // A block holds plain waypoints only: a derived one would lose what it adds.
        if (typeid(*b) != typeid(TBaliza)) return;
        v.push_back(b);
    }
    if (v.empty()) return;
    TVectorBalizas bloque(true);
    bloque.Reserve(int(v.size()), true);
    if (!bloque.IsBlock()) return; // too large for one block: the slots stay
    for (TBaliza* b : v) {
        // The order matters: the old object is told while it still holds its data, the data moves,
        // and then the new object is told at its new address.
        b->VectorQ_Destroying();
        TBaliza* nueva = bloque.AppendNew();
        *nueva = std::move(*b);
        nueva->VectorQ_ReAllocked();
        nueva->SetPadre(this);
    }
    // The old waypoints are empty now and have no parent: deleting them tells nobody.
    puntos_.Vacia(true);
    // The block becomes the list's storage, and the emptied old vector goes away with the local
    // variable.
    puntos_.Swap(bloque);
}

// Ascending latitude is the order the latitude window of Proximidad counts on. The words are
// compared and not subtracted, because the difference of two far apart latitudes may not fit an
// int.
int TBalizasBase::CompararLatitud(const TBaliza* a, const TBaliza* b) {
    return a->punto.lat < b->punto.lat ? -1 : (a->punto.lat > b->punto.lat ? 1 : 0);
}

bool TBalizasBase::LineaAdjunto(const char* linea) {
    const bool nuevo = contenedor_ == nullptr;
    if (nuevo) contenedor_ = new TContenedor(this);
    if (contenedor_->Lee_Linea_IGC(linea)) return true;
    // A container made just for this line goes away again when the line is not an attachment line,
    // so that a list without attachments keeps a null contenedor_.
    if (nuevo) DeleteContenedor();
    return false;
}

void TBalizasBase::Recalcula_Extremos() {
    if (puntos_.Count() == 0) return; // an empty list keeps the extents a file header gave
    rect_.Vacia();
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) puntos_[i]->Incre_Extremos(rect_);
}

// Grows rect by this list and tells whether it added something. A list without waypoints offers
// the extents a file header gave, so a file whose waypoints are not loaded still has a place on
// the map.
bool TBalizasBase::Incre_Extremos(TRectCoord& rect) {
    if (puntos_.Count() == 0) {
        if (!rect_.Rellenado()) return false;
        rect.Incrementa_Rect(rect_);
        return true;
    }
    bool alguno = false;
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] && puntos_[i]->Incre_Extremos(rect)) alguno = true;
    return alguno;
}

bool TBalizasBase::Desplaza_a(const TPuntoCoord& punto, int64_t indice, EFlagsDesplazaObj flags) {
    TBaliza* b = At(int(indice));
    return b != nullptr && b->Desplaza_a(punto, indice, flags);
}

TContenedor* TBalizasBase::GetContenedor(int /*n*/) {
    return contenedor_;
}

bool TBalizasBase::CreateContenedor(TElementoGPS* /*elemento*/) {
    if (contenedor_ == nullptr) contenedor_ = new TContenedor(this);
    return true;
}

void TBalizasBase::DeleteContenedor() {
    delete contenedor_;
    contenedor_ = nullptr;
}

void TBalizasBase::Vacia() {
    // A list that does not own its waypoints lets go of them; destroying them would pull them from
    // under their owner.
    if (puntos_.Owns())
        BorraPuntos();
    else
        puntos_.Vacia(false);
    DeleteContenedor();
    TElementoGPS::Vacia();
}

void TBalizasBase::Cambia_Datums_Todo(int desde, int hasta) {
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) puntos_[i]->Cambia_Datums_Todo(desde, hasta);
}

// Starts from the first waypoint's value and merges the others into it. False means that the field
// is not a common one, the list has no waypoints or the first one does not give the field;
// differing values still return true, with an empty text.
bool TBalizasBase::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.texto.Vacia();
    valor.valor = 0.0;
    if (!CampoComun(int(campo))) return false;
    bool primero = true;
    for (int i = 0; i < puntos_.Count(); ++i) {
        if (!puntos_[i]) continue;
        if (primero) {
            if (!puntos_[i]->Retorna_Val_Campo_Global2(campo, valor, params)) return false;
            primero = false;
            continue;
        }
        TValCampo otro;
        puntos_[i]->Retorna_Val_Campo_Global2(campo, otro, params);
        // With the icons A, A and B the third waypoint fails to merge, the text is cleared and the
        // loop stops, as no later waypoint could make the value common again.
        if (!valor.Acumula_Comun(otro)) {
            valor.texto.Vacia();
            break;
        }
    }
    return !primero;
}

bool TBalizasBase::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (int(campo) == CAMPO_ADJUNTOS) {
        // Setting the container the list already has must not delete it, hence the test. A
        // different one replaces the old, which is destroyed, and belongs to the list from then
        // on.
        if (valor.objeto != contenedor_) {
            DeleteContenedor();
            contenedor_ = static_cast<TContenedor*>(valor.objeto);
            if (contenedor_) contenedor_->SetPadre(this);
        }
        TeModifique(static_cast<TeModifiqueParam>(0));
        return true;
    }
    if (!CampoComun(int(campo))) return false;
    // The value goes to all waypoints, and the result is true whatever each of them answers; a
    // refusal can show in error alone.
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) puntos_[i]->Modifica_Campo_Global2(campo, valor, error);
    return true;
}

bool TBalizasBase::AnyadeSubCampos(TCampos& campos, TEnumCampo campo) {
    if (int(campo) != CAMPO_GRUPO_LISTA) return false;
    for (int c : {CAMPO_ICONO_BALIZA, CAMPO_COLOR_TEXTO_BALIZA, CAMPO_COLOR_FONDO_BALIZA, CAMPO_RADIO, CAMPO_VER_NOMBRE,
                  CAMPO_VER_DESCRIPCION, CAMPO_VER_ALTITUD, CAMPO_VER_ICONO, CAMPO_VER_CIRCULO})
        campos.Anyade(TEnumCampo(c));
    return true;
}

int TBalizasBase::Indice_Subobjeto(const TElementoGPS* hijo) const {
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] == hijo) return i;
    return -1;
}

// Type -1, or no params, asks for waypoints and attachments together. Children are appended to
// what hijos already holds, and the count returned includes those earlier entries.
int TBalizasBase::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    const int tipo = params ? params->tipo : -1;
    if (tipo < 0 || tipo == OBJ_BALIZA) AnyadeBalizasHijas(hijos, params);
    if (tipo != -1 && tipo != OBJ_FICHERO_ADJUNTO) return hijos.Count();
    if (contenedor_)
        for (int i = 0; i < contenedor_->Count(); ++i)
            hijos.Inserta((*contenedor_)[i]);
    // The children of the children: the attachments of the waypoints.
    if (params != nullptr && params->bytes[7])
        for (int i = 0; i < puntos_.Count(); ++i)
            if (puntos_[i] && puntos_[i]->GetContenedor(0)) puntos_[i]->ObtenHijos_Adv(hijos, params);
    return hijos.Count();
}

// Separate so that a derived list can choose what to show: TBalizas sorts first and leaves out
// found geocaches.
void TBalizasBase::AnyadeBalizasHijas(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) hijos.Inserta(puntos_[i]);
}

bool TBalizasBase::Desplaza_Orden_hijo(TElementoGPS* hijo, int paso) {
    if (EsSoloLectura()) return false;
    // While a sort field is set, the next Ordena_Config would undo a move by hand. Sequence lists
    // are exempt because that method leaves them alone.
    if (tipo_lista_ != kListaSecuencia && int(Config().Wpts_Ordenar.Campo) != -1) return false;
    if (paso == 0) return true;
    const int p = Indice_Subobjeto(hijo);
    if (p < 0 || !puntos_.Existe(p + paso)) return false;
    Desagrupa();
    TBaliza* b = puntos_[p];
    puntos_.Extrae(p);
    // After the extraction p + paso is the final place, with no correction for the gap: in A B C
    // D, moving B by 2 leaves A C D, and inserting at 3 gives A C D B.
    puntos_.Inserta(b, p + paso);
    return true;
}

// Looks at the list itself, its attachments, its waypoints and the attachments of each waypoint.
bool TBalizasBase::Busca_Elemento_GPS(const TElementoGPS* e) const {
    if (e == nullptr) return false;
    if (e == this) return true;
    if (contenedor_ && contenedor_->Busca_Elemento_GPS(e)) return true;
    for (int i = 0; i < puntos_.Count(); ++i) {
        TBaliza* b = puntos_[i];
        if (!b) continue;
        if (b == e) return true;
        if (TContenedor* c = b->GetContenedor(0); c && c->Busca_Elemento_GPS(e)) return true;
    }
    return false;
}

void TBalizasBase::TeGuarde() {
    // Modificado also asks each waypoint, so the waypoints must hear of the save as well as the
    // list, or the list would go on reporting changes.
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) puntos_[i]->TeGuarde();
    TElementoGPS::TeGuarde();
}

// Null means refused, and hijo stays with the caller. A single waypoint is taken in as it is and
// belongs to the list; a whole list is copied in and then deleted, so the caller must not use it
// afterwards.
TElementoGPS* TBalizasBase::Inserta_Hijo(TElementoGPS* hijo, const TParamsInsertaHijo& params, DString& /*error*/) {
    if (params.bandera || hijo == nullptr) return nullptr;
    if (auto* fichero = dynamic_cast<TBalizas*>(hijo); fichero && hijo->Tipo_Obj() == OBJ_LISTA_BALIZAS) {
        // A list dropped on itself must be refused here, because the path below ends by deleting
        // the dropped list.
        if (fichero == this) return nullptr;
        Anyade_Copias(*fichero);
        delete fichero;
        return this;
    }
    if (auto* b = dynamic_cast<TBaliza*>(hijo); b && hijo->Tipo_Obj() == OBJ_BALIZA) {
        Inserta(b, params.posicion, true);
        return b;
    }
    return nullptr;
}

// On true the element has left the list undestroyed and the caller is responsible for it. What is
// not a waypoint of this list is looked for among its attachments.
bool TBalizasBase::Saca_Hijo(TElementoGPS* hijo) {
    const int p = Indice_Subobjeto(hijo);
    if (p >= 0) {
        // The caller holds the waypoint by its address: a grouped one cannot leave the block alive.
        if (puntos_.IsBlock()) return false;
        puntos_.Extrae(p);
        TeModifique(static_cast<TeModifiqueParam>(0));
        return true;
    }
    return contenedor_ != nullptr && contenedor_->Saca_Hijo(hijo);
}

// Destroys the waypoint, unlike Suelta and Saca_Hijo, which leave it alive.
bool TBalizasBase::Elimina_SubObjeto(int indice) {
    if (!puntos_.Existe(indice)) return false;
    // The last waypoint of a block is only emptied in place, not destroyed: the tree hears of it here.
    if (puntos_.IsBlock() && indice == puntos_.Count() - 1) puntos_[indice]->VectorQ_Destroying();
    puntos_.Elimina(indice);
    TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

void TBalizasBase::SortBy(TEnumCampo campo, int sentido, const TPuntoCoord* punto) {
    Desagrupa();
    TVectorElementosGPS v(puntos_.Count() + 1, 16, false);
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) v.Inserta(puntos_[i]);
    TElementoGPS::Ordena_Por_Campo(v, campo, sentido, punto);
    // The waypoints are held by v at this point, so the slots can be dropped without destroying
    // them and filled again in the new order.
    puntos_.Vacia(false);
    for (int i = 0; i < v.Count(); ++i)
        puntos_.Inserta(static_cast<TBaliza*>(v[i]), -1);
}

void TBalizasBase::ApoyaSuelo(TAltServer* servidor, int* /*nivel*/) {
    // plazo_altitud_ has two special values: 0 means nothing left to do and 1 means run at once.
    // Other values are the tick at which to try again.
    if (servidor == nullptr || plazo_altitud_ == 0) return;
    // The signed difference makes the comparison hold across the wrap: with a deadline of
    // 0xFFFFFFF0 and a tick of 0x10 it is 32, so the deadline has passed.
    const uint32_t ahora = GetTickCountAdv();
    // The tick wraps: the deadline is reached once it lies behind now.
    if (plazo_altitud_ != 1 && int32_t(ahora - plazo_altitud_) < 0) return;
    bool pendiente = false;
    // The source raises the status while its data is still being loaded.
    auto altitud = [&](TPuntoCoord& p) {
        int estado = 0;
        const bool hay = servidor->GetAltitude(p, estado);
        if (estado != 0) pendiente = true;
        return hay;
    };
    bool cambiado = false;
    for (int i = 0; i < puntos_.Count(); ++i) {
        TBaliza* b = puntos_[i];
        if (b == nullptr) continue;
        // The source is asked with a copy, so that a failed query cannot touch the waypoint; just
        // the altitude is taken from it.
        TPuntoCoord p = b->punto;
        // Below 1 metre the altitude is treated as not set, and whatever the source gives replaces
        // it, as it does for a waypoint with a shape. Others are only lifted to the ground: at
        // 100, ground at 120 gives 120 and ground at 80 leaves 100.
        if (b->punto.altitude < 1.0f || b->Forma() != nullptr) {
            if (altitud(p)) {
                b->punto.altitude = p.altitude;
                cambiado = true;
            }
            if (TPolilineaCoords* forma = b->Forma()) {
                for (TPuntoCoord& q : forma->puntos)
                    if (TPuntoCoord r = q; altitud(r)) q.altitude = r.altitude;
            }
        } else if (altitud(p) && p.altitude > b->punto.altitude) {
            b->punto.altitude = p.altitude;
            cambiado = true;
        }
    }
    // Reported once after the loop, since TeModifique passes over the whole list.
    if (cambiado) TeModifique(static_cast<TeModifiqueParam>(0));
    // While data is still loading the whole pass is repeated after the wait; otherwise 0 makes
    // later calls return at once.
    plazo_altitud_ = pendiente ? ahora + kEsperaAltitudMs : 0;
    if (pendiente && plazo_altitud_ <= 1) plazo_altitud_ = 2; // never "done" or "at once" while waiting
}

// ---- TBalizas ----

TBalizas::TBalizas(TElementoGPS* padre, int tipo_fichero)
    : TBalizasBase(OBJ_LISTA_BALIZAS, padre, kListaFichero), tipo_fichero(tipo_fichero) {
    PonFlag(kFlagVisible, true);
    PonFlag(kFlagExpandido, true);
    // Empty and new: never saved under a name of its own until a load or a save says otherwise.
    TBalizas::Vacia();
}

void TBalizas::Set_Default_New_Name() {
    if (tipo_lista_ == kListaSecuencia) return;
    // The translated base name ({L88}), the plain one while the language file has none.
    const char* base = IdiomaGPS().balizas.Texto(kTextoNombreNuevo);
    DString nombre(base != nullptr && base[0] != 0 ? base : kNombreNuevoBase);
    // The %d stays in the name as a pattern, and SetNewNameAutoNumeric is given it to number the
    // file.
    nombre << "%d.wpt";
    TStringNomFitx patron;
    patron.Set_Path_y_Fitx(Config().ListEntryText(false).c_str(), nombre.c_str());
    SetNewNameAutoNumeric(patron.c_str());
    PonFlag(kFlagNuevo, true);
}

// Also clears the name, so the next TeModifique on a writable list gives it a fresh default name.
void TBalizas::Vacia() {
    TBalizasBase::Vacia();
    SetNombre(TStringNomFitx());
    ozi_ = false;
    // This is an index into the waypoints just removed, so it must not survive them.
    ultima_cercana_ = -1;
}

TStringNomFitx TBalizas::Get_Nom_Guardar_Como() const {
    TStringNomFitx n = Nombre();
    // A KMZ list is proposed for saving as WPT, so places.kmz becomes places.WPT; the list's own
    // name does not change, as n is a copy.
    if (n.es_extension("KMZ")) n.Cambia_Ext("WPT");
    return n;
}

void TBalizas::Nombre_Unico(TBaliza& baliza, const char* prefijo) {
    DString p = prefijo && *prefijo ? DString(prefijo) : DString(Config().Default_Wpt_Name.c_str());
    // A waypoint without a name is taken as new and gets the current time; one that is being
    // renamed keeps its own.
    if (baliza.GetSubString(TBaliza::kNombre).strlen() == 0) {
        TTempsUTC ahora;
        ahora.Set_Ahora();
        baliza.tiempo = ahora.Segs1970();
    }
    DString nombre;
    // The counter is shared by all lists and goes on rising, while the search for a clash covers
    // this list alone. With prefix WP, number 7 gives WP007 and number 1000 gives WP1000, as three
    // digits are a minimum.
    do {
        const int n = ++g_contador_nombres;
        nombre.Vacia();
        nombre.Dsprintf("%s%03d", p.c_str(), n);
    } while (Busca_Nombre(nombre.c_str()) >= 0);
    baliza.SetSubString(TBaliza::kNombre, nombre.c_str());
}

// Reference point, in order of preference: the one passed in, the proximity centre when the
// settings ask for it and there is one, and the configured coordinates. Sequence lists keep their
// order, and so does a list while the sort field is -1.
void TBalizas::Ordena_Config(const TPuntoCoord* referencia) {
    if (tipo_lista_ == kListaSecuencia) return;
    TConfig& c = Config();
    const int campo = int(c.Wpts_Ordenar.Campo);
    if (campo == -1) return;
    TPuntoCoord punto;
    if (referencia != nullptr) {
        punto = *referencia;
    } else {
        c.Wpts_Ordenar.Coords.AsTPuntoCoord(punto);
        TPuntoCoord centro;
        if (int(c.Wpts_Ordenar.KindPos) == 0 && GetCoordProximityCenter(centro)) punto = centro;
    }
    SortBy(TEnumCampo(campo), int(c.Wpts_Ordenar.Sentido), &punto);
}

// Asking for the children can reorder the list itself through Ordena_Config, so indices taken
// before the call may point to other waypoints after it.
void TBalizas::AnyadeBalizasHijas(TVectorElementosGPS& hijos, TObtenHijosParams* params) {
    TConfig& c = Config();
    const int campo = int(c.Wpts_Ordenar.Campo);
    // Sorted by the distance to the proximity centre: that centre may have moved since.
    if (int(c.Wpts_Ordenar.KindPos) == 0 && campo == CAMPO_DISTANCIA) Ordena_Config(nullptr);
    if (params != nullptr) params->campo_orden = campo;
    // The setting is tested first because EsGeocaches may have to walk the whole list.
    const bool ocultar = bool(c.Hide_Found_Geocaches) && EsGeocaches();
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] && !(ocultar && puntos_[i]->EsGeocacheEncontrado())) hijos.Inserta(puntos_[i]);
}

bool TBalizas::Clonate(TParamsClonate& params) const {
    auto* destino = params.tipo == OBJ_LISTA_BALIZAS ? dynamic_cast<TBalizas*>(params.destino) : nullptr;
    if (destino == nullptr) return TElementoGPS::Clonate(params);
    // A list cloned onto itself is left alone, as clearing the destination would erase the source.
    if (destino == this) return true;
    destino->BorraPuntos();
    destino->Anyade_Copias(*this);
    // The name is set after the copies because adding them calls TeModifique, which gives a
    // destination without a name a default one.
    destino->SetNombre(Nombre());
    destino->TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

bool TBalizas::UnLoad() {
    DeleteElement(this, 0);
    return true;
}

// Inserts after position indice either a clone of the dragged element or a new waypoint at punto.
// The new one takes the route symbol of the settings, or the general symbol when that is empty.
bool TBalizas::Click_Edit(const TPuntoCoord& punto, int64_t indice, TElementoGPS* arrastrado, DString& mensaje,
                          uint16_t /*palabra*/) {
    mensaje.Vacia();
    auto* b = new TBaliza(this);
    if (arrastrado != nullptr) {
        TParamsClonate clon;
        clon.tipo = OBJ_BALIZA;
        clon.destino = b;
        arrastrado->Clonate(clon);
    } else {
        b->punto = punto;
        Nombre_Unico(*b, nullptr);
        DString simbolo = Config().Simbolo_WP_Ruta.d_str();
        if (simbolo.strlen() == 0) simbolo = Config().Simbolo.c_str();
        b->SetSimbolo(simbolo.c_str());
    }
    const int antes = Count();
    const int64_t dado = indice;
    // With 5 waypoints, indice 1 inserts at 2, indice 7 is cut to 4 and inserts at 5, and indice
    // -4 is raised to -1 and inserts at 0.
    if (indice > antes - 1) indice = antes - 1;
    if (indice < -1) indice = -1; // before the first, never "append" by a negative position
    const int nuevo = Inserta(b, int(indice) + 1, true);
    // True for an insertion behind an existing waypoint, except when the caller gave exactly the
    // old count, the plain append. The index as given is compared, since indice has been cut by
    // now.
    return nuevo > 0 && dado != antes;
}

TBaliza* TBalizas::Anyade_En_Punto(IDCcoord* dc, const TPuntoCoord& punto, const char* simbolo) {
    auto* b = new TBaliza(this);
    b->punto = punto;
    Nombre_Unico(*b, nullptr);
    if (simbolo != nullptr && simbolo[0] != 0) b->SetSimbolo(simbolo);
    Inserta(b, -1, true);
    if (dc != nullptr) {
        // The waypoint is drawn at once with its name and description showing, and then gets its
        // own attributes back so that the forced labels are not kept.
        const uint32_t atributos = b->Atributos();
        b->SetAtributos(atributos | TBaliza::kAtrNombre | TBaliza::kAtrDescripcion);
        b->Pinta_Elemento(*dc, nullptr, nullptr);
        b->SetAtributos(atributos);
    }
    return b;
}

TBaliza* TBalizas::BuscaProximidad(const TPuntoCoord& punto, float rumbo, float& distancia) {
    return Proximidad(punto, rumbo, distancia, nullptr);
}

bool TBalizas::BuscaProximidades(const TPuntoCoord& punto, float rumbo, float& distancia, VectorP<TBaliza>& resultado) {
    // New finds go behind what resultado already holds, so the count before the search tells
    // whether something was added.
    const int antes = resultado.Count();
    Proximidad(punto, rumbo, distancia, &resultado);
    return resultado.Count() > antes;
}

// Returns the nearest waypoint within its alarm radius and, if asked, collects all that qualify.
// Cheap tests on point words come first and the exact distance last. distancia is negative for a
// waypoint behind the traveller, and the early returns leave it unchanged.
TBaliza* TBalizas::Proximidad(const TPuntoCoord& punto, float rumbo, float& distancia, VectorP<TBaliza>* resultado) {
    const int n = puntos_.Count();
    if (n < 1 || n > kMaximoProximidad) return nullptr;
    // Above this size the search looks at a band of latitudes only, which requires the list to be
    // sorted by ascending latitude.
    const bool ventana = n > kVentanaLatitud;
    // The extents must be up to date here: a point outside them ends the search without a look at
    // the waypoints.
    if (!rect_.Rellenado() || !rect_.Contiene(punto) || !Proximidad_Visible()) {
        ultima_cercana_ = -1;
        return nullptr;
    }
    distancia = -1.0f;
    int mejor = -1;
    const int primero_resultado = resultado ? resultado->Count() : 0;
    int mejor_resultado = -1;
    TCronometro reloj;
    TConfig& c = Config();
    const float radar = float(c.DefaultRADAR_radius);
    // The radius for waypoints without one of their own: the camera setting in a radar_ list, and
    // the default of the settings when that is below 1 or the list is of another kind.
    float d = radar_ ? radar : -1.0f;
    if (d < 1.0f) d = float(c.Radio_Default_Balizas_Ruta);
    // The box of the point grown by 2d metres, in point words; longitude words shrink toward the poles.
    const int32_t u_lat = Distancia_a_Unidades(2.0f * d);
    // At latitude 60 the cosine is 0.5, so the longitude limit is twice the latitude one. Close to
    // the poles the division would run away, and the limit becomes half the circle.
    const double coseno = std::cos(punto.Latitud() * std::numbers::pi / 180.0);
    const int64_t u_lon = coseno > 0.01 ? int64_t(u_lat / coseno) : int64_t(INT32_MAX);
    const bool todas = bool(c.SaveNearWaypoints) || bool(c.Waypoint_Alarm);
    const int32_t banda = Grados_a_Unidades(kMedioBandaGrados);
    // A heading below -0.5 stands for no heading; direction is then left out of the search.
    const bool con_rumbo = rumbo >= -0.5f;
    for (int i = 0; i < n; ++i) {
        TBaliza* b = puntos_[i];
        // Unless the settings ask for all waypoints, only those with attachments take part.
        if (!b || !(b->GetContenedor(0) != nullptr || todas)) continue;
        int r = Desempaqueta_Float16_Int(b->CodigoRadio());
        // A negative camera setting overrides the radius of each waypoint with its absolute value:
        // -300 gives 300 for all.
        if (radar_ && radar < 0.0f) r = int(std::fabs(radar));
        if (ventana) {
            const int64_t dlat = int64_t(b->punto.lat) - punto.lat;
            // South of the band the search goes on, north of it the search can end, because
            // latitudes only rise from there.
            if (dlat < -banda) continue;
            if (dlat > banda) break;
        }
        if (r > 0) {
            const int32_t aprox = punto.Distancia_Aprox(b->punto);
            // The approximate distance gets a margin of twice the radius, so that its error does
            // not drop a waypoint the exact test would accept.
            if (aprox < 0 || aprox >= 2 * r) continue;
        } else {
            r = int(d);
            if (std::llabs(int64_t(b->punto.lat) - punto.lat) > u_lat) continue;
            int64_t dlon = std::llabs(int64_t(b->punto.lon) - punto.lon);
            // A full circle is 2^32 words, so a difference above half of it is taken the other way
            // round: two points on either side of the 180 degree line that differ by 2^32 - 10 are
            // 10 apart.
            if (dlon > (int64_t(1) << 31)) dlon = (int64_t(1) << 32) - dlon;
            if (dlon > u_lon) continue;
        }
        const float dist = float(punto.Distancia(b->punto, 1));
        // Written as a negated "less than" so that a distance that is not a number is dropped too.
        if (dist < 0.0f || !(dist < float(r))) continue;
        // Only a radar_ list can turn this false. In other lists a waypoint behind the traveller
        // counts as ahead and its distance stays positive.
        bool delante = true;
        if (con_rumbo) {
            const float dif = AngleDifference(rumbo, punto.Rumbo(b->punto, false));
            if (radar_) delante = std::fabs(dif) < (ultima_cercana_ < 0 ? kAnguloRadarNuevo : kAnguloRadarActual);
            if (!delante && dist >= kDistanciaCercana) continue;
            if (b->Direccion() != TBaliza::kSinDireccion) {
                // The direction is stored in steps of two degrees: 45 stands for 90 degrees, or
                // 1.5708 radians.
                const float dir = float(b->Direccion()) * 2.0f * float(std::numbers::pi) / 180.0f;
                const float pi2 = float(std::numbers::pi / 2.0);
                if (!(std::fabs(AngleDifference(pi2 - dir, pi2 - rumbo)) < kAnguloDireccion)) continue;
            }
        }
        if (resultado) resultado->Inserta(b, -1);
        // distancia may hold a negative value for a waypoint behind, so sizes are compared: after
        // -20, one at 15 must still win, which a plain comparison would refuse.
        if (mejor < 0 || dist < std::fabs(distancia)) {
            mejor = i;
            distancia = delante ? dist : -dist;
            if (resultado) mejor_resultado = resultado->Count() - 1;
        }
    }
    // The nearest find changes places with the first one this search added, so it leads the new
    // results; entries from before the call stay put.
    if (resultado && mejor_resultado > primero_resultado) resultado->SwapItems(primero_resultado, mejor_resultado);
    // The next search reads this to choose between the narrow and the wide camera angle; -1 brings
    // back the narrow one.
    ultima_cercana_ = mejor;
    if (reloj.TiempoPasadoMs() > kBusquedaLenta * 1000.0) {
        std::atomic<int>& lentas = resultado ? g_lentas_proximidades : g_lentas_proximidad;
        if (++lentas % kCadaLentas == 0) {
            DString t;
            t.Dsprintf("Tiempo calculando proximidades: %.1f", reloj.TiempoPasadoMs() / 1000.0);
            RegistraComun(t.c_str(), true);
        }
    }
    return mejor >= 0 ? puntos_[mejor] : nullptr;
}

void TBalizas::Copia_Balizas(const TBalizas& otra) {
    if (&otra == this) return;
    Anyade_Copias(otra);
}

// Replaces the waypoints, name, texto2 and new mark with those of otra, whereas Copia_Balizas adds
// waypoints to what is there. Attachments of the list itself are not copied.
void TBalizas::Copia(const TBalizas& otra) {
    if (&otra == this) return;
    TeModifique(static_cast<TeModifiqueParam>(0));
    SetNombre(otra.Nombre());
    texto2 = otra.texto2;
    // The TeModifique above may have given a nameless list a default name and marked it new, so
    // the mark is set from the source after it.
    PonFlag(kFlagNuevo, otra.TieneFlag(kFlagNuevo));
    if (puntos_.Owns())
        BorraPuntos();
    else
        puntos_.Vacia(false);
    Anyade_Copias(otra);
}

// One geocache is enough to make the whole list count as geocaches, and a LOC file counts even
// without waypoints.
bool TBalizas::EsGeocaches() const {
    if (Nombre().es_extension("LOC")) return true;
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] && puntos_[i]->EsGeocache()) return true;
    return false;
}

void TBalizas::Post_Carga(int bandera) {
    Recalcula_Extremos();
    // Stays true as long as each waypoint has either no symbol or the default one of the settings.
    simbolo_defecto_ = true;
    const DString defecto = Config().Simbolo.c_str();
    bool solo_lectura = false;
    for (int i = 0; i < puntos_.Count(); ++i) {
        TBaliza* b = puntos_[i];
        if (!b) continue;
        const DString s = b->GetSubString(TBaliza::kSimbolo);
        if (s.strlen() > 0 && Dstrcmpi(s.c_str(), defecto.c_str()) != 0) simbolo_defecto_ = false;
        if (b->TieneFlag(kFlagSoloLectura)) solo_lectura = true;
    }
    // One read-only waypoint makes the whole list read-only, and then all its other waypoints too.
    if (solo_lectura) {
        PonFlag(0x80, true);
        PonFlag(kFlagSoloLectura, true);
        for (int i = 0; i < puntos_.Count(); ++i)
            if (puntos_[i]) puntos_[i]->PonFlag(kFlagSoloLectura, true);
    }
    PonFlag(kFlagNuevo, (bandera & 1) != 0);
    Simbolo_Fichero(Nombre());
}

// A bitmap with the name of the file and beside it gives its name as the symbol of all waypoints:
// trip.wpt with trip.bmp gives trip. Without a file name or bitmap the symbols stay as they are.
void TBalizas::Simbolo_Fichero(const TStringNomFitx& fichero) {
    if (fichero.strlen() == 0) return;
    TStringNomFitx bmp = fichero;
    bmp.Cambia_Ext("bmp");
    if (!orvan_platform::IsRegularFile(bmp.c_str())) return;
    const DString simbolo = bmp.nom_fitx_sinext();
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) puntos_[i]->SetSimbolo(simbolo.c_str());
}

bool TBalizas::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    valor.texto.Vacia();
    valor.valor = 0.0;
    // Cases that leave by break have set a number and get their text from Prepara_String_Campo
    // below; those that return have it set already.
    switch (int(campo)) {
    case CAMPO_ADJUNTOS:
        if (contenedor_) {
            valor.SetString(contenedor_->Lista_Nombres().c_str());
            // The pointer is lent: the container still belongs to the list.
            valor.objeto = contenedor_;
        }
        return true;
    case CAMPO_LISTA_NOMBRE:
        return TElementoGPS::Retorna_Val_Campo_Global2(CAMPO_NOMBRE_CORTO, valor, params);
    case CAMPO_LISTA_PUNTOS:
        valor.SetInteger(Count());
        break;
    case CAMPO_LISTA_VISIBLE:
        valor.SetInteger(TieneFlag(kFlagVisible) ? 1 : 0);
        break;
    case CAMPO_LISTA_FICHERO:
        return TElementoGPS::Retorna_Val_Campo_Global2(CAMPO_NOMBRE_FICHERO, valor, params);
    case CAMPO_MEMORIA:
        valor.SetInteger(int32_t(MemoriaUsada()));
        break;
    case CAMPO_LISTA_VACIO:
        break;
    default:
        if (CampoComun(int(campo))) return TBalizasBase::Retorna_Val_Campo_Global2(campo, valor, params);
        return TElementoGPS::Retorna_Val_Campo_Global2(campo, valor, params);
    }
    Prepara_String_Campo(campo, valor, params);
    return true;
}

int TBalizas::Campo_Global_Editable(TEnumCampo campo) const {
    if (EsSoloLectura()) return 0;
    const int c = int(campo);
    if (c == CAMPO_ICONO_BALIZA || c == CAMPO_ESCALA_BALIZA ||
        (c >= CAMPO_COLOR_TEXTO_BALIZA && c <= CAMPO_POSICION_ETIQUETA) ||
        (c >= CAMPO_FUENTE_BALIZA && c <= CAMPO_VER_ICONO) || c == CAMPO_VER_ENLACE || c == CAMPO_VER_CIRCULO ||
        c == CAMPO_RADIO || c == CAMPO_LISTA_NOMBRE || (c >= CAMPO_LISTA_VISIBLE && c <= CAMPO_LISTA_FICHERO) ||
        c == CAMPO_NOMBRE_CORTO)
        return 1;
    return TBalizasBase::Campo_Global_Editable(campo);
}

bool TBalizas::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (TieneFlag(0x80) || EsSoloLectura()) return false;
    if (int(campo) == 1804) {
        // Visibility is changed without a call to TeModifique, so showing or hiding a list does
        // not by itself pass through the steps that mark a change.
        PonFlag(kFlagVisible, valor.AsInteger() != 0);
        return true;
    }
    return TBalizasBase::Modifica_Campo_Global2(campo, valor, error);
}

// Runs after each change and walks the list more than once, so bulk work should call it once at
// the end.
void TBalizas::TeModifique(TeModifiqueParam param) {
    // The largest scale limit of the waypoints, or -1 without any. It is worked out before the
    // read-only exit so that such lists have it as well.
    escala_maxima_ = -1.0f;
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) escala_maxima_ = std::max(escala_maxima_, puntos_[i]->LimiteEscala());
    // Read-only lists stop here: they are not marked modified, get no default name and keep their
    // extents.
    if (TieneFlag(0x80) || TieneFlag(kFlagSoloLectura)) return;
    TElementoGPS::TeModifique(param);
    if (Nombre().strlen() == 0) Set_Default_New_Name();
    Recalcula_Extremos();
}

// A change made directly to a waypoint counts too, even when the list's own flag is not set.
bool TBalizas::Modificado() const {
    if (TieneFlag(kFlagModificado)) return true;
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i] && puntos_[i]->Modificado()) return true;
    return false;
}

// Judges by the type number alone; bandera admits three further types.
bool TBalizas::Aceptas_Drag(TElementoGPS* e, bool bandera) {
    if (e == nullptr) return false;
    const int t = e->Tipo_Obj();
    if (t == OBJ_BALIZA || t == OBJ_LISTA_BALIZAS || t == 73 || t == 51) return true;
    return bandera && (t == 36 || t == 33 || t == 17);
}

// An estimate in bytes: a fixed share for the list, its two texts, and what the waypoints and
// attachments report for themselves.
unsigned TBalizas::MemoriaUsada() {
    unsigned m = 144 + unsigned(texto1.strlen() + texto2.strlen());
    for (int i = 0; i < puntos_.Count(); ++i)
        if (puntos_[i]) m += puntos_[i]->MemoriaUsada();
    if (contenedor_) m += contenedor_->MemoriaUsada();
    return m;
}
