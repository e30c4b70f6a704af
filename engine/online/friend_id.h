// CheckFriendId: what kind of identifier a user typed when adding a friend to the friends service, and
// the message shown when it is not acceptable. The friends position source's identifier normalisation
// calls it before friends are committed to the service.
#pragma once

#include "base/dstring.h"

// Kinds of friend identifier.
enum TTipoFriendId : int {
    kFriendIdInvalido = 0,  // not acceptable; the error text says why
    kFriendIdTelefono = 1,  // telephone number in international form ("+" and digits)
    kFriendIdEmail = 2,     // e-mail address
    kFriendIdServicio = 3,  // other service identifier
    kFriendIdRedSocial = 4, // social-network identifier ("fb/...")
};

// The kind of id; error is written only when the answer is kFriendIdInvalido.
int CheckFriendId(const DString& id, DString& error);
