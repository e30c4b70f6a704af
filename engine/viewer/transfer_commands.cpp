// Commands of the common viewer that hand an element's data to something outside the map view or change
// its place in a list: saving a track under a new name and the live track to its file, reloading a map,
// the laps list, mail and sharing of the element's file, the file explorer, the attachments (playing one,
// listing them, attaching a file), the element's own text, moving an element in its list, and the
// alarm sound and language-specific texts.
#include <cstring>
#include <string>

#include "base/buffered_file.h"
#include "base/file_name.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "maps/map.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_types_table.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/elements/element_block.h"
#include "model/fields/field_values.h"
#include "model/fields/sound_queue.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "tracks/tracks.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"
#include "viewer/camera_flight.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

// Language texts: {E1} the caption; {H578} the laps list's title, {H1107} a track without laps, {H949} the
// file shared with the friends.
constexpr int kTextoCaptionTransfers = 1;
constexpr int kTextoVueltasTransfers = 578;
constexpr int kTextoSinVueltasTransfers = 1107;
constexpr int kTextoCompartidoTransfers = 949;
// The laps list: list mode 2, the list page's default kind.
constexpr int kModoListaVueltasTransfers = 2;
constexpr int kTipoListaVueltasTransfers = -1;
// The live track keeps this many points more than "ViewTrackRecordingPoints" out of the thinning.
constexpr int kPuntosExtraTrackVivoTransfers = 4;
// Attachment play mode "the user asked": every entry whatever the play settings.
constexpr int kModoReproduceUsuarioTransfers = 5;
// Object type of a plain file entry (a file list's item), opened with its program.
constexpr int kTipoObjFicheroTransfers = 32;
// The file chooser's kind for an attachment, in open mode.
constexpr int kTipoFicheroAdjuntoTransfers = 43;
constexpr int kAperturaAdjuntoTransfers = 0;
// The attachment callback's mode that takes a waypoint's media out of the player.
constexpr int kModoQuitaMediosTransfers = -1;
// Sorting by distance: the ascending direction.
constexpr int kSentidoAscendenteTransfers = 1;
// The alarm sound's queue kind and extra word.
constexpr int kExtraSonidoAlarmaTransfers = 3;

const char* CaptionTransfers() {
    return IdiomaGPS().gps[kTextoCaptionTransfers].c_str();
}

// The index of the attachment in its container; -1 when it is not there.
int IndiceEnContenedorTransfers(const TContenedor& contenedor, const TFitxCont* adjunto) {
    for (int i = 0; i < contenedor.Count(); ++i)
        if (contenedor[i] == adjunto) return i;
    return -1;
}

} // namespace

bool TVisor_Orvandal_Comun::PublicaElemento(TElementoGPS* elemento, const char* texto) {
    TServicioAmigosVisor* servicio = servicio_amigos_ ? servicio_amigos_ : ServicioAmigosRegistrado();
    if (servicio == nullptr) {
        RegistraComun("PublicaElemento: the online services are not running", true);
        return false;
    }
    return servicio->PublicaElemento(elemento, texto ? texto : "");
}

bool TVisor_Orvandal_Comun::Ejecuta_Comanda_Transferencias(TCommandOrvandaladv& r) {
    TElementoGPS* e = r.elemento;
    const char* arg = r.argumento.c_str();
    switch (r.comanda) {
    case COMANDA_RECARGAR_MAPA:
        Recarga_Mapa(e);
        return true;
    case COMANDA_ENVIAR_CORREO:
        Envia_Fichero_Mail(e, arg);
        return true;
    case COMANDA_GUARDAR_TRACK_COMO:
        Guarda_Track_Como(e);
        return true;
    case COMANDA_VUELTAS_TRACK:
        Muestra_Vueltas(e);
        return true;
    case COMANDA_ABRIR_ADJUNTO_ELEMENTO:
        Abre_Adjunto_Contenedor(e);
        return true;
    case COMANDA_ADJUNTAR_FICHERO:
        Adjunta_Fichero(e);
        return true;
    case COMANDA_LISTA_ADJUNTOS:
        Lista_Adjuntos(e);
        return true;
    case COMANDA_MOSTRAR_EN_EXPLORADOR:
        Abre_Ruta_Fichero_Elemento(e, arg);
        return true;
    case COMANDA_COMPARTIR_CON_AMIGOS:
        Comparte_Con_Amigos(e, arg);
        return true;
    case COMANDA_TEXTO_ELEMENTO:
        Texto_Elemento(e, r.comanda);
        return true;
    default:
        return false;
    }
}

