// The usage-report client: sessions and named events of the engine, built as JSON documents, enciphered
// ("ZipTwoFishBase64" under the web payload key) and sent as the "par=" of a request to the web server's
// status-information service. StatusInformationClientBase keeps the device description, the pending events
// and the session clock, and sends; OrvanStatusInformationClient builds the documents and the address.
// Requests go through the download thread without completion (it never touches the client, which may be
// gone meanwhile), or, at shutdown, synchronously on the caller's thread, each bounded to
// kEsperaSincronaSegs so that closing the program never hangs on an unreachable server. Answers are
// ignored. No lock: one thread at a time per client.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TJsonItem;

// The device and application description the reporter fills in.
struct StatusInformationData {
    DString deviceId;
    DString platform;
    DString osVersion;
    DString appVersion;
    int32_t versionNumber = 0;
    DString carrier;
    DString sdkVersion;
    DString resolution;
    DString device;
    DString application;
    DString product;
    DString environment;
    DString downloadsFolder; // not sent
};

// The key of the enciphered payloads of the web server (usage reports, banner requests, web account,
// the update request): "WebServices" / "PayloadKey", the server's by default; SetClavePayloadWeb
// overrides it for the process.
constexpr const char* kClavePayloadWebDefecto = "Missing payload, resend at once";
DString ClavePayloadWeb();
// null or empty: back to the setting.
void SetClavePayloadWeb(const char* clave);

class StatusInformationClientBase {
public:
    // Seconds a synchronous request may take at most.
    static constexpr int kEsperaSincronaSegs = 4;
    // Times at or below this (before 2008) count as an unset clock.
    static constexpr int64_t kTiempoMinimo = 1200000000;

    explicit StatusInformationClientBase(const StatusInformationData& datos);
    virtual ~StatusInformationClientBase();
    StatusInformationClientBase(const StatusInformationClientBase&) = delete;
    StatusInformationClientBase& operator=(const StatusInformationClientBase&) = delete;

    void BeginSession();
    // count below 1 is sent as 1; sum is sent only when above 0; attributes: a JSON object text or null.
    void AddEvent(const char* name, int count, double sum, const char* attributes);
    // Sends the pending events (synchronously when final, then a session update); nothing when none.
    void Flush(bool final);
    void UpdateSession(bool end);
    void EndSession() { UpdateSession(true); }

    bool Pending() const { return pending; }
    int32_t SessionStart() const { return sessionStart; }

    // Tests: the clock in seconds since 1970 (null: the system's).
    static void SetReloj(int64_t (*reloj)());
    static int64_t Ahora();

protected:
    virtual DString EventsPayload() { return DString(); }
    virtual DString BeginSessionPayload() { return DString(); }
    virtual DString SessionPayload(bool /*end*/) { return DString(); }
    virtual DString RequestUrl(const DString& /*payload*/) { return DString(); }
    void Send(const DString& payload, bool synchronous);

    StatusInformationData data;
    TJsonItem* events = nullptr; // the pending events, an array
    bool pending = false;
    int32_t sessionStart = 0;
};

class OrvanStatusInformationClient : public StatusInformationClientBase {
public:
    // baseUrl: the request address up to the payload ("...index.php?par=").
    OrvanStatusInformationClient(const StatusInformationData& datos, const char* baseUrl);

    // The enciphered, URL-ready form of a printed document (exposed for the tests).
    static DString Codifica_Payload(const DString& texto);

protected:
    DString EventsPayload() override;
    DString BeginSessionPayload() override;
    DString SessionPayload(bool end) override;
    DString RequestUrl(const DString& payload) override;

private:
    TJsonItem* Comun();
    DString Envuelve(TJsonItem* documento);

    DString baseUrl;
};
