// TServicioAmigos: the friends service as the viewer holds it (viewer/viewer_services.h): every user action
// on the friends service that arrives from the viewer's commands and the friends pages, and the timer step
// that refreshes the list, the badge and the friends' sounds. The online services make one for the viewer at
// start-up (engine_stages_online.cpp); the tests make their own.
//
// Files: friends_commands.cpp (switching on and off, the account, leaving, adding, inviting and removing
// friends, groups, the social network, the timer step), friends_chat_commands.cpp (messages, chats,
// expenses, objects, attachments, pictures and badges), attachment_names.cpp (the confined download name).
//
// Dialog conventions. A question goes through the data set's message box (6 yes, 7 no); a text input
// through the viewer's input_text callback, a choice through ask_radio, a list through listas, each with a
// TFuncEvent continuation: a text input fires it with code 1 (accepted) or 0 and the typed text, and closes
// the dialog unless the continuation cleared the event's flag; a choice fires it with a positive code when
// accepted and the chosen index as its text, in decimal (the viewer's answer convention); a property page
// fires its continuation with a positive code when accepted and stays open when the continuation cleared the
// flag; a list answers through the viewer (Respuesta_Amigos). Without the callback the command ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "viewer/viewer_services.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TFriend;
class TFriendGroup;
class TFriends;
class TFrMessage;
class TFuncEvent;
class TNewFriend;
class TProtocolo_zPosServer;
class TVisor_Orvandal_Comun;
struct TFuncEventArgs;

// Owned by whoever made it (the online start-up stage, or a test); the viewer holds it without owning it and
// must be told (SetServicioAmigos(nullptr)) before it goes. User-interface thread only, but for the report
// slots of the friends client, which the polling thread fills and the timer step takes atomically.
class TServicioAmigos : public TServicioAmigosVisor {
public:
    // Awaited-answer kinds.
    static constexpr int kEsperaIdentificador = 57;
    static constexpr int kEsperaCuenta = 58;
    static constexpr int kEsperaCodigo = 59;
    static constexpr int kEsperaMensaje = 60;
    static constexpr int kEsperaMetodo = 62;
    static constexpr int kEsperaBaja = 63;
    static constexpr int kEsperaFuenteFoto = 64;
    static constexpr int kEsperaAmigosSociales = 65;
    static constexpr int kEsperaAmigoObjeto = 66;
    static constexpr int kEsperaTextoObjeto = 67;
    static constexpr int kEsperaPaginaSocial = 73;
    // Input options of the account, code and phone inputs.
    static constexpr int kEntradaCuenta = 48;
    static constexpr int kEntradaCodigo = 32;
    static constexpr int kEntradaTelefono = 289;
    // The stop keeps its progress window at least this long, ms.
    static constexpr uint64_t kMinimoParadaMs = 2000;
    // The list page is repainted at least this often while nothing moves, ms.
    static constexpr uint64_t kRepintadoListaMs = 60000;
    // Data-modified flags of the stop and of leaving the service.
    static constexpr int kFlagsParada = 66;
    static constexpr int kFlagsBaja = 2;
    // Pages and lists of the application.
    static constexpr int kModoListaAmigos = 2176;
    // The list mode and title of the friends' activity feed (command 3235).
    static constexpr int kModoListaActividad = 2184;
    static constexpr const char* kTituloActividad = "Actividad";
    static constexpr int kModoListaChat = 64;
    static constexpr int kModoListaGastos = 2184;
    static constexpr int kModoListaEnvio = 131;
    static constexpr int kModoListaSocial = 643;
    static constexpr int kModoDialogoImagen = 50;
    static constexpr int kFotoAmigo = 3;
    // Warnings of the chat command.
    static constexpr int kAvisoSinAmigo = 26002;
    static constexpr int kAvisoSinChat = 26003;
    // Sounds of the timer step, in the program folder's "symbols/sounds".
    static constexpr const char* kSonidoMensaje = "soundNewMessage.wav";
    static constexpr const char* kSonidoLeido = "soundMessageReaded.wav";
    static constexpr const char* kSonidoAmigo = "soundNewFriendOn.wav";
    // Texts the commands show as they stand.
    static constexpr const char* kTextoSinLista = "nolist";
    static constexpr const char* kArgumentoLoginOk = "clufok";
    static constexpr const char* kEventoActivado = "AmigosActivated";
    static constexpr const char* kPreguntaLiquidar = "Deseas liquiadar la deuda con %s de %s ?";
    static constexpr const char* kPreguntaBorrarTodo = "Do you really want to delete al messages with %s?";
    static constexpr const char* kPreguntaAbrir = "Do you want to open %s ?";
    static constexpr const char* kErrorSinFichero = "Cannot send no-File Objects";
    static constexpr const char* kErrorFotoSocial = "Error composing facebook url for your picture";
    static constexpr const char* kErrorSinServicio = "The friends service is not running";

