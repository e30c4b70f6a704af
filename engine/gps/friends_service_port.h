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
class TMonitorProc;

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
};

using TCreadorClienteAmigos = std::unique_ptr<TClienteAmigos> (*)();
// Registered by the online services; null forgets it.
void RegistraCreadorClienteAmigos(TCreadorClienteAmigos creador);
// A new client, null when no maker is registered.
std::unique_ptr<TClienteAmigos> CreaClienteAmigos();
