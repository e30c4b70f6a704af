// The remote-data client's requests, provider list, data lists and item details (remote_data.h).
//
// Requests (GET, answers JSON; "ERROR=" text: failure with the rest as its text):
//   <base>/downloaddata?type=providers&<common>
//   <base>/downloaddata?type=data&providerId=<id>&providerDetailId=<folder>&<common>   (ids percent-encoded)
//   <common> = version=300&Device_product=Sarvik&lang=<n>&ptf=wince&bdn=&soft=<title>
//              [&lat1=&lon1=&lat2=&lon2= with six decimals, when a viewer's corners convert]
// Answers (member names in any letter case, ids compared exactly):
//   {"DownloadDataProviders": {"Providers": [{"Id","Name","Image","NeedCredentials","Hidden","DownloadAtStart",
//                                             "ExtraProvider"}], "Notifications": [...]}}
//   {"DownloadDataRestults": {"Notifications": [{"Type","Title","Description"}],
//                             "Results": [{"Id","Name","Image","Type", details..., download members...}]}}
#include "model/interfaces/dispatch_numbers.h"
#include "online/remote_data.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/busy_indicator.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "facade/program_log_gps.h"
#include "geodesy/point.h"
#include "model/interfaces/shell_services.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "online/cloud_storage.h"
#include "online/credentials.h"
#include "online/file_download.h"
#include "online/http_client.h"
#include "online/json_item.h"
#include "online/remote_elements.h"
#include "online/track_upload.h"
#include "platform/thread_platform.h"
#include "settings/config.h"
#include "viewer/viewer.h"

// Fetches the provider list and the providers' data lists, keeps them as JSON trees and turns
// their members into list elements and element fields. DownloadDataProviders loads the provider
// tree, either in the call or through the download thread and its callback, and AddExtraProviders
// puts the cloud storage into it. GetDataFromProvider then asks the web service or the cloud
// client, depending on the provider. A service answer replaces results_ and its index, and the
// details are later read from there without a new request, so the list has to be loaded before its
// details.
std::atomic<bool> TDownloadRemoteData::defaultDataDownloaded{false};
// Set by the first caller of DownloadDefaultData and left set after success; shared by all
// instances, so the start-up data is fetched once per program, not once per viewer.
std::atomic<bool> TDownloadRemoteData::defaultDataDownloaing{false};

