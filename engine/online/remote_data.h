// TDownloadRemoteData, the client of the remote-data service: the provider list (fetched once and shared),
// the data list of a provider or of one of its folders, the details of a listed item, the cloud-storage
// account as one extra provider, and (remote_downloads.cpp) the downloads of an item's files into the
// user's folders. The list elements of remote_elements.h each embed one client.
//
// Files: remote_data.cpp (requests, lists, details), remote_downloads.cpp (target folders, downloads,
// speed cameras, cloud upload), remote_viewer_services.cpp (what the client asks of the viewer).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "model/interfaces/dispatch_numbers.h"

class TDropBoxClient;
class TElementoGPS;
class TJsonItem;
class TMonitorProc;
class TVectorElementosGPS;
class TVisor_Orvandal_Comun;
struct TDownloadData;

// What the client asks of the viewer. The default answers through TVisor_Orvandal_Comun; tests put a
// recorder in its place (SetServiciosVisorRemoto). Every call but EsquinasVisibles runs on the
// user-interface thread (the asynchronous provider list posts its refresh there).
class TServiciosVisorRemoto {
public:
    virtual ~TServiciosVisorRemoto() = default;
    // Degrees of the top left (lat1, lon1) and bottom right (lat2, lon2) corners of the visible map; false
    // when the corners cannot be converted.
    virtual bool EsquinasVisibles(TVisor_Orvandal_Comun& visor, double& lat1, double& lon1, double& lat2, double& lon2);
    // Refreshes every element in the views and repaints; reloads the map set; centres without a map.
    virtual void Refresca(TVisor_Orvandal_Comun& visor);
    virtual void RecargaMapas(TVisor_Orvandal_Comun& visor);
    virtual void CentraSinMapa(TVisor_Orvandal_Comun& visor);
    // Opens one file as an element linked to vinculo (options as "/OpenView"); the opened element or null.
    virtual TElementoGPS* AbreYVincula(TVisor_Orvandal_Comun& visor, const char* fichero, TElementoGPS* vinculo,
                                       const char* opciones);
    // Opens the files, unlinked.
    virtual void AbreArchivos(TVisor_Orvandal_Comun& visor, const VectorS<DString>& ficheros);
    // Opens one file; true when an element was opened.
    virtual bool AbreArchivo(TVisor_Orvandal_Comun& visor, const char* fichero);
    // The data set's message box with the title and the plain message type 0.
    virtual void Mensaje(TVisor_Orvandal_Comun& visor, const char* texto, const char* titulo);
    // The usage event of the data set's reporter (nothing without one).
    virtual void ReportaUso(TVisor_Orvandal_Comun* visor, const char* evento, const char* datos);
};
// The services in use (never null). Null puts the default back; the caller keeps ownership.
TServiciosVisorRemoto& ServiciosVisorRemoto();
void SetServiciosVisorRemoto(TServiciosVisorRemoto* servicios);

// One per list element (see remote_elements.h); not copied: SetFromOther shares another's providers tree.
// The user-interface thread, or a slow process started from it; the asynchronous provider list completes on
// the download thread while the UI thread waits on IsDownloading.
class TDownloadRemoteData {
public:
    // Warnings raised (type 1).
    static constexpr int kWarnElementoSinNombre = 46001;
    static constexpr int kWarnDatosInicio = 46002;
    static constexpr int kWarnProveedores = 46004;
    static constexpr int kWarnDescarga = 46005;
    // The cloud-storage provider's id, also the service name of Credentials.
    static constexpr const char* kIdNube = "Dropbox";
    // The path of the remote-data service below the web-server base.
    static constexpr const char* kRutaServicio = "/downloaddata";
    static constexpr const char* kErrSinProveedores = "No providers found";
    static constexpr const char* kErrSinResultados = "No result with the providers params";
    static constexpr const char* kErrTipoNube = "wrong file Type, mantis18575";
    static constexpr const char* kErrNombreRechazado = "Refused file name from the server: ";
    // List kinds of the items made by a data request.
    static constexpr int32_t kItem = 1;
    static constexpr int32_t kCarpeta = 2;
    static constexpr int32_t kNotificacion = 3;