bool TVisor_Orvandal_Comun::Guarda_Track_Como(TElementoGPS* elemento) {
    TElementoGPS* track = elemento && Datos() ? Datos()->TrackOfElement(elemento) : nullptr;
    if (!track) return false;
    Antes_De_Guardar();
    return Guarda_Como(track, false);
}

bool TVisor_Orvandal_Comun::Guarda_Track_Vivo() {
    if (!Datos()) return false;
    TControlFlotaBase& flota = Datos()->Flota();
    TElementoGPS* movil = flota.MovilActual();
    auto* track = movil ? dynamic_cast<TTrack*>(flota.TrackDeMovil(movil)) : nullptr;
    if (!track) return false;
    DString error;
    bool escrito = false;
    {
        TThreadBlockElem bloqueo(track, true, "Guarda_Track_Vivo");
        track->Rehace_Tramos(false);
        // The track's own save writes a whole file through a temporary copy and puts back what an
        // appending write could not finish, so the file on disk is never left half written.
        try {
            escrito = track->GravateAppendReduciendo(error, int(Config().ViewTrackRecordingPoints) +
                                                                kPuntosExtraTrackVivoTransfers);
        } catch (...) {
            escrito = false;
        }
    }
    if (!escrito) {
        if (error.IsEmpty()) {
            error = "The live track could not be saved: ";
            error << track->Nombre().c_str();
        }
        Warning_Orvandal(kWarningTrackVivo, error.c_str(), 1);
    }
    Datos()->Vacia_Listas_Carpetas();
    return escrito;
}

bool TVisor_Orvandal_Comun::Recarga_Mapa(TElementoGPS* elemento) {
    auto* mapa = elemento && Datos() ? dynamic_cast<TMapa*>(Datos()->Busca_Elemento_O_Relieve(elemento)) : nullptr;
    if (!mapa) return false;
    DString error;
    if (mapa->Recarga(error)) {
        Repinta_Visor();
        return true;
    }
    if (error.IsEmpty()) {
        error = "The map could not be read again: ";
        error << mapa->Nombre().c_str();
    }
    ShowError(error.c_str());
    return false;
}

bool TVisor_Orvandal_Comun::Muestra_Vueltas(TElementoGPS* elemento) {
    auto* track = elemento && Datos() ? dynamic_cast<TTrack*>(Datos()->TrackOfElement(elemento)) : nullptr;
    if (!track) return false;
    if (track->Num_Tramos() > 0)
        return Muestra_Lista(track, IdiomaGPS().menu[kTextoVueltasTransfers].c_str(), kModoListaVueltasTransfers,
                             kTipoListaVueltasTransfers, nullptr);
    ShowError(IdiomaGPS().menu[kTextoSinVueltasTransfers].c_str());
    return false;
}

bool TVisor_Orvandal_Comun::Envia_Fichero_Mail(TElementoGPS* elemento, const char* /*argumento*/) {
    auto* p = elemento ? const_cast<TElementoGPS*>(elemento->GetPersistentElem()) : nullptr;
    if (!p || !Datos() || !Asegura_Guardado(p)) return false;
    // The data set's mail sending shows its own error text in a message box (style 16).
    return Datos()->Envia_Por_Mail(p->Nombre().c_str());
}

bool TVisor_Orvandal_Comun::Comparte_Con_Amigos(TElementoGPS* elemento, const char* /*argumento*/) {
    if (!elemento || !Datos()) return false;
    DString error;
    auto* p = const_cast<TElementoGPS*>(elemento->GetPersistentElem());
    if (!p || !p->IsFile()) error = kErrorCompartirAmigos;
    bool ok = false;
    if (p && Asegura_Guardado(p)) {
        DString propio;
        ok = servicio_amigos_ && servicio_amigos_->CompartirFichero(p->Nombre(), propio);
        if (!ok && !propio.IsEmpty()) error = propio;
    }
    if (ok) {
        Notifica(Amigos());
        DString texto(IdiomaGPS().menu[kTextoCompartidoTransfers].c_str());
        const DString nombre = p->Nombre().nom_fitx_ext();
        DString mensaje;
        // The language text is data: it is formatted only when its one conversion is the name's.
        if (FormatoConversiones(texto.c_str(), "s"))
            mensaje.Dsprintf(texto.c_str(), nombre.c_str());
        else
            mensaje << texto.c_str() << " " << nombre.c_str();
        Datos()->MessageBox(mensaje.c_str(), CaptionTransfers(), MENSAJE_SIMPLE);
        return true;
    }
    if (error.IsEmpty()) error = kErrorCompartirAmigos;
    Datos()->MessageBox(error.c_str(), CaptionTransfers(), MENSAJE_ERROR);
    return false;
}