namespace {

// The icon of the cloud-storage provider on the system's own web server.
constexpr const char* kIconoNube = "/images/providers/dropbox.png";
constexpr const char* kPrefijoError = "ERROR=";
constexpr int kEsperaLista = 100; // ms between looks at a running provider-list request

// Gives an empty text for a null node or an absent member, so callers can compare and test without
// null checks.
const char* Texto(const TJsonItem* o, const char* nombre) {
    const char* t = o ? o->GetString(nombre) : nullptr;
    return t ? t : "";
}

bool Es(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Accepts a null node, which lets lookups be chained: a missing outer member simply makes the
// whole chain null.
const TJsonItem* Miembro(const TJsonItem* o, const char* nombre) {
    return o ? o->GetObjectItem(nombre) : nullptr;
}

// The providers array of a provider-list tree; null when absent.
const TJsonItem* ListaProveedores(const TJsonItem* arbol) {
    return Miembro(Miembro(arbol, "DownloadDataProviders"), "Providers");
}

const TJsonItem* ListaResultados(const TJsonItem* arbol) {
    return Miembro(Miembro(arbol, "DownloadDataRestults"), "Results");
}

// The results of a data tree by their "Id" text; the first of equal ids wins, as a search from the start.
void IndexaResultados(const TJsonItem* arbol, std::unordered_map<std::string, const TJsonItem*>& indice) {
    // The index holds bare pointers into the tree, so it has to be cleared or rebuilt whenever the
    // tree is replaced.
    indice.clear();
    const TJsonItem* res = ListaResultados(arbol);
    if (!res || res->Tipo() != TJsonItem::kArray) return;
    for (const TJsonItem* r = res->Hijo(); r; r = r->Siguiente())
        indice.emplace(Texto(r, "Id"), r);
}

// Empties the list, deleting the elements when it owns them.
void VaciaLista(TVectorElementosGPS& out) {
    out.Vacia(out.Owns());
}

TRemoteNotification* Notificacion(const TJsonItem* n) {
    DString tipo(Texto(n, "Type"));
    // The type is compared in capitals, so "warning" and "Warning" both give class 1; an unknown
    // or missing type gives 2.
    tipo.A_Mayusculas();
    const int clase = Es(tipo.c_str(), "ERROR") ? 0 : Es(tipo.c_str(), "WARNING") ? 1 : 2;
    return new TRemoteNotification(clase, Texto(n, "Title"), Texto(n, "Description"));
}

// The id goes to texto1 and the image to texto2, where DownloadDefaultData and the provider list
// also keep them. The caller owns the new element.
TListElement* Item(const char* nombre, const char* id, const char* imagen, int32_t tipo) {
    auto* e = new TListElement(nullptr);
    e->SetNombre(nombre);
    e->texto1 = id;
    e->texto2 = imagen;
    e->tipo_lista = tipo;
    return e;
}

} // namespace

// ---- Life ------------------------------------------------------------------------------------------------

TDownloadRemoteData::TDownloadRemoteData() = default;

TDownloadRemoteData::~TDownloadRemoteData() {
    // No completion may reach this instance once it is gone, the refresh posted for it included.
    if (TThreadFileDownload* hilo = TThreadFileDownload::GetInst()) hilo->Cancel(this);
    CancelaRefrescoVisorRemoto(this);
    // A tree borrowed through SetFromOther belongs to the other instance and must not be deleted
    // here.
    if (ownsProviders_) delete providers_;
    providers_ = nullptr;
}

void TDownloadRemoteData::SetFromOther(const TDownloadRemoteData& other) {
    // Without this test an owning instance would delete its tree and then keep pointing to it.
    if (&other == this) return;
    if (other.providers_) {
        if (ownsProviders_) delete providers_;
        // The tree is shared, not copied: other has to keep it alive for as long as this instance
        // uses it. When other has no tree yet, the present one stays.
        providers_ = other.providers_;
        ownsProviders_ = false;
    }
    visor_ = other.visor_;
}

void TDownloadRemoteData::ReiniciaDatosInicio() {
    // Both flags must fall: with either of them still set, DownloadDefaultData returns at once
    // without fetching.
    defaultDataDownloaded = false;
    defaultDataDownloaing = false;
}

DString TDownloadRemoteData::TextoIdioma(const char* referencia) {
    DString t(referencia);
    IdiomaGPS().Sustituye_Id_Idioma(t);
    return t;
}

// ---- Requests --------------------------------------------------------------------------------------------

DString CodificaParametroUrl(const char* texto) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    DString out;
    // Works on bytes, not characters: a UTF-8 "ñ" (C3 B1) becomes "%C3%B1" and a blank "%20". The
    // unsigned type keeps the shift below from seeing negative values.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(texto ? texto : ""); *p; ++p) {
        const unsigned char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out << char(c);
        } else {
            out << '%' << kHex[c >> 4] << kHex[c & 15];
        }
    }
    return out;
}

void TDownloadRemoteData::SetUrlParams(DString& url, DString& /*params*/) {
    // The text starts without a separator, so the address passed in must already end with "?" or
    // "&".
    url << "version=" << GetVersionNumber() << "&Device_product=Sarvik&lang=" << int(Config().num_idioma)
        << "&ptf=" << GetPlatformName() << "&bdn="
        << "&soft=" << CodificaParametroUrl(IdiomaGPS().gps[1].c_str());
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
    // Without a viewer, or when its corners do not convert, the four coordinates are left out
    // altogether rather than sent as zeros.
    if (visor_ && ServiciosVisorRemoto().EsquinasVisibles(*visor_, lat1, lon1, lat2, lon2)) {
        char b[160];
        std::snprintf(b, sizeof b, "&lat1=%.6f&lon1=%.6f&lat2=%.6f&lon2=%.6f", lat1, lon1, lat2, lon2);
        url << b;
    }
}

bool TDownloadRemoteData::GetResponse(TDownloadData& record, DString& error, bool addParameters,
                                      TMonitorProc* monitor) {
    // The parameters are appended to record.url itself, so a record sent twice this way would
    // carry them twice; callers can also quote the full address in their error texts.
    if (addParameters) {
        DString nada;
        SetUrlParams(record.url, nada);
    }
    // Parameters in the record make it a request other than GET.
    record.get = record.parametros.IsEmpty();
    bool ok;
    // With a monitor the download runs directly in this call; without one it goes through the
    // slow-process service, which gets a progress text naming the file.
    if (monitor) {
        ok = FuncHttpDownloadData(&record, error, nullptr);
    } else {
        const TStringNomFitx nombre(record.displayName.IsEmpty() ? record.file.c_str() : record.displayName.c_str());
        DString progreso(IdiomaGPS().menu[218].c_str());
        progreso << " " << nombre.nom_fitx_ext();
        ok = ServiciosFachada().Ejecuta_Proceso_Lento(&FuncHttpDownloadData, &record, error, progreso.c_str(),
                                                      IdiomaGPS().gps[1].c_str());
    }
    if (!ok) return false;
    // The service reports its own failures inside a successful transfer: "ERROR=No access" becomes
    // a failure with the error text "No access".
    if (record.respuesta.StartsWith(kPrefijoError)) {
        error = record.respuesta.c_str() + std::strlen(kPrefijoError);
        return false;
    }
    return true;
}

