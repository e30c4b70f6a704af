// The four global command lists (command_lists.h).
#include "facade/command_lists.h"

#include <memory>
#include <vector>

#include "model/commands/commands.h"

namespace {

struct TListaGlobal {
    const char* fichero;
    std::unique_ptr<TVectorComandas> lista;
};

// The position is the key: the accessors below index this table by number, and
// Crea_Listas_Comandas fills it in the same order, so moving an entry changes which list an
// accessor returns.
TListaGlobal g_listas[] = {
    {"SvMenuMAIN.qxml", nullptr}, {"SvMenuTOOLBAR.qxml", nullptr}, {"SvKeys.qxml", nullptr}, {"SvTools.qxml", nullptr}};

// Main lists replaced by a re-read, kept while open menus may still hold their entries.
std::vector<std::unique_ptr<TVectorComandas>> g_retiradas;

} // namespace

TVectorComandas* ComandasMenuPrincipal() {
    return g_listas[0].lista.get();
}
TVectorComandas* ComandasToolBar() {
    return g_listas[1].lista.get();
}
TVectorComandas* ComandasTeclas() {
    return g_listas[2].lista.get();
}
TVectorComandas* ComandasTools() {
    return g_listas[3].lista.get();
}

void Crea_Listas_Comandas() {
    for (TListaGlobal& g : g_listas)
        if (!g.lista) g.lista = std::make_unique<TVectorComandas>(g.fichero, TVectorComandas::kVersionado);
}

void Borra_Listas_Comandas() {
    for (TListaGlobal& g : g_listas)
        g.lista.reset();
    g_retiradas.clear();
}

// The new list is read completely before any global changes, so a failed read destroys only the
// new list and pointers already handed out stay good.
bool Relee_Menu_Principal() {
    TListaGlobal& g = g_listas[0];
    const int32_t tipo = g.lista ? g.lista->kind : TVectorComandas::kVersionado;
    auto nueva = std::make_unique<TVectorComandas>(g.fichero, tipo);
    if (!nueva->Lee()) return false;
    // The old list must be moved out before the assignment below, which would otherwise delete it
    // under the menus that still use its entries.
    if (g.lista) g_retiradas.push_back(std::move(g.lista));
    g.lista = std::move(nueva);
    return true;
}

void Libera_Menus_Retirados() {
    g_retiradas.clear();
}
