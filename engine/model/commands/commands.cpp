// Command items and the list operations of TVectorComandas (commands.h); the command files are in
// command_files.cpp.
#include "model/commands/commands.h"

#include <cstring>

#include "model/commands/command_catalogue.h"
#include "model/fields/field_catalogue.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"

namespace {

// The properties commands of the kinds of data objects, in the order Elimina_Comanda_Propiedades removes them.
constexpr int32_t kComandasPropiedades[] = {
    COMANDA_PROPIEDADES_TRACK, COMANDA_PROPIEDADES_BALIZA, COMANDA_PROPIEDADES_RELIEVE, COMANDA_TRAMO_TRACK,
    COMANDA_PROPIEDADES_RUTA,  COMANDA_PROPIEDADES,        COMANDA_PROPIEDADES_MAPA};
// The command that edits a route point's properties, also replaced by the zoom entries.
constexpr int32_t kComandaEditarPuntosRuta = COMANDA_EDITAR_PUNTOS_RUTA;
// The zoom entries SetSelectedZoomToTalVez prefers, the later one winning.
constexpr int32_t kComandasZoom[] = {COMANDA_MOSTRAR_ELEMENTO, COMANDA_CENTRAR};
// The key table's refused keys: digits, capital letters, keypad digits and F1.
constexpr int32_t kTecla0 = 0x30, kTecla9 = 0x39, kTeclaA = 0x41, kTeclaZ = 0x5A;
constexpr int32_t kTeclaNum0 = 0x60, kTeclaNum9 = 0x69, kTeclaF1 = 0x70;
constexpr const char* kErrorTeclas = "Fast Key file with error, in this command:";

// Both copy operations share this list of fields, so a new field left out here is lost in every
// copy. The submenu is left to the callers because it has to be cloned, and `inverse` and
// `habilitado` are copied by the constructor alone.
void CopiaCampos(TItemComanda& d, const TItemComanda& o) {
    d.command = o.command;
    d.shortcut = o.shortcut;
    d.name = o.name;
    d.param = o.param;
    d.marcado = o.marcado;
    d.valor = o.valor;
    d.icon = o.icon;
    d.view = o.view;
    d.toolgroup = o.toolgroup;
    d.toolbutton = o.toolbutton;
}

} // namespace

// ---- TItemComanda -----------------------------------------------------------------------------------

TItemComanda::TItemComanda(const TItemComanda& otro) : inverse(otro.inverse), habilitado(otro.habilitado) {
    CopiaCampos(*this, otro);
    if (otro.submenu) submenu = std::make_unique<TVectorComandas>(*otro.submenu);
}

TItemComanda& TItemComanda::operator=(const TItemComanda& otro) {
    if (this == &otro) return *this;
    std::unique_ptr<TVectorComandas> sub;
    // The clone is made before anything changes, since `otro` may sit inside this item's own
    // submenu. Replacing `submenu` first would destroy the source while it is still being read.
    if (otro.submenu) sub = std::make_unique<TVectorComandas>(*otro.submenu);
    CopiaCampos(*this, otro);
    submenu = std::move(sub);
    return *this;
}

// Defined outside the class because the unique_ptr needs the complete TVectorComandas to delete
// it, and the class body has only a forward declaration.
TItemComanda::~TItemComanda() = default;

// Label, key, icon and mark play no part, so the searches by item find an entry even after its
// label or key has changed. The argument comparison is case-sensitive.
bool TItemComanda::operator==(const TItemComanda& otro) const {
    return command == otro.command && std::strcmp(param.c_str(), otro.param.c_str()) == 0;
}

DString TItemComanda::Nombre() const {
    if (!name.IsEmpty()) return name;
    DString texto;
    NomComanda(command, texto, nullptr);
    return texto;
}

// The dash is written even without an argument: command 157 with an empty param gives "157-".
DString TItemComanda::GetId2() const {
    DString id;
    id << int(command) << "-" << param.c_str();
    return id;
}

// ---- TVectorComandas: building ----------------------------------------------------------------------

TVectorComandas::TVectorComandas(const char* fichero, int32_t tipo) : nombre(fichero ? fichero : ""), kind(tipo) {}

// The assignment appends to what is there, which yields an exact copy here because a list under
// construction starts empty.
TVectorComandas::TVectorComandas(const TVectorComandas& otro) {
    *this = otro;
}

