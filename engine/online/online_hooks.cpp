// The online services' registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "online/online_hooks.h"

#include "base/file_backends.h"
#include "base/program_language.h"
#include "gps/friends_service_port.h"
#include "gps/protocols/protocol_list.h"
#include "model/interfaces/gps_transfers.h"
#include "graphics/image_url.h"
#include "online/engine_stages_online.h"
#include "online/file_download.h"
#include "online/friends_client_port.h"
#include "online/http_client.h"
#include "online/mail_sending.h"
#include "online/track_upload.h"
#include "online/viewer_service_hooks.h"
#include "online/weather_answer.h"
#include "tracks/tracks.h"

namespace {

// Connects the online services to the hooks of the lower libraries and takes a part of them back
// at the end. The two functions here serve buffered files through a short-lived HTTP client per
// call, while images by address go to the download thread. RegistraHooksOnline installs the hooks,
// and TerminaHooksOnline first cuts the image requests off and then ends that thread.
bool DescargaHttp(const char* url, const char* file, DString* error, TMonitorProc* monitor) {
    TClienteHttp client("", "", 0);
    return client.DownloadToFile(url, file, error, monitor);
}

bool PeticionHttp(const THttpPeticion& peticion, DString* error, TMonitorProc* monitor) {
    TClienteHttp client("", "", 0);
    if (peticion.agente) client.SetAgente(peticion.agente);
    // A file name takes precedence over the response text: the answer then goes to disk and
    // peticion.response is left alone.
    if (peticion.file)
        return client.DownloadToFile(peticion.url, peticion.file, error, monitor, peticion.name, peticion.type);
    // Receives the answer when the caller wants no text.
    DString nada;
    return client.Get(peticion.url, peticion.response ? *peticion.response : nada, error, monitor);
}

// The track's menus reach the share commands through a hook of the track library (which does not link
// the online services). One list given twice means one menu.
bool ComandasCompartir(const TTrack& track, TVectorComandas& principal, TVectorComandas& segunda, bool submenu) {
    // The same list passed twice becomes null for the second, so the commands are not added to one
    // menu two times.
    return Anyade_Comandas_Compartir(track, principal, &principal == &segunda ? nullptr : &segunda, submenu);
}

} // namespace

void RegistraHooksOnline() {
    TFicheroZVK_http::SetDownloader(DescargaHttp);
    TFicheroZVK_http::SetRequester(PeticionHttp);
    SetReceptorTextosTransferencia(&TClienteHttp::SetProgressTexts);
    TDibIGurl::SetDownloader(Descargador_Imagenes_Url());
    TTrack::SetComandasCompartir(ComandasCompartir);
    RegistraEtapasOnline();
    RegistraMailMAPI();
    RegistraCreadorClienteAmigos(CreaClienteAmigosZPos);
    RegistraServiciosOnlineVisor();
    RegistraServiciosComandasVisor();
}

void TerminaHooksOnline() {
    // Comes before DeleteGlobals so that no new image request reaches the thread while it is being
    // ended.
    TDibIGurl::SetDownloader(TDibIGurl::TDownloader{});
    TThreadFileDownload::DeleteGlobals();
    BorraListaProtocolos(ListaProtocolos());
    // The sender is unregistered before its back end is dropped, since a later send would bind the
    // back end again.
    SetEnviaMail(nullptr, nullptr);
    DescargaMAPI32();
    RegistraCreadorClienteAmigos(nullptr);
    QuitaServiciosOnlineVisor();
    QuitaServiciosComandasVisor();
}
