// TZPosClient: the client of the friends and positions service. Each request is an XML tree "tx",
// encoded into letters and digits and sent in the query of the service's one path (or, when too long for
// a query, uploaded as a file); the answer is an XML document. It carries the exchange layer, the session
// (login, registration, unregistration, re-login when the service reports an expired session), the
// evaluations every answer goes through and the search of the imported contacts among the service's
// users; the friends position source and the friends pages call it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/dstring.h"
#include "base/threads.h"

class TFriend;
class TFriendGroup;
class TFriends;
class TFriendsActivity;
class TFrMessage;
class TItemXML;
class TManagerPhoneList;
class TMonitorProc;
class TNewFriend;
class TPuntoCoord;
class TPuntVol;
class TStringNomFitx;
template <class T> class VectorP;

// The user's own entry as the service knows it ("MyData" of the answers).
struct TZPosMyData {
    DString name, descr, icon, facebook, intTel, currency;
    int32_t mid = 0;    // the user's own friend id; 0 until an answer carries one
    int32_t nFiles = 0; // files the user shares
    int32_t flags = 0;  // option bits of the account, passed on to the friends list
};

// One client per friends position source, which creates and deletes it. Exchanges run on the polling
// thread and on slow-process threads at the same time: the counters and the session id are atomics, and
// the own data, tel and the stored friends answer are guarded by the client's lock. Whoever also takes the
// friends list's lock takes this one first.
class TZPosClient {
public:
    // The path of the service that every request goes to, after the base address (setting
    // "GPRS"/"GPRS_Friends_Sending_Host__").
    static constexpr const char* kRuta = "/lapatata?xml=";
    // The query's end; a request uploaded as a file has kSubida in place of the encoded text.
    static constexpr const char* kFinQuery = "&a=1";
    static constexpr const char* kSubida = "POST";
    // Encoded requests from this length on do not fit a query: they are uploaded as a file.
    static constexpr int kMaxPeticionURL = 100000;
    // Failed exchanges are retried this many times, kPausaReintento ms apart.
    static constexpr int kReintentos = 3;
    static constexpr int kPausaReintento = 1000;
    // The largest answer read back, in bytes.
    static constexpr int64_t kMaxRespuesta = 64 << 20;
    // The most of an unreadable answer that its warning quotes, in bytes.
    static constexpr int kMaxRespuestaAviso = 1000;
    // The longest text of the own data accepted from an answer, in bytes.
    static constexpr int kMaxTextoPropio = 64 * 1024;

    // Warnings.
    static constexpr int kAvisoSesionCaducada = 42002;
    static constexpr int kAvisoFalloRelogin = 42003;
    static constexpr int kAvisoLogin = 42006;
    static constexpr int kAvisoFormato = 42007;

    TZPosClient();
    ~TZPosClient();
    TZPosClient(const TZPosClient&) = delete;
    TZPosClient& operator=(const TZPosClient&) = delete;

    // Ends the session: sid 0, posCounter 1, the stored friends answer dropped.
    void ResetSession();

    // One HTTP exchange of a request text; true with the answer's body in respuesta, else false with the
    // HTTP client's text. fichero (may be null) is a file that goes with the request.
    bool TransRec(const DString& peticion, DString& respuesta, DString& error, TMonitorProc* monitor,
                  const TStringNomFitx* fichero);
    // Writes the tx tree, exchanges it with retries and parses the answer into rx; false with the error.
    bool TransRecX(const TItemXML& tx, TItemXML& rx, DString& error, TMonitorProc* monitor,
                   const TStringNomFitx* fichero);
    // TransRecX with the session id as the first child of tx; an answer saying the session expired
    // (nerror 1) logs in again with tel and repeats the request once with the new id.
    bool TransRecSession(TItemXML& tx, TItemXML& rx, DString& error, TMonitorProc* monitor);

    // Adds "Software" and "Hardware" (the device) to the element; always true.
    bool AddDeviceInfo(TItemXML& elemento, DString& error);
    // Adds "FriendsUpdate" to the tx root: the time and posCounter (0 unless conContador).
    void AddFriendsUpdate(TItemXML& tx, bool conContador);

    // Open a session with the identifier (phone number or e-mail address); nerror is the service's
    // numeric error (0 when none). Register asks for a validation code unless one is given.
    bool Login(const DString& identificador, DString& error, int& nerror, TMonitorProc* monitor);
    bool Register(const DString& identificador, const char* codigo, DString& error, int& nerror, TMonitorProc* monitor);
    // Deletes the user's account on the service; needs the own mid.
    bool tUnregister(int modo, DString& error, TMonitorProc* monitor);

    // The evaluations of an answer. ParseLoginAnswer changes nothing when it fails; ParseMyData refuses
    // (false, error) an element with a value that is not a number or a text over kMaxTextoPropio bytes,
    // changing nothing.
    bool ParseLoginAnswer(TItemXML& rx, DString& error, int& nerror);
    bool ParseMyData(const TItemXML& elemento, DString* error = nullptr);
    void ParseCommonAnswer(TItemXML& rx);
    // Takes the whole content of elemento as the stored friends answer; elemento is left empty.
    void StoreFriendsAnswer(TItemXML& elemento);

