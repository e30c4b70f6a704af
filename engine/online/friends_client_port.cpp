// TZPosClient seen through the friends position source's door (friends_client_port.h).
#include "online/friends_client_port.h"

#include "base/file_name.h"
#include "base/xml.h"
#include "geodesy/point.h"
#include "gps/protocols/friends_server_protocol.h"
#include "model/elements/element_block.h"
#include "online/friend_chat.h"
#include "online/friend_id.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_list.h"

namespace {

// Owns its client; each operation is the client's own.
class TClienteAmigosZPos : public TClienteAmigos {
public:
    // Login, like Register below, passes the service's numeric error through nerror untouched,
    // because the viewer's login step branches on it and not only on the true or false answer.
    bool Login(const DString& identificador, DString& error, int& nerror, TMonitorProc* monitor) override {
        return client.Login(identificador, error, nerror, monitor);
    }
    bool Register(const DString& identificador, const char* codigo, DString& error, int& nerror,
                  TMonitorProc* monitor) override {
        return client.Register(identificador, codigo, error, nerror, monitor);
    }
    bool Unregister(int modo, DString& error, TMonitorProc* monitor) override {
        if (!client.tUnregister(modo, error, monitor)) return false;
        // The session id goes only once the service has accepted the request; after a refusal it
        // stays as it was. The stored friends answer and the position counter are left alone here,
        // unlike in Logout.
        client.sid = 0;
        return true;
    }
    void Logout() override { client.ResetSession(); }
    int32_t LoginId() const override { return client.sid; }
    int32_t MsgCounter() const override { return client.msgCounter; }
    // The exchange reads and empties the slot in one atomic step. With a separate read and clear,
    // a report set by the polling thread between the two would be lost. The pointer belongs to the
    // friends list, so the caller must not delete it.
    TFrMessage* TakeNewMessage() override { return client.newMessage.exchange(nullptr); }
    TFrMessage* TakeReadMessage() override { return client.readMessage.exchange(nullptr); }
    TFriend* TakeMovedFriend() override { return client.movedFriend.exchange(nullptr); }
    TCriticalSectionZVK& FriendsLock() override { return client.Lock(); }
    TItemXML* FriendsAnswer() override { return client.FriendsAnswer(); }
    int CheckId(const DString& identificador, DString& error) override { return CheckFriendId(identificador, error); }

    bool Exchange(const TPuntVol* punto, DString& error, TMonitorProc* monitor, bool primero) override {
        // primero travels on as conContador: when it is false the request carries 0 in place of
        // the position counter.
        return client.MyPosition(punto, error, monitor, primero);
    }
    void ParseFriends(TListaAmigosPosicion* lista, bool primero) override {
        // A list of another kind, or a null one, is passed over without an error, and the stored
        // answer stays where it is.
        if (TFriends* amigos = dynamic_cast<TFriends*>(lista)) client.ParseFriends(*amigos, primero);
    }
    bool GetMessages(TListaAmigosPosicion* lista, int32_t mid, int nmax, DString& error,
                     TMonitorProc* monitor) override {
        TFriends* amigos = dynamic_cast<TFriends*>(lista);
        // The cast gives null for a null list as well as for one of another class, so both end
        // here before anything is sent.
        if (!amigos) {
            error = kErrorSinLista;
            return false;
        }
        return client.GetMessages(*amigos, mid, nmax, error, monitor);
    }
    int32_t ContadorAmigos() const override { return client.msgCounter; }
    // An atomic decrement, since exchanges on other threads may write the counter at the same
    // moment.
    void BajaContadorAmigos() override { --client.msgCounter; }
    int32_t ContadorLista(const TListaAmigosPosicion* lista) const override {
        const TFriends* amigos = dynamic_cast<const TFriends*>(lista);
        // For a list that is not a TFriends the client's own counter stands in, the same one
        // ContadorAmigos gives.
        return amigos ? amigos->lastMsgCounter.load() : client.msgCounter.load();
    }
    bool LeePosicion(const char* texto, TPuntoCoord& punto) const override {
        return TZPosClient::ParsePos(texto, punto);
    }
    DString Usuario() const override { return client.Tel(); }
    TZPosClient* ZPos() override { return &client; }
    DString Identificador(const TFriend* amigo) const override { return amigo ? amigo->tel : DString(); }
    int32_t IdMensaje(const TFrMessage* mensaje) const override { return mensaje ? mensaje->localId : 0; }
    void MarcaMensajes(TFriend* amigo, int estado, int modo) override;
    bool Ejecuta(TDatosProcLento_zPos& datos, TListaAmigosPosicion* lista, DString& error,
                 TMonitorProc* monitor) override;

private:
    static constexpr const char* kErrorSinLista = "The friends list is not attached to the friends service";
    static constexpr int kBitMensajes = 1; // modo: chat messages
    static constexpr int kBitGastos = 2;   // modo: expenses

