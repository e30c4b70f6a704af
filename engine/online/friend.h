// TFriend and TFriendMyself: a person the user follows through the friends service and the user's own
// entry, as data elements of the friends list (friends_list.h). The friends merge of the client
// (friends_merges.cpp) creates and fills them; the viewer, the data tree and the friends pages read them.
//
// Files: friend.cpp (fields, names, menus, edits, chat on demand), friend_picture.cpp (the picture, its
// download, the composed list icon and the balance header), friends_list.cpp (the list that owns them),
// friend_chat.cpp (the chat a friend owns).
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/point.h"
#include "graphics/image_mask.h"
#include "model/dataset/folder_managers.h"
#include "model/elements/element.h"
#include "model/interfaces/friends_access.h"

class TFriendChat;
class TFriends;
class TManagerFilesFriend;
class TListaGastos;
class TDibIG;
class IDC;
struct TDownloadData;

// Object type codes of the friend model.
constexpr TTipoObjetoGPS OBJ_FRIENDS = static_cast<TTipoObjetoGPS>(67);
constexpr TTipoObjetoGPS OBJ_FRIEND = static_cast<TTipoObjetoGPS>(68);
constexpr TTipoObjetoGPS OBJ_FR_MESSAGE = static_cast<TTipoObjetoGPS>(69);
constexpr TTipoObjetoGPS OBJ_FRIEND_CHAT = static_cast<TTipoObjetoGPS>(70);
constexpr TTipoObjetoGPS OBJ_LISTA_GASTOS = static_cast<TTipoObjetoGPS>(86);
constexpr TTipoObjetoGPS OBJ_FRIEND_GROUP = static_cast<TTipoObjetoGPS>(87); // 'W'
constexpr TTipoObjetoGPS OBJ_ITEM_ACTV = static_cast<TTipoObjetoGPS>(88);
constexpr TTipoObjetoGPS OBJ_FRIEND_MYSELF = static_cast<TTipoObjetoGPS>(89);

// A friend (also the base of a group and of the loading placeholder). Owned by the friends list; written
// by the friends merge under the list's lock on the polling thread, read by the user interface.
class TFriend : public TElementoGPS, public TAmigoMovil {
public:
    // Values of `kind`.
    static constexpr int32_t kAmigo = 0;
    static constexpr int32_t kPropio = 1;
    static constexpr int32_t kCargando = 4;
    // Notification bits of maskNotify; kAvisosActivos switches them all on.
    static constexpr int32_t kAvisosActivos = 0x8000;
    // Connected while the latest time is fewer seconds ago.
    static constexpr double kSegundosConectado = 296.0;
    // The position is shown while fewer whole hours have passed since `time`.
    static constexpr int kHorasPosicionVisible = 9600;
    // The size of the first message request of a chat.
    static constexpr int32_t kPrimerosMensajes = 100;
    // Values of pictureState.
    static constexpr int32_t kFotoNada = 0, kFotoPedida = 1, kFotoEnUso = 3, kFotoLeida = 5;
    // Warnings of the picture: the download failed, the downloaded file is no picture.
    static constexpr int kAvisoDescargaFoto = 53001;
    static constexpr int kAvisoLeeFoto = 53004;
    // A caller passing this icon number asks for the number only.
    static constexpr int kSoloIndice = -12345;
    // The icon number every friend answers.
    static constexpr int kIconoAmigo = 35;

    explicit TFriend(TElementoGPS* padre, TTipoObjetoGPS tipo = OBJ_FRIEND);
    ~TFriend() override;
    TFriend(const TFriend&) = delete;
    TFriend& operator=(const TFriend&) = delete;

    // ---- TElementoGPS ----
    const TPuntoCoord* CoordPtr(int64_t indice) override;
    bool GetCoordsView(int a, TPuntoCoord& centro, float& escala, bool& b, float& angulo, EPreferedPosView& posicion,
                       int c, float& d) override;
    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    void Nom__Elemento(DString& texto) const override;
    void Vacia() override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    TElementoGPS* Retorna_Val_Campo_Elemento(TEnumCampo campo) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    int GetComandaCampo(TEnumCampo campo, DString& texto) override;
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    float GetHeightOnTreeView() override { return 2.0f; }

    // ---- Added queries ----
    virtual bool IsLoading() const { return false; }
    virtual bool IsLoadError() const { return false; }
    virtual bool IsGroup() const { return false; }
    virtual bool IsPositionVisible() const;
    DString GetDisplayName() const;

    // ---- TAmigoMovil ----
    const TPuntoCoord* PosicionAmigo() override { return IsPositionVisible() ? &pos : nullptr; }
    double TiempoAmigo() const override { return time; }
    DString NombreAmigo() const override { return GetDisplayName(); }
    void SetMovil(TMovilAmigo* movil) override { mobile = movil; }
    TMovilAmigo* Movil() const override { return mobile; }

