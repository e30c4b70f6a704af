// The common viewer's small questions, the closing of elements and the popup menus of the map and its
// elements (viewer.h). User-interface thread; ShowError and its deferred form are in viewer.cpp.
#include <cstring>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/camera_flight.h"
#include "viewer/data_tree.h"
#include "viewer/viewer.h"

namespace {

// Language texts of section E: {E1} the caption, {E14} replace the file?, {E52} save the file?, {E8}
// its second sentence, {E317} restart the program; {H1155} the file is saved first.
constexpr int kTextoTitulo = 1;
constexpr int kTextoSobrescribir = 14;
constexpr int kTextoGuardarAlCerrar = 52;
constexpr int kTextoGuardarAlCerrar2 = 8;
constexpr int kTextoReinicio = 317;
// Indexes the menu table of IdiomaGPS(), unlike the other text numbers here, which index its gps
// table.
constexpr int kTextoGuardandoPrimero = 1155;
// The trip-log entries of SetMenuRaro: the option that asks for them, the label of "resume".
constexpr const char* kOpcionTripLog = "+triplog";
// The popup menu's submenu label: the window texts' "More".
constexpr const char* kTextoSubmenuPopup = "{B29}";
constexpr const char* kTextoReanudar = "RESUME";

// The format's first "%s" replaced by the name.
std::string ConNombre(const char* formato, const char* nombre) {
    // The name is spliced in as plain text and never used as a format, so a "%" inside it does no
    // harm. "Replace %s?" with "a.trk" gives "Replace a.trk?"; a text without "%s" comes back
    // unchanged, without the name. Null arguments count as empty strings.
    std::string t(formato ? formato : "");
    const size_t at = t.find("%s");
    if (at != std::string::npos) t.replace(at, 2, nombre ? nombre : "");
    return t;
}

// Types that get the viewer's own map entries in BuildPopupMenu; an element of another type gets
// only the entries it adds itself.
bool ConMenuEdicion(TTipoObjetoGPS tipo) {
    return tipo == OBJ_BALIZA || tipo == OBJ_TRACK || tipo == OBJ_RUTA || tipo == OBJ_MAPA || tipo == OBJ_RELIEVE;
}

} // namespace

// Only shows the notice and restarts nothing; without a data set it does nothing.
void TVisor_Orvandal_Comun::Aviso_Reinicio_Programa() {
    if (Datos())
        Datos()->MessageBox(IdiomaGPS().gps[kTextoReinicio].c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(),
                            MENSAJE_MODAL_SISTEMA);
}

// True means the caller may write to the name. A null or empty name is refused, and so is a name
// already taken when there is no data set to ask the question through.
bool TVisor_Orvandal_Comun::Confirma_Sobrescribir(const char* fichero) {
    if (!fichero || !*fichero) return false;
    TElementoGPS* usado = Datos() ? Datos()->Busca_Por_Fichero(TStringNomFitx(fichero)) : nullptr;
    // A name is free only if no loaded element uses it and no file exists on disk. A loaded
    // element is enough to cause the question, even when its file is gone.
    if (!usado && !TFitxUtils::Existe_Fichero(TStringNomFitx(fichero))) return true;
    if (!Datos()) return false;
    const std::string texto = ConNombre(IdiomaGPS().gps[kTextoSobrescribir].c_str(), fichero);
    if (Datos()->MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(), MENSAJE_SI_NO) != RESPUESTA_SI)
        return false;
    // The loaded element that used this file leaves the data set before the caller writes, so it
    // doesn't stay loaded beside the new content. Its unsaved changes are not asked about here.
    if (usado) Elimina_Objeto(usado, nullptr, false);
    return true;
}

// True means the element needs no further saving. The user is told about the save but cannot
// decline it, and the result of the save is passed back.
bool TVisor_Orvandal_Comun::Asegura_Guardado(TElementoGPS* elemento) {
    if (!elemento) return false;
    if (elemento->SavedOk()) return true;
    if (!Datos()) return false;
    Datos()->MessageBox(IdiomaGPS().menu[kTextoGuardandoPrimero].c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(),
                        MENSAJE_INFORMACION);
    // An empty element counts as saved without any write, though the message has already been
    // shown.
    if (elemento->Es_Vacio()) return true;
    TVectorElementosGPS lista(1, 1, false);
    lista.Inserta(elemento);
    return Datos()->Guarda_Elementos(lista, true);
}

