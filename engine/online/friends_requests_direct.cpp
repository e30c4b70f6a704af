// The friends list's requests run at once by the client (friends_requests_direct.h).
#include "online/friends_requests_direct.h"

#include "base/file_name.h"
#include "base/xml.h"
#include "online/friend_chat.h"
#include "online/friends_activity.h"
#include "online/friends_client.h"
#include "online/friends_list.h"

// Runs the friends list's requests straight through cliente on the caller's thread, so the result
// is known when the method returns. Requests that touch the friends data get lista passed along,
// and CreateNewFriend and RefreshFriends go through the same ParseFriends call to update it.
// Unregister and Desconecta end by resetting the client's session. Pointer arguments are checked
// here before they are dereferenced or followed, and a null one gives false with the error text
// left as it was.
bool TPeticionesZPosDirectas::RemoveFriend(TFriend* amigo, DString& error) {
    if (!amigo) return false;
    return cliente.RemoveFriend(amigo->tel, error, nullptr);
}

bool TPeticionesZPosDirectas::CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error) {
    // A failed creation returns before lista is touched. The outcome of ParseFriends is not looked
    // at, so true means that the creation worked.
    if (!cliente.CreateNewFriend(nuevos, error, nullptr)) return false;
    cliente.ParseFriends(lista, false);
    return true;
}

bool TPeticionesZPosDirectas::CommitFriendsChanges(DString& error) {
    return cliente.CommitFriendsChanges(lista, error, nullptr);
}

bool TPeticionesZPosDirectas::CommitMyData(DString& error) {
    return cliente.CommitMyData(error, nullptr);
}

bool TPeticionesZPosDirectas::Unregister(int tipo, DString& error) {
    if (!cliente.tUnregister(tipo, error, nullptr)) return false;
    // The session is reset after a successful request only; a failure leaves it as it was, so the
    // caller can try again.
    cliente.ResetSession();
    return true;
}

bool TPeticionesZPosDirectas::CreateInvitation(const DString& identidades, int& tipo, DString& texto1, DString& texto2,
                                               DString& mensaje, DString& error) {
    // The order differs from this method's own: the client takes tipo after the two texts, and
    // mensaje last, as a pointer.
    return cliente.CreateInvitation(identidades, texto1, texto2, tipo, error, nullptr, &mensaje);
}

bool TPeticionesZPosDirectas::ShareFile(const TStringNomFitx& fichero, DString& error) {
    return cliente.ShareFile(fichero, 1, error, nullptr);
}

bool TPeticionesZPosDirectas::ShareFileDelete(const DString& url, DString& error) {
    return cliente.ShareFileDelete(url, error, nullptr);
}

bool TPeticionesZPosDirectas::CommitMyIcon(const TStringNomFitx& fichero, DString& error) {
    return cliente.CommitMyIcon(fichero, error, nullptr);
}

bool TPeticionesZPosDirectas::DeleteMessages(int32_t mid, DString& error) {
    return cliente.DeleteMessages(mid, error);
}

bool TPeticionesZPosDirectas::DeleteMessage(int32_t idmsg, DString& error) {
    return cliente.DeleteMessage(idmsg, error);
}

bool TPeticionesZPosDirectas::CreateNewGroup(TFriendGroup* grupo, DString& error) {
    // The null test must stay to the left of the call, because the call dereferences grupo; the
    // same form is used for activities, messages and statuses below.
    return grupo && cliente.CreateNewGroup(*grupo, error, nullptr);
}

bool TPeticionesZPosDirectas::ActuActivity(TFriendsActivity* actividad, DString& error) {
    return actividad && cliente.ActuActivity(*actividad, error, nullptr);
}

bool TPeticionesZPosDirectas::SendMessage(TFrMessage* mensaje, bool /*subir*/, DString& error) {
    return mensaje && cliente.SendMessage(*mensaje, error, &lista, nullptr);
}

bool TPeticionesZPosDirectas::GetMessages(int32_t mid, int nmax, DString& error) {
    return cliente.GetMessages(lista, mid, nmax, error, nullptr);
}

bool TPeticionesZPosDirectas::GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error) {
    return cliente.GetSharedFilesList(mid, nodo, error, nullptr);
}

bool TPeticionesZPosDirectas::SetMessagesStatusB(TFriend* amigo, int status, int /*modo*/) {
    // The interface has no error parameter here, so the text goes into a local that is dropped and
    // the caller learns just success or failure.
    DString error;
    return amigo && cliente.SetMessagesStatusB(*amigo, status, error, nullptr);
}

void TPeticionesZPosDirectas::RefreshFriends() {
    cliente.ParseFriends(lista, false);
}

void TPeticionesZPosDirectas::Desconecta() {
    cliente.ResetSession();
    // Clears the monitor pointer in lista, so that the list does not keep one that may be gone
    // after the disconnection.
    lista.SetLoadingMonitor(nullptr);
}
