// The chat of a friend or group (TFriendChat), one message (TFrMessage), the placeholder row shown while
// messages load (TFrMessageLoading), an expense message (TGasto) and a chat's expense list (TListaGastos
// with its settlement lines TLiqGastos). The friends list owns every message; chats only link to them.
// The message merge (friends_merges.cpp) creates and updates messages; the chat page paints and hit-tests.
//
// Files: friend_chat.cpp (messages, chats, versions), chat_bubbles.cpp (a message drawn as a bubble of the
// chat view, the chat's artwork and fonts), expenses.cpp (the settlement and the expense rows).
#pragma once

#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "graphics/dib.h"
#include "graphics/gdi_objects.h"
#include "graphics/screen_types.h"
#include "model/elements/element.h"
#include "model/interfaces/friends_access.h"
#include "online/friend.h"

class IDC;
class TDibIGurl;
class TFriend;
class TFriendChat;
class TFriends;

// One chat message. Made with the friends list as parent; changed by the merges under the list's lock,
// painted and hit-tested on the user-interface thread.
class TFrMessage : public TElementoGPS, public TMensajeAmigoBase {
public:
    // Message kinds and status values.
    static constexpr int32_t kTipoGasto = 5;
    static constexpr int32_t kEstadoCreado = 60;
    static constexpr int32_t kEstadoFallo = 65;
    static constexpr int32_t kEstadoNuevoMin = 70;
    static constexpr int32_t kEstadoNuevoMax = 99;
    static constexpr int32_t kEstadoLeido = 100;
    static constexpr int32_t kEstadoConfirmado = 110;
    // The rich-text marker a shown text starts with, and the link's markup.
    static constexpr const char* kMarcaRica = "\\rorarazudodir;";
    static constexpr const char* kAbreEnlace = "\\u;\\color:#0000FF;";
    static constexpr const char* kCierraEnlace = "\\-u;\\color:reset;";
    // yBottom of a row not laid out.
    static constexpr int32_t kSinMaquetar = -1000;
    // left of an unused link rectangle.
    static constexpr int32_t kSinRect = -999;

    TFrMessage(TFriends* friends, int32_t tipo, TTipoObjetoGPS tipoObjeto = OBJ_FR_MESSAGE);
    ~TFrMessage() override;
    TFrMessage(const TFrMessage&) = delete;
    TFrMessage& operator=(const TFrMessage&) = delete;

    // A TGasto for kind 5, else a TFrMessage, with the list as parent.
    static TFrMessage* Crea(TFriends* friends, int32_t tipo);

    // ---- TElementoGPS ----
    void Nom__Elemento(DString& texto) const override;
    bool Retorna_Descripcion_Listas(DString& texto, bool bandera) override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return answerTo != nullptr; }
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    // ---- TMensajeAmigoBase ----
    const char* TextoMensaje() const override { return text.c_str(); }
    int IdMensaje() const override { return idmsg; }
    TTempsUTC TiempoMensaje() const override { return tCreat; }
    double ImporteMensaje() const override { return SignedAmount(); }
    TElementoGPS* AmigoMensaje() const override;
    TDibIG* ImagenMensaje() override;

    bool IsGasto() const { return type == kTipoGasto; }
    bool BelongsTo(int32_t id) const { return from == id || to == id; }
    // The friend the message is with (the group for a group message); null without a list.
    TFriend* Partner() const;
    // The sender's display name; false when nobody is found.
    bool SenderName(DString& nombre, TFriend* amigo = nullptr) const;
    // The creation time as the chat shows it.
    void DateText(DString& texto) const;
    // The attachment's address (esFichero true) or the link of the text; false when neither.
    bool AttachmentOrLink(DString& texto, bool& esFichero) const;
    // The value of a parameter of xtra (items "name:value" separated by "|", CR or LF), empty when absent.
    DString Param(const char* nombre) const;
    // Decides plain or rich text and finds the link (before painting).
    void PreparaTexto();
    // Expenses: the amount signed by who paid (positive: the user), half of it unless a loan, the payer.
    float SignedAmount() const;
    float Share() const;
    TFriend* Payer() const;
    // The picture of the author (the payer for expenses), or the list's status icon.
    virtual TDibIG* GetIconoAutor();
    // The picture of a "jpg" attachment, its loading started on first call.
    TDibIGurl* AttachmentPicture();
    // Lays out and draws the message as a row of the chat view whose left, right and top are rect's and
    // whose height is at least rect's; with measureOnly nothing is drawn. The row height, or 0 (a row
    // narrower than 10 pixels measured, or no chat). flag has no effect.
    int PintaGloboChat(IDC& dc, const TRectIG& rect, bool flag, bool measureOnly);
    // Paints an expense as a row of the expense list (false for other messages); font is the list's.
    virtual bool Pinta_Item_Lista(IDC& dc, const TRectIG& rect, const TFontIG* font);
    // The amount of "val": 0 when it is no finite number within +-1e12 (valido false then, as for an
    // empty or unreadable text).
    float ValorImporte(bool& valido) const;
    // The first version of the chain of versions this one replaces (itself when none); a chain that
    // loops ends at the message before the one seen again.
    const TFrMessage* PrimeraVersion() const;

    int32_t localId = 0;
    int32_t idmsg = 0;
    int32_t from = 0;
    int32_t to = 0;
    DString text;
    DString textShown;
    DString xtra;
    DString fileName;
    DString fileUrl;
    int32_t fileSize = 0;
    TStringNomFitx fileLocal;
    int32_t type = 0;
    int32_t status = 0;
    int32_t statusPending = 0;
    DString sendError;
    DString link;
    bool inAnswer = false;
    bool mine = false;
    bool inGroup = false;
    bool seenOnScreen = false;
    bool counts = true;
    int32_t textKind = 0;
    TTempsUTC tCreat;
    TTempsUTC tServ;
    int32_t yTop = 0;
    int32_t yBottom = kSinMaquetar;
    TRectIG linkRects[3];
    TFriendChat* chat = nullptr;
    TFrMessage* answerTo = nullptr;
    TFriends* friends = nullptr;

