// The default answers of the place-picking services (see place_pick_services.h).
#include "app/pages/places/place_pick_services.h"

#include "app/application/sarvik_app.h"

namespace {

// Answers the place-picking calls from the application's engine interface, through a table of
// functions that is swapped as a whole. ServiciosElegirLugar hands out whichever table is
// installed at that moment, so a replacement counts from the next fetch. Without a viewer, no
// point counts as picked.
bool PosicionMotor(TSarvikApp& app, TGeoCode& g) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    return visor && visor->GetSelectedPos(g);
}

void RumboMotor(TSarvikApp& app, const TPuntoCoord& inicio, TPuntoCoord& r, double rumbo, double distancia) {
    app.engineInterface.GetPointByCourseAndDistance(inicio, r, rumbo, distancia);
}

TListaGeoCodes* HistoricosMotor(TSarvikApp& app) {
    return app.engineInterface.GetListaBalizasHistorics();
}

TElementoGPS* SeleccionadoMotorPlacePickServices(TSarvikApp& app) {
    return app.SelectedElement();
}

const TServiciosElegirLugar kServiciosMotorPlacePickServices{&PosicionMotor, &RumboMotor, &HistoricosMotor,
                                                             &SeleccionadoMotorPlacePickServices};
// Starts at the default and is never set to null, which is what lets ServiciosElegirLugar
// dereference it unchecked.
const TServiciosElegirLugar* serviciosPlacePickServices = &kServiciosMotorPlacePickServices;

} // namespace

void SetServiciosElegirLugar(const TServiciosElegirLugar* nuevos) {
    serviciosPlacePickServices = nuevos ? nuevos : &kServiciosMotorPlacePickServices;
}

const TServiciosElegirLugar& ServiciosElegirLugar() {
    return *serviciosPlacePickServices;
}
