// TFriends: the friends list, the one data element that stands for the friends service in the data set,
// with its groups (TFriendGroup), its loading placeholder (TFriendLoading) and the records of friends being
// added (TNewFriend). The viewer creates it; the client's merges (friends_merges.cpp) fill it; every change
// the user makes goes out through the protocol object's requests (TPeticionesAmigos).
//
// Files: friends_list.cpp (the list, its fields and requests), friend_group.cpp (groups and placeholder).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "online/friend.h"
#include "online/friend_chat.h"

class TDibIG;
class TFrMessage;
class TFriendsActivity;
class TMonitorProc;

// One identifier being added as a friend.
class TNewFriend {
public:
    DString tel; // the identifier; the service may correct it ("telModif")
    DString name;
    int32_t mid = 0;
    TFriend* amigo = nullptr; // resolved after the request
    int32_t nerror = 0;
    DString error;
};

// A group of friends: a friend with members. Owned by the friends list (server groups in its friends,
// groups being created in its groups).
class TFriendGroup : public TFriend {
public:
    struct TMember {
        int32_t mid = 0;
        DString name;
    };
    static constexpr const char* kErrorMiembros = "At least 2 menbers are required";
    static constexpr const char* kErrorNombre = "Error: no group name";

    explicit TFriendGroup(TElementoGPS* padre);

    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool PropiedadDeleteable(TEnumCampo campo) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool IsGroup() const override { return true; }
    bool IsPositionVisible() const override { return false; }

    bool Valida(DString& error) override;
    bool IsMember(int32_t id) const;
    bool GetMemberName(int32_t id, DString& nombre) const;
    // The field of member position k, registering positions up to k on the way.
    TEnumCampo CampoWho(int k);
    // The member position of a field, -1 when the field is none of them.
    int PosicionWho(TEnumCampo campo) const;

    std::vector<TMember> members;
    std::vector<TEnumCampo> who;
};

// The placeholder entry while the service connects, or after the connection failed. Owned by the list.
class TFriendLoading : public TFriend {
public:
    explicit TFriendLoading(TElementoGPS* padre);

    bool IsLoading() const override { return !failed; }
    bool IsLoadError() const override { return failed; }
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    bool SetMenuPopup(TVectorComandas& /*comandas*/, EFlagsContextMenuElemGPS /*flags*/, int /*n*/) override {
        return false;
    }

    TMonitorProc* monitor = nullptr; // not owned
    bool failed = false;
};

// The friends list. Owned by the data set; one at a time (the current list). The merges write friends and
// messages on the polling thread under Lock(), taken after the client's lock; counters are atomics the
// user interface reads.
class TFriends : public TElementoGPS, public TAccesoAmigos, public TListaAmigosPosicion {
public:
    // The service pseudo-friend's id.
    static constexpr int32_t kIdServicio = -12;
    static constexpr const char* kErrorSinProtocolo = "The friends service is not running";

    explicit TFriends(TElementoGPS* padre, TPeticionesAmigos* protocolo = nullptr);
    ~TFriends() override;
    TFriends(const TFriends&) = delete;
    TFriends& operator=(const TFriends&) = delete;

    // The current list, null when none.
    static TFriends* Current();

    void SetProtocolo(TPeticionesAmigos* p) { protocolo = p; }
    TPeticionesAmigos* Protocolo() const { return protocolo; }
    TZPosClient* Cliente() const;

    // ---- TElementoGPS ----
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    void Vacia() override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return 1; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int GetComandaCampo(TEnumCampo campo, DString& texto) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    bool SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const override;
    void SortBy(TEnumCampo campo, int sentido, const TPuntoCoord* punto) override;

    // ---- TAccesoAmigos ----
    TElementoGPS* AmigoPropio() const override;
    int NumAmigos() const override { return friends.Count(); }
    TElementoGPS* Amigo(int indice) const override;
    int IdAmigo(const TElementoGPS* amigo) const override;

