// The route's context menu, its icon in the data tree and the node of its points' common fields. The
// viewer and the data tree ask them on the user-interface thread.
#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/system_numbers.h"
#include "tracks/route.h"

namespace {

// Titles of the submenus, {H n}.
constexpr int kTextoEnviar = 96;
constexpr int kTextoAmigos = 855;
constexpr int kTextoEdicion = 150;

// The icon of routes in the data tree.
constexpr int kIconoRuta = 5;

} // namespace

bool TRuta::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int /*n*/) {
    const int32_t f = int32_t(flags_menu);
    const bool completo = (f & MENU_EN_LISTA) != 0;
    if (f & MENU_SOLO_PROPIEDADES) {
        comandas << COMANDA_PROPIEDADES;
        return true;
    }
    if (f & MENU_MINIMO) {
        comandas << COMANDA_NAVEGAR_RUTA << COMANDA_CENTRAR;
        return true;
    }
    if (f & MENU_FICHERO) {
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES_RUTA, completo);
        comandas << COMANDA_NAVEGAR_RUTA;
        return true;
    }
    if (f & MENU_REDUCIDO) {
        comandas << COMANDA_ABRIR_RUTAS << COMANDA_BALIZA_POR_DIRECCION << COMANDA_CENTRAR;
        return true;
    }
    const bool editable = Editable();
    if (completo) comandas << COMANDA_CENTRAR << COMANDA_SEPARADOR;
    comandas.Anyade_Comanda(COMANDA_PROPIEDADES_RUTA, completo);
    if (editable) comandas << COMANDA_GUARDAR_RUTA;
    comandas << COMANDA_GUARDAR_RUTA_COMO;
    if (editable)
        comandas << COMANDA_CERRAR_RUTA;
    else
        Anyade_Submenu_SubItem_Conjunto(comandas);
    comandas << COMANDA_RENOMBRAR;
    if (editable) comandas << COMANDA_BORRAR_FICHERO;
    comandas << COMANDA_SEPARADOR << COMANDA_PERFIL_RUTA << COMANDA_SEPARADOR << COMANDA_RUTA_DEL_ELEMENTO;
    // Point editing: not in the map view's full menu, and never for a route computed over the roads, whose
    // points the routing placed.
    if (!completo && !TieneFlag(kFlagSoloLectura) && !Tiene_Tramos_OnRoad())
        comandas.Anyade_Comanda(COMANDA_EDITAR_PUNTOS_RUTA, true);
    comandas << COMANDA_SEPARADOR;
    const char* titulo_enviar = IdiomaGPS().menu[kTextoEnviar].c_str();
    const char* titulo_amigos = IdiomaGPS().menu[kTextoAmigos].c_str();
    TVectorComandas enviar(titulo_enviar);
    enviar << COMANDA_SUBIR_A_NUBE << COMANDA_ENVIAR_CORREO;
    TVectorComandas amigos(titulo_amigos);
    AddSentToFriends(enviar, amigos);
    comandas.Anyade_Popup(titulo_enviar, enviar);
    comandas.Anyade_Popup(titulo_amigos, amigos);
    const char* titulo_edicion = IdiomaGPS().menu[kTextoEdicion].c_str();
    TVectorComandas edicion(titulo_edicion);
    edicion << COMANDA_INVERTIR_RUTA << COMANDA_SELECCIONAR_PUNTO_RUTA << COMANDA_INSERTAR_PUNTO_RUTA;
    comandas.Anyade_Popup(titulo_edicion, edicion, COMANDA_SUBMENU_EDICION);
    if (completo) comandas << COMANDA_BALIZA_POR_DIRECCION;
    comandas << COMANDA_SEPARADOR << COMANDA_NAVEGAR_RUTA;
    return true;
}

int TRuta::PuedeCopiarCortarPegarBorrar(int peticion, int /*opcion*/) {
    constexpr uint8_t kFlagSinCopia = 0x80;
    constexpr int kPeticionCortar = 2;
    if (TieneFlag(kFlagSinCopia)) return 0;
    if (!Editable()) return 1;
    return peticion == kPeticionCortar ? kPeticionCortar : 0;
}

TDibIG* TRuta::GetIcon(int& indice, TStringNomFitx& fichero) {
    indice = kIconoRuta;
    fichero.Vacia();
    return nullptr;
}

TElementoGPS* TRuta::Retorna_Val_Campo_Elemento(TEnumCampo campo) {
    // The route owns its point list, so the sub-fields are its own.
    TCampos campos;
    if (!AnyadeSubCampos(campos, campo)) return nullptr;
    TElementoSubCampos* nodo = TElementoSubCampos::Muestra(this, campo);
    nodo->campos = campos;
    return nodo;
}
