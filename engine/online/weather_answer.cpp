// The weather answer's reader and the viewer's online hooks (weather_answer.h).
#include "online/weather_answer.h"

#include <cstdlib>
#include <memory>

#include "gps/protocols/protocol_list.h"
#include "gps/protocols/tracking_protocol.h"
#include "online/json_item.h"
#include "online/remote_elements.h"
#include "viewer/viewer.h"

namespace {

std::string Texto(const TJsonItem* o, const char* nombre) {
    const TJsonItem* m = o->GetObjectItem(nombre);
    if (!m) return "";
    if (m->Tipo() == TJsonItem::kString) return m->GetValueString();
    if (m->Tipo() == TJsonItem::kNumber) return std::to_string(m->ValorDouble());
    return "";
}

double Numero(const TJsonItem* o, const char* nombre) {
    const TJsonItem* m = o->GetObjectItem(nombre);
    if (!m) return 0;
    if (m->Tipo() == TJsonItem::kNumber) return m->ValorDouble();
    if (m->Tipo() == TJsonItem::kString) return std::strtod(m->GetValueString(), nullptr);
    return 0;
}

bool LeeTiempo(const std::string& respuesta) {
    TObservacionTiempo o;
    return Lee_Observacion_Tiempo(respuesta, o);
}

bool Descargando(TElementoGPS* remoto) {
    auto* r = dynamic_cast<TRemoteData*>(remoto);
    return r && r->client.IsDownloading();
}

void FijaCanal(const char* canal) {
    if (TProtocolo_QWL_Broadcast* b = ListaProtocolos().broadcast) b->Set_Canal(canal);
}

} // namespace

bool Lee_Observacion_Tiempo(const std::string& respuesta, TObservacionTiempo& o) {
    o = TObservacionTiempo();
    TJsonItem raiz;
    if (!raiz.Parse(respuesta.data(), respuesta.size()) || raiz.Tipo() != TJsonItem::kObject) return false;
    const TJsonItem* obs = raiz.GetObjectItem("current_observation");
    if (!obs || obs->Tipo() != TJsonItem::kObject) return false;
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
