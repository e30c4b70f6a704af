// TPeticionesZPosDirectas: the friends list's requests (TPeticionesAmigos) run at once on the calling
// thread by a TZPosClient, without a progress window or a job queue. The friends position source's own
// protocol object replaces it where one runs; tests and tools use it as it is.
#pragma once

#include <atomic>
#include <cstdint>

#include "model/interfaces/friends_access.h"

class TFriends;

// Holds neither the client nor the list; both must outlive it. One caller at a time.
class TPeticionesZPosDirectas : public TPeticionesAmigos {
public:
    TPeticionesZPosDirectas(TZPosClient& cliente, TFriends& lista) : cliente(cliente), lista(lista) {}

    TZPosClient* Cliente() override { return &cliente; }
    int32_t NuevoNumeroMensaje() override { return ++contadorMensajes; }
    bool RemoveFriend(TFriend* amigo, DString& error) override;
    bool CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error) override;
    bool CommitFriendsChanges(DString& error) override;
    bool CommitMyData(DString& error) override;
    bool Unregister(int tipo, DString& error) override;
    bool CreateInvitation(const DString& identidades, int& tipo, DString& texto1, DString& texto2, DString& mensaje,
                          DString& error) override;
    bool ShareFile(const TStringNomFitx& fichero, DString& error) override;
    bool ShareFileDelete(const DString& url, DString& error) override;
    bool CommitMyIcon(const TStringNomFitx& fichero, DString& error) override;
    bool DeleteMessages(int32_t mid, DString& error) override;
    bool DeleteMessage(int32_t idmsg, DString& error) override;
    bool CreateNewGroup(TFriendGroup* grupo, DString& error) override;
    bool ActuActivity(TFriendsActivity* actividad, DString& error) override;
    bool SendMessage(TFrMessage* mensaje, bool subir, DString& error) override;
    bool GetMessages(int32_t mid, int nmax, DString& error) override;
    bool GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error) override;
    bool SetMessagesStatusB(TFriend* amigo, int status, int modo) override;
    void RefreshFriends() override;
    void Desconecta() override;
    DString StatusText() override { return DString(); }

    std::atomic<int32_t> contadorMensajes{0};

private:
    TZPosClient& cliente;
    TFriends& lista;
};
