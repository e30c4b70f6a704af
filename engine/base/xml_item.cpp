// The XML node tree: building, searching, copying and walking TItemXML nodes and their owned child
// lists. The reader (xml_reader.cpp) and the writer (xml_writer.cpp) work on these trees.
#include <cstdio>

#include "base/time_values.h"
#include "base/tree_arena.h"
#include "base/xml.h"

namespace {

// Takes the block from the arena of the reading in progress. Without a current arena, or when
// Allocate answers null, it comes from the heap, so two nodes of one tree may have different
// origins.
void* NuevoBloque(size_t bytes, size_t alineacion) {
    if (TreeArena* arena = TreeArena::Current())
        if (void* p = arena->Allocate(bytes, alineacion)) return p;
    return ::operator new(bytes);
}

// Goes by the block's address, not by whether an arena is current: a tree read by LeeDocumento
// outlives the scope that made its arena current, so its nodes are normally deleted with none set.
void LiberaBloque(void* p, size_t bytes) {
    if (TreeArena::Contains(p))
        TreeArena::Release(p, bytes);
    else
        ::operator delete(p, bytes);
}

} // namespace

TItemsGPX::~TItemsGPX() = default;

void* TItemsGPX::operator new(size_t bytes) {
    return NuevoBloque(bytes, alignof(TItemsGPX));
}

void TItemsGPX::operator delete(void* p, size_t bytes) {
    LiberaBloque(p, bytes);
}

// With 3 children in 20 slots the array is replaced by one of 3; a list of 1500 returns early and
// keeps its spare slots.
void TItemsGPX::Ajusta() {
    if (count_ <= 0 || capacity_ <= count_) return;
    // A list that grew by doubling has at most as many free slots as children, a small part of what
    // the children take: a copy would cost time and, for a moment, the list's size again.
    if (count_ > kCrecimiento) return;
    // While a reading builds its tree, the trimmed slots go to its arena with the nodes.
    TItemXML** p = nullptr;
    if (TreeArena* arena = TreeArena::Current())
        p = static_cast<TItemXML**>(
            arena->Allocate(sizeof(TItemXML*) * static_cast<size_t>(count_), alignof(TItemXML*)));
    // Reached with p still null when there is no current arena or it gave no block.
    if (p == nullptr) p = NewSlots(count_);
    // Only the pointers move; the child nodes stay where they are, so pointers to them remain
    // valid.
    for (int i = 0; i < count_; i++)
        p[i] = slots_[i];
    // The old array is released with its old capacity, so this must come before capacity_ changes.
    FreeSlots(slots_, capacity_);
    slots_ = p;
    capacity_ = count_;
}

// Acts only on a full list: 4 of 4 slots grows to 20, and 1000 of 1000 to 2000. A full list of 20
// to 999 is left for Inserta to enlarge.
void TItemsGPX::Sitio() {
    if (count_ < capacity_) return;
    if (count_ < kCapacidadInicial)
        Reserve(kCapacidadInicial);
    else if (count_ >= kCrecimiento)
        Reserve(count_ * 2);
}

TItemXML::TItemXML(const char* nombre) : nom(nombre) {}

void* TItemXML::operator new(size_t bytes) {
    return NuevoBloque(bytes, alignof(TItemXML));
}

void TItemXML::operator delete(void* p, size_t bytes) {
    LiberaBloque(p, bytes);
}

TItemXML::~TItemXML() {
    // The list owns its nodes, so this deletes the whole subtree, recursing one level per depth.
    delete items;
}

TItemsGPX& TItemXML::Hijos() {
    // Made on demand, so a leaf or attribute node carries no list.
    if (!items) items = new TItemsGPX();
    return *items;
}

void TItemXML::Agrega(TItemXML* hijo) {
    TItemsGPX& h = Hijos();
    // Must precede Inserta, so that a full list grows by the rule in Sitio.
    h.Sitio();
    h.Inserta(hijo);
}

void TItemXML::Vacia() {
    delete items;
    // Hijos tests this pointer; left set, the next insertion would use the deleted list.
    items = nullptr;
    nom.Vacia();
    valor.Vacia();
    atributo = true;
    declaracion = false;
    de_atributo = false;
}

TItemXML& TItemXML::Item(int index) const {
    if (!items) Error_Vectores_DG_x(kVecErrIndex, "", 0, index, 0, 0);
    return *(*items)[index];
}

CDString TItemXML::Atributo(const char* nombre) const {
    const int n = Numero_Items();
    for (int i = 0; i < n; ++i) {
        if (!items->Existe(i)) continue;
        const TItemXML& h = *(*items)[i];
        // The first match wins even if its text is empty. The result views the child's own buffer,
        // so it is good only while that child and its text stay unchanged.
        if (h.nom == nombre) return CDString(h.valor.c_str());
    }
    return CDString();
}