    explicit TServicioAmigos(TVisor_Orvandal_Comun& visor);
    ~TServicioAmigos() override;
    TServicioAmigos(const TServicioAmigos&) = delete;
    TServicioAmigos& operator=(const TServicioAmigos&) = delete;

    // ---- TServicioAmigosVisor ----
    TElementoGPS* EnviaMensaje(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                               TElementoGPS* existente, const char* parametros, DString& error) override;
    TElementoGPS* ListaGastos(TElementoGPS* amigo, DString& error) override;
    bool Ejecuta_Comanda_Amigos(TCommandOrvandaladv& comanda) override;
    bool ShowDataTree(int tipo, const char* texto) override;
    void Friends_TimerStep() override;
    bool Click_Command_Friends_Chat(TElementoGPS* elemento, int parte) override;
    int GetBadgeNumber(TElementoGPS* elemento, int comanda) override;
    bool Respuesta_Amigos(int tipo, bool aceptada, const char* texto, int eleccion, TElementoGPS* elegido) override;
    bool Muestra_Fotos_Amigos(int modo) override;
    bool AmigosListos() const override;
    bool CompartirFichero(const TStringNomFitx& fichero, DString& error) override;
    bool PublicaElemento(TElementoGPS* elemento, const char* texto) override;

    // ---- Friends list page and chat messages ----
    // Command 3206: the friends list (made when missing) in its property page.
    void Propiedades_Amigos();
    // A chat text sent to the friend (kind 1); nothing for an element that is no friend.
    void Envia_Mensaje_Amigo(TElementoGPS* amigo, const char* texto);
    // Command 3224: a received message sent again (no friend, empty text, kind 0); nothing for another element.
    void Mensaje_Elemento(TElementoGPS* elemento);

    // ---- Switching on and off, the account (friends_commands.cpp) ----
    bool Friends_Connect(int tipo);
    void Friends_AskPhone(int tipo);
    bool Friends_Login(const char* identidad);
    bool Friends_Register(const char* identidad, const char* codigo);
    bool Friends_ConfirmPhone(const char* identidad);
    void Friends_StopService();
    void Click_Command_Friends_Disconnect();
    void Click_Command_Friends_Unregister();
    void Friends_OnUnregisterChoice(int eleccion);

    // ---- Friends and groups ----
    void Click_Command_Friends_Add();
    void Click_Command_Friends_Add_paso2(int metodo, const char* texto);
    bool Friends_AddList(const char* texto, TElementoGPS* elemento, bool confirma);
    bool Friends_Invite(int tipo, std::vector<TNewFriend*>& nuevos);
    void Click_Command_Friends_Remove(TElementoGPS* elemento);
    void Click_Command_Friends_Create_Group(TElementoGPS* elemento);