// ---- Provider list ---------------------------------------------------------------------------------------

bool TDownloadRemoteData::DownloadDataProvidersTreaded() {
    // True means that the request was queued or that a list is already there; a failure of the
    // transfer itself shows up later, in the callback.
    DString error;
    return DownloadDataProviders(error, true, nullptr);
}

bool TDownloadRemoteData::DownloadDataProviders(DString& error, bool threaded, TMonitorProc* monitor) {
    // Tested before downloading_ on purpose: the callback loads the start-up data while
    // downloading_ is still set, and that comes back here. With the tests swapped it would wait
    // for itself.
    if (providers_) return true;
    if (downloading_) {
        TRelojTierra reloj;
        while (downloading_)
            orvan_platform::SleepMs(kEsperaLista);
        // The threaded request may have ended without a list; then this call goes on to make a
        // request of its own.
        if (providers_) return true;
    }
    DString url(GetBaseUrlOrvanWeb());
    url << kRutaServicio << "?type=providers&";
    if (threaded) {
        TThreadFileDownload* hilo = TThreadFileDownload::GetInst();
        if (!hilo) {
            error = "No download thread";
            return false;
        }
        // Set before the request is queued: the callback clears it on the other thread, and
        // setting it afterwards could overwrite that and leave callers waiting for good.
        downloading_ = true;
        DString nada;
        // This path does not pass through GetResponse, so the common parameters are added here.
        SetUrlParams(url, nada);
        hilo->DownLoadFile(TStringNomFitx(), url.c_str(), "", &CallbackDownloadDataProvider, this);
        return true;
    }
    TDownloadData registro;
    registro.url = url;
    if (!GetResponse(registro, error, true, monitor)) return false;
    if (!DownloadDataProvidersReceived(true, registro.respuesta, error)) return false;
    return DownloadDefaultData();
}

// Replaces the provider tree by the parsed answer. After a parse failure the result is false, yet
// a tree exists with the cloud storage as its sole provider, which is why callers test providers_
// besides the result.
bool TDownloadRemoteData::DownloadDataProvidersReceived(bool ok, const DString& answer, DString& error) {
    bool resultado = ok;
    if (ok) {
        auto arbol = std::make_unique<TJsonItem>();
        // A borrowed tree is merely let go; from here on this instance owns what it holds.
        if (ownsProviders_) delete providers_;
        providers_ = nullptr;
        ownsProviders_ = true;
        if (arbol->Parse(answer)) {
            providers_ = arbol.release();
        } else {
            error = "Provider list not understood";
            resultado = false;
        }
    }
    AddExtraProviders();
    return resultado;
}

// Runs on the download thread, with user being the instance that asked. It stores the list, loads
// the start-up data and asks for a viewer refresh when both succeeded.
void TDownloadRemoteData::CallbackDownloadDataProvider(void* user, TDownloadData& data, const char* error, bool ok) {
    auto* self = static_cast<TDownloadRemoteData*>(user);
    bool hecho = false;
    if (ok) {
        DString texto;
        // An "ERROR=" answer is turned into a failure, so two lines are logged: the service's text
        // and the address. An answer that does not parse logs just the first.
        if (data.respuesta.StartsWith(kPrefijoError)) {
            texto = data.respuesta.c_str() + std::strlen(kPrefijoError);
            ok = false;
        } else {
            hecho = self->DownloadDataProvidersReceived(true, data.respuesta, texto) && self->DownloadDefaultData();
        }
        if (!texto.IsEmpty()) RegistraComun(DString("TDownloadRemoteData: provider list: ") << texto, true);
    }
    if (!ok) {
        DString linea("TDownloadRemoteData: provider list not received: ");
        linea << (error ? error : "") << " " << data.url;
        RegistraComun(linea, true);
    }
    // The viewer is refreshed on the user-interface thread: this is the download thread.
    if (hecho && self->visor_) PideRefrescoVisorRemoto(self);
    // Comes last, because it releases callers waiting in DownloadDataProviders; by then the list
    // is in place and the start-up data has been dealt with.
    self->downloading_ = false;
}

