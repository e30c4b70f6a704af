// The viewer's transfers to the GPS receiver of slot 0 (commands 454, 855 and 756): the live reading is
// stopped first and resumed afterwards on every way out, exceptions included.
#include "model/dataset/data_set.h"
#include "model/interfaces/gps_transfers.h"
#include "model/dataset/data_set_neighbours.h"
#include "viewer/gps_resume.h"
#include "viewer/viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"

namespace {

// The fleet's source kind of the GPS link (device slot 0).
constexpr int kFuenteGPS = 0;
constexpr int kSlotPrincipal = 0;

} // namespace

bool TVisor_Orvandal_Comun::ParaGPS(bool actu_checks) {
    if (!Datos()) return false;
    TControlFlotaBase& flota = Datos()->Flota();
    const bool activo = flota.FuenteActiva(kFuenteGPS);
    if (activo) flota.ParaFuente(kFuenteGPS);
    if (actu_checks) Actu_Checks();
    return activo;
}

bool TVisor_Orvandal_Comun::Envia_Balizas_GPS(TElementoGPS* elemento) {
    if (!Datos() || !elemento) return false;
    TDatos_Orvandal& d = *Datos();
    TElementoGPS* lista = elemento->Tipo_Obj() == OBJ_BALIZA ? d.WaypointListOfElement(elemento) : nullptr;
    if (lista && lista->Tipo_Obj() == OBJ_RUTA) return Envia_Ruta_GPS(lista);
    // Not in a loaded list: the element itself when it is loaded on its own (a list, a map).
    TElementoGPS* cargado = nullptr;
    if (!lista) cargado = d.LoadedElement(elemento);
    if (!lista && !cargado) cargado = d.Busca_Elemento(elemento);
    if (!lista && !cargado) return false;
    TTrabajosGPS* trabajos = d.TrabajosGPS();
    if (!trabajos) return false;
    TReanudaGPS reanuda(*this, ParaGPS(true));
    int r = 0;
    if (lista) {
        auto* baliza = dynamic_cast<TBaliza*>(elemento);
        if (!baliza) return reanuda.Fin(false);
        // A list of its own, not the data set's, holding a copy: only this waypoint goes.
        TBalizas temporal(nullptr);
        auto* copia = new TBaliza(nullptr);
        copia->Copia(*baliza);
        temporal.Inserta(copia, -1, false);
        r = trabajos->EnviaWaypoints(&temporal, kSlotPrincipal);
    } else {
        r = trabajos->EnviaWaypoints(cargado, kSlotPrincipal);
    }
    return reanuda.Fin(r != 0);
}

bool TVisor_Orvandal_Comun::Envia_Ruta_GPS(TElementoGPS* elemento) {
    if (!Datos() || !elemento) return false;
    TElementoGPS* ruta = Datos()->RouteOfElement(elemento);
    if (!ruta) return false;
    TReanudaGPS reanuda(*this, ParaGPS(true));
    return reanuda.Fin(Datos()->Envia_Ruta_GPS(ruta) != 0);
}

bool TVisor_Orvandal_Comun::Envia_Track_GPS(TElementoGPS* elemento) {
    if (!Datos() || !elemento) return false;
    TElementoGPS* track = Datos()->TrackOfElement(elemento);
    TTrabajosGPS* trabajos = Datos()->TrabajosGPS();
    if (!track || !trabajos) return false;
    TReanudaGPS reanuda(*this, ParaGPS(true));
    TVectorElementosGPS tracks(1, 1, false);
    tracks.Inserta(track);
    return reanuda.Fin(trabajos->EnviaTracks(tracks) != 0);
}