TVectorComandas& TVectorComandas::operator=(const TVectorComandas& otro) {
    // Appending to `items_` while looping over it would invalidate the loop's iterators, so the
    // source is first duplicated. Assigning a list of two items to itself leaves four.
    if (this == &otro) {
        const TVectorComandas copia(otro);
        return *this = copia;
    }
    nombre = otro.nombre;
    kind = otro.kind;
    version = otro.version;
    for (const auto& item : otro.items_)
        items_.push_back(std::make_unique<TItemComanda>(*item));
    return *this;
}

TVectorComandas::~TVectorComandas() = default;

// Positions outside the list are ignored. The items after the deleted one move down by one, so a
// loop that deletes has to run backwards or search again.
void TVectorComandas::Elimina(int posicion) {
    if (posicion < 0 || posicion >= Count()) return;
    items_.erase(items_.begin() + posicion);
}

// With three items, position 1 inserts before the second, while -1 and 3 both append. The list
// holds pointers, so the returned reference survives later insertions and ends only when the item
// is deleted.
TItemComanda& TVectorComandas::Inserta(std::unique_ptr<TItemComanda> item, int posicion) {
    if (posicion < 0 || posicion >= Count()) {
        items_.push_back(std::move(item));
        return *items_.back();
    }
    return **items_.insert(items_.begin() + posicion, std::move(item));
}

void TVectorComandas::Asigna(const TVectorComandas& otra) {
    // Without this return, Vacia would delete the very items about to be copied.
    if (&otra == this) return;
    Vacia();
    Anyade(otra, nullptr);
}

TItemComanda& TVectorComandas::Anyade_Comanda(int32_t comando, bool marcado, const char* etiqueta, const char* param,
                                              const char* icono, int posicion, bool /*flag*/) {
    // Clearing comes before the insertion so that the new item ends as the only marked one.
    // Inserta and the copying methods skip this step and can bring in further marks.
    if (marcado)
        for (auto& item : items_)
            item->marcado = false;
    auto item = std::make_unique<TItemComanda>(comando);
    item->marcado = marcado;
    if (etiqueta) item->name = etiqueta;
    if (param) item->param = param;
    if (icono) item->icon = icono;
    return Inserta(std::move(item), posicion);
}

TVectorComandas& TVectorComandas::operator<<(int32_t comando) {
    Anyade_Comanda(comando);
    return *this;
}

// The test looks at the command number alone, so an entry with the same command but another
// argument also blocks the addition. Submenus are not searched.
void TVectorComandas::Anyade_Comanda_norep(int32_t comando) {
    if (Busca(comando) < 0) Anyade_Comanda(comando);
}

TItemComanda& TVectorComandas::Anyade_Popup(const char* etiqueta, TVectorComandas* lista, int32_t comando) {
    TItemComanda& item = Anyade_Comanda(comando, false, etiqueta);
    // The item takes ownership, so the caller must not delete the list or give it to a second
    // item. A null list leaves a plain item for which EsSubmenu is false.
    item.submenu.reset(lista);
    return item;
}

TItemComanda& TVectorComandas::Anyade_Popup(const char* etiqueta, const TVectorComandas& lista, int32_t comando) {
    // The copy is complete before the new item is appended, so a list can be added as a submenu of
    // itself and holds its earlier contents.
    return Anyade_Popup(etiqueta, new TVectorComandas(lista), comando);
}

void TVectorComandas::Anyade(const TVectorComandas& lista, bool como_submenu) {
    if (!como_submenu) {
        Anyade(lista, nullptr);
        return;
    }
    Anyade_Popup(lista.nombre.c_str(), lista, -1);
}

void TVectorComandas::Anyade_Vector_Copia(const TVectorComandas& lista) {
    if (&lista == this) {
        const TVectorComandas copia(lista);
        Anyade_Vector_Copia(copia);
        return;
    }
    for (const auto& o : lista.items_) {
        // Default construction followed by assignment leaves `inverse` and `habilitado` at their
        // defaults, so a greyed item arrives enabled. Copy construction would carry both over.
        auto item = std::make_unique<TItemComanda>();
        *item = *o;
        items_.push_back(std::move(item));
    }
}

bool TVectorComandas::Anyade_Cjto_Comandas(const TVectorComandas& lista) {
    bool todas = true;
    for (const auto& o : lista.items_)
        todas &= Busca(o->command) >= 0;
    // An empty group also ends here, as nothing in it is absent.
    if (todas) return false;
    std::vector<int32_t> grupo;
    for (const auto& o : lista.items_)
        grupo.push_back(o->command);
    // With 5 and 7 in the list and a group of 7 and 9, the missing 9 triggers the change: 7 is
    // removed and the list becomes 5, separator, 7, 9. Only the numbers are added again, so
    // labels, arguments and keys of the removed items are not kept.
    for (int32_t c : grupo) {
        const int i = Busca(c);
        if (i >= 0) Elimina(i);
    }
    Anyade_Comanda(COMANDA_SEPARADOR);
    for (int32_t c : grupo)
        Anyade_Comanda(c);
    return true;
}

