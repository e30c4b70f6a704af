// What the remote-data client asks of the viewer (remote_data.h: TServiciosVisorRemoto), answered through
// TVisor_Orvandal_Comun, and the refresh after the asynchronous provider list, posted to the user-interface
// thread.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "base/deferred_calls.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/data_set.h"
#include "model/elements/element_lifetime.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/interfaces/system_numbers.h"
#include "online/remote_data.h"
#include "viewer/viewer.h"

namespace {

TServiciosVisorRemoto g_servicios_defecto;
std::atomic<TServiciosVisorRemoto*> g_servicios{nullptr};

} // namespace

TServiciosVisorRemoto& ServiciosVisorRemoto() {
    TServiciosVisorRemoto* s = g_servicios.load();
    return s ? *s : g_servicios_defecto;
}

void SetServiciosVisorRemoto(TServiciosVisorRemoto* servicios) {
    g_servicios = servicios;
}

bool TServiciosVisorRemoto::EsquinasVisibles(TVisor_Orvandal_Comun& visor, double& lat1, double& lon1, double& lat2,
                                             double& lon2) {
    TRectCoord rect;
    if (!visor.RectanguloVisible(rect, 1.0f)) return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rect.Obten_Grados(x1, y1, x2, y2);
    // Top left: the northern and western edges; bottom right: the southern and eastern ones.
    lat1 = std::max(y1, y2);
    lon1 = std::min(x1, x2);
    lat2 = std::min(y1, y2);
    lon2 = std::max(x1, x2);
    return true;
}

void TServiciosVisorRemoto::Refresca(TVisor_Orvandal_Comun& visor) {
    visor.Repinta_Visor();
}

void TServiciosVisorRemoto::RecargaMapas(TVisor_Orvandal_Comun& visor) {
    // New maps may have arrived: the view takes the map set again.
    visor.Restaura_Vista_Mapas(true, true);
}

void TServiciosVisorRemoto::CentraSinMapa(TVisor_Orvandal_Comun& visor) {
    visor.Invalida_Mapa();
}

TElementoGPS* TServiciosVisorRemoto::AbreYVincula(TVisor_Orvandal_Comun& visor, const char* fichero,
                                                  TElementoGPS* vinculo, const char* opciones) {
    TElementoGPS* abierto = visor.Abre_Archivo(fichero, nullptr, opciones, TVisor_Orvandal_Comun::kMostrarVista, -1);
    if (abierto && vinculo) TTablaLinksElemGPS::Linka(vinculo, abierto);
    return abierto;
}

void TServiciosVisorRemoto::AbreArchivos(TVisor_Orvandal_Comun& visor, const VectorS<DString>& ficheros) {
    visor.Abre_Archivos(ficheros, nullptr, TVisor_Orvandal_Comun::kMostrarRect, -1, nullptr);
}

bool TServiciosVisorRemoto::AbreArchivo(TVisor_Orvandal_Comun& visor, const char* fichero) {
    return visor.Abre_Archivo(fichero, nullptr, nullptr, TVisor_Orvandal_Comun::kMostrarRect, -1) != nullptr;
}

void TServiciosVisorRemoto::Mensaje(TVisor_Orvandal_Comun& visor, const char* texto, const char* titulo) {
    if (TDatos_Orvandal* datos = visor.Datos()) datos->MessageBox(texto, titulo, MENSAJE_SIMPLE);
}

void TServiciosVisorRemoto::ReportaUso(TVisor_Orvandal_Comun* visor, const char* evento, const char* datos) {
    TDatos_Orvandal* d = visor ? visor->Datos() : nullptr;
    if (TReportadorUsoBase* r = d ? d->ReportadorUso() : nullptr) r->Reporta(evento, datos);
}

// ---- The refresh posted to the user-interface thread ----------------------------------------------------

namespace {

// Receives the posted refreshes. A posted call always runs, so the clients still waiting are kept here and
// a client that goes is struck off first.
class TRefrescosRemotos : public TBasePostExecute {
public:
    void Pide(TDownloadRemoteData* cliente) {
        {
            std::lock_guard<std::mutex> l(cerrojo);
            pendientes.push_back(cliente);
        }
        PostExecuteF(&TRefrescosRemotos::Ejecuta, cliente, 0);
    }
    void Cancela(TDownloadRemoteData* cliente) {
        std::lock_guard<std::mutex> l(cerrojo);
        pendientes.erase(std::remove(pendientes.begin(), pendientes.end(), cliente), pendientes.end());
    }
    void Ejecuta(void* valor) {
        auto* cliente = static_cast<TDownloadRemoteData*>(valor);
        {
            std::lock_guard<std::mutex> l(cerrojo);
            auto it = std::find(pendientes.begin(), pendientes.end(), cliente);
            if (it == pendientes.end()) return;
            pendientes.erase(it);
        }
        // Clients are destroyed on this thread too, so the client lives while its refresh runs.
        cliente->RefrescaVisor();
    }

private:
    std::mutex cerrojo;
    std::vector<TDownloadRemoteData*> pendientes;
};

TRefrescosRemotos& Refrescos() {
    static TRefrescosRemotos* r = new TRefrescosRemotos; // lives until the process ends
    return *r;
}

} // namespace

void PideRefrescoVisorRemoto(TDownloadRemoteData* cliente) {
    Refrescos().Pide(cliente);
}

void CancelaRefrescoVisorRemoto(TDownloadRemoteData* cliente) {
    Refrescos().Cancela(cliente);
}
