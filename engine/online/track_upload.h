// Sharing a track with a web track provider: the provider list ("ptp.dat") fetched at start-up, the share
// commands of a track's menus, the JSON upload document and the upload itself (posted to the maker's
// track-uploader service, then the provider's publish page opened). The engine's start-up calls
// Actualiza_Proveedores_Track; the track's menus call Anyade_Comandas_Compartir; command 780 runs
// Comparte_Track with the services of the viewer that runs it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "viewer/web_addresses.h"

struct TDownloadData;
class TElementoGPS;
class TMonitorProc;
class TReportadorUsoBase;
class TThreadFileDownload;
class TTrack;
class TVectorComandas;

// ---- The web account as far as sharing needs it

// The web account client of the viewer ("MySarvik"): the login state, the login itself and its ids.
class TCuentaWebTrack {
public:
    virtual ~TCuentaWebTrack() = default;
    virtual bool IsLoggedIn() = 0;
    virtual bool userHasCancelled() = 0;
    // Logs in (the login page may run options' command again); true on success.
    virtual bool ServiceAuth(const char* opciones, const char* opciones_extra, DString& error) = 0;
    virtual DString GetSessionId() = 0;
    virtual DString GetToken() = 0;
};

// ---- The upload document

// Writes the upload document of track into salida: the shared file fichero_track (compressed), the
// profile chart grafico, the map copy copia_mapa (compressed), the statistics, attachments and units, the
// uploading software and, for the service "MySarvik" with an account given, the login ids. False with
// error when the output cannot be written or one of the three files cannot be read or compressed (the
// output is then left empty).
bool Genera_Documento_Subida(TTrack& track, const TStringNomFitx& salida, const TStringNomFitx& fichero_track,
                             const char* proveedor, const TStringNomFitx& grafico, const TStringNomFitx& copia_mapa,
                             const char* servicio, TCuentaWebTrack* cuenta, DString& error);

// The least profile chart of the upload: the track's altitude over its distance, drawn as a filled curve
// in an ancho x alto picture on a white background, saved as PNG. False with error when the file cannot be
// written.
bool Grafico_Perfil_Track(const TTrack& track, int ancho, int alto, const TStringNomFitx& fichero, DString& error);

// ---- The provider list

struct TProveedorTrack {
    std::string id;
    std::string nombre;
    std::string imagen; // address of the icon
    std::string credenciales;
    std::vector<std::string> formatos;
};

// The providers of a provider-list text; false (list emptied) when the text is not JSON or lacks
// "TrackProviders" or its "Providers" array.
bool Lee_Proveedores_Track(const std::string& texto, std::vector<TProveedorTrack>& proveedores);
// Whether a provider's Id or Name may become part of a file name and of a command text: not empty, no
// folder separators, no "..", no control bytes, and none of " /" and "@" that end the values of the
// command text.
bool Valor_Proveedor_Seguro(const std::string& valor);
// The icon file of a provider: "rtpfi" + Name + Id with the image address's extension, in the
// "trackproviders" folder of the system temporary folder; empty when Name, Id or the extension (png,
// jpg, gif or bmp) is not acceptable.
TStringNomFitx Fichero_Icono_Proveedor(const TProveedorTrack& proveedor);
// The share command text of a provider ("/provider=Id /formats=a|b| /providerName=Name@" ...).
std::string Texto_Comanda_Compartir(const TProveedorTrack& proveedor);

// The folder of "ptp.dat": the application-data folder unless SetCarpetaProveedoresTrack gave another.
TStringNomFitx Fichero_Proveedores_Track();
void SetCarpetaProveedoresTrack(const char* carpeta);
// Stores a received provider list as "ptp.dat" (through a temporary file renamed over the old one) and
// queues the download of its icons on hilo (null: the process's download thread); a text that is not a
// provider list is refused and the old file kept.
bool Guarda_Proveedores_Track(const std::string& texto, DString& error, TThreadFileDownload* hilo = nullptr);
// Requests the provider list on hilo (null: the process's download thread); the engine's last start-up
// stage calls it.
void Actualiza_Proveedores_Track(TThreadFileDownload* hilo = nullptr);
// Completion of that request on the download thread (usuario: the thread the icons are queued on).
void Recibe_Proveedores_Track(void* usuario, TDownloadData& datos, const char* error, bool ok);

