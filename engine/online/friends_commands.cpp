// The friends service the viewer holds (friends_commands.h): switching the service on and off, the account
// dialog and the login, leaving the service, adding, inviting and removing friends, groups, the social
// network link and the timer step. User-interface thread.
#include "online/friends_commands.h"

#include <chrono>
#include <functional>
#include <cstring>
#include <thread>

#include "base/deferred_calls.h"
#include "base/busy_indicator.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/system_helpers.h"
#include "gps/protocols/friends_server_protocol.h"
#include "gps/protocols/protocol_list.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/shell_services.h"
#include "model/fields/sound_queue.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "online/friend.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_list.h"
#include "online/social_network.h"
#include "online/track_upload.h"
#include "online/web_account.h"
#include "platform/browser_launch.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer.h"
#include "viewer/viewer_callbacks.h"

namespace {

// The fleet's port whose reader is the friends position source, and its source kind for ParaFuente.
constexpr int kFuenteAmigos = 2;
// The answer codes of the login.
constexpr int kCodigoRegistrar = 2;
// Friends_Login answers this code by having the user confirm the identity, and then registers it.
constexpr int kCodigoConfirmar = 3;
// May come from the login or from the registration that follows it: the user still has to type a
// validation code.
constexpr int kCodigoValidar = 5;
// Results of a new-friend record.
constexpr int kResultadoInvitar = 7;
// Shown to the user like kResultadoRechazado, but its record may also name a friend, whose
// properties are then opened.
constexpr int kResultadoRechazadoAmigo = 11;
constexpr int kResultadoRechazado = 12;
// Identifier kinds of the identifier check.
constexpr int kIdentificadorMail = 2;
// Invitations of this kind go out through the social network element; the others go through the
// friends list.
constexpr int kIdentificadorSocial = 4;
// The friends list page's title {H783}.
constexpr int kTextoListaAmigos = 783;
// The stop's progress title {H775}.
constexpr int kTextoTituloParada = 775;
// The social-network invitation's message.
constexpr const char* kMensajeInvitacionSocial = "--< string que nos tiene que entregar el amigos.";

// The caption of the questions, {E1}.
DString Titulo() {
    const char* t = IdiomaGPS().gps.Texto(kTextoTituloMensajes);
    return DString(t ? t : "");
}

// Formats a text with one "%s" (or none) with the argument; other "%" signs stand as they are.
DString Formatea(const DString& formato, const char* a, const char* b = nullptr) {
    DString out;
    // A null argument prints as nothing, and so does a second "%s" when only one argument was
    // given.
    const char* args[2] = {a ? a : "", b ? b : ""};
    int n = 0;
    for (const char* p = formato.c_str(); *p; ++p) {
        // The arguments go straight to the output and are not scanned, so a "%s" typed by the user
        // stays as typed. For example, "%s: 100%" with "abc" gives "abc: 100%". A third "%s" in
        // the format is copied unchanged.
        if (p[0] == '%' && p[1] == 's' && n < 2) {
            out << args[n++];
            ++p;
        } else {
            char c[2] = {*p, 0};
            out << c;
        }
    }
    return out;
}

// Takes out of an identity what a dialog or a request must never carry: control bytes.
DString SinControl(const char* texto) {
    DString out;
    // Read as unsigned bytes: where char is signed, the bytes of accented UTF-8 letters would be
    // negative, fall below 0x20 and be dropped. Here C3 A9 passes, while a tab (09) or a DEL (7F)
    // is taken out.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texto ? texto : ""); *p; ++p) {
        if (*p < 0x20 || *p == 0x7F) continue;
        char c[2] = {char(*p), 0};
        out << c;
    }
    return out;
}

// The slow process of the stop.
struct TParada {
    std::function<void()> trabajo;
};

bool TrabajoParada(void* argumento, DString& /*error*/, TMonitorProc* /*monitor*/) {
    // The argument is the TParada on the stack of Friends_StopService, so the work has to be over
    // before that function returns.
    static_cast<TParada*>(argumento)->trabajo();
    return true;
}

} // namespace

DString TextoMenuAmigos(int n) {
    const char* t = IdiomaGPS().menu.Texto(n);
    if (t && *t) return DString(t);
    // A missing or empty text shows its own reference instead, so the gap can be recognised on
    // screen: number 783 gives "{H783}".
    DString ref("{H");
    ref << n << "}";
    return ref;
}

DString& TServicioAmigos::IdentidadConfirmada() {
    // A function static: one value shared by every service object, kept for the run of the program
    // and not written to the settings.
    static DString identidad;
    return identidad;
}

TServicioAmigos::TServicioAmigos(TVisor_Orvandal_Comun& visor) : visor_(visor) {}

// A group whose page is still open belongs to the friends list's groups, which delete it.
TServicioAmigos::~TServicioAmigos() = default;

// ---- The rest of the program ----------------------------------------------------------------------------

bool TServicioAmigos::HayFuenteAmigos() {
    // Without a dataset there is no fleet to ask, and the source counts as off.
    return visor_.Datos() && visor_.Datos()->Flota().FuenteActiva(kFuenteAmigos);
}

bool TServicioAmigos::Conecta_Servidor_Amigos(int tipo) {
    if (!visor_.Datos()) return false;
    visor_.Conecta_Servidor_Amigos(tipo);
    // The answer is the state of the fleet after the attempt, not a result of the connecting call.
    return HayFuenteAmigos();
}

void TServicioAmigos::ParaFuenteAmigos() {
    if (visor_.Datos()) visor_.Datos()->Flota().ParaFuente(kFuenteAmigos);
}

TProtocolo_zPosServer* TServicioAmigos::Protocolo() {
    return ListaProtocolos().servidorAmigos;
}