    TDownloadRemoteData();
    ~TDownloadRemoteData();
    TDownloadRemoteData(const TDownloadRemoteData&) = delete;
    TDownloadRemoteData& operator=(const TDownloadRemoteData&) = delete;

    void SetVisor(TVisor_Orvandal_Comun* visor) { visor_ = visor; }
    TVisor_Orvandal_Comun* Visor() const { return visor_; }
    // Shares other's providers tree (not owned) and takes its viewer; nothing when other is this.
    void SetFromOther(const TDownloadRemoteData& other);
    bool IsDownloading() const { return downloading_; }
    bool TieneProveedores() const { return providers_ != nullptr; }

    // Queues the provider-list request on the download thread; true when a list is present or queued.
    bool DownloadDataProvidersTreaded();
    // Appends one TRemoteProvider per listed provider (parent as parent); "No providers found" when none.
    bool GetDataProviders(TVectorElementosGPS& out, DString& error, TElementoGPS* parent, TMonitorProc* monitor);
    int GetNumProviders();
    // Notifications, then the items of the provider's top level (empty folder) or of one folder. The flag
    // is set to false. False, no text, when the provider is not in the list.
    bool GetDataFromProvider(const char* provider, const char* folder, TVectorElementosGPS& out, bool& flag,
                             DString& error, const char* options, TMonitorProc* monitor);
    bool GetDataDetails(const char* provider, const char* id, DString& name, DString& details, DString& error);
    // Writes the item's details into the element (Modifica_Campo_Global2). listing: no network request.
    bool GetDataDetails(const char* provider, const char* id, TElementoGPS* element, bool listing, DString& error);
    // One list item of kind 1 per result with an id and a name.
    bool GetSearchData(TVectorElementosGPS& out, DString& error);

    // ---- Downloads (remote_downloads.cpp)
    // Downloads (and opens) the data files of one item; element (may be null) is linked to the file when
    // exactly one is opened.
    bool DownloadFiles(const char* provider, const char* id, DString& error, TElementoGPS* element);
    // The items of the hidden speed-camera provider; true when at least one was downloaded.
    bool DownloadRadars();
    // The download folder of kind "Radars" is staged here instead of its setting while set (empty: the
    // setting's).
    void SetCarpetaRadares(const char* carpeta) { carpeta_radares_ = carpeta ? carpeta : ""; }
    // The folder for a download entry ("File", "Type", "Path") with the sub-folders of "File" or "Path"
    // applied below it; false with the error text when the names would leave it or no folder is set.
    bool GetFilePath(const char* file, const char* type, TStringNomFitx& folder, const char* path, DString& error);

    // The start-up data: at most once per process, whichever instance asks.
    bool DownloadDefaultData();
    static bool DefaultDataDownloaded() { return defaultDataDownloaded; }
    // Tests: the start-up data may run again.
    static void ReiniciaDatosInicio();

    // Takes in a provider-list answer (ok: the transfer worked); the extra provider is appended in every case.
    bool DownloadDataProvidersReceived(bool ok, const DString& answer, DString& error);
    // Takes in a data answer as the results tree and fills out (emptied first) with its notifications and
    // items; false when it does not parse.
    bool LeeRespuestaDatos(const DString& answer, TVectorElementosGPS& out, DString& error);

