// Command lists built by the elements' context menus (see commands.h).
#include "model/dataset/commands.h"

TItemComanda::TItemComanda(const TItemComanda& otro)
    : comando(otro.comando), marcado(otro.marcado), etiqueta(otro.etiqueta), texto(otro.texto), datos(otro.datos),
      numero(otro.numero), flag(otro.flag),
      submenu(otro.submenu ? std::make_unique<TVectorComandas>(*otro.submenu) : nullptr) {}

TItemComanda& TItemComanda::operator=(const TItemComanda& otro) {
    if (this != &otro) {
        // The full copy comes first, so the source may lie inside this item's own submenu, and a
        // failed allocation leaves the item unchanged.
        TItemComanda copia(otro);
        comando = copia.comando;
        marcado = copia.marcado;
        etiqueta = std::move(copia.etiqueta);
        texto = std::move(copia.texto);
        datos = std::move(copia.datos);
        numero = copia.numero;
        flag = copia.flag;
        submenu = std::move(copia.submenu);
    }
    return *this;
}

TItemComanda::~TItemComanda() = default;

TVectorComandas::TVectorComandas(std::string nombre, int tipo) : nombre_(std::move(nombre)), tipo_(tipo) {}

TItemComanda& TVectorComandas::Anyade_Comanda(int comando, bool marcado, const char* etiqueta, const char* texto,
                                              const char* datos, int numero, int flag) {
    if (marcado)
        for (TItemComanda& item : items_)
            item.marcado = false;
    TItemComanda item;
    item.comando = comando;
    item.marcado = marcado;
    if (etiqueta) item.etiqueta = etiqueta;
    if (texto) item.texto = texto;
    if (datos) item.datos = datos;
    item.numero = numero;
    item.flag = flag;
    items_.push_back(std::move(item));
    // Items are stored by value, so the next append may move them; use the returned reference
    // before adding anything else.
    return items_.back();
}

TItemComanda& TVectorComandas::Anyade_Popup(const char* etiqueta, const TVectorComandas& sublista, int comando) {
    TItemComanda item;
    item.comando = comando;
    if (etiqueta) item.etiqueta = etiqueta;
    // Copied before the append, so a list can be nested in itself.
    item.submenu = std::make_unique<TVectorComandas>(sublista);
    items_.push_back(std::move(item));
    return items_.back();
}

void TVectorComandas::Anyade(const TVectorComandas& lista, int flag) {
    // Appending while looping over the same vector would invalidate the iterators, so a list added
    // to itself goes through a copy and doubles.
    if (&lista == this) {
        const TVectorComandas copia(lista);
        Anyade(copia, flag);
        return;
    }
    for (const TItemComanda& item : lista.items_) {
        items_.push_back(item);
        // Bits are combined, not summed: an item flag of 0x1 with 0x1000 becomes 0x1001.
        items_.back().flag |= flag;
    }
}

void TVectorComandas::Anyade_Submenu_Sort(const char* titulo, const std::vector<int>& campos) {
    TVectorComandas sub(titulo ? titulo : "");
    // The field number travels in `numero`, with command 0 and no texts.
    for (int campo : campos)
        sub.Anyade_Comanda(0, false, nullptr, nullptr, nullptr, campo);
    // The flag is set at once through the returned reference, while it is still valid. A null
    // title leaves the label empty.
    Anyade_Popup(titulo, sub).flag = kFlagOrdenar;
}

TVectorComandas& TVectorComandas::operator<<(int comando) {
    Anyade_Comanda(comando);
    return *this;
}
