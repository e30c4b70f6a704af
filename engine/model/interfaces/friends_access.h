// What the model's forms read of the friends service's objects, seen from below the online services:
// the friends list (TFriends implements TAccesoAmigos) and a received message (TFrMessage implements
// TMensajeAmigoBase). engine/online fills both; the forms find the list by dynamic_cast on the element
// they are given.
#pragma once

#include "base/dstring.h"
#include "base/time_values.h"

class TDibIG;
class TElementoGPS;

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
