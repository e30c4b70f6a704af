// The context menu of a track: which commands the map viewer, the data tree and the track lists offer
// for it, in which order and in which submenus. Built on the user-interface thread when the menu opens;
// the viewer's command handler carries the commands out.

#include <atomic>
#include <cstring>

#include "base/program_language.h"
#include "model/elements/attachments.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"
#include "tracks/tracks.h"

namespace {

// The attachment kind whose first file names the single opening entry.
constexpr int kRolAdjuntoAbrir = 5;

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
        comandas.Anyade_Comanda(COMANDA_ABRIR_ADJUNTO, true, etiqueta.c_str());
    } else if (n > 1) {
        TVectorComandas sub(TextoDezor(kTextoAdjuntos));
        for (int i = 0; i < n; ++i) {
            const TStringNomFitx& path = contenedor[i]->Nombre();
            sub.Anyade_Comanda(COMANDA_ABRIR_ADJUNTO, false, path.nom_fitx_ext(), path.c_str());
        }
        comandas.Anyade_Popup(TextoDezor(kTextoAdjuntos), sub);
    }
}

} // namespace

bool TTrack::SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags_menu, int indice) {
    const int32_t f = int32_t(flags_menu);
    if (f & MENU_SOLO_PROPIEDADES) {
        comandas << COMANDA_PROPIEDADES_TRACK;
        return true;
    }
    if (f & MENU_MINIMO) {
        comandas << COMANDA_NAVEGAR_RUTA;
        return true;
    }
    if (f & MENU_FICHERO) {
        comandas.Anyade_Comanda(COMANDA_PROPIEDADES_TRACK, true);
        comandas << COMANDA_NAVEGAR_RUTA;
        return true;
    }
    if (f & MENU_REDUCIDO) {
        comandas << COMANDA_PROPIEDADES_TRACK;
        return true;
    }
    if (f & MENU_PROPIEDADES_CENTRAR) {
        comandas << COMANDA_PROPIEDADES << COMANDA_MOSTRAR_EN_LISTA << COMANDA_CENTRAR;
        return true;
    }
    const bool en_lista = (f & MENU_EN_LISTA) != 0;
    const bool centrado = (f & MENU_CENTRADO) != 0;
    const bool editable = Editable();
    const bool sin_guardar = SaveProhibido();
    const bool solo_lectura = TieneFlag(kFlagSoloLectura);
    const bool grabando = EsTrackLog();
    // The entries the track's command states cover appear exactly when those states enable them.
    auto habilitado = [this](int comando) {
        TItemComanda item;
        item.command = comando;
        int tipo = 0;
        int valor = 0;
        bool visible = true;
        bool si = false;
        return Obten_Estado_Boton(item, tipo, valor, visible, si) && si;
    };

    if (en_lista || centrado) comandas << COMANDA_CENTRAR << COMANDA_SEPARADOR;
    TVectorComandas archivo(IdiomaGPS().menu[kTextoArchivo].c_str());
    if (habilitado(COMANDA_CERRAR_TRACK))
        archivo << COMANDA_CERRAR_TRACK;
    else
        Anyade_Submenu_SubItem_Conjunto(comandas);
    if (editable && !sin_guardar) archivo << COMANDA_BORRAR_FICHERO;
    if (en_lista && habilitado(COMANDA_CERRAR_OTROS_TRACKS)) archivo << COMANDA_CERRAR_OTROS_TRACKS;
    const bool guardable = habilitado(COMANDA_GUARDAR_TRACK);
    if (guardable) archivo << COMANDA_GUARDAR_TRACK;
    if (habilitado(COMANDA_GUARDAR_TRACK_COMO) && !grabando) archivo << COMANDA_GUARDAR_TRACK_COMO;
    if (guardable) archivo << COMANDA_RENOMBRAR;
    if (!archivo.Vacio())
        comandas.Anyade_Popup(IdiomaGPS().menu[kTextoArchivo].c_str(), archivo, COMANDA_SUBMENU_ARCHIVO);
    comandas << COMANDA_SEPARADOR;
    comandas.Anyade_Comanda(COMANDA_PROPIEDADES_TRACK, true);
    comandas << COMANDA_SEPARADOR;

    // The files attached to the point under the pointer: its mark's, else its segment's.
    if (const TPuntVol* p = Punto(indice)) {
        const TContenedor* contenedor = p->Contenedor_Baliza();
        if (p->baliza == nullptr) {
            const TPuntVol* inicio = Punto(Inicio_Tramo(indice));
            contenedor = inicio != nullptr && inicio->tramo ? inicio->tramo->contenedor.get() : nullptr;
        }
        if (contenedor != nullptr) MenuAdjuntos(comandas, *contenedor);
    }
    comandas << COMANDA_SEPARADOR;

    if (!solo_lectura) {
        TVectorComandas edicion(IdiomaGPS().menu[kTextoEdicion].c_str());
        if (!en_lista) edicion << COMANDA_CERRAR_OTROS_TRACKS;
        edicion << COMANDA_RELLENAR_ALTITUDES << COMANDA_RECORTAR_EXTREMOS << COMANDA_REDUCIR_PUNTOS
                << COMANDA_DAR_TIEMPOS << COMANDA_LIMPIAR_TRACK << COMANDA_TRACK_A_RUTA << COMANDA_INVERTIR_TRACK
                << COMANDA_CACHE_TESELAS_TRACK;
        comandas.Anyade_Popup(IdiomaGPS().menu[kTextoEdicion].c_str(), edicion, COMANDA_SUBMENU_EDICION);
        comandas << COMANDA_SEPARADOR;
    }
    if (habilitado(COMANDA_EDITAR_TRACK)) comandas << COMANDA_EDITAR_TRACK;
    if (!en_lista) comandas << COMANDA_PERFIL_TRACK;
    comandas << COMANDA_SEPARADOR;
    Menu_Track(comandas, f);
    if (!centrado) comandas << COMANDA_MOSTRAR_EN_LISTA;
    if (!en_lista) {
        Menu_Colorear(comandas);
        comandas << COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO;
    } else {
        comandas << COMANDA_REPRODUCIR_TRACK;
    }
    comandas << COMANDA_SEPARADOR;
    if (!sin_guardar) Anyade_Comandas_Compartir(comandas, comandas, true);
    comandas << COMANDA_SEPARADOR;
    if (en_lista) {
        Menu_Ordenar(comandas);
        comandas << COMANDA_TEXTO_ELEMENTO;
    }
    if (!grabando) comandas << COMANDA_NAVEGAR_RUTA;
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
