// The usage-report client.
#include "online/status_information.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/ciphers.h"
#include "base/file_name.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "graphics/image_url.h"
#include "online/file_download.h"
#include "online/http_client.h"
#include "online/json_item.h"
#include "settings/config.h"
#include "settings/typed_settings.h"

namespace {

// Turns usage events and session marks into web requests. AddEvent gathers events in a JSON array
// until Flush asks EventsPayload for a document; BeginSession and UpdateSession ask for their own
// documents, and an empty one is not sent. The derived client wraps its JSON in an envelope,
// enciphers and URL-encodes it, and RequestUrl puts it after the base address. Send then queues a
// download or runs the request on the calling thread under a time limit. The key override and the
// replaceable clock are shared by the whole process.
std::mutex g_clave_lock;
std::string g_clave; // set by SetClavePayloadWeb; empty: the setting
std::atomic<int64_t (*)()> g_reloj{nullptr};

} // namespace

// The override wins and is copied out under the lock, so a concurrent SetClavePayloadWeb cannot
// change it midway. The setting is read with the lock released, and an empty one gives the
// built-in default.
DString ClavePayloadWeb() {
    {
        std::lock_guard<std::mutex> l(g_clave_lock);
        if (!g_clave.empty()) return DString(g_clave.c_str());
    }
    // A deployment that changes the server's key changes this setting; it lives as long as the process.
    static TstringConfig* ajuste =
        new TstringConfig(true, "WebServices", "PayloadKey", &Config(), kClavePayloadWebDefecto);
    const DString clave = ajuste->d_str();
    return clave.IsEmpty() ? DString(kClavePayloadWebDefecto) : clave;
}

void SetClavePayloadWeb(const char* clave) {
    std::lock_guard<std::mutex> l(g_clave_lock);
    g_clave = clave ? clave : "";
}

void StatusInformationClientBase::SetReloj(int64_t (*reloj)()) {
    g_reloj = reloj;
}

int64_t StatusInformationClientBase::Ahora() {
    // One load serves both the test and the call, so a SetReloj(nullptr) in between cannot lead to
    // a call through null.
    if (auto reloj = g_reloj.load()) return reloj();
    TTempsUTC ahora;
    ahora.Set_Ahora();
    return static_cast<int64_t>(ahora.Segs1970());
}

StatusInformationClientBase::StatusInformationClientBase(const StatusInformationData& datos)
    : data(datos), events(TJsonItem::CreateArray()) {}

StatusInformationClientBase::~StatusInformationClientBase() {
    delete events;
}

void StatusInformationClientBase::BeginSession() {
    const DString payload = BeginSessionPayload();
    if (payload.strlen() > 0) Send(payload, false);
    // An unset clock leaves sessionStart at 0; SessionPayload then fixes the start at the first
    // update made with a usable clock.
    const int64_t t = Ahora();
    sessionStart = t > kTiempoMinimo ? static_cast<int32_t>(t) : 0;
}

void StatusInformationClientBase::AddEvent(const char* name, int count, double sum, const char* attributes) {
    TJsonItem* evento = TJsonItem::CreateObject();
    evento->AddStringToObject("key", name ? name : "");
    evento->AddNumberToObject("count", count < 1 ? 1 : count);
    if (sum > 0) evento->AddNumberToObject("sum", sum);
    TJsonItem* segmentacion = nullptr;
    if (attributes) {
        // Only text that parses to a JSON object becomes the segmentation. An array, a number or
        // broken text is dropped, and the event still goes out with the three fields added below.
        auto* leido = new TJsonItem;
        if (leido->Parse(attributes, std::strlen(attributes)) && leido->Tipo() == TJsonItem::kObject)
            segmentacion = leido;
        else
            delete leido;
    }
    if (!segmentacion) segmentacion = TJsonItem::CreateObject();
    segmentacion->AddStringToObject("Application", data.application.c_str());
    segmentacion->AddStringToObject("Version", data.appVersion.c_str());
    segmentacion->AddStringToObject("OS", data.platform.c_str());
    // The event takes the segmentation over, and the array takes the event, so neither is deleted
    // here.
    evento->AddItemToObject("segmentation", segmentacion);
    if (!events) events = TJsonItem::CreateArray();
    events->AddItemToArray(evento);
    pending = true;
}

void StatusInformationClientBase::Flush(bool final) {
    // With no events pending even a final flush sends nothing, the session update included.
    if (!pending) return;
    const DString payload = EventsPayload();
    if (payload.strlen() > 0) Send(payload, final);
    // An EventsPayload that moved the array into its document has left a new one here, and one
    // that did not has left the old one; deleting and remaking it suits both. The events go
    // whether or not the request got through, so there is no second attempt.
    delete events;
    events = TJsonItem::CreateArray();
    pending = false;
    if (final) UpdateSession(false);
}

void StatusInformationClientBase::UpdateSession(bool end) {
    const DString payload = SessionPayload(end);
    if (payload.strlen() > 0) Send(payload, end);
}

