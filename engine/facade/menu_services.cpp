// The engine interface's menu services: the reset of the command lists, the tools of an element, the
// context menus of elements, the map and data fields (see engine_interface.h).
#include <string>

#include "base/dstring.h"
#include "facade/command_lists.h"
#include "facade/engine_interface.h"
#include "model/commands/commands.h"
#include "model/fields/field_catalogue.h"
#include "tracks/route.h"

namespace {

// The kinds of tools-list items: plain tools, context tools (flag bit 31), kind 2 (flag bit 30).
constexpr int kToolsNormal = 0;
constexpr int kToolsContexto = 1;
constexpr int kToolsTipo2 = 2;

// Tells whether an item's group suits the requested flags. Flags with both bits set accept groups
// 1 and 2 but not 0; flags with neither accept only group 0.
bool TipoEncaja(int tipo, uint32_t flags) {
    const bool contexto = (flags & TOrvandalEngineInterface::kBitToolsContexto) != 0;
    const bool tipo2 = (flags & TOrvandalEngineInterface::kBitToolsTipo2) != 0;
    switch (tipo) {
    case kToolsContexto:
        return contexto;
    case kToolsTipo2:
        return tipo2;
    case kToolsNormal:
        return !contexto && !tipo2;
    default:
        // An unknown group in a list item matches no request, so the item is skipped.
        return false;
    }
}

DString NombreDe(TElementoGPS* elemento) {
    DString nombre;
    if (elemento) elemento->Nom__Elemento(nombre);
    return nombre;
}

} // namespace

// The tools list is not among those reset. Each list is tested and loaded on its own, and the
// error text is not passed on.
void TOrvandalEngineInterface::ResetMenus() {
    DString error;
    for (TVectorComandas* lista : {ComandasToolBar(), ComandasMenuPrincipal(), ComandasTeclas()})
        if (lista) lista->LoadDefault(error);
}

// Works in two ways: with a null lista it only answers whether a matching item has entries;
// otherwise it appends the entries of every matching item to lista and titles it after the
// element.
bool TOrvandalEngineInterface::GetTools(TVectorComandas* lista, TElementoGPS* elemento, EFlagsTools flags) {
    const int tipo = elemento ? int(elemento->Tipo_Obj()) : -1;
    // A route with on-road legs has no tools, so GetContextMenu falls back to the map menu for it.
    // The cast of a null element is null and passes on.
    if (auto* ruta = dynamic_cast<TRuta*>(elemento); ruta && ruta->Tiene_Tramos_OnRoad()) return false;
    TVectorComandas* tools = ComandasTools();
    if (tools == nullptr) return false;
    const uint32_t bits = uint32_t(flags);
    DString formato;
    for (int i = 0; i < tools->Count(); ++i) {
        const TItemComanda& item = (*tools)[i];
        // An item's command is read either as an element type, when below kMaxTipoTools, or as a
        // mask of flag bits. For type 5 and only bit 31 requested, command 5 matches by type,
        // since 5 shares no bit with the mask.
        const bool por_tipo = item.command == tipo && item.command < kMaxTipoTools;
        const bool por_bits = (uint32_t(item.command) & bits) != 0;
        if (!(por_tipo || por_bits) || !TipoEncaja(item.toolgroup, bits)) continue;
        const bool con_comandas = item.submenu && item.submenu->Count() > 0;
        if (lista == nullptr) {
            // One non-empty submenu settles the question, so the search stops here.
            if (con_comandas) return true;
            continue;
        }
        // The first matching item with a non-empty name supplies the title; names of later matches
        // are ignored.
        if (formato.IsEmpty()) formato = item.name;
        if (item.submenu) lista->Anyade(*item.submenu, elemento);
    }
    if (lista == nullptr) return false;
    if (elemento) {
        // The label comes from a file the user may edit: its "%s" is replaced here, never read as a format.
        std::string titulo = formato.c_str();
        const size_t marca = titulo.find("%s");
        // Replaces only the first marker, two characters long: "Tools of %s" with "Home" becomes
        // "Tools of Home". A label without it is used unchanged.
        if (marca != std::string::npos) titulo.replace(marca, 2, NombreDe(elemento).c_str());
        lista->nombre = titulo.c_str();
    }
    // Counts the whole list, including entries it held on entry.
    return lista->Count() > 0;
}

bool TOrvandalEngineInterface::GetContextMenu(TVectorComandas& lista, EFlagsContextMenuElemGPS flags,
                                              TElementoGPS* elemento) {
    const bool sin_tools = elemento && int(elemento->Tipo_Obj()) == kTipoSinTools;
    // The order matters: GetTools is not called for kTipoSinTools, and the map menu is built only
    // when no tools came out.
    if (sin_tools || !GetTools(&lista, elemento, EFlagsTools(kBitToolsContexto)))
        GetContextMenuMapa(lista, flags, elemento);
    // True even when there is no viewer and the list stayed empty.
    return true;
}

void TOrvandalEngineInterface::GetContextMenuMapa(TVectorComandas& lista, EFlagsContextMenuElemGPS flags,
                                                  TElementoGPS* elemento) {
    if (!visor_) return;
    visor_->BuildPopupMenu(lista, int(flags), elemento);
    // Set after the menu is built, so the element's name replaces any title the viewer gave the
    // list.
    if (elemento) lista.nombre = NombreDe(elemento).c_str();
}

void TOrvandalEngineInterface::GetContextMenuPolivData(TVectorComandas& lista, TEnumCampo campo) {
    if (!visor_) return;
    visor_->Menu_Contexto_Campo(lista, campo);
    DString nombre;
    Nombre_Campo(campo, nombre);
    lista.nombre = nombre.c_str();
}
