// The friends position source's door to the friends and positions service client (TZPosClient), which
// lies in engine/online above this folder: the online services register the maker at load
// (online_hooks.cpp); until then CreaClienteAmigos makes nothing and the source reports
// kErrorSinClienteAmigos.
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"

class TCriticalSectionZVK;
class TFriend;
class TFrMessage;
class TItemXML;
class TListaAmigosPosicion;
class TMonitorProc;
class TPuntoCoord;
class TPuntVol;
class TZPosClient;
struct TDatosProcLento_zPos;

constexpr const char* kErrorSinClienteAmigos = "The friends service is not available: no online services are loaded";

// One client per friends position source, made when the source is made and deleted with it. Its
// operations may run on the source's polling thread and on slow-process threads at the same time.
class TClienteAmigos {
public:
    virtual ~TClienteAmigos() = default;

    // Opens a session with the identity; nerror is the service's error number (0 when none).
    virtual bool Login(const DString& identificador, DString& error, int& nerror, TMonitorProc* monitor) = 0;
    virtual bool Register(const DString& identificador, const char* codigo, DString& error, int& nerror,
                          TMonitorProc* monitor) = 0;
    // Deletes the user's account on the service and ends the session.
    virtual bool Unregister(int modo, DString& error, TMonitorProc* monitor) = 0;
    // Ends the session and drops the stored friends answer.
    virtual void Logout() = 0;
    // The session ("login") id, 0 without a session, and the message counter of the last answer.
    virtual int32_t LoginId() const = 0;
    virtual int32_t MsgCounter() const = 0;

    // The report slots, each read and cleared at once by the viewer's friends timer.
    virtual TFrMessage* TakeNewMessage() = 0;
    virtual TFrMessage* TakeReadMessage() = 0;
    virtual TFriend* TakeMovedFriend() = 0;

    // The stored friends answer (null until one came), read under FriendsLock(), which is taken before
    // the friends list's own lock.
    virtual TCriticalSectionZVK& FriendsLock() = 0;
    virtual TItemXML* FriendsAnswer() = 0;

    // The friend identifier check: the kind (0 refused, with the error text).
    virtual int CheckId(const DString& identificador, DString& error) = 0;

    // ---- What the friends' server source's cycle and requests use ----
    // The exchange: the own position (null: none) and the friends update; true when the answer came
    // without an error text. primero: the first exchange of the session was made.
    virtual bool Exchange(const TPuntVol* punto, DString& error, TMonitorProc* monitor, bool primero) = 0;
    // The stored friends answer into the friends list (a list of another kind changes nothing).
    virtual void ParseFriends(TListaAmigosPosicion* lista, bool primero) = 0;
    virtual bool GetMessages(TListaAmigosPosicion* lista, int32_t mid, int nmax, DString& error,
                             TMonitorProc* monitor) = 0;
    // The client's friends counter, which the cycle compares with the list's own; Refresca lowers it.
    virtual int32_t ContadorAmigos() const = 0;
    virtual void BajaContadorAmigos() = 0;
    virtual int32_t ContadorLista(const TListaAmigosPosicion* lista) const = 0;
    // A "pos" text: longitude, latitude and an optional altitude in WGS 84, into the configured datum;
    // false (point unchanged) when it does not read.
    virtual bool LeePosicion(const char* texto, TPuntoCoord& punto) const = 0;
    // The user of the last login.
    virtual DString Usuario() const = 0;
    // The client itself, for the friends list's own reads; null for a client of another kind.
    virtual TZPosClient* ZPos() = 0;
    // The identifier text of a friend, and the local number of a message.
    virtual DString Identificador(const TFriend* amigo) const = 0;
    virtual int32_t IdMensaje(const TFrMessage* mensaje) const = 0;
    // Marks the friend's chat messages with the new state before a status request: modo 1 chat messages,
    // 2 expenses.
    virtual void MarcaMensajes(TFriend* amigo, int estado, int modo) = 0;
    // Runs one request of the friends service by its code; false with the error text ("func_zPosS
    // datos.com" for a code it does not know).
    virtual bool Ejecuta(TDatosProcLento_zPos& datos, TListaAmigosPosicion* lista, DString& error,
                         TMonitorProc* monitor) = 0;
};

using TCreadorClienteAmigos = std::unique_ptr<TClienteAmigos> (*)();
// Registered by the online services; null forgets it.
void RegistraCreadorClienteAmigos(TCreadorClienteAmigos creador);
// A new client, null when no maker is registered.
std::unique_ptr<TClienteAmigos> CreaClienteAmigos();