    // ---- The social network ----
    void Init_FacebookPtr();
    void Click_Command_Facebook_Page(const char* pagina, TFuncEvent* continuacion);
    int ConnectFacebookAmigos(TFuncEvent* continuacion);
    void ConnectFacebookAmigos_p2(TFuncEvent* continuacion);
    bool Facebook_IsLinked();
    bool Facebook_LinkAccount();
    void Click_Command_Facebook_Login(int tipo);
    void Facebook_GetFriends();

    // ---- Messages, chats, expenses, objects and pictures (friends_chat_commands.cpp) ----
    void Click_Command_Friends_Liquidar(TElementoGPS* elemento);
    void Click_Command_Friends_DeleteMsg(TElementoGPS* elemento);
    void Click_Command_Friends_DeleteAll(TElementoGPS* elemento);
    void Click_Command_Friends_SendTo(TElementoGPS* elemento, const char* texto);
    void Friends_AskObjectMessage(TElementoGPS* objeto, TElementoGPS* amigo);
    void Friends_SendObject(TElementoGPS* objeto, TElementoGPS* amigo, const char* texto);
    void Click_Command_Friends_DownloadAtach(TElementoGPS* elemento);
    void Click_Command_Friends_ShowPicture(TElementoGPS* elemento);
    void Friends_OnPhotoSource(int fuente);
    void Friends_SetFacebookPicture();
    void Friends_OnListClosed(TElementoGPS* amigo, int parte);

    // The friends list of the data set, null without one.
    TFriends* Lista() const;
    // The chooser of command 2626 (null before the first use).
    TElementoGPS* ElegidorEnvio() const { return elegidor_.get(); }
    // The awaited-answer kind the last dialog set (0 none).
    int Esperada() const { return esperada_; }
    // The folder attachments are downloaded into (the viewer's download folder).
    virtual TStringNomFitx CarpetaDescargas() const;
    // The friends list page was opened (with the continuation to fire when a login is abandoned or the
    // account left) or closed.
    void SetPaginaAmigos(bool mostrada, const TFuncEvent* continuacion);
    bool PaginaAmigos() const { return pagina_amigos_; }
    // The event set each time the list turns connected.
    TEventZVK& EventoListos() { return listos_; }

protected:
    // The friend notifications' answers use the protocol and the wait below.
    friend class TNotificacionesAmigos;

    // ---- What the commands need of the rest of the program; the tests replace them ----
    // Whether the friends position source runs (the fleet's port 2 reader).
    virtual bool HayFuenteAmigos();
    // Starts the friends position source (through the viewer's friends server switch).
    virtual bool Conecta_Servidor_Amigos(int tipo);
    // Stops the friends positions in the fleet.
    virtual void ParaFuenteAmigos();
    // The friends' server protocol object, null when the protocol list has none.
    virtual TProtocolo_zPosServer* Protocolo();
    // Monotonic milliseconds, and a wait of the stop.
    virtual uint64_t AhoraMs();
    virtual void EsperaMs(uint64_t ms);
    // Plays a sound of the program folder's "symbols/sounds".
    virtual void Sonido(const char* nombre);
    // Hands a file to the desktop's opener (the path as its one argument).
    virtual bool AbreConShell(const TStringNomFitx& fichero);
    // Queues a usage event.
    virtual void EventoUso(const char* evento);
    // Closes the data-tree page, and shows the friends list page.
    virtual void CierraPaginaArbol();
    virtual void ShowFriendsList();
    // Opens the element's property page through the application's Properties callback, with the continuation
    // (may be null) that the page fires when it closes: 0 when the page is left open, another value when it
    // answered at once, -1 when no page can be opened.
    virtual int AbrePropiedades(TElementoGPS* elemento, const char* titulo, TFuncEvent* continuacion);
    // Shows a picture through the application's photo view.
    virtual bool VistaFoto(const TStringNomFitx& fichero, int modo);
    // Whether the application is in front.
    virtual bool AppVisible();
    // Downloads a message's attachment address into the file.
    virtual bool DescargaAdjunto(const char* url, const TStringNomFitx& destino, DString& error);
    // Writes the settings file.
    virtual void GuardaAjustes();
    // Repaints the map view.
    virtual void Repinta();
    // Runs a command through the viewer's general executor (the application runs 3204).
    virtual void EjecutaComanda(int comanda, const char* argumento);