void StatusInformationClientBase::Send(const DString& payload, bool synchronous) {
    const DString url = RequestUrl(payload);
    if (url.strlen() == 0) return;
    if (!synchronous) {
        // Without a download thread the request is dropped silently.
        if (TThreadFileDownload* t = TThreadFileDownload::GetInst())
            t->DownLoadFile(TStringNomFitx(), url.c_str(), "", nullptr, this);
        return;
    }
    TDownloadData registro;
    registro.url = url;
    TMonitorProc monitor;
    // A watchdog stops the transfer once its time is up.
    std::mutex m;
    std::condition_variable cv;
    bool hecho = false;
    std::thread vigia([&] {
        // When the transfer ends before this thread starts to wait, the predicate is already true
        // and wait_for returns at once, without cancelling.
        std::unique_lock<std::mutex> l(m);
        if (!cv.wait_for(l, std::chrono::seconds(kEsperaSincronaSegs), [&] { return hecho; })) monitor.Cancelar();
    });
    DString error;
    FuncHttpDownloadData(&registro, error, &monitor);
    {
        // hecho changes under the mutex, so the watchdog cannot miss it between testing the
        // predicate and going to sleep. The join must come before the function returns, because
        // the thread refers to the local mutex, condition variable and monitor.
        std::lock_guard<std::mutex> l(m);
        hecho = true;
    }
    cv.notify_all();
    vigia.join();
}

// ---- The documents of the web server

OrvanStatusInformationClient::OrvanStatusInformationClient(const StatusInformationData& datos, const char* base)
    : StatusInformationClientBase(datos), baseUrl(base ? base : "") {}

TJsonItem* OrvanStatusInformationClient::Comun() {
    TJsonItem* doc = TJsonItem::CreateObject();
    doc->AddStringToObject("device_id", data.deviceId.c_str());
    const int64_t t = Ahora();
    if (t > kTiempoMinimo) doc->AddNumberToObject("timestamp", static_cast<double>(t));
    return doc;
}

// Takes documento over: it becomes part of sobre, so deleting sobre after printing frees the whole
// tree.
DString OrvanStatusInformationClient::Envuelve(TJsonItem* documento) {
    TJsonItem* orvan = TJsonItem::CreateObject();
    orvan->AddStringToObject("product", data.product.c_str());
    orvan->AddStringToObject("environment", data.environment.c_str());
    orvan->AddStringToObject("platform", data.platform.c_str());
    orvan->AddNumberToObject("version", data.versionNumber);
    TJsonItem* interior = TJsonItem::CreateObject();
    interior->AddItemToObject("provider_data", documento);
    interior->AddItemToObject("orvan_data", orvan);
    TJsonItem* sobre = TJsonItem::CreateObject();
    sobre->AddItemToObject("orvan_StatusInformation", interior);
    DString texto;
    sobre->Print(texto);
    delete sobre;
    return Codifica_Payload(texto);
}

DString OrvanStatusInformationClient::Codifica_Payload(const DString& texto) {
    DString cifrado;
    if (texto.strlen() == 0) return cifrado;
    TCryptZVK cripto("ZipTwoFishBase64");
    const DString clave = ClavePayloadWeb();
    cripto.Carga_Llave(clave.c_str());
    if (!cripto.Encripta(texto, cifrado)) return DString();
    std::string s(cifrado.c_str());
    // The swap comes before URL encoding, so "ab/c==" is encoded as "ab\c@@"; a reader has to undo
    // it after URL decoding and before deciphering.
    for (char& c : s) {
        if (c == '=')
            c = '@';
        else if (c == '/')
            c = '\\';
    }
    DString salida(s.c_str());
    salida.Codifica_String_url(true, true);
    return salida;
}

DString OrvanStatusInformationClient::BeginSessionPayload() {
    TJsonItem* doc = Comun();
    TJsonItem* metricas = TJsonItem::CreateObject();
    metricas->AddStringToObject("_os", data.platform.c_str());
    metricas->AddStringToObject("_os_version", data.osVersion.c_str());
    metricas->AddStringToObject("_device", data.device.c_str());
    metricas->AddStringToObject("_resolution", data.resolution.c_str());
    metricas->AddStringToObject("_carrier", data.carrier.c_str());
    metricas->AddStringToObject("_app_version", data.appVersion.c_str());
    doc->AddItemToObject("metrics", metricas);
    doc->AddNumberToObject("begin_session", 1);
    doc->AddStringToObject("sdk_version", data.sdkVersion.c_str());
    return Envuelve(doc);
}

DString OrvanStatusInformationClient::EventsPayload() {
    TJsonItem* doc = Comun();
    TJsonItem* lista = events ? events : TJsonItem::CreateArray();
    // The old array now belongs to the document and is freed with it; the fresh one keeps Flush
    // and the destructor from freeing it again.
    events = TJsonItem::CreateArray();
    doc->AddItemToObject("events", lista);
    return Envuelve(doc);
}

DString OrvanStatusInformationClient::SessionPayload(bool end) {
    TJsonItem* doc = Comun();
    int64_t duracion = 0;
    // Without a start time this update becomes the start and reports 0 seconds. Otherwise a start
    // of 1700000000 and a present time of 1700000090 report 90.
    if (sessionStart == 0) {
        const int64_t t = Ahora();
        if (t > kTiempoMinimo) sessionStart = static_cast<int32_t>(t);
    } else {
        duracion = Ahora() - sessionStart;
    }
    doc->AddNumberToObject("session_duration", static_cast<double>(duracion));
    if (end) doc->AddNumberToObject("end_session", 1);
    return Envuelve(doc);
}

DString OrvanStatusInformationClient::RequestUrl(const DString& payload) {
    DString url(baseUrl);
    url << payload;
    return url;
}
