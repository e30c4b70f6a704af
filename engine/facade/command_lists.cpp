// The four global command lists (command_lists.h).
#include "facade/command_lists.h"

#include <memory>

#include "model/dataset/commands.h"

namespace {

struct TListaGlobal {
    const char* fichero;
    std::unique_ptr<TVectorComandas> lista;
};

TListaGlobal g_listas[] = {
    {"SvMenuMAIN.qxml", nullptr}, {"SvMenuTOOLBAR.qxml", nullptr}, {"SvKeys.qxml", nullptr}, {"SvTools.qxml", nullptr}};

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
}
