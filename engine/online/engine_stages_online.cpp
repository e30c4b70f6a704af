// The online services' start-up and shutdown stages (engine_stages_online.h): the download thread, the
// list of GPS protocols, the track upload providers' request, the viewer's friends service, and the end of
// the download thread at shutdown.
#include "online/engine_stages_online.h"

#include <memory>

#include "facade/upper_layers.h"
#include "gps/protocols/protocol_list.h"
#include "model/dataset/data_set.h"
#include "settings/config.h"
#include "online/file_download.h"
#include "online/friends_commands.h"
#include "online/friends_notifications.h"
#include "online/http_client.h"
#include "online/remote_elements.h"
#include "online/track_upload.h"
#include "online/usage_reports.h"
#include "online/weather_answer.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

// The viewer's friends service and the friend notifications' answers over it, made with the start-up's
// viewer and ended at shutdown.
std::unique_ptr<TServicioAmigos> g_servicio_amigos;
std::unique_ptr<TNotificacionesAmigos> g_notificaciones_amigos;

void IniciaServicioAmigos() {
    TVisor_Orvandal_Comun* visor = TVisor_Orvandal_Comun::Viewer_Actual();
    if (!visor || g_servicio_amigos) return;
    g_servicio_amigos = std::make_unique<TServicioAmigos>(*visor);
    visor->SetServicioAmigos(g_servicio_amigos.get());
    SetServicioAmigosRegistrado(g_servicio_amigos.get());
    g_notificaciones_amigos = std::make_unique<TNotificacionesAmigos>(*g_servicio_amigos);
    TVisor_Orvandal_Comun::SetAmigosNotificacion(g_notificaciones_amigos.get());
}

void IniciaDescargas() {
    AplicaLimitesDescarga();
    TThreadFileDownload::GetInst();
    TThreadFileDownload::Init();
}

// The protocol list holds the friends' server, which the viewer's friends service drives.
void LlenaProtocolos() {
    CreaListaProtocolos(ListaProtocolos());
    IniciaServicioAmigos();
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
    if (g_servicio_amigos) {
        TVisor_Orvandal_Comun::SetAmigosNotificacion(nullptr);
        g_notificaciones_amigos.reset();
        SetServicioAmigosRegistrado(nullptr);
        if (TVisor_Orvandal_Comun* visor = TVisor_Orvandal_Comun::Viewer_Actual()) visor->SetServicioAmigos(nullptr);
        g_servicio_amigos.reset();
    }
    TThreadFileDownload::DeleteGlobals();
}

} // namespace

// A value below its least sensible one keeps the default.
void AplicaLimitesDescarga() {
    TClienteHttp::TLimites limites;
    const int memoria = Config().Descarga_Max_Memoria_MB, plazo_memoria = Config().Descarga_Plazo_Memoria_s,
              plazo_fichero = Config().Descarga_Plazo_Fichero_s, velocidad = Config().Descarga_Velocidad_Minima,
              lentos = Config().Descarga_Segundos_Lentos;
    if (memoria > 0) limites.max_memoria = int64_t(memoria) << 20;
    if (plazo_memoria > 0) limites.plazo_memoria_ms = long(plazo_memoria) * 1000;
    if (plazo_fichero >= 0) limites.plazo_fichero_ms = long(plazo_fichero) * 1000;
    if (velocidad >= 0) limites.velocidad_minima = velocidad;
    if (lentos > 0) limites.segundos_lentos = lentos;
    TClienteHttp::SetLimites(limites);
}

void RegistraEtapasOnline() {
    TEtapasCapasSuperiores etapas;
    etapas.inicia_descargas = &IniciaDescargas;
    etapas.llena_protocolos = &LlenaProtocolos;
    etapas.internet_al_inicio = &InternetAlInicio;
    etapas.borra_descargas = &BorraDescargas;
    SetEtapasCapasSuperiores(etapas);
}