    // The list that holds the entry (the parent), null when the parent is no friends list.
    TFriends* GetFriends() const;
    // The chat, created on demand; on the first call the latest messages are asked for (null when that
    // request fails).
    TFriendChat* GetChat();
    // The chat when it exists, without any request.
    TFriendChat* Chat() const { return chat; }
    TListaGastos* GetGastos();
    // Asks the service to mark the friend's messages read (mode bit 0 chat, bit 1 expenses).
    void RequestUnread(int modo);
    // Hands a "tracklog" text to the mobile; false without one.
    bool AppendTrackLog(const char* texto);
    // Drops the picture (the friends merge calls it when "icon" changed).
    void DropPicture();
    // The picture for the map and the chat: with pequeno and icons below 32 pixels the track point,
    // else the friend's picture (its loading progressed), else the list's status icon; null without list.
    TDibIG* GetIcon(bool pequeno);
    // Starts, or takes over, the friend's picture (UI thread).
    void ProgresaFoto();
    // Paints the balance header of the expense page into the context's client rectangle.
    virtual void Pinta_Cabecera(IDC& dc);
    // One shared file less.
    void RemoveSharedFile(const char* nombre);
    // Fewer than 296 s since the latest of the three times.
    bool IsConnected() const;
    // The latest of time, timeC and timeM.
    double LatestTime() const;
    // The relevance score of field 3201.
    float Relevance() const;
    // Field 713: `dist`, or the distance from the proximity centre when both points are set.
    float Distance();
    void AddNotificationMaster(TCampos& campos) const;
    static void AddSortSubmenu(TVectorComandas& comandas);
    // Marks the friend modified and has the list send the changes; true without a list.
    bool Commit(DString& error);

    // ---- Fields (wire names in friends_merges.cpp) ----
    int32_t mid = 0;
    DString tel;
    DString descr;
    DString facebook;
    DString icon;
    DString alias;
    int32_t kind = kAmigo;
    bool favorite = false;
    int32_t modeM = 0;
    int32_t modeH = 0;
    double modeMTimeEnd = 0.0;
    int32_t maskNotify = 0xFFFF;
    TDibIG* picture = nullptr; // deleted by the friend only when pictureOwned
    int32_t nmsgC = 0;
    int32_t nmsgG = 0;
    int32_t regSt = 0;
    float saldo = 0.0f;
    DString currency;
    int32_t nFiles = 0;
    bool inAnswer = false;
    bool missing = false;
    DString unsentText;
    bool playSoundOnReturn = true;
    TMovilAmigo* mobile = nullptr; // owned
    double time = 0.0;
    double timeC = 0.0;
    double timeM = 0.0;
    TPuntoCoord pos;
    int32_t dist = -1;
    bool pictureOwned = false;
    int32_t pictureState = 0;
    int32_t msgsRequested = 0;
    std::unique_ptr<TDibIGyMask> listIcon;       // the composed list icon
    DString listIconKey;                         // the state listIcon was composed from
    std::unique_ptr<TDibIGformat> pictureLoaded; // read by the download thread, waiting to become picture
    TStringNomFitx pictureFile;                  // temporary file of the picture download
    // Grows whenever picture changes, so that a picture reloaded at the address of the one before still
    // gives the list icon a new key.
    uint32_t pictureVersion = 0;

protected:
    // The value of a field of the entry's own (the own entry reads the list's instead).
    bool ValorPropio(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params);
    // Drops the owned objects; Vacia and the destructor.
    void Suelta();
    // The composed list icon (friend_picture.cpp); GetIcon of the friend and of the own entry.
    TDibIG* ComponeIconoLista(int& indice, TStringNomFitx& fichero);
    // Sets picture (owned or the cache's).
    void PonFoto(TDibIG* foto, bool propia);
    // The completion of the picture download, on the download thread.
    static void FinDescargaFoto(void* usuario, TDownloadData& datos, const char* error, bool ok);

    TFriendChat* chat = nullptr;                // owned
    TManagerFilesFriend* sharedFiles = nullptr; // owned; made when the children are listed
};

// The files a friend shares, listed from the friends service on the data tree's loading thread. Owned by
// the friend.
class TManagerFilesFriend : public TManagerFilesMain {
public:
    // Raised when the list cannot be fetched.
    static constexpr int kAvisoLista = 53003;
    // Values of estado.
    static constexpr int kSinPedir = 0, kPidiendo = 1, kHecho = 2;

    explicit TManagerFilesFriend(TFriend* amigo);

    bool CanDoObtenHijos_Adv_Delayed() override { return estado == kSinPedir; }
    // Fetches the list when the friend's count differs from what is listed (once a request failed, never
    // again); the files listed, or none after a failure.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;

    TFriend* amigo;
    int estado = kSinPedir;
    bool ultimoOk = true;
    bool propios; // the user's own files
};

// The user's own entry; it shows and edits the friends list's own data. Embedded in the friends list.
class TFriendMyself : public TFriend {
public:
    explicit TFriendMyself(TElementoGPS* padre);

    bool Get_Lista_Campo(IDCcoord* dc, TEnumCampo campo, VectorP<TValCampo>& lista) override;
    void Nom__Elemento(DString& texto) const override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    void Obten_Campos_Props(TCampos& campos) override;
    int Campo_Global_Editable(TEnumCampo campo) const override;
    bool Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    using TFriend::GetIcon;
};

// The friend model's fields are named in model/fields/field_ids.h (CAMPO_AMIGO_*, CAMPO_AVISO*, CAMPO_AMIGOS_*).
namespace campos_amigos {
// The notification bit of a field (3220-3226), 0 for any other field.
int32_t BitAviso(TEnumCampo campo);
} // namespace campos_amigos
