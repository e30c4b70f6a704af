// The context menu of a track: which commands the map viewer, the data tree and the track lists offer
// for it, in which order and in which submenus. Built on the user-interface thread when the menu opens;
// the viewer's command handler carries the commands out.

#include <atomic>
#include <cstring>

#include "base/program_language.h"
#include "model/elements/attachments.h"
#include "model/dataset/commands.h"
#include "tracks/tracks.h"

namespace {

// Flags of the context-menu request.
constexpr int32_t kMenuEnLista = 0x02;     // the menu of a track in a track list
constexpr int32_t kMenuDosEntradas = 0x08; // properties (default) and close
constexpr int32_t kMenuPropsLista = 0x40;  // properties only
constexpr int32_t kMenuSoloCerrar = 0x80;  // close only
constexpr int32_t kMenuConCentrar = 0x200; // properties, show in list, centre
constexpr int32_t kMenuSoloProps = 0x400;  // properties only
constexpr int32_t kMenuConCentro = 0x800;  // the track is centred already: no "show in list"

// The attachment kind whose first file names the single opening entry.
constexpr int kRolAdjuntoAbrir = 5;

// Command numbers of the command table.
enum : int {
    kSeparador = 10,
    kCmdAbrirAdjunto = 150,
    kCmdPropiedadesElemento = 151,
    kCmdBorrarPuntos = 153,
    kCmdCentrar = 157,
    kCmdRenombrar = 598,
    kCmdPropiedadesFichero = 599,
    kCmdCopiar = 750,
    kCmdPropiedades = 751,
    kCmdGuardar = 752,
    kCmdGuardarComo = 753,
    kCmdInvertir = 754,
    kCmdMostrarEnLista = 755,
    kCmdEnLista = 758,
    kCmdPerfil = 760,
    kCmdEstilo = 761,
    kCmdEditar = 762,
    kCmdCopiarLista = 786,
    kCmdCerrar = 853,
    kCmdCortar = 2202,
    kCmdUnir = 2206,
    kCmdDividir = 2207,
    kCmdRecortar = 2208,
    kCmdFiltrar = 2209,
    kCmdTiempos = 2215,
    kCmdAnyadirARuta = 2634,
    kSubmenuArchivo = 3062,
    kSubmenuEdicion = 3065,
};

// The option of the extra menu that asks for the share commands.
constexpr const char* kOpcionCompartir = "+share";

// Set by the track upload code at start; read whenever a menu is built.
std::atomic<TTrack::TComandasCompartir> g_comandas_compartir{nullptr};

// Language texts: {H n} and the DezorOZI section.
constexpr int kTextoArchivo = 2;    // Menu
constexpr int kTextoEdicion = 150;  // Menu
constexpr int kTextoAdjuntos = 137; // DezorOZI

const char* TextoDezor(int n) {
    const char* t = Texto_Idioma_Seccion("DezorOZI", n);
    return t != nullptr ? t : "";
}

// The open-attachment entries of the files of a container.
void MenuAdjuntos(TVectorComandas& comandas, const TContenedor& contenedor) {
    const int n = contenedor.Count();
    if (n == 1) {
        DString etiqueta(TextoDezor(kTextoAdjuntos));
        etiqueta << " " << contenedor.GetFichero(kRolAdjuntoAbrir).nom_fitx_ext();
        comandas.Anyade_Comanda(kCmdAbrirAdjunto, true, etiqueta.c_str());
    } else if (n > 1) {
        TVectorComandas sub(TextoDezor(kTextoAdjuntos));
        for (int i = 0; i < n; ++i) {
            const TStringNomFitx& path = contenedor[i]->Nombre();
            sub.Anyade_Comanda(kCmdAbrirAdjunto, false, path.nom_fitx_ext(), nullptr, path.c_str());
        }
        comandas.Anyade_Popup(TextoDezor(kTextoAdjuntos), sub);
    }
}

} // namespace