void TVisor_Orvandal_Comun::Abre_Ruta_Fichero_Elemento(TElementoGPS* elemento, const char* argumento) {
    if (argumento && *argumento) Show_File_Explorer(argumento);
    if (!elemento) return;
    if (const TElementoGPS* p = elemento->GetPersistentElem()) Show_File_Explorer(p->Nombre().c_str());
}

bool TVisor_Orvandal_Comun::Abre_Adjunto_Contenedor(TElementoGPS* elemento) {
    if (!elemento) return false;
    DString texto;
    bool ok = false;
    if (auto* adjunto = dynamic_cast<TFitxCont*>(elemento)) {
        TContenedor* contenedor = adjunto->contenedor;
        const int indice = contenedor ? IndiceEnContenedorTransfers(*contenedor, adjunto) : -1;
        if (indice < 0) {
            texto = "The attachment is not in its container: ";
            texto << adjunto->Nombre().c_str();
        } else {
            ok = Reproduce_Contenedor(contenedor, kModoReproduceUsuarioTransfers, texto, indice, nullptr, nullptr,
                                      false);
        }
    } else if (int(elemento->Tipo_Obj()) == kTipoObjFicheroTransfers) {
        ok = Abre_Fichero_Externo(elemento->Nombre().c_str(), texto);
    } else {
        return false;
    }
    if (!ok) ShowError(texto.c_str());
    return ok;
}

bool TVisor_Orvandal_Comun::Lista_Adjuntos(TElementoGPS* elemento) {
    auto* manager = dynamic_cast<TContenedorManager*>(elemento);
    if (!manager) return false;
    TContenedorManager* general = TContenedorManager::Lista_General();
    if (!general) return false;
    // The attachments of the shown object's list (every child of kind 73 below it); an object that gives no
    // children of its own lists the manager's shown container.
    TVectorElementosGPS hijos;
    int n = -1;
    if (TElementoGPS* lista = manager->GetPadre()) {
        TObtenHijosParams params;
        params.tipo = OBJ_FICHERO_ADJUNTO;
        n = lista->ObtenHijos_Adv(hijos, &params);
    }
    general->propio.adjuntos.Vacia(false);
    if (n >= 0) {
        for (int i = 0; i < hijos.Count(); ++i)
            if (auto* a = dynamic_cast<TFitxCont*>(hijos[i])) general->propio.adjuntos.Inserta(a);
    } else if (manager->contenedor) {
        for (int i = 0; i < manager->contenedor->Count(); ++i)
            general->propio.adjuntos.Inserta((*manager->contenedor)[i]);
    }
    return Muestra_Propiedades(general, true, -1);
}

bool TVisor_Orvandal_Comun::Adjunta_Fichero(TElementoGPS* elemento) {
    if (!elemento) return false;
    TStringNomFitx fichero;
    int32_t subtipo = -1;
    if (!PideNombreFichero(kTipoFicheroAdjuntoTransfers, fichero, kAperturaAdjuntoTransfers, "", -1, subtipo) ||
        fichero.strlen() == 0)
        return false;
    // The attachments page (an attachment manager) shows its object's container; any other element has its own.
    auto* manager = dynamic_cast<TContenedorManager*>(elemento);
    TContenedor* contenedor = manager ? manager->contenedor : elemento->GetContenedor(0);
    const int n = contenedor ? contenedor->Count() : 0;
    TValCampo valor;
    valor.SetString(fichero.c_str());
    DString error;
    if (!elemento->Modifica_Campo_Global2(TEnumCampo(int(CAMPO_PRIMERA_ENTRADA) + n), valor, error)) {
        ShowError(error.IsEmpty() ? "The file could not be attached" : error.c_str());
        return false;
    }
    elemento->TeModifique(static_cast<TeModifiqueParam>(0));
    Notifica(elemento);
    return true;
}

void TVisor_Orvandal_Comun::Texto_Elemento(TElementoGPS* elemento, int /*comanda*/) {
    if (!elemento) return;
    DString texto;
    elemento->Retorna_Descripcion_Listas(texto, false);
}

bool TVisor_Orvandal_Comun::Sube_Elemento(TElementoGPS* elemento, const char* /*argumento*/) {
    return Desplaza_Elemento(elemento, -1);
}

bool TVisor_Orvandal_Comun::Baja_Elemento(TElementoGPS* elemento, const char* /*argumento*/) {
    return Desplaza_Elemento(elemento, 1);
}