    // ---- TListaAmigosPosicion ----
    TElementoGPS* BuscaAmigo(int32_t id) override { return FindFriend(id); }
    int32_t ContadorCambios() const override { return contadorCambios.load(); }
    void OnLoginError(const DString& error, int codigo, DString& reintento) override;
    void SetLoadingMonitor(TMonitorProc* monitor) override;

    // ---- Friends and messages ----
    TFriend* FindFriend(int32_t id);
    TFrMessage* FindMessage(int32_t idmsg);
    TFrMessage* FindOrCreateMessage(int32_t localId, const char* texto, int32_t tipo, int32_t para);
    int FindMessageByFile(const char* fichero) const;
    TFrMessage* SendMessage(int32_t para, const char* texto, int32_t tipo, const TStringNomFitx* fichero,
                            DString& error, TFrMessage* existente = nullptr, const char* parametros = nullptr);
    bool DeleteMessages(TFriend* amigo, DString& error);
    bool DeleteMessage(TFrMessage* mensaje, DString& error);
    bool CreateNewFriends(VectorP<TNewFriend>& nuevos, DString& error);
    bool RemoveFriend(TFriend* amigo, DString& error);
    void PurgeRemovedFriends();
    void LinkChatMessages(TFriend* amigo);
    void RefreshChats(int32_t id);
    int CountUnreadMessages();
    int CountRecentFriends();
    // The application icon's badge shows the unread messages.
    void UpdateBadge();
    void MarkAllRead();
    bool Unregister(int tipo, DString& error);
    void Disconnect();
    bool ShareFile(const TStringNomFitx& fichero, DString& error);
    bool DeleteSharedFile(const DString& url, DString& error);
    bool SetPhone(const DString& telefono, DString& error);
    bool CreateInvitation(const DString& identidades, DString& error, DString& mensaje);
    void ResetLoading();
    TFriendLoading* Loading() const { return loading.get(); }
    TFriendsActivity* GetActivity();
    TFriend* GetServiceFriend();
    void SortByConfig();
    bool CommitFriendsChanges(DString& error);
    bool GetMessages(int32_t id, int nmax, DString& error);
    TDibIG* GetStatusStrip();
    TDibIG* GetStatusIcon();
    int NumUnread() { return CountUnreadMessages(); }

    // Forgets a message or friend about to go from every report slot of the client.
    void OlvidaEnRanuras(const TFrMessage* mensaje, const TFriend* amigo);

    TCriticalSectionZVK& Lock() const { return cerrojo; }
    bool IsConnected() const { return connected.load(); }
    int32_t ServerFlags() const { return serverFlags.load(); }
    TFriendMyself& Myself() { return myself; }
    // The user's own id (from the client's own data, else the one copied by the last merge). Takes the
    // client's lock: never call it while holding the list's.
    int32_t OwnId() const;

    VectorP<TFriend> friends{10, 10, true};
    VectorP<TFrMessage> messages{10, 10, true};
    VectorP<TFriendGroup> groups{10, 10, true};

    std::atomic<int32_t> contadorCambios{1}; // friends changed
    std::atomic<int32_t> contadorMovidos{1}; // friends moved
    std::atomic<int32_t> versionMensajes{1}; // messages changed
    std::atomic<int32_t> lastMsgCounter{0};  // of the last messages answer
    std::atomic<int32_t> ownId{0};
    std::atomic<int32_t> ownFiles{0};
    std::atomic<int32_t> serverFlags{0};
    std::atomic<bool> connected{false};
    int32_t iconSize = 32;

private:
    mutable TCriticalSectionZVK cerrojo;
    TFriendMyself myself;
    TFriend servicio;
    TPeticionesAmigos* protocolo = nullptr; // not owned
    std::unique_ptr<TFriendLoading> loading;
    std::unique_ptr<TFriendsActivity> activity;
    TDibIG* statusStrip = nullptr; // the cache's
    bool statusStripFailed = false;
    std::unique_ptr<TDibIG> statusIcon;
};