    // The text of the language reference ("{H218}") in the loaded language.
    static DString TextoIdioma(const char* referencia);
    // The current results tree (null when none).
    const TJsonItem* Resultados() const { return results_.get(); }
    const TJsonItem* Proveedores() const { return providers_; }
    // The viewer's refresh, map-set reload and centring after the asynchronous provider list; runs on the
    // user-interface thread (PideRefrescoVisorRemoto posts it there).
    void RefrescaVisor();

private:
    void SetUrlParams(DString& url, DString& params);
    bool GetResponse(TDownloadData& record, DString& error, bool addParameters, TMonitorProc* monitor);
    bool DownloadDataProviders(DString& error, bool threaded, TMonitorProc* monitor);
    static void CallbackDownloadDataProvider(void* user, TDownloadData& data, const char* error, bool ok);
    void AddExtraProviders();
    bool GetProviderType(const char* provider, bool& extra, DString& error);
    bool GetProviderName(const char* provider, DString& name, DString& error);
    const TJsonItem* BuscaProveedor(const char* provider) const;
    // The first result of the current results tree with that id (null when none), through the index the
    // data answer's reading builds: the details of every listed item are looked up one by one.
    const TJsonItem* BuscaResultado(const char* id) const;
    const TJsonItem* Miembro_Proveedores() const; // "Providers" of the providers tree
    const TJsonItem* Miembro_Resultados() const;  // "Results" of the results tree
    bool DownloadDataFromProvider(const char* provider, const char* folder, TVectorElementosGPS& out, DString& error,
                                  TMonitorProc* monitor);
    bool DownloadDataFromExtraProvider(const char* provider, const char* folder, TVectorElementosGPS& out,
                                       DString& error, const char* options);
    bool GetDataDetailsFromProvider(const char* id, TElementoGPS* element, DString& error);
    bool GetDataDetailsFromProvider(const char* id, DString& name, DString& details, DString& error);
    bool GetDataDetailsFromExtraProvider(const char* provider, const char* id, TElementoGPS* element, bool listing,
                                         DString* name, DString* details, DString& error);
    TDropBoxClient* ClienteNube(bool crea);

    // remote_downloads.cpp
    friend struct TTrabajoDescarga;
    static bool CallbackDownloadFilesFromProvider(void* job, DString& error, TMonitorProc* monitor);
    bool DownloadFilesFromProvider(const char* id, VectorS<TStringNomFitx>& files, TMonitorProc* monitor,
                                   DString& error);
    bool DownloadFile(const char* url, DString& file, const char* type, const char* path, bool optional, int64_t size,
                      DString& error, TMonitorProc* monitor);
    bool DownloadFilesFromExtraProvider(const char* provider, const char* path, DString& error);
    void Visor_OpenDowloadedData(const VectorS<TStringNomFitx>& files, TElementoGPS* element);
    void ShowDownloadMessageIfAny(const char* provider, const char* id);

    TJsonItem* providers_ = nullptr;
    bool ownsProviders_ = true;
    std::unique_ptr<TJsonItem> results_;
    std::unordered_map<std::string, const TJsonItem*> indiceResultados_; // of results_, by "Id"
    TVisor_Orvandal_Comun* visor_ = nullptr;
    std::atomic<bool> downloading_{false}; // written by the download thread, read by the UI thread
    DString carpeta_radares_;

    static std::atomic<bool> defaultDataDownloaded;
    static std::atomic<bool> defaultDataDownloaing;
};

// Posts a client's RefrescaVisor to the user-interface thread (any thread); the client withdraws a pending
// one when it goes (CancelaRefrescoVisorRemoto, from its destructor).
void PideRefrescoVisorRemoto(TDownloadRemoteData* cliente);
void CancelaRefrescoVisorRemoto(TDownloadRemoteData* cliente);

// Uploads a file to the cloud storage into remoteFolder (empty: the setting "DropBoxPath"), asking for a
// login when needed.
bool DropBoxUploadFile(TDropBoxClient* client, const char* file, const char* remoteFolder, DString& error);
// The command text the upload hands to the login: " /command=2619 /fitx=" file "!@".
DString TextoComandaSubida(const char* file);
// Percent-encodes everything but unreserved characters (RFC 3986).
DString CodificaParametroUrl(const char* texto);
// Whether a server-given relative path ("a/b/c.gpx", "/" or "\" separated) may be placed below a folder:
// no absolute or drive path, no "." or ".." part, no control byte, no part over 255 bytes.
bool RutaRelativaSegura(const char* ruta);