uint64_t TServicioAmigos::AhoraMs() {
    // The steady clock does not jump when the system time is changed, so differences between two
    // readings are true durations. The value is not a time of day and must not be stored or shown
    // as one.
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void TServicioAmigos::EsperaMs(uint64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TServicioAmigos::Sonido(const char* nombre) {
    TStringNomFitx fichero(nombre);
    TCarpetasConocidas::Set_Path_ExeD(fichero, "symbols/sounds");
    Pitidos().Ejecuta_WAV(fichero, false, kWavNormal, 0);
}

bool TServicioAmigos::AbreConShell(const TStringNomFitx& fichero) {
    return orvan_platform::LanzaAbridor(fichero.c_str());
}

void TServicioAmigos::EventoUso(const char* evento) {
    if (visor_.Datos() && visor_.Datos()->ReportadorUso()) visor_.Datos()->ReportadorUso()->Reporta(evento, nullptr);
}

void TServicioAmigos::CierraPaginaArbol() {
    auto& cb = visor_.Callbacks().close_page;
    if (cb) cb.funcion(cb.app, 0, "pageArbolDeDatos", nullptr);
}

void TServicioAmigos::ShowFriendsList() {
    TFriends* l = Lista();
    if (!l) return;
    // While this is set, Friends_TimerStep repaints for friends that moved and also at a regular
    // interval.
    pagina_amigos_ = true;
    // Waiting kind 0: the page is only shown, and PideLista leaves alone whatever answer is
    // pending.
    PideLista(0, l, kModoListaAmigos, 2, TextoMenuAmigos(kTextoListaAmigos).c_str());
}

bool TServicioAmigos::VistaFoto(const TStringNomFitx& fichero, int modo) {
    // The photo is tried first in every case; a negative modo then reports success even if the
    // viewer could not show it.
    return visor_.Muestra_Foto_Fichero(fichero.c_str()) || modo < 0;
}

int TServicioAmigos::AbrePropiedades(TElementoGPS* elemento, const char* titulo, TFuncEvent* continuacion) {
    auto* device = dynamic_cast<TVisor_OrvandalDuvari*>(&visor_);
    // -1 means no page was opened, either because the viewer is of another kind or because it has
    // no properties callback. Click_Command_Friends_Create_Group takes any result other than 0 as
    // the end of the creation.
    if (!device || !device->CallbacksDevice().properties) return -1;
    auto& cb = device->CallbacksDevice().properties;
    return cb.funcion(cb.app, elemento, 0, titulo, continuacion);
}

bool TServicioAmigos::AppVisible() {
    auto& cb = visor_.Callbacks().app_visible;
    // A host that does not report visibility counts as visible, so a new message is then marked
    // read by Friends_TimerStep.
    return cb ? cb.funcion(cb.app) : true;
}

void TServicioAmigos::GuardaAjustes() {
    Config().Flush();
}

void TServicioAmigos::Repinta() {
    visor_.Repinta_Visor();
}

void TServicioAmigos::EjecutaComanda(int comanda, const char* argumento) {
    TCommandOrvandaladv r(comanda, argumento, nullptr);
    // The program is offered the command first; the viewer runs it only if the program did not
    // take it.
    if (!visor_.Ejecuta_Comanda_Programa(r)) visor_.Ejecuta_Comanda(r);
}

void TServicioAmigos::DatosModificados(TElementoGPS* elemento, int flags) {
    visor_.Post_DatosModificados(elemento, EFlgaDatosModificados(flags));
}

int TServicioAmigos::Pregunta(const char* texto, uint32_t flags) {
    // Without a dataset no box can be shown and the answer is 0.
    if (!visor_.Datos()) return 0;
    return visor_.Datos()->MessageBox(texto, Titulo().c_str(), flags);
}

void TServicioAmigos::Error(const char* texto) {
    visor_.ShowError(texto);
}

// ---- Dialogs ----------------------------------------------------------------------------------------------

bool TServicioAmigos::PideTexto(int espera, const char* prompt, const char* inicial, int opciones, int paso,
                                TElementoGPS* elemento, TElementoGPS* elemento2, const char* texto) {
    auto& cb = visor_.Callbacks().input_text;
    if (!cb) return false;
    // Everything the answer needs is stored before the callback runs, because the host may answer
    // from inside that call and FinTexto then reads these fields at once.
    esperada_ = espera;
    espera_elemento_ = elemento;
    espera_elemento2_ = elemento2;
    // Carries a text from one dialog to the next: Friends_Login puts the identity here when it
    // asks for the validation code, and the kPasoCodigo step hands it to Friends_Register.
    espera_texto_ = texto ? texto : "";
    visor_.SetPeticionPendiente(espera, elemento, elemento2);
    TFuncEvent fin(&FinTexto, this, paso);
    cb.funcion(cb.app, Titulo().c_str(), prompt, inicial, "", opciones, false, &fin);
    return true;
}

bool TServicioAmigos::PideEleccion(int espera, const char* prompt, const VectorS<DString>& opciones, int elegida,
                                   int paso) {
    auto& cb = visor_.Callbacks().ask_radio;
    if (!cb) return false;
    esperada_ = espera;
    visor_.SetPeticionPendiente(espera, nullptr);
    // The callback receives a copy, so the page cannot alter the options of the caller.
    VectorS<DString> copia;
    copia.CopyFrom(opciones);
    TFuncEvent fin(&FinEleccion, this, paso);
    cb.funcion(cb.app, Titulo().c_str(), prompt, &copia, elegida, false, &fin);
    return true;
}

bool TServicioAmigos::PideLista(int espera, TElementoGPS* raiz, int modo, int flags, const char* titulo) {
    auto& cb = visor_.Callbacks().listas;
    if (!cb) return false;
    // With a waiting kind the elements registered are those already in espera_elemento_ and
    // espera_elemento2_, so the caller must set them before asking for the list.
    if (espera) {
        esperada_ = espera;
        visor_.SetPeticionPendiente(espera, espera_elemento_, espera_elemento2_);
    }
    cb.funcion(cb.app, raiz, modo, nullptr, EFlagsContextMenuElemGPS(flags), titulo, nullptr);
    return true;
}

void TServicioAmigos::FinTexto(TFuncEventArgs* args) {
    // value is the service object given when the event was built, since this function has no
    // object of its own; value2 is the step that says what the typed text is for.
    auto* s = static_cast<TServicioAmigos*>(args->value);
    const bool aceptada = args->code == 1;
    const char* texto = args->text ? args->text->c_str() : "";
    const int paso = int(args->event->value2);
    // Stays true for a cancelled dialog and for the steps that give no verdict. Only the account,
    // code and identifier steps can turn it false, which leaves the user in the dialog to correct
    // the text.
    bool cierra = true;
    if (aceptada) {
        switch (paso) {
        case kPasoCuenta:
            cierra = s->Friends_Login(texto);
            break;
        case kPasoCodigo:
            cierra = s->Friends_Register(s->espera_texto_.c_str(), texto);
            break;
        case kPasoIdentificador:
            cierra = s->Friends_AddList(texto, nullptr, true);
            break;
        case kPasoTextoObjeto:
            // The elements were noted when the dialog opened and may have been deleted while it
            // was up, so they pass through Vivo before use.
            s->Friends_SendObject(s->Vivo(s->espera_elemento_), s->Vivo(s->espera_elemento2_), texto);
            break;
        case kPasoMensaje:
            if (TElementoGPS* a = s->Vivo(s->espera_elemento_)) s->Envia_Mensaje_Amigo(a, texto);
            break;
        default:
            break;
        }
    }
    if (!cierra) {
        args->event->flag = 0; // the dialog stays open
        return;
    }
    s->esperada_ = 0;
    s->visor_.SetPeticionPendiente(0, nullptr);
}

void TServicioAmigos::FinEleccion(TFuncEventArgs* args) {
    auto* s = static_cast<TServicioAmigos*>(args->value);
    const int paso = int(args->event->value2);
    const bool aceptada = args->code > 0;
    // The chosen position arrives as a number in a text: "1" is the second option. An empty or
    // absent text gives -1 and is treated as a cancel.
    const int eleccion = args->text && !args->text->IsEmpty() ? args->text->atoi() : -1;
    // The pending state is cleared before the step runs, because the step may open another dialog
    // that registers its own. Cleared afterwards, the new dialog's state would be wiped.
    s->esperada_ = 0;
    s->visor_.SetPeticionPendiente(0, nullptr);
    if (!aceptada || eleccion < 0) return;
    switch (paso) {
    case kPasoMetodo:
        s->Click_Command_Friends_Add_paso2(eleccion, "");
        break;
    case kPasoBaja:
        s->Friends_OnUnregisterChoice(eleccion);
        break;
    case kPasoFuenteFoto:
        s->Friends_OnPhotoSource(eleccion);
        break;
    default:
        break;
    }
}

bool TServicioAmigos::Respuesta_Amigos(int tipo, bool aceptada, const char* texto, int eleccion,
                                       TElementoGPS* elegido) {
    // Another way in for the same answers, chosen by the kind awaited instead of by a
    // continuation's step. The result tells whether the kind belongs to this service, so a
    // cancelled answer also gives true.
    const char* t = texto ? texto : "";
    switch (tipo) {
    case kEsperaIdentificador:
        if (aceptada) Friends_AddList(t, nullptr, true);
        break;
    case kEsperaCuenta:
        if (aceptada) Friends_Login(t);
        break;
    case kEsperaCodigo:
        if (aceptada) Friends_Register(espera_texto_.c_str(), t);
        break;
    case kEsperaMetodo:
        if (aceptada) Click_Command_Friends_Add_paso2(eleccion, "");
        break;
    case kEsperaBaja:
        if (aceptada) Friends_OnUnregisterChoice(eleccion);
        break;
    case kEsperaFuenteFoto:
        if (aceptada) Friends_OnPhotoSource(eleccion);
        break;
    case kEsperaAmigosSociales:
        // Runs for a cancel too: with confirma false Friends_AddList adds nobody and just empties
        // the marked contacts.
        Friends_AddList("", nullptr, aceptada);
        break;
    case kEsperaAmigoObjeto:
        // Both ends are checked again: the chosen friend here, and the object to send, which
        // becomes null if it has gone since the list was opened.
        if (aceptada && Vivo(elegido)) Friends_AskObjectMessage(Vivo(espera_elemento_), elegido);
        break;
    case kEsperaTextoObjeto:
        if (aceptada) Friends_SendObject(Vivo(espera_elemento_), Vivo(espera_elemento2_), t);
        break;
    case kEsperaMensaje:
        if (aceptada && Vivo(espera_elemento_)) Envia_Mensaje_Amigo(espera_elemento_, t);
        break;
    case kEsperaPaginaSocial:
        break;
    default:
        return false;
    }
    // Cleared only if it is still this kind. An accepted account may have opened the validation
    // dialog, which leaves kEsperaCodigo here, and that wait must survive.
    if (esperada_ == tipo) esperada_ = 0;
    return true;
}

void TServicioAmigos::FinGrupo(TFuncEventArgs* args) {
    auto* s = static_cast<TServicioAmigos*>(args->value);
    TFriendGroup* g = s->grupo_pendiente_;
    // No pending group means the creation has already ended, so a second firing of the event does
    // nothing.
    if (!g) return;
    TFriends* l = s->Lista();
    if (args->code > 0) {
        DString error;
        bool ok = g->Valida(error);
        if (ok) {
            TProtocolo_zPosServer* p = s->Protocolo();
            ok = p && p->CreateNewGroup(g, error);
            if (!p) error = kErrorSinServicio;
        }
        if (!ok) {
            s->Error(error.c_str());
            args->event->flag = 0; // the page stays open
            return;
        }
        // From here on the group is an ordinary one of the friends list, which deletes it.
        s->grupo_pendiente_ = nullptr;
        if (l) s->DatosModificados(l, 0);
        return;
    }
    // Cancelled: the group being created goes.
    s->grupo_pendiente_ = nullptr;
    // The list must let go of the group before the delete below, or it would keep a pointer to
    // freed memory.
    if (l) {
        for (int i = 0; i < l->groups.Count(); ++i)
            if (l->groups.Existe(i) && l->groups[i] == g) l->groups.Extrae(i);
    }
    delete g;
}

// ---- Commands ---------------------------------------------------------------------------------------------

bool TServicioAmigos::Ejecuta_Comanda_Amigos(TCommandOrvandaladv& r) {
    // True means the command belongs to this service, even where it had nothing to act on; false
    // is kept for commands with no case here.
    TElementoGPS* e = r.elemento;
    const char* arg = r.argumento.c_str();
    switch (r.comanda) {
    case COMANDA_AMIGO_NUEVO:
        Click_Command_Friends_Add();
        return true;
    case COMANDA_AMIGOS_TELEFONO:
        Friends_AskPhone(0);
        return true;
    case COMANDA_LISTA_AMIGOS:
        // "0..." switches the service on; anything else shows the list, switching the service on first.
        if (HayFuenteAmigos()) {
            if (arg[0] != '0') ShowFriendsList();
        } else {
            // This branch runs with the source off, so ShowDataTree takes its starting path. Only
            // an argument beginning with "0" goes along; any other becomes null, and the list is
            // shown after the start.
            ShowDataTree(0, arg[0] == '0' ? arg : nullptr);
        }
        return true;
    case COMANDA_AMIGOS_PROPIEDADES:
        Propiedades_Amigos();
        return true;
    case COMANDA_AMIGO_MENSAJE:
    case COMANDA_MENSAJE_SERVICIO: {
        TFriends* l = Lista();
        // The service message ignores the element of the command and looks up the service friend
        // itself; the other command needs a friend as its element.
        TFriend* amigo =
            r.comanda == COMANDA_MENSAJE_SERVICIO ? (l ? l->GetServiceFriend() : nullptr) : dynamic_cast<TFriend*>(e);
        if (!amigo) return true;
        DString prompt;
        // Picking the service friend by hand gives the same prompt as the service command.
        if (r.comanda == COMANDA_MENSAJE_SERVICIO || (l && amigo == l->GetServiceFriend())) {
            prompt = TextoMenuAmigos(800);
        } else {
            prompt = "Mensaje a enviar a ";
            prompt << amigo->GetDisplayName().c_str();
        }
        PideTexto(kEsperaMensaje, prompt.c_str(), "", 0, kPasoMensaje, amigo);
        return true;
    }
    case COMANDA_REENVIAR_MENSAJE:
        Mensaje_Elemento(e);
        return true;
    case COMANDA_AMIGO_QUITAR:
        Click_Command_Friends_Remove(e);
        return true;
    case COMANDA_AMIGOS_BAJA:
        Click_Command_Friends_Unregister();
        return true;
    case COMANDA_AMIGO_CHAT:
        Click_Command_Friends_Chat(e, 0);
        return true;
    case COMANDA_AMIGOS_DESCONECTAR:
        Click_Command_Friends_Disconnect();
        return true;
    case COMANDA_FOTO_GENERAL:
    case COMANDA_FOTO_GASTO:
        visor_.PideFoto(TVisor_Orvandal_Comun::kFotoFichero, nullptr);
        return true;
    case COMANDA_DESCARGAR_ADJUNTO:
        Click_Command_Friends_DownloadAtach(e);
        return true;
    case COMANDA_VER_FOTO_AMIGO:
        Click_Command_Friends_ShowPicture(e);
        return true;
    case COMANDA_BORRAR_MENSAJES:
        Click_Command_Friends_DeleteAll(e);
        return true;
    case COMANDA_BORRAR_MENSAJE:
    case COMANDA_CANCELAR_GASTO:
        Click_Command_Friends_DeleteMsg(e);
        return true;
    case COMANDA_CREAR_GRUPO:
        Click_Command_Friends_Create_Group(e);
        return true;
    case COMANDA_LIQUIDAR:
        Click_Command_Friends_Liquidar(e);
        return true;
    case COMANDA_AMIGOS_SIN_ACCION:
    case COMANDA_AMIGOS_SIN_ACCION_2:
        // Taken without an action, so that the caller sees these commands as handled.
        return true;
    case COMANDA_ACTIVIDAD_AMIGOS:
        // The activity feed of the friends, in the list page.
        if (TFriends* l = Lista()) PideLista(0, l->GetActivity(), kModoListaActividad, 2, kTituloActividad);
        return true;
    case COMANDA_PAGINA_FACEBOOK:
        Click_Command_Facebook_Page(nullptr, nullptr);
        return true;
    case COMANDA_LOGIN_FACEBOOK:
    case COMANDA_LOGIN_FACEBOOK_2:
        Click_Command_Facebook_Login(0);
        return true;
    case COMANDA_AMIGOS_ELEMENTO:
        Click_Command_Friends_SendTo(e, arg);
        return true;
    default:
        return false;
    }
}

TElementoGPS* TServicioAmigos::Vivo(TElementoGPS* elemento) const {
    // Meant for pointers kept while a dialog was open: one comes back only if the friends list or
    // the dataset still holds it. Callers must use the result, since the pointer they passed may
    // refer to a deleted element.
    if (!elemento) return nullptr;
    if (TFriends* l = Lista(); l && (elemento == l || l->Busca_Elemento_GPS(elemento))) return elemento;
    if (visor_.Datos() && visor_.Datos()->ContainsElement(elemento)) return elemento;
    return nullptr;
}

TFriends* TServicioAmigos::Lista() const {
    // Null without a dataset, and also when the dataset's friends object is not a TFriends; the
    // callers check for it.
    return visor_.Datos() ? dynamic_cast<TFriends*>(visor_.Datos()->Friends()) : nullptr;
}

void TServicioAmigos::Crea_Lista() {
    // Can be called repeatedly, as an existing list is kept. Without a dataset nothing is created,
    // which is why callers ask Lista() again afterwards.
    if (Lista() || !visor_.Datos()) return;
    visor_.Datos()->SetFriends(std::make_unique<TFriends>(&visor_, Protocolo()));
}

// ---- Switching the service on and off ---------------------------------------------------------------------

bool TServicioAmigos::ShowDataTree(int tipo, const char* texto) {
    // The call works as a switch: with the source running it stops the service, whatever the
    // arguments are.
    if (HayFuenteAmigos()) {
        CierraPaginaArbol();
        Friends_StopService();
        return true;
    }
    // False usually means the account dialog has just been opened. A successful login then issues
    // COMANDA_LISTA_AMIGOS, which comes back here with the settings filled in and goes on to
    // connect.
    if (!Friends_Connect(tipo)) return false;
    Conecta_Servidor_Amigos(1);
    visor_.Actu_Checks();
    EventoUso(kEventoActivado);
    // The text kTextoSinLista starts the service without opening the list page; null or any other
    // text opens it.
    if (!texto || std::strcmp(texto, kTextoSinLista) != 0) ShowFriendsList();
    return true;
}

bool TServicioAmigos::Friends_Connect(int tipo) {
    const DString identidad = Config().GPRS_Sending_Email.d_str();
    // An identity alone is not enough: failed and declined logins clear GPRS_Sending_Config_Ok,
    // and the next attempt then asks for the account again, offering the stored identity.
    if (identidad.IsEmpty() || !bool(Config().GPRS_Sending_Config_Ok)) {
        Friends_AskPhone(tipo);
        return false;
    }
    Crea_Lista();
    TFriends* l = Lista();
    if (!l) return false;
    l->ResetLoading();
    if (TProtocolo_zPosServer* p = Protocolo()) {
        // A list made while there was no protocol gets it now; one that already has a protocol
        // keeps it.
        if (!l->Protocolo()) l->SetProtocolo(p);
        // The list has to be attached before the read on the next line, which is given no list of
        // its own.
        p->SetAmigos(l);
        p->Lee_Amigos();
    }
    DatosModificados(nullptr, 0);
    return true;
}

void TServicioAmigos::Friends_StopService() {
    TParada parada{[this] {
        const uint64_t inicio = AhoraMs();
        // The source is stopped before the protocol disconnects, so the polling does not go on
        // over a session being closed.
        ParaFuenteAmigos();
        Config().GPRS_Sending_Enabled = false;
        if (TProtocolo_zPosServer* p = Protocolo()) p->Desconecta();
        const uint64_t pasado = AhoraMs() - inicio;
        // Keeps the progress title up for at least kMinimoParadaMs: a stop that took 50 ms sleeps
        // for the rest. The comparison must come first, because the values are unsigned and a
        // longer stop would turn the difference into an enormous wait.
        if (pasado < kMinimoParadaMs) EsperaMs(kMinimoParadaMs - pasado);
    }};
    DString error;
    ServiciosFachada().Ejecuta_Proceso_Lento(&TrabajoParada, &parada, error, Titulo().c_str(),
                                             TextoMenuAmigos(kTextoTituloParada).c_str());
    // Repeated outside the slow process so that the setting ends up off even if the work did not
    // get to run.
    Config().GPRS_Sending_Enabled = false;
    if (TFriends* l = Lista()) {
        TRelojTierra reloj;
        l->Disconnect();
        DatosModificados(l, kFlagsParada);
    }
    Repinta();
}

void TServicioAmigos::Click_Command_Friends_Disconnect() {
    // ShowDataTree would start a service that is off, so it is called only when there is something
    // to stop.
    if (HayFuenteAmigos()) ShowDataTree(0, nullptr);
}

// ---- The account ------------------------------------------------------------------------------------------

void TServicioAmigos::Friends_AskPhone(int tipo) {
    const DString inicial = Config().GPRS_Sending_Email.d_str();
    // Only kind 3 has the stored identity confirmed first. If the user declines, no dialog opens
    // and the page's continuation runs at once.
    if (tipo == 3 && !Friends_ConfirmPhone(inicial.c_str())) {
        Dispara_Continuacion_Pagina(false);
        return;
    }
    PideTexto(kEsperaCuenta, TextoMenuAmigos(780).c_str(), inicial.c_str(), kEntradaCuenta, kPasoCuenta);
}

bool TServicioAmigos::Friends_ConfirmPhone(const char* identidad) {
    DString& confirmada = IdentidadConfirmada();
    // The user is asked once per identity in a run; a different identity brings the question back.
    if (!confirmada.IsEmpty() && confirmada == identidad) return true;
    if (Pregunta(Formatea(TextoMenuAmigos(801), identidad).c_str(), MENSAJE_PREGUNTA_SI_NO) == RESPUESTA_SI) {
        confirmada = identidad;
        return true;
    }
    // A refusal also withdraws the stored approval, so Friends_Connect asks for the account and
    // the same identity has to be confirmed anew.
    Config().GPRS_Sending_Config_Ok = false;
    confirmada.Vacia();
    return false;
}

bool TServicioAmigos::Normaliza(DString& identidad, DString& error) {
    TProtocolo_zPosServer* p = Protocolo();
    if (!p) {
        error = kErrorSinServicio;
        return false;
    }
    // Rewrites the identity in place and gives its kind; 0 means it was not accepted, with the
    // reason in error.
    return p->Normaliza_Telefono(identidad, error) != 0;
}

void TServicioAmigos::Login_Correcto(const char* identidad, const char* argumento) {
    // Both settings must be in place before the command runs, because the command leads to
    // Friends_Connect, which reads them and would otherwise open the account dialog again.
    Config().GPRS_Sending_Email = identidad;
    Config().GPRS_Sending_Config_Ok = true;
    GuardaAjustes();
    EjecutaComanda(COMANDA_LISTA_AMIGOS, argumento);
}

bool TServicioAmigos::Friends_Login(const char* texto) {
    TProtocolo_zPosServer* p = Protocolo();
    // The previous session is closed before the new identity is tried, even if that identity then
    // turns out to be invalid.
    if (p) p->Desconecta();
    DString identidad = SinControl(texto);
    DString error;
    int codigo = 0;
    bool ok = Normaliza(identidad, error);
    // p is not null here, since Normaliza fails without a protocol.
    if (ok) ok = p->Login(identidad, error, codigo);
    // A failed login with a code is not yet an error: 2 asks for a registration and 3 for a
    // confirmation. Failures with code 0 go straight to the message at the end.
    if (ok || codigo != 0) {
        if (codigo == kCodigoRegistrar) {
            if (Pregunta(Formatea(TextoMenuAmigos(781), identidad.c_str()).c_str(), MENSAJE_PREGUNTA_SI_NO) !=
                RESPUESTA_SI) {
                Config().GPRS_Sending_Config_Ok = false;
                // False keeps the account dialog open, so another identity can be typed.
                return false;
            }
            // Reset so that the test for kCodigoValidar below sees the answer of the registration
            // and not the code left by the login.
            codigo = 0;
            error.Vacia();
            ok = p->Register(identidad, error, codigo, nullptr);
        } else if (codigo == kCodigoConfirmar) {
            if (!Friends_ConfirmPhone(identidad.c_str())) {
                // Posted and not run directly, as this function may still be inside the answer of
                // the account dialog.
                Dispara_Continuacion_Pagina(true);
                return false;
            }
            codigo = 0;
            error.Vacia();
            ok = p->Register(identidad, error, codigo, nullptr);
        }
        // Login and registration meet here. For example, a login answering 2, accepted by the
        // user, followed by a registration answering 5, opens the validation dialog.
        if (codigo == kCodigoValidar) {
            PideTexto(kEsperaCodigo, TextoMenuAmigos(782).c_str(), "", kEntradaCodigo, kPasoCodigo, nullptr, nullptr,
                      identidad.c_str());
            // True lets the account dialog close although nobody is logged in yet;
            // Friends_Register finishes the work when the code is typed.
            return true;
        }
    }
    if (ok) {
        Login_Correcto(identidad.c_str(), kArgumentoLoginOk);
        return true;
    }
    Pregunta(error.c_str(), MENSAJE_ERROR);
    Config().GPRS_Sending_Config_Ok = false;
    return false;
}

bool TServicioAmigos::Friends_Register(const char* identidad, const char* codigo) {
    TProtocolo_zPosServer* p = Protocolo();
    DString error;
    int nerror = 0;
    // The identity was normalised by Friends_Login before it was stored for this step, so only
    // control bytes are taken out here.
    const DString quien = SinControl(identidad);
    const DString valor = SinControl(codigo);
    // Without a protocol the comma expression sets the error text and yields false.
    const bool ok = p ? p->Register(quien, error, nerror, valor.c_str()) : (error = kErrorSinServicio, false);
    if (ok) {
        // An empty argument makes the list command open the friends list after connecting.
        Login_Correcto(quien.c_str(), "");
        return true;
    }
    Error(error.c_str());
    Config().GPRS_Sending_Config_Ok = false;
    return false;
}

void TServicioAmigos::SetPaginaAmigos(bool mostrada, const TFuncEvent* continuacion) {
    pagina_amigos_ = mostrada;
    if (!continuacion) {
        continuacion_pagina_.reset();
        return;
    }
    // The service keeps its own copy of the event, so the caller's may end after this call. A null
    // event drops the one stored before.
    continuacion_pagina_ = std::make_unique<TFuncEvent>();
    continuacion_pagina_->Copia(continuacion);
}

void TServicioAmigos::Dispara_Continuacion_Pagina(bool diferida) {
    // Firing does not clear the continuation: it stays until SetPaginaAmigos replaces or removes
    // it.
    if (!continuacion_pagina_) return;
    if (diferida)
        continuacion_pagina_->PostExecute(0, true);
    else
        continuacion_pagina_->Dispara(0);
}

// ---- Leaving the service ----------------------------------------------------------------------------------

void TServicioAmigos::Click_Command_Friends_Unregister() {
    const DString identidad = Config().GPRS_Sending_Email.d_str();
    VectorS<DString> opciones;
    // The order matters: the position of the text in the list is the choice that
    // Friends_OnUnregisterChoice receives, 0 for text 819 and 1 for 820.
    for (int t : {819, 820}) {
        const DString opcion = Formatea(TextoMenuAmigos(t), identidad.c_str());
        opciones.Inserta(&opcion);
    }
    PideEleccion(kEsperaBaja, "", opciones, 0, kPasoBaja);
}

void TServicioAmigos::Friends_OnUnregisterChoice(int eleccion) {
    if (eleccion < 0 || eleccion > 1) return;
    // Only the second option needs a further confirmation, and it is asked before anything is
    // disconnected.
    if (eleccion == 1) {
        const DString identidad = Config().GPRS_Sending_Email.d_str();
        if (Pregunta(Formatea(TextoMenuAmigos(821), identidad.c_str()).c_str(), MENSAJE_PREGUNTA_SI_NO) != RESPUESTA_SI)
            return;
    }
    // The polling is stopped before the request goes out. The list is then created if needed,
    // because the user may leave without having switched the service on in this run.
    Click_Command_Friends_Disconnect();
    Crea_Lista();
    TFriends* l = Lista();
    if (!l) return;
    DString error;
    // The service's modes start at 1, so choice 0 is sent as 1 and choice 1 as 2.
    if (!l->Unregister(eleccion + 1, error)) Error(error.c_str());
    DatosModificados(l, kFlagsBaja);
    // Runs whether or not the service accepted, after any error has been shown.
    Dispara_Continuacion_Pagina(true);
}

// ---- Adding, inviting and removing friends -----------------------------------------------------------------

void TServicioAmigos::Click_Command_Friends_Add() {
    VectorS<DString> opciones;
    for (int t : {824, 825, 854}) {
        const DString opcion = TextoMenuAmigos(t);
        opciones.Inserta(&opcion);
    }
    // The position of an option is the method number for the next step: text 825 is method 1,
    // preselected here, and text 854 is method 2.
    PideEleccion(kEsperaMetodo, TextoMenuAmigos(853).c_str(), opciones, 1, kPasoMetodo);
}

void TServicioAmigos::Click_Command_Friends_Add_paso2(int metodo, const char* texto) {
    RegistraComun("TVisor_Orvandal_Comun::Click_Command_Friends_Add_paso2", true);
    switch (metodo) {
    case 1:
        PideTexto(kEsperaIdentificador, TextoMenuAmigos(825).c_str(), texto ? texto : "", kEntradaCuenta,
                  kPasoIdentificador);
        break;
    case 2:
        // The phone dialog starts with the "+" of an international number unless the caller brings
        // a text.
        PideTexto(kEsperaIdentificador, TextoMenuAmigos(854).c_str(), texto && *texto ? texto : "+", kEntradaTelefono,
                  kPasoIdentificador);
        break;
    case 3:
        if (ConnectFacebookAmigos(nullptr) != 0) Facebook_GetFriends();
        break;
    default:
        break;
    }
}

bool TServicioAmigos::Friends_AddList(const char* texto, TElementoGPS* /*elemento*/, bool confirma) {
    VectorP<TNewFriend> nuevos(5, 5, true);
    // The typed text may name several identifiers, separated by commas or semicolons.
    DString todo(texto ? texto : "");
    // Turned into one separator so that a single split is enough: "111; 222," gives the
    // identifiers 111 and 222, and empty pieces are skipped below.
    todo.Sustituye(";", ",");
    VectorS<DString> partes;
    todo.Separa_En_Palabras(",", partes, -1, true);
    for (int i = 0; i < partes.Count(); ++i) {
        DString id = SinControl(partes[i]->c_str());
        id.Trim();
        if (id.IsEmpty()) continue;
        auto* n = new TNewFriend;
        n->tel = id;
        nuevos.Inserta(n);
    }
    std::vector<std::pair<DString, DString>> contactos;
    const bool hay_contactos = ContactosMarcadosAmigos(contactos);
    for (const auto& c : contactos) {
        auto* n = new TNewFriend;
        n->tel = SinControl(c.first.c_str());
        n->name = c.second;
        // A contact with nothing left after the cleaning is dropped; its record is in no list yet,
        // so it has to be deleted here.
        if (!n->tel.IsEmpty())
            nuevos.Inserta(n);
        else
            delete n;
    }
    // False keeps the identifier dialog open. The marks on the contacts are not touched in this
    // case.
    if (confirma && nuevos.Count() == 0) return false;
    // The marks are used up before the request, so the next addition does not send the same
    // contacts again.
    if (hay_contactos) VaciaContactosAmigos();
    if (!confirma) return true;
    TFriends* l = Lista();
    if (!l) {
        Error(kErrorSinServicio);
        return false;
    }
    int tipo_primero = 0;
    for (int i = 0; i < nuevos.Count(); ++i) {
        DString error;
        TProtocolo_zPosServer* p = Protocolo();
        // Rewrites each identifier into the service's form in place. A refusal does not stop the
        // addition: the record goes on with whatever its tel then holds.
        const int tipo = p ? p->Normaliza_Telefono(nuevos[i]->tel, error) : 0;
        if (i == 0) tipo_primero = tipo;
    }
    DString error;
    // The outcome is read record by record below, from nerror and amigo.
    l->CreateNewFriends(nuevos, error);
    // Borrowed pointers: the records remain in nuevos, which outlives this list.
    std::vector<TNewFriend*> invitar;
    TFriend* mostrar = nullptr;
    int tipo_invitar = tipo_primero;
    for (int i = 0; i < nuevos.Count(); ++i) {
        TNewFriend* n = nuevos[i];
        if (n->nerror == kResultadoInvitar) {
            // One request invites them all, so the kind of the first one decides the question and
            // the channel for the whole group.
            if (invitar.empty()) {
                DString e2;
                TProtocolo_zPosServer* p = Protocolo();
                // Normalising rewrites its argument, so a copy is used and the record keeps its
                // text.
                DString copia = n->tel;
                tipo_invitar = p ? p->Normaliza_Telefono(copia, e2) : 0;
            }
            invitar.push_back(n);
        } else if (n->nerror == kResultadoRechazadoAmigo || n->nerror == kResultadoRechazado) {
            DString t = n->error;
            t << "\r\n" << (n->name.IsEmpty() ? n->tel.c_str() : n->name.c_str());
            Error(t.c_str());
            // If several records name a friend, the last one is kept and a single properties page
            // opens at the end.
            if (n->nerror == kResultadoRechazadoAmigo && n->amigo) mostrar = n->amigo;
        }
    }
    bool respuesta = true;
    // A declined or failed invitation makes the whole answer false, although friends accepted by
    // the service have already been added.
    if (!invitar.empty()) respuesta = Friends_Invite(tipo_invitar, invitar);
    DatosModificados(l, 0);
    if (mostrar) AbrePropiedades(mostrar, "", nullptr);
    return respuesta;
}

bool TServicioAmigos::Friends_Invite(int tipo, std::vector<TNewFriend*>& nuevos) {
    DString muestra, peticion;
    for (size_t i = 0; i < nuevos.size(); ++i) {
        if (i) {
            muestra << ", ";
            peticion << ",";
        }
        // Two forms of the same identifiers: "111, 222" for the question and "111,222" without
        // blanks for the request.
        muestra << nuevos[i]->tel.c_str();
        peticion << nuevos[i]->tel.c_str();
    }
    // Any kind other than mail and social, including an unrecognised 0, uses text 840.
    const int texto = tipo == kIdentificadorMail ? 839 : tipo == kIdentificadorSocial ? 1101 : 840;
    if (Pregunta(Formatea(TextoMenuAmigos(texto), muestra.c_str()).c_str(), MENSAJE_ERROR_SI_NO) != RESPUESTA_SI)
        return false;
    DString error, mensaje;
    bool ok = false;
    if (tipo == kIdentificadorSocial) {
        Init_FacebookPtr();
        TFacebookElem* fb = visor_.elemento_social.get();
        ok = fb && fb->Invitaciones(peticion, DString(kMensajeInvitacionSocial), error);
    } else if (TFriends* l = Lista()) {
        ok = l->CreateInvitation(peticion, error, mensaje);
    } else {
        error = kErrorSinServicio;
    }
    // A message of at most one byte counts as none. A failed request that brings a longer message
    // is not treated as an error: the message is shown and the answer is true.
    if (!ok && mensaje.strlen() <= 1) {
        Error(error.c_str());
        return false;
    }
    if (mensaje.strlen() > 1) Pregunta(mensaje.c_str(), MENSAJE_INFORMACION);
    return true;
}

void TServicioAmigos::Click_Command_Friends_Remove(TElementoGPS* elemento) {
    auto* amigo = dynamic_cast<TFriend*>(elemento);
    TFriends* l = Lista();
    if (!amigo || !l) return;
    const DString nombre = amigo->GetDisplayName();
    if (Pregunta(Formatea(TextoMenuAmigos(1279), nombre.c_str()).c_str(), MENSAJE_PREGUNTA_SI_NO) != RESPUESTA_SI)
        return;
    DString error;
    // Must come before the removal, after which the element may no longer exist. If the removal is
    // refused, the viewer has already let go of the friend, but the list is not announced as
    // modified.
    visor_.Destroying(amigo); // the viewer holds no word to it from here on
    if (!l->RemoveFriend(amigo, error)) {
        Error(error.c_str());
        return;
    }
    DatosModificados(l, 0);
}

void TServicioAmigos::Click_Command_Friends_Create_Group(TElementoGPS* /*elemento*/) {
    TFriends* l = Lista();
    // One creation at a time: the pending group is a single field, and a second one would lose
    // track of the first.
    if (!l || grupo_pendiente_) return;
    auto* g = new TFriendGroup(l);
    // The group enters the list before its page opens, and for that reason a cancel in FinGrupo
    // has to take it out again.
    l->groups.Inserta(g);
    g->SetPadre(l);
    // Set before the page opens, because the page may answer from inside the call and FinGrupo
    // looks for the group here.
    grupo_pendiente_ = g;
    TFuncEvent fin(&FinGrupo, this);
    if (AbrePropiedades(g, "Create_Group", &fin) != 0) {
        // Answered at once (or no page): the creation ends as cancelled.
        TFuncEvent ya(&FinGrupo, this);
        // Code 0 is a cancel. If the page has already completed the creation, the pending group is
        // null and this firing has no effect.
        ya.Dispara(0);
    }
}

// ---- The social network -----------------------------------------------------------------------------------

void TServicioAmigos::Init_FacebookPtr() {
    if (visor_.elemento_social) return;
    RegistraComun("TVisor_Orvandal_Comun::Init_FacebookPtr", true);
    // The function deleter lets the viewer hold and destroy the element without knowing its full
    // type.
    visor_.elemento_social = std::unique_ptr<TFacebookElem, void (*)(TFacebookElem*)>(
        new TFacebookElem(&visor_), [](TFacebookElem* e) { delete e; });
}

void TServicioAmigos::Click_Command_Facebook_Page(const char* pagina, TFuncEvent* continuacion) {
    RegistraComun("TVisor_Orvandal_Comun::Click_Command_Facebook_Page", true);
    Init_FacebookPtr();
    TFacebookElem* fb = visor_.elemento_social.get();
    if (TFriends* l = Lista()) {
        // Icon and profile are copied again on each opening, so the page follows the current own
        // data and not what it was when the element was created.
        fb->icon = l->GetStatusIcon();
        if (TZPosClient* c = l->Cliente()) fb->profileId = c->MyData().facebook;
    }
    fb->pageText = pagina ? pagina : "";
    if (continuacion) esperada_ = kEsperaPaginaSocial;
    AbrePropiedades(fb, "Facebook", nullptr);
}

bool TServicioAmigos::Facebook_IsLinked() {
    Init_FacebookPtr();
    DString usuario;
    TFacebookElem* fb = visor_.elemento_social.get();
    // Being connected is not enough: the connected user must also be the one in the own data the
    // client holds for this account.
    if (!fb->IsConnected(usuario) || usuario.IsEmpty()) return false;
    TFriends* l = Lista();
    TZPosClient* c = l ? l->Cliente() : nullptr;
    return c && c->MyData().facebook == usuario;
}

bool TServicioAmigos::Facebook_LinkAccount() {
    Init_FacebookPtr();
    DString usuario;
    TFacebookElem* fb = visor_.elemento_social.get();
    TFriends* l = Lista();
    TZPosClient* c = l ? l->Cliente() : nullptr;
    if (!fb->IsConnected(usuario) || !c) return false;
    const DString propio = c->MyData().facebook;
    // Already linked to this same user: there is nothing to ask or change, and false says that no
    // new link was made.
    if (propio == usuario.c_str()) return false;
    DString pregunta;
    // An account without a link gets a plain request; one linked to another user is shown both
    // identities, since accepting replaces the first.
    if (propio.IsEmpty())
        pregunta = "Aceptas vincular tu cuenta de Orvandal-Zezave con tu cuenta de Facebook? Orvandal-Zezave solo la "
                   "usar\xc3\xa1 para que otros amigos de facebook te encuentren m\xc3\xa1s facilmente";
    else
        pregunta = Formatea(DString("Tu cuenta de AMIGOS ya esta vinculada a otra cuenta de Facebook: %s \r\nQuieres "
                                    "ahora cambiarla, y vincular tu cuenta de amigos con esta otra cuenta de "
                                    "Facebook: %s ?"),
                            propio.c_str(), usuario.c_str());
    if (Pregunta(pregunta.c_str(), MENSAJE_PREGUNTA_SI_NO) != RESPUESTA_SI) return false;
    TValCampo valor;
    valor.texto = usuario;
    DString error;
    // The link is stored through the user's own entry as a field change, and a refusal there
    // leaves its text in error.
    if (!l->Myself().Modifica_Campo_Global2(TEnumCampo(3210), valor, error)) {
        Error(error.c_str());
        return false;
    }
    Pregunta("Tu cuenta de Orvandal-Zezave esta ya vinculada con tu cuenta Facebook", MENSAJE_SIMPLE);
    return true;
}

int TServicioAmigos::ConnectFacebookAmigos(TFuncEvent* continuacion) {
    RegistraComun("TVisor_Orvandal_Comun::ConnectFacebookAmigos", true);
    Init_FacebookPtr();
    DString usuario;
    if (visor_.elemento_social->IsConnected(usuario)) {
        ConnectFacebookAmigos_p2(continuacion);
        return 0;
    }
    RegistraComun("TVisor_Orvandal_Comun::ConnectFacebookAmigos !conn", true);
    // With the setting on, the login is tried directly and its error shown; with it off, the
    // social network page opens with an explanatory text.
    if (bool(Config().FacebookConnect)) {
        DString error;
        if (!visor_.elemento_social->Login(1, error)) {
            Error(error.c_str());
            return 0;
        }
        ConnectFacebookAmigos_p2(continuacion);
    } else {
        Click_Command_Facebook_Page(TextoMenuAmigos(1089).c_str(), nullptr);
    }
    return 0;
}

void TServicioAmigos::ConnectFacebookAmigos_p2(TFuncEvent* continuacion) {
    RegistraComun("TVisor_Orvandal_Comun::ConnectFacebookAmigos_p2", true);
    // The user is asked to link only if the accounts are not linked yet, and the continuation runs
    // only when they are linked at the end.
    if ((Facebook_IsLinked() || Facebook_LinkAccount()) && continuacion) continuacion->Dispara(0);
}

void TServicioAmigos::Click_Command_Facebook_Login(int tipo) {
    RegistraComun("TVisor_Orvandal_Comun::Click_Command_Facebook_Login", true);
    Init_FacebookPtr();
    DString error;
    // A failure without a text stays silent; the element is announced as modified in either case.
    if (!visor_.elemento_social->Login(tipo, error) && !error.IsEmpty()) Error(error.c_str());
    DatosModificados(visor_.elemento_social.get(), 0);
}

void TServicioAmigos::Facebook_GetFriends() {
    Init_FacebookPtr();
    DString error;
    // Here too, a failure is shown only if it brings a text.
    if (!visor_.elemento_social->GetFriends(error, nullptr) && !error.IsEmpty())
        Pregunta(error.c_str(), MENSAJE_SIMPLE);
}

// ---- The timer step -----------------------------------------------------------------------------------------

bool TServicioAmigos::AmigosListos() const {
    TFriends* l = Lista();
    return l && l->IsConnected();
}

void TServicioAmigos::Propiedades_Amigos() {
    // The list is created first, so the properties can be opened before the service has ever been
    // switched on.
    Crea_Lista();
    if (TFriends* l = Lista()) AbrePropiedades(l, "{R89}", nullptr);
}

void TServicioAmigos::Envia_Mensaje_Amigo(TElementoGPS* amigo, const char* texto) {
    if (dynamic_cast<TFriend*>(amigo)) visor_.Friends_SendMessage(amigo, texto, 1, nullptr, nullptr, nullptr);
}

void TServicioAmigos::Mensaje_Elemento(TElementoGPS* elemento) {
    if (dynamic_cast<TFrMessage*>(elemento)) visor_.Friends_SendMessage(nullptr, "", 0, nullptr, elemento, nullptr);
}

bool TServicioAmigos::CompartirFichero(const TStringNomFitx& fichero, DString& error) {
    TFriends* l = Lista();
    if (!l) {
        error = kErrorSinServicio;
        return false;
    }
    return l->ShareFile(fichero, error);
}

bool TServicioAmigos::PublicaElemento(TElementoGPS* elemento, const char* texto) {
    Cuenta_Web_Visor(visor_);
    TServiciosCompartirTrack servicios;
    return Comparte_Track(servicios, elemento, texto ? texto : "");
}

void TServicioAmigos::Friends_TimerStep() {
    TFriends* l = Lista();
    if (!l) return;
    const bool conectado = l->IsConnected();
    // Signalled only on the step where the connection appears, not on every step while it lasts.
    if (conectado && !conectado_visto_) listos_.SetEvent();
    conectado_visto_ = conectado;

    bool aviso = false, repinta = false;
    // Each counter is read once, and that same value is compared and stored. A change arriving in
    // the middle of the step therefore still differs from the copy at the next one.
    const int32_t cambios = l->contadorCambios.load();
    const int32_t anyadidos = l->contadorMovidos.load();
    const int32_t mensajes = l->versionMensajes.load();
    const bool movio_cambios = cambios != copia_cambios_;
    const bool movio_anyadidos = anyadidos != copia_anyadidos_;
    const bool movio_mensajes = mensajes != copia_mensajes_;
    const uint64_t ahora = AhoraMs();
    if (movio_cambios || movio_anyadidos || movio_mensajes) {
        copia_cambios_ = cambios;
        copia_anyadidos_ = anyadidos;
        copia_mensajes_ = mensajes;
        // Removed friends are purged only when the list itself changed, before the sort that
        // follows.
        if (movio_cambios) l->PurgeRemovedFriends();
        l->SortByConfig();
        // Friends that only moved need no announcement. If contadorMovidos goes from 4 to 5 and
        // the other two stand still, aviso stays false and the viewer is merely repainted, and
        // only with the friends page shown.
        aviso = movio_cambios || movio_mensajes;
        repinta = movio_anyadidos && pagina_amigos_;
    } else if (pagina_amigos_ && ahora - ultimo_refresco_ > kRepintadoListaMs) {
        repinta = true;
    }

    // Each report slot is taken whole: a report the polling thread sets meanwhile waits for the next step.
    bool sono_mensaje = false;
    if (TZPosClient* c = l->Cliente()) {
        if (c->newMessage.exchange(nullptr) != nullptr) {
            Sonido(kSonidoMensaje);
            // Messages are marked read before the badge is brought up to date, so the badge
            // already reflects it.
            if (AppVisible()) l->MarkAllRead();
            l->UpdateBadge();
            aviso = true;
            sono_mensaje = true;
        }
        if (c->readMessage.exchange(nullptr) != nullptr) Sonido(kSonidoLeido);
        // The test of sono_mensaje comes first on purpose: after a message sound the slot is not
        // emptied, and the moved friend is announced on a later step instead of sounding over the
        // message.
        if (!sono_mensaje && c->movedFriend.exchange(nullptr) != nullptr) {
            Sonido(kSonidoAmigo);
            aviso = true;
        }
    }
    if (aviso)
        DatosModificados(l, 0);
    else if (repinta)
        Repinta();
    // Either kind of update restarts the interval of the periodic repaint.
    if (aviso || repinta) ultimo_refresco_ = ahora;
}

bool TServicioAmigos::Muestra_Fotos_Amigos(int /*modo*/) {
    // No photo view of the friends exists in this program.
    return false;
}