// The counterpart of the refresh asked for in the callback; without a viewer there is nothing to
// do.
void TDownloadRemoteData::RefrescaVisor() {
    if (!visor_) return;
    TServiciosVisorRemoto& s = ServiciosVisorRemoto();
    s.Refresca(*visor_);
    s.RecargaMapas(*visor_);
    s.CentraSinMapa(*visor_);
}

void TDownloadRemoteData::AddExtraProviders() {
    if (!ownsProviders_) providers_ = nullptr; // never reached with a borrowed tree; kept safe anyway
    ownsProviders_ = true;
    // The type tests guard against answers that are valid JSON of another shape, such as a bare
    // number or a "Providers" text.
    TJsonItem* raiz = providers_ && providers_->Tipo() == TJsonItem::kObject
                          ? providers_->GetObjectItem("DownloadDataProviders")
                          : nullptr;
    TJsonItem* lista = raiz && raiz->Tipo() == TJsonItem::kObject ? raiz->GetObjectItem("Providers") : nullptr;
    if (!lista || lista->Tipo() != TJsonItem::kArray) {
        // No usable "Providers" (no tree, another JSON value, no member, a member of another type): the list
        // holds only the extra provider.
        delete providers_;
        providers_ = TJsonItem::CreateObject();
        // raiz and lista may point into the tree just deleted, so both are made anew. Attaching
        // hands ownership to the parent, and in the end providers_ owns all three nodes.
        raiz = TJsonItem::CreateObject();
        lista = TJsonItem::CreateArray();
        raiz->AddItemToObject("Providers", lista);
        providers_->AddItemToObject("DownloadDataProviders", raiz);
    }
    TJsonItem* extra = TJsonItem::CreateObject();
    extra->AddStringToObject("Name", kIdNube);
    extra->AddStringToObject("Id", kIdNube);
    DString icono(GetBaseUrlOrvanWeb());
    icono << kIconoNube;
    extra->AddStringToObject("Image", icono.c_str());
    extra->AddStringToObject("Data", "files");
    extra->AddTrueToObject("ExtraProvider");
    extra->AddTrueToObject("NeedCredentials");
    // The extra entry goes to the end of the list, after the providers of the service, and is
    // freed with the tree.
    lista->AddItemToArray(extra);
}

bool TDownloadRemoteData::GetDataProviders(TVectorElementosGPS& out, DString& error, TElementoGPS* parent,
                                           TMonitorProc* monitor) {
    // A failed load is fatal just when it left no tree; with the cloud storage alone the list is
    // still shown.
    if (!DownloadDataProviders(error, false, monitor) && !providers_) return false;
    const TJsonItem* lista = ListaProveedores(providers_);
    const int n = lista ? lista->GetArraySize() : 0;
    for (int i = 0; i < n; ++i) {
        const TJsonItem* p = lista->GetArrayItem(i);
        auto prov = std::make_unique<TRemoteProvider>(parent);
        prov->tipo_lista = kCarpeta;
        prov->texto1 = Texto(p, "Id");
        prov->SetNombre(Texto(p, "Name"));
        prov->texto2 = Texto(p, "Image");
        prov->needCredentials = p->GetBool("NeedCredentials");
        prov->hidden = p->GetBool("Hidden");
        prov->downloadAtStart = p->GetObjectItem("DownloadAtStart") != nullptr;
        // A skipped provider is freed by its unique_ptr; release() hands the others to the list.
        if (prov->Nombre().strlen() == 0 || prov->texto1.IsEmpty() || prov->hidden) continue;
        out.Inserta(prov.release());
    }
    // Counts what the list holds in total, since entries already in it are not removed here.
    if (out.Count() == 0) {
        error = kErrSinProveedores;
        return false;
    }
    return true;
}

int TDownloadRemoteData::GetNumProviders() {
    DString error;
    // May block for a request when no list is loaded. The count below is of the raw array, so
    // hidden and incomplete providers are in it, as is the cloud storage.
    DownloadDataProviders(error, false, nullptr);
    const TJsonItem* lista = ListaProveedores(providers_);
    return lista ? lista->GetArraySize() : 0;
}

const TJsonItem* TDownloadRemoteData::Miembro_Proveedores() const {
    return ListaProveedores(providers_);
}

const TJsonItem* TDownloadRemoteData::Miembro_Resultados() const {
    return ListaResultados(results_.get());
}

