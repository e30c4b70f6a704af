// The online services' start-up and shutdown stages (engine_stages_online.h): the download thread, the
// list of GPS protocols, the track upload providers' request, and the end of the download thread at
// shutdown.
#include "online/engine_stages_online.h"

#include <memory>

#include "facade/upper_layers.h"
#include "gps/protocols/protocol_list.h"
#include "model/dataset/data_set.h"
#include "online/file_download.h"
#include "online/remote_elements.h"
#include "online/track_upload.h"
#include "online/usage_reports.h"
#include "online/weather_answer.h"
#include "viewer/viewer.h"

namespace {

void IniciaDescargas() {
    TThreadFileDownload::GetInst();
    TThreadFileDownload::Init();
}

void LlenaProtocolos() {
    CreaListaProtocolos(ListaProtocolos());
}

void InternetAlInicio(TDatos_Orvandal* datos) {
    Actualiza_Proveedores_Track();
    Envia_Peticion_Actualizacion();
    // The remote-data root asks for its provider list on the download thread: start-up does not wait, and
    // a failure only leaves a log line (the root asks again when it is expanded).
    if (!datos) return;
    if (!datos->ReportadorUso()) datos->SetReportadorUso(TReportadorUso::Crea());
    auto* raiz = dynamic_cast<TRemoteData*>(datos->RemoteData());
    if (!raiz) {
        auto nueva = std::make_unique<TRemoteData>(TVisor_Orvandal_Comun::Viewer_Actual());
        raiz = nueva.get();
        datos->SetRemoteData(std::move(nueva));
    }
    raiz->DownloadData(true, nullptr);
}

void BorraDescargas() {
    TThreadFileDownload::DeleteGlobals();
}

} // namespace

void RegistraEtapasOnline() {
    TEtapasCapasSuperiores etapas;
    etapas.inicia_descargas = &IniciaDescargas;
    etapas.llena_protocolos = &LlenaProtocolos;
    etapas.internet_al_inicio = &InternetAlInicio;
    etapas.borra_descargas = &BorraDescargas;
    SetEtapasCapasSuperiores(etapas);
}