int TItemXML::Cuenta_Items(const char* nombre) const {
    int cuenta = 0;
    const int n = Numero_Items();
    for (int i = 0; i < n; ++i)
        if (items->Existe(i) && (*items)[i]->nom == nombre) ++cuenta;
    return cuenta;
}

TItemXML* TItemXML::Busca_Item(const char* nombre) {
    // The node itself is tested first, so a search for a child bearing its parent's name answers
    // the parent.
    if (nom == nombre) return this;
    const int n = Numero_Items();
    for (int i = 0; i < n; ++i) {
        if (!items->Existe(i)) continue;
        if (TItemXML* r = (*items)[i]->Busca_Item(nombre)) return r;
    }
    return nullptr;
}

TItemXML* TItemXML::Nuevo_Item(const char* nombre) {
    auto* h = new TItemXML(nombre);
    Agrega(h);
    return h;
}

void TItemXML::Anyade_Hijo(TItemXML* hijo) {
    if (!hijo) return;
    Agrega(hijo);
}

void TItemXML::Anyade_Item(const char* nombre, const char* valor_hijo, bool es_atributo, int index, bool forzar) {
    if (!forzar && (!valor_hijo || !*valor_hijo)) return;
    auto* h = new TItemXML(nombre);
    h->valor = valor_hijo;
    h->atributo = es_atributo;
    if (index < 0) {
        Agrega(h);
    } else {
        Hijos().Sitio();
        Hijos().Inserta(h, index);
    }
}

void TItemXML::Anyade_Item_Int(const char* nombre, int v, bool es_atributo, int index) {
    DString t;
    t << v;
    Anyade_Item(nombre, t.c_str(), es_atributo, index, true);
}

void TItemXML::Anyade_Item_Hex(const char* nombre, int v, bool es_atributo, int index) {
    char t[16];
    // The cast prints negatives as their 32-bit pattern: -1 gives "FFFFFFFF", 255 gives "FF".
    std::snprintf(t, sizeof t, "%X", static_cast<unsigned>(v));
    Anyade_Item(nombre, t, es_atributo, index, true);
}

void TItemXML::Anyade_Item_Float(const char* nombre, float v, int decimales, bool es_atributo) {
    DString t;
    t.Set_prec_float(decimales);
    t << v;
    Anyade_Item(nombre, t.c_str(), es_atributo, -1, true);
}

void TItemXML::Anyade_Item_Temps(const char* nombre, const TTempsUTC& t, bool es_atributo) {
    DString s;
    t.A_str_ISO8601(s);
    Anyade_Item(nombre, s.c_str(), es_atributo, -1, true);
}

void TItemXML::Anyade_Item_Temps64(const char* nombre, const TTemps64_UTC& t, bool es_atributo) {
    Anyade_Item_Temps(nombre, TTempsUTC(t), es_atributo);
}

bool TItemXML::Lee_Temps(const char* nombre, TTemps& t) {
    const TItemXML* n = Busca_Item(nombre);
    return n && t.Lee_ISO8601(n->valor.c_str());
}

void TItemXML::Copia(TItemXML& destino) const {
    // Copying onto itself would delete the very children about to be copied.
    if (&destino == this) return;
    destino.nom = nom;
    destino.valor = valor;
    destino.atributo = atributo;
    destino.declaracion = declaracion;
    // Neither node may lie inside the other's subtree, because destino's children go before the
    // source is walked. user_data and de_atributo are not copied.
    delete destino.items;
    destino.items = nullptr;
    const int n = Numero_Items();
    for (int i = 0; i < n; ++i) {
        if (!items->Existe(i)) continue;
        const TItemXML& h = *(*items)[i];
        auto* copia = new TItemXML();
        h.Copia(*copia);
        destino.Agrega(copia);
    }
}

void TItemXML::Intercambia(TItemXML& otro) {
    nom.Swap(otro.nom);
    valor.Swap(otro.valor);
    std::swap(atributo, otro.atributo);
    std::swap(declaracion, otro.declaracion);
    // Swapping the list pointers exchanges whole subtrees without touching a child, whatever their
    // size. de_atributo stays with each node.
    std::swap(items, otro.items);
    std::swap(user_data, otro.user_data);
}

void TItemXML::Limpia_Html() {
    Html_A_Texto(valor);
    const int n = Numero_Items();
    for (int i = 0; i < n; ++i)
        if (items->Existe(i)) (*items)[i]->Limpia_Html();
}

int TItemXML::Memoria_Usada() const {
    constexpr int kPorNodo = 20; // the estimate's fixed share of one node
    // Buffers of 8 and 16 bytes make 44 for a node; the slot arrays of the child lists are not
    // counted.
    int total = nom.memsize() + valor.memsize() + kPorNodo;
    const int n = Numero_Items();
    for (int i = 0; i < n; ++i)
        if (items->Existe(i)) total += (*items)[i]->Memoria_Usada();
    return total;
}