// Finds an item of the last data list that was read. The pointer is good until LeeRespuestaDatos
// replaces that list.
const TJsonItem* TDownloadRemoteData::BuscaResultado(const char* id) const {
    const auto it = indiceResultados_.find(id ? id : "");
    return it == indiceResultados_.end() ? nullptr : it->second;
}

// Compares ids exactly, letter case included, and gives the first match. The search ignores the
// hidden mark, so hidden providers can still be used by id.
const TJsonItem* TDownloadRemoteData::BuscaProveedor(const char* provider) const {
    const TJsonItem* lista = ListaProveedores(providers_);
    const int n = lista ? lista->GetArraySize() : 0;
    for (int i = 0; i < n; ++i) {
        const TJsonItem* p = lista->GetArrayItem(i);
        if (Es(Texto(p, "Id"), provider)) return p;
    }
    return nullptr;
}

bool TDownloadRemoteData::GetProviderType(const char* provider, bool& extra, DString& error) {
    if (!DownloadDataProviders(error, false, nullptr) && !providers_) return false;
    const TJsonItem* p = BuscaProveedor(provider);
    // An unknown provider gives false without an error text of its own.
    if (!p) return false;
    extra = p->GetBool("ExtraProvider");
    return true;
}

bool TDownloadRemoteData::GetProviderName(const char* provider, DString& name, DString& error) {
    if (!DownloadDataProviders(error, false, nullptr) && !providers_) return false;
    const TJsonItem* p = BuscaProveedor(provider);
    if (!p) return false;
    name = Texto(p, "Name");
    return true;
}

// ---- Start-up data ---------------------------------------------------------------------------------------

bool TDownloadRemoteData::DownloadDefaultData() {
    // The exchange lets a single caller through, even when two threads arrive together. The others
    // get true at once, which does not mean that the data is already there.
    if (defaultDataDownloaded || defaultDataDownloaing.exchange(true)) return true;
    if (!providers_) {
        // Gives the turn back, so that a later call can try again once a provider list exists.
        defaultDataDownloaing = false;
        return false;
    }
    const TJsonItem* lista = ListaProveedores(providers_);
    const int n = lista ? lista->GetArraySize() : 0;
    for (int i = 0; i < n; ++i) {
        const TJsonItem* p = lista->GetArrayItem(i);
        if (!p->GetBool("DownloadAtStart")) continue;
        const DString id(Texto(p, "Id"));
        TVectorElementosGPS items(10, 10, true);
        bool flag = false;
        DString error;
        // The provider list is already present, so this does not start another list request. It
        // does replace results_, leaving the last provider's items there.
        bool ok = GetDataFromProvider(id.c_str(), "", items, flag, error, nullptr, nullptr);
        for (int k = 0; ok && k < items.Count(); ++k) {
            auto* item = dynamic_cast<TListElement*>(items[k]);
            // Skips folders: the start-up download does not descend into them.
            if (!item || item->tipo_lista != kItem) continue;
            // Cleared for each item so that a warning quotes the latest failure and not an earlier
            // one.
            error.Vacia();
            ok = DownloadFiles(id.c_str(), item->texto1.c_str(), error, nullptr);
            // With three items, a failure of the first is forgotten and the loop goes on; a
            // failure of the third leads to the warning below.
            if (k + 1 < items.Count()) ok = true; // only the last download's outcome counts
        }
        // A provider that fails is reported and the loop moves on to the next one.
        if (!ok) {
            DString aviso("DownloadRemoteData::DownloadDefaultData(): ");
            aviso << error;
            Warning_Orvandal(kWarnDatosInicio, aviso.c_str(), 1);
        }
    }
    defaultDataDownloaded = true;
    return true;
}

// ---- Data lists ------------------------------------------------------------------------------------------

bool TDownloadRemoteData::GetDataFromProvider(const char* provider, const char* folder, TVectorElementosGPS& out,
                                              bool& flag, DString& error, const char* options, TMonitorProc* monitor) {
    // No path below sets it, so the caller gets false back whatever the provider.
    flag = false;
    bool extra = false;
    // Loads the provider list first if need be, as the entry there decides between the web service
    // and the cloud client.
    if (!GetProviderType(provider, extra, error)) return false;
    if (extra) return DownloadDataFromExtraProvider(provider, folder, out, error, options);
    return DownloadDataFromProvider(provider, folder, out, error, monitor);
}

