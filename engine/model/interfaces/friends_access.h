// What the folders below the online services see of the friends service's objects, and what the friends
// list needs of the friends position source: the friends list as the model's forms read it (TFriends
// implements TAccesoAmigos), a received message (TFrMessage implements TMensajeAmigoBase), the friends
// list and a friend as the position source and its mobiles read them (TFriends implements
// TListaAmigosPosicion, TFriend implements TAmigoMovil), the friend's mobile as the friend drives it
// (TMovilAmigo, implemented by the position source's friend mobile) and the request table of the friends
// protocol object that the list calls (TPeticionesAmigos, implemented by the position source's protocol;
// engine/online's TPeticionesZPosDirectas runs the client's requests on the calling thread until then).
// engine/online fills the first four; callers find them by dynamic_cast on the element they are given.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/time_values.h"

class TDibIG;
class TElementoGPS;
class TFrMessage;
class TFriend;
class TFriendGroup;
class TFriendsActivity;
class TItemXML;
class TMonitorProc;
class TNewFriend;
class TPuntoCoord;
class TStringNomFitx;
class TZPosClient;
template <class T> class VectorP;

// The friends list: the user's own entry and the friends, in the list's order. Owned by the data set;
// user-interface thread.
class TAccesoAmigos {
public:
    virtual ~TAccesoAmigos() = default;
    // The user's own entry (TFriendMyself); null while the user is not logged in.
    virtual TElementoGPS* AmigoPropio() const = 0;
    virtual int NumAmigos() const = 0;
    // Friend i; null outside 0..NumAmigos()-1.
    virtual TElementoGPS* Amigo(int indice) const = 0;
    // The friends service's numeric id of an entry of the list (the own entry too); -1 for anything else.
    virtual int IdAmigo(const TElementoGPS* amigo) const = 0;
};

// A received message of the friends service.
class TMensajeAmigoBase {
public:
    virtual ~TMensajeAmigoBase() = default;
    virtual const char* TextoMensaje() const = 0;
    virtual int IdMensaje() const = 0;
    virtual TTempsUTC TiempoMensaje() const = 0;
    // The "val" item of an expense, signed by who paid.
    virtual double ImporteMensaje() const = 0;
    // The friend the message is with.
    virtual TElementoGPS* AmigoMensaje() const = 0;
    // The attached picture, its loading started on first call; null when the message has none. Owned by
    // the message.
    virtual TDibIG* ImagenMensaje() = 0;
};

// The friends list as the friends position source reads it. Owned by the data set; the lookup and the
// counter may be read from any thread, the other two run on the thread of the connection.
class TListaAmigosPosicion {
public:
    virtual ~TListaAmigosPosicion() = default;
    // The friend (or the own entry) with that service id; null when none.
    virtual TElementoGPS* BuscaAmigo(int32_t mid) = 0;
    // Raised each time a merge changed the friends.
    virtual int32_t ContadorCambios() const = 0;
    // The login at connection time failed: the placeholder shows the error; for the answer codes that
    // ask the user again, reintento receives the retry text.
    virtual void OnLoginError(const DString& error, int codigo, DString& reintento) = 0;
    // Links the progress monitor of the running connection to the placeholder (null unlinks it).
    virtual void SetLoadingMonitor(TMonitorProc* monitor) = 0;
};

class TMovilAmigo;

// A friend as its mobile on the map reads it. Owned by the friends list.
class TAmigoMovil {
public:
    virtual ~TAmigoMovil() = default;
    // The friend's last position when it may be shown, else null.
    virtual const TPuntoCoord* PosicionAmigo() = 0;
    // Seconds since 1970 (UTC) of that position; below 1.0 none.
    virtual double TiempoAmigo() const = 0;
    virtual DString NombreAmigo() const = 0;
    // The mobile's constructor stores itself here; its destructor stores null first. The friend owns
    // the mobile stored and deletes it with itself.
    virtual void SetMovil(TMovilAmigo* movil) = 0;
    virtual TMovilAmigo* Movil() const = 0;
};

// A friend's mobile as the friend drives it. Owned by the friend (deleted with it).
class TMovilAmigo {
public:
    virtual ~TMovilAmigo() = default;
    // Appends a "tracklog" text of the friends answer to the mobile's track; true when it changed.
    virtual bool AppendTrackLog(const char* texto) = 0;
    // The mobile's track element, null while it has none.
    virtual TElementoGPS* TrackMovil() = 0;
};

// The requests of the friends protocol object that the friends list makes. Each is one synchronous
// request; true on success, else false with the error text. Not owned by the list.
class TPeticionesAmigos {
public:
    virtual ~TPeticionesAmigos() = default;
    // The protocol's client: its own data and report slots.
    virtual TZPosClient* Cliente() = 0;
    // The message counter raised by one: the local number of a new message.
    virtual int32_t NuevoNumeroMensaje() = 0;
    virtual bool RemoveFriend(TFriend* amigo, DString& error) = 0;
    virtual bool CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error) = 0;
    virtual bool CommitFriendsChanges(DString& error) = 0;
    virtual bool CommitMyData(DString& error) = 0;
    virtual bool Unregister(int tipo, DString& error) = 0;
    // Answers the delivery kind, the two texts and the message of the invitation.
    virtual bool CreateInvitation(const DString& identidades, int& tipo, DString& texto1, DString& texto2,
                                  DString& mensaje, DString& error) = 0;
    virtual bool ShareFile(const TStringNomFitx& fichero, DString& error) = 0;
    virtual bool ShareFileDelete(const DString& url, DString& error) = 0;
    virtual bool CommitMyIcon(const TStringNomFitx& fichero, DString& error) = 0;
    virtual bool DeleteMessages(int32_t mid, DString& error) = 0;
    virtual bool DeleteMessage(int32_t idmsg, DString& error) = 0;
    virtual bool CreateNewGroup(TFriendGroup* grupo, DString& error) = 0;
    virtual bool ActuActivity(TFriendsActivity* actividad, DString& error) = 0;
    // subir: the message goes as an upload (an attached file, or to the service itself).
    virtual bool SendMessage(TFrMessage* mensaje, bool subir, DString& error) = 0;
    virtual bool GetMessages(int32_t mid, int nmax, DString& error) = 0;
    // The "File" items of the friend's shared files into nodo.
    virtual bool GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error) = 0;
    // Asks the service to set the status on the friend's messages (mode bit 0 chat, bit 1 expenses).
    virtual bool SetMessagesStatusB(TFriend* amigo, int status, int modo) = 0;
    // Re-reads the client's stored friends answer into the list.
    virtual void RefreshFriends() = 0;
    virtual void Desconecta() = 0;
    virtual DString StatusText() = 0;
};