void TVectorComandas::Anyade_Submenu_Sort(const char* titulo, const std::vector<int>& campos) {
    auto sub = std::make_unique<TVectorComandas>();
    for (int campo : campos) {
        DString nombre_campo;
        Nombre_Campo(TEnumCampo(campo), nombre_campo);
        DString numero;
        numero << campo;
        sub->Anyade_Comanda(COMANDA_ORDENAR_LISTA, false, nombre_campo.c_str(), numero.c_str());
    }
    Anyade_Popup(titulo, sub.release(), -1);
}

// ---- TVectorComandas: searching and editing ---------------------------------------------------------

bool TVectorComandas::Elimina_Comanda(int32_t comando) {
    // Searching from the end removes the last duplicate, whereas Busca returns the first.
    for (int i = Count() - 1; i >= 0; --i) {
        if (items_[size_t(i)]->command != comando) continue;
        Elimina(i);
        return true;
    }
    return false;
}

void TVectorComandas::Elimina_Comanda_Propiedades() {
    for (int32_t c : kComandasPropiedades)
        Elimina_Comanda(c);
}

int TVectorComandas::Busca(int32_t comando) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[size_t(i)]->command == comando) return i;
    return -1;
}

int TVectorComandas::Busca(const TItemComanda& item) const {
    for (int i = 0; i < Count(); ++i)
        if (*items_[size_t(i)] == item) return i;
    return -1;
}

// The returned pointer still belongs to the list or submenu holding the item, and is valid until
// that item is deleted.
TItemComanda* TVectorComandas::BuscaI(const TItemComanda& item) {
    for (auto& o : items_) {
        if (*o == item) return o.get();
        if (o->submenu)
            if (TItemComanda* r = o->submenu->BuscaI(item)) return r;
    }
    return nullptr;
}

// A null argument matches items whose param is empty. A result of 0 can also mean that the item
// exists but has no key.
int32_t TVectorComandas::Busca_Tecla_Comm(int32_t comando, const char* param) const {
    const char* p = param ? param : "";
    for (const auto& o : items_)
        if (o->command == comando && std::strcmp(o->param.c_str(), p) == 0) return o->shortcut;
    return 0;
}

int32_t TVectorComandas::GetComandaDefault() const {
    for (const auto& o : items_)
        if (o->marcado) return o->command;
    return -1;
}

void TVectorComandas::SetComandaDefault(int32_t comando) {
    const int i = Busca(comando);
    // Leaving before the marks are cleared keeps the current default when the command is absent;
    // SetSelectedZoomToTalVez relies on this.
    if (i < 0) return;
    for (auto& o : items_)
        o->marcado = false;
    items_[size_t(i)]->marcado = true;
}

void TVectorComandas::SetSelectedZoomToTalVez() {
    const int32_t actual = GetComandaDefault();
    bool cambia = actual == -1 || actual == kComandaEditarPuntosRuta;
    for (int32_t c : kComandasPropiedades)
        cambia |= actual == c;
    if (!cambia) return;
    // If only COMANDA_MOSTRAR_ELEMENTO is present, it is marked and the second call changes
    // nothing. If neither is present, the old mark stays.
    for (int32_t c : kComandasZoom)
        SetComandaDefault(c);
}

bool TVectorComandas::Verifica_Teclas_Ok(DString& error) const {
    const TItemComanda* mal = nullptr;
    for (const auto& o : items_) {
        // A shortcut of 0x2041 is tested as 0x41 and refused, while 0 (no key) passes. The loop
        // runs to the end, so the error names the last offending item.
        const int32_t k = o->shortcut & ~TItemComanda::kTeclaModificada;
        if ((k >= kTecla0 && k <= kTecla9) || (k >= kTeclaA && k <= kTeclaZ) || (k >= kTeclaNum0 && k <= kTeclaNum9) ||
            k == kTeclaF1)
            mal = o.get();
    }
    if (!mal) return true;
    DString nombre_comanda;
    NomComanda(mal->command, nombre_comanda, nullptr);
    error = kErrorTeclas;
    error << nombre_comanda.c_str();
    return false;
}

bool TVectorComandas::TieneSubItems() const {
    for (const auto& o : items_)
        if (o->submenu) return true;
    return false;
}