bool TDownloadRemoteData::DownloadDataFromProvider(const char* provider, const char* folder, TVectorElementosGPS& out,
                                                   DString& error, TMonitorProc* monitor) {
    TDownloadData registro;
    registro.url = GetBaseUrlOrvanWeb();
    registro.url << kRutaServicio << "?type=data&providerId=" << CodificaParametroUrl(provider)
                 << "&providerDetailId=" << CodificaParametroUrl(folder) << "&";
    // When the request fails, results_ and its index keep the previous list, although the visible
    // list is emptied below.
    const bool ok = GetResponse(registro, error, true, monitor);
    VaciaLista(out);
    if (!ok) {
        // The address at this point includes the common parameters added by GetResponse.
        error << " url=" << registro.url;
        return false;
    }
    return LeeRespuestaDatos(registro.respuesta, out, error);
}

// Replaces the stored results and fills out from them: notifications first, then the items in the
// order of the answer. An answer without the expected members is no error and gives an empty list.
bool TDownloadRemoteData::LeeRespuestaDatos(const DString& answer, TVectorElementosGPS& out, DString& error) {
    VaciaLista(out);
    // The index goes before the tree it points into, so that no lookup can meet a freed node if
    // the parse below fails.
    indiceResultados_.clear();
    results_.reset();
    auto arbol = std::make_unique<TJsonItem>();
    if (!arbol->Parse(answer)) {
        error = "Data list not understood";
        return false;
    }
    results_ = std::move(arbol);
    IndexaResultados(results_.get(), indiceResultados_);
    const TJsonItem* raiz = Miembro(results_.get(), "DownloadDataRestults");
    // The arrays are walked member by member: indexing them is linear in the position.
    if (const TJsonItem* notas = Miembro(raiz, "Notifications"); notas && notas->Tipo() == TJsonItem::kArray) {
        for (const TJsonItem* n = notas->Hijo(); n; n = n->Siguiente()) {
            if (*Texto(n, "Title") && *Texto(n, "Description")) out.Inserta(Notificacion(n));
        }
    }
    if (const TJsonItem* res = Miembro(raiz, "Results"); res && res->Tipo() == TJsonItem::kArray) {
        for (const TJsonItem* r = res->Hijo(); r; r = r->Siguiente()) {
            const char* nombre = Texto(r, "Name");
            const char* id = Texto(r, "Id");
            // Such an item is reported and left out of the visible list, but it stays in the
            // stored tree.
            if (!*nombre || !*id) {
                DString aviso("Element data without name or id Name: ");
                aviso << nombre << " id: " << id;
                Warning_Orvandal(kWarnElementoSinNombre, aviso.c_str(), 1);
                continue;
            }
            // The type is compared exactly: "Folder" makes a folder, anything else, a missing type
            // included, an item.
            out.Inserta(Item(nombre, id, Texto(r, "Image"), Es(Texto(r, "Type"), "Folder") ? kCarpeta : kItem));
        }
    }
    return true;
}

// The client is kept in the viewer, so instances working for the same viewer share one and it
// survives this object. The result is null without a viewer, or when there is no client and crea
// is false.
TDropBoxClient* TDownloadRemoteData::ClienteNube(bool crea) {
    if (!visor_) return nullptr;
    if (!visor_->cliente_nube && crea) {
        // The tokens are read from the configuration just when the client is made; an existing
        // client is not updated from it here.
        TConfig& c = Config();
        visor_->cliente_nube = {
            new TDropBoxClient(c.DropBoxToken2.d_str().c_str(), c.DropBoxSecretToken2.d_str().c_str()),
            [](TDropBoxClient* p) { delete p; }};
    }
    if (visor_->cliente_nube) visor_->cliente_nube->visor = visor_;
    return visor_->cliente_nube.get();
}

