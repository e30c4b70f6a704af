// The weather answer's reader and the viewer's online hooks (weather_answer.h).
#include "online/weather_answer.h"

#include <cstdlib>
#include <memory>

#include "base/ciphers.h"
#include "base/file_name.h"
#include "base/program_language.h"
#include "facade/program_log_gps.h"
#include "gps/protocols/protocol_list.h"
#include "gps/protocols/tracking_protocol.h"
#include "online/json_item.h"
#include "model/dataset/device_id.h"
#include "online/file_download.h"
#include "online/remote_elements.h"
#include "online/status_information.h"
#include "settings/config.h"
#include "viewer/online_lists.h"
#include "viewer/web_addresses.h"
#include "viewer/viewer.h"

namespace {

// Reads a weather answer into a plain record, supplies three functions the viewer calls through
// its hooks, and sends the enciphered update request of the start-up. Texto and Numero fetch
// members leniently, so a missing or oddly typed one gives an empty text or 0 and does not fail
// the whole answer. The update request is built as text first, then enciphered and queued without
// a completion function.
std::string Texto(const TJsonItem* o, const char* nombre) {
    const TJsonItem* m = o->GetObjectItem(nombre);
    if (!m) return "";
    if (m->Tipo() == TJsonItem::kString) return m->GetValueString();
    // A number is written with six decimals: 65 comes out as "65.000000".
    if (m->Tipo() == TJsonItem::kNumber) return std::to_string(m->ValorDouble());
    return "";
}

// Text is accepted too: "12.5" gives 12.5 and "12 mph" gives 12. Text with no leading number gives
// 0, like a missing member, so callers cannot tell these from a real zero.
double Numero(const TJsonItem* o, const char* nombre) {
    const TJsonItem* m = o->GetObjectItem(nombre);
    if (!m) return 0;
    if (m->Tipo() == TJsonItem::kNumber) return m->ValorDouble();
    if (m->Tipo() == TJsonItem::kString) return std::strtod(m->GetValueString(), nullptr);
    return 0;
}

// The hook only learns whether the answer can be read; the observation itself is dropped.
bool LeeTiempo(const std::string& respuesta) {
    TObservacionTiempo o;
    return Lee_Observacion_Tiempo(respuesta, o);
}

// False also for a null element or one that is no remote data.
bool Descargando(TElementoGPS* remoto) {
    auto* r = dynamic_cast<TRemoteData*>(remoto);
    return r && r->client.IsDownloading();
}

void FijaCanal(const char* canal) {
    if (TProtocolo_QWL_Broadcast* b = ListaProtocolos().broadcast) b->Set_Canal(canal);
}

} // namespace

bool Lee_Observacion_Tiempo(const std::string& respuesta, TObservacionTiempo& o) {
    // Clearing first means that a false result never leaves values of an earlier answer in o.
    o = TObservacionTiempo();
    TJsonItem raiz;
    if (!raiz.Parse(respuesta.data(), respuesta.size()) || raiz.Tipo() != TJsonItem::kObject) return false;
    const TJsonItem* obs = raiz.GetObjectItem("current_observation");
    if (!obs || obs->Tipo() != TJsonItem::kObject) return false;
    // The place is optional: without it the text stays empty and the reading goes on.
    if (const TJsonItem* lugar = obs->GetObjectItem("display_location"))
        if (lugar->Tipo() == TJsonItem::kObject) o.lugar = Texto(lugar, "full");
    o.tiempo = Texto(obs, "weather");
    o.temperatura = Numero(obs, "temp_c");
    o.rocio = Numero(obs, "dewpoint_c");
    o.direccionViento = Texto(obs, "wind_dir");
    o.gradosViento = Numero(obs, "wind_degrees");
    o.humedad = Texto(obs, "relative_humidity");
    o.presion = Texto(obs, "pressure_mb");
    o.vientoMph = Numero(obs, "wind_mph");
    return true;
}

void RegistraServiciosOnlineVisor() {
    TVisor_Orvandal_Comun::SetLectorTiempo(LeeTiempo);
    TVisor_Orvandal_Comun::SetConsultaDescargaRemota(Descargando);
    TVisor_Orvandal_Comun::SetFijaCanalBroadcast(FijaCanal);
}

void QuitaServiciosOnlineVisor() {
    TVisor_Orvandal_Comun::SetLectorTiempo(nullptr);
    TVisor_Orvandal_Comun::SetConsultaDescargaRemota(nullptr);
    TVisor_Orvandal_Comun::SetFijaCanalBroadcast(nullptr);
}

std::string Parametros_Peticion_Actualizacion(const char* direccion) {
    DString dispositivo;
    GetDeviceId(dispositivo);
    const char* programa = Texto_Idioma_Seccion("DezorOZI", 1);
    // The push token is an account secret: it travels only where it cannot be read on the way.
    const std::string token =
        Direccion_Admite_Credenciales(direccion) ? std::string(Config().GPRS_iOS_pushToken.d_str().c_str()) : "";
    return Parametros_Actualizacion(dispositivo.c_str(), GetVersionString(), int(Config().num_idioma),
                                    programa ? programa : "", GetPlatformName(), token);
}

void Envia_Peticion_Actualizacion() {
    DString url = GetUrlOrvanWeb(kUrlActualizacion);
    // Built from the bare address, before the query is appended, because the address decides
    // whether the token is included.
    const std::string texto = Parametros_Peticion_Actualizacion(url.c_str());
    TCryptZVK cripto("TwoFish");
    const DString clave = ClavePayloadWeb();
    cripto.Carga_Llave(clave.c_str());
    DString cifrado;
    // A failed encipherment ends the request, so the parameters are not sent as plain text.
    if (!cripto.Encripta(DString(texto.c_str()), cifrado)) return;
    url << "?par=" << cifrado;
    // Without a download thread the request is silently dropped.
    if (TThreadFileDownload* t = TThreadFileDownload::GetInst())
        t->DownLoadFile(TStringNomFitx(), url.c_str(), "", nullptr, TVisor_Orvandal_Comun::Viewer_Actual());
}