bool TTrack::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int indice) {
    const int32_t f = int32_t(flags_menu);
    if (f & kMenuSoloProps) {
        comandas << kCmdPropiedades;
        return true;
    }
    if (f & kMenuSoloCerrar) {
        comandas << kCmdCerrar;
        return true;
    }
    if (f & kMenuDosEntradas) {
        comandas.Anyade_Comanda(kCmdPropiedades, true);
        comandas << kCmdCerrar;
        return true;
    }
    if (f & kMenuPropsLista) {
        comandas << kCmdPropiedades;
        return true;
    }
    if (f & kMenuConCentrar) {
        comandas << kCmdPropiedadesElemento << kCmdMostrarEnLista << kCmdCentrar;
        return true;
    }
    const bool en_lista = (f & kMenuEnLista) != 0;
    const bool centrado = (f & kMenuConCentro) != 0;
    const bool editable = Editable();
    const bool sin_guardar = SaveProhibido();
    const bool solo_lectura = TieneFlag(kFlagSoloLectura);
    const bool grabando = EsTrackLog();
    // The entries the track's command states cover appear exactly when those states enable them.
    auto habilitado = [this](int comando) {
        TItemComanda item;
        item.comando = comando;
        int tipo = 0;
        int valor = 0;
        bool visible = true;
        bool si = false;
        return Obten_Estado_Boton(item, tipo, valor, visible, si) && si;
    };

    if (en_lista || centrado) comandas << kCmdCentrar << kSeparador;
    TVectorComandas archivo(IdiomaGPS().menu[kTextoArchivo].c_str());
    if (habilitado(kCmdCopiar))
        archivo << kCmdCopiar;
    else
        Anyade_Submenu_SubItem_Conjunto(comandas);
    if (editable && !sin_guardar) archivo << kCmdRenombrar;
    if (en_lista && habilitado(kCmdCopiarLista)) archivo << kCmdCopiarLista;
    const bool guardable = habilitado(kCmdGuardar);
    if (guardable) archivo << kCmdGuardar;
    if (habilitado(kCmdGuardarComo) && !grabando) archivo << kCmdGuardarComo;
    if (guardable) archivo << kCmdPropiedadesFichero;
    if (!archivo.Vacio()) comandas.Anyade_Popup(IdiomaGPS().menu[kTextoArchivo].c_str(), archivo, kSubmenuArchivo);
    comandas << kSeparador;
    comandas.Anyade_Comanda(kCmdPropiedades, true);
    comandas << kSeparador;

    // The files attached to the point under the pointer: its mark's, else its segment's.
    if (const TPuntVol* p = Punto(indice)) {
        const TContenedor* contenedor = p->Contenedor_Baliza();
        if (p->baliza == nullptr) {
            const TPuntVol* inicio = Punto(Inicio_Tramo(indice));
            contenedor = inicio != nullptr && inicio->tramo ? inicio->tramo->contenedor.get() : nullptr;
        }
        if (contenedor != nullptr) MenuAdjuntos(comandas, *contenedor);
    }
    comandas << kSeparador;

    if (!solo_lectura) {
        TVectorComandas edicion(IdiomaGPS().menu[kTextoEdicion].c_str());
        if (!en_lista) edicion << kCmdCopiarLista;
        edicion << kCmdCortar << kCmdUnir << kCmdDividir << kCmdRecortar << kCmdFiltrar << kCmdInvertir << kCmdTiempos
                << kCmdBorrarPuntos;
        comandas.Anyade_Popup(IdiomaGPS().menu[kTextoEdicion].c_str(), edicion, kSubmenuEdicion);
        comandas << kSeparador;
    }
    if (habilitado(kCmdEditar)) comandas << kCmdEditar;
    if (!en_lista) comandas << kCmdPerfil;
    comandas << kSeparador;
    Menu_Track(comandas, f);
    if (!centrado) comandas << kCmdMostrarEnLista;
    if (!en_lista) {
        Menu_Colorear(comandas);
        comandas << kCmdEstilo;
    } else {
        comandas << kCmdEnLista;
    }
    comandas << kSeparador;
    if (!sin_guardar) Anyade_Comandas_Compartir(comandas, comandas, true);
    comandas << kSeparador;
    if (en_lista) {
        Menu_Ordenar(comandas);
        comandas << kCmdAnyadirARuta;
    }
    if (!grabando) comandas << kCmdCerrar;
    return true;
}

bool TTrack::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const {
    if (opciones == nullptr || std::strstr(opciones, kOpcionCompartir) == nullptr)
        return TTrackRutaBase::SetMenuRaro(comandas, menu, opciones, flag);
    const int antes = comandas.Count();
    Anyade_Comandas_Compartir(comandas, comandas, true);
    return comandas.Count() > antes;
}

void TTrack::SetComandasCompartir(TComandasCompartir funcion) {
    g_comandas_compartir.store(funcion);
}

TTrack::TComandasCompartir TTrack::ComandasCompartir() {
    return g_comandas_compartir.load();
}

bool TTrack::Anyade_Comandas_Compartir(TVectorComandas& principal, TVectorComandas& segunda, bool submenu) const {
    const TComandasCompartir funcion = g_comandas_compartir.load();
    return funcion != nullptr && funcion(*this, principal, segunda, submenu);
}