void TVisor_Orvandal_Comun::Pregunta_Guardar_Al_Cerrar(TElementoGPS* elemento) {
    if (!elemento) return;
    std::string texto = ConNombre(IdiomaGPS().gps[kTextoGuardarAlCerrar].c_str(), elemento->Nombre().c_str());
    texto += " ";
    texto += IdiomaGPS().gps[kTextoGuardarAlCerrar2].c_str();
    // The request is recorded before the box opens, because the answer may come later and must
    // then find which element it belongs to.
    SetPeticionPendiente(kPeticionGuardarCerrar, elemento);
    if (!Datos()) return;
    const int boton = Datos()->MessageBox(texto.c_str(), IdiomaGPS().gps[kTextoTitulo].c_str(),
                                          MENSAJE_PREGUNTA_SI_NO_CANCELAR_SISTEMA);
    // The system's box answers at once; the program's page answers later through EndMessageBox.
    if (PeticionPendiente() == kPeticionGuardarCerrar && ElementoPeticion() == elemento &&
        (boton == RESPUESTA_SI || boton == RESPUESTA_NO || boton == RESPUESTA_CANCELAR))
        Respuesta_MessageBox_Comun(boton);
}

// Returns 1 when the element was closed during this call without a question. 0 covers null, a
// failed save and the question to the user; since that question may be answered before the return,
// 0 does not prove that the element still exists.
int TVisor_Orvandal_Comun::Cierra_Elemento(TElementoGPS* elemento, int modo) {
    if (!elemento) return 0;
    // An element that is not a file of its own closes the file that holds it.
    if (!elemento->IsFile()) {
        // From here on the holder replaces the element, so the modified state, the flags and the
        // removal all concern the whole file.
        elemento = const_cast<TElementoGPS*>(elemento->GetPersistentElem());
        if (!elemento) return 0;
    }
    if (!elemento->Modificado()) return Elimina_Objeto(elemento, nullptr, modo != 0) ? 1 : 0;
    // Saving without a question needs the auto-save flag and an element that is not new; a new one
    // with the flag still goes to the question.
    if (!elemento->TieneFlag(TElementoGPS::kFlagNuevo) && elemento->TieneFlag(TElementoGPS::kFlagGuardarAuto)) {
        DString error;
        const bool guardado = elemento->GravateI(error, nullptr);
        if (!guardado) {
            // A failed save leaves the element loaded, so its changes are not lost.
            ShowError(error.IsEmpty() ? "The file could not be saved" : error.c_str());
            return 0;
        }
        elemento->TeGuarde();
        Elimina_Objeto(elemento, nullptr, false);
        return 1;
    }
    Pregunta_Guardar_Al_Cerrar(elemento);
    return 0;
}

// Tells whether a pointer still belongs to something the viewer or its data set holds. Callers use
// it before the first call on a pointer that may have outlived its element.
bool TVisor_Orvandal_Comun::Es_Elemento_Vivo(const TElementoGPS* elemento, int /*indice*/) const {
    if (!elemento) return false;
    if (elemento == this || perfiles_.Contiene(elemento)) return true;
    if (Transicion() && elemento == Transicion()) return true;
    if (ancla_ && elemento == ancla_.get()) return true;
    for (const auto& c : cargas_)
        if (static_cast<const TElementoGPS*>(c.get()) == elemento) return true;
    return datos_ && datos_->ContainsElement(elemento);
}

void TVisor_Orvandal_Comun::BuildPopupMenu(TVectorComandas& lista, int flags, TElementoGPS* elemento) {
    // Cleared first, so each early return leaves an empty menu rather than the entries of an
    // earlier one.
    lista.Vacia();
    const bool restringido = (flags & kMenuRestringido) != 0;
    // Must come before Tipo_Obj, which would otherwise be called on an element that may be gone.
    if (elemento && !Es_Elemento_Vivo(elemento, -1)) return;
    if (SinPosicionVista() && !restringido) return;
    const TTipoObjetoGPS tipo = elemento ? elemento->Tipo_Obj() : OBJ_NINGUNO;
    if (!restringido && (!elemento || ConMenuEdicion(tipo))) {
        // The short form keeps just the favourite entry in the submenu and drops the viewer's
        // entries at the top level.
        const bool corto = (flags & MENU_CENTRADO) != 0;
        if (EstadoWinMapa() != kEstadoSinSubmenu) {
            // The catalogue names no text for the submenu's number: it is labelled with the language's "More".
            DString nombre(kTextoSubmenuPopup);
            IdiomaGPS().Sustituye_Id_Idioma(nombre);
            nombre << "..";
            auto sub = std::make_unique<TVectorComandas>();
            if (!corto) {
                // The marine entry is for charts' waypoints only, which this viewer does not load.
                if (tipo != OBJ_BALIZA) *sub << COMANDA_BALIZA_EN_PUNTO_PULSADO;
                *sub << COMANDA_RUTA_DESDE_PUNTO << COMANDA_PEDIR_TEXTO_ELEMENTO;
            }
            *sub << COMANDA_NUEVO_FAVORITO;
            // release() hands the submenu over to the list, so it is not destroyed at the end of
            // this block.
            lista.Anyade_Popup(nombre.c_str(), sub.release(), COMANDA_SUBMENU_POPUP);
        }
        if (!corto) {
            if (tipo == OBJ_MAPA || tipo == OBJ_RELIEVE) lista << COMANDA_NAVEGAR_A_PUNTO_PULSADO;
            lista << COMANDA_SEGUIR_ELEMENTO << COMANDA_SEGUIR_MOVIL_ACTUAL;
            if (tipo != OBJ_MAPA) lista << COMANDA_MAPA_EN_PUNTO;
            lista << COMANDA_SEPARADOR << COMANDA_RECALCULAR_NAVEGACION << COMANDA_SEPARADOR;
        }
    }
    if (elemento) {
        // The selected index means something only for the selected element; for another one -1 is
        // passed.
        const int sub = elemento == ObjetoSeleccionado() ? int(SubSeleccionado()) : -1;
        elemento->SetMenuPopup(lista, EFlagsContextMenuElemGPS(flags), sub);
    } else if (!(flags & MENU_SIN_ENVIAR) && !restringido) {
        lista << COMANDA_RECUADROS_MAPAS;
    }
}

