// The route's context menu, its icon in the data tree and the node of its points' common fields. The
// viewer and the data tree ask them on the user-interface thread.
#include "base/program_language.h"
#include "model/dataset/commands.h"
#include "model/elements/element_lifetime.h"
#include "tracks/route.h"

namespace {

// Flags of the menu request.
constexpr int32_t kMenuCompleto = 0x02;   // the full menu of the map view
constexpr int32_t kMenuFichero = 0x08;    // the short entry of a route file
constexpr int32_t kMenuCorto = 0x40;      // the short menu of lists
constexpr int32_t kMenuSinNada = 0x80;    // navigation and centring only
constexpr int32_t kMenuSoloProps = 0x400; // properties only

// Command numbers of the command table.
enum : int {
    kSeparador = 10,
    kCmdPropiedades = 151,
    kCmdCentrar = 157,
    kCmdCerrarLista = 408,
    kCmdEnviarCorreo = 580,
    kCmdRenombrar = 598,
    kCmdPropiedadesFichero = 599,
    kCmdAbrirRutas = 803,
    kCmdEditarPuntos = 850,
    kCmdPropiedadesRuta = 851,
    kCmdCerrarRuta = 852,
    kCmdNavegar = 853,
    kCmdInvertir = 854,
    kCmdInsertarPunto = 856,
    kCmdGuardarRuta = 860,
    kCmdSeleccionarPunto = 861,
    kCmdPerfil = 865,
    kCmdGuardarComo = 866,
    kCmdRutaDelElemento = 870,
    kCmdEnviar = 2619,
    kSubmenuEdicion = 3065,
};

// Titles of the submenus, {H n}.
constexpr int kTextoEnviar = 96;
constexpr int kTextoAmigos = 855;
constexpr int kTextoEdicion = 150;

// The icon of routes in the data tree.
constexpr int kIconoRuta = 5;

} // namespace

bool TRuta::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int /*n*/) {
    const int32_t f = int32_t(flags_menu);
    const bool completo = (f & kMenuCompleto) != 0;
    if (f & kMenuSoloProps) {
        comandas << kCmdPropiedades;
        return true;
    }
    if (f & kMenuSinNada) {
        comandas << kCmdNavegar << kCmdCentrar;
        return true;
    }
    if (f & kMenuFichero) {
        comandas.Anyade_Comanda(kCmdPropiedadesRuta, completo);
        comandas << kCmdNavegar;
        return true;
    }
    if (f & kMenuCorto) {
        comandas << kCmdAbrirRutas << kCmdCerrarLista << kCmdCentrar;
        return true;
    }
    const bool editable = Editable();
    if (completo) comandas << kCmdCentrar << kSeparador;
    comandas.Anyade_Comanda(kCmdPropiedadesRuta, completo);
    if (editable) comandas << kCmdGuardarRuta;
    comandas << kCmdGuardarComo;
    if (editable)
        comandas << kCmdCerrarRuta;
    else
        Anyade_Submenu_SubItem_Conjunto(comandas);
    comandas << kCmdPropiedadesFichero;
    if (editable) comandas << kCmdRenombrar;
    comandas << kSeparador << kCmdPerfil << kSeparador << kCmdRutaDelElemento;
    // Point editing: not in the map view's full menu, and never for a route computed over the roads, whose
    // points the routing placed.
    if (!completo && !TieneFlag(kFlagSoloLectura) && !Tiene_Tramos_OnRoad())
        comandas.Anyade_Comanda(kCmdEditarPuntos, true);
    comandas << kSeparador;
    const char* titulo_enviar = IdiomaGPS().menu[kTextoEnviar].c_str();
    const char* titulo_amigos = IdiomaGPS().menu[kTextoAmigos].c_str();
    TVectorComandas enviar(titulo_enviar);
    enviar << kCmdEnviar << kCmdEnviarCorreo;
    TVectorComandas amigos(titulo_amigos);
    AddSentToFriends(enviar, amigos);
    comandas.Anyade_Popup(titulo_enviar, enviar);
    comandas.Anyade_Popup(titulo_amigos, amigos);
    const char* titulo_edicion = IdiomaGPS().menu[kTextoEdicion].c_str();
    TVectorComandas edicion(titulo_edicion);
    edicion << kCmdInvertir << kCmdSeleccionarPunto << kCmdInsertarPunto;
    comandas.Anyade_Popup(titulo_edicion, edicion, kSubmenuEdicion);
    if (completo) comandas << kCmdCerrarLista;
    comandas << kSeparador << kCmdNavegar;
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
