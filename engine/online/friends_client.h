// TZPosClient: the client of the friends and positions service. Each request is an XML tree "tx",
// encoded into letters and digits and sent in the query of the service's one path; the answer is an XML
// document. It carries the exchange layer and the search of the imported contacts among the service's
// users; the friends position source and the friends pages call it.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TItemXML;
class TManagerPhoneList;
class TMonitorProc;
class TStringNomFitx;

// One client per friends position source, which creates and deletes it. Exchanges may run on the polling
// thread and on slow-process threads at the same time; the session id is a plain field written by
// whichever exchange finishes.
class TZPosClient {
public:
    // The path of the service that every request goes to, after the base address (setting
    // "GPRS"/"GPRS_Friends_Sending_Host__").
    static constexpr const char* kRuta = "/lapatata?xml=";
    // Encoded requests from this length on do not fit a query: they are uploaded as a file.
    static constexpr int kMaxPeticionURL = 100000;
    // Failed exchanges are retried this many times, kPausaReintento ms apart.
    static constexpr int kReintentos = 3;
    static constexpr int kPausaReintento = 1000;
    // The largest answer read back, in bytes.
    static constexpr int64_t kMaxRespuesta = 64 << 20;

    TZPosClient() = default;
    TZPosClient(const TZPosClient&) = delete;
    TZPosClient& operator=(const TZPosClient&) = delete;

    // One HTTP exchange of a request text; true with the answer's body in respuesta, else false with the
    // HTTP client's text. fichero (may be null) is a file that goes with the request.
    bool TransRec(const DString& peticion, DString& respuesta, DString& error, TMonitorProc* monitor,
                  const TStringNomFitx* fichero);
    // Writes the tx tree, exchanges it with retries and parses the answer into rx; false with the error.
    bool TransRecX(const TItemXML& tx, TItemXML& rx, DString& error, TMonitorProc* monitor,
                   const TStringNomFitx* fichero);
    // Looks the imported contacts up among the service's users: the list is sent in "ExternalFriends"
    // and the friend ids the service found are stored in the contacts. False with the exchange's or the
    // answer's error text.
    bool ExternalFriends(TManagerPhoneList& lista, DString& error, TMonitorProc* monitor);

    int32_t sid = 0; // session id; 0: no session
};
