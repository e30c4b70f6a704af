// Late deletion of parked elements, the singleton registry, the sub-fields node and the link table.
#include "model/elements/element_lifetime.h"

#include "base/time_values.h"
#include "model/fields/field_values.h"

// ---- Late deletion ---------------------------------------------------------------------------------

TGarbage_TElementoGPS::TGarbage_TElementoGPS(TReloj reloj) : reloj_(reloj) {}

// Destroying lista_ deletes the records still parked, whatever their age, because the vector is
// built as the owner of what it holds.
TGarbage_TElementoGPS::~TGarbage_TElementoGPS() = default;

// An injected clock replaces the system tick completely, so Aparca and Purga measure with the same
// source as long as both go through here.
uint32_t TGarbage_TElementoGPS::Ahora() const {
    return reloj_ ? reloj_() : GetTickCountAdv();
}

// PreDelete runs before the record is made, so the element is already cut off from its tree while
// it waits. After a true result the caller must not delete the element; the unique_ptr in the
// record does that.
bool TGarbage_TElementoGPS::Aparca(TElementoGPS* elemento) {
    if (!elemento) return false;
    elemento->PreDelete();
    lista_.Inserta(new TElemToDelete{std::unique_ptr<TElementoGPS>(elemento), Ahora()});
    return true;
}

void TGarbage_TElementoGPS::Purga() {
    // The tick is read once, so every record in this pass is judged against the same moment.
    const uint32_t ahora = Ahora();
    while (lista_.Count() > 0) {
        // Records stand in parking order, so the front one is the oldest and the first one still
        // too young ends the pass. With the wait of 30000 ms, an age of 30000 stays and 30001
        // goes. A record parked at tick 4294967000 and checked at tick 30000 has an age of 30296
        // and is deleted.
        TElemToDelete* r = lista_[0];
        // Unsigned difference: the age stays right across the tick's wrap-around.
        if (ahora - r->tiempo <= kEsperaMs) break;
        // Take the record out first: the element's destructor may park or purge again.
        lista_.Extrae(0);
        delete r;
    }
}

// ---- Singletons ------------------------------------------------------------------------------------

namespace {
// Created by the first singleton, deleted by Borra_Singletons.
std::vector<TElementoGPS_Singleton*>* registro_singletons = nullptr;
} // namespace

TElementoGPS_Singleton::TElementoGPS_Singleton() : TElementoGPS_Singleton(OBJ_SINGLETON) {}

TElementoGPS_Singleton::TElementoGPS_Singleton(TTipoObjetoGPS tipo) : TElementoGPS(tipo, nullptr) {
    // The registry is made on demand, so a singleton needs no set-up call before it.
    if (!registro_singletons) registro_singletons = new std::vector<TElementoGPS_Singleton*>;
    registro_singletons->push_back(this);
}

TElementoGPS_Singleton::~TElementoGPS_Singleton() {
    // Detaches from the parent first, since a node such as the one from Muestra may still hang
    // from an ordinary element. The erase then keeps the registry free of dead pointers; it finds
    // nothing when Borra_Singletons has already taken the entry out.
    SetPadre(nullptr);
    if (registro_singletons) std::erase(*registro_singletons, this);
}

bool TElementoGPS_Singleton::Es_Singleton(const TElementoGPS* elemento) {
    if (!registro_singletons || !elemento) return false;
    // A linear search: each singleton is compared by address, then asked to look for the element
    // inside itself.
    for (TElementoGPS_Singleton* s : *registro_singletons)
        if (s == elemento || s->Busca_Elemento_GPS(elemento)) return true;
    return false;
}

void TElementoGPS_Singleton::Borra_Singletons() {
    if (!registro_singletons) return;
    while (!registro_singletons->empty()) {
        // The entry leaves the vector before the delete, because the destructor erases from the
        // same vector. Testing for empty on each turn also copes with destructors that delete or
        // register other singletons.
        TElementoGPS_Singleton* s = registro_singletons->back();
        registro_singletons->pop_back();
        delete s;
    }
    delete registro_singletons;
    registro_singletons = nullptr;
}

// ---- Sub-fields node -------------------------------------------------------------------------------

TElementoSubCampos* TElementoSubCampos::athis = nullptr;

TElementoSubCampos::~TElementoSubCampos() {
    // Clears the shared pointer so that the next Muestra builds a new node instead of using a
    // deleted one.
    if (athis == this) athis = nullptr;
}