private:
    // The steps of PintaGloboChat (chat_bubbles.cpp).
    void Pinta_Foto_Autor(IDC& dc, const TRectIG& rect, int alto, int a, int e);
    void Pinta_Texto_Globo(IDC& dc, const TRectIG& caja, const DString& mostrado);
    int Pinta_Adjunto_Globo(IDC& dc, const TRectIG& caja, int debajo);

    std::unique_ptr<TDibIGurl> attachImage;
};

// The placeholder row at the top of a chat while its messages load. Owned by the chat.
class TFrMessageLoading : public TFrMessage {
public:
    explicit TFrMessageLoading(TFriendChat* chat);
};

// An expense: a message of kind 5 whose amount, payer and split travel in xtra.
class TGasto : public TFrMessage {
public:
    explicit TGasto(TFriends* friends);
};

// One settlement line of an expense list. Owned by the list.
class TLiqGastos : public TElementoGPS {
public:
    explicit TLiqGastos(TElementoGPS* padre);

    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // Paints the line into a row of the expense list (expenses.cpp).
    bool Pinta_Item_Lista(IDC& dc, const TRectIG& rect, const TFontIG* font);

    int32_t key = -1;
    float paid = 0.0f;
    float dif = 0.0f;
    uint32_t colour = 0;
    DString memberName;
    TFriend* member = nullptr;
    TFriend* group = nullptr;
};

// The expenses of a chat, embedded in it. The settlement and its painting are the expense pages'.
class TListaGastos : public TElementoGPS {
public:
    explicit TListaGastos(TFriendChat* chat);
    ~TListaGastos() override;

    int TieneHijos() const override { return gastos.Count() > 0; }
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;
    // The settlement (expenses.cpp): the counted expenses, the total line and the balance lines; only
    // the placeholder while the chat loads. The number of children.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    // The line of a member, made when missing.
    TLiqGastos* LineaDe(int32_t clave);

    // A peer's amount beyond this is taken as no amount.
    static constexpr double kImporteMaximo = 1e12;

    // The expense with that server id, -1 when none.
    int IndexOfExpense(int32_t id) const;
    // Clears `counts` of replaced versions and links each newer version to the one it replaces.
    void LinkVersions();

    TLiqGastos totalLine;
    VectorP<TGasto> gastos{10, 10, false};
    VectorP<TLiqGastos> lines{10, 10, true};
    bool selectLast = false;
    TFriendChat* chat;
};

// The chat of a friend or group. Owned by the friend; messages are linked, not owned. The friends list
// rebuilds it on the user-interface thread, which also paints and hit-tests it.
class TFriendChat : public TElementoGPS {
public:
    explicit TFriendChat(TFriend* amigo);
    ~TFriendChat() override;
    TFriendChat(const TFriendChat&) = delete;
    TFriendChat& operator=(const TFriendChat&) = delete;

    void Vacia() override;
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return messages.Count() > 0; }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool SetMenuPopup(TVectorComandas& comandas, EFlagsContextMenuElemGPS flags, int n) override;

    TFriend* GetParentFriend() const;
    void SetEditTextNotSent(const char* texto);
    DString GetEditTextNotSent() const;
    // Kind 1: the expenses; any other: the chat messages.
    int getNumMessages(int tipo) const;
    TFrMessage* getMessage(int tipo, int indice) const;
    // Hit test: index of the row at (x, y) and part 1 (the row) or 2 (a link rectangle); -1, -1 none.
    void GetMsgAt(int x, int y, int& indice, int& parte) const;
    void Reset_y_Items();
    void AddMessage(TFrMessage* mensaje);
    void RemoveMessage(TFrMessage* mensaje);
    // The placeholder goes on top until the messages answer has been handed over (EndLoading).
    void StartLoading();
    void EndLoading();
    bool IsLoadingMessages() const { return loadingItem != nullptr; }
    TFrMessageLoading* LoadingItem() const { return loadingItem; }
    // Paints every message, each row at least minHeight high, from y down; y ends below the last row.
    void Pinta(IDC& dc, const TRectIG& rect, int minHeight, int& y);
    // Loads the bubble, the status strip and the fonts (once each).
    void PreparaRecursos();
    bool HayBurbuja() const { return bubbleFriend.image != nullptr && !bubbleFailed; }

    // Names of the chat's pictures in the symbol cache's internal folder.
    static constexpr const char* kBurbuja = "chat_bubble.png";
    static constexpr const char* kEstados = "chat_messages_status.png";

    VectorP<TFrMessage> messages{7, 7, false};
    TListaGastos expenses;
    TDibIGMarco bubbleOwn;    // the user's messages: the mirrored bubble, tail on the right
    TDibIGMarco bubbleFriend; // the others' messages: tail on the left
    bool bubbleTried = false;
    bool bubbleFailed = false;
    TDibIG bubbleMirror;
    bool fontsReady = false;
    TFontIG fontText, fontFile, fontSmall;
    TDibIG* statusIcons = nullptr; // the cache's
    bool statusIconsTried = false;
    int32_t newMessageIndex = -1;

private:
    TFrMessageLoading* loadingItem = nullptr;     // owned
    TFrMessageLoading* loadingItemDone = nullptr; // owned
};