    // Looks the imported contacts up among the service's users: the list is sent in "ExternalFriends"
    // and the friend ids the service found are stored in the contacts. False with the exchange's or the
    // answer's error text.
    bool ExternalFriends(TManagerPhoneList& lista, DString& error, TMonitorProc* monitor);

    // ---- Service operations (friends_requests.cpp) ----
    // Each answers true on success, else false with the error text; the monitor may be null.
    // A picture larger than this is reduced before it is sent as the own picture, in bytes.
    static constexpr int64_t kMaxBytesIcono = 400000;
    // The reduced picture's largest side, in pixels.
    static constexpr int kMaxLadoIcono = 1000;
    static constexpr int kAvisoIcono = 42005;

    // The position report: "MyPosition" with the fix (none without one) and "FriendsUpdate".
    bool MyPosition(const TPuntVol* punto, DString& error, TMonitorProc* monitor, bool conContador);
    bool CreateNewFriend(VectorP<TNewFriend>& nuevos, DString& error, TMonitorProc* monitor);
    bool RemoveFriend(const DString& identificador, DString& error, TMonitorProc* monitor);
    // Sends every friend of the list marked modified; nothing to send is success without an exchange.
    bool CommitFriendsChanges(TFriends& lista, DString& error, TMonitorProc* monitor);
    bool CommitMyData(DString& error, TMonitorProc* monitor);
    // tipo 1: a file shared with friends; 2: the own picture (the answer's "MyData" is read).
    bool ShareFile(const TStringNomFitx& fichero, int tipo, DString& error, TMonitorProc* monitor);
    // The own picture, reduced first when larger than kMaxBytesIcono (into a temporary copy).
    bool CommitMyIcon(const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor);
    bool ShareFileDelete(const DString& url, DString& error, TMonitorProc* monitor);
    bool GetSharedFilesList(int32_t mid, TItemXML& nodo, DString& error, TMonitorProc* monitor);
    bool GetFriendsOf(int32_t mid, TItemXML& nodo, int param, DString& error);
    bool CreateNewGroup(TFriendGroup& grupo, DString& error, TMonitorProc* monitor);
    bool CreateInvitation(const DString& identificador, DString& mensaje, DString& titulo, int& tipo, DString& error,
                          TMonitorProc* monitor, DString* info);
    bool SendMessage(TFrMessage& mensaje, DString& error, TFriends* lista, TMonitorProc* monitor);
    bool GetMessages(TFriends& lista, int32_t mid, int nmax, DString& error, TMonitorProc* monitor);
    bool SetMessageStatus(const DString& ids, int status, DString& error, TMonitorProc* monitor);
    bool SetMessagesStatus(const int32_t* ids, int n, int status, DString& error, TMonitorProc* monitor);
    // The messages of the friend's chat seen on screen, below the status and from the friend (or to the
    // group); none to send is success without an exchange.
    bool SetMessagesStatusB(TFriend& amigo, int status, DString& error, TMonitorProc* monitor);
    bool DeleteMessages(int32_t mid, DString& error);
    bool DeleteMessage(int32_t idmsg, DString& error);
    bool ActuActivity(TFriendsActivity& actividad, DString& error, TMonitorProc* monitor);

    // ---- Merges (friends_merges.cpp) ----
    // The stored friends answer into the list, under the client's lock then the list's.
    void ParseFriends(TFriends& lista, bool conContador);
    // A "Messages" element into the list's messages, under the list's lock; read marks are acknowledged
    // after it is released.
    void ParseMessages(TFriends& lista, TItemXML& mensajes, TMonitorProc* monitor);
    // A "pos" text "lon,lat[,alt]" in degrees; false (point unchanged) for fewer than two numbers or a
    // position outside -180..180 / -90..90 or not finite.
    static bool ParsePos(const char* texto, TPuntoCoord& punto);

    // The client's lock: guards the stored friends answer, the own data and tel. Recursive.
    TCriticalSectionZVK& Lock() const { return cerrojo; }
    // The stored friends answer (null until an answer carried one); read it under Lock().
    TItemXML* FriendsAnswer() const { return friendsAnswer.get(); }
    // Copies of the own data and tel, taken under the lock; the friends list edits the copy and sets it.
    TZPosMyData MyData() const;
    void SetMyData(const TZPosMyData& datos);
    DString Tel() const;

    std::atomic<int32_t> maskNotify{0xFFFF}; // the notifications the user wants
    std::atomic<int32_t> msgCounter{0};      // of the last answer with "Messages"
    std::atomic<int32_t> posCounter{1};      // of the last merged friends answer
    std::atomic<int32_t> sid{0};             // session id; 0: no session
    // The report slots: set by the merges, read and cleared by the viewer's friends timer. They point into
    // the friends list; the client never follows them.
    std::atomic<TFrMessage*> newMessage{nullptr};
    std::atomic<TFrMessage*> readMessage{nullptr};
    std::atomic<TFriend*> movedFriend{nullptr};

private:
    // Login and Register: the request element named peticion, the exchange and the answer's evaluation.
    bool Abre(const char* peticion, const DString& identificador, const char* codigo, DString& error, int& nerror,
              TMonitorProc* monitor);

    mutable TCriticalSectionZVK cerrojo;
    std::unique_ptr<TItemXML> friendsAnswer;
    TZPosMyData myData;
    DString tel;
};