bool TDownloadRemoteData::DownloadDataFromExtraProvider(const char* provider, const char* folder,
                                                        TVectorElementosGPS& out, DString& error, const char* options) {
    // For another provider, or without a viewer, the call succeeds and leaves the list untouched.
    if (!Es(provider, kIdNube) || !visor_) return true;
    TDropBoxClient* nube = ClienteNube(true);
    const char* ruta = (folder && *folder) ? folder : "/";
    TDropBoxFileInfo info;
    bool ok = nube->GetMetadata(ruta, info, error);
    if (!ok && nube->NeedsLogin()) {
        // The command names this same provider list and its provider; it is handed to the login
        // together with the caller's options.
        DString comanda(" /command=");
        comanda << COMANDA_PROVEEDOR_REMOTO << " /providerId=" << kIdNube << "!@";
        Credentials cred(kIdNube, visor_);
        // Drops the text of the refused request so that just the login's own error can reach the
        // caller.
        error.Vacia();
        if (!cred.ServiceAuth(comanda.c_str(), options, false, false, error)) return false;
        // The client is fetched again instead of reusing the old pointer, in case the login has
        // replaced the one in the viewer.
        nube = ClienteNube(true);
        ok = nube->GetMetadata(ruta, info, error);
    }
    VaciaLista(out);
    if (info.is_dir && info.contents) {
        int carpetas = 0;
        for (int i = 0; i < info.contents->Count(); ++i) {
            const TDropBoxFileInfo* e = (*info.contents)[i];
            if (!e) continue;
            TListElement* item = Item(e->path.nom_fitx_ext(), e->path.c_str(), "", e->is_dir ? kCarpeta : kItem);
            // Folders take positions 0, 1, 2 and so on, ahead of the files: "a.txt", "B", "c.txt",
            // "D" with B and D as folders is listed as B, D, a.txt, c.txt.
            out.Inserta(item, e->is_dir ? carpetas++ : -1);
        }
    }
    return true;
}

// ---- Details ---------------------------------------------------------------------------------------------

bool TDownloadRemoteData::GetDataDetails(const char* provider, const char* id, DString& name, DString& details,
                                         DString& error) {
    bool extra = false;
    if (!GetProviderType(provider, extra, error)) return false;
    // The cloud client is asked again for its details, while those of the service come from the
    // last data list read.
    if (extra) return GetDataDetailsFromExtraProvider(provider, id, nullptr, false, &name, &details, error);
    return GetDataDetailsFromProvider(id, name, details, error);
}

// The same choice for an element whose fields are to be filled; listing tells that the details are
// wanted for a row of a list.
bool TDownloadRemoteData::GetDataDetails(const char* provider, const char* id, TElementoGPS* element, bool listing,
                                         DString& error) {
    bool extra = false;
    if (!GetProviderType(provider, extra, error)) return false;
    if (extra) return GetDataDetailsFromExtraProvider(provider, id, element, listing, nullptr, nullptr, error);
    return GetDataDetailsFromProvider(id, element, error);
}

namespace {

// Pairs a member of the answer with the field that receives its text; the tables below are walked
// in order, so their order is the order of writing.
struct TCampoDetalle {
    const char* miembro;
    int campo;
};
// Text details in the order they are written.
constexpr TCampoDetalle kTextosAntes[] = {
    {"File", CAMPO_NOMBRE_FICHERO}, {"Name", CAMPO_FOTO_FICHERO}, {"Description", CAMPO_MAPA_DESCRIPCION}};
constexpr TCampoDetalle kTextosDespues[] = {{"Author", CAMPO_REMOTO_AUTOR},
                                            {"AuthorPicture", CAMPO_REMOTO_FOTO_AUTOR},
                                            {"Distance", CAMPO_LONGITUD_TRACK},
                                            {"DistanceAlt", CAMPO_LONGITUD_3D},
                                            {"MeanSpeed", CAMPO_VELOCIDAD_MEDIA},
                                            {"Pace", CAMPO_RITMO},
                                            {"MeanHR", CAMPO_PULSO_MEDIO},
                                            {"Energy", CAMPO_ENERGIA},
                                            {"CumClimb", CAMPO_SUBIDA},
                                            {"Duration", CAMPO_TIEMPO_TOTAL},
                                            {"Activity", CAMPO_CATEGORIA_ACTIVIDAD},
                                            {"Rating", CAMPO_CATEGORIA_VALORACION},
                                            {"Dificulty", CAMPO_CATEGORIA_DIFICULTAD}};
constexpr TCampoDetalle kTextosFinal[] = {
    {"Terrain", CAMPO_CATEGORIA_TERRENO}, {"Graph", CAMPO_GRAFICO}, {"Image", CAMPO_IMAGEN}};

// The error of the change is dropped on purpose of the signature: one field that is refused does
// not keep the following ones from being written.
void EscribeTexto(TElementoGPS* e, int campo, const char* texto) {
    TValCampo v;
    v.SetString(texto);
    DString error;
    e->Modifica_Campo_Global2(TEnumCampo(campo), v, error);
}

void EscribeNumero(TElementoGPS* e, int campo, double numero) {
    TValCampo v;
    v.SetDouble(numero);
    DString error;
    e->Modifica_Campo_Global2(TEnumCampo(campo), v, error);
}

} // namespace

