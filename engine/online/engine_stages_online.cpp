// The online services' start-up and shutdown stages (engine_stages_online.h): the download thread, the
// list of GPS protocols, the track upload providers' request, and the end of the download thread at
// shutdown.
#include "online/engine_stages_online.h"

#include "facade/upper_layers.h"
#include "gps/protocols/protocol_list.h"
#include "online/file_download.h"
#include "online/track_upload.h"

namespace {

void IniciaDescargas() {
    TThreadFileDownload::GetInst();
    TThreadFileDownload::Init();
}

void LlenaProtocolos() {
    CreaListaProtocolos(ListaProtocolos());
}

void InternetAlInicio(TDatos_Orvandal* /*datos*/) {
    Actualiza_Proveedores_Track();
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