void TVisor_Orvandal_Comun::SonidoAlarma(bool radar) {
    if (!bool(Config().Waypoint_Alarm)) return;
    const TStringNomFitx sonido = Fichero_Sonido_Alarma(radar);
    if (sonido.strlen() == 0 || !sonido.es_extension("WAV")) return;
    Pitidos().Ejecuta_WAV(sonido, false, TThreadPitidos::kTipoAlarma, kExtraSonidoAlarmaTransfers);
}

bool TVisor_Orvandal_Comun::LeeTextoIdioma(TStringNomFitx& fichero, DString& texto) {
    DString nombre(fichero.c_str());
    const char* ext = fichero.extension();
    std::string base(nombre.c_str());
    std::string cola;
    if (ext && *ext) {
        const size_t corte = base.size() - std::strlen(ext) - 1;
        cola = base.substr(corte);
        base.resize(corte);
    }
    base += "_";
    base += IdiomaGPS().NomCurtIdioma2(-1);
    base += cola;
    fichero = TStringNomFitx(base.c_str());
    DString leido;
    if (!TFicheroZVK::LeeTodoAString(fichero, leido, nullptr)) return false;
    texto = leido;
    return true;
}

void TVisor_Orvandal_Comun::Olvida_Elemento(TElementoGPS* elemento, bool notifica) {
    if (!elemento) return;
    if (ObjetoSeleccionado() == elemento) SetObjetoSeleccionado(nullptr, -1, notifica);
    if (DestinoTransicion() == elemento && Transicion()) Transicion()->Para();
    if (reemplazado_ == elemento || movil_reemplazado_ == elemento) reemplazado_ = movil_reemplazado_ = nullptr;
    if (Datos()) Datos()->Flota().Elemento_Destruido(elemento);
    if (TPasosPosicionViva* pasos = PasosPosicionViva()) pasos->Olvida_Elemento(elemento);
    if (proximidad_ == elemento) {
        auto& encola = Callbacks().attachment;
        if (encola) {
            TStringNomFitx vacio;
            const auto* baliza = dynamic_cast<const TBaliza*>(elemento);
            const DString nombre =
                baliza ? baliza->GetSubString(TBaliza::kNombre) : DString(elemento->Nombre().c_str());
            encola.funcion(encola.app, elemento->GetContenedor(-1), vacio, nombre.c_str(), kModoQuitaMediosTransfers);
        }
    }
    // Every other word that points at it (pointed, captured, pending, focus, dialog steps) is cleared.
    Destroying(elemento);
}

TElementoGPS* TVisor_Orvandal_Comun::Nueva_Baliza_GPS_Simple() {
    if (!Datos()) return nullptr;
    TControlFlotaBase& flota = Datos()->Flota();
    TPuntoCoord punto;
    if (!flota.EsActivo() || !flota.PosicionMovilActualCorregida(punto) || !punto.Rellenado()) return nullptr;
    auto* lista = dynamic_cast<TBalizas*>(Datos()->GetBalizasActual());
    TBaliza* baliza = lista ? lista->Anyade_En_Punto(ContextoMapa(), punto, nullptr) : nullptr;
    if (!baliza) return nullptr;
    Repinta_Visor();
    lista->PonFlag(TElementoGPS::kFlagGuardarAuto, true);
    Guarda_Elemento(lista, false);
    return baliza;
}

bool TVisor_Orvandal_Comun::Ordena_Lista_Distancia(TElementoGPS* lista, const TPuntoCoord& punto, int tipo_posicion) {
    if (!lista || !Datos()) return false;
    if (lista->Tipo_Obj() == OBJ_LISTA_BALIZAS) {
        Config().Wpts_Ordenar.Set(CAMPO_DISTANCIA, kSentidoAscendenteTransfers, &punto, tipo_posicion);
        if (auto* ficheros = dynamic_cast<TVecBalizas*>(&Datos()->Balizas())) ficheros->Ordena_Ficheros(&punto);
    } else {
        lista->SortBy(CAMPO_DISTANCIA, kSentidoAscendenteTransfers, &punto);
        if (lista == Amigos())
            Config().Amigos_Ordenar.Set(CAMPO_DISTANCIA, kSentidoAscendenteTransfers, &punto, tipo_posicion);
    }
    Actu_Rect_Datos(true, lista, 0);
    return true;
}

void TVisor_Orvandal_Comun::Cambios_Carpetas_Opciones(bool mapas, bool datos) {
    if (mapas) {
        TCommandOrvandaladv recarga(COMANDA_RECARGAR_MAPAS);
        Ejecuta_Comanda(recarga);
    }
    if (datos && Datos()) Datos()->Vacia_Listas_Carpetas();
}