bool TVisor_Orvandal_Comun::SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones,
                                        bool flag) const {
    if (!opciones || !std::strstr(opciones, kOpcionTripLog))
        return TElementoGPS::SetMenuRaro(comandas, menu, opciones, flag);
    // Starts from the commands named in menu; the trip-log entries follow them, and the whole goes
    // into comandas at the end.
    TVectorComandas lista(menu ? menu : "");
    switch (int(Config().GravarTrack_MovingMap)) {
    case -1:
        // While paused (-1), the pause command is reused under the label "RESUME". At 0 only the
        // record command is offered; other values offer pause and stop.
        lista.Anyade_Comanda(COMANDA_TRACKLOG_PAUSAR, false, kTextoReanudar);
        lista << COMANDA_TRACKLOG_PARAR;
        break;
    case 0:
        lista << COMANDA_TRACKLOG_GRABAR;
        break;
    default:
        lista << COMANDA_TRACKLOG_PAUSAR << COMANDA_TRACKLOG_PARAR;
        break;
    }
    comandas.Anyade(lista, flag);
    return true;
}

// True means the command belongs to this group, not that anything was closed: closing a map with
// no element also returns true.
bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Cierre(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    switch (r.comanda) {
    case COMANDA_CERRAR_MAPA: {
        if (!Datos() || !e) return true;
        // Looks for a map first, as the element itself or an ancestor, and for a relief only if
        // there is none. The result is then looked up in the data set, and nothing is closed if it
        // isn't found there.
        TElementoGPS* mapa = e->Tipo_Obj() == OBJ_MAPA ? e : e->GetPadreTipo(OBJ_MAPA);
        if (!mapa) mapa = e->Tipo_Obj() == OBJ_RELIEVE ? e : e->GetPadreTipo(OBJ_RELIEVE);
        TElementoGPS* cargado = mapa ? Datos()->Busca_Elemento_O_Relieve(mapa) : nullptr;
        if (cargado) Cierra_Elemento(cargado, 1);
        return true;
    }
    case COMANDA_CERRAR_LISTA_BALIZAS: {
        TElementoGPS* cerrar = e && Datos() ? Datos()->LoadedElement(e) : nullptr;
        // With no loaded element behind the command, the current waypoint file is closed instead.
        if (!cerrar && Datos()) {
            DString mensaje;
            cerrar = Datos()->Balizas().FicheroActual(mensaje);
        }
        if (cerrar) Cierra_Elemento(cerrar, 0);
        return true;
    }
    case COMANDA_CERRAR_MAPAS:
        Cierra_Mapas(e);
        return true;
    case COMANDA_CERRAR_LISTAS_BALIZAS:
        Cierra_Listas_Waypoints(e);
        return true;
    case COMANDA_CERRAR_TODOS_TRACKS:
        Cierra_Tracks(e);
        return true;
    case COMANDA_CERRAR_RUTAS:
        Cierra_Rutas(e);
        return true;
    case COMANDA_CERRAR_CAPAS:
        Cierra_Capas(e);
        return true;
    case COMANDA_CERRAR_OTROS_TRACKS:
        Cierra_Otros_Tracks(e);
        return true;
    case COMANDA_GUARDAR_BALIZAS:
        Guarda_Listas_Waypoints(e);
        return true;
    default:
        return false;
    }
}