// Adds the share commands of the stored provider list: commands 2619 and 580 and one command 780 per
// provider with its share command text (in two submenus with submenu set, else into menu and segundo).
// Without a provider list: one plain command 780 in menu, and false.
bool Anyade_Comandas_Compartir(const TTrack& track, TVectorComandas& menu, TVectorComandas* segundo, bool submenu);

// ---- The upload

// The post of one upload: service address, form fields, file, the file's form field name and unused texts.
struct TDatosEnvioTrack {
    DString direccion;
    DString campos;
    DString fichero;
    DString nombre_campo;
    DString extra;
    DString reservado[3];
};
// The slow-process body that posts the file (registro is a TDatosEnvioTrack).
bool Envia_Fichero_Track(void* registro, DString& error, TMonitorProc* monitor);

// What the upload asks of the viewer that runs command 780. The default implementation opens and closes
// track files itself (no viewer), saves elements to their own file, draws the least profile chart, reduces
// with the point reduction, asks through the facade's message boxes and reports nothing to open.
class TServiciosCompartirTrack {
public:
    virtual ~TServiciosCompartirTrack();
    // Opens a file as elements (options "/norecent"); the first opened element, or null.
    virtual TElementoGPS* Abre_Archivo(const TStringNomFitx& fichero, const char* opciones);
    // Closes an element the services opened (or the command's element); true when it was closed.
    virtual bool Cierra_Elemento(TElementoGPS* elemento);
    // Saves an element through the data set; false with error.
    virtual bool Guarda_Elemento(TElementoGPS* elemento, DString& error);
    virtual bool CreateGraph(TTrack& track, int ancho, int alto, const TStringNomFitx& fichero, DString& error);
    // Reduces an opened track to about puntos points.
    virtual void Reduce_Track(TElementoGPS* elemento, int puntos);
    // Command 3027: opens the address with the system's web browser.
    virtual void Abre_Direccion(const char* direccion);
    // A message to the user (title {E1}); flags as TServiciosFachada's message boxes.
    virtual int Mensaje(const char* texto, uint32_t botones);
    // The web account: by default the client of the current viewer with the "MySarvik" credentials
    // (web_account.h); null when there is no viewer.
    virtual TCuentaWebTrack* Cuenta();
    // Where the usage event "TrackUploaded" goes; null: not reported.
    virtual TReportadorUsoBase* Reportador() { return nullptr; }

private:
    std::vector<TElementoGPS*> abiertos_; // opened here, closed by Cierra_Elemento
    std::unique_ptr<TCuentaWebTrack> cuenta_;
};

// How the application runs a command with an address (3027: open it in the web browser); the program
// fills it at start-up (with xdg-open), the default services call it. Null: the default services tell
// the user kErrorSinNavegador followed by the address, so it can still be opened by hand.
using TFuncAbreDireccion = void (*)(int comando, const char* direccion);
void SetAbreDireccion(TFuncAbreDireccion funcion);
constexpr const char* kErrorSinNavegador = "No web browser is set up to open this address: ";

// The values read back from a share command text (with their defaults for an empty text).
struct TParamsCompartir {
    std::string formatos;
    std::string proveedor;
    std::string nombre_proveedor;
    std::string credenciales;
};
TParamsCompartir Lee_Texto_Compartir(const char* datos);

// Command 780 on element with the command's data text. Answers whether the upload was posted (for the
// callers that record it; the user has been told of any failure).
bool Comparte_Track(TServiciosCompartirTrack& servicios, TElementoGPS* elemento, const char* datos);
// True at once for credentials other than "MySarvik"; else the web account's login.
bool Autentica_Proveedor_Track(TServiciosCompartirTrack& servicios, const char* credenciales, TElementoGPS* elemento,
                               const char* opciones);