TElementoSubCampos* TElementoSubCampos::Muestra(TElementoGPS* elemento, TEnumCampo campo) {
    // The same node is reused, so a second call redirects what an earlier caller still holds.
    // Parent, name and oculta_100 are set anew here; campos keeps its content.
    if (!athis) athis = new TElementoSubCampos;
    athis->SetPadre(elemento);
    DString nombre;
    Nombre_Campo(campo, nombre, 0);
    athis->SetNombre(nombre.c_str());
    athis->oculta_100 = false;
    return athis;
}

bool TElementoSubCampos::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor,
                                                   const TParamsRetValCampo& params) {
    TElementoGPS* p = GetPadre();
    // The parent supplies the value; without a parent the answer is false and valor is left alone.
    return p ? p->Retorna_Val_Campo_Global2(campo, valor, params) : false;
}

int TElementoSubCampos::Campo_Global_Editable(TEnumCampo campo) const {
    const TElementoGPS* p = TElementoGPS::GetPadre();
    return p ? p->Campo_Global_Editable(campo) : 0;
}

bool TElementoSubCampos::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    TElementoGPS* p = GetPadre();
    return p ? p->Modifica_Campo_Global2(campo, valor, error) : false;
}

bool TElementoSubCampos::Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) {
    TElementoGPS* p = GetPadre();
    return p ? p->Get_Lista_Campo(dc, campo, lista) : false;
}

TEnumTipoMagnitudes TElementoSubCampos::Magnitud_Campo(TEnumCampo campo) const {
    // The global function is meant; without the leading :: the call would come back to this
    // method. The && binds before the ?:, so only the encrypted-string magnitude is replaced, and
    // only while oculta_100 is set.
    const TEnumTipoMagnitudes m = ::Magnitud_Campo(campo);
    return oculta_100 && m == MAG_STRING_ENCRIPT ? MAG_NULA : m;
}

// ---- Links -----------------------------------------------------------------------------------------

TTablaLinksElemGPS* TTablaLinksElemGPS::athis = nullptr;

TTablaLinksElemGPS::~TTablaLinksElemGPS() {
    if (athis == this) athis = nullptr;
}

int TTablaLinksElemGPS::BuscaElem(const TElementoGPS* elemento) const {
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i].first == elemento || links_[i].second == elemento) return int(i);
    return -1;
}

void TTablaLinksElemGPS::Linka(TElementoGPS* primero, TElementoGPS* segundo) {
    if (!primero || !segundo) return;
    if (!athis) athis = new TTablaLinksElemGPS;
    // With one link (A,B), Linka(B,A) finds index 0 for both and adds nothing, while Linka(A,C)
    // finds 0 and -1 and adds a pair.
    const int a = athis->BuscaElem(primero);
    const int b = athis->BuscaElem(segundo);
    if (a < 0 || b < 0 || a != b) athis->links_.emplace_back(primero, segundo);
}

TElementoGPS* TTablaLinksElemGPS::GetOtro(const TElementoGPS* elemento) {
    if (!athis || !elemento) return nullptr;
    const int i = athis->BuscaElem(elemento);
    if (i < 0) return nullptr;
    const auto& l = athis->links_[size_t(i)];
    return l.first == elemento ? l.second : l.first;
}

void TTablaLinksElemGPS::Mueve(const TElementoGPS* viejo, TElementoGPS* nuevo) {
    if (!athis || !viejo || !nuevo || viejo == nuevo) return;
    for (auto& l : athis->links_) {
        // Both sides are tested independently, so an element linked to itself is moved on both.
        if (l.first == viejo) l.first = nuevo;
        if (l.second == viejo) l.second = nuevo;
    }
}

void TTablaLinksElemGPS::Deleted(TElementoGPS* elemento) {
    if (!athis || !elemento) return;
    // Runs backwards so that erasing a link does not shift those still to be visited.
    // DesvinculaLink may change the table, so the table and the index are checked again on each
    // turn.
    for (size_t i = athis->links_.size(); i-- > 0;) {
        if (!athis) return; // a partner's answer ended the table
        if (i >= athis->links_.size()) continue;
        // A copy, not a reference: the link is erased before the partners are told, so a nested
        // call no longer finds it.
        const auto l = athis->links_[i];
        if (l.first != elemento && l.second != elemento) continue;
        athis->links_.erase(athis->links_.begin() + long(i));
        // The partner of the first element, then that of the second: an element linked to itself
        // hears both, the second time with mismo set.
        if (l.first == elemento) l.second->DesvinculaLink(elemento, false);
        if (l.second == elemento) l.first->DesvinculaLink(elemento, l.first == elemento);
    }
}