    TZPosClient client;
};

// Sends nothing: it only notes in statusPending the status each matching message should reach. A
// friend without a chat is left as it is.
void TClienteAmigosZPos::MarcaMensajes(TFriend* amigo, int estado, int modo) {
    TFriendChat* chat = amigo ? amigo->Chat() : nullptr;
    if (!chat) return;
    // Held until the function returns, so both loops see the chat's messages and expenses under
    // one lock.
    TThreadBlockElem bloque(chat, true, "TClienteAmigosZPos::MarcaMensajes");
    auto marca = [&](TFrMessage* m) {
        // Only messages written by the friend, already at kEstadoNuevoMin or beyond and still
        // below estado, are marked. With estado 3, a message at status 3 or 4 is skipped, so a
        // status never goes backwards.
        if (!m || m->status < TFrMessage::kEstadoNuevoMin || m->status >= estado || m->from != amigo->mid) return;
        const int bit = m->type == TFrMessage::kTipoGasto ? kBitGastos : kBitMensajes;
        // modo is a set of bits: 1 marks chat messages, 2 marks expenses, 3 marks both.
        if ((modo & bit) != 0) m->statusPending = estado;
    };
    for (int i = 0; i < chat->messages.Count(); ++i)
        if (chat->messages.Existe(i)) marca(chat->messages[i]);
    for (int i = 0; i < chat->expenses.gastos.Count(); ++i)
        if (chat->expenses.gastos.Existe(i)) marca(chat->expenses.gastos[i]);
}

bool TClienteAmigosZPos::Ejecuta(TDatosProcLento_zPos& d, TListaAmigosPosicion* lista, DString& error,
                                 TMonitorProc* monitor) {
    TFriends* amigos = dynamic_cast<TFriends*>(lista);
    // Used as the left side of an &&: without a list it writes the error and the client call to
    // its right is not made.
    auto necesita_lista = [&]() {
        if (!amigos) error = kErrorSinLista;
        return amigos != nullptr;
    };
    int nerror = 0;
    switch (d.codigo) {
    case kPeticionLogin: {
        const bool ok = client.Login(d.texto, error, nerror, monitor);
        // Copied on success and on failure alike, because a failed login can carry the code that
        // tells the caller what to do next.
        d.codigoSalida = nerror;
        return ok;
    }
    case kPeticionRemoveFriend:
        return client.RemoveFriend(d.texto, error, monitor);
    case kPeticionCreateNewFriend:
        // The cast is unchecked: with this code d.lista must point to a VectorP of TNewFriend,
        // while kPeticionGetSharedFilesList reads the same field as a TItemXML.
        return d.lista && client.CreateNewFriend(*static_cast<VectorP<TNewFriend>*>(d.lista), error, monitor);
    case kPeticionCommitFriendsChanges:
        return necesita_lista() && client.CommitFriendsChanges(*amigos, error, monitor);
    case kPeticionCommitMyData:
        return client.CommitMyData(error, monitor);
    case kPeticionSendMessage:
        return d.mensaje && client.SendMessage(*d.mensaje, error, amigos, monitor);
    case kPeticionRegister: {
        const bool ok =
            client.Register(d.texto, d.texto2.IsEmpty() ? nullptr : d.texto2.c_str(), error, nerror, monitor);
        d.codigoSalida = nerror;
        return ok;
    }
    case kPeticionGetMessages:
        return necesita_lista() && client.GetMessages(*amigos, d.valor, d.valor2, error, monitor);
    case kPeticionSetMessagesStatusB:
        return d.conversacion && client.SetMessagesStatusB(*d.conversacion, d.estado, error, monitor);
    case kPeticionUnregister:
        return client.tUnregister(d.valor, error, monitor);
    case kPeticionCreateInvitation: {
        int tipo = 0;
        // The three output texts are, in order, the message, the title and the extra information;
        // the kind of invitation goes back in bandera.
        const bool ok = client.CreateInvitation(d.texto, d.salida[0], d.salida[1], tipo, error, monitor, &d.salida[2]);
        d.bandera = tipo;
        return ok;
    }
    case kPeticionShareFile:
        return d.fichero && client.ShareFile(*d.fichero, 1, error, monitor);
    case kPeticionGetSharedFilesList:
        return d.lista && client.GetSharedFilesList(d.valor, *static_cast<TItemXML*>(d.lista), error, monitor);
    case kPeticionCommitMyIcon:
        return d.fichero && client.CommitMyIcon(*d.fichero, error, monitor);
    case kPeticionDeleteMessages:
        return client.DeleteMessages(d.valor, error);
    case kPeticionShareFileDelete:
        return client.ShareFileDelete(d.texto, error, monitor);
    case kPeticionCreateNewGroup:
        return d.grupo && client.CreateNewGroup(*d.grupo, error, monitor);
    case kPeticionDeleteMessage:
        return client.DeleteMessage(d.valor, error);
    case kPeticionActuActivity:
        return d.actividad && client.ActuActivity(*d.actividad, error, monitor);
    default:
        break;
    }
    // Reached only by a code with no case above, since each case returns its own result.
    error = TProtocolo_zPosServer::kErrorCodigo;
    return false;
}

} // namespace

std::unique_ptr<TClienteAmigos> CreaClienteAmigosZPos() {
    return std::make_unique<TClienteAmigosZPos>();
}