// Copies the stored item into the element's fields. A text member missing from the answer is
// written as an empty text, so a value from an earlier item does not linger.
bool TDownloadRemoteData::GetDataDetailsFromProvider(const char* id, TElementoGPS* element, DString& /*error*/) {
    const TJsonItem* r = BuscaResultado(id);
    if (!r || !element) return false;
    for (const TCampoDetalle& c : kTextosAntes)
        EscribeTexto(element, c.campo, Texto(r, c.miembro));
    const TJsonItem* lat = r->GetObjectItem("Lat");
    const TJsonItem* lon = r->GetObjectItem("Lon");
    // The position is written as a pair or not at all; a coordinate sent as text instead of a
    // number leaves both fields as they were.
    if (lat && lon && lat->Tipo() == TJsonItem::kNumber && lon->Tipo() == TJsonItem::kNumber) {
        EscribeNumero(element, CAMPO_COORD_LATITUD, lat->ValorDouble());
        EscribeNumero(element, CAMPO_COORD_LONGITUD, lon->ValorDouble());
    }
    for (const TCampoDetalle& c : kTextosDespues)
        EscribeTexto(element, c.campo, Texto(r, c.miembro));
    // Unlike the texts, this field is touched just when the member is present, so "not stated"
    // stays distinct from 0.
    if (r->GetObjectItem("Circular")) EscribeNumero(element, CAMPO_CATEGORIA_CIRCULAR, r->GetBool("Circular") ? 1 : 0);
    for (const TCampoDetalle& c : kTextosFinal)
        EscribeTexto(element, c.campo, Texto(r, c.miembro));
    if (const TJsonItem* t = r->GetObjectItem("Size"); t && t->Tipo() == TJsonItem::kNumber)
        EscribeNumero(element, CAMPO_TAMANYO, t->ValorDouble());
    EscribeTexto(element, 2718, Texto(r, "ExternalUrl"));
    return true;
}

bool TDownloadRemoteData::GetDataDetailsFromProvider(const char* id, DString& name, DString& details,
                                                     DString& /*error*/) {
    const TJsonItem* r = BuscaResultado(id);
    if (!r) return false;
    name = Texto(r, "Name");
    details = Texto(r, "Description");
    const double lat = r->GetDouble("Lat");
    const double lon = r->GetDouble("Lon");
    // The coordinates are added to the description when neither of them is zero.
    if (lat != 0.0 && lon != 0.0)
        details << "\r\n"
                << "LAT:" << lat << "LON:" << lon;
    return true;
}

bool TDownloadRemoteData::GetDataDetailsFromExtraProvider(const char* provider, const char* id, TElementoGPS* element,
                                                          bool listing, DString* name, DString* details,
                                                          DString& error) {
    // Needs a client already made by an earlier listing; it does not create one or start a login.
    if (!Es(provider, kIdNube) || !visor_ || !visor_->cliente_nube) return false;
    // Refused before any request is made: a list of fifty rows would otherwise cost fifty round
    // trips.
    if (element && listing) return false;
    TDropBoxFileInfo info;
    ClienteNube(false)->GetMetadata(id, info, error);
    if (info.is_dir) return false;
    const TStringNomFitx ruta(id);
    // With an element the name and size go to its fields. Without one, name and details are
    // written and so must not be null.
    if (element) {
        EscribeTexto(element, CAMPO_NOMBRE_FICHERO, ruta.nom_fitx_ext());
        EscribeNumero(element, CAMPO_TAMANYO, double(info.bytes));
        return true;
    }
    *name = ruta.nom_fitx_ext();
    *details = "Type: ";
    *details << info.mime_type << "\r\n"
             << "Size: " << info.bytes << " bytes \r\n"
             << "      " << info.size << " \r\n";
    return true;
}

// Builds a flat list from the last data list read, without a request. Entries are added to what
// out already holds, and folders too are entered as plain items.
bool TDownloadRemoteData::GetSearchData(TVectorElementosGPS& out, DString& error) {
    const TJsonItem* res = ListaResultados(results_.get());
    for (const TJsonItem* r = res && res->Tipo() == TJsonItem::kArray ? res->Hijo() : nullptr; r; r = r->Siguiente()) {
        if (*Texto(r, "Id") && *Texto(r, "Name"))
            out.Inserta(Item(Texto(r, "Name"), Texto(r, "Id"), Texto(r, "Image"), kItem));
    }
    // The test is on the whole list, so entries present before the call also prevent the error.
    if (out.Count() == 0) {
        error = kErrSinResultados;
        return false;
    }
    return true;
}
