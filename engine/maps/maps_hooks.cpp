// The raster maps' registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "maps/maps_hooks.h"

#include "graphics/raster_map_services.h"
#include "maps/elevation_model.h"
#include "maps/map_index.h"
#include "maps/map_index_outlines.h"
#include "maps/map_plugins.h"
#include "maps/map_set.h"
#include "model/interfaces/map_services.h"
#include "model/dataset/data_set_neighbours.h"
#include "waypoints/waypoint_plugins.h"

// Connects the raster maps to the other modules by handing them service pointers, element creators
// and callbacks. The same plug-in list instance serves as raster map service and as waypoint
// reader. The lambdas run later, when an element or a neighbour of a data set is asked for.
// TerminaHooksMaps sets the six hooks installed through Set functions back to null and does not
// touch the creators.
void RegistraHooksMaps() {
    SetServiciosMapasRaster(&TListaMapasPlugIn::Inst());
    SetLectorPlugInBalizas(&TListaMapasPlugIn::Inst());
    RegistraCreadorElemento(OBJ_RELIEVE, [](TElementoGPS* padre) -> TElementoGPS* { return new TRelieve(padre); });
    // The data set's map opening (Abrir_Archivo_Chart) makes its maps here.
    RegistraCreadorElemento(OBJ_MAPA, [](TElementoGPS* padre) -> TElementoGPS* { return new TMapa(padre); });
    RegistraCreadorVecino(TVecinoDatos::Mapas, [](TElementoGPS* padre, TDatos_Orvandal* datos) -> TElementoGPS* {
        auto* mapas = new TCjtoCharts(padre);
        // The set receives its data set before it is returned to the caller.
        mapas->SetDatos(datos);
        return mapas;
    });
    RegistraCreadorVecino(TVecinoDatos::Indice, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
        return new TIndiceMapas(padre);
    });
    SetPaisesMapas([](TCjtoChartsBase& mapas, std::vector<DString>& lista, DString& buscado, DString& alternativo) {
        // The callback gets the base class, so a set of another class leaves the list and both
        // names as they came.
        if (auto* cjto = dynamic_cast<TCjtoCharts*>(&mapas)) cjto->Lista_Paises(lista, buscado, alternativo);
    });
    SetMarcosMapas(&BuscaMarcoIndice);
    SetPintaMarcosMapas(&PintaMarcosIndice);
    // A scanned elevation file's index entry carries its grid header.
    SetLectorCabeceraDem(&LeeCabeceraDemIndice);
}

void TerminaHooksMaps() {
    SetServiciosMapasRaster(nullptr);
    SetLectorPlugInBalizas(nullptr);
    SetPaisesMapas(nullptr);
    SetMarcosMapas(nullptr);
    SetPintaMarcosMapas(nullptr);
    SetLectorCabeceraDem(nullptr);
}