    // A data-modified notice for the element (null: all) with the flags.
    void DatosModificados(TElementoGPS* elemento, int flags);
    // The message box under the caption {E1}; the pressed button.
    int Pregunta(const char* texto, uint32_t flags);
    void Error(const char* texto);

    TVisor_Orvandal_Comun& visor_;

private:
    // Steps of the continuations (value2 of the dialog events).
    enum TPaso : int {
        kPasoCuenta = 1,
        kPasoCodigo,
        kPasoIdentificador,
        kPasoMetodo,
        kPasoBaja,
        kPasoTextoObjeto,
        kPasoFuenteFoto,
        kPasoMensaje,
    };
    // Continuations of the dialogs.
    static void FinTexto(TFuncEventArgs* args);
    static void FinEleccion(TFuncEventArgs* args);
    static void FinGrupo(TFuncEventArgs* args);
    bool PideTexto(int espera, const char* prompt, const char* inicial, int opciones, int paso,
                   TElementoGPS* elemento = nullptr, TElementoGPS* elemento2 = nullptr, const char* texto = nullptr);
    bool PideEleccion(int espera, const char* prompt, const VectorS<DString>& opciones, int elegida, int paso);
    bool PideLista(int espera, TElementoGPS* raiz, int modo, int flags, const char* titulo);
    void Crea_Lista();
    // The element while the friends list or the data set still holds it, else null: a dialog's elements may
    // die while it is open.
    TElementoGPS* Vivo(TElementoGPS* elemento) const;
    void Dispara_Continuacion_Pagina(bool diferida);
    bool Normaliza(DString& identidad, DString& error);
    void Login_Correcto(const char* identidad, const char* argumento);

    int esperada_ = 0;
    TElementoGPS* espera_elemento_ = nullptr; // checked with Vivo before use
    TElementoGPS* espera_elemento2_ = nullptr;
    DString espera_texto_;
    // The friends-page continuation, fired when a login is abandoned or the account is left.
    std::unique_ptr<TFuncEvent> continuacion_pagina_;
    bool pagina_amigos_ = false;
    // The counters of the list last seen, and the time of the last refresh.
    int32_t copia_cambios_ = 0;
    int32_t copia_anyadidos_ = 0;
    int32_t copia_mensajes_ = 0;
    uint64_t ultimo_refresco_ = 0;
    bool conectado_visto_ = false;
    TEventZVK listos_;
    // The group whose page is open, and the chooser of command 2626.
    TFriendGroup* grupo_pendiente_ = nullptr;
    std::unique_ptr<TElementoGPS> elegidor_;
    // The identity the user confirmed last (the program's run).
    static DString& IdentidadConfirmada();
};

// A language text of the menu section; the reference itself ("{Hn}") when the language has no such text, so
// that a missing text still says which one it is.
DString TextoMenuAmigos(int n);

// The attachment name of a peer confined to one file name inside a folder: only its last path part is kept,
// control bytes, "..", and the characters a file name may not hold are dropped, and it is cut to a bounded
// length keeping its extension. Empty when nothing usable is left (the caller then refuses the download).
DString NombreAdjuntoSeguro(const char* nombre);
// The longest name NombreAdjuntoSeguro gives, in bytes.
constexpr int kMaxNombreAdjunto = 120;

// The imported contacts the user ticked (friends_contacts.cpp), as {identifier, name}; false when no contacts
// list exists. VaciaContactosAmigos empties the list.
bool ContactosMarcadosAmigos(std::vector<std::pair<DString, DString>>& marcados);
void VaciaContactosAmigos();
